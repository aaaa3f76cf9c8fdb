#include "core/services/navigation_counters.h"

#include "core/services/ledger_codes.h"
#include "core/services/requests.h"

namespace tavk {

namespace {

// Each counter is one count(*) over the rows in the state its caption
// names, restricted to a branch through the document's own shopid (the
// one the document screens' branch guard compares; audit rows carry it
// too). Partial indexes of the schema hold the few open, unaudited or
// negative rows, so the counts stay quick on years of data. A page's counters go
// to the database as one select of scalar subqueries, so a page costs one
// round trip. Table and column names below are constants of this file;
// the branch is the only value and is always bound (:s).

QString branchOf(const QString &alias, bool branch)
{
    return branch ? QStringLiteral(" and ") + alias + QStringLiteral("shopid=:s") : QString();
}

// Orders neither delivered in full (完成, kept by the order progress) nor
// stopped by hand (终止).
QString openOrders(const char *header, bool branch)
{
    return QStringLiteral("select count(*) from ") + QString::fromUtf8(header) +
           QStringLiteral(" where 完成=0 and 终止=0") + branchOf(QString(), branch);
}

// Lines not yet delivered in full, of the orders that are still open: a
// stopped order's lines wait for nothing.
QString openOrderLines(const char *lines, const char *header, bool branch)
{
    return QStringLiteral("select count(*) from ") + QString::fromUtf8(lines) + QStringLiteral(" d join ") +
           QString::fromUtf8(header) +
           QStringLiteral(" m on m.订单号=d.单号 where d.完成=0 and m.完成=0 and m.终止=0") + branchOf(QStringLiteral("m."), branch);
}

// Open bills of one kind (财_借贷表.项目) that still have money on them: not
// flagged settled and more owed than settled (one of 借款/贷款 is the
// bill's amount, the other 0). A bill of nothing owes nothing and raises
// no alert. With a branch, the bill's document says where it belongs.
QString unpaidBills(int item, const char *header, const char *numberColumn, bool branch)
{
    QString sql = QStringLiteral("select count(*) from 财_借贷表 b where b.项目=") + QString::number(item) +
                  QStringLiteral(" and b.结算=0 and coalesce(b.借款,0)+coalesce(b.贷款,0)>coalesce(b.结算金额,0)");
    if (branch)
        sql += QStringLiteral(" and exists (select 1 from ") + QString::fromUtf8(header) + QStringLiteral(" h where h.") +
               QString::fromUtf8(numberColumn) + QStringLiteral("=b.单号 and h.shopid=:s)");
    return sql;
}

// Stock documents whose audit row is still unaudited, in the audit row's
// branch, as the audit screen (业务审核) lists them. A document without an
// audit row counts as audited (the guards' rule); deleting a document
// deletes its audit row.
QString unaudited(int code, bool branch)
{
    return QStringLiteral("select count(*) from 财_审核 where 业务编号=") + QString::number(code) +
           QStringLiteral(" and 审核=0") + branchOf(QString(), branch);
}

// "仓库库存商品异常": stock rows below zero, the rows the stock anomaly
// screen (产品异常查询) lists and traces. The alarm limits (下限/上限)
// have their own report and are no anomaly. A branch owns the stock of
// its warehouses.
QString negativeStock(bool branch)
{
    QString sql = QStringLiteral("select count(*) from 仓库库存 k where k.数量<0");
    if (branch)
        sql += QStringLiteral(" and k.仓库编号 in (select 仓库编号 from 仓库资料 where shopid=:s)");
    return sql;
}

QString where(const char *table, const char *condition, bool branch)
{
    return QStringLiteral("select count(*) from ") + QString::fromUtf8(table) + QStringLiteral(" where ") +
           QString::fromUtf8(condition) + branchOf(QString(), branch);
}

QStringList pageCounters(int showId, bool b)
{
    using namespace ledger;
    switch (showId) {
    case navpage::Purchasing:
        return {openOrders("进货订单主表", b), openOrderLines("进货订单明细", "进货订单主表", b),
                unpaidBills(item::PurchaseReceipt, "进货主表", "进货单号", b),
                unpaidBills(item::PurchaseReturn, "进货退货主表", "单号", b), negativeStock(b)};
    case navpage::Sales:
        return {openOrders("销售订单主表", b), openOrderLines("销售订单明细", "销售订单主表", b),
                unpaidBills(item::SalesBill, "销售主表", "销售单号", b),
                unpaidBills(item::SalesReturn, "销售退货主表", "单号", b), negativeStock(b)};
    case navpage::Warehouse:
        return {where("仓库盘点主表", "更新=0", b),
                unaudited(audit::WarehousingReceipt, b),
                unaudited(audit::StockTransfer, b),
                unaudited(audit::MaterialRequisition, b),
                unaudited(audit::MaterialReturn, b),
                unaudited(audit::Assembly, b),
                unaudited(audit::ProductSplit, b),
                unaudited(audit::LossOverage, b)};
    case navpage::Finance:
        return {unpaidBills(item::SalesBill, "销售主表", "销售单号", b),
                unpaidBills(item::SalesReturn, "销售退货主表", "单号", b),
                unpaidBills(item::PurchaseReceipt, "进货主表", "进货单号", b),
                unpaidBills(item::PurchaseReturn, "进货退货主表", "单号", b),
                // Money put on a customer's account and not yet collected.
                where("财_客户挂账", "结算=0 and coalesce(借出金额,0)>coalesce(结算金额,0)", b),
                // Loans lent or borrowed with money still to come back or go
                // out (only one of the two amounts is set).
                where("财_借贷业务",
                      "结算=0 and coalesce(借出金额,0)+coalesce(借入金额,0)>coalesce(结算金额,0)", b)};
    case navpage::ComputerShop:
        return {// Configurations still being quoted (not assembled, void or a
                // template).
                where("Quenda_配置", "状态='报价'", b),
                where("Quenda_维护资料", "完成=0", b),
                // Finished and not paid: a job of no charge waits too, until
                // the shop books it as free of charge.
                where("Quenda_维护资料", "完成<>0 and 收款=0", b),
                where("Quenda_返修管理", "完成=0", b),
                // Quotations still open (neither 已完成 nor 已作废).
                where("Quenda_业务报价主表", "状态='报价中'", b),
                where("Quenda_业务跟进", "完成=0", b)};
    default:
        return {};
    }
}

// The branch of a request: empty, null or 0 for every branch.
int requestBranch(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int shop = text.toInt(&ok);
    if (!ok || shop < 0)
        throw DbError(QStringLiteral("导航提示的机构编号无效：") + text);
    return shop;
}

}  // namespace

NavigationCounts countNavigationAlerts(Db &db, int showId, int shopId)
{
    NavigationCounts counts{};
    const bool branch = shopId != 0;
    const QStringList counters = pageCounters(showId, branch);
    if (counters.isEmpty())
        return counts;
    QStringList columns;
    for (int i = 0; i < counters.size(); ++i)
        columns << QStringLiteral("(") + counters.at(i) + QStringLiteral(") as l") + QString::number(i + 1);
    const DbRows r = db.select(QStringLiteral("select ") + columns.join(QLatin1Char(',')),
                               branch ? DbParamList{{QStringLiteral("s"), shopId}} : DbParamList{});
    for (int i = 0; i < counters.size(); ++i)
        counts[size_t(i)] = r.value(0, QStringLiteral("l") + QString::number(i + 1)).toInt();
    return counts;
}

void fillNavigationCounters(Db &db, const DbParamList &requestRow)
{
    const int showId = requestValue(requestRow, QStringLiteral("showid")).toInt();
    const int shopId = requestBranch(requestValue(requestRow, QStringLiteral("shopid")));
    if (pageCounters(showId, false).isEmpty())
        return;
    const NavigationCounts counts = countNavigationAlerts(db, showId, shopId);
    DbParamList params = {{QStringLiteral("p"), showId}, {QStringLiteral("s"), shopId}};
    for (size_t i = 0; i < counts.size(); ++i)
        params.append({QStringLiteral("l%1").arg(i + 1), counts[i]});
    // One row per page: the page reads its row by showid. The row is
    // normally there already and is updated in place (a row lock, so two
    // workstations showing the page at once take turns); the schema keeps
    // showid unique against two first showings at once.
    const int changed = db.exec(QStringLiteral("update jdlsb set shopid=:s,l1=:l1,l2=:l2,l3=:l3,l4=:l4,l5=:l5,l6=:l6,"
                                               "l7=:l7,l8=:l8 where showid=:p"),
                                params);
    if (changed == 1)
        return;
    if (changed > 1)
        db.exec(QStringLiteral("delete from jdlsb where showid=:p"), {{QStringLiteral("p"), showId}});
    db.exec(QStringLiteral("insert into jdlsb(showid,shopid,l1,l2,l3,l4,l5,l6,l7,l8)"
                           "values(:p,:s,:l1,:l2,:l3,:l4,:l5,:l6,:l7,:l8)"),
            params);
}

}  // namespace tavk
