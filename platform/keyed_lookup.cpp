/*
 * Reads long tables by key or by window, and feeds combo boxes from those reads. The query
 * functions build SQL from a KeyedList's names and bind just the values; they ask for the
 * connection at each read and return nothing when there is none. Two readers sit on top of them:
 * KeyedComboLink for a combo bound to a field, and ListWindows for a free-standing box. Both add a
 * window when the highlight or the scroll bar reaches the end, and stop at a short window or a
 * failed read. Both block the box's signals while they add items.
 */
#include "platform/keyed_combo.h"

#include "platform/dataset.h"
#include "platform/dataset_values.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

namespace tavk {

namespace {

// Keys asked for and keys read back meet by this text, so lookups and inserts must both go through
// it.
QString keyText(const QVariant &key) { return values::toText(key); }

}  // namespace

QVariant keyedName(const KeyedList &list, const QVariant &key)
{
    Db *db = list.db ? list.db() : nullptr;
    if (!db || values::isNull(key))
        return {};
    // The table and field names become part of the SQL text; the key alone is bound. list.where
    // plays no part.
    const DbRows r = db->select(QStringLiteral("select %1 from %2 where %3=:k").arg(list.displayField, list.table, list.keyField),
                                {{QStringLiteral("k"), key}});
    // Null means either no such row or a row whose display field is null.
    return r.isEmpty() ? QVariant() : r.rows.first().value(0);
}

QHash<QString, QVariant> keyedNames(const KeyedList &list, const QVariantList &keys)
{
    QHash<QString, QVariant> names;
    Db *db = list.db ? list.db() : nullptr;
    if (!db)
        return names;
    QStringList marks;
    DbParamList params;
    QSet<QString> seen;
    for (const QVariant &k : keys) {
        // A repeated key is bound once: 7, null, 7, 9 gives "in (:k0,:k1)" with 7 and 9.
        if (values::isNull(k) || seen.contains(keyText(k)))
            continue;
        seen.insert(keyText(k));
        const QString name = QStringLiteral("k%1").arg(marks.size());
        marks << QLatin1Char(':') + name;
        params.append({name, k});
    }
    // With no key left the list would read "in ()", which PostgreSQL rejects.
    if (marks.isEmpty())
        return names;
    const DbRows r = db->select(QStringLiteral("select %1,%2 from %3 where %1 in (%4)")
                                    .arg(list.keyField, list.displayField, list.table, marks.join(QLatin1Char(','))),
                                params);
    for (const QVariantList &row : r.rows)
        names.insert(keyText(row.value(0)), row.value(1));
    return names;
}

QVector<QPair<QVariant, QVariant>> keyedWindow(const KeyedList &list, int offset, int count)
{
    QVector<QPair<QVariant, QVariant>> rows;
    Db *db = list.db ? list.db() : nullptr;
    if (!db || count <= 0)
        return rows;
    QString sql = QStringLiteral("select %1,%2 from %3").arg(list.keyField, list.displayField, list.table);
    if (!list.where.isEmpty())
        sql += QStringLiteral(" where ") + list.where;
    // The key makes the order total. Without it, rows that tie in orderBy could fall into two
    // windows or into none, since each window is a query of its own.
    sql += QStringLiteral(" order by ") + (list.orderBy.isEmpty() ? QString() : list.orderBy + QLatin1Char(',')) +
           list.keyField + QStringLiteral(" limit :window_rows offset :window_start");
    // list.params must not use the names window_rows and window_start themselves.
    DbParamList params = list.params;
    params.append({QStringLiteral("window_rows"), count});
    params.append({QStringLiteral("window_start"), offset});
    const DbRows r = db->select(sql, params);
    rows.reserve(r.size());
    for (const QVariantList &row : r.rows)
        rows.append({row.value(0), row.value(1)});
    return rows;
}

QStringList keyedSearch(const KeyedList &list, const QString &likePattern, int count, Qt::CaseSensitivity cs)
{
    QStringList names;
    Db *db = list.db ? list.db() : nullptr;
    if (!db || count <= 0)
        return names;
    // The pattern is bound as it comes, so the caller escapes a literal % or _ with '!'.
    // PostgreSQL's like minds case, hence lower() on both sides for the either-case search.
    QString sql = (cs == Qt::CaseSensitive ? QStringLiteral("select %1 from %2 where %1 like :search_text escape '!'")
                                           : QStringLiteral("select %1 from %2 where lower(%1) like lower(:search_text) escape '!'"))
                      .arg(list.displayField, list.table);
    // The brackets keep an "or" in list.where from escaping the name condition: "x like p and a or
    // b" would let in every row where b holds.
    if (!list.where.isEmpty())
        sql += QStringLiteral(" and (") + list.where + QLatin1Char(')');
    sql += QStringLiteral(" order by ") + (list.orderBy.isEmpty() ? QString() : list.orderBy + QLatin1Char(',')) +
           list.keyField + QStringLiteral(" limit :search_rows");
    DbParamList params = list.params;
    params.append({QStringLiteral("search_text"), likePattern});
    params.append({QStringLiteral("search_rows"), count});
    for (const QVariantList &row : db->select(sql, params).rows)
        names << values::toText(row.value(0));
    return names;
}

// Each step of v asks for the smallest value above the last one. For A, A, B, null it yields A, B
// and then a null, because min() over no rows is null; that null stops the recursion and is
// filtered out. Column k then sorts a real null row: 0 puts it before the values, which have 1,
// and 2 puts it after them.
QString indexedDistinctSelect(const Db &db, const QString &table, const QString &column)
{
    // min() and > compare as the order by sorts (the column's collation);
    // the null, which they skip, is looked up apart and put where the
    // engine's order by puts it.
    return QStringLiteral("with recursive v(x) as (select min(%2) from %1 union all "
                          "select (select min(%2) from %1 where %2 > v.x) from v where v.x is not null) "
                          "select x as %2 from (select 1 as k, x from v where x is not null union all "
                          "select %3, null where exists (select 1 from %1 where %2 is null)) w order by k, x")
        .arg(table, column, db.isPostgres() ? QStringLiteral("2") : QStringLiteral("0"));
}

bool columnLeadsIndex(Db &db, const QString &table, const QString &column)
{
    const DbParamList params = {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}};
    // seqno 0 is the index's first column. An unknown table lists no indexes, so the answer is
    // false.
    if (db.isSqlite())
        return db.scalar(QStringLiteral("select count(*) from pragma_index_list(:t) l, pragma_index_info(l.name) i "
                                        "where l.partial=0 and i.seqno=0 and i.name=:c"),
                         params).toInt() > 0;
    // indkey[0] is the index's first column, and to_regclass gives null for an unknown table, so
    // the count is 0. An index with an expression in any position is not counted.
    return db.scalar(QStringLiteral("select count(*) from pg_index x join pg_attribute a on a.attrelid=x.indrelid "
                                    "and a.attnum=x.indkey[0] where x.indrelid=to_regclass(:t) and a.attname=:c "
                                    "and x.indpred is null and x.indexprs is null"),
                     params).toInt() > 0;
}

