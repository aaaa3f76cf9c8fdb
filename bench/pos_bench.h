// Timings of the POS front desk on the benchmark's database (products
// already generated). Prints its lines in the benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

class Floor;

void runPosTimings(Db &db, int products, Floor &floor);

}  // namespace tavk::bench
