// The customer money screens as an operator uses them: a prepayment
// deposited, refused above the balance or as no number, changed and
// deleted; a purchase-return receipt filled in full from the in-memory
// entry copy; the statement of a customer's movements; an on-account entry
// without an account.
#include "core/services/data_module.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
#include "sales/customer_prepayment_screen.h"
#include "sales/customer_reconciliation_screen.h"
#include "sales/on_account_screen.h"
#include "sales/return_settlement_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// Sets up what the money screens read from shared state: session defaults, the registered main
// window, customer 21, supplier 31 and employee 7. Each test puts one screen on top, drives it
// through its click handlers and then checks both the widgets and the rows left in the database.
// The session values and seed rows go in before OpenAllLookups.
struct CustomerMoneyScreensFixture : test::DocumentDb {
    MainWindow mainfrm;

    CustomerMoneyScreensFixture()
    {
        Session &s = session();
        s.gCompanyName = "好运商行";
        s.gDefaultAccountId = 1;
        s.gMonthStart = QDate(2026, 12, 1);
        s.gReceivableDays = 30;
        setMainfrm(&mainfrm);
        db->exec("insert into Quenda_客户资料 (编号,名称,停用,预付款) values (21,'华兴商贸',0,0)");
        db->exec("insert into 供货商资料 (编号,名称,停用) values (31,'宏达文具厂',0)");
        db->exec("insert into 雇员资料(编号,名字,标志,离职,shopid) values (7,'陈会计',1,0,1)");
        dm.OpenAllLookups();
    }
    // This body runs before the members and the base are destroyed, so the global pointers are
    // cleared while mainfrm still exists and are not left pointing at a dead window.
    ~CustomerMoneyScreensFixture()
    {
        setDM(nullptr);
        setMainfrm(nullptr);
    }
    Money balance() { return money("select 预付款 from Quenda_客户资料 where 编号=21"); }
};

// The returned pointer owns the widget, so delete-on-close is switched off; with it on, closing
// the screen would free the widget and the unique_ptr would free it again.
template <class Screen>
std::unique_ptr<Screen> openMoneyScreen()
{
    auto w = std::make_unique<Screen>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
}

}  // namespace

class CustomerMoneyScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prepaymentScreen()
    {
        // Locals are destroyed in reverse order, so the screen goes first, then the fixture, and
        // the desktop that answers message boxes outlives both.
        test::TestDesktop desk;
        CustomerMoneyScreensFixture f;
        auto w = openMoneyScreen<CustomerPrepaymentScreen>();
        // The first click on add opens a new entry, state 1, with its number already shown;
        // further clicks try to save it, and a successful save returns to state 0.
        w->AddClick();
        QCOMPARE(w->editState(), 1);
        const QString no = w->e_no->text();
        QCOMPARE(no, QString("YF0310000001"));
        // Expected messages are registered before the click that raises them. Here the entry is
        // still empty, so the missing customer is reported first.
        desk.messages().expectInformation("请选择预收款客户!");
        w->AddClick();
        test::chooseCombo(w->e1, 21);
        test::chooseCombo(w->e4, 7);
        w->e5->setText("五百");
        desk.messages().expectInformation("预收金额不是有效的数字,请重新输入!");
        w->AddClick();
        // A refused save keeps what was entered: the combos chosen before the bad amount still
        // stand, and correcting the amount is enough.
        w->e5->setText("500");
        desk.messages().expectQuestion("是否新增客户预收款单-" + no, true).expectInformation("客户预收款单-" + no + " 新增成功!");
        w->AddClick();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(f.balance(), Money(500));
        QCOMPARE(f.money("select 收入金额 from 财_现金流量表 where 单号=:a and 类别编号=204", {{"a", no}}), Money(500));

        // A refund above the balance: refused, nothing written, still editing.
        w->AddClick();
        test::chooseCombo(w->e1, 21);
        test::chooseCombo(w->e4, 7);
        // One cent more than the 500 on the balance. The remark is filled in so that the
        // missing-remark check cannot be what refuses the refund.
        w->e5->setText("-500.01");
        w->e6->setEditText("退回客户预交款款");
        desk.messages().expectInformation("本客户没有足够的预付款供退款!");
        w->AddClick();
        QCOMPARE(w->editState(), 1);
        QCOMPARE(f.count("select count(*) from 财_客户预收"), 1);
        // During an entry the modify button cancels it; from state 0 the same button opens the
        // located row for change, state 2.
        w->ModifyClick();  // 取消
        QCOMPARE(w->editState(), 0);

        // 500 becomes 300.
        QVERIFY(w->q1->locate("单号", no));
        w->ModifyClick();
        QCOMPARE(w->editState(), 2);
        // The customer cannot be switched during a change, so the correction stays on the balance
        // that the first save raised.
        QVERIFY(!w->e1->isEnabled());
        w->e5->setText("300");
        desk.messages().expectQuestion("是否修改客户预收款单-" + no, true).expectInformation("客户预收款单-" + no + " 修改成功!");
        w->AddClick();
        // The new amount replaces the old one: 500 - 500 + 300 = 300, not 800, and the single
        // cash-flow row is rewritten rather than joined by a second.
        QCOMPARE(f.balance(), Money(300));
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), 1);
    }

    void returnSettlementScreen()
    {
        test::TestDesktop desk;
        CustomerMoneyScreensFixture f;
        // Two open bills for supplier 31: 300 with nothing settled, and 200 with 50 already
        // settled, which leaves 150 open.
        for (const auto &[no, amount, settled] : {std::tuple{"L03202612011001", 300, 0}, std::tuple{"L03202612021001", 200, 50}}) {
            OpenBill b;
            b.no = no;
            b.side = QString::fromUtf8(ledger::kOwedToUs);
            b.item = ledger::item::PurchaseReturn;
            b.bizDate = "2026-12-01";
            b.note = "退货未收款项";
            b.amount = Money(amount);
            b.supplierId = 31;
            LedgerService(*f.db).openBill(b);
            f.db->exec("update 财_借贷表 set 结算金额=:s where 单号=:a", {{"s", settled}, {"a", QString(no)}});
        }
        // Set before the screen is opened. With kind 2 the first tab is shown and the second
        // hidden, and the receipt saved below carries 收付=2.
        session().gReturnSettleKind = 2;
        auto w = openMoneyScreen<ReturnSettlementScreen>();
        QVERIFY(w->tabs()->isTabVisible(0));
        QVERIFY(!w->tabs()->isTabVisible(1));
        w->AddClick();
        QCOMPARE(w->sheet().number->text(), QString("S03202612131001"));
        test::chooseCombo(w->sheet().partner, 31);
        QCOMPARE(w->q3->recordCount(), 2);
        QCOMPARE(w->sheet().remark->text(), QString("宏达文具厂-退货收款结算"));
        desk.messages().expectInformation("输入款项金额有误,请重新输入!");
        w->q3->setRecNo(1);
        // 350 is above the open part of either bill, 300 or 150, so the refusal does not depend on
        // which bill comes first. After the message the field reads zero again.
        w->q3->fieldByName("本次款项").setValue("350");
        w->q3->post();
        QCOMPARE(w->q3->fieldByName("本次款项").asMoney(), Money());
        w->AutoFill();
        // Filling in takes the open part of each bill, not its face amount: 300 + (200 - 50) =
        // 450.
        QCOMPARE(w->sheet().totalAmount->text(), QString("450.00"));
        test::chooseCombo(w->sheet().method, 5001);
        desk.messages()
            .expectQuestion("是否新增 宏达文具厂 退货收款单据?", true)
            .expectInformation("退货收款单据新增成功！");
        w->AddClick();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(f.money("select 金额 from 财_结账主表 where 单号='S03202612131001' and 收付=2"), Money(450));
        // Both bills are now paid in full, so both carry the settled flag, including the one that
        // began with 50 settled.
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 结算<>0"), 2);
        QCOMPARE(w->q2->recordCount(), 2);
    }

    void reconciliationScreen()
    {
        test::TestDesktop desk;
        CustomerMoneyScreensFixture f;
        // Three movements from three sources: a charge of 100, a prepayment of 30 and an
        // on-account loan of 50. The prepayment counts against the other two, so the customer owes
        // 100 + 50 - 30 = 120.
        LedgerService(*f.db).addStatementEntry(21, "W03202612011001", "2026-12-01", 90500, Money(100), "维护收费");
        LedgerService(*f.db).addPrepaidRow(21, "YF0310000001", "2026-12-02", "2026-12-02", Money(30), 7, 1, 1, "预付",
                                           ledger::prepaid::Deposit);
        f.db->exec("insert into 财_客户挂账(单号,单位编号,业务类别,借出金额,业务日期) values "
                   "('403202612031001',21,1100101,50,'2026-12-03')");
        auto w = openMoneyScreen<CustomerReconciliationScreen>();
        // Printing needs a statement to have been made first; before that it gives this message.
        desk.messages().expectInformation("请先执行对账操作~!");
        w->PrintStatement();
        // Part of the name is enough to find 华兴商贸.
        w->f1->setEditText("华兴");
        w->QueryClick();
        QCOMPARE(w->q1->recordCount(), 3);
        QCOMPARE(w->m3->text(), QString("120.00"));
        w->StatementClick();
        QVERIFY(!w->b_statement->isEnabled());
        QCOMPARE(w->q2->recordCount(), 3);
        QCOMPARE(w->q2->fieldByName("结余金额").asMoney(), Money(120));
        // The statement splits the total: 150 charged, 30 paid in, 120 left, the same 120 the
        // query showed before it.
        QCOMPARE(w->m1->text(), QString("150.00"));
        QCOMPARE(w->m2->text(), QString("30.00"));
        QCOMPARE(w->m3->text(), QString("120.00"));
    }

    void onAccountScreen()
    {
        test::TestDesktop desk;
        CustomerMoneyScreensFixture f;
        auto w = openMoneyScreen<OnAccountScreen>();
        w->b3Click();
        QCOMPARE(w->editState(), 1);
        // The due date is the entry date plus gReceivableDays: 30 days after 2026-12-13 is
        // 2027-01-12.
        QCOMPARE(w->e10->date(), QDate(2027, 1, 12));
        test::chooseCombo(w->e1, 1100101);
        test::chooseCombo(w->e3, 21);
        // Ticking this box locks the account combo. The entry is then stored with account 0 and,
        // as no account's money moves, without a cash-flow row.
        w->c4->setChecked(true);
        QVERIFY(!w->e4->isEnabled());
        test::chooseCombo(w->e6, 7);
        w->e8->setText("800");
        desk.messages().expectQuestion("是否新增客户挂账单据!", true).expectInformation("客户挂账单据新增成功!");
        w->b3Click();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(f.money("select 借出金额 from 财_客户挂账 where 业务账户=0"), Money(800));
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), 0);
        QCOMPARE(w->q1->recordCount(), 1);
        w->c2Click();
        QCOMPARE(w->m3->text(), QString("800.00"));
    }
};

TAVK_DB_TEST_CLASS(CustomerMoneyScreensTest)
#include "customer_money_screens_test.moc"
