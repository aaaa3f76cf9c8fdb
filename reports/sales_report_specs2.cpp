// The sales reports of the second group: sales, returns and repair parts in
// one list (through the work table 退货销售明细), what each sales bill has
// collected, the sales order lists and the POS reports.
#include "core/services/data_module.h"
#include "platform/dataset_values.h"
#include "platform/db.h"
#include "platform/sqlite_rows.h"
#include "reports/product_sales_sums.h"
#include "reports/report_spec.h"
#include "reports/report_totals.h"
#include "reports/sales_report_specs2.h"

namespace tavk {

namespace {

const char *const kSales2CustomerList = "select 名称 from Quenda_客户资料 {shopWhere} order by 公私 desc,名称";
const char *const kSales2EmployeeList = "select 名字 from 雇员资料 where 离职=0 {shopAnd} order by 名字";
const char *const kSales2WarehouseList = "select 仓库名字 from 仓库资料 {shopWhere} order by 仓库编号";
const char *const kSales2CategoryList = "select distinct 类别 from 商品资料 order by 类别";
// The customers who have sales orders, each once.
const char *const kSales2OrderCustomerList = "select n.名称 from Quenda_客户资料 n where n.编号 in "
                                             "(select 客户 from 销售订单主表 where 1=1 {shopAnd}) order by n.公私 desc,n.名称";
const char *const kSales2CashierList = "select 操作员 from 操作员 {shopWhere} order by 操作员";

GridColumn sales2Money(const QString &field, const QString &caption = {}, bool sum = true)
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("￥,0.00"), 100,
                              sum ? FooterKind::Sum : FooterKind::None);
}
GridColumn sales2Price(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.00##"), 80);
}
GridColumn sales2Quantity(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.##"), 70, FooterKind::Sum);
}
GridColumn sales2Counted(const QString &field, const QString &caption, int width, const QString &mask)
{
    GridColumn c = GridColumn::text(field, caption, width);
    c.footer = FooterKind::Count;
    c.footerMask = mask;
    return c;
}
QList<ReportPrintVariable> sales2Dates() { return {{"开始日期", "start"}, {"结束日期", "end"}}; }

// --- The combined list of sales, returns and repair parts ------------------

// The selector items of the combined list, in the order the screen offers.
enum CombinedFilter1 { ByCustomer, ByWarehouse, BySalesperson, ByStaffProfit };
enum CombinedFilter2 { ByCategory, ByProductName };
enum CombinedState { AllRows, Settled, Unsettled };

// One source's clause for a box's text: the text bound, matched anywhere.
QString combinedLike(const QString &column, const QString &param, const QString &text, DbParamList &params)
{
    if (text.isEmpty() || column.isEmpty())
        return {};
    params.append({param, reportLikePattern(text)});
    return QStringLiteral(" and %1 like :%2 escape '!'").arg(column, param);
}

// The sales lines, the return lines (quantities negated) and the parts of
// completed repair jobs of the range, each source one select over the base
// tables, found through its headers' date index, in the work table's
// columns followed by the source (1 sales, 2 returns, 3 repair parts) and
// its line's number. A row keeps the ids and figures only: the names are
// looked up when the list shows a row (a few hundred at a time), not
// written for every row of a run. A repair job names its customer and
// technician itself: those two names are kept on its rows.
QList<ReportStatement> combinedSalesSources(const ReportRun &run, bool orderKeys)
{
    QList<ReportStatement> out;
    const QString text1 = run.text1;
    const QString text2 = run.text2;
    const bool staff = run.filter1 == BySalesperson || run.filter1 == ByStaffProfit;
    auto base = [&run](DbParamList &p) {
        p.append({QStringLiteral("ws"), run.machineNo});
        p.append({QStringLiteral("a"), run.first});
        p.append({QStringLiteral("b"), run.last.addDays(1)});
    };
    auto settled = [&run](const QString &column, const QString &source) {
        if (run.state == Settled)
            return QStringLiteral(" and %1 in (%2<>0)").arg(column, source);
        if (run.state == Unsettled)
            return QStringLiteral(" and %1 in (%2=0)").arg(column, source);
        return QString();
    };
    auto branch = [&run](const QString &column, DbParamList &p) {
        if (run.shopId == 0)
            return QString();
        p.append({QStringLiteral("shop"), run.shopId});
        return QStringLiteral(" and %1 = :shop").arg(column);
    };
    // The box texts' clauses, and the joins they need (none without a
    // text): the customer's, warehouse's or staff's name by the source's id
    // column, the product's category or name by the line's product.
    struct Filters {
        QString joins, where;
    };
    auto filters = [&](DbParamList &p, const QString &customerId, const QString &warehouseId, const QString &staffId,
                       const QString &ownCustomer = {}, const QString &ownStaff = {}) {
        Filters f;
        if (!text1.isEmpty()) {
            QString column;
            if (run.filter1 == ByCustomer) {
                column = ownCustomer;
                if (column.isEmpty()) {
                    f.joins += QStringLiteral("left join Quenda_客户资料 c on c.编号=%1 ").arg(customerId);
                    column = QStringLiteral("c.名称");
                }
            } else if (run.filter1 == ByWarehouse) {
                f.joins += QStringLiteral("left join 仓库资料 w on w.仓库编号=%1 ").arg(warehouseId);
                column = QStringLiteral("w.仓库名字");
            } else if (staff) {
                column = ownStaff;
                if (column.isEmpty()) {
                    f.joins += QStringLiteral("left join 雇员资料 e on e.编号=%1 ").arg(staffId);
                    column = QStringLiteral("e.名字");
                }
            }
            f.where += combinedLike(column, QStringLiteral("f1"), text1, p);
        }
        const QString productColumn = run.filter2 == ByCategory      ? QStringLiteral("p.类别")
                                      : run.filter2 == ByProductName ? QStringLiteral("p.品名")
                                                                     : QString();
        if (!text2.isEmpty() && !productColumn.isEmpty()) {
            f.joins += QStringLiteral("left join 商品资料 p on p.商品编号=d.商品编号 ");
            f.where += combinedLike(productColumn, QStringLiteral("f2"), text2, p);
        }
        return f;
    };
    auto ticked = [&run](int i) { return i >= run.ticks.size() || run.ticks[i]; };
    const auto keys = [orderKeys](int source) {
        return orderKeys ? QStringLiteral(",%1 as 来源,d.自动编号 as 来源行 ").arg(source) : QStringLiteral(" ");
    };

    if (ticked(0)) {
        DbParamList p;
        base(p);
        const QString shop = branch(QStringLiteral("m.shopid"), p);
        const Filters f = filters(p, QStringLiteral("m.客户编号"), QStringLiteral("m.销售仓库"), QStringLiteral("m.销售员"));
        out.append({QStringLiteral("select cast(:ws as integer) as 机号,'商品销售' as 类型,m.销售单号 as 业务单号,m.销售日期 as 业务日期,"
                                   "m.客户编号,d.商品编号,m.销售仓库 as 仓库编号,m.销售员 as 业务员编号,d.数量,d.单位编号,"
                                   "d.商品价格 as 价格,100-m.折扣比例 as 折扣,d.进价 as 成本,null as 客户名称,null as 业务员") +
                        keys(1) + QStringLiteral("from 销售主表 m join 销售明细 d on d.单号=m.销售单号 ") +
                        f.joins + QStringLiteral("where m.销售日期 >= :a and m.销售日期 < :b") + shop + f.where +
                        settled(QStringLiteral("m.销售单号"), QStringLiteral("select 单号 from 财_借贷表 where 结算")),
                    p});
    }
    if (ticked(1)) {
        DbParamList p;
        base(p);
        const QString shop = branch(QStringLiteral("m.shopid"), p);
        const Filters f = filters(p, QStringLiteral("m.编号"), QStringLiteral("m.仓号"), QStringLiteral("m.经手人"));
        out.append({QStringLiteral("select cast(:ws as integer) as 机号,'销售退货' as 类型,m.单号 as 业务单号,m.退货日期 as 业务日期,"
                                   "m.编号 as 客户编号,d.商品编号,m.仓号 as 仓库编号,m.经手人 as 业务员编号,0-d.数量 as 数量,"
                                   "d.单位编号,d.商品价格 as 价格,100 as 折扣,d.进价 as 成本,null as 客户名称,null as 业务员") +
                        keys(2) + QStringLiteral("from 销售退货主表 m join 销售退货明细 d on d.单号=m.单号 ") +
                        f.joins + QStringLiteral("where m.退货日期 >= :a and m.退货日期 < :b") + shop + f.where +
                        settled(QStringLiteral("m.单号"), QStringLiteral("select 单号 from 财_借贷表 where 结算")),
                    p});
    }
    if (ticked(2)) {
        // The parts bill names the warehouse.
        DbParamList p;
        base(p);
        const QString shop = branch(QStringLiteral("r.shopid"), p);
        const Filters f = filters(p, {}, QStringLiteral("h.仓库"), {}, QStringLiteral("r.客户名称"), QStringLiteral("r.维护员"));
        out.append({QStringLiteral("select cast(:ws as integer) as 机号,'维修销售' as 类型,d.单号 as 业务单号,r.完成日期 as 业务日期,"
                                   "r.客户编号,d.商品编号,h.仓库 as 仓库编号,r.维护员ID as 业务员编号,d.数量,d.单位编号,"
                                   "d.商品价格 as 价格,100 as 折扣,d.进价 as 成本,r.客户名称,r.维护员 as 业务员") +
                        keys(3) + QStringLiteral("from Quenda_维护资料 r join Quenda_销售明细 d on d.单号=r.销售单号 "
                                   "left join Quenda_销售主表 h on h.单号=d.单号 ") +
                        f.joins + QStringLiteral("where r.完成日期 >= :a and r.完成日期 < :b and r.完成<>0") + shop +
                        f.where +
                        settled(QStringLiteral("d.单号"), QStringLiteral("select 销售单号 from Quenda_维护资料 where 收款")),
                    p});
    }
    return out;
}

