// The purchase receipt's writer without any widget: every row a save, a
// change and a delete write, and the refusals that leave the database as
// it was.
#include "core/services/document_guards.h"
#include "core/services/movement_kinds.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "stock/purchase_receipt_writer.h"
#include "tests/common/test_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"

#include <QTest>

using namespace tavk;
using tavk::test::M;
using tavk::test::PurchaseFixture;

namespace {

// Shared by the fixture's order and by the receipt's second line. The link between the two rests
// on this text alone.
const QString kPurchaseWriterOrder = QStringLiteral("D03202612130001");

// The purchase fixture plus a box of 10 of 螺母 (unit 13) and an open order
// of 5 螺母.
struct PurchaseWriterFixture : PurchaseFixture {
    // Runs after the base fixture has filled the database, so it can refer to product 2 and
    // supplier 7.
    PurchaseWriterFixture()
    {
        // The ratio 10 means one box counts as ten main units: a line of 2 boxes has to move 20 in
        // stock.
        db->exec("insert into 商品价格 (编号,商品编号,单位,比例,销售价,默认单位) values (13,2,'盒',10,12,0)");
        db->exec("insert into 进货订单主表 (订单号,客户,开单日期) values (:a,7,'2026-12-10')", {{"a", kPurchaseWriterOrder}});
        db->exec("insert into 进货订单明细 (单号,商品编号,单位编号,数量,商品价格) values (:a,2,12,5,3)", {{"a", kPurchaseWriterOrder}});
    }

    // A receipt into warehouse 2 of 3 螺丝 at 10, 2 boxes of 螺母 at 30
    // from the order, 1 螺丝 at 11; 10 % off.
    PurchaseReceipt receipt(const QString &no) const
    {
        // Builds the data without storing anything, so a test can alter the copy before it hands
        // it to the writer.
        PurchaseReceipt r;
        r.no = no;
        r.date = QDate(2026, 12, 13);
        r.enteredOn = QStringLiteral("2026-12-13");
        r.supplierId = 7;
        r.warehouseId = 2;
        r.receiverId = 5;
        r.billType = 1;
        r.orderNo = kPurchaseWriterOrder;
        r.discountPercent = Money(10);
        r.paymentDays = 30;
        r.remark = QStringLiteral("月底结");
        r.clerk = QStringLiteral("张三");
        // Each line gives product, unit, quantity, price and order number. Product 1 appears twice
        // with different prices, which shows both that lines are kept apart and which price is
        // kept last.
        r.lines = {{1, 11, Money(3), Money(10), QStringLiteral("-")},
                   {2, 13, Money(2), Money(30), kPurchaseWriterOrder},
                   {1, 11, Money(1), Money(11), QStringLiteral("-")}};
        return r;
    }

    // Stock of one product in one warehouse, in main units.
    Money stock(int product, int warehouse)
    {
        return money("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=:b", {{"a", product}, {"b", warehouse}});
    }
    // The order has a single line, so its number alone finds the row.
    Money orderDone() { return money("select 完成数量 from 进货订单明细 where 单号=:a", {{"a", kPurchaseWriterOrder}}); }
    // Sorted by the running number, so last() is the newest entry.
    QStringList log() { return texts("select 操作流程 from 操作流程 order by 自动编号"); }
    QStringList texts(const QString &sql, const DbParamList &params = {})
    {
        QStringList out;
        const DbRows r = db->select(sql, params);
        for (int i = 0; i < r.size(); ++i)
            out << r.rows[i].value(0).toString();
        return out;
    }
    // Every row the receipt's writes touch, in one text: a refused write
    // leaves it as it was.
    QString snapshot()
    {
        QStringList parts;
        // Each query has a fixed order. Without it the same rows could come back in another
        // sequence, and two equal states would differ as text.
        for (const char *sql : {"select 进货单号,进货金额,开单人员 from 进货主表 order by 进货单号",
                                "select 单号,商品编号,数量,商品价格 from 进货明细 order by 单号,自动编号",
                                "select 单号,商品编号,进出仓,进数量 from 商品流通表 order by 编号",
                                "select 商品编号,仓库编号,数量 from 仓库库存 order by 商品编号,仓库编号",
                                "select 商品编号,进价,现有库存 from 商品资料 order by 商品编号",
                                "select 单号,贷款 from 财_借贷表 order by 单号",
                                "select 完成数量 from 进货订单明细",
                                "select 操作流程 from 操作流程 order by 自动编号"}) {
            const DbRows r = db->select(QString::fromUtf8(sql));
            for (int i = 0; i < r.size(); ++i) {
                QStringList cells;
                for (const QVariant &v : r.rows[i])
                    cells << v.toString();
                parts << cells.join(QLatin1Char(','));
            }
            // Closes each table's part, so a row that vanished from one table cannot be made up
            // for by the same text in the next.
            parts << QStringLiteral("|");
        }
        return parts.join(QLatin1Char('\n'));
    }
};

}  // namespace

class PurchaseReceiptWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Takes one receipt through its whole life. The steps depend on each other: the change starts
    // from the stock the save left, and the delete from what the change left.
    void saveChangeDelete()
    {
        test::TestDesktop desk;
        PurchaseWriterFixture f;
        const QString proposed = nextDocumentNo(*f.db, "J", "进货主表", "进货单号", QDate(2026, 12, 13), 3);

        // New: header, lines, movements in main units, stock, the last
        // line's price, the payable, the order's progress and the log.
        const QString no = PurchaseReceiptWriter(*f.db).save(f.receipt(proposed), true);
        QCOMPARE(no, proposed);
        const DbParamList byNo = {{"a", no}};
        DbRows h = f.db->select("select 进货日期,输入日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号,折扣比例,付款期限,"
                                "进货备注,开单人员,进货金额,折扣金额,应付金额,shopid from 进货主表 where 进货单号=:a",
                                byNo);
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.value(0, "进货日期").toDate(), QDate(2026, 12, 13));
        QCOMPARE(h.value(0, "输入日期").toDate(), QDate(2026, 12, 13));
        QCOMPARE(h.value(0, "进货商编号").toInt(), 7);
        QCOMPARE(h.value(0, "仓库编号").toInt(), 2);
        QCOMPARE(h.value(0, "收货人编号").toInt(), 5);
        QCOMPARE(h.value(0, "进货票据").toInt(), 1);
        QCOMPARE(h.value(0, "订单编号").toString(), kPurchaseWriterOrder);
        QCOMPARE(Money::fromVariant(h.value(0, "折扣比例")), Money(10));
        QCOMPARE(h.value(0, "付款期限").toInt(), 30);
        QCOMPARE(h.value(0, "进货备注").toString(), QString("月底结"));
        QCOMPARE(h.value(0, "开单人员").toString(), QString("张三"));
        // 30 + 60 + 11 = 101, 10 % off.
        QCOMPARE(Money::fromVariant(h.value(0, "进货金额")), M("90.9"));
        QCOMPARE(Money::fromVariant(h.value(0, "折扣金额")), M("10.1"));
        QCOMPARE(Money::fromVariant(h.value(0, "应付金额")), M("90.9"));
        QCOMPARE(h.value(0, "shopid").toInt(), 1);

        DbRows l = f.db->select("select 商品编号,单位编号,数量,商品价格,订单号 from 进货明细 where 单号=:a order by 自动编号", byNo);
        QCOMPARE(l.size(), 3);
        QCOMPARE(l.value(1, "商品编号").toInt(), 2);
        QCOMPARE(l.value(1, "单位编号").toInt(), 13);
        QCOMPARE(Money::fromVariant(l.value(1, "数量")), Money(2));
        QCOMPARE(Money::fromVariant(l.value(1, "商品价格")), Money(30));
        QCOMPARE(l.value(1, "订单号").toString(), kPurchaseWriterOrder);
        QCOMPARE(Money::fromVariant(l.value(2, "商品价格")), Money(11));

        DbRows m = f.db->select("select 商品编号,进出仓,进数量,出数量,价格,类型 from 商品流通表 where 单号=:a order by 编号", byNo);
        QCOMPARE(m.size(), 3);
        // Quantities in main units: 3, then 2 boxes x 10 = 20, then 1. The two lines of product 1
        // make two movements, in the order of the lines.
        const QList<QPair<int, Money>> moved = {{1, Money(3)}, {2, Money(20)}, {1, Money(1)}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m.value(i, "商品编号").toInt(), moved[i].first);
            QCOMPARE(m.value(i, "进出仓").toInt(), 2);
            QCOMPARE(Money::fromVariant(m.value(i, "进数量")), moved[i].second);
            QCOMPARE(Money::fromVariant(m.value(i, "出数量")), Money());
            QCOMPARE(m.value(i, "类型").toString(), QString("采购进仓"));
        }
        // Both lines of product 1 together: 3 + 1 = 4.
        QCOMPARE(f.stock(1, 2), Money(4));
        QCOMPARE(f.stock(2, 2), Money(20));
        QCOMPARE(f.stock(1, 1), Money(7));  // the fixture's earlier receipt
        // 7 from the earlier receipt plus the 4 received now.
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=1"), Money(11));
        // Product 1 came at 10 and then at 11; the later line decides.
        QCOMPARE(f.money("select 进价 from 商品资料 where 商品编号=1"), Money(11));
        // The price as entered on the line, which is per box.
        QCOMPARE(f.money("select 平均价 from 商品资料 where 商品编号=2"), Money(30));

        DbRows b = f.db->select("select 单位编号1,备注,贷款,借款,类别,项目,业务日期,期限日期,结算 from 财_借贷表 where 单号=:a", byNo);
        QCOMPARE(b.size(), 1);
        QCOMPARE(b.value(0, "单位编号1").toInt(), 7);
        QCOMPARE(b.value(0, "备注").toString(), QString("采购未付款项"));
        // The payable is the amount after the discount, 101 - 10.1 = 90.9.
        QCOMPARE(Money::fromVariant(b.value(0, "贷款")), M("90.9"));
        QCOMPARE(Money::fromVariant(b.value(0, "借款")), Money());
        QCOMPARE(b.value(0, "类别").toString(), QString("贷"));
        QCOMPARE(b.value(0, "项目").toInt(), 20301);
        QCOMPARE(b.value(0, "业务日期").toDate(), QDate(2026, 12, 13));
        // 30 days after the business date of 13 December 2026.
        QCOMPARE(b.value(0, "期限日期").toDate(), QDate(2027, 1, 12));
        QCOMPARE(b.value(0, "结算").toInt(), 0);
        // The receipt writes no audit row.
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a", byNo), 0);
        QCOMPARE(f.orderDone(), Money(2));
        QCOMPARE(f.log(), QStringList{"新增采购单-" + no});
        QCOMPARE(f.texts("select 操作员 from 操作流程"), QStringList{"张三"});
        // Reads the value of the row's running number through count(). It is compared again after
        // the change.
        const int sequence = f.count("select 流水号 from 进货主表 where 进货单号=:a", byNo);

        // Changed the next day by 李四: the order's line and a 螺丝 are
        // gone, the rest is written again, stamped with the day and the
        // operator.
        test::DocumentDb::setToday(QDate(2026, 12, 14));
        test::DocumentDb::setOperator(2, "李四");
        PurchaseReceipt changed = f.receipt(no);
        changed.discountPercent = Money();
        // One line with no discount: 5 x 12 = 60.
        changed.lines = {{1, 11, Money(5), Money(12), QStringLiteral("-")}};
        QCOMPARE(PurchaseReceiptWriter(*f.db).save(changed, false), no);
        QCOMPARE(f.count("select count(*) from 进货主表 where 进货单号=:a", byNo), 1);
        // The same running number shows that the header row was updated in place and not deleted
        // and inserted again.
        QCOMPARE(f.count("select 流水号 from 进货主表 where 进货单号=:a", byNo), sequence);
        h = f.db->select("select 输入日期,开单人员,进货金额,折扣金额,应付金额 from 进货主表 where 进货单号=:a", byNo);
        // The current day and operator win over the values carried in the receipt.
        QCOMPARE(h.value(0, "输入日期").toDate(), QDate(2026, 12, 14));
        QCOMPARE(h.value(0, "开单人员").toString(), QString("李四"));
        QCOMPARE(Money::fromVariant(h.value(0, "进货金额")), Money(60));
        QCOMPARE(Money::fromVariant(h.value(0, "折扣金额")), Money());
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", byNo), 1);
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a", byNo), 1);
        // The old 4 are taken back before the new 5 are added: 4 - 4 + 5 = 5.
        QCOMPARE(f.stock(1, 2), Money(5));
        // The box line is gone, so its 20 units have to leave the stock again.
        QCOMPARE(f.stock(2, 2), Money());
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=2"), Money());
        QCOMPARE(f.money("select 进价 from 商品资料 where 商品编号=1"), Money(12));
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 单号=:a", byNo), 1);
        QCOMPARE(f.money("select 贷款 from 财_借贷表 where 单号=:a", byNo), Money(60));
        // The progress made by the removed line is taken back too, so the order stands as if
        // nothing had been received.
        QCOMPARE(f.orderDone(), Money());
        QCOMPARE(f.log().last(), "修改采购单-" + no);

        // Deleted: nothing of it stays, and the stock is as before it.
        PurchaseReceiptWriter(*f.db).remove(no);
        // The four tables that hold rows under the receipt's number; the failing query is printed
        // as the message.
        for (const char *sql : {"select count(*) from 进货主表 where 进货单号=:a", "select count(*) from 进货明细 where 单号=:a",
                                "select count(*) from 商品流通表 where 单号=:a", "select count(*) from 财_借贷表 where 单号=:a"})
            QVERIFY2(f.count(QString::fromUtf8(sql), byNo) == 0, sql);
        QCOMPARE(f.stock(1, 2), Money());
        // Back to the 7 that were there before this receipt was saved.
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=1"), Money(7));
        QCOMPARE(f.log().last(), "删除采购单-" + no);
        // The log outlives the receipt: one entry each for saving, changing and deleting.
        QCOMPARE(f.log().size(), 3);
    }

    // What the writer refuses inside its transaction: nothing is written,
    // the earlier receipt stays as it was.
    void refusals_data()
    {
        // kind selects the preparation and the call in refusals(). message need only be a part of
        // the refusal's text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("a product the catalogue lacks") << "missing product" << "第2行的商品(编号99)在商品资料中已不存在";
        QTest::newRow("a change of a paid receipt") << "paid change" << settledRefusalText();
        QTest::newRow("a delete of a paid receipt") << "paid delete" << settledRefusalText();
        // 20 were received and 19 have left, so 1 is in stock; taking the 20 back would give 1 -
        // 20 = -19.
        QTest::newRow("a delete of goods sold since") << "sold delete" << "本单改动后库存将为-19";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        test::TestDesktop desk;
        PurchaseWriterFixture f;
        const QString saved = PurchaseReceiptWriter(*f.db).save(f.receipt(QStringLiteral("J03202612131001")), true);
        // With negative stock not allowed, the delete that would lead to -19 has to be refused.
        session().gAllowNegativeStock = 0;
        if (kind.startsWith("paid"))
            f.db->exec("insert into 财_结算明细 (单据号) values (:a)", {{"a", saved}});
        if (kind == "sold delete")  // 19 of the 20 螺母 received have left
            postStockMovements(*f.db, {{"X1", 2, 2, QDate(2026, 12, 13), Money(), Money(19), movement::salesOut(), Money(5)}});
        // Taken after the preparation, so a difference later on can only come from the refused
        // call.
        const QString before = f.snapshot();

        // A value that no expected result uses. If nothing is thrown it stays -2, and the
        // comparison below fails.
        int line = -2;
        QString text;
        try {
            PurchaseReceiptWriter w(*f.db);
            if (kind == "missing product") {
                PurchaseReceipt r = f.receipt(QStringLiteral("J03202612131002"));
                // Index 1 is the second line. The exception reports it counted from 0, while the
                // message counts from 1 and says 第2行.
                r.lines[1].productId = 99;
                w.save(r, true);
            } else if (kind == "paid change") {
                PurchaseReceipt r = f.receipt(saved);
                // Makes the receipt differ from the stored one, so a change that slipped through
                // would show in the snapshot.
                r.lines.removeLast();
                w.save(r, false);
            } else {
                w.remove(saved);
            }
        } catch (const PurchaseReceiptRefused &e) {
            text = e.message();
            // -1 means the refusal concerns the receipt as a whole and not one of its lines.
            line = e.line;
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        QCOMPARE(line, kind == "missing product" ? 1 : -1);
        QCOMPARE(f.snapshot(), before);
        // The refusal must also end the transaction; one left open would take in whatever is
        // written next on this connection.
        QVERIFY(!f.db->inTransaction());
    }

    // Another client stored the proposed number (on its own connection):
    // the receipt takes the next one and shares nothing with the other.
    void takenNumber()
    {
        test::TestDesktop desk;
        PurchaseWriterFixture f;
        // Fetched before the other client's insert. Asked for afterwards, it would already be the
        // next free number and there would be no clash.
        const QString proposed = nextDocumentNo(*f.db, "J", "进货主表", "进货单号", QDate(2026, 12, 13), 3);
        DbPtr other = test::secondConnection(*f.db);
        // Only a header is stored, with no lines, so a line found under this number later could
        // only have come from our receipt.
        other->exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号) values (:a,'2026-12-13',7,1)",
                    {{"a", proposed}});
        const QString no = PurchaseReceiptWriter(*f.db).save(f.receipt(proposed), true);
        // The clash is not reported as an error: save() returns the number it used instead, and
        // callers have to go on with that one.
        QVERIFY(no != proposed);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", {{"a", proposed}}), 0);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", {{"a", no}}), 3);
        // A single entry, under the final number: the attempt with the taken number leaves nothing
        // in the log.
        QCOMPARE(f.log(), QStringList{"新增采购单-" + no});
    }
};

TAVK_DB_TEST_CLASS(PurchaseReceiptWriterTest)
#include "purchase_receipt_writer_test.moc"
