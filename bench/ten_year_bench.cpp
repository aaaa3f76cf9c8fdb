#include "bench/ten_year_bench.h"
#include "bench/first_rows_clock.h"

#include "bench/floor.h"
#include "bench/generator.h"
#include "bench/sales_bill_bench.h"
#include "core/services/data_module.h"
#include "core/services/sales_figures.h"
#include "core/services/session.h"
#include "core/shell/screen_registry.h"
#include "finance/finance_screens.h"
#include "finance/open_bills_ledger_screen.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "sales/sales_screens.h"
#include "schema/schema.h"
#include "service/service_screens.h"
#include "stock/stock_screens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

#include <cstdio>
#include <exception>
#include <malloc.h>

namespace tavk::bench {

namespace {

// The file's bills run over 2,000 days from here (the generator's spread).
const QDate kTenYearFirstDay(2020, 1, 1);
constexpr int kTenYearDays = 2000;

// Bills of the last days stay open; the older ones were paid.
constexpr int kTenYearOpenDays = 60;

// The tables the load fills: their indexes are made after it, in one pass
// over the rows each, instead of kept row by row (the kept figures' after
// they are counted).
const QStringList &loadedTables()
{
    static const QStringList t = QStringList{QStringLiteral("销售主表"), QStringLiteral("销售明细"), QStringLiteral("商品流通表"),
                                             QStringLiteral("财_借贷表")} +
                                 salesFiguresTables();
    return t;
}

void tenYearLine(const QString &name, double ms, double limit)
{
    if (limit > 0)
        std::printf("%s: median %.1f ms (limit %.0f ms)%s\n", name.toUtf8().constData(), ms, limit,
                    ms > limit ? " OVER" : "");
    else
        std::printf("%s: %.1f ms\n", name.toUtf8().constData(), ms);
    std::fflush(stdout);
}

void tenYearNote(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// A figure of /proc/self/status in kB (0 where there is none).
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak (VmHWM) afresh at the present size, so that the next
// reading is the peak of what follows.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The bytes the heap has handed out and not taken back: what the rows
// held cost, whether or not the pages were resident before.
qint64 heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

QString megabytes(qint64 kb) { return QString::number(kb / 1024.0, 'f', 0) + QStringLiteral(" MB"); }

int count(Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) as n from ") + table).toInt();
}

// Makes the file: the schema, the products, the sales, the open and paid
// receivables of the credit bills, the indexes, the kept sales figures
// counted by the rebuild command's code, and the planner's statistics.
// Written as FILE.part and renamed when complete, so a run that was stopped
// half-way never leaves a file that looks whole.
void makeTenYearFile(const QString &file, int products, int bills, int walkIn, int lines)
{
    const QString part = file + QStringLiteral(".part");
    for (const QString &f : {part, part + QStringLiteral("-wal"), part + QStringLiteral("-shm")})
        QFile::remove(f);
    QElapsedTimer all;
    all.start();
    {
        auto db = Db::open(QStringLiteral("ten_year_make"), DbParams::sqlite(part));
        // Nothing of a half-made file is worth keeping: no journal, no
        // waiting for the disk, a large cache and helper threads for the
        // index sorts and the kept figures' groupings.
        db->execScript(QStringLiteral("PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\nPRAGMA cache_size=-524288;\nPRAGMA threads=4;"));
        schema::create(*db, schema::Target::Main);
        const QString countIndexes = QStringLiteral("select count(*) as n from sqlite_master where type='index' and tbl_name in (%1)")
                                         .arg(QStringLiteral("'") + loadedTables().join(QStringLiteral("','")) + QStringLiteral("'"));
        const int indexCount = db->scalar(countIndexes).toInt();
        QStringList indexes, laterIndexes;
        for (const QVariantList &r :
             db->select(QStringLiteral("select name, sql, tbl_name from sqlite_master where type='index' and sql is not null")).rows) {
            if (!loadedTables().contains(r.value(2).toString()))
                continue;
            (salesFiguresTables().contains(r.value(2).toString()) ? laterIndexes : indexes) << r.value(1).toString();
            db->execScript(QStringLiteral("drop index \"") + r.value(0).toString() + QStringLiteral("\";"));
        }
        QElapsedTimer t;
        t.start();
        generateProducts(*db, products);
        tenYearLine(QStringLiteral("make: %1 products").arg(products), t.nsecsElapsed() / 1e6, 0);
        t.restart();
        generateSales(*db, products, bills, walkIn, lines);
        tenYearLine(QStringLiteral("make: %1 sales bills (%2 walk-in), %3 lines and movements").arg(bills).arg(walkIn).arg(lines),
                    t.nsecsElapsed() / 1e6, 0);
        t.restart();
        // The credit bills' receivables, as the bill's save opens them;
        // the last days' bills are still owed.
        const QString openFrom = kTenYearFirstDay.addDays(kTenYearDays - kTenYearOpenDays).toString(Qt::ISODate);
        db->exec(QStringLiteral(
                     "insert into 财_借贷表 (单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期,结算金额,结算,shopid) "
                     "select 销售单号,客户编号,-1,'销售出货',实收金额,0,'借',10901,销售日期,销售日期,"
                     "case when 销售日期<:d then 实收金额 else 0 end,case when 销售日期<:d then 1 else 0 end,1 "
                     "from 销售主表 where 客户编号<>1 order by 流水号"),
                 {{QStringLiteral("d"), openFrom}});
        tenYearLine(QStringLiteral("make: receivables of the credit bills"), t.nsecsElapsed() / 1e6, 0);
        t.restart();
        // The indexes and the kept figures are sorts: SQLite sorts what fits
        // in the page cache in one piece, on one thread and slowly (a large
        // sort's pieces missing the processor's caches), while a small cache
        // has it sort small pieces on its helper threads and merge them: a
        // 5,000,000-row index took 7.7 s with the 512 MB cache, 3.2 s with
        // 2 MB. The load above wants the large cache; these do not.
        db->execScript(QStringLiteral("PRAGMA cache_size=-4096;"));
        for (const QString &sql : std::as_const(indexes))
            db->execScript(sql + QLatin1Char(';'));
        tenYearLine(QStringLiteral("make: %1 indexes of the loaded tables").arg(indexes.size()), t.nsecsElapsed() / 1e6, 0);
        t.restart();
        const int kept = rebuildSalesFigures(*db);
        for (const QString &sql : std::as_const(laterIndexes))
            db->execScript(sql + QLatin1Char(';'));
        tenYearLine(QStringLiteral("make: kept sales figures counted (%1 rows)").arg(kept), t.nsecsElapsed() / 1e6, 0);
        if (db->scalar(countIndexes).toInt() != indexCount)
            throw DbError(QStringLiteral("生成的文件缺少索引"));
        t.restart();
        db->execScript(QStringLiteral("ANALYZE;\nPRAGMA journal_mode=WAL;"));
        tenYearLine(QStringLiteral("make: statistics"), t.nsecsElapsed() / 1e6, 0);
    }
    if (!QFile::rename(part, file))
        throw DbError(QStringLiteral("无法把 %1 改名为 %2").arg(part, file));
    tenYearLine(QStringLiteral("make: the file %1 (%2 MB)").arg(file).arg(QFileInfo(file).size() / (1024 * 1024)),
                all.nsecsElapsed() / 1e6, 0);
}

void tenYearSession()
{
    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gToday = QDate(2026, 12, 31);
    s.gTodayText = s.gToday.toString(Qt::ISODate);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gDefaultWarehouseId = 1;
    s.gDefaultCustomerId = 1;
    s.gReceivableDays = 30;
    s.gPayableDays = 30;
    s.gAllowNegativeStock = 1;
    s.gRunMode = QStringLiteral("单机");
    s.gReportShopId = 0;
}

// Every document screen the opener can show, as it opens: built, shown,
// its latest documents listed.
void timeDocumentScreens()
{
    registerStockScreens();
    registerSalesScreens();
    registerFinanceScreens();
    registerServiceScreens();
    FakeDesktop desk;
    const QStringList forms = {QStringLiteral("TPur_DJfrm"),   QStringLiteral("TIn_profrm"),  QStringLiteral("Tinprobackfrm"),
                               QStringLiteral("TSell_Djfrm"),  QStringLiteral("TSell_frm"),   QStringLiteral("TSellQY_frm"),
                               QStringLiteral("TSellbackfrm"), QStringLiteral("TWareGLfrm"),  QStringLiteral("TInWarefrm"),
                               QStringLiteral("TPurTrunfrm"),  QStringLiteral("TLoanprofrm"), QStringLiteral("Tcktlfrm"),
                               QStringLiteral("TWarebmlyfrm"), QStringLiteral("TSellPF_frm"), QStringLiteral("TYsellpffrm"),
                               QStringLiteral("TKfgzfrm"),     QStringLiteral("TZServicefrm")};
    ScreenOpening opening;
    opening.how = ScreenHow::Window;  // no main window here: each its own window
    for (const QString &form : forms) {
        if (!screenRegistry().hasFactory(form)) {
            tenYearNote(QStringLiteral("open document screen %1: no screen yet").arg(form));
            continue;
        }
        const QString caption = screenRegistry().caption(form);
        try {
            const double ms = medianOf(3, [&] {
                OpenOutcome r = screenRegistry().open(form, opening);
                QApplication::processEvents();
                delete r.screen;
            });
            tenYearLine(QStringLiteral("open document screen %1 %2").arg(form, caption), ms, 1000);
        } catch (const std::exception &e) {
            tenYearNote(QStringLiteral("open document screen %1 %2: failed: %3").arg(form, caption, QString::fromUtf8(e.what())));
        }
        if (!desk.problems().isEmpty())
            tenYearNote(QStringLiteral("  (messages: %1)").arg(desk.problems().join(QStringLiteral("; "))));
    }
}

// What stops a line report's read after its first rows.
struct FirstRowsSeen : std::exception {
    const char *what() const noexcept override { return "first rows seen"; }
};

struct LineReportRun {
    double firstMs = 0;
    double wholeMs = 0;
    int rows = 0;
    qint64 peakGrowthKb = 0;  // the peak resident size while it was read, above the size before
    qint64 heldKb = 0;        // the heap it holds while open
    bool whole = true;
};

// One line report over the dates, from "查询" to its first rows on the
// grid and to its last row in; or, with firstOnly, stopped once the first
// rows are shown.
LineReportRun runLineReport(ReportScreen &screen, const QDate &from, const QDate &to, bool firstOnly)
{
    screen.dt1->setDate(from);
    screen.dt2->setDate(to);
    screen.q1->close();
    QApplication::processEvents();
    LineReportRun run;
    const qint64 before = statusKb("VmRSS");
    const qint64 heapBefore = heapBytes();
    resetPeakMemory();
    QElapsedTimer clock;
    bool waiting = true;
    const QMetaObject::Connection shown = QObject::connect(screen.q1, &DataSet::afterOpen, &screen, [&] {
        if (!waiting)
            return;
        waiting = false;
        screen.g1->view()->viewport()->repaint();
        run.firstMs = clock.nsecsElapsed() / 1e6;
        if (firstOnly)
            throw FirstRowsSeen();
    });
    clock.start();
    try {
        screen.b1Click();
        screen.g1->view()->viewport()->repaint();
        QApplication::processEvents();
    } catch (const FirstRowsSeen &) {
        run.whole = false;
    }
    run.wholeMs = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(shown);
    run.rows = screen.resultRows();
    run.peakGrowthKb = statusKb("VmHWM") - before;
    run.heldKb = (heapBytes() - heapBefore) / 1024;
    return run;
}

void timeLineReports(Db &db, int lines, int wholeRowsCap)
{
    FakeDesktop desktop;
    if (db.scalar(QStringLiteral("select count(*) as n from 雇员资料 where 编号=1")).toInt() == 0)
        db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,离职,标志,shopid) values (1,'测试员',0,1,1)"));
    const char *form = "Tkfspxsmxfrm";
    ReportScreen screen(*findReportSpec(QString::fromLatin1(form)));
    screen.resize(1200, 700);
    screen.show();
    QApplication::processEvents();
    const QDate last = kTenYearFirstDay.addDays(kTenYearDays - 1);

