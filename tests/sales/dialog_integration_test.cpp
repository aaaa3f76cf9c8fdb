// The shared stock dialogs (product picker, quick new product, serial
// register) driven against the real document screens, as a user works:
// the dialog finds the screen that opened it, writes into it by the names
// of its controls and datasets, and the screen's own entry and save make
// the rows.
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "sales/sales_bill_screen.h"
#include "sales/sales_order_screen.h"
#include "stock/product_picker_dialog.h"
#include "stock/purchase_order_screen.h"
#include "stock/purchase_receipt_screen.h"
#include "stock/quick_new_product_dialog.h"
#include "stock/serial_register_dialog.h"
#include "stock/stock_screens.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/test_values.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tavk;

namespace {

using test::M;

// Products 1 (serial-managed) and 2 with their main-unit rows and stock in
// warehouse 1, product 1 also sold by the box; a supplier, a buyer, a
// salesman, a customer and a VIP customer.
struct DialogIntegrationFixture : test::DocumentDb {
    DialogIntegrationFixture()
    {
        Session &s = session();
        s.gPayableDays = 30;
        s.gReceivableDays = 30;
        s.gDefaultWarehouseId = 1;
        s.gDefaultCustomerId = 101;
        s.gDefaultAccountId = 1;
        s.gCompanyName = "宏图电脑";
        Db &d = *db;
        test::insertRow(d, test::SupplierRow{.id = 7, .name = "宏达五金厂"});
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',-1,0)");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (6,'王五',1,0)");
        test::insertRows<test::CustomerRow>(d, {{.id = 101, .name = "老王商店", .card = 0},
                                                {.id = 102, .name = "贵宾李", .card = 8801}});
        using test::M;
        test::insertRows<test::ProductRow>(
            d, {{.id = 1, .name = "螺丝", .mnemonic = "LS", .category = "五金", .origin = "广州", .unit = "个",
                 .barcode = "0", .warranty = "一年", .price = M("2.5"), .vipPrice = M("2.2"), .wholesale = M("2"),
                 .cost = M("1.5"), .average = M("1.4"), .stopped = 0, .serialStock = -1,
                 .units = {{.id = 11, .unit = "个", .price = M("2.5")},
                           {.id = 13, .unit = "盒", .price = M("28"), .ratio = Money(12), .main = false}}},
                {.id = 2, .name = "螺母", .mnemonic = "LM", .category = "五金", .origin = "佛山", .unit = "个",
                 .barcode = "0", .warranty = "-", .price = M("1.2"), .vipPrice = M("1"), .wholesale = M("1.1"),
                 .cost = M("0.6"), .average = M("0.5"), .stopped = 0, .serialStock = 0,
                 .units = {{.id = 12, .unit = "个", .price = M("1.2")}}}});
        postStockMovements(d, {{"期初", 1, 1, s.gToday, Money(20), Money(), "期初", Money()},
                               {"期初", 2, 1, s.gToday, Money(30), Money(), "期初", Money()}});
        dm.OpenAllLookups();
        registerStockScreens();
    }

    Money stock(int product) { return warehouseStock(*db, product, 1); }
};

// Acts on the modal dialog of the class once it is the active modal widget
// (the shared test helper); ran notes that it came.
template <class D>
void whenShown(std::function<void(D *)> act, bool *ran = nullptr)
{
    test::whenModal<D>([act, ran](D *d) {
        if (ran)
            *ran = true;
        act(d);
    });
}

// Types the text (Chinese through the input method) one key event each.
void typeKeysInto(QWidget *box, const QString &text)
{
    box->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

// In the picker: finds the product by its name and double-clicks its row.
void pickProduct(ProductPickerDialog *d, const QString &name, int id)
{
    typeKeysInto(d->f1, name);
    QVERIFY2(d->Q2->locate("商品编号", id), qPrintable("the picker lists no product " + name));
    const QModelIndex at = d->g4->view()->model()->index(d->Q2->recNo() - 1, 0);
    d->g4->view()->setCurrentIndex(at);
    Q_EMIT d->g4->view()->doubleClicked(at);
}

// In the picker in modes 30 and 31: quantity and price, then Enter in the
// price box applies.
void applyLine(ProductPickerDialog *d, const char *qty, const char *price)
{
    d->sl->setText(QString::fromUtf8(qty));
    QTest::keyClick(d->sl, Qt::Key_Return);
    d->jg->setText(QString::fromUtf8(price));
    QTest::keyClick(d->jg, Qt::Key_Return);
}

// Takes the first hit of the screen's match grid g3 with Enter.
void takeHit(DocumentScreen &w)
{
    QTableView *v = w.g3->view();
    QVERIFY(v->model()->rowCount() > 0);
    const QModelIndex at = v->model()->index(0, 0);
    v->setCurrentIndex(at);
    QTest::keyClick(v, Qt::Key_Return);
}

// A double-click in the line grid where the user points: on the row, or on
// the empty space below the rows.
void doubleClickGrid(DocumentScreen &w, int row)
{
    QTableView *v = w.lineGrid->view();
    QPoint at(5, v->viewport()->height() - 5);
    if (row >= 0) {
        const QModelIndex i = v->model()->index(row, 0);
        v->setCurrentIndex(i);
        at = v->visualRect(i).center();
    }
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
}

// Picks the row in the line grid with a click, then the grid menu's item.
void lineMenu(DocumentScreen &w, int row, const QString &item)
{
    QTableView *v = w.lineGrid->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 0)).center());
    for (QAction *a : w.findChildren<QAction *>())
        if (a->text() == item) {
            a->trigger();
            return;
        }
    QFAIL(qPrintable("no menu item " + item));
}

