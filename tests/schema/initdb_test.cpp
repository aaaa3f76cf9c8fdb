// tavk-initdb as an installer runs it: fresh files, no silent overwrite, a
// fresh PostgreSQL catalog, and the starter files the build leaves beside the
// program.
#include "platform/db.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/schema/initdb_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <functional>

using namespace tavk;
using test::Run;
using test::buildDir;
using test::initdbPath;
using test::runInitdb;

namespace {


// Counts up from 1 for the life of the process: the first call gives 1, the next 2. Tests put the
// number into directory and file names under test::tempDir(), so two tests of one run do not share
// a path. Names that live on the PostgreSQL server carry the process id instead, because other
// runs could meet them there.
int uniqueNumber()
{
    static int n = 0;
    return ++n;
}

}  // namespace

// The tests run the built program as a child process and judge it by its exit code, its printed
// text and, where it makes or changes a file, by opening that file through Db. Tests that need a
// data file make their own in a numbered directory, so they do not depend on the order they run
// in.
class InitDbFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function, and a skip here skips that function too. An
    // unset TAVK_BUILD_DIR has to be tested by itself, since initdbPath() would then point to
    // /tavk-initdb at the root.
    void init()
    {
        if (buildDir().isEmpty() || !QFile::exists(initdbPath()))
            QSKIP("tavk-initdb is not built (TAVK_BUILD_DIR)");
    }

    void makesFreshFilesAndNeverOverwritesSilently()
    {
        // The directory is only named here, not made. The files lie one level deeper, in data, so
        // the first run succeeds only if the program makes the missing directories itself.
        const QString dir = test::tempDir() + QStringLiteral("/initdb%1").arg(uniqueNumber());
        const QString mainFile = dir + QStringLiteral("/data/tavk.db"), localFile = dir + QStringLiteral("/data/local.db");
        Run r = runInitdb({QStringLiteral("--main"), mainFile, QStringLiteral("--local"), localFile});
        QVERIFY2(r.code == 0, qPrintable(r.output));
        // It says what it made.
        QVERIFY2(r.output.contains(QStringLiteral("已建立主数据文件: ") + mainFile) &&
                     r.output.contains(QStringLiteral("已建立本地数据文件: ") + localFile),
                 qPrintable(r.output));
        {
            // The block lets go of the connection before the program runs on the same file again,
            // and frees the connection name for the next check.
            auto db = Db::open(QStringLiteral("initdb_check"), DbParams::sqlite(mainFile));
            QCOMPARE(db->scalar(QStringLiteral("select count(*) from 操作员 where 编号=1")).toInt(), 1);
            // Operator 2 is a marker that a new file does not have. It must still be there after
            // the refused second run and be gone after --force.
            db->exec(QStringLiteral("insert into 操作员 (编号, 操作员) values (2, '保留')"));
        }
        {
            auto db = Db::open(QStringLiteral("initdb_check"), DbParams::sqlite(localFile));
            QCOMPARE(db->scalar(QStringLiteral("select type from 一般数据表 where 编号=1")).toString(), QStringLiteral("单机"));
        }

        // A second run keeps what is there.
        r = runInitdb({QStringLiteral("--main"), mainFile});
        // The existing file makes the run fail, and it must say something about it. The wording is
        // left open, unlike the success messages above.
        QVERIFY(r.code != 0);
        QVERIFY(!r.output.isEmpty());
        {
            auto db = Db::open(QStringLiteral("initdb_check"), DbParams::sqlite(mainFile));
            QCOMPARE(db->scalar(QStringLiteral("select count(*) from 操作员 where 编号=2")).toInt(), 1);
        }

        // --force makes it afresh.
        r = runInitdb({QStringLiteral("--force"), QStringLiteral("--main"), mainFile});
        QVERIFY2(r.code == 0, qPrintable(r.output));
        auto db = Db::open(QStringLiteral("initdb_check"), DbParams::sqlite(mainFile));
        // One operator in total means the shipped one alone: had the old file been kept, the
        // marker would make it 2.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from 操作员")).toInt(), 1);
    }

    // A data file made before the sales figures were kept: the rebuild
    // makes their table and counts the lines already there; run again, it
    // counts the same. A missing file is not made.
    void rebuildsTheSalesFiguresOfAnExistingFile()
    {
        const QString dir = test::tempDir() + QStringLiteral("/initdb%1").arg(uniqueNumber());
        const QString mainFile = dir + QStringLiteral("/tavk.db");
        QCOMPARE(runInitdb({QStringLiteral("--main"), mainFile}).code, 0);
        {
            // The file is made complete and then loses its four figure tables, which leaves it as
            // a file from before they existed. The rebuild has to create the tables as well as
            // fill them.
            auto db = Db::open(QStringLiteral("initdb_figures"), DbParams::sqlite(mainFile));
            // A file made before the figures were kept, or before the
            // coarser levels were.
            for (const char *table : {"商品销售日汇总", "商品销售月汇总", "商品销售年汇总", "商品销售总汇总"})
                db->exec(QStringLiteral("drop table ") + QString::fromUtf8(table));
            // A day in mid December keeps the levels apart: the day is 2026-12-13, its month
            // starts on 2026-12-01 and its year on 2026-01-01, so a wrong period start shows up.
            db->exec(QStringLiteral("insert into 销售主表 (销售单号,销售日期,销售仓库,销售员,shopid) values "
                                    "('X1','2026-12-13 09:30:00',1,5,1)"));
            // Product 7 has two lines on the one bill: quantity 2 + 1 = 3, amount 2 × 10.5 + 1 ×
            // 10 = 31, line count 2. Product 8 adds a second row to the daily table, hence the 2 行
            // the program must report.
            db->exec(QStringLiteral("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格) values "
                                    "('X1',7,0,2,10.5),('X1',7,0,1,10),('X1',8,0,3,1)"));
        }
        // The second pass starts with the figures already in place. A rebuild that added to them
        // instead of replacing them would give 6, 62 and 4 lines for product 7.
        for (int run = 0; run < 2; ++run) {
            const Run r = runInitdb({QStringLiteral("--rebuild-sales-figures"), QStringLiteral("--main"), mainFile});
            QVERIFY2(r.code == 0, qPrintable(r.output));
            QVERIFY2(r.output.contains(QStringLiteral("已重算商品销售日汇总: 2 行")), qPrintable(r.output));
            auto db = Db::open(QStringLiteral("initdb_figures"), DbParams::sqlite(mainFile));
            const DbRows rows = db->select(QStringLiteral("select 日期,销售仓库,销售员,数量,金额,行数 from 商品销售日汇总 "
                                                          "where 商品编号=7"));
            QCOMPARE(rows.size(), 1);
            // Only the first ten characters are compared, so it does not matter whether the engine
            // hands the date back with a time after it.
            QCOMPARE(rows.value(0, QStringLiteral("日期")).toString().left(10), QStringLiteral("2026-12-13"));
            QCOMPARE(rows.value(0, QStringLiteral("数量")).toDouble(), 3.0);
            QCOMPARE(rows.value(0, QStringLiteral("金额")).toDouble(), 31.0);
            QCOMPARE(rows.value(0, QStringLiteral("行数")).toInt(), 2);
            // The month, the year and all time: one row each, dated by the
            // period's first day.
            const DbRows coarser = db->select(QStringLiteral(
                "select '月' as 级, 日期, 数量, 金额, 行数 from 商品销售月汇总 where 商品编号=7 union all "
                "select '年', 日期, 数量, 金额, 行数 from 商品销售年汇总 where 商品编号=7 union all "
                "select '总', null, 数量, 金额, 行数 from 商品销售总汇总 where 商品编号=7"));
            // Each row becomes one line of text, so that all three levels are compared at once.
            // The all-time row has no date; its null turns into empty text, which is why the
            // expected line has two spaces after 总.
            QStringList got;
            for (const QVariantList &row : coarser.rows)
                got << QStringLiteral("%1 %2 %3 %4 %5").arg(row[0].toString(), row[1].toString().left(10)).arg(row[2].toDouble())
                           .arg(row[3].toDouble()).arg(row[4].toInt());
            QCOMPARE(got, (QStringList{"月 2026-12-01 3 31 2", "年 2026-01-01 3 31 2", "总  3 31 2"}));
        }
        // SQLite normally creates a file that it is told to open, so the program has to look for
        // the file first. The test therefore checks that none appeared, besides the exit code and
        // the message.
        const QString missing = dir + QStringLiteral("/none.db");
        const Run r = runInitdb({QStringLiteral("--rebuild-sales-figures"), QStringLiteral("--main"), missing});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.output.contains(QStringLiteral("主数据文件不存在")), qPrintable(r.output));
        QVERIFY(!QFile::exists(missing));
    }

    // A data file made before an index was added gets it from --add-indexes.
    void addsTheIndexesAnEarlierFileLacks()
    {
        const QString mainFile = test::tempDir() + QStringLiteral("/initdb%1/tavk.db").arg(uniqueNumber());
        QCOMPARE(runInitdb({QStringLiteral("--main"), mainFile}).code, 0);
        // The name is used twice: to drop the index, and to find it in the program's report after
        // the count.
        const QString index = QStringLiteral("ix_商品资料_散单位");
        const QString present = QStringLiteral("select count(*) from sqlite_master where type='index' and name=:a");
        {
            auto db = Db::open(QStringLiteral("initdb_indexes"), DbParams::sqlite(mainFile));
            db->exec(QStringLiteral("drop index ") + index);
        }
        // The file was complete but for the dropped index, so exactly one is made, and the report
        // names it right after the opening bracket.
        Run r = runInitdb({QStringLiteral("--add-indexes"), QStringLiteral("--main"), mainFile});
        QVERIFY2(r.code == 0 && r.output.contains(QStringLiteral("已建立索引: 1 个（") + index), qPrintable(r.output));
        {
            auto db = Db::open(QStringLiteral("initdb_indexes"), DbParams::sqlite(mainFile));
            QCOMPARE(db->scalar(present, {{QStringLiteral("a"), index}}).toInt(), 1);
        }
        // With nothing left to add, the run still counts as a success and reports 0.
        r = runInitdb({QStringLiteral("--add-indexes"), QStringLiteral("--main"), mainFile});
        QVERIFY2(r.code == 0 && r.output.contains(QStringLiteral("已建立索引: 0 个")), qPrintable(r.output));
    }

    // The option takes the engine and then which database, main or local, and needs no data file.
    // An engine it does not know must fail rather than fall back to one of the two.
    void printsDdlForEachEngine()
    {
        Run r = runInitdb({QStringLiteral("--print-ddl"), QStringLiteral("pg"), QStringLiteral("main")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.output.contains(QStringLiteral("GENERATED BY DEFAULT AS IDENTITY")));
        // PostgreSQL has no year() of its own, so the main database's DDL has to bring the
        // function along.
        QVERIFY(r.output.contains(QStringLiteral("FUNCTION year(timestamp)")));
        r = runInitdb({QStringLiteral("--print-ddl"), QStringLiteral("sqlite"), QStringLiteral("local")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.output.contains(QStringLiteral("CREATE TABLE 一般数据表")));
        // The local file holds tables only, so no view may slip into its DDL.
        QVERIFY(!r.output.contains(QStringLiteral("CREATE VIEW")));
        QVERIFY(runInitdb({QStringLiteral("--print-ddl"), QStringLiteral("oracle"), QStringLiteral("main")}).code != 0);
    }

    // The catalog name becomes an identifier in CREATE DATABASE: anything
    // but a plain name is refused before a connection is made.
    void refusesACatalogNameThatIsNotAPlainName()
    {
        // A password is supplied so that a missing one cannot be the reason for the refusal. The
        // name is refused before any connection, so no server has to listen on the host given
        // below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVK_PG_PASSWORD"), QStringLiteral("x"));
        // The refusal states the whole rule, the leading digit included.
        for (const QString &name : {QStringLiteral("x; drop database postgres"), QStringLiteral("1shop"),
                                    QStringLiteral("商店"), QString(64, QLatin1Char('a'))}) {
            // The four names break the rule in different ways: blanks and a semicolon, a leading
            // digit, letters that are not English, and 64 characters where 63 is the limit.
            const Run r = runInitdb({QStringLiteral("--pg"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--catalog"), name},
                                    env);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.output.contains(QStringLiteral("英文字母、数字和下划线组成，不能以数字开头，最多 63 个字符")),
                     qPrintable(r.output));
        }
    }

    // The build leaves the starter files beside the program.
    void starterFilesAreBuilt()
    {
        // These files belong to the build and not to the test, so the test only reads them.
        // Nothing may be written here, or the starter files would change.
        const QString mainFile = buildDir() + QStringLiteral("/data/tavk.db"), localFile = buildDir() + QStringLiteral("/data/local.db");
        QVERIFY(QFile::exists(mainFile));
        QVERIFY(QFile::exists(localFile));
        // Both files are open at the same time from here on, so the two connections need different
        // names.
        auto main = Db::open(QStringLiteral("initdb_starter"), DbParams::sqlite(mainFile));
        QCOMPARE(main->scalar(QStringLiteral("select count(*) from 企业体系 where autoid=1")).toInt(), 1);
        auto local = Db::open(QStringLiteral("initdb_starter_local"), DbParams::sqlite(localFile));
        QCOMPARE(local->scalar(QStringLiteral("select count(*) from 一般数据表 where 编号=1")).toInt(), 1);
    }
};
TAVK_TEST_CLASS(InitDbFileTest)

class InitDbPostgresTest : public QObject {
    Q_OBJECT

    DbParams m_server;
    // One name serves the whole run, for example tavk_initdb_4711 for process 4711. Since the
    // tests share it, cleanup() has to drop the catalog after each of them.
    QString m_catalog;

    // PostgreSQL cannot drop the database a session is connected to, so this connects to postgres
    // instead. FORCE ends sessions still open on the catalog, and IF EXISTS covers tests that
    // stopped before making it. An identifier cannot be a bound value, so the name is joined into
    // the statement.
    void dropCatalog()
    {
        DbParams admin = m_server;
        admin.database = QStringLiteral("postgres");
        auto db = Db::open(QStringLiteral("initdb_pg_admin"), admin);
        db->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_catalog + QStringLiteral(" WITH (FORCE)"));
    }

    // Only the PostgreSQL run has a server to make a catalog on.
    bool ready() const
    {
        // Asked by the tests and by cleanup() alike: QTest runs cleanup() after a skipped test
        // too, and without this check it would try to reach a server that is not there.
        return test::currentEngine() == DbEngine::Postgres && !buildDir().isEmpty() && QFile::exists(initdbPath());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, on other engines too, and only fills the two fields; the connections are
        // opened later, behind ready().
        m_server = DbParams::fromPgKeywords(QString::fromLocal8Bit(qgetenv("TAVK_PG")));
        m_catalog = QStringLiteral("tavk_initdb_%1").arg(QCoreApplication::applicationPid());
    }
    void cleanup()
    {
        if (ready())
            dropCatalog();
    }

    void makesACatalogFromAPasswordFile()
    {
        if (!ready())
            QSKIP("PostgreSQL run with tavk-initdb built");
        const QString pwFile = test::tempDir() + QStringLiteral("/pw%1").arg(uniqueNumber());
        {
            QFile f(pwFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The newline ends the line as an editor would leave it and is not part of the
            // password. The block closes the file, and so writes it out, before the program reads
            // it.
            f.write(m_server.password.toUtf8() + "\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the variable gone, the password file is the only source the test gives the program.
        env.remove(QStringLiteral("TAVK_PG_PASSWORD"));
        const QStringList args{QStringLiteral("--pg"), QStringLiteral("--host"), m_server.host, QStringLiteral("--port"),
                               QString::number(m_server.port), QStringLiteral("--user"), m_server.user,
                               QStringLiteral("--password-file"), pwFile, QStringLiteral("--catalog"), m_catalog};
        Run r = runInitdb(args, env);
        QVERIFY2(r.code == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("已建立数据库 ") + m_catalog), qPrintable(r.output));

        DbParams p = m_server;
        p.database = m_catalog;
        {
            auto db = Db::open(QStringLiteral("initdb_pg_check"), p);
            QCOMPARE(db->scalar(QStringLiteral("select count(*) from 操作员 where 编号=1")).toInt(), 1);
            // This call works only if the program also created the functions in the new catalog,
            // not just the tables.
            QCOMPARE(db->scalar(QStringLiteral("select year(cast('2026-05-01' as timestamp))")).toInt(), 2026);
        }
        // A catalog that holds tables is not filled again.
        r = runInitdb(args, env);
        // The same arguments now meet a catalog with tables in it, and the run has to fail instead
        // of filling it twice.
        QVERIFY(r.code != 0);
    }

    // The password comes from the environment and never shows in the output,
    // not even when the login fails.
    void passwordFromEnvironmentIsNeverEchoed()
    {
        if (!ready())
            QSKIP("PostgreSQL run with tavk-initdb built");
        const QString wrong = QStringLiteral("wrong-Secret-%1").arg(uniqueNumber());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVK_PG_PASSWORD"), wrong);
        const QStringList args{QStringLiteral("--pg"), QStringLiteral("--host"), m_server.host, QStringLiteral("--port"),
                               QString::number(m_server.port), QStringLiteral("--user"), m_server.user,
                               QStringLiteral("--catalog"), m_catalog};
        Run r = runInitdb(args, env);
        // Under trust authentication the wrong password gets in, so a failed login cannot be
        // provoked. The catalog that run made is dropped by cleanup().
        if (r.code == 0)
            QSKIP("the server accepts any password (trust authentication)");
        QVERIFY(!r.output.contains(wrong));

        env.insert(QStringLiteral("TAVK_PG_PASSWORD"), m_server.password);
        r = runInitdb(args, env);
        QVERIFY2(r.code == 0, qPrintable(r.output));
        // contains() is true for an empty string, so a server without a password would fail this
        // check if the empty case were not let through first.
        QVERIFY(m_server.password.isEmpty() || !r.output.contains(m_server.password));
    }

    // The installer's role may create databases but is no superuser: the
    // catalog is made without a warning on the way.
    void makesACatalogAsARoleThatIsNoSuperuser()
    {
        if (!ready())
            QSKIP("PostgreSQL run with tavk-initdb built");
        // Roles belong to the whole server and not to one database, so the process id keeps runs
        // apart.
        const QString role = QStringLiteral("tavk_installer_%1").arg(QCoreApplication::applicationPid());
        const QString password = QStringLiteral("pw-%1").arg(uniqueNumber());
        DbParams admin = m_server;
        admin.database = QStringLiteral("postgres");
        auto db = Db::open(QStringLiteral("initdb_pg_roles"), admin);
        // CREATE ROLE takes no bound values, so the password is written into the statement. It is
        // made of pw- and a number and has no quote to escape. createdb is the only privilege
        // given.
        db->exec(QStringLiteral("create role ") + role + QStringLiteral(" login createdb password '") + password +
                 QStringLiteral("'"));
        // The destructor runs on every way out, also when a failed QVERIFY returns early. The
        // catalog goes first, because PostgreSQL will not drop a role that still owns a database.
        // The object is declared after db, so db is still alive when it runs.
        struct DropRole {
            std::function<void()> f;
            ~DropRole() { f(); }
        } dropRole{[&] {
            dropCatalog();
            db->exec(QStringLiteral("drop role if exists ") + role);
        }};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVK_PG_PASSWORD"), password);
        const Run r = runInitdb({QStringLiteral("--pg"), QStringLiteral("--host"), m_server.host, QStringLiteral("--port"),
                                 QString::number(m_server.port), QStringLiteral("--user"), role, QStringLiteral("--catalog"),
                                 m_catalog},
                                env);
        QVERIFY2(r.code == 0, qPrintable(r.output));
        QVERIFY2(!r.output.contains(QStringLiteral("WARNING")) && !r.output.contains(QStringLiteral("警告")),
                 qPrintable(r.output));
        // The output holds stdout and stderr together. With the last newline trimmed, no newline
        // inside means a single line, so any notice would show as a second one.
        QCOMPARE(r.output.trimmed().count(QLatin1Char('\n')), 0);  // the success line alone
        DbParams p = m_server;
        p.database = m_catalog;
        auto shop = Db::open(QStringLiteral("initdb_pg_role_check"), p);
        // pg_stats has rows for a table only after ANALYZE has gathered them, so this shows that
        // statistics exist although the role is no superuser.
        QVERIFY(shop->scalar(QStringLiteral("select count(*) from pg_stats where tablename='操作员'")).toInt() > 0);
    }
};
TAVK_DB_TEST_CLASS(InitDbPostgresTest)

#include "initdb_test.moc"