    // The last month and the last year of bills, read whole: the time to
    // the first rows and to the last, and what the rows cost in memory.
    for (const auto &range : {std::pair<QDate, const char *>{last.addDays(-29), "the last 30 days"},
                              std::pair<QDate, const char *>{last.addDays(-364), "the last 365 days"}}) {
        const int expect = db.scalar(QStringLiteral("select count(*) as n from 销售明细 d join 销售主表 h on h.销售单号=d.单号 "
                                                    "where h.销售日期>=:a"),
                                     {{QStringLiteral("a"), range.first.toString(Qt::ISODate)}})
                               .toInt();
        if (expect > wholeRowsCap) {
            tenYearNote(QStringLiteral("line report %1 over %2: %3 rows, more than the %4 read whole here").arg(QString::fromLatin1(form), QString::fromLatin1(range.second)).arg(expect).arg(wholeRowsCap));
            continue;
        }
        runLineReport(screen, range.first, last, false);  // warms caches up
        QVector<double> first, whole;
        LineReportRun r;
        for (int i = 0; i < 3; ++i) {
            r = runLineReport(screen, range.first, last, false);
            first << r.firstMs;
            whole << r.wholeMs;
        }
        tenYearLine(QStringLiteral("line report %1 over %2 at %3 lines: first rows shown (%4 rows)")
                        .arg(QString::fromLatin1(form), QString::fromLatin1(range.second)).arg(lines).arg(r.rows),
                    median(first), 1000);
        tenYearLine(QStringLiteral("line report %1 over %2 at %3 lines: all %4 rows in").arg(QString::fromLatin1(form), QString::fromLatin1(range.second)).arg(lines).arg(r.rows),
                    median(whole), 2000);
        tenYearNote(QStringLiteral("line report %1 over %2 at %3 lines: heap held while open %4, resident peak while read %5 "
                                   "above the start (%6 bytes a row)")
                        .arg(QString::fromLatin1(form), QString::fromLatin1(range.second)).arg(lines)
                        .arg(megabytes(r.heldKb), megabytes(r.peakGrowthKb))
                        .arg(r.rows ? r.heldKb * 1024 / r.rows : 0));
    }
    screen.q1->close();
    QApplication::processEvents();

