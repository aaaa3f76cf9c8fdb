// The stock reports (stock as it stands now, valued at the products'
// average price) and the stock movement ledger.
#include "core/services/data_module.h"
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/services/stock_value.h"
#include "reports/business_summary.h"
#include "reports/report_spec.h"

namespace tavk {

namespace {

const char *const kStockWarehouseList = "select 仓库名字 from 仓库资料 {shopWhere} order by 仓库名字";
const char *const kStockCategoryList = "select distinct 类别 from 商品资料 order by 类别";

GridColumn stockMoney(const QString &field, const QString &caption = {}, bool sum = true,
                      const QString &footerMask = QStringLiteral("￥0.00"))
{
    GridColumn c = GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("￥,0.00"), 100,
                                      sum ? FooterKind::Sum : FooterKind::None);
    if (sum)
        c.footerMask = footerMask;
    return c;
}
GridColumn stockPrice(const QString &field, const QString &caption = {})
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.00##"), 80);
}
GridColumn stockQuantity(const QString &field, const QString &caption = {}, bool sum = true)
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("0.##"), 80,
                              sum ? FooterKind::Sum : FooterKind::None);
}
GridColumn stockCounted(const QString &field, const QString &footerMask, int width = 160)
{
    GridColumn c = GridColumn::text(field, field, width);
    c.footer = FooterKind::Count;
    c.footerMask = footerMask;
    return c;
}

// 仓库名称 on com1; 商品类别 (a list) or 商品名称 (typed or looked up) on com2.
// Every stock report sums the stock rows (k: 仓库库存) and reads each
// product (p) and warehouse once: joining both to every stock row, as
// 库存明细视图 does, cost more than the sum. The warehouse and branch
// clauses test the row's warehouse, the product clauses its product.
void stockFilters(ReportSpec &s, int lookup)
{
    s.filters1 = {{"仓库名称", ReportClause::Like, "k.仓库编号 in (select w.仓库编号 from 仓库资料 w where w.仓库名字 {test})",
                   kStockWarehouseList, "仓库名字"}};
    s.filters2 = {{"商品类别", ReportClause::Like, "p.类别", kStockCategoryList, "类别"},
                  {.caption = "商品名称", .column = "p.品名", .plainBox = true, .nameHits = "p.商品编号"}};
    s.lookup2 = lookup;
    s.dateRange = false;
    s.branchColumn = "k.仓库编号 in (select w.仓库编号 from 仓库资料 w where w.shopid {test})";
    // A warehouse row holding 0 is left out before summing, so +5 and −5 in
    // two warehouses still show as 0.
    s.checks = {{"c1", "包括库存为零", " and k.数量<>0"}, {"c2", "包括停用", " and p.停用=0"}};
    s.typesFrom = "商品资料";
}

// The per-product summary sums a product's stock rows first and joins the
// product once afterwards. A product's rows holding 0 add nothing to its
// sum; 非零行 counts the others, so "at least one row not 0" is the same
// test as leaving those rows out before summing.
const char *const kStockRowsSummed = "sum(k.数量) as 库存总数量,sum(case when k.数量<>0 then 1 else 0 end) as 非零行 "
                                     "from 仓库库存 k where 1=1";

}  // namespace

