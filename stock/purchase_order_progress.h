// How far a purchase order has been received. Receipt lines carry the
// order's number (订单号); the shared rule of core/order_progress.h turns
// what they received, per product, into the order's progress.
#pragma once

#include "platform/db.h"

#include <QString>

namespace tavk {

// Sets 完成数量 and 完成 of the order's lines from the receipts, then the
// order's 完成. Nothing happens for "-" or an empty number. Runs on db,
// joining a transaction the caller has open.
void refreshPurchaseOrderProgress(Db &db, const QString &orderNo);

}  // namespace tavk
