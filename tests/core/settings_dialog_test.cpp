// The settings screen driven as a user does: the company and local settings
// saved on both engines and in force at once, the clearing buttons, the
// drop-down filters, a failed save that loses nothing, and the income and
// expense subject trees with their numbering and delete guards.
#include "core/services/data_module.h"
#include "core/services/local_settings.h"
#include "core/services/login_logic.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/dialogs/settings_dialog.h"
#include "platform/dataset.h"
#include "platform/dataset_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavk;

namespace {

using test::comboItems;

using test::chooseItem;

using test::typeText;

// A logged-in session on fresh databases: the main one of the engine under
// test and a local file, with a few more rows to choose from.
struct SettingsDialogFixture : test::DocumentDb {
    DbPtr &main = db;

    SettingsDialogFixture()
    {
        Session &s = session();
        setOperator(1, "系统管理员");
        setToday(QDate(2026, 3, 14));
        test::insertRow(*main, test::WarehouseRow{.id = 2, .name = "二号仓", .shop = 1});
        test::insertRows<test::CustomerRow>(*main, {{.id = 2, .name = "老王", .stopped = 0, .shop = 1},
                                                    {.id = 3, .name = "停用客户", .stopped = 1, .shop = 1}});
        main->exec("insert into 雇员资料 (编号,名字,标志,离职,shopid) values (4,'小李',1,0,1)");
        test::insertRow(*main, test::SupplierRow{.id = 2, .name = "二号供应商", .stopped = 0, .deleted = 0, .shop = 1});
        main->exec("insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values (5,'门市部',2,0,1)");
        // A second settings row: the rounding switch goes into every row.
        local->exec("insert into 一般数据表 (编号,type,comid) values (2,'单机',0)");
        main->exec("update 企业体系 set empid=4,deparid=5 where autoid=1");
        readCompanySettings(*main, s);
        readLocalSettings(*local, s);
        s.gSqlServer = "本机";  // the data module's replacement in 单机 mode
        s.gCompanyName = "登录时的名称";
    }

    int num(Db &db, const QString &sql) { return db.scalar(sql).toInt(); }
};




QTreeWidgetItem *findItem(QTreeWidget *tree, qlonglong no)
{
    const auto found = tree->findItems(QString::number(no), Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

void select(SettingsDialog &dlg, qlonglong no)
{
    QTreeWidgetItem *item = findItem(dlg.tree, no);
    QVERIFY2(item, qPrintable(QString::number(no)));
    dlg.tree->setCurrentItem(item);
    QCOMPARE(dlg.q1->fieldByName("科目编号").asLongLong(), no);
}

}  // namespace

class SettingsScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetSession();
        setPieceEntrySales(false);
    }

    // Mode 1: the values show, a save writes both rows and the session has
    // the new values at once; what is set only at login or start-up stays.
    void saveTakesEffectWithoutNewLogin()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        session().gFormMode = 1;
        SettingsDialog dlg;
        dlg.show();
        QVERIFY(dlg.pages->isTabVisible(dlg.pages->indexOf(dlg.pageSettings)));
        QVERIFY(!dlg.pages->isTabVisible(dlg.pages->indexOf(dlg.pageSubjects)));
        QCOMPARE(dlg.receivableDays->text(), QString("30"));
        QCOMPARE(dlg.runModeBox->text(), QString("单机"));
        QVERIFY(dlg.runModeBox->isReadOnly());
        QCOMPARE(dlg.machineNoBox->text(), QString("3"));
        QCOMPARE(dlg.employeeBox->currentText(), QString("小李"));
        QCOMPARE(dlg.posCustomerBox->currentText(), QString("默认客户"));
        QVERIFY(dlg.posRounding->isChecked());  // comid 0: rounded to whole yuan
        QCOMPARE(dlg.companyRow->state(), DataSet::Edit);
        QCOMPARE(dlg.localRow->state(), DataSet::Edit);

        // The company row changes under the screen's feet (another
        // workstation renames the branch): a login value, not re-read.
        f.main->exec("update 企业体系 set shop='改过的名称' where autoid=1");

        typeText(dlg.receivableDays, "45");
        typeText(dlg.payableDays, "60");
        dlg.negativeStock->click();
        dlg.autoMnemonic->click();
        chooseItem(dlg.warehouseBox, "二号仓");
        chooseItem(dlg.posCustomerBox, "老王");
        dlg.posBarcodeInput->click();
        dlg.posRounding->click();  // unticked: keep cents
        QVERIFY(!dlg.pieceEntrySales->isChecked());
        dlg.pieceEntrySales->click();  // sells by the piece from now on

