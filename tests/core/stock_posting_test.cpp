/*
 * Posts stock movements into a test database and checks three places that must stay in step: the
 * movement rows (商品流通表), the stock row per product and warehouse (仓库库存) and the product's total
 * (现有库存). Each test builds a StockPostingFixture first, since it puts the session, database and
 * DataModule in place. It then books lines through line() and postStockMovements, mostly takes
 * some back through the reverse functions or the DataModule's deletes, and compares stockPicture
 * with worked-out figures. Some tests also compare the stock with stockByMovements, which sums the
 * movement rows.
 */
#include "core/services/data_module.h"
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/stock_lines.h"
#include "tests/common/test_values.h"

#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace tavk;

namespace {

// Starts each test with no stock, no movements and products 1 to 3. setDM receives the address of
// a member, so the fixture has to stay alive and in place while the test uses the DataModule.
struct StockPostingFixture {
    DataModule dm;
    DbPtr db;
    StockPostingFixture()
    {
        resetSession();
        session().gShopId = 1;
        db = test::freshMainDb();
        dm.Connection1 = db;
        setDM(&dm);
        db->exec("delete from 仓库库存");
        db->exec("delete from 商品流通表");
        for (int id = 1; id <= 3; ++id)
            db->exec("insert into 商品资料 (商品编号,品名) values (:a,'货')", {{"a", id}});
    }
};

using test::M;

// Every stock row as "product/warehouse=quantity", and every product's
// total as "product:total", in a fixed order.
QStringList stockPicture(Db &db)
{
    QStringList out;
    for (const auto &row : db.select("select 商品编号,仓库编号,数量 from 仓库库存 order by 商品编号,仓库编号").rows)
        out << QString("%1/%2=%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(Money::fromVariant(row[2]).toPlainString());
    for (const auto &row : db.select("select 商品编号,现有库存 from 商品资料 order by 商品编号").rows)
        out << QString("%1:%2").arg(row[0].toInt()).arg(Money::fromVariant(row[1]).toPlainString());
    return out;
}

// The stock each (product, warehouse) should have by its movement rows.
QStringList stockByMovements(Db &db)
{
    // A product and warehouse without movement rows is missing here, while its stock row stays at
    // 0 after a take-back. The two lists therefore match only while every stock row still has
    // movements behind it.
    QStringList out;
    for (const auto &row : db.select("select 商品编号,进出仓,sum(进数量)-sum(出数量) as q from 商品流通表 "
                                     "group by 商品编号,进出仓 order by 商品编号,进出仓").rows)
        out << QString("%1/%2=%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(Money::fromVariant(row[2]).toPlainString());
    return out;
}

StockMovement line(const QString &no, int product, int warehouse, const char *in, const char *out, const QString &kind)
{
    return test::stockLine(no, product, warehouse, in, out, kind);
}

}  // namespace

class StockPostingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetSession(); }

    // A document of several lines in two warehouses, then taken back
    // through DeleteQueryRows as the document screens do.
    void postAndTakeBack()
    {
        StockPostingFixture f;
        Db &db = *f.db;
        // Stock from before: product 1 has 10 in warehouse 1.
        postStockMovements(db, {line("J1", 1, 1, "10", "0", movement::purchaseIn())});
        const QStringList before = stockPicture(db);

        const QString no = "H01202603141001";
        // Product 1 moves 3.5 from warehouse 1 to 2, so 10 becomes 6.5 and 3.5 while its total
        // stays 10. Product 2 has two lines on one stock row, -2 - 0.25 = -2.25, which also shows
        // that stock may go below zero. The line with warehouse 0 leaves no movement row and no
        // change in product 3's total, hence 4 rows from 5 lines.
        postStockMovements(db, {line(no, 1, 1, "0", "3.5", movement::transferOut()), line(no, 1, 2, "3.5", "0", movement::transferIn()),
                                line(no, 2, 2, "0", "2", movement::transferOut()), line(no, 2, 2, "0", "0.25", movement::transferOut()),
                                line(no, 3, 0, "0", "7", movement::transferOut())});  // no warehouse: left out
        QCOMPARE(stockPicture(db), (QStringList{"1/1=6.5", "1/2=3.5", "2/2=-2.25", "1:10", "2:-2.25", "3:0"}));
        QCOMPARE(db.scalar("select count(*) from 商品流通表 where 单号=:a", {{"a", no}}).toInt(), 4);
        // Sorting by the quantity out puts the 0.25 line before the 2 line, so row 0 below is the
        // 0.25 one.
        const DbRows rows = db.select("select 日期,进出仓,进数量,出数量,类型,价格 from 商品流通表 where 单号=:a and 商品编号=2 "
                                      "order by 出数量",
                                      {{"a", no}});
        QCOMPARE(Money::fromVariant(rows.value(0, "出数量")), M("0.25"));
        QCOMPARE(rows.value(0, "进出仓").toInt(), 2);
        QCOMPARE(rows.value(0, "类型").toString(), movement::transferOut());
        // line() is given no price, so the 9.9 is filled in behind it.
        QCOMPARE(Money::fromVariant(rows.value(0, "价格")), M("9.9"));
        // The first three entries are the stock rows; the product totals after them have no
        // counterpart in stockByMovements.
        QCOMPARE(stockByMovements(db), QStringList(stockPicture(db).mid(0, 3)));

        // Taken back as a modify or delete does: exactly what was there.
        f.dm.DeleteQueryRows("select * from 商品流通表 where 单号='" + no + "'");
        // Taking back returns the stock rows to 0 but does not delete them, so 1/2 and 2/2 are
        // still listed.
        QCOMPARE(stockPicture(db), (QStringList{"1/1=10", "1/2=0", "2/2=0", "1:10", "2:0", "3:0"}));
        QCOMPARE(db.scalar("select count(*) from 商品流通表").toInt(), 1);
        QCOMPARE(stockPicture(db).first(), before.first());
        // Taking back again finds nothing to take back.
        f.dm.DeleteQueryRows("select * from 商品流通表 where 单号=:a", {{"a", no}});
        QCOMPARE(stockPicture(db), (QStringList{"1/1=10", "1/2=0", "2/2=0", "1:10", "2:0", "3:0"}));
    }

