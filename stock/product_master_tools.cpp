/*
 * Renames one text value across a table, and copies a product from a catalogue database into the
 * master. A rename picks its statement by mode from freeTextKind and runs it together with a log
 * entry. For the import, catalogueProblem checks a database's columns, catalogueProductOf turns
 * the values of one row into a CatalogueProduct, and importCatalogueProduct writes that to 商品资料
 * and 商品价格. The imported column names stand in catalogueColumns, catalogueColumnList,
 * catalogueProductOf and the insert, so a new column has to be added in all four.
 */
#include "stock/product_master_tools.h"

#include "core/services/operation_log.h"
#include "platform/keyed_lookup.h"

namespace tavk {

// ---- renaming a free text ----------------------------------------------------

const FreeTextKind &freeTextKind(int mode)
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const FreeTextKind region{
        1,
        QStringLiteral("地区管理"),
        QStringLiteral("select distinct 地区 from 联系记录 order by 地区"),
        QStringLiteral("地区"),
        QStringLiteral("update 联系记录 set 地区=:a where 地区=:b"),
        QStringLiteral("是否修改地区资料?"),
        QStringLiteral("修改地区资料"),
        QStringLiteral("地区资料修改成功!")};
    static const FreeTextKind category{
        2,
        QStringLiteral("商品类别管理"),
        QStringLiteral("select distinct 类别 from 商品资料 order by 类别"),
        QStringLiteral("类别"),
        QStringLiteral("update 商品资料 set 类别=:a where 类别=:b"),
        QStringLiteral("是否修改商品类别!"),
        QStringLiteral("修改商品类别"),
        QStringLiteral("商品类别修改成功!")};
    return mode == 1 ? region : category;
}

QString freeTextListSql(const Db &db, int mode)
{
    const FreeTextKind &kind = freeTextKind(mode);
    // Tests kind.mode and not the argument: a mode of 7 is mapped to the category kind, whose mode
    // is 2, and so takes the indexed select too.
    return kind.mode == 2 ? indexedDistinctSelect(db, QStringLiteral("商品资料"), QStringLiteral("类别")) : kind.listSql;
}

int renameFreeText(Db &db, int mode, const QString &from, const QString &to)
{
    const FreeTextKind &kind = freeTextKind(mode);
    Transaction tx(db);
    writeOperationLog(db, kind.logText);
    // Equality does not match null, so rows without a text stay as they are, whatever from holds.
    const int changed = db.exec(kind.updateSql, {{QStringLiteral("a"), to}, {QStringLiteral("b"), from}});
    tx.commit();
    return changed;
}

// ---- the catalogue import --------------------------------------------------------

QStringList catalogueColumns()
{
    return {QStringLiteral("品名"),   QStringLiteral("规格"),   QStringLiteral("类别"),     QStringLiteral("备注"),
            QStringLiteral("单位"),   QStringLiteral("散单位"), QStringLiteral("散比例"),   QStringLiteral("保修备注"),
            QStringLiteral("报价"),   QStringLiteral("进价"),   QStringLiteral("条码助记")};
}

// The trailing blank keeps the last column apart from the SQL that follows it.
QString catalogueColumnList() { return QStringLiteral("品名,规格,类别,备注,单位,散单位,散比例,保修备注,报价,进价,条码助记 "); }

QString catalogueProblem(Db &catalogue)
{
    const QString table = QStringLiteral("商品资料");
    try {
        if (!catalogue.tableExists(table))
            return QStringLiteral("资料库中没有商品资料表");
        // Both sides are lowered before they are compared, so column names that differ just in
        // letter case still count as present.
        QStringList have = catalogue.columnsOf(table);
        for (QString &c : have)
            c = c.toLower();
        // Missing columns are collected and not reported one at a time: without 规格 and 报价 the
        // message ends in "规格,报价".
        QStringList missing;
        for (const QString &c : catalogueColumns())
            if (!have.contains(c.toLower()))
                missing << c;
        // The listings also hide disabled products and show the newest first.
        for (const QString &c : {QStringLiteral("停用"), QStringLiteral("商品编号")})
            if (!have.contains(c.toLower()))
                missing << c;
        if (!missing.isEmpty())
            return QStringLiteral("商品资料表缺少字段：") + missing.join(QLatin1Char(','));
    } catch (const std::exception &e) {
        // A file that is no database shows itself as an exception from the calls above; it becomes
        // a text here, so callers have one kind of failure to handle.
        return QStringLiteral("不是商品资料库文件（") + errorMessage(e) + QLatin1Char(')');
    }
    return {};
}

