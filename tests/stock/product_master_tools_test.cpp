// The product master's own tools: renaming a category or region on every
// row, copying a product from a catalogue file, and the counter's product
// detail query.
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/db_read_only.h"
#include "stock/catalogue_import_dialog.h"
#include "stock/product_detail_query_screen.h"
#include "stock/product_master_tools.h"
#include "stock/region_rename_dialog.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/test_values.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tavk;

namespace {

// Products 1 螺丝 and 2 螺母 (五金), 3 扳手 (工具), 4 电线 (电料, barcode
// 690123); contacts in the regions 东区 and 西区.
struct ProductToolsFixture : test::DocumentDb {
    // Product numbers are written out and end at 4, so a test can tell an added product by a
    // number above 4. 五金 is on two products and 东区 on two contacts, which makes a distinct list
    // shorter than its table and gives a rename more than one row to reach.
    ProductToolsFixture()
    {
        Db &d = *db;
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条码助记,条形码,报价,进价) values "
               "(1,'螺丝','五金','个','LS','690001',2,1),(2,'螺母','五金','个','LM','690002',1,0.5),"
               "(3,'扳手','工具','把','BS','690003',20,12),(4,'电线','电料','米','DX','690123',3,2)");
        d.exec("insert into 联系记录 (编号,公司,地区) values (1,'甲公司','东区'),(2,'乙公司','西区'),(3,'丙公司','东区')");
    }

    // Takes the first column of whatever the statement returns and drops no duplicates itself;
    // that is left to the SQL. The region tests pass a plain select and expect 东区 twice.
    QStringList distinct(const QString &sql)
    {
        QStringList out;
        for (const auto &row : db->select(sql).rows)
            out << row[0].toString();
        return out;
    }
};

// Walks the data set's own cursor and leaves it past the last row, so a test that needs a current
// row has to locate one again afterwards.
QStringList listTexts(DataSet *q, const QString &field)
{
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->value(field).toString();
    return out;
}

// The same sorted: how Chinese texts sort depends on the database's
// collation.
QStringList sortedTexts(DataSet *q, const QString &field)
{
    // QString order goes by character code, so expected lists are written in that order or sorted
    // as well: 五金, 工具, 电料.
    QStringList out = listTexts(q, field);
    out.sort();
    return out;
}

// A catalogue file as another shop's data file would be: WAL mode, a
// 商品资料 table with the catalogue's columns, 商品编号 and 停用.
QString makeCatalogueFile(const QString &dir, int products = 3)
{
    // The first three products are fixed and the loop starts at 4, so products is the highest
    // number in the file: the default 3 adds nothing, 60 adds 配件4 to 配件60, which is 57 rows.
    const QString path = dir + "/catalogue.db";
    {
        // The block lets go of this handle before the path is returned, so the caller's digest and
        // the dialog come after the writing.
        DbPtr c = Db::open("make_catalogue", DbParams::sqlite(path));
        c->exec("create table 商品资料 (商品编号 integer primary key, 品名 varchar(50), 规格 varchar(30), 类别 varchar(30),"
                " 备注 varchar(100), 单位 varchar(8), 散单位 varchar(8), 散比例 numeric(9,2), 保修备注 varchar(100),"
                " 报价 numeric(19,4), 进价 numeric(19,4), 条码助记 varchar(50), 停用 smallint not null default 0)");
        c->exec("insert into 商品资料 values (1,'显示器','27寸','显示设备','IPS屏','台','',1,'三年',1299.5,1000,'XSQ',0)");
        c->exec("insert into 商品资料 values (2,'螺丝','M3','五金','','个','',1,'',2,1,'LS',0)");
        c->exec("insert into 商品资料 values (3,'旧显卡','','显示设备','','块','',1,'',100,80,'JXK',1)");
        // 停用 is not named here, so these rows take its default 0 and count as enabled.
        for (int i = 4; i <= products; ++i)
            c->exec("insert into 商品资料 (商品编号,品名,类别,单位,报价,进价) values (:a,:b,'配件','个',1,1)",
                    {{"a", i}, {"b", QStringLiteral("配件%1").arg(i)}});
    }
    return path;
}

QByteArray fileDigest(const QString &path)
{
    // A file that cannot be opened gives an empty array; one that opens gives the 20 bytes of its
    // SHA-1, even when it has no content.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

}  // namespace

