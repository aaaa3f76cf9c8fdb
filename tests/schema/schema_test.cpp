// The schema on both engines: the tables and views the screens name, the
// system rows that must ship, the defaults the writers rely on, counters and
// the date functions.
#include "platform/db.h"
#include "platform/money.h"
#include "schema/schema.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QCryptographicHash>
#include <QTest>

using namespace tavk;

namespace {

// Tables and the columns the program names for them, as the schema
// description lists them.
const char *const kTables[][2] = {
    {"操作员", "编号 操作员 密码 代码 停用 dmdl jqyz shopid"},
    {"操作流程", "自动编号 操作员 操作流程 操作时间"},
    {"userchange", "username notetime note bs"},
    {"gyqxmx", "gyno"},
    {"jywjh", "autoid jqname kr bz"},
    {"企业体系", "autoid name shop address phone skqx fkqx wxqx fssellint gxbaostr spzjmint kfgxint spgxint "
                 "gysgxint wareid bankid empid cusid Provid deparid zdtm"},
    {"基本资料", "系统初始 建账日期"},
    {"财_审核", "单号 业务编号 业务时间 说明 金额 操作员 审核 审核人 shopid"},
    {"jdlsb", ""},
    {"showrunning", "showid shopid"},
    {"dlzl", "编号 交流园地"},
    {"sjkname", "账套代码"},
    {"部门资料", "编号 部门名称 所属部门 负责人 部门电话 删除 shopid"},
    {"工作职务", "编号 部门 职务 所属部门 删除"},
    {"工作种类", "编号 部门 工种"},
    {"企业状况", "shopid 名称 账户资金 库存金额 异常金额 应收 应付 借出 借入 库存量 仓库异常 在职员工 客户 供应商 部门 仓库 商品 账户"},
    {"公共数据表", "编号 类别 类别名字 排列编号 删除"},
    {"财_会计科目", "科目编号 科目名称 所属科目 说明 删除 余额方向 对应业务 对应类别"},
    {"图片库", "编号 类别 图片编号 id pic"},
    {"商品资料", "商品编号 品名 规格 类别 产地 单位 条形码 条码助记 进价 平均价 报价 一级价 二级价 贵宾价 报价类别 报价是否 "
                 "下限 上限 散单位 散比例 关联商品 现有库存 件数量 打折 打折量 默认折扣 颜色 码数 wid 保修备注 备注 条码库存 "
                 "TypeID 停用 删除 shopid"},
    {"商品价格", "编号 商品编号 单位 销售价 比例 默认单位"},
    {"商品条码库", "autoid 条形码 商品编号 采购单号 销售单号 完成"},
    {"供货商资料", "编号 名称 拼音助记 联系人 性别 部门 职位 电话 传真 地区 地址 电子联系 简介 账号 停用 shopid"},
    {"仓库资料", "仓库编号 仓库名字 电话 地址 仓管员 删除 shopid"},
    {"仓库库存", "编号 商品编号 仓库编号 数量"},
    {"商品流通表", "编号 单号 商品编号 日期 进出仓 进数量 出数量 类型 价格"},
    {"进货订单主表", "订单号 流水号 客户 开单日期 交货日期 输入日期 订单金额 开单人 付款方式 备注 完成 终止 完成数量 shopid"},
    {"进货订单明细", "自动编号 单号 商品编号 单位编号 数量 商品价格 完成 完成数量"},
    {"进货主表", "进货单号 流水号 进货日期 输入日期 进货商编号 仓库编号 收货人编号 进货票据 订单编号 折扣比例 付款期限 "
                 "进货备注 开单人员 进货金额 折扣金额 shopid"},
    {"进货明细", "单号 商品编号 单位编号 数量 商品价格 订单号"},
    {"进货退货主表", "单号 流水号 编号 退货日期 输入日期 仓号 经手人 操作员 收款期限 金额 备注 shopid"},
    {"进货退货明细", "自动编号 单号 商品编号 单位编号 数量 商品价格 进价 商品备注"},
    {"仓库盘点主表", "盘点单号 流水号 输入日期 盘点日期 盘点仓库 点算员工 开单人员 盈亏金额 更新 备注 shopid"},
    {"仓库盘点明细", "自动编号 单号 商品编号 单位编号 数量 现存数量 平均价"},
    {"产品报损溢主表", "单号 流水号 业务日期 输入日期 损溢类型 所属仓库 所属部门 经办员工 操作员 成本金额 备注 shopid"},
    {"产品报损溢明细", "自动编号 单号 商品编号 单位编号 商品价格 数量"},
    {"仓库调拨主表", "单号 流水号 日期 输入日期 调出仓 调入仓 经手人 开单人 金额 备注 shopid"},
    {"仓库调拨明细", "单号 商品编号 数量 单位编号 商品价格"},
    {"仓库进仓主表", "进仓单号 流水号 进仓日期 输入日期 进仓部门 进仓仓库 送料员 仓管员 操作员 进仓金额 备注 shopid"},
    {"仓库进仓明细", "单号 商品编号 数量 单位编号 商品价格 件数量 件规格 件单位"},
    {"产品拆分主表", "单号 流水号 拆分日期 输入日期 拆分仓库 所属部门 经办员工 操作员 拆分商品 拆分数量 成本价格 拆分金额 备注 shopid"},
    {"产品拆分明细", "单号 商品编号 单位编号 数量 商品价格"},
    {"产品组装主表", "单号 流水号 组装日期 组装仓库 所属部门 经办员工 操作员 组装商品 组装数量 组装金额 成本价格 输入日期 备注 shopid"},
    {"产品组装明细", "单号 商品编号 数量 单位编号 商品价格"},
    {"仓库领料主表", "单号 流水号 业务日期 输入日期 领料部门 领料仓 领料人 经手人 制单人 领料金额 备注 shopid"},
    {"仓库领料明细", "单号 商品编号 数量 单位编号 商品价格"},
    {"仓库退料主表", "单号 流水号 业务日期 输入日期 退料部门 退料仓 退料人 经手人 制单人 退料金额 备注 shopid"},
    {"仓库退料明细", "单号 商品编号 数量 单位编号 商品价格"},
    {"成品配方", "配方编号 流水号 商品编号 配方名称 配制数量 基本成本 工人成本 其它成本 成本总计 单件成本 计件工序 商品图号 "
                 "输入日期 备注 停用 shopid"},
    {"成品配方明细", "自动编号 配方编号 商品编号 数量 实际数量 最新进价 损耗"},
    {"成品计算", "编号 流水号 配方编号 产品编号 生产数量 完成数量 完成 类型 成本总计 图号 客户订单号 输入日期 交付日期 备注 shopid"},
    {"成品计算明细", "编号 单号 商品编号 数量 配方用量 生产数量"},
    {"生产管理主表", "生产单号 流水号 生产项目 生产部门 生产仓 产品号 生产数量 人工成本 其它成本 成本总计 单件成本 录入人员 "
                     "生产日期 输入日期 备注 shopid"},
    {"生产管理明细", "生产单号 商品编号 数量 总数量 最新进价 损耗"},
    {"Quenda_客户资料", "编号 名称 拼音助记 联系人 电话 传真 地址 邮政编号 电邮 QQ号码 身份证号 地区 类别 公私 卡号 卡类 积分 "
                        "预付款 付款 所属业务员 备注 停用 shopid"},
    {"销售订单主表", "订单号 流水号 客户 客户订单号 开单日期 交货日期 输入日期 订单金额 预付款 联系人 电话 传真 地址 业务员 "
                     "开单人 备注 完成 终止 shopid"},
    {"销售订单明细", "自动编号 单号 商品编号 单位编号 数量 商品价格 进价 商品备注 件规格 件数量 件单位 客户订单号 完成 完成数量"},
    {"销售主表", "销售单号 流水号 输入日期 销售日期 客户编号 销售仓库 销售票据 订单编号 销售员 开单人员 折扣比例 税项比例 "
                 "销售总额 折扣金额 应交税金 销售成本 收款方式 收款期限 预付款 贵宾号 联系人 送货电话 送货地址 备注 shopid"},
    {"销售明细", "单号 商品编号 单位编号 数量 商品价格 进价 商品备注 件规格 件数量 件单位 客户订单号"},
    {"销售退货主表", "单号 流水号 编号 退货日期 输入日期 仓号 经手人 操作员 付款期限 金额 备注 shopid"},
    {"销售退货明细", "自动编号 单号 商品编号 单位编号 数量 商品价格 进价 商品备注"},
    {"销售POS主表", "销售单号 流水号 输入日期 销售日期 客户编号 销售仓库 销售总额 折扣比例 折扣金额 实收金额 收款员 机号 结算 备注 shopid"},
    {"销售Pos主表", "销售单号"},
    {"销售pos主表", "销售单号"},
    {"销售pos明细", "单号 商品编号 数量 单位编号 商品价格 进价"},
    {"销售POS明细", "单号"},
    {"pos积分表", "客户编号 积分"},
    {"Quenda_会员积分表", "编号 贵宾号 单号 结算单号 金额 结算日期"},
    {"Quenda_会员积分累计表", "贵宾号 积分"},
    {"pos积分活动表", "编号 品名 数量 单位 积分 停用"},
    {"POS积分换领表", "单号 VIP号 编号 数量 单位 积分 原积分 仓库 操作员 输入日期"},
    {"POS积分变动表", "编号 VIP 客户 类型 说明 积分 日期 操作员"},
    {"会员资料", "编号 月 日 提示 家庭"},
    {"财_客户挂账", "编号 单号 单位编号 业务类别 业务账户 经手人员 借出金额 结算金额 结算 收款期限 输入日期 业务日期 开单人员 备注 shopid"},
    {"财_客户预收", "编号 单号 客户编号 预收金额 预收日期 输入日期 转入账户 经手人员 录入人员 类别 备注"},
    {"财_客户对账表", "单号 客户编号 业务日期 业务编号 借出金额 备注 shopid"},
    {"财_借贷表", "自动编号 单号 单位编号 单位编号1 备注 借款 贷款 类别 项目 业务日期 期限日期 结算金额 结算"},
    {"财_结账主表", "单号 流水号 日期 输入日期 单位 金额 方式 账户 收付 经手人 开单人 备注 shopid"},
    {"财_结算明细", "自动编号 单号 单据号 总金额 本次款项 结算金额"},
    {"财_现金流量表", "自动编号 单号 类别编号 款项类别 款项说明 机号 输入日期 业务日期 操作员编号 操作员 账户 收入金额 支出金额 结算"},
    {"财_账户", "账户编号 账户号码 账户名称 账户说明 金额 删除 shopid"},
    {"财_借贷业务", "编号 单号 借贷类别 业务类别 单位编号 单位名称 业务账户 经手人员 借出金额 借入金额 结算金额 结算 输入日期 "
                    "业务日期 开单人员 备注 shopid"},
    {"财_借贷结算表", "结算单号 借贷单号 输入日期 结算账户 结算金额 结算方式 结算人员"},
    {"财_转账业务", "单号 流水号 转账日期 转出账户 转入账户 金额 经手人 备注"},
    {"财_收支主表", "单号 流水号 收支 日期 金额 方式 来源 票号 经手人 开单员"},
    {"财_收支明细", "编号 单号 类别 部门 说明 金额"},
    {"财_结账记录主表", "结账单号 输入日期 结算人员 收入 支出"},
    {"财_结账记录明细", "结账单号 结算单号"},
    {"财_业务总结", "类别 显示类别 业务名称 借方金额 贷方金额"},
    {"雇员资料", "编号 名字 性别 出生日期 身份证号 籍贯 婚姻状况 学历 联系电话 家庭地址 工作时间 入职时间 部门代码 岗位代码 "
                 "工种代码 离职 离开时间 离开原因 标志 外来 基本工资 特岗补贴 养老补贴 交通补贴 医疗补贴 其它补贴 日薪 时薪 "
                 "加班费 休息天数 工时 银行账户 开户人 工作密码 shopid"},
    {"雇员出勤表", "编号 工号 事由 出勤 归勤"},
    {"雇员出勤工时表", "录入号 日期 工号 部门 类别 工时 录入人员 录入日期"},
    {"计工数据表", "录入单号 输入日期 工作日期 雇员编号 部门 岗位 类别 数量 单位 工资 操作人员"},
    {"计件数据表", "录入单号 输入日期 日期 工号 部门 工序 数量 单件工价 单位1 单位2 操作人员"},
    {"计罚数据表", "录入号 工号 部门 类别 项目 备注 数量 单位 扣罚 扣罚日期 操作人员 输入日期"},
    {"计奖数据表", "录入号 工号 部门 类别 项目 备注 数量 单位 奖励 奖励日期 操作人员 输入日期"},
    {"工序价格", "编号 工序名称 工种代码 计件价格 助记码 停用"},
    {"工资项目表", "编号 类别 奖罚 项目 金额 备注 停用 删除"},
    {"工资分类表", "类别 奖罚 删除"},
    {"工资表", "员工编号 年份 月份 基本工资 特岗补贴 养老补贴 交通补贴 医疗补贴 其它补贴 计件工资 加班工资 奖金 扣发金额 实发金额"},
    {"雇员借货汇总", "员工 商品 结余"},
    {"Quenda_维护资料", "自动编号 报障单号 维护单号 回执单号 服务单位 输入日期 报障日期 完成日期 规定日期 型号品牌 机器编号 本店购买 "
                        "保修期 软件维护 硬件维护 上门 完成 收款 公_私 客户编号 客户名称 联系人 电话 地址 贵宾号 故障原因 解决办法 "
                        "备注 人工收费 配件收费 上门服务费 收款金额 利润 维护员 维护员ID 销售单号 制单人员 shopid"},
    {"Quenda_销售主表", "单号 仓库 客户 金额 输入日期 销售日期 制单人 类型 销售人"},
    {"Quenda_销售明细", "单号 商品编号 数量 单位编号 商品价格 进价 商品备注"},
    {"Quenda_维护利润", "单号 员工 利润 补助 日期 操作员"},
    {"Quenda_业务跟进", "自动编号 业务单号 业务日期 跟进日期 跟进原因 跟进说明 客户名称 联系人 电话 地址 业务员 顾客态度 顾客意见 完成 shopid"},
    {"Quenda_新机记录", "编号 销售单号 回执单号 序号1 序号2 EIC_NO 销售型号 销售金额 销售日期 保修 公司企业 客户编号 联系人 电话 "
                        "邮政编号 地址 销售员 调试员 备注 shopid"},
    {"Quenda_返修管理", "单号 流水号 顾客名称 联系人 电话 地址 保修品名 保修原因 检测原因 数量 销售时间 返修日期 送修日期 返回日期 "
                        "取回日期 输入日期 送修收费 按修部门 接修人员 送修员工 经手人 返修单位 物流 物流单号 完成 shopid"},
    {"Quenda_业务报价主表", "编号 单号 状态 项目 单位编号 联系 联系人 电话 报价日期 输入日期 报价人员 工程费 收费备注 备注 shopid"},
    {"Quenda_业务报价明细", "单号"},
    {"Quenda_配置", "主板 内存 显卡 CPU 声卡 硬盘 网卡 MODEM 办公设备 显示器 软驱 光驱 机箱 电源 键盘 鼠标 音箱 打印机 其它 特点 "
                    "价格1 价格10 价格19 进价1 进价10 进价19"},
    {"Quenda_商务安排", "单号 客户 联系 联系人 项目 需求 进度 接单时间 接单人员 移交部门 移交人员 移交时间 规定时间 完成 完成时间 "
                        "取消 销单人员 跟进 跟进时间 跟进人员 跟进意见"},
    {"Quenda_商务跟进", "编号 商务号 跟进人员 跟进日期 下次日期 跟进"},
    {"互联项目", "单号 项目 公司 联系人 电话 地址 邮编 邮箱 QQ 会员 平台 域名 域密 空IP FTP 空密 数名 数IP 数密 价格 进度 备案 "
                 "开始日期 到期日期 提醒日期 完成 取消 备注"},
    {"联系记录", "编号 类别 公司 名字 性别 婚否 电话 家庭电话 传真 地址 邮政编码 电子联系 地区 部门 职位 学历 毕业学院 身份证号码 "
                 "出生日期 入职日期 工资 专长 工作档案 简介 公私 业务员标志 停用 shopid"},
    {"日常记录", "自动编号 日期 类别 标题 事务 联系 经手人 完成 完成日期 备注 shopid"},
    {"Quenda_公告表", "编号 日期 公告 公开 shopid"},
    {"Quenda_建议表", "编号 日期 发表人 内容 shopid"},
    {"filedepot", "autoid filename filetype filesize type savetime userid censor showall note filecontents shopid"},
    // Work tables.
    {"POS销售", "单号 商品编号 单位编号 数量 商品价格 进价 商品备注 折扣 实收金额"},
    {"企业销售明细", "单号 商品编号 单位编号 数量 商品价格 进价 商品备注 件规格 件数量 件单位 客户订单号"},
    {"业务报价表", "编号 单号 商品编号 商品名称 数量 单位 价格 备注"},
    {"客户业务往来", "编号 单号 客户编号 客户名称 业务日期 业务编号 科目名称 备注 借入金额 借出金额 结余金额"},
    {"条码明细", "条形码 数量"},
    {"条码采集", "编号 条形码 数量"},
    {"临时重量计算表", ""},
    {"退货销售明细", "自动编号 类型 业务单号 业务日期 客户编号 客户名称 商品编号 商品类别 商品名称 仓库编号 仓库名称 业务员编号 "
                     "业务员 数量 价格 成本 单位 折扣"},
    {"商品采购分析", "编号 商品编号 商品类别 商品品名 供应商编号 供应商名称 商品采购总量 采购退货总量 商品出仓总量 出仓退回总量 "
                     "期间采购小计 期间采购退货 期间出仓小计 期间出仓退回 供应商采购数量"},
    {"prorunning", "proid shopid bedate enddate dateid"},
    {"商品流动临时表", "单号 日期 说明 进仓 出仓 仓库"},
    {"jytjb", "begindate enddate shopid"},
    {"经营统计表", "说明 收入 支出 成本"},
    // Tables that only the data reset empties (no columns named).
    {"POS1", ""}, {"POS客户表", ""}, {"POS退货主表", ""}, {"POS退货明细", ""}, {"POS折扣销售主表", ""},
    {"POS折扣销售明细", ""}, {"POS折扣销售利润表", ""}, {"财_供应商预付", ""}, {"仓库领用主表", ""}, {"单据打印表", ""},
    {"雇员工时表", ""}, {"基本收入", ""}, {"基本业务", ""}, {"计件工资明细表", ""}, {"加工回收主表", ""},
    {"加工回收明细", ""}, {"借货退还主表", ""}, {"借货退还明细", ""}, {"Quenda_货款明细", ""}, {"Quenda_客户回访", ""},
    {"Quenda_客户配置", ""}, {"Quenda_联系人记录", ""}, {"Quenda_评价表", ""}, {"Quenda_业务明细", ""},
    {"Quenda_业务员业绩表", ""}, {"Quenda_业务主表", ""}, {"lsx", ""},
    // Searched by the employee delete guard.
    {"员工考勤表", "工号"},
};

// Views and the columns the program reads besides those of the base table.
const char *const kViews[][2] = {
    {"销售主表视图", "销售单号 客户名称 销售人员 销售仓 名称 名字 结算"},
    {"销售明细视图", "单号 商品名称 商品类别 商品单位 销售日期 销售利润"},
    {"销售明细收款视图", "销售单号 销售人员 客户名称 销售仓 结算金额 结算 期限日期"},
    {"销售订单明细视图", "单号 客户名称 客户编号 订单日期 交货日期 终止 商品名称 单位 现有库存 条形码 业务员 shopid"},
    {"销售POS明细视图", "单号 销售日期 收款人员 商品名字 商品类别 商品单位 客户名称 联系电话 VIP号 销售金额 进货金额 销售利润"},
    {"商品退货明细视图", "单号 品名 单位 商品类别 经手员工 客户名称 客户编号 仓库 仓号 退货日期 经手人 操作员 备注 本单金额 付款期限"},
    {"退货主表视图", "单号 退货日期"},
    {"退货明细视图", "单号 退货日期"},
    {"商品出仓视图", "商品编号 日期"},
    {"进货主表视图", "进货单号 供货商名称 收货仓库 收货员 名称 进货总额 折扣金额 应付金额 进货金额 结算"},
    {"进货详细资料视图", "单号 进货日期 输入日期 进货商编号 名称 品名 类别 条形码 单位 停用 仓库名称 业务员"},
    {"进货订单明细分析视图", "单号 供应商编号 开单日期 交货日期 订单金额 制单人 订单完成 订单终止 供应商名称 商品名称 商品类别 单位 "
                             "现有库存 shopid"},
    {"供应商商品采购汇总视图", "供应商编号 商品编号 名称 品名 类别"},
    {"库存明细视图", "商品编号 品名 类别 仓库名字 库存总数量 库存金额 商品种类"},
    {"商品条码库详细视图", "条形码 品名 类别"},
    {"客户结算视图", "单号 名称 shopid"},
    {"供应商结算视图", "单号 编号 名称"},
    {"客户结账明细视图", "单号 客户名称 结算账户 预付"},
    {"供应商结账明细视图", "单号 供货商名称 联系姓名 付款方式 付款账户"},
    {"结算明细视图", "单号 单据号 日期"},
    {"借贷结算视图", "结算单号 借贷单位 结算日期 账户名称 结算员工"},
    {"客户业务往来视图", "编号 单号 客户编号 客户名称 业务日期 业务编号 科目名称 备注 借入金额 借出金额"},
    {"收支明细视图", "单号 科目名称 部门名称 收支总额"},
    {"审核业务视图", "单号 科目名称 制单人员"},
    {"员工资料视图", "编号 入职部门"},
    {"员工出勤工时视图", "工号"},
    {"计工工资明细视图", "编号"},
    {"计件工资明细视图", "员工名字 员工姓名 所属部门 工序名称 件数量 总数量 总金额"},
    {"计奖工资明细视图", "所属部门"},
    {"计罚工资明细视图", "所属部门"},
    {"维护资料视图", "维护单号 类别名字"},
    {"维修配件详细视图", "单号 完成日期 客户编号 客户名称 类别 品名 仓库编号 仓库名称 维护员ID 维护员 单位"},
    {"业务利润提成视图", "单号 跟进日期 维护员工"},
};

// Tables of the saved documents: never on the local file.
const char *const kSavedDocuments[] = {
    "销售主表", "销售明细", "销售退货主表", "销售退货明细", "销售POS主表", "销售POS明细", "进货主表", "进货明细",
    "进货订单主表", "进货退货主表", "进货退货明细", "销售订单主表", "仓库盘点主表", "产品报损溢主表", "仓库调拨主表",
    "仓库进仓主表", "产品拆分主表", "产品组装主表", "仓库领料主表", "仓库退料主表", "成品配方", "成品计算", "生产管理主表",
    "财_收支主表", "财_借贷表", "财_审核", "财_结账主表", "财_结算明细", "财_现金流量表", "商品流通表", "仓库库存",
    "商品资料", "Quenda_客户资料", "Quenda_业务报价主表", "Quenda_业务报价明细", "Quenda_销售主表",
};

// Line tables edited in a scratch copy, and the work tables of screens.
const char *const kLocalTables[] = {
    "进货订单明细", "销售订单明细", "仓库盘点明细", "产品报损溢明细", "仓库调拨明细", "仓库进仓明细", "产品拆分明细",
    "产品组装明细", "仓库领料明细", "仓库退料明细", "成品配方明细", "成品计算明细", "生产管理明细", "财_收支明细",
    "业务报价表", "企业销售明细", "POS销售", "客户业务往来", "条码明细", "条码采集", "临时重量计算表",
    "退货销售明细", "商品采购分析", "prorunning", "商品流动临时表", "jytjb", "经营统计表",
};

// Turns a column list from the arrays above into names: "编号 交流园地" gives two. Empty parts are
// skipped, so an empty text gives an empty list, and such a table is checked for its existence
// alone.
QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Gives back the wanted names the table lacks, in the order they were asked for; an empty list
// means that all are there. Columns beyond the wanted ones are ignored. Letter case does not
// count, because PostgreSQL folds unquoted names: TypeID may come back as typeid.
QStringList missingColumns(Db &db, const QString &table, const QStringList &wanted)
{
    const QStringList have = db.columnsOf(table);
    QStringList missing;
    for (const QString &w : wanted)
        if (!have.contains(w, Qt::CaseInsensitive))
            missing << w;
    return missing;
}

// The form in which the operator table is expected to hold a password: the lower-case hex MD5 of a
// fixed prefix followed by the password, with 0 in place of an empty one. An empty password thus
// hashes the text 5039170 and still gives 32 characters. The prefix has to match what the schema
// writes for the shipped operator, or systemRowsShip() fails.
QString digestOf(const QString &password)
{
    const QString text = QStringLiteral("503917") + (password.isEmpty() ? QStringLiteral("0") : password);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace

// The tests work through m_db, which init() points either at one shared database or at a new one.
// What tables and views must offer comes from the arrays above; the writing tests insert a few
// rows and read them back through counts, defaults or views, leaning on shipped rows such as
// customer 1 and warehouse 1.
class SchemaMainTest : public QObject {
    Q_OBJECT

    DbPtr m_shared;  // for the checks that only read
    DbPtr m_db;      // a fresh database for each check that writes

private Q_SLOTS:
    // Made once for the whole class. QTest calls init() for each data row, so without sharing,
    // every table and view in the lists would cost a new database.
    void initTestCase() { m_shared = test::freshMainDb(); }
    void cleanupTestCase() { m_shared.reset(); }
    void init()
    {
        // The choice goes by the start of the function's name, and the data row's tag is not part
        // of it. A test that writes must not start with one of these four prefixes, or its rows
        // would be seen by the reading tests. Conversely, a new reading test gets its own database
        // until its prefix is added here.
        const QByteArray f = QTest::currentTestFunction();
        m_db = f.startsWith("tableHas") || f.startsWith("viewSelects") || f.startsWith("systemRows") || f.startsWith("localSettings")
                   ? m_shared
                   : test::freshMainDb();
    }
    // For a reading test this gives up only a second handle, as m_shared keeps the database open.
    // For a writing test it lets go of the database made for it.
    void cleanup() { m_db.reset(); }

    void tableHasItsColumns_data()
    {
        // The rows carry the table's name as their tag, so a failure names the table. Some names
        // stand in the list in several spellings, such as 销售POS主表, 销售Pos主表 and 销售pos主表; each has
        // its own row and must be found as written.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (const auto &t : kTables)
            QTest::newRow(t[0]) << QString::fromUtf8(t[0]) << words(t[1]);
    }
    void tableHasItsColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // Tested before the columns, so that a missing table is reported as such and not as a
        // table that lacks everything.
        QVERIFY2(m_db->tableExists(table), qPrintable(table));
        // All missing columns are gathered first and then reported together, so one run shows the
        // whole gap.
        const QStringList missing = missingColumns(*m_db, table, columns);
        QVERIFY2(missing.isEmpty(), qPrintable(table + QStringLiteral(" lacks ") + missing.join(QLatin1Char(' '))));
    }

    // Every view selects without error and delivers the columns its readers
    // name.
    void viewSelectsItsColumns_data()
    {
        // Built like the table rows, from kViews. Those lists name only part of a view's columns,
        // so a view may have more than are checked.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("columns");
        for (const auto &v : kViews)
            QTest::newRow(v[0]) << QString::fromUtf8(v[0]) << words(v[1]);
    }
    void viewSelectsItsColumns()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, columns);
        // Running the select is half of the check: SQLite accepts a view that names a missing
        // column and complains only when the view is read. The column names come from the result
        // itself, so a view without rows can be checked too.
        const DbRows rows = m_db->select(QStringLiteral("select * from ") + view);
        for (const QString &c : columns)
            QVERIFY2(rows.columnIndex(c) >= 0, qPrintable(view + QStringLiteral(" lacks ") + c));
    }

    // The other half is in SchemaLocalTest, which reads this table's row 1 from the local file.
    void localSettingsTableIsNotOnTheMainDatabase() { QVERIFY(!m_db->tableExists(QStringLiteral("一般数据表"))); }

    void systemRowsShip()
    {
        // Operator 1 logs in with an empty password.
        const DbRows op = m_db->select(QStringLiteral("select 操作员, 密码, 停用 from 操作员 where 编号=1"));
        // Exactly one row: the number must be neither missing nor given twice.
        QCOMPARE(op.size(), 1);
        QVERIFY(!op.value(0, QStringLiteral("操作员")).toString().trimmed().isEmpty());
        // An empty password is not stored as empty text but as the digest of the prefix and 0.
        // Blanks around the stored text do not count.
        QCOMPARE(op.value(0, QStringLiteral("密码")).toString().trimmed(), digestOf(QString()));
        QCOMPARE(op.value(0, QStringLiteral("停用")).toInt(), 0);

        // Each entry pairs a count with the exact number expected, so a doubled row fails as well
        // as a missing one. Where keys are listed, the number equals the length of the list: eight
        // account numbers under 对应类别=9 give 8, and the range 1 to 33 gives 33.
        const struct {
            const char *sql;
            int expected;
        } counts[] = {
            {"select count(*) from Quenda_客户资料 where 编号=1", 1},
            {"select count(*) from 供货商资料 where 编号=1", 1},
            {"select count(*) from 仓库资料 where 仓库编号=1 and 删除=0", 1},
            {"select count(*) from 财_账户 where 账户编号 in (1,2) and 删除=0", 2},
            {"select count(*) from 企业体系 where autoid in (1,2)", 2},
            {"select count(*) from 企业状况 where shopid=1", 1},
            {"select count(*) from 基本资料 where 系统初始=0", 1},
            {"select count(*) from dlzl where 编号=2", 1},
            {"select count(*) from 部门资料 where 所属部门=-1 and 删除=0", 1},
            {"select count(*) from 部门资料 where 所属部门=1 and shopid=1 and 删除=0", 1},
            {"select count(*) from 公共数据表 where 类别=7 and 排列编号=5001", 1},
            {"select count(*) from 公共数据表 where 类别=4 and 编号=18", 1},
            {"select count(*) from 公共数据表 where 类别=6", 2},
            {"select count(*) from 财_会计科目 where 科目编号 in (502,508) and 所属科目=-1 and 对应类别=5 and 删除=0", 2},
            {"select count(*) from 财_会计科目 where 所属科目=11001 and 科目编号=1100101", 1},
            {"select count(*) from 财_会计科目 where 所属科目=21501", 1},
            {"select count(*) from 财_会计科目 where 对应类别=9 and 科目编号 in (90103,90202,90204,90305,90502,90503,90505,90506)", 8},
            {"select count(*) from 工资项目表 where 编号=3 and 奖罚=0 and 删除=0", 1},
            {"select count(*) from 工资分类表 where 编号 in (3,4) and 奖罚=0 and 删除=0", 2},
            {"select count(*) from 工资分类表 where 奖罚<>0", 1},
            {"select count(*) from 财_业务总结 where 类别 between 1 and 33 and 借方金额=0 and 贷方金额=0", 33},
            {"select count(*) from 财_业务总结 where 显示类别=2", 7},
        };
        // The statement itself is the failure message, which tells which rows are wrong. The first
        // wrong count ends the test.
        for (const auto &c : counts)
            QVERIFY2(m_db->scalar(QString::fromUtf8(c.sql)).toInt() == c.expected, c.sql);

        // The books start the day the data file is made.
        const QVariant start = m_db->scalar(QStringLiteral("select 建账日期 from 基本资料"));
        // Only the presence of a date is checked, not which day it is. A null column can arrive as
        // a valid variant that is null, so both conditions are needed.
        QVERIFY(start.isValid() && !start.isNull());
    }

    // A row inserted with only a name or key reads 0 in its flags and amounts;
    // 删除 is set on the tables whose system rows are the ones with 删除 = 0.
    void defaults_data()
    {
        // Each row pairs an insert that leaves most columns out with a count whose conditions
        // spell out the defaults expected. The count finds the new row by its key or name and must
        // give 1.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("check");
        // A new warehouse starts with 删除 set, while the shipped one has 0 there. Code that inserts
        // a row meant to be in use therefore has to write 删除=0 itself. The check takes any value
        // but 0 as set.
        QTest::newRow("仓库资料") << "insert into 仓库资料 (仓库编号, 仓库名字) values (9, 'x')"
                                  << "select count(*) from 仓库资料 where 仓库编号=9 and 删除<>0";
        QTest::newRow("财_账户") << "insert into 财_账户 (账户编号, 账户名称) values (9, 'x')"
                                 << "select count(*) from 财_账户 where 账户编号=9 and 删除<>0 and 金额=0";
        // The key is left to the database here, so the row is looked up by its name.
        QTest::newRow("部门资料") << "insert into 部门资料 (部门名称, 所属部门) values ('x', 2)"
                                  << "select count(*) from 部门资料 where 部门名称='x' and 删除<>0";
        QTest::newRow("工作职务") << "insert into 工作职务 (职务) values ('x')"
                                  << "select count(*) from 工作职务 where 职务='x' and 删除<>0";
        QTest::newRow("工资项目表") << "insert into 工资项目表 (项目) values ('x')"
                                    << "select count(*) from 工资项目表 where 项目='x' and 删除<>0 and 停用=0 and 奖罚=0 and 金额=0";
        QTest::newRow("工资分类表") << "insert into 工资分类表 (编号, 类别) values (9, 'x')"
                                    << "select count(*) from 工资分类表 where 编号=9 and 删除<>0 and 奖罚=0";
        QTest::newRow("工资表") << "insert into 工资表 (员工编号) values (5)"
                                << "select count(*) from 工资表 where 员工编号=5 and 年份=0 and 基本工资=0 and 实发金额=0 and 领取=0";
        // Left out, 单位编号1 becomes -1 and not 0 like the amounts. settlementViewsSplitByPartner()
        // depends on this: it is what makes such a row a customer's.
        QTest::newRow("财_借贷表 repair row")
            << "insert into 财_借贷表 (单号, 单位编号, 借款, 类别, 项目) values ('W1', 1, 50, '借', 10902)"
            << "select count(*) from 财_借贷表 where 单号='W1' and 结算=0 and 结算金额=0 and 贷款=0 and 单位编号1=-1";
        QTest::newRow("财_审核") << "insert into 财_审核 (单号, 金额) values ('X1', 5)"
                                 << "select count(*) from 财_审核 where 单号='X1' and 审核=0";
        QTest::newRow("财_现金流量表") << "insert into 财_现金流量表 (单号) values ('S1')"
                                       << "select count(*) from 财_现金流量表 where 单号='S1' and 结算=0 and 收入金额=0 and 支出金额=0";
        QTest::newRow("财_客户挂账") << "insert into 财_客户挂账 (单号) values ('41')"
                                     << "select count(*) from 财_客户挂账 where 单号='41' and 结算=0 and 结算金额=0 and 借出金额=0";
        QTest::newRow("财_借贷业务") << "insert into 财_借贷业务 (单号) values ('C1')"
                                     << "select count(*) from 财_借贷业务 where 单号='C1' and 结算=0 and 借贷类别=0 and 结算金额=0";
        // Only the name is given and the product number comes from the counter. The flags, the
        // purchase price and the stock must read 0 and not null, so that sums and comparisons work
        // on the new row at once.
        QTest::newRow("商品资料") << "insert into 商品资料 (品名) values ('x')"
                                  << "select count(*) from 商品资料 where 品名='x' and 停用=0 and 条码库存=0 and 进价=0 and 现有库存=0";
        QTest::newRow("仓库盘点主表") << "insert into 仓库盘点主表 (盘点单号) values ('G1')"
                                      << "select count(*) from 仓库盘点主表 where 盘点单号='G1' and 更新=0 and 盈亏金额=0";
    }
    void defaults()
    {
        QFETCH(QString, insert);
        QFETCH(QString, check);
        m_db->exec(insert);
        // A missing default leaves null, and null satisfies neither = nor <>, so the count falls
        // to 0. Each data row has a new database, which keeps names like x from meeting a row of
        // another case.
        QCOMPARE(m_db->scalar(check).toInt(), 1);
    }

    // Counters number inserts in ascending order; keys the database numbers
    // continue after keys the program gave itself, and a counter continues
    // after the system rows.
    void countersNumberInserts()
    {
        // The table and one of its columns share a name, which both engines accept. Its key, 自动编号,
        // is left to the counter.
        m_db->exec(QStringLiteral("insert into 操作流程 (操作员, 操作流程) values ('a', 'x')"));
        const qint64 first = m_db->lastInsertId();
        m_db->exec(QStringLiteral("insert into 操作流程 (操作员, 操作流程) values ('a', 'y')"));
        const qint64 second = m_db->lastInsertId();
        // Only the order is required, not a step of one, since a counter may leave gaps.
        QVERIFY(second > first);
        // Reading the row back by the reported key shows that lastInsertId() belongs to the insert
        // just made and not to an earlier one.
        QCOMPARE(m_db->scalar(QStringLiteral("select 操作流程 from 操作流程 where 自动编号=:a"), {{QStringLiteral("a"), second}})
                     .toString(),
                 QStringLiteral("y"));

        // The program gives number 100 itself and the next insert gives none, so 101 is due.
        // SQLite goes on from the highest key by itself. A PostgreSQL identity counter does not
        // notice keys given by hand, so there it has to be moved on, or the second insert would
        // get a low number.
        m_db->exec(QStringLiteral("insert into 商品资料 (商品编号, 品名) values (100, 'a')"));
        m_db->exec(QStringLiteral("insert into 商品资料 (品名) values ('b')"));
        QCOMPARE(m_db->lastInsertId(), qint64(101));
        QCOMPARE(m_db->scalar(QStringLiteral("select 商品编号 from 商品资料 where 品名='b'")).toInt(), 101);

        m_db->exec(QStringLiteral("insert into 操作员 (操作员, 密码, shopid) values ('张三', 'x', 1)"));
        // The shipped operator holds number 1. A counter that had not moved past the shipped rows
        // would offer 1 again and the insert would clash.
        QCOMPARE(m_db->scalar(QStringLiteral("select 编号 from 操作员 where 操作员='张三'")).toInt(), 2);

        m_db->exec(QStringLiteral("insert into 工资项目表 (项目) values ('迟到')"));
        // Item 3 is among the shipped rows, as systemRowsShip() checks, so the new key has to lie
        // above it. The exact number is left open.
        QVERIFY(m_db->scalar(QStringLiteral("select 编号 from 工资项目表 where 项目='迟到'")).toInt() > 3);
    }

    // A file made before some indexes were added gets them, with its rows
    // kept; run again it makes none. A plain index added to a table with a
    // unique one under a numbered name (too long to name by its columns)
    // leaves the unique one's name as files hold it.
    void missingIndexesAreMade()
    {
        Db &db = *m_db;
        // Both products have the same unit, so the index on 单位 is rebuilt over rows that repeat a
        // value. The last line of the test counts them again.
        db.exec(QStringLiteral("insert into 商品资料 (商品编号, 品名, 单位) values (1, 'a', '个'), (2, 'b', '个')"));
        const QString unique = QStringLiteral("ix_商品客户销售总汇总_1");
        // The definition is read from the engine's own catalogue: SQLite keeps the text of the
        // CREATE statement, PostgreSQL writes one out from the index. Both contain the words
        // looked for. Had the numbers been handed out in another order, the plain index would hold
        // the name ending in _1 and the text would lack UNIQUE.
        const QString uniqueText =
            db.scalar(db.isSqlite() ? QStringLiteral("select sql from sqlite_master where type='index' and name=:a")
                                    : QStringLiteral("select indexdef from pg_indexes where indexname=:a"),
                      {{QStringLiteral("a"), unique}})
                .toString();
        QVERIFY2(uniqueText.contains(QStringLiteral("UNIQUE INDEX")), qPrintable(uniqueText));
        // A level's second index by product, added to a file's tables after
        // their unique one.
        QStringList dropped = {QStringLiteral("ix_商品资料_单位"), QStringLiteral("ix_商品资料_保修备注"),
                               QStringLiteral("ix_商品客户销售总汇总_2"), QStringLiteral("ix_商品销售年汇总_商品编号_日期")};
        // The product key's index of SQLite's alone is unique yet refuses
        // nothing: made again there too.
        const QString sqliteKey = QStringLiteral("ix_商品资料_商品编号_key");
        if (db.isSqlite())
            dropped << sqliteKey;
        // The unique index is not in the list and stays in place, so the rebuild has to give the
        // name ending in _2 to the plain one beside it.
        for (const QString &name : dropped)
            db.exec(QStringLiteral("drop index ") + name);
        // Returns the names of the indexes it made. They come in the order it worked through them,
        // so both lists are sorted before they are compared.
        QStringList made = schema::addMissingIndexes(db);
        made.sort();
        QStringList expected = dropped;
        expected.sort();
        // Equal lists rule out both faults: an index that was overlooked, and one made although it
        // was already there.
        QCOMPARE(made, expected);
        // The report alone is not trusted; each name is looked up in the database. to_regclass
        // gives null for an unknown name instead of an error, so a missing index counts as 0.
        for (const QString &name : dropped)
            QCOMPARE(db.scalar(db.isSqlite() ? QStringLiteral("select count(*) from sqlite_master where type='index' and name=:a")
                                             : QStringLiteral("select count(*) from pg_class where oid=to_regclass(:a)"),
                               {{QStringLiteral("a"), name}})
                         .toInt(),
                     1);
        // An empty list shows that the names it made are the names it looks for. If they differed,
        // each start on the same file would try to add them again.
        QCOMPARE(schema::addMissingIndexes(db), QStringList());
        // On PostgreSQL the SQLite-only index must come neither from the first build of the schema
        // nor from the calls above.
        if (db.isPostgres())
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from pg_class where oid=to_regclass(:a)"), {{QStringLiteral("a"), sqliteKey}})
                         .toInt(),
                     0);
        // Counting by 单位 checks that both rows survived, with a condition on the very column whose
        // index was dropped and made again.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from 商品资料 where 单位='个'")).toInt(), 2);
    }

    // Neither engine has year(), month() and day() built in. On PostgreSQL they are functions kept
    // in the database, while SQLite knows such functions only per connection, so there they work
    // only through a connection that registers them.
    void dateFunctions()
    {
        // Year, month and day are all different, 2026, 3 and 4, so a mix-up of month and day
        // cannot pass. The time of day must not disturb the result.
        m_db->exec(QStringLiteral("insert into 商品流通表 (单号, 日期) values ('a', :d)"),
                   {{QStringLiteral("d"), QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))}});
        const DbRows r = m_db->select(QStringLiteral("select year(日期) as y, month(日期) as m, day(日期) as d from 商品流通表"));
        QCOMPARE(r.value(0, QStringLiteral("y")).toInt(), 2026);
        QCOMPARE(r.value(0, QStringLiteral("m")).toInt(), 3);
        QCOMPARE(r.value(0, QStringLiteral("d")).toInt(), 4);
        // The same functions inside a condition, compared with bound whole numbers. The result has
        // to be a number and not text such as 03, which would not equal 3.
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from 商品流通表 where year(日期)=:a and month(日期)=:b"),
                              {{QStringLiteral("a"), 2026}, {QStringLiteral("b"), 3}})
                     .toInt(),
                 1);
    }

    // The sales bill view names the customer, warehouse and salesperson,
    // works out the amount due and carries the open bill's settled flag.
    void salesBillViewJoinsNamesAndTotals()
    {
        // The salesperson has to be added, whereas the bill's customer 1 and warehouse 1 are
        // shipped rows.
        m_db->exec(QStringLiteral("insert into 雇员资料 (编号, 名字) values (7, '李四')"));
        // The amount due follows from these three: 100 less the discount of 10 plus the tax of
        // 15.3 makes 105.3.
        m_db->exec(QStringLiteral("insert into 销售主表 (销售单号, 销售日期, 客户编号, 销售仓库, 销售员, 销售总额, 折扣金额, 应交税金) "
                                  "values ('X01', '2026-03-04', 1, 1, 7, 100, 10, 15.3)"));
        // The open bill is tied to the sale by the number X01. Its 结算 is set to 1 because the
        // default is 0, and a view that failed to carry the flag could not be told from an
        // unsettled bill.
        m_db->exec(QStringLiteral("insert into 财_借贷表 (单号, 单位编号, 单位编号1, 借款, 类别, 项目, 结算) "
                                  "values ('X01', 1, -1, 105.3, '借', 10901, 1)"));
        const DbRows r = m_db->select(QStringLiteral("select * from 销售主表视图 where 销售单号='X01'"));
        // One bill must stay one row: a join that matched more than once would repeat it and swell
        // any total taken over the view.
        QCOMPARE(r.size(), 1);
        // Customer and warehouse names are compared with what the tables hold, not with fixed
        // words, so the shipped names can be changed without touching this test.
        QCOMPARE(r.value(0, QStringLiteral("客户名称")).toString(),
                 m_db->scalar(QStringLiteral("select 名称 from Quenda_客户资料 where 编号=1")).toString());
        QCOMPARE(r.value(0, QStringLiteral("销售人员")).toString(), QStringLiteral("李四"));
        QCOMPARE(r.value(0, QStringLiteral("销售仓")).toString(),
                 m_db->scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=1")).toString());
        // Compared as Money and not as floating point, since 105.3 has no exact binary form.
        QCOMPARE(Money::fromVariant(r.value(0, QStringLiteral("实收金额"))), *Money::parse("105.3"));
        QVERIFY(r.value(0, QStringLiteral("结算")).toInt() != 0);
    }

    // Open bills reach the customer or the supplier view by their partner
    // column; a repair receivable written without 单位编号1 is a customer row.
    void settlementViewsSplitByPartner()
    {
        // The unused partner column holds -1. X1 has a customer and no supplier, J1 the reverse,
        // and W1 leaves the supplier column out and gets its default of -1.
        m_db->exec(QStringLiteral("insert into 财_借贷表 (单号, 单位编号, 单位编号1, 借款, 类别) values ('X1', 1, -1, 10, '借')"));
        m_db->exec(QStringLiteral("insert into 财_借贷表 (单号, 单位编号, 单位编号1, 贷款, 类别) values ('J1', -1, 1, 20, '贷')"));
        m_db->exec(QStringLiteral("insert into 财_借贷表 (单号, 单位编号, 借款, 类别) values ('W1', 1, 30, '借')"));
        // X1 and W1 are the two customer rows, and their amounts are 10 + 30 = 40. J1 appearing
        // here as well would raise the count to 3.
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from 客户结算视图 where 结算=0")).toInt(), 2);
        QCOMPARE(Money::fromVariant(m_db->scalar(QStringLiteral("select sum(借款) as s from 客户结算视图"))), Money(40));
        QCOMPARE(m_db->scalar(QStringLiteral("select 单号 from 供应商结算视图")).toString(), QStringLiteral("J1"));
    }

    // Stock value per warehouse, as the stock reports total it.
    void stockViewValuesStock()
    {
        // Four pieces at an average price of 2.5 in warehouse 1 are worth 4 × 2.5 = 10.
        m_db->exec(QStringLiteral("insert into 商品资料 (商品编号, 品名, 平均价) values (1, 'a', 2.5)"));
        m_db->exec(QStringLiteral("insert into 仓库库存 (商品编号, 仓库编号, 数量) values (1, 1, 4)"));
        // The view gives one row per product and warehouse; the query does the counting and
        // multiplying itself, grouped by warehouse. With one stocked product, a single group with
        // one kind of goods must come out.
        const DbRows r = m_db->select(QStringLiteral("select 仓名 as 仓库名字, count(品名) as 商品种类, sum(数量 * 平均价) as 库存金额 "
                                                     "from 库存明细视图 group by 仓库编号, 仓名"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, QStringLiteral("商品种类")).toInt(), 1);
        QCOMPARE(Money::fromVariant(r.value(0, QStringLiteral("库存金额"))), Money(10));
    }
};
TAVK_DB_TEST_CLASS(SchemaMainTest)

