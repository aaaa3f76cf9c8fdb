/*
 * Builds the branch overview window and refills it for a chosen period. Each preset button sets
 * the two dates and then runs b2Click, which inserts a request row, reopens q1 (the branches) and
 * q2 (the profit lines of the period) and redraws both charts from them. Handlers tied to the two
 * datasets fill their calculated totals, so grids and charts show the same figures. The branch
 * choice travels through the session's gReportShopId, where 0 stands for all branches. The
 * drill-down buttons take the current row of q1 and open another screen for that branch.
 */
#include "reports/management_overview_screen.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/db.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavk {

namespace {

QToolButton *overviewToolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Same mask and width as the money columns of the profit grid below, so amounts read alike in both
// halves of the screen.
GridColumn overviewMoney(const QString &field, const QString &caption)
{
    return GridColumn::number(field, caption, QStringLiteral("￥,0.00"), 100);
}
GridColumn overviewCount(const QString &field, const QString &caption)
{
    return GridColumn::number(field, caption, QStringLiteral("0"), 70);
}

}  // namespace

// Only builds the widgets and their wiring; no query runs here. The first figures come from
// FormShow, after the session's rights and dates have been applied.
ManagementOverviewScreen::ManagementOverviewScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZHhglfrm"));
    setWindowTitle(QStringLiteral("最高决策|经营分析中心"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *Toolbar1 = named<QWidget>(this, "Toolbar1");
    MainWindow::StyleToolbar(Toolbar1);
    auto *tl = new QHBoxLayout(Toolbar1);
    tl->setContentsMargins(4, 2, 4, 2);
    b1 = overviewToolButton(Toolbar1, "b1", QStringLiteral("退出"));
    t1 = namedDate(Toolbar1, "t1");
    t2 = namedDate(Toolbar1, "t2");
    // For display only: b2Click formats the dates itself for the request, so this format can
    // change without touching the query.
    for (QDateEdit *d : {t1, t2})
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    b7 = overviewToolButton(Toolbar1, "b7", QStringLiteral("选择查询机构"));
    b2 = overviewToolButton(Toolbar1, "b2", QStringLiteral("查询统计"));
    b3 = overviewToolButton(Toolbar1, "b3", QStringLiteral("当天"));
    b4 = overviewToolButton(Toolbar1, "b4", QStringLiteral("最近7天"));
    b5 = overviewToolButton(Toolbar1, "b5", QStringLiteral("本月"));
    b6 = overviewToolButton(Toolbar1, "b6", QStringLiteral("本年"));
    tl->addWidget(b1);
    tl->addSpacing(12);
    tl->addWidget(new QLabel(QStringLiteral("开始日期"), Toolbar1));
    tl->addWidget(t1);
    tl->addWidget(new QLabel(QStringLiteral("结束日期"), Toolbar1));
    tl->addWidget(t2);
    for (QToolButton *b : {b7, b2, b3, b4, b5, b6})
        tl->addWidget(b);
    tl->addStretch();
    outer->addWidget(Toolbar1);

    auto *strip = named<QWidget>(this, "buttonStrip");
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(4, 2, 4, 2);
    // The order is binding: caption i belongs to button v(i+1) and to entry i of the drills list
    // further down. A caption added or moved here needs the same change there, or a button opens
    // another report than it names.
    const QStringList captions = {"查询库存产品异常",   "查询客户应收款项",   "查询供应商应付款项",
                                  "未完成采购订单明细", "未完成销售订单明细", "未完成维修服务查询"};
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = namedButton(strip, QStringLiteral("v%1").arg(i + 1).toLatin1().constData(), captions[i]);
        v << b;
        sl->addWidget(b);
    }
    sl->addStretch();
    outer->addWidget(strip);

    q1 = named<DataSet>(this, "q1");
    q1->addCalculatedField(QStringLiteral("企业资金汇总"), FieldType::Money);
    // The six figures are added as they stand, with no sign turned here: 应付 and 借入 lower the total
    // only where 企业状况 holds them as negatives. With 1000 in accounts, 500 in stock, 200
    // receivable, -300 payable and no loans the total is 1400.
    connect(q1, &DataSet::calcFields, this, [this] {
        Money sum;
        for (const char *f : {"账户资金", "库存金额", "应收", "应付", "借出", "借入"})
            sum += q1->fieldByName(QString::fromUtf8(f)).asMoney();
        q1->fieldByName(QStringLiteral("企业资金汇总")).setMoney(sum);
    });
    q2 = named<DataSet>(this, "q2");
    q2->addCalculatedField(QStringLiteral("盈余"), FieldType::Money);
    // 支出 is added, not subtracted, so money going out counts against the surplus when it is stored
    // as a negative: 1000 income, -200 expense and 500 cost give 1000 - 200 - 500 = 300.
    connect(q2, &DataSet::calcFields, this, [this] {
        auto m = [this](const char *f) { return q2->fieldByName(QString::fromUtf8(f)).asMoney(); };
        q2->fieldByName(QStringLiteral("盈余")).setMoney(m("收入") + m("支出") - m("成本"));
    });

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QWidget(split);
    auto *topl = new QHBoxLayout(top);
    topl->setContentsMargins(0, 0, 0, 0);
    auto *grids = new QWidget(top);
    auto *gl = new QVBoxLayout(grids);
    gl->setContentsMargins(0, 0, 0, 0);
    auto *box1 = new QGroupBox(QStringLiteral(" 企业机构现有经营状况汇总分析 "), grids);
    auto *b1l = new QVBoxLayout(box1);
    dxDBGrid1 = named<DataGrid>(box1, "dxDBGrid1");
    dxDBGrid1->setDataSet(q1);
    dxDBGrid1->setColumns({overviewCount("shopid", "机构"), GridColumn::text("名称", "机构名称", 120),
                           overviewMoney("企业资金汇总", "企业资金汇总"), overviewMoney("账户资金", "账户资金"),
                           overviewCount("库存量", "库存量"), overviewMoney("库存金额", "库存金额"),
                           overviewCount("仓库异常", "仓库异常"), overviewMoney("异常金额", "异常金额"),
                           overviewMoney("应收", "应收款项"), overviewMoney("应付", "应付款项"),
                           overviewMoney("借出", "借出款项"), overviewMoney("借入", "借入款项")});
    b1l->addWidget(dxDBGrid1);
    auto *box2 = new QGroupBox(QStringLiteral(" 企业机构结构分析 "), grids);
    auto *b2l = new QVBoxLayout(box2);
    dxDBGrid2 = named<DataGrid>(box2, "dxDBGrid2");
    // A second view of q1, not a second query. Both grids share its one current record, which is
    // the row the drill-downs read.
    dxDBGrid2->setDataSet(q1);
    dxDBGrid2->setColumns({overviewCount("shopid", "机构"), GridColumn::text("名称", "机构名称", 120),
                           overviewCount("在职员工", "在职员工"), overviewCount("客户", "客户总计"),
                           overviewCount("供应商", "供应商总计"), overviewCount("账户", "账户"),
                           overviewCount("部门", "部门"), overviewCount("仓库", "仓库"), overviewCount("商品", "商品")});
    b2l->addWidget(dxDBGrid2);
    gl->addWidget(box1);
    gl->addWidget(box2);
    topl->addWidget(grids, 3);
    p2 = named<QWidget>(top, "p2");
    auto *p2l = new QVBoxLayout(p2);
    p2l->setContentsMargins(0, 0, 0, 0);
    // The view takes ownership of its chart, which then stays for the life of the screen;
    // drawCharts only swaps the series inside it.
    m_dc1 = new QChartView(new QChart, p2);
    m_dc1->setObjectName(QStringLiteral("dc1"));
    m_dc1->chart()->setTitle(QStringLiteral("机构企业资产分配图表"));
    m_dc1->setRenderHint(QPainter::Antialiasing);
    p2l->addWidget(m_dc1);
    topl->addWidget(p2, 2);

    auto *bottom = new QWidget(split);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    g1 = named<DataGrid>(bottom, "g1");
    g1->setDataSet(q2);
    GridColumn name = GridColumn::text("说明", "说明", 140);
    name.footer = FooterKind::Text;
    name.footerText = QStringLiteral("企业机构利润汇总");
    // The field name serves as the caption too, so renaming a heading here would also change the
    // column that is read.
    auto sum = [](const char *f) {
        return GridColumn::number(QString::fromUtf8(f), QString::fromUtf8(f), QStringLiteral("￥,0.00"), 100,
                                  FooterKind::Sum);
    };
    GridColumn income = sum("收入"), expense = sum("支出"), cost = sum("成本"), surplus = sum("盈余");
    // A zero total (no lines) still shows its figure: "#.##" alone would
    // leave the sign bare.
    for (GridColumn *c : {&income, &expense, &cost, &surplus})
        c->footerMask = QStringLiteral("￥#.##;;￥0.00");
    g1->setColumns({name, income, expense, cost, surplus});
    bl->addWidget(g1, 3);
    m_bc1 = new QChartView(new QChart, bottom);
    m_bc1->setObjectName(QStringLiteral("bc1"));
    m_bc1->setRenderHint(QPainter::Antialiasing);
    // No legend is needed, since drawCharts writes each slice's name and share beside the slice.
    m_bc1->chart()->legend()->hide();
    bl->addWidget(m_bc1, 2);
    outer->addWidget(split, 1);

    // Inside an MDI area the parent is the frame around this screen, and the frame is what has to
    // close; anywhere else the screen closes itself.
    connect(b1, &QToolButton::clicked, this, [this] {
        if (QWidget *w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });
    // Qt does not support exceptions thrown out of a slot, so the buttons that query go through
    // runGuarded. The handlers themselves may throw, which matters to code that calls these public
    // methods directly.
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(b4, &QToolButton::clicked, this, [this] { runGuarded([this] { b4Click(); }); });
    connect(b5, &QToolButton::clicked, this, [this] { runGuarded([this] { b5Click(); }); });
    connect(b6, &QToolButton::clicked, this, [this] { runGuarded([this] { b6Click(); }); });
    connect(b7, &QToolButton::clicked, this, &ManagementOverviewScreen::b7Click);
    const QList<void (ManagementOverviewScreen::*)()> drills = {
        &ManagementOverviewScreen::v1Click, &ManagementOverviewScreen::v2Click, &ManagementOverviewScreen::v3Click,
        &ManagementOverviewScreen::v4Click, &ManagementOverviewScreen::v5Click, &ManagementOverviewScreen::v6Click};
    for (int i = 0; i < drills.size(); ++i) {
        // Copied into the lambda by value: drills is a local list and is gone when the button is
        // clicked.
        auto fn = drills[i];
        connect(v[i], &QPushButton::clicked, this, [this, fn] { runGuarded([this, fn] { (this->*fn)(); }); });
    }
}

ManagementOverviewScreen::~ManagementOverviewScreen() = default;

// Runs one user action and ends its failures here. A DataSetAbort is dropped without a message and
// has to be caught first, ahead of the general handler that reports the error text. Steps done
// before the failure are not undone, so a query that fails halfway can leave one dataset new and
// the other as it was.
void ManagementOverviewScreen::runGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DataSetAbort &) {
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(QStringLiteral("查询没有完成：") + errorMessage(e));
    }
}

