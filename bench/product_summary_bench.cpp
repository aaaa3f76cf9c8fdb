#include "bench/product_summary_bench.h"
#include "bench/first_rows_clock.h"

#include "bench/floor.h"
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
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gReportShopId = 0;
    const int lines = db.scalar(QStringLiteral("select count(*) as n from 销售明细")).toInt();
    const int kept = db.scalar(QStringLiteral("select count(*) as n from 商品销售日汇总")).toInt();
    const QString warehouse = db.scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=1")).toString();
    struct Case {
        const char *name;
        int filter;
        QString text;
    };
    const Case cases[] = {{"all bills", 0, QString()},
                          {"all bills of warehouse 1", 1, warehouse},
                          {"all bills of customer 客户2 (the lines)", 0, QStringLiteral("客户2")}};
    for (const Case &c : cases) {
        if (c.filter == 1 && c.text.isEmpty())
            continue;  // no warehouse row to name
        ReportScreen screen(*findReportSpec(QStringLiteral("TYspxshzfrm")));
        screen.resize(1200, 700);
        screen.show();
        QApplication::processEvents();
        screen.dt1->setDate(QDate(2019, 1, 1));
        screen.dt2->setDate(QDate(2026, 12, 31));
        screen.com1->setCurrentIndex(c.filter);
        screen.f1->setEditText(c.text);
        FirstRowsClock clock(screen);
        QVector<double> first, whole;
        int rows = 0;
        for (int run = 0; run <= 3; ++run) {  // the first run warms caches up
            clock.start();
            screen.b1Click();
            screen.g1->view()->viewport()->repaint();
            if (run > 0) {
                whole << clock.elapsedMs();
                first << clock.firstShown();
            }
            rows = screen.resultRows();
        }
        Floor floor(db);
        const double bare = medianOf(3, [&] { floor.select(screen.lastSql(), screen.q1->params()); });
        std::printf("product summary %s over %d sales lines (%d kept rows; %d rows): first rows median %.1f ms, "
                    "all rows median %.1f ms (limit 2000 ms), its bare select %.1f ms\n",
                    c.name, lines, kept, rows, median(first), median(whole), bare);
        std::fflush(stdout);
    }
}

}  // namespace tavk::bench
