// The repair desk driven as its user does: a job's road from the list (taken
// in, completed, paid through the receive/pay dialog, visited from the
// follow-up list) with every row each step writes; the filters and the
// search; the overdue reminder, once; the refusals of delete and payment;
// free service; the prints.
#include "core/dialogs/payment_dialog.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "service/repair_desk_screens.h"
#include "service/repair_job_book.h"
#include "service/repair_job_dialog.h"
#include "service/repair_job_list_screen.h"
#include "tests/common/printing_main_window.h"
#include "tests/common/document_fixture.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavk;
using test::M;
using test::typeText;

namespace {

// Seeds the rows the screens look up by key. Customers 12 and 13 exist here, while some tests save
// jobs for customers 14 to 16, which live only as names on the job row. Products and stock are not
// seeded, so a test that needs a parts bill inserts its own before saving one.
struct RepairJobListFixture : test::DocumentDb {
    RepairJobListFixture()
    {
        Session &s = session();
        // Pins the time of day. The overdue test sets its promised times around exactly 09:30 on
        // 2026-12-13, so moving this value changes which jobs count as late.
        s.gNowTime = QTime(9, 30, 0);
        s.gDefaultWarehouseId = 1;
        s.gDefaultAccountId = 1;
        test::insertRows<test::CustomerRow>(*db, {{.id = 12, .name = "华南科技", .contact = "李工", .phone = "8801",
                                                   .address = "中山路1号"},
                                                  {.id = 13, .name = "东方商行", .contact = "张经理", .phone = "8802"}});
        db->exec("insert into 部门资料(编号,部门名称,所属部门,shopid) values (5,'维修部',2,1)");
        // The employee's 部门代码 is 5, the key of the department above, which ties 陈师傅 to the unit
        // chosen in the dialog.
        db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (7,'陈师傅',5,0)");
    }

    // A job as the dialog saves it: customer, promised time, fault, receipt.
    QString job(int customer, const QString &name, const QString &contact, const QDateTime &promised,
                const QString &receipt = {}, bool onSite = false, const QString &remark = {})
    {
        RepairJob j;
        // The report time is the same for every job made here. A test that depends on the order by
        // report time has to update 报障日期 itself afterwards.
        j.reportedAt = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
        j.promisedAt = promised;
        j.model = "联想 M920";
        j.machineNo = "SN-" + name;
        j.softwareFault = true;
        j.customerId = customer;
        j.customerName = name;
        j.contact = contact;
        j.phone = "8801";
        j.fault = "不开机";
        j.unitId = 5;
        j.unitName = "维修部";
        j.receiptNo = receipt;
        j.onSite = onSite;
        j.remark = remark;
        // The book draws the number and writes it into j, so reportNo is only filled after this
        // call. No technician or charge is set; complete() adds them.
        RepairJobBook(*db).save(j, RepairMode::New, 1);
        return j.reportNo;
    }
    void complete(const QString &reportNo, const char *labour)
    {
        // Starts from the stored row so that the customer, machine and fault survive the save. The
        // result of find() is dereferenced unchecked, so reportNo must belong to a job already
        // saved.
        RepairJob j = *RepairJobBook(*db).find(reportNo);
        j.technician = "陈师傅";
        j.technicianId = 7;
        // Labour is the one charge set here. With nothing else charged, "80" makes a job that is
        // owed 80 and "0" makes one that costs nothing.
        j.labourFee = M(labour);
        RepairJobBook(*db).save(j, RepairMode::Complete, 1);
    }
    static QStringList listed(RepairJobListScreen &s, const char *field = "客户名称")
    {
        QStringList names;
        // Reads by row index instead of stepping through the records, and returns the names in
        // list order, so a comparison with the result checks the sort order too.
        for (int i = 0; i < s.q1->recordCount(); ++i)
            names << s.q1->valueAt(i, s.q1->fieldIndex(QString::fromUtf8(field))).toString();
        return names;
    }
};

// TAVK_KEEP_SCREENS names a folder to keep pictures of the screens in, for
// looking at them (run under a real display).
void keepRepairScreen(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVK_KEEP_SCREENS");
    // With the variable unset or empty this does nothing, so ordinary runs neither resize the
    // screen nor wait.
    if (dir.isEmpty())
        return;
    w.resize(1280, 720);
    w.show();
    // Lets the event loop run so that the resized window is laid out and painted before it is
    // grabbed.
    QTest::qWait(300);
    // The result of save() is dropped: a folder that doesn't exist costs the picture, not the
    // test.
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The list as the menu opens it: shown, the reminder stopped unless a test
// wants it.
std::unique_ptr<RepairJobListScreen> openRepairList(bool keepReminder = false)
{
    auto s = std::make_unique<RepairJobListScreen>();
    s->show();
    // The timer is a single shot of 3 seconds. Left running, it could raise reminder boxes in the
    // middle of a test that queued no such message.
    if (!keepReminder && s->reminderTimer())
        s->reminderTimer()->stop();
    return s;
}

}  // namespace

class RepairJobListScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // new → complete → paid → visited, each from the screen the desk uses,
    // with the rows each step writes.
    void jobRoadFromTheList()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        auto list = openRepairList();
        QVERIFY(list->q1->isEmpty());

