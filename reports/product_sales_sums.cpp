#include "reports/product_sales_sums.h"

#include "platform/background_select.h"
#include "platform/db.h"
#include "platform/reader_lanes.h"
#include "platform/sqlite_rows.h"

#include <sqlite3.h>

#include <algorithm>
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

struct Entry {
    Key key;
    Sum sum;
    int32_t next;  // the product's next unit, + 1 (0: none)
};

// The sums by key. The rows come a customer (or period) at a time, each
// in product order, so every key is met again and again: a product's
// units are found through an array indexed by the product's id (the ids
// are a counter), which is walked in order, rather than a hash table
// whose lookups each miss the cache. Ids outside it go to a hash table.
class SumsByKey {
public:
    Sum &at(const Key &k)
    {
        if (k.noProduct || k.product < 0 || k.product >= kDenseIds) {
            auto [it, added] = m_others.try_emplace(k, int32_t(m_entries.size()));
            if (added)
                m_entries.push_back({k, {}, 0});
            return m_entries[size_t(it->second)].sum;
        }
        const size_t p = size_t(k.product);
        if (p >= m_first.size())
            m_first.resize(std::max(p + 1, m_first.size() * 2), 0);
        for (int32_t i = m_first[p]; i != 0; i = m_entries[size_t(i - 1)].next) {
            Entry &e = m_entries[size_t(i - 1)];
            if (e.key.unit == k.unit && e.key.noUnit == k.noUnit)
                return e.sum;
        }
        m_entries.push_back({k, {}, m_first[p]});
        m_first[p] = int32_t(m_entries.size());
        return m_entries.back().sum;
    }
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    static constexpr int64_t kDenseIds = 1 << 23;
    std::vector<int32_t> m_first;  // by product id: its first entry + 1 (0: none)
    std::vector<Entry> m_entries;
    std::unordered_map<Key, int32_t, KeyHash> m_others;
};

// Adds rows up into sums.
void addUp(Db &db, const ReportStatement &rows, SumsByKey &sums)
{
    stepSqliteRows(db, rows.sql, rows.params, [&sums](sqlite3_stmt *st) {
        const bool noProduct = sqlite3_column_type(st, 0) == SQLITE_NULL;
        const bool noUnit = sqlite3_column_type(st, 1) == SQLITE_NULL;
        Sum &s = sums.at(Key{noProduct ? 0 : sqlite3_column_int64(st, 0), noUnit ? 0 : sqlite3_column_int64(st, 1), noProduct, noUnit});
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
}

// Adds rows up on db and, where a second connection to the file can be
// opened, the products of the upper half of the catalogue's ids on that
// one at the same time: each reads its own products' rows (the product
// is a column of every kept level's key), and the two sets of sums share
// no key. The two read the same data only where nothing was written to the
// file from before the first began until both had ended; else the rows
// are read again on db alone.
std::vector<SumsByKey> addUpInHalves(Db &db, const ReportStatement &rows)
{
    std::vector<SumsByKey> sums(1);
    const DbRows ids = db.select(QStringLiteral("select min(商品编号) as a,max(商品编号) as b from 商品资料"));
    const qint64 low = ids.value(0, QStringLiteral("a")).toLongLong(), high = ids.value(0, QStringLiteral("b")).toLongLong();
    if (!canOpenReaderConnection(db.params()) || high - low < 1000) {
        addUp(db, rows, sums[0]);
        return sums;
    }
    const QVariant before = db.scalar(QStringLiteral("pragma data_version"));
    const qint64 middle = low + (high - low + 1) / 2;
    ReportStatement lower = rows, upper = rows;
    lower.sql += QStringLiteral(" and d.商品编号 < :sumsMiddle");
    upper.sql += QStringLiteral(" and d.商品编号 >= :sumsMiddle");
    lower.params.append({QStringLiteral("sumsMiddle"), middle});
    upper.params.append({QStringLiteral("sumsMiddle"), middle});
    sums.resize(2);
    std::exception_ptr upperError;
    {
        ReaderTask beside = startOnReader(db.params(), [&upper, &sums, &upperError](const std::shared_ptr<Db> &reader) {
            try {
                if (!reader)
                    throw DbError(QStringLiteral("无法打开读取数据的连接"), {}, DbError::Kind::CannotConnect);
                addUp(*reader, upper, sums[1]);
            } catch (...) {
                upperError = std::current_exception();
            }
        });
        addUp(db, lower, sums[0]);  // on a failure the task is joined as it goes
    }
    if (!upperError && db.scalar(QStringLiteral("pragma data_version")) == before)
        return sums;
    sums = std::vector<SumsByKey>(1);
    addUp(db, rows, sums[0]);
    return sums;
}

}  // namespace

qint64 sumProductSales(Db &db, const ReportStatement &rows)
{
    const std::vector<SumsByKey> sums = addUpInHalves(db, rows);
    // A key whose lines were all taken back (行数 0) sold nothing.
    std::vector<std::pair<Key, Sum>> kept;
    for (const SumsByKey &half : sums)
        for (const Entry &e : half.entries())
            if (e.sum.lines != 0)
                kept.emplace_back(e.key, e.sum);

    // The connection's own table, in memory, without an undo copy of the
    // last run's rows; the writes touch no page of the data file.
    keepTempTablesInMemory(db);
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
