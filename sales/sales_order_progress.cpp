/*
 * Adds up what saved sales-bill lines delivered of an order, per product, and hands the sums to
 * writeOrderProgress. Everything rests on salesOrderOfReference: it finds the orders a bill
 * touches, and it decides whether a reference text belongs to the order being refreshed.
 * salesOrdersDeliveredBy reads saved lines, so a caller that changes a bill has to ask before the
 * old lines go and again once the new ones are in.
 */
#include "sales/sales_order_progress.h"

#include "core/services/order_progress.h"
#include "platform/money.h"

#include <QHash>

namespace tavk {

QString salesOrderOfReference(Db &db, const QString &reference)
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty() || ref == QStringLiteral("-"))
        return QString();
    return db
        .scalar(QStringLiteral("select 订单号 from 销售订单主表 where 订单号=:a or 客户订单号=:a order by 流水号 limit 1"),
                {{QStringLiteral("a"), ref}})
        .toString()
        .trimmed();
}

QStringList salesOrdersDeliveredBy(Db &db, const QString &billNo)
{
    QStringList orders;
    const DbRows refs = db.select(QStringLiteral("select distinct 客户订单号 from 销售明细 where 单号=:a"),
                                  {{QStringLiteral("a"), billNo}});
    for (int r = 0; r < refs.size(); ++r) {
        const QString order = salesOrderOfReference(db, refs.value(r, QStringLiteral("客户订单号")).toString());
        // Two different references can lead to one order, by its own number and by the customer's,
        // which "distinct" does not merge.
        if (!order.isEmpty() && !orders.contains(order))
            orders << order;
    }
    return orders;
}

void refreshSalesOrderProgress(Db &db, const QString &orderNo)
{
    const QString order = orderNo.trimmed();
    if (order.isEmpty() || order == QStringLiteral("-"))
        return;
    const DbRows head = db.select(QStringLiteral("select 客户订单号 from 销售订单主表 where 订单号=:a"),
                                  {{QStringLiteral("a"), order}});
    if (head.isEmpty())
        return;
    // A line delivers against this order when its reference names this
    // order and no earlier one (the bill resolves it the same way).
    QStringList refs{order};
    const QString customerNo = head.value(0, QStringLiteral("客户订单号")).toString().trimmed();
    // An order whose customer number equals its own number is read once; listing the text twice
    // would count 3 delivered as 6.
    if (!customerNo.isEmpty() && customerNo != QStringLiteral("-") && customerNo != order)
        refs << customerNo;
    Transaction tr(db);
    QHash<int, Money> delivered;
    for (const QString &ref : std::as_const(refs)) {
        if (salesOrderOfReference(db, ref) != order)
            continue;
        const DbRows got = db.select(QStringLiteral("select 商品编号,sum(数量) as 数量 from 销售明细 where 客户订单号=:a "
                                                    "group by 商品编号"),
                                     {{QStringLiteral("a"), ref}});
        // The same product may come under both references, so the sums are added: 3 and 2 give 5.
        for (int r = 0; r < got.size(); ++r)
            delivered[got.value(r, QStringLiteral("商品编号")).toInt()] +=
                Money::fromVariant(got.value(r, QStringLiteral("数量")));
    }
    writeOrderProgress(db, {QStringLiteral("销售订单主表"), QStringLiteral("订单号"), QStringLiteral("销售订单明细")}, order,
                       delivered);
    tr.commit();
}

}  // namespace tavk
