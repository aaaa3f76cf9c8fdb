// Database access: one named connection to SQLite or PostgreSQL, statements
// with :name parameters bound by value, and transactions that roll back
// unless committed.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QByteArray>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
#include <stdexcept>

// libpq's connection, as libpq-fe.h declares it.
typedef struct pg_conn PGconn;

namespace tavk {

enum class DbEngine { Sqlite, Postgres };

// Where a connection goes.
struct DbParams {
    DbEngine engine = DbEngine::Sqlite;
    // SQLite: the file. Attached files are reached as <schema>.<table> and,
    // for names the main file lacks, unqualified.
    QString file;
    QVector<QPair<QString, QString>> attach;  // schema name, file
    // PostgreSQL.
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    // How long a connect waits for a server that does not answer.
    int connectTimeoutSeconds = 5;
    // SQLite: every commit waits until it is on the disk (synchronous=FULL
    // in WAL mode), so what the user was told is saved survives a power
    // cut. Off only for the local file (settings and scratch copies), whose
    // last commit can be lost without losing a saved document. Attached
    // files are data files and always wait.
    bool durableCommits = true;
    // SQLite: closing runs "PRAGMA optimize" so the planner's statistics
    // follow the data. Off for short-lived reading connections.
    bool optimizeOnClose = true;

    static DbParams sqlite(const QString &file) {
        DbParams p;
        p.engine = DbEngine::Sqlite;
        p.file = file;
        return p;
    }
    // Parses "host=.. port=.. user=.. password=.. dbname=.." (libpq keywords).
    static DbParams fromPgKeywords(const QString &text);
};

// A failed open or statement. what() is for the log; message() is the
// database's own text, shown to the user behind a Chinese lead-in, or, for
// a lost or refused connection and a unique key refusal, a Chinese
// explanation whose server text is in details().
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Statement,        // the statement failed; the connection is fine
        ConnectionLost,   // the server ended the session; an open transaction is gone
        CannotConnect,    // the server could not be reached or refused the login
        UniqueViolation   // a unique key refused a value another row holds; nothing was written
    };
    DbError(const QString &message, const QString &sql = {}, Kind kind = Kind::Statement, const QString &details = {})
        : std::runtime_error(
              (sql.isEmpty() ? message : message + QStringLiteral(" [") + sql + QStringLiteral("]")).toStdString()),
          m_message(message), m_sql(sql), m_kind(kind), m_details(details) {}
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    Kind kind() const { return m_kind; }
    bool isConnectionError() const { return m_kind == Kind::ConnectionLost || m_kind == Kind::CannotConnect; }
    // The server's own text where message() is ours (for the administrator).
    QString details() const { return m_details; }

    // A unique key refusal: the table, the key's columns ("a, b") and the
    // value taken, each empty where the engine and the statement don't tell.
    static DbError uniqueViolation(const QString &table, const QString &columns, const QString &value,
                                   const QString &serverText, const QString &sql = {});
    QString keyTable() const { return m_keyTable; }
    QString keyColumns() const { return m_keyColumns; }
    QString keyValue() const { return m_keyValue; }

private:
    QString m_message;
    QString m_sql;
    Kind m_kind;
    QString m_details;
    QString m_keyTable;
    QString m_keyColumns;
    QString m_keyValue;
};

// The text of an error for a message box: a database or dataset error's
// message without its SQL, else what().
QString errorMessage(const std::exception &e);

// Parameter values by name ("a" for :a). Values are bound as given:
// int/qlonglong/double/QString/QByteArray/bool, Money (as exact decimal),
// QDate ("yyyy-MM-dd") and QDateTime ("yyyy-MM-dd HH:mm:ss"), or a null
// QVariant for NULL.
using DbParamList = QVector<QPair<QString, QVariant>>;

// The rows of one select, read in full.
struct DbRows {
    QStringList columns;             // as the engine names them
    QVector<QMetaType> types;        // as the driver declares them, per column
    QVector<QVariantList> rows;
    // The rows' values are already of the types a dataset keeps (made by
    // DataSet::rowConverter, on the thread that read them).
    bool converted = false;
    int columnIndex(const QString &name) const;  // case-insensitive, -1 if absent
    bool isEmpty() const { return rows.isEmpty(); }
    int size() const { return rows.size(); }
    QVariant value(int row, const QString &column) const;
    // Adds the next piece of the same select: its rows after these (the
    // first piece brings the columns too).
    void append(DbRows &&piece);
};

