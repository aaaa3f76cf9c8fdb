#include "core/services/sales_figures.h"

namespace tavk {

namespace {

// One level of the kept figures: its table and the period a date falls in
// (SQLite keeps date-times as ISO text, so the period's first day is cut
// from the text, as a date parameter is bound). The all-time level has no
// period.
struct SalesFiguresLevel {
    const char *table;
    const char *sqlitePeriod;
    const char *postgresPeriod;
};

const SalesFiguresLevel kSalesFiguresLevels[] = {
    {"商品销售日汇总", "substr(%1, 1, 10)", "date_trunc('day', %1)"},
    {"商品销售月汇总", "substr(%1, 1, 8) || '01'", "date_trunc('month', %1)"},
    {"商品销售年汇总", "substr(%1, 1, 5) || '01-01'", "date_trunc('year', %1)"},
    {"商品销售总汇总", nullptr, nullptr},
};

QString levelTable(const SalesFiguresLevel &level) { return QString::fromUtf8(level.table); }

// The level's period of the date column, with its comma; nothing for the
// all-time level.
QString periodOf(const Db &db, const SalesFiguresLevel &level, const QString &column)
{
    if (!level.sqlitePeriod)
        return QString();
    return QString::fromUtf8(db.isPostgres() ? level.postgresPeriod : level.sqlitePeriod).arg(column) + QStringLiteral(", ");
}

const QString kSalesFiguresKey = QStringLiteral("商品编号, 单位编号, 销售仓库, 销售员, shopid");

QString insertInto(const SalesFiguresLevel &level)
{
    return QStringLiteral("insert into %1 (%2shopid, 销售仓库, 销售员, 商品编号, 单位编号, 数量, 金额, 行数) ")
        .arg(levelTable(level), level.sqlitePeriod ? QStringLiteral("日期, ") : QString());
}

// The lines grouped as the level keeps them, each figure times sign and
// rounded to the column's scale (SQLite adds in binary floating point).
// The key's parts that may be missing count as 0, so that one key is one
// row (a unique index lets NULLs repeat).
QString linesGrouped(const Db &db, const SalesFiguresLevel &level, const QString &where, int sign)
{
    const QString period = periodOf(db, level, QStringLiteral("h.销售日期"));
    return QStringLiteral("select %1coalesce(h.shopid, 0), coalesce(h.销售仓库, 0), coalesce(h.销售员, 0), "
                          "d.商品编号, coalesce(d.单位编号, 0), "
                          "round(sum(d.数量) * %2, 4), round(sum(d.数量 * d.商品价格) * %2, 6), count(*) * %2 "
                          "from 销售明细 d join 销售主表 h on h.销售单号 = d.单号 "
                          "where h.销售日期 is not null and d.商品编号 is not null %3 "
                          "group by %1coalesce(h.shopid, 0), coalesce(h.销售仓库, 0), coalesce(h.销售员, 0), "
                          "d.商品编号, coalesce(d.单位编号, 0)")
        .arg(period, sign < 0 ? QStringLiteral("-1") : QStringLiteral("1"), where);
}

// The finer level's rows summed into the coarser level's.
QString finerGrouped(const Db &db, const SalesFiguresLevel &level, const SalesFiguresLevel &finer)
{
    const QString period = periodOf(db, level, QStringLiteral("日期"));
    return QStringLiteral("select %1shopid, 销售仓库, 销售员, 商品编号, 单位编号, round(sum(数量), 4), round(sum(金额), 6), "
                          "sum(行数) from %2 where 行数 <> 0 group by %1shopid, 销售仓库, 销售员, 商品编号, 单位编号")
        .arg(period, levelTable(finer));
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
                    QStringLiteral(" on conflict (%1%2) do update set "
                                   "数量 = round(%3.数量 + excluded.数量, 4), "
                                   "金额 = round(%3.金额 + excluded.金额, 6), "
                                   "行数 = %3.行数 + excluded.行数")
                        .arg(level.sqlitePeriod ? QStringLiteral("日期, ") : QString(), kSalesFiguresKey, table),
                {{QStringLiteral("no"), billNo}});
    }
}

int rebuildSalesFigures(Db &db)
{
    Transaction tr(db);
    for (const QString &table : salesFiguresTables())
        db.exec(QStringLiteral("delete from ") + table);
    // The days from the lines; each coarser level from the one below it,
    // which has far fewer rows than the lines.
    db.exec(insertInto(kSalesFiguresLevels[0]) + linesGrouped(db, kSalesFiguresLevels[0], QString(), 1));
    for (int i = 1; i < int(std::size(kSalesFiguresLevels)); ++i)
        db.exec(insertInto(kSalesFiguresLevels[i]) + finerGrouped(db, kSalesFiguresLevels[i], kSalesFiguresLevels[i - 1]));
    const int rows = db.scalar(QStringLiteral("select count(*) as n from 商品销售日汇总")).toInt();
    tr.commit();
    return rows;
}

QString salesFiguresSource()
{
    // Whether a dated sale lies outside the range: two index probes, made
    // once per select, so the levels read agree with the lines of this very
    // read. The test sits in a one-row table each level is joined to, that
    // row before the level's rows: a level the range does not use is then
    // never read (as a plain condition, each of its rows would be read and
    // tested).
    const QString outside = QStringLiteral("exists (select 1 from 销售主表 o where o.销售日期 < :a) or "
                                           "exists (select 1 from 销售主表 o where o.销售日期 >= :b)");
    const QString columns = QStringLiteral("select y.商品编号,y.单位编号,y.数量,y.金额,y.行数,y.shopid,y.销售仓库,y.销售员 from (select 1 as k where ");
    auto span = [&](const char *table, const char *from, const char *to) {
        return QStringLiteral(" union all ") + columns + outside + QStringLiteral(") g cross join ") + QString::fromUtf8(table) +
               QStringLiteral(" y where y.日期 >= :%1 and y.日期 < :%2").arg(QLatin1String(from), QLatin1String(to));
    };
    return QLatin1Char('(') + columns + QStringLiteral("not (") + outside + QStringLiteral(")) g cross join 商品销售总汇总 y") +
           span("商品销售年汇总", "ya", "yb") + span("商品销售月汇总", "ma", "ya") + span("商品销售月汇总", "yb", "mb") +
           span("商品销售日汇总", "a", "ma") + span("商品销售日汇总", "mb", "b") + QLatin1Char(')');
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
