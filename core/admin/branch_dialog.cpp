/*
 * Lists the rows of 企业体系 in a grid, edits the current one through bound boxes, and carries a saved
 * or deleted branch over to 部门资料 and 企业状况. The dialog is either browsing or editing, and
 * setButtons switches between the two. The add button starts an edit and then confirms it, the
 * modify button starts one and then cancels it, and both handlers tell their two roles apart by
 * the button's caption. FormShow has to run before the buttons are used, since it opens q1 and
 * makes m_source. Database work runs inside runShowingErrors, whose result tells a handler whether
 * it may go on.
 */
#include "core/admin/branch_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/data_module.h"
#include "core/services/login_logic.h"
#include "core/services/numbering.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kBranchTitle = QStringLiteral("操作提示!");

// Takes the department row whose 所属部门 is -1, and the lowest 编号 if there are several: rows 1 and 7
// give 1. With no such row the value is null and 1 is used. Saving and deleting both find the root
// here, so they agree on which department row is the branch's own.
int rootDepartment(Db &db)
{
    const QVariant v = db.scalar(QStringLiteral("select 编号 from 部门资料 where 所属部门=-1 order by 编号 limit 1"));
    return v.isNull() ? 1 : v.toInt();
}

// A maxLength of 0 leaves the length unlimited, as for e0, which only displays the number.
QLineEdit *box(QWidget *parent, const char *name, int maxLength)
{
    auto *e = named<QLineEdit>(parent, name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

}  // namespace

BranchDialog::BranchDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("qyjgfrm"));
    setWindowTitle(QStringLiteral("分支机构设置"));
    resize(720, 420);

    toolbar = adminToolbar(this,
        {{&bAdd, "bAdd", QStringLiteral("新增")},
         {&bModify, "bModify", QStringLiteral("修改")},
         {&bDelete, "bDelete", QStringLiteral("删除")},
         {&bExit, "bExit", QStringLiteral("退出")}});

    q1 = named<DataSet>(this, "q1");
    g1 = named<DataGrid>(this, "g1");

    e0 = box(this, "e0", 0);
    e0->setReadOnly(true);
    e1 = box(this, "e1", 24);
    e1->setToolTip(QStringLiteral("分机构名称请不要与总机构名称相同！"));
    e2 = box(this, "e2", 50);
    e3 = box(this, "e3", 30);
    e4 = box(this, "e4", 20);
    c1 = named<QCheckBox>(this, "c1", QStringLiteral("共享商品资料"));
    c2 = named<QCheckBox>(this, "c2", QStringLiteral("共享客户资料"));
    c3 = named<QCheckBox>(this, "c3", QStringLiteral("共享供应商资料"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("机构编号："), e0);
    form->addRow(QString(), new QLabel(QStringLiteral("自动生成，不能修改"), this));
    form->addRow(QStringLiteral("机构名称："), e1);
    form->addRow(QStringLiteral("机构地址："), e2);
    form->addRow(QStringLiteral("机构电话："), e3);
    form->addRow(QStringLiteral("负 责 人："), e4);
    form->addRow(c1);
    form->addRow(c2);
    form->addRow(c3);

    auto *body = new QHBoxLayout;
    body->addWidget(g1, 1);
    body->addLayout(form, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addLayout(body, 1);

    connect(bAdd, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bModify, &QPushButton::clicked, this, [this] { bModifyClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
    connect(bExit, &QPushButton::clicked, this, &QDialog::reject);
}

void BranchDialog::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    // autoid is the key for writing rows back, and the same number appears as shopid in the other
    // tables.
    editInPlace(q1, QStringLiteral("企业体系"), QStringLiteral("autoid"));
    runShowingErrors(QStringLiteral("读取机构失败"),
                     [&] { DM()->OpenSQL(q1, QStringLiteral("select * from 企业体系 order by autoid")); });
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::number(QStringLiteral("autoid"), QStringLiteral("编号"), QStringLiteral("0"), 60),
                    GridColumn::text(QStringLiteral("shop"), QStringLiteral("架构名称"), 200)});
    m_source = new DataSource(q1, this);
    // With auto-edit off, an edit starts from bAddClick or bModifyClick, which also switch the
    // buttons and boxes to match.
    m_source->setAutoEdit(false);
    bindLineEdit(m_source, e0, QStringLiteral("autoid"), true);
    bindLineEdit(m_source, e1, QStringLiteral("shop"));
    bindLineEdit(m_source, e2, QStringLiteral("address"));
    bindLineEdit(m_source, e3, QStringLiteral("phone"));
    bindLineEdit(m_source, e4, QStringLiteral("name"));
    bindCheckBox(m_source, c1, QStringLiteral("spgxint"));
    bindCheckBox(m_source, c2, QStringLiteral("kfgxint"));
    bindCheckBox(m_source, c3, QStringLiteral("gysgxint"));
    setButtons(1);
}

