// The money accounts and what moves them: every account's 金额 stays its
// opening amount plus the income less the expense of its cash-flow rows
// through any mix of sales payments, receipts, payments, transfers, changes
// and deletes; transfers between accounts; the account rules; closing a
// shift and counting a cash box.
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/settlement_posting.h"
#include "finance/account_register.h"
#include "finance/account_transfer.h"
#include "finance/shift_close.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"
#include "tests/common/test_values.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <random>

using namespace tavk;

namespace {

// Seeds what the tests refer to by number: customer 21, supplier 31 and account 3, which starts at
// 0. Accounts 1 and 2 are already there from the base fixture. The helpers read the tables
// directly, so a balance is checked against what was stored and not against what the code under
// test reports.
struct MoneyAccountsFixture : test::DocumentDb {
    test::TestDesktop desk;

    MoneyAccountsFixture()
    {
        db->exec("insert into Quenda_客户资料 (编号,名称) values (21,'华兴商贸')");
        db->exec("insert into 供货商资料 (编号,名称) values (31,'宏达文具厂')");
        db->exec("insert into 财_账户 (账户编号,账户号码,账户名称,账户说明,金额,shopid) values (3,'6222','工行','工行账户',0,1)");
    }

    // Accounts whose 金额 differs from the sum of their cash-flow rows.
    QStringList balanceMismatches()
    {
        // Lists a line for each account whose stored balance is not income less expense, and is
        // empty when all agree. Opening amounts are not taken into account, so this only suits
        // tests whose accounts were opened at 0: an account opened with 50000 would be listed
        // although nothing is wrong with it.
        QStringList out;
        const DbRows accounts = db->select("select 账户编号,金额 from 财_账户 order by 账户编号");
        for (int i = 0; i < accounts.size(); ++i) {
            const int id = accounts.value(i, "账户编号").toInt();
            // Both sums need the coalesce, because a sum over no rows is null; an account without
            // cash flow then has to hold exactly 0.
            const Money flow = money("select coalesce(sum(收入金额),0)-coalesce(sum(支出金额),0) from 财_现金流量表 where 账户=:a",
                                     {{"a", id}});
            const Money stored = Money::fromVariant(accounts.value(i, "金额"));
            if (flow != stored)
                out << QString("账户%1: 金额 %2, 流水 %3").arg(id).arg(stored.toString(2), flow.toString(2));
        }
        return out;
    }

    Money balance(int account) { return money("select 金额 from 财_账户 where 账户编号=:a", {{"a", account}}); }

    // Builds a transfer with fixed date, handler and remark, so that tests differ only in accounts
    // and amount. An empty number asks for a new document, while the number of a saved transfer
    // makes saveAccountTransfer change that one.
    AccountTransfer transfer(int from, int to, const char *amount, const QString &no = {})
    {
        AccountTransfer t;
        t.no = no;
        t.date = QDate(2026, 12, 13);
        t.fromAccount = from;
        t.toAccount = to;
        t.handlerId = 1;
        t.amount = test::M(amount);
        t.remark = "调拨";
        return t;
    }
};

}  // namespace

