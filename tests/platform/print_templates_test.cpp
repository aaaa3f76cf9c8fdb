// The print templates shipped in templates/: each one with the datasets and
// variables its screen hands over, rendered to PDF and read back.
#include "platform/money.h"
#include "platform/print_device_fake.h"
#include "platform/report_engine.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QDate>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace tavk;

namespace {


// Both tests find the templates through this path, so TAVK_SOURCE_DIR must name the source tree
// when they run. Without it the path is just /templates.
QString templatesDir() { return qEnvironmentVariable("TAVK_SOURCE_DIR") + QStringLiteral("/templates"); }

using test::moneyValue;
using test::pdfText;

// The columns of each dataset as the screens bind them (table columns and
// the lines' calculated fields).
const QStringList ReceiptLineColumns{"单号", "商品编号", "单位编号", "数量", "商品价格", "订单号", "自动编号", "商品名称",
                                     "单位", "销售价", "贵宾价", "一级价", "二级价", "商品类别", "条码进仓", "条形码", "小计"};
// The column lists are what templates are checked against: a template that names a column missing
// from its dataset is reported as unknown. A list therefore has to follow what the screen binds,
// also for columns no row below fills. Their order does not matter to the rows, which are filled
// by name.
const QStringList OrderLineColumns{"自动编号", "单号", "商品编号", "单位编号", "数量", "商品价格", "完成",
                                   "完成数量", "品名", "商品类别", "商品规格", "单位", "小计"};
// These columns are bound under the dataset name POS销售, as are those of SaleOrderLineColumns. The
// two lists differ, for instance in 规格 here and 商品规格 there, so a template written for one may name
// columns that the other lacks.
const QStringList SaleLineColumns{"单号", "商品编号", "单位编号", "数量", "商品价格", "进价", "商品备注", "件规格",
                                  "件数量", "件单位", "客户订单号", "自动编号", "小计", "利润", "单位", "品名",
                                  "商品助记码", "条形码", "规格", "商品类别", "散单位", "销售价", "贵宾价", "散比例", "条码出仓"};
// Sale orders are also bound as POS销售, but carry 完成, 完成数量 and 现库存, which sale lines do not have.
const QStringList SaleOrderLineColumns{"自动编号", "单号", "商品编号", "单位编号", "数量", "商品价格", "进价", "商品备注",
                                       "件规格", "件数量", "件单位", "客户订单号", "完成", "完成数量", "小计", "单位",
                                       "品名", "条形码", "商品规格", "现库存"};
// The lines of the warehouse's own documents (loss/overage, transfer,
// warehousing receipt, split): the table's columns and the calculated ones.
const QStringList StockDocLineColumns{"自动编号", "单号", "商品编号", "单位编号", "商品价格", "数量", "件数量", "件规格",
                                      "件单位", "商品名称", "品名", "商品类别", "条形码", "单位", "条码库存", "小计"};
// The lines of a stock-taking sheet: the table's columns and the calculated ones.
const QStringList StockTakingLineColumns{"自动编号", "单号", "商品编号", "单位编号", "数量", "现存数量", "平均价",
                                         "商品名称", "品名", "商品类别", "条形码", "单位", "条码库存", "小计", "差价"};
// The name and the category each appear under two column names, 品名 and 商品名称, 类别 and 商品类别. The one
// sample row fills only the second of each pair, so a template printing the first would show an
// empty cell.
const QStringList SerialColumns{"autoid", "条形码", "商品编号", "采购单号", "销售单号", "完成",
                                "品名", "类别", "商品名称", "商品类别", "规格", "单位"};
// Only eight of these columns get a value in the sample row. The others are listed so that a
// template naming them is not reported as unknown.
const QStringList EmployeeColumns{"编号", "名字", "性别", "出生日期", "身份证号", "籍贯", "婚姻状况", "学历", "联系电话",
                                  "家庭地址", "工作时间", "入职时间", "部门代码", "岗位代码", "工种代码", "离职", "离开时间",
                                  "离开原因", "标志", "外来", "基本工资", "特岗补贴", "养老补贴", "交通补贴", "医疗补贴",
                                  "其它补贴", "日薪", "时薪", "加班费", "休息天数", "工时", "银行账户", "开户人", "工作密码",
                                  "shopid", "入职部门", "职位", "所属机构"};
const QStringList ProcessColumns{"编号", "工序名称", "工种代码", "计件价格", "助记码", "停用"};
// One list serves the three supplier templates; a column taken out for one of them is gone for the
// other two.
const QStringList SupplierColumns{"编号", "名称", "拼音助记", "联系人", "性别", "部门", "职位", "电话", "传真",
                                  "地区", "地址", "电子联系", "简介", "账号", "停用", "删除", "shopid"};
const QStringList CustomerColumns{"编号", "名称", "拼音助记", "联系人", "电话", "传真", "地址", "邮政编号", "电邮",
                                  "QQ号码", "身份证号", "地区", "类别", "公私", "卡号", "卡类", "积分", "预付款",
                                  "付款", "所属业务员", "备注", "停用", "shopid"};
// The product rows with these columns are bound under two dataset names, so a change here reaches
// the price list as well as the product list.
const QStringList ProductColumns{"商品编号", "品名", "规格", "类别", "产地", "单位", "条形码", "条码助记", "进价",
                                 "平均价", "报价", "一级价", "二级价", "贵宾价", "下限", "上限", "散单位", "散比例",
                                 "现有库存", "备注", "停用"};

// A row from name → value; unnamed columns stay empty.
std::shared_ptr<MemoryReportData> rows(const QStringList &columns, const QList<QHash<QString, QVariant>> &values)
{
    // The data is shared rather than copied into each case: several cases hold the same rows, some
    // under different dataset names.
    auto d = std::make_shared<MemoryReportData>(columns);
    for (const auto &v : values) {
        QVariantList row;
        // Walking the columns, not the hash, puts the values in column order. It also means that a
        // key which is not among the columns is dropped without a word: a misspelt name shows up
        // only as an expected text missing from the PDF.
        for (const QString &c : columns)
            row << v.value(c);
        d->addRow(row);
    }
    return d;
}

// The starting point of every case's variables: each list is either this one or a copy of it with
// more appended. Some screens append 打印日期 again with the same value, so it makes no difference
// which of the two wins.
const QList<ReportVariable> Common{{"机器号", "1"}, {"操作员", "张三"}, {"公司名称", "宏图电脑"},
                                   {"单据电话", "0755-1234567"}, {"单据地址", "深圳市福田区"}, {"打印日期", "2026-03-01"}};

// Production: recipe, budget and production-order lines with their calculated columns.
const QStringList RecipeLineColumns{"自动编号", "配方编号", "商品编号", "数量", "实际数量", "最新进价", "损耗",
                                    "所需品名", "商品单位", "总数量", "所需成本"};
// 数量 and 配方用量 are separate columns: what the whole order needs and what one piece takes. The
// sample rows use both, for example 21 a piece and 105 for five pieces.
const QStringList BudgetLineColumns{"编号", "单号", "商品编号", "数量", "配方用量", "生产数量", "所需产品", "单位",
                                    "现有库存", "最新进价", "所需成本"};
const QStringList ProductionLineColumns{"生产单号", "商品编号", "数量", "总数量", "最新进价", "损耗", "自动编号",
                                        "所需品名", "商品单位", "所需成本"};

// One template with everything needed to print it. The cases are written as brace lists, so the
// order of these fields is the order of the values in the table at the end of cases().
struct Case {
    // The file name in templates/ without its extension. It also names the PDF written by the test
    // and starts each failure message, so it has to be unique.
    QString name;
    // Each entry pairs the name a template refers to with the rows. An empty list is allowed, for
    // slips printed from variables alone.
    QList<ReportDataset> datasets;
    // Handed to the engine in this order, each as a name and a value that is already text.
    QList<ReportVariable> variables;
    QStringList expected;  // texts the PDF must show
};

// Builds the sample rows first, then the variables of each screen, and last the table that ties
// them to a template and its expected texts. Totals in the variables are kept in step with the
// rows, so changing an amount means changing the matching total and the expected texts too. Both
// tests call this; the one comparing file names uses only the names.
QList<Case> cases()
{
    // Two lines a shop reads: a long amount among them must show whole.
    const auto receipt = rows(ReceiptLineColumns, {{{"商品名称", "螺丝刀"}, {"单位", "把"}, {"数量", moneyValue("2")},
                                                    {"商品价格", moneyValue("12")}, {"小计", moneyValue("24")}, {"单位编号", 7}},
                                                   {{"商品名称", "激光打印机"}, {"单位", "台"}, {"数量", moneyValue("999999.99")},
                                                    {"商品价格", moneyValue("99.99")}, {"小计", moneyValue("99999899.00")}}});
    // The serial number is a run of letters and digits, so the test looks for it in the laid-out
    // pages and not in the text read back from the PDF. The same row serves purchases, sales and
    // both kinds of return.
    const auto serials = rows(SerialColumns, {{{"条形码", "SN20260001"}, {"商品名称", "激光打印机"}, {"商品类别", "办公"},
                                               {"规格", "A4"}, {"单位", "台"}}});
    // 5 at 3.5 make 17.5. The order variables carry the same total as the plain text "17.5", while
    // the PDF must show 17.50 and ￥17.50, so both the row's number and the variable's text have to
    // pass through a mask.
    const auto order = rows(OrderLineColumns, {{{"品名", "螺丝刀"}, {"商品规格", "M3"}, {"单位", "把"}, {"数量", moneyValue("5")},
                                                {"商品价格", moneyValue("3.5")}, {"小计", moneyValue("17.5")}}});
    // 3 at 25 and 1 at 1234.5 make 75 and 1234.5, together 1309.5 for 4 pieces. The sale bills are
    // expected to show 1309.50 and 4. The second line leaves 规格 and 条形码 out, so empty cells are
    // laid out as well.
    const auto sale = rows(SaleLineColumns, {{{"品名", "鼠标"}, {"规格", "USB"}, {"单位", "个"}, {"数量", moneyValue("3")},
                                              {"商品价格", moneyValue("25")}, {"小计", moneyValue("75")}, {"条形码", "690123"}},
                                             {{"品名", "键盘"}, {"单位", "个"}, {"数量", moneyValue("1")},
                                              {"商品价格", moneyValue("1234.5")}, {"小计", moneyValue("1234.5")}}});
    // 4 at 999 make 3996, the total in saleOrderVars. 现库存 is set to 10 because the purchase-needs
    // template prints the stock on hand and expects that figure.
    const auto saleOrder = rows(SaleOrderLineColumns, {{{"品名", "显示器"}, {"商品规格", "27寸"}, {"单位", "台"},
                                                        {"数量", moneyValue("4")}, {"商品价格", moneyValue("999")},
                                                        {"小计", moneyValue("3996")}, {"完成数量", moneyValue("1")},
                                                        {"现库存", moneyValue("10")}}});
    // 简介 is filled because the template 供货商返修资料 must print it; the two other supplier templates
    // are checked by name, contact or address.
    const auto suppliers = rows(SupplierColumns, {{{"名称", "宏达文具厂"}, {"联系人", "王五"}, {"电话", "020-888"},
                                                   {"地址", "广州市天河区"}, {"简介", "返修周期七天"}}});
    const auto customers = rows(CustomerColumns, {{{"名称", "顺发商行"}, {"联系人", "赵六"}, {"电话", "139000"},
                                                   {"地址", "东莞市"}}});
    // The prices are given with one decimal or none and expected with two, as 3.50 and 3.20, while
    // the stock of 120 is expected without decimals. The two product templates thus check
    // different masks on the same row.
    const auto products = rows(ProductColumns, {{{"品名", "螺丝刀"}, {"规格", "M3"}, {"类别", "工具"}, {"单位", "把"},
                                                 {"条形码", "6900001"}, {"进价", moneyValue("2")}, {"报价", moneyValue("3.5")},
                                                 {"贵宾价", moneyValue("3.2")}, {"现有库存", moneyValue("120")}}});

    // The birth date is a QDate and not text, so the expected year-month-day form also checks how
    // the engine writes a date. The salary of 3500 must come out as 3500.00.
    const auto employees = rows(EmployeeColumns, {{{"名字", "孙七"}, {"性别", "男"}, {"出生日期", QDate(1990, 5, 1)},
                                                   {"身份证号", "110101199005011234"}, {"入职部门", "销售部"},
                                                   {"职位", "店员"}, {"基本工资", moneyValue("3500")},
                                                   {"家庭地址", "深圳市南山区"}}});
    // The price of 2.5 is expected as 2.50. The code in 助记码 is letters without digits, so it is
    // looked for in the PDF's own text.
    const auto processes = rows(ProcessColumns, {{{"工序名称", "主板安装"}, {"助记码", "ZBAZ"}, {"计件价格", moneyValue("2.5")}}});
    // The payroll of a month and the wage records' lists.
    const QStringList payrollColumns{"编号", "员工编号", "年份", "月份", "基本工资", "特岗补贴", "养老补贴", "交通补贴",
                                     "医疗补贴", "其它补贴", "计件工资", "加班工资", "奖金", "扣发金额", "领取",
                                     "领取金额", "领取人员", "名字", "部门名称", "银行账户", "开户人", "实发金额"};
    // The first line adds up: 12000 + 200 + 100 + 371 + 37.83 + 50 less 200 withheld is 12558.83.
    // With the second line's 2000 the month comes to 14558.83, a total that stands in no row or
    // variable here; two templates have to work it out themselves.
    const auto payroll = rows(payrollColumns,
                              {{{"员工编号", 1}, {"名字", "李小明"}, {"部门名称", "生产车间"}, {"基本工资", moneyValue("12000")},
                                {"特岗补贴", moneyValue("200")}, {"交通补贴", moneyValue("100")}, {"加班工资", moneyValue("371")},
                                {"计件工资", moneyValue("37.83")}, {"奖金", moneyValue("50")}, {"扣发金额", moneyValue("200")},
                                {"实发金额", moneyValue("12558.83")}, {"银行账户", "6222020200112345678"}, {"开户人", "李小明"}},
                               {{"员工编号", 2}, {"名字", "王芳"}, {"部门名称", "包装"}, {"基本工资", moneyValue("2000")},
                                {"实发金额", moneyValue("2000")}, {"银行账户", "6222020200187654321"}, {"开户人", "王芳"}}});
    // Several facts appear under two names, such as 员工姓名 and 员工名字, or 部门 and 所属部门. The sample row
    // fills one of each pair, and the texts expected of the templates come from the filled ones.
    const QStringList pieceColumns{"编号", "录入单号", "工号", "员工姓名", "员工名字", "部门", "所属部门", "工序", "工序名称",
                                   "输入日期", "日期", "单位1", "单位2", "数量", "单件工价", "金额", "操作人员", "件数量",
                                   "总数量", "总金额"};
    // 36 pieces at 0.125 make 4.5. The unit price needs its third decimal, and the payroll's
    // piecework template expects it as 0.1250, so a mask with two places would fail the case. The
    // rows are used both with the payroll and among the wage lists.
    const auto pieceWork = rows(pieceColumns, {{{"录入单号", 12}, {"员工姓名", "李小明"}, {"所属部门", "生产车间"},
                                                {"工序名称", "缝边"}, {"日期", "2026-11-05"}, {"单位1", moneyValue("3")},
                                                {"数量", moneyValue("36")}, {"单件工价", moneyValue("0.125")},
                                                {"金额", moneyValue("4.5")}}});
    const QStringList workColumns{"编号", "录入单号", "雇员编号", "雇员姓名", "部门", "工作部门", "岗位", "类别", "计工类别",
                                  "输入日期", "工作日期", "数量", "单位", "工资", "金额", "操作人员"};
    // 3.5 hours at 20 make 70, the figure that 总计工资 carries as ￥70.00. The case expects both
    // forms, from the row and from the variable.
    const auto work = rows(workColumns, {{{"录入单号", 7}, {"雇员姓名", "李小明"}, {"工作部门", "生产车间"}, {"计工类别", "加班"},
                                          {"工作日期", "2026-11-06"}, {"数量", moneyValue("3.5")}, {"单位", "小时"},
                                          {"工资", moneyValue("20")}, {"金额", moneyValue("70")}}});
    // Not const, unlike the neighbouring lists, although only the copy made of it for the bonuses
    // is changed.
    QStringList penaltyColumns{"编号", "录入号", "工号", "雇员名字", "部门", "所属部门", "类别", "项目", "扣罚项目", "备注",
                               "数量", "单位", "扣罚", "金额", "扣罚日期", "输入日期", "操作人员"};
    // 2 days at 100 make 200, the same amount the payroll row withholds.
    const auto penalties = rows(penaltyColumns, {{{"录入号", 3}, {"雇员名字", "李小明"}, {"所属部门", "生产车间"},
                                                  {"扣罚项目", "扣日工资"}, {"备注", "事假"}, {"数量", moneyValue("2")},
                                                  {"单位", "天"}, {"扣罚", moneyValue("100")}, {"金额", moneyValue("200")},
                                                  {"扣罚日期", "2026-11-05"}}});
    QStringList bonusColumns = penaltyColumns;
    // The bonus list has the penalty list's columns with one word exchanged. The call changes the
    // copy in place and touches three names: 扣罚项目, 扣罚 and 扣罚日期 become 奖励项目, 奖励 and 奖励日期. A column
    // added to the penalties reaches the bonuses by itself.
    bonusColumns.replaceInStrings("扣罚", "奖励");
    const auto bonuses = rows(bonusColumns, {{{"录入号", 4}, {"雇员名字", "李小明"}, {"所属部门", "生产车间"},
                                              {"奖励项目", "全勤"}, {"数量", moneyValue("1")}, {"单位", "次"},
                                              {"奖励", moneyValue("50")}, {"金额", moneyValue("50")}, {"奖励日期", "2026-11-05"}}});
    // The month is a variable of its own and is expected in the middle of the printed title,
    // between the company name and the words for the wage list.
    QList<ReportVariable> payrollVars = Common;
    payrollVars << ReportVariable{"统计工资年月", "2026年11月"};
    // Shared by the four wage templates, so 总计工资 has the same ￥70.00 in each of them. Only the
    // template whose row really adds up to 70 is expected to show it.
    QList<ReportVariable> wageVars = Common;
    wageVars << ReportVariable{"查询方式", "查询方式:按姓名+工作日期查询"} << ReportVariable{"查询内容", "查询内容：李"}
             << ReportVariable{"开始日期", "2026-11-01"} << ReportVariable{"结束日期", "2026-11-30"}
             << ReportVariable{"总计工资", "￥70.00"};
    // Each of the four wage templates is given all four lists and prints the one it names. The
    // dataset names are therefore what keeps them apart.
    const QList<ReportDataset> wageLists = {{"计工工资明细", work}, {"计件工资明细", pieceWork},
                                            {"计罚工资明细", penalties}, {"计奖工资明细", bonuses}};

    // 所属部门 and 工作职务 repeat what the row holds in 入职部门 and 职位, under the names the screen uses for
    // its variables.
    QList<ReportVariable> employeeVars = Common;
    employeeVars << ReportVariable{"所属部门", "销售部"} << ReportVariable{"工作职务", "店员"};

    // The settled bills of a receipt or payment of many bills.
    const QStringList settleColumns{"单号", "单据号", "业务日期", "备注", "总金额", "结算金额", "未收金额", "本次款项"};
    // The first bill has 99999899 in total and 100 settled, so 99999799 is open and paid in full
    // now; the second pays only 120.5 of 300. The payments add up to 99999919.5, which no variable
    // carries, so the ￥99,999,919.50 expected on the receipt is the template's own sum. Four slips
    // use these rows, bound as 收款明细 or 付款明细.
    const auto settled = rows(settleColumns,
                              {{{"单号", "S01202603010001"}, {"单据号", "X01202602011001"}, {"业务日期", "2026-02-01"},
                                {"备注", "销售未收款项"}, {"总金额", moneyValue("99999899")}, {"结算金额", moneyValue("100")},
                                {"未收金额", moneyValue("99999799")}, {"本次款项", moneyValue("99999799")}},
                               {{"单号", "S01202603010001"}, {"单据号", "X01202602021001"}, {"业务日期", "2026-02-02"},
                                {"备注", "销售未收款项"}, {"总金额", moneyValue("300")}, {"结算金额", moneyValue("0")},
                                {"未收金额", moneyValue("300")}, {"本次款项", moneyValue("120.5")}}});
    QList<ReportVariable> receiptSlipVars = Common;
    receiptSlipVars << ReportVariable{"单据标题", "宏图电脑客户应收款明细"} << ReportVariable{"借款单位", "顺发商行"}
                    << ReportVariable{"收款员", "张三"} << ReportVariable{"收款方式", "现金"}
                    << ReportVariable{"收款去向", "现金"} << ReportVariable{"备注", "顺发商行-收款结算"}
                    << ReportVariable{"收款单号", "S01202603010001"} << ReportVariable{"收款日期", "2026-03-01"};
    // The payment slip mirrors the receipt slip with its own variable names, 付款 in place of 收款,
    // and 付款来源 for where the money comes from. The names have to match the template, not the other
    // slip.
    QList<ReportVariable> paymentSlipVars = Common;
    paymentSlipVars << ReportVariable{"单据标题", "宏图电脑供货商应付款明细"} << ReportVariable{"付款单位", "宏达文具厂"}
                    << ReportVariable{"付款员", "张三"} << ReportVariable{"付款方式", "银行转账"}
                    << ReportVariable{"付款来源", "银行存款"} << ReportVariable{"备注", "宏达文具厂-付款结算"}
                    << ReportVariable{"付款单号", "F01202603010001"} << ReportVariable{"付款日期", "2026-03-01"};

    // The total is 24 + 99999899 = 99999923, given as bare digits. The case expects it as
    // 99999923.00 from the rows and as ￥99,999,923.00, so the text in the variable must be read as
    // a number and formatted.
    QList<ReportVariable> receiptVars = Common;
    receiptVars << ReportVariable{"供货商名称", "宏达文具厂"} << ReportVariable{"进货单号", "J01202603010001"}
                << ReportVariable{"进货时间", "2026-03-01"} << ReportVariable{"总金额", "99999923"}
                << ReportVariable{"业务员", "李四"} << ReportVariable{"入库仓库", "二号库"}
                << ReportVariable{"单据标题", "宏图电脑采购单"}
                << ReportVariable{"序号单据标题", "宏图电脑采购商品序列号条码明细表"};
    // 传真号码 is empty but still set. A template naming a variable that was never set would be
    // reported as unknown, so a screen's empty fields belong in these lists too.
    QList<ReportVariable> orderVars = Common;
    orderVars << ReportVariable{"采购订单号", "D01202603010001"} << ReportVariable{"供货商名称", "宏达文具厂"}
              << ReportVariable{"联系人", "王五"} << ReportVariable{"联系电话", "020-888"}
              << ReportVariable{"传真号码", ""} << ReportVariable{"联系地址", "广州市"}
              << ReportVariable{"付款方式", "月结"} << ReportVariable{"订单备注", "加急"}
              << ReportVariable{"订单日期", "2026-03-01"} << ReportVariable{"交货日期", "2026-03-05"}
              << ReportVariable{"总金额", "17.5"} << ReportVariable{"制单人员", "张三"}
              << ReportVariable{"单据标题", "宏图电脑采购订单"};
    // The amounts fit together: 1309.50 less the discount of 9.50, with no tax, is 1300.00. The
    // tax rate of 13% is expected only on the template for bills with tax, the one that adds it to
    // the common texts.
    QList<ReportVariable> saleVars = Common;
    saleVars << ReportVariable{"客户名称", "顺发商行"} << ReportVariable{"客户编号", "3"}
             << ReportVariable{"客户电话", "139000"} << ReportVariable{"客户地址", "东莞市"}
             << ReportVariable{"联系人", "赵六"} << ReportVariable{"Pos单号", "X01202603010001"}
             << ReportVariable{"销售时间", "2026-03-01"} << ReportVariable{"业务员", "李四"}
             << ReportVariable{"仓库", "一号库"} << ReportVariable{"单据标题", "宏图电脑商品销售单"}
             << ReportVariable{"序号单据标题", "宏图电脑销售商品序列号条码明细表"}
             << ReportVariable{"折扣比例", "0%"} << ReportVariable{"税收比率", "13%"}
             << ReportVariable{"折扣金额", "9.50"} << ReportVariable{"扣税金额", "0.00"}
             << ReportVariable{"销售金额", "1309.50"} << ReportVariable{"总金额", "1300.00"}
             << ReportVariable{"取整总金额", "1300"};
    // The customer's order number mixes letters, a hyphen and digits, which sends its check to the
    // laid-out pages. 传真 is left empty on purpose and set all the same.
    QList<ReportVariable> saleOrderVars = Common;
    saleOrderVars << ReportVariable{"客户订单号", "KH-778"} << ReportVariable{"客户名称", "顺发商行"}
                  << ReportVariable{"联系人", "赵六"} << ReportVariable{"联系电话", "139000"}
                  << ReportVariable{"传真", ""} << ReportVariable{"送货地址", "东莞市"}
                  << ReportVariable{"订单单号", "DD202603010001"} << ReportVariable{"订单日期", "2026-03-01"}
                  << ReportVariable{"交货日期", "2026-03-09"} << ReportVariable{"总金额", "3996.00"}
                  << ReportVariable{"制单人员", "张三"} << ReportVariable{"单据标题", "宏图电脑销售订单"};
    QList<ReportVariable> supplierVars = Common;
    supplierVars << ReportVariable{"单据标题", "宏图电脑供货商资料明细表"};
    QList<ReportVariable> customerVars = Common;
    customerVars << ReportVariable{"标题", "宏图电脑客户资料明细报表"} << ReportVariable{"制单人员", "张三"};

    // The first line is 3 cases of 12, so 36 pieces, at 1.5 each: 54. With 99999899 on the second
    // line the document comes to 99999953, the total that the variables of the documents using
    // these rows carry. The second line has a long name and long amounts to fill its cells. Seven
    // templates print these rows, so a new amount has to be followed through all of their
    // variables.
    const auto stockLines = rows(StockDocLineColumns,
                                 {{{"商品名称", "螺丝"}, {"品名", "螺丝"}, {"商品类别", "五金"}, {"单位", "个"},
                                   {"数量", moneyValue("36")}, {"件数量", moneyValue("3")}, {"件规格", moneyValue("12")},
                                   {"件单位", "箱"}, {"商品价格", moneyValue("1.5")}, {"小计", moneyValue("54")}},
                                  {{"商品名称", "不锈钢内六角螺丝M8x40"}, {"品名", "不锈钢内六角螺丝M8x40"},
                                   {"商品类别", "五金配件"}, {"单位", "盒"}, {"数量", moneyValue("999999.99")},
                                   {"件数量", moneyValue("99999")}, {"件规格", moneyValue("10")}, {"件单位", "公斤"},
                                   {"商品价格", moneyValue("99.99")}, {"小计", moneyValue("99999899.00")}}});
    // The second line counts 2 where 5 are recorded, so at 10 each the difference is -30. Added to
    // 99999199.21 it gives 99999169.21, the figure that 盈亏总额 holds and that the sheet must also
    // show as the sum of its column. The negative value checks that the sum subtracts it.
    const auto countedLines = rows(StockTakingLineColumns,
                                   {{{"品名", "螺丝"}, {"商品类别", "五金"}, {"单位", "个"}, {"数量", moneyValue("999999.99")},
                                     {"现存数量", moneyValue("8")}, {"平均价", moneyValue("99.99")},
                                     {"差价", moneyValue("99999199.21")}},
                                    {{"品名", "扳手"}, {"商品类别", "工具"}, {"单位", "把"}, {"数量", moneyValue("2")},
                                     {"现存数量", moneyValue("5")}, {"平均价", moneyValue("10")},
                                     {"差价", moneyValue("-30")}}});
    // The count list is printed for the same rows as the sheet, but it gets neither the total nor
    // the sheet's number.
    QList<ReportVariable> countListVars = Common;
    countListVars << ReportVariable{"仓库名字", "二号库"} << ReportVariable{"盘点时间", "2026-12-13"}
                  << ReportVariable{"标题", "宏图电脑-仓库盘点清单"};
    // 盈亏总额 is handed over already formatted, with sign and commas, and the case expects it
    // unchanged next to the plain 99999169.21 of the column's sum.
    QList<ReportVariable> countSheetVars = Common;
    countSheetVars << ReportVariable{"仓库编号", "2"} << ReportVariable{"仓库名字", "二号库"}
                   << ReportVariable{"盘点日期", "2026-12-13"} << ReportVariable{"点算员工", "李四"}
                   << ReportVariable{"盘点单号", "G01202612131001"} << ReportVariable{"盈亏总额", "￥99,999,169.21"}
                   << ReportVariable{"备注", "年终盘点"} << ReportVariable{"制单员", "张三"}
                   << ReportVariable{"标题", "宏图电脑仓库盘点明细表"};
    // The total is bare digits and must be printed as ￥99,999,953.00. The word in 单据类型 is expected
    // on its own as well as inside the title.
    QList<ReportVariable> lossVars = Common;
    lossVars << ReportVariable{"单据类型", "报损"} << ReportVariable{"所属仓库", "二号库"}
             << ReportVariable{"业务日期", "2026-03-01"} << ReportVariable{"所属部门", "生产部"}
             << ReportVariable{"经办人员", "李四"} << ReportVariable{"业务单号", "M01202603010001"}
             << ReportVariable{"单据流水号", "12"} << ReportVariable{"业务备注", "受潮"}
             << ReportVariable{"总金额", "99999953"} << ReportVariable{"制单人员", "张三"}
             << ReportVariable{"单据标题", "宏图电脑商品报损单"};
    // Both warehouses are expected on the slip, so a template that printed one of them twice would
    // fail.
    QList<ReportVariable> transferVars = Common;
    transferVars << ReportVariable{"调出仓库", "默认仓库"} << ReportVariable{"调入仓库", "二号库"}
                 << ReportVariable{"调拨单号", "H01202603010001"} << ReportVariable{"调拨日期", "2026-03-01"}
                 << ReportVariable{"经手人", "李四"} << ReportVariable{"备注", "补货"}
                 << ReportVariable{"总金额", "99999953"} << ReportVariable{"制单人员", "张三"}
                 << ReportVariable{"单据标题", "宏图电脑调仓单"};
    // This document is checked for its packing columns: the unit 箱 and the long package count
    // 99999 have to appear beside the quantity.
    QList<ReportVariable> warehousingVars = Common;
    warehousingVars << ReportVariable{"进仓仓库", "默认仓库"} << ReportVariable{"进仓部门", "生产部"}
                    << ReportVariable{"送料人员", "李四"} << ReportVariable{"仓管人员", "王五"}
                    << ReportVariable{"进仓日期", "2026-03-01"} << ReportVariable{"进仓单号", "JC0110000001"}
                    << ReportVariable{"进仓备注", "成品"} << ReportVariable{"总金额", "99999953"}
                    << ReportVariable{"制单人员", "张三"} << ReportVariable{"单据标题", "宏图电脑产品进仓单"};
    // The loss is a percentage on top of the quantity: 10 plus 5 percent is 10.5, and at 20 each
    // that costs 210. The second line has no loss, so its quantity and its total quantity are
    // equal.
    const auto recipeLines = rows(RecipeLineColumns,
                                  {{{"所需品名", "木板"}, {"商品单位", "张"}, {"数量", moneyValue("10")},
                                    {"损耗", moneyValue("5")}, {"总数量", moneyValue("10.5")},
                                    {"最新进价", moneyValue("20")}, {"所需成本", moneyValue("210")}},
                                   {{"所需品名", "不锈钢内六角螺丝M8x40"}, {"商品单位", "盒"},
                                    {"数量", moneyValue("999999.99")}, {"损耗", moneyValue("0")},
                                    {"总数量", moneyValue("999999.99")}, {"最新进价", moneyValue("99.99")},
                                    {"所需成本", moneyValue("99999899.00")}}});
    // The costs add up to 10 + 0 + 65 = 75, and for a quantity of 2 one piece costs 37.5. They are
    // handed over as text with four decimals.
    QList<ReportVariable> recipeVars = Common;
    recipeVars << ReportVariable{"单据标题", "宏图家具成品配方单"} << ReportVariable{"配方编号", "PF0310000001"}
               << ReportVariable{"配方名称", "桌面配方"} << ReportVariable{"成品名称", "桌面"}
               << ReportVariable{"产品图号", "ZM-01"} << ReportVariable{"数量", "2"} << ReportVariable{"单位", "块"}
               << ReportVariable{"人工成本", "10.0000"} << ReportVariable{"其它成本", "0.0000"}
               << ReportVariable{"基本成本", "65.0000"} << ReportVariable{"总计成本", "75.0000"}
               << ReportVariable{"单件成本", "37.5000"} << ReportVariable{"备注", "样品"};
    // Five pieces are budgeted: at 21 screws a piece the second line needs 105. The costs of 160
    // and 99999899 add up to 100000059, the value of 成本总计, which is one digit longer than the
    // amounts in the rows.
    const auto budgetLines = rows(BudgetLineColumns,
                                  {{{"所需产品", "木板"}, {"单位", "张"}, {"配方用量", moneyValue("1.5")},
                                    {"数量", moneyValue("8")}, {"现有库存", moneyValue("6")},
                                    {"最新进价", moneyValue("20")}, {"所需成本", moneyValue("160")}},
                                   {{"所需产品", "螺丝"}, {"单位", "个"}, {"配方用量", moneyValue("21")},
                                    {"数量", moneyValue("105")}, {"现有库存", moneyValue("0")},
                                    {"最新进价", moneyValue("952380")}, {"所需成本", moneyValue("99999899.00")}}});
    // Four variables are empty, as for a budget without a customer's order. They are set all the
    // same, so that the template may name them.
    QList<ReportVariable> budgetVars = Common;
    budgetVars << ReportVariable{"单据标题", "宏图家具生产预算单"} << ReportVariable{"单据状态", "未完成"}
               << ReportVariable{"生产类型", "自产"} << ReportVariable{"预算单号", "JS0310000001"}
               << ReportVariable{"生产配方号", "PF0310000002"} << ReportVariable{"生产配方名称", "桌子配方"}
               << ReportVariable{"产品图号", ""} << ReportVariable{"产品编号", "10"} << ReportVariable{"产品名称", "桌子"}
               << ReportVariable{"数量", "5"} << ReportVariable{"单位", "张"} << ReportVariable{"输入日期", "2026-12-13"}
               << ReportVariable{"交付日期", "2026-12-20"} << ReportVariable{"交货日期", ""}
               << ReportVariable{"客户订单号", ""} << ReportVariable{"客户名称", "暂没有客户下订单"}
               << ReportVariable{"备注", ""} << ReportVariable{"成本总计", "100000059.00"};
    // As in the recipe, the loss is added in percent: 10 plus 2 percent is 10.2, which at 2.5
    // costs 25.5. That is the 基本成本 in the variables below.
    const auto productionLines = rows(ProductionLineColumns,
                                      {{{"所需品名", "木板"}, {"商品单位", "张"}, {"数量", moneyValue("10")},
                                        {"损耗", moneyValue("2")}, {"总数量", moneyValue("10.2")},
                                        {"最新进价", moneyValue("2.5")}, {"所需成本", moneyValue("25.5")}},
                                       {{"所需品名", "不锈钢内六角螺丝M8x40"}, {"商品单位", "盒"},
                                        {"数量", moneyValue("999999.99")}, {"损耗", moneyValue("0")},
                                        {"总数量", moneyValue("999999.99")}, {"最新进价", moneyValue("99.99")},
                                        {"所需成本", moneyValue("99999899.00")}}});
    // A second dataset with just the record's number, project and date. The template gets it
    // besides the material lines, and the same values are also among the variables.
    const auto productionList = rows({"生产单号", "生产项目", "生产日期"},
                                     {{{"生产单号", "603202612131001"}, {"生产项目", "十二月桌子"}}});
    QList<ReportVariable> productionVars = Common;
    // 100 for labour, 20 for other costs and 25.5 for material make 145.5, and divided by the 5
    // pieces made one costs 29.1.
    productionVars << ReportVariable{"单据标题", "宏图家具生产记录单"} << ReportVariable{"生产单号", "603202612131001"}
                   << ReportVariable{"生产项目", "十二月桌子"} << ReportVariable{"生产部门", "生产部"}
                   << ReportVariable{"生产日期", "2026-12-13"} << ReportVariable{"生产商品", "桌子"}
                   << ReportVariable{"商品单位", "张"} << ReportVariable{"商品类别", "成品"}
                   << ReportVariable{"报价类别", ""} << ReportVariable{"生产仓库", "默认仓库"}
                   << ReportVariable{"产出数量", "5"} << ReportVariable{"人工成本", "100"}
                   << ReportVariable{"其它成本", "20"} << ReportVariable{"基本成本", "25.5000"}
                   << ReportVariable{"成本总计", "145.5000"} << ReportVariable{"单件成本", "29.1000"};
    QList<ReportVariable> requisitionVars = Common, materialReturnVars = Common;
    // Issuing and returning material use the same slip with one word exchanged, so both lists are
    // filled by one loop: 领料 gives 领料仓库 and 领料单号, 退料 gives 退料仓库 and 退料单号. 单据标题 and 仓管人员 keep the
    // same name for both. The words are QStrings so that they can be joined with the literals by
    // +.
    for (const QString word : {QString("领料"), QString("退料")}) {
        // This has to be a reference: with a copy the values would be appended to a temporary list
        // and both cases would run with Common alone.
        QList<ReportVariable> &vars = word == "领料" ? requisitionVars : materialReturnVars;
        vars << ReportVariable{"单据标题", "宏图电脑" + word + "单"} << ReportVariable{word + "仓库", "默认仓库"}
             << ReportVariable{word + "部门", "生产部"} << ReportVariable{"仓管人员", "王五"}
             << ReportVariable{word + "员工", "李四"} << ReportVariable{word + "单号", "E03202612131001"}
             << ReportVariable{word + "日期", "2026-12-13"} << ReportVariable{word + "备注", "车间"}
             << ReportVariable{word + "金额", "99999953"};
    }
    // 成本总金额 equals the sum of the material lines, 99999953. The case expects it with commas but
    // without the yuan sign, so it accepts the template with or without one.
    QList<ReportVariable> assemblyVars = Common;
    assemblyVars << ReportVariable{"单据标题", "宏图电脑商品装配单"} << ReportVariable{"装配仓库", "默认仓库"}
                 << ReportVariable{"装配日期", "2026-12-13"} << ReportVariable{"所属部门", "生产部"}
                 << ReportVariable{"经办人员", "李四"} << ReportVariable{"装配单号", "V03202612131001"}
                 << ReportVariable{"单据流水号", "1"} << ReportVariable{"业务备注", "样品"}
                 << ReportVariable{"制单人员", "张三"} << ReportVariable{"商品类别", "成品"}
                 << ReportVariable{"装配商品", "书桌"} << ReportVariable{"商品单位", "张"}
                 << ReportVariable{"装配数量", "2"} << ReportVariable{"成本金额", "50"}
                 << ReportVariable{"成本总金额", "99999953"};
    // Two totals belong to a split: 2 cases at 50 are the 100 that went in, and 拆分总金额 is the
    // 99999953 of the lines that came out. The second is the one the case looks for.
    QList<ReportVariable> splitVars = Common;
    splitVars << ReportVariable{"单据标题", "宏图电脑商品拆分单"} << ReportVariable{"拆分仓库", "默认仓库"}
              << ReportVariable{"拆分日期", "2026-03-01"} << ReportVariable{"所属部门", "生产部"}
              << ReportVariable{"经办人员", "李四"} << ReportVariable{"拆分单号", "Q01202603010001"}
              << ReportVariable{"单据流水号", "3"} << ReportVariable{"业务备注", "拆零"}
              << ReportVariable{"制单人员", "张三"} << ReportVariable{"商品类别", "五金"}
              << ReportVariable{"拆分商品", "整箱螺丝"} << ReportVariable{"商品单位", "箱"}
              << ReportVariable{"拆分数量", "2"} << ReportVariable{"成本价格", "50"}
              << ReportVariable{"成本总金额", "100"} << ReportVariable{"拆分总金额", "99999953"};

    // 2 at 399 make 798, the same amount as 配件收费 in the repair variables. The part's name ends in
    // a letter and a digit, so it is looked for, space included, in the laid-out pages.
    const auto repairParts = rows({"品名", "规格", "单位", "数量", "商品价格", "商品小计", "商品备注"},
                                  {{{"品名", "内存条 DDR4"}, {"规格", "16G"}, {"单位", "条"}, {"数量", moneyValue("2")},
                                    {"商品价格", moneyValue("399")}, {"商品小计", moneyValue("798")}, {"商品备注", "保修1年"}}});
    QList<ReportVariable> repairVars = Common;
    // The charges add up: 50 for the visit, 100 for the work and 798 for parts make 948, and with
    // nothing paid all of it is still owed. The pairs are plain char literals, so they are
    // converted with fromUtf8 when appended.
    for (const auto &v : QList<QPair<const char *, const char *>>{
             {"报障单号", "B01202603010001"}, {"维护单号", "W01202603010001"}, {"报障日期", "2026-03-01 09:00"},
             {"规定日期", "2026-03-03 09:00"}, {"完成日期", "2026-03-01 16:00"}, {"客户名称", "顺发商行"},
             {"联系人", "赵六"}, {"电话", "13800138000"}, {"地址", "广州市天河区"}, {"品牌型号", "联想 M920"},
             {"机器编号", "SN0012345"}, {"故障类别", "硬件故障"}, {"服务类别", "上门服务"}, {"回执单号", "HZ-77"},
             {"维护单位", "维修部"}, {"维护人员", "陈师傅"}, {"故障原因", "开机无显示"}, {"解决办法", "更换内存条"},
             {"备注", "加急"}, {"配件单号", "A01202603010001"}, {"上门服务费", "￥50.00"}, {"维护收费", "￥100.00"},
             {"配件收费", "￥798.00"}, {"合共收费", "￥948.00"}, {"已收金额", "￥0.00"}, {"尚欠款", "￥948.00"}})
        repairVars << ReportVariable{QString::fromUtf8(v.first), QString::fromUtf8(v.second)};
    // The slip and the bill share every repair variable and differ only in the title, so each
    // takes a copy before appending its own. Appending to repairVars itself would leave two titles
    // in one list.
    QList<ReportVariable> repairSlipVars = repairVars;
    repairSlipVars << ReportVariable{"单据标题", "宏图电脑维修报障派单"};
    QList<ReportVariable> repairBillVars = repairVars;
    repairBillVars << ReportVariable{"单据标题", "宏图电脑维修结算单"};
    // Three templates print this one row through different masks: the registration card expects
    // the price as 4,999.00, the detail list as 4999.00. 序号2 is left empty, as for a machine with
    // one serial number.
    const auto brandPcs = rows({"销售单号", "销售日期", "商品名称", "销售金额", "客户名称", "联系人", "电话", "地址", "回执单号",
                                "序号1", "序号2", "保修", "销售员工", "调试员工", "备注"},
                               {{{"销售单号", "X01202603010001"}, {"销售日期", "2026-03-01"}, {"商品名称", "品牌台式机"},
                                 {"销售金额", moneyValue("4999")}, {"客户名称", "顺发商行"}, {"联系人", "赵六"},
                                 {"电话", "13800138000"}, {"地址", "广州市天河区"}, {"回执单号", "HZ-77"},
                                 {"序号1", "PC0A1B2C3"}, {"序号2", ""}, {"保修", "一年"}, {"销售员工", "李四"},
                                 {"调试员工", "王五"}, {"备注", "送键盘"}}});
    QList<ReportVariable> brandPcVars = Common;
    // The title is the company name alone. The doubled 电脑 in the title expected of the warranty
    // card is therefore right: the name ends with it and the words that follow begin with it.
    brandPcVars << ReportVariable{"单据标题", "宏图电脑"};
    // The lines of a return: the product, its price and the bill or remark.
    const auto returnLines =
        rows({"自动编号", "单号", "商品编号", "单位编号", "数量", "商品价格", "进价", "商品备注", "品名", "单位", "商品类别",
              "小计"},
             {{{"品名", "螺丝"}, {"商品类别", "五金"}, {"单位", "个"}, {"数量", moneyValue("36")},
               {"商品价格", moneyValue("1.5")}, {"小计", moneyValue("54")}, {"商品备注", "X01202602011001"}},
              {{"品名", "不锈钢内六角螺丝M8x40"}, {"商品类别", "五金配件"}, {"单位", "盒"},
               {"数量", moneyValue("999999.99")}, {"商品价格", moneyValue("99.99")}, {"小计", moneyValue("99999899.00")},
               {"商品备注", "X01202602021001"}}});
    // The total is again 54 + 99999899 = 99999953. The variables name the warehouse the goods
    // leave, 出库仓库, where the sales return names the one that takes them back, 回收仓库.
    QList<ReportVariable> purchaseReturnVars = Common;
    purchaseReturnVars << ReportVariable{"供货商名称", "宏达文具厂"} << ReportVariable{"退回单号", "L01202603010001"}
                       << ReportVariable{"退回日期", "2026-03-01"} << ReportVariable{"总金额", "99999953"}
                       << ReportVariable{"经办人员", "李四"} << ReportVariable{"出库仓库", "二号库"}
                       << ReportVariable{"单据标题", "宏图电脑采购退货单"}
                       << ReportVariable{"序号单据标题", "宏图电脑出仓商品序列号条码明细表"};
    // For a sales return the remark of each line holds the number of the bill it came from, and
    // the case expects the first of them on the slip.
    QList<ReportVariable> salesReturnVars = Common;
    salesReturnVars << ReportVariable{"退货客户名称", "顺发商行"} << ReportVariable{"退回单号", "T01202603010001"}
                    << ReportVariable{"退回日期", "2026-03-01"} << ReportVariable{"总金额", "99999953"}
                    << ReportVariable{"经办人员", "李四"} << ReportVariable{"回收仓库", "一号库"}
                    << ReportVariable{"单据标题", "宏图电脑销售退货单"}
                    << ReportVariable{"序号单据标题", "宏图电脑入仓商品序列号条码明细表"};
    // The sales report screens: their rows, with a long amount, and the
    // query line's variables.
    QList<ReportVariable> reportVars = Common;
    // All seven sales report templates get this one list, so it holds the names any of them uses,
    // among them both the numbered query fields and the plain 查询类型 and 查询内容. Taking out a name
    // that one report ignores can make another fail.
    reportVars << ReportVariable{"单据标题", "宏图电脑销售汇总报表"} << ReportVariable{"查询类型1", "客户名称"}
               << ReportVariable{"查询内容1", "顺发"} << ReportVariable{"查询类型2", "销售仓库"}
               << ReportVariable{"查询内容2", "主仓"} << ReportVariable{"开始日期", "2026-03-01"}
               << ReportVariable{"结束日期", "2026-03-31"} << ReportVariable{"查询内容", "【客户名称=顺发】"}
               << ReportVariable{"查询类型", "【客户名称=顺发】"} << ReportVariable{"客户名称", "顺发"}
               << ReportVariable{"销售总额", "￥99,999,999.00"} << ReportVariable{"折扣总额", "￥0.00"}
               << ReportVariable{"税金总额", "￥0.00"} << ReportVariable{"实收总额", "￥99,999,999.00"}
               << ReportVariable{"利润总额", "￥1.00"} << ReportVariable{"成本总额", "￥0.00"}
               << ReportVariable{"销售商品总量", "3"};
    // Kept in one place because four reports end in the same six columns. Each of them puts its
    // own columns in front with +.
    const QStringList billSumColumns{"销售总额", "折扣金额", "应交税金", "实收金额", "销售成本", "利润小计"};
    // The amounts follow from each other: 99999999 less 10 discount is 99999989, and less the cost
    // of 88888888 leaves a profit of 11111101. Different figures in each column mean that a
    // template printing the wrong column misses an expected text.
    const QHash<QString, QVariant> sums{{"销售总额", moneyValue("99999999")}, {"折扣金额", moneyValue("10")},
                                        {"应交税金", moneyValue("0")}, {"实收金额", moneyValue("99999989")},
                                        {"销售成本", moneyValue("88888888")}, {"利润小计", moneyValue("11111101")}};
    // Adds the six amounts to a row that names only its own columns. The row is taken by value, so
    // the caller's hash is untouched, and an amount already given under one of the six names would
    // be replaced.
    auto withSums = [&](QHash<QString, QVariant> row) {
        for (auto it = sums.begin(); it != sums.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    // One row only, so the column sums equal the row and an expected figure may be found in
    // either.
    const auto customerSums = rows(QStringList{"客户编号", "客户名称"} + billSumColumns,
                                   {withSums({{"客户编号", 21}, {"客户名称", "顺发商行"}})});
    const auto salespersonSums = rows(QStringList{"入职部门", "销售人员", "编号"} + billSumColumns,
                                      {withSums({{"入职部门", "销售一部"}, {"销售人员", "李明"}, {"编号", 31}})});
    const auto warehouseSums = rows(QStringList{"销售仓库", "仓库"} + billSumColumns, {withSums({{"销售仓库", 1}, {"仓库", "主仓"}})});
    // 流水号 is in the columns but not in the row and prints as empty. The date is a QDate here,
    // while many of the other samples pass theirs as text.
    const auto billList = rows(QStringList{"流水号", "销售单号", "销售日期", "客户名称", "销售仓", "销售人员"} + billSumColumns,
                               {withSums({{"销售单号", "X01202603010001"}, {"销售日期", QDate(2026, 3, 1)},
                                          {"客户名称", "顺发商行"}, {"销售仓", "主仓"}, {"销售人员", "李明"}})});
    // 3 sold at an average of 33333333 make 99999999, and less 3 at a cost of 20 the profit is
    // 99999939.
    const auto productSums = rows({"商品编号", "商品单位", "商品名称", "商品类别", "销售数量", "销售金额", "进价平均价",
                                   "销售平均价", "销售利润"},
                                  {{{"商品编号", 101}, {"商品单位", "个"}, {"商品名称", "鼠标"}, {"商品类别", "配件"},
                                    {"销售数量", moneyValue("3")}, {"销售金额", moneyValue("99999999")},
                                    {"进价平均价", moneyValue("20")}, {"销售平均价", moneyValue("33333333")},
                                    {"销售利润", moneyValue("99999939")}}});
    // 折扣比例 is the percentage taken off and not the share paid: 75 less 10 percent leaves 67.5. The
    // case expects 75.00 and 67.50, so the amounts before and after the discount must both be
    // printed.
    const auto saleLines = rows({"客户名称", "销售仓库", "实收金额", "折扣比例", "自动编号", "单号", "商品编号", "数量",
                                 "商品价格", "进价", "商品备注", "客户订单号", "销售日期", "销售人员", "商品名称",
                                 "商品类别", "商品单位", "销售小计", "折后实收"},
                                {{{"客户名称", "顺发商行"}, {"单号", "X01202603010001"}, {"销售日期", QDate(2026, 3, 1)},
                                  {"商品名称", "鼠标"}, {"商品单位", "个"}, {"数量", moneyValue("3")},
                                  {"商品价格", moneyValue("25")}, {"销售小计", moneyValue("75")},
                                  {"折扣比例", moneyValue("10")}, {"折后实收", moneyValue("67.5")}}});
    // 3 at 25 bring 75 and cost 60, which leaves a profit of 15. 进价 is among the columns but has
    // no value, so the cost can come only from 销售成本.
    const auto profitLines = rows({"客户名称", "销售仓库", "销售人员", "销售单号", "进价", "自动编号", "销售日期", "商品名称",
                                   "商品类别", "数量", "商品单位", "销售价格", "实收金额", "销售成本", "销售利润"},
                                  {{{"客户名称", "顺发商行"}, {"销售单号", "X01202603010001"}, {"销售日期", QDate(2026, 3, 1)},
                                    {"商品名称", "鼠标"}, {"数量", moneyValue("3")}, {"销售价格", moneyValue("25")},
                                    {"实收金额", moneyValue("75")}, {"销售成本", moneyValue("60")},
                                    {"销售利润", moneyValue("15")}}});

    // The receipt and its serial number list are printed from the same pair of datasets. Each
    // template takes what it needs, and a dataset that a template does not name is no error.
    const QList<ReportDataset> receiptData{{"进货明细", receipt}, {"序列号明细", serials}};
    // Serves seven templates, from the till slip to the delivery note.
    const QList<ReportDataset> saleData{{"POS销售", sale}, {"序列号明细", serials}};
    // The same rows object under two names, because the price list and the product list may each
    // refer to their own dataset.
    const QList<ReportDataset> productData{{"商品基本资料", products}, {"报价商品资料", products}};
    // What three layouts of the sale bill have in common. Two of them add a text of their own, the
    // bar code or the tax rate, so that a layout is also checked for what sets it apart. The 4 is
    // the sum of the quantities, 3 and 1.
    const QStringList saleBill{"宏图电脑商品销售单", "顺发商行", "X01202603010001", "鼠标", "键盘", "75.00", "1234.50",
                               "1309.50", "4"};
    // The money screens: a transfer slip, the cash book's rows, the
    // account count and the open-bills summary.
    QList<ReportVariable> bankTransferVars = Common;
    // Transfer slips have no rows: the case passes an empty dataset list and everything printed
    // comes from these variables. The amount is already formatted with sign and commas.
    bankTransferVars << ReportVariable{"转账单号", "Z01202603010001"} << ReportVariable{"转账日期", "2026-03-01"}
                     << ReportVariable{"转出账户", "现金"} << ReportVariable{"转入账户", "工商银行"}
                     << ReportVariable{"转账金额", "￥99,999,999.00"} << ReportVariable{"转账备注", "存入营业款"}
                     << ReportVariable{"经手人", "李四"} << ReportVariable{"打印日期", "2026-03-01"};
    // One line only takes money in and the other only pays it out, with 0 in the opposite column.
    // The balance in cashVars is the difference, 99999899 - 120.5 = 99999778.5.
    const auto cashFlow = rows({"单号", "业务日期", "款项类别", "款项说明", "收支账户", "收入金额", "支出金额", "操作员", "机号"},
                               {{{"单号", "X01202603011001"}, {"业务日期", "2026-03-01"}, {"款项类别", "销售收款"},
                                 {"款项说明", "顺发商行货款"}, {"收支账户", "现金"}, {"收入金额", moneyValue("99999899")},
                                 {"支出金额", moneyValue("0")}, {"操作员", "张三"}, {"机号", "1"}},
                                {{"单号", "J01202603011001"}, {"业务日期", "2026-03-01"}, {"款项类别", "采购付款"},
                                 {"款项说明", "宏达文具厂"}, {"收支账户", "现金"}, {"收入金额", moneyValue("0")},
                                 {"支出金额", moneyValue("120.5")}, {"操作员", "张三"}, {"机号", "1"}}});
    // Both cash reports get these variables. 公司标题 and 公司标题1 hold two different titles, one for the
    // cash flow and one for the settlement, so each template must name the right one.
    QList<ReportVariable> cashVars = Common;
    cashVars << ReportVariable{"公司标题", "宏图电脑现金流量表"} << ReportVariable{"公司标题1", "宏图电脑现金结算表"}
             << ReportVariable{"开始日期", "2026-03-01"} << ReportVariable{"结束日期", "2026-03-01"}
             << ReportVariable{"报表查询方式", "按日期"} << ReportVariable{"报表结算方式", "未结算"}
             << ReportVariable{"查询内容", "全部"} << ReportVariable{"查询单数", "2"} << ReportVariable{"查询机号", "1"}
             << ReportVariable{"开单人员", "张三"} << ReportVariable{"总收入", "99999899.00"}
             << ReportVariable{"总开支", "120.50"} << ReportVariable{"余额", "99999778.50"}
             << ReportVariable{"打印日期", "2026-03-01"};
    // The cash account holds the balance of the cash book above, 99999778.5. The second account is
    // there for its long number, which the case expects in full.
    const auto accounts = rows({"账户编号", "账户名称", "账户号码", "金额"},
                               {{{"账户编号", 1}, {"账户名称", "现金"}, {"账户号码", "-"}, {"金额", moneyValue("99999778.5")}},
                                {{"账户编号", 3}, {"账户名称", "工商银行"}, {"账户号码", "6222020200112233"},
                                 {"金额", moneyValue("500")}}});
    // 1234.50 counted against 1235.00 on record is a difference of -0.50. The case expects the
    // minus sign too, so a template showing only the size of the difference fails.
    QList<ReportVariable> countVars = Common;
    countVars << ReportVariable{"清点账户名称", "现金"} << ReportVariable{"清点账户号码", "-"}
              << ReportVariable{"清点账户金额", "1234.50"} << ReportVariable{"现有账户金额", "1235.00"}
              << ReportVariable{"清点误差金额", "-0.50"} << ReportVariable{"开单人员", "张三"}
              << ReportVariable{"打印日期", "2026-03-01"};
    const QStringList openColumns{"单号", "业务日期", "期限日期", "未收款单位", "未付款单位", "借款", "贷款", "结算金额",
                                  "结余金额", "备注"};
    // The row names both a customer and a supplier, so the two summary templates can share it: one
    // is expected to show the customer, the other the supplier. Of 99999899 with 100 settled,
    // 99999799 remains open.
    const auto openBills = rows(openColumns,
                                {{{"单号", "X01202602011001"}, {"业务日期", "2026-02-01"}, {"期限日期", "2026-03-01"},
                                  {"未收款单位", "顺发商行"}, {"未付款单位", "宏达文具厂"}, {"借款", moneyValue("99999899")},
                                  {"贷款", moneyValue("0")}, {"结算金额", moneyValue("100")},
                                  {"结余金额", moneyValue("99999799")}, {"备注", "销售未收款项"}}});
    // Customers' money: return settlements, prepayments, the statement and
    // on-account entries.
    QList<ReportVariable> returnInVars = Common;
    // Money coming back from a supplier is printed with the variable names of an ordinary receipt,
    // 收款 and 借款单位. Only the title and the remark say that it is for returned goods.
    returnInVars << ReportVariable{"单据标题", "宏图电脑供货商退货收款凭证"} << ReportVariable{"借款单位", "宏达文具厂"}
                 << ReportVariable{"收款员", "张三"} << ReportVariable{"收款方式", "现金"}
                 << ReportVariable{"收款去向", "现金"} << ReportVariable{"备注", "宏达文具厂-退货收款结算"}
                 << ReportVariable{"收款单号", "S01202603010001"} << ReportVariable{"收款日期", "2026-03-01"};
    // The refund to a customer has names of its own, 退款单位 or 退款去向, unlike the return receipt
    // above. The case expects the value of 退款去向, which is not the same as 退款方式.
    QList<ReportVariable> returnOutVars = Common;
    returnOutVars << ReportVariable{"单据标题", "宏图电脑客户退货付款凭证"} << ReportVariable{"退款单位", "顺发商行"}
                  << ReportVariable{"退款员", "张三"} << ReportVariable{"退款方式", "现金"}
                  << ReportVariable{"退款去向", "银行存款"} << ReportVariable{"备注", "顺发商行-退货付款结算"}
                  << ReportVariable{"退款单号", "F01202603010001"} << ReportVariable{"退款日期", "2026-03-01"};
    // Used for the prepayment and for its refund. The title belongs to the prepayment, so the
    // refund's case is checked only by customer and amount.
    QList<ReportVariable> prepaidVars = Common;
    prepaidVars << ReportVariable{"预付单号", "YF0110000001"} << ReportVariable{"预付日期", "2026-03-01"}
                << ReportVariable{"客户名称", "顺发商行"} << ReportVariable{"转入账户", "现金"}
                << ReportVariable{"经手人", "孙七"} << ReportVariable{"预付金额", "99999899.00"}
                << ReportVariable{"备注", "客户预付交款"} << ReportVariable{"单据标题", "宏图电脑客户预付款凭证"};
    // The last column is a running balance: 99999899 after the first line, and 100 less, 99999799,
    // after the second. The lines have to stay in this order for the figures to make sense.
    const auto statement = rows({"编号", "单号", "客户名称", "业务日期", "科目名称", "备注", "借入金额", "借出金额", "结余金额"},
                                {{{"编号", 1}, {"单号", "X01202602011001"}, {"客户名称", "顺发商行"},
                                  {"业务日期", "2026-02-01"}, {"科目名称", "商品销售开单"}, {"备注", "销售"},
                                  {"借入金额", moneyValue("99999899")}, {"借出金额", moneyValue("0")},
                                  {"结余金额", moneyValue("99999899")}},
                                 {{"编号", 2}, {"单号", "YF0110000001"}, {"客户名称", "顺发商行"},
                                  {"业务日期", "2026-02-02"}, {"科目名称", "预付款开单"}, {"备注", "预付"},
                                  {"借入金额", moneyValue("0")}, {"借出金额", moneyValue("100")},
                                  {"结余金额", moneyValue("99999799")}}});
    // The totals are the same as the sums of the rows, but written with commas. The case looks for
    // the balance without commas, the form expected from the rows.
    QList<ReportVariable> statementVars = Common;
    statementVars << ReportVariable{"客户名称", "顺发商行"} << ReportVariable{"借出金额", "100.00"}
                  << ReportVariable{"借入金额", "99,999,899.00"} << ReportVariable{"结余金额", "99,999,799.00"}
                  << ReportVariable{"开始日期", "2026-02-01"} << ReportVariable{"结束日期", "2026-02-28"}
                  << ReportVariable{"标题", "宏图电脑客户对账明细报表"};
    // Bound as 挂账资料 for the voucher and as 客户挂账明细 for the list, with the same row behind both
    // names.
    const auto onAccount = rows({"单号", "借贷单位", "业务日期", "挂账明细", "备注", "借出金额", "结算金额"},
                                {{{"单号", "401202603011001"}, {"借贷单位", "顺发商行"}, {"业务日期", "2026-03-01"},
                                  {"挂账明细", "其它借出"}, {"备注", "借现金"}, {"借出金额", moneyValue("99999899")},
                                  {"结算金额", moneyValue("100")}}});
    QList<ReportVariable> onAccountVars = Common;
    onAccountVars << ReportVariable{"挂账类别", "其它借出"} << ReportVariable{"挂账单位", "顺发商行"}
                  << ReportVariable{"经手人", "孙七"};
    // 99,999,899.00 lent less 100.00 received leaves 99,999,799.00. The amount expected by the
    // case has no commas, so it has to come from the row.
    QList<ReportVariable> onAccountListVars = Common;
    onAccountListVars << ReportVariable{"单据标题", "宏图电脑客户挂账明细"} << ReportVariable{"查询条件", "未结算"}
                      << ReportVariable{"查询内容", "顺发"} << ReportVariable{"借出款项", "99,999,899.00"}
                      << ReportVariable{"已收款项", "100.00"} << ReportVariable{"未收款项", "99,999,799.00"};
    // Shared by the summaries for customers and for suppliers, so the title is the same on both
    // and the cases tell them apart by the name in the row.
    QList<ReportVariable> openVars = Common;
    openVars << ReportVariable{"标题", "宏图电脑欠付款汇总表"} << ReportVariable{"结算总金额", "99999899.00"}
             << ReportVariable{"已结算金额", "100.00"} << ReportVariable{"结算余额", "99999799.00"}
             << ReportVariable{"打印日期", "2026-03-01"};
    // A business quotation: its header, a free-text item and a product.
    const auto quoteHeader = rows({"单号", "报价日期", "状态", "报价单位", "联系人", "电话", "联系", "项目", "报价员工", "备注",
                                   "收费备注"},
                                  {{{"单号", "301202603010001"}, {"报价日期", "2026-03-01"}, {"状态", "报价中"},
                                    {"报价单位", "顺发商行"}, {"联系人", "赵六"}, {"电话", "13800138000"},
                                    {"联系", "广州市天河区"}, {"项目", "机房改造"}, {"报价员工", "李四"}, {"备注", ""},
                                    {"收费备注", "上门调试"}}});
    // 2 at 100 and 1 at 88 make 288. With the 12 of 其它金额 that is 300, the 报价总额 below. The layout
    // without the summary is expected to show only the 300.00, while the full one must show 288.00
    // as well.
    const auto quoteLines = rows({"商品名称", "单位", "数量", "价格", "小计", "备注"},
                                 {{{"商品名称", "上门安装"}, {"单位", "次"}, {"数量", moneyValue("2")},
                                   {"价格", moneyValue("100")}, {"小计", moneyValue("200")}, {"备注", ""}},
                                  {{"商品名称", "交换机"}, {"单位", "台"}, {"数量", moneyValue("1")},
                                   {"价格", moneyValue("88")}, {"小计", moneyValue("88")}, {"备注", "保修1年"}}});
    QList<ReportVariable> quoteVars = Common;
    quoteVars << ReportVariable{"用料金额", "288.00"} << ReportVariable{"其它金额", "12.00"}
              << ReportVariable{"报价总额", "300.00"} << ReportVariable{"报价时间", "2026-03-01"}
              << ReportVariable{"操作员姓名", "张三"};
    // A configuration: its nineteen part columns, two of them chosen.
    QStringList configColumns = {"自动编号", "日期", "状态", "型号", "报价员工名", "联系电话", "价格", "数量", "特点",
                                 "CPU", "主板", "内存", "显卡", "声卡", "硬盘", "网卡", "MODEM", "软驱", "显示器",
                                 "光驱", "机箱", "电源", "键盘", "鼠标", "音箱", "打印机", "办公设备", "其它"};
    // The row starts with the chosen parts and their texts; the part prices follow in the loop,
    // which is why neither this hash nor the column list is const. 价格 is for one machine: 2 at
    // 3099.99 make the 6199.98 of 合计总金额.
    QHash<QString, QVariant> config = {{"自动编号", 7}, {"日期", "2026-03-01"}, {"状态", "报价"}, {"型号", "顺发商行"},
                                       {"报价员工名", "李四"}, {"联系电话", "13800138000"}, {"价格", moneyValue("3099.99")},
                                       {"数量", 2}, {"特点", "办公主机"}, {"CPU", "i5-13400"}, {"办公设备", "扫描仪"}};
    // The price columns are numbered in the order of the part columns, from CPU as 1 to 其它 as 19.
    // Prices 1 and 18 therefore belong to CPU and 办公设备, the two parts the row names. Moving or
    // adding a part column shifts the numbers, and the count of 19 must follow.
    for (int n = 1; n <= 19; ++n) {
        configColumns << QStringLiteral("价格%1").arg(n);
        // Parts that were not chosen get a price of 0 and not an empty value, so the row has a
        // number in each price column.
        config.insert(QStringLiteral("价格%1").arg(n), moneyValue(n == 1 ? "1299.99" : n == 18 ? "1000" : "0"));
    }
    const auto configRow = rows(configColumns, {config});
    QList<ReportVariable> configVars = Common;
    configVars << ReportVariable{"合计总金额", "6199.98"};
    // A project job with one follow-up, and the website projects.
    const auto job = rows({"单号", "客户", "联系", "项目", "需求", "进度", "跟进意见"},
                          {{{"单号", "701202603010001"}, {"客户", "顺发商行"}, {"联系", "13800138000"},
                            {"项目", "门店网络"}, {"需求", "十个信息点"}, {"进度", "布线中"}, {"跟进意见", ""}}});
    // The follow-ups are a second dataset beside the job itself. 跟进日期 exists both as a column here
    // and as a variable below, where it is only a dash.
    const auto followUps = rows({"跟进日期", "跟进人", "跟进", "下次日期"},
                                {{{"跟进日期", "2026-03-01"}, {"跟进人", "王五"}, {"跟进", "电话沟通"},
                                  {"下次日期", "2026-03-05"}}});
    QList<ReportVariable> jobVars = Common;
    // Eleven details of the job that are not yet known are all set to a dash, which keeps the
    // template's names for them bound.
    for (const char *v : {"客户联系人", "规定到期时间", "接单人员", "接单日期", "移交人员", "移交部门", "移交日期",
                          "结单人员", "结单日期", "跟进人员", "跟进日期"})
        jobVars << ReportVariable{QString::fromUtf8(v), QStringLiteral("-")};
    jobVars << ReportVariable{"标题", "宏图电脑商务工程跟进单"};
    // Bound as 商务工程资料, the name the job above uses as well, but with other columns. The two
    // templates cannot exchange their data although the dataset name is the same.
    const auto webProjects = rows({"单号", "公司", "联系人", "电话", "项目", "开始日期", "到期日期", "域名", "进度"},
                                  {{{"单号", "801202603010001"}, {"公司", "东方商行"}, {"联系人", "王经理"},
                                    {"电话", "8802"}, {"项目", "域名注册"}, {"开始日期", "2026-03-01"},
                                    {"到期日期", "2027-03-01"}, {"域名", "dongfang.cn"}, {"进度", "已开通"}}});
    // Each entry gives the template, its datasets, its variables and the texts to look for.
    // Amounts are written here as the PDF must show them, with their decimals, sign and commas,
    // and so differ in form from the values handed in. Totals are listed beside single amounts,
    // because a sum made by the template is right only if its rows were all read. Texts with no
    // value behind them, such as the words beside a signature, come from the template itself.
    return {
        {"商品进货单", receiptData, receiptVars,
         {"宏图电脑采购单", "宏达文具厂", "J01202603010001", "螺丝刀", "激光打印机", "24.00", "99999899.00",
          "99999923.00", "1000001.99", "￥99,999,923.00", "供货商签字"}},
        {"采购商品序列号条码", receiptData, receiptVars, {"宏图电脑采购商品序列号条码明细表", "SN20260001", "激光打印机"}},
        {"采购订单", {{"采购订单", order}}, orderVars,
         {"宏图电脑采购订单", "D01202603010001", "宏达文具厂", "螺丝刀", "17.50", "￥17.50", "月结", "加急"}},
        {"供货商资料明细表-所有", {{"供货商明细记录", suppliers}}, supplierVars, {"宏图电脑供货商资料明细表", "宏达文具厂", "王五"}},
        {"供货商返修资料", {{"供货商明细记录", suppliers}}, supplierVars, {"宏达文具厂", "返修周期七天"}},
        {"供货商资料明细表-单条", {{"供货商明细记录", suppliers}}, supplierVars, {"宏达文具厂", "广州市天河区"}},
        {"商品报价表", productData, Common, {"宏图电脑商品报价表", "螺丝刀", "3.50", "3.20"}},
        {"商品明细表", productData, Common, {"宏图电脑商品明细表", "6900001", "螺丝刀", "120"}},
        {"客户明细报表", {{"客户明细记录", customers}}, customerVars, {"资料明细报表", "顺发商行", "赵六"}},
        {"商品销售汇总报表", {{"商品销售汇总", productSums}}, reportVars, {"宏图电脑销售汇总报表", "鼠标", "99999999.00", "主仓"}},
        {"客户销售商品明细报表", {{"客户销售明细", saleLines}}, reportVars, {"X01202603010001", "鼠标", "75.00", "67.50"}},
        {"销售明细利润分析", {{"销售明细分析", profitLines}}, reportVars, {"X01202603010001", "鼠标", "60.00", "15.00"}},
        {"客户销售汇总报表", {{"客户销售汇总", customerSums}}, reportVars, {"顺发商行", "99999999.00", "11111101.00"}},
        {"销售明细分析", {{"销售明细分析", billList}}, reportVars, {"X01202603010001", "顺发商行", "99999989.00"}},
        {"业务员销售汇总报表", {{"业务员销售汇总", salespersonSums}}, reportVars, {"销售一部", "李明", "88888888.00"}},
        {"仓库销售汇总分析", {{"仓库汇总", warehouseSums}}, reportVars, {"主仓", "99999999.00", "11111101.00"}},
        {"销售小票", saleData, saleVars, {"宏图电脑", "X01202603010001", "鼠标", "75.00", "￥1,300.00"}},
        {"商品销售单1", saleData, saleVars, saleBill},
        {"商品销售单2", saleData, saleVars, saleBill + QStringList{"690123"}},
        {"商品销售单3", saleData, saleVars, {"宏图电脑商品销售单", "鼠标", "1234.50", "1309.50", "￥1,300.00"}},
        {"商品销售单-税", saleData, saleVars, saleBill + QStringList{"13%"}},
        {"销售商品序列号条码", saleData, saleVars, {"宏图电脑销售商品序列号条码明细表", "SN20260001"}},
        {"客户发货报表", saleData, saleVars, {"宏图电脑发货单", "顺发商行", "鼠标", "键盘", "收货人签字"}},
        {"销售订单-普通", {{"POS销售", saleOrder}}, saleOrderVars, {"宏图电脑销售订单", "KH-778", "显示器", "3996.00", "￥3,996.00"}},
        {"销售订单-A4", {{"POS销售", saleOrder}}, saleOrderVars, {"宏图电脑销售订单", "KH-778", "显示器", "3996.00"}},
        {"销售进货需求订单", {{"POS销售", saleOrder}}, saleOrderVars, {"宏图电脑销售进货需求单", "显示器", "10"}},
        {"员工资料报填表", {{"员工详细资料", employees}}, employeeVars,
         {"宏图电脑员工资料报填表", "孙七", "1990-05-01", "110101199005011234", "销售部", "3500.00", "深圳市南山区"}},
        {"产品报溢报损单", {{"产品报溢报损明细", stockLines}}, lossVars,
         {"宏图电脑商品报损单", "报损", "二号库", "螺丝", "999999.99", "99999899.00", "￥99,999,953.00", "受潮"}},
        {"仓库盘点表", {{"仓库盘点明细", countedLines}}, countListVars,
         {"宏图电脑-仓库盘点清单", "二号库", "螺丝", "999999.99", "扳手"}},
        {"仓库盘点明细表", {{"仓库盘点明细", countedLines}}, countSheetVars,
         {"宏图电脑仓库盘点明细表", "G01202612131001", "李四", "999999.99", "99999199.21", "99999169.21",
          "￥99,999,169.21", "年终盘点"}},
        {"仓库调拨单1", {{"商品调货明细", stockLines}}, transferVars,
         {"宏图电脑调仓单", "默认仓库", "二号库", "螺丝", "54.00", "99999899.00", "￥99,999,953.00"}},
        {"仓库进仓单", {{"产品进仓明细", stockLines}}, warehousingVars,
         {"宏图电脑产品进仓单", "王五", "箱", "99999", "999999.99", "￥99,999,953.00"}},
        {"产品拆分单", {{"产品拆分明细", stockLines}}, splitVars,
         {"宏图电脑商品拆分单", "整箱螺丝", "螺丝", "99999899.00", "￥99,999,953.00"}},
        {"员工计件工序明细表", {{"计件工序明细", processes}}, Common, {"宏图电脑计件工序明细表", "主板安装", "ZBAZ", "2.50"}},
        {"员工工资详细报表", {{"工资生成资料", payroll}, {"计件工资明细", pieceWork}}, payrollVars,
         {"宏图电脑2026年11月员工工资表", "李小明", "12558.83", "14558.83"}},
        {"员工计件工资明细报表", {{"工资生成资料", payroll}, {"计件工资明细", pieceWork}}, payrollVars,
         {"宏图电脑2026年11月员工计件工资明细", "缝边", "0.1250", "4.50"}},
        {"员工工资银行转账", {{"工资生成资料", payroll}, {"计件工资明细", pieceWork}}, payrollVars,
         {"员工工资银行转账表", "6222020200112345678", "14558.83"}},
        {"员工计工工资明细", wageLists, wageVars, {"宏图电脑员工计天/计时/加班工资明细", "加班", "70.00", "￥70.00"}},
        {"员工计件工资明细", wageLists, wageVars, {"宏图电脑员工计件工资明细", "缝边", "4.50"}},
        {"员工计罚工资明细", wageLists, wageVars, {"宏图电脑员工扣罚工资明细", "扣日工资", "200.00"}},
        {"员工计奖工资明细", wageLists, wageVars, {"宏图电脑员工奖励工资明细", "全勤", "50.00"}},
        {"报障派单", {}, repairSlipVars, {"宏图电脑维修报障派单", "B01202603010001", "顺发商行", "开机无显示"}},
        {"报障回执", {}, repairSlipVars, {"B01202603010001", "顺发商行", "凭本回执取机"}},
        {"维护单据1", {}, repairBillVars, {"宏图电脑维修结算单", "W01202603010001", "更换内存条", "￥948.00"}},
        {"维护单据", {{"维护配件", repairParts}}, repairBillVars,
         {"宏图电脑维修结算单", "内存条 DDR4", "399.00", "798.00", "￥948.00", "陈师傅"}},
        {"新装电脑保修卡", {{"新购机资料", brandPcs}}, brandPcVars, {"宏图电脑电脑保修卡", "顺发商行", "一年"}},
        {"新装电脑登记资料", {{"新购机资料", brandPcs}}, brandPcVars, {"资料登记卡", "4,999.00", "送键盘"}},
        {"新装电脑明细资料", {{"新购机资料", brandPcs}}, brandPcVars, {"宏图电脑购新机资料明细", "品牌台式机", "4999.00"}},
        {"商品采购退货单", {{"进货明细", returnLines}, {"序列号明细", serials}}, purchaseReturnVars,
         {"宏图电脑采购退货单", "宏达文具厂", "二号库", "螺丝", "99999899.00", "￥99,999,953.00"}},
        {"商品销售退货单", {{"退货明细", returnLines}, {"序列号明细", serials}}, salesReturnVars,
         {"宏图电脑销售退货单", "顺发商行", "一号库", "X01202602011001", "99999899.00", "￥99,999,953.00"}},
        {"产品配方表", {{"产品配方明细", recipeLines}, {"产品图像", rows({"pic"}, {})}}, recipeVars,
         {"宏图家具成品配方单", "桌面", "木板", "99999899.00", "10.5", "37.5"}},
        {"生产用料预算表", {{"预算明细数据", budgetLines}}, budgetVars,
         {"宏图家具生产预算单", "桌子", "木板", "105", "99999899.00", "桌子配方"}},
        {"生产流水单", {{"生产管理用料", productionLines}, {"生产管理记录", productionList}}, productionVars,
         {"宏图家具生产记录单", "十二月桌子", "生产部", "10.2", "99999899.00", "29.1"}},
        {"仓库领料单", {{"领料明细", stockLines}}, requisitionVars,
         {"宏图电脑领料单", "生产部", "王五", "99999899.00", "￥99,999,953.00"}},
        {"仓库退料单", {{"退料明细", stockLines}}, materialReturnVars,
         {"宏图电脑退料单", "生产部", "王五", "99999899.00", "￥99,999,953.00"}},
        {"产品组装单", {{"产品组装明细", stockLines}}, assemblyVars,
         {"宏图电脑商品装配单", "书桌", "螺丝", "99999899.00", "99,999,953.00"}},
        {"收款明细表", {{"收款明细", settled}}, receiptSlipVars,
         {"应收款明细", "顺发商行", "销售未收款项", "99999799.00", "120.50", "￥99,999,919.50", "签收"}},
        {"付款明细表", {{"付款明细", settled}}, paymentSlipVars,
         {"应付款明细", "宏达文具厂", "银行存款", "99999799.00", "供货商签收"}},
        {"转账凭证", {}, bankTransferVars, {"Z01202603010001", "工商银行", "存入营业款"}},
        {"现金流量常用报表", {{"现金流量资料", cashFlow}}, cashVars, {"顺发商行货款", "99999899.00", "120.50"}},
        {"现金结算报表", {{"现金流量资料", cashFlow}}, cashVars, {"宏达文具厂", "99999899.00"}},
        {"账户点算报表", {{"账户资料", accounts}}, countVars, {"6222020200112233", "1234.50", "-0.50"}},
        {"欠付款汇总表-客户", {{"欠付款结算明细", openBills}}, openVars, {"顺发商行", "99999799.00"}},
        {"欠付款汇总表-供应商", {{"欠付款结算明细", openBills}}, openVars, {"宏达文具厂", "99999799.00"}},
        {"供货商退货收款表", {{"收款明细", settled}}, returnInVars, {"供货商退货收款凭证", "宏达文具厂", "99999799.00"}},
        {"客户退货付款表", {{"付款明细", settled}}, returnOutVars, {"退货付款凭证", "顺发商行", "银行存款"}},
        {"客户预付款", {}, prepaidVars, {"预付款凭证", "顺发商行", "99999899.00"}},
        {"客户预付款退款", {}, prepaidVars, {"顺发商行", "99999899.00"}},
        {"客户对账明细", {{"客户对账明细", statement}}, statementVars, {"对账明细报表", "顺发商行", "99999799.00"}},
        {"挂账存档凭证", {{"挂账资料", onAccount}}, onAccountVars, {"挂账凭证", "顺发商行", "99999899.00"}},
        {"客户挂账明细报表", {{"客户挂账明细", onAccount}}, onAccountListVars, {"挂账明细", "其它借出", "99999899.00"}},
        {"业务报价单", {{"业务报价资料", quoteHeader}, {"业务报价明细资料", quoteLines}}, quoteVars,
         {"业务报价单", "机房改造", "交换机", "288.00", "300.00"}},
        {"业务报价单-不带统计", {{"业务报价资料", quoteHeader}, {"业务报价明细资料", quoteLines}}, quoteVars,
         {"业务报价单", "机房改造", "交换机", "300.00"}},
        {"组装电脑报价单", {{"电脑报价资料", configRow}}, configVars, {"组装电脑报价单", "扫描仪", "1299.99", "6199.98"}},
        {"组装电脑询价单", {{"电脑报价资料", configRow}}, configVars, {"组装电脑询价单", "i5-13400"}},
        {"商务工程分配单", {{"商务工程资料", job}, {"工程跟进资料", followUps}}, jobVars,
         {"宏图电脑商务工程跟进单", "十个信息点", "电话沟通"}},
        {"商务项目客户数据", {{"商务工程资料", webProjects}}, Common, {"软件网站项目资料", "dongfang.cn"}},
    };
}

}  // namespace

// One test compares the names of the files with the names of the cases, the other prints each
// case. A new template needs an entry in cases(), or a name in the list of those checked
// elsewhere.
class PrintTemplatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every template file in the folder is one a screen prints, and none is missing.
    void everyPrintHasATemplate()
    {
        // Filled from the folder, with the four characters of the extension cut off, so that the
        // names compare with Case::name.
        QStringList shipped;
        for (const QString &f : QDir(templatesDir()).entryList({QStringLiteral("*.apt")}, QDir::Files))
            shipped << f.chopped(4);
        QStringList expected;
        for (const Case &c : cases())
            expected << c.name;
        // Checked by their screens' tests against the print job the screen
        // really hands over (TAVK_VERIFY_SHIPPED_TEMPLATE) instead of a case here.
        expected << "Pos销售单1" << "Pos销售单2" << "VIP积分换领回执" << "会员积分明细" << "业务跟进资料" << "报障派单-空白"
                 << "维护单据存档" << "维护资料明细表" << "维护送修回执" << "返修客户回执";
        // A name belongs either here or in cases(), not in both: it would stand twice in the
        // expected list while the folder holds the file once, and the comparison would fail.
        expected << "库存汇总表" << "库存分仓明细表" << "分仓库存汇总表" << "库存报警明细表" << "商品流动明细表" << "财务业务汇总表";
        expected << "客户欠款明细" << "供应商未付款明细" << "客户已结算明细" << "供应商结账汇总" << "开支收入明细报表" << "开支收入汇总报表";
        // Two names in this group differ only in the case of their letters, POS and Pos in front
        // of 销售明细小票. They are separate templates, and the comparison below tells them apart.
        expected << "销售明细结算分析" << "销售订单明细表" << "销售订单一览表" << "POS销售明细小票" << "POS销售数据流水" << "Pos销售明细表"
                 << "Pos销售明细小票";
        expected << "企业销售单" << "企业销售单1" << "重量计算表";
        expected << "采购数据汇总分析" << "采购商品明细数据" << "采购商品数据汇总" << "采购明细数据分析" << "采购订单一览表"
                 << "采购订单明细表" << "供应商采购销售分析报表";
        // The folder's listing and the hand-written names come in different orders, and lists are
        // compared place by place. Sorting both by the same rule leaves only real differences, a
        // missing, surplus or misspelt name.
        shipped.sort();
        expected.sort();
        QCOMPARE(shipped, expected);
    }

    // Each template names only what its screen hands over, and its PDF shows
    // the bill's texts and totals, long amounts whole.
    void templatesRenderWithTheScreensData()
    {
        // TAVK_KEEP_PRINTS names a folder to keep the PDFs in, for looking at them.
        const QString out = qEnvironmentVariableIsSet("TAVK_KEEP_PRINTS") ? qEnvironmentVariable("TAVK_KEEP_PRINTS")
                                                                          : test::tempDir() + QStringLiteral("/shipped");
        // Creates the parent folders too and accepts a folder that already exists, so
        // TAVK_KEEP_PRINTS may name a new one or one from an earlier run.
        QDir().mkpath(out);
        QImage probe(1, 1, QImage::Format_Mono);
        // The image takes its resolution in dots per metre, so 600 dots to the inch are divided by
        // 0.0254, which gives 23622 when rounded.
        probe.setDotsPerMeterX(qRound(600 / 0.0254));
        for (const Case &c : cases()) {
            // A new engine for each case: a dataset or variable left from the case before could
            // otherwise hide a name that this screen does not hand over. The fake device stands in
            // for a printer, and the callback ignores what it is told.
            ReportEngine engine(std::make_shared<FakePrintDevice>(), [](const QString &, const QString &) {});
            engine.loadFromFile(templatesDir() + QLatin1Char('/') + c.name + QStringLiteral(".apt"));
            // The engine takes the rows first and the name second, the reverse of the order in
            // which the cases write them.
            for (const ReportDataset &d : c.datasets)
                engine.addDataset(d.data, d.name);
            for (const ReportVariable &v : c.variables)
                engine.setVariable(v.name, v.value);
            // Has to come after all datasets and variables were added, since the template's names
            // are checked against what is bound at this moment. The check comes before rendering,
            // so a failure names the unknown expression and not merely a text that is missing.
            const QStringList unknown = unknownReportExpressions(engine.currentTemplate(), engine.bindings());
            QVERIFY2(unknown.isEmpty(), qPrintable(c.name + ": " + unknown.join(", ")));

            // Numbers fit their cells at the type they are set in.
            const ReportDocument doc = engine.render();
            // Matches a text made up of nothing but digits, signs, separators, the yuan sign and
            // the percent sign, such as ￥99,999,923.00 or 13%. Dates written with hyphens match as
            // well and are held to the same width, while an empty text does not match.
            static const QRegularExpression number(QStringLiteral("^[-￥0-9.,%]+$"));
            for (const ReportPage &page : doc.pages)
                for (const PageItem &item : page.items) {
                    // Words may wrap or be long without harm to the bill, so only texts that are
                    // wholly numeric go on to the width check.
                    if (item.kind != ReportItemKind::Text || !number.match(item.text).hasMatch())
                        continue;
                    // 25.4 / 600 turns dots at 600 to the inch into millimetres: 1200 dots are
                    // 50.8 mm. The 600 must stay the same number as in the probe's setting above.
                    const qreal mm = QFontMetricsF(item.font, &probe).horizontalAdvance(item.text) * 25.4 / 600;
                    // The cell's width less 1.2 mm is the limit, so a number in a cell of 20 mm
                    // may take 18.8 mm. The last term lets a text that fits exactly pass in spite
                    // of floating-point rounding.
                    QVERIFY2(mm <= item.rect.width() - 1.2 + 1e-6,
                             qPrintable(QString("%1: %2 is %3 mm in %4 mm").arg(c.name, item.text).arg(mm).arg(item.rect.width())));
                }

            const QString pdf = out + QLatin1Char('/') + c.name + QStringLiteral(".pdf");
            // Written from the same engine and the same bindings as the pages measured above, so
            // both views show the same bill. The file stays in the output folder under the
            // template's name.
            engine.renderToPdf(pdf);
            const QString text = pdfText(pdf);
            // All texts of all pages are joined without a separator, so a text is found on
            // whichever page it was laid out.
            QString laidOut;
            for (const ReportPage &page : doc.pages)
                laidOut += page.texts().join(QString());
            // Latin letters followed by digits come back from pdftotext
            // without the digits (the font's forms for them have no text
            // mapping): those are read from the laid-out pages.
            static const QRegularExpression letterDigit(QStringLiteral("[A-Za-z][-0-9]*[0-9]"));
            // Taken by value, because the text is rewritten below before it is searched for and
            // the case itself is const.
            for (QString s : c.expected) {
                // A letter followed by digits, with hyphens allowed between them, marks a text
                // such as KH-778 or i5-13400. The whole expected text then goes to the laid-out
                // pages, unchanged and with its spaces, and the PDF is not searched for it.
                if (letterDigit.match(s).hasMatch()) {
                    QVERIFY2(laidOut.contains(s), qPrintable(c.name + ": " + s + " not in " + laidOut));
                    continue;
                }
                // Compatibility folding turns full-width forms into plain ones, the yuan sign ￥
                // into ¥ for one, and spaces are dropped. The text from pdfText has to be in the
                // same form for the search to succeed.
                s = s.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
                QVERIFY2(text.contains(s), qPrintable(c.name + ": " + s + " not in " + text));
            }
            // U+2026 is the ellipsis character. None of the values handed over contains one, so
            // its presence in the PDF is taken as a sign that a text was shortened to fit its
            // cell.
            QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(c.name + ": a text was cut: " + text));
        }
    }
};

// The generated .moc file follows because the class with Q_OBJECT is defined in this .cpp file;
// without it the class would have no meta-object code to link.
TAVK_TEST_CLASS(PrintTemplatesTest)
#include "print_templates_test.moc"