QStringList distinctValues(Db &db, const QString &table, const QString &column, bool walkIndex, NullValue null)
{
    // Both selects give the same values in the same order; walkIndex decides the cost, not the
    // result.
    const QString sql = walkIndex ? indexedDistinctSelect(db, table, column)
                                  : QStringLiteral("select distinct %2 from %1 order by %2").arg(table, column);
    QStringList values;
    // With AsEmptyText, a column holding both a null and an empty text gives two empty entries.
    for (const QVariantList &row : db.select(sql).rows)
        if (null == NullValue::AsEmptyText || !row.value(0).isNull())
            values << row.value(0).toString();
    return values;
}

// ---------------------------------------------------------------- the combo

namespace {

// Scrolled (or moved by the keys) to the end of the items read: read on.
void readOnAtEnd(QComboBox *combo, QObject *context, const std::function<void()> &readMore)
{
    // Covers a list short enough to have nothing to scroll, where the bar's value never changes.
    QObject::connect(combo, &QComboBox::highlighted, context, [combo, readMore](int i) {
        if (i >= combo->count() - 1)
            readMore();
    });
    // This is the bar of the view the combo has now; a view set later would not be followed. The
    // connections end with context.
    QScrollBar *bar = combo->view()->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, context, [bar, readMore](int v) {
        if (v >= bar->maximum())
            readMore();
    });
}

}  // namespace

