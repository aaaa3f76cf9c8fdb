/*
 * Lists members with their points in q1 and, below them, the points ledger of the current member
 * in q2. FormShow and SearchClick only build a query and hand it to openMembers, which opens q1;
 * q1's afterOpen and afterScroll signals then run memberChanged, which reloads q2 for the card of
 * the current row. So q2 follows q1 and is closed when no member is listed. Both print commands
 * and both exports work on the ledger, and so on the one current member.
 */
#include "sales/points_log_screen.h"

#include "core/dialogs/branch_filter_dialog.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/document_opener.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/number_format.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The member's name comes with the row (one select, no list of all
// customers behind the grid).
const QString kPointsLogMembers = QStringLiteral(
    "select m.贵宾号,m.积分,(select n.名称 from Quenda_客户资料 n where n.卡号=m.贵宾号 limit 1) as 会员名称 "
    "from Quenda_会员积分累计表 m");

// The bands add up the stored Money values and format only the total, so fractions count in the
// sum even though they are not shown.
QString pointsLogWhole(const Money &m) { return formatNumber(m, QStringLiteral("0")); }

QLabel *pointsLogBand(QWidget *parent, const char *name)
{
    auto *l = named<QLabel>(parent, name);
    QFont f = l->font();
    f.setPointSize(10);
    f.setBold(true);
    l->setFont(f);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return l;
}

}  // namespace

PointsLogScreen::PointsLogScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("Yhyzfcsfrm"));
    setWindowTitle(QStringLiteral("会员积分记录查询和积分操作"));
    setAttribute(Qt::WA_DeleteOnClose);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));

    auto *quit = named<QToolButton>(this, "b1", QStringLiteral("退出"));
    auto *print = named<QToolButton>(this, "b2", QStringLiteral("打印"));
    auto *menu = new QMenu(print);
    QAction *printReport = menu->addAction(QStringLiteral("打印会员积分明细报表"));
    QAction *printPage = menu->addAction(QStringLiteral("打印会员积分记录页面"));
    QAction *excel = menu->addAction(QStringLiteral("导出Excel数据"));
    QAction *web = menu->addAction(QStringLiteral("导出WEB页面"));
    print->setMenu(menu);
    print->setPopupMode(QToolButton::InstantPopup);
    auto *search = named<QToolButton>(this, "b3", QStringLiteral("查询"));
    e1 = named<QLineEdit>(this, "e1");
    c1 = named<QComboBox>(this, "c1");
    c1->addItems({QStringLiteral("按会员号"), QStringLiteral("客户名称"), QStringLiteral("会员电话号码")});
    auto *branch = named<QToolButton>(this, "b4", QStringLiteral("机构"));
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{quit, print, search, e1, c1, branch})
        bar->addWidget(w);
    bar->addStretch();

    upperBand = pointsLogBand(this, "upperBand");
    lowerBand = pointsLogBand(this, "lowerBand");
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    GridColumn card = GridColumn::text(QStringLiteral("贵宾号"), QStringLiteral("VIP卡号"), 90);
    card.footer = FooterKind::Count;
    g1->setColumns({card, GridColumn::text(QStringLiteral("会员名称"), 180),
                    GridColumn::number(QStringLiteral("积分"), QStringLiteral("0"), 90, FooterKind::Sum)});
    g1->setReadOnly(true);
    g2 = named<DataGrid>(this, "g2");
    g2->setDataSet(q2);
    g2->setColumns({GridColumn::text(QStringLiteral("贵宾号"), 80), GridColumn::text(QStringLiteral("单号"), 140),
                    GridColumn::text(QStringLiteral("结算单号"), 140),
                    GridColumn::number(QStringLiteral("金额"), QStringLiteral("积分变动"), QStringLiteral("0"), 90, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("结算日期"), 110)});
    g2->setReadOnly(true);

    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(upperBand);
    top->addWidget(g1, 1);
    top->addWidget(lowerBand);
    top->addWidget(g2, 1);

    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    connect(search, &QToolButton::clicked, this, &PointsLogScreen::SearchClick);
    connect(e1, &QLineEdit::returnPressed, this, &PointsLogScreen::SearchClick);
    connect(branch, &QToolButton::clicked, this, [] { MainWindow::ShowBranchFilter(100); });
    connect(printReport, &QAction::triggered, this, &PointsLogScreen::PrintLedger);
    connect(printPage, &QAction::triggered, this, [this] { LoginDialog::PrintGrid(g2); });
    connect(excel, &QAction::triggered, this, [this] { ExportLedger(1); });
    connect(web, &QAction::triggered, this, [this] { ExportLedger(2); });
    // Both signals are needed: afterScroll follows the user through the list, while afterOpen
    // loads the first member's ledger and clears the lower half when a list opens empty.
    connect(q1, &DataSet::afterScroll, this, &PointsLogScreen::memberChanged);
    connect(q1, &DataSet::afterOpen, this, &PointsLogScreen::memberChanged);
    connect(g2, &DataGrid::recordDoubleClicked, this, [this] {
        if (q2->isOpen() && q2->recordCount() > 0)
            DocumentOpener::OpenDocument(q2->fieldByName(QStringLiteral("单号")).asString());
    });
}

void PointsLogScreen::FormShow()
{
    // The SQL below is built after the reset. gShopWhereFilter is pasted straight behind the table
    // name inside the subselect, so it has to be a whole where clause or nothing.
    BranchFilterDialog::ResetSelection();
    // The hundred members with the most points whose card is a customer's.
    openMembers(kPointsLogMembers + QStringLiteral(" where m.贵宾号 in (select 卡号 from Quenda_客户资料") +
                    session().gShopWhereFilter + QStringLiteral(") and m.贵宾号<>0 order by m.积分 desc limit 100"),
                {});
}

