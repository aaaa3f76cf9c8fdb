// The loan screen and the other income and expense screen driven as a user
// does: documents entered with their lines in the scratch copy, refusals
// that keep the entry, a loan entered with the contact lookup, collected
// through the receive/pay dialog and its settlement deleted again; both
// opened from their menu entries.
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/payment_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "finance/finance_screens.h"
#include "finance/income_expense_screen.h"
#include "finance/loan_screen.h"
#include "platform/dataset.h"
#include "tests/common/document_fixture.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

struct LoanScreensFixture : test::DocumentDb {
    test::TestDesktop desk;

    LoanScreensFixture()
    {
        session().gDefaultAccountId = 1;
        db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (50801,'房租',508)");
        db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (50201,'利息收入',502)");
        db->exec("insert into 雇员资料 (编号,名字,shopid,标志,离职) values (7,'小李',1,1,0)");
        db->exec("insert into 联系记录 (编号,公司,名字) values (41,'远大贸易','王远')");
        dm.OpenAllLookups();
    }
    int scratchLines() { return local->scalar("select count(*) from 财_收支明细").toInt(); }
};

}  // namespace

class LoanScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An expense of two lines entered on the screen: the lines wait in the
    // scratch copy, the total follows them, the save writes the document
    // and its cash-flow row and empties the scratch copy. A save without
    // lines is refused and keeps the entry; a cancelled change leaves the
    // saved lines as they were.
    void expenseEnteredOnTheScreen()
    {
        LoanScreensFixture f;
        session().gFormMode = 1;
        IncomeExpenseScreen w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("开支业务管理"));
        QVERIFY(!w.tabs->isTabVisible(1));
        IncomeExpenseScreen::Page &p = w.page();
        p.bAdd->click();
        QCOMPARE(w.editState(), 1);
        QVERIFY(p.entry->isVisible());

        f.desk.messages().expectInformation("请输入开支明细数据!");
        p.bAdd->click();
        QCOMPARE(w.editState(), 1);

        test::chooseCombo(p.category, 50801);
        test::chooseCombo(p.department, 2);
        p.amount->setText("0");
        f.desk.messages().expectInformation("请输入开支金额!");
        p.bSubmit->click();
        QCOMPARE(f.scratchLines(), 0);
        p.note->setText("十二月房租");
        p.amount->setText("100");
        p.bSubmit->click();
        test::chooseCombo(p.category, 50801);
        test::chooseCombo(p.department, 2);
        p.amount->setText("50");
        p.bSubmit->click();
        QCOMPARE(f.scratchLines(), 2);
        QCOMPARE(p.total->text(), QString("150.00"));

        test::chooseCombo(p.handler, 7);
        p.ticket->setText("FP-9");
        test::chooseCombo(p.method, 1);
        test::chooseCombo(p.account, 1);
        f.desk.messages().expectQuestion("是否新增开支单?", true).expectInformation("开支费用单据新增成功!");
        p.bAdd->click();
        QCOMPARE(w.editState(), 0);
        const QString no = p.no->text();
        QVERIFY2(no.startsWith("N0320261213"), qPrintable(no));
        QCOMPARE(f.money("select 金额 from 财_收支主表 where 单号=:a", {{"a", no}}), Money(150));
        QCOMPARE(f.count("select count(*) from 财_收支明细 where 单号=:a", {{"a", no}}), 2);
        QCOMPARE(f.money("select 支出金额 from 财_现金流量表 where 单号=:a and 类别编号=90307", {{"a", no}}), Money(150));
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=1"), Money(-150));
        QCOMPARE(f.scratchLines(), 0);
        QCOMPARE(p.lines->recordCount(), 2);

        // A change cancelled: the saved lines stay.
        p.bModify->click();
        QCOMPARE(w.editState(), 2);
        QCOMPARE(f.scratchLines(), 2);
        p.lines->first();
        p.lines->remove();
        QCOMPARE(p.total->text(), QString("50.00"));
        p.bModify->click();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.scratchLines(), 0);
        QCOMPARE(f.count("select count(*) from 财_收支明细 where 单号=:a", {{"a", no}}), 2);

        f.desk.messages().expectQuestion("是否删除开支单-" + no, true);
        p.bDelete->click();
        QCOMPARE(f.count("select count(*) from 财_收支主表"), 0);
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=1"), Money());
    }

    // The menu entries open each screen: 其它收入 on the income page.
    void openedFromTheMenu()
    {
        LoanScreensFixture f;
        registerFinanceScreens();
        bool seen = false;
        test::whenModal<IncomeExpenseScreen>([&seen](IncomeExpenseScreen *w) {
            seen = w->windowTitle() == "收入业务管理" && !w->tabs->isTabVisible(0) && w->page().income;
            w->close();
        });
        session().gFormMode = 2;
        openScreen("TM_inoutfrm");
        QVERIFY(seen);
        seen = false;
        test::whenModal<LoanScreen>([&seen](LoanScreen *w) {
            seen = w->tabs->currentIndex() == 2;
            w->close();
        });
        openScreen("TMLoanworkfrm");
        QVERIFY(seen);
    }

    // A lent loan entered with the contact lookup, collected in part through
    // the receive/pay dialog (then locked against changes), and the
    // collection deleted on the settlement sheet, which opens the loan again.
    void loanEnteredCollectedAndSettlementDeleted_data()
    {
        QTest::addColumn<bool>("lent");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("lent") << true << "是否新增借出款项单据!" << "借出款项单据新增成功!" << "C0320261213";
        QTest::newRow("borrowed") << false << "是否新增借入款项单据!" << "借入款项单据新增成功!" << "R0320261213";
    }
    void loanEnteredCollectedAndSettlementDeleted()
    {
        QFETCH(bool, lent);
        QFETCH(QString, question);
        QFETCH(QString, saved);
        QFETCH(QString, prefix);
        LoanScreensFixture f;
        LookupDialog lookup;
        PaymentDialog pay;
        LoanScreen w;
        w.show();
        LoanScreen::Sheet &s = w.sheet(lent);
        QLabel *open = lent ? w.lentOpen : w.borrowedOpen;
        w.tabs->setCurrentIndex(lent ? 0 : 1);
        s.bAdd->click();
        QCOMPARE(s.editState, 1);
        test::whenModal<LookupDialog>(&lookup, [&lookup](LookupDialog *) {
            lookup.E_found->setText("远大");
            lookup.BtnOKClick();
        });
        s.bContact->click();
        QCOMPARE(s.contact->text(), QString("远大贸易"));
        if (!lent) {
            // A borrowed loan starts without a subject.
            s.amount->setText("100");
            f.desk.messages().expectInformation("借入类别不能为空,请重新输入!");
            s.bAdd->click();
            test::chooseCombo(s.subject, 2150101);
        }
        test::chooseCombo(s.account, 1);
        test::chooseCombo(s.handler, 7);
        s.amount->setText("abc");
        f.desk.messages().expectInformation("金额不能为空!,请重新输入!");
        s.bAdd->click();
        QCOMPARE(f.count("select count(*) from 财_借贷业务"), 0);
        s.amount->setText("100");
        f.desk.messages().expectQuestion(question, true).expectInformation(saved);
        s.bAdd->click();
        QCOMPARE(s.editState, 0);
        const QString no = s.no->text();
        QVERIFY2(no.startsWith(prefix), qPrintable(no));
        QCOMPARE(f.count(QString("select count(*) from 财_借贷业务 where 单号=:a and 单位编号=41 and 借贷类别") +
                             (lent ? "<>0" : "=0"),
                         {{"a", no}}),
                 1);
        QCOMPARE(open->text(), QString("100.00"));

        test::whenModal<PaymentDialog>(&pay, [&](PaymentDialog *) {
            QCOMPARE(session().gFormMode, lent ? 8 : 9);
            pay.e4->clear();
            QTest::keyClicks(pay.e4, "40");
            f.desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
            QTest::mouseClick(pay.p1, Qt::LeftButton);
        });
        s.bPay->click();
        QCOMPARE(f.money("select 结算金额 from 财_借贷业务 where 单号=:a", {{"a", no}}), Money(40));
        QCOMPARE(s.balance->text(), QString("60.00"));
        QCOMPARE(open->text(), QString("60.00"));

        f.desk.messages().expectInformation("本借贷单已经结算,不能修改或删除!");
        s.bModify->click();
        QCOMPARE(s.editState, 0);

        w.tabs->setCurrentIndex(3);
        QCOMPARE(w.q4->recordCount(), 1);
        const QString v = w.q4->value("结算单号").toString();
        f.desk.messages().expectQuestion("是否删掉收款单，结算单据号-" + v, true);
        w.settleDelete->click();
        QCOMPARE(w.q4->recordCount(), 0);
        QCOMPARE(f.money("select 结算金额 from 财_借贷业务 where 单号=:a", {{"a", no}}), Money());
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号=:a", {{"a", v}}), 0);
    }
};

TAVK_DB_TEST_CLASS(LoanScreensTest)
#include "loan_screens_test.moc"
