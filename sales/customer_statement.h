// A customer's movements from 客户业务往来视图 and the statement made of
// them: each movement with its line number and the running balance
// (借入 raises it, 借出 lowers it). No widgets.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace tavk {

// The movements of the customers whose name contains customerText (every
// customer when empty), in the session's branch, optionally within
// business dates from..to (whole days), ordered by business date.
QString customerMovementsSql(bool dated);
DbParamList customerMovementsParams(const QString &customerText, std::optional<QDate> from, std::optional<QDate> to);

struct StatementTotals {
    Money debit;   // Σ 借入金额
    Money credit;  // Σ 借出金额
    Money balance() const { return debit - credit; }
};

// Replaces the statement in the local file's 客户业务往来 by the given
// movements (columns as the view gives them), in ONE transaction on the
// local connection: a failure leaves the previous statement as it was.
// Returns the totals.
StatementTotals writeCustomerStatement(Db &local, const DbRows &movements);

}  // namespace tavk
