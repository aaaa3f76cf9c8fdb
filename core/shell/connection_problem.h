// What the user is told when the main database can't be opened: what
// failed, the settings in force (never the password), how to change them,
// and the server's own text in the box's details for the administrator.
#pragma once

#include "platform/db.h"

namespace tavk {

QString connectFailureText(const DbParams &params, ConnectProblem problem, const QString &localFile);

// Works out the problem with the server and shows the box (the data
// module's main connection settings).
void showConnectFailure(const DbParams &params, const DbError &error);

}  // namespace tavk
