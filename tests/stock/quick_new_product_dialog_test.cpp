/*
 * Drives the quick new product dialog against a database seeded with two products and checks what
 * it stores, what it refuses and what it hands back to the calling screen. Every test builds its
 * own fixture and desktop, then opens the dialog through openDialog, which passes the caller code
 * in the global session. Messages are scripted: a test queues the texts and answers it expects
 * before the action that raises them, because the dialog asks while that action is still running.
 * The checks then read the tables directly, so they cover the stored rows as well as the boxes on
 * the form.
 */
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "stock/quick_new_product_dialog.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/stock/caller_fixture.h"
#include "tests/stock/master_test_support.h"
#include "tests/common/test_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavk;

namespace {

using test::M;

// The seeded numbers carry the later checks. Products 40 and 41 make 42 the next number and 2 the
// starting row count. Product 40 owns barcode 6901 for the collision case, and its cost of 120
// with a loose ratio of 12 gives 10 per loose unit. Product 41 already has barcode "0", so saving
// another "0" shows that this value may repeat.
struct QuickNewProductDialogFixture : test::DocumentDb {
    QuickNewProductDialogFixture()
    {
        session().gOperatorName = "张三";
        // fill() never types a mnemonic and an empty one is refused, so the saves below depend on
        // it being made from the name.
        session().gAutoMnemonic = 1;
        db->exec("insert into 商品资料 (商品编号,品名,类别,单位,条码助记,条形码,进价,平均价,散比例,散单位,停用) "
                 "values (40,'圆珠笔(盒)','文具','盒','yzbh','6901',:a,:b,12,'支',0)",
                 {{"a", M("120").toVariant()}, {"b", M("96").toVariant()}});
        db->exec("insert into 商品资料 (商品编号,品名,类别,单位,条码助记,条形码,停用) values (41,'铅笔','文具','支','qb','0',0)");
    }

    int count(const QString &sql) { return f_count(*db, sql); }
    static int f_count(Db &db, const QString &sql) { return db.scalar(sql).toInt(); }
};

// The caller code has to be in the session before the dialog is used. Here 6 leads back to the
// purchase receipt, 0 means no caller, and 2 belongs to a screen no test opens. The code stays in
// the session until the next call replaces it.
std::unique_ptr<QuickNewProductDialog> openDialog(int callerCode)
{
    session().gNewProductCaller = callerCode;
    return test::shown<QuickNewProductDialog>();
}

// The boxes a user fills for a pen.
void fill(QuickNewProductDialog &dlg, const QString &name)
{
    dlg.e_name->setText(name);
    dlg.e_category->setEditText("文具");
    dlg.e_unit->setEditText("支");
    dlg.e_price->setText("2.5");
    dlg.e_cost->setText("1.2");
    dlg.e_vip->setText("2.3");
}

// Call this before the action that saves. A test expecting a further message, such as the one
// about a closed caller, queues it after this call, since the order is the order of appearance.
void expectSaved(test::TestDesktop &desk)
{
    desk.messages()
        .expect(MessageKind::Question, "是否新增商品资料!", MessageAnswer::Yes, "询问!")
        .expectInformation("-资料增加成功，本窗口按确定后自动关闭~!");
}

}  // namespace

class QuickNewProductTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Saved from the purchase receipt: the product with its defaults, the
    // main-unit price row a document prices from, the log line; the name
    // lands in the receipt's product box with the search result shown.
    void savedFromPurchaseReceipt()
    {
        QuickNewProductDialogFixture f;
        test::TestDesktop desk;
        test::CallerFixture receipt("TIn_profrm");
        receipt.edit("E_tm");
        QWidget *g3 = receipt.widget("g3");
        // Hidden first, so that finding it visible after the save shows the dialog opened it.
        g3->setVisible(false);

        auto dlg = openDialog(6);
        QCOMPARE(dlg->proposedId(), 42);
        // A name of a dozen characters and more is seen whole in its box.
        const QString longName = QStringLiteral("金龙鱼食用植物调和油5升装");
        QVERIFY(dlg->e_name->fontMetrics().horizontalAdvance(longName) < dlg->e_name->contentsRect().width() - 8);
        QVERIFY(dlg->c15->isChecked());
        QCOMPARE(dlg->e_barcode->text(), QString("0"));
        QVERIFY(dlg->e_category->findText("文具") >= 0);
        // "笔" occurs in both seeded names, so the panel of similar products lists two. The full
        // name "蓝色圆珠笔" occurs in neither, and the panel hides again.
        dlg->e_name->setText("笔");
        QVERIFY(dlg->g5->isVisibleTo(dlg.get()));
        QCOMPARE(dlg->qSimilar->recordCount(), 2);
        QCOMPARE(test::ticks(dlg->g5, "品名", "停用").size(), 2);
        fill(*dlg, "蓝色圆珠笔");
        // One letter for each character, the first of its pinyin: lan, se, yuan, zhu, bi give
        // LSYZB.
        QCOMPARE(dlg->e_mnemonic->text(), QString("LSYZB"));
        QVERIFY(!dlg->g5->isVisibleTo(dlg.get()));

        expectSaved(desk);
        // Return in the price box starts the save, so the question, the notice and the closing all
        // happen inside this call.
        QTest::keyClick(dlg->e_price, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());

        const DbRows p = f.db->select("select 品名,条码助记,类别,单位,报价,进价,贵宾价,条形码,产地,散比例,散单位,件数量,停用,关联商品 "
                                      "from 商品资料 where 商品编号=42");
        QCOMPARE(p.size(), 1);
        QCOMPARE(p.value(0, "品名").toString(), QString("蓝色圆珠笔"));
        QCOMPARE(p.value(0, "条码助记").toString(), QString("LSYZB"));
        QCOMPARE(Money::fromVariant(Db::fromDb(p.value(0, "报价"))), M("2.5"));
        QCOMPARE(Money::fromVariant(Db::fromDb(p.value(0, "进价"))), M("1.2"));
        QCOMPARE(Money::fromVariant(Db::fromDb(p.value(0, "贵宾价"))), M("2.3"));
        // From here on most values were not typed by fill(): barcode "0", origin "-", ratio 1, not
        // stopped and no linked product are what the dialog stores for untouched boxes.
        QCOMPARE(p.value(0, "条形码").toString(), QString("0"));
        QCOMPARE(p.value(0, "产地").toString(), QString("-"));
        QCOMPARE(Money::fromVariant(Db::fromDb(p.value(0, "散比例"))), Money(1));
        QCOMPARE(p.value(0, "停用").toInt(), 0);
        QCOMPARE(p.value(0, "关联商品").toInt(), 0);

        // Priced at once by the documents' unit lookup.
        QVERIFY(f.dm.LoadUnitPrice(42, 1));
        QCOMPARE(session().gUnitPrice, M("2.5"));
        QCOMPARE(session().gParamText, QString("支"));
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=42 and 默认单位=1"), 1);
        // The save writes two price rows, of which exactly one is marked as the default unit.
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=42"), 2);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='新增商品资料' and 操作员='张三'"), 1);

        QCOMPARE(receipt.text("E_tm"), QString("蓝色圆珠笔"));
        QVERIFY(g3->isVisible());
        QCOMPARE(receipt.focusWidget(), g3);
        QVERIFY(f.dm.Q_foundpro->locate("商品编号", 42));
    }

    // Each refusal says why and writes nothing; barcode "0" never collides.
    void refusals()
    {
        QuickNewProductDialogFixture f;
        test::TestDesktop desk;
        struct Case {
            const char *message;
            std::function<void(QuickNewProductDialog &)> spoil;
        };
        // Each entry damages one value of an otherwise complete form, so only its own check can
        // object. A name of blanks counts as empty, 6901 belongs to product 40, 999 is no product,
        // and proposedId() would link the new product to itself.
        const QList<Case> cases = {
            {"条形码已经存在,请重新输入!", [](QuickNewProductDialog &d) { d.e_barcode->setText("6901"); }},
            {"品名不能为空,请重新输入!", [](QuickNewProductDialog &d) { d.e_name->setText("  "); }},
            {"助记码或条形码不能为空,请重新输入!", [](QuickNewProductDialog &d) { d.e_mnemonic->clear(); }},
            {"商品类别不能为空,请重新输入!!", [](QuickNewProductDialog &d) { d.e_category->setEditText(""); }},
            {"进货价不能为空,请重新输入!", [](QuickNewProductDialog &d) { d.e_cost->clear(); }},
            {"最新进价不是有效的数值", [](QuickNewProductDialog &d) { d.e_cost->setText("1,2x"); }},
            {"销售商品主单位不能为空,请重新输入!", [](QuickNewProductDialog &d) { d.e_unit->setEditText(""); }},
            {"销售销售价不能为空,请重新输入!", [](QuickNewProductDialog &d) { d.e_price->clear(); }},
            {"散比例不能为空,请重新输入!", [](QuickNewProductDialog &d) { d.e_looseRatio->clear(); }},
            {"关联产品不能相同", [](QuickNewProductDialog &d) { d.Qpro->setValue("关联商品", d.proposedId()); }},
            {"商品库没有此关联商品，请重新输入!", [](QuickNewProductDialog &d) { d.Qpro->setValue("关联商品", 999); }},
        };
        // A new dialog for each case keeps one damaged value from reaching the next. The name
        // "新铅笔" contains a stored name but does not equal it, so the question about a product of
        // the same name stays away.
        for (const Case &c : cases) {
            auto dlg = openDialog(0);
            fill(*dlg, "新铅笔");
            c.spoil(*dlg);
            desk.messages().expectInformation(QString::fromUtf8(c.message));
            QVERIFY2(!dlg->saveClick(), c.message);
            QVERIFY(dlg->isVisible());
        }
        QCOMPARE(f.count("select count(*) from 商品资料"), 2);
        QCOMPARE(f.count("select count(*) from 商品价格"), 0);

        // An existing name is asked about; No stops, Yes goes on.
        auto dlg = openDialog(0);
        fill(*dlg, "铅笔");
        desk.messages().expect(MessageKind::Question, "商品资料库已有同名商品，是否继续输入!", MessageAnswer::No, "询问!");
        QVERIFY(!dlg->saveClick());
        // The same dialog is used again after No. The question about the name comes first, then
        // the usual confirmation.
        desk.messages().expectQuestion("商品资料库已有同名商品", true);
        expectSaved(desk);
        QVERIFY(dlg->saveClick());
        // Barcode "0" twice: no collision.
        QCOMPARE(f.count("select count(*) from 商品资料 where 条形码='0'"), 2);
    }

    // A failure after the product row takes the product back too; the
    // dialog keeps the input for another try.
    void failedSaveWritesNothing()
    {
        QuickNewProductDialogFixture f;
        test::TestDesktop desk;
        // The trigger refuses the price row, which makes the save fail partway. SQLite takes the
        // statement inside the trigger, while PostgreSQL needs a separate function.
        if (f.db->isSqlite())
            f.db->execScript("create trigger price_fail before insert on 商品价格 begin select raise(abort,'price rows refused'); end;");
        else
            f.db->execScript("create function price_fail() returns trigger as $$ begin raise exception 'price rows refused'; end $$ language plpgsql;\n"
                             "create trigger price_fail before insert on 商品价格 for each row execute function price_fail();");
        auto dlg = openDialog(0);
        fill(*dlg, "蓝色圆珠笔");
        desk.messages().expectQuestion("是否新增商品资料!", true).expectInformation("商品资料没有保存");
        QVERIFY(!dlg->saveClick());
        // Still the two seeded products: the new row did not outlive the failed price row, and no
        // log line was left either.
        QCOMPARE(f.count("select count(*) from 商品资料"), 2);
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->e_name->text(), QString("蓝色圆珠笔"));
    }

    // A linked product sets the cost per loose unit; its ratio is changed
    // only with a sound value and a loose unit.
    void linkedProduct()
    {
        QuickNewProductDialogFixture f;
        test::TestDesktop desk;
        auto dlg = openDialog(0);
        QVERIFY(!dlg->linkedPanel->isVisibleTo(dlg.get()));
        // As the lookup (kind 49) writes it.
        dlg->Qpro->setValue("关联商品", 40);
        QVERIFY(dlg->linkedPanel->isVisibleTo(dlg.get()));
        QCOMPARE(dlg->e27->text(), QString("圆珠笔(盒)"));
        QCOMPARE(dlg->e29->text(), QString("支"));
        QCOMPARE(dlg->e30->text(), QString("12"));
        // Product 40 costs 120 and holds 12 loose units, so 120 / 12 = 10. Its average price of 96
        // would have given 8.
        QCOMPARE(dlg->e_cost->text(), QString("10"));
        QCOMPARE(dlg->e_linked->text(), QString("40"));

        // "x" is no number and gets the same message as the values out of range.
        for (const char *bad : {"1", "0", "-2", "x"}) {
            dlg->e30->setText(bad);
            desk.messages().expectInformation("关联比例不能为 0、1 或负数，请重新输入~！");
            dlg->b15->click();
        }
        // A ratio below 1 is accepted. With the ratio now sound the check reaches the unit, where
        // "-" counts as none.
        dlg->e30->setText("0.5");
        dlg->e29->setText("-");
        desk.messages().expectInformation("请输入关联商品散单位~！");
        dlg->b15->click();
        dlg->e29->setText("支");
        desk.messages().expectInformation("更新关联商品比例资料成功~！");
        dlg->b15->click();
        // The button writes to product 40 at once, before the new product is saved.
        QCOMPARE(Money::fromVariant(Db::fromDb(f.db->scalar("select 散比例 from 商品资料 where 商品编号=40"))), M("0.5"));

        // Typed by hand, and saved with the product.
        dlg->e_linked->setText("41");
        // Return makes the dialog take over the typed number; the name of product 41 then shows in
        // the panel.
        QTest::keyClick(dlg->e_linked, Qt::Key_Return);
        QCOMPARE(dlg->e27->text(), QString("铅笔"));
        // Filled after linking, so the typed cost of 1.2 replaces any cost the link put there.
        fill(*dlg, "单支圆珠笔");
        expectSaved(desk);
        QVERIFY(dlg->saveClick());
        QCOMPARE(f.db->scalar("select 关联商品 from 商品资料 where 品名='单支圆珠笔'").toInt(), 41);
    }

    // Without a caller code no screen is written; with a code whose screen
    // is closed the product is saved and the user told.
    void callerCodes()
    {
        QuickNewProductDialogFixture f;
        test::TestDesktop desk;
        test::CallerFixture receipt("TIn_profrm");
        // The old text makes an unwanted write to the receipt visible.
        receipt.edit("E_tm", "old");
        auto dlg = openDialog(0);
        fill(*dlg, "蓝色圆珠笔");
        expectSaved(desk);
        QVERIFY(dlg->saveClick());
        QCOMPARE(receipt.text("E_tm"), QString("old"));

        auto other = openDialog(2);
        fill(*other, "红色圆珠笔");
        expectSaved(desk);
        // The product is stored even though its caller is missing: saveClick() still succeeds, and
        // the notice follows the one for the save.
        desk.messages().expectInformation("没有打开调用的单据窗口");
        QVERIFY(other->saveClick());
        // Two seeded products and one from each dialog.
        QCOMPARE(f.count("select count(*) from 商品资料"), 4);
        QCOMPARE(quickNewProductCaller(15), QString("TSellQY_frm"));
        // A code without a screen gives an empty name.
        QCOMPARE(quickNewProductCaller(16), QString());
    }
};

TAVK_DB_TEST_CLASS(QuickNewProductTest)

#include "quick_new_product_dialog_test.moc"
