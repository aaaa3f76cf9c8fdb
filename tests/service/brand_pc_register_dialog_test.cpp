// The brand-PC register as the shop uses it: a record added, changed and
// deleted with its log lines; the checks as a table; a failed save that
// keeps what was typed; the newest-500 search; the menu entry; the prints.
#include "core/dialogs/lookup_dialog.h"
#include "core/shell/main_window.h"
#include "core/screens/navigation_screen.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "service/brand_pc_register_dialog.h"
#include "service/service_screens.h"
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
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace tavk;
using test::M;
using test::typeText;

namespace {

// Seeds one customer (12), one employee (7) and one product (2), the ids that the tests and fill()
// refer to. The rows go in before the lookups are opened, so the lookups open on a database that
// already holds them. Each test builds its own fixture ahead of the dialog.
struct BrandPcRegisterFixture : test::DocumentDb {
    BrandPcRegisterFixture()
    {
        // Contact and phone matter here: lookupsWriteIntoTheRow expects 李工 to be carried from this
        // row into the record being entered.
        test::insertRows<test::CustomerRow>(*db, {{.id = 12, .name = "华南科技", .contact = "李工", .phone = "8801"}});
        db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (7,'陈师傅',2,0)");
        test::insertRows<test::ProductRow>(*db, {{.id = 2, .name = "品牌台式机", .unit = "台", .price = M("4999")}});
        dm.OpenAllLookups();
    }

    // The boxes of a complete record, as the lookups and drop-downs fill them.
    static void fill(BrandPcRegisterDialog &d, const QString &skip = QString())
    {
        // Writes to the current row of Q1, so the caller must first have put the dialog into
        // adding with b1. skip names the one field to leave out; with the default empty string
        // everything is filled.
        DataSet *q = d.Q1;
        if (skip != "sale")
            q->setValue("销售单号", "X0001");
        if (skip != "customer")
            q->setValue("客户编号", 12);
        if (skip != "contact")
            q->setValue("联系人", "李工");
        if (skip != "seller")
            q->setValue("销售员", 7);
        if (skip != "tech")
            q->setValue("调试员", 7);
        if (skip != "product")
            q->setValue("销售型号", 2);
        // The warranty is picked in its combo box instead of being set on the dataset, so this
        // value takes the path through the control.
        if (skip != "warranty")
            test::chooseItem(d.CB_warranty, "一年");
        if (skip != "date")
            q->setValue("销售日期", "2026-12-10");
        if (skip != "amount")
            q->setValue("销售金额", M("4999").toVariant());
        q->setValue("回执单号", "HZ-77");
    }
};

}  // namespace

