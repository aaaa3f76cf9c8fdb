// The product sales summary's sums per product and unit added up in the
// program on SQLite. SQLite groups by sorting: millions of kept figure
// rows (a pattern matching thousands of customers, a walk-in customer's
// months) spill its sorter to disk, where one pass into a hash table keeps
// a row per key in memory.
#pragma once

#include "reports/report_spec.h"

#include <functional>

namespace tavk {

class Db;

// The temporary table (of the connection that adds up) the sums go into:
// 商品编号, 单位编号, 销售数量, 销售金额, one row per key of the rows whose
// 行数 do not add up to 0, and 序, its key, numbering the rows in the
// list's order: by the product's category, name and id (a product missing
// from the catalogue as one without category and name), then by the name
// of the unit.
extern const char *const kProductSalesSumsTable;

// Adds up rows.sql's rows (商品编号, 单位编号, 数量, 金额, 行数, in that
// order; a select over a source "d" that ends in its where clause, every
// row naming a product: the lower and upper half of the catalogue's ids
// may be read on two connections at once, each narrowed by
// d.商品编号) per product and unit on db, a SQLite connection, and writes the
// sums into kProductSalesSumsTable, emptied first. Quantities and amounts
// are added up exactly as decimals of six places (the figures hold at
// most six) and each sum is then rounded to four, half away from zero, as
// a sum the server adds up reaches the screen; a key whose every
// quantity (amount) is empty sums to empty.
//
// Where writeFirst is given and the sums are many, only the first
// writeFirst rows of the list are written here, so that the list can show
// them at once; `rest` then writes the others, numbered on after them, and
// must run on db before anything else reads the table further.
struct ProductSalesSums {
    qint64 rows = 0;                 // the keys the table holds once complete
    std::function<void(Db &)> rest;  // empty where the table is complete
};
ProductSalesSums sumProductSales(Db &db, const ReportStatement &rows, qint64 writeFirst = -1);

}  // namespace tavk