// The local file is always SQLite.
class SchemaLocalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsSettingsScratchAndWorkTables()
    {
        // These checks fix what the local file may hold. It is opened together with the main file
        // in standalone mode, where a table in it hides one of the same name in the main file, so
        // a table too many does as much harm as one missing.
        auto db = test::freshLocalDb();
        QCOMPARE(db->scalar(QStringLiteral("select type from 一般数据表 where 编号=1")).toString(), QStringLiteral("单机"));
        // This row ships in both files; systemRowsShip() looks for the same one on the main
        // database.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from dlzl where 编号=2")).toInt(), 1);
        for (const char *t : kLocalTables)
            QVERIFY2(db->tableExists(QString::fromUtf8(t)), t);
        // An empty 销售主表 here would be found before the real one in the attached main file, and
        // saved bills would seem to have vanished.
        for (const char *t : kSavedDocuments)
            QVERIFY2(!db->tableExists(QString::fromUtf8(t)), t);
        // A view stored in an SQLite file cannot reach into an attached one, and here it would
        // hide the main file's view of the same name.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from sqlite_master where type='view'")).toInt(), 0);
    }

    // A scratch copy has the layout of its saved line table.
    void scratchCopiesHaveTheLayoutOfTheLineTables()
    {
        auto local = test::freshLocalDb();
        auto main = test::freshMainDb();
        // Tables found on the local file only have nothing to be compared with and are passed
        // over. For the others the column lists must be equal, and the order of the columns counts
        // as well as their names.
        for (const char *t : kLocalTables) {
            const QString table = QString::fromUtf8(t);
            if (main->tableExists(table))
                QCOMPARE(local->columnsOf(table), main->columnsOf(table));
        }
    }

    // Standalone mode: the local connection attaches the main file; master
    // tables are read from it while the scratch copies shadow the saved
    // line tables.
    void attachedMainFileShadowedByScratchCopies()
    {
        auto main = test::freshMainDb();
        auto local = test::freshLocalDb();
        // The paths are taken before the handles are reset, as they are read from the open
        // connections. Both files are let go so that the connection below is the only one on them.
        const QString mainFile = main->params().file, localFile = local->params().file;
        main.reset();
        local.reset();
        DbParams p = DbParams::sqlite(localFile);
        // The main file gets the schema name maindb. The local file is the one opened, which
        // decides who wins: SQLite looks up an unqualified name in the opened file first and in
        // attached files after it.
        p.attach = {{QStringLiteral("maindb"), mainFile}};
        auto db = Db::open(QStringLiteral("schema_attach"), p);
        // The operator row ships with the main file, so an unqualified query has to reach it
        // through the attachment.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from 操作员 where 编号=1")).toInt(), 1);
        // 销售订单明细 exists in both files, and the plain name must mean the scratch copy. The two
        // counts that follow show it: 1 under the plain name, 0 under maindb, where the qualified
        // name goes past the shadowing. A line being edited thus stays out of the saved orders.
        db->exec(QStringLiteral("insert into 销售订单明细 (单号, 商品编号, 数量) values ('D1', 1, 2)"));
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from 销售订单明细")).toInt(), 1);
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from maindb.销售订单明细")).toInt(), 0);
        db->exec(QStringLiteral("delete from 销售订单明细"));
    }
};
TAVK_TEST_CLASS(SchemaLocalTest)

#include "schema_test.moc"