// The combined list's columns over rows w of the work table's columns:
// the names of a row by its ids; a repair job's own customer and
// technician names as it keeps them. Each name is looked up by its key
// only where the row is shown: the pass that adds up the whole list reads
// the product (its first price level) and nothing else.
const char *const kCombinedListColumns =
    "select w.自动编号,w.类型,w.业务单号,w.业务日期,w.客户编号,"
    "case when w.类型='维修销售' then w.客户名称 else "
    "(select c.名称 from Quenda_客户资料 c where c.编号=w.客户编号) end as 客户名称,w.商品编号,"
    "p.类别 as 商品类别,p.品名 as 商品名称,w.仓库编号,"
    "(select k.仓库名字 from 仓库资料 k where k.仓库编号=w.仓库编号) as 仓库名称,w.业务员编号,"
    "case when w.类型='维修销售' then w.业务员 else "
    "(select e.名字 from 雇员资料 e where e.编号=w.业务员编号) end as 业务员,w.数量,"
    "coalesce((select u.单位 from 商品价格 u where u.编号=w.单位编号),p.单位) as 单位,w.价格,w.折扣,w.成本,"
    "100-w.折扣 as 折减,p.一级价 as 批发价,1 as 业务行 ";
const char *const kCombinedListProducts = "left join 商品资料 p on p.商品编号=w.商品编号 ";
// The list's order: the day, then sales, returns and repair parts, then
// each source's lines as entered. On PostgreSQL the work table has an
// index of those keys; SQLite numbered its rows in that order.
const char *const kCombinedListOrder = "order by w.业务日期,w.来源,w.来源行";

ReportSpec combinedSalesReport()
{
    ReportSpec s;
    s.formName = "TYxsndhzfrm";
    s.caption = "商品销售、销售退货明细分析";
    s.titlePicture = "A-31.bmp";
    s.bandTitle = "商品销售-销售退货明细数据汇总";
    // The rebuild reads the boxes; the select below only shows the rows.
    s.filters1 = {{"客户名称", ReportClause::Like, {}, kSales2CustomerList, "名称"},
                  {"业务仓库", ReportClause::Like, {}, kSales2WarehouseList, "仓库名字"},
                  {"业务员", ReportClause::Like, {}, kSales2EmployeeList, "名字"},
                  {"特别计算-1", ReportClause::Like, {}, kSales2EmployeeList, "名字", false, {}, false, {}, {"批发价", "员工利润"}}};
    s.filters2 = {{"商品类别", ReportClause::Like, {}}, {"商品名称", ReportClause::Like, {}}};
    s.showList2Sql = kSales2CategoryList;
    s.showList2Field = "类别";
    s.ticks = {"销售明细数据", "退货明细数据", "维护配件销售"};
    s.stateChoices = {{"全部数据", ""}, {"已结清款项", ""}, {"未结清款项", ""}};
    s.rebuild = rebuildCombinedSales;
    s.sessionWorkTable = true;
    s.rebuiltTotals = combinedSalesTotals;
    s.postgresRunFigures = combinedSalesSourceFigures;
    s.sqliteRunFigures = combinedSalesSourceTotals;
    s.sqliteFirstRows = QString(kCombinedListColumns) + QStringLiteral("from 退货销售明细 w ") + QString(kCombinedListProducts) +
                        QStringLiteral("where w.机号=:ws order by w.自动编号 limit {first}");
    s.queryAtShow = false;
    s.sql = QString(kCombinedListColumns) + QStringLiteral("from 退货销售明细 w ") + QString(kCombinedListProducts) +
            QStringLiteral("where w.机号=:ws");
    s.tail = kCombinedListOrder;
    s.sqliteForm = {s.sql, {}, "order by w.自动编号"};
    // On PostgreSQL the first rows are read from the sources beside the
    // rebuild and show while it runs on; the later pieces read the table.
    s.postgresRunFirstRows = combinedSalesSourceFirstRows;
    // Where they could not be read there (no snapshot shared), the rebuild
    // leaves the table without its index: the first rows are the table's
    // first in the list's order (one pass that keeps the least {first}),
    // their names looked up for those alone, and the index the later
    // pieces read through is built after them.
    s.postgresFirstRows = QString(kCombinedListColumns) +
                          QStringLiteral("from (select * from 退货销售明细 where 机号=:ws order by 业务日期,来源,来源行 "
                                         "limit {first}) w ") +
                          QString(kCombinedListProducts) + s.tail;
    s.afterFirstRows = indexCombinedSales;
    s.typesFrom = "退货销售明细";
    s.calcs = {{"原价金额", ReportCalcKind::Times, "数量", "价格"},
               {"业务金额", ReportCalcKind::Discounted, "原价金额", "折减"},
               {"总成本", ReportCalcKind::Times, "成本", "数量"},
               {"利润", ReportCalcKind::Minus, "业务金额", "总成本"},
               {"批发金额", ReportCalcKind::Times, "数量", "批发价"},
               {"员工利润", ReportCalcKind::Minus, "业务金额", "批发金额"}};
    s.columns = {GridColumn::text("业务员", 70),
                 GridColumn::text("类型", 70),
                 GridColumn::text("业务单号", 130),
                 GridColumn::text("业务日期", 140),
                 GridColumn::text("客户名称", 140),
                 GridColumn::text("商品类别", 90),
                 sales2Counted("商品名称", "商品名称", 160, "发生业务= # 项"),
                 GridColumn::text("仓库名称", 90),
                 sales2Quantity("数量"),
                 GridColumn::text("单位", 50),
                 sales2Price("价格"),
                 GridColumn::number("折扣", "#%", 50),
                 sales2Money("业务金额"),
                 sales2Price("成本", "单件成本"),
                 sales2Money("总成本"),
                 sales2Money("利润"),
                 sales2Price("批发价"),
                 sales2Money("员工利润")};
    s.keyField = "自动编号";
    s.totals = {{"业务发生（项）：", "m2", "业务行", "#.##"},
                {"商品交易总量：", "m1", "数量", "#.##"},
                {"业务金额汇总：", "m3", "业务金额"},
                {"成本汇总：", "m4", "总成本"},
                {"利润汇总：", "m5", "利润"}};
    s.exportTitle = "商品销售-商品退货明细数据分析";
    s.drillColumn = "业务单号";
    return s;
}

