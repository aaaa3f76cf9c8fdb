#include "core/services/data_module.h"
#include "core/services/requests.h"
#include "core/services/session.h"
#include "core/services/stock_totals.h"
#include "platform/dataset.h"
#include "core/services/product_search.h"
#include "platform/data_grid.h"
#include "platform/more_rows.h"
#include "schema/schema.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

// A data module on a fresh main database (and a fresh local file when
// asked), installed as DM() for the test.
struct DataModuleFixture {
    DataModule dm;
    DbPtr db;
    explicit DataModuleFixture(bool withLocal = false)
    {
        resetSession();
        db = test::freshMainDb();
        dm.Connection1 = db;
        if (withLocal)
            dm.Connection2 = test::freshLocalDb();
        setDM(&dm);
    }
};

struct Product {
    int id;
    QString name;
    QString barcode;
    QString mnemonic;
    QString category;
    int stopped;
    int related;
};

void addProduct(Db &db, const Product &p)
{
    db.exec("insert into 商品资料 (商品编号,品名,条形码,条码助记,类别,停用,关联商品,进价) values (:a,:b,:c,:d,:e,:f,:g,:h)",
            {{"a", p.id}, {"b", p.name}, {"c", p.barcode}, {"d", p.mnemonic}, {"e", p.category}, {"f", p.stopped},
             {"g", p.related}, {"h", test::moneyValue("12.3456")}});
}

QList<int> ids(DataSet *ds, const QString &field)
{
    QList<int> out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, ds->fieldIndex(field)).toInt();
    return out;
}

QList<int> column(Db &db, const QString &sql, const DbParamList &params = {})
{
    QList<int> out;
    for (const auto &row : db.select(sql, params).rows)
        out << row[0].toInt();
    return out;
}

using test::countOf;

// Small search limits for one test, the usual ones back afterwards.
struct SearchLimits {
    ProductSearchLimits &limits = productSearchLimits();
    const ProductSearchLimits saved = productSearchLimits();
    ~SearchLimits() { limits = saved; }
};

// Adds the products in one transaction and gives the hits of text as a
// plain reading of the rule: active, the text in the name or the mnemonic
// (also in capitals), in the database's own order of category, name and
// key.
QList<int> addProductsExpectingHits(Db &db, const QList<Product> &products, const QString &text)
{
    {
        Transaction tx(db);
        for (const Product &p : products)
            addProduct(db, p);
        tx.commit();
    }
    QSet<int> matching;
    for (const Product &p : products)
        if (p.stopped == 0 && (p.name.contains(text) || p.mnemonic.contains(text) || p.mnemonic.contains(text.toUpper())))
            matching.insert(p.id);
    QList<int> expected;
    for (int id : column(db, "select 商品编号 from 商品资料 where 停用=0 order by 类别||'',品名,商品编号"))
        if (matching.contains(id))
            expected << id;
    return expected;
}

}  // namespace

class DataModuleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findProducts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("related");
        const int unchanged = 99;
        // Barcode 6901 of product 1 also stands in the name of 2 and the
        // mnemonic of 4; 3 is disabled; 5's barcode only begins with it.
        // A known barcode finds its product alone; its fragments elsewhere
        // are not searched.
        QTest::newRow("barcode exact, fragments not searched") << "6901" << QList<int>{1} << 11;
        QTest::newRow("fragment of a name and a mnemonic, by category then name") << "901" << QList<int>{2, 4} << 22;
        QTest::newRow("barcode alone") << "7003" << QList<int>{4} << 44;
        QTest::newRow("barcode is never matched in part") << "700" << QList<int>{} << unchanged;
        QTest::newRow("mnemonic") << "XHZ" << QList<int>{2} << 22;
        QTest::newRow("mnemonic typed in small letters") << "xhz" << QList<int>{2} << 22;
        QTest::newRow("latin case counts") << "apple" << QList<int>{} << unchanged;
        QTest::newRow("quote in the text") << "O'Neil" << QList<int>{6} << 0;
        QTest::newRow("percent matches itself") << "100%" << QList<int>{7} << 0;
        QTest::newRow("underscore matches itself") << "A_B" << QList<int>{9} << 0;
        QTest::newRow("escape character itself") << "!" << QList<int>{11} << 0;
        // One and two characters: anywhere in the value, its end included.
        QTest::newRow("one character") << "纸" << QList<int>{2, 5} << 22;
        QTest::newRow("one character ending a name") << "茶" << QList<int>{1} << 11;
        QTest::newRow("two characters, by name") << "螺丝" << QList<int>{10, 9} << 0;
        QTest::newRow("two characters ending a name") << "扳手" << QList<int>{6} << 0;
        QTest::newRow("two characters in the middle") << "型号" << QList<int>{2} << 22;
        QTest::newRow("short mnemonic in small letters") << "hc" << QList<int>{1} << 11;
        QTest::newRow("short text with a quote") << "O'" << QList<int>{6} << 0;
        QTest::newRow("one percent sign") << "%" << QList<int>{7} << 0;
        QTest::newRow("one underscore") << "_" << QList<int>{9} << 0;
        QTest::newRow("double quote") << "\"" << QList<int>{} << unchanged;
        QTest::newRow("short text found nowhere") << "鼠" << QList<int>{} << unchanged;
    }
    void findProducts()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QFETCH(int, related);
        DataModuleFixture f;
        const QList<Product> products = {
            {1, "Apple 红茶", "6901", "HC", "B饮料", 0, 11},
            {2, "6901 型号纸", "7001", "XHZ", "A文具", 0, 22},
            {3, "旧款 6901", "7002", "JK", "A文具", 1, 33},
            {4, "Z铅笔", "7003", "Q6901P", "A文具", 0, 44},
            {5, "纸巾", "69012", "ZJ", "C日用", 0, 55},
            {6, "O'Neil 扳手", "7004", "BS", "D工具", 0, 0},
            {7, "100%纯棉", "7005", "CM", "E服装", 0, 0},
            {8, "100 纯棉", "7006", "CM", "E服装", 0, 0},
            {9, "A_B 螺丝", "7007", "LS", "D工具", 0, 0},
            {10, "AXB 螺丝", "7008", "LS", "D工具", 0, 0},
            {11, "特价!", "7009", "TJ", "F其它", 0, 0},
        };
        for (const auto &p : products)
            addProduct(*f.db, p);
        session().gRelatedProductId = 99;
        QVERIFY(f.dm.FindProducts(text));
        QCOMPARE(ids(f.dm.Q_foundpro, "商品编号"), expected);
        QCOMPARE(session().gRelatedProductId, related);
        if (!expected.isEmpty())
            QCOMPARE(f.dm.Q_foundpro->fieldByName("进价").asMoney(), test::M("12.3456"));
    }

    // The search index follows every change of the product table: new
    // rows, changed names and mnemonics, deleted rows.
    void findProductsFollowsChanges()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        auto found = [&](const QString &text) {
            f.dm.FindProducts(text);
            return ids(f.dm.Q_foundpro, "商品编号");
        };
        addProduct(db, {1, "蓝色钢笔", "8001", "LSGB", "文具", 0, 0});
        addProduct(db, {2, "红色钢笔", "8002", "HSGB", "文具", 0, 0});
        QCOMPARE(found("钢笔"), (QList<int>{2, 1}));
        QCOMPARE(found("色钢笔"), (QList<int>{2, 1}));
        db.exec("update 商品资料 set 品名='黑色铅笔',条码助记='HSQB' where 商品编号=1");
        QCOMPARE(found("钢笔"), (QList<int>{2}));
        QCOMPARE(found("铅笔"), (QList<int>{1}));
        QCOMPARE(found("黑色铅"), (QList<int>{1}));
        QCOMPARE(found("qb"), (QList<int>{1}));
        QCOMPARE(found("LSGB"), (QList<int>{}));
        db.exec("update 商品资料 set 商品编号=7 where 商品编号=1");
        QCOMPARE(found("铅笔"), (QList<int>{7}));
        db.exec("delete from 商品资料 where 商品编号=7");
        QCOMPARE(found("铅笔"), (QList<int>{}));
        QCOMPARE(found("黑色铅"), (QList<int>{}));
        db.exec("update 商品资料 set 品名=null where 商品编号=2");
        QCOMPARE(found("钢笔"), (QList<int>{}));
        QCOMPARE(found("HSGB"), (QList<int>{2}));
    }

    // A search read in pieces lists, once every piece is in, the same
    // products in the same order as the whole select, whichever way it
    // finds them: through the search index (few hits), by walking the
    // catalogue in list order (SQLite: many hits, or a fragment of more
    // index terms than are asked at once), or in pages in list order (the
    // walk's first rows held too few hits; PostgreSQL always), in pieces
    // smaller than the hits.
    void findProductsInPiecesListsEveryHitInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("way");
        const QStringList texts = {"红", "茶", "绿茶", "红茶包", "HC", "hc", "h", "Z", "%", "_", "!", "1", "07", "镜", "A_"};
        for (const QString &t : texts) {
            for (const char *way : {"index", "walk", "pages", "pages, file without the narrow index"})
                QTest::newRow(qPrintable(QString::fromLatin1(way) + QLatin1Char(' ') + t)) << t << QString::fromLatin1(way);
        }
    }
    void findProductsInPiecesListsEveryHitInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, way);
        DataModuleFixture f;
        Db &db = *f.db;
        // Categories hold their own words, so a fragment's hits crowd
        // together in list order; several products share a category and
        // a name, so the key decides between them.
        const QStringList categories = {"乙茶叶", "甲文具", "丙日用", "A_类"};
        const QStringList words = {"红茶", "绿茶", "红茶包", "钢笔", "纸巾", "100%棉", "A_B钉", "特价!", "镜"};
        QList<Product> products;
        for (int id = 1; id <= 240; ++id) {
            const QString category = id % 17 == 0 ? QString() : categories[(id / 60) % categories.size()];
            const QString word = words[(id * 7 + id / 60) % words.size()];
            const QString name = word + QString::number(id % 13);
            const QString mnemonic = (id % 5 == 0 ? QStringLiteral("HC") : QStringLiteral("ZQ")) + QString::number(id % 3);
            products.append({id, name, QStringLiteral("69%1").arg(id, 5, 10, QLatin1Char('0')), mnemonic, category,
                             id % 11 == 0 ? 1 : 0, id});
        }
        const QList<int> expected = addProductsExpectingHits(db, products, text);

        if (way.contains(QLatin1String("without")))
            db.exec("drop index ix_商品资料_商品编号_类别_品名_条码助记_停用");
        SearchLimits small;
        if (way != QLatin1String("index")) {
            small.limits.denseHits = -1;
            small.limits.firstRows = 3;
            small.limits.moreRows = 4;
            small.limits.firstWalk = 5;
            // The walk meets the first hits within its first rows, or
            // gives way to the pages at once.
            small.limits.walkRows = way == QLatin1String("walk") ? 1000 : 1;
        }
        QVERIFY(f.dm.FindProducts(text));
        DataSet *found = f.dm.Q_foundpro;
        if (way != QLatin1String("index") && expected.size() > 8) {
            // Only the first hits are read at once; the list reads on when
            // scrolled to its end.
            QVERIFY(hasMoreRows(*found));
            QVERIFY(found->recordCount() < expected.size());
            QCOMPARE(ids(found, "商品编号"), expected.mid(0, found->recordCount()));
            DataGrid grid;
            grid.setDataSet(found);
            readOnWhenScrolled(grid.view(), found);
            grid.resize(300, 120);
            grid.show();
            const int before = found->recordCount();
            QScrollBar *bar = grid.view()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTRY_VERIFY(found->recordCount() > before);
        }
        readAllRows(*found);
        QVERIFY(!hasMoreRows(*found));
        QCOMPARE(ids(found, "商品编号"), expected);
        if (!expected.isEmpty())
            QCOMPARE(session().gRelatedProductId, expected.first());
    }

    // A one-character fragment that begins more index terms than are asked
    // at once is not turned into one long query: on SQLite it is walked,
    // with the same hits.
    void findProductsShortFragmentOfManyTermsIsWalked()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        QList<int> expected;
        for (int id = 1; id <= 40; ++id) {
            // 牛 followed by forty different characters: forty terms.
            addProduct(db, {id, QStringLiteral("牛") + QChar(0x4E00 + id) + QStringLiteral("干"), QString::number(9000 + id),
                            "NG", "肉类", 0, 0});
        }
        for (const QVariantList &r : db.select("select 商品编号 from 商品资料 order by 类别||'',品名,商品编号").rows)
            expected << r[0].toInt();
        SearchLimits small;
        small.limits.indexTerms = 10;
        small.limits.firstRows = 15;
        small.limits.firstWalk = 5;
        small.limits.walkRows = 10;
        // Searched again at once (as typing does), the new list reads on too.
        QVERIFY(f.dm.FindProducts("牛"));
        QVERIFY(f.dm.FindProducts("牛"));
        if (db.isSqlite()) {
            QCOMPARE(f.dm.Q_foundpro->recordCount(), 15);
            QVERIFY(hasMoreRows(*f.dm.Q_foundpro));
        }
        readAllRows(*f.dm.Q_foundpro);
        QCOMPARE(ids(f.dm.Q_foundpro, "商品编号"), expected);
    }

    // Hits crowded into a few categories far on in the list, some hits
    // disabled, a category with both characters of a fragment apart and
    // one left null: listed as a plain reading of the rule lists them,
    // first page and all, however small the pieces.
    void findProductsCrowdedFarOnListsEveryHitInOrder_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"茶", "红茶", "红", "茶红", "酒", "HC", "hc", "c", "kg", "镜", "绿酒", "K"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void findProductsCrowdedFarOnListsEveryHitInOrder()
    {
        QFETCH(QString, text);
        DataModuleFixture f;
        Db &db = *f.db;
        QList<Product> products;
        int id = 0;
        // Twenty categories of plain goods, then the tea and the wine.
        for (int c = 0; c < 20; ++c)
            for (int i = 0; i < 30; ++i) {
                ++id;
                products.append({id, QStringLiteral("杂货%1号 %2kg").arg(c).arg(i % 7), QStringLiteral("70%1").arg(id),
                                 QStringLiteral("ZH%1").arg(i), QStringLiteral("A%1类").arg(c, 2, 10, QLatin1Char('0')), 0, id});
            }
        const QStringList teas = {"红茶", "绿茶", "茶红枣", "红枣", "白茶"};
        for (int i = 0; i < 60; ++i) {
            ++id;
            products.append({id, teas[i % teas.size()] + QString::number(i % 4), QStringLiteral("71%1").arg(id),
                             i % 3 == 0 ? QStringLiteral("HC") : QStringLiteral("LC"), i % 2 ? QStringLiteral("T茶") : QStringLiteral("T饮"),
                             i % 9 == 0 ? 1 : 0, id});
        }
        // 绿 and 酒 both in this category, never side by side.
        for (int i = 0; i < 40; ++i) {
            ++id;
            products.append({id, (i % 2 ? QStringLiteral("绿瓶") : QStringLiteral("米酒")) + QString::number(i), QStringLiteral("72%1").arg(id),
                             QStringLiteral("JJ"), QStringLiteral("W酒"), 0, id});
        }
        for (int i = 0; i < 12; ++i) {
            ++id;
            products.append({id, QStringLiteral("散装红茶%1").arg(i), QStringLiteral("73%1").arg(id), QStringLiteral("SZHC"), QString(), 0, id});
        }
        const QList<int> expected = addProductsExpectingHits(db, products, text);

        SearchLimits small;
        small.limits.denseHits = -1;
        small.limits.firstRows = 4;
        small.limits.moreRows = 5;
        small.limits.firstWalk = 3;
        small.limits.walkRows = 1000;
        QVERIFY(f.dm.FindProducts(text));
        DataSet *found = f.dm.Q_foundpro;
        QCOMPARE(ids(found, "商品编号"), expected.mid(0, found->recordCount()));
        if (expected.size() > 8)
            QVERIFY(found->recordCount() < expected.size());
        // What the list holds so far is what its own select reads again.
        QList<int> again;
        for (const QVariantList &r : db.select(found->sql(), found->params()).rows)
            again << r[0].toInt();
        QCOMPARE(again, expected.mid(0, found->recordCount()));
        readAllRows(*found);
        QCOMPARE(ids(found, "商品编号"), expected);
    }

    // The per-category character counts follow every write of the product
    // table and equal a recount from the products; a file made before
    // them gets them, and their triggers, from the recount.
    void letterCountsFollowWrites()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        auto kept = [&] {
            QStringList rows;
            for (const QVariantList &r : db.select("select 字,类别,无类别,件数 from 商品资料_类别字 order by 字,类别,无类别").rows)
                rows << QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), r[1].toString()).arg(r[2].toInt()).arg(r[3].toInt());
            return rows;
        };
        // Counted here from the products: each one once per character and
        // pair of neighbouring characters of its name and mnemonic, and
        // once under ''.
        auto counted = [&] {
            QMap<QString, int> n;
            for (const QVariantList &r : db.select("select 品名,条码助记,类别 from 商品资料").rows) {
                QSet<QString> letters{QString()};
                for (const QString &v : {r[0].toString(), r[1].toString()}) {
                    const QList<uint> points = v.toUcs4();
                    for (qsizetype i = 0; i < points.size(); ++i)
                        for (qsizetype len = 1; len <= 2 && i + len <= points.size(); ++len)
                            letters.insert(QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), len));
                }
                for (const QString &l : letters)
                    ++n[QStringLiteral("%1|%2|%3").arg(l, r[2].toString()).arg(r[2].isNull() ? 1 : 0)];
            }
            QStringList rows;
            for (auto it = n.cbegin(); it != n.cend(); ++it)
                rows << it.key() + QStringLiteral("|%1").arg(it.value());
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        auto sorted = [](QStringList l) {
            std::sort(l.begin(), l.end());
            return l;
        };
        addProduct(db, {1, "红茶茶", "8001", "HC", "饮料", 0, 0});
        addProduct(db, {2, "绿茶", "8002", "LC", "饮料", 0, 0});
        addProduct(db, {3, "茶杯𠀋", "8003", "CB", QString(), 0, 0});
        addProduct(db, {4, "茶", "8004", QString(), "", 0, 0});
        QCOMPARE(sorted(kept()), counted());
        db.exec("update 商品资料 set 现有库存=3");
        db.exec("update 商品资料 set 类别='杂货' where 商品编号=2");
        db.exec("update 商品资料 set 品名='白茶',条码助记='BC' where 商品编号=1");
        db.exec("update 商品资料 set 类别=null where 商品编号=4");
        db.exec("update 商品资料 set 报价=3 where 商品编号=3");
        db.exec("delete from 商品资料 where 商品编号=2");
        QCOMPARE(sorted(kept()), counted());
        QCOMPARE(countOf(db, "select count(*) from 商品资料_类别字 where 类别='杂货'"), 0);
        // Many rows in one statement: a category renamed, keys and names
        // changed together.
        addProduct(db, {6, "红茶", "8006", "HC", "饮料", 0, 0});
        db.exec("update 商品资料 set 类别='茶叶' where 类别='饮料'");
        db.exec("update 商品资料 set 商品编号=商品编号+100,品名=品名||'包' where 商品编号 in (3,6)");
        QCOMPARE(sorted(kept()), counted());
        db.exec("delete from 商品资料 where 商品编号>100");
        QCOMPARE(sorted(kept()), counted());
        const QStringList before = kept();
        QCOMPARE(schema::recountLetters(db), before.size());
        QCOMPARE(kept(), before);

        // A file without the counts: the search reads as before, and the
        // recount makes them.
        for (const char *trigger : {"商品资料_类别字_ai", "商品资料_类别字_ad", "商品资料_类别字_au"})
            db.exec(QStringLiteral("drop trigger ") + QString::fromUtf8(trigger) + (db.isSqlite() ? QString() : QStringLiteral(" on 商品资料")));
        db.exec("drop table 商品资料_类别字");
        QVERIFY(f.dm.FindProducts("茶"));
        QCOMPARE(ids(f.dm.Q_foundpro, "商品编号"), column(db, "select 商品编号 from 商品资料 order by 类别||'',品名,商品编号"));
        schema::recountLetters(db);
        QCOMPARE(kept(), before);
        addProduct(db, {5, "花茶", "8005", "HC", "饮料", 0, 0});
        QCOMPARE(sorted(kept()), counted());
    }

    void findProductsWithEmptyTextChangesNothing()
    {
        DataModuleFixture f;
        addProduct(*f.db, {1, "红茶", "6901", "HC", "饮料", 0, 5});
        QVERIFY(f.dm.FindProducts("红茶"));
        session().gRelatedProductId = 7;
        QVERIFY(!f.dm.FindProducts(""));
        QVERIFY(f.dm.Q_foundpro->isOpen());
        QCOMPARE(f.dm.Q_foundpro->recordCount(), 1);
        QCOMPARE(session().gRelatedProductId, 7);
    }

    void keyLookups()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        db.exec("insert into 操作员 (编号,操作员,停用,shopid) values (5,'O''Brien',0,1)");
        QCOMPARE(f.dm.LookupInt("编号", "操作员", "操作员", "系统管理员"), 1);
        QCOMPARE(f.dm.LookupInt("编号", "操作员", "操作员", "O'Brien"), 5);
        QCOMPARE(f.dm.LookupInt("编号", "操作员", "操作员", "没有这个人"), 0);
        QCOMPARE(f.dm.LookupInt("shopid", "操作员", "编号", "5"), 1);  // a text key on a number column
        QVERIFY(!f.dm.Query->isOpen());
        QCOMPARE(f.dm.LookupText("操作员", "操作员", "编号", 5), QString("O'Brien"));
        QCOMPARE(f.dm.LookupText("操作员", "操作员", "编号", 999), QString("-"));
        QVERIFY(!f.dm.Query->isOpen());

        QVERIFY(f.dm.RowExists("操作员", "编号", 5));
        QCOMPARE(f.dm.Query->fieldByName("操作员").asString(), QString("O'Brien"));
        QVERIFY(!f.dm.RowExists("操作员", "编号", 6));
    }

    void loadUnitPriceAndCost()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        addProduct(db, {1, "红茶", "6901", "HC", "饮料", 0, 0});
        addProduct(db, {2, "绿茶", "6902", "LC", "饮料", 0, 0});
        db.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (10,1,'瓶',3.5,1,1)");
        db.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (11,1,'箱',80,24,0)");
        db.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (12,2,'箱',70,24,0)");

        Session &s = session();
        auto setMarkers = [&] {
            s.gUnitPrice = test::M("9.99");
            s.gParamText = "旧";
            s.gUnitId = 77;
            s.gUnitRatio = test::M("3");
        };
        auto markersKept = [&] {
            return s.gUnitPrice == test::M("9.99") && s.gParamText == "旧" && s.gUnitId == 77 &&
                   s.gUnitRatio == test::M("3");
        };
        setMarkers();
        QVERIFY(!f.dm.LoadUnitPrice(0, 1));
        QVERIFY(markersKept());
        QVERIFY(f.dm.LoadUnitPrice(2, 1));  // only a non-default unit row
        QVERIFY(markersKept());
        QVERIFY(f.dm.LoadUnitPrice(1, 1));
        QCOMPARE(s.gUnitPrice, test::M("3.5"));
        QCOMPARE(s.gParamText, QString("瓶"));
        QCOMPARE(s.gUnitId, 10);
        QCOMPARE(s.gUnitRatio, test::M("1"));
        QVERIFY(f.dm.Query->isOpen());  // the caller reads the row at once
        QCOMPARE(f.dm.Query->fieldByName("编号").asInt(), 10);

        s.gCostPrice = test::M("1");
        QVERIFY(!f.dm.LoadProductCost(0));
        QCOMPARE(s.gCostPrice, test::M("1"));
        QVERIFY(f.dm.LoadProductCost(1));
        QCOMPARE(s.gCostPrice, test::M("12.3456"));
        QVERIFY(f.dm.LoadProductCost(999));
        QCOMPARE(s.gCostPrice, Money());
    }

    void namesMustBePlain_data()
    {
        QTest::addColumn<int>("helper");
        QTest::addColumn<QString>("name");
        QTest::newRow("ClearTable") << 0 << "仓库资料 where 1=1";
        QTest::newRow("DeleteWhere key") << 1 << "仓库编号=1 or 1";
        QTest::newRow("LookupInt field") << 2 << "count(*)";
        QTest::newRow("LookupText table") << 3 << "仓库资料;drop table 仓库资料";
        QTest::newRow("RowExists key") << 4 << "仓库编号 is not null --";
        QTest::newRow("ClearScratchTable") << 5 << "maindb.仓库盘点明细";
        QTest::newRow("DeleteQueryRows table") << 6 << "select * from 仓库资料,操作员";
        QTest::newRow("insertRequest column") << 7 << "shopid) select 1 --";
        QTest::newRow("empty") << 0 << "";
    }
    void namesMustBePlain()
    {
        QFETCH(int, helper);
        QFETCH(QString, name);
        DataModuleFixture f(true);
        const int before = countOf(*f.db, "select count(*) from 仓库资料");
        bool thrown = false;
        try {
            switch (helper) {
            case 0: f.dm.ClearTable(name); break;
            case 1: f.dm.DeleteWhere("仓库资料", name, 1); break;
            case 2: f.dm.LookupInt(name, "仓库资料", "仓库编号", "1"); break;
            case 3: f.dm.LookupText("仓库名字", name, "仓库编号", 1); break;
            case 4: f.dm.RowExists("仓库资料", name, 1); break;
            case 5: f.dm.ClearScratchTable(name); break;
            case 6: f.dm.DeleteQueryRows(name); break;
            case 7: f.dm.insertRequest("jytjb", {{name, 1}}); break;
            }
        } catch (const DbError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(countOf(*f.db, "select count(*) from 仓库资料"), before);
        QCOMPARE(countOf(*f.db, "select count(*) from jytjb"), 0);
    }

    void allLookupsOpenOnTheSchema()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        // Subjects whose number merely contains or ends with the prefix
        // stay out of the lists.
        for (int no : {50801, 5080101, 1508, 5018, 50299, 25020})
            db.exec("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (:a,'x',-1)", {{"a", no}});
        f.dm.OpenAllLookups();
        const QList<DataSet *> all = {f.dm.Q_Department,
                                      f.dm.Q_Warehouse, f.dm.Q_Bank, f.dm.Q_user, f.dm.Q_qyjg, f.dm.Q_Billtype,
                                      f.dm.Q_Gather, f.dm.Q_Paytype, f.dm.Q_Inctype, f.dm.Q_Bjlb, f.dm.Q_Custype,
                                      f.dm.Q_Yhk, f.dm.Q_Subject, f.dm.Q_Expenses, f.dm.Q_Incom, f.dm.Q_Loanout,
                                      f.dm.Q_Loanin, f.dm.Q_Gz, f.dm.Q_Gzjw, f.dm.Q_gzgz, f.dm.Q_Gzkflb, f.dm.Q_Gzjjlb};
        for (DataSet *q : all)
            QVERIFY2(q->isOpen(), qPrintable(q->objectName()));
        // The lists that grow with the business are not read at a login:
        // the screens read the products, units, contacts, customers,
        // suppliers and employees they show.
        const QList<DataSet *> growing = {f.dm.Q_Product,  f.dm.Q_unit,     f.dm.Q_Phone,   f.dm.Q_MCustomer,
                                          f.dm.Q_Customer, f.dm.Q_Provider, f.dm.Q_Employee};
        for (DataSet *q : growing)
            QVERIFY2(!q->isOpen(), qPrintable(q->objectName()));
        // Each still opens where a caller asks for it.
        for (DataSet *q : growing) {
            f.dm.EnsureOpen(q);
            QVERIFY2(q->isOpen(), qPrintable(q->objectName()));
        }

        auto sorted = [](QList<int> l) {
            std::sort(l.begin(), l.end());
            return l;
        };
        QCOMPARE(sorted(ids(f.dm.Q_Expenses, "科目编号")), (QList<int>{508, 50801, 5080101}));
        QCOMPARE(sorted(ids(f.dm.Q_Incom, "科目编号")), (QList<int>{502, 50299}));
        QCOMPARE(ids(f.dm.Q_Gzjjlb, "编号"), QList<int>{2});
        QCOMPARE(sorted(ids(f.dm.Q_Gzkflb, "编号")), (QList<int>{1, 3, 4}));

        // A snapshot: rows added later show only after a refresh, which
        // re-reads the product list only where it is open.
        addProduct(db, {1, "红茶", "6901", "HC", "饮料", 0, 0});
        f.dm.OpenAllLookups();
        QCOMPARE(f.dm.Q_Product->recordCount(), 0);
        DataSet list;
        list.setDb(f.db);
        list.setSql("select * from 仓库资料 order by 仓库编号");
        f.dm.RefreshLookupsAndOpen(&list);
        QCOMPARE(f.dm.Q_Product->recordCount(), 1);
        QVERIFY(list.isOpen());
        QCOMPARE(list.recNo(), list.recordCount());
        f.dm.Q_Product->close();
        f.dm.RefreshLookupsAndOpen(&list);
        QVERIFY(!f.dm.Q_Product->isOpen());
    }

    // A committed change to a master table reaches the shared lists that
    // read it once the action is over (a branch renamed, a department
    // added); a rolled-back change does not, and the product list is left
    // to the screens that ask for it (every stock movement writes it).
    void committedMasterChangesReachTheSharedLists()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        f.dm.OpenAllLookups();
        auto names = [](DataSet *ds, const QString &field) {
            QStringList out;
            for (int r = 0; r < ds->recordCount(); ++r)
                out << ds->valueAt(r, ds->fieldIndex(field)).toString();
            return out;
        };
        const int departments = f.dm.Q_Department->recordCount();
        const int products = f.dm.Q_Product->recordCount();

        db.begin();
        db.exec("insert into 部门资料 (部门名称,所属部门,shopid) values ('售后部',1,1)");
        QCoreApplication::processEvents();
        QCOMPARE(f.dm.Q_Department->recordCount(), departments);  // not committed yet
        db.commit();
        QTRY_VERIFY_WITH_TIMEOUT(names(f.dm.Q_Department, "部门名称").contains("售后部"), 5000);

        db.exec("insert into 企业体系 (autoid,name,shop) values (7,'b7','旧名分店')");
        QTRY_VERIFY_WITH_TIMEOUT(names(f.dm.Q_qyjg, "shop").contains("旧名分店"), 5000);
        db.begin();
        db.exec("update 企业体系 set shop='新名分店' where autoid=7");
        db.commit();
        QTRY_VERIFY_WITH_TIMEOUT(names(f.dm.Q_qyjg, "shop").contains("新名分店"), 5000);
        QVERIFY(!names(f.dm.Q_qyjg, "shop").contains("旧名分店"));

        db.begin();
        db.exec("insert into 部门资料 (部门名称,所属部门,shopid) values ('撤回部',1,1)");
        db.rollback();
        addProduct(db, {901, "新品", "6900000000901", "xp", "A", 0, 0});
        db.exec("insert into 部门资料 (部门名称,所属部门,shopid) values ('最后部',1,1)");
        QTRY_VERIFY_WITH_TIMEOUT(names(f.dm.Q_Department, "部门名称").contains("最后部"), 5000);
        QVERIFY(!names(f.dm.Q_Department, "部门名称").contains("撤回部"));
        QCOMPARE(f.dm.Q_Product->recordCount(), products);
    }

    void filterToggles()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        db.exec("insert into Quenda_客户资料 (编号,名称,停用) values (2,'甲',0), (3,'乙',1)");
        db.exec("insert into 供货商资料 (编号,名称,停用) values (2,'丙',1)");
        db.exec("insert into 雇员资料 (编号,名字,标志,离职) values (1,'在职',1,0), (2,'离职',1,1), (3,'无标志',0,0), "
                "(4,'旧标志',-1,0)");
        db.exec("insert into 仓库资料 (仓库编号,仓库名字) values (2,'二号仓')");
        f.dm.OpenAllLookups();
        for (DataSet *q : {f.dm.Q_Customer, f.dm.Q_Provider, f.dm.Q_Employee})
            f.dm.EnsureOpen(q);

        struct Case {
            std::function<void(int)> toggle;
            DataSet *ds;
            QString key;
            QList<int> shownWhenFiltered;
        };
        const QList<Case> cases = {
            {[&](int a) { f.dm.FilterCustomers(a); }, f.dm.Q_Customer, "编号", {1, 2}},
            {[&](int a) { f.dm.FilterProviders(a); }, f.dm.Q_Provider, "编号", {1}},
            {[&](int a) { f.dm.FilterEmployees(a); }, f.dm.Q_Employee, "编号", {1, 4}},
            {[&](int a) { f.dm.FilterDepartments(a); }, f.dm.Q_Department, "编号", {2}},
            {[&](int a) { f.dm.FilterWarehouses(a); }, f.dm.Q_Warehouse, "仓库编号", {1, 2}},
            {[&](int a) { f.dm.FilterBanks(a); }, f.dm.Q_Bank, "账户编号", {1, 2}},
        };
        for (const auto &c : cases) {
            const int all = c.ds->recordCount();
            c.toggle(0);
            QList<int> shown = ids(c.ds, c.key);
            std::sort(shown.begin(), shown.end());
            QVERIFY2(shown == c.shownWhenFiltered, qPrintable(c.ds->objectName()));
            c.toggle(1);
            QCOMPARE(c.ds->recordCount(), all);
        }
        // While filtered, grids still resolve the names of hidden rows.
        f.dm.FilterCustomers(0);
        QCOMPARE(f.dm.Q_Customer->lookupValue("编号", 3, "名称").toString(), QString("乙"));
        f.dm.FilterWarehouses(0);
        QVERIFY(f.dm.Q_Warehouse->isFiltered());
        QVERIFY(f.dm.Q_Warehouse->filter().isEmpty());
    }

    void deletes()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        for (const char *no : {"G1", "G1", "G'2", "G3"})
            db.exec("insert into 商品流通表 (单号,商品编号,进数量) values (:a,1,1)", {{"a", QString(no)}});
        f.dm.DeleteQueryRows("select * from 商品流通表 where 单号='G1'");
        QCOMPARE(countOf(db, "select count(*) from 商品流通表"), 2);
        f.dm.DeleteQueryRows("select * from 商品流通表 where 单号=:a", {{"a", "G'2"}});
        QCOMPARE(column(db, "select count(*) from 商品流通表 where 单号='G3'"), QList<int>{1});
        QCOMPARE(countOf(db, "select count(*) from 商品流通表"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm.DeleteQueryRows("select 单号 from 商品流通表"));
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm.DeleteQueryRows("update 商品流通表 set 单号='x'"));
        QCOMPARE(countOf(db, "select count(*) from 商品流通表"), 1);

        db.exec("insert into 财_审核 (单号,说明) values ('X''1','a'), ('X2','b')");
        f.dm.DeleteWhere("财_审核", "单号", "X'1");
        QCOMPARE(countOf(db, "select count(*) from 财_审核"), 1);
        f.dm.ClearTable("财_审核");
        QCOMPARE(countOf(db, "select count(*) from 财_审核"), 0);
    }

    void scratchCopyIsClearedOnTheLocalFileOnly()
    {
        DataModuleFixture f(true);
        f.db->exec("insert into 仓库盘点明细 (单号,商品编号,数量) values ('G01',1,5)");
        f.dm.ExecLocalSQL("insert into 仓库盘点明细 (单号,商品编号,数量) values (:a,2,3)", {{"a", "G01"}});
        QCOMPARE(column(*f.db, "select 商品编号 from 仓库盘点明细"), QList<int>{1});
        QCOMPARE(column(*f.dm.Connection2, "select 商品编号 from 仓库盘点明细"), QList<int>{2});
        f.dm.ClearScratchTable("仓库盘点明细");
        QCOMPARE(countOf(*f.dm.Connection2, "select count(*) from 仓库盘点明细"), 0);
        QCOMPARE(column(*f.db, "select 商品编号 from 仓库盘点明细"), QList<int>{1});
    }

    void sharedQuery()
    {
        DataModuleFixture f;
        DataSet *q = f.dm.OpenSharedQueryParam("默认仓库", "select * from 仓库资料 where 仓库名字=:a");
        QCOMPARE(session().gQuery, q);
        QCOMPARE(q->parent(), &f.dm);
        QCOMPARE(q->recordCount(), 1);
        DataSet *second = f.dm.OpenSharedQuery("select * from 仓库资料 where 仓库编号=:a", {{"a", 99}});
        QCOMPARE(session().gQuery, second);
        QVERIFY(second->isEmpty());
        delete q;  // callers may free it
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm.OpenSharedQuery("select * from 没有这个表"));
        QCOMPARE(session().gQuery, second);
    }

    void requestHandlerRunsInTheInsertTransaction()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        bool fail = false;
        QVariant seenShop;
        RequestHandler previous = registerRequestHandler("jytjb", [&](Db &hdb, const DbParamList &row) {
            seenShop = requestValue(row, "shopid");
            hdb.exec("insert into 经营统计表 (说明,收入) values ('销售收入',:a)", {{"a", test::moneyValue("10.5")}});
            if (fail)
                throw DbError("计算失败");
        });
        const DbParamList request = {{"begindate", QDate(2026, 3, 1)}, {"enddate", QDate(2026, 3, 31)}, {"shopid", 3}};

        f.dm.insertRequest("jytjb", request);
        QCOMPARE(seenShop.toInt(), 3);
        QCOMPARE(countOf(db, "select count(*) from jytjb where shopid=3"), 1);
        QCOMPARE(countOf(db, "select count(*) from 经营统计表"), 1);

        // A failing handler takes its request row with it.
        fail = true;
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm.insertRequest("jytjb", request));
        QCOMPARE(countOf(db, "select count(*) from jytjb"), 1);
        QCOMPARE(countOf(db, "select count(*) from 经营统计表"), 1);

        // Inside a screen's transaction both go with its rollback.
        fail = false;
        {
            Transaction tx(db);
            f.dm.insertRequest("jytjb", request);
        }
        QCOMPARE(countOf(db, "select count(*) from jytjb"), 1);
        QCOMPARE(countOf(db, "select count(*) from 经营统计表"), 1);
        registerRequestHandler("jytjb", previous);

        // The tables whose figures are still to come take their requests.
        f.dm.insertRequest("showrunning", {{"showid", 1}, {"shopid", 1}});
        f.dm.insertRequest("prorunning", {{"proid", 1}, {"shopid", 1}, {"bedate", QDate(2026, 1, 1)},
                                          {"enddate", QDate(2026, 1, 31)}, {"dateid", 1}});
        f.dm.insertRequest("Quenda_会员积分表", {{"贵宾号", 8}, {"单号", "P01"}, {"金额", test::moneyValue("5")}});
        QCOMPARE(countOf(db, "select count(*) from jytjb"), 1);
        QCOMPARE(countOf(db, "select count(*) from 经营统计表"), 1);
    }

    void productStockTotal()
    {
        DataModuleFixture f;
        Db &db = *f.db;
        addProduct(db, {1, "红茶", "6901", "HC", "饮料", 0, 0});
        addProduct(db, {2, "绿茶", "6902", "LC", "饮料", 0, 0});
        db.exec("update 商品资料 set 现有库存=42");
        db.exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,1,0.1), (1,2,0.2), (1,3,-0.05), (2,1,7)");
        recomputeProductStock(db, 1);
        DataSet check(f.db);
        check.setSql("select 商品编号,现有库存 from 商品资料 order by 商品编号");
        check.open();
        QCOMPARE(check.fieldByName("现有库存").asMoney(), test::M("0.25"));
        check.next();
        QCOMPARE(check.fieldByName("现有库存").asMoney(), test::M("42"));  // not recomputed

        db.exec("delete from 仓库库存 where 商品编号=1");
        recomputeProductStock(db, 1);
        check.refresh();
        check.first();
        QCOMPARE(check.fieldByName("现有库存").asMoney(), Money());
    }
};

