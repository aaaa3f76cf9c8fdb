// A document line's stock movement for the stock posting tests.
#pragma once

#include "core/services/stock_posting.h"
#include "tests/common/test_values.h"

namespace tavk::test {

// `in` or `out` of the product in the warehouse on 14 March 2026, at 9.9.
inline StockMovement stockLine(const QString &no, int product, int warehouse, const char *in, const char *out,
                               const QString &kind)
{
    StockMovement m;
    m.no = no;
    m.productId = product;
    m.warehouseId = warehouse;
    m.date = QDate(2026, 3, 14);
    m.inQty = M(in);
    m.outQty = M(out);
    m.kind = kind;
    m.price = M("9.9");
    return m;
}

}  // namespace tavk::test