// --- What each sales bill has collected -----------------------------------

ReportSpec collectionReport()
{
    ReportSpec s;
    s.formName = "TYsxmlhzfrm";
    s.caption = "销售明细收款数据分析";
    s.titlePicture = "B36.jpg";
    s.bandTitle = "销售明细收款数据分析";
    s.hint = "本报表可以按‘客户名称’或‘业务员’组合‘销售仓库’在特定日期内查询销售数据明细记录";
    s.dateStart = ReportDateStart::Today;
    s.filters1 = {{"客户名称", ReportClause::Like, "客户名称", "select 名称 from Quenda_客户资料 order by 公私 desc,名称",
                   "名称"},
                  {"业务员", ReportClause::Equal, "销售人员", "select 名字 from 雇员资料 where 离职=0 order by 名字", "名字"}};
    s.filters2 = {{"销售仓库", ReportClause::Equal, "销售仓", "select 仓库名字 from 仓库资料", "仓库名字"}};
    s.sql = "select * from 销售明细收款视图 where 销售日期 >= :a and 销售日期 < :b";
    s.tail = "order by 流水号";
    s.calcs = {{"未结算金额", ReportCalcKind::Minus, "实收金额", "结算金额"}};
    s.columns = {GridColumn::text("流水号", 60),
                 GridColumn::text("销售单号", 130),
                 GridColumn::checkBox("结算", 45),
                 sales2Money("实收金额"),
                 sales2Money("结算金额", "已结算金额"),
                 sales2Money("未结算金额"),
                 GridColumn::text("销售日期", 140),
                 sales2Counted("客户名称", "客户名称", 150, "发生业务共= 0  项"),
                 sales2Money("销售总额"),
                 GridColumn::number("折扣比例", "0.##", 60),
                 sales2Money("折扣金额"),
                 GridColumn::number("税项比例", "0.##", 60),
                 sales2Money("应交税金"),
                 sales2Money("预付款", {}, false),
                 GridColumn::text("销售仓", 90),
                 GridColumn::text("备注", 120),
                 GridColumn::text("销售人员", 70),
                 GridColumn::text("开单人员", "制单人员", 70)};
    s.keyField = "销售单号";
    s.totals = {{"总额：", "m1", "销售总额"},   {"折扣：", "m2", "折扣金额"},   {"税金：", "m3", "应交税金"},
                {"实收：", "m4", "实收金额"},   {"已结算：", "m5", "结算金额"}, {"未结算：", "m6", "未结算金额"}};
    s.templateName = "销售明细结算分析";
    s.datasetName = "销售明细分析";
    s.variables = {{"单据标题", "title:销售明细结算分析"}, {"查询内容", "desc"},   {"查询类型1", "com1"},
                   {"查询内容1", "f1"},                    {"查询类型2", "com2"},   {"查询内容2", "f2"},
                   {"销售总额", "box:m1"},                 {"折扣总额", "box:m2"},  {"税金总额", "box:m3"},
                   {"实收总额", "box:m4"},                 {"已结金额", "box:m5"},  {"未结金额", "box:m6"}};
    s.variables << sales2Dates();
    s.exportTitle = "销售明细收款数据分析";
    s.drillColumn = "销售单号";
    return s;
}

// --- Sales orders -----------------------------------------------------------

QList<ReportChoice> orderStates(const QString &prefix)
{
    return {{"未完成", " and " + prefix + "完成=0"},
            {"已完成", " and " + prefix + "完成<>0"},
            {"已终止", " and " + prefix + "终止<>0"},
            {"全部订单", ""}};
}

