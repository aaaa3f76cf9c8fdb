#include "platform/reader_lanes.h"

#include "platform/background_select.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

namespace tavk {

struct ReaderTask::Done {
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;

    void finish()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            finished = true;
        }
        ended.notify_all();
    }
};

namespace {

// A kept reader waits this long for its next select, then closes.
constexpr auto kIdleFor = std::chrono::minutes(3);
// At most this many are kept waiting, in all (a report reads on two).
constexpr int kMostIdle = 4;

using Job = std::function<void(const std::shared_ptr<Db> &)>;

struct Lane {
    DbParams params;
    Job job;                      // the next select, handed over under the pool's lock
    std::shared_ptr<ReaderTask::Done> done;
    bool quit = false;
    bool ended = false;  // its thread is done with the connection
    std::condition_variable wake;
};

struct Pool {
    std::mutex lock;
    std::condition_variable laneEnded;
    std::list<std::shared_ptr<Lane>> idle;  // the most recently used first
    int running = 0;                        // reader threads alive
};

// Never destroyed: a kept reader may still wait when the program's statics
// go; its thread then ends with the process, and the server ends its
// session.
Pool &pool()
{
    static Pool *p = new Pool;
    return *p;
}

bool sameSession(const DbParams &a, const DbParams &b)
{
    return a.engine == b.engine && a.file == b.file && a.host == b.host && a.port == b.port && a.user == b.user &&
           a.password == b.password && a.database == b.database;
}

void laneEnds(Pool &p, Lane *lane = nullptr)
{
    std::lock_guard<std::mutex> g(p.lock);
    --p.running;
    if (lane)
        lane->ended = true;
    p.laneEnded.notify_all();
}

// Runs one select after another on the lane's connection, opened for the
// first; keeps the connection while it is idle and sound.
void runLane(std::shared_ptr<Lane> lane)
{
    Pool &p = pool();
    std::shared_ptr<Db> db;
    std::unique_lock<std::mutex> g(p.lock);
    for (;;) {
        if (!lane->wake.wait_for(g, kIdleFor, [&] { return lane->job || lane->quit; })) {
            p.idle.remove(lane);
            break;
        }
        if (!lane->job)
            break;
        Job job = std::move(lane->job);
        std::shared_ptr<ReaderTask::Done> done = std::move(lane->done);
        lane->job = nullptr;
        g.unlock();

        if (!db)
            db = openReaderConnection(lane->params);
        job(db);
        // A select stopped half-way, or a session the server ended, leaves
        // nothing worth keeping.
        if (db && !db->idleForReuse())
            db.reset();

        g.lock();
        const bool keep = db && !lane->quit;
        if (keep) {
            p.idle.push_front(lane);
            while (int(p.idle.size()) > kMostIdle) {
                std::shared_ptr<Lane> oldest = p.idle.back();
                p.idle.pop_back();
                oldest->quit = true;
                oldest->wake.notify_one();
            }
        }
        // Back among the kept ones before the caller hears the select is
        // over, so its next select finds this connection.
        g.unlock();
        done->finish();
        g.lock();
        if (!keep)
            break;
    }
    g.unlock();
    db.reset();  // closed in the thread that opened it
    laneEnds(p, lane.get());
}

}  // namespace

ReaderTask &ReaderTask::operator=(ReaderTask &&other) noexcept
{
    if (this != &other) {
        if (joinable())
            join();
        m_done = std::move(other.m_done);
    }
    return *this;
}

ReaderTask::~ReaderTask()
{
    if (joinable())
        join();
}

void ReaderTask::join()
{
    if (!m_done)
        return;
    std::unique_lock<std::mutex> g(m_done->lock);
    m_done->ended.wait(g, [this] { return m_done->finished; });
    g.unlock();
    m_done.reset();
}

ReaderTask startOnReader(const DbParams &of, std::function<void(const std::shared_ptr<Db> &)> job)
{
    ReaderTask task;
    task.m_done = std::make_shared<ReaderTask::Done>();
    Pool &p = pool();

    std::lock_guard<std::mutex> g(p.lock);
    for (auto it = p.idle.begin(); it != p.idle.end(); ++it) {
        if (sameSession((*it)->params, of)) {
            std::shared_ptr<Lane> lane = *it;
            p.idle.erase(it);
            lane->job = std::move(job);
            lane->done = task.m_done;
            lane->wake.notify_one();
            return task;
        }
    }
    auto lane = std::make_shared<Lane>();
    lane->params = of;
    lane->job = std::move(job);
    lane->done = task.m_done;
    ++p.running;
    std::thread(runLane, lane).detach();
    return task;
}

void closeIdleReaders()
{
    Pool &p = pool();
    std::unique_lock<std::mutex> g(p.lock);
    const std::list<std::shared_ptr<Lane>> closing = std::move(p.idle);
    p.idle.clear();
    for (const std::shared_ptr<Lane> &lane : closing) {
        lane->quit = true;
        lane->wake.notify_one();
    }
    // Readers still at work (a list still open somewhere) end as their
    // selects do: only the kept ones are waited for.
    p.laneEnded.wait(g, [&closing] {
        for (const std::shared_ptr<Lane> &lane : closing)
            if (!lane->ended)
                return false;
        return true;
    });
}

int idleReaderCount()
{
    Pool &p = pool();
    std::lock_guard<std::mutex> g(p.lock);
    return int(p.idle.size());
}

struct ReaderSession::State {
    DbParams params;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::pair<Job, std::shared_ptr<ReaderTask::Done>>> jobs;
    bool quit = false;
    std::thread thread;

    void serve()
    {
        std::shared_ptr<Db> db;
        bool opened = false;
        std::unique_lock<std::mutex> g(lock);
        for (;;) {
            wake.wait(g, [this] { return quit || !jobs.empty(); });
            if (jobs.empty())
                break;
            auto [job, done] = std::move(jobs.front());
            jobs.pop_front();
            g.unlock();
            if (!opened) {
                db = openReaderConnection(params);
                opened = true;
            }
            job(db);
            done->finish();
            g.lock();
        }
        g.unlock();
        db.reset();  // closed in the thread that opened it
    }
};

ReaderSession::ReaderSession(const DbParams &of) : m_state(std::make_shared<State>())
{
    m_state->params = of;
    m_state->thread = std::thread([s = m_state] { s->serve(); });
}

ReaderSession::~ReaderSession()
{
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->quit = true;
    }
    m_state->wake.notify_one();
    m_state->thread.join();
}

ReaderTask ReaderSession::run(std::function<void(const std::shared_ptr<Db> &)> job)
{
    ReaderTask task;
    task.m_done = std::make_shared<ReaderTask::Done>();
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->jobs.emplace_back(std::move(job), task.m_done);
    }
    m_state->wake.notify_one();
    return task;
}

void ReaderSession::runAndWait(const std::function<void(Db &)> &job)
{
    QEventLoop loop;
    QObject waker;
    std::exception_ptr error;
    bool noConnection = false;
    std::atomic<bool> ended = false;
    ReaderTask task = run([&](const std::shared_ptr<Db> &db) {
        if (!db)
            noConnection = true;
        else {
            try {
                job(*db);
            } catch (...) {
                error = std::current_exception();
            }
        }
        ended = true;
        QMetaObject::invokeMethod(&waker, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    task.join();
    if (noConnection)
        throw DbError(QStringLiteral("无法打开读取数据的连接"), {}, DbError::Kind::CannotConnect);
    if (error)
        std::rethrow_exception(error);
}

}  // namespace tavk
