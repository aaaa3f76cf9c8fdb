/*
 * Shows one month's payroll in a grid and lets the user generate, recalculate, query and print it.
 * The constructor builds the widgets and connects them; FormShow() then fills the year and
 * department boxes. Most actions start with period(), which turns the boxes into numbers or tells
 * the user what is missing. Writing goes through PayrollBook, after which loadMonth() reads the
 * rows back into q1 and refreshes the totals. q1 feeds the grid, the totals and the reports, while
 * q2 holds the piece-work details of one employee for printing.
 */
#include "finance/payroll_screen.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "finance/payroll_book.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/money.h"
#include "platform/number_format.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

QToolButton *payrollButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    return b;
}

// Employees without a department, or whose department is gone, still
// have their row listed and counted. The table's own 实发金额 column is
// never written: the net pay is the screen's calculated field.
const char *const kPayrollList =
    "select m.编号,m.员工编号,m.年份,m.月份,m.基本工资,m.特岗补贴,m.养老补贴,m.交通补贴,m.医疗补贴,m.其它补贴,"
    "m.计件工资,m.加班工资,m.奖金,m.扣发金额,m.领取,m.领取金额,m.领取人员,n.名字,t.部门名称,n.银行账户,n.开户人 "
    "from 工资表 m left join 雇员资料 n on n.编号=m.员工编号 "
    "left join 部门资料 t on t.编号=n.部门代码 where m.年份=:y and m.月份=:m";

}  // namespace

// Queries wait for FormShow(). The order of creation matters in places: the print actions must
// exist before the grid's context menu shares them, and q1 needs its calculated field before a
// query opens it.
PayrollScreen::PayrollScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("工资发放资料管理"));

    auto *bar = named<QWidget>(this, "ToolBar1");
    MainWindow::StyleToolbar(bar);
    b1 = payrollButton(bar, "b1", QStringLiteral("退出"));
    b2 = payrollButton(bar, "b2", QStringLiteral("生成"));
    b3 = payrollButton(bar, "b3", QStringLiteral("重新计算"));
    b4 = payrollButton(bar, "b4", QStringLiteral("查询"));
    b5 = payrollButton(bar, "b5", QStringLiteral("打印"));
    // The same three actions also go into the grid's context menu further down, so one connection
    // per action serves both menus.
    auto *menu = new QMenu(b5);
    QAction *payroll = menu->addAction(QStringLiteral("打印工资详细报表"));
    QAction *piece = menu->addAction(QStringLiteral("打印单人计件明细表"));
    QAction *bank = menu->addAction(QStringLiteral("打印员工工资银行转入报表"));
    b5->setMenu(menu);
    // A click opens the menu at once, which is why b5 has no clicked handler among the connections
    // below.
    b5->setPopupMode(QToolButton::InstantPopup);
    c1 = named<QComboBox>(bar, "c1");
    c1->setMinimumWidth(90);
    c2 = named<QComboBox>(bar, "c2");
    // The month number travels as item data; period() reads that and not the text.
    for (int m = 1; m <= 12; ++m)
        c2->addItem(QString::number(m) + QStringLiteral("月"), m);
    // Adding items to an empty combo box selects the first one. Clearing the selection makes the
    // user pick a month, and period() relies on the -1 to notice that none was picked.
    c2->setCurrentIndex(-1);
    e1 = named<QComboBox>(bar, "e1");
    e1->setMinimumWidth(150);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {b1, b2, b3, b4, b5})
        row->addWidget(b);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("年份："), bar));
    row->addWidget(c1);
    row->addWidget(new QLabel(QStringLiteral("月份："), bar));
    row->addWidget(c2);
    row->addWidget(new QLabel(QStringLiteral("查询部门："), bar));
    row->addWidget(e1);
    row->addStretch();

    auto *totals = named<QWidget>(this, "Panel2");
    l1 = named<QLabel>(totals, "l1");
    l2 = named<QLabel>(totals, "l2");
    auto *tr = new QHBoxLayout(totals);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->addWidget(new QLabel(QStringLiteral("工资总额："), totals));
    tr->addWidget(l1);
    tr->addSpacing(24);
    tr->addWidget(new QLabel(QStringLiteral("已发总额："), totals));
    tr->addWidget(l2);
    tr->addStretch();

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q1->addCalculatedField(QStringLiteral("实发金额"), FieldType::Money);
    // Works out the net pay of the row being calculated. netPay() asks for its columns by name, so
    // each name in PayrollParts has to be in the select list of kPayrollList; a new wage part must
    // be added in both places.
    connect(q1, &DataSet::calcFields, this, [this] {
        const Money net = PayrollBook::netPay([this](const QString &c) { return q1->fieldByName(c).value(); });
        q1->fieldByName(QStringLiteral("实发金额")).setMoney(net);
    });
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));

    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setReadOnly(true);
    const QString money = QStringLiteral("0.00");
    g1->setColumns({GridColumn::text(QStringLiteral("年份"), 50), GridColumn::text(QStringLiteral("月份"), 40),
                    GridColumn::text(QStringLiteral("部门名称"), QStringLiteral("所属部门"), 100),
                    GridColumn::text(QStringLiteral("员工编号"), QStringLiteral("工号"), 50),
                    GridColumn::text(QStringLiteral("名字"), 70),
                    GridColumn::number(QStringLiteral("实发金额"), money, 90, FooterKind::Sum),
                    GridColumn::checkBox(QStringLiteral("领取")),
                    GridColumn::number(QStringLiteral("基本工资"), money, 80, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("扣发金额"), money, 80, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("奖金"), QStringLiteral("奖励金额"), money, 80, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("加班工资"), QStringLiteral("加班/工时"), money, 80, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("计件工资"), money, 80, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("特岗补贴"), money, 70, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("养老补贴"), money, 70, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("交通补贴"), money, 70, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("医疗补贴"), money, 70, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("其它补贴"), money, 70, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("领取金额"), money, 80, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("领取人员"), 70)});
    g1->setGroupPanelHint(session().gGroupPanelHint);
    auto *context = new QMenu(g1);
    context->addAction(payroll);
    context->addAction(piece);
    context->addAction(bank);
    g1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the widget, while popup() wants screen coordinates.
    connect(g1, &QWidget::customContextMenuRequested, this, [context, this](const QPoint &at) {
        context->popup(g1->mapToGlobal(at));
    });

    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(totals);
    v->addWidget(g1, 1);

    connect(b1, &QToolButton::clicked, this, &QWidget::close);
    connect(b2, &QToolButton::clicked, this, &PayrollScreen::generateClick);
    connect(b3, &QToolButton::clicked, this, &PayrollScreen::regenerateClick);
    connect(b4, &QToolButton::clicked, this, &PayrollScreen::queryClick);
    // activated fires only on a choice by the user. FormShow() can therefore preselect the year
    // without running periodChosen(), which would ask for the month before the window has been
    // used.
    connect(c1, &QComboBox::activated, this, &PayrollScreen::periodChosen);
    connect(c2, &QComboBox::activated, this, &PayrollScreen::periodChosen);
    connect(payroll, &QAction::triggered, this, &PayrollScreen::printPayroll);
    connect(piece, &QAction::triggered, this, &PayrollScreen::printPieceWork);
    connect(bank, &QAction::triggered, this, &PayrollScreen::printBankTransfer);
}

