#include "reports/product_sales_sums.h"

#include "core/services/sales_figures.h"
#include "platform/background_select.h"
#include "platform/dataset_model.h"
#include "platform/dataset_values.h"
#include "platform/db.h"
#include "platform/money.h"
#include "platform/reader_lanes.h"
#include "platform/sqlite_rows.h"
#include "reports/report_totals.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tavk {

const char *const kProductSalesSumsTable = "商品销售汇总合计";
const char *const kProductSalesFiguresTable = "商品销售汇总合计_总计";
const char *const kPosProductSumsTable = "POS商品销售合计";
const char *const kPosProductFiguresTable = "POS商品销售合计_总计";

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

// The connections on which a walk's first rows left their read open for
// its `rest` (the summaries' walks below). A rest that never ran (its list
// was given up before its first rows were read) leaves it open: the
// connection's next sums end it first.
std::mutex g_heldReadsLock;
std::vector<const Db *> g_heldReads;

void holdRead(const Db &db)
{
    std::lock_guard<std::mutex> g(g_heldReadsLock);
    g_heldReads.push_back(&db);
}

bool letGoOfRead(const Db &db)
{
    std::lock_guard<std::mutex> g(g_heldReadsLock);
    const auto it = std::find(g_heldReads.begin(), g_heldReads.end(), &db);
    if (it == g_heldReads.end())
        return false;
    g_heldReads.erase(it);
    return true;
}

// Runs a walk for a list's first rows in a read begun here: left open
// for the result's `rest` where there is one (ended by it, below), else
// ended now.
template <typename Walk>
auto walkInHeldRead(Db &db, Walk &&walk) -> decltype(walk())
{
    db.exec(QStringLiteral("begin"));
    try {
        auto out = walk();
        if (out && out->rest)
            holdRead(db);
        else
            db.exec(QStringLiteral("commit"));
        return out;
    } catch (...) {
        db.exec(QStringLiteral("rollback"));
        throw;
    }
}

// A walk's `rest`: work in the read the walk left open, which it ends.
std::function<void(Db &)> restInHeldRead(std::function<void(Db &)> work)
{
    return [work = std::move(work)](Db &on) {
        letGoOfRead(on);
        try {
            work(on);
        } catch (...) {
            on.exec(QStringLiteral("rollback"));
            throw;
        }
        on.exec(QStringLiteral("commit"));
    };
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

// A further unit of a product, or a key outside the array.
struct Entry {
    Key key;
    Sum sum;
    int32_t next;  // the product's next unit in the overflow, + 1 (0: none)
};

// A product's first unit, the product being its place in the array: 40
// bytes, so that more of the array stays in the processor's cache.
struct Slot : Sum {
    bool used = false, noUnit = false;
    int32_t unit = 0;
    int32_t next = 0;  // the product's next unit in the overflow, + 1 (0: none)
};

static_assert(sizeof(Slot) <= 40, "slot");

// The sums by key. The rows come a customer (or period) at a time, each
// in product order, so every key is met again and again: a product's
// first unit sits in an array indexed by the product's id (the ids are a
// counter), where a row finds its sum with one memory access, in the
// order of the ids; further units of a product are chained in an
// overflow, and ids outside the array, or units outside 32 bits, go to a
// hash table.
class SumsByKey {
public:
    // The array starts at lowestId and is made for the ids up to
    // highestId, at most kDenseIds of them.
    SumsByKey(int64_t lowestId, int64_t highestId) : m_base(std::max<int64_t>(lowestId, 0))
    {
        m_dense.resize(size_t(std::clamp<int64_t>(highestId - m_base + 1, 0, kDenseIds)));
    }
    // Sums of a few products spread over the ids: all in the hash table.
    static SumsByKey few()
    {
        SumsByKey out(0, -1);
        out.m_few = true;
        return out;
    }
    Sum &at(const Key &k)
    {
        const int64_t at = k.product - m_base;
        if (m_few || k.noProduct || at < 0 || at >= kDenseIds || k.unit != int64_t(int32_t(k.unit))) {
            auto [it, added] = m_others.try_emplace(k, int32_t(m_overflow.size()));
            if (added) {
                m_overflow.push_back({k, {}, 0});
                ++m_keys;
            }
            return m_overflow[size_t(it->second)].sum;
        }
        const size_t p = size_t(at);
        if (p >= m_dense.size())
            m_dense.resize(size_t(std::min<int64_t>(std::max(p + 1, m_dense.size() * 2), kDenseIds)));
        Slot &first = m_dense[p];
        if (!first.used) {
            ++m_keys;
            first.used = true;
            first.noUnit = k.noUnit;
            first.unit = int32_t(k.unit);
            return first;
        }
        if (first.unit == k.unit && first.noUnit == k.noUnit)
            return first;
        for (int32_t i = first.next; i != 0; i = m_overflow[size_t(i - 1)].next) {
            Entry &e = m_overflow[size_t(i - 1)];
            if (e.key.unit == k.unit && e.key.noUnit == k.noUnit)
                return e.sum;
        }
        m_overflow.push_back({k, {}, first.next});
        ++m_keys;
        m_dense[p].next = int32_t(m_overflow.size());
        return m_overflow.back().sum;
    }
    // Asks for the sum of k's product from memory, without waiting for it.
    void prefetch(const Key &k) const
    {
        const int64_t at = k.product - m_base;
        if (!k.noProduct && at >= 0 && size_t(at) < m_dense.size())
            __builtin_prefetch(m_dense.data() + at, 1);
    }
    // The keys met, each once.
    size_t keys() const { return m_keys; }
    template <typename F>
    void forEach(F &&f) const
    {
        for (size_t p = 0; p < m_dense.size(); ++p) {
            const Slot &e = m_dense[p];
            if (e.used)
                f(Key{m_base + int64_t(p), e.unit, false, e.noUnit}, static_cast<const Sum &>(e));
        }
        for (const Entry &e : m_overflow)
            f(e.key, e.sum);
    }

private:
    // 2M ids, 80 MB at most: a catalogue whose ids spread wider keeps
    // the rest in the hash table.
    static constexpr int64_t kDenseIds = 1 << 21;
    int64_t m_base;                 // the product id of m_dense[0]
    std::vector<Slot> m_dense;      // by product id less m_base: its first unit
    std::vector<Entry> m_overflow;  // further units, and ids outside m_dense
    std::unordered_map<Key, int32_t, KeyHash> m_others;
    size_t m_keys = 0;
    bool m_few = false;
};

// Runs work in one transaction of db's, begun when it reads (a reader's
// "begin" takes no write lock), unless db is in one already.
template <typename F>
void inOneTransaction(Db &db, F &&work)
{
    const bool own = !sqliteInTransaction(db);
    if (own)
        db.exec(QStringLiteral("begin"));
    try {
        work();
    } catch (...) {
        if (own)
            db.exec(QStringLiteral("rollback"));
        throw;
    }
    if (own)
        db.exec(QStringLiteral("commit"));
}

// A select over a union ("select ... from (A union all B ...) d where
// ..."), as one select per part of the union with the same columns and
// clauses: SQLite reads one part's rows straight from its index, where
// the union's rows pass through a co-routine (a quarter of the time over
// millions of rows). A select of another shape is kept whole.
QStringList perPartOfTheUnion(const QString &sql)
{
    static const QString from = QStringLiteral(" from ("), unionAll = QStringLiteral(" union all ");
    const qsizetype open = sql.indexOf(from);
    if (open < 0)
        return {sql};
    const qsizetype start = open + from.size();
    int depth = 1;
    bool quoted = false;
    qsizetype close = -1;
    QList<qsizetype> cuts;
    for (qsizetype i = start; i < sql.size() && close < 0; ++i) {
        const QChar c = sql.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('\'');  // a doubled quote closes and opens again
        } else if (c == QLatin1Char('\'')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0)
                close = i;
        } else if (depth == 1 && c == QLatin1Char(' ') && QStringView(sql).mid(i, unionAll.size()) == unionAll) {
            cuts << i;
        }
    }
    if (close < 0 || cuts.isEmpty())
        return {sql};
    const QString head = sql.left(start), tail = sql.mid(close);
    QStringList parts;
    qsizetype at = start;
    for (const qsizetype cut : std::as_const(cuts)) {
        parts << head + sql.mid(at, cut - at) + tail;
        at = cut + unionAll.size();
    }
    parts << head + sql.mid(at, close - at) + tail;
    return parts;
}

