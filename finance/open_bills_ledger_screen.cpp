/*
 * Lists receivable and payable bills from one table, by customer or supplier side, with open
 * balances, totals, printing and export. Two paths fill the data set q1: loadSide fetches the
 * unsettled bills of the chosen side, and searchClick looks bills up by number, partner or remark.
 * Both put their where clause behind ledgerSelect and end in updateTotals, which adds up the rows
 * for the three labels; the summary print reuses those label texts. The grid's columns are set by
 * loadSide alone, so it has to run before a search can show its rows properly.
 */
#include "finance/open_bills_ledger_screen.h"

#include "core/services/data_module.h"
#include "core/shell/document_opener.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/grouped_rows_model.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

QToolButton *ledgerButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

// The open balance of a bill, signed: positive when the partner owes us.
const char *const kLedgerBalance =
    "round(case when coalesce(m.借款,0)<>0 then coalesce(m.借款,0)-coalesce(m.结算金额,0) "
    "else coalesce(m.结算金额,0)-coalesce(m.贷款,0) end,4)";

// Delivers the signed balance of a bill twice: as 结余金额 for the grid, and as 借 or 贷 for
// updateTotals, the one that doesn't apply being null. A bill with 借款 1000 and 结算金额 300 gives 结余金额
// 700 and 借 700; one with 贷款 500 and 结算金额 200 gives -300 in 结余金额 and 贷. The left joins keep bills
// whose partner number finds no match. The text ends in a space because callers append their where
// clause directly.
QString ledgerSelect()
{
    const QString balance = QString::fromUtf8(kLedgerBalance);
    return QStringLiteral("select m.*, ") + balance + QStringLiteral(" as 结余金额, case when coalesce(m.借款,0)<>0 then ") +
           balance + QStringLiteral(" end as 借, case when coalesce(m.借款,0)=0 then ") + balance +
           QStringLiteral(" end as 贷, c.名称 as 未收款单位, p.名称 as 未付款单位 from 财_借贷表 m "
                          "left join Quenda_客户资料 c on c.编号=m.单位编号 left join 供货商资料 p on p.编号=m.单位编号1 ");
}

}  // namespace