// Tests that touch the database each build their own fixture, so balances start at 0 and document
// numbers at 1001. The expected numbers and amounts below rely on that.
class MoneyAccountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A seeded random day of a shop: sales paid on the spot (and paid again
    // with another amount or account), receipts and payments of open bills,
    // transfers, changed transfers, and deletes of each. After every step
    // each account's balance equals its cash-flow rows.
    void balanceFollowsCashFlowThroughAnyMix()
    {
        MoneyAccountsFixture f;
        // The fixed seed makes a failing run repeatable. The raw generator is reduced with a
        // modulo because the C++ standard fixes the output of mt19937 but not that of its
        // distributions.
        std::mt19937 rng(20261213);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        // Draws 1 to 500000 and multiplies by 100 raw units, so an amount is never zero or
        // negative.
        auto amount = [&]() { return Money::fromRaw(qint64(1 + pick(500000)) * 100); };
        const int accounts[] = {1, 2, 3};
        QStringList sales, receipts, payments, transfers;
        // One counter numbers the sales, the bills and their settlements, so no two of them share
        // a number. It is padded to five digits: the first value gives 01001 after the prefix.
        int billSeq = 1001;
        int ran[7] = {};
        for (int step = 0; step < 120; ++step) {
            const int what = pick(7);
            // Counts the kind that was drawn, even if the step then finds nothing to change or
            // delete. The check after the loop is therefore about draws and not about completed
            // writes.
            ++ran[what];
            LedgerService ledger(*f.db);
            if (what == 0) {  // a sale paid at the counter, possibly paid again differently
                const QString no = QString("S03202612%1").arg(billSeq++, 5, 10, QChar('0'));
                CashFlow c;
                c.no = no;
                c.kind = "销售收款";
                c.category = ledger::cash::SalesReceipt;
                c.bizDate = QDate(2026, 12, 13);
                c.account = accounts[pick(3)];
                c.income = amount();
                ledger.saveCashFlow(c);
                // About half of the sales are saved again under the same number with a newly drawn
                // account and amount. If the second save replaced the row but left the first
                // amount in the old account, the balance check at the end of the step would show
                // it.
                if (pick(2)) {
                    c.account = accounts[pick(3)];
                    c.income = amount();
                    ledger.saveCashFlow(c);
                }
                sales << no;
            } else if (what == 1 || what == 2) {  // a receipt or payment of a new open bill
                // A receipt settles a bill on the 借 side for customer 21, a payment one on the 贷
                // side for supplier 31. The party that does not apply is set to -1.
                const bool receipt = what == 1;
                const QString bill = QString(receipt ? "X03202612%1" : "J03202612%1").arg(billSeq++, 5, 10, QChar('0'));
                const Money total = amount();
                OpenBill b;
                b.no = bill;
                b.side = receipt ? "借" : "贷";
                b.item = receipt ? ledger::item::SalesBill : ledger::item::PurchaseReceipt;
                b.bizDate = QDate(2026, 12, 13);
                b.amount = total;
                b.customerId = receipt ? 21 : -1;
                b.supplierId = receipt ? -1 : 31;
                // The bill has to be opened before the settlement is posted, since the settlement
                // line refers to it by its number.
                ledger.openBill(b);
                ManyBillSettlement d;
                d.receipt = receipt;
                d.no = QString(receipt ? "S03202612%1" : "F03202612%1").arg(billSeq++, 5, 10, QChar('0'));
                d.date = QDate(2026, 12, 13);
                d.partnerId = receipt ? 21 : 31;
                d.partnerName = receipt ? "华兴商贸" : "宏达文具厂";
                d.handlerId = 1;
                d.method = 7001;
                d.account = accounts[pick(3)];
                d.lines.append({bill, total, Money(), total});
                (receipt ? receipts : payments) << postManyBillSettlement(*f.db, d);
            } else if (what == 3) {
                const int from = accounts[pick(3)];
                // Account numbers are their array index plus one, so this steps one or two places
                // on from the source and wraps round. From account 3 the index is (1 + 2) % 3 = 0
                // or (2 + 2) % 3 = 1, giving account 1 or 2, and never the source itself.
                const int to = accounts[(pick(2) + 1 + (from - 1)) % 3];
                transfers << saveAccountTransfer(*f.db, f.transfer(from, to, qPrintable(amount().toString(2))));
            } else if (what == 4 && !transfers.isEmpty()) {  // a transfer changed
                const int from = accounts[pick(3)];
                // The account number used as an index points at the next account: 1 goes to 2, 2
                // to 3, and 3 wraps to 1. Source and target therefore always differ.
                const int to = accounts[(from) % 3];
                saveAccountTransfer(*f.db, f.transfer(from, to, qPrintable(amount().toString(2)), transfers[pick(int(transfers.size()))]));
            } else if (what == 5 && !transfers.isEmpty()) {
                // takeAt also drops the number from the list, so a later step cannot change or
                // delete a transfer that is already gone.
                deleteAccountTransfer(*f.db, transfers.takeAt(pick(int(transfers.size()))));
            } else if (what == 6) {
                // Tosses a coin between the two lists, but only when there is a receipt to delete.
                // Otherwise it falls through to the payments, and with none of those the step does
                // nothing.
                if (!receipts.isEmpty() && pick(2))
                    deleteManyBillSettlement(*f.db, receipts.takeAt(pick(int(receipts.size()))), true);
                else if (!payments.isEmpty())
                    deleteManyBillSettlement(*f.db, payments.takeAt(pick(int(payments.size()))), false);
            }
            // Checked after every step and not once at the end, so the failure names the step and
            // kind that broke the balance before later steps can cover it up.
            const QStringList wrong = f.balanceMismatches();
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QString("step %1 (%2): ").arg(step).arg(what) + wrong.join("; ")));
        }
        // The seed drives every kind of step several times.
        for (int kind = 0; kind < 7; ++kind)
            QVERIFY2(ran[kind] >= 5, qPrintable(QString("step kind %1 ran %2 times").arg(kind).arg(ran[kind])));
    }

    // A transfer writes its document, an expense of the source and an income
    // of the target under one number, and an unaudited audit row.
    void transferWritesBothRowsAndAudit()
    {
        MoneyAccountsFixture f;
        const QString no = saveAccountTransfer(*f.db, f.transfer(1, 3, "500"));
        // The number is the prefix Z03, the document date 20261213 and a sequence that starts at
        // 1001.
        QCOMPARE(no, QString("Z03202612131001"));
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a and 类别编号=104 and 结算=0", {{"a", no}}), 2);
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a and 账户=1 and 款项类别='转账转出'", {{"a", no}}),
                 test::M("500"));
        QCOMPARE(f.money("select 收入金额 from 财_现金流量表 where 单号=:a and 账户=3 and 款项类别='转账转入'", {{"a", no}}),
                 test::M("500"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 业务编号=90305 and 审核=0", {{"a", no}}), 1);
        // Account 1 held 0, so the transfer takes it below zero; a source without enough money is
        // not refused.
        QCOMPARE(f.balance(1), test::M("-500"));
        QCOMPARE(f.balance(3), test::M("500"));
    }

    // Changing a transfer replaces both rows (the new ones open even when
    // the old ones were closed in a shift) and moves the balances back and
    // forth; deleting it takes everything away.
    void transferModifyReplacesBothRowsAndDeleteRemovesAll()
    {
        MoneyAccountsFixture f;
        const QString no = saveAccountTransfer(*f.db, f.transfer(1, 3, "500"));
        // Marks both rows as closed by hand, standing in for a shift close, so that the check on
        // 结算=0 below proves the change wrote open rows.
        f.db->exec("update 财_现金流量表 set 结算=1 where 单号=:a", {{"a", no}});
        // The change swaps in a new source, target and amount at once. Account 1 goes from -500
        // back to 0 and then receives 120.5, account 2 ends at -120.5, and account 3 gives back
        // its 500.
        QCOMPARE(saveAccountTransfer(*f.db, f.transfer(2, 1, "120.5", no)), no);
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a", {{"a", no}}), 2);
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a and 结算=0", {{"a", no}}), 2);
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a and 账户=3", {{"a", no}}), 0);
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a and 账户=2", {{"a", no}}), test::M("120.5"));
        // The audit row must not pile up: a changed transfer still has one and not one for each
        // save.
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a", {{"a", no}}), 1);
        QCOMPARE(f.balance(1), test::M("120.5"));
        QCOMPARE(f.balance(2), test::M("-120.5"));
        QCOMPARE(f.balance(3), Money());

        deleteAccountTransfer(*f.db, no);
        for (const char *table : {"财_现金流量表", "财_审核", "财_转账业务"})
            QCOMPARE(f.count(QString("select count(*) from %1 where 单号=:a").arg(table), {{"a", no}}), 0);
        QVERIFY(f.balanceMismatches().isEmpty());
        QCOMPARE(f.balance(1), Money());
    }

    // An audited transfer can be neither changed nor deleted; nothing moves.
    void auditedTransferIsRefused()
    {
        MoneyAccountsFixture f;
        const QString no = saveAccountTransfer(*f.db, f.transfer(1, 3, "500"));
        f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", no}});
        // The changed amount is 800, so a balance of 500 on account 3 shows that neither the old
        // transfer was taken back nor the new one applied.
        QVERIFY_THROWS_EXCEPTION(DbError, saveAccountTransfer(*f.db, f.transfer(1, 3, "800", no)));
        QVERIFY_THROWS_EXCEPTION(DbError, deleteAccountTransfer(*f.db, no));
        QCOMPARE(f.balance(3), test::M("500"));
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a", {{"a", no}}), 2);
    }

    // Rows give the two account names, whether the handler is missing, the amount as typed and the
    // refusal expected; an empty message means the input is accepted. Several rows depend on the
    // order of the checks.
    void transferChecks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("handlerEmpty");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("same account") << "现金" << "现金" << false << "10" << "转入账户和转出账户不能相同,请重新输入";
        // Everything is missing here, yet two empty names are equal, so the comparison of the
        // accounts has to come before the checks for empty fields.
        QTest::newRow("both empty: the same-account message first") << "" << "" << true << "" << "转入账户和转出账户不能相同,请重新输入";
        QTest::newRow("no target") << "现金" << "" << false << "10" << "转入账户不能为空,请重新输入";
        QTest::newRow("no handler") << "现金" << "银行存款" << true << "10" << "经手人不能为空,请重新输入";
        // A lone space counts as empty, so it gets the message for a missing amount and not the
        // one for a wrong number.
        QTest::newRow("empty amount") << "现金" << "银行存款" << false << " " << "转账金额不能为空,请重新输入";
        QTest::newRow("not a number") << "现金" << "银行存款" << false << "12元" << "转账金额输入有误,请重新输入";
        QTest::newRow("negative") << "现金" << "银行存款" << false << "-5" << "转账金额不能小于0,请重新输入";
        // Only amounts below zero are refused, so 0 is the lowest one accepted.
        QTest::newRow("zero passes") << "现金" << "银行存款" << false << "0" << "";
    }
    void transferChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, handlerEmpty);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QCOMPARE(checkTransfer(from, to, false, from.isEmpty(), to.isEmpty(), handlerEmpty, amount).message, message);
    }

    // The transfer made in the test runs from account 1 to 3, so account 1 is both a system
    // account and in use. Its expected message shows that the system rule is tested first. Account
    // 4 is added by the test and has no rows.
    void accountRefusals_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("message");
        QTest::newRow("system account 1") << 1 << "系统账户，不能删除！";
        QTest::newRow("system account 2") << 2 << "系统账户，不能删除！";
        QTest::newRow("account in use") << 3 << "本账户已产生交易数据，不能删除！";
        QTest::newRow("free account") << 4 << "";
    }
    void accountRefusals()
    {
        QFETCH(int, account);
        QFETCH(QString, message);
        MoneyAccountsFixture f;
        f.db->exec("insert into 财_账户 (账户编号,账户号码,账户名称,账户说明,金额,shopid) values (4,'x','备用','备用',0,1)");
        saveAccountTransfer(*f.db, f.transfer(1, 3, "5"));
        QCOMPARE(accountDeleteRefusal(*f.db, account), message);
        if (message.isEmpty()) {
            deleteAccount(*f.db, account);
            QCOMPARE(f.count("select count(*) from 财_账户 where 账户编号=:a", {{"a", account}}), 0);
        } else {
            // deleteAccount applies the rules itself, so a caller that skips accountDeleteRefusal
            // still cannot remove the account.
            QVERIFY_THROWS_EXCEPTION(DbError, deleteAccount(*f.db, account));
            QCOMPARE(f.count("select count(*) from 财_账户 where 账户编号=:a", {{"a", account}}), 1);
        }
    }

    // An account in use may be renamed but not renumbered; a number another
    // account has is refused; a new account starts at 0.
    void accountSaveRules()
    {
        MoneyAccountsFixture f;
        saveAccountTransfer(*f.db, f.transfer(1, 3, "5"));
        // The last argument is the number of the account being changed, and nullopt asks for a new
        // one. The last field of the input is the opening amount, where an empty optional means
        // none was given.
        saveAccount(*f.db, {"3", "6222", "工商银行", "工行账户", 1, {}}, 3);
        QCOMPARE(f.db->scalar("select 账户名称 from 财_账户 where 账户编号=3").toString(), QString("工商银行"));
        // Account 3 has a row from the transfer above, and cash-flow rows refer to their account
        // by number, so moving it to 9 would cut them off.
        QVERIFY_THROWS_EXCEPTION(DbError, saveAccount(*f.db, {"9", "6222", "工商银行", "工行账户", 1, {}}, 3));
        QVERIFY_THROWS_EXCEPTION(DbError, saveAccount(*f.db, {"2", "x", "新户", "说明", 1, {}}, std::nullopt));
        saveAccount(*f.db, {"7", "x", "新户", "说明", 1, {}}, std::nullopt);
        QCOMPARE(f.balance(7), Money());
        QCOMPARE(checkAccount({"", "x", "n", "d", 1, {}}).message, QString("账户编号不能为空！"));
        // The check also names the input box at fault, here the account number because it is not
        // numeric.
        QCOMPARE(checkAccount({"abc", "x", "n", "d", 1, {}}).box, QString("id"));
        QCOMPARE(checkAccount({"5", "x", "n", " ", 1, {}}).message, QString("账户说明不能为空！"));
    }

    // An account opened with 50000 keeps it under its receipts and
    // payments; a modify that leaves the opening alone keeps the balance, a
    // changed opening moves it by the difference, also for a system account
    // that already has rows.
    void openingAmountStaysUnderCashFlow()
    {
        MoneyAccountsFixture f;
        saveAccount(*f.db, {"5", "A-5", "备用金", "备用现金", 1, QString("50000")}, std::nullopt);
        QCOMPARE(f.balance(5), test::M("50000"));
        // Opens a bill and settles it in full on account 5. A receipt raises the balance by the
        // amount and a payment lowers it. Each call needs its own bill and settlement numbers.
        auto settle = [&f](bool receipt, const char *amount, const char *bill, const char *no) {
            OpenBill b;
            b.no = bill;
            b.side = receipt ? "借" : "贷";
            b.item = receipt ? ledger::item::SalesBill : ledger::item::PurchaseReceipt;
            b.bizDate = QDate(2026, 12, 13);
            b.amount = test::M(amount);
            b.customerId = receipt ? 21 : -1;
            b.supplierId = receipt ? -1 : 31;
            LedgerService(*f.db).openBill(b);
            ManyBillSettlement d;
            d.receipt = receipt;
            d.no = no;
            d.date = QDate(2026, 12, 13);
            d.partnerId = receipt ? 21 : 31;
            d.partnerName = receipt ? "华兴商贸" : "宏达文具厂";
            d.handlerId = 1;
            d.method = 7001;
            d.account = 5;
            d.lines.append({b.no, b.amount, Money(), b.amount});
            postManyBillSettlement(*f.db, d);
        };
        settle(true, "1200.5", "X03202612131001", "S03202612131001");
        settle(false, "300", "J03202612131001", "F03202612131001");
        // 50000 + 1200.5 - 300 = 50900.5, while the opening read back is still 50000.
        QCOMPARE(f.balance(5), test::M("50900.5"));
        QCOMPARE(accountOpening(*f.db, 5), test::M("50000"));

        // Only the name changes and no opening is given, so the balance must not fall back to
        // 50000 or to 0.
        saveAccount(*f.db, {"5", "A-5", "零用金", "备用现金", 1, {}}, 5);
        QCOMPARE(f.balance(5), test::M("50900.5"));
        saveAccount(*f.db, {"5", "A-5", "零用金", "备用现金", 1, QString("60000.25")}, 5);
        // The opening rises by 60000.25 - 50000 = 10000.25, and 50900.5 + 10000.25 = 60900.75.
        QCOMPARE(f.balance(5), test::M("60900.75"));
        QCOMPARE(accountOpening(*f.db, 5), test::M("60000.25"));

        saveAccountTransfer(*f.db, f.transfer(1, 3, "500"));
        saveAccount(*f.db, {"1", "现金", "现金", "现金账户", 1, QString("8000")}, 1);
        // Account 1 had an opening of 0 and stood at -500 after the transfer, so an opening of
        // 8000 gives 7500. Account 3 on the other side must not move.
        QCOMPARE(f.balance(1), test::M("7500"));
        QCOMPARE(f.balance(3), test::M("500"));

        // Text that is not a number is refused at the opening box, but a blank opening passes, as
        // the field may be left out.
        QCOMPARE(checkAccount({"6", "x", "n", "d", 1, QString("五万")}).box, QString("opening"));
        QCOMPARE(checkAccount({"6", "x", "n", "d", 1, QString(" ")}).message, QString());
    }

    // Two workstations: the opening is changed while another one's
    // receipt on the account is not yet committed; both count.
    void openingChangeWaitsForCashFlowWriter()
    {
        MoneyAccountsFixture f;
        saveAccount(*f.db, {"5", "A-5", "备用金", "备用现金", 1, QString("1000")}, std::nullopt);
        // The first function writes the receipt and the second changes the opening while that
        // receipt is still uncommitted. The change has to wait and then work from the committed
        // balance.
        const test::WriteRace race = test::raceWrites(
            *f.db,
            [&](Db &db) {
                CashFlow c;
                c.no = "S03202612131009";
                c.kind = "销售收款";
                c.category = ledger::cash::SalesReceipt;
                c.bizDate = QDate(2026, 12, 13);
                c.account = 5;
                c.income = test::M("700");
                LedgerService(db).addCashFlow(c);
            },
            [&](Db &db) { saveAccount(db, {"5", "A-5", "备用金", "备用现金", 1, QString("3000")}, 5); });
        QVERIFY2(race.saved, qPrintable(race.error + race.refusal));
        // The opening goes from 1000 to 3000 and the receipt adds 700, which makes 3700. A change
        // worked out from the balance before the receipt would end at 3000 and lose the 700.
        QCOMPARE(f.balance(5), test::M("3700"));
        QCOMPARE(accountOpening(*f.db, 5), test::M("3000"));
    }

    // The close number restarts at 1001 each day for each machine; the
    // header carries the rows' totals and every row is flagged and recorded.
    void shiftCloseNumbering()
    {
        MoneyAccountsFixture f;
        const QString a = saveAccountTransfer(*f.db, f.transfer(1, 3, "500"));
        // Reads the cash-flow rows of one document as input for closeShift. The 自动编号 is needed
        // because both rows of a transfer carry the same 单号.
        auto rowsOf = [&f](const QString &no) {
            QVector<ShiftRow> rows;
            const DbRows r = f.db->select("select 自动编号,单号,收入金额,支出金额 from 财_现金流量表 where 单号=:a", {{"a", no}});
            for (int i = 0; i < r.size(); ++i)
                rows.append({r.value(i, "自动编号").toLongLong(), no, Money::fromVariant(r.value(i, "收入金额")),
                             Money::fromVariant(r.value(i, "支出金额")), false});
            return rows;
        };
        // These rows are read once and kept. Passing them in again at the end plays a workstation
        // whose list dates from before the first close.
        const QVector<ShiftRow> rows = rowsOf(a);
        // The number is U, the machine in two digits, the date and the sequence: machine 7 on
        // 2026-12-13 gives U07, 20261213 and 1001.
        QCOMPARE(closeShift(*f.db, rows, QDate(2026, 12, 13), 7, 1), QString("U07202612131001"));
        // A close without rows still takes the next number and writes a header, which is why the
        // final count of headers includes these three.
        QCOMPARE(closeShift(*f.db, {}, QDate(2026, 12, 13), 7, 1), QString("U07202612131002"));
        QCOMPARE(closeShift(*f.db, {}, QDate(2026, 12, 13), 3, 1), QString("U03202612131001"));
        QCOMPARE(closeShift(*f.db, {}, QDate(2026, 12, 14), 7, 1), QString("U07202612141001"));
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a and 结算<>0", {{"a", a}}), 2);
        QCOMPARE(f.count("select count(*) from 财_结账记录明细 where 结账单号='U07202612131001' and 结算单号=:a", {{"a", a}}), 2);
        // The close covers both rows of the transfer, the 500 into account 3 and the 500 out of
        // account 1, so income and expense are equal.
        QCOMPARE(f.money("select 收入 from 财_结账记录主表 where 结账单号='U07202612131001'"), test::M("500"));
        QCOMPARE(f.money("select 支出 from 财_结账记录主表 where 结账单号='U07202612131001'"), test::M("500"));
        // Closing the same rows again (another workstation was first) writes nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, closeShift(*f.db, rows, QDate(2026, 12, 14), 7, 1));
        // Four closes succeeded. The refused fifth must not leave a header behind, even though it
        // was dated a day later and would have had a fresh number.
        QCOMPARE(f.count("select count(*) from 财_结账记录主表"), 4);
    }

    void cashCount_data()
    {
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QString>("total");  // empty: refused
        // Counts run from the largest value to the smallest. Both totals fit values of 100, 50,
        // 20, 10, 5, 2, 1, 0.5, 0.2 and 0.1: here 1200 + 20 + 10 + 4 + 0.5 = 1234.5.
        QTest::newRow("the shop's example")
            << QStringList{"12", "0", "1", "1", "0", "2", "0", "1", "0", "0"} << "1234.5";
        // Blank boxes count as 0, leaving 3 + 0.5 + 0.4 + 0.1 = 4.0.
        QTest::newRow("coins only") << QStringList{"", "", "", "", "", "", "3", "1", "2", "1"} << "4.0";
        // One bad box refuses the whole count; the good 1 before it does not yield a partial
        // total.
        QTest::newRow("not a number") << QStringList{"1", "x"} << "";
        QTest::newRow("negative") << QStringList{"-1"} << "";
    }
    void cashCount()
    {
        QFETCH(QStringList, counts);
        QFETCH(QString, total);
        const std::optional<Money> counted = cashCountTotal(counts);
        if (total.isEmpty())
            QVERIFY(!counted);
        else
            QCOMPARE(counted.value_or(Money(-1)), test::M(qPrintable(total)));
    }
};

TAVK_DB_TEST_CLASS(MoneyAccountsTest)
#include "money_accounts_test.moc"
