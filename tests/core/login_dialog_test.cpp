/*
 * Runs the login dialog against a prepared database with no user present. The fixture resets the
 * global session, registers its main window and data module globally and seeds computers, an
 * operator and a company name; each test then fills the fields and calls the click handlers
 * directly. What came of it is read from the dialog's flags, the session, the status text and the
 * tables. A message is announced to the TestDesktop before the click that raises it, and settings
 * read on showing are changed before show().
 */
#include "core/services/data_module.h"
#include "core/services/login_logic.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavk;

namespace {

// A main window, a data module on a fresh database and a login dialog that
// reports this computer as "pc-test".
struct LoginFixture {
    // Members are destroyed in reverse order, so the dialog goes before the main window whose
    // address it was given.
    DbPtr db = test::freshMainDb();
    MainWindow mainfrm;
    DataModule dm;
    LoginDialog login{&mainfrm};

    LoginFixture()
    {
        // The session is global: without the reset, the operator of an earlier test would still be
        // there, and refusals() could not expect 0.
        resetSession();
        setMainfrm(&mainfrm);
        setDM(&dm);
        dm.Connection1 = db;
        // A fixed key makes the lookup in jywjh independent of the computer the test runs on.
        login.workstationKeyProvider = [] { return QStringLiteral("pc-test"); };
        db->exec("delete from jywjh");
        db->exec("insert into jywjh (jqname,autoid,kr) values ('pc-other',1,-1)");
        // 7 rather than 1, so that a machine number taken from the wrong row shows up.
        db->exec("insert into jywjh (jqname,autoid,kr) values ('pc-test',7,-1)");
        db->exec("insert into 操作员 (编号,操作员,密码,代码,停用,shopid) values (5,'收银员',:d,'4321',0,1)",
                 {{"d", passwordDigest("abc")}});
        db->exec("update 企业体系 set shop='好运商行' where autoid=1");
    }
    // Runs before the members are destroyed, so the global pointer never refers to a dead data
    // module.
    ~LoginFixture() { setDM(nullptr); }

    void show()
    {
        login.show();
        login.FormShow();
    }
    // findText gives -1 for a name that isn't listed, and setCurrentIndex(-1) clears the choice,
    // so a misspelt name shows up only in the later checks.
    void choose(const QString &name) { login.e_username->setCurrentIndex(login.e_username->findText(name)); }
};

}  // namespace

class LoginDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loginWithPassword()
    {
        test::TestDesktop desk;
        LoginFixture f;
        f.show();
        QCOMPARE(f.login.windowTitle(), QString("操作员登陆系统"));
        QVERIFY(f.login.e_username->findText("收银员") >= 0);
        f.choose("收银员");
        f.login.e_password->setText("abc");
        f.login.Button2Click();
        QVERIFY(f.login.loginSucceeded());
        QVERIFY(!f.login.terminateRequested());
        QCOMPARE(f.login.windowTitle(), QString("更换操作员"));
        QCOMPARE(session().gOperatorId, 5);
        QCOMPARE(session().gOperatorName, QString("收银员"));
        QCOMPARE(session().gCompanyName, QString("好运商行"));
        QCOMPARE(session().gMachineNo, 7);
        QCOMPARE(session().gWorkstationKey, QString("pc-test"));
        QCOMPARE(f.mainfrm.s1()->text(), QString("登陆用户: 收银员  机号：7"));
        QVERIFY(f.login.e_password->text().isEmpty());
    }

    void refusals()
    {
        test::TestDesktop desk;
        LoginFixture f;
        f.show();
        desk.messages().expect(MessageKind::Information, "请选择操作人员或输入通行代码!", MessageAnswer::Ok, "操作提示!");
        f.login.Button2Click();
        f.choose("收银员");
        desk.messages().expectInformation("密码错误,请重新输入正确密码!");
        f.login.Button2Click();  // empty password: checked as "0"
        // The dialog writes the "0" into the empty field itself, in line with passwordDigest,
        // which hashes an empty password as "0".
        QCOMPARE(f.login.e_password->text(), QString("0"));
        QVERIFY(!f.login.loginSucceeded());
        QCOMPARE(session().gOperatorId, 0);
    }

    void passCode()
    {
        test::TestDesktop desk;
        LoginFixture f;
        // Set before show(), after which the session has the switch and the name list is disabled.
        f.db->exec("update 操作员 set dmdl=1 where 编号=1");
        f.show();
        QCOMPARE(session().gPassCodeLogin, 1);
        QVERIFY(f.login.e_dm->isEnabled());
        QVERIFY(!f.login.e_username->isEnabled());
        desk.messages().expectInformation("请输入操作员通行代码~!");
        f.login.SB1Click();
        // Has to be compared as plain text: placed between quotes in a condition it would read ''
        // or ''='' and match every row.
        f.login.e_dm->setText("' or ''='");
        desk.messages().expectInformation("不正确的通行代码，请重新输入!");
        f.login.SB1Click();
        f.login.e_dm->setText("4321");
        f.login.SB1Click();
        QCOMPARE(f.login.e_username->currentText(), QString("收银员"));
    }

    void newWorkstationEndsTheProgram()
    {
        test::TestDesktop desk;
        LoginFixture f;
        // Replaces the fixture's key with one that has no row in jywjh.
        f.login.workstationKeyProvider = [] { return QStringLiteral("pc-new"); };
        f.show();
        f.choose("收银员");
        f.login.e_password->setText("abc");
        desk.messages().expectInformation("使用机器代码刚添加到系统");
        f.login.Button2Click();
        QVERIFY(f.login.terminateRequested());
        // The highest number is 7, so the new row gets 8; the gap from 2 to 6 stays unused.
        QCOMPARE(f.db->scalar("select autoid from jywjh where jqname='pc-new'").toInt(), 8);
    }

    void cancelAfterLoginKeepsOperator()
    {
        test::TestDesktop desk;
        LoginFixture f;
        f.show();
        f.choose("收银员");
        f.login.e_password->setText("abc");
        f.login.Button2Click();
        // "更换操作员": shown again, then cancelled.
        f.show();
        // Cancelling ends the program only while nobody is logged in; here the earlier login, with
        // its shop and machine number, has to survive.
        f.login.XPButton2Click();
        QVERIFY(!f.login.terminateRequested());
        QCOMPARE(session().gOperatorName, QString("收银员"));
        QCOMPARE(session().gShopId, 1);
        QCOMPARE(session().gMachineNo, 7);
    }

    void cancelBeforeLoginEndsTheProgram()
    {
        test::TestDesktop desk;
        LoginFixture f;
        f.show();
        f.login.XPButton2Click();
        QVERIFY(f.login.terminateRequested());
        QVERIFY(!f.login.loginSucceeded());
    }
};

TAVK_DB_TEST_CLASS(LoginDialogTest)
#include "login_dialog_test.moc"
