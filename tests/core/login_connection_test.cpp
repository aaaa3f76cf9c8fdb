// The login dialog of a LAN workstation whose server can't be used: a
// Chinese message naming what failed and the settings in force (never the
// password), the server's text in the details, a dialog that says it is
// not connected and connects once the fault is mended.
#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "schema/schema.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <unistd.h>

using namespace tavk;

namespace {

// A workstation set up for the test database under a role of its own.
struct LanLogin {
    DbPtr db = test::freshMainDb();
    DbPtr admin = test::secondConnection(*db);
    QString role = QStringLiteral("tavk_login_%1").arg(QCoreApplication::applicationPid());
    MainWindow mainfrm;
    DataModule dm;
    LoginDialog login{&mainfrm};

    LanLogin()
    {
        resetSession();
        setMainfrm(&mainfrm);
        setDM(&dm);
        admin->exec("create role " + role + " login password 'right'");
        admin->exec("grant select on all tables in schema public to " + role);
        Session &s = session();
        s.gRunMode = "局域网";
        s.gSqlServer = db->params().host + ":" + QString::number(db->params().port);
        s.gSqlUser = role;
        s.gSqlCatalog = db->params().database;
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
        session().gSqlPassword = password;
        dm.DataModuleCreate();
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
        QVERIFY(text.contains("tavk-initdb --set-local"));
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

    void missingCatalog()
    {
        if (test::currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        test::TestDesktop desk;
        LanLogin f;
        session().gSqlCatalog = "Tavk_No_Such_Shop";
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
        Session &s = session();
        s.gRunMode = "局域网";
        s.gSqlServer = QStringLiteral("127.0.0.1:%1").arg(port);
        s.gSqlUser = "postgres";
        s.gSqlCatalog = "shop";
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
#include "login_connection_test.moc"
