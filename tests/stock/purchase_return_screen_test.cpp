/*
 * Drives the purchase return screen through its buttons and datasets, then reads the database to
 * see what each step wrote. The tests build a TestDesktop, then the fixture that seeds stock and
 * session settings, then the screen, so the screen starts from known data. AddButton both opens a
 * new return and saves it, and ModifyButton both starts a change and cancels it, so the meaning of
 * a click depends on editState: 0 at rest, 1 for a new return, 2 for a change. Expected messages
 * are queued before the click that raises them.
 */
#include "core/services/data_module.h"
#include "core/shell/screen_registry.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/dialogs/payment_dialog.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "stock/purchase_receipt_screen.h"
#include "stock/purchase_return_screen.h"
#include "stock/serial_register_dialog.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace tavk;

namespace {

// The purchasing shop of PurchaseFixture with 10 of product 2 received at
// 4.00 into warehouse 1 (besides the 7 of product 1 there), receivables due
// after 30 days and no stock below zero.
struct PurchaseReturnScreenFixture : test::PurchaseFixture {
    QString receipt;
    PurchaseReturnScreenFixture()
    {
        // Both settings must be in place before a screen is built or a return saved: the first
        // shows up as the default term and in the due date, the second is why returning 11 of 10
        // is refused.
        session().gReceivableDays = 30;
        session().gAllowNegativeStock = 0;
        db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号) "
                 "values ('J01202612020001','2026-12-02',7,1,5,1,'-')");
        db->exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格,订单号) "
                 "values ('J01202612020001',2,12,10,4,'-')");
        // Quantity in is 10, quantity out is zero. The later stock figures for product 2 all count
        // down from this 10.
        postStockMovements(*db, {{"J01202612020001", 2, 1, QDate(2026, 12, 2), Money(10), Money(), "采购进仓", Money(4)}});
    }

    // Quantity and price stay text because enterLine takes them as they would be typed, which also
    // allows input such as "4.5".
    struct Line {
        int product;
        const char *qty;
        const char *price;
    };
    // A new return to supplier 7 from the warehouse, with its lines, saved.
    QString returnGoods(test::TestDesktop &desk, PurchaseReturnScreen &w, int warehouse, const QList<Line> &lines)
    {
        // The first click opens the new return. Its number is read now, while the return is open,
        // so that callers can look up the saved rows by it.
        w.AddButton->click();
        const QString no = w.currentNumber();
        DataSet *h = w.headerQuery();
        // The supplier goes in before the lines, since the screen refuses a product while no
        // supplier is chosen.
        h->setValue("编号", 7);
        h->setValue("仓号", warehouse);
        h->setValue("经手人", 5);
        for (const Line &l : lines)
            enterLine(w, l.product, l.qty, l.price);
        // Both replies are queued first because the question and the confirmation come up during
        // the click below.
        desk.messages().expectQuestion("是否新增进货商品退货单!", true).expectInformation("进货商品退货单新增成功");
        w.AddButton->click();
        return no;
    }
    // A table name can't be a bound parameter, so it is joined into the text while the number is
    // bound. It works only for tables that keep the document number in 单号; 进货主表, for one, uses
    // 进货单号.
    int rows(const QString &table, const QString &no) { return count("select count(*) from " + table + " where 单号=:a", {{"a", no}}); }
};

}  // namespace

class PurchaseReturnTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("purchasereturnhome")};