// Qt Test runs each private slot as a test, with checks_data supplying the rows for checks.
// Q_OBJECT in a source file is why the .moc file has to be included at the end.
class BrandPcRegisterDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one record through its life. b1 both starts an entry and saves it, b2 starts a
    // change and b3 deletes; editState is 0 when browsing, 1 when adding and 2 when changing. Each
    // stored step must leave exactly one log line carrying the record's number.
    void addChangeDelete()
    {
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        BrandPcRegisterDialog d;
        d.show();
        d.b1->click();
        QCOMPARE(d.editState(), 1);
        BrandPcRegisterFixture::fill(d);
        // The expected question and its answer are set up before the click, because the question
        // comes up while the click is still being handled.
        desk.messages().expectQuestion("是否保存 品牌台式机 的商品录入记录？", true);
        d.b1->click();
        QCOMPARE(d.editState(), 0);
        // count() is used here to fetch a value: the query returns the new record's 编号, which the
        // log texts below are built from. A result above zero also shows that the typed receipt
        // number, warranty and amount reached the table.
        const int id = f.count("select 编号 from Quenda_新机记录 where 回执单号='HZ-77' and 保修='一年' and 销售金额=4999");
        QVERIFY(id > 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "品牌资料库新增-NO:" + QString::number(id)}}), 1);
        // fill() sets only the customer number 12; the name has to come from the customer row that
        // belongs to it.
        QCOMPARE(d.Q1->value("客户名称").toString(), QString("华南科技"));

        d.b2->click();
        QCOMPARE(d.editState(), 2);
        typeText(d.E_phone, "9999");
        desk.messages().expectQuestion("是否保存 品牌台式机", true);
        d.b1->click();
        QCOMPARE(f.count("select count(*) from Quenda_新机记录 where 电话='9999'"), 1);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "品牌资料库修改-NO:" + QString::number(id)}}), 1);

        // The question is first answered with no, and the record must still be there; only the
        // second round, answered with yes, removes it and reports success.
        desk.messages().expectQuestion("数据被删除后将不能恢复", false);
        d.b3->click();
        QCOMPARE(f.count("select count(*) from Quenda_新机记录"), 1);
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        d.b3->click();
        QCOMPARE(f.count("select count(*) from Quenda_新机记录"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "品牌资料库删除-NO:" + QString::number(id)}}), 1);
    }

    // Each row pairs the field that fill() leaves out with the message expected for it. As the
    // other fields are filled, the message can be tied to that one gap.
    void checks_data()
    {
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("message");
        QTest::newRow("sale") << "sale" << "请输入录入商品的销售单号!";
        QTest::newRow("customer") << "customer" << "客户名称不能为零,请重新输入!";
        QTest::newRow("contact") << "contact" << "联系人不能为空,请重新输入!";
        QTest::newRow("seller") << "seller" << "销售人员不能为空,请重新输入!";
        QTest::newRow("technician") << "tech" << "调试人员不能为空,请重新输入!";
        QTest::newRow("product") << "product" << "录入商品不能为空,请重新输入!";
        QTest::newRow("warranty") << "warranty" << "保修期限不能为空,请重新输入!";
        QTest::newRow("amount") << "amount" << "销售金额不能为空,请重新输入!";
    }

    // For the row "amount", say, everything but 销售金额 is filled, and saving must answer with the
    // message about the amount. No save question is expected: the refusal comes first, the dialog
    // stays in adding and no record is stored.
    void checks()
    {
        QFETCH(QString, skip);
        QFETCH(QString, message);
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        BrandPcRegisterDialog d;
        d.show();
        d.b1->click();
        BrandPcRegisterFixture::fill(d, skip);
        desk.messages().expectInformation(message);
        d.b1->click();
        QCOMPARE(d.editState(), 1);
        QCOMPARE(f.count("select count(*) from Quenda_新机记录"), 0);
    }

    // The log line fails after the row went in: both go back, the screen
    // stays in adding with what was typed.
    void failedSaveKeepsInput()
    {
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        BrandPcRegisterDialog d;
        d.show();
        d.b1->click();
        BrandPcRegisterFixture::fill(d);
        typeText(d.E_serial1, "SN-123");
        // Dropped only after the entry is complete, so the record itself can still be inserted and
        // the failure comes from writing the log line. The count of 0 below then shows that the
        // insert was taken back.
        f.db->exec("drop table 操作流程");
        desk.messages().expectQuestion("是否保存", true).expectInformation("品牌商品资料没有保存");
        d.b1->click();
        QCOMPARE(f.count("select count(*) from Quenda_新机记录"), 0);
        QCOMPARE(d.editState(), 1);
        QCOMPARE(d.Q1->state(), DataSet::Insert);
        // The two values were entered by different routes, the serial number typed into its box
        // and the receipt number set on the dataset; both must survive the failed save.
        QCOMPARE(d.E_serial1->text(), QString("SN-123"));
        QCOMPARE(d.Q1->value("回执单号").toString(), QString("HZ-77"));
    }

    // A click on another record while a new one is entered stores nothing
    // and leaves the entry as it was; 确定 then checks and saves the new one.
    void clickingTheListWhileAddingStoresNothing()
    {
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        // Both rows carry contact 王 and receipt R, so the last count of 2 in this test proves that
        // neither was overwritten by the new entry.
        for (const char *no : {"X1", "X2"})
            f.db->exec("insert into Quenda_新机记录(销售单号,回执单号,销售型号,客户编号,联系人,shopid) "
                       "values (:a,'R',2,12,'王',1)",
                       {{"a", QString::fromUtf8(no)}});
        BrandPcRegisterDialog d;
        d.show();
        QTableView *view = d.g1->view();
        // Mouse events for cells go to the table's viewport, and visualRect gives its rectangle in
        // viewport coordinates, so the centre can be passed on unchanged.
        auto clickRow = [view](int row) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        };
        clickRow(1);  // browsing: the click moves
        // Model rows count from 0 and recNo from 1, so a click on row 1 gives record 2.
        QCOMPARE(d.Q1->recNo(), 2);
        d.b1->click();
        QCOMPARE(d.editState(), 1);
        typeText(d.E_contact, "赵");
        clickRow(0);
        QCOMPARE(f.count("select count(*) from Quenda_新机记录"), 2);
        // The seeded rows were inserted directly and left no log lines, so any line here would
        // mean that the click had saved something.
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);
        QCOMPARE(d.editState(), 1);
        QCOMPARE(d.Q1->state(), DataSet::Insert);
        QCOMPARE(d.E_contact->text(), QString("赵"));

        // The contact is skipped so that the typed 赵 stays in the row and is what gets saved.
        BrandPcRegisterFixture::fill(d, "contact");
        desk.messages().expectQuestion("是否保存 品牌台式机 的商品录入记录？", true);
        d.b1->click();
        QCOMPARE(d.editState(), 0);
        QCOMPARE(f.count("select count(*) from Quenda_新机记录"), 3);
        QCOMPARE(f.count("select count(*) from Quenda_新机记录 where 联系人='赵' and 回执单号='HZ-77'"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_新机记录 where 联系人='王' and 回执单号='R'"), 2);
    }

    // "最近500条记录" lists the newest whatever the text; the other fields
    // search with the text bound.
    void search()
    {
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        // Receipt numbers become R'0, R'1 and R'2. The quote would end a string literal if the
        // search text were pasted into the SQL, so finding exactly one record for R'1 shows that
        // it is bound.
        for (int i = 0; i < 3; ++i)
            f.db->exec("insert into Quenda_新机记录(销售单号,回执单号,序号1,销售型号,客户编号,shopid) values (:a,:b,'S',2,12,1)",
                       {{"a", QString("X%1").arg(i)}, {"b", QString("R'%1").arg(i)}});
        BrandPcRegisterDialog d;
        d.show();
        QCOMPARE(d.Q1->recordCount(), 3);
        test::chooseItem(d.CB_field, "回执单号或序列号");
        d.E_search->setText("R'1");
        d.b6->click();
        QCOMPARE(d.Q1->recordCount(), 1);
        test::chooseItem(d.CB_field, "最近500条记录");
        // This text occurs in none of the seeded rows, so getting all three back shows that it was
        // ignored.
        d.E_search->setText("随便");
        d.b6->click();
        QCOMPARE(d.Q1->recordCount(), 3);
        test::chooseItem(d.CB_field, "客户名称或地址");
        d.E_search->setText("华南");
        d.b6->click();
        QCOMPARE(d.Q1->recordCount(), 3);
    }

    // The lookups write into the row being entered: a customer empties the
    // sale number and brings contact and phone; a product its id.
    void lookupsWriteIntoTheRow()
    {
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        MainWindow *before = Mainfrm();
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Runs on an early return from a failed check too. Being declared after mainfrm, the guard
        // is destroyed before it, so the global pointer is set back while the window still exists.
        auto noMain = qScopeGuard([before] { setMainfrm(before); });
        LookupDialog dlg(&mainfrm);
        BrandPcRegisterDialog d;
        d.show();
        d.b1->click();
        // Gives the sale number a value, so that its being emptied by the customer choice can be
        // seen.
        d.Q1->setValue("销售单号", "旧单号");
        // Has to be arranged before the button is clicked, since the click does not return until
        // the modal lookup is closed.
        test::whenModal<LookupDialog>(&dlg, [&dlg](LookupDialog *) {
            dlg.E_found->setText("华南");
            dlg.BtnOKClick();
        });
        d.B_customer->click();
        QCOMPARE(d.Q1->value("客户编号").toInt(), 12);
        QCOMPARE(d.Q1->value("联系人").toString(), QString("李工"));
        QVERIFY(d.Q1->value("销售单号").toString().isEmpty());
        QCOMPARE(d.CB_customer->currentText(), QString("华南科技"));
        test::whenModal<LookupDialog>(&dlg, [&dlg](LookupDialog *) {
            dlg.E_found->setText("台式机");
            dlg.BtnOKClick();
        });
        d.B_product->click();
        QCOMPARE(d.Q1->value("销售型号").toInt(), 2);
        QCOMPARE(d.E_product->text(), QString("品牌台式机"));
        d.b2->click();  // 取消
        QCOMPARE(d.editState(), 0);
    }

    // The menu entry opens the register modally; the prints hand over the
    // list as 新购机资料 under the shipped templates.
    void menuAndPrints()
    {
        test::TestDesktop desk;
        BrandPcRegisterFixture f;
        f.db->exec("insert into Quenda_新机记录(销售单号,回执单号,销售型号,客户编号,销售金额,销售员,调试员,保修,shopid) "
                   "values ('X1','R1',2,12,4999,7,7,'一年',1)");
        MainWindow *before = Mainfrm();
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Besides the main window, the screen factories are global as well and are cleared, so the
        // registration made below does not reach later tests.
        auto noMain = qScopeGuard([before] {
            setMainfrm(before);
            screenRegistry().clearFactories();
        });
        auto device = std::make_shared<FakePrintDevice>();
        mainfrm.setPrintDevice(device);
        registerServiceScreens();
        bool opened = false;
        // Runs while menuClick is blocked in the modal dialog, and must close it for the test to
        // go on. The result is kept in opened and checked afterwards; it stays false if the dialog
        // never appears.
        test::whenModal<BrandPcRegisterDialog>([&opened](BrandPcRegisterDialog *d) {
            opened = d->Q1->recordCount() == 1;
            for (int k = 0; k < 3; ++k)
                d->print(k);
            d->close();
        });
        mainfrm.menuClick("k6_3");
        QVERIFY(opened);
        // The business navigation page's button runs the same entry.
        NavBusinessScreen page;
        page.show();
        auto *button = page.findChild<QPushButton *>("q8");
        QVERIFY(button);
        bool again = false;
        test::whenModal<BrandPcRegisterDialog>([&again](BrandPcRegisterDialog *d) {
            again = true;
            d->close();
        });
        button->click();
        QVERIFY(again);
        // Three prints from the first opening; the second one only closes the dialog and adds
        // none.
        QCOMPARE(device->jobs.size(), 3);
        // The order follows the print numbers 0 to 2 used above, since job i is compared with name
        // i.
        const QStringList names = {"新装电脑保修卡", "新装电脑登记资料", "新装电脑明细资料"};
        for (int i = 0; i < 3; ++i) {
            const PrintJob &job = device->jobs[i].job;
            // The leading slash makes the whole file name count, not just its ending.
            QVERIFY2(job.templatePath.endsWith("/" + names[i] + ".apt"), qPrintable(job.templatePath));
            QCOMPARE(job.datasets[0].name, QString("新购机资料"));
            QVERIFY2(test::unknownInShippedTemplate(names[i], job).isEmpty(),
                     qPrintable(test::unknownInShippedTemplate(names[i], job).join(',')));
        }
    }
};

TAVK_DB_TEST_CLASS(BrandPcRegisterDialogTest)
#include "brand_pc_register_dialog_test.moc"