// Adds rows up into sums.
void addUp(Db &db, const ReportStatement &rows, SumsByKey &sums)
{
    // A row's sum is mostly not in the processor's cache: the rows are
    // taken a few dozen at a time, each one's sum asked for from memory as
    // it is read, and added once the batch is read, when the sums are
    // there.
    struct Row {
        Key key;
        int64_t quantity, amount, lines;
        bool anyQuantity, anyAmount;
    };
    constexpr int kBatch = 32;
    Row batch[kBatch];
    int held = 0;
    const auto addHeld = [&] {
        for (int i = 0; i < held; ++i) {
            const Row &r = batch[i];
            Sum &s = sums.at(r.key);
            if (r.anyQuantity) {
                s.quantity += r.quantity;
                s.anyQuantity = true;
            }
            if (r.anyAmount) {
                s.amount += r.amount;
                s.anyAmount = true;
            }
            s.lines += r.lines;
        }
        held = 0;
    };
    const auto step = [&](sqlite3_stmt *st) {
        Row &r = batch[held++];
        const bool noProduct = sqlite3_column_type(st, 0) == SQLITE_NULL;
        const bool noUnit = sqlite3_column_type(st, 1) == SQLITE_NULL;
        r.key = Key{noProduct ? 0 : sqlite3_column_int64(st, 0), noUnit ? 0 : sqlite3_column_int64(st, 1), noProduct, noUnit};
        sums.prefetch(r.key);
        r.anyQuantity = sqlite3_column_type(st, 2) != SQLITE_NULL;
        r.quantity = r.anyQuantity ? millionths(st, 2) : 0;
        r.anyAmount = sqlite3_column_type(st, 3) != SQLITE_NULL;
        r.amount = r.anyAmount ? millionths(st, 3) : 0;
        r.lines = sqlite3_column_int64(st, 4);
        if (held == kBatch)
            addHeld();
    };
    // The parts are read in one transaction: all of them see one moment.
    inOneTransaction(db, [&] {
        for (const QString &part : perPartOfTheUnion(rows.sql))
            stepSqliteRows(db, part, rows.params, step);
    });
    addHeld();
}

// Whether sold products make an eighth of the catalogue or more (the
// catalogue holds no more products than its span of ids, which is asked
// first): their order is then found by walking the catalogue's index,
// else by looking the few up by id.
bool soldOverAnEighth(Db &db, qint64 sold, qint64 lowestId, qint64 highestId)
{
    return sold * 8 >= highestId - lowestId + 1 ||
           sold * 8 >= db.scalar(QStringLiteral("select count(*) from 商品资料")).toLongLong();
}

// The sums of both halves and the catalogue's ids.
struct Added {
    std::vector<SumsByKey> sums;
    qint64 lowestId = 0, highestId = 0;
};

// Adds rows up on db and, where a second connection to the file can be
// opened, the products of the upper half of the catalogue's ids on that
// one at the same time: each reads its own products' rows (the product
// is a column of every kept level's key), and the two sets of sums share
// no key. The two read the same data only where nothing was written to the
// file from before the first began until both had ended; else the rows
// are read again on db alone. Where db holds a read begun earlier (whose
// own count of the file's writes stands still meanwhile),
// unchangedSince tells whether nothing was written since that read began.
Added addUpInHalves(Db &db, const ReportStatement &rows, const std::function<bool()> &unchangedSince = {})
{
    Added out;
    std::tie(out.lowestId, out.highestId) = productIdSpan(db);
    const qint64 low = out.lowestId, high = out.highestId;
    std::vector<SumsByKey> &sums = out.sums;
    if (!canOpenReaderConnection(db.params()) || high - low < 1000) {
        sums.emplace_back(low, high);
        addUp(db, rows, sums[0]);
        return out;
    }
    const QVariant before = db.scalar(QStringLiteral("pragma data_version"));
    const qint64 middle = low + (high - low + 1) / 2;
    ReportStatement lower = rows, upper = rows;
    lower.sql += QStringLiteral(" and d.商品编号 < :sumsMiddle");
    upper.sql += QStringLiteral(" and d.商品编号 >= :sumsMiddle");
    lower.params.append({QStringLiteral("sumsMiddle"), middle});
    upper.params.append({QStringLiteral("sumsMiddle"), middle});
    sums.emplace_back(low, middle - 1);
    sums.emplace_back(middle, high);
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
    if (!upperError && (unchangedSince ? unchangedSince() : db.scalar(QStringLiteral("pragma data_version")) == before))
        return out;
    sums.clear();
    sums.emplace_back(low, high);
    addUp(db, rows, sums[0]);
    return out;
}

using KeptSum = std::pair<Key, Sum>;

