/*
 * Provides the timing helpers of the benchmarks and the bare database work their results are held
 * against. Statements go through a cache of prepared queries, so after the first use a repeat pays
 * for binding and running alone. The two save methods write a fixed set of rows in one transaction
 * and time it from BEGIN to COMMIT, while select times one query with its rows read out. A failing
 * statement throws DbError with the database's text and the SQL.
 */
#include "bench/floor.h"

#include "core/services/movement_kinds.h"
#include "platform/money.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

namespace tavk::bench {

double median(QVector<double> ms)
{
    if (ms.isEmpty())
        return 0;
    // Sorts its own copy, so the caller's order is kept. Of an even count the two middle values
    // are averaged: 4, 1, 3, 2 gives 2.5.
    std::sort(ms.begin(), ms.end());
    const int n = ms.size();
    return n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
}

double medianOf(int runs, const std::function<void()> &op)
{
    // op therefore runs once more than runs says: anything counted over the whole call has to be
    // divided by runs + 1, and an op that writes must bear the extra run.
    op();  // warm-up: caches, prepared statements
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        op();
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

void printTiming(const QString &name, double ms, double floorMs)
{
    // A floor of 0 means there is none; the test also keeps the ratio from dividing by zero.
    if (floorMs > 0)
        std::printf("%s: median %.2f ms, floor %.2f ms, ratio %.1f\n", name.toUtf8().constData(), ms, floorMs, ms / floorMs);
    else
        std::printf("%s: median %.2f ms\n", name.toUtf8().constData(), ms);
    std::fflush(stdout);
}

void printServerDurability(Db &db)
{
    if (!db.isPostgres())
        return;
    const QString fsync = db.scalar(QStringLiteral("select current_setting('fsync')")).toString();
    const QString sync = db.scalar(QStringLiteral("select current_setting('synchronous_commit')")).toString();
    // Every synchronous_commit setting other than off waits for the local flush, so off is the one
    // value to rule out; with fsync off nothing is forced to disk whatever the other says.
    const bool durable = fsync == QLatin1String("on") && sync != QLatin1String("off");
    std::printf("PostgreSQL server: fsync %s, synchronous_commit %s: %s\n", qPrintable(fsync), qPrintable(sync),
                durable ? "every commit is flushed to disk, saves include it"
                        : "commits are NOT flushed to disk, saves leave out the durable commit a shop's server pays");
    std::fflush(stdout);
}

// The cache is keyed by the SQL as the caller wrote it, before its placeholders are rewritten. The
// returned reference stays good when more statements are added, as a std::map does not move its
// elements. A statement that fails to prepare is not kept.
QSqlQuery &Floor::prepared(const QString &sql)
{
    auto it = m_queries.find(sql);
    if (it != m_queries.end())
        return it->second;
    QSqlQuery q(m_db.handle());
    q.setForwardOnly(true);
    // Makes the driver hand numeric values over as strings instead of doubles, so no digits are
    // lost.
    if (m_db.isPostgres())
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(rewritePlaceholders(sql, nullptr)))
        throw DbError(q.lastError().databaseText(), sql);
    return m_queries.emplace(sql, std::move(q)).first->second;
}

// Values bind by position, so there must be one for each placeholder, in the order of the SQL.
void Floor::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, m_db.toDbValue(values[i]));
    if (!q.exec())
        throw DbError(q.lastError().databaseText(), sql);
    // Releases the result but keeps the statement prepared for its next use.
    q.finish();
}