        // Taken in.
        bool ran = false;
        // The handler is set up before the click because the click does not return until the modal
        // dialog is closed. A failed check inside the lambda leaves only the lambda, and ran is
        // set first, so QVERIFY(ran) proves that the dialog opened, not that the handler reached
        // its end.
        test::whenModal<RepairJobDialog>([&](RepairJobDialog *d) {
            ran = true;
            QCOMPARE(session().gFormMode, 1);
            typeText(d->E_customer, "华南");
            QTest::keyClick(d->E_customer, Qt::Key_Down);
            QTest::keyClick(d->g1->view(), Qt::Key_Return);
            typeText(d->E_model, "戴尔 3070");
            typeText(d->E_machine, "DL-9");
            typeText(d->E_fault, "蓝屏");
            d->C_soft->setChecked(true);
            d->B_unit->click();
            const QList<QTreeWidgetItem *> hits = d->T_unit->findItems("维修部", Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(hits.size(), 1);
            d->T_unit->setCurrentItem(hits[0]);
            Q_EMIT d->T_unit->itemDoubleClicked(hits[0], 0);
            // Answers are queued before the button that raises the boxes, in the order they
            // appear: the question first, then the notice.
            desk.messages().expectQuestion("是否输入或更新维护资料？", true).expectInformation("华南科技 维护单资料输入成功!");
            d->B_save->click();
            // Saving leaves the dialog open for further changes, so it has to be closed here for
            // the click on the list to return.
            d->accept();
        });
        list->b2->click();
        QVERIFY(ran);
        const QString b = "B03202612131001";
        QVERIFY2(desk.messages().problems().isEmpty(), qPrintable(desk.messages().problems().join('|')));
        QCOMPARE(FixtureListed(list), QStringList{"华南科技"});
        // An open job has 完成=0 and the placeholder '-' as its 维护单号; the W number arrives with
        // completion.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 报障单号=:a and 完成=0 and 维护单号='-' and 客户编号=12",
                         {{"a", b}}),
                 1);
        // An open job takes no money.
        desk.messages().expectInformation("业务未完成，请完成后再执行收款~!");
        list->b7->click();

        // Completed.
        ran = false;
        test::whenModal<RepairJobDialog>([&](RepairJobDialog *d) {
            ran = true;
            QCOMPARE(session().gFormMode, 3);
            // The W number is already on show when the dialog opens for completion, before
            // anything is saved.
            QCOMPARE(d->E_repairNo->text(), QString("W03202612131001"));
            d->E_tech->setCurrentText("陈师傅");
            typeText(d->E_onsite, "50");
            typeText(d->E_labour, "100");
            typeText(d->E_solution, "重装系统");
            // The notice speaks of a change (修改) because completion updates the row written when
            // the job was taken in.
            desk.messages().expectQuestion("是否输入或更新维护资料？", true).expectInformation("华南科技 维护单资料修改成功!");
            d->B_save->click();
            d->accept();
        });
        list->b4->click();
        QVERIFY(ran);
        const QString w = "W03202612131001";
        const DbParamList byW = {{"a", w}};
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 维护单号=:a and 完成<>0 and 维护员='陈师傅'", byW), 1);
        // The receivable is the sum of the charges: 50 on site plus 100 labour, with no parts,
        // gives 150. It must appear both as an unsettled debt and on the customer's statement,
        // under the same W number.
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号=:a and 项目=10902 and 结算=0", byW), M("150"));
        QCOMPARE(f.money("select 借出金额 from 财_客户对账表 where 单号=:a and 业务编号=90500", byW), M("150"));
        // Completion also opens the follow-up entry, still 完成=0, which the visit at the end of
        // this test closes.
        QCOMPARE(f.count("select count(*) from Quenda_业务跟进 where 业务单号=:a and 完成=0 and 跟进原因='维护业务' "
                         "and 业务员='陈师傅'",
                         byW),
                 1);
        QCOMPARE(list->q1->value("应收款").toString().toDouble(), 150.0);

        // Paid in two parts through the receive/pay dialog.
        auto pay = [&](const QString &amount, bool full) {
            bool paid = false;
            test::whenModal<PaymentDialog>([&](PaymentDialog *p) {
                paid = true;
                QCOMPARE(p->windowTitle(), QString("维护收款"));
                QCOMPARE(p->l0->text(), w);
                p->e4->setText(amount);
                desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
                p->p1->click();
                Q_UNUSED(full);
            });
            list->b7->click();
            QVERIFY(paid);
        };
        pay("100", false);
        // After 100 of 150 the job and the debt both carry the part paid but stay unsettled, and
        // the button stays enabled for the remaining 50.
        QCOMPARE(f.money("select 收款金额 from Quenda_维护资料 where 维护单号=:a and 收款=0", byW), M("100"));
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号=:a and 结算=0", byW), M("100"));
        QVERIFY(list->b7->isEnabled());
        pay("50", true);
        // The second amount is added to the first, 100 + 50 = 150, and only reaching the full sum
        // flips 收款 and 结算.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 维护单号=:a and 收款<>0 and 收款金额=150", byW), 1);
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 单号=:a and 结算<>0 and 结算金额=150", byW), 1);
        // The two payments keep separate records: two settlement lines, two settlement headers and
        // two 90502 entries, while the cash flow adds up to 150.
        QCOMPARE(f.count("select count(*) from 财_结算明细 where 单据号=:a", byW), 2);
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 2);
        QCOMPARE(f.money("select sum(收入金额) from 财_现金流量表 where 类别编号=10902"), M("150"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 业务编号=90502"), 2);
        QVERIFY(!list->b7->isEnabled());
        // The list stays on the job and shows it paid.
        QCOMPARE(list->q1->value("收款").toInt() != 0, true);
        // A paid job can't be deleted, and the money stays put.
        desk.messages().expectInformation("本维护单据已完成，不能删除!");
        list->b5->click();

        // Visited from the follow-up list.
        FollowUpScreen visits;
        visits.show();
        QCOMPARE(visits.q1->recordCount(), 1);
        ran = false;
        // The visit is recorded through the same dialog class as the payment, so the handler is
        // matched on PaymentDialog again and the follow-up boxes tell which use it is.
        test::whenModal<PaymentDialog>([&](PaymentDialog *p) {
            ran = true;
            QCOMPARE(p->followUpBoxes.value("业务单号")->text(), w);
            QCOMPARE(p->m2->text(), QString("100.00"));
            p->e11->setCurrentText("满意");
            p->opinionMemo->setPlainText("服务及时");
            desk.messages().expectQuestion("确认跟进-华南科技-维护业务-回访内容？", true);
            p->RzShapeButton1->click();
        });
        visits.b4->click();
        QVERIFY(ran);
        QCOMPARE(f.count("select count(*) from Quenda_业务跟进 where 业务单号=:a and 完成<>0 and 顾客态度='满意' "
                         "and 顾客意见='服务及时' and 跟进日期>='2026-12-13'",
                         byW),
                 1);
        // The visit also leaves a line in the operation log, made of a fixed prefix and the W
        // number. The table and its column share one name.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "回访客户-" + w}}), 1);
        QCOMPARE(visits.q1->value("完成").toInt() != 0, true);
        // "未跟进" no longer lists it.
        visits.r2->click();
        QVERIFY(visits.q1->isEmpty());
    }

    void filtersAndSearch_data()
    {
        // An action is either the name of a filter or "search:field:text". It is split at the
        // colons, so neither the field nor the text may contain one.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("caption");
        // Newest report first: 12-11, 12-10, 12-09, as set by the updates in the test body.
        QTest::newRow("all") << "all" << QStringList{"张记电脑", "华南科技", "东方商行"} << "近期500条业务数据";
        // Not the newest-first order of the full list: 东方商行 leads here. It is both the earliest
        // reported and the earliest promised, so this row doesn't tell which of the two decides.
        QTest::newRow("open") << "open" << QStringList{"东方商行", "张记电脑"} << "所有未完成的业务数据";
        QTest::newRow("unpaid") << "unpaid" << QStringList{"华南科技"} << "所有已完成服务、未收款的业务数据";
        // 东方商行 was promised for 12-12 18:00, before the test's present of 12-13 09:30. 张记电脑 is
        // open too but has until 12-20, and 华南科技 is completed.
        QTest::newRow("overdue") << "overdue" << QStringList{"东方商行"} << "所有报障后未按规定时间完成的业务数据";
        // A search with 超时未完成 chosen searches the open jobs; the
        // contact counts as the customer.
        QTest::newRow("search 张 while overdue") << "search:客户名称:张" << QStringList{"张记电脑", "东方商行"}
                                                 << "【客户名称=张】所有未完成的业务数据";
        // Part of a value is enough: "HZ-7" finds the receipt HZ-77.
        QTest::newRow("receipt") << "search:回执编号:HZ-7" << QStringList{"华南科技"} << "【回执编号=HZ-7】";
        QTest::newRow("number") << "search:业务单号:W03" << QStringList{"华南科技"} << "【业务单号=W03】";
        // The quote has to reach the database as data. No customer or contact contains one, so the
        // list is empty, and the caption still shows what was searched for.
        QTest::newRow("quote is text") << "search:客户名称:'" << QStringList{} << "【客户名称='】";
    }
    void filtersAndSearch()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, names);
        QFETCH(QString, caption);
        test::TestDesktop desk;
        RepairJobListFixture f;
        const QDateTime later(QDate(2026, 12, 20), QTime(9, 0));
        const QString done = f.job(12, "华南科技", "李工", later, "HZ-77");
        f.complete(done, "80");
        f.job(13, "东方商行", "张经理", QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
        f.job(14, "张记电脑", "小王", later);
        // Reported later, listed first.
        f.db->exec("update Quenda_维护资料 set 报障日期='2026-12-11 10:00:00' where 客户名称='张记电脑'");
        // The dates are changed before the list is opened, because job() gives every job the same
        // report time and the three would otherwise have no order by date.
        f.db->exec("update Quenda_维护资料 set 报障日期='2026-12-09 10:00:00' where 客户名称='东方商行'");
        auto list = openRepairList();
        if (action == "all") {
            // Moves away from the full list first, so that the click itself has to bring all three
            // jobs back.
            list->setFilter(RepairJobListScreen::Filter::Open);
            list->r3->click();
        } else if (action == "open") {
            list->r1->click();
        } else if (action == "unpaid") {
            list->r2->click();
        } else if (action == "overdue") {
            list->r4->click();
        } else {
            const QStringList parts = action.split(':');
            // Searches start from the overdue filter. For a customer search it stays chosen, and
            // the screen itself must switch to the open jobs. The other searches look for the
            // completed job of 华南科技, so they move on to the full list first.
            list->r4->click();
            if (parts[1] != "客户名称")
                list->r3->click();
            list->com1->setCurrentText(parts[1]);
            typeText(list->E1, parts[2]);
            QTest::keyClick(list->E1, Qt::Key_Return);
            if (parts[1] == "客户名称" && parts[2] == "张")
                QVERIFY(list->r1->isChecked());
        }
        QStringList got = RepairJobListFixture::listed(*list);
        // Only the set of hits matters for this case, so both sides are sorted before the
        // comparison.
        if (action == "search:客户名称:张")
            got.sort(), names.sort();
        QCOMPARE(got, names);
        // Only the start and the fixed tail of the caption are pinned; whatever stands between
        // them is not checked.
        QVERIFY2(list->bandCaption().startsWith(caption), qPrintable(list->bandCaption()));
        QVERIFY(list->bandCaption().endsWith("-双击数据可进入业务详细内容"));
    }

    // Three overdue open jobs: three boxes, once, from the single-shot
    // timer; a completed job past its time is no longer overdue.
    void overdueReminderOnce()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        const QDateTime past(QDate(2026, 12, 12), QTime(8, 0));
        // The on-site flag puts 需上门服务- in front of the message and the remark is joined on after
        // the fault. The other two jobs have neither, so they check the plain wording.
        f.job(12, "华南科技", "李工", past, {}, true, "带电源");
        f.job(13, "东方商行", "张经理", past.addSecs(60));
        // The limit itself counts as late: promised for 09:30 at 09:30 is overdue, while the next
        // job, promised for 09:31, is not.
        f.job(14, "张记电脑", "小王", QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        f.job(15, "未到期", "某", QDateTime(QDate(2026, 12, 13), QTime(9, 31)));
        // Promised as early as the first job, so completion is the only thing that keeps it out of
        // the reminders.
        f.complete(f.job(16, "已完成", "某", past), "10");
        desk.messages()
            .expectInformation("需上门服务-<客户>华南科技 - 联想 M920<故障原因>不开机-带电源   超时未完成,请注意跟进!")
            .expectInformation("<客户>东方商行 - 联想 M920<故障原因>不开机   超时未完成,请注意跟进!")
            .expectInformation("<客户>张记电脑 - 联想 M920<故障原因>不开机   超时未完成,请注意跟进!");
        auto list = openRepairList(true);
        // A QPointer turns null when its object is destroyed, so the wait below ends only once the
        // timer has been deleted, not merely stopped. The wait of 10 seconds leaves ample room for
        // the 3-second interval.
        QPointer<QTimer> timer = list->reminderTimer();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(timer->isSingleShot());
        QTRY_VERIFY_WITH_TIMEOUT(timer.isNull(), 10000);
        QVERIFY(!list->reminderTimer());
        // Nothing left pending means the three expected boxes were really shown.
        QCOMPARE(desk.messages().pending(), 0);
        keepRepairScreen(*list, "repair_job_list");
    }

    // Delete: refused for a job with a parts bill; an open job goes after
    // the question, and No keeps it.
    void deleteOpenJobs()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        test::insertRows<test::ProductRow>(*f.db, {{.id = 1, .name = "内存条", .unit = "条", .price = M("40"), .average = M("25")}});
        test::insertRows<test::StockRow>(*f.db, {{.product = 1, .warehouse = 1, .quantity = M("10")}});
        const QString withBill = f.job(12, "华南科技", "李工", QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        QString bill;
        // The line reads product, quantity, price, cost and remark; 40 and 25 repeat the price and
        // average seeded above. The product and its stock must exist before this call.
        RepairJobBook(*f.db).savePartsBill(withBill, bill, 1, {{1, M("1"), M("40"), M("25"), QString()}}, true, "张三");
        const QString plain = f.job(13, "东方商行", "张经理", QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        auto list = openRepairList();
        // Delete works on the current record, so the row has to be made current before the button
        // is pressed.
        QVERIFY(list->q1->locate("报障单号", withBill));
        desk.messages().expectInformation("本维护单据已开配件销售单，请先删除配件销售单据!");
        list->b5->click();
        QVERIFY(list->q1->locate("报障单号", plain));
        desk.messages().expectQuestion("是否删除 东方商行-" + plain + " 的维护报障单据?", false);
        list->b5->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料"), 2);
        // Located again, so the second attempt acts on the same job wherever the first one left
        // the current record.
        QVERIFY(list->q1->locate("报障单号", plain));
        desk.messages().expectQuestion("是否删除 东方商行-" + plain + " 的维护报障单据?", true).expectInformation("删除");
        list->b5->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 报障单号=:a", {{"a", plain}}), 0);
        QCOMPARE(RepairJobListFixture::listed(*list), QStringList{"华南科技"});
    }

    // A completed job of no charge is booked free after the question,
    // without any money rows; a copy on an empty list opens nothing.
    void freeServiceAndEmptyCopy()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        {
            // No job has been saved yet, so there is no current record to copy. The inner block
            // destroys this screen before the second list is opened.
            auto empty = openRepairList();
            empty->b6->click();  // no dialog: a modal one would fail the test's unexpected-box check
            QVERIFY(!QApplication::activeModalWidget());
        }
        const QString no = f.job(12, "华南科技", "李工", QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        f.complete(no, "0");
        auto list = openRepairList();
        // With a total of zero the payment button asks this question instead of opening the
        // payment dialog. The first answer is No, and the job must stay unpaid.
        desk.messages().expectQuestion("本单是否免收费维护?", false);
        list->b7->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 收款<>0"), 0);
        desk.messages().expectQuestion("本单是否免收费维护?", true).expectInformation("免收费维护收款成功!");
        list->b7->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 收款<>0 and 报障单号=:a", {{"a", no}}), 1);
        // The tables are counted as a whole, not by job number, so this also proves that
        // completing at a charge of zero booked no receivable.
        for (const char *t : {"财_借贷表", "财_结账主表", "财_现金流量表", "财_审核"})
            QCOMPARE(f.count(QStringLiteral("select count(*) from ") + QString::fromUtf8(t)), 0);
        QVERIFY(list->q1->value("收款").toInt() != 0);
    }

    // The job forms print the current job; the settlement form takes the
    // parts lines only when the job has some; each through its shipped
    // template.
    void prints()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        test::insertRows<test::ProductRow>(*f.db, {{.id = 1, .name = "内存条", .unit = "条", .price = M("40"), .average = M("25")}});
        test::insertRows<test::StockRow>(*f.db, {{.product = 1, .warehouse = 1, .quantity = M("10")}});
        const QString plain = f.job(13, "东方商行", "张经理", QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        const QString withBill = f.job(12, "华南科技", "李工", QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        QString bill;
        RepairJobBook(*f.db).savePartsBill(withBill, bill, 1, {{1, M("2"), M("40"), M("25"), "保修1年"}}, true, "张三");
        // Provides the fake device that collects the print jobs, so it must exist before the first
        // printJob call.
        test::PrintingMainWindow printing;
        auto device = printing.device;
        auto list = openRepairList();
        QVERIFY(list->q1->locate("报障单号", plain));
        // The settlement form is printed first for the job without a bill, which takes the other
        // template, 维护单据1.
        list->printJob(2);
        QVERIFY(list->q1->locate("报障单号", withBill));
        for (int item = 0; item < 6; ++item)
            list->printJob(item);
        QCOMPARE(device->jobs.size(), 7);
        // Position 0 is the job without a bill; items 0 to 5 of the job with a bill follow at
        // positions 1 to 6. Its settlement form, item 2, is therefore jobs[3].
        const QStringList names = {"维护单据1", "报障派单", "报障回执", "维护单据", "维护单据存档", "报障派单-空白", "维护送修回执"};
        for (int i = 0; i < names.size(); ++i) {
            const PrintJob &job = device->jobs[i].job;
            QVERIFY2(job.templatePath.endsWith("/" + names[i] + ".apt"), qPrintable(job.templatePath));
            TAVK_VERIFY_SHIPPED_TEMPLATE(names[i], job);
        }
        // The settlement form of the job with a bill carries its line.
        bool lines = false;
        // One bill line of quantity 2 is one row in the dataset, not two.
        for (const auto &d : device->jobs[3].job.datasets)
            lines = lines || (d.name == "维护配件" && d.data->rowCount() == 1);
        QVERIFY(lines);
        bool type = false;
        // jobs[1] is item 0, the dispatch form. The fixture's jobs are saved with softwareFault
        // set, which must come out as the text 软件故障.
        for (const ReportVariable &v : device->jobs[1].job.variables)
            type = type || (v.name == "故障类型" && v.value == "软件故障");
        QVERIFY(type);
    }

private:
    static QStringList FixtureListed(const std::unique_ptr<RepairJobListScreen> &list)
    {
        return RepairJobListFixture::listed(*list);
    }
};

// The return-for-repair screen: a case typed in and saved through the
// writer, its carrier kept, completed by the last date; a delete of the
// complete case refused.
class RepairReturnScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The supplier box holds a window of suppliers, read on as it is
    // scrolled; a case's supplier further down shows its name, once.
    void manySuppliers()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        QVector<QVariantList> rows;
        // Keys run from 1000 to 1449 and names from 000 to 449. The padding to three digits makes
        // the order by name agree with the order by key.
        for (int i = 0; i < 450; ++i)
            rows << QVariantList{1000 + i, QStringLiteral("供应商%1").arg(i, 3, 10, QLatin1Char('0'))};
        f.db->insertRows("供货商资料", {"编号", "名称"}, rows);
        // Supplier 1440 is the one named 供应商440, near the end of the 450, so the box can't show it
        // just by reading its first window.
        f.db->exec("insert into Quenda_返修管理(单号,返修日期,返修单位,完成) values ('R1','2026-12-13 00:00:00',1440,0)");
        RepairReturnScreen s;
        s.show();
        QCOMPARE(s.q1->recordCount(), 1);
        QVERIFY(s.a14->count() < 450);
        QCOMPARE(s.a14->currentText(), QString("供应商440"));
        QCOMPARE(s.a14->currentData().toInt(), 1440);
        // Highlighting the last entry stands in for scrolling to the bottom and makes the box read
        // on. The limit of 10 rounds lets a box that stops growing fail the checks below instead
        // of looping forever.
        for (int guard = 0; guard < 10 && s.a14->findText("供应商449") < 0; ++guard)
            Q_EMIT s.a14->highlighted(s.a14->count() - 1);
        QSet<int> keys;
        // Entry 0 is left out of the count. If the keys after it are as many as the entries, none
        // is listed twice, not even 1440, which was already in the box before its own window was
        // read. Comparing with the table then shows that none is missing.
        for (int i = 1; i < s.a14->count(); ++i)
            keys.insert(s.a14->itemData(i).toInt());
        QCOMPARE(keys.size(), s.a14->count() - 1);
        QCOMPARE(keys.size(), f.count("select count(*) from 供货商资料"));
        // Reading further windows must not disturb the supplier chosen for the case.
        QCOMPARE(s.a14->currentData().toInt(), 1440);
    }

    void caseTypedInAndCompleted()
    {
        test::TestDesktop desk;
        RepairJobListFixture f;
        // A second employee, so that the person who receives the case (7) and the one who sends it
        // off (8) can be told apart in the saved row.
        f.db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (8,'小刘',5,0)");
        f.db->exec("insert into 供货商资料(编号,名称) values (31,'联想售后')");
        // The carrier comes from the contact records, in the category 货运物流; its key 41 is what the
        // case stores as 物流.
        f.db->exec("insert into 联系记录(编号,类别,公司,名字,shopid) values (41,'货运物流','顺丰速运','王',1)");
        RepairReturnScreen s;
        s.show();
        QVERIFY(s.q1->isEmpty());
        // The same button starts a new case and, while one is being edited, saves it. editState()
        // tells the two apart: 1 while a new case is open, 0 after a successful save.
        s.b1->click();
        QCOMPARE(s.editState(), 1);
        QCOMPARE(s.a0->text(), QString("103202612131001"));
        // Bad input keeps the boxes.
        desk.messages().expectInformation("接修人员不能为空,请重新输入!");
        s.b1->click();
        QCOMPARE(s.editState(), 1);
        test::chooseCombo(s.a2, 7);
        typeText(s.a4, "华南科技");
        typeText(s.a5, "李工");
        typeText(s.a6, "8801");
        typeText(s.a8, "显示器");
        typeText(s.a10, "花屏");
        s.k12->setChecked(true);
        s.a12->setDate(QDate(2026, 12, 14));
        test::chooseCombo(s.a13, 8);
        test::chooseCombo(s.a14, 31);
        test::chooseCombo(s.a15, 41);
        typeText(s.a16, "SF1001");
        s.k17->setChecked(true);
        // One day before the date in a12 on purpose, to provoke the refusal. Moving it to 12-16
        // below is the only change needed for the save to pass.
        s.a17->setDate(QDate(2026, 12, 13));
        desk.messages().expectInformation("返回日期不能早于送修日期,请重新输入!");
        s.b1->click();
        QCOMPARE(f.count("select count(*) from Quenda_返修管理"), 0);
        s.a17->setDate(QDate(2026, 12, 16));
        desk.messages().expectQuestion("是否新增保修单-103202612131001", true);
        s.b1->click();
        QCOMPARE(s.editState(), 0);
        keepRepairScreen(s, "repair_returns");
        // The lists must store the keys of the chosen entries, not their texts. The case is still
        // open here because its last date has not been entered.
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 完成=0 and 物流=41 and 物流单号='SF1001' and "
                         "返修单位=31 and 送修员工=8"),
                 1);
        QCOMPARE(s.q1->recordCount(), 1);

        // Reopens the saved case for changing, so the save that follows asks about a change (修改)
        // and updates the row instead of adding a second one.
        s.b2->click();
        s.k19->setChecked(true);
        s.a19->setDate(QDate(2026, 12, 17));
        test::chooseCombo(s.a20, 7);
        desk.messages().expectQuestion("是否修改保修单-103202612131001", true);
        s.b1->click();
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 完成<>0"), 1);
        // The open list no longer shows it; all records do, ticked.
        QVERIFY(s.q1->isEmpty());
        // Choosing all records is followed by a press of the search button, which reads the list
        // again.
        s.r1->click();
        s.bSearch->click();
        QCOMPARE(s.q1->recordCount(), 1);
        QVERIFY(s.a22->isChecked());
        desk.messages().expectInformation("本单已完成整个返修过程,不能删除!");
        s.b3->click();
        QCOMPARE(f.count("select count(*) from Quenda_返修管理"), 1);

        // The customer's slip and the follow-up list print through their
        // shipped templates.
        test::PrintingMainWindow printing;
        auto device = printing.device;
        s.printClick();
        // Inserted before the follow-up screen is created, so the list has a row to print.
        f.db->exec("insert into Quenda_业务跟进(业务单号,业务日期,跟进原因,跟进说明,客户名称,完成) "
                   "values ('W03202612131001','2026-12-13','维护业务','原因:花屏','华南科技',0)");
        FollowUpScreen visits;
        visits.show();
        visits.printClick();
        QCOMPARE(device->jobs.size(), 2);
        QVERIFY(device->jobs[0].job.templatePath.endsWith("/返修客户回执.apt"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("返修客户回执", device->jobs[0].job);
        QVERIFY(device->jobs[1].job.templatePath.endsWith("/业务跟进资料.apt"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("业务跟进资料", device->jobs[1].job);
    }
};

// These classes carry Q_OBJECT inside a .cpp file, so the generated .moc must be included after
// them; without it their meta-objects would be missing at link time.
TAVK_DB_TEST_CLASS(RepairJobListScreenTest)
TAVK_DB_TEST_CLASS(RepairReturnScreenTest)
#include "repair_job_list_screen_test.moc"