KeyedComboLink::KeyedComboLink(DataSource *source, const QString &field, QComboBox *combo, KeyedList list, bool readOnly)
    : ComboKeyLink(source, field, combo, readOnly), m_list(std::move(list))
{
    // Qt sends activated for the user's choices, not for setCurrentIndex(). Arrow keys on a closed
    // list also come this way, so reaching the last item reads on here too.
    connect(combo, &QComboBox::activated, this, [this](int i) {
        userChose();
        if (i >= m_combo->count() - 1)
            readMore();
    });
    readOnAtEnd(combo, this, [this] { readMore(); });
}

void KeyedComboLink::reloadList()
{
    {
        // The block ends before load(), so the combo's signals work again by then.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        itemsRefilled();
        m_names.clear();
        // Lets readMore() past its guard, also after a failed read had ended the reading.
        m_more = true;
    }
    readMore();
    // Comes after the first window, so that a stored key can find its item among the rows read.
    load();
}

void KeyedComboLink::setOffer(const QString &where, const DbParamList &params)
{
    // The condition and its parameters change together, as the placeholders in one name the values
    // in the other.
    m_list.where = where;
    m_list.params = params;
    reloadList();
}

bool KeyedComboLink::readMore()
{
    if (!m_more)
        return false;
    QVector<QPair<QVariant, QVariant>> rows;
    try {
        // The item count is the offset: with 200 items shown, the next window starts at row 201.
        // This holds as long as the combo has no items but those read here.
        rows = keyedWindow(m_list, m_combo->count(), kWindow);
    } catch (const std::exception &) {
        // Read again with the next fill.
        m_more = false;
        return false;
    }
    // A full window means there may be more. With exactly 400 rows, a third read finds none and
    // ends it.
    m_more = rows.size() == kWindow;
    // Adding items is not a user's choice; the shown item stays.
    const QSignalBlocker block(m_combo);
    // Qt may select the first item by itself when an empty combo gets rows; the index is put back,
    // -1 included.
    const int current = m_combo->currentIndex();
    for (const auto &row : rows)
        m_combo->addItem(values::toText(row.second), row.first);
    if (m_combo->currentIndex() != current)
        m_combo->setCurrentIndex(current);
    return !rows.isEmpty();
}

QString KeyedComboLink::missingName(const QVariant &key)
{
    const QString k = keyText(key);
    auto it = m_names.constFind(k);
    if (it == m_names.constEnd()) {
        QVariant name;
        try {
            name = keyedName(m_list, key);
        } catch (const std::exception &) {
            // Shown without a name; the stored key is unchanged.
        }
        // A key without a row and a failed read are remembered as well, so one key costs at most
        // one query until the next reloadList().
        it = m_names.insert(k, name);
    }
    return values::toText(*it);
}

namespace {

// Reads a box's items a window at a time (see offerNamesInWindows). One per
// box: a new list replaces the reader of the old one.
class ListWindows : public QObject {
public:
    // The items of a window: their texts, and their keys where they have one.
    using Items = QVector<QPair<QString, QVariant>>;
    using Window = std::function<Items(int offset, int count)>;

