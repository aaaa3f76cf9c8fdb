// A list too long to hold whole (customers, suppliers): the name of a key is
// read by its key, and a drop-down reads its rows a window at a time, in
// the list's order, reading on as it is scrolled to its end.
#pragma once

#include "platform/db.h"

#include <QHash>
#include <functional>

namespace tavk {

struct KeyedList {
    std::function<Db *()> db;  // the connection at the time of a read (null: no rows)
    QString table;
    QString keyField;
    QString displayField;
    QString orderBy;      // the list's order; the key breaks ties
    QString where;        // the rows a drop-down offers (empty: every row)
    DbParamList params;   // bound into where
};

// The display field of the row with this key, offered or not; null when
// there is none. One read through the key.
QVariant keyedName(const KeyedList &list, const QVariant &key);
// The display fields of several keys in one read ("key in (...)"), by the
// key's text; keys without a row are left out.
QHash<QString, QVariant> keyedNames(const KeyedList &list, const QVariantList &keys);
// The offered rows from offset on, at most count, as (key, display).
QVector<QPair<QVariant, QVariant>> keyedWindow(const KeyedList &list, int offset, int count);

// The display fields of the offered rows whose display field matches a LIKE
// pattern (written with escape '!'; Latin letters in either case unless cs
// says otherwise), in list order, at most count.
QStringList keyedSearch(const KeyedList &list, const QString &likePattern, int count,
                        Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// The column's values, each once, in the column's order (what "select
// distinct c from t order by c" gives). walkIndex: an index leads with the
// column and its values are few beside the rows: the index is walked from
// one value to the next, a seek each, instead of every row being read.
// A null is left out, or with NullValue::AsEmptyText given as an empty
// text where that select puts it (first on SQLite, last on PostgreSQL).
enum class NullValue { Skip, AsEmptyText };
QStringList distinctValues(Db &db, const QString &table, const QString &column, bool walkIndex,
                           NullValue null = NullValue::Skip);
// Whether a whole (not partial) index of the table leads with the column,
// so that distinctValues may walk it.
bool columnLeadsIndex(Db &db, const QString &table, const QString &column);
// The select of the index walk, for a dataset: the rows of "select
// distinct c from t order by c" in its order, the null one included, in a
// column named c.
QString indexedDistinctSelect(const Db &db, const QString &table, const QString &column);

}  // namespace tavk
