/*
 * Spreads the delivered quantities over an order's lines and stores the result on lines and header
 * in one transaction. The delivered hash is a private copy used up on the way: each line takes its
 * share off its product's entry, and the next line of that product sees only the rest.
 */
#include "core/services/order_progress.h"

#include "core/services/sql_name.h"

namespace tavk {

void writeOrderProgress(Db &db, const OrderTables &tables, const QString &orderNo, QHash<int, Money> delivered)
{
    checkSqlName(tables.header);
    checkSqlName(tables.numberColumn);
    checkSqlName(tables.lines);
    Transaction tr(db);
    const DbParamList key = {{QStringLiteral("a"), orderNo}};
    const DbRows lines = db.select(QStringLiteral("select 自动编号,商品编号,数量 from ") + tables.lines +
                                       QStringLiteral(" where 单号=:a order by 自动编号"),
                                   key);
    bool open = false;
    for (int r = 0; r < lines.size(); ++r) {
        const int product = lines.value(r, QStringLiteral("商品编号")).toInt();
        const Money ordered = Money::fromVariant(lines.value(r, QStringLiteral("数量")));
        Money &left = delivered[product];
        // 12 delivered against lines of 10 and 5: the first takes 10 and is complete, the second
        // takes 2 and stays open.
        Money done = left < ordered ? left : ordered;
        if (done.isNegative())
            done = Money();
        left -= done;
        // A line ordering zero is never complete, so it keeps the order open.
        const bool complete = !ordered.isZero() && done >= ordered;
        open = open || !complete;
        db.exec(QStringLiteral("update ") + tables.lines + QStringLiteral(" set 完成数量=:b,完成=:c where 自动编号=:a"),
                {{QStringLiteral("a"), lines.value(r, QStringLiteral("自动编号"))},
                 {QStringLiteral("b"), done.toVariant()},
                 {QStringLiteral("c"), complete ? -1 : 0}});
    }
    db.exec(QStringLiteral("update ") + tables.header + QStringLiteral(" set 完成=:b where ") + tables.numberColumn +
                QStringLiteral("=:a"),
            {{QStringLiteral("a"), orderNo}, {QStringLiteral("b"), open ? 0 : -1}});
    tr.commit();
}

}  // namespace tavk
