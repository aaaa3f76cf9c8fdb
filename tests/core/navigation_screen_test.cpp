// The navigation pages: opened from the tool bar as one child window each,
// their buttons running the menu's own handlers (rights, not-available
// message), the alert counters from jdlsb, the birthday line and a database
// without the counters.
#include "core/services/data_module.h"
#include "core/services/ledger_codes.h"
#include "core/shell/main_window.h"
#include "core/screens/navigation_screen.h"
#include "core/shell/screen_registry.h"
#include "core/shell/web_page.h"
#include "core/services/session.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace tavk;

namespace {

// Names of the stub screens shown so far, in order of showing. It sits at file scope because the
// stubs come from registry factories that know nothing of the fixture. NavFixture empties it for
// each test, NavTargetStub::showEvent appends to it, and the tests compare the whole list, so a
// button that opens two screens or none fails as well as one that opens the wrong screen.
QStringList g_navOpened;

// Stands in for the screens a navigation button opens: notes its class on
// its first showing; shown modally it closes again at once.
class NavTargetStub : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // A widget gets a show event each time it is shown again, so without this flag a second
        // showing would add the class twice and break the exact list comparisons.
        if (m_seen)
            return;
        m_seen = true;
        g_navOpened << ScreenRegistry::screenClassOf(this);
        // A modal screen would keep the button's click() from returning. Rejecting it ends its
        // event loop, so the test goes on; a non-modal stub stays open until the fixture's
        // destructor clears it away.
        if (isModal() || windowModality() != Qt::NonModal)
            test::whenModal<QDialog>(this, [](QDialog *d) { d->reject(); });
    }

private:
    bool m_seen = false;
};

// A main window with fresh databases, in which the navigation pages are real and the screens
// behind their buttons are stubs. Member order matters: w is destroyed before dm and home, which
// it may still use. It is also constructed before the constructor body runs, so the menus are
// created and the window shown at the end of that body, when data module, factories and right
// check are in place.
struct NavFixture {
    QTemporaryDir home;
    DataModule dm;
    MainWindow w;
    // Rights the registry asked for, in order and with repeats; tests clear it before the click
    // they examine.
    QList<int> asked;
    // Rights to deny. It is read at each check, so a test can open a page first and refuse a right
    // afterwards.
    QList<int> refused;

    NavFixture()
    {
        qputenv("TAVK_HOME", home.path().toLocal8Bit());
        setDM(&dm);
        dm.Connection1 = test::freshMainDb();
        dm.Connection2 = test::freshLocalDb();
        // Every declared class gets a stub first, then registerNavigationScreens() puts in the
        // real pages. In the other order the stubs would take the pages' place and the cast in
        // openPage() would give null.
        for (const QString &cls : screenRegistry().declaredClasses())
            screenRegistry().registerFactory(cls, [](QWidget *parent) { return new NavTargetStub(parent); });
        registerNavigationScreens();
        // The lambda holds this fixture's address, so the destructor has to take it out of the
        // registry again.
        screenRegistry().setRightCheck([this](int right) {
            asked << right;
            return !refused.contains(right);
        });
        g_navOpened.clear();
        w.createMenus();
        w.resize(1024, 768);
        w.show();
    }
    ~NavFixture()
    {
        // Close the child windows first, while the data module is still set and the screens can
        // still reach it.
        w.mdiArea()->closeAllSubWindows();
        screenRegistry().setRightCheck(nullptr);
        screenRegistry().clearFactories();
        // Screens opened outside the MDI area, such as non-modal stubs, are not covered by
        // closeAllSubWindows() and would be found as already open by the next test. Those inside a
        // sub window are skipped, as the window owns them.
        for (const QString &cls : screenRegistry().declaredClasses())
            if (QWidget *o = screenRegistry().findOpen(cls); o && !qobject_cast<QMdiSubWindow *>(o->parentWidget()))
                delete o;
        // Must come before dm itself is destroyed, which happens after this body; otherwise the
        // global pointer would dangle.
        setDM(nullptr);
        qunsetenv("TAVK_HOME");
    }