ReportSpec orderLineReport()
{
    ReportSpec s;
    s.formName = "TGzlcfrm";
    s.caption = "销售订单明细一览表";
    s.titlePicture = "A-7.bmp";
    s.bandTitle = "销售订单明细分析";
    s.filters1 = {{"客户名称", ReportClause::Like, "客户名称",
                   kSales2OrderCustomerList,
                   "名称"},
                  {"业务员", ReportClause::Like, "业务员", kSales2EmployeeList, "名字"}};
    s.dateChoices = {{"交货日期", "交货日期"}, {"订单日期", "订单日期"}};
    s.stateChoices = orderStates({});
    // At show: every open order line, whatever its dates.
    s.showSql = "select * from 销售订单明细视图 where 完成=0 {shopAnd} order by 交货日期,单号";
    s.sql = "select * from 销售订单明细视图 where {date}";
    s.branchColumn = "shopid";
    s.tail = "order by {dateColumn},单号";
    s.typesFrom = "销售订单主表";
    s.calcs = {{"未完成数量", ReportCalcKind::Minus, "数量", "完成数量"},
               {"小计金额", ReportCalcKind::Times, "数量", "商品价格"},
               {"未完成金额", ReportCalcKind::MinusTimes, "数量", "完成数量", "商品价格"}};
    s.columns = {GridColumn::text("单号", 130),
                 GridColumn::text("客户名称", 140),
                 GridColumn::text("订单日期", 100),
                 GridColumn::text("交货日期", 100),
                 GridColumn::checkBox("完成", 45),
                 GridColumn::checkBox("终止", 45),
                 sales2Counted("商品名称", "商品名称", 160, "销售订单商品=#项"),
                 sales2Quantity("件数量"),
                 GridColumn::text("件单位", 50),
                 GridColumn::text("件规格", 60),
                 sales2Quantity("数量"),
                 GridColumn::text("单位", 50),
                 sales2Price("商品价格"),
                 sales2Money("小计金额"),
                 GridColumn::number("现有库存", "0.##", 70),
                 sales2Quantity("完成数量"),
                 sales2Quantity("未完成数量"),
                 sales2Money("未完成金额"),
                 GridColumn::text("商品备注", 120),
                 GridColumn::text("业务员", 70),
                 GridColumn::text("客户订单号", 110),
                 GridColumn::text("条形码", 110)};
    s.keyField = "自动编号";
    s.redRows = "交货日期<today";
    s.totals = {{"订单总额：", "m1", "小计金额"}, {"未完成金额：", "m2", "未完成金额"}};
    s.templateName = "销售订单明细表";
    s.datasetName = "销售订单明细";
    s.variables = {{"单据标题", "title:销售订单明细报表"}, {"查询方式", "com1"}, {"查询内容", "f1"},
                   {"日期类型", "com0"},                   {"筛选类型", "state"}, {"订单金额", "box:m1"},
                   {"未完成金额", "box:m2"}};
    s.variables << sales2Dates();
    s.exportTitle = "销售订单明细分析";
    s.drillColumn = "单号";
    return s;
}

ReportSpec orderListReport()
{
    ReportSpec s;
    s.formName = "TYxsdjhzfrm";
    s.caption = "销售订单一览报表";
    s.titlePicture = "A-22.bmp";
    s.bandTitle = "销售订单一览";
    s.filters1 = {{"来往客商名称", ReportClause::Like, "n.名称", {}, {}, true}};
    s.showList1Sql = kSales2OrderCustomerList;
    s.showList1Field = "名称";
    s.lookup1 = 59;
    s.stateChoices = orderStates("m.");
    const QString select = "select m.*,n.名称 as 客户名称,e.名字 as 订单业务员,1 as 单据数 from 销售订单主表 m "
                           "join Quenda_客户资料 n on n.编号=m.客户 left join 雇员资料 e on e.编号=m.业务员 ";
    // At show: every open order, whatever its date.
    s.showSql = "select * from (" + select + "where m.完成=0) x where 1=1 {shopAnd} order by 交货日期,订单号";
    s.sql = select + "where m.开单日期 >= :a and m.开单日期 < :b";
    s.branchColumn = "m.shopid";
    s.tail = "order by m.交货日期,m.订单号";
    s.typesFrom = "销售订单主表";
    s.columns = {GridColumn::text("客户订单号", 110),
                 GridColumn::text("订单号", 130),
                 sales2Counted("客户名称", "客户名称", 150, "单据共=0笔"),
                 GridColumn::text("开单日期", "制单日期", 100),
                 GridColumn::text("交货日期", 100),
                 sales2Money("订单金额"),
                 GridColumn::text("订单业务员", "业务员", 70),
                 GridColumn::checkBox("完成", 45),
                 GridColumn::checkBox("终止", 45),
                 sales2Money("预付款", {}, false),
                 GridColumn::text("备注", 150)};
    s.columns[5].footerMask = "合计=￥0.00";
    s.keyField = "流水号";
    s.redRows = "交货日期<today";
    s.totals = {{"合共单据（笔）：", "m2", "单据数", "0"}, {"订单总额：", "m1", "订单金额"}};
    s.templateName = "销售订单一览表";
    s.datasetName = "销售订单明细";
    s.variables = {{"单据标题", "title:销售订单一览表"}, {"查询内容", "desc"},     {"客户名称", "f1"},
                   {"订单状态", "state"},                 {"单据数量", "box:m2"},   {"合计金额", "box:m1"}};
    s.variables << sales2Dates();
    s.exportTitle = "销售订单一览表";
    s.drillColumn = "订单号";
    return s;
}

// --- POS ----------------------------------------------------------------------

