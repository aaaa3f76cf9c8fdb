// The document queries on the report frame: purchase receipts and
// sales-out bills (only those with an open bill, the ones settlement knows)
// and the service department's parts bills. Each lists by a date range or
// without one; without a date and a search text the list stops at 1000.
#include "reports/report_spec.h"

namespace tavk {

namespace {

// The caption is passed on as it stands, so a caller must give one even where it equals the field.
// FooterKind::Sum makes each such column one whose total is needed over the whole result.
GridColumn queryMoney(const QString &field, const QString &caption)
{
    return GridColumn::number(field, caption, QStringLiteral("￥,0.00"), 100, FooterKind::Sum);
}

// The footer is set after the column is made, because the text column is built here from field,
// caption and width alone. Each list uses it once, for its number column.
GridColumn queryCounted(const QString &field, const QString &caption, int width)
{
    GridColumn c = GridColumn::text(field, caption, width);
    c.footer = FooterKind::Count;
    c.footerMask = QStringLiteral("合共= 0 笔");
    return c;
}

// Each list below offers a choice without a date, which would otherwise let a query run through
// every bill on record.
constexpr int kQueryUnboundedLimit = 1000;

}  // namespace

// Appends three specs and clears nothing, so a second call on the same list would add them again.
// Each block has its own s, so no setting carries over from one list to the next.
void addSalesQuerySpecs(QList<ReportSpec> &list)
{
    // Purchase receipts.
    {
        ReportSpec s;
        s.formName = "TYPurfrm";
        s.caption = "采购单查询";
        s.titlePicture = "A-4.bmp";
        s.bandTitle = "采购单查询";
        s.hint = "本查询可以按‘供应商名称’或‘采购单号’在特定日期内查询采购单，双击采购单可打开单据";
        // The clause column m.名称 belongs to the main select, where m is the receipts view. In the
        // select that fills the box, m is 供货商资料 instead, so the two aliases must not be mixed up
        // when either select changes.
        s.filters1 = {{"供应商名称", ReportClause::Like, "m.名称",
                       "select distinct m.名称 from 供货商资料 m,进货主表 n where n.进货商编号=m.编号 order by m.名称",
                       "名称"},
                      {"采购单号", ReportClause::Like, "m.进货单号", "", ""}};
        // The second choice has no column. The select keeps its "where" in front of {date}, so the
        // placeholder must still become a valid condition then.
        s.dateChoices = {{"采购日期", "m.进货日期"}, {"不限日期", ""}};
        s.unboundedLimit = kQueryUnboundedLimit;
        // The inner join drops a receipt with no row in 财_借贷表, and would list one twice if two
        // rows there had its number. The constant 单据数 lets the count box work as a plain sum:
        // three rows give 1+1+1=3.
        s.sql = "select m.*,1 as 单据数 from 进货主表视图 m join 财_借贷表 n on n.单号=m.进货单号 where {date}";
        s.branchColumn = "m.shopid";
        // Kept apart from the select so that further conditions can go between the where clause
        // and the order. Newest day first, and within the same date value by ascending number.
        s.tail = "order by m.进货日期 desc,m.进货单号";
        s.typesFrom = "进货主表";
        s.columns = {queryCounted("进货单号", "采购单号", 130),
                     GridColumn::text("进货日期", "采购日期", 130),
                     GridColumn::text("名称", "供应商名称", 160),
                     queryMoney("进货金额", "采购金额"),
                     queryMoney("折扣金额", "折扣金额"),
                     queryMoney("应付金额", "应付金额"),
                     GridColumn::checkBox("结算", 45),
                     GridColumn::text("收货仓库", 90),
                     GridColumn::text("收货员", "收货人员", 80),
                     GridColumn::text("订单编号", "订单号码", 110),
                     GridColumn::text("开单人员", "制单人", 70),
                     GridColumn::text("进货备注", "备注", 150)};
        s.keyField = "进货单号";
        s.totals = {{"合共单据（笔）：", "m1", "单据数", "0"}, {"采购总额：", "m2", "进货金额"}};
        s.exportTitle = "采购单查询";
        s.drillColumn = "进货单号";
        list << s;
    }

    // Sales-out bills.
    {
        ReportSpec s;
        s.formName = "TYSellfrm";
        s.caption = "销售单查询";
        s.titlePicture = "A-5.bmp";
        s.bandTitle = "销售单查询";
        s.hint = "本查询可以按‘客户名称’或‘销售单号’在特定日期内查询销售单，双击销售单可打开单据";
        // Here the customer list takes the {shopWhere} placeholder, while the bills themselves are
        // held to a branch through branchColumn.
        s.filters1 = {{"客户名称", ReportClause::Like, "m.名称",
                       "select 名称 from Quenda_客户资料 {shopWhere} order by 公私 desc,名称", "名称"},
                      {"销售单号", ReportClause::Like, "m.销售单号", "", ""}};
        s.dateChoices = {{"销售日期", "m.销售日期"}, {"不限日期", ""}};
        s.unboundedLimit = kQueryUnboundedLimit;
        s.sql = "select m.*,1 as 单据数 from 销售主表视图 m join 财_借贷表 n on n.单号=m.销售单号 where {date}";
        s.branchColumn = "m.shopid";
        s.tail = "order by m.销售日期 desc,m.销售单号";
        // Captions differ from field names in places: the field 销售总额 is headed 销售金额. Totals,
        // keyField and drillColumn go by the field, so a caption can change without touching them.
        s.columns = {queryCounted("销售单号", "销售单号", 130),
                     GridColumn::text("销售日期", 130),
                     GridColumn::text("名称", "客户名称", 160),
                     queryMoney("销售总额", "销售金额"),
                     queryMoney("折扣金额", "折扣金额"),
                     queryMoney("应交税金", "税项金额"),
                     queryMoney("实收金额", "应收金额"),
                     GridColumn::checkBox("结算", 45),
                     GridColumn::text("销售仓", "销售仓库", 90),
                     GridColumn::text("销售人员", 80),
                     GridColumn::text("订单编号", 110),
                     GridColumn::text("开单人员", "制单人", 70),
                     GridColumn::text("备注", 150)};
        s.keyField = "销售单号";
        s.totals = {{"合共单据（笔）：", "m1", "单据数", "0"}, {"销售总额：", "m2", "实收金额"}};
        s.exportTitle = "销售单查询";
        s.drillColumn = "销售单号";
        list << s;
    }

    // The service department's parts bills: only those of a known customer.
    {
        ReportSpec s;
        s.formName = "TZsellfoundfrm";
        s.caption = "销售查询和结算管理";
        s.titlePicture = "A-5.bmp";
        s.bandTitle = "维护配件销售查询";
        s.hint = "本查询可以按‘单号’、‘客户名称’或‘销售人员’在特定日期内查询维护配件销售单据";
        // The three clauses test different tables of the select: t the customer, m the bill, e the
        // employee. As e is left joined, a text for 销售人员 also leaves out bills with no matching
        // employee, whose name is null.
        s.filters1 = {{"客户名称", ReportClause::Like, "t.名称",
                       "select 名称 from Quenda_客户资料 order by 公私 desc,名称", "名称"},
                      {"单号", ReportClause::Like, "m.单号", "", ""},
                      {"销售人员", ReportClause::Like, "e.名字", "select 名字 from 雇员资料 where 离职=0 order by 名字",
                       "名字"}};
        s.dateChoices = {{"销售日期", "m.销售日期"}, {"不限日期", ""}};
        // Counted from 0, this picks 不限日期, so the list starts without a date range and the row
        // limit below matters from the start.
        s.selectedDate = 1;
        s.unboundedLimit = kQueryUnboundedLimit;
        // Only the customer join can drop a bill; the left joins keep one whose settlement,
        // warehouse, employee or type is not found. Without a row in 财_借贷表, coalesce turns the
        // missing 结算 into 0, so the bill shows as unsettled. The test y.类别=3 stands in the join's
        // condition, because in the where clause it would remove bills without a type row.
        s.sql = "select m.*,t.名称,coalesce(b.结算,0) as 结算,w.仓库名字 as 出货仓库,e.名字 as 销售人员,"
                "y.类别名字 as 销售类型,1 as 单据数 from Quenda_销售主表 m "
                "join Quenda_客户资料 t on t.编号=m.客户 "
                "left join 财_借贷表 b on b.单号=m.单号 "
                "left join 仓库资料 w on w.仓库编号=m.仓库 "
                "left join 雇员资料 e on e.编号=m.销售人 "
                "left join 公共数据表 y on y.类别=3 and y.排列编号=m.类型 "
                "where {date}";
        s.tail = "order by m.销售日期 desc,m.单号";
        s.typesFrom = "Quenda_销售主表";
        s.columns = {queryCounted("单号", "单号", 130),
                     GridColumn::text("销售日期", 130),
                     GridColumn::text("名称", "客户名称", 160),
                     queryMoney("金额", "金额"),
                     GridColumn::checkBox("结算", 45),
                     GridColumn::text("销售类型", 90),
                     GridColumn::text("出货仓库", 90),
                     GridColumn::text("销售人员", 80),
                     GridColumn::text("制单人", "制单人员", 70)};
        s.keyField = "单号";
        // m1 adds up the constant 1 of each row and m2 the 金额 column, so a join that repeated a
        // bill would raise both.
        s.totals = {{"交易次数共:", "m1", "单据数", "0"}, {"合共金额：", "m2", "金额"}};
        s.exportTitle = "维护配件销售查询";
        // This list sets no drillColumn, unlike the two above; it names a screen for the row here
        // instead.
        s.rowScreen = {"查询结账", 18, "TZSellfrm"};
        list << s;
    }
}

}  // namespace tavk
