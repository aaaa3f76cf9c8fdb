#include "reports/supplier_purchase_analysis.h"

#include "core/services/data_module.h"
#include "platform/db.h"

namespace tavk {

QString supplierPurchaseAnalysisSelect(const ReportRun &run, DbParamList &params, bool workstation)
{
    // Set-wise, not pair by pair: the pairs come from the supplier's own
    // receipts (found by the supplier's index), which also give the two
    // supplier sums; each product's other figures are then summed once per
    // source table over the products of the pairs, all time and period in
    // the same pass. The period is whole days: :c the first day, :d the
    // day after the last (a start after the end leaves it empty).
    params = {{QStringLiteral("s"), reportLikePattern(run.text1)},
              {QStringLiteral("t"), reportLikePattern(run.text2)},
              {QStringLiteral("c"), run.first},
              {QStringLiteral("d"), run.last.addDays(1)}};
    QString pairs = QStringLiteral("s.名称 like :s escape '!' and %1 like :t escape '!'")
                        .arg(run.filter2 == 1 ? QStringLiteral("p.品名") : QStringLiteral("p.类别"));
    if (run.state == 1)
        pairs += QStringLiteral(" and p.停用=0");
    if (run.shopId != 0) {
        pairs += QStringLiteral(" and s.shopid=:shop");
        params.append(qMakePair(QStringLiteral("shop"), QVariant(run.shopId)));
    }
    return QStringLiteral(
               "with v as (select h.进货商编号 as 供应商编号,d.商品编号,s.名称,p.品名,p.类别,sum(d.数量) as 总量,"
               "sum(case when h.进货日期 >= :c and h.进货日期 < :d then d.数量 else 0 end) as 期间 "
               "from 供货商资料 s join 进货主表 h on h.进货商编号=s.编号 join 进货明细 d on d.单号=h.进货单号 "
               "join 商品资料 p on p.商品编号=d.商品编号 where %1 "
               "group by h.进货商编号,d.商品编号,s.名称,p.品名,p.类别),"
               "ps as (select distinct 商品编号 from v),"
               "b as (select d.商品编号,sum(d.数量) as 总量 from 进货明细 d "
               "where d.商品编号 in (select 商品编号 from ps) group by d.商品编号),"
               "o as (select o.商品编号,sum(o.出数量) as 总量,"
               "sum(case when o.日期 >= :c and o.日期 < :d then o.出数量 else 0 end) as 期间 "
               "from 商品出仓视图 o where o.商品编号 in (select 商品编号 from ps) group by o.商品编号),"
               "r as (select r.商品编号,sum(r.数量) as 总量,"
               "sum(case when n.退货日期 >= :c and n.退货日期 < :d then r.数量 else 0 end) as 期间 "
               "from 进货退货明细 r left join 进货退货主表 n on n.单号=r.单号 "
               "where r.商品编号 in (select 商品编号 from ps) group by r.商品编号),"
               "x as (select r.商品编号,sum(r.数量) as 总量,"
               "sum(case when n.退货日期 >= :c and n.退货日期 < :d then r.数量 else 0 end) as 期间 "
               "from 销售退货明细 r left join 销售退货主表 n on n.单号=r.单号 "
               "where r.商品编号 in (select 商品编号 from ps) group by r.商品编号) "
               "select %2v.商品编号,v.供应商编号,v.品名,v.类别,v.名称,"
               "coalesce(b.总量,0) as 商品采购总量,coalesce(o.总量,0) as 商品出仓总量,"
               "coalesce(r.总量,0) as 采购退货总量,coalesce(x.总量,0) as 出仓退回总量,"
               "v.总量 as 供应商采购数量,v.期间 as 期间采购小计,coalesce(r.期间,0) as 期间采购退货,"
               "coalesce(o.期间,0) as 期间出仓小计,coalesce(x.期间,0) as 期间出仓退回 "
               "from v left join b on b.商品编号=v.商品编号 left join o on o.商品编号=v.商品编号 "
               "left join r on r.商品编号=v.商品编号 left join x on x.商品编号=v.商品编号 "
               "order by v.类别,v.品名,v.供应商编号")
        .arg(pairs, workstation ? QStringLiteral(":ws,") : QString());
}

void rebuildSupplierPurchaseAnalysis(Db &db, const ReportRun &run)
{
    DbParamList params;
    const QString select = supplierPurchaseAnalysisSelect(run, params, true);
    params.append(qMakePair(QStringLiteral("ws"), QVariant(run.machineNo)));
    const QString sql = QStringLiteral(
        "insert into 商品采购分析 (机器号,商品编号,供应商编号,商品品名,商品类别,供应商名称,"
        "商品采购总量,商品出仓总量,采购退货总量,出仓退回总量,供应商采购数量,期间采购小计,期间采购退货,"
        "期间出仓小计,期间出仓退回) ") + select;

    Transaction t(db);
    db.exec(QStringLiteral("delete from 商品采购分析 where 机器号=:ws"), {{QStringLiteral("ws"), run.machineNo}});
    db.exec(sql, params);
    t.commit();
}

}  // namespace tavk
