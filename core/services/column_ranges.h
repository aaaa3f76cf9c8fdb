// The numbers a table's columns can hold. A value beyond its column is
// refused before a save, with a message naming the line and the field, so
// nothing is cut, rounded away or refused half-way by the database.
#pragma once

#include <QHash>
#include <QString>

namespace tavk {

class DataSet;
class Db;

struct NumberRange {
    int precision = 0;
    int scale = 0;
    // The largest magnitude the column takes (and Money can carry).
    double limit() const;
    // The largest value as the user reads it ("999999.99").
    QString maxText() const;
};

// decimal/numeric columns of a table, keyed by the column's name in lower case.
QHash<QString, NumberRange> numericColumnRanges(Db &db, const QString &table);

// The first line value its column can't hold, or a line whose amount
// (数量 × 商品价格) is beyond what an amount column holds, as a message for
// the user; empty when every value fits.
QString linesRangeError(const DataSet &lines, const QHash<QString, NumberRange> &ranges);

}  // namespace tavk
