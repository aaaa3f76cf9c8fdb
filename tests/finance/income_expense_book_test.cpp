// Other income and expense documents: the total of the lines in the
// header and in one cash-flow row that moves the account, a change that
// replaces the lines and moves the row to the document's date, a delete
// that restores everything, refusals that write nothing, and two
// workstations.
#include "core/services/ledger_codes.h"
#include "finance/income_expense_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>

using namespace tavk;

namespace {

// Seeds the few rows the documents refer to, builds valid documents from a list of amounts, and
// reads the tables back for comparison. The database base is constructed before desk and destroyed
// after it, so db is ready in the constructor body. Each slot that touches the database makes its
// own fixture, so no case relies on rows another one left.
struct IncomeExpenseBookFixture : test::DocumentDb {
    test::TestDesktop desk;

    IncomeExpenseBookFixture()
    {
        // These two subjects and employee 7 are the codes document() puts into its lines and
        // handler; a change to one side has to be made on the other as well.
        db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (50801,'房租',508)");
        db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (50201,'利息收入',502)");
        db->exec("insert into 雇员资料 (编号,名字,shopid) values (7,'小李',1)");
    }

    // Returns a document that save accepts as it stands, with one line per amount, all on the same
    // subject. The number stays empty, which makes save create a new document; a caller that wants
    // to change a stored one must set no itself.
    static IncomeExpenseDocument document(bool income, std::initializer_list<const char *> amounts)
    {
        IncomeExpenseDocument d;
        d.income = income;
        d.date = QDate(2026, 12, 10);  // three days back
        d.account = 2;
        d.handlerId = 7;
        d.ticket = "FP-001";
        d.method = 1;
        for (const char *a : amounts)
            d.lines.append({income ? 50201 : 50801, 2, QStringLiteral("十二月"), test::M(a)});
        return d;
    }

