/*
 * Drives the sales return screen against a seeded database and checks what it leaves there: stock
 * movements, the payable, the audit row, the return's own tables and the print job. The fixture
 * fills session defaults and one past sale, then helpers type a return into the screen's widgets
 * and confirm the save. Tests queue the message boxes they expect before the click that raises
 * them, and then read the tables back. Stock figures start from 15 bottles of product 1, the 20
 * opened less the 5 sold. The screen's add button both starts a return and saves it, so the edit
 * state decides what a click does.
 */
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/dialogs/payment_dialog.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "sales/sales_return_screen.h"
#include "stock/serial_register_dialog.h"
#include "tests/common/document_fixture.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

using test::M;

// A shop that sold customer 101 five bottles of product 1 at 12.00 (cost
// 6.00) on bill X01202612010001 out of warehouse 1, which held 20; payables
// due after 15 days; no stock below zero.
struct SalesReturnScreenFixture : test::DocumentDb {
    // The same number links the seeded sale, its stock movement and the returns entered against
    // it.
    const QString bill = QStringLiteral("X01202612010001");
    SalesReturnScreenFixture()
    {
        Session &s = session();
        // Later assertions rest on these values: warehouse 1 and 15 days appear as header defaults
        // of a new return, the company name begins the printed title, and the zero for negative
        // stock makes a delete that would go below zero fail.
        s.gDefaultWarehouseId = 1;
        s.gPayableDays = 15;
        s.gAllowNegativeStock = 0;
        s.gDefaultAccountId = 1;
        s.gCompanyName = "宏图电脑";
        Db &d = *db;
        test::insertRows<test::CustomerRow>(d, {{.id = 101, .name = "老王商店"}, {.id = 102, .name = "小李"}});
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',1,0)");
        // Product 2 has a cost of 0, which is what raises the price question in entryRefusals;
        // product 1 with cost 6 passes without it.
        test::insertRows<test::ProductRow>(
            d, {{.id = 1, .name = "可口可乐", .category = "饮料", .unit = "瓶", .price = M("12"), .cost = M("6"),
                 .units = {{.id = 11, .unit = "瓶", .price = M("12")}}},
                {.id = 2, .name = "雪碧", .category = "饮料", .unit = "瓶", .price = M("4"), .cost = M("0"),
                 .units = {{.id = 12, .unit = "瓶", .price = M("4")}}}});
        // A movement reads: document number, product, warehouse, date, quantity in, quantity out,
        // kind, price. Here 20 of each product come in.
        postStockMovements(d, {{"期初", 1, 1, s.gToday, Money(20), Money(), "期初", Money()},
                               {"期初", 2, 1, s.gToday, Money(20), Money(), "期初", Money()}});
        d.exec("insert into 销售主表 (销售单号,客户编号,销售日期,销售仓库,销售员,销售票据,订单编号) "
               "values (:a,101,'2026-12-01',1,5,18,'-')",
               {{"a", bill}});
        d.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价) values (:a,1,11,5,12,6)", {{"a", bill}});
        // The sale above is inserted straight into its tables, so its stock movement has to be
        // posted separately. Without it warehouse 1 would hold 20 rather than 15 and the stock
        // figures in the tests would be off by 5.
        postStockMovements(d, {{bill, 1, 1, QDate(2026, 12, 1), Money(), Money(5), "销售出仓", M("12")}});
        // Comes after the inserts so that the lookups open on the seeded rows.
        dm.OpenAllLookups();
    }

    // The customer, handler and the entry line of a new return as the
    // clerk fills them: the product, the sales bill it came from.
    void startReturn(SalesReturnScreen &w, int customer = 101)
    {
        // The click must come first: it opens the new return whose header the next lines fill.
        w.AddButton->click();
        w.headerQuery()->setValue("编号", customer);
        w.headerQuery()->setValue("经手人", 5);
    }
    void enterLine(SalesReturnScreen &w, int product, const char *qty, const QString &fromBill)
    {
        // Clearing first makes the later setText a real change even when the same product is
        // entered twice running, since QLineEdit emits textChanged only if the text differs.
        w.e_proname->clear();
        w.E_tm->setText(QString::number(product));
        w.e_proname->setText(db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
        w.e_quantity->setText(QString::fromUtf8(qty));
        // Typed directly instead of being picked from the past sales, so a test can pass an empty
        // or unknown bill number. BposClick then validates the line and adds it.
        w.e_bz->setText(fromBill);
        w.BposClick();
    }
    void save(test::TestDesktop &desk, SalesReturnScreen &w, bool adding = true)
    {
        // Both boxes are queued before the click because the save asks and reports while the click
        // is still running. Adding and modifying differ in wording, so the flag must match the
        // screen's state or the expected texts won't fit.
        desk.messages()
            .expectQuestion(adding ? "是否新增销售商品退货单!" : "是否修改销售商品退货单!", true)
            .expectInformation(adding ? "销售商品退货单新增成功" : "销售商品退货单据修改成功");
        w.AddButton->click();
    }
    // Works for tables whose document column is 单号; the sales header 销售主表 uses 销售单号 and can't be
    // counted this way.
    int rows(const QString &table, const QString &no) { return count("select count(*) from " + table + " where 单号=:a", {{"a", no}}); }
};

}  // namespace

