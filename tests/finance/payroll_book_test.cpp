// Wage records and the monthly payroll without their screens: a month of
// records for three employees worked out by hand, the month checks, a
// regeneration that replaces the month, refusals that write nothing, and
// two workstations at once.
#include "finance/payroll_book.h"
#include "finance/wage_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>
#include <QThread>

#include <atomic>

using namespace tavk;

namespace {

// Three current employees and one who has left, in two departments, with
// a piece-work process each side of 停用 and the wage items the month uses.
struct PayrollBookFixture : test::DocumentDb {
    test::TestDesktop desk;

    // The start of the books falls mid-month on purpose: March 2026 must be accepted as a whole
    // month although it began on the 15th, and February must be refused.
    PayrollBookFixture()
    {
        db->exec("update 基本资料 set 建账日期='2026-03-15'");
        db->exec("insert into 部门资料 (编号,部门名称,所属部门,shopid) values (21,'车间',0,1),(22,'包装',0,1)");
        // The four rows differ where a rule looks. 甲 has every kind of rate and fixed parts of
        // 3000 + 200 + 100; 乙 has 标志 0 and still gets a payroll row, so that flag is no condition;
        // 丙 has department 0, which piece work refuses; 丁 has 离职 1 but otherwise complete data, so
        // a refusal for him can come only from that flag.
        db->exec("insert into 雇员资料 (编号,名字,部门代码,工种代码,离职,标志,基本工资,特岗补贴,养老补贴,交通补贴,医疗补贴,其它补贴,"
                 "日薪,时薪,加班费) values "
                 "(1,'甲',21,5,0,1,3000,200,0,100,0,0,150.5,18,20),"
                 "(2,'乙',22,6,0,0,2000,0,0,0,0,0,100,12.5,15),"
                 "(3,'丙',0,0,0,1,1500,0,0,0,0,88.88,0,0,0),"
                 "(4,'丁',21,5,1,1,2500,0,0,0,0,0,90,10,12)");
        // Process 3 has a usable price of 1 and the same 工种代码 as the other two, so 停用 is the one
        // reason to refuse it.
        db->exec("insert into 工序价格 (编号,工序名称,工种代码,计件价格,停用) values (1,'缝边',21,0.125,0),(2,'熨烫',21,0.3333,0),"
                 "(3,'旧工序',21,1,1)");
        // Item 10 is a penalty of category 1 and item 11 a bonus of category 2. The refusal cases
        // cross the two to get an item that exists but doesn't belong to the entry.
        db->exec("insert into 工资项目表 (编号,类别,奖罚,项目,金额) values (10,1,0,'迟到',20),(11,2,1,'全勤',50)");
    }

    // Quantities and rates stay text, as typed into a box, so the same entry types can carry "八"
    // or an empty rate. The braces fill the entry by position, so the order must follow the entry
    // type's fields.
    static WorkEntry work(int employee, QDate day, int kind, const char *qty, const char *rate)
    {
        return {employee, day, kind, QString::fromUtf8(qty), QString::fromUtf8(rate)};
    }
    // Packs and pieces per pack are given apart; the stored 数量 is their product, so "3" and "12"
    // become 36.
    static PieceEntry piece(int employee, QDate day, int process, const char *packs, const char *perPack, const char *price)
    {
        return {employee, day, process, QString::fromUtf8(packs), QString::fromUtf8(perPack), QString::fromUtf8(price)};
    }
    // The flag decides between the bonus and the penalty table, and the category decides the unit:
    // category 3 is counted in 天, categories 1 and 2 in 次. The sixth field is left empty because
    // no test here depends on it.
    static ItemEntry item(bool bonus, int employee, QDate day, int category, int item, const char *qty, const char *amount)
    {
        return {bonus, employee, day, category, item, QString(), QString::fromUtf8(qty), QString::fromUtf8(amount)};
    }

