/*
 * Drives the purchase receipt screen through its click handlers and compares the working lines,
 * the messages and the database rows with worked figures. Each test builds its own desktop,
 * fixture and screen in that order, so the screen is destroyed first, while the other two still
 * exist. The buttons change meaning with editState: AddButtonClick starts a bill at 0 and saves it
 * at 1 or 2, while ModifyButtonClick starts a change at 0 and cancels otherwise. Expected messages
 * are queued before the click that raises them, because the questions are asked and answered
 * inside that call.
 */
#include "core/services/data_module.h"
#include "core/services/movement_kinds.h"
#include "core/dialogs/payment_dialog.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "stock/purchase_receipt_screen.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/stock/purchase_fixture.h"

#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/print_device_fake.h"
#include "tests/common/test_values.h"

#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tavk;
using tavk::test::PurchaseFixture;

namespace {

using test::M;

// What the product picker does in mode 30 and the serial register reads in
// mode 1, through the receipt's object names only.
class StandInDialog : public QDialog {
public:
    // Runs once the dialog is being shown, so it sees the session values the screen set before
    // opening it. It may stay empty.
    std::function<void()> onShow;
    // The dialog deletes itself on closing, so it has to be created with new; an instance on the
    // stack would be destroyed twice.
    StandInDialog() { setAttribute(Qt::WA_DeleteOnClose); }

protected:
    // The callback does its work before the dialog is accepted, so the caller finds the lines
    // already written when its modal call returns.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        if (onShow)
            onShow();
        // Accepting is left until the dialog is modal. Closing it from inside the show event would
        // come before the modal loop that accept() has to end.
        test::whenModal<QDialog>(this, [](QDialog *d) { d->accept(); });
    }
};

}  // namespace