private Q_SLOTS:
    // Qt Test runs this once before the first test and its counterpart once after the last, so all
    // tests share one program home, while each builds its own fixture.
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Goods back to the supplier: out of the warehouse with their movement
    // rows, a receivable from the supplier due 30 days after the return
    // date (whatever the return's own term says), the audit row of that
    // date.
    void returnTakesStockOutAndOpensReceivable()
    {
        test::TestDesktop desk;
        PurchaseReturnScreenFixture f;
        Db &db = *f.db;
        PurchaseReturnScreen w;
        w.show();
        w.AddButton->click();
        const QString no = w.currentNumber();
        QCOMPARE(no, QString("L03202612131001"));
        DataSet *h = w.headerQuery();
        // Defaults of a new return, checked before anything is entered; the 30 is the session's
        // receivable term set by the fixture.
        QCOMPARE(h->value("仓号").toInt(), 1);
        QCOMPARE(h->value("收款期限").toInt(), 30);
        QCOMPARE(w.a5->text(), QString("张三"));
        h->setValue("编号", 7);
        h->setValue("经手人", 5);
        h->setValue("退货日期", "2024-03-01");
        // Chosen to differ from the session's 30 so that the due date shows which term counts: 1
        // March plus 30 days is 31 March, plus 5 would be 6 March.
        h->setValue("收款期限", 5);
        f.enterLine(w, 2, "4", "4.5");
        f.enterLine(w, 1, "2", "9");
        // 4 × 4.5 + 2 × 9 = 18 + 18 = 36, already totalled while the return is unsaved.
        QCOMPARE(w.m1->text(), QString("￥36.00"));
        QCOMPARE(f.rows("进货退货明细", no), 0);  // nothing before the save
        desk.messages().expectQuestion("是否新增进货商品退货单!", true).expectInformation("进货商品退货单新增成功");
        w.AddButton->click();
        QCOMPARE(w.editState(), 0);

        // 10 received less 4 returned leaves 6; for product 1, 7 less 2 leaves 5.
        QCOMPARE(warehouseStock(db, 2, 1), Money(6));
        QCOMPARE(warehouseStock(db, 1, 1), Money(5));
        // The product row carries its own stock figure beside the warehouse's, and both have to
        // fall together. Product 2 lies only in warehouse 1, so the two are equal here.
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=2"), Money(6));
        // One movement row per line. Goods leaving are recorded as a positive 出数量 with 进数量 at
        // zero, not as a negative quantity in.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a and 进出仓=1 and 进数量=0", {{"a", no}}), 2);
        TAVK_VERIFY_MOVEMENT_KINDS(db, no, {movement::purchaseReturn()});
        QCOMPARE(f.money("select 出数量 from 商品流通表 where 单号=:a and 商品编号=2", {{"a", no}}), Money(4));
        QCOMPARE(f.money("select 金额 from 进货退货主表 where 单号=:a", {{"a", no}}), Money(36));
        const DbRows bill = db.select("select * from 财_借贷表 where 单号=:a", {{"a", no}});
        QCOMPARE(bill.size(), 1);
        // The whole amount stands on the 借款 side with 贷款 at zero, which makes it money the
        // supplier owes the shop.
        QCOMPARE(Money::fromVariant(bill.value(0, "借款")), Money(36));
        QCOMPARE(Money::fromVariant(bill.value(0, "贷款")), Money());
        QCOMPARE(bill.value(0, "类别").toString(), QString("借"));
        QCOMPARE(bill.value(0, "项目").toInt(), 10903);
        QCOMPARE(bill.value(0, "单位编号").toInt(), -1);
        // The supplier's number is kept in 单位编号1, while 单位编号 holds -1.
        QCOMPARE(bill.value(0, "单位编号1").toInt(), 7);
        QCOMPARE(bill.value(0, "备注").toString(), QString("退货未收款项"));
        QCOMPARE(bill.value(0, "期限日期").toString().left(10), QString("2024-03-31"));
        const DbRows audit = db.select("select * from 财_审核 where 单号=:a", {{"a", no}});
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit.value(0, "业务编号").toInt(), 90103);
        QCOMPARE(Money::fromVariant(audit.value(0, "金额")), Money(36));
        // A new return starts unaudited; once this flag is 1, the return can be neither changed
        // nor deleted.
        QCOMPARE(audit.value(0, "审核").toInt(), 0);
        QCOMPARE(audit.value(0, "业务时间").toString().left(10), QString("2024-03-01"));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "新增进货商品退货单-" + no}}), 1);
        // The saved lines show their products.
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        // The test entered only product numbers, quantities and prices, so name and unit must have
        // been filled in from the product's data.
        QCOMPARE(w.lineQuery()->value("品名").toString(), QString("螺母"));
        QCOMPARE(w.lineQuery()->value("单位").toString(), QString("个"));
    }

    // A change (quantity, a line removed, another line added) leaves the
    // stock, movements and receivable as the new lines say; cancel writes
    // nothing; delete takes everything back to before the return.
    void modifyAndDeleteRestoreExactly()
    {
        test::TestDesktop desk;
        PurchaseReturnScreenFixture f;
        Db &db = *f.db;
        PurchaseReturnScreen w;
        w.show();
        // Stock goes from 10 to 6 for product 2 and from 7 to 5 for product 1; the total is 16 +
        // 18 = 34.
        const QString no = f.returnGoods(desk, w, 1, {{2, "4", "4"}, {1, "2", "9"}});
        QCOMPARE(warehouseStock(db, 2, 1), Money(6));

        w.ModifyButton->click();
        QCOMPARE(w.editState(), 2);
        w.lineQuery()->first();
        // Removes the line from the screen's dataset only. After the cancel both the dataset and
        // the table must show two lines again.
        w.lineQuery()->remove();
        w.ModifyButton->click();  // cancel
        QCOMPARE(w.editState(), 0);
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        QCOMPARE(f.rows("进货退货明细", no), 2);

        w.ModifyButton->click();
        DataSet *l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 1));
        l->remove();
        // The removal moved the current row, so the line to edit has to be located afresh before
        // edit().
        QVERIFY(l->locate("商品编号", 2));
        l->edit();
        l->setValue("数量", 7);
        l->post();
        desk.messages().expectQuestion("是否修改进货商品退货单!", true).expectInformation("进货商品退货单据修改成功");
        w.AddButton->click();
        QCOMPARE(w.editState(), 0);
        // The old 4 must be given back before the new 7 is taken: 10 - 7 = 3. Taking 7 from the
        // remaining 6 would go below zero, which the session setting forbids. Product 1, whose
        // line was removed, is back at its full 7.
        QCOMPARE(warehouseStock(db, 2, 1), Money(3));
        QCOMPARE(warehouseStock(db, 1, 1), Money(7));
        // The old movement rows are replaced rather than balanced by further ones, so just the one
        // remaining line has a row.
        QCOMPARE(f.rows("商品流通表", no), 1);
        QCOMPARE(f.rows("进货退货明细", no), 1);
        // 7 × 4 = 28, and the receivable and the audit row must agree on it.
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号=:a", {{"a", no}}), Money(28));
        QCOMPARE(f.money("select 金额 from 财_审核 where 单号=:a", {{"a", no}}), Money(28));

        desk.messages().expectQuestion("删除", true).expectInformation("删除");
        w.DeleteButton->click();
        // The 7 returned goes back onto the 3 left, giving the received 10 again.
        QCOMPARE(warehouseStock(db, 2, 1), Money(10));
        QCOMPARE(warehouseStock(db, 1, 1), Money(7));
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=2"), Money(10));
        for (const char *t : {"商品流通表", "财_借贷表", "财_审核", "进货退货明细", "进货退货主表"})
            QCOMPARE(f.rows(QString::fromUtf8(t), no), 0);
        // The operation log outlives the document: the return's own rows are gone, but its
        // deletion is recorded under its number.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "删除进货退货单-" + no}}), 1);
    }

    // Bad input: the message, nothing written, what was typed kept.
    void refusals()
    {
        test::TestDesktop desk;
        PurchaseReturnScreenFixture f;
        PurchaseReturnScreen w;
        w.show();
        w.AddButton->click();
        const QString no = w.currentNumber();
        // A product before the supplier.
        desk.messages().expectInformation("请选择退回供应商!");
        // The refusal comes on the keystroke itself and leaves the search box empty, so no search
        // text is waiting once a supplier is chosen. The picker button below meets the same
        // refusal.
        QTest::keyClicks(w.E_tm, "2");
        QCOMPARE(w.E_tm->text(), QString());
        desk.messages().expectInformation("请选择退回供应商!");
        w.PickerButtonClick();
        DataSet *h = w.headerQuery();
        h->setValue("编号", 7);
        h->setValue("经手人", 5);
        // Enter on a search that found nothing: the quick new product, with
        // the return's caller code.
        int callerSeen = -1;
        // Stands in for the new product dialog. It reads the caller code while being created, and
        // accepts itself once modal so that the key press below can return. The start value -1
        // shows up if the factory never runs.
        screenRegistry().registerFactory("TproPFfrm", [&callerSeen](QWidget *p) -> QWidget * {
            callerSeen = session().gNewProductCaller;
            auto *d = new QDialog(p);
            d->setAttribute(Qt::WA_DeleteOnClose);
            test::whenModal<QDialog>(d, [d](QDialog *) { d->accept(); });
            return d;
        });
        w.E_tm->setText("没有这种货");
        QTest::keyClick(w.E_tm, Qt::Key_Return);
        // The factory holds a reference to the local callerSeen, so it must not stay registered
        // beyond this test.
        screenRegistry().unregisterFactory("TproPFfrm");
        QCOMPARE(callerSeen, 7);
        // Quantity 0.
        desk.messages().expectInformation("请输入退货商品数量!");
        f.enterLine(w, 2, "0", "4");
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        // No unit: the product has no main unit.
        desk.messages().expectInformation("没有商品主单位");
        f.enterLine(w, 3, "1", "1");
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        // More than the warehouse holds: refused inside the save.
        f.enterLine(w, 2, "11", "4");
        // The question is answered yes before the stock is checked, so a single click brings both
        // messages: 11 wanted, 10 held.
        desk.messages().expectQuestion("是否新增进货商品退货单!", true).expectInformation("库存不足");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(10));
        // Because this refusal comes after the save has begun, none of the five tables may be left
        // with a partial document.
        for (const char *t : {"进货退货主表", "进货退货明细", "财_借贷表", "财_审核", "商品流通表"})
            QCOMPARE(f.rows(QString::fromUtf8(t), no), 0);
        // A header field missing.
        h->setValue("经手人", 0);
        // No question is expected here: a missing header field is reported before the user is
        // asked, and before the quantity of 11, still on the line, is looked at.
        desk.messages().expectInformation("经手人不能为空,请重新输入!");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        // Corrected, it saves.
        h->setValue("经手人", 5);
        w.lineQuery()->edit();
        // Exactly what the warehouse holds. Going down to zero is allowed even with negative stock
        // forbidden.
        w.lineQuery()->setValue("数量", 10);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否新增进货商品退货单!", true).expectInformation("进货商品退货单新增成功");
        w.AddButton->click();
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(0));
    }

    // An audited return, or one paid in part, can be neither changed nor
    // deleted; the receipt from the supplier settles the receivable.
    void auditedOrSettledReturnIsKept()
    {
        test::TestDesktop desk;
        PurchaseReturnScreenFixture f;
        // Has to exist before the settlement is started, as the handler below waits for this very
        // object to become modal.
        PaymentDialog pay;
        PurchaseReturnScreen w;
        w.show();
        const QString no = f.returnGoods(desk, w, 1, {{2, "5", "4"}});

        // The flag is changed behind the open screen, so the refusal proves that the audit state
        // is read from the database at the click.
        f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", no}});
        desk.messages().expectInformation("审核");
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
        desk.messages().expectInformation("审核");
        w.DeleteButton->click();
        // Cleared again so that the refusals further down can come only from the payment.
        f.db->exec("update 财_审核 set 审核=0 where 单号=:a", {{"a", no}});

        // Installed before SettledStampClick, which doesn't return until the modal dialog has
        // closed.
        test::whenModal<PaymentDialog>(&pay, [&](PaymentDialog *) {
            QCOMPARE(pay.l0->text(), no);
            QCOMPARE(pay.e1->text().remove(',').toDouble(), 20.0);
            // Only 8 of the 20 is paid: a part payment is already enough to lock the return.
            pay.e4->setText("8");
            desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
            pay.p1Click();
        });
        w.SettledStampClick();
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", no}}), Money(8));
        QCOMPARE(f.count("select count(*) from 财_结账主表 where 收付=2"), 1);
        desk.messages().expectInformation("本单据已收或付款");
        w.ModifyButton->click();
        desk.messages().expectInformation("本单据已收或付款");
        w.DeleteButton->click();
        QCOMPARE(f.rows("进货退货主表", no), 1);
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(5));
    }

    // A serial received with the goods goes out with the return; one never
    // received or already gone is refused; a return with serials out can't
    // be deleted.
    void serialsGoOutWithTheReturn()
    {
        test::TestDesktop desk;
        PurchaseReturnScreenFixture f;
        Db &db = *f.db;
        db.exec("update 商品资料 set 条码库存=1 where 商品编号=2");
        // SN-1 is still in stock, with no document in 销售单号 and 完成 at 0; SN-2 has already gone out
        // on X1. They give one serial that may leave and one that may not.
        db.exec("insert into 商品条码库 (条形码,采购单号,销售单号,商品编号,完成) values ('SN-1','J01202612020001','-',2,0)");
        db.exec("insert into 商品条码库 (条形码,采购单号,销售单号,商品编号,完成) values ('SN-2','J01202612020001','X1',2,1)");
        PurchaseReturnScreen w;
        w.show();
        const QString no = f.returnGoods(desk, w, 1, {{2, "2", "4"}});
        // Serials are entered after the save, so a return of 2 with none recorded is accepted but
        // its line counts as incomplete.
        QVERIFY(w.lineSerialsIncomplete(0));

        // Set before the dialog opens, which then comes up with this return's number.
        session().gFormMode = 6;
        SerialRegisterDialog reg;
        reg.show();
        QCOMPARE(reg.a1->text(), no);
        reg.a3->setText("SN-1");
        reg.bOut->click();
        // A serial going out keeps its row: the return's number is written into 销售单号 and 完成
        // becomes nonzero.
        QCOMPARE(f.count("select count(*) from 商品条码库 where 条形码='SN-1' and 销售单号=:a and 完成<>0", {{"a", no}}), 1);
        desk.messages().expectInformation("没有进仓记录");
        reg.a3->setText("SN-9");
        reg.bOut->click();
        desk.messages().expectInformation("已经出仓或已退货");
        reg.a3->setText("SN-2");
        reg.bOut->click();
        // Still the two seeded rows: the unknown SN-9 was not added, and none was removed.
        QCOMPARE(f.count("select count(*) from 商品条码库"), 2);
        reg.close();

        desk.messages().expectInformation("本单已录入序列号条形码");
        // One serial out of the two is enough to block the deletion.
        w.DeleteButton->click();
        QCOMPARE(f.rows("进货退货主表", no), 1);
    }

    // The print: the shipped template with the lines, the serials and the
    // header as shown.
    void printsWithShippedTemplate()
    {
        test::TestDesktop desk;
        PurchaseReturnScreenFixture f;
        PurchaseReturnScreen w;
        w.show();
        const QString no = f.returnGoods(desk, w, 1, {{2, "3", "4"}});
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Declared after mainfrm, so it runs before the window is destroyed and the global pointer
        // is never left pointing at a dead object.
        auto noMain = qScopeGuard([] { setMainfrm(nullptr); });
        auto device = std::make_shared<FakePrintDevice>();
        // The device is shared with the window so that the test can read its recorded jobs after
        // printing.
        mainfrm.setPrintDevice(device);
        w.PrintButtonClick();
        QCOMPARE(device->jobs.size(), 1);
        const PrintJob &job = device->jobs[0].job;
        QVERIFY(job.templatePath.endsWith("商品采购退货单.apt"));
        QCOMPARE(job.datasets[0].name, QString("进货明细"));
        QCOMPARE(job.datasets[0].data->rowCount(), 1);
        QHash<QString, QString> vars;
        // The variables come as a list; indexed by name, they can be checked whatever their order.
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("供货商名称"), QString("宏达文具厂"));
        QCOMPARE(vars.value("退回单号"), no);
        // 3 × 4 = 12, passed as a bare number without the currency sign and decimals that the
        // screen's total shows.
        QCOMPARE(vars.value("总金额"), QString("12"));
        // Without this, an empty warehouse box and a missing variable would compare equal below.
        QVERIFY(!w.a2->currentText().isEmpty());
        QCOMPARE(vars.value("出库仓库"), w.a2->currentText());
        QCOMPARE(vars.value("单据标题"), QString("宏图电脑采购退货单"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("商品采购退货单", job);
    }
};

TAVK_DB_TEST_CLASS(PurchaseReturnTest)

#include "purchase_return_screen_test.moc"
