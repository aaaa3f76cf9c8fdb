#include "platform/db.h"
#include "platform/guarded_application.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace tavk;

// An error no screen caught ends in a box, and the program goes on.
class GuardedApplicationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uncaughtErrorOfAClickIsShown()
    {
        QVERIFY(dynamic_cast<GuardedApplication *>(QCoreApplication::instance()));
        test::TestDesktop desk;
        QPushButton button("确定");
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            throw DbError("与数据库服务器的连接中断，本次操作没有完成。", "select max(进货单号) from 进货主表",
                          DbError::Kind::ConnectionLost, "FATAL: terminating connection due to administrator command");
        });
        button.show();
        desk.messages().expectError("操作没有完成：与数据库服务器的连接中断").expectError("连接中断");
        QTest::mouseClick(&button, Qt::LeftButton);
        actionOver();  // the event loop between two clicks of a user
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        // The SQL stays out of the box; the server's text is in its details.
        QVERIFY(!desk.messages().shownTexts().join("").contains("select"));
        QCOMPARE(desk.messages().shownDetails().value(0), QString("FATAL: terminating connection due to administrator command"));
    }

    // A server that is gone fails every step of an action: the user hears
    // of it once per action, other errors are all shown.
    void oneBoxPerConnectionFault()
    {
        test::TestDesktop desk;
        const DbError gone("与数据库服务器的连接已中断，重新连接没有成功。", {}, DbError::Kind::CannotConnect, "refused");
        QPushButton button("新增");
        QObject::connect(&button, &QPushButton::clicked, [&] {
            showFailure(QString(), gone);
            showFailure(QStringLiteral("单据没有保存："), gone);
            showFailure(QString(), std::runtime_error("另一个错误"));
            throw gone;  // what the way back to browsing meets
        });
        button.show();
        desk.messages().expectError("重新连接没有成功").expectError("另一个错误");
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(desk.messages().shown().size(), 2);

        QCoreApplication::processEvents();  // the action is over
        desk.messages().expectError("重新连接没有成功").expectError("另一个错误");
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(desk.messages().shown().size(), 4);
    }
};

TAVK_TEST_CLASS(GuardedApplicationTest)
#include "guarded_application_test.moc"
