#include "core/services/sales_figures.h"

#include <functional>

namespace tavk {

namespace {

// One level of the kept figures: its table, the period a date falls in
// (SQLite keeps date-times as ISO text, so the period's first day is cut
// from the text, as a date parameter is bound; the all-time levels have no
// period) and whether it is kept per customer. A level's rows are recounted
// from the level before it of the same kind; the first of each kind from
// the lines.
struct SalesFiguresLevel {
    const char *table;
    const char *sqlitePeriod;
    const char *postgresPeriod;
    bool perCustomer;
};

const SalesFiguresLevel kSalesFiguresLevels[] = {
    {"商品销售日汇总", "substr(%1, 1, 10)", "date_trunc('day', %1)", false},
    {"商品销售月汇总", "substr(%1, 1, 8) || '01'", "date_trunc('month', %1)", false},
    {"商品销售年汇总", "substr(%1, 1, 5) || '01-01'", "date_trunc('year', %1)", false},
    {"商品销售总汇总", nullptr, nullptr, false},
    {"商品客户销售月汇总", "substr(%1, 1, 8) || '01'", "date_trunc('month', %1)", true},
    {"商品客户销售年汇总", "substr(%1, 1, 5) || '01-01'", "date_trunc('year', %1)", true},
    {"商品客户销售总汇总", nullptr, nullptr, true},
};

QString levelTable(const SalesFiguresLevel &level) { return QString::fromUtf8(level.table); }

// The level's key in the order of its unique index (the rows are grouped
// in that order, so a recount adds to the index in its own order).
QStringList levelKey(const SalesFiguresLevel &level)
{
    QStringList key = level.perCustomer ? QStringList{QStringLiteral("客户编号"), QStringLiteral("日期"), QStringLiteral("商品编号"),
                                                      QStringLiteral("单位编号"), QStringLiteral("shopid")}
                                        : QStringList{QStringLiteral("日期"), QStringLiteral("商品编号"), QStringLiteral("单位编号"),
                                                      QStringLiteral("销售仓库"), QStringLiteral("销售员"), QStringLiteral("shopid")};
    if (!level.sqlitePeriod)
        key.removeOne(QStringLiteral("日期"));
    return key;
}

// The key's parts as the select computes them: the date becomes the
// level's period of dateColumn; other columns come from column(name).
QString keyExpressions(const Db &db, const SalesFiguresLevel &level, const QString &dateColumn,
                       const std::function<QString(const QString &)> &column)
{
    QStringList out;
    for (const QString &name : levelKey(level))
        out << (name == QStringLiteral("日期")
                    ? QString::fromUtf8(db.isPostgres() ? level.postgresPeriod : level.sqlitePeriod).arg(dateColumn)
                    : column(name));
    return out.join(QStringLiteral(", "));
}

QString insertInto(const SalesFiguresLevel &level)
{
    return QStringLiteral("insert into %1 (%2, 数量, 金额, 行数) ").arg(levelTable(level), levelKey(level).join(QStringLiteral(", ")));
}

// The lines grouped as the level keeps them, each figure times sign and
// rounded to the column's scale (SQLite adds in binary floating point).
// The key's parts that may be missing count as 0, so that one key is one
// row (a unique index lets NULLs repeat); a bill without a customer counts
// in no level per customer.
QString linesGrouped(const Db &db, const SalesFiguresLevel &level, const QString &where, int sign)
{
    const QString key = keyExpressions(db, level, QStringLiteral("h.销售日期"), [](const QString &name) {
        if (name == QStringLiteral("客户编号"))
            return QStringLiteral("h.客户编号");
        if (name == QStringLiteral("商品编号"))
            return QStringLiteral("d.商品编号");
        if (name == QStringLiteral("单位编号"))
            return QStringLiteral("coalesce(d.单位编号, 0)");
        return QStringLiteral("coalesce(h.%1, 0)").arg(name);
    });
    return QStringLiteral("select %1, round(sum(d.数量) * %2, 4), round(sum(d.数量 * d.商品价格) * %2, 6), count(*) * %2 "
                          "from 销售明细 d join 销售主表 h on h.销售单号 = d.单号 "
                          "where h.销售日期 is not null and d.商品编号 is not null %4%3 group by %1")
        .arg(key, sign < 0 ? QStringLiteral("-1") : QStringLiteral("1"), where,
             level.perCustomer ? QStringLiteral("and h.客户编号 is not null ") : QString());
}

// The finer level's rows summed into the coarser level's.
QString finerGrouped(const Db &db, const SalesFiguresLevel &level, const SalesFiguresLevel &finer)
{
    const QString key = keyExpressions(db, level, QStringLiteral("日期"), [](const QString &name) { return name; });
    return QStringLiteral("select %1, round(sum(数量), 4), round(sum(金额), 6), sum(行数) from %2 where 行数 <> 0 group by %1")
        .arg(key, levelTable(finer));
}

}  // namespace

const QStringList &salesFiguresTables()
{
    static const QStringList tables = [] {
        QStringList t;
        for (const SalesFiguresLevel &level : kSalesFiguresLevels)
            t << levelTable(level);
        return t;
    }();
    return tables;
}

void keepSalesFigures(Db &db, const QString &billNo, int sign)
{
    // Two workstations adding to one key at once: the upsert takes the
    // row's lock (PostgreSQL) or runs under the one writer (SQLite), so
    // neither addition is lost. Amounts are rounded to the column's scale
    // because SQLite adds in binary floating point.
    for (const SalesFiguresLevel &level : kSalesFiguresLevels) {
        const QString table = levelTable(level);
        db.exec(insertInto(level) + linesGrouped(db, level, QStringLiteral("and d.单号 = :no"), sign) +
                    QStringLiteral(" on conflict (%1) do update set "
                                   "数量 = round(%2.数量 + excluded.数量, 4), "
                                   "金额 = round(%2.金额 + excluded.金额, 6), "
                                   "行数 = %2.行数 + excluded.行数")
                        .arg(levelKey(level).join(QStringLiteral(", ")), table),
                {{QStringLiteral("no"), billNo}});
    }
}

int rebuildSalesFigures(Db &db)
{
    Transaction tr(db);
    for (const QString &table : salesFiguresTables())
        db.exec(QStringLiteral("delete from ") + table);
    // The days, and the customers' months, from the lines; each coarser
    // level from the one below it of its kind, which has fewer rows than
    // the lines.
    for (int i = 0; i < int(std::size(kSalesFiguresLevels)); ++i) {
        const SalesFiguresLevel &level = kSalesFiguresLevels[i];
        const bool fromLines = i == 0 || kSalesFiguresLevels[i - 1].perCustomer != level.perCustomer;
        db.exec(insertInto(level) + (fromLines ? linesGrouped(db, level, QString(), 1) : finerGrouped(db, level, kSalesFiguresLevels[i - 1])));
    }
    const int rows = db.scalar(QStringLiteral("select count(*) as n from 商品销售日汇总")).toInt();
    tr.commit();
    return rows;
}

namespace {

// Whether a dated sale lies outside the range: two index probes, made once
// per select, so the levels read agree with the lines of this very read.
// The test sits in a one-row table each level is joined to, that row
// before the level's rows: a level the range does not use is then never
// read (as a plain condition, each of its rows would be read and tested).
const QString kOutsideTheRange = QStringLiteral("exists (select 1 from 销售主表 o where o.销售日期 < :a) or "
                                                "exists (select 1 from 销售主表 o where o.销售日期 >= :b)");

// The rows of the all-time level when no sale lies outside the range, else
// the range's whole years, then its whole months outside those: columns
// (ending in "from (select 1 as k where "), tables of the levels, and a
// condition every level's rows (y) meet, or none.
QString keptLevels(const QString &columns, const char *allTime, const char *years, const char *months, const QString &rowTest)
{
    auto span = [&](const char *table, const char *from, const char *to) {
        return QStringLiteral(" union all ") + columns + kOutsideTheRange + QStringLiteral(") g cross join ") + QString::fromUtf8(table) +
               QStringLiteral(" y where y.日期 >= :%1 and y.日期 < :%2").arg(QLatin1String(from), QLatin1String(to)) +
               (rowTest.isEmpty() ? QString() : QStringLiteral(" and ") + rowTest);
    };
    return columns + QStringLiteral("not (") + kOutsideTheRange + QStringLiteral(")) g cross join ") + QString::fromUtf8(allTime) +
           QStringLiteral(" y") + (rowTest.isEmpty() ? QString() : QStringLiteral(" where ") + rowTest) + span(years, "ya", "yb") +
           span(months, "ma", "ya") + span(months, "yb", "mb");
}

}  // namespace

QString salesFiguresSource()
{
    const QString columns = QStringLiteral("select y.商品编号,y.单位编号,y.数量,y.金额,y.行数,y.shopid,y.销售仓库,y.销售员 from (select 1 as k where ");
    auto days = [&](const char *from, const char *to) {
        return QStringLiteral(" union all ") + columns + kOutsideTheRange +
               QStringLiteral(") g cross join 商品销售日汇总 y where y.日期 >= :%1 and y.日期 < :%2").arg(QLatin1String(from), QLatin1String(to));
    };
    return QLatin1Char('(') + keptLevels(columns, "商品销售总汇总", "商品销售年汇总", "商品销售月汇总", QString()) + days("a", "ma") +
           days("mb", "b") + QLatin1Char(')');
}

QString salesFiguresCustomerSource(const QString &customerIds)
{
    // The test goes into every part: a condition on the union would be
    // tried on every kept row (SQLite does not carry it into the parts),
    // while inside each part it reaches the customer's rows by the key.
    const QString columns = QStringLiteral("select y.商品编号,y.单位编号,y.数量,y.金额,y.行数,y.shopid,y.客户编号 from (select 1 as k where ");
    auto days = [&](const char *from, const char *to) {
        return QStringLiteral(" union all select l.商品编号,coalesce(l.单位编号,0),l.数量,l.数量 * l.商品价格,1,h.shopid,h.客户编号 "
                              "from (select 1 as k where ") +
               kOutsideTheRange +
               QStringLiteral(") g cross join 销售主表 h join 销售明细 l on l.单号 = h.销售单号 "
                              "where h.销售日期 >= :%1 and h.销售日期 < :%2 and l.商品编号 is not null and h.客户编号 in (%3)")
                   .arg(QLatin1String(from), QLatin1String(to), customerIds);
    };
    return QLatin1Char('(') +
           keptLevels(columns, "商品客户销售总汇总", "商品客户销售年汇总", "商品客户销售月汇总",
                      QStringLiteral("y.客户编号 in (%1)").arg(customerIds)) +
           days("a", "ma") + days("mb", "b") + QLatin1Char(')');
}

QList<QPair<QString, QDate>> salesFiguresSpans(const QDate &from, const QDate &to)
{
    const QDate end = to.addDays(1);
    QDate ma = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    QDate mb(end.year(), end.month(), 1);
    if (ma >= mb)
        ma = mb = end;  // no whole month: days only
    QDate ya = ma.dayOfYear() == 1 ? ma : QDate(ma.year() + 1, 1, 1);
    QDate yb(mb.year(), 1, 1);
    if (ya >= yb)
        ya = yb = mb;  // no whole year: months and days only
    return {{QStringLiteral("ma"), ma}, {QStringLiteral("mb"), mb}, {QStringLiteral("ya"), ya}, {QStringLiteral("yb"), yb}};
}

}  // namespace tavk
