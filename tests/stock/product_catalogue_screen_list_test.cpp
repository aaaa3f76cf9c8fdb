/*
 * Drives the product catalogue screen against a real test database and checks the list and the
 * stored rows after the user's actions: searching, filtering, reading in pages, batch changes,
 * pictures, history and printing. A test sets up the fake desktop, the seeded database and then
 * the screen, because the screen reads the session settings and products that the fixture puts in
 * place. Expected messages and file dialog answers are queued before the click that brings them
 * up. Results are read twice where it matters, once from the database and once from the screen's
 * dataset, so a write that reached one but not the other shows. The session and the page limits
 * outlive a single screen, so tests that change them put them back.
 */
#include "core/services/data_module.h"
#include "core/services/product_search.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/more_rows.h"
#include "platform/print_device_fake.h"
#include "platform/report_engine.h"
#include "stock/barcode_labels.h"
#include "stock/product_catalogue_screen.h"
#include "stock/stock_screens.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

using test::typeText;

// The catalogue the list tests search: two categories, a disabled product,
// negative stock, a loose product and its package, texts that hold LIKE's
// own characters.
struct ProductCatalogueScreenListFixture : test::DocumentDb {
    ProductCatalogueScreenListFixture()
    {
        // These settings have to be in place before the screen works with products. The prefix is
        // what the batch barcode tests count on: "200" followed by the product number in five
        // digits, so product 2 becomes 20000002.
        Session &s = session();
        s.gAutoMnemonic = 1;
        s.gBarcodePrefix = "200";
        // The order is that of the insert's column list up to 关联商品. Ticks are stored both as 1 and
        // as -1 (product 1 is quoted with 1, product 3 with -1, product 4 disabled with -1), so
        // the tests notice a condition that asks for =1 instead of <>0. Barcode '0' stands for no
        // barcode yet. Product 6 is the loose bottle whose 关联商品 names package 1.
        const char *rows[] = {
            "1,'啤酒整箱','PJZX','酒水','500ml*12','夏季促销','6901',1,0,0,60,48,0",
            "2,'矿泉水','KQS','酒水','550ml','','0',0,0,3,1,0.8,0",
            "3,'牛肉干','NRG','零食','15克','','0',-1,0,0,6,5,0",
            "4,'旧饼干','JBG','零食','','','0',0,-1,0,2,2,0",
            "5,'欠货饮料','QHYL','酒水','','','0',0,0,-2,3,3,0",
            "6,'啤酒单瓶','PJDP','酒水','500ml','','0',0,0,0,5,4,1",
            "7,'100%果汁','GZ','饮品','','','0',0,0,0,4,4,0",
            "8,'1000克大米','DM','粮油','','','0',0,0,0,9,9,0",
            "15,'果冻','GD','零食','A款','','0',0,0,0,1,1,0",
        };
        // The row text supplies the first thirteen values and the fixed tail the last five, so a
        // column added here needs its value in the same half. The texts are pasted into the
        // statement, which works because none of them holds a quote other than its own delimiters.
        for (const char *r : rows)
            db->exec(QString("insert into 商品资料 (商品编号,品名,条码助记,类别,规格,备注,条形码,报价是否,停用,现有库存,进价,平均价,"
                             "关联商品,单位,报价,散比例,散单位,件数量) values (%1,'个',10,1,'-',1)")
                         .arg(QString::fromUtf8(r)));
        // Product 1 alone starts with a main-unit price row. Tests rely on that: a batch that is
        // rolled back must leave a count of 1 in 商品价格, and one that succeeds adds rows for the
        // other products without doubling this one.
        db->exec("insert into 商品价格 (商品编号,单位,销售价,比例,默认单位) values (1,'个',10,1,1)");
    }
    QVariant column(int id, const QString &column)
    {
        // Reads the table itself, not the screen's dataset, so it tells what was really stored.
        // The column name is joined into the statement because an identifier cannot be bound as a
        // parameter.
        return Db::fromDb(db->scalar("select " + column + " from 商品资料 where 商品编号=:a", {{"a", id}}));
    }
    Money money(int id, const QString &c) { return Money::fromVariant(column(id, c)); }

    // The product update fails for the product of this number (a real
    // database refusal in the middle of a batch).
    void failUpdatesOf(int id)
    {
        // The two engines need different triggers. SQLite takes the condition and the refusal
        // inside the trigger, and its abort undoes only the statement that failed, so earlier
        // writes of the batch stay until the screen's own rollback removes them. PostgreSQL needs
        // a function for the trigger to call.
        if (db->isSqlite()) {
            db->exec(QString("create trigger 测试失败 before update on 商品资料 when new.商品编号=%1 "
                             "begin select raise(abort, '测试：写入被拒绝'); end")
                         .arg(id));
        } else {
            db->exec(QString("create function 测试失败() returns trigger as $$ begin if new.商品编号=%1 then "
                             "raise exception '测试：写入被拒绝'; end if; return new; end $$ language plpgsql")
                         .arg(id));
            db->exec("create trigger 测试失败 before update on 商品资料 for each row execute function 测试失败()");
        }
    }
    // Takes any condition on the new row, written once for each engine; refer to the row as new.
    // It creates the same trigger name as failUpdatesOf, so a test can use one of the two, and
    // only once per database.
    void failUpdatesWhere(const QString &sqliteCondition, const QString &pgCondition)
    {
        if (db->isSqlite()) {
            db->exec("create trigger 测试失败 before update on 商品资料 when " + sqliteCondition
                     + " begin select raise(abort, '测试：写入被拒绝'); end");
        } else {
            db->exec("create function 测试失败() returns trigger as $$ begin if " + pgCondition
                     + " then raise exception '测试：写入被拒绝'; end if; return new; end $$ language plpgsql");
            db->exec("create trigger 测试失败 before update on 商品资料 for each row execute function 测试失败()");
        }
    }
};


// The product numbers the list shows, in order.
QList<int> listed(DataSet *ds)
{
    // Walks the rows by number, so it covers just what has been read and passes the filter. For a
    // list read in pages that is the part read so far, not the whole result.
    QList<int> ids;
    const int f = ds->fieldIndex("商品编号");
    for (int row = 0; row < ds->recordCount(); ++row)
        ids << ds->valueAt(row, f).toInt();
    return ids;
}

// For tests that care which products are listed but not in what order. It takes its list by value,
// so the caller's copy keeps its order.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Edits one cell of the list as the user does in batch editing.
bool editCell(ProductCatalogueScreen &w, int productId, const QString &field, const QVariant &value)
{
    // Moves the list to the product first, since the edit goes to the current row. False is
    // returned when the product is not listed, when the grid has no column for the field and when
    // the model refuses the value, so a test of a refusal also checks the stored value or the
    // message.
    if (!w.Qpro->locate("商品编号", productId))
        return false;
    DataSetModel *model = w.G_pro->model();
    int column = -1;
    // The model's columns follow the grid's, so the position is looked up by field name and not
    // fixed; showing the cost columns, for instance, changes how many there are.
    for (int c = 0; c < model->columnCount(); ++c)
        if (w.G_pro->columns().value(c).field == field)
            column = c;
    if (column < 0)
        return false;
    // The edit role is the one a cell editor writes with, so the screen's checks and its saving
    // run as they do for a typed value. The result is the model's answer to the edit.
    return model->setData(model->index(w.Qpro->currentRow(), column), value, Qt::EditRole);
}

