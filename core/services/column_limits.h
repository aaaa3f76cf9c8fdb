// What a table's columns can hold, as the database declares it: the width
// of text columns (in characters, as VARCHAR counts them) and the decimals
// of NUMERIC columns. Screens check and round what the user typed against
// these, so both engines store the same thing: PostgreSQL refuses a text
// that is too long and rounds extra decimals, SQLite would keep both.
#pragma once

#include "platform/db.h"

#include <QHash>
#include <QString>

namespace tavk {

class DataSet;
class Money;

struct ColumnLimit {
    int length = 0;  // text width in characters; 0 = not a limited text
    int scale = -1;  // decimals of a NUMERIC(p,s) column; -1 = not one
};

// Keyed by the column name in lower case. Asked once per connection and
// table (the schema does not change while the program runs).
QHash<QString, ColumnLimit> columnLimits(Db &db, const QString &table);

// Finds the first text of the dataset's row (0-based) that is longer than
// its column; false when every text fits.
struct TooLongText {
    QString column;
    int limit = 0;
};
bool findTooLongText(const DataSet &ds, int row, const QHash<QString, ColumnLimit> &limits, TooLongText *found);

// Rounds every number of the current row (being edited) to its column's
// decimals, half away from zero.
void roundToColumnScale(DataSet &ds, const QHash<QString, ColumnLimit> &limits);

}  // namespace tavk