PayrollScreen::~PayrollScreen() = default;

// Fills the boxes that the constructor left empty. It appends without clearing first, so it counts
// on running once per window.
void PayrollScreen::FormShow()
{
    Db &db = DM()->main();
    // Has to come before the select below, so that in a new year the current year is already in
    // the list and can be preselected.
    PayrollBook(db).ensureYearRow();
    const DbRows years = db.select(QStringLiteral("select 类别名字 from 公共数据表 where 类别=16 order by 类别名字"));
    for (const QVariantList &r : years.rows)
        c1->addItem(r.value(0).toString());
    c1->setCurrentIndex(c1->findText(QString::number(session().gToday.year()) + QStringLiteral("年")));
    // Departments indented under their parents; the empty first entry
    // lists every department.
    e1->addItem(QString(), 0);
    const DbRows departments = db.select(QStringLiteral("select 编号,部门名称,所属部门 from 部门资料 order by 编号"));
    QHash<int, int> depth;
    for (const QVariantList &r : departments.rows) {
        const int id = r.value(0).toInt();
        // A department sits one level below its parent if the parent was read earlier, otherwise
        // at level 0. With 1 at the top, 2 under 1 and 5 under 2, the depths are 0, 1 and 2 and
        // the names are indented by 0, 2 and 4 spaces.
        const int d = depth.contains(r.value(2).toInt()) ? depth.value(r.value(2).toInt()) + 1 : 0;
        depth.insert(id, d);
        e1->addItem(QString(d * 2, QLatin1Char(' ')) + r.value(1).toString(), id);
    }
    // Neither button makes sense until a period is chosen; periodChosen() then enables exactly one
    // of them.
    b2->setEnabled(false);
    b3->setEnabled(false);
    // No query has run yet, so this puts zero amounts into the two labels.
    updateTotals();
}

