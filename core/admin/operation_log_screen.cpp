/*
 * Shows the lines of 操作流程 beside a list of operators, and on request the records of userchange in
 * place of the log. qOperators fills the operator list, q1 the log grid and q2 the change grid.
 * Log queries go through openLog, which remembers the statement and its parameters so that b5Click
 * can repeat it after deleting. m_changesShown tells the operator choice and the text search
 * whether q2 has to be read as well. m_filled holds the scroll handler back until FormShow has set
 * everything up.
 */
#include "core/admin/operation_log_screen.h"

#include "core/shell/admin_widgets.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tavk {

OperationLogScreen::OperationLogScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("useractionfrm"));
    setWindowTitle(QStringLiteral("操作员操作流程"));

    QHBoxLayout *tools = nullptr;
    toolbar = adminToolbar(this,
        {{&b3, "b3", QStringLiteral("显示全部")},
         {&b5, "b5", QStringLiteral("删除全部记录")},
         {&b6, "b6", QStringLiteral("查询修改删除明细记录")},
         {&b7, "b7", QStringLiteral("退出")}}, &tools);
    e_1 = named<QLineEdit>(toolbar, "e_1");
    RzToolButton1 = namedButton(toolbar, "RzToolButton1", QStringLiteral("查询记录"));
    tools->addWidget(new QLabel(QStringLiteral("请输入查找单号："), toolbar));
    tools->addWidget(e_1);
    tools->addWidget(RzToolButton1);
    tools->addStretch();

    qOperators = named<DataSet>(this, "qOperators");
    q1 = named<DataSet>(this, "q1");
    q2 = named<DataSet>(this, "q2");
    DBGridEh1 = named<DataGrid>(this, "DBGridEh1");
    g1 = named<DataGrid>(this, "g1");
    dxDBGrid1 = named<DataGrid>(this, "dxDBGrid1");

    // Both grids share this area; b6Click shows one and hides the other.
    auto *logArea = new QWidget(this);
    auto *stack = new QVBoxLayout(logArea);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(g1);
    stack->addWidget(dxDBGrid1);
    auto *split = new QSplitter(this);
    split->addWidget(DBGridEh1);
    split->addWidget(logArea);
    split->setStretchFactor(1, 3);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addWidget(split, 1);

    connect(b3, &QPushButton::clicked, this, [this] { b3Click(); });
    connect(b5, &QPushButton::clicked, this, [this] { b5Click(); });
    connect(b6, &QPushButton::clicked, this, [this] { b6Click(); });
    connect(b7, &QPushButton::clicked, this, [this] {
        // Inside an MDI window the frame is what has to close, since this widget is only its
        // content. Elsewhere the screen closes itself.
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    connect(RzToolButton1, &QPushButton::clicked, this, [this] { RzToolButton1Click(); });
    connect(e_1, &QLineEdit::returnPressed, this, [this] { RzToolButton1Click(); });
    // Moving through the list by key or mouse reloads the log. Without m_filled, a scroll while
    // the list is being opened could replace the opening log of many operators with the lines of
    // one.
    connect(qOperators, &DataSet::afterScroll, this, [this] {
        if (m_filled && qOperators->isOpen() && !qOperators->isEmpty())
            DBGridEh1CellClick();
    });
}

void OperationLogScreen::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    const Session &s = session();
    // b6 is the way to the change records, so hiding it keeps them from other operators on this
    // screen.
    b6->setVisible(s.gOperatorId == kPrivilegedOperator);
    m_changesShown = false;
    dxDBGrid1->hide();
    runShowingErrors(QStringLiteral("读取操作员失败"), [&] {
        // With gAllBranches at 0 the list holds only the operators of the session's own shop.
        if (s.gAllBranches != 0)
            DM()->OpenSQL(qOperators, QStringLiteral("select 操作员,编号 from 操作员 order by shopid,编号"));
        else
            DM()->OpenSQL(qOperators, QStringLiteral("select 操作员,编号 from 操作员 where shopid=:a order by shopid,编号"),
                          {{QStringLiteral("a"), s.gShopId}});
    });
    DBGridEh1->setDataSet(qOperators);
    DBGridEh1->setColumns({GridColumn::text(QStringLiteral("操作员"), 120)});
    // The opening view stops at the newest 500 lines; choosing an operator or b3Click reads
    // without a limit. Log lines carry the operator's name and no shop is tested on them directly,
    // so the shop limit goes through a subselect on names.
    if (s.gAllBranches != 0)
        openLog(QStringLiteral("select * from 操作流程 order by 自动编号 desc limit 500"));
    else
        openLog(QStringLiteral("select * from 操作流程 where 操作员 in (select 操作员 from 操作员 where shopid=:a) "
                               "order by 自动编号 desc limit 500"),
                {{QStringLiteral("a"), s.gShopId}});
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::number(QStringLiteral("自动编号"), QStringLiteral("0"), 70),
                    GridColumn::text(QStringLiteral("操作员"), 100),
                    GridColumn::text(QStringLiteral("操作流程"), 320),
                    GridColumn::text(QStringLiteral("操作时间"), 150)});
    dxDBGrid1->setColumns({GridColumn::text(QStringLiteral("username"), QStringLiteral("操作员"), 100),
                           GridColumn::text(QStringLiteral("notetime"), QStringLiteral("修改时间"), 150),
                           GridColumn::text(QStringLiteral("note"), QStringLiteral("修改或删除的内容"), 420)});
    m_filled = true;
}

