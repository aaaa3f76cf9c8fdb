// The product sales summary on the benchmark's database: over every bill
// (first rows shown, all rows in), with a warehouse filter (still the kept
// figures) and a customer filter (the lines), beside the bare select of
// the figures it sums.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runProductSummaryTimings(Db &db);

}  // namespace tavk::bench
