// Money moved from one account to another: the transfer document
// (财_转账业务), its two cash-flow rows (an expense of the source, an income
// of the target) and its audit row, always written, replaced and deleted
// together in one transaction. No widgets: the transfer screen reads its
// boxes into an AccountTransfer and shows what comes back.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

namespace tavk {

struct AccountTransfer {
    QString no;  // empty for a new transfer: the save draws it
    QDate date;  // 转账日期
    int fromAccount = 0;
    int toAccount = 0;
    int handlerId = 0;
    Money amount;
    QString remark;
};

// The first refusal of the entered transfer in the screen's order, with
// the box it concerns ("from", "date", "to", "handler", "amount"); empty
// when it may be saved. The account names are compared as shown, so two
// accounts of one name can't be told apart and are refused too.
struct TransferRefusal {
    QString message;
    QString box;
};
TransferRefusal checkTransfer(const QString &fromName, const QString &toName, bool dateEmpty, bool fromEmpty,
                              bool toEmpty, bool handlerEmpty, const QString &amountText);

// Saves a new transfer (no empty: a Z number is drawn for today and this
// machine) or replaces a saved one: row, log line, both cash-flow rows and
// the unaudited audit row, in one transaction (joining the caller's). A
// changed transfer's earlier rows go first, so its new rows start open
// even when the earlier ones were closed in a shift. Throws DbError (an
// audited or vanished transfer among them); then nothing stays written.
// Returns the number.
QString saveAccountTransfer(Db &db, const AccountTransfer &transfer);

// Deletes the transfer, its cash-flow rows and its audit row in one
// transaction. Refuses an audited transfer and one that is gone.
void deleteAccountTransfer(Db &db, const QString &no);

}  // namespace tavk
