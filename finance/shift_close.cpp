/*
 * Books a shift as closed and adds up a cash count. closeShift totals the given rows, draws a
 * number, writes the header, flags each row and adds the details under that number; the commit
 * comes last, so an exception on the way leaves the close uncommitted. The cash count needs no
 * database: cashCountTotal pairs each count with the face value at the same position in
 * cashFaceValues.
 */
#include "finance/shift_close.h"

#include "core/services/numbering.h"
#include "core/services/stock_posting.h"

namespace tavk {

QString closeShift(Db &db, const QVector<ShiftRow> &rows, const QDate &day, int machineNo, int operatorId)
{
    Transaction tx(db);
    Money income, expense;
    for (const ShiftRow &r : rows) {
        income += r.income;
        expense += r.expense;
    }
    const QString no =
        nextDocumentNo(db, QStringLiteral("U"), QStringLiteral("财_结账记录主表"), QStringLiteral("结账单号"), day, machineNo);
    db.exec(QStringLiteral("insert into 财_结账记录主表(结账单号,输入日期,结算人员,收入,支出)values(:a,:b,:c,:d,:e)"),
            {{QStringLiteral("a"), no},
             {QStringLiteral("b"), isoDateParam(day)},
             {QStringLiteral("c"), operatorId},
             {QStringLiteral("d"), income.toVariant()},
             {QStringLiteral("e"), expense.toVariant()}});
    QVector<QVariantList> details;
    details.reserve(rows.size());
    for (const ShiftRow &r : rows) {
        // Conditional: a row another workstation closed in the meantime
        // stops this close instead of being closed twice.
        if (db.exec(QStringLiteral("update 财_现金流量表 set 结算=1 where 自动编号=:a and 结算=0"), {{QStringLiteral("a"), r.id}}) != 1)
            throw DbError(QStringLiteral("单号 %1 的款项已在其它电脑上结算或已删除，本次结算没有执行，请重新查询。").arg(r.no));
        details.append({no, r.no});
    }
    // An empty list still writes a header with zero totals, but has no details to insert.
    if (!details.isEmpty())
        db.insertRows(QStringLiteral("财_结账记录明细"), {QStringLiteral("结账单号"), QStringLiteral("结算单号")}, details);
    tx.commit();
    return no;
}

const QVector<Money> &cashFaceValues()
{
    // Raw values are ten-thousandths, so 5000, 2000 and 1000 are 0.5, 0.2 and 0.1. The order fixes
    // which count belongs to which face.
    static const QVector<Money> faces = {Money(100), Money(50), Money(20), Money(10), Money(5), Money(2), Money(1),
                                         Money::fromRaw(5000), Money::fromRaw(2000), Money::fromRaw(1000)};
    return faces;
}

std::optional<Money> cashCountTotal(const QStringList &counts)
{
    const QVector<Money> &faces = cashFaceValues();
    Money total;
    for (int i = 0; i < faces.size(); ++i) {
        // A missing count is treated like an empty box: "2", "", "1" gives 2 x 100 + 1 x 20 = 220.
        const QString text = i < counts.size() ? counts.at(i).trimmed() : QString();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < 0)
            return std::nullopt;
        total += faces.at(i) * n;
    }
    return total;
}

}  // namespace tavk
