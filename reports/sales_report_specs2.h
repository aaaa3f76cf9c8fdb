// The combined sales/returns/repair-parts list's work table 退货销售明细:
// what fills this workstation's rows (机号) for a run of the report.
#pragma once

#include "platform/db.h"
#include "reports/report_spec.h"

namespace tavk {

// One insert ... select with its bound values.
struct ReportStatement {
    QString sql;
    DbParamList params;
};

// The inserts of a run, one per ticked source (sales, returns, repair
// parts): the range, the boxes' texts, the settled state and the branch
// applied in each select.
QList<ReportStatement> combinedSalesInserts(const ReportRun &run);

// Replaces this workstation's rows (run.machineNo) with the inserts' rows
// in one transaction: another workstation's rows are never touched, and a
// failing source leaves the last rows whole.
void rebuildCombinedSales(Db &db, const ReportRun &run);

}  // namespace tavk
