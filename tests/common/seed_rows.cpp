/*
 * Turns seed rows into parameterised insert statements. An insertRow overload collects the columns
 * a row sets into a Columns object, which then builds one statement and runs it on the given Db.
 * The product overload goes further: it settles the product's number after its own insert and
 * writes a price row for each unit under it. Nothing is handed back to the caller, so a test that
 * refers to a row later gives it an explicit number.
 */
#include "tests/common/seed_rows.h"

#include <QStringList>

namespace tavk::test {

namespace {

// The columns a row sets, bound as :p0, :p1, ...
class Columns {
public:
    void add(const char *column, const QVariant &value)
    {
        m_names << QString::fromUtf8(column);
        // The size is read before the append, so numbering starts at p0 and each name matches its
        // position.
        m_params.append({QStringLiteral("p%1").arg(m_params.size()), value});
    }
    void text(const char *column, const QString &value)
    {
        // Null, not empty: a default QString is skipped, while "" is written as an empty text.
        if (!value.isNull())
            add(column, value);
    }
    void money(const char *column, const std::optional<Money> &value)
    {
        // A set zero is still written; only an unset optional is skipped.
        if (value)
            add(column, value->toVariant());
    }
    void number(const char *column, const std::optional<int> &value)
    {
        if (value)
            add(column, *value);
    }
    // Needs at least one added column. With 品名 and 报价 set, the lists become (品名,报价) and (:p0,:p1);
    // table and column names go into the SQL text because only values can be bound.
    void insertInto(Db &db, const char *table) const
    {
        QStringList marks;
        for (const auto &p : m_params)
            marks << QLatin1Char(':') + p.first;
        db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(QString::fromUtf8(table), m_names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                m_params);
    }

private:
    // Runs parallel to m_params: entry i names the column that parameter i fills.
    QStringList m_names;
    DbParamList m_params;
};

}  // namespace

void insertRow(Db &db, const ProductRow &r)
{
    Columns c;
    c.number("商品编号", r.id);
    c.text("品名", r.name);
    c.text("条码助记", r.mnemonic);
    c.text("类别", r.category);
    c.text("规格", r.spec);
    c.text("产地", r.origin);
    c.text("单位", r.unit);
    c.text("条形码", r.barcode);
    c.text("保修备注", r.warranty);
    c.money("报价", r.price);
    c.money("贵宾价", r.vipPrice);
    c.money("一级价", r.wholesale);
    c.money("进价", r.cost);
    c.money("平均价", r.average);
    c.money("现有库存", r.stock);
    c.number("停用", r.stopped);
    c.number("条码库存", r.serialStock);
    c.number("打折", r.discounted);
    c.insertInto(db, "商品资料");
    // Read before the unit inserts below, which can change the last inserted id.
    const int product = r.id ? *r.id : int(db.lastInsertId());
    for (const UnitRow &u : r.units) {
        // A new object per unit restarts the numbering at p0 and carries no column over from the
        // previous unit.
        Columns p;
        p.number("编号", u.id);
        p.add("商品编号", product);
        p.text("单位", u.unit);
        p.money("销售价", u.price);
        p.add("比例", u.ratio.toVariant());
        p.add("默认单位", u.main ? 1 : 0);
        p.insertInto(db, "商品价格");
    }
}

void insertRow(Db &db, const SupplierRow &r)
{
    Columns c;
    c.number("编号", r.id);
    c.text("名称", r.name);
    c.text("拼音助记", r.mnemonic);
    c.text("联系人", r.contact);
    c.text("电话", r.phone);
    c.text("地区", r.region);
    c.text("地址", r.address);
    c.text("简介", r.note);
    c.number("停用", r.stopped);
    c.number("删除", r.deleted);
    c.number("shopid", r.shop);
    c.insertInto(db, "供货商资料");
}

void insertRow(Db &db, const CustomerRow &r)
{
    Columns c;
    c.number("编号", r.id);
    c.text("名称", r.name);
    c.text("拼音助记", r.mnemonic);
    c.text("联系人", r.contact);
    c.text("电话", r.phone);
    c.text("传真", r.fax);
    c.text("地区", r.region);
    c.text("地址", r.address);
    c.text("类别", r.kind);
    c.number("卡号", r.card);
    c.money("预付款", r.prepaid);
    c.number("停用", r.stopped);
    c.number("shopid", r.shop);
    c.insertInto(db, "Quenda_客户资料");
}

void insertRow(Db &db, const WarehouseRow &r)
{
    Columns c;
    // A plain int, so it is written even when left at 0.
    c.add("仓库编号", r.id);
    c.text("仓库名字", r.name);
    c.text("仓管员", r.keeper);
    c.number("删除", r.deleted);
    c.number("shopid", r.shop);
    c.insertInto(db, "仓库资料");
}

void insertRow(Db &db, const StockRow &r)
{
    Columns c;
    c.add("商品编号", r.product);
    c.add("仓库编号", r.warehouse);
    c.add("数量", r.quantity.toVariant());
    c.insertInto(db, "仓库库存");
}

}  // namespace tavk::test