// Sets the branch scope before the first query, because b2Click reads gReportShopId from the
// session. With rights to all branches the scope starts at 0; otherwise it is fixed to the
// operator's own branch, and both the branch chart and the button that picks a branch are hidden.
void ManagementOverviewScreen::FormShow()
{
    Session &s = session();
    if (s.gAllBranches != 0) {
        s.gReportShopId = 0;
    } else {
        // The operator sees the own branch only.
        p2->hide();
        s.gReportShopId = s.gShopId;
        b7->hide();
    }
    t1->setDate(s.gToday);
    t2->setDate(s.gToday);
    // The screen opens on the current month. This call does not come from a button, so it needs
    // its own guard: a failing query then shows a message and the window still opens.
    runGuarded([this] { b5Click(); });
}

// The one path by which figures are loaded; the presets end here too. Equal dates are a valid
// one-day range, and only an end before the start is refused, before anything is written or
// reopened.
void ManagementOverviewScreen::b2Click()
{
    if (t2->date() < t1->date()) {
        MainWindow::ShowInfo(QStringLiteral("开始日期不能大于结束日期,请重新输入!"));
        t1->setFocus();
        return;
    }
    g1->setFocus();
    const Session &s = session();
    // Has to come before both selects: the insert is what makes the figures they read. The dates
    // go as ISO text, whatever the fields display.
    DM()->insertRequest(QStringLiteral("jytjb"),
                        {{QStringLiteral("begindate"), t1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("enddate"), t2->date().toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("shopid"), s.gReportShopId},
                         {QStringLiteral("机号"), s.gMachineNo}});
    // The same scope as in the request just inserted. Ordering by shopid also fixes which branch
    // is the first row, whose name drawCharts puts in the pie title.
    if (s.gReportShopId != 0)
        DM()->OpenSQL(q1, QStringLiteral("select * from 企业状况 where shopid=:s order by shopid"),
                      {{QStringLiteral("s"), s.gReportShopId}});
    else
        DM()->OpenSQL(q1, QStringLiteral("select * from 企业状况 order by shopid"));
    // The result rows are told apart by machine number, the one sent with the request, so this
    // select leaves out rows made for other workstations.
    DM()->OpenSQL(q2, QStringLiteral("select * from 经营统计表 where 机号=:m"), {{QStringLiteral("m"), s.gMachineNo}});
    drawCharts();
}