// The query must return 贵宾号, 积分 and 会员名称, because memberChanged reads them by name. It already
// runs inside q1->open(), through afterOpen, so the ledger and the lower band are filled before
// the total for the upper band is added up.
void PointsLogScreen::openMembers(const QString &sql, const DbParamList &params)
{
    q1->close();
    q1->setDb(DM()->Connection1);
    q1->setSql(sql);
    q1->clearParams();
    for (const auto &p : params)
        q1->setParam(p.first, p.second);
    q1->open();
    Money sum;
    const int points = q1->fieldIndex(QStringLiteral("积分"));
    // Rows are read by index instead of stepping the current row, since each step would fire
    // afterScroll and reload the ledger.
    for (int i = 0; i < q1->recordCount(); ++i)
        sum += Money::fromVariant(q1->valueAt(i, points));
    upperBand->setText(QStringLiteral("【会员共计：") + QString::number(q1->recordCount()) +
                       QStringLiteral("人】【合共积分= ") + pointsLogWhole(sum) + QStringLiteral("】"));
}

// The total in the lower band is added up from the ledger's 金额, while the 积分 in the upper grid is
// read from the accumulated table. The two figures have separate sources, and nothing here makes
// them agree.
void PointsLogScreen::memberChanged()
{
    if (!q1->isOpen() || q1->recordCount() == 0) {
        q2->close();
        lowerBand->setText(QStringLiteral("没有会员积分明细数据，请重新查询~！"));
        return;
    }
    const int card = q1->fieldByName(QStringLiteral("贵宾号")).asInt();
    q2->close();
    q2->setDb(DM()->Connection1);
    q2->setSql(QStringLiteral("select * from Quenda_会员积分表 where 贵宾号=:a order by 编号"));
    q2->setParam(QStringLiteral("a"), card);
    q2->open();
    Money sum;
    const int amount = q2->fieldIndex(QStringLiteral("金额"));
    for (int i = 0; i < q2->recordCount(); ++i)
        sum += Money::fromVariant(q2->valueAt(i, amount));
    lowerBand->setText(QStringLiteral("【会员名称：") + q1->fieldByName(QStringLiteral("会员名称")).asString() +
                       QStringLiteral("】【VIP卡号= ") + QString::number(card) + QStringLiteral("】【积分= ") +
                       pointsLogWhole(sum) + QStringLiteral("】"));
}

void PointsLogScreen::SearchClick()
{
    const QString text = e1->text().trimmed();
    if (text.isEmpty() || text == QStringLiteral("0"))
        return;
    QString condition;
    DbParamList params;
    if (c1->currentIndex() == 0) {
        bool ok = false;
        const int card = text.toInt(&ok);
        // A card is a number: any other text finds no member.
        condition = QStringLiteral(" m.贵宾号=:a ");
        params.append({QStringLiteral("a"), ok ? card : -1});
    } else {
        QString pattern = text;
        // The escape character is doubled first; done last, it would also double the marks added
        // for % and _. For example 5%_! becomes 5!%!_!!, which matches those four characters
        // literally.
        pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        condition = (c1->currentIndex() == 1 ? QStringLiteral(" n.名称") : QStringLiteral(" n.电话")) +
                    QStringLiteral(" like :a escape '!' ");
        params.append({QStringLiteral("a"), QLatin1Char('%') + pattern + QLatin1Char('%')});
    }
    // A shop id of 0 means no restriction to one branch. The condition uses the alias n, so it
    // fits only a query that joins the customer table, as the one below does.
    if (session().gReportShopId != 0) {
        condition += QStringLiteral(" and n.shopid=:s");
        params.append({QStringLiteral("s"), session().gReportShopId});
    }
    // This is a join, so points whose card belongs to no customer are not found, and a card held
    // by two customer rows would be listed twice. The user's text goes in as a bound parameter and
    // never into the SQL itself.
    openMembers(QStringLiteral("select m.贵宾号,m.积分,n.名称 as 会员名称 from Quenda_会员积分累计表 m,Quenda_客户资料 n where ") +
                    condition + QStringLiteral(" and m.贵宾号=n.卡号"),
                params);
    if (q1->recordCount() == 0) {
        q2->close();
        MainWindow::ShowInfo(QStringLiteral("本会员没有消费记录或没有此会资料，请查询客户记录~!"));
    }
}

void PointsLogScreen::PrintLedger()
{
    // memberChanged closes q2 when no member is listed, so a closed q2 is the normal sign of an
    // empty search. CheckEmpty then handles a member whose ledger is open but has no rows.
    if (!q2->isOpen()) {
        MainWindow::ShowInfo(QStringLiteral("没有数据可以进行操作,请先输入数据!"));
        return;
    }
    if (MainWindow::CheckEmpty(q2) || !Mainfrm())
        return;
    Mainfrm()->printTemplate(QStringLiteral("会员积分明细"), {{q2, QStringLiteral("会员积分明细")}},
                             {{QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("会员积分明细数据报表")},
                              {QStringLiteral("查询内容"), upperBand->text()}},
                             false);
}

// The menu passes 1 for the Excel export and 2 for the web page.
void PointsLogScreen::ExportLedger(int kind)
{
    LoginDialog::ExportGrid(kind, QStringLiteral("会员积分明细数据"), g2);
}

}  // namespace tavk

#include "moc_points_log_screen.cpp"