// Reads the chosen period for the other methods. On a missing year or month it shows a message,
// moves the focus to that box, returns false and leaves both outputs untouched, so callers simply
// return. "2026年" yields 2026, and the month comes from the item data.
bool PayrollScreen::period(int *year, int *month)
{
    const QString y = c1->currentText().trimmed();
    if (y.isEmpty() || c1->currentIndex() < 0) {
        MainWindow::ShowInfo(QStringLiteral("请选择年份!"));
        c1->setFocus();
        return false;
    }
    if (c2->currentIndex() < 0) {
        MainWindow::ShowInfo(QStringLiteral("请选择月份!"));
        c2->setFocus();
        return false;
    }
    *year = QString(y).remove(QStringLiteral("年")).toInt();
    *month = c2->currentData().toInt();
    return true;
}

// Joins the two box texts, for example "2026年" and "3月" to "2026年3月", for the questions and the
// report heading.
QString PayrollScreen::periodText() const { return c1->currentText() + c2->currentText(); }

// A month already in the table can only be recalculated, a missing one only generated. If the
// period is incomplete the buttons keep their state.
void PayrollScreen::periodChosen()
{
    int year = 0, month = 0;
    if (!period(&year, &month))
        return;
    const bool there = PayrollBook(DM()->main()).generated(year, month);
    b2->setEnabled(!there);
    b3->setEnabled(there);
}

// Opens the month in q1, for one department or, with 0, for all. The totals are refreshed after a
// failed query as well, so that the labels match whatever q1 then holds.
void PayrollScreen::loadMonth(int year, int month, int department)
{
    QString sql = QString::fromUtf8(kPayrollList);
    DbParamList params = {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}};
    // This condition undoes the left join for its rows: an employee whose record is gone has no
    // 部门代码 and appears only in the unfiltered list. It matches the chosen department alone, not
    // those indented under it.
    if (department > 0) {
        sql += QStringLiteral(" and n.部门代码=:a");
        params.append({QStringLiteral("a"), department});
    }
    // The employee number settles the order of people with the same name in one department.
    sql += QStringLiteral(" order by t.部门名称,n.名字,m.员工编号");
    try {
        DM()->OpenSQL(q1, sql, params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
    }
    updateTotals();
}

void PayrollScreen::queryClick()
{
    int year = 0, month = 0;
    if (!period(&year, &month))
        return;
    loadMonth(year, month, e1->currentData().toInt());
    // The notice is for a query that opened and found nothing; it also appears when the month
    // exists but the chosen department has no rows in it.
    if (q1->isOpen() && q1->isEmpty())
        MainWindow::ShowInfo(QStringLiteral("所选月份没有统计工资！"));
}

// Refuses early, so the user is not asked to confirm something that cannot be done. PayrollBook
// repeats both checks inside its transaction, because another workstation may generate the month
// while the question is still open.
void PayrollScreen::generateClick()
{
    int year = 0, month = 0;
    if (!period(&year, &month))
        return;
    PayrollBook book(DM()->main());
    if (const auto why = book.monthRefusal(year, month)) {
        MainWindow::ShowInfo(*why);
        return;
    }
    if (book.generated(year, month)) {
        MainWindow::ShowInfo(QStringLiteral("所选月份工资数据已统计!-操作取消"));
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否统计") + periodText() + QStringLiteral("所有雇员工资？")))
        return;
    try {
        // The two handlers keep a refusal apart from a failure: PayrollRefused is shown as a plain
        // notice, other exceptions as an error. The refusal must be caught first, being the more
        // specific type.
        book.generate(year, month);
    } catch (const PayrollRefused &e) {
        MainWindow::ShowInfo(e.message());
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("生成工资表失败：") + errorMessage(e));
    }
    // Runs after a refusal or an error too, so a month that another workstation has just written
    // becomes visible. Department 0 lists all employees, whatever e1 shows.
    loadMonth(year, month, 0);
}

