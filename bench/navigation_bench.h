// The navigation pages' alert counters on the benchmark's database: one
// showrunning request per page, for every branch and for one. Prints its
// lines in the benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

// Adds orders, stock documents with their audit rows, stock-takings, stock
// rows (some below zero) and repair jobs in proportion to the products
// before it times; the open bills are the ledger's.
void runNavigationCounterTimings(Db &db, int products);

}  // namespace tavk::bench
