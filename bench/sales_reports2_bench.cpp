/*
 * Times seven sales reports on their screens, after copying the generated sales bills into the
 * POS, order, return and repair documents that these reports read. The copies are made first, and
 * the date ranges come from the earliest and latest sales bill. Each report found in the table
 * gets one screen, which runs over one month and then over the full span. A report with a work
 * table also has its rebuild timed alone. Results go to standard output as medians.
 */
#include "bench/sales_reports2_bench.h"
#include "bench/first_rows_clock.h"

#include "bench/floor.h"
#include "bench/generator.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "platform/more_rows.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTableView>
#include <cstdio>

namespace tavk::bench {

namespace {

// The documents these reports read besides the sales bills, copied from the
// generated sales so that their amounts and dates are spread alike: a POS
// bill per sales bill (the amounts the desk writes per line), a sales order
// per bill (every tenth still open), a return of every tenth bill and a
// completed repair job with the parts of another tenth.
void seedSalesReport2Documents(Db &db)
{
    // The copies and the employee row share one transaction, and settleAfterLoad runs only once
    // they are committed.
    Transaction tr(db);
    // Each group is filled only while its line table is empty, so another run on the same database
    // doesn't insert the documents twice.
    if (db.scalar(QStringLiteral("select count(*) as n from 销售POS明细")).toInt() == 0) {
        // substr(…,2) drops the first character of the bill number and a letter takes its place:
        // X00015 would become P00015. Header and lines must build the number the same way, or the
        // lines lose their header.
        db.exec(QStringLiteral(
            "insert into 销售POS主表(销售单号,输入日期,销售日期,客户编号,销售仓库,折扣金额,销售总额,收款员,实收金额,机号,shopid) "
            "select 'P'||substr(销售单号,2),输入日期,销售日期,客户编号,销售仓库,0,销售总额,1,销售总额,1,shopid from 销售主表"));
        db.exec(QStringLiteral(
            "insert into 销售POS明细(单号,商品编号,单位编号,数量,商品价格,进价,销售金额,进货金额) "
            "select 'P'||substr(单号,2),商品编号,单位编号,数量,商品价格,进价,round(数量*商品价格,4),round(数量*进价,4) "
            "from 销售明细"));
        // The POS headers above name cashier 1, so that operator needs a row.
        if (db.scalar(QStringLiteral("select count(*) as n from 操作员 where 编号=1")).toInt() == 0)
            db.exec(QStringLiteral("insert into 操作员(编号,操作员) values (1,'收银员')"));
    }
    if (db.scalar(QStringLiteral("select count(*) as n from 销售订单明细")).toInt() == 0) {
        // Bills whose number ends in 7 give the open orders. The lines below repeat the same test,
        // so header and lines agree: an open order has 0 delivered on every line, a finished one
        // its full quantity.
        db.exec(QStringLiteral(
            "insert into 销售订单主表(订单号,客户,开单日期,交货日期,输入日期,订单金额,业务员,完成,shopid) "
            "select 'D'||substr(销售单号,2),客户编号,销售日期,销售日期,输入日期,销售总额,销售员,"
            "case when 销售单号 like '%7' then 0 else 1 end,shopid from 销售主表"));
        db.exec(QStringLiteral(
            "insert into 销售订单明细(单号,商品编号,单位编号,数量,商品价格,进价,完成,完成数量) "
            "select 'D'||substr(单号,2),商品编号,单位编号,数量,商品价格,进价,"
            "case when 单号 like '%7' then 0 else 1 end,case when 单号 like '%7' then 0 else 数量 end from 销售明细"));
    }
    if (db.scalar(QStringLiteral("select count(*) as n from 销售退货明细")).toInt() == 0) {
        // Returns come from numbers ending in 0 and repairs from those ending in 5, so no bill
        // gives both.
        db.exec(QStringLiteral(
            "insert into 销售退货主表(单号,编号,退货日期,输入日期,仓号,经手人,金额,shopid) "
            "select 'T'||substr(销售单号,2),客户编号,销售日期,输入日期,销售仓库,销售员,销售总额,shopid from 销售主表 "
            "where 销售单号 like '%0'"));
        db.exec(QStringLiteral(
            "insert into 销售退货明细(单号,商品编号,单位编号,数量,商品价格,进价) "
            "select 'T'||substr(单号,2),商品编号,单位编号,数量,商品价格,进价 from 销售明细 where 单号 like '%0'"));
    }
    if (db.scalar(QStringLiteral("select count(*) as n from Quenda_销售明细")).toInt() == 0) {
        db.exec(QStringLiteral(
            "insert into Quenda_销售主表(单号,仓库,客户,金额,输入日期,销售日期,销售人) "
            "select 'A'||substr(销售单号,2),销售仓库,客户编号,销售总额,输入日期,销售日期,销售员 from 销售主表 "
            "where 销售单号 like '%5'"));
        db.exec(QStringLiteral(
            "insert into Quenda_销售明细(单号,商品编号,单位编号,数量,商品价格,进价) "
            "select 'A'||substr(单号,2),商品编号,单位编号,数量,商品价格,进价 from 销售明细 where 单号 like '%5'"));
        // The 'A' number ties the job to the parts bill inserted above. Jobs from numbers ending
        // in 05 stay unpaid: …105 gets 收款 0, …115 gets 1.
        db.exec(QStringLiteral(
            "insert into Quenda_维护资料(报障单号,维护单号,输入日期,报障日期,完成日期,完成,收款,客户编号,维护员,维护员ID,"
            "销售单号,shopid) select 'B'||substr(销售单号,2),'W'||substr(销售单号,2),输入日期,销售日期,销售日期,1,"
            "case when 销售单号 like '%05' then 0 else 1 end,客户编号,'测试员',1,'A'||substr(销售单号,2),shopid "
            "from 销售主表 where 销售单号 like '%5'"));
    }
    // The repair jobs name employee 1. The check stands outside the blocks above, so the row is
    // ensured even when the documents already exist.
    if (db.scalar(QStringLiteral("select count(*) as n from 雇员资料 where 编号=1")).toInt() == 0)
        db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,离职,标志,shopid) values (1,'测试员',0,1,1)"));
    tr.commit();
    settleAfterLoad(db);
}

void salesReport2Line(const QString &name, double ms)
{
    // The limit is only printed; nothing here compares the figure with it.
    std::printf("%s: median %.1f ms (limit 2000 ms)\n", name.toUtf8().constData(), ms);
    std::fflush(stdout);
}

}  // namespace