// Rebuilds both charts from the open datasets. It moves their current records while reading, so it
// puts them back to the first row; after each query a drill-down therefore starts from the first
// branch until another row is chosen.
void ManagementOverviewScreen::drawCharts()
{
    // Branch totals: one bar per branch, each in its own colour.
    QChart *bars = m_dc1->chart();
    // Deletes the earlier series along with its bars, since the chart owns what addSeries gave it.
    // Without this a second query would draw its bars beside the old ones.
    bars->removeAllSeries();
    auto *series = new QHorizontalBarSeries;
    const int nameField = q1->fieldIndex(QStringLiteral("名称"));
    for (int r = 0; r < q1->recordCount(); ++r) {
        // Record numbers count from 1, while the rows of valueAt count from 0. The total is read
        // through the current record, hence the move; the name below is read by row.
        q1->setRecNo(r + 1);
        const Money total = q1->fieldByName(QStringLiteral("企业资金汇总")).asMoney();
        auto *set = new QBarSet(q1->valueAt(r, nameField).toString());
        set->append(total.rounded(2).toDouble());
        series->append(set);
    }
    series->setLabelsVisible(true);
    // A bar's label is its amount in full, to the fen as the grid shows it:
    // the default six significant digits turn a shop's millions into
    // "3.06915e+10". Fifteen show every digit a double keeps of an amount
    // with its fen.
    series->setLabelsPrecision(15);
    bars->addSeries(series);
    q1->first();

    // Surplus lines, largest first; a pie shows shares, so a line without
    // surplus has no slice.
    QChart *pie = m_bc1->chart();
    pie->removeAllSeries();
    struct Slice {
        QString label;
        Money value;
    };
    QList<Slice> slices;
    Money total;
    for (int r = 0; r < q2->recordCount(); ++r) {
        q2->setRecNo(r + 1);
        const Money surplus = q2->fieldByName(QStringLiteral("盈余")).asMoney();
        // Losses count in the total although they get no slice. Surpluses of 300, 100 and -50 give
        // two slices of 75.0% and 25.0% under a title total of 350.
        total += surplus;
        if (surplus > Money())
            slices << Slice{q2->fieldByName(QStringLiteral("说明")).asString(), surplus};
    }
    if (q2->recordCount() > 0)
        q2->first();
    // Stable, so lines of equal surplus keep the order q2 gave them.
    std::stable_sort(slices.begin(), slices.end(), [](const Slice &a, const Slice &b) { return a.value > b.value; });
    auto *pieSeries = new QPieSeries;
    for (const Slice &s : slices)
        pieSeries->append(s.label, s.value.toDouble());
    // A separate pass after all slices are in: a slice's percentage depends on the sum of the
    // whole series, so a label written while appending would show a share of a partial sum.
    for (QPieSlice *slice : pieSeries->slices()) {
        slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        slice->setLabelVisible(true);
    }
    pie->addSeries(pieSeries);
    // The name comes from the first row of q1 even when several branches are listed, and is empty
    // when there are none. The line break splits the title into a fixed line and the result line
    // that pieTitle returns.
    const QString branch = q1->recordCount() > 0 ? q1->valueAt(0, nameField).toString() : QString();
    pie->setTitle(QStringLiteral("收入支出利润分配图\n") + branch + QStringLiteral("利润汇总：￥") + total.toPlainString());
}

