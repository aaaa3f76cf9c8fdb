#include "platform/background_select.h"
#include "platform/paged_select.h"
#include "platform/reader_lanes.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

DbPtr numberedRowsDb(int n)
{
    auto db = test::freshEmptyDb();
    db->exec("create table 读行 (编号 integer)");
    QVector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{i};
    db->insertRows("读行", {"编号"}, rows);
    return db;
}

// The server session a reader runs on, as seen from inside it.
int readerSession(const DbPtr &db)
{
    int pid = 0;
    BackgroundSelect::run(db, "select pg_backend_pid()", {}, [&](DbRows &&rows) {
        if (!rows.rows.isEmpty())
            pid = rows.rows[0][0].toInt();
    });
    return pid;
}

int sumOf(const DbPtr &db, const QString &sql)
{
    int sum = 0;
    BackgroundSelect::run(db, sql, {}, [&](DbRows &&rows) {
        for (const QVariantList &r : rows.rows)
            sum += r[0].toInt();
    });
    return sum;
}

}  // namespace

class ReaderLanesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { closeIdleReaders(); }
    void cleanup() { closeIdleReaders(); }

    // A reader's connection serves the next select of the same database;
    // it reads what was committed meanwhile.
    void aReaderServesTheNextSelect()
    {
        auto db = numberedRowsDb(10);
        if (!db->isPostgres()) {
            QCOMPARE(sumOf(db, "select 编号 from 读行"), 55);
            QCOMPARE(idleReaderCount(), 1);
            QCOMPARE(sumOf(db, "select 编号 from 读行"), 55);
            QCOMPARE(idleReaderCount(), 1);  // the kept reader served it
            // What the program commits meanwhile, the kept reader reads.
            db->exec("insert into 读行 (编号) values (11)");
            QCOMPARE(sumOf(db, "select 编号 from 读行"), 66);
            // Another data file is read by a reader of its own.
            auto other = numberedRowsDb(3);
            QCOMPARE(sumOf(other, "select 编号 from 读行"), 6);
            QCOMPARE(idleReaderCount(), 2);
            QCOMPARE(sumOf(db, "select 编号 from 读行"), 66);
            closeIdleReaders();
            QCOMPARE(idleReaderCount(), 0);
            return;
        }
        const int first = readerSession(db);
        QVERIFY(first != 0);
        QCOMPARE(idleReaderCount(), 1);
        QCOMPARE(readerSession(db), first);
        {
            // A list left open holds its reader: another select gets its own.
            PagedSelect pages(db, "select 编号 from 读行 order by 编号", {}, 2, 2);
            QCOMPARE(pages.next().size(), 2);
            const int beside = readerSession(db);
            QVERIFY(beside != 0);
            QVERIFY(beside != first);
        }
        QCOMPARE(readerSession(db), first);
        closeIdleReaders();
        QCOMPARE(idleReaderCount(), 0);
        // The server ends the session once it reads the goodbye.
        QTRY_COMPARE_WITH_TIMEOUT(db->scalar("select count(*) from pg_stat_activity where pid = :p", {{"p", first}}).toInt(), 0,
                                  10000);
    }

    // Whatever way the last select ended, the next one on a kept reader
    // reads its rows in full: a list dropped half-way (its cursor and
    // transaction gone), a failing statement, a session the server ended.
    void theNextSelectAfterAnyEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("list dropped half-way") << "dropped";
        QTest::newRow("failing select") << "failed";
        QTest::newRow("session ended by the server") << "terminated";
        QTest::newRow("list read to the end") << "read";
    }
    void theNextSelectAfterAnyEnd()
    {
        QFETCH(QString, end);
        auto db = numberedRowsDb(3000);
        if (end == "dropped") {
            PagedSelect pages(db, "select 编号 from 读行 order by 编号", {}, 100, 500);
            QCOMPARE(pages.next().size(), 100);
        } else if (end == "failed") {
            QVERIFY_THROWS_EXCEPTION(DbError, sumOf(db, "select 编号 from 没有的表"));
        } else if (end == "terminated") {
            if (!db->isPostgres())
                QSKIP("a SQLite file has no server to end a session");
            const int pid = readerSession(db);
            db->scalar("select pg_terminate_backend(:p)", {{"p", pid}});
            QTRY_COMPARE_WITH_TIMEOUT(db->scalar("select count(*) from pg_stat_activity where pid = :p", {{"p", pid}}).toInt(), 0,
                                      10000);
        } else {
            PagedSelect pages(db, "select 编号 from 读行", {}, 1000, 1000);
            while (pages.next().size() > 0) {
            }
        }
        QCOMPARE(sumOf(db, "select 编号 from 读行"), 3000 * 3001 / 2);
        PagedSelect again(db, "select 编号 from 读行 order by 编号", {}, 100, 500);
        DbRows first = again.next();
        QCOMPARE(first.size(), 100);
        QCOMPARE(first.rows[0][0].toInt(), 1);
        if (db->isPostgres())
            QCOMPARE(db->scalar("select count(*) from pg_stat_activity where pid <> pg_backend_pid() and datname = current_database() "
                                "and state like 'idle in transaction%' and query not like 'fetch%tavk_pieces'")
                         .toInt(),
                     0);
    }

    // However many selects ran at once, only a few readers are kept.
    void fewAreKept()
    {
        auto db = numberedRowsDb(50);
        {
            std::vector<std::unique_ptr<PagedSelect>> open;
            for (int i = 0; i < 7; ++i) {
                open.push_back(std::make_unique<PagedSelect>(db, "select 编号 from 读行 order by 编号", DbParamList{}, 10, 10));
                QCOMPARE(open.back()->next().size(), 10);
            }
        }
        QVERIFY(idleReaderCount() <= 4);
        if (db->isPostgres())
            QTRY_VERIFY_WITH_TIMEOUT(db->scalar("select count(*) from pg_stat_activity where pid <> pg_backend_pid() "
                                                "and datname = current_database()")
                                             .toInt() <= 4,
                                     10000);
    }
};

TAVK_DB_TEST_CLASS(ReaderLanesTest)
#include "reader_lanes_test.moc"