    // Every row of the four record tables, the payroll and the log.
    QStringList written()
    {
        // Two equal snapshots mean no row was added or removed and no selected column changed. The
        // log is part of it, so a refusal that still writes a log line fails the comparison.
        QStringList out;
        // Each query sorts by its table's running number, because SQL promises no row order
        // without it and equal tables could then compare as different.
        for (const char *sql : {"select 录入单号,雇员编号,数量,工资 from 计工数据表 order by 编号",
                                "select 录入单号,工号,数量,单件工价 from 计件数据表 order by 编号",
                                "select 录入号,工号,数量,扣罚 from 计罚数据表 order by 编号",
                                "select 录入号,工号,数量,奖励 from 计奖数据表 order by 编号",
                                "select 录入号,工号,工时 from 雇员出勤工时表 order by 编号",
                                "select 员工编号,年份,月份,基本工资,计件工资,加班工资,扣发金额,奖金 from 工资表 order by 编号",
                                "select 操作流程 from 操作流程 order by 自动编号"}) {
            for (const QVariantList &row : db->select(sql).rows) {
                QStringList cells;
                for (const QVariant &cell : row)
                    cells << cell.toString();
                // A null cell turns into empty text here, so a snapshot can't tell null from an
                // empty string. Tests that care about null use empty() on a payroll row instead.
                out << cells.join('|');
            }
        }
        return out;
    }

    // The payroll row of one employee: the columns the net pay adds up.
    QVariantMap payRow(int year, int month, int employee)
    {
        const DbRows r = db->select("select * from 工资表 where 年份=:a and 月份=:b and 员工编号=:c",
                                    {{"a", year}, {"b", month}, {"c", employee}});
        QVariantMap m;
        // The map is filled only for exactly one row. No row and a duplicate both give an empty
        // map, so a test that relies on an empty map needs a row count beside it.
        if (r.size() == 1)
            for (int c = 0; c < r.columns.size(); ++c)
                m.insert(r.columns[c], r.rows[0][c]);
        return m;
    }
    static Money net(const QVariantMap &row)
    {
        // netPay asks for its columns by name through this function, so a database row and a map
        // written by hand go through the same sum. The lower-cased name is tried first and then
        // the name as given, because a database may fold column names.
        return PayrollBook::netPay([&](const QString &c) { return row.value(c.toLower(), row.value(c)); });
    }
    static Money cell(const QVariantMap &row, const char *c)
    {
        return Money::fromVariant(row.value(QString::fromUtf8(c).toLower(), row.value(QString::fromUtf8(c))));
    }
    static bool empty(const QVariantMap &row, const char *c)
    {
        // A column that isn't in the map counts as null too, so a misspelt name passes this test.
        return row.value(QString::fromUtf8(c).toLower(), row.value(QString::fromUtf8(c))).isNull();
    }

    // November's records, as the wage-entry screen enters them.
    void enterNovember()
    {
        // The records go in through WageBook rather than by SQL, so the payroll is worked out from
        // rows with the rounding and units that real entries get.
        WageBook book(*db);
        const QDate d(2026, 11, 5);
        book.enter(work(1, d, 1, "2", "150.5"));         // 2 days × 150.5 = 301
        book.enter(work(1, d.addDays(1), 3, "3.5", "20"));  // overtime 3.5 h × 20 = 70
        book.enter(piece(1, d, 1, "3", "12", "0.125"));  // 36 pieces × 0.125 = 4.5
        // The last day of the month, with the first day used for 乙 below: together they show that
        // both ends of November are counted.
        book.enter(piece(1, QDate(2026, 11, 30), 2, "10", "10", "0.3333"));  // 100 × 0.3333 = 33.33
        book.enter(item(true, 1, d, 2, 11, "1", "50"));  // bonus 50
        // Two days at the basic wage / 30 = 100 a day.
        book.enter(item(false, 1, d, 3, 3, "2", WageBook::dailyWage(Money(3000)).toString().toUtf8().constData()));
        book.enter(work(2, QDate(2026, 11, 1), 2, "8", "12.5"));  // 8 h × 12.5 = 100
        book.enter(item(false, 2, d, 1, 10, "1", "20"));       // penalty 20
        // Outside November: counted by the work date, not the entry date.
        book.enter(work(2, QDate(2026, 10, 31), 1, "1", "100"));
        // This row and the one of 31 October lie one day outside each end. Either one counted by
        // mistake would add 100 to 乙, giving 2180 instead of 2080.
        book.enter(work(2, QDate(2026, 12, 1), 1, "1", "100"));
    }
};

}  // namespace

