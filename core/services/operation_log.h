// The operation log (操作流程): one row per save, delete or other act an
// owner may want to trace, by whom and when. Written on the connection of
// the act's own transaction, so a rolled-back act leaves no line.
#pragma once

#include "platform/db.h"

#include <QDateTime>
#include <QString>

namespace tavk {

// One line by the session's operator, stamped with the clock's now. The
// text is cut to the column's 40 GBK bytes without splitting a character.
void writeOperationLog(Db &db, const QString &text);

// The same for a named operator at a given time.
void writeOperationLog(Db &db, const QString &operatorName, const QString &text, const QDateTime &when);

}  // namespace tavk
