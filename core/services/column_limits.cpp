/*
 * Reads declared text widths and decimals from the database's schema and applies them to a
 * DataSet. columnLimits builds a map keyed by lower-case column name, from the declared type text
 * on SQLite and from information_schema otherwise. findTooLongText and roundToColumnScale take
 * such a map and look up the dataset's fields in it: the first only reports, the second changes
 * the row being edited.
 */
#include "core/services/column_limits.h"

#include "platform/dataset.h"
#include "platform/money.h"

#include <QRegularExpression>

namespace tavk {

QHash<QString, ColumnLimit> columnLimits(Db &db, const QString &table)
{
    // Lives as long as the process and keeps empty results too, so a table is not read again after
    // its first lookup. The key joins connection name and table, which keeps equal table names on
    // two connections apart.
    static QHash<QString, QHash<QString, ColumnLimit>> cache;
    const QString key = db.name() + QLatin1Char('|') + table;
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QHash<QString, ColumnLimit> out;
    if (db.isSqlite()) {
        // For example, varchar(50) gives length 50 and numeric(10,2) gives scale 2. A type in
        // neither form, such as text or numeric(10), gets no entry, which the functions below
        // treat as no limit.
        static const QRegularExpression text(QStringLiteral("^\\s*(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression number(
            QStringLiteral("^\\s*(?:numeric|decimal)\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"),
            QRegularExpression::CaseInsensitiveOption);
        const DbRows r = db.select(QStringLiteral("select name, type from pragma_table_info(:a)"),
                                   {{QStringLiteral("a"), table}});
        for (const auto &row : r.rows) {
            ColumnLimit c;
            const QString type = row.value(1).toString();
            if (const auto m = text.match(type); m.hasMatch())
                c.length = m.captured(1).toInt();
            else if (const auto n = number.match(type); n.hasMatch())
                c.scale = n.captured(1).toInt();
            else
                continue;
            out.insert(row.value(0).toString().toLower(), c);
        }
    } else {
        // The lower-case name is tried as well because PostgreSQL folds unquoted identifiers to
        // lower case.
        const DbRows r = db.select(
            QStringLiteral("select column_name, character_maximum_length as n, numeric_scale as s, data_type as t "
                           "from information_schema.columns where table_schema='public' "
                           "and (table_name=:a or table_name=:b)"),
            {{QStringLiteral("a"), table}, {QStringLiteral("b"), table.toLower()}});
        for (const auto &row : r.rows) {
            ColumnLimit c;
            if (!row.value(1).isNull())
                c.length = row.value(1).toInt();
            else if (row.value(3).toString() == QLatin1String("numeric") && !row.value(2).isNull())
                c.scale = row.value(2).toInt();
            else
                continue;
            out.insert(row.value(0).toString().toLower(), c);
        }
    }
    cache.insert(key, out);
    return out;
}

bool findTooLongText(const DataSet &ds, int row, const QHash<QString, ColumnLimit> &limits, TooLongText *found)
{
    const auto &fields = ds.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != FieldKind::Data)
            continue;
        const auto it = limits.constFind(fields[i].name.toLower());
        // A numeric column has an entry too, but its length stays 0, so it is passed over here.
        if (it == limits.constEnd() || it->length <= 0)
            continue;
        const QVariant v = ds.valueAt(row, i);
        if (v.isNull() || !v.isValid())
            continue;
        if (v.toString().size() > it->length) {
            if (found)
                *found = {fields[i].name, it->length};
            return true;
        }
    }
    return false;
}

void roundToColumnScale(DataSet &ds, const QHash<QString, ColumnLimit> &limits)
{
    if (!ds.isEditing())
        return;
    const auto &fields = ds.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != FieldKind::Data)
            continue;
        const auto it = limits.constFind(fields[i].name.toLower());
        // Money keeps four places, so rounding to a scale of 4 or more could change nothing.
        if (it == limits.constEnd() || it->scale < 0 || it->scale >= 4)
            continue;
        if (fields[i].type != FieldType::Money)
            continue;
        const QVariant v = ds.value(fields[i].name);
        if (v.isNull() || !v.isValid())
            continue;
        const Money typed = Money::fromVariant(v);
        const Money rounded = typed.rounded(it->scale);
        // With scale 2, 1.235 becomes 1.24 and is written back, while 1.20 compares equal and is
        // left alone.
        if (rounded != typed)
            ds.setValue(fields[i].name, rounded.toVariant());
    }
}

}  // namespace tavk
