// tavk-initdb: makes a fresh main data file, local file or PostgreSQL
// catalog from the schema, or prints the DDL.
//
//   tavk-initdb [--force] [--main FILE] [--local FILE]
//   tavk-initdb --pg --host H [--port P] --user U [--password-file F] --catalog C [--force]
//   tavk-initdb --print-ddl sqlite|pg main|local
//
// The PostgreSQL password comes from the file given or from the environment
// variable TAVK_PG_PASSWORD; it is never printed.

#include "platform/db.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

using namespace tavk;

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    err() << "用法:\n"
             "  tavk-initdb [--force] [--main 文件] [--local 文件]\n"
             "  tavk-initdb --pg --host 主机 [--port 端口] --user 用户 [--password-file 文件] --catalog 数据库 [--force]\n"
             "  tavk-initdb --print-ddl sqlite|pg main|local\n"
             "PostgreSQL 密码取自 --password-file 指定的文件或环境变量 TAVK_PG_PASSWORD。\n";
    err().flush();
    return 2;
}

int fail(const QString &message)
{
    err() << "tavk-initdb: " << message << "\n";
    err().flush();
    return 1;
}

void removeSqliteFile(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

int makeSqliteFile(const QString &path, schema::Target target, bool force)
{
    QFileInfo info(path);
    if (info.exists()) {
        if (!force)
            return fail(QStringLiteral("文件已存在，不覆盖（需要时加 --force）: ") + path);
        if (info.isDir())
            return fail(QStringLiteral("这是一个文件夹: ") + path);
    }
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法建立文件夹: ") + info.absolutePath());
    // Build beside the target and move into place, so that a failure never
    // leaves a half-made data file under the real name.
    const QString temp = path + QStringLiteral(".new");
    removeSqliteFile(temp);
    try {
        {
            auto db = Db::open(QStringLiteral("initdb_sqlite"), DbParams::sqlite(temp));
            schema::create(*db, target);
            db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        }
    } catch (const std::exception &e) {
        removeSqliteFile(temp);
        return fail(QStringLiteral("建立数据文件失败: ") + QString::fromUtf8(e.what()));
    }
    removeSqliteFile(path);
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    if (!QFile::rename(temp, path)) {
        removeSqliteFile(temp);
        return fail(QStringLiteral("无法写入: ") + path);
    }
    return 0;
}

QString readPassword(const QString &file, bool *ok)
{
    *ok = true;
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *ok = false;
            return {};
        }
        QString text = QString::fromUtf8(f.readAll());
        int nl = text.indexOf(QLatin1Char('\n'));
        if (nl >= 0)
            text.truncate(nl);
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
    }
    return QString::fromLocal8Bit(qgetenv("TAVK_PG_PASSWORD"));
}

int makePgCatalog(DbParams server, const QString &catalog, bool force)
{
    // The catalog name goes into CREATE DATABASE as an identifier, so only a
    // plain ASCII name is accepted.
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!nameRe.match(catalog).hasMatch())
        return fail(QStringLiteral("数据库名只能由英文字母、数字和下划线组成: ") + catalog);
    const QString name = catalog.toLower();
    try {
        {
            DbParams admin = server;
            admin.database = QStringLiteral("postgres");
            auto db = Db::open(QStringLiteral("initdb_admin"), admin);
            const bool exists = db->scalar(QStringLiteral("select count(*) from pg_database where datname=:a"),
                                           {{QStringLiteral("a"), name}}).toInt() > 0;
            if (exists && force)
                db->exec(QStringLiteral("DROP DATABASE ") + name);
            if (!exists || force)
                db->exec(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
        }
        {
            DbParams p = server;
            p.database = name;
            auto db = Db::open(QStringLiteral("initdb_pg"), p);
            const int tables = db->scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema='public'")).toInt();
            if (tables > 0)
                return fail(QStringLiteral("数据库已有数据表，不覆盖（需要时加 --force）: ") + name);
            schema::create(*db, schema::Target::Main);
        }
    } catch (const std::exception &e) {
        return fail(QStringLiteral("建立数据库失败: ") + QString::fromUtf8(e.what()));
    }
    return 0;
}

int printDdl(const QString &engineWord, const QString &targetWord)
{
    DbEngine engine;
    if (engineWord == QLatin1String("sqlite"))
        engine = DbEngine::Sqlite;
    else if (engineWord == QLatin1String("pg"))
        engine = DbEngine::Postgres;
    else
        return usage();
    schema::Target target;
    if (targetWord == QLatin1String("main"))
        target = schema::Target::Main;
    else if (targetWord == QLatin1String("local"))
        target = schema::Target::Local;
    else
        return usage();
    QTextStream out(stdout);
    try {
        const QStringList statements = schema::ddl(engine, target) + schema::systemRows(engine, target);
        for (const QString &s : statements)
            out << s << ";\n";
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString mainFile, localFile, host, user, passwordFile, catalog;
    int port = 5432;
    bool force = false, pg = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--print-ddl")) {
            if (i + 2 >= args.size() || args.size() != 3)
                return usage();
            return printDdl(args[i + 1], args[i + 2]);
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--pg")) {
            pg = true;
        } else if (a == QLatin1String("--main")) {
            if (!value(mainFile))
                return usage();
        } else if (a == QLatin1String("--local")) {
            if (!value(localFile))
                return usage();
        } else if (a == QLatin1String("--host")) {
            if (!value(host))
                return usage();
        } else if (a == QLatin1String("--user")) {
            if (!value(user))
                return usage();
        } else if (a == QLatin1String("--password-file")) {
            if (!value(passwordFile))
                return usage();
        } else if (a == QLatin1String("--catalog")) {
            if (!value(catalog))
                return usage();
        } else if (a == QLatin1String("--port")) {
            QString p;
            bool ok = false;
            if (!value(p) || (port = p.toInt(&ok), !ok) || port <= 0 || port > 65535)
                return usage();
        } else {
            return usage();
        }
    }

    if (pg) {
        if (!mainFile.isEmpty() || !localFile.isEmpty() || host.isEmpty() || user.isEmpty() || catalog.isEmpty())
            return usage();
        bool ok = false;
        DbParams server;
        server.engine = DbEngine::Postgres;
        server.host = host;
        server.port = port;
        server.user = user;
        server.password = readPassword(passwordFile, &ok);
        if (!ok)
            return fail(QStringLiteral("无法读取密码文件: ") + passwordFile);
        return makePgCatalog(server, catalog, force);
    }
    if (mainFile.isEmpty() && localFile.isEmpty())
        return usage();
    if (!mainFile.isEmpty()) {
        if (int rc = makeSqliteFile(mainFile, schema::Target::Main, force))
            return rc;
    }
    if (!localFile.isEmpty()) {
        if (int rc = makeSqliteFile(localFile, schema::Target::Local, force))
            return rc;
    }
    return 0;
}
