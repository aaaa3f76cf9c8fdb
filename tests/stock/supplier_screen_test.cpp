// The supplier screen driven as a user does: a supplier made, found,
// changed and deleted with its log lines and picture; the delete guards as a
// table of cases; the checks that refuse bad input and write nothing; the
// web search address.
#include "platform/dataset.h"
#include "core/screens/master_record_screen.h"
#include "stock/supplier_screen.h"
#include "stock/stock_screens.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/seed_rows.h"
#include "tests/stock/master_test_support.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QUrlQuery>

using namespace tavk;
using test::typeText;
using test::typeNewRecord;

namespace {

// A supplier of this shop as the screen lists it (not stopped).
test::SupplierRow supplierSeed(int id, const QString &name, const QString &region = "y")
{
    return {.id = id, .name = name, .contact = "x", .region = region, .address = "z", .stopped = 0, .deleted = 1, .shop = 1};
}

}  // namespace

class SuppliersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetSession();
        registerStockScreens();  // purchasing's delete guards
    }

    // Made with the defaults, found again by a name full of quotes and
    // pattern characters, changed, and deleted with its picture; every step
    // logged, the shared supplier lookup refreshed after each.
    void createFindModifyDelete()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        // A screen that offers the whole list has it open: a save reads it again.
        f.dm.EnsureOpen(f.dm.Q_Provider);
        SupplierScreen w;
        w.show();
        QCOMPARE(w.q1->recordCount(), 1);  // the system's default supplier

        const QString name = QStringLiteral("华东'五金\"%_商行");
        typeNewRecord(w, name, "老张", "华东");
        QCOMPARE(w.b1->text(), QString("确定"));
        QCOMPARE(w.e_address->text(), QString("华东"));  // the region fills an empty address
        QCOMPARE(w.b6->text(), "在线查询-" + name);
        typeText(w.e_phone, "021-5555");
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("新增"));

        QCOMPARE(f.num("select count(*) from 供货商资料"), 2);
        const DbRows r = f.main->select("select 编号,名称,拼音助记,联系人,性别,地区,地址,电话,停用,删除,shopid from 供货商资料 where 编号=2");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, "名称").toString(), name);
        QCOMPARE(r.value(0, "拼音助记").toString(), QString("HD'WJ\"%_SX"));
        QCOMPARE(r.value(0, "性别").toString(), QString("男"));
        QCOMPARE(r.value(0, "地址").toString(), QString("华东"));
        QCOMPARE(r.value(0, "停用").toInt(), 0);
        QCOMPARE(r.value(0, "删除").toInt(), 1);
        QCOMPARE(r.value(0, "shopid").toInt(), 1);
        QCOMPARE(f.log(), QStringList{"新增供货商资料"});
        QVERIFY(f.dm.Q_Provider->locate("名称", name));
        QCOMPARE(w.q1->value("编号").toInt(), 2);  // the new one is current, at the top

        // A typed % or _ matches only itself: the other supplier stays out.
        test::insertRow(*f.main, supplierSeed(3, "华东五金商行"));
        typeText(w.E1, "'五金\"%_");
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(w.q1->value("名称").toString(), name);

        w.b2->click();
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.e_contact));
        typeText(w.e_phone, "021-6666");
        typeText(w.e_name, "华南五金");
        w.b1->click();
        QCOMPARE(f.text("select 电话 from 供货商资料 where 编号=2"), QString("021-6666"));
        QCOMPARE(f.text("select 拼音助记 from 供货商资料 where 编号=2"), QString("HNWJ"));
        QCOMPARE(f.log().last(), QString("修改供货商资料"));
        QVERIFY(f.dm.Q_Provider->locate("名称", "华南五金"));

        const QString jpg = test::jpegFile("supplier.jpg");
        QVERIFY(!jpg.isEmpty());
        desk.messages().expectQuestion("是否新增图片？", true);
        desk.fileDialogs().answerOpen(jpg);
        Q_EMIT w.picture->doubleClicked();
        QCOMPARE(f.num("select count(*) from 图片库 where 类别='供货商' and 图片编号=2"), 1);
        QVERIFY(w.picture->pixmap().width() > 0);

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 供货商资料 where 编号=2"), 0);
        QCOMPARE(f.num("select count(*) from 图片库"), 0);
        QCOMPARE(f.log().last(), QString("删除供货商资料"));
        QVERIFY(!f.dm.Q_Provider->locate("名称", "华南五金"));
    }

    // Another workstation saves a supplier under the number this screen
    // proposed: the save takes the next free number instead of failing.
    void proposedNumberTakenMeanwhile()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        SupplierScreen w;
        w.show();
        typeNewRecord(w, "甲", "老张", "华东");
        QCOMPARE(w.e_no->text(), QString("2"));
        test::insertRow(*f.main, supplierSeed(2, "别处的"));
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("新增"));
        QCOMPARE(f.text("select 名称 from 供货商资料 where 编号=2"), QString("别处的"));
        QCOMPARE(f.text("select 名称 from 供货商资料 where 编号=3"), QString("甲"));
        QCOMPARE(w.q1->value("编号").toInt(), 3);
    }

    // A save the database refuses takes its log line back with it and
    // leaves the screen editing with the input intact.
    void failedSaveWritesNothing()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        test::insertRow(*f.main, supplierSeed(5, "五号"));
        SupplierScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 5));
        w.b2->click();
        typeText(w.e_phone, "123");
        f.main->exec("alter table 供货商资料 rename column 电话 to 电话旧");
        desk.messages().expect(MessageKind::Information, "供货商资料没有保存", MessageAnswer::Ok, "操作提示!");
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("确定"));
        QCOMPARE(w.e_phone->text(), QString("123"));
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);
        f.main->exec("alter table 供货商资料 rename column 电话旧 to 电话");
        w.b1->click();
        QCOMPARE(f.text("select 电话 from 供货商资料 where 编号=5"), QString("123"));
        QCOMPARE(f.log(), QStringList{"修改供货商资料"});
    }

    // What stops a delete: system data, and every table that names the
    // supplier (a bill counts whether or not it is settled).
    void deleteGuards_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        QTest::newRow("unused") << "" << "";
        QTest::newRow("system data") << "update 供货商资料 set 删除=0 where 编号=5" << "系统数据,不能删除或修改！";
        const QString inUse = "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("open bill") << "insert into 财_借贷表 (单号,单位编号1,结算) values ('J1',5,0)" << inUse;
        QTest::newRow("settled bill") << "insert into 财_借贷表 (单号,单位编号1,结算) values ('J1',5,-1)" << inUse;
        // Every table that names the id (written out here, not taken from the
        // screen's own list, so that a column dropped there shows).
        const char *const uses[][2] = {
            {"财_借贷表", "单位编号1"},
            {"进货主表", "进货商编号"},
            {"进货退货主表", "编号"},
            {"进货订单主表", "客户"},
            {"财_供应商预付", "供应商编号"},
        };
        for (const auto &c : uses) {
            const QString t = QString::fromUtf8(c[0]), col = QString::fromUtf8(c[1]);
            QTest::newRow(qPrintable(t + "." + col)) << "insert into " + t + " (" + col + ") values (5)" << inUse;
        }
    }
    void deleteGuards()
    {
        QFETCH(QString, use);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::MasterFixture f;
        test::insertRow(*f.main, supplierSeed(5, "五号"));
        f.main->exec("insert into 图片库 (类别,图片编号) values ('供货商',5)");
        if (!use.isEmpty())
            f.main->exec(use);
        SupplierScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 5));
        if (message.isEmpty())
            desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        else
            desk.messages().expectInformation(message);
        w.b3->click();
        const int left = message.isEmpty() ? 0 : 1;
        QCOMPARE(f.num("select count(*) from 供货商资料 where 编号=5"), left);
        QCOMPARE(f.num("select count(*) from 图片库 where 类别='供货商' and 图片编号=5"), left);
        QCOMPARE(f.log().size(), 1 - left);
    }

    // Declining the confirmation deletes nothing; system data can't be
    // modified either.
    void declinedDeleteAndSystemData()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        test::insertRow(*f.main, supplierSeed(5, "五号"));
        SupplierScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 5));
        desk.messages().expectQuestion("数据被删除后将不能恢复", false);
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 供货商资料"), 2);

        QVERIFY(w.q1->locate("编号", 1));
        desk.messages().expectInformation("系统数据,不能删除或修改！");
        w.b2->click();
        QCOMPARE(w.b2->text(), QString("修改"));
        QCOMPARE(w.q1->state(), DataSet::Browse);
    }

    // Each refusal names the field, keeps the input and the editing state,
    // and writes nothing.
    void badInputRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("no contact") << "甲" << "" << "华东" << "路" << "" << "联系人不能为空,请重新输入";
        QTest::newRow("no name") << "" << "老张" << "华东" << "路" << "" << "供货商名不能为空,请重新输入";
        QTest::newRow("blank name") << "   " << "老张" << "华东" << "路" << "" << "供货商名不能为空,请重新输入";
        QTest::newRow("no region") << "甲" << "老张" << "" << "路" << "" << "所属地区不能为空,请重新输入";
        QTest::newRow("no address") << "甲" << "老张" << "华东" << "" << "" << "地址不能为空,请重新输入";
        QTest::newRow("name too long") << QString(51, QChar(0x4E94)) << "老张" << "华东" << "路" << ""
                                       << "供货商名称太长,最多50个字";
        QTest::newRow("contact too long") << "甲" << QString(21, 'a') << "华东" << "路" << ""
                                          << "联系人太长,最多20个字";
        QTest::newRow("e-mail too long") << "甲" << "老张" << "华东" << "路" << QString(51, 'e')
                                         << "电子联系太长,最多50个字";
    }
    void badInputRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, region);
        QFETCH(QString, address);
        QFETCH(QString, email);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::MasterFixture f;
        SupplierScreen w;
        w.show();
        typeNewRecord(w, name, contact, region);
        typeText(w.e_address, address);
        typeText(w.e_email, email);
        desk.messages().expect(MessageKind::Information, message, MessageAnswer::Ok, "操作提示!");
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("确定"));
        QCOMPARE(w.q1->state(), DataSet::Insert);
        QCOMPARE(w.e_name->text(), name);
        QCOMPARE(f.num("select count(*) from 供货商资料"), 1);
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);

        // Mending the input saves.
        typeText(w.e_name, "甲");
        typeText(w.e_contact, "老张");
        typeText(w.e_region, "华东");
        typeText(w.e_address, "路");
        typeText(w.e_email, "a@b.cn");
        w.b1->click();
        QCOMPARE(f.num("select count(*) from 供货商资料"), 2);
    }

    // A file that is not a picture is refused and stores nothing; a search
    // or closing while editing is refused too.
    void notAPictureAndEditingRefusals()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        SupplierScreen w;
        w.show();
        desk.messages().expectQuestion("是否新增图片？", true).expectInformation("所选文件不是图片,图片没有保存!");
        desk.fileDialogs().answerOpen(test::fakeJpegFile("price.jpg"));
        Q_EMIT w.picture->doubleClicked();
        QCOMPARE(f.num("select count(*) from 图片库"), 0);
        QCOMPARE(desk.fileDialogs().calls().first().request.filter, QString("JPEG image file (*.jpg)|*.jpg"));

        typeNewRecord(w, "甲", "老张", "华东");
        desk.messages().expectInformation("尚有数据未保存，请先保存数据！");
        w.searchButton->click();
        QCOMPARE(f.num("select count(*) from 供货商资料"), 1);
        desk.messages().expect(MessageKind::Information, "业务正在进行,请先保存或取消-供货商管理!", MessageAnswer::Ok, "操作提示!");
        QVERIFY(!w.close());
        QCOMPARE(f.num("select count(*) from 供货商资料"), 1);
        QCOMPARE(w.b2->text(), QString("取消"));
        w.b2->click();  // 取消
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(f.num("select count(*) from 供货商资料"), 1);
        QVERIFY(w.close());
    }

    // Region and address: a region typed key by key ends in the empty
    // address whole; an address typed first stays; the pick list offers the
    // regions in use.
    void regionFillsEmptyAddress()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        test::insertRow(*f.main, supplierSeed(5, "五号", "华北"));
        SupplierScreen w;
        w.show();
        w.b1->click();
        typeText(w.e_region, "华");
        typeText(w.e_region, "华南");
        QCOMPARE(w.e_address->text(), QString("华南"));
        w.b2->click();

        w.b1->click();
        typeText(w.e_address, "人民路1号");
        typeText(w.e_region, "华南");
        QCOMPARE(w.e_address->text(), QString("人民路1号"));
        w.regionButton->click();
        QVERIFY(w.regionList->isVisible());
        QVERIFY(!w.regionList->findItems("华北", Qt::MatchExactly).isEmpty());
        w.regionList->setCurrentRow(w.regionList->row(w.regionList->findItems("华北", Qt::MatchExactly).first()));
        w.regionListDblClick();
        QCOMPARE(w.e_region->text(), QString("华北"));
        QVERIFY(!w.regionList->isVisible());
        w.b2->click();
    }

    // The name reaches the search engine whole, whatever it holds; an empty
    // name opens the start page with the partner key only.
    void webSearchEncodesName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "华东五金";
        QTest::newRow("delimiters") << "A&B+C #1 50%=x?";
        QTest::newRow("quotes") << "老王's \"店\"";
    }
    void webSearchEncodesName()
    {
        QFETCH(QString, name);
        test::TestDesktop desk;
        test::MasterFixture f;
        test::insertRow(*f.main, supplierSeed(5, name));
        SupplierScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 5));
        QCOMPARE(w.b6->text(), "在线查询-" + name);
        w.b6->click();
        QCOMPARE(desk.shell().openedUrls().size(), 1);
        const QUrl url = desk.shell().openedUrls().first();
        QCOMPARE(url.path(), QString("/baidu"));
        const QUrlQuery q(url);
        QCOMPARE(q.queryItemValue("word", QUrl::FullyDecoded), name);
        QCOMPARE(q.queryItemValue("tn"), QString("baidu"));
        QCOMPARE(q.queryItems().size(), 2);

        const QUrl start = webSearchUrl(QString());
        QCOMPARE(start.path(), QString("/index.php"));
        QCOMPARE(QUrlQuery(start).queryItems().size(), 1);
        QCOMPARE(QUrlQuery(start).queryItemValue("tn"), QString("baidu"));
    }

    // "备注" searches the remarks without the branch filter; the others
    // keep it; stopped suppliers only with "包括停用".
    void searchModes()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        session().gSupplierShopFilter = " and shopid=1 ";
        test::SupplierRow fifth = supplierSeed(5, "五号", "华南");
        fifth.note = "长期合作";
        fifth.shop = 2;
        test::SupplierRow sixth = supplierSeed(6, "六号", "华南");
        sixth.note = "长期合作";
        sixth.stopped = 1;
        test::insertRows<test::SupplierRow>(*f.main, {fifth, sixth});
        SupplierScreen w;
        w.show();
        w.r3->setChecked(true);
        typeText(w.E1, "合作");
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(w.q1->value("编号").toInt(), 5);
        w.c1->setChecked(true);
        w.searchClick();
        QCOMPARE(w.q1->recordCount(), 2);
        // 停用 shows as a tick box.
        QCOMPARE(test::ticks(w.g1, "名称", "停用"), QStringList({"五号=0", "六号=1"}));
        w.r2->setChecked(true);
        typeText(w.E1, "华南");
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(w.q1->value("编号").toInt(), 6);
    }
};

TAVK_DB_TEST_CLASS(SuppliersTest)
#include "supplier_screen_test.moc"
