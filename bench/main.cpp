// tavk-bench: makes a fresh main database (SQLite, or PostgreSQL with --pg)
// with synthetic data and times what a shop feels. Prints one line per
// timing:
//     name: median X ms, floor Y ms, ratio Z
// where the floor is the same database work sent bare (bench/floor.h), or
//     name: median X ms (limit Y ms)
// for the screens that have no bare counterpart. It is a report: the exit
// code is 0 whatever the figures (1 only when the run fails).
//
//     tavk-bench [--products N] [--bills B] [--walk-in W] [--movements M] [--ledger L] [--cashflow C] [--only PARTS] [--pg "host=.. user=.. password=.."]
//     tavk-bench --ten-year FILE ... (bench/ten_year_bench.h)
#include "bench/floor.h"
#include "platform/reader_lanes.h"
#include "bench/generator.h"
#include "bench/login_bench.h"
#include "bench/navigation_bench.h"
#include "bench/pos_bench.h"
#include "bench/return_bench.h"
#include "bench/purchase_reports_bench.h"
#include "bench/product_summary_bench.h"
#include "bench/report_bench.h"
#include "bench/stock_reports_bench.h"
#include "bench/finance_reports_bench.h"
#include "bench/sales_reports2_bench.h"
#include "bench/sales_bill_bench.h"
#include "bench/stock_taking_bench.h"
#include "bench/stock_document_bench.h"
#include "bench/ten_year_bench.h"
#include "bench/cash_book_bench.h"
#include "bench/settlement_bench.h"
#include "core/services/data_module.h"
#include "core/services/sales_figures.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/more_rows.h"
#include "platform/desktop_fake.h"
#include "schema/schema.h"
#include "sales/sales_bill_screen.h"
#include "stock/product_catalogue_screen.h"
#include "stock/purchase_receipt_screen.h"

#include "platform/local_time_zone.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tavk;
using namespace tavk::bench;

namespace {

void report(const QString &name, double ms, double limit)
{
    if (limit > 0)
        std::printf("%s: median %.1f ms (limit %.0f ms)\n", name.toUtf8().constData(), ms, limit);
    else
        std::printf("%s: %.1f ms\n", name.toUtf8().constData(), ms);
    std::fflush(stdout);
}

// Saving a purchase receipt of 100 lines through its screen: lines, header,
// stock movements, latest prices and the payable in one transaction. Only
// the save is timed; each run starts a new bill and enters its lines first.
double receiptSaveMs(Db &db, int products, int runs, Floor &floor, double *floorMs)
{
    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gToday = QDate::currentDate();
    s.gTodayText = s.gToday.toString(Qt::ISODate);
    s.gDefaultWarehouseId = 1;
    s.gPayableDays = 30;
    // A supplier and a buyer of our own, after whatever the generator made.
    const int supplier = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 供货商资料")).toInt();
    const int buyer = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 雇员资料")).toInt();
    db.exec(QStringLiteral("insert into 供货商资料 (编号,名称) values (:a,'测试供应商')"), {{QStringLiteral("a"), supplier}});
    db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,标志,离职) values (:a,'测试员',-1,0)"), {{QStringLiteral("a"), buyer}});
    DM()->OpenAllLookups();

