// A select read on a connection of its own, in a worker thread, and handed
// to the calling (GUI) thread in pieces: a small first piece, so a long
// result shows its first rows at once, then larger ones. While it waits the
// calling thread keeps handling every event but user input, so its windows
// repaint and the busy cursor shows, and no click can start a second action
// half-way (clicks are delivered once the rows are in).
#pragma once

#include "platform/db.h"

#include <functional>
#include <memory>

namespace tavk {

// Whether a select can be read on a connection of its own beside db (an
// in-memory SQLite database can't: another connection sees another one).
bool canOpenReaderConnection(const DbParams &of);
// Opens that connection, in the reader's thread, with the same parameters
// (no optimising on close; on PostgreSQL without JIT compiling, which costs
// a report's one-off select more than it saves); null where the server
// refuses one more session.
std::shared_ptr<Db> openReaderConnection(const DbParams &of);

class BackgroundSelect {
public:
    // Called in the calling thread for every piece, the first one at least
    // once (empty for an empty result). An exception it throws stops the
    // reading and comes out of run().
    using PieceHandler = std::function<void(DbRows &&)>;

    // Returns once every row has been handed over; throws the select's
    // DbError. Where no second connection can be opened (an in-memory SQLite
    // database, a server refusing more sessions) the rows are read on db
    // itself, in the same pieces.
    static void run(const DbPtr &db, const QString &sql, const DbParamList &params, const PieceHandler &onPiece,
                    int first = 500, int piece = 20000);
    // The same for a pass whose rows are added up, not kept: a SQLite
    // reader steps the select through SQLite's own interface
    // (platform/sqlite_rows.h), in pieces of `piece` rows.
    static void addUp(const DbPtr &db, const QString &sql, const DbParamList &params, const PieceHandler &onPiece,
                      int piece = 20000);

private:
    static void read(const DbPtr &db, const QString &sql, const DbParamList &params, const PieceHandler &onPiece,
                     int first, int piece, bool addingUp);
};

class DataSet;

// Opens q with a select read as above: the first piece opens it at once,
// the rest are gathered and appended in one go when the read ends (one
// reset of the grids, not one per piece). progress, when given, hears the
// number of rows read so far after every piece.
void openInBackground(DataSet *q, const DbPtr &db, const QString &sql, const DbParamList &params,
                      const std::function<void(int read)> &progress = {});

}  // namespace tavk
