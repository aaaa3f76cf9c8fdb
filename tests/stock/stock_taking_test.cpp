// Stock-taking sheets and the collector's import: generating a sheet,
// entering counts, the update (stock set to the counts, one movement row
// per line, the stock still the sum of its movement rows), its one-time
// lock across workstations, and the collector's file turned into a sheet.
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/gbk.h"
#include "platform/more_rows.h"
#include "platform/print_device_fake.h"
#include "stock/collector_import_screen.h"
#include "stock/stock_taking.h"
#include "stock/stock_taking_screen.h"
#include "tests/common/printing_main_window.h"
#include "tests/common/document_fixture.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/test_values.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <atomic>
#include <optional>
#include <thread>

using namespace tavk;

namespace {

// Warehouses 1 (默认仓库) and 2 (二号库); employee 5 李四. Products (类别,
// 平均价, barcode): 1 螺丝 (五金, 2.5, 6901) stock 8 in 1; 2 螺母 (五金, 1,
// 6902) stock 0 in 1; 3 扳手 (工具, 10, 6903) stock -2 in 1 and 4 in 2;
// 4 旧钳子 (工具, disabled) stock 3 in 1; 5 胶带 (五金, no unit row) stock
// 6 in 1; 6 电线 (电料, 3, 6906) with no stock row. Main units 11..16
// (none for 5).
struct StockTakingFixture : test::DocumentDb {
    StockTakingFixture()
    {
        Session &s = session();
        s.gCompanyName = "宏图电脑";
        Db &d = *db;
        d.exec("insert into 仓库资料 (仓库编号,仓库名字) values (2,'二号库')");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',-1,0)");
        const char *products[][6] = {{"1", "螺丝", "五金", "2.5", "6901", "0"}, {"2", "螺母", "五金", "1", "6902", "0"},
                                     {"3", "扳手", "工具", "10", "6903", "0"},  {"4", "旧钳子", "工具", "4", "6904", "1"},
                                     {"5", "胶带", "五金", "1", "6905", "0"},   {"6", "电线", "电料", "3", "6906", "0"}};
        for (const auto &p : products)
            d.exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价,条形码,停用) values (:a,:b,:c,'个',:d,:e,:f)",
                   {{"a", p[0]}, {"b", p[1]}, {"c", p[2]}, {"d", Money::parse(p[3])->toVariant()}, {"e", p[4]},
                    {"f", QString(p[5]).toInt()}});
        for (int id : {1, 2, 3, 4, 6})
            d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (:a,:b,'个',1,1,1)",
                   {{"a", 10 + id}, {"b", id}});
        postStockMovements(d, {{"OPEN", 1, 1, QDate(2026, 12, 1), Money(8), Money(), "期初", Money()},
                               {"OPEN", 2, 1, QDate(2026, 12, 1), Money(), Money(), "期初", Money()},
                               {"OPEN", 3, 1, QDate(2026, 12, 1), Money(), Money(2), "期初", Money()},
                               {"OPEN", 3, 2, QDate(2026, 12, 1), Money(4), Money(), "期初", Money()},
                               {"OPEN", 4, 1, QDate(2026, 12, 1), Money(3), Money(), "期初", Money()},
                               {"OPEN", 5, 1, QDate(2026, 12, 1), Money(6), Money(), "期初", Money()}});
        dm.OpenAllLookups();
    }

    StockTakingActor actor() const
    {
        const Session &s = session();
        return {s.gOperatorName, s.gOperatorId, s.gMachineNo, s.gToday, QDateTime(s.gToday, QTime(9, 0)), s.gShopId};
    }
    Money stock(int product, int warehouse) { return warehouseStock(*db, product, warehouse); }
    // Σ(进数量 − 出数量) of every movement row of the product in the warehouse.
    Money movedSum(int product, int warehouse)
    {
        return money("select coalesce(sum(进数量-出数量),0) as n from 商品流通表 where 商品编号=:a and 进出仓=:b",
                     {{"a", product}, {"b", warehouse}});
    }
    QList<int> sheetProducts(const QString &no)
    {
        QList<int> out;
        const DbRows r = db->select("select 商品编号 from 仓库盘点明细 where 单号=:a order by 自动编号", {{"a", no}});
        for (const QVariantList &row : r.rows)
            out << row[0].toInt();
        return out;
    }
    void setCount(const QString &no, int product, const char *counted)
    {
        db->exec("update 仓库盘点明细 set 数量=:q where 单号=:a and 商品编号=:p",
                 {{"q", Money::parse(counted)->toVariant()}, {"a", no}, {"p", product}});
    }
    // The sheet's lines added up here, in Money: their count, Σ数量, Σ差价.
    SheetTotals recount(const QString &no)
    {
        SheetTotals t;
        const DbRows r = db->select("select 数量,现存数量,平均价 from 仓库盘点明细 where 单号=:a", {{"a", no}});
        for (const QVariantList &row : r.rows) {
            ++t.lines;
            t.quantity += Money::fromVariant(row[0]);
            t.difference += (Money::fromVariant(row[0]) - Money::fromVariant(row[1])) * Money::fromVariant(row[2]);
        }
        return t;
    }
    // The stock of every stock row equals the sum of its movement rows.
    bool stockIsItsMovements()
    {
        const DbRows r = db->select("select 商品编号,仓库编号,数量 from 仓库库存");
        for (const QVariantList &row : r.rows)
            if (Money::fromVariant(row[2]) != movedSum(row[0].toInt(), row[1].toInt()))
                return false;
        return true;
    }
};

QString stockTakingFile(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

}  // namespace

class StockTakingTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("stocktakinghome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Which stock rows a generated sheet takes: disabled products and those
    // without a main unit never; the category is contained in 类别; each
    // line starts counted as booked, in the order of 类别 and 品名.
    void generatedSheets()
    {
        StockTakingFixture f;
        // 螺丝 has more unit rows: a lower one that is not a main unit and a
        // second main unit; the sheet takes its first main unit (11), once.
        f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (9,1,'盒',1,100,0),(21,1,'只',1,1,1)");
        // Two products alike in everything the sheet orders by and copies
        // (工具, 垫片, cost 10, stock 4 in 二号库) are still two lines.
        for (int id : {7, 8}) {
            f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价,停用) values (:a,'垫片','工具','个',10,0)", {{"a", id}});
            f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (:a,:b,'个',1,1,1)",
                       {{"a", 10 + id}, {"b", id}});
            postStockMovements(*f.db, {{"OPEN", id, 2, QDate(2026, 12, 1), Money(4), Money(), "期初", Money()}});
        }
        // Fractions a float keeps inexactly (4.0013 in 二号库 is a float just
        // below it, 4.2 one that adds up with 4.0013 to no decimal).
        postStockMovements(*f.db, {{"FRAC", 7, 2, QDate(2026, 12, 1), *Money::parse("0.0013"), Money(), "期初", Money()},
                                   {"FRAC", 8, 2, QDate(2026, 12, 1), *Money::parse("0.2"), Money(), "期初", Money()}});
        struct Case {
            int warehouse;
            QString category;
            StockFilter filter;
            QList<int> products;
        };
        const QList<Case> cases = {
            {1, "", StockFilter::All, {1, 2, 3}},   // 五金 before 工具, 螺丝 before 螺母 (code order)
            {1, "五金", StockFilter::All, {1, 2}},
            {1, "", StockFilter::Positive, {1}},
            {1, "", StockFilter::Zero, {2}},
            {1, "", StockFilter::Negative, {3}},
            {2, "", StockFilter::All, {7, 8, 3}},  // 垫片 before 扳手
            {1, "没有这类", StockFilter::All, {}},
            {1, "%", StockFilter::All, {}},  // typed text, not a pattern
        };
        for (const Case &c : cases) {
            SheetTotals written{-1, Money(-1), Money(-1)};
            const QString no = generateStockTakingSheet(*f.db, {c.warehouse, c.category, c.filter}, f.actor(), &written);
            QVERIFY(no.startsWith("G03"));
            QCOMPARE(f.sheetProducts(no), c.products);
            // The totals the write hands back are those of the lines stored.
            const SheetTotals stored = f.recount(no);
            QCOMPARE(written.lines, stored.lines);
            QCOMPARE(written.quantity, stored.quantity);
            QCOMPARE(written.difference, stored.difference);
            QCOMPARE(f.count("select count(*) from 仓库盘点明细 where 单号=:a and 数量<>现存数量", {{"a", no}}), 0);
            QCOMPARE(f.count("select 更新 from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}), 0);
            QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0", {{"a", no}}), 1);
        }
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程 like '生成盘点单-%'"), int(cases.size()));
        // 现存数量 and 平均价 as they stood.
        const QString no = generateStockTakingSheet(*f.db, {1, "", StockFilter::All}, f.actor());
        QCOMPARE(f.money("select 现存数量 from 仓库盘点明细 where 单号=:a and 商品编号=3", {{"a", no}}), Money(-2));
        QCOMPARE(f.money("select 平均价 from 仓库盘点明细 where 单号=:a and 商品编号=1", {{"a", no}}), *Money::parse("2.5"));
        QCOMPARE(f.count("select 单位编号 from 仓库盘点明细 where 单号=:a and 商品编号=1", {{"a", no}}), 11);
    }

    // The same lines whichever way the server reads them: for a warehouse
    // holding a small share of a counted catalogue (looked up product by
    // product), a larger share (read through a work table) or most of it,
    // and for sheets made one after another in one transaction.
    void sheetLinesWhateverTheShareOfTheCatalogue()
    {
        StockTakingFixture f;
        const QList<int> lines = {1, 2, 3};
        QCOMPARE(f.sheetProducts(generateStockTakingSheet(*f.db, {1, "", StockFilter::All}, f.actor())), lines);
        // 200 products more, the first 20 stocked in 二号库 with names
        // falling as their codes rise, and the catalogue counted: warehouse
        // 1 holds a fortieth of it, 二号库 a tenth.
        QList<int> others;
        {
            Transaction tr(*f.db);
            for (int id = 100; id < 300; ++id) {
                f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价,停用) values (:a,:b,'其他','个',1,0)",
                           {{"a", id}, {"b", QStringLiteral("别的%1").arg(999 - id)}});
                if (id >= 120)
                    continue;
                f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (:a,:a,'个',1,1,1)",
                           {{"a", id}});
                f.db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (:a,2,:q)",
                           {{"a", id}, {"q", (*Money::parse("0.0013") + Money(id)).toVariant()}});
                others.prepend(id);
            }
            // The warehouse's rules read the shared way too: 100 has a
            // lower unit row that is no main unit and a second main unit
            // (its line takes 100), 101 no main unit, 102 is disabled.
            f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (50,100,'盒',1,10,0),"
                       "(400,100,'只',1,1,1)");
            f.db->exec("update 商品价格 set 默认单位=0 where 编号=101");
            f.db->exec("update 商品资料 set 停用=1 where 商品编号=102");
            others.removeOne(101);
            others.removeOne(102);
            tr.commit();
        }
        f.db->execScript("ANALYZE;");
        Transaction tr(*f.db);
        SheetTotals written;
        const QString small = generateStockTakingSheet(*f.db, {1, "", StockFilter::All}, f.actor());
        const QString share = generateStockTakingSheet(*f.db, {2, "其他", StockFilter::All}, f.actor(), &written);
        const QString again = generateStockTakingSheet(*f.db, {2, "", StockFilter::Positive}, f.actor());
        tr.commit();
        QCOMPARE(f.sheetProducts(small), lines);
        QCOMPARE(f.sheetProducts(share), others);
        QCOMPARE(f.count("select 单位编号 from 仓库盘点明细 where 单号=:a and 商品编号=100", {{"a", share}}), 100);
        const SheetTotals stored = f.recount(share);
        QCOMPARE(written.lines, stored.lines);
        QCOMPARE(written.quantity, stored.quantity);
        QCOMPARE(f.sheetProducts(again).size(), others.size() + 1);  // 扳手 too
        // A warehouse holding most of the catalogue.
        f.db->exec("delete from 商品资料 where 商品编号>=120");
        f.db->execScript("ANALYZE;");
        QCOMPARE(f.sheetProducts(generateStockTakingSheet(*f.db, {2, "其他", StockFilter::All}, f.actor())), others);
    }

    // The update sets each listed product's stock to its count through one
    // movement row (counted in, booked out); others keep theirs; the sheet
    // is marked, dated today and then refused a second time. A sale between
    // generating and updating is in the booked figure, and a recount later
    // still leaves the stock the sum of its movement rows.
    void updateAfterCountsSalesAndRecount()
    {
        StockTakingFixture f;
        const QString no = generateStockTakingSheet(*f.db, {1, "五金", StockFilter::All}, f.actor());
        f.setCount(no, 1, "5");  // booked 8
        f.setCount(no, 2, "4");  // booked 0
        // Sold after the sheet was made: 螺丝 booked 7 when the update runs.
        postStockMovements(*f.db, {{"X1", 1, 1, QDate(2026, 12, 13), Money(), Money(1), "销售出仓", Money(3)}});
        QCOMPARE(updateStockFromSheet(*f.db, no, QDate(2026, 12, 12), f.actor()), SheetUpdate::Updated);
        QCOMPARE(f.stock(1, 1), Money(5));
        QCOMPARE(f.stock(2, 1), Money(4));
        QCOMPARE(f.stock(3, 1), Money(-2));  // not on the sheet
        QCOMPARE(f.stock(3, 2), Money(4));
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=1"), Money(5));
        const DbRows m = f.db->select("select 商品编号,进数量,出数量,类型,价格,日期,进出仓 from 商品流通表 where 单号=:a "
                                      "order by 商品编号",
                                      {{"a", no}});
        QCOMPARE(m.size(), 2);
        QCOMPARE(Money::fromVariant(m.value(0, "进数量")), Money(5));
        QCOMPARE(Money::fromVariant(m.value(0, "出数量")), Money(7));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::stockTaking()});
        QCOMPARE(Money::fromVariant(m.value(0, "价格")), *Money::parse("2.5"));
        QVERIFY(m.value(0, "日期").toString().startsWith("2026-12-12"));
        QCOMPARE(Money::fromVariant(m.value(1, "出数量")), Money(0));
        // The sheet shows what the update replaced: 5 − 7 at 2.50, 4 − 0 at 1.
        QCOMPARE(f.money("select 现存数量 from 仓库盘点明细 where 单号=:a and 商品编号=1", {{"a", no}}), Money(7));
        QCOMPARE(f.money("select 盈亏金额 from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}), Money(-1));
        QVERIFY(f.db->scalar("select 盘点日期 from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}).toString().startsWith("2026-12-13"));
        QCOMPARE(f.count("select 更新 from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}), 1);
        QVERIFY(f.stockIsItsMovements());

        // Nothing changes on a second update.
        QCOMPARE(updateStockFromSheet(*f.db, no, QDate(2026, 12, 13), f.actor()), SheetUpdate::AlreadyUpdated);
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a", {{"a", no}}), 2);

        // More sales, then a recount of the whole warehouse.
        postStockMovements(*f.db, {{"X2", 1, 1, QDate(2026, 12, 13), Money(), Money(2), "销售出仓", Money(3)},
                                   {"X2", 3, 1, QDate(2026, 12, 13), Money(), Money(1), "销售出仓", Money(3)}});
        const QString again = generateStockTakingSheet(*f.db, {1, "", StockFilter::All}, f.actor());
        f.setCount(again, 3, "0");
        QCOMPARE(updateStockFromSheet(*f.db, again, QDate(2026, 12, 13), f.actor()), SheetUpdate::Updated);
        QCOMPARE(f.stock(1, 1), Money(3));
        QCOMPARE(f.stock(3, 1), Money(0));
        QVERIFY(f.stockIsItsMovements());

        // A sheet without lines is refused and stays open.
        const QString empty = generateStockTakingSheet(*f.db, {1, "没有这类", StockFilter::All}, f.actor());
        QCOMPARE(updateStockFromSheet(*f.db, empty, QDate(2026, 12, 13), f.actor()), SheetUpdate::NoLines);
        QCOMPARE(f.count("select 更新 from 仓库盘点主表 where 盘点单号=:a", {{"a", empty}}), 0);
    }

    // A sheet of some hundred products, many sold after it was made: each
    // line keeps the stock its count replaced, the gain or loss is theirs,
    // and every product's total is the sum of its stock rows (the writes
    // go many lines and products per statement).
    void updateOfALargeSheet()
    {
        StockTakingFixture f;
        Db &d = *f.db;
        d.exec("insert into 仓库资料 (仓库编号,仓库名字) values (3,'大库')");
        const int count = 600;
        QVector<QVariantList> products, units;
        QVector<StockMovement> opening;
        for (int i = 0; i < count; ++i) {
            const int id = 100 + i;
            products.append({id, QStringLiteral("货%1").arg(id), QStringLiteral("杂货"), Money(i % 7 + 1).toVariant(), 0});
            units.append({1000 + id, id, QStringLiteral("个"), 1, 1, 1});
            opening.append({"OPEN", id, 3, QDate(2026, 12, 1), Money(i % 13), Money(), "期初", Money()});
            if (i % 4 == 0)  // stock elsewhere too
                opening.append({"OPEN", id, 2, QDate(2026, 12, 1), Money(2), Money(), "期初", Money()});
        }
        d.insertRows("商品资料", {"商品编号", "品名", "类别", "平均价", "停用"}, products);
        d.insertRows("商品价格", {"编号", "商品编号", "单位", "销售价", "比例", "默认单位"}, units);
        postStockMovements(d, opening);
        const QString no = generateStockTakingSheet(d, {3, "", StockFilter::All}, f.actor());
        QCOMPARE(f.sheetProducts(no).size(), count);
        d.exec("update 仓库盘点明细 set 数量=5 where 单号=:a", {{"a", no}});
        // Sold since: every third product, 1 or 2 each.
        QVector<StockMovement> sales;
        for (int i = 0; i < count; i += 3)
            sales.append({"X9", 100 + i, 3, QDate(2026, 12, 13), Money(), Money(1 + i % 2), "销售出仓", Money(3)});
        postStockMovements(d, sales);
        QCOMPARE(updateStockFromSheet(d, no, QDate(2026, 12, 13), f.actor()), SheetUpdate::Updated);

        Money total;
        const DbRows lines = d.select("select 商品编号,数量,现存数量,平均价 from 仓库盘点明细 where 单号=:a order by 自动编号",
                                      {{"a", no}});
        QCOMPARE(lines.size(), count);
        for (const QVariantList &l : lines.rows) {
            const int i = l[0].toInt() - 100;
            const Money booked = Money(i % 13) - (i % 3 == 0 ? Money(1 + i % 2) : Money());
            QCOMPARE(Money::fromVariant(l[2]), booked);
            QCOMPARE(f.stock(l[0].toInt(), 3), Money(5));
            total += (Money(5) - booked) * Money::fromVariant(l[3]);
        }
        QCOMPARE(f.money("select 盈亏金额 from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}), total);
        QCOMPARE(f.count("select count(*) from 商品资料 p where 现有库存<>(select coalesce(sum(数量),0) from 仓库库存 k "
                         "where k.商品编号=p.商品编号)"),
                 0);
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=100"), Money(7));
        QVERIFY(f.stockIsItsMovements());
    }

    // Two workstations update one sheet at the same moment: the second
    // waits for the first and then finds it updated; a sale saved while the
    // update holds the rows lands after it. (PostgreSQL: two sessions.)
    void twoUpdatesAtOnce()
    {
        StockTakingFixture f;
        if (!f.db->isPostgres())
            QSKIP("two sessions waiting on each other's row locks: PostgreSQL");
        const QString no = generateStockTakingSheet(*f.db, {1, "五金", StockFilter::All}, f.actor());
        f.setCount(no, 1, "5");
        const DbParams params = f.db->params();
        const StockTakingActor actor = f.actor();
        std::atomic<int> other{-1};
        std::atomic<bool> saleDone{false};
        {
            std::optional<Transaction> tx(std::in_place, *f.db);
            std::thread second, sale;
            // On a failed check: end the transaction first, so the others
            // can finish and be joined.
            auto joinAll = qScopeGuard([&] {
                tx.reset();
                if (second.joinable())
                    second.join();
                if (sale.joinable())
                    sale.join();
            });
            QCOMPARE(updateStockFromSheet(*f.db, no, QDate(2026, 12, 13), actor), SheetUpdate::Updated);
            second = std::thread([&] {
                try {
                    auto db2 = Db::open(QStringLiteral("stocktaking-second"), params);
                    other = int(updateStockFromSheet(*db2, no, QDate(2026, 12, 13), actor));
                } catch (const std::exception &) {
                    other = -2;
                }
            });
            sale = std::thread([&] {
                try {
                    auto db3 = Db::open(QStringLiteral("stocktaking-sale"), params);
                    postStockMovements(*db3,
                                       {{"X9", 1, 1, QDate(2026, 12, 13), Money(), Money(1), "销售出仓", Money(3)}});
                    saleDone = true;
                } catch (const std::exception &) {
                }
            });
            // Both wait on the rows this update holds (the activity view is
            // read afresh each time: inside a transaction it is kept).
            auto waiting = [&] {
                f.db->scalar("select pg_stat_clear_snapshot()");
                return f.count("select count(*) from pg_stat_activity where datname=current_database() "
                               "and wait_event_type='Lock'");
            };
            QDeadlineTimer limit(30000);
            while (waiting() < 2 && !limit.hasExpired())
                QThread::msleep(20);
            QCOMPARE(waiting(), 2);
            QCOMPARE(other.load(), -1);
            QVERIFY(!saleDone.load());
            tx->commit();
        }
        QCOMPARE(other.load(), int(SheetUpdate::AlreadyUpdated));
        QVERIFY(saleDone.load());
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a", {{"a", no}}), 2);
        QCOMPARE(f.stock(1, 1), Money(4));  // counted 5, then the sale of 1
        QVERIFY(f.stockIsItsMovements());
    }

    // A sheet on the screen shows its stored lines as they are: every line
    // in entry order with its product's name and category, its unit, the
    // counts and the difference, and the totals of all lines. Showing a
    // sheet reads its lines once, and the units' names with them (a rename
    // after that read does not reach this sheet).
    void sheetShownAsStored()
    {
        struct CountingScreen : StockTakingScreen {
            Db *renameUnits = nullptr;
            int bound = 0;
            void declareLineFields(DataSet &lines, bool editing) override
            {
                StockTakingScreen::declareLineFields(lines, editing);
                if (!editing)
                    ++bound;
            }
            void openBrowsingLines(DataSet &lines, const QString &no) override
            {
                StockTakingScreen::openBrowsingLines(lines, no);
                if (renameUnits)
                    renameUnits->exec("update 商品价格 set 单位=单位||'改'");
            }
        };
        test::TestDesktop desk;
        StockTakingFixture f;
        f.db->exec("update 商品价格 set 单位='单位'||商品编号");
        f.db->exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (6,1,0)");
        struct Case {
            QString warehouse;
            QString category;
            int filter;
            const char *counted;  // 数量 of every line after generating
            int lines;
        };
        const QList<Case> cases = {
            {"默认仓库", "", 0, "7", 4},    // 五金 (螺丝, 螺母), 工具 (扳手), 电料 (电线)
            {"默认仓库", "五金", 0, "0", 2},
            {"默认仓库", "", 1, "3.5", 1},
            {"默认仓库", "", 3, "1", 1},
            {"二号库", "", 0, "9", 1},
            {"默认仓库", "没有这类", 0, "1", 0},
        };
        CountingScreen w;
        w.show();
        for (const Case &c : cases) {
            w.c1->setCurrentIndex(w.c1->findText(c.warehouse));
            w.c2->setCurrentText(c.category);
            w.c4->setCurrentIndex(c.filter);
            desk.messages().expectQuestion("是否生成盘点单", true);
            w.RzToolButton1Click();
            const QString no = w.currentNumber();
            f.db->exec("update 仓库盘点明细 set 数量=:q where 单号=:a", {{"q", Money::parse(c.counted)->toVariant()}, {"a", no}});
            w.bound = 0;
            w.renameUnits = f.db.get();
            w.showDocument(no);
            w.renameUnits = nullptr;
            f.db->exec("update 商品价格 set 单位='单位'||商品编号");
            QCOMPARE(w.bound, 1);

            const DbRows want = f.db->select(
                "select m.商品编号,p.类别,p.品名,m.数量,u.单位,m.现存数量,m.平均价 from 仓库盘点明细 m "
                "join 商品资料 p on p.商品编号=m.商品编号 left join 商品价格 u on u.编号=m.单位编号 "
                "where m.单号=:a order by m.自动编号",
                {{"a", no}});
            DataSet *l = w.lineQuery();
            QCOMPARE(l->recordCount(), c.lines);
            QCOMPARE(want.size(), c.lines);
            Money quantity, difference;
            l->first();
            for (int r = 0; r < want.size(); ++r, l->next()) {
                const QVariantList &row = want.rows[r];
                QCOMPARE(l->value("商品编号").toInt(), row[0].toInt());
                QCOMPARE(l->value("商品类别").toString(), row[1].toString());
                QCOMPARE(l->value("品名").toString(), row[2].toString());
                QCOMPARE(Money::fromVariant(l->value("数量")), Money::fromVariant(row[3]));
                QCOMPARE(l->value("单位").toString(), row[4].toString());
                QCOMPARE(Money::fromVariant(l->value("现存数量")), Money::fromVariant(row[5]));
                QCOMPARE(Money::fromVariant(l->value("平均价")), Money::fromVariant(row[6]));
                const Money diff = (Money::fromVariant(row[3]) - Money::fromVariant(row[5])) * Money::fromVariant(row[6]);
                QCOMPARE(Money::fromVariant(l->value("差价")), diff);
                quantity += Money::fromVariant(row[3]);
                difference += diff;
            }
            QCOMPARE(w.lineGrid->footerText(0), QString::number(c.lines));
            QCOMPARE(Money::parse(w.lineGrid->footerText(3)).value_or(Money()), quantity);
            QCOMPARE(Money::parse(w.lineGrid->footerText(7)).value_or(Money()), difference);
            QCOMPARE(Money::parse(w.m1->text().remove("￥")).value_or(Money()), difference);
        }
    }

    // The screen: generating from the warehouse list, completing the
    // sheet (the counting employee), entering counts (a product again
    // replaces its count; one without a stock row gets a row of 0 at once),
    // the difference shown, the update with its questions, then the lock.
    void screenSheetToUpdate()
    {
        test::TestDesktop desk;
        StockTakingFixture f;
        StockTakingScreen w;
        w.show();
        // Generation needs a warehouse.
        desk.messages().expectInformation("请选择盘点仓库!");
        w.RzToolButton1Click();
        w.c1->setCurrentIndex(w.c1->findText("默认仓库"));
        w.c1Change();
        QCOMPARE(w.c2->count(), 2);  // 五金, 工具: the categories stocked there
        w.c2->setCurrentText("五金");
        desk.messages().expectQuestion("是否生成盘点单？【仓库-默认仓库】【商品类别=五金】【全部库存】", true);
        w.RzToolButton1Click();
        const QString no = w.currentNumber();
        QVERIFY(no.startsWith("G03"));
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        QCOMPARE(w.headerQuery()->recordCount(), 1);

        // A generated sheet has no counting employee yet.
        desk.messages().expectInformation("请先修改单据并录入经手人员~！");
        w.gxpicClick();

        w.ModifyButtonClick();
        QVERIFY(!w.d1->isEnabled());
        w.headerQuery()->setValue("点算员工", 5);
        DataSet *l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 1));
        l->edit();
        l->setValue("数量", 5);
        l->post();
        QCOMPARE(Money::fromVariant(l->value("差价")), *Money::parse("-7.5"));
        // 电线 has no stock row in the warehouse: counted twice, the second
        // count stands; its row of 0 is there at once.
        auto enter = [&](int product, const QString &qty) {
            w.e_proname->clear();
            w.E_tm->setText(QString::number(product));
            w.e_proname->setText(f.db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
            w.e_quantity->setText(qty);
            w.BposClick();
        };
        enter(6, "2");
        QCOMPARE(f.count("select count(*) from 仓库库存 where 商品编号=6 and 仓库编号=1"), 1);
        enter(6, "3");
        QCOMPARE(l->recordCount(), 3);
        QVERIFY(l->locate("商品编号", 6));
        QCOMPARE(Money::fromVariant(l->value("数量")), Money(3));
        QCOMPARE(Money::fromVariant(l->value("现存数量")), Money(0));
        // A negative count typed into the grid is refused at the save.
        QVERIFY(l->locate("商品编号", 2));
        l->edit();
        l->setValue("数量", -1);
        l->post();
        desk.messages().expectInformation("第2行的盘点数量必须是不小于0的数字");
        w.AddButtonClick();
        QVERIFY(w.isEditing());
        l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 2));
        l->edit();
        l->setValue("数量", 1);
        l->post();
        QCOMPARE(w.m1->text(), QString("￥2.50"));  // −7.50 + 1.00 + 9.00
        desk.messages().expectQuestion("是否修改盘点单!", true).expectInformation("盘点单修改成功");
        w.AddButtonClick();
        QVERIFY(!w.isEditing());
        QCOMPARE(f.money("select 盈亏金额 from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}), *Money::parse("2.5"));
        QCOMPARE(f.stock(1, 1), Money(8));  // saving moves no stock

        // The sheet was counted yesterday: the extra question, then the
        // confirmation; the movement rows carry yesterday.
        test::DocumentDb::setToday(QDate(2026, 12, 14));
        desk.messages()
            .expectQuestion("盘点日期和现在日期不相同，是否仍然执行更新操作？", true)
            .expectQuestion("是否更新-默认仓库-库存系统数量？", true)
            .expectInformation("已成功更新库存");
        w.gxpicClick();
        QCOMPARE(f.stock(1, 1), Money(5));
        QCOMPARE(f.stock(2, 1), Money(1));
        QCOMPARE(f.stock(6, 1), Money(3));
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a and 日期>=:d", {{"a", no}, {"d", "2026-12-14"}}), 0);
        QVERIFY(w.isUpdated());
        QCOMPARE(w.gxpic->text(), QString("库存已更新"));
        QVERIFY(f.stockIsItsMovements());

        // Locked now.
        desk.messages().expectInformation("本单库存已更新，请新增盘点单~！");
        w.gxpicClick();
        desk.messages().expectInformation("本单已更新库存,不能更改或删除,!");
        w.ModifyButtonClick();
        QVERIFY(!w.isEditing());
        desk.messages().expectInformation("本单已更新库存,不能更改或删除,!");
        w.DeleteButtonClick();
        QCOMPARE(f.count("select count(*) from 仓库盘点主表 where 盘点单号=:a", {{"a", no}}), 1);
    }

    // A sheet entered by hand: choosing the warehouse it already has keeps
    // the counted lines; another one asks first, and only a Yes empties them.
    void screenWarehouseChangeWhileAdding()
    {
        test::TestDesktop desk;
        StockTakingFixture f;
        StockTakingScreen w;
        w.show();
        w.AddButtonClick();
        QVERIFY(w.isEditing());
        test::chooseItem(w.d1, "默认仓库");
        w.E_tm->setText("1");
        w.e_proname->setText("螺丝");
        w.e_quantity->setText("5");
        w.BposClick();
        DataSet *l = w.lineQuery();
        QCOMPARE(l->recordCount(), 1);

        test::chooseItem(w.d1, "默认仓库");
        QCOMPARE(l->recordCount(), 1);

        const QString ask = "更换盘点仓库将清空已录入的盘点明细，是否继续？";
        desk.messages().expectQuestion(ask, false);
        test::chooseItem(w.d1, "二号库");
        QCOMPARE(l->recordCount(), 1);
        QCOMPARE(w.headerQuery()->value("盘点仓库").toInt(), 1);
        QCOMPARE(w.d1->currentText(), QString("默认仓库"));

        desk.messages().expectQuestion(ask, true);
        test::chooseItem(w.d1, "二号库");
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        QCOMPARE(w.headerQuery()->value("盘点仓库").toInt(), 2);
        w.ModifyButtonClick();  // 取消
        QVERIFY(!w.isEditing());
    }

    // A new sheet has no warehouse yet: typing a product is stopped at once,
    // with no search run, and the warehouse box is next. With one chosen the
    // hits show their unit and book stock.
    void screenTypingNeedsTheWarehouseFirst()
    {
        test::TestDesktop desk;
        StockTakingFixture f;
        StockTakingScreen w;
        w.show();
        QApplication::setActiveWindow(&w);
        w.AddButtonClick();
        QCOMPARE(w.headerQuery()->value("盘点仓库").toInt(), 0);
        w.E_tm->setFocus();
        desk.messages().expectInformation("请先选择盘点仓库~！");
        QTest::keyClicks(w.E_tm, "1");
        QCOMPARE(desk.messages().pending(), 0);
        QVERIFY(w.g3->isHidden());
        QVERIFY(w.d1->hasFocus());

        test::chooseItem(w.d1, "默认仓库");
        w.E_tm->clear();
        w.E_tm->setFocus();
        test::typeText(w.E_tm, "螺");
        QVERIFY(w.g3->isVisible());
        QStringList captions;
        for (int c = 0; c < w.g3->model()->columnCount(); ++c)
            captions << w.g3->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"编号", "品名", "类别", "单位", "现库存"}));
        w.ModifyButtonClick();  // 取消
    }

    // A sheet of many lines is shown a piece at a time in entry order:
    // meanwhile the footer, the total and the print are those of every
    // line; scrolled to the end it holds every line as a whole read gives
    // them, and modifying it edits every line.
    void aLongSheetReadInPieces()
    {
        test::TestDesktop desk;
        StockTakingFixture f;
        for (int id = 7; id <= 16; ++id) {
            f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价,停用) values (:a,:b,'杂货','个',:c,0)",
                       {{"a", id}, {"b", QString("货%1").arg(id)}, {"c", Money::parse(QString("%1.25").arg(id))->toVariant()}});
            f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (:a,:b,'个',1,1,1)",
                       {{"a", 10 + id}, {"b", id}});
            postStockMovements(*f.db, {{"OPEN", id, 1, QDate(2026, 12, 1), Money(id), Money(), "期初", Money()}});
        }
        const QString no = generateStockTakingSheet(*f.db, {1, "", StockFilter::All}, f.actor());
        // Counts off the books by a line's own amount, some below.
        f.db->exec("update 仓库盘点明细 set 数量=现存数量+(商品编号%4)-1.5 where 单号=:a and 商品编号<>2", {{"a", no}});
        const DbRows want = f.db->select("select 商品编号,数量,现存数量,平均价 from 仓库盘点明细 where 单号=:a order by 自动编号",
                                         {{"a", no}});
        QVERIFY(want.size() > 10);
        Money quantity, difference;
        QList<int> order;
        for (const QVariantList &row : want.rows) {
            order << row[0].toInt();
            quantity += Money::fromVariant(row[1]);
            difference += (Money::fromVariant(row[1]) - Money::fromVariant(row[2])) * Money::fromVariant(row[3]);
        }
        QVERIFY(!difference.isZero());
        const BrowsingLinePieces kept = browsingLinePieces();
        browsingLinePieces() = {5, 3};
        auto restore = qScopeGuard([kept] { browsingLinePieces() = kept; });

        test::PrintingMainWindow printing;
        MainWindow &mainfrm = printing.window;
        auto device = printing.device;
        StockTakingScreen w;
        w.show();
        auto showsEveryLinesTotals = [&] {
            QCOMPARE(w.lineGrid->footerText(0), QString::number(want.size()));
            QCOMPARE(Money::parse(w.lineGrid->footerText(3)).value_or(Money()), quantity);
            QCOMPARE(Money::parse(w.lineGrid->footerText(7)).value_or(Money()), difference.rounded(2));
            QCOMPARE(Money::parse(w.m1->text().remove("￥").remove(",")).value_or(Money()), difference.rounded(2));
            QVERIFY(mainfrm.s2()->text().endsWith(QString::number(want.size())));
        };
        auto linesInOrder = [&w] {
            QList<int> shown;
            DataSet *l = w.lineQuery();
            for (int r = 0; r < l->recordCount(); ++r)
                shown << l->valueAt(r, l->fieldIndex("商品编号")).toInt();
            return shown;
        };

        w.showDocument(no);
        QCOMPARE(w.lineQuery()->recordCount(), 5);
        QCOMPARE(linesInOrder(), order.mid(0, 5));
        showsEveryLinesTotals();

        // The print takes every line, in order.
        w.M1Click();
        QCOMPARE(device->jobs.size(), qsizetype(1));
        QCOMPARE(device->jobs[0].job.datasets[0].data->rowCount(), int(want.size()));
        QCOMPARE(linesInOrder(), order);
        showsEveryLinesTotals();

        // Shown again and scrolled to the end, a piece at a time.
        w.showDocument(no);
        QCOMPARE(w.lineQuery()->recordCount(), 5);
        readMoreRows(*w.lineQuery());
        QCOMPARE(w.lineQuery()->recordCount(), 8);
        showsEveryLinesTotals();
        readAllRows(*w.lineQuery());
        QCOMPARE(linesInOrder(), order);
        DataSet *l = w.lineQuery();
        for (int r = 0; r < want.size(); ++r) {
            QCOMPARE(Money::fromVariant(l->valueAt(r, l->fieldIndex("数量"))), Money::fromVariant(want.rows[r][1]));
            QVERIFY(!l->valueAt(r, l->fieldIndex("品名")).toString().isEmpty());
        }
        showsEveryLinesTotals();

        // Modifying edits every line.
        w.showDocument(no);
        w.ModifyButtonClick();
        QCOMPARE(w.lineQuery()->recordCount(), int(want.size()));
        QCOMPARE(linesInOrder(), order);
        showsEveryLinesTotals();
        w.ModifyButtonClick();  // 取消

        // Generated on the screen, a sheet shows the totals its write handed
        // back, those of every line; shown again later, those of its lines
        // as they then stand.
        auto showsStoredTotals = [&](const QString &sheet) {
            const SheetTotals stored = f.recount(sheet);
            QVERIFY(stored.lines > 5);
            QCOMPARE(w.lineQuery()->recordCount(), 5);
            QCOMPARE(w.lineGrid->footerText(0), QString::number(stored.lines));
            QCOMPARE(Money::parse(w.lineGrid->footerText(3)).value_or(Money()), stored.quantity);
            QCOMPARE(Money::parse(w.lineGrid->footerText(7)).value_or(Money()), stored.difference.rounded(2));
            QVERIFY(mainfrm.s2()->text().endsWith(QString::number(stored.lines)));
            QVERIFY(mainfrm.s3()->text().endsWith(stored.quantity.toPlainString()));
        };
        w.c1->setCurrentIndex(w.c1->findText("默认仓库"));
        desk.messages().expectQuestion("是否生成盘点单", true);
        w.RzToolButton1Click();
        const QString made = w.currentNumber();
        QVERIFY(made != no);
        showsStoredTotals(made);
        f.db->exec("update 仓库盘点明细 set 数量=数量+0.5 where 单号=:a", {{"a", made}});
        w.showDocument(made);
        showsStoredTotals(made);
    }

    // The sheet's print hands the shipped template what it names.
    void screenPrintsTheSheet()
    {
        test::TestDesktop desk;
        StockTakingFixture f;
        const QString no = generateStockTakingSheet(*f.db, {1, "", StockFilter::All}, f.actor());
        f.db->exec("update 仓库盘点主表 set 点算员工=5 where 盘点单号=:a", {{"a", no}});
        test::PrintingMainWindow printing;
        auto device = printing.device;
        StockTakingScreen w;
        w.show();
        w.showDocument(no);
        w.M2Click();
        w.M1Click();
        QCOMPARE(device->jobs.size(), qsizetype(2));
        TAVK_VERIFY_SHIPPED_TEMPLATE("仓库盘点明细表", device->jobs[0].job);
        TAVK_VERIFY_SHIPPED_TEMPLATE("仓库盘点表", device->jobs[1].job);
        const PrintJob &job = device->jobs[0].job;
        QCOMPARE(job.datasets.size(), qsizetype(1));
        QCOMPARE(job.datasets[0].name, QString("仓库盘点明细"));
        QCOMPARE(job.datasets[0].data->rowCount(), 3);
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("盘点单号"), no);
        QCOMPARE(vars.value("点算员工"), QString("李四"));
        QCOMPARE(vars.value("标题"), QString("宏图电脑仓库盘点明细表"));
    }

    // The collector's file, line by line: field 0 is the barcode, a second
    // field must be a number; refused files name why.
    void collectorFileLines()
    {
        struct Case {
            QByteArray bytes;
            QStringList barcodes;  // "barcode=count"
            QString error;
        };
        const QList<Case> cases = {
            {"A~5\r\nA\r\nB~1~x\r\n", {"A=2", "B=1"}, {}},
            {"A\n\nB\n   \nA~0\n", {"A=2", "B=1"}, {}},
            {toGbk(u"6901~1\r\n条码甲\r\n"), {"6901=1", "条码甲=1"}, {}},
            {"", {}, {}},
            {"A~5\nB~x\n", {}, "第2行"},
            {"A~-1\n", {}, "第1行"},
            {QByteArray("A\0B\n", 4), {}, "不是盘点机生成的文本文件"},
            {QByteArray("\x81\x20\n"), {}, "不是盘点机生成的文本文件"},
            {"A~nan\n", {}, "第1行"},
            {"A~1\nB~inf\n", {}, "第2行"},
            {"A~1\nB~-INF\n", {}, "第2行"},
            {QByteArray("A\xFF\n"), {}, "不是盘点机生成的文本文件"},
            {QByteArray("A\x80\n"), {}, "不是盘点机生成的文本文件"},
            {toGbk(u"条码甲\nB") + QByteArray("\xB0"), {}, "不是盘点机生成的文本文件"},
        };
        for (const Case &c : cases) {
            const CollectorParse p = parseCollectorFile(c.bytes);
            QStringList got;
            for (const CollectorScan &s : p.scans)
                got << s.barcode + "=" + QString::number(s.count);
            QCOMPARE(got, c.barcodes);
            QVERIFY2(c.error.isEmpty() ? p.error.isEmpty() : p.error.contains(c.error), qPrintable(p.error));
        }
    }

    // A file of mixed lines through the screen: unknown barcodes and a
    // product without a unit are counted in the question and left out; a
    // recognised product without a stock row gets one of 0; one import
    // makes one sheet; another warehouse drops the import.
    void collectorScreenMakesASheet()
    {
        test::TestDesktop desk;
        StockTakingFixture f;
        QTemporaryDir dir;
        const QString good = stockTakingFile(dir, "scan.txt", "6901~1\r\n6901~2\r\n6906\r\n9999~1\r\n6905\r\n8888\r\n6901\r\n");
        const QString bad = stockTakingFile(dir, "bad.txt", "6901~1\r\n6906~abc\r\n");
        CollectorImportScreen w;
        w.show();
        QCOMPARE(w.f1->count(), 2);
        desk.messages().expectInformation("请先选择仓库！");
        w.b2Click();
        w.f1->setCurrentIndex(w.f1->findText("默认仓库"));
        w.f1CloseUp();
        desk.messages().expectInformation("请先采集数据，导入数据后才能生成盘点单据~！");
        w.b3Click();

        desk.fileDialogs().answerOpen(bad);
        desk.messages().expectInformation("盘点文件第2行的数量“abc”不是有效数字");
        w.b2Click();
        QVERIFY(w.preparedLines().isEmpty());
        QCOMPARE(f.count("select count(*) from 仓库库存 where 商品编号=6"), 0);

        desk.fileDialogs().answerOpen(good);
        w.b2Click();
        QCOMPARE(w.preparedLines().size(), 5);
        QCOMPARE(w.invalidCount(), 3);  // 9999, 8888, 6905 (no unit)
        QCOMPARE(w.barcodes->recordCount(), 5);
        QCOMPARE(w.preparedLines().last().productId, 0);  // unknown ones last
        QCOMPARE(f.count("select count(*) from 仓库库存 where 商品编号=6 and 仓库编号=1"), 1);
        QVERIFY(w.lines->locate("条形码", "6901"));
        QCOMPARE(Money::fromVariant(w.lines->value("数量")), Money(3));
        QCOMPARE(Money::fromVariant(w.lines->value("现存数量")), Money(8));

        desk.messages().expectQuestion("是否自动生成盘点单？盘点仓库：默认仓库 无效商品：3 项", true);
        desk.messages().expectInformation("自动生成盘点单 G03");
        w.b3Click();
        const QString no = f.db->scalar("select 盘点单号 from 仓库盘点主表").toString();
        QCOMPARE(f.sheetProducts(no).size(), 2);
        QCOMPARE(f.money("select 数量 from 仓库盘点明细 where 商品编号=1"), Money(3));
        QCOMPARE(f.money("select 现存数量 from 仓库盘点明细 where 商品编号=6"), Money(0));
        QCOMPARE(f.count("select 更新 from 仓库盘点主表"), 0);
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0", {{"a", no}}), 1);
        // Generating again needs a new import.
        desk.messages().expectInformation("请先采集数据，导入数据后才能生成盘点单据~！");
        w.b3Click();
        QCOMPARE(f.count("select count(*) from 仓库盘点主表"), 1);

        // Another warehouse drops the import.
        desk.fileDialogs().answerOpen(good);
        w.b2Click();
        w.f1->setCurrentIndex(w.f1->findText("二号库"));
        w.f1CloseUp();
        desk.messages().expectInformation("请先采集数据，导入数据后才能生成盘点单据~！");
        w.b3Click();
    }
};

TAVK_DB_TEST_CLASS(StockTakingTest)
#include "stock_taking_test.moc"
