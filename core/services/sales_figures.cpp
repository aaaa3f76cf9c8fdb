#include "core/services/sales_figures.h"

#include <cstdlib>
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

// The figures are sums, so a span may also be read as a coarser period
// less its parts outside the range: each part below reads the rows between
// two bounds with the sign that says whether they add or take away. Every
// pair of bounds is read both ways, [x, y) added and [y, x) taken away;
// of the two, the one whose bounds run backwards reads nothing.
struct SignedSpan {
    const char *from, *to;
    int sign;
};

QString signedFigures(int sign)
{
    // Named in every part: a part may be read as a select of its own.
    return sign < 0 ? QStringLiteral("-y.数量 as 数量,-y.金额 as 金额,-y.行数 as 行数") : QStringLiteral("y.数量,y.金额,y.行数");
}

// The rows of the all-time level when no sale lies outside the range, else
// the whole years, then the months between the years and the month
// bounds, each way: columns before the figures, columns after them (ending
// in "from (select 1 as k where "), tables of the levels, and a condition
// every level's rows (y) meet, or none.
QString keptLevels(const QString &before, const QString &after, const char *allTime, const char *years, const char *months,
                   const QString &rowTest)
{
    auto span = [&](const char *table, const SignedSpan &s) {
        return QStringLiteral(" union all ") + before + signedFigures(s.sign) + after + kOutsideTheRange +
               QStringLiteral(") g cross join ") + QString::fromUtf8(table) +
               QStringLiteral(" y where y.日期 >= :%1 and y.日期 < :%2").arg(QLatin1String(s.from), QLatin1String(s.to)) +
               (rowTest.isEmpty() ? QString() : QStringLiteral(" and ") + rowTest);
    };
    QString sql = before + signedFigures(1) + after + QStringLiteral("not (") + kOutsideTheRange + QStringLiteral(")) g cross join ") +
                  QString::fromUtf8(allTime) + QStringLiteral(" y") + (rowTest.isEmpty() ? QString() : QStringLiteral(" where ") + rowTest) +
                  span(years, {"ya", "yb", 1});
    for (const SignedSpan &s : {SignedSpan{"ma", "ya", 1}, SignedSpan{"ya", "ma", -1}, SignedSpan{"yb", "mb", 1}, SignedSpan{"mb", "yb", -1}})
        sql += span(months, s);
    return sql;
}

// The days between the range's ends and the month bounds, each way.
const SignedSpan kDaySpans[] = {{"a", "ma", 1}, {"ma", "a", -1}, {"mb", "b", 1}, {"b", "mb", -1}};

const char *const kDatedLevels[] = {"商品销售日汇总", "商品销售月汇总", "商品销售年汇总"};

QString byProductIndex(const char *level)
{
    return QStringLiteral("ix_%1_商品编号_日期").arg(QString::fromUtf8(level));
}

}  // namespace

QString salesFiguresSource(const QString &rowTest)
{
    const QString before = QStringLiteral("select y.商品编号,y.单位编号,");
    const QString after = QStringLiteral(",y.shopid,y.销售仓库,y.销售员 from (select 1 as k where ");
    QString sql = QLatin1Char('(') + keptLevels(before, after, "商品销售总汇总", "商品销售年汇总", "商品销售月汇总", rowTest);
    for (const SignedSpan &s : kDaySpans)
        sql += QStringLiteral(" union all ") + before + signedFigures(s.sign) + after + kOutsideTheRange +
               QStringLiteral(") g cross join 商品销售日汇总 y where y.日期 >= :%1 and y.日期 < :%2").arg(QLatin1String(s.from), QLatin1String(s.to)) +
               (rowTest.isEmpty() ? QString() : QStringLiteral(" and ") + rowTest);
    return sql + QLatin1Char(')');
}

QString salesFiguresByProduct()
{
    QStringList present;
    for (const char *level : kDatedLevels)
        present << QStringLiteral("to_regclass('%1') is not null").arg(byProductIndex(level));
    return QLatin1Char('(') + present.join(QLatin1String(" and ")) + QLatin1Char(')');
}

bool salesFiguresKeptByProduct(Db &db)
{
    if (db.isPostgres())
        return db.scalar(QStringLiteral("select case when %1 then 1 else 0 end").arg(salesFiguresByProduct())).toInt() == 1;
    DbParamList names;
    QStringList marks;
    for (const char *level : kDatedLevels) {
        marks << QStringLiteral(":i%1").arg(names.size());
        names.append({QStringLiteral("i%1").arg(names.size()), byProductIndex(level)});
    }
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name in (%1)").arg(marks.join(QLatin1Char(','))),
                     names)
               .toInt() == int(std::size(kDatedLevels));
}

