// The customer screen driven as a user does: a customer with type, VIP card
// and follow-up employee made, found, changed and deleted with its picture;
// the prepaid balance and points shown; the delete guards as a table of
// cases; the checks that refuse bad input and write nothing.
#include "core/shell/screen_registry.h"
#include "platform/dataset.h"
#include "sales/customer_screen.h"
#include "core/screens/master_record_screen.h"
#include "sales/sales_screens.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/seed_rows.h"
#include "tests/stock/master_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

using namespace tavk;
using test::choose;
using test::typeText;
using test::typeNewRecord;

namespace {

// Inserts a customer of shop 1 with filler values for the fields a test does not care about.
// Further columns come as the text of an SQL set clause, so the caller writes the quotes itself,
// and a value there overrides the filler, as 停用=1 does for an inactive customer.
void addCustomer(test::MasterFixture &f, int id, const QString &name, const QString &more = {})
{
    test::insertRow(*f.main, test::CustomerRow{.id = id,
                                               .name = name,
                                               .contact = "x",
                                               .region = "华南",
                                               .address = "y",
                                               .stopped = 0,
                                               .shop = 1});
    if (!more.isEmpty())
        f.main->exec("update Quenda_客户资料 set " + more + " where 编号=:a", {{"a", id}});
}

}  // namespace

class CustomersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The reset matters because
    // some tests change the session, such as the run mode in searches() and the operator in
    // customerTypeEditor().
    void init()
    {
        resetSession();
        registerSalesScreens();  // the sales documents' delete guards
    }

    void createFindModifyDelete()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        // A screen that offers the whole list has it open: a save reads it again.
        f.dm.EnsureOpen(f.dm.Q_Customer);
        // Both lists live in one table, told apart by 类别. The numbers differ on purpose within
        // each row, 20 against 1 and 21 against 7, so the checks after the save show which column
        // the customer record stores.
        f.main->exec("insert into 公共数据表 (编号,类别,类别名字,排列编号) values (20,14,'批发客户',1)");
        f.main->exec("insert into 公共数据表 (编号,类别,类别名字,排列编号) values (21,17,'金卡',7)");
        f.main->exec("insert into 雇员资料 (编号,名字,标志,离职,shopid) values (4,'小李',1,0,1)");
        CustomerScreen w;
        w.show();
        QCOMPARE(w.q1->recordCount(), 1);  // the default customer

        // The name holds a single and a double quote, which would break an SQL text or a filter
        // that was put together without escaping.
        const QString name = QStringLiteral("老王's \"电脑\"店");
        typeNewRecord(w, name, "老王", "华南");
        // No address has been typed yet: it takes over the region.
        QCOMPARE(w.e_address->text(), QString("华南"));
        QCOMPARE(w.cb_pay->currentText(), QString("现金"));
        // The number is proposed from the customers already there; the default customer is the one
        // before it.
        QCOMPARE(w.e_no->text(), QString("2"));
        typeText(w.e_card, "12345");
        typeText(w.e_phone, "020-1234");
        QVERIFY(choose(w.cb_type, "批发客户"));
        QVERIFY(choose(w.cb_cardKind, "金卡"));
        QVERIFY(choose(w.cb_staff, "小李"));
        QVERIFY(choose(w.cb_pay, "月结"));
        w.c_company->click();
        w.b1->click();
        // The button reads 新增 again once the save has gone through; during an entry it reads 确定.
        QCOMPARE(w.b1->text(), QString("新增"));

        const DbRows r = f.main->select("select * from Quenda_客户资料 where 编号=2");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, "名称").toString(), name);
        // Each Chinese character gives its pinyin initial and the rest is kept as typed: 老王
        // becomes LW, 电脑 becomes DN and 店 becomes D.
        QCOMPARE(r.value(0, "拼音助记").toString(), QString("LW's \"DN\"D"));
        QCOMPARE(r.value(0, "卡号").toInt(), 12345);
        QCOMPARE(r.value(0, "类别").toInt(), 20);  // the type's 编号
        QCOMPARE(r.value(0, "卡类").toInt(), 7);   // the card kind's 排列编号
        QCOMPARE(r.value(0, "所属业务员").toInt(), 4);
        QCOMPARE(r.value(0, "付款").toString(), QString("月结"));
        // Compared with zero rather than with a fixed value, so the test does not depend on how a
        // ticked box is stored.
        QCOMPARE(r.value(0, "公私").toInt() != 0, true);
        QCOMPARE(r.value(0, "停用").toInt(), 0);
        QCOMPARE(r.value(0, "shopid").toInt(), 1);
        QCOMPARE(f.log(), QStringList{"新增客户资料"});
        // The shared customer list was open during the save, so it already contains the new
        // customer.
        QVERIFY(f.dm.Q_Customer->locate("名称", name));
        QCOMPARE(w.q1->value("编号").toInt(), 2);
        QCOMPARE(w.e_card->text(), QString("12345"));

        // Found by part of the card number, then by part of the quoted name.
        typeText(w.E1, "2345");
        // 2345 is found inside 12345, so the card search does not need the leading digits. Typing
        // alone starts the search.
        QCOMPARE(w.q1->recordCount(), 1);
        // The search text itself contains a blank and a double quote, which must be matched as
        // plain characters.
        typeText(w.E1, "s \"电脑");
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(w.q1->value("名称").toString(), name);

        // With no entry open this button starts a change; during one it cancels.
        w.b2->click();
        typeText(w.e_name, "");
        // The mnemonic code follows the name as it is typed and becomes empty with it, before
        // anything is saved.
        QCOMPARE(w.q1->value("拼音助记").toString(), QString());
        typeText(w.e_name, "王记");
        typeText(w.e_card, "");
        w.b1->click();
        QCOMPARE(f.text("select 拼音助记 from Quenda_客户资料 where 编号=2"), QString("WJ"));
        // A cleared card box is stored as 0, not as null or as the old number.
        QCOMPARE(f.num("select 卡号 from Quenda_客户资料 where 编号=2"), 0);  // no card
        QCOMPARE(f.log().last(), QString("修改客户资料"));

        const QString jpg = test::jpegFile("customer.jpg");
        QVERIFY(!jpg.isEmpty());
        // The answers to the question and to the file dialog are set up first, because the double
        // click runs through both before it returns.
        desk.messages().expectQuestion("是否新增图片？", true);
        desk.fileDialogs().answerOpen(jpg);
        Q_EMIT w.picture->doubleClicked();
        // Pictures of customers are filed under 客户 and the customer's number, and that pair is how
        // the delete below finds this one.
        QCOMPARE(f.num("select count(*) from 图片库 where 类别='客户' and 图片编号=2"), 1);

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        w.b3->click();
        // One delete takes the customer and the picture, writes a log entry and drops the row from
        // the shared list as well.
        QCOMPARE(f.num("select count(*) from Quenda_客户资料 where 编号=2"), 0);
        QCOMPARE(f.num("select count(*) from 图片库"), 0);
        QCOMPARE(f.log().last(), QString("删除客户资料"));
        QVERIFY(!f.dm.Q_Customer->locate("编号", 2));
    }

    // The prepaid balance and points are shown in their formats and never
    // written by this screen.
    void prepaidAndPointsShownOnly()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        // One balance is large enough to need a thousands separator and the other is negative,
        // which is shown in brackets instead of with a minus sign.
        addCustomer(f, 2, "甲", "预付款=1234.5, 积分=20");
        addCustomer(f, 3, "乙", "预付款=-5");
        CustomerScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 2));
        QCOMPARE(w.e_prepaid->text(), QString("1,234.50"));
        QCOMPARE(w.e_points->text(), QString("20"));
        QVERIFY(w.e_prepaid->isReadOnly());
        QVERIFY(w.q1->locate("编号", 3));
        QCOMPARE(w.e_prepaid->text(), QString("(5.00)"));

        QVERIFY(w.q1->locate("编号", 2));
        w.b2->click();
        // Opening the record for change does not unlock the balance.
        QVERIFY(w.e_prepaid->isReadOnly());
        // Meanwhile the POS takes money off the balance: the save keeps it.
        f.main->exec("update Quenda_客户资料 set 预付款=1000 where 编号=2");
        // A real change, so that the save has something to write. If it also wrote back the
        // balance loaded earlier, 1234.50 would replace the 1000.
        typeText(w.e_phone, "1");
        w.b1->click();
        QCOMPARE(Money::fromVariant(f.main->scalar("select 预付款 from Quenda_客户资料 where 编号=2")),
                 *Money::parse("1000"));
    }

    void deleteGuards_data()
    {
        // The statement to run before the delete, which makes customer 5 used somewhere; empty
        // means no use.
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unused") << "" << true;
        // A settled bill names the customer as much as an open one.
        QTest::newRow("settled bill") << "insert into 财_借贷表 (单号,单位编号,结算) values ('X1',5,-1)" << false;
        // Every table that names the id (written out here, not taken from the
        // screen's own list, so that a column dropped there shows).
        const char *const uses[][2] = {
            {"财_借贷表", "单位编号"},
            {"销售POS主表", "客户编号"},
            {"销售主表", "客户编号"},
            {"销售退货主表", "编号"},
            {"销售订单主表", "客户"},
            {"财_客户挂账", "单位编号"},
            {"财_客户预收", "客户编号"},
            {"财_客户对账表", "客户编号"},
            {"POS退货主表", "客户编号"},
            {"POS折扣销售主表", "客户编号"},
            {"Quenda_维护资料", "客户编号"},
            {"Quenda_销售主表", "客户"},
            {"Quenda_新机记录", "客户编号"},
            {"Quenda_业务主表", "客户编号"},
        };
        // One case per pair, named after table and column so that a failure tells which guard is
        // missing. The value 5 is the id of the customer deleteGuards() tries to delete.
        for (const auto &c : uses) {
            const QString t = QString::fromUtf8(c[0]), col = QString::fromUtf8(c[1]);
            QTest::newRow(qPrintable(t + "." + col)) << "insert into " + t + " (" + col + ") values (5)" << false;
        }
    }
    void deleteGuards()
    {
        QFETCH(QString, use);
        QFETCH(bool, deleted);
        test::TestDesktop desk;
        test::MasterFixture f;
        addCustomer(f, 5, "五号");
        // Gives the customer a picture, so the test also shows that a refused delete leaves it
        // alone and a successful one takes it away.
        f.main->exec("insert into 图片库 (类别,图片编号) values ('客户',5)");
        if (!use.isEmpty())
            f.main->exec(use);
        CustomerScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 5));
        // A customer in use is refused at once, without the question whether to delete; the
        // question comes when no use was found.
        if (deleted)
            desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        else
            desk.messages().expectInformation("本条记录已产生数据,不能更改或删除!");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from Quenda_客户资料 where 编号=5"), deleted ? 0 : 1);
        QCOMPARE(f.num("select count(*) from 图片库 where 类别='客户'"), deleted ? 0 : 1);
    }

    // A delete the database refuses keeps the picture and writes no log.
    void failedDeleteKeepsEverything()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        addCustomer(f, 5, "五号");
        f.main->exec("insert into 图片库 (类别,图片编号) values ('客户',5)");
        CustomerScreen w;
        w.show();
        QVERIFY(w.q1->locate("编号", 5));
        // Renaming the key column after the record has been loaded and located makes the delete
        // itself fail in the database, after the guards have passed and the user has agreed.
        f.main->exec("alter table Quenda_客户资料 rename column 编号 to 编号旧");
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("客户资料没有删除");
        w.b3->click();
        // Put back so that the checks below can select by 编号.
        f.main->exec("alter table Quenda_客户资料 rename column 编号旧 to 编号");
        QCOMPARE(f.num("select count(*) from Quenda_客户资料 where 编号=5"), 1);
        QCOMPARE(f.num("select count(*) from 图片库 where 类别='客户' and 图片编号=5"), 1);
        // The log would otherwise report a delete that did not happen.
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);
    }

    void badInputRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");
        // Each case spoils one field and keeps the others valid, so the message can come from that
        // field alone.
        QTest::newRow("no contact") << "甲" << "" << "华南" << "路" << "" << "" << "联系人不能为空,请重新输入";
        QTest::newRow("no name") << "" << "老王" << "华南" << "路" << "" << "" << "客户名称不能为空,请重新输入";
        QTest::newRow("no region") << "甲" << "老王" << "" << "路" << "" << "" << "所属地区不能为空,请重新输入";
        // The address is a single blank: blanks alone count as empty.
        QTest::newRow("no address") << "甲" << "老王" << "华南" << " " << "" << "" << "地址不能为空,请重新输入";
        QTest::newRow("card not a number") << "甲" << "老王" << "华南" << "路" << "12a" << ""
                                           << "贵宾卡号只能是不超过9位的数字";
        QTest::newRow("card negative") << "甲" << "老王" << "华南" << "路" << "-3" << ""
                                       << "贵宾卡号只能是不超过9位的数字";
        // Ten digits, one over the limit of nine, and also more than a 32-bit integer holds.
        QTest::newRow("card too big") << "甲" << "老王" << "华南" << "路" << "9999999999" << ""
                                      << "贵宾卡号只能是不超过9位的数字";
        // 51 characters, one more than allowed. The limit is in characters, not in bytes, of which
        // a Chinese character takes several in UTF-8.
        QTest::newRow("name too long") << QString(51, QChar(0x738B)) << "老王" << "华南" << "路" << "" << ""
                                       << "客户名称太长,最多50个字";
        QTest::newRow("remarks too long") << "甲" << "老王" << "华南" << "路" << "" << QString(201, QChar(0x5907))
                                          << "简介备注太长,最多200个字";
    }
    void badInputRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, region);
        QFETCH(QString, address);
        QFETCH(QString, card);
        QFETCH(QString, note);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::MasterFixture f;
        CustomerScreen w;
        w.show();
        typeNewRecord(w, name, contact, region);
        // Typed after the region, because the new record copies the region into the address;
        // without this line the blank-address case would have an address.
        typeText(w.e_address, address);
        typeText(w.e_card, card);
        typeText(w.m_note, note);
        desk.messages().expect(MessageKind::Information, message, MessageAnswer::Ok, "操作提示!");
        w.b1->click();
        // The entry stays open after the refusal, with the typed card text untouched, so the user
        // can correct it.
        QCOMPARE(w.b1->text(), QString("确定"));
        QCOMPARE(w.q1->state(), DataSet::Insert);
        QCOMPARE(w.e_card->text(), card);
        // The one customer is the default one that the database starts with.
        QCOMPARE(f.num("select count(*) from Quenda_客户资料"), 1);
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);

        desk.messages().expect(MessageKind::Information, "业务正在进行,请先保存或取消-顾客管理!", MessageAnswer::Ok, "操作提示!");
        // An open entry keeps the window from closing; cancelling it below removes the unsaved row
        // again.
        QVERIFY(!w.close());
        w.b2->click();  // 取消
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(f.num("select count(*) from Quenda_客户资料"), 1);
    }

    // A card number another customer holds is accepted (the card lookups
    // take the first customer found).
    void duplicateCardAccepted()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        // The card number is set by SQL, so the duplicate reaches the database through the screen
        // just once, with the second customer.
        addCustomer(f, 2, "甲", "卡号=777");
        CustomerScreen w;
        w.show();
        typeNewRecord(w, "乙", "老王", "华南");
        typeText(w.e_card, "777");
        w.b1->click();
        QCOMPARE(f.num("select count(*) from Quenda_客户资料 where 卡号=777"), 2);
    }

    // A file that is not a picture stores nothing; a new customer gets its
    // picture only once saved, since its number is just proposed till then.
    void pictureRefusals()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        CustomerScreen w;
        w.show();
        // The question comes before the file is chosen, and the contents are examined after that:
        // a .jpg name alone does not make it a picture.
        desk.messages().expectQuestion("是否新增图片？", true).expectInformation("所选文件不是图片,图片没有保存!");
        desk.fileDialogs().answerOpen(test::fakeJpegFile("list.jpg"));
        Q_EMIT w.picture->doubleClicked();
        QCOMPARE(f.num("select count(*) from 图片库"), 0);

        typeNewRecord(w, "乙", "老王", "华南");
        // On an unsaved customer neither the question nor the file dialog appears, just this
        // message.
        desk.messages().expectInformation("请先保存客户资料,再添加图片!");
        Q_EMIT w.picture->doubleClicked();
        QCOMPARE(f.num("select count(*) from 图片库"), 0);
        // Cancels the new customer, so the double clicks below apply to the default customer,
        // number 1.
        w.b2->click();

        // An existing picture is replaced after its own question.
        desk.messages().expectQuestion("是否新增图片？", true);
        desk.fileDialogs().answerOpen(test::jpegFile("a.jpg"));
        Q_EMIT w.picture->doubleClicked();
        desk.messages().expectQuestion("是否修改图片？", true).expectInformation("所选文件不是图片");
        desk.fileDialogs().answerOpen(test::fakeJpegFile("b.jpg"));
        Q_EMIT w.picture->doubleClicked();
        // The failed replacement adds no second row. The next check decodes the stored bytes to
        // show that the first picture is still there and was not overwritten by the bad file.
        QCOMPARE(f.num("select count(*) from 图片库 where 类别='客户' and 图片编号=1"), 1);
        QVERIFY(!OwnerPicture::imageFromStored(f.main->scalar("select pic from 图片库").toByteArray()).isNull());

        desk.messages().expect(MessageKind::Question, "是否删除图片!", MessageAnswer::Yes, "询问!");
        w.b5->click();
        QCOMPARE(f.num("select count(*) from 图片库"), 0);
    }

    // Inactive customers only with "包括停用"; over the internet typing does
    // not search, Enter does; the second mode searches region, address and
    // telephone.
    void searches()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        // Both telephone numbers start with 020-88, so the same search text matches both, and the
        // inactive flag alone decides how many are listed.
        addCustomer(f, 2, "甲", "电话='020-888'");
        addCustomer(f, 3, "乙", "停用=1, 电话='020-889'");
        CustomerScreen w;
        w.show();
        // Switches to the second search mode; in the first one a telephone number would not be
        // looked for.
        w.r2->setChecked(true);
        typeText(w.E1, "020-88");
        QCOMPARE(w.q1->recordCount(), 1);
        w.c1->setChecked(true);
        w.searchButton->click();
        QCOMPARE(w.q1->recordCount(), 2);
        // 停用 shows as a tick box.
        QCOMPARE(test::ticks(w.g1, "名称", "停用"), QStringList({"乙=1", "甲=0"}));

        session().gRunMode = QStringLiteral("互联网");
        typeText(w.E1, "020-889");
        // Still the two rows from the search before, although just one number matches the new
        // text: in this run mode the list waits for Enter.
        QCOMPARE(w.q1->recordCount(), 2);
        Q_EMIT w.E1->returnPressed();
        // 乙 is inactive and is found because the tick for inactive customers is still set.
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(w.q1->value("编号").toInt(), 3);

        typeNewRecord(w, "丙", "x", "y");
        desk.messages().expectInformation("尚有数据未保存，请先保存数据！");
        // Searching would reload the list under the open entry, so it is refused until the entry
        // is saved or cancelled.
        w.searchButton->click();
        w.b2->click();
    }

    // Only operator 1 opens the customer-type list, as "客户".
    void customerTypeEditor()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        QString seen;
        // Registers a small dialog under the screen's name. It notes the session parameter at the
        // moment it is created, which shows what the customer screen passed on.
        screenRegistry().registerFactory("TGfbhsfrm", [&seen](QWidget *p) -> QWidget * {
            auto *d = new QDialog(p);
            d->setAttribute(Qt::WA_DeleteOnClose);
            seen = session().gParamText;
            // Accepts the dialog once it is modal; otherwise the click that opens it would not
            // return.
            test::whenModal<QDialog>(d, [](QDialog *x) { x->accept(); });
            return d;
        });
        CustomerScreen w;
        w.show();
        // Changed after the screen is open: the right is checked at the click, not when the screen
        // is built. For operator 2 the factory is not called, so seen stays empty.
        session().gOperatorId = 2;
        desk.messages().expectInformation("设置客户类别须是系统管理员,操作取消!");
        w.b8->click();
        QVERIFY(seen.isEmpty());
        session().gOperatorId = 1;
        w.b8->click();
        QCOMPARE(seen, QString("客户"));
        // The factory refers to the local variable seen, so it must not stay registered after this
        // function ends.
        screenRegistry().unregisterFactory("TGfbhsfrm");
    }

    void webSearch()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        CustomerScreen w;
        w.show();
        // In a web address & separates parameters and + can be read as a blank, so an unescaped
        // name would arrive cut off or altered.
        typeNewRecord(w, "A&B+C 王", "x", "y");
        QCOMPARE(w.b7->text(), QString("在线查询-A&B+C 王"));
        w.b7->click();
        // Reads the parameter back out of the opened address and decodes it; it must equal the
        // name as typed.
        QCOMPARE(QUrlQuery(desk.shell().openedUrls().first()).queryItemValue("word", QUrl::FullyDecoded),
                 QString("A&B+C 王"));
        w.b2->click();
    }
};

TAVK_DB_TEST_CLASS(CustomersTest)
#include "customer_screen_test.moc"
