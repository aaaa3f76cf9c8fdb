// Timings of the two return documents on the benchmark's database
// (products already generated). Prints its lines in the benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runReturnTimings(Db &db, int products);

}  // namespace tavk::bench
