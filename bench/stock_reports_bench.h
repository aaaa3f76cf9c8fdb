// The stock reports, the movement ledger, the management overview and the
// finance and business summary on the benchmark's database (products and
// movement rows already generated).
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runStockReportTimings(Db &db);

}  // namespace tavk::bench