ReportSpec posProductReport()
{
    ReportSpec s;
    s.formName = "TXposprotjfrm";
    s.caption = "POS商品销售汇总统计报表";
    s.titlePicture = "A-14.bmp";
    s.bandTitle = "POS销售商品数据汇总";
    s.filters1 = {{"商品名称", ReportClause::Like, "t.品名", {}, {}, true},
                  {"商品类别", ReportClause::Like, "t.类别", kSales2CategoryList, "类别"}};
    s.selected1 = 1;
    s.lookup1 = 61;
    // One selector: the line names it and its box only.
    s.descriptionFormat = "【{com1}={f1}】【开始日期：{start}-结束日期：{end}】";
    // 销售金额 and 进货金额 are the line's amounts the desk wrote with it.
    s.sql = "select m.商品编号,t.品名,t.单位,t.类别 as 商品类别,avg(m.商品价格) as 平均销售价格,"
            "avg(m.进价) as 进货平均价,sum(m.数量) as 销售总量,sum(m.进货金额) as 总进价,"
            "sum(m.销售金额) as 总销售金额 from 销售POS明细 m join 销售POS主表 n on n.销售单号=m.单号 "
            "join 商品资料 t on t.商品编号=m.商品编号 where n.销售日期 >= :a and n.销售日期 < :b";
    s.branchColumn = "n.shopid";
    s.tail = "group by m.商品编号,t.品名,t.单位,t.类别 order by t.类别,m.商品编号";
    s.postgresGroupsAsItReads = true;
    // PostgreSQL's cursor starts the select above in category order, a
    // product at a time, so its first rows come at once. SQLite sorts the
    // whole result either way: there the range's lines of the branch are
    // added up per product first (the bills' date index, then the lines'
    // covering index), and only those sums meet 商品资料 for the names, the
    // filter and the order, instead of every line. The average price is
    // the lines' prices summed over their count (the average of the lines
    // themselves).
    s.sqliteForm = {"select t.商品编号,t.品名,t.单位,t.类别 as 商品类别,"
                    "g.价格和/nullif(g.价格数,0) as 平均销售价格,g.进价和/nullif(g.进价数,0) as 进货平均价,"
                    "g.数量 as 销售总量,g.进货金额 as 总进价,g.销售金额 as 总销售金额 "
                    "from (select m.商品编号,sum(m.商品价格)*1.0 as 价格和,count(m.商品价格) as 价格数,"
                    "sum(m.进价)*1.0 as 进价和,count(m.进价) as 进价数,sum(m.数量) as 数量,"
                    "sum(m.进货金额) as 进货金额,sum(m.销售金额) as 销售金额 "
                    "from 销售POS明细 m join 销售POS主表 n on n.销售单号=m.单号 "
                    "where n.销售日期 >= :a and n.销售日期 < :b{branch} group by m.商品编号) g "
                    "join 商品资料 t on t.商品编号=g.商品编号 where 1=1",
                    "n.shopid", "order by t.类别,t.商品编号"};
    // Every day of a year's lines still sorts a million of them there: the
    // lines are added up per product in the program instead (one pass over
    // the range's lines, none joined to the catalogue), the filters walk
    // the catalogue's index of category, name and id for the products and
    // their order, and the list reads those sums. A range of fewer lines
    // is left to the select above.
    s.sqliteSums.rows = "select m.商品编号,m.商品价格,m.进价,m.数量,m.进货金额,m.销售金额 "
                        "from 销售POS明细 m join 销售POS主表 n on n.销售单号=m.单号 "
                        "where n.销售日期 >= :a and n.销售日期 < :b";
    s.sqliteSums.products = "select t.商品编号,t.类别 from 商品资料 t where 1=1";
    s.sqliteSums.list = QStringLiteral(
                            "select t.商品编号,t.品名,t.单位,t.类别 as 商品类别,x.价格和/nullif(x.价格数,0) as 平均销售价格,"
                            "x.进价和/nullif(x.进价数,0) as 进货平均价,x.数量 as 销售总量,x.进货金额 as 总进价,"
                            "x.销售金额 as 总销售金额 from temp.%1 x join 商品资料 t on t.商品编号=x.商品编号 order by x.序")
                            .arg(QString::fromUtf8(kPosProductSumsTable));
    // The footer's and the boxes' figures were worked out with the sums.
    s.sqliteSums.figures = QStringLiteral("select * from temp.%1").arg(QString::fromUtf8(kPosProductFiguresTable));
    s.sqliteSums.sum = [](Db &db, const ReportStatement &rows, const ReportStatement &products, qint64 writeFirst) {
        ProductSalesSums sums = sumPosProductSales(db, rows, products, writeFirst);
        return sums.rows < 0 ? std::nullopt : std::optional(std::move(sums.rest));
    };
    // The footer's figures without grouping the lines per product: the
    // sums of the lines (a product's sums carry no rounding of their own,
    // the money columns holding four places), the profit their difference,
    // and the rows the products with a line of the range. Each part is read
    // by parallel workers, where the grouping sorts the lines' sums by
    // product on one.
    s.postgresFigures = {"select c.行数,s.* from (select count(*) as 行数 from 商品资料 t where exists "
                         "(select 1 from 销售POS明细 m join 销售POS主表 n on n.销售单号=m.单号 "
                         "where m.商品编号=t.商品编号 and n.销售日期 >= :a and n.销售日期 < :b{clauses})) c,"
                         "(select sum(m.数量) as 销售总量,sum(m.进货金额) as 总进价,sum(m.销售金额) as 总销售金额,"
                         "coalesce(sum(m.销售金额),0)-coalesce(sum(m.进货金额),0) as 销售利润 "
                         "from 销售POS明细 m join 销售POS主表 n on n.销售单号=m.单号 "
                         "join 商品资料 t on t.商品编号=m.商品编号 "
                         "where n.销售日期 >= :a and n.销售日期 < :b{clauses}) s",
                         {}, {}};
    // PostgreSQL's cursor gives its first rows once it has grouped the
    // first products of the category index (0.23 s every day at 1,000,000
    // lines). They are the first products of the catalogue's order
    // (category, then id, nulls last as the list sorts them) that sold in
    // the range: a walk of the first 2,000 products with a category, each
    // adding up its own lines through the lines' index of product, where
    // at least 28 of the first 100 sold (a narrow range, whose list is
    // quick anyway, finds out at once); fewer than the first rows found
    // and the list is read as without it. The filters' clauses test the
    // walked product (t: what the index of category and name holds, read
    // from it alone) and the bill (n); the unit is read for the rows shown.
    s.postgresFirstRowsWalk =
        "select t.商品编号,t.品名,p.单位,t.类别 as 商品类别,x.平均销售价格,x.进货平均价,x.销售总量,x.总进价,x.总销售金额 "
        "from (select t.商品编号,t.品名,t.类别 from 商品资料 t where t.类别 is not null "
        "order by t.类别,t.商品编号 limit 2000) t cross join lateral "
        "(select avg(m.商品价格) as 平均销售价格,avg(m.进价) as 进货平均价,sum(m.数量) as 销售总量,"
        "sum(m.进货金额) as 总进价,sum(m.销售金额) as 总销售金额,count(*) as 行数 "
        "from 销售POS明细 m join 销售POS主表 n on n.销售单号=m.单号 "
        "where m.商品编号=t.商品编号 and n.销售日期 >= :a and n.销售日期 < :b{clauses}) x "
        "join 商品资料 p on p.商品编号=t.商品编号 "
        "where x.行数>0 and (select count(*) from (select t.商品编号,t.品名,t.类别 from 商品资料 t "
        "where t.类别 is not null order by t.类别,t.商品编号 limit 100) t where exists (select 1 from 销售POS明细 m "
        "join 销售POS主表 n on n.销售单号=m.单号 where m.商品编号=t.商品编号 and n.销售日期 >= :a "
        "and n.销售日期 < :b{clauses})) >= 28 "
        "order by t.类别,t.商品编号 limit {first}";
    s.typesFrom = "销售POS明细";
    s.calcs = {{"销售利润", ReportCalcKind::Minus, "总销售金额", "总进价"}};
    s.columns = {GridColumn::text("商品编号", 60),
                 GridColumn::text("商品类别", 90),
                 sales2Counted("品名", "商品名称", 160, "销售商品(项)=0"),
                 sales2Quantity("销售总量"),
                 GridColumn::text("单位", 50),
                 sales2Price("平均销售价格"),
                 sales2Money("总销售金额", "销售总额"),
                 sales2Price("进货平均价", "进货均价"),
                 sales2Money("总进价"),
                 sales2Money("销售利润")};
    s.keyField = "商品编号";
    s.totals = {{"销售总额：", "v1", "总销售金额"}, {"进货总额：", "v2", "总进价"}, {"利润总额：", "v3", "销售利润"}};
    s.templateName = "POS销售明细小票";
    s.datasetName = "POS销售明细";
    s.variables = {{"单据标题", "title:POS销售商品数据汇总"}, {"查询内容", "f1"},      {"销售总额", "box:v1"},
                   {"进货总额", "box:v2"},                    {"利润总额", "box:v3"}};
    s.variables << sales2Dates();
    s.exportTitle = "POS销售商品数据汇总";
    return s;
}