// Every test builds its own fixture, so entry numbers start again at 1 and no test depends on the
// rows or the order of another.
class WageBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bad input, an employee who has left, items and processes that don't
    // fit: the box's message, and nothing written.
    void refusedEntriesWriteNothing_data()
    {
        // The number picks the branch of the switch in the test, so a new kind of entry needs a
        // value here and a case there.
        QTest::addColumn<int>("kind");  // 0 work, 1 piece, 2 penalty, 3 bonus, 4 attendance
        QTest::addColumn<int>("employee");
        QTest::addColumn<int>("code");  // work kind, process or item
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        // Each row spoils one thing and leaves the rest valid, so the message shows which check
        // refused it. A row with two faults would also test the order of the checks.
        QTest::newRow("work no employee") << 0 << 0 << 1 << "1" << "10" << "请选择雇员!";
        QTest::newRow("work employee who left") << 0 << 4 << 1 << "1" << "10" << "请选择雇员!";
        QTest::newRow("work hours not a number") << 0 << 1 << 2 << "八" << "10" << "请输入工作工时!";
        QTest::newRow("work hours negative") << 0 << 1 << 2 << "-1" << "10" << "请输入工作工时!";
        // The text is a positive number, but it becomes 0 at the precision the quantity is kept
        // in. The test for zero has to look at the rounded value, or a record of no hours would be
        // stored.
        QTest::newRow("work hours zero after rounding") << 0 << 1 << 2 << "0.001" << "10" << "请输入工作工时!";
        QTest::newRow("work rate empty") << 0 << 1 << 1 << "1" << "" << "请输入计工工值!";
        QTest::newRow("work rate negative") << 0 << 1 << 3 << "1" << "-20" << "请输入计工工值!";
        // A rate too large for its column must be caught before the insert, so the user gets the
        // box's message and not a database error.
        QTest::newRow("work rate beyond its column") << 0 << 1 << 1 << "1" << "1000000" << "请输入计工工值!";
        QTest::newRow("piece employee who left") << 1 << 4 << 1 << "1" << "0.125" << "请选择计件员工!";
        QTest::newRow("piece employee without department") << 1 << 3 << 1 << "1" << "0.125" << "请选择计件员工所属部门!";
        QTest::newRow("piece no process") << 1 << 1 << 0 << "1" << "0.125" << "请选择计件工序!";
        QTest::newRow("piece disabled process") << 1 << 1 << 3 << "1" << "1" << "请选择计件工序!";
        QTest::newRow("piece pieces not a number") << 1 << 1 << 1 << "x" << "0.125" << "请输入计件数量!";
        QTest::newRow("piece pieces negative") << 1 << 1 << 1 << "-5" << "0.125" << "请输入计件数量!";
        // A price of zero has its own message, unlike an empty or negative rate in day work, which
        // shares one message.
        QTest::newRow("piece price zero") << 1 << 1 << 1 << "5" << "0" << "工序价格有误,请重新输入!";
        QTest::newRow("penalty item of another category") << 2 << 1 << 11 << "1" << "20" << "请选择扣罚项目!";
        QTest::newRow("penalty quantity negative") << 2 << 1 << 10 << "-2" << "20" << "请输入扣罚数量!";
        QTest::newRow("penalty amount not a number") << 2 << 1 << 10 << "1" << "二十" << "请输入扣罚金额!";
        QTest::newRow("bonus employee who left") << 3 << 4 << 11 << "1" << "50" << "请选择雇员!";
        QTest::newRow("bonus quantity zero") << 3 << 1 << 11 << "0" << "50" << "请输入奖励数量!";
        // Attendance has no rate, so that column is left empty and the switch doesn't pass it on.
        QTest::newRow("attendance hours negative") << 4 << 1 << 0 << "-8" << "" << "请输入出勤工时数!";
    }
    void refusedEntriesWriteNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, employee);
        QFETCH(int, code);
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        PayrollBookFixture f;
        WageBook book(*f.db);
        // Taken after the fixture has filled its tables, so the comparison at the end sees only
        // what the entry did.
        const QStringList before = f.written();
        const QDate day(2026, 12, 10);
        try {
            switch (kind) {
            case 0: book.enter(WorkEntry{employee, day, code, quantity, rate}); break;
            // Pieces per pack are fixed at 2, so the quantity column stands for the packs: "-5"
            // makes -10 pieces and "x" makes no number at all.
            case 1: book.enter(PieceEntry{employee, day, code, quantity, QStringLiteral("2"), rate}); break;
            case 2: book.enter(ItemEntry{false, employee, day, 1, code, {}, quantity, rate}); break;
            case 3: book.enter(ItemEntry{true, employee, day, 2, code, {}, quantity, rate}); break;
            default: book.enter(AttendanceEntry{employee, day, QStringLiteral("正常"), quantity}); break;
            }
            // An accepted entry ends the test here. Without this line, a check that had gone
            // missing would show up only as a changed snapshot, or not at all if nothing was
            // written.
            QFAIL("entered");
        } catch (const WageEntryRefused &e) {
            QCOMPARE(e.refusal.message, message);
            // A message alone isn't enough; each refusal must also fill in its focus.
            QVERIFY(!e.refusal.focus.isEmpty());
        }
        QCOMPARE(f.written(), before);
    }

    // Entered rows: fresh entry numbers per table, the employee's
    // department and work type, the units of each kind, today's entry date,
    // the operator and the log line; a delete takes the row and logs it.
    void enteredRowsAndDelete()
    {
        PayrollBookFixture f;
        WageBook book(*f.db);
        const QDate day(2026, 12, 2);
        // The work date is 2 December while the fixture's today is the 13th, so the entry date
        // checked further down can't have been copied from the work date.
        QCOMPARE(book.enter(f.work(1, day, 1, "1.5", "150.5")).entryNo, 1);
        const WageEntered second = book.enter(f.work(1, day, 3, "2", "20"));
        QCOMPARE(second.entryNo, 2);
        QCOMPARE(second.name, QString("甲"));
        // 66.6667 is 乙's basic wage of 2000 / 30, kept to four decimals.
        book.enter(f.item(false, 2, day, 3, 3, "1", "66.6667"));
        book.enter(f.item(false, 2, day, 1, 10, "1", "20"));
        book.enter(f.item(true, 2, day, 2, 11, "1", "50"));
        // 乙 belongs to department 22 while process 1 carries 21. The stored row must show 22,
        // which proves that the department is taken from the employee and not from the process.
        book.enter(f.piece(2, day, 1, "3", "12", "0.125"));

        const DbRows w = f.db->select("select 部门,岗位,类别,单位,操作人员 from 计工数据表 order by 编号");
        QCOMPARE(w.value(0, "部门").toInt(), 21);
        QCOMPARE(w.value(0, "岗位").toInt(), 5);
        // Kind 1 is counted in days and kind 3, overtime, in hours. Both rows were entered for the
        // same employee, so the unit follows the kind alone.
        QCOMPARE(w.value(0, "单位").toString(), QString("天"));
        QCOMPARE(w.value(1, "单位").toString(), QString("小时"));
        QCOMPARE(w.value(1, "操作人员").toInt(), 1);
        // A half-open range covers the whole of today, whether or not the column keeps a time of
        // day.
        QCOMPARE(f.count("select count(*) from 计工数据表 where 输入日期>='2026-12-13' and 输入日期<'2026-12-14'"), 2);
        QCOMPARE(f.db->select("select 单位 from 计罚数据表 order by 编号").rows.value(0).value(0).toString(), QString("天"));
        QCOMPARE(f.db->select("select 单位 from 计罚数据表 order by 编号").rows.value(1).value(0).toString(), QString("次"));
        QCOMPARE(f.db->scalar("select 单位 from 计奖数据表").toString(), QString("次"));
        const DbRows p = f.db->select("select 单位1,单位2,数量,部门 from 计件数据表");
        QCOMPARE(Money::fromVariant(p.value(0, "数量")), Money(36));
        QCOMPARE(p.value(0, "部门").toInt(), 22);
        // Both penalties of 乙 leave the same text whatever their category, so the count is 2.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='录入扣罚工资-乙'"), 2);
        QCOMPARE(WageBook::dailyWage(Money(1000)), test::M("33.3333"));

        const int id = f.db->scalar("select min(编号) from 计工数据表").toInt();
        QVERIFY(book.remove(WageRecordKind::Work, id));
        // Deleting the same row again reports false, and the single log line counted below shows
        // that a delete that found nothing isn't logged.
        QVERIFY(!book.remove(WageRecordKind::Work, id));
        QCOMPARE(f.count("select count(*) from 计工数据表"), 1);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='删除计工工资-甲'"), 1);
    }

    // An employee marked as left by another workstation while his entry is
    // on the way: the entry is refused inside its transaction.
    void employeeLeavesMeanwhile()
    {
        PayrollBookFixture f;
        DbPtr other = test::secondConnection(*f.db);
        const WorkEntry e = f.work(2, QDate(2026, 12, 1), 1, "1", "100");
        // The check finds nothing wrong while 乙 is still employed. The refusal that follows
        // therefore comes from looking at the employee again during the entry, not from the
        // entry's own values.
        QVERIFY(!WageBook(*f.db).check(e));
        // Only PostgreSQL runs the real race. Elsewhere the change is finished first, which still
        // shows that enter doesn't trust an earlier check.
        if (!f.db->isPostgres()) {
            other->exec("update 雇员资料 set 离职=1 where 编号=2");
            QVERIFY_THROWS_EXCEPTION(WageEntryRefused, WageBook(*f.db).enter(e));
            QCOMPARE(f.count("select count(*) from 计工数据表"), 0);
            return;
        }
        const DbParams params = f.db->params();
        // Written by the thread and read here while it runs, hence atomic. The text beside it is a
        // plain string and may be read only after the thread has been waited for.
        std::atomic<int> outcome{0};  // 1 refused, 2 entered, 3 another error
        QString why;
        std::unique_ptr<QThread> entering;
        {
            // The update stays uncommitted inside this block, so its row lock is held while the
            // other thread tries to enter a record for the same employee.
            Transaction tx(*other);
            other->exec("update 雇员资料 set 离职=1 where 编号=2");
            entering.reset(QThread::create([&] {
                try {
                    // The thread opens a connection of its own, under its own name, from
                    // parameters copied beforehand; it must not share the connection this test
                    // goes on using.
                    DbPtr db = Db::open(QStringLiteral("wage_entry_waits"), params);
                    WageBook(*db).enter(e);
                    outcome = 2;
                } catch (const WageEntryRefused &r) {
                    why = r.message();
                    outcome = 1;
                } catch (const std::exception &r) {
                    why = QString::fromUtf8(r.what());
                    outcome = 3;
                }
            }));
            entering->start();
            // Waits until some connection to this database is blocked by a lock. Committing
            // earlier could let the thread start after the change, and the test would then pass
            // without the two ever having met.
            QTRY_VERIFY_WITH_TIMEOUT(f.db->scalar("select count(*) from pg_stat_activity where wait_event_type='Lock' "
                                                  "and datname=current_database()")
                                             .toInt() > 0,
                                     20000);
            // Still undecided: the entry has neither gone in with the old state of the employee
            // nor failed for another reason.
            QCOMPARE(outcome.load(), 0);
            // The commit frees the row, and the entry goes on and has to see 离职 as 1.
            tx.commit();
        }
        // After this the thread has ended, so its text can be read and the locals it refers to may
        // go out of scope.
        QVERIFY(entering->wait(20000));
        QVERIFY2(outcome == 1, qPrintable(why));
        QCOMPARE(why, QString("请选择雇员!"));
        QCOMPARE(f.count("select count(*) from 计工数据表"), 0);
    }
};

