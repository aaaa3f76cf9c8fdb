#include "platform/db.h"
#include "platform/db_read_only.h"

#include "platform/dataset_error.h"
#include "platform/money.h"
#include "platform/sqlite_rows.h"

#include <cstring>
#include <QDir>
#include <QMutex>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>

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

void finalizeSchemaStatements(const Db *db);
int sqliteSchemaStamp(const Db *db);

QString describe(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

PGconn *pgConnection(const QSqlDatabase &h)
{
    if (!h.isValid() || !h.driver())
        return nullptr;
    // The driver names the handle by libpq's struct (pg_conn*) or its
    // typedef, depending on how Qt was built.
    QVariant v = h.driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(v.data());
    return nullptr;
}

// SQLSTATEs with which the server ends a session: connection exceptions
// (08) and operator intervention that terminates it (57P01 administrator,
// 57P02 crash, 57P03 not accepting connections yet).
bool sessionEndCode(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

// ---- unique key refusals

struct UniqueKeyRefusal {
    QString table;
    QString columns;  // "a, b" as the engine names them
    QString value;
};

// Splits a list at its top-level commas (not inside brackets or quotes).
QStringList topLevelItems(const QString &text)
{
    QStringList items;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

QString unquotedName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// What a single-row insert ("insert into t(a,b) values(:x,:y)") or an
// update ("update t set a=:x ... where") gave column: the table and, when
// the column's value is a named placeholder, the bound value.
void readStatementKey(const QString &sql, const DbParamList *params, UniqueKeyRefusal &key)
{
    static const QRegularExpression insertRe(
        QStringLiteral("^\\s*insert\\s+into\\s+([^\\s(]+)\\s*\\(([^)]*)\\)\\s*values\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression updateRe(QStringLiteral("^\\s*update\\s+(\\S+)\\s+set\\s+(.*?)(\\s+where\\s.*)?$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    QStringList columns, values;
    QRegularExpressionMatch m = insertRe.match(sql);
    if (m.hasMatch()) {
        columns = topLevelItems(m.captured(2));
        values = topLevelItems(m.captured(3));
    } else {
        m = updateRe.match(sql);
        if (!m.hasMatch())
            return;
        for (const QString &assignment : topLevelItems(m.captured(2))) {
            const int eq = assignment.indexOf(QLatin1Char('='));
            columns << (eq < 0 ? QString() : assignment.left(eq));
            values << (eq < 0 ? QString() : assignment.mid(eq + 1).trimmed());
        }
    }
    if (key.table.isEmpty())
        key.table = unquotedName(m.captured(1));
    if (!key.value.isEmpty() || !params || columns.size() != values.size() || key.columns.contains(QLatin1Char(',')))
        return;
    for (int i = 0; i < columns.size(); ++i) {
        if (unquotedName(columns[i]).compare(key.columns, Qt::CaseInsensitive) != 0)
            continue;
        if (!values[i].startsWith(QLatin1Char(':')))
            return;
        const QString name = values[i].mid(1);
        for (const auto &p : *params)
            if (p.first == name) {
                key.value = p.second.toString();
                return;
            }
        return;
    }
}

// A unique key refusal as either engine reports it: PostgreSQL by
// SQLSTATE 23505, its detail line "Key (a, b)=(x, y) already exists." (the
// brackets stay in every language the server speaks); SQLite by "UNIQUE
// constraint failed: t.a, t.b" (primary keys too).
std::optional<UniqueKeyRefusal> uniqueKeyRefusal(const QSqlError &e, bool postgres)
{
    const QString text = e.databaseText();
    UniqueKeyRefusal key;
    if (postgres) {
        if (e.nativeErrorCode() != QLatin1String("23505"))
            return std::nullopt;
        static const QRegularExpression detail(QStringLiteral("\\(([^()]*)\\)=\\((.*)\\)"));
        // The driver appends the SQLSTATE in brackets.
        QString lines = text;
        lines.remove(QStringLiteral("(23505)"));
        for (const QString &line : lines.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = detail.match(line);
            if (m.hasMatch()) {
                QStringList columns;
                for (const QString &c : m.captured(1).split(QLatin1Char(',')))
                    columns << unquotedName(c);
                key.columns = columns.join(QStringLiteral(", "));
                key.value = m.captured(2).trimmed();
                break;
            }
        }
        return key;
    }
    static const QLatin1String marker("UNIQUE constraint failed:");
    const int at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    QStringList columns;
    for (const QString &item : text.mid(at + marker.size()).split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && key.table.isEmpty())
            key.table = name.left(dot);
        columns << name.mid(dot + 1);
    }
    key.columns = columns.join(QStringLiteral(", "));
    return key;
}

// A statement that changes nothing may run again after the session was
// lost under it; a write may have been done before the loss and is not
// repeated behind the user's back.
bool readsOnly(const QString &sql)
{
    const QString t = sql.trimmed().left(8).toLower();
    for (const char *w : {"select", "with", "show", "set ", "begin", "values"})
        if (t.startsWith(QLatin1String(w)))
            return true;
    return false;
}

}  // namespace

namespace {

// libpq's own connection to the server of params, outside Qt's driver.
struct PgProbe {
    QByteArray host, port, user, password, timeout;
    explicit PgProbe(const DbParams &params)
        : host(params.host.toUtf8()), port(QByteArray::number(params.port)), user(params.user.toUtf8()),
          password(params.password.toUtf8()), timeout(QByteArray::number(qMax(1, params.connectTimeoutSeconds)))
    {
    }
    bool connectTo(const QByteArray &database, bool ping) const
    {
        const char *keys[] = {"host", "port", "user", "password", "dbname", "connect_timeout", nullptr};
        const char *values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                                database.constData(), timeout.constData(), nullptr};
        if (ping)
            return PQpingParams(keys, values, 0) == PQPING_OK;
        PGconn *c = PQconnectdbParams(keys, values, 0);
        const bool ok = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        return ok;
    }
};

}  // namespace

bool serverAnswers(const DbParams &params)
{
    return params.engine != DbEngine::Postgres || PgProbe(params).connectTo(params.database.toUtf8(), true);
}

ConnectProblem diagnoseConnectProblem(const DbParams &params, const QString &serverText)
{
    if (params.engine != DbEngine::Postgres)
        return ConnectProblem::Other;
    const PgProbe probe(params);
    auto connectTo = [&](const QByteArray &database, bool ping) { return probe.connectTo(database, ping); };
    if (!connectTo(params.database.toUtf8(), true))
        return ConnectProblem::Unreachable;
    if (serverText.contains(QStringLiteral("\"%1\" does not exist").arg(params.database)))
        return ConnectProblem::CatalogMissing;
    if (connectTo(params.database.toUtf8(), false))
        return ConnectProblem::Other;  // it works now
    // The same login on the server's own database tells a missing catalog
    // from a refused login.
    return connectTo(QByteArrayLiteral("postgres"), false) ? ConnectProblem::CatalogMissing : ConnectProblem::Login;
}

QString foldCatalogName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    const QString t = name.trimmed();
    return re.match(t).hasMatch() ? t.toLower() : QString();
}

DbError DbError::uniqueViolation(const QString &table, const QString &columns, const QString &value,
                                 const QString &serverText, const QString &sql)
{
    // The key's own words: its columns are the program's Chinese names
    // (单号, 名称 ...), joined with the shop's list mark.
    QString what = columns;
    what.replace(QStringLiteral(", "), QStringLiteral("、"));
    QString message;
    if (what.isEmpty())
        message = QStringLiteral("要保存的编号或名称已被占用（可能刚被其他电脑使用），请重新保存；自己输入的请换一个。");
    else if (value.isEmpty())
        message = QStringLiteral("该%1已被占用（可能刚被其他电脑使用），请重新保存；自己输入的请换一个。").arg(what);
    else
        message = QStringLiteral("%1“%2”已被占用（可能刚被其他电脑使用），请重新保存；自己输入的请换一个。").arg(what, value);
    DbError e(message, sql, Kind::UniqueViolation, serverText);
    e.m_keyTable = table;
    e.m_keyColumns = columns;
    e.m_keyValue = value;
    return e;
}

QString errorMessage(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    if (const auto *ds = dynamic_cast<const DataSetError *>(&e))
        return ds->message();
    return QString::fromStdString(e.what());
}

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

void DbRows::append(DbRows &&piece)
{
    if (columns.isEmpty()) {
        *this = std::move(piece);
        return;
    }
    // No reserve to the exact size: Qt's reserve allocates just that much,
    // so doing it for every piece copied all the rows gathered so far each
    // time; appending grows the list by halves.
    for (QVariantList &r : piece.rows)
        rows << std::move(r);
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

namespace {

// Connections opened by openReadOnlySqlite, by name: their handle is opened
// read-only and configure() leaves the file's journal mode alone.
QMutex g_readOnlyMutex;
QSet<QString> g_readOnlyNames;

bool isReadOnlyConnection(const QString &name)
{
    QMutexLocker lock(&g_readOnlyMutex);
    return g_readOnlyNames.contains(name);
}

void setReadOnlyConnection(const QString &name, bool on)
{
    QMutexLocker lock(&g_readOnlyMutex);
    if (on)
        g_readOnlyNames.insert(name);
    else
        g_readOnlyNames.remove(name);
}

}  // namespace

std::shared_ptr<Db> openReadOnlySqlite(const QString &name, const QString &file)
{
    DbParams p = DbParams::sqlite(file);
    p.durableCommits = false;
    p.optimizeOnClose = false;
    setReadOnlyConnection(name, true);
    try {
        return Db::open(name, p);
    } catch (...) {
        setReadOnlyConnection(name, false);
        throw;
    }
}

Db::~Db()
{
    // A session the server ended gets no DEALLOCATE (see dropCachedStatements).
    if (isPostgres() && !m_lost && sessionIsDead())
        m_lost = true;
    dropCachedStatements();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.exec(QStringLiteral("ROLLBACK"));
            // Keeps the planner's statistics current as the data grows
            // (cheap: SQLite analyses only what its queries asked for).
            if (isSqlite() && m_params.optimizeOnClose)
                db.exec(QStringLiteral("PRAGMA optimize"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
    setReadOnlyConnection(m_name, false);
}

namespace {

// Why this process can't use an existing data file, in words for the user,
// or empty when it may. A file written by another system user (the
// installer's --set-local makes it readable by its owner only) is the
// common case.
QString sqliteFileProblem(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("这是一个文件夹，不是数据文件。");
    if (info.isReadable() && info.isWritable())
        return {};
    const passwd *user = ::getpwuid(::geteuid());
    const QString me = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    if (!info.owner().isEmpty() && info.owner() != me)
        return QStringLiteral("这个文件属于系统用户 %1，当前用户%2不能读写它。请以用户 %1 运行程序，"
                              "或者由管理员把文件交给当前用户（chown）。")
            .arg(info.owner(), me.isEmpty() ? QString() : QStringLiteral(" ") + me);
    return QStringLiteral("当前用户没有读写这个文件的权限，请检查文件的权限。");
}

}  // namespace

std::shared_ptr<Db> Db::open(const QString &name, const DbParams &params)
{
    if (params.engine == DbEngine::Sqlite) {
        // SQLite counts its memory under one process-wide lock that every
        // allocation of every connection takes, so the report readers in
        // their own threads wait on each other; nothing reads the counts.
        // Set before the library's first use (once in use it is refused).
        static const int noMemoryCounts = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        Q_UNUSED(noMemoryCounts);
        QStringList files{params.file};
        for (const auto &a : params.attach)
            files << a.second;
        for (const QString &file : files) {
            const QString problem = sqliteFileProblem(file);
            if (!problem.isEmpty())
                throw DbError(QStringLiteral("无法打开数据文件 %1：%2").arg(QDir::toNativeSeparators(file), problem));
        }
    }
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    std::shared_ptr<Db> db(new Db(name, params));
    QSqlDatabase h = addHandle(name, params);
    if (!h.open()) {
        const QString text = describe(h.lastError());
        if (params.engine == DbEngine::Sqlite)
            throw DbError(QStringLiteral("无法打开数据文件 %1：%2").arg(QDir::toNativeSeparators(params.file), text),
                          QString(), DbError::Kind::Statement, text);
        throw DbError(text, QString(), DbError::Kind::CannotConnect, text);
    }
    db->configure();
    return db;
}

QSqlDatabase Db::addHandle(const QString &name, const DbParams &params)
{
    QSqlDatabase h;
    if (params.engine == DbEngine::Sqlite) {
        h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        h.setDatabaseName(params.file);
        h.setConnectOptions(isReadOnlyConnection(name) ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY")
                                                       : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        h.setHostName(params.host);
        h.setPort(params.port);
        h.setUserName(params.user);
        h.setPassword(params.password);
        h.setDatabaseName(params.database);
        h.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(params.connectTimeoutSeconds));
    }
    return h;
}

bool Db::sessionGone() const
{
    if (!isPostgres())
        return false;
    if (m_lost || m_sessionEnded)
        return true;
    const QSqlDatabase h = handle();
    if (!h.isOpen())
        return false;  // never opened: nothing was prepared on it
    PGconn *c = pgConnection(h);
    return c && PQstatus(c) != CONNECTION_OK;
}

void Db::configure()
{
    QSqlDatabase h = handle();
    // A report's join over years of rows looks up the same pages again and
    // again; SQLite's default 2 MB page cache drops them in between and reads
    // them from the file anew (summing 100,000 income and expense lines took
    // twenty times the processor time of 20,000). The cache grows only as
    // pages are read, so a small file never takes the 64 MB.
    const QString pageCache = QStringLiteral("PRAGMA cache_size=-65536;\n");
    if (isSqlite() && isReadOnlyConnection(m_name)) {
        // Only read: no pragma that would write the file.
        execScript(pageCache + QStringLiteral("PRAGMA busy_timeout=10000;\nPRAGMA case_sensitive_like=ON;\nPRAGMA query_only=ON;"));
    } else if (isSqlite()) {
        execScript(pageCache + QStringLiteral("PRAGMA journal_mode=WAL;\nPRAGMA busy_timeout=10000;\nPRAGMA foreign_keys=OFF;\n"
                                              "PRAGMA case_sensitive_like=ON;\nPRAGMA synchronous=%1;")
                       .arg(m_params.durableCommits ? QStringLiteral("FULL") : QStringLiteral("NORMAL")));
        QVariant v = h.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
            sqlite3 *s = *static_cast<sqlite3 *const *>(v.data());
            if (s) {
                sqlite3_create_function(s, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlYear, nullptr, nullptr);
                sqlite3_create_function(s, "month", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlMonth, nullptr, nullptr);
                sqlite3_create_function(s, "day", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlDay, nullptr, nullptr);
            }
        }
        for (const auto &a : m_params.attach) {
            exec(QStringLiteral("ATTACH DATABASE :f AS ") + a.first, {{QStringLiteral("f"), a.second}});
            execScript(QStringLiteral("PRAGMA ") + a.first + QStringLiteral(".synchronous=FULL;"));
        }
        finalizeSchemaStatements(this);  // made again with the attached schemas
    } else {
        // Kept statements are planned for the values of each run, as they
        // were when every run prepared afresh (a LIKE pattern decides
        // whether the trigram index pays). A commit is reported only once
        // the server has it on disk: a server set to answer earlier (off,
        // local) is overruled for our session; stronger settings stay.
        execScript(QStringLiteral("SET client_encoding TO 'UTF8';\nSET datestyle TO 'ISO, YMD';\n"
                                  "SET plan_cache_mode TO force_custom_plan;\n"
                                  "select set_config('synchronous_commit', 'on', false) "
                                  "where current_setting('synchronous_commit') in ('off', 'local');"));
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

// A statement kept for its SQL text: prepared once, run many times.
struct Db::Statement {
    QSqlQuery query;
    QStringList names;  // the :name of each "?", in order
    int marks = 0;      // number of "?" (positional statements)
    bool prepared = false;
    bool inUse = false;
    quint64 lastUse = 0;
    int schema = 0;  // SQLite: the schema stamp it was prepared under
    explicit Statement(const QSqlDatabase &db) : query(db) {}
};

namespace {

// Kept statements per connection; the least used quarter goes past this.
constexpr int kMaxStatements = 400;

int countMarks(const QString &text)
{
    // Positional statements are built by the program (insertRows), so
    // their "?" are never inside quotes.
    return int(text.count(QLatin1Char('?')));
}

}  // namespace

namespace {

// SQLite: "PRAGMA <schema>.schema_version" per schema of a connection. A
// kept statement whose schema changed is prepared afresh, since Qt's driver
// can't take a kept select whose columns changed under it.
// Connections of other threads (background readers) use the map at the
// same time: the lock guards the map, each connection's list is its own
// (and stays in place while others are added).
std::unordered_map<const Db *, std::vector<sqlite3_stmt *>> &schemaStatements()
{
    static std::unordered_map<const Db *, std::vector<sqlite3_stmt *>> map;
    return map;
}
QMutex g_schemaStatementsMutex;

void finalizeSchemaStatements(const Db *db)
{
    std::vector<sqlite3_stmt *> list;
    {
        QMutexLocker lock(&g_schemaStatementsMutex);
        auto it = schemaStatements().find(db);
        if (it == schemaStatements().end())
            return;
        list.swap(it->second);
        schemaStatements().erase(it);
    }
    for (sqlite3_stmt *st : list)
        sqlite3_finalize(st);
}

int sqliteSchemaStamp(const Db *db)
{
    std::vector<sqlite3_stmt *> *listOfDb;
    {
        QMutexLocker lock(&g_schemaStatementsMutex);
        listOfDb = &schemaStatements()[db];
    }
    std::vector<sqlite3_stmt *> &list = *listOfDb;
    if (list.empty()) {
        QVariant v = db->handle().driver() ? db->handle().driver()->handle() : QVariant();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            return 0;
        sqlite3 *s = *static_cast<sqlite3 *const *>(v.data());
        if (!s)
            return 0;
        QStringList schemas{QStringLiteral("main")};
        for (const auto &a : db->params().attach)
            schemas << a.first;
        for (const QString &name : schemas) {
            sqlite3_stmt *st = nullptr;
            const QByteArray text = (QStringLiteral("PRAGMA ") + name + QStringLiteral(".schema_version")).toUtf8();
            if (sqlite3_prepare_v2(s, text.constData(), -1, &st, nullptr) == SQLITE_OK && st)
                list.push_back(st);
        }
    }
    // Versions only grow, so their sum changes with any of them.
    int sum = 0;
    for (sqlite3_stmt *st : list) {
        if (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_int(st, 0);
        sqlite3_reset(st);
    }
    return sum;
}

}  // namespace

Db::Statement &Db::statement(const QString &sql, bool *reused)
{
    auto it = m_statements.find(sql);
    const int schema = isSqlite() ? sqliteSchemaStamp(this) : 0;
    if (it != m_statements.end() && !it->second->inUse) {
        if (it->second->schema == schema) {
            it->second->lastUse = ++m_useClock;
            *reused = true;
            return *it->second;
        }
        m_statements.erase(it);
        it = m_statements.end();
    }
    *reused = false;
    const bool busy = it != m_statements.end();
    if (!busy && m_statements.size() >= size_t(kMaxStatements))
        evictStatements();
    auto st = std::make_unique<Statement>(handle());
    QString text = rewritePlaceholders(sql, &st->names);
    st->marks = st->names.isEmpty() ? countMarks(text) : int(st->names.size());
    st->query.setForwardOnly(true);
    if (isPostgres())
        st->query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // PostgreSQL: a statement without values goes as plain text (BEGIN,
    // COMMIT, SET), one round trip and nothing kept on the server.
    if (st->marks > 0 || isSqlite()) {
        if (!st->query.prepare(text))
            throw DbError(describe(st->query.lastError()), sql);
        st->prepared = true;
    }
    st->lastUse = ++m_useClock;
    st->schema = schema;
    Statement &ref = *st;
    if (busy) {
        // The kept one is busy (a statement run from inside its own run):
        // this one is used once and not kept.
        m_retired.push_back(std::move(st));
        return ref;
    }
    m_statements.emplace(sql, std::move(st));
    return ref;
}

void Db::evictStatements()
{
    std::vector<quint64> uses;
    uses.reserve(m_statements.size());
    for (const auto &e : m_statements)
        uses.push_back(e.second->lastUse);
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 4, uses.end());
    const quint64 cut = uses[uses.size() / 4];
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->second->lastUse <= cut && !it->second->inUse)
            it = m_statements.erase(it);
        else
            ++it;
    }
}

void Db::retire(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        return;
    // A dead session can't free it either: it waits for the reopen.
    if (isPostgres() && (m_depth > 0 || sessionGone()))
        m_retired.push_back(std::move(it->second));
    m_statements.erase(it);
}

void Db::dropCachedStatements()
{
    if (sessionGone()) {
        // Freeing a kept statement sends DEALLOCATE, which a dead session
        // can only refuse, with a warning per statement. A new driver takes
        // the old one's place first; statements whose driver is gone free
        // nothing on the server (the server freed them with the session).
        QSqlDatabase::removeDatabase(m_name);
        addHandle(m_name, m_params);
    }
    m_statements.clear();
    m_retired.clear();
    finalizeSchemaStatements(this);
}


QSqlQuery &Db::run(const QString &sql, const DbParamList *params, const QVariantList *positional)
{
    bool reused = false;
    Statement &st = statement(sql, &reused);
    QSqlQuery &q = st.query;
    bool ok;
    if (!st.prepared) {
        ok = q.exec(sql);
    } else {
        if (positional) {
            if (positional->size() != st.marks)
                throw DbError(QStringLiteral("参数个数不符"), sql);
            for (int i = 0; i < st.marks; ++i)
                q.bindValue(i, toDbValue(positional->at(i)));
        } else {
            for (int i = 0; i < st.names.size(); ++i) {
                const QString &n = st.names[i];
                bool found = false;
                if (params) {
                    for (const auto &p : *params) {
                        if (p.first == n) {
                            q.bindValue(i, toDbValue(p.second));
                            found = true;
                            break;
                        }
                    }
                }
                if (!found)
                    throw DbError(QStringLiteral("缺少参数 :") + n, sql);
            }
        }
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError error = q.lastError();
        const QString message = describe(error);
        // The server says it is ending the session (administrator,
        // restart, crash): the socket may not show it closed yet.
        if (isPostgres() && sessionEndCode(error.nativeErrorCode()))
            m_sessionEnded = true;
        std::optional<UniqueKeyRefusal> unique = uniqueKeyRefusal(error, isPostgres());
        if (unique)
            readStatementKey(sql, params, *unique);
        q.finish();
        // A failed statement is prepared afresh next time: the table it
        // names may have changed (PostgreSQL refuses a kept "select *"
        // whose columns changed). Outside a transaction a kept one is
        // tried once more at once; a statement that failed changed nothing.
        retire(sql);
        if (unique)
            throw DbError::uniqueViolation(unique->table, unique->columns, unique->value, message, sql);
        if (reused && m_depth == 0 && !m_sessionEnded)
            return run(sql, params, positional);
        throw DbError(message, sql);
    }
    st.inUse = true;
    return q;
}

void Db::done(const QString &sql, QSqlQuery &q)
{
    // Resets the statement: SQLite keeps no read open, and the kept query
    // may run again.
    q.finish();
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && &it->second->query == &q)
        it->second->inUse = false;
    else if (!m_retired.empty() && &m_retired.back()->query == &q && m_depth == 0)
        m_retired.pop_back();
}

int Db::exec(const QString &sql, const DbParamList &params)
{
    return runReconnecting(sql, [&] { return execOnce(sql, params); });
}

int Db::execOnce(const QString &sql, const DbParamList &params)
{
    QSqlQuery &q = run(sql, &params, nullptr);
    const int n = q.numRowsAffected();
    done(sql, q);
    if (m_writeObserver)
        noteWrite(sql);
    return n;
}

void Db::noteWrite(const QString &sql)
{
    // The table a plain insert, update or delete names; other statements
    // (transaction control, DDL, selects) change no shared list.
    static const QRegularExpression head(QStringLiteral(R"(^\s*(?:insert\s+into|update|delete\s+from)\s+([^\s(]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch())
        return;
    m_written.insert(m.captured(1));
    if (m_depth == 0)
        tellWrites();
}

void Db::tellWrites()
{
    if (m_written.isEmpty())
        return;
    const QSet<QString> tables = std::exchange(m_written, {});
    if (m_writeObserver)
        m_writeObserver(tables);
}

int Db::insertRows(const QString &table, const QStringList &columns, const QVector<QVariantList> &rows,
                   const QString &tail)
{
    if (rows.isEmpty() || columns.isEmpty())
        return 0;
    // Chunks of 64, 32, ... 1 rows: at most seven statement texts per
    // table and column list, each kept, and far below either engine's
    // limit on values per statement.
    int maxRows = 64;
    while (maxRows > 1 && maxRows * columns.size() > 4000)
        maxRows /= 2;
    const QString head = QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                         QStringLiteral(") values ");
    QString one = QStringLiteral("(");
    for (int c = 0; c < columns.size(); ++c)
        one += c ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    int done_ = 0, inserted = 0;
    QVariantList values;
    while (done_ < rows.size()) {
        int chunk = maxRows;
        while (chunk > rows.size() - done_)
            chunk /= 2;
        QString sql = head;
        sql.reserve(head.size() + chunk * (one.size() + 1));
        values.clear();
        values.reserve(chunk * columns.size());
        for (int r = 0; r < chunk; ++r) {
            if (r)
                sql += QLatin1Char(',');
            sql += one;
            const QVariantList &row = rows[done_ + r];
            if (row.size() != columns.size())
                throw DbError(QStringLiteral("插入的值与列数不符"), head);
            values += row;
        }
        sql += tail;
        inserted += runReconnecting(sql, [&] {
            QSqlQuery &q = run(sql, nullptr, &values);
            const int n = q.numRowsAffected();
            this->done(sql, q);
            return n;
        });
        done_ += chunk;
    }
    if (m_writeObserver) {
        m_written.insert(table);
        if (m_depth == 0)
            tellWrites();
    }
    return inserted;
}

DbRows Db::select(const QString &sql, const DbParamList &params)
{
    return runReconnecting(sql, [&] { return selectOnce(sql, params); });
}

template <class Run>
auto Db::runReconnecting(const QString &sql, Run run) -> decltype(run())
{
    if (!isPostgres())
        return run();
    if (m_depth > 0 && m_lost)
        throw lostError(sql, QString());
    if (m_depth == 0 && (m_lost || sessionIsDead()))
        reopen();
    try {
        return run();
    } catch (const DbError &e) {
        if (e.isConnectionError() || !sessionIsDead())
            throw;
        m_lost = true;
        if (m_depth > 0 || !readsOnly(sql))
            throw lostError(sql, e.message());
    }
    reopen();
    try {
        return run();
    } catch (const DbError &e) {
        if (e.isConnectionError() || !sessionIsDead())
            throw;
        m_lost = true;
        throw lostError(sql, e.message());
    }
}

bool Db::sessionIsDead()
{
    QSqlDatabase h = handle();
    if (!h.isOpen())
        return true;
    if (m_sessionEnded)
        return true;
    PGconn *c = pgConnection(h);
    if (!c)
        return false;
    // Between statements the server sends nothing unasked (the program
    // listens for no notifications); a session it ended has its last words
    // waiting, then the end of the stream, which may come a moment later.
    for (int i = 0; i < 3 && PQstatus(c) == CONNECTION_OK; ++i) {
        pollfd p{PQsocket(c), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, i == 0 ? 0 : 500) <= 0)
            break;
        if (!PQconsumeInput(c))
            break;
    }
    return PQstatus(c) != CONNECTION_OK;
}

void Db::reopen()
{
    m_lost = true;
    // Kept statements belong to the old session: they go with its driver.
    dropCachedStatements();
    QSqlDatabase h = handle();
    if (h.isOpen())
        h.close();
    if (!h.open()) {
        const QString text = describe(h.lastError());
        throw DbError(QStringLiteral("与数据库服务器的连接已中断，重新连接没有成功，请检查网络和服务器后再试。"), QString(),
                      DbError::Kind::CannotConnect, text);
    }
    m_depth = 0;
    m_lost = false;
    m_sessionEnded = false;
    configure();
    if (m_onReconnect)
        m_onReconnect();
}

DbError Db::lostError(const QString &sql, const QString &serverText) const
{
    const QString text =
        m_depth > 0 ? QStringLiteral("与数据库服务器的连接中断，本次操作没有完成，所有修改已撤销。连接恢复后请再操作一次。")
                    : QStringLiteral("与数据库服务器的连接中断，本次操作没有完成。连接恢复后请再操作一次。");
    return DbError(text, sql, DbError::Kind::ConnectionLost, serverText);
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

DbRows Db::selectOnce(const QString &sql, const DbParamList &params)
{
    QSqlQuery &q = run(sql, &params, nullptr);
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
    done(sql, q);
    return r;
}

namespace {

// PostgreSQL type oids and the value types the Qt driver gives them, so a
// row read here reads as one read through the driver.
QMetaType pgColumnType(Oid oid)
{
    switch (oid) {
    case 16: return QMetaType::fromType<bool>();                  // bool
    case 20: return QMetaType::fromType<qlonglong>();             // int8
    case 21: case 23: case 26: return QMetaType::fromType<int>();  // int2, int4, oid
    case 700: case 701: case 1700: return QMetaType::fromType<double>();  // float4, float8, numeric
    case 1082: return QMetaType::fromType<QDate>();
    case 1083: case 1266: return QMetaType::fromType<QTime>();
    case 1114: case 1184: return QMetaType::fromType<QDateTime>();
    case 17: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// Texts that come again and again in a long read (a unit, a category, a
// warehouse, a price on each row of a product): each column keeps its last
// few short texts, and a value equal to one of them shares that string
// instead of making another. A list of 500,000 rows then makes a fraction
// of the strings, and holds less. The piece readers of both engines use it.
class RepeatedTexts {
public:
    void reset(int columns) { m_slots.assign(size_t(columns) * kSlots, Slot()); }
    QString text(int column, const char *bytes, int length, bool latin1)
    {
        if (length > kLongest || m_slots.empty())
            return latin1 ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
        quint32 h = 2166136261u;
        for (int i = 0; i < length; ++i)
            h = (h ^ quint8(bytes[i])) * 16777619u;
        Slot &slot = m_slots[size_t(column) * kSlots + (h & (kSlots - 1))];
        if (slot.bytes.size() != length || std::memcmp(slot.bytes.constData(), bytes, size_t(length)) != 0) {
            // The slot's own buffer is reused: a column of texts that never
            // repeat costs no more than without the slots.
            slot.bytes.resize(length);
            std::memcpy(slot.bytes.data(), bytes, size_t(length));
            slot.text = latin1 ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
        }
        return slot.text;
    }

private:
    static constexpr int kSlots = 64;  // per column; a power of two
    static constexpr int kLongest = 48;
    struct Slot {
        QByteArray bytes;
        QString text;
    };
    std::vector<Slot> m_slots;
};

QVariant pgValue(const PGresult *res, int row, int col, Oid oid, RepeatedTexts &texts)
{
    const QMetaType type = pgColumnType(oid);
    if (PQgetisnull(res, row, col))
        return QVariant(type);
    const char *text = PQgetvalue(res, row, col);
    const int length = PQgetlength(res, row, col);
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::LongLong:
        // As the driver reads them: unsigned unless negative.
        if (text[0] == '-')
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        return QVariant(QByteArray::fromRawData(text, length).toULongLong());
    case QMetaType::Int:
        return QVariant(QByteArray::fromRawData(text, length).toInt());
    case QMetaType::Double:
        // Exact: numbers stay text, as the driver gives them at high
        // precision; the dataset reads them as Money.
        return QVariant(texts.text(col, text, length, true));
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case QMetaType::QTime:
        return QVariant(QTime::fromString(QString::fromLatin1(text, length).left(12), Qt::ISODateWithMs));
    case QMetaType::QDateTime: {
        const QString t = QString::fromLatin1(text, length);
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(QString(t).replace(10, 1, QLatin1Char('T')), Qt::ISODateWithMs);
        return QVariant(dt);
    }
    case QMetaType::QByteArray: {
        size_t n = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &n);
        QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(n));
        PQfreemem(raw);
        return QVariant(bytes);
    }
    default:
        return QVariant(texts.text(col, text, length, false));
    }
}

// The text a value is sent as (null for NULL), as the statement cache
// would bind it.
std::optional<QByteArray> pgParamText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray: {
        // bytea in hex form.
        return QByteArray("\\x") + v.toByteArray().toHex();
    }
    default:
        return v.toString().toUtf8();
    }
}

}  // namespace

namespace {

// The names and types of a result's columns.
void readPgHead(const PGresult *res, DbRows &head, QVector<Oid> &oids, RepeatedTexts &texts)
{
    texts.reset(PQnfields(res));
    const int nc = PQnfields(res);
    for (int c = 0; c < nc; ++c) {
        head.columns << QString::fromUtf8(PQfname(res, c));
        oids << PQftype(res, c);
        head.types << pgColumnType(PQftype(res, c));
    }
}

void appendPgRows(const PGresult *res, const QVector<Oid> &oids, DbRows &r, RepeatedTexts &texts, int room)
{
    const int nc = int(oids.size());
    for (int row = 0; row < PQntuples(res); ++row) {
        QVariantList values;
        values.reserve(nc + room);
        for (int c = 0; c < nc; ++c)
            values << pgValue(res, row, c, oids[c], texts);
        r.rows << std::move(values);
    }
}

}  // namespace

// The statement as libpq takes it: the named values bound as $1, $2 ...
Db::PgStatement Db::pgStatement(const QString &sql, const DbParamList &params) const
{
    QStringList names;
    QString text = rewritePlaceholders(sql, &names);
    // "?" → $1, $2 ... (rewritePlaceholders leaves "?" only where a value goes).
    {
        QString numbered;
        numbered.reserve(text.size() + 8);
        int n = 0;
        bool quoted = false;
        QChar quote;
        for (const QChar c : std::as_const(text)) {
            if (quoted) {
                if (c == quote)
                    quoted = false;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quoted = true;
                quote = c;
            } else if (c == QLatin1Char('?')) {
                numbered += QLatin1Char('$') + QString::number(++n);
                continue;
            }
            numbered += c;
        }
        text = numbered;
    }
    PgStatement st;
    st.values.reserve(size_t(names.size()));
    for (const QString &n : std::as_const(names)) {
        auto it = std::find_if(params.begin(), params.end(), [&n](const auto &p) { return p.first == n; });
        if (it == params.end())
            throw DbError(QStringLiteral("缺少参数 :") + n, sql);
        st.values.push_back(pgParamText(toDbValue(it->second)));
    }
    for (const auto &v : st.values)
        st.pointers.push_back(v ? v->constData() : nullptr);
    st.text = text.toUtf8();
    return st;
}

// The session's connection, ready for a statement of libpq's own: reopened
// when lost outside a transaction, and with whatever a forward-only select
// of the driver left unread on it read off (libpq refuses the next
// statement otherwise).
PGconn *Db::idlePgSession(const QString &sql)
{
    if (m_depth == 0 && (m_lost || sessionIsDead()))
        reopen();
    PGconn *conn = pgConnection(handle());
    if (!conn)
        throw DbError(QStringLiteral("数据库连接不可用"), sql, DbError::Kind::ConnectionLost);
    while (PGresult *stale = PQgetResult(conn))
        PQclear(stale);
    return conn;
}

// PostgreSQL: the rows come one by one as the server sends them (libpq's
// single-row mode; the driver would wait for the whole result), with the
// values bound as parameters of the one statement.
void Db::selectInPiecesPg(const QString &sql, const DbParamList &params, int first, int piece,
                          const std::function<bool(DbRows &&)> &sink)
{
    PGconn *conn = idlePgSession(sql);
    const PgStatement st = pgStatement(sql, params);
    if (!PQsendQueryParams(conn, st.text.constData(), int(st.pointers.size()), nullptr, st.pointers.data(), nullptr,
                           nullptr, 0)) {
        m_lost = PQstatus(conn) != CONNECTION_OK;
        throw DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), sql,
                      m_lost ? DbError::Kind::ConnectionLost : DbError::Kind::Statement);
    }
    PQsetSingleRowMode(conn);
    // Every result is read to the end, even when the caller stops early,
    // so the session is idle again afterwards.
    bool stopped = false;
    QString error;
    DbRows head;
    QVector<Oid> oids;
    RepeatedTexts texts;
    int limit = std::max(1, first);
    DbRows r;
    bool handed = false;
    while (PGresult *res = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            if (oids.isEmpty() && PQnfields(res) > 0 && head.columns.isEmpty()) {
                readPgHead(res, head, oids, texts);
                r = head;
            }
            if (!stopped && error.isEmpty()) {
                appendPgRows(res, oids, r, texts, m_rowRoom);
                if (r.rows.size() >= limit) {
                    handed = true;
                    try {
                        stopped = !sink(std::move(r));
                    } catch (...) {
                        PQclear(res);
                        while (PGresult *rest = PQgetResult(conn))
                            PQclear(rest);
                        throw;
                    }
                    r = head;
                    limit = std::max(1, piece);
                }
            }
        } else if (status != PGRES_COMMAND_OK && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
            const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            if (PQstatus(conn) != CONNECTION_OK || (state && sessionEndCode(QString::fromLatin1(state))))
                m_lost = true;
        }
        PQclear(res);
    }
    if (!error.isEmpty()) {
        if (m_lost)
            throw lostError(sql, error);
        throw DbError(error, sql);
    }
    if (!stopped && (!r.rows.isEmpty() || !handed))
        sink(std::move(r));
}

