// The finance reports on a large ledger: open receivables and payables,
// settled receipts and payments, the loan partners' lists and other income
// and expense, each over every year of the generated rows.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

// Tops the ledger up to ledgerRows rows (nine in ten settled), with a
// settlement per four rows and an income or expense line per ten, then
// times every finance report.
void runFinanceReportTimings(Db &db, int ledgerRows);

}  // namespace tavk::bench
