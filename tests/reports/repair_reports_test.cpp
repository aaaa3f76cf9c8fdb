// The repair statistics and the commission report on a small shop worked
// out by hand:
//   job  reported     completed          customer  technician unit   charges (onsite+labour+parts) received paid profit
//   W1   03-01 09:00  03-01 10:00        华南科技  陈师傅     维修部  0+100+50 = 150              150      yes  60
//   W2   03-20 09:00  03-31 23:30        东方商行  李师傅     外勤部  30+70+0  = 100              40       no   30
//   W3   02-27 09:00  04-01 00:00        华南科技  陈师傅     维修部  0+80+0   = 80               0        no   20
//   B4   03-05 09:00  (open)             张记电脑  -          维修部  0
// Commissions (profit, allowance, visit date):
//   W1 陈师傅 300 / 50 visited 12-13;  W2 李师傅 200 / 0 visited 12-13;
//   W3 陈师傅 90 / 10 visited 12-12 (outside a one-day range).
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "tests/common/document_fixture.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using namespace tavk;
using test::M;

namespace {

// Each test builds its own copy, so rows changed or printed in one test cannot reach another. The
// constructor fills the tables through job() and profit(), whose rows are tied together only by
// the W number. The tests then work on a screen from open() and read its rows with column().
struct RepairReportsFixture : test::DocumentDb {
    MainWindow mainfrm;
    // Shared with the main window, so a test can read back the jobs that a screen printed.
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    RepairReportsFixture()
    {
        Session &s = session();
        s.gCompanyName = QStringLiteral("好运电脑");
        s.gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        // Ids 5 and 6 are what job() takes as its unit. Both units sit under department 2, the
        // department code the two technicians carry; 王会计 has code 3 and so must stay out of the
        // technicians offered.
        db->exec("insert into 部门资料(编号,部门名称,所属部门,shopid) values (5,'维修部',2,1),(6,'外勤部',2,1)");
        db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (7,'陈师傅',2,0),(8,'李师傅',2,0),(9,'王会计',3,0)");
        job("B1", "W1", "2026-03-01 09:00:00", "2026-03-01 10:00:00", "华南科技", "李工", "陈师傅", 5, "0", "100", "50", "150",
            1, "60");
        // Completed at 23:30 on the last day of March, so a range that stopped at the start of the
        // 31st would lose it. The 40 received counts in the received total although the job is
        // marked unpaid.
        job("B2", "W2", "2026-03-20 09:00:00", "2026-03-31 23:30:00", "东方商行", "张经理", "李师傅", 6, "30", "70", "0", "40",
            0, "30");
        // Completed at the very first moment of April, so a range that took in its upper bound of
        // 04-01 00:00 would wrongly list it under March.
        job("B3", "W3", "2026-02-27 09:00:00", "2026-04-01 00:00:00", "华南科技", "李工", "陈师傅", 5, "0", "80", "0", "0", 0,
            "20");
        // The null strings leave the completion date and the technician empty: this job can be
        // found by its reported date or with no date limit, but not by completion.
        job("B4", "-", "2026-03-05 09:00:00", QString(), "张记电脑", "小王", QString(), 5, "0", "0", "0", "0", 0, "0");
        profit("W1", "陈师傅", "300", "50", "2026-12-13 10:00:00");
        profit("W2", "李师傅", "200", "0", "2026-12-13 16:00:00");
        profit("W3", "陈师傅", "90", "10", "2026-12-12 11:00:00");
    }
    // Runs before the members are destroyed, so the global pointer is cleared while mainfrm still
    // exists.
    ~RepairReportsFixture() { setMainfrm(nullptr); }