void addStockReportSpecs(QList<ReportSpec> &list)
{
    // Stock per product over every warehouse, valued at the average price.
    {
        ReportSpec s;
        s.formName = "TYkchzfrm";
        s.caption = "库存商品汇总分析";
        s.titlePicture = "A-32.bmp";
        s.bandTitle = "仓库商品汇总分析";
        // The list is sorted by 销售价, lowest first; equal prices by category
        // and name. Its first rows come at once: the products are walked in
        // that order through the index 报价, 类别, 品名, and each sums its own
        // few stock rows (PostgreSQL: a lateral sum; SQLite: the sum and the
        // test of its rows as subqueries over the filtered stock rows k,
        // which SQLite reads through the covering index, row by product).
        // PostgreSQL adds up the footer from the stock rows summed in one
        // pass and joined to the products, which reads the whole faster than
        // a sum per product; each half of the products' ids on a connection
        // of its own at the same time.
        stockFilters(s, 63);
        const QString shown = QStringLiteral("p.商品编号,p.类别,p.品名,k.库存总数量,p.单位,p.平均价,p.报价 as 销售价,p.贵宾价,"
                                             "p.一级价,p.二级价,p.进价 as 最新进价,1 as 商品种类");
        s.sql = QStringLiteral("select ") + shown +
                QStringLiteral(" from 商品资料 p cross join lateral (select count(*) as 行数,") + kStockRowsSummed +
                QStringLiteral(" and k.商品编号=p.商品编号");
        s.afterFirst = ") k where k.行数>0";
        s.checks[0].unticked = " and k.非零行>0";
        s.postgresTotals.sql = QStringLiteral("select ") + shown +
                               QStringLiteral(" from 商品资料 p join (select k.商品编号,") + kStockRowsSummed +
                               QStringLiteral(" and k.商品编号>=:partLow and k.商品编号<cast(:partHigh as bigint)");
        s.postgresTotals.afterFirst =
            "group by k.商品编号) k on k.商品编号=p.商品编号 where p.商品编号>=:partLow and p.商品编号<cast(:partHigh as bigint)";
        s.sqliteForm.sql = "with k as not materialized (select k.商品编号,k.数量 from 仓库库存 k where 1=1";
        s.sqliteForm.afterFirst =
            QStringLiteral(") select ") +
            QString(shown).replace(QStringLiteral("k.库存总数量"),
                                   QStringLiteral("(select sum(k.数量) from k where k.商品编号=p.商品编号) as 库存总数量")) +
            QStringLiteral(" from 商品资料 p where 1=1");
        s.sqliteForm.branchColumn = s.branchColumn;
        s.sqliteForm.tail = "order by p.报价,p.类别,p.品名";
        s.sqliteForm.checks = s.checks;
        s.sqliteForm.checks[0].ticked = " and exists (select 1 from k where k.商品编号=p.商品编号)";
        s.sqliteForm.checks[0].unticked = " and exists (select 1 from k where k.商品编号=p.商品编号 and k.数量<>0)";
        s.tail = "order by p.报价,p.类别,p.品名";
        s.calcs = {{"商品总额", ReportCalcKind::Times, "库存总数量", "平均价"}};
        s.columns = {GridColumn::number("商品编号", "商品编号", "0", 70),
                     GridColumn::text("类别", 90),
                     stockCounted("品名", "商品种类= 0 项"),
                     stockQuantity("库存总数量", {}, false),
                     GridColumn::text("单位", 50),
                     stockMoney("商品总额"),
                     stockPrice("销售价"),
                     stockPrice("贵宾价"),
                     stockPrice("平均价", "成本均价"),
                     stockPrice("最新进价"),
                     stockPrice("一级价"),
                     stockPrice("二级价")};
        s.hiddenColumns = {"一级价", "二级价"};
        s.keyField = "商品编号";
        s.totals = {{"商品种类(项)：", "m1", "商品种类", "0.##"}, {"库存金额：", "m2", "商品总额", "￥0.00"}};
        s.printWhenEmpty = true;
        s.templateName = "库存汇总表";
        s.datasetName = "仓库库存汇总";
        s.variables = {{"单据标题", "title:仓库库存汇总报表"},
                       {"查询内容", "desc"},
                       {"商品总额", "box:m2"},
                       {"商品总类", "box:m1"}};
        s.exportTitle = "仓库库存汇总分析";
        list << s;
    }
    // Stock per product and warehouse, grouped by warehouse.
    {
        ReportSpec s;
        s.formName = "TYkcmxfrm";
        s.caption = "库存商品分仓明细报表";
        s.titlePicture = "A-33.bmp";
        s.bandTitle = "仓库商品分仓明细分析";
        // A product has one stock row per warehouse (the table's key), so
        // each row is its own sum: the products are walked in the list's
        // order through the index 类别, 品名, 商品编号 and each reads its
        // rows through the covering index, warehouse by warehouse. No sort
        // of the whole list is waited for, and equal categories and names
        // keep the order by product and warehouse they had.
        stockFilters(s, 64);
        s.sql = "select p.商品编号,p.类别,p.品名,k.仓库编号,w.仓库名字 as 所属仓库,k.数量 as 库存总数量,p.单位,"
                "p.平均价,1 as 商品种类 from 商品资料 p join 仓库库存 k on k.商品编号=p.商品编号 "
                "left join 仓库资料 w on w.仓库编号=k.仓库编号 where 1=1";
        s.tail = "order by p.类别,p.品名,p.商品编号,k.仓库编号";
        s.calcs = {{"商品总额", ReportCalcKind::Times, "库存总数量", "平均价"}};
        s.columns = {GridColumn::text("所属仓库", 100),
                     GridColumn::number("商品编号", "商品编号", "0", 70),
                     GridColumn::text("类别", 90),
                     stockCounted("品名", "商品种类= 0 项"),
                     GridColumn::text("单位", 50),
                     stockQuantity("库存总数量"),
                     stockPrice("平均价"),
                     stockMoney("商品总额")};
        s.keyField = "商品编号";
        s.groupBy = {"所属仓库"};
        // Grouped by warehouse, each warehouse's rows are read on their own,
        // through the same walk. The warehouses with stock rows are found
        // by skipping through the index by warehouse (also those gone from
        // 仓库资料, whose rows group under no name, as do rows of no
        // warehouse); a warehouse shows where one of its rows passes the
        // filters, looked for among its own rows in product order: SQLite
        // takes the tables of a cross join in the order written, and
        // PostgreSQL, asked for one row per warehouse in a subquery of the
        // list (an exists it would join whole), walks the index for it.
        s.groupReads.groupsSql =
            "with recursive d(id) as (select min(仓库编号) from 仓库库存 union all "
            "select (select min(k.仓库编号) from 仓库库存 k where k.仓库编号>d.id) from d where d.id is not null) "
            "select g.键,g.组 from (select d.id as 键,wn.仓库名字 as 组,(select 1 from 仓库库存 k cross join 商品资料 p "
            "where p.商品编号=k.商品编号 and k.仓库编号=d.id {clauses} order by k.商品编号 limit 1) as 有 "
            "from d left join 仓库资料 wn on wn.仓库编号=d.id where d.id is not null) g where g.有 is not null "
            "union all select null as 键,null as 组 where exists (select 1 from 仓库库存 k "
            "cross join 商品资料 p where p.商品编号=k.商品编号 and k.仓库编号 is null {clauses})";
        s.groupReads.rowsClause = "k.仓库编号 in ({keys})";
        s.groupReads.nullKeyClause = "k.仓库编号 is null";
        // As it opens (rows at 0 and products out of use left out, no
        // category or name), each warehouse's rows, quantity and value are
        // the figures kept per warehouse as stock changes, where adding up
        // its rows reads a million of them: the same figures, each row's
        // value rounded to four places as the list shows it (a row without
        // a price worth 0, as the list works it out).
        s.groupReads.keptFigures = [](Db &db) -> std::optional<QHash<QString, ResultTotals>> {
            if (!stockValueReadyToRead(db))
                return std::nullopt;
            QHash<QString, ResultTotals> out;
            const DbRows rows = db.select(stockInUseByWarehouse());
            for (int r = 0; r < rows.size(); ++r) {
                ResultTotals t;
                t.rows = rows.value(r, QStringLiteral("在用行数")).toLongLong();
                const auto column = [&t](const char *field, const Money &sum) {
                    ColumnTotal c;
                    c.sum = c.min = c.max = sum;
                    c.any = t.rows > 0;
                    t.columns.insert(QString::fromUtf8(field).toLower(), c);
                };
                column("商品种类", Money(t.rows));
                column("库存总数量", Money::fromRaw(rows.value(r, QStringLiteral("在用数量万分")).toLongLong()));
                column("商品总额", Money::fromRaw(rows.value(r, QStringLiteral("在用行金额万分")).toLongLong()));
                const QVariant key = rows.value(r, QStringLiteral("仓库编号"));
                out.insert(key.isNull() ? QString() : key.toString(), std::move(t));
            }
            return out;
        };
        s.totals = {{"商品种类(项)：", "m1", "商品种类", "0.##"},
                    {"库存总量：", "m2", "库存总数量", "0.##"},
                    {"库存金额：", "m3", "商品总额", "￥0.00"}};
        s.printWhenEmpty = true;
        s.templateName = "库存分仓明细表";
        s.datasetName = "库存分仓明细";
        s.variables = {{"单据标题", "title:库存分仓明细报表"},
                       {"查询内容", "desc"},
                       {"商品种类", "box:m1"},
                       {"商品总量", "box:m2"},
                       {"库存金额", "box:m3"}};
        s.exportTitle = "仓库商品分仓明细分析";
        list << s;
    }
    // Stock value per warehouse.
    {
        ReportSpec s;
        s.formName = "TYfckchzfrm";
        s.fewSums = true;
        s.caption = "分仓库存汇总报表";
        s.titlePicture = "A-34.bmp";
        s.bandTitle = "分仓库存汇总分析";
        stockFilters(s, 0);
        s.filters2.removeLast();  // no product lookup on this screen
        // A stock row of a product that is gone counts no kind and no value;
        // one of a warehouse that is gone still makes its row.
        s.sql = "select k.仓库编号,w.仓库名字,k.商品种类,k.库存金额 from (select k.仓库编号,count(p.品名) as 商品种类,"
                "round(sum(k.数量*p.平均价),4) as 库存金额 from 仓库库存 k left join 商品资料 p on p.商品编号=k.商品编号 "
                "where 1=1";
        s.tail = "group by k.仓库编号) k left join 仓库资料 w on w.仓库编号=k.仓库编号 order by w.仓库名字";
        // As it opens (rows at 0 and products out of use left out, no
        // category), the figures kept per warehouse as stock changes give
        // the same rows without reading millions of stock rows: a warehouse
        // shows where one of its rows passes, its kinds are those rows whose
        // product has a name, its value that of its rows in use.
        s.keptForm.sql = QStringLiteral("select k.仓库编号,w.仓库名字,k.在用品种 as 商品种类,round(k.在用金额,4) as 库存金额 "
                                        "from (%1) k left join 仓库资料 w on w.仓库编号=k.仓库编号 where 1=1")
                             .arg(stockInUseByWarehouse());
        s.keptForm.tail = "order by w.仓库名字";
        // Their rows of changes folded first, as the other readers do.
        s.keptForm.ready = stockValueReadyToRead;
        GridColumn kinds = stockQuantity("商品种类");
        kinds.footerMask = "商品种类=0.##";
        s.columns = {GridColumn::number("仓库编号", "仓库编号", "0", 70), GridColumn::text("仓库名字", 140), kinds,
                     stockMoney("库存金额", {}, true, "合共库存金额=￥0.00")};
        s.keyField = "仓库编号";
        s.totals = {{"商品种类(项)：", "m1", "商品种类", "0.##"}, {"库存金额：", "m2", "库存金额", "￥0.00"}};
        s.printWhenEmpty = true;
        s.templateName = "分仓库存汇总表";
        s.datasetName = "分仓库存汇总";
        s.variables = {{"单据标题", "title:分仓库存汇总报表"},
                       {"查询内容", "desc"},
                       {"库存总额", "box:m2"},
                       {"商品种类", "box:m1"}};
        s.exportTitle = "分仓库存汇总分析";
        list << s;
    }
    // Products above their upper or below their lower stock limit. A limit
    // of 0 is no limit; stock equal to a limit raises no alarm.
    {
        ReportSpec s;
        s.formName = "TYkcbjhzfrm";
        s.caption = "库存商品报警汇总表";
        s.titlePicture = "A-36.bmp";
        s.bandTitle = "仓库商品汇总分析";
        s.dateRange = false;
        s.filters1 = {{"商品类别", ReportClause::Like, "类别", kStockCategoryList, "类别"},
                      {"商品名称", ReportClause::Like, "品名"}};
        s.lookup1 = 65;
        s.stateChoices = {{"全部商品", "", {}, "全部商品"},
                          {"上限", " and 现有库存>上限 and 上限<>0", {"下限"}, "超上限商品"},
                          {"下限", " and 现有库存<下限 and 下限<>0", {"上限"}, "超下限商品"}};
        s.checks = {{"c4", "包括停用", " and 停用=0", "包括停用商品", "不包括停用商品"}};
        s.branchButton = false;  // the list covers every branch
        s.sql = "select 停用,商品编号,条码助记,条形码,类别,品名,上限,下限,进价,现有库存,单位,1 as 商品种类 "
                "from 商品资料 where 1=1";
        s.tail = "order by 类别,品名";
        s.typesFrom = "商品资料";
        s.columns = {GridColumn::checkBox("停用"),
                     GridColumn::number("商品编号", "商品编号", "0", 70),
                     GridColumn::text("类别", 90),
                     stockCounted("品名", "商品统计种类= 0 项"),
                     stockQuantity("现有库存", {}, false),
                     GridColumn::text("单位", 50),
                     stockQuantity("上限", {}, false),
                     stockQuantity("下限", {}, false),
                     stockMoney("进价", {}, false)};
        s.keyField = "商品编号";
        s.totals = {{"商品种类(项)：", "m1", "商品种类", "0.##"}};
        s.printWhenEmpty = true;
        s.templateName = "库存报警明细表";
        s.datasetName = "库存报警数据";
        s.variables = {{"查询类别", "or:f1:所有商品"},
                       {"报警类别", "pick:上限+下限查询|上限查询|下限查询"},
                       {"标题", "title:货存报警明细表"},
                       {"查询内容", "desc"}};
        s.exportTitle = "库存报警明细";
        list << s;
    }
    // Every stock movement of the period: which document moved how much of
    // which product into or out of which warehouse, at which price.
    {
        ReportSpec s;
        s.formName = "TYkcldhw";
        s.caption = "商品库存变动明细表-商品流通明细表";
        s.titlePicture = "A-35.bmp";
        s.bandTitle = "仓库库存变动明细表";
        s.hint = "本报表可以跟踪每一种产品的流向明细记录";
        s.dateStart = ReportDateStart::Today;
        // The products of the name first: their movements come from the
        // index 商品编号, 日期 instead of every movement of the dates.
        s.filters1 = {{.caption = "商品名称",
                       .column = "m.商品编号 in (select n2.商品编号 from 商品资料 n2 where n2.品名 {test})",
                       .nameHits = "n2.商品编号"}};
        s.filters2 = {{"仓库", ReportClause::Like, "t.仓库名字", kStockWarehouseList, "仓库名字"}};
        s.filters3 = {{"变动类型", ReportClause::Like, "m.类型", {}, {}, false, movement::all()}};
        s.sql = "select m.编号,m.单号,m.日期,m.类型,m.进出仓,m.商品编号,m.进数量,m.出数量,m.价格,"
                "t.仓库名字 as 变动仓库,n.品名 as 商品名称 "
                "from 商品流通表 m join 商品资料 n on n.商品编号=m.商品编号 join 仓库资料 t on t.仓库编号=m.进出仓 "
                "where m.日期 >= :a and m.日期 < :b";
        s.branchColumn = "t.shopid";
        s.tail = "order by m.日期 desc,m.编号 desc";
        s.typesFrom = "商品流通表";
        s.calcs = {{"变动数量", ReportCalcKind::Minus, "进数量", "出数量"},
                   {"进金额", ReportCalcKind::IfPositive, "价格", "变动数量"},
                   {"出金额", ReportCalcKind::IfNegative, "价格", "变动数量"},
                   {"变动金额", ReportCalcKind::Times, "变动数量", "价格"},
                   {"出总金额", ReportCalcKind::Times, "出数量", "价格"},
                   {"进总金额", ReportCalcKind::Times, "进数量", "价格"}};
        // Grouped by day, then by document.
        GridColumn day = GridColumn::text("日期", 90);
        day.mask = "yyyy-MM-dd";
        s.columns = {day,
                     GridColumn::text("单号", 130),
                     GridColumn::text("变动仓库", 90),
                     GridColumn::text("类型", "变动类型", 70),
                     GridColumn::text("商品名称", 220),
                     stockQuantity("变动数量"),
                     stockMoney("价格", {}, false),
                     stockMoney("变动金额"),
                     stockQuantity("出数量"),
                     stockMoney("出金额", {}, false),
                     stockQuantity("进数量"),
                     stockMoney("进金额", {}, false),
                     stockMoney("出总金额"),
                     stockMoney("进总金额")};
        s.keyField = "编号";
        s.groupBy = {"日期", "单号"};
        s.totals = {{"变动数量：", "m1", "变动数量", "#.##"},   {"变动总金额：", "m2", "变动金额", "￥0.00"},
                    {"进仓总量：", "m3", "进数量", "#.##"},     {"出仓总量：", "m4", "出数量", "#.##"},
                    {"进仓金额：", "m5", "进总金额", "￥0.00"}, {"出仓金额：", "m6", "出总金额", "￥0.00"}};
        s.printWhenEmpty = true;
        s.templateName = "商品流动明细表";
        s.printPreview = true;
        s.datasetName = "商品流动明细";
        s.variables = {{"单据标题", "title:仓库库存变动明细表"},
                       {"查询内容", "desc"},
                       {"查询商品", "or:f1:所有商品"},
                       {"查询仓库", "or:f2:所有仓库"},
                       {"变动类型", "or:f3:所有变动类型"},
                       {"开始日期", "start"},
                       {"结束日期", "end"},
                       {"变动总数量", "box:m1"},
                       {"变动总金额", "box:m2"},
                       {"总进数量", "box:m3"},
                       {"总出数量", "box:m4"},
                       {"总进金额", "box:m5"},
                       {"总出金额", "box:m6"}};
        s.exportTitle = "仓库库存变动明细分析";
        s.drillColumn = "单号";
        list << s;
    }
    // The finance and business summary: this workstation's rows of the work
    // table, rebuilt for the period on every query.
    {
        ReportSpec s;
        s.formName = "TYywzjfrm";
        s.caption = "财务业务总报表";
        s.titlePicture = "A-43.bmp";
        s.bandTitle = "业务/财务汇总分析";
        s.queryAtShow = false;
        s.branchButton = false;  // the figures cover every branch
        s.doneMessage = "{start} 至 {end} 的财务业务数据汇总成功！";
        s.beforeQuery = [](DataSet *q1, const QDate &from, const QDate &to) {
            rebuildBusinessSummary(DM()->main(), session().gMachineNo, from, to);
            q1->setParam(QStringLiteral("m"), session().gMachineNo);
        };
        s.stateChoices = {{"所有统计", ""},
                          {"业务统计", " and 显示类别=0"},
                          {"利润统计", " and 显示类别=1"},
                          {"资产统计", " and 显示类别=2"}};
        s.selectedState = 1;
        s.sql = "select 类别,显示类别,业务名称,借方金额,贷方金额,case 显示类别 when 0 then '业务总计' "
                "when 1 then '利润总计' when 2 then '资产总计' else '' end as 统计类别 "
                "from 财_业务总结 where 机号=:m";
        s.tail = "order by 显示类别,类别";
        s.typesFrom = "财_业务总结";
        s.calcs = {{"结存金额", ReportCalcKind::Minus, "借方金额", "贷方金额"}};
        s.columns = {GridColumn::number("类别", "类别", "0", 50), GridColumn::text("统计类别", 80),
                     GridColumn::text("业务名称", 130), stockMoney("借方金额"), stockMoney("贷方金额")};
        s.keyField = "类别";
        s.totals = {{"借方总额：", "m1", "借方金额"}, {"贷方总额：", "m2", "贷方金额"}, {"结存总额：", "m3", "结存金额"}};
        s.printWhenEmpty = true;
        s.templateName = "财务业务汇总表";
        s.datasetName = "财务业务汇总";
        s.variables = {{"标题", "title:pick:查询全部项目报表|所有业务报表|经营利润报表|所有资产报表"},
                       {"开始日期", "start"},
                       {"结束日期", "end"},
                       {"结余总额", "box:m3"},
                       {"借方总额", "box:m1"},
                       {"贷方总额", "box:m2"}};
        s.exportTitle = "业务/财务汇总分析";
        list << s;
    }
}

}  // namespace tavk
