#include "tests/common/testdb.h"

#include "schema/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <future>

namespace tavk::test {

namespace {

int g_counter = 0;
QStringList g_pgCreated;

QString uniqueName(const QString &stem)
{
    return QStringLiteral("%1_%2_%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(++g_counter);
}

DbParams pgServer()
{
    return DbParams::fromPgKeywords(QString::fromLocal8Bit(qgetenv("TAVK_PG")));
}

DbPtr g_admin;

DbPtr pgAdmin()
{
    DbPtr &admin = g_admin;
    if (!admin) {
        DbParams p = pgServer();
        p.database = QStringLiteral("postgres");
        admin = Db::open(QStringLiteral("test_pg_admin"), p);
    }
    return admin;
}

DbPtr openPg(const QString &database)
{
    DbParams p = pgServer();
    p.database = database;
    return Db::open(uniqueName(QStringLiteral("conn")), p);
}

// How a fresh database copies the template: on PostgreSQL 15 and later
// file by file (three times faster for the schema's 14 MB than the default,
// which writes every page through the log; the checkpoint it costs is cheap
// on a test cluster).
QString copyStrategy()
{
    static const QString strategy =
        pgAdmin()->scalar(QStringLiteral("select current_setting('server_version_num')::integer")).toInt() >= 150000
            ? QStringLiteral(" STRATEGY FILE_COPY")
            : QString();
    return strategy;
}

// A template per process so each fresh database is a cheap copy.
QString sqliteTemplate(schema::Target target)
{
    static QString mainTpl, localTpl;
    QString &tpl = target == schema::Target::Main ? mainTpl : localTpl;
    if (tpl.isEmpty()) {
        tpl = tempDir() + (target == schema::Target::Main ? QStringLiteral("/tpl_main.db") : QStringLiteral("/tpl_local.db"));
        auto db = Db::open(uniqueName(QStringLiteral("tpl")), DbParams::sqlite(tpl));
        schema::create(*db, target);
        db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    return tpl;
}

QString pgTemplate()
{
    static QString tpl;
    if (tpl.isEmpty()) {
        tpl = QStringLiteral("tavk_tpl_%1").arg(QCoreApplication::applicationPid());
        pgAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + tpl);
        pgAdmin()->exec(QStringLiteral("CREATE DATABASE ") + tpl + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
        g_pgCreated << tpl;
        {
            auto db = openPg(tpl);
            schema::create(*db, schema::Target::Main);
        }
    }
    return tpl;
}

DbPtr freshSqliteCopy(schema::Target target)
{
    QString file = tempDir() + QLatin1Char('/') + uniqueName(QStringLiteral("db")) + QStringLiteral(".db");
    {
        auto tpl = Db::open(uniqueName(QStringLiteral("tplcopy")), DbParams::sqlite(sqliteTemplate(target)));
        tpl->copyTo(file);
    }
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DbParams p = DbParams::sqlite(file);
    p.durableCommits = target == schema::Target::Main;  // as the program opens them
    return Db::open(uniqueName(QStringLiteral("conn")), p);
}

}  // namespace

DbEngine currentEngine()
{
    return qgetenv("TAVK_TEST_ENGINE") == "pg" ? DbEngine::Postgres : DbEngine::Sqlite;
}

bool pgAvailable() { return !qgetenv("TAVK_PG").trimmed().isEmpty(); }

QString tempDir()
{
    static QTemporaryDir dir;
    return dir.path();
}

namespace {

// Copying the template takes the server most of a second (a checkpoint and
// the files of every table), far longer than most tests run. So while a test
// runs, the next test's database is made in the background, on a connection
// of its own that lives and dies in that thread.
std::future<void> g_nextPg;
QString g_nextPgName;

void makePgCopy(const QString &name, const QString &tpl, const QString &strategy)
{
    DbParams p = pgServer();
    p.database = QStringLiteral("postgres");
    auto admin = Db::open(name + QStringLiteral("_maker"), p);
    admin->exec(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" TEMPLATE ") + tpl + strategy);
}

void startNextPgCopy()
{
    g_nextPgName = uniqueName(QStringLiteral("tavk_test"));
    g_pgCreated << g_nextPgName;
    g_nextPg = std::async(std::launch::async, makePgCopy, g_nextPgName, pgTemplate(), copyStrategy());
}

// Waits for a database still being made (its errors surface here).
QString takeNextPgCopy()
{
    if (!g_nextPg.valid())
        startNextPgCopy();
    g_nextPg.get();  // a failed CREATE DATABASE throws its DbError here
    return g_nextPgName;
}

}  // namespace

DbPtr freshMainDb()
{
    if (currentEngine() == DbEngine::Sqlite)
        return freshSqliteCopy(schema::Target::Main);
    const QString name = takeNextPgCopy();
    startNextPgCopy();
    return openPg(name);
}

DbPtr freshLocalDb() { return freshSqliteCopy(schema::Target::Local); }

DbPtr freshEmptyDb()
{
    if (currentEngine() == DbEngine::Sqlite) {
        QString file = tempDir() + QLatin1Char('/') + uniqueName(QStringLiteral("empty")) + QStringLiteral(".db");
        return Db::open(uniqueName(QStringLiteral("conn")), DbParams::sqlite(file));
    }
    QString name = uniqueName(QStringLiteral("tavk_empty"));
    pgAdmin()->exec(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
    g_pgCreated << name;
    return openPg(name);
}

DbPtr secondConnection(const Db &db)
{
    return Db::open(uniqueName(QStringLiteral("conn2")), db.params());
}

void dropCreatedDatabases()
{
    if (g_nextPg.valid()) {
        try {
            g_nextPg.get();
        } catch (const DbError &) {
        }
    }
    // A throw-away cluster (scripts/test.sh's own, deleted with the run)
    // keeps them: each DROP DATABASE forces a checkpoint, which costs more
    // than most test classes.
    if (qgetenv("TAVK_PG_THROWAWAY") == "1")
        g_pgCreated.clear();
    if (g_pgCreated.isEmpty()) {
        g_admin.reset();
        return;
    }
    // Connections of this process must be gone first; the tests' own
    // pointers have been released by now.
    for (auto it = g_pgCreated.crbegin(); it != g_pgCreated.crend(); ++it) {
        try {
            pgAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + *it + QStringLiteral(" WITH (FORCE)"));
        } catch (const DbError &) {
        }
    }
    g_pgCreated.clear();
    g_admin.reset();  // before Qt's connection registry goes away
}

QString queryPlan(Db &db, const QString &sql)
{
    QStringList plan;
    for (const QVariantList &r : db.select((db.isPostgres() ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + sql).rows)
        plan << r.value(r.size() - 1).toString();
    return plan.join(QLatin1Char('\n'));
}

void dropKeptStockValue(Db &db)
{
    for (const char *t : {"_ai", "_ad", "_au", "_pi", "_pd", "_pu"}) {
        const QString on = db.isPostgres() ? QStringLiteral(" on ") + (t[1] == 'p' ? QStringLiteral("商品资料") : QStringLiteral("仓库库存"))
                                           : QString();
        db.exec(QStringLiteral("drop trigger 仓库库存合计%1%2").arg(QLatin1String(t), on));
    }
    db.exec(QStringLiteral("drop table 仓库库存合计"));
}

}  // namespace tavk::test