    FakeDesktop desk;
    PurchaseReceiptScreen w;
    w.show();
    QVector<double> ms;
    for (int run = 0; run <= runs; ++run) {
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        h->setValue(QStringLiteral("进货商编号"), supplier);
        h->setValue(QStringLiteral("收货人编号"), buyer);
        DataSet *l = w.lineQuery();
        for (int i = 0; i < 100; ++i) {
            l->append();
            l->setValue(QStringLiteral("单号"), w.currentNumber());
            l->setValue(QStringLiteral("商品编号"), 1 + (run * 100 + i) * 7 % products);
            l->setValue(QStringLiteral("数量"), Money(1 + i % 5).toVariant());
            l->setValue(QStringLiteral("单位编号"), 0);
            l->setValue(QStringLiteral("商品价格"), Money(10 + i % 13).toVariant());
            l->setValue(QStringLiteral("订单号"), QStringLiteral("-"));
            l->post();
        }
        desk.messages().expectQuestion(QStringLiteral("是否新增进货单"), true).expectInformation(QStringLiteral("新增成功"));
        QElapsedTimer t;
        t.start();
        w.AddButtonClick();
        const double took = t.nsecsElapsed() / 1e6;
        if (w.editState() != 0)
            throw DbError("purchase receipt was not saved");
        if (run > 0)  // the first one warms caches up
            ms << took;
    }
    // The floor writes the same rows for products of the same spread.
    QVector<double> bare;
    for (int run = 0; run <= runs; ++run) {
        QVector<int> ids;
        for (int i = 0; i < 100; ++i)
            ids << 1 + ((runs + 1 + run) * 100 + i) * 7 % products;
        const double took = floor.receipt(QStringLiteral("FLOORIN%1").arg(run), ids);
        if (run > 0)
            bare << took;
    }
    *floorMs = median(bare);
    return median(ms);
}

void usage()
{
    std::printf("tavk-bench [--products N] [--bills B] [--walk-in W] [--movements M] [--ledger L] [--cashflow C] [--customers K] [--reports-only] [--only PARTS] [--pg KEYWORDS] [--keep] [--reuse DB]\n"
                "  Makes a fresh database with N synthetic products (default 1000000), B sales\n"
                "  bills (default N/20) of which W belong to the walk-in customer (default\n"
                "  2B/5), M bill lines and movement rows (default N), L open-bill rows\n"
                "  (default N), and prints the median\n"
                "  time of each operation beside the bare floor of the same database work.\n"
                "  --customers tops the customers and suppliers up to K each for the login part\n"
                "  (against 100 in its small database).\n"
                "  --pg runs on a fresh database of that PostgreSQL server (libpq keywords),\n"
                "  dropped afterwards; without it on a temporary SQLite file.\n"
                "  --reports-only times only the report screens.\n"
                "  --keep leaves the database made (its name or file is printed); --reuse DB\n"
                "  times on such a database (a database of the --pg server, or a SQLite file)\n"
                "  instead of making one; give the --products it was made with.\n"
                "  --only times only the parts named, comma-separated, of: search, catalogue,\n"
                "  login, receipt, salesbill, stockdoc, return, stocktaking, settlement, cashbook,\n"
                "  navigation, pos, reports, linereports (the line reports alone),\n"
                "  stockreports, financereports, salesreports2, purchasereports,\n"
                "  productsummary (the product sales summary over its kept figures).\n"
                "tavk-bench --ten-year FILE [--help]: a shop's file after years of trade, made once and reused.\n");
}

// The offscreen platform warns on every window it shows; the figures are
// what this program prints.
void quietOffscreen(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (msg.contains(QLatin1String("propagateSizeHints")) || msg.contains(QLatin1String("does not support raise()")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, QMessageLogContext(), msg)));
}

}  // namespace