    // An empty completed text stores a NULL date and 完成 0, any other text stores the date and 完成
    // 1. The reported time also fills 输入日期. received and paid are independent, so a part payment
    // can stay unpaid.
    void job(const char *b, const char *w, const char *reported, const QString &completed, const char *customer,
             const char *contact, const QString &tech, int unit, const char *onsite, const char *labour, const char *parts,
             const char *received, int paid, const char *profitText)
    {
        db->exec("insert into Quenda_维护资料(报障单号,维护单号,报障日期,完成日期,输入日期,客户名称,联系人,维护员,服务单位,"
                 "上门服务费,人工收费,配件收费,收款金额,收款,完成,利润,shopid) values "
                 "(:b,:w,:r,:c,:r,:cu,:co,:t,:u,:o,:l,:p,:rc,:pd,:d,:pf,1)",
                 {{"b", b}, {"w", w}, {"r", reported}, {"c", completed.isEmpty() ? QVariant() : QVariant(completed)},
                  {"cu", customer}, {"co", contact}, {"t", tech}, {"u", unit}, {"o", test::moneyValue(onsite)},
                  {"l", test::moneyValue(labour)}, {"p", test::moneyValue(parts)}, {"rc", test::moneyValue(received)},
                  {"pd", paid}, {"d", completed.isEmpty() ? 0 : 1}, {"pf", test::moneyValue(profitText)}});
    }
    // Writes the commission and the visit it belongs to under one number. The commission's own
    // date is 2026-12-01 for every job, so only the visit date can tell the jobs apart in a date
    // range.
    void profit(const char *w, const char *tech, const char *amount, const char *allowance, const char *visited)
    {
        db->exec("insert into Quenda_维护利润(单号,员工,利润,补助,日期,操作员) values (:a,:b,:c,:d,'2026-12-01',1)",
                 {{"a", w}, {"b", tech}, {"c", test::moneyValue(amount)}, {"d", test::moneyValue(allowance)}});
        db->exec("insert into Quenda_业务跟进(业务单号,业务日期,跟进日期,跟进原因,跟进说明,客户名称,顾客态度,完成) "
                 "values (:a,'2026-03-01',:v,'维护业务','原因:不开机','华南科技','满意',1)",
                 {{"a", w}, {"v", visited}});
    }
    // form must be a name findReportSpec knows, as the result is dereferenced at once. The screen
    // already holds its first list when this returns.
    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        auto scr = std::make_unique<ReportScreen>(*findReportSpec(form));
        scr->show();
        return scr;
    }
    // Reads by row index and leaves the dataset's current row alone. The values come back sorted,
    // so comparisons ignore the screen's order but still notice a missing or doubled row; expected
    // lists must be written sorted too.
    static QStringList column(ReportScreen &scr, const char *field)
    {
        QStringList out;
        for (int i = 0; i < scr.q1->recordCount(); ++i)
            out << scr.q1->valueAt(i, scr.q1->fieldIndex(QString::fromUtf8(field))).toString();
        out.sort();
        return out;
    }
};

}  // namespace

