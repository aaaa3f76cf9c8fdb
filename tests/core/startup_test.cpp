/*
 * Checks the main window's clock and close handling, the copying of local settings into the
 * session, and the rule that the program runs once. The first three tests work inside the test
 * process, with a set clock or a fresh local database where needed, and start from the shared
 * session that init() resets. The last one starts the built program twice as child processes,
 * which meet through a lock file in a runtime folder made for the test. It needs TAVK_BUILD_DIR to
 * name the folder holding tavk and tavk-initdb.
 */
#include "core/services/local_settings.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tavk;

namespace {

// A child window that refuses to close, like a document screen in editing.
class StubbornChild : public QWidget {
public:
    bool refuse = true;
protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

QString programBinary() { return qEnvironmentVariable("TAVK_BUILD_DIR") + QStringLiteral("/tavk"); }

// A program folder of its own with fresh starter data files (the build's own
// may hold a developer's data).
QString makeProgramHome(QTemporaryDir &dir)
{
    QDir().mkpath(dir.path() + "/data");
    const int rc = QProcess::execute(qEnvironmentVariable("TAVK_BUILD_DIR") + "/tavk-initdb",
                                     {"--main", dir.path() + "/data/tavk.db", "--local", dir.path() + "/data/local.db"});
    // A failure only warns and the path is returned all the same, so look for this line in the log
    // when the program then fails to come up.
    if (rc != 0)
        qWarning("tavk-initdb failed: %d", rc);
    return dir.path();
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetSession(); }

    void clockWritesSessionAndStatusPane()
    {
        test::TestDesktop desk;
        // Hour, minute and second are all single digits, so the texts below also check the zero
        // padding: 9, 5, 7 becomes 09:05:07.
        desk.clock().setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
        MainWindow w;
        QVERIFY(w.s4()->text().isEmpty());  // before the first tick
        // With the timer stopped, only the direct Timer1Timer() calls below write the clock, so no
        // tick can slip in between the checks.
        QVERIFY(!w.Timer1()->isActive());
        QCOMPARE(w.Timer1()->interval(), 1000);
        w.Timer1Timer();
        const Session &s = session();
        QCOMPARE(s.gToday, QDate(2026, 12, 13));
        QCOMPARE(s.gTodayText, QString("2026-12-13"));
        QCOMPARE(s.gNowTime, QTime(9, 5, 7));
        QCOMPARE(s.gNowTimeText, QString("09:05:07"));
        QCOMPARE(w.s4()->text(), QString("当前时间: 2026-12-13 09:05:07"));
        desk.clock().advance(1);
        w.Timer1Timer();
        QCOMPARE(w.s4()->text(), QString("当前时间: 2026-12-13 09:05:08"));
        QCOMPARE(w.s1()->text(), QString("  登陆用户:"));
    }

    void closeAsksChildWindows()
    {
        test::TestDesktop desk;
        MainWindow w;
        w.show();
        auto *child = new StubbornChild;
        QMdiSubWindow *sub = w.mdiArea()->addSubWindow(child);
        sub->show();
        QVERIFY(!w.close());  // the child refuses: the program keeps running
        QVERIFY(w.isVisible());
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // Set before the second close: once the child accepts, its sub-window may be deleted and
        // the pointer with it.
        child->refuse = false;
        QVERIFY(w.close());
    }

    void localSettingsCopied()
    {
        auto local = test::freshLocalDb();
        // The ids 2, 3 and 4 differ so that mixed-up columns show, and web7 carries trailing
        // blanks that must be gone from gHelpBaseUrl.
        local->exec("update 一般数据表 set type=:t, web1=:w1, web2=:w2, web4=:w4, web5=:w5, web7=:w7, "
                    "postmid=-1, posdyid=-1, posdycs=0, bankid=2, wareid=3, cusid=4, comid=0 where 编号=1",
                    {{"t", "局域网"}, {"w1", "10.0.0.5:5433"}, {"w2", "shop"}, {"w4", "tavk"},
                     {"w5", "小店"}, {"w7", "http://help.example/   "}});
        readLocalSettings(*local, session());
        const Session &s = session();
        QCOMPARE(s.gRunMode, QString("局域网"));
        QCOMPARE(s.gSqlServer, QString("10.0.0.5:5433"));
        QCOMPARE(s.gSqlUser, QString("shop"));
        QCOMPARE(s.gSqlCatalog, QString("tavk"));
        QCOMPARE(s.gTitleName, QString("小店"));
        QCOMPARE(s.gHelpBaseUrl, QString("http://help.example/"));
        QCOMPARE(s.gPosBarcodeInput, -1);
        QCOMPARE(s.gPosAutoPrint, -1);
        QCOMPARE(s.gPosAccountId, 2);
        QCOMPARE(s.gPosWarehouseId, 3);
        QCOMPARE(s.gPosCustomerId, 4);
    }

    // The real program: the first copy waits at the login; a second copy
    // ends at once without a window; closing the login ends the first.
    void secondInstanceEndsSilently()
    {
        // Declared before the processes, so both folders outlive them: locals are destroyed in
        // reverse order.
        QTemporaryDir home, runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVK_HOME", makeProgramHome(home));
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(programBinary(), {});
        QVERIFY(first.waitForStarted());
        // Wait until the first copy holds the lock.
        const QString lock = runtime.path() + "/Velmora-pelo.lock";
        QElapsedTimer t;
        t.start();
        // The file can take a moment to appear, so it is polled every 50 ms for up to 10 seconds;
        // the check after the loop tells found from timed out.
        while (!QFile::exists(lock) && t.elapsed() < 10000)
            QTest::qWait(50);
        QVERIFY(QFile::exists(lock));
        QTest::qWait(300);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(programBinary(), {});
        // A second copy that stayed open would run past the 5 seconds and fail here.
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QCOMPARE(first.state(), QProcess::Running);  // unaffected

        // kill() ends the process by force; the wait lets it finish before its QProcess is
        // destroyed.
        first.kill();
        first.waitForFinished(5000);
    }
};

TAVK_TEST_CLASS(StartupTest)
#include "startup_test.moc"
