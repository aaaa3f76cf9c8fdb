// Wage items and piece-work processes without their screen: the system
// items, the in-use guards, the checks, and one transaction per change.
#include "finance/piece_work_processes.h"
#include "finance/wage_item_register.h"
#include "platform/db.h"
#include "platform/money.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

// The id keeps its default, so saving the result adds a new item; a test that means an existing
// item sets id afterwards. The amount stays text, so input such as 一百 can reach check().
WageItemInput item(bool bonus, int category, const QString &name, const QString &amount)
{
    WageItemInput in;
    in.bonus = bonus;
    in.category = category;
    in.name = name;
    in.amount = amount;
    return in;
}

int wageCount(Db &db, const QString &sql) { return db.scalar(sql).toInt(); }

}  // namespace

// Each test builds its own desktop, database and register, so the counts and log lines it compares
// come from its own steps on top of the fixture's rows.
class WageItemRegisterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The checks in their order, per kind; 0 is an accepted amount.
    void checks_data()
    {
        // Qt Test runs checks() once for each row added here. Column names and types must match
        // the QFETCH lines there.
        QTest::addColumn<bool>("bonus");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("penalty ok, amount 0") << false << 1 << "迟到" << "0" << "";
        QTest::newRow("bonus ok") << true << 2 << "全勤" << "100" << "";
        QTest::newRow("penalty no category") << false << 0 << "迟到" << "5" << "请选择扣罚类别！";
        // The category has to fit the kind: 1 passes for a penalty and 2 for a bonus, and a
        // mismatch is refused like a missing category.
        QTest::newRow("penalty under a bonus category") << false << 2 << "迟到" << "5" << "请选择扣罚类别！";
        QTest::newRow("bonus under a penalty category") << true << 1 << "全勤" << "5" << "请选择奖金类别！";
        QTest::newRow("penalty no name") << false << 1 << " " << "5" << "请输入扣罚项目！";
        QTest::newRow("bonus no name") << true << 2 << "" << "5" << "请输入奖金项目！";
        QTest::newRow("penalty negative") << false << 1 << "迟到" << "-1" << "请输入扣罚金额！";
        QTest::newRow("bonus not a number") << true << 2 << "全勤" << "一百" << "请输入奖金金额！";
        QTest::newRow("name too long") << true << 2 << QString(31, 'x') << "1" << "项目名称太长";
    }
    void checks()
    {
        QFETCH(bool, bonus);
        QFETCH(int, category);
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::DocumentDb f;
        WageItemRegister reg(*f.db);
        const auto why = reg.check(item(bonus, category, name, amount));
        // Accepted input gives no refusal, which becomes an empty string here. A refusal is cut to
        // the length of the expected message, so "项目名称太长" is matched as an opening and any text
        // after it isn't compared.
        QCOMPARE(why ? why->message.left(message.size()) : QString(), message);
    }

    // Saved and deleted with their log lines; an item made here is not
    // system data, so it can be deleted again.
    void saveModifyDelete()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        WageItemRegister reg(*f.db);
        const int id = reg.save(item(true, 2, "全勤", "100.5"));
        QVERIFY(id > 3);
        DbRows r = f.db->select("select 奖罚,类别,金额,删除 from 工资项目表 where 编号=" + QString::number(id));
        QVERIFY(r.value(0, "奖罚").toInt() != 0);
        QCOMPARE(Money::fromVariant(r.value(0, "金额")), Money::parse("100.5").value());
        QVERIFY(r.value(0, "删除").toInt() != 0);

        WageItemInput changed = item(true, 2, "满勤", "120");
        changed.id = id;
        // With the id set, save() updates that row and returns the same number instead of adding a
        // second item.
        QCOMPARE(reg.save(changed), id);
        QCOMPARE(f.db->scalar("select 项目 from 工资项目表 where 编号=" + QString::number(id)).toString(), QString("满勤"));

        QVERIFY(!reg.mayDelete(id, true));
        QVERIFY(reg.remove(id, true));
        QCOMPARE(wageCount(*f.db, "select count(*) from 工资项目表 where 编号=" + QString::number(id)), 0);
        QStringList log;
        for (const auto &row : f.db->select("select 操作流程 from 操作流程 order by 自动编号").rows)
            log << row.value(0).toString();
        // Adding and changing log the same text, so two saves and one delete give these three
        // lines. Comparing the whole list also catches a step that logs twice or not at all.
        QCOMPARE(log, (QStringList{"更新奖励工资项目", "更新奖励工资项目", "删除奖励工资项目"}));
    }

    // The day deduction (penalty item 3) can be neither changed nor
    // deleted; a system item (删除 0) can be changed, not deleted; an item a
    // record names can't be deleted.
    void guards()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        WageItemRegister reg(*f.db);
        const QString system = "系统数据,不能删除或修改！";
        // value_or() turns a missing refusal into an empty message, so the comparison fails with
        // both texts shown instead of reading an empty optional.
        QCOMPARE(reg.mayModify(3, false).value_or(WageRefusal{}).message, system);
        WageItemInput day = item(false, 3, "扣日工资", "0");
        day.id = 3;
        QCOMPARE(reg.check(day).value_or(WageRefusal{}).message, system);
        // Even with its system flag cleared.
        f.db->exec("update 工资项目表 set 删除=1 where 编号=3");
        // The flag now allows deletion and the refusal stays, so item 3 is protected by its number
        // and not by 删除.
        QCOMPARE(reg.mayDelete(3, false).value_or(WageRefusal{}).message, system);
        QVERIFY(!reg.remove(3, false));

        const int fixed = reg.save(item(false, 1, "迟到", "10"));
        // save() stores a nonzero 删除, so the flag is cleared by SQL to get a system item with an
        // ordinary number.
        f.db->exec("update 工资项目表 set 删除=0 where 编号=" + QString::number(fixed));
        WageItemInput change = item(false, 1, "迟到早退", "10");
        change.id = fixed;
        QVERIFY(!reg.check(change));
        QCOMPARE(reg.mayDelete(fixed, false).value_or(WageRefusal{}).message, system);

        const int used = reg.save(item(false, 1, "旷工", "50"));
        // 项目 holds the item's number, which ties the record to the item. Penalty records are in
        // 计罚数据表 and bonus records in 计奖数据表, so each kind needs its own insert to be in use.
        f.db->exec("insert into 计罚数据表 (录入号,工号,项目,数量,扣罚) values (1,1," + QString::number(used) + ",1,50)");
        QCOMPARE(reg.mayDelete(used, false).value_or(WageRefusal{}).message, QString("本条记录已产生数据,不能更改或删除!"));
        // remove() applies the guard itself, so a caller that skips mayDelete() still can't delete
        // a used item.
        QVERIFY(!reg.remove(used, false));
        const int bonus = reg.save(item(true, 2, "全勤", "50"));
        f.db->exec("insert into 计奖数据表 (录入号,工号,项目,数量,奖励) values (1,1," + QString::number(bonus) + ",1,50)");
        QVERIFY(reg.mayDelete(bonus, true));
        // The day deduction and the three items saved here make 4: the refused removals took no
        // row away, and check() added none.
        QCOMPARE(wageCount(*f.db, "select count(*) from 工资项目表"), 4);
    }
};

class PieceWorkProcessesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("department");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok, price 0") << "裁剪" << 2 << "0" << "";
        QTest::newRow("no name") << "" << 2 << "1" << "请输入计件数据项目名称！";
        QTest::newRow("no department") << "裁剪" << 0 << "1" << "请输入所属工种！";
        // 99 is refused like 0, so the number must belong to an existing department; 2 passes
        // above because the fixture has it.
        QTest::newRow("unknown department") << "裁剪" << 99 << "1" << "请输入所属工种！";
        QTest::newRow("price empty") << "裁剪" << 2 << "" << "请输入工序金额！";
        // This is one step of the fourth decimal below zero; rounding to two decimals before the
        // check would let it through as 0.
        QTest::newRow("price negative") << "裁剪" << 2 << "-0.0001" << "请输入工序金额！";
        QTest::newRow("price too big") << "裁剪" << 2 << "1000000" << "请输入工序金额！";
        QTest::newRow("name too long") << QString(41, 'x') << 2 << "1" << "工序名称太长";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(int, department);
        QFETCH(QString, price);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::DocumentDb f;
        PieceWorkProcesses reg(*f.db);
        ProcessInput in;
        in.name = name;
        in.departmentId = department;
        in.price = price;
        const auto why = reg.check(in);
        QCOMPARE(why ? why->message.left(message.size()) : QString(), message);
    }

    // Four decimals kept; a process a piece-work record names can be
    // changed but not deleted.
    void saveAndGuard()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        PieceWorkProcesses reg(*f.db);
        ProcessInput in;
        in.name = "缝纫";
        in.departmentId = 2;
        in.price = "0.1234";
        // Keeping the returned number in the input makes the later save(in) a change of this row.
        in.id = reg.save(in);
        QCOMPARE(Money::fromVariant(f.db->scalar("select 计件价格 from 工序价格 where 编号=" + QString::number(in.id))),
                 Money::parse("0.1234").value());
        f.db->exec("insert into 计件数据表 (录入单号,工号,工序,数量,单件工价) values (1,1," + QString::number(in.id) + ",10,0.1234)");
        in.price = "0.2";
        QCOMPARE(reg.save(in), in.id);
        QCOMPARE(reg.mayDelete(in.id).value_or(WageRefusal{}).message, QString("本条记录已产生数据,不能更改或删除!"));
        QVERIFY(!reg.remove(in.id));
        // With the record gone the same remove() succeeds, so the guard looks at the records
        // present now, not at past use.
        f.db->exec("delete from 计件数据表");
        QVERIFY(reg.remove(in.id));
        QCOMPARE(wageCount(*f.db, "select count(*) from 工序价格"), 0);
        // remove() ran twice and was refused once, so a single line shows that the refused call
        // logged nothing.
        QCOMPARE(wageCount(*f.db, "select count(*) from 操作流程 where 操作流程='删除计件工序项目'"), 1);
    }
};

TAVK_DB_TEST_CLASS(WageItemRegisterTest)
TAVK_DB_TEST_CLASS(PieceWorkProcessesTest)
#include "wage_items_register_test.moc"
