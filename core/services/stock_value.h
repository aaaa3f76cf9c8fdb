#pragma once

#include "platform/db.h"

namespace tavk {

// The stock value kept per warehouse (仓库库存合计: rows of changes added by
// the database's triggers as stock rows and prices change). A data file
// made before it was kept has no such table, or one without the rows in
// use: its readers sum the stock rows instead (tavk-initdb
// --rebuild-stock-value makes it anew).
bool keepsStockValue(Db &db);

// Per warehouse with a stock row not at 0 whose product is in use (停用=0),
// as a select of 仓库编号, 在用行数 (such rows), 在用品种 (those whose
// product has a name), 在用金额 (the value of every row whose product is
// in use, at its 平均价), and of the same rows 在用数量万分 (their
// quantity) and 在用行金额万分 (their values each rounded to four places,
// a missing price valuing a row at 0), both in ten-thousandths.
QString stockInUseByWarehouse();

// The figures per warehouse as a select with the columns 仓库编号, 库存金额,
// 库存量, 仓库异常 (rows below zero) and 异常金额 (their value): the value
// of every stock row at its product's 平均价, a row whose product is gone
// counting no value. A warehouse without stock rows has no row.
QString stockValueByWarehouse();

// Folds the rows of changes into one row per warehouse once there are more
// than `limit` of them, so the sums stay quick to read. Inside the caller's
// transaction, or one of its own. Writers adding rows meanwhile are not
// held up, and their rows are kept.
void foldStockValue(Db &db, int limit = 10000);

// For a screen about to read the kept figures: whether the file keeps them
// (keepsStockValue), their rows of changes folded first where they can be
// (where another workstation holds the write they are read as they stand:
// the same sums, read a little slower).
bool stockValueReadyToRead(Db &db);

}  // namespace tavk
