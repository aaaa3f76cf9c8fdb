/*
 * Holds the main window's menus, entries, tool bar buttons and extra screens as constant tables,
 * and turns a row into the conditions for opening its screen. Each table is a function-local
 * static, built on the first call and not changed afterwards, so pointers into it stay valid while
 * the program runs. MainWindow builds its actions from the rows and hands a row to runMenuEntry
 * when an action is triggered. There openingOf gathers the row's rights, administrator message,
 * caption and session setting into a ScreenOpening. findMenuEntry reaches the same rows by item
 * name, which lets one entry run another.
 */
#include "core/shell/menu_table.h"

#include "core/services/session.h"

#include <QHash>

namespace tavk {

namespace {

// Short names for the three ways of showing a screen, so that each table row fits on one line.
constexpr ScreenHow Child = ScreenHow::Child;
constexpr ScreenHow Modal = ScreenHow::Modal;
constexpr ScreenHow Window = ScreenHow::Window;

// Refusal text for the administrator's entries MU12 and MU11. It is kept as UTF-8 bytes and
// becomes a QString only in openingOf.
const char *const kAdmin = "本操作须是系统管理员，操作取消！";
// The wording for k1_12, where the refusal concerns entering the screen.
const char *const kAdminEnter = "本操作须是系统管理员才能进入，操作取消！";

}  // namespace

// The menus in the order in which createMenus makes them, which is also their order on the bar.
// Rows give name, title, parent and the on-bar flag. A name is the key by which entries and
// submenus refer to the menu, so renaming one means changing those rows too, and mWindow is also
// looked up by name in createMenus.
const std::vector<MenuDef> &menuDefs()
{
    // A parent has to come before its children, because createMenus resolves the parent while it
    // walks the list: mReports stands above the six report menus that name it. A menu with false
    // in the last field is built all the same and its entries can be run by item name. Its
    // children also carry false, though the flag is not consulted for a submenu.
    static const std::vector<MenuDef> defs = {
        {"mManage", "管理业务", nullptr, true},
        {"mBasic", "基本资料", nullptr, true},
        {"mTrade", "进销管理", nullptr, true},
        {"mBusiness", "业务管理", nullptr, true},
        {"mWarehouse", "仓库管理", nullptr, false},
        {"mFinance", "财务管理", nullptr, true},
        {"mOther", "其它管理", nullptr, false},
        {"mPayroll", "考勤/工资管理", nullptr, false},
        {"mEnterprise", "企业管理", nullptr, true},
        {"mOffice", "OA办公平台", nullptr, false},
        {"mReports", "报表管理", nullptr, false},
        {"mReportsPos", "POS业务报表", "mReports", false},
        {"mReportsPurchase", "采购业务报表", "mReports", false},
        {"mReportsSales", "销售业务报表", "mReports", false},
        {"mReportsStock", "库存管理报表", "mReports", false},
        {"mReportsDebts", "应收应付报表", "mReports", false},
        {"mReportsFinance", "财务管理报表", "mReports", false},
        {"mWindow", "窗口排列", nullptr, true},
        {"mSpecial", "特别功能", nullptr, true},
        {"mHelp", "系统帮助", nullptr, true},
    };
    // Returned by reference, so no caller copies the table.
    return defs;
}

// Every entry of the menus, in display order within its menu. An entry is known to the rest of the
// program by its item name: that name becomes the object name of the action, the key in the
// window's action map and the argument of menuClick. Captions are for display only and may repeat
// or change without breaking a lookup.
const std::vector<MenuEntry> &menuEntries()
{
    using D = MenuDoes;
    using S = MenuSets;
    // Designated initializers must follow the order in which the fields are declared, so a new
    // field goes into its proper place in a row and not simply at the end. Fields left out keep
    // their defaults: a row without a right adds none to the opening. Several rows may open the
    // same class and differ only in what they set first. Tkfskfrm, for example, serves k4_2 with
    // settle mode 3 under right 58 and k4_1 with mode 2 under right 57, so a change to one row has
    // to be weighed against its sibling.
    static const std::vector<MenuEntry> entries = {
        // 管理业务
        {.menu = "mManage", .item = "k1_1", .caption = "新增操作员", .screen = "TLoginChangeFrm", .how = Modal, .sets = S::FormMode, .setValue = 2},
        {.menu = "mManage", .item = "k1_2", .caption = "更换操作员", .how = Modal, .does = D::ChangeOperator},
        {.menu = "mManage", .item = "k1_3", .caption = "修改登陆密码", .screen = "TLoginChangeFrm", .how = Modal, .sets = S::FormMode, .setValue = 1},
        {.menu = "mManage", .item = "k1_4", .caption = "操作员管理", .right = 25, .screen = "Tuserqxfrm", .how = Modal},
        {.menu = "mManage", .item = "k1_10", .caption = "操作日志查询", .right = 43, .screen = "Tuseractionfrm", .how = Child},
        {.menu = "mManage", .item = "k1_5", .caption = "系统备份", .does = D::Backup},
        {.menu = "mManage", .item = "k1_6", .caption = "系统恢复", .does = D::Restore},
        {.menu = "mManage", .item = "k1_9", .caption = "报表设计", .right = 42, .how = Modal, .does = D::ReportDesign},
        {.menu = "mManage", .item = "MenuItem60", .caption = "更换背景图像", .how = Modal, .does = D::ChangeBackground},
        {.menu = "mManage", .item = "MU12", .caption = "企业基本资料设置", .adminOnly = true, .adminMessage = kAdmin, .screen = "TMainfilefrm", .how = Window},
        {.menu = "mManage", .item = "MU11", .caption = "机构使用机器管理", .adminOnly = true, .adminMessage = kAdmin, .screen = "TGgbgfrm", .how = Modal},
        {.menu = "mManage", .item = "k1_12", .caption = "期初建账/删除数据", .adminOnly = true, .adminMessage = kAdminEnter, .screen = "TZQtywfrm", .how = Modal},
        {.menu = "mManage", .item = "k1_13", .caption = "退出系统", .shortcut = "Shift+Esc", .does = D::Exit},

        // 基本资料
        {.menu = "mBasic", .item = "MenuItem52", .caption = "部门资料", .right = 51, .screen = "TDeparfrm", .how = Child},
        {.menu = "mBasic", .item = "MenuItem51", .caption = "雇员资料", .right = 52, .screen = "TEmpfrm", .how = Child},
        {.menu = "mBasic", .item = "k2_3", .caption = "商品资料", .right = 47, .screen = "Tproglfrm", .how = Child},
        {.menu = "mBasic", .item = "k2_5", .caption = "客户资料", .right = 49, .screen = "TCusfrm", .how = Child},
        {.menu = "mBasic", .item = "k2_6", .caption = "供应商资料", .right = 50, .screen = "TProVfrm", .how = Child},
        {.menu = "mBasic", .item = "k2_4", .caption = "常用联系人", .right = 45, .screen = "TPhofrm", .how = Child},
        {.menu = "mBasic", .item = "WareLyfrm", .caption = "仓库资料", .right = 54, .screen = "TWarefrm", .how = Modal},
        {.menu = "mBasic", .item = "k2_11", .caption = "账户资料", .right = 55, .screen = "TMBankfrm", .how = Child},
        {.menu = "mBasic", .item = "k2_12", .caption = "会计科目", .right = 56, .screen = "TMSubjectfrm", .how = Modal, .hidden = true},
        {.menu = "mBasic", .item = "k2_13", .caption = "系统参数设置", .right = 45, .screen = "TGdatafrm", .how = Modal, .sets = S::FormMode, .setValue = 1},

        // 进销管理
        {.menu = "mTrade", .item = "k3_9", .caption = "采购订单", .right = 1, .screen = "TPur_DJfrm", .how = Child, .hidden = true},
        {.menu = "mTrade", .item = "k3_10", .caption = "采购进仓", .right = 6, .screen = "TIn_profrm", .how = Modal},
        {.menu = "mTrade", .item = "k3_11", .caption = "采购退货", .right = 26, .screen = "Tinprobackfrm", .how = Modal},
        {.menu = "mTrade", .item = "k3_13", .caption = "采购单查询", .right = 6, .screen = "TYPurfrm", .how = Child},
        {.menu = "mTrade", .item = "MenuItem102", .caption = "现金POS销售", .right = 23, .screen = "TPossellfrm", .how = Child, .shortcut = "F5"},
        {.menu = "mTrade", .item = "k3_3", .caption = "销售订单", .right = 13, .screen = "TSell_Djfrm", .how = Child, .hidden = true},
        {.menu = "mTrade", .item = "k3_4", .caption = "销售出仓", .right = 18, .screen = "TSell_frm", .how = Modal, .does = D::SalesOut},
        {.menu = "mTrade", .item = "k3_6", .caption = "销售退货", .right = 31, .screen = "TSellbackfrm", .how = Modal},
        {.menu = "mTrade", .item = "k3_7", .caption = "销售单查询", .right = 13, .screen = "TYSellfrm", .how = Child},
        {.menu = "mTrade", .item = "k3_15", .caption = "进销商品查询", .right = 208, .screen = "TPinoutfrm", .how = Child},

        // 业务管理
        {.menu = "mBusiness", .item = "k6_1", .caption = "组装DIY报价", .right = 141, .screen = "TZComputerfrm", .how = Child},
        {.menu = "mBusiness", .item = "k6_4", .caption = "报障维护管理", .right = 142, .screen = "TZServicefrm", .how = Child},
        {.menu = "mBusiness", .item = "k6_6", .caption = "商品返修业务", .right = 148, .screen = "TZGobackfrm", .how = Child},
        {.menu = "mBusiness", .item = "MenuItem71", .caption = "业务报价管理", .right = 140, .screen = "TZhcbjfrm", .how = Child},
        {.menu = "mBusiness", .item = "k6_3", .caption = "品牌商品资料库", .right = 147, .screen = "TZNewComfrm", .how = Modal},
        {.menu = "mBusiness", .item = "MenuItem106", .caption = "企业工程档案管理", .right = 138, .screen = "TZswapfrm", .how = Child, .hidden = true},
        {.menu = "mBusiness", .item = "MenuItem1", .caption = "软件网站档案管理", .right = 206, .screen = "Tzkjhlfrm", .how = Child},
        {.menu = "mBusiness", .item = "MenuItem105", .caption = "签约客户管理", .right = 139, .screen = "TZQykffrm", .how = Child, .hidden = true, .disabled = true},
        // The caption ends with a blank, as the navigation screen names it.
        {.menu = "mBusiness", .item = "k6_5", .caption = "客户业务跟进工作 ", .right = 149, .screen = "TZVisitfrm", .how = Child, .hidden = true},
        {.menu = "mBusiness", .item = "k6_8", .caption = "工程部用料统计", .right = 142, .screen = "TZSellfrm", .how = Modal, .hidden = true, .disabled = true},
        {.menu = "mBusiness", .item = "MenuItem55", .caption = "维护资料数据分析", .right = 151, .screen = "TZWhzlcsfrm", .how = Child, .hidden = true},
        {.menu = "mBusiness", .item = "MenuItem5", .caption = "维护配件销售查询", .right = 150, .screen = "TZsellfoundfrm", .how = Child, .hidden = true, .disabled = true},
        {.menu = "mBusiness", .item = "MenuItem77", .caption = "维护利润统计表", .right = 152, .screen = "TZWhlrtjfrm", .how = Child, .hidden = true, .disabled = true},
        {.menu = "mBusiness", .item = "k6_10", .caption = "打印客户标签", .hidden = true, .disabled = true, .does = D::CustomerLabel},

        // 仓库管理 (not on the bar)
        {.menu = "mWarehouse", .item = "MenuItem63", .caption = "仓库盘点", .right = 61, .screen = "TWareGLfrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem58", .caption = "产品进仓", .right = 82, .screen = "TInWarefrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem56", .caption = "仓库领料", .right = 66, .screen = "TLoanprofrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem57", .caption = "仓库退料", .right = 72, .screen = "Tcktlfrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem59", .caption = "仓库调拨", .right = 77, .screen = "TPurTrunfrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem46", .caption = "报溢报损", .right = 203, .screen = "TWarebmlyfrm", .how = Child},
        {.menu = "mWarehouse", .item = "kck_8", .caption = "产品拆分", .right = 214, .screen = "TSellPF_frm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem90", .caption = "产品装配", .right = 218, .screen = "TYsellpffrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem29", .caption = "盘点机采集录入", .right = 62, .screen = "TYfckcmxfrm", .how = Child},
        {.menu = "mWarehouse", .item = "MenuItem11", .caption = "产品异常查询", .right = 11, .screen = "TZQykffrm", .how = Child, .sets = S::AnomalyShopIsShop},

        // 财务管理
        {.menu = "mFinance", .item = "k4_6", .caption = "借贷欠款查询", .right = 87, .screen = "TMLoanfrm", .how = Child},
        {.menu = "mFinance", .item = "MenuItem89", .caption = "客户挂账", .right = 89, .screen = "TKfgzfrm", .how = Child, .hidden = true},
        {.menu = "mFinance", .item = "k4_3", .caption = "外部借贷", .right = 94, .screen = "TMLoanworkfrm", .how = Modal, .hidden = true},
        {.menu = "mFinance", .item = "k4_2", .caption = "采购付款业务", .right = 58, .screen = "Tkfskfrm", .how = Modal, .sets = S::SettleMode, .setValue = 3},
        {.menu = "mFinance", .item = "MenuItem112", .caption = "采购退货收款", .right = 57, .screen = "TThsfkfrm", .how = Modal, .sets = S::ReturnSettleKind, .setValue = 2},
        {.menu = "mFinance", .item = "k4_1", .caption = "销售收款业务", .right = 57, .screen = "Tkfskfrm", .how = Modal, .sets = S::SettleMode, .setValue = 2},
        {.menu = "mFinance", .item = "MenuItem113", .caption = "销售退货付款", .right = 58, .screen = "TThsfkfrm", .how = Modal, .sets = S::ReturnSettleKind, .setValue = 3},
        {.menu = "mFinance", .item = "k4_4", .caption = "其它开支", .right = 105, .screen = "TM_inoutfrm", .how = Modal, .sets = S::FormMode, .setValue = 1, .hidden = true},
        {.menu = "mFinance", .item = "k4_5", .caption = "其它收入", .right = 110, .screen = "TM_inoutfrm", .how = Modal, .sets = S::FormMode, .setValue = 2, .hidden = true},
        {.menu = "mFinance", .item = "MenuItem100", .caption = "客户预付款", .right = 115, .screen = "TKfyfkfrm", .how = Modal, .hidden = true},
        {.menu = "mFinance", .item = "k4_7", .caption = "银行转账业务", .right = 122, .screen = "TMTurnbankfrm", .how = Modal, .hidden = true},
        {.menu = "mFinance", .item = "MenuItem101", .caption = "客户来往对账", .right = 120, .screen = "TKfdzfrm", .how = Child, .hidden = true},
        {.menu = "mFinance", .item = "k4_9", .caption = "业务审核/反审核管理", .right = 44, .screen = "TMskfrm", .how = Child, .hidden = true},
        {.menu = "mFinance", .item = "MenuItem88", .caption = "资金变动/流水明细", .right = 59, .screen = "TMCashfrm", .how = Child, .hidden = true},

        // 其它管理 (not on the bar)
        {.menu = "mOther", .item = "MenuItem54", .caption = "工种分类", .right = 53, .screen = "TGgbgfrm", .how = Modal, .sets = S::FormMode, .setValue = 1},
        {.menu = "mOther", .item = "MenuItem72", .caption = "商品序列号管理", .right = 209, .screen = "Txlhjlfrm", .how = Modal, .sets = S::FormMode, .setValue = 3},
        {.menu = "mOther", .item = "k2_2", .caption = "会员积分系统管理", .right = 207, .screen = "TZCusPZfrm", .how = Modal},

        // 考勤/工资管理 (not on the bar)
        {.menu = "mPayroll", .item = "k9_1", .caption = "上下班制度管理", .right = 129, .screen = "TWorktimefrm", .how = Modal, .disabled = true},
        {.menu = "mPayroll", .item = "k9_2", .caption = "考勤业务管理", .right = 130, .screen = "TJjgzfrm", .how = Modal, .disabled = true},
        {.menu = "mPayroll", .item = "MenuItem99", .caption = "工资项目分类", .right = 131, .screen = "TGzflfrm", .how = Window},
        {.menu = "mPayroll", .item = "MenuItem94", .caption = "员工考勤/工资输入", .right = 132, .screen = "TJjsjfrm", .how = Window},
        {.menu = "mPayroll", .item = "MenuItem69", .caption = "雇员出勤报表", .right = 133, .screen = "TYgycqfrm", .how = Child},
        {.menu = "mPayroll", .item = "MenuItem95", .caption = "生成工资表报表", .right = 134, .screen = "TYgzbfrm", .how = Child},
        {.menu = "mPayroll", .item = "MenuItem13", .caption = "员工计件汇总分析", .right = 134, .screen = "TYyfkyzbfrm", .how = Child},

        // 企业管理
        {.menu = "mEnterprise", .item = "MenuItem78", .caption = "生产用料配方", .right = 201, .screen = "TCppffrm", .how = Child},
        {.menu = "mEnterprise", .item = "MenuItem79", .caption = "生产用料预算", .right = 202, .screen = "Tscpljsfrm", .how = Child},
        {.menu = "mEnterprise", .item = "MenuItem84", .caption = "生产管理系统", .right = 208, .screen = "Tgcgllsfrm", .how = Child},
        {.menu = "mEnterprise", .item = "MenuItem91", .caption = "产品加工回收系统", .right = 206, .screen = "TGfbhsfrm", .how = Child, .hidden = true, .disabled = true},

        // OA办公平台 (not on the bar)
        {.menu = "mOffice", .item = "MenuItem73", .caption = "日常管理", .right = 135, .screen = "TZNotefrm", .how = Child},
        {.menu = "mOffice", .item = "MenuItem74", .caption = "日常公告", .screen = "TGGfrm", .how = Child},
        {.menu = "mOffice", .item = "MenuItem75", .caption = "投递意见", .screen = "TYJfrm", .how = Modal},
        {.menu = "mOffice", .item = "MenuItem103", .caption = "文件档案库", .right = 227, .screen = "TComIdfrm", .how = Child},
        {.menu = "mOffice", .item = "MenuItem76", .caption = "意见箱管理", .right = 137, .screen = "TZGetProfrm", .how = Child},

        // 报表管理 (not on the bar): POS业务报表
        {.menu = "mReportsPos", .item = "MenuItem3", .caption = "Pos业务流水报表", .right = 172, .screen = "TXposlsfrm", .how = Child},
        {.menu = "mReportsPos", .item = "MenuItem98", .caption = "Pos商品销售明细分析", .right = 172, .screen = "Tposmxfrm", .how = Child},
        {.menu = "mReportsPos", .item = "MenuItem4", .caption = "POS商品销售统计分析", .right = 172, .screen = "TXposprotjfrm", .how = Child},
        {.menu = "mReportsPos", .item = "MenuItem110", .caption = "会员积分查询明细报表", .right = 172, .screen = "TYhyzfcsfrm", .how = Child},
        // 采购业务报表
        {.menu = "mReportsPurchase", .item = "MenuItem36", .caption = "采购订单一览表", .right = 156, .screen = "TYckxsmxfrm", .how = Child},
        {.menu = "mReportsPurchase", .item = "MenuItem40", .caption = "采购订单明细分析", .right = 156, .screen = "TYwrxsmxfrm", .how = Child, .sets = S::FormMode, .setValue = -1},
        {.menu = "mReportsPurchase", .item = "MenuItem39", .caption = "采购业务明细分析", .right = 156, .screen = "Tghscgfxfrm", .how = Child},
        {.menu = "mReportsPurchase", .item = "MenuItem31", .caption = "采购商品明细分析", .right = 156, .screen = "TYjhghsmxfrm", .how = Child},
        {.menu = "mReportsPurchase", .item = "MenuItem37", .caption = "供应商采购销售数据分析", .right = 156, .right2 = 234, .screen = "Tspcgxsfrm", .how = Child},
        {.menu = "mReportsPurchase", .item = "MenuItem30", .caption = "供应商采购数据汇总分析", .right = 156, .screen = "TYjhghshzfrm", .how = Child},
        {.menu = "mReportsPurchase", .item = "MenuItem32", .caption = "商品采购数据汇总分析", .right = 156, .screen = "Tspcghzbbfrm", .how = Child},
        // 销售业务报表
        {.menu = "mReportsSales", .item = "MenuItem18", .caption = "销售订单一览表", .right = 170, .screen = "TYxsdjhzfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem70", .caption = "销售订单明细分析", .right = 170, .screen = "TGzlcfrm", .how = Child, .sets = S::FormMode, .setValue = -1},
        {.menu = "mReportsSales", .item = "MenuItem7", .caption = "销售业务明细分析", .right = 170, .screen = "TYkfxshmxfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem66", .caption = "销售商品明细分析", .right = 170, .screen = "Tkfspxsmxfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem22", .caption = "商品销售利润分析", .right = 170, .screen = "Tckxslrmsbfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem8", .caption = "商品销售数据汇总分析", .right = 170, .screen = "TYspxshzfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem6", .caption = "客户销售数据汇总分析", .right = 170, .screen = "TYkfxshzbfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem12", .caption = "仓库销售数据汇总分析", .right = 170, .screen = "TYckxshzfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem10", .caption = "业务员销售数据汇总分析", .right = 170, .screen = "TYwrxshzfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem14", .caption = "销售明细数据收款分析", .right = 170, .screen = "TYsxmlhzfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem9", .caption = "销售退货商品明细分析", .right = 170, .screen = "TYspxsmxfrm", .how = Child},
        {.menu = "mReportsSales", .item = "MenuItem19", .caption = "销售、退货综合统计报表", .right = 170, .screen = "TYxsndhzfrm", .how = Child},
        // 库存管理报表
        {.menu = "mReportsStock", .item = "MenuItem43", .caption = "库存商品汇总报表", .right = 171, .screen = "TYkchzfrm", .how = Child},
        {.menu = "mReportsStock", .item = "MenuItem44", .caption = "库存商品分仓明细报表", .right = 171, .screen = "TYkcmxfrm", .how = Child},
        {.menu = "mReportsStock", .item = "MenuItem45", .caption = "分仓库存汇总报表", .right = 171, .screen = "TYfckchzfrm", .how = Child},
        {.menu = "mReportsStock", .item = "MenuItem48", .caption = "库存变动/商品流通明细分析", .right = 171, .screen = "TYkcldhw", .how = Child},
        {.menu = "mReportsStock", .item = "MenuItem47", .caption = "总机构库存报警/上限下限", .right = 171, .right2 = 234, .screen = "TYkcbjhzfrm", .how = Child},
        // 应收应付报表
        {.menu = "mReportsDebts", .item = "MenuItem23", .caption = "供应商未付款统计", .right = 173, .screen = "TYjhwffrm", .how = Child, .sets = S::FormMode, .setValue = -1},
        {.menu = "mReportsDebts", .item = "MenuItem107", .caption = "供应商已结算明细分析", .right = 173, .screen = "TYgysfkmxfrm", .how = Child},
        {.menu = "mReportsDebts", .item = "MenuItem20", .caption = "客户未收款统计", .right = 173, .screen = "TYxswskfrm", .how = Child, .sets = S::FormMode, .setValue = -1},
        {.menu = "mReportsDebts", .item = "MenuItem67", .caption = "客户已结算明细分析", .right = 173, .screen = "TYkfjzfkmxfrm", .how = Child},
        {.menu = "mReportsDebts", .item = "MenuItem15", .caption = "应收应付汇总报表", .right = 194, .screen = "TYysyffrm", .how = Child, .disabled = true},
        {.menu = "mReportsDebts", .item = "MenuItem24", .caption = "借出业务未收款统计", .right = 195, .screen = "TYjcwsfrm", .how = Child, .disabled = true},
        {.menu = "mReportsDebts", .item = "MenuItem25", .caption = "借入业务未付款统计", .right = 196, .screen = "TYjrwfkfrm", .how = Child, .disabled = true},
        // 财务管理报表
        {.menu = "mReportsFinance", .item = "MenuItem96", .caption = "其它收支汇总统计", .right = 174, .screen = "TYkzhzfrm", .how = Child},
        {.menu = "mReportsFinance", .item = "MenuItem93", .caption = "其它收支明细报表", .right = 174, .screen = "TYkzmxfrm", .how = Child},
        {.menu = "mReportsFinance", .item = "MenuItem65", .caption = "业务/财务总结报表", .screen = "TYywzjfrm", .how = Child},

        // 特别功能
        {.menu = "mSpecial", .item = "MenuItem64", .caption = "清空数据库", .right = 11, .does = D::ClearDatabase},

        // 系统帮助
        {.menu = "mHelp", .item = "MenuItem62", .caption = "建账流程", .does = D::SetupGuidePage},
        {.menu = "mHelp", .item = "Mzxtw", .caption = "在线提问", .does = D::OnlineQuestion},
        {.menu = "mHelp", .item = "MenuItem27", .caption = "联系我们", .does = D::ContactUs},
    };
    // Callers keep addresses of these rows: the trigger handlers in createMenus capture them and
    // the index of findMenuEntry stores them. The vector must therefore not be made changeable or
    // be returned by value.
    return entries;
}

// The buttons in their order from left to right. They use the same row type as the menu entries
// but name no menu, since createMenus puts them all on the one tool bar. Hints are used here as
// tool tips.
const std::vector<MenuEntry> &toolBarEntries()
{
    using D = MenuDoes;
    // A button either opens a screen itself or runs a menu entry by name. The second form keeps
    // rights and session settings in one place: toolPos names MenuItem102, so right 23 and the
    // screen class come from that row. The name in runs has to match an existing item exactly,
    // because menuClick returns false for an unknown one and runMenuEntry ignores that result,
    // which would leave the button without effect.
    static const std::vector<MenuEntry> entries = {
        {.item = "b3", .caption = "商品查询", .right = 24, .screen = "Tgndhfrm", .how = Child, .hint = "商品的基本信息管理"},
        {.item = "toolNavBusiness", .caption = "业务管理", .screen = "TMu7frm", .how = Child, .hint = "业务管理导航"},
        {.item = "toolSellOut", .caption = "销售出仓", .does = D::RunEntry, .runs = "k3_4", .hint = "商品出仓开单操作"},
        {.item = "toolNavBasic", .caption = "基本资料", .screen = "TMu4frm", .how = Child, .hint = "进入管理系统所有基本资料"},
        {.item = "toolVisitUs", .caption = "访问我们", .does = D::RunEntry, .runs = "MenuItem27", .hint = "我们欢迎您的大驾光临"},
        // The hint promises F1.
        {.item = "toolHelp", .caption = "操作帮助", .shortcut = "F1", .does = D::RunEntry, .runs = "Mzxtw",
         .hint = "本操作页面在线网上帮助，快捷键 F1\n当你想知道打开页面的操作说明，请按我。"},
        {.item = "toolPos", .caption = "POS销售", .does = D::RunEntry, .runs = "MenuItem102", .hint = "POS现金销售管理"},
        {.item = "toolCustomers", .caption = "客户查询", .does = D::RunEntry, .runs = "k2_5", .hint = "客户信息管理操作"},
        // The navigation pages of the areas whose menus are not on the bar.
        {.item = "toolNavWarehouse", .caption = "仓库管理", .screen = "TMu3frm", .how = Child},
        {.item = "toolNavPurchase", .caption = "采购管理", .screen = "TMu1frm", .how = Child},
        {.item = "toolNavPayroll", .caption = "工资管理", .screen = "TMu5frm", .how = Child},
        {.item = "toolNavFinance", .caption = "财务管理", .screen = "TMu6frm", .how = Child},
        {.item = "toolNavSales", .caption = "销售管理", .screen = "TMu2frm", .how = Child},
        {.item = "b6", .caption = "经营决策", .right = 11, .screen = "TZHhglfrm", .how = Child},
    };
    // Held by address in the button handlers, in the same way as the menu rows.
    return entries;
}

// Screens that no row of the two tables above names, and which therefore have no entry to take a
// kind and a caption from. Each row gives the class, the way it is shown and its caption.
const std::vector<ExtraScreen> &extraScreens()
{
    // TQTJGFRM is the class that MainWindow::openSetupGuide opens. TSellQY_frm is a child window,
    // unlike TSell_frm in row k3_4, which is modal.
    static const std::vector<ExtraScreen> extra = {
        {"TSellQY_frm", ScreenHow::Child, "企业产品销售出仓"},
        {"Tzljsfrm", ScreenHow::Modal, "重量计算功能"},
        {"TQTJGFRM", ScreenHow::Child, "企业如何做好自己的电子化管理"},
        {"Twebshow", ScreenHow::Window, "系统在线页面"},
    };
    // Built once like the other tables, and handed out without a copy.
    return extra;
}

// Finds a row by its item name in either table and gives null for an unknown name, so callers have
// to test the result, as menuClick does. The comparison is exact, upper and lower case included:
// k2_3 is found and K2_3 is not.
const MenuEntry *findMenuEntry(const QString &item)
{
    // The index is filled by the lambda on the first lookup and reused afterwards, so later calls
    // cost one hash access instead of a walk through both tables. It stores pointers, not copies,
    // so the row found is the very one the action handlers hold.
    static const QHash<QString, const MenuEntry *> index = [] {
        QHash<QString, const MenuEntry *> h;
        // Calling menuEntries() here also builds that table if nothing has asked for it yet, so
        // the index does not depend on createMenus having run.
        for (const MenuEntry &e : menuEntries())
            h.insert(QString::fromLatin1(e.item), &e);
        // Inserted second, so a button with the item name of a menu entry would take its place in
        // the index. Names have to stay unique across both tables; that is why the buttons carry
        // names of their own, such as toolSellOut beside k3_4.
        for (const MenuEntry &e : toolBarEntries())
            h.insert(QString::fromLatin1(e.item), &e);
        return h;
    }();
    // The explicit null is the answer for an unknown item.
    return index.value(item, nullptr);
}

// Translates a row into what openScreen needs to know. Nothing is checked and the session is not
// touched here: the rights are only listed and the session change is only stored as a function.
// runMenuEntry uses it for OpenScreen and SalesOut, and the latter then replaces the kind and the
// caption.
ScreenOpening openingOf(const MenuEntry &e)
{
    ScreenOpening o;
    // Zero stands for no right, so it must not enter the list. k1_1 and the navigation pages such
    // as toolNavSales end up with an empty list.
    if (e.right)
        o.rights << e.right;
    // A second right is added behind the first. MenuItem37 gives the list 156, 234, while most
    // rows leave it at one number.
    if (e.right2)
        o.rights << e.right2;
    // The message is filled in only for administrator entries, so the text stays unset for the
    // others. For k1_12 it becomes the text of kAdminEnter.
    if (e.adminOnly)
        o.adminOnlyMessage = QString::fromUtf8(e.adminMessage);
    // The kind is taken from the row and not from the class, so the table decides how an entry's
    // screen appears; MU12, for instance, asks for a Window.
    o.how = e.how;
    // Trimming removes blanks that a caption holds in the table: k6_5 ends with one there, but its
    // opening does not. The caption on the menu itself is left as written.
    o.caption = QString::fromUtf8(e.caption).trimmed();
    const MenuSets sets = e.sets;
    // Copied into a local so that the functions below capture the plain number and hold no
    // reference to the row or to this call.
    const int value = e.setValue;
    // One case for each kind of session setting. There is no default, so a kind added to MenuSets
    // needs a case here; without one the opening would carry no setting and the screen would see
    // whatever value the session held before.
    switch (sets) {
    // setBefore stays empty, and the session keeps its present values.
    case MenuSets::Nothing:
        break;
    // For classes that serve several purposes. TLoginChangeFrm gets 2 from k1_1 and 1 from k1_3,
    // and TM_inoutfrm gets 1 from k4_4 and 2 from k4_5. Negative values occur too: MenuItem40
    // writes -1, so the number has to stay signed.
    case MenuSets::FormMode:
        // The assignment happens when the function is called, not when the opening is built.
        // Building an opening therefore has no side effect.
        o.setBefore = [value] { session().gFormMode = value; };
        break;
    // Kept apart from the form mode in a session field of its own. The rows k4_2 and k4_1 write 3
    // and 2 for the shared class Tkfskfrm.
    case MenuSets::SettleMode:
        o.setBefore = [value] { session().gSettleMode = value; };
        break;
    // The counterpart for returns: MenuItem112 writes 2 and MenuItem113 writes 3, both for
    // TThsfkfrm. Their rights are 57 and 58, so the two rows are not interchangeable.
    case MenuSets::ReturnSettleKind:
        o.setBefore = [value] { session().gReturnSettleKind = value; };
        break;
    // Used by MenuItem11 alone. The row's number plays no part, as the value comes from the
    // session. runMenuEntry looks at the same flag again after the opening to clear stock rows
    // without a warehouse.
    case MenuSets::AnomalyShopIsShop:
        // The shop is read when the function runs, so a change of shop after the opening was built
        // is still picked up. Nothing needs to be captured for that.
        o.setBefore = [] { session().gAnomalyShopId = session().gShopId; };
        break;
    }
    // Returned as a value of its own, so the caller may change it without touching the table, as
    // the SalesOut case does.
    return o;
}

}  // namespace tavk
