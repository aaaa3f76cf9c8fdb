// The money screens driven as a user does: the transfer screen's save,
// refusal and declined question; the accounts screen's system-account and
// in-use refusals and its chart; the cash book's shift close, machine
// filter and cash count; the receivables and payables ledger's balances,
// colours and searches; and each screen opened from its menu entry.
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/shell/main_window.h"
#include "finance/account_transfer.h"
#include "finance/account_transfer_screen.h"
#include "finance/accounts_screen.h"
#include "finance/cash_book_screen.h"
#include "finance/finance_screens.h"
#include "finance/open_bills_ledger_screen.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/grouped_rows_model.h"
#include "platform/keyed_combo.h"
#include "tests/common/document_fixture.h"
#include "platform/print_device_fake.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QListView>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// Each test builds one of these for itself, so seeded rows, expected messages and open windows
// belong to that test. The main window is a member beside the test desktop, and screens made later
// in a test are destroyed before both.
struct MoneyScreensFixture : test::DocumentDb {
    test::TestDesktop desk;
    MainWindow mainfrm;

    // The rows go in before OpenAllLookups, so the lookups open on a database that already holds
    // customer 21, supplier 31, employee 5 and account 3. Account 1, which the tests also use, is
    // not inserted here. Rows a test adds itself come after the lookups were opened.
    MoneyScreensFixture()
    {
        Session &s = session();
        s.gCompanyName = "好运商行";
        s.gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        db->exec("insert into Quenda_客户资料 (编号,名称,停用) values (21,'华兴商贸',0)");
        db->exec("insert into 供货商资料 (编号,名称,停用) values (31,'宏达文具厂',0)");
        db->exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',1,0)");
        db->exec("insert into 财_账户 (账户编号,账户号码,账户名称,账户说明,金额,shopid) values (3,'6222','工行','工行账户',0,1)");
        dm.OpenAllLookups();
    }
    // A destructor's body runs before the members are destroyed, so both global pointers are
    // cleared while mainfrm still exists. Without this they would outlive the fixture and dangle
    // into the next test.
    ~MoneyScreensFixture()
    {
        setDM(nullptr);
        setMainfrm(nullptr);
    }

    // Writes the row straight into the table, so the account's 金额 is not moved; a test that needs
    // the balance to follow goes through LedgerService::addCashFlow instead. One date serves as
    // both entry and business date, and a nonzero closed marks the row as already settled.
    void cashRow(const char *no, int account, const char *income, const char *expense, int machine, const char *date,
                 int closed = 0)
    {
        db->exec("insert into 财_现金流量表 (单号,类别编号,款项类别,款项说明,机号,输入日期,业务日期,操作员编号,操作员,账户,收入金额,支出金额,结算) "
                 "values (:a,10901,'销售收款','货款',:m,:d,:d,1,'张三',:c,:i,:e,:s)",
                 {{"a", no}, {"m", machine}, {"d", date}, {"c", account}, {"i", test::moneyValue(income)},
                  {"e", test::moneyValue(expense)}, {"s", closed}});
    }

    // The bill is opened through the service, then its settlement is forced by SQL. due fills both
    // the business and the due date, and the party that does not apply is passed as -1. The
    // settled amount and the flag are independent: "100" with flag 0 makes a part-paid bill, "50"
    // with flag -1 a settled one.
    void bill(const char *no, const char *side, const char *amount, const char *due, int customer, int supplier,
              const char *settled = "0", int settledFlag = 0)
    {
        OpenBill b;
        b.no = QString::fromLatin1(no);
        b.side = QString::fromUtf8(side);
        b.item = ledger::item::SalesBill;
        b.bizDate = QString::fromLatin1(due);
        b.dueDate = QString::fromLatin1(due);
        b.amount = Money::fromString(amount);
        b.customerId = customer;
        b.supplierId = supplier;
        LedgerService(*db).openBill(b);
        // This finds the bill by its number, so it must follow openBill. It runs for every bill,
        // writing 0 and 0 when the caller gives no settlement.
        db->exec("update 财_借贷表 set 结算金额=:a, 结算=:b where 单号=:n",
                 {{"a", test::moneyValue(settled)}, {"b", settledFlag}, {"n", b.no}});
    }
};

