// The supplier purchase and sales analysis: per supplier and product, what
// was bought, returned, sent out and taken back, over all time and within
// a period, written to the work table 商品采购分析 under the workstation's
// machine number.
#pragma once

#include "reports/report_spec.h"

namespace tavk {

class Db;

// Replaces this workstation's rows (run.machineNo) in one transaction, so
// another workstation's rows and readers never see a half-built table.
// run.text1: part of the supplier name; run.filter2: 0 matches run.text2 in the
// category, 1 in the product name; run.state: 0 takes disabled products,
// 1 leaves them out; run.shopId narrows the suppliers' branch (0: all).
// The pair list honours the branch; the sums cover every branch, and only
// the two supplier sums are limited to the supplier.
void rebuildSupplierPurchaseAnalysis(Db &db, const ReportRun &run);

// The rows the rebuild writes, in its order: product, supplier, names, the
// nine sums (with ":ws," first when workstation is set); params receives
// the values it names.
QString supplierPurchaseAnalysisSelect(const ReportRun &run, DbParamList &params, bool workstation = false);

}  // namespace tavk
