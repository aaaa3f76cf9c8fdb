// The repair dialog driven as the desk does: a job taken in (saved once,
// then changed), the parts bill entered line by line and saved, the job
// completed; a copy of a job; the receipt lookup; bad input refused with
// the input kept; the prints of the saved job.
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "service/repair_job_book.h"
#include "service/repair_job_dialog.h"
#include "platform/data_grid.h"
#include "tests/common/printing_main_window.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace tavk;
using test::M;
using test::typeText;

namespace {

struct RepairJobDialogFixture : test::DocumentDb {
    RepairJobDialogFixture()
    {
        Session &s = session();
        s.gNowTime = QTime(9, 30, 0);
        s.gDefaultWarehouseId = 1;
        s.gAllowNegativeStock = 0;
        test::insertRows<test::CustomerRow>(*db, {{.id = 12, .name = "华南科技", .contact = "李工", .phone = "8801",
                                                   .address = "中山路1号"},
                                                  {.id = 13, .name = "东方商行", .contact = "王经理", .phone = "8802"}});
        db->exec("insert into 部门资料(编号,部门名称,所属部门,shopid) values (5,'维修部',2,1)");
        db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (7,'陈师傅',5,0)");
        test::insertRows<test::ProductRow>(*db, {{.id = 1, .name = "内存条", .unit = "条", .price = M("40"), .average = M("25")},
                                                 {.id = 2, .name = "硬盘", .unit = "个", .price = M("300"), .average = M("220")}});
        test::insertRows<test::StockRow>(*db, {{.product = 1, .warehouse = 1, .quantity = M("10")},
                                               {.product = 2, .warehouse = 1, .quantity = M("1")}});
    }

    // An open job of customer 12 saved by the book, as an earlier visit.
    QString savedJob()
    {
        RepairJob j;
        j.reportedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
        j.promisedAt = j.reportedAt.addDays(2);
        j.model = "联想 M920";
        j.machineNo = "SN001";
        j.hardwareFault = true;
        j.boughtHere = true;
        j.customerId = 12;
        j.customerName = "华南科技";
        j.contact = "李工";
        j.phone = "8801";
        j.address = "中山路1号";
        j.fault = "不开机";
        j.unitId = 5;
        j.unitName = "维修部";
        j.technician = "陈师傅";
        j.technicianId = 7;
        RepairJobBook(*db).save(j, RepairMode::New, 1);
        return j.reportNo;
    }

    static void modes(int mode, int kind, int lock)
    {
        session().gFormMode = mode;
        session().gRepairNewKind = kind;
        session().gRepairPaidLock = lock;
    }

    // One parts line through the entry panel: search, Enter, quantity,
    // Enter in the remark.
    static void enterPart(RepairJobDialog &d, const QString &search, const QString &qty, const QString &note)
    {
        typeText(d.E_tm, search);
        QVERIFY(d.g3->isVisible());
        QTest::keyClick(d.E_tm, Qt::Key_Return);
        QVERIFY(!d.E_proname->text().isEmpty());
        d.E_qty->setText(qty);
        d.E_note->setEditText(note);
        QTest::keyClick(d.E_note, Qt::Key_Return);
    }
};

}  // namespace

class RepairJobDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new job: customer from the hit list, unit from the tree; saved
    // once (insert), then again from the same dialog (update); the report
    // time is fixed once the job exists.
    void newJobSavedThenChanged()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        RepairJobDialogFixture::modes(1, 2, 0);
        int reloads = 0;
        RepairJobDialog d;
        d.setReload([&reloads] { ++reloads; });
        d.show();
        QCOMPARE(d.E_reportNo->text(), QString("B03202612131001"));
        QCOMPARE(d.E_repairNo->text(), QString("-"));
        QCOMPARE(d.E_customerId->text(), QString("0"));
        QCOMPARE(d.D_promised->date(), QDate(2026, 12, 15));
        QVERIFY(!d.B_print3->isEnabled());

        typeText(d.E_customer, "华南");
        QVERIFY(d.g1->isVisible());
        QTest::keyClick(d.E_customer, Qt::Key_Down);
        QTest::keyClick(d.g1->view(), Qt::Key_Return);
        QVERIFY(!d.g1->isVisible());
        QCOMPARE(d.E_customerId->text(), QString("12"));
        QCOMPARE(d.E_phone->text(), QString("8801"));
        QCOMPARE(d.E_address->text(), QString("中山路1号"));
        typeText(d.E_model, "戴尔 3070");
        typeText(d.E_machine, "DL-9");
        typeText(d.E_fault, "蓝屏");
        d.C_soft->setChecked(true);
        d.B_unit->click();
        const QList<QTreeWidgetItem *> hits = d.T_unit->findItems("维修部", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        d.T_unit->setCurrentItem(hits[0]);
        Q_EMIT d.T_unit->itemDoubleClicked(hits[0], 0);
        QCOMPARE(d.E_unit->text(), QString("维修部"));
        QCOMPARE(d.E_tech->count(), 1);
        typeText(d.E_onsite, "30");

        desk.messages().expectQuestion("是否输入或更新维护资料？", true).expectInformation("华南科技 维护单资料输入成功!");
        d.B_save->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 报障单号='B03202612131001' and 客户编号=12 and "
                         "服务单位=5 and 软件维护<>0 and 上门服务费=30 and 维护单号='-'"),
                 1);
        QCOMPARE(reloads, 1);
        QCOMPARE(session().gFormMode, 2);

        d.D_reported->setDate(QDate(2026, 12, 1));
        typeText(d.E_fault, "蓝屏死机");
        desk.messages().expectQuestion("是否输入或更新维护资料？", true).expectInformation("华南科技 维护单资料修改成功!");
        d.B_save->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 故障原因='蓝屏死机' and 报障日期>='2026-12-13'"), 1);
        // No at the question saves nothing.
        typeText(d.E_fault, "不再保存");
        desk.messages().expectQuestion("是否输入或更新维护资料？", false);
        d.B_save->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 故障原因='蓝屏死机'"), 1);
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no customer chosen") << "customer" << "客户编号不能为- 0 -请选择关联客户,普通客户或其它重要客户!";
        QTest::newRow("charge not a number") << "charge" << "维护收费不是正确的金额,请重新输入!";
        QTest::newRow("negative charge") << "negative" << "收费金额不能为负数,请重新输入!";
        QTest::newRow("no fault kind") << "kind" << "故障类别未选择,请重新选择!";
    }

    // Refused with the message, nothing saved, the boxes as typed.
    void badInput()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString source = f.savedJob();
        // A copy of a job: customer, machine and unit come along.
        RepairJobDialogFixture::modes(1, 1, 0);
        RepairJobDialog d;
        d.setJob(source);
        d.show();
        typeText(d.E_fault, "风扇响");
        if (what == "customer") {
            typeText(d.E_customer, "新客户");
            d.E_customerId->setText("0");
        }
        if (what == "charge")
            typeText(d.E_labour, "12元");
        if (what == "negative")
            typeText(d.E_labour, "-5");
        if (what == "kind")
            d.C_hard->setChecked(false);
        // The copy's unit and technician come with the source? Only the
        // machine and customer do: choose the unit.
        d.B_unit->click();
        const QList<QTreeWidgetItem *> hits = d.T_unit->findItems("维修部", Qt::MatchExactly | Qt::MatchRecursive);
        d.T_unit->setCurrentItem(hits.value(0));
        Q_EMIT d.T_unit->itemDoubleClicked(hits.value(0), 0);
        desk.messages().expectInformation(message);
        d.B_save->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料"), 1);
        QCOMPARE(d.E_fault->text(), QString("风扇响"));
        QCOMPARE(session().gFormMode, 1);
    }

    // "复制新增": a new number, the machine and customer of the job, none of
    // its fault, charges or completion.
    void copyNew()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString source = f.savedJob();
        f.db->exec("update Quenda_维护资料 set 人工收费=90,解决办法='换电源' where 报障单号=:a", {{"a", source}});
        RepairJobDialogFixture::modes(1, 1, 0);
        RepairJobDialog d;
        d.setJob(source);
        d.show();
        QCOMPARE(d.E_reportNo->text(), QString("B03202612131002"));
        QCOMPARE(d.E_repairNo->text(), QString("-"));
        QCOMPARE(d.E_customerId->text(), QString("12"));
        QCOMPARE(d.E_customer->text(), QString("华南科技"));
        QCOMPARE(d.E_model->text(), QString("联想 M920"));
        QVERIFY(d.C_bought->isChecked());
        QVERIFY(d.E_fault->text().isEmpty());
        QVERIFY(d.E_solution->text().isEmpty());
        QCOMPARE(d.E_total->text(), QString("0.00"));
    }

    // A copy of another branch's job is stopped by the branch guard, as a
    // change of it would be; a plain new job is not.
    void copyOfAnotherBranchsJob()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString source = f.savedJob();
        f.db->exec("update Quenda_维护资料 set shopid=:s where 报障单号=:a", {{"a", source}, {"s", session().gShopId + 1}});
        RepairJobDialogFixture::modes(1, 1, 0);
        RepairJobDialog d;
        d.setJob(source);
        d.show();
        d.E_fault->setText("不开机");
        desk.messages().expectInformation("当前操作人员不能操作非所属机构业务单据");
        d.B_save->click();
        QCOMPARE(f.count("select count(*) from Quenda_维护资料"), 1);
    }

    // Parts bill entered in the dialog (stock leaves the warehouse), then
    // the job completed: W number, receivable of all three charges.
    void partsBillThenComplete()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString no = f.savedJob();
        {
            RepairJobDialogFixture::modes(2, 0, 0);
            RepairJobDialog d;
            d.setJob(no);
            d.show();
            d.BP_add->click();
            QCOMPARE(d.BP_add->text(), QString("确定"));
            QCOMPARE(d.E_billNo->text(), QString("A03202612131001"));
            QCOMPARE(d.E_warehouse->currentText(), QString("默认仓库"));
            RepairJobDialogFixture::enterPart(d, "内存", "2", "保修1年");
            QCOMPARE(d.q2->recordCount(), 1);
            QCOMPARE(d.E_parts->text(), QString("80.00"));
            // A free part with another remark is asked about first.
            typeText(d.E_tm, "内存");
            QTest::keyClick(d.E_tm, Qt::Key_Return);
            d.E_price->setText("0");
            d.E_note->setEditText("保修1年");
            desk.messages().expectQuestion("本商品是否属于赠品", false);
            QTest::keyClick(d.E_note, Qt::Key_Return);
            QCOMPARE(d.q2->recordCount(), 1);
            d.E_note->setEditText("赠品");
            QTest::keyClick(d.E_note, Qt::Key_Return);
            QCOMPARE(d.q2->recordCount(), 2);
            // The job cannot be saved nor the dialog closed meanwhile.
            desk.messages().expectInformation("请先保存产品销售单据，操作取消!");
            d.B_save->click();
            desk.messages().expectInformation("配件录入正在进行,请先保存或取消-维修配件录入!");
            QVERIFY(!d.close());
            desk.messages().expectQuestion("是否新增配件销售单!", true).expectInformation("配件销售单据新增成功!");
            d.BP_add->click();
            QCOMPARE(d.BP_add->text(), QString("新增"));
            QCOMPARE(f.money("select 数量 from 仓库库存 where 商品编号=1 and 仓库编号=1"), M("7"));
            QCOMPARE(f.count("select count(*) from Quenda_销售明细 where 单号='A03202612131001'"), 2);
            QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 销售单号='A03202612131001' and 配件收费=80"), 1);
            // The entry copy lived in memory: no file in the print folder.
            QVERIFY(!QFile::exists(session().gPrintDir + "/wxxs.txt"));
        }
        {
            RepairJobDialogFixture::modes(3, 0, 0);
            RepairJobDialog d;
            d.setJob(no);
            d.show();
            QCOMPARE(d.E_repairNo->text(), QString("W03202612131001"));
            QVERIFY(d.B_print3->isEnabled());
            QCOMPARE(d.E_billNo->text(), QString("A03202612131001"));
            QCOMPARE(d.q2->recordCount(), 2);
            typeText(d.E_onsite, "50");
            typeText(d.E_labour, "100");
            QCOMPARE(d.E_total->text(), QString("230.00"));
            desk.messages().expectQuestion("是否输入或更新维护资料？", true).expectInformation("华南科技 维护单资料修改成功!");
            d.B_save->click();
        }
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号='W03202612131001'"), M("230"));
        QCOMPARE(f.money("select 借出金额 from 财_客户对账表 where 单号='W03202612131001'"), M("230"));
        QCOMPARE(f.count("select count(*) from Quenda_业务跟进 where 业务单号='W03202612131001' and 业务员='陈师傅'"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 完成<>0 and 维护单号='W03202612131001'"), 1);

        // Opened for completion a second time (a stale list): only changed.
        RepairJobDialogFixture::modes(3, 0, 0);
        RepairJobDialog again;
        again.setJob(no);
        again.show();
        QCOMPARE(again.E_repairNo->text(), QString("W03202612131001"));
        QCOMPARE(session().gFormMode, 2);
    }

    // A parts line beyond stock: refused with the stock named, the entry
    // copy kept; "取消" then gives the drawn number up.
    void partsBeyondStockKeepsEntry()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString no = f.savedJob();
        RepairJobDialogFixture::modes(2, 0, 0);
        RepairJobDialog d;
        d.setJob(no);
        d.show();
        d.BP_add->click();
        RepairJobDialogFixture::enterPart(d, "硬盘", "2", "保修3年");
        desk.messages().expectQuestion("是否新增配件销售单!", true).expectInformation("库存不足");
        d.BP_add->click();
        QCOMPARE(d.partsState(), RepairJobDialog::PartsState::Adding);
        QCOMPARE(d.q2->recordCount(), 1);
        QCOMPARE(f.count("select count(*) from Quenda_销售主表"), 0);
        QCOMPARE(f.money("select 数量 from 仓库库存 where 商品编号=2"), M("1"));
        d.BP_change->click();
        QCOMPARE(d.partsState(), RepairJobDialog::PartsState::None);
        QVERIFY(d.E_billNo->text().isEmpty());
        QCOMPARE(d.q2->recordCount(), 0);
        QCOMPARE(d.E_parts->text(), QString("0.00"));
    }

    // A paid job: charges read-only, parts buttons off.
    void paidJobIsLocked()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString no = f.savedJob();
        RepairJobDialogFixture::modes(2, 0, 1);
        RepairJobDialog d;
        d.setJob(no);
        d.show();
        QVERIFY(d.E_onsite->isReadOnly());
        QVERIFY(d.E_labour->isReadOnly());
        QVERIFY(!d.BP_add->isEnabled());
        QVERIFY(!d.BP_delete->isEnabled());
    }

    // The receipt button: an unknown receipt changes nothing; a known one
    // fills name, phone, address and model, never the customer number.
    void receiptLookup()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        f.db->exec("insert into Quenda_新机记录(销售单号,回执单号,销售型号,客户编号,公司企业,电话,地址) "
                   "values ('X1','HZ-77',2,13,1,'6600','滨江路')");
        RepairJobDialogFixture::modes(1, 2, 0);
        RepairJobDialog d;
        d.show();
        typeText(d.E_receipt, "HZ-0");
        desk.messages().expect(MessageKind::Warning, "购机资料库没此客户资料,操作取消!", MessageAnswer::Ok, "操作提示!");
        d.B_receipt->click();
        QVERIFY(d.E_customer->text().isEmpty());
        typeText(d.E_receipt, "HZ-77");
        d.B_receipt->click();
        QCOMPARE(d.E_customer->text(), QString("东方商行"));
        QCOMPARE(d.E_phone->text(), QString("6600"));
        QCOMPARE(d.E_contact->text(), QString("-"));
        QCOMPARE(d.E_model->text(), QString("硬盘"));
        QVERIFY(d.C_company->isChecked());
        QCOMPARE(d.E_customerId->text(), QString("0"));
    }

    // The three prints hand over the saved job; the settlement print its
    // parts lines, under the shipped templates' names.
    void printsTheSavedJob()
    {
        test::TestDesktop desk;
        RepairJobDialogFixture f;
        const QString no = f.savedJob();
        QString bill;
        RepairJobBook(*f.db).savePartsBill(no, bill, 1, {{1, M("2"), M("40"), M("25"), "保修1年"}}, true, "张三");
        test::PrintingMainWindow printing;
        auto device = printing.device;
        RepairJobDialogFixture::modes(3, 0, 0);
        RepairJobDialog d;
        d.setJob(no);
        d.show();
        d.B_print1->click();
        d.B_print2->click();
        d.B_print3->click();
        QCOMPARE(device->jobs.size(), 3);
        const QStringList names = {"报障派单", "报障回执", "维护单据"};
        for (int i = 0; i < 3; ++i) {
            const PrintJob &job = device->jobs[i].job;
            QVERIFY2(job.templatePath.endsWith("/" + names[i] + ".apt"), qPrintable(job.templatePath));
            QVERIFY2(test::unknownInShippedTemplate(names[i], job).isEmpty(),
                     qPrintable(test::unknownInShippedTemplate(names[i], job).join(',')));
            bool customer = false;
            for (const ReportVariable &v : job.variables)
                customer = customer || (v.name == "客户名称" && v.value == "华南科技");
            QVERIFY(customer);
        }
        const PrintJob &last = device->jobs[2].job;
        QCOMPARE(last.datasets[0].name, QString("维护配件"));
        QCOMPARE(last.datasets[0].data->rowCount(), 1);
    }
};

TAVK_DB_TEST_CLASS(RepairJobDialogTest)
#include "repair_job_dialog_test.moc"
