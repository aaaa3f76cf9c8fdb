/*
 * Holds the refusal texts and the check that decides, inside the caller's transaction, whether a
 * document may change. Rows are locked before the conditions that depend on them are judged, and
 * the first condition that fails gives the returned text.
 */
#include "core/services/document_guards.h"

#include "core/services/sql_name.h"

namespace tavk {

QString otherBranchRefusalText()
{
    return QStringLiteral("当前操作人员不能操作非所属机构业务单据，请联系所属业务机构操作人员修改！");
}

QString auditedRefusalText() { return QStringLiteral("业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!"); }

QString settledRefusalText() { return QStringLiteral("本单据已收或付款,不能更改或删除,请与上级联系!"); }

QString documentSerialsRefusalText()
{
    return QStringLiteral("本单已录入序列号条形码,如要删除单据,请先进入序列条码库先行删除序列号条码记录~!");
}

DbRows selectForUpdate(Db &db, const QString &sql, const DbParamList &params)
{
    return db.select(db.isPostgres() ? sql + QStringLiteral(" for update") : sql, params);
}

QString lockedChangeRefusal(Db &db, const DocumentChangeGuards &g)
{
    // Table and column names are joined into the SQL and can't be bound, so they are checked
    // first.
    checkSqlName(g.headerTable);
    checkSqlName(g.numberColumn);
    const DbParamList byNo = {{QStringLiteral("a"), g.no}};
    const DbRows header = selectForUpdate(db,
                                          QStringLiteral("select * from ") + g.headerTable + QStringLiteral(" where ") +
                                              g.numberColumn + QStringLiteral("=:a"),
                                          byNo);
    if (header.isEmpty())
        return QStringLiteral("单据 %1 已不存在（可能已在其它电脑上删除），数据没有改变。").arg(g.no);
    // The branch test is skipped when shopId is negative or the header table has no shopid column.
    if (g.shopId >= 0 && header.columnIndex(QStringLiteral("shopid")) >= 0 &&
        header.value(0, QStringLiteral("shopid")).toInt() != g.shopId)
        return otherBranchRefusalText();
    // The audit toggle and a settlement each change one of these rows, so
    // holding them makes either wait for this change, or this change see
    // what they committed.
    const DbRows audit = selectForUpdate(db, QStringLiteral("select 审核 from 财_审核 where 单号=:a"), byNo);
    if (g.audited) {
        // One unaudited row is enough to go on. With no audit row the flag stays false, so the
        // document is refused just like an audited one.
        bool open = false;
        for (int i = 0; i < audit.size(); ++i)
            if (audit.value(i, QStringLiteral("审核")).toInt() == 0)
                open = true;
        if (!open)
            return auditedRefusalText();
    }
    if (g.settled) {
        // The result is dropped on purpose: this select only locks the open bill, so it must run
        // before the settlement lines are looked up.
        selectForUpdate(db, QStringLiteral("select 单号 from 财_借贷表 where 单号=:a"), byNo);
        if (!db.select(QStringLiteral("select 单据号 from 财_结算明细 where 单据号=:a limit 1"), byNo).isEmpty())
            return settledRefusalText();
    }
    if (g.serials &&
        !db.select(QStringLiteral("select 商品编号 from 商品条码库 where 采购单号=:a or 销售单号=:a limit 1"), byNo).isEmpty())
        return documentSerialsRefusalText();
    return QString();
}

}  // namespace tavk
