// Running totals that the data layer keeps in master rows.
#pragma once

#include "platform/db.h"

namespace tavk {

// 商品资料.现有库存 of the product := the sum of its 仓库库存.数量 over all
// warehouses (0 without stock rows), rounded to four decimals in SQL.
// Called by the stock posting after it changed the product's stock rows,
// inside the same transaction.
void recomputeProductStock(Db &db, int productId);

// The same for the products given, in ascending order, a few hundred per
// statement (a stock-taking sheet touches thousands).
void recomputeProductsStock(Db &db, const QList<int> &products);

// The same for every product at once, in one statement.
void recomputeAllProductStock(Db &db);

}  // namespace tavk
