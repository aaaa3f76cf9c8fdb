#include "reports/supplier_purchase_analysis.h"

#include "core/services/data_module.h"
#include "platform/db.h"

namespace tavk {

void rebuildSupplierPurchaseAnalysis(Db &db, const ReportRun &run)
{
    // Every sum is read through the product's (or the receipt's) index, one
    // statement for all pairs. The period is whole days: :c the first day,
    // :d the day after the last (a start after the end leaves it empty).
    QString pairs = QStringLiteral(
        "from 供应商商品采购汇总视图 v where v.名称 like :s escape '!' and %1 like :t escape '!'")
                        .arg(run.filter2 == 1 ? QStringLiteral("v.品名") : QStringLiteral("v.类别"));
    DbParamList params{{QStringLiteral("ws"), run.machineNo},
                       {QStringLiteral("s"), reportLikePattern(run.text1)},
                       {QStringLiteral("t"), reportLikePattern(run.text2)},
                       {QStringLiteral("c"), run.first},
                       {QStringLiteral("d"), run.last.addDays(1)}};
    if (run.state == 1)
        pairs += QStringLiteral(" and v.停用=0");
    if (run.shopId != 0) {
        pairs += QStringLiteral(" and v.shopid=:shop");
        params.append(qMakePair(QStringLiteral("shop"), QVariant(run.shopId)));
    }
    const QString sql = QStringLiteral(
        "insert into 商品采购分析 (机器号,商品编号,供应商编号,商品品名,商品类别,供应商名称,"
        "商品采购总量,商品出仓总量,采购退货总量,出仓退回总量,供应商采购数量,期间采购小计,期间采购退货,"
        "期间出仓小计,期间出仓退回) "
        "select :ws,v.商品编号,v.供应商编号,v.品名,v.类别,v.名称,"
        "coalesce((select sum(d.数量) from 进货明细 d where d.商品编号=v.商品编号),0),"
        "coalesce((select sum(o.出数量) from 商品出仓视图 o where o.商品编号=v.商品编号),0),"
        "coalesce((select sum(r.数量) from 进货退货明细 r where r.商品编号=v.商品编号),0),"
        "coalesce((select sum(r.数量) from 销售退货明细 r where r.商品编号=v.商品编号),0),"
        "coalesce((select sum(d.数量) from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
        "where d.商品编号=v.商品编号 and h.进货商编号=v.供应商编号),0),"
        "coalesce((select sum(d.数量) from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
        "where d.商品编号=v.商品编号 and h.进货商编号=v.供应商编号 and h.进货日期 >= :c and h.进货日期 < :d),0),"
        "coalesce((select sum(r.数量) from 进货退货明细 r join 进货退货主表 n on n.单号=r.单号 "
        "where r.商品编号=v.商品编号 and n.退货日期 >= :c and n.退货日期 < :d),0),"
        "coalesce((select sum(o.出数量) from 商品出仓视图 o where o.商品编号=v.商品编号 "
        "and o.日期 >= :c and o.日期 < :d),0),"
        "coalesce((select sum(r.数量) from 销售退货明细 r join 销售退货主表 n on n.单号=r.单号 "
        "where r.商品编号=v.商品编号 and n.退货日期 >= :c and n.退货日期 < :d),0) ")
        + pairs + QStringLiteral(" order by v.类别,v.品名,v.供应商编号");

    Transaction t(db);
    db.exec(QStringLiteral("delete from 商品采购分析 where 机器号=:ws"), {{QStringLiteral("ws"), run.machineNo}});
    db.exec(sql, params);
    t.commit();
}

}  // namespace tavk