CatalogueProduct catalogueProductOf(const std::function<QVariant(const QString &)> &value)
{
    auto text = [&](const char *c) { return value(QString::fromUtf8(c)).toString(); };
    auto money = [&](const char *c) { return Money::fromVariant(Db::fromDb(value(QString::fromUtf8(c)))); };
    CatalogueProduct p;
    p.name = text("品名");
    p.spec = text("规格");
    p.category = text("类别");
    p.note = text("备注");
    p.unit = text("单位");
    p.looseUnit = text("散单位");
    // A catalogue that leaves the ratio out means one to one, the master's
    // default.
    const QVariant ratio = value(QStringLiteral("散比例"));
    // Null alone takes the default; a stored 0 stays 0.
    p.looseRatio = ratio.isNull() ? Money(1) : Money::fromVariant(Db::fromDb(ratio));
    p.warranty = text("保修备注");
    p.price = money("报价");
    p.cost = money("进价");
    p.mnemonic = text("条码助记");
    return p;
}

QString catalogueNameTakenText() { return QStringLiteral("系统资料库已有此商品,不能重复导入~!"); }

bool masterHasProductName(Db &main, const QString &name)
{
    // One row settles the question. The name alone is compared, so a product with the same name
    // but another 规格 counts as taken.
    return !main.select(QStringLiteral("select 品名 from 商品资料 where 品名=:a limit 1"), {{QStringLiteral("a"), name}})
                .isEmpty();
}

int importCatalogueProduct(Db &main, const CatalogueProduct &p)
{
    Transaction tx(main);
    // Two imports of one name meet here: the second looks after the first
    // has committed (SQLite's write transaction lets one in at a time).
    if (main.isPostgres())
        main.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(:a))"),
                  {{QStringLiteral("a"), QStringLiteral("商品品名:") + p.name}});
    // Has to stay after the lock: looked at earlier, two workstations could both find the name
    // free and both insert it. Different names whose hashes happen to collide merely wait for each
    // other.
    if (masterHasProductName(main, p.name))
        throw CatalogueImportRefused(catalogueNameTakenText());
    writeOperationLog(main, QStringLiteral("导入商品资料"));
    main.exec(QStringLiteral("insert into 商品资料 (品名,规格,类别,备注,单位,散单位,散比例,保修备注,报价,进价,条码助记)"
                             "values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)"),
              {{QStringLiteral("a"), p.name},
               {QStringLiteral("b"), p.spec},
               {QStringLiteral("c"), p.category},
               {QStringLiteral("d"), p.note},
               {QStringLiteral("e"), p.unit},
               {QStringLiteral("f"), p.looseUnit},
               {QStringLiteral("g"), p.looseRatio.toVariant()},
               {QStringLiteral("h"), p.warranty},
               {QStringLiteral("i"), p.price.toVariant()},
               {QStringLiteral("j"), p.cost.toVariant()},
               {QStringLiteral("k"), p.mnemonic}});
    // Reads the new number back by name, which works the same on both databases. The name was free
    // a moment ago in this transaction, so the row just inserted is the one found.
    const int id = main.scalar(QStringLiteral("select max(商品编号) as id from 商品资料 where 品名=:a"),
                               {{QStringLiteral("a"), p.name}})
                       .toInt();
    // Tries the update first and inserts when no row was touched, so the product ends up with a
    // main-unit price row without getting a second one.
    const int changed = main.exec(QStringLiteral("update 商品价格 set 单位=:a,销售价=:b where 商品编号=:c and 默认单位=1"),
                                  {{QStringLiteral("a"), p.unit}, {QStringLiteral("b"), p.price.toVariant()},
                                   {QStringLiteral("c"), id}});
    if (changed == 0)
        main.exec(QStringLiteral("insert into 商品价格 (默认单位,商品编号,单位,销售价)values(1,:a,:b,:c)"),
                  {{QStringLiteral("a"), id}, {QStringLiteral("b"), p.unit}, {QStringLiteral("c"), p.price.toVariant()}});
    tx.commit();
    return id;
}

}  // namespace tavk