// The sales-out bill: a new bill for the default customer.
QString startSalesBill(SalesBillScreen &w)
{
    w.AddButton->click();
    w.headerQuery()->setValue("销售员", 5);  // as the salesperson list writes it
    return w.headerQuery()->value("销售单号").toString();
}

void saveSalesBill(test::TestDesktop &desk, SalesBillScreen &w, const QString &no)
{
    desk.messages().expectQuestion("是否新增销售单-" + no, true).expectInformation("销售单据新增成功!");
    w.AddButton->click();
    QCOMPARE(w.editState(), 0);
}

// The purchase receipt: a new bill from supplier 7 by buyer 5 into warehouse 1.
QString startReceipt(PurchaseReceiptScreen &w)
{
    w.AddButtonClick();
    w.headerQuery()->setValue("进货商编号", 7);
    w.headerQuery()->setValue("收货人编号", 5);
    return w.currentNumber();
}

void saveReceipt(test::TestDesktop &desk, PurchaseReceiptScreen &w, const QString &no)
{
    desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
    w.AddButtonClick();
    QCOMPARE(w.editState(), 0);
}

using test::chooseCombo;

// The quick new-product dialog: a product of category 五金 sold by the 个.
void fillNewProduct(QuickNewProductDialog *d, const QString &name, const char *cost, const char *price)
{
    typeKeysInto(d->e_name, name);
    d->e_mnemonic->setText("DQ");
    d->e_category->setCurrentText("五金");
    d->e_unit->setCurrentText("个");
    d->e_cost->setText(QString::fromUtf8(cost));
    d->e_price->setText(QString::fromUtf8(price));
}

// The quick new-product dialog the button opens makes the product (cost
// 0.3, price 0.8) and says savedText; back on the screen its name is in
// E_tm with the match grid shown and focused, and Enter takes the hit.
void quickNewProduct(test::TestDesktop &desk, DocumentScreen &w, QAbstractButton *button, const QString &name,
                     const QString &savedText)
{
    whenShown<QuickNewProductDialog>([&desk, name, savedText](QuickNewProductDialog *d) {
        fillNewProduct(d, name, "0.3", "0.8");
        desk.messages().expectQuestion("是否新增商品资料!", true);
        desk.messages().expectInformation(savedText);
        d->bSave->click();
    });
    button->click();
    QCOMPARE(w.E_tm->text(), name);
    QVERIFY(w.g3->isVisible());
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.g3->view()));
    takeHit(w);
}

}  // namespace

class DialogIntegrationTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("dialoghome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Picker mode 2: the chosen product reaches the receipt's entry line,
    // which prices it and takes its unit; Enter in the price box makes the
    // line; the save raises stock and opens the payable.
    void receiptPickerMode2()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        w.headerQuery()->setValue("进货商编号", 7);
        w.headerQuery()->setValue("收货人编号", 5);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺母", 2); });
        w.SpeedButton2->click();
        QCOMPARE(session().gFormMode, 0);
        QCOMPARE(w.E_tm->text(), QString("2"));
        QCOMPARE(w.e_proname->text(), QString("螺母"));
        QCOMPARE(w.e_type->text(), QString("五金"));
        QCOMPARE(w.e_cd->text(), QString("佛山"));
        QCOMPARE(w.e_unit->text(), QString("个"));
        QCOMPARE(*Money::parse(w.e_price->text().remove("￥")), M("0.6"));
        QVERIFY(!w.g3->isVisible());
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.e_quantity));
        w.e_quantity->setText("8");
        QTest::keyClick(w.e_quantity, Qt::Key_Return);
        w.e_price->setText("0.55");
        QTest::keyClick(w.e_price, Qt::Key_Return);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(w.e_proname->text(), QString());
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格 from 进货明细 where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.value(0, "商品编号").toInt(), 2);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(8));
        QCOMPARE(l.value(0, "单位编号").toInt(), 12);
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), M("0.55"));
        QCOMPARE(f.stock(2), Money(38));
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号=:a", {{"a", no}}), M("4.4"));
    }

    // Picker mode 30: a line added (double-click on the grid while editing)
    // and changed ("修改-本项商品") in the receipt's working lines; the save
    // posts them with stock, latest price and payable.
    void receiptPickerMode30()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        PurchaseReceiptScreen w;
        w.show();
        const QString no = startReceipt(w);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->b8->text(), QString("新增"));
            pickProduct(d, "螺丝", 1);
            QCOMPARE(d->pm->text(), QString("螺丝"));
            QCOMPARE(*Money::parse(d->jg->text()), M("1.5"));  // its 进价
            applyLine(d, "3", "1.6");
        });
        doubleClickGrid(w, -1);  // on the empty grid of a new bill
        QCOMPARE(session().gFormMode, 0);
        QCOMPARE(session().gOpenByNo, 0);
        DataSet *q3 = w.lineQuery();
        QCOMPARE(q3->objectName(), QString("q3"));
        QCOMPARE(q3->recordCount(), 1);
        QCOMPARE(q3->value("商品名称").toString(), QString("螺丝"));
        QCOMPARE(*Money::parse(w.m1->text().remove("￥")), M("4.8"));

        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->b8->text(), QString("修改"));
            QCOMPARE(d->pm->text(), QString("螺丝"));
            QCOMPARE(*Money::parse(d->sl->text()), Money(3));
            QCOMPARE(*Money::parse(d->jg->text()), M("1.6"));
            applyLine(d, "4", "1.6");
        });
        lineMenu(w, 0, "修改-本项商品");
        QCOMPARE(q3->recordCount(), 1);
        QCOMPARE(*Money::parse(w.m1->text().remove("￥")), M("6.4"));

        // A second product added through the picker, then changed to another.
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            pickProduct(d, "螺丝", 1);
            applyLine(d, "1", "1.5");
        });
        doubleClickGrid(w, -1);
        QCOMPARE(q3->recordCount(), 2);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            pickProduct(d, "螺母", 2);
            QCOMPARE(*Money::parse(d->jg->text()), M("0.6"));
            applyLine(d, "10", "0.6");
        });
        lineMenu(w, 1, "修改-本项商品");
        QCOMPARE(q3->recordCount(), 2);
        QCOMPARE(*Money::parse(w.m1->text().remove("￥")), M("12.4"));

        saveReceipt(desk, w, no);
        const DbRows l = f.db->select("select 商品编号,数量,商品价格,订单号 from 进货明细 where 单号=:a order by 商品编号",
                                      {{"a", no}});
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.value(0, "商品编号").toInt(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(4));
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), M("1.6"));
        QCOMPARE(l.value(0, "订单号").toString(), QString("-"));
        QCOMPARE(l.value(1, "商品编号").toInt(), 2);
        QCOMPARE(Money::fromVariant(l.value(1, "数量")), Money(10));
        QCOMPARE(f.stock(1), Money(24));
        QCOMPARE(f.stock(2), Money(40));
        QCOMPARE(f.money("select 进价 from 商品资料 where 商品编号=1"), M("1.6"));
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号=:a", {{"a", no}}), M("12.4"));
    }

    // Picker mode 4: the purchase order's entry line takes the product; the
    // order screen is a child window of the main window.
    void purchaseOrderPickerMode4()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        mainfrm.show();
        const OpenOutcome opened = openScreen("TPur_DJfrm");
        auto *w = qobject_cast<PurchaseOrderScreen *>(opened.screen);
        QVERIFY(w);
        w->AddButtonClick();
        const QString no = w->currentNumber();
        w->headerQuery()->setValue("客户", 7);
        w->e7->setCurrentText("月结");
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
        w->SpeedButton2->click();
        QCOMPARE(w->E_tm->text(), QString("1"));
        QCOMPARE(w->e_proname->text(), QString("螺丝"));
        QCOMPARE(w->e_cd->text(), QString("广州"));
        QCOMPARE(w->e_unit->text(), QString("个"));
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->e_quantity));
        w->e_quantity->setText("12");
        w->Bpos->click();
        QCOMPARE(w->lineQuery()->recordCount(), 1);
        desk.messages().expectQuestion("是否新增进货订单!", true).expectInformation("进货订单新增成功!");
        w->AddButtonClick();
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格 from 进货订单明细 where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.value(0, "商品编号").toInt(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(12));
        QCOMPARE(l.value(0, "单位编号").toInt(), 11);
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), M("1.5"));
        QCOMPARE(f.money("select 订单金额 from 进货订单主表 where 订单号=:a", {{"a", no}}), Money(18));
        mainfrm.mdiArea()->closeAllSubWindows();
        setMainfrm(nullptr);
    }

    // Picker mode 6: the sales order's entry line takes the product, the
    // piece unit and the product remark; pieces and size make the line.
    void salesOrderPickerMode6()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        SalesOrderScreen w;
        w.show();
        w.AddButton->click();
        const QString no = w.currentNumber();
        chooseCombo(w.e4, 101);
        chooseCombo(w.a9, 6);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
        w.SpeedButton2->click();
        QCOMPARE(w.E_tm->text(), QString("1"));
        QCOMPARE(w.e_proname->text(), QString("螺丝"));
        QCOMPARE(w.e_type->text(), QString("五金"));
        QCOMPARE(w.e_cd->text(), QString("广州"));
        QCOMPARE(w.e_bz->text(), QString("一年"));
        QCOMPARE(w.e8->text(), QString("件"));
        QCOMPARE(w.e_unit->currentText(), QString("个"));
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.e7));
        w.e7->setText("2");
        w.e9->setText("6");
        w.SubmitButton->click();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        desk.messages().expectQuestion("本订单的客户订单号是：" + no, true);
        desk.messages().expectQuestion("请再次确认客户订单号-" + no, true);
        desk.messages().expectInformation("销售订单据新增成功!");
        w.AddButton->click();
        QCOMPARE(w.editState(), 0);
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格,商品备注,件数量,件单位 from 销售订单明细 "
                                      "where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.value(0, "商品编号").toInt(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(12));
        QCOMPARE(l.value(0, "单位编号").toInt(), 11);
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), M("2.5"));
        QCOMPARE(l.value(0, "商品备注").toString(), QString("一年"));
        QCOMPARE(l.value(0, "件单位").toString(), QString("件"));
    }

    // Picker mode 1: the bill's entry line gets the price of the ticked
    // box (wholesale, VIP, else the sale price) and the cost; the bill's
    // own entry makes the line.
    void salesBillPickerMode1_data()
    {
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<QString>("price");
        QTest::newRow("neither") << false << false << "2.5";
        QTest::newRow("vip") << false << true << "2.2";
        QTest::newRow("wholesale") << true << false << "2";
    }
    void salesBillPickerMode1()
    {
        QFETCH(bool, wholesale);
        QFETCH(bool, vip);
        QFETCH(QString, price);
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startSalesBill(w);
        w.c1->setChecked(wholesale);
        w.c3->setChecked(vip);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
        w.SpeedButton1->click();
        QCOMPARE(session().gFormMode, 0);
        QCOMPARE(w.E_tm->text(), QString("1"));
        QCOMPARE(w.e_proname->text(), QString("螺丝"));
        QCOMPARE(w.e_unit->text(), QString("个"));
        QCOMPARE(w.e_bz->text(), QString("一年"));
        QCOMPARE(*Money::parse(w.e_price->text().remove("￥")), *Money::parse(price));
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.e_quantity));
        w.e_quantity->setText("2");
        w.Bpos->click();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        saveSalesBill(desk, w, no);
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格,进价,商品备注 from 销售明细 where 单号=:a",
                                      {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.value(0, "商品编号").toInt(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(2));
        QCOMPARE(l.value(0, "单位编号").toInt(), 0);  // the bill's hand-entered lines say 0
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), *Money::parse(price));
        QCOMPARE(Money::fromVariant(l.value(0, "进价")), M("1.4"));
        QCOMPARE(l.value(0, "商品备注").toString(), QString("一年"));
        QCOMPARE(f.stock(1), Money(18));
    }

    // Picker mode 31: lines added and changed in the bill's lines through
    // the picker; the save takes the stock out and opens the receivable.
    void salesBillPickerMode31()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startSalesBill(w);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->b8->text(), QString("新增"));
            pickProduct(d, "螺母", 2);
            QCOMPARE(*Money::parse(d->jg->text()), M("1.2"));  // its 报价
            applyLine(d, "5", "1.3");
        });
        doubleClickGrid(w, -1);  // on the empty grid of a new bill
        QCOMPARE(session().gFormMode, 0);
        QCOMPARE(session().gOpenByNo, 0);
        DataSet *q2 = w.lineQuery();
        QCOMPARE(q2->recordCount(), 1);
        QCOMPARE(q2->value("品名").toString(), QString("螺母"));
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->b8->text(), QString("修改"));
            QCOMPARE(d->pm->text(), QString("螺母"));
            QCOMPARE(*Money::parse(d->sl->text()), Money(5));
            QCOMPARE(*Money::parse(d->jg->text()), M("1.3"));
            applyLine(d, "6", "1.3");
        });
        lineMenu(w, 0, "修改-本项商品");
        QCOMPARE(q2->recordCount(), 1);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            pickProduct(d, "螺丝", 1);
            applyLine(d, "2", "2.5");
        });
        doubleClickGrid(w, 0);  // on a line: adds all the same
        QCOMPARE(q2->recordCount(), 2);
        // The first line again, picked in the grid: its product comes up.
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->pm->text(), QString("螺母"));
            d->bClose->click();
        });
        lineMenu(w, 0, "修改-本项商品");
        QCOMPARE(w.total(), M("12.8"));
        saveSalesBill(desk, w, no);
        const DbRows l = f.db->select("select 商品编号,数量,商品价格,客户订单号 from 销售明细 where 单号=:a order by 商品编号",
                                      {{"a", no}});
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.value(0, "商品编号").toInt(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(2));
        QCOMPARE(l.value(1, "商品编号").toInt(), 2);
        QCOMPARE(Money::fromVariant(l.value(1, "数量")), Money(6));
        QCOMPARE(Money::fromVariant(l.value(1, "商品价格")), M("1.3"));
        QCOMPARE(f.stock(1), Money(18));
        QCOMPARE(f.stock(2), Money(24));
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号=:a", {{"a", no}}), M("12.8"));
    }

    // Quick new product from the receipt (code 6) and the sales-out bill
    // (code 2): the new product's name lands in E_tm with the match grid
    // focused, and the product goes on a line at once, priced from its
    // main-unit row.
    void quickNewProductReceipt()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        PurchaseReceiptScreen w;
        w.show();
        const QString no = startReceipt(w);
        quickNewProduct(desk, w, w.E_tmButton, "垫圈", "垫圈-资料增加成功，本窗口按确定后自动关闭~!");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.e_proname->text(), QString("垫圈"));
        QCOMPARE(w.e_unit->text(), QString("个"));
        QCOMPARE(*Money::parse(w.e_price->text().remove("￥")), M("0.3"));
        w.e_quantity->setText("10");
        QTest::keyClick(w.e_price, Qt::Key_Return);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(w.lineQuery()->value("商品名称").toString(), QString("垫圈"));
        QCOMPARE(w.lineQuery()->value("单位").toString(), QString("个"));
        saveReceipt(desk, w, no);
        QCOMPARE(w.lineQuery()->value("商品名称").toString(), QString("垫圈"));
        const int id = f.count("select 商品编号 from 商品资料 where 品名='垫圈'");
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格 from 进货明细 where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.value(0, "商品编号").toInt(), id);
        QCOMPARE(l.value(0, "单位编号").toInt(),
                 f.count("select 编号 from 商品价格 where 默认单位=1 and 商品编号=:a", {{"a", id}}));
        QCOMPARE(f.stock(id), Money(10));
    }

    void quickNewProductSalesBill()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startSalesBill(w);
        quickNewProduct(desk, w, w.NewProductButton, "垫圈", "垫圈-资料增加成功，本窗口按确定后自动关闭~!");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.e_proname->text(), QString("垫圈"));
        QCOMPARE(w.e_unit->text(), QString("个"));
        QCOMPARE(*Money::parse(w.e_price->text().remove("￥")), M("0.8"));
        w.e_quantity->setText("3");
        // Nothing in stock yet: the bill's own stock check runs on it.
        desk.messages().expectInformation("本仓库存不足，禁止出库");
        w.Bpos->click();
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        session().gAllowNegativeStock = 1;
        w.Bpos->click();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(w.lineQuery()->value("品名").toString(), QString("垫圈"));
        saveSalesBill(desk, w, no);
        QCOMPARE(w.lineQuery()->value("品名").toString(), QString("垫圈"));
        const int id = f.count("select 商品编号 from 商品资料 where 品名='垫圈'");
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格 from 销售明细 where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.value(0, "商品编号").toInt(), id);
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), M("0.8"));
        QCOMPARE(f.stock(id), Money(-3));
    }

    // Serials in on a saved receipt line (mode 1), out on a saved sales-out
    // line (mode 2); both documents then refuse to delete the bill or the
    // line.
    void serialsInAndOut()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        PurchaseReceiptScreen r;
        r.show();
        const QString in = startReceipt(r);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
        r.SpeedButton2->click();
        r.e_quantity->setText("3");
        QTest::keyClick(r.e_price, Qt::Key_Return);
        saveReceipt(desk, r, in);
        QVERIFY(r.lineQuery()->locate("商品编号", 1));
        whenShown<SerialRegisterDialog>([&in](SerialRegisterDialog *d) {
            QCOMPARE(d->sheets->currentWidget(), d->entrySheet);
            QCOMPARE(d->e1->text(), in);
            QCOMPARE(d->e2->text(), QString("螺丝"));
            QCOMPARE(*Money::parse(d->e4->text()), Money(3));
            for (const char *sn : {"SN1", "SN2"}) {
                d->e3->setText(QString::fromLatin1(sn));
                QTest::keyClick(d->e3, Qt::Key_Return);
            }
            QCOMPARE(d->e5->text(), QString("2"));
            d->reject();
        });
        r.b9->click();
        QCOMPARE(f.count("select count(*) from 商品条码库 where 采购单号=:a and 商品编号=1 and 完成=0", {{"a", in}}), 2);
        QVERIFY(r.lineSerialsIncomplete(r.lineQuery()->recNo() - 1));  // 2 serials for 3
        desk.messages().expectInformation("本单已录入序列号条形码,如要删除单据,请先进入序列条码库先行删除序列号条码记录~!");
        r.DeleteButtonClick();
        QCOMPARE(f.count("select count(*) from 进货主表 where 进货单号=:a", {{"a", in}}), 1);
        r.ModifyButtonClick();
        QVERIFY(r.lineQuery()->locate("商品编号", 1));
        desk.messages().expectInformation("本商品已录入序列号条形码");
        r.removeLineClick();
        QCOMPARE(r.lineQuery()->recordCount(), 1);
        r.ModifyButtonClick();  // cancel
        QCOMPARE(r.editState(), 0);
        // Back to the saved lines: the register reads them again.
        QVERIFY(r.lineQuery()->locate("商品编号", 1));
        whenShown<SerialRegisterDialog>([](SerialRegisterDialog *d) {
            QCOMPARE(d->e5->text(), QString("2"));
            d->e3->setText("SN3");
            QTest::keyClick(d->e3, Qt::Key_Return);
            d->reject();
        });
        r.b9->click();
        QVERIFY(r.lineQuery()->locate("商品编号", 1));
        QVERIFY(!r.lineSerialsIncomplete(r.lineQuery()->recNo() - 1));
        r.hide();

        SalesBillScreen w;
        w.show();
        const QString out = startSalesBill(w);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
        w.SpeedButton1->click();
        w.e_quantity->setText("2");
        w.Bpos->click();
        saveSalesBill(desk, w, out);
        const int formMode = session().gFormMode;
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        whenShown<SerialRegisterDialog>([&out](SerialRegisterDialog *d) {
            QCOMPARE(d->sheets->currentWidget(), d->exitSheet);
            QCOMPARE(d->a1->text(), out);
            QCOMPARE(d->a2->text(), QString("螺丝"));
            QCOMPARE(*Money::parse(d->a4->text()), Money(2));
            d->a3->setText("SN1");
            QTest::keyClick(d->a3, Qt::Key_Return);
            QCOMPARE(d->a5->text(), QString("1"));
            d->bOutClose->click();
        });
        doubleClickGrid(w, w.lineQuery()->recNo() - 1);  // browsing: the serials of the line
        QCOMPARE(session().gFormMode, formMode);
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        QCOMPARE(w.lineColour(w.lineQuery()->recNo() - 1), QColor(128, 0, 0));  // 1 serial for 2
        const DbRows sn = f.db->select("select 采购单号,销售单号,完成 from 商品条码库 where 条形码='SN1'");
        QCOMPARE(sn.size(), 1);
        QCOMPARE(sn.value(0, "采购单号").toString(), in);
        QCOMPARE(sn.value(0, "销售单号").toString(), out);
        QVERIFY(sn.value(0, "完成").toInt() != 0);
        desk.messages().expectInformation("本单已录入序列号条形码");
        w.DeleteButton->click();
        QCOMPARE(f.count("select count(*) from 销售主表 where 销售单号=:a", {{"a", out}}), 1);
        w.ModifyButton->click();
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        desk.messages().expectInformation("本商品已录入序列号条形码");
        w.DeleteLineClick();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        w.ModifyButton->click();  // cancel
    }

    // The receipt opened as the main menu opens it (a modal screen over the
    // main window): the picker and the serial register still find it.
    void receiptOpenedFromTheMenu()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        mainfrm.show();
        QString no;
        bool ran = false;
        test::whenModal<PurchaseReceiptScreen>([&](PurchaseReceiptScreen *w) {
            QVERIFY(w == screenRegistry().findOpen("TIn_profrm"));
            auto closeOnFailure = qScopeGuard([w] {
                if (w->isEditing())
                    w->ModifyButtonClick();
                w->close();
            });
            no = startReceipt(*w);
            whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
            w->SpeedButton2->click();
            QCOMPARE(w->e_proname->text(), QString("螺丝"));
            w->e_quantity->setText("2");
            QTest::keyClick(w->e_price, Qt::Key_Return);
            saveReceipt(desk, *w, no);
            QVERIFY(w->lineQuery()->locate("商品编号", 1));
            whenShown<SerialRegisterDialog>([&no](SerialRegisterDialog *d) {
                QCOMPARE(d->e1->text(), no);
                d->e3->setText("SN9");
                QTest::keyClick(d->e3, Qt::Key_Return);
                d->reject();
            });
            doubleClickGrid(*w, w->lineQuery()->recNo() - 1);  // browsing: the serials of the line
            ran = true;
        });
        openScreen("TIn_profrm");
        QVERIFY(ran);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", {{"a", no}}), 1);
        QCOMPARE(f.count("select count(*) from 商品条码库 where 采购单号=:a and 条形码='SN9'", {{"a", no}}), 1);
        QCOMPARE(f.stock(1), Money(22));
        setMainfrm(nullptr);
    }

    // A saved receipt changed through the picker (mode 30 on the saved
    // lines copied for the change): the line keeps its unit, the stock
    // follows the new quantity.
    void receiptChangedThroughPicker()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        PurchaseReceiptScreen w;
        w.show();
        const QString no = startReceipt(w);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺母", 2); });
        w.SpeedButton2->click();
        w.e_quantity->setText("5");
        QTest::keyClick(w.e_price, Qt::Key_Return);
        saveReceipt(desk, w, no);
        QCOMPARE(f.stock(2), Money(35));
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->pm->text(), QString("螺母"));
            QCOMPARE(*Money::parse(d->sl->text()), Money(5));
            applyLine(d, "7", "0.7");
        });
        w.editLineClick();
        desk.messages().expectQuestion("是否修改进货单-" + no, true).expectInformation("进货单据修改成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        const DbRows l = f.db->select("select 商品编号,数量,单位编号,商品价格 from 进货明细 where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(7));
        QCOMPARE(Money::fromVariant(l.value(0, "商品价格")), M("0.7"));
        QCOMPARE(l.value(0, "单位编号").toInt(), 12);
        QCOMPARE(f.stock(2), Money(37));
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号=:a", {{"a", no}}), M("4.9"));
    }

    // A saved sales-out bill changed through the picker (mode 31 on its
    // saved lines): stock and receivable follow.
    void salesBillChangedThroughPicker()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startSalesBill(w);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺母", 2); });
        w.SpeedButton1->click();
        w.e_quantity->setText("4");
        w.Bpos->click();
        saveSalesBill(desk, w, no);
        QCOMPARE(f.stock(2), Money(26));
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 2);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) {
            QCOMPARE(d->pm->text(), QString("螺母"));
            QCOMPARE(*Money::parse(d->sl->text()), Money(4));
            applyLine(d, "9", "1.2");
        });
        w.ModifyLineClick();
        desk.messages().expectQuestion("是否修改销售单-" + no, true).expectInformation("销售单据修改成功!");
        w.AddButton->click();
        QCOMPARE(w.editState(), 0);
        const DbRows l = f.db->select("select 商品编号,数量,商品价格 from 销售明细 where 单号=:a", {{"a", no}});
        QCOMPARE(l.size(), 1);
        QCOMPARE(Money::fromVariant(l.value(0, "数量")), Money(9));
        QCOMPARE(f.stock(2), Money(21));
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号=:a", {{"a", no}}), M("10.8"));
    }

    // Quick new product from the purchase order (code 5) and the sales
    // order (code 3): the name in E_tm, the match grid shown and focused
    // with the new product, which the entry line then takes.
    void quickNewProductOrders()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        {
            PurchaseOrderScreen w;
            w.show();
            w.AddButtonClick();
            quickNewProduct(desk, w, w.E_tmButton, "垫圈", "垫圈-资料增加成功");
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w.e_proname->text(), QString("垫圈"));
            QCOMPARE(w.e_unit->text(), QString("个"));
            w.e_quantity->setText("4");
            w.Bpos->click();
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            QCOMPARE(Money::fromVariant(w.lineQuery()->value("商品价格")), M("0.3"));
            QCOMPARE(w.lineQuery()->value("品名").toString(), QString("垫圈"));
            QCOMPARE(w.lineQuery()->value("单位").toString(), QString("个"));
            w.ModifyButtonClick();  // cancel
        }
        {
            SalesOrderScreen w;
            w.show();
            w.AddButton->click();
            chooseCombo(w.e4, 101);
            quickNewProduct(desk, w, w.E_tmButton, "卡簧", "卡簧-资料增加成功");
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w.e_proname->text(), QString("卡簧"));
            QCOMPARE(w.e_unit->currentText(), QString("个"));
            QCOMPARE(*Money::parse(w.e_price->text().remove("￥")), M("0.8"));
            w.e7->setText("2");
            w.SubmitButton->click();
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            QCOMPARE(w.lineQuery()->value("品名").toString(), QString("卡簧"));
            w.ModifyButton->click();  // cancel
        }
    }

    // The sales-out bill opened from the menu (modal over the main window)
    // and the sales order as a child window: the dialogs find both.
    void salesScreensOpenedFromTheMenu()
    {
        test::TestDesktop desk;
        DialogIntegrationFixture f;
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        mainfrm.show();
        screenRegistry().registerFactory("TSell_frm", [](QWidget *p) -> QWidget * { return new SalesBillScreen(p); });
        screenRegistry().registerFactory("TSell_Djfrm", [](QWidget *p) -> QWidget * { return new SalesOrderScreen(p); });
        auto *order = qobject_cast<SalesOrderScreen *>(openScreen("TSell_Djfrm").screen);
        QVERIFY(order);
        order->AddButton->click();
        chooseCombo(order->e4, 101);
        whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺母", 2); });
        order->SpeedButton2->click();
        QCOMPARE(order->e_proname->text(), QString("螺母"));
        QCOMPARE(order->e8->text(), QString("件"));
        order->ModifyButton->click();  // cancel

        QString no;
        bool ran = false;
        test::whenModal<SalesBillScreen>([&](SalesBillScreen *w) {
            QVERIFY(w == screenRegistry().findOpen(salesOutScreenClass()));
            auto closeAtEnd = qScopeGuard([w] {
                if (w->isEditing())
                    w->ModifyButton->click();
                w->close();
            });
            no = startSalesBill(*w);
            whenShown<ProductPickerDialog>([](ProductPickerDialog *d) { pickProduct(d, "螺丝", 1); });
            w->SpeedButton1->click();
            QCOMPARE(w->e_proname->text(), QString("螺丝"));
            w->e_quantity->setText("1");
            w->Bpos->click();
            saveSalesBill(desk, *w, no);
            QVERIFY(w->lineQuery()->locate("商品编号", 1));
            whenShown<SerialRegisterDialog>([&no, &desk](SerialRegisterDialog *d) {
                QCOMPARE(d->a1->text(), no);
                // Never received with a serial: recorded going out only.
                desk.messages().expectQuestion("螺丝没有进仓序列号录入记录,是否继续录入?", true);
                d->a3->setText("SN7");
                QTest::keyClick(d->a3, Qt::Key_Return);
                d->bOutClose->click();
            });
            w->SerialButton->click();
            ran = true;
        });
        openScreen(salesOutScreenClass());
        QVERIFY(ran);
        QCOMPARE(f.count("select count(*) from 销售明细 where 单号=:a", {{"a", no}}), 1);
        QCOMPARE(f.stock(1), Money(19));
        QCOMPARE(f.count("select count(*) from 商品条码库 where 条形码='SN7' and 采购单号='-' and 销售单号=:a and 完成<>0",
                         {{"a", no}}),
                 1);
        mainfrm.mdiArea()->closeAllSubWindows();
        setMainfrm(nullptr);
    }
};

TAVK_DB_TEST_CLASS(DialogIntegrationTest)

#include "dialog_integration_test.moc"
