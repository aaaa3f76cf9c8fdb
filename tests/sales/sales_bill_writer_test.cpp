// The sales-out bill's writes without any screen: what a save, a change and
// a delete leave in every table they touch, and that a refused save leaves
// nothing at all.
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "sales/sales_bill_writer.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>

using namespace tavk;
using test::M;

namespace {

// Proposed number for every header built here. A save may answer with another one, so the tests go
// on with the number it returns. The last test also relies on the X03 prefix.
const QString kWriterBillNo = QStringLiteral("X03202612131001");
// The order inserts and orderDone spell this number out again inside their SQL, so all of them
// must change together.
const QString kWriterOrderNo = QStringLiteral("D2026001");

// Three products in warehouse 1 (the third also sold by the box of 12), a
// customer and an open sales order for 10 of the first product.
struct SalesBillWriterFixture : test::DocumentDb {
    test::TestDesktop desk;  // the log line's clock

    // The base class has already opened db when this body runs. Session settings are set before
    // any posting, and every test builds its own fixture, so the expected totals can start from
    // these seeds.
    SalesBillWriterFixture()
    {
        Session &s = session();
        s.gReceivableDays = 30;
        // The shortage test depends on this. It also makes the later sale of 20 bottles a real
        // check, since only 16 are left by then.
        s.gAllowNegativeStock = 0;
        Db &d = *db;
        test::insertRows<test::CustomerRow>(d, {{.id = 101, .name = "老王商店", .card = 0}});
        using test::ProductRow;
        test::insertRows<ProductRow>(
            d, {{.id = 1, .name = "可口可乐", .unit = "瓶", .price = M("10"), .units = {{.unit = "瓶", .price = M("10")}}},
                {.id = 2, .name = "雪碧", .unit = "瓶", .price = M("4"), .units = {{.unit = "瓶", .price = M("4")}}},
                {.id = 3, .name = "矿泉水", .unit = "瓶", .price = M("2"),
                 .units = {{.unit = "瓶", .price = M("2")},
                           {.id = 30, .unit = "箱", .price = M("20"), .ratio = Money(12), .main = false}}}});
        // The first quantity comes in and the second goes out, both in main units: 20, 10 and 50
        // bottles. The number 期初 marks these rows so that the shortage test can leave them out of
        // its count.
        postStockMovements(d, {{"期初", 1, 1, s.gToday, Money(20), Money(), "期初", Money()},
                               {"期初", 2, 1, s.gToday, Money(10), Money(), "期初", Money()},
                               {"期初", 3, 1, s.gToday, Money(50), Money(), "期初", Money()}});
        d.exec("insert into 销售订单主表 (订单号,客户,客户订单号,完成,终止) values ('D2026001',101,'D2026001',0,0)");
        // The only order line: product 1 in unit 0, 10 ordered and none delivered. It is a single
        // row, so orderDone can read it without naming the product.
        d.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,进价,完成,完成数量) "
               "values ('D2026001',1,0,10,10,6,0,0)");
    }

    // Returns a fresh header on each call, so a test can alter its copy. The rates are
    // percentages. The contact is left unset on purpose, because the first test expects null in
    // that column.
    static SalesBillHeader header()
    {
        SalesBillHeader h;
        h.no = kWriterBillNo;
        h.entryDate = QStringLiteral("2026-12-13");
        h.saleDate = QStringLiteral("2026-12-13");
        h.customerId = 101;
        h.warehouseId = 1;
        h.billType = 18;
        h.orderNo = kWriterOrderNo;
        h.salespersonId = 5;
        h.issuedBy = QStringLiteral("张三");
        h.discountRate = Money(10);
        h.taxRate = Money(5);
        h.paymentDays = 30;
        return h;
    }
    // Price and cost are per unit sold, so a line in unit 30 takes them per box. Unit 0 is the
    // product's main unit, where the quantity moves stock one for one.
    static SalesBillLine line(int product, const char *qty, const char *price, const char *cost, int unit = 0)
    {
        SalesBillLine l;
        l.productId = product;
        l.unitId = unit;
        l.quantity = M(qty);
        l.price = M(price);
        l.cost = M(cost);
        l.pieceSize = Money(1);
        l.pieceQuantity = M(qty);
        l.pieceUnit = QStringLiteral("件");
        // Only product 1 is on the order. Other products carry an empty reference and so leave the
        // order's progress alone.
        l.orderReference = product == 1 ? kWriterOrderNo : QString();
        return l;
    }

    Money stock(int product) { return warehouseStock(*db, product, 1); }
    // Table, column and key names cannot be bound as parameters and are joined into the SQL, so
    // pass literals only; the bill number is bound. One value is read, which is why the tests
    // check the row count as well.
    Money column(const QString &column, const QString &table, const QString &key, const QString &no)
    {
        return money(QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") +
                         key + QStringLiteral("=:a"),
                     {{QStringLiteral("a"), no}});
    }
    // The query must name its parameter :a. Trimming drops column padding, and a null reads as an
    // empty string, so a test for null has to ask the database directly.
    QString text(const QString &sql, const QString &no)
    {
        return db->scalar(sql, {{QStringLiteral("a"), no}}).toString().trimmed();
    }
    // Most tables hold the bill number in 单号. 销售主表 keeps it in 销售单号, so callers must pass that
    // key.
    int rowsOf(const QString &table, const QString &no, const QString &key = QStringLiteral("单号"))
    {
        return count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + key +
                         QStringLiteral("=:a"),
                     {{QStringLiteral("a"), no}});
    }
    Money orderDone() { return money("select 完成数量 from 销售订单明细 where 单号='D2026001'"); }
};

}  // namespace

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as the last line
// does.
class SalesBillWriterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveChangeAndRemoveWriteEveryRow()
    {
        SalesBillWriterFixture f;
        Db &db = *f.db;
        SalesBillWriter writer(db);

        // 4×10 + 3×4 + 2 boxes×20 = 92; 10% off 9.20; 5% tax on 82.80 = 4.14.
        const QVector<SalesBillLine> lines = {SalesBillWriterFixture::line(1, "4", "10", "6"),
                                              SalesBillWriterFixture::line(2, "3", "4", "2"),
                                              SalesBillWriterFixture::line(3, "2", "20", "12", 30)};
        // Without a third argument the save makes a new bill.
        const QString no = writer.save(SalesBillWriterFixture::header(), lines);
        QCOMPARE(no, kWriterBillNo);

        // 销售主表
        QCOMPARE(f.rowsOf("销售主表", no, "销售单号"), 1);
        QCOMPARE(f.column("销售总额", "销售主表", "销售单号", no), M("92"));
        QCOMPARE(f.column("折扣金额", "销售主表", "销售单号", no), M("9.2"));
        QCOMPARE(f.column("应交税金", "销售主表", "销售单号", no), M("4.14"));
        // 92 less 9.20 is 82.80, plus 4.14 tax gives 86.94. The receivable and the audit row must
        // carry this same amount.
        QCOMPARE(f.column("实收金额", "销售主表", "销售单号", no), M("86.94"));
        // 4×6 + 3×2 + 2×12 = 54; the third cost is per box, not per bottle.
        QCOMPARE(f.column("销售成本", "销售主表", "销售单号", no), M("54"));
        QCOMPARE(f.column("客户编号", "销售主表", "销售单号", no), Money(101));
        QCOMPARE(f.column("销售员", "销售主表", "销售单号", no), Money(5));
        QCOMPARE(f.text("select 开单人员 from 销售主表 where 销售单号=:a", no), QStringLiteral("张三"));
        QCOMPARE(f.text("select 订单编号 from 销售主表 where 销售单号=:a", no), kWriterOrderNo);
        // Asked without text(), which would turn null into an empty string and hide the
        // difference.
        QVERIFY(db.scalar("select 联系人 from 销售主表 where 销售单号=:a", {{"a", no}}).isNull());

        // 销售明细: in the unit typed, the order named by its line.
        QCOMPARE(f.rowsOf("销售明细", no), 3);
        QCOMPARE(f.money("select 数量 from 销售明细 where 单号=:a and 商品编号=3", {{"a", no}}), Money(2));
        QCOMPARE(f.count("select 单位编号 from 销售明细 where 单号=:a and 商品编号=3", {{"a", no}}), 30);
        QCOMPARE(f.text("select 客户订单号 from 销售明细 where 单号=:a and 商品编号=1", no), kWriterOrderNo);
        QCOMPARE(f.text("select 件单位 from 销售明细 where 单号=:a and 商品编号=2", no), QStringLiteral("件"));

        // 商品流通表 and 仓库库存: out in main units.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a and 类型=:k and 进出仓=1",
                         {{"a", no}, {"k", movement::salesOut()}}),
                 3);
        // 2 boxes of 12 leave as 24 bottles, so the stock of 50 falls to 26.
        QCOMPARE(f.money("select 出数量 from 商品流通表 where 单号=:a and 商品编号=3", {{"a", no}}), Money(24));
        QCOMPARE(f.stock(1), Money(16));
        QCOMPARE(f.stock(2), Money(7));
        QCOMPARE(f.stock(3), Money(26));

        // 财_借贷表: the open receivable; 财_审核: the unaudited row.
        QCOMPARE(f.rowsOf("财_借贷表", no), 1);
        QCOMPARE(f.column("借款", "财_借贷表", "单号", no), M("86.94"));
        QCOMPARE(f.column("项目", "财_借贷表", "单号", no), Money(10901));
        QCOMPARE(f.column("单位编号", "财_借贷表", "单号", no), Money(101));
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 单号=:a and 结算=0", {{"a", no}}), 1);
        QCOMPARE(f.rowsOf("财_审核", no), 1);
        QCOMPARE(f.column("业务编号", "财_审核", "单号", no), Money(90202));
        QCOMPARE(f.column("金额", "财_审核", "单号", no), M("86.94"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0", {{"a", no}}), 1);

        // 操作流程 and the order's progress.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作员='张三' and 操作流程=:a", {{"a", "新增销售单-" + no}}), 1);
        // Only the line for product 1 names the order, so its 4 bottles are the whole progress.
        QCOMPARE(f.orderDone(), Money(4));

        // The change: another clerk sells the warehouse's whole stock of the
        // first product (16 left + the 4 this bill gives back) and drops
        // the rest.
        test::DocumentDb::setOperator(2, QStringLiteral("李四"));
        SalesBillHeader changed = SalesBillWriterFixture::header();
        changed.discountRate = Money();
        changed.taxRate = Money();
        // The third argument names the saved bill to replace. Selling 20 passes only if the bill's
        // own 4 are counted as available again beside the 16 left.
        QCOMPARE(writer.save(changed, {SalesBillWriterFixture::line(1, "20", "10", "6")}, no), no);
        QCOMPARE(f.rowsOf("销售主表", no, "销售单号"), 1);
        QCOMPARE(f.column("实收金额", "销售主表", "销售单号", no), M("200"));
        // The changed header still says 张三, so 李四 can only come from the operator now signed in.
        QCOMPARE(f.text("select 开单人员 from 销售主表 where 销售单号=:a", no), QStringLiteral("李四"));
        QCOMPARE(f.rowsOf("销售明细", no), 1);
        QCOMPARE(f.rowsOf("商品流通表", no), 1);
        QCOMPARE(f.stock(1), Money(0));
        // The dropped lines give their stock back: 7 + 3 = 10 here, and 26 + 24 = 50 for the third
        // product.
        QCOMPARE(f.stock(2), Money(10));
        QCOMPARE(f.stock(3), Money(50));
        QCOMPARE(f.rowsOf("财_借贷表", no), 1);
        QCOMPARE(f.column("借款", "财_借贷表", "单号", no), M("200"));
        QCOMPARE(f.rowsOf("财_审核", no), 1);
        QCOMPARE(f.column("金额", "财_审核", "单号", no), M("200"));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作员='李四' and 操作流程=:a", {{"a", "修改销售单-" + no}}), 1);
        // The order's 10 are delivered in full.
        QCOMPARE(f.orderDone(), Money(10));
        // 20 were sold against 10 ordered. The delivered quantity stops at the 10 and the order
        // line is marked finished.
        QCOMPARE(f.count("select count(*) from 销售订单明细 where 单号='D2026001' and 完成<>0"), 1);

        writer.remove(no);
        // These four tables share the key 单号, so one loop covers them; the bill's header has its
        // own key and is checked separately. The table name is the failure message.
        for (const char *table : {"销售明细", "商品流通表", "财_借贷表", "财_审核"})
            QVERIFY2(f.rowsOf(QString::fromUtf8(table), no) == 0, table);
        QCOMPARE(f.rowsOf("销售主表", no, "销售单号"), 0);
        QCOMPARE(f.stock(1), Money(20));
        // The bill's rows go, but the log keeps a line for the deletion.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "删除销售单-" + no}}), 1);
        QCOMPARE(f.orderDone(), Money(0));
    }

    // Stock short with negative stock off: the 3 of the second line were in
    // stock when the clerk typed them, then another workstation sold 8 of
    // the 10. The refusal names the shortage and not one row of the save
    // stays, the log line included.
    void stockShortRefusesTheWholeSave()
    {
        SalesBillWriterFixture f;
        // A second connection to the same database plays the other workstation, so its sale is
        // already stored when the save starts.
        DbPtr other = test::secondConnection(*f.db);
        postStockMovements(*other, {{"X-OTHER", 2, 1, session().gToday, Money(), Money(8), "销售出仓", Money()}});
        // The first line could be met, 4 of 20. Only the second falls short, 3 wanted with 2 left,
        // so a partial save would show up in the checks below.
        const QVector<SalesBillLine> lines = {SalesBillWriterFixture::line(1, "4", "10", "6"),
                                              SalesBillWriterFixture::line(2, "3", "4", "2")};
        // Caught by hand rather than with the exception macro, because the message is checked too.
        try {
            SalesBillWriter(*f.db).save(SalesBillWriterFixture::header(), lines);
            QFAIL("the save went through");
        } catch (const SalesBillRefused &e) {
            QVERIFY2(e.message().contains(QStringLiteral("本仓库存不足")), qPrintable(e.message()));
        }
        for (const char *table : {"销售主表", "销售明细", "财_借贷表", "财_审核", "操作流程"})
            QVERIFY2(f.count(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)) == 0, table);
        // The opening stock and the other workstation's sale are the only movements allowed to
        // remain.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号 not in ('期初','X-OTHER')"), 0);
        QCOMPARE(f.stock(1), Money(20));
        // 10 less the 8 sold elsewhere; the refused 3 were not taken.
        QCOMPARE(f.stock(2), Money(2));
        QCOMPARE(f.orderDone(), Money(0));
    }

    // An audited bill is neither changed nor deleted; a new bill whose
    // proposed number was taken meanwhile gets the next one.
    void auditedBillStaysAndTakenNumberMovesOn()
    {
        SalesBillWriterFixture f;
        SalesBillWriter writer(*f.db);
        const QVector<SalesBillLine> lines = {SalesBillWriterFixture::line(2, "1", "4", "2")};
        const QString first = writer.save(SalesBillWriterFixture::header(), lines);
        // The same header proposes the same number again, now taken by the first bill.
        const QString second = writer.save(SalesBillWriterFixture::header(), lines);
        QVERIFY(second != first);
        QVERIFY(second.startsWith(QStringLiteral("X03")));
        // Both bills took one bottle: 10 - 1 - 1 = 8.
        QCOMPARE(f.stock(2), Money(8));

        // Sets the audit flag straight in the table; a save writes it as 0.
        f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", first}});
        QVERIFY_THROWS_EXCEPTION(SalesBillRefused, writer.remove(first));
        // Passing the first number makes this a change. Without it the save would simply create a
        // third bill.
        QVERIFY_THROWS_EXCEPTION(SalesBillRefused, writer.save(SalesBillWriterFixture::header(), lines, first));
        QCOMPARE(f.rowsOf("销售主表", first, "销售单号"), 1);
        QCOMPARE(f.rowsOf("商品流通表", first), 1);
        // Still 8: neither refusal gave the audited bill's bottle back or took another.
        QCOMPARE(f.stock(2), Money(8));
    }
};

TAVK_DB_TEST_CLASS(SalesBillWriterTest)
#include "sales_bill_writer_test.moc"