    void takeBackOneKind()
    {
        StockPostingFixture f;
        Db &db = *f.db;
        postStockMovements(db, {line("Q1", 1, 1, "0", "2", movement::splitOut()), line("Q1", 2, 1, "4", "0", movement::splitIn()),
                                line("Q2", 2, 1, "1", "0", movement::splitIn())});
        // The result is the number of movement rows taken back. Only Q1's splitIn row matches:
        // product 2 goes from 4 + 1 = 5 to 1, and product 1 keeps its -2.
        QCOMPARE(reverseStockMovements(db, "Q1", movement::splitIn()), 1);
        QCOMPARE(stockPicture(db), (QStringList{"1/1=-2", "2/1=1", "1:-2", "2:1", "3:0"}));
        // Without a kind the rest of the document goes, here the one splitOut row, which lifts
        // product 1 from -2 to 0.
        QCOMPARE(reverseStockMovements(db, "Q1"), 1);
        QCOMPARE(stockPicture(db), (QStringList{"1/1=0", "2/1=1", "1:0", "2:1", "3:0"}));
        // This call must throw and leave Q2's movement row in place, which the count of 1
        // confirms.
        QVERIFY_THROWS_EXCEPTION(DbError, reverseStockMovementsWhere(db, "单号='Q2'"));
        QCOMPARE(db.scalar("select count(*) from 商品流通表").toInt(), 1);
    }

    // Screens that delete a document's movement rows by key take their
    // stock back as well.
    void deleteWhereTakesStockBack()
    {
        StockPostingFixture f;
        Db &db = *f.db;
        // Both documents share one stock row, 3 + 2 = 5. Taking back T1 must leave 2, so neither
        // an untouched row nor a cleared one would pass.
        postStockMovements(db, {line("T1", 1, 1, "3", "0", movement::salesReturn()), line("T2", 1, 1, "2", "0", movement::salesReturn())});
        f.dm.DeleteWhere("商品流通表", "单号", "T1");
        QCOMPARE(stockPicture(db), (QStringList{"1/1=2", "1:2", "2:0", "3:0"}));
        QCOMPARE(stockByMovements(db), QStringList{"1/1=2"});
    }