void Floor::runRows(const QString &table, const QStringList &columns, const QVector<QVariantList> &rows,
                    const QString &tail)
{
    // The chunk starts at 64 rows and halves while a statement would bind more than 4000 values: 8
    // columns make 512 and stay at 64, 100 columns would make 6400 and drop to 32.
    int maxRows = 64;
    while (maxRows > 1 && maxRows * columns.size() > 4000)
        maxRows /= 2;
    QString one = QStringLiteral("(?");
    for (int c = 1; c < columns.size(); ++c)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    int done = 0;
    while (done < rows.size()) {
        // Takes the largest halving that still fits, so 100 rows go as 64, 32 and 4. Sizes are
        // powers of two, which keeps the number of different statements to prepare small. No rows
        // means no statement.
        int chunk = maxRows;
        while (chunk > rows.size() - done)
            chunk /= 2;
        QStringList tuples;
        QVariantList values;
        for (int r = 0; r < chunk; ++r) {
            tuples << one;
            // Appends the row's values one by one to a flat list, so each row must have exactly as
            // many values as there are columns.
            values << rows[done + r];
        }
        run(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                QStringLiteral(") values ") + tuples.join(QLatin1Char(',')) + tail,
            values);
        done += chunk;
    }
}

void Floor::plain(const QString &sql)
{
    QSqlQuery q(m_db.handle());
    if (!q.exec(sql))
        throw DbError(q.lastError().databaseText(), sql);
}

namespace {
// Adds to the stock already there, so the rows passed in carry a signed change and not a new
// balance.
const QString kUpsertTail = QStringLiteral(
    " on conflict (商品编号,仓库编号) do update set 数量=round(coalesce(仓库库存.数量,0)+excluded.数量,4)");
const QStringList kStockColumns = {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")};
const QStringList kMoveColumns = {QStringLiteral("单号"),   QStringLiteral("商品编号"), QStringLiteral("日期"),
                                  QStringLiteral("进出仓"), QStringLiteral("进数量"),   QStringLiteral("出数量"),
                                  QStringLiteral("类型"),   QStringLiteral("价格")};
const QString kLog = QStringLiteral("insert into 操作流程(操作员,操作流程,操作时间) values (?,?,?)");
const QString kOpenBill = QStringLiteral(
    "insert into 财_借贷表(单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期) values (?,?,?,?,?,?,?,?,?,?)");
const QString kDate = QStringLiteral("2026-03-01 00:00:00");
}  // namespace

double Floor::salesBill(const QString &no, const QVector<int> &products)
{
    const Money price(12), cost(9), qty(2);
    // One row per product, in product order, as the program's map of stock
    // changes gives them.
    QVector<int> sorted = products;
    // PostgreSQL refuses an upsert that meets the same key twice in one statement, so repeated
    // products must be merged before the stock rows are built.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QElapsedTimer t;
    t.start();
    // On SQLite IMMEDIATE takes the write lock at once rather than at the first write.
    plain(m_db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    run(kLog, {QStringLiteral("测试"), QStringLiteral("新增销售单-") + no, kDate});
    QVector<QVariantList> lines, moves, stock;
    for (int p : products) {
        lines.append({no, p, 0, qty.toVariant(), price.toVariant(), cost.toVariant(), QStringLiteral("-")});
        moves.append({no, p, kDate, 1, Money().toVariant(), qty.toVariant(), movement::salesOut(), price.toVariant()});
    }
    for (int p : sorted)
        stock.append({p, 1, (-qty * Money(int(std::count(products.begin(), products.end(), p)))).toVariant()});
    runRows(QStringLiteral("销售明细"),
            {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("单位编号"), QStringLiteral("数量"),
             QStringLiteral("商品价格"), QStringLiteral("进价"), QStringLiteral("客户订单号")},
            lines);
    // The amount is fixed for a bill of 100 lines: 100 x 2 x 12 = 2400. It does not follow the
    // number of products.
    run(QStringLiteral("insert into 销售主表 (销售单号,销售日期,输入日期,客户编号,销售仓库,销售员,开单人员,销售总额,实收金额) "
                       "values (?,?,?,?,?,?,?,?,?)"),
        {no, kDate, kDate, 1, 1, 1, QStringLiteral("测试"), Money(2400).toVariant(), Money(2400).toVariant()});
    runRows(QStringLiteral("商品流通表"), kMoveColumns, moves);
    runRows(QStringLiteral("仓库库存"), kStockColumns, stock, kUpsertTail);
    // Sums the stock rows again, so it has to come after the upsert; the id is bound twice, for
    // the inner select and for the row to update.
    for (int p : sorted)
        run(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) from 仓库库存 where 商品编号=?) "
                           "where 商品编号=?"),
            {p, p});
    run(QStringLiteral("insert into 财_审核(单号,业务编号,业务时间,说明,金额,操作员,shopid) values (?,?,?,?,?,?,?)"),
        {no, 90202, kDate, QStringLiteral("商品销售开单"), Money(2400).toVariant(), 1, 1});
    run(kOpenBill, {no, 1, -1, QStringLiteral("销售未收款项"), Money(2400).toVariant(), Money().toVariant(), QStringLiteral("借"),
                    10901, kDate, kDate});
    // Still inside the timing, so the cost of making the save durable is counted.
    plain(QStringLiteral("COMMIT"));
    return t.nsecsElapsed() / 1e6;
}

