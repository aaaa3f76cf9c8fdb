/*
 * Runs the administration dialogs, the login and the data services against a real test database,
 * then reads the tables back to see what was stored. A test builds a Fixture, usually opens a
 * TestDesktop, queues the messages it expects, clicks a dialog's buttons and compares rows,
 * session values and return codes. Login state and form mode live in the session, so they are set
 * before the dialog that reads them is shown. Steps inside a test build on the rows left by
 * earlier steps and can't be reordered freely. Refusals are checked twice, by their message and by
 * tables that stay unchanged.
 */
#include "core/dialogs/account_subject_dialog.h"
#include "core/admin/admin_screens.h"
#include "core/admin/branch_dialog.h"
#include "core/admin/chart_of_accounts_dialog.h"
#include "core/services/data_initialisation.h"
#include "core/services/database_backup.h"
#include "core/admin/department_screen.h"
#include "core/services/operator_accounts.h"
#include "core/admin/operator_list_dialog.h"
#include "core/admin/password_dialog.h"
#include "core/admin/workstation_dialog.h"
#include "core/services/data_module.h"
#include "core/services/login_logic.h"
#include "core/shell/login_dialog.h"
#include "core/shell/menu_table.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tavk;

namespace {

// A document database with the lookups open and operator 1 logged in. The constructor resets only
// the operator's number and name in the session; a test that depends on gFormMode or the
// workstation key sets it itself.
struct Fixture : test::DocumentDb {
    Fixture()
    {
        dm.OpenAllLookups();
        Session &s = session();
        s.gOperatorId = 1;
        s.gOperatorName = QStringLiteral("系统管理员");
    }

    // First column of the result, trimmed so that padding doesn't break a comparison. Rows come in
    // the order the statement gives, so a query that can return several rows needs its own "order
    // by".
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &row : db->select(sql).rows)
            out << row.value(0).toString().trimmed();
        return out;
    }
    // The table name is joined into the statement as it stands, so pass a plain name that needs no
    // quoting.
    int count(const QString &table) { return db->scalar("select count(*) as n from " + table).toInt(); }
    // Switches the operator in the session without a password check or a look at the table. Tests
    // of the password itself call checkPassword instead.
    void loginAs(int id, const QString &name)
    {
        session().gOperatorId = id;
        session().gOperatorName = name;
    }
};

// Typed as a user types, so bound boxes store it.
void setText(QLineEdit *box, const QString &text)
{
    // The old text has to go first: a refused dialog may still hold what was typed before, and the
    // new keys would be added to it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One event per character; a surrogate pair is one character.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // Key code 0 with only the text set lets characters without a key of their own, such as 张,
        // arrive as typed input.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(box, &press);
        // The loop's own ++i adds the last step. For "ab😀" the size is 4: i is 0, then 1, then 2
        // with n = 2, which moves it to 3, and ++i ends the loop at 4.
        i += n - 1;
    }
}

}  // namespace

