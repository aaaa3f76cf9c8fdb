// Recipes, material budgets and production orders, driven as a user does and
// checked in the rows they write.
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "platform/print_device_fake.h"
#include "platform/dataset.h"
#include "production/material_budget_screen.h"
#include "production/production_order_screen.h"
#include "production/recipe_rules.h"
#include "production/recipe_screen.h"
#include "tests/common/printing_main_window.h"
#include "tests/common/document_fixture.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace tavk;
using test::M;

namespace {

// Products: 10 桌子 (made of 11 桌面, 14 桌腿 and 13 螺丝), 11 桌面 (made of
// 12 木板 and 13 螺丝); purchase prices 木板 20, 螺丝 0.5, 桌腿 8; stock 木板
// 6. Department 20, warehouse 1.
struct RecipeBudgetFixture : test::DocumentDb {
    // The products get their stock as a plain column value with no posting behind it, so 商品流通表
    // starts empty. Tests can then show that budgets and orders move no stock by counting 0 rows
    // there.
    RecipeBudgetFixture()
    {
        Session &s = session();
        s.gDefaultWarehouseId = 1;
        s.gCompanyName = "宏图家具";
        Db &d = *db;
        d.exec("insert into 部门资料 (编号,部门名称,所属部门) values (20,'生产部',-1)");
        // The last three values are purchase price, average price and stock. The two prices differ
        // for each bought material, so a total shows which of them was used.
        for (const char *row : {"10,'桌子','成品','张',0,0,0", "11,'桌面','半成品','块',0,0,0",
                                "12,'木板','原料','张',20,18,6", "13,'螺丝','五金','个',0.5,0.4,0",
                                "14,'桌腿','原料','根',8,7.5,0"})
            d.exec(QString("insert into 商品资料 (商品编号,品名,类别,单位,进价,平均价,现有库存) values (%1)").arg(row));
        dm.OpenAllLookups();
    }

    // The recipe and production order screens need not share a base class for this; it is enough
    // that their entry boxes have the same names.
    template <class Screen> void enterMaterial(Screen &w, int product, const QString &qty, const QString &price,
                                               const QString &loss)
    {
        // The name is emptied first so that setting it counts as a change even for the product
        // entered before, which QLineEdit would otherwise not signal.
        w.e_proname->clear();
        w.E_tm->setText(QString::number(product));
        w.e_proname->setText(db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
        w.e_quantity->setText(qty);
        w.e_price->setText(price);
        // Loss is in percent and added to the quantity: 8 with 25 becomes 8 × 1.25 = 10.
        w.e_loss->setText(loss);
        w.addLineClick();
    }

    // A recipe of the product for a batch, labour cost 10, saved through the
    // screen; lines are (material, quantity, price, loss).
    QString addRecipe(test::TestDesktop &desk, RecipeScreen &w, int product, const QString &batch,
                      const QList<std::tuple<int, QString, QString, QString>> &lines)
    {
        // The screen must be idle, as the first click starts a recipe and the one at the end saves
        // it. Afterwards the screen is idle again.
        w.AddButtonClick();
        const QString no = w.currentNumber();
        DataSet *h = w.headerQuery();
        // The name is built from the product number, giving 10配方 for product 10. twoLevelBudget
        // expects this text.
        h->setValue("配方名称", QString("%1配方").arg(product));
        h->setValue("商品编号", product);
        test::typeText(w.a3, batch);
        test::typeText(w.a7, "10");
        // The lines follow the header, and each must be valid: this helper queues no refusal, just
        // the question and message of the save.
        for (const auto &[m, q, p, l] : lines)
            enterMaterial(w, m, q, p, l);
        desk.messages().expectQuestion("是否新增配方单-" + no, true).expectInformation("配方单据新增成功!");
        w.AddButtonClick();
        return no;
    }
};

// The one print job a click makes, captured.
PrintJob recipeBudgetPrint(const std::function<void()> &print)
{
    // The window lives for one call, so the device holds the jobs of that click alone.
    // twoLevelBudget prints twice and still finds one job each time.
    test::PrintingMainWindow printing;
    auto device = printing.device;
    print();
    return device->jobs.size() == 1 ? device->jobs[0].job : PrintJob{};
}

// The first variable with the name wins. A missing one gives a marker text instead of an empty
// string, so a comparison can tell it from a variable that is there but blank.
QString recipeBudgetVariable(const PrintJob &job, const QString &name)
{
    for (const ReportVariable &v : job.variables)
        if (v.name == name)
            return v.value;
    return QStringLiteral("<none>");
}

}  // namespace

// Each test has its own database and screens. Recipes come first in the flow: a budget multiplies
// them out for a quantity, while a production order takes its materials as typed. On all three
// screens AddButtonClick starts or saves and ModifyButtonClick starts a change or cancels, with
// editState() 0 when idle, 1 for a new document and 2 for a change. Expected boxes are queued
// before the click.
class RecipeBudgetTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("recipehome")};