ReportSpec posJournalReport()
{
    ReportSpec s;
    s.formName = "TXposlsfrm";
    s.caption = "前台流水业务报表";
    s.titlePicture = "A-12.bmp";
    s.bandTitle = "POS销售数据流水";
    s.dateStart = ReportDateStart::Today;
    const QString need = QStringLiteral("请输入查询内容然后再执行查询~！");
    s.filters1 = {{"收款员工", ReportClause::Like, "t.操作员", kSales2CashierList, "操作员"},
                  {"收款机号", ReportClause::Equal, "cast(m.机号 as text)", "select autoid from jywjh where autoid<>0 order by autoid",
                   "autoid", false, {}, false, need},
                  {"客户名称", ReportClause::Like, "n.名称", "", "", false},
                  {"VIP卡号", ReportClause::Like, "cast(n.卡号 as text)", "", "", false, {}, false, need}};
    s.lookup1 = 62;
    s.descriptionFormat = "【{com1}={f1}】【开始日期：{start}-结束日期：{end}】";
    // The desk dates its bills by 销售日期 (it keeps no separate entry
    // date), so the journal's range tests that.
    s.sql = "select m.*,t.操作员 as 收款员工,n.名称 as 销售客户 from 销售POS主表 m "
            "join Quenda_客户资料 n on n.编号=m.客户编号 join 操作员 t on t.编号=m.收款员 "
            "where m.销售日期 >= :a and m.销售日期 < :b";
    s.branchColumn = "m.shopid";
    s.tail = "order by m.销售日期 desc,m.流水号 desc";
    s.typesFrom = "销售POS主表";
    s.columns = {GridColumn::text("流水号", 60),
                 GridColumn::text("销售单号", 130),
                 GridColumn::text("销售日期", 140),
                 GridColumn::text("销售客户", 140),
                 sales2Money("销售总额"),
                 GridColumn::number("折扣比例", "0.##", 60),
                 sales2Money("折扣金额"),
                 sales2Money("实收金额"),
                 GridColumn::text("机号", 50),
                 GridColumn::text("收款员工", 80)};
    s.keyField = "流水号";
    s.totals = {{"销售总额：", "v1", "销售总额"}, {"折扣金额：", "v2", "折扣金额"}, {"实收金额：", "v3", "实收金额"}};
    s.templateName = "POS销售数据流水";
    s.datasetName = "POS销售";
    s.variables = {{"单据标题", "title:POS销售数据流水报表"}, {"查询内容", "desc"},  {"销售总额", "box:v1"},
                   {"扣折金额", "box:v2"},                   {"实收金额", "box:v3"}};
    s.exportTitle = "POS销售数据流水";
    s.drillColumn = "销售单号";
    return s;
}

ReportSpec posLineReport()
{
    ReportSpec s;
    s.formName = "Tposmxfrm";
    s.caption = "POS业务明细报表";
    s.titlePicture = "A-13.bmp";
    s.bandTitle = "POS销售明细数据查询";
    s.dateStart = ReportDateStart::Today;
    s.queryAtShow = false;
    s.filters1 = {{"VIP卡号", ReportClause::Equal, "cast(VIP号 as text)"},
                  {"客户名称", ReportClause::Like, "客户名称", "select 名称 from Quenda_客户资料 {shopWhere} order by 名称",
                   "名称"},
                  {"销售人员", ReportClause::Like, "收款人员", kSales2CashierList, "操作员"}};
    s.filters2 = {{"商品名称", ReportClause::Like, "商品名字"}, {"商品类别", ReportClause::Like, "商品类别"}};
    s.selected2 = 1;
    s.showList2Sql = kSales2CategoryList;
    s.showList2Field = "类别";
    s.sql = "select * from 销售POS明细视图 where 销售日期 >= :a and 销售日期 < :b";
    s.branchColumn = "shopid";
    s.tail = "order by 销售日期,单号";
    s.typesFrom = "销售POS主表";
    // Cost and profit show only while 显示进价利润 is ticked, by an operator
    // allowed to see costs.
    s.columns = {GridColumn::text("单号", 130),
                 GridColumn::text("销售日期", 140),
                 GridColumn::text("客户名称", 140),
                 sales2Counted("商品名字", "商品名字", 160, "销售商品(项)=0"),
                 sales2Quantity("数量"),
                 GridColumn::text("商品单位", "单位", 50),
                 sales2Price("商品价格"),
                 sales2Money("销售金额"),
                 GridColumn::text("收款人员", 80),
                 GridColumn::text("VIP号", 100),
                 GridColumn::text("联系电话", 110),
                 sales2Price("进价"),
                 sales2Money("进货金额"),
                 sales2Money("销售利润")};
    s.keyField = "自动编号";
    s.totals = {{"销售：", "v1", "销售金额"}, {"进货：", "v2", "进货金额"}, {"利润：", "v3", "销售利润"}};
    s.rightsTick = {"c1", "显示进价利润", 11, {"进价", "进货金额", "销售利润"}, {"v2", "v3"}};
    s.printEntries = {{"打印销售流水小票", "Pos销售明细小票"}, {"打印销售明细报表", "Pos销售明细表"}};
    s.datasetName = "POS销售明细";
    // The value boxes in the order of their selectors (f1 is com1's box);
    // the cost totals go with the prints also while their boxes are hidden.
    s.variables = {{"单据标题", "title:POS销售明细"}, {"查询类型1", "com1"},   {"查询内容1", "f1"},
                   {"查询类型2", "com2"},             {"查询内容2", "f2"},     {"销售总额", "box:v1"},
                   {"进货总额", "box:v2"},            {"利润总额", "box:v3"}};
    s.variables << sales2Dates();
    s.exportTitle = "POS销售明细数据查询";
    s.drillColumn = "单号";
    return s;
}

}  // namespace

QList<ReportStatement> combinedSalesSelects(const ReportRun &run)
{
    return combinedSalesSources(run, true);
}

namespace {

// The work table's columns, for the table of the connection's own.
QString combinedWorkTableColumns(bool pg)
{
    return QStringLiteral("(自动编号 %1,机号 smallint,类型 varchar(8),业务单号 varchar(15),业务日期 timestamp,"
                          "客户编号 integer,客户名称 varchar(50),商品编号 integer,商品类别 varchar(30),商品名称 varchar(50),"
                          "仓库编号 integer,仓库名称 varchar(50),业务员编号 integer,业务员 varchar(10),"
                          "数量 numeric(18,4) default 0,价格 numeric(19,4) default 0,成本 numeric(18,4) default 0,"
                          "单位 varchar(8),折扣 integer default 0,单位编号 integer%2)")
        .arg(pg ? QStringLiteral("bigint") : QStringLiteral("integer primary key"),
             pg ? QStringLiteral(",来源 integer,来源行 integer") : QString());
}

const char *const kCombinedColumns = "机号,类型,业务单号,业务日期,客户编号,商品编号,仓库编号,业务员编号,数量,单位编号,价格,折扣,成本,客户名称,业务员";

// The ticked sources' selects as one, with the parameters they bind (each
// name once); empty when no source is ticked. wrap, where given, makes a
// select of each source's.
QString combinedRows(const ReportRun &run, bool orderKeys, DbParamList &params,
                     const std::function<QString(const QString &)> &wrap = {})
{
    QStringList selects;
    for (const ReportStatement &source : combinedSalesSources(run, orderKeys)) {
        selects << (wrap ? wrap(source.sql) : source.sql);
        for (const auto &value : source.params) {
            bool known = false;
            for (const auto &have : std::as_const(params))
                known = known || have.first == value.first;
            if (!known)
                params.append(value);
        }
    }
    return selects.join(QStringLiteral(" union all "));
}

}  // namespace