// One dialog serves both columns, and session().gFormMode picks which: 2 for the products' 类别, 1
// for the contacts' 地区. Each test sets it before the dialog is made, then fills Edit1 with the old
// text and Edit2 with the new one.
class FreeTextRenameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamingToAnotherCategoryMergesThem()
    {
        ProductToolsFixture f;
        test::TestDesktop desk;
        session().gFormMode = 2;
        auto w = test::shown<RegionRenameDialog>();
        QCOMPARE(w->windowTitle(), QString("商品类别管理"));
        QCOMPARE(sortedTexts(w->q1, "类别"), (QStringList{"五金", "工具", "电料"}));
        // In the order of the whole catalogue's distinct read.
        QCOMPARE(listTexts(w->q1, "类别"), f.distinct("select distinct 类别 from 商品资料 order by 类别"));
        // A click on a row puts its text into the old-text box and the new one.
        w->q1->locate("类别", QString("工具"));
        // Setting Edit1 also fills Edit2, as the next check shows. The new text therefore has to
        // be entered after the old one, or it would be overwritten.
        w->Edit1->setText(w->q1->value("类别").toString());
        QCOMPARE(w->Edit2->text(), QString("工具"));
        w->Edit2->setText("五金");
        // Replies are queued before the click because the boxes come up while b1Click is still
        // running.
        desk.messages().expectQuestion("是否修改商品类别!", true).expectInformation("商品类别修改成功!");
        w->b1Click();
        QStringList categories = f.distinct("select distinct 类别 from 商品资料");
        categories.sort();
        QCOMPARE(categories, (QStringList{"五金", "电料"}));
        // 螺丝 and 螺母 were 五金 already and 扳手 joins them, which makes 3.
        QCOMPARE(f.count("select count(*) from 商品资料 where 类别='五金'"), 3);
        // The open list must have been read again after the rename, as 工具 is gone from it without
        // a new dialog.
        QCOMPARE(sortedTexts(w->q1, "类别"), (QStringList{"五金", "电料"}));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='修改商品类别' and 操作员='张三'"), 1);
    }

    // asked tells whether the question comes up, yes is the answer to it, and said is the
    // information that follows, empty for none. An empty new name is turned down before the
    // question, an unchanged one after it has been answered with yes.
    void refusedRenamesChangeNothing_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("said");
        QTest::newRow("empty") << "" << false << false << "请输入要修改后的名称~!";
        QTest::newRow("same") << "东区" << true << true << "修改资料不能相同!";
        QTest::newRow("declined") << "南区" << true << false << "";
    }
    void refusedRenamesChangeNothing()
    {
        QFETCH(QString, to);
        QFETCH(bool, asked);
        QFETCH(bool, yes);
        QFETCH(QString, said);
        ProductToolsFixture f;
        test::TestDesktop desk;
        session().gFormMode = 1;
        auto w = test::shown<RegionRenameDialog>();
        QCOMPARE(w->windowTitle(), QString("地区管理"));
        w->Edit1->setText("东区");
        w->Edit2->setText(to);
        if (asked)
            desk.messages().expectQuestion("是否修改地区资料?", yes);
        if (!said.isEmpty())
            desk.messages().expectInformation(said);
        w->b1Click();
        // Read by contact number with repeats kept, so a change to any one of the three contacts
        // would show.
        QCOMPARE(f.distinct("select 地区 from 联系记录 order by 编号"), (QStringList{"东区", "西区", "东区"}));
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);
    }

    void aRegionIsRenamedOnEveryContact()
    {
        ProductToolsFixture f;
        test::TestDesktop desk;
        session().gFormMode = 1;
        auto w = test::shown<RegionRenameDialog>();
        w->Edit1->setText("东区");
        w->Edit2->setText("东城区");
        desk.messages().expectQuestion("是否修改地区资料?", true).expectInformation("地区资料修改成功!");
        w->b1Click();
        // Contacts 1 and 3 both change while 乙公司 between them keeps 西区, so the update reaches
        // every matching row and no other.
        QCOMPARE(f.distinct("select 地区 from 联系记录 order by 编号"), (QStringList{"东城区", "西区", "东城区"}));
        QCOMPARE(sortedTexts(w->q1, "地区"), (QStringList{"东城区", "西区"}));
    }
};