// A one-colour picture of 16 by 12 points as file bytes. The same colour and format give the same
// bytes again, which lets the picture test compare a stored JPEG with a second call. The format
// argument makes a PNG for the conversion case.
QByteArray jpegBytes(const QColor &colour, const char *format = "JPEG")
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    // A name used twice overwrites the earlier file. The name and the content are independent, so
    // a test can put PNG bytes or plain text under a .jpg name.
    const QString path = test::tempDir() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// 300 products named 批量0 to 批量36: names shared by several products (the
// key decides), categories missing on some, disabled ones, one product's
// barcode inside another's name, two-character barcodes of products in a
// category whose names hold them and in one whose names do not, and one
// that no name holds.
void addNamedProducts(Db &db)
{
    // One transaction for the 300 inserts keeps them quick and makes them appear together. The
    // numbers start at 100 to stay clear of the fixture's own products, the highest of which is
    // 15.
    Transaction tx(db);
    // Names repeat every 37 numbers: 112, 149 and 186 are all 批量1. Of those, the even ones (112,
    // 186, 260, 334) get no category. Product 150 is named 批量2 but has the barcode 批量1. Product
    // 151 has the barcode 量5, the name 批量3 and a category of its own. Product 153 has the barcode
    // 量6 and sits in 类6, where 265 is named 批量6. Every tenth number is disabled.
    for (int id = 100; id < 400; ++id)
        db.exec("insert into 商品资料 (商品编号,品名,类别,停用,条码助记,条形码,备注,关联商品) values (:a,:b,:c,:d,:e,:f,:g,:h)",
            {{"a", id}, {"b", QStringLiteral("批量%1").arg(id % 37)},
             {"c", id % 37 == 1 && id % 2 == 0 ? QVariant() : QVariant(id == 151 ? QStringLiteral("其它") : QStringLiteral("类%1").arg(id % 7))},
             {"d", id % 10 == 0 ? 1 : 0}, {"e", QStringLiteral("PL%1").arg(id % 5)},
             {"f", id == 150 ? QStringLiteral("批量1") : id == 151 ? QStringLiteral("量5") : id == 152 ? QStringLiteral("框子") : id == 153 ? QStringLiteral("量6") : QStringLiteral("69%1").arg(id)},
             {"g", id % 3 == 0 ? QStringLiteral("批次") : QString()}, {"h", id % 50 == 0 ? id - 1 : 0}});
    tx.commit();
}

// The catalogue's lists read in small pages while it lives (7 rows, then
// 11), so a few dozen products take several; the limits come back after.
struct SmallListPages {
    // A member initialiser runs before the constructor's body, so this copy holds the limits as
    // they were. It copies the whole set, which means that limits a test changes after creating
    // this object come back too.
    ProductSearchLimits saved = productSearchLimits();
    SmallListPages()
    {
        productSearchLimits().listFirstRows = 7;
        productSearchLimits().listMoreRows = 11;
    }
    // Create this object before the screen: locals are destroyed in reverse order, so the screen
    // is gone before the limits change back. It also runs when a failed check returns early from
    // the test.
    ~SmallListPages() { productSearchLimits() = saved; }
};

}  // namespace

class ProductCatalogueListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheNewestActiveProducts()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        // The opening list runs by product number from the highest down. Product 4 is missing
        // because it is disabled, which the filter text in the next check says as well.
        QCOMPARE(listed(w.Qpro), QList<int>({15, 8, 7, 6, 5, 3, 2, 1}));
        QCOMPARE(w.listFilterText(), QString("停用=0"));
        // The offers wait for their box's first use.
        QCOMPARE(w.cb_find->count(), 0);
        // 粮油 belongs to product 8 alone, so finding it shows that the offers come from the stored
        // categories and not just from the current product.
        w.cb_find->showPopup();
        QVERIFY(w.cb_find->findText("粮油") >= 0);
        w.cb_find->hidePopup();
        // Taking the focus to be typed into reads them too (completion
        // offers the items).
        QCOMPARE(w.cb_lb->count(), 0);
        // The event is sent straight to the box, so the test does not depend on the window system
        // making the window active. The reason given is the Tab key, as for a user walking through
        // the fields.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w.cb_lb, &focusIn);
        QVERIFY(w.cb_lb->findText("粮油") >= 0);
        QVERIFY(w.R_name->isChecked());
        QVERIFY(w.R_related->isChecked());
    }

    // Each box's offers, read as it first drops down or takes the focus,
    // are its column's distinct values but null in the column's order, as
    // the whole catalogue read at opening gave them, walked through the
    // column's index or, in a file made without it, read whole; what the box
    // shows (the current product's value, a typed text) stays.
    void offersAtFirstUse_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("indexed");
        const QVariant null;
        // Fifteen values with two nulls and two repeats, leaving eleven different texts. They
        // include an empty text, abc beside ABC, abc with a trailing blank, 10 beside 9 and LIKE's
        // own characters, where a walk from one value to the next could skip or repeat an entry.
        const QVariantList texts = {"酒水", "零食", null, "", "abc", "ABC", "a b", "abc ", "10", "9", "零食", "酒水", null,
                                    "a_%", "Z"};
        QTest::newRow("search category") << "cb_find" << "类别" << texts << true;
        QTest::newRow("category") << "cb_lb" << "类别" << texts << true;
        QTest::newRow("unit") << "cb_dw" << "单位" << texts << true;
        QTest::newRow("loose unit") << "cb_sdw" << "散单位" << texts << true;
        QTest::newRow("quality note") << "cb_bx" << "保修备注" << texts << true;
        QTest::newRow("unit, file without its index") << "cb_dw" << "单位" << texts << false;
        QTest::newRow("quality note, file without its index") << "cb_bx" << "保修备注" << texts << false;
        QTest::newRow("one category") << "cb_find" << "类别" << QVariantList{"零食", "零食"} << true;
        // With nothing but nulls the box must stay without entries and not offer an empty one.
        QTest::newRow("no loose units") << "cb_sdw" << "散单位" << QVariantList{null, null} << true;
    }
    void offersAtFirstUse()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QVariantList, values);
        QFETCH(bool, indexed);
        test::TestDesktop desk;
        test::DocumentDb f;
        session().gAutoMnemonic = 1;
        // Removing the index before the screen exists makes it meet a database without it. The
        // result has to be the same as with the index.
        if (!indexed)
            f.db->exec("drop index ix_商品资料_" + column);
        // The row is inserted with a plain category and unit, and the column under test is set by
        // a second statement. That column may be 类别 or 单位 itself, which a single insert could not
        // name twice. It also lets null go in.
        for (int i = 0; i < values.size(); ++i) {
            f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位) values (:a,:b,'类','个')",
                       {{"a", i + 1}, {"b", QString("品%1").arg(i)}});
            f.db->exec(QString("update 商品资料 set %1=:c where 商品编号=:a").arg(column), {{"a", i + 1}, {"c", values[i]}});
        }
        // The offers as the whole catalogue read gave them.
        auto wholeRead = [&] {
            // The reference is asked of the database at each call and not kept, so the same
            // function serves before and after the save. Nulls are dropped here because the box
            // does not offer them, while an empty text stays.
            QStringList values;
            for (const QVariantList &row : f.db->select(QString("select distinct %1 from 商品资料 order by %1").arg(column)).rows)
                if (!row.value(0).isNull())
                    values << row.value(0).toString();
            return values;
        };
        auto offered = [](QComboBox *box) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            return items;
        };

        ProductCatalogueScreen w;
        w.show();
        auto *combo = w.findChild<QComboBox *>(box);
        QVERIFY(combo);
        // Kept before the offers are read, because filling a combo box can change its current
        // text; the comparison after the popup shows that it did not.
        const QString shown = combo->currentText();
        QCOMPARE(combo->count(), 0);
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(offered(combo), wholeRead());
        QCOMPARE(combo->currentText(), shown);

        // Typed into while adding: the typed text stays as the offers are
        // read again after a save.
        if (box == "cb_find")
            return;
        // The same button starts an entry and, on the second click below, saves it after the
        // question.
        w.AddButtonClick();
        typeText(w.e_name, "新品");
        typeText(w.cb_lb->lineEdit(), "新类");
        typeText(w.cb_dw->lineEdit(), "新单位");
        typeText(w.e_bj, "9.5");
        typeText(w.e_jj, "6");
        // Comes after the fields above on purpose. When the box under test is the category or the
        // unit, this replaces the text typed there, so the new value ends up in the column that
        // the offers are compared with.
        typeText(combo->lineEdit(), "新值");
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(combo->currentText(), QString("新值"));
        desk.messages().expectQuestion("是否新增商品资料!", true);
        w.AddButtonClick();
        // The message texts are printed on failure, since a refused save explains itself only
        // there.
        QVERIFY2(w.editState() == 0, qPrintable(desk.messages().shownTexts().join("|")));
        const QStringList afterSave = wholeRead();
        // Right after the save the box still holds the earlier offers, without 新值. They are
        // renewed at the next drop-down and not by the save, and this check keeps the following
        // one from passing for nothing.
        QVERIFY(offered(combo) != afterSave);
        combo->showPopup();
        combo->hidePopup();
        QCOMPARE(offered(combo), afterSave);
    }

    void searches_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("name") << "name" << "" << "牛肉" << QList<int>{3};
        QTest::newRow("mnemonic") << "name" << "" << "KQS" << QList<int>{2};
        QTest::newRow("barcode") << "name" << "" << "6901" << QList<int>{1};
        // A percent sign left as a wildcard would find 1000克大米 as well as 100%果汁.
        QTest::newRow("percent typed is a percent") << "name" << "" << "100%" << QList<int>{7};
        // The quotes belong to the text searched for. No product holds such a text, so the list is
        // empty.
        QTest::newRow("quote typed is text") << "name" << "" << "啤酒' or '1'='1" << QList<int>{};
        QTest::newRow("category narrows") << "name" << "酒水" << "啤酒" << QList<int>{1, 6};
        // 旧饼干 is the only match in the category and it is disabled.
        QTest::newRow("category keeps disabled out") << "name" << "零食" << "饼干" << QList<int>{};
        QTest::newRow("memo") << "memo" << "" << "促销" << QList<int>{1};
        // Product 15 is found by its number and product 3 by its specification 15克, so this mode
        // has to look at both.
        QTest::newRow("number or spec") << "spec" << "" << "15" << QList<int>{3, 15};
        QTest::newRow("spec text") << "spec" << "" << "ml" << QList<int>{1, 2, 6};
    }
    void searches()
    {
        QFETCH(QString, mode);
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        if (mode == "memo")
            w.R_memo->setChecked(true);
        else if (mode == "spec")
            w.R_spec->setChecked(true);
        // Changing the category box lists that category at once. Its signals are held back so that
        // the only search is the one by the button, with the category and the text together.
        w.cb_find->blockSignals(true);
        w.cb_find->setCurrentText(category);
        w.cb_find->blockSignals(false);
        w.e_find->setText(text);
        w.FindButtonClick();
        QCOMPARE(sorted(listed(w.Qpro)), ids);
    }

    // An empty search text is not a search for everything: the earlier result stays both when the
    // text is cleared by typing and when the button is pressed.
    void emptySearchTextLeavesTheList()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        w.e_find->setText("牛肉");
        w.FindButtonClick();
        QCOMPARE(listed(w.Qpro), QList<int>{3});
        typeText(w.e_find, "");
        w.FindButtonClick();
        QCOMPARE(listed(w.Qpro), QList<int>{3});
    }

    // Typing searches at once, except in internet mode and batch editing;
    // while a product is being entered it is refused.
    void searchAsYouType()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        typeText(w.e_find, "矿泉");
        QCOMPARE(listed(w.Qpro), QList<int>{2});

        // In this mode typing leaves the list alone and the Enter key searches. The list still
        // showing product 2 after 牛肉 was typed is the proof.
        session().gRunMode = "互联网";
        typeText(w.e_find, "牛肉");
        QCOMPARE(listed(w.Qpro), QList<int>{2});
        Q_EMIT w.e_find->returnPressed();
        QCOMPARE(listed(w.Qpro), QList<int>{3});
        // The run mode belongs to the session and not to the screen, so it is set back before the
        // next part, which must fail to search because of batch editing and for no other reason.
        session().gRunMode = "单机";

        // In batch editing the typed text must not replace the rows being edited. The second click
        // leaves batch editing again.
        w.BatchButtonClick();
        typeText(w.e_find, "果汁");
        QCOMPARE(listed(w.Qpro), QList<int>{3});
        w.BatchButtonClick();

        w.AddButtonClick();
        // The refusal comes once for the typed text and once for the category box, so each attempt
        // has its own expected message.
        desk.messages().expectInformation("商品资料正在输入中，不能查询!");
        typeText(w.e_find, "大米");
        desk.messages().expectInformation("商品资料正在输入中，不能查询!");
        w.cb_find->setCurrentText("粮油");
        // Ends the entry started above, so that the Escape key is tried with the screen idle
        // again. Escape empties the search box.
        w.ModifyButtonClick();
        QTest::keyClick(w.e_find, Qt::Key_Escape);
        QCOMPARE(w.e_find->text(), QString());
    }

    void categoryBoxListsTheCategory()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        // Setting the box is enough and no button is pressed, which is why other tests block its
        // signals when they want a combined search.
        w.cb_find->setCurrentText("零食");
        QCOMPARE(sorted(listed(w.Qpro)), QList<int>({3, 15}));
    }

    void tickBoxFilters_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("active") << false << false << "停用=0" << QList<int>{1, 2, 3, 5, 6, 7, 8, 15};
        QTest::newRow("active quoted") << false << true << "停用=0 and 报价是否<>0" << QList<int>{1, 3};
        // The same products as the row before, since the disabled product 4 is not quoted. Only
        // the filter text tells the two cases apart, so the test compares both.
        QTest::newRow("all quoted") << true << true << "报价是否<>0" << QList<int>{1, 3};
        QTest::newRow("all") << true << false << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 15};
    }
    void tickBoxFilters()
    {
        QFETCH(bool, all);
        QFETCH(bool, quoted);
        QFETCH(QString, filter);
        QFETCH(QList<int>, ids);
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        w.R_every->setChecked(true);
        // The query has to come before the boxes are set, because it ticks the box for disabled
        // products itself. After it the list holds all nine products and the boxes alone decide
        // what remains.
        w.QueryButtonClick();
        w.C_all->setChecked(all);
        w.C_quote->setChecked(quoted);
        QCOMPARE(w.listFilterText(), filter);
        QCOMPARE(sorted(listed(w.Qpro)), ids);
    }

    void queryPanel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("every product") << "R_every" << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 15};
        QTest::newRow("loose and package") << "R_related" << "" << QList<int>{1, 6};
        QTest::newRow("negative stock") << "R_negative" << "" << QList<int>{5};
        QTest::newRow("disabled") << "R_disabled" << "" << QList<int>{4};
        // 牛肉 is in the name of an active product, so the text and the disabled condition together
        // leave nothing.
        QTest::newRow("disabled by name") << "R_disabled" << "牛肉" << QList<int>{};
    }
    void queryPanel()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        // Ticked so that there is a filter to drop. Were it still applied, the first case would
        // show only products 1 and 3 instead of nine.
        w.C_quote->setChecked(true);
        w.findChild<QRadioButton *>(button)->setChecked(true);
        w.e_find->setText(text);
        w.QueryButtonClick();
        // Disabled products too, whatever the boxes said.
        QVERIFY(w.C_all->isChecked());
        QVERIFY(!w.Qpro->isFiltered());
        QCOMPARE(sorted(listed(w.Qpro)), ids);
    }

    // Every list of the screen is read a page at a time: its first rows at
    // once, the next as the grid is scrolled to its end; read to its end it
    // holds the rows of the whole select, in the same order, whichever way
    // its pages are found (the search index's candidates, the list order
    // walked, the categories holding a short text walked and merged, the
    // hits sorted), the filter boxes applying to every row.
    void listsReadInPagesGiveTheWholeSelect_data()
    {
        QTest::addColumn<QString>("button");  // a query panel button, or "" for the search box
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        // The list's limit of index candidates and of rows walked through
        // the categories holding a short text (0: neither is used).
        QTest::addColumn<int>("candidates");
        QTest::addColumn<QString>("whole");   // the whole select's condition and order
        // The search box's lists hold only products of a category like the
        // category box's text (empty: any category, none missing).
        const QString name =
            "类别 like :c escape '!' and (条形码=:t or 品名 like :p escape '!' or 条码助记 like :p escape '!' or 条码助记 like :m escape '!')";
        // The parts are shared by the rows below. The product number at the end of the order is
        // needed because many products have the same category and name, and without it rows could
        // change places between one page and the next.
        const QString listOrder = " order by 类别,品名,商品编号";
        QTest::newRow("every product") << "R_every" << "" << "" << "" << 30000 << "商品编号<>0 order by 类别,商品编号";
        QTest::newRow("loose and package") << "R_related" << "" << "" << "" << 30000
                                           << "(关联商品<>0 or 商品编号 in (select 关联商品 from 商品资料))" + listOrder;
        QTest::newRow("disabled") << "R_disabled" << "" << "" << "" << 30000 << "停用<>0 and " + name + " order by 类别||'',品名,商品编号";
        // Finds 85 products: eleven names (批量1 and 批量10 to 批量19) with eight products each make 88,
        // less the four without a category, plus product 150 by its barcode. The next row asks for
        // the same 85 with the candidate limit at 0.
        QTest::newRow("name, index candidates") << "" << "name" << "" << "批量1" << 30000 << name + listOrder;
        QTest::newRow("name, list order walked") << "" << "name" << "" << "批量1" << 0 << name + listOrder;
        QTest::newRow("one character, in a category") << "" << "name" << "类3" << "1" << 30000 << name + listOrder;
        QTest::newRow("mnemonic in small letters") << "" << "name" << "" << "pl" << 30000 << name + listOrder;
        QTest::newRow("mnemonic in small letters, sorted") << "" << "name" << "" << "pl" << 0 << name + listOrder;
        QTest::newRow("two characters in several categories") << "" << "name" << "" << "量2" << 30000 << name + listOrder;
        QTest::newRow("two characters, sorted") << "" << "name" << "" << "量2" << 0 << name + listOrder;
        QTest::newRow("a barcode among them") << "" << "name" << "" << "量6" << 30000 << name + listOrder;
        QTest::newRow("mnemonic's capitals in several categories") << "" << "name" << "" << "l3" << 30000 << name + listOrder;
        QTest::newRow("two characters, some without a category") << "" << "name" << "" << "量1" << 30000 << name + listOrder;
        QTest::newRow("one character everywhere") << "" << "name" << "" << "量" << 30000 << name + listOrder;
        // Nine products: eight named 批量5 and product 151, which is found by its barcode in a
        // category where no name holds the text. A walk through only the categories with matching
        // names would lose it.
        QTest::newRow("two characters, a barcode elsewhere") << "" << "name" << "" << "量5" << 30000 << name + listOrder;
        QTest::newRow("two characters, in some categories") << "" << "name" << "类" << "量2" << 30000 << name + listOrder;
        QTest::newRow("a barcode no name holds") << "" << "name" << "" << "框子" << 30000 << name + listOrder;
        QTest::newRow("barcode and its fragments") << "" << "name" << "" << "6902" << 30000 << name + listOrder;
        QTest::newRow("text nowhere") << "" << "name" << "" << "镜框" << 30000 << name + listOrder;
        QTest::newRow("note") << "" << "memo" << "" << "批" << 30000
                              << "类别 like :c escape '!' and 备注 like :p escape '!' order by 类别||'',品名,商品编号";
        QTest::newRow("category box") << "" << "category" << "类2" << "" << 30000 << "类别 like :c escape '!'" + listOrder;
    }
    void listsReadInPagesGiveTheWholeSelect()
    {
        QFETCH(QString, button);
        QFETCH(QString, mode);
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(int, candidates);
        QFETCH(QString, whole);
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        Db &db = *f.db;
        addNamedProducts(db);
        // One set of values serves every row, though a condition may use only some of them or
        // none, as that of the first row does. The expected order comes straight from the
        // database, with no paging involved.
        const DbParamList params = {
            {"t", text}, {"p", containsPattern(text)}, {"m", mnemonicPattern(text)}, {"c", containsPattern(category)}};
        QList<int> expected;
        for (const QVariantList &r : db.select("select 商品编号 from 商品资料 where " + whole, params).rows)
            expected << r[0].toInt();

        // Placed before the screen is created so that its opening list is already read in small
        // pages. The two limits set next are restored by this object as well.
        const SmallListPages pages;
        productSearchLimits().listCandidates = candidates;
        productSearchLimits().listWalkRows = candidates;

        ProductCatalogueScreen w;
        w.resize(900, 500);
        w.show();
        // Ticked because the whole select includes disabled products. The box is cleared at the
        // end to test the filter on its own.
        w.C_all->setChecked(true);
        if (!button.isEmpty()) {
            w.findChild<QRadioButton *>(button)->setChecked(true);
            w.QueryButtonClick();
        } else if (mode == "category") {
            w.cb_find->setCurrentText(category);
        } else {
            if (mode == "memo")
                w.R_memo->setChecked(true);
            w.cb_find->blockSignals(true);
            w.cb_find->setCurrentText(category);
            w.cb_find->blockSignals(false);
            w.e_find->setText(text);
            w.FindButtonClick();
        }
        DataSet *list = w.Qpro;
        // Only the first rows have been read here, so they are compared with the same number of
        // rows at the head of the expected order. The full comparison follows once everything is
        // read.
        QCOMPARE(listed(list), expected.mid(0, list->recordCount()));
        // Pages of 7, 11 and 11 rows make 29, so a result of more than 30 still has rows to fetch
        // after several reads. Shorter results, such as the nine for 量5, skip the scrolling part.
        if (expected.size() > 30) {
            // Scrolled to its end, the grid reads on.
            QVERIFY(hasMoreRows(*list));
            QScrollBar *bar = w.G_pro->view()->verticalScrollBar();
            // Waits until the grid has either laid itself out and got a scroll range or read on by
            // itself. Before that the bar's maximum may be 0, and setting it would move nothing.
            QTRY_VERIFY(list->recordCount() > 7 || bar->maximum() > 0);
            const int before = list->recordCount();
            bar->setValue(bar->maximum());
            QTRY_VERIFY(list->recordCount() > before || !hasMoreRows(*list));
        }
        readAllRows(*list);
        QCOMPARE(listed(list), expected);
        // The filter box applies to every row read.
        w.C_all->setChecked(false);
        // Counted from the expected products in the database and not from the screen, so a filter
        // that covered only the first pages would give a different number.
        int active = 0;
        for (int id : expected)
            active += db.scalar("select count(*) from 商品资料 where 商品编号=:a and 停用=0", {{"a", id}}).toInt();
        QCOMPARE(list->recordCount(), active);
    }

    // Typing a new product's name lists the products like it (barcode
    // equal, name or mnemonic holding it as typed, disabled ones too) a page
    // at a time; read to its end the hit list holds the rows of the whole
    // select in the same order, whichever way its pages are found.
    void nameHitsGiveTheWholeSelect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("walkRows");  // listWalkRows (0: the hits sorted)
        QTest::newRow("two characters in several categories") << "量2" << 30000;
        QTest::newRow("two characters, sorted") << "量2" << 0;
        QTest::newRow("a barcode among them") << "量6" << 30000;
        QTest::newRow("some without a category") << "量1" << 30000;
        QTest::newRow("one character, several pages") << "量" << 30000;
        QTest::newRow("a barcode outside the categories") << "量5" << 30000;
        QTest::newRow("a barcode no name holds") << "框子" << 30000;
        QTest::newRow("mnemonic as typed") << "PL" << 30000;
        QTest::newRow("small letters hold no mnemonic") << "pl" << 30000;
        // There is no category condition here, so the four products named 批量1 without a category
        // count too: 89 hits, where the search box finds 85 for the same text.
        QTest::newRow("three characters") << "批量1" << 30000;
        QTest::newRow("text nowhere") << "镜框" << 30000;
    }
    void nameHitsGiveTheWholeSelect()
    {
        QFETCH(QString, text);
        QFETCH(int, walkRows);
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        Db &db = *f.db;
        addNamedProducts(db);
        QList<int> expected;
        for (const QVariantList &r : db.select("select 商品编号 from 商品资料 where 条形码=:t or 条码助记 like :b escape '!' "
                                               "or 品名 like :b escape '!' order by 类别,品名,商品编号",
                                               {{"t", text}, {"b", containsPattern(text)}})
                                         .rows)
            expected << r[0].toInt();
        // Saved and restored by hand around the typing. No check stands between the change and the
        // restoring, because a failed check returns at once and would leave the changed limit to
        // later tests.
        const ProductSearchLimits saved = productSearchLimits();
        productSearchLimits().listWalkRows = walkRows;
        ProductCatalogueScreen w;
        w.show();
        w.AddButtonClick();
        typeText(w.e_name, text);
        productSearchLimits() = saved;
        QCOMPARE(listed(w.Qhit), expected.mid(0, w.Qhit->recordCount()));
        // The hit grid appears only when there is something to show, which the case of a text
        // found nowhere tests from the other side.
        QCOMPARE(w.G_hit->isVisibleTo(&w), !expected.isEmpty());
        readAllRows(*w.Qhit);
        QCOMPARE(listed(w.Qhit), expected);
        w.ModifyButtonClick();
    }

    // An action on every listed product reads the list to its end first.
    void batchFillReadsTheWholeList()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        Db &db = *f.db;
        {
            Transaction tx(db);
            // Sixty products with a cost of 2.5 and an average price of 0, so a product the fill
            // missed would still show the difference between the two.
            for (int id = 100; id < 160; ++id)
                db.exec("insert into 商品资料 (商品编号,品名,类别,进价,平均价) values (:a,:b,'类',:c,0)",
                        {{"a", id}, {"b", QStringLiteral("批量%1").arg(id)}, {"c", test::moneyValue("2.5")}});
            tx.commit();
        }
        const SmallListPages pages;
        ProductCatalogueScreen w;
        w.show();
        w.e_find->setText("批量");
        w.FindButtonClick();
        // Makes sure the case is a real one: if the list were already complete, the fill could
        // pass without reading on.
        QVERIFY(hasMoreRows(*w.Qpro));
        desk.messages()
            .expectQuestion("是否将所查询商品的平均价全部改为最新进价的价格?", true)
            .expectInformation("商品的平均价格已修改成为最新进价!");
        w.AveragePriceClick();
        QCOMPARE(w.Qpro->recordCount(), 60);
        // Asked of the table, so products beyond the first page of seven are covered too.
        QCOMPARE(db.scalar("select count(*) from 商品资料 where 商品编号>=100 and 平均价<>进价").toInt(), 0);
    }

    // A list read in pages and read again after a change keeps every row
    // it had read, reads on as before and stays on its product.
    void aChangedListReadsOnAsBefore()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        Db &db = *f.db;
        {
            Transaction tx(db);
            for (int id = 100; id < 160; ++id)
                db.exec("insert into 商品资料 (商品编号,品名,类别) values (:a,:b,:c)",
                        {{"a", id}, {"b", QStringLiteral("批量%1").arg(id % 17)}, {"c", id % 2 ? "甲" : "乙"}});
            tx.commit();
        }
        const SmallListPages pages;
        QVariantList whole;
        for (const QVariantList &r :
             db.select("select 商品编号 from 商品资料 where 品名 like '批量%' order by 类别,品名,商品编号").rows)
            whole << r.value(0);
        // Hides the function of the same name for this test. It returns variants so that the keys
        // compare directly with those of the select.
        const auto listed = [](DataSet &ds) {
            QVariantList keys;
            for (int row = 0; row < ds.recordCount(); ++row)
                keys << ds.valueAt(row, ds.fieldIndex("商品编号"));
            return keys;
        };
        ProductCatalogueScreen w;
        w.show();
        w.e_find->setText("批量");
        w.FindButtonClick();
        readMoreRows(*w.Qpro);
        const int read = w.Qpro->recordCount();
        // A first page of 7 and a further one of 11 would make 18. The check asks only for a list
        // that is partly read, which is the state the refresh has to keep.
        QVERIFY(read > 7 && read < 60);
        // A row near the end of what was read. Reading only the first page again would lose both
        // the row and the place.
        w.Qpro->setRecNo(read - 2);
        const QVariant current = w.Qpro->fieldByName("商品编号").value();
        w.refreshList();
        QVERIFY(w.Qpro->recordCount() >= read);
        QCOMPARE(w.Qpro->fieldByName("商品编号").value(), current);
        QVERIFY(hasMoreRows(*w.Qpro));
        readAllRows(*w.Qpro);
        QCOMPARE(listed(*w.Qpro), whole);

        // A change that read the whole list first lists it whole afterwards.
        w.FindButtonClick();
        // Starts from a freshly paged list. The mnemonics change but neither the names nor the
        // categories do, so the same products in the same order are expected afterwards.
        desk.messages().expectQuestion("批量更改助记码需最高权限支持，请问是否开始批量更改助记码？", true);
        w.BatchMnemonicsClick();
        QCOMPARE(listed(*w.Qpro), whole);
    }

    void pictures()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 3));
        const QString jpeg = writeFile("红.jpg", jpegBytes(Qt::red));
        // PNG bytes under a .jpg name. The screen has to go by the content, since the ending says
        // nothing about it.
        const QString png = writeFile("蓝.jpg", jpegBytes(Qt::blue, "PNG"));
        const QString text = writeFile("说明.jpg", "这不是图片");
        // Runs the select at each call, so a result after a click is never an older one.
        auto stored = [&] {
            return f.db->select("select pic from 图片库 where 类别='商品' and 图片编号=3").rows;
        };

        // No picture yet: one is added.
        desk.messages().expectQuestion("是否新增图片？", true);
        desk.fileDialogs().answerOpen(jpeg);
        w.SmallPictureDblClick();
        // Adding a picture also ticks the box and opens the panel, so the user sees the result
        // without a further click.
        QVERIFY(w.C_pic->isChecked());
        QVERIFY(w.picturePanel->isVisibleTo(&w));
        QCOMPARE(stored().size(), 1);
        // A file that is already JPEG is kept byte for byte and not encoded again.
        QCOMPARE(stored()[0][0].toByteArray(), jpegBytes(Qt::red));
        QVERIFY(!w.P_small->pixmap().isNull());
        QVERIFY(!w.P_large->pixmap().isNull());

        // A file that is no picture is refused and nothing changes.
        desk.messages().expectQuestion("是否修改图片？", true).expectInformation("所选文件不是图片");
        desk.fileDialogs().answerOpen(text);
        w.SmallPictureDblClick();
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored()[0][0].toByteArray(), jpegBytes(Qt::red));

        // "No" keeps the picture; another kind of picture is kept as JPEG.
        desk.messages().expectQuestion("是否修改图片？", false);
        w.SmallPictureDblClick();
        desk.messages().expectQuestion("是否修改图片？", true);
        desk.fileDialogs().answerOpen(png);
        w.SmallPictureDblClick();
        // Still one row: a changed picture replaces the stored one and does not join it.
        QCOMPARE(stored().size(), 1);
        const QByteArray kept = stored()[0][0].toByteArray();
        // FF D8 are the two bytes a JPEG begins with, so the PNG was converted. JPEG loses a
        // little of the colour, so the next check asks for a strong blue in the middle of the
        // picture and not for the exact value.
        QVERIFY(kept.startsWith("\xFF\xD8"));
        QVERIFY(QImage::fromData(kept).pixelColor(8, 6).blue() > 200);

        // Deleting clears both pictures and the row.
        desk.messages().expectQuestion("是否删除图片!", true);
        w.DeletePictureClick();
        QVERIFY(stored().isEmpty());
        QVERIFY(w.P_small->pixmap().isNull());

        // Closing the panel with the large picture.
        w.LargePictureDblClick();
        QVERIFY(!w.C_pic->isChecked());
        QVERIFY(!w.picturePanel->isVisibleTo(&w));

        // Nothing while a product is entered.
        w.AddButtonClick();
        // No question and no file are queued for this click, since nothing may be asked while an
        // entry is open.
        w.SmallPictureDblClick();
        w.ModifyButtonClick();
    }

    // A stored picture may carry other bytes before the JPEG.
    void pictureAfterAHeader()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        // Ten bytes of other text before the picture, so reading from the first byte would find no
        // image. The screen has to find where the JPEG begins.
        f.db->exec("insert into 图片库 (类别,图片编号,pic) values ('商品',2,:a)",
                   {{"a", QByteArray("OLE-HEADER") + jpegBytes(Qt::green)}});
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 2));
        w.C_pic->setChecked(true);
        QVERIFY(!w.P_large->pixmap().isNull());
        // The panel follows the list.
        QVERIFY(w.Qpro->locate("商品编号", 3));
        // Product 3 has no picture, so the one of product 2 must not stay on show.
        QVERIFY(w.P_large->pixmap().isNull());
    }

    void batchAveragePrice()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        w.cb_find->setCurrentText("酒水");  // 1, 2, 5, 6
        desk.messages()
            .expectQuestion("是否将所查询商品的平均价全部改为最新进价的价格?", true)
            .expectInformation("商品的平均价格已修改成为最新进价!");
        w.AveragePriceClick();
        // Products 2, 5 and 6 had no main-unit price row and get one, while product 1 keeps the
        // one it had; the count of 1 covers both. The average price moves from 48 to 60 for
        // product 1 and from 0.8 to 1 for product 2.
        for (int id : {1, 2, 5, 6}) {
            QCOMPARE(f.money(id, "平均价"), f.money(id, "进价"));
            QCOMPARE(f.count("select count(*) from 商品价格 where 默认单位=1 and 商品编号=:a", {{"a", id}}), 1);
        }
        QCOMPARE(f.money(3, "平均价"), Money(5));  // not listed

        // "No" changes nothing.
        f.db->exec("update 商品资料 set 平均价=1");
        // The prices were all set to 1 just before, so a fill that ran despite the answer would
        // turn product 1 back to 60.
        desk.messages().expectQuestion("是否将所查询商品的平均价全部改为最新进价的价格?", false);
        w.AveragePriceClick();
        QCOMPARE(f.money(1, "平均价"), Money(1));

        // An empty list says so.
        typeText(w.e_find, "没有这种商品");
        desk.messages().expectInformation("没有数据可以进行操作,请先输入数据!");
        w.AveragePriceClick();
    }

    void batchAveragePriceRollsBack()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        // The refusal falls on one of the four listed products, so wherever it stands in the list,
        // the others have to come out unchanged too.
        f.failUpdatesOf(2);
        ProductCatalogueScreen w;
        w.show();
        w.cb_find->setCurrentText("酒水");
        desk.messages()
            .expectQuestion("是否将所查询商品的平均价全部改为最新进价的价格?", true)
            .expectError("批量修改平均价没有完成，数据没有改变");
        w.AveragePriceClick();
        QCOMPARE(f.money(1, "平均价"), Money(48));
        QCOMPARE(f.money(2, "平均价"), *Money::parse("0.8"));
        QCOMPARE(f.money(6, "平均价"), Money(4));
        // The price rows made for the other products are part of the same batch and must go with
        // it, leaving the fixture's single row.
        QCOMPARE(f.count("select count(*) from 商品价格"), 1);
        // The list shows what is stored.
        QVERIFY(w.Qpro->locate("商品编号", 1));
        // A dataset changed during the batch would still show 60, so the list must match the table
        // again after the rollback.
        QCOMPARE(w.Qpro->fieldByName("平均价").asMoney(), Money(48));
    }

    void batchBarcodes()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        desk.messages().expectQuestion("是否批量补充生成商品条形码？", true).expectInformation("商品条码成功自动生成");
        w.BatchBarcodesClick();
        // A product that has a barcode keeps it; only those with '0' are filled.
        QCOMPARE(f.column(1, "条形码").toString(), QString("6901"));
        QCOMPARE(f.column(2, "条形码").toString(), QString("20000002"));
        QCOMPARE(f.column(15, "条形码").toString(), QString("20000015"));
        QCOMPARE(f.column(4, "条形码").toString(), QString("0"));  // disabled, not listed
        QVERIFY(w.Qpro->locate("商品编号", 3));
        QCOMPARE(w.Qpro->value("条形码").toString(), QString("20000003"));
        // Eight listed products have a main-unit row now: seven new ones and the one product 1
        // had.
        QCOMPARE(f.count("select count(*) from 商品价格 where 默认单位=1"), 8);

        // Nothing in batch editing.
        w.BatchButtonClick();
        // No question is queued, so the click has to end before asking.
        w.BatchBarcodesClick();
        w.BatchButtonClick();
    }

    // A generated barcode another product already has stops the fill, and
    // nothing of it stays.
    void batchBarcodesRollBack()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        // The number that the fill will make for product 3, given to product 1 in advance. Product
        // 15 stands before product 3 in the opening list, so its values tell whether earlier work
        // was undone.
        f.db->exec("update 商品资料 set 条形码='20000003' where 商品编号=1");
        ProductCatalogueScreen w;
        w.show();
        desk.messages().expectQuestion("是否批量补充生成商品条形码？", true).expectError("条形码已经存在：20000003");
        w.BatchBarcodesClick();
        // The one barcode found is that of product 1, set by the test itself.
        QCOMPARE(f.count("select count(*) from 商品资料 where 条形码 like '200%'"), 1);
        QCOMPARE(f.count("select count(*) from 商品价格"), 1);
        QVERIFY(w.Qpro->locate("商品编号", 15));
        QCOMPARE(w.Qpro->value("条形码").toString(), QString("0"));
    }

    void batchMnemonicsFromTheCurrentRow()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        // One common mark in place of the mnemonics shows afterwards which products were touched.
        f.db->exec("update 商品资料 set 条码助记='X'");
        // A second product named like one below the current row.
        f.db->exec("insert into 商品资料 (商品编号,品名,条码助记,类别,单位,报价,停用) values (20,'矿泉水','X','酒水','瓶',2,-1)");
        ProductCatalogueScreen w;
        w.show();
        QCOMPARE(listed(w.Qpro), QList<int>({15, 8, 7, 6, 5, 3, 2, 1}));
        QVERIFY(w.Qpro->locate("商品编号", 5));
        desk.messages().expectQuestion("批量更改助记码需最高权限支持，请问是否开始批量更改助记码？", true);
        w.BatchMnemonicsClick();
        // These four stand above product 5 in the list and keep the mark. The change starts at the
        // current row and runs down over 5, 3, 2 and 1.
        for (int id : {15, 8, 7, 6})
            QCOMPARE(f.column(id, "条码助记").toString(), QString("X"));
        QCOMPARE(f.column(5, "条码助记").toString(), QString("QHYL"));
        QCOMPARE(f.column(3, "条码助记").toString(), QString("NRG"));
        QCOMPARE(f.column(1, "条码助记").toString(), QString("PJZX"));
        // Product 20 is disabled and so not in the list, yet it changes because it has the name of
        // product 2. The change reaches products of the same name beyond the listed rows.
        QCOMPARE(f.column(20, "条码助记").toString(), QString("KQS"));
        QVERIFY(w.Qpro->locate("商品编号", 2));
        QCOMPARE(w.Qpro->value("条码助记").toString(), QString("KQS"));
    }

    void batchMnemonicsRollBack()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        f.db->exec("update 商品资料 set 条码助记='X'");
        f.failUpdatesOf(1);
        ProductCatalogueScreen w;
        w.show();
        // Product 1 is the last of the opening list and its update is refused. Starting from the
        // first row puts seven products ahead of it, whose new mnemonics all have to be undone.
        w.Qpro->first();
        desk.messages()
            .expectQuestion("批量更改助记码需最高权限支持", true)
            .expectError("批量修改助记码没有完成，数据没有改变");
        w.BatchMnemonicsClick();
        QCOMPARE(f.count("select count(*) from 商品资料 where 条码助记<>'X'"), 0);
    }

    void batchEditing()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        ProductCatalogueScreen w;
        w.show();
        w.BatchButtonClick();
        // State 3 is batch editing and 0 is idle. Adding and changing a product are refused in
        // state 3 and leave it as it is.
        QCOMPARE(w.editState(), 3);
        QCOMPARE(w.BatchButton->text(), QString("取消批量"));
        QVERIFY(!w.G_pro->isReadOnly());
        desk.messages().expectInformation("正在批量修改，请取消批量才能新增加商品!");
        w.AddButtonClick();
        desk.messages().expectInformation("正在批量修改，请取消批量才能修改商品!");
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 3);

        // A price typed in the grid is stored with the main-unit row.
        QVERIFY(editCell(w, 2, "报价", Money::parse("2.5")->toVariant()));
        QCOMPARE(f.money(2, "报价"), *Money::parse("2.5"));
        // Product 2 had no main-unit row, so the edit creates one with the new price. For product
        // 1, next, the existing row is updated and the count stays at 1.
        QCOMPARE(Money::fromVariant(Db::fromDb(f.db->scalar("select 销售价 from 商品价格 where 商品编号=2 and 默认单位=1"))),
                 *Money::parse("2.5"));
        QVERIFY(editCell(w, 1, "报价", Money(11).toVariant()));
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=1"), 1);

        // A barcode of another product is refused; the row's own new one
        // may be changed again.
        desk.messages().expectInformation("条形码已经存在,请重新输入!");
        // 6901 belongs to product 1. The refusal must reach the dataset as well as the table, so
        // both are checked for the old '0'.
        QVERIFY(!editCell(w, 3, "条形码", "6901"));
        QCOMPARE(f.column(3, "条形码").toString(), QString("0"));
        QCOMPARE(w.Qpro->value("条形码").toString(), QString("0"));
        QVERIFY(editCell(w, 3, "条形码", "7001"));
        // The row now has the barcode 7001 and is saved again for another field. The check for
        // duplicates must not count the row's own barcode.
        QVERIFY(editCell(w, 3, "品名", "牛肉干（大）"));
        QCOMPARE(f.column(3, "条形码").toString(), QString("7001"));
        QCOMPARE(f.column(3, "品名").toString(), QString("牛肉干（大）"));

        // A product with stock stays in use.
        desk.messages().expectInformation("商品尚有库存，不能停用");
        // Product 2 has 3 in stock. A product without stock is not refused on this ground.
        QVERIFY(!editCell(w, 2, "停用", 1));
        QCOMPARE(f.column(2, "停用").toInt(), 0);

        // Stock is not typed.
        QVERIFY(!editCell(w, 2, "现有库存", 9));
        QCOMPARE(f.money(2, "现有库存"), Money(3));

        w.BatchButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(w.BatchButton->text(), QString("批量修改"));
        QVERIFY(w.G_pro->isReadOnly());
    }

    // The row and its main-unit row are one write: a refused row leaves
    // the main-unit row as it was.
    void batchEditingRollsBackTheRow()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        // The refusal depends on the new price and not on the product, so the edit of 999 fails
        // and the later one to 3 passes through the same trigger. Both engines understand the
        // condition as written, so it is given twice.
        f.failUpdatesWhere("new.报价=999", "new.报价=999");
        ProductCatalogueScreen w;
        w.show();
        w.BatchButtonClick();
        desk.messages().expectError("批量修改没有保存，该行已恢复");
        QVERIFY(!editCell(w, 1, "报价", Money(999).toVariant()));
        QCOMPARE(f.money(1, "报价"), Money(10));
        // The main-unit row would hold 999 if it were written outside the row's transaction.
        QCOMPARE(Money::fromVariant(Db::fromDb(f.db->scalar("select 销售价 from 商品价格 where 商品编号=1"))), Money(10));
        QCOMPARE(f.count("select count(*) from 商品价格"), 1);
        QCOMPARE(w.Qpro->fieldByName("报价").asMoney(), Money(10));
        // A transaction left open would take the next edit into it, so the failed edit must end
        // its own.
        QVERIFY(!f.db->inTransaction());
        // The next edit goes through.
        QVERIFY(editCell(w, 2, "报价", Money(3).toVariant()));
        QCOMPARE(f.money(2, "报价"), Money(3));
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=2"), 1);
        w.BatchButtonClick();
    }

    void historyAndStock()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        f.db->exec("insert into 供货商资料 (编号,名称) values (5,'青岛供货商')");
        f.db->exec("insert into 仓库资料 (仓库编号,仓库名字) values (11,'总仓')");
        f.db->exec("insert into 仓库资料 (仓库编号,仓库名字) values (12,'门店仓')");
        // A second unit for product 1, not the main one. The receipt lines below refer to it by
        // number 50, which is how the history comes to show 箱 and not the product's own unit 个.
        f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (50,1,'箱',72,1,0)");
        f.db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号) values ('J03202612010001','2026-12-01 09:00:00',5)");
        f.db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号) values ('J03202612050001','2026-12-05 09:00:00',5)");
        f.db->exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) values ('J03202612010001',1,50,10,60)");
        f.db->exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) values ('J03202612050001',1,50,4,58)");
        f.db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,11,8)");
        f.db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,12,6)");
        ProductCatalogueScreen w;
        w.show();
        QVERIFY(w.Qpro->locate("商品编号", 1));
        w.HistoryButtonClick();
        QVERIFY(w.historyPanel->isVisibleTo(&w));
        QVERIFY(!w.detailPanel->isVisibleTo(&w));
        QCOMPARE(w.HistoryButton->text(), QString("取消查询进货库存"));
        QCOMPARE(w.Qhistory->recordCount(), 2);
        // The later receipt comes first, although it was inserted second.
        QCOMPARE(w.Qhistory->value("进货单号").toString(), QString("J03202612050001"));
        QCOMPARE(w.Qhistory->value("进货供应商").toString(), QString("青岛供货商"));
        QCOMPARE(w.Qhistory->value("单位").toString(), QString("箱"));
        QCOMPARE(w.Qstock->recordCount(), 2);
        // 门店仓 comes first although 总仓 has the lower number and the larger stock, so the list
        // follows neither of those upwards or by size.
        QCOMPARE(w.Qstock->value("仓库名称").toString(), QString("门店仓"));

        // Another product in the list: the panel follows.
        QVERIFY(w.Qpro->locate("商品编号", 2));
        // Product 2 was never received, so the rows of product 1 must disappear. The list then
        // returns to product 1 to have a receipt to double-click.
        QCOMPARE(w.Qhistory->recordCount(), 0);
        QVERIFY(w.Qpro->locate("商品编号", 1));

        // The receipt and the movement report aren't built yet: the user is
        // told, and no document stays asked for.
        desk.messages().expectInformation("该功能尚未提供");
        w.HistoryDblClick();
        // The number asked for is back at 0, so a receipt screen opened later would not jump to a
        // document by surprise.
        QCOMPARE(session().gOpenByNo, 0);
        // Marks the receipt screen as busy without opening it. The message changes from the
        // missing function to the unfinished document, so the busy check comes first. The state is
        // cleared again because the session outlives the screen.
        session().setEditState("TIn_profrm", 1);
        desk.messages().expectInformation("业务正在进行中,请先保存单据!");
        w.HistoryDblClick();
        session().setEditState("TIn_profrm", 0);
        desk.messages().expectInformation("该功能尚未提供");
        w.StockDblClick();
        desk.messages().expectInformation("该功能尚未提供");
        w.TrackMovementsClick();

        w.HistoryButtonClick();
        QVERIFY(!w.historyPanel->isVisibleTo(&w));
        QCOMPARE(w.HistoryButton->text(), QString("查询进货库存记录"));

        // The detail panel open for entry must be closed first.
        w.AddButtonClick();
        // The history takes the place of the detail panel, which the entry needs, so the request
        // is refused until the entry ends.
        desk.messages().expectInformation("请先关闭详细栏!");
        w.HistoryButtonClick();
        w.ModifyButtonClick();
    }

    void relatedScreensAndPrints()
    {
        test::TestDesktop desk;
        ProductCatalogueScreenListFixture f;
        MainWindow mainfrm;
        // The screen prints through the main window, so one is registered for the test with a
        // device that records its jobs. It is a local object, and the pointer is taken back at the
        // end before it is destroyed.
        setMainfrm(&mainfrm);
        auto device = std::make_shared<FakePrintDevice>();
        mainfrm.setPrintDevice(device);
        ProductCatalogueScreen w;
        w.show();

        QVERIFY(w.ItButton->isHidden());
        // The label pop-up opens the label-count dialog for the current product.
        registerStockScreens();
        w.A_labels->trigger();
        QCOMPARE(session().gFormMode, 1);
        // The dialog is found through the registry by its class name, since the action does not
        // return it.
        auto *labels = qobject_cast<LabelCountDialog *>(screenRegistry().findOpen("TYprophotofrm"));
        QVERIFY(labels && labels->isVisible());
        // Closed and deleted here so that the dialog is not left in the registry's way. The
        // factories registered for this part are then removed, and the next action meets the
        // message for a function that is not provided.
        labels->close();
        delete labels;
        screenRegistry().clearFactories();
        desk.messages().expectInformation("该功能尚未提供");
        w.A_batchCategory->trigger();
        QVERIFY(w.Qpro->locate("商品编号", 3));
        // The caption names the category of the current product, so it changes with the row.
        QCOMPARE(w.A_batchCategory->text(), QString("批量修改产品类别-零食"));

        w.A_quoteList->trigger();
        w.A_detailList->trigger();
        QCOMPARE(device->jobs.size(), 2);
        QCOMPARE(device->jobs[0].mode, PrintMode::Preview);
        QVERIFY(device->jobs[0].job.templatePath.endsWith("/商品报价表.apt"));
        QVERIFY(device->jobs[1].job.templatePath.endsWith("/商品明细表.apt"));
        QCOMPARE(device->jobs[0].job.datasets.size(), 2);
        QCOMPARE(device->jobs[0].job.datasets[0].name, QString("商品基本资料"));
        QCOMPARE(device->jobs[0].job.datasets[1].name, QString("报价商品资料"));
        // The eight active products of the opening list, one row each; the disabled one is not
        // printed.
        QCOMPARE(device->jobs[0].job.datasets[0].data->rowCount(), 8);
        TAVK_VERIFY_SHIPPED_TEMPLATE("商品报价表", device->jobs[0].job);
        TAVK_VERIFY_SHIPPED_TEMPLATE("商品明细表", device->jobs[1].job);

        const QString xlsx = test::tempDir() + "/商品资料.xlsx";
        desk.fileDialogs().answerSave(xlsx);
        desk.messages().expectInformation("数据已导出到：");
        w.A_export->trigger();
        QVERIFY(QFile::exists(xlsx));

        // Cost columns on demand.
        const int columns = w.G_pro->columns().size();
        w.CostButtonClick();
        QCOMPARE(w.G_pro->columns().size(), columns + 2);
        QCOMPARE(w.G_pro->columns().last().caption, QString("平均价"));
        w.CostButtonClick();
        QCOMPARE(w.G_pro->columns().size(), columns);

        typeText(w.e_find, "没有这种商品");
        desk.messages().expectInformation("没有数据可以进行操作,请先输入数据!");
        w.A_quoteList->trigger();
        // With an empty list the user is told and no job reaches the device, so the two earlier
        // jobs are still the only ones.
        QCOMPARE(device->jobs.size(), 2);
        setMainfrm(nullptr);
    }
};

// The generated file included after this holds the meta-object code of the Q_OBJECT class above.
// It has to come after the class, because the class is defined in a source file and not in a
// header.
TAVK_DB_TEST_CLASS(ProductCatalogueListTest)
#include "product_catalogue_screen_list_test.moc"
