// tavk-initdb: makes a fresh main data file, local file or PostgreSQL
// catalog from the schema, or prints the DDL.
//
//   tavk-initdb [--force] [--main FILE] [--local FILE]
//   tavk-initdb --pg --host H [--port P] --user U [--password-file F] --catalog C [--force]
//   tavk-initdb --print-ddl sqlite|pg main|local
//   tavk-initdb --rebuild-sales-figures (--main FILE | --pg --host H [--port P] --user U [--password-file F] --catalog C)
//   tavk-initdb --recount-letters (--main FILE | --pg ...)
//   tavk-initdb --add-indexes (--main FILE | --pg ...)
//   tavk-initdb --rebuild-stock-value (--main FILE | --pg ...)
//   tavk-initdb --set-local FILE [--mode 单机|局域网|互联网] [--host H [--port P]] [--user U]
//               [--password-file F] [--catalog C] [--title T] [--help-url U]
//
// The PostgreSQL password comes from the file given or from the environment
// variable TAVK_PG_PASSWORD; it is never printed.
//
// --set-local writes the installation's settings into the local file's
// settings row (一般数据表, 编号 1), which the program reads before it
// connects to anything: the run mode, the server (web1, "host" or
// "host:port"), user (web2), password (web3, only from --password-file),
// catalog (web4), the title shown in the window caption (web5) and the
// help address (web7). Only the options given change.
//
// --rebuild-sales-figures counts the kept sales figures (per day, month,
// year and over all time) again from the sales lines of an existing data
// file or catalog, making the tables first when the data was made before
// them.
//
// --recount-letters counts again, per category, which characters the
// products' names and mnemonics hold (what the name search walks by),
// making the count table when the data was made before it.
//
// --rebuild-stock-value adds up the kept stock value per warehouse again
// from the stock rows (making its table and triggers in an older file).
// --add-indexes makes the plain indexes of the schema that an existing data
// file or catalog made by an earlier version lacks.

#include "core/services/sales_figures.h"
#include "platform/db.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <optional>

using namespace tavk;

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

const char *const kUsage =
             "  tavk-initdb [--force] [--main 文件] [--local 文件]\n"
             "  tavk-initdb --pg --host 主机 [--port 端口] --user 用户 [--password-file 文件] --catalog 数据库 [--force]\n"
             "  tavk-initdb --print-ddl sqlite|pg main|local\n"
             "  tavk-initdb --rebuild-sales-figures (--main 文件 | --pg --host 主机 [--port 端口] --user 用户\n"
             "              [--password-file 文件] --catalog 数据库)\n"
             "  tavk-initdb --recount-letters (--main 文件 | --pg ...)\n"
             "  tavk-initdb --add-indexes (--main 文件 | --pg ...)\n"
             "  tavk-initdb --rebuild-stock-value (--main 文件 | --pg ...)\n"
             "  tavk-initdb --set-local 本地文件 [--mode 单机|局域网|互联网] [--host 主机 [--port 端口]] [--user 用户]\n"
             "              [--password-file 文件] [--catalog 数据库] [--title 标题] [--help-url 帮助地址]\n"
             "PostgreSQL 密码取自 --password-file 指定的文件或环境变量 TAVK_PG_PASSWORD；\n"
             "--set-local 只从 --password-file 读取密码。\n"
             "数据库名只能由英文字母、数字和下划线组成，不能以数字开头，最多 63 个字符，\n"
             "一律按小写保存（服务器按小写建立）。\n";

// The rule of foldCatalogName, as the refusal states it.
QString catalogRuleRefusal(const QString &name)
{
    return QStringLiteral("数据库名只能由英文字母、数字和下划线组成，不能以数字开头，最多 63 个字符: ") + name;
}

int usage()
{
    err() << "用法:\n" << kUsage;
    err().flush();
    return 2;
}

