#include "core/services/stock_posting.h"
#include "core/services/stock_value.h"
#include "schema/schema.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/stock_lines.h"
#include "tests/common/test_values.h"
#include "tests/common/write_race.h"

#include <QTest>

using namespace tavk;

namespace {

// Per warehouse "warehouse: rows, quantity, value, rows below zero, their
// value, rows in use not at 0, those with a name, the value in use" to
// four places, then "the quantity in use, its rows' values each rounded"
// in ten-thousandths, from the given select's columns; `units` gives the
// last two per warehouse instead, where the select lacks them.
QStringList figures(Db &db, const QString &select, const QHash<QString, QString> *units = nullptr)
{
    QStringList out;
    const DbRows rows = db.select(QStringLiteral("select * from (%1) t order by 仓库编号").arg(select));
    for (const QVariantList &r : rows.rows) {
        const QString warehouse = r.value(0).isNull() ? QStringLiteral("-") : r.value(0).toString();
        QStringList cells{warehouse};
        for (int i = 1; i < 9; ++i)
            cells << Money::fromVariant(r.value(i)).rounded(4).toPlainString();
        if (!units)
            cells << QString::number(r.value(9).toLongLong()) << QString::number(r.value(10).toLongLong());
        else
            cells << units->value(warehouse, QStringLiteral("0 0"));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QStringList kept(Db &db)
{
    return figures(db, QStringLiteral("select 仓库编号,行数,库存量,库存金额,仓库异常,异常金额,在用行数,在用品种,在用金额,"
                                      "在用数量万分,在用行金额万分 from (%1) k")
                           .arg(stockValueByWarehouse()));
}

// What the stock rows themselves add up to; the rows in use valued as the
// stock list works each one out (quantity times price in exact decimals,
// rounded half away from zero; no price: 0).
QStringList recount(Db &db)
{
    QHash<QString, std::pair<Money, Money>> inUse;
    const DbRows rows = db.select(QStringLiteral("select k.仓库编号,k.数量,p.平均价 from 仓库库存 k "
                                                 "join 商品资料 p on p.商品编号=k.商品编号 where p.停用=0"));
    for (const QVariantList &r : rows.rows) {
        auto &[quantity, value] = inUse[r.value(0).isNull() ? QStringLiteral("-") : r.value(0).toString()];
        const Money q = Money::fromVariant(r.value(1));
        quantity += q;
        value += q * Money::fromVariant(r.value(2));
    }
    QHash<QString, QString> units;
    for (auto it = inUse.cbegin(); it != inUse.cend(); ++it)
        units.insert(it.key(), QStringLiteral("%1 %2").arg(it->first.raw()).arg(it->second.raw()));
    return figures(db,
                   QStringLiteral(
                       "select k.仓库编号,count(*) as 行数,sum(k.数量) as 库存量,sum(k.数量*p.平均价) as 库存金额,"
                       "sum(case when k.数量<0 then 1 else 0 end) as 仓库异常,"
                       "sum(case when k.数量<0 then k.数量*p.平均价 end) as 异常金额,"
                       "sum(case when k.数量<>0 and p.停用=0 then 1 else 0 end) as 在用行数,"
                       "sum(case when k.数量<>0 and p.停用=0 and p.品名 is not null then 1 else 0 end) as 在用品种,"
                       "sum(case when p.停用=0 then k.数量*p.平均价 end) as 在用金额 "
                       "from 仓库库存 k left join 商品资料 p on p.商品编号=k.商品编号 group by k.仓库编号"),
                   &units);
}

StockMovement stockLine(const QString &no, int product, int warehouse, const char *in, const char *out)
{
    return test::stockLine(no, product, warehouse, in, out, QStringLiteral("进仓"));
}

struct StockValueDb {
    DbPtr db = test::freshMainDb();
    StockValueDb()
    {
        db->exec("insert into 商品资料(商品编号,品名,平均价) values (1,'主机',12.5),(2,'键盘',3.3333),(3,'鼠标',0)");
    }
};

using Step = std::function<void(Db &)>;

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(Step)

class StockValueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After each write, whatever path it takes, the kept figures equal a
    // recount of the stock rows; also once folded, and written on after.
    void keptEqualsRecount_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        const Step post = [](Db &db) {
            Transaction tx(db);
            postStockMovements(db, {stockLine("J1", 1, 1, "10", "0"), stockLine("J1", 2, 1, "4", "0"),
                                    stockLine("J1", 1, 2, "0", "3"), stockLine("J1", 2, 2, "1.25", "0")});
            tx.commit();
        };
        QTest::newRow("postings taken back") << QList<Step>{
            post, [](Db &db) { postStockMovements(db, {stockLine("J2", 2, 1, "0", "6")}); },
            [](Db &db) { reverseStockMovements(db, "J1"); }};
        QTest::newRow("prices changed") << QList<Step>{
            post, [](Db &db) { db.exec("update 商品资料 set 平均价=7.77 where 商品编号=1"); },
            [](Db &db) { db.exec("update 商品资料 set 平均价=null where 商品编号=2"); },
            [](Db &db) { db.exec("update 商品资料 set 平均价=2,品名='新' where 商品编号 in (2,3)"); },
            // Nothing that changes the value: no row of changes either.
            [](Db &db) {
                const int rows = db.scalar("select count(*) from 仓库库存合计").toInt();
                db.exec("update 商品资料 set 品名='旧',现有库存=5 where 商品编号=1");
                db.exec("update 仓库库存 set 数量=数量 where 商品编号=1");
                QCOMPARE(db.scalar("select count(*) from 仓库库存合计").toInt(), rows);
            }};
        QTest::newRow("products out of use and nameless") << QList<Step>{
            post, [](Db &db) { db.exec("update 商品资料 set 停用=1 where 商品编号=1"); },
            [](Db &db) { db.exec("update 商品资料 set 品名=null where 商品编号=2"); },
            [](Db &db) { db.exec("update 仓库库存 set 数量=0 where 商品编号=2 and 仓库编号=1"); },
            [](Db &db) { db.exec("update 商品资料 set 停用=0,平均价=4 where 商品编号 in (1,2)"); },
            [](Db &db) { db.exec("update 商品资料 set 停用=1,平均价=5 where 商品编号=1"); },
            [](Db &db) { db.exec("insert into 商品资料(商品编号,停用,平均价) values (9,1,2)"); },
            [](Db &db) { db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (9,2,5)"); },
            [](Db &db) { db.exec("update 商品资料 set 停用=0 where 商品编号=9"); },
            [](Db &db) { db.exec("delete from 商品资料 where 商品编号=2"); }};
        QTest::newRow("products gone and made") << QList<Step>{
            post, [](Db &db) { db.exec("delete from 商品资料 where 商品编号=1"); },
            [](Db &db) { db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (9,3,-4)"); },
            [](Db &db) { db.exec("insert into 商品资料(商品编号,品名,平均价) values (9,'新品',1.5)"); },
            [](Db &db) { db.exec("update 商品资料 set 商品编号=19 where 商品编号=9"); }};
        QTest::newRow("rows moved and deleted") << QList<Step>{
            post, [](Db &db) { db.exec("update 仓库库存 set 仓库编号=5 where 仓库编号=2"); },
            [](Db &db) { db.exec("update 仓库库存 set 商品编号=3 where 商品编号=2 and 仓库编号=1"); },
            [](Db &db) { db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (1,null,2)"); },
            [](Db &db) { db.exec("update 仓库库存 set 数量=-数量 where 仓库编号=5"); },
            [](Db &db) { db.exec("delete from 仓库库存 where 仓库编号=1"); }};
        // Each row's value rounded half away from zero at the fourth place,
        // ties either way (two rows of a warehouse whose sum rounds
        // otherwise); a quantity and a price whose product in
        // ten-thousandths passes what a 64-bit integer holds.
        QTest::newRow("values that round") << QList<Step>{
            [](Db &db) {
                db.exec("insert into 商品资料(商品编号,品名,平均价) values (4,'线',1.0001),(5,'柜',987654.3219)");
                db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (2,1,1.5),(4,1,1.5),(2,2,-1.5),(4,2,-1.5),"
                        "(2,3,0.0003)");
            },
            [](Db &db) { db.exec("update 商品资料 set 平均价=0.1667 where 商品编号=2"); },
            [](Db &db) { db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (5,4,9876543.2109),(5,5,-0.0001)"); },
            [](Db &db) { db.exec("update 商品资料 set 平均价=-0.5 where 商品编号=5"); }};
        QTest::newRow("folded, then written on") << QList<Step>{
            post, [](Db &db) { postStockMovements(db, {stockLine("J3", 3, 1, "2", "0")}); },
            [](Db &db) {
                foldStockValue(db, 2);
                QVERIFY(db.scalar("select count(*) from 仓库库存合计").toInt() <= 2);
            },
            [](Db &db) { db.exec("update 商品资料 set 平均价=1 where 商品编号=1"); },
            [](Db &db) { db.exec("delete from 仓库库存"); },
            [](Db &db) {
                foldStockValue(db, 0);
                QCOMPARE(db.scalar("select count(*) from 仓库库存合计").toInt(), 0);
            }};
    }
    void keptEqualsRecount()
    {
        QFETCH(QList<Step>, steps);
        StockValueDb f;
        for (int i = 0; i < steps.size(); ++i) {
            steps[i](*f.db);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(kept(*f.db), recount(*f.db));
        }
    }

    // A file made before the value was kept gets it with its triggers, and
    // a recount puts right figures that went astray.
    void rebuilt()
    {
        StockValueDb f;
        Db &db = *f.db;
        db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (1,1,3),(2,1,-1),(1,2,8)");
        db.exec("insert into 仓库库存合计(仓库编号,行数,库存金额) values (1,5,1000)");
        QVERIFY(kept(db) != recount(db));
        QCOMPARE(schema::rebuildStockValue(db), 2);
        QCOMPARE(kept(db), recount(db));
        test::dropKeptStockValue(db);
        QVERIFY(!keepsStockValue(db));
        db.exec("update 仓库库存 set 数量=4 where 仓库编号=2");
        QCOMPARE(schema::rebuildStockValue(db), 2);
        QVERIFY(keepsStockValue(db));
        QCOMPARE(kept(db), recount(db));
        db.exec("update 商品资料 set 平均价=2 where 商品编号=1");
        QCOMPARE(kept(db), recount(db));
        // A file made before the rows in use were kept: its table lacks
        // them, and its triggers write the rest. Not read until rebuilt.
        test::dropKeptStockValue(db);
        db.exec("create table 仓库库存合计 (编号 integer primary key, 仓库编号 smallint, 行数 integer default 0, "
                "库存量 decimal(22,4), 库存金额 decimal(30,8), 仓库异常 integer default 0, 异常金额 decimal(30,8))");
        if (db.isSqlite())
            db.exec("create trigger 仓库库存合计_ai after insert on 仓库库存 begin "
                    "insert into 仓库库存合计(仓库编号,行数) values (new.仓库编号,1); end");
        QVERIFY(!keepsStockValue(db));
        QCOMPARE(schema::rebuildStockValue(db), 2);
        QVERIFY(keepsStockValue(db));
        db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (3,3,1)");
        db.exec("update 商品资料 set 停用=1 where 商品编号=2");
        QCOMPARE(kept(db), recount(db));
    }

    // Folded while another workstation's stock change is still open: its
    // row of changes is neither summed nor deleted, and counts once it commits.
    void foldBesideAWriter()
    {
        StockValueDb f;
        postStockMovements(*f.db, {stockLine("J1", 1, 1, "10", "0"), stockLine("J1", 2, 2, "4", "0")});
        const test::WriteRace race = test::raceWrites(
            *f.db, [](Db &db) { db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (3,1,6),(1,3,-2)"); },
            [](Db &db) { foldStockValue(db, 0); });
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(race.saved);
        QCOMPARE(kept(*f.db), recount(*f.db));
        QCOMPARE(kept(*f.db), (QStringList{"1 2 16 125 0 0 2 2 125 160000 1250000", "2 1 4 13.3332 0 0 1 1 13.3332 40000 133332",
                                           "3 1 -2 -25 1 -25 1 1 -25 -20000 -250000"}));
    }

    // A price and a quantity of one product changed at once from two
    // workstations: each is valued at the other's committed figure, whether
    // the stock is posted (which also writes the product's total) or a
    // stock row is written alone.
    void priceAndStockAtOnce_data()
    {
        QTest::addColumn<Step>("stockWrite");
        QTest::addColumn<QStringList>("figures");
        const QStringList moved{"1 1 7 140 0 0 1 1 140 70000 1400000", "2 1 9 180 0 0 1 1 180 90000 1800000"};
        QTest::newRow("posting") << Step([](Db &db) {
            postStockMovements(db, {stockLine("J2", 1, 1, "0", "3"), stockLine("J2", 1, 2, "5", "0")});
        }) << moved;
        QTest::newRow("stock rows alone") << Step([](Db &db) {
            db.exec("update 仓库库存 set 数量=case when 仓库编号=1 then 7 else 9 end where 商品编号=1");
        }) << moved;
        // No row of the product's the price change could wait for.
        QTest::newRow("a new stock row") << Step([](Db &db) {
            db.exec("insert into 仓库库存(商品编号,仓库编号,数量) values (1,3,-5)");
        }) << QStringList{"1 1 10 200 0 0 1 1 200 100000 2000000", "2 1 4 80 0 0 1 1 80 40000 800000",
                          "3 1 -5 -100 1 -100 1 1 -100 -50000 -1000000"};
    }
    void priceAndStockAtOnce()
    {
        QFETCH(Step, stockWrite);
        QFETCH(QStringList, figures);
        StockValueDb f;
        postStockMovements(*f.db, {stockLine("J1", 1, 1, "10", "0"), stockLine("J1", 1, 2, "4", "0")});
        const test::WriteRace race = test::raceWrites(
            *f.db, [](Db &db) { db.exec("update 商品资料 set 平均价=20 where 商品编号=1"); },
            [&stockWrite](Db &db) {
                Transaction tx(db);
                stockWrite(db);
                tx.commit();
            });
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(race.saved);
        QCOMPARE(kept(*f.db), recount(*f.db));
        QCOMPARE(kept(*f.db), figures);
    }
};

TAVK_DB_TEST_CLASS(StockValueTest)
#include "stock_value_test.moc"
