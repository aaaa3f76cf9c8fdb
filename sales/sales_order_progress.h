// How far a sales order has been delivered. A sales-out bill's line names
// the order it delivers in its 客户订单号 (the order's 订单号 or the
// customer's order number); the shared rule of core/order_progress.h turns
// what all bills delivered, per product, into the order's progress. A bill's
// save, change and delete refresh the orders its lines name before and
// after, inside the bill's transaction.
#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

namespace tavk {

// The order a line's reference names: the order with that 订单号 or that
// 客户订单号 (the one entered first when several match); empty for none,
// "-" or an empty reference.
QString salesOrderOfReference(Db &db, const QString &reference);

// The orders the saved lines of bill billNo deliver against.
QStringList salesOrdersDeliveredBy(Db &db, const QString &billNo);

// Sets 完成数量 and 完成 of the order's lines from every sales-bill line that
// delivers against it, then the order's 完成. Nothing happens for an order
// that does not exist. Runs on db, joining a transaction the caller has open.
void refreshSalesOrderProgress(Db &db, const QString &orderNo);

}  // namespace tavk
