// How far a purchase order has been received. Receipt lines carry the
// order's number (订单号), so an order line's progress is derived from
// them: per product, the quantity received under the order fills the
// order's lines of that product in their entry order. The order is
// complete once none of its lines is open any more.
#pragma once

#include "platform/db.h"

#include <QString>

namespace tavk {

// Sets 完成数量 and 完成 of the order's lines from the receipts, then the
// order's 完成. Nothing happens for "-" or an empty number. Runs on db,
// joining a transaction the caller has open.
void refreshPurchaseOrderProgress(Db &db, const QString &orderNo);

}  // namespace tavk