    // Every date: with its totals where the rows fit the cap (the totals
    // pass reads every row), otherwise stopped once its first rows show.
    const bool whole = lines <= wholeRowsCap;
    const LineReportRun r = runLineReport(screen, kTenYearFirstDay, last, !whole);
    tenYearLine(QStringLiteral("line report %1 over every date at %2 lines: first rows shown").arg(QString::fromLatin1(form)).arg(lines),
                r.firstMs, 1000);
    if (whole) {
        tenYearLine(QStringLiteral("line report %1 over every date at %2 lines: all %3 rows in").arg(QString::fromLatin1(form)).arg(lines).arg(r.rows),
                    r.wholeMs, 2000);
        tenYearNote(QStringLiteral("line report %1 over every date at %2 lines: heap held while open %3, resident peak while read %4 "
                                   "above the start, program peak %5")
                        .arg(QString::fromLatin1(form)).arg(lines)
                        .arg(megabytes(r.heldKb), megabytes(r.peakGrowthKb), megabytes(statusKb("VmHWM"))));
        tenYearNote(QStringLiteral("line report %1 over every date: the list holds %2 of the %3 rows until scrolled")
                        .arg(QString::fromLatin1(form)).arg(screen.q1->recordCount()).arg(r.rows));
    } else {
        tenYearNote(QStringLiteral("line report %1 over every date at %2 lines: totals not waited for (more than %3 rows); "
                                   "the list holds %4 rows, heap held while open %5, peak while its first rows were read %6, "
                                   "program peak %7")
                        .arg(QString::fromLatin1(form)).arg(lines).arg(wholeRowsCap).arg(screen.q1->recordCount())
                        .arg(megabytes(r.heldKb), megabytes(r.peakGrowthKb), megabytes(statusKb("VmHWM"))));
    }
    screen.q1->close();
}

// The product sales summary, as "查询" shows it: the first rows on the grid
// and the last row in; three runs after a first one that warms the caches
// up, or that one alone where it takes long. Over every date; of customers:
// "客户2" names every eleventh or so of the regulars (客户2, 客户20…,
// 客户2xxxx), whose figures hardly fold, and the walk-in customer 默认客户
// holds two fifths of the lines, also over years cut by whole months. Beside
// each the select read bare on the same connection, in its order and
// without it (what the totals pass groups and joins).
void timeProductSummary(Db &db)
{
    FakeDesktop desktop;
    const int lines = count(db, QStringLiteral("销售明细"));
    const int kept = count(db, QStringLiteral("商品销售日汇总"));
    const struct {
        const char *name;
        QString customer;
        QDate from = QDate(2019, 1, 1), to = QDate(2026, 12, 31);
    } cases[] = {{"all bills", QString()},
                 {"all bills of customer 客户2", QStringLiteral("客户2")},
                 {"all bills of the walk-in customer 默认客户", QStringLiteral("默认客户")},
                 {"the walk-in customer 默认客户 from 2021-02-01 to 2023-11-30 (22 months and a year)", QStringLiteral("默认客户"),
                  QDate(2021, 2, 1), QDate(2023, 11, 30)},
                 {"the walk-in customer 默认客户 from 2021-02-15 to 2021-12-20 (10 months and 21 days)", QStringLiteral("默认客户"),
                  QDate(2021, 2, 15), QDate(2021, 12, 20)}};
    for (const auto &c : cases) {
        ReportScreen screen(*findReportSpec(QStringLiteral("TYspxshzfrm")));
        screen.resize(1200, 700);
        screen.show();
        QApplication::processEvents();
        screen.dt1->setDate(c.from);
        screen.dt2->setDate(c.to);
        screen.com1->setCurrentIndex(0);
        screen.f1->setEditText(c.customer);
        FirstRowsClock clock(screen);
        QVector<double> first, whole;
        for (int run = 0; run < 4; ++run) {
            clock.start();
            screen.b1Click();
            screen.g1->view()->viewport()->repaint();
            if (run == 0 && clock.elapsedMs() > 5000) {
                whole << clock.elapsedMs();
                first << clock.firstShown();
                break;
            }
            if (run > 0) {
                whole << clock.elapsedMs();
                first << clock.firstShown();
            }
        }
        const QString name = QStringLiteral("product summary %1 over %2 sales lines (%3 kept rows; %4 rows)")
                                 .arg(QString::fromUtf8(c.name)).arg(lines).arg(kept).arg(screen.resultRows());
        tenYearLine(name + QStringLiteral(": first rows"), median(first), 1000);
        tenYearLine(name + QStringLiteral(": all rows"), median(whole), 2000);
        if (first.size() > 1) {
            Floor floor(db);
            const QString sql = screen.lastSql();
            const double ordered = medianOf(3, [&] { floor.select(sql, screen.q1->params()); });
            const qsizetype orderAt = sql.lastIndexOf(QStringLiteral(" order by "));
            const double unordered =
                orderAt < 0 ? 0 : medianOf(3, [&] { floor.select(sql.left(orderAt), screen.q1->params()); });
            tenYearNote(name + QStringLiteral(": its bare select %1 ms, without its order by %2 ms")
                                   .arg(ordered, 0, 'f', 1)
                                   .arg(unordered, 0, 'f', 1));
        }
    }
}

// The receivables: the ledger of customers' open bills as "查询客户欠款"
// opens it, and the report of open receivables over every date.
void timeReceivables(Db &db)
{
    FakeDesktop desktop;
    Session &s = session();
    const int open = db.scalar(QStringLiteral("select count(*) as n from 财_借贷表 where 结算=0")).toInt();
    const int rows = count(db, QStringLiteral("财_借贷表"));
    {
        s.gFormMode = 1;
        int listed = 0;
        const double ms = medianOf(3, [&] {
            OpenBillsLedgerScreen w;
            w.show();
            QApplication::processEvents();
            listed = w.q1->recordCount();
        });
        s.gFormMode = 0;
        tenYearLine(QStringLiteral("receivables ledger TMLoanfrm customers' open bills (%1 of %2 ledger rows)").arg(listed).arg(rows), ms,
                    1000);
    }
    {
        ReportScreen screen(*findReportSpec(QStringLiteral("TYxswskfrm")));
        screen.resize(1200, 700);
        screen.show();
        QApplication::processEvents();
        int listed = 0;
        const double ms = medianOf(3, [&] {
            screen.b1Click();
            listed = screen.resultRows();
        });
        tenYearLine(QStringLiteral("report TYxswskfrm open receivables, every date (%1 rows; %2 open of %3)").arg(listed).arg(open).arg(rows),
                    ms, 2000);
    }
}

}  // namespace