// Passwords are stored only as the login digest; the login accepts exactly
// what the screens stored.
class OperatorPasswordTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one operator from creation through a change, a reset to the default and a change
    // from the default. After each stage checkPassword is asked about both the password that must
    // work and those that no longer may.
    void addChangeAndReset()
    {
        Fixture f;
        test::TestDesktop desk;
        // Mode 2 brings the dialog up on page 1, where an operator is added; the later blocks use
        // mode 1 for changing a password.
        session().gFormMode = 2;
        {
            auto dlg = test::shown<PasswordDialog>();
            QCOMPARE(dlg->pages->currentIndex(), 1);
            QCOMPARE(dlg->a0->count(), 2);  // 总机构, 分机构
            // Refusals leave the table untouched.
            desk.messages().expectInformation("请选择所属企业机构名称!");
            // No branch is chosen yet, so this click meets the first check before any name or
            // password is typed.
            dlg->b1->click();
            dlg->a0->setCurrentIndex(0);
            setText(dlg->a1, "张三");
            setText(dlg->a2, "abc");
            setText(dlg->a3, "abd");
            desk.messages().expectInformation("确认操作口令不对，请重新输入!");
            dlg->b1->click();
            // A failed confirmation empties the password box, which is why both passwords are
            // typed again for the next attempt.
            QCOMPARE(dlg->a2->text(), QString());
            setText(dlg->a1, "系统管理员");
            setText(dlg->a2, "abc");
            setText(dlg->a3, "abc");
            desk.messages().expectInformation("操作员名字相同，请重新更改!");
            dlg->b1->click();
            // A character GBK can't encode could never be typed back.
            setText(dlg->a1, "张三");
            setText(dlg->a2, "ab😀");
            setText(dlg->a3, "ab😀");
            desk.messages().expectInformation("系统不能保存的字符");
            dlg->b1->click();
            // Four refusals later the table still holds just the operator it began with.
            QCOMPARE(f.count("操作员"), 1);
            // The name 张三 is still in its box from the refused attempt, so only the passwords are
            // replaced.
            setText(dlg->a2, "abc");
            setText(dlg->a3, "abc");
            desk.messages().expectInformation("新增操作员成功!");
            dlg->b1->click();
        }
        // checkPassword gives the operator's number on success and nullopt otherwise. The new
        // operator follows number 1 and so gets 2.
        QCOMPARE(checkPassword(*f.db, "张三", "abc"), std::optional<int>(2));
        QCOMPARE(f.db->scalar("select 密码 from 操作员 where 编号=2").toString(), passwordDigest("abc"));
        // One log row for five clicks: the refused attempts wrote none.
        QCOMPARE(f.column("select 操作流程 from 操作流程"), QStringList({"新增操作员"}));

        // 张三 changes his own password: the old one is checked first.
        f.loginAs(2, "张三");
        session().gFormMode = 1;
        {
            auto dlg = test::shown<PasswordDialog>();
            QCOMPARE(dlg->operatorLabel->text(), QString("张三"));
            setText(dlg->e2, "wrong");
            setText(dlg->e3, "xyz");
            setText(dlg->e4, "xyz");
            desk.messages().expectInformation("旧密码错误,请重新输入正确密码!");
            dlg->b1->click();
            // A wrong old password also clears the new one, so all three boxes are filled again.
            QCOMPARE(dlg->e3->text(), QString());
            setText(dlg->e2, "abc");
            setText(dlg->e3, "xyz");
            setText(dlg->e4, "xy");
            desk.messages().expectInformation("确认新密码不对，请重新输入!");
            dlg->b1->click();
            // Neither refusal may have touched the stored digest, so the old password must still
            // log in. The old-password box keeps "abc" for the attempt that follows.
            QVERIFY(checkPassword(*f.db, "张三", "abc"));
            setText(dlg->e3, "xyz");
            setText(dlg->e4, "xyz");
            desk.messages().expectInformation("操作员密码修改成功，下次登陆就会生效!");
            dlg->b1->click();
        }
        QCOMPARE(checkPassword(*f.db, "张三", "xyz"), std::optional<int>(2));
        QCOMPARE(checkPassword(*f.db, "张三", "abc"), std::nullopt);
        // The empty password is refused while a password of his own is set. It is accepted further
        // down, once the default is back.
        QCOMPARE(checkPassword(*f.db, "张三", ""), std::nullopt);

        // Reset to the default: "0" and the empty password both log in.
        f.loginAs(1, "系统管理员");
        {
            auto list = test::shown<OperatorListDialog>();
            // The button acts on the grid's current row, so the operator is located first.
            QVERIFY(list->q1->locate("编号", 2));
            desk.messages().expectQuestion("是否恢复操作员-张三 的密码为系统默认值？", true);
            desk.messages().expectInformation("修改操作员-张三 的密码为系统默认值成功,密码是：0");
            list->b5->click();
        }
        QCOMPARE(checkPassword(*f.db, "张三", "0"), std::optional<int>(2));
        QCOMPARE(checkPassword(*f.db, "张三", ""), std::optional<int>(2));
        QCOMPARE(checkPassword(*f.db, "张三", "xyz"), std::nullopt);

        // With the default password the old box may stay empty.
        f.loginAs(2, "张三");
        session().gFormMode = 1;
        {
            // The old-password box is deliberately left untouched here; typing "0" into it would
            // miss the case being tested.
            auto dlg = test::shown<PasswordDialog>();
            setText(dlg->e3, "new1");
            setText(dlg->e4, "new1");
            desk.messages().expectInformation("操作员密码修改成功");
            dlg->b1->click();
        }
        QCOMPARE(checkPassword(*f.db, "张三", "new1"), std::optional<int>(2));
    }

    // Operator 1 can't be deleted (his password can be reset); an operator
    // with cash-flow rows can't either; the others go with their rights.
    void deleting()
    {
        Fixture f;
        test::TestDesktop desk;
        // The two operators get numbers 2 and 3, after the existing 1. Number 2 then receives a
        // cash-flow row and number 3 a withdrawn right, so one is blocked and the other has
        // something to clean up.
        addOperator(*f.db, "李四", "1", 1);
        addOperator(*f.db, "王五", "1", 1);
        setWithdrawnRights(*f.db, 3, {25});
        f.db->exec("insert into 财_现金流量表 (单号,操作员编号) values ('S0120240101001',2)");
        auto list = test::shown<OperatorListDialog>();
        QVERIFY(list->q1->locate("编号", 1));
        desk.messages().expectInformation("系统数据");
        list->b4->click();
        QVERIFY(list->q1->locate("编号", 2));
        desk.messages().expectInformation("本操作员已产生业务数据,不能删除!");
        list->b4->click();
        QVERIFY(list->q1->locate("编号", 3));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        list->b4->click();
        QCOMPARE(f.column("select 操作员 from 操作员 order by 编号"), QStringList({"系统管理员", "李四"}));
        // The withdrawn right of operator 3 was the only row here, so an empty table shows that it
        // went with him.
        QCOMPARE(f.count("gyqxmx"), 0);
        // Only the deletion that succeeded is logged, not the two refused ones.
        QCOMPARE(f.column("select 操作流程 from 操作流程"), QStringList({"操作员删除"}));

        // A name already used is refused in the grid too.
        list->b3->click();
        QVERIFY(list->q1->locate("编号", 2));
        list->q1->setValue("操作员", "系统管理员");
        desk.messages().expectInformation("操作员名字相同，请重新更改!");
        // The refusal stops the post by throwing, so the row is still in edit with the bad name;
        // cancel drops it before the stored name is read.
        QVERIFY_THROWS_EXCEPTION(DataSetAbort, list->q1->post());
        list->q1->cancel();
        QCOMPARE(f.column("select 操作员 from 操作员 where 编号=2"), QStringList({"李四"}));
    }
};

