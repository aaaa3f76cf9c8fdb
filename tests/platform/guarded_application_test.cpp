#include "platform/db.h"
#include "platform/guarded_application.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QPushButton>
#include <QTest>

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
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        // The SQL stays out of the box; the server's text is in its details.
        QVERIFY(!desk.messages().shownTexts().join("").contains("select"));
        QCOMPARE(desk.messages().shownDetails().value(0), QString("FATAL: terminating connection due to administrator command"));
    }
};

TAVK_TEST_CLASS(GuardedApplicationTest)
#include "guarded_application_test.moc"
