/*
 * Lets the user look up single purchase or sales lines by product name or trading partner, within
 * a date range if wanted, and shows them with their number and total. A click or the Enter key
 * leads to B_1Click, which checks the input and calls runQuery; that turns the fields into SQL,
 * shows a first piece of rows and works out the figures for the whole result. Scrolling then
 * reaches nextPiece through the callback set on q1. m_lastSql, m_readParams and m_rowsRead
 * describe the result on show and must change together, since reading on after a pause relies on
 * them. m_pager is the open reader, and m_moreToRead tells whether rows are left even when the
 * idle timer has dropped that reader.
 */
#include "reports/purchase_sales_query_screen.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/more_rows.h"
#include "platform/paged_select.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_error.h"
#include "platform/db.h"
#include "platform/money.h"
#include "platform/number_format.h"
#include "reports/report_read_on.h"
#include "reports/report_totals.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {
// The first piece is what the user waits for, so it is smaller than the later ones: 5,000 lines
// come as 500, 2,000, 2,000 and 500.
constexpr int kItemQueryFirstRows = 500;
constexpr int kItemQueryPieceRows = 2000;
// One minute, counted anew from each piece read while more remain.
constexpr int kItemQueryReaderIdleMs = 60000;
}  // namespace

// Builds the statement for one search and appends a named value to params for each placeholder it
// writes: t only with a text, a and b only with dates on. The caller must bind exactly these.
QString purchaseSalesQuerySql(const PurchaseSalesQuery &q, QVector<QPair<QString, QVariant>> &params)
{
    // Both branches use the same aliases and give the same column names, so the clauses below, the
    // grid and the totals need no case for purchase or sale. The left join keeps a line whose unit
    // has no row in 商品价格, with an empty 单位; the inner joins drop a line without its document,
    // partner or product. "where 1=1" lets each later clause begin with "and".
    QString sql = q.sales
                      ? QStringLiteral("select m.单号,m.商品编号,m.单位编号,m.数量,m.商品价格,t.名称 as 进销单位,s.品名,"
                                       "n.销售日期 as 日期,u.单位 from 销售明细 m join 销售主表 n on m.单号=n.销售单号 "
                                       "join Quenda_客户资料 t on n.客户编号=t.编号 join 商品资料 s on m.商品编号=s.商品编号 "
                                       "left join 商品价格 u on u.编号=m.单位编号 where 1=1")
                      : QStringLiteral("select m.单号,m.商品编号,m.单位编号,m.数量,m.商品价格,t.名称 as 进销单位,s.品名,"
                                       "n.进货日期 as 日期,u.单位 from 进货明细 m join 进货主表 n on m.单号=n.进货单号 "
                                       "join 供货商资料 t on n.进货商编号=t.编号 join 商品资料 s on m.商品编号=s.商品编号 "
                                       "left join 商品价格 u on u.编号=m.单位编号 where 1=1");
    // An empty text matches every line: no clause needed. A product name
    // picks the products first and their lines through the product index:
    // tested on the joined name, SQLite walked every line in date order.
    if (!q.text.isEmpty()) {
        sql += q.byPartner ? QStringLiteral(" and t.名称 like :t escape '!'")
                           : QStringLiteral(" and m.商品编号 in (select 商品编号 from 商品资料 where 品名 like :t escape '!')");
        // The pattern is bound as a value, so quotes in the text cannot break the statement. Its
        // escape character has to stay the '!' named in both clauses.
        params.append(qMakePair(QStringLiteral("t"), QVariant(containsPattern(q.text))));
    }
    // Needed even with the dates off, as the order below uses it too.
    const QString date = q.sales ? QStringLiteral("n.销售日期") : QStringLiteral("n.进货日期");
    if (q.datesOn) {
        // Whole days: lines with a time on the last day count.
        sql += QStringLiteral(" and %1 >= :a and %1 < :b").arg(date);
        // With start and end both on the 5th, the test is from the 5th up to but not including the
        // 6th, which takes in 23:59 on the 5th. A start after the end matches nothing.
        params.append(qMakePair(QStringLiteral("a"), QVariant(q.start)));
        params.append(qMakePair(QStringLiteral("b"), QVariant(q.end.addDays(1))));
    }
    // A document's lines in the order they were entered: a fixed order, so
    // the list read on after a pause continues where it stopped.
    sql += QStringLiteral(" order by %1 desc,m.单号 desc,m.自动编号").arg(date);
    return sql;
}