    // A save that fails after posting leaves neither movement rows nor
    // stock behind.
    void failedSaveLeavesNothing()
    {
        StockPostingFixture f;
        Db &db = *f.db;
        postStockMovements(db, {line("J1", 1, 1, "5", "0", movement::purchaseIn())});
        const QStringList before = stockPicture(db);
        bool failed = false;
        try {
            // The throw leaves this block before commit(), and destroying tx undoes the work. The
            // posting has to join this transaction: if it committed by itself, its rows would
            // survive the failure.
            Transaction tx(db);
            db.exec("insert into 销售主表 (销售单号,销售仓库) values ('X1',1)");
            postStockMovements(db, {line("X1", 1, 1, "0", "2", movement::salesOut()), line("X1", 2, 1, "0", "1", movement::salesOut())});
            // The table does not exist, so the failure comes after the sales row and the stock
            // have been written.
            db.exec("insert into 没有这张表 (a) values (1)");
            tx.commit();
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(stockPicture(db), before);
        QCOMPARE(db.scalar("select count(*) from 商品流通表").toInt(), 1);
        QCOMPARE(db.scalar("select count(*) from 销售主表 where 销售单号='X1'").toInt(), 0);

        // A bad date is refused before anything is written, also without a
        // transaction of the caller.
        StockMovement bad = line("X2", 2, 1, "0", "1", movement::salesOut());
        // The bad line comes second in the call, so the good line ahead of it must not be written
        // either.
        bad.date = QString("第三天");
        QVERIFY_THROWS_EXCEPTION(DbError, postStockMovements(db, {line("X2", 1, 1, "0", "1", movement::salesOut()), bad}));
        QCOMPARE(stockPicture(db), before);
    }

    void stockTaking()
    {
        StockPostingFixture f;
        Db &db = *f.db;
        postStockMovements(db, {line("J1", 1, 1, "10", "0", movement::purchaseIn()),
                                line("X1", 1, 1, "0", "2.5", movement::salesOut())});
        // The result is counted less booked: the books hold 10 - 2.5 = 7.5, so a count of 6 gives
        // -1.5. Product 2 has no stock yet and gives 4 - 0 = 4. Product 0 gives zero and leaves no
        // row.
        QCOMPARE(postCountedStock(db, "G1", 1, 1, M("6"), "2026-03-14", M("3.2")), M("-1.5"));
        QCOMPARE(postCountedStock(db, "G1", 2, 1, M("4"), "2026-03-14", M("1")), M("4"));
        QCOMPARE(postCountedStock(db, "G1", 0, 1, M("4"), "2026-03-14", M("1")), Money());
        QCOMPARE(stockPicture(db), (QStringList{"1/1=6", "2/1=4", "1:6", "2:4", "3:0"}));
        // The count row: counted in, booked out.
        const DbRows rows = db.select("select 进数量,出数量,类型 from 商品流通表 where 单号='G1' and 商品编号=1");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(Money::fromVariant(rows.value(0, "进数量")), M("6"));
        QCOMPARE(Money::fromVariant(rows.value(0, "出数量")), M("7.5"));
        QCOMPARE(rows.value(0, "类型").toString(), movement::stockTaking());
        QCOMPARE(stockByMovements(db), (QStringList{"1/1=6", "2/1=4"}));
        // Taking the count back returns to the booked stock.
        QCOMPARE(reverseStockMovements(db, "G1"), 2);
        QCOMPARE(stockPicture(db), (QStringList{"1/1=7.5", "2/1=0", "1:7.5", "2:0", "3:0"}));
    }

    // Two workstations posting the first stock of the same product and
    // warehouse at the same moment end with one row holding the sum.
    void concurrentFirstPostings()
    {
        StockPostingFixture f;
        const DbParams params = f.db->params();
        constexpr int rounds = 8;
        // Each round gets a product of its own, 4 to 11, so every round is a first posting with no
        // stock row to update yet.
        for (int id = 4; id < 4 + rounds; ++id)
            f.db->exec("insert into 商品资料 (商品编号,品名) values (:a,'货')", {{"a", id}});
        std::atomic<int> ready{0};
        std::mutex m;
        QStringList errors;
        auto worker = [&](int w) {
            auto conn = Db::open(QString("stock_%1").arg(w), params);
            for (int r = 0; r < rounds; ++r) {
                // Both threads start each round together.
                ready.fetch_add(1);
                // The counter is never reset: round 0 starts at 2, round 1 at 4. Each worker adds
                // one per round, so neither can run ahead of the other.
                while (ready.load() < 2 * (r + 1))
                    std::this_thread::yield();
                // Errors are caught inside the loop so that a failed worker still reaches the next
                // round; otherwise the other one would spin forever waiting for it.
                try {
                    Transaction tx(*conn);
                    postStockMovements(*conn, {line(QString("W%1-%2").arg(w).arg(r), 4 + r, 1, w == 1 ? "1.5" : "2", "0",
                                                    "进仓")});
                    tx.commit();
                } catch (const DbError &e) {
                    // Both threads may append, so the list is locked. It is checked only after the
                    // joins, because a failing QVERIFY2 returns from the test and destroying a
                    // thread not yet joined ends the whole program.
                    std::lock_guard<std::mutex> g(m);
                    errors << e.message();
                }
            }
        };
        std::thread a(worker, 1), b(worker, 2);
        a.join();
        b.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        Db &db = *f.db;
        for (int id = 4; id < 4 + rounds; ++id) {
            const DbRows rows = db.select("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=1", {{"a", id}});
            // One row with 1.5 + 2 = 3.5 is expected. Two rows would mean both workers inserted,
            // and a smaller sum that one posting overwrote the other.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(Money::fromVariant(rows.rows[0][0]), M("3.5"));
            QCOMPARE(Money::fromVariant(db.scalar("select 现有库存 from 商品资料 where 商品编号=:a", {{"a", id}})), M("3.5"));
        }
        // The key itself refuses a second row.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (4,1,1)"));
    }
};

TAVK_DB_TEST_CLASS(StockPostingTest)
#include "stock_posting_test.moc"