// Mode 0 is editing and any other value is browsing; this code passes 1 for that. e0 is left out
// of the list because the number is not for the user to change.
void BranchDialog::setButtons(int formMode)
{
    // SetEditButtons2 is handed the buttons but not the mode, so the mode is put into the session
    // first.
    session().gFormMode = formMode;
    MainWindow::SetEditButtons2(bAdd, bModify, bDelete, bExit);
    const bool editing = formMode == 0;
    // The grid is locked during an edit so that the user can't move to another row with the boxes
    // half filled.
    g1->setEnabled(!editing);
    for (QWidget *w : std::initializer_list<QWidget *>{e1, e2, e3, e4, c1, c2, c3})
        w->setEnabled(editing);
}

// QDialog brings accept, reject and the Escape key here, so one check holds the exit button and
// the keyboard alike.
void BranchDialog::done(int result)
{
    // While a branch is being edited the dialog can't be left.
    if (bAdd->text() == QStringLiteral("确定"))
        return;
    QDialog::done(result);
}

// Stops at the first empty box, names it and puts the focus there. Text is trimmed first, so a box
// holding only spaces counts as empty. The checks read the boxes, while the later post writes the
// dataset, hence the updateRecord signal ahead of them.
bool BranchDialog::validate()
{
    Q_EMIT m_source->updateRecord();
    struct Check {
        QLineEdit *box;
        const char *message;
    };
    const Check checks[] = {{e1, "企业架构名称为空！"}, {e2, "企业地址不能为空！"}, {e3, "企业电话不能为空！"}, {e4, "企业负责人不能为空！"}};
    for (const Check &c : checks)
        if (c.box->text().trimmed().isEmpty()) {
            desktop().messages().information(kBranchTitle, QString::fromUtf8(c.message));
            c.box->setFocus();
            return false;
        }
    return true;
}

void BranchDialog::bAddClick()
{
    if (bAdd->text() == QStringLiteral("新增")) {
        // A new branch gets the next number; the head office row is there
        // from the start.
        const bool ok = runShowingErrors(QStringLiteral("不能新增机构"), [&] {
            // With 4 as the highest autoid the new row gets 5. On an empty table max is null,
            // which converts to 0 and gives 1.
            const int id = DM()->main().scalar(QStringLiteral("select max(autoid) as m from 企业体系")).toInt() + 1;
            q1->append();
            q1->setValue(QStringLiteral("autoid"), id);
        });
        // If the row couldn't be started, the dialog stays in browsing mode.
        if (!ok)
            return;
        setButtons(0);
        e1->setFocus();
        return;
    }
    if (!validate())
        return;
    // Kept in locals because both are needed after the post, and id again after the lookups have
    // been refreshed.
    const int id = q1->value(QStringLiteral("autoid")).toInt();
    const QString shop = e1->text().trimmed();
    const bool ok = runShowingErrors(QStringLiteral("机构没有保存"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("企业架构修改"));
        q1->post();
        const int root = rootDepartment(db);
        // The parameters serve both the update and the insert. A shop named 城东 becomes the
        // department "(机构)城东"; phone and manager are copied too, the address is not.
        const DbParamList p{{QStringLiteral("a"), root},
                            {QStringLiteral("b"), QStringLiteral("(机构)") + shop},
                            {QStringLiteral("c"), e3->text().trimmed()},
                            {QStringLiteral("d"), e4->text().trimmed()},
                            {QStringLiteral("e"), id}};
        const int n = db.exec(QStringLiteral("update 部门资料 set 部门名称=:b,部门电话=:c,负责人=:d "
                                             "where shopid=:e and 所属部门=:a"),
                              p);
        // No row touched by the update means the branch has no department row under the root yet,
        // so one is inserted with a fresh 编号. The 企业状况 row below follows the same pattern.
        if (n == 0)
            db.exec(QStringLiteral("insert into 部门资料 (编号,所属部门,部门名称,部门电话,负责人,shopid,删除)"
                                   "values(:id,:a,:b,:c,:d,:e,0)"),
                    DbParamList(p) << QPair<QString, QVariant>{QStringLiteral("id"),
                                              QVariant(NextId(db, QStringLiteral("部门资料"), QStringLiteral("编号")))});
        const DbParamList s{{QStringLiteral("a"), id}, {QStringLiteral("b"), shop}};
        if (db.exec(QStringLiteral("update 企业状况 set 名称=:b where shopid=:a"), s) == 0)
            db.exec(QStringLiteral("insert into 企业状况 (shopid,名称)values(:a,:b)"), s);
        t.commit();
    });
    // A failed save keeps the buttons in edit mode, so the dataset must be editing too; post may
    // already have ended that.
    if (!ok) {
        if (!q1->isEditing())
            q1->edit();
        return;
    }
    setButtons(1);
    g1->setFocus();
    // The save is committed by now, so a failure from here on is only shown.
    runShowingErrors(QStringLiteral("读取机构失败"), [&] { DM()->RefreshLookupsAndOpen(DM()->Q_qyjg); });
    // Row 1 is the head office, and its change is read back into the session's company settings.
    if (id == 1)
        runShowingErrors(QStringLiteral("读取企业资料失败"), [&] { readCompanySettings(DM()->main(), session()); });
}

