/*
 * Helpers for saving a document: they settle its number, insert its lines and guard the stock it
 * moves. For the stock guard, incomingStock has to run before the change to lock the rows and note
 * their levels; negativeStockRefusal then compares those with the levels after it.
 */
#include "core/services/document_posting.h"

#include "core/services/numbering.h"
#include "core/services/sql_name.h"
#include "core/services/stock_posting.h"

namespace tavk {

QString freeDocumentNo(Db &main, const QString &prefix, const QString &table, const QString &column,
                       const QString &proposed, const QDate &day, int machineNo)
{
    checkSqlName(table);
    checkSqlName(column);
    // A prefix of two or more characters takes the sequence numbering; a shorter one takes the
    // numbering that depends on the day.
    const QString next = prefix.size() >= 2 ? nextSequenceNo(main, prefix, table, column, machineNo)
                                            : nextDocumentNo(main, prefix, table, column, day, machineNo);
    const bool taken = main.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + column +
                                       QStringLiteral("=:a"),
                                   {{QStringLiteral("a"), proposed}})
                           .toInt() > 0;
    return taken ? next : proposed;
}

// Leaves null values out of the insert, so the database fills those columns with their defaults.
// Consecutive rows with the same filled columns share one insertRows call, and row order is kept:
// for columns x and y, the rows (1,2), (3,4), (5,null), (6,7) make three calls, of two, one and
// one rows.
void insertRowsLeavingNulls(Db &db, const QString &table, const QStringList &names, const QVector<QVariantList> &rows)
{
    QVector<bool> runMask;
    QStringList runColumns;
    QVector<QVariantList> run;
    auto flush = [&] {
        if (!run.isEmpty())
            db.insertRows(table, runColumns, run);
        run.clear();
    };
    for (const QVariantList &values : rows) {
        QVector<bool> mask(names.size());
        // A row shorter than names counts as null in the columns it lacks.
        for (int c = 0; c < names.size(); ++c)
            mask[c] = c < values.size() && values[c].isValid() && !values[c].isNull();
        // runMask starts empty, so the first row differs from it and sets the columns. The pending
        // run must be flushed before runColumns changes, as its values match the old columns.
        if (mask != runMask) {
            flush();
            runMask = mask;
            runColumns.clear();
            for (int c = 0; c < names.size(); ++c)
                if (mask[c])
                    runColumns << names[c];
        }
        QVariantList kept;
        kept.reserve(runColumns.size());
        for (int c = 0; c < names.size(); ++c)
            if (mask[c])
                kept << values[c];
        run << kept;
    }
    // The last run has no following change of columns to flush it.
    flush();
}

// Grouping gives each product and warehouse pair once, however many lines of the document moved
// it.
QMap<QPair<int, int>, Money> lockDocumentStock(Db &main, const QString &no)
{
    const DbRows moved = main.select(QStringLiteral("select 商品编号,进出仓 from 商品流通表 where 单号=:a "
                                                    "group by 商品编号,进出仓"),
                                     {{QStringLiteral("a"), no}});
    QList<QPair<int, int>> keys;
    for (const auto &r : moved.rows)
        keys.append({r.value(0).toInt(), r.value(1).toInt()});
    return lockStockRows(main, keys);
}

QVector<IncomingStock> incomingStock(Db &main, const QString &no)
{
    QVector<IncomingStock> out;
    // Only pairs with a movement that brought in more than it took out are noted, since undoing
    // such a movement lowers the stock.
    const DbRows rows = main.select(QStringLiteral("select 商品编号,进出仓 from 商品流通表 where 单号=:a and 进数量>出数量 "
                                                   "group by 商品编号,进出仓"),
                                    {{QStringLiteral("a"), no}});
    QList<QPair<int, int>> keys;
    for (const auto &r : rows.rows)
        keys.append({r.value(0).toInt(), r.value(1).toInt()});
    const QMap<QPair<int, int>, Money> levels = lockStockRows(main, keys);
    for (const auto &k : std::as_const(keys))
        out << IncomingStock{k.first, k.second, levels.value(k)};
    return out;
}

QString negativeStockRefusal(Db &main, const QVector<IncomingStock> &levels, bool allowNegativeStock)
{
    if (allowNegativeStock)
        return QString();
    for (const IncomingStock &l : levels) {
        const Money after = warehouseStock(main, l.product, l.warehouse);
        // Refuses only when the stock ends below zero and lower than before: 5 to -2 is refused,
        // while -3 to -1 passes, so a correction that improves an already negative level isn't
        // blocked.
        if (!after.isNegative() || after >= l.before)
            continue;
        // The first offending product ends the check; without a name, its number stands in the
        // message.
        const QString name =
            main.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"), {{QStringLiteral("a"), l.product}})
                .toString();
        return QStringLiteral("商品“") + (name.isEmpty() ? QString::number(l.product) : name) +
               QStringLiteral("”现有库存") + l.before.toPlainString() + QStringLiteral("，本单改动后库存将为") +
               after.toPlainString() + QStringLiteral("。系统不允许负数库存，操作取消！(如要负数库存请设置系统基本参数)");
    }
    return QString();
}

}  // namespace tavk
