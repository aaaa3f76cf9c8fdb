#include "reports/report_screen.h"

#include "platform/keyed_combo.h"
#include "reports/report_read_on.h"
#include "reports/report_totals.h"

#include "core/dialogs/branch_filter_dialog.h"
#include "core/services/data_module.h"
#include "core/services/product_search.h"
#include "core/shell/document_opener.h"
#include "core/shell/login_dialog.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/background_select.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/grouped_rows_model.h"
#include "platform/more_rows.h"
#include "platform/paged_select.h"
#include "platform/number_format.h"
#include "platform/reader_lanes.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QColor>
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

namespace tavk {

namespace {

const char *const kReportDateFormat = "yyyy-MM-dd";
// A report's first rows, and the pieces read on as the list is scrolled.
constexpr int kReportFirstRows = 500;
constexpr int kReportPieceRows = 2000;

// Whether a select groups rows (a summary): its first row waits for the
// whole range.
bool groupsRows(const QString &sql)
{
    return sql.contains(QLatin1String(" group by "), Qt::CaseInsensitive);
}

// The columns a select gives, asked of the select itself with "limit 0"
// (planned, not run); empty where that can't be asked (a limit of its own)
// or fails.
// A select that ends in a limit of its own.
bool endsInLimit(const QString &sql)
{
    static const QRegularExpression limited(QStringLiteral("\\slimit\\s+\\d+\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return limited.match(sql).hasMatch();
}

QStringList resultColumnsOf(const QString &sql, const DbParamList &params)
{
    if (endsInLimit(sql))
        return {};
    try {
        return DM()->Connection1->select(sql + QStringLiteral(" limit 0"), params).columns;
    } catch (const DbError &) {
        return {};
    }
}

constexpr int kReaderIdleMs = 60000;

// Sets the screen's reading flag for a scope (and back to what it was).
class StillReading {
public:
    explicit StillReading(bool &flag) : m_flag(flag), m_was(std::exchange(flag, true)) {}
    ~StillReading() { m_flag = m_was; }
    StillReading(const StillReading &) = delete;
    StillReading &operator=(const StillReading &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

QToolButton *reportToolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// The session's branch clauses in a list select ({shopWhere}, {shopAnd}).
QString withShopClauses(QString sql)
{
    const Session &s = session();
    sql.replace(QStringLiteral("{shopWhere}"), s.gShopWhereFilter);
    sql.replace(QStringLiteral("{shopAnd}"), s.gShopAndFilter);
    return sql.simplified();
}

// The FTS5 query of the trigram index of product names for a like
// filter's text: what the index offers for the text's longest run without
// a wildcard (% or _), where that has three characters or more; empty
// otherwise, or where the database has no such index (PostgreSQL's like
// uses its own). Every name the like clause matches holds that run as it
// is: like compares letters by case on this connection, as the index does.
QString productNameHitsMatch(const DbPtr &db, const QString &text)
{
    if (!db || !db->isSqlite())
        return {};
    QString longest;
    for (const QString &run : text.split(QRegularExpression(QStringLiteral("[%_]"))))
        if (run.toUcs4().size() > longest.toUcs4().size())
            longest = run;
    if (longest.toUcs4().size() < 3)
        return {};
    // A run of three or more is always asked for as a phrase (with its
    // Latin capitals too, which only adds candidates).
    const ProductIndexTerms terms = productIndexTerms(*db, longest);
    return terms.usable ? terms.match : QString();
}

// The filter clause for a box's text: empty when the box is empty. The
// text is bound; a like clause matches it anywhere in the column.
QString reportClause(const ReportFilter &filter, const QString &text, const QString &param, DataSet *q)
{
    if ((text.isEmpty() && !filter.alwaysApplied) || filter.column.isEmpty())
        return {};
    QString test;
    if (filter.clause == ReportClause::Equal) {
        q->setParam(param, text);
        test = QStringLiteral("= :%1").arg(param);
    } else {
        q->setParam(param, reportLikePattern(text));
        test = QStringLiteral("like :%1 escape '!'").arg(param);
        const QString hits = filter.nameHits.isEmpty() ? QString() : productNameHitsMatch(q->db(), text);
        if (!hits.isEmpty()) {
            q->setParam(param + QStringLiteral("hits"), hits);
            test += QStringLiteral(" and %1 in (select rowid from 商品资料_检索 where 商品资料_检索 match :%2hits)")
                        .arg(filter.nameHits, param);
        }
    }
    if (filter.column.contains(QLatin1String("{test}")))
        return QStringLiteral(" and ") + QString(filter.column).replace(QLatin1String("{test}"), test);
    return QStringLiteral(" and %1 %2").arg(filter.column, test);
}

}  // namespace

// A rebuild's first rows and figures read from its sources on a reader of
// their own, in the snapshot the rebuild names: the reader waits for the
// name, the rebuild goes on once the reader has taken the snapshot up (or
// given up). The first rows are read first and shown while the rebuild
// runs on; the screen takes the figures once it has shown them. Where the
// first rows are read here, the rebuild runs on the session while the
// screen goes on, and its end is noted here: the pieces after the first
// rows read its table only once it has ended well.
struct ReportScreen::RunFigures {
    std::mutex lock;
    std::condition_variable changed;
    QString snapshot;
    bool named = false;     // the rebuild named its snapshot, or ended without
    bool takenUp = false;   // the reader took it up, or gave up
    bool firstEnded = false;
    bool ended = false;
    std::optional<DbRows> firstRows;
    std::optional<DbRows> rows;
    bool rebuildEnded = false;
    std::exception_ptr rebuildError;
    // SQLite: the figures added up beside the rebuild, the rebuild named
    // its start (not only its end), and nothing was written to the data
    // file between the reader's start and the rebuild's end.
    std::optional<ResultTotals> totals;
    bool namedByRebuild = false;
    bool unchanged = false;
    bool async = false;  // the rebuild runs on while the screen goes on
    std::optional<ReportRun> rebuiltRun;
    std::function<void()> wake;
    ReaderTask task;
    ReaderTask rebuild;

    // The rebuild's side: the name, then the wait for the reader.
    void name(const QString &id, bool byRebuild = false)
    {
        std::unique_lock<std::mutex> g(lock);
        if (named)
            return;
        snapshot = id;
        named = true;
        namedByRebuild = byRebuild;
        changed.notify_all();
        changed.wait(g, [this] { return takenUp; });
    }
    void giveUp()
    {
        std::lock_guard<std::mutex> g(lock);
        takenUp = true;
        changed.notify_all();
    }
    void rebuildDone(std::exception_ptr error)
    {
        std::lock_guard<std::mutex> g(lock);
        rebuildEnded = true;
        rebuildError = std::move(error);
        if (wake)
            wake();
    }
    // The reader's side.
    void read(const std::shared_ptr<Db> &db, const std::optional<ReportStatement> &first,
              const std::optional<ReportStatement> &figures)
    {
        QString id;
        {
            std::unique_lock<std::mutex> g(lock);
            changed.wait(g, [this] { return named; });
            id = snapshot;
        }
        // The server's name of a snapshot: hexadecimal groups and dashes.
        static const QRegularExpression snapshotName(QStringLiteral("^[0-9A-Fa-f-]+$"));
        if (db && snapshotName.match(id).hasMatch()) {
            try {
                Transaction tr(*db);
                db->exec(QStringLiteral("set transaction isolation level repeatable read"));
                db->exec(QStringLiteral("set transaction snapshot '%1'").arg(id));
                giveUp();
                if (first) {
                    try {
                        DbRows got = db->select(first->sql, first->params);
                        std::lock_guard<std::mutex> g(lock);
                        firstRows = std::move(got);
                    } catch (...) {
                        // The table's first rows after the rebuild instead.
                    }
                    endFirst();
                }
                if (figures) {
                    DbRows got = db->select(figures->sql, figures->params);
                    std::lock_guard<std::mutex> g(lock);
                    rows = std::move(got);
                }
                tr.commit();
            } catch (...) {
                // Read after the rebuild instead.
            }
        }
        giveUp();
        endFirst();
        std::lock_guard<std::mutex> g(lock);
        ended = true;
        if (wake)
            wake();
    }
    // The reader's side on SQLite: its reading begins once the rebuild has
    // named its start, then the figures are added up.
    void readSqlite(const std::shared_ptr<Db> &db, const std::function<std::optional<ResultTotals>(Db &)> &figures)
    {
        bool begin = false;
        {
            std::unique_lock<std::mutex> g(lock);
            changed.wait(g, [this] { return named; });
            begin = namedByRebuild;
        }
        if (db && begin) {
            // A plain read: the data file stays open to writers meanwhile.
            bool open = false;
            try {
                db->exec(QStringLiteral("begin"));
                open = true;
                db->scalar(QStringLiteral("select count(*) from sqlite_master"));  // the reading begins here
                giveUp();
                std::optional<ResultTotals> got = figures(*db);
                open = false;
                db->exec(QStringLiteral("commit"));
                std::lock_guard<std::mutex> g(lock);
                totals = std::move(got);
            } catch (...) {
                // Added up after the rebuild instead.
                if (open) {
                    try {
                        db->exec(QStringLiteral("rollback"));
                    } catch (...) {
                    }
                }
            }
        }
        giveUp();
        std::lock_guard<std::mutex> g(lock);
        ended = true;
        if (wake)
            wake();
    }
    void endFirst()
    {
        std::lock_guard<std::mutex> g(lock);
        if (firstEnded)
            return;
        firstEnded = true;
        if (wake)
            wake();
    }
    // The screen's side: waits, the window painting meanwhile, until ready
    // (asked under the lock) says so.
    void waitUntil(const std::function<bool()> &ready)
    {
        QEventLoop loop;
        QObject waker;
        {
            std::lock_guard<std::mutex> g(lock);
            if (ready())
                return;
            wake = [&waker, &loop] { QMetaObject::invokeMethod(&waker, [&loop] { loop.quit(); }, Qt::QueuedConnection); };
        }
        for (;;) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            std::lock_guard<std::mutex> g(lock);
            if (ready()) {
                wake = {};
                return;
            }
        }
    }
    // The figures once the reader has ended.
    std::optional<DbRows> take()
    {
        waitUntil([this] { return ended; });
        task.join();
        std::lock_guard<std::mutex> g(lock);
        return std::move(rows);
    }
    // SQLite's figures, where they count.
    std::optional<ResultTotals> takeTotals()
    {
        waitUntil([this] { return ended && (!async || rebuildEnded); });
        task.join();
        std::lock_guard<std::mutex> g(lock);
        if (!unchanged)
            return std::nullopt;
        return std::move(totals);
    }
    // The first rows read from the sources, once read or given up (the
    // reader gives up at the latest when the rebuild ends without naming
    // its snapshot).
    std::optional<DbRows> takeFirst()
    {
        waitUntil([this] { return firstEnded; });
        std::lock_guard<std::mutex> g(lock);
        return std::move(firstRows);
    }
    // Throws the rebuild's error once it has ended.
    void checkRebuild()
    {
        waitUntil([this] { return rebuildEnded; });
        rebuild.join();
        std::lock_guard<std::mutex> g(lock);
        if (rebuildError)
            std::rethrow_exception(rebuildError);
    }
};

// What a session job runs on the server, to be stopped while it runs: a
// new run's rebuild needs the session that the last run's rebuild or index
// may still hold, and their work is of no use any more.
struct ReportScreen::SessionStop {
    std::mutex lock;
    std::function<void()> cancel;

    void started(Db &db)
    {
        if (!db.isPostgres())
            return;
        std::lock_guard<std::mutex> g(lock);
        cancel = db.canceller();
    }
    void ended()
    {
        std::lock_guard<std::mutex> g(lock);
        cancel = {};
    }
    void stop()
    {
        std::lock_guard<std::mutex> g(lock);
        if (cancel)
            cancel();
    }
};

void ReportScreen::openRowScreen()
{
    if (MainWindow::CheckEmpty(q1) || q1->isEmpty())
        return;
    const QString key = q1->value(m_spec.keyField).toString();
    ScreenOpening opening;
    opening.rights = {m_spec.rowScreen.right};
    opening.setBefore = [key] {
        session().gParamText = key;
        session().gViewOnly = 1;
    };
    openScreen(m_spec.rowScreen.screen, opening);
}

QString reportLikePattern(const QString &text)
{
    QString pattern = text;
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

ReportScreen::ReportScreen(const ReportSpec &spec, QWidget *parent)
    : FirstShow<QWidget>(parent), m_spec(spec), m_sessionStop(std::make_shared<SessionStop>())
{
    setObjectName(spec.formName);
    setWindowTitle(spec.caption);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Tool bar: 退出, 打印, the two filters, the dates, 查询.
    auto *tb1 = named<QWidget>(this, "tb1");
    MainWindow::StyleToolbar(tb1);
    auto *tl = new QHBoxLayout(tb1);
    tl->setContentsMargins(4, 2, 4, 2);
    b0 = reportToolButton(tb1, "b0", QStringLiteral("退出"));
    b2 = reportToolButton(tb1, "b2", QStringLiteral("打印"));
    pm1 = new QMenu(b2);
    pm1->setObjectName(QStringLiteral("pm1"));
    b2->setMenu(pm1);
    b2->setPopupMode(QToolButton::InstantPopup);
    QAction *printItem = pm1->addAction(QStringLiteral("打印统计报表"), this, &ReportScreen::printReport);
    printItem->setObjectName(QStringLiteral("MenuItem20001"));
    pm1->addAction(QStringLiteral("打印页面报表"), this, &ReportScreen::printGridPages)->setObjectName(QStringLiteral("MenuItem1"));
    pm1->addAction(QStringLiteral("导出Excel数据"), this, &ReportScreen::exportExcel)->setObjectName(QStringLiteral("MenuItem3"));
    pm1->addAction(QStringLiteral("导出WEB页面"), this, &ReportScreen::exportWeb)->setObjectName(QStringLiteral("MenuItem2"));
    if (spec.templateName.isEmpty())
        printItem->setEnabled(false);
    if (!spec.printMenu)
        b2->setMenu(nullptr);

    com0 = named<QComboBox>(tb1, "com0");
    for (const ReportChoice &c : spec.dateChoices)
        com0->addItem(c.caption);
    com0->setCurrentIndex(spec.selectedDate);
    com0->setVisible(!spec.dateChoices.isEmpty());
    for (int i = 0; i < spec.stateChoices.size(); ++i) {
        auto *r = new QRadioButton(spec.stateChoices[i].caption, tb1);
        r->setObjectName(QStringLiteral("rs%1").arg(i + 1));
        r->setChecked(i == spec.selectedState);
        stateButtons.append(r);
        connect(r, &QRadioButton::clicked, this, [this] { runGuardedReport([this] { b1Click(); }); });
    }
    for (int i = 0; i < spec.ticks.size(); ++i) {
        auto *c = new QCheckBox(spec.ticks[i], tb1);
        c->setObjectName(QStringLiteral("v%1").arg(i + 1));
        c->setChecked(true);
        tickBoxes.append(c);
    }
    com1 = named<QComboBox>(tb1, "com1");
    f1 = named<QComboBox>(tb1, "f1");
    SB1 = reportToolButton(tb1, "SB1", QStringLiteral("…"));
    com2 = named<QComboBox>(tb1, "com2");
    f2 = named<QComboBox>(tb1, "f2");
    sb2 = reportToolButton(tb1, "sb2", QStringLiteral("…"));
    com3 = named<QComboBox>(tb1, "com3");
    f3 = named<QComboBox>(tb1, "f3");
    for (const ReportFilter &f : spec.filters3)
        com3->addItem(f.caption);
    for (const ReportCheck &c : spec.checks) {
        auto *box = new QCheckBox(c.caption, tb1);
        box->setObjectName(c.box);
        checkBoxes.append(box);
    }
    for (QComboBox *box : {f1, f2, f3}) {
        box->setEditable(true);
        box->setMaxVisibleItems(50);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(150);
    }
    for (const ReportFilter &f : spec.filters1)
        com1->addItem(f.caption);
    for (const ReportFilter &f : spec.filters2)
        com2->addItem(f.caption);
    com1->setCurrentIndex(spec.selected1);
    com2->setCurrentIndex(spec.selected2);
    c1 = named<QCheckBox>(tb1, "c1");
    c1->setVisible(!spec.optionalDateColumn.isEmpty());
    dt1 = namedDate(tb1, "dt1");
    dt2 = namedDate(tb1, "dt2");
    b1 = reportToolButton(tb1, "b1", QStringLiteral("查询"));
    tl->addWidget(b0);
    tl->addWidget(b2);
    if (!spec.rowScreen.screen.isEmpty()) {
        b3 = reportToolButton(tb1, "b3", spec.rowScreen.caption);
        tl->addWidget(b3);
        connect(b3, &QToolButton::clicked, this, [this] { runGuardedReport([this] { openRowScreen(); }); });
    }
    tl->addSpacing(12);
    tl->addWidget(com1);
    tl->addWidget(f1);
    tl->addWidget(SB1);
    tl->addWidget(com2);
    tl->addWidget(f2);
    tl->addWidget(sb2);
    tl->addWidget(com3);
    tl->addWidget(f3);
    tl->addSpacing(12);
    tl->addWidget(com0);
    tl->addWidget(c1);
    auto *to = new QLabel(QStringLiteral("至"), tb1);
    tl->addWidget(dt1);
    tl->addWidget(to);
    tl->addWidget(dt2);
    for (QWidget *w : {static_cast<QWidget *>(dt1), static_cast<QWidget *>(to), static_cast<QWidget *>(dt2)})
        w->setVisible(spec.dateRange);
    tl->addSpacing(12);
    for (QCheckBox *c : std::as_const(checkBoxes))
        tl->addWidget(c);
    tl->addWidget(b1);
    for (QCheckBox *c : std::as_const(tickBoxes))
        tl->addWidget(c);
    for (QRadioButton *r : std::as_const(stateButtons))
        tl->addWidget(r);
    tl->addStretch();
    outer->addWidget(tb1);
    SB1->setVisible(spec.lookup1 != 0 || spec.departmentTree);
    com1->setVisible(!spec.filters1.isEmpty());
    f1->setVisible(!spec.filters1.isEmpty());
    com2->setVisible(!spec.filters2.isEmpty());
    f2->setVisible(!spec.filters2.isEmpty());
    sb2->setVisible(false);
    com3->setVisible(!spec.filters3.isEmpty());
    f3->setVisible(!spec.filters3.isEmpty());

    // Panel: title, branch, hint, totals.
    auto *RP1 = named<QWidget>(this, "RP1");
    auto *pl = new QVBoxLayout(RP1);
    pl->setContentsMargins(6, 4, 6, 4);
    auto *titleRow = new QHBoxLayout;
    auto *di1 = reportToolButton(RP1, "di1", spec.caption);
    QFont tf = di1->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    di1->setFont(tf);
    MainWindow::LoadButtonImage(di1, spec.titlePicture);
    di2 = reportToolButton(RP1, "di2", QStringLiteral("机构筛选"));
    di2->setToolTip(QStringLiteral("选择查询的机构，下次查询时生效"));
    MainWindow::LoadButtonImage(di2, QStringLiteral("P1.bmp"));
    shopLabel = named<QLabel>(RP1, "shopLabel");
    titleRow->addWidget(di1);
    titleRow->addSpacing(16);
    titleRow->addWidget(di2);
    titleRow->addWidget(shopLabel);
    di2->setVisible(spec.branchButton);
    shopLabel->setVisible(spec.branchButton);
    titleRow->addStretch();
    pl->addLayout(titleRow);
    if (!spec.hint.isEmpty()) {
        auto *hint = named<QLabel>(RP1, "hintLabel", spec.hint);
        hint->setWordWrap(true);
        pl->addWidget(hint);
    }
    auto *totalsRow = new QHBoxLayout;
    for (const ReportTotal &t : spec.totals) {
        auto *box = namedReadOnly(RP1, t.box.toLatin1().constData());
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(110);
        m_boxes.insert(t.box, box);
        totalsRow->addWidget(new QLabel(t.label, RP1));
        totalsRow->addWidget(box);
        totalsRow->addSpacing(8);
    }
    totalsRow->addStretch();
    pl->addLayout(totalsRow);
    outer->addWidget(RP1);

    band = named<QLabel>(this, "band1");
    QFont bf = band->font();
    bf.setBold(true);
    band->setFont(bf);
    band->setContentsMargins(5, 3, 5, 3);
    band->setStyleSheet(QStringLiteral("background:#f3ecd3;border:1px solid #c8bfa0;"));
    outer->addWidget(band);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    p2 = named<QWidget>(this, "p2");
    auto *p2l = new QVBoxLayout(p2);
    p2l->setContentsMargins(0, 0, 0, 0);
    Tree2 = named<QTreeWidget>(p2, "Tree2");
    Tree2->setHeaderHidden(true);
    Tree2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree2->setSelectionBehavior(QAbstractItemView::SelectRows);
    p2l->addWidget(new QLabel(QStringLiteral("双击部门选入查询条件"), p2));
    p2l->addWidget(Tree2);
    p2->setFixedWidth(220);
    p2->hide();
    body->addWidget(p2);

    q1 = named<DataSet>(this, "q1");
    for (const ReportCalc &c : spec.calcs)
        q1->addCalculatedField(c.field, FieldType::Money);
    connect(q1, &DataSet::calcFields, this, &ReportScreen::calcRow);
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns(spec.columns);
    g1->setLayoutKey(QStringLiteral("reports/") + spec.formName +
                     (spec.layoutPerUser ? QStringLiteral("/%1").arg(session().gOperatorId) : QString()));
    if (!spec.redRows.isEmpty()) {
        readRedRule();
        g1->setRowColours([this](int row, int) {
            return RowColours{isRedRow(row) ? QColor(Qt::red) : QColor(), {}};
        });
    }
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);
    g1->groupBy(spec.groupBy);
    connect(g1, &DataGrid::groupingChanged, this, [this] {
        runGuardedReport([this] {
            // Rows read group by group are read again in the select's order
            // for any other grouping.
            if (m_readingGroups && !groupedAsSpecified())
                readPlainInstead();
            if (groupsWantEveryRow())
                readAllReportRows();
        });
    });
    readOnWhenScrolled(g1->view(), q1);
    // A reader left waiting holds a connection and its statement (and the
    // database's snapshot): let go of after a while without scrolling.
    m_readerIdle = new QTimer(this);
    m_readerIdle->setSingleShot(true);
    m_readerIdle->setInterval(kReaderIdleMs);
    connect(m_readerIdle, &QTimer::timeout, this, &ReportScreen::releaseIdleReader);
    body->addWidget(g1, 1);
    outer->addLayout(body, 1);
    applyColumnModes();

    status = named<QLabel>(this, "statusLine");
    status->setContentsMargins(6, 2, 6, 2);
    outer->addWidget(status);

    connect(b0, &QToolButton::clicked, this, [this] {
        if (QWidget *w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });
    // Another screen may fill q1 with a select of its own (the catalogue's
    // latest movements, the overview's drill-downs): the totals and the
    // description follow those rows, and the last query's reader stops.
    connect(q1, &DataSet::afterOpen, this, [this] {
        if (m_loading)
            return;  // this screen's own query sees to it
        m_pager.reset();
        m_moreToRead = false;
        m_readingGroups = false;
        m_groupQueue.clear();
        g1->groupedRows()->setOuterGroupFigures(std::nullopt);
        g1->groupedRows()->setLastGroupOpen(false);
        m_readerIdle->stop();
        m_whole.reset();
        g1->model()->setWholeTotals(std::nullopt);
        afterOpen();
    });
    connect(b1, &QToolButton::clicked, this, [this] {
        runGuardedReport([this] {
            const StillReading asked(m_queryButton);  // 查询 itself, not a state button
            b1Click();
        });
    });
    connect(com1, &QComboBox::activated, this, [this] { runGuardedReport([this] { com1CloseUp(); }); });
    connect(com2, &QComboBox::activated, this, [this] { runGuardedReport([this] { com2CloseUp(); }); });
    connect(SB1, &QToolButton::clicked, this, [this] { runGuardedReport([this] { SB1Click(); }); });
    connect(sb2, &QToolButton::clicked, this, [this] { runGuardedReport([this] { sb2Click(); }); });
    connect(di2, &QToolButton::clicked, this, &ReportScreen::di2Click);
    connect(g1, &DataGrid::recordDoubleClicked, this, [this] { runGuardedReport([this] { g1DblClick(); }); });
    connect(Tree2, &QTreeWidget::itemDoubleClicked, this, &ReportScreen::Tree2DblClick);
    useEngineForm();
    buildRightsTick();
    buildPrintEntries();
}

ReportScreen::~ReportScreen()
{
    // A rebuild or index still running for the list goes with it.
    m_sessionStop->stop();
}

void ReportScreen::runGuardedReport(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DataSetAbort &) {
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(QStringLiteral("查询没有完成：") + errorMessage(e));
    }
}

void ReportScreen::FormShow()
{
    BranchFilterDialog::ResetSelection();
    shopLabel->setText(session().gReportShopCaption);
    const Session &s = session();
    dt1->setDate(m_spec.dateStart == ReportDateStart::MonthStart && s.gMonthStart.isValid() ? s.gMonthStart : s.gToday);
    dt2->setDate(s.gToday);
    // The first list may be one the user could not ask for (no date and no
    // filter): it is limited instead.
    m_opening = true;
    if (m_spec.queryAtShow)
        runGuardedReport([this] { b1Click(); });
    else
        afterOpen();
    m_opening = false;
    runGuardedReport([this] {
        const ReportFilter *first = m_spec.filters1.isEmpty() ? nullptr : &m_spec.filters1[m_spec.selected1];
        if (!m_spec.showList1Sql.isEmpty())
            fillList(f1, m_spec.showList1Sql, m_spec.showList1Field);
        else if (first && !first->listSql.isEmpty())
            fillList(f1, first->listSql, first->listField);
        const ReportFilter *second = m_spec.filters2.isEmpty() ? nullptr : &m_spec.filters2[m_spec.selected2];
        if (!m_spec.showList2Sql.isEmpty())
            fillList(f2, m_spec.showList2Sql, m_spec.showList2Field);
        else if (second && !second->listSql.isEmpty())
            fillList(f2, second->listSql, second->listField);
        applyFilter2Box();
        if (!m_spec.filters3.isEmpty()) {
            const ReportFilter &third = m_spec.filters3.first();
            if (!third.items.isEmpty()) {
                f3->addItems(third.items);
                f3->setCurrentIndex(-1);
                f3->setEditText(QString());
            } else if (!third.listSql.isEmpty()) {
                fillList(f3, third.listSql, third.listField);
            }
        }
    });
}

void ReportScreen::fillList(QComboBox *box, const QString &sql, const QString &field)
{
    // A list of customers or products may be long: it is read a window at
    // a time, as the user scrolls it.
    box->clear();
    box->setEditText(QString());
    offerSelectInWindows(box, [] { return DM() ? &DM()->main() : nullptr; }, withShopClauses(sql), field);
    // A list offers values; the box stays empty until one is chosen (an
    // editable box would otherwise show its first item and filter by it).
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void ReportScreen::b1Click()
{
    g1->setFocus();
    if (m_spec.dateRange && dt2->date() < dt1->date()) {
        MainWindow::ShowInfo(QStringLiteral("开始日期不能大于结束日期,请重新输入!"));
        dt1->setFocus();
        return;
    }
    const ReportChoice *dateChoice = nullptr;
    if (!m_spec.dateChoices.isEmpty() && com0->currentIndex() >= 0 && com0->currentIndex() < m_spec.dateChoices.size())
        dateChoice = &m_spec.dateChoices[com0->currentIndex()];
    const bool unbounded = !m_spec.unboundedMessage.isEmpty() && dateChoice && dateChoice->sql.isEmpty() &&
                           f1->currentText().trimmed().isEmpty();
    if (unbounded && !m_opening) {
        MainWindow::ShowInfo(m_spec.unboundedMessage);
        f1->setFocus();
        return;
    }
    if (!m_opening && com1->currentIndex() >= 0 && com1->currentIndex() < m_spec.filters1.size()) {
        const ReportFilter &f = m_spec.filters1[com1->currentIndex()];
        if (!f.emptyRefusal.isEmpty() && f1->currentText().trimmed().isEmpty()) {
            MainWindow::ShowInfo(f.emptyRefusal);
            f1->setFocus();
            return;
        }
    }
    // The time the status line reports: the rebuild of a work table and
    // sums made in the program count, as the user waits for them too.
    QElapsedTimer clock;
    clock.start();
    if (m_spec.rebuild && !(m_opening && !m_spec.showSql.isEmpty())) {
        ReportRun run;
        run.first = dt1->date();
        run.last = dt2->date();
        run.filter1 = com1->currentIndex();
        run.text1 = f1->currentText().trimmed();
        run.filter2 = com2->currentIndex();
        run.text2 = f2->currentText().trimmed();
        for (int i = 0; i < stateButtons.size(); ++i)
            if (stateButtons[i]->isChecked())
                run.state = i;
        for (QCheckBox *c : std::as_const(tickBoxes))
            run.ticks << c->isChecked();
        run.shopId = session().gReportShopId;
        run.machineNo = session().gMachineNo;
        m_rebuiltRun.reset();
        if (m_spec.sessionWorkTable)
            rebuildOnSession(run);
        else
            m_spec.rebuild(DM()->main(), run);
    }
    q1->close();
    m_pager.reset();
    m_moreToRead = false;
    g1->groupedRows()->setOuterGroupFigures(std::nullopt);
    g1->groupedRows()->setLastGroupOpen(false);
    m_readerIdle->stop();
    q1->clearParams();
    // The end date counts whole: rows up to the start of the next day.
    if (m_spec.dateRange) {
        q1->setParam(QStringLiteral("a"), dt1->date());
        q1->setParam(QStringLiteral("b"), dt2->date().addDays(1));
    }
    if (m_spec.beforeQuery)
        m_spec.beforeQuery(q1, dt1->date(), dt2->date());
    if (m_spec.rebuild)
        q1->setParam(QStringLiteral("ws"), session().gMachineNo);
    if (m_spec.sql.contains(QLatin1String(":today")))
        q1->setParam(QStringLiteral("today"), session().gToday);
    // The select with the boxes' clauses; the list's, and on PostgreSQL
    // the totals' own where the report has one. Where the sums made in
    // the program test the catalogue apart, the lines' select takes only
    // the branch's clause and the catalogue's every other.
    enum class Clauses { All, BranchOnly, AllButBranch, KeptForm };
    const auto composed = [&](const QString &base, const QString &afterFirst, const QString &tail,
                              Clauses which = Clauses::All) {
        QString sql = base;
        if (!m_spec.optionalDateColumn.isEmpty())
            sql.replace(QStringLiteral("{date}"), c1->isChecked() ? QStringLiteral("(%1 >= :a and %1 < :b)")
                                                                        .arg(m_spec.optionalDateColumn)
                                                                  : QStringLiteral("1=1"));
        if (!m_spec.dateChoices.isEmpty())
            sql.replace(QStringLiteral("{date}"), dateChoice && !dateChoice->sql.isEmpty()
                                                      ? QStringLiteral("(%1 >= :a and %1 < :b)").arg(dateChoice->sql)
                                                      : QStringLiteral("1=1"));
        // The report's clauses go where the select says "{clauses}" (at each
        // place), else at its end; the branch clause where it says
        // "{branch}", else first among them.
        QString branch, clauses;
        if (session().gReportShopId != 0 && !m_spec.branchColumn.isEmpty()) {
            branch = m_spec.branchColumn.contains(QLatin1String("{test}"))
                         ? QStringLiteral(" and ") +
                               QString(m_spec.branchColumn).replace(QLatin1String("{test}"), QLatin1String("= :shop"))
                         : QStringLiteral(" and %1 = :shop").arg(m_spec.branchColumn);
            q1->setParam(QStringLiteral("shop"), session().gReportShopId);
        }
        if (which == Clauses::AllButBranch)
            branch.clear();
        if (sql.contains(QLatin1String("{branch}")))
            sql.replace(QStringLiteral("{branch}"), branch);
        else
            clauses += branch;
        const bool filters = which != Clauses::BranchOnly;
        if (filters && com1->currentIndex() >= 0 && com1->currentIndex() < m_spec.filters1.size())
            clauses += reportClause(m_spec.filters1[com1->currentIndex()], f1->currentText().trimmed(), QStringLiteral("f1"), q1);
        if (!afterFirst.isEmpty())
            clauses += QLatin1Char(' ') + afterFirst;
        if (which == Clauses::KeptForm) {
            // Read only with the other boxes empty and the checks unticked.
            sql += clauses + QLatin1Char(' ') + tail;
            return sql;
        }
        if (filters && com2->currentIndex() >= 0 && com2->currentIndex() < m_spec.filters2.size())
            clauses += reportClause(m_spec.filters2[com2->currentIndex()], f2->currentText().trimmed(), QStringLiteral("f2"), q1);
        if (filters && com3->currentIndex() >= 0 && com3->currentIndex() < m_spec.filters3.size())
            clauses += reportClause(m_spec.filters3[com3->currentIndex()], f3->currentText().trimmed(), QStringLiteral("f3"), q1);
        for (int i = 0; filters && i < stateButtons.size(); ++i)
            if (stateButtons[i]->isChecked())
                clauses += m_spec.stateChoices[i].sql;
        for (int i = 0; filters && i < checkBoxes.size(); ++i)
            clauses += checkBoxes[i]->isChecked() ? m_spec.checks[i].ticked : m_spec.checks[i].unticked;
        if (sql.contains(QLatin1String("{clauses}")))
            sql.replace(QStringLiteral("{clauses}"), clauses);
        else
            sql += clauses;
        sql += QLatin1Char(' ') + tail;
        if (!m_spec.source.isEmpty()) {
            const QString own = filterOwnSource();
            sql.replace(QStringLiteral("{source}"), own.isEmpty() ? m_spec.source : own);
        }
        sql.replace(QStringLiteral("{dateColumn}"), dateChoice ? dateChoice->sql : QString());
        return sql;
    };
    QString sql = readsKeptForm() ? composed(m_spec.keptForm.sql, QString(), m_spec.keptForm.tail, Clauses::KeptForm)
                                  : composed(m_spec.sql, m_spec.afterFirst, m_spec.tail);
    QString totalsSql, figuresSql;
    if (!m_spec.postgresTotals.sql.isEmpty() && DM()->Connection1->isPostgres())
        totalsSql = composed(m_spec.postgresTotals.sql, m_spec.postgresTotals.afterFirst, m_spec.tail);
    if (!m_spec.postgresFigures.sql.isEmpty() && DM()->Connection1->isPostgres())
        figuresSql = composed(m_spec.postgresFigures.sql, m_spec.postgresFigures.afterFirst, m_spec.postgresFigures.tail);
    applyHiddenColumns();
    if (m_opening && !m_spec.showSql.isEmpty()) {
        // The first list: the select of its own, with nothing of the filters.
        sql = withShopClauses(m_spec.showSql);
        totalsSql.clear();
        figuresSql.clear();
        q1->clearParams();
    }
    if (unbounded)
        sql += QStringLiteral(" limit 500");
    else if (m_spec.unboundedLimit > 0 && dateChoice && dateChoice->sql.isEmpty() && f1->currentText().trimmed().isEmpty())
        sql += QStringLiteral(" limit %1").arg(m_spec.unboundedLimit);
    if (totalsSql.isEmpty() || endsInLimit(sql))
        totalsSql = sql;  // a limited list is added up as it is read
    if (endsInLimit(sql))
        figuresSql.clear();
    m_lastSql = sql;
    // The select the session adds the whole list up from.
    QString sessionTotalsSql, sessionFiguresSql;
    if (!m_spec.sqliteSums.rows.isEmpty() && m_spec.sqliteSums.sum && DM()->Connection1->isSqlite() &&
        !(m_opening && !m_spec.showSql.isEmpty()) && !endsInLimit(sql)) {
        // SQLite: the rows the list sums, with the same clauses and
        // values, are added up in the program on the screen's session, and
        // the list reads the sums there (lastSql stays the select they
        // stand for).
        const QString &products = m_spec.sqliteSums.products;
        const bool made =
            products.isEmpty()
                ? sumOnSession({composed(m_spec.sqliteSums.rows, m_spec.afterFirst, QString()), q1->params()}, {})
                : sumOnSession({composed(m_spec.sqliteSums.rows, QString(), QString(), Clauses::BranchOnly), q1->params()},
                               {composed(products, m_spec.afterFirst, QString(), Clauses::AllButBranch), q1->params()});
        if (made) {
            sql = m_spec.sqliteSums.list;
            totalsSql = sql;
            sessionTotalsSql = m_spec.sqliteSums.totals;
            sessionFiguresSql = m_spec.sqliteSums.figures;
        }
    }
    // Grouped as the report opens, a list with groupReads reads its groups
    // one after the other: the list's select with each group's clause.
    m_groupQueue.clear();
    m_readingGroups = false;
    QList<GroupRead> groupReads;
    if (!m_spec.groupReads.groupsSql.isEmpty() && groupedAsSpecified() && !endsInLimit(sql) &&
        !(m_opening && !m_spec.showSql.isEmpty()) && sessionTotalsSql.isEmpty() && !m_spec.rebuild) {
        const DbParamList params = q1->params();
        const DbRows keys = DM()->Connection1->select(composed(m_spec.groupReads.groupsSql, m_spec.afterFirst, QString()), params);
        QMap<QString, QVariantList> byValue;
        for (int r = 0; r < keys.size(); ++r)
            byValue[keys.value(r, QStringLiteral("组")).toString()] << keys.value(r, QStringLiteral("键"));
        QStringList values = byValue.keys();
        std::stable_sort(values.begin(), values.end(), groupValueLess);
        for (const QString &value : std::as_const(values)) {
            DbParamList own = params;
            QStringList names, takes, keyTexts;
            for (const QVariant &key : byValue.value(value)) {
                keyTexts << (key.isNull() ? QString() : key.toString());
                if (key.isNull()) {
                    takes << m_spec.groupReads.nullKeyClause;
                    continue;
                }
                names << QStringLiteral(":grp%1").arg(names.size() + 1);
                own.append({names.last().mid(1), key});
            }
            if (!names.isEmpty())
                takes << QString(m_spec.groupReads.rowsClause).replace(QLatin1String("{keys}"), names.join(QLatin1Char(',')));
            const QString clause = QStringLiteral(" and (%1)").arg(takes.join(QStringLiteral(" or ")));
            groupReads.append({value, composed(m_spec.sql, m_spec.afterFirst + clause, m_spec.tail), own, keyTexts});
        }
        // Nothing passes: the list's own select gives its (no) rows.
        if (!groupReads.isEmpty()) {
            m_readingGroups = true;
            m_plainSql = sql;
            m_plainParams = params;
        }
    }
    q1->setDb(DM()->Connection1);
    q1->setSql(sql);
    // Reports never write; the table only lends its declared column types
    // (SQLite keeps dates as text), so dates show alike on both engines.
    q1->setUpdateTable(m_spec.typesFrom);

    // A long query: the busy cursor and a line saying so. The rows are read
    // on a connection of their own while this window keeps painting: the
    // first few hundred show at once, the rest as the list is scrolled to
    // its end (or printed, exported, grouped), so a report of millions of
    // rows holds only what was looked at. The footer and the totals come
    // from a pass of their own over the whole result, which keeps no row.
    status->setText(QStringLiteral("正在查询，请稍候……"));
    for (QLineEdit *box : std::as_const(m_boxes))
        box->clear();  // the last query's totals would read as this one's
    m_whole.reset();
    g1->model()->setWholeTotals(std::nullopt);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_loading = true;
    struct LoadingDone {
        ReportScreen *screen;
        ~LoadingDone()
        {
            screen->m_loading = false;
            QApplication::restoreOverrideCursor();
        }
    } loadingDone{this};
    try {
        std::optional<ResultTotals> early;
        // The figures read beside a list whose first rows come from a walk:
        // taken once those rows are shown.
        std::vector<std::unique_ptr<PagedSelect>> figuresAhead;  // a part each
        std::function<ResultTotals(const DbRows &)> figuresAheadRead;
        m_readSql = m_readingGroups ? groupReads.front().sql : sql;
        m_readParams = m_readingGroups ? groupReads.front().params : q1->params();
        m_rowsRead = 0;
        if (m_readingGroups)
            m_groupQueue = groupReads.mid(1);
        DbRows first;
        // The whole list's figures: the report's one-row figures select
        // where it has one, else a pass adding up the rows of the list's.
        const auto wholeFigures = [&](const QStringList &columns) {
            if (!figuresSql.isEmpty())
                return readReportFigures(DM()->Connection1, figuresSql, q1->params(), m_spec);
            if (totalsSql.contains(QLatin1String(":partLow")))
                return readReportTotalsInHalves(DM()->Connection1, totalsSql, q1->params(), m_spec, columns);
            return readReportTotals(DM()->Connection1, totalsSql, q1->params(), m_spec, columns, [this](qint64 read) {
                status->setText(QStringLiteral("正在合计，已读取 %1 行……").arg(read));
            });
        };
        if (m_session) {
            // The work table is the session's own, where one select runs at
            // a time: the first rows are read on their own and shown, then
            // the whole list is added up, and the rest is read on from there
            // as the list is scrolled.
            const DbParamList params = q1->params();
            const bool ownFirst = !m_spec.postgresFirstRows.isEmpty() && DM()->Connection1->isPostgres();
            const QString firstSql = ownFirst ? QString(m_spec.postgresFirstRows)
                                                    .replace(QLatin1String("{first}"), QString::number(kReportFirstRows))
                                              : sql + QStringLiteral(" limit %1").arg(kReportFirstRows);
            if (m_sourceFirst) {
                // Read from the sources beside the rebuild, which goes on.
                first = std::move(*m_sourceFirst);
                m_sourceFirst.reset();
            } else {
                m_session->runAndWait([&](Db &own) { first = own.select(firstSql, params); });
            }
            if (m_sumsRest) {
                // The sums' other rows are written once the first are read;
                // what reads on is queued after them.
                auto failed = std::make_shared<std::exception_ptr>();
                m_sumsRestFailed = failed;
                m_sumsRestTask = m_session->run([rest = std::move(m_sumsRest), failed](const std::shared_ptr<Db> &own) {
                    try {
                        if (!own)
                            throw DbError(QStringLiteral("无法打开读取数据的连接"), {}, DbError::Kind::CannotConnect);
                        rest(*own);
                    } catch (...) {
                        *failed = std::current_exception();
                    }
                });
                m_sumsRest = {};
            }
            if (m_spec.afterFirstRows) {
                // Queued on the session: the later pieces wait for it there.
                m_afterFirst = m_session->run([job = m_spec.afterFirstRows, stop = m_sessionStop](const std::shared_ptr<Db> &own) {
                    try {
                        if (own) {
                            stop->started(*own);
                            job(*own);
                        }
                    } catch (...) {
                        // The later pieces are read without it.
                    }
                    stop->ended();
                });
            }
            m_rowsRead = first.size();
            m_moreToRead = first.size() >= kReportFirstRows;
        } else {
            // A list whose first rows can be found by a walk in its order
            // shows them before its cursor has sorted the rest.
            QString lead;
            if (!m_spec.postgresFirstRowsWalk.isEmpty() && DM()->Connection1->isPostgres() && !endsInLimit(sql) && !m_readingGroups &&
                !(m_opening && !m_spec.showSql.isEmpty()) && !m_spec.fewSums && filterOwnSource().isEmpty())
                lead = composed(m_spec.postgresFirstRowsWalk, m_spec.afterFirst, QString())
                           .replace(QLatin1String("{first}"), QString::number(kReportFirstRows));
            m_pager = std::make_unique<PagedSelect>(DM()->Connection1, m_readSql, m_readParams, kReportFirstRows,
                                                   kReportPieceRows, !m_spec.fewSums, lead);
            // A select that groups gives its first row only once it has
            // grouped the whole range, as its totals pass does: those totals
            // are read beside the first piece (on a connection of their own)
            // instead of after it. The columns they need come from the select
            // with "limit 0", which computes nothing. A list of a few sums
            // is mostly whole in its first piece, which then gives its totals
            // itself: no pass beside it to compete for the server.
            const bool groupsAsItReads = m_spec.postgresGroupsAsItReads && DM()->Connection1->isPostgres();
            std::optional<ServerTotals> serverTotals;
            const QString inParts = lead.isEmpty() || m_spec.postgresWalkTotals.sql.isEmpty()
                                        ? QString()
                                        : composed(m_spec.postgresWalkTotals.sql, m_spec.postgresWalkTotals.afterFirst,
                                                   m_spec.postgresWalkTotals.tail);
            if (!lead.isEmpty() && figuresSql.isEmpty() && !groupsWantEveryRow())
                serverTotals = serverTotalsOf(m_spec, inParts.isEmpty() ? sql : inParts, resultColumnsOf(sql, q1->params()));
            if (!lead.isEmpty() && (!figuresSql.isEmpty() || serverTotals) && !groupsWantEveryRow()) {
                // The walk gives the first rows long before the figures are
                // in: those are read beside them and waited for afterwards.
                const QList<DbParamList> parts = serverTotals && !inParts.isEmpty()
                                                     ? productIdHalves(*DM()->Connection1, q1->params())
                                                     : QList<DbParamList>{q1->params()};
                for (const DbParamList &part : parts)
                    figuresAhead.push_back(std::make_unique<PagedSelect>(
                        DM()->Connection1, serverTotals ? serverTotals->sql : figuresSql, part, 1, 1, false));
                if (serverTotals)
                    figuresAheadRead = serverTotals->read;
                // The cursor sorting the rest of the list waits until the
                // figures are in, which then have the server to themselves:
                // the rows after the first are wanted only once scrolled to.
                m_pager->holdAhead(true);
            } else if (!m_readingGroups && !groupsWantEveryRow() && groupsRows(sql) && !groupsAsItReads && !m_spec.fewSums) {
                const QStringList columns = figuresSql.isEmpty() ? resultColumnsOf(sql, q1->params()) : QStringList();
                if (!columns.isEmpty() || !figuresSql.isEmpty())
                    early = wholeFigures(columns);
            }
            first = readOnePieceMore(m_pager, DM()->Connection1, m_readSql, m_readParams, m_rowsRead, kReportPieceRows);
            m_moreToRead = m_pager != nullptr || startNextGroupRead();
            // Groups of a few rows: the first rows go on into the next.
            while (m_readingGroups && m_moreToRead && first.size() < kReportFirstRows) {
                if (!m_pager)
                    m_pager = std::make_unique<PagedSelect>(DM()->Connection1, m_readSql, m_readParams,
                                                           kReportFirstRows - first.size(), kReportPieceRows);
                first.append(nextReportPiece());
            }
        }
        const QStringList resultColumns = first.columns;
        q1->openWithRows(std::move(first));
        if (m_moreToRead && !m_readingGroups && groupsWantEveryRow()) {
            // Groups show their counts and sums: they want every row.
            readRestInOneGo();
        } else if (m_moreToRead) {
            // Groups in the order the rows come show the groups read whole;
            // the last one waits for the rows after it.
            if (m_readingGroups)
                g1->groupedRows()->setOuterGroupFigures(QHash<QString, ResultTotals>());
            g1->groupedRows()->setLastGroupOpen(m_spec.groupsInReadOrder || m_readingGroups);
            setMoreRows(*q1, [this](DataSet &ds) { return readOnMore(ds); });
            g1->model()->setWholeTotalsPending();
            if (m_runFigures) {
                status->setText(QStringLiteral("正在合计……"));
                if (DM()->Connection1->isSqlite())
                    early = m_runFigures->takeTotals();
                else if (std::optional<DbRows> figures = m_runFigures->take())
                    early = reportFiguresOf(*figures, m_spec);
                m_runFigures.reset();
            }
            if (m_session && !early) {
                status->setText(QStringLiteral("正在合计……"));
                const DbParamList params = q1->params();
                if (m_rebuilding) {
                    // The table is added up once its rebuild has ended well.
                    m_rebuilding->checkRebuild();
                    m_rebuiltRun = m_rebuilding->rebuiltRun;
                    m_rebuilding.reset();
                }
                m_session->runAndWait([&](Db &own) {
                    if (m_rebuiltRun)
                        early = m_spec.rebuiltTotals(own, *m_rebuiltRun);
                    if (!early && !sessionFiguresSql.isEmpty()) {
                        // No row: the summer left the figures to a pass over the list.
                        const DbRows figures = own.select(sessionFiguresSql);
                        if (!figures.rows.isEmpty())
                            early = reportFiguresOf(figures, m_spec);
                    }
                    if (!early)
                        early = readReportTotalsHere(own, sessionTotalsSql.isEmpty() ? sql : sessionTotalsSql, params, m_spec,
                                                     resultColumns);
                });
                throwIfSumsUnwritten();
            }
            if (!early && !figuresAhead.empty()) {
                status->setText(QStringLiteral("正在合计……"));
                if (!figuresAheadRead) {
                    early = reportFiguresOf(figuresAhead.front()->next(), m_spec);
                } else {
                    try {
                        ResultTotals whole;
                        for (const std::unique_ptr<PagedSelect> &part : figuresAhead)
                            addReportTotals(whole, figuresAheadRead(part->next()));
                        early = std::move(whole);
                    } catch (const DbError &) {
                        // Not numbers to the server after all: the rows are
                        // added up as read, below.
                    }
                }
            }
            figuresAhead.clear();
            if (m_pager)
                m_pager->holdAhead(false);
            if (!early && m_readingGroups)
                early = groupFigures(groupReads, resultColumns);
            m_whole = early ? std::move(early) : wholeFigures(resultColumns);
            g1->model()->setWholeTotals(m_whole);
        }
    } catch (...) {
        status->setText(QStringLiteral("查询没有完成"));
        g1->model()->setWholeTotals(std::nullopt);  // the rows shown add up
        afterOpen();
        throw;
    }
    afterOpen();
    if (m_pager)
        m_readerIdle->start();
    status->setText(QStringLiteral("查询完成：共 %1 行，用时 %2 秒")
                        .arg(resultRows())
                        .arg(QString::number(clock.elapsed() / 1000.0, 'f', 2)));
    if (!m_spec.doneMessage.isEmpty() && m_queryButton)
        MainWindow::ShowInfo(QString(m_spec.doneMessage)
                                 .replace(QLatin1String("{start}"), dt1->date().toString(QLatin1String(kReportDateFormat)))
                                 .replace(QLatin1String("{end}"), dt2->date().toString(QLatin1String(kReportDateFormat))));
}

void ReportScreen::rebuildOnSession(const ReportRun &run)
{
    // The list being read holds the session: it lets go first. The rows
    // shown stay; should the rebuild fail, its rollback keeps the table's
    // rows and scrolling reads on from where the list stopped.
    m_pager.reset();
    m_sourceFirst.reset();
    const DbPtr &db = DM()->Connection1;
    if (!canOpenReaderConnection(db->params())) {
        // No second connection (an in-memory database): all on db itself.
        m_session.reset();
        m_spec.rebuild(*db, run);
        return;
    }
    keepSessionOn(db);
    const StillReading reading(m_loading);
    // The last run's rebuild, or the index after it, is stopped where it
    // still runs (the session runs one job at a time); its outcome no
    // longer matters.
    m_sessionStop->stop();
    if (m_rebuilding) {
        m_rebuilding->waitUntil([r = m_rebuilding.get()] { return r->rebuildEnded; });
        m_rebuilding.reset();
    }
    m_runFigures.reset();
    ReportRun own = run;
    std::optional<ReportStatement> figures, first;
    if (m_spec.postgresRunFigures && db->isPostgres())
        figures = m_spec.postgresRunFigures(run);
    if (m_spec.postgresRunFirstRows && db->isPostgres()) {
        first = m_spec.postgresRunFirstRows(run);
        if (first)
            first->sql.replace(QLatin1String("{first}"), QString::number(kReportFirstRows));
    }
    std::shared_ptr<RunFigures> beside;
    if (figures || first) {
        beside = std::make_shared<RunFigures>();
        own.snapshotTaken = [beside](const QString &id) { beside->name(id, true); };
        beside->task = startOnReader(db->params(), [beside, first, figures](const std::shared_ptr<Db> &reader) {
            beside->read(reader, first, figures);
        });
    }
    const bool sqliteBeside = m_spec.sqliteRunFigures && db->isSqlite();
    if (sqliteBeside) {
        beside = std::make_shared<RunFigures>();
        own.snapshotTaken = [beside](const QString &id) { beside->name(id, true); };
        beside->task = startOnReader(db->params(), [beside, run, job = m_spec.sqliteRunFigures](const std::shared_ptr<Db> &reader) {
            beside->readSqlite(reader, [&run, &job](Db &on) { return job(on, run); });
        });
    }
    if (sqliteBeside && !m_spec.sqliteFirstRows.isEmpty()) {
        // SQLite: the rebuild writes the list's first rows first and reads
        // them on its own connection, which holds the table.
        own.firstRowsWritten = [beside, sql = QString(m_spec.sqliteFirstRows)
                                                  .replace(QLatin1String("{first}"), QString::number(kReportFirstRows)),
                                ws = run.machineNo](Db &on) {
            try {
                DbRows got = on.select(sql, {{QStringLiteral("ws"), ws}});
                std::lock_guard<std::mutex> g(beside->lock);
                beside->firstRows = std::move(got);
            } catch (...) {
                // The table's first rows once it is full.
            }
            beside->endFirst();
        };
    }
    if (first || own.firstRowsWritten) {
        // The rebuild runs on while the first rows show.
        beside->async = true;
        beside->rebuild = m_session->run([beside, own, rebuild = m_spec.rebuild, stop = m_sessionStop,
                                          sqlite = sqliteBeside](const std::shared_ptr<Db> &session) {
            std::exception_ptr error;
            try {
                if (!session)
                    throw DbError(QStringLiteral("无法打开读取数据的连接"), {}, DbError::Kind::CannotConnect);
                stop->started(*session);
                // SQLite: the figures read beside count only where no other
                // connection wrote to the data file meanwhile.
                const QVariant before = sqlite ? session->scalar(QStringLiteral("pragma data_version")) : QVariant();
                rebuild(*session, own);
                if (sqlite) {
                    const QVariant after = session->scalar(QStringLiteral("pragma data_version"));
                    std::lock_guard<std::mutex> g(beside->lock);
                    beside->unchanged = before.isValid() && before == after;
                }
            } catch (...) {
                error = std::current_exception();
            }
            stop->ended();
            beside->name({});  // where the rebuild named none: the reader stops waiting
            if (sqlite)
                beside->endFirst();  // where it wrote none first
            beside->rebuildDone(error);
        });
        if (figures || sqliteBeside)
            m_runFigures = beside;
        if (m_spec.rebuiltTotals)
            beside->rebuiltRun = run;
        m_rebuilding = beside;
        m_sourceFirst = beside->takeFirst();
        if (!m_sourceFirst) {
            // The table's first rows, once it is full; where the rebuild
            // failed, the last list stays and reads on.
            m_rebuilding.reset();
            beside->checkRebuild();
            if (m_spec.rebuiltTotals)
                m_rebuiltRun = run;
        }
        return;
    }
    try {
        m_session->runAndWait([&](Db &session) {
            if (!sqliteBeside) {
                m_spec.rebuild(session, own);
                return;
            }
            // The figures read beside count only where no other connection
            // wrote to the data file meanwhile.
            const QVariant before = session.scalar(QStringLiteral("pragma data_version"));
            m_spec.rebuild(session, own);
            const QVariant after = session.scalar(QStringLiteral("pragma data_version"));
            std::lock_guard<std::mutex> g(beside->lock);
            beside->unchanged = before.isValid() && before == after;
        });
    } catch (...) {
        if (beside)
            beside->name({});  // the reader stops waiting; its figures go unused
        throw;
    }
    if (beside) {
        beside->name({});  // where the rebuild named none
        m_runFigures = beside;
    }
    if (m_spec.rebuiltTotals)
        m_rebuiltRun = run;
}

void ReportScreen::keepSessionOn(const DbPtr &db)
{
    if (!m_session && m_sessionOf == db.get())
        m_session = std::move(m_sessionAside);
    m_sessionAside.reset();
    if (!m_session || m_sessionOf != db.get()) {
        m_session = std::make_shared<ReaderSession>(db->params());
        m_sessionOf = db.get();
    }
}

bool ReportScreen::sumOnSession(const ReportStatement &rows, const ReportStatement &products)
{
    // The list being read holds the session: it lets go first.
    m_pager.reset();
    m_sourceFirst.reset();
    m_sumsRest = {};
    m_sumsRestFailed.reset();
    const StillReading reading(m_loading);
    const DbPtr &db = DM()->Connection1;
    if (!canOpenReaderConnection(db->params())) {
        // No second connection (an in-memory database): on db itself.
        m_session.reset();
        const std::optional<std::function<void(Db &)>> rest = m_spec.sqliteSums.sum(*db, rows, products, -1);
        if (rest && *rest)
            (*rest)(*db);
        return rest.has_value();
    }
    keepSessionOn(db);
    std::optional<std::function<void(Db &)>> rest;
    m_session->runAndWait([&](Db &own) { rest = m_spec.sqliteSums.sum(own, rows, products, kReportFirstRows); });
    if (!rest) {
        // Declined: the list is read as without sums, not on the session,
        // which is kept aside for the next sums (a connection closed
        // updates its statistics, which takes a while).
        m_sessionAside = std::move(m_session);
        return false;
    }
    m_sumsRest = std::move(*rest);
    return true;
}

void ReportScreen::throwIfSumsUnwritten()
{
    // Called after a read on the session, which ran after the writing job.
    if (m_sumsRestFailed && *m_sumsRestFailed) {
        const std::exception_ptr failed = *m_sumsRestFailed;
        m_moreToRead = false;
        m_pager.reset();
        std::rethrow_exception(failed);
    }
}

bool ReportScreen::groupedByLeadOfSpec() const
{
    const QStringList fields = g1->groupFields();
    if (fields.size() > m_spec.groupBy.size())
        return false;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(m_spec.groupBy[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool ReportScreen::groupedAsSpecified() const
{
    return !m_spec.groupBy.isEmpty() && g1->groupFields().size() == m_spec.groupBy.size() && groupedByLeadOfSpec();
}

bool ReportScreen::startNextGroupRead()
{
    if (m_pager || m_groupQueue.isEmpty())
        return false;
    const GroupRead next = m_groupQueue.takeFirst();
    m_readSql = next.sql;
    m_readParams = next.params;
    m_rowsRead = 0;
    return true;
}

ResultTotals ReportScreen::groupFigures(const QList<GroupRead> &groups, const QStringList &resultColumns)
{
    // Each group added up on its own, two at a time (the second on a reader
    // of its own), in the order shown: the groups' headers fill in as they
    // are in, the footer takes them all.
    const DbPtr &db = DM()->Connection1;
    QHash<QString, ResultTotals> figures;
    ResultTotals whole;
    if (m_spec.groupReads.keptFigures && inKeptSettings()) {
        // Each group's keys' kept figures put together.
        if (const std::optional<QHash<QString, ResultTotals>> kept = m_spec.groupReads.keptFigures(*db)) {
            for (const GroupRead &g : groups) {
                ResultTotals own;
                for (const QString &key : g.keys)
                    if (const auto it = kept->constFind(key); it != kept->constEnd())
                        addReportTotals(own, *it);
                addReportTotals(whole, own);
                figures.insert(g.value, std::move(own));
            }
            if (m_readingGroups)
                g1->groupedRows()->setOuterGroupFigures(figures);
            return whole;
        }
    }
    const int step = canOpenReaderConnection(db->params()) ? 2 : 1;
    for (int i = 0; i < groups.size(); i += step) {
        const bool pair = step == 2 && i + 1 < groups.size();
        std::optional<ResultTotals> second;
        std::exception_ptr secondFailed;
        ReaderTask beside;
        if (pair)
            beside = startOnReader(db->params(), [&](const std::shared_ptr<Db> &reader) {
                if (!reader)
                    return;  // no session to spare: read after the first
                try {
                    second = readReportTotalsHere(*reader, groups[i + 1].sql, groups[i + 1].params, m_spec, resultColumns);
                } catch (...) {
                    secondFailed = std::current_exception();
                }
            });
        QList<std::pair<QString, ResultTotals>> got;
        got.append({groups[i].value, readReportTotals(db, groups[i].sql, groups[i].params, m_spec, resultColumns,
                                                      [this](qint64 read) {
                                                          status->setText(QStringLiteral("正在合计，已读取 %1 行……").arg(read));
                                                      })});
        beside.join();
        if (secondFailed)
            std::rethrow_exception(secondFailed);
        if (pair)
            got.append({groups[i + 1].value,
                        second ? std::move(*second)
                               : readReportTotals(db, groups[i + 1].sql, groups[i + 1].params, m_spec, resultColumns)});
        for (auto &[value, own] : got) {
            addReportTotals(whole, own);
            figures.insert(value, std::move(own));
        }
        if (m_readingGroups)
            g1->groupedRows()->setOuterGroupFigures(figures);
    }
    return whole;
}

bool ReportScreen::readOnMore(DataSet &ds)
{
    if (!m_moreToRead)
        return false;
    const StillReading reading(m_loading);  // the screen stays open while it waits
    GroupedRowsModel *groups = g1->groupedRows();
    const int groupedBefore = groups->groupedSourceRows();
    do {
        DbRows rows = nextReportPiece();
        // A grouped list lays its groups out again after each
        // read: the pieces grow with the rows held (a quarter of
        // them), so a list read to its end is laid out a few
        // times, not once per piece.
        try {
            while (groups->isGrouped() && m_moreToRead && rows.size() < ds.recordCount() / 4) {
                DbRows more = nextReportPiece();
                if (more.rows.isEmpty())
                    break;
                rows.append(std::move(more));
            }
        } catch (...) {
            if (!rows.rows.isEmpty())
                ds.appendRows(std::move(rows));  // counted as read
            throw;
        }
        // The last rows close the last group and lay the groups out once.
        if (!m_moreToRead)
            groups->setLastGroupOpen(false, rows.rows.isEmpty());
        if (!rows.rows.isEmpty())
            ds.appendRows(std::move(rows));
        // Rows that all went to the open last group show nothing
        // new, and a view that shows nothing new asks no more.
    } while (m_moreToRead && groups->isGrouped() && groups->lastGroupOpen() &&
             groups->groupedSourceRows() == groupedBefore);
    return m_moreToRead;
}

void ReportScreen::readPlainInstead()
{
    // The rows shown so far give way to the list's first rows in the
    // select's own order; the whole result's figures stay.
    const StillReading reading(m_loading);
    m_readingGroups = false;
    m_groupQueue.clear();
    m_pager.reset();
    m_readSql = m_plainSql;
    m_readParams = m_plainParams;
    m_rowsRead = 0;
    m_moreToRead = true;
    DbRows first = nextReportPiece();
    GroupedRowsModel *groups = g1->groupedRows();
    groups->setOuterGroupFigures(std::nullopt);
    groups->setLastGroupOpen(m_spec.groupsInReadOrder && m_moreToRead, false);
    q1->close();
    q1->openWithRows(std::move(first));
    if (m_moreToRead) {
        setMoreRows(*q1, [this](DataSet &ds) { return readOnMore(ds); });
        m_readerIdle->start();
    }
}

bool ReportScreen::groupsWantEveryRow() const
{
    if (g1->groupFields().isEmpty())
        return false;
    return !m_spec.groupsInReadOrder || !groupedByLeadOfSpec();
}

qint64 ReportScreen::resultRows() const
{
    if (m_whole)
        return m_whole->rows;
    return q1->isOpen() ? q1->recordCount() : 0;
}

DbRows ReportScreen::nextReportPiece()
{
    if (m_rebuilding) {
        // The pieces after the first rows read the rebuilt table: never the
        // last run's rows where the rebuild failed.
        try {
            m_rebuilding->checkRebuild();
        } catch (...) {
            m_moreToRead = false;
            m_pager.reset();
            throw;
        }
        m_rebuilding.reset();
    }
    // The reader converts each piece to the list's types while this window
    // keeps the last one.
    const DataSet::RowConversion conversion = q1->isOpen() ? q1->rowConversion() : DataSet::RowConversion();
    DbRows rows = readOnePieceMore(m_pager, DM()->Connection1, m_readSql, m_readParams, m_rowsRead, kReportPieceRows,
                                   m_session, conversion.convert, conversion.room);
    throwIfSumsUnwritten();
    if (!m_pager && !startNextGroupRead()) {
        m_moreToRead = false;
        m_readerIdle->stop();
    } else {
        m_readerIdle->start();
    }
    return rows;
}

void ReportScreen::releaseIdleReader()
{
    // A select that ends in a limit of its own is short: it keeps its reader.
    if (m_pager && !m_loading && !endsInLimit(m_readSql))
        m_pager.reset();
}

void ReportScreen::readRestInOneGo()
{
    if (!m_moreToRead)
        return;
    // Each piece is converted as it comes, while the next is being read,
    // and all are shown at once: the grid and its groups are rebuilt once,
    // not once per piece. Rows of a read that fails are not shown. The
    // screen stays open meanwhile.
    const StillReading reading(m_loading);
    auto dropOnFailure = qScopeGuard([this] { q1->dropHeldRows(); });
    qsizetype held = 0;
    while (m_moreToRead) {
        DbRows piece = nextReportPiece();
        held += piece.rows.size();
        if (!piece.rows.isEmpty())
            q1->holdRows(std::move(piece));
        status->setText(QStringLiteral("正在读取其余的行，已读取 %1 行……").arg(q1->recordCount() + held));
    }
    dropOnFailure.dismiss();
    setMoreRows(*q1, {});
    g1->groupedRows()->setLastGroupOpen(false, held == 0);  // else the held rows lay them out
    q1->showHeldRows();
}

void ReportScreen::readAllReportRows()
{
    // Printed and exported in the select's order.
    if (m_readingGroups && q1->isOpen())
        readPlainInstead();
    if (!m_moreToRead || !q1->isOpen())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    readRestInOneGo();
    status->setText(QStringLiteral("查询完成：共 %1 行").arg(q1->recordCount()));
}

void ReportScreen::closeEvent(QCloseEvent *e)
{
    // Rows still being read belong to this screen: it closes once they are in.
    if (m_loading) {
        e->ignore();
        return;
    }
    FirstShow<QWidget>::closeEvent(e);
}

namespace {

// The current row of the report's dataset, for the calculations.
class DataSetRowAccess : public ReportRowAccess {
public:
    explicit DataSetRowAccess(DataSet *q) : m_q(q) {}
    Money money(const QString &field) const override { return m_q->fieldByName(field).asMoney(); }
    QString text(const QString &field) const override { return m_q->fieldByName(field).asString(); }
    void set(const QString &field, std::optional<Money> value) override
    {
        if (value)
            m_q->fieldByName(field).setMoney(*value);
        else
            m_q->fieldByName(field).clear();
    }

private:
    DataSet *m_q;
};

}  // namespace

void ReportScreen::calcRow()
{
    DataSetRowAccess row(q1);
    applyReportCalcs(m_spec.calcs, row);
}

void ReportScreen::afterOpen()
{
    const QString start = dt1->date().toString(QLatin1String(kReportDateFormat));
    const QString end = dt2->date().toString(QLatin1String(kReportDateFormat));
    QString states;
    for (int i = 0; i < stateButtons.size(); ++i)
        if (stateButtons[i]->isChecked())
            states = QStringLiteral("【") + m_spec.stateChoices[i].caption + QStringLiteral("】");
    const QString dates = m_spec.dateChoices.isEmpty() ? QString()
                                                       : QStringLiteral("【") + com0->currentText() + QStringLiteral("】");
    const QString third = m_spec.filters3.isEmpty() ? QString()
                                                    : QStringLiteral("【%1=%2】").arg(com3->currentText(), f3->currentText());
    if (!m_spec.dateRange && m_spec.stateChoices.isEmpty())
        m_description = QStringLiteral("【%1=%2】【%3=%4】").arg(com1->currentText(), f1->currentText(), com2->currentText(),
                                                              f2->currentText());
    else if (m_spec.filters1.isEmpty())
        m_description = QStringLiteral("【开始日期：%1-结束日期：%2】").arg(start, end);
    else if (!m_spec.dateRange) {
        QString chosen, ticks;
        for (int i = 0; i < stateButtons.size(); ++i)
            if (stateButtons[i]->isChecked())
                chosen = m_spec.stateChoices[i].described.isEmpty() ? m_spec.stateChoices[i].caption
                                                                     : m_spec.stateChoices[i].described;
        for (int i = 0; i < checkBoxes.size() && i < m_spec.checks.size(); ++i) {
            const QString &text = checkBoxes[i]->isChecked() ? m_spec.checks[i].describedTicked
                                                              : m_spec.checks[i].describedUnticked;
            if (!text.isEmpty())
                ticks += QStringLiteral("【") + text + QStringLiteral("】");
        }
        m_description = QStringLiteral("【查询内容：%1】【%2=%3】%4").arg(chosen, com1->currentText(), f1->currentText(), ticks);
    }
    else if (!m_spec.filters3.isEmpty())
        m_description = QStringLiteral("【%1=%2】【%3=%4】%5【开始日期：%6-结束日期：%7】")
                            .arg(com1->currentText(), f1->currentText(), com2->currentText(), f2->currentText(), third,
                                 start, end);
    else if (m_spec.dateChoices.isEmpty() && m_spec.stateChoices.isEmpty())
        m_description = QStringLiteral("【%1=%2】【%3=%4】【开始日期：%5-结束日期：%6】")
                            .arg(com1->currentText(), f1->currentText(), com2->currentText(), f2->currentText(), start, end);
    else if (m_spec.filters2.isEmpty())
        m_description = QStringLiteral("%1【%2=%3】%4【开始日期：%5-结束日期：%6】")
                            .arg(states, com1->currentText(), f1->currentText(), dates, start, end);
    else
        m_description = QStringLiteral("%1【%2=%3】【%4=%5】%6【开始日期：%7-结束日期：%8】")
                            .arg(states, com1->currentText(), f1->currentText(), com2->currentText(), f2->currentText(),
                                 dates, start, end);
    if (!m_spec.descriptionFormat.isEmpty()) {
        m_description = m_spec.descriptionFormat;
        const QList<QPair<const char *, QString>> parts = {{"{com1}", com1->currentText()}, {"{f1}", f1->currentText()},
                                                           {"{com2}", com2->currentText()}, {"{f2}", f2->currentText()},
                                                           {"{start}", start},           {"{end}", end}};
        for (const auto &[key, value] : parts)
            m_description.replace(QLatin1String(key), value);
    }
    band->setText(m_spec.bandTitle + m_description);
    m_totals.clear();
    // Totals the whole list's figures don't hold are added up from the rows
    // read, all in one pass over them.
    QVector<Money> sums(m_spec.totals.size());
    QVector<QPair<int, int>> fromRows;  // (total, field)
    for (int i = 0; i < m_spec.totals.size(); ++i) {
        const ReportTotal &t = m_spec.totals[i];
        const int field = q1->isOpen() ? q1->fieldIndex(t.column) : -1;
        if (m_whole && m_whole->columns.contains(t.column.toLower()))
            sums[i] = m_whole->columns.value(t.column.toLower()).sum;
        else if (field >= 0)
            fromRows << qMakePair(i, field);
    }
    if (!fromRows.isEmpty())
        for (int r = 0; r < q1->recordCount(); ++r)
            for (const auto &[total, field] : std::as_const(fromRows))
                sums[total] += Money::fromVariant(q1->valueAt(r, field));
    for (int i = 0; i < m_spec.totals.size(); ++i) {
        const ReportTotal &t = m_spec.totals[i];
        m_totals.insert(t.box, sums[i]);
        if (QLineEdit *box = m_boxes.value(t.box))
            box->setText(formatNumber(sums[i], t.mask));
    }
}

void ReportScreen::applyHiddenColumns()
{
    QStringList hidden;
    for (int i = 0; i < stateButtons.size(); ++i)
        if (stateButtons[i]->isChecked())
            hidden = m_spec.stateChoices[i].hiddenColumns;
    for (int c = 0; c < m_spec.columns.size(); ++c)
        if (m_spec.stateChoices.size() > 0)
            g1->view()->setColumnHidden(c, hidden.contains(m_spec.columns[c].field));
    // Columns of one selector item stay hidden under the others.
    applyColumnModes();
}

bool ReportScreen::readsKeptForm() const
{
    return !m_spec.keptForm.sql.isEmpty() && inKeptSettings() &&
           (!m_spec.keptForm.ready || m_spec.keptForm.ready(*DM()->Connection1));
}

bool ReportScreen::inKeptSettings() const
{
    if (m_opening && !m_spec.showSql.isEmpty())
        return false;
    for (const QCheckBox *box : checkBoxes)
        if (box->isChecked())
            return false;
    for (const QComboBox *box : {f2, f3})
        if (box && !box->currentText().trimmed().isEmpty())
            return false;
    for (int i = 0; i < stateButtons.size(); ++i)
        if (stateButtons[i]->isChecked() && !m_spec.stateChoices[i].sql.isEmpty())
            return false;
    return DM() && DM()->Connection1;
}

QString ReportScreen::filterOwnSource() const
{
    if (com1->currentIndex() < 0 || com1->currentIndex() >= m_spec.filters1.size())
        return {};
    const ReportFilter &f = m_spec.filters1[com1->currentIndex()];
    if (!f.source.isEmpty() && (f.alwaysApplied || !f1->currentText().trimmed().isEmpty()))
        return f.source;
    return {};
}

bool ReportScreen::isRedRow(int row) const
{
    const int field = q1->isOpen() ? q1->fieldIndex(m_redName) : -1;
    if (field < 0)
        return false;
    const QVariant v = q1->valueAt(row, field);
    switch (m_redTest) {
    case RedTest::Positive: return Money::fromVariant(v) > Money();
    case RedTest::BeforeToday: {
        const QDate day = v.toDate();
        return day.isValid() && day < session().gToday;
    }
    case RedTest::Equal: break;
    }
    return v.toString() == m_redValue;
}

// The rule of redRows, read once: the painting asks for every cell.
void ReportScreen::readRedRule()
{
    const QString &rule = m_spec.redRows;
    if (rule.endsWith(QLatin1String("<today"))) {
        m_redTest = RedTest::BeforeToday;
        m_redName = rule.chopped(6);
    } else if (rule.contains(QLatin1Char('>'))) {
        m_redTest = RedTest::Positive;
        m_redName = rule.section(QLatin1Char('>'), 0, 0);
    } else {
        m_redTest = RedTest::Equal;
        m_redName = rule.section(QLatin1Char('='), 0, 0);
        m_redValue = rule.section(QLatin1Char('='), 1);
    }
}

QString ReportScreen::totalText(const QString &box) const
{
    const QLineEdit *e = m_boxes.value(box);
    return e ? e->text() : QString();
}

void ReportScreen::com1CloseUp()
{
    const int i = com1->currentIndex();
    if (i < 0 || i >= m_spec.filters1.size())
        return;
    const ReportFilter &f = m_spec.filters1[i];
    applyColumnModes();
    if (!f.listSql.isEmpty())
        fillList(f1, f.listSql, f.listField);
}

void ReportScreen::applyColumnModes()
{
    const int chosen = com1->currentIndex();
    for (int i = 0; i < m_spec.filters1.size(); ++i)
        for (const QString &field : m_spec.filters1[i].onlyColumns) {
            const bool shown = chosen >= 0 && chosen < m_spec.filters1.size() &&
                               m_spec.filters1[chosen].onlyColumns.contains(field);
            for (int c = 0; c < m_spec.columns.size(); ++c)
                if (m_spec.columns[c].field == field)
                    g1->view()->setColumnHidden(c, !shown);
        }
    for (int c = 0; c < m_spec.columns.size(); ++c)
        if (m_spec.hiddenColumns.contains(m_spec.columns[c].field))
            g1->view()->setColumnHidden(c, true);
}

void ReportScreen::com2CloseUp()
{
    const int i = com2->currentIndex();
    if (i < 0 || i >= m_spec.filters2.size())
        return;
    const ReportFilter &f = m_spec.filters2[i];
    f2->setEditText(QString());
    if (!f.listSql.isEmpty()) {
        m_list2.clear();
        fillList(f2, f.listSql, f.listField);
    }
    applyFilter2Box();
}

void ReportScreen::applyFilter2Box()
{
    const int i = com2->currentIndex();
    if (i < 0 || i >= m_spec.filters2.size())
        return;
    const ReportFilter &f = m_spec.filters2[i];
    if (f.plainBox) {
        // A plain box: the list is put aside until a listed item is chosen.
        if (f2->count() > 0) {
            for (int r = 0; r < f2->count(); ++r)
                m_list2 << f2->itemText(r);
            const QString text = f2->currentText();
            f2->clear();
            f2->setEditText(text);
        }
    } else if (f2->count() == 0 && !m_list2.isEmpty()) {
        const QString text = f2->currentText();
        f2->addItems(m_list2);
        m_list2.clear();
        f2->setEditText(text);
    }
    sb2->setVisible(m_spec.lookup2 != 0 && f.plainBox);
    if (m_spec.departmentTree) {
        SB1->setVisible(f.plainBox);
        if (!f.plainBox)
            p2->hide();
    }
}

void ReportScreen::SB1Click()
{
    if (m_spec.departmentTree) {
        if (p2->isVisible()) {
            p2->hide();
            return;
        }
        // The operator's branch and department 0, as a tree.
        Tree2->clear();
        const DbRows rows = DM()->main().select(
            QStringLiteral("select 编号,部门名称,所属部门 from 部门资料 where shopid=:s or 编号=0 order by 编号"),
            {{QStringLiteral("s"), session().gShopId}});
        QHash<int, QTreeWidgetItem *> items;
        QList<QPair<int, QTreeWidgetItem *>> pending;
        for (const QVariantList &r : rows.rows) {
            auto *item = new QTreeWidgetItem(QStringList{r.value(1).toString()});
            items.insert(r.value(0).toInt(), item);
            pending << qMakePair(r.value(2).toInt(), item);
        }
        for (const auto &[parentId, item] : pending) {
            QTreeWidgetItem *parent = items.value(parentId);
            if (parent && parent != item)
                parent->addChild(item);
            else
                Tree2->addTopLevelItem(item);
        }
        Tree2->expandAll();
        p2->show();
        return;
    }
    if (m_spec.lookup1 != 0) {
        FormLookupTarget target(this);
        ShowLookup(m_spec.lookup1, target);
    }
}

void ReportScreen::sb2Click()
{
    if (m_spec.lookup2 != 0) {
        FormLookupTarget target(this);
        ShowLookup(m_spec.lookup2, target);
    }
}

void ReportScreen::Tree2DblClick()
{
    if (QTreeWidgetItem *item = Tree2->currentItem()) {
        f2->setEditText(item->text(0));
        p2->hide();
    }
}

void ReportScreen::di2Click()
{
    MainWindow::ShowBranchFilter(100);
    shopLabel->setText(session().gReportShopCaption);
}

void ReportScreen::g1DblClick()
{
    if (m_spec.drillColumn.isEmpty() || !q1->isOpen())
        return;
    if (MainWindow::CheckEmpty(q1))
        return;
    const QString no = q1->fieldByName(m_spec.drillColumn).asString();
    if (!no.isEmpty())
        DocumentOpener::OpenDocument(no);
}

QString ReportScreen::variableValue(const QString &source) const
{
    if (source.startsWith(QLatin1String("title:pick:")))
        return session().gCompanyName + variableValue(source.mid(6));
    if (source.startsWith(QLatin1String("title:")))
        return session().gCompanyName + source.mid(6);
    if (source.startsWith(QLatin1String("box:")))
        return totalText(source.mid(4));
    if (source.startsWith(QLatin1String("pick1:")))
        return source.mid(6).split(QLatin1Char('|')).value(com1->currentIndex());
    if (source.startsWith(QLatin1String("plain:")))
        return formatNumber(m_totals.value(source.mid(6)), QStringLiteral("0.00"));
    if (source == QLatin1String("desc"))
        return m_description;
    if (source == QLatin1String("com0"))
        return com0->currentText();
    if (source == QLatin1String("state")) {
        for (const QRadioButton *r : stateButtons)
            if (r->isChecked())
                return r->text();
        return {};
    }
    if (source == QLatin1String("com1"))
        return com1->currentText();
    if (source == QLatin1String("f1"))
        return f1->currentText();
    if (source == QLatin1String("com2"))
        return com2->currentText();
    if (source == QLatin1String("f2"))
        return f2->currentText();
    if (source == QLatin1String("com3"))
        return com3->currentText();
    if (source == QLatin1String("f3"))
        return f3->currentText();
    if (source.startsWith(QLatin1String("or:"))) {
        // "or:f1:所有商品": the box's text, or the words when it is empty.
        const QString box = source.section(QLatin1Char(':'), 1, 1);
        const QString value = variableValue(box);
        return value.isEmpty() ? source.section(QLatin1Char(':'), 2) : value;
    }
    if (source.startsWith(QLatin1String("text:")))
        return source.mid(5);
    if (source.startsWith(QLatin1String("pick:"))) {
        // "pick:a|b|c": the text of the chosen state button's place.
        const QStringList texts = source.mid(5).split(QLatin1Char('|'));
        for (int i = 0; i < stateButtons.size() && i < texts.size(); ++i)
            if (stateButtons[i]->isChecked())
                return texts[i];
        return {};
    }
    if (source == QLatin1String("start"))
        return dt1->date().toString(QLatin1String(kReportDateFormat));
    if (source == QLatin1String("end"))
        return dt2->date().toString(QLatin1String(kReportDateFormat));
    return {};
}

QString ReportScreen::exportTitle() const
{
    return m_spec.exportTitle.startsWith(QLatin1String("pick1:")) ? variableValue(m_spec.exportTitle) : m_spec.exportTitle;
}

QList<QPair<QString, QString>> ReportScreen::printVariables() const
{
    QList<QPair<QString, QString>> out;
    for (const ReportPrintVariable &v : m_spec.variables)
        out << qMakePair(v.name, variableValue(v.source));
    return out;
}

void ReportScreen::printReport()
{
    readAllReportRows();
    if (m_spec.templateName.isEmpty() || (m_spec.printWhenEmpty ? !q1->isOpen() : MainWindow::CheckEmpty(q1)))
        return;
    if (MainWindow *w = Mainfrm())
        w->printTemplate(m_spec.templateName, {{q1, m_spec.datasetName}}, printVariables(), false, m_spec.printPreview);
}

void ReportScreen::printGridPages()
{
    readAllReportRows();
    LoginDialog::PrintGrid(g1);
}

void ReportScreen::exportExcel()
{
    readAllReportRows();
    LoginDialog::ExportGrid(1, exportTitle(), g1);
}

void ReportScreen::exportWeb()
{
    readAllReportRows();
    LoginDialog::ExportGrid(2, exportTitle(), g1);
}

}  // namespace tavk

#include "moc_report_screen.cpp"
