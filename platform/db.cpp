#include "platform/db.h"

#include "platform/money.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace tavk {

namespace {

// year(), month() and day() over the ISO text SQLite stores dates as; the
// PostgreSQL catalog gets functions of the same names from the schema.
void isoPart(sqlite3_context *ctx, int argc, sqlite3_value **argv, int from, int len)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!t || int(strlen(t)) < from + len) {
        sqlite3_result_null(ctx);
        return;
    }
    int v = 0;
    for (int i = from; i < from + len; ++i) {
        if (t[i] < '0' || t[i] > '9') {
            sqlite3_result_null(ctx);
            return;
        }
        v = v * 10 + (t[i] - '0');
    }
    sqlite3_result_int(ctx, v);
}
void sqlYear(sqlite3_context *c, int n, sqlite3_value **v) { isoPart(c, n, v, 0, 4); }
void sqlMonth(sqlite3_context *c, int n, sqlite3_value **v) { isoPart(c, n, v, 5, 2); }
void sqlDay(sqlite3_context *c, int n, sqlite3_value **v) { isoPart(c, n, v, 8, 2); }

QString describe(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

}  // namespace

DbParams DbParams::fromPgKeywords(const QString &text)
{
    DbParams p;
    p.engine = DbEngine::Postgres;
    const auto parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &kv : parts) {
        int eq = kv.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString k = kv.left(eq).trimmed(), v = kv.mid(eq + 1).trimmed();
        if (k == QLatin1String("host"))
            p.host = v;
        else if (k == QLatin1String("port"))
            p.port = v.toInt();
        else if (k == QLatin1String("user"))
            p.user = v;
        else if (k == QLatin1String("password"))
            p.password = v;
        else if (k == QLatin1String("dbname"))
            p.database = v;
    }
    if (p.port <= 0)
        p.port = 5432;
    return p;
}

int DbRows::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DbRows::value(int row, const QString &column) const
{
    int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row][c];
}

QString rewritePlaceholders(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy a quoted literal or identifier whole ('' and "" escape).
            QChar q = c;
            out += c;
            ++i;
            while (i < n) {
                out += sql[i];
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) {
                        out += sql[++i];
                    } else {
                        break;
                    }
                }
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                out += sql[i++];
            if (i < n)
                out += sql[i];
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {  // a cast
                out += QLatin1String("::");
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            if (j > i + 1 && !(i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))) {
                if (names)
                    names->append(sql.mid(i + 1, j - i - 1));
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

Db::Db(const QString &name, const DbParams &params) : m_name(name), m_params(params) {}

Db::~Db()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::shared_ptr<Db> Db::open(const QString &name, const DbParams &params)
{
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    std::shared_ptr<Db> db(new Db(name, params));
    QSqlDatabase h;
    if (params.engine == DbEngine::Sqlite) {
        h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        h.setDatabaseName(params.file);
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        h.setHostName(params.host);
        h.setPort(params.port);
        h.setUserName(params.user);
        h.setPassword(params.password);
        h.setDatabaseName(params.database);
        h.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(params.connectTimeoutSeconds));
    }
    if (!h.open())
        throw DbError(describe(h.lastError()));
    db->configure();
    return db;
}

void Db::configure()
{
    QSqlDatabase h = handle();
    if (isSqlite()) {
        execScript(QStringLiteral("PRAGMA journal_mode=WAL;\nPRAGMA busy_timeout=10000;\nPRAGMA foreign_keys=OFF;\n"
                                  "PRAGMA case_sensitive_like=ON;\nPRAGMA synchronous=NORMAL;"));
        QVariant v = h.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
            sqlite3 *s = *static_cast<sqlite3 *const *>(v.data());
            if (s) {
                sqlite3_create_function(s, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlYear, nullptr, nullptr);
                sqlite3_create_function(s, "month", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlMonth, nullptr, nullptr);
                sqlite3_create_function(s, "day", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlDay, nullptr, nullptr);
            }
        }
        for (const auto &a : m_params.attach)
            exec(QStringLiteral("ATTACH DATABASE :f AS ") + a.first, {{QStringLiteral("f"), a.second}});
    } else {
        execScript(QStringLiteral("SET client_encoding TO 'UTF8';\nSET datestyle TO 'ISO, YMD';"));
    }
}

QSqlDatabase Db::handle() const { return QSqlDatabase::database(m_name, false); }

QVariant Db::toDbValue(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<Money>()) {
        Money m = v.value<Money>();
        if (isSqlite()) {
            if (m.raw() % Money::Scale == 0)
                return QVariant(qlonglong(m.raw() / Money::Scale));
            return QVariant(m.toDouble());
        }
        return QVariant(m.toPlainString());
    }
    switch (t.id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    default:
        return v;
    }
}

