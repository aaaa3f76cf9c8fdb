#include "platform/paged_select.h"
#include "platform/money.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace tavk;

namespace {

DbPtr countedRowsDb(int n)
{
    auto db = test::freshEmptyDb();
    db->exec("create table 页行 (编号 integer, 名称 varchar(20), 金额 numeric(19,4))");
    QVector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{i, QStringLiteral("行%1").arg(i), Money::fromString(QStringLiteral("%1.5").arg(i)).toVariant()};
    db->insertRows("页行", {"编号", "名称", "金额"}, rows);
    return db;
}

const char *const kPagedSelect = "select 编号,名称,金额 from 页行 where 编号 >= :a order by 编号 desc";

}  // namespace

class PagedSelectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows come a piece per call, the first one small, and together are
    // exactly what a plain select reads; the end is known from a short piece,
    // or from an empty one when the rows fill the last piece exactly.
    void piecesAsAsked_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<bool>>("endAfter");
        QTest::addColumn<bool>("firstRowsSoon");
        for (const bool soon : {true, false}) {
            // Without a cursor (PostgreSQL): the same pieces.
            const char *way = soon ? "" : ", read whole";
            QTest::addRow("several pieces, a short last%s", way)
                << 1 << QList<int>{100, 500, 500, 134} << QList<bool>{false, false, false, true} << soon;
            QTest::addRow("the rows fill the last piece%s", way)
                << 135 << QList<int>{100, 500, 500, 0} << QList<bool>{false, false, false, true} << soon;
            // (After a full last piece the end may or may not be known yet:
            // the reader may already have found no more rows.)
            QTest::addRow("fewer than the first piece%s", way) << 1200 << QList<int>{35} << QList<bool>{true} << soon;
            QTest::addRow("no row%s", way) << 5000 << QList<int>{0} << QList<bool>{true} << soon;
        }
    }
    void piecesAsAsked()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<bool>, endAfter);
        QFETCH(bool, firstRowsSoon);
        auto db = countedRowsDb(1234);
        const DbParamList params{{"a", from}};
        PagedSelect pages(db, kPagedSelect, params, 100, 500, firstRowsSoon);
        DbRows all;
        for (int i = 0; i < sizes.size(); ++i) {
            // (The empty piece after a full last one: the reader may have
            // found the end already.)
            if (!(i > 0 && i + 1 == sizes.size() && sizes.last() == 0))
                QVERIFY(!pages.atEnd());
            DbRows piece = pages.next();
            QCOMPARE(piece.size(), sizes[i]);
            if (i == 0)
                QCOMPARE(piece.columns.size(), 3);
            all.rows << piece.rows;
            const bool fullLast = i + 2 == sizes.size() && sizes.last() == 0;
            if (!fullLast)
                QCOMPARE(pages.atEnd(), endAfter[i]);
        }
        QCOMPARE(pages.next().size(), 0);
        const DbRows plain = db->select(kPagedSelect, params);
        QCOMPARE(all.rows.size(), plain.rows.size());
        for (int r = 0; r < plain.size(); ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(all.rows[r][c].toString(), plain.rows[r][c].toString());
    }

    // Held, each piece is read when asked for: an ask wakes the held
    // reader (none waits for ever) and each piece is read once (counted on
    // the reader); let go, the reader reads the next piece unasked. The
    // rows are those of the select, in its order.
    void heldReadsNoPieceAhead()
    {
        auto db = countedRowsDb(1234);
        PagedSelect pages(db, kPagedSelect, {{"a", 1}}, 100, 300);
        pages.holdAhead(true);
        std::atomic<int> read{0};
        QList<int> numbers;
        const auto take = [&] {
            const DbRows piece = pages.next();
            for (const QVariantList &row : piece.rows)
                numbers << row[0].toInt();
            return piece.size();
        };
        QCOMPARE(take(), 100);
        // Given now, the count starts with the second piece: held, the
        // reader has not read it yet.
        pages.setPieceWork([&read](DbRows &) { ++read; });
        for (int asked = 1; asked <= 2; ++asked) {
            QCOMPARE(take(), 300);
            QCOMPARE(read.load(), asked);
        }
        pages.holdAhead(false);
        QTRY_COMPARE_WITH_TIMEOUT(read.load(), 3, 10000);
        QCOMPARE(take(), 300);
        QCOMPARE(take(), 234);
        QVERIFY(pages.atEnd());
        QCOMPARE(numbers.size(), 1234);
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], 1234 - i);
    }

    // Dropped half-way, the reader lets go of its statement at once: the
    // caller's connection writes the table and, on the server, no statement
    // or transaction of the reader is left. While a piece waits to be taken
    // the PostgreSQL reader runs no statement: it fetches from a cursor.
    // Read without one, its statement is cancelled.
    void droppedHalfWay_data()
    {
        QTest::addColumn<bool>("firstRowsSoon");
        QTest::newRow("through a cursor") << true;
        QTest::newRow("read whole") << false;
    }
    void droppedHalfWay()
    {
        QFETCH(bool, firstRowsSoon);
        auto db = countedRowsDb(30000);
        const QString readers = "select count(*) from pg_stat_activity where pid <> pg_backend_pid() and datname = current_database() "
                                "and state <> 'idle' and (query like '%from 页行%' or query like '%tavk_pieces%')";
        {
            PagedSelect pages(db, kPagedSelect, {{"a", 1}}, 100, 500, firstRowsSoon);
            QCOMPARE(pages.next().size(), 100);
            QCOMPARE(pages.next().size(), 500);
            if (db->isPostgres() && firstRowsSoon)
                QTRY_COMPARE_WITH_TIMEOUT(db->scalar("select count(*) from pg_stat_activity where pid <> pg_backend_pid() and datname = current_database() "
                                                     "and state = 'idle in transaction' and query like 'fetch%tavk_pieces'")
                                              .toInt(),
                                          1, 10000);
        }
        db->exec("delete from 页行 where 编号 > 10");
        QCOMPARE(db->scalar("select count(*) from 页行").toInt(), 10);
        if (db->isPostgres())
            QCOMPARE(db->scalar(readers).toInt(), 0);
        // A reader dropped before its first piece was asked for.
        { PagedSelect unread(db, kPagedSelect, {{"a", 1}}); }
        QCOMPARE(db->scalar("select count(*) from 页行").toInt(), 10);
    }

    // Readers of several threads run statements at the same time as the
    // caller's connection: each keeps its own prepared statements apart.
    void connectionsOfSeveralThreadsAtOnce()
    {
        auto db = countedRowsDb(50);
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&db, &wrong, t] {
                // Opened and closed over and over, as readers come and go.
                for (int i = 0; i < 60; ++i) {
                    auto own = Db::open(QStringLiteral("paged_thread_%1_%2").arg(t).arg(i), db->params());
                    for (int k = 0; k < 5; ++k) {
                        const QString sql = QStringLiteral("select count(*) + %1 from 页行 where 编号 <= :a").arg(k);
                        if (own->scalar(sql, {{"a", 10}}).toInt() != 10 + k)
                            ++wrong;
                    }
                }
            });
        for (int i = 0; i < 300; ++i)
            QCOMPARE(db->scalar(QStringLiteral("select count(*) - %1 from 页行").arg(i)).toInt(), 50 - i);
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }

    // A failing select throws its database error at the first piece; the
    // caller's connection goes on.
    void aFailingSelect()
    {
        auto db = countedRowsDb(10);
        PagedSelect pages(db, "select * from 没有的表", {});
        QVERIFY_THROWS_EXCEPTION(DbError, pages.next());
        QVERIFY(pages.atEnd());
        QCOMPARE(db->scalar("select count(*) from 页行").toInt(), 10);
    }
};

TAVK_DB_TEST_CLASS(PagedSelectTest)
#include "paged_select_test.moc"
