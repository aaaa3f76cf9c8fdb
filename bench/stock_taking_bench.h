// Timings of stock-taking on the benchmark's database (products already
// generated): generating a sheet for a large warehouse and updating the
// stock from a large sheet. Prints its lines in the benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runStockTakingTimings(Db &db, int products);

}  // namespace tavk::bench