// The list's order, "p.类别, p.品名, x.商品编号, 商品单位, x.单位编号" as SQLite sorts
// it, made without sorting the joined rows: the catalogue's index of
// category, name and id is walked once for each product's place. A
// product missing from the catalogue has neither category nor name, like
// a product that has none: those come first, by id; a product's units
// follow their names (the unit's own, else the product's; empty first,
// then as bytes, as SQLite compares text; one name by the units' ids).
void sortInListOrder(Db &db, std::vector<KeptSum> &kept, qint64 lowestId, qint64 highestId)
{
    constexpr int32_t kNamed = 1 << 30;  // places of products with a category or name start here
    // Places by id less base, as the sums hold them: at most 2M ids (8 MB),
    // the rest in the hash table.
    const int64_t base = std::max<int64_t>(lowestId, 0);
    const size_t dense = size_t(std::clamp<qint64>(highestId - base + 1, 0, qint64(1) << 21));
    std::vector<int32_t> place(dense, -1);
    std::unordered_map<int64_t, int32_t> farPlace;
    int32_t walked = 0;
    stepSqliteRows(db, QStringLiteral("select 商品编号,(类别 is null and 品名 is null) from 商品资料 order by 类别,品名,商品编号"), {},
                   [&](sqlite3_stmt *st) {
                       if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                           return;
                       const int64_t id = sqlite3_column_int64(st, 0);
                       const int32_t at = sqlite3_column_int(st, 1) != 0 ? -2 : kNamed + walked++;
                       if (id >= base && size_t(id - base) < dense)
                           place[size_t(id - base)] = at;
                       else
                           farPlace[id] = at;
                   });
    const auto placeOf = [&](const Key &k) -> int64_t {
        if (k.noProduct)
            return std::numeric_limits<int64_t>::min();  // an empty id sorts first
        int32_t at = -1;
        if (k.product >= base && size_t(k.product - base) < dense) {
            at = place[size_t(k.product - base)];
        } else if (const auto it = farPlace.find(k.product); it != farPlace.end()) {
            at = it->second;
        }
        // Unnamed or missing: among themselves by id, before every named one.
        return at >= kNamed ? int64_t(at) - kNamed + (int64_t(1) << 62) : std::min<int64_t>(k.product, (int64_t(1) << 62) - 1);
    };

    // Unit names only where a product has more than one key, read in one
    // select as the list names them: the unit's own, else the product's.
    // Keys per product, counted up to 2, by id less base (as the places
    // above), the rest in a hash table.
    std::vector<uint8_t> keysNear(dense, 0);
    std::unordered_map<int64_t, uint8_t> keysFar;
    const auto keysOf = [&](int64_t id) -> uint8_t & {
        if (id >= base && size_t(id - base) < dense)
            return keysNear[size_t(id - base)];
        return keysFar[id];
    };
    for (const KeptSum &k : kept)
        if (!k.first.noProduct) {
            uint8_t &n = keysOf(k.first.product);
            n = uint8_t(std::min(n + 1, 2));
        }
    std::vector<size_t> named;  // indexes into kept
    for (size_t i = 0; i < kept.size(); ++i)
        if (!kept[i].first.noProduct && keysOf(kept[i].first.product) > 1)
            named.push_back(i);
    std::unordered_map<size_t, std::optional<QByteArray>> unitName;  // by index into kept
    if (!named.empty()) {
        const QString keys = QStringLiteral("商品销售汇总合计_单位");
        db.exec(QStringLiteral("drop table if exists temp.") + keys);
        db.exec(QStringLiteral("create temp table %1 (i integer primary key, 商品编号 integer, 单位编号 integer)").arg(keys));
        execSqliteRows(db, QStringLiteral("insert into temp.%1 values (?,?,?)").arg(keys), qint64(named.size()),
                       [&](sqlite3_stmt *st, qint64 n) {
                           const Key &k = kept[named[size_t(n)]].first;
                           sqlite3_bind_int64(st, 1, qint64(named[size_t(n)]));
                           sqlite3_bind_int64(st, 2, k.product);
                           if (k.noUnit)
                               sqlite3_bind_null(st, 3);
                           else
                               sqlite3_bind_int64(st, 3, k.unit);
                       });
        stepSqliteRows(db,
                       QStringLiteral("select x.i,coalesce(u.单位,p.单位) from temp.%1 x left join 商品价格 u on u.编号=x.单位编号 "
                                      "left join 商品资料 p on p.商品编号=x.商品编号")
                           .arg(keys),
                       {}, [&unitName](sqlite3_stmt *st) {
                           std::optional<QByteArray> name;
                           if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                               name = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
                           unitName[size_t(sqlite3_column_int64(st, 0))] = name;
                       });
        db.exec(QStringLiteral("drop table temp.") + keys);
    }
    std::vector<std::pair<int64_t, size_t>> order;
    order.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        order.emplace_back(placeOf(kept[i].first), i);
    const std::optional<QByteArray> noName;
    std::sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        const auto na = unitName.find(a.second), nb = unitName.find(b.second);
        const std::optional<QByteArray> &x = na == unitName.end() ? noName : na->second;
        const std::optional<QByteArray> &y = nb == unitName.end() ? noName : nb->second;
        if (x.has_value() != y.has_value())
            return !x.has_value();  // an empty unit first
        if (x && *x != *y)
            return *x < *y;
        // Units of one name by their ids, as the list orders them (an
        // empty id first, as SQLite sorts a null).
        const Key &ka = kept[a.second].first, &kb = kept[b.second].first;
        if (ka.noUnit != kb.noUnit)
            return ka.noUnit;
        if (ka.unit != kb.unit)
            return ka.unit < kb.unit;
        return a.second < b.second;
    });
    // Put in that order in place, one cycle of the permutation at a time
    // (no second copy of every sum): order[i].second is the sum that goes
    // to i; a place done is marked by pointing at itself.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i].second == i)
            continue;
        KeptSum moving = std::move(kept[i]);
        size_t at = i;
        for (;;) {
            const size_t from = order[at].second;
            order[at].second = at;
            if (from == i) {
                kept[at] = std::move(moving);
                break;
            }
            kept[at] = std::move(kept[from]);
            at = from;
        }
    }
}

