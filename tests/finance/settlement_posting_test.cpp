// Receipts and payments of many bills without their screen: what a posting
// writes into every ledger, the prepaid offset, the deletion that takes it
// all back, the audited refusal, two workstations settling one bill, and a
// failure in the middle of a posting that must leave every ledger as it was.
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/settlement_posting.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"
#include "tests/common/test_values.h"
#include "platform/dataset_values.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace tavk;

namespace {

const QString kSettleBillA = QStringLiteral("X03202612011001");
const QString kSettleBillB = QStringLiteral("X03202612021001");
const QString kSettleBillC = QStringLiteral("X03202612031001");
const QString kSettlePayable = QStringLiteral("J03202612041001");

// Every row of every table a receipt or payment touches, as text: two
// snapshots are equal when nothing was written.
QStringList settlementLedgerRows(Db &db, const QString &missing = QString())
{
    QStringList out;
    const QStringList tables = {"财_借贷表", "财_结算明细", "财_结账主表", "财_现金流量表", "财_审核",
                                "财_客户对账表", "财_客户预收", "Quenda_维护资料", "财_客户挂账", "操作流程"};
    for (const QString &t : tables) {
        if (t == missing)
            continue;
        const DbRows rows = db.select("select * from " + t);
        QStringList lines;
        for (const auto &row : rows.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (values::isNumber(v) ? Money::fromVariant(v).toString(4) : v.toString());
            lines << t + ":" + cells.join('|');
        }
        lines.sort();
        out << lines;
    }
    return out;
}

struct SettlementPostingFixture : test::DocumentDb {
    test::TestDesktop desk;

    SettlementPostingFixture()
    {
        db->exec("insert into Quenda_客户资料 (编号,名称) values (21,'华兴商贸')");
        db->exec("insert into 供货商资料 (编号,名称) values (31,'宏达文具厂')");
        addBill(kSettleBillA, "借", "300", "2026-12-01");
        addBill(kSettleBillB, "借", "200", "2026-12-02");
        addBill(kSettleBillC, "借", "100", "2026-12-03");
        addBill(kSettlePayable, "贷", "500", "2026-12-04");
    }

    void addBill(const QString &no, const char *side, const char *amount, const char *date)
    {
        const bool owed = QString::fromUtf8(side) == "借";
        OpenBill b;
        b.no = no;
        b.side = QString::fromUtf8(side);
        b.item = owed ? ledger::item::SalesBill : ledger::item::PurchaseReceipt;
        b.bizDate = QString::fromLatin1(date);
        b.dueDate = QString::fromLatin1(date);
        b.note = owed ? "销售未收款项" : "采购未付款项";
        b.amount = Money::fromString(amount);
        b.customerId = owed ? 21 : -1;
        b.supplierId = owed ? -1 : 31;
        LedgerService(*db).openBill(b);
    }

    void prepay(const char *amount)
    {
        LedgerService(*db).addPrepaidRow(21, "YF0310000001", QDate(2026, 12, 1), QDate(2026, 12, 1), Money::fromString(amount),
                                         1, 1, 1, "预收", ledger::prepaid::Deposit);
        LedgerService(*db).movePrepaidBalance(21, Money::fromString(amount));
    }
    Money prepaidColumn() { return money("select 预付款 from Quenda_客户资料 where 编号=21"); }

    // A receipt of the customer's three bills as loaded, with these amounts.
    ManyBillSettlement receipt(const QStringList &amounts)
    {
        ManyBillSettlement d;
        d.receipt = true;
        d.no = "S03202612131001";
        d.date = QDate(2026, 12, 13);
        d.partnerId = 21;
        d.partnerName = "华兴商贸";
        d.handlerId = 1;
        d.method = 7001;
        d.methodName = "现金";
        d.account = 1;
        d.remark = "华兴商贸-收款结算";
        const QStringList bills = {kSettleBillA, kSettleBillB, kSettleBillC};
        const QStringList totals = {"300", "200", "100"};
        for (int i = 0; i < amounts.size(); ++i)
            d.lines.append({bills[i], Money::fromString(totals[i]), Money(), Money::fromString(amounts[i])});
        return d;
    }