// Tests share nothing but the program home, as each builds its own database and screen. Locals are
// declared desktop, fixture, screen; C++ destroys them in reverse, so the screen goes while its
// database and the message handling still exist.
class SalesReturnTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("salesreturnhome")};

private Q_SLOTS:
    // Qt Test runs this once before the first test and cleanupTestCase once after the last, so the
    // home stays entered for the whole class.
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Sale → return: the customer's purchase picked from the list fills the
    // bill, price and cost; saving puts the goods back, opens a payable to
    // the customer and an audit row of the negative amount.
    void returnPutsStockBackAndOpensPayable()
    {
        test::TestDesktop desk;
        SalesReturnScreenFixture f;
        Db &db = *f.db;
        SalesReturnScreen w;
        w.show();
        f.startReturn(w);
        const QString no = w.currentNumber();
        // The number exists as soon as the return is started, so it can be kept here and used to
        // find the rows after the save.
        QVERIFY(no.startsWith("T03"));
        QCOMPARE(w.headerQuery()->value("付款期限").toInt(), 15);
        QCOMPARE(w.headerQuery()->value("仓号").toInt(), 1);
        // A fixed date keeps the due date checked below independent of today: 10 December plus 15
        // days is 25 December.
        w.headerQuery()->setValue("退货日期", "2026-12-10");
        w.E_tm->setText("1");
        w.e_proname->setText("可口可乐");
        // Setting the name with a customer chosen brings up the past sales; there is one row
        // because customer 101 bought product 1 once.
        QVERIFY(w.g2->isVisibleTo(&w));
        QCOMPARE(w.q5->recordCount(), 1);
        w.pastSaleChosen();
        QCOMPARE(w.e_bz->text(), f.bill);
        QCOMPARE(w.e_price->text(), QString("12.00"));
        QCOMPARE(w.e_pjj->text(), QString("6.00"));
        w.e_quantity->setText("2");
        w.BposClick();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(w.total(), Money(24));
        f.save(desk, w);
        QCOMPARE(w.editState(), 0);

        // 20 opened, 5 sold, 2 returned: 17.
        QCOMPARE(warehouseStock(db, 1, 1), Money(17));
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a and 进数量=2 and 出数量=0", {{"a", no}}), 1);
        TAVK_VERIFY_MOVEMENT_KINDS(db, no, {movement::salesReturn()});
        QCOMPARE(f.money("select 进价 from 销售退货明细 where 单号=:a", {{"a", no}}), Money(6));
        // The line keeps the original bill in 商品备注, the field duplicateCaughtAtSave changes to
        // provoke its refusal.
        QCOMPARE(db.scalar("select 商品备注 from 销售退货明细 where 单号=:a", {{"a", no}}).toString(), f.bill);
        const DbRows bill = db.select("select * from 财_借贷表 where 单号=:a", {{"a", no}});
        QCOMPARE(bill.size(), 1);
        // 2 bottles at 12 make 24, on the credit side because the shop owes it to the customer.
        // The audit row below carries the same amount negated, while the return's header keeps it
        // positive.
        QCOMPARE(Money::fromVariant(bill.value(0, "贷款")), Money(24));
        QCOMPARE(Money::fromVariant(bill.value(0, "借款")), Money());
        QCOMPARE(bill.value(0, "类别").toString(), QString("贷"));
        QCOMPARE(bill.value(0, "项目").toInt(), 20302);
        QCOMPARE(bill.value(0, "单位编号").toInt(), 101);
        QCOMPARE(bill.value(0, "单位编号1").toInt(), -1);
        QCOMPARE(bill.value(0, "备注").toString(), QString("退货未付款项"));
        QCOMPARE(bill.value(0, "期限日期").toString().left(10), QString("2026-12-25"));
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a and 业务编号=90204", {{"a", no}}), Money(-24));
        QCOMPARE(f.money("select 金额 from 销售退货主表 where 单号=:a", {{"a", no}}), Money(24));
    }

    // The entry line's refusals, in the order the clerk meets them; none
    // adds a line.
    void entryRefusals()
    {
        test::TestDesktop desk;
        SalesReturnScreenFixture f;
        SalesReturnScreen w;
        w.show();
        w.AddButton->click();
        desk.messages().expectInformation("请选择客户!");
        QTest::keyClicks(w.E_tm, "1");
        QCOMPARE(w.E_tm->text(), QString());
        w.headerQuery()->setValue("编号", 101);
        w.headerQuery()->setValue("经手人", 5);
        desk.messages().expectInformation("请输入退货商品数量!");
        // Quantity 0 with a valid bill, then quantity 1 with no bill: each call breaks a single
        // rule, so the message shows which check answered.
        f.enterLine(w, 1, "0", f.bill);
        desk.messages().expectInformation("请选择退货单号!");
        f.enterLine(w, 1, "1", "");
        // A cost of 0 asks; No adds nothing.
        desk.messages().expectQuestion("原来购买价格是：0 ，请问是否确认输入？", false);
        f.enterLine(w, 2, "1", f.bill);
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        // Once per product and bill, on this return too.
        f.enterLine(w, 1, "1", f.bill);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        desk.messages().expectInformation("本单已退本商品，请更改退货数量");
        f.enterLine(w, 1, "1", f.bill);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        f.save(desk, w);
        // ... and on a later return.
        f.startReturn(w, 101);
        // The earlier return is saved by now, so this refusal has to come from the stored returns
        // and not from the lines on screen.
        desk.messages().expectInformation("本单已退本商品，请更改退货数量");
        f.enterLine(w, 1, "1", f.bill);
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        // No lines: refused, still editing.
        desk.messages().expectInformation("请输入退货明细!");
        // No confirmation is queued here: the check for lines comes before the question whether to
        // save.
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        // During an edit this button abandons it, so the count below finds just the return saved
        // earlier.
        w.ModifyButton->click();
        QCOMPARE(f.count("select count(*) from 销售退货主表"), 1);
    }

    // A line's bill changed in the grid to one already returned against:
    // refused inside the save, nothing written, the lines kept.
    void duplicateCaughtAtSave()
    {
        test::TestDesktop desk;
        SalesReturnScreenFixture f;
        SalesReturnScreen w;
        w.show();
        f.startReturn(w);
        f.enterLine(w, 1, "1", f.bill);
        f.save(desk, w);
        f.startReturn(w);
        const QString no = w.currentNumber();
        // A different bill number gets the line past the duplicate check made on entry.
        f.enterLine(w, 1, "1", "X-OTHER");
        // Editing the dataset directly goes around BposClick, leaving the save as the place where
        // the duplicate is found. Unlike the refusal for missing lines, this one comes after the
        // question has been answered with yes.
        w.lineQuery()->edit();
        w.lineQuery()->setValue("商品备注", f.bill);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否新增销售商品退货单!", true).expectInformation("本单已退本商品");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        for (const char *t : {"销售退货主表", "销售退货明细", "财_借贷表", "财_审核", "商品流通表"})
            QCOMPARE(f.rows(QString::fromUtf8(t), no), 0);
        // 15 plus the 1 from the first return; the refused one adds nothing.
        QCOMPARE(warehouseStock(*f.db, 1, 1), Money(16));
        w.ModifyButton->click();
    }

    // Modify and delete take back exactly what the return did; goods put
    // back and sold again since can't be taken back below zero.
    void modifyAndDeleteRestoreExactly()
    {
        test::TestDesktop desk;
        SalesReturnScreenFixture f;
        Db &db = *f.db;
        SalesReturnScreen w;
        w.show();
        f.startReturn(w);
        const QString no = w.currentNumber();
        f.enterLine(w, 1, "3", f.bill);
        f.save(desk, w);
        QCOMPARE(warehouseStock(db, 1, 1), Money(18));

        w.ModifyButton->click();
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 1);
        w.lineQuery()->post();
        f.save(desk, w, false);
        // The old movement is replaced and not added to: 18 less the 3 first returned, plus 1, is
        // 16, with a single movement row left. Payable and audit follow at 1 × 12.
        QCOMPARE(warehouseStock(db, 1, 1), Money(16));
        QCOMPARE(f.rows("商品流通表", no), 1);
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号=:a", {{"a", no}}), Money(12));
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a", {{"a", no}}), Money(-12));

        // Everything sold out since: the return's bottle can't be taken back.
        postStockMovements(db, {{"X-LATER", 1, 1, session().gToday, Money(), Money(16), "销售出仓", Money()}});
        // The later sale took all 16, so taking the returned bottle back would leave -1. The
        // refusal comes after the confirmation and leaves return and stock as they were.
        desk.messages().expectQuestion("删除", true).expectInformation("系统不允许负数库存");
        w.DeleteButton->click();
        QCOMPARE(f.rows("销售退货主表", no), 1);
        QCOMPARE(warehouseStock(db, 1, 1), Money(0));
        // Brings the stock back to 16, so the same delete now succeeds and ends at 15, the level
        // before the return.
        reverseStockMovements(db, "X-LATER");

        desk.messages().expectQuestion("删除", true).expectInformation("数据删除成功");
        w.DeleteButton->click();
        QCOMPARE(warehouseStock(db, 1, 1), Money(15));
        for (const char *t : {"商品流通表", "财_借贷表", "财_审核", "销售退货明细", "销售退货主表"})
            QCOMPARE(f.rows(QString::fromUtf8(t), no), 0);
    }

    // The refund paid from the return settles its payable; a settled return
    // is kept; serials come back in under the return.
    void refundAndSerials()
    {
        test::TestDesktop desk;
        SalesReturnScreenFixture f;
        PaymentDialog pay;
        SalesReturnScreen w;
        w.show();
        // Turns on serial tracking for product 1, so the saved line counts as incomplete until its
        // serials are registered.
        f.db->exec("update 商品资料 set 条码库存=1 where 商品编号=1");
        f.startReturn(w);
        const QString no = w.currentNumber();
        f.enterLine(w, 1, "2", f.bill);
        f.save(desk, w);
        QVERIFY(w.lineSerialsIncomplete(0));

        // Set before the dialog is built; in this mode it comes up with the return's number
        // already filled in.
        session().gFormMode = 7;
        {
            SerialRegisterDialog reg;
            reg.show();
            QCOMPARE(reg.e1->text(), no);
            reg.e3->setText("SN-A");
            reg.bEnter->click();
            reg.close();
        }
        // The serial is stored with the return's number in 采购单号, as goods coming in. One serial is
        // registered for two bottles, and the settlement below still goes through.
        QCOMPARE(f.count("select count(*) from 商品条码库 where 条形码='SN-A' and 采购单号=:a and 完成=0", {{"a", no}}), 1);

        // Registered ahead of the click because the payment dialog is modal and SettledStampClick
        // doesn't return until it closes. Paying 24 covers the full 2 × 12.
        test::whenModal<PaymentDialog>(&pay, [&](PaymentDialog *) {
            QCOMPARE(pay.l0->text(), no);
            pay.e4->setText("24");
            desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
            pay.p1Click();
        });
        w.SettledStampClick();
        // count() serves here to read the 结算 value itself, which is nonzero once the payable is
        // settled.
        QVERIFY(f.count("select 结算 from 财_借贷表 where 单号=:a", {{"a", no}}) != 0);
        QCOMPARE(f.count("select count(*) from 财_结账主表 where 收付=3"), 1);
        desk.messages().expectInformation("本销售退货单已付清款项，操作取消~！");
        w.SettledStampClick();
        desk.messages().expectInformation("本单据已收或付款");
        // No delete question is queued: a settled return is refused before the screen asks.
        w.DeleteButton->click();
        QCOMPARE(f.rows("销售退货主表", no), 1);
    }

    // Prints a saved return to a fake device that records the job, then checks the template,
    // dataset name and variables it was given.
    void printsWithShippedTemplate()
    {
        test::TestDesktop desk;
        SalesReturnScreenFixture f;
        SalesReturnScreen w;
        w.show();
        f.startReturn(w);
        const QString no = w.currentNumber();
        f.enterLine(w, 1, "2", f.bill);
        f.save(desk, w);
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Declared after mainfrm, so it runs first on leaving the test, even when a failed check
        // returns early, and the global pointer doesn't outlive the window.
        auto noMain = qScopeGuard([] { setMainfrm(nullptr); });
        auto device = std::make_shared<FakePrintDevice>();
        mainfrm.setPrintDevice(device);
        w.PrintButtonClick();
        QCOMPARE(device->jobs.size(), 1);
        const PrintJob &job = device->jobs[0].job;
        // Compares the end of the path, since the folder depends on the program home.
        QVERIFY(job.templatePath.endsWith("商品销售退货单.apt"));
        QCOMPARE(job.datasets[0].name, QString("退货明细"));
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("退货客户名称"), QString("老王商店"));
        QCOMPARE(vars.value("退回单号"), no);
        QCOMPARE(vars.value("总金额"), QString("24"));
        QCOMPARE(vars.value("单据标题"), QString("宏图电脑销售退货单"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("商品销售退货单", job);
    }
};

// The .moc include has to follow the class, because Q_OBJECT is used in a .cpp file and the
// generated code needs the full class definition.
TAVK_DB_TEST_CLASS(SalesReturnTest)

#include "sales_return_screen_test.moc"
