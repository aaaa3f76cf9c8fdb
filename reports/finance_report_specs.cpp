// The finance reports: open receivables and payables, settled receipts and
// payments, the loan partners' balance lists and other income and expense.
#include "reports/report_spec.h"

namespace tavk {

namespace {

// An empty caption means the field's own name, which also lets a caller pass {} just to reach the
// sum switch. Without sum the column has no footer total.
GridColumn financeMoney(const QString &field, const QString &caption = {}, bool sum = true)
{
    return GridColumn::number(field, caption.isEmpty() ? field : caption, QStringLiteral("￥0.00"), 100,
                              sum ? FooterKind::Sum : FooterKind::None);
}

// A text column whose footer counts the rows; the mask carries the wording around the count, with
// the 0 as its number.
GridColumn financeCounted(const QString &field, const QString &caption, int width, const QString &mask)
{
    GridColumn c = GridColumn::text(field, caption, width);
    c.footer = FooterKind::Count;
    c.footerMask = mask;
    return c;
}

// Open ledger rows of one side: customers (借 is their debt) or suppliers
// (贷 is ours). A row of the other side (a return) counts negatively.
ReportSpec openLedgerSpec(bool customers)
{
    ReportSpec s;
    // From here on own is the column holding the partner's normal debt and other the opposite one.
    // The view, the calculations and the red rows all follow from these names, so one function
    // serves both sides.
    const QString view = customers ? QStringLiteral("客户结算视图") : QStringLiteral("供应商结算视图");
    const QString own = customers ? QStringLiteral("借款") : QStringLiteral("贷款");
    const QString other = customers ? QStringLiteral("贷款") : QStringLiteral("借款");
    s.formName = customers ? "TYxswskfrm" : "TYjhwffrm";
    s.caption = customers ? "客户未收款统计报表" : "供应商未付款统计报表";
    s.titlePicture = customers ? "A-2.bmp" : "A-3.bmp";
    s.bandTitle = customers ? "客户未收款明细分析" : "供应商未付款明细分析";
    // The name box finds the partner by name or contact.
    ReportFilter name{customers ? "客户名称" : "供应商名称", ReportClause::Like, "(名称 {test} or 联系人 {test})",
                      QStringLiteral("select distinct 名称 from %1 where 结算=0 {shopAnd} order by 名称").arg(view), "名称"};
    // The name condition has an or in it and is therefore written in parentheses; without them,
    // the conditions joined to it with and would bind to one half only. Its {test} stands twice so
    // that one entry is tried on both columns.
    name.alwaysApplied = true;
    s.filters1 = {name};
    // The where is already there so that further conditions can follow with and. The dates enter
    // through {date} on optionalDateColumn, not through :a and :b as in the settled reports.
    s.sql = QStringLiteral("select * from %1 where 结算=0 and {date}").arg(view);
    s.optionalDateColumn = "业务日期";
    s.branchColumn = "shopid";
    // Kept apart from the query because the filter and branch conditions have to come before the
    // order by.
    s.tail = "order by 业务日期,单号";
    s.typesFrom = "财_借贷表";
    // 欠款净额 is own minus other. For a customer, a sale with 借款 500 gives 500 and a return with 贷款
    // 80 gives -80, so the two rows add up to 420. For a supplier the same holds with the columns
    // exchanged.
    s.calcs = {{"已结", ReportCalcKind::SideSettled, own, other, "结算金额"},
               {"结算余额", ReportCalcKind::SideBalance, own, other, "结算金额"},
               {"欠款净额", ReportCalcKind::Minus, own, other}};
    // The captions do not swap with the side: 借款 is headed 应收款项 and 贷款 应付款项 in both lists. Only
    // the order and the wording of the other columns differ.
    if (customers)
        s.columns = {GridColumn::text("单位编号", 70),
                     GridColumn::text("业务日期", 100),
                     GridColumn::text("名称", "应收款客户名称", 160),
                     financeCounted("单号", "业务单号", 130, "业务= 0 项"),
                     GridColumn::text("备注", "业务类别", 100),
                     financeMoney("借款", "应收款项"),
                     financeMoney("贷款", "应付款项"),
                     financeMoney("已结", "已结款项"),
                     financeMoney("结算余额"),
                     GridColumn::text("期限日期", "收款期限", 100)};
    else
        s.columns = {GridColumn::text("编号", 70),
                     GridColumn::text("名称", "供应商名称", 160),
                     GridColumn::text("业务日期", 100),
                     financeCounted("单号", "单号", 130, "业务= 0 项"),
                     GridColumn::text("备注", 100),
                     financeMoney("借款", "应收款项"),
                     financeMoney("贷款", "应付款项"),
                     financeMoney("已结", "已结金额"),
                     financeMoney("结算余额"),
                     GridColumn::text("期限日期", 100)};
    s.keyField = "单号";
    // The totals add up the calculated fields, not the raw columns, so returns reduce them. The
    // names m1 to m3 are used again by the print variables below.
    s.totals = {{customers ? "应收款项：" : "应付金额：", "m1", "欠款净额"},
                {customers ? "已结款项：" : "已结总额：", "m2", "已结"},
                {customers ? "结余总额：" : "结余应付：", "m3", "结算余额"}};
    // Marks the rows of the opposite side: 贷款>0 for customers, 借款>0 for suppliers.
    s.redRows = other + QStringLiteral(">0");
    s.descriptionFormat = "【{com1}={f1}】";
    s.templateName = customers ? "客户欠款明细" : "供应商未付款明细";
    s.datasetName = s.templateName;
    // The left names are what the print template refers to, so they change only together with it.
    // The right side says where the text comes from: a fixed title, the query's description or one
    // of the totals.
    s.variables = {{"单据标题", customers ? "title:客户欠款未付明细报表" : "title:供应商未付款明细报表"},
                   {"查询内容", "desc"},
                   {"欠款总额", "plain:m1"},
                   {"已结总额", "plain:m2"},
                   {"结算余额", "plain:m3"}};
    s.exportTitle = s.bandTitle;
    s.drillColumn = "单号";
    return s;
}

// Settlement documents of a period: receipts ("S…") or payments ("F…").
ReportSpec settledSpec(bool customers)
{
    ReportSpec s;
    s.formName = customers ? "TYkfjzfkmxfrm" : "TYgysfkmxfrm";
    s.caption = customers ? "客户已结算明细报表" : "供应商结算明细报表";
    s.titlePicture = customers ? "A-38.bmp" : "A-37.bmp";
    s.bandTitle = s.caption;
    // The supplier view calls its name column 供货商名称 while the box says 供应商名称, so the condition,
    // the sorting and the grid column have to use the view's spelling. {shopWhere} stands where
    // the picker's query has no where yet, {shopAnd} where it has one.
    ReportFilter name = customers
                            ? ReportFilter{"客户名称", ReportClause::Like, "客户名称",
                                           "select 名称 from Quenda_客户资料 {shopWhere} order by 公私 desc,名称", "名称"}
                            : ReportFilter{"供应商名称", ReportClause::Like, "供货商名称",
                                           "select distinct 名称 from 供应商结算视图 where 结算=0 {shopAnd} order by 名称",
                                           "名称"};
    name.alwaysApplied = true;
    s.filters1 = {name};
    // Every row carries a 笔数 of 1, so the ordinary sum of that column counts the documents. The
    // period is half-open: a document at 15:00 on the last day is included only when :b is the
    // midnight after it.
    s.sql = customers ? "select *,1 as 笔数 from 客户结账明细视图 where 日期 >= :a and 日期 < :b and 单号 like 'S%'"
                      : "select *,1 as 笔数 from 供应商结账明细视图 where 日期 >= :a and 日期 < :b and 单号 like 'F%'";
    // The branch is the settlement document's.
    s.branchColumn = "shopid";
    // Sorting by name first keeps a partner's documents together, in date order within the
    // partner.
    s.tail = customers ? "order by 客户名称,日期" : "order by 供货商名称,日期";
    s.typesFrom = "财_结账主表";
    if (customers)
        s.columns = {GridColumn::text("单号", 130),
                     GridColumn::text("日期", 100),
                     financeCounted("客户名称", "客户名称", 160, "已收款业务= 0 笔"),
                     financeMoney("金额"),
                     GridColumn::text("开单人", "制单人", 70),
                     GridColumn::text("结算账户", 100),
                     GridColumn::text("备注", 160)};
    else
        s.columns = {GridColumn::text("单号", 130),
                     GridColumn::text("日期", 100),
                     financeCounted("供货商名称", "供货商名称", 160, "已收款业务= 0 笔"),
                     GridColumn::text("联系姓名", 70),
                     financeMoney("金额"),
                     GridColumn::text("付款方式", 80),
                     GridColumn::text("付款账户", 100),
                     GridColumn::text("备注", 160),
                     GridColumn::text("开单人", "制单人", 70)};
    s.keyField = "单号";
    // The fourth value is a mask of its own, which shows the count without the money format.
    s.totals = {{"业务明细(笔)：", "m1", "笔数", "0"}, {"已结总额：", "m2", "金额"}};
    s.descriptionFormat = "【{com1}={f1}】【开始日期：{start}-结束日期：{end}】";
    s.templateName = customers ? "客户已结算明细" : "供应商结账汇总";
    s.datasetName = s.templateName;
    s.variables = {{"单据标题", customers ? "title:客户已结算明细报表" : "title:"},
                   {"查询内容", "desc"},
                   {customers ? "客户名称" : "供应商名称", "f1"},
                   {"开始日期", "start"},
                   {"结束日期", "end"},
                   {"业务数量", "box:m1"},
                   {customers ? "收款金额" : "付款金额", "plain:m2"}};
    s.exportTitle = customers ? "客户已结算明细报表" : "供应商已结账明细";
    s.drillColumn = "单号";
    return s;
}

// Open ledger rows of the loan partners (contacts), with no dates, no
// branch and no print: kind 0 every open row, 40301 lent, 40401 borrowed.
ReportSpec contactBalanceSpec(int item)
{
    ReportSpec s;
    // With the date range off, the queries below contain neither {date} nor :a and :b; with the
    // branch button off, no branchColumn is set.
    s.dateRange = false;
    s.branchButton = false;
    s.printMenu = false;
    s.layoutPerUser = true;
    s.typesFrom = "财_借贷表";
    s.descriptionFormat = "【{com1}={f1}】";
    // For one item the inserted condition ends in a space, which keeps it apart from the and that
    // follows; for kind 0 nothing is inserted and partners with any open row are offered.
    const QString list = QStringLiteral("select distinct m.公司 from 联系记录 m,财_借贷表 n where m.编号=n.单位编号 %1"
                                        "and n.结算=0 order by m.公司")
                             .arg(item ? QStringLiteral("and n.项目=%1 ").arg(item) : QString());
    ReportFilter company{item == 0 ? "请选择查询单位" : item == 40301 ? "请选择欠款单位" : "请选择贷款单位",
                         ReportClause::Like, "n.公司", list, "公司"};
    // The filter's n is the contact table of the report queries below. In the picker's own query
    // the letters are exchanged, with m the contacts and n the ledger, so a condition cannot be
    // copied from one to the other unchanged.
    company.alwaysApplied = true;
    s.filters1 = {company};
    if (item == 0) {
        s.formName = "TYysyffrm";
        s.caption = "应收应付汇总报表";
        s.bandTitle = "应收应付汇总";
        s.sql = "select n.公司,m.* from 财_借贷表 m,联系记录 n where m.结算=0 and m.单位编号=n.编号";
        s.tail = "order by m.单位编号,m.业务日期";
        // The third calculation uses the results of the first two and so comes after them. A 借 row
        // with 借款 1000 and 结算金额 300 gives 应收金额 700 and counts 700 in 未结算金额; a 贷 row with 贷款 500
        // and 结算金额 200 gives 应付金额 300 and counts -300. Together they leave 400.
        s.calcs = {{"应收金额", ReportCalcKind::MinusWhere, "借款", "结算金额", "类别=借"},
                   {"应付金额", ReportCalcKind::MinusWhere, "贷款", "结算金额", "类别=贷"},
                   {"未结算金额", ReportCalcKind::Minus, "应收金额", "应付金额"}};
        s.columns = {GridColumn::text("单号", 130),
                     GridColumn::text("单位编号", 70),
                     GridColumn::text("业务日期", 100),
                     GridColumn::text("公司", 160),
                     GridColumn::text("备注", 100),
                     financeMoney("借款", {}, false),
                     financeMoney("贷款", {}, false),
                     financeMoney("结算金额", {}, false),
                     financeMoney("应收金额", {}, false),
                     financeMoney("应付金额", {}, false),
                     financeMoney("未结算金额", {}, false)};
        s.keyField = "自动编号";
        s.totals = {{"应收金额：", "m1", "应收金额"}, {"应付金额：", "m2", "应付金额"}, {"结余总额：", "m3", "未结算金额"}};
        s.redRows = "类别=贷";
        return s;
    }
    // Any item other than 0 and 40301 gets the borrowed texts and the 贷款 column, so a further item
    // would need its own case here.
    const bool lent = item == 40301;
    const QString side = lent ? QStringLiteral("借款") : QStringLiteral("贷款");
    s.formName = lent ? "TYjcwsfrm" : "TYjrwfkfrm";
    s.caption = lent ? "借出未收款统计报表" : "借入未付款报表";
    s.bandTitle = lent ? "借出未收款项" : "借入未付款项";
    // The side's column and the item number are filled in from constants of this function; the
    // text typed by the user comes in only through the filter.
    s.sql = QStringLiteral("select n.公司,m.单号,m.单位编号,m.%1,m.结算金额 from 财_借贷表 m,联系记录 n "
                           "where m.单位编号=n.编号 and m.结算=0 and m.项目=%2")
                .arg(side)
                .arg(item);
    s.tail = "order by m.单位编号,m.单号";
    // With 1000 lent and 400 settled, 600 stays open. There is no opposite side to subtract,
    // because the query reads only the side's own column.
    s.calcs = {{"未结金额", ReportCalcKind::Minus, side, "结算金额"}};
    s.columns = {GridColumn::text("单位编号", lent ? "客户编号" : "单位编号", 70),
                 GridColumn::text("公司", lent ? "客户名称" : "借入单位", 160),
                 GridColumn::text("单号", lent ? "销售单号" : "借入单号", 130),
                 financeMoney(side, lent ? "销售借款" : "借入借款", false),
                 financeMoney("结算金额", lent ? "已结金额" : "已付金额", false),
                 financeMoney("未结金额", lent ? "未结金额" : "未付金额", false)};
    s.keyField = "单号";
    s.totals = {{"借款总额：", "m1", side},
                {lent ? "已结总额：" : "已付总额：", "m2", "结算金额"},
                {"结余总额：", "m3", "未结金额"}};
    return s;
}

// Other income and expense lines, in detail or summed per subject and
// department. The kind (com1) picks expenses (收支=0, subjects 508…) or
// income (收支=1, subjects 502…); an empty subject or department box
// leaves out lines without one.
ReportSpec incomeExpenseSpec(bool detail)
{
    ReportSpec s;
    // The first % and its 1 are the placeholder, the second % is the SQL wildcard: 508 gives like
    // '508%', which finds 508 and 50801. The cast makes the subject number comparable as text.
    const QString subjects = QStringLiteral(
        "select 科目名称 from 财_会计科目 where cast(科目编号 as varchar(20)) like '%1%' order by 科目编号");
    ReportFilter expense{"其它开支", ReportClause::Like, "收支=0 and 科目名称 {test}", subjects.arg(508), "科目名称"};
    ReportFilter income{"其它收入", ReportClause::Like, "收支=1 and 科目名称 {test}", subjects.arg(502), "科目名称"};
    expense.alwaysApplied = income.alwaysApplied = true;
    // The order matters: the pick1 texts below name the expense wording first and the income
    // wording second, in step with this list.
    s.filters1 = {expense, income};
    ReportFilter department{"部门", ReportClause::Like, "部门名称", "select 部门名称 from 部门资料 {shopWhere} order by 编号",
                            "部门名称"};
    department.alwaysApplied = true;
    s.filters2 = {department};
    s.branchColumn = "shopid";
    s.typesFrom = "财_收支明细";
    s.descriptionFormat = "【部门={f2}】【{com1}】【收支项目={f1}】【开始日期：{start}-结束日期：{end}】";
    // Each pick1 entry holds two wordings parted by a bar, so the printed titles follow the kind
    // the user chose.
    s.variables = {{"收支类别", "pick1:其它支出|其它收入"},
                   {"单据标题", detail ? "pick1:其它支出明细资料|其它收入明细资料" : "pick1:其它支出汇总资料|其它收入汇总资料"},
                   {"单据总计", "pick1:其它支出总金额：|其它收入总金额："},
                   {"查询明细类别", "f1"},
                   {"查询收支部门", "f2"},
                   {"开始日期", "start"},
                   {"结束日期", "end"},
                   {"收支数量", "box:m1"},
                   {"收支金额", "box:m2"}};
    s.exportTitle = "pick1:支出明细|收入明细";
    if (detail) {
        s.formName = "TYkzmxfrm";
        s.caption = "其它收支明细报表";
        s.titlePicture = "A-41.bmp";
        s.bandTitle = "其它收支明细分析";
        s.sql = "select *,1 as 笔数 from 收支明细视图 where 收支日期 >= :a and 收支日期 < :b";
        // The sorting matches groupBy below, so the lines of one day and one document arrive
        // together.
        s.tail = "order by 收支日期,单号";
        s.columns = {GridColumn::text("收支日期", 100),
                     GridColumn::text("单号", 130),
                     GridColumn::text("部门名称", 100),
                     GridColumn::text("类别", "科目编号", 80),
                     GridColumn::text("科目名称", 120),
                     GridColumn::text("说明", 200),
                     GridColumn::number("金额", "金额", "￥0.##", 100, FooterKind::Sum)};
        s.keyField = "编号";
        s.groupBy = {"收支日期", "单号"};
        // The groups keep the order in which the rows were read, that is the date and number order
        // of the tail.
        s.groupsInReadOrder = true;
        s.totals = {{"统计数量（笔）：", "m1", "笔数", "0"}, {"总计金额：", "m2", "金额"}};
        s.templateName = "开支收入明细报表";
        s.datasetName = "开支收入明细";
        return s;
    }
    s.formName = "TYkzhzfrm";
    s.fewSums = true;
    s.caption = "其它收支汇总报表";
    s.titlePicture = "A-39.bmp";
    s.bandTitle = "其它收支汇总分析";
    // The rows are numbered 1, 2, 3 … in their order, afresh on every query.
    s.sql = "select row_number() over (order by 类别,部门,部门名称,科目名称) as 编号,类别,科目名称,sum(金额) as 收支总额,"
            "部门,部门名称,1 as 笔数 from 收支明细视图 where 收支日期 >= :a and 收支日期 < :b";
    // Grouping comes after the appended conditions, so the sums cover only the lines that pass the
    // filters. Each plain column selected must be listed in the group by. The order by repeats
    // that of row_number, so that 编号 runs along with the rows on screen.
    s.tail = "group by 类别,科目名称,部门,部门名称 order by 类别,部门,部门名称,科目名称";
    s.columns = {GridColumn::text("部门", "部门编号", 70),
                 GridColumn::text("部门名称", 100),
                 GridColumn::text("类别", "科目编号", 80),
                 GridColumn::text("科目名称", 120),
                 GridColumn::number("收支总额", "收支总额", "￥0.##", 100, FooterKind::Sum)};
    // A summed row has no number of its own in the ledger, so the running number serves as its
    // key. It holds only within one query: after a new one, the same number may mean another row.
    s.keyField = "编号";
    s.groupBy = {"部门名称"};
    // Here 笔数 counts summary rows, not the lines behind them: entries of 100, 50 and 30 for one
    // subject and department make one row of 180 that counts as 1.
    s.totals = {{"统计数量（笔）：", "m1", "笔数", "0"}, {"总计金额：", "m2", "收支总额"}};
    s.templateName = "开支收入汇总报表";
    s.datasetName = "开支收入汇总";
    return s;
}

}  // namespace

// Appends to the caller's list and leaves its present entries alone. The two-sided builders run
// once for suppliers and once for customers; a new report has to be added here to become part of
// the list.
void addFinanceReportSpecs(QList<ReportSpec> &list)
{
    list << openLedgerSpec(false) << settledSpec(false) << openLedgerSpec(true) << settledSpec(true)
         << contactBalanceSpec(0) << contactBalanceSpec(40301) << contactBalanceSpec(40401) << incomeExpenseSpec(false)
         << incomeExpenseSpec(true);
}

}  // namespace tavk
