/*
 * Fills the database with purchases if it has none, then times the purchase reports, the supplier
 * analysis and the item query on it. Generation is seeded and runs in one transaction; a database
 * that already holds purchase lines is timed as it stands. The screens are driven through their
 * own controls and click handlers, so a measured time covers the query and the filling of the
 * grid. For the analysis and the item query, an earlier form of the SQL is timed as well, on the
 * same data, for comparison.
 */
#include "bench/purchase_reports_bench.h"
#include "bench/first_rows_clock.h"

#include "bench/floor.h"
#include "bench/generator.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "reports/purchase_sales_query_screen.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "reports/supplier_purchase_analysis.h"
#include "platform/data_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableView>
#include <cstdio>

namespace tavk::bench {

namespace {

// Supplier numbers run from 100001 to 100200; the receipts below draw from exactly this range.
const int kPurchaseSuppliers = 200;
const int kPurchaseLinesPerReceipt = 10;
// With 2,000 receipts or more the last one falls on 2026-06-23, inside the range the reports ask
// for.
const int kPurchaseDays = 2000;  // from 2021-01-01

// The limit is only printed beside the median; going over it does not stop the run.
void purchaseBenchLine(const QString &name, double ms, double limit)
{
    std::printf("%s: median %.1f ms (limit %.0f ms)\n", name.toUtf8().constData(), ms, limit);
    std::fflush(stdout);
}

// Suppliers, warehouses, employees, receipts of ten lines each spread over
// kPurchaseDays, purchase returns and orders (a tenth each), in one
// transaction.
void generatePurchases(Db &db, int products, int lines)
{
    // The fixed seed makes the data repeatable for the same products and lines. Adding, removing
    // or reordering a draw changes every value drawn after it, and figures from earlier runs can
    // then no longer be compared.
    QRandomGenerator rng(20260303);
    Transaction t(db);
    QVector<QVariantList> rows;
    for (int i = 1; i <= kPurchaseSuppliers; ++i)
        rows << QVariantList{i + 100000, QStringLiteral("供应商%1号").arg(i), 0, 1};
    db.insertRows(QStringLiteral("供货商资料"), {"编号", "名称", "删除", "shopid"}, rows);
    rows.clear();
    for (int i = 1; i <= 5; ++i)
        rows << QVariantList{i + 100000, QStringLiteral("仓库%1").arg(i), 0, 1};
    db.insertRows(QStringLiteral("仓库资料"), {"仓库编号", "仓库名字", "删除", "shopid"}, rows);
    rows.clear();
    for (int i = 1; i <= 20; ++i)
        rows << QVariantList{i + 100000, QStringLiteral("采购员%1").arg(i), 0, 1, 1};
    db.insertRows(QStringLiteral("雇员资料"), {"编号", "名字", "离职", "标志", "shopid"}, rows);

    const QDate first(2021, 1, 1);
    // At least one receipt is made, even for fewer than ten lines.
    const int receipts = std::max(1, lines / kPurchaseLinesPerReceipt);
    QVector<QVariantList> headers, lineRows, orders, orderLines;
    for (int r = 0; r < receipts; ++r) {
        // Spreads the receipts evenly in date order: of 10,000 receipts five fall on each day, and
        // r = 7 gives 14,000 / 10,000 = 1, so 2021-01-02. The product is taken in 64 bits because
        // r * 2000 would overflow an int beyond about a million receipts.
        const QDate day = first.addDays(qint64(r) * kPurchaseDays / receipts);
        // The running number r makes it unique within the run, whatever the day: r = 7 on that day
        // gives J20210102000007.
        const QString no = QStringLiteral("J%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(r, 6, 10, QLatin1Char('0'));
        Money total;
        // The second test only matters when fewer than ten lines are asked for in all; otherwise
        // each receipt gets its full ten.
        for (int l = 0; l < kPurchaseLinesPerReceipt && r * kPurchaseLinesPerReceipt + l < lines; ++l) {
            const int product = 1 + int(rng.bounded(quint32(products)));
            // Whole quantities from 1 to 50, since the upper bound of bounded() is excluded.
            const Money qty = Money::fromRaw(qint64(1 + rng.bounded(50u)) * Money::Scale);
            // Prices from 1.00 to 1000.99, drawn in hundredths. Multiplying by Scale before
            // dividing by 100 keeps the cents: a draw of 12345 in all becomes 123.45.
            const Money price = Money::fromRaw(qint64(100 + rng.bounded(100000u)) * Money::Scale / 100);
            total += qty * price;
            lineRows << QVariantList{no, product, product, qty.toVariant(), price.toVariant()};
        }
        const int supplier = 100001 + int(rng.bounded(quint32(kPurchaseSuppliers)));
        // Warehouses and employees go round in turn, 5 and 20 of them, matching the numbers
        // inserted above. The discount is zero, so the amount payable equals the total.
        headers << QVariantList{no, day.startOfDay(), day.startOfDay(), supplier, 100001 + r % 5, 100001 + r % 20,
                                total.toVariant(), Money().toVariant(), total.toVariant(), 1};
        // Every tenth receipt also yields an order with the same supplier, products, quantities
        // and total. Of these a third are finished: r = 0 and 30 are, 10 and 20 are not.
        if (r % 10 == 0) {
            const QString order = QStringLiteral("K%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(r, 6, 10, QLatin1Char('0'));
            orders << QVariantList{order, supplier, day.startOfDay(), day.addDays(10).startOfDay(), total.toVariant(),
                                   r % 3 == 0 ? 1 : 0, 0, 1};
            // Takes the lines just appended for this receipt from the end of lineRows, so the
            // order has to be built before the batch below is written and cleared. l[1], l[3] and
            // l[4] are the product, quantity and price.
            for (const QVariantList &l : lineRows.mid(lineRows.size() - kPurchaseLinesPerReceipt))
                // Unit 0: the product's own unit (the column is a small integer).
                orderLines << QVariantList{order, l[1], 0, l[3], l[4], 0, Money().toVariant()};
        }
        // Tested only between receipts, so a header and its lines go out in the same batch. The
        // last receipt forces out whatever remains.
        if (lineRows.size() >= 50000 || r == receipts - 1) {
            db.insertRows(QStringLiteral("进货主表"),
                          {"进货单号", "进货日期", "输入日期", "进货商编号", "仓库编号", "收货人编号", "进货金额", "折扣金额",
                           "应付金额", "shopid"},
                          headers);
            db.insertRows(QStringLiteral("进货明细"), {"单号", "商品编号", "单位编号", "数量", "商品价格"}, lineRows);
            db.insertRows(QStringLiteral("进货订单主表"),
                          {"订单号", "客户", "开单日期", "交货日期", "订单金额", "完成", "终止", "shopid"}, orders);
            db.insertRows(QStringLiteral("进货订单明细"), {"单号", "商品编号", "单位编号", "数量", "商品价格", "完成", "完成数量"},
                          orderLines);
            // All four lists are emptied together; one left filled would have its rows inserted
            // again with the next batch.
            headers.clear();
            lineRows.clear();
            orders.clear();
            orderLines.clear();
        }
    }
    // Nothing is kept unless this is reached, so a broken-off generation does not leave part of
    // the purchases to be taken for a finished set by a later run.
    t.commit();
}

}  // namespace

void runPurchaseReportTimings(Db &db, int products, int lines)
{
    QElapsedTimer gen;
    gen.start();
    // A kept file (--keep, then --reuse) already holds the purchases made by
    // an earlier run: they are timed as they are, not made a second time.
    const int held = db.scalar(QStringLiteral("select count(*) as n from 进货明细")).toInt();
    if (held == 0) {
        generatePurchases(db, products, lines);
        bench::settleAfterLoad(db);
    } else {
        // The labels below then state the number of lines really in the file instead of the number
        // asked for.
        lines = held;
    }
    std::printf("%s %d purchase lines: %.1f ms\n", held == 0 ? "generate" : "reuse the file's", lines, gen.nsecsElapsed() / 1e6);
    std::fflush(stdout);

    FakeDesktop desktop;
    Session &s = session();
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gMachineNo = 1;
    // Covers every generated receipt day, so the date filter leaves none out.
    const QDate from(2021, 1, 1), to(2026, 12, 31);

    // Every report over every purchase line (the orders over all orders):
    // when the first rows are on the screen (the grid has painted the first
    // piece read) and when every row is in, footers and totals counted.
    for (const char *form : {"TYjhghshzfrm", "TYjhghsmxfrm", "Tspcghzbbfrm", "Tghscgfxfrm", "TYckxsmxfrm", "TYwrxsmxfrm"}) {
        ReportScreen screen(*findReportSpec(QString::fromLatin1(form)));
        screen.resize(1200, 700);
        screen.show();
        QApplication::processEvents();
        screen.dt1->setDate(from);
        screen.dt2->setDate(to);
        // Only a screen that has state buttons gets this setting; indexing the list on the others
        // would run past its end.
        if (!screen.stateButtons.isEmpty()) {
            screen.com0->setCurrentIndex(0);
            screen.stateButtons[3]->setChecked(true);  // every order
        }
        FirstRowsClock clock(screen);
        int rows = 0;
        QVector<double> first, whole;
        // As run 0 is not recorded, each median is taken from three runs.
        for (int run = 0; run <= 3; ++run) {  // the first run warms caches up
            clock.start();
            screen.b1Click();
            // Forces the grid to paint before the clock is read, instead of at some later pass of
            // the event loop.
            screen.g1->view()->viewport()->repaint();
            if (run > 0) {
                whole << clock.elapsedMs();
                first << clock.firstShown();
            }
            rows = screen.resultRows();
        }
        const QString name = QStringLiteral("purchase report %1 %2 over %3 purchase lines (%4 rows)")
                                 .arg(QString::fromLatin1(form), screen.spec().caption).arg(lines).arg(rows);
        purchaseBenchLine(name + QStringLiteral(": first rows shown"), median(first), 2000);
        purchaseBenchLine(name + QStringLiteral(": all rows in"), median(whole), 2000);
    }

    // The supplier analysis: one supplier's products rebuilt and shown.
    {
        ReportScreen screen(*findReportSpec(QStringLiteral("Tspcgxsfrm")));
        screen.dt1->setDate(QDate(2026, 1, 1));
        screen.dt2->setDate(to);
        // The closing 号 matters: as a text pattern, 供应商17 would also fit 供应商170号 to 供应商179号.
        screen.f1->setEditText(QStringLiteral("供应商17号"));
        int rows = 0;
        const double ms = medianOf(3, [&] {
            screen.b1Click();
            rows = screen.resultRows();
        });
        purchaseBenchLine(QStringLiteral("purchase report Tspcgxsfrm rebuilt for one supplier over %1 purchase lines (%2 rows)")
                              .arg(lines).arg(rows),
                          ms, 2000);
        // The rebuild alone (the work table's rows for the screen).
        ReportRun run;
        run.first = QDate(2026, 1, 1);
        run.last = to;
        run.text1 = QStringLiteral("供应商17号");
        run.filter2 = 0;
        run.state = 0;
        run.machineNo = 1;
        purchaseBenchLine(QStringLiteral("supplier analysis rebuild alone (%1 rows)").arg(rows),
                          medianOf(3, [&] { rebuildSupplierPurchaseAnalysis(db, run); }), 2000);
        // The same rows summed pair by pair (nine selects a pair), as the
        // rebuild did before: the comparison under the same load.
        const QString pairByPair = QStringLiteral(
            "insert into 商品采购分析 (机器号,商品编号,供应商编号,商品品名,商品类别,供应商名称,"
            "商品采购总量,商品出仓总量,采购退货总量,出仓退回总量,供应商采购数量,期间采购小计,期间采购退货,"
            "期间出仓小计,期间出仓退回) select 2,v.商品编号,v.供应商编号,v.品名,v.类别,v.名称,"
            "coalesce((select sum(d.数量) from 进货明细 d where d.商品编号=v.商品编号),0),"
            "coalesce((select sum(o.出数量) from 商品出仓视图 o where o.商品编号=v.商品编号),0),"
            "coalesce((select sum(r.数量) from 进货退货明细 r where r.商品编号=v.商品编号),0),"
            "coalesce((select sum(r.数量) from 销售退货明细 r where r.商品编号=v.商品编号),0),"
            "coalesce((select sum(d.数量) from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
            "where d.商品编号=v.商品编号 and h.进货商编号=v.供应商编号),0),"
            "coalesce((select sum(d.数量) from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
            "where d.商品编号=v.商品编号 and h.进货商编号=v.供应商编号 and h.进货日期 >= :c and h.进货日期 < :d),0),"
            "coalesce((select sum(r.数量) from 进货退货明细 r join 进货退货主表 n on n.单号=r.单号 "
            "where r.商品编号=v.商品编号 and n.退货日期 >= :c and n.退货日期 < :d),0),"
            "coalesce((select sum(o.出数量) from 商品出仓视图 o where o.商品编号=v.商品编号 "
            "and o.日期 >= :c and o.日期 < :d),0),"
            "coalesce((select sum(r.数量) from 销售退货明细 r join 销售退货主表 n on n.单号=r.单号 "
            "where r.商品编号=v.商品编号 and n.退货日期 >= :c and n.退货日期 < :d),0) "
            "from 供应商商品采购汇总视图 v where v.名称 like :s escape '!' and v.类别 like :t escape '!' "
            "order by v.类别,v.品名,v.供应商编号");
        // The end bound is the day after the last one because the SQL compares with <: for
        // 2026-12-31 it is 2027-01-01, so entries with a time on the last day still count.
        const DbParamList oldParams{{QStringLiteral("s"), reportLikePattern(run.text1)},
                                    {QStringLiteral("t"), reportLikePattern(QString())},
                                    {QStringLiteral("c"), run.first},
                                    {QStringLiteral("d"), run.last.addDays(1)}};
        purchaseBenchLine(QStringLiteral("supplier analysis rebuild pair by pair, as before (%1 rows)").arg(rows),
                          medianOf(3, [&] {
                              // Each run first deletes the rows of the run before, so all three
                              // insert into the same state. The delete and the commit are part of
                              // the measured time.
                              Transaction t(db);
                              db.exec(QStringLiteral("delete from 商品采购分析 where 机器号=2"));
                              db.exec(pairByPair, oldParams);
                              t.commit();
                          }),
                          2000);
    }

    // The item query: a product word over every purchase line, and a year's
    // lines of every product.
    {
        PurchaseSalesQueryScreen screen;
        screen.b1->setEditText(QStringLiteral("牛肉"));
        int rows = 0;
        double ms = medianOf(3, [&] {
            screen.B_1Click();
            // The row count is read back from the screen's own label; toInt() gives 0 if that text
            // is not a number.
            rows = screen.v2->text().toInt();
        });
        purchaseBenchLine(QStringLiteral("item query TPinoutfrm \"牛肉\" over %1 purchase lines (%2 rows)").arg(lines).arg(rows),
                          ms, 2000);
        // The search's select now and as it was (the name tested on the
        // joined product, which SQLite met walking every receipt in date
        // order), each read whole: the comparison under the same load.
        const PurchaseSalesQuery byName{false, false, QStringLiteral("牛肉"), false, {}, {}};
        // Filled by purchaseSalesQuerySql. Both forms of the select use these parameters, which
        // works because the rewritten condition still binds :t.
        DbParamList nowParams;
        const QString now = purchaseSalesQuerySql(byName, nowParams);
        QString before = now;
        // Depends on the exact wording the query builder produces. If that changes, nothing is
        // replaced, and both lines below time the same statement.
        before.replace(QStringLiteral("m.商品编号 in (select 商品编号 from 商品资料 where 品名 like :t escape '!')"),
                       QStringLiteral("s.品名 like :t escape '!'"));
        for (const auto &[label, sql] : {std::pair{QStringLiteral("now"), now}, std::pair{QStringLiteral("as before"), before}})
            purchaseBenchLine(QStringLiteral("item query select \"牛肉\" %1, every row read (%2 rows)").arg(label).arg(rows),
                              medianOf(3, [&] { db.select(sql, nowParams); }), 2000);
        // The same screen is used again: the word is cleared and the dates are switched on, so now
        // the year does the narrowing.
        screen.b1->setEditText(QString());
        screen.c3->setChecked(true);
        screen.t1->setDate(QDate(2025, 1, 1));
        screen.t2->setDate(QDate(2025, 12, 31));
        ms = medianOf(3, [&] {
            screen.B_1Click();
            rows = screen.v2->text().toInt();
        });
        purchaseBenchLine(QStringLiteral("item query TPinoutfrm one year over %1 purchase lines (%2 rows)").arg(lines).arg(rows),
                          ms, 2000);
    }
}

}  // namespace tavk::bench
