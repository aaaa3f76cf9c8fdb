// A select on a SQLite connection stepped through SQLite's own interface,
// for a pass over a result of a million rows whose values are added up, not
// kept: the rows are the values the driver gives (the same types), without
// its bookkeeping per value.
#pragma once

#include "platform/db.h"

#include <functional>

struct sqlite3_stmt;

namespace tavk {

// The value of column i of the row st stands on, as the Qt driver makes it:
// integers as qlonglong, reals as double, text as QString, blobs as
// QByteArray, null as a null QString.
QVariant sqliteColumnValue(sqlite3_stmt *st, int i);

// Runs sql (":name" parameters bound from params as Db binds them) on db, a
// SQLite connection, in the thread that owns it, and hands its rows to sink
// in pieces of `piece` rows, each with the columns; at least one call (an
// empty result gives an empty piece). Throws DbError.
void selectSqliteRows(Db &db, const QString &sql, const DbParamList &params, int piece,
                      const std::function<void(DbRows &&)> &sink);

// The same select stepped row by row: row is called with the statement
// standing on each row, and reads the columns it wants itself
// (sqlite3_column_*), for a pass over millions of rows that makes no
// value of the rest.
void stepSqliteRows(Db &db, const QString &sql, const DbParamList &params, const std::function<void(sqlite3_stmt *)> &row);

// A statement of positional parameters ("?") run count times, bindRow
// binding the values of each run (sqlite3_bind_*): a work table's rows
// written without a value object per field.
void execSqliteRows(Db &db, const QString &sql, qint64 count, const std::function<void(sqlite3_stmt *, qint64)> &bindRow);

// Whether the connection has a transaction open, however it was begun (a
// plain "begin" as well as Db::begin).
bool sqliteInTransaction(Db &db);

// Keeps the connection's temporary tables in memory without an undo copy
// (a work table's last rows are not copied again only to be emptied).
// Only before the connection's first temporary table; later it is left as
// it stands.
void keepTempTablesInMemory(Db &db);

}  // namespace tavk
