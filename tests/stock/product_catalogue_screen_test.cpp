/*
 * These Qt Test cases drive the product catalogue screen against a small test database, clicking
 * its buttons and typing into its boxes, then checking both the widgets and the stored rows. One
 * pair of buttons runs the edit cycle: AddButtonClick starts a new product while browsing and
 * saves while editing, and ModifyButtonClick starts a change while browsing and cancels while
 * editing. editState() shows the phase: 0 browsing, 1 adding, 2 modifying. A dialog the screen
 * will raise is queued on desk.messages() with its answer before the call that raises it. A
 * recurring check is that a product's main-unit row in 商品价格 agrees with the unit and price in
 * 商品资料.
 */
#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "stock/product_catalogue_screen.h"
#include "core/screens/master_record_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace tavk;

namespace {

using test::typeText;

// Starts a test with products 1 and 2, three rows in 商品价格 and nothing written to 操作流程. The tests
// lean on these figures: a new product is expected to get number 3, and a refused save must leave
// the counts at 2, 3 and 0.
struct ProductCatalogueScreenFixture : test::DocumentDb {
    explicit ProductCatalogueScreenFixture(int autoMnemonic = 1)
    {
        // Set here so that it is in place before a screen is built; mnemonicFromTheName expects
        // C_auto to show this value straight away.
        session().gAutoMnemonic = autoMnemonic;
        // A package product (12 bottles to the case) and a product with
        // stock, each with its main-unit row; the second also sells by the
        // bottle.
        db->exec("insert into 商品资料 (商品编号,品名,条码助记,类别,单位,报价,进价,平均价,散比例,散单位,条形码,件数量) "
                 "values (1,'啤酒整箱','PJZX','酒水','箱',72,60,48,12,'瓶','6901',1)");
        // Product 2 holds 3 in stock, which disablingNeedsNoStock relies on, and has barcode '0',
        // the value that stands for no barcode.
        db->exec("insert into 商品资料 (商品编号,品名,条码助记,类别,单位,报价,进价,散比例,散单位,条形码,现有库存,件数量) "
                 "values (2,'矿泉水','KQS','酒水','瓶',2,1,1,'-','0',3,1)");
        db->exec("insert into 商品价格 (商品编号,单位,销售价,比例,默认单位) values (1,'箱',72,1,1)");
        // Product 1's second row, with 默认单位 0, is the one that main-unit writes must leave alone.
        // One bottle is a twelfth of a case, entered as 0.08.
        db->exec("insert into 商品价格 (商品编号,单位,销售价,比例,默认单位) values (1,'瓶',7,0.08,0)");
        db->exec("insert into 商品价格 (商品编号,单位,销售价,比例,默认单位) values (2,'瓶',2,1,1)");
    }

