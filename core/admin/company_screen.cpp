/*
 * Shows and changes how operators log in, by code or by picking a name, and gives access to the
 * branch setup. The caption of b1 holds the state: "修改" means the box is locked, "确定" means it is
 * open for a choice. FormShow loads the stored flag; b1Click unlocks the box on one click and
 * writes the choice in one transaction on the next. b2Click hands over to the branch dialog
 * through the screen registry.
 */
#include "core/admin/company_screen.h"

#include "core/shell/admin_widgets.h"
#include "core/admin/branch_dialog.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

CompanyScreen::CompanyScreen(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("Mainfilefrm"));
    setWindowTitle(QStringLiteral("企业基本资料设置"));
    resize(560, 360);

    picture = named<QLabel>(this, "Image1");
    picture->setFixedSize(180, 240);
    picture->setScaledContents(true);
    c1 = named<QCheckBox>(this, "c1", QStringLiteral("开启操作员代码登陆"));
    c1->setEnabled(false);
    auto *guide = new QLabel(QStringLiteral("先按修改，选择开启代码刷卡式登陆，确定保存后便可使用代码形式登陆系统。\n\n\n"
                                            "请进入企业架构设置你的机构资料（不同地方的分支企业或分店可使用不同机构）"),
                             this);
    guide->setWordWrap(true);
    b1 = namedButton(this, "b1", QStringLiteral("修改"));
    b2 = namedButton(this, "b2", QStringLiteral("设置企业架构"));
    b3 = namedButton(this, "b3", QStringLiteral("退出"));

    auto *right = new QVBoxLayout;
    right->addWidget(c1);
    right->addWidget(guide);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {b1, b2, b3})
        buttons->addWidget(b);
    right->addLayout(buttons);
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(picture);
    lay->addLayout(right, 1);

    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    connect(b2, &QPushButton::clicked, this, [this] { b2Click(); });
    connect(b3, &QPushButton::clicked, this, &QDialog::close);
}

void CompanyScreen::FormShow()
{
    // A picture file that is absent or unreadable gives a null pixmap, and the label then stays as
    // it was.
    const QPixmap p(imageDir() + QStringLiteral("p1.JPG"));
    if (!p.isNull())
        picture->setPixmap(p);
    runShowingErrors(QStringLiteral("读取操作员失败"), [&] {
        // The first operator can speak for the rest because b1Click writes dmdl to the whole table
        // with one value.
        c1->setChecked(DM()->main().scalar(QStringLiteral("select dmdl from 操作员 order by 编号 limit 1")).toInt() != 0);
    });
}

void CompanyScreen::b1Click()
{
    // The box shows the mode; "修改" lets it be chosen, "确定" writes it.
    if (b1->text() == QStringLiteral("修改")) {
        c1->setEnabled(true);
        b1->setText(QStringLiteral("确定"));
        c1->setFocus();
        return;
    }
    const bool byCode = c1->isChecked();
    const QString text = byCode ? QStringLiteral("开启操作员代码登陆方式（大企业推荐使用-输入代码或刷卡形式登陆）")
                                : QStringLiteral("开启操作员选择登陆方式（小企业形式）");
    if (MainWindow::AskDeclined(QStringLiteral("是否") + text))
        return;
    const bool ok = runShowingErrors(QStringLiteral("登陆方式没有修改"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        // The row with 所属部门=-1 is the root of the department tree. Its name is written back to the
        // text that the department screen compares with when it refuses the root as a parent.
        db.exec(QStringLiteral("update 部门资料 set 部门名称=:a,负责人=:b,部门电话=:c where 所属部门=-1"),
                {{QStringLiteral("a"), QStringLiteral("（企业部门结构）")},
                 {QStringLiteral("b"), QStringLiteral("-")},
                 {QStringLiteral("c"), QStringLiteral("-")}});
        // No where clause: the mode belongs to the company, so the operators share one value, 1
        // for code and 0 for choosing.
        db.exec(QStringLiteral("update 操作员 set dmdl=:a"), {{QStringLiteral("a"), byCode ? 1 : 0}});
        t.commit();
    });
    // After a failed write the box stays open and b1 still reads "确定", so the next click tries
    // again.
    if (!ok)
        return;
    c1->setEnabled(false);
    b1->setText(QStringLiteral("修改"));
    MainWindow::ShowInfo(QStringLiteral("操作员登陆方式修改成功~！"));
}

void CompanyScreen::b2Click()
{
    ScreenOpening opening;
    opening.how = ScreenHow::Modal;
    opening.caption = QStringLiteral("分支机构设置");
    openScreen(formName<BranchDialog>(), opening);
}

}  // namespace tavk

#include "moc_company_screen.cpp"
