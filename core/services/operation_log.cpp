/*
 * Appends rows to the operation log: the short overload fills in the session's operator and the
 * desktop clock's time, then hands over to the full one, which cuts the text and inserts.
 */
#include "core/services/operation_log.h"

#include "core/services/session.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

void writeOperationLog(Db &db, const QString &text)
{
    writeOperationLog(db, session().gOperatorName, text, desktop().clock().now());
}

void writeOperationLog(Db &db, const QString &operatorName, const QString &text, const QDateTime &when)
{
    db.exec(QStringLiteral("insert into 操作流程(操作员,操作流程,操作时间)values(:a,:b,:c)"),
            {{QStringLiteral("a"), operatorName},
             {QStringLiteral("b"), gbkLeft(text, 40)},
             {QStringLiteral("c"), when}});
}

}  // namespace tavk