void OperationLogScreen::openLog(const QString &sql, const DbParamList &params)
{
    // Stored before the read, so a query that fails is still the one b5Click repeats. b5Click
    // passes these two members themselves, so both assignments must stand self-assignment.
    m_logSql = sql;
    m_logParams = params;
    runShowingErrors(QStringLiteral("读取操作日志失败"), [&] { DM()->OpenSQL(q1, sql, params); });
}

void OperationLogScreen::DBGridEh1CellClick()
{
    if (!qOperators->isOpen() || qOperators->isEmpty())
        return;
    const QString name = qOperators->value(QStringLiteral("操作员")).toString();
    openLog(QStringLiteral("select * from 操作流程 where 操作员=:a order by 自动编号 desc"), {{QStringLiteral("a"), name}});
    // q2 is read only while its grid is on view; b6Click opens it afresh when switching over.
    if (m_changesShown)
        runShowingErrors(QStringLiteral("读取修改记录失败"), [&] {
            DM()->OpenSQL(q2, QStringLiteral("select * from userchange where username=:a order by notetime desc limit 500"),
                          {{QStringLiteral("a"), name}});
        });
}

void OperationLogScreen::b3Click() { openLog(QStringLiteral("select * from 操作流程 order by 自动编号 desc")); }

void OperationLogScreen::RzToolButton1Click()
{
    // The search text is matched as typed: %, _ and ! are no wildcards.
    const QString pattern = containsPattern(e_1->text());
    // The search covers the text of the log lines and ignores the operator selected in the list.
    // The escape character here and in the userchange query has to agree with the one
    // containsPattern uses.
    openLog(QStringLiteral("select * from 操作流程 where 操作流程 like :a escape '!' order by 自动编号 desc"),
            {{QStringLiteral("a"), pattern}});
    if (m_changesShown)
        runShowingErrors(QStringLiteral("读取修改记录失败"), [&] {
            DM()->OpenSQL(q2, QStringLiteral("select * from userchange where note like :a escape '!' order by notetime desc limit 5000"),
                          {{QStringLiteral("a"), pattern}});
        });
}

void OperationLogScreen::b5Click()
{
    if (!MainWindow::ConfirmDelete())
        return;
    runShowingErrors(QStringLiteral("操作日志没有删除"), [&] {
        Db &db = DM()->main();
        // One commit covers both deletes, so an error in the second does not leave the first
        // committed alone.
        Transaction t(db);
        db.exec(QStringLiteral("delete from 操作流程"));
        // The change records go only when operator 1 clears the log. For others,
        // kPrivilegedOperator included, they stay.
        if (session().gOperatorId == 1)
            db.exec(QStringLiteral("delete from userchange"));
        t.commit();
    });
    // Runs after a failure too, so the grid shows what the table really holds.
    openLog(m_logSql, m_logParams);
}

void OperationLogScreen::b6Click()
{
    const bool show = !m_changesShown;
    if (show) {
        // Each switch to the changes reads the newest 500 of all operators, whatever row is
        // selected. The filter by operator comes with the next choice in the list.
        runShowingErrors(QStringLiteral("读取修改记录失败"), [&] {
            DM()->OpenSQL(q2, QStringLiteral("select * from userchange order by notetime desc limit 500"));
        });
        dxDBGrid1->setDataSet(q2);
    }
    // Set together with the visibility of the two grids; the searches rely on it to know which one
    // is on view.
    m_changesShown = show;
    dxDBGrid1->setVisible(show);
    g1->setVisible(!show);
}

}  // namespace tavk

#include "moc_operation_log_screen.cpp"