// Mirrors salesBill with the signs turned: stock rises by 3 per line, the movement fills 进数量, and
// the open bill names the supplier in 单位编号1 with the amount under 贷款. The fixed 3000 is 100 lines
// x 3 x 10.
double Floor::receipt(const QString &no, const QVector<int> &products)
{
    const Money price(10), qty(3);
    QVector<int> sorted = products;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QElapsedTimer t;
    t.start();
    plain(m_db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    run(kLog, {QStringLiteral("测试"), QStringLiteral("新增采购单-") + no, kDate});
    QVector<QVariantList> lines, moves, stock;
    for (int p : products) {
        lines.append({no, p, 0, qty.toVariant(), price.toVariant(), QStringLiteral("-")});
        moves.append({no, p, kDate, 1, qty.toVariant(), Money().toVariant(), movement::purchaseIn(), price.toVariant()});
    }
    for (int p : sorted)
        stock.append({p, 1, (qty * Money(int(std::count(products.begin(), products.end(), p)))).toVariant()});
    runRows(QStringLiteral("进货明细"),
            {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("单位编号"), QStringLiteral("数量"),
             QStringLiteral("商品价格"), QStringLiteral("订单号")},
            lines);
    run(QStringLiteral("insert into 进货主表 (进货单号,进货日期,输入日期,进货商编号,仓库编号,收货人编号,开单人员,进货金额,应付金额) "
                       "values (?,?,?,?,?,?,?,?,?)"),
        {no, kDate, kDate, 1, 1, 1, QStringLiteral("测试"), Money(3000).toVariant(), Money(3000).toVariant()});
    runRows(QStringLiteral("商品流通表"), kMoveColumns, moves);
    runRows(QStringLiteral("仓库库存"), kStockColumns, stock, kUpsertTail);
    for (int p : sorted)
        run(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) from 仓库库存 where 商品编号=?),"
                           "进价=?,平均价=? where 商品编号=?"),
            {p, price.toVariant(), price.toVariant(), p});
    run(kOpenBill, {no, -1, 1, QStringLiteral("采购未付款项"), Money().toVariant(), Money(3000).toVariant(), QStringLiteral("贷"),
                    20301, kDate, kDate});
    plain(QStringLiteral("COMMIT"));
    return t.nsecsElapsed() / 1e6;
}

double Floor::select(const QString &sql, const DbParamList &params)
{
    QStringList names;
    rewritePlaceholders(sql, &names);
    QElapsedTimer t;
    t.start();
    QSqlQuery &q = prepared(sql);
    // Looks up each placeholder's value by name, so a name used twice in the SQL is bound at both
    // places. Every name must have an entry in params.
    for (int i = 0; i < names.size(); ++i)
        for (const auto &p : params)
            if (p.first == names[i])
                q.bindValue(i, m_db.toDbValue(p.second));
    if (!q.exec())
        throw DbError(q.lastError().databaseText(), sql);
    // The values are copied out so that the floor pays for fetching and converting the rows, not
    // just for running the select.
    QVector<QVariantList> rows;
    const int nc = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(nc);
        for (int i = 0; i < nc; ++i)
            row << q.value(i);
        rows << row;
    }
    q.finish();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace tavk::bench