    // Finds the action by its exact caption, visible or not; null when there is none.
    QAction *toolButton(const QString &caption)
    {
        for (QAction *a : w.toolBar1()->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Opens a page from its tool-bar button; the page must be the active
    // maximised child.
    NavigationScreen *openPage(const QString &toolCaption, const QString &form)
    {
        // A missing button, a hidden one, a wrong or unmaximised child and a stub in place of the
        // page all give null, so callers check the result with QVERIFY before using it.
        QAction *a = toolButton(toolCaption);
        if (!a || !a->isVisible())
            return nullptr;
        a->trigger();
        QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
        if (!sub || !sub->isMaximized() || ScreenRegistry::screenClassOf(sub->widget()) != form)
            return nullptr;
        return qobject_cast<NavigationScreen *>(sub->widget());
    }
    // Counts the child windows holding this class: 1 shows that a second opening reused the page,
    // 0 that it has closed.
    int childCount(const QString &cls)
    {
        int n = 0;
        for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
            if (ScreenRegistry::screenClassOf(sub->widget()) == cls)
                ++n;
        return n;
    }
};

// The marker text keeps a missing label apart from one that is there but empty.
QString counterText(NavigationScreen *page, int n)
{
    auto *l = page->findChild<QLabel *>(QStringLiteral("l%1").arg(n));
    return l ? l->text() : QStringLiteral("<none>");
}

// False for a missing label too, so the tests check counterText() of the same counter before they
// rely on a false here.
bool counterRed(NavigationScreen *page, int n)
{
    auto *l = page->findChild<QLabel *>(QStringLiteral("l%1").arg(n));
    return l && l->styleSheet().contains(QLatin1String("red"));
}

}  // namespace

class NavigationScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so changes a test makes to
    // the session do not reach the next. The fixed date is the one the birthday test expects, and
    // the help address is the base for the help button's test.
    void init()
    {
        resetSession();
        session().gOperatorId = 1;
        session().gShopId = 1;
        session().gAllBranches = 1;
        session().gToday = QDate(2026, 3, 7);
        session().gHelpBaseUrl = QStringLiteral("http://help.example/");
    }

