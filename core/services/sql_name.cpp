/*
 * Tests names character by character before they are joined into SQL text, answering yes or no or
 * throwing.
 */
#include "core/services/sql_name.h"

#include "platform/db.h"

namespace tavk {

bool isPlainSqlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

void checkSqlName(const QString &name)
{
    // Handled apart so the message doesn't end in a bare colon.
    if (name.isEmpty())
        throw DbError(QStringLiteral("无效的名称"));
    if (!isPlainSqlName(name))
        throw DbError(QStringLiteral("无效的名称：") + name);
}

}  // namespace tavk