class Db {
public:
    // Opens a connection under the given name (unique per process).
    // Throws DbError when the database can't be reached.
    static std::shared_ptr<Db> open(const QString &name, const DbParams &params);
    ~Db();

    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    QString name() const { return m_name; }
    DbEngine engine() const { return m_params.engine; }
    bool isSqlite() const { return m_params.engine == DbEngine::Sqlite; }
    bool isPostgres() const { return m_params.engine == DbEngine::Postgres; }
    const DbParams &params() const { return m_params; }
    QSqlDatabase handle() const;

    // A statement that returns no rows; the number of rows it changed.
    int exec(const QString &sql, const DbParamList &params = {});
    // Inserts rows into table with one statement per chunk of rows (a
    // document's lines cost a few round trips, not one per line). Table and
    // column names are the program's own, never outside text; every row
    // holds one value per column; tail (the program's own text, such as an
    // "on conflict" clause) follows the values. Returns the number of rows
    // inserted.
    int insertRows(const QString &table, const QStringList &columns, const QVector<QVariantList> &rows,
                   const QString &tail = QString());
    // Runs a script of statements separated by ";" at line ends, without
    // parameters (DDL). Plain exec on both engines.
    void execScript(const QString &script);
    DbRows select(const QString &sql, const DbParamList &params = {});
    // Reads the rows of one select in pieces, as the engine hands them out:
    // sink gets the first `first` rows (fewer when the result is smaller),
    // then pieces of up to `piece` rows, each with the columns and types,
    // and at least one call (an empty result gives an empty piece). sink
    // returns false to stop reading. A lost session is not retried: rows may
    // already have been handed over. firstRowsSoon: the rows are wanted a
    // piece at a time as a user scrolls, so a plan that starts giving rows
    // soon beats one that ends soonest (PostgreSQL reads through a cursor
    // in a transaction of its own; a connection in a transaction reads as
    // usual). lead (PostgreSQL, with firstRowsSoon, outside a transaction):
    // a select of sql's first `first` rows, the same columns, values and
    // order, found another way (walking an index in the list's order), or
    // fewer rows where it cannot tell. It runs first, in the snapshot the
    // cursor reads; when it gives `first` rows they are the first piece
    // and the cursor reads on after them, else it is read as without it.
    void selectInPieces(const QString &sql, const DbParamList &params, int first, int piece,
                        const std::function<bool(DbRows &&)> &sink, bool firstRowsSoon = false,
                        const QString &lead = {});
    // Rows read in pieces from now on (PostgreSQL) are made with room for
    // `extra` more values: the fields a dataset adds after those read,
    // which would otherwise copy every row once more.
    void setRowRoom(int extra) { m_rowRoom = std::max(0, extra); }
    // Something another thread may call to stop the statement this
    // connection is running (it then fails with the engine's error); made
    // while the connection is idle, valid while it is open.
    std::function<void()> canceller();
    // Outside any transaction, with no statement under way and its session
    // sound: fit to be kept for the next select.
    bool idleForReuse();
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const DbParamList &params = {});
    // The key the last insert gave a counter column (SQLite rowid; on
    // PostgreSQL lastval()).
    qint64 lastInsertId();

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // PostgreSQL: the server ended this session (restart, administrator)
    // and it has not been opened again yet. The next statement outside a
    // transaction opens it again.
    bool connectionLost() const { return m_lost; }
    // Called after the session was opened again (not while a statement of
    // the caller is running is guaranteed: queue real work).
    void setReconnectHandler(std::function<void()> handler) { m_onReconnect = std::move(handler); }

    // Told the tables that statements of this connection changed (insert,
    // update, delete) once the change is committed: after the commit of the
    // outermost transaction, or at once for a statement outside one. A
    // rollback tells nothing. Table names as written in the statements.
    using WriteObserver = std::function<void(const QSet<QString> &tables)>;
    void setWriteObserver(WriteObserver observer) { m_writeObserver = std::move(observer); }

    // SQLite: writes a consistent copy of the whole database, its
    // write-ahead log included, to a file that must not exist yet. A data
    // file is never copied as a bare file: the newest commits may still sit
    // in its log beside it.
    void copyTo(const QString &file);

    bool tableExists(const QString &table);
    QStringList columnsOf(const QString &table);

    // Statements are prepared once per connection and SQL text and kept
    // (placeholders rewritten once, values bound by position; on PostgreSQL
    // one PREPARE per text, then EXECUTE). Drops every kept statement: call
    // it before the connection's handle is closed or opened again.
    void dropCachedStatements();
    int cachedStatementCount() const { return int(m_statements.size()); }

    // The value as the engine should receive it (used by the binder and by
    // callers that build literal lists).
    QVariant toDbValue(const QVariant &v) const;
    // A value as read, converted to what the dataset layer expects: money
    // columns come back as text on PostgreSQL and as doubles on SQLite.
    static QVariant fromDb(const QVariant &v);