// Two databases are in play: the fixture's is the master that receives products, and the file
// named by session().gCatalogConnStr is the source. The dialog tries that file as it opens, so the
// setting and any expected message must be in place before it is shown.
class CatalogueImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aProductIsCopiedWithItsMainUnitAndTheFileIsOnlyRead()
    {
        ProductToolsFixture f;
        QTemporaryDir dir;
        const QString file = makeCatalogueFile(dir.path());
        // Taken before the dialog has touched the file, for comparison after the dialog is gone.
        const QByteArray before = fileDigest(file);
        test::TestDesktop desk;
        // The session's catalogue (the local file) has no products: the
        // user picks a file instead.
        session().gCatalogConnStr = dir.path() + "/missing.db";
        desk.messages().expectInformation("联网失败，请检查网络~!");
        auto w = test::shown<CatalogueImportDialog>();
        QVERIFY(!w->g1->isEnabled());
        desk.fileDialogs().answerOpen(file);
        w->chooseFileClick();
        QVERIFY(w->g1->isEnabled());
        // The first listing leaves disabled products out, newest first.
        QCOMPARE(listTexts(w->q1, "品名"), (QStringList{"螺丝", "显示器"}));
        QCOMPARE(sortedTexts(w->qType, "类别"), (QStringList{"五金", "显示设备"}));

        // importClick works on the current row of q1, so the product is located first; the listing
        // check above left the cursor at the end.
        QVERIFY(w->q1->locate("品名", QString("显示器")));
        desk.messages()
            .expectQuestion("是否导入商品-显示器到您的商品库？", true)
            .expectInformation("成功导入商品-显示器 到系统资料库~!");
        w->importClick();
        const DbRows r = f.db->select("select 商品编号,规格,类别,备注,单位,保修备注,报价,进价,条码助记 from 商品资料 "
                                      "where 品名='显示器'");
        QCOMPARE(r.size(), 1);
        const int id = r.value(0, "商品编号").toInt();
        // 显示器 is number 1 in the catalogue, but 1 is 螺丝 in the master. The copy must get a number
        // of its own instead of bringing the catalogue's along.
        QVERIFY(id > 4);
        QCOMPARE(r.value(0, "规格").toString(), QString("27寸"));
        QCOMPARE(r.value(0, "类别").toString(), QString("显示设备"));
        QCOMPARE(r.value(0, "备注").toString(), QString("IPS屏"));
        QCOMPARE(r.value(0, "保修备注").toString(), QString("三年"));
        QCOMPARE(Money::fromVariant(Db::fromDb(r.value(0, "报价"))), test::M("1299.5"));
        QCOMPARE(Money::fromVariant(Db::fromDb(r.value(0, "进价"))), test::M("1000"));
        QCOMPARE(r.value(0, "条码助记").toString(), QString("XSQ"));
        // The price has to arrive in two tables: 报价 on the product, and 销售价 on its default unit
        // row in 商品价格, here 1299.5 for 台.
        QCOMPARE(f.count("select count(*) from 商品价格 where 商品编号=:a and 默认单位=1 and 单位='台'", {{"a", id}}), 1);
        QCOMPARE(f.money("select 销售价 from 商品价格 where 商品编号=:a and 默认单位=1", {{"a", id}}), test::M("1299.5"));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='导入商品资料'"), 1);

        // A name the master has is refused before the question.
        QVERIFY(w->q1->locate("品名", QString("螺丝")));
        desk.messages().expectInformation("系统资料库已有此商品,不能重复导入~!");
        w->importClick();
        QCOMPARE(f.count("select count(*) from 商品资料 where 品名='螺丝'"), 1);

        // Searches show disabled products too; a category click does not.
        w->E1->setText("显");
        w->searchClick();
        QCOMPARE(sortedTexts(w->q1, "品名"), (QStringList{"旧显卡", "显示器"}));
        QVERIFY(w->qType->locate("类别", QString("显示设备")));
        w->typeClicked();
        // 显示设备 holds products 1 and 3. Number 3, 旧显卡, is disabled, so one row is left where the
        // search before gave two.
        QCOMPARE(listTexts(w->q1, "品名"), QStringList{"显示器"});
        // The dialog is given up before the digest, so whatever it does on closing is covered by
        // the comparison too.
        w.reset();
        QCOMPARE(fileDigest(file), before);
    }

    void theFirstListingShowsFiftyProducts()
    {
        ProductToolsFixture f;
        QTemporaryDir dir;
        session().gCatalogConnStr = makeCatalogueFile(dir.path(), 60);
        test::TestDesktop desk;
        auto w = test::shown<CatalogueImportDialog>();
        // Of 60 products 59 are enabled, and the listing stops at 50 of them, beginning with the
        // highest number.
        QCOMPARE(w->q1->recordCount(), 50);
        QCOMPARE(w->q1->value("品名").toString(), QString("配件60"));
        w->E2->setEditText("配");
        // Changing the text is enough to search, with no click. The 57 rows found also show that
        // the limit of 50 does not apply to a search.
        QCOMPARE(w->q1->recordCount(), 57);
    }

    // The three files fail at successive points: the first is no database, the second lacks the
    // table, and the third has 商品资料 but without columns such as 单位 and 报价.
    void aFileThatIsNoCatalogueIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("no product table") << "other table";
        QTest::newRow("columns missing") << "columns";
    }
    void aFileThatIsNoCatalogueIsRefused()
    {
        QFETCH(QString, kind);
        ProductToolsFixture f;
        QTemporaryDir dir;
        const QString path = dir.path() + "/wrong.db";
        if (kind == "text") {
            QFile t(path);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("品名,单位\n显示器,台\n");
        } else {
            DbPtr c = Db::open("make_wrong_catalogue", DbParams::sqlite(path));
            c->exec(kind == "columns" ? "create table 商品资料 (商品编号 integer primary key, 品名 varchar(50), 停用 smallint)"
                                      : "create table 客户资料 (编号 integer primary key, 名称 varchar(50))");
        }
        const QByteArray before = fileDigest(path);
        session().gCatalogConnStr = path;
        test::TestDesktop desk;
        desk.messages().expectInformation("联网失败，请检查网络~!");
        auto w = test::shown<CatalogueImportDialog>();
        QVERIFY(!w->catalogueOpen());
        QVERIFY(!w->g1->isEnabled());
        QVERIFY(!w->searchPanel->isEnabled());
        // With no catalogue open the click must do nothing: no further message is queued for it,
        // and the master still has its 4 products at the end.
        w->importClick();
        w.reset();
        QCOMPARE(fileDigest(path), before);
        QCOMPARE(f.count("select count(*) from 商品资料"), 4);
    }

    void aReadOnlyCatalogueRefusesWrites()
    {
        QTemporaryDir dir;
        const QString file = makeCatalogueFile(dir.path());
        DbPtr c = openReadOnlySqlite("read_only_check", file);
        // The read comes first to prove that the connection works, so the exception below comes
        // from the write and not from a failed opening.
        QCOMPARE(c->scalar("select count(*) from 商品资料").toInt(), 3);
        QVERIFY_THROWS_EXCEPTION(DbError, c->exec("delete from 商品资料"));
    }

    void twoWorkstationsImportingOneProductMakeOneRow()
    {
        ProductToolsFixture f;
        test::TestDesktop desk;
        CatalogueProduct p;
        p.name = "显示器";
        p.unit = "台";
        p.price = test::M("1299");
        // Both writers run the same import and share p by reference, so p is filled in beforehand
        // and must outlive the call. A CatalogueImportRefused counts as a refusal, apart from
        // other errors.
        const test::WriteRace race =
            test::raceWrites(*f.db, [&p](Db &on) { importCatalogueProduct(on, p); },
                             [&p](Db &on) { importCatalogueProduct(on, p); }, test::refusedBy<CatalogueImportRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(!race.saved);
        // The loser must get the same text as for a name already taken, not a bare database error.
        QCOMPARE(race.refusal, catalogueNameTakenText());
        QCOMPARE(f.count("select count(*) from 商品资料 where 品名='显示器'"), 1);
        QCOMPARE(f.count("select count(*) from 商品价格 p join 商品资料 m on m.商品编号=p.商品编号 where m.品名='显示器'"), 1);
    }
};

