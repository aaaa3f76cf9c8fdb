// The purchase reports on the benchmark's database: purchase receipts with
// the given number of lines (products already generated), then every
// purchase report over all of them.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runPurchaseReportTimings(Db &db, int products, int lines);

}  // namespace tavk::bench
