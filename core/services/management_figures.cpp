#include "core/services/management_figures.h"

#include "core/services/requests.h"
#include "core/services/stock_value.h"
#include "platform/money.h"

namespace tavk {

namespace {

// The four stock figures of each branch (every branch: {shop} the branch's
// column and {branch} grouped by it; one branch :s: neither, {branch} its
// test). PostgreSQL sums every branch in one pass: a pass per
// branch would read the whole stock table and every product's price each
// time, however few warehouses the branch has. SQLite reaches a branch's
// rows through its warehouses' index, and grouping every branch at once
// would sort all the stock rows first: there each branch is summed alone.
const char *const kBranchStockSelect =
    "select {shop}sum(k.数量*p.平均价) as 库存金额,sum(k.数量) as 库存量,"
    "sum(case when k.数量<0 then 1 else 0 end) as 仓库异常,"
    "sum(case when k.数量<0 then k.数量*p.平均价 end) as 异常金额 "
    "from 仓库库存 k join 仓库资料 w on w.仓库编号=k.仓库编号 left join 商品资料 p on p.商品编号=k.商品编号 "
    "where 1=1{branch}";
// The same from the value kept per warehouse ({kept}), every branch at
// once on both engines.
const char *const kBranchKeptStockSelect =
    "select {shop}sum(k.库存金额) as 库存金额,sum(k.库存量) as 库存量,sum(k.仓库异常) as 仓库异常,"
    "sum(k.异常金额) as 异常金额 from ({kept}) k join 仓库资料 w on w.仓库编号=k.仓库编号 where 1=1{branch}";
const QStringList kBranchStockColumns = {"库存金额", "库存量", "仓库异常", "异常金额"};

// The other figures of a branch row: selects over :s (the branch), each
// naming the columns it fills. Counts and quantities are whole numbers.
const char *const kBranchFigureSelects[] = {
    "select sum(金额) as 账户资金 from 财_账户 where shopid=:s and 删除=0",
    "select sum(coalesce(借款,0)-coalesce(结算金额,0)) as 应收 from 财_借贷表 "
    "where 类别='借' and 结算=0 and shopid=:s",
    "select -sum(coalesce(贷款,0)-coalesce(结算金额,0)) as 应付 from 财_借贷表 "
    "where 类别='贷' and 结算=0 and shopid=:s",
    "select sum(coalesce(借出金额,0)-coalesce(结算金额,0)) as 借出 from 财_借贷业务 "
    "where 借贷类别<>0 and 结算=0 and shopid=:s",
    "select -sum(coalesce(借入金额,0)-coalesce(结算金额,0)) as 借入 from 财_借贷业务 "
    "where 借贷类别=0 and 结算=0 and shopid=:s",
    "select count(*) as 在职员工 from 雇员资料 where 离职=0 and shopid=:s",
    "select count(*) as 客户 from Quenda_客户资料 where shopid=:s",
    "select count(*) as 供应商 from 供货商资料 where 删除=0 and shopid=:s",
    "select count(*) as 部门 from 部门资料 where 删除=0 and shopid=:s",
    "select count(*) as 仓库 from 仓库资料 where 删除=0 and shopid=:s",
    "select count(*) as 商品 from 商品资料 where 删除=0 and shopid=:s",
    "select count(*) as 账户 from 财_账户 where 删除=0 and shopid=:s",
};

bool isWholeFigure(const QString &column)
{
    static const QStringList whole = {"库存量", "仓库异常", "在职员工", "客户", "供应商", "部门", "仓库", "商品", "账户"};
    return whole.contains(column);
}

// One line of the period: its name and the selects of its income, expense
// and cost over :a, :b (the day after the last) and {shop} (the branch
// clause on the alias h). An empty select is 0.
struct StatisticsLine {
    const char *name;
    const char *income;
    const char *expense;
    const char *cost;
};

const StatisticsLine kStatisticsLines[] = {
    {"销售出仓", "select sum(实收金额) as v from 销售主表 h where 销售日期 >= :a and 销售日期 < :b {shop}", nullptr,
     "select sum(coalesce(d.进价,0)*coalesce(d.数量,0)) as v from 销售明细 d join 销售主表 h on h.销售单号=d.单号 "
     "where h.销售日期 >= :a and h.销售日期 < :b {shop}"},
    {"POS销售", "select sum(实收金额) as v from 销售POS主表 h where 销售日期 >= :a and 销售日期 < :b {shop}", nullptr,
     "select sum(d.数量*d.进价) as v from 销售POS明细 d join 销售POS主表 h on h.销售单号=d.单号 "
     "where h.销售日期 >= :a and h.销售日期 < :b {shop}"},
    // A return gives the money back and takes the goods' cost back in.
    {"销售退货", nullptr, "select -sum(金额) as v from 销售退货主表 h where 退货日期 >= :a and 退货日期 < :b {shop}",
     "select -sum(coalesce(d.进价,0)*coalesce(d.数量,0)) as v from 销售退货明细 d join 销售退货主表 h on h.单号=d.单号 "
     "where h.退货日期 >= :a and h.退货日期 < :b {shop}"},
    {"维修服务",
     "select sum(coalesce(人工收费,0)+coalesce(配件收费,0)+coalesce(上门服务费,0)) as v from Quenda_维护资料 h "
     "where 完成<>0 and 完成日期 >= :a and 完成日期 < :b {shop}",
     nullptr,
     "select sum(coalesce(人工收费,0)+coalesce(配件收费,0)+coalesce(上门服务费,0)-coalesce(利润,0)) as v "
     "from Quenda_维护资料 h where 完成<>0 and 完成日期 >= :a and 完成日期 < :b {shop}"},
    {"其它收支", "select sum(金额) as v from 财_收支主表 h where 收支=1 and 日期 >= :a and 日期 < :b {shop}",
     "select -sum(金额) as v from 财_收支主表 h where 收支=0 and 日期 >= :a and 日期 < :b {shop}", nullptr},
    {"仓库盘点", "select sum(盈亏金额) as v from 仓库盘点主表 h where 盘点日期 >= :a and 盘点日期 < :b {shop}", nullptr,
     nullptr},
};

QDate requestDate(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

void fillBranchFigures(Db &db, int shop)
{
    const DbRows rows = db.select(shop == 0 ? QStringLiteral("select shopid from 企业状况 order by shopid")
                                            : QStringLiteral("select shopid from 企业状况 where shopid=:s"),
                                  shop == 0 ? DbParamList{} : DbParamList{{QStringLiteral("s"), shop}});
    // Every branch (a null branch): their rows with the branch first.
    const bool kept = keepsStockValue(db);
    if (kept)
        foldStockValue(db);
    const auto stockOf = [&db, kept](const QVariant &branch) {
        const bool every = branch.isNull();
        return db.select(QString::fromUtf8(kept ? kBranchKeptStockSelect : kBranchStockSelect)
                             .replace(QStringLiteral("{kept}"), stockValueByWarehouse())
                             .replace(QStringLiteral("{shop}"), every ? QStringLiteral("w.shopid,") : QString())
                             .replace(QStringLiteral("{branch}"), every ? QStringLiteral(" group by w.shopid")
                                                                        : QStringLiteral(" and w.shopid=:s")),
                         every ? DbParamList{} : DbParamList{{QStringLiteral("s"), branch}});
    };
    const bool branchByBranch = shop == 0 && !db.isPostgres() && !kept;
    DbRows stock;
    if (!branchByBranch)
        stock = stockOf(shop == 0 ? QVariant() : QVariant(shop));
    for (const QVariantList &r : rows.rows) {
        const QVariant s = r.value(0);
        QStringList sets;
        DbParamList values;
        // The columns named, from a row of figures (-1: none, every figure
        // empty) whose values start at `from`.
        const auto setFigures = [&](const QStringList &columns, const DbRows &figures, int row, int from) {
            for (int c = 0; c < columns.size(); ++c) {
                const QString &column = columns[c];
                const Money v = Money::fromVariant(row < 0 ? QVariant() : figures.rows[row].value(from + c));
                const QString param = QStringLiteral("p%1").arg(values.size());
                sets << column + QStringLiteral("=:") + param;
                values.append({param, isWholeFigure(column) ? QVariant(qint64(v.rounded(0).raw() / Money::Scale))
                                                            : v.toVariant()});
            }
        };
        if (branchByBranch)
            stock = stockOf(s);
        // The branch's row among every branch's; a branch without stock
        // rows has none.
        const bool amongAll = shop == 0 && !branchByBranch;
        int stockRow = amongAll || stock.isEmpty() ? -1 : 0;
        for (int i = 0; amongAll && i < stock.size() && stockRow < 0; ++i)
            if (!stock.rows[i].value(0).isNull() && stock.rows[i].value(0).toLongLong() == s.toLongLong())
                stockRow = i;
        setFigures(kBranchStockColumns, stock, stockRow, amongAll ? 1 : 0);
        for (const char *sql : kBranchFigureSelects) {
            const DbRows figures = db.select(QString::fromUtf8(sql), {{QStringLiteral("s"), s}});
            setFigures(figures.columns, figures, figures.isEmpty() ? -1 : 0, 0);
        }
        values.append({QStringLiteral("s"), s});
        db.exec(QStringLiteral("update 企业状况 set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where shopid=:s"),
                values);
    }
}

void fillBusinessStatistics(Db &db, int machine, int shop, const QDate &from, const QDate &to)
{
    db.exec(QStringLiteral("delete from 经营统计表 where 机号=:m"), {{QStringLiteral("m"), machine}});
    DbParamList params = {{QStringLiteral("a"), from.toString(QStringLiteral("yyyy-MM-dd"))},
                          {QStringLiteral("b"), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
    if (shop != 0)
        params.append({QStringLiteral("s"), shop});
    const QString shopClause = shop != 0 ? QStringLiteral(" and h.shopid=:s") : QString();
    auto figure = [&](const char *sql) {
        if (!sql)
            return Money();
        return Money::fromVariant(db.scalar(QString::fromUtf8(sql).replace(QStringLiteral("{shop}"), shopClause), params));
    };
    for (const StatisticsLine &l : kStatisticsLines) {
        db.exec(QStringLiteral("insert into 经营统计表(说明,收入,支出,成本,机号) values (:n,:i,:e,:c,:m)"),
                {{QStringLiteral("n"), QString::fromUtf8(l.name)},
                 {QStringLiteral("i"), figure(l.income).toVariant()},
                 {QStringLiteral("e"), figure(l.expense).toVariant()},
                 {QStringLiteral("c"), figure(l.cost).toVariant()},
                 {QStringLiteral("m"), machine}});
    }
}

void fillManagementRequest(Db &db, const DbParamList &requestRow)
{
    const int shop = requestValue(requestRow, QStringLiteral("shopid")).toInt();
    const int machine = requestValue(requestRow, QStringLiteral("机号")).toInt();
    const QDate from = requestDate(requestValue(requestRow, QStringLiteral("begindate")));
    const QDate to = requestDate(requestValue(requestRow, QStringLiteral("enddate")));
    fillBranchFigures(db, shop);
    if (from.isValid() && to.isValid())
        fillBusinessStatistics(db, machine, shop, from, to);
}

}  // namespace tavk
