// The cash book on the benchmark's database: listing one day's cash-flow
// rows among a large journal. Prints its line in the benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

class Floor;

// Adds cashRows rows to 财_现金流量表 (a year of days, all but the last
// day closed in shifts) before it times.
void runCashBookTimings(Db &db, int cashRows, Floor &floor);

}  // namespace tavk::bench