    ListWindows(QComboBox *box, Window window, bool throwFirst = false)
        : QObject(box), m_box(box), m_window(std::move(window)), m_throwFirst(throwFirst)
    {
        // The name is how a later reader finds this one. It is set before the search, which
        // therefore also finds this object and must pass over it. Deleting the old reader drops
        // its connections, as it was their context.
        setObjectName(QStringLiteral("tavk-list-windows"));
        for (QObject *old : box->findChildren<QObject *>(objectName(), Qt::FindDirectChildrenOnly))
            if (old != this)
                delete old;
        readOnAtEnd(box, this, [this] { readMore(); });
        readMore(true);
    }

private:
    // The first window's error comes out of the constructor; a later one
    // ends the reading (the rows read stay).
    void readMore(bool first = false)
    {
        // Items put aside and given back (a box that is plain for a while)
        // count as read.
        if (!m_more || m_box->count() < m_read + m_before)
            return;
        Items rows;
        try {
            // The offset is the number of rows read, not the box's count, since the box may hold
            // items from elsewhere.
            rows = m_window(m_read, KeyedComboLink::kWindow);
        } catch (const std::exception &) {
            m_more = false;
            if (first && m_throwFirst)
                throw;
            return;
        }
        m_read += rows.size();
        m_more = rows.size() == KeyedComboLink::kWindow;
        // Adding names changes neither the typed text nor the choice.
        const QSignalBlocker block(m_box);
        // Taken before the items change, because setCurrentIndex() below overwrites the typed text
        // of an editable box.
        const QString text = m_box->currentText();
        int current = m_box->currentIndex();
        for (const auto &row : rows) {
            // A keyed row put in before its window came (a stored choice
            // further down) moves to its place in the list's order.
            const int early = row.second.isValid() ? m_box->findData(row.second) : -1;
            if (early >= 0)
                m_box->removeItem(early);
            m_box->addItem(row.first, row.second);
            // Follows the choice through the move. Say the chosen row was put in early at index
            // 200 and is the window's second row: the first goes to 201, the early one is removed
            // and added again at 201, and current becomes 201. Removing a row above the choice
            // shifts it down by one.
            if (early >= 0 && current == early)
                current = m_box->count() - 1;
            else if (early >= 0 && current > early)
                --current;
        }
        m_box->setCurrentIndex(current);
        if (m_box->isEditable())
            m_box->setEditText(text);
    }

    QComboBox *m_box;
    Window m_window;
    bool m_throwFirst;
    // Its initializer reads m_box, so it must stay declared after it.
    int m_before = m_box->count();  // items the box had before the first window
    int m_read = 0;
    bool m_more = true;
};

}  // namespace

void offerNamesInWindows(QComboBox *box, const KeyedList &list)
{
    // The box owns the reader. The list is captured by copy because windows are read long after
    // this call returns. A failed first read leaves the box without names and throws nothing.
    new ListWindows(box, [list](int offset, int count) {
        ListWindows::Items names;
        for (const auto &row : keyedWindow(list, offset, count))
            names.push_back({values::toText(row.second), QVariant()});
        return names;
    });
}

void offerKeysInWindows(QComboBox *box, const KeyedList &list)
{
    // Here the first window's error reaches the caller.
    new ListWindows(box, [list](int offset, int count) {
        ListWindows::Items items;
        for (const auto &row : keyedWindow(list, offset, count))
            items.push_back({values::toText(row.second), row.first});
        return items;
    }, true);
}

void offerSelectInWindows(QComboBox *box, const std::function<Db *()> &db, const QString &sql, const QString &field,
                          const DbParamList &params)
{
    // The select's own order decides the windows; rows that tie in it show
    // the same text, so which of them a window takes changes nothing seen.
    new ListWindows(box, [db, sql, field, params](int offset, int count) {
        ListWindows::Items items;
        Db *on = db();
        if (!on)
            return items;
        // The limit is formatted apart from sql, so a % inside sql is not taken for a place
        // marker.
        const DbRows rows = on->select(sql + QStringLiteral(" limit %1 offset %2").arg(count).arg(offset), params);
        const int column = rows.columnIndex(field);
        if (column < 0)
            throw DbError(QStringLiteral("查询结果中没有字段：") + field, sql);
        items.reserve(rows.size());
        for (const QVariantList &row : rows.rows)
            items.push_back({values::toText(Db::fromDb(row[column])), QVariant()});
        return items;
    }, true);
}

QString shownText(const QComboBox *combo)
{
    // An editable box can hold typed text with no current item, so its text counts even at index
    // -1.
    if (combo->isEditable() || combo->currentIndex() >= 0)
        return combo->currentText();
    return combo->placeholderText();
}

KeyedComboLink *bindKeyedCombo(DataSource *source, QComboBox *combo, const QString &field, const KeyedList &list,
                               bool readOnly)
{
    auto *link = new KeyedComboLink(source, field, combo, list, readOnly);
    link->initialize();
    // The constructor reads no rows, and readMore() does nothing until this call sets it going.
    link->reloadList();
    return link;
}

}  // namespace tavk
