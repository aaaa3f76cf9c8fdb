// The wage-entry and payroll screens driven as a user does: records
// entered for a chosen employee, a refused entry that writes nothing, a
// delete, the lists' search and print; a month generated, regenerated and
// printed; and the attendance screens closing.
#include "core/shell/main_window.h"
#include "finance/attendance_screens.h"
#include "finance/finance_screens.h"
#include "finance/payroll_screen.h"
#include "finance/wage_entry_screen.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "tests/common/document_fixture.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// The database, the desktop that answers message boxes, the main window and a printer that only
// records its jobs. A test creates this first and its screens afterwards, so the screens are gone
// before the window they use.
struct PayrollScreensFixture : test::DocumentDb {
    test::TestDesktop desk;
    MainWindow mainfrm;
    // Shared with the main window, so the tests can read the jobs that the screens print through
    // it.
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    PayrollScreensFixture()
    {
        // Set after init() has reset the session; a reset later on would lose it.
        session().gCompanyName = "好运商行";
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        // The books start on 1 January, so no month of 2026 is refused for being too early.
        db->exec("update 基本资料 set 建账日期='2026-01-01'");
        db->exec("insert into 部门资料 (编号,部门名称,所属部门,shopid) values (21,'车间',2,1),(22,'包装',2,1)");
        db->exec("insert into 雇员资料 (编号,名字,部门代码,离职,标志,基本工资,特岗补贴,日薪,时薪,加班费,银行账户,开户人) values "
                 "(1,'甲',21,0,1,3000,200,150.5,18,20,'6222001','甲'),(2,'乙',22,0,1,2000,0,100,12.5,15,'6222002','乙'),"
                 "(4,'丁',21,1,1,2500,0,90,10,12,'','')");
        // One process for each department, so the list offered to an employee shows by its length
        // whether it was filtered.
        db->exec("insert into 工序价格 (编号,工序名称,工种代码,计件价格,助记码,停用) values (1,'缝边',21,0.125,'FB',0),"
                 "(2,'装箱',22,0.5,'ZX',0)");
    }
    // The destructor's body runs before the members are destroyed, so the global pointer is
    // cleared while the window still exists and never dangles into the next test.
    ~PayrollScreensFixture() { setMainfrm(nullptr); }

    // The reference points into the device's list of jobs, so read it before the next print.
    const PrintJob &lastJob() { return device->jobs.last().job; }
    static QString variable(const PrintJob &job, const char *name)
    {
        for (const ReportVariable &v : job.variables)
            if (v.name == QString::fromUtf8(name))
                return v.value;
        // A variable the job doesn't have must not look like one that is present but empty.
        return QStringLiteral("(none)");
    }
};

// The user searches by name and the list lands on the employee.
void chooseEmployee(WageEntryScreen &w, const QString &name)
{
    w.r3->click();
    w.E_search->setText(name);
    // setText doesn't emit textEdited, which Qt sends only for typing, so the signal is sent by
    // hand.
    Q_EMIT w.E_search->textEdited(name);
    QVERIFY(w.qe->isOpen() && w.qe->recordCount() >= 1);
    // A search may find more than one employee; this puts the cursor on the exact name before the
    // choice is taken.
    QVERIFY(w.qe->locate(QStringLiteral("名字"), name));
    w.employeeChosen();
}

void chooseIn(QComboBox *box, const QString &text)
{
    int i = -1;
    // The texts are trimmed before comparing because entries may be padded with blanks, which
    // findText would not match. If a text occurs twice, the last one is taken.
    for (int r = 0; r < box->count(); ++r)
        if (box->itemText(r).trimmed() == text)
            i = r;
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // Changing the index in code doesn't emit activated; only a user's choice does, so it is sent
    // here as well.
    Q_EMIT box->activated(i);
}

}  // namespace

class PayrollScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function, so nothing of an earlier test's session
    // carries over.
    void init() { resetSession(); }

    // Piece work, day work and a day deduction entered for 甲; a refused
    // entry writes nothing; the lists show today's entries with their
    // totals; a delete asks, logs and lists again.
    void wageEntry()
    {
        PayrollScreensFixture f;
        WageEntryScreen w;
        w.show();
        QCOMPARE(w.PageControl1->currentIndex(), int(WageEntryScreen::PieceTab));
        QVERIFY(!w.qe->isOpen() || w.qe->isEmpty());

        // Piece work: the department's processes are offered.
        chooseEmployee(w, "甲");
        QCOMPARE(w.p_name->text(), QString("甲"));
        // Only 缝边 belongs to department 21; 装箱 of department 22 must not be offered.
        QCOMPARE(w.p_process->count(), 1);
        chooseIn(w.p_process, "缝边");
        QCOMPARE(w.p_price->text(), QString("0.125"));
        w.p_packs->setText("3");
        w.p_perPack->setText("12");
        QCOMPARE(w.p_pieces->text(), QString("36"));
        // The expected box is announced before the click, because it appears while the click is
        // still being handled.
        f.desk.messages().expectInformation("录入计件工资-甲成功！");
        w.lists[WageEntryScreen::PieceTab].enter->click();
        QCOMPARE(f.count("select count(*) from 计件数据表 where 工号=1 and 数量=36"), 1);
        QCOMPARE(w.lists[WageEntryScreen::PieceTab].q->recordCount(), 1);
        // 36 × 0.125 = 4.50.
        QCOMPARE(w.lists[WageEntryScreen::PieceTab].total->text(), QString("￥4.50"));
        // A successful entry clears the employee, so the next record can't go to the same person
        // by oversight, and each entry below chooses him again.
        QVERIFY(w.p_name->text().isEmpty());

        // Day work: the rate comes from the employee; hours that are no
        // number are refused and nothing is written.
        w.PageControl1->setCurrentIndex(WageEntryScreen::WorkTab);
        chooseEmployee(w, "甲");
        QCOMPARE(w.w_rate->text(), QString("150.5"));
        // This date comes back in the question asked before the record is deleted.
        w.w_date->setDate(QDate(2026, 12, 10));
        w.w_qty->setText("两天");
        f.desk.messages().expectInformation("请输入工作工时!");
        w.lists[WageEntryScreen::WorkTab].enter->click();
        QCOMPARE(f.count("select count(*) from 计工数据表"), 0);
        // Only the hours are corrected after the refusal, so the refused entry must have left the
        // employee, date and rate in place.
        w.w_qty->setText("2");
        QCOMPARE(w.w_pay->text(), QString("￥301.00"));
        f.desk.messages().expectInformation("录入计工工资-甲成功！");
        w.lists[WageEntryScreen::WorkTab].enter->click();
        // The column 工资 holds the rate for one day, not the 301 paid; the list multiplies it by
        // the quantity.
        QCOMPARE(f.money("select 工资 from 计工数据表 where 雇员编号=1"), test::M("150.5"));
        QCOMPARE(w.lists[WageEntryScreen::WorkTab].total->text(), QString("￥301.00"));

        // A changed kind leaves the rate at 0 until the employee is chosen.
        chooseEmployee(w, "甲");
        w.w_k3->click();
        w.w_qty->setText("3");
        f.desk.messages().expectInformation("请输入计工工值!");
        w.lists[WageEntryScreen::WorkTab].enter->click();
        // The refused overtime adds nothing, so only the day work is there.
        QCOMPARE(f.count("select count(*) from 计工数据表"), 1);

        // A day deduction: the basic wage / 30 a day, counted in days.
        w.PageControl1->setCurrentIndex(WageEntryScreen::PenaltyTab);
        chooseEmployee(w, "甲");
        chooseIn(w.f.category, "事假扣薪");
        chooseIn(w.f.item, "扣日工资");
        // 3000 / 30, shown with the four decimals of a daily wage so that a fraction isn't lost
        // before it is multiplied.
        QCOMPARE(w.f.amount->text(), QString("100.0000"));
        w.f.qty->setText("2");
        f.desk.messages().expectInformation("录入扣罚工资-甲成功！");
        w.lists[WageEntryScreen::PenaltyTab].enter->click();
        QCOMPARE(f.db->scalar("select 单位 from 计罚数据表").toString(), QString("天"));
        QCOMPARE(w.lists[WageEntryScreen::PenaltyTab].total->text(), QString("￥200.00"));

        // Delete the day work.
        f.desk.messages().expectQuestion("是否删除雇员-甲2026-12-10 的计日工资数据吗?", true).expectInformation("数据删除成功！");
        // The penalty tab is still in front, but each list's button acts on its own list, so the
        // day work is deleted. The question and the success message must come in that order.
        w.lists[WageEntryScreen::WorkTab].remove->click();
        QCOMPARE(f.count("select count(*) from 计工数据表"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='删除计工工资-甲'"), 1);
        QCOMPARE(w.lists[WageEntryScreen::WorkTab].q->recordCount(), 0);
    }

    // The lists' search by the record's date or the entry date, the date
    // check, and the print that hands over all four lists.
    void wageListsSearchAndPrint()
    {
        PayrollScreensFixture f;
        // The first record was made in November and entered in December, so the two kinds of date
        // search give different results; the second has the same day for both.
        f.db->exec("insert into 计件数据表 (录入单号,输入日期,日期,工号,部门,工序,数量,单件工价,单位1,单位2) values "
                   "(1,'2026-12-01','2026-11-28',1,21,1,100,0.125,10,10),(2,'2026-12-02','2026-12-02',2,22,2,10,0.5,1,10)");
        WageEntryScreen w;
        w.show();
        WageEntryScreen::RecordList &l = w.lists[WageEntryScreen::PieceTab];
        QCOMPARE(l.q->recordCount(), 0);  // nothing entered today
        l.from->setDate(QDate(2026, 12, 1));
        l.to->setDate(QDate(2026, 12, 13));
        // The first search goes by the record's own date, so the one of 28 November falls outside
        // 1 to 13 December.
        w.queryClick(WageEntryScreen::PieceTab);
        QCOMPARE(l.q->recordCount(), 1);  // produced on 12-02
        l.byEntryDate->click();
        w.queryClick(WageEntryScreen::PieceTab);
        QCOMPARE(l.q->recordCount(), 2);
        // 100 × 0.125 + 10 × 0.5 = 12.50 + 5.00.
        QCOMPARE(l.total->text(), QString("￥17.50"));
        l.byDepartment->click();
        // The department narrows the dates already chosen rather than replacing them: of the two
        // records only 乙's is left.
        l.search->setText("包装");
        w.queryClick(WageEntryScreen::PieceTab);
        QCOMPARE(l.q->recordCount(), 1);

        l.to->setDate(QDate(2026, 11, 30));
        f.desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
        w.queryClick(WageEntryScreen::PieceTab);
        // A refused search leaves the earlier result standing instead of emptying the list.
        QCOMPARE(l.q->recordCount(), 1);

        // The print takes the list as last searched, so the impossible end date still in its box
        // doesn't matter and the total is that of 乙's record, 5.00.
        w.printClick(WageEntryScreen::PieceTab);
        const PrintJob &job = f.lastJob();
        QVERIFY(job.templatePath.endsWith("/员工计件工资明细.apt"));
        QCOMPARE(job.datasets.size(), 4);
        QCOMPARE(job.datasets[1].name, QString("计件工资明细"));
        QCOMPARE(f.variable(job, "查询方式"), QString("查询方式:按部门+录入日期查询"));
        QCOMPARE(f.variable(job, "总计工资"), QString("￥5.00"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("员工计件工资明细", job);
        for (WageEntryScreen::Tab tab : {WageEntryScreen::WorkTab, WageEntryScreen::BonusTab, WageEntryScreen::PenaltyTab}) {
            w.lists[tab].byEntry->click();
            w.lists[tab].search->setText("7");
            // Each table names its number, employee and date columns in its own way, so the row is
            // written out per tab. The date boxes of these tabs are untouched, and the record of 1
            // December must still be found by its entry number.
            f.db->exec(tab == WageEntryScreen::WorkTab
                           ? "insert into 计工数据表 (录入单号,雇员编号,工作日期,数量,工资,类别) values (7,1,'2026-12-01',1,1,1)"
                       : tab == WageEntryScreen::BonusTab
                           ? "insert into 计奖数据表 (录入号,工号,奖励日期,数量,奖励) values (7,1,'2026-12-01',1,1)"
                           : "insert into 计罚数据表 (录入号,工号,扣罚日期,数量,扣罚) values (7,1,'2026-12-01',1,1)");
            w.queryClick(tab);
            QCOMPARE(w.lists[tab].q->recordCount(), 1);
            w.printClick(tab);
            const char *name = tab == WageEntryScreen::WorkTab    ? "员工计工工资明细"
                               : tab == WageEntryScreen::BonusTab ? "员工计奖工资明细"
                                                                  : "员工计罚工资明细";
            QVERIFY(f.lastJob().templatePath.endsWith(QString("/") + name + ".apt"));
            TAVK_VERIFY_SHIPPED_TEMPLATE(name, f.lastJob());
        }
    }

    // A month generated from the screen after its question, listed with the
    // net pay and the totals; generating it again is refused; regenerating
    // asks twice and a No writes nothing; the three prints.
    void payrollMonth()
    {
        PayrollScreensFixture f;
        // 800 pieces at 1 give 甲 800 for piece work, and 乙 gets 2 × 50 = 100 for day work below;
        // neither has both.
        f.db->exec("insert into 计件数据表 (录入单号,日期,工号,部门,工序,数量,单件工价,单位1,单位2) values "
                   "(1,'2026-11-05',1,21,1,800,1,80,10)");
        f.db->exec("insert into 计工数据表 (录入单号,工作日期,雇员编号,数量,工资,类别) values (1,'2026-11-06',2,2,50,1)");
        PayrollScreen w;
        w.show();
        QCOMPARE(w.c1->currentText(), QString("2026年"));
        // Opening the screen adds the current year to the list of years if it isn't there, so
        // there is a year to choose on a new database.
        QCOMPARE(f.count("select count(*) from 公共数据表 where 类别=16 and 类别名字='2026年'"), 1);
        QVERIFY(!w.b2->isEnabled() && !w.b3->isEnabled());
        f.desk.messages().expectInformation("请选择月份!");
        w.queryClick();

        chooseIn(w.c2, "11月");
        QVERIFY(w.b2->isEnabled() && !w.b3->isEnabled());
        f.desk.messages().expectQuestion("是否统计2026年11月所有雇员工资？", true);
        w.b2->click();
        // 丁 has left, so two of the three employees are listed.
        QCOMPARE(w.q1->recordCount(), 2);
        // The first two amounts are 甲's 4000, the last two 乙's 2100.
        QCOMPARE(w.totalNet(), Money(3200 + 800 + 2000 + 100));
        QCOMPARE(w.l1->text(), QString("￥6,100.00"));
        QVERIFY(w.q1->locate("名字", QString("甲")));
        QCOMPARE(w.q1->fieldByName("实发金额").asMoney(), Money(4000));

        f.desk.messages().expectInformation("所选月份工资数据已统计!-操作取消");
        // No question is expected here: a month that already exists is refused before the user is
        // asked anything.
        w.generateClick();
        QCOMPARE(f.count("select count(*) from 工资表"), 2);

        chooseIn(w.c2, "11月");
        QVERIFY(!w.b2->isEnabled() && w.b3->isEnabled());
        // The allowance changes from 200 to 300 so that a rewritten row can be told from the old
        // one.
        f.db->exec("update 雇员资料 set 特岗补贴=300 where 编号=1");
        f.desk.messages().expectQuestion("是否重新统计2026年11月", true).expectQuestion("是否统计2026年11月", false);
        w.b3->click();
        // The second question is answered No, and the old row must still be there. Deleting the
        // month between the two questions would lose it.
        QCOMPARE(f.money("select 特岗补贴 from 工资表 where 员工编号=1"), Money(200));
        f.desk.messages().expectQuestion("是否重新统计2026年11月", true).expectQuestion("是否统计2026年11月", true);
        w.b3->click();
        // Replaced, not added to: a regeneration that left the old rows would make four.
        QCOMPARE(f.count("select count(*) from 工资表"), 2);
        QCOMPARE(f.money("select 特岗补贴 from 工资表 where 员工编号=1"), Money(300));

        // 乙 has no piece work; 甲's is printed with its month.
        QVERIFY(w.q1->locate("名字", QString("乙")));
        // 乙 has day work in the month but no pieces, so there is nothing to print and no job may
        // be made.
        f.desk.messages().expectInformation("所选员工没有计件资料!-操作取消");
        w.printPieceWork();
        QVERIFY(w.q1->locate("名字", QString("甲")));
        w.printPieceWork();
        QVERIFY(f.lastJob().templatePath.endsWith("/员工计件工资明细报表.apt"));
        // Only the chosen employee's pieces of the chosen month are handed over.
        QCOMPARE(f.lastJob().datasets[1].data->rowCount(), 1);
        TAVK_VERIFY_SHIPPED_TEMPLATE("员工计件工资明细报表", f.lastJob());

        w.printPayroll();
        QVERIFY(f.lastJob().templatePath.endsWith("/员工工资详细报表.apt"));
        QCOMPARE(f.lastJob().datasets[0].name, QString("工资生成资料"));
        QCOMPARE(f.lastJob().datasets[0].data->rowCount(), 2);
        QCOMPARE(f.variable(f.lastJob(), "统计工资年月"), QString("2026年11月"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("员工工资详细报表", f.lastJob());
        w.printBankTransfer();
        TAVK_VERIFY_SHIPPED_TEMPLATE("员工工资银行转账", f.lastJob());

        // The current month can be generated, not printed per employee.
        chooseIn(w.c2, "12月");
        f.desk.messages().expectQuestion("是否统计2026年12月所有雇员工资？", true);
        w.b2->click();
        // December has no records, yet both employees get a row from their fixed parts.
        QCOMPARE(f.count("select count(*) from 工资表 where 月份=12"), 2);
        // The month is now generated, so the refusal comes from its not being over, not from
        // missing rows.
        f.desk.messages().expectInformation("所选月份不正确,还未到结算月份!-操作取消");
        w.printPieceWork();
        chooseIn(w.c2, "1月");
        // A valid month stays chosen, so the missing year is the only reason for the refusal.
        w.c1->setCurrentIndex(-1);
        f.desk.messages().expectInformation("请选择年份!");
        w.generateClick();
    }

    // The department filter lists only that department's rows.
    void payrollByDepartment()
    {
        PayrollScreensFixture f;
        PayrollScreen w;
        w.show();
        chooseIn(w.c2, "10月");
        f.desk.messages().expectQuestion("是否统计2026年10月", true);
        w.b2->click();
        // Both employees were generated for October, so the single row that follows is the work of
        // the filter and not of the generation.
        chooseIn(w.e1, "包装");
        w.queryClick();
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(w.q1->value("名字").toString(), QString("乙"));
        chooseIn(w.c2, "9月");
        // A month that was never generated gets a message of its own rather than an empty list
        // that could be taken for a result.
        f.desk.messages().expectInformation("所选月份没有统计工资！");
        w.queryClick();
    }

    // The attendance screens close by their own button.
    void attendanceScreensClose()
    {
        PayrollScreensFixture f;
        auto report = new AttendanceReportScreen;
        // The pointer becomes null when the screen is destroyed, so it shows that closing deletes
        // the screen and doesn't just hide it.
        QPointer<AttendanceReportScreen> alive(report);
        report->show();
        QCOMPARE(report->c1->count(), 2);  // the current employees
        report->b3->click();
        // The deletion may wait for the event loop, so the test keeps events running until it has
        // happened instead of checking at once.
        QTRY_VERIFY(alive.isNull());
        auto shifts = new ShiftTimesDialog;
        QPointer<ShiftTimesDialog> open(shifts);
        // Shown without blocking, since a modal exec would not return to let the test press the
        // button.
        shifts->show();
        shifts->b4->click();
        QTRY_VERIFY(open.isNull());
    }
};

TAVK_DB_TEST_CLASS(PayrollScreensTest)
#include "payroll_screens_test.moc"