        desk.messages().expectQuestion("是否修改本机程序的基本资料？", true).expectInformation("更新系统基本设置完成~!");
        dlg.b4->click();
        QVERIFY(pieceEntrySalesSetting());
        QCOMPARE(salesOutScreenClass(), QString("TSellQY_frm"));

        Db &main = *f.main, &local = *f.local;
        QCOMPARE(f.num(main, "select skqx from 企业体系 where autoid=1"), 45);
        QCOMPARE(f.num(main, "select fkqx from 企业体系 where autoid=1"), 60);
        QCOMPARE(f.num(main, "select fssellint from 企业体系 where autoid=1"), 1);
        QCOMPARE(f.num(main, "select spzjmint from 企业体系 where autoid=1"), 1);
        QCOMPARE(f.num(main, "select wareid from 企业体系 where autoid=1"), 2);
        QCOMPARE(f.num(main, "select skqx from 企业体系 where autoid=2"), 30);  // other branches untouched
        QCOMPARE(f.num(local, "select cusid from 一般数据表 where 编号=1"), 2);
        QCOMPARE(f.num(local, "select postmid from 一般数据表 where 编号=1"), 1);
        QCOMPARE(f.num(local, "select count(*) from 一般数据表 where comid=1"), 2);
        QCOMPARE(main.scalar("select 操作流程 from 操作流程").toString(), QString("修改系统基本设置"));

        const Session &s = session();
        QCOMPARE(s.gReceivableDays, 45);
        QCOMPARE(s.gPayableDays, 60);
        QCOMPARE(s.gAllowNegativeStock, 1);
        QCOMPARE(s.gAutoMnemonic, 1);
        QCOMPARE(s.gDefaultWarehouseId, 2);
        QCOMPARE(s.gDefaultEmployeeId, 4);
        QCOMPARE(s.gPosCustomerId, 2);
        QCOMPARE(s.gPosBarcodeInput, 1);
        QCOMPARE(s.gPosNoRounding, 1);
        QCOMPARE(s.gRunMode, QString("单机"));
        QCOMPARE(s.gCompanyName, QString("登录时的名称"));
        QCOMPARE(s.gSqlServer, QString("本机"));

        // The next bill is due after the new period.
        const QDate due = s.gToday.addDays(s.gReceivableDays);
        QVERIFY(f.dm.SaveOpenBill(s.gToday, due, "借", "X0320260314100", "", test::M("1"), test::M("10"), Money(),
                                  2, -1, 90202));
        const auto stored = values::toDateTime(main.scalar("select 期限日期 from 财_借贷表 where 单号='X0320260314100'"));
        QVERIFY(stored);
        QCOMPARE(stored->date(), QDate(2026, 4, 28));

