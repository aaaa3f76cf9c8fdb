// Document numbers. Dated: prefix + machine number (two digits) + yyyymmdd
// + daily sequence from 1001 (15 characters with a one-letter prefix).
// Undated: two-letter prefix + machine number + sequence from 10000001.
#pragma once

#include "platform/db.h"

#include <QDate>
#include <QString>

namespace tavk {

// "05" for 5, "12" for 12.
QString machineNoText(int machineNo);

// The next dated number of this prefix and machine for the day. Called
// inside the saving transaction, no other workstation or window can take
// the same number before the save commits.
QString nextDocumentNo(Db &main, const QString &prefix, const QString &table, const QString &column,
                       const QDate &day, int machineNo);
QString nextSequenceNo(Db &main, const QString &prefix, const QString &table, const QString &column, int machineNo);

// The same with the session's date and machine number.
QString NewDocumentNo(const QString &prefix, const QString &table, const QString &column);
QString NewSequenceNo(const QString &prefix, const QString &table, const QString &column);

// gBarcodePrefix + number padded with zeros to five characters.
QString MakeBarcode(const QString &number);

// max(column)+1 of the table, 1 when empty. Called inside a transaction,
// no other connection draws the same id before the commit.
int NextId(Db &main, const QString &table, const QString &column);

// The proposed id while nobody has it, else max(column)+1. Call it inside
// the saving transaction: it takes the id lock before it looks, so it sees
// every id another client committed and no one takes the result before the
// commit.
int ClaimId(Db &main, const QString &table, const QString &column, int proposed);

}  // namespace tavk
