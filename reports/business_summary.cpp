/*
 * Fills one workstation's rows of 财_业务总结 with the business totals of a period. A table gives for
 * each figure its row, the debit or credit column and the query that sums it;
 * rebuildBusinessSummary sets the rows to zero, then runs the queries in turn and writes each
 * result. The rows of 机号 0 are the pattern copied for the other workstations. Everything happens
 * in one transaction, committed after the last figure.
 */
#include "reports/business_summary.h"

#include "core/services/stock_value.h"
#include "platform/db.h"
#include "platform/money.h"

namespace tavk {

namespace {

// One figure of the summary. period must agree with the text of the query: true if it uses :a and
// :b, false if it has neither, because the parameters are handed over on that flag alone.
struct SummaryFigure {
    int row;           // 类别
    bool debit;        // 借方金额, else 贷方金额
    bool period;       // bounded by :a and :b
    const char *sql;   // one column ss
};

// The stock value's row.
constexpr int kStockValueRow = 21;

// In the order they are written. Rows 6, 10 and 23 get no figure.
const SummaryFigure kSummaryFigures[] = {
    {1, true, true, "select sum(订单金额) as ss from 进货订单主表 where 开单日期 >= :a and 开单日期 < :b"},
    {2, false, true, "select sum(应付金额) as ss from 进货主表 where 进货日期 >= :a and 进货日期 < :b"},
    {3, true, true, "select sum(金额) as ss from 进货退货主表 where 退货日期 >= :a and 退货日期 < :b"},
    {4, false, true, "select sum(订单金额) as ss from 销售订单主表 where 开单日期 >= :a and 开单日期 < :b"},
    {5, true, true, "select sum(实收金额) as ss from 销售主表 where 销售日期 >= :a and 销售日期 < :b"},
    {8, false, true, "select sum(金额) as ss from 销售退货主表 where 退货日期 >= :a and 退货日期 < :b"},
    {7, true, true, "select sum(实收金额) as ss from 销售POS主表 where 销售日期 >= :a and 销售日期 < :b"},
    // The profits of 销售明细视图, 销售POS明细视图 and 退货明细视图, summed
    // from the lines of the period's headers (their date index) without the
    // views' name joins.
    {9, true, true,
     "select sum((d.商品价格 - d.进价) * d.数量) as ss from 销售明细 d join 销售主表 h on h.销售单号=d.单号 "
     "where h.销售日期 >= :a and h.销售日期 < :b"},
    {11, true, true,
     "select sum(d.数量 * (d.商品价格 - d.进价)) as ss from 销售POS明细 d join 销售POS主表 h on h.销售单号=d.单号 "
     "where h.销售日期 >= :a and h.销售日期 < :b"},
    {12, false, true,
     "select sum((d.商品价格 - d.进价) * d.数量) as ss from 销售退货明细 d join 销售退货主表 h on h.单号=d.单号 "
     "where h.退货日期 >= :a and h.退货日期 < :b"},
    {13, false, true, "select sum(领料金额) as ss from 仓库领料主表 where 业务日期 >= :a and 业务日期 < :b"},
    {14, true, true, "select sum(退料金额) as ss from 仓库退料主表 where 业务日期 >= :a and 业务日期 < :b"},
    {15, true, true,
     "select sum(coalesce(人工收费,0)+coalesce(配件收费,0)+coalesce(上门服务费,0)) as ss from Quenda_维护资料 "
     "where 完成日期 >= :a and 完成日期 < :b"},
    {16, true, true, "select sum(利润) as ss from Quenda_维护资料 where 完成日期 >= :a and 完成日期 < :b"},
    {17, true, true, "select sum(金额) as ss from 财_收支主表 where (日期 >= :a and 日期 < :b) and 收支=1"},
    {18, false, true, "select sum(金额) as ss from 财_收支主表 where (日期 >= :a and 日期 < :b) and 收支=0"},
    {19, true, true, "select sum(盈亏金额) as ss from 仓库盘点主表 where 盘点日期 >= :a and 盘点日期 < :b"},
    {20, false, true, "select sum(成本总计) as ss from 生产管理主表 where 生产日期 >= :a and 生产日期 < :b"},
    // 库存明细视图's value without its warehouse join.
    {21, true, false,
     "select sum(k.数量*p.平均价) as ss from 仓库库存 k left join 商品资料 p on p.商品编号=k.商品编号"},
    {22, true, false, "select sum(金额) as ss from 财_账户"},
    {25, false, false, "select sum(coalesce(贷款,0)-coalesce(结算金额,0)) as ss from 供应商结算视图 where 结算=0"},
    {24, true, false, "select sum(coalesce(借款,0)-coalesce(结算金额,0)) as ss from 客户结算视图 where 结算=0"},
    {26, true, true, "select sum(金额) as ss from 财_结账主表 where (日期 >= :a and 日期 < :b) and 单号 like '%S%'"},
    {27, false, true, "select sum(金额) as ss from 财_结账主表 where (日期 >= :a and 日期 < :b) and 单号 like '%F%'"},
    {28, true, true, "select sum(借出金额) as ss from 财_客户挂账 where 业务日期 >= :a and 业务日期 < :b"},
    {29, true, true, "select sum(借出金额) as ss from 财_借贷业务 where 业务日期 >= :a and 业务日期 < :b"},
    {30, true, false, "select sum(coalesce(借出金额,0)-coalesce(结算金额,0)) as ss from 财_借贷业务"},
    {31, false, true, "select sum(借入金额) as ss from 财_借贷业务 where 业务日期 >= :a and 业务日期 < :b"},
    {32, false, false, "select sum(coalesce(借入金额,0)-coalesce(结算金额,0)) as ss from 财_借贷业务"},
    {33, true, true, "select sum(金额) as ss from Quenda_业务主表 where 输入日期 >= :a and 输入日期 < :b"},
};

}  // namespace

// from and to are both included. The workstation's former figures are replaced, so it can be
// called again for another period.
void rebuildBusinessSummary(Db &db, int machine, const QDate &from, const QDate &to)
{
    // The upper bound is the day after to, and the queries compare with "<", so entries with a
    // time of day on the last day count too. If to is the 31st, :b is the 1st, and an entry of the
    // 31st at 18:00 is still in.
    const DbParamList range = {{QStringLiteral("a"), from.toString(QStringLiteral("yyyy-MM-dd"))},
                               {QStringLiteral("b"), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
    const QVariant m = machine;
    // Resetting and filling belong together: committed separately, a failing query would leave a
    // summary of zeros.
    Transaction tx(db);
    // The old rows go first, or the copy would double them. Copying anew each time also brings in
    // rows added or renamed under 机号 0.
    if (machine != 0) {
        db.exec(QStringLiteral("delete from 财_业务总结 where 机号=:m"), {{QStringLiteral("m"), m}});
        db.exec(QStringLiteral("insert into 财_业务总结(机号,类别,显示类别,业务名称,借方金额,贷方金额) "
                               "select :m,类别,显示类别,业务名称,0,0 from 财_业务总结 where 机号=0"),
                {{QStringLiteral("m"), m}});
    } else {
        // The pattern rows are only set to zero, since deleting them would leave nothing to copy
        // from.
        db.exec(QStringLiteral("update 财_业务总结 set 借方金额=0,贷方金额=0 where 机号=0"));
    }
    // The stock value from the figures kept per warehouse where the file keeps them.
    const bool kept = keepsStockValue(db);
    // Has to run before the loop, which reads 仓库库存合计 for the stock value.
    if (kept)
        foldStockValue(db);
    // A row without an entry in the table keeps the zeros from the reset. A figure whose 类别 is
    // missing among the workstation's rows updates nothing and is dropped.
    for (const SummaryFigure &f : kSummaryFigures) {
        // Just the stock value has two sources; neither of them takes dates, so period stays right
        // for both.
        const QString sql = kept && f.row == kStockValueRow ? QStringLiteral("select sum(库存金额) as ss from 仓库库存合计")
                                                            : QString::fromUtf8(f.sql);
        // A sum over no rows is null in SQL, not 0, so the result goes through Money before it is
        // written.
        const Money value = Money::fromVariant(db.scalar(sql, f.period ? range : DbParamList{}));
        // A column name cannot be a bound parameter, so it is put into the text, chosen from two
        // fixed names. The other amount column keeps its zero.
        db.exec(QStringLiteral("update 财_业务总结 set %1=:v where 类别=:r and 机号=:m")
                    .arg(f.debit ? QStringLiteral("借方金额") : QStringLiteral("贷方金额")),
                {{QStringLiteral("v"), value.toVariant()}, {QStringLiteral("r"), f.row}, {QStringLiteral("m"), m}});
    }
    tx.commit();
}

}  // namespace tavk
