// The member-points desk and the points log as the operator uses them:
// card entry, a redemption and a change through the boxes, the gift
// catalogue, a second birthday row refused; the log's totals, searches and
// export.
#include "core/services/member_points.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "sales/member_points_book.h"
#include "sales/member_points_dialog.h"
#include "sales/points_log_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavk;
using test::M;

namespace {

// Tests create the TestDesktop before this fixture and the screen after it, so the screen is
// destroyed first, while the database, main window and printer still exist.
struct MemberPointsScreensFixture : test::DocumentDb {
    MainWindow mainfrm;
    // Shared with the main window, so a test can read the printed jobs from its own pointer.
    std::shared_ptr<FakePrintDevice> printer = std::make_shared<FakePrintDevice>();

    MemberPointsScreensFixture()
    {
        session().gDefaultWarehouseId = 1;
        session().gCompanyName = "好运商行";
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(printer);
        // Only the second customer has a shop set here; the branch filter search depends on that.
        test::insertRows<test::CustomerRow>(*db, {{.id = 21, .name = "王丽", .phone = "13800001111", .card = 8801},
                                                  {.id = 22, .name = "李强", .phone = "13900002222", .card = 8802, .shop = 2}});
        test::insertRows<test::ProductRow>(*db, {{.id = 5, .name = "保温杯", .units = {{.id = 50, .unit = "个"}}}});
        // 王丽: a POS sale of 120 and a redemption of 100; 李强: 30.
        addMemberPointsEntry(*db, 8801, "P03202612131001", "P03202612131001", M("120"), "2026-12-13");
        addMemberPointsEntry(*db, 8801, "No:1", "积分换领", M("-100"), "2026-12-13");
        addMemberPointsEntry(*db, 8802, "P03202612131002", "P03202612131002", M("30"), "2026-12-13");
        // Comes after the seed rows so that the lookups open on data that already holds the
        // customers and the product.
        dm.OpenAllLookups();
    }
    // Clears the global pointers in the destructor body, before mainfrm and the database base are
    // destroyed, so nothing can reach them through a stale pointer.
    ~MemberPointsScreensFixture()
    {
        setDM(nullptr);
        setMainfrm(nullptr);
    }
};

// Opens a screen owned by the returned pointer. Delete-on-close is switched off because closing
// would otherwise free the widget and the unique_ptr would free it again.
template <class Screen>
std::unique_ptr<Screen> openPointsScreen()
{
    auto w = std::make_unique<Screen>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
}

}  // namespace

class MemberPointsScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sale of 120 and a redemption of 100 show 20 points in the upper
    // grid and in the ledger's band.
    void pointsLogTotals()
    {
        test::TestDesktop desk;
        MemberPointsScreensFixture f;
        auto w = openPointsScreen<PointsLogScreen>();
        // One row per card, not per ledger entry: the three seeded entries give two rows.
        QCOMPARE(w->q1->recordCount(), 2);
        QCOMPARE(w->q1->fieldByName("贵宾号").asInt(), 8802);  // most points first
        // Moving the upper grid to a card also reloads the ledger below, which then shows its two
        // entries, 120 and -100.
        QVERIFY(w->q1->locate("贵宾号", 8801));
        QCOMPARE(w->q1->fieldByName("积分").asMoney(), M("20"));
        QCOMPARE(w->q2->recordCount(), 2);
        QCOMPARE(w->lowerBand->text(), QString("【会员名称：王丽】【VIP卡号= 8801】【积分= 20】"));
        // The upper band adds up all listed members: 20 + 30 = 50.
        QCOMPARE(w->upperBand->text(), QString("【会员共计：2人】【合共积分= 50】"));
    }

    void pointsLogSearches()
    {
        test::TestDesktop desk;
        MemberPointsScreensFixture f;
        auto w = openPointsScreen<PointsLogScreen>();
        // "0" and an empty text do nothing.
        for (const char *text : {"0", ""}) {
            w->e1->setText(text);
            w->SearchClick();
            QCOMPARE(w->q1->recordCount(), 2);
        }
        // The box chooses what the text is matched against: here the name, index 2 the phone,
        // index 0 the card number.
        w->c1->setCurrentIndex(1);
        w->e1->setText("王");
        w->SearchClick();
        QCOMPARE(w->q1->recordCount(), 1);
        QCOMPARE(w->q1->fieldByName("会员名称").asString(), QString("王丽"));
        w->c1->setCurrentIndex(2);
        // These digits sit inside 13900002222, neither at its start nor at its end, so the phone
        // search must match anywhere in the number.
        w->e1->setText("0000222");
        w->SearchClick();
        QCOMPARE(w->q1->fieldByName("贵宾号").asInt(), 8802);
        // A branch chosen in the filter: only its customers.
        session().gReportShopId = 1;
        // Expected messages are registered before the click that raises them. The phone text is
        // still in the box, but its owner belongs to shop 2, so filtering on shop 1 finds nobody.
        desk.messages().expectInformation("本会员没有消费记录或没有此会资料，请查询客户记录~!");
        w->SearchClick();
        QCOMPARE(w->q1->recordCount(), 0);
        // The session is shared state; left at 1, the filter would also apply to the card searches
        // below.
        session().gReportShopId = 0;
        w->c1->setCurrentIndex(0);
        w->e1->setText("9999");
        desk.messages().expectInformation("本会员没有消费记录或没有此会资料，请查询客户记录~!");
        w->SearchClick();
        // A search without a hit closes the ledger, so the previous member's rows do not stay
        // under an empty upper grid.
        QVERIFY(!w->q2->isOpen());
        QCOMPARE(w->lowerBand->text(), QString("没有会员积分明细数据，请重新查询~！"));
        w->e1->setText("8801");
        QTest::keyClick(w->e1, Qt::Key_Return);
        QCOMPARE(w->q2->recordCount(), 2);

        const QString path = test::tempDir() + "/points.htm";
        // The save dialog's answer is queued first because ExportLedger asks for the path while it
        // runs.
        desk.fileDialogs().answerSave(path);
        desk.messages().expectInformation("数据已导出到：");
        w->ExportLedger(2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains("P03202612131001"));
        QVERIFY(html.contains("积分换领"));

        w->PrintLedger();
        QCOMPARE(f.printer->jobs.size(), 1);
        const PrintJob &job = f.printer->jobs.first().job;
        QCOMPARE(job.datasets.first().name, QString("会员积分明细"));
        QCOMPARE(job.datasets.first().data->rowCount(), 2);
        TAVK_VERIFY_SHIPPED_TEMPLATE(QStringLiteral("会员积分明细"), job);
    }

    // Card entry, a redemption that is refused and one that goes through,
    // and a decrease by hand, all through the boxes.
    void redeemAndChangeThroughTheDesk()
    {
        test::TestDesktop desk;
        MemberPointsScreensFixture f;
        MemberPointsDialog w;
        // The dialog lives on the stack, so deleting itself on close would free memory it does not
        // own.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QCOMPARE(w.l_warehouse->text(), QString("默认仓库"));
        desk.messages().expectInformation("请输入会员卡号~!");
        w.e1->setText("0");
        w.redeemCardEnter();
        desk.messages().expectInformation("没有此会员VIP卡号,请重新输入~!");
        w.e1->setText("7777");
        w.redeemCardEnter();
        // An unknown card leaves 0 here, which stands for no member chosen.
        QCOMPARE(w.redeemMember, 0);
        w.e1->setText("8801");
        QTest::keyClick(w.e1, Qt::Key_Return);
        QCOMPARE(w.e3->text(), QString("王丽"));
        QCOMPARE(w.e6->text(), QString("20"));
        // The gift as the lookup leaves it: 8 points a piece.
        w.gGiftId = 5;
        w.gGiftPoints = 8;
        w.e2->setText("保温杯");
        w.e4->setText("3");
        // 3 × 8 = 24 is more than the 20 points on the card. Two pieces take 16 and leave 4, as
        // checked below.
        desk.messages().expectInformation("领取礼品需要积分【24】,客户积分不够,请减少数量~!");
        w.redeemClick();
        QCOMPARE(f.count("select count(*) from POS积分换领表"), 0);
        // The refusal kept the card and gift in place, so correcting the quantity is enough to
        // redeem.
        w.e4->setText("2");
        w.redeemClick();
        QCOMPARE(f.count("select count(*) from POS积分换领表"), 1);
        QCOMPARE(memberPointsOf(*f.db, 8801), M("4"));
        QCOMPARE(w.Q1->recordCount(), 1);
        QCOMPARE(w.Q1->fieldByName("礼品名称").asString(), QString("保温杯"));
        QCOMPARE(w.Q1->fieldByName("客户名称").asString(), QString("王丽"));
        QVERIFY(w.e1->text().isEmpty());
        // A successful redemption clears the member too, so the next one must begin with a card
        // entry.
        QCOMPARE(w.redeemMember, 0);
        w.printRedemptions();
        QCOMPARE(f.printer->jobs.size(), 1);
        QCOMPARE(f.printer->jobs.first().job.datasets.first().name, QString("积分换领明细"));
        TAVK_VERIFY_SHIPPED_TEMPLATE(QStringLiteral("VIP积分换领回执"), f.printer->jobs.first().job);

        w.pages->setCurrentIndex(1);
        w.v1->setText("8802");
        w.changeCardEnter();
        desk.messages().expectInformation("积分变动类型不能为空，请重新选择~!");
        // Refused for the missing type, yet the member stays selected: the later click succeeds
        // without entering the card again.
        w.changeClick();
        w.v4->setCurrentText("减少");
        w.v5->setText("过期积分");
        w.v6->setText("50");
        w.changeClick();
        QCOMPARE(f.money("select 积分 from POS积分变动表 where VIP=8802"), M("-50"));
        // 30 - 50 = -20: a decrease by hand may take a member below zero, unlike a redemption.
        QCOMPARE(f.money("select 积分 from Quenda_客户资料 where 编号=22"), M("-20"));
        QCOMPARE(w.Q2->recordCount(), 1);
    }

    // A gift is added and modified without another product: its 编号 stays.
    // A customer gets one birthday row; the second is refused.
    void giftsAndBirthdays()
    {
        test::TestDesktop desk;
        MemberPointsScreensFixture f;
        MemberPointsDialog w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.pages->setCurrentIndex(2);
        w.giftNew();
        w.gGiftProductId = 5;  // as the product lookup leaves it
        w.a1->setText("保温杯");
        w.a2->setText("个");
        w.a3->setText("10");
        w.a4->setText("1000");
        // The question is answered with yes; it has to be queued before giftSave asks it.
        desk.messages().expectQuestion("确定输入新的积分换领商品？", true);
        w.giftSave();
        QCOMPARE(w.Q3->recordCount(), 1);
        w.giftModify();
        // Only the points are edited and no product is picked again, so the save has to keep
        // product 5 from the existing row.
        w.a4->setText("800");
        desk.messages().expectQuestion("确定修改积分换领商品-保温杯？", true);
        w.giftSave();
        QCOMPARE(f.count("select count(*) from POS积分活动表 where 编号=5 and 积分=800"), 1);

        w.pages->setCurrentIndex(3);
        w.birthdayNew();
        // Setting the number in the dataset also brings up the customer's name, which the
        // confirmation question then contains.
        w.Q4->setValue("编号", 21);  // as the customer lookup leaves it
        QCOMPARE(w.bName->text(), QString("王丽"));
        w.bMonth->setCurrentText("03");
        w.bDay->setCurrentText("08");
        desk.messages().expectQuestion("确定保存会员-王丽-的生日资料吗？", true);
        w.birthdaySave();
        // Month and day are stored as two-character texts with their leading zero, and 提示 is 是
        // although the test never sets it.
        QCOMPARE(f.count("select count(*) from 会员资料 where 编号=21 and 月='03' and 日='08' and 提示='是'"), 1);
        w.birthdayNew();
        w.Q4->setValue("编号", 21);
        // The duplicate is refused before any confirmation, so a message is expected here and no
        // question.
        desk.messages().expectInformation("会员生日资料已经录入，可以查询后再进修改!");
        w.birthdaySave();
        // Drops the refused new row, so that the modify below works on the saved one.
        w.birthdayCancel();
        QCOMPARE(f.count("select count(*) from 会员资料"), 1);
        // Its modify is allowed.
        w.birthdayModify();
        w.bDay->setCurrentText("09");
        desk.messages().expectQuestion("确定保存会员-王丽-的生日资料吗？", true);
        // The duplicate check must not count the row being edited, or no saved birthday could be
        // changed.
        w.birthdaySave();
        QCOMPARE(f.count("select count(*) from 会员资料 where 编号=21 and 日='09'"), 1);
    }
};

TAVK_DB_TEST_CLASS(MemberPointsScreensTest)
#include "member_points_screens_test.moc"
