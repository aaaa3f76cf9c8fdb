// The sales lines' figures kept per day (商品销售日汇总), month
// (商品销售月汇总), year (商品销售年汇总) and over all time (商品销售总汇总),
// and per customer, month (商品客户销售月汇总), year and over all time:
// what the product sales summary reads instead of every line. Every writer
// of 销售明细 calls keepSalesFigures inside its own transaction, once with
// -1 before it deletes or replaces a bill's lines and once with +1 after it
// has written the new lines and header; rebuildSalesFigures recounts the
// tables from the lines (a data file made before them, or lines written by
// hand).
#pragma once

#include "platform/db.h"

#include <QDate>
#include <QString>

namespace tavk {

// Adds (sign +1) or takes back (sign -1) the lines of sales bill billNo as
// they stand now, joined to its header (day, branch, warehouse,
// salesperson), at every level. Lines without a header or a sale date count
// nowhere.
void keepSalesFigures(Db &db, const QString &billNo, int sign);

// Empties the tables and counts every sales line again, in one transaction
// (joining the caller's when one is open). Returns the day rows written.
int rebuildSalesFigures(Db &db);

// The kept tables, the day's first.
const QStringList &salesFiguresTables();

// The figures of the days from :a up to (not including) :b as rows of
// 商品编号, 单位编号, 数量, 金额, 行数, shopid, 销售仓库, 销售员 (a derived
// table, to be summed per key): the all-time rows when no sale lies outside
// the range, else whole years, months and days between the bounds
// salesFiguresSpans gives (besides :a and :b), each added or, where a
// bound lies beyond the range's end, taken away (its figures negated).
// rowTest, where given, is a condition every part's rows (y) meet: a few
// products' figures are then read by their product, each part on its own.
QString salesFiguresSource(const QString &rowTest = QString());

// PostgreSQL: a condition true where the dated levels have their indexes
// by product (tavk-initdb --add-indexes makes them in an older database),
// without which reading a few products' figures reads whole periods.
QString salesFiguresByProduct();
// The same asked of db, on either engine.
bool salesFiguresKeptByProduct(Db &db);

// The same for the customers whose ids customerIds selects (a select of
// one column, with parameters of the caller's), as rows of 商品编号,
// 单位编号, 数量, 金额, 行数, shopid, 客户编号: the customers' all-time rows,
// else their whole years and months, and the lines of the days between
// the month bounds and the range's ends.
QString salesFiguresCustomerSource(const QString &customerIds);

// The bounds salesFiguresSource reads for the days from..to (both
// included): :ya/:yb the whole years read, :ma/:mb the month bounds. The
// months between :ma and :ya and between :yb and :mb are read, and the
// days between :a and :ma and between :mb and :b, each added where it lies
// inside the range and taken away where it lies outside it; of the range's
// own whole years, months and days and a year or month less what lies
// outside the range, at each end, the bounds that read least.
QList<QPair<QString, QDate>> salesFiguresSpans(const QDate &from, const QDate &to);

}  // namespace tavk
