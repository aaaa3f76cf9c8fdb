// What a commit promises: on the data file it is on disk when it returns,
// a process killed right after it loses nothing, and copies of a data file
// carry its write-ahead log. On PostgreSQL the program's session never
// answers a commit before the server has it.
#include "platform/db.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavk;

namespace {

const char *const kHeader = "insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号) "
                            "values (:a,'2026-12-13',7,1,5,1,'-')";
const char *const kLine = "insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格,订单号) values (:a,:p,11,2,9,'-')";

}  // namespace

class DbDurabilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commitsWaitForTheDisk()
    {
        if (test::currentEngine() == DbEngine::Postgres) {
            // The test server itself answers early (synchronous_commit=off):
            // the program's session must not.
            auto db = test::freshMainDb();
            QCOMPARE(db->scalar("select current_setting('synchronous_commit')").toString(), QString("on"));
            return;
        }
        auto main = test::freshMainDb();
        QCOMPARE(main->scalar("PRAGMA synchronous").toInt(), 2);  // FULL
        QCOMPARE(main->scalar("PRAGMA journal_mode").toString(), QString("wal"));
        // The local file may lose its last commit, the main file it sees may not.
        DbParams p = DbParams::sqlite(test::tempDir() + "/durable_local.db");
        p.durableCommits = false;
        p.attach = {{"maindb", main->params().file}};
        auto local = Db::open("durable_local", p);
        QCOMPARE(local->scalar("PRAGMA main.synchronous").toInt(), 1);  // NORMAL
        QCOMPARE(local->scalar("PRAGMA maindb.synchronous").toInt(), 2);
    }

    // A writer saves a bill and is killed the moment its commit returns,
    // before it can close anything: a fresh connection reads the bill from
    // the file and its log.
    void savedBillSurvivesAKilledWriter()
    {
        if (test::currentEngine() == DbEngine::Postgres)
            QSKIP("the data file is SQLite");
        const QString file = test::freshMainDb()->params().file;
        {
            // Keep the log: nothing of the bill may reach the file by a checkpoint.
            auto keep = Db::open("durable_keep", DbParams::sqlite(file));
            keep->execScript("PRAGMA wal_autocheckpoint=0;");
            int ready[2];
            QVERIFY(::pipe(ready) == 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(ready[0]);
                try {
                    auto db = Db::open("durable_writer", DbParams::sqlite(file));
                    db->execScript("PRAGMA wal_autocheckpoint=0;");
                    Transaction tr(*db);
                    db->exec(kHeader, {{"a", "J03202612131001"}});
                    for (int p = 1; p <= 3; ++p)
                        db->exec(kLine, {{"a", "J03202612131001"}, {"p", p}});
                    tr.commit();
                    char ok = 1;
                    (void)!::write(ready[1], &ok, 1);
                } catch (...) {
                }
                ::raise(SIGKILL);
                ::_exit(3);
            }
            ::close(ready[1]);
            char ok = 0;
            const bool saved = ::read(ready[0], &ok, 1) == 1 && ok == 1;
            ::close(ready[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY(saved);
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            QVERIFY(QFileInfo(file + "-wal").size() > 0);
        }
        auto fresh = Db::open("durable_reader", DbParams::sqlite(file));
        QCOMPARE(fresh->scalar("select count(*) from 进货主表 where 进货单号='J03202612131001'").toInt(), 1);
        QCOMPARE(fresh->scalar("select count(*) from 进货明细 where 单号='J03202612131001'").toInt(), 3);
    }

    // A copy taken while the newest commits are still only in the log has
    // them; an existing file is never overwritten.
    void copyCarriesTheLog()
    {
        if (test::currentEngine() == DbEngine::Postgres)
            QSKIP("the data file is SQLite");
        auto db = test::freshMainDb();
        db->execScript("PRAGMA wal_autocheckpoint=0;");
        db->exec(kHeader, {{"a", "J03202612131002"}});
        QVERIFY(QFileInfo(db->params().file + "-wal").size() > 0);
        const QString copy = test::tempDir() + "/copy_of_main.db";
        db->copyTo(copy);
        auto read = Db::open("durable_copy", DbParams::sqlite(copy));
        QCOMPARE(read->scalar("select count(*) from 进货主表 where 进货单号='J03202612131002'").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, db->copyTo(copy));
    }
};

TAVK_DB_TEST_CLASS(DbDurabilityTest)
#include "db_durability_test.moc"
