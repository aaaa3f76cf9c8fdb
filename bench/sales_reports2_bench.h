// The combined sales/returns/repair-parts list, the collection analysis, the
// sales order lists and the POS reports on the benchmark's database: each
// over one month and over every day of the generated sales lines (the POS
// tables get a copy of the sales bills).
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runSalesReport2Timings(Db &db);

}  // namespace tavk::bench
