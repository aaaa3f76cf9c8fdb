/*
 * Drives the product picker against a seeded database and checks what it lists, what it writes and
 * where. Tests build the fixture first, then the test desktop, then any calling windows, and open
 * the picker last. Mode and opening flag reach it through the session, not as arguments. In modes
 * 1 to 7 a double-click copies the product into the caller's edits and closes the picker; in modes
 * 30 and 31 it fills a panel first, and applying that writes a line into the caller's dataset.
 * Expected messages are announced to the desktop before the step that raises them.
 */
#include "core/services/data_module.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "stock/product_picker_dialog.h"
#include "stock/stock_screens.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/stock/caller_fixture.h"
#include "tests/common/test_values.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace tavk;

namespace {

using test::M;

// Two active pens, a pencil in another category and a disabled notebook.
void seedProducts(Db &db)
{
    // Each with spec '-', barcode '0' and no stock.
    auto pen = [](test::ProductRow row) {
        row.spec = "-";
        row.barcode = "0";
        row.stock = Money();
        return row;
    };
    // The five amounts of product 12 all differ (2.5, 2.3, 2.0, 1.2, 1.1), so a test that finds
    // one of them in a control knows which column it came from. Keep them distinct when changing
    // the seed.
    test::insertRows<test::ProductRow>(
        db, {pen({.id = 12, .name = "蓝色圆珠笔", .mnemonic = "lsyzb", .category = "文具", .origin = "上海", .unit = "支",
                  .warranty = "一年", .price = M("2.5"), .vipPrice = M("2.3"), .wholesale = M("2.0"), .cost = M("1.2"),
                  .average = M("1.1"), .stopped = 0}),
             pen({.id = 15, .name = "黑色圆珠笔", .mnemonic = "hsyzb", .category = "文具", .origin = "广州", .unit = "支",
                  .warranty = "半年", .price = M("2.8"), .vipPrice = M("2.6"), .wholesale = M("2.2"), .cost = M("1.4"),
                  .average = M("1.3"), .stopped = 0}),
             pen({.id = 20, .name = "铅笔", .mnemonic = "qb", .category = "绘图", .origin = "北京", .unit = "支",
                  .warranty = "-", .price = M("1"), .vipPrice = M("0.9"), .wholesale = M("0.8"), .cost = M("0.5"),
                  .average = M("0.5"), .stopped = 0}),
             pen({.id = 30, .name = "旧笔记本", .mnemonic = "jbjb", .category = "文具", .origin = "天津", .unit = "本",
                  .warranty = "-", .price = M("6"), .vipPrice = M("5"), .wholesale = M("4"), .cost = M("3"),
                  .average = M("3"), .stopped = 1})});
}

// Grants every right while a test runs. The check sits in the registry, outside this object, so
// the destructor takes it out again.
struct ProductPickerDialogFixture : test::DocumentDb {
    ProductPickerDialogFixture()
    {
        seedProducts(*db);
        screenRegistry().setRightCheck([](int) { return true; });
    }
    ~ProductPickerDialogFixture() { screenRegistry().setRightCheck({}); }
};

// Shows a picker as its caller does.
std::unique_ptr<ProductPickerDialog> openPicker(int mode, int openByNo)
{
    // Both values have to be in the session before the dialog is built, since nothing else tells
    // it which caller it serves.
    session().gFormMode = mode;
    session().gOpenByNo = openByNo;
    return test::shown<ProductPickerDialog>();
}

// Searches for text and double-clicks the first product found.
void pick(ProductPickerDialog &dlg, const QString &text)
{
    // Setting the text is enough to run the search in the normal run mode, so Q2 already holds the
    // result on the next line. In 互联网 mode this helper would click a row of the browsed category
    // instead.
    dlg.f1->setText(text);
    // Without a row, index(0, 0) is invalid and its rectangle empty, so there would be no cell to
    // click.
    QVERIFY(dlg.Q2->recordCount() >= 1);
    QTableView *view = dlg.g4->view();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    // visualRect answers in viewport coordinates, so the events go to the viewport and not to the
    // view around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

QList<QPair<QString, FieldType>> receiptLineFields()
{
    return {{"单号", FieldType::String}, {"商品编号", FieldType::Integer}, {"数量", FieldType::Money},
            {"单位编号", FieldType::Integer}, {"商品价格", FieldType::Money}, {"订单号", FieldType::String},
            {"商品名称", FieldType::String}};
}

QList<QPair<QString, FieldType>> sellLineFields()
{
    return {{"单号", FieldType::String}, {"商品编号", FieldType::Integer}, {"数量", FieldType::Money},
            {"单位编号", FieldType::Integer}, {"商品价格", FieldType::Money}, {"客户订单号", FieldType::String},
            {"品名", FieldType::String}};
}

// One row of the mode table: the caller that is open, the boxes ticked in it, and the state
// expected after the pick.
struct EntryCase {
    int mode;
    QString caller;
    bool wholesale = false;  // the caller's c1
    bool vip = false;        // the caller's c3
    // Split at the first '=': "e_price=2.5" means the edit e_price must read 2.5. Controls left
    // out of the list are not checked.
    QStringList lands;       // control=value after the pick
    QString focus;
    QString sellCost;        // gSellLineCost / gQySellLineCost afterwards ("" = untouched)
    QString qySellCost;
};

}  // namespace

class ProductPickerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Modes 1 to 7: what lands in which control of which caller, where the
    // focus goes, and the match grid hidden.
    void entryModesWriteTheCaller()
    {
        const QStringList base = {"E_tm=12", "e_proname=蓝色圆珠笔", "e_type=文具", "e_cd=上海"};
        // The mode 1 rows fix the price order: no box gives the sale price 2.5, c3 the VIP price
        // 2.3, and c1 with c3 the wholesale price 2, so c1 wins. Mode 5 takes the cost 1.2. Modes
        // 3 and 6 expect 件 as the unit although the product is sold by 支. The average cost 1.1
        // goes to a different session field in mode 1 than in mode 3.
        const QList<EntryCase> cases = {
            {1, "TSell_frm", false, false, base + QStringList{"e_unit=支", "e_bz=一年", "e_price=2.5"}, "e_quantity", "1.1", ""},
            {1, "TSell_frm", false, true, base + QStringList{"e_price=2.3"}, "e_quantity", "1.1", ""},
            {1, "TSell_frm", true, true, base + QStringList{"e_price=2"}, "e_quantity", "1.1", ""},
            {2, "TIn_profrm", false, false, base, "e_quantity", "", ""},
            {3, "TSellQY_frm", false, false, {"E_tm=12", "e_proname=蓝色圆珠笔", "e2=件"}, "e4", "", "1.1"},
            {4, "TPur_DJfrm", false, false, base, "e_quantity", "", ""},
            {5, "Tinprobackfrm", false, false, base + QStringList{"e_unit=支", "e_price=1.2"}, "e_quantity", "", ""},
            {6, "TSell_Djfrm", false, false, base + QStringList{"e_bz=一年", "e8=件"}, "e7", "", ""},
            {7, "TSellbackfrm", false, false, base + QStringList{"e_price=2.5"}, "e_quantity", "", ""},
        };
        for (const EntryCase &c : cases) {
            const QString label = QStringLiteral("mode %1 c1=%2 c3=%3").arg(c.mode).arg(c.wholesale).arg(c.vip);
            // Declared inside the loop so each case gets its own database and windows. Destruction
            // runs backwards: picker, callers, desktop, then database.
            ProductPickerDialogFixture f;
            test::TestDesktop desk;
            test::CallerFixture caller(c.caller);
            // The caller gets the same twelve edits in every case, whichever of them its mode
            // fills.
            for (const char *name : {"E_tm", "e_proname", "e_type", "e_cd", "e_unit", "e_bz", "e_price", "e_quantity",
                                     "e2", "e4", "e7", "e8"})
                caller.edit(name);
            caller.check("c1", c.wholesale);
            caller.check("c3", c.vip);
            QWidget *g3 = caller.widget("g3");
            // Another screen of another class is open too and stays untouched.
            test::CallerFixture other(c.caller == "TSell_frm" ? "TIn_profrm" : "TSell_frm");
            other.edit("E_tm");

            auto dlg = openPicker(c.mode, 1);
            // The mnemonic belongs to product 12 alone, so the first row found is that product.
            pick(*dlg, "lsyzb");
            for (const QString &l : c.lands)
                QVERIFY2(caller.text(l.section('=', 0, 0)) == l.section('=', 1),
                         qPrintable(label + ": " + l + " got " + caller.text(l.section('=', 0, 0))));
            QVERIFY2(!g3->isVisible(), qPrintable(label));
            // A caller without a focused control compares as an empty name, which fails against
            // the table instead of dereferencing null.
            QCOMPARE(caller.focusWidget() ? caller.focusWidget()->objectName() : QString(), c.focus);
            QVERIFY2(!dlg->isVisible(), qPrintable(label + ": the picker closes"));
            QCOMPARE(other.text("E_tm"), QString());
            // The mode 2 row follows rows that set this cost to 1.1 and yet expects zero, so a
            // case relies on starting with a clean session.
            QCOMPARE(session().gSellLineCost, c.sellCost.isEmpty() ? Money() : M(qPrintable(c.sellCost)));
            QCOMPARE(session().gQySellLineCost, c.qySellCost.isEmpty() ? Money() : M(qPrintable(c.qySellCost)));
        }
    }