// The screen reads the master itself, so these tests need no catalogue file. Typing in E1 starts
// the search, except in the internet mode of the last test.
class ProductDetailQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Name mode also matches the mnemonic, whatever its case, so bs finds BS. Names and categories
    // match on a part, but a barcode must be whole: 6901 begins 690123 and still finds nothing.
    void searches_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stockOnly");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name part") << "name" << "螺" << false << QStringList{"螺母", "螺丝"};
        QTest::newRow("mnemonic typed small") << "name" << "bs" << false << QStringList{"扳手"};
        QTest::newRow("category part") << "category" << "金" << false << QStringList{"螺母", "螺丝"};
        QTest::newRow("whole barcode") << "barcode" << "690123" << false << QStringList{"电线"};
        QTest::newRow("barcode part") << "barcode" << "6901" << false << QStringList{};
        // 螺母's rows are 0 or in a warehouse gone; 螺丝 has stock.
        QTest::newRow("stock only") << "name" << "螺" << true << QStringList{"螺丝"};
    }
    void searches()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(bool, stockOnly);
        QFETCH(QStringList, expected);
        ProductToolsFixture f;
        // Adding up 螺母's rows alone would give 0 + 5 = 5 and list it as in stock. The 5 are in
        // warehouse 99, so the stock filter has to look at the warehouse as well as the quantity.
        f.db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,1,2),(2,1,0),(2,99,5)");
        test::TestDesktop desk;
        auto w = test::shown<ProductDetailQueryScreen>();
        QCOMPARE(w->q1->recordCount(), 4);
        QRadioButton *r = mode == "category" ? w->R1 : mode == "barcode" ? w->R3 : w->R2;
        r->click();
        w->C_stock->setChecked(stockOnly);
        // The text goes in last, so the search it starts already has the chosen mode and the stock
        // tick.
        w->E1->setEditText(text);
        QStringList got = sortedTexts(w->q1, "品名");
        expected.sort();
        if (expected.isEmpty())
            QVERIFY(got.isEmpty());
        else
            QCOMPARE(got, expected);
    }

    void priceColumnsFollowTheTicksAndTheRight()
    {
        ProductToolsFixture f;
        // A row here takes the right away: operator 2 has one for 6 and is refused the purchase
        // prices below, while operator 1, for whom none is added, gets them.
        f.db->exec("insert into gyqxmx (gyno,qxno) values (2,6)");
        test::DocumentDb::setOperator(2, "李四");
        test::TestDesktop desk;
        auto w = test::shown<ProductDetailQueryScreen>();
        QVERIFY(w->shownFields().contains("报价"));
        QVERIFY(!w->shownFields().contains("贵宾价"));
        QVERIFY(!w->shownFields().contains("二级价"));
        w->C_vip->setChecked(true);
        w->C_sale->setChecked(false);
        QVERIFY(w->shownFields().contains("贵宾价"));
        QVERIFY(!w->shownFields().contains("报价"));
        // Purchase prices need right 6.
        desk.messages().expectInformation("");
        w->C_cost->click();
        // The click itself sets the tick, so a refusal has to take it back, or the box would
        // disagree with the columns shown.
        QVERIFY(!w->C_cost->isChecked());
        QVERIFY(!w->shownFields().contains("进价"));
        // The operator changes while the screen stays open, so the right must be checked at each
        // click and not once at opening.
        test::DocumentDb::setOperator(1, "张三");
        w->C_cost->click();
        QVERIFY(w->shownFields().contains("进价"));
        QVERIFY(w->shownFields().contains("平均价"));
    }

    void overTheInternetOnlyEnterSearches()
    {
        ProductToolsFixture f;
        session().gRunMode = "互联网";
        test::TestDesktop desk;
        auto w = test::shown<ProductDetailQueryScreen>();
        w->E1->setEditText("扳");
        // All 4 products are still listed, so the typed text has not started a search yet.
        QCOMPARE(w->q1->recordCount(), 4);
        // The key goes to the line edit inside the combo box, which is where a user's typing
        // arrives.
        QTest::keyClick(w->E1->lineEdit(), Qt::Key_Return);
        QCOMPARE(listTexts(w->q1, "品名"), QStringList{"扳手"});
    }
};

// The classes have Q_OBJECT in a .cpp file, so the moc output is included at the very end, after
// the class definitions it needs.
TAVK_DB_TEST_CLASS(FreeTextRenameTest)
TAVK_DB_TEST_CLASS(CatalogueImportTest)
TAVK_DB_TEST_CLASS(ProductDetailQueryTest)
#include "product_master_tools_test.moc"
