// The employee register without its screen: numbering, the checks that
// refuse bad input and write nothing, the one-transaction save, and the
// delete guard over every document column that names a handling employee.
#include "core/screens/record_usage.h"
#include "finance/employee_register.h"
#include "finance/finance_screens.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

// A department and a position to hang employees on.
void seedOrganisation(Db &db)
{
    db.exec("insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values (3,'生产部',2,1,1)");
    db.exec("insert into 工作职务 (编号,部门,职务) values (1,3,'车间主任')");
}

EmployeeInput valid(int no)
{
    EmployeeInput in;
    in.no = no;
    in.name = QStringLiteral("张三");
    in.sex = QStringLiteral("-");  // what a new employee starts with
    in.marriage = QStringLiteral("未婚");
    in.entryDate = QDate(2026, 3, 14);
    in.departmentName = QStringLiteral("生产部");
    in.departmentId = 3;
    in.positionName = QStringLiteral("车间主任");
    in.positionId = 1;
    in.birthplace = QStringLiteral("浙江温州");
    in.idCard = QStringLiteral("330301199001011234");
    in.basicWage = QStringLiteral("2500.50");
    in.dayWage = QStringLiteral("120");
    return in;
}

int count(Db &db, const QString &sql) { return db.scalar(sql).toInt(); }

QStringList log(Db &db)
{
    QStringList out;
    for (const auto &row : db.select("select 操作流程 from 操作流程 order by 自动编号").rows)
        out << row.value(0).toString();
    return out;
}

}  // namespace

class EmployeeRegisterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The guard is what the finance area adds at start-up.
    void initTestCase() { registerFinanceScreens(); }

    // The first employee of a fresh installation is number 1; later ones
    // max+1; a number another workstation took meanwhile is not reused.
    void numbering()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        seedOrganisation(*f.db);
        EmployeeRegister reg(*f.db);
        QCOMPARE(reg.proposedNumber(), 1);
        QCOMPARE(reg.save(valid(reg.proposedNumber()), true, nullptr).value_or(-1), 1);
        QCOMPARE(reg.proposedNumber(), 2);

        f.db->exec("insert into 雇员资料 (编号,名字) values (7,'别处的')");
        QCOMPARE(reg.proposedNumber(), 8);

        const int proposed = reg.proposedNumber();
        f.db->exec("insert into 雇员资料 (编号,名字) values (8,'又一个')");
        QCOMPARE(reg.save(valid(proposed), true, nullptr).value_or(-1), 9);
        QCOMPARE(f.db->scalar("select 名字 from 雇员资料 where 编号=8").toString(), QString("又一个"));
        QCOMPARE(f.db->scalar("select 名字 from 雇员资料 where 编号=9").toString(), QString("张三"));
    }

    // Every column as typed lands in its place, amounts exactly, with the
    // log line; a modify keeps the number.
    void saveAndModify()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        seedOrganisation(*f.db);
        EmployeeRegister reg(*f.db);
        EmployeeInput in = valid(1);
        in.phone = QStringLiteral("13800000000");
        in.otherAllowance = QStringLiteral("0.0001");
        in.restDays = QStringLiteral("4");
        in.leaveReason = QStringLiteral("不该存");  // not left: no reason kept
        QVERIFY(reg.save(in, true, nullptr));
        DbRows r = f.db->select("select 性别,基本工资,其它补贴,日薪,休息天数,离开原因,标志,离职,入职时间,部门代码,岗位代码 "
                                "from 雇员资料 where 编号=1");
        QCOMPARE(r.value(0, "性别").toString(), QString("-"));
        QCOMPARE(Money::fromVariant(r.value(0, "基本工资")), Money::parse("2500.5").value());
        QCOMPARE(Money::fromVariant(r.value(0, "其它补贴")), Money::parse("0.0001").value());
        QCOMPARE(r.value(0, "休息天数").toInt(), 4);
        QVERIFY(r.value(0, "离开原因").toString().isEmpty());
        QVERIFY(r.value(0, "标志").toInt() != 0);
        QCOMPARE(r.value(0, "离职").toInt(), 0);
        QVERIFY(r.value(0, "入职时间").toString().startsWith("2026-03-14"));
        QCOMPARE(r.value(0, "部门代码").toInt(), 3);

        in.left = true;
        in.leaveDate = QDate(2026, 4, 1);
        in.leaveReason = QStringLiteral("回老家");
        in.basicWage = QStringLiteral("3000");
        QCOMPARE(reg.save(in, false, nullptr).value_or(-1), 1);
        r = f.db->select("select 基本工资,离职,离开原因 from 雇员资料 where 编号=1");
        QCOMPARE(Money::fromVariant(r.value(0, "基本工资")), Money(3000));
        QVERIFY(r.value(0, "离职").toInt() != 0);
        QCOMPARE(r.value(0, "离开原因").toString(), QString("回老家"));
        QCOMPARE(count(*f.db, "select count(*) from 雇员资料"), 1);
        QCOMPARE(log(*f.db), (QStringList{"新增员工资料", "修改员工资料"}));
    }

    // Bad input: the message, the column to go back to, and nothing
    // written (neither the row nor its log line).
    void badInputWritesNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no sex") << "sex" << "" << "性别不能为空,请重新输入!" << "性别";
        QTest::newRow("no name") << "name" << "  " << "雇员名字不能为空,请重新输入!" << "名字";
        QTest::newRow("no marriage") << "marriage" << "" << "婚否不能为空,请重新输入!" << "婚姻状况";
        QTest::newRow("no entry date") << "entryDate" << "" << "入职日期不能为空,请重新输入!" << "入职时间";
        QTest::newRow("no department") << "department" << "" << "所属部门不能为空,请重新输入!" << "部门代码";
        QTest::newRow("no position") << "position" << "" << "所属职位不能为空,请重新输入!" << "岗位代码";
        QTest::newRow("no birthplace") << "birthplace" << "" << "登记户籍不能为空,请重新输入!" << "籍贯";
        QTest::newRow("no id card") << "idCard" << "" << "身份证号不能为空,请重新输入!" << "身份证号";
        QTest::newRow("id card too long") << "idCard" << QString(21, '1') << "身份证号太长,最多20个字" << "身份证号";
        QTest::newRow("phone too long") << "phone" << QString(31, '8') << "联系电话太长,最多30个字" << "联系电话";
        QTest::newRow("name too long") << "name" << QString(11, QChar(0x5F20)) << "雇员名字太长,最多10个字" << "名字";
        QTest::newRow("wage not a number") << "basicWage" << "两千" << "基本工资必须是数字,请重新输入!" << "基本工资";
        QTest::newRow("wage negative") << "hourWage" << "-0.01" << "时工资不能为负数,请重新输入!" << "时薪";
        QTest::newRow("wage too big") << "overtimeWage" << "1000000" << "加班费太大" << "加班费";
        QTest::newRow("rest days not whole") << "restDays" << "1.5" << "休息天数必须是不小于0的整数" << "休息天数";
    }
    void badInputWritesNothing()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        test::TestDesktop desk;
        test::DocumentDb f;
        seedOrganisation(*f.db);
        EmployeeRegister reg(*f.db);
        EmployeeInput in = valid(1);
        if (column == "sex") in.sex = value;
        else if (column == "name") in.name = value;
        else if (column == "marriage") in.marriage = value;
        else if (column == "entryDate") in.entryDate = QDate();
        else if (column == "department") in.departmentName = value, in.departmentId = 0;
        else if (column == "position") in.positionName = value, in.positionId = 0;
        else if (column == "birthplace") in.birthplace = value;
        else if (column == "idCard") in.idCard = value;
        else if (column == "phone") in.phone = value;
        else if (column == "basicWage") in.basicWage = value;
        else if (column == "hourWage") in.hourWage = value;
        else if (column == "overtimeWage") in.overtimeWage = value;
        else if (column == "restDays") in.restDays = value;
        else QFAIL("unknown column");
        EmployeeRefusal why;
        QVERIFY(!reg.save(in, true, &why));
        QVERIFY2(why.message.startsWith(message), qPrintable(why.message));
        QCOMPARE(why.column, focus);
        QCOMPARE(count(*f.db, "select count(*) from 雇员资料"), 0);
        QCOMPARE(count(*f.db, "select count(*) from 操作流程"), 0);
    }

    // A refused write takes its log line with it.
    void failedSaveRollsBackLog()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        seedOrganisation(*f.db);
        EmployeeRegister reg(*f.db);
        QVERIFY(reg.save(valid(1), true, nullptr));
        EmployeeInput gone = valid(5);  // nobody has number 5
        QVERIFY_THROWS_EXCEPTION(DbError, reg.save(gone, false, nullptr));
        QCOMPARE(log(*f.db), QStringList{"新增员工资料"});
    }

    // The delete guard: a row naming the employee in any of these document
    // columns keeps the employee; the list is written out here, not taken
    // from the area's registration, so a column dropped there shows.
    void deleteGuard_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        const char *const columns[][2] = {
            {"销售主表", "销售员"},           {"销售订单主表", "业务员"},     {"进货主表", "收货人编号"},
            {"进货退货主表", "经手人"},       {"销售退货主表", "经手人"},     {"仓库盘点主表", "点算员工"},
            {"产品组装主表", "经办员工"},     {"产品报损溢主表", "经办员工"}, {"产品拆分主表", "经办员工"},
            {"财_借贷业务", "经手人员"},      {"财_借贷结算表", "结算人员"},  {"财_客户挂账", "经手人员"},
            {"财_收支主表", "经手人"},        {"财_结账记录主表", "结算人员"},  {"财_转账业务", "经手人"},      {"仓库进仓主表", "仓管员"},
            {"仓库进仓主表", "送料员"},       {"仓库退料主表", "退料人"},     {"仓库退料主表", "经手人"},
            {"仓库领料主表", "领料人"},       {"仓库领料主表", "经手人"},     {"仓库领用主表", "仓管员"},
            {"仓库领用主表", "领用人"},       {"借货退还主表", "退料人员"},   {"借货退还主表", "经手人员"},
            {"加工回收主表", "员工号"},       {"加工回收主表", "经手人"},     {"员工考勤表", "工号"},
            {"Quenda_业务报价主表", "报价人员"}, {"Quenda_新机记录", "销售员"}, {"Quenda_新机记录", "调试员"},
            {"Quenda_返修管理", "接修人员"},  {"Quenda_返修管理", "送修员工"}, {"Quenda_返修管理", "经手人"},
            {"计件工资明细表", "工号"},       {"计件数据表", "工号"},         {"计奖数据表", "工号"},
            {"计工数据表", "雇员编号"},       {"计罚数据表", "工号"},
        };
        for (const auto &c : columns)
            QTest::newRow((QString::fromUtf8(c[0]) + "." + QString::fromUtf8(c[1])).toUtf8().constData())
                << QString::fromUtf8(c[0]) << QString::fromUtf8(c[1]);
    }
    void deleteGuard()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        test::TestDesktop desk;
        test::DocumentDb f;
        seedOrganisation(*f.db);
        EmployeeRegister reg(*f.db);
        QVERIFY(reg.save(valid(1), true, nullptr));
        QVERIFY(reg.save(valid(2), true, nullptr));
        // Another employee's number in the column stops nothing.
        f.db->exec("insert into " + table + " (" + column + ") values (2)");
        QVERIFY(!reg.usedBy(1));
        f.db->exec("insert into " + table + " (" + column + ") values (1)");
        const UsageColumn *hit = reg.usedBy(1);
        QVERIFY(hit);
        QCOMPARE(QString::fromUtf8(hit->table) + "." + QString::fromUtf8(hit->column), table + "." + column);
        QVERIFY(!reg.remove(1));
        QCOMPARE(count(*f.db, "select count(*) from 雇员资料 where 编号=1"), 1);
        QCOMPARE(log(*f.db).count("删除员工资料"), 0);
    }

    // Payroll rows, attendance hours and the rows where an operator's id
    // stands (a receipt's 经手人) don't keep an employee; the
    // employee's picture goes with it, so a later employee given the same
    // number does not show it.
    void deleteFreeEmployee()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        seedOrganisation(*f.db);
        EmployeeRegister reg(*f.db);
        QVERIFY(reg.save(valid(1), true, nullptr));
        f.db->exec("insert into 工资表 (员工编号,年份,月份) values (1,2026,3)");
        f.db->exec("insert into 雇员出勤工时表 (录入号,工号,类别) values (1,1,'正常')");
        // Operator 1's receipt and prepayment offset: those columns hold
        // operator ids, not employee numbers.
        f.db->exec("insert into 财_结账主表 (单号,经手人) values ('S1',1)");
        f.db->exec("insert into 财_客户预收 (单号,经手人员) values ('S1',1)");
        f.db->exec("insert into 图片库 (类别,图片编号) values ('雇员',1)");
        f.db->exec("insert into 图片库 (类别,图片编号) values ('客户',1)");
        QVERIFY(!reg.usedBy(1));
        QVERIFY(reg.remove(1));
        QCOMPARE(count(*f.db, "select count(*) from 雇员资料"), 0);
        QCOMPARE(count(*f.db, "select count(*) from 图片库 where 类别='雇员'"), 0);
        QCOMPARE(count(*f.db, "select count(*) from 图片库 where 类别='客户'"), 1);
        QCOMPARE(log(*f.db).last(), QString("删除员工资料"));
        QCOMPARE(reg.proposedNumber(), 1);
    }
};

TAVK_DB_TEST_CLASS(EmployeeRegisterTest)
#include "employee_register_test.moc"