// The rights given in the operator list are what the rights check reads.
class OperatorRightsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Withdraws rights through the dialog, then logs in as that operator and tries to open the
    // same dialog as a screen. This ties what the list saves to what HasRight and openScreen read.
    void rightsRemovedRefuseTheScreen()
    {
        Fixture f;
        test::TestDesktop desk;
        // The screens must be registered before openScreen can find one by its form name.
        registerAdminScreens();
        const int id = addOperator(*f.db, "张三", "1", 1);
        f.loginAs(1, "系统管理员");
        {
            auto list = test::shown<OperatorListDialog>();
            QVERIFY(list->q1->locate("编号", id));
            // The list of rights is locked until b3 switches editing on, even with an ordinary
            // operator selected.
            QVERIFY(!list->rights->isEnabled());
            list->b3->click();
            QVERIFY(list->rights->isEnabled());
            // Untick 25 (操作员管理) and 43 (操作日志查询).
            for (int i = 0; i < list->rights->count(); ++i) {
                // The right's number is taken from the item's data, not from its row, because rows
                // count from 0.
                const int r = list->rights->item(i)->data(Qt::UserRole).toInt();
                if (r == 25 || r == 43)
                    list->rights->item(i)->setCheckState(Qt::Unchecked);
            }
            // Right 25 sits at row 24. This makes sure the number unticked above belongs to the
            // entry meant.
            QVERIFY(list->rights->item(24)->text().contains("操作员管理"));
            desk.messages().expectInformation("的权限已保存!");
            list->bRights->click();
            // Operator 1 always has every right: his list can't be edited.
            QVERIFY(list->q1->locate("编号", 1));
            QVERIFY(!list->rights->isEnabled());
        }
        // What is stored is the set of rights taken away, so an operator with no rows has them
        // all.
        QCOMPARE(withdrawnRights(*f.db, id), QSet<int>({25, 43}));

        f.loginAs(id, "张三");
        // Right 44 was left ticked, which shows that saving withdrew the two chosen rights and not
        // their neighbours.
        QVERIFY(LoginDialog::HasRight(44));
        const MenuEntry *entry = findMenuEntry("k1_4");
        QVERIFY(entry);
        ScreenOpening opening;
        opening.rights = {entry->right};
        opening.how = ScreenHow::Modal;
        desk.messages().expectInformation("你没有此项操作权限");
        // The right comes from the menu entry, so the check also covers the link from menu to
        // right number.
        QCOMPARE(openScreen(formName<OperatorListDialog>(), opening).result, OpenResult::Refused);

        // Given back: granted again at once.
        setWithdrawnRights(*f.db, id, {});
        // There is no new login between the change and this check, so HasRight can't rely on
        // rights gathered at login.
        QVERIFY(LoginDialog::HasRight(25));
        f.loginAs(1, "系统管理员");
        setWithdrawnRights(*f.db, 1, {25});
        // Even a withdrawn right written straight to the table doesn't bind operator 1.
        QVERIFY(LoginDialog::HasRight(25));
    }
};

// Starting the books: one transaction that keeps exactly the protected rows.
class DataInitialisationTest : public QObject {
    Q_OBJECT

