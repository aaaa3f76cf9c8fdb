// The cash desk driven as a cashier drives it: scans, a member card, the
// cart's lines and total, paying cash with change (one cent short refused),
// the receipt handed straight to the printer, and the bad input the desk
// refuses without writing anything.
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "sales/pos_sale_screen.h"
#include "sales/sales_screens.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace tavk;
using test::M;

namespace {

// Everything a desk needs in one object: the test database from the base, a main window, and a
// print device that records jobs instead of printing. The constructor fills the session, installs
// the window, then seeds rows. Tests that own their screen declare it after this fixture, so the
// screen is destroyed first.
struct PosSaleScreenFixture : test::DocumentDb {
    MainWindow mainfrm;
    std::shared_ptr<FakePrintDevice> printer = std::make_shared<FakePrintDevice>();

    PosSaleScreenFixture()
    {
        Session &s = session();
        s.gCompanyName = "好运商行";
        s.gPosWarehouseId = 1;
        s.gPosAccountId = 1;
        s.gPosCustomerId = 1;
        s.gAllowNegativeStock = 1;
        s.gNowTime = QTime(15, 4, 5);
        s.gNowTimeText = "15:04:05";
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(printer);
        test::insertRows<test::CustomerRow>(*db, {{.id = 21, .name = "王丽", .card = 8801, .prepaid = M("20")}});
        test::insertRows<test::ProductRow>(
            *db, {{.id = 1, .name = "可乐", .mnemonic = "KL", .barcode = "6901", .price = M("3"), .vipPrice = M("2.5"),
                   .average = M("1.8"), .units = {{.id = 10, .unit = "瓶", .price = M("3")}}},
                  {.id = 2, .name = "红茶", .mnemonic = "HC", .barcode = "6902", .price = M("1.5"),
                   .units = {{.id = 11, .unit = "瓶", .price = M("1.5")}}}});
        postStockMovements(*db, {{"期初", 1, 1, s.gToday, Money(50), Money(), "期初", Money()}});
        // Opened after the seeding, so the customer, the products and the stock are already in the
        // database when the lookups read it.
        dm.OpenAllLookups();
    }
    // Clears the global pointers in the destructor body, before the members and the base are
    // destroyed. The main window is a member, so its address would otherwise outlive it.
    ~PosSaleScreenFixture()
    {
        setDM(nullptr);
        setMainfrm(nullptr);
    }
};

// The unique_ptr owns the screen, so delete-on-close is switched off; left on, closing the screen
// would delete it and the pointer would delete it a second time.
std::unique_ptr<PosSaleScreen> openDesk()
{
    auto w = std::make_unique<PosSaleScreen>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
}

// The cashier scans a barcode; without free editing the line goes in at once.
void scanAtDesk(PosSaleScreen &w, const QString &barcode)
{
    w.a1->setFocus();
    QTest::keyClicks(w.a1, barcode);
    QTest::keyClick(w.a1, Qt::Key_Return);
}

}  // namespace

class PosSaleScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two scans of one product are one line of 2; after the member card the
    // VIP price makes a second line. Cash one cent short is refused, the
    // exact amount is taken, and the receipt goes to the printer directly.
    void cashSaleWithMemberAndReceipt()
    {
        test::TestDesktop desk;
        PosSaleScreenFixture f;
        auto w = openDesk();
        QCOMPARE(w->e_no->text(), QString("P03202612131001"));
        QCOMPARE(w->k5->text(), QString("默认客户"));
        QVERIFY(w->l_cashier->text().contains("张三") && w->l_cashier->text().contains("默认仓库"));
        // Barcode mode with free editing off sends a scan straight into the cart; the first print
        // choice selects the template Pos销售单1 checked further down.
        w->rb_barcode->setChecked(true);
        w->c_free->setChecked(false);
        w->rb_print1->setChecked(true);
        scanAtDesk(*w, "6901");
        scanAtDesk(*w, "6901");
        QCOMPARE(w->cart->recordCount(), 1);
        QCOMPARE(w->cart->fieldByName("数量").asMoney(), M("2"));
        QCOMPARE(w->m_due->text(), QString("￥6.00"));

        w->k1->setText("8801");
        QTest::keyClick(w->k1, Qt::Key_Return);
        QCOMPARE(w->k5->text(), QString("王丽"));
        scanAtDesk(*w, "6901");
        QCOMPARE(w->cart->recordCount(), 2);
        // 3 rounds to whole yuan: 2.5 → 3 with the default rounding.
        QCOMPARE(w->amountDue(), M("9"));

        w->paymentClick();  // F12
        QVERIFY2(w->paying(), qPrintable(desk.problems().join("; ")));
        QCOMPARE(w->p_due->text(), QString("￥9.00"));
        // The expected message is queued before the key that raises it. After the refusal the desk
        // is still in payment, so the next amount goes into the same field without another
        // paymentClick.
        desk.messages().expectInformation("收款金额不能小于应收金额，操作取消！");
        w->r1->setText("8.99");
        QTest::keyClick(w->r1, Qt::Key_Return);
        QCOMPARE(f.count("select count(*) from 销售POS主表"), 0);
        w->r1->setText("10");
        QCOMPARE(w->p_change->text(), QString("￥1.00"));
        desk.messages()
            .expectQuestion("确定收款，请注意钱币的真伪！", true)
            .expectInformation("收款成功，谢谢你的光临，欢迎下次再来!");
        QTest::keyClick(w->r1, Qt::Key_Return);

        // The cash entry is the 9 due, not the 10 handed over. The member gains 9 points for 9
        // yuan, and three bottles take the stock from 50 to 47.
        QCOMPARE(f.count("select count(*) from 销售POS主表 where 销售单号='P03202612131001' and 客户编号=21"), 1);
        QCOMPARE(f.money("select 收入金额 from 财_现金流量表 where 单号='P03202612131001'"), M("9"));
        QCOMPARE(f.money("select 积分 from Quenda_客户资料 where 编号=21"), M("9"));
        QCOMPARE(warehouseStock(*f.db, 1, 1), M("47"));

        // QCOMPARE leaves the test on a mismatch, so first() is not reached with an empty list.
        // The job still holds its two rows although the cart has been emptied by now.
        QCOMPARE(f.printer->jobs.size(), 1);
        const CapturedPrint &p = f.printer->jobs.first();
        QCOMPARE(p.mode, PrintMode::Direct);
        QVERIFY(p.job.templatePath.endsWith("Pos销售单1.apt"));
        QCOMPARE(p.job.datasets.size(), 1);
        QCOMPARE(p.job.datasets[0].name, QString("POS销售"));
        QCOMPARE(p.job.datasets[0].data->rowCount(), 2);
        // Variables are looked up by name, so their order in the job does not matter; a missing
        // name reads as an empty string and fails its comparison.
        QHash<QString, QString> vars;
        for (const ReportVariable &v : p.job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("单据标题"), QString("好运商行销售单"));
        QCOMPARE(vars.value("Pos单号"), QString("P03202612131001"));
        QCOMPARE(vars.value("总金额"), QString("9"));
        QCOMPARE(vars.value("顾客付款"), QString("10"));
        QCOMPARE(vars.value("找零"), QString("1"));
        QCOMPARE(vars.value("销售时间"), QString("2026-12-13 15:04:05"));
        TAVK_VERIFY_SHIPPED_TEMPLATE(QStringLiteral("Pos销售单1"), p.job);
        TAVK_VERIFY_SHIPPED_TEMPLATE(QStringLiteral("Pos销售单2"), p.job);

        // Ready for the next customer.
        QVERIFY(!w->paying());
        QCOMPARE(w->cart->recordCount(), 0);
        QCOMPARE(w->k1->text(), QString("0"));
        QCOMPARE(w->k5->text(), QString("默认客户"));
        QCOMPARE(w->e_no->text(), QString("P03202612131002"));
    }

    // Bad input is refused with the desk's message and writes nothing.
    void badInputIsRefused()
    {
        test::TestDesktop desk;
        PosSaleScreenFixture f;
        auto w = openDesk();
        w->rb_barcode->setChecked(true);
        desk.messages().expect(MessageKind::Information, "本商品还没有入仓，或可用代码输入!", MessageAnswer::Ok, "提示");
        scanAtDesk(*w, "0000");
        // scanAtDesk types into whatever the field holds, so a bad code left behind would spoil
        // the next scan.
        QVERIFY(w->a1->text().isEmpty());
        QCOMPARE(w->cart->recordCount(), 0);

        desk.messages().expectInformation("没有此贵宾卡号码,请重新输入!");
        w->k1->setText("4040");
        QTest::keyClick(w->k1, Qt::Key_Return);
        QCOMPARE(w->k1->text(), QString("0"));
        QCOMPARE(w->k5->text(), QString("默认客户"));

        // Free editing: the price waits for the cashier.
        scanAtDesk(*w, "6902");
        QCOMPARE(w->a2->text(), QString("红茶"));
        w->a5->setText("一块五");
        desk.messages().expectInformation("商品价格必须是数字，请重新输入!");
        QTest::keyClick(w->a5, Qt::Key_Return);
        QCOMPARE(w->cart->recordCount(), 0);
        w->a3->setText("0");
        w->a5->setText("1.5");
        desk.messages().expectInformation("销售数量不能为零!");
        QTest::keyClick(w->a5, Qt::Key_Return);
        QCOMPARE(w->cart->recordCount(), 0);

        // Nothing to pay yet.
        desk.messages().expectInformation("收款金额不能为零，操作取消！");
        w->paymentClick();
        QVERIFY(!w->paying());

        // Prepaid above the member's balance of 20.
        w->k1->setText("8801");
        QTest::keyClick(w->k1, Qt::Key_Return);
        // The tea scanned earlier is still in the entry fields, as neither refusal cleared it, so
        // a quantity, a price and Return complete the line: 9 x 2.5 = 22.5.
        w->a3->setText("9");
        w->a5->setText("2.5");
        QTest::keyClick(w->a5, Qt::Key_Return);
        QCOMPARE(w->amountDue(), M("23"));  // 22.5 rounds up
        w->rb_prepaid->setChecked(true);
        // The balance is checked in paymentClick itself, so no confirmation question is expected:
        // 23 is due against 20, and both the sales table and the balance stay untouched.
        desk.messages().expectInformation("客户：王丽 预付款账户剩余金额-￥20元,余额不足，请先充值~！");
        w->paymentClick();
        QCOMPARE(f.count("select count(*) from 销售POS主表"), 0);
        QCOMPARE(f.money("select 预付款 from Quenda_客户资料 where 编号=21"), M("20"));
    }

    // A desk without a printer says so; the sale stays saved.
    void noPrinterSaleStaysSaved()
    {
        test::TestDesktop desk;
        PosSaleScreenFixture f;
        f.printer->printerInstalled = false;
        auto w = openDesk();
        w->rb_barcode->setChecked(true);
        w->c_free->setChecked(false);
        w->rb_print2->setChecked(true);
        scanAtDesk(*w, "6901");
        w->paymentClick();
        w->r1->setText("3");
        // The success message comes before the printer warning: the sale is saved before printing
        // is tried, so a missing printer cannot undo it.
        desk.messages()
            .expectQuestion("确定收款，请注意钱币的真伪！", true)
            .expectInformation("收款成功")
            .expectWarning("未安装打印机");
        w->confirmPayment();
        QCOMPARE(f.count("select count(*) from 销售POS主表"), 1);
        QVERIFY(f.printer->jobs.isEmpty());
    }

    // The menu opens the desk; it hides the main window's bars and the
    // 进销管理 menu while open, and closing gives them back.
    void openedFromTheMenu()
    {
        test::TestDesktop desk;
        PosSaleScreenFixture f;
        registerSalesScreens();
        f.mainfrm.createMenus();
        // Qt reports a child widget as visible only while its parents are shown, so without this
        // the status bar checks would mean nothing.
        f.mainfrm.show();
        QVERIFY(f.mainfrm.menuClick("MenuItem102"));
        // A plain pointer, because this desk is a child of the main window. QTRY_VERIFY runs the
        // event loop until it appears. After close() it is not touched again, since closing may
        // delete it.
        PosSaleScreen *w = nullptr;
        QTRY_VERIFY((w = f.mainfrm.findChild<PosSaleScreen *>()) != nullptr);
        QTRY_VERIFY(w->isVisible());
        QVERIFY(!f.mainfrm.statusBar()->isVisible());
        QVERIFY(!f.mainfrm.mainMenu("mTrade")->menuAction()->isEnabled());
        // The clock shows the session's time.
        session().gNowTimeText = "15:04:06";
        QTRY_COMPARE_WITH_TIMEOUT(w->e_time->text(), QString("2026-12-13 15:04:06"), 3000);
        w->close();
        QTRY_VERIFY(f.mainfrm.statusBar()->isVisible());
        QVERIFY(f.mainfrm.mainMenu("mTrade")->menuAction()->isEnabled());
    }

    // A scan finds its product by the indexed barcode among many products.
    void scanAmongManyProducts()
    {
        test::TestDesktop desk;
        PosSaleScreenFixture f;
        // Numbers run from 1000 to 20999, and a barcode is 7 plus nine digits: i = 19999 gives
        // product 20999 with barcode 7000019999. That product alone gets a price, being the one
        // scanned.
        QVector<QVariantList> rows;
        for (int i = 0; i < 20000; ++i)
            rows << QVariantList{1000 + i, QString("商品%1").arg(i), QString("7%1").arg(i, 9, 10, QLatin1Char('0'))};
        f.db->insertRows("商品资料", {"商品编号", "品名", "条形码"}, rows);
        f.db->exec("insert into 商品价格 (商品编号,单位,销售价,默认单位) values (20999,'个',8,1)");
        auto w = openDesk();
        w->rb_barcode->setChecked(true);
        w->c_free->setChecked(false);
        // The timer covers the keystrokes and the lookup, not the inserts or the opening of the
        // desk. A failure prints the measured milliseconds.
        QElapsedTimer t;
        t.start();
        scanAtDesk(*w, "7000019999");
        const qint64 ms = t.elapsed();
        QCOMPARE(w->cart->recordCount(), 1);
        QCOMPARE(w->cart->fieldByName("品名").asString(), QString("商品19999"));
        QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
    }
};

TAVK_DB_TEST_CLASS(PosSaleScreenTest)
#include "pos_sale_screen_test.moc"
