#include "core/services/data_initialisation.h"

#include "core/services/stock_totals.h"

namespace tavk {

namespace {

// Tables emptied on every run, in the order of the clearing.
const char *const kEmptied[] = {
    "filedepot", "lsx",
    // POS and points
    "POS积分变动表", "POS1", "POS积分表", "POS积分换领表", "POS积分活动表", "POS客户表", "POS退货明细", "POS退货主表",
    "POS销售", "POS折扣销售利润表", "POS折扣销售明细", "POS折扣销售主表", "showrunning",
    // money
    "财_供应商预付", "财_结算明细", "财_结账记录明细", "财_结账记录主表", "财_结账主表", "财_借贷表", "财_借贷结算表",
    "财_借贷业务", "财_客户对账表", "财_客户挂账", "财_客户预收", "财_审核", "财_收支明细", "财_收支主表",
    "财_现金流量表", nullptr};

const char *const kEmptiedStock[] = {
    "财_转账业务",
    "仓库调拨明细", "仓库调拨主表", "仓库进仓明细", "仓库进仓主表", "仓库库存", "仓库领料明细", "仓库领料主表",
    "仓库领用主表", "仓库盘点明细", "仓库盘点主表", "仓库退料明细", "仓库退料主表", nullptr};

const char *const kEmptiedProduction[] = {
    "产品报损溢明细", "产品报损溢主表", "产品拆分明细", "产品拆分主表", "产品组装明细", "产品组装主表", "成品计算明细",
    "成品配方明细", "单据打印表", "工序价格", "工资表", nullptr};

const char *const kEmptiedPayroll[] = {
    "工作种类", "雇员出勤表", "雇员出勤工时表", "雇员工时表", "雇员借货汇总", "互联项目", "会员资料", "基本收入",
    "基本业务", "计罚数据表", "计工数据表", "计件工资明细表", "计件数据表", "计奖数据表", "加工回收明细", "加工回收主表",
    "借货退还明细", "借货退还主表",
    // purchasing
    "进货订单明细", "进货订单主表", "进货明细", "进货退货明细", "进货退货主表", "进货主表", "客户业务往来",
    // service and office
    "Quenda_返修管理", "Quenda_公告表", "Quenda_会员积分表", "Quenda_会员积分累计表", "Quenda_货款明细", "Quenda_建议表",
    "Quenda_客户回访", "Quenda_客户配置", "Quenda_联系人记录", "Quenda_配置", "Quenda_评价表", "Quenda_商务安排",
    "Quenda_商务跟进", "Quenda_维护利润", "Quenda_维护资料", "Quenda_销售明细", "Quenda_销售主表", "Quenda_新机记录",
    "Quenda_业务报价明细", "Quenda_业务报价主表", "Quenda_业务跟进", "Quenda_业务明细", "Quenda_业务员业绩表",
    "Quenda_业务主表",
    // remaining documents and work tables
    "企业销售明细", "日常记录", "商品采购分析", "商品流动临时表", "商品流通表", "商品条码库", "生产管理明细",
    "生产管理主表", "条码采集", "图片库", "退货销售明细", "销售POS明细", "销售POS主表", "销售订单明细", "销售订单主表",
    "销售明细", "商品销售日汇总", "商品销售月汇总", "商品销售年汇总", "商品销售总汇总",
    "商品客户销售月汇总", "商品客户销售年汇总", "商品客户销售总汇总", "销售退货明细", "销售退货主表", "销售主表", "业务报价表", nullptr};

void addEmptied(QStringList &out, const char *const *tables)
{
    for (; *tables; ++tables)
        out << QStringLiteral("delete from ") + QString::fromUtf8(*tables);
}

}  // namespace

QStringList initialisationStatements(const KeepOptions &keep)
{
    QStringList s;
    s << QStringLiteral("delete from filedepot") << QStringLiteral("delete from jywjh where autoid<>1")
      << QStringLiteral("delete from lsx");
    addEmptied(s, kEmptied + 2);
    // The summary's rows name the items the report lists; only their
    // figures belong to the old books.
    s << QStringLiteral("update 财_业务总结 set 借方金额=0,贷方金额=0");
    s << QStringLiteral("delete from 财_账户 where 删除<>0");
    // The cash flow is gone, so the kept accounts start again from nothing.
    s << QStringLiteral("update 财_账户 set 金额=0");
    addEmptied(s, kEmptiedStock);
    s << QStringLiteral("delete from 仓库资料 where 删除<>0");
    s << QStringLiteral("delete from 操作员 where 编号<>1") << QStringLiteral("delete from 操作流程")
      << QStringLiteral("delete from gyqxmx");
    addEmptied(s, kEmptiedProduction);
    s << QStringLiteral("delete from 工资项目表 where 删除<>0") << QStringLiteral("delete from 工资分类表 where 删除<>0");
    addEmptied(s, kEmptiedPayroll);
    if (!keep.products)
        s << QStringLiteral("delete from 商品价格") << QStringLiteral("delete from 商品资料");
    if (!keep.customers)
        s << QStringLiteral("delete from Quenda_客户资料 where 编号<>1");
    // The prepayments, and the money they brought into the accounts, are
    // gone with the old books: no customer holds a prepaid balance.
    s << QStringLiteral("update Quenda_客户资料 set 预付款=0");
    if (!keep.suppliers)
        s << QStringLiteral("delete from 供货商资料 where 编号<>1");
    if (!keep.employees)
        s << QStringLiteral("delete from 雇员资料");
    if (!keep.contacts)
        s << QStringLiteral("delete from 联系记录");
    // Employees need their departments: keeping them keeps the structure.
    if (!keep.company && !keep.employees)
        s << QStringLiteral("delete from 工作职务 where 删除<>0") << QStringLiteral("delete from 部门资料 where 删除<>0")
          << QStringLiteral("delete from 企业体系 where autoid not in(1,2)")
          << QStringLiteral("delete from 企业状况 where shopid not in(1,2)");
    return s;
}

bool dataInitialised(Db &main)
{
    return main.scalar(QStringLiteral("select 系统初始 from 基本资料")).toInt() != 0;
}

void clearInitialisedMark(Db &main) { main.exec(QStringLiteral("update 基本资料 set 系统初始=0")); }

void initialiseData(Db &main, const KeepOptions &keep)
{
    Transaction t(main);
    // Checked again inside the transaction: two administrators can't both
    // start the books.
    if (dataInitialised(main))
        throw DbError(QStringLiteral("已建账，如需重新初始或删除数据，请先由系统管理员恢复初始化设置~!"));
    for (const QString &sql : initialisationStatements(keep))
        main.exec(sql);
    // The warehouses' stock is gone: a kept product's total is its (now
    // empty) stock rows' sum again.
    recomputeAllProductStock(main);
    main.exec(QStringLiteral("update 基本资料 set 系统初始=-1"));
    t.commit();
}

}  // namespace tavk