PurchaseSalesQueryScreen::PurchaseSalesQueryScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TPinoutfrm"));
    setWindowTitle(QStringLiteral("商品采购/销售查询"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *Toolbar1 = named<QWidget>(this, "Toolbar1");
    MainWindow::StyleToolbar(Toolbar1);
    auto *tl = new QHBoxLayout(Toolbar1);
    tl->setContentsMargins(4, 2, 4, 2);
    b0 = named<QToolButton>(Toolbar1, "b0", QStringLiteral("退出"));
    b2 = named<QToolButton>(Toolbar1, "b2", QStringLiteral("打印"));
    b2->setEnabled(false);  // nothing to print from here
    b1 = named<QComboBox>(Toolbar1, "b1");
    b1->setEditable(true);
    b1->setInsertPolicy(QComboBox::NoInsert);
    b1->setMinimumWidth(180);
    // The filter sits on the combo box and on its inner line edit, because in an editable combo
    // box the line edit receives the typing.
    b1->installEventFilter(this);
    if (b1->lineEdit())
        b1->lineEdit()->installEventFilter(this);
    c1 = named<QRadioButton>(Toolbar1, "c1", QStringLiteral("品名"));
    c2 = named<QRadioButton>(Toolbar1, "c2", QStringLiteral("进销单位"));
    c1->setChecked(true);
    // Radio buttons exclude each other among those with the same parent. Adding c1 and c2 to this
    // widget's layout moves them here, before c4 is checked below; as siblings of c4 in the
    // toolbar, c1 would lose its check. c4 and c5 get a parent of their own likewise.
    auto *target = new QWidget(Toolbar1);
    auto *targetLayout = new QHBoxLayout(target);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    targetLayout->addWidget(c1);
    targetLayout->addWidget(c2);
    c3 = named<QCheckBox>(Toolbar1, "c3", QStringLiteral("开始日期:"));
    t1 = namedDate(Toolbar1, "t1");
    t2 = namedDate(Toolbar1, "t2");
    c4 = named<QRadioButton>(Toolbar1, "c4", QStringLiteral("采购"));
    c5 = named<QRadioButton>(Toolbar1, "c5", QStringLiteral("销售"));
    c4->setChecked(true);
    auto *mode = new QWidget(Toolbar1);
    auto *modeLayout = new QHBoxLayout(mode);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(c4);
    modeLayout->addWidget(c5);
    b_1 = named<QToolButton>(Toolbar1, "b_1", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{b0, b2, b1, target, c3, t1})
        tl->addWidget(w);
    tl->addWidget(new QLabel(QStringLiteral("结束日期:"), Toolbar1));
    tl->addWidget(t2);
    tl->addWidget(mode);
    tl->addWidget(b_1);
    tl->addStretch();
    outer->addWidget(Toolbar1);

    auto *RzPanel5 = named<QWidget>(this, "RzPanel5");
    RzPanel5->setAutoFillBackground(true);
    QPalette pal = RzPanel5->palette();
    // The number holds blue, green and red from the high byte down: 15333374 is hex E9F7FE, hence
    // red FE, green F7 and blue E9.
    pal.setColor(QPalette::Window, QColor(0xFE, 0xF7, 0xE9));  // the colour 15333374
    RzPanel5->setPalette(pal);
    auto *pl = new QHBoxLayout(RzPanel5);
    auto *di1 = named<QToolButton>(RzPanel5, "di1", windowTitle());
    MainWindow::LoadButtonImage(di1, QStringLiteral("A-8.bmp"));
    v2 = namedReadOnly(RzPanel5, "v2");
    L2 = named<QLabel>(RzPanel5, "L2", QStringLiteral("采购总额："));
    V1 = namedReadOnly(RzPanel5, "V1");
    v2->setText(QStringLiteral("0"));
    V1->setText(QStringLiteral("￥0.00"));
    pl->addWidget(di1);
    pl->addStretch();
    pl->addWidget(new QLabel(QStringLiteral("查询合计（笔）："), RzPanel5));
    pl->addWidget(v2);
    pl->addWidget(L2);
    pl->addWidget(V1);
    outer->addWidget(RzPanel5);

    q1 = named<DataSet>(this, "q1");
    // 小计 is no column of the select; calcRow fills it, so it must be connected before rows are
    // loaded.
    q1->addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    connect(q1, &DataSet::calcFields, this, &PurchaseSalesQueryScreen::calcRow);
    G_1 = named<DataGrid>(this, "G_1");
    G_1->setDataSet(q1);
    G_1->setColumns({GridColumn::text("单号", 120), GridColumn::text("商品编号", 70), GridColumn::text("日期", 140),
                     GridColumn::text("单位编号", 60), GridColumn::text("进销单位", 180), GridColumn::text("品名", 140),
                     GridColumn::number("数量", "数量", "0.##", 70), GridColumn::text("单位", 50),
                     GridColumn::number("商品价格", "商品价格", "0.00", 80),
                     GridColumn::number("小计", "小计", "￥,0.00", 100)});
    G_1->setReadOnly(true);
    // Every second row cream.
    G_1->view()->setAlternatingRowColors(true);
    G_1->view()->setStyleSheet(QStringLiteral("alternate-background-color: #FFFBF0;"));
    readOnWhenScrolled(G_1->view(), q1);
    outer->addWidget(G_1, 1);
    // A reader left waiting holds a connection, its statement and the
    // database's snapshot: let go of after a while without scrolling.
    m_readerIdle = new QTimer(this);
    m_readerIdle->setSingleShot(true);
    m_readerIdle->setInterval(kItemQueryReaderIdleMs);
    // Only the reader goes; m_moreToRead stays true, so the next scroll still calls nextPiece,
    // which reads on from m_rowsRead.
    connect(m_readerIdle, &QTimer::timeout, this, [this] { m_pager.reset(); });

    connect(b0, &QToolButton::clicked, this, [this] {
        // Inside an MDI area the surrounding subwindow is closed, otherwise its empty frame would
        // stay behind.
        if (QWidget *w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });
    connect(b_1, &QToolButton::clicked, this, &PurchaseSalesQueryScreen::B_1Click);
    connect(c4, &QRadioButton::clicked, this, &PurchaseSalesQueryScreen::c4Click);
    connect(c5, &QRadioButton::clicked, this, &PurchaseSalesQueryScreen::c4Click);
}

// Defined here because deleting the reader held by m_pager needs the full type of PagedSelect,
// which this file includes.
PurchaseSalesQueryScreen::~PurchaseSalesQueryScreen() = default;

void PurchaseSalesQueryScreen::FormShow()
{
    // Both ends get the same day, so ticking c3 without touching the dates asks for that one day.
    t1->setDate(session().gToday);
    t2->setDate(session().gToday);
}

void PurchaseSalesQueryScreen::c4Click()
{
    // Runs for a click on either button; as they exclude each other, c4 alone decides. It changes
    // the caption only and starts no query.
    L2->setText(c4->isChecked() ? QStringLiteral("进货总额：") : QStringLiteral("销售总额："));
}

bool PurchaseSalesQueryScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter with a text runs the search and is consumed here, so it does not go on to the
        // combo box. With no text it passes through as an ordinary key, even when c3 is ticked.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !b1->currentText().isEmpty()) {
            B_1Click();
            return true;
        }
    }
    return FirstShow<QWidget>::eventFilter(watched, event);
}