// Writes kept[from, to) into the sums table, numbered on from where the
// rows before them end.
void writeKept(Db &db, const QString &table, const std::vector<KeptSum> &kept, size_t from, size_t to)
{
    execSqliteRows(db, QStringLiteral("insert into temp.%1 (商品编号,单位编号,销售数量,销售金额) values (?,?,?,?)").arg(table),
                   qint64(to - from), [&kept, from](sqlite3_stmt *st, qint64 i) {
                       const auto &[key, sum] = kept[from + size_t(i)];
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
}

// Writes kept, in any order, into the sums table after the rows it holds,
// numbered in the list's order: sorted by the select that writes them,
// which reads their products by id (for a few sums of a large catalogue).
// With first, only the first that many of the list's order are written,
// and writeRestSortedBySelect writes the others after them: the first
// take the sorter's shortcut for a few rows off the top.
void writeKeptSortedBySelect(Db &db, const QString &table, const std::vector<KeptSum> &kept,
                             std::optional<size_t> first = std::nullopt);
void writeRestSortedBySelect(Db &db, const QString &table, size_t from);

QString unorderedTable(const QString &table) { return table + QStringLiteral("_未排"); }

// Inserts the unordered rows into table in the list's order, from the
// given place of that order (and as many as given, or all).
void insertInListOrder(Db &db, const QString &table, size_t from, std::optional<size_t> count)
{
    db.exec(QStringLiteral("insert into temp.%1 (商品编号,单位编号,销售数量,销售金额) select x.* from temp.%2 x "
                           "left join 商品资料 p on p.商品编号=x.商品编号 left join 商品价格 u on u.编号=x.单位编号 "
                           "order by p.类别,p.品名,x.商品编号,coalesce(u.单位,p.单位),x.单位编号 limit %3 offset %4")
                .arg(table, unorderedTable(table))
                .arg(count ? qint64(*count) : qint64(-1))
                .arg(qint64(from)));
}

void writeKeptSortedBySelect(Db &db, const QString &table, const std::vector<KeptSum> &kept, std::optional<size_t> first)
{
    const QString unordered = unorderedTable(table);
    db.exec(QStringLiteral("drop table if exists temp.") + unordered);
    db.exec(QStringLiteral("create temp table %1 (商品编号 integer, 单位编号 integer, 销售数量 numeric, 销售金额 numeric)").arg(unordered));
    writeKept(db, unordered, kept, 0, kept.size());
    insertInListOrder(db, table, 0, first);
    if (!first)
        db.exec(QStringLiteral("drop table temp.") + unordered);
}

void writeRestSortedBySelect(Db &db, const QString &table, size_t from)
{
    insertInListOrder(db, table, from, std::nullopt);
    db.exec(QStringLiteral("drop table temp.") + unorderedTable(table));
}

void makeSumsTable(Db &db, const QString &table)
{
    db.exec(QStringLiteral("drop table if exists temp.") + table);
    db.exec(QStringLiteral("create temp table %1 (商品编号 integer, 单位编号 integer, 销售数量 numeric, 销售金额 numeric, "
                           "序 integer primary key)")
                .arg(table));
}

// What the list's figures add up: the report's calculations and the
// columns its footer sums and its totals boxes show.
struct FiguresWanted {
    QList<ReportCalc> calcs;
    QStringList fields;
};

FiguresWanted figuresWanted(const ReportSpec &spec)
{
    FiguresWanted out;
    out.calcs = spec.calcs;
    for (const GridColumn &c : spec.columns)
        if (c.footer == FooterKind::Sum)
            out.fields << c.field;
    for (const ReportTotal &t : spec.totals)
        out.fields << t.column;
    out.fields.removeDuplicates();
    return out;
}

// One row of the list as its figures read it: 销售数量 and 销售金额 as the
// list reads them back from the sums' table, 进价平均价 its product's
// 平均价, and the report's calculated fields.
class SumRowAccess : public ReportRowAccess {
public:
    explicit SumRowAccess(const QList<ReportCalc> &calcs) : m_calcs(calcs), m_calc(calcs.size()) {}
    void setRow(std::optional<Money> quantity, std::optional<Money> amount, std::optional<Money> price)
    {
        m_quantity = quantity;
        m_amount = amount;
        m_price = price;
        std::fill(m_calc.begin(), m_calc.end(), std::nullopt);
    }
    std::optional<Money> number(const QString &field) const
    {
        for (int i = 0; i < m_calcs.size(); ++i)
            if (m_calcs[i].field == field)
                return m_calc[i];
        if (field == QStringLiteral("销售数量"))
            return m_quantity;
        if (field == QStringLiteral("销售金额"))
            return m_amount;
        if (field == QStringLiteral("进价平均价"))
            return m_price;
        return std::nullopt;
    }
    Money money(const QString &field) const override { return number(field).value_or(Money()); }
    QString text(const QString &field) const override
    {
        const std::optional<Money> n = number(field);
        return n ? n->toPlainString() : QString();
    }
    void set(const QString &field, std::optional<Money> value) override
    {
        for (int i = 0; i < m_calcs.size(); ++i)
            if (m_calcs[i].field == field)
                m_calc[i] = value;
    }

private:
    const QList<ReportCalc> &m_calcs;
    QVector<std::optional<Money>> m_calc;
    std::optional<Money> m_quantity, m_amount, m_price;
};

// A sum as the list reads it back from the table (a float of four places).
std::optional<Money> writtenSum(bool any, int64_t millionthsSum)
{
    if (!any)
        return std::nullopt;
    return values::toNumber(QVariant(double(toMoneyRaw(millionthsSum)) / 10000.0));
}

void makeFiguresTable(Db &db, const QStringList &fields)
{
    const QString table = QString::fromUtf8(kProductSalesFiguresTable);
    QStringList columns{QStringLiteral("行数 integer")};
    for (const QString &f : fields)
        columns << QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\" text");
    db.exec(QStringLiteral("drop table if exists temp.") + table);
    db.exec(QStringLiteral("create temp table %1 (%2)").arg(table, columns.join(QLatin1Char(','))));
}

// The list's figures (kProductSalesFiguresTable) from the sums (in one or
// more parts) and the prices of their products, read by id over the sums'
// span.
void writeProductFigures(Db &db, std::initializer_list<const std::vector<KeptSum> *> parts, const FiguresWanted &wanted)
{
    int64_t low = std::numeric_limits<int64_t>::max(), high = std::numeric_limits<int64_t>::min();
    size_t rows = 0;
    for (const std::vector<KeptSum> *part : parts) {
        rows += part->size();
        for (const KeptSum &k : *part)
            if (!k.first.noProduct) {
                low = std::min(low, k.first.product);
                high = std::max(high, k.first.product);
            }
    }
    // Prices by id less low (at most 2M ids), the rest in a hash table.
    const size_t dense = low <= high ? size_t(std::clamp<int64_t>(high - low + 1, 0, int64_t(1) << 21)) : 0;
    std::vector<std::optional<Money>> near(dense);
    std::unordered_map<int64_t, std::optional<Money>> far;
    if (low <= high)
        stepSqliteRows(db, QStringLiteral("select 商品编号,平均价 from 商品资料 where 商品编号>=:lo and 商品编号<=:hi"),
                       {{QStringLiteral("lo"), qlonglong(low)}, {QStringLiteral("hi"), qlonglong(high)}},
                       [&](sqlite3_stmt *st) {
                           if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                               return;
                           const int64_t id = sqlite3_column_int64(st, 0);
                           const std::optional<Money> price = values::toNumber(sqliteColumnValue(st, 1));
                           if (size_t(id - low) < dense)
                               near[size_t(id - low)] = price;
                           else
                               far[id] = price;
                       });
    const auto priceOf = [&](const Key &k) -> std::optional<Money> {
        if (k.noProduct)
            return std::nullopt;
        if (size_t(k.product - low) < dense)
            return near[size_t(k.product - low)];
        const auto it = far.find(k.product);
        return it == far.end() ? std::nullopt : it->second;
    };
    SumRowAccess row(wanted.calcs);
    QVector<ColumnTotal> totals(wanted.fields.size());
    for (const std::vector<KeptSum> *part : parts)
        for (const auto &[key, sum] : *part) {
            row.setRow(writtenSum(sum.anyQuantity, sum.quantity), writtenSum(sum.anyAmount, sum.amount), priceOf(key));
            applyReportCalcs(wanted.calcs, row);
            for (int i = 0; i < wanted.fields.size(); ++i)
                if (const std::optional<Money> v = row.number(wanted.fields[i]))
                    totals[i].add(*v);
        }
    QStringList marks{QStringLiteral("?")};
    for (int i = 0; i < wanted.fields.size(); ++i)
        marks << QStringLiteral("?");
    execSqliteRows(db, QStringLiteral("insert into temp.%1 values (%2)").arg(QString::fromUtf8(kProductSalesFiguresTable), marks.join(QLatin1Char(','))),
                   1, [&](sqlite3_stmt *st, qint64) {
                       sqlite3_bind_int64(st, 1, qint64(rows));
                       for (int i = 0; i < totals.size(); ++i) {
                           if (!totals[i].any || rows == 0) {
                               sqlite3_bind_null(st, i + 2);
                               continue;
                           }
                           const QByteArray text = totals[i].sum.toPlainString().toUtf8();
                           sqlite3_bind_text(st, i + 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                       }
                   });
}

// The products the summary's walk for its first rows reads at a time, the
// first of the catalogue in the list's order, and how many such pieces at
// most: 2,000 products' figures of a range of years, months and days read
// by product take 10-50 ms. A range that sold fewer than the first rows
// among them is added up whole first, as before.
constexpr int kSalesWalkProducts = 2000;
constexpr int kSalesWalkPieces = 4;

// Whether each product the kept sales figures name is in the catalogue:
// its ids without a gap between the lowest and the highest (a counter
// numbers the products, and none is deleted), and no figures of a product
// outside them or of none. A product missing from the catalogue comes
// first in the list: a walk of the catalogue cannot find its row.
bool figuresNameCatalogueProducts(Db &db, qint64 low, qint64 high)
{
    if (db.scalar(QStringLiteral("select count(*) from 商品资料")).toLongLong() != high - low + 1)
        return false;
    const QVariant lowest = db.scalar(QStringLiteral("select min(商品编号) from 商品销售总汇总"));
    const QVariant highest = db.scalar(QStringLiteral("select max(商品编号) from 商品销售总汇总"));
    if (!lowest.isNull() && (lowest.toLongLong() < low || highest.toLongLong() > high))
        return false;
    return db.scalar(QStringLiteral("select count(*) from (select 1 from 商品销售总汇总 where 商品编号 is null limit 1) x")).toInt() == 0;
}

// How many catalogue entries a walk for the first rows of a few sums may
// step through: 50,000 index entries take a few milliseconds, where the
// sorting select joins every sum to its product and unit.
constexpr qint64 kFrontWalkEntries = 50000;

// Moves to the front of kept (a few sums, in any order) the keys of the
// products that make the list's first writeFirst rows or more, found by
// stepping through the catalogue's index in the list's order (category,
// name, id) until their keys are that many; returns how many were moved.
// nullopt where the catalogue would be stepped far, or where the walk
// cannot find the first rows: a sum without a product, or figures that may
// name a product missing from the catalogue (figuresNameCatalogueProducts),
// which come first.
std::optional<size_t> frontByCatalogueWalk(Db &db, std::vector<KeptSum> &kept, size_t writeFirst, qint64 low, qint64 high)
{
    const qint64 catalogue = high - low + 1;
    if (kept.empty() || qint64(writeFirst) * catalogue / qint64(kept.size()) > kFrontWalkEntries)
        return std::nullopt;
    std::vector<int64_t> products;  // one per key, sorted
    products.reserve(kept.size());
    for (const KeptSum &k : kept) {
        if (k.first.noProduct)
            return std::nullopt;
        products.push_back(k.first.product);
    }
    std::sort(products.begin(), products.end());
    if (!figuresNameCatalogueProducts(db, low, high))
        return std::nullopt;
    std::vector<int64_t> front;
    size_t rows = 0;
    for (qint64 offset = 0, step = 4096; rows < writeFirst; offset += step, step *= 2) {
        qint64 stepped = 0;
        stepSqliteRows(db, QStringLiteral("select 商品编号 from 商品资料 order by 类别,品名,商品编号 limit %1 offset %2").arg(step).arg(offset),
                       {}, [&](sqlite3_stmt *st) {
                           ++stepped;
                           if (rows >= writeFirst)
                               return;
                           const int64_t id = sqlite3_column_int64(st, 0);
                           const auto [from, to] = std::equal_range(products.begin(), products.end(), id);
                           if (from != to) {
                               front.push_back(id);
                               rows += size_t(to - from);
                           }
                       });
        if (stepped < step)
            break;  // the catalogue's end
    }
    if (rows < writeFirst)
        return std::nullopt;
    std::sort(front.begin(), front.end());
    const auto firstRows = std::stable_partition(kept.begin(), kept.end(), [&front](const KeptSum &k) {
        return std::binary_search(front.begin(), front.end(), k.first.product);
    });
    return size_t(firstRows - kept.begin());
}

// Whether no sale lies outside the range (:a, :b): the figures are then
// the all-time ones, kept by product. A file made before the dated levels'
// indexes by product reads a few products' figures of those levels by
// reading whole periods.
bool rangeHoldsEverySale(Db &db, const DbParamList &params)
{
    DbParamList bounds;
    for (const auto &p : params)
        if (p.first == QLatin1String("a") || p.first == QLatin1String("b"))
            bounds.append(p);
    return db.scalar(QStringLiteral("select case when exists (select 1 from 销售主表 o where o.销售日期 < :a) or "
                                    "exists (select 1 from 销售主表 o where o.销售日期 >= :b) then 0 else 1 end"),
                     bounds)
               .toInt() == 1;
}

// The first rows of the list found by walking the catalogue in the list's
// order (category, name, id) and reading the walked products' figures by
// product: where at least writeFirst keys of theirs sold in the range,
// they are the list's first rows. Those are written, and the result's
// `rest` adds up the whole range in the same read (begun here and left
// open until it has ended, so that the first rows and the rest agree; its
// upper half, on a second connection, is read again on db where a write
// came between) and writes the others after them, with the figures.
// nullopt where the walk did not find enough rows, or cannot be trusted to
// find the first ones.
std::optional<ProductSalesSums> salesFirstRowsByWalk(Db &db, const ReportStatement &rows, size_t writeFirst,
                                                     const ReportSpec *figuresOf)
{
    if (sqliteInTransaction(db) || !canOpenReaderConnection(db.params()))
        return std::nullopt;
    // The file's count of writes on a connection of its own, taken before
    // the walk's read begins: where it still stands once the rest's second
    // connection has read, that one read what the walk read.
    const std::shared_ptr<Db> watch = openReaderConnection(db.params());
    if (!watch)
        return std::nullopt;
    const QVariant version = watch->scalar(QStringLiteral("pragma data_version"));
    const QString table = QString::fromUtf8(kProductSalesSumsTable);
    const QString walkTable = table + QStringLiteral("_首");
    return walkInHeldRead(db, [&]() -> std::optional<ProductSalesSums> {
        const auto [low, high] = productIdSpan(db);
        std::optional<ProductSalesSums> out;
        if (high - low >= kSalesWalkProducts && (salesFiguresKeptByProduct(db) || rangeHoldsEverySale(db, rows.params)) &&
            figuresNameCatalogueProducts(db, low, high)) {
            // The walk goes on a piece of products at a time while the
            // first rows are not found, as far as its pieces' rows so far
            // promise to find them within kSalesWalkPieces.
            const QString pieceTable = walkTable + QStringLiteral("_段");
            for (const QString &t : {walkTable, pieceTable}) {
                db.exec(QStringLiteral("drop table if exists temp.") + t);
                db.exec(QStringLiteral("create temp table %1 (商品编号 integer primary key)").arg(t));
            }
            SumsByKey sums = SumsByKey::few();
            auto first = std::make_shared<std::vector<KeptSum>>();
            for (int piece = 1; piece <= kSalesWalkPieces; ++piece) {
                db.exec(QStringLiteral("delete from temp.") + pieceTable);
                db.exec(QStringLiteral("insert into temp.%1 select 商品编号 from 商品资料 order by 类别,品名,商品编号 limit %2 offset %3")
                            .arg(pieceTable)
                            .arg(kSalesWalkProducts)
                            .arg(qint64(piece - 1) * kSalesWalkProducts));
                const bool catalogueEnds = db.scalar(QStringLiteral("select count(*) from temp.") + pieceTable).toInt() < kSalesWalkProducts;
                addUp(db, {rows.sql + QStringLiteral(" and d.商品编号 in (select w.商品编号 from temp.%1 w)").arg(pieceTable), rows.params},
                      sums);
                db.exec(QStringLiteral("insert into temp.%1 select 商品编号 from temp.%2").arg(walkTable, pieceTable));
                first->clear();
                sums.forEach([&first](const Key &key, const Sum &sum) {
                    if (sum.lines != 0)
                        first->emplace_back(key, sum);
                });
                if (first->size() >= writeFirst || catalogueEnds || first->size() * kSalesWalkPieces < writeFirst * size_t(piece))
                    break;
            }
            db.exec(QStringLiteral("drop table temp.") + pieceTable);
            if (first->size() >= writeFirst) {
                auto walked = std::make_shared<std::vector<int64_t>>();
                stepSqliteRows(db, QStringLiteral("select 商品编号 from temp.") + walkTable, {},
                               [&walked](sqlite3_stmt *st) { walked->push_back(sqlite3_column_int64(st, 0)); });
                const FiguresWanted wanted = figuresOf ? figuresWanted(*figuresOf) : FiguresWanted();
                makeFiguresTable(db, wanted.fields);
                makeSumsTable(db, table);
                writeKeptSortedBySelect(db, table, *first);
                out.emplace();
                out->rows = qint64(first->size());
                out->rest = restInHeldRead([watch, version, rows, first, walked, wanted, figures = figuresOf != nullptr, table](Db &on) {
                    const Added added = addUpInHalves(on, rows, [&] {
                        return watch->scalar(QStringLiteral("pragma data_version")) == version;
                    });
                    // The walked products' keys are written (the same
                    // in this read as in the walk's): the others follow
                    // them, in the list's order.
                    std::vector<KeptSum> others;
                    size_t keys = 0;
                    for (const SumsByKey &half : added.sums)
                        keys += half.keys();
                    others.reserve(keys);
                    for (const SumsByKey &half : added.sums)
                        half.forEach([&others, &walked](const Key &key, const Sum &sum) {
                            if (sum.lines != 0 &&
                                (key.noProduct || !std::binary_search(walked->begin(), walked->end(), key.product)))
                                others.emplace_back(key, sum);
                        });
                    const qint64 rowsInAll = qint64(first->size() + others.size());
                    const bool walkTheCatalogue = soldOverAnEighth(on, rowsInAll, added.lowestId, added.highestId);
                    if (walkTheCatalogue) {
                        sortInListOrder(on, others, added.lowestId, added.highestId);
                        writeKept(on, table, others, 0, others.size());
                    } else {
                        writeKeptSortedBySelect(on, table, others);
                    }
                    if (figures && walkTheCatalogue)
                        writeProductFigures(on, {first.get(), &others}, wanted);
                });
            }
            db.exec(QStringLiteral("drop table temp.") + walkTable);
        }
        return out;
    });
}

}  // namespace

ProductSalesSums sumProductSales(Db &db, const ReportStatement &rows, qint64 writeFirst, const ReportSpec *figuresOf,
                                 SalesRowsKind rowsKind)
{
    if (letGoOfRead(db) && sqliteInTransaction(db))
        db.exec(QStringLiteral("rollback"));  // a walk's read whose rest never ran
    // The connection's own tables, in memory, without an undo copy of the
    // last run's rows; the writes touch no page of the data file. 序 is
    // the list's order.
    keepTempTablesInMemory(db);
    if (rowsKind == SalesRowsKind::KeptFigures && writeFirst > 0)
        if (std::optional<ProductSalesSums> walked = salesFirstRowsByWalk(db, rows, size_t(writeFirst), figuresOf))
            return std::move(*walked);
    const Added added = addUpInHalves(db, rows);
    // A key whose lines were all taken back (行数 0) sold nothing.
    // Hundreds of thousands of sums: made room for once (each fresh page
    // of memory costs the system a fault).
    auto kept = std::make_shared<std::vector<KeptSum>>();
    size_t keys = 0;
    for (const SumsByKey &half : added.sums)
        keys += half.keys();
    kept->reserve(keys);
    for (const SumsByKey &half : added.sums)
        half.forEach([&kept](const Key &key, const Sum &sum) {
            if (sum.lines != 0)
                kept->emplace_back(key, sum);
        });
    ProductSalesSums out;
    out.rows = qint64(kept->size());
    // Sums of a large share of the catalogue are put in the list's order
    // here, through the catalogue's index; a few are sorted by the select
    // that writes them, which reads their products by id.
    const bool walkTheCatalogue = soldOverAnEighth(db, out.rows, added.lowestId, added.highestId);
    if (walkTheCatalogue)
        sortInListOrder(db, *kept, added.lowestId, added.highestId);
    const QString table = QString::fromUtf8(kProductSalesSumsTable);
    // Written in two goes: the list's first rows now, the rest by the job
    // handed back.
    const size_t now = writeFirst >= 0 && writeFirst < out.rows ? size_t(writeFirst) : kept->size();
    const FiguresWanted wanted = figuresOf ? figuresWanted(*figuresOf) : FiguresWanted();
    const bool figures = figuresOf && walkTheCatalogue;
    // A few sums whose products the catalogue surely holds: the first rows'
    // products found by a walk of the catalogue's index, their keys sorted
    // by the select (and the others after them by the job); else the
    // sorting select's first rows off the top.
    std::optional<size_t> front;
    inOneTransaction(db, [&] {
        makeFiguresTable(db, wanted.fields);
        makeSumsTable(db, table);
        if (!walkTheCatalogue && now < kept->size() && rowsKind != SalesRowsKind::Other)
            front = frontByCatalogueWalk(db, *kept, now, added.lowestId, added.highestId);
        if (walkTheCatalogue)
            writeKept(db, table, *kept, 0, now);
        else if (front)
            writeKeptSortedBySelect(db, table, std::vector<KeptSum>(kept->begin(), kept->begin() + qsizetype(*front)));
        else
            writeKeptSortedBySelect(db, table, *kept, now < kept->size() ? std::optional(now) : std::nullopt);
    });
    if (now < kept->size()) {
        out.rest = [kept, now, table, figures, wanted, walkTheCatalogue, front](Db &on) {
            inOneTransaction(on, [&] {
                if (walkTheCatalogue)
                    writeKept(on, table, *kept, now, kept->size());
                else if (front)
                    writeKeptSortedBySelect(on, table, std::vector<KeptSum>(kept->begin() + qsizetype(*front), kept->end()));
                else
                    writeRestSortedBySelect(on, table, now);
                if (figures)
                    writeProductFigures(on, {kept.get()}, wanted);
            });
        };
    } else if (figures) {
        inOneTransaction(db, [&] { writeProductFigures(db, {kept.get()}, wanted); });
    }
    return out;
}

namespace {

// A product's POS lines added up, in millionths.
struct PosSum {
    int64_t price = 0, cost = 0, quantity = 0, costAmount = 0, saleAmount = 0;
    int32_t prices = 0, costs = 0;  // lines with a price, with a cost
    bool anyQuantity = false, anyCostAmount = false, anySaleAmount = false;
};

// The sums by product id, each made when its product's first line comes,
// in the order met: an index over the catalogue's span of ids (the ids
// are a counter; 4 bytes an id, so that a month's few products do not
// pay for room for every product), ids beyond it in a hash table.
class PosSumsById {
public:
    PosSumsById(int64_t lowestId, int64_t highestId) : m_base(std::max<int64_t>(lowestId, 0))
    {
        m_index.resize(size_t(std::clamp<int64_t>(highestId - m_base + 1, 0, kDenseIds)));
    }
    PosSum &at(int64_t id)
    {
        const int64_t p = id - m_base;
        int32_t *slot = p >= 0 && p < int64_t(m_index.size()) ? &m_index[size_t(p)] : &m_far[id];
        if (*slot == 0) {
            m_sums.emplace_back();
            m_ids.push_back(id);
            *slot = int32_t(m_sums.size());
        }
        return m_sums[size_t(*slot - 1)];
    }
    const PosSum *find(int64_t id) const
    {
        const int64_t p = id - m_base;
        int32_t slot = 0;
        if (p >= 0 && p < int64_t(m_index.size())) {
            slot = m_index[size_t(p)];
        } else if (const auto it = m_far.find(id); it != m_far.end()) {
            slot = it->second;
        }
        return slot > 0 ? &m_sums[size_t(slot - 1)] : nullptr;
    }
    size_t products() const { return m_sums.size(); }
    // The products met, in the order met.
    const std::vector<int64_t> &ids() const { return m_ids; }

private:
    static constexpr int64_t kDenseIds = 1 << 21;
    int64_t m_base;
    std::vector<int32_t> m_index;  // by id less m_base: the sum's place + 1 (0: none yet)
    std::unordered_map<int64_t, int32_t> m_far;
    std::vector<PosSum> m_sums;
    std::vector<int64_t> m_ids;
};

// Adds the line st stands on (商品编号, 商品价格, 进价, 数量, 进货金额,
// 销售金额) to its product's sums.
void addPosLine(sqlite3_stmt *st, PosSumsById &sums)
{
    const auto add = [st](int column, int64_t &to, bool &any) {
        if (sqlite3_column_type(st, column) == SQLITE_NULL)
            return;
        to += millionths(st, column);
        any = true;
    };
    if (sqlite3_column_type(st, 0) == SQLITE_NULL)
        return;  // no product: no row of the list
    PosSum &s = sums.at(sqlite3_column_int64(st, 0));
    bool counted = false;
    add(1, s.price, counted);
    s.prices += counted ? 1 : 0;
    counted = false;
    add(2, s.cost, counted);
    s.costs += counted ? 1 : 0;
    add(3, s.quantity, s.anyQuantity);
    add(4, s.costAmount, s.anyCostAmount);
    add(5, s.saleAmount, s.anySaleAmount);
}

// Adds up the lines; how many there were. worthSumming is called once the
// lines come to fewestLines (at once for 0).
qint64 addUpPosLines(Db &db, const ReportStatement &rows, PosSumsById &sums, qint64 fewestLines,
                     const std::function<void()> &worthSumming)
{
    qint64 lines = 0;
    if (fewestLines <= 0)
        worthSumming();
    stepSqliteRows(db, rows.sql, rows.params, [&](sqlite3_stmt *st) {
        if (++lines == fewestLines)
            worthSumming();
        addPosLine(st, sums);
    });
    return lines;
}

// (a category's place, a product's id)
using RankedProducts = std::vector<std::pair<int64_t, int64_t>>;

// The products `walk` (products' select ordered by category, name and id)
// gives, each with its category's place as SQLite sorts categories (an
// empty one first, then as bytes); only those wanted where it is given.
RankedProducts rankProducts(Db &db, const QString &walk, const DbParamList &params,
                            const PosSumsById *wanted = nullptr)
{
    RankedProducts ranked;
    int64_t rank = -1;
    bool first = true, lastNull = false;
    QByteArray last;
    stepSqliteRows(db, walk, params, [&](sqlite3_stmt *st) {
        const bool isNull = sqlite3_column_type(st, 1) == SQLITE_NULL;
        const QByteArray category = isNull ? QByteArray()
                                           : QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)),
                                                        sqlite3_column_bytes(st, 1));
        if (first || isNull != lastNull || category != last) {
            ++rank;
            first = false;
            lastNull = isNull;
            last = category;
        }
        if (sqlite3_column_type(st, 0) == SQLITE_NULL)
            return;
        const int64_t id = sqlite3_column_int64(st, 0);
        if (!wanted || wanted->find(id))
            ranked.emplace_back(rank, id);
    });
    return ranked;
}

