/*
 * Drives the lookup window from two tables instead of code for each screen. One table tells, for
 * each group, which columns and rows to select; the other tells, for each kind number, which
 * caller opens the lookup, which group it shows and what is written back once a row is picked.
 * buildLookupQuery turns a group, the typed text and the session into a statement with its
 * parameters, and lookupSourceValue later reads the values for the writes from the chosen row. The
 * tables depend on each other: a column named in a write must appear, under the same name or
 * alias, in its group's select.
 */
#include "core/services/lookup_kinds.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/dataset.h"

#include <cstdlib>

namespace tavk {

namespace {

// ---- The groups' selects ---------------------------------------------------

// Which branch filter of the session follows the search conditions.
enum class ShopClause { None, Product, Customer, Supplier, ShopAnd };

// One group's select in pieces. buildLookupQuery puts them together as columns, from, fixed
// conditions, search conditions, branch filter and order, so each piece must fit its neighbours as
// plain SQL text.
struct GroupSql {
    LookupGroup group;
    const char *columns;
    const char *from;
    // Conditions that come before the search ("" for none); :shop is the
    // branch id.
    const char *fixed;
    // Compared with the search text as it is typed.
    QList<const char *> exact;
    // Matched with like against %text%. Number columns are cast to text so
    // both engines compare them alike.
    QList<const char *> like;
    // The search conditions in brackets (the recipe list leaves them bare).
    bool bracketed;
    // Placed after the search conditions, whereas a branch condition inside fixed uses the bound
    // :shop.
    ShopClause shop;
    const char *order;
};

// Entries are positional, so a new member of GroupSql means touching each one. In the groups over
// two tables the fixed condition also holds the join; without it every order or sale would pair
// with every partner. The customer groups differ in columns: CustomerC has no 卡号, 所属业务员 or 公私, so
// a kind that writes one of these needs another group. Built on the first call and kept, so
// references into it stay valid.
const QList<GroupSql> &groupSqls()
{
    static const QList<GroupSql> list = {
        {LookupGroup::ProductWithStock, "商品编号,品名,类别,规格,单位,产地,停用,平均价,现有库存", "商品资料", "",
         {"条形码"}, {"cast(商品编号 as text)", "条码助记", "品名"}, true, ShopClause::Product, "类别"},
        {LookupGroup::ProductWithPrice, "商品编号,品名,类别,规格,产地,单位,停用,平均价,报价", "商品资料", "",
         {"条形码"}, {"cast(商品编号 as text)", "条码助记", "品名"}, true, ShopClause::Product, "类别"},
        {LookupGroup::CustomerA, "名称,联系人,编号,停用,电话,地址,卡号,所属业务员", "Quenda_客户资料", "", {},
         {"拼音助记", "名称", "联系人", "电话"}, true, ShopClause::Customer, "公私,名称"},
        {LookupGroup::CustomerB, "名称,联系人,编号,电话,地址,卡号,停用,所属业务员,公私", "Quenda_客户资料", "", {},
         {"拼音助记", "名称", "联系人", "电话"}, true, ShopClause::Customer, "公私 desc"},
        {LookupGroup::CustomerC, "名称,联系人,地址,电话,编号,停用", "Quenda_客户资料", "", {},
         {"拼音助记", "名称", "联系人", "cast(卡号 as text)", "身份证号"}, true, ShopClause::Customer, "公私,名称"},
        {LookupGroup::Supplier, "名称,联系人,编号,停用,电话,地址", "供货商资料", "", {}, {"拼音助记", "名称", "联系人"},
         true, ShopClause::Supplier, "名称"},
        {LookupGroup::Contact, "公司,名字,编号,停用", "联系记录", "", {}, {"公司", "名字"}, true, ShopClause::ShopAnd,
         "公司"},
        {LookupGroup::Employee, "编号,入职部门,名字,离职,shopid", "员工资料视图", "", {}, {"名字", "入职部门"}, true,
         ShopClause::ShopAnd, "名字"},
        {LookupGroup::OpenSalesOrder, "m.交货日期,n.名称,m.客户订单号,m.订单号,m.订单金额,n.编号",
         "销售订单主表 m,Quenda_客户资料 n", "m.完成=0 and m.终止=0 and n.编号=m.客户", {},
         {"n.名称", "n.联系人", "m.客户订单号"}, true, ShopClause::None, "m.交货日期"},
        {LookupGroup::OpenPurchaseOrder, "m.交货日期,n.名称 as 公司名称,m.订单号,m.订单金额,n.编号",
         "进货订单主表 m,供货商资料 n", "m.完成=0 and m.终止=0 and m.shopid=:shop and n.编号=m.客户", {},
         {"n.名称", "n.联系人"}, true, ShopClause::None, "m.交货日期"},
        {LookupGroup::Recipe, "配方名称,配制数量,输入日期,停用,配方编号,商品编号,商品图号", "成品配方", "", {},
         {"配方名称", "商品图号"}, false, ShopClause::None, "配方名称"},
        {LookupGroup::EarlierSale, "n.名称,m.销售单号,m.销售日期,m.实收金额,n.停用,n.编号,n.电话,n.地址,n.公私,n.联系人",
         "Quenda_客户资料 n,销售主表 m", "n.编号=m.客户编号", {}, {"n.名称"}, true, ShopClause::None, "n.名称"},
        {LookupGroup::PointsGift, "品名 as 换领商品,积分 as 需要积分,数量,单位,停用,编号", "pos积分活动表", "停用=0", {},
         {"品名"}, true, ShopClause::None, "品名"},
    };
    return list;
}

const GroupSql &groupSql(LookupGroup group)
{
    // Every LookupGroup value needs an entry in the table: falling out of this loop is undefined
    // behaviour, not an error the caller could catch.
    for (const GroupSql &g : groupSqls())
        if (g.group == group)
            return g;
    Q_UNREACHABLE();
}

// Gives the session's ready-made SQL text. The caller adds no separator before it, so a filter
// that isn't empty has to begin with its own " and ". An empty one leaves the select unrestricted
// by branch.
QString shopClause(ShopClause clause, const Session &s)
{
    switch (clause) {
    case ShopClause::Product: return s.gProductShopFilter;
    case ShopClause::Customer: return s.gCustomerShopFilter;
    case ShopClause::Supplier: return s.gSupplierShopFilter;
    case ShopClause::ShopAnd: return s.gShopAndFilter;
    case ShopClause::None: break;
    }
    return QString();
}

// ---- The kinds' writes -----------------------------------------------------

LookupSource col(const char *column) { return {LookupSourceKind::Column, {QString::fromUtf8(column)}, {}}; }
// Unlike col, which passes the field's value on in its own type, this makes the value an int, for
// targets that expect a number.
LookupSource number(const char *column) { return {LookupSourceKind::Number, {QString::fromUtf8(column)}, {}}; }
// Joins in the order given: 联系人 "王" and 电话 "138" become "王/138". An empty part still leaves its
// slash.
LookupSource joined(const char *a, const char *b)
{
    return {LookupSourceKind::Joined, {QString::fromUtf8(a), QString::fromUtf8(b)}, QStringLiteral("/")};
}
LookupSource emptyText() { return {LookupSourceKind::Empty, {}, {}}; }
// The two names are aliases or columns of the PointsGift select, and their order counts:
// lookupSourceValue divides the first by the second.
LookupSource pointsPerUnit() { return {LookupSourceKind::PointsPerUnit, {QStringLiteral("需要积分"), QStringLiteral("数量")}, {}}; }

// The one kind of write that names a dataset; the other builders leave that member empty.
LookupWrite field(const char *dataSet, const char *name, LookupSource source)
{
    return {LookupWriteKind::Field, QString::fromUtf8(dataSet), QString::fromUtf8(name), std::move(source)};
}
LookupWrite control(const char *name, LookupSource source)
{
    return {LookupWriteKind::Control, {}, QString::fromUtf8(name), std::move(source)};
}
LookupWrite value(const char *name, LookupSource source)
{
    return {LookupWriteKind::Value, {}, QString::fromUtf8(name), std::move(source)};
}
// Focus, disable and step carry no value, so their source stays at its default and has no meaning.
LookupWrite focus(const char *name) { return {LookupWriteKind::Focus, {}, QString::fromUtf8(name), {}}; }
LookupWrite disable(const char *name) { return {LookupWriteKind::Disable, {}, QString::fromUtf8(name), {}}; }
LookupWrite step(const char *name) { return {LookupWriteKind::Step, {}, QString::fromUtf8(name), {}}; }

using G = LookupGroup;

// Builds one table entry. Rows leave out the last argument when the lookup offers no way to add a
// record, and refuseZeroId keeps its default unless refusingZero wraps the call.
LookupKind kind(int k, const char *caller, G group, QList<LookupWrite> writes,
                LookupNewAction newAction = LookupNewAction::Hidden)
{
    LookupKind out;
    out.kind = k;
    out.caller = QString::fromUtf8(caller);
    out.group = group;
    out.writes = std::move(writes);
    out.newAction = newAction;
    return out;
}

// Takes the entry by value and returns the changed copy, so it can wrap a kind call inside the
// table.
LookupKind refusingZero(LookupKind k)
{
    k.refuseZeroId = true;
    return k;
}

// Product data shown on the split and assembly screens (kinds 45, 46).
QList<LookupWrite> productOnSheet(const char *productField)
{
    // Reads 现有库存, which ProductWithStock selects and ProductWithPrice doesn't, so a kind using
    // this list must stay in the former group. The two screens differ just in the field that
    // receives the product number.
    return {field("Q1", productField, col("商品编号")), control("s1", col("类别")), control("s2", col("规格")),
            control("s6", col("单位")), field("Q1", "成本价格", col("平均价")), control("s5", col("产地")),
            control("s4", col("现有库存")), focus("a10")};
}

// The numbers identify the kinds and have gaps (2 and 4, for example), so a position in the list
// is not a kind number. One caller may own several kinds for its different fields, as "Tkfskfrm"
// does with 36, 37, 50 and 51.
QList<LookupKind> makeKinds()
{
    // Order within a write list is kept as written: kinds 36 and 37 name the partner field before
    // the step that loads the bills, and the focus comes last. Kinds 40 and 70 fill much the same
    // fields, but 40 picks an earlier sale and takes its 销售单号, while 70 picks just a customer and
    // writes an empty text there, so no number of a sale picked before remains.
    return {
        kind(0, "TIn_profrm", G::Supplier, {field("q1", "进货商编号", col("编号")), focus("e4")},
             LookupNewAction::Suppliers),
        kind(1, "TIn_profrm", G::OpenPurchaseOrder,
             {field("q1", "订单编号", col("订单号")), field("q1", "进货商编号", col("编号")), focus("e5")}),
        kind(3, "TSell_frm", G::OpenSalesOrder,
             {field("q1", "订单编号", col("订单号")), field("q1", "客户编号", col("编号")), focus("a5")}),
        kind(5, "TMLoanworkfrm", G::Contact,
             {field("q1", "单位名称", col("公司")), field("q1", "单位编号", col("编号")), focus("e4")}),
        kind(6, "TMLoanworkfrm", G::Contact,
             {field("q2", "单位名称", col("公司")), field("q2", "单位编号", col("编号")), focus("a4")}),
        kind(7, "TPur_DJfrm", G::Supplier, {field("Q1", "客户", col("编号")), focus("E_tm")}),
        kind(8, "TYspxshzfrm", G::CustomerA, {control("f1", col("名称")), focus("f1")}),
        kind(9, "TZhcbjfrm", G::CustomerB,
             {field("q1", "联系", col("名称")), field("q1", "单位编号", col("编号")),
              field("q1", "电话", joined("联系人", "电话")), focus("a1")}),
        refusingZero(kind(10, "TSell_frm", G::CustomerA,
                          {field("q1", "客户编号", col("编号")), field("q1", "销售员", col("所属业务员")),
                           field("q1", "贵宾号", col("卡号")), focus("a5")})),
        kind(11, "TYspxshzfrm", G::ProductWithPrice, {control("f2", col("品名")), focus("f2")}),
        kind(15, "TZCusPZfrm", G::ProductWithPrice,
             {value("gGiftProductId", number("商品编号")), control("a1", col("品名")), control("a2", col("单位")),
              focus("a3")},
             LookupNewAction::QuickNewProduct),
        kind(17, "Tproglfrm", G::ProductWithPrice, {field("Qpro", "关联商品", col("商品编号"))},
             LookupNewAction::QuickNewProduct),
        kind(18, "TLoanprofrm", G::Employee, {field("q1", "领料人", col("编号"))}),
        kind(19, "TLoanprofrm", G::Employee, {field("q1", "经手人", col("编号"))}),
        kind(22, "TSellbackfrm", G::CustomerA, {field("q1", "编号", col("编号"))}),
        kind(23, "TSell_Djfrm", G::CustomerB, {field("Q1", "客户", col("编号")), step("FillCustomerInfo")}),
        kind(25, "Tcktlfrm", G::Employee, {field("q1", "经手人", col("编号"))}),
        kind(26, "Tcktlfrm", G::Employee, {field("q1", "退料人", col("编号"))}),
        kind(27, "TCppffrm", G::ProductWithPrice, {field("q1", "商品编号", col("商品编号"))}),
        kind(29, "Tscpljsfrm", G::Recipe,
             {field("q1", "配方编号", col("配方编号")), field("q1", "产品编号", col("商品编号")),
              field("q1", "图号", col("商品图号")), focus("a5")}),
        refusingZero(kind(30, "TSellQY_frm", G::CustomerB,
                          {field("q1", "客户编号", col("编号")), field("q1", "送货电话", col("电话")),
                           field("q1", "送货地址", col("地址")), field("q1", "联系人", col("联系人")),
                           field("q1", "销售员", col("所属业务员")), focus("a12")})),
        kind(31, "TSellQY_frm", G::OpenSalesOrder,
             {field("q1", "订单编号", col("订单号")), field("q1", "客户编号", col("编号")), disable("a3"),
              disable("SB1"), focus("a5")}),
        kind(32, "TKfgzfrm", G::CustomerB, {field("q1", "单位编号", col("编号")), focus("e4")}),
        kind(33, "Tgcgllsfrm", G::ProductWithStock, {field("q1", "产品号", col("商品编号")), focus("w6")}),
        kind(34, "TYSellfrm", G::CustomerA, {control("cb1", col("名称")), focus("cb1")}),
        kind(35, "TKfyfkfrm", G::CustomerC, {field("q1", "客户编号", col("编号")), focus("e2")}),
        kind(36, "Tkfskfrm", G::CustomerB, {field("q1", "单位", col("编号")), step("LoadCustomerBills"), focus("a2")}),
        kind(37, "Tkfskfrm", G::Supplier, {field("q1", "单位", col("编号")), step("LoadSupplierBills"), focus("e2")}),
        kind(38, "TPossellfrm", G::CustomerB,
             {control("k5", col("名称")), control("k9", number("编号")), control("k1", col("卡号")), focus("a1")}),
        kind(40, "TZNewComfrm", G::EarlierSale,
             {field("Q1", "销售单号", col("销售单号")), field("Q1", "客户编号", col("编号")), field("Q1", "电话", col("电话")),
              field("Q1", "联系人", col("联系人")), field("Q1", "地址", col("地址")), field("Q1", "公司企业", col("公私")),
              field("Q1", "销售日期", col("销售日期"))}),
        kind(41, "Tkfspxsmxfrm", G::CustomerA, {control("f1", col("名称")), focus("f1")}),
        kind(45, "TSellPF_frm", G::ProductWithStock, productOnSheet("拆分商品")),
        kind(46, "TYsellpffrm", G::ProductWithStock, productOnSheet("组装商品")),
        kind(47, "TZCusPZfrm", G::PointsGift,
             {control("e2", col("换领商品")), value("gGiftPoints", pointsPerUnit()), control("e5", pointsPerUnit()),
              value("gGiftId", number("编号")), focus("e4")}),
        kind(48, "Tkfspxsmxfrm", G::ProductWithPrice, {control("f2", col("品名")), focus("f2")}),
        kind(49, "TproPFfrm", G::ProductWithPrice, {field("Qpro", "关联商品", col("商品编号"))},
             LookupNewAction::CloseOnly),
        kind(50, "Tkfskfrm", G::CustomerC, {control("f1", col("名称"))}),
        kind(51, "Tkfskfrm", G::Supplier, {control("f2", col("名称"))}),
        kind(52, "TKfgzfrm", G::CustomerC, {control("f1", col("名称"))}),
        kind(53, "TThsfkfrm", G::CustomerC, {control("f1", col("名称"))}),
        kind(54, "TThsfkfrm", G::Supplier, {control("f2", col("名称"))}),
        kind(55, "TKfdzfrm", G::CustomerC, {control("f1", col("名称"))}),
        kind(56, "Tspcgxsfrm", G::Supplier, {control("f1", col("名称"))}),
        kind(57, "Tspcgxsfrm", G::ProductWithPrice, {control("f2", col("品名"))}),
        kind(58, "TYckxsmxfrm", G::Supplier, {control("f1", col("名称"))}),
        kind(59, "TYxsdjhzfrm", G::CustomerC, {control("f1", col("名称"))}),
        kind(60, "TYwrxsmxfrm", G::Supplier, {control("f1", col("名称"))}),
        kind(61, "TXposprotjfrm", G::ProductWithStock, {control("f1", col("品名"))}),
        kind(62, "TXposlsfrm", G::CustomerC, {control("cb1", col("名称"))}),
        kind(63, "TYkchzfrm", G::ProductWithStock, {control("f2", col("品名"))}),
        kind(64, "TYkcmxfrm", G::ProductWithStock, {control("f2", col("品名"))}),
        kind(65, "TYkcbjhzfrm", G::ProductWithStock, {control("f1", col("品名"))}),
        kind(66, "TZGobackfrm", G::CustomerB,
             {control("a4", col("名称")), control("a5", col("联系人")), control("a6", col("电话")),
              control("a7", col("地址"))}),
        kind(67, "TZGobackfrm", G::ProductWithPrice, {control("a8", col("品名"))}),
        kind(68, "TZhcbjfrm", G::CustomerC,
             {field("q1", "单位编号", col("编号")), field("q1", "联系人", col("联系人")), field("q1", "电话", col("电话")),
              field("q1", "联系", col("地址"))}),
        kind(69, "TZNewComfrm", G::ProductWithStock, {field("Q1", "销售型号", col("商品编号"))}),
        kind(70, "TZNewComfrm", G::CustomerB,
             {field("Q1", "销售单号", emptyText()), field("Q1", "客户编号", col("编号")), field("Q1", "电话", col("电话")),
              field("Q1", "联系人", col("联系人")), field("Q1", "地址", col("地址")), field("Q1", "公司企业", col("公私"))}),
        kind(71, "TZComputerfrm", G::CustomerA,
             {field("Q1", "型号", col("名称")), field("Q1", "联系电话", joined("电话", "地址"))}),
        kind(72, "TZCusPZfrm", G::CustomerC, {field("Q4", "编号", col("编号"))}),
        kind(73, "TInWarefrm", G::Employee, {field("q1", "仓管员", col("编号"))}),
        kind(74, "TInWarefrm", G::Employee, {field("q1", "送料员", col("编号"))}),
    };
}

// Half away from zero, as the program rounds everywhere.
qint64 roundedQuotient(qint64 numerator, qint64 denominator)
{
    // A gift row with quantity 0 therefore yields 0 points instead of a division by zero.
    if (denominator == 0)
        return 0;
    // The sign is set aside because integer division cuts towards zero; rounding on magnitudes
    // makes -7/2 give -4 just as 7/2 gives 4. A zero numerator with a negative denominator counts
    // as negative here, which is harmless since -0 is 0.
    const bool negative = (numerator < 0) != (denominator < 0);
    const qint64 n = std::llabs(numerator), d = std::llabs(denominator);
    // Adds half the divisor before dividing, with both sides doubled so an odd divisor keeps its
    // half: 7/2 is (14+2)/4 = 4, and 7/3 is (14+3)/6 = 2.
    const qint64 q = (2 * n + d) / (2 * d);
    return negative ? -q : q;
}

}  // namespace

const QList<LookupKind> &lookupKinds()
{
    // Built once, on first use, and never changed, so the pointers findLookupKind hands out stay
    // valid while the program runs.
    static const QList<LookupKind> kinds = makeKinds();
    return kinds;
}

// Returns null for a number without an entry, so the caller must test the result before using it.
const LookupKind *findLookupKind(int k)
{
    for (const LookupKind &entry : lookupKinds())
        if (entry.kind == k)
            return &entry;
    return nullptr;
}

bool lookupGroupHasStopColumn(LookupGroup group)
{
    // The two order groups select no 停用. Employee counts as having a stop column, but its column
    // is called 离职.
    return group != LookupGroup::OpenSalesOrder && group != LookupGroup::OpenPurchaseOrder;
}

bool isEmployeeLookupGroup(LookupGroup group) { return group == LookupGroup::Employee; }

// The limit applies to the list shown before anything is typed: 50 rows in the 互联网 run mode, else
// 500. A result of 0 means no limit, and any typed character, even a blank, lifts it.
int lookupRowLimit(const QString &searchText, const QString &runMode)
{
    if (!searchText.isEmpty())
        return 0;
    return runMode == QStringLiteral("互联网") ? 50 : 500;
}

int conditionBranchId(const Session &s)
{
    bool ok = false;
    const int id = s.gShopIdText.trimmed().toInt(&ok);
    // Decided by whether the text parses, not by its value: " 3 " gives 3 and "0" gives 0, while
    // an empty text or a word falls back to gShopId.
    return ok ? id : s.gShopId;
}

QString employeeLookupFilter(const Session &s)
{
    // Uses the same branch rule as the :shop parameter. The id is an int by now, so it can be
    // written into the text without quoting.
    return QStringLiteral("离职=0 and shopid=") + QString::number(conditionBranchId(s));
}

// For Supplier and the text "ab" the conditions become (拼音助记 like :text escape '!' or 名称 like
// :text escape '!' or 联系人 like :text escape '!'), followed by the supplier filter and the order.
// The typed text itself travels in parameters and never enters the SQL.
LookupQuery buildLookupQuery(LookupGroup group, const QString &searchText, const Session &s)
{
    const GroupSql &g = groupSql(group);
    LookupQuery q;

    QStringList search;
    for (const char *column : g.exact)
        search << QString::fromUtf8(column) + QStringLiteral("=:exact");
    // The escape character has to agree with the one containsPattern puts before wildcards in the
    // typed text, or a typed % would match anything.
    for (const char *column : g.like)
        search << QString::fromUtf8(column) + QStringLiteral(" like :text escape '!'");
    QString conditions = search.join(QStringLiteral(" or "));
    // "and" binds tighter than "or": without the brackets a fixed condition would hold for the
    // first alternative alone and the branch filter for the last. The recipe list can do without
    // them because it has neither.
    if (g.bracketed)
        conditions = QLatin1Char('(') + conditions + QLatin1Char(')');
    const QString fixed = QString::fromUtf8(g.fixed);
    if (!fixed.isEmpty())
        conditions = fixed + QStringLiteral(" and ") + conditions;

    // The where is never left empty, since each group has at least one like column.
    q.sql = QStringLiteral("select ") + QString::fromUtf8(g.columns) + QStringLiteral(" from ") +
            QString::fromUtf8(g.from) + QStringLiteral(" where ") + conditions + shopClause(g.shop, s) +
            QStringLiteral(" order by ") + QString::fromUtf8(g.order);
    const int limit = lookupRowLimit(searchText, s.gRunMode);
    // The limit follows the order by, so the rows kept are the first in the group's own order.
    if (limit > 0)
        q.sql += QStringLiteral(" limit ") + QString::number(limit);

    // Bound just for the groups whose SQL names :exact, which are the two product groups.
    if (!g.exact.isEmpty())
        q.params.append({QStringLiteral("exact"), searchText});
    // One value serves every column that names :text. With nothing typed the pattern matches any
    // text that isn't null.
    q.params.append({QStringLiteral("text"), containsPattern(searchText)});
    // Tests the SQL text itself, so a group that later gains :shop in its fixed conditions gets
    // the parameter without a change here.
    if (fixed.contains(QLatin1String(":shop")))
        q.params.append({QStringLiteral("shop"), conditionBranchId(s)});
    return q;
}

// Reads from the row the dataset currently stands on, so the caller must have it on the picked row
// and not move it between the writes of one pick.
QVariant lookupSourceValue(const LookupSource &source, DataSet &row)
{
    switch (source.kind) {
    case LookupSourceKind::Column: return row.fieldByName(source.columns.value(0)).value();
    // The int conversion is what sets this case apart from Column, whose result keeps the field's
    // own type.
    case LookupSourceKind::Number: return row.fieldByName(source.columns.value(0)).asInt();
    case LookupSourceKind::Joined: {
        QStringList parts;
        for (const QString &column : source.columns)
            parts << row.fieldByName(column).asString();
        return parts.join(source.separator);
    }
    case LookupSourceKind::Empty: return QString();
    case LookupSourceKind::PointsPerUnit: {
        const Money points = row.fieldByName(source.columns.value(0)).asMoney();
        const Money quantity = row.fieldByName(source.columns.value(1)).asMoney();
        // Both raw values are in Money's unit, so the scale cancels out: 300 points for 8 pieces
        // is 37.5, rounded to 38 for one piece.
        return int(roundedQuotient(points.raw(), quantity.raw()));
    }
    }
    return QVariant();
}

}  // namespace tavk
