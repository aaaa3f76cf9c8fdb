#include "core/services/stock_posting.h"

#include "core/services/stock_totals.h"

#include "platform/dataset_values.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <set>

namespace tavk {

namespace {

using StockKey = QPair<int, int>;  // product, warehouse

// One statement for "add to the row, or make it": two first postings at
// once meet on the unique key of 仓库库存 instead of making two rows. Valid
// on SQLite (3.24 and later) and PostgreSQL alike.
void upsertStock(Db &db, int productId, int warehouseId, const Money &delta)
{
    db.exec(QStringLiteral("insert into 仓库库存 (商品编号,仓库编号,数量) values (:a,:b,:c) "
                           "on conflict (商品编号,仓库编号) do update "
                           "set 数量=round(coalesce(仓库库存.数量,0)+excluded.数量,4)"),
            {{QStringLiteral("a"), productId}, {QStringLiteral("b"), warehouseId}, {QStringLiteral("c"), delta.toVariant()}});
}

// Applies the changes in key order, then the totals in product order, so
// that two postings at once lock the rows in the same order and can't
// deadlock each other. The stock rows go in multi-row statements (the key
// is unique in the map, so no statement meets one row twice).
QList<int> applyStockChanges(Db &db, const QMap<StockKey, Money> &changes, bool skipZero,
                             const QMap<int, Money> &prices = {})
{
    QList<int> missing;
    std::set<int> products;
    QVector<QVariantList> rows;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (skipZero && it.value().isZero())
            continue;
        rows.append({it.key().first, it.key().second, it.value().toVariant()});
        products.insert(it.key().first);
    }
    if (rows.size() == 1)
        upsertStock(db, rows[0][0].toInt(), rows[0][1].toInt(), Money::fromVariant(rows[0][2]));
    else if (!rows.isEmpty())
        db.insertRows(QStringLiteral("仓库库存"), {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")},
                      rows,
                      QStringLiteral(" on conflict (商品编号,仓库编号) do update "
                                     "set 数量=round(coalesce(仓库库存.数量,0)+excluded.数量,4)"));
    // The totals go a few hundred products per statement; a product with a
    // price of its own goes alone, after the ones below it, so the rows are
    // still taken in key order.
    QList<int> plain;
    for (int productId : products) {
        auto price = prices.constFind(productId);
        if (price == prices.constEnd()) {
            plain << productId;
            continue;
        }
        recomputeProductsStock(db, plain);
        plain.clear();
        if (db.exec(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) as qty from 仓库库存 "
                                   "where 商品编号=:a),进价=:p,平均价=:p where 商品编号=:a"),
                    {{QStringLiteral("a"), productId}, {QStringLiteral("p"), price->toVariant()}}) == 0)
            missing << productId;
    }
    recomputeProductsStock(db, plain);
    // Prices of products whose stock did not move (no warehouse on the line).
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
        if (products.count(it.key()))
            continue;
        if (db.exec(QStringLiteral("update 商品资料 set 进价=:p,平均价=:p where 商品编号=:a"),
                    {{QStringLiteral("a"), it.key()}, {QStringLiteral("p"), it.value().toVariant()}}) == 0)
            missing << it.key();
    }
    return missing;
}

void insertMovement(Db &db, const QString &no, int productId, const QVariant &isoDate, int warehouseId,
                    const Money &inQty, const Money &outQty, const QString &kind, const Money &price)
{
    db.exec(QStringLiteral("insert into 商品流通表 (单号,商品编号,日期,进出仓,进数量,出数量,类型,价格) "
                           "values (:a,:b,:c,:d,:e,:f,:g,:h)"),
            {{QStringLiteral("a"), no},
             {QStringLiteral("b"), productId},
             {QStringLiteral("c"), isoDate},
             {QStringLiteral("d"), warehouseId},
             {QStringLiteral("e"), inQty.toVariant()},
             {QStringLiteral("f"), outQty.toVariant()},
             {QStringLiteral("g"), kind},
             {QStringLiteral("h"), price.toVariant()}});
}

}  // namespace