// The summed products among ranked, in the list's order: by category,
// then by id.
std::vector<int64_t> posListOrder(RankedProducts ranked, const PosSumsById &sums)
{
    ranked.erase(std::remove_if(ranked.begin(), ranked.end(), [&sums](const auto &r) { return !sums.find(r.second); }),
                 ranked.end());
    std::sort(ranked.begin(), ranked.end());
    std::vector<int64_t> ids;
    ids.reserve(ranked.size());
    for (const auto &r : ranked)
        ids.push_back(r.second);
    return ids;
}

struct PosKept {
    explicit PosKept(int64_t low, int64_t high) : sums(low, high) {}
    PosSumsById sums;
    std::vector<int64_t> ids;  // in the list's order
};

void writePosKept(Db &db, const QString &table, const PosKept &kept, size_t from, size_t to)
{
    execSqliteRows(db,
                   QStringLiteral("insert into temp.%1 (商品编号,价格和,价格数,进价和,进价数,数量,进货金额,销售金额) "
                                  "values (?,?,?,?,?,?,?,?)")
                       .arg(table),
                   qint64(to - from), [&kept, from](sqlite3_stmt *st, qint64 i) {
                       const int64_t id = kept.ids[from + size_t(i)];
                       const PosSum &s = *kept.sums.find(id);
                       sqlite3_bind_int64(st, 1, id);
                       // The prices' sums whole, for their averages.
                       if (s.prices > 0)
                           sqlite3_bind_double(st, 2, double(s.price) / double(kMillion));
                       else
                           sqlite3_bind_null(st, 2);
                       sqlite3_bind_int64(st, 3, s.prices);
                       if (s.costs > 0)
                           sqlite3_bind_double(st, 4, double(s.cost) / double(kMillion));
                       else
                           sqlite3_bind_null(st, 4);
                       sqlite3_bind_int64(st, 5, s.costs);
                       const auto money = [st](int at, bool any, int64_t millionths) {
                           if (any)
                               sqlite3_bind_double(st, at, double(toMoneyRaw(millionths)) / 10000.0);
                           else
                               sqlite3_bind_null(st, at);
                       };
                       money(6, s.anyQuantity, s.quantity);
                       money(7, s.anyCostAmount, s.costAmount);
                       money(8, s.anySaleAmount, s.saleAmount);
                   });
}