// generate fills a month that has no rows yet, regenerate replaces one, and both take a record by
// its work date and an employee's fixed parts as they stand at that moment.
class PayrollBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // November for three employees, worked out by hand:
    //   甲: fixed 3000+200+100; day work 2 × 150.5 + overtime 3.5 × 20 = 371;
    //       piece work 36 × 0.125 + 100 × 0.3333 = 37.83; bonus 50;
    //       two days' deduction at 3000 / 30 = 200 → 3558.83
    //   乙: fixed 2000; 8 h × 12.5 = 100 (the records of 31 October and
    //       1 December are not November's); penalty 20 → 2080
    //   丙: fixed 1500 + other 88.88, no records (empty columns) → 1588.88
    //   丁 has left: no row, though he has a record.
    void monthWorkedOutByHand()
    {
        PayrollBookFixture f;
        f.enterNovember();
        // Written by SQL because WageBook refuses an entry for someone who has left. It shows that
        // a record in the month isn't enough to give 丁 a payroll row.
        f.db->exec("insert into 计奖数据表 (录入号,工号,类别,项目,数量,单位,奖励,奖励日期) values (9,4,2,11,1,'次',50,'2026-11-03')");
        PayrollBook book(*f.db);
        QCOMPARE(book.generate(2026, 11), 3);
        QCOMPARE(f.count("select count(*) from 工资表"), 3);
        QVERIFY(f.payRow(2026, 11, 4).isEmpty());

        const QVariantMap a = f.payRow(2026, 11, 1);
        QCOMPARE(f.cell(a, "基本工资"), Money(3000));
        QCOMPARE(f.cell(a, "特岗补贴"), Money(200));
        QCOMPARE(f.cell(a, "交通补贴"), Money(100));
        // Day work, hourly work and overtime all end up in this one column, here 301 + 70.
        QCOMPARE(f.cell(a, "加班工资"), Money(371));
        // Each record is rounded to what it pays before the sum: 4.5 + 33.33.
        QCOMPARE(f.cell(a, "计件工资"), test::M("37.83"));
        QCOMPARE(f.cell(a, "奖金"), Money(50));
        QCOMPARE(f.cell(a, "扣发金额"), Money(200));
        QCOMPARE(f.net(a), test::M("3558.83"));

        const QVariantMap b = f.payRow(2026, 11, 2);
        QCOMPARE(f.cell(b, "加班工资"), Money(100));
        QCOMPARE(f.cell(b, "扣发金额"), Money(20));
        // No records of a kind leaves the column null, not 0, and the net pay on the next line
        // shows that null adds nothing.
        QVERIFY(f.empty(b, "计件工资"));
        QCOMPARE(f.net(b), Money(2080));

        const QVariantMap c = f.payRow(2026, 11, 3);
        QVERIFY(f.empty(c, "加班工资") && f.empty(c, "计件工资") && f.empty(c, "奖金") && f.empty(c, "扣发金额"));
        QCOMPARE(f.net(c), test::M("1588.88"));

        // The net pay of the example in the house's notes.
        const QVariantMap example = {{"基本工资", 3000}, {"特岗补贴", 200}, {"交通补贴", 100}, {"加班工资", 150},
                                     {"计件工资", 800},  {"奖金", 50},      {"扣发金额", 120}};
        // No database row is involved: 3000 + 200 + 100 + 150 + 800 + 50 - 120 = 4180. The columns
        // left out of the map count as nothing.
        QCOMPARE(f.net(example), Money(4180));
    }

    // Generating a month that is there is refused and changes nothing;
    // regenerating replaces it with the records and fixed parts of now.
    void regenerateReplacesTheMonth()
    {
        PayrollBookFixture f;
        f.enterNovember();
        PayrollBook book(*f.db);
        book.generate(2026, 11);
        const QStringList once = f.written();
        try {
            book.generate(2026, 11);
            QFAIL("generated twice");
        } catch (const PayrollRefused &e) {
            QCOMPARE(e.message(), QString("所选月份工资数据已统计!-操作取消"));
        }
        QCOMPARE(f.written(), once);

        // The three changes each leave their own trace. This bonus adds 2 × 50 to 乙, the raise
        // below adds another 100, and 丙 drops out, so 2080 becomes 2280 and three rows become two.
        WageBook(*f.db).enter(f.item(true, 2, QDate(2026, 11, 20), 2, 11, "2", "50"));
        f.db->exec("update 雇员资料 set 基本工资=2100 where 编号=2");
        f.db->exec("update 雇员资料 set 离职=1 where 编号=3");
        QCOMPARE(book.regenerate(2026, 11), 2);
        QCOMPARE(f.count("select count(*) from 工资表 where 年份=2026 and 月份=11"), 2);
        QCOMPARE(f.net(f.payRow(2026, 11, 2)), Money(2280));
        // Nothing about 甲 was touched, so his row is written anew with the same result.
        QCOMPARE(f.net(f.payRow(2026, 11, 1)), test::M("3558.83"));
        QVERIFY(f.payRow(2026, 11, 3).isEmpty());

        // Another month is its own.
        QCOMPARE(book.generate(2026, 10), 2);
        // October takes the raised wage, although the raise came later: 2100 + 100 for the record
        // of 31 October.
        QCOMPARE(f.net(f.payRow(2026, 10, 2)), Money(2200));
        // Two rows for each month, so generating October left November alone.
        QCOMPARE(f.count("select count(*) from 工资表"), 4);
    }

    // The month against today (13 December 2026) and the start of the
    // books (15 March 2026); a refused generation writes nothing.
    void monthChecks_data()
    {
        // An empty message stands for a month that is allowed.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("forPrint");
        QTest::addColumn<QString>("message");
        const QString notDue = "所选月份不正确,还未到结算月份!-操作取消";
        const QString early = "所选月份不能小于建账日期!-操作取消";
        // January is a smaller month number than December, so this fails if the month is compared
        // without its year. The row for December 2025 tests the same thing at the other end.
        QTest::newRow("next year") << 2027 << 1 << false << notDue;
        QTest::newRow("current month generated") << 2026 << 12 << false << "";
        // The month that is still running may be generated but not printed; the flag is the only
        // difference from the row above.
        QTest::newRow("current month printed") << 2026 << 12 << true << notDue;
        QTest::newRow("last month printed") << 2026 << 11 << true << "";
        QTest::newRow("month of the start") << 2026 << 3 << false << "";
        QTest::newRow("before the start") << 2026 << 2 << false << early;
        QTest::newRow("year before the start") << 2025 << 12 << false << early;
    }
    void monthChecks()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, forPrint);
        QFETCH(QString, message);
        PayrollBookFixture f;
        PayrollBook book(*f.db);
        QCOMPARE(book.monthRefusal(year, month, forPrint).value_or(QString()), message);
        // Only the refusals that don't depend on printing are tried on generate, which would
        // accept the current month.
        if (!message.isEmpty() && !forPrint) {
            QVERIFY_THROWS_EXCEPTION(PayrollRefused, book.generate(year, month));
            QCOMPARE(f.count("select count(*) from 工资表"), 0);
        }
    }

    // The payroll years list gets the current year once.
    void yearRow()
    {
        PayrollBookFixture f;
        PayrollBook book(*f.db);
        book.ensureYearRow();
        book.ensureYearRow();
        // The second call has to find the row of the first, so the count stays at 1. The row must
        // also carry a 删除 other than 0.
        QCOMPARE(f.count("select count(*) from 公共数据表 where 类别=16 and 类别名字='2026年' and 删除<>0"), 1);
    }

    // Two workstations generate the same month at once: one writes it, the
    // other is refused and the month has one row per employee.
    void twoWorkstationsGenerate()
    {
        PayrollBookFixture f;
        DbPtr other = test::secondConnection(*f.db);
        if (!f.db->isPostgres()) {
            // No wage records are entered in this test, so the three rows hold the fixed parts
            // only; the count is what matters.
            PayrollBook(*other).generate(2026, 11);
            QVERIFY_THROWS_EXCEPTION(PayrollRefused, PayrollBook(*f.db).generate(2026, 11));
            QCOMPARE(f.count("select count(*) from 工资表"), 3);
            return;
        }
        const DbParams params = f.db->params();
        std::atomic<int> outcome{0};  // 1 refused, 2 generated, 3 another error
        QString why;
        std::unique_ptr<QThread> second;
        {
            // generate runs inside this open transaction, so its rows and locks stay pending until
            // the commit below. The second workstation thus meets a month that is written but not
            // yet visible to it.
            Transaction tx(*other);
            PayrollBook(*other).generate(2026, 11);
            second.reset(QThread::create([&] {
                try {
                    DbPtr db = Db::open(QStringLiteral("payroll_generate_waits"), params);
                    // The date is handed over here, while the other books in these tests are made
                    // without one. It is the day the fixture treats as today, so November counts
                    // as over in the thread too.
                    PayrollBook(*db, QDate(2026, 12, 13)).generate(2026, 11);
                    outcome = 2;
                } catch (const PayrollRefused &e) {
                    why = e.message();
                    outcome = 1;
                } catch (const std::exception &e) {
                    why = QString::fromUtf8(e.what());
                    outcome = 3;
                }
            }));
            second->start();
            // The second generation must be seen waiting before the first commits; otherwise it
            // could simply find a finished month, which is the easy case.
            QTRY_VERIFY_WITH_TIMEOUT(f.db->scalar("select count(*) from pg_stat_activity where wait_event_type='Lock' "
                                                  "and datname=current_database()")
                                             .toInt() > 0,
                                     20000);
            QCOMPARE(outcome.load(), 0);
            tx.commit();
        }
        QVERIFY(second->wait(20000));
        QVERIFY2(outcome == 1, qPrintable(why));
        // The loser gets the same message as someone who generates a finished month, not a
        // database error about duplicate rows.
        QCOMPARE(why, QString("所选月份工资数据已统计!-操作取消"));
        // Two generations that both went through would leave six rows.
        QCOMPARE(f.count("select count(*) from 工资表"), 3);
    }
};

// The classes have Q_OBJECT inside a .cpp file, so the generated .moc has to be included after
// them, at the end of the file.
TAVK_DB_TEST_CLASS(WageBookTest)
TAVK_DB_TEST_CLASS(PayrollBookTest)
#include "payroll_book_test.moc"
