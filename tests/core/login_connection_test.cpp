// The login dialog of a LAN workstation whose server can't be used: a
// Chinese message naming what failed and the settings in force (never the
// password), the server's text in the details, a dialog that says it is
// not connected and connects once the fault is mended.
#include "core/services/data_module.h"
#include "core/services/local_settings.h"
#include "core/shell/connection_problem.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "schema/schema.h"
#include "tests/common/testdb.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavk;

namespace {

// The workstation's local file, written as tavk-initdb --set-local writes
// it, and read into the session as at start-up.
struct LocalFile {
    DbPtr local = test::freshLocalDb();
    LocalFile() { session().gLocalConnStr = local->params().file; }
    void set(const QString &column, const QString &value)
    {
        local->exec("update 一般数据表 set " + column + "=:v where 编号=1", {{"v", value}});
    }
    void readIntoSession() { readLocalSettingsFile(local->params().file, session()); }
};

// A workstation set up for the test database under a role of its own.
struct LanLogin {
    DbPtr db = test::freshMainDb();
    DbPtr admin = test::secondConnection(*db);
    QString role = QStringLiteral("tavk_login_%1").arg(QCoreApplication::applicationPid());
    MainWindow mainfrm;
    DataModule dm;
    LoginDialog login{&mainfrm};
    std::unique_ptr<LocalFile> file;

    LanLogin()
    {
        resetSession();
        setMainfrm(&mainfrm);
        setDM(&dm);
        admin->exec("create role " + role + " login password 'right'");
        admin->exec("grant select on all tables in schema public to " + role);
        file = std::make_unique<LocalFile>();
        file->set("type", "局域网");
        file->set("web1", db->params().host + ":" + QString::number(db->params().port));
        file->set("web2", role);
        file->set("web4", db->params().database);
    }
    ~LanLogin()
    {
        setDM(nullptr);
        dm.Connection1.reset();
        admin->exec("drop owned by " + role);
        admin->exec("drop role " + role);
    }
    void connectWith(const QString &password)
    {
        file->set("web3", password);
        file->readIntoSession();
        dm.DataModuleCreate();
    }
};

// A server that takes the connection and never answers (a hung
// PostgreSQL on a computer that is up).
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer()
    {
        // Listening is enough: the system completes the connections, and
        // nobody ever reads from them.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A LAN workstation pointed at the silent server, with the connect
// timeout of tavk.ini.
struct SilentLan {
    test::ProgramHome home{QStringLiteral("silent")};
    SilentServer silent;
    MainWindow mainfrm;
    DataModule dm;
    std::unique_ptr<LoginDialog> login;

    explicit SilentLan(int timeoutSeconds)
    {
        resetSession();
        home.enter();
        QSettings ini(home.path() + "/tavk.ini", QSettings::IniFormat);
        ini.setValue("server/connectTimeout", timeoutSeconds);
        ini.sync();
        setMainfrm(&mainfrm);
        setDM(&dm);
        Session &s = session();
        s.gRunMode = "局域网";
        s.gSqlServer = QStringLiteral("127.0.0.1:%1").arg(silent.port);
        s.gSqlUser = "tavk";
        s.gSqlCatalog = "shop";
        dm.DataModuleCreate();
        login = std::make_unique<LoginDialog>(&mainfrm);
    }
    ~SilentLan()
    {
        login.reset();
        setDM(nullptr);
        home.leave();
    }
};

}  // namespace

class LoginConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wrongPasswordThenMended()
    {
        if (test::currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        test::TestDesktop desk;
        LanLogin f;
        f.connectWith("not-the-secret");
        desk.messages().expectError("数据库服务器拒绝登录：用户名或密码不正确");
        f.login.FormShow();
        const QString text = desk.messages().shownTexts().value(0);
        QVERIFY2(text.contains(QString("当前设置：服务器 %1，端口 %2，用户 %3，数据库 %4")
                                   .arg(f.db->params().host)
                                   .arg(f.db->params().port)
                                   .arg(f.role, f.db->params().database)),
                 qPrintable(text));
        // Named as it runs: the program folder is not on the search path.
        QVERIFY2(text.contains(QCoreApplication::applicationDirPath() + "/tavk-initdb --set-local "), qPrintable(text));
        QVERIFY(!text.contains("not-the-secret"));
        QVERIFY(!desk.messages().shownDetails().value(0).isEmpty());
        QVERIFY(!f.login.isConnected());
        QVERIFY(!f.login.reconnectButton->isHidden());
        QVERIFY(f.login.statusLabel->text().contains("数据库没有连接"));
        QCOMPARE(f.login.e_username->count(), 0);
        // 确定 tries again instead of asking for an operator.
        desk.messages().expectError("用户名或密码不正确");
        f.login.Button2Click();

        f.admin->exec("alter role " + f.role + " password 'not-the-secret'");
        f.login.reconnectButton->click();
        QVERIFY(f.login.isConnected());
        QVERIFY(f.login.reconnectButton->isHidden());
        QVERIFY(f.login.e_username->count() > 0);
    }