// Everything after the first line break of the title; an empty string before the first drawing,
// when the chart has no title yet.
QString ManagementOverviewScreen::pieTitle() const
{
    return m_bc1->chart()->title().section(QLatin1Char('\n'), 1);
}

// The cast relies on drawCharts putting nothing but one QPieSeries into this chart. Lines with a
// zero or negative surplus are not in the count.
int ManagementOverviewScreen::pieSlices() const
{
    const auto series = m_bc1->chart()->series();
    return series.isEmpty() ? 0 : static_cast<QPieSeries *>(series.first())->count();
}

// Counts bar sets, not values: drawCharts makes one set per branch row, so this equals the number
// of rows in q1 when it was drawn. The cast depends on the bar series being the only kind in this
// chart.
int ManagementOverviewScreen::branchBars() const
{
    const auto series = m_dc1->chart()->series();
    return series.isEmpty() ? 0 : static_cast<QHorizontalBarSeries *>(series.first())->count();
}

void ManagementOverviewScreen::b3Click()
{
    t1->setDate(session().gToday);
    t2->setDate(session().gToday);
    b2Click();
}

// Both ends count, so seven days reach back six: for a session date of 10 March the range is 4 to
// 10 March.
void ManagementOverviewScreen::b4Click()
{
    t1->setDate(session().gToday.addDays(-6));
    t2->setDate(session().gToday);
    b2Click();
}

