/*
 * Builds a ledger with its partners, settlements and income and expense documents, then times each
 * finance report over it. The load runs in one transaction and is settled afterwards; a database
 * that already holds ledger rows skips it. Every figure of a row is computed from its index
 * without random numbers, so two loads of one size hold the same data. Each report is measured
 * three ways: wall time through the screen, processor time of this process, and the same select
 * counted inside the database.
 */
#include "bench/finance_reports_bench.h"

#include "bench/floor.h"
#include "bench/generator.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace tavk::bench {

namespace {

constexpr int kFinanceBenchCustomers = 2000;
constexpr int kFinanceBenchSuppliers = 500;
constexpr int kFinanceBenchContacts = 200;

// Year, month and day each cycle with i on their own: 100 gives 2022 (100 % 7 = 2), month 05 (100
// % 12 = 4) and day 17 (100 % 28 = 16). Days stop at 28, so the date exists in every month. The
// years run from 2020 to 2026, which the dates set on the report screens must cover.
QString financeBenchDate(int i)
{
    return QStringLiteral("20%1-%2-%3").arg(20 + i % 7).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

// The partners the rows name, where the database lacks them.
void addFinanceBenchPartners(Db &db, const QString &table, const QString &nameColumn, int count, const QString &name)
{
    // Ids already in the table are left as they are and only the gaps up to count are filled, so
    // system rows survive. name is a pattern whose %1 takes the id.
    QSet<int> present;
    for (const QVariantList &r : db.select(QStringLiteral("select 编号 from %1 where 编号<=:a").arg(table),
                                           {{QStringLiteral("a"), count}})
                                     .rows)
        present.insert(r.value(0).toInt());
    QVector<QVariantList> rows;
    for (int id = 1; id <= count; ++id)
        if (!present.contains(id))
            rows.append({id, name.arg(id), QStringLiteral("联系人%1").arg(id % 97)});
    // 联系记录 keeps the contact under another column name than the two partner tables, while its
    // company name comes in through nameColumn.
    const QString contact = table == QStringLiteral("联系记录") ? QStringLiteral("名字") : QStringLiteral("联系人");
    db.insertRows(table, {QStringLiteral("编号"), nameColumn, contact}, rows);
}

// Loads partners first, then ledger, settlements and income and expense in one transaction.
// Settlements and documents are numbered from 0 on each call, so a second call would repeat their
// numbers; the caller therefore comes here only when the ledger is empty.
void generateFinanceRows(Db &db, int ledgerRows)
{
    const int present = db.scalar(QStringLiteral("select count(*) as n from 财_借贷表")).toInt();
    Transaction tx(db);
    addFinanceBenchPartners(db, QStringLiteral("Quenda_客户资料"), QStringLiteral("名称"), kFinanceBenchCustomers,
                            QStringLiteral("客户%1"));
    addFinanceBenchPartners(db, QStringLiteral("供货商资料"), QStringLiteral("名称"), kFinanceBenchSuppliers,
                            QStringLiteral("供应商%1"));
    addFinanceBenchPartners(db, QStringLiteral("联系记录"), QStringLiteral("公司"), kFinanceBenchContacts,
                            QStringLiteral("借贷单位%1"));
    const QStringList ledgerColumns = {QStringLiteral("单号"), QStringLiteral("单位编号"), QStringLiteral("单位编号1"),
                                       QStringLiteral("备注"), QStringLiteral("借款"), QStringLiteral("贷款"),
                                       QStringLiteral("类别"), QStringLiteral("项目"), QStringLiteral("业务日期"),
                                       QStringLiteral("结算金额"), QStringLiteral("结算")};
    QVector<QVariantList> rows;
    rows.reserve(4096);
    // Six in ten customer bills, a quarter supplier bills, the rest loans;
    // nine in ten settled, a few open ones part paid.
    for (int i = present; i < ledgerRows; ++i) {
        const int kind = i % 20;
        const bool customer = kind < 12, supplier = kind >= 12 && kind < 17;
        const bool owedToUs = customer ? i % 7 != 0 : supplier ? i % 9 == 0 : kind % 2 == 0;
        const int amount = 50 + i % 500;
        // Settled or not independently of the kind (every kind has open rows).
        const bool settled = (i / 20) % 10 != 0;
        // A settled row is paid in full; of the open ones every third is half paid, rounded down.
        // Row 207 has kind 7, a customer, and 207 / 20 = 10 makes it open; its amount is 257, and
        // as 207 % 3 is 0 it has 128 paid.
        const int paid = settled ? amount : (i % 3 == 0 ? amount / 2 : 0);
        const int partner = customer   ? 1 + (i * 7919) % kFinanceBenchCustomers
                            : supplier ? 1 + (i * 104729) % kFinanceBenchSuppliers
                                       : 1 + i % kFinanceBenchContacts;
        // The item follows from the kind of partner and the direction of the debt, and must agree
        // with the 借 or 贷 side written below.
        const int item = customer ? (owedToUs ? 10901 : 20302)
                         : supplier ? (owedToUs ? 10903 : 20301)
                                    : (owedToUs ? 40301 : 40401);
        // Suppliers go in 单位编号1, customers and loan partners in 单位编号, with -1 in the column not
        // used. Customer and loan partner ids overlap (both start at 1), so among these rows 项目 is
        // what tells them apart.
        rows.append({QStringLiteral("R%1").arg(i, 14, 10, QLatin1Char('0')), supplier ? -1 : partner,
                     supplier ? partner : -1, QStringLiteral("业务"), owedToUs ? amount : 0, owedToUs ? 0 : amount,
                     owedToUs ? QStringLiteral("借") : QStringLiteral("贷"), item, financeBenchDate(i), paid,
                     settled ? 1 : 0});
        if (rows.size() == 4096) {
            db.insertRows(QStringLiteral("财_借贷表"), ledgerColumns, rows);
            rows.clear();
        }
    }
    db.insertRows(QStringLiteral("财_借贷表"), ledgerColumns, rows);
    rows.clear();

    // Receipts and payments: one per four ledger rows.
    const QStringList settleColumns = {QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("单位"),
                                       QStringLiteral("金额"), QStringLiteral("方式"), QStringLiteral("账户"),
                                       QStringLiteral("收付"), QStringLiteral("开单人")};
    for (int i = 0; i < ledgerRows / 4; ++i) {
        // Two of three are receipts from customers (收付 0, number SB...), the third a payment to a
        // supplier (收付 1, number FB...). The partner id wraps at the count of the matching table,
        // so it always names a row loaded above.
        const bool receipt = i % 3 != 0;
        rows.append({QStringLiteral("%1B%2").arg(receipt ? QLatin1Char('S') : QLatin1Char('F')).arg(i, 12, 10, QLatin1Char('0')),
                     financeBenchDate(i), 1 + i % (receipt ? kFinanceBenchCustomers : kFinanceBenchSuppliers),
                     100 + i % 900, 1, 1, receipt ? 0 : 1, QStringLiteral("测试")});
        if (rows.size() == 4096) {
            db.insertRows(QStringLiteral("财_结账主表"), settleColumns, rows);
            rows.clear();
        }
    }
    db.insertRows(QStringLiteral("财_结账主表"), settleColumns, rows);
    rows.clear();

    // Other income and expense: a document of two lines per twenty ledger rows.
    const QList<QPair<int, const char *>> subjects = {{50801, "办公费"}, {50802, "差旅费"}, {50201, "租金收入"}};
    // The subjects the lines refer to are added only where missing. The parent is the id without
    // its last two digits: 50801 goes under 508.
    for (const auto &[id, name] : subjects)
        if (db.scalar(QStringLiteral("select count(*) as n from 财_会计科目 where 科目编号=:a"), {{QStringLiteral("a"), id}}).toInt() == 0)
            db.exec(QStringLiteral("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (:a,:b,:c)"),
                    {{QStringLiteral("a"), id}, {QStringLiteral("b"), QString::fromUtf8(name)}, {QStringLiteral("c"), id / 100}});
    if (db.scalar(QStringLiteral("select count(*) as n from 部门资料 where 编号 in (9001,9002)")).toInt() == 0)
        db.exec(QStringLiteral("insert into 部门资料 (编号,部门名称,所属部门,shopid) values (9001,'财务部',0,1),(9002,'销售部',0,1)"));
    QVector<QVariantList> lines;
    for (int i = 0; i < ledgerRows / 20; ++i) {
        // Every fifth document is income with both lines on 50201; the others split into 50801 and
        // 50802. The two lines of a document go to different departments, 9001 and 9002.
        const bool income = i % 5 == 0;
        const QString no = QStringLiteral("Z%1").arg(i, 12, 10, QLatin1Char('0'));
        rows.append({no, income ? 1 : 0, financeBenchDate(i)});
        for (int l = 0; l < 2; ++l)
            lines.append({no, income ? 50201 : 50801 + l, 9001 + (i + l) % 2, QStringLiteral("说明"), 10 + (i + l) % 300});
        // Headers and their lines are flushed together, so lines holds 8192 rows when rows reaches
        // 4096.
        if (rows.size() == 4096) {
            db.insertRows(QStringLiteral("财_收支主表"), {QStringLiteral("单号"), QStringLiteral("收支"), QStringLiteral("日期")}, rows);
            db.insertRows(QStringLiteral("财_收支明细"),
                          {QStringLiteral("单号"), QStringLiteral("类别"), QStringLiteral("部门"), QStringLiteral("说明"), QStringLiteral("金额")},
                          lines);
            rows.clear();
            lines.clear();
        }
    }
    db.insertRows(QStringLiteral("财_收支主表"), {QStringLiteral("单号"), QStringLiteral("收支"), QStringLiteral("日期")}, rows);
    db.insertRows(QStringLiteral("财_收支明细"),
                  {QStringLiteral("单号"), QStringLiteral("类别"), QStringLiteral("部门"), QStringLiteral("说明"), QStringLiteral("金额")},
                  lines);
    tx.commit();
    // Comes after the commit because PostgreSQL refuses VACUUM inside a transaction.
    settleAfterLoad(db);
}

}  // namespace

void runFinanceReportTimings(Db &db, int ledgerRows)
{
    QElapsedTimer t;
    t.start();
    // A database kept from an earlier run (--reuse) holds its ledger rows
    // already: they are timed as they are, not made a second time.
    const int held = db.scalar(QStringLiteral("select count(*) as n from 财_借贷表")).toInt();
    if (held == 0)
        generateFinanceRows(db, ledgerRows);
    else
        ledgerRows = held;
    // The settlement and line counts are worked out from the ledger's size by the generator's
    // ratios, not counted in the database.
    std::printf("%s %d ledger rows, %d settlements, %d income and expense lines: %.1f ms\n",
                held == 0 ? "generate" : "reuse the file's", ledgerRows, ledgerRows / 4, ledgerRows / 10, t.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    FakeDesktop desktop;
    Session &s = session();
    // Set before the screens are built. The day is the last of the newest year financeBenchDate
    // can give.
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gReportShopId = 0;
    for (const char *form : {"TYxswskfrm", "TYjhwffrm", "TYkfjzfkmxfrm", "TYgysfkmxfrm", "TYysyffrm", "TYjcwsfrm",
                             "TYjrwfkfrm", "TYkzmxfrm", "TYkzhzfrm"}) {
        const ReportSpec *spec = findReportSpec(QString::fromLatin1(form));
        if (!spec)
            continue;
        ReportScreen screen(*spec);
        screen.resize(1200, 700);
        // Every year of the rows.
        screen.dt1->setDate(QDate(2019, 1, 1));
        screen.dt2->setDate(QDate(2026, 12, 31));
        int rows = 0;
        // The processor time of this program (every thread: the reader's
        // too) tells a load-bound wall time from work done here; on
        // PostgreSQL the server's share is not in it.
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        // rows keeps the count of the last run, for the printed line.
        const double ms = medianOf(3, [&] {
            screen.b1Click();
            rows = screen.resultRows();
        });
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        const double cpuMs = ((cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6) / 4;  // a warm-up and three runs
        // The same select counted in the database: what the plan costs
        // before any row reaches the screen.
        const QString counted = QStringLiteral("select count(*) as n from (%1) x").arg(screen.q1->sql());
        const DbParamList params = screen.q1->params();
        const double engineMs = medianOf(3, [&] { db.scalar(counted, params); });
        std::printf("finance report %s %s over %d ledger rows (%d rows listed): median %.1f ms, processor %.1f ms a run, "
                    "the select counted in the database %.1f ms (limit 2000 ms)\n",
                    form, spec->caption.toUtf8().constData(), ledgerRows, rows, ms, cpuMs, engineMs);
        std::fflush(stdout);
    }
}

}  // namespace tavk::bench
