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

}  // namespace tavk
