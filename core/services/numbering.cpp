/*
 * Draws the next number or id by reading the highest one stored and adding one, so the tables
 * themselves are the only counter. On PostgreSQL a draw inside a transaction first locks its table
 * and key, then reads the maximum; the lock ends with the transaction, so the draw and the insert
 * that uses it belong in the same one. The session variants only supply the main connection, the
 * machine number and, for dated numbers, the day.
 */
#include "core/services/numbering.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/services/sql_name.h"

namespace tavk {

namespace {

// Serialises numbering of one key on PostgreSQL for the rest of the
// caller's transaction; SQLite's write lock already does.
void lockKey(Db &db, const QString &key)
{
    // A transaction-level lock taken outside a transaction would be gone with its own statement,
    // so it is not asked for there.
    if (db.isPostgres() && db.inTransaction())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(:a))"), {{QStringLiteral("a"), key}});
}

// max() compares text here, which finds the highest sequence because numbers of one stem have
// equally many digits. No match gives an empty string.
QString maxNumber(Db &db, const QString &table, const QString &column, const QString &stem)
{
    // Names can't be bound as parameters, so they are checked before being joined into the SQL.
    checkSqlName(table);
    checkSqlName(column);
    return db.scalar(QStringLiteral("select max(") + column + QStringLiteral(") as ss from ") + table +
                         QStringLiteral(" where ") + column + QStringLiteral(" like :a"),
                     {{QStringLiteral("a"), stem + QLatin1Char('%')}})
        .toString()
        .trimmed();
}

}  // namespace

QString machineNoText(int machineNo)
{
    return machineNo < 10 ? QStringLiteral("0") + QString::number(machineNo) : QString::number(machineNo);
}

QString nextDocumentNo(Db &main, const QString &prefix, const QString &table, const QString &column,
                       const QDate &day, int machineNo)
{
    const QString stem = prefix + machineNoText(machineNo) + day.toString(QStringLiteral("yyyyMMdd"));
    // The key holds prefix, machine and day, so draws for other machines or days don't wait.
    lockKey(main, table + QLatin1Char('.') + stem);
    const QString ss = maxNumber(main, table, column, stem);
    if (ss.isEmpty())
        return stem + QStringLiteral("1001");
    // With machine 5 on 7 March 2024 and prefix X, X05202403071012 gives 1012 + 1 = 1013. A tail
    // that is no number reads as 0 and is raised to 1001 below.
    const int seq = ss.mid(stem.size(), 4).trimmed().toInt() + 1;
    // A fifth digit would break the text order that max() relies on.
    if (seq > 9999)
        throw DbError(QStringLiteral("本机今天的该类单据编号已用完（9999），请明天再开单或换一台机器开单。"));
    return stem + QString::number(qMax(seq, 1001));
}

QString nextSequenceNo(Db &main, const QString &prefix, const QString &table, const QString &column, int machineNo)
{
    // No date in the key: the sequence runs on from day to day.
    const QString key = prefix + machineNoText(machineNo);
    lockKey(main, table + QLatin1Char('.') + key);
    const QString ss = maxNumber(main, table, column, key);
    if (ss.isEmpty())
        return key + QStringLiteral("10000001");
    const qlonglong seq = ss.mid(key.size(), 8).trimmed().toLongLong() + 1;
    if (seq > 99999999)
        throw DbError(QStringLiteral("该类单据编号已用完，请与管理员联系。"));
    return key + QString::number(qMax<qlonglong>(seq, 10000001));
}

QString NewDocumentNo(const QString &prefix, const QString &table, const QString &column)
{
    const Session &s = session();
    return nextDocumentNo(DM()->main(), prefix, table, column, s.gToday, s.gMachineNo);
}

QString NewSequenceNo(const QString &prefix, const QString &table, const QString &column)
{
    return nextSequenceNo(DM()->main(), prefix, table, column, session().gMachineNo);
}

QString MakeBarcode(const QString &number)
{
    // "42" becomes "00042"; a number longer than five characters is kept whole.
    return session().gBarcodePrefix + number.rightJustified(5, QLatin1Char('0'));
}

int NextId(Db &main, const QString &table, const QString &column)
{
    checkSqlName(table);
    checkSqlName(column);
    // Inside a transaction the id stays ours until the commit.
    lockKey(main, table + QLatin1Char('.') + column);
    QVariant v = main.scalar(QStringLiteral("select max(") + column + QStringLiteral(") as ss from ") + table);
    return v.isNull() ? 1 : v.toInt() + 1;
}

int ClaimId(Db &main, const QString &table, const QString &column, int proposed)
{
    const int next = NextId(main, table, column);  // the lock first
    if (proposed <= 0)
        return next;
    // With a maximum of 12, a proposed 7 is kept while free, else 13 is returned.
    const QVariant taken = main.scalar(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + column +
                                           QStringLiteral("=:a limit 1"),
                                       {{QStringLiteral("a"), proposed}});
    return taken.isValid() && !taken.isNull() ? next : proposed;
}

}  // namespace tavk