    int products() { return count("select count(*) from 商品资料"); }
    // A column name can't be a bound parameter, so it is joined into the SQL text and callers pass
    // literals; the product number is bound.
    QVariant column(int id, const QString &column)
    {
        return Db::fromDb(db->scalar("select " + column + " from 商品资料 where 商品编号=:a", {{"a", id}}));
    }
    // The product's main-unit rows must be exactly one, holding its unit
    // and sale price.
    void checkMainUnit(int id)
    {
        // Selecting on 默认单位=1 without a limit lets the size check catch a duplicate main-unit row
        // as well as a lost one.
        const DbRows rows = db->select("select 单位,销售价 from 商品价格 where 商品编号=:a and 默认单位=1", {{"a", id}});
        // By default a failed QCOMPARE returns from this helper only: the test is marked as
        // failed, rows.value(0, ...) is not reached on an empty result, and the calling slot
        // carries on.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "单位").toString(), column(id, "单位").toString());
        // Both sides go through Money, so the prices are compared as amounts and not by how the
        // two columns happen to hold them.
        QCOMPARE(Money::fromVariant(Db::fromDb(rows.value(0, "销售价"))), Money::fromVariant(column(id, "报价")));
    }
};


// A new product with what every save needs; the name sets the mnemonic.
void fillNew(ProductCatalogueScreen &w, const QString &name, const QString &price = "9.5")
{
    // Must be called while browsing: in an edit this same click would try to save. It also has to
    // come before the typing, because the boxes are read-only until an edit begins.
    w.AddButtonClick();
    typeText(w.e_name, name);
    typeText(w.cb_lb->lineEdit(), "零食");
    typeText(w.cb_dw->lineEdit(), "包");
    typeText(w.e_bj, price);
    typeText(w.e_jj, "6");
}

// The screen whose main-unit write fails after it has been made, until told
// otherwise.
class FailingCatalogue : public ProductCatalogueScreen {
public:
    // Public so that a test can switch the failure off and on between saves of the same screen.
    bool fail = true;

protected:
    // Lets the base class write first and only then throws, so the failure comes when there is
    // already something to undo. Throwing before the base call would not show that the main-unit
    // write is rolled back.
    void syncMainUnitRow(Db &main, int productId, const QString &unit, const Money &price) override
    {
        ProductCatalogueScreen::syncMainUnitRow(main, productId, unit, price);
        if (fail)
            throw DbError("模拟的写入失败");
    }
};

}  // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data added supplies
// that one's rows. Each test slot builds its own desktop, fixture and screen, so products saved in
// one are not counted on in another.
class ProductCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addModifyCancel()
    {
        // The order of these three locals matters: they are destroyed in reverse, so the screen
        // goes first, while the database and the test desktop still exist.
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        QCOMPARE(w.Qpro->recordCount(), 2);

        fillNew(w, "牛肉干");
        QCOMPARE(w.editState(), 1);
        // The session keeps an edit state as well, under the key "Tproglfrm", and it has to agree
        // with the screen's own.
        QCOMPARE(session().editState("Tproglfrm"), 1);
        QCOMPARE(w.AddButton->text(), QString("确定"));
        QVERIFY(!w.G_pro->isEnabled());
        // Printing, deleting and copying wait for the product being edited.
        for (QWidget *b : {static_cast<QWidget *>(w.PrintButton), static_cast<QWidget *>(w.DeleteButton),
                           static_cast<QWidget *>(w.CopyButton)})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // The number is already proposed when the edit starts, here the one after 1 and 2.
        // proposedNumberTakenMeanwhile covers the case where it is no longer free at the save.
        QCOMPARE(w.e_id->text(), QString("3"));
        // The first pinyin letter of each character: niu, rou, gan give NRG.
        QCOMPARE(w.e_zjm->text(), QString("NRG"));
        desk.messages().expectInformation("业务正在进行,请先保存或取消-商品管理!");
        // close() returns false when the window refuses it, so an edit under way can't be lost by
        // closing.
        QVERIFY(!w.close());
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(w.AddButton->text(), QString("新增"));
        QVERIFY(w.PrintButton->isEnabled() && w.DeleteButton->isEnabled() && w.CopyButton->isEnabled());
        QCOMPARE(f.column(3, "品名").toString(), QString("牛肉干"));
        QCOMPARE(f.column(3, "条码助记").toString(), QString("NRG"));
        QCOMPARE(f.column(3, "条形码").toString(), QString("0"));  // two products may both have none
        QCOMPARE(f.column(3, "产地").toString(), QString("-"));
        QCOMPARE(f.column(3, "散单位").toString(), QString("-"));
        QCOMPARE(f.column(3, "shopid").toInt(), 1);
        f.checkMainUnit(3);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='新增商品资料'"), 1);
        // The list was read again with the new product current.
        QCOMPARE(w.Qpro->value("商品编号").toInt(), 3);
        // 包 is not among the fixture's units 箱 and 瓶, so finding it after the popup has been
        // opened shows that a unit typed for a new product joins the choices.
        w.cb_dw->showPopup();
        w.cb_dw->hidePopup();
        QVERIFY(w.cb_dw->findText("包") >= 0);

        // Modify the unit and price: the same main-unit row follows.
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        typeText(w.cb_dw->lineEdit(), "袋");
        typeText(w.e_bj, "10.25");
        desk.messages().expectQuestion("是否修改商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.column(3, "单位").toString(), QString("袋"));
        QCOMPARE(Money::fromVariant(f.column(3, "报价")), *Money::parse("10.25"));
        f.checkMainUnit(3);
        // Still one row after the unit went from 包 to 袋: the main-unit row is found by product and
        // not by unit name, otherwise the old 包 row would be left beside a new one.
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=3"), 1);

        // Cancel drops what was typed.
        w.ModifyButtonClick();
        typeText(w.e_name, "改了又取消");
        // The second click on the modify button is the cancel; no question is queued for it.
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(w.e_name->text(), QString("牛肉干"));
        QCOMPARE(f.column(3, "品名").toString(), QString("牛肉干"));
        // Browsing, the boxes take no typing (it would never be stored).
        QVERIFY(w.e_name->isReadOnly());
        QVERIFY(w.e_bj->isReadOnly());
        QVERIFY(!w.cb_dw->isEnabled());
        QVERIFY(!w.C_ty->isEnabled());
        // Sends real key events, which a read-only box ignores; setting the text from code would
        // get past that and prove nothing.
        QTest::keyClicks(w.e_name, "X");
        QCOMPARE(w.e_name->text(), QString("牛肉干"));
        QCOMPARE(w.WebSearchButton->text(), QString("网上查询商品-牛肉干"));

        // "No" at the question writes nothing and keeps editing.
        w.ModifyButtonClick();
        typeText(w.e_name, "不要保存");
        desk.messages().expectQuestion("是否修改商品资料!", false);
        w.AddButtonClick();
        // Answering no is not a cancel: the screen stays in state 2, and it takes the
        // ModifyButtonClick below to drop the text so that close() succeeds.
        QCOMPARE(w.editState(), 2);
        QCOMPARE(f.column(3, "品名").toString(), QString("牛肉干"));
        w.ModifyButtonClick();
        QVERIFY(w.close());
    }

    // Another workstation saved a product under the proposed number
    // meanwhile: the next free one is used.
    void proposedNumberTakenMeanwhile()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        fillNew(w, "牛肉干");
        QCOMPARE(w.e_id->text(), QString("3"));
        // Written straight to the database after the screen has proposed 3, so the screen learns
        // of it only when it saves.
        f.db->exec("insert into 商品资料 (商品编号,品名,单位,报价) values (3,'别处新增','个',1)");
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.column(3, "品名").toString(), QString("别处新增"));
        QCOMPARE(f.column(4, "品名").toString(), QString("牛肉干"));
        f.checkMainUnit(4);
        // The row put in by the other side has no price row, and must not gain one: the main-unit
        // row has to be written under the final number 4, not the proposed 3.
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=3"), 0);
    }

    void copyTakesTheDescriptionNotThePrices()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 1));
        desk.messages().expectQuestion("是否复制并新增商品资料!", true);
        // The copy ends in the adding state with nothing stored yet; it still needs the ordinary
        // save below.
        w.CopyButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(w.e_name->text(), QString("啤酒整箱"));
        // Compared as a number, so the way the box formats 12 doesn't matter.
        QCOMPARE(w.e_sbl->text().toDouble(), 12.0);
        // Product 1's barcode 6901 can't be carried over, since a second product with it would be
        // refused as a duplicate; the copy starts with "0", none.
        QCOMPARE(w.e_tm->text(), QString("0"));
        QCOMPARE(Money::fromVariant(w.Qpro->value("报价")), Money());
        typeText(w.e_name, "啤酒整箱(听装)");
        typeText(w.e_bj, "80");
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        // Category and loose unit were not typed in this test, so finding them in row 3 shows that
        // the copied values are stored and not just displayed.
        QCOMPARE(f.column(3, "类别").toString(), QString("酒水"));
        QCOMPARE(f.column(3, "散单位").toString(), QString("瓶"));
        f.checkMainUnit(3);
    }

    void sameNameAsksOnlyWhenAdding()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        fillNew(w, "矿泉水");
        // Answering no at the same-name question ends the save there, so the question about adding
        // is not queued.
        desk.messages().expectQuestion("商品资料库已有同名商品，是否继续输入!", false);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.products(), 2);
        // The two questions are queued in the order they come: first the same name, then the save.
        // The expected text may be just a part of the message, as the shorter wording here shows.
        desk.messages().expectQuestion("商品资料库已有同名商品", true).expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 商品资料 where 品名='矿泉水'"), 2);

        QVERIFY(w.Qpro->locate("商品编号", 1));
        w.ModifyButtonClick();
        typeText(w.e_name, "矿泉水");
        // Only the save question is queued: a change to a name already in use is taken without the
        // same-name question. The count then reaches 3, as products 1, 2 and 3 all bear the name.
        desk.messages().expectQuestion("是否修改商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(f.count("select count(*) from 商品资料 where 品名='矿泉水'"), 3);
    }

    // Each row holds SQL that makes use of product 1 and the refusal it must cause. An empty
    // message marks a case where the delete must go through.
    void deleteGuards_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        QTest::newRow("unused") << "" << "";
        QTest::newRow("named as related product") << "update 商品资料 set 关联商品=1 where 商品编号=2"
                                                  << "本商品下有关联商品，不能删除";
        // 5 in and 5 out leave nothing in stock, yet the delete is refused: it is the existence of
        // a movement that counts, not the balance.
        QTest::newRow("stock movement, stock 0")
            << "insert into 商品流通表 (单号,商品编号,进出仓,进数量,出数量) values ('K1',1,1,5,5)"
            << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("purchase line") << "insert into 进货明细 (单号,商品编号,数量) values ('K1',1,1)"
                                       << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("purchase order line") << "insert into 进货订单明细 (单号,商品编号,数量) values ('D1',1,1)"
                                             << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("sales line") << "insert into 销售明细 (单号,商品编号,数量) values ('X1',1,1)"
                                    << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("sales return line") << "insert into 销售退货明细 (单号,商品编号,数量) values ('T1',1,1)"
                                           << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("POS line") << "insert into 销售POS明细 (单号,商品编号,数量) values ('P1',1,1)"
                                  << "本条记录已产生数据,不能更改或删除!";
        // Product 1 is on the second line of the sheet, after product 2, so a check that looked at
        // the first line alone would miss it.
        QTest::newRow("line of a sheet not updated")
            << "insert into 仓库盘点主表 (盘点单号,盘点仓库,更新) values ('G1',1,0);\n"
               "insert into 仓库盘点明细 (单号,商品编号) values ('G1',2),('G1',1)"
            << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("line of an updated sheet, its movement row")
            << "insert into 仓库盘点主表 (盘点单号,盘点仓库,更新) values ('G1',1,1);\n"
               "insert into 仓库盘点明细 (单号,商品编号) values ('G1',1);\n"
               "insert into 商品流通表 (单号,商品编号,进出仓,进数量,出数量,类型) values ('G1',1,1,5,5,'仓库盘点')"
            << "本条记录已产生数据,不能更改或删除!";
        // The counterpart of the two cases above: the open sheet lists only product 2, so it must
        // not hold back the delete of product 1.
        QTest::newRow("another product on an open sheet")
            << "insert into 仓库盘点主表 (盘点单号,盘点仓库,更新) values ('G1',1,0);\n"
               "insert into 仓库盘点明细 (单号,商品编号) values ('G1',2)"
            << "";
        QTest::newRow("recipe line") << "insert into 成品配方明细 (商品编号) values (1)"
                                     << "本条记录已产生数据,不能更改或删除!";
        QTest::newRow("serial number") << "insert into 商品条码库 (条形码,商品编号) values ('SN1',1)"
                                       << "本条记录已产生数据,不能更改或删除!";
    }
    void deleteGuards()
    {
        QFETCH(QString, use);
        QFETCH(QString, message);
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        // Run before the screen is built, so the screen opens on data that already includes the
        // use.
        if (!use.isEmpty())
            f.db->execScript(use);
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 1));
        if (message.isEmpty()) {
            desk.messages().expectQuestion("你是否确实删除该记录", true).expectInformation("数据删除成功");
            w.DeleteButtonClick();
            QCOMPARE(f.count("select count(*) from 商品资料 where 商品编号=1"), 0);
            // Both of product 1's price rows, 箱 and 瓶, go with it, while the next check makes sure
            // that product 2's row stays.
            QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=1"), 0);
            QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=2"), 1);
            QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='删除商品资料'"), 1);
            QCOMPARE(w.Qpro->recordCount(), 1);
        } else {
            // Only the refusal is queued, without the delete question: the guards come before the
            // user is asked.
            desk.messages().expectInformation(message);
            w.DeleteButtonClick();
            QCOMPARE(f.count("select count(*) from 商品资料 where 商品编号=1"), 1);
            QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=1"), 2);
        }
    }

    void deleteAnsweredNoKeepsTheProduct()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        // Product 2 has 3 in 现有库存 but no movement rows, and the delete still gets as far as its
        // question; the stock figure alone is no guard.
        QVERIFY(w.Qpro->locate("商品编号", 2));
        desk.messages().expectQuestion("你是否确实删除该记录", false);
        w.DeleteButtonClick();
        QCOMPARE(f.products(), 2);
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=2"), 1);
    }

    // After every post of a product row: one main-unit row in step, other
    // unit rows untouched.
    void mainUnitRowAfterEveryPost()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        // The delete is not limited to one product: product 2's main-unit row goes too, and the 瓶
        // row of product 1 is the only one left in 商品价格.
        f.db->exec("delete from 商品价格 where 默认单位=1");  // product 1 lost its row
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 1));
        w.ModifyButtonClick();
        desk.messages().expectQuestion("是否修改商品资料!", true);
        // Saved with nothing changed, yet the post must still create the missing row.
        w.AddButtonClick();
        f.checkMainUnit(1);
        // The query returns a row's 编号 and not a count; the helper simply hands back the first
        // value as an integer.
        const int rowId = f.count("select 编号 from 商品价格 where 商品编号=1 and 默认单位=1");

        w.ModifyButtonClick();
        typeText(w.cb_dw->lineEdit(), "件");
        typeText(w.e_bj, "75");
        desk.messages().expectQuestion("是否修改商品资料!", true);
        w.AddButtonClick();
        f.checkMainUnit(1);
        // The same 编号 after unit and price have changed shows that the row is updated in place,
        // not deleted and inserted again.
        QCOMPARE(f.count("select 编号 from 商品价格 where 商品编号=1 and 默认单位=1"), rowId);
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=1 and 默认单位=0 and 单位='瓶'"), 1);

        // The barcode made while browsing is stored at once, row in step.
        desk.messages().expectQuestion("是否自动添加条形码？", true);
        // Called without a ModifyButtonClick first. The new barcode 00001 replaces 6901 in the
        // table at once, and the dataset must be back in Browse afterwards.
        w.BarcodeButtonClick();
        QCOMPARE(f.column(1, "条形码").toString(), QString("00001"));
        QCOMPARE(w.Qpro->state(), DataSet::Browse);
        f.checkMainUnit(1);

        // A new product gets its row.
        fillNew(w, "新品", "3");
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        f.checkMainUnit(3);
        // The two rows are those of products 1 and 3, both posted in this test. Product 2 was not
        // posted, so the row deleted at the start has not come back.
        QCOMPARE(f.count("select count(*) from 商品价格 where 默认单位=1"), 2);  // product 2 had its own
    }

    void mnemonicFromTheName_data()
    {
        QTest::addColumn<int>("autoMnemonic");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");   // the mnemonic while typing
        QTest::addColumn<QString>("button");  // after the button
        QTest::newRow("automatic") << 1 << "牛肉干" << "NRG" << "NRG";
        // Latin letters and digits pass through unchanged and the characters give their initials:
        // A, ji, da, mi, 2, hao make AJDM2H.
        QTest::newRow("automatic, mixed") << 1 << "A级大米2号" << "AJDM2H" << "AJDM2H";
        // With the setting off the mnemonic stays empty while the name is typed, and the button
        // alone fills it in.
        QTest::newRow("by the button only") << 0 << "方便面" << "" << "FBM";
    }
    void mnemonicFromTheName()
    {
        QFETCH(int, autoMnemonic);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f(autoMnemonic);
        ProductCatalogueScreen w;
        w.show();
        QCOMPARE(w.C_auto->isChecked(), autoMnemonic != 0);
        w.MnemonicButtonClick();  // browsing: nothing
        QCOMPARE(w.Qpro->state(), DataSet::Browse);
        fillNew(w, name);
        QCOMPARE(w.e_zjm->text(), typed);
        // In the automatic cases the button must give the same result again, not add to what is
        // there.
        w.MnemonicButtonClick();
        QCOMPARE(w.e_zjm->text(), button);
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(f.column(3, "条码助记").toString(), button);
    }

    // Each refused with its message, nothing saved, the screen still adding
    // with the input kept.
    void badInputRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate barcode") << "e_tm" << "6901" << "条形码已经存在,请重新输入!";
        QTest::newRow("price not a number") << "e_bj" << "九块" << "商品售价必须是数字,请重新输入!";
        QTest::newRow("negative price") << "e_bj" << "-1" << "商品售价不能为负数,请重新输入!";
        QTest::newRow("negative wholesale price") << "e_yjj" << "-0.5" << "批发价格不能为负数,请重新输入!";
        QTest::newRow("cost not a number") << "e_jj" << "6元" << "最新进价必须是数字,请重新输入!";
        // One character over the limit of 50; nameOfFiftyCharactersFits covers the other side of
        // the boundary.
        QTest::newRow("name of 51 characters") << "e_name" << QString(51, QChar(0x725B)) << "商品名最多只能输入50个字";
        // 49 plus 2 makes 51 characters, but each of the last two takes a surrogate pair, so the
        // QString has 53 units. The name is over the limit by either count.
        QTest::newRow("name with a character outside the BMP")
            << "e_name" << QString(49, QChar(0x725B)) + QString::fromUtf8("𠀀𠀀") << "商品名最多只能输入50个字";
        QTest::newRow("unit too long") << "cb_dw" << "一二三四五六七八九" << "主单位最多只能输入8个字";
        QTest::newRow("empty name") << "e_name" << "" << "品名不能为空,请重新输入!";
        QTest::newRow("empty category") << "cb_lb" << "" << "商品类别不能为空,请重新输入!!";
        QTest::newRow("empty unit") << "cb_dw" << "" << "销售商品主单位不能为空,请重新输入!";
        QTest::newRow("no pieces per package") << "e_jsl" << "0" << "商品件数比例不能为空或为零,请重新输入!";
        QTest::newRow("loose ratio 0") << "e_sbl" << "0" << "散比例不能为空或为零,请重新输入!";
    }
    void badInputRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, message);
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        fillNew(w, "牛肉干");
        // A combo box is not a QLineEdit, so for cb_lb and cb_dw this lookup gives null and the
        // combo's own line edit is used instead.
        auto *edit = w.findChild<QLineEdit *>(box);
        if (!edit)
            edit = w.findChild<QComboBox *>(box)->lineEdit();
        // typeText replaces the content, so an empty value clears the box; the empty name,
        // category and unit cases depend on that.
        typeText(edit, value);
        // No save question is queued: the input is checked before the user is asked to confirm.
        desk.messages().expectInformation(message);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(edit->text(), value);
        QCOMPARE(f.products(), 2);
        QCOMPARE(f.count("select count(*) from 商品价格"), 3);
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);
    }

    void badInputWhileModifyingKeepsTheRow()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 2));
        w.ModifyButtonClick();
        typeText(w.e_bj, "-3");
        desk.messages().expectInformation("商品售价不能为负数");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 2);
        // Reads the table and not the box: the stored price is still the fixture's 2 while -3
        // stands in the edit.
        QCOMPARE(Money::fromVariant(f.column(2, "报价")), Money(2));
        // Its own barcode is no duplicate; another product's is.
        typeText(w.e_bj, "2.5");
        typeText(w.e_tm, "6901");
        desk.messages().expectInformation("条形码已经存在");
        w.AddButtonClick();
        // "0" is what product 2 had before. It is accepted as no barcode, so it is not held to be
        // unique.
        typeText(w.e_tm, "0");
        desk.messages().expectQuestion("是否修改商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        f.checkMainUnit(2);
    }

    void nameOfFiftyCharactersFits()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        const QString name(50, QChar(0x725B));
        fillNew(w, name);
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(f.column(3, "品名").toString(), name);
    }

    void specialCharactersSavedAndFound()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        // Holds both kinds of quote, the LIKE wildcards % and _, and the ; and -- that end a
        // statement or start a comment in SQL, so text pasted into a query unescaped would break
        // it or match wrongly.
        const QString name = "老王's \"特价\" 100%_A&B;--";
        fillNew(w, name);
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(f.column(3, "品名").toString(), name);
        // The document screens' search finds it by the whole name and by a
        // piece holding % and _, matching them as typed.
        QVERIFY(f.dm.FindProducts(name));
        QCOMPARE(f.dm.Q_foundpro->recordCount(), 1);
        QVERIFY(f.dm.FindProducts("100%_A"));
        QCOMPARE(f.dm.Q_foundpro->recordCount(), 1);
        QVERIFY(f.dm.FindProducts("0%"));
        QCOMPARE(f.dm.Q_foundpro->recordCount(), 1);
        // Typing the name of a new product shows it among the hits.
        w.AddButtonClick();
        typeText(w.e_name, "'s \"特价");
        // isVisibleTo asks whether the grid would show when the screen does, so the result doesn't
        // depend on the window really being on a display.
        QVERIFY(w.G_hit->isVisibleTo(&w));
        QCOMPARE(w.Qhit->recordCount(), 1);
        QCOMPARE(w.Qhit->value("品名").toString(), name);
        typeText(w.e_name, "没有这个");
        QVERIFY(!w.G_hit->isVisibleTo(&w));
        // Cancels the product begun only to try the hit list, so nothing is left in edit when the
        // screen is destroyed.
        w.ModifyButtonClick();
    }

    void webSearchEncodesTheName()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 1));
        QCOMPARE(w.WebSearchButton->text(), QString("网上查询商品-啤酒整箱"));
        w.WebSearchClick();
        QCOMPARE(desk.shell().openedUrls().size(), 1);
        const QUrl url = desk.shell().openedUrls().first();
        QCOMPARE(url.path(), QString("/baidu"));
        QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("word", QUrl::FullyDecoded), QString("啤酒整箱"));

        const QUrl odd = webSearchUrl("A&B+1%#2 牛");
        const QString encoded = odd.query(QUrl::FullyEncoded);
        // Unescaped, & would end the parameter, # would start the fragment and + could be read as
        // a space. They become %26, %23 and %2B, % itself becomes %25, and 牛 becomes its UTF-8
        // bytes E7 89 9B.
        QVERIFY2(encoded.endsWith("word=A%26B%2B1%25%232%20%E7%89%9B"), qPrintable(encoded));
        QCOMPARE(webSearchUrl("").path(), QString("/index.php"));
    }

    void relatedProduct()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 2));
        QVERIFY(!w.relationPanel->isVisibleTo(&w));
        // Browsing, there is no edit to write the relation into, so the confirm is refused.
        desk.messages().expectInformation("请先进入商品修改状态");
        w.ConfirmRelationClick();

        fillNew(w, "啤酒", "7");
        // What the lookup dialog (kind 17) writes.
        w.Qpro->setValue("关联商品", 1);
        QVERIFY(w.relationPanel->isVisibleTo(&w));
        QCOMPARE(w.relName->text(), QString("啤酒整箱"));
        QCOMPARE(w.relUnit->text(), QString("瓶"));
        // Costs are taken per loose unit of product 1, whose ratio is 12: 60 / 12 = 5 for the last
        // cost and 48 / 12 = 4 for the average.
        QCOMPARE(Money::fromVariant(w.Qpro->value("进价")), Money(5));
        QCOMPARE(Money::fromVariant(w.Qpro->value("平均价")), Money(4));

        typeText(w.relRatio, "1");
        desk.messages().expectInformation("关联比例不能为 0、1 或负数");
        w.ConfirmRelationClick();
        // The bad ratio is caught again at the save, with a different message, so skipping the
        // confirm button doesn't get it through.
        desk.messages().expectInformation("关联主商品比例不正确");
        w.AddButtonClick();
        typeText(w.relRatio, "24");
        // "-" is the mark for no loose unit, so it counts as missing here.
        typeText(w.relUnit, "-");
        desk.messages().expectInformation("请输入商品拆零单位~！");
        w.AddButtonClick();
        QCOMPARE(f.products(), 2);
        typeText(w.relUnit, "听");
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.column(3, "关联商品").toInt(), 1);
        // Still the 5 worked out when the relation was set with ratio 12; typing 24 afterwards did
        // not change it.
        QCOMPARE(Money::fromVariant(f.column(3, "进价")), Money(5));
        // Ratio and unit typed in the panel belong to the package product: saving product 3 also
        // writes 24 and 听 into product 1's row.
        QCOMPARE(Money::fromVariant(f.column(1, "散比例")), Money(24));
        QCOMPARE(f.column(1, "散单位").toString(), QString("听"));

        // A product related to itself, or to one that is gone.
        w.ModifyButtonClick();
        w.Qpro->setValue("关联商品", 3);
        desk.messages().expectInformation("关联产品不能相同");
        w.AddButtonClick();
        w.Qpro->setValue("关联商品", 99);
        desk.messages().expectInformation("商品库没有此关联商品");
        w.AddButtonClick();
        // After the refusal of number 99 the field is set back to 0, which also hides the panel.
        // The table still says 1, as the check after the cancel shows.
        QCOMPARE(w.Qpro->value("关联商品").toInt(), 0);
        QVERIFY(!w.relationPanel->isVisibleTo(&w));
        w.ModifyButtonClick();
        QCOMPARE(f.column(3, "关联商品").toInt(), 1);

        // The package product can't go while the loose one names it.
        QVERIFY(w.Qpro->locate("商品编号", 1));
        desk.messages().expectInformation("本商品下有关联商品，不能删除");
        w.DeleteButtonClick();
    }

    // The lookup dialog's kind 17 writes the chosen product into the
    // product being edited; the cost follows.
    void relatedProductThroughTheLookup()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        session().gRunMode = "单机";
        ProductCatalogueScreen w;
        w.show();
        fillNew(w, "啤酒", "7");
        LookupDialog dlg;
        FormLookupTarget target(&w);
        session().gFindKind = 17;
        dlg.setCaller(&target);
        dlg.show();
        dlg.E_found->setText("啤酒整箱");
        QVERIFY(dlg.query1->recordCount() >= 1);
        // Confirms the current hit, which writes 1 into 关联商品 through the target. From there it
        // goes as in relatedProduct: box, panel and cost follow, 60 / 12 = 5.
        dlg.BtnOKClick();
        QCOMPARE(w.Qpro->value("关联商品").toInt(), 1);
        QCOMPARE(w.e_gl->text(), QString("1"));
        QCOMPARE(w.relName->text(), QString("啤酒整箱"));
        QCOMPARE(Money::fromVariant(w.Qpro->value("进价")), Money(5));
        w.ModifyButtonClick();
    }

    void looseUnitOfRatioOneIsDash()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        fillNew(w, "饼干");
        typeText(w.cb_sdw->lineEdit(), "片");
        // At ratio 1 the loose unit would equal the main unit, so the 片 typed above is dropped at
        // the save and "-" is stored in its place.
        typeText(w.e_sbl, "1");
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(f.column(3, "散单位").toString(), QString("-"));
    }

    void disablingNeedsNoStock()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 2));  // 现有库存 3
        w.ModifyButtonClick();
        w.C_ty->click();
        desk.messages().expectInformation("商品尚有库存，不能停用,请重新输入!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 2);
        QCOMPARE(f.column(2, "停用").toInt(), 0);
        // The cancel is needed before fillNew, whose first click would otherwise try to save
        // product 2 again.
        w.ModifyButtonClick();

        fillNew(w, "停用的新品");
        // A product still being added has no stock, so it may be stored as disabled from the
        // start.
        w.C_ty->click();
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QVERIFY(f.column(3, "停用").toInt() != 0);
    }

    // A save that fails part-way leaves nothing behind and keeps the input;
    // the next save writes the product once.
    void failedSaveRollsBack()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenFixture f;
        FailingCatalogue w;
        w.show();
        fillNew(w, "牛肉干", "12");
        // The question comes first and the error after it: the failure happens inside the save,
        // once the user has agreed.
        desk.messages().expectQuestion("是否新增商品资料!", true).expectError("商品资料保存失败，所有修改已撤销");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.products(), 2);
        QCOMPARE(f.count("select count(*) from 商品价格"), 3);
        // The log entry is part of the same undo: a save that failed must not be recorded as done.
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);
        QCOMPARE(w.e_name->text(), QString("牛肉干"));
        QCOMPARE(w.e_bj->text().toDouble(), 12.0);

        w.fail = false;
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 商品资料 where 品名='牛肉干'"), 1);
        // The product gets number 3 on the second try, so the failed one did not use the number
        // up.
        f.checkMainUnit(3);

        w.fail = true;
        w.ModifyButtonClick();
        typeText(w.cb_dw->lineEdit(), "袋");
        desk.messages().expectQuestion("是否修改商品资料!", true).expectError("商品资料保存失败");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 2);
        // Table and box differ on purpose: the stored unit is back to 包, while the box keeps 袋 so
        // that the next save needs no retyping.
        QCOMPARE(f.column(3, "单位").toString(), QString("包"));
        QCOMPARE(w.cb_dw->lineEdit()->text(), QString("袋"));
        w.fail = false;
        desk.messages().expectQuestion("是否修改商品资料!", true);
        w.AddButtonClick();
        QCOMPARE(f.column(3, "单位").toString(), QString("袋"));
        f.checkMainUnit(3);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its moc output is included below,
// after the class it refers to.
TAVK_DB_TEST_CLASS(ProductCatalogueTest)
#include "product_catalogue_screen_test.moc"