void BranchDialog::bModifyClick()
{
    if (bModify->text() == QStringLiteral("修改")) {
        if (!q1->isOpen() || q1->isEmpty())
            return;
        q1->edit();
        setButtons(0);
        e1->setFocus();
        return;
    }
    // The second role of the button: the pending changes are dropped and nothing is written.
    q1->cancel();
    setButtons(1);
    g1->setFocus();
}

// Works in three stages: look for records that still belong to the branch, ask the user, then
// delete in one transaction. The head office is turned away before any of this.
void BranchDialog::bDeleteClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    const int id = q1->value(QStringLiteral("autoid")).toInt();
    if (id == 1) {
        desktop().messages().information(kBranchTitle, QStringLiteral("企业总部架构，不能删除！"));
        return;
    }
    // A return inside the lambda leaves only the lambda, so refused carries the finding out. read
    // is false when a query failed, refused is true when an owner was found and already reported.
    bool refused = false;
    const bool read = runShowingErrors(QStringLiteral("读取机构资料失败"), [&] {
        Db &db = DM()->main();
        const int root = rootDepartment(db);
        const DbParamList p{{QStringLiteral("a"), id}};
        struct Owner {
            const char *sql;
            const char *message;
        };
        // The branch's own row in the department tree goes with it.
        const Owner owners[] = {
            {"select 编号 from 操作员 where shopid=:a", "尚有操作员属于本机构，请先行删除"},
            {"select 账户编号 from 财_账户 where shopid=:a", "尚有账户属于本机构，请先行删除"},
            {"select 编号 from 部门资料 where shopid=:a and 所属部门<>:r", "尚有部门属于本机构，请先行删除"},
            {"select 仓库编号 from 仓库资料 where shopid=:a", "尚有仓库属于本机构，请先行删除"}};
        for (const Owner &o : owners) {
            DbParamList params = p;
            // Only the department query names :r, so the root is bound for that one alone.
            if (QByteArray(o.sql).contains(":r"))
                params.append({QStringLiteral("r"), root});
            if (!db.select(QString::fromUtf8(o.sql) + QStringLiteral(" limit 1"), params).isEmpty()) {
                desktop().messages().information(kBranchTitle, QString::fromUtf8(o.message));
                refused = true;
                return;
            }
        }
    });
    if (!read || refused)
        return;
    if (!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否删除本企业架构!")))
        return;
    const bool ok = runShowingErrors(QStringLiteral("机构没有删除"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        const DbParamList p{{QStringLiteral("a"), id}};
        db.exec(QStringLiteral("delete from 企业状况 where shopid=:a"), p);
        // Limited to the row directly under the root, the same one the check above passed over.
        db.exec(QStringLiteral("delete from 部门资料 where shopid=:a and 所属部门=:r"),
                {{QStringLiteral("a"), id}, {QStringLiteral("r"), rootDepartment(db)}});
        q1->remove();
        MainWindow::LogOperation(QStringLiteral("删除企业架构"));
        t.commit();
    });
    if (!ok) {
        // q1 may have dropped the row before the failure, so the list is read again from the
        // database.
        runShowingErrors(QStringLiteral("读取机构失败"), [&] { q1->refresh(); });
        return;
    }
    runShowingErrors(QStringLiteral("读取机构失败"), [&] { DM()->RefreshLookupsAndOpen(DM()->Q_qyjg); });
    MainWindow::ShowDeleted();
}

}  // namespace tavk

#include "moc_branch_dialog.cpp"
