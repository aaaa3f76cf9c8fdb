/*
 * Shows the registered machines of jywjh in an editable grid and switches the machine check at
 * login on or off. Edits in the grid go through q1, whose beforePost signal runs q1BeforePost,
 * where a machine number can be corrected or the post refused. The toolbar actions that clear the
 * registry or set the host write to the database directly, so they call reload to bring the grid
 * up to date. The state of the check lives in m_checkOn, which FormShow reads and b2Click changes
 * together with the session and the button caption.
 */
#include "core/admin/workstation_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

WorkstationDialog::WorkstationDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("Ggbgfrm"));
    setWindowTitle(QStringLiteral("机构使用机器管理"));
    resize(820, 480);

    toolbar = adminToolbar(this,
        {{&RzToolButton1, "RzToolButton1", QStringLiteral("删除机器")},
         {&RzToolButton4, "RzToolButton4", QStringLiteral("清空所有未确认")},
         {&b2, "b2", switchCaption(false)},
         {&RzToolButton2, "RzToolButton2", QStringLiteral("确认本机为 No:1 主机")},
         {&b1, "b1", QStringLiteral("退出")}});

    q1 = named<DataSet>(this, "q1");
    g1 = named<DataGrid>(this, "g1");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addWidget(g1, 1);

    connect(b1, &QPushButton::clicked, this, &QDialog::reject);
    connect(b2, &QPushButton::clicked, this, [this] { b2Click(); });
    connect(RzToolButton1, &QPushButton::clicked, this, [this] { RzToolButton1Click(); });
    connect(RzToolButton2, &QPushButton::clicked, this, [this] { RzToolButton2Click(); });
    connect(RzToolButton4, &QPushButton::clicked, this, [this] { RzToolButton4Click(); });
    connect(q1, &DataSet::beforePost, this, [this](bool *abort) { q1BeforePost(abort); });
    connect(g1, &DataGrid::errorOccurred, this, [](const QString &m) { MainWindow::ShowInfo(m); });
}

QString WorkstationDialog::switchCaption(bool checkOn)
{
    // The caption names the action a click will perform, with the present state in brackets. With
    // the check on it therefore offers to switch it off.
    return checkOn ? QStringLiteral("关闭网内机器验证登陆(当前登陆状态-需要验证机器)")
                   : QStringLiteral("开通网内机器验证登陆(当前登陆状态-不需要验证机器)");
}

void WorkstationDialog::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    editInPlace(q1, QStringLiteral("jywjh"), QStringLiteral("jqname"));
    reload();
    g1->setDataSet(q1);
    GridColumn key = GridColumn::text(QStringLiteral("jqname"), QStringLiteral("机器识别码"), 260);
    // jqname identifies the row: q1BeforePost uses it to leave the edited row out of its duplicate
    // search, so it can't be edited here.
    key.readOnly = true;
    g1->setColumns({GridColumn::number(QStringLiteral("autoid"), QStringLiteral("机器号"), QStringLiteral("0"), 70),
                    GridColumn::number(QStringLiteral("kr"), QStringLiteral("权限"), QStringLiteral("0"), 60), key,
                    GridColumn::text(QStringLiteral("bz"), QStringLiteral("备注"), 220)});
    g1->setReadOnly(false);
    runShowingErrors(QStringLiteral("读取机器验证状态失败"), [&] {
        // b2Click writes the same value to all rows of 操作员, so one row is read as the state for
        // everybody.
        m_checkOn = DM()->main().scalar(QStringLiteral("select jqyz from 操作员 order by 编号 limit 1")).toInt() != 0;
    });
    b2->setText(switchCaption(m_checkOn));
}

void WorkstationDialog::reload()
{
    runShowingErrors(QStringLiteral("读取机器记录失败"),
                     [&] { DM()->OpenSQL(q1, QStringLiteral("select * from jywjh order by autoid")); });
}