    Money settled(const QString &no) { return money("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", no}}); }
    bool isSettled(const QString &no) { return count("select count(*) from 财_借贷表 where 单号=:a and 结算<>0", {{"a", no}}) == 1; }
};

}  // namespace

class SettlementPostingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bills settled in full, in part and not at all; one line per non-zero
    // amount; the header, audit and cash rows carry the total.
    void receiptSettlesEachBill_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("settledFlags");  // per bill: F full, P part, - untouched
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("total");
        QTest::newRow("two in full, one in part") << QStringList{"300", "200", "40"} << "FFP" << 3 << "540";
        QTest::newRow("one part, one untouched, one full") << QStringList{"120.5", "0", "100"} << "P-F" << 2 << "220.5";
        QTest::newRow("one in full only") << QStringList{"0", "200", "0"} << "-F-" << 1 << "200";
    }
    void receiptSettlesEachBill()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, settledFlags);
        QFETCH(int, lines);
        QFETCH(QString, total);
        SettlementPostingFixture f;
        const QString no = postManyBillSettlement(*f.db, f.receipt(amounts));
        QCOMPARE(no, QString("S03202612131001"));
        const QStringList bills = {kSettleBillA, kSettleBillB, kSettleBillC};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.settled(bills[i]), Money::fromString(amounts[i]));
            QCOMPARE(f.isSettled(bills[i]), settledFlags[i] == 'F');
        }
        const Money sum = Money::fromString(total);
        QCOMPARE(f.count("select count(*) from 财_结算明细 where 单号=:a", {{"a", no}}), lines);
        QCOMPARE(f.count("select count(*) from 财_结算明细 where 本次款项=0"), 0);
        QCOMPARE(f.money("select 金额 from 财_结账主表 where 单号=:a and 收付=0", {{"a", no}}), sum);
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a and 业务编号=90502", {{"a", no}}), sum);
        QCOMPARE(f.count("select count(*) from 财_审核 where 说明='华兴商贸 收款开单'"), 1);
        QCOMPARE(f.money("select 收入金额 from 财_现金流量表 where 单号=:a and 类别编号=10901 and 款项类别='现金-收款'",
                         {{"a", no}}),
                 sum);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "新增收款单据-" + no}}), 1);
    }

    // A payment: its audit amount is negative, its cash row an expense.
    void paymentRecordsExpense()
    {
        SettlementPostingFixture f;
        ManyBillSettlement d = f.receipt({});
        d.receipt = false;
        d.no = "F03202612131001";
        d.partnerId = 31;
        d.partnerName = "宏达文具厂";
        d.lines = {{kSettlePayable, Money(500), Money(), Money(500)}};
        postManyBillSettlement(*f.db, d);
        QVERIFY(f.isSettled(kSettlePayable));
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a and 业务编号=90503", {{"a", d.no}}), Money(-500));
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a and 类别编号=20301", {{"a", d.no}}), Money(500));
        QCOMPARE(f.count("select count(*) from 财_结账主表 where 单号=:a and 收付=1", {{"a", d.no}}), 1);
    }

    // Paid from the prepaid balance: exactly covered, amply covered, and
    // short (refused, nothing written).
    void prepaidOffset_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("posted");
        QTest::newRow("ample") << "150" << true;
        QTest::newRow("exact") << "100" << true;
        QTest::newRow("short") << "80" << false;
    }
    void prepaidOffset()
    {
        QFETCH(QString, balance);
        QFETCH(bool, posted);
        SettlementPostingFixture f;
        f.prepay(balance.toUtf8().constData());
        ManyBillSettlement d = f.receipt({"100"});
        d.offsetPrepaid = true;
        d.prepaidFlag = 1;
        const QStringList before = settlementLedgerRows(*f.db);
        if (!posted) {
            QVERIFY_THROWS_EXCEPTION(SettlementConflict, postManyBillSettlement(*f.db, d));
            QCOMPARE(settlementLedgerRows(*f.db), before);
            return;
        }
        postManyBillSettlement(*f.db, d);
        const DbParamList p = {{"a", d.no}};
        QCOMPARE(f.money("select 预收金额 from 财_客户预收 where 单号=:a and 类别=1 and 备注='收款抵扣'", p), Money(-100));
        QCOMPARE(LedgerService(*f.db).prepaidBalance(21), Money::fromString(balance) - Money(100));
        // The customer's balance column goes down with the rows.
        QCOMPARE(f.prepaidColumn(), Money::fromString(balance) - Money(100));
        QCOMPARE(f.money("select 收入金额 from 财_现金流量表 where 单号=:a and 类别编号=10901", p), Money(100));
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a and 类别编号=113 and 款项类别='抵扣预付款'", p),
                 Money(100));
        QCOMPARE(f.money("select sum(收入金额-支出金额) as s from 财_现金流量表 where 单号=:a", p), Money());
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a and 业务编号=90506", p), Money(-100));
        QCOMPARE(f.money("select 借出金额 from 财_客户对账表 where 单号=:a and 业务编号=90506", p), Money(100));
        QCOMPARE(f.count("select 预付 from 财_结账主表 where 单号=:a", p), 1);
    }

    // Deleting the receipt takes every row back and reopens its bills.
    void deleteRestoresEveryRow()
    {
        SettlementPostingFixture f;
        f.prepay("500");
        f.db->exec("insert into 财_客户挂账 (单号,单位编号,借出金额,结算金额) values (:a,21,200,0)", {{"a", kSettleBillB}});
        const QStringList before = settlementLedgerRows(*f.db);
        ManyBillSettlement d = f.receipt({"300", "150", "0"});
        d.offsetPrepaid = true;
        postManyBillSettlement(*f.db, d);
        QVERIFY(f.isSettled(kSettleBillA));
        QCOMPARE(f.money("select 结算金额 from 财_客户挂账 where 单号=:a", {{"a", kSettleBillB}}), Money(150));
        QCOMPARE(f.prepaidColumn(), Money(50));

        deleteManyBillSettlement(*f.db, d.no, true);
        QStringList after = settlementLedgerRows(*f.db);
        // Only the two log lines stay.
        after.removeIf([](const QString &r) { return r.startsWith("操作流程:"); });
        QStringList expected = before;
        expected.removeIf([](const QString &r) { return r.startsWith("操作流程:"); });
        QCOMPARE(after, expected);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "删除收款单据-" + d.no}}), 1);
        QCOMPARE(f.prepaidColumn(), Money(500));
        // The bills are listed open again.
        QCOMPARE(LedgerService(*f.db).openBillsOf(BillOwner::Customer, 21).size(), 3);
    }

    // An audited receipt is not deleted; a receipt gone already is not
    // taken back twice.
    void deleteRefusals()
    {
        SettlementPostingFixture f;
        ManyBillSettlement d = f.receipt({"300"});
        postManyBillSettlement(*f.db, d);
        f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", d.no}});
        QStringList before = settlementLedgerRows(*f.db);
        QVERIFY_THROWS_EXCEPTION(SettlementConflict, deleteManyBillSettlement(*f.db, d.no, true));
        QCOMPARE(settlementLedgerRows(*f.db), before);

        f.db->exec("update 财_审核 set 审核=0 where 单号=:a", {{"a", d.no}});
        deleteManyBillSettlement(*f.db, d.no, true);
        before = settlementLedgerRows(*f.db);
        QVERIFY_THROWS_EXCEPTION(SettlementConflict, deleteManyBillSettlement(*f.db, d.no, true));
        QCOMPARE(settlementLedgerRows(*f.db), before);
        QCOMPARE(f.settled(kSettleBillA), Money());
    }

    // Two workstations load the same open bill; both post its whole open
    // amount. The second finds less open than it asks and is refused as a
    // whole: the bill is settled once, never beyond its amount.
    void twoWorkstationsNeverOverSettle()
    {
        SettlementPostingFixture f;
        DbPtr other = test::secondConnection(*f.db);
        ManyBillSettlement first = f.receipt({"300", "50"});
        ManyBillSettlement second = f.receipt({"300", "0", "100"});
        second.no = "S04202612131001";
        postManyBillSettlement(*f.db, first);
        const QStringList before = settlementLedgerRows(*other);
        try {
            postManyBillSettlement(*other, second);
            QFAIL("the second settlement of one bill was saved");
        } catch (const SettlementConflict &e) {
            QVERIFY2(e.message().contains(kSettleBillA), qPrintable(e.message()));
        }
        QCOMPARE(settlementLedgerRows(*other), before);
        QCOMPARE(f.settled(kSettleBillA), Money(300));
        QCOMPARE(f.count("select count(*) from 财_结算明细 where 单据号=:a", {{"a", kSettleBillA}}), 1);
        // A part the bill still has open is taken.
        ManyBillSettlement third = f.receipt({"0", "150"});
        third.no = "S04202612131002";
        postManyBillSettlement(*other, third);
        QCOMPARE(f.settled(kSettleBillB), Money(200));
        QVERIFY(f.isSettled(kSettleBillB));
        QCOMPARE(f.money("select 结算金额 from 财_结算明细 where 单号=:a", {{"a", third.no}}), Money(50));
    }

    // Two PostgreSQL sessions at the same moment: the second waits on the
    // first's row lock and, once the first commits, finds the bill settled
    // and is refused as a whole.
    void simultaneousSessionsSettleOnce()
    {
        SettlementPostingFixture f;
        ManyBillSettlement first = f.receipt({"300"});
        ManyBillSettlement second = f.receipt({"200"});
        second.no = "S04202612131001";
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { postManyBillSettlement(db, first); },
            [&](Db &db) { postManyBillSettlement(db, second); }, test::refusedBy<SettlementConflict>());
        QVERIFY2(race.error.isEmpty() && !race.saved, qPrintable(race.error));
        const QString why = race.refusal;
        QVERIFY(why.contains(kSettleBillA));
        QCOMPARE(f.settled(kSettleBillA), Money(300));
        QCOMPARE(f.count("select count(*) from 财_结算明细 where 单据号=:a", {{"a", kSettleBillA}}), 1);
        QCOMPARE(f.count("select count(*) from 财_结账主表 where 单号=:a", {{"a", second.no}}), 0);
    }

    // A statement failing in the middle of a posting (the prepaid offset,
    // after every bill was settled) leaves every ledger as it was.
    void failureMidPostingChangesNothing()
    {
        SettlementPostingFixture f;
        f.prepay("1000");
        // The offset's last table is gone (with the view over it).
        f.db->exec(f.db->isPostgres() ? "drop table 财_客户对账表 cascade" : "drop table 财_客户对账表");
        const QStringList before = settlementLedgerRows(*f.db, "财_客户对账表");
        ManyBillSettlement d = f.receipt({"300", "200", "60"});
        d.offsetPrepaid = true;
        QVERIFY_THROWS_EXCEPTION(DbError, postManyBillSettlement(*f.db, d));
        QCOMPARE(settlementLedgerRows(*f.db, "财_客户对账表"), before);
    }

    // A number another workstation took meanwhile: the next one is drawn.
    void takenNumberDrawsTheNext()
    {
        SettlementPostingFixture f;
        postManyBillSettlement(*f.db, f.receipt({"10"}));
        const QString no = postManyBillSettlement(*f.db, f.receipt({"20"}));
        QVERIFY(no != "S03202612131001");
        QVERIFY(no.startsWith("S0320261213"));
        QCOMPARE(f.settled(kSettleBillA), Money(30));
    }

    // Two workstations of one machine number post under the same proposed
    // number at the same moment (on PostgreSQL the second runs while the
    // first's transaction is still open): the second is saved under the
    // next number, never refused by the number's unique key.
    void sameProposedNumberAtOnce()
    {
        SettlementPostingFixture f;
        const ManyBillSettlement first = f.receipt({"100"});
        const ManyBillSettlement second = f.receipt({"0", "50"});
        QCOMPARE(first.no, second.no);
        QString secondNo;
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { QCOMPARE(postManyBillSettlement(db, first), first.no); },
            [&](Db &db) { secondNo = postManyBillSettlement(db, second); });
        QVERIFY2(race.saved, qPrintable(race.error + race.refusal));
        QVERIFY(secondNo != first.no);
        QVERIFY(secondNo.startsWith("S0320261213"));
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 2);
        QCOMPARE(f.settled(kSettleBillA), Money(100));
        QCOMPARE(f.settled(kSettleBillB), Money(50));
    }
};

TAVK_DB_TEST_CLASS(SettlementPostingTest)
#include "settlement_posting_test.moc"
