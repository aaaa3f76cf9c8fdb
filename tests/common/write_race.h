// Two workstations write at the same moment: the race test of every write
// whose deciding check runs inside its transaction.
#pragma once

#include "platform/db.h"
#include "tests/common/testdb.h"

#include <QString>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace tavk::test {

// What became of the second of two writes of one job made at once.
struct WriteRace {
    bool saved = false;
    QString refusal;  // the operator's text when refused
    QString error;    // anything else that went wrong
};

// Whether what the second write threw is the writer's refusal (then text
// gets the operator's message) rather than a fault.
using RefusalOf = std::function<bool(const std::exception &, QString *text)>;

// The writers that refuse with a DbError: the operator's text, no statement.
inline bool dbErrorRefusal(const std::exception &e, QString *text)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    if (!db || !db->sql().isEmpty() || db->kind() != DbError::Kind::Statement)
        return false;
    *text = db->message();
    return true;
}

// The writers that refuse with an exception type of their own.
template <class Refused> RefusalOf refusedBy()
{
    return [](const std::exception &e, QString *text) {
        const auto *r = dynamic_cast<const Refused *>(&e);
        if (r)
            *text = r->message();
        return r != nullptr;
    };
}

// Two workstations write the same job at the same moment. On PostgreSQL the
// first runs on the fixture's connection in a transaction left open, the
// second on its own session in a thread; the first commits once the second
// waits for a lock (or has finished). SQLite lets one writer in at a time:
// the second runs on another connection after the first.
inline WriteRace raceWrites(Db &db, const std::function<void(Db &)> &first, const std::function<void(Db &)> &second,
                            const RefusalOf &isRefusal = dbErrorRefusal)
{
    WriteRace race;
    auto runSecond = [&race, &second, &isRefusal](Db &on) {
        try {
            second(on);
            race.saved = true;
        } catch (const std::exception &e) {
            QString text;
            if (isRefusal(e, &text))
                race.refusal = text;
            else
                race.error = errorMessage(e);
        }
    };
    if (!db.isPostgres()) {
        first(db);
        DbPtr other = test::secondConnection(db);
        runSecond(*other);
        return race;
    }
    static int connections = 0;
    const QString name = QStringLiteral("write_race_%1").arg(++connections);
    const DbParams params = db.params();
    DbPtr watcher = test::secondConnection(db);
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> thread;
    {
        Transaction tx(db);
        first(db);
        thread.reset(QThread::create([&] {
            try {
                DbPtr other = Db::open(name, params);
                runSecond(*other);
            } catch (const std::exception &e) {
                race.error = errorMessage(e);
            }
            done = true;
        }));
        thread->start();
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(done.load() || watcher->scalar("select count(*) from pg_stat_activity where "
                                                                    "wait_event_type='Lock' and "
                                                                    "datname=current_database()")
                                                            .toInt() > 0,
                                     20000);
        }();
        tx.commit();
    }
    if (!thread->wait(20000))
        race.error = QStringLiteral("the second write never ended");
    return race;
}

}  // namespace tavk::test
