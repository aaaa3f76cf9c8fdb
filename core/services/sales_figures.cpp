#include "core/services/sales_figures.h"

namespace tavk {

namespace {

// The bill's day: SQLite keeps date-times as ISO text, so the first ten
// characters are the day as a date parameter is bound.
QString salesFiguresDay(const Db &db)
{
    return db.isPostgres() ? QStringLiteral("date_trunc('day', h.销售日期)") : QStringLiteral("substr(h.销售日期, 1, 10)");
}

// The lines grouped as the table keeps them, each figure times sign.
// The key's parts that may be missing count as 0, so that one key is one
// row (a unique index lets NULLs repeat).
QString salesFiguresSelect(const Db &db, const QString &where, int sign)
{
    return QStringLiteral("select %1, coalesce(h.shopid, 0), coalesce(h.销售仓库, 0), coalesce(h.销售员, 0), "
                          "d.商品编号, coalesce(d.单位编号, 0), "
                          "sum(d.数量) * %2, sum(d.数量 * d.商品价格) * %2, count(*) * %2 "
                          "from 销售明细 d join 销售主表 h on h.销售单号 = d.单号 "
                          "where h.销售日期 is not null and d.商品编号 is not null %3 "
                          "group by %1, coalesce(h.shopid, 0), coalesce(h.销售仓库, 0), coalesce(h.销售员, 0), "
                          "d.商品编号, coalesce(d.单位编号, 0)")
        .arg(salesFiguresDay(db), sign < 0 ? QStringLiteral("-1") : QStringLiteral("1"), where);
}

const QString kSalesFiguresColumns =
    QStringLiteral("insert into 商品销售日汇总 (日期, shopid, 销售仓库, 销售员, 商品编号, 单位编号, 数量, 金额, 行数) ");

}  // namespace

void keepSalesFigures(Db &db, const QString &billNo, int sign)
{
    // Two workstations adding to one key at once: the upsert takes the
    // row's lock (PostgreSQL) or runs under the one writer (SQLite), so
    // neither addition is lost. Amounts are rounded to the column's scale
    // because SQLite adds in binary floating point.
    db.exec(kSalesFiguresColumns + salesFiguresSelect(db, QStringLiteral("and d.单号 = :no"), sign) +
                QStringLiteral(" on conflict (日期, 商品编号, 单位编号, 销售仓库, 销售员, shopid) do update set "
                               "数量 = round(商品销售日汇总.数量 + excluded.数量, 4), "
                               "金额 = round(商品销售日汇总.金额 + excluded.金额, 6), "
                               "行数 = 商品销售日汇总.行数 + excluded.行数"),
            {{QStringLiteral("no"), billNo}});
}

int rebuildSalesFigures(Db &db)
{
    Transaction tr(db);
    db.exec(QStringLiteral("delete from 商品销售日汇总"));
    db.exec(kSalesFiguresColumns + salesFiguresSelect(db, QString(), 1));
    const int rows = db.scalar(QStringLiteral("select count(*) as n from 商品销售日汇总")).toInt();
    tr.commit();
    return rows;
}

}  // namespace tavk
