// The purchase reports: receipts analysed per supplier, per line, per
// product and per receipt; the purchase orders and their lines; the
// supplier purchase and sales analysis over its work table.
#include "reports/product_sales_sums.h"
#include "reports/report_spec.h"
#include "reports/supplier_purchase_analysis.h"

namespace tavk {

namespace {

const char *const kPurchaseSupplierList = "select 名称 from 供货商资料 {shopWhere} order by 名称";
const char *const kPurchaseEmployeeList = "select 名字 from 雇员资料 where 离职=0 {shopAnd} order by 名字";
const char *const kPurchaseWarehouseList = "select 仓库名字 from 仓库资料 {shopWhere}";
const char *const kPurchaseCategoryList = "select distinct 类别 from 商品资料 order by 类别";

GridColumn purchaseMoney(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("￥,0.00"), 100,
                              FooterKind::Sum);
}
GridColumn purchasePrice(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.00##"), 80);
}
GridColumn purchaseQuantity(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.##"), 80, FooterKind::Sum);
}
GridColumn purchaseCounted(const QString &field, const QString &caption, int width, const QString &mask)
{
    GridColumn c = GridColumn::text(field, caption, width);
    c.footer = FooterKind::Count;
    c.footerMask = mask;
    return c;
}

// The receipt-header reports filter by supplier (a part of its name), the
// receiving employee or the warehouse (whole names).
QList<ReportFilter> receiptFilters1()
{
    return {{"供应商名称", ReportClause::Like, "供货商名称", kPurchaseSupplierList, "名称"},
            {"业务员", ReportClause::Equal, "收货员", kPurchaseEmployeeList, "名字"}};
}
QList<ReportFilter> receiptFilters2()
{
    return {{"进仓仓库", ReportClause::Equal, "收货仓库", kPurchaseWarehouseList, "仓库名字"}};
}

// The line reports: supplier, warehouse or employee, then category or
// product name, all matched as parts of the name. Each test goes to the
// receipt or product by its key so the lines are read without the view.
QList<ReportFilter> lineFilters1(bool view)
{
    if (view)
        return {{"供应商名称", ReportClause::Like, "名称", kPurchaseSupplierList, "名称"},
                {"进仓仓库", ReportClause::Like, "仓库名称", kPurchaseWarehouseList, "仓库名字"},
                {"业务员", ReportClause::Like, "业务员", kPurchaseEmployeeList, "名字"}};
    return {{"供应商名称", ReportClause::Like, "h.进货商编号 in (select c.编号 from 供货商资料 c where c.名称 {test})",
             kPurchaseSupplierList, "名称"},
            {"进仓仓库", ReportClause::Like, "h.仓库编号 in (select c.仓库编号 from 仓库资料 c where c.仓库名字 {test})",
             kPurchaseWarehouseList, "仓库名字"},
            {"业务员", ReportClause::Like, "h.收货人编号 in (select c.编号 from 雇员资料 c where c.名字 {test})",
             kPurchaseEmployeeList, "名字"}};
}
QList<ReportFilter> lineFilters2(bool view)
{
    // The category list stays in f2 whichever item com2 shows.
    if (view)
        return {{"商品类别", ReportClause::Like, "类别"}, {"商品名称", ReportClause::Like, "品名"}};
    return {{"商品类别", ReportClause::Like, "d.商品编号 in (select c.商品编号 from 商品资料 c where c.类别 {test})"},
            {.caption = "商品名称",
             .column = "d.商品编号 in (select c.商品编号 from 商品资料 c where c.品名 {test})",
             .nameHits = "c.商品编号"}};
}

void setPurchaseLists(ReportSpec &s)
{
    const bool warehouses = s.filters2.first().caption == QStringLiteral("进仓仓库");
    s.showList1Sql = kPurchaseSupplierList;
    s.showList1Field = "名称";
    s.showList2Sql = warehouses ? kPurchaseWarehouseList : kPurchaseCategoryList;
    s.showList2Field = warehouses ? "仓库名字" : "类别";
}

QList<ReportPrintVariable> purchaseDates() { return {{"开始日期", "start"}, {"结束日期", "end"}}; }

}  // namespace