int help()
{
    QTextStream out(stdout);
    out << "用法:\n" << kUsage;
    return 0;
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
            // The planner's statistics from the first day on. Leaving WAL
            // mode then folds the log into the file and removes it, so the
            // file moved below is the whole database. The program turns WAL
            // on again when it opens the file.
            db->execScript(QStringLiteral("ANALYZE;\nPRAGMA journal_mode=DELETE;"));
        }
        if (QFileInfo::exists(temp + QStringLiteral("-wal")))
            throw DbError(QStringLiteral("写前日志没有并入数据文件"));
    } catch (const std::exception &e) {
        removeSqliteFile(temp);
        return fail(QStringLiteral("建立数据文件失败: ") + QString::fromUtf8(e.what()));
    }
    removeSqliteFile(path);
    QFile::remove(temp + QStringLiteral("-shm"));
    if (!QFile::rename(temp, path)) {
        removeSqliteFile(temp);
        return fail(QStringLiteral("无法写入: ") + path);
    }
    QTextStream(stdout) << (target == schema::Target::Main ? "已建立主数据文件: " : "已建立本地数据文件: ") << path << "\n";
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
    const QString name = foldCatalogName(catalog);
    if (name.isEmpty())
        return fail(catalogRuleRefusal(catalog));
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
            // Statistics for the catalog's own tables only: a bare ANALYZE
            // also visits the shared system tables, which a role that is no
            // superuser may not analyse (one warning per table).
            const QString ownTables = db->scalar(QStringLiteral(
                "select string_agg(format('%I.%I', schemaname, tablename), ',') from pg_tables "
                "where schemaname not in ('pg_catalog', 'information_schema')")).toString();
            if (!ownTables.isEmpty())
                db->exec(QStringLiteral("ANALYZE ") + ownTables);
        }
    } catch (const std::exception &e) {
        QString hint;
        if (QString::fromUtf8(e.what()).contains(QLatin1String("permission denied to create database")))
            hint = QStringLiteral("\n用户 %1 没有建库权限：请用 postgres 用户建立，或先执行 ALTER ROLE %1 CREATEDB;").arg(server.user);
        return fail(QStringLiteral("建立数据库失败: ") + QString::fromUtf8(e.what()) + hint);
    }
    QTextStream(stdout) << "已建立数据库 " << name << "（服务器 " << server.host << ":" << server.port << "）\n";
    return 0;
}

// The settings an installer gives for the local file; an empty optional
// leaves the stored value alone.
struct LocalSettingsChange {
    std::optional<QString> mode, server, user, password, catalog, title, helpUrl;
};

