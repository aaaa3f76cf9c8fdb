/*
 * Runs a select on a reader thread while the calling thread turns a local event loop and hands the
 * rows on piece by piece. run() and addUp() both end in read(), whose two sides meet in
 * BackgroundSelectState: the reader queues pieces under its lock and posts a wake-up, and drain
 * swaps them out and calls the handler. An exception on either side is stored and rethrown in the
 * calling thread once the reader has been joined. openInBackground() fills a DataSet on top of
 * run().
 */
#include "platform/background_select.h"

#include "platform/dataset.h"
#include "platform/reader_lanes.h"
#include "platform/sqlite_rows.h"

#include <QAtomicInteger>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>

namespace tavk {

namespace {

// What the reading thread and the waiting one share.
struct BackgroundSelectState {
    std::mutex lock;
    std::deque<DbRows> pieces;
    bool finished = false;
    bool couldNotOpen = false;
    std::exception_ptr error;
    std::atomic<bool> stop{false};
};

}  // namespace

bool canOpenReaderConnection(const DbParams &p)
{
    if (p.engine != DbEngine::Sqlite)
        return true;
    // The prefix test also catches names with options behind them, such as
    // "file::memory:?cache=shared".
    return !p.file.isEmpty() && p.file != QLatin1String(":memory:") && !p.file.startsWith(QLatin1String("file::memory:"));
}

std::shared_ptr<Db> openReaderConnection(const DbParams &of)
{
    // fetchAndAddRelaxed returns the value before the addition, so the first connection is
    // "tavk-reader-1"; being atomic, it keeps names apart when two threads open at once.
    static QAtomicInteger<int> serial;
    DbParams p = of;
    p.optimizeOnClose = false;
    std::shared_ptr<Db> own;
    try {
        own = Db::open(QStringLiteral("tavk-reader-%1").arg(serial.fetchAndAddRelaxed(1) + 1), p);
    } catch (const DbError &) {
        return nullptr;
    }
    // Selecting from pg_settings makes this a no-op, not an error, on a server that has no jit
    // setting. The last argument, false, sets it for the session and not just the transaction.
    if (own->isPostgres())
        own->execScript(QStringLiteral("select set_config('jit', 'off', false) from pg_settings where name = 'jit'"));
    else
        // A reader reads the file's pages through a map of it instead of
        // copying each into a page cache of its own.
        own->execScript(QStringLiteral("PRAGMA mmap_size=1073741824;"));
    return own;
}

void BackgroundSelect::run(const DbPtr &db, const QString &sql, const DbParamList &params, const PieceHandler &onPiece,
                           int first, int piece)
{
    read(db, sql, params, onPiece, first, piece, false);
}

void BackgroundSelect::addUp(const DbPtr &db, const QString &sql, const DbParamList &params, const PieceHandler &onPiece,
                             int piece)
{
    // The piece size doubles as the first size: no small first piece is wanted when nothing is
    // shown yet.
    read(db, sql, params, onPiece, piece, piece, true);
}

void BackgroundSelect::read(const DbPtr &db, const QString &sql, const DbParamList &params, const PieceHandler &onPiece,
                            int first, int piece, bool addingUp)
{
    const auto onCaller = [&] {
        db->selectInPieces(sql, params, first, piece, [&](DbRows &&rows) {
            onPiece(std::move(rows));
            return true;
        });
    };
    if (!canOpenReaderConnection(db->params())) {
        onCaller();
        return;
    }
    const DbParams p = db->params();

    BackgroundSelectState state;
    QEventLoop loop;
    std::exception_ptr handlerError;
    const auto drain = [&] {
        std::deque<DbRows> got;
        bool finished;
        {
            // finished is read under the same lock as the swap, and the reader sets it after its
            // last push, so when it is true no piece is left behind. The handler then runs without
            // the lock.
            std::lock_guard<std::mutex> g(state.lock);
            got.swap(state.pieces);
            finished = state.finished;
        }
        for (DbRows &rows : got) {
            if (handlerError)
                break;
            try {
                onPiece(std::move(rows));
            } catch (...) {
                handlerError = std::current_exception();
                // The loop still runs until the reader reports its end, because the reader holds
                // references to this function's locals.
                state.stop = true;
            }
        }
        if (finished)
            loop.quit();
    };
    // Lives in this thread: the reader's wake-ups run here, and die with it
    // should one still be queued when run() returns.
    QObject waker;
    const auto wake = [&waker, &drain] { QMetaObject::invokeMethod(&waker, drain, Qt::QueuedConnection); };

    ReaderTask reader = startOnReader(p, [&state, &wake, sql, params, first, piece, addingUp](const std::shared_ptr<Db> &own) {
        try {
            if (!own) {
                std::lock_guard<std::mutex> g(state.lock);
                state.couldNotOpen = true;
            }
            if (own && addingUp && own->isSqlite()) {
                // A handler's exception stops the reading at the next piece.
                struct Stopped {};
                // This callback returns nothing, so a private exception type ends the reading;
                // real errors pass on to the outer catch.
                try {
                    selectSqliteRows(*own, sql, params, piece, [&](DbRows &&rows) {
                        if (state.stop.load())
                            throw Stopped();
                        {
                            std::lock_guard<std::mutex> g(state.lock);
                            state.pieces.push_back(std::move(rows));
                        }
                        wake();
                    });
                } catch (const Stopped &) {
                }
            } else if (own) {
                own->selectInPieces(sql, params, first, piece, [&](DbRows &&rows) {
                    {
                        std::lock_guard<std::mutex> g(state.lock);
                        state.pieces.push_back(std::move(rows));
                    }
                    wake();
                    return !state.stop.load();
                });
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(state.lock);
            state.error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> g(state.lock);
            // Set after success, failure and a refused connection alike, since the waiting loop
            // quits on nothing else.
            state.finished = true;
        }
        wake();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // After the join the state has one user left, so it is read below without the lock.
    reader.join();

    if (handlerError)
        std::rethrow_exception(handlerError);
    if (state.error)
        std::rethrow_exception(state.error);
    // No piece was delivered in this case, so reading from the start on db repeats no rows.
    if (state.couldNotOpen)
        onCaller();
}

void openInBackground(DataSet *q, const DbPtr &db, const QString &sql, const DbParamList &params,
                      const std::function<void(int read)> &progress)
{
    bool opened = false;
    int read = 0;
    DbRows rest;
    BackgroundSelect::run(db, sql, params, [&](DbRows &&rows) {
        // Counted before the rows are moved away. Pieces of 500, 20000 and 3000 rows report 500,
        // 20500 and 23500; q opens with 500 and gets 23000 appended.
        read += rows.size();
        if (!opened) {
            opened = true;
            q->openWithRows(std::move(rows));
        } else {
            rest.append(std::move(rows));
        }
        if (progress)
            progress(read);
    });
    if (!rest.rows.isEmpty())
        q->appendRows(std::move(rest));
}

}  // namespace tavk