void addPurchaseReportSpecs(QList<ReportSpec> &list)
{
    // Totals per supplier and receiving warehouse.
    {
        ReportSpec s;
        s.formName = "TYjhghshzfrm";
        s.fewSums = true;
        s.caption = "供货商采购汇总分析";
        s.titlePicture = "A-20.bmp";
        s.bandTitle = "采购数据汇总分析";
        s.filters1 = receiptFilters1();
        s.filters2 = receiptFilters2();
        setPurchaseLists(s);
        s.sql = "select 进货商编号,供货商名称,收货仓库,sum(进货金额) as 进货总额,sum(折扣金额) as 折扣金额,"
                "sum(应付金额) as 应付金额 from 进货主表视图 where 进货日期 >= :a and 进货日期 < :b";
        s.branchColumn = "shopid";
        // Largest purchases first, as the grid sorts them; by name among equals.
        s.tail = "group by 进货商编号,供货商名称,收货仓库 order by sum(进货金额) desc,供货商名称,进货商编号,收货仓库";
        s.typesFrom = "进货主表";
        s.columns = {GridColumn::text("进货商编号", "供应商编号", 80), GridColumn::text("供货商名称", "供应商名称", 180),
                     GridColumn::text("收货仓库", "进仓仓库", 100), purchaseMoney("进货总额", "采购总额"),
                     purchaseMoney("折扣金额"), purchaseMoney("应付金额")};
        s.keyField = "进货商编号";
        s.totals = {{"采购金额：", "m1", "进货总额"}, {"折扣金额：", "m2", "折扣金额"}, {"实付金额：", "m3", "应付金额"}};
        s.templateName = "采购数据汇总分析";
        s.datasetName = "采购数据汇总";
        s.variables = {{"单据标题", "title:采购数据汇总分析报表"}, {"查询内容", "desc"}};
        s.variables << purchaseDates();
        s.variables << QList<ReportPrintVariable>{{"采购金额", "box:m1"}, {"折扣金额", "box:m2"}, {"实付金额", "box:m3"}};
        s.exportTitle = "采购数据汇总分析";
        list << s;
    }

    // Every purchase line of the period.
    {
        ReportSpec s;
        s.formName = "TYjhghsmxfrm";
        s.caption = "商品采购数据明细分析";
        s.titlePicture = "A-18.bmp";
        s.bandTitle = "采购商品明细数据分析";
        s.filters1 = lineFilters1(true);
        s.filters2 = lineFilters2(true);
        setPurchaseLists(s);
        s.sql = "select *,1 as 笔数 from 进货详细资料视图 where 进货日期 >= :a and 进货日期 < :b";
        s.branchColumn = "shopid";
        s.tail = "order by 进货日期,自动编号";
        s.typesFrom = "进货主表";
        s.calcs = {{"小计", ReportCalcKind::Times, "数量", "商品价格"}};
        s.columns = {GridColumn::text("名称", "供应商", 180), GridColumn::text("单号", 120),
                     GridColumn::text("进货日期", 100), GridColumn::text("类别", 80),
                     GridColumn::text("品名", 140), purchaseCounted("数量", "数量", 70, "0"),
                     GridColumn::text("单位", 50), purchasePrice("商品价格"), purchaseMoney("小计"),
                     GridColumn::text("业务员", 70), GridColumn::text("仓库名称", "进仓仓库", 100)};
        s.keyField = "自动编号";
        s.totals = {{"发生业务(笔)：", "m1", "笔数", "0"}, {"采购总额：", "m2", "小计"}};
        s.templateName = "采购商品明细数据";
        s.datasetName = "进货明细";
        s.variables = {{"标题", "title:采购商品明细数据分析"}, {"查询内容", "desc"}};
        s.variables << purchaseDates();
        s.variables << QList<ReportPrintVariable>{{"供货商名称", "f1"}, {"商品总额", "box:m2"}, {"业务总计", "box:m1"}};
        s.exportTitle = "采购商品明细数据分析";
        s.drillColumn = "单号";
        list << s;
    }

    // Totals per product: the lines of the period are summed per product
    // first, names are read once per product.
    {
        ReportSpec s;
        s.formName = "Tspcghzbbfrm";
        s.caption = "商品采购数据汇总报分析";
        s.titlePicture = "A-21.bmp";
        s.bandTitle = "采购商品数据汇总分析";
        s.filters1 = lineFilters1(false);
        s.filters2 = lineFilters2(false);
        setPurchaseLists(s);
        s.sql = "select x.商品编号,p.品名,p.类别,x.采购数量,x.采购金额,p.单位 as 商品单位 from "
                "(select d.商品编号,sum(d.数量) as 采购数量,sum(d.数量 * d.商品价格) as 采购金额 "
                "from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
                "where h.进货日期 >= :a and h.进货日期 < :b";
        s.branchColumn = "h.shopid";
        s.tail = "group by d.商品编号) x left join 商品资料 p on p.商品编号=x.商品编号 order by p.类别,p.品名,x.商品编号";
        // SQLite groups by sorting: over a million lines its sort spills
        // to disk. There the lines are added up per product in the
        // program instead (as the product sales summary's figures are, a
        // product being its one key, unit 0), and the list reads those
        // sums, numbered in its order (category, name, id).
        s.sqliteSums.rows = "select d.商品编号,0 as 单位编号,d.数量,d.数量 * d.商品价格 as 金额,1 as 行数 "
                            "from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
                            "where h.进货日期 >= :a and h.进货日期 < :b and d.商品编号 is not null";
        s.sqliteSums.list = QStringLiteral(
                                "select x.商品编号,p.品名,p.类别,x.销售数量 as 采购数量,x.销售金额 as 采购金额,p.单位 as 商品单位 "
                                "from temp.%1 x left join 商品资料 p on p.商品编号=x.商品编号 order by x.序")
                                .arg(QString::fromUtf8(kProductSalesSumsTable));
        // Its footer and totals boxes add up the rows and the sums alone.
        s.sqliteSums.totals = QStringLiteral(
                                  "select x.商品编号,null as 品名,null as 类别,x.销售数量 as 采购数量,x.销售金额 as 采购金额,"
                                  "null as 商品单位 from temp.%1 x")
                                  .arg(QString::fromUtf8(kProductSalesSumsTable));
        s.sqliteSums.sum = [](Db &db, const ReportStatement &rows, const ReportStatement &, qint64 writeFirst) {
            return std::optional(sumProductSales(db, rows, writeFirst).rest);
        };
        // PostgreSQL: the footer's figures without grouping the lines per
        // product (the list's sums carry no rounding, so they add up to the
        // lines' own); the rows are the products bought, a line naming none
        // making one row more, as in the list.
        s.postgresFigures = {"select count(distinct d.商品编号)+coalesce(max(case when d.商品编号 is null then 1 else 0 end),0) "
                             "as 行数,sum(d.数量) as 采购数量,sum(d.数量 * d.商品价格) as 采购金额 "
                             "from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
                             "where h.进货日期 >= :a and h.进货日期 < :b",
                             {}, {}};
        // PostgreSQL sorts the whole list before its first row (2.7 s at
        // 1,000,000 lines). Its first rows are the first products of the
        // catalogue's order (category, name, id, nulls last as the list
        // sorts them) that were bought in the range: a walk of the
        // category index over the first 2,000 products with a category,
        // each adding up its own lines. It is only walked where at least
        // 70 of the first 250 were bought (about 15 ms to find out), so a
        // narrow range or filter, whose list is quick anyway, pays little
        // for it; fewer than the first rows found and the list is read as
        // without it.
        s.postgresFirstRowsWalk =
            "select p.商品编号,p.品名,p.类别,x.采购数量,x.采购金额,p.单位 as 商品单位 from "
            "(select p.商品编号,p.品名,p.类别,p.单位 from 商品资料 p where p.类别 is not null "
            "order by p.类别,p.品名,p.商品编号 limit 2000) p cross join lateral "
            "(select sum(d.数量) as 采购数量,sum(d.数量 * d.商品价格) as 采购金额,count(*) as 行数 "
            "from 进货明细 d join 进货主表 h on h.进货单号=d.单号 "
            "where d.商品编号=p.商品编号 and h.进货日期 >= :a and h.进货日期 < :b{clauses}) x "
            "where x.行数>0 and (select count(*) from (select q.商品编号 from 商品资料 q where q.类别 is not null "
            "order by q.类别,q.品名,q.商品编号 limit 250) q where exists (select 1 from 进货明细 d "
            "join 进货主表 h on h.进货单号=d.单号 where d.商品编号=q.商品编号 and h.进货日期 >= :a "
            "and h.进货日期 < :b{clauses})) >= 70 "
            "order by p.类别,p.品名,p.商品编号 limit {first}";
        s.typesFrom = "进货明细";
        // No quantity bought: the average shows 0.
        s.calcs = {{"采购平均价", ReportCalcKind::Over, "采购金额", "采购数量"}};
        s.columns = {GridColumn::text("商品编号", 70), GridColumn::text("类别", 90),
                     purchaseCounted("品名", "品名", 160, "查询商品共= 0 项"),
                     purchaseQuantity("采购数量"), GridColumn::text("商品单位", 60),
                     purchaseMoney("采购金额"), purchasePrice("采购平均价")};
        s.keyField = "商品编号";
        s.totals = {{"采购数量：", "m1", "采购数量", "0.##"}, {"采购金额：", "m2", "采购金额"}};
        s.templateName = "采购商品数据汇总";
        s.datasetName = "进货汇总";
        s.variables = {{"单据标题", "title:采购商品数据汇总分析"},
                       {"查询内容", "desc"},
                       {"采购数量", "box:m1"},
                       {"采购金额", "box:m2"}};
        s.exportTitle = "采购商品数据汇总分析";
        list << s;
    }

    // The purchase receipts of the period.
    {
        ReportSpec s;
        s.formName = "Tghscgfxfrm";
        s.caption = "采购明细数据分析";
        s.titlePicture = "A-17.bmp";
        s.bandTitle = "采购明细数据分析";
        s.filters1 = receiptFilters1();
        s.filters2 = receiptFilters2();
        setPurchaseLists(s);
        s.sql = "select * from 进货主表视图 where 进货日期 >= :a and 进货日期 < :b";
        s.branchColumn = "shopid";
        s.tail = "order by 进货日期,流水号";
        s.typesFrom = "进货主表";
        s.columns = {GridColumn::text("流水号", 60), GridColumn::text("订单编号", 110),
                     GridColumn::text("进货单号", "采购单号", 120), GridColumn::text("进货日期", "采购日期", 100),
                     purchaseCounted("供货商名称", "供货商名称", 160, "业务共计= 0 笔"),
                     GridColumn::text("收货仓库", "进仓仓库", 90), purchaseMoney("进货金额", "采购金额"),
                     GridColumn::number("折扣比例", "折扣", "0%", 50), purchaseMoney("折扣金额"),
                     purchaseMoney("应付金额"), GridColumn::text("付款期限", 60),
                     GridColumn::text("收货员", "采购员", 70), GridColumn::text("进货备注", "采购备注", 150)};
        s.keyField = "流水号";
        s.totals = {{"采购金额：", "m1", "进货金额"}, {"折扣金额：", "m2", "折扣金额"}, {"实付金额：", "m3", "应付金额"}};
        s.templateName = "采购明细数据分析";
        s.datasetName = "采购明细分析";
        s.variables = {{"单据标题", "title:采购明细数据分析报表"}, {"查询内容", "desc"}};
        s.variables << purchaseDates();
        s.variables << QList<ReportPrintVariable>{{"采购金额", "box:m1"}, {"折扣金额", "box:m2"}, {"实付金额", "box:m3"}};
        s.exportTitle = "采购明细数据分析";
        s.drillColumn = "进货单号";
        list << s;
    }

    // The purchase orders: by order date (or every date, as it opens with
    // every unfinished order), supplier and state. Orders due before today
    // are red, finished or not.
    {
        ReportSpec s;
        s.formName = "TYckxsmxfrm";
        s.caption = "采购订单一览报表";
        s.titlePicture = "A-16.bmp";
        s.bandTitle = "采购订单一览";
        s.filters1 = {{"供应商名称", ReportClause::Like, "n.名称", kPurchaseSupplierList, "名称"}};
        s.lookup1 = 58;
        s.dateChoices = {{"开单日期", "m.开单日期"}, {"不限日期", ""}};
        s.selectedDate = 1;
        s.stateChoices = {{"未完成", " and m.完成=0"},
                          {"已完成", " and m.完成<>0"},
                          {"已终止", " and m.终止<>0"},
                          {"全部订单", ""}};
        s.sql = "select m.*,n.名称 as 供应商名称,case when m.交货日期 < :today then 1 else 0 end as 过期,"
                "1 as 单据数 from 进货订单主表 m join 供货商资料 n on n.编号=m.客户 where {date}";
        s.branchColumn = "m.shopid";
        s.tail = "order by m.交货日期,m.流水号";
        s.typesFrom = "进货订单主表";
        s.columns = {GridColumn::text("流水号", 60), GridColumn::text("订单号", 130),
                     purchaseCounted("供应商名称", "供应商名称", 160, "单据共=0笔"),
                     GridColumn::text("开单日期", "制单日期", 100), GridColumn::text("交货日期", 100),
                     GridColumn::number("订单金额", "订单金额", "￥,0.00", 100, FooterKind::Sum),
                     GridColumn::text("开单人", 70), GridColumn::checkBox("完成"), GridColumn::checkBox("终止"),
                     GridColumn::text("付款方式", 70), GridColumn::text("备注", 150)};
        s.columns[5].footerMask = "合计=￥0.00";
        s.keyField = "流水号";
        s.totals = {{"合共单据（笔）：", "m1", "单据数", "0"}, {"订单总额：", "m2", "订单金额"}};
        s.templateName = "采购订单一览表";
        s.datasetName = "采购订单明细";
        s.variables = {{"单据标题", "title:采购订单一览表"},
                       {"查询内容", "desc"},
                       {"供应商名称", "f1"},
                       {"订单状态", "pick:未完成|已完成|已终止|全部订单"}};
        s.variables << purchaseDates();
        s.variables << QList<ReportPrintVariable>{{"单据数量", "box:m1"}, {"合计金额", "box:m2"}};
        s.exportTitle = "采购订单一览表";
        s.drillColumn = "订单号";
        s.redRows = "过期>0";
        list << s;
    }

    // The order lines with what is still to be received; it opens with
    // every unfinished line of every date.
    {
        ReportSpec s;
        s.formName = "TYwrxsmxfrm";
        s.caption = "采购订单明细分析报表";
        s.titlePicture = "A-1.bmp";
        s.bandTitle = "采购订单明细分析";
        s.filters1 = {{"供应商名称", ReportClause::Like, "供应商名称", kPurchaseSupplierList, "名称"}};
        s.lookup1 = 60;
        s.dateChoices = {{"交货日期", "交货日期"}, {"开单日期", "开单日期"}, {"不限日期", ""}};
        s.selectedDate = 2;
        s.stateChoices = {{"未完成", " and 完成=0"},
                          {"已完成", " and 完成<>0"},
                          {"已终止", " and 订单终止<>0"},
                          {"全部订单", ""},
                          {"所有未完成", " and 完成=0 and 订单终止=0"}};
        s.selectedState = 4;
        s.sql = "select *,case when 交货日期 < :today then 1 else 0 end as 过期 from 进货订单明细分析视图 where {date}";
        s.branchColumn = "shopid";
        s.tail = "order by 交货日期,单号,自动编号";
        s.typesFrom = "进货订单主表";
        s.calcs = {{"未完成数量", ReportCalcKind::Minus, "数量", "完成数量"},
                   {"商品总额", ReportCalcKind::Times, "数量", "商品价格"},
                   {"未完成金额", ReportCalcKind::MinusTimes, "数量", "完成数量", "商品价格"}};
        s.columns = {GridColumn::text("单号", 130), GridColumn::number("订单金额", "订单金额", "￥,0.00", 90),
                     GridColumn::text("交货日期", 100), GridColumn::text("开单日期", 100),
                     GridColumn::text("供应商名称", 180), GridColumn::text("商品类别", 80),
                     purchaseCounted("商品名称", "商品名称", 140, "采购订单商品=#项"),
                     purchaseQuantity("数量"), purchaseQuantity("完成数量"), purchaseQuantity("未完成数量"),
                     purchaseMoney("未完成金额"), GridColumn::number("现有库存", "机构总库存", "0.##", 70),
                     GridColumn::text("单位", 50), purchasePrice("商品价格"), purchaseMoney("商品总额"),
                     GridColumn::checkBox("订单终止", "终止"), GridColumn::checkBox("完成"),
                     GridColumn::text("制单人", 70), GridColumn::text("过期", 40)};
        s.keyField = "自动编号";
        s.totals = {{"订单总额：", "m1", "商品总额"}, {"未完成金额：", "m2", "未完成金额"}};
        s.templateName = "采购订单明细表";
        s.datasetName = "采购订单明细";
        // The amounts go to the print as plain numbers.
        s.variables = {{"单据标题", "title:采购订单明细报表"},
                       {"查询内容", "desc"},
                       {"订单金额", "plain:m1"},
                       {"未完成金额", "plain:m2"}};
        s.exportTitle = "采购订单明细分析";
        s.drillColumn = "单号";
        s.redRows = "过期>0";
        list << s;
    }

    // Per supplier and product: bought, returned, sent out and taken back,
    // over all time and within the period, rebuilt for this workstation.
    {
        ReportSpec s;
        s.formName = "Tspcgxsfrm";
        s.caption = "供应商采购销售分析统计报表";
        s.titlePicture = "A-18.bmp";
        s.bandTitle = "供应商采购销售分析";
        s.filters1 = {{"供应商名称", ReportClause::Like, "", kPurchaseSupplierList, "名称", false, {}, false,
                       "请先选择供应商,本次查询取消~!"}};
        s.lookup1 = 56;
        s.filters2 = {{"商品类别", ReportClause::Like, "", kPurchaseCategoryList, "类别"},
                      {"商品名称", ReportClause::Like, "", {}, {}, true}};
        s.lookup2 = 57;
        s.stateChoices = {{"包括停用", ""}, {"不包括停用", ""}};
        s.queryAtShow = false;
        s.rebuild = rebuildSupplierPurchaseAnalysis;
        s.sql = "select a.*,p.现有库存,1 as 商品项 from 商品采购分析 a left join 商品资料 p on p.商品编号=a.商品编号 "
                "where a.机器号 = :ws";
        s.tail = "order by a.商品类别,a.商品品名,a.编号";
        s.typesFrom = "商品采购分析";
        s.columns = {purchaseCounted("商品品名", "商品品名", 140, "采购商品共=0项"),
                     purchaseQuantity("现有库存"),
                     purchaseQuantity("商品采购总量"),
                     purchaseQuantity("采购退货总量"),
                     purchaseQuantity("商品出仓总量"),
                     purchaseQuantity("出仓退回总量"),
                     GridColumn::text("供应商名称", 180),
                     // Wide enough for its seven-character caption.
                     GridColumn::number("供应商采购数量", "供应商采购数量", QStringLiteral("0.##"), 100, FooterKind::Sum),
                     purchaseQuantity("期间采购小计"),
                     purchaseQuantity("期间采购退货"),
                     purchaseQuantity("期间出仓小计"),
                     purchaseQuantity("期间出仓退回"),
                     GridColumn::text("商品类别", 90)};
        s.keyField = "编号";
        s.groupBy = {"商品类别"};
        s.totals = {{"合共商品（项）：", "m1", "商品项", "0"}};
        s.templateName = "供应商采购销售分析报表";
        s.datasetName = "供应商采购销售分析";
        s.variables = {{"供应商名称", "f1"},   {"查询类别", "com2"}, {"查询内容", "f2"},
                       {"查询商品", "pick:所有商品-包括停用|不包含停用商品"}, {"单据标题", "text:供应商品采购销售分析报表"}};
        s.variables << purchaseDates();
        s.exportTitle = "供应商品采购销售分析";
        list << s;
    }
}

}  // namespace tavk
