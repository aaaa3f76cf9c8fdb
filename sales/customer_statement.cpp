/*
 * Builds the query for a customer's movements and turns the rows it returns into a stored
 * statement with a running balance. The SQL text and its parameters come from two functions that
 * must agree on the dated case. The rows then go to writeCustomerStatement, which adds them up in
 * the order given, so the query's sort decides each line's balance.
 */
#include "sales/customer_statement.h"

#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "core/services/data_module.h"

namespace tavk {

// Pass dated as true just when customerMovementsParams gets both dates, as :b and :c exist in the
// text only then.
QString customerMovementsSql(bool dated)
{
    return QStringLiteral("select * from 客户业务往来视图 where 客户名称 like :a escape '!' ") + session().gShopAndFilter +
           (dated ? QStringLiteral(" and 业务日期>=:b and 业务日期<:c ") : QStringLiteral(" ")) +
           QStringLiteral(" order by 业务日期,单号");
}

DbParamList customerMovementsParams(const QString &customerText, std::optional<QDate> from, std::optional<QDate> to)
{
    DbParamList p = {{QStringLiteral("a"), containsPattern(customerText)}};
    if (from && to) {
        p.append({QStringLiteral("b"), isoDateParam(*from)});
        // The upper bound is exclusive: to = 31 March binds 1 April, so a movement at 18:00 on the
        // 31st still counts.
        p.append({QStringLiteral("c"), isoDateParam(to->addDays(1))});
    }
    return p;
}

StatementTotals writeCustomerStatement(Db &local, const DbRows &movements)
{
    static const QStringList columns = {QStringLiteral("编号"),     QStringLiteral("单号"),     QStringLiteral("客户编号"),
                                        QStringLiteral("客户名称"), QStringLiteral("业务日期"), QStringLiteral("业务编号"),
                                        QStringLiteral("科目名称"), QStringLiteral("备注"),     QStringLiteral("借入金额"),
                                        QStringLiteral("借出金额"), QStringLiteral("结余金额")};
    StatementTotals totals;
    QVector<QVariantList> rows;
    rows.reserve(movements.size());
    for (int i = 0; i < movements.size(); ++i) {
        const Money in = Money::fromVariant(movements.value(i, QStringLiteral("借入金额")));
        const Money out = Money::fromVariant(movements.value(i, QStringLiteral("借出金额")));
        totals.debit += in;
        totals.credit += out;
        // The values follow the order of columns. The totals already include this row: 100 in,
        // then 30 out, gives balances 100 and 70.
        rows.append({i + 1, movements.value(i, QStringLiteral("单号")), movements.value(i, QStringLiteral("客户编号")),
                     movements.value(i, QStringLiteral("客户名称")),
                     isoDateParam(movements.value(i, QStringLiteral("业务日期"))),
                     movements.value(i, QStringLiteral("业务编号")), movements.value(i, QStringLiteral("科目名称")),
                     movements.value(i, QStringLiteral("备注")), in.toVariant(), out.toVariant(),
                     totals.balance().toVariant()});
    }
    Transaction tx(local);
    // The local file's own table only (main.), never an attached main file.
    local.exec(QStringLiteral("delete from main.客户业务往来"));
    // Without movements the old statement is still cleared.
    if (!rows.isEmpty())
        local.insertRows(QStringLiteral("main.客户业务往来"), columns, rows);
    tx.commit();
    return totals;
}

}  // namespace tavk
