/*
 * Times the product sales summary screen over several date ranges and filters, and sets each
 * result beside the bare select behind it. Each case gets a fresh ReportScreen, which is run four
 * times; the SQL and parameters left by its last run are then fed to Floor. Where that SQL reads
 * the shared sales figures source, the same select is also rewritten to read the day table alone,
 * to show what the coarser levels save. Other cases count the rows of the report's own filter
 * source instead.
 */
#include "bench/product_summary_bench.h"
#include "bench/first_rows_clock.h"

#include "bench/floor.h"
#include "core/services/sales_figures.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>

namespace tavk::bench {

void runProductSummaryTimings(Db &db)
{
    FakeDesktop desktop;
    Session &s = session();
    // Fixed dates keep the run independent of the computer's clock.
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gReportShopId = 0;
    const int lines = db.scalar(QStringLiteral("select count(*) as n from 销售明细")).toInt();
    const int kept = db.scalar(QStringLiteral("select count(*) as n from 商品销售日汇总")).toInt();
    // Read from the database so that the filter text matches a real row; it stays empty when
    // warehouse 1 is missing, and that case is then skipped.
    const QString warehouse = db.scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=1")).toString();
    struct Case {
        const char *name;
        int filter;
        QString text;
        // Cases that give no dates get this range, which is wider than the bills on both sides.
        QDate from = QDate(2019, 1, 1), to = QDate(2026, 12, 31);
    };
    // The bills run from 2020-01-01 over 2,000 days (to June 2025).
    const Case cases[] = {{"one year (2024)", 0, QString(), QDate(2024, 1, 1), QDate(2024, 12, 31)},
                          {"five years from mid-month (2020-03-15 to 2025-03-14)", 0, QString(), QDate(2020, 3, 15),
                           QDate(2025, 3, 14)},
                          {"all bills", 0, QString()},
                          {"all bills of warehouse 1", 1, warehouse},
                          {"all bills of customer 客户2", 0, QStringLiteral("客户2")},
                          {"five years from mid-month of customer 客户2", 0, QStringLiteral("客户2"), QDate(2020, 3, 15),
                           QDate(2025, 3, 14)}};
    for (const Case &c : cases) {
        if (c.filter == 1 && c.text.isEmpty())
            continue;  // no warehouse row to name
        ReportScreen screen(*findReportSpec(QStringLiteral("TYspxshzfrm")));
        screen.resize(1200, 700);
        screen.show();
        // Lets the pending show and layout events run now, so that they are not counted in the
        // first click.
        QApplication::processEvents();
        screen.dt1->setDate(c.from);
        screen.dt2->setDate(c.to);
        screen.com1->setCurrentIndex(c.filter);
        screen.f1->setEditText(c.text);
        FirstRowsClock clock(screen);
        QVector<double> first, whole;
        int rows = 0;
        // Run 0 is not recorded, which leaves three values for each median.
        for (int run = 0; run <= 3; ++run) {  // the first run warms caches up
            clock.start();
            screen.b1Click();
            // repaint() draws at once instead of queuing an update, so the painting falls inside
            // the measured time.
            screen.g1->view()->viewport()->repaint();
            if (run > 0) {
                whole << clock.elapsedMs();
                first << clock.firstShown();
            }
            rows = screen.resultRows();
        }
        Floor floor(db);
        // lastSql() and the parameters of q1 are those of the run just made, so this must come
        // after the loop above.
        const double bare = medianOf(3, [&] { floor.select(screen.lastSql(), screen.q1->params()); });
        // What the select reads, and the same select over the day figures
        // alone (as the summary read them before the coarser levels).
        QString dayOnly = screen.lastSql();
        // Both replacements look for exact text. If the wording of the report's SQL changes, they
        // leave it as it is and the comparison no longer reads the day table alone. The date
        // bounds are added here because the plain table, put in place of the source, brings none;
        // :a is included and :b is not.
        dayOnly.replace(salesFiguresSource(), QStringLiteral("商品销售日汇总"))
            .replace(QStringLiteral("d where 1=1"), QStringLiteral("d where d.日期 >= :a and d.日期 < :b"));
        if (!screen.lastSql().contains(salesFiguresSource())) {  // the customer's figures and edge lines
            const QString source = findReportSpec(QStringLiteral("TYspxshzfrm"))->filters1.value(0).source;
            // Counts the rows the source yields under the same parameters as the select, which
            // tells how much the select had to sum.
            const int read = db.scalar(QStringLiteral("select count(*) as n from ") + source + QStringLiteral(" x"), screen.q1->params()).toInt();
            std::printf("product summary %s over %d sales lines (%d kept day rows; %d rows): first rows median %.1f ms, "
                        "all rows median %.1f ms (limit 2000 ms), its bare select %.1f ms reading %d figure rows and lines\n",
                        c.name, lines, kept, rows, median(first), median(whole), bare, read);
            std::fflush(stdout);
            continue;
        }
        const int read = db.scalar(QStringLiteral("select count(*) as n from ") + salesFiguresSource() + QStringLiteral(" x"),
                                   screen.q1->params()).toInt();
        // The same half-open range as in dayOnly, so this count belongs to the time taken next.
        const int readBefore = db.scalar(QStringLiteral("select count(*) as n from 商品销售日汇总 where 日期 >= :a and 日期 < :b"),
                                         screen.q1->params()).toInt();
        const double bareBefore = medianOf(3, [&] { floor.select(dayOnly, screen.q1->params()); });
        std::printf("product summary %s over %d sales lines (%d kept day rows; %d rows): first rows median %.1f ms, "
                    "all rows median %.1f ms (limit 2000 ms), its bare select %.1f ms reading %d figure rows "
                    "(over the day figures alone: %.1f ms reading %d)\n",
                    c.name, lines, kept, rows, median(first), median(whole), bare, read, bareBefore, readBefore);
        // Sends each line out as its case ends, even when the output goes to a file.
        std::fflush(stdout);
    }
}

}  // namespace tavk::bench