// Builds and connects the widgets without querying; the first load waits for FormShow, which sets
// the dates and the side that loadSide reads.
OpenBillsLedgerScreen::OpenBillsLedgerScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    // Closing the screen also frees it, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("应收应付管理"));

    auto *bar = named<QWidget>(this, "ToolBar1");
    b1 = ledgerButton(bar, "b1", QStringLiteral("退出"));
    b2 = ledgerButton(bar, "b2", QStringLiteral("查询"));
    b3 = ledgerButton(bar, "b3", QStringLiteral("打印"));
    auto *menu = new QMenu(b3);
    QAction *summary = menu->addAction(QStringLiteral("打印统计报表"));
    QAction *details = menu->addAction(QStringLiteral("打印报表明细数据"));
    QAction *excel = menu->addAction(QStringLiteral("导出Excel数据"));
    QAction *web = menu->addAction(QStringLiteral("导出WEB页面"));
    b3->setMenu(menu);
    b3->setPopupMode(QToolButton::InstantPopup);
    s1 = named<QRadioButton>(bar, "s1", QStringLiteral("客户未收款"));
    s2 = named<QRadioButton>(bar, "s2", QStringLiteral("供应商未付款"));
    auto *sides = new QButtonGroup(bar);
    sides->addButton(s1);
    sides->addButton(s2);
    s1->setChecked(true);
    expand = named<QCheckBox>(bar, "ck1", QStringLiteral("展开分组明细数据"));
    dateBox = named<QCheckBox>(bar, "ck2", QString());
    d1 = namedDate(bar, "d1");
    d2 = namedDate(bar, "d2");
    bq = ledgerButton(bar, "bq", QStringLiteral("查询"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(b1), static_cast<QWidget *>(b2), static_cast<QWidget *>(b3),
                       static_cast<QWidget *>(s1), static_cast<QWidget *>(s2), static_cast<QWidget *>(expand),
                       static_cast<QWidget *>(dateBox)})
        barRow->addWidget(w);
    barRow->addWidget(new QLabel(QStringLiteral("开始日期:"), bar));
    barRow->addWidget(d1);
    barRow->addWidget(new QLabel(QStringLiteral("结束日期:"), bar));
    barRow->addWidget(d2);
    barRow->addWidget(bq);
    barRow->addStretch();

    auto *search = named<QWidget>(this, "Panel1");
    f1 = named<QLineEdit>(search, "f1");
    f1->setPlaceholderText(QStringLiteral("输入查询内容，按 Enter 键执行查询"));
    f1->setMinimumWidth(180);
    k1 = named<QRadioButton>(search, "k1", QStringLiteral("单据号查询"));
    k2 = named<QRadioButton>(search, "k2", QStringLiteral("借贷单位查询"));
    k3 = named<QRadioButton>(search, "k3", QStringLiteral("备注查询"));
    // The six radio buttons of this panel share one parent, and Qt would make them exclude one
    // another. One group for k1 to k3 and another for z1 to z3 let a choice of each kind stay
    // checked.
    auto *kinds = new QButtonGroup(search);
    for (QRadioButton *r : {k1, k2, k3})
        kinds->addButton(r);
    k2->setChecked(true);
    z1 = named<QRadioButton>(search, "z1", QStringLiteral("所有单据"));
    z2 = named<QRadioButton>(search, "z2", QStringLiteral("未结算"));
    z3 = named<QRadioButton>(search, "z3", QStringLiteral("已结算"));
    auto *settled = new QButtonGroup(search);
    for (QRadioButton *r : {z1, z2, z3})
        settled->addButton(r);
    // Agrees with the first load, which fetches unsettled bills. A click on z1, z2 or z3 reloads
    // nothing by itself; the choice is read at the next search.
    z2->setChecked(true);
    bs = ledgerButton(search, "bs", QStringLiteral("查询"));
    auto *sr = new QHBoxLayout(search);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->addWidget(new QLabel(QStringLiteral("查询内容"), search));
    sr->addWidget(f1);
    for (QWidget *w : {static_cast<QWidget *>(k1), static_cast<QWidget *>(k2), static_cast<QWidget *>(k3)})
        sr->addWidget(w);
    sr->addSpacing(16);
    for (QWidget *w : {static_cast<QWidget *>(z1), static_cast<QWidget *>(z2), static_cast<QWidget *>(z3),
                       static_cast<QWidget *>(bs)})
        sr->addWidget(w);
    sr->addStretch();

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setReadOnly(true);
    // Overdue open bills in red, a customer's negative balance on green; by
    // the bill's own row, so the colours stay right when grouped.
    g1->setRowColours([this](int row, int column) {
        // Red text covers the whole row, while the green background is limited to the balance
        // cell.
        RowColours c{textColour(row), {}};
        if (column == g1->model()->columnOfField(QStringLiteral("结余金额")))
            c.background = balanceBackground(row);
        return c;
    });
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);
    // Groups open as the box says, also after regrouping.
    const auto showGroups = [this] {
        if (expand->isChecked())
            g1->groupedRows()->expandAll();
        else
            g1->groupedRows()->collapseAll();
    };
    connect(g1, &DataGrid::groupingChanged, this, showGroups);
    connect(expand, &QCheckBox::toggled, this, showGroups);

    auto *totals = named<QWidget>(this, "Panel2");
    l1 = named<QLabel>(totals, "l1");
    l2 = named<QLabel>(totals, "l2");
    l3 = named<QLabel>(totals, "l3");
    auto *tr = new QHBoxLayout(totals);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->addWidget(new QLabel(QStringLiteral("未收款项："), totals));
    tr->addWidget(l1);
    tr->addSpacing(24);
    tr->addWidget(new QLabel(QStringLiteral("未付款项："), totals));
    tr->addWidget(l2);
    tr->addSpacing(24);
    tr->addWidget(new QLabel(QStringLiteral("借贷差额："), totals));
    tr->addWidget(l3);
    tr->addStretch();

    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(search);
    v->addWidget(g1, 1);
    v->addWidget(totals);

    connect(b1, &QToolButton::clicked, this, &QWidget::close);
    connect(b2, &QToolButton::clicked, this, &OpenBillsLedgerScreen::loadSide);
    connect(bq, &QToolButton::clicked, this, &OpenBillsLedgerScreen::loadSide);
    // clicked fires on user action, not on setChecked, so choosing the side in FormShow doesn't
    // cause an extra load.
    connect(s1, &QRadioButton::clicked, this, &OpenBillsLedgerScreen::loadSide);
    connect(s2, &QRadioButton::clicked, this, &OpenBillsLedgerScreen::loadSide);
    connect(bs, &QToolButton::clicked, this, &OpenBillsLedgerScreen::searchClick);
    connect(f1, &QLineEdit::returnPressed, this, &OpenBillsLedgerScreen::searchClick);
    // Typing runs the search at each edit, except in the 互联网 run mode, where the user has to press
    // Enter or the button. textEdited ignores text set by code.
    connect(f1, &QLineEdit::textEdited, this, [this] {
        if (session().gRunMode != QLatin1String("互联网"))
            searchClick();
    });
    connect(summary, &QAction::triggered, this, &OpenBillsLedgerScreen::printSummary);
    connect(details, &QAction::triggered, this, &OpenBillsLedgerScreen::printDetails);
    connect(excel, &QAction::triggered, this, [this] { exportGrid(1); });
    connect(web, &QAction::triggered, this, [this] { exportGrid(2); });
    connect(g1->view(), &QTableView::doubleClicked, this, [this] {
        if (q1->isOpen() && !q1->isEmpty())
            DocumentOpener::OpenDocument(q1->value(QStringLiteral("单号")).toString());
    });
}