void PurchaseSalesQueryScreen::B_1Click()
{
    // Without a text or a date range the statement would have no condition and its totals would
    // cover the whole table.
    if (b1->currentText().isEmpty() && !c3->isChecked()) {
        MainWindow::ShowInfo(QStringLiteral("请输入内容或选择日期！"));
        return;
    }
    // A DataSetAbort ends the query silently; other standard exceptions are shown to the user.
    try {
        runQuery();
    } catch (const DataSetAbort &) {
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(QStringLiteral("查询没有完成：") + errorMessage(e));
    }
}

void PurchaseSalesQueryScreen::runQuery()
{
    PurchaseSalesQuery q{c5->isChecked(), c2->isChecked(), b1->currentText(), c3->isChecked(), t1->date(), t2->date()};
    DbParamList params;
    m_lastSql = purchaseSalesQuerySql(q, params);
    // The old result, its reader and its timer go first, so a query that fails below leaves no
    // reader on the former statement.
    q1->close();
    m_pager.reset();
    m_moreToRead = false;
    m_readerIdle->stop();
    q1->clearParams();
    for (const auto &[name, value] : params)
        q1->setParam(name, value);
    q1->setDb(DM()->Connection1);
    q1->setSql(m_lastSql);
    q1->setUpdateTable(q.sales ? QStringLiteral("销售主表") : QStringLiteral("进货主表"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, also when a read throws.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    // The first rows show at once, read on a connection of their own; the
    // rest as the list is scrolled to its end. The count and the total are
    // the whole result's, from a pass of their own that keeps no row.
    m_readParams = params;
    m_pager = std::make_unique<PagedSelect>(DM()->Connection1, m_lastSql, params, kItemQueryFirstRows, kItemQueryPieceRows);
    m_rowsRead = 0;
    // The reader is passed by reference: it is empty afterwards once the result has been read to
    // its end, which is what m_moreToRead records.
    DbRows first = readOnePieceMore(m_pager, DM()->Connection1, m_lastSql, params, m_rowsRead, kItemQueryPieceRows);
    m_moreToRead = m_pager != nullptr;
    // Taken before first is moved into q1, as the totals pass still needs the names.
    const QStringList columns = first.columns;
    q1->openWithRows(std::move(first));
    qint64 rows = q1->recordCount();
    Money sum;
    const int price = q1->fieldIndex(QStringLiteral("商品价格"));
    const int qty = q1->fieldIndex(QStringLiteral("数量"));
    // Right as it stands when the first piece is the whole result: lines of 3 at 2.00 and 1 at
    // 5.50 give 2 rows and 11.50. When more remain, both figures are replaced below.
    for (int r = 0; r < q1->recordCount(); ++r)
        sum += (Money::fromVariant(q1->valueAt(r, qty)) * Money::fromVariant(q1->valueAt(r, price)));
    if (m_moreToRead) {
        // Appends one piece per call and returns whether to ask again; an empty piece appends
        // nothing.
        setMoreRows(*q1, [this](DataSet &ds) {
            DbRows more = nextPiece();
            if (!more.rows.isEmpty())
                ds.appendRows(std::move(more));
            return m_moreToRead;
        });
        m_readerIdle->start();
        // The product here must stay the same as in calcRow and the loop above, or the total would
        // depend on whether the result fitted into one piece.
        static const ReportSpec kTotals = [] {
            ReportSpec s;
            s.calcs = {{QStringLiteral("小计"), ReportCalcKind::Times, QStringLiteral("数量"), QStringLiteral("商品价格")}};
            s.totals = {{QString(), QStringLiteral("V1"), QStringLiteral("小计")}};
            return s;
        }();
        const ResultTotals whole = readReportTotals(DM()->Connection1, m_lastSql, params, kTotals, columns);
        rows = whole.rows;
        sum = whole.columns.value(QStringLiteral("小计")).sum;
    }
    v2->setText(QString::number(rows));
    V1->setText(formatNumber(sum, QStringLiteral("￥0.00")));
}

// Reads the piece after the m_rowsRead rows already fetched, with the statement and values of the
// query on show rather than what the fields say now. The idle timer starts over while rows remain
// and stops after the last piece.
DbRows PurchaseSalesQueryScreen::nextPiece()
{
    DbRows rows = readOnePieceMore(m_pager, DM()->Connection1, m_lastSql, m_readParams, m_rowsRead, kItemQueryPieceRows);
    m_moreToRead = m_pager != nullptr;
    if (m_moreToRead)
        m_readerIdle->start();
    else
        m_readerIdle->stop();
    return rows;
}

void PurchaseSalesQueryScreen::calcRow()
{
    // Quantity times price for the current row, such as 3 at 2.50 giving 7.50.
    q1->fieldByName(QStringLiteral("小计")).setMoney(q1->fieldByName(QStringLiteral("数量")).asMoney() *
                                                      q1->fieldByName(QStringLiteral("商品价格")).asMoney());
}

}  // namespace tavk

#include "moc_purchase_sales_query_screen.cpp"
