/*
 * Rewrites the stock table to a known shape, then presses the query buttons of report screens and
 * prints the median time of each beside a limit. The session's date is fixed and the new stock
 * committed before the first screen is built, so the reports read settled data. The ledger part
 * picks one product that has movements and reuses it for its number, its name and its day. The
 * last timing calls the summary rebuild with no screen at all.
 */
#include "bench/stock_reports_bench.h"
#include "bench/first_rows_clock.h"

#include "bench/floor.h"
#include "bench/generator.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "reports/business_summary.h"
#include "reports/management_overview_screen.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"

#include <QComboBox>
#include <QDateEdit>
#include <cstdio>

namespace tavk::bench {

namespace {

// The limit is only printed, not compared, so a slow report does not stop the run.
void stockBenchLine(const QString &name, double ms, double limit)
{
    std::printf("%s: median %.1f ms (limit %.0f ms)\n", name.toUtf8().constData(), ms, limit);
    std::fflush(stdout);
}

}  // namespace

void runStockReportTimings(Db &db)
{
    FakeDesktop desktop;
    Session &s = session();
    // A fixed day, the end of the date ranges queried below, so the results do not hang on the day
    // the benchmark runs.
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gMachineNo = 1;
    s.gAllBranches = 1;
    // Every product in five warehouses.
    const int products = db.scalar(QStringLiteral("select count(*) as n from 商品资料")).toInt();
    {
        Transaction tx(db);
        // Adds just the missing ones of warehouses 2 to 5, so a reused database gets no second
        // copy; warehouse 1 must already be there.
        for (int w = 2; w <= 5; ++w)
            if (db.scalar(QStringLiteral("select count(*) as n from 仓库资料 where 仓库编号=:w"), {{QStringLiteral("w"), w}})
                    .toInt() == 0)
                db.exec(QStringLiteral("insert into 仓库资料(仓库编号,仓库名字,shopid) values (:w,:n,1)"),
                        {{QStringLiteral("w"), w}, {QStringLiteral("n"), QStringLiteral("分仓%1").arg(w)}});
        // Cleared first, so that repeated runs end with the same stock rows instead of piling up.
        db.exec(QStringLiteral("delete from 仓库库存"));
        // Quantities run from 0 to 49: product 48 in warehouse 3 gets 51 % 50 = 1, and product 47
        // there gets 0. The reports therefore meet rows with nothing in stock as well.
        db.exec(QStringLiteral("insert into 仓库库存(商品编号,仓库编号,数量) select p.商品编号,w.仓库编号,"
                               "(p.商品编号 + w.仓库编号) % 50 from 商品资料 p cross join 仓库资料 w "
                               "where w.仓库编号 between 1 and 5"));
        tx.commit();
        bench::settleAfterLoad(db);
    }
    const int stockRows = db.scalar(QStringLiteral("select count(*) as n from 仓库库存")).toInt();
    const int moves = db.scalar(QStringLiteral("select count(*) as n from 商品流通表")).toInt();
    // Each name must have a report spec, because the lookup's result is dereferenced straight
    // away.
    for (const char *form : {"TYkchzfrm", "TYkcmxfrm", "TYfckchzfrm", "TYkcbjhzfrm"}) {
        ReportScreen screen(*findReportSpec(QString::fromLatin1(form)));
        int rows = 0;
        // Made once and restarted before each click, so each of the three runs adds its own
        // first-rows time; their median is taken apart from that of the whole query.
        FirstRowsClock clock(screen);
        QVector<double> first;
        const double ms = medianOf(3, [&] {
            clock.start();
            screen.b1Click();
            first << clock.firstShown();
            rows = screen.resultRows();
        });
        stockBenchLine(QStringLiteral("report %1 %2 over %3 products, %4 stock rows (%5 rows)")
                           .arg(QString::fromLatin1(form), screen.spec().caption)
                           .arg(products)
                           .arg(stockRows)
                           .arg(rows),
                       ms, 2000);
        stockBenchLine(QStringLiteral("report %1: first rows shown").arg(QString::fromLatin1(form)), median(first), 100);
        std::fflush(stdout);  // a run stopped during the next report keeps the line
    }
    // The ledger of one product, as the catalogue opens it and as a query by
    // its name over all dates.
    {
        // Taken from the movement table and not from the catalogue, so the product has at least
        // one movement to list.
        const int product = db.scalar(QStringLiteral("select 商品编号 from 商品流通表 limit 1")).toInt();
        const QString name =
            db.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"), {{QStringLiteral("a"), product}}).toString();
        ReportScreen screen(*findReportSpec(QStringLiteral("TYkcldhw")));
        // Goes to the screen's dataset directly, past its date and name fields, and stops at the
        // newest 500 movements however many the product has.
        const QString sql = QStringLiteral(
            "select m.*,t.仓库名字 as 变动仓库,n.品名 as 商品名称 from 商品流通表 m "
            "left join 商品资料 n on n.商品编号=m.商品编号 left join 仓库资料 t on t.仓库编号=m.进出仓 "
            "where m.商品编号=:a and m.进出仓 in (select 仓库编号 from 仓库资料) order by m.日期 desc,m.编号 desc limit 500");
        int rows = 0;
        double ms = medianOf(10, [&] {
            DM()->OpenSQL(screen.q1, sql, {{QStringLiteral("a"), product}});
            rows = screen.resultRows();
        });
        stockBenchLine(QStringLiteral("movement ledger of one product from the catalogue over %1 movements (%2 rows)")
                           .arg(moves)
                           .arg(rows),
                       ms, 100);
        // Both dates set: a start after the screen's own end date is refused
        // without a query.
        screen.dt1->setDate(QDate(2000, 1, 1));
        screen.dt2->setDate(QDate(2026, 12, 31));
        screen.f1->setEditText(name);
        ms = medianOf(5, [&] {
            screen.b1Click();
            rows = screen.resultRows();
        });
        stockBenchLine(QStringLiteral("movement ledger by product name \"%1\", all dates, over %2 movements (%3 rows)")
                           .arg(name)
                           .arg(moves)
                           .arg(rows),
                       ms, 100);
        // Without this the name would still narrow the one-day query to a single product.
        screen.f1->setEditText(QString());
        // The first ten characters are the yyyy-MM-dd part, so a value with a time behind it
        // parses too. Reading it from one of the product's movements gives a day on which
        // something moved.
        const QDate day = QDate::fromString(
            db.scalar(QStringLiteral("select 日期 from 商品流通表 where 商品编号=:a"), {{QStringLiteral("a"), product}})
                .toString()
                .left(10),
            Qt::ISODate);
        screen.dt1->setDate(day);
        screen.dt2->setDate(day);
        ms = medianOf(5, [&] {
            screen.b1Click();
            rows = screen.resultRows();
        });
        stockBenchLine(QStringLiteral("movement ledger of one day (%1) over %2 movements (%3 rows)")
                           .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
                           .arg(moves)
                           .arg(rows),
                       ms, 100);
    }
    {
        ManagementOverviewScreen screen;
        screen.t1->setDate(QDate(2020, 1, 1));
        screen.t2->setDate(QDate(2026, 12, 31));
        double ms = medianOf(3, [&] { screen.b2Click(); });
        stockBenchLine(QStringLiteral("management overview 查询统计, all dates"), ms, 1000);
        ms = medianOf(3, [&] { screen.b5Click(); });
        stockBenchLine(QStringLiteral("management overview 本月 (as it opens)"), ms, 1000);
    }
    {
        const double ms = medianOf(3, [&] {
            rebuildBusinessSummary(db, 1, QDate(2020, 1, 1), QDate(2026, 12, 31));
        });
        stockBenchLine(QStringLiteral("finance and business summary rebuild, all dates"), ms, 1000);
    }
}

}  // namespace tavk::bench