// The work table is a temporary table of the connection that fills and
// reads it: each connection (each workstation) has its own, so no run sees
// or removes another's rows, and rows rebuilt on every run are never written
// to the data file or to the server's log.
void rebuildCombinedSales(Db &db, const ReportRun &run)
{
    if (db.isPostgres()) {
        // The rows are written as they come, in no order: the list reads
        // them in its order (the day, then sales, returns and repair parts,
        // then each source's lines as entered) through an index built after
        // them, which sorts only those keys instead of every row. A row's
        // number is its source and line (unique within a source's lines):
        // numbering the rows as they pass would hold every row once more.
        // The old table goes in the same transaction: a failing source
        // rolls back to the last list.
        DbParamList params;
        const QString rows = combinedRows(run, true, params);
        const bool had = db.scalar(QStringLiteral("select count(*) from pg_class where oid=to_regclass('pg_temp.退货销售明细')")).toInt() != 0;
        Transaction tr(db);
        if (run.snapshotTaken) {
            // The reads see one snapshot, which a reader beside this one
            // takes up to add the same rows up.
            db.exec(QStringLiteral("set transaction isolation level repeatable read"));
            run.snapshotTaken(db.scalar(QStringLiteral("select pg_export_snapshot()")).toString());
        }
        if (had)
            db.exec(QStringLiteral("drop table pg_temp.退货销售明细"));
        db.exec(QStringLiteral("create temp table 退货销售明细 ") + combinedWorkTableColumns(true));
        if (!rows.isEmpty())
            db.exec(QStringLiteral("insert into pg_temp.退货销售明细(自动编号,%1,来源,来源行) "
                                   "select cast(来源行 as bigint)*4+来源,%1,来源,来源行 from (%2) u")
                        .arg(QString::fromUtf8(kCombinedColumns), rows),
                    params);
        tr.commit();
        return;
    }
    // SQLite keeps the connection's tables in memory, and writes no undo
    // copy of them: the last list's pages would otherwise be copied there
    // once more to be emptied. The rows go into a table of their own, which
    // takes the list's place only once every source is in (the insert reads
    // them all in one snapshot of the data file); a failing source drops it
    // and leaves the last list as it was. SQLite merges the sources, each
    // read in date order through its headers' index, taking the earlier
    // source first at the same moment: the numbers the rows get are the
    // list's order, so the list reads them without sorting.
    keepTempTablesInMemory(db);
    db.exec(QStringLiteral("drop table if exists temp.退货销售明细_新"));
    db.exec(QStringLiteral("create temp table 退货销售明细_新 ") + combinedWorkTableColumns(false));
    const auto insertInto = [&db](const QString &table, const ReportRun &of) {
        DbParamList params;
        const QString rows = combinedRows(of, false, params);
        if (!rows.isEmpty())
            db.exec(QStringLiteral("insert into temp.%1(%2) %3 order by 4").arg(table, QString::fromUtf8(kCombinedColumns), rows),
                    params);
    };
    if (run.snapshotTaken)
        run.snapshotTaken({});  // a reader beside begins its reading first
    // Every insert reads one snapshot of the data file.
    db.exec(QStringLiteral("begin"));
    // Where the screen shows the first rows while the rest is written: the
    // days up to the one of the list's 500th row go in first, the table
    // takes the list's place, and the later days follow.
    ReportRun later = run;
    bool split = false;
    try {
        if (run.firstRowsWritten) {
            DbParamList params;
            const QString rows = combinedRows(run, false, params);
            const DbRows cut = rows.isEmpty() ? DbRows() : db.select(rows + QStringLiteral(" order by 4 limit 1 offset 499"), params);
            const QDate day = cut.rows.isEmpty()
                                  ? QDate()
                                  : QDate::fromString(cut.rows[0].value(3).toString().left(10), QStringLiteral("yyyy-MM-dd"));
            if (day.isValid() && day >= run.first && day < run.last) {
                ReportRun first = run;
                first.last = day;
                insertInto(QStringLiteral("退货销售明细_新"), first);
                later.first = day.addDays(1);
                split = true;
            }
        }
        if (!split)
            insertInto(QStringLiteral("退货销售明细_新"), run);
    } catch (...) {
        db.exec(QStringLiteral("drop table if exists temp.退货销售明细_新"));
        db.exec(QStringLiteral("commit"));
        throw;
    }
    db.exec(QStringLiteral("drop table if exists temp.退货销售明细"));
    db.exec(QStringLiteral("alter table temp.退货销售明细_新 rename to 退货销售明细"));
    if (run.firstRowsWritten)
        run.firstRowsWritten(db);
    if (split) {
        try {
            insertInto(QStringLiteral("退货销售明细"), later);
        } catch (...) {
            db.exec(QStringLiteral("commit"));
            throw;
        }
    }
    db.exec(QStringLiteral("commit"));
}

namespace {

// The list's figures over rows of the work table's columns (数量, 价格,
// 折扣, 成本, 商品编号) in one row: each row's figures as the list's
// calculations make them (empty values 0, each product rounded to four
// places; the discount left as it is where the row pays in full), then
// added up: 利润 and 员工利润 are differences of rows' figures, so their
// sums are the differences of the sums. 批发价 is the product's first price
// level, as the list joins it.
// Each row's figures as the list's calculations make them (empty values
// 0, each product rounded to four places; the discount left as it is where
// the row pays in full), over rows of the work table's columns (数量, 价格,
// 折扣, 成本, 商品编号): 数量, 业务金额, 总成本 and 批发金额 (批发价 is the
// product's first price level, as the list joins it).
QString combinedRowFigures(const QString &rows)
{
    return QStringLiteral(
               "select w.数量,case when w.折扣=100 then round(coalesce(w.数量,0)*coalesce(w.价格,0),4) "
               "else round(round(coalesce(w.数量,0)*coalesce(w.价格,0),4)*(100-round(coalesce(100-w.折扣,0),4))/100,4) "
               "end as 业务金额,round(coalesce(w.成本,0)*coalesce(w.数量,0),4) as 总成本,"
               "round(coalesce(w.数量,0)*coalesce(p.一级价,0),4) as 批发金额 "
               "from (%1) w left join 商品资料 p on p.商品编号=w.商品编号")
        .arg(rows);
}

QString combinedFigures(const QString &rows)
{
    return QStringLiteral(
               "select count(*) as 行数,count(*) as 业务行,sum(数量) as 数量,sum(业务金额) as 业务金额,"
               "sum(总成本) as 总成本,sum(业务金额)-sum(总成本) as 利润,sum(业务金额)-sum(批发金额) as 员工利润 "
               "from (%1) x")
        .arg(combinedRowFigures(rows));
}
}  // namespace

void indexCombinedSales(Db &db)
{
    if (!db.isPostgres())
        return;
    Transaction tr(db);
    db.exec(QStringLiteral("create index on pg_temp.退货销售明细(业务日期,来源,来源行)"));
    // The server gathers no figures of a temporary table by itself; the
    // list's plan needs those of the column it picks its rows by, which
    // holds one value: a small sample tells it (the usual one reads tens of
    // thousands of rows).
    db.exec(QStringLiteral("set local default_statistics_target=10"));
    db.exec(QStringLiteral("analyze pg_temp.退货销售明细(机号)"));
    tr.commit();
}

