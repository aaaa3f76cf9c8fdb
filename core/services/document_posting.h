// The steps every document's save and delete share, without widgets: the
// number a new document stores, its lines written in multi-row inserts,
// and the stock it moved, locked and read before it is taken back. The
// document screens' own write and the writers of single documents
// (sales/sales_bill_writer.h) both run them, inside their one transaction.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tavk {

// The proposed number, or the next free one when it was taken meanwhile.
// Drawing the next number first takes the number lock: inside the save's
// transaction the check then sees every number committed before it, and
// nobody else can take either until the commit. Two-letter prefixes draw
// undated numbers.
QString freeDocumentNo(Db &main, const QString &prefix, const QString &table, const QString &column,
                       const QString &proposed, const QDate &day, int machineNo);

// Inserts rows of values (in the order of names) into the table. Null
// values are left to the column defaults, so rows go together in
// multi-row inserts while they leave the same columns null.
void insertRowsLeavingNulls(Db &db, const QString &table, const QStringList &names,
                            const QVector<QVariantList> &rows);

// The stock of every product and warehouse the document moved, read under
// the rows' locks: the level before its movements are taken back.
QMap<QPair<int, int>, Money> lockDocumentStock(Db &main, const QString &no);

// The stock a document brought in, per product and warehouse, with the
// stock there before the document is changed or deleted.
struct IncomingStock {
    int product = 0;
    int warehouse = 0;
    Money before;
};

// Read under the rows' locks: what another workstation takes out meanwhile
// is in the figure or waits for this change.
QVector<IncomingStock> incomingStock(Db &main, const QString &no);

// Without negative stock allowed, taking back goods that were received and
// have since left the warehouse is refused: the change would leave less
// than nothing. Stock already below zero may stay where it was. The
// refusal's text, empty when the change may go on.
QString negativeStockRefusal(Db &main, const QVector<IncomingStock> &levels, bool allowNegativeStock);

}  // namespace tavk
