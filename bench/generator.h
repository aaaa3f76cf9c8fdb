// Synthetic shop data for the benchmark: products with Chinese names made
// of brand, flavour or colour, product word and pack size, their categories,
// barcodes and mnemonics, and one main-unit price row each.
#pragma once

#include "platform/db.h"

namespace tavk::bench {

// Adds products 1..count (and their 商品价格 main-unit rows) to a database
// made from the schema, in one transaction. The same seed gives the same
// data.
void generateProducts(Db &db, int count, quint32 seed = 20260301);

// Adds sales history: customers (1 is the walk-in customer), bills of
// which walkInBills belong to customer 1, lines spread over them and one
// movement row (商品流通表) per line, in one transaction.
void generateSales(Db &db, int products, int bills, int walkInBills, int lines, quint32 seed = 20260302);

// Tops the customers and the suppliers up to count each (ids 1..count that
// are missing; every tenth a company, every twentieth disabled), in one
// transaction, so lists of a shop's size can be timed without its sales.
void generatePartners(Db &db, int count);

// After a load of many rows: statistics, as after any import, and the state
// a shop's file has long been in. SQLite: the log checkpointed, so timings
// do not read fresh rows through it. PostgreSQL: every table vacuumed, as
// the server's autovacuum does after so many inserts (the test cluster runs
// without it); an index-only read then needs no visit to the table per row.
void settleAfterLoad(Db &db);

}  // namespace tavk::bench