// PostgreSQL: the rows through a cursor, fetched a piece at a time. The
// planner then favours a plan that gives the first rows soon (an index in
// the order asked, a sort done a group at a time) over one that finishes
// soonest, and between pieces the session runs no statement. Its own
// transaction; on a connection already in one, the single-row read.
void Db::selectByCursorPg(const QString &sql, const DbParamList &params, int first, int piece,
                          const std::function<bool(DbRows &&)> &sink, const QString &lead)
{
    if (m_depth > 0) {
        selectInPiecesPg(sql, params, first, piece, sink);
        return;
    }
    PGconn *conn = idlePgSession(sql);
    const PgStatement st = pgStatement(sql, params);
    // Fails with the server's words; the transaction is left again either way.
    const auto check = [&](PGresult *res, ExecStatusType wanted) {
        if (PQresultStatus(res) == wanted)
            return;
        QString error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        if (error.isEmpty())
            error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        PQclear(res);
        if (PQstatus(conn) != CONNECTION_OK || (state && sessionEndCode(QString::fromLatin1(state))))
            m_lost = true;
        if (m_lost)
            throw lostError(sql, error);
        throw DbError(error, sql);
    };
    struct Leave {
        PGconn *conn;
        bool open = false;
        bool fetching = false;  // a fetch sent and its result not yet taken
        ~Leave()
        {
            if (fetching)
                while (PGresult *rest = PQgetResult(conn))
                    PQclear(rest);
            if (open && PQstatus(conn) == CONNECTION_OK)
                PQclear(PQexec(conn, "rollback"));
        }
    } leave{conn};
    DbRows head;
    QVector<Oid> oids;
    RepeatedTexts texts;
    int limit = std::max(1, first);
    bool handed = false;
    bool fromLead = false;  // the columns read so far are the lead's
    // The lead and the cursor read one snapshot: a commit between them
    // neither repeats nor skips a row where the two meet.
    check(PQexec(conn, lead.isEmpty() ? "begin" : "begin isolation level repeatable read read only"), PGRES_COMMAND_OK);
    leave.open = true;
    QByteArray cursorText = st.text;
    if (!lead.isEmpty()) {
        const PgStatement leading = pgStatement(lead, params);
        PGresult *res = PQexecParams(conn, leading.text.constData(), int(leading.pointers.size()), nullptr,
                                     leading.pointers.data(), nullptr, nullptr, 0);
        check(res, PGRES_TUPLES_OK);
        const std::unique_ptr<PGresult, void (*)(PGresult *)> held(res, PQclear);
        if (PQntuples(res) == limit) {
            readPgHead(res, head, oids, texts);
            DbRows r = head;
            r.rows.reserve(limit);
            appendPgRows(res, oids, r, texts, m_rowRoom);
            handed = true;
            fromLead = true;
            if (!sink(std::move(r)))
                return;
            cursorText.append(" offset ").append(QByteArray::number(limit));
            limit = std::max(1, piece);
        }
    }
    check(PQexecParams(conn, QByteArray("declare tavk_pieces no scroll cursor for ").append(cursorText).constData(),
                       int(st.pointers.size()), nullptr, st.pointers.data(), nullptr, nullptr, 0),
          PGRES_COMMAND_OK);
    // The next piece is asked for before this one is converted and handed
    // out: the server reads it meanwhile instead of waiting on us.
    const auto sendFetch = [&](int rows) {
        if (!PQsendQuery(conn, QByteArray("fetch forward ").append(QByteArray::number(rows)).append(" from tavk_pieces").constData()))
            check(nullptr, PGRES_TUPLES_OK);
        leave.fetching = true;
    };
    const auto takeFetch = [&] {
        PGresult *res = PQgetResult(conn);
        while (PGresult *end = PQgetResult(conn))
            PQclear(end);
        leave.fetching = false;
        return res;
    };
    sendFetch(limit);
    for (;;) {
        PGresult *res = takeFetch();
        check(res, PGRES_TUPLES_OK);
        const std::unique_ptr<PGresult, void (*)(PGresult *)> held(res, PQclear);
        if (oids.isEmpty() && head.columns.isEmpty()) {
            readPgHead(res, head, oids, texts);
        } else if (fromLead) {
            // The pieces after the lead's keep its columns: the list must
            // give the same kinds of values in them.
            fromLead = false;
            if (PQnfields(res) != oids.size())
                throw DbError(QStringLiteral("首批行与列表的列不一致"), sql);
            for (int c = 0; c < oids.size(); ++c) {
                if (pgColumnType(PQftype(res, c)) != head.types.value(c))
                    throw DbError(QStringLiteral("首批行与列表的列不一致"), sql);
                oids[c] = PQftype(res, c);
            }
        }
        const bool last = PQntuples(res) < limit;
        if (!last) {
            limit = std::max(1, piece);
            sendFetch(limit);
        }
        DbRows r = head;
        r.rows.reserve(PQntuples(res));
        appendPgRows(res, oids, r, texts, m_rowRoom);
        // An empty piece only when nothing came at all (one call at least).
        if (r.rows.isEmpty() && handed)
            break;
        handed = true;
        if (!sink(std::move(r)) || last)
            break;
    }
}