    static void seed(Db &db)
    {
        // Adds rows beside those the fixture's database already has. Most are meant to disappear;
        // machine 1 and the summary row are meant to stay. The numbers 3, 7, 9 and 10 keep them
        // apart from the protected rows with low numbers.
        db.exec("insert into 操作员 (编号,操作员) values (2,'张三')");
        db.exec("insert into gyqxmx (gyno,qxno) values (2,25)");
        db.exec("insert into jywjh (autoid,jqname,kr) values (1,'host',-1)");
        db.exec("insert into jywjh (autoid,jqname,kr) values (2,'pc2',0)");
        db.exec("insert into Quenda_客户资料 (编号,名称) values (7,'华兴')");
        db.exec("insert into 供货商资料 (编号,名称) values (7,'永昌')");
        db.exec("insert into 商品资料 (商品编号,品名) values (10,'螺丝')");
        db.exec("insert into 商品价格 (编号,商品编号,单位,默认单位) values (10,10,'个',1)");
        db.exec("insert into 企业体系 (autoid,shop) values (3,'三店')");
        db.exec("insert into 企业状况 (shopid,名称) values (3,'三店')");
        // This row and those for the job, the account and the warehouse carry 删除 = 1, so starting
        // the books has to remove such rows too.
        db.exec("insert into 部门资料 (编号,部门名称,所属部门,删除) values (3,'销售部',2,1)");
        db.exec("insert into 工作职务 (部门,职务,删除) values (3,'经理',1)");
        db.exec("insert into 雇员资料 (编号,名字,部门代码) values (1,'小王',3)");
        db.exec("insert into 联系记录 (编号,公司) values (1,'某公司')");
        db.exec("insert into 财_账户 (账户编号,账户名称,删除) values (9,'工行',1)");
        db.exec("insert into 仓库资料 (仓库编号,仓库名字,删除) values (9,'二库',1)");
        db.exec("insert into 销售主表 (销售单号) values ('X0120240101001')");
        db.exec("insert into 进货主表 (进货单号) values ('J0120240101001')");
        db.exec("insert into 财_现金流量表 (单号,操作员编号) values ('X0120240101001',2)");
        db.exec("insert into 操作流程 (操作员,操作流程) values ('张三','保存')");
        // The row itself survives initialisation but its figure must not. One row matches, which
        // the failure test relies on when it looks for the 5 afterwards.
        db.exec("update 财_业务总结 set 借方金额=5 where 类别=1");
    }

    // Every table's row count, for comparing before and after.
    static QMap<QString, int> counts(Db &db)
    {
        // Counts rows only. A changed value in a surviving row doesn't show here, so tests check
        // such figures separately. A new table has to be added to the list to be compared.
        QMap<QString, int> out;
        for (const char *t : {"操作员", "gyqxmx", "jywjh", "Quenda_客户资料", "供货商资料", "商品资料", "商品价格", "企业体系",
                              "企业状况", "部门资料", "工作职务", "雇员资料", "联系记录", "财_账户", "仓库资料", "销售主表",
                              "进货主表", "财_现金流量表", "操作流程", "工资项目表", "工资分类表", "财_业务总结", "财_会计科目"})
            out.insert(QString::fromUtf8(t), db.scalar(QStringLiteral("select count(*) as n from ") + QString::fromUtf8(t)).toInt());
        return out;
    }

private Q_SLOTS:
    void keepsExactlyTheProtectedRows()
    {
        Fixture f;
        seed(*f.db);
        // Taken after seeding, so the system tables are compared with their state just before the
        // run.
        const QMap<QString, int> before = counts(*f.db);
        // Default options keep nothing optional; what remains are the protected rows alone.
        initialiseData(*f.db, KeepOptions{});
        QVERIFY(dataInitialised(*f.db));
        QCOMPARE(f.column("select 编号 from 操作员"), QStringList({"1"}));
        QCOMPARE(f.column("select autoid from jywjh"), QStringList({"1"}));
        QCOMPARE(f.column("select 编号 from Quenda_客户资料"), QStringList({"1"}));
        QCOMPARE(f.column("select 编号 from 供货商资料"), QStringList({"1"}));
        // Branch 3 came from the seed and goes; 1 and 2 are protected. Departments and accounts
        // follow the same pattern.
        QCOMPARE(f.column("select autoid from 企业体系 order by autoid"), QStringList({"1", "2"}));
        QCOMPARE(f.column("select 编号 from 部门资料 order by 编号"), QStringList({"1", "2"}));
        QCOMPARE(f.column("select 账户编号 from 财_账户 order by 账户编号"), QStringList({"1", "2"}));
        QCOMPARE(f.column("select 仓库编号 from 仓库资料"), QStringList({"1"}));
        for (const char *t : {"gyqxmx", "商品资料", "商品价格", "工作职务", "雇员资料", "联系记录", "销售主表", "进货主表",
                              "财_现金流量表", "操作流程"})
            QVERIFY2(f.count(QString::fromUtf8(t)) == 0, t);
        // System rows stay: wage items, the chart, the summary's items.
        QCOMPARE(f.count("工资项目表"), before["工资项目表"]);
        QCOMPARE(f.count("工资分类表"), before["工资分类表"]);
        QCOMPARE(f.count("财_会计科目"), before["财_会计科目"]);
        QCOMPARE(f.count("财_业务总结"), before["财_业务总结"]);
        // The summary's rows are kept but their amounts start again from zero, including the 5
        // from the seed.
        QCOMPARE(f.db->scalar("select count(*) as n from 财_业务总结 where 借方金额<>0").toInt(), 0);

        // A second run without clearing the mark is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, initialiseData(*f.db, KeepOptions{}));
        // The mark is what blocks a second run, and clearing it is a separate, deliberate call.
        clearInitialisedMark(*f.db);
        QVERIFY(!dataInitialised(*f.db));
    }

