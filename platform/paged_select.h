// A select read a piece at a time, as the rows are wanted: a worker thread
// on a connection of its own runs it and stays one piece ahead, then waits
// until the next piece is taken. A list of a million rows thus holds only
// the rows the user scrolled to, and stopping early costs nothing: the
// statement is cancelled when the reader is dropped.
//
// Where no second connection can be opened (an in-memory SQLite database,
// a server refusing more sessions) the rows are read on db itself, all at
// the first call, and handed out in the same pieces.
#pragma once

#include "platform/db.h"

#include <functional>
#include <memory>

namespace tavk {

class ReaderSession;

class PagedSelect {
public:
    // firstRowsSoon: a plan that starts giving rows soon beats one that
    // ends soonest (Db::selectInPieces). Give false for a select whose first
    // row comes only once all of it is worked out anyway (a few sums over
    // many rows): PostgreSQL then reads it without a cursor, and may share
    // the work among its parallel workers, which a cursor never does.
    // lead: a select of the first `first` rows found another way, read
    // first in the cursor's snapshot where the reader has a connection of
    // its own (Db::selectInPieces).
    PagedSelect(const DbPtr &db, const QString &sql, const DbParamList &params, int first = 500, int piece = 2000,
                bool firstRowsSoon = true, const QString &lead = {});
    // Read on the owner's reader session (whose connection holds what the
    // select reads, a temporary table) instead of a reader of its own; db
    // is read where no second connection can be opened.
    PagedSelect(const std::shared_ptr<ReaderSession> &session, const DbPtr &db, const QString &sql,
                const DbParamList &params, int first = 500, int piece = 2000, bool firstRowsSoon = true,
                const QString &lead = {});
    ~PagedSelect();
    PagedSelect(const PagedSelect &) = delete;
    PagedSelect &operator=(const PagedSelect &) = delete;

    // The next piece (the first call: the first `first` rows), with the
    // columns and types; empty once every row was handed out. While it
    // waits the calling thread handles every event but user input, as
    // BackgroundSelect does. Throws the select's DbError.
    DbRows next();
    // Every row has been handed out.
    bool atEnd() const;
    // While held, the reader reads no piece before next() asks for it
    // instead of staying one ahead: the server's work for the rest waits
    // while another select of the owner's has it to itself.
    void holdAhead(bool hold);
    // Work done to each piece read from now on, by the reader before it
    // hands the piece out (DataSet::rowConverter): the owner's thread then
    // only keeps the rows. Pieces read before, or on the owner's own
    // connection, come as read. rowRoom: values each row is made with room
    // for beyond those read (Db::setRowRoom).
    void setPieceWork(std::function<void(DbRows &)> work, int rowRoom = 0);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace tavk