    // Account 2 is the default because document() books to it. The fixture leaves it at 0, so a
    // test that saves without setting a balance first can expect the bare amount.
    Money balance(int account = 2) { return money("select 金额 from 财_账户 where 账户编号=:a", {{"a", account}}); }
    // Flattens the tables a save or delete touches into one list of text rows, so two calls can be
    // compared to prove that nothing was written. Each multi-row query is ordered, which keeps
    // equal contents equal as lists. The log contributes only its row count, so an added line
    // shows but an altered text would not.
    QStringList rows()
    {
        QStringList out;
        for (const char *sql : {"select 单号,收支,金额,票号 from 财_收支主表 order by 单号",
                                "select 单号,类别,部门,说明,金额 from 财_收支明细 order by 编号",
                                "select 单号,业务编号,金额,审核 from 财_审核 order by 单号",
                                "select 单号,类别编号,收入金额,支出金额,账户,业务日期 from 财_现金流量表 order by 单号",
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
};

}  // namespace

class IncomeExpenseBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Saved, changed and deleted: the header's total is the lines' sum, one
    // cash-flow row carries it (today's date when new, the document's date
    // after a change), the account follows, and a delete leaves nothing.
    void cashFlowAndBalanceFollowTheDocument_data()
    {
        // category and kind are the values expected in the cash-flow row. sign is the direction in
        // which the total moves the account: starting from 500, a total of 150 gives 350 for an
        // expense (-1) and 650 for income (1).
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("newLog");
        QTest::addColumn<QString>("changeLog");
        QTest::addColumn<QString>("deleteLog");
        QTest::newRow("expense") << false << "N03" << ledger::cash::OtherExpense << "费用开支" << -1 << "新增开支费用-"
                                 << "修改开支费用-" << "删除开支单据-";
        QTest::newRow("income") << true << "O03" << ledger::cash::OtherIncome << "其它收入" << 1 << "新增收入业务-"
                                << "修改收入费用-" << "删除收入单据-";
    }
    void cashFlowAndBalanceFollowTheDocument()
    {
        QFETCH(bool, income);
        QFETCH(QString, prefix);
        QFETCH(int, category);
        QFETCH(QString, kind);
        QFETCH(int, sign);
        QFETCH(QString, newLog);
        QFETCH(QString, changeLog);
        QFETCH(QString, deleteLog);
        IncomeExpenseBookFixture f;
        IncomeExpenseBook book(*f.db);
        // A balance other than zero lets the later checks tell an account that was moved by the
        // total from one that was overwritten with it.
        f.db->exec("update 财_账户 set 金额=500 where 账户编号=2");

        IncomeExpenseDocument d = f.document(income, {"100", "50"});
        const QString no = book.save(d);
        // The date inside the number is 2026-12-13, the day of saving, although the document
        // itself is dated 2026-12-10.
        QCOMPARE(no, prefix + "202612131001");
        QCOMPARE(f.money("select 金额 from 财_收支主表 where 单号=:a", {{"a", no}}), Money(150));
        QCOMPARE(f.count("select 收支 from 财_收支主表 where 单号=:a", {{"a", no}}), income ? 1 : 0);
        QCOMPARE(f.count("select count(*) from 财_收支明细 where 单号=:a", {{"a", no}}), 2);
        // Queries again on every call, because the same row is checked once after the first save
        // and once after the change.
        auto cashRow = [&] {
            return f.db->select("select 类别编号,款项类别,款项说明,收入金额,支出金额,账户,业务日期 from 财_现金流量表 where 单号=:a",
                                {{"a", no}});
        };
        DbRows cash = cashRow();
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.value(0, "类别编号").toInt(), category);
        QCOMPARE(cash.value(0, "款项类别").toString(), kind);
        QCOMPARE(Money::fromVariant(cash.value(0, income ? "收入金额" : "支出金额")), Money(150));
        // The total may stand in one of the two amount columns only; the opposite one has to read
        // as zero.
        QCOMPARE(Money::fromVariant(cash.value(0, income ? "支出金额" : "收入金额")), Money());
        QCOMPARE(cash.value(0, "业务日期").toString().left(10), QString("2026-12-13"));
        QCOMPARE(f.balance(), Money(500 + sign * 150));
        // Saving also creates the audit row, still at 0. Setting it to 1 is what blocks changes
        // and deletes in the later tests.
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0", {{"a", no}}), 1);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", newLog + no}}), 1);

        // A change: lines replaced (one negative line lowers the total), the
        // row updated to the document's date, the account moved by the
        // difference only.
        d = f.document(income, {"80", "-5"});
        // document() returned a fresh object without a number. Without this line save would create
        // a second document instead of changing the first.
        d.no = no;
        QCOMPARE(book.save(d), no);
        QCOMPARE(f.count("select count(*) from 财_收支明细 where 单号=:a", {{"a", no}}), 2);
        // 80 and -5 give 75. Had the old lines stayed, the sum would be 225 and the count above 4.
        QCOMPARE(f.money("select sum(金额) from 财_收支明细 where 单号=:a", {{"a", no}}), Money(75));
        cash = cashRow();
        QCOMPARE(cash.size(), 1);
        QCOMPARE(Money::fromVariant(cash.value(0, income ? "收入金额" : "支出金额")), Money(75));
        QCOMPARE(cash.value(0, "业务日期").toString().left(10), QString("2026-12-10"));
        // The balance is still reckoned from 500, not from the balance after the first save: an
        // expense goes from 350 to 425, income from 650 to 575. Booking 75 on top of the old 150
        // would give 275 or 725.
        QCOMPARE(f.balance(), Money(500 + sign * 75));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", changeLog + no}}), 1);

        // Another account: the old one gets its money back.
        d.account = 1;
        // d still carries its number and its 75 in lines, so only the account differs. Account 2
        // must return to 500 while account 1, starting at 0, takes the whole 75, which leaves it
        // at -75 for an expense.
        book.save(d);
        QCOMPARE(f.balance(), Money(500));
        QCOMPARE(f.balance(1), Money(sign * 75));

        book.remove(no);
        QCOMPARE(f.balance(), Money(500));
        QCOMPARE(f.balance(1), Money());
        // The counts need no condition on the number, since this document is the only one in the
        // database. The log is left out because its lines outlast the document.
        for (const char *table : {"财_收支主表", "财_收支明细", "财_现金流量表", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + table), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", deleteLog + no}}), 1);
    }

    // The line entry's refusals: no subject, no department, an amount of 0
    // or one that is not a number; a negative amount passes.
    void lineChecks_data()
    {
        // subject and department say whether one was chosen, not which. An empty message marks a
        // row that must be accepted.
        QTest::addColumn<bool>("income");
        QTest::addColumn<bool>("subject");
        QTest::addColumn<bool>("department");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("expense, no subject") << false << false << true << "5" << "请选择开支类别!";
        QTest::newRow("expense, no department") << false << true << false << "5" << "请选择开支部门!";
        QTest::newRow("expense, 0") << false << true << true << "0" << "请输入开支金额!";
        QTest::newRow("expense, not a number") << false << true << true << "五十" << "请输入开支金额!";
        QTest::newRow("income, no department") << true << true << false << "5" << "请选择所属部门!";
        QTest::newRow("income, empty") << true << true << true << "" << "请输入收入金额!";
        QTest::newRow("income, negative") << true << true << true << "-5" << "";
    }
    void lineChecks()
    {
        QFETCH(bool, income);
        QFETCH(bool, subject);
        QFETCH(bool, department);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        Money parsed;
        // The whole message is compared here, unlike in the save test below, and no database is
        // needed because the check works on its arguments alone.
        QCOMPARE(checkIncomeExpenseLine(income, subject, department, amount, &parsed).message, message);
        // The amount is checked only for accepted input. The expected -5 is fixed because one row
        // is accepted; another accepted row with a different amount would need a column for it.
        if (message.isEmpty())
            QCOMPARE(parsed, Money(-5));
    }

    // The save's refusals in order, each writing nothing, new or changed;
    // an audited document and one deleted meanwhile are refused too.
    void badInputWritesNothing_data()
    {
        // broken names the single thing spoiled in an otherwise valid document. With change set,
        // the valid document is saved first, so the refusal hits a stored one; "audited" depends
        // on that, as it needs an existing audit row to mark.
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("broken");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("expense, no lines") << false << "lines" << false << "请输入开支明细数据!";
        QTest::newRow("expense, no handler") << false << "handler" << false << "经手人不能为空,请重新输入!";
        QTest::newRow("expense, no ticket") << false << "ticket" << true << "票号不能为空,请重新输入!";
        QTest::newRow("expense, no method") << false << "method" << false << "付款方式不能为空,请重新输入!";
        QTest::newRow("expense, no date") << false << "date" << false << "开支日期不能为空,请重新输入!";
        QTest::newRow("expense, no account") << false << "account" << true << "付款来源不能为空,请重新输入!";
        // The zero line is added after a valid line of 30, so one bad line must refuse the whole
        // document even though the total is not zero.
        QTest::newRow("expense, zero line") << false << "zero" << true << "请输入开支金额!";
        QTest::newRow("income, no lines") << true << "lines" << true << "请输入收入明细数据！";
        QTest::newRow("income, no account") << true << "account" << false << "收款去向不能为空,请重新输入";
        QTest::newRow("income, audited") << true << "audited" << true << "业务已审核";
        QTest::newRow("expense, gone") << false << "gone" << true << "已不存在";
    }
    void badInputWritesNothing()
    {
        QFETCH(bool, income);
        QFETCH(QString, broken);
        QFETCH(bool, change);
        QFETCH(QString, message);
        IncomeExpenseBookFixture f;
        IncomeExpenseBook book(*f.db);
        IncomeExpenseDocument d = f.document(income, {"30"});
        if (change)
            d.no = book.save(d);
        if (broken == "lines")
            d.lines.clear();
        else if (broken == "handler")
            d.handlerId = 0;
        else if (broken == "ticket")
            d.ticket = "  ";
        else if (broken == "method")
            d.method = 0;
        else if (broken == "date")
            d.date = QDate();
        else if (broken == "account")
            d.account = 0;
        else if (broken == "zero")
            d.lines.append({50801, 2, QString(), Money()});
        else if (broken == "audited")
            f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", d.no}});
        else if (broken == "gone")
            d.no = "N03202612139999";
        // Taken after the document was spoiled, since the "audited" case itself changes a table
        // that rows() reads. For a changed document the snapshot also holds its first, valid save.
        const QStringList before = f.rows();
        try {
            book.save(d);
            // Reached only when save returns normally. Just the refusal type is caught below, so a
            // database error does not pass for a refusal.
            QFAIL("bad input was saved");
        } catch (const IncomeExpenseRefused &e) {
            // A partial match is enough, because some expected texts, such as 已不存在, are only a
            // piece of the message.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(f.rows(), before);
        if (broken == "audited")
            QVERIFY_THROWS_EXCEPTION(IncomeExpenseRefused, book.remove(d.no));
        QCOMPARE(f.rows(), before);
    }

    // Two workstations: a document the other deleted can be neither changed
    // nor deleted again (its money is never taken back twice), and one the
    // other audited can't be changed.
    void twoWorkstations()
    {
        IncomeExpenseBookFixture f;
        // A second connection to the same database plays the other workstation. The books are made
        // afresh for each call, so what one learns about the other's work has to come from the
        // database.
        DbPtr other = test::secondConnection(*f.db);
        IncomeExpenseDocument d = f.document(false, {"40"});
        d.no = IncomeExpenseBook(*f.db).save(d);
        QCOMPARE(f.balance(), Money(-40));
        IncomeExpenseBook(*other).remove(d.no);
        QCOMPARE(f.balance(), Money());
        const QStringList before = f.rows();
        // The first delete brought the balance from -40 back to 0; a second one that went through
        // would wrongly raise it to 40.
        QVERIFY_THROWS_EXCEPTION(IncomeExpenseRefused, IncomeExpenseBook(*f.db).remove(d.no));
        // d still holds the deleted document's number, so save must treat this as a change and
        // refuse it, not store the document anew.
        QVERIFY_THROWS_EXCEPTION(IncomeExpenseRefused, IncomeExpenseBook(*f.db).save(d));
        QCOMPARE(f.rows(), before);

        // Emptying the number turns the same contents into a new document, which is then audited
        // through the other connection.
        d.no.clear();
        d.no = IncomeExpenseBook(*f.db).save(d);
        other->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", d.no}});
        const QStringList audited = f.rows();
        QVERIFY_THROWS_EXCEPTION(IncomeExpenseRefused, IncomeExpenseBook(*f.db).save(d));
        QCOMPARE(f.rows(), audited);
    }
};

TAVK_DB_TEST_CLASS(IncomeExpenseBookTest)
#include "income_expense_book_test.moc"