void WorkstationDialog::q1BeforePost(bool *abort)
{
    // Numbers 0 to 99 pass. Anything outside is set to 0 in the row and the post goes on with
    // that: 120 becomes 0, while 99 is kept.
    const int no = q1->value(QStringLiteral("autoid")).toInt();
    if (no > 99 || no < 0) {
        MainWindow::ShowInfo(QStringLiteral("输入机器号有误,不能大于100,请重新输入!"));
        q1->setValue(QStringLiteral("autoid"), 0);
    }
    // Two rows can't share a machine number: every document number would
    // be drawn twice. Machine 1 stays the host.
    const int now = q1->value(QStringLiteral("autoid")).toInt();
    // The row may already be stored under this number, so rows with its own jqname don't count. If
    // machine A posts 5 and only A holds 5, nothing is found; if B holds it, the post is aborted.
    const QString key = q1->value(QStringLiteral("jqname")).toString();
    bool taken = false;
    runShowingErrors(QStringLiteral("读取机器记录失败"), [&] {
        taken = !DM()->main()
                     .select(QStringLiteral("select autoid from jywjh where autoid=:a and jqname<>:b"),
                             {{QStringLiteral("a"), now}, {QStringLiteral("b"), key}})
                     .isEmpty();
    });
    if (taken) {
        MainWindow::ShowInfo(QStringLiteral("机器号已被其它机器使用,请重新输入!"));
        *abort = true;
    }
}

void WorkstationDialog::RzToolButton1Click()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    if (q1->value(QStringLiteral("autoid")).toInt() == 1) {
        MainWindow::ShowInfo(QStringLiteral("第 1 号机器不能删除，操作取消~!"));
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否删除本条机器记录？")))
        return;
    runShowingErrors(QStringLiteral("机器记录没有删除"), [&] { q1->remove(); });
}

void WorkstationDialog::RzToolButton4Click()
{
    // The number alone decides: a row numbered 5 goes as well as one at 0, and only machine 1
    // stays.
    const bool ok = runShowingErrors(QStringLiteral("机器记录没有清空"),
                                     [&] { DM()->main().exec(QStringLiteral("delete from jywjh where autoid<>1")); });
    if (!ok)
        return;
    MainWindow::ShowInfo(QStringLiteral("清空系统机号记录成功，局域网内每台机器登陆系统后会重新分配机器代号~！"));
    reload();
}

void WorkstationDialog::RzToolButton2Click()
{
    if (MainWindow::AskDeclined(QStringLiteral("是否确认本机为第 1 主机机器码？")))
        return;
    const QString key = session().gWorkstationKey;
    runShowingErrors(QStringLiteral("主机没有设置"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        // Two kinds of rows must go before the insert: the present host, which holds number 1, and
        // this machine's own row under whatever number it had. Otherwise the registry would hold
        // two hosts or the same key twice.
        db.exec(QStringLiteral("delete from jywjh where autoid=1 or jqname=:a"), {{QStringLiteral("a"), key}});
        db.exec(QStringLiteral("insert into jywjh(jqname,autoid,bz,kr)values(:a,1,:b,-1)"),
                {{QStringLiteral("a"), key}, {QStringLiteral("b"), QStringLiteral("服务器主机-不可以删除")}});
        // Delete and insert share one transaction, so the old host isn't given up without the new
        // one being stored.
        t.commit();
    });
    reload();
}

void WorkstationDialog::b2Click()
{
    // The button caption is phrased as an action, so it also serves as the question.
    if (MainWindow::AskDeclined(QStringLiteral("是否") + b2->text() + QStringLiteral("？")))
        return;
    const bool on = !m_checkOn;
    const bool ok = runShowingErrors(QStringLiteral("机器验证状态没有修改"), [&] {
        DM()->main().exec(QStringLiteral("update 操作员 set jqyz=:a "), {{QStringLiteral("a"), on ? 1 : 0}});
    });
    if (!ok)
        return;
    // Memory follows only after the database write succeeded; on an error the flag, session and
    // caption keep the old state.
    m_checkOn = on;
    session().gMachineCheck = on ? 1 : 0;
    b2->setText(switchCaption(on));
    MainWindow::ShowInfo(QStringLiteral("成功修改机器验证操作状态~！"));
}

}  // namespace tavk

#include "moc_workstation_dialog.cpp"
