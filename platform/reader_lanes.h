// Threads that keep a reader connection between selects.
//
// A list or a totals pass reads on a connection of its own in a thread of
// its own. Opening a PostgreSQL session takes tens of milliseconds (more
// over a network, and a report opens two), so a thread and its connection
// are kept a while once their select is done, for the next one with the
// same server, database and login. A kept reader that waits longer than
// a few minutes closes; only a handful are kept in all.
//
// A SQLite reader is kept the same way, for the same data file: opening
// one costs little, but a fresh one reads every page it needs again (the
// file's map faulted in page by page), which for a report over a large
// catalogue is a third of its time. The program closes the kept readers
// when it ends (closeIdleReaders).
#pragma once

#include "platform/db.h"

#include <functional>
#include <memory>

namespace tavk {

// A select's run on a reader: join() waits until its job has ended (the
// job's own work, not the reader's thread, which may be kept).
class ReaderTask {
public:
    ReaderTask() = default;
    ReaderTask(ReaderTask &&) noexcept = default;
    ReaderTask &operator=(ReaderTask &&) noexcept;
    ~ReaderTask();

    bool joinable() const { return static_cast<bool>(m_done); }
    void join();

    struct Done;

private:
    friend ReaderTask startOnReader(const DbParams &, std::function<void(const std::shared_ptr<Db> &)>);
    friend class ReaderSession;
    std::shared_ptr<Done> m_done;
};

// Runs job in a reader's thread with a reader connection of `of` (null when
// none could be opened: the server refuses one more session, say). The job
// must not throw; it may use the connection only in that thread.
ReaderTask startOnReader(const DbParams &of, std::function<void(const std::shared_ptr<Db> &)> job);

// Closes every kept reader that waits for work, and waits until they are
// gone. For before a database is dropped, and at the end of the program.
void closeIdleReaders();

// How many readers are kept waiting for work now.
int idleReaderCount();

// A reader of one owner's own: a thread with a connection of its own that
// runs the owner's jobs one after another for as long as the owner keeps
// it, on both engines. What a job leaves in the session (a temporary table)
// is there for the next job. It takes no part in the kept readers above.
class ReaderSession {
public:
    explicit ReaderSession(const DbParams &of);
    // Waits for the jobs handed over, then closes the connection in its
    // thread.
    ~ReaderSession();
    ReaderSession(const ReaderSession &) = delete;
    ReaderSession &operator=(const ReaderSession &) = delete;

    // Runs job after the jobs handed over before it; the connection is
    // null when it could not be opened. The job must not throw.
    ReaderTask run(std::function<void(const std::shared_ptr<Db> &)> job);
    // Runs job and waits for it, handling every event of the calling
    // thread but user input meanwhile; throws what the job threw, or a
    // DbError when no connection could be opened.
    void runAndWait(const std::function<void(Db &)> &job);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tavk