// The figures of the whole list (kPosProductFiguresTable), from the sums
// as written, rounded.
void writePosFigures(Db &db, const PosKept &kept)
{
    struct Column {
        Money sum;
        bool any = false;
    } quantity, cost, sale;
    for (const int64_t id : kept.ids) {
        const PosSum &s = *kept.sums.find(id);
        const auto add = [](Column &c, bool any, int64_t millionths) {
            if (!any)
                return;
            c.sum += Money::fromRaw(toMoneyRaw(millionths));
            c.any = true;
        };
        add(quantity, s.anyQuantity, s.quantity);
        add(cost, s.anyCostAmount, s.costAmount);
        add(sale, s.anySaleAmount, s.saleAmount);
    }
    const auto text = [](const Column &c) { return c.any ? QVariant(c.sum.toPlainString()) : QVariant(); };
    const QString table = QString::fromUtf8(kPosProductFiguresTable);
    db.exec(QStringLiteral("drop table if exists temp.") + table);
    db.exec(QStringLiteral("create temp table %1 (行数 integer, 销售总量 text, 总进价 text, 总销售金额 text, 销售利润 text)").arg(table));
    db.exec(QStringLiteral("insert into temp.%1 values (:n,:q,:c,:s,:p)").arg(table),
            {{QStringLiteral("n"), qint64(kept.ids.size())},
             {QStringLiteral("q"), text(quantity)},
             {QStringLiteral("c"), text(cost)},
             {QStringLiteral("s"), text(sale)},
             {QStringLiteral("p"), (sale.sum - cost.sum).toPlainString()}});
}

}  // namespace

