// Loans lent and borrowed: a loan's cash-flow and audit rows, collections
// and repayments through the receive/pay dialog that never take more than
// is open, settlements deleted, modify and delete refused once settled or
// audited, and bad input that writes nothing; two workstations included.
#include "core/dialogs/payment_dialog.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "finance/loan_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"
#include "tests/common/test_values.h"

#include <QLabel>
#include <QThread>
#include <atomic>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

struct LoanBookFixture : test::DocumentDb {
    test::TestDesktop desk;

    LoanBookFixture()
    {
        session().gDefaultAccountId = 1;
        db->exec("insert into 联系记录 (编号,公司,名字) values (41,'远大贸易','王远')");
        db->exec("insert into 联系记录 (编号,公司,名字) values (42,'恒信投资','李恒')");
        db->exec("insert into 雇员资料 (编号,名字,shopid) values (7,'小李',1)");
    }

    static LoanInput loan(bool lent, const char *amount = "100")
    {
        LoanInput l;
        l.lent = lent;
        l.subject = lent ? 1100101 : 2150101;
        l.contactId = lent ? 41 : 42;
        l.contactName = lent ? "远大贸易" : "恒信投资";
        l.account = 1;
        l.date = QDate(2026, 12, 10);
        l.handlerId = 7;
        l.amountText = amount;
        l.remark = "周转";
        return l;
    }

    Money balance(int account = 1) { return money("select 金额 from 财_账户 where 账户编号=:a", {{"a", account}}); }
    Money settled(const QString &no) { return money("select 结算金额 from 财_借贷业务 where 单号=:a", {{"a", no}}); }
    bool isSettled(const QString &no)
    {
        return count("select count(*) from 财_借贷业务 where 单号=:a and 结算<>0", {{"a", no}}) == 1;
    }
    // Every row a loan or a settlement writes.
    QStringList loanRows()
    {
        QStringList out;
        for (const char *sql : {"select 单号,结算金额,结算 from 财_借贷业务 order by 单号",
                                "select 结算单号,借贷单号,结算金额 from 财_借贷结算表 order by 结算单号",
                                "select 单号,业务编号,金额,审核 from 财_审核 order by 单号",
                                "select 单号,类别编号,收入金额,支出金额,账户 from 财_现金流量表 order by 单号",
                                "select 账户编号,金额 from 财_账户 order by 账户编号", "select count(*) from 操作流程"}) {
            const DbRows r = db->select(sql);
            for (const QVariantList &row : r.rows) {
                QStringList cells;
                for (const QVariant &cell : row)
                    cells << cell.toString();
                out << cells.join('|');
            }
        }
        return out;
    }

    // The loan screen's collect / repay button: the loan's amounts as the
    // list shows them, then the dialog; the amount typed and confirmed.
    QString collect(const QString &no, const char *amount, const Money &shownSettled, bool expectSaved = true)
    {
        const DbRows r = db->select("select 借贷类别,借出金额,借入金额,单位名称,业务日期 from 财_借贷业务 where 单号=:a",
                                    {{"a", no}});
        const bool lent = r.value(0, "借贷类别").toInt() != 0;
        Session &s = session();
        s.gPayAmount = Money::fromVariant(r.value(0, lent ? "借出金额" : "借入金额"));
        s.gPaidAmount = shownSettled;
        s.gFormMode = lent ? 8 : 9;
        BasicPayCaller caller;
        caller.document = [&] {
            PayDocument d;
            d.no = no;
            d.partnerName = r.value(0, "单位名称").toString();
            d.businessDate = QDate(2026, 12, 10);
            return d;
        };
        PaymentDialog dlg;
        dlg.setCaller(&caller);
        dlg.show();
        dlg.e4->clear();
        QTest::keyClicks(dlg.e4, amount);
        if (expectSaved)
            desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
        else
            desk.messages().expectQuestion("确认-结算!", true).expectError("结算没有完成");
        QTest::mouseClick(dlg.p1, Qt::LeftButton);
        const QString posted = expectSaved ? dlg.postedNo() : QString();
        dlg.close();
        return posted;
    }
};

}  // namespace

class LoanBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new loan: listed under its own kind on both engines, its money out
    // of (lent) or into (borrowed) the account with one cash-flow row under
    // the subject, and an unaudited audit row for the guard.
    void newLoanPostsCashFlowAndAuditRow_data()
    {
        QTest::addColumn<bool>("lent");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("subjectName");
        QTest::addColumn<int>("auditCode");
        QTest::addColumn<QString>("balance");
        QTest::newRow("lent") << true << "C03" << "其它借出" << ledger::audit::MoneyLent << "-100";
        QTest::newRow("borrowed") << false << "R03" << "其它借入" << ledger::audit::MoneyBorrowed << "100";
    }
    void newLoanPostsCashFlowAndAuditRow()
    {
        QFETCH(bool, lent);
        QFETCH(QString, prefix);
        QFETCH(QString, subjectName);
        QFETCH(int, auditCode);
        QFETCH(QString, balance);
        LoanBookFixture f;
        const QString no = LoanBook(*f.db).save(f.loan(lent));
        QCOMPARE(no, prefix + "202612131001");
        QCOMPARE(f.count("select count(*) from 财_借贷业务 where 借贷类别<>0"), lent ? 1 : 0);
        QCOMPARE(f.count("select count(*) from 财_借贷业务 where 借贷类别=0"), lent ? 0 : 1);
        const DbRows cash = f.db->select("select 类别编号,款项类别,款项说明,收入金额,支出金额,账户,业务日期 from 财_现金流量表 "
                                         "where 单号=:a",
                                         {{"a", no}});
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.value(0, "类别编号").toInt(), lent ? 1100101 : 2150101);
        QCOMPARE(cash.value(0, "款项类别").toString(), subjectName);
        QCOMPARE(cash.value(0, "款项说明").toString(), QString(lent ? "远大贸易" : "恒信投资"));
        QCOMPARE(Money::fromVariant(cash.value(0, lent ? "支出金额" : "收入金额")), Money(100));
        QCOMPARE(f.balance(), test::M(balance.toUtf8().constData()));
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0 and 业务编号=:b", {{"a", no}, {"b", auditCode}}),
                 1);
        QVERIFY(!f.dm.CheckAudited(no));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a",
                         {{"a", (lent ? "新增借出单据-" : "新增借入单据-") + no}}),
                 1);
    }

    // The loan examples: 100 lent (or borrowed), 40 collected (repaid), then
    // 60, then the 60 deleted. After every step: what is settled, whether
    // the loan is settled, the account's balance, and whether it may be
    // changed.
    void collectFortyThenSixtyThenDeleteTheSixty_data()
    {
        QTest::addColumn<bool>("lent");
        QTest::newRow("lent, collected") << true;
        QTest::newRow("borrowed, repaid") << false;
    }
    void collectFortyThenSixtyThenDeleteTheSixty()
    {
        QFETCH(bool, lent);
        LoanBookFixture f;
        const QString no = LoanBook(*f.db).save(f.loan(lent));
        const int sign = lent ? 1 : -1;  // collections bring money in, repayments take it out
        struct Step {
            const char *what;  // "pay" an amount, or "delete" the settlement of that amount
            const char *amount;
            const char *settled;
            bool full;
            int balance;  // the account, as a multiple of the sign
        };
        const Step steps[] = {
            {"pay", "40", "40", false, -100 + 40},
            {"pay", "60", "100", true, -100 + 100},
            {"delete", "60", "40", false, -100 + 40},
        };
        QMap<QString, QString> settlementOf;
        for (const Step &step : steps) {
            const QString label = QString("%1 %2").arg(step.what, step.amount);
            if (QString(step.what) == "pay") {
                const QString v = f.collect(no, step.amount, f.settled(no));
                QVERIFY2(v.startsWith("V03"), qPrintable(label));
                settlementOf[step.amount] = v;
            } else {
                const QString v = settlementOf.value(step.amount);
                LoanBook(*f.db).removeSettlement(v);
                QCOMPARE(f.count("select count(*) from 财_借贷结算表 where 结算单号=:a", {{"a", v}}), 0);
                QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a", {{"a", v}}), 0);
                QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a", {{"a", v}}), 0);
            }
            QVERIFY2(f.settled(no) == test::M(step.settled), qPrintable(label));
            QVERIFY2(f.isSettled(no) == step.full, qPrintable(label));
            QVERIFY2(f.count("select count(*) from 财_借贷业务 where 结算=0 and 单号=:a", {{"a", no}}) == (step.full ? 0 : 1),
                     qPrintable(label));
            QVERIFY2(f.balance() == Money(sign * step.balance), qPrintable(label));
            // A loan with any settlement stays locked.
            try {
                LoanBook(*f.db).save([&] {
                    LoanInput l = f.loan(lent, "120");
                    l.no = no;
                    return l;
                }());
                QFAIL(qPrintable(label + ": a settled loan was changed"));
            } catch (const LoanRefused &e) {
                QCOMPARE(e.message(), QString("本借贷单已经结算,不能修改或删除!"));
            }
        }
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a",
                         {{"a", "删除借贷结算单据-" + settlementOf.value("60")}}),
                 1);
    }

    // The dialog is opened from a list read before another collection came
    // in: it offers the whole amount, but the loan takes only what is still
    // open, and nothing of the refused collection is written.
    void collectionAboveWhatIsOpenIsRefused()
    {
        LoanBookFixture f;
        const QString no = LoanBook(*f.db).save(f.loan(true));
        f.collect(no, "40", Money());
        const QStringList before = f.loanRows();
        f.collect(no, "100", Money(), false);
        QCOMPARE(f.loanRows(), before);
        QCOMPARE(f.settled(no), Money(40));
        QVERIFY(!f.isSettled(no));
    }

    // Two workstations: the second collection beyond what is open, a
    // change of a loan the other settled, and the second delete of one
    // settlement are refused, and the loan is never reversed twice.
    void twoWorkstations()
    {
        LoanBookFixture f;
        DbPtr other = test::secondConnection(*f.db);
        const QString no = LoanBook(*f.db).save(f.loan(true));
        LedgerService(*f.db).settleLoan(no, Money(60));
        try {
            LedgerService(*other).settleLoan(no, Money(60));
            QFAIL("the loan took more than it had open");
        } catch (const SettlementConflict &e) {
            QVERIFY2(e.message().contains(no), qPrintable(e.message()));
        }
        QCOMPARE(f.settled(no), Money(60));

        const QString v = f.collect(no, "40", Money(60));
        QVERIFY(f.isSettled(no));
        LoanInput change = f.loan(true, "90");
        change.no = no;
        QVERIFY_THROWS_EXCEPTION(LoanRefused, LoanBook(*other).save(change));
        LoanBook(*other).removeSettlement(v);
        const QStringList before = f.loanRows();
        try {
            LoanBook(*f.db).removeSettlement(v);
            QFAIL("one settlement was deleted twice");
        } catch (const LoanRefused &e) {
            QVERIFY2(e.message().contains("已不存在"), qPrintable(e.message()));
        }
        QCOMPARE(f.loanRows(), before);
        QCOMPARE(f.settled(no), Money(60));
    }

    // Two workstations at the same moment: a change of the loan waits
    // while a collection of it is being posted, and once that commits it
    // finds the loan settled and changes nothing.
    void changeWaitsForACollectionInProgress()
    {
        LoanBookFixture f;
        const QString no = LoanBook(*f.db).save(f.loan(true));
        LoanInput change = f.loan(true, "90");
        change.no = no;
        const test::WriteRace race = test::raceWrites(
            *f.db,
            [&](Db &db) {
                LedgerService(db).settleLoan(no, Money(40));
                db.exec("insert into 财_借贷结算表(结算单号,借贷单号,结算金额,结算方式) values ('V03202612131001',:a,40,'收')",
                        {{"a", no}});
            },
            [&](Db &db) { LoanBook(db).save(change); }, test::refusedBy<LoanRefused>());
        QVERIFY2(race.error.isEmpty() && !race.saved, qPrintable(race.error));
        const QString why = race.refusal;
        QCOMPARE(why, QString("本借贷单已经结算,不能修改或删除!"));
        QCOMPARE(f.money("select 借出金额 from 财_借贷业务 where 单号=:a", {{"a", no}}), Money(100));
    }

    // Deleting a loan takes its cash-flow and audit rows; the account is
    // back where it was. An audited loan or settlement is neither changed
    // nor deleted.
    void deleteRestoresAndAuditLocks()
    {
        LoanBookFixture f;
        LoanBook book(*f.db);
        const QString no = book.save(f.loan(false, "250"));
        QCOMPARE(f.balance(), Money(250));
        LoanInput change = f.loan(false, "300");
        change.no = no;
        QCOMPARE(book.save(change), no);
        QCOMPARE(f.balance(), Money(300));
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a", {{"a", no}}), 1);

        f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", no}});
        const QStringList audited = f.loanRows();
        QVERIFY_THROWS_EXCEPTION(LoanRefused, book.remove(no));
        QVERIFY_THROWS_EXCEPTION(LoanRefused, book.save(change));
        QCOMPARE(f.loanRows(), audited);
        f.db->exec("update 财_审核 set 审核=0 where 单号=:a", {{"a", no}});

        book.remove(no);
        QCOMPARE(f.balance(), Money());
        for (const char *table : {"财_借贷业务", "财_现金流量表", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + table), 0);

        const QString lent = book.save(f.loan(true));
        const QString v = f.collect(lent, "30", Money());
        book.setSettlementAudited(v, true);
        const QStringList before = f.loanRows();
        try {
            book.removeSettlement(v);
            QFAIL("an audited settlement was deleted");
        } catch (const LoanRefused &e) {
            QVERIFY2(e.message().contains("已审核"), qPrintable(e.message()));
        }
        QCOMPARE(f.loanRows(), before);
        book.setSettlementAudited(v, false);
        book.removeSettlement(v);
        QCOMPARE(f.balance(), Money(-100));
    }

    // Bad input: the first refusal in the screen's order, and nothing
    // written (new loans and changes alike).
    void badInputWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no subject") << "subject" << "0" << false << "业务类别不能为空,请重新输入!";
        QTest::newRow("no contact") << "contact" << "0" << false << "借出单位不能为空,请重新输入!";
        QTest::newRow("no account") << "account" << "0" << false << "账户不能为空,请重新输入!";
        QTest::newRow("no date") << "date" << "" << false << "日期不能为空,请重新输入!";
        QTest::newRow("no handler") << "handler" << "0" << false << "经手人不能为空,请重新输入!";
        QTest::newRow("amount 0") << "amount" << "0" << false << "金额不能为空!,请重新输入!";
        QTest::newRow("amount not a number") << "amount" << "12元" << true << "金额不能为空!,请重新输入!";
        QTest::newRow("amount negative") << "amount" << "-5" << false << "金额不能小于0,请重新输入!";
        QTest::newRow("contact gone") << "contact" << "99" << false << "借出单位已不存在,请重新选择!";
        QTest::newRow("contact gone, change") << "contact" << "99" << true << "借出单位已不存在,请重新选择!";
        QTest::newRow("loan gone") << "no" << "C03202612139999" << true << "已不存在";
    }
    void badInputWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, change);
        QFETCH(QString, message);
        LoanBookFixture f;
        LoanInput l = f.loan(true);
        if (change)
            l.no = LoanBook(*f.db).save(l);
        if (field == "subject")
            l.subject = value.toInt();
        else if (field == "contact")
            l.contactId = value.toInt();
        else if (field == "account")
            l.account = value.toInt();
        else if (field == "date")
            l.date = QDate();
        else if (field == "handler")
            l.handlerId = value.toInt();
        else if (field == "amount")
            l.amountText = value;
        else
            l.no = value;
        if (!checkLoan(l).message.isEmpty())
            QCOMPARE(checkLoan(l).message, message);
        const QStringList before = f.loanRows();
        try {
            LoanBook(*f.db).save(l);
            QFAIL("bad input was saved");
        } catch (const LoanRefused &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(f.loanRows(), before);
    }
};

TAVK_DB_TEST_CLASS(LoanBookTest)
#include "loan_book_test.moc"
