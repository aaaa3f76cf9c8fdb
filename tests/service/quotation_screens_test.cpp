// The quotation and project screens driven as a user would: a quotation's
// lines kept in the local scratch table while it is edited, refused input
// leaving nothing written, its totals and print; a configuration priced
// from parts picked in the product list; the project screen's reminder,
// shown once a moment after it opens; website addresses handed to the
// browser only when they are web addresses; the menu and navigation
// entries that open them.
#include "core/screens/navigation_screen.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "platform/print_device_fake.h"
#include "service/project_book.h"
#include "service/quotation_book.h"
#include "service/quotation_screens.h"
#include "service/service_screens.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace tavk;
using test::M;

namespace {

struct QuotationScreensFixture : test::DocumentDb {
    test::TestDesktop desk;
    MainWindow mainfrm;
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    QuotationScreensFixture()
    {
        Session &s = session();
        s.gCompanyName = "好运电脑";
        s.gDefaultEmployeeId = 7;
        s.gPrintDir = qEnvironmentVariable("TAVK_SOURCE_DIR") + "/templates/";
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        test::insertRows<test::CustomerRow>(*db, {{.id = 12, .name = "华南科技", .contact = "李工", .phone = "8801"}});
        db->exec("insert into 雇员资料(编号,名字,离职) values (7,'陈工',0),(8,'王工',0)");
        db->exec("insert into 商品资料(商品编号,品名,类别,单位,进价,报价,贵宾价,保修备注,停用) values "
                 "(1,'交换机','网络设备','台',60,95,88,'保修1年',0),"
                 "(2,'扫描仪','办公设备','台',920,1000,980,'',0)");
        dm.OpenAllLookups();
    }
    ~QuotationScreensFixture()
    {
        setMainfrm(nullptr);
        screenRegistry().clearFactories();
    }
    int scratch(const QString &sql) { return local->scalar(sql).toInt(); }
};

}  // namespace

class QuotationScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // New quotation: lines go into the local scratch table only; a quantity
    // or charge that is no number is refused with nothing written; the save
    // writes header and lines at once and empties the scratch table. A
    // change works on a scratch copy that its cancel throws away; the print
    // hands over the quotation and its lines.
    void businessQuotationLinesAndSave()
    {
        QuotationScreensFixture f;
        BusinessQuotationScreen screen;
        screen.show();
        screen.b1Click();
        QCOMPARE(screen.editState(), 1);
        test::typeText(screen.e_project, "机房改造");
        test::chooseCombo(screen.e_customer, 12);
        test::typeText(screen.e_contact, "李工");

        // A free-text item: "0" and Enter, then its name, unit and price.
        screen.E_tm->setText("0");
        screen.productEnter();
        screen.e_name->setText("上门安装");
        screen.e_quantity->setText("两次");
        screen.e_unit->setText("次");
        screen.e_price->setText("100");
        f.desk.messages().expectInformation("报价数量不是有效的数字,请重新输入!");
        screen.addLine();
        QCOMPARE(f.scratch("select count(*) from 业务报价表"), 0);
        screen.e_quantity->setText("2");
        screen.addLine();
        QCOMPARE(f.scratch("select count(*) from 业务报价表 where 商品编号=0 and 商品名称='上门安装'"), 1);
        QCOMPARE(screen.E_tm->text(), QString());

        // A catalogue product, priced at its VIP price with its warranty.
        screen.E_tm->setText("交换");
        screen.productTyped();
        QVERIFY(screen.g3->isVisible());
        screen.productEnter();
        QCOMPARE(screen.e_price->text(), QString("88.00"));
        QCOMPARE(screen.e_lineRemark->text(), QString("保修1年"));
        screen.addLine();
        QCOMPARE(f.scratch("select count(*) from 业务报价表"), 2);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细"), 0);
        QCOMPARE(screen.t_materials->text(), QString("288.00"));

        screen.e_charge->setText("12元");
        f.desk.messages().expectInformation("其它收费不是有效的数字,请重新输入!");
        screen.b1Click();
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表"), 0);
        screen.e_charge->setText("12");
        f.desk.messages()
            .expectQuestion("是否新增报价单-303202612131001", true)
            .expectInformation("华南科技-机房改造 报价单新增成功!");
        screen.b1Click();
        QVERIFY2(f.desk.messages().problems().isEmpty(), qPrintable(f.desk.messages().problems().join('|')));
        QCOMPARE(screen.editState(), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表 where 单号='303202612131001' and 单位编号=12 and "
                         "报价人员=7 and 工程费=12"),
                 1);
        QCOMPARE(f.money("select sum(数量*价格) from Quenda_业务报价明细 where 单号='303202612131001'"), M("288"));
        QCOMPARE(f.scratch("select count(*) from 业务报价表"), 0);
        QCOMPARE(screen.t_total->text(), QString("300.00"));

        // Modify copies the lines to scratch; deleting one there and
        // cancelling leaves the saved quotation as it was.
        screen.b2Click();
        QCOMPARE(f.scratch("select count(*) from 业务报价表"), 2);
        screen.deleteLine();
        QCOMPARE(f.scratch("select count(*) from 业务报价表"), 1);
        screen.b2Click();
        QCOMPARE(f.scratch("select count(*) from 业务报价表"), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细"), 2);

        screen.print(true);
        screen.print(false);
        QCOMPARE(f.device->jobs.size(), 2);
        const QStringList names = {"业务报价单", "业务报价单-不带统计"};
        for (int i = 0; i < 2; ++i) {
            const PrintJob &job = f.device->jobs[i].job;
            QVERIFY2(job.templatePath.endsWith("/" + names[i] + ".apt"), qPrintable(job.templatePath));
            QCOMPARE(job.datasets[0].name, QString("业务报价资料"));
            QCOMPARE(job.datasets[0].data->rowCount(), 1);
            QCOMPARE(job.datasets[1].data->rowCount(), 2);
            QVERIFY2(test::unknownInShippedTemplate(names[i], job).isEmpty(),
                     qPrintable(test::unknownInShippedTemplate(names[i], job).join(',')));
        }

        f.desk.messages().expectQuestion("你是否确实删除该记录", true).expectInformation("数据删除成功");
        screen.b3Click();
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表"), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细"), 0);
    }

    // A configuration: a part picked from its category's list fills its
    // own row (the office device's 价格18); prices typed in other rows add
    // up into the quote; a price that is no number is refused and nothing
    // is stored.
    void configurationFromPickedParts()
    {
        QuotationScreensFixture f;
        PcConfigurationScreen screen;
        screen.show();
        f.desk.messages().expectInformation("请先按新增按键才能查找你所需要的商品~！");
        screen.pickPart(0);
        screen.b1Click();
        test::typeText(screen.e_model, "华南科技");
        test::chooseCombo(screen.e_quoter, 7);
        // Nothing priced yet: the quote is empty and refused.
        QCOMPARE(screen.e_price->text(), QString());
        f.desk.messages().expectInformation("报价金额不能为空,请重新输入");
        screen.b1Click();
        QCOMPARE(f.count("select count(*) from Quenda_配置"), 0);
        int office = -1, board = -1;
        for (int i = 0; i < kPcComponentCount; ++i) {
            if (QString::fromUtf8(pcComponents()[i].caption) == "办公设备")
                office = i;
            if (QString::fromUtf8(pcComponents()[i].caption) == "主板")
                board = i;
        }
        screen.pickPart(office);
        QCOMPARE(screen.qParts->recordCount(), 1);
        screen.takePart();
        QCOMPARE(screen.partName[office]->text(), QString("扫描仪"));
        screen.partPrice[0]->setText("1299.99");
        QCOMPARE(screen.e_price->text(), QString("2299.99"));
        screen.e_quantity->setText("2");
        QCOMPARE(screen.t_total->text(), QString("4599.98"));

        screen.partPrice[board]->setText("八百");
        f.desk.messages().expectInformation("主板的金额不是有效的数字,请重新输入");
        screen.b1Click();
        QCOMPARE(f.count("select count(*) from Quenda_配置"), 0);
        screen.partPrice[board]->setText("800");
        screen.b1Click();
        QVERIFY2(f.desk.messages().problems().isEmpty(), qPrintable(f.desk.messages().problems().join('|')));
        QCOMPARE(screen.editState(), 0);
        QCOMPARE(f.count("select count(*) from Quenda_配置 where 办公设备='扫描仪' and 价格18=1000 and 进价18=920 and "
                         "价格1=1299.99 and 价格2=800 and 价格=3099.99 and 数量=2 and 报价员工=7"),
                 1);
        screen.print(false);
        QCOMPARE(f.device->jobs.size(), 1);
        QVERIFY(test::unknownInShippedTemplate("组装电脑报价单", f.device->jobs[0].job).isEmpty());
    }

    // The reminder shows once, a moment after the screen opens, every
    // overdue job and every appointment due or never made; its timer is
    // gone afterwards.
    void projectReminderOnce()
    {
        QuotationScreensFixture f;
        ProjectBook book(*f.db);
        ProjectJob j;
        j.taken = QDate(2026, 12, 1);
        j.taker = 7;
        j.customer = "华南科技";
        j.contact = "李工";
        j.reach = "8801";
        j.project = "门店网络";
        j.need = "布线";
        j.deadline = QDate(2026, 12, 13);
        book.save(j, true, QDate(2026, 12, 1), 3);
        f.desk.messages()
            .expectInformation("客户:华南科技 - 项目:门店网络   超时未完成,请注意跟进!")
            .expectInformation("客户<华南科技> - 项目<门店网络> 约见客户工作未进行,请商务部员工安排时间跟进!");
        ProjectScreen screen;
        QVERIFY(screen.reminderTimer());
        QVERIFY(screen.reminderTimer()->isSingleShot());
        QCOMPARE(screen.reminderTimer()->interval(), 3000);
        screen.show();
        QTRY_VERIFY_WITH_TIMEOUT(f.desk.messages().pending() == 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.reminderTimer(), 5000);
        QCOMPARE(screen.q1->recordCount(), 1);
        // Due today: drawn in red in the list.
        QCOMPARE(screen.g1->model()->data(screen.g1->model()->index(0, 1), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));

        // A follow-up from the screen.
        screen.followAddClick();
        screen.f_content->setText("电话沟通");
        f.desk.messages().expectInformation("跟进人员不能为空,请重新输入!");
        screen.followAddClick();
        test::chooseCombo(screen.f_employee, 8);
        screen.f_next->setDate(QDate(2026, 12, 20));
        screen.followAddClick();
        QVERIFY(!screen.followEditing());
        QCOMPARE(f.count("select count(*) from Quenda_商务跟进 where 跟进人员=8 and 跟进='电话沟通'"), 1);
        QCOMPARE(screen.q2->recordCount(), 1);

        screen.print();
        QCOMPARE(f.device->jobs.size(), 1);
        const PrintJob &job = f.device->jobs[0].job;
        QCOMPARE(job.datasets[1].data->rowCount(), 1);
        QVERIFY(test::unknownInShippedTemplate("商务工程分配单", job).isEmpty());
    }

    // Only http and https addresses reach the browser; a website project
    // with another kind of address is not saved.
    void webProjectAddresses()
    {
        QuotationScreensFixture f;
        WebProjectScreen screen;
        screen.show();
        screen.b1Click();
        screen.e_company->setText("东方商行");
        screen.e_contact->setText("王经理");
        screen.e_phone->setText("8802");
        screen.e_address->setText("中山路1号");
        screen.e_kind->setCurrentText("域名注册");
        screen.e_expiry->setDate(QDate(2027, 12, 13));
        screen.e_platform->setText("file:///etc/passwd");
        screen.e_domain->setText("dongfang.cn");
        screen.openPlatform();
        QVERIFY(f.desk.shell().openedUrls().isEmpty());
        f.desk.messages().expectInformation("管理平台必须是以http://或https://开头的网址,请重新输入!");
        screen.b1Click();
        QCOMPARE(f.count("select count(*) from 互联项目"), 0);

        screen.e_platform->setText("https://admin.example.cn");
        screen.openPlatform();
        screen.openDomain();
        QCOMPARE(f.desk.shell().openedUrls(),
                 QList<QUrl>({QUrl("https://admin.example.cn"), QUrl("http://dongfang.cn")}));
        f.desk.messages().expectQuestion("是否新增网站软件业务管理-东方商行", true);
        screen.b1Click();
        QCOMPARE(f.count("select count(*) from 互联项目 where 平台='https://admin.example.cn'"), 1);
        screen.dueList(1);
        QCOMPARE(screen.q1->recordCount(), 0);
        screen.dueList(2);
        screen.print();
        QCOMPARE(f.device->jobs.size(), 1);
        QVERIFY(test::unknownInShippedTemplate("商务项目客户数据", f.device->jobs[0].job).isEmpty());
    }

    // The four screens open from their menu entries as child windows; the
    // business navigation page's 业务报价 button runs its entry.
    void screensOpenFromMenuAndNavigation()
    {
        QuotationScreensFixture f;
        screenRegistry().setRightCheck([](int) { return true; });
        auto rights = qScopeGuard([] { screenRegistry().setRightCheck(nullptr); });
        registerServiceScreens();
        for (const char *item : {"MenuItem71", "k6_1", "MenuItem106", "MenuItem1"})
            QVERIFY(f.mainfrm.menuClick(item));
        QCOMPARE(f.mainfrm.mdiArea()->subWindowList().size(), 4);
        f.mainfrm.mdiArea()->closeAllSubWindows();
        QTRY_COMPARE_WITH_TIMEOUT(f.mainfrm.mdiArea()->subWindowList().size(), 0, 5000);
        NavBusinessScreen page;
        page.show();
        auto *button = page.findChild<QPushButton *>("q5");
        QVERIFY(button);
        button->click();
        QCOMPARE(f.mainfrm.mdiArea()->subWindowList().size(), 1);
        QVERIFY(f.mainfrm.mdiArea()->subWindowList().first()->widget()->inherits("tavk::BusinessQuotationScreen"));
        f.mainfrm.mdiArea()->closeAllSubWindows();
    }
};

TAVK_DB_TEST_CLASS(QuotationScreensTest)
#include "quotation_screens_test.moc"
