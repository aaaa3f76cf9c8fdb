// The figures of the management overview, worked out when a jytjb request
// row is inserted (inside the insert's transaction, see requests.h).
#pragma once

#include "platform/db.h"

#include <QDate>

namespace tavk {

// Refreshes the standing figures of the 企业状况 rows (every row when shop
// is 0, else that branch's): money in the accounts, stock quantity and value
// at the average price, negative stock rows and their value, open
// receivables, open payables (negative), open money lent, open money
// borrowed (negative), and the counts of staff, customers, suppliers,
// departments, warehouses, products and accounts. Rows are updated in shopid
// order, so two workstations never lock them crosswise.
void fillBranchFigures(Db &db, int shop);

// Rebuilds the 经营统计表 lines of one workstation (机号 machine) for the
// days from..to whole and the branch (0: all): income, expenses (negative)
// and costs per line, so that 收入 + 支出 − 成本 is the line's surplus.
// Other workstations' lines are left alone.
void fillBusinessStatistics(Db &db, int machine, int shop, const QDate &from, const QDate &to);

// The handler of jytjb: both of the above for the request row.
void fillManagementRequest(Db &db, const DbParamList &requestRow);

}  // namespace tavk