private:
    struct Statement;
    Db(const QString &name, const DbParams &params);
    void configure();
    Statement &statement(const QString &sql, bool *reused);
    // Runs a kept statement with named values (params) or values by
    // position (positional); the query stays active for the caller to read,
    // who calls done() after.
    QSqlQuery &run(const QString &sql, const DbParamList *params, const QVariantList *positional);
    void done(const QString &sql, QSqlQuery &q);
    void retire(const QString &sql);
    void evictStatements();
    int execOnce(const QString &sql, const DbParamList &params);
    DbRows selectOnce(const QString &sql, const DbParamList &params);
    void selectInPiecesPg(const QString &sql, const DbParamList &params, int first, int piece,
                          const std::function<bool(DbRows &&)> &sink);
    void selectByCursorPg(const QString &sql, const DbParamList &params, int first, int piece,
                          const std::function<bool(DbRows &&)> &sink, const QString &lead);
    struct PgStatement {
        QByteArray text;
        std::vector<std::optional<QByteArray>> values;
        std::vector<const char *> pointers;
    };
    PgStatement pgStatement(const QString &sql, const DbParamList &params) const;
    PGconn *idlePgSession(const QString &sql);

    // Lost sessions (PostgreSQL). A statement runs through
    // runReconnecting: outside a transaction a session found dead is opened
    // again before the statement, and a statement that loses it is run once
    // more on a new one; inside a transaction the loss fails the transaction
    // (the server has rolled it back) until the caller rolls back.
    template <class Run> auto runReconnecting(const QString &sql, Run run) -> decltype(run());
    bool sessionIsDead();
    // Known to be gone without asking the socket (for freeing statements).
    bool sessionGone() const;
    static QSqlDatabase addHandle(const QString &name, const DbParams &params);
    void reopen();
    DbError lostError(const QString &sql, const QString &serverText) const;

    QString m_name;
    DbParams m_params;
    int m_depth = 0;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    // Statements whose run failed inside a PostgreSQL transaction: freeing
    // them sends DEALLOCATE, which an aborted transaction refuses, so they
    // go when the transaction ends.
    std::vector<std::unique_ptr<Statement>> m_retired;
    quint64 m_useClock = 0;
    bool m_lost = false;
    int m_rowRoom = 0;
    // A failed statement's error said the server ended the session.
    bool m_sessionEnded = false;
    std::function<void()> m_onReconnect;
    WriteObserver m_writeObserver;
    QSet<QString> m_written;  // tables changed by the open transaction
    void noteWrite(const QString &sql);
    void tellWrites();
};

using DbPtr = std::shared_ptr<Db>;

// Rolls back on destruction unless commit() was called. Nested scopes on one
// connection join the outer transaction: only the outermost commits.
class Transaction {
public:
    explicit Transaction(Db &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Db &m_db;
    bool m_outer;
    bool m_done = false;
};

// Why a PostgreSQL server could not be used: asked of the server itself
// (is it answering, does the login work on its default database), since
// the driver's texts depend on the language of the computer.
enum class ConnectProblem { Unreachable, Login, CatalogMissing, Other };
ConnectProblem diagnoseConnectProblem(const DbParams &params, const QString &serverText);
// Whether a PostgreSQL server answers at the address of params, waiting at
// most their connect timeout. Opens no Qt connection, so it may run on a
// thread of its own.
bool serverAnswers(const DbParams &params);

// A catalog (database) name as tavk-initdb creates it and the program
// looks it up: ASCII letters, digits and "_", not starting with a digit,
// at most 63 characters, folded to lower case (the server folds the
// unquoted name in CREATE DATABASE). Empty when the name can't be one.
QString foldCatalogName(const QString &name);

// Rewrites ":name" placeholders to "?" outside quotes and "::" casts;
// returns the names in order of appearance (a name may repeat).
QString rewritePlaceholders(const QString &sql, QStringList *names);

}  // namespace tavk