// Makes the screen, shows it and hands ownership to the test. Rows, gFormMode and the print device
// are set before this call wherever the first list or the initial state depends on them.
template <class Screen>
std::unique_ptr<Screen> shownMoneyScreen()
{
    auto w = std::make_unique<Screen>();
    // The unique_ptr owns the widget. If close() also deleted it, the reads after closing and the
    // pointer's own delete would touch freed memory.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
}

}  // namespace

class MoneyScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once, ahead of the test slots, so registration is not repeated although
    // each test creates a new main window.
    void initTestCase() { registerFinanceScreens(); }

    // The operator enters a transfer and confirms: both rows and the
    // balances; the same account twice is refused with nothing written; a
    // declined question writes nothing.
    void transferScreenSavesAndRefuses()
    {
        MoneyScreensFixture f;
        auto w = shownMoneyScreen<AccountTransferScreen>();
        w->b1->click();
        // Both ends are account 1 on purpose, while handler and amount are valid, so the equal
        // accounts are the one thing left to refuse.
        test::chooseCombo(w->e_from, 1);
        test::chooseCombo(w->e_to, 1);
        test::chooseCombo(w->e_handler, 5);
        w->e_amount->setText("500");
        // Expected messages are queued before the click that raises them, because the dialog is
        // answered while the click is still being handled. Only an information is queued here: the
        // refusal comes before the confirming question.
        f.desk.messages().expectInformation("转入账户和转出账户不能相同");
        w->b1->click();
        QCOMPARE(f.count("select count(*) from 财_转账业务"), 0);
        // The refused entry stays in edit state 1, which lets the following steps correct one
        // field and try again without typing the rest anew.
        QCOMPARE(w->editState(), 1);

        test::chooseCombo(w->e_to, 3);
        f.desk.messages().expectQuestion("是否新增转账业务", false);
        w->b1->click();
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), 0);

        // The two dialogs are queued in the order they appear: the question, answered yes, then
        // the success notice.
        f.desk.messages().expectQuestion("是否新增转账业务", true).expectInformation("转账单新增成功");
        w->b1->click();
        QCOMPARE(w->editState(), 0);
        // The test enters no date, so the 20261213 inside the number comes from the working day in
        // force. The expected number holds only while that day is 13 December 2026.
        QCOMPARE(w->e_no->text(), QString("Z03202612131001"));
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号='Z03202612131001'"), 2);
        // Both accounts start at 0, so a transfer of 500 leaves 500 on the receiving side and -500
        // on the paying side.
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=3"), test::M("500"));
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=1"), test::M("-500"));

        // Changed to 120: both rows replaced.
        w->b2->click();
        w->e_amount->setText("120");
        f.desk.messages().expectQuestion("是否修改转账业务", true).expectInformation("转账单修改成功");
        w->b1->click();
        // Only the incoming row carries income, so the sum is 120. Had the first version's rows
        // stayed beside the new ones, it would be 620.
        QCOMPARE(f.money("select sum(收入金额) from 财_现金流量表 where 单号='Z03202612131001'"), test::M("120"));
        // The old effect is taken back before the new one is applied: 500 - 500 + 120 = 120.
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=3"), test::M("120"));

        // The search by account lists its transfers newest first.
        f.db->exec("insert into 财_转账业务 (单号,转出账户,转入账户,金额,shopid) values ('Z03202612131002',3,1,5,1)");
        // 工行 is account 3. It receives in the first transfer and pays in the row just inserted, so
        // two hits show that the search looks at both ends of a transfer.
        w->searchKind->setCurrentIndex(1);
        w->searchBox->setCurrentText("工行");
        w->searchClick();
        QCOMPARE(w->q1->recordCount(), 2);
        QCOMPARE(w->q1->valueAt(0, w->q1->fieldIndex("单号")).toString(), QString("Z03202612131002"));
        w->close();
    }

    // The handler list offers the employees at work while it is down; one
    // who has left is not offered, yet a transfer he handled shows his name
    // and keeps him when it is modified.
    void transferHandlerListOffersStaffAtWork()
    {
        MoneyScreensFixture f;
        f.db->exec("insert into 雇员资料 (编号,名字,标志,离职) values (6,'王五',1,1)");
        AccountTransfer t;
        t.date = QDate(2026, 12, 13);
        t.fromAccount = 1;
        t.toAccount = 3;
        t.handlerId = 6;
        t.amount = test::M("5");
        // Saved before the screen is made, so the screen opens on this transfer and has to show a
        // handler who has left.
        const QString no = saveAccountTransfer(*f.db, t);
        auto w = shownMoneyScreen<AccountTransferScreen>();
        auto *view = qobject_cast<QListView *>(w->e_handler->view());
        QVERIFY(view);
        QCOMPARE(w->e_handler->currentText(), QString("王五"));
        // Both employees must be found in the combo's data. The one who has left is not missing
        // from it; only his row in the popup view is hidden, which is why the checks below ask the
        // view.
        const int left = w->e_handler->findData(6), atWork = w->e_handler->findData(5);
        QVERIFY(left >= 0 && atWork >= 0);
        w->e_handler->showPopup();
        QVERIFY(view->isRowHidden(left));
        QVERIFY(!view->isRowHidden(atWork));
        w->e_handler->hidePopup();
        // The row need not reappear within hidePopup itself, so the check polls with events
        // running, for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!view->isRowHidden(left), 5000);

        w->b2->click();
        w->e_amount->setText("7");
        f.desk.messages().expectQuestion("是否修改转账业务", true).expectInformation("转账单修改成功");
        w->b1->click();
        // count() returns the query's single integer, here the handler's number rather than a
        // number of rows. 6 means that the modify kept the handler who has left.
        QCOMPARE(f.count("select 经手人 from 财_转账业务 where 单号=:a", {{"a", no}}), 6);
        QCOMPARE(f.money("select 金额 from 财_转账业务 where 单号=:a", {{"a", no}}), test::M("7"));
        QCOMPARE(w->e_handler->currentText(), QString("王五"));
        w->close();
    }

    // The handler list reads the employees at work a window at a time: a
    // transfer handled by one beyond the first window shows his name; read
    // on to his place, the list holds him once, there, still chosen, in
    // the list's order (branch, then name).
    void transferHandlerBeyondTheFirstWindow()
    {
        MoneyScreensFixture f;
        // Fifty more than one window, so a single read cannot hold them all. Numbers run from 100,
        // and names are padded to three digits so that text order equals numeric order. The first
        // ten go to branch 2 and therefore sort after branch 1's names despite their low digits.
        const int staff = KeyedComboLink::kWindow + 50;
        for (int i = 0; i < staff; ++i)
            f.db->exec("insert into 雇员资料 (编号,名字,标志,离职,shopid) values (:a,:b,1,0,:c)",
                       {{"a", 100 + i}, {"b", QString("员工%1").arg(i, 3, 10, QChar('0'))}, {"c", i < 10 ? 2 : 1}});
        // 员工229: beyond the first window of branch 1's names.
        f.db->exec("insert into 财_转账业务 (单号,转出账户,转入账户,金额,经手人,shopid) values ('Z03202612131001',1,3,5,329,1)");
        auto w = shownMoneyScreen<AccountTransferScreen>();
        QCOMPARE(w->e_handler->currentText(), QString("员工229"));
        QCOMPARE(w->e_handler->currentData().toInt(), 329);
        // One full window plus the chosen handler, who is fetched separately because his place has
        // not been read yet.
        QCOMPARE(w->e_handler->count(), KeyedComboLink::kWindow + 1);

        // Scrolled to the end of what it holds, the list reads on.
        w->e_handler->showPopup();
        while (w->e_handler->count() < staff + 1) {
            // Emitting highlighted for the last row held stands in for scrolling to the end. The
            // check that the count grew also keeps the loop from running for ever if reading on
            // stops.
            const int before = w->e_handler->count();
            Q_EMIT w->e_handler->highlighted(before - 1);
            QVERIFY(w->e_handler->count() > before);
        }
        w->e_handler->hidePopup();
        QStringList names;
        for (int i = 0; i < w->e_handler->count(); ++i)
            names << w->e_handler->itemText(i);
        QStringList expected;
        // The expected order is taken from the database itself, so both sides use its collation.
        // Comparing whole lists catches a missing name, a misplaced one, and the handler appearing
        // a second time once his own window is read.
        for (const QVariantList &row : f.db->select("select 名字 from 雇员资料 order by shopid,名字").rows)
            expected << row.value(0).toString();
        QCOMPARE(names, expected);
        QCOMPARE(w->e_handler->currentData().toInt(), 329);
        QCOMPARE(w->e_handler->currentText(), QString("员工229"));

        // Picked for a new transfer, the one found beyond the window is saved.
        w->b1->click();
        test::chooseCombo(w->e_from, 1);
        test::chooseCombo(w->e_to, 3);
        // Number 340 is 员工240, again past the first window. The amount 9 differs from the earlier
        // transfer's 5, so the query below finds this row by amount alone.
        test::chooseCombo(w->e_handler, 340);
        w->e_amount->setText("9");
        f.desk.messages().expectQuestion("是否新增转账业务", true).expectInformation("转账单新增成功");
        w->b1->click();
        QCOMPARE(f.count("select 经手人 from 财_转账业务 where 金额=9"), 340);
        w->close();
    }

    // The transfer of 800 sets up most of the checks: account 1 falls to -800 and account 3 rises
    // to 800, so the total in the chart's title is 0, and both accounts now have cash rows.
    void accountsScreenRefusesAndDraws()
    {
        MoneyScreensFixture f;
        saveAccountTransfer(*f.db, {QString(), QDate(2026, 12, 13), 1, 3, 5, test::M("800"), "存入"});
        auto w = shownMoneyScreen<AccountsScreen>();
        QCOMPARE(w->q1->recordCount(), 3);
        // Slices are counted per account, not per positive balance: the overdrawn account still
        // has one.
        QCOMPARE(w->sliceCount(), 3);
        QCOMPARE(w->chartTitle(), QString("账户现有资金总值：￥0"));
        QVERIFY(w->e5->styleSheet().contains("red"));  // account 1 is overdrawn
        // Account 1 has cash rows as well, yet the system-account message is the one expected, so
        // that check comes before the in-use check.
        f.desk.messages().expectInformation("系统账户，不能删除！");
        w->b3->click();
        w->q1->locate("账户编号", 3);
        QCOMPARE(w->e5->text(), QString("￥800.00"));
        f.desk.messages().expectInformation("本账户已产生交易数据，不能删除！");
        w->b3->click();
        QCOMPARE(f.count("select count(*) from 财_账户"), 3);

        // A new account: number 4, amount 0; the branch question declined
        // keeps it unsaved, then confirmed.
        w->b1->click();
        // The number is proposed as one above the highest in use, 3.
        QCOMPARE(w->e1->text(), QString("4"));
        w->e2->setText("A-4");
        w->e3->setText("备用金");
        w->e4->setText("备用现金");
        f.desk.messages().expectQuestion("新增后便不能修改所属机构", false);
        w->b1->click();
        QCOMPARE(w->editState(), 1);
        f.desk.messages().expectQuestion("新增后便不能修改所属机构", true);
        w->b1->click();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(f.count("select count(*) from 财_账户 where 账户编号=4 and 金额=0"), 1);
        QCOMPARE(w->sliceCount(), 4);
        w->close();
    }

    // The opening amount typed for a new account is its balance; rows move
    // it; a modify that leaves the box alone keeps it; the balance box
    // itself takes no input.
    void accountsScreenOpeningAmount()
    {
        MoneyScreensFixture f;
        auto w = shownMoneyScreen<AccountsScreen>();
        QVERIFY(w->e5->isReadOnly());
        QVERIFY(w->e7->isReadOnly());
        w->b1->click();
        QVERIFY(!w->e7->isReadOnly());
        w->e2->setText("A-4");
        w->e3->setText("备用金");
        w->e4->setText("备用现金");
        w->e7->setText("abc");
        // The amount is checked before the branch question, so no question is queued for this
        // attempt, and the entry stays open for correction.
        f.desk.messages().expectInformation("期初金额必须是数字");
        w->b1->click();
        QCOMPARE(w->editState(), 1);
        w->e7->setText("50000");
        f.desk.messages().expectQuestion("新增后便不能修改所属机构", true);
        w->b1->click();
        QCOMPARE(w->editState(), 0);
        // With no cash rows yet, the balance equals the opening amount.
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=4"), test::M("50000"));
        QCOMPARE(w->e5->text(), QString("￥50000.00"));

        CashFlow c;
        c.no = "S03202612131001";
        c.kind = "销售收款";
        c.category = ledger::cash::SalesReceipt;
        c.bizDate = QDate(2026, 12, 13);
        c.account = 4;
        c.income = test::M("800");
        // The service is used because it moves the account's balance along with the row, which the
        // fixture's cashRow does not do.
        LedgerService(*f.db).addCashFlow(c);
        c.no = "F03202612131001";
        // The same struct is reused for the second row, so the income of 800 must be cleared first
        // or it would be booked again beside the expense.
        c.income = Money();
        c.expense = test::M("300.5");
        LedgerService(*f.db).addCashFlow(c);
        w->b6->click();
        // The rows were booked behind the screen's back, so the list is refreshed and the account
        // located again before reading: 50000 + 800 - 300.50 = 50499.50.
        QVERIFY(w->q1->locate("账户编号", 4));
        QCOMPARE(w->e5->text(), QString("￥50499.50"));
        // The opening amount is kept apart from the balance and stays at 50000 when rows move the
        // latter.
        QCOMPARE(w->e7->text(), QString("50000"));
        w->b2->click();
        w->e3->setText("零用金");
        w->b1->click();
        // Only the name was changed. Writing the opening amount back as the balance would have
        // lost the 499.50 of movement.
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=4"), test::M("50499.5"));
        QCOMPARE(f.db->scalar("select 账户名称 from 财_账户 where 账户编号=4").toString(), QString("零用金"));
        w->b2->click();
        w->e7->setText("60000");
        w->b1->click();
        // A changed opening amount shifts the balance by the difference: 50499.50 + (60000 -
        // 50000) = 60499.50.
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=4"), test::M("60499.5"));
        QCOMPARE(w->e5->text(), QString("￥60499.50"));
        w->close();
    }

    // A list holding one closed row is refused whole; the open rows close
    // under a U number; the machine box filters by number.
    void cashBookShiftClose()
    {
        MoneyScreensFixture f;
        f.cashRow("S03202612131001", 1, "100", "0", 3, "2026-12-13");
        f.cashRow("S03202612131002", 1, "50", "0", 7, "2026-12-13");
        f.cashRow("S03202612121001", 1, "30", "0", 3, "2026-12-12", 1);
        auto w = shownMoneyScreen<CashBookScreen>();
        QCOMPARE(w->q1->recordCount(), 2);  // every open row, whatever its date
        // The open rows give 100 + 50; the closed row's 30 is left out of the total.
        QCOMPARE(w->t2->text(), QString("￥150.00"));
        // The first list already names the chosen buttons' words; the
        // footers read as the shop's other money lists do.
        QVERIFY(w->bandCaption().startsWith("【按操作员编号查询】【状态=未结算单据】"));
        QCOMPARE(w->g1->footerText(4), QString("发生业务= 2 单"));
        QCOMPARE(w->g1->footerText(7), QString("￥150.00"));

        w->r1->setChecked(true);
        w->d1->setDate(QDate(2026, 12, 12));
        w->queryClick();
        QCOMPARE(w->q1->recordCount(), 3);
        // The question is asked first and answered yes; the rows are examined afterwards, hence
        // two expected dialogs for a close that fails.
        f.desk.messages().expectQuestion("是否结算收支款", true).expectInformation("本次查询含有已收款数据,请选择未收款查询!");
        w->b2->click();
        QCOMPARE(f.count("select count(*) from 财_结账记录主表"), 0);
        // The one closed row is the one seeded that way. No close record was written and neither
        // open row was touched, so the refusal left nothing half done.
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 结算<>0"), 1);

        w->cb2->setEditText("3");
        w->r2->setChecked(true);
        w->queryClick();
        // Machine 3 has an open row and a closed one. A single record shows that machine and
        // status filter together.
        QCOMPARE(w->q1->recordCount(), 1);
        QVERIFY(w->bandCaption().contains("【查询机号=3】"));
        w->m1->setChecked(true);
        w->showAllOpen();
        QVERIFY(w->bandCaption().startsWith("【按账户查询】【状态=未结算单据】"));
        w->m3->setChecked(true);
        // The machine number is typed again after showAllOpen instead of relying on it to survive
        // that call.
        w->cb2->setEditText("3");
        w->queryClick();
        f.desk.messages().expectQuestion("是否结算收支款", true);
        w->b2->click();
        QCOMPARE(f.db->scalar("select 结账单号 from 财_结账记录主表").toString(), QString("U03202612131001"));
        // The close covers the listed rows alone: machine 3's open row is settled, while machine
        // 7's stays open for its own shift.
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号='S03202612131001' and 结算<>0"), 1);
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号='S03202612131002' and 结算=0"), 1);

        // A Chinese numeral is not accepted as a machine number, only digits are.
        w->cb2->setEditText("三");
        f.desk.messages().expectInformation("查询机号必须是数字");
        w->queryClick();
        w->close();
    }

    // After the close the shift's rows stay listed, ticked, with their
    // totals, so that the close's report prints them.
    void closedShiftStaysListedForItsReport()
    {
        MoneyScreensFixture f;
        auto device = std::make_shared<FakePrintDevice>();
        f.mainfrm.setPrintDevice(device);
        f.cashRow("S03202612131001", 1, "100", "0", 3, "2026-12-13");
        f.cashRow("F03202612131001", 3, "0", "30", 3, "2026-12-12");
        f.cashRow("S03202612111001", 1, "70", "0", 3, "2026-12-11", 1);
        auto w = shownMoneyScreen<CashBookScreen>();
        QCOMPARE(w->q1->recordCount(), 2);
        // Remembered so that the test can tell whether the list still stands on the same row after
        // the close.
        const QString firstNo = w->q1->value("单号").toString();
        f.desk.messages().expectQuestion("是否结算收支款", true);
        w->b2->click();
        // The two rows just closed plus the one seeded as closed.
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 结算<>0"), 3);
        // Running the open-rows query again would leave an empty list here and nothing to report.
        QCOMPARE(w->q1->recordCount(), 2);
        QCOMPARE(w->q1->value("单号").toString(), firstNo);
        for (int r = 0; r < 2; ++r)
            QVERIFY(w->q1->valueAt(r, w->q1->fieldIndex("结算")).toInt() != 0);
        QCOMPARE(w->q1->valueAt(0, w->q1->fieldIndex("收支账户")).toString(), QString("现金"));
        QCOMPARE(w->t2->text(), QString("￥100.00"));
        QCOMPARE(w->t3->text(), QString("￥30.00"));

        w->print(1);
        QCOMPARE(device->jobs.size(), 1);
        const PrintJob &job = device->jobs[0].job;
        QVERIFY(job.templatePath.endsWith("/现金结算报表.apt"));
        QCOMPARE(job.datasets[0].data->rowCount(), 2);
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        // The row of 70 closed earlier must stay out: with it, income would read 170 and the
        // balance 140 instead of 100 - 30 = 70.
        QCOMPARE(vars.value("总收入"), QString("￥100.00"));
        QCOMPARE(vars.value("余额"), QString("￥70.00"));
        // Closing the same list again is refused: its rows are closed.
        f.desk.messages().expectQuestion("是否结算收支款", true).expectInformation("本次查询含有已收款数据,请选择未收款查询!");
        w->b2->click();
        QCOMPARE(f.count("select count(*) from 财_结账记录主表"), 1);
        w->close();
    }

    // The count of the shop's example against a book amount of 1234.5, and
    // a count that is not a number.
    void cashCountOnScreen()
    {
        MoneyScreensFixture f;
        f.db->exec("update 财_账户 set 金额=1234.5 where 账户编号=1");
        auto w = shownMoneyScreen<CashBookScreen>();
        w->b5->click();
        QVERIFY(w->countPanel->isVisible());
        // The counts fit 12 × 100 + 1 × 20 + 1 × 10 + 2 × 2 + 1 × 0.5 = 1234.50, equal to the book
        // amount. The zeros check that empty denominations add nothing.
        const QStringList counts = {"12", "0", "1", "1", "0", "2", "0", "1", "0", "0"};
        for (int i = 0; i < 10; ++i) {
            // Selecting first makes the typed digits replace what the box holds. Key clicks are
            // used because setText would not go through the box as user input does.
            w->counts[i]->selectAll();
            QTest::keyClicks(w->counts[i], counts[i]);
        }
        QCOMPARE(w->c_counted->text(), QString("1234.50"));
        QCOMPARE(w->c_result->text(), QString("账户金额与实际金额相符"));
        f.desk.messages().expectInformation("点算数量必须是整数");
        // A single bad key raises the message at once; the box falls back to its last valid count
        // and the total is unchanged.
        QTest::keyClicks(w->counts[1], "x");
        QCOMPARE(w->counts[1]->text(), QString("0"));
        QCOMPARE(w->c_counted->text(), QString("1234.50"));
        w->close();
    }

    // A sales return credit shows a negative balance on green, counts in the
    // 未付款项 total and lowers the difference; an overdue open bill is red;
    // settled rows are found whether true is stored as 1 or −1.
    void ledgerBalancesColoursAndSearches()
    {
        MoneyScreensFixture f;
        f.bill("X03202612011001", "借", "1000", "2026-12-12", 21, -1);          // overdue
        f.bill("X03202612021001", "借", "400", "2026-12-20", 21, -1, "100");    // part paid
        f.bill("T03202612031001", "贷", "300", "2026-12-20", 21, -1);          // a return credit
        f.bill("X03202611011001", "借", "50", "2026-11-01", 21, -1, "50", -1);  // settled, stored as -1
        f.bill("J03202612041001", "贷", "700", "2026-12-20", -1, 31);
        // Set before the screen is made, so that it opens on the customers' bills; the supplier's
        // 700 is absent from the three rows.
        session().gFormMode = 1;
        auto w = shownMoneyScreen<OpenBillsLedgerScreen>();
        QCOMPARE(w->q1->recordCount(), 3);
        // Owed to us is 1000 + (400 - 100) = 1300, with the part payment deducted. The return
        // credit counts as -300 on the other total, which brings the difference to 1,000.
        QCOMPARE(w->owedToUs(), test::M("1300"));
        QCOMPARE(w->owedByUs(), test::M("-300"));
        QCOMPARE(w->l3->text(), QString("￥1,000.00"));
        for (int r = 0; r < w->q1->recordCount(); ++r) {
            const QString no = w->q1->valueAt(r, w->q1->fieldIndex("单号")).toString();
            // Comparing validity with the row's number checks both directions: the bill due on the
            // 12th must have a colour, and the rows due on the 20th must have none.
            QCOMPARE(w->textColour(r).isValid(), no == "X03202612011001");
            QCOMPARE(w->balanceBackground(r).isValid(), no == "T03202612031001");
        }
        w->k1->setChecked(true);
        w->z3->setChecked(true);
        // Three X bills match this text, two open and one settled. One record means that the
        // settled one was found although its flag is -1.
        w->f1->setText("X0320261");
        w->searchClick();
        QCOMPARE(w->q1->recordCount(), 1);
        w->z1->setChecked(true);
        // Without the leading letter the text matches inside the number, so it hits X, T and J
        // bills alike.
        w->f1->setText("0320261");
        w->searchClick();
        QCOMPARE(w->q1->recordCount(), 5);  // both sides

        w->s2->click();
        QVERIFY(w->z2->isChecked());
        QCOMPARE(w->q1->recordCount(), 1);
        QCOMPARE(w->owedByUs(), test::M("-700"));
        w->close();
    }

    // Groups open and close with "展开分组明细数据", also after regrouping;
    // loading a side drops the grouping.
    void ledgerGroupsFollowTheExpandBox()
    {
        MoneyScreensFixture f;
        f.bill("X03202612011001", "借", "1000", "2026-12-01", 21, -1);
        f.bill("X03202612021001", "借", "200", "2026-12-02", 21, -1);
        f.bill("X03202612031001", "借", "300", "2026-12-03", 22, -1);
        f.db->exec("insert into Quenda_客户资料 (编号,名称,停用) values (22,'顺发商行',0)");
        session().gFormMode = 1;
        auto w = shownMoneyScreen<OpenBillsLedgerScreen>();
        QCOMPARE(w->q1->recordCount(), 3);
        GroupedRowsModel *groups = w->g1->groupedRows();
        w->g1->groupBy({QStringLiteral("未收款单位")});
        // Customer 21 has two bills and customer 22 one, hence two groups; they start closed
        // because the box is not ticked.
        QCOMPARE(groups->groupCount(), 2);
        QVERIFY(!groups->isExpanded(0) && !groups->isExpanded(1));
        w->expand->setChecked(true);
        QVERIFY(groups->isExpanded(0) && groups->isExpanded(1));
        // Clearing and regrouping builds new groups, one for each of the three dates. They must
        // take their open state from the box, since none of them existed when it was ticked.
        w->g1->groupBy({});
        w->g1->groupBy({QStringLiteral("业务日期")});
        QCOMPARE(groups->groupCount(), 3);
        for (int g = 0; g < groups->groupCount(); ++g)
            QVERIFY(groups->isExpanded(g));
        w->expand->setChecked(false);
        QVERIFY(!groups->isExpanded(0));
        w->loadSide();
        QVERIFY(w->g1->groupFields().isEmpty());
        QCOMPARE(w->q1->recordCount(), 3);
        w->close();
    }

    // Every print hands its rows and variables to its shipped template; an
    // empty list prints nothing.
    void printsUseTheirTemplates()
    {
        MoneyScreensFixture f;
        auto device = std::make_shared<FakePrintDevice>();
        f.mainfrm.setPrintDevice(device);
        const QString no = saveAccountTransfer(*f.db, {QString(), QDate(2026, 12, 13), 1, 3, 5, test::M("800"), "存入"});
        f.bill("X03202612011001", "借", "1000", "2026-12-12", 21, -1);
        {
            // The inner scope destroys the transfer screen before the others are made; its voucher
            // is job 0 in the device's list.
            auto w = shownMoneyScreen<AccountTransferScreen>();
            w->b5->click();
            w->close();
        }
        auto book = shownMoneyScreen<CashBookScreen>();
        for (int which = 0; which < 3; ++which)
            book->print(which);
        auto ledgerScreen = shownMoneyScreen<OpenBillsLedgerScreen>();
        ledgerScreen->printSummary();
        // One voucher, three cash book reports and one ledger summary. The names below follow this
        // printing order, because each job is matched by its index.
        QCOMPARE(device->jobs.size(), 5);
        const QStringList names = {"转账凭证", "现金流量常用报表", "现金结算报表", "账户点算报表", "欠付款汇总表-客户"};
        for (int i = 0; i < names.size(); ++i) {
            const PrintJob &job = device->jobs[i].job;
            QVERIFY2(job.templatePath.endsWith("/" + names[i] + ".apt"), qPrintable(job.templatePath));
            TAVK_VERIFY_SHIPPED_TEMPLATE(names[i], job);
        }
        QHash<QString, QString> vars;
        for (const ReportVariable &v : device->jobs[0].job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("转账单号"), no);
        QCOMPARE(vars.value("转出账户"), QString("现金"));
        QCOMPARE(device->jobs[1].job.datasets[0].name, QString("现金流量资料"));
        // The one transfer accounts for both rows: money out of account 1 and into account 3.
        QCOMPARE(device->jobs[1].job.datasets[0].data->rowCount(), 2);

        book->showAllOpen();
        f.db->exec("update 财_现金流量表 set 结算=1");
        // The update went round the screen, so the list must be loaded again to become empty. The
        // refused print then leaves the job count at 5.
        book->showAllOpen();
        f.desk.messages().expectInformation("没有数据可以进行操作");
        book->print(0);
        QCOMPARE(device->jobs.size(), 5);
        book->close();
        ledgerScreen->close();
    }

    void screensOpenFromTheirMenuEntries()
    {
        MoneyScreensFixture f;
        for (const char *item : {"k2_11", "MenuItem88", "k4_6"}) {
            QVERIFY(f.mainfrm.menuClick(item));
            QVERIFY(f.mainfrm.mdiArea()->activeSubWindow());
        }
        // Three windows for three entries: each opened its own, none merely brought an earlier one
        // to the front.
        QCOMPARE(f.mainfrm.mdiArea()->subWindowList().size(), 3);
        bool shown = false;
        // The transfer screen runs modally, so menuClick does not return until it closes. The
        // handler that closes it must be in place first, and the flag proves that the dialog
        // really appeared.
        test::whenModal<AccountTransferScreen>([&shown](AccountTransferScreen *d) {
            shown = true;
            d->close();
        });
        QVERIFY(f.mainfrm.menuClick("k4_7"));
        QVERIFY(shown);
        // The windows are closed while the fixture's globals are still set, before its destructor
        // clears them.
        f.mainfrm.mdiArea()->closeAllSubWindows();
    }
};

// The class uses Q_OBJECT inside a .cpp, so the generated moc code is included at the end, where
// the class definition is already visible to it.
TAVK_DB_TEST_CLASS(MoneyScreensTest)
#include "money_screens_test.moc"
