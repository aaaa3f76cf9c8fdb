// Customer prepayments without their screen: deposits, refunds, changes
// and deletes as a table (the balance, the cash flow, the account and the
// audit row move together, a refusal writes nothing), the audited entry,
// and two refunds of one balance at the same moment.
#include "core/services/ledger_codes.h"
#include "sales/customer_prepayment_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace tavk;
using test::M;

namespace {

// One customer, 21, with a chosen opening balance, and employee 7, without any screen. The helpers
// build entries for that customer and read back each figure a prepayment moves, so a test can
// compare them after calling the book.
struct PrepaymentBookFixture : test::DocumentDb {
    test::TestDesktop desk;

    explicit PrepaymentBookFixture(const Money &balance = Money())
    {
        test::insertRows<test::CustomerRow>(*db, {{.id = 21, .name = "华兴商贸", .prepaid = balance}});
        db->exec("insert into 雇员资料(编号,名字,离职) values (7,'陈会计',0)");
    }

    // Builds an entry that is valid apart from what the caller varies. The sign of the amount
    // decides the kind: positive is a deposit, negative a refund, and a refund also needs a
    // remark.
    CustomerPrepayment entry(const Money &amount, const QString &remark = QString())
    {
        CustomerPrepayment p;
        p.customerId = 21;
        p.customerName = "华兴商贸";
        p.date = QDate(2026, 12, 13);
        p.account = 1;
        p.handlerId = 7;
        p.amount = amount;
        p.remark = remark;
        return p;
    }

    Money balance() { return money("select 预付款 from Quenda_客户资料 where 编号=21"); }
    // Reads the account that entry() books to. The comparison in entries() relies on it starting
    // at zero.
    Money account() { return money("select 金额 from 财_账户 where 账户编号=1"); }
    // A sum over no rows is null in SQL; coalesce turns it into 0, so a refused or deleted entry
    // compares as zero.
    Money income() { return money("select coalesce(sum(收入金额),0) from 财_现金流量表 where 类别编号=204"); }
    Money expense() { return money("select coalesce(sum(支出金额),0) from 财_现金流量表 where 类别编号=204"); }
    // Every row the book writes, as text: equal snapshots, nothing written.
    QStringList rows()
    {
        QStringList out;
        // A table missing from this list is not compared, so one that the book begins to write
        // must be added here or a stray write goes unnoticed.
        for (const char *t : {"财_客户预收", "财_现金流量表", "财_审核", "操作流程", "Quenda_客户资料", "财_账户"}) {
            const DbRows r = db->select(QString("select * from ") + t);
            for (const auto &row : r.rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                // The table name leads each line, so equal cells from two tables stay distinct.
                out << QString(t) + ":" + cells.join('|');
            }
        }
        // The selects have no order by, so the row order is not guaranteed; sorting makes two
        // snapshots comparable.
        out.sort();
        return out;
    }
};

}  // namespace

class CustomerPrepaymentBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // start: the customer's balance; first: an entry saved before (none
    // when empty); then the step on a new entry ("add") or on that first
    // one ("change", "remove"), with its amount and remark.
    void entries_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");

        QTest::newRow("deposit 500") << "0" << "" << "add" << "500" << "" << "" << "500" << "500" << "0";
        // Exactly the whole balance is allowed: 200 - 200 = 0.
        QTest::newRow("refund the whole balance") << "200" << "" << "add" << "-200" << "退回客户预交款款" << ""
                                                  << "0" << "0" << "200";
        QTest::newRow("refund above the balance") << "200" << "" << "add" << "-200.01" << "退回客户预交款款"
                                                  << "本客户没有足够的预付款供退款!" << "200" << "0" << "0";
        // The remark is a single blank, which counts as no remark.
        QTest::newRow("refund without remark") << "200" << "" << "add" << "-100" << " " << "退回预付款请加备注!"
                                               << "200" << "0" << "0";
        QTest::newRow("amount 0") << "0" << "" << "add" << "0" << "" << "请输入预收款金额!" << "0" << "0" << "0";
        // Income ends at 300, not 800, because the change replaces the first amount.
        QTest::newRow("modify 500 to 300") << "0" << "500" << "change" << "300" << "" << "" << "300" << "300" << "0";
        // The saved refund of 100 leaves 200. A change gets those 100 back first, so 300 is
        // available and 300.01 is one cent too many; the first refund stays as it was.
        QTest::newRow("modify a refund beyond the balance") << "300" << "-100" << "change" << "-300.01" << "退回"
                                                            << "本客户没有足够的预付款供退款!" << "200" << "0"
                                                            << "100";
        // The same start with 300 asked for: 200 left plus the entry's own 100 covers it exactly,
        // so the balance ends at 0.
        QTest::newRow("modify a refund to the whole balance") << "300" << "-100" << "change" << "-300" << "退回" << ""
                                                              << "0" << "0" << "300";
        QTest::newRow("delete a deposit") << "0" << "500" << "remove" << "" << "" << "" << "0" << "0" << "0";
        // Deleting a refund gives the money back: 300 - 100 = 200, then 200 + 100 = 300, and its
        // expense disappears.
        QTest::newRow("delete a refund") << "300" << "-100" << "remove" << "" << "" << "" << "300" << "0" << "0";
    }

    void entries()
    {
        QFETCH(QString, start);
        QFETCH(QString, first);
        QFETCH(QString, step);
        QFETCH(QString, amount);
        QFETCH(QString, remark);
        QFETCH(QString, refusal);
        QFETCH(QString, balance);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        PrepaymentBookFixture f(Money::fromString(start));
        CustomerPrepaymentBook book(*f.db);
        CustomerPrepayment saved;
        if (!first.isEmpty()) {
            // The remark is given to deposits as well, since a first entry may be a refund, which
            // would be refused without one.
            saved = f.entry(Money::fromString(first), "退回");
            // add() writes the new number into the entry passed to it; change and remove below
            // find the row by that number.
            book.add(saved);
            QVERIFY(saved.no.startsWith("YF03"));
        }
        // Taken after the first entry is saved, so a refused step is compared with the state just
        // before it and not with an empty book.
        const QStringList before = f.rows();
        CustomerPrepayment p = step == "add" ? f.entry(amount.isEmpty() ? Money() : Money::fromString(amount), remark) : saved;
        if (step == "change") {
            p.amount = Money::fromString(amount);
            p.remark = remark;
        }
        // Stays empty when nothing is refused, so the comparison below catches an unexpected
        // refusal as well as a missing one.
        QString why;
        try {
            if (step == "add")
                book.add(p);
            else if (step == "change")
                book.change(p);
            else
                book.remove(p.no);
        } catch (const PrepaymentRefused &e) {
            why = e.message();
        }
        QCOMPARE(why, refusal);
        if (!refusal.isEmpty())
            QCOMPARE(f.rows(), before);
        QCOMPARE(f.balance(), Money::fromString(balance));
        QCOMPARE(f.income(), Money::fromString(income));
        QCOMPARE(f.expense(), Money::fromString(expense));
        // The balance rule: the account holds what its cash-flow rows say.
        QCOMPARE(f.account(), Money::fromString(income) - Money::fromString(expense));
        // Each prepayment has one cash-flow row and one audit row still open. The count is 0 or 1
        // here, so a change that added a second row or a delete that left one behind would show.
        const int entries = f.count("select count(*) from 财_客户预收");
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), entries);
        QCOMPARE(f.count("select count(*) from 财_审核 where 业务编号=90505 and 说明='预付款开单' and 审核=0"), entries);
        // After a remove there are no rows to look at, and after a refusal the step has written
        // none.
        if (refusal.isEmpty() && step != "remove") {
            const DbParamList no = {{"a", p.no}};
            // The audit row and the prepayment keep the signed amount, such as -200, while the
            // cash flow books the same refund as a positive expense of 200.
            QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a", no), p.amount);
            QCOMPARE(f.money("select 预收金额 from 财_客户预收 where 单号=:a and 类别=0", no), p.amount);
            QCOMPARE(f.db->scalar("select 款项类别 from 财_现金流量表 where 单号=:a", no).toString(),
                     p.amount.isNegative() ? QString("客户预收款退款") : QString("客户预收款"));
            QCOMPARE(f.db->scalar("select 款项说明 from 财_现金流量表 where 单号=:a", no).toString(), QString("华兴商贸"));
        }
    }

    // The button's check says the same as the save, before anything is
    // written; a change counts the balance without the entry's own amount.
    void checkBeforeSaving()
    {
        PrepaymentBookFixture f(M("200"));
        CustomerPrepaymentBook book(*f.db);
        // check() returns an empty result when the entry may be saved, otherwise the message and
        // the box to correct. The flag is true for a new entry and false for a change.
        QCOMPARE(book.check(f.entry(M("-200.01"), "x"), true)->message, QString("本客户没有足够的预付款供退款!"));
        QVERIFY(!book.check(f.entry(M("-200"), "x"), true));
        QCOMPARE(book.check(f.entry(M("-20")), true)->message, QString("退回预付款请加备注!"));
        CustomerPrepayment none = f.entry(M("5"));
        none.customerId = 0;
        // The box is given by name; e1 is the customer combo on the prepayment screen.
        QCOMPARE(book.check(none, true)->box, QString("e1"));
        // This refund leaves 200 - 150 = 50. For a change its own 150 counts as available again,
        // so -200 passes and -200.01 does not.
        CustomerPrepayment refund = f.entry(M("-150"), "退回");
        book.add(refund);
        refund.amount = M("-200");
        QVERIFY(!book.check(refund, false));
        refund.amount = M("-200.01");
        QVERIFY(book.check(refund, false));
    }

    // An audited entry is neither changed nor deleted.
    void auditedEntryStays()
    {
        PrepaymentBookFixture f;
        CustomerPrepaymentBook book(*f.db);
        CustomerPrepayment p = f.entry(M("500"));
        book.add(p);
        // Marks the entry as audited directly in the table; a new entry's audit row has 0 here.
        // The snapshot follows, so this update is not taken for a write by the book.
        f.db->exec("update 财_审核 set 审核=-1 where 单号=:a", {{"a", p.no}});
        const QStringList before = f.rows();
        p.amount = M("300");
        QVERIFY_THROWS_EXCEPTION(PrepaymentRefused, book.change(p));
        QVERIFY_THROWS_EXCEPTION(PrepaymentRefused, book.remove(p.no));
        QCOMPARE(f.rows(), before);
    }

    // Two workstations refund 200 each out of a balance of 300 at the same
    // moment: the second waits for the first's lock on the customer, then
    // sees 100 left and is refused. The balance never goes below zero.
    void twoRefundsAtOnce()
    {
        // Either refund fits into 300 alone, but the two need 400. A balance read before waiting
        // for the lock would let both through.
        PrepaymentBookFixture f(M("300"));
        CustomerPrepayment first = f.entry(M("-200"), "退回");
        CustomerPrepayment second = f.entry(M("-200"), "退回");
        // Each side builds its book on the Db it is handed. The last argument tells the race which
        // exception counts as a refusal; other failures are reported in race.error.
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { CustomerPrepaymentBook(db).add(first); }, [&](Db &db) { CustomerPrepaymentBook(db).add(second); }, test::refusedBy<PrepaymentRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        // The second refund must not have been saved: 300 - 200 = 100 remains, with one prepayment
        // row and an expense of 200.
        QVERIFY(!race.saved);
        const QString why = race.refusal;
        QCOMPARE(why, QString("本客户没有足够的预付款供退款!"));
        QCOMPARE(f.balance(), M("100"));
        QCOMPARE(f.count("select count(*) from 财_客户预收"), 1);
        QCOMPARE(f.expense(), M("200"));
    }
};

TAVK_DB_TEST_CLASS(CustomerPrepaymentBookTest)
#include "customer_prepayment_book_test.moc"
