// tavk-initdb --set-local: how an installation puts the run mode, the
// server fields, the title and the help address into the local file.
#include "platform/db.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/schema/initdb_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <unistd.h>

using namespace tavk;
using test::Run;
using test::buildDir;
using test::initdbPath;

namespace {

Run runSetLocal(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Never taken from the environment by --set-local.
    env.insert(QStringLiteral("TAVK_PG_PASSWORD"), QStringLiteral("env-Secret-9"));
    return test::runInitdb(args, env);
}

QString freshLocalFile()
{
    static int n = 0;
    const QString dir = test::tempDir() + QStringLiteral("/setlocal%1").arg(++n);
    const QString file = dir + QStringLiteral("/local.db");
    const Run r = runSetLocal({QStringLiteral("--local"), file});
    return r.code == 0 ? file : QString();
}

QStringList settingsRow(const QString &file)
{
    auto db = Db::open(QStringLiteral("setlocal_check"), DbParams::sqlite(file));
    const DbRows r = db->select(QStringLiteral("select type,web1,web2,web3,web4,web5,web7 from 一般数据表 where 编号=1"));
    QStringList out;
    for (const QVariant &v : r.rows.value(0))
        out << v.toString();
    return out;
}

}  // namespace

class InitDbLocalSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (buildDir().isEmpty() || !QFile::exists(initdbPath()))
            QSKIP("tavk-initdb is not built (TAVK_BUILD_DIR)");
    }

    // Every field can be set; the password comes from its file and is never
    // printed; a later run changes only what it names.
    void setsTheInstallationFields()
    {
        const QString file = freshLocalFile();
        QVERIFY(!file.isEmpty());
        const QString pwFile = test::tempDir() + QStringLiteral("/setlocal-pw");
        {
            QFile f(pwFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("file-Secret-7\n");
        }
        Run r = runSetLocal({"--set-local", file, "--mode", "局域网", "--host", "db.shop.lan", "--port", "5433", "--user",
                           "tavk", "--password-file", pwFile, "--catalog", "tavk", "--title", "好运商行", "--help-url",
                           "http://help.example/"});
        QVERIFY2(r.code == 0, qPrintable(r.output));
        QVERIFY(!r.output.contains("file-Secret-7"));
        QVERIFY(!r.output.contains("env-Secret-9"));
        QCOMPARE(settingsRow(file), (QStringList{"局域网", "db.shop.lan:5433", "tavk", "file-Secret-7", "tavk", "好运商行",
                                                 "http://help.example/"}));
        // The file now holds the server password: its owner alone reads it.
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                             QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        r = runSetLocal({"--set-local", file, "--mode", "互联网", "--title", ""});
        QVERIFY2(r.code == 0, qPrintable(r.output));
        QCOMPARE(settingsRow(file), (QStringList{"互联网", "db.shop.lan:5433", "tavk", "file-Secret-7", "tavk", "",
                                                 "http://help.example/"}));
    }

    // Refused without touching anything: an unknown mode, a file that does
    // not exist (and is not made), a port without a host, nothing to set.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("missingFile");
        QTest::newRow("unknown mode") << QStringList{"--mode", "外网"} << false;
        QTest::newRow("no such file") << QStringList{"--mode", "单机"} << true;
        QTest::newRow("port without host") << QStringList{"--port", "5433"} << false;
        QTest::newRow("nothing to set") << QStringList{} << false;
        QTest::newRow("with --pg") << QStringList{"--pg", "--mode", "单机"} << false;
        QTest::newRow("catalog not a plain name") << QStringList{"--catalog", "shop two"} << false;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, missingFile);
        const QString file = missingFile ? test::tempDir() + QStringLiteral("/setlocal-none/local.db") : freshLocalFile();
        QVERIFY(!file.isEmpty());
        const QStringList before = missingFile ? QStringList() : settingsRow(file);
        const Run r = runSetLocal(QStringList{"--set-local", file} + args);
        QVERIFY(r.code != 0);
        QVERIFY(!r.output.isEmpty());
        if (missingFile)
            QVERIFY(!QFile::exists(file));
        else
            QCOMPARE(settingsRow(file), before);
    }

    // One rule with --pg: the catalog is stored as the server names it.
    void catalogFoldedLikePg()
    {
        const QString file = freshLocalFile();
        QVERIFY(!file.isEmpty());
        const Run r = runSetLocal({"--set-local", file, "--catalog", "ShopTwo"});
        QVERIFY2(r.code == 0, qPrintable(r.output));
        QCOMPARE(settingsRow(file).value(4), QString("shoptwo"));
    }

    // The file holds a password, so only the system user who wrote it may
    // read it: another user is told, in Chinese, which file and whose it is.
    void fileOfAnotherSystemUser()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another system user needs root");
        const QString dir = QDir::tempPath() + QStringLiteral("/tavk-owned-%1").arg(QCoreApplication::applicationPid());
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                       QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        const QString file = dir + QStringLiteral("/local.db"), pw = dir + QStringLiteral("/pw");
        QVERIFY(runSetLocal({QStringLiteral("--local"), file}).code == 0);
        {
            QFile f(pw);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("secret\n");
        }
        QVERIFY(runSetLocal({"--set-local", file, "--password-file", pw}).code == 0);

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("runuser"), {"-u", "nobody", "--", initdbPath(), "--set-local", file, "--title", "x"});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAll());
        QVERIFY(p.exitCode() != 0);
        QVERIFY2(out.contains(QStringLiteral("无法打开数据文件 ") + file) && out.contains(QStringLiteral("属于系统用户 root")) &&
                     out.contains(QStringLiteral("nobody")),
                 qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("unable to open")), qPrintable(out));
        QDir(dir).removeRecursively();
    }

    void helpGoesToStandardOutput()
    {
        QProcess p;
        p.start(initdbPath(), {"--help"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("--set-local"));
        QVERIFY(p.readAllStandardError().isEmpty());
    }
};
TAVK_TEST_CLASS(InitDbLocalSettingsTest)

#include "initdb_local_settings_test.moc"
