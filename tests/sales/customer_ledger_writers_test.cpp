// The customer statement, the return settlements and the on-account
// entries without their screens: running balances of a statement that a
// second run replaces, a return settlement's rows and its reversal, a bill
// settled meanwhile, and an on-account entry's cash flow with and without
// an account.
#include "core/services/document_guards.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "sales/customer_statement.h"
#include "sales/on_account_book.h"
#include "sales/return_settlement_writer.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;
using test::M;

namespace {

// The fixture seeds the partners and bills that the tests below use and builds settlements from
// them without a screen. A test declares its own instance, so the rows and account balances it
// checks come only from its own steps.
struct CustomerLedgerFixture : test::DocumentDb {
    test::TestDesktop desk;

    // The ids matter: bill() and settlement() use customer 21 and supplier 31, and the ledger
    // tests name 7 as handler. Customer 22 exists so that the statement test has someone else's
    // movement to leave out.
    CustomerLedgerFixture()
    {
        test::insertRows<test::CustomerRow>(*db, {{.id = 21, .name = "华兴商贸"}, {.id = 22, .name = "东方商行"}});
        db->exec("insert into 供货商资料 (编号,名称) values (31,'宏达文具厂')");
        db->exec("insert into 雇员资料(编号,名字,离职) values (7,'陈会计',0)");
    }

    // Opens a return bill through LedgerService, so it starts out as a real document would. A
    // purchase return is owed to us by supplier 31, a sales return is owed by us to customer 21.
    void bill(const QString &no, bool purchaseReturn, const char *amount, const char *settled = "0")
    {
        OpenBill b;
        b.no = no;
        b.side = QString::fromUtf8(purchaseReturn ? ledger::kOwedToUs : ledger::kOwedByUs);
        b.item = purchaseReturn ? ledger::item::PurchaseReturn : ledger::item::SalesReturn;
        b.bizDate = QStringLiteral("2026-12-01");
        b.note = purchaseReturn ? "退货未收款项" : "退货未付款项";
        b.amount = M(amount);
        // Just one partner id is filled in; the other side gets -1.
        b.customerId = purchaseReturn ? -1 : 21;
        b.supplierId = purchaseReturn ? 31 : -1;
        LedgerService(*db).openBill(b);
        // The earlier part payment is written straight into the row. This sets the amount alone
        // and leaves the 结算 flag as openBill stored it, so a settled value should stay below the
        // bill amount.
        if (M(settled) != Money())
            db->exec("update 财_借贷表 set 结算金额=:s where 单号=:a", {{"s", M(settled).toVariant()}, {"a", no}});
    }

    Money settledOf(const QString &no) { return money("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", no}}); }
    bool closed(const QString &no) { return count("select 结算 from 财_借贷表 where 单号=:a", {{"a", no}}) != 0; }

    // Builds the settlement a user would have filled in: all the open return bills of the partner
    // become lines, and amounts says what is paid now on each bill number. Bills must be inserted
    // before this call, because the open ones are read here.
    ReturnSettlement settlement(bool purchase, const QVector<std::pair<QString, QString>> &amounts)
    {
        ReturnSettlement d;
        d.purchase = purchase;
        d.date = QDate(2026, 12, 13);
        d.partnerId = purchase ? 31 : 21;
        d.partnerName = purchase ? "宏达文具厂" : "华兴商贸";
        d.method = 1;
        d.account = 1;
        d.handlerId = 1;
        const DbRows bills = openReturnBills(*db, purchase, d.partnerId);
        for (int i = 0; i < bills.size(); ++i) {
            const QString no = bills.value(i, "单号").toString();
            // A bill that amounts does not mention keeps this default and gets a line with nothing
            // paid. A number in amounts that is not among the open bills adds no line.
            Money amount;
            for (const auto &a : amounts)
                if (a.first == no)
                    amount = Money::fromString(a.second);
            // The bill total stands in 借款 for purchase returns and in 贷款 for sales returns. The
            // line takes, in order, number, total, settled before, and paid now; bill B below
            // gives 200, 50, 150.
            d.lines.append({no, Money::fromVariant(bills.value(i, purchase ? "借款" : "贷款")),
                            Money::fromVariant(bills.value(i, "结算金额")), amount});
        }
        return d;
    }
};