// 单机 mode: both connections on SQLite files beside the program, the local
// one with the main file attached.
class StandaloneDataModuleTest : public QObject {
    Q_OBJECT
    QString m_home;

private Q_SLOTS:
    void init()
    {
        resetSession();
        m_home = test::tempDir() + "/standalone_" + QString::number(++m_counter);
        QDir().mkpath(m_home + "/data");
        {
            auto mainDb = Db::open("standalone_make_main", DbParams::sqlite(m_home + "/data/tavk.db"));
            schema::create(*mainDb, schema::Target::Main);
            auto localDb = Db::open("standalone_make_local", DbParams::sqlite(m_home + "/data/local.db"));
            schema::create(*localDb, schema::Target::Local);
        }
        qputenv("TAVK_HOME", m_home.toLocal8Bit());
        session().gRunMode = "单机";
    }
    void cleanup() { qunsetenv("TAVK_HOME"); }

    void bothConnectionsSeeTheSameMasterTables()
    {
        DataModule dm;
        dm.DataModuleCreate();
        dm.main().exec("insert into 仓库资料 (仓库编号,仓库名字) values (2,'二号仓')");
        dm.local().exec("insert into 供货商资料 (编号,名称) values (2,'本地写入')");
        QCOMPARE(dm.local().scalar("select 仓库名字 from 仓库资料 where 仓库编号=2").toString(), QString("二号仓"));
        QCOMPARE(dm.main().scalar("select 名称 from 供货商资料 where 编号=2").toString(), QString("本地写入"));
        QCOMPARE(session().gMachineNo, 1);
    }

