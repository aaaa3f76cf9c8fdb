// The money accounts (财_账户) without widgets: the rules of the accounts
// screen and its writes, each write one transaction with its log line.
// An account's 金额 is never written here: it starts at 0 and follows the
// account's cash-flow rows (the ledger service keeps it).
#pragma once

#include "platform/db.h"

#include <QString>
#include <optional>

namespace tavk {

struct AccountInput {
    QString idText;  // 账户编号 as typed
    QString number;  // 账户号码
    QString name;    // 账户名称
    QString note;    // 账户说明
    int shopId = 1;
};

// The first refusal of the entered account and the box it concerns
// ("id", "number", "name", "note"); empty when it may be saved.
struct AccountRefusal {
    QString message;
    QString box;
};
AccountRefusal checkAccount(const AccountInput &in);

// True when a cash-flow row names the account: then it can neither be
// deleted nor take another number.
bool accountHasCashFlow(Db &db, int accountId);

// Why the account can't be deleted (system account, in use), or empty.
QString accountDeleteRefusal(Db &db, int accountId);

// Adds the account (originalId empty, 金额 0) or changes the one saved
// under originalId. Throws DbError with the operator's text (number taken,
// number of an account in use changed); nothing is written then.
void saveAccount(Db &db, const AccountInput &in, std::optional<int> originalId);

// Deletes the account after the same refusals, checked again inside the
// transaction.
void deleteAccount(Db &db, int accountId);

}  // namespace tavk
