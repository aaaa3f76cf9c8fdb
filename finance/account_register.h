// The money accounts (财_账户) without widgets: the rules of the accounts
// screen and its writes, each write one transaction with its log line.
// An account's 金额 is its opening amount plus the income less the expense
// of its cash-flow rows (the ledger service moves it with every row). Only
// the opening part is set here: a new account starts at the opening amount
// typed, and a changed opening amount moves 金额 by the difference.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QString>
#include <optional>

namespace tavk {

struct AccountInput {
    QString idText;  // 账户编号 as typed
    QString number;  // 账户号码
    QString name;    // 账户名称
    QString note;    // 账户说明
    int shopId = 1;
    // 期初金额 as typed (empty is 0); nothing leaves a saved account's
    // opening amount as it is and starts a new one at 0.
    std::optional<QString> opening;
};

// The first refusal of the entered account and the box it concerns
// ("id", "number", "name", "note", "opening"); empty when it may be saved.
struct AccountRefusal {
    QString message;
    QString box;
};
AccountRefusal checkAccount(const AccountInput &in);

// True when a cash-flow row names the account: then it can neither be
// deleted nor take another number.
bool accountHasCashFlow(Db &db, int accountId);

// The account's opening amount: 金额 less the income and plus the expense
// of its cash-flow rows.
Money accountOpening(Db &db, int accountId);

// Why the account can't be deleted (system account, in use), or empty.
QString accountDeleteRefusal(Db &db, int accountId);

// Adds the account (originalId empty; 金额 = the opening amount) or changes
// the one saved under originalId; a changed opening amount moves 金额 by the
// difference, worked out under the account's row lock, so cash-flow rows
// written meanwhile stay counted. Throws DbError with the operator's text
// (number taken, number of an account in use changed); nothing is written
// then.
void saveAccount(Db &db, const AccountInput &in, std::optional<int> originalId);

// Deletes the account after the same refusals, checked again inside the
// transaction.
void deleteAccount(Db &db, int accountId);

}  // namespace tavk
