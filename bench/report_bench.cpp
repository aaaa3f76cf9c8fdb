#include "bench/report_bench.h"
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
#include <QScrollBar>
#include <QTableView>
#include <cstdio>

namespace tavk::bench {

namespace {

void reportBenchLine(const QString &name, double ms, double limit)
{
    std::printf("%s: median %.1f ms (limit %.0f ms)\n", name.toUtf8().constData(), ms, limit);
    std::fflush(stdout);
}

}  // namespace

void runReportTimings(Db &db, bool summaries, bool lineReports)
{
    // The generated bills name salesperson 1: give him a row, as a shop has.
    if (db.scalar(QStringLiteral("select count(*) as n from 雇员资料 where 编号=1")).toInt() == 0)
        db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,离职,标志,shopid) values (1,'测试员',0,1,1)"));
    FakeDesktop desktop;
    Session &s = session();
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    const int lines = db.scalar(QStringLiteral("select count(*) as n from 销售明细")).toInt();
    // The summaries (and the bill list) over every bill; the line lists
    // are timed below at about 100,000 rows.
    for (const ReportSpec &spec : reportSpecs()) {
        if (!summaries)
            break;
        if (!spec.caption.contains(QStringLiteral("汇总")) && spec.formName != QLatin1String("TYkfxshmxfrm"))
            continue;
        ReportScreen screen(spec);
        screen.resize(1200, 700);
        screen.dt1->setDate(QDate(2019, 1, 1));
        screen.dt2->setDate(QDate(2026, 12, 31));
        int rows = 0;
        const double ms = medianOf(3, [&] {
            screen.b1Click();
            rows = screen.resultRows();
        });
        reportBenchLine(QStringLiteral("report %1 %2 over %3 sales lines (%4 rows)")
                            .arg(spec.formName, spec.caption).arg(lines).arg(rows),
                        ms, 2000);
    }
    // The line reports at about 100,000 rows: the bills are spread evenly
    // over 2,000 days from 2020-01-01.
    const int bills = db.scalar(QStringLiteral("select count(*) as n from 销售主表")).toInt();
    const int days = std::max(1, int(qint64(2000) * 100000 / std::max(1, lines)));
    for (const char *form : {"Tkfspxsmxfrm", "Tckxslrmsbfrm"}) {
        if (!lineReports)
            break;
        ReportScreen screen(*findReportSpec(QString::fromLatin1(form)));
        screen.resize(1200, 700);
        screen.show();
        QApplication::processEvents();
        screen.dt1->setDate(QDate(2020, 1, 1));
        screen.dt2->setDate(QDate(2020, 1, 1).addDays(days - 1));
        // The first rows are on the screen once the grid has painted the
        // first piece read; the rest follows while the window keeps painting.
        FirstRowsClock clock(screen);
        int rows = 0;
        QVector<double> first, whole;
        for (int run = 0; run <= 3; ++run) {  // the first run warms caches up
            clock.start();
            screen.b1Click();
            screen.g1->view()->viewport()->repaint();
            QApplication::processEvents();
            if (run > 0) {
                whole << clock.elapsedMs();
                first << clock.firstShown();
            }
            rows = screen.resultRows();
        }
        const double ms = median(first);
        reportBenchLine(QStringLiteral("line report %1 first rows shown (%2 rows of %3 bills; all rows in after %4 ms)")
                            .arg(QString::fromLatin1(form)).arg(rows).arg(bills)
                            .arg(median(whole), 0, 'f', 0),
                        ms, 1000);
        QScrollBar *bar = screen.g1->view()->verticalScrollBar();
        QElapsedTimer t;
        t.start();
        const int steps = 50;
        for (int i = 1; i <= steps; ++i) {
            bar->setValue(bar->maximum() * i / steps);
            screen.g1->view()->viewport()->repaint();
        }
        reportBenchLine(QStringLiteral("line report %1 scrolled to the end in %2 steps (%3 rows), per step")
                            .arg(QString::fromLatin1(form)).arg(steps).arg(rows),
                        t.nsecsElapsed() / 1e6 / steps, 50);
    }
}

}  // namespace tavk::bench