    // Keeping master data must not keep the balances that the deleted documents had built up.
    // Product 10 stays, for example, but its stock goes from 25 to 0.
    void keepOptions()
    {
        Fixture f;
        seed(*f.db);
        // Figures that summed the old books' rows: a kept product's stock,
        // a kept customer's prepaid balance, an account's balance.
        f.db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (10,1,25)");
        f.db->exec("update 商品资料 set 现有库存=25 where 商品编号=10");
        // Customer 1 is protected and customer 7 stays only because of the option, so both paths
        // have to reset the prepaid balance.
        f.db->exec("update Quenda_客户资料 set 预付款=300 where 编号 in (1,7)");
        f.db->exec("update 财_账户 set 金额=480 where 账户编号=1");
        KeepOptions keep;
        keep.products = true;
        keep.customers = true;
        keep.employees = true;  // keeps the company structure with it
        initialiseData(*f.db, keep);
        QCOMPARE(f.count("仓库库存"), 0);
        QCOMPARE(f.db->scalar("select count(*) as n from 商品资料 where 现有库存<>0").toInt(), 0);
        QCOMPARE(f.db->scalar("select count(*) as n from Quenda_客户资料 where 预付款<>0").toInt(), 0);
        QCOMPARE(f.db->scalar("select count(*) as n from 财_账户 where 金额<>0").toInt(), 0);
        QCOMPARE(f.count("Quenda_客户资料"), 2);
        QCOMPARE(f.count("商品资料"), 1);
        QCOMPARE(f.count("商品价格"), 1);
        QCOMPARE(f.count("雇员资料"), 1);
        QCOMPARE(f.count("工作职务"), 1);
        // Branch 3 was not asked for by name; it stays because employees were kept, along with
        // their jobs.
        QCOMPARE(f.column("select autoid from 企业体系 order by autoid"), QStringList({"1", "2", "3"}));
        // Contact records have no option set here and go, although customers and employees stay.
        QCOMPARE(f.count("联系记录"), 0);
    }

    // A statement failing half-way leaves every table as it was.
    void failureChangesNothing()
    {
        Fixture f;
        seed(*f.db);
        if (f.db->isSqlite()) {
            // The SQLite trigger fires per deleted row, so it needs the purchase document from the
            // seed. The PostgreSQL one below fires per statement, even on an empty table.
            f.db->exec("create trigger boom before delete on 进货主表 begin select raise(abort,'boom'); end");
        } else {
            // The $f$ quoting keeps the semicolons of the function body inside one statement of
            // the script.
            f.db->execScript("create function boom() returns trigger language plpgsql as $f$ begin raise exception 'boom'; end $f$;\n"
                             "create trigger boom before delete on 进货主表 for each statement execute function boom();");
        }
        const QMap<QString, int> before = counts(*f.db);
        QVERIFY_THROWS_EXCEPTION(DbError, initialiseData(*f.db, KeepOptions{}));
        QCOMPARE(counts(*f.db), before);
        QVERIFY(!dataInitialised(*f.db));
        // Row counts can't show whether the amounts had been zeroed before the failure; the
        // surviving 5 proves that update was rolled back too.
        QCOMPARE(f.db->scalar("select count(*) as n from 财_业务总结 where 借方金额=5").toInt(), 1);
    }

    // The SQLite backup is a complete database: every table equal.
    void backupRestoresEqual()
    {
        // SQLite backups are opened and compared table by table. On PostgreSQL the archive isn't
        // restored here; only its leading signature is checked.
        Fixture f;
        seed(*f.db);
        // The time in the name keeps repeated runs from meeting each other's files.
        const QString file = test::tempDir() + "/backup-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".bak";
        QFile::remove(file);
        if (!f.db->isSqlite()) {
            backupDatabase(*f.db, file);
            QFile out(file);
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.read(5), QByteArray("PGDMP"));  // a pg_dump archive, for pg_restore
            return;
        }
        backupDatabase(*f.db, file);
        backupDatabase(*f.db, file);  // an existing file is replaced
        // No temporary file may be left beside the finished backup.
        QVERIFY(!QFile::exists(file + ".tmp"));
        DbPtr copy = Db::open("backup-check", DbParams::sqlite(file));
        // SQLite's own bookkeeping tables are left out.
        const DbRows tables = f.db->select("select name from sqlite_master where type='table' and name not like 'sqlite%' order by name");
        // Guards the loop below: with an empty list of tables it would compare nothing and still
        // pass.
        QVERIFY(tables.size() > 50);
        for (const QVariantList &t : tables.rows) {
            // Sorting by the first column gives both databases the same order to compare in.
            const QString sql = "select * from " + t.value(0).toString() + " order by 1";
            const DbRows a = f.db->select(sql), b = copy->select(sql);
            QCOMPARE(b.rows, a.rows);
        }
    }
};