QVariant isoDateParam(const QVariant &date)
{
    if (!date.isValid() || date.isNull())
        return QVariant();
    const int type = date.metaType().id();
    if (type == QMetaType::QDate) {
        const QDate d = date.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = date.toDateTime();
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    }
    const QString text = date.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    // Whatever the dataset layer reads as a date (ISO, with "T" or "/").
    if (const auto dt = values::parseDateTimeText(text)) {
        if (text.contains(QLatin1Char(':')))
            return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt->date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    throw DbError(QStringLiteral("日期无效：") + text);
}

Money warehouseStock(Db &db, int productId, int warehouseId)
{
    return Money::fromVariant(db.scalar(QStringLiteral("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=:b"),
                                        {{QStringLiteral("a"), productId}, {QStringLiteral("b"), warehouseId}}));
}

bool adjustWarehouseStock(Db &db, int productId, int warehouseId, const Money &delta)
{
    if (productId == 0 || warehouseId == 0)
        return false;
    Transaction tx(db);
    upsertStock(db, productId, warehouseId, delta);
    recomputeProductStock(db, productId);
    tx.commit();
    return true;
}

QList<int> postStockMovements(Db &db, const QVector<StockMovement> &movements, const QMap<int, Money> &purchasePrices)
{
    // Dates are checked before anything is written.
    QVector<QVariant> dates(movements.size());
    bool any = false;
    for (int i = 0; i < movements.size(); ++i) {
        const StockMovement &m = movements[i];
        if (m.productId == 0 || m.warehouseId == 0)
            continue;
        dates[i] = isoDateParam(m.date);
        any = true;
    }
    if (!any && purchasePrices.isEmpty())
        return {};

    Transaction tx(db);
    QMap<StockKey, Money> changes;
    QVector<QVariantList> rows;
    for (int i = 0; i < movements.size(); ++i) {
        const StockMovement &m = movements[i];
        if (m.productId == 0 || m.warehouseId == 0)
            continue;
        rows.append({m.no, m.productId, dates[i], m.warehouseId, m.inQty.toVariant(), m.outQty.toVariant(), m.kind,
                     m.price.toVariant()});
        changes[{m.productId, m.warehouseId}] += m.inQty - m.outQty;
    }
    db.insertRows(QStringLiteral("商品流通表"),
                  {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("日期"), QStringLiteral("进出仓"),
                   QStringLiteral("进数量"), QStringLiteral("出数量"), QStringLiteral("类型"), QStringLiteral("价格")},
                  rows);
    const QList<int> missing = applyStockChanges(db, changes, false, purchasePrices);
    tx.commit();
    return missing;
}

int reverseStockMovementsWhere(Db &db, const QString &whereClause, const DbParamList &params)
{
    const QString condition = whereClause.trimmed();
    const bool isWhere = condition.size() > 5 && condition.at(5).isSpace() &&
                         condition.startsWith(QStringLiteral("where"), Qt::CaseInsensitive);
    if (!condition.isEmpty() && !isWhere)
        throw DbError(QStringLiteral("无法冲回库存：条件须以 where 开头"), condition);

    Transaction tx(db);
    const DbRows rows =
        db.select(QStringLiteral("select 编号,商品编号,进出仓,进数量,出数量 from 商品流通表 ") + condition, params);
    QMap<StockKey, Money> changes;
    int removed = 0;
    for (const QVariantList &row : rows.rows) {
        // Row by row, counting only what this connection really deleted: a
        // row another workstation took back meanwhile is not taken back twice.
        if (db.exec(QStringLiteral("delete from 商品流通表 where 编号=:a"), {{QStringLiteral("a"), row[0]}}) == 0)
            continue;
        ++removed;
        const int productId = row[1].toInt();
        const int warehouseId = row[2].toInt();
        if (productId == 0 || warehouseId == 0)
            continue;  // such a row never moved stock
        changes[{productId, warehouseId}] -= Money::fromVariant(row[3]) - Money::fromVariant(row[4]);
    }
    applyStockChanges(db, changes, true);
    tx.commit();
    return removed;
}

int reverseStockMovements(Db &db, const QString &no, const QString &kind)
{
    if (kind.isEmpty())
        return reverseStockMovementsWhere(db, QStringLiteral("where 单号=:a"), {{QStringLiteral("a"), no}});
    return reverseStockMovementsWhere(db, QStringLiteral("where 单号=:a and 类型=:b"),
                                      {{QStringLiteral("a"), no}, {QStringLiteral("b"), kind}});
}

Money postCountedStock(Db &db, const QString &no, int productId, int warehouseId, const Money &counted,
                       const QVariant &date, const Money &price, const QString &kind)
{
    if (productId == 0 || warehouseId == 0)
        return Money();
    const QVariant isoDate = isoDateParam(date);
    Transaction tx(db);
    // Make sure the row exists and hold it, so that no posting slips in
    // between reading the booked stock and writing the difference.
    upsertStock(db, productId, warehouseId, Money());
    const Money booked = warehouseStock(db, productId, warehouseId);
    const Money difference = counted - booked;
    insertMovement(db, no, productId, isoDate, warehouseId, counted, booked, kind, price);
    upsertStock(db, productId, warehouseId, difference);
    recomputeProductStock(db, productId);
    tx.commit();
    return difference;
}

QMap<QPair<int, int>, Money> lockStockRows(Db &db, const QList<QPair<int, int>> &keys)
{
    QMap<StockKey, Money> levels;
    for (const StockKey &k : keys)
        if (k.first != 0 && k.second != 0)
            levels.insert(k, Money());
    if (levels.isEmpty())
        return levels;
    Transaction tx(db);
    // An update, also of an existing row, takes the row lock on PostgreSQL
    // (one statement, rows in key order); SQLite's transaction holds the
    // write lock already.
    QVector<QVariantList> zeroRows;
    zeroRows.reserve(levels.size());
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        zeroRows.append({it.key().first, it.key().second, Money().toVariant()});
    db.insertRows(QStringLiteral("仓库库存"), {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")},
                  zeroRows,
                  QStringLiteral(" on conflict (商品编号,仓库编号) do update "
                                 "set 数量=round(coalesce(仓库库存.数量,0)+excluded.数量,4)"));
    for (auto it = levels.begin(); it != levels.end(); ++it)
        it.value() = warehouseStock(db, it.key().first, it.key().second);
    tx.commit();
    return levels;
}

QString postStockMovementsWithinStock(Db &db, const QVector<StockMovement> &movements,
                                      const std::function<Money(int product, int warehouse)> &stockBefore,
                                      const QString &tail)
{
    // Where the document takes out: the stock before, to compare after.
    QMap<StockKey, Money> net;
    for (const StockMovement &m : movements)
        if (m.productId != 0 && m.warehouseId != 0)
            net[{m.productId, m.warehouseId}] += m.inQty - m.outQty;
    QList<StockKey> takenFrom;
    for (auto it = net.cbegin(); it != net.cend(); ++it)
        if (it.value().isNegative())
            takenFrom << it.key();
    // Held from here to the commit: a sale another workstation saves
    // meanwhile is either in the level read below or waits for this one.
    lockStockRows(db, takenFrom);
    QMap<StockKey, Money> before;
    for (const StockKey &k : std::as_const(takenFrom))
        before.insert(k, stockBefore(k.first, k.second));
    postStockMovements(db, movements);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const Money after = warehouseStock(db, it.key().first, it.key().second);
        if (!after.isNegative() || after >= it.value())
            continue;
        const QString name =
            db.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"), {{QStringLiteral("a"), it.key().first}})
                .toString();
        const QString warehouse = db.scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=:a"),
                                            {{QStringLiteral("a"), it.key().second}})
                                      .toString();
        return QStringLiteral("商品“") + (name.isEmpty() ? QString::number(it.key().first) : name) +
               QStringLiteral("”在") + (warehouse.isEmpty() ? QString::number(it.key().second) : warehouse) +
               QStringLiteral("的库存不足：现有库存") + it.value().toPlainString() +
               QStringLiteral("，本单保存后库存将为") + after.toPlainString() + QStringLiteral("。") +
               (tail.isEmpty() ? QStringLiteral("系统不允许负数库存，操作取消！(如要负数库存请设置系统基本参数)") : tail);
    }
    return QString();
}

