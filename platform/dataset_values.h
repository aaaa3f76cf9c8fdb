// Value rules shared by the dataset, its filters, lookups and the grid: how
// field values compare, how dates are read from either engine, and how a
// value is shown as text.
#pragma once

#include "platform/dataset_error.h"
#include "platform/money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace tavk {

// Column types as the dataset layer sees them. Every numeric column with
// decimals is Money; Integer holds whole numbers (counters, flags, ids).
enum class FieldType { String, Integer, Money, Boolean, Date, DateTime, Blob };

QString fieldTypeName(FieldType t);

namespace values {

bool isNull(const QVariant &v);
// True for integers, doubles, Money and bool.
bool isNumber(const QVariant &v);
// Whole-number and floating-point value types as drivers deliver them.
bool isIntegerType(QMetaType t);
bool isFloatType(QMetaType t);
// A number (or text that reads as one) as Money; nullopt when it is neither.
std::optional<Money> toNumber(const QVariant &v);
// Dates and date-times as PostgreSQL returns them (QDateTime/QDate) or as
// SQLite stores them (ISO text, with a space or a 'T').
std::optional<QDateTime> toDateTime(const QVariant &v);
std::optional<QDateTime> parseDateTimeText(const QString &text);

// Ordering of two non-null values: numbers numerically, dates by time,
// everything else as text. Returns <0, 0 or >0.
int compare(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
bool equal(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// A hash key under which equal values meet (1, 1.0 and Money 1 share one).
QString key(const QVariant &v);

// Plain text of a value: Money in its shortest exact form, dates ISO
// ("yyyy-MM-dd HH:mm:ss"; a date alone as "yyyy-MM-dd"), null as "".
QString toText(const QVariant &v);

// The value converted to what a field of the given type stores. Text is
// parsed (Money::parse, ISO dates); throws DataSetError when it can't be.
QVariant convertForField(const QVariant &v, FieldType type, const QString &fieldName);

}  // namespace values
}  // namespace tavk