OpenBillsLedgerScreen::~OpenBillsLedgerScreen() = default;

// The side isn't stored anywhere else; callers read the button at the moment they need it.
bool OpenBillsLedgerScreen::customerSide() const { return s1->isChecked(); }

// gFormMode picks the side to open with: 1 for customers, 2 for suppliers; another value leaves
// the button as it stands. Dates and side must be in place before loadSide, which reads both.
void OpenBillsLedgerScreen::FormShow()
{
    Session &s = session();
    // Without a valid month start the range begins today.
    d1->setDate(s.gMonthStart.isValid() ? s.gMonthStart : s.gToday);
    d2->setDate(s.gToday);
    if (s.gFormMode == 1)
        s1->setChecked(true);
    else if (s.gFormMode == 2)
        s2->setChecked(true);
    loadSide();
}

// Only the partner column and the caption of 期限日期 differ between the sides. 借 and 贷 are not shown,
// as they serve updateTotals; the colouring finds 结余金额 by its field name, so that column must keep
// it.
void OpenBillsLedgerScreen::showSideColumns()
{
    const bool customers = customerSide();
    // The business date holds a bill's time too: wide enough for both.
    g1->setColumns({GridColumn::text(QStringLiteral("单号"), 130), GridColumn::text(QStringLiteral("业务日期"), 140),
                    customers ? GridColumn::text(QStringLiteral("未收款单位"), 160)
                              : GridColumn::text(QStringLiteral("未付款单位"), 160),
                    GridColumn::text(QStringLiteral("备注"), 160),
                    GridColumn::number(QStringLiteral("借款"), QStringLiteral("0.00"), 90, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("贷款"), QStringLiteral("0.00"), 90, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("类别"), 40), GridColumn::checkBox(QStringLiteral("结算")),
                    GridColumn::number(QStringLiteral("结算金额"), QStringLiteral("0.00"), 90, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("结余金额"), QStringLiteral("0.00"), 90, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("期限日期"),
                                     customers ? QStringLiteral("收款期限") : QStringLiteral("付款期限"), 90),
                    GridColumn::text(QStringLiteral("自动编号"), 70), GridColumn::text(QStringLiteral("单位编号"), 70)});
}