    // The box tells the installer to change the local file; 重新连接 then
    // uses what the file says now, without a restart.
    void reconnectReadsTheChangedLocalFile()
    {
        if (test::currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        test::TestDesktop desk;
        LanLogin f;
        f.connectWith("not-the-secret");
        desk.messages().expectError("数据库服务器拒绝登录");
        f.login.FormShow();
        QVERIFY(!f.login.isConnected());

        f.file->set("web3", "right");
        f.login.reconnectButton->click();
        QVERIFY(f.login.isConnected());
        QVERIFY(f.login.e_username->count() > 0);
        QCOMPARE(f.dm.mainParams().password, QString("right"));
    }

    void missingCatalog()
    {
        if (test::currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        test::TestDesktop desk;
        LanLogin f;
        f.file->set("web4", "Tavk_No_Such_Shop");
        f.connectWith("right");
        desk.messages().expectError("数据库服务器上没有数据库“tavk_no_such_shop”");
        f.login.FormShow();
        QVERIFY(!f.login.isConnected());
    }

    // A server that is not running at start-up, then started: the same
    // dialog connects. A throw-away cluster of this test stands for it.
    void stoppedServerThenStarted()
    {
        if (test::currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        const QStringList bins = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (bins.isEmpty())
            QSKIP("no PostgreSQL server programs here");
        const QString bin = "/usr/lib/postgresql/" + bins.last() + "/bin/";
        const QString dir = QStringLiteral("/tmp/tavk-pg-dl-%1").arg(QCoreApplication::applicationPid());
        const int port = 55499;
        auto run = [](const QString &program, const QStringList &args) {
            QProcess p;
            if (::getuid() == 0)
                p.start("runuser", QStringList{"-u", "postgres", "--", program} + args);
            else
                p.start(program, args);
            return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        if (::getuid() == 0)
            QVERIFY(QProcess::execute("chown", {"postgres:postgres", dir}) == 0);
        QVERIFY(run(bin + "initdb", {"-D", dir, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C.UTF-8"}));
        struct Stop {
            std::function<void()> f;
            ~Stop() { f(); }
        } stop{[&] {
            run(bin + "pg_ctl", {"-D", dir, "-m", "immediate", "-w", "stop"});
            QDir(dir).removeRecursively();
        }};

        test::TestDesktop desk;
        resetSession();
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        DataModule dm;
        setDM(&dm);
        LocalFile file;
        file.set("type", "局域网");
        file.set("web1", QStringLiteral("127.0.0.1:%1").arg(port));
        file.set("web2", "postgres");
        file.set("web4", "shop");
        file.readIntoSession();
        dm.DataModuleCreate();
        LoginDialog login(&mainfrm);
        desk.messages().expectError("无法连接数据库服务器：服务器没有响应");
        login.FormShow();
        QVERIFY(desk.messages().shownTexts().value(0).contains(QString("端口 %1").arg(port)));
        QVERIFY(!login.isConnected());

        QVERIFY(run(bin + "pg_ctl", {"-D", dir, "-l", dir + "/server.log", "-w", "-o",
                                     QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port).arg(dir),
                                     "start"}));
        {
            DbParams p = dm.mainParams();
            p.database = "postgres";
            auto server = Db::open("spare_admin", p);
            server->exec("create database shop encoding 'UTF8' template template0");
            p.database = "shop";
            auto shop = Db::open("spare_shop", p);
            schema::create(*shop, schema::Target::Main);
        }
        login.reconnectClick();
        QVERIFY(login.isConnected());
        QVERIFY(login.e_username->count() > 0);
        setDM(nullptr);
    }
};

TAVK_DB_TEST_CLASS(LoginConnectionTest)

// A workstation whose local file points at a LAN server that can't be
// reached is switched to standalone by the installer: 重新连接 opens the
// program folder's data file.
class LoginSettingsChangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchedToStandaloneWhileRunning()
    {
        if (test::currentEngine() != DbEngine::Sqlite)
            QSKIP("the standalone data file");
        test::TestDesktop desk;
        resetSession();
        test::ProgramHome home(QStringLiteral("switched"));
        home.enter();
        QDir().mkpath(home.path() + "/data");
        QFile::remove(home.path() + "/data/tavk.db");
        test::freshMainDb()->copyTo(home.path() + "/data/tavk.db");
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        DataModule dm;
        setDM(&dm);
        LocalFile file;
        file.set("type", "局域网");
        file.set("web1", "127.0.0.1:1");  // nothing listens there
        file.set("web2", "tavk");
        file.set("web4", "shop");
        file.readIntoSession();
        dm.DataModuleCreate();
        LoginDialog login(&mainfrm);
        desk.messages().expectError("无法连接数据库服务器");
        login.FormShow();
        QVERIFY(!login.isConnected());

        file.set("type", "单机");
        login.reconnectClick();
        QVERIFY(login.isConnected());
        QVERIFY(login.e_username->count() > 0);
        QCOMPARE(dm.mainParams().engine, DbEngine::Sqlite);
        setDM(nullptr);
        home.leave();
    }
};
TAVK_DB_TEST_CLASS(LoginSettingsChangeTest)

// A server that is up but does not answer: the program says which server
// it waits for, lets the user give up, and waits no longer than tavk.ini's
// connect timeout.
class ServerWaitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectingBoxNamesTheServerAndLetsTheUserGiveUp()
    {
        test::TestDesktop desk;
        SilentLan f(30);
        QCOMPARE(f.dm.mainParams().connectTimeoutSeconds, 30);
        QString shown;
        test::whenModal<ConnectingDialog>([&](ConnectingDialog *d) {
            shown = d->textLabel->text();
            d->giveUpButton->click();
        });
        QElapsedTimer clock;
        clock.start();
        f.login->FormShow();
        QVERIFY2(clock.elapsed() < 20000, "giving up ends the wait");
        QVERIFY2(shown.contains(QString("127.0.0.1（端口 %1，数据库 shop）").arg(f.silent.port)),
                 qPrintable(shown));
        QVERIFY(shown.contains("30 秒"));
        QVERIFY(!f.login->isConnected());  // and no box: the user chose it
        QVERIFY(!f.login->reconnectButton->isHidden());
    }

    void waitsNoLongerThanTheSetting()
    {
        test::TestDesktop desk;
        SilentLan f(2);
        QCOMPARE(f.dm.mainParams().connectTimeoutSeconds, 2);
        desk.messages().expectError("服务器没有响应（最多等待 2 秒）");
        QElapsedTimer clock;
        clock.start();
        f.login->FormShow();
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!f.login->isConnected());
    }

    void defaultTimeoutIsSeconds()
    {
        test::ProgramHome home(QStringLiteral("no_ini"));
        home.enter();
        QFile::remove(home.path() + "/tavk.ini");
        QCOMPARE(connectTimeoutSetting(), defaultConnectTimeout());
        QVERIFY(defaultConnectTimeout() <= 10);
        home.leave();
    }
};
TAVK_TEST_CLASS(ServerWaitTest)
#include "login_connection_test.moc"
