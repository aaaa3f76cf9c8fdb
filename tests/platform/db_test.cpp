#include "platform/db.h"
#include "platform/money.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

class DbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from t where a=:a and b=:b" << "select * from t where a=? and b=?" << QStringList{"a", "b"};
        QTest::newRow("repeat") << "x=:a or y=:a" << "x=? or y=?" << QStringList{"a", "a"};
        QTest::newRow("quoted") << "name=':a' and c=:c" << "name=':a' and c=?" << QStringList{"c"};
        QTest::newRow("escaped quote") << "n='it''s :x' and d=:d" << "n='it''s :x' and d=?" << QStringList{"d"};
        QTest::newRow("cast") << "select x::text from t where y=:y" << "select x::text from t where y=?" << QStringList{"y"};
        QTest::newRow("chinese") << "select * from 商品资料 where 品名=:a" << "select * from 商品资料 where 品名=?" << QStringList{"a"};
        QTest::newRow("time literal") << "select '12:30:00'" << "select '12:30:00'" << QStringList{};
    }
    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rewritten);
        QFETCH(QStringList, names);
        QStringList got;
        QCOMPARE(rewritePlaceholders(sql, &got), rewritten);
        QCOMPARE(got, names);
    }

    void roundTripValues()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table 测试 (编号 integer, 名称 varchar(20), 金额 numeric(19,4), 日期 timestamp, 标志 smallint not null default 0)");
        const QString nasty = "O'Brien %_ \"x\" 中文";
        db->exec("insert into 测试 (编号,名称,金额,日期,标志) values (:a,:b,:c,:d,:e)",
                 {{"a", 1}, {"b", nasty}, {"c", Money::parse("1234.5678")->toVariant()},
                  {"d", QDateTime(QDate(2026, 3, 1), QTime(13, 45, 7))}, {"e", true}});
        auto rows = db->select("select 编号,名称,金额,日期,标志 from 测试 where 名称=:a", {{"a", nasty}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "名称").toString(), nasty);
        QCOMPARE(Money::fromVariant(rows.value(0, "金额")), *Money::parse("1234.5678"));
        QCOMPARE(rows.value(0, "日期").toDateTime().toString("yyyy-MM-dd HH:mm:ss"), QString("2026-03-01 13:45:07"));
        QCOMPARE(rows.value(0, "标志").toInt(), 1);
        // A LIKE with a quote and a percent sign in the bound text.
        QCOMPARE(db->scalar("select count(*) from 测试 where 名称 like :a", {{"a", QString("%O'Brien %%")}}).toInt(), 1);
    }

    // A date saved as a date and found again by a range given as dates.
    void dateBetween()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table d (id integer, 日期 timestamp)");
        db->exec("insert into d values (1, :a)", {{"a", QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59))}});
        db->exec("insert into d values (2, :a)", {{"a", QDate(2026, 2, 1)}});
        db->exec("insert into d values (3, :a)", {{"a", QDateTime(QDate(2026, 2, 28), QTime(8, 0))}});
        auto n = db->scalar("select count(*) from d where 日期 between :a and :b",
                            {{"a", QDate(2026, 2, 1)}, {"b", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))}});
        QCOMPARE(n.toInt(), 2);
    }

    void moneyAccumulatesExactly()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table m (id integer, x numeric(19,4) not null default 0)");
        db->exec("insert into m (id) values (1)");
        for (int i = 0; i < 100; ++i)
            db->exec("update m set x = round(x + :a, 4) where id=1", {{"a", Money::parse("0.1")->toVariant()}});
        QCOMPARE(Money::fromVariant(db->scalar("select x from m")), Money(10));
    }

    void transactionRollsBackUnlessCommitted()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table t (id integer primary key)");
        {
            Transaction tr(*db);
            db->exec("insert into t values (1)");
        }
        QCOMPARE(db->scalar("select count(*) from t").toInt(), 0);
        try {
            Transaction tr(*db);
            db->exec("insert into t values (2)");
            {
                Transaction inner(*db);  // joins the outer one
                db->exec("insert into t values (3)");
                inner.commit();
            }
            db->exec("insert into t values (2)");  // duplicate key
            tr.commit();
            QFAIL("duplicate key accepted");
        } catch (const DbError &) {
        }
        QCOMPARE(db->scalar("select count(*) from t").toInt(), 0);
        QVERIFY(!db->inTransaction());
        {
            Transaction tr(*db);
            db->exec("insert into t values (4)");
            tr.commit();
        }
        QCOMPARE(db->scalar("select count(*) from t").toInt(), 1);
    }

    void errorsCarryTheStatement()
    {
        auto db = test::freshEmptyDb();
        try {
            db->select("select * from 不存在的表");
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(e.sql().contains("不存在的表"));
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY_THROWS_EXCEPTION(DbError, db->exec("select :a, :b", {{"a", 1}}));
    }

    void likeMatchesAlikeOnBothEngines()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table p (n varchar(20), k integer)");
        db->exec("insert into p values ('ABC', 1205)");
        QCOMPARE(db->scalar("select count(*) from p where n like :a", {{"a", "%B%"}}).toInt(), 1);
        QCOMPARE(db->scalar("select count(*) from p where n like :a", {{"a", "%b%"}}).toInt(), 0);
        QCOMPARE(db->scalar("select count(*) from p where cast(k as varchar(20)) like :a", {{"a", "12%"}}).toInt(), 1);
    }
};

TAVK_DB_TEST_CLASS(DbTest)
#include "db_test.moc"
