#include "reports/product_sales_sums.h"

#include "platform/db.h"
#include "platform/sqlite_rows.h"

#include <sqlite3.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace tavk {

const char *const kProductSalesSumsTable = "商品销售汇总合计";

namespace {

constexpr int64_t kMillion = 1000000;

// A figure in millionths. SQLite hands a decimal column as an integer or
// as the binary float nearest to it; the figures hold at most six places
// (quantities two or four, amounts a quantity times a four-place price, or
// the kept figures rounded to six), so the float rounded to millionths is
// the decimal itself.
int64_t millionths(sqlite3_stmt *st, int column)
{
    if (sqlite3_column_type(st, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(st, column) * kMillion;
    return std::llround(sqlite3_column_double(st, column) * double(kMillion));
}

// Millionths rounded to the ten-thousandths Money counts, half away from zero.
int64_t toMoneyRaw(int64_t millionths)
{
    int64_t raw = millionths / 100;
    const int64_t rest = millionths % 100;
    if (rest >= 50)
        ++raw;
    else if (rest <= -50)
        --raw;
    return raw;
}

struct Key {
    int64_t product;
    int64_t unit;
    bool noProduct, noUnit;  // an empty id is a key of its own, as in a group by
    bool operator==(const Key &) const = default;
};

struct KeyHash {
    size_t operator()(const Key &k) const
    {
        return std::hash<int64_t>()(k.product * 1000003 + k.unit) ^ (size_t(k.noProduct) << 1) ^ size_t(k.noUnit);
    }
};

struct Sum {
    int64_t quantity = 0, amount = 0, lines = 0;
    bool anyQuantity = false, anyAmount = false;
};

}  // namespace

qint64 sumProductSales(Db &db, const ReportStatement &rows)
{
    std::unordered_map<Key, Sum, KeyHash> sums;
    sums.reserve(1 << 16);
    stepSqliteRows(db, rows.sql, rows.params, [&sums](sqlite3_stmt *st) {
        const bool noProduct = sqlite3_column_type(st, 0) == SQLITE_NULL;
        const bool noUnit = sqlite3_column_type(st, 1) == SQLITE_NULL;
        Sum &s = sums[Key{noProduct ? 0 : sqlite3_column_int64(st, 0), noUnit ? 0 : sqlite3_column_int64(st, 1), noProduct, noUnit}];
        if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
            s.quantity += millionths(st, 2);
            s.anyQuantity = true;
        }
        if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
            s.amount += millionths(st, 3);
            s.anyAmount = true;
        }
        s.lines += sqlite3_column_int64(st, 4);
    });
    // A key whose lines were all taken back (行数 0) sold nothing.
    std::vector<std::pair<Key, Sum>> kept;
    kept.reserve(sums.size());
    for (const auto &[key, sum] : sums)
        if (sum.lines != 0)
            kept.emplace_back(key, sum);
    sums = {};

    // The connection's own table, in memory, without an undo copy of the
    // last run's rows; the writes touch no page of the data file.
    if (db.scalar(QStringLiteral("select count(*) from temp.sqlite_master")).toInt() == 0)
        db.execScript(QStringLiteral("PRAGMA temp_store=MEMORY;\nPRAGMA temp.journal_mode=OFF;"));
    const QString table = QString::fromUtf8(kProductSalesSumsTable);
    const bool own = !db.inTransaction();
    if (own)
        db.exec(QStringLiteral("begin"));
    try {
        db.exec(QStringLiteral("drop table if exists temp.") + table);
        db.exec(QStringLiteral("create temp table %1 (商品编号 integer, 单位编号 integer, 销售数量 numeric, 销售金额 numeric)").arg(table));
        execSqliteRows(db, QStringLiteral("insert into temp.%1 values (?,?,?,?)").arg(table), qint64(kept.size()),
                       [&kept](sqlite3_stmt *st, qint64 i) {
                           const auto &[key, sum] = kept[size_t(i)];
                           if (key.noProduct)
                               sqlite3_bind_null(st, 1);
                           else
                               sqlite3_bind_int64(st, 1, key.product);
                           if (key.noUnit)
                               sqlite3_bind_null(st, 2);
                           else
                               sqlite3_bind_int64(st, 2, key.unit);
                           // Four places as a float: read back, it is the same Money.
                           if (sum.anyQuantity)
                               sqlite3_bind_double(st, 3, double(toMoneyRaw(sum.quantity)) / 10000.0);
                           else
                               sqlite3_bind_null(st, 3);
                           if (sum.anyAmount)
                               sqlite3_bind_double(st, 4, double(toMoneyRaw(sum.amount)) / 10000.0);
                           else
                               sqlite3_bind_null(st, 4);
                       });
    } catch (...) {
        if (own)
            db.exec(QStringLiteral("rollback"));
        throw;
    }
    if (own)
        db.exec(QStringLiteral("commit"));
    return qint64(kept.size());
}

}  // namespace tavk
