// Receipts of many bills on the benchmark's database: loading a customer's
// open bills among a large open-bill table into the receipts screen, and
// posting a receipt that settles 200 bills. Prints its lines in the
// benchmark's form.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

class Floor;

// Adds ledgerRows rows to 财_借贷表 (most of them settled, spread over
// 10,000 customers and 1,000 suppliers) before it times.
void runSettlementTimings(Db &db, int ledgerRows, Floor &floor);

}  // namespace tavk::bench
