/*
 * Maps each master table to the columns elsewhere that hold its records' ids, and looks for an id
 * in them. The map starts from a built-in list and grows through addUsage; findUsage queries a
 * list's columns one by one until a row matches.
 */
#include "core/screens/record_usage.h"

#include "core/services/sql_name.h"
#include "platform/db.h"

#include <QHash>
#include <cstring>

namespace tavk {

namespace {

QHash<QString, QList<UsageColumn>> seeded()
{
    QHash<QString, QList<UsageColumn>> t;
    // What core's own services write: open and settled bills, stock rows
    // (a row of quantity 0 counts too) and stock movements. The finance and
    // service tables are listed here until those areas register them.
    t[QStringLiteral("供货商资料")] = {{"财_借贷表", "单位编号1"}, {"财_供应商预付", "供应商编号"}};
    t[QStringLiteral("仓库资料")] = {{"仓库库存", "仓库编号"}, {"商品流通表", "进出仓"}, {"Quenda_销售主表", "仓库"}};
    t[QStringLiteral("Quenda_客户资料")] = {
        {"财_借贷表", "单位编号"},        {"财_客户挂账", "单位编号"},     {"财_客户预收", "客户编号"},
        {"财_客户对账表", "客户编号"},    {"Quenda_维护资料", "客户编号"}, {"Quenda_销售主表", "客户"},
        {"Quenda_新机记录", "客户编号"},  {"Quenda_业务主表", "客户编号"},
    };
    return t;
}

QHash<QString, QList<UsageColumn>> &table()
{
    // Built on the first call, so a registration from any place finds the seeded list already
    // there.
    static QHash<QString, QList<UsageColumn>> t = seeded();
    return t;
}

}  // namespace

void addUsage(const QString &masterTable, std::initializer_list<UsageColumn> columns)
{
    QList<UsageColumn> &list = table()[masterTable];
    for (const UsageColumn &c : columns) {
        bool known = false;
        // Compared by content, as equal literals may have different addresses. Only the pointers
        // are kept, so the strings must live as long as the map.
        for (const UsageColumn &k : list)
            known = known || (std::strcmp(k.table, c.table) == 0 && std::strcmp(k.column, c.column) == 0);
        if (!known)
            list.append(c);
    }
}

const QList<UsageColumn> &usageOf(const QString &masterTable)
{
    // An unknown table yields an empty list, which findUsage answers with nullptr.
    return table()[masterTable];
}

const UsageColumn *findUsage(Db &db, const QList<UsageColumn> &columns, int id)
{
    for (const UsageColumn &c : columns) {
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        // Names cannot be bound as parameters and are joined into the SQL, so both are checked
        // first.
        checkSqlName(table);
        checkSqlName(column);
        const QVariant hit = db.scalar(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + column +
                                           QStringLiteral("=:a limit 1"),
                                       {{QStringLiteral("a"), id}});
        if (hit.isValid() && !hit.isNull())
            return &c;
    }
    return nullptr;
}

}  // namespace tavk