QVariant Db::fromDb(const QVariant &v) { return v; }

QSqlQuery Db::prepare(const QString &sql, const DbParamList &params)
{
    QStringList names;
    QString text = rewritePlaceholders(sql, &names);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (isPostgres())
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (names.isEmpty()) {
        return q;  // run with exec(text) by the caller
    }
    if (!q.prepare(text))
        throw DbError(describe(q.lastError()), sql);
    for (int i = 0; i < names.size(); ++i) {
        const QString &n = names[i];
        bool found = false;
        for (const auto &p : params) {
            if (p.first == n) {
                q.bindValue(i, toDbValue(p.second));
                found = true;
                break;
            }
        }
        if (!found)
            throw DbError(QStringLiteral("缺少参数 :") + n, sql);
    }
    return q;
}

int Db::exec(const QString &sql, const DbParamList &params)
{
    QStringList names;
    rewritePlaceholders(sql, &names);
    QSqlQuery q = prepare(sql, params);
    bool ok = names.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        throw DbError(describe(q.lastError()), sql);
    return q.numRowsAffected();
}

void Db::execScript(const QString &script)
{
    // Statements end with ";" at the end of a line; a body such as a
    // PostgreSQL function keeps its inner semicolons inside $$ quotes.
    QString current;
    bool inDollar = false;
    const auto lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inDollar = !inDollar;
        current += line + QLatin1Char('\n');
        if (!inDollar && line.trimmed().endsWith(QLatin1Char(';'))) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            current.clear();
            if (stmt.trimmed().isEmpty())
                continue;
            QSqlQuery q(handle());
            if (!q.exec(stmt))
                throw DbError(describe(q.lastError()), stmt);
        }
    }
    QString rest = current.trimmed();
    if (!rest.isEmpty()) {
        QSqlQuery q(handle());
        if (!q.exec(rest))
            throw DbError(describe(q.lastError()), rest);
    }
}

DbRows Db::select(const QString &sql, const DbParamList &params)
{
    QStringList names;
    rewritePlaceholders(sql, &names);
    QSqlQuery q = prepare(sql, params);
    bool ok = names.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        throw DbError(describe(q.lastError()), sql);
    DbRows r;
    const QSqlRecord rec = q.record();
    const int nc = rec.count();
    r.columns.reserve(nc);
    r.types.reserve(nc);
    for (int i = 0; i < nc; ++i) {
        r.columns << rec.fieldName(i);
        r.types << rec.field(i).metaType();
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(nc);
        for (int i = 0; i < nc; ++i)
            row << q.value(i);
        r.rows << row;
    }
    return r;
}

QVariant Db::scalar(const QString &sql, const DbParamList &params)
{
    DbRows r = select(sql, params);
    if (r.rows.isEmpty() || r.rows[0].isEmpty())
        return {};
    return r.rows[0][0];
}

qint64 Db::lastInsertId()
{
    if (isSqlite())
        return scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
    return scalar(QStringLiteral("select lastval()")).toLongLong();
}

void Db::begin()
{
    if (m_depth == 0)
        exec(isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    ++m_depth;
}

void Db::commit()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1)
        exec(QStringLiteral("COMMIT"));
    --m_depth;
}

void Db::rollback()
{
    if (m_depth <= 0)
        return;
    m_depth = 0;
    QSqlQuery q(handle());
    q.exec(QStringLiteral("ROLLBACK"));
}

bool Db::tableExists(const QString &table)
{
    if (isSqlite()) {
        return scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') and name=:a collate nocase"),
                      {{QStringLiteral("a"), table}}).toInt() > 0;
    }
    return scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema='public' and table_name=:a"),
                  {{QStringLiteral("a"), table.toLower()}}).toInt() > 0
        || scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema='public' and table_name=:a"),
                  {{QStringLiteral("a"), table}}).toInt() > 0;
}

QStringList Db::columnsOf(const QString &table)
{
    QStringList cols;
    if (isSqlite()) {
        DbRows r = select(QStringLiteral("select name from pragma_table_info(:a)"), {{QStringLiteral("a"), table}});
        for (const auto &row : r.rows)
            cols << row[0].toString();
    } else {
        DbRows r = select(QStringLiteral("select column_name from information_schema.columns where table_schema='public' "
                                         "and (table_name=:a or table_name=:b) order by ordinal_position"),
                          {{QStringLiteral("a"), table}, {QStringLiteral("b"), table.toLower()}});
        for (const auto &row : r.rows)
            cols << row[0].toString();
    }
    return cols;
}

Transaction::Transaction(Db &db) : m_db(db), m_outer(!db.inTransaction())
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_db.commit();
    m_done = true;
}

}  // namespace tavk
