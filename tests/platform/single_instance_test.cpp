#include "platform/single_instance.h"
#include "tests/common/testmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace tavk;

namespace {

// The second copy is this test binary started again with
// TAVK_SINGLE_INSTANCE_CHILD naming the lock folder. It then never reaches
// the tests: it tries the lock, prints "alone" or "not alone", and with
// TAVK_SINGLE_INSTANCE_HOLD keeps the lock until its input is closed.
int childMain(const QString &folder)
{
    int argc = 1;
    char arg0[] = "single-instance-child";
    char *argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    SingleInstance instance(SingleInstance::defaultName(), folder);
    const bool alone = instance.tryAcquire();
    std::fputs(alone ? "alone\n" : "not alone\n", stdout);
    if (!alone && qEnvironmentVariableIsSet("TAVK_SINGLE_INSTANCE_ASK"))
        std::fputs(instance.askRunningCopyToShow(3000) ? "asked\n" : "no answer\n", stdout);
    std::fflush(stdout);
    if (alone && qEnvironmentVariableIsSet("TAVK_SINGLE_INSTANCE_HOLD")) {
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
    }
    return alone ? 0 : 3;
}

const int childHook = [] {
    const QString folder = qEnvironmentVariable("TAVK_SINGLE_INSTANCE_CHILD");
    if (folder.isEmpty())
        return 0;
    const int code = childMain(folder);
    // Before main(): leave without running the test program's static teardown.
    std::_Exit(code);
}();

struct Child {
    QProcess process;

    void start(const QString &folder, bool hold, bool ask = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVK_SINGLE_INSTANCE_CHILD"), folder);
        if (ask)
            env.insert(QStringLiteral("TAVK_SINGLE_INSTANCE_ASK"), QStringLiteral("1"));
        if (hold)
            env.insert(QStringLiteral("TAVK_SINGLE_INSTANCE_HOLD"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        // Should the hook ever not run, these arguments make the copy run
        // no test at all rather than this one again.
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("NoSuchTestClass")});
    }
    QString firstLine()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return QStringLiteral("<no answer: %1>").arg(process.errorString());
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    int exitCode()
    {
        process.closeWriteChannel();
        // The running copy answers the second one from this process's event
        // loop, so events are handled while the child is waited for.
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
            QCoreApplication::processEvents();
            process.waitForFinished(20);
        }
        if (process.state() != QProcess::NotRunning)
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockFileIsNamedAfterTheProgram()
    {
        QTemporaryDir dir;
        SingleInstance instance(SingleInstance::defaultName(), dir.path());
        QCOMPARE(instance.lockFilePath(), dir.filePath(QStringLiteral("Velmora-pelo.lock")));
        QVERIFY(!SingleInstance::defaultFolder().isEmpty());
    }

    void secondCopySeesItIsNotAlone()
    {
        QTemporaryDir dir;
        SingleInstance first(SingleInstance::defaultName(), dir.path());
        QVERIFY(first.tryAcquire());
        QVERIFY(first.tryAcquire());  // asking again while holding it

        Child second;
        second.start(dir.path(), false);
        QCOMPARE(second.firstLine(), QStringLiteral("not alone"));
        QCOMPARE(second.exitCode(), 3);
        QVERIFY(first.isHeld());
        QVERIFY(QFile::exists(first.lockFilePath()));
    }

    // A second start brings the running copy to the front; with no copy
    // listening (one that is still starting) the second ends all the same.
    void secondCopyAsksTheRunningOneToShow()
    {
        QTemporaryDir dir;
        SingleInstance first(SingleInstance::defaultName(), dir.path());
        QVERIFY(first.tryAcquire());
        {
            Child early;
            early.start(dir.path(), false, true);
            QCOMPARE(early.firstLine(), QStringLiteral("not alone"));
            QCOMPARE(early.firstLine(), QStringLiteral("no answer"));
            QCOMPARE(early.exitCode(), 3);
        }
        int shown = 0;
        QVERIFY(first.listenForShowRequests([&shown] { ++shown; }));
        for (int i = 1; i <= 2; ++i) {
            Child second;
            second.start(dir.path(), false, true);
            QCOMPARE(second.firstLine(), QStringLiteral("not alone"));
            QTRY_COMPARE_WITH_TIMEOUT(shown, i, 10000);
            QCOMPARE(second.firstLine(), QStringLiteral("asked"));
            QCOMPARE(second.exitCode(), 3);
        }
    }

    void runningCopyKeepsTheLockUntilItEnds()
    {
        QTemporaryDir dir;
        Child first;
        first.start(dir.path(), true);
        QCOMPARE(first.firstLine(), QStringLiteral("alone"));

        SingleInstance second(SingleInstance::defaultName(), dir.path());
        QVERIFY(!second.tryAcquire());
        QVERIFY(!second.isHeld());

        QCOMPARE(first.exitCode(), 0);
        QVERIFY(second.tryAcquire());
    }

    void lockOfADeadCopyIsTakenOver()
    {
        QTemporaryDir dir;
        Child crashed;
        crashed.start(dir.path(), true);
        QCOMPARE(crashed.firstLine(), QStringLiteral("alone"));
        crashed.process.kill();
        QVERIFY(crashed.process.waitForFinished(10000));

        SingleInstance next(SingleInstance::defaultName(), dir.path());
        QVERIFY(QFile::exists(next.lockFilePath()));  // left behind by the killed copy
        QVERIFY(next.tryAcquire());
    }

    void lockIsFreedWhenTheHolderGoes()
    {
        QTemporaryDir dir;
        {
            SingleInstance first(SingleInstance::defaultName(), dir.path());
            QVERIFY(first.tryAcquire());
        }
        Child next;
        next.start(dir.path(), false);
        QCOMPARE(next.firstLine(), QStringLiteral("alone"));
        QCOMPARE(next.exitCode(), 0);
    }
};

TAVK_TEST_CLASS(SingleInstanceTest)
#include "single_instance_test.moc"
