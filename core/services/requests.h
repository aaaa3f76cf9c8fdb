// Request tables: a screen inserts a row into one of them and reads the
// figures it asked for straight afterwards (the navigation counters after a
// showrunning row, the business statistics and branch figures after a jytjb
// row, the movement trace after a prorunning row). The figures are computed
// here, in C++, by the handler of the table, run on the same connection and
// in the same transaction as the insert (DataModule::insertRequest), so the screen
// finds them when the insert returns and a failed handler leaves no request
// behind.
#pragma once

#include "platform/db.h"

#include <functional>

namespace tavk {

// Gets the connection of the insert and the values of the request row as
// inserted (column name → value).
using RequestHandler = std::function<void(Db &db, const DbParamList &requestRow)>;

// Sets the handler of a request table (names compare case-insensitively)
// and returns the one it replaces. The area that builds a screen installs
// the real handler at start-up; until then the table's stub runs.
RequestHandler registerRequestHandler(const QString &table, RequestHandler handler);

// Runs the handler of the table, if there is one.
void runRequestHandler(Db &db, const QString &table, const DbParamList &requestRow);

// The value of a column of a request row (invalid when absent).
QVariant requestValue(const DbParamList &requestRow, const QString &column);

}  // namespace tavk