    void scratchLinesNeverMeetSavedLines()
    {
        DataModule dm;
        dm.DataModuleCreate();
        dm.main().exec("insert into 仓库盘点明细 (单号,商品编号,数量) values ('G01',1,5)");
        dm.main().exec("insert into 销售明细 (单号,商品编号,数量) values ('X01',1,2)");
        dm.ExecLocalSQL("insert into 仓库盘点明细 (单号,商品编号,数量) values ('G01',2,3)");

        // The screens read saved lines on Connection1 and scratch lines on
        // Connection2, by the same table name.
        QCOMPARE(column(dm.main(), "select 商品编号 from 仓库盘点明细"), QList<int>{1});
        QCOMPARE(column(dm.local(), "select 商品编号 from 仓库盘点明细"), QList<int>{2});

        dm.ClearScratchTable("仓库盘点明细");
        QCOMPARE(countOf(dm.local(), "select count(*) from 仓库盘点明细"), 0);
        QCOMPARE(column(dm.main(), "select 商品编号 from 仓库盘点明细"), QList<int>{1});

        // A line table with no scratch copy: refused, the saved lines stay.
        QVERIFY_THROWS_EXCEPTION(DbError, dm.ClearScratchTable("销售明细"));
        QCOMPARE(countOf(dm.main(), "select count(*) from 销售明细"), 1);
    }

    void saveGridToFile()
    {
        DataModule dm;
        test::TestDesktop desk;
        QStringList saved;
        auto proc = [&](DataGrid *, const QString &file, bool withFormat) {
            QVERIFY(withFormat);
            saved << file;
        };
        desk.fileDialogs().answerSave("/tmp/清单.xls").answerSave("");
        dm.SaveGridToFile("xls", "Excel文件(*.xls)|*.xls", "商品清单", nullptr, proc);
        dm.SaveGridToFile("xls", "Excel文件(*.xls)|*.xls", "商品清单", nullptr, proc);
        QCOMPARE(saved, QStringList{"/tmp/清单.xls"});
        const auto &req = desk.fileDialogs().calls().first().request;
        QCOMPARE(req.defaultSuffix, QString("xls"));
        QCOMPARE(req.filter, QString("Excel文件(*.xls)|*.xls"));
        QCOMPARE(req.fileName, QString("商品清单"));
    }

private:
    int m_counter = 0;
};

TAVK_DB_TEST_CLASS(DataModuleTest)
TAVK_TEST_CLASS(StandaloneDataModuleTest)
#include "data_module_test.moc"
