#include "platform/paged_select.h"

#include "platform/background_select.h"
#include "platform/reader_lanes.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace tavk {

// Shared by the reader thread and the owner; the thread holds its own
// reference, so nothing it touches goes away before it ends.
struct PagedSelect::State {
    DbPtr db;
    std::shared_ptr<ReaderSession> session;
    QString sql;
    QString lead;  // the first rows found another way (Db::selectInPieces)
    DbParamList params;
    int first = 500;
    int piece = 2000;
    bool firstRowsSoon = true;

    std::mutex lock;
    std::condition_variable taken;  // the reader waits here for its piece to be taken
    std::deque<DbRows> ready;
    bool started = false;
    bool finished = false;  // the reader has nothing more to give
    bool stop = false;
    bool lastSeen = false;  // a piece shorter than asked was handed out
    int handed = 0;         // pieces handed out
    int pushed = 0;         // pieces the reader has read
    int asked = 0;          // calls of next()
    bool held = false;      // read no piece before it is asked for (holdAhead)
    std::exception_ptr error;
    std::function<void()> cancel;  // stops the reader's statement (set while it runs)
    std::function<void()> wake;    // wakes the owner waiting in next()
    std::shared_ptr<const std::function<void(DbRows &)>> work;  // done to each piece read
    int rowRoom = 0;
    ReaderTask reader;

    void readHere();
    void startReader();
};


// On the owner's own connection: every row at once, in the same pieces.
void PagedSelect::State::readHere()
{
    std::deque<DbRows> got;
    db->selectInPieces(sql, params, first, piece, [&](DbRows &&rows) {
        got.push_back(std::move(rows));
        return true;
    });
    std::lock_guard<std::mutex> g(lock);
    ready = std::move(got);
    finished = true;
}

void PagedSelect::State::startReader()
{
    auto job = [this](const std::shared_ptr<Db> &own) {
        bool couldNotOpen = false;
        try {
            couldNotOpen = !own;
            bool run = false;
            if (own) {
                std::lock_guard<std::mutex> g(lock);
                cancel = own->canceller();
                run = !stop;
            }
            if (run) {
                // The connection may be a kept reader that serves other
                // selects afterwards: the room its rows were made with for
                // this list ends with it.
                struct RoomBack {
                    Db &db;
                    ~RoomBack() { db.setRowRoom(0); }
                } roomBack{*own};
                try {
                    own->selectInPieces(sql, params, first, piece, [this, &own](DbRows &&rows) {
                        std::shared_ptr<const std::function<void(DbRows &)>> todo;
                        {
                            std::lock_guard<std::mutex> g(lock);
                            todo = work;
                            own->setRowRoom(rowRoom);
                        }
                        if (todo)
                            (*todo)(rows);
                        std::unique_lock<std::mutex> g(lock);
                        ready.push_back(std::move(rows));
                        ++pushed;
                        if (wake)
                            wake();
                        taken.wait(g, [this] { return stop || (ready.empty() && (!held || asked > pushed)); });
                        return !stop;
                    }, firstRowsSoon, lead);
                } catch (...) {
                    std::lock_guard<std::mutex> g(lock);
                    cancel = nullptr;
                    // A cancelled statement's error is the owner's own doing.
                    if (!stop)
                        throw;
                }
            }
            {
                std::lock_guard<std::mutex> g(lock);
                cancel = nullptr;
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(lock);
            error = std::current_exception();
        }
        if (couldNotOpen) {
            // The owner reads the rows itself once it asks for them.
            std::lock_guard<std::mutex> g(lock);
            started = false;
        } else {
            std::lock_guard<std::mutex> g(lock);
            finished = true;
        }
        std::lock_guard<std::mutex> g(lock);
        if (wake)
            wake();
    };
    reader = session ? session->run(job) : startOnReader(db->params(), job);
}

PagedSelect::PagedSelect(const DbPtr &db, const QString &sql, const DbParamList &params, int first, int piece,
                         bool firstRowsSoon, const QString &lead)
    : PagedSelect(std::shared_ptr<ReaderSession>(), db, sql, params, first, piece, firstRowsSoon, lead)
{
}

PagedSelect::PagedSelect(const std::shared_ptr<ReaderSession> &session, const DbPtr &db, const QString &sql,
                         const DbParamList &params, int first, int piece, bool firstRowsSoon, const QString &lead)
    : m_state(std::make_shared<State>())
{
    m_state->db = db;
    m_state->session = session;
    m_state->sql = sql;
    m_state->lead = lead;
    m_state->params = params;
    m_state->first = std::max(1, first);
    m_state->piece = std::max(1, piece);
    m_state->firstRowsSoon = firstRowsSoon;
    if (session || canOpenReaderConnection(db->params())) {
        m_state->started = true;
        m_state->startReader();
    }
}

PagedSelect::~PagedSelect()
{
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->stop = true;
        if (m_state->cancel)
            m_state->cancel();
        m_state->wake = nullptr;
    }
    m_state->taken.notify_all();
    if (m_state->reader.joinable())
        m_state->reader.join();
}

DbRows PagedSelect::next()
{
    State &s = *m_state;
    QEventLoop loop;
    QObject waker;
    {
        std::lock_guard<std::mutex> g(s.lock);
        ++s.asked;
    }
    s.taken.notify_all();
    for (;;) {
        std::unique_lock<std::mutex> g(s.lock);
        if (!s.started && !s.finished && s.ready.empty()) {
            // No reader (or it could not open a connection of its own).
            g.unlock();
            if (s.reader.joinable())
                s.reader.join();
            s.readHere();
            continue;
        }
        if (!s.ready.empty()) {
            DbRows rows = std::move(s.ready.front());
            s.ready.pop_front();
            const int asked = s.handed == 0 ? s.first : s.piece;
            ++s.handed;
            if (rows.rows.size() < asked)
                s.lastSeen = true;
            s.wake = nullptr;
            g.unlock();
            s.taken.notify_all();
            return rows;
        }
        if (s.error) {
            s.wake = nullptr;
            std::exception_ptr e = s.error;
            s.error = nullptr;
            s.finished = true;
            s.lastSeen = true;
            std::rethrow_exception(e);
        }
        if (s.finished) {
            s.wake = nullptr;
            s.lastSeen = true;
            return DbRows();
        }
        s.wake = [&waker, &loop] { QMetaObject::invokeMethod(&waker, [&loop] { loop.quit(); }, Qt::QueuedConnection); };
        g.unlock();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void PagedSelect::holdAhead(bool hold)
{
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->held = hold;
    }
    m_state->taken.notify_all();
}

void PagedSelect::setPieceWork(std::function<void(DbRows &)> work, int rowRoom)
{
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->rowRoom = rowRoom;
    m_state->work = work ? std::make_shared<const std::function<void(DbRows &)>>(std::move(work)) : nullptr;
}

bool PagedSelect::atEnd() const
{
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->lastSeen || (m_state->finished && m_state->ready.empty());
}

}  // namespace tavk
