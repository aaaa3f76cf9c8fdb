// The employee screen driven as a user does: a first employee for a fresh
// shop, offered to the documents at once; a refused input that writes
// nothing; the left filter and the count; a delete stopped by a document.
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "finance/employee_screen.h"
#include "finance/finance_screens.h"
#include "platform/dataset.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/test_values.h"
#include "tests/common/testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

struct Fixture : test::DocumentDb {
    Fixture()
    {
        Session &s = session();
        s.gOperatorId = 1;
        s.gOperatorName = QStringLiteral("系统管理员");
        s.gToday = QDate(2026, 3, 14);
        s.gTodayText = QStringLiteral("2026-03-14");
        db->exec("insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values (3,'生产部',2,1,1)");
        db->exec("insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values (4,'销售部',2,1,1)");
        db->exec("insert into 工作职务 (编号,部门,职务) values (1,3,'车间主任')");
        db->exec("insert into 工作职务 (编号,部门,职务) values (2,4,'业务员')");
    }
    int num(const QString &sql) { return db->scalar(sql).toInt(); }
};

bool choose(QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).trimmed() == text) {
            box->setCurrentIndex(i);
            Q_EMIT box->activated(i);
            return true;
        }
    }
    return false;
}

void typeEmployee(EmployeeScreen &w, const QString &name)
{
    w.b1->click();
    w.e_name->setText(name);
    QVERIFY(choose(w.cb_dept, "销售部"));
    QVERIFY(choose(w.cb_position, "业务员"));
    w.e_birthplace->setText("浙江温州");
    w.e_idcard->setText("330301199001011234");
}

}  // namespace

class EmployeeScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The employee delete guard is what the finance area adds at start-up.
    void initTestCase() { registerFinanceScreens(); }
    void init() { resetSession(); }

    void firstEmployeeOfAFreshShop()
    {
        test::TestDesktop desk;
        Fixture f;
        // A document screen that offers the employees has their list open.
        f.dm.EnsureOpen(f.dm.Q_Employee);
        EmployeeScreen w;
        w.show();
        QCOMPARE(w.countLabel->text(), QString("本次查询共有员工 0 人"));
        typeEmployee(w, "李四");
        QCOMPARE(w.e_no->text(), QString("1"));
        QCOMPARE(w.cb_sex->currentText(), QString("-"));
        QCOMPARE(w.cb_marriage->currentText(), QString("未婚"));
        QCOMPARE(w.d_entry->date(), QDate(2026, 3, 14));
        // Only the positions of the chosen department are offered.
        QCOMPARE(w.cb_position->count(), 1);
        w.b10->click();
        w.e_basic->setText("3000");
        w.e_post->setText("200.5");
        QCOMPARE(w.e_total->text(), QString("￥3200.50"));

        desk.messages().expectQuestion("确认输入雇员-李四的资料吗?", true);
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("新增"));
        const DbRows r = f.db->select("select 名字,部门代码,岗位代码,标志,离职,基本工资,特岗补贴 from 雇员资料");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, "部门代码").toInt(), 4);
        QCOMPARE(r.value(0, "岗位代码").toInt(), 2);
        QVERIFY(r.value(0, "标志").toInt() != 0);
        QCOMPARE(f.num("select count(*) from 操作流程 where 操作流程='新增员工资料'"), 1);
        // Document screens offer the new employee at once.
        f.dm.FilterEmployees(0);
        QVERIFY(f.dm.Q_Employee->locate("名字", "李四"));
        QCOMPARE(w.countLabel->text(), QString("本次查询共有员工 1 人"));
        QCOMPARE(w.q1->value("职位").toString(), QString("业务员"));
    }

    // A wage that is not a number: the message, the focus on the box,
    // still editing, nothing written.
    void badWageRefused()
    {
        test::TestDesktop desk;
        Fixture f;
        EmployeeScreen w;
        w.show();
        QApplication::setActiveWindow(&w);
        typeEmployee(w, "王五");
        w.e_day->setText("abc");
        desk.messages().expectInformation("日工资必须是数字,请重新输入!");
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("确定"));
        QVERIFY(w.wagePanel->isVisible());
        QCOMPARE(f.num("select count(*) from 雇员资料"), 0);
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);
        // Answering No writes nothing either, and the input stays.
        w.e_day->setText("100");
        desk.messages().expectQuestion("确认输入雇员-王五", false);
        w.b1->click();
        QCOMPARE(f.num("select count(*) from 雇员资料"), 0);
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);
        QCOMPARE(w.e_name->text(), QString("王五"));
    }

    void leftFilterAndDeleteGuard()
    {
        test::TestDesktop desk;
        Fixture f;
        f.db->exec("insert into 雇员资料 (编号,名字,部门代码,岗位代码,离职,标志) values (1,'在职',3,1,0,1)");
        f.db->exec("insert into 雇员资料 (编号,名字,部门代码,岗位代码,离职,标志) values (2,'走了',3,1,1,1)");
        f.db->exec("insert into 销售主表 (销售单号,销售员) values ('X0120260314100',1)");
        EmployeeScreen w;
        w.show();
        QCOMPARE(w.countLabel->text(), QString("本次查询共有员工 1 人"));
        w.c1->setChecked(true);
        QCOMPARE(w.countLabel->text(), QString("本次查询共有员工 2 人"));
        // The search keeps the left filter.
        w.c1->setChecked(false);
        w.r2->setChecked(true);
        w.E1->setText("生产");
        QCOMPARE(w.q1->recordCount(), 1);

        QVERIFY(w.q1->locate("编号", 1));
        desk.messages().expectInformation("本条记录已产生数据,不能更改或删除!");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 雇员资料 where 编号=1"), 1);

        w.c1->setChecked(true);
        QVERIFY(w.q1->locate("编号", 2));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 雇员资料 where 编号=2"), 0);
        QCOMPARE(f.num("select count(*) from 操作流程 where 操作流程='删除员工资料'"), 1);
    }

    // The wage boxes show two decimals; a modify that leaves them alone keeps
    // the four stored ones, which payroll reads. A box the user retypes
    // stores what was typed.
    void unchangedWagesKeepTheirDecimals()
    {
        test::TestDesktop desk;
        Fixture f;
        f.db->exec("insert into 雇员资料 (编号,名字,性别,婚姻状况,入职时间,部门代码,岗位代码,籍贯,身份证号,离职,标志,"
                   "基本工资,特岗补贴,日薪,时薪,加班费) values (1,'赵六','男','未婚','2026-01-05',4,2,'浙江温州',"
                   "'330301199001011234',0,1,1234.5678,0.0049,88.8888,12.3456,20.005)");
        EmployeeScreen w;
        w.show();
        QCOMPARE(w.e_basic->text(), QString("1234.57"));
        QCOMPARE(w.e_total->text(), QString("￥1234.57"));
        w.b2->click();
        w.e_phone->setText("13800000000");
        w.e_day->setText("90");
        desk.messages().expectQuestion("确认输入雇员-赵六的资料吗?", true);
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("新增"));
        QCOMPARE(f.db->scalar("select 联系电话 from 雇员资料 where 编号=1").toString(), QString("13800000000"));
        const struct {
            const char *column;
            const char *expected;
        } cases[] = {{"基本工资", "1234.5678"}, {"特岗补贴", "0.0049"}, {"日薪", "90"},
                     {"时薪", "12.3456"},      {"加班费", "20.005"}};
        for (const auto &c : cases)
            QCOMPARE(f.money(QStringLiteral("select %1 from 雇员资料 where 编号=1").arg(QString::fromUtf8(c.column))),
                     test::M(c.expected));
    }

    void closeRefusedWhileEditing()
    {
        test::TestDesktop desk;
        Fixture f;
        EmployeeScreen w;
        w.show();
        w.b1->click();
        desk.messages().expectInformation("业务正在进行,请先保存或取消-员工管理!");
        QVERIFY(!w.close());
        w.b2->click();
        QVERIFY(w.close());
    }
};

TAVK_DB_TEST_CLASS(EmployeeScreenTest)
#include "employee_screen_test.moc"