QVector<Money> postCountedStockLines(Db &db, const QString &no, int warehouseId, const QVector<CountedStock> &lines,
                                     const QVariant &date, const QString &kind)
{
    QVector<Money> replaced(lines.size());
    if (warehouseId == 0)
        return replaced;
    const QVariant isoDate = isoDateParam(date);
    std::set<int> products;
    for (const CountedStock &l : lines)
        if (l.productId != 0)
            products.insert(l.productId);
    if (products.empty())
        return replaced;

    Transaction tx(db);
    // Make every row and hold it (an update, also of an existing row, takes
    // the row lock on PostgreSQL; SQLite's transaction holds the write lock).
    QVector<QVariantList> zeroRows;
    zeroRows.reserve(int(products.size()));
    for (int p : products)
        zeroRows.append({p, warehouseId, Money().toVariant()});
    db.insertRows(QStringLiteral("仓库库存"), {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")},
                  zeroRows,
                  QStringLiteral(" on conflict (商品编号,仓库编号) do update "
                                 "set 数量=round(coalesce(仓库库存.数量,0)+excluded.数量,4)"));
    // Read after the locks are held: a posting that committed meanwhile is
    // in these figures.
    QHash<int, Money> booked;
    const DbRows rows = db.select(QStringLiteral("select 商品编号,数量 from 仓库库存 where 仓库编号=:a"),
                                  {{QStringLiteral("a"), warehouseId}});
    booked.reserve(rows.size());
    for (const QVariantList &r : rows.rows)
        if (products.count(r[0].toInt()))
            booked.insert(r[0].toInt(), Money::fromVariant(r[1]));

    QVector<QVariantList> moves;
    moves.reserve(lines.size());
    QMap<StockKey, Money> changes;
    for (int i = 0; i < lines.size(); ++i) {
        const CountedStock &l = lines[i];
        if (l.productId == 0)
            continue;
        Money &current = booked[l.productId];
        replaced[i] = current;
        moves.append({no, l.productId, isoDate, warehouseId, l.counted.toVariant(), current.toVariant(), kind,
                      l.price.toVariant()});
        changes[{l.productId, warehouseId}] += l.counted - current;
        current = l.counted;
    }
    db.insertRows(QStringLiteral("商品流通表"),
                  {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("日期"), QStringLiteral("进出仓"),
                   QStringLiteral("进数量"), QStringLiteral("出数量"), QStringLiteral("类型"), QStringLiteral("价格")},
                  moves);
    applyStockChanges(db, changes, true);
    tx.commit();
    return replaced;
}

}  // namespace tavk
