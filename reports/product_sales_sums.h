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
// Beside the sums, kProductSalesFiguresTable is made anew. Given the
// report (figuresOf) and sums of a large share of the catalogue, it gets
// the list's one row of figures, as adding up the list would give them:
// 行数 and, as decimal text, each column the report's footer or totals
// boxes add up (empty where no row has one), each row's calculations
// worked out from its sums as written and its product's 平均价 (the list's
// 进价平均价), each product's read once in the order of ids (by `rest`
// where there is one). Otherwise it stays without a row: a few sums are
// added up as quickly by a pass over the list.
extern const char *const kProductSalesFiguresTable;
//
// rowsKind says what rows are: the kept sales figures (salesFiguresSource)
// or a customer's (its figures and lines), which name no product the kept
// figures do not, or other rows. For either kind of figures, where the
// sums are few and the catalogue holds every product the figures name,
// the first rows are the keys of the first products of the catalogue's
// index (in the list's order) that sold, stepped through until they make
// writeFirst rows. With the kept figures and writeFirst, over a large
// catalogue whose every product the
// figures name is in it, the first rows may come from a walk of the
// catalogue in the list's order that reads only the walked products'
// figures. Those are written, rows is their number, and `rest` adds up
// the whole range and writes the others. The read begun for the walk
// stays open on db until `rest` has ended, so the first rows and the
// others are of one moment; where `rest` is dropped without running, the
// next call on db ends that read first.
enum class SalesRowsKind { Other, KeptFigures, CustomerFigures };
ProductSalesSums sumProductSales(Db &db, const ReportStatement &rows, qint64 writeFirst = -1,
                                 const ReportSpec *figuresOf = nullptr, SalesRowsKind rowsKind = SalesRowsKind::Other);

// The POS product summary's sums per product, in the temporary table of
// that name: 商品编号, 价格和 and 价格数 (the sum and the count of the
// lines' prices), 进价和 and 进价数 (of their costs), 数量, 进货金额 and
// 销售金额 (summed and rounded as above; empty where every line's is),
// and 序 numbering them in the list's order: by the product's category,
// then its id. Beside it, in kPosProductFiguresTable, its one row of
// figures: 行数, and the sums over its rows as decimal text: 销售总量,
// 总进价, 总销售金额 (empty where every row's is) and 销售利润 (the
// amounts' difference, an empty one counting 0).
extern const char *const kPosProductSumsTable;
extern const char *const kPosProductFiguresTable;

// Adds up rows.sql's lines (商品编号, 商品价格, 进价, 数量, 进货金额,
// 销售金额, in that order) per product into kPosProductSumsTable, keeping
// only the products that products.sql gives (a select of 商品编号 and 类别
// over the catalogue "t" that ends in its where clause: the report's
// filters); a line of a product missing from the catalogue counts in no
// row. Both are read in one transaction. writeFirst and the result as
// sumProductSales'. Fewer than fewestLines lines are left to SQLite's
// own grouping, which sorts them at once: nothing is written and the
// result's rows is -1.
//
// With writeFirst, over a large catalogue of which the range sold much,
// the first rows come from a walk of the catalogue in the list's order
// that reads only the walked products' lines: those are written, rows is
// their number, and `rest` adds up every line and writes the others. The
// read begun for the walk stays open on db until `rest` has ended, so the
// first rows and the others are of one moment; where `rest` is dropped
// without running, the next call on db ends that read first.
constexpr qint64 kPosLinesWorthSumming = 100000;
ProductSalesSums sumPosProductSales(Db &db, const ReportStatement &rows, const ReportStatement &products,
                                    qint64 writeFirst = -1, qint64 fewestLines = kPosLinesWorthSumming);

}  // namespace tavk