// The session's own month start wins where it is valid, so a month need not begin on the 1st; the
// calendar's first day is only the fallback.
void ManagementOverviewScreen::b5Click()
{
    const Session &s = session();
    t1->setDate(s.gMonthStart.isValid() ? s.gMonthStart : QDate(s.gToday.year(), s.gToday.month(), 1));
    t2->setDate(s.gToday);
    b2Click();
}

void ManagementOverviewScreen::b6Click()
{
    t1->setDate(QDate(t1->date().year(), 1, 1));
    t2->setDate(session().gToday);
    b2Click();
}

void ManagementOverviewScreen::b7Click()
{
    MainWindow::ShowBranchFilter(100);
}

// The branch clause is appended with "and", so sql must already contain a where clause and must
// not end in an order by. Nothing is opened while q1 is closed or empty, and the call ends quietly
// if the screen did not open or has no dataset under either name.
void ManagementOverviewScreen::drillDown(const QString &form, const QString &sql, bool setCaption)
{
    if (!q1->isOpen() || MainWindow::CheckEmpty(q1))
        return;
    // Read before the other screen opens, so the select and the caption belong to the row the user
    // chose, whatever that opening does.
    const int shop = q1->fieldByName(QStringLiteral("shopid")).asInt();
    const QString name = q1->fieldByName(QStringLiteral("名称")).asString();
    const OpenOutcome outcome = openScreen(form);
    if (!outcome.screen)
        return;
    if (setCaption)
        session().gReportShopCaption = QStringLiteral("【") + name + QStringLiteral("】");
    // Object names are matched by case, and the target screens may spell this one either way.
    DataSet *target = outcome.screen->findChild<DataSet *>(QStringLiteral("q1"));
    if (!target)
        target = outcome.screen->findChild<DataSet *>(QStringLiteral("Q1"));
    if (!target)
        return;
    // Replaces whatever the target's dataset held with this selection. For shop 3 the select ends
    // in "and shopid=:s" with 3 bound; for shop 0 it runs without a branch limit.
    if (shop != 0)
        DM()->OpenSQL(target, sql + QStringLiteral(" and shopid=:s"), {{QStringLiteral("s"), shop}});
    else
        DM()->OpenSQL(target, sql);
}

// Does not use drillDown: the branch is handed over in the session before the screen opens, so it
// is already there while that screen loads, and no select is sent from here.
void ManagementOverviewScreen::v1Click()
{
    if (!q1->isOpen() || MainWindow::CheckEmpty(q1))
        return;
    session().gAnomalyShopId = q1->fieldByName(QStringLiteral("shopid")).asInt();
    openScreen(QStringLiteral("TZQykffrm"));
}

void ManagementOverviewScreen::v2Click()
{
    drillDown(QStringLiteral("TYxswskfrm"), QStringLiteral("select * from 客户结算视图 where 结算=0"), true);
}

void ManagementOverviewScreen::v3Click()
{
    drillDown(QStringLiteral("TYjhwffrm"), QStringLiteral("select * from 供应商结算视图 where 结算=0"), true);
}

// Passes false, as v5Click and v6Click do, so gReportShopCaption keeps its earlier value; only the
// two settlement reports set it.
void ManagementOverviewScreen::v4Click()
{
    drillDown(QStringLiteral("TYwrxsmxfrm"), QStringLiteral("select * from 进货订单明细分析视图 where 完成=0 and 订单终止=0"),
              false);
}

void ManagementOverviewScreen::v5Click()
{
    drillDown(QStringLiteral("TGzlcfrm"), QStringLiteral("select * from 销售订单明细视图 where 完成=0 and 终止=0"), false);
}

void ManagementOverviewScreen::v6Click()
{
    drillDown(QStringLiteral("TZServicefrm"), QStringLiteral("select * from Quenda_维护资料 where 完成=0"), false);
}

}  // namespace tavk

#include "moc_management_overview_screen.cpp"
