// A shop user's day on the purchase receipt: what is typed into the boxes,
// the way a user types it.
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "stock/purchase_order_screen.h"
#include "stock/purchase_receipt_screen.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"
#include "tests/common/test_values.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tavk;
using tavk::test::PurchaseFixture;

namespace {

using test::chooseItem;


// 螺母 by its barcode, Enter takes the match; then 5 over the default
// quantity, Enter, 3.5 over its cost, Enter: one line of 5 at 3.5.
void typeBarcodeLine(DocumentScreen &w, QLineEdit *quantity, QLineEdit *price, QLineEdit *name)
{
    QTest::keyClicks(w.E_tm, "6901");  // its barcode
    QTest::keyClick(w.E_tm, Qt::Key_Return);
    QCOMPARE(name->text(), QString("螺母"));
    QTest::keyClicks(quantity, "5");
    QTest::keyClick(quantity, Qt::Key_Return);
    QTest::keyClicks(price, "3.5");
    QTest::keyClick(price, Qt::Key_Return);
    DataSet *l = w.lineQuery();
    QCOMPARE(l->recordCount(), 1);
    QCOMPARE(Money::fromVariant(l->value("数量")), Money(5));
    QCOMPARE(Money::fromVariant(l->value("商品价格")), *Money::parse("3.5"));
}

}  // namespace

class QaPurchaseTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("qapurchasehome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // A refused save or a No to the question keeps the bill in editing, and
    // the header boxes still take what the user picks or types.
    void headerCanBeCorrectedAfterRefusedSave()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        f.enterLine(w, 2, "4", "3");

        desk.messages().expectInformation("供货商名字不能为空,请重新输入!");
        w.AddButtonClick();
        chooseItem(w.a13, "宏达文具厂");
        QCOMPARE(w.headerQuery()->value("进货商编号").toInt(), 7);

        desk.messages().expectInformation("收货人员不能为空,请重新输入!");
        w.AddButtonClick();
        // The buyer and warehouse lists are filtered while dropped down.
        test::clickInList(w.e6, "李四");
        QCOMPARE(w.headerQuery()->value("收货人编号").toInt(), 5);
        QCOMPARE(w.e6->currentText(), QString("李四"));
        test::clickInList(w.e5, "二号库");
        QCOMPARE(w.headerQuery()->value("仓库编号").toInt(), 2);

        desk.messages().expectQuestion("是否新增进货单-" + no, false);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QTest::keyClicks(w.e7, "urgent");

        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        const DbRows r = f.db->select("select 进货商编号,收货人编号,进货备注 from 进货主表 where 进货单号=:a", {{"a", no}});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, "进货商编号").toInt(), 7);
        QCOMPARE(r.value(0, "收货人编号").toInt(), 5);
        QCOMPARE(warehouseStock(*f.db, 2, 2), Money(4));
        QCOMPARE(r.value(0, "进货备注").toString(), QString("urgent"));
    }

    // Taking a match and typing the quantity, Enter, the price, Enter: what
    // is typed replaces the default 1 and the product's cost, on the receipt
    // and on the order alike.
    void typedQuantityAndPriceReplaceDefaults()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        {
            PurchaseReceiptScreen w;
            w.show();
            w.AddButtonClick();
            f.fillHeader(w, 1);
            typeBarcodeLine(w, w.e_quantity, w.e_price, w.e_proname);
            if (QTest::currentTestFailed())
                return;
        }
        {
            // Sent back to a refused quantity, the typed one replaces it.
            PurchaseReceiptScreen w;
            w.show();
            w.AddButtonClick();
            f.fillHeader(w, 1);
            desk.messages().expectInformation("请输入进货商品数量!");
            f.enterLine(w, 2, "abc", "3");
            QTest::keyClicks(w.e_quantity, "7");
            w.BposClick();
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), Money(7));
        }
        {
            PurchaseOrderScreen w;
            w.show();
            w.AddButtonClick();
            typeBarcodeLine(w, w.e_quantity, w.e_price, w.e_proname);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A discount outside 0..100 % is refused; corrected, the bill saves.
    void discountOutOfRangeIsRefused()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        f.fillHeader(w, 1);
        f.enterLine(w, 2, "4", "3");
        for (const char *bad : {"150", "-5"}) {
            w.e8->selectAll();
            QTest::keyClicks(w.e8, bad);
            desk.messages().expectInformation("折扣比例须在0到100之间,请重新输入!");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
        }
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 单号='" + no + "'"), 0);
        w.e8->selectAll();
        QTest::keyClicks(w.e8, "50");
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号='" + no + "'"), Money(6));
    }

    // A quantity or a price beyond what its column holds is refused before
    // anything is written, on both engines alike, naming the line and field.
    void outOfRangeNumbersAreRefused()
    {
        struct Case {
            const char *quantity, *price, *message;
        };
        const Case cases[] = {
            {"99999999999", "3", "第1行（螺母）的“数量”超出范围，最大只能是 999999.99"},
            {"2000", "99999999999", "第1行（螺母）的金额（数量×商品价格）超出范围"},
        };
        for (const Case &c : cases) {
            test::TestDesktop desk;
            PurchaseFixture f;
            PurchaseReceiptScreen w;
            w.show();
            w.AddButtonClick();
            const QString no = w.currentNumber();
            f.fillHeader(w, 1);
            f.enterLine(w, 2, c.quantity, c.price);
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            desk.messages().expectInformation(QString::fromUtf8(c.message));
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QCOMPARE(f.count("select count(*) from 进货主表 where 进货单号=:a", {{"a", no}}), 0);
            QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", {{"a", no}}), 0);
        }
    }

    // After the codes are made the bill's lines show them.
    void batchBarcodesShowOnTheLines()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        f.receive(desk, w, 1, {{1, "2", "9"}});
        DataSet *l = w.lineQuery();
        QCOMPARE(l->value("条形码").toString(), QString("0"));
        desk.messages().expectInformation("商品条码成功自动生成");
        w.batchBarcodesClick();
        const QString code = f.db->scalar("select 条形码 from 商品资料 where 商品编号=1").toString();
        QVERIFY(code != "0");
        l->first();
        QCOMPARE(l->value("条形码").toString(), code);
    }

    // An order as the user makes it: the supplier and payment picked in
    // their lists, lines typed; a refused save is corrected and saved; then
    // changed and deleted.
    void orderDayFlow()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseOrderScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        QTest::keyClicks(w.E_tm, "6901");
        QTest::keyClick(w.E_tm, Qt::Key_Return);
        QTest::keyClicks(w.e_quantity, "12");
        QTest::keyClick(w.e_quantity, Qt::Key_Return);
        QTest::keyClicks(w.e_price, "4.2");
        QTest::keyClick(w.e_price, Qt::Key_Return);
        QCOMPARE(w.lineQuery()->recordCount(), 1);

        desk.messages().expectInformation("供货商名字不能为空,请重新输入");
        w.AddButtonClick();
        chooseItem(w.e4, "宏达文具厂");
        desk.messages().expectInformation("付款方式不能为空,请重新输入");
        w.AddButtonClick();
        chooseItem(w.e7, "月结");
        desk.messages().expectQuestion("是否新增进货订单!", true).expectInformation("进货订单新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        const DbRows h = f.db->select("select 客户,付款方式,订单金额 from 进货订单主表 where 订单号=:a", {{"a", no}});
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.value(0, "客户").toInt(), 7);
        QCOMPARE(h.value(0, "付款方式").toString(), QString("月结"));
        QCOMPARE(Money::fromVariant(h.value(0, "订单金额")), *Money::parse("50.4"));
        QCOMPARE(f.count("select count(*) from 进货订单明细 where 单号='" + no + "' and 数量=12"), 1);

        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        chooseItem(w.e7, "现金");
        desk.messages().expectQuestion("是否修改进货订单!", true).expectInformation("进货订单据修改成功");
        w.AddButtonClick();
        QCOMPARE(f.db->scalar("select 付款方式 from 进货订单主表 where 订单号=:a", {{"a", no}}).toString(), QString("现金"));
        QCOMPARE(f.count("select count(*) from 进货订单明细 where 单号='" + no + "'"), 1);

        desk.messages().expectQuestion("确实删除", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        QCOMPARE(f.count("select count(*) from 进货订单主表 where 订单号='" + no + "'"), 0);
        QCOMPARE(f.count("select count(*) from 进货订单明细 where 单号='" + no + "'"), 0);
    }

    // The search of the receipt and of the order finds a document by a part
    // of its number or of its supplier's name, and takes the search text as
    // text (a % matches only a %).
    void searchFindsByNumberOrSupplier()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        f.db->exec("insert into 进货订单主表 (订单号,客户,开单日期,交货日期,付款方式,完成,终止) "
                   "values ('K03202612011001',7,'2026-12-01','2026-12-05','现金',0,0)");
        PurchaseReceiptScreen receipt;
        receipt.show();
        PurchaseOrderScreen order;
        order.show();
        const struct {
            DocumentScreen *w;
            const char *text;
            const char *found;  // the number found, or none
        } cases[] = {
            {&receipt, "J0120261201", "J01202612010001"},
            {&receipt, "宏达", "J01202612010001"},
            {&receipt, "宏达%", nullptr},
            {&receipt, "K0320261201", nullptr},
            {&order, "K0320261201", "K03202612011001"},
            {&order, "文具", "K03202612011001"},
            {&order, "%", nullptr},
            {&order, "J0120261201", nullptr},
        };
        for (const auto &c : cases) {
            c.w->SearchBox->setText(QString::fromUtf8(c.text));
            desk.messages().expectInformation(c.found ? "共查询业务单据共：1 单" : "按查找条件没有查找到业务数据");
            c.w->SearchButton->click();
            QVERIFY2(c.w->headerQuery()->recordCount() == (c.found ? 1 : 0), c.text);
            if (c.found)
                QCOMPARE(c.w->currentNumber(), QString::fromUtf8(c.found));
        }
    }
};

TAVK_DB_TEST_CLASS(QaPurchaseTest)
#include "qa_purchase_test.moc"