// In each test the screen is declared after the fixture, so it is destroyed first, while the
// database and main window it uses still exist.
class RepairReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Date column, condition and paid state, with the totals boxes.
    void statistics_data()
    {
        QTest::addColumn<int>("dateChoice");  // 0 报障日期, 1 完成日期, 2 不限日期
        QTest::addColumn<int>("condition");   // 0 客户名称 .. 3 维护单位, 4 不限条件
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("state");       // 0 all, 1 unpaid, 2 paid
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<QStringList>("totals");  // 收款总额, 已收金额, 维护利润, 合共单据
        // Completed in March, to the last second of the 31st, whoever the
        // customer.
        QTest::newRow("completed in March") << 1 << 4 << "" << 0 << QStringList{"B1", "B2"}
                                            << QStringList{"￥250.00", "￥190.00", "￥90.00", "2"};
        // The open job B4 adds nothing to the sums but counts as a job: 150 + 100 + 0 = 250
        // charged, 150 + 40 = 190 received, 60 + 30 = 90 profit, 3 jobs.
        QTest::newRow("reported in March") << 0 << 4 << "" << 0 << QStringList{"B1", "B2", "B4"}
                                           << QStringList{"￥250.00", "￥190.00", "￥90.00", "3"};
        // Part of the unit's name is enough to match. With no date limit B3 comes in as well: 150
        // + 80 + 0 = 230 charged and 60 + 20 + 0 = 80 profit.
        QTest::newRow("unit 维修部, any date") << 2 << 3 << "维修" << 0 << QStringList{"B1", "B3", "B4"}
                                               << QStringList{"￥230.00", "￥150.00", "￥80.00", "3"};
        // 华南 matches B1 and B3; the unpaid state drops B1.
        QTest::newRow("customer, unpaid") << 2 << 0 << "华南" << 1 << QStringList{"B3"}
                                          << QStringList{"￥80.00", "￥0.00", "￥20.00", "1"};
        // 陈 also matches B1 and B3, and here the paid state drops B3.
        QTest::newRow("technician, paid") << 2 << 2 << "陈" << 2 << QStringList{"B1"}
                                          << QStringList{"￥150.00", "￥150.00", "￥60.00", "1"};
    }
    void statistics()
    {
        QFETCH(int, dateChoice);
        QFETCH(int, condition);
        QFETCH(QString, value);
        QFETCH(int, state);
        QFETCH(QStringList, jobs);
        QFETCH(QStringList, totals);
        test::TestDesktop desk;
        RepairReportsFixture f;
        auto scr = f.open("TZWhzlcsfrm");
        // The first list: every job, newest first, no refusal at opening.
        QCOMPARE(scr->q1->recordCount(), 4);
        // All choices are made before the state button is clicked, because that click runs the
        // query with whatever the boxes then hold.
        scr->com0->setCurrentIndex(dateChoice);
        scr->dt1->setDate(QDate(2026, 3, 1));
        scr->dt2->setDate(QDate(2026, 3, 31));
        scr->com1->setCurrentIndex(condition);
        scr->f1->setEditText(value);
        scr->stateButtons[state]->click();  // a click queries
        QCOMPARE(RepairReportsFixture::column(*scr, "报障单号"), jobs);
        QCOMPARE(QStringList({scr->totalText("m1"), scr->totalText("m2"), scr->totalText("m3"), scr->totalText("m4")}),
                 totals);
        QVERIFY2(scr->description().startsWith("【" + scr->stateButtons[state]->text() + "】"),
                 qPrintable(scr->description()));
    }

    // No date and no condition is refused and keeps the last list; the
    // print hands its shipped template everything it names.
    void statisticsRefusalAndPrint()
    {
        test::TestDesktop desk;
        RepairReportsFixture f;
        auto scr = f.open("TZWhzlcsfrm");
        scr->com0->setCurrentIndex(1);
        scr->dt1->setDate(QDate(2026, 3, 1));
        scr->dt2->setDate(QDate(2026, 3, 31));
        scr->b1Click();
        QCOMPARE(scr->q1->recordCount(), 2);
        // The condition box has not been touched since opening, so lifting the date limit leaves
        // the query with no restriction at all.
        scr->com0->setCurrentIndex(2);
        // The expected message is announced before the click that raises it.
        desk.messages().expectInformation("不限日期不能不限条件查询，请选择条件或查询日期~！");
        scr->b1Click();
        // Still the two jobs completed in March; an unrestricted query would have given all four.
        QCOMPARE(scr->q1->recordCount(), 2);
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        const PrintJob &job = f.device->jobs[0].job;
        QVERIFY(job.templatePath.endsWith("/维护资料明细表.apt"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("维护资料明细表", job);
    }

    // Commissions of one day's visits: 利润 500, 补助 50, two jobs, 450
    // earned; one technician's alone; a start after the end is refused and
    // keeps the list.
    void commissions()
    {
        test::TestDesktop desk;
        RepairReportsFixture f;
        auto scr = f.open("TZWhlrtjfrm");
        // The screen opens on a single day, which leaves out W3, visited on 12-12.
        QCOMPARE(scr->dt1->date(), QDate(2026, 12, 13));
        QCOMPARE(RepairReportsFixture::column(*scr, "单号"), (QStringList{"W1", "W2"}));
        QCOMPARE(scr->totalText("m1"), QString("500.00"));
        QCOMPARE(scr->totalText("m2"), QString("50.00"));
        QCOMPARE(scr->totalText("m3"), QString("2"));
        QCOMPARE(scr->totalText("m4"), QString("450.00"));
        // Only the repair department's active staff are offered.
        QStringList offered = test::comboItems(scr->f1);
        offered.sort();
        // Sorting goes by character code, which puts 李 (U+674E) before 陈 (U+9648).
        QCOMPARE(offered, (QStringList{"李师傅", "陈师傅"}));

        // Only the start moves, so the range is now 12-12 to 12-13 and takes in W3's visit.
        scr->dt1->setDate(QDate(2026, 12, 12));
        scr->f1->setEditText("陈师傅");
        scr->b1Click();
        QCOMPARE(RepairReportsFixture::column(*scr, "单号"), (QStringList{"W1", "W3"}));
        // W1 and W3 of 陈师傅: 300 + 90 = 390 profit, less allowances of 50 + 10 = 60, leaves the 330
        // checked next.
        QCOMPARE(scr->totalText("m1"), QString("390.00"));
        QCOMPARE(scr->totalText("m4"), QString("330.00"));

        // One day past the end date, which is still 12-13.
        scr->dt1->setDate(QDate(2026, 12, 14));
        desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
        scr->b1Click();
        QCOMPARE(RepairReportsFixture::column(*scr, "单号"), (QStringList{"W1", "W3"}));
    }
};

// The Q_OBJECT class is defined in a source file, not a header, so its moc output has to be
// included after it, as the next line does.
TAVK_DB_TEST_CLASS(RepairReportsTest)
#include "repair_reports_test.moc"