        // Both rows are editing again: a second change saves as well.
        QCOMPARE(dlg.companyRow->state(), DataSet::Edit);
        QCOMPARE(dlg.receivableDays->text(), QString("45"));
        typeText(dlg.receivableDays, "7");
        desk.messages().expectQuestion("是否修改", true).expectInformation("更新系统基本设置完成~!");
        dlg.b4->click();
        QCOMPARE(f.num(main, "select skqx from 企业体系 where autoid=1"), 7);
        QCOMPARE(session().gReceivableDays, 7);
    }

    // Nothing is written when the POS boxes are empty, when the question is
    // declined, or when the screen closes without "确定修改".
    void refusedDeclinedOrClosedWritesNothing()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        f.local->exec("update 一般数据表 set cusid=0");
        session().gFormMode = 1;
        {
            SettingsDialog dlg;
            dlg.show();
            typeText(dlg.receivableDays, "99");
            desk.messages().expectInformation("默认POS仓库和POS客户不能为空，请重新选择~！");
            dlg.b4->click();
            QCOMPARE(dlg.focusWidget(), static_cast<QWidget *>(dlg.posCustomerBox));

            chooseItem(dlg.posCustomerBox, "老王");
            dlg.pieceEntrySales->click();
            desk.messages().expectQuestion("是否修改本机程序的基本资料？", false);
            dlg.b4->click();
            dlg.close();
        }
        QCOMPARE(f.num(*f.main, "select skqx from 企业体系 where autoid=1"), 30);
        QCOMPARE(f.num(*f.local, "select cusid from 一般数据表 where 编号=1"), 0);
        QCOMPARE(f.num(*f.main, "select count(*) from 操作流程"), 0);
        QCOMPARE(session().gReceivableDays, 30);
        QVERIFY(!pieceEntrySalesSetting());
        QCOMPARE(salesOutScreenClass(), QString("TSell_frm"));
    }

    // Each clearing button zeroes its own company field, in the order of
    // the boxes; a cleared default customer saved is 0 in the session too.
    void clearingButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::newRow("SB1") << "SB1" << "empid";
        QTest::newRow("SpeedButton1") << "SpeedButton1" << "cusid";
        QTest::newRow("SpeedButton2") << "SpeedButton2" << "provid";
        QTest::newRow("SpeedButton3") << "SpeedButton3" << "wareid";
        QTest::newRow("SpeedButton4") << "SpeedButton4" << "bankid";
        QTest::newRow("SpeedButton5") << "SpeedButton5" << "deparid";
    }
    void clearingButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        test::TestDesktop desk;
        SettingsDialogFixture f;
        session().gFormMode = 1;
        SettingsDialog dlg;
        dlg.show();
        const QStringList fields{"empid", "cusid", "provid", "wareid", "bankid", "deparid"};
        for (const QString &name : fields)
            QVERIFY2(dlg.companyRow->fieldByName(name).asInt() != 0, qPrintable(name));
        auto *b = dlg.findChild<QToolButton *>(button);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), QString("取消默认设置并清空"));
        b->click();
        for (const QString &name : fields)
            QCOMPARE(dlg.companyRow->fieldByName(name).asInt() == 0, name == field);

        if (field == "cusid") {
            QVERIFY(dlg.customerBox->currentText().isEmpty());
            desk.messages().expectQuestion("是否修改", true).expectInformation("更新系统基本设置完成~!");
            dlg.b4->click();
            QCOMPARE(f.num(*f.main, "select cusid from 企业体系 where autoid=1"), 0);
            QCOMPARE(session().gDefaultCustomerId, 0);
        }
    }

    // While a list is open it offers only the usable rows; closed, the
    // names of all rows show again.
    void dropDownFiltersItsLookup()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        session().gFormMode = 1;
        SettingsDialog dlg;
        dlg.show();
        QVERIFY(comboItems(dlg.customerBox).contains("停用客户"));
        dlg.customerBox->showPopup();
        QVERIFY(!comboItems(dlg.customerBox).contains("停用客户"));
        QVERIFY(comboItems(dlg.customerBox).contains("老王"));
        // A click on an item closes the list first and reports the choice
        // after: the choice must survive the list being refilled.
        dlg.customerBox->hidePopup();
        chooseItem(dlg.customerBox, "老王");
        QTRY_VERIFY(comboItems(dlg.customerBox).contains("停用客户"));
        QCOMPARE(dlg.customerBox->currentText(), QString("老王"));
        QCOMPARE(dlg.companyRow->fieldByName("cusid").asInt(), 2);
    }

    // A save that fails half-way leaves both files as they were and keeps
    // what the user typed, so the next try saves it.
    void failedSaveLosesNothing()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        f.local->exec("create trigger 拒绝 before update of comid on 一般数据表 begin select raise(abort, '磁盘已满'); end");
        session().gFormMode = 1;
        SettingsDialog dlg;
        dlg.show();
        typeText(dlg.receivableDays, "15");
        dlg.posRounding->click();
        desk.messages().expectQuestion("是否修改", true).expectError("磁盘已满");
        dlg.b4->click();
        QCOMPARE(f.num(*f.main, "select skqx from 企业体系 where autoid=1"), 30);
        QCOMPARE(f.num(*f.main, "select count(*) from 操作流程"), 0);
        QCOMPARE(f.num(*f.local, "select count(*) from 一般数据表 where comid<>0"), 0);
        QCOMPARE(session().gReceivableDays, 30);
        QCOMPARE(dlg.companyRow->state(), DataSet::Edit);
        QCOMPARE(dlg.receivableDays->text(), QString("15"));

        f.local->exec("drop trigger 拒绝");
        desk.messages().expectQuestion("是否修改", true).expectInformation("更新系统基本设置完成~!");
        dlg.b4->click();
        QCOMPARE(f.num(*f.main, "select skqx from 企业体系 where autoid=1"), 15);
        QCOMPARE(session().gPosNoRounding, 1);
    }

    // Mode 2: the income tree. Numbers extend the parent's; the first child
    // is the parent's number followed by "01"; deep subjects take siblings
    // only; new subjects carry the income defaults; the shared subject
    // lookups see them at once.
    void subjectNumbering()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        f.dm.OpenAllLookups();
        session().gFormMode = 2;
        SettingsDialog dlg;
        dlg.show();
        QVERIFY(!dlg.pages->isTabVisible(dlg.pages->indexOf(dlg.pageSettings)));
        QCOMPARE(dlg.b6->text(), QString("转到其它开支"));
        QCOMPARE(dlg.tree->topLevelItemCount(), 1);
        QVERIFY(findItem(dlg.tree, 502));
        QVERIFY(!findItem(dlg.tree, 508));

        select(dlg, 502);
        desk.messages().expectInformation("本项只能增加下级科目，操作取消！");
        dlg.RzToolButton1->click();
        QVERIFY(!dlg.q1->isEditing());

        struct Step {
            qlonglong on;
            bool child;
            qlonglong expected;  // 0: refused
        };
        const QList<Step> steps = {
            {502, true, 50201},     {502, true, 50202},         {50201, false, 50203},
            {50201, true, 5020101}, {5020101, false, 5020102},  {5020101, true, 502010101},
            {502010101, true, 0},   {502010101, false, 502010102},
        };
        for (const Step &st : steps) {
            const QString what = QString::number(st.on) + (st.child ? " 下级" : " 同级");
            select(dlg, st.on);
            if (st.expected == 0) {
                desk.messages().expectInformation("最多只可以开三级科目，只可以增加同级科目！");
                (st.child ? dlg.RzToolButton2 : dlg.RzToolButton1)->click();
                QVERIFY2(!dlg.q1->isEditing(), qPrintable(what));
                continue;
            }
            (st.child ? dlg.RzToolButton2 : dlg.RzToolButton1)->click();
            QVERIFY2(dlg.q1->state() == DataSet::Insert, qPrintable(what));
            QVERIFY(!dlg.tree->isEnabled());
            QVERIFY(!dlg.subjectToolbar->isEnabled());
            QVERIFY(dlg.entryPanel->isEnabled());
            typeText(dlg.subjectName, "科目" + QString::number(st.expected));
            typeText(dlg.subjectNote, "说明");
            desk.messages().expectQuestion("是否确定?", true);
            dlg.XPButton1->click();
            QVERIFY2(!dlg.q1->isEditing(), qPrintable(what));
            QVERIFY(dlg.tree->isEnabled());
            QVERIFY(!dlg.entryPanel->isEnabled());
            QVERIFY2(findItem(dlg.tree, st.expected), qPrintable(what));
            const DbRows r = f.main->select("select 所属科目,删除,对应类别,余额方向,对应业务,科目名称 from 财_会计科目 where 科目编号=:a",
                                            {{"a", st.expected}});
            QVERIFY2(r.size() == 1, qPrintable(what));
            const qlonglong parent = st.child ? st.on : f.main->scalar("select 所属科目 from 财_会计科目 where 科目编号=:a",
                                                                        {{"a", st.on}}).toLongLong();
            QCOMPARE(r.value(0, "所属科目").toLongLong(), parent);
            QVERIFY(r.value(0, "删除").toInt() != 0);
            QCOMPARE(r.value(0, "对应类别").toInt(), 5);
            QCOMPARE(r.value(0, "余额方向").toString().trimmed(), QString("贷"));
            QCOMPARE(r.value(0, "对应业务").toInt(), 90306);
        }
        QVERIFY(f.dm.Q_Incom->locate("科目编号", 502010102));
        QVERIFY(f.dm.Q_Subject->locate("科目编号", 50203));
    }

    // The entry panel refuses an empty name or note, a declined question
    // keeps editing, "取消输入" writes nothing, "修改" changes the name.
    void subjectEntry()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        f.main->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,说明,余额方向,对应业务,对应类别) "
                     "values (50201,'房租',502,'收房租','贷',90306,5)");
        session().gFormMode = 2;
        SettingsDialog dlg;
        dlg.show();
        const int before = f.num(*f.main, "select count(*) from 财_会计科目");

        select(dlg, 502);
        dlg.RzToolButton2->click();
        desk.messages().expectInformation("请输入科目名称！");
        dlg.XPButton1->click();
        typeText(dlg.subjectName, "利息");
        desk.messages().expectInformation("请输入科目说明！");
        dlg.XPButton1->click();
        typeText(dlg.subjectNote, "存款利息");
        desk.messages().expectQuestion("是否确定?", false);
        dlg.XPButton1->click();
        QVERIFY(dlg.q1->isEditing());
        dlg.XPButton2->click();
        QVERIFY(!dlg.q1->isEditing());
        QVERIFY(dlg.tree->isEnabled());
        QVERIFY(!dlg.entryPanel->isEnabled());
        QCOMPARE(f.num(*f.main, "select count(*) from 财_会计科目"), before);

        select(dlg, 50201);
        dlg.RzToolButton3->click();
        QCOMPARE(dlg.subjectName->text(), QString("房租"));
        typeText(dlg.subjectName, "租金收入");
        desk.messages().expectQuestion("是否确定?", true);
        dlg.XPButton1->click();
        QCOMPARE(f.main->scalar("select 科目名称 from 财_会计科目 where 科目编号=50201").toString(), QString("租金收入"));
        QCOMPARE(findItem(dlg.tree, 50201)->text(1), QString("租金收入"));
    }

    // Mode 3 opens on the expense tree; the roots, used subjects and
    // subjects with children are never deleted; the switch button swaps the
    // trees and its caption.
    void expenseTreeAndDeleteGuards()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        f.dm.OpenAllLookups();
        Db &main = *f.main;
        main.exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,说明,余额方向,对应业务,对应类别) values "
                  "(50801,'水电',508,'水电费','借',90307,5)");
        main.exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,说明,余额方向,对应业务,对应类别) values "
                  "(5080101,'电费',50801,'电费','借',90307,5)");
        main.exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,说明,余额方向,对应业务,对应类别) values "
                  "(50802,'房租',508,'房租','借',90307,5)");
        main.exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,说明,余额方向,对应业务,对应类别) values "
                  "(50803,'杂费',508,'杂费','借',90307,5)");
        main.exec("insert into 财_收支明细 (单号,类别,说明,金额) values ('Z0120260314100',50802,'三月房租',1000)");
        // A line of the same number being edited in the local file is no use.
        f.local->exec("insert into 财_收支明细 (单号,类别,说明,金额) values ('Z0120260314101',50803,'草稿',5)");
        f.dm.Q_Expenses->close();
        f.dm.EnsureOpen(f.dm.Q_Expenses);

        session().gFormMode = 3;
        SettingsDialog dlg;
        dlg.show();
        QVERIFY(dlg.showingExpenses());
        QCOMPARE(dlg.b6->text(), QString("转到其它收入"));
        QVERIFY(findItem(dlg.tree, 508));
        QCOMPARE(findItem(dlg.tree, 5080101)->parent(), findItem(dlg.tree, 50801));

        struct Case {
            qlonglong no;
            QString refusal;  // empty: deleted
        };
        const QList<Case> cases = {
            {508, "系统数据,不能删除或修改！"},
            {50802, "本会计科目已产生交易数据,不能删除!"},
            {50801, "本会计科目下有子目录,不能删除!"},
            {50803, ""},
        };
        for (const Case &c : cases) {
            select(dlg, c.no);
            if (c.refusal.isEmpty())
                desk.messages().expectQuestion("数据被删除后将不能恢复", true);
            else
                desk.messages().expectInformation(c.refusal);
            dlg.b5->click();
            const int left = main.scalar("select count(*) from 财_会计科目 where 科目编号=:a", {{"a", c.no}}).toInt();
            QCOMPARE(left, c.refusal.isEmpty() ? 0 : 1);
        }
        QVERIFY(!findItem(dlg.tree, 50803));
        QVERIFY(!f.dm.Q_Expenses->locate("科目编号", 50803));

        dlg.b6->click();
        QVERIFY(!dlg.showingExpenses());
        QCOMPARE(dlg.b6->text(), QString("转到其它开支"));
        QVERIFY(findItem(dlg.tree, 502));
        QVERIFY(!findItem(dlg.tree, 508));
    }

    // Opened through the registry: the mode is set first, the dialog is
    // modal, and each opening makes a new one that is freed on closing.
    void opensThroughRegistry()
    {
        test::TestDesktop desk;
        SettingsDialogFixture f;
        registerSettingsScreens();
        QPointer<SettingsDialog> first;
        bool modal = false;
        test::whenModal<SettingsDialog>([&](SettingsDialog *d) {
            first = d;
            modal = d->isModal() && d->showingExpenses();
            d->b1_0->click();
        });
        openSettingsScreen(3);
        QVERIFY(modal);
        QCOMPARE(session().gFormMode, 3);
        QTRY_VERIFY(first.isNull());

        QPointer<SettingsDialog> second;
        bool income = false;
        test::whenModal<SettingsDialog>([&](SettingsDialog *d) {
            second = d;
            income = !d->showingExpenses();
            d->close();
        });
        openSettingsScreen(2);
        QVERIFY(income);
        QTRY_VERIFY(second.isNull());
        screenRegistry().unregisterFactory("TGdatafrm");
    }
};
TAVK_DB_TEST_CLASS(SettingsScreenTest)

#include "settings_dialog_test.moc"
