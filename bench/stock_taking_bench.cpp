#include "bench/stock_taking_bench.h"

#include "bench/floor.h"
#include "core/services/session.h"
#include "core/services/data_module.h"
#include "platform/more_rows.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "platform/money.h"
#include "schema/schema.h"
#include "stock/stock_taking.h"
#include "stock/stock_taking_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace tavk::bench {

namespace {

// The processor time of this program so far (on SQLite the database's work
// too; on PostgreSQL the server's is not in it), in milliseconds.
double processorMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A new warehouse holding a stock row for `count` products spread evenly
// over the catalogue of `products` (every tenth of a million-product
// catalogue for 100,000; every product when the counts are equal).
int stockTakingBenchWarehouse(Db &db, int count, int products, const QString &name)
{
    const int id = db.scalar(QStringLiteral("select coalesce(max(仓库编号),0)+1 from 仓库资料")).toInt();
    const int step = qMax(1, products / qMax(1, count));
    Transaction tr(db);
    // Named with its number: a reused database keeps the warehouses of
    // earlier runs.
    db.exec(QStringLiteral("insert into 仓库资料 (仓库编号,仓库名字) values (:a,:b)"),
            {{QStringLiteral("a"), id}, {QStringLiteral("b"), name + QString::number(id)}});
    QVector<QVariantList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const int p = i * step;
        rows.append({p, id, Money(p % 50).toVariant()});
    }
    db.insertRows(QStringLiteral("仓库库存"), {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")},
                  rows);
    tr.commit();
    return id;
}

}  // namespace

void runStockTakingTimings(Db &db, int products)
{
    const Session &s = session();
    const StockTakingActor actor{QStringLiteral("测试"), 1, 1, s.gToday.isValid() ? s.gToday : QDate::currentDate(),
                                 QDateTime::currentDateTime(), 1};
    const int big = qMin(products, 100000);
    const int bigWarehouse = stockTakingBenchWarehouse(db, big, products, QStringLiteral("盘点大库"));
    const QString bigName = db.scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=:a"),
                                      {{QStringLiteral("a"), bigWarehouse}})
                                .toString();
    const QString shape = big == products ? QStringLiteral("the whole catalogue")
                                          : QStringLiteral("every %1th product of %2").arg(products / big).arg(products);
    // The warehouse's stock rows are new to the planner's statistics at
    // first (as after a day of receipts), then counted.
    for (const char *statistics : {"stale", "fresh"}) {
        if (QLatin1String(statistics) == QLatin1String("fresh"))
            db.execScript(QStringLiteral("ANALYZE;"));
        QVector<double> gen, genCpu;
        for (int run = 0; run < 4; ++run) {
            QElapsedTimer t;
            t.start();
            const double cpu = processorMs();
            generateStockTakingSheet(db, {bigWarehouse, QString(), StockFilter::All}, actor);
            if (run > 0) {
                gen << t.nsecsElapsed() / 1e6;
                genCpu << processorMs() - cpu;
            }
        }
        std::printf("generate stock-taking sheet (warehouse of %d products, %s, %s statistics): median %.1f ms, "
                    "processor %.1f ms (limit 2000 ms)\n",
                    big, qPrintable(shape), statistics, median(gen), median(genCpu));
        std::fflush(stdout);

        // What the clerk waits for: "盘点表生成" on the screen, the sheet made
        // and shown with every line, its totals and the grid fitted.
        QTemporaryDir dir;
        DataModule *dm = DM();
        DbPtr keptLocal = dm->Connection2;
        dm->Connection2 = Db::open(QStringLiteral("Connection2"), DbParams::sqlite(dir.path() + QStringLiteral("/local.db")));
        schema::create(*dm->Connection2, schema::Target::Local);
        dm->OpenAllLookups();
        FakeDesktop desk;
        QVector<double> shown, shownCpu, rest;
        int lines = 0;
        {
            StockTakingScreen w;
            w.show();
            w.FormShow();
            w.c1->setCurrentIndex(w.c1->findText(bigName));
            for (int run = 0; run < 4; ++run) {
                desk.messages().expectQuestion(QStringLiteral("是否生成盘点单"), true);
                QElapsedTimer t;
                t.start();
                const double cpu = processorMs();
                w.RzToolButton1Click();
                QApplication::processEvents();
                if (run > 0) {
                    shown << t.nsecsElapsed() / 1e6;
                    shownCpu << processorMs() - cpu;
                }
                // The rest of the lines, as scrolling to the end (or a
                // print) reads them.
                t.restart();
                readAllRows(*w.lineQuery());
                if (run > 0)
                    rest << t.nsecsElapsed() / 1e6;
                lines = w.lineQuery()->recordCount();
            }
        }
        const int stored = db.scalar(QStringLiteral("select count(*) from 仓库盘点明细 where 单号=(select max(盘点单号) from 仓库盘点主表)")).toInt();
        if (lines != stored || lines == 0)
            throw DbError(QStringLiteral("stock-taking screen showed %1 lines of %2").arg(lines).arg(stored));
        std::printf("stock-taking screen: generate and show a sheet of %d lines (%s statistics): median %.1f ms, "
                    "processor %.1f ms (limit 1000 ms)\n",
                    lines, statistics, median(shown), median(shownCpu));
        std::printf("stock-taking screen: the rest of its lines read in pieces: median %.1f ms\n", median(rest));
        std::fflush(stdout);
        dm->Connection2 = keptLocal;
    }

    const int lines = qMin(products, 10000);
    const int warehouse = stockTakingBenchWarehouse(db, lines, lines, QStringLiteral("盘点小库"));
    QVector<double> upd;
    for (int run = 0; run < 4; ++run) {
        const QString no = generateStockTakingSheet(db, {warehouse, QString(), StockFilter::All}, actor);
        // Every line counted one more than booked.
        db.exec(QStringLiteral("update 仓库盘点明细 set 数量=数量+1 where 单号=:a"), {{QStringLiteral("a"), no}});
        QElapsedTimer t;
        t.start();
        if (updateStockFromSheet(db, no, actor.today, actor) != SheetUpdate::Updated)
            throw DbError("stock-taking sheet was not updated");
        if (run > 0)
            upd << t.nsecsElapsed() / 1e6;
    }
    std::printf("update stock from a stock-taking sheet (%d lines): median %.1f ms (limit 3000 ms)\n", lines,
                median(upd));
    std::fflush(stdout);
}

}  // namespace tavk::bench
