/*
 * Runs SQL straight on the SQLite handle inside a Db's Qt driver. The runners share prepareBound,
 * which finds that handle, prepares the statement and binds the named values, while a Finalize in
 * the runner's own frame releases the statement on return and on a throw. selectSqliteRows builds
 * values and hands them on in pieces, stepSqliteRows leaves the reading to its callback, and
 * execSqliteRows repeats one positional statement. A failed prepare or step becomes a DbError with
 * SQLite's message and the SQL.
 */
#include "platform/sqlite_rows.h"

#include "platform/dataset_values.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace tavk {

namespace {

// The driver wraps its handle in a QVariant; the type name is compared before the cast so that
// another driver's handle is not read as SQLite's. The connection keeps ownership of the pointer.
sqlite3 *sqliteHandle(Db &db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

// Finalizing null does nothing, so a failed prepare needs no special case. A copy would finalize
// the statement twice: pass it by reference.
struct Finalize {
    sqlite3_stmt *st = nullptr;
    ~Finalize() { sqlite3_finalize(st); }
};

QString lastError(sqlite3 *s) { return QString::fromUtf8(sqlite3_errmsg(s)); }

void bind(Db &db, sqlite3_stmt *st, int at, const QVariant &given)
{
    const QVariant v = db.toDbValue(given);
    // Tested before the type, because a null integer would otherwise be bound as 0.
    if (v.isNull()) {
        sqlite3_bind_null(st, at);
        return;
    }
    if (values::isIntegerType(v.metaType())) {
        sqlite3_bind_int64(st, at, v.toLongLong());
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, at, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy; b is gone before the statement is
        // stepped.
        sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString t = v.toString();
        // The length is in bytes: three characters give 6.
        sqlite3_bind_text16(st, at, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        break;
    }
    }
}

}  // namespace

QVariant sqliteColumnValue(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(st, i)),
                       sqlite3_column_bytes16(st, i) / int(sizeof(QChar)));
    }
}

namespace {

// The statement of sql on db's own SQLite handle, prepared, with every
// ":name" bound from params as Db binds them (positional ones are left to
// the caller where `positional`).
void prepareBound(Db &db, const QString &sql, const DbParamList &params, Finalize &f, sqlite3 *&s, bool positional = false)
{
    s = db.isSqlite() ? sqliteHandle(db) : nullptr;
    if (!s)
        throw DbError(QStringLiteral("not a SQLite connection"), sql);
    if (sqlite3_prepare16_v2(s, sql.utf16(), int(sql.size() * sizeof(QChar)), &f.st, nullptr) != SQLITE_OK)
        throw DbError(lastError(s), sql);
    // SQLite counts parameters from 1, and a name used twice has one number, so it is bound once.
    for (int at = 1; at <= sqlite3_bind_parameter_count(f.st); ++at) {
        const char *name = sqlite3_bind_parameter_name(f.st, at);
        if (!name && positional)
            continue;
        // The reported name includes its prefix, so ":no" is looked up as "no".
        const QString key = name ? QString::fromUtf8(name + 1) : QString();
        bool found = false;
        for (const auto &p : params)
            if (p.first == key) {
                bind(db, f.st, at, p.second);
                found = true;
                break;
            }
        if (!found)
            throw DbError(QStringLiteral("no value for :%1").arg(key), sql);
    }
}

}  // namespace

void selectSqliteRows(Db &db, const QString &sql, const DbParamList &params, int piece,
                      const std::function<void(DbRows &&)> &sink)
{
    Finalize f;
    sqlite3 *s = nullptr;
    prepareBound(db, sql, params, f, s);
    DbRows head;
    const int nc = sqlite3_column_count(f.st);
    for (int i = 0; i < nc; ++i)
        head.columns << QString::fromUtf8(sqlite3_column_name(f.st, i));
    DbRows r = head;
    // A piece of zero or less becomes one row.
    const int size = std::max(1, piece);
    r.rows.reserve(size);
    bool handed = false;
    int rc;
    while ((rc = sqlite3_step(f.st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(nc);
        for (int i = 0; i < nc; ++i)
            row << sqliteColumnValue(f.st, i);
        r.rows << std::move(row);
        if (r.rows.size() >= size) {
            handed = true;
            sink(std::move(r));
            // r was moved from, so the columns are put back from head.
            r = head;
            r.rows.reserve(size);
        }
    }
    // Pieces already given to sink are not taken back when a later step fails.
    if (rc != SQLITE_DONE)
        throw DbError(lastError(s), sql);
    // With pieces of 100, 250 rows arrive as 100, 100 and 50, and 200 rows as two calls. With no
    // rows at all, handed is still false and one piece with only the columns goes out.
    if (!r.rows.isEmpty() || !handed)
        sink(std::move(r));
}

void stepSqliteRows(Db &db, const QString &sql, const DbParamList &params, const std::function<void(sqlite3_stmt *)> &row)
{
    Finalize f;
    sqlite3 *s = nullptr;
    prepareBound(db, sql, params, f, s);
    int rc;
    while ((rc = sqlite3_step(f.st)) == SQLITE_ROW)
        row(f.st);
    if (rc != SQLITE_DONE)
        throw DbError(lastError(s), sql);
}

void execSqliteRows(Db &db, const QString &sql, qint64 count, const std::function<void(sqlite3_stmt *, qint64)> &bindRow)
{
    Finalize f;
    sqlite3 *s = nullptr;
    prepareBound(db, sql, {}, f, s, true);
    for (qint64 i = 0; i < count; ++i) {
        bindRow(f.st, i);
        if (sqlite3_step(f.st) != SQLITE_DONE)
            throw DbError(lastError(s), sql);
        // A reset keeps the bindings: a parameter that bindRow skips repeats the previous run's
        // value.
        sqlite3_reset(f.st);
    }
}

bool sqliteInTransaction(Db &db)
{
    // Autocommit is 0 while a transaction is open; without a SQLite handle only Db's own answer
    // counts.
    sqlite3 *s = sqliteHandle(db);
    return db.inTransaction() || (s && sqlite3_get_autocommit(s) == 0);
}

void keepTempTablesInMemory(Db &db)
{
    // Changing temp_store drops the temporary tables that exist, hence the count first.
    if (db.scalar(QStringLiteral("select count(*) from temp.sqlite_master")).toInt() == 0)
        db.execScript(QStringLiteral("PRAGMA temp_store=MEMORY;\nPRAGMA temp.journal_mode=OFF;"));
}

}  // namespace tavk