namespace {

// The SQLite statement behind a query the driver has run; null elsewhere.
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &q)
{
    const QSqlResult *result = q.result();
    const QVariant v = result ? result->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.data());
}

}  // namespace

void Db::selectInPieces(const QString &sql, const DbParamList &params, int first, int piece,
                        const std::function<bool(DbRows &&)> &sink, bool firstRowsSoon, const QString &lead)
{
    if (isPostgres()) {
        if (firstRowsSoon)
            selectByCursorPg(sql, params, first, piece, sink, lead);
        else
            selectInPiecesPg(sql, params, first, piece, sink);
        return;
    }
    QSqlQuery &q = run(sql, &params, nullptr);
    struct Finish {
        Db *db;
        const QString &sql;
        QSqlQuery &q;
        ~Finish() { db->done(sql, q); }
    } finish{this, sql, q};
    const QSqlRecord rec = q.record();
    const int nc = rec.count();
    DbRows head;
    head.columns.reserve(nc);
    head.types.reserve(nc);
    for (int i = 0; i < nc; ++i) {
        head.columns << rec.fieldName(i);
        head.types << rec.field(i).metaType();
    }
    int limit = std::max(1, first);
    DbRows r = head;
    bool handed = false;
    // Handed on when full; false: the caller wants no more.
    const auto add = [&](QVariantList &&row) {
        r.rows << std::move(row);
        if (r.rows.size() < limit)
            return true;
        handed = true;
        if (!sink(std::move(r)))
            return false;
        r = head;
        r.rows.reserve(std::max(1, piece));
        limit = std::max(1, piece);
        return true;
    };
    if (sqlite3_stmt *st = sqliteStatementOf(q)) {
        // The rest is stepped through SQLite itself, each value made as
        // the driver makes it, without the driver copying every row into
        // a cache of its own first. Running the select, the driver stepped
        // to its first row (the statement is busy) or found none.
        bool atRow = sqlite3_stmt_busy(st) != 0;
        RepeatedTexts texts;
        texts.reset(nc);
        while (atRow) {
            QVariantList row;
            row.reserve(nc + m_rowRoom);
            for (int i = 0; i < nc; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    row << QVariant(texts.text(i, reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                               sqlite3_column_bytes(st, i), false));
                else
                    row << sqliteColumnValue(st, i);
            }
            if (!add(std::move(row)))
                return;
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))), sql);
            atRow = rc == SQLITE_ROW;
        }
    } else {
        while (q.next()) {
            QVariantList row;
            row.reserve(nc);
            for (int i = 0; i < nc; ++i)
                row << q.value(i);
            if (!add(std::move(row)))
                return;
        }
        if (q.lastError().type() != QSqlError::NoError)
            throw DbError(describe(q.lastError()), sql);
    }
    if (!r.rows.isEmpty() || !handed)
        sink(std::move(r));
}

