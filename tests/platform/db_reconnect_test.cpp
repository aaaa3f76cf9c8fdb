// A PostgreSQL session ended by the server (a restart, an administrator):
// outside a transaction the next statement opens it again; inside one the
// transaction fails as a whole and the next one works. Connection failures
// are told apart by asking the server.
#include "platform/db.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QRegularExpression>
#include <QTest>

using namespace tavk;

namespace {

// Ends db's session from another one and waits until the server has let it go.
void terminate(Db &db, Db &admin)
{
    const int pid = db.scalar("select pg_backend_pid()").toInt();
    admin.scalar("select pg_terminate_backend(:p)", {{"p", pid}});
    QTRY_VERIFY_WITH_TIMEOUT(admin.scalar("select count(*) from pg_stat_activity where pid=:p", {{"p", pid}}).toInt() == 0,
                             10000);
}

bool skipUnlessPg()
{
    return test::currentEngine() != DbEngine::Postgres;
}

}  // namespace

class DbReconnectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextStatementReconnects()
    {
        if (skipUnlessPg())
            QSKIP("PostgreSQL only");
        auto db = test::freshMainDb();
        auto admin = test::secondConnection(*db);
        int reconnects = 0;
        db->setReconnectHandler([&] { ++reconnects; });
        db->exec("create table r (id integer)");
        const int before = db->scalar("select pg_backend_pid()").toInt();

        terminate(*db, *admin);
        QCOMPARE(db->exec("insert into r values (1)"), 1);  // a write reconnects before it runs
        QCOMPARE(reconnects, 1);
        QVERIFY(db->scalar("select pg_backend_pid()").toInt() != before);
        // The new session is set up as the first one was.
        QCOMPARE(db->scalar("select current_setting('synchronous_commit')").toString(), QString("on"));
        QCOMPARE(db->scalar("select current_setting('DateStyle')").toString(), QString("ISO, YMD"));

        terminate(*db, *admin);
        QCOMPARE(db->select("select id from r").size(), 1);
        QCOMPARE(reconnects, 2);
        {
            terminate(*db, *admin);
            Transaction tr(*db);  // BEGIN is the first statement: reconnects too
            db->exec("insert into r values (2)");
            tr.commit();
        }
        QCOMPARE(admin->scalar("select count(*) from r").toInt(), 2);
    }

    void lostTransactionFailsWhole()
    {
        if (skipUnlessPg())
            QSKIP("PostgreSQL only");
        auto db = test::freshMainDb();
        auto admin = test::secondConnection(*db);
        db->exec("create table r (id integer)");
        try {
            Transaction tr(*db);
            db->exec("insert into r values (1)");
            terminate(*db, *admin);
            db->exec("insert into r values (2)");
            tr.commit();
            QFAIL("the transaction went on after its session was lost");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::ConnectionLost);
            QVERIFY2(e.message().contains("连接中断") && e.message().contains("已撤销"), qPrintable(e.message()));
            QVERIFY(!e.details().isEmpty());  // the server's own text, for the administrator
        }
        QVERIFY(!db->inTransaction());
        QCOMPARE(admin->scalar("select count(*) from r").toInt(), 0);
        // The same work again on a new session.
        Transaction tr(*db);
        db->exec("insert into r values (1)");
        db->exec("insert into r values (2)");
        tr.commit();
        QCOMPARE(admin->scalar("select count(*) from r").toInt(), 2);
    }

    // The server freed the kept statements with the session: nothing is
    // sent to free them on the dead one (each refusal would be a warning on
    // the console).
    void keptStatementsOfADeadSessionAreNotFreedOnIt()
    {
        if (skipUnlessPg())
            QSKIP("PostgreSQL only");
        QTest::failOnWarning(QRegularExpression("Unable to free statement"));
        auto db = test::freshMainDb();
        auto admin = test::secondConnection(*db);
        db->exec("create table r (id integer)");
        auto keepSome = [&](int from) {
            for (int i = from; i < from + 5; ++i) {
                db->exec("insert into r values (:a)", {{"a", i}});
                db->select("select id from r where id=:a", {{"a", i}});
                db->scalar("select count(*) from r where id<:a", {{"a", i}});
            }
        };
        keepSome(0);
        QVERIFY(db->cachedStatementCount() >= 3);
        // Between actions: the next read finds the session gone.
        terminate(*db, *admin);
        QCOMPARE(db->select("select id from r where id=:a", {{"a", 1}}).size(), 1);

        // Inside a transaction: the statement that meets the loss fails.
        keepSome(10);
        try {
            Transaction tr(*db);
            db->exec("insert into r values (:a)", {{"a", 100}});
            terminate(*db, *admin);
            db->exec("insert into r values (:a)", {{"a", 101}});
            tr.commit();
            QFAIL("the transaction went on after its session was lost");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::ConnectionLost);
        }
        // A read that loses the session is run again on a new one.
        keepSome(20);
        terminate(*db, *admin);
        QCOMPARE(db->scalar("select count(*) from r where id<:a", {{"a", 1000}}).toInt(), 15);
        // Closing frees nothing on a dead session either.
        keepSome(30);
        terminate(*db, *admin);
        db.reset();
    }

    void connectProblems()
    {
        if (skipUnlessPg())
            QSKIP("PostgreSQL only");
        auto db = test::freshMainDb();
        const DbParams good = db->params();
        struct Case {
            const char *name;
            DbParams params;
            ConnectProblem problem;
        };
        DbParams noServer = good, badPassword = good, noCatalog = good;
        noServer.port = 55498;  // nothing listens here
        badPassword.password = good.password + "x";
        noCatalog.database = "tavk_no_such_catalog";
        const Case cases[] = {{"stopped server", noServer, ConnectProblem::Unreachable},
                              {"wrong password", badPassword, ConnectProblem::Login},
                              {"missing catalog", noCatalog, ConnectProblem::CatalogMissing}};
        for (const Case &c : cases) {
            try {
                Db::open("reconnect_probe", c.params);
                QFAIL(c.name);
            } catch (const DbError &e) {
                QCOMPARE(e.kind(), DbError::Kind::CannotConnect);
                QVERIFY2(diagnoseConnectProblem(c.params, e.details()) == c.problem, c.name);
                QVERIFY2(!e.details().contains(badPassword.password), c.name);
            }
        }
    }

    void catalogNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folded");
        QTest::newRow("mixed case") << "ShopTwo" << "shoptwo";
        QTest::newRow("underscore") << " _shop_2 " << "_shop_2";
        QTest::newRow("digit first") << "2shop" << "";
        QTest::newRow("quote") << "shop\"; drop" << "";
        QTest::newRow("chinese") << "商店" << "";
        QTest::newRow("too long") << QString(64, 'a') << "";
    }
    void catalogNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folded);
        QCOMPARE(foldCatalogName(typed), folded);
    }
};

TAVK_DB_TEST_CLASS(DbReconnectTest)
#include "db_reconnect_test.moc"
