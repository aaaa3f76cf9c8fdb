// How far an order has been delivered, one rule for every kind of order:
// the progress is derived from the documents that deliver against it, never
// counted up and down as they are saved. Per product, the quantity
// delivered fills the order's lines of that product in their entry order,
// each up to its own quantity (a surplus fills nothing, a return below
// nothing counts as nothing); a line is done once it is filled, and the
// order once none of its lines is open. The stored 完成数量 / 完成 columns
// only keep the result for the screens and the lookups.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QHash>
#include <QString>

namespace tavk {

// The tables of one kind of order.
struct OrderTables {
    QString header;        // 进货订单主表, 销售订单主表
    QString numberColumn;  // the header's number, 订单号
    QString lines;         // 进货订单明细, 销售订单明细 (单号, 商品编号, 数量, 完成数量, 完成)
};

// Writes the progress of order orderNo from what was delivered against it
// (product id → quantity, all delivering documents together). Runs on db,
// joining a transaction the caller has open.
void writeOrderProgress(Db &db, const OrderTables &tables, const QString &orderNo, QHash<int, Money> delivered);

}  // namespace tavk