bool wantsTenYearBench(const QStringList &args) { return args.contains(QStringLiteral("--ten-year")); }

int runTenYearBench(const QStringList &args)
{
    QString file;
    int products = 300000, bills = 2000000, lines = 20000000, walkIn = -1, wholeRowsCap = 1100000, customers = 0;
    QStringList only;
    for (int i = 1; i < args.size(); ++i) {
        int *target = args[i] == QLatin1String("--products")     ? &products
                      : args[i] == QLatin1String("--bills")      ? &bills
                      : args[i] == QLatin1String("--lines")      ? &lines
                      : args[i] == QLatin1String("--walk-in")    ? &walkIn
                      : args[i] == QLatin1String("--whole-rows") ? &wholeRowsCap
                      : args[i] == QLatin1String("--customers")  ? &customers
                                                                 : nullptr;
        if (target && i + 1 < args.size()) {
            bool ok = false;
            *target = args[++i].toInt(&ok);
            if (!ok || *target < 1) {
                std::printf("tavk-bench --ten-year: %s needs a positive number\n", qPrintable(args[i - 1]));
                return 2;
            }
        } else if (args[i] == QLatin1String("--ten-year") && i + 1 < args.size()) {
            file = args[++i];
        } else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            only = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            std::printf("tavk-bench --ten-year FILE [--products N] [--bills B] [--lines L] [--walk-in W] [--whole-rows R] [--customers K] [--only PARTS]\n"
                        "  Makes FILE (SQLite) once when it is missing: N products (default 300000), B sales\n"
                        "  bills (default 2000000, 2B/5 of the walk-in customer), L lines and movements\n"
                        "  (default 20000000), the credit bills' receivables and the kept sales figures;\n"
                        "  later runs reuse it (the timed saves add a few bills to it). Then times, each\n"
                        "  beside its limit: opening every document screen (screens), a scan and a save in\n"
                        "  the sales bill (salesbill), the line report's first rows and memory\n"
                        "  (linereport; a report of more than R rows, default 1100000, is stopped after\n"
                        "  its first rows), the product sales summary (productsummary) and the\n"
                        "  receivables ledger (receivables). --only names the parts, comma-separated.\n"
                        "  --customers tops the file's customers and suppliers up to K each first.\n");
            return args[i] == QLatin1String("--help") ? 0 : 2;
        }
    }
    if (file.isEmpty())
        return 2;
    if (walkIn < 0)
        walkIn = bills * 2 / 5;
    walkIn = std::min(walkIn, bills);
    auto want = [&](const char *part) { return only.isEmpty() || only.contains(QLatin1String(part)); };

    int rc = 0;
    try {
        if (!QFileInfo::exists(file))
            makeTenYearFile(file, products, bills, walkIn, lines);
        DataModule dm;
        setDM(&dm);
        dm.Connection1 = Db::open(QStringLiteral("Connection1"), DbParams::sqlite(file));
        Db &db = *dm.Connection1;
        if (customers > 0)
            generatePartners(db, customers);
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        // What the file holds now (earlier runs' saves included).
        products = count(db, QStringLiteral("商品资料"));
        lines = count(db, QStringLiteral("销售明细"));
        tenYearNote(QStringLiteral("engine: SQLite; file %1 (%2 MB): %3 products, %4 sales bills, %5 sales lines, %6 movements, "
                                   "%7 kept sales figures, %8 ledger rows")
                        .arg(file).arg(QFileInfo(file).size() / (1024 * 1024)).arg(products)
                        .arg(count(db, QStringLiteral("销售主表"))).arg(lines)
                        .arg(count(db, QStringLiteral("商品流通表"))).arg(count(db, QStringLiteral("商品销售日汇总")))
                        .arg(count(db, QStringLiteral("财_借贷表"))));
        tenYearNote(QStringLiteral("%1 customers, %2 suppliers")
                        .arg(count(db, QStringLiteral("Quenda_客户资料"))).arg(count(db, QStringLiteral("供货商资料"))));
        tenYearSession();
        dm.OpenAllLookups();
        if (want("screens"))
            timeDocumentScreens();
        if (want("salesbill")) {
            // The floor writes its bills under fixed numbers: an earlier
            // run's go first (the program's own saves draw new numbers).
            {
                Transaction tx(db);
                for (const auto &t : {std::pair<const char *, const char *>{"销售明细", "单号"}, {"销售主表", "销售单号"},
                                      {"商品流通表", "单号"}, {"财_审核", "单号"}, {"财_借贷表", "单号"}})
                    db.exec(QStringLiteral("delete from %1 where %2 like 'FLOOROUT%'").arg(QString::fromUtf8(t.first), QString::fromUtf8(t.second)));
                tx.commit();
            }
            Floor floor(db);
            runSalesBillTimings(db, products, floor);
            tenYearSession();
        }
        if (want("linereport"))
            timeLineReports(db, lines, wholeRowsCap);
        if (want("productsummary"))
            timeProductSummary(db);
        if (want("receivables"))
            timeReceivables(db);
        // The resident pages count the data file's pages the readers map
        // (the page cache's, given back under pressure) beside the
        // program's own memory: both are printed.
        tenYearNote(QStringLiteral("program peak memory (VmHWM since the last report's start) %1, now %2: "
                                   "%3 of the data file mapped, %4 the program's own, heap in use %5")
                        .arg(megabytes(statusKb("VmHWM")), megabytes(statusKb("VmRSS")), megabytes(statusKb("RssFile")),
                             megabytes(statusKb("RssAnon")), megabytes(heapBytes() / 1024)));
        setDM(nullptr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tavk-bench: %s\n", e.what());
        rc = 1;
    }
    return rc;
}

}  // namespace tavk::bench