namespace {

// Adds up the range's lines into kept->sums and puts the summed products
// the report's filters keep into kept->ids, in the list's order, in the
// transaction db is in. False where the lines were fewer than fewestLines
// (nothing is ordered then).
bool addUpInListOrder(Db &db, const ReportStatement &rows, const ReportStatement &products, PosKept &kept, qint64 fewestLines)
{
    const auto [low, high] = productIdSpan(db);
    // Once the lines are worth summing, the catalogue is walked for their
    // order on a reader of its own meanwhile (most of a long range's
    // products are sold: that walk is wanted); the categories' order does
    // not need the lines' moment.
    const QString byCategory = QStringLiteral(" order by t.类别,t.品名,t.商品编号");
    const QString walk = products.sql + byCategory;
    std::optional<ReaderTask> walking;
    auto walked = std::make_shared<std::optional<RankedProducts>>();
    const auto walkBeside = [&] {
        if (!canOpenReaderConnection(db.params()))
            return;
        walking = startOnReader(db.params(), [walked, walk, params = products.params](const std::shared_ptr<Db> &reader) {
            try {
                if (reader)
                    *walked = rankProducts(*reader, walk, params);
            } catch (...) {
                walked->reset();  // walked again below
            }
        });
    };
    if (addUpPosLines(db, rows, kept.sums, fewestLines, walkBeside) < fewestLines)
        return false;
    if (soldOverAnEighth(db, qint64(kept.sums.products()), low, high)) {
        if (walking)
            walking->join();
        kept.ids = posListOrder(*walked ? std::move(**walked) : rankProducts(db, walk, products.params, &kept.sums), kept.sums);
        return true;
    }
    const QString soldTable = QString::fromUtf8(kPosProductSumsTable) + QStringLiteral("_商品");
    db.exec(QStringLiteral("drop table if exists temp.") + soldTable);
    db.exec(QStringLiteral("create temp table %1 (商品编号 integer primary key)").arg(soldTable));
    const std::vector<int64_t> &ids = kept.sums.ids();
    execSqliteRows(db, QStringLiteral("insert into temp.%1 values (?)").arg(soldTable), qint64(ids.size()),
                   [&ids](sqlite3_stmt *st, qint64 i) { sqlite3_bind_int64(st, 1, ids[size_t(i)]); });
    kept.ids = posListOrder(rankProducts(db,
                                         products.sql +
                                             QStringLiteral(" and t.商品编号 in (select 商品编号 from temp.%1)").arg(soldTable) +
                                             byCategory,
                                         products.params, &kept.sums),
                            kept.sums);
    db.exec(QStringLiteral("drop table temp.") + soldTable);
    return true;
}

void makePosSumsTable(Db &db)
{
    const QString table = QString::fromUtf8(kPosProductSumsTable);
    db.exec(QStringLiteral("drop table if exists temp.") + table);
    db.exec(QStringLiteral("create temp table %1 (商品编号 integer, 价格和 numeric, 价格数 integer, 进价和 numeric, "
                           "进价数 integer, 数量 numeric, 进货金额 numeric, 销售金额 numeric, 序 integer primary key)")
                .arg(table));
}

// How far the walk for the first rows goes: the products it walks, and
// the lines of theirs (of every day) it may read by product. A range that
// sold fewer than the first rows among that many products, or products
// sold so often that reading all their lines costs more than a pass over
// the range, is summed without it.
constexpr int kPosWalkProducts = 2000;
constexpr int kPosWalkLines = 20000;

// The first rows of the list found by walking the catalogue in the list's
// order (category, then id; the filters applied) and reading the walked
// products' lines by product: where at least writeFirst of them sold in
// the range, they are the list's first rows. Those are written, and the
// result's `rest` adds up every line of the range in the same read (begun
// here, left open until it has ended: the first rows and the rest agree)
// and writes the others after them, with the figures. Where the walk
// reached the end of the catalogue, it found every row: the table is
// written whole, and there is no rest. nullopt where the walk did not
// find enough rows, or would read too many lines.
std::optional<ProductSalesSums> posFirstRowsByWalk(Db &db, const ReportStatement &rows, const ReportStatement &products,
                                                   size_t writeFirst)
{
    if (sqliteInTransaction(db))
        return std::nullopt;  // the caller's transaction: not ours to hold
    const auto [low, high] = productIdSpan(db);
    const QString walkTable = QString::fromUtf8(kPosProductSumsTable) + QStringLiteral("_首");
    return walkInHeldRead(db, [&]() -> std::optional<ProductSalesSums> {
        std::vector<int64_t> walked;
        stepSqliteRows(db, products.sql + QStringLiteral(" order by t.类别,t.商品编号 limit %1").arg(kPosWalkProducts), products.params,
                       [&walked](sqlite3_stmt *st) {
                           if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                               walked.push_back(sqlite3_column_int64(st, 0));
                       });
        const bool wholeCatalogue = walked.size() < size_t(kPosWalkProducts);
        std::optional<ProductSalesSums> out;
        if (wholeCatalogue || walked.size() >= writeFirst) {
            db.exec(QStringLiteral("drop table if exists temp.") + walkTable);
            db.exec(QStringLiteral("create temp table %1 (商品编号 integer primary key)").arg(walkTable));
            execSqliteRows(db, QStringLiteral("insert or ignore into temp.%1 values (?)").arg(walkTable), qint64(walked.size()),
                           [&walked](sqlite3_stmt *st, qint64 i) { sqlite3_bind_int64(st, 1, walked[size_t(i)]); });
            // The walked products' lines of every day, counted by index
            // up to the bound: a shop's few products sold for years have
            // more lines than a pass over a range reads.
            const qint64 lines = db.scalar(QStringLiteral("select count(*) from (select 1 from temp.%1 w cross join 销售POS明细 m "
                                                          "where m.商品编号=w.商品编号 limit %2) x")
                                               .arg(walkTable)
                                               .arg(kPosWalkLines + 1))
                                     .toLongLong();
            if (lines <= kPosWalkLines) {
                auto kept = std::make_shared<PosKept>(low, high);
                stepSqliteRows(db,
                               QStringLiteral("select l.* from temp.%1 w cross join (%2) l where l.商品编号=w.商品编号")
                                   .arg(walkTable, rows.sql),
                               rows.params, [&kept](sqlite3_stmt *st) { addPosLine(st, kept->sums); });
                for (const int64_t id : walked)
                    if (kept->sums.find(id))
                        kept->ids.push_back(id);
                if (wholeCatalogue || kept->ids.size() >= writeFirst) {
                    out.emplace();
                    out->rows = qint64(kept->ids.size());
                    makePosSumsTable(db);
                    writePosKept(db, QString::fromUtf8(kPosProductSumsTable), *kept, 0, kept->ids.size());
                    if (wholeCatalogue)
                        writePosFigures(db, *kept);
                    else
                        out->rest = restInHeldRead([kept, rows, products, low = low, high = high](Db &on) {
                            // The range's lines in the same read as the first rows.
                            PosKept all(low, high);
                            addUpInListOrder(on, rows, products, all, 0);
                            // Those not written first, in the list's order.
                            std::vector<int64_t> others;
                            others.reserve(all.ids.size());
                            const PosSumsById &first = kept->sums;
                            for (const int64_t id : all.ids)
                                if (!first.find(id))
                                    others.push_back(id);
                            std::vector<int64_t> ids = kept->ids;
                            ids.insert(ids.end(), others.begin(), others.end());
                            const size_t written = kept->ids.size();
                            all.ids = std::move(ids);
                            writePosKept(on, QString::fromUtf8(kPosProductSumsTable), all, written, all.ids.size());
                            writePosFigures(on, all);
                        });
                }
            }
            db.exec(QStringLiteral("drop table temp.") + walkTable);
        }
        return out;
    });
}

}  // namespace

