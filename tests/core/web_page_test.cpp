// Web pages inside the program: only http and https addresses load; any
// other address loads nothing and says why in the view; the help address of
// the settings is checked the same way before anything opens. The tests run
// offscreen, where the engine is never started.
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/web_page.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QLabel>
#include <QTest>

using namespace tavk;

class WebPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetSession(); }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loads");
        QTest::newRow("http") << "http://www.example.com/mfwzdh.html" << true;
        QTest::newRow("https") << "HTTPS://www.example.com/help/mu1.html?a=1" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://www.example.com/a" << false;
        QTest::newRow("page name only") << "mfwzdh.html" << false;
        QTest::newRow("no host") << "http:///mu1.html" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, loads);
        test::TestDesktop desk;
        WebView view;
        QCOMPARE(view.navigate(QUrl(address)), loads);
        QCOMPARE(view.address(), loads ? QUrl(address) : QUrl());
        QVERIFY(!view.engineStarted());
        QVERIFY(desk.shell().openedUrls().isEmpty());
        if (!loads) {
            QVERIFY(view.message().contains("只能打开以 http:// 或 https:// 开头的网页地址"));
        } else {
            // Without the engine the view offers the address to the system
            // browser, and opens it only when the user follows the link.
            auto *label = view.findChild<QLabel *>("webMessage");
            QVERIFY(label);
            Q_EMIT label->linkActivated(QUrl(address).toString(QUrl::FullyEncoded));
            QCOMPARE(desk.shell().openedUrls(), QList<QUrl>{QUrl(address)});
        }
    }

    // A refused address after a good one leaves nothing of the good one.
    void refusedAfterAccepted()
    {
        test::TestDesktop desk;
        WebView view;
        QVERIFY(view.navigate(QUrl("http://www.example.com/")));
        QVERIFY(!view.navigate(QUrl("file:///etc/passwd")));
        QVERIFY(view.address().isEmpty());
        QVERIFY(!view.message().contains("www.example.com"));
    }

    // The help address is a setting: a local file or another scheme opens
    // nothing and says so.
    void helpAddressIsChecked_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("opens");
        QTest::newRow("web") << "http://help.example/" << "http://help.example/mu1.html";
        QTest::newRow("local file") << "file:///etc/" << "";
        QTest::newRow("program scheme") << "smb://server/share/" << "";
        QTest::newRow("empty") << "" << "";
    }
    void helpAddressIsChecked()
    {
        QFETCH(QString, base);
        QFETCH(QString, opens);
        test::TestDesktop desk;
        session().gHelpBaseUrl = base;
        if (opens.isEmpty())
            desk.messages().expectInformation("帮助网址不是有效的 http:// 或 https:// 地址");
        MainWindow::ShowWebPage("mu1.html");
        QCOMPARE(desk.shell().openedUrls(), opens.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opens)});
    }

    void windowCaption()
    {
        WebPageWindow w;
        QCOMPARE(w.windowTitle(), QString("系统在线页面"));
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(!w.navigate(QUrl("file:///etc/passwd")));
        QVERIFY(!w.view->engineStarted());
    }
};

TAVK_TEST_CLASS(WebPageTest)

#include "web_page_test.moc"