namespace {

// The list's figures over rows of 数量, 价格, 折扣, 成本 and 商品编号, on a
// SQLite connection, as the rows are stepped through: each row's figures
// as the list's calculations make them (empty values 0; 业务金额 the amount
// at the row's percentage, full where it has none; 批发价 the product's
// first price level), added up in fixed point. The footer's own pass would
// look every field of every row up by name. The products' price levels are
// read once, in one pass over the catalogue, rather than looked up for
// every line.
ResultTotals combinedFiguresHere(Db &db, const QString &sql, const DbParamList &params)
{
    static const ReportSpec spec = combinedSalesReport();
    QHash<qint64, Money> wholesalePrice;
    selectSqliteRows(db, QStringLiteral("select 商品编号,一级价 from 商品资料 where 一级价<>0"), {}, 20000,
                     [&wholesalePrice](DbRows &&piece) {
                         for (const QVariantList &r : std::as_const(piece.rows))
                             if (const std::optional<Money> k = values::toNumber(r.value(1)))
                                 wholesalePrice.insert(r.value(0).toLongLong(), *k);
                     });
    qint64 rows = 0;
    bool anyQuantity = false;
    Money quantity, amount, cost, wholesale;
    const Money full(100);
    selectSqliteRows(db, sql, params, 20000, [&](DbRows &&piece) {
        for (const QVariantList &r : std::as_const(piece.rows)) {
            ++rows;
            const std::optional<Money> q = values::toNumber(r.value(0));
            anyQuantity = anyQuantity || q.has_value();
            const Money n = q.value_or(Money());
            const Money listed = n * values::toNumber(r.value(1)).value_or(Money());
            quantity += n;
            amount += listed.percent(values::toNumber(r.value(2)).value_or(full));
            cost += values::toNumber(r.value(3)).value_or(Money()) * n;
            const QVariant &product = r.value(4);
            if (!product.isNull())
                wholesale += n * wholesalePrice.value(product.toLongLong());
        }
    });
    DbRows figures;
    figures.columns = {QStringLiteral("行数"), QStringLiteral("业务行"), QStringLiteral("数量"), QStringLiteral("业务金额"),
                       QStringLiteral("总成本"), QStringLiteral("利润"), QStringLiteral("员工利润")};
    const auto sum = [rows](const Money &m) { return rows > 0 ? m.toVariant() : QVariant(); };
    figures.rows.append({rows, rows, anyQuantity ? quantity.toVariant() : QVariant(), sum(amount), sum(cost),
                         sum(amount - cost), sum(amount - wholesale)});
    return reportFiguresOf(figures, spec);
}

}  // namespace

std::optional<ResultTotals> combinedSalesTotals(Db &db, const ReportRun &run)
{
    static const ReportSpec spec = combinedSalesReport();
    if (!db.isPostgres())
        return combinedFiguresHere(db,
                                   QStringLiteral("select 数量,价格,折扣,成本,商品编号 from 退货销售明细 where 机号=:ws"),
                                   {{QStringLiteral("ws"), run.machineNo}});
    return reportFiguresOf(
        db.select(combinedFigures(QStringLiteral("select 数量,价格,折扣,成本,商品编号 from 退货销售明细 where 机号=:ws")),
                  {{QStringLiteral("ws"), run.machineNo}}),
        spec);
}

std::optional<ReportStatement> combinedSalesSourceFigures(const ReportRun &run)
{
    // The sources' values as the work table's columns take them (a
    // bill's discount becomes a whole percentage there). Each source is
    // added up on its own, which the server can share among its workers,
    // and the three sums are added up last.
    DbParamList params;
    const QString rows = combinedRows(run, false, params, [](const QString &source) {
        return QStringLiteral("select count(*) as n,sum(数量) as q,sum(业务金额) as a,sum(总成本) as c,sum(批发金额) as k "
                              "from (%1) x")
            .arg(combinedRowFigures(QStringLiteral("select cast(数量 as numeric(18,4)) as 数量,"
                                                   "cast(价格 as numeric(19,4)) as 价格,cast(折扣 as integer) as 折扣,"
                                                   "cast(成本 as numeric(18,4)) as 成本,商品编号 from (%1) u")
                                        .arg(source)));
    });
    if (rows.isEmpty())
        return std::nullopt;
    return ReportStatement{QStringLiteral("select cast(sum(n) as bigint) as 行数,cast(sum(n) as bigint) as 业务行,"
                                          "sum(q) as 数量,sum(a) as 业务金额,sum(c) as 总成本,sum(a)-sum(c) as 利润,"
                                          "sum(a)-sum(k) as 员工利润 from (%1) s")
                               .arg(rows),
                           params};
}

std::optional<ResultTotals> combinedSalesSourceTotals(Db &db, const ReportRun &run)
{
    DbParamList params;
    const QString rows = combinedRows(run, false, params);
    if (rows.isEmpty())
        return std::nullopt;
    return combinedFiguresHere(db,
                               QStringLiteral("select 数量,价格,折扣,成本,商品编号 from (%1) u").arg(rows),
                               params);
}

std::optional<ReportStatement> combinedSalesSourceFirstRows(const ReportRun &run)
{
    // The list's first rows are among each source's first as many: those
    // are read through the headers' date index, the lines of a few bills
    // at a time, and merged. Each value as the work table takes it.
    DbParamList params;
    const QString rows = combinedRows(run, true, params, [](const QString &source) {
        return QStringLiteral("(%1 order by 业务日期,来源行 limit {first})").arg(source);
    });
    if (rows.isEmpty())
        return std::nullopt;
    return ReportStatement{
        QString(kCombinedListColumns) +
            QStringLiteral("from (select cast(来源行 as bigint)*4+来源 as 自动编号,cast(类型 as varchar(8)) as 类型,"
                           "cast(业务单号 as varchar(15)) as 业务单号,cast(业务日期 as timestamp) as 业务日期,"
                           "cast(客户编号 as integer) as 客户编号,cast(客户名称 as varchar(50)) as 客户名称,"
                           "cast(商品编号 as integer) as 商品编号,cast(仓库编号 as integer) as 仓库编号,"
                           "cast(业务员编号 as integer) as 业务员编号,cast(业务员 as varchar(10)) as 业务员,"
                           "cast(数量 as numeric(18,4)) as 数量,cast(价格 as numeric(19,4)) as 价格,"
                           "cast(成本 as numeric(18,4)) as 成本,cast(折扣 as integer) as 折扣,"
                           "cast(单位编号 as integer) as 单位编号,cast(来源 as integer) as 来源,"
                           "cast(来源行 as integer) as 来源行 from (%1) u "
                           "order by 业务日期,来源,来源行 limit {first}) w ")
                .arg(rows) +
            QString(kCombinedListProducts) + QString(kCombinedListOrder),
        params};
}

void addSalesReportSpecs2(QList<ReportSpec> &list)
{
    list << combinedSalesReport() << collectionReport() << orderLineReport() << orderListReport()
         << posProductReport() << posJournalReport() << posLineReport();
}

}  // namespace tavk