void runSalesReport2Timings(Db &db)
{
    FakeDesktop desktop;
    Session &s = session();
    // Fixed dates keep the session's day independent of the computer's clock.
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gMachineNo = 1;
    seedSalesReport2Documents(db);
    const int lines = db.scalar(QStringLiteral("select count(*) as n from 销售明细")).toInt();
    // Keeps the first ten characters, so a time after the date is dropped: "2020-03-05 10:20:00"
    // gives 2020-03-05.
    auto day = [&db](const char *sql) {
        return QDate::fromString(db.scalar(QString::fromUtf8(sql)).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    };
    const QDate first = day("select min(销售日期) as d from 销售主表");
    const QDate last = day("select max(销售日期) as d from 销售主表");
    struct Range {
        const char *name;
        QDate from, to;
    };
    // The month ends the day before the same day of the next one: from 2020-01-01 it runs to
    // 2020-01-31.
    const Range ranges[] = {{"one month", first, first.addMonths(1).addDays(-1)}, {"every day", first, last}};
    for (const char *form : {"TYxsndhzfrm", "TYsxmlhzfrm", "TGzlcfrm", "TYxsdjhzfrm", "TXposprotjfrm", "TXposlsfrm",
                             "Tposmxfrm"}) {
        const ReportSpec *spec = findReportSpec(QString::fromLatin1(form));
        if (!spec)
            continue;
        ReportScreen screen(*spec);
        screen.resize(1200, 700);
        // Shown before timing, because Qt's repaint() does nothing on a hidden widget.
        screen.show();
        QApplication::processEvents();
        // Every order state; the combined list over all documents, settled or not.
        if (!screen.stateButtons.isEmpty())
            (spec->rebuild ? screen.stateButtons.first() : screen.stateButtons.last())->setChecked(true);
        // The first rows are on the screen once the grid has painted the
        // first piece read (after the work table's rebuild, where there is
        // one); the rest follows while the window keeps painting.
        FirstRowsClock clock(screen);
        for (const Range &r : ranges) {
            screen.dt1->setDate(r.from);
            screen.dt2->setDate(r.to);
            if (spec->rebuild) {
                ReportRun run;
                run.first = r.from;
                run.last = r.to;
                run.filter1 = 0;
                run.filter2 = 0;
                run.state = 0;
                run.ticks = {true, true, true};
                run.machineNo = s.gMachineNo;
                // Called directly, without the screen, so this figure holds the rebuild alone.
                const double ms = medianOf(3, [&] { spec->rebuild(db, run); });
                salesReport2Line(QStringLiteral("report %1 work table rebuilt, %2, over %3 sales lines (%4 rows)")
                                     .arg(QString::fromLatin1(form), QString::fromUtf8(r.name)).arg(lines)
                                     .arg(db.scalar(QStringLiteral("select count(*) as n from 退货销售明细")).toInt()),
                                 ms);
            }
            int rows = 0;
            QVector<double> firstRows, whole, nextPiece;
            for (int run = 0; run <= 3; ++run) {  // the first run warms caches up
                // Started before the click, so the query counts too. repaint() paints at once
                // instead of waiting for the event loop, and processEvents() then handles what is
                // pending.
                clock.start();
                screen.b1Click();
                screen.g1->view()->viewport()->repaint();
                QApplication::processEvents();
                if (run > 0) {
                    whole << clock.elapsedMs();
                    firstRows << clock.firstShown();
                }
                rows = screen.resultRows();
                // The list scrolled past its first rows at once: where a
                // rebuild runs on behind them, the piece after them waits
                // for it.
                if (run > 0 && hasMoreRows(*screen.q1)) {
                    // Read after the whole time was stored, so this piece doesn't lengthen it. The
                    // clock isn't restarted: the figure counts from the click.
                    readMoreRows(*screen.q1);
                    nextPiece << clock.elapsedMs();
                }
            }
            salesReport2Line(QStringLiteral("report %1 %2, %3, over %4 sales lines (%5 rows): first rows shown")
                                 .arg(QString::fromLatin1(form), spec->caption, QString::fromUtf8(r.name)).arg(lines).arg(rows),
                             median(firstRows));
            salesReport2Line(QStringLiteral("report %1 %2, %3, over %4 sales lines (%5 rows): all rows in")
                                 .arg(QString::fromLatin1(form), spec->caption, QString::fromUtf8(r.name)).arg(lines).arg(rows),
                             median(whole));
            // The list stays empty when no timed run had rows left to read, and then there is no
            // median to print.
            if (!nextPiece.isEmpty())
                std::printf("report %s, %s: the piece after the first rows, scrolled to at once: median %.1f ms\n",
                            form, r.name, median(nextPiece));
        }
    }
}

}  // namespace tavk::bench
