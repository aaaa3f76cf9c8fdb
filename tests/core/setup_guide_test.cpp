// The setup guide: what tells a step's data in place (the starter rows of a
// new database do not count), the ticks on the page, and the steps opening
// the menu's own screens with the menu's rights.
#include "core/screens/setup_guide_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/services/setup_progress.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_table.h"
#include "core/shell/screen_registry.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tavk;

// QTest keeps the values of a data column in QVariants, so the enum has to be a registered
// metatype before addColumn and QFETCH can use it. The macro must stand at global scope, which is
// why it comes before the anonymous namespace and spells out the full type name.
Q_DECLARE_METATYPE(tavk::SetupData)

namespace {

// Class names in the order the stubs were first shown. It is shared at file scope because the
// factories build stubs with nothing but a parent, so a stub has no way to reach the fixture.
// GuideFixture empties it on construction, which keeps one data row's entries out of the next.
QStringList g_guideOpened;

// Stands in for the screens a step opens: notes its class; shown modally it
// closes again at once.
class GuideTargetStub : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // A widget can get more than one show event, for instance when its window is hidden and shown
    // again, so m_seen lets only the first one add an entry. Otherwise the exact list comparisons
    // in the tests would see duplicates.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        if (m_seen)
            return;
        m_seen = true;
        // One stub class serves for all the screens, so its C++ type says nothing about which was
        // asked for; the registry supplies the name.
        g_guideOpened << ScreenRegistry::screenClassOf(this);
        // A modal screen would hold up the click that opened it until someone closed it. The
        // closing goes through whenModal because exec() shows the dialog before it enters its
        // event loop.
        if (isModal() || windowModality() != Qt::NonModal)
            test::whenModal<QDialog>(this, [](QDialog *d) { d->reject(); });
    }

private:
    bool m_seen = false;
};

// Main window and data module on fresh databases, with stubs behind the screens. Members are
// destroyed in reverse order, so the window goes before the data module and the temporary
// directory goes last.
struct GuideFixture {
    QTemporaryDir home;
    DataModule dm;
    MainWindow w;
    QList<int> asked;

    GuideFixture()
    {
        qputenv("TAVK_HOME", home.path().toLocal8Bit());
        setDM(&dm);
        dm.Connection1 = test::freshMainDb();
        dm.Connection2 = test::freshLocalDb();
        for (const QString &cls : screenRegistry().declaredClasses())
            screenRegistry().registerFactory(cls, [](QWidget *parent) { return new GuideTargetStub(parent); });
        // Comes after the loop so that the loop cannot put a stub in the guide's place; open()
        // needs the real SetupGuideScreen for its cast to succeed.
        registerSetupGuide();
        // Grants every right and records its number, so a test can compare which rights a step
        // asked for. The lambda holds a pointer to this fixture, so the destructor has to remove
        // it.
        screenRegistry().setRightCheck([this](int right) {
            asked << right;
            return true;
        });
        g_guideOpened.clear();
        w.createMenus();
        w.resize(1024, 768);
        w.show();
    }
    // Undoes the global state while the members still exist: windows first, then the right check
    // and the factories, and the data module pointer last but for the environment variable.
    ~GuideFixture()
    {
        w.mdiArea()->closeAllSubWindows();
        screenRegistry().setRightCheck(nullptr);
        screenRegistry().clearFactories();
        // Stubs opened outside the MDI area are not reached by closeAllSubWindows and are deleted
        // here. One whose parent is a QMdiSubWindow is left to that parent.
        for (const QString &cls : screenRegistry().declaredClasses())
            if (QWidget *o = screenRegistry().findOpen(cls); o && !qobject_cast<QMdiSubWindow *>(o->parentWidget()))
                delete o;
        setDM(nullptr);
        qunsetenv("TAVK_HOME");
    }
    // Returns null when no sub-window is active or the active one holds something else, so callers
    // check the result before using it.
    SetupGuideScreen *open()
    {
        w.openSetupGuide();
        QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
        return sub ? qobject_cast<SetupGuideScreen *>(sub->widget()) : nullptr;
    }
    // Counts the sub-windows that hold a guide: 1 shows that a second open() reused the first, 0
    // that closing removed it.
    int guideCount()
    {
        int n = 0;
        for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
            n += qobject_cast<SetupGuideScreen *>(sub->widget()) ? 1 : 0;
        return n;
    }
};

}  // namespace

class SetupGuideTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Runs before each test and each data row, so no session value carries over. The help
        // address ends in a slash because the help row expects the page path to follow it
        // directly.
        resetSession();
        session().gOperatorId = 1;
        session().gShopId = 1;
        session().gAllBranches = 1;
        session().gHelpBaseUrl = QStringLiteral("http://help.example/");
    }

    // Each kind: not done on a new database (its starter rows included),
    // done once one row of the shop's own is there.
    void dataExists_data()
    {
        QTest::addColumn<SetupData>("what");
        QTest::addColumn<QString>("insert");
        // This row and "opening balances" update a starter row instead of inserting one: the row's
        // presence alone does not count, only the changed name or amount does.
        QTest::newRow("company") << SetupData::Company << "update 企业体系 set name='华南电脑' where autoid=2";
        QTest::newRow("operators") << SetupData::Operators
                                   << "insert into 操作员 (编号,操作员,密码,代码,shopid) values (2,'王五','x','1',1)";
        QTest::newRow("rights") << SetupData::OperatorRights << "insert into gyqxmx (gyno,qxno) values (2,18)";
        QTest::newRow("departments") << SetupData::Departments
                                     << "insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values (3,'销售部',2,0,1)";
        QTest::newRow("employees") << SetupData::Employees << "insert into 雇员资料 (编号,名字) values (1,'张三')";
        QTest::newRow("customers") << SetupData::Customers << "insert into Quenda_客户资料 (编号,名称) values (2,'甲')";
        QTest::newRow("suppliers") << SetupData::Suppliers << "insert into 供货商资料 (编号,名称) values (2,'乙')";
        QTest::newRow("contacts") << SetupData::Contacts << "insert into 联系记录 (编号,名字) values (1,'丙')";
        QTest::newRow("warehouses") << SetupData::Warehouses
                                    << "insert into 仓库资料 (仓库编号,仓库名字,shopid) values (2,'二号仓',1)";
        QTest::newRow("accounts") << SetupData::Accounts
                                  << "insert into 财_账户 (账户编号,账户号码,账户名称,shopid) values (3,'622','工行',1)";
        QTest::newRow("products") << SetupData::Products << "insert into 商品资料 (商品编号,品名) values (1,'键盘')";
        QTest::newRow("opening stock") << SetupData::OpeningStock
                                       << "insert into 仓库库存 (商品编号,仓库编号,数量) values (1,1,5)";
        QTest::newRow("opening balances") << SetupData::OpeningBalances << "update 财_账户 set 金额=100 where 账户编号=1";
    }
    void dataExists()
    {
        QFETCH(SetupData, what);
        QFETCH(QString, insert);
        auto db = test::freshMainDb();
        // Checked before the insert, since a kind that counted starter rows would otherwise pass
        // the check after it.
        QVERIFY(!setupDataExists(*db, what));
        // A product with no stock on hand is not opening stock.
        if (what == SetupData::OpeningStock) {
            db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (2,1,0)");
            QVERIFY(!setupDataExists(*db, what));
        }
        db->exec(insert);
        QVERIFY(setupDataExists(*db, what));
        // None stays false even with data of the tested kind present.
        QVERIFY(!setupDataExists(*db, SetupData::None));
    }

    // A database without the table says "not done", and nothing throws.
    void missingTableIsNotDone()
    {
        auto db = test::freshMainDb();
        db->exec("drop table 联系记录");
        QVERIFY(!setupDataExists(*db, SetupData::Contacts));
    }

    // The page ticks the steps whose data exists, and ticks again when it
    // comes back to the front after data was entered elsewhere.
    void ticksFollowTheData()
    {
        test::TestDesktop desk;
        GuideFixture f;
        Db &db = *f.dm.Connection1;
        // Entered before the guide opens, so these two ticks must come from opening it; the
        // customer below tests the later refresh.
        db.exec("insert into 雇员资料 (编号,名字) values (1,'张三')");
        db.exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,1,5)");
        SetupGuideScreen *g = f.open();
        QVERIFY(g);
        QCOMPARE(g->windowTitle(), QString("企业如何做好自己的电子化管理"));
        const QString employees = "5、建立各机构雇员档案（员工资料会在业务单据上调用）";
        const QString stock = "建账初期工作（转换系统常用）：录入期初商品库存";
        const QString customers = "6、建立客户档案（客户是企业的命脉）";
        const QString warehouses = "9、建立企业所属机构仓库资料（仓库资料）";
        QVERIFY(g->stepTicked(employees));
        QVERIFY(g->stepTicked(stock));
        QVERIFY(!g->stepTicked(customers));
        QVERIFY(!g->stepTicked(warehouses));
        QVERIFY(!g->stepTicked("1、什么情况用到采购订单（企业工厂常用）"));

        // The customer screen opens from its step; a customer is saved there.
        g->stepButton(customers)->click();
        QCOMPARE(g_guideOpened, QStringList{"TCusfrm"});
        db.exec("insert into Quenda_客户资料 (编号,名称) values (2,'甲')");
        // The customer screen may have taken the front, so the guide's sub-window is activated
        // again; that return is what should trigger the new ticks.
        f.w.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(g->parentWidget()));
        QVERIFY(f.open() == g);
        // Polls for up to five seconds, as the refresh need not have finished when open() returns.
        QTRY_VERIFY_WITH_TIMEOUT(g->stepTicked(customers), 5000);
        QCOMPARE(f.guideCount(), 1);
    }

    // Every step that names a menu entry finds it.
    void everyMenuStepHasItsEntry()
    {
        // Counted so that the test cannot pass merely because the loops found no menu step to
        // check.
        int menuSteps = 0;
        for (const GuideGroup &grp : setupGuideGroups())
            for (const GuideStep &s : grp.steps)
                if (s.does == GuideDoes::Menu) {
                    ++menuSteps;
                    QVERIFY2(setupGuideEntry(s), s.target);
                }
        QVERIFY(menuSteps > 0);
    }

    // Steps open what the menu opens, in the menu's way; help steps open
    // their page; the sales-out steps ask right 18.
    void stepsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("opens");
        // The rights in the order they are asked; an empty list means the step must ask for none.
        // An empty "opens" marks a step that leads to a help page.
        QTest::addColumn<QList<int>>("rights");
        QTest::newRow("company") << "1、设置企业机构资料（每一独立企业为一机构）" << "TMainfilefrm" << QList<int>{};
        QTest::newRow("operators") << "3、分配各机构操作员的各种不同操作权限" << "Tuserqxfrm" << QList<int>{25};
        QTest::newRow("warehouses") << "9、建立企业所属机构仓库资料（仓库资料）" << "TWarefrm" << QList<int>{54};
        QTest::newRow("product query") << "2、员工查询商品的查询模块（商品查询）" << "Tgndhfrm" << QList<int>{24};
        QTest::newRow("piece sales-out") << "5、企业通用方式销售产品出仓（企业版销售出仓）" << "TSellQY_frm" << QList<int>{18};
        QTest::newRow("sales-out") << "6、通用销售方式产品出仓（销售出仓）" << "TSell_frm" << QList<int>{18};
        QTest::newRow("income subjects") << "8、如何设置企业的各种收入、开支的项目类别" << "TGdatafrm" << QList<int>{};
        QTest::newRow("help") << "建账初期工作（转换系统常用）：录入期初商品库存" << "" << QList<int>{};
    }
    void stepsOpenTheirScreens()
    {
        QFETCH(QString, step);
        QFETCH(QString, opens);
        QFETCH(QList<int>, rights);
        test::TestDesktop desk;
        GuideFixture f;
        SetupGuideScreen *g = f.open();
        QVERIFY(g);
        QPushButton *b = g->stepButton(step);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        // Drops whatever was asked while the menus and the guide were being set up, so that only
        // the click's own questions are compared.
        f.asked.clear();
        b->click();
        QCOMPARE(g_guideOpened, opens.isEmpty() ? QStringList{} : QStringList{opens});
        QCOMPARE(f.asked, rights);
        // The whole list is compared, so exactly one page may be opened: the base address from
        // init() followed by the step's path.
        if (opens.isEmpty())
            QCOMPARE(desk.shell().openedUrls(), QList<QUrl>{QUrl("http://help.example/1/qckc.html")});
    }

    // Plain-text steps do nothing; the close button closes the guide.
    void plainStepsAndClose()
    {
        test::TestDesktop desk;
        GuideFixture f;
        SetupGuideScreen *g = f.open();
        QVERIFY(g);
        QPushButton *plain = g->stepButton("2、采购订单如何将数据导入采购进仓单（导入订单）");
        QVERIFY(plain);
        QVERIFY(!plain->isEnabled());
        g->di1->click();
        // Waits because a closed sub-window may leave the list only once the event loop has run.
        QTRY_COMPARE_WITH_TIMEOUT(f.guideCount(), 0, 5000);
    }
};

TAVK_DB_TEST_CLASS(SetupGuideTest)

#include "setup_guide_test.moc"