bool Db::idleForReuse()
{
    if (m_depth > 0 || m_lost || m_sessionEnded)
        return false;
    const QSqlDatabase h = handle();
    if (!h.isOpen())
        return false;
    if (!isPostgres())
        return true;
    PGconn *conn = pgConnection(h);
    return conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
}

std::function<void()> Db::canceller()
{
    const QSqlDatabase h = handle();
    if (isPostgres()) {
        PGconn *conn = pgConnection(h);
        if (!conn)
            return [] {};
        std::shared_ptr<PGcancel> cancel(PQgetCancel(conn), [](PGcancel *c) {
            if (c)
                PQfreeCancel(c);
        });
        return [cancel] {
            char error[256];
            if (cancel)
                PQcancel(cancel.get(), error, int(sizeof error));
        };
    }
    const QVariant v = h.isValid() && h.driver() ? h.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
        sqlite3 *s = *static_cast<sqlite3 *const *>(v.data());
        return [s] {
            if (s)
                sqlite3_interrupt(s);
        };
    }
    return [] {};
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
    if (m_depth == 1) {
        exec(QStringLiteral("COMMIT"));
        m_retired.clear();
        --m_depth;
        tellWrites();
        return;
    }
    --m_depth;
}

void Db::rollback()
{
    if (m_depth <= 0)
        return;
    m_depth = 0;
    m_written.clear();
    if (m_lost)
        return;  // the server rolled it back when the session ended
    {
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK"));
    }
    if (!sessionGone())
        m_retired.clear();
}

void Db::copyTo(const QString &file)
{
    if (!isSqlite())
        throw DbError(QStringLiteral("只有数据文件可以复制"));
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("目标文件已存在，不覆盖：") + file);
    exec(QStringLiteral("VACUUM INTO :f"), {{QStringLiteral("f"), file}});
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