// Expects a complete where clause using the aliases of ledgerSelect (m, c, p), with a parameter
// for each placeholder. A failed query is reported here and not passed on to the caller.
void OpenBillsLedgerScreen::open(const QString &where, const DbParamList &params)
{
    try {
        DM()->OpenSQL(q1, ledgerSelect() + where + QStringLiteral(" order by m.业务日期 desc"), params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
    }
    // Runs after a failure too, so the labels follow whatever q1 holds then.
    updateTotals();
}

// Starts the list afresh for the chosen side. Text left in f1 plays no part here, and the settled
// choice goes back to unsettled to match the query.
void OpenBillsLedgerScreen::loadSide()
{
    // Grouping goes first, since the old one may use the partner column that the other side
    // doesn't show.
    g1->groupBy({});
    z2->setChecked(true);
    // A filter left by an earlier search for settled bills would hide the rows loaded here, which
    // are unsettled.
    q1->setFiltered(false);
    // 单位编号 holds the customer and 单位编号1 the supplier, with -1 in the one not used. Each side is
    // therefore found by testing the other side's column.
    QString where = customerSide() ? QStringLiteral("where m.结算=0 and m.单位编号1=-1")
                                   : QStringLiteral("where m.结算=0 and m.单位编号=-1");
    DbParamList params;
    // The range includes the whole end day although 业务日期 carries a time: with d2 on the 31st the
    // limit is before the 1st of the next month, so a bill of the 31st at 15:20 is still listed.
    if (dateBox->isChecked()) {
        where += QStringLiteral(" and m.业务日期>=:a and m.业务日期<:b");
        params = {{QStringLiteral("a"), d1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                  {QStringLiteral("b"), d2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
    }
    showSideColumns();
    open(where, params);
}

// Narrows the rows already fetched, without a new query. loadSide doesn't need it, as its where
// clause already asks for 结算=0.
void OpenBillsLedgerScreen::applySettledFilter()
{
    if (z1->isChecked()) {
        q1->setFiltered(false);
        return;
    }
    q1->setFilter(z2->isChecked() ? QStringLiteral("结算=0") : QStringLiteral("结算<>0"));
    q1->setFiltered(true);
}

// Only the partner search keeps to the chosen side; searches by number or remark return bills of
// both, still under the current side's columns. Empty text gives the pattern %%, which matches any
// value but not null, so a bill with a null remark stays out of a remark search.
void OpenBillsLedgerScreen::searchClick()
{
    const QString pattern = QStringLiteral("%") + f1->text() + QStringLiteral("%");
    DbParamList params = {{QStringLiteral("t"), pattern}};
    QString where;
    if (k2->isChecked())
        where = customerSide() ? QStringLiteral("where c.名称 like :t and m.单位编号1=-1 and c.编号 is not null")
                               : QStringLiteral("where p.名称 like :t and m.单位编号=-1 and p.编号 is not null");
    else if (k1->isChecked())
        where = QStringLiteral("where m.单号 like :t");
    else
        where = QStringLiteral("where m.备注 like :t");
    if (dateBox->isChecked()) {
        where += QStringLiteral(" and m.业务日期>=:a and m.业务日期<:b");
        params.append({QStringLiteral("a"), d1->date().toString(QStringLiteral("yyyy-MM-dd"))});
        params.append({QStringLiteral("b"), d2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))});
    }
    // Queries here instead of through open, so that the filter is set only after the query has
    // succeeded and before the totals are taken.
    try {
        DM()->OpenSQL(q1, ledgerSelect() + where + QStringLiteral(" order by m.业务日期 desc"), params);
        applySettledFilter();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
    }
    updateTotals();
}

// Starts from zero each time, so a data set that isn't open shows zero amounts rather than those
// of an earlier list.
void OpenBillsLedgerScreen::updateTotals()
{
    m_owedToUs = Money();
    m_owedByUs = Money();
    if (q1->isOpen()) {
        const int debit = q1->fieldIndex(QStringLiteral("借")), credit = q1->fieldIndex(QStringLiteral("贷"));
        // A row fills either 借 or 贷, so its balance enters one of the two sums.
        for (int r = 0; r < q1->recordCount(); ++r) {
            m_owedToUs += Money::fromVariant(q1->valueAt(r, debit));
            m_owedByUs += Money::fromVariant(q1->valueAt(r, credit));
        }
    }
    l1->setText(formatNumber(m_owedToUs, QStringLiteral("￥,0.00")));
    l2->setText(formatNumber(m_owedByUs, QStringLiteral("￥,0.00")));
    // What we owe is already negative, so adding gives the difference: 700 owed to us and -300
    // owed by us show 400.
    l3->setText(formatNumber(m_owedToUs + m_owedByUs, QStringLiteral("￥,0.00")));
}

// Red needs an unsettled bill whose due date has passed; one due today is not yet overdue, and a
// missing date gives no colour. An invalid QColor stands for no colour of its own.
QColor OpenBillsLedgerScreen::textColour(int row) const
{
    const QDate due = q1->valueAt(row, q1->fieldIndex(QStringLiteral("期限日期"))).toDate();
    const bool open = q1->valueAt(row, q1->fieldIndex(QStringLiteral("结算"))).toInt() == 0;
    return open && due.isValid() && due < session().gToday ? QColor(Qt::red) : QColor();
}

// Tests the row's own partner number and not the side button, because a search by number or remark
// can mix both kinds. A customer bill of 借款 1000 settled with 1200 has balance -200 and turns
// green.
QColor OpenBillsLedgerScreen::balanceBackground(int row) const
{
    const bool customerRow = q1->valueAt(row, q1->fieldIndex(QStringLiteral("单位编号"))).toInt() != -1;
    const Money balance = Money::fromVariant(q1->valueAt(row, q1->fieldIndex(QStringLiteral("结余金额"))));
    return customerRow && balance.isNegative() ? QColor(0, 255, 0) : QColor();
}

QString OpenBillsLedgerScreen::settledWords() const
{
    return z1->isChecked() ? QStringLiteral("所有单据") : z2->isChecked() ? QStringLiteral("未结算单据") : QStringLiteral("已结算单据");
}

// Needs right 88 and a list with rows. The amounts are the label texts, so the print repeats the
// formatted figures on the screen instead of adding them up again.
void OpenBillsLedgerScreen::printSummary()
{
    if (!LoginDialog::HasRight(88) || MainWindow::CheckEmpty(q1))
        return;
    const bool customers = customerSide();
    Mainfrm()->printTemplate(customers ? QStringLiteral("欠付款汇总表-客户") : QStringLiteral("欠付款汇总表-供应商"),
                             {{q1, QStringLiteral("欠付款结算明细")}},
                             {{QStringLiteral("标题"), (customers ? QStringLiteral("客户结算报表-") : QStringLiteral("供货商结算报表-")) +
                                                           settledWords()},
                              {QStringLiteral("结算总金额"), l1->text()},
                              {QStringLiteral("已结算金额"), l2->text()},
                              {QStringLiteral("结算余额"), l3->text()}},
                             false, true);
}

void OpenBillsLedgerScreen::printDetails()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    // The title carries the search text as it now stands in f1, with empty brackets when there is
    // none; it has to be set before the grid is handed to PrintGrid.
    g1->setWindowTitle(QStringLiteral("【") + f1->text() + QStringLiteral("】") +
                       (customerSide() ? QStringLiteral("客商未收款") : QStringLiteral("供应商未付款")) + QStringLiteral("明细报表"));
    LoginDialog::PrintGrid(g1);
}

// kind comes from the menu: 1 for the Excel entry, 2 for the web page. The side only decides the
// title passed along; the grid is exported as it stands.
void OpenBillsLedgerScreen::exportGrid(int kind)
{
    LoginDialog::ExportGrid(kind, customerSide() ? QStringLiteral("客户来往账款查询") : QStringLiteral("供应商来往账款查询"), g1);
}

}  // namespace tavk

#include "moc_open_bills_ledger_screen.cpp"