const QString kReturnBillA = QStringLiteral("L03202612011001");
// This number is also written out inside an SQL text in purchaseReturnReceipt, so both must change
// together.
const QString kReturnBillB = QStringLiteral("L03202612021001");
const QString kSalesReturnBill = QStringLiteral("T03202612031001");

}  // namespace

// The ledger tests each work on a fresh fixture and can run in any order. onAccountChecks needs no
// database, as it only calls the static check.
class CustomerLedgerWritersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // (借入 100), (借出 30), (借入 50) give balances 100, 70, 120; a second
    // run of another customer replaces the statement whole.
    void statementBalances()
    {
        CustomerLedgerFixture f;
        LedgerService(*f.db).addStatementEntry(21, "W03202612011001", "2026-12-01", 90500, M("100"), "维护收费");
        LedgerService(*f.db).addPrepaidRow(21, "YF0310000001", "2026-12-02", "2026-12-02", M("30"), 7, 1, 1, "预付",
                                           ledger::prepaid::Deposit);
        // The on-account row is inserted directly; its 50 lent out counts as a debit, like the 100
        // above.
        f.db->exec("insert into 财_客户挂账(单号,单位编号,业务类别,借出金额,业务日期) values "
                   "('403202612031001',21,1100101,50,'2026-12-03')");
        // This row falls inside the same date range but belongs to customer 22, so only the name
        // filter keeps it out of the first statement.
        f.db->exec("insert into 财_客户挂账(单号,单位编号,业务类别,借出金额,业务日期) values "
                   "('403202612041001',22,1100101,7,'2026-12-04')");
        const QString sql = customerMovementsSql(true);
        // Part of the name is enough: 华兴 finds 华兴商贸.
        const DbRows moves = f.db->select(sql, customerMovementsParams("华兴", QDate(2026, 12, 1), QDate(2026, 12, 13)));
        QCOMPARE(moves.size(), 3);
        // The movements come from the shared database while the statement is written to the local
        // one, where the checks below read it.
        const StatementTotals t = writeCustomerStatement(*f.local, moves);
        QCOMPARE(t.debit, M("150"));
        QCOMPARE(t.credit, M("30"));
        QCOMPARE(t.balance(), M("120"));
        const DbRows lines = f.local->select("select 编号,单号,结余金额,科目名称 from main.客户业务往来 order by 编号");
        QCOMPARE(lines.size(), 3);
        // Each balance carries on from the line before: 100, then 100 - 30 = 70, then 70 + 50 =
        // 120. The result depends on the movements arriving in date order.
        const QStringList expected = {"100", "70", "120"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(lines.value(i, "编号").toInt(), i + 1);
            QCOMPARE(Money::fromVariant(lines.value(i, "结余金额")), Money::fromString(expected[i]));
        }
        QCOMPARE(lines.value(0, "科目名称").toString(), QString("维护收费"));
        // A date range that leaves the first day out, and no range at all.
        QCOMPARE(f.db->select(sql, customerMovementsParams("华兴", QDate(2026, 12, 2), QDate(2026, 12, 3))).size(), 2);
        // With an empty name and no dates both customers match: three movements of 21 and one of
        // 22.
        QCOMPARE(f.db->select(customerMovementsSql(false), customerMovementsParams("", {}, {})).size(), 4);
        // Another run: only its own lines stay.
        writeCustomerStatement(*f.local, f.db->select(sql, customerMovementsParams("东方", QDate(2026, 12, 1),
                                                                                    QDate(2026, 12, 13))));
        QCOMPARE(f.local->scalar("select count(*) from main.客户业务往来").toInt(), 1);
        // The balance starts again from zero; carrying on from the previous run would give 127.
        QCOMPARE(Money::fromVariant(f.local->scalar("select 结余金额 from main.客户业务往来")), M("7"));
    }

    // Two purchase-return receivables, 300 open and 200 with 50 settled:
    // filled in whole, one receipt of 450 closes both; deleting it opens
    // both again and leaves no row behind.
    void purchaseReturnReceipt()
    {
        CustomerLedgerFixture f;
        f.bill(kReturnBillA, true, "300");
        f.bill(kReturnBillB, true, "200", "50");
        // A bill of the other kind, which must not turn up among the supplier's lines; the size
        // check below expects two.
        f.bill(kSalesReturnBill, false, "80");
        ReturnSettlement d = f.settlement(true, {{kReturnBillA, "300"}, {kReturnBillB, "150"}});
        QCOMPARE(d.lines.size(), 2);
        const QString no = postReturnSettlement(*f.db, d);
        QVERIFY(no.startsWith("S0320261213"));
        QVERIFY(f.closed(kReturnBillA));
        QVERIFY(f.closed(kReturnBillB));
        // The 50 settled before plus the 150 of this receipt.
        QCOMPARE(f.settledOf(kReturnBillB), M("200"));
        const DbParamList byNo = {{"a", no}};
        QCOMPARE(f.money("select 金额 from 财_结账主表 where 单号=:a and 收付=2", byNo), M("450"));
        // The detail row keeps what was settled before this receipt, 50, and not the 150 paid now
        // or the new total of 200.
        QCOMPARE(f.money("select 结算金额 from 财_结算明细 where 单号=:a and 单据号='L03202612021001'", byNo), M("50"));
        QCOMPARE(f.money("select 收入金额 from 财_现金流量表 where 单号=:a and 款项类别='采购退货收款'", byNo), M("450"));
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a and 业务编号=90502", byNo), M("450"));
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=1"), M("450"));
        deleteReturnSettlement(*f.db, no, true);
        QVERIFY(!f.closed(kReturnBillA));
        QCOMPARE(f.settledOf(kReturnBillA), Money());
        // The reversal takes back only this receipt's 150, so the earlier 50 stays.
        QCOMPARE(f.settledOf(kReturnBillB), M("50"));
        for (const char *t : {"财_结账主表", "财_结算明细", "财_现金流量表", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from %1 where 单号=:a").arg(t), byNo), 0);
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=1"), Money());
    }

    // A sales-return payment in part: the bill stays open; its audit amount
    // is negative and its cash flow an expense. Paying more than is left
    // (another workstation paid meanwhile) refuses the whole payment.
    void salesReturnPayment()
    {
        CustomerLedgerFixture f;
        f.bill(kSalesReturnBill, false, "300");
        ReturnSettlement first = f.settlement(false, {{kSalesReturnBill, "100"}});
        const QString no = postReturnSettlement(*f.db, first);
        QVERIFY(no.startsWith("F0320261213"));
        QVERIFY(!f.closed(kSalesReturnBill));
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a and 业务编号=90503", {{"a", no}}), M("-100"));
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a", {{"a", no}}), M("100"));
        // The screen loaded 300 open before the first payment was saved.
        ReturnSettlement stale = first;
        // The copy is to be saved as a new payment, so it must not carry a number from the first.
        stale.no.clear();
        // 250 fits the 300 that the copied line still shows as open, but only 200 is left in the
        // database. The refusal therefore has to come from the stored amounts.
        stale.lines[0].amount = M("250");
        QVERIFY_THROWS_EXCEPTION(SettlementConflict, postReturnSettlement(*f.db, stale));
        // One head row and 100 settled show that the refused payment left nothing half written.
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 1);
        QCOMPARE(f.settledOf(kSalesReturnBill), M("100"));
        // The line's loaded figures are still old, yet 200 is exactly what remains, so it is
        // accepted: 100 + 200 = 300 closes the bill.
        stale.lines[0].amount = M("200");
        postReturnSettlement(*f.db, stale);
        QVERIFY(f.closed(kSalesReturnBill));
        // An audited payment stays.
        f.db->exec("update 财_审核 set 审核=-1 where 单号=:a", {{"a", no}});
        QVERIFY_THROWS_EXCEPTION(SettlementConflict, deleteReturnSettlement(*f.db, no, false));
        // Both payments still count, so the refused deletion changed nothing on the bill.
        QCOMPARE(f.settledOf(kSalesReturnBill), M("300"));
    }

    // Without an account no cash flow; given one at a change, it books it.
    // The audit row lets the entry change; a collected entry is refused.
    void onAccountEntries()
    {
        CustomerLedgerFixture f;
        OnAccountBook book(*f.db);
        OnAccountEntry e;
        e.bizDate = QDate(2026, 12, 13);
        e.kind = 1100101;
        e.kindName = "其它借出";
        e.customerId = 21;
        e.customerName = "华兴商贸";
        e.withoutAccount = true;
        // An account is filled in although withoutAccount is set; the flag wins, and the stored
        // 业务账户 is checked to be 0 below.
        e.account = 2;
        e.amount = M("800");
        e.handlerId = 7;
        e.dueDate = QDate(2027, 1, 12);
        QVERIFY(!OnAccountBook::check(e));
        book.add(e);
        QVERIFY(e.no.startsWith("40320261213"));
        // Only possible after add, which writes the new number into e.
        const DbParamList byNo = {{"a", e.no}};
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a", byNo), 0);
        QCOMPARE(f.count("select 业务账户 from 财_客户挂账 where 单号=:a", byNo), 0);
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0", byNo), 1);
        // Account 2 is still in the entry, so clearing the flag is enough for change to book the
        // cash flow, with the new 600 and not the 800 first entered.
        e.withoutAccount = false;
        e.amount = M("600");
        book.change(e);
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a and 类别编号=1100101", byNo), M("600"));
        // Money lent out lowers the account, which started at zero.
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=2"), M("-600"));
        // Collected in part by a receipt.
        LedgerService(*f.db).settleByNumber(e.no, M("100"), false);
        // Caught by hand because the text of the refusal is compared too, not just the exception
        // type.
        try {
            book.remove(e.no);
            QFAIL("a collected entry was deleted");
        } catch (const OnAccountRefused &r) {
            QCOMPARE(r.message(), settledRefusalText());
        }
        // Puts the collected amount back to zero directly, so that remove accepts the entry again.
        f.db->exec("update 财_客户挂账 set 结算金额=0 where 单号=:a", byNo);
        book.remove(e.no);
        // These counts need no number: the entry was the only document in this database.
        QCOMPARE(f.count("select count(*) from 财_客户挂账"), 0);
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), 0);
        QCOMPARE(f.count("select count(*) from 财_审核"), 0);
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=2"), Money());
    }

    // Each row names the field that onAccountChecks empties and the message expected for it.
    void onAccountChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("kind") << "kind" << "业务类别不能为空,请重新输入!";
        QTest::newRow("customer") << "customer" << "借出单位不能为空,请重新输入!";
        QTest::newRow("date") << "date" << "日期不能为空,请重新输入!";
        QTest::newRow("due") << "due" << "收款期限不能为空,请重新输入!";
        QTest::newRow("account") << "account" << "请选择借出账户!";
        QTest::newRow("handler") << "handler" << "经手人不能为空,请重新输入!";
        QTest::newRow("amount") << "amount" << "金额不能为空!,请重新输入!";
    }

    // Starts from an entry that is complete for the check and spoils one field per row, so the
    // message can only come from that field. A new required field needs a valid value here and a
    // row in the data above.
    void onAccountChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        OnAccountEntry e;
        e.bizDate = QDate(2026, 12, 13);
        e.kind = 1100101;
        e.customerId = 21;
        e.account = 1;
        e.amount = M("1");
        e.handlerId = 7;
        e.dueDate = QDate(2027, 1, 12);
        if (field == "kind") e.kind = 0;
        if (field == "customer") e.customerId = 0;
        if (field == "date") e.bizDate = QDate();
        if (field == "due") e.dueDate = QDate();
        if (field == "account") e.account = 0;
        if (field == "handler") e.handlerId = 0;
        if (field == "amount") e.amount = Money();
        QCOMPARE(OnAccountBook::check(e)->message, message);
    }
};

// The moc include below has to stay, since a class with Q_OBJECT is defined in this source file
// itself.
TAVK_DB_TEST_CLASS(CustomerLedgerWritersTest)
#include "customer_ledger_writers_test.moc"