int main(int argc, char **argv)
{
    // The screens are timed as widgets; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    readLocalTimeZoneOnce();
    QApplication app(argc, argv);
    if (bench::wantsTenYearBench(app.arguments()))
        return bench::runTenYearBench(app.arguments());
    int products = 1000000, bills = -1, walkIn = -1, movements = -1, ledger = -1, cashFlow = -1, customers = 0;
    QString pg;
    bool reportsOnly = false, keep = false;
    QString reuse;
    QStringList only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        int *target = args[i] == QLatin1String("--products")    ? &products
                      : args[i] == QLatin1String("--bills")     ? &bills
                      : args[i] == QLatin1String("--walk-in")   ? &walkIn
                      : args[i] == QLatin1String("--movements") ? &movements
                      : args[i] == QLatin1String("--ledger")    ? &ledger
                      : args[i] == QLatin1String("--cashflow")  ? &cashFlow
                      : args[i] == QLatin1String("--customers") ? &customers
                                                                : nullptr;
        if (target && i + 1 < args.size()) {
            bool ok = false;
            *target = args[++i].toInt(&ok);
            if (!ok || *target < 1) {
                usage();
                return 2;
            }
        } else if (args[i] == QLatin1String("--keep")) {
            keep = true;
        } else if (args[i] == QLatin1String("--reuse") && i + 1 < args.size()) {
            reuse = args[++i];
        } else if (args[i] == QLatin1String("--reports-only")) {
            reportsOnly = true;
        } else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            only = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (args[i] == QLatin1String("--pg") && i + 1 < args.size()) {
            pg = args[++i];
        } else {
            usage();
            return args[i] == QLatin1String("--help") ? 0 : 2;
        }
    }
    if (bills < 0)
        bills = std::max(1, products / 20);
    if (walkIn < 0)
        walkIn = bills * 2 / 5;
    walkIn = std::min(walkIn, bills);
    if (movements < 0)
        movements = products;
    if (ledger < 0)
        ledger = products;
    if (cashFlow < 0)
        cashFlow = products;

    QTemporaryDir dir;
    DbParams server;
    QString benchDb;
    int rc = 0;
    try {
        DataModule dm;
        setDM(&dm);
        if (pg.isEmpty()) {
            const QString file = reuse.isEmpty() ? dir.path() + QStringLiteral("/bench.db") : reuse;
            if (keep)
                dir.setAutoRemove(false);
            if (keep || !reuse.isEmpty())
                std::printf("database: %s\n", qPrintable(file));
            dm.Connection1 = Db::open(QStringLiteral("Connection1"), DbParams::sqlite(file));
        } else {
            server = DbParams::fromPgKeywords(pg);
            if (server.database.isEmpty())
                server.database = QStringLiteral("postgres");
            DbParams p = server;
            if (reuse.isEmpty()) {
                benchDb = QStringLiteral("tavk_bench_%1").arg(QCoreApplication::applicationPid());
                auto admin = Db::open(QStringLiteral("bench_admin"), server);
                admin->execScript(QStringLiteral("CREATE DATABASE ") + benchDb + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0;"));
                p.database = benchDb;
            } else {
                p.database = reuse;
            }
            if (keep || !reuse.isEmpty())
                std::printf("database: %s\n", qPrintable(p.database));
            if (keep)
                benchDb.clear();
            dm.Connection1 = Db::open(QStringLiteral("Connection1"), p);
        }
        Db &db = *dm.Connection1;
        std::printf("engine: %s\n", db.isSqlite() ? "SQLite" : "PostgreSQL");
        printServerDurability(db);

        QElapsedTimer t;
        t.start();
        if (reuse.isEmpty()) {
            schema::create(db, schema::Target::Main);
            bench::generateProducts(db, products);
            report(QStringLiteral("generate %1 products").arg(products), t.nsecsElapsed() / 1e6, 0);
            t.restart();
            bench::generateSales(db, products, bills, walkIn, movements);
            {
                // The lines were written past the writers: count their kept
                // figures as the rebuild command does.
                QElapsedTimer k;
                k.start();
                const int rows = rebuildSalesFigures(db);
                report(QStringLiteral("count the kept sales figures (%1 rows)").arg(rows), k.nsecsElapsed() / 1e6, 0);
            }
            bench::settleAfterLoad(db);
            report(QStringLiteral("generate %1 sales bills (%2 of the walk-in customer), %3 lines and movements")
                       .arg(bills).arg(walkIn).arg(movements),
                   t.nsecsElapsed() / 1e6, 0);
        }
        // A part runs when --only names it, or when no --only is given (the
        // reports alone with --reports-only).
        auto want = [&](const char *part, bool report) {
            return only.isEmpty() ? report || !reportsOnly : only.contains(QLatin1String(part));
        };
        Floor floor(db);
        if (want("search", false)) {
        auto bareOfLastSearch = [&] {
            const QString sql = dm.Q_foundpro->sql();
            const DbParamList params = dm.Q_foundpro->params();
            return medianOf(20, [&] { floor.select(sql, params); });
        };

        // A scanned barcode, and fragments of a product word as a clerk
        // types them (two and three characters).
        const QString barcode = QStringLiteral("69%1").arg(10000000000LL + (products + 1) / 2, 11, 10, QLatin1Char('0'));
        {
            const double ms = medianOf(20, [&] { dm.FindProducts(barcode); });
            printTiming(QStringLiteral("FindProducts barcode"), ms, bareOfLastSearch());
        }
        for (const QString &fragment : {QStringLiteral("牛肉"), QStringLiteral("牛肉干"), QStringLiteral("可乐")}) {
            dm.FindProducts(fragment);
            const int hits = dm.Q_foundpro->recordCount();
            const double ms = medianOf(20, [&] { dm.FindProducts(fragment); });
            printTiming(QStringLiteral("FindProducts \"%1\" (%2 characters, %3 hits)").arg(fragment).arg(fragment.size()).arg(hits),
                        ms, bareOfLastSearch());
        }
        // A bill's entry line searches as typing pauses, from the first
        // character: its first rows (what the list shows at once), then
        // every hit read as when the list is scrolled to its end.
        // 茶, 酒, 油, 红茶 and 啤酒 crowd into a few categories far on in
        // the list.
        for (const QString &fragment : {QStringLiteral("牛"), QStringLiteral("茶"), QStringLiteral("酒"), QStringLiteral("k"),
                                        QStringLiteral("垫"), QStringLiteral("镜"), QStringLiteral("牛肉"), QStringLiteral("油"),
                                        QStringLiteral("红茶"), QStringLiteral("啤酒")}) {
            dm.FindProducts(fragment);
            const int first = dm.Q_foundpro->recordCount();
            const double ms = medianOf(10, [&] { dm.FindProducts(fragment); });
            report(QStringLiteral("name search \"%1\": first %2 rows").arg(fragment).arg(first), ms, 30);
            QElapsedTimer all;
            all.start();
            readAllRows(*dm.Q_foundpro);
            report(QStringLiteral("name search \"%1\": all %2 hits, read on").arg(fragment).arg(dm.Q_foundpro->recordCount()),
                   all.nsecsElapsed() / 1e6, 0);
        }
        // The same hits read whole in one select, every trigram a short
        // fragment begins ORed on SQLite: the shape the search had before it
        // read in pieces, for comparison (once: it may take seconds).
        for (const QString &fragment : {QStringLiteral("牛"), QStringLiteral("镜"), QStringLiteral("牛肉")}) {
            static const QString columns = QStringLiteral(
                "select 商品编号,条码助记,品名,类别,规格,产地,停用,进价,平均价,报价,贵宾价,一级价,单位,散单位,散比例,"
                "现有库存,保修备注,关联商品,条形码,打折 from 商品资料 where ");
            const QString like = QStringLiteral(
                "(条码助记 like :b escape '!' or 条码助记 like :m escape '!' or 品名 like :b escape '!')");
            DbParamList params = {{QStringLiteral("b"), containsPattern(fragment)}, {QStringLiteral("m"), mnemonicPattern(fragment)}};
            QString sql = columns + like;
            QElapsedTimer whole;
            whole.start();
            if (db.isSqlite()) {
                QStringList terms;
                const char32_t top = 0x10FFFF;
                for (const QVariantList &row : db.select(QStringLiteral("select term from 商品资料_检索词 where term>=:a and term<:z"),
                                                         {{QStringLiteral("a"), fragment},
                                                          {QStringLiteral("z"), fragment + QString::fromUcs4(&top, 1)}})
                                                   .rows)
                    terms << QLatin1Char('"') + row.value(0).toString() + QLatin1Char('"');
                params.append({QStringLiteral("q"), terms.isEmpty() ? QStringLiteral("\"\x01\x01\x01\"") : terms.join(QStringLiteral(" OR "))});
                sql = columns + QStringLiteral("商品编号 in (select rowid from 商品资料_检索 where 商品资料_检索 match :q) and ") + like;
            }
            const int hits = db.select(sql + QStringLiteral(" and 停用=0 order by 类别||'',品名"), params).size();
            report(QStringLiteral("name search \"%1\": whole list in one select as before (%2 hits)").arg(fragment).arg(hits),
                   whole.nsecsElapsed() / 1e6, 0);
        }

        // The sales bill's price history of a product for the walk-in
        // customer (the line entry runs it on every product picked): the
        // screen's statement, through the dataset, beside the bare select.
        {
            const int product = db.scalar(QStringLiteral("select m.商品编号 from 销售明细 m join 销售主表 n on n.销售单号=m.单号 "
                                                         "where n.客户编号=1 order by m.自动编号 limit 1"))
                                    .toInt();
            const QString before = QStringLiteral(
                "select m.单位编号,m.数量,m.商品价格,n.销售日期,p.单位 as 单位 from 销售明细 m "
                "cross join 销售主表 n left join 商品价格 p on p.编号=m.单位编号 "
                "where m.商品编号=:a and n.销售单号=m.单号 and n.客户编号=:b order by n.销售日期 desc limit 20");
            const QString history = SalesBillScreen::priceHistorySql();
            const DbParamList params = {{QStringLiteral("a"), product}, {QStringLiteral("b"), 1}};
            const double ms = medianOf(20, [&] { dm.OpenSQL(dm.Query, history, params); });
            const int lines = db.scalar(QStringLiteral("select count(*) from 销售明细 where 商品编号=:a"), {{QStringLiteral("a"), product}}).toInt();
            printTiming(QStringLiteral("sales bill price history, walk-in customer with %1 bills, product of %2 lines").arg(walkIn).arg(lines), ms,
                        medianOf(20, [&] { floor.select(history, params); }));
            report(QStringLiteral("sales bill price history as the whole lines were read before"),
                   medianOf(20, [&] { floor.select(before, params); }), 0);
        }
        }
        if (want("catalogue", false)) {

        // No screen opens the whole product list any more (the login, the
        // bills and the pickers read the rows they show); its cost stays
        // here as the figure of what they used to wait for.
        report(QStringLiteral("whole product list Q_Product, opened by no screen (%1 rows)").arg(products), medianOf(3, [&] {
                   dm.Q_Product->close();
                   dm.EnsureOpen(dm.Q_Product);
               }),
               0);

        // The product catalogue as it opens: its list and the offers of its
        // category, unit, loose-unit and quality-note boxes.
        report(QStringLiteral("open product catalogue ProductCatalogueScreen (%1 products)").arg(products), medianOf(3, [&] {
                   ProductCatalogueScreen screen;
                   screen.FormShow();
               }),
               1000);
        {
            // Each box reads its offers (its column's distinct values) as
            // it first drops down or takes the focus.
            ProductCatalogueScreen screen;
            screen.FormShow();
            for (FirstUseCombo *box : {screen.cb_find, screen.cb_dw, screen.cb_sdw, screen.cb_bx}) {
                const double ms = medianOf(3, [&] {
                    screen.loadOffers();
                    screen.readOffers(box);
                });
                report(QStringLiteral("product catalogue offers of %1 at its first use (%2 offered)")
                           .arg(box->objectName())
                           .arg(box->count()),
                       ms, 0);
            }
        }
        const QString fragment = QStringLiteral("牛肉");
        {
            // Typing a new product's name lists the products like it.
            session().gAutoMnemonic = 1;
            ProductCatalogueScreen screen;
            screen.FormShow();
            screen.AddButtonClick();
            report(QStringLiteral("product catalogue name hits \"%1\"").arg(fragment), medianOf(10, [&] {
                       screen.e_name->setText(fragment);
                       Q_EMIT screen.e_name->textEdited(fragment);
                   }),
                   50);
            screen.ModifyButtonClick();
        }
        {
            // The list's search box: name, mnemonic or barcode, with the
            // category box empty.
            ProductCatalogueScreen screen;
            screen.FormShow();
            screen.e_find->setText(fragment);
            screen.FindButtonClick();
            const int listed = screen.Qpro->recordCount();
            report(QStringLiteral("product catalogue list search \"%1\" (%2 listed)").arg(fragment).arg(listed),
                   medianOf(10, [&] { screen.FindButtonClick(); }), 100);
            // The query panel's "所有商品查询" lists the whole catalogue:
            // its first rows show at once, the rest follow.
            screen.R_every->setChecked(true);
            QElapsedTimer clock;
            QVector<double> firstRows;
            const QMetaObject::Connection shown = QObject::connect(screen.Qpro, &DataSet::afterOpen, [&] {
                firstRows << clock.nsecsElapsed() / 1e6;
            });
            report(QStringLiteral("product catalogue list all products (%1)").arg(products), medianOf(3, [&] {
                       clock.start();
                       screen.QueryButtonClick();
                   }),
                   0);
            QObject::disconnect(shown);
            report(QStringLiteral("product catalogue list all products: first rows"), median(firstRows), 100);
        }
        }
        if (want("receipt", false)) {
            double bare = 0;
            const double ms = receiptSaveMs(db, products, 9, floor, &bare);
            printTiming(QStringLiteral("save purchase receipt (100 lines)"), ms, bare);
        }
        if (want("salesbill", false))
            bench::runSalesBillTimings(db, products, floor);
        if (want("stockdoc", false))
            bench::runStockDocumentTimings(db, products);
        if (want("return", false))
            bench::runReturnTimings(db, products);
        if (want("stocktaking", false))
            bench::runStockTakingTimings(db, products);
        if (want("settlement", false))
            bench::runSettlementTimings(db, ledger, floor);
        if (want("cashbook", false))
            bench::runCashBookTimings(db, cashFlow, floor);
        if (want("navigation", false))
            bench::runNavigationCounterTimings(db, products);
        if (want("pos", false))
            bench::runPosTimings(db, products, floor);
        if (want("reports", true) || want("linereports", false))
            bench::runReportTimings(db, want("reports", true), true);
        if (want("stockreports", true))
            bench::runStockReportTimings(db);
        if (want("financereports", true))
            bench::runFinanceReportTimings(db, ledger);
        if (want("salesreports2", true))
            bench::runSalesReport2Timings(db);
        if (want("purchasereports", true))
            bench::runPurchaseReportTimings(db, products, movements);
        if (want("productsummary", true))
            bench::runProductSummaryTimings(db);
        // Last: its figure of the start as it was reads every growing list
        // whole (1,000,000 products, three times), and after such a load the
        // name searches timed next ran slower (one character: 23-110 ms
        // against 5-10 ms; why is not known yet). The other parts are timed
        // as a session that never read those lists meets them.
        if (want("login", false))
            bench::runLoginTimings(products, customers, server, dir.path());
        setDM(nullptr);
    } catch (const std::exception &e) {
        // Slow figures are still a report; a run that could not finish is not.
        std::fprintf(stderr, "tavk-bench: %s\n", e.what());
        rc = 1;
    }
    closeIdleReaders();
    if (!benchDb.isEmpty()) {
        try {
            auto admin = Db::open(QStringLiteral("bench_admin"), server);
            admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS ") + benchDb + QLatin1Char(';'));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tavk-bench: %s\n", e.what());
        }
    }
    return rc;
}
