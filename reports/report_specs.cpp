#include "core/services/sales_figures.h"
#include "platform/dataset.h"
#include "reports/product_sales_sums.h"
#include "reports/report_spec.h"

namespace tavk {

void addSalesQuerySpecs(QList<ReportSpec> &list);

namespace {

// The filter boxes' lists. {shopWhere} and {shopAnd} become the session's
// branch clauses when the list is read.
const char *const kReportCustomerList = "select 名称 from Quenda_客户资料 {shopWhere} order by 公私 desc,名称";
const char *const kReportEmployeeList = "select 名字 from 雇员资料 where 离职=0 {shopAnd} order by 名字";
const char *const kReportWarehouseList = "select 仓库名字 from 仓库资料 {shopWhere} order by 仓库编号";
const char *const kReportCategoryList = "select distinct 类别 from 商品资料 order by 类别";

ReportFilter customerFilter(const QString &column)
{
    return {"客户名称", ReportClause::Like, column, kReportCustomerList, "名称"};
}
ReportFilter salespersonFilter(const QString &column, ReportClause clause = ReportClause::Equal,
                               const QString &caption = QStringLiteral("业务员"))
{
    return {caption, clause, column, kReportEmployeeList, "名字"};
}
ReportFilter warehouseFilter(const QString &column, ReportClause clause = ReportClause::Equal,
                             const QString &caption = QStringLiteral("销售仓库"))
{
    return {caption, clause, column, kReportWarehouseList, "仓库名字"};
}

GridColumn money(const QString &field, const QString &caption = {}, bool sum = true)
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("￥,0.00"), 100,
                              sum ? FooterKind::Sum : FooterKind::None);
}
GridColumn price(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.00##"), 80);
}
GridColumn quantity(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.##"), 70, FooterKind::Sum);
}
// A text column whose footer counts the rows ("查询客户= 12 项").
GridColumn counted(const QString &field, const QString &caption, int width, const QString &mask)
{
    GridColumn c = GridColumn::text(field, caption, width);
    c.footer = FooterKind::Count;
    c.footerMask = mask;
    return c;
}

// The variables every report print ends with.
QList<ReportPrintVariable> filterVariables()
{
    return {{"查询类型1", "com1"}, {"查询内容1", "f1"}, {"查询类型2", "com2"}, {"查询内容2", "f2"}};
}
QList<ReportPrintVariable> dateVariables() { return {{"开始日期", "start"}, {"结束日期", "end"}}; }

// The totals of the bill-header summaries: 销售总额 .. 利润小计.
QList<ReportTotal> billTotals(bool profit)
{
    QList<ReportTotal> t = {{"销售总额：", "m1", "销售总额"},
                            {"折扣总额：", "m2", "折扣金额"},
                            {"税金总额：", "m3", "应交税金"},
                            {"实收总额：", "m4", "实收金额"}};
    if (profit)
        t << ReportTotal{"利润总额：", "m5", "利润小计"};
    return t;
}
QList<ReportPrintVariable> billTotalVariables(bool profit)
{
    QList<ReportPrintVariable> v = {
        {"销售总额", "box:m1"}, {"折扣总额", "box:m2"}, {"税金总额", "box:m3"}, {"实收总额", "box:m4"}};
    if (profit)
        v << ReportPrintVariable{"利润总额", "box:m5"};
    return v;
}
QVector<GridColumn> billSumColumns(bool profit)
{
    QVector<GridColumn> c = {money("销售总额"), money("折扣金额"), money("应交税金"), money("实收金额")};
    if (profit)
        c << money("销售成本") << money("利润小计");
    return c;
}
// The sales lines with their bill and the names both refer to, as the
// views 销售主表视图 and 销售明细视图 give them, written on the base tables:
// joined through the views, PostgreSQL plans the line view whole (every
// line and product) before the bills' date range applies.
const char *const kReportSalesLineJoins =
    "销售主表 m join 销售明细 d on d.单号=m.销售单号 "
    "left join Quenda_客户资料 c on c.编号=m.客户编号 "
    "left join 雇员资料 e on e.编号=m.销售员 "
    "left join 仓库资料 w on w.仓库编号=m.销售仓库 "
    "left join 商品资料 p on p.商品编号=d.商品编号 "
    "left join 商品价格 u on u.编号=d.单位编号";
// The line view's columns in its order, after the bill's customer,
// warehouse, amount due and discount rate.
const QString kReportSalesLineSelect =
    QStringLiteral("select c.名称 as 客户名称,w.仓库名字 as 销售仓库,"
                   "m.销售总额-m.折扣金额+m.应交税金 as 实收金额,m.折扣比例,"
                   "d.自动编号,d.单号,d.商品编号,d.单位编号,d.数量,d.商品价格,d.进价,"
                   "d.商品备注,d.件规格,d.件数量,d.件单位,d.客户订单号,"
                   "(d.商品价格-d.进价)*d.数量 as 销售利润,m.销售日期,m.shopid,e.名字 as 销售人员,"
                   "p.品名 as 商品名称,p.类别 as 商品类别,coalesce(u.单位,p.单位) as 商品单位 from ") +
    QString::fromUtf8(kReportSalesLineJoins) + QStringLiteral(" where m.销售日期 >= :a and m.销售日期 < :b");