// The program home is shared by the whole class, entered before the first test and left after the
// last one. The data is not shared: no test relies on rows written by another.
class PurchaseReceiptTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("receipthome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Two lines of one product (3 at 10, 2 at 12) and one of another into
    // warehouse 2: stock up per warehouse, the last price kept, the payable
    // open for the total, no audit row.
    void receiveRaisesStockAndOpensPayable()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        // The states used throughout are 0 for browsing, 1 for a new bill and 2 for a change to a
        // saved one.
        QCOMPARE(w.editState(), 1);
        const QString no = w.currentNumber();
        // The number contains 20261213, so this literal holds only while the test day is 13
        // December 2026.
        QCOMPARE(no, QString("J03202612131001"));
        // The working lines are q3 while editing (the picker writes there).
        QCOMPARE(w.findChild<DataSet *>("q3"), w.lineQuery());
        f.fillHeader(w, 2);
        // Both above the last price of 9.00: the screen asks each time.
        desk.messages().expectQuestion("进货价比上次进价高", true).expectQuestion("进货价比上次进价高", true);
        // Two lines of the same product stay separate lines. They are not merged, which is why
        // three lines are counted below and three movements after the save.
        f.enterLine(w, 1, "3", "10");
        f.enterLine(w, 1, "2", "12");
        f.enterLine(w, 2, "4", "5.5");
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        // 3 x 10 + 2 x 12 + 4 x 5.5 = 30 + 24 + 22 = 76.
        QCOMPARE(w.m1->text(), QString("￥76.00"));
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号='" + no + "'"), 0);  // nothing before the save

        // The second click on the same button saves, because the screen is in state 1. It first
        // asks, then reports success.
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        // After the save lineQuery() returns q2, the saved lines. A pointer taken from it during
        // editing still refers to q3, so code that needs the saved lines has to ask again.
        QCOMPARE(w.findChild<DataSet *>("q2"), w.lineQuery());
        // The saved lines show their products (what the serial register reads).
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        QCOMPARE(w.lineQuery()->value("商品名称").toString(), QString("螺母"));
        QCOMPARE(w.lineQuery()->value("单位").toString(), QString("个"));
        // The line total is derived from quantity and price: 4 x 5.5 = 22.
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("小计")), Money(22));
        Db &db = *f.db;
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号='" + no + "'"), 3);
        // The two lines of product 1 add up in one stock figure: 3 + 2 = 5.
        QCOMPARE(warehouseStock(db, 1, 2), Money(5));
        QCOMPARE(warehouseStock(db, 2, 2), Money(4));
        QCOMPARE(warehouseStock(db, 1, 1), Money(7));  // the opening stock elsewhere is untouched
        // The later line of product 1 sets the price, so 12 replaces the 10 of the line before it.
        QCOMPARE(f.money("select 进价 from 商品资料 where 商品编号=1"), Money(12));
        // This column takes the last price as well. A mean weighted over the two lines would be 54
        // / 5 = 10.8.
        QCOMPARE(f.money("select 平均价 from 商品资料 where 商品编号=1"), Money(12));
        // The total over the warehouses: 7 from the opening stock plus 5 received. That it equals
        // the price of 12 checked above is a coincidence of the figures.
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=1"), Money(12));
        QCOMPARE(f.money("select 进货金额 from 进货主表 where 进货单号='" + no + "'"), Money(76));
        QCOMPARE(f.money("select 应付金额 from 进货主表 where 进货单号='" + no + "'"), Money(76));
        // One movement per line, and 进出仓 holds the warehouse the goods went into.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号='" + no + "' and 进出仓=2"), 3);
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::purchaseIn()});
        const DbRows bill = db.select("select * from 财_借贷表 where 单号=:a", {{"a", no}});
        // One payable for the whole bill, whatever the number of lines. The amount stands in 贷款,
        // while 借款 stays zero.
        QCOMPARE(bill.size(), 1);
        QCOMPARE(Money::fromVariant(bill.value(0, "贷款")), Money(76));
        QCOMPARE(Money::fromVariant(bill.value(0, "借款")), Money());
        QCOMPARE(bill.value(0, "单位编号").toInt(), -1);
        // The supplier of the bill is kept in 单位编号1; 单位编号 holds -1.
        QCOMPARE(bill.value(0, "单位编号1").toInt(), 7);
        QCOMPARE(bill.value(0, "类别").toString(), QString("贷"));
        QCOMPARE(bill.value(0, "项目").toInt(), 20301);
        QCOMPARE(bill.value(0, "备注").toString(), QString("采购未付款项"));
        // Due: today plus the company's payable days, not the bill's own term.
        QCOMPARE(bill.value(0, "期限日期").toString().left(10), QString("2027-01-12"));
        QCOMPARE(f.count("select count(*) from 财_审核"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='新增采购单-" + no + "'"), 1);
    }

    // A change (one quantity changed, one line removed, another warehouse)
    // leaves the stock as the new lines say; deleting takes everything back.
    void modifyAndDeleteTakeStockBackExactly()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        Db &db = *f.db;
        PurchaseReceiptScreen w;
        w.show();
        // receive() enters and saves a bill through the screen and returns its number, so the test
        // starts from a stored receipt with two lines.
        const QString no = f.receive(desk, w, 2, {{1, "3", "10"}, {2, "4", "5"}});
        QCOMPARE(warehouseStock(db, 1, 2), Money(3));

        // Cancelling a change writes nothing.
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        w.lineQuery()->first();
        // The removal touches the working lines alone. After the cancel both rows must still be in
        // 进货明细.
        w.lineQuery()->remove();
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号='" + no + "'"), 2);

        // Starting again loads the saved lines afresh, so the line removed before the cancel is
        // back and can be located.
        w.ModifyButtonClick();
        DataSet *l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 1));
        l->edit();
        l->setValue("数量", Money(8).toVariant());
        l->post();
        QVERIFY(l->locate("商品编号", 2));
        // Works on the current line, so the cursor must stand on product 2 first.
        w.removeLineClick();
        QCOMPARE(l->recordCount(), 1);
        // With the warehouse changed too, the save has to take the old quantities out of warehouse
        // 2 and put the new ones into warehouse 1. Using the new warehouse for both steps would
        // leave 3 behind in warehouse 2.
        w.headerQuery()->setValue("仓库编号", 1);
        desk.messages().expectQuestion("是否修改进货单-" + no, true).expectInformation("进货单据修改成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(warehouseStock(db, 1, 2), Money(0));
        QCOMPARE(warehouseStock(db, 2, 2), Money(0));
        // The 7 of the opening stock plus the changed quantity of 8. The earlier 3 must not be
        // counted as well.
        QCOMPARE(warehouseStock(db, 1, 1), Money(7 + 8));
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=2"), Money(0));
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号='" + no + "'"), 1);
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号='" + no + "'"), 1);
        // One line is left, 8 x 10 = 80.
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号='" + no + "'"), Money(80));
        // The payable is replaced and not added to, so a change leaves a single row in the table.
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 1);

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        QCOMPARE(f.count("select count(*) from 进货主表 where 进货单号='" + no + "'"), 0);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号='" + no + "'"), 0);
        // The whole table can be counted, because the earlier bill of the fixture has no payable
        // of its own.
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 0);
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号='" + no + "'"), 0);
        QCOMPARE(warehouseStock(db, 1, 1), Money(7));
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=1"), Money(7));
        // The prices the bill wrote stay.
        QCOMPARE(f.money("select 进价 from 商品资料 where 商品编号=1"), Money(10));
    }

    // Bad entry lines are refused with the screen's messages and add
    // nothing; a bill without lines, with a zero line or with a product
    // deleted meanwhile is not saved at all.
    void badInputIsRefused()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        f.fillHeader(w, 2);

        // No question is queued here: a bill without lines is refused before the screen asks
        // whether to save.
        desk.messages().expectInformation("请输入采购明细数据!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);

        // Zero, text that is no number and an empty field all end in the same refusal.
        for (const char *qty : {"0", "abc", ""}) {
            desk.messages().expectInformation("请输入进货商品数量!");
            f.enterLine(w, 1, qty, "9");
        }
        // Product 3 has no main-unit price row.
        desk.messages().expectInformation("请重新选择产品或更新商品资料-没有商品主单位!");
        f.enterLine(w, 3, "1", "10");
        // The quantity is valid in this case, so the price is the value that fails.
        desk.messages().expectInformation("进价必须是数字");
        f.enterLine(w, 1, "1", "x");
        QCOMPARE(w.lineQuery()->recordCount(), 0);

        // Product 1 was bought before at 9: a higher price asks, No adds nothing.
        desk.messages().expectQuestion("进货价比上次进价高", false);
        f.enterLine(w, 1, "1", "9.5");
        // Product 1's earlier price is still shown after the answer No, although no line was
        // added.
        QCOMPARE(w.lastPrice(), Money(9));
        QVERIFY(w.g4->isVisible());
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        f.enterLine(w, 1, "1", "9");  // the same price: no question
        desk.messages().expectQuestion("进货价比上次进价高", true);
        // With the answer Yes the line is added. Together with the one at 9 that makes two.
        f.enterLine(w, 1, "1", "11");
        QCOMPARE(w.lineQuery()->recordCount(), 2);

        // A line put to 0 in the grid, then a product deleted meanwhile.
        DataSet *l = w.lineQuery();
        l->first();
        l->edit();
        l->setValue("数量", 0);
        l->post();
        desk.messages().expectInformation("第1行商品数量为0");
        w.AddButtonClick();
        l->edit();
        // Any quantity other than 0 will do. It gets the save past the check for empty lines, so
        // the next refusal comes from the missing product.
        l->setValue("数量", 2);
        l->post();
        // Refused inside the save's transaction, which is rolled back.
        f.db->exec("delete from 商品资料 where 商品编号=1");
        l->last();
        desk.messages().expectQuestion("是否新增进货单", true).expectError("第1行的商品(编号1)在商品资料中已不存在");
        w.AddButtonClick();
        // A refused save leaves the screen in editing, so the lines entered are still there to be
        // corrected.
        QCOMPARE(w.editState(), 1);
        QCOMPARE(l->recNo(), 1);
        QCOMPARE(f.count("select count(*) from 进货主表"), 1);  // the earlier bill of the fixture only
        QCOMPARE(f.count("select count(*) from 进货明细"), 1);
    }

    // 5 % on lines totalling 1234.56.
    void discountTotals()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        f.fillHeader(w, 2);
        // One line carries the whole amount. Its 5 % is 61.728, rounded to 61.73, and 1234.56 -
        // 61.73 = 1172.83. The net amount comes from the rounded discount, so the two add up to
        // the total again.
        f.enterLine(w, 2, "1", "1234.56");
        w.e8->setText("5");
        QCOMPARE(w.m1->text(), QString("￥1234.56"));
        QCOMPARE(w.m2->text(), QString("￥61.73"));
        QCOMPARE(w.m3->text(), QString("￥1172.83"));
        // The totals above are expected before this field is set. The save then needs the
        // percentage in the header as well.
        w.headerQuery()->setValue("折扣比例", 5);
        desk.messages().expectQuestion("是否新增进货单", true).expectInformation("新增成功");
        w.AddButtonClick();
        // Leaving out the fixture's earlier bill makes the new one the only row, so its number
        // need not be known.
        QCOMPARE(f.money("select 折扣金额 from 进货主表 where 进货单号<>'J01202612010001'"), M("61.73"));
        QCOMPARE(f.money("select 贷款 from 财_借贷表"), M("1172.83"));
    }

    // Paid in part, then the rest: settled; a third payment is refused.
    void payPartThenRest()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        // One dialog object serves both payments. The test keeps it to fill in the amount from the
        // callback.
        PaymentDialog pay;
        PurchaseReceiptScreen w;
        w.show();
        // 10 x 50 gives a payable of 500, which the two payments of 200 and 300 cover exactly.
        const QString no = f.receive(desk, w, 2, {{2, "10", "50"}});

        // Settling is refused while a new bill is open. The cancel that follows must lead back to
        // the saved receipt, whose number the dialog is expected to show.
        desk.messages().expectInformation("业务正在进行,请先保存!");
        w.AddButtonClick();
        w.SettledStampClick();
        w.ModifyButtonClick();  // cancel

        auto payNow = [&](const QString &amount) {
            // The callback is set up before the click, because the click does not return until the
            // dialog is closed. That also keeps the captured amount alive for as long as it is
            // needed.
            test::whenModal<PaymentDialog>(&pay, [&](PaymentDialog *) {
                QCOMPARE(pay.l0->text(), no);
                pay.e4->setText(amount);
                desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
                pay.p1Click();
            });
            w.SettledStampClick();
        };
        payNow("200");
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号='" + no + "'"), Money(200));
        // count() returns the value of the flag here, not a number of rows: 0 while 300 is still
        // open.
        QCOMPARE(f.count("select 结算 from 财_借贷表 where 单号='" + no + "'"), 0);
        // The amount handed to the dialog is the full 500 of the bill, not what remains.
        QCOMPARE(session().gPayAmount, Money(500));
        payNow("300");
        // Payments add up in the same row: 200 + 300 = 500, and reaching the full amount sets the
        // flag.
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号='" + no + "'"), Money(500));
        QVERIFY(f.count("select 结算 from 财_借贷表 where 单号='" + no + "'") != 0);
        // Still 200, the sum paid before the second payment was made.
        QCOMPARE(session().gPaidAmount, Money(200));
        QCOMPARE(f.count("select count(*) from 财_结算明细 where 单据号='" + no + "'"), 2);

        desk.messages().expectInformation("本采购进仓单已结清款项，操作取消~！");
        w.SettledStampClick();
        // Paid bills can be neither changed nor deleted.
        desk.messages().expectInformation("本单据已收或付款");
        w.ModifyButtonClick();
        // The refused change leaves the screen browsing, so no later click can save anything.
        QCOMPARE(w.editState(), 0);
    }

    // Lines imported from an order: its open remainder; saving marks the
    // order's progress and completes it; deleting opens it again.
    void orderImportAndCompletion()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        Db &db = *f.db;
        // The order has two open lines, 10 of product 1 and 3 of product 2, with nothing received
        // so far.
        db.exec("insert into 进货订单主表 (订单号,客户,订单金额,完成,终止) values ('K01202612010001',7,0,0,0)");
        db.exec("insert into 进货订单明细 (单号,商品编号,单位编号,数量,商品价格) values ('K01202612010001',1,11,10,8)");
        db.exec("insert into 进货订单明细 (单号,商品编号,单位编号,数量,商品价格) values ('K01202612010001',2,12,3,4)");
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        f.fillHeader(w, 2);
        // A line entered by hand, which the import has to throw away.
        f.enterLine(w, 2, "1", "1");
        w.e2->setText("K01202612010001");
        w.headerQuery()->setValue("订单编号", "K01202612010001");
        w.SB2Click();
        DataSet *l = w.lineQuery();
        QCOMPARE(l->recordCount(), 2);  // replaced, not added to
        QVERIFY(l->locate("商品编号", 1));
        // Nothing has been received yet, so the open remainder is the full 10.
        QCOMPARE(Money::fromVariant(l->value("数量")), Money(10));
        QCOMPARE(l->value("单位编号").toInt(), 11);
        QCOMPARE(l->value("订单号").toString(), QString("K01202612010001"));
        l->edit();
        // Taking 4 of the 10 leaves product 1 open, while product 2 is received in full. The order
        // as a whole must therefore stay open.
        l->setValue("数量", 4);
        l->post();
        desk.messages().expectQuestion("是否新增进货单", true).expectInformation("新增成功");
        w.AddButtonClick();
        QCOMPARE(f.count("select 完成 from 进货订单主表"), 0);
        QCOMPARE(f.money("select 完成数量 from 进货订单明细 where 商品编号=1"), Money(4));
        QVERIFY(f.count("select 完成 from 进货订单明细 where 商品编号=2") != 0);

        // The second receipt takes the rest: 6 of product 1.
        w.AddButtonClick();
        f.fillHeader(w, 2);
        w.e2->setText("K01202612010001");
        w.headerQuery()->setValue("订单编号", "K01202612010001");
        w.SB2Click();
        // l was taken during the first entry and still refers to the working lines, which the
        // import has filled again. Product 2 is complete and no longer offered; product 1 has 10 -
        // 4 = 6 left.
        QCOMPARE(l->recordCount(), 1);
        QCOMPARE(Money::fromVariant(l->value("数量")), Money(6));
        desk.messages().expectQuestion("是否新增进货单", true).expectInformation("新增成功");
        w.AddButtonClick();
        // 4 + 6 = 10 completes the last open line and with it the order.
        QVERIFY(f.count("select 完成 from 进货订单主表") != 0);

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        // Deletes the current bill, the second receipt. Its 6 are taken back, 10 - 6 = 4, so the
        // first receipt still counts and the order is open again.
        w.DeleteButtonClick();
        QCOMPARE(f.count("select 完成 from 进货订单主表"), 0);
        QCOMPARE(f.money("select 完成数量 from 进货订单明细 where 商品编号=1"), Money(4));
    }

    // The picker adds and changes working lines by name; the serial
    // register reads the number and the current saved line; the prints
    // hand over the templates, datasets and variables; missing barcodes
    // are made.
    void sharedDialogsPrintsAndBarcodes()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        session().gBarcodePrefix = "69";
        PurchaseReceiptScreen w;
        w.show();
        QStringList seen;
        screenRegistry().registerFactory("Tggfoundprofrm", [&](QWidget *) -> QWidget * {
            auto *d = new StandInDialog;
            d->onShow = [&] {
                QWidget *caller = findCallerScreen("TIn_profrm");
                auto *q3 = caller ? caller->findChild<DataSet *>("q3") : nullptr;
                QVERIFY(q3);
                QCOMPARE(session().gFormMode, 30);
                // gOpenByNo tells the two uses apart: 1 appends a line, other values change the
                // current one. Both write the same values, so the total stays 6 x 4 = 24.
                if (session().gOpenByNo == 1)
                    q3->append();
                else
                    q3->edit();
                q3->setValue("商品编号", 2);
                q3->setValue("数量", 6);
                q3->setValue("商品价格", 4);
                q3->setValue("单号", caller->findChild<QLineEdit *>("e_id")->text());
                // A dash marks a line that comes from no order.
                q3->setValue("订单号", "-");
                q3->post();
            };
            return d;
        });
        screenRegistry().registerFactory("Txlhjlfrm", [&](QWidget *) -> QWidget * {
            auto *d = new StandInDialog;
            d->onShow = [&] {
                QWidget *caller = findCallerScreen("TIn_profrm");
                // Reads the saved lines, so this dialog is opened only after the bill has been
                // stored.
                auto *q2 = caller->findChild<DataSet *>("q2");
                seen << QString::number(session().gFormMode) << caller->findChild<QLineEdit *>("e_id")->text()
                     << q2->value("商品名称").toString() << q2->value("数量").toString() << q2->value("商品编号").toString();
            };
            return d;
        });
        // The registry outlives this test, while the factories refer to local variables. The guard
        // is declared after seen and so removes them before it is destroyed.
        auto unregister = qScopeGuard([] {
            screenRegistry().unregisterFactory("Tggfoundprofrm");
            screenRegistry().unregisterFactory("Txlhjlfrm");
        });

        w.AddButtonClick();
        const QString no = w.currentNumber();
        f.fillHeader(w, 2);
        w.gridDoubleClick();  // add
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(w.m1->text(), QString("￥24.00"));
        w.editLineClick();  // change the current line
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        // Changing a line is not a change of the bill: the state stays 1, so the next save still
        // creates it.
        QCOMPARE(w.editState(), 1);
        desk.messages().expectQuestion("是否新增进货单", true).expectInformation("新增成功");
        w.AddButtonClick();
        QCOMPARE(f.money("select 数量 from 进货明细 where 单号='" + no + "'"), Money(6));

        // Serials of a product that is not serial-managed: asked first.
        desk.messages().expectQuestion("螺母未设置为条码序列号管理,是否继续录入?", true);
        w.b9Click();
        // In the order the callback collects them: mode, bill number, product name, quantity,
        // product number.
        QCOMPARE(seen, (QStringList{"1", no, "螺母", "6", "2"}));

        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Declared after mainfrm and so run before its destructor, which keeps the global pointer
        // from outliving the window.
        auto noMain = qScopeGuard([] { setMainfrm(nullptr); });
        // The test shares ownership of the device so that it can look at the recorded jobs after
        // printing.
        auto device = std::make_shared<FakePrintDevice>();
        mainfrm.setPrintDevice(device);
        w.printBillClick();
        w.printSerialsClick();
        QCOMPARE(device->jobs.size(), 2);
        QVERIFY(device->jobs[0].job.templatePath.endsWith("商品进货单.apt"));
        QVERIFY(device->jobs[1].job.templatePath.endsWith("采购商品序列号条码.apt"));
        const PrintJob &job = device->jobs[0].job;
        QCOMPARE(job.datasets.size(), 2);
        QCOMPARE(job.datasets[0].name, QString("进货明细"));
        QCOMPARE(job.datasets[0].data->rowCount(), 1);
        QCOMPARE(job.datasets[1].name, QString("序列号明细"));
        // Looked up by name, so the order in which the screen adds the variables does not matter.
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("供货商名称"), QString("宏达文具厂"));
        QCOMPARE(vars.value("进货单号"), no);
        // The plain number for the template, without the currency sign and decimals shown on the
        // screen.
        QCOMPARE(vars.value("总金额"), QString("24"));
        QCOMPARE(vars.value("入库仓库"), QString("二号库"));
        QCOMPARE(vars.value("业务员"), QString("李四"));
        QCOMPARE(vars.value("单据标题"), QString("宏图电脑采购单"));
        QCOMPARE(vars.value("序号单据标题"), QString("宏图电脑采购商品序列号条码明细表"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("商品进货单", job);
        TAVK_VERIFY_SHIPPED_TEMPLATE("采购商品序列号条码", device->jobs[1].job);

        // Barcodes: refused while editing; product 1 gets one, 2 keeps its own.
        const QString earlier = "J01202612010001";
        QVERIFY(w.headerQuery()->locate("进货单号", earlier));
        w.AddButtonClick();
        desk.messages().expectInformation("业务正在进行中,请先保存单据!");
        w.batchBarcodesClick();
        w.ModifyButtonClick();
        // Starting and cancelling a new bill moves the header cursor, so the earlier bill has to
        // be located again.
        QVERIFY(w.headerQuery()->locate("进货单号", earlier));
        desk.messages().expectInformation("商品条码成功自动生成");
        w.batchBarcodesClick();
        // Starts with the prefix 69 set at the top of the test.
        QCOMPARE(f.db->scalar("select 条形码 from 商品资料 where 商品编号=1").toString(), QString("6900001"));
        QCOMPARE(f.db->scalar("select 条形码 from 商品资料 where 商品编号=2").toString(), QString("6901"));
    }

    // A bill with serials recorded can't be deleted; its lines are drawn
    // maroon while their serial count differs from the quantity.
    void serialGuardsAndColour()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        Db &db = *f.db;
        // Turns serial management on for product 2 only, so one bill holds lines of both kinds.
        db.exec("update 商品资料 set 条码库存=-1 where 商品编号=2");
        PurchaseReceiptScreen w;
        w.show();
        const QString no = f.receive(desk, w, 2, {{2, "2", "5"}, {2, "3", "5"}, {1, "1", "9"}});
        db.exec("insert into 商品条码库 (条形码,商品编号,采购单号,完成) values ('SN1',2,:a,0)", {{"a", no}});
        // The serial was inserted behind the screen's back; this makes it read the bill's data
        // again.
        w.numberChanged();
        // One serial is recorded against lines of 2 and 3, so both lines of product 2 count as
        // incomplete.
        QVERIFY(w.lineSerialsIncomplete(0));
        QVERIFY(w.lineSerialsIncomplete(1));
        QVERIFY(!w.lineSerialsIncomplete(2));  // not serial-managed
        desk.messages().expectInformation("本单已录入序列号条形码");
        // The refusal comes before the question about deleting, so no question is queued.
        w.DeleteButtonClick();
        QCOMPARE(f.count("select count(*) from 进货主表 where 进货单号='" + no + "'"), 1);
        // Removing a line of that product while editing is refused too.
        w.ModifyButtonClick();
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        desk.messages().expectInformation("本商品已录入序列号条形码");
        w.removeLineClick();
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        // Cancels the change, so the screen is not destroyed in the middle of an edit.
        w.ModifyButtonClick();
    }
};

// The .moc file is included by hand because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code would be missing at link time.
TAVK_DB_TEST_CLASS(PurchaseReceiptTest)
#include "purchase_receipt_screen_test.moc"
