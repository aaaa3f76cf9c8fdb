// The sales figures kept per day, month, year and over all time, and per
// customer, month, year and over all time: after any mix of saves, changes
// and deletes through the sales bill writer every level equals a recount of
// the lines, the rebuild command counts the same, and two workstations
// selling the same product in the same month both count.
#include "core/services/sales_figures.h"
#include "core/services/session.h"
#include "sales/sales_bill_writer.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"
#include "tests/common/write_race.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace tavk;
using test::M;

namespace {

// Two products sold by the piece, a third also by the box of 12 (unit 30),
// two warehouses and two customers; stock may go negative, so no stock is
// needed.
struct SalesFiguresFixture : test::DocumentDb {
    test::TestDesktop desk;

    SalesFiguresFixture()
    {
        session().gAllowNegativeStock = 1;
        Db &d = *db;
        test::insertRows<test::CustomerRow>(d, {{.id = 101, .name = "老王商店", .card = 0}, {.id = 102, .name = "小李超市", .card = 0}});
        test::insertRows<test::WarehouseRow>(d, {{.id = 2, .name = "门店仓"}});  // warehouse 1 is a system row
        using test::ProductRow;
        test::insertRows<ProductRow>(
            d, {{.id = 1, .name = "可口可乐", .unit = "瓶", .units = {{.unit = "瓶", .price = M("10")}}},
                {.id = 2, .name = "雪碧", .unit = "瓶", .units = {{.unit = "瓶", .price = M("4")}}},
                {.id = 3, .name = "矿泉水", .unit = "瓶",
                 .units = {{.unit = "瓶", .price = M("2")},
                           {.id = 30, .unit = "箱", .price = M("20"), .ratio = Money(12), .main = false}}}});
    }