// Branches, departments and workstations refuse bad input and change nothing.
class CompanyStructureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Edits the head office, adds a branch and deletes it again, checking that the three tables
    // holding a branch stay in step.
    void branches()
    {
        Fixture f;
        test::TestDesktop desk;
        auto dlg = test::shown<BranchDialog>();
        // Head office saved: its department row renamed, its 企业状况 row named.
        QVERIFY(dlg->q1->locate("autoid", 1));
        // While a row is being edited bAdd acts as the save button. Its caption returning to 新增 is
        // the sign that the save went through and editing ended.
        dlg->bModify->click();
        setText(dlg->e1, "");
        desk.messages().expectInformation("企业架构名称为空！");
        dlg->bAdd->click();
        setText(dlg->e1, "华兴电脑");
        setText(dlg->e2, "解放路1号");
        setText(dlg->e3, "12345");
        setText(dlg->e4, "老王");
        dlg->bAdd->click();
        QCOMPARE(dlg->bAdd->text(), QString("新增"));
        // The department row carries the branch name behind a fixed prefix, so 华兴电脑 becomes
        // (机构)华兴电脑.
        QCOMPARE(f.column("select 部门名称 from 部门资料 where 编号=2"), QStringList({"(机构)华兴电脑"}));
        QCOMPARE(f.column("select 名称 from 企业状况 where shopid=1"), QStringList({"华兴电脑"}));
        QCOMPARE(f.column("select shop from 企业体系 where autoid=1"), QStringList({"华兴电脑"}));
        // The session's company name must follow at once, without a new login.
        QCOMPARE(session().gCompanyName, QString("华兴电脑"));

        // A new branch gets the next number and its own tree row.
        dlg->bAdd->click();
        // The click before this opened an empty entry; the second click on the same button, after
        // the four boxes are filled, saves it.
        setText(dlg->e1, "三店");
        setText(dlg->e2, "东街");
        setText(dlg->e3, "1");
        setText(dlg->e4, "小李");
        dlg->bAdd->click();
        QCOMPARE(f.column("select shop from 企业体系 where autoid=3"), QStringList({"三店"}));
        QCOMPARE(f.column("select 部门名称 from 部门资料 where shopid=3"), QStringList({"(机构)三店"}));

        // Still owning a warehouse: refused; then deleted with its rows.
        f.db->exec("insert into 仓库资料 (仓库编号,仓库名字,shopid) values (5,'三店库',3)");
        QVERIFY(dlg->q1->locate("autoid", 3));
        desk.messages().expectInformation("尚有仓库属于本机构，请先行删除");
        dlg->bDelete->click();
        // Still three branches: the refusal came before anything was removed.
        QCOMPARE(f.count("企业体系"), 3);
        f.db->exec("delete from 仓库资料 where 仓库编号=5");
        desk.messages().expectQuestion("是否删除本企业架构!", true);
        desk.messages().expectInformation("删除");
        dlg->bDelete->click();
        QCOMPARE(f.count("企业体系"), 2);
        // Deleting the branch must also take its department row and its 企业状况 row, or both would
        // refer to a branch that no longer exists.
        QCOMPARE(f.db->scalar("select count(*) as n from 部门资料 where shopid=3").toInt(), 0);
        QCOMPARE(f.db->scalar("select count(*) as n from 企业状况 where shopid=3").toInt(), 0);
        QVERIFY(dlg->q1->locate("autoid", 1));
        desk.messages().expectInformation("企业总部架构，不能删除！");
        dlg->bDelete->click();
    }

    // Builds root 1, branch 2, 销售部 and 门市组 as a chain, then tries the moves and deletions that
    // would break the tree.
    void departments()
    {
        Fixture f;
        test::TestDesktop desk;
        auto scr = test::shown<DepartmentScreen>();
        QCOMPARE(scr->tree->topLevelItemCount(), 1);
        QCOMPARE(scr->tree->topLevelItem(0)->child(0)->text(0), QString("(机构)总机构"));

        // Under the root: refused, nothing written.
        QVERIFY(scr->selectDepartment(1));
        // b1 first opens a new entry and, clicked again, saves it. b2 works the same way for
        // changing, with its second click cancelling.
        scr->b1->click();
        // Parents are picked by the number stored with the entry, not by its place in the list.
        scr->e1->setCurrentIndex(scr->e1->findData(1));
        setText(scr->e2, "销售部");
        setText(scr->e3, "老王");
        setText(scr->e4, "1");
        desk.messages().expectInformation("请选择下级机构或部门!");
        scr->b1->click();
        QCOMPARE(f.count("部门资料"), 2);
        // The typed fields survive the refusal, so correcting the parent is enough for the second
        // attempt.
        scr->e1->setCurrentIndex(scr->e1->findData(2));
        desk.messages().expectQuestion("是否更新部门资料!", true).expectInformation("已成功更新部门资料!");
        scr->b1->click();
        QCOMPARE(f.column("select 所属部门 from 部门资料 where 部门名称='销售部'"), QStringList({"2"}));
        // The number is assigned on saving, so it is read back for the steps that follow.
        const int sales = f.db->scalar("select 编号 from 部门资料 where 部门名称='销售部'").toInt();

        // A sub-department; then moving 销售部 under its own child is refused.
        scr->b1->click();
        scr->e1->setCurrentIndex(scr->e1->findData(sales));
        setText(scr->e2, "门市组");
        setText(scr->e3, "小李");
        setText(scr->e4, "2");
        desk.messages().expectQuestion("是否更新部门资料!", true).expectInformation("已成功更新部门资料!");
        scr->b1->click();
        const int shop = f.db->scalar("select 编号 from 部门资料 where 部门名称='门市组'").toInt();
        QVERIFY(scr->selectDepartment(sales));
        scr->b2->click();
        QCOMPARE(scr->e1->findData(sales), -1);  // not offered as its own parent
        // The department itself is missing from the list, but its child 门市组 is offered. Choosing
        // it would make a loop, so the check has to happen on saving.
        scr->e1->setCurrentIndex(scr->e1->findData(shop));
        desk.messages().expectInformation("修改部门不能所属于本部门");
        scr->b1->click();
        scr->b2->click();  // 取消
        QCOMPARE(f.column("select 所属部门 from 部门资料 where 编号=" + QString::number(sales)), QStringList({"2"}));

        // With a sub-department it can't be deleted.
        QVERIFY(scr->selectDepartment(sales));
        desk.messages().expectInformation("本部门下级尚未删除，请先删除下级部门!");
        scr->b3->click();
        // The refused deletion must leave the department in the tree; this also makes sure there
        // is a parent before the next line uses it.
        QVERIFY(scr->tree->currentItem()->parent());
        QCOMPARE(scr->tree->currentItem()->parent()->data(0, Qt::UserRole).toInt(), 2);
    }

    // Covers the number range, the protected machine 1, taking over as machine 1 and the switch
    // for the machine check.
    void workstations()
    {
        Fixture f;
        test::TestDesktop desk;
        f.db->exec("insert into jywjh (autoid,jqname,kr) values (1,'host',-1)");
        f.db->exec("insert into jywjh (autoid,jqname,kr) values (7,'pc7',0)");
        // This makes the row pc7 stand for the computer the test runs on; it must be set before
        // the take-over below.
        session().gWorkstationKey = "pc7";
        auto scr = test::shown<WorkstationDialog>();
        QCOMPARE(scr->b2->text(), WorkstationDialog::switchCaption(false));
        QVERIFY(scr->q1->locate("autoid", 7));
        scr->q1->setValue("autoid", 100);
        desk.messages().expectInformation("输入机器号有误,不能大于100,请重新输入!");
        scr->q1->post();
        // 100 is refused and the row ends with 0, while 99 is stored as entered. Unlike the
        // operator grid, this post doesn't throw, so the row is found again by name.
        QCOMPARE(f.column("select autoid from jywjh where jqname='pc7'"), QStringList({"0"}));
        QVERIFY(scr->q1->locate("jqname", "pc7"));
        scr->q1->setValue("autoid", 99);
        scr->q1->post();
        QCOMPARE(f.column("select autoid from jywjh where jqname='pc7'"), QStringList({"99"}));

        QVERIFY(scr->q1->locate("autoid", 1));
        desk.messages().expectInformation("第 1 号机器不能删除，操作取消~!");
        scr->RzToolButton1->click();

        // This computer becomes machine 1: one row for it.
        desk.messages().expectQuestion("是否确认本机为第 1 主机机器码？", true);
        scr->RzToolButton2->click();
        // Both effects show here: the old machine 1, "host", is gone and pc7 has moved from 99 to
        // 1 instead of getting a second row.
        QCOMPARE(f.column("select jqname from jywjh order by autoid"), QStringList({"pc7"}));
        QCOMPARE(f.column("select autoid from jywjh"), QStringList({"1"}));

        desk.messages().expectQuestion("是否开通网内机器验证登陆", true).expectInformation("成功修改机器验证操作状态~！");
        scr->b2->click();
        // Switching the check on changes the running session as well as the operators' rows, so no
        // operator may be left with jqyz = 0.
        QCOMPARE(session().gMachineCheck, 1);
        QCOMPARE(f.db->scalar("select count(*) as n from 操作员 where jqyz=0").toInt(), 0);
        desk.messages().expectQuestion("是否关闭网内机器验证登陆", true).expectInformation("成功修改机器验证操作状态~！");
        scr->b2->click();
        QCOMPARE(scr->b2->text(), WorkstationDialog::switchCaption(false));
    }
};

