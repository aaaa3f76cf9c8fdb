/*
 * Fills the open-bill table with a bulk of generated rows plus 200 known bills for each of twelve
 * extra customers, then times two jobs on it. The first customer's bills are loaded into the
 * receipts screen over and over, beside a plain select; each of the other eleven has its bills
 * settled by one posted receipt. Both jobs need the rows committed first, and bill numbers and
 * amounts computed alike when written and when settled. A wrong row count throws instead of
 * printing a time.
 */
#include "bench/settlement_bench.h"

#include "bench/floor.h"

#include "core/services/data_module.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "core/services/settlement_posting.h"
#include "finance/receipts_screen.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>

namespace tavk::bench {

namespace {

constexpr int kBenchLoadCustomer = 900001;    // 200 open bills among all the rows
constexpr int kBenchPostCustomer = 900100;    // + run: 200 open bills each
constexpr int kBenchBillsPerReceipt = 200;

// The customer in six digits, then the bill's index in eight: customer 900100 and index 7 give
// B90010000000007. The posting loop rebuilds the numbers with this instead of reading them back,
// so both sides must keep calling it.
QString benchBillNo(int customer, int i) { return QStringLiteral("B%1%2").arg(customer, 6, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0')); }

// Only appends to rows; the caller must flush them. Bill i is an open debit of 100 + i % 50, so
// bill 57 is 107 and a customer's 200 bills come to 24900.
void addCustomerBills(Db &db, int customer, int count, QVector<QVariantList> &rows)
{
    for (int i = 0; i < count; ++i)
        rows.append({benchBillNo(customer, i), customer, -1, QStringLiteral("销售未收款项"), 100 + i % 50, 0,
                     QStringLiteral("借"), 10901, QStringLiteral("2026-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                     0, 0});
    Q_UNUSED(db);
}

}  // namespace

void runSettlementTimings(Db &db, int ledgerRows, Floor &floor)
{
    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gToday = QDate::currentDate();
    s.gTodayText = s.gToday.toString(QStringLiteral("yyyy-MM-dd"));
    s.gMonthStart = QDate(s.gToday.year(), s.gToday.month(), 1);
    s.gDefaultAccountId = 1;

    const QStringList columns = {QStringLiteral("单号"), QStringLiteral("单位编号"), QStringLiteral("单位编号1"),
                                 QStringLiteral("备注"), QStringLiteral("借款"), QStringLiteral("贷款"),
                                 QStringLiteral("类别"), QStringLiteral("项目"), QStringLiteral("业务日期"),
                                 QStringLiteral("结算金额"), QStringLiteral("结算")};
    const int runs = 10;
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(db);
        QVector<QVariantList> rows;
        rows.reserve(4096);
        auto flush = [&] {
            db.insertRows(QStringLiteral("财_借贷表"), columns, rows);
            rows.clear();
        };
        // Years of bills: nine in ten settled, customers and suppliers.
        for (int i = 0; i < ledgerRows; ++i) {
            // Three rows in four are customers' debits, the rest suppliers' credits, and the side
            // not used gets -1 as its partner. The open rows are the multiples of 10, and those
            // split evenly: row 10 is a customer's, row 20 a supplier's.
            const bool customer = i % 4 != 0;
            const int partner = customer ? 1 + (i * 7919) % 10000 : 1 + (i * 104729) % 1000;
            const int amount = 50 + i % 500;
            const bool settled = i % 10 != 0;
            rows.append({QStringLiteral("G%1").arg(i, 14, 10, QLatin1Char('0')), customer ? partner : -1,
                         customer ? -1 : partner, customer ? QStringLiteral("销售未收款项") : QStringLiteral("采购未付款项"),
                         customer ? amount : 0, customer ? 0 : amount, customer ? QStringLiteral("借") : QStringLiteral("贷"),
                         customer ? 10901 : 20301,
                         QStringLiteral("20%1-%2-%3").arg(20 + i % 7).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                         settled ? amount : 0, settled ? 1 : 0});
            if (rows.size() == 4096)
                flush();
        }
        addCustomerBills(db, kBenchLoadCustomer, kBenchBillsPerReceipt, rows);
        for (int run = 0; run <= runs; ++run)
            addCustomerBills(db, kBenchPostCustomer + run, kBenchBillsPerReceipt, rows);
        // Writes the last partial batch together with the 2,400 bills just added, which no size
        // check has flushed.
        flush();
        // Only the loading customer gets a master row, because the screen's combo box has to find
        // it; the posting runs pass number and name themselves.
        db.exec(QStringLiteral("insert into Quenda_客户资料 (编号,名称) values (:a,'对账客户')"), {{QStringLiteral("a"), kBenchLoadCustomer}});
        tx.commit();
    }
    db.execScript(QStringLiteral("ANALYZE;"));
    std::printf("generate %d open-bill rows: %.1f ms\n", ledgerRows, t.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    // Opened after the customer was inserted, so that the partner list can offer it.
    DM()->OpenAllLookups();

    // Loading: the customer chosen on a new receipt fills the entry grid.
    {
        FakeDesktop desk;
        session().gSettleMode = 2;
        ReceiptsScreen w;
        w.FormShow();
        w.AddClick();
        QComboBox *partner = w.sheet().partner;
        partner->setCurrentIndex(partner->findData(kBenchLoadCustomer));
        w.q1->setValue(QStringLiteral("单位"), kBenchLoadCustomer);
        // Twenty loads into the same receipt; the count checked afterwards also shows that a load
        // replaces the lines of the one before instead of adding to them.
        const double ms = medianOf(20, [&] { w.LoadCustomerBills(); });
        if (w.q3->recordCount() != kBenchBillsPerReceipt)
            throw DbError(QStringLiteral("receipts screen loaded %1 bills").arg(w.q3->recordCount()));
        const QString sql = QStringLiteral("select * from 财_借贷表 where 单位编号=:a and 结算=0 and 类别='借' order by 业务日期,自动编号");
        printTiming(QStringLiteral("receipts screen: load a customer's %1 open bills among %2 rows")
                        .arg(kBenchBillsPerReceipt)
                        .arg(ledgerRows),
                    ms, medianOf(20, [&] { floor.select(sql, {{QStringLiteral("a"), kBenchLoadCustomer}}); }));
        w.DeleteClick();
    }

    // Posting: a receipt that settles all 200 bills of one customer, each
    // run a customer of its own; the first run warms caches up.
    FakeDesktop desk;
    QVector<double> ms;
    for (int run = 0; run <= runs; ++run) {
        const int customer = kBenchPostCustomer + run;
        ManyBillSettlement d;
        d.receipt = true;
        d.no = QStringLiteral("S01%1%2").arg(s.gToday.toString(QStringLiteral("yyyyMMdd"))).arg(2001 + run);
        d.date = s.gToday;
        d.partnerId = customer;
        d.partnerName = QStringLiteral("对账客户");
        d.handlerId = 1;
        d.method = 5001;
        d.methodName = QStringLiteral("现金");
        d.account = 1;
        for (int i = 0; i < kBenchBillsPerReceipt; ++i) {
            // Must repeat the amount addCustomerBills wrote for this index, so that each bill is
            // settled in full.
            const Money amount(100 + i % 50);
            d.lines.append({benchBillNo(customer, i), amount, Money(), amount});
        }
        QElapsedTimer pt;
        // Started once the 200 lines are built, so only the posting is measured.
        pt.start();
        postManyBillSettlement(db, d);
        const double took = pt.nsecsElapsed() / 1e6;
        if (run > 0)
            ms << took;
    }
    // Eleven receipts of 200 lines make 2,200, the warm-up included. The whole table is counted,
    // so it must hold no settlement lines before the posting starts.
    if (db.scalar(QStringLiteral("select count(*) from 财_结算明细")).toInt() != (runs + 1) * kBenchBillsPerReceipt)
        throw DbError(QStringLiteral("receipts did not write every line"));
    std::printf("post a receipt settling %d bills: median %.1f ms (limit 300 ms)\n", kBenchBillsPerReceipt, median(ms));
    std::fflush(stdout);
}

}  // namespace tavk::bench
