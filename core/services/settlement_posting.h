// Receipts and payments of many bills of one partner: what one confirmation
// writes and what one deletion takes back, each as one transaction on the
// main database (joining the caller's when it has one open). No widgets:
// the receipts and payments screen reads its boxes into a ManyBillSettlement
// and shows what comes back.
#pragma once

#include "core/services/ledger_service.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace tavk {

// A customer receipt (S) or a supplier payment (F) as the operator entered it.
struct ManyBillSettlement {
    bool receipt = true;
    QString no;
    QDate date;  // the document's business date
    int partnerId = 0;
    QString partnerName;
    int handlerId = 0;
    int method = 0;
    QString methodName;
    int account = 0;
    QString remark;
    int prepaidFlag = 0;         // 预付: the customer had a prepaid balance at loading
    bool offsetPrepaid = false;  // receipt only: paid out of the prepaid balance
    // One per loaded bill: its number, amount, settled amount as loaded and
    // the amount now; rows with 0 write nothing.
    QVector<SettlementLine> lines;
};

// The total of the lines' amounts.
Money settlementTotal(const ManyBillSettlement &doc);

// Writes the document, settles its bills, and for a receipt paid from the
// prepaid balance the offset rows. Throws SettlementConflict (a bill no
// longer has the amount open, the prepaid balance no longer covers the
// total, the number is taken) or DbError; then nothing stays written once
// the caller's transaction is gone (the function's own, when called alone).
// Returns the number it was saved under: the document's, or the next free
// one when another workstation took that number meanwhile.
QString postManyBillSettlement(Db &db, const ManyBillSettlement &doc);

// Deletes the receipt or payment of the number and reverses every bill it
// settled. Refuses (SettlementConflict) an audited document and one that is
// gone already, so two workstations deleting it at once never reverse its
// bills twice.
void deleteManyBillSettlement(Db &db, const QString &no, bool receipt);

}  // namespace tavk