// Unlike generateClick() it does not ask whether the month exists, since regenerate() deletes
// whatever is there and writes the rows anew.
void PayrollScreen::regenerateClick()
{
    int year = 0, month = 0;
    if (!period(&year, &month))
        return;
    PayrollBook book(DM()->main());
    if (const auto why = book.monthRefusal(year, month)) {
        MainWindow::ShowInfo(*why);
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否重新统计") + periodText() + QStringLiteral("所有雇员工资？")))
        return;
    // Both questions before anything is deleted: the month is replaced in
    // one go or left as it was.
    if (MainWindow::AskDeclined(QStringLiteral("是否统计") + periodText() + QStringLiteral("所有雇员工资？")))
        return;
    try {
        book.regenerate(year, month);
    } catch (const PayrollRefused &e) {
        MainWindow::ShowInfo(e.message());
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("生成工资表失败：") + errorMessage(e));
    }
    loadMonth(year, month, 0);
}

// Adds up the calculated net pay by row index, leaving q1's current row where it is;
// printPieceWork() takes its employee from that row. A closed q1 gives zero.
Money PayrollScreen::totalNet() const
{
    Money sum;
    if (q1->isOpen()) {
        const int net = q1->fieldIndex(QStringLiteral("实发金额"));
        for (int r = 0; r < q1->recordCount(); ++r)
            sum += Money::fromVariant(q1->valueAt(r, net));
    }
    return sum;
}

// Adds up 领取金额, the amount recorded as paid out, in the same way as totalNet(); an empty amount
// counts 0.
Money PayrollScreen::totalPaid() const
{
    Money sum;
    if (q1->isOpen()) {
        const int paid = q1->fieldIndex(QStringLiteral("领取金额"));
        for (int r = 0; r < q1->recordCount(); ++r)
            sum += Money::fromVariant(q1->valueAt(r, paid));
    }
    return sum;
}

// Must follow each reopening of q1, since the labels are not bound to the dataset; loadMonth()
// does this for its callers.
void PayrollScreen::updateTotals()
{
    l1->setText(formatNumber(totalNet(), QStringLiteral("￥,0.00")));
    l2->setText(formatNumber(totalPaid(), QStringLiteral("￥,0.00")));
}

void PayrollScreen::printPayroll()
{
    if (!q1->isOpen() || q1->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有数据可操作，打印取消!"));
        return;
    }
    Mainfrm()->printTemplate(QStringLiteral("员工工资详细报表"),
                             {{q1, QStringLiteral("工资生成资料")}, {q2, QStringLiteral("计件工资明细")}},
                             {{QStringLiteral("统计工资年月"), periodText()}}, false);
}

// Prints the piece-work records behind the wage of the employee in q1's current row, so a month
// must have been queried first.
void PayrollScreen::printPieceWork()
{
    int year = 0, month = 0;
    if (!period(&year, &month))
        return;
    // The true selects the stricter check: the running month is refused here although it may be
    // generated.
    if (const auto why = PayrollBook(DM()->main()).monthRefusal(year, month, true)) {
        MainWindow::ShowInfo(*why);
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    // A zero piece wage ends here with its own message, before the detail query is sent.
    if (q1->fieldByName(QStringLiteral("计件工资")).asMoney().isZero()) {
        MainWindow::ShowInfo(QStringLiteral("所选员工没有计件资料!-操作取消"));
        return;
    }
    // The same half-open month as in PayrollBook::write(), so the details span the same days as
    // the sum they explain.
    const QDate first(year, month, 1);
    try {
        DM()->OpenSQL(q2,
                      QStringLiteral("select * from 计件工资明细视图 where 日期>=:a and 日期<:b and 工号=:c order by 日期,编号"),
                      {{QStringLiteral("a"), first},
                       {QStringLiteral("b"), first.addMonths(1)},
                       {QStringLiteral("c"), q1->fieldByName(QStringLiteral("员工编号")).asInt()}});
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
        return;
    }
    // Can happen despite a wage above zero: q1 shows the amount stored at generation, while the
    // details are read now.
    if (!q2->isOpen() || q2->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有数据可操作，打印取消!"));
        return;
    }
    Mainfrm()->printTemplate(QStringLiteral("员工计件工资明细报表"),
                             {{q1, QStringLiteral("工资生成资料")}, {q2, QStringLiteral("计件工资明细")}},
                             {{QStringLiteral("统计工资年月"), periodText()}}, false);
}

// The account and its holder, 银行账户 and 开户人, reach the report through q1: kPayrollList selects them
// although the grid has no column for either.
void PayrollScreen::printBankTransfer()
{
    Mainfrm()->printTemplate(QStringLiteral("员工工资银行转账"),
                             {{q1, QStringLiteral("工资生成资料")}, {q2, QStringLiteral("计件工资明细")}},
                             {{QStringLiteral("统计工资年月"), periodText()}}, false);
}

}  // namespace tavk

#include "moc_payroll_screen.cpp"