    // Every page from its tool-bar button; a few buttons of each run their
    // menu entry: its rights, its screen, the value it sets.
    void buttonsRunTheirMenuEntries_data()
    {
        // The rights column is compared as an ordered list: {171, 234} means both are asked, in
        // that order, and an empty list means the entry must ask for none.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QList<int>>("rights");
        QTest::newRow("仓库 产品进仓") << "仓库管理" << "TMu3frm" << "x1" << "TInWarefrm" << QList<int>{82};
        QTest::newRow("仓库 产品调仓") << "仓库管理" << "TMu3frm" << "x4" << "TPurTrunfrm" << QList<int>{77};
        QTest::newRow("仓库 产品拆分") << "仓库管理" << "TMu3frm" << "x6" << "TSellPF_frm" << QList<int>{214};
        QTest::newRow("仓库 产品报损") << "仓库管理" << "TMu3frm" << "x8" << "TWarebmlyfrm" << QList<int>{203};
        QTest::newRow("仓库 商品查询") << "仓库管理" << "TMu3frm" << "x12" << "Tgndhfrm" << QList<int>{24};
        QTest::newRow("仓库 报警汇总表") << "仓库管理" << "TMu3frm" << "m5" << "TYkcbjhzfrm" << QList<int>{171, 234};
        QTest::newRow("采购 订单") << "采购管理" << "TMu1frm" << "c1" << "TPur_DJfrm" << QList<int>{1};
        QTest::newRow("采购 进仓") << "采购管理" << "TMu1frm" << "c2" << "TIn_profrm" << QList<int>{6};
        QTest::newRow("采购 报溢") << "采购管理" << "TMu1frm" << "c5" << "TWarebmlyfrm" << QList<int>{203};
        QTest::newRow("采购 汇总分析") << "采购管理" << "TMu1frm" << "m7" << "Tspcghzbbfrm" << QList<int>{156};
        QTest::newRow("销售 出仓") << "销售管理" << "TMu2frm" << "v2" << "TSell_frm" << QList<int>{18};
        QTest::newRow("销售 查询") << "销售管理" << "TMu2frm" << "v14" << "TYSellfrm" << QList<int>{13};
        QTest::newRow("销售 POS汇总") << "销售管理" << "TMu2frm" << "m8" << "TXposprotjfrm" << QList<int>{172};
        QTest::newRow("基本 仓库资料") << "基本资料" << "TMu4frm" << "b5" << "TWarefrm" << QList<int>{54};
        QTest::newRow("基本 操作员授权") << "基本资料" << "TMu4frm" << "b19" << "Tuserqxfrm" << QList<int>{25};
        QTest::newRow("基本 系统设置") << "基本资料" << "TMu4frm" << "b9" << "TMainfilefrm" << QList<int>{};
        QTest::newRow("基本 建账向导") << "基本资料" << "TMu4frm" << "b23" << "TQTJGFRM" << QList<int>{};
        QTest::newRow("财务 客户挂账") << "财务管理" << "TMu6frm" << "a6" << "TKfgzfrm" << QList<int>{89};
        QTest::newRow("财务 会计科目") << "财务管理" << "TMu6frm" << "a14" << "TMSubjectfrm" << QList<int>{56};
        QTest::newRow("财务 收支类别") << "财务管理" << "TMu6frm" << "a13" << "TGdatafrm" << QList<int>{};
        QTest::newRow("财务 财务汇总") << "财务管理" << "TMu6frm" << "m7" << "TYywzjfrm" << QList<int>{};
        QTest::newRow("业务 客户跟进") << "业务管理" << "TMu7frm" << "q9" << "TZVisitfrm" << QList<int>{149};
        QTest::newRow("工资 工资输入") << "工资管理" << "TMu5frm" << "y3" << "TJjsjfrm" << QList<int>{132};
        QTest::newRow("工资 生成工资表") << "工资管理" << "TMu5frm" << "y4" << "TYgzbfrm" << QList<int>{134};
        QTest::newRow("工资 计件汇总") << "工资管理" << "TMu5frm" << "y5" << "TYyfkyzbfrm" << QList<int>{134};
        QTest::newRow("业务 采购进仓") << "业务管理" << "TMu7frm" << "q6" << "TIn_profrm" << QList<int>{6};
        QTest::newRow("业务 配件销售查询") << "业务管理" << "TMu7frm" << "m1" << "TZsellfoundfrm" << QList<int>{150};
    }
    void buttonsRunTheirMenuEntries()
    {
        QFETCH(QString, tool);
        QFETCH(QString, form);
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(QList<int>, rights);
        test::TestDesktop desk;
        NavFixture f;
        NavigationScreen *page = f.openPage(tool, form);
        QVERIFY(page);
        auto *b = page->findChild<QPushButton *>(button);
        QVERIFY(b);
        // Forget whatever was asked while the page opened; from here on the list holds the click's
        // own checks.
        f.asked.clear();
        // A value no entry here is expected to set, so the 2 found after a13 must come from its
        // handler and not from an earlier state.
        session().gFormMode = 99;
        b->click();
        QCOMPARE(g_navOpened, QStringList{opens});
        QCOMPARE(f.asked, rights);
        if (button == QLatin1String("a13"))
            QCOMPARE(session().gFormMode, 2);  // the income subjects
    }

