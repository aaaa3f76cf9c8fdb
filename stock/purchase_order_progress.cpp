/*
 * Totals what has been received against one purchase order, product by product, and hands the
 * totals to writeOrderProgress. Reading and writing share one transaction, so the progress written
 * matches the receipts read.
 */
#include "stock/purchase_order_progress.h"

#include "core/services/order_progress.h"
#include "platform/money.h"

#include <QHash>

namespace tavk {

void refreshPurchaseOrderProgress(Db &db, const QString &orderNo)
{
    const QString order = orderNo.trimmed();
    if (order.isEmpty() || order == QStringLiteral("-"))
        return;
    Transaction tr(db);
    QHash<int, Money> received;
    const DbRows got = db.select(QStringLiteral("select 商品编号,sum(数量) as 数量 from 进货明细 where 订单号=:a "
                                                "group by 商品编号"),
                                 {{QStringLiteral("a"), order}});
    // Two receipt lines of 3 and 4 for product 12 arrive as one row of 7.
    for (int r = 0; r < got.size(); ++r)
        received[got.value(r, QStringLiteral("商品编号")).toInt()] = Money::fromVariant(got.value(r, QStringLiteral("数量")));
    writeOrderProgress(db, {QStringLiteral("进货订单主表"), QStringLiteral("订单号"), QStringLiteral("进货订单明细")}, order,
                       received);
    tr.commit();
}

}  // namespace tavk
