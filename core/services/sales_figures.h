// The sales lines' figures kept per day (商品销售日汇总): what the product
// sales summary reads instead of every line. Every writer of 销售明细 calls
// keepSalesFigures inside its own transaction, once with -1 before it
// deletes or replaces a bill's lines and once with +1 after it has written
// the new lines and header; rebuildSalesFigures recounts the table from the
// lines (a data file made before the table, or lines written by hand).
#pragma once

#include "platform/db.h"

#include <QString>

namespace tavk {

// Adds (sign +1) or takes back (sign -1) the lines of sales bill billNo as
// they stand now, joined to its header (day, branch, warehouse,
// salesperson). Lines without a header or a sale date count nowhere.
void keepSalesFigures(Db &db, const QString &billNo, int sign);

// Empties the table and counts every sales line again, in one transaction
// (joining the caller's when one is open). Returns the rows written.
int rebuildSalesFigures(Db &db);

}  // namespace tavk