    // The shared dialogs open modally through the registry, as the callers
    // open them, and are freed when they close.
    void openedModallyAndFreed()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        registerStockScreens();
        for (const char *cls : {"Tggfoundprofrm", "TproPFfrm", "Txlhjlfrm"}) {
            QCOMPARE(screenRegistry().how(cls), ScreenHow::Modal);
            QVERIFY(screenRegistry().hasFactory(cls));
        }
        // QPointer turns null when the widget is deleted, which is how the end of the test sees
        // that the dialog was freed.
        QPointer<QWidget> seen;
        bool wasPicker = false;
        // Has to be arranged before openScreen, which does not return until the modal dialog is
        // closed; this callback is what closes it.
        test::whenModal<QWidget>([&seen, &wasPicker](QWidget *w) {
            seen = w;
            wasPicker = qobject_cast<ProductPickerDialog *>(w) != nullptr;
            w->close();
        });
        ScreenOpening opening;
        opening.setBefore = [] {
            session().gFormMode = 2;
            session().gOpenByNo = 1;
        };
        QCOMPARE(openScreen("Tggfoundprofrm", opening).result, OpenResult::ShownModal);
        QVERIFY(wasPicker);
        // Retries while events are processed, so a deletion that is deferred to the event loop
        // still counts.
        QTRY_VERIFY(!seen);
        // Undoes registerStockScreens, as the registry is shared with the tests that follow.
        screenRegistry().clearFactories();
    }

    // The purchase documents see the last purchase price without the box;
    // the others only after ticking it, and only with right 6.
    void purchasePriceColumn()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        for (int mode : {1, 2, 3, 4, 5, 6, 7, 30, 31}) {
            auto dlg = openPicker(mode, 1);
            const int col = dlg->g4->model()->columnOfField("进价");
            // The column must be visible in modes 2, 4 and 5 and hidden in the six others, with no
            // box ticked.
            QCOMPARE(!dlg->g4->view()->isColumnHidden(col), mode == 2 || mode == 4 || mode == 5);
        }
        auto dlg = openPicker(1, 1);
        const int col = dlg->g4->model()->columnOfField("进价");
        // Refuses right 6 alone. The click must then leave the box unticked, not just keep the
        // column hidden.
        screenRegistry().setRightCheck([](int right) { return right != 6; });
        dlg->c1->click();
        QVERIFY(!dlg->c1->isChecked());
        QVERIFY(dlg->g4->view()->isColumnHidden(col));
        screenRegistry().setRightCheck([](int) { return true; });
        dlg->c1->click();
        QVERIFY(!dlg->g4->view()->isColumnHidden(col));
    }

    // Categories list every product's category; a category shows only its
    // active products; the search spans categories, matches a typed % as
    // itself and never shows disabled products.
    void browseAndSearch()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        auto dlg = openPicker(2, 1);
        // Four products but two categories: the disabled notebook shares 文具 with the pens.
        QCOMPARE(dlg->Q1->recordCount(), 2);
        QCOMPARE(dlg->Q1->value("类别").toString(), QString("文具"));
        QCOMPARE(dlg->Q2->recordCount(), 2);  // the disabled notebook is not listed
        // Moving the category row refills Q2 at once; 绘图 holds just the pencil.
        dlg->Q1->last();
        QCOMPARE(dlg->Q2->recordCount(), 1);
        QCOMPARE(dlg->Q2->value("品名").toString(), QString("铅笔"));
        // The category list still stands on 绘图, yet both pens of 文具 are found.
        dlg->f1->setText("圆珠笔");
        QCOMPARE(dlg->Q2->recordCount(), 2);
        // As a wildcard, % would match the three active products; taken literally it matches none.
        dlg->f1->setText("%");
        QCOMPARE(dlg->Q2->recordCount(), 0);
        dlg->f1->setText("jbjb");
        QCOMPARE(dlg->Q2->recordCount(), 0);
        // Nothing listed: applying only sends the user back to the search.
        dlg->b8->click();
        QVERIFY(dlg->isVisible());
        // A mnemonic kept in capitals is found by small letters.
        f.db->exec("update 商品资料 set 条码助记='QB' where 商品编号=20");
        dlg->f1->setText("qb");
        QCOMPARE(dlg->Q2->recordCount(), 1);
        QCOMPARE(dlg->Q2->value("商品编号").toInt(), 20);
    }

    // A product without a category: the category list has a row for it,
    // where the whole catalogue's distinct read puts it, listing it.
    void productWithoutCategory()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        // 类别 is left out of the insert, which is what leaves it null.
        f.db->exec("insert into 商品资料 (商品编号,品名,单位,停用) values (40,'无类商品','个',0)");
        auto dlg = openPicker(2, 1);
        // The expected place of the null row is read from the database itself, so the test does
        // not depend on how the server sorts nulls.
        const DbRows whole = f.db->select("select distinct 类别 from 商品资料 order by 类别");
        QCOMPARE(dlg->Q1->recordCount(), whole.size());
        int nullRow = -1;
        for (int i = 0; i < whole.size(); ++i) {
            // A null reads as an empty string here, so this comparison cannot tell the two apart;
            // the isNull check further down does.
            QCOMPARE(dlg->Q1->valueAt(i, dlg->Q1->fieldIndex("类别")).toString(), whole.rows[i].value(0).toString());
            if (whole.rows[i].value(0).isNull())
                nullRow = i;
        }
        QVERIFY(nullRow >= 0);
        QVERIFY(dlg->Q1->valueAt(nullRow, dlg->Q1->fieldIndex("类别")).isNull());
        dlg->Q1->first();
        for (int i = 0; i < nullRow; ++i)
            dlg->Q1->next();
        // In SQL, comparing a column with null by = matches nothing, so this row needs its own
        // condition to list product 40.
        QCOMPARE(dlg->Q2->recordCount(), 1);
        QCOMPARE(dlg->Q2->value("商品编号").toInt(), 40);
    }

    // In 互联网 mode typing does not search; "查询" does.
    void internetModeSearchesOnRequest()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        // Set before the picker opens, like the mode, so that it is in force from the start.
        session().gRunMode = "互联网";
        auto dlg = openPicker(2, 1);
        dlg->f1->setText("铅笔");
        QCOMPARE(dlg->Q2->recordCount(), 2);  // still the first category
        dlg->bFind->click();
        QCOMPARE(dlg->Q2->recordCount(), 1);
    }

    // Mode 30, changing the receipt's current working line: the panel starts
    // from it; a new quantity alone keeps product and price; picking another
    // product takes its purchase price.
    void receiptLineIsChanged()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        test::CallerFixture receipt("TIn_profrm");
        receipt.edit("e_id", "J202603010001");
        receipt.edit("e2", "-");
        DataSet *q3 = receipt.lines("q3", receiptLineFields());
        q3->append();
        q3->setValue("单号", "J202603010001");
        q3->setValue("商品编号", 12);
        q3->setValue("数量", Money(5).toVariant());
        q3->setValue("商品价格", Money(8).toVariant());
        q3->setValue("商品名称", "蓝色圆珠笔");
        q3->setValue("订单号", "-");
        // Posting leaves the line as the current row in browse state, which is the line the picker
        // is to change.
        q3->post();

        auto dlg = openPicker(30, 0);
        QCOMPARE(dlg->b8->text(), QString("修改"));
        QCOMPARE(dlg->pm->text(), QString("蓝色圆珠笔"));
        QCOMPARE(dlg->sl->text(), QString("5"));
        QCOMPARE(dlg->jg->text(), QString("8"));
        dlg->sl->setText("6");
        // Return in the quantity and then in the price applies the change; the button is not
        // needed.
        QTest::keyClick(dlg->sl, Qt::Key_Return);
        QTest::keyClick(dlg->jg, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(q3->recordCount(), 1);
        QCOMPARE(q3->value("商品编号").toInt(), 12);
        QCOMPARE(q3->fieldByName("数量").asMoney(), Money(6));
        QCOMPARE(q3->fieldByName("商品价格").asMoney(), Money(8));
        // The picker must post its edit, not leave the caller's dataset in edit state.
        QVERIFY(!q3->isEditing());

        // The new picker is built before the assignment destroys the old one, which by now is
        // closed.
        dlg = openPicker(30, 0);
        pick(*dlg, "hsyzb");
        // Unlike modes 1 to 7, a pick in this mode fills the panel and leaves the picker open.
        QVERIFY(dlg->isVisible());
        // The quantity starts over at 1 instead of keeping the 6 just written, and the price is
        // the cost 1.4 of product 15, not its sale price 2.8.
        QCOMPARE(dlg->sl->text(), QString("1"));
        QCOMPARE(dlg->jg->text(), QString("1.4"));
        QCOMPARE(dlg->pm->text(), QString("黑色圆珠笔"));
        dlg->b8->click();
        QCOMPARE(q3->recordCount(), 1);
        QCOMPARE(q3->value("商品编号").toInt(), 15);
        QCOMPARE(q3->fieldByName("数量").asMoney(), Money(1));
        QCOMPARE(q3->fieldByName("商品价格").asMoney(), M("1.4"));
        // Changing the product must leave the bill number and the order number of the line as they
        // were.
        QCOMPARE(q3->value("单号").toString(), QString("J202603010001"));
        QCOMPARE(q3->value("订单号").toString(), QString("-"));
    }

    // Mode 31, adding: nothing is written before a product is picked; then
    // one line with the sale price, unit id 0, the bill number and its order.
    void sellLineIsAdded()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        test::CallerFixture bill("TSell_frm");
        // a8 supplies the bill number and a2 the customer's order number that the new line must
        // carry.
        bill.edit("a8", "X202603010007");
        bill.edit("a2", "KH-9");
        DataSet *q2 = bill.lines("q2", sellLineFields());

        auto dlg = openPicker(31, 1);
        QCOMPARE(dlg->b8->text(), QString("新增"));
        // Applying with no product chosen keeps the picker open and appends no empty line.
        dlg->b8->click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(q2->recordCount(), 0);

        pick(*dlg, "lsyzb");
        // The sale price 2.5, where mode 30 would offer the cost 1.2.
        QCOMPARE(dlg->jg->text(), QString("2.5"));
        dlg->sl->setText("3");
        dlg->b8->click();
        QVERIFY(!dlg->isVisible());
        QCOMPARE(q2->recordCount(), 1);
        QCOMPARE(q2->value("商品编号").toInt(), 12);
        QCOMPARE(q2->value("单位编号").toInt(), 0);
        QCOMPARE(q2->fieldByName("数量").asMoney(), Money(3));
        QCOMPARE(q2->fieldByName("商品价格").asMoney(), M("2.5"));
        QCOMPARE(q2->value("单号").toString(), QString("X202603010007"));
        QCOMPARE(q2->value("客户订单号").toString(), QString("KH-9"));
    }

    // A quantity that is no number stops the apply; the picker stays open
    // and the line is untouched.
    void badNumberWritesNothing()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        test::CallerFixture bill("TSell_frm");
        bill.edit("a8", "X1");
        bill.edit("a2", "-");
        DataSet *q2 = bill.lines("q2", sellLineFields());
        auto dlg = openPicker(31, 1);
        pick(*dlg, "lsyzb");
        dlg->sl->setText("abc");
        // Announced before the click, because the message appears while the click is being
        // handled.
        desk.messages().expectInformation("不是有效的数值");
        dlg->b8->click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(q2->recordCount(), 0);
    }

    // No calling document open: the user is told and nothing is written.
    void missingCallerIsSaid()
    {
        ProductPickerDialogFixture f;
        test::TestDesktop desk;
        // An open window of another class must not be taken for the caller: mode 2 writes to
        // TIn_profrm.
        test::CallerFixture wrong("TSell_frm");
        wrong.edit("E_tm");
        auto dlg = openPicker(2, 1);
        // In the entry modes the message comes with the double-click itself.
        desk.messages().expectInformation("没有打开调用的单据窗口");
        pick(*dlg, "lsyzb");
        QCOMPARE(wrong.text("E_tm"), QString());

        auto line = openPicker(30, 1);
        pick(*line, "lsyzb");
        // In the line modes the pick passes quietly, and the missing caller is noticed when the
        // line is applied.
        desk.messages().expectInformation("没有打开调用的单据窗口");
        line->b8->click();
    }
};

TAVK_DB_TEST_CLASS(ProductPickerTest)

#include "product_picker_dialog_test.moc"