ProductSalesSums sumPosProductSales(Db &db, const ReportStatement &rows, const ReportStatement &products,
                                    qint64 writeFirst, qint64 fewestLines)
{
    if (letGoOfRead(db) && sqliteInTransaction(db))
        db.exec(QStringLiteral("rollback"));  // a walk's read whose rest never ran
    keepTempTablesInMemory(db);
    if (writeFirst > 0)
        if (std::optional<ProductSalesSums> walked = posFirstRowsByWalk(db, rows, products, size_t(writeFirst)))
            return std::move(*walked);
    const auto [low, high] = productIdSpan(db);
    auto kept = std::make_shared<PosKept>(low, high);
    bool declined = false;
    inOneTransaction(db, [&] { declined = !addUpInListOrder(db, rows, products, *kept, fewestLines); });
    ProductSalesSums out;
    if (declined) {
        out.rows = -1;
        return out;
    }
    out.rows = qint64(kept->ids.size());
    const QString table = QString::fromUtf8(kPosProductSumsTable);
    const size_t now = writeFirst >= 0 && writeFirst < out.rows ? size_t(writeFirst) : kept->ids.size();
    inOneTransaction(db, [&] {
        makePosSumsTable(db);
        writePosKept(db, table, *kept, 0, now);
        writePosFigures(db, *kept);
    });
    if (now < kept->ids.size())
        out.rest = [kept, now, table](Db &on) { inOneTransaction(on, [&] { writePosKept(on, table, *kept, now, kept->ids.size()); }); };
    return out;
}

}  // namespace tavk