private Q_SLOTS:
    // This runs once before all the tests, and its counterpart once after them, so the program
    // home is shared while the databases are not.
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // A recipe's figures: each line with its loss, the material cost, the
    // batch's total and one unit's cost; the quantity with loss is stored.
    void recipeFigures()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        RecipeScreen w;
        w.show();
        // The recipe is for a batch of 2. 木板 costs 3 × 20 = 60; 螺丝 with its loss is 8 × 1.25 = 10
        // pieces at 0.5, so 5.
        const QString no = f.addRecipe(desk, w, 11, "2", {{12, "3", "20", "0"}, {13, "8", "0.5", "25"}});
        QCOMPARE(no, QString("PF0310000001"));
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.money("select 实际数量 from 成品配方明细 where 商品编号=13"), M("10"));
        QCOMPARE(f.money("select 实际数量 from 成品配方明细 where 商品编号=12"), M("3"));
        QCOMPARE(f.money("select 成本总计 from 成品配方"), M("75"));  // 60 + 5 + labour 10
        // The basic cost is the materials alone, 60 + 5. One unit is the batch's total over its
        // size, 75 / 2 = 37.5.
        QCOMPARE(f.money("select 基本成本 from 成品配方"), M("65"));
        QCOMPARE(f.money("select 单件成本 from 成品配方"), M("37.5"));
        // Lines being entered are kept in a second database, f.local, in a table of the same name.
        // After the save it must be empty, or old lines could turn up in the next recipe.
        QCOMPARE(f.local->scalar("select count(*) from 成品配方明细").toInt(), 0);
        QCOMPARE(w.a6->text(), QString("桌面"));
        QVERIFY(w.lineQuery()->locate("商品编号", 13));
        // The saved line shows the figures with loss included: 10 pieces, and 10 × 0.5 = 5.
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("所需成本")), M("5"));
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("总数量")), M("10"));

        // A change replaces the lines and keeps the number.
        w.ModifyButtonClick();
        QVERIFY(w.lineQuery()->locate("商品编号", 12));
        w.removeLineClick();
        f.enterMaterial(w, 12, "2", "20", "5");  // 2.1 × 20 = 42
        desk.messages().expectQuestion("是否修改成品配方-" + no, true).expectInformation("成品配方修改成功!");
        w.AddButtonClick();
        // Still two lines: the saved ones are replaced, not added to.
        QCOMPARE(f.count("select count(*) from 成品配方明细 where 配方编号='" + no + "'"), 2);
        QCOMPARE(f.money("select 实际数量 from 成品配方明细 where 商品编号=12"), M("2.1"));
        // 42 + 5 + labour 10 = 57.
        QCOMPARE(f.money("select 成本总计 from 成品配方"), M("57"));

        // Another branch's recipe is changed and deleted like one's own; the
        // delete logs nothing and shows no box.
        f.db->exec("update 成品配方 set shopid=7");
        // The branch was changed behind the screen's back, so the list is read again and the
        // recipe located anew before it is edited.
        w.loadRecipes(QString());
        QVERIFY(w.headerQuery()->locate("配方编号", no));
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        desk.messages().expectQuestion("是否修改成品配方-" + no, true).expectInformation("成品配方修改成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        // Just the question is queued. Checking problems() right after the delete shows that no
        // further box came up.
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        w.DeleteButtonClick();
        QVERIFY2(desk.messages().problems().isEmpty(), qPrintable(desk.messages().problems().join(" | ")));
        QCOMPARE(f.count("select count(*) from 成品配方"), 0);
        QCOMPARE(f.count("select count(*) from 成品配方明细"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程 like '删除%'"), 0);
        // Both changes are logged, the one to the lines and the one made under the other branch,
        // while the delete above leaves no entry.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='修改成品配方-" + no + "'"), 2);
    }

    // The finished product's picture shows with its recipe (stored with a
    // header before the JPEG data) and goes to the print as "产品图像".
    void recipePicture()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        QImage image(8, 6, QImage::Format_RGB32);
        // A small picture is made in memory and encoded as JPEG through the buffer, so the test
        // needs no image file.
        image.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPG"));
        // Four bytes stand before the JPEG data. Showing the picture therefore depends on the
        // screen finding where the image begins.
        f.db->exec("insert into 图片库 (类别,图片编号,pic) values ('商品',11,:p)", {{"p", QByteArray("HEAD") + jpeg}});
        RecipeScreen w;
        w.show();
        const QString withPicture = f.addRecipe(desk, w, 11, "2", {{12, "3", "20", "0"}});
        const QString without = f.addRecipe(desk, w, 10, "1", {{14, "4", "8", "0"}});
        // Product 10 has no picture. Moving to its recipe must leave the label empty, and moving
        // back must load the picture, so the label has to follow the current row.
        QVERIFY(w.headerQuery()->locate("配方编号", without));
        QVERIFY(w.pic->pixmap().isNull());
        QVERIFY(w.headerQuery()->locate("配方编号", withPicture));
        QCOMPARE(w.pic->pixmap().isNull(), false);
        const PrintJob job = recipeBudgetPrint([&] { w.PrintButton->click(); });
        // The recipe's lines are the first dataset and the picture, a single row, is the second.
        QCOMPARE(job.datasets.size(), 2);
        QCOMPARE(job.datasets[1].name, QString("产品图像"));
        QCOMPARE(job.datasets[1].data->rowCount(), 1);
        TAVK_VERIFY_SHIPPED_TEMPLATE("产品配方表", job);
    }

    // Bad input is refused with its message and nothing is saved.
    void recipeRefusals()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        RecipeScreen w;
        w.show();
        w.AddButtonClick();
        // Each row breaks one rule and keeps the other values valid, so the message can come from
        // that value alone. A price or loss of 0 is accepted; text is not.
        const struct {
            const char *qty, *price, *loss, *message;
        } lines[] = {{"0", "1", "0", "请选择物料数量!"},
                     {"abc", "1", "0", "请选择物料数量!"},
                     {"-2", "1", "0", "请选择物料数量!"},
                     {"2", "x", "0", "物料单价必须是不小于零的数字"},
                     {"2", "1", "五", "生产损耗必须是不小于零的数字"}};
        for (const auto &c : lines) {
            desk.messages().expectInformation(c.message);
            f.enterMaterial(w, 12, c.qty, c.price, c.loss);
        }
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        w.e_proname->clear();
        // With the name empty no material is chosen, and this is reported although the other boxes
        // still hold values from the last try.
        desk.messages().expectInformation("请选择配方物料!");
        w.addLineClick();

        DataSet *h = w.headerQuery();
        desk.messages().expectInformation("请描述你的配方说明!");
        // As the header is checked step by step, each value set below clears one message and
        // brings up the next.
        w.AddButtonClick();
        h->setValue("配方名称", "桌面");
        desk.messages().expectInformation("请选择配的产品名称!");
        w.AddButtonClick();
        h->setValue("商品编号", 11);
        test::typeText(w.a3, "0");
        desk.messages().expectInformation("配制产品的数量不能为空!");
        w.AddButtonClick();
        test::typeText(w.a3, "2");
        // No lines and no labour make a total of 0. Labour of 10 gets past this check, and the
        // missing lines are then reported.
        desk.messages().expectInformation("成本金额不能为零!");
        w.AddButtonClick();
        test::typeText(w.a7, "10");
        desk.messages().expectInformation("没有数据可以进行操作");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 成品配方"), 0);
        // None of the refusals ended the entry, so it takes a cancel to return to idle.
        w.ModifyButtonClick();  // cancel
        QCOMPARE(w.editState(), 0);
    }

    // A recipe may not use its own product, directly or through the recipe
    // of one of its materials.
    void recipeCyclesRefused()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        RecipeScreen w;
        w.show();
        const QString top = f.addRecipe(desk, w, 11, "2", {{12, "3", "20", "0"}});
        // Now 桌子 is stored as using 桌面. This is the link that closes the loop in the second case.
        f.addRecipe(desk, w, 10, "1", {{11, "1", "37.5", "0"}, {14, "4", "8", "0"}});

        // Directly.
        w.AddButtonClick();
        w.headerQuery()->setValue("配方名称", "螺丝配方");
        w.headerQuery()->setValue("商品编号", 13);
        test::typeText(w.a3, "1");
        f.enterMaterial(w, 13, "1", "0.5", "0");
        // The line itself is accepted. The loop is found at the save, before the question, and the
        // message names the whole path.
        desk.messages().expectInformation("配方不能用到成品本身(螺丝 → 螺丝)");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        w.ModifyButtonClick();

        // Through another recipe: 桌面 may not need 桌子, which needs 桌面.
        QVERIFY(w.headerQuery()->locate("配方编号", top));
        w.ModifyButtonClick();
        f.enterMaterial(w, 10, "1", "100", "0");
        desk.messages().expectInformation("配方不能用到成品本身(桌面 → 桌子 → 桌面)");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 2);
        // Cancelling drops the 桌子 line, so 桌面 keeps its one stored material, as the count below
        // shows.
        w.ModifyButtonClick();
        QCOMPARE(f.count("select count(*) from 成品配方"), 2);
        QCOMPARE(f.count("select count(*) from 成品配方明细 where 配方编号='" + top + "'"), 1);
        // The function takes the product and the materials it is meant to use, and follows their
        // stored recipes until the product turns up again. 木板 and 螺丝 have no recipes, so the path
        // ends there and the answer is empty.
        QCOMPARE(recipeCycle(*f.db, 11, {10}), QString("桌面 → 桌子 → 桌面"));
        QCOMPARE(recipeCycle(*f.db, 11, {12, 13}), QString());
    }

    // A two-level recipe: 5 桌子, each of 1 桌面 (a batch of 2 桌面 takes 3
    // 木板 and 8 螺丝 with 25 % loss), 4 桌腿 and 16 螺丝. Worked by hand:
    // 桌面 5 → 木板 3 × 5 / 2 = 7.5 (stored 8), 螺丝 10 × 5 / 2 = 25;
    // 桌腿 20; 螺丝 80 more, 105 in all. Cost 8 × 20 + 105 × 0.5 + 20 × 8 = 372.5.
    void twoLevelBudget()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        QString tableRecipe;
        {
            RecipeScreen r;
            r.show();
            f.addRecipe(desk, r, 11, "2", {{12, "3", "20", "0"}, {13, "8", "0.5", "25"}});
            // 桌面 is a material here and has its own recipe above. The price 37.5 typed for it
            // plays no part in the budget, which counts the materials beneath it.
            tableRecipe = f.addRecipe(desk, r, 10, "1", {{11, "1", "37.5", "0"}, {14, "4", "8", "0"}, {13, "16", "0.5", "0"}});
        }
        MaterialBudgetScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        QCOMPARE(no, QString("JS0310000001"));
        w.headerQuery()->setValue("配方编号", tableRecipe);
        w.headerQuery()->setValue("产品编号", 10);
        QCOMPARE(w.a2->text(), QString("10配方"));
        test::typeText(w.a5, "5");
        w.calculateClick();
        QVERIFY(w.calculated());
        DataSet *l = w.lineQuery();
        // Three lines, not four: 桌面 is replaced by what it is made of, and the 螺丝 from both levels
        // are added up in one line.
        QCOMPARE(l->recordCount(), 3);
        const struct {
            int material;
            const char *perUnit, *quantity;
        } expected[] = {{12, "1.5", "8"}, {13, "21", "105"}, {14, "4", "20"}};
        // The use per unit is kept exact while the quantity is rounded up: 3 / 2 = 1.5 for one
        // table, but 5 × 1.5 = 7.5 becomes 8. For 螺丝 it is 16 + 10 / 2 = 21, and 5 × 21 = 105.
        for (const auto &e : expected) {
            QVERIFY(l->locate("商品编号", e.material));
            QCOMPARE(Money::fromVariant(l->value("配方用量")), M(e.perUnit));
            QCOMPARE(Money::fromVariant(l->value("数量")), M(e.quantity));
            QCOMPARE(Money::fromVariant(l->value("生产数量")), M("5"));
        }
        QVERIFY(l->locate("商品编号", 12));
        // The 6 in stock are shown for information and not taken off; the quantity needed stays 8.
        QCOMPARE(Money::fromVariant(l->value("现有库存")), M("6"));
        // The total uses purchase prices. With the average prices it would be 8 × 18 + 105 × 0.4 +
        // 20 × 7.5 = 336.
        QCOMPARE(w.costTotal(), M("372.5"));

        // A changed quantity needs a new calculation.
        test::typeText(w.a5, "6");
        desk.messages().expectInformation("请重新计算产品所需成本和用料!");
        // The save stops before its question, so lines worked out for 5 can't be stored under a
        // quantity of 6.
        w.AddButtonClick();
        test::typeText(w.a5, "5");
        // The budget is worked out again for 5, so the stored rows must match the figures above.
        w.calculateClick();
        desk.messages().expectQuestion("是否新增产品生产用料计算单-" + no, true).expectInformation("新增成功");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 成品计算明细 where 单号='" + no + "'"), 3);
        QCOMPARE(f.money("select 数量 from 成品计算明细 where 商品编号=13"), M("105"));
        QCOMPARE(f.money("select 配方用量 from 成品计算明细 where 商品编号=12"), M("1.5"));
        QCOMPARE(f.money("select 成本总计 from 成品计算"), M("372.5"));
        QCOMPARE(f.money("select 生产数量 from 成品计算"), M("5"));
        // A budget plans material and moves none of it.
        QCOMPARE(f.count("select count(*) from 商品流通表"), 0);

        // The three prints hand over what their shipped templates name.
        const PrintJob budget = recipeBudgetPrint([&] { w.PrintButton->click(); });
        QVERIFY(budget.templatePath.endsWith("/生产用料预算表.apt"));
        QCOMPARE(budget.datasets.size(), 1);
        QCOMPARE(budget.datasets[0].name, QString("预算明细数据"));
        QCOMPARE(budget.datasets[0].data->rowCount(), 3);
        QCOMPARE(recipeBudgetVariable(budget, "单据标题"), QString("宏图家具生产预算单"));
        // No customer order was chosen, and the print says so in words instead of leaving the name
        // blank.
        QCOMPARE(recipeBudgetVariable(budget, "客户名称"), QString("暂没有客户下订单"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("生产用料预算表", budget);
        RecipeScreen r;
        r.show();
        QVERIFY(r.headerQuery()->locate("配方编号", tableRecipe));
        const PrintJob recipe = recipeBudgetPrint([&] { r.PrintButton->click(); });
        // The recipe's print lists its own three materials, 桌面 among them. The budget also has
        // three rows, but with 桌面 broken down into 木板 and 螺丝.
        QCOMPARE(recipe.datasets.value(0).data->rowCount(), 3);
        QCOMPARE(recipeBudgetVariable(recipe, "成品名称"), QString("桌子"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("产品配方表", recipe);
    }

    // A budget without a recipe (gone, or never chosen) or without a
    // quantity is refused, nothing saved.
    void budgetRefusals()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        MaterialBudgetScreen w;
        w.show();
        w.AddButtonClick();
        desk.messages().expectInformation("请输入你的产品配方!");
        // The first click has no recipe at all. The tries below name one that isn't stored, which
        // is found out later, when it is looked up.
        w.calculateClick();
        w.headerQuery()->setValue("配方编号", "PF0399999999");
        test::typeText(w.a5, "0");
        // Both the recipe and the quantity are wrong here, and the quantity is reported, so it is
        // checked before the recipe is looked up.
        desk.messages().expectInformation("生产数量必须是大于零的整数");
        w.calculateClick();
        test::typeText(w.a5, "4");
        desk.messages().expectInformation("没有此配方");
        w.calculateClick();
        QVERIFY(!w.calculated());
        // Without a successful calculation there is nothing to save, and the message is the same
        // as for a quantity changed afterwards.
        desk.messages().expectInformation("请重新计算产品所需成本和用料!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 成品计算"), 0);
        // Called directly, the calculation shows no box and hands the reason back in its result.
        QCOMPARE(budgetMaterials(*f.db, "PF0399999999", Money(4)).error, QString("没有此配方,请重新选择产品配方!"));
    }

    // A production order's figures, its state from unaudited to audited
    // (then neither changed nor deleted), and its delete.
    void productionOrderProgress()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        ProductionOrderScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        QCOMPARE(no, QString("603202612131001"));
        DataSet *h = w.headerQuery();
        h->setValue("生产项目", "十二月桌子");
        h->setValue("生产部门", 20);
        h->setValue("产品号", 10);
        QCOMPARE(w.w5->text(), QString("桌子"));
        test::typeText(w.w6, "5");
        test::typeText(w.w11, "100");
        test::typeText(w.w12, "20");
        // 10 with 2 % loss is 10.2, and 10.2 × 2.50 = 25.5 is the material cost.
        f.enterMaterial(w, 12, "10", "2.50", "2");
        h->post();  // the boxes are left: their values count
        h->edit();
        QCOMPARE(w.materialCost(), M("25.5"));
        // 25.5 + 100 + 20 = 145.5 in all, and 145.5 / 5 = 29.1 for one product.
        QCOMPARE(w.totalCost(), M("145.5"));
        QCOMPARE(w.unitCost(), M("29.1"));
        desk.messages().expectQuestion("是否新增生产单-" + no, true).expectInformation("生产单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.money("select 成本总计 from 生产管理主表"), M("145.5"));
        QCOMPARE(f.money("select 单件成本 from 生产管理主表"), M("29.1"));
        QCOMPARE(f.money("select 总数量 from 生产管理明细"), M("10.2"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90601 and 单号='" + no + "'"), 1);
        // Saving an order enters it for audit but posts no material, so there are no movement
        // rows.
        QCOMPARE(f.count("select count(*) from 商品流通表"), 0);
        QCOMPARE(w.l1->text(), QString("本单未审核"));
        QCOMPARE(w.l_operator->text(), f.db->scalar("select 操作员 from 操作员 where 编号=1").toString());
        const PrintJob printed = recipeBudgetPrint([&] { w.PrintButton->click(); });
        QCOMPARE(printed.datasets.value(0).name, QString("生产管理用料"));
        QCOMPARE(printed.datasets.value(0).data->rowCount(), 1);
        QCOMPARE(recipeBudgetVariable(printed, "生产部门"), QString("生产部"));
        // The unit cost is printed with four decimals, so the text is longer than the stored 29.1.
        QCOMPARE(recipeBudgetVariable(printed, "单件成本"), QString("29.1000"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("生产流水单", printed);

        // The audit is set straight in the table, where the screen doesn't see it by itself.
        // refreshClick reads it again.
        f.db->exec("update 财_审核 set 审核=-1");
        w.refreshClick();
        QCOMPARE(w.l1->text(), QString("本单已审核"));
        // The refusal comes at once: no question is queued for either button, the screen stays
        // idle and the order stays stored.
        desk.messages().expectInformation("业务已审核");
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 0);
        desk.messages().expectInformation("业务已审核");
        w.DeleteButtonClick();
        QCOMPARE(f.count("select count(*) from 生产管理主表"), 1);

        // Taking the audit back makes the same order deletable again, so the state is read from
        // the audit row and not fixed for good.
        f.db->exec("update 财_审核 set 审核=0");
        w.refreshClick();
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        // The audit row goes together with the order and its line.
        for (const char *t : {"生产管理主表", "生产管理明细", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + t), 0);
    }

    // An order's lines with their loss: all costing 0 keeps the unit cost
    // at 0 even with labour; a production quantity of 0 is refused.
    void productionOrderRefusals()
    {
        test::TestDesktop desk;
        RecipeBudgetFixture f;
        ProductionOrderScreen w;
        w.show();
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        // As on the other screens, the checks run in a fixed order and each value set below leads
        // on to the next message.
        desk.messages().expectInformation("请输入生产项目!");
        w.AddButtonClick();
        h->setValue("生产项目", "样品");
        desk.messages().expectInformation("请选择生产部门!");
        w.AddButtonClick();
        h->setValue("生产部门", 20);
        desk.messages().expectInformation("请选择产出产品!");
        w.AddButtonClick();
        h->setValue("产品号", 10);
        test::typeText(w.w6, "0");
        desk.messages().expectInformation("产出数量不能为零!");
        w.AddButtonClick();
        test::typeText(w.w6, "2");
        test::typeText(w.w11, "30");
        // Four pieces at price 0 give a line that counts as material but costs nothing.
        f.enterMaterial(w, 13, "4", "0", "0");
        h->post();
        h->edit();
        // The total is the labour alone, 30. Dividing it by the quantity 2 would give 15, but with
        // no material cost the unit cost stays 0.
        w.recomputeCosts();
        QCOMPARE(w.totalCost(), M("30"));
        QCOMPARE(w.unitCost(), Money());
        // A further click without choosing another material is refused, though the order already
        // has a line.
        desk.messages().expectInformation("请选择生产原料!");
        w.addLineClick();
        QCOMPARE(f.count("select count(*) from 生产管理主表"), 0);
        // The order was never saved, so it is cancelled to leave the screen idle.
        w.ModifyButtonClick();
    }
};

// The registration needs the complete class, and the moc file follows because a Q_OBJECT class
// inside a .cpp file is not covered by any header.
TAVK_DB_TEST_CLASS(RecipeBudgetTest)
#include "recipe_budget_test.moc"