QString salesFiguresCustomerSource(const QString &customerIds)
{
    // The test goes into every part: a condition on the union would be
    // tried on every kept row (SQLite does not carry it into the parts),
    // while inside each part it reaches the customer's rows by the key.
    // There is no day level per customer: the days come from the lines,
    // their bills found by the day (at most a month of days each way). The
    // customer test is kept off the customer's index ("+"): through it
    // SQLite would walk every bill of the walk-in customer (two fifths of
    // them) for each part to test its day.
    const QString before = QStringLiteral("select y.商品编号,y.单位编号,");
    const QString after = QStringLiteral(",y.shopid,y.客户编号 from (select 1 as k where ");
    QString sql = QLatin1Char('(') + keptLevels(before, after, "商品客户销售总汇总", "商品客户销售年汇总", "商品客户销售月汇总",
                                                QStringLiteral("y.客户编号 in (%1)").arg(customerIds));
    for (const SignedSpan &s : kDaySpans)
        sql += QStringLiteral(" union all select l.商品编号,coalesce(l.单位编号,0) as 单位编号,%1l.数量 as 数量,%1l.数量 * l.商品价格 as 金额,"
                              "%2 as 行数,h.shopid,h.客户编号 "
                              "from (select 1 as k where ")
                   .arg(s.sign < 0 ? QStringLiteral("-") : QString(), s.sign < 0 ? QStringLiteral("-1") : QStringLiteral("1")) +
               kOutsideTheRange +
               QStringLiteral(") g cross join 销售主表 h join 销售明细 l on l.单号 = h.销售单号 "
                              "where h.销售日期 >= :%1 and h.销售日期 < :%2 and l.商品编号 is not null and +h.客户编号 in (%3)")
                   .arg(QLatin1String(s.from), QLatin1String(s.to), customerIds);
    return sql + QLatin1Char(')');
}

namespace {

// What reading a span costs, in days of figures: a month's rows fold the
// same products sold on many days, a year's fold more (a shop's catalogue
// bounds them), so a month counts as ten days and a year as thirty.
constexpr int kMonthCost = 10;
constexpr int kYearCost = 30;

QDate monthStart(const QDate &d) { return QDate(d.year(), d.month(), 1); }
QDate monthAfter(const QDate &d) { return d.day() == 1 ? d : monthStart(d).addMonths(1); }
QDate yearStart(const QDate &d) { return QDate(d.year(), 1, 1); }
QDate yearAfter(const QDate &d) { return d.dayOfYear() == 1 ? d : QDate(d.year() + 1, 1, 1); }
int monthsBetween(const QDate &x, const QDate &y) { return std::abs((y.year() - x.year()) * 12 + y.month() - x.month()); }

struct SpanBounds {
    QDate ma, mb, ya, yb;
};

// The days a, b less the month bounds, the months between the month and
// year bounds (a bound between them that is no month's first day reads no
// month), the years between the year bounds, each at its cost.
int spanCost(const QDate &a, const QDate &b, const SpanBounds &s)
{
    const int days = std::abs(int(a.daysTo(s.ma))) + std::abs(int(s.mb.daysTo(b)));
    const int months = (s.ma == s.ya ? 0 : monthsBetween(s.ma, s.ya)) + (s.yb == s.mb ? 0 : monthsBetween(s.yb, s.mb));
    return days + kMonthCost * months + kYearCost * (s.yb.year() - s.ya.year());
}

}  // namespace

QList<QPair<QString, QDate>> salesFiguresSpans(const QDate &from, const QDate &to)
{
    const QDate a = from, b = to.addDays(1);
    // The range's own whole years, whole months and edge days.
    SpanBounds best;
    best.ma = monthAfter(a);
    best.mb = monthStart(b);
    if (best.ma >= best.mb) {
        best = {b, b, b, b};  // no whole month: days only
    } else {
        best.ya = yearAfter(best.ma);
        best.yb = yearStart(best.mb);
        if (best.ya >= best.yb)
            best.ya = best.yb = best.mb;  // no whole year: months and days only
    }
    int cost = spanCost(a, b, best);
    // Or, at either end, the year (or month) the end falls in less its part
    // outside the range, where that reads less.
    auto consider = [&](const SpanBounds &s) {
        const int c = spanCost(a, b, s);
        if (c < cost) {
            cost = c;
            best = s;
        }
    };
    for (const QDate &ma : {monthStart(a), monthAfter(a)})
        for (const QDate &mb : {monthStart(b), monthAfter(b)}) {
            consider({ma, mb, ma, ma});  // months, no year
            for (const QDate &ya : {yearStart(a), yearAfter(a)})
                for (const QDate &yb : {yearStart(b), yearAfter(b)})
                    if (ya < yb)
                        consider({ma, mb, ya, yb});
        }
    return {{QStringLiteral("ma"), best.ma}, {QStringLiteral("mb"), best.mb}, {QStringLiteral("ya"), best.ya}, {QStringLiteral("yb"), best.yb}};
}

}  // namespace tavk