const char *const kReportHeaderSums =
    "sum(m.销售总额) as 销售总额,sum(m.折扣金额) as 折扣金额,sum(m.应交税金) as 应交税金,"
    "sum(m.实收金额) as 实收金额,sum(m.销售成本) as 销售成本";

QList<ReportSpec> makeReportSpecs()
{
    QList<ReportSpec> list;

    // Product sales summary: one row per product and unit.
    {
        ReportSpec s;
        s.formName = "TYspxshzfrm";
        s.caption = "商品销售数据汇总报表";
        s.titlePicture = "A-26.bmp";
        s.bandTitle = "商品销售数据汇总分析";
        s.hint = "本报表可以按‘客户名称’、‘销售仓库’或‘业务员’组合‘商品类别’或‘商品名称’在特定日期内汇总商品销售数据";
        // The figures kept per branch, warehouse, salesperson and product
        // are summed, not the lines: over all time when the range holds
        // every sale, else the range's whole years, whole months and the
        // days at its edges, or at an end a year (month) less its months
        // and days outside the range, whichever reads less; the figures
        // taken away are negated, and a key they bring to 0 lines shows no
        // row. With a customer the figures kept per customer
        // (which know no warehouse or salesperson, never chosen with the
        // customer) and the lines of the edge days; the source itself
        // narrows every part to the customers, by the pattern bound as :f1,
        // so the filter's clause only binds it (tested once, not per row).
        ReportFilter customer = customerFilter("exists (select 1 from Quenda_客户资料 c where c.名称 {test})");
        customer.source = salesFiguresCustomerSource(QStringLiteral("select c.编号 from Quenda_客户资料 c where c.名称 like :f1 escape '!'"));
        s.filters1 = {customer,
                      warehouseFilter("d.销售仓库 in (select w.仓库编号 from 仓库资料 w where w.仓库名字 {test})"),
                      salespersonFilter("d.销售员 in (select e.编号 from 雇员资料 e where e.名字 {test})")};
        // Products are filtered by their own columns.
        s.filters2 = {{"商品类别", ReportClause::Like, "d.商品编号 in (select c.商品编号 from 商品资料 c where c.类别 {test})"},
                      {.caption = "商品名称",
                       .column = "d.商品编号 in (select c.商品编号 from 商品资料 c where c.品名 {test})",
                       .plainBox = true,
                       .nameHits = "c.商品编号"}};
        s.showList2Sql = kReportCategoryList;
        s.showList2Field = "类别";
        s.lookup1 = 8;
        s.lookup2 = 11;
        // Summed per product and unit first; names and the average cost are
        // then read once per product. A key whose lines were all taken back
        // (行数 0) sold nothing.
        // The list's columns (x the sums, p the product, u the unit), the
        // sums per product and unit over the source d, and their grouping:
        // one text for the list, its walk, its figures and SQLite's form.
        const QString listColumns = QStringLiteral(
            "select x.商品编号,coalesce(u.单位,p.单位) as 商品单位,p.品名 as 商品名称,p.类别 as 商品类别,"
            "x.销售数量,x.销售金额,p.平均价 as 进价平均价 from ");
        const QString sums = QStringLiteral("(select d.商品编号,d.单位编号,sum(d.数量) as 销售数量,sum(d.金额) as 销售金额 from ");
        const QString grouped = QStringLiteral("group by d.商品编号,d.单位编号 having sum(d.行数) <> 0) x ");
        s.sql = listColumns + sums + QStringLiteral("{source} d where 1=1");
        s.source = salesFiguresSource();
        s.beforeQuery = [](DataSet *q1, const QDate &from, const QDate &to) {
            for (const auto &[name, day] : salesFiguresSpans(from, to))
                q1->setParam(name, day);
        };
        s.branchColumn = "d.shopid";
        s.tail = grouped + QStringLiteral("left join 商品资料 p on p.商品编号=x.商品编号 left join 商品价格 u on u.编号=x.单位编号 "
                                          "order by p.类别,p.品名,x.商品编号,商品单位,x.单位编号");
        // PostgreSQL sorts the whole list before its first row (2.5-3 s at
        // 1,000,000 lines over five years). Its first rows are those of the
        // first products of the catalogue's order (category, name, id,
        // nulls last as the list sorts them) that sold in the range: the
        // first 4,000 products with a category, their figures read by
        // product from each kept level through its index by product (on a
        // database made before those indexes, no product is walked).
        // Fewer than the first rows found and the list is read as without
        // it: a range that sold an eighth of the catalogue or more finds
        // them (a year at 1,000,000 lines sells a sixth; with 2,000 products
        // it fell back to the sort, 1.1-1.3 s, walking 4,000 takes
        // 0.14-0.2 s, 8,000 0.35 s). Not with the customer filter,
        // whose figures are another source.
        s.postgresFirstRowsWalk =
            QStringLiteral("with w as materialized (select p.商品编号,p.品名,p.类别,p.单位,p.平均价 from 商品资料 p "
                           "where p.类别 is not null and %1 order by p.类别,p.品名,p.商品编号 limit 4000) ")
                .arg(salesFiguresByProduct()) +
            listColumns + sums + salesFiguresSource(QStringLiteral("y.商品编号 in (select w.商品编号 from w)")) +
            QStringLiteral(" d where 1=1{clauses} ") + grouped +
            QStringLiteral("join w p on p.商品编号=x.商品编号 left join 商品价格 u on u.编号=x.单位编号 "
                           "order by p.类别,p.品名,x.商品编号,商品单位,x.单位编号 limit {first}");
        // Beside the walk's first rows the footer's and the totals boxes'
        // figures are the server's (each row's average and profit repeated
        // exactly), worked out over each half of the catalogue's ids on a
        // connection of its own: grouping some 600,000 keys at 1,000,000
        // lines is the most of their time. A product's figures all lie
        // within its own id.
        s.postgresWalkTotals.sql =
            listColumns + sums + QStringLiteral("{source} d where d.商品编号>=:partLow and d.商品编号<cast(:partHigh as bigint)");
        s.postgresWalkTotals.tail =
            grouped + QStringLiteral("left join 商品资料 p on p.商品编号=x.商品编号 and p.商品编号>=:partLow "
                                     "and p.商品编号<cast(:partHigh as bigint) left join 商品价格 u on u.编号=x.单位编号");
        // SQLite groups by sorting, and the rows of millions of kept figures
        // (a pattern matching thousands of customers) spill its sort to
        // disk: there the same rows, with the same clauses, are added up per
        // product and unit in the program, and the list reads those sums,
        // written in its order (p.类别, p.品名, x.商品编号, 商品单位), so
        // its first rows need no sort of the whole list.
        s.sqliteSums.rows = "select d.商品编号,d.单位编号,d.数量,d.金额,d.行数 from {source} d where 1=1";
        s.sqliteSums.list = listColumns +
                            QStringLiteral("temp.%1 x left join 商品资料 p on p.商品编号=x.商品编号 "
                                           "left join 商品价格 u on u.编号=x.单位编号 order by x.序")
                                .arg(QString::fromUtf8(kProductSalesSumsTable));
        s.sqliteSums.sum = [](Db &db, const ReportStatement &rows, const ReportStatement &, qint64 writeFirst) {
            // The kept figures (not a customer's) may be walked for the first rows.
            const SalesRowsKind kind = rows.sql.contains(salesFiguresSource()) ? SalesRowsKind::KeptFigures : SalesRowsKind::CustomerFigures;
            return std::optional(sumProductSales(db, rows, writeFirst, findReportSpec(QStringLiteral("TYspxshzfrm")), kind).rest);
        };
        // Over a large share of the catalogue the footer's and the boxes'
        // figures are worked out with the sums (a pass over the list's
        // hundreds of thousands of rows took a second); a few sums leave the
        // table without a row, and the list is added up.
        s.sqliteSums.figures = QStringLiteral("select * from temp.%1").arg(QString::fromUtf8(kProductSalesFiguresTable));
        s.calcs = {{"销售平均价", ReportCalcKind::Over, "销售金额", "销售数量"},
                   {"销售利润", ReportCalcKind::MinusTimes, "销售平均价", "进价平均价", "销售数量"}};
        s.columns = {GridColumn::text("商品编号", "编号", 60),
                     GridColumn::text("商品类别", 100),
                     counted("商品名称", "商品名称", 180, "查询商品共= 0 项"),
                     quantity("销售数量"),
                     GridColumn::text("商品单位", "单位", 50),
                     money("销售金额"),
                     money("销售平均价", {}, false),
                     money("进价平均价", {}, false),
                     money("销售利润")};
        s.keyField = "商品编号";
        s.totals = {{"数量：", "m2", "销售数量", "0.##"}, {"总额：", "m1", "销售金额"}, {"利润：", "m3", "销售利润"}};
        s.templateName = "商品销售汇总报表";
        s.datasetName = "商品销售汇总";
        s.variables = {{"单据标题", "title:商品销售汇总报表"},
                       {"查询内容", "desc"},
                       {"销售总额", "box:m1"},
                       {"销售商品总量", "box:m2"}};
        s.variables << filterVariables() << dateVariables();
        s.exportTitle = "商品销售汇总报表";
        list << s;
    }

    // Sales line analysis: every sales-out line with the bill's discount.
    {
        ReportSpec s;
        s.formName = "Tkfspxsmxfrm";
        s.caption = "商品销售明细数据分析报表";
        s.titlePicture = "A-24.bmp";
        s.bandTitle = "销售商品明细分析";
        s.hint = "本报表可以按‘客户名称’、‘客户订单号’、‘销售仓库’或‘业务员’组合‘商品类别’或‘商品名称’在特定日期内查询销售商品明细";
        s.dateStart = ReportDateStart::Today;
        s.filters1 = {customerFilter("c.名称"),
                      {"客户订单号", ReportClause::Like, "d.客户订单号"},
                      warehouseFilter("w.仓库名字", ReportClause::Like),
                      salespersonFilter("e.名字", ReportClause::Like)};
        s.filters2 = {{"商品类别", ReportClause::Like, "p.类别"},
                      {"商品名称", ReportClause::Like, "p.品名", {}, {}, true}};
        s.showList2Sql = kReportCategoryList;
        s.showList2Field = "类别";
        s.lookup1 = 41;
        s.lookup2 = 48;
        // Every column of the line view (the print reads 件数量 and 销售利润
        // too), from the base tables: the date range and the filters then
        // reach the bills' date index and the lines of those bills alone.
        s.sql = kReportSalesLineSelect;
        s.branchColumn = "m.shopid";
        s.tail = "order by m.销售日期,d.单号,d.自动编号";
        s.calcs = {{"销售小计", ReportCalcKind::Times, "数量", "商品价格"},
                   {"折后实收", ReportCalcKind::Discounted, "销售小计", "折扣比例"}};
        s.columns = {GridColumn::text("销售人员", 70),
                     GridColumn::text("销售日期", 140),
                     GridColumn::text("客户名称", 140),
                     GridColumn::text("单号", 130),
                     GridColumn::text("商品类别", 90),
                     GridColumn::text("商品名称", 160),
                     quantity("数量"),
                     GridColumn::text("商品单位", 50),
                     price("商品价格"),
                     money("销售小计"),
                     GridColumn::number("折扣比例", "0.##%", 60),
                     money("折后实收"),
                     GridColumn::text("商品备注", 120),
                     GridColumn::text("销售仓库", 90),
                     GridColumn::text("客户订单号", 110)};
        s.keyField = "自动编号";
        s.totals = {{"商品数量：", "m2", "数量", "0.##"}, {"销售总额：", "m1", "销售小计"}};
        s.templateName = "客户销售商品明细报表";
        s.datasetName = "客户销售明细";
        s.variables = {{"单据标题", "title:商品销售明细报表"},
                       {"查询内容", "desc"},
                       {"销售总额", "box:m1"},
                       {"销售商品总量", "box:m2"}};
        s.variables << filterVariables() << dateVariables();
        s.exportTitle = "客户销售商品明细报表";
        s.drillColumn = "单号";
        list << s;
    }

    // Sales profit analysis: every line with its cost, grouped by day and bill.
    {
        ReportSpec s;
        s.formName = "Tckxslrmsbfrm";
        s.caption = "销售利润明细分析";
        s.titlePicture = "A-25.bmp";
        s.bandTitle = "销售明细利润分析";
        s.hint = "本报表可以按‘客户名称’、‘销售仓库’或‘业务员’组合‘商品类别’或‘商品名称’在特定日期内查询销售利润明细";
        s.dateStart = ReportDateStart::Today;
        s.filters1 = {customerFilter("c.名称"), warehouseFilter("w.仓库名字"), salespersonFilter("e.名字")};
        s.selected1 = 2;
        // At show the salespeople flagged as such; after a selector change
        // every employee who has not left.
        s.showList1Sql = "select 名字 from 雇员资料 where 标志=1 {shopAnd} order by 名字";
        s.showList1Field = "名字";
        s.filters2 = {{"商品类别", ReportClause::Like, "p.类别"}, {"商品名称", ReportClause::Like, "p.品名"}};
        s.showList2Sql = kReportCategoryList;
        s.showList2Field = "类别";
        // The base tables, as in the line analysis above.
        s.sql = "select c.名称 as 客户名称,w.仓库名字 as 销售仓库,e.名字 as 销售人员,d.单号 as 销售单号,d.进价,d.自动编号,"
                "m.销售日期,p.品名 as 商品名称,p.类别 as 商品类别,d.数量,coalesce(u.单位,p.单位) as 商品单位,"
                "d.商品价格 as 销售价格 from "
                + QString::fromUtf8(kReportSalesLineJoins) +
                " where m.销售日期 >= :a and m.销售日期 < :b";
        s.branchColumn = "m.shopid";
        s.tail = "order by m.销售日期,d.单号,d.自动编号";
        s.calcs = {{"实收金额", ReportCalcKind::Times, "销售价格", "数量"},
                   {"销售成本", ReportCalcKind::Times, "进价", "数量"},
                   {"销售利润", ReportCalcKind::Minus, "实收金额", "销售成本"}};
        s.columns = {GridColumn::text("销售日期", 140),
                     GridColumn::text("销售单号", 130),
                     GridColumn::text("客户名称", 140),
                     GridColumn::text("销售人员", 70),
                     GridColumn::text("商品名称", 160),
                     GridColumn::number("数量", "0.##", 60),
                     GridColumn::text("商品单位", "单位", 50),
                     price("销售价格"),
                     money("实收金额"),
                     money("销售成本"),
                     money("销售利润"),
                     GridColumn::text("销售仓库", 90)};
        s.keyField = "自动编号";
        s.groupBy = {"销售日期", "销售单号"};
        s.groupsInReadOrder = true;
        s.totals = {{"销售总额：", "m1", "实收金额"}, {"成本总额：", "m2", "销售成本"}, {"利润金额：", "m3", "销售利润"}};
        s.templateName = "销售明细利润分析";
        s.datasetName = "销售明细分析";
        s.variables = {{"单据标题", "title:销售明细利润分析"}, {"查询类型", "desc"}};
        s.variables << filterVariables();
        s.variables << ReportPrintVariable{"销售总额", "box:m1"} << ReportPrintVariable{"成本总额", "box:m2"}
                    << ReportPrintVariable{"利润总额", "box:m3"};
        s.variables << dateVariables();
        s.exportTitle = "利润分析明细";
        s.drillColumn = "销售单号";
        list << s;
    }

    // Sales return line analysis.
    {
        ReportSpec s;
        s.formName = "TYspxsmxfrm";
        s.caption = "商品退货明细分析报表";
        s.titlePicture = "A-30.bmp";
        s.bandTitle = "商品销售退货明细数据分析";
        s.hint = "本报表可以按‘客户名称’、‘退货单号’、‘退货仓库’或‘业务员’组合‘商品类别’或‘商品名称’在特定日期内查询退货明细";
        s.dateStart = ReportDateStart::Today;
        s.filters1 = {customerFilter("客户名称"),
                      {"退货单号", ReportClause::Like, "单号"},
                      warehouseFilter("仓库", ReportClause::Like, "退货仓库"),
                      salespersonFilter("经手员工", ReportClause::Like)};
        // The view names the product 品名.
        s.filters2 = {{"商品类别", ReportClause::Like, "商品类别"}, {"商品名称", ReportClause::Like, "品名", {}, {}, true}};
        s.showList2Sql = kReportCategoryList;
        s.showList2Field = "类别";
        s.sql = "select * from 商品退货明细视图 where 退货日期 >= :a and 退货日期 < :b";
        s.branchColumn = "shopid";
        s.tail = "order by 退货日期,单号,自动编号";
        s.typesFrom = "销售退货主表";
        s.calcs = {{"退货总额", ReportCalcKind::Times, "数量", "商品价格"},
                   {"原销售金额", ReportCalcKind::Times, "数量", "进价"}};
        s.columns = {GridColumn::text("单号", 130),
                     GridColumn::text("经手员工", 70),
                     GridColumn::text("退货日期", 140),
                     GridColumn::text("客户名称", 140),
                     GridColumn::text("商品类别", 90),
                     GridColumn::text("品名", 160),
                     quantity("数量"),
                     GridColumn::text("单位", 50),
                     price("商品价格", "退回价格"),
                     money("退货总额", "退货金额"),
                     price("进价", "原购买价格"),
                     money("原销售金额"),
                     GridColumn::text("商品备注", 120),
                     GridColumn::text("仓库", 90),
                     GridColumn::text("操作员", 70)};
        s.keyField = "自动编号";
        s.totals = {{"退回数量：", "m2", "数量", "0.##"}, {"退货总额：", "m1", "退货总额"}, {"原销售总额：", "m3", "原销售金额"}};
        s.exportTitle = "商品销售退货明细数据分析";
        s.drillColumn = "单号";
        list << s;
    }

    const QString billHint = QStringLiteral("本报表可以按‘客户名称’或‘业务员’组合‘销售仓库’在特定日期内");
    const QList<ReportFilter> billFilters1 = {customerFilter("m.客户名称"), salespersonFilter("m.销售人员")};
    const QList<ReportFilter> billFilters2 = {{"销售仓库", ReportClause::Equal, "m.销售仓"}};

    // Customer sales summary: one row per customer.
    {
        ReportSpec s;
        s.formName = "TYkfxshzbfrm";
        s.fewSums = true;
        s.caption = "客户销售汇总分析报表";
        s.titlePicture = "A-27.bmp";
        s.bandTitle = "商品销售汇总分析";
        s.hint = billHint + "查询销售数据汇总统计";
        s.filters1 = billFilters1;
        s.filters2 = billFilters2;
        s.showList2Sql = kReportWarehouseList;
        s.showList2Field = "仓库名字";
        s.sql = QStringLiteral("select m.客户编号,m.客户名称,") + kReportHeaderSums
                + " from 销售主表视图 m where m.销售日期 >= :a and m.销售日期 < :b";
        s.branchColumn = "m.shopid";
        s.tail = "group by m.客户编号,m.客户名称 order by 销售总额 desc,m.客户编号";
        s.calcs = {{"利润小计", ReportCalcKind::Minus, "实收金额", "销售成本"}};
        s.columns = {GridColumn::text("客户编号", 70), counted("客户名称", "客户名称", 180, "查询客户= 0 项")};
        s.columns << billSumColumns(true);
        s.keyField = "客户编号";
        s.totals = billTotals(true);
        s.templateName = "客户销售汇总报表";
        s.datasetName = "客户销售汇总";
        s.variables = {{"单据标题", "title:商品销售汇总报表"}, {"客户名称", "f1"}};
        s.variables << billTotalVariables(true) << filterVariables() << dateVariables();
        s.exportTitle = "商品销售汇总分析";
        list << s;
    }

    // Sales bill list: one row per bill.
    {
        ReportSpec s;
        s.formName = "TYkfxshmxfrm";
        s.caption = "销售明细分析查询报表";
        s.titlePicture = "A-23.bmp";
        s.bandTitle = "销售明细分析";
        s.hint = billHint + "查询销售数据明细记录";
        s.dateStart = ReportDateStart::Today;
        s.filters1 = billFilters1;
        s.filters2 = billFilters2;
        s.showList2Sql = kReportWarehouseList;
        s.showList2Field = "仓库名字";
        s.sql = "select m.* from 销售主表视图 m where m.销售日期 >= :a and m.销售日期 < :b";
        s.branchColumn = "m.shopid";
        s.tail = "order by m.流水号";
        s.columns = {GridColumn::text("流水号", 60),
                     counted("客户名称", "客户名称", 160, "发生业务共= 0  项"),
                     GridColumn::text("销售单号", 130),
                     GridColumn::text("销售日期", 140),
                     GridColumn::text("订单编号", 110),
                     money("销售总额"),
                     GridColumn::number("折扣比例", "0.##", 60),
                     money("折扣金额"),
                     GridColumn::number("税项比例", "0.##", 60),
                     money("应交税金"),
                     money("实收金额"),
                     money("预付款", {}, false),
                     GridColumn::text("销售仓", 90),
                     GridColumn::text("备注", 120),
                     GridColumn::text("销售人员", 70),
                     GridColumn::text("开单人员", "制单人员", 70)};
        s.keyField = "销售单号";
        s.totals = billTotals(false);
        s.templateName = "销售明细分析";
        s.datasetName = "销售明细分析";
        s.variables = {{"单据标题", "title:销售明细分析"}, {"查询内容", "desc"}};
        s.variables << filterVariables() << billTotalVariables(false) << dateVariables();
        s.exportTitle = "销售明细分析";
        s.drillColumn = "销售单号";
        list << s;
    }

    // Salesperson sales summary, with the department tree.
    {
        ReportSpec s;
        s.formName = "TYwrxshzfrm";
        s.fewSums = true;
        s.caption = "业务员销售数据汇总报表";
        s.titlePicture = "A-29.bmp";
        s.bandTitle = "业务员销售数据汇总分析";
        s.hint = "本报表可以按‘客户名称’或‘销售仓库’组合‘部门’或‘业务员’在特定日期内查询销售数据汇总统计";
        s.filters1 = {customerFilter("m.客户名称"), warehouseFilter("m.销售仓")};
        s.selected1 = 1;
        s.filters2 = {{"部门名称", ReportClause::Equal, "n.入职部门", {}, {}, true},
                      salespersonFilter("n.名字", ReportClause::Equal, "业务人员")};
        s.departmentTree = true;
        s.sql = QStringLiteral("select n.入职部门,n.名字 as 销售人员,n.编号,") + kReportHeaderSums
                + " from 销售主表视图 m join 员工资料视图 n on n.编号=m.销售员"
                  " where m.销售日期 >= :a and m.销售日期 < :b";
        s.branchColumn = "m.shopid";
        s.tail = "group by n.入职部门,n.名字,n.编号 order by n.入职部门,n.编号";
        s.calcs = {{"利润小计", ReportCalcKind::Minus, "实收金额", "销售成本"}};
        s.columns = {GridColumn::text("编号", "员工编号", 60), GridColumn::text("入职部门", 100),
                     GridColumn::text("销售人员", 90)};
        s.columns << billSumColumns(true);
        s.keyField = "编号";
        s.totals = billTotals(true);
        s.templateName = "业务员销售汇总报表";
        s.datasetName = "业务员销售汇总";
        s.variables = {{"单据标题", "title:业务员销售汇总报表"}, {"查询内容", "desc"}, {"客户名称", "f1"}};
        s.variables << billTotalVariables(true) << filterVariables() << dateVariables();
        s.exportTitle = "业务员销售汇总分析";
        list << s;
    }

    // Warehouse sales summary: one row per warehouse.
    {
        ReportSpec s;
        s.formName = "TYckxshzfrm";
        s.fewSums = true;
        s.caption = "仓库销售汇总报表";
        s.titlePicture = "A-28.bmp";
        s.bandTitle = "仓库销售汇总分析";
        s.hint = billHint + "统计各仓库的汇总数据";
        s.filters1 = billFilters1;
        s.filters2 = billFilters2;
        s.showList2Sql = kReportWarehouseList;
        s.showList2Field = "仓库名字";
        s.sql = QStringLiteral("select m.销售仓库,w.仓库名字 as 仓库,") + kReportHeaderSums
                + " from 销售主表视图 m left join 仓库资料 w on w.仓库编号=m.销售仓库"
                  " where m.销售日期 >= :a and m.销售日期 < :b";
        s.branchColumn = "m.shopid";
        s.tail = "group by m.销售仓库,w.仓库名字 order by m.销售仓库";
        s.calcs = {{"利润小计", ReportCalcKind::Minus, "实收金额", "销售成本"}};
        s.columns = {GridColumn::text("销售仓库", 70), counted("仓库", "仓库", 140, "仓库合共= 0 项")};
        s.columns << billSumColumns(true);
        s.keyField = "销售仓库";
        s.totals = billTotals(true);
        s.templateName = "仓库销售汇总分析";
        s.datasetName = "仓库汇总";
        s.variables = {{"单据标题", "title:仓库销售汇总分析报表"}, {"查询内容", "desc"}};
        s.variables << billTotalVariables(true) << filterVariables() << dateVariables();
        s.exportTitle = "仓库销售汇总分析";
        list << s;
    }

    // Piece work per department, employee and process, by production date.
    {
        ReportSpec s;
        s.formName = "TYyfkyzbfrm";
        s.fewSums = true;
        s.caption = "计件工资明细、汇总分析";
        s.titlePicture = "E-4.bmp";
        s.bandTitle = "员工计件明细汇总分析";
        s.hint = "本报表可以按‘员工名称’或‘部门名称’组合‘工序名称’在特定日期内汇总员工计件工资";
        s.filters1 = {{"员工名称", ReportClause::Like, "员工姓名", "select 名字 from 雇员资料 where 离职=0 order by 名字", "名字"},
                      {"部门名称", ReportClause::Like, "所属部门", "select 部门名称 from 部门资料 order by 编号", "部门名称"}};
        s.filters2 = {{"工序名称", ReportClause::Like, "工序名称",
                       "select 工序名称 from 工序价格 where 停用=0 order by 工种代码,工序名称", "工序名称"}};
        s.sql = "select 所属部门,员工姓名 as 员工名字,工序名称,sum(单位1) as 件数量,sum(数量) as 总数量,"
                "sum(金额) as 总金额 from 计件工资明细视图 where 日期 >= :a and 日期 < :b";
        s.tail = "group by 所属部门,员工姓名,工序名称 order by 所属部门,员工姓名,工序名称";
        s.typesFrom = "计件数据表";
        s.columns = {GridColumn::text("所属部门", 120),
                     GridColumn::text("员工名字", 100),
                     GridColumn::text("工序名称", 140),
                     GridColumn::number("件数量", "0.##", 90, FooterKind::Sum),
                     GridColumn::number("总数量", "0.##", 90, FooterKind::Sum),
                     GridColumn::number("总金额", "￥0.00", 110, FooterKind::Sum)};
        s.keyField = "员工名字";
        s.groupBy = {"所属部门"};
        s.totals = {{"件数量(件)：", "m1", "件数量", "0.##"}, {"总数量：", "m2", "总数量", "0.##"}, {"总金额：", "m3", "总金额"}};
        s.exportTitle = "员工计件明细汇总分析";
        list << s;
    }

    // Repair statistics: the jobs by report or completion date, customer,
    // contact, technician or unit, and paid state.
    {
        ReportSpec s;
        s.formName = "TZWhzlcsfrm";
        s.caption = "维护资料查询与统计";
        s.titlePicture = "D-10.bmp";
        s.bandTitle = "维护数据分析统计";
        const QString repairList = "select distinct %1 from 维护资料视图 order by %1";
        s.filters1 = {{"客户名称", ReportClause::Like, "客户名称", "select 名称 from Quenda_客户资料 order by 名称", "名称"},
                      {"联系人", ReportClause::Like, "联系人", repairList.arg("联系人"), "联系人"},
                      {"维护员", ReportClause::Like, "维护员", repairList.arg("维护员"), "维护员"},
                      {"维护单位", ReportClause::Like, "类别名字", repairList.arg("类别名字"), "类别名字"},
                      {"不限条件", ReportClause::Like, ""}};
        s.selected1 = 4;
        s.showList1Sql = "select 名称 from Quenda_客户资料 order by 名称";
        s.showList1Field = "名称";
        s.dateChoices = {{"报障日期", "报障日期"}, {"完成日期", "完成日期"}, {"不限日期", ""}};
        s.selectedDate = 2;
        s.stateChoices = {{"所有业务", ""}, {"未收款业务", " and 收款=0"}, {"已收款业务", " and 收款<>0"}};
        s.unboundedMessage = "不限日期不能不限条件查询，请选择条件或查询日期~！";
        s.sql = "select *,round(coalesce(人工收费,0)+coalesce(上门服务费,0)+coalesce(配件收费,0),4) as 维护收费,"
                "1 as 单据数 from 维护资料视图 where {date}";
        s.branchColumn = "shopid";
        s.tail = "order by 输入日期 desc";
        s.typesFrom = "Quenda_维护资料";
        s.columns = {GridColumn::text("维护员", 70),
                     GridColumn::text("维护单号", 130),
                     GridColumn::text("报障日期", 130),
                     GridColumn::text("完成日期", 130),
                     GridColumn::checkBox("完成", 45),
                     GridColumn::checkBox("收款", 45),
                     money("维护收费"),
                     money("收款金额", "已收金额"),
                     money("利润", "利润小计"),
                     counted("客户名称", "客户名称", 150, "业务小计= 0 单"),
                     GridColumn::text("型号品牌", 120),
                     GridColumn::checkBox("本店购买", 60),
                     GridColumn::checkBox("保修期", 60),
                     GridColumn::checkBox("软件维护", 60),
                     GridColumn::checkBox("硬件维护", 60),
                     GridColumn::text("故障原因", 180),
                     GridColumn::text("解决办法", 180),
                     money("人工收费", {}, false),
                     money("配件收费", {}, false),
                     money("上门服务费", {}, false),
                     GridColumn::text("联系人", 70),
                     GridColumn::text("电话", 100),
                     GridColumn::text("地址", 160),
                     GridColumn::text("回执单号", 100),
                     GridColumn::text("备注", 120),
                     GridColumn::text("类别名字", "维修部门", 90),
                     GridColumn::text("销售单号", 130)};
        s.keyField = "自动编号";
        s.totals = {{"收款总额：", "m1", "维护收费"},
                    {"已收金额：", "m2", "收款金额"},
                    {"维护利润：", "m3", "利润"},
                    {"合共单据（笔）：", "m4", "单据数", "0"}};
        s.templateName = "维护资料明细表";
        s.datasetName = "维护资料明细";
        s.variables = {{"表单标题", "title:维护资料统计分析"},
                       {"查询内容", "desc"},
                       {"应收总额", "box:m1"},
                       {"收款总额", "box:m2"},
                       {"利润总计", "box:m3"},
                       {"查询日期", "com0"}};
        s.variables << dateVariables();
        s.exportTitle = "维护资料统计分析";
        s.drillColumn = "维护单号";
        list << s;
    }

    // Commissions: the profit and allowance of the technicians' jobs by the
    // date of their follow-up visit.
    {
        ReportSpec s;
        s.formName = "TZWhlrtjfrm";
        s.caption = "提成利润统计报表";
        s.titlePicture = "D-10.bmp";
        s.bandTitle = "提成利润统计";
        s.dateStart = ReportDateStart::Today;
        s.filters1 = {{"请选择员工", ReportClause::Like, "维护员工",
                       "select 名字 from 雇员资料 where 部门代码=2 and 离职=0 order by 名字", "名字"}};
        s.sql = "select *,round(coalesce(利润,0)-coalesce(补助,0),4) as 净利润,"
                "case when coalesce(维护员工,'')<>'' then 1 else 0 end as 维护次数 "
                "from 业务利润提成视图 where 跟进日期 >= :a and 跟进日期 < :b";
        s.tail = "order by 维护员工,单号";
        s.typesFrom = "Quenda_业务跟进";
        s.columns = {GridColumn::text("单号", 130),
                     GridColumn::number("利润", "利润", "0.00", 90, FooterKind::Sum),
                     GridColumn::number("补助", "补助", "0.00", 90, FooterKind::Sum),
                     GridColumn::text("备注", 180),
                     GridColumn::text("维护员工", "维护员", 70),
                     GridColumn::text("跟进原因", 80),
                     GridColumn::text("跟进类别", 70),
                     GridColumn::text("跟进客户", 140),
                     GridColumn::text("客户满意态度", 90),
                     GridColumn::text("客户意见", 160),
                     GridColumn::text("业务日期", 100),
                     GridColumn::text("跟进日期", 100)};
        s.keyField = "编号";
        s.totals = {{"利润总额：", "m1", "利润", "0.00"},
                    {"补助总额：", "m2", "补助", "0.00"},
                    {"维护次数：", "m3", "维护次数", "0"},
                    {"产生利润总额：", "m4", "净利润", "0.00"}};
        s.exportTitle = "提成利润统计报表";
        list << s;
    }
    addStockReportSpecs(list);
    addFinanceReportSpecs(list);
    addSalesReportSpecs2(list);
    addSalesQuerySpecs(list);
    addPurchaseReportSpecs(list);
    return list;
}

}  // namespace

const QList<ReportSpec> &reportSpecs()
{
    static const QList<ReportSpec> specs = makeReportSpecs();
    return specs;
}

const ReportSpec *findReportSpec(const QString &formName)
{
    for (const ReportSpec &s : reportSpecs())
        if (s.formName == formName)
            return &s;
    return nullptr;
}

}  // namespace tavk
