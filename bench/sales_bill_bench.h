// Timings of the sales-out bill on the benchmark's database (products
// already generated). Prints its lines in the benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

class Floor;

void runSalesBillTimings(Db &db, int products, Floor &floor);

}  // namespace tavk::bench
