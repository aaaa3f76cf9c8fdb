/*
 * Runs the database layer against the engine of the current test run and checks that callers see
 * the same behaviour on SQLite and PostgreSQL. SQL goes in with named placeholders, which are
 * rewritten to positional ones and bound from name and value pairs; prepared statements are kept
 * per text and used again. The tests cover that path, then transactions, bulk inserts and the
 * errors that come back. Those that touch a database each start from a fresh empty one, so table
 * names may repeat between them.
 */
#include "platform/db.h"
#include "platform/money.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>
#include <functional>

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
        // The names are listed once per occurrence, not once per name: each ? takes its own value
        // by position, so a repeated :a has to be bound twice.
        QTest::newRow("repeat") << "x=:a or y=:a" << "x=? or y=?" << QStringList{"a", "a"};
        QTest::newRow("quoted") << "name=':a' and c=:c" << "name=':a' and c=?" << QStringList{"c"};
        // The doubled quote does not end the literal, so :x is still text and only :d becomes a
        // placeholder.
        QTest::newRow("escaped quote") << "n='it''s :x' and d=:d" << "n='it''s :x' and d=?" << QStringList{"d"};
        // A double colon is a PostgreSQL cast; neither colon may start a placeholder called text.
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
        // Holds a quote, both LIKE wildcards, double quotes and non-ASCII text, so any step that
        // pasted the value into the SQL or changed its encoding would show up below.
        const QString nasty = "O'Brien %_ \"x\" 中文";
        db->exec("insert into 测试 (编号,名称,金额,日期,标志) values (:a,:b,:c,:d,:e)",
                 {{"a", 1}, {"b", nasty}, {"c", Money::parse("1234.5678")->toVariant()},
                  {"d", QDateTime(QDate(2026, 3, 1), QTime(13, 45, 7))}, {"e", true}});
        auto rows = db->select("select 编号,名称,金额,日期,标志 from 测试 where 名称=:a", {{"a", nasty}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "名称").toString(), nasty);
        QCOMPARE(Money::fromVariant(rows.value(0, "金额")), *Money::parse("1234.5678"));
        QCOMPARE(rows.value(0, "日期").toDateTime().toString("yyyy-MM-dd HH:mm:ss"), QString("2026-03-01 13:45:07"));
        // The value was bound as the bool true; the smallint column must give it back as 1.
        QCOMPARE(rows.value(0, "标志").toInt(), 1);
        // A LIKE with a quote and a percent sign in the bound text.
        QCOMPARE(db->scalar("select count(*) from 测试 where 名称 like :a", {{"a", QString("%O'Brien %%")}}).toInt(), 1);
    }

    // A date saved as a date and found again by a range given as dates.
    void dateBetween()
    {
        // Row 1 lies one second before the lower bound. Row 2 was saved as a bare date and equals
        // the bound, so both must take a form that compares as equal. Row 3, at 08:00 on the last
        // day, is inside only because the upper bound carries 23:59:59; midnight of that day would
        // leave it out. That makes 2.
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
        // A hundred steps of 0.1 must give exactly 10. Added up in binary floating point they miss
        // it by a tiny amount, so each update rounds to the four places of the column before the
        // error can grow.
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
            // Leaving the scope without a commit rolls the insert back, so the count below is 0.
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
                // The commit of a joined transaction makes nothing permanent; the outer one still
                // decides. Row 3 therefore disappears together with row 2 when the outer one
                // fails.
                inner.commit();
            }
            // The exception skips the commit, and unwinding destroys the outer transaction before
            // the handler is entered. By the time of the count the rollback is done and the
            // connection is free for the next transaction.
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
        // A placeholder without a value, here :b, is an error and is not silently bound as null.
        QVERIFY_THROWS_EXCEPTION(DbError, db->exec("select :a, :b", {{"a", 1}}));
    }

    // Statements are kept per SQL text: running one again binds new values
    // into the kept statement, and one that failed is prepared afresh.
    void keptStatements()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table k (a integer, b varchar(20))");
        const QString insert = "insert into k (a,b) values (:a,:b)";
        for (int i = 0; i < 5; ++i)
            db->exec(insert, {{"a", i}, {"b", QString("第%1行").arg(i)}});
        QCOMPARE(db->scalar("select count(*) from k").toInt(), 5);
        QCOMPARE(db->select("select b from k where a=:a", {{"a", 3}}).value(0, "b").toString(), QString("第3行"));
        QCOMPARE(db->select("select b from k where a=:a", {{"a", 4}}).value(0, "b").toString(), QString("第4行"));
        // Running a known text with new values must not add an entry to the cache.
        const int kept = db->cachedStatementCount();
        db->exec(insert, {{"a", 9}, {"b", "x"}});
        QCOMPARE(db->cachedStatementCount(), kept);

        // A failure inside a transaction rolls back as before; the statement
        // works again afterwards.
        db->exec("create unique index k_a on k (a)");
        {
            Transaction tr(*db);
            db->exec(insert, {{"a", 10}, {"b", "y"}});
            // On PostgreSQL a failed statement aborts the transaction, so nothing more is run
            // before the scope ends. The rollback also takes the first row with a=10, which frees
            // the key for the insert after it.
            QVERIFY_THROWS_EXCEPTION(DbError, db->exec(insert, {{"a", 10}, {"b", "z"}}));
        }
        QCOMPARE(db->scalar("select count(*) from k where a=10").toInt(), 0);
        // Same text as the one that just failed: it must work again and not hand back the old
        // error.
        db->exec(insert, {{"a", 10}, {"b", "w"}});
        QCOMPARE(db->scalar("select b from k where a=10").toString(), QString("w"));

        // A kept select sees a changed table.
        QCOMPARE(db->select("select * from k where a=:a", {{"a", 3}}).columns.size(), 2);
        // The select above was kept while the table had two columns. The same text must now report
        // three, with c = 3*2 = 6 for the row a=3; a stale column list would lose c.
        db->exec("alter table k add column c integer");
        db->exec("update k set c=a*2");
        const DbRows wide = db->select("select * from k where a=:a", {{"a", 3}});
        QCOMPARE(wide.columns.size(), 3);
        QCOMPARE(wide.value(0, "c").toInt(), 6);

        db->dropCachedStatements();
        QCOMPARE(db->cachedStatementCount(), 0);
        // Running a statement after the cache was emptied prepares it anew. The rows are the five
        // from the loop plus a=9 and a=10.
        QCOMPARE(db->scalar("select count(*) from k").toInt(), 7);
    }

    // PostgreSQL: one PREPARE per text for the whole connection, not one
    // per execution.
    void postgresPreparesOnce()
    {
        auto db = test::freshEmptyDb();
        if (!db->isPostgres())
            QSKIP("PostgreSQL only");
        db->exec("create table k (a integer)");
        for (int i = 0; i < 4; ++i)
            db->exec("insert into k (a) values (:a)", {{"a", i}});
        // The view pg_prepared_statements lists what the current session holds, so it has to be
        // asked on this same connection. The pattern is bound, which keeps the searched text out
        // of this query's own statement; otherwise the query could count itself.
        QCOMPARE(db->scalar("select count(*) from pg_prepared_statements where statement like :p",
                            {{"p", "%insert into k (a) values%"}}).toInt(), 1);
    }

    // Multi-row inserts: chunks of every size, nulls, quotes and money.
    void insertRows()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table r (n integer, t varchar(20), m numeric(19,4), d timestamp)");
        QVector<QVariantList> rows;
        // Every third text is null, from i=0 to i=99, which gives the 34 nulls counted below. Row
        // 98 has a text with quotes and wildcards, and row 99 checks the money of the last row.
        for (int i = 0; i < 100; ++i)
            rows.append({i, i % 3 ? QVariant(QString("O'B \"%1\" %_").arg(i)) : QVariant(),
                         Money::fromString(QString("%1.2345").arg(i)).toVariant(), QString("2024-01-02 03:04:05")});
        QCOMPARE(db->insertRows("r", {"n", "t", "m", "d"}, rows), 100);
        QCOMPARE(db->scalar("select count(*) from r").toInt(), 100);
        QCOMPARE(db->scalar("select count(*) from r where t is null").toInt(), 34);
        QCOMPARE(db->scalar("select t from r where n=98").toString(), QString("O'B \"98\" %_"));
        QCOMPARE(Money::fromVariant(db->scalar("select m from r where n=99")), test::M("99.2345"));
        // Edge cases: columns that are not named may be left out, an empty list writes nothing and
        // returns 0, and a row with fewer values than columns is refused.
        QCOMPARE(db->insertRows("r", {"n"}, {{1000}}), 1);
        QCOMPARE(db->insertRows("r", {"n"}, {}), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, db->insertRows("r", {"n", "t"}, {{1}}));
    }

    // A value a unique key already holds: either engine's refusal becomes
    // one kind of error naming the key's columns and, where the server or
    // the statement tells it, the value, in a Chinese text without the
    // server's words. Inside a transaction it rolls back like any failure.
    void uniqueRefusalNamesTheTakenValue()
    {
        auto db = test::freshEmptyDb();
        const bool pg = db->isPostgres();
        // Three separate keys can refuse a write here: id, 单号, and the pair of a and b. The not
        // null on 名称 serves the last check, a refusal that is no key violation.
        db->exec("create table 键 (id integer primary key, 单号 varchar(20) unique, 名称 varchar(20) not null, "
                 "a integer, b integer, unique (a, b))");
        db->exec("insert into 键 (id,单号,名称,a,b) values (1,'S1','甲',1,1), (2,'S2','乙',1,2)");
        struct Case {
            const char *name;
            std::function<void()> write;
            QString columns;
            QString value;  // empty: the text names the columns only
        };
        // PostgreSQL reports the taken value itself. On SQLite it has to be found in the
        // statement's bound values, which these cases expect for a single column in a single row;
        // for the pair of columns and for many rows the expected value is empty there.
        const QVector<Case> cases = {
            {"insert", [&] { db->exec("insert into 键(id,单号,名称) values(:a,:b,:c)", {{"a", 3}, {"b", "S1"}, {"c", "丙"}}); },
             "单号", "S1"},
            {"update", [&] { db->exec("update 键 set 名称=:n, 单号=:b where id=:a", {{"a", 2}, {"b", "S1"}, {"n", "乙"}}); },
             "单号", "S1"},
            {"primary key", [&] { db->exec("insert into 键 (id, 名称) values (:a, :c)", {{"a", 2}, {"c", "丁"}}); }, "id", "2"},
            {"two columns", [&] { db->exec("insert into 键(id,名称,a,b) values(:a,:c,:x,:y)", {{"a", 4}, {"c", "戊"}, {"x", 1}, {"y", 2}}); },
             "a, b", pg ? "1, 2" : ""},
            {"many rows", [&] { db->insertRows("键", {"id", "单号", "名称"}, {{5, "S5", "己"}, {6, "S2", "庚"}}); }, "单号",
             pg ? "S2" : ""},
            {"in a transaction",
             [&] {
                 // The second insert collides with S7 from the first one, not with a row that was
                 // there before. Both must be gone afterwards, or the final count would not be 2.
                 Transaction tx(*db);
                 db->exec("insert into 键(id,单号,名称) values(:a,:b,:c)", {{"a", 7}, {"b", "S7"}, {"c", "辛"}});
                 db->exec("insert into 键(id,单号,名称) values(:a,:b,:c)", {{"a", 8}, {"b", "S7"}, {"c", "壬"}});
                 tx.commit();
             },
             "单号", "S7"},
        };
        for (const Case &c : cases) {
            try {
                c.write();
                QFAIL(qPrintable(QString("%1: written").arg(c.name)));
            } catch (const DbError &e) {
                const QString what = QString("%1: %2 / %3").arg(c.name, e.message(), e.details());
                QVERIFY2(e.kind() == DbError::Kind::UniqueViolation, qPrintable(what));
                QVERIFY2(!e.isConnectionError(), qPrintable(what));
                QCOMPARE(e.keyTable(), QString("键"));
                QCOMPARE(e.keyColumns(), c.columns);
                QCOMPARE(e.keyValue(), c.value);
                QCOMPARE(errorMessage(e), e.message());
                QString named = c.columns;
                // keyColumns separates names with a comma, the message with the Chinese list mark:
                // "a, b" is shown as a、b. With a value the text reads 单号“S1”已被占用, without one
                // 该a、b已被占用.
                named.replace(", ", "、");
                QVERIFY2(e.message().contains(c.value.isEmpty() ? "该" + named + "已被占用"
                                                                 : named + "“" + c.value + "”已被占用"),
                         qPrintable(what));
                // The last entry catches constraint names, which PostgreSQL builds by default from
                // the table name and an underscore, such as 键_单号_key. The bare table name is not
                // forbidden.
                for (const char *server : {"duplicate", "UNIQUE", "constraint", "键_"})
                    QVERIFY2(!e.message().contains(server), qPrintable(what));
                QVERIFY2(!e.details().isEmpty(), qPrintable(what));
            }
        }
        // No refused write may leave anything behind, including row 5 of the bulk insert, whose
        // own values were free.
        QCOMPARE(db->scalar("select count(*) from 键").toInt(), 2);
        QCOMPARE(db->scalar("select 单号 from 键 where id=2").toString(), QString("S2"));
        // Other refusals stay plain statement errors.
        try {
            db->exec("insert into 键 (id, 名称) values (9, null)");
            QFAIL("a null name was written");
        } catch (const DbError &e) {
            // Error handling that offers another key value depends on this kind staying apart from
            // UniqueViolation.
            QVERIFY(e.kind() == DbError::Kind::Statement);
        }
    }

    void likeMatchesAlikeOnBothEngines()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table p (n varchar(20), k integer)");
        db->exec("insert into p values ('ABC', 1205)");
        QCOMPARE(db->scalar("select count(*) from p where n like :a", {{"a", "%B%"}}).toInt(), 1);
        // SQLite's LIKE ignores ASCII case by default and PostgreSQL's does not; the lower-case b
        // must find nothing on either.
        QCOMPARE(db->scalar("select count(*) from p where n like :a", {{"a", "%b%"}}).toInt(), 0);
        // PostgreSQL has no LIKE for integers, so the number is cast to text first; 1205 then
        // matches 12%.
        QCOMPARE(db->scalar("select count(*) from p where cast(k as varchar(20)) like :a", {{"a", "12%"}}).toInt(), 1);
    }
};

TAVK_DB_TEST_CLASS(DbTest)
#include "db_test.moc"