    // The payroll page closes by its own button; the business decisions
    // (the management overview) are on the tool bar, as no page links them.
    void payrollPageAndHiddenButton()
    {
        test::TestDesktop desk;
        NavFixture f;
        NavigationScreen *page = f.openPage("工资管理", "TMu5frm");
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QString("考勤工资常用业务导航"));
        QVERIFY(f.toolButton("经营决策")->isVisible());
        page->di1->click();
        // Closing may finish only when events are processed, so the count is polled for up to five
        // seconds instead of read once.
        QTRY_COMPARE_WITH_TIMEOUT(f.childCount("TMu5frm"), 0, 5000);
    }

    // A refused right opens nothing; a screen not built yet says so with the
    // menu's caption.
    void menuChecksStayTheMenus()
    {
        test::TestDesktop desk;
        NavFixture f;
        NavigationScreen *page = f.openPage("仓库管理", "TMu3frm");
        QVERIFY(page);
        // 82 is the right the x1 button asks for. It is refused after the page has opened, so the
        // refusal meets the button alone.
        f.refused << 82;
        page->findChild<QPushButton *>("x1")->click();
        QVERIFY(g_navOpened.isEmpty());

        // Taking the factory away makes this class a screen that is not built. The message has to
        // be announced before the click that brings it up.
        screenRegistry().unregisterFactory("TWareGLfrm");
        desk.messages().expectInformation("该功能尚未提供：仓库盘点");
        page->findChild<QPushButton *>("x2")->click();
        QVERIFY(g_navOpened.isEmpty());
    }

    void openedAgainComesToTheFront()
    {
        // The purchasing page is opened in between so that the first page is no longer the active
        // child. As openPage() returns the active one, getting the same pointer back shows that
        // the old page came to the front and no second one was made.
        test::TestDesktop desk;
        NavFixture f;
        NavigationScreen *first = f.openPage("仓库管理", "TMu3frm");
        QVERIFY(first);
        QVERIFY(f.openPage("采购管理", "TMu1frm"));
        NavigationScreen *again = f.openPage("仓库管理", "TMu3frm");
        QCOMPARE(again, first);
        QCOMPARE(f.childCount("TMu3frm"), 1);
    }

    void helpOpensThePagesHelp()
    {
        test::TestDesktop desk;
        NavFixture f;
        NavigationScreen *page = f.openPage("仓库管理", "TMu3frm");
        QVERIFY(page);
        // The address is the session's help base plus the page's own file name. The number in that
        // name need not match the form's: TMu3frm has mu4.html. The test desktop records the
        // address.
        page->di2->click();
        QCOMPARE(desk.shell().openedUrls(), QList<QUrl>{QUrl("http://help.example/mu4.html")});
    }

    // The master-data and computer-shop pages embed their web page under the
    // home address; an address that is not http or https loads nothing.
    void embeddedWebPages_data()
    {
        // An empty "shows" means that no address may be loaded. The row whose home lacks the final
        // slash expects the same address as the one with it, so the join has to supply the slash.
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("shows");
        QTest::newRow("master data") << "http://vendor.example/" << "基本资料" << "TMu4frm"
                                     << "http://vendor.example/mfwzdh.html";
        QTest::newRow("computer shop") << "http://vendor.example/" << "业务管理" << "TMu7frm"
                                       << "http://vendor.example/webshow";
        QTest::newRow("home without a slash") << "http://vendor.example" << "业务管理" << "TMu7frm"
                                              << "http://vendor.example/webshow";
        QTest::newRow("local file") << "file:///etc/" << "基本资料" << "TMu4frm" << "";
        QTest::newRow("no home") << "" << "业务管理" << "TMu7frm" << "";
    }
    void embeddedWebPages()
    {
        QFETCH(QString, home);
        QFETCH(QString, tool);
        QFETCH(QString, form);
        QFETCH(QString, shows);
        test::TestDesktop desk;
        NavFixture f;
        // Set before the page is opened, as its address is checked straight after opening.
        session().gHomeUrl = home;
        NavigationScreen *page = f.openPage(tool, form);
        QVERIFY(page);
        QVERIFY(page->web);
        QCOMPARE(page->web->address(), shows.isEmpty() ? QUrl() : QUrl(shows));
        QCOMPARE(page->web->message().isEmpty(), false);  // offscreen: no engine, a message or a link
        QVERIFY(!page->web->engineStarted());
        QVERIFY(desk.shell().openedUrls().isEmpty());
        // The other pages have none.
        NavigationScreen *sales = f.openPage("销售管理", "TMu2frm");
        QVERIFY(sales);
        QVERIFY(!sales->web);
    }

    // Every button of every page shows a picture of its kind, the help and
    // close buttons theirs; the pictures ship with the program.
    void buttonsHavePictures()
    {
        test::TestDesktop desk;
        NavFixture f;
        for (const NavPage &p : navigationPages()) {
            for (const NavButton &b : p.buttons) {
                const QIcon icon = navIcon(navIconKind(b));
                // Drawing the icon at a real size also catches a picture that is named but cannot
                // be loaded; the message gives the button's name.
                QVERIFY2(!icon.pixmap(32, 32).isNull(), b.name);
            }
        }
        QCOMPARE(navIconKind(NavButton{"c6", "采 购 付 款", "k4_2"}), QString("pay"));
        QCOMPARE(navIconKind(NavButton{"a2", "付 款 业 务", "k4_2"}), QString("pay"));
        // An unknown kind gives a null icon rather than a substitute picture, so a missing kind
        // cannot slip through the loop above.
        QVERIFY(navIcon("no-such-kind").isNull());
        NavigationScreen *page = f.openPage("采购管理", "TMu1frm");
        QVERIFY(page);
        QVERIFY(!page->findChild<QPushButton *>("c1")->icon().isNull());
        QVERIFY(!page->di1->icon().isNull());
        QVERIFY(!page->di2->icon().isNull());
    }

    // Counters from the row of the page's request: caption, number, unit;
    // red when not 0. The request carries the branch (0 for all branches).
    void counters_data()
    {
        // With all branches on, the request carries 0 although the session's branch is 2; with it
        // off, it carries that 2.
        QTest::addColumn<int>("allBranches");
        QTest::addColumn<int>("requestShop");
        QTest::newRow("all branches") << 1 << 0;
        QTest::newRow("one branch") << 0 << 2;
    }
    void counters()
    {
        QFETCH(int, allBranches);
        QFETCH(int, requestShop);
        test::TestDesktop desk;
        NavFixture f;
        // The session is changed before the page opens, because opening is what sends the request.
        session().gAllBranches = allBranches;
        session().gShopId = 2;
        Db &db = *f.dm.Connection1;
        // Branch 2's unaudited documents: 3 warehousing receipts, 12 loss sheets.
        for (int i = 0; i < 15; ++i) {
            // i = 0 to 2 make the receipts N0 to N2, i = 3 to 14 the twelve loss sheets. All
            // belong to branch 2, so both data rows show the same figures and differ in the
            // request's shopid alone.
            const bool receipt = i < 3;
            const QString no = QString("N%1").arg(i);
            db.exec(receipt ? "insert into 仓库进仓主表 (进仓单号,shopid) values (:a,2)"
                            : "insert into 产品报损溢主表 (单号,shopid) values (:a,2)",
                    {{"a", no}});
            // The audit row with 审核 0 is what makes a document count as unaudited; a header
            // without one is not counted.
            db.exec("insert into 财_审核 (单号,业务编号,审核,shopid) values (:a,:b,0,2)",
                    {{"a", no}, {"b", receipt ? ledger::audit::WarehousingReceipt : ledger::audit::LossOverage}});
        }
        NavigationScreen *page = f.openPage("仓库管理", "TMu3frm");
        QVERIFY(page);
        QCOMPARE(counterText(page, 1), QString("1、仓库盘点单未更新库存 0 单"));
        QVERIFY(!counterRed(page, 1));
        QCOMPARE(counterText(page, 2), QString("2、产品进仓业务未审核 3 单"));
        QVERIFY(counterRed(page, 2));
        QCOMPARE(counterText(page, 8), QString("8、产品报损溢业务未审核 12 单"));
        QVERIFY(counterRed(page, 8));
        // Read before the finance page is opened, since that page sends a request of its own.
        const DbRows req = db.select("select showid, shopid from showrunning");
        QCOMPARE(req.size(), 1);
        QCOMPARE(req.value(0, "showid").toInt(), 3);
        QCOMPARE(req.value(0, "shopid").toInt(), requestShop);

        // Units per counter: the finance page's second counter counts lines.
        NavigationScreen *finance = f.openPage("财务管理", "TMu6frm");
        QVERIFY(finance);
        QCOMPARE(counterText(finance, 2), QString("2、销售退回未付款 0 项"));
        QVERIFY(!counterRed(finance, 2));
    }

    // Brought to the front again by its tool-bar button, the page shows
    // what was saved meanwhile.
    void countersReadAgainWhenThePageComesBack()
    {
        test::TestDesktop desk;
        NavFixture f;
        Db &db = *f.dm.Connection1;
        NavigationScreen *page = f.openPage("仓库管理", "TMu3frm");
        QVERIFY(page);
        QCOMPARE(counterText(page, 2), QString("2、产品进仓业务未审核 0 单"));
        QVERIFY(f.openPage("采购管理", "TMu1frm"));
        // Added while the other page is in front, so the 2 can appear only if the page reads its
        // counters again on coming back.
        for (const char *no : {"N1", "N2"}) {
            db.exec("insert into 仓库进仓主表 (进仓单号,shopid) values (:a,1)", {{"a", no}});
            db.exec("insert into 财_审核 (单号,业务编号,审核,shopid) values (:a,:b,0,1)",
                    {{"a", no}, {"b", ledger::audit::WarehousingReceipt}});
        }
        // The same object as before: the new figure comes from a refresh, not from a newly built
        // page.
        QCOMPARE(f.openPage("仓库管理", "TMu3frm"), page);
        QCOMPARE(counterText(page, 2), QString("2、产品进仓业务未审核 2 单"));
        QVERIFY(counterRed(page, 2));
    }

    // Without jdlsb the page shows its captions, says nothing and works.
    void failingCountersLeaveThePageUsable()
    {
        test::TestDesktop desk;
        NavFixture f;
        f.dm.Connection1->exec("drop table jdlsb");
        NavigationScreen *page = f.openPage("仓库管理", "TMu3frm");
        QVERIFY(page);
        // With no row to read, the caption stands without number and unit, and not with a
        // misleading 0.
        QCOMPARE(counterText(page, 1), QString("1、仓库盘点单未更新库存"));
        QVERIFY(!counterRed(page, 1));
        // The failed request must not leave its showrunning row behind either.
        QCOMPARE(f.dm.Connection1->scalar("select count(*) from showrunning").toInt(), 0);
        page->findChild<QPushButton *>("x2")->click();
        QCOMPARE(g_navOpened, QStringList{"TWareGLfrm"});
    }

    // Today's birthdays: members only when they are customers; employees by
    // the month and day of their birth date.
    void birthdayLine()
    {
        test::TestDesktop desk;
        NavFixture f;
        Db &db = *f.dm.Connection1;
        NavigationScreen *page = f.openPage("基本资料", "TMu4frm");
        QVERIFY(page);
        QCOMPARE(page->birthdayLine->text(), QString("今天是2026年03月07日 [共有 0 位会员客户、0 位雇员过生日]"));
        QVERIFY(!page->birthdayLine->styleSheet().contains("red"));
        // Closed and waited for, so that the next openPage() builds the page anew instead of
        // bringing this one back.
        page->close();
        QTRY_COMPARE_WITH_TIMEOUT(f.childCount("TMu4frm"), 0, 5000);

        // Of the three members, 901 counts: 902 has the right day but no customer row, and 903 is
        // a customer whose birthday is a day later.
        db.exec("insert into Quenda_客户资料 (编号,名称) values (901,'甲客户')");
        db.exec("insert into 会员资料 (编号,月,日) values (901,'03','07')");
        db.exec("insert into 会员资料 (编号,月,日) values (902,'03','07')");  // no customer row
        db.exec("insert into Quenda_客户资料 (编号,名称) values (903,'乙客户')");
        db.exec("insert into 会员资料 (编号,月,日) values (903,'03','08')");
        // The birth year plays no part, so 1990-03-07 matches today. The second employee, born on
        // 1990-07-03, would be counted if month and day were swapped.
        db.exec("insert into 雇员资料 (编号,名字,出生日期) values (901,'张三',:d)", {{"d", QDate(1990, 3, 7)}});
        db.exec("insert into 雇员资料 (编号,名字,出生日期) values (902,'李四',:d)", {{"d", QDate(1990, 7, 3)}});
        page = f.openPage("基本资料", "TMu4frm");
        QVERIFY(page);
        QCOMPARE(page->birthdayLine->text(), QString("今天是2026年03月07日 [共有 1 位会员客户、1 位雇员过生日]"));
        QVERIFY(page->birthdayLine->styleSheet().contains("red"));
    }
};

TAVK_DB_TEST_CLASS(NavigationScreenTest)

#include "navigation_screen_test.moc"
