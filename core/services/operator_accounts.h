// Operators, their passwords and their rights, apart from the screens.
// Passwords are stored only as the login digest (core/login_logic.h).
//
// Rights: gyqxmx holds one row (gyno = operator, qxno = right) for every
// right taken away from an operator. An operator without rows has every
// right, as a new operator has; operator 1, the system administrator,
// always has every right.
#pragma once

#include "platform/db.h"

#include <QSet>
#include <QString>
#include <optional>

namespace tavk {

constexpr int kAdministratorId = 1;
constexpr int kHighestRight = 235;

// The stored form of the default password "0".
QString defaultPasswordDigest();

// True when the password the operator typed matches his stored digest
// (an empty password counts as "0"). Found by id, so a renamed operator
// is still himself.
bool operatorPasswordMatches(Db &main, int operatorId, const QString &password);
void setOperatorPassword(Db &main, int operatorId, const QString &password);

// An operator of that name exists (name compared as stored).
bool operatorNameTaken(Db &main, const QString &name, std::optional<int> exceptId = std::nullopt);
// Inserts the operator with the digest of the password; returns his id.
int addOperator(Db &main, const QString &name, const QString &password, int shopId);
// The operator has cash-flow rows: he can't be deleted.
bool operatorHasBusiness(Db &main, int operatorId);
// Deletes the operator and his rights rows in one transaction.
void deleteOperator(Db &main, int operatorId);

QSet<int> withdrawnRights(Db &main, int operatorId);
// Replaces the operator's withdrawn rights in one transaction.
void setWithdrawnRights(Db &main, int operatorId, const QSet<int> &rights);
bool operatorHasRight(Db &main, int operatorId, int right);

}  // namespace tavk
