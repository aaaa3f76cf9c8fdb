/*
 * Recomputes one order's progress from scratch in one transaction: receipts are summed per
 * product, handed out over the order's lines, and the order's own flag is then derived from those
 * lines.
 */
#include "stock/order_progress.h"

#include "platform/money.h"

#include <QHash>

namespace tavk {

void refreshPurchaseOrderProgress(Db &db, const QString &orderNo)
{
    const QString order = orderNo.trimmed();
    if (order.isEmpty() || order == QStringLiteral("-"))
        return;
    Transaction tr(db);
    const DbParamList key = {{QStringLiteral("a"), order}};
    QHash<int, Money> received;
    const DbRows got = db.select(QStringLiteral("select 商品编号,sum(数量) as 数量 from 进货明细 where 订单号=:a "
                                                "group by 商品编号"),
                                 key);
    for (int r = 0; r < got.size(); ++r)
        received[got.value(r, QStringLiteral("商品编号")).toInt()] = Money::fromVariant(got.value(r, QStringLiteral("数量")));
    const DbRows lines = db.select(QStringLiteral("select 自动编号,商品编号,数量 from 进货订单明细 where 单号=:a "
                                                  "order by 自动编号"),
                                   key);
    for (int r = 0; r < lines.size(); ++r) {
        const int product = lines.value(r, QStringLiteral("商品编号")).toInt();
        const Money ordered = Money::fromVariant(lines.value(r, QStringLiteral("数量")));
        // A product without receipts gets a zero entry here. The reference lets the subtraction
        // below shrink the pool for later lines: 7 received against lines of 5 and 4 gives 5 and
        // 2, so the first is complete and the second stays open.
        Money &left = received[product];
        Money done = left < ordered ? left : ordered;
        if (done.isNegative())
            done = Money();
        left -= done;
        const bool complete = !ordered.isZero() && done >= ordered;
        db.exec(QStringLiteral("update 进货订单明细 set 完成数量=:b,完成=:c where 自动编号=:a"),
                {{QStringLiteral("a"), lines.value(r, QStringLiteral("自动编号"))},
                 {QStringLiteral("b"), done.toVariant()},
                 {QStringLiteral("c"), complete ? -1 : 0}});
    }
    // Reads back the flags just written, so it must follow the loop. An order without lines has
    // none open and is marked complete.
    const bool open = db.select(QStringLiteral("select 完成 from 进货订单明细 where 完成=0 and 单号=:a"), key).size() > 0;
    db.exec(QStringLiteral("update 进货订单主表 set 完成=:b where 订单号=:a"),
            {{QStringLiteral("a"), order}, {QStringLiteral("b"), open ? 0 : -1}});
    tr.commit();
}

}  // namespace tavk