// These statics register the classes when the program starts, before main runs. The database
// variant is used because the tests in them open a Fixture, so the PostgreSQL run has to include
// them.
TAVK_DB_TEST_CLASS(OperatorPasswordTest)
TAVK_DB_TEST_CLASS(OperatorRightsTest)
TAVK_DB_TEST_CLASS(DataInitialisationTest)
TAVK_DB_TEST_CLASS(CompanyStructureTest)


// The numbers the subject editor proposes and the checks of its entries.
class ChartOfAccountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Works through one small chart under 1001. The editor opens inside the click that starts it,
    // so a hook has to be set beforehand to fill it in and press OK.
    void numbering()
    {
        Fixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,删除,余额方向,对应类别) values (1001,'现金',-1,0,'借',1)");
        auto scr = test::shown<ChartOfAccountsDialog>();
        QVERIFY(scr->selectSubject(1001));
        QString proposed;
        // Adds a child under the selected subject and leaves the number the editor offered in
        // "proposed" for the caller to compare.
        auto addChild = [&](const QString &name) {
            ChartOfAccountsDialog::setEditorHook([&](AccountSubjectDialog &ed) {
                proposed = ed.eNumber->text();
                ed.eName->setText(name);
                ed.okClick();
            });
            desk.messages().expectQuestion("是否新增会计科目!", true);
            scr->addChildClick();
        };
        addChild("库存现金");
        // The first child is the parent's number followed by 01: 1001 gives 100101, and the next
        // child 100102.
        QCOMPARE(proposed, QString("100101"));
        // The parent is selected again so that the second child goes under 1001, whatever adding
        // the first did to the selection.
        QVERIFY(scr->selectSubject(1001));
        addChild("备用金");
        QCOMPARE(proposed, QString("100102"));
        QCOMPARE(f.column("select 所属科目 from 财_会计科目 where 科目编号=100102"), QStringList({"1001"}));

        // A sibling of 100102 follows the largest of its level.
        QVERIFY(scr->selectSubject(100102));
        ChartOfAccountsDialog::setEditorHook([&](AccountSubjectDialog &ed) {
            proposed = ed.eNumber->text();
            ed.eNumber->setText("1001");  // used anywhere: refused
            ed.eName->setText("零钱");
            ed.okClick();
            // The refused OK must leave the editor unaccepted, so that the same editor can be
            // corrected and confirmed on the next lines.
            QCOMPARE(ed.result(), int(QDialog::Rejected));
            ed.eNumber->setText(proposed);
            ed.okClick();
        });
        desk.messages().expectInformation("本会计科目编号已存在,请重新输入");
        desk.messages().expectQuestion("是否新增会计科目!", true);
        scr->addSiblingClick();
        // The siblings are 100101 and 100102, so the largest plus one is 100103.
        QCOMPARE(proposed, QString("100103"));

        // Its own child can't become its parent.
        QVERIFY(scr->selectSubject(1001));
        ChartOfAccountsDialog::setEditorHook([&](AccountSubjectDialog &ed) {
            // 100101 was created above as a child of 1001; accepting it as the parent would close
            // a loop.
            ed.eParent->setCurrentIndex(ed.eParent->findData(100101));
            ed.okClick();
        });
        desk.messages().expectInformation("所选科目不能相同,请重新输入");
        scr->modifyClick();
        QCOMPARE(f.column("select 所属科目 from 财_会计科目 where 科目编号=1001"), QStringList({"-1"}));

        // Delete: system subject, one with children, one used by cash flow.
        desk.messages().expectInformation("本会计科目是系统数据,不能删除!");
        // 1001 is still the selected subject from the refused change, so this deletion is tried on
        // it.
        scr->deleteClick();
        // The cash-flow row points at 100102 through 类别编号, which is enough to block its deletion.
        // 100103 has no such row and can go.
        f.db->exec("insert into 财_现金流量表 (单号,类别编号) values ('S1',100102)");
        QVERIFY(scr->selectSubject(100102));
        desk.messages().expectInformation("本会计科目已产生交易数据,不能删除!");
        scr->deleteClick();
        QVERIFY(scr->selectSubject(100103));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        scr->deleteClick();
        QCOMPARE(f.db->scalar("select count(*) as n from 财_会计科目 where 科目编号=100103").toInt(), 0);
        // The hook is set on the class and captures this test's local variables by reference, so
        // it must be removed before they go out of scope.
        ChartOfAccountsDialog::setEditorHook({});
    }
};

TAVK_DB_TEST_CLASS(ChartOfAccountsTest)

#include "administration_test.moc"