int setLocalSettings(const QString &path, const LocalSettingsChange &change)
{
    static const QStringList modes{QStringLiteral("单机"), QStringLiteral("局域网"), QStringLiteral("互联网")};
    if (change.mode && !modes.contains(*change.mode))
        return fail(QStringLiteral("运行模式只能是 单机、局域网 或 互联网: ") + *change.mode);
    // The same rule as --pg, so the program finds the catalog that was made.
    std::optional<QString> catalog = change.catalog;
    if (catalog) {
        catalog = foldCatalogName(*change.catalog);
        if (catalog->isEmpty())
            return fail(catalogRuleRefusal(*change.catalog));
    }
    // The column widths of 一般数据表.
    struct Column {
        const char *name;
        const std::optional<QString> &value;
        int width;
        bool secret;
    };
    const QList<Column> columns = {
        {"type", change.mode, 10, false},     {"web1", change.server, 100, false}, {"web2", change.user, 50, false},
        {"web3", change.password, 100, true}, {"web4", catalog, 50, false}, {"web5", change.title, 100, false},
        {"web7", change.helpUrl, 200, false},
    };
    QStringList sets;
    DbParamList params;
    for (const Column &c : columns) {
        if (!c.value)
            continue;
        if (c.value->size() > c.width)
            return fail(QStringLiteral("%1 太长（最多 %2 个字符）").arg(QLatin1String(c.secret ? "密码" : c.name)).arg(c.width));
        sets << QLatin1String(c.name) + QStringLiteral("=:") + QLatin1String(c.name);
        params.append({QLatin1String(c.name), *c.value});
    }
    if (sets.isEmpty())
        return usage();

    // An existing local file only: opening a missing path would make an
    // empty database under that name.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("本地数据文件不存在: ") + path);
    // The file holds the server password: only its owner may read it. Set
    // before writing, so the log files SQLite makes beside it are born with
    // the same rights.
    if (change.password && !change.password->isEmpty() &&
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("无法限制本地数据文件的读取权限: ") + path);
    try {
        DbParams local = DbParams::sqlite(path);
        local.durableCommits = false;
        auto db = Db::open(QStringLiteral("initdb_local_settings"), local);
        if (!db->tableExists(QStringLiteral("一般数据表")))
            return fail(QStringLiteral("这不是本地数据文件（没有 一般数据表）: ") + path);
        if (db->exec(QStringLiteral("update 一般数据表 set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where 编号=1"),
                     params) == 0)
            return fail(QStringLiteral("本地数据文件没有设置记录（一般数据表 编号=1）: ") + path);
        // What is stored now; the password only as set or not.
        const DbRows r = db->select(QStringLiteral("select type,web1,web2,web3,web4,web5,web7 from 一般数据表 where 编号=1"));
        QTextStream out(stdout);
        auto text = [&](const char *column) { return r.value(0, QLatin1String(column)).toString(); };
        out << "运行模式(type): " << text("type") << "\n"
            << "服务器(web1): " << text("web1") << "\n"
            << "用户(web2): " << text("web2") << "\n"
            << "密码(web3): " << (text("web3").isEmpty() ? QStringLiteral("未设置") : QStringLiteral("已设置")) << "\n"
            << "数据库(web4): " << text("web4") << "\n"
            << "标题(web5): " << text("web5") << "\n"
            << "帮助地址(web7): " << text("web7") << "\n";
    } catch (const std::exception &e) {
        return fail(QStringLiteral("写入本地设置失败: ") + QString::fromUtf8(e.what()));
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

// Makes the kept figures' tables (and their indexes) the database lacks,
// then recounts them from the lines, in one transaction.
enum class Rebuild { SalesFigures, Letters, Indexes, StockValue };

int rebuildKeptFigures(const DbParams &params, Rebuild what)
{
    const bool letters = what == Rebuild::Letters;
    try {
        auto db = Db::open(QStringLiteral("initdb_rebuild"), params);
        if (!db->tableExists(QStringLiteral("销售明细")))
            return fail(QStringLiteral("这不是主数据文件（没有 销售明细）"));
        if (what == Rebuild::Indexes) {
            const QStringList made = schema::addMissingIndexes(*db);
            QTextStream(stdout) << "已建立索引: " << made.size() << " 个" << (made.isEmpty() ? QString() : QStringLiteral("（") + made.join(QStringLiteral("、")) + QStringLiteral("）")) << "\n";
            return 0;
        }
        if (what == Rebuild::StockValue) {
            const int rows = schema::rebuildStockValue(*db);
            QTextStream(stdout) << "已重算仓库库存合计: " << rows << " 行\n";
            return 0;
        }
        if (letters) {
            const int rows = schema::recountLetters(*db);
            QTextStream(stdout) << "已重算商品资料_类别字: " << rows << " 行\n";
            return 0;
        }
        Transaction tr(*db);
        QStringList statements;
        for (const QString &table : salesFiguresTables()) {
            if (db->tableExists(table))
                continue;
            for (const QString &s : schema::ddl(params.engine, schema::Target::Main))
                if (s.startsWith(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (")) ||
                    (s.startsWith(QLatin1String("CREATE ")) && s.contains(QStringLiteral(" ON ") + table + QStringLiteral(" ("))))
                    statements << s;
        }
        if (!statements.isEmpty())
            db->execScript(statements.join(QStringLiteral(";\n")));
        const int rows = rebuildSalesFigures(*db);
        tr.commit();
        QTextStream(stdout) << "已重算" << salesFiguresTables().first() << ": " << rows << " 行\n";
    } catch (const std::exception &e) {
        return fail(QString(what == Rebuild::Indexes      ? QStringLiteral("建立索引失败: ")
                            : what == Rebuild::StockValue ? QStringLiteral("重算仓库库存合计失败: ")
                            : letters                 ? QStringLiteral("重算商品资料_类别字失败: ")
                                                      : QStringLiteral("重算销售汇总失败: ")) +
                    QString::fromUtf8(e.what()));
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString mainFile, localFile, host, user, passwordFile, catalog, settingsFile, mode, title, helpUrl;
    int port = 5432;
    bool force = false, pg = false, portGiven = false, rebuild = false;
    Rebuild what = Rebuild::SalesFigures;
    QStringList given;  // the options named, for the --set-local checks
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return help();
        auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            given << a;
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--print-ddl")) {
            if (i + 2 >= args.size() || args.size() != 3)
                return usage();
            return printDdl(args[i + 1], args[i + 2]);
        } else if (a == QLatin1String("--rebuild-sales-figures")) {
            rebuild = true;
        } else if (a == QLatin1String("--recount-letters")) {
            rebuild = true;
            what = Rebuild::Letters;
        } else if (a == QLatin1String("--rebuild-stock-value")) {
            rebuild = true;
            what = Rebuild::StockValue;
        } else if (a == QLatin1String("--add-indexes")) {
            rebuild = true;
            what = Rebuild::Indexes;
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
            portGiven = true;
        } else if (a == QLatin1String("--set-local")) {
            if (!value(settingsFile))
                return usage();
        } else if (a == QLatin1String("--mode")) {
            if (!value(mode))
                return usage();
        } else if (a == QLatin1String("--title")) {
            if (!value(title))
                return usage();
        } else if (a == QLatin1String("--help-url")) {
            if (!value(helpUrl))
                return usage();
        } else {
            return usage();
        }
    }

    if (!settingsFile.isEmpty()) {
        if (pg || force || !mainFile.isEmpty() || !localFile.isEmpty() || (portGiven && !given.contains(QStringLiteral("--host"))))
            return usage();
        LocalSettingsChange change;
        auto take = [&](const char *option, const QString &v, std::optional<QString> &into) {
            if (given.contains(QLatin1String(option)))
                into = v;
        };
        take("--mode", mode, change.mode);
        take("--user", user, change.user);
        take("--catalog", catalog, change.catalog);
        take("--title", title, change.title);
        take("--help-url", helpUrl, change.helpUrl);
        if (given.contains(QStringLiteral("--host")))
            change.server = portGiven ? host + QLatin1Char(':') + QString::number(port) : host;
        if (given.contains(QStringLiteral("--password-file"))) {
            // Never from the environment here: the stored password changes
            // only when the installer names the file that holds it.
            if (passwordFile.isEmpty())
                return usage();
            bool ok = false;
            change.password = readPassword(passwordFile, &ok);
            if (!ok)
                return fail(QStringLiteral("无法读取密码文件: ") + passwordFile);
        }
        return setLocalSettings(settingsFile, change);
    }
    if (!mode.isEmpty() || !title.isEmpty() || !helpUrl.isEmpty())
        return usage();

    if (rebuild) {
        if (force || !localFile.isEmpty() || pg == !mainFile.isEmpty())
            return usage();
        if (!pg) {
            // An existing file only: opening a missing path makes an empty one.
            const QFileInfo info(mainFile);
            if (!info.exists() || !info.isFile())
                return fail(QStringLiteral("主数据文件不存在: ") + mainFile);
            return rebuildKeptFigures(DbParams::sqlite(mainFile), what);
        }
        if (host.isEmpty() || user.isEmpty() || catalog.isEmpty())
            return usage();
        bool ok = false;
        DbParams p;
        p.engine = DbEngine::Postgres;
        p.host = host;
        p.port = port;
        p.user = user;
        p.password = readPassword(passwordFile, &ok);
        if (!ok)
            return fail(QStringLiteral("无法读取密码文件: ") + passwordFile);
        p.database = foldCatalogName(catalog);
        if (p.database.isEmpty())
            return fail(catalogRuleRefusal(catalog));
        return rebuildKeptFigures(p, what);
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