    static SalesBillHeader header(const QString &no, const char *day, int warehouse, int salesperson, int customer = 101)
    {
        SalesBillHeader h;
        h.no = no;
        h.entryDate = QString::fromLatin1(day);
        h.saleDate = QString::fromLatin1(day);
        h.customerId = customer;
        h.warehouseId = warehouse;
        h.salespersonId = salesperson;
        h.issuedBy = QStringLiteral("张三");
        return h;
    }
    static SalesBillLine line(int product, const char *qty, const char *price, int unit = 0)
    {
        SalesBillLine l;
        l.productId = product;
        l.unitId = unit;
        l.quantity = M(qty);
        l.price = M(price);
        l.cost = M("1");
        return l;
    }
};

QDate figuresDay(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// level period | branch | warehouse | salesperson | product | unit →
// quantity, amount, lines; the level is 日, 月, 年 or 总 and the period its
// first day (none for 总). The levels per customer (客月, 客年, 客总) have
// the customer in the warehouse's place and no salesperson (0).
using SalesFigures = QMap<QString, QString>;

const struct {
    const char *name;
    const char *table;
    int period;  // 0 day, 1 month, 2 year, 3 none
    bool perCustomer;
} kFiguresLevels[] = {
    {"日", "商品销售日汇总", 0, false},     {"月", "商品销售月汇总", 1, false},     {"年", "商品销售年汇总", 2, false},
    {"总", "商品销售总汇总", 3, false},     {"客月", "商品客户销售月汇总", 1, true}, {"客年", "商品客户销售年汇总", 2, true},
    {"客总", "商品客户销售总汇总", 3, true},
};

QString figuresPeriod(int level, const QDate &day)
{
    switch (kFiguresLevels[level].period) {
    case 0: return day.toString(Qt::ISODate);
    case 1: return QDate(day.year(), day.month(), 1).toString(Qt::ISODate);
    case 2: return QDate(day.year(), 1, 1).toString(Qt::ISODate);
    default: return QString();
    }
}

// who: the warehouse, or the customer for a level per customer.
QString figuresKey(int level, const QVariant &day, const QVariant &shop, const QVariant &who, const QVariant &salesperson,
                   const QVariant &product, const QVariant &unit)
{
    return QStringLiteral("%1 %2|%3|%4|%5|%6|%7")
        .arg(QString::fromUtf8(kFiguresLevels[level].name), figuresPeriod(level, figuresDay(day)))
        .arg(shop.toInt())
        .arg(who.toInt())
        .arg(kFiguresLevels[level].perCustomer ? 0 : salesperson.toInt())
        .arg(product.toInt())
        .arg(unit.toInt());
}

// Every line counted again, in Money, from the lines and their headers.
SalesFigures salesFiguresRecount(Db &db)
{
    struct Sum {
        Money quantity, amount;
        int lines = 0;
    };
    QMap<QString, Sum> sums;
    const DbRows r = db.select(QStringLiteral("select h.销售日期,h.shopid,h.销售仓库,h.销售员,d.商品编号,d.单位编号,d.数量,d.商品价格,"
                                              "h.客户编号 from 销售明细 d join 销售主表 h on h.销售单号=d.单号"));
    for (const QVariantList &row : r.rows) {
        const bool dated = !row[0].isNull();
        for (int level = 0; level < int(std::size(kFiguresLevels)); ++level) {
            // A bill without a customer counts in no level per customer.
            const bool perCustomer = kFiguresLevels[level].perCustomer;
            if (perCustomer && row[8].isNull())
                continue;
            const QString key = figuresKey(level, row[0], row[1], perCustomer ? row[8] : row[2], row[3], row[4], row[5]);
            // A bill without a date counts on no day, and so nowhere.
            Sum &s = sums[dated ? key : QStringLiteral("undated ") + key];
            const Money q = Money::fromVariant(row[6]);
            s.quantity += q;
            s.amount += q * Money::fromVariant(row[7]);
            ++s.lines;
        }
    }
    SalesFigures out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out[it.key()] = QStringLiteral("%1 %2 %3").arg(it->quantity.toPlainString(), it->amount.toPlainString()).arg(it->lines);
    return out;
}

// The kept rows that still count; a row whose lines were all taken back
// must hold nothing.
SalesFigures salesFiguresKept(Db &db)
{
    SalesFigures out;
    for (int level = 0; level < int(std::size(kFiguresLevels)); ++level) {
        const bool allTime = kFiguresLevels[level].period == 3;
        const DbRows r = db.select(QStringLiteral("select %1,shopid,%2,商品编号,单位编号,数量,金额,行数 from %3")
                                       .arg(allTime ? QStringLiteral("null") : QStringLiteral("日期"),
                                            kFiguresLevels[level].perCustomer ? QStringLiteral("客户编号,0") : QStringLiteral("销售仓库,销售员"),
                                            QString::fromUtf8(kFiguresLevels[level].table)));
        for (const QVariantList &row : r.rows) {
            const Money quantity = Money::fromVariant(row[6]), amount = Money::fromVariant(row[7]);
            const int lines = row[8].toInt();
            const QString key = figuresKey(level, allTime ? QVariant(QDate(2000, 1, 1)) : row[0], row[1], row[2], row[3],
                                           row[4], row[5]);
            if (lines == 0) {
                if (!quantity.isZero() || !amount.isZero())
                    out[key + QStringLiteral(" empty key holds ") + quantity.toPlainString()] = amount.toPlainString();
                continue;
            }
            out[key] = QStringLiteral("%1 %2 %3").arg(quantity.toPlainString(), amount.toPlainString()).arg(lines);
        }
    }
    return out;
}

using FiguresCase = void (*)(SalesFiguresFixture &, SalesBillWriter &);
using SFF = SalesFiguresFixture;

// A: 12-13, 主仓, salesperson 5; the first product twice, boxes of the third.
QString salesFiguresSaveA(SalesBillWriter &w, const QString &savedNo = {})
{
    return w.save(SFF::header(QStringLiteral("X03202612130001"), "2026-12-13", 1, 5),
                  {SFF::line(1, "4", "10"), SFF::line(3, "2", "20", 30), SFF::line(1, "1", "9.5")}, savedNo);
}
// C: the same day, warehouse and salesperson as A, the same product.
QString salesFiguresSaveC(SalesBillWriter &w) { return w.save(SFF::header(QStringLiteral("X03202612130002"), "2026-12-13", 1, 5), {SFF::line(1, "2", "10.25")}); }

const struct {
    const char *name;
    FiguresCase run;
} kFiguresCases[] = {
    {"new bills on two days, two warehouses, salespeople and customers, a box unit",
     [](SFF &, SalesBillWriter &w) {
         salesFiguresSaveA(w);
         w.save(SFF::header(QStringLiteral("X03202612120001"), "2026-12-12", 2, 6, 102), {SFF::line(1, "3", "10.25"), SFF::line(2, "1.5", "4")});
         salesFiguresSaveC(w);
     }},
    {"a change hands a bill to the other customer across a year's edge and back; a delete of one customer's bill",
     [](SFF &, SalesBillWriter &w) {
         const QString a = salesFiguresSaveA(w);
         const QString b = w.save(SFF::header(QStringLiteral("X03202612130003"), "2026-12-13", 1, 5, 102), {SFF::line(1, "2", "10")});
         w.save(SFF::header(a, "2027-01-02", 1, 5, 102), {SFF::line(1, "4", "10"), SFF::line(3, "1", "20", 30)}, a);
         w.save(SFF::header(a, "2026-12-30", 1, 5, 101), {SFF::line(1, "1", "10")}, a);
         w.remove(b);
     }},
    {"a change moves a bill to another day, warehouse and salesperson and drops a line",
     [](SFF &, SalesBillWriter &w) {
         const QString a = salesFiguresSaveA(w);
         salesFiguresSaveC(w);
         w.save(SFF::header(a, "2026-12-11", 2, 6), {SFF::line(2, "5", "4")}, a);
     }},
    {"a change on the same day edits quantities and prices",
     [](SFF &, SalesBillWriter &w) {
         const QString a = salesFiguresSaveA(w);
         w.save(SFF::header(a, "2026-12-13", 1, 5), {SFF::line(1, "7", "11"), SFF::line(3, "1", "20", 30)}, a);
     }},
    {"a delete takes its bill back and leaves the other's",
     [](SFF &, SalesBillWriter &w) {
         const QString a = salesFiguresSaveA(w);
         salesFiguresSaveC(w);
         w.remove(a);
     }},
    {"changes move bills across a month's and a year's edge and back",
     [](SFF &, SalesBillWriter &w) {
         const QString a = salesFiguresSaveA(w);
         salesFiguresSaveC(w);
         const QString b = w.save(SFF::header(QStringLiteral("X03202611300001"), "2026-11-30", 1, 5), {SFF::line(1, "1", "10")});
         w.save(SFF::header(a, "2027-01-01", 1, 5), {SFF::line(1, "4", "10"), SFF::line(2, "1", "4")}, a);
         w.save(SFF::header(b, "2026-12-31", 1, 5), {SFF::line(1, "2", "10.5")}, b);
         w.save(SFF::header(a, "2026-12-01", 1, 5), {SFF::line(1, "4", "10")}, a);
         w.remove(b);
     }},
    {"everything deleted",
     [](SFF &, SalesBillWriter &w) {
         const QString a = salesFiguresSaveA(w);
         const QString c = salesFiguresSaveC(w);
         w.remove(c);
         w.remove(a);
     }},
};

}  // namespace

class SalesFiguresTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptFiguresEqualARecount_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kFiguresCases)); ++i)
            QTest::newRow(kFiguresCases[i].name) << i;
    }
    void keptFiguresEqualARecount()
    {
        QFETCH(int, index);
        SalesFiguresFixture f;
        SalesBillWriter writer(*f.db);
        kFiguresCases[index].run(f, writer);
        const SalesFigures lines = salesFiguresRecount(*f.db);
        QCOMPARE(salesFiguresKept(*f.db), lines);
        // The rebuild command counts the same.
        rebuildSalesFigures(*f.db);
        QCOMPARE(salesFiguresKept(*f.db), lines);
    }

    // A data file made before the figures were kept, or lines written past
    // the writers: the rebuild counts them all.
    void rebuildCountsLinesWrittenPastTheWriters()
    {
        SalesFiguresFixture f;
        Db &db = *f.db;
        SalesBillWriter writer(db);
        salesFiguresSaveA(writer);
        db.exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售仓库,销售员,shopid) values "
                "('X-IMPORT','2026-12-13 18:45:00',101,1,5,2),('X-NODATE',null,101,1,5,1),"
                "('X-NOCUST','2026-12-14 09:00:00',null,1,5,1)");
        db.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格) values "
                "('X-IMPORT',1,0,3,10),('X-IMPORT',2,null,1,4),('X-NODATE',1,0,9,9),('X-NOBILL',1,0,8,8),('X-NOCUST',2,0,2,4)");
        for (const auto &level : kFiguresLevels)
            db.exec(QStringLiteral("delete from ") + QString::fromUtf8(level.table));
        QCOMPARE(rebuildSalesFigures(db), 5);
        SalesFigures lines = salesFiguresRecount(db);
        // A bill without a date counts on no day.
        for (auto it = lines.begin(); it != lines.end();)
            it = it.key().startsWith(QLatin1String("undated")) ? lines.erase(it) : std::next(it);
        QCOMPARE(salesFiguresKept(db), lines);
        QCOMPARE(salesFiguresKept(db).value(QStringLiteral("日 2026-12-13|2|1|5|2|0")), QStringLiteral("1 4 1"));
        QCOMPARE(salesFiguresKept(db).value(QStringLiteral("总 |2|1|5|2|0")), QStringLiteral("1 4 1"));
        QCOMPARE(salesFiguresKept(db).value(QStringLiteral("客总 |2|101|0|2|0")), QStringLiteral("1 4 1"));
        // A bill without a customer counts for all customers only.
        QCOMPARE(salesFiguresKept(db).value(QStringLiteral("总 |1|1|5|2|0")), QStringLiteral("2 8 1"));
        QVERIFY(!salesFiguresKept(db).contains(QStringLiteral("客总 |1|0|0|2|0")));
        // Taking the imported bill back leaves A's figures only.
        keepSalesFigures(db, QStringLiteral("X-IMPORT"), -1);
        keepSalesFigures(db, QStringLiteral("X-NOCUST"), -1);
        db.exec("delete from 销售明细 where 单号 in ('X-IMPORT','X-NODATE','X-NOBILL','X-NOCUST')");
        QCOMPARE(salesFiguresKept(db), salesFiguresRecount(db));
    }

    // A range reads the fewest rows its whole periods give, or a period's
    // less those outside the range: one bill a day, each a key of its own
    // day and month (two of June 2025, one of July, one of January 2026,
    // two of March), one key a year and one over all time. A customer's
    // reads the same, its days from the lines (one a bill); another
    // customer's reads nothing. The lines of the rows read, added and
    // taken away, are the range's.
    void aRangeReadsItsCoarsestRows_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("rows");
        QTest::newRow("every date: the all-time row") << QDate(2025, 1, 1) << QDate(2026, 12, 31) << 1;
        QTest::newRow("from the first sale to the last: all time") << QDate(2025, 6, 10) << QDate(2026, 3, 2) << 1;
        QTest::newRow("all but the first sale: a year, a month, a day") << QDate(2025, 6, 11) << QDate(2026, 12, 31) << 3;
        QTest::newRow("a whole month: its row") << QDate(2025, 6, 1) << QDate(2025, 6, 30) << 1;
        QTest::newRow("half a month and a month") << QDate(2025, 6, 15) << QDate(2025, 7, 31) << 2;
        QTest::newRow("days inside a month") << QDate(2026, 3, 1) << QDate(2026, 3, 5) << 2;
        // A year or month less what lies outside the range, where that
        // reads less than the range's own months and days.
        QTest::newRow("a month but its last day: the month less that day") << QDate(2026, 3, 1) << QDate(2026, 3, 30) << 1;
        QTest::newRow("eleven months: the year less January") << QDate(2025, 2, 1) << QDate(2025, 12, 31) << 1;
        QTest::newRow("a year from its 16th day: the year less a day's sale") << QDate(2026, 1, 16) << QDate(2026, 12, 31) << 2;
        QTest::newRow("half a year: its own months") << QDate(2025, 7, 1) << QDate(2025, 12, 31) << 1;
        QTest::newRow("a whole year and two days of the next") << QDate(2025, 1, 1) << QDate(2026, 3, 1) << 3;
        QTest::newRow("no sale") << QDate(2025, 8, 1) << QDate(2025, 12, 31) << 0;
    }
    void aRangeReadsItsCoarsestRows()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, rows);
        SalesFiguresFixture f;
        SalesBillWriter w(*f.db);
        int n = 0;
        for (const char *day : {"2025-06-10", "2025-06-20", "2025-07-05", "2026-01-15", "2026-03-01", "2026-03-02"})
            w.save(SFF::header(QStringLiteral("X0320250000%1").arg(++n), day, 1, 5), {SFF::line(1, "1", "10")});
        DbParamList params = {{QStringLiteral("a"), from}, {QStringLiteral("b"), to.addDays(1)}};
        for (const auto &[name, day] : salesFiguresSpans(from, to))
            params.append({name, day});
        const int rangeLines = f.count(QStringLiteral("select count(*) from 销售主表 where 销售日期 >= '%1' and 销售日期 < '%2'")
                                           .arg(from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)));
        const struct {
            QString source;
            int rows, lines;
        } reads[] = {{salesFiguresSource(), rows, rangeLines},
                     {salesFiguresCustomerSource(QStringLiteral("select 101")), rows, rangeLines},
                     {salesFiguresCustomerSource(QStringLiteral("select 102")), 0, 0}};
        for (const auto &r : reads) {
            const DbRows read = f.db->select(
                QStringLiteral("select count(*) as n, coalesce(sum(x.行数), 0) as lines from ") + r.source + QStringLiteral(" x"), params);
            QCOMPARE(read.value(0, QStringLiteral("n")).toInt(), r.rows);
            // ... and those rows hold the range's lines, each once.
            QCOMPARE(read.value(0, QStringLiteral("lines")).toInt(), r.lines);
        }
    }

    // A customer's kept figures, over years, months and all time, are read
    // from the index that carries them after the key: summing thousands of
    // customers' rows never reads the table's rows themselves.
    void aCustomersFiguresAreReadFromTheirIndexAlone()
    {
        SalesFiguresFixture f;
        if (!f.db->isSqlite())
            QSKIP("the plan is SQLite's; the server chooses its own");
        SalesBillWriter w(*f.db);
        w.save(SFF::header(QStringLiteral("X03202506100001"), "2025-06-10", 1, 5), {SFF::line(1, "1", "10")});
        w.save(SFF::header(QStringLiteral("X03202603020001"), "2026-03-02", 1, 5), {SFF::line(1, "2", "10")});
        const QString source = salesFiguresCustomerSource(QStringLiteral("select 101"));
        const QDate from(2025, 6, 1), to(2026, 3, 31);
        DbParamList params = {{QStringLiteral("a"), from}, {QStringLiteral("b"), to.addDays(1)}};
        for (const auto &[name, day] : salesFiguresSpans(from, to))
            params.append({name, day});
        const QString plan = [&] {
            QString text;
            for (const QVariantList &r :
                 f.db->select(QStringLiteral("explain query plan select d.商品编号,d.单位编号,d.数量,d.金额,d.行数 from ") + source +
                              QStringLiteral(" d"), params)
                     .rows)
                text += r.value(r.size() - 1).toString() + QLatin1Char('\n');
            return text;
        }();
        for (const char *table : {"商品客户销售总汇总", "商品客户销售年汇总", "商品客户销售月汇总"}) {
            QVERIFY2(plan.contains(QRegularExpression(QStringLiteral("SEARCH y USING COVERING INDEX ix_%1_\\d+ \\(客户编号=\\?")
                                                          .arg(QString::fromUtf8(table)))),
                     qPrintable(plan));
        }
        QVERIFY2(!plan.contains(QRegularExpression(QStringLiteral("(SCAN|SEARCH) y USING INDEX"))), qPrintable(plan));
    }

    // The bounds chosen: a range over most of a year takes the year less
    // its months and days outside the range, at either end; a short one
    // its own months.
    void aRangeOverMostOfAYearTakesTheYearLessTheRest_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("ya");
        QTest::addColumn<QDate>("yb");
        QTest::addColumn<QDate>("ma");
        QTest::addColumn<QDate>("mb");
        QTest::newRow("22 months and a year: three years less January and December")
            << QDate(2021, 2, 1) << QDate(2023, 11, 30) << QDate(2021, 1, 1) << QDate(2024, 1, 1) << QDate(2021, 2, 1) << QDate(2023, 12, 1);
        QTest::newRow("10 months and 21 days: the year less January and days at both ends")
            << QDate(2021, 2, 15) << QDate(2021, 12, 20) << QDate(2021, 1, 1) << QDate(2022, 1, 1) << QDate(2021, 2, 1) << QDate(2022, 1, 1);
        QTest::newRow("three months: their own") << QDate(2021, 3, 1) << QDate(2021, 5, 31) << QDate(2021, 6, 1) << QDate(2021, 6, 1)
                                                 << QDate(2021, 3, 1) << QDate(2021, 6, 1);
    }
    void aRangeOverMostOfAYearTakesTheYearLessTheRest()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, ya);
        QFETCH(QDate, yb);
        QFETCH(QDate, ma);
        QFETCH(QDate, mb);
        QMap<QString, QDate> got;
        for (const auto &[name, day] : salesFiguresSpans(from, to))
            got.insert(name, day);
        QCOMPARE(got, (QMap<QString, QDate>{{QStringLiteral("ya"), ya}, {QStringLiteral("yb"), yb}, {QStringLiteral("ma"), ma}, {QStringLiteral("mb"), mb}}));
    }

    // Two workstations sell the same product from the same warehouse in the
    // same month at once, one on the day of an earlier bill: both count on
    // the shared day, month, year and all-time keys.
    void twoWorkstationsSellingTheSameProductBothCount()
    {
        SalesFiguresFixture f;
        Db &db = *f.db;
        SalesBillWriter(db).save(SFF::header(QStringLiteral("X03202612130009"), "2026-12-13", 1, 5), {SFF::line(1, "1", "10")});
        const test::WriteRace race = test::raceWrites(
            db,
            [](Db &on) {
                SalesBillWriter(on).save(SFF::header(QStringLiteral("X03202612130001"), "2026-12-13", 1, 5),
                                         {SFF::line(1, "2", "10")});
            },
            [](Db &on) {
                SalesBillWriter(on).save(SFF::header(QStringLiteral("X03202612200002"), "2026-12-20", 1, 5),
                                         {SFF::line(1, "3", "10")});
            },
            test::refusedBy<SalesBillRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY2(race.saved, qPrintable(race.refusal));
        QCOMPARE(f.count("select count(*) from 销售主表"), 3);
        QCOMPARE(salesFiguresKept(db), salesFiguresRecount(db));
        const SalesFigures kept = salesFiguresKept(db);
        QCOMPARE(kept.value(QStringLiteral("日 2026-12-13|1|1|5|1|0")), QStringLiteral("3 30 2"));
        QCOMPARE(kept.value(QStringLiteral("月 2026-12-01|1|1|5|1|0")), QStringLiteral("6 60 3"));
        QCOMPARE(kept.value(QStringLiteral("年 2026-01-01|1|1|5|1|0")), QStringLiteral("6 60 3"));
        QCOMPARE(kept.value(QStringLiteral("总 |1|1|5|1|0")), QStringLiteral("6 60 3"));
    }
};

TAVK_DB_TEST_CLASS(SalesFiguresTest)
#include "sales_figures_test.moc"
