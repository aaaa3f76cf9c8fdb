// The combined sales/returns/repair-parts list's work table 退货销售明细:
// what fills it for a run of the report.
#pragma once

#include "platform/db.h"
#include "reports/report_spec.h"

namespace tavk {

// The selects of a run, one per ticked source (sales, returns, repair
// parts): the range, the boxes' texts, the settled state and the branch
// applied in each.
QList<ReportStatement> combinedSalesSelects(const ReportRun &run);

// Replaces the rows of db's own work table (a temporary table of that
// connection, made by the first run) with the sources' rows in one
// transaction: another connection's (workstation's) rows are never seen or
// touched, and a failing source leaves the last rows whole.
void rebuildCombinedSales(Db &db, const ReportRun &run);

// On PostgreSQL, the work table's index in the list's order, which the
// list's pieces after its first read through (built once the first rows
// are shown).
void indexCombinedSales(Db &db);

// The figures of the list over db's work table as the last rebuild left
// it: its rows and the sums of its footer and totals boxes, each row worked
// out once (on PostgreSQL by the server, on SQLite here as the rows are
// stepped through).
std::optional<ResultTotals> combinedSalesTotals(Db &db, const ReportRun &run);

// The same figures read straight from the run's sources (PostgreSQL), in
// the work table's column types; nullopt when no source is ticked.
std::optional<ReportStatement> combinedSalesSourceFigures(const ReportRun &run);

// On SQLite, the same figures added up on db straight from the run's
// sources as the work table takes them; nullopt when no source is ticked.
std::optional<ResultTotals> combinedSalesSourceTotals(Db &db, const ReportRun &run);

// The list's first rows ("{first}" their number) read straight from the
// run's sources (PostgreSQL): the rows, columns and values the list's
// select gives first over the rebuilt table, in its order; nullopt when no
// source is ticked.
std::optional<ReportStatement> combinedSalesSourceFirstRows(const ReportRun &run);

}  // namespace tavk
