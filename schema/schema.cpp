#include "schema/schema.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace tavk::schema {

namespace {

// ---------------------------------------------------------------------------
// The parsed schema source (schema/tavk.schema, compiled in as a resource).
// ---------------------------------------------------------------------------

enum class Kind { Text, Memo, Integer, SmallInt, Counter, Money, Decimal, YesNo, DateTime, Blob };

struct Column {
    QString name;
    Kind kind = Kind::Text;
    int length = 0;           // text(n); 0 = width not fixed
    int precision = 0;        // decimal(p,s)
    int scale = 0;
    bool key = false;
    bool autoKey = false;     // key the database numbers when inserted without it
    bool notNull = false;
    bool index = false;
    bool unique = false;
    QString defaultValue;     // as written in the source; empty = none
};

struct Table {
    QString name;
    bool inMain = false;
    bool inLocal = false;
    // Rebuilt by every run of its report: PostgreSQL keeps it out of its log.
    bool unlogged = false;
    QVector<Column> columns;
    QVector<QStringList> indexes;  // indexes over several columns
    QStringList indexWhere;        // per index: the rows it holds (empty: all)
    QList<bool> indexPostgresOnly; // per index: made on PostgreSQL only
    QVector<QStringList> uniqueIndexes;  // unique ones over several columns
    // "unique KEY on sqlite": the key once more, as an index of its own.
    // It refuses nothing; SQLite's planner can tell from it that a lookup
    // by key finds one row where another index covers the lookup, and so
    // leaves out a left join nothing reads.
    QStringList sqliteKeyIndexes;
    QStringList searchColumns;  // text columns searched for any fragment
    // letters COLS by CAT into TABLE: per-category character counts.
    QStringList letterColumns;
    QString letterCategory;
    QString letterTable;
    // "keeps stock value": the table keeps changes to the stock value per
    // warehouse (stockValueDdl).
    bool keepsStockValue = false;

    const Column *column(const QString &n) const
    {
        for (const Column &c : columns)
            if (c.name.compare(n, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

struct View {
    QString name;
    QString sql;
};

struct RowSet {
    QString table;
    QStringList columns;
    QVector<QStringList> rows;
};

struct Source {
    QVector<Table> tables;
    QVector<View> views;
    QVector<RowSet> rowSets;

    const Table *table(const QString &n) const
    {
        for (const Table &t : tables)
            if (t.name.compare(n, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    }
};

[[noreturn]] void fail(int line, const QString &what)
{
    throw std::runtime_error(QStringLiteral("tavk.schema:%1: %2").arg(line).arg(what).toStdString());
}

// Lower-cases the ASCII letters only: PostgreSQL folds unquoted names that
// way, and the Chinese names stay as they are.
QString asciiLower(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

// The same for SQL text, leaving quoted literals alone.
QString asciiLowerSql(const QString &sql)
{
    QString out = sql;
    bool quoted = false;
    for (QChar &c : out) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

bool isIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    return re.match(s).hasMatch();
}

Column parseColumn(const QString &text, int line)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    QString rest = text.trimmed();
    Column c;
    int sp = rest.indexOf(ws);
    if (sp < 0)
        fail(line, QStringLiteral("column without a type: ") + rest);
    c.name = rest.left(sp);
    if (!isIdentifier(c.name))
        fail(line, QStringLiteral("bad column name: ") + c.name);
    rest = rest.mid(sp).trimmed();

    static const QRegularExpression textN(QStringLiteral("^text\\((\\d+)\\)"));
    static const QRegularExpression decPS(QStringLiteral("^decimal\\((\\d+),(\\d+)\\)"));
    auto take = [&rest](const QString &word) {
        if (rest.startsWith(word) && (rest.size() == word.size() || rest[word.size()].isSpace())) {
            rest = rest.mid(word.size()).trimmed();
            return true;
        }
        return false;
    };
    QRegularExpressionMatch m;
    if ((m = textN.match(rest)).hasMatch()) {
        c.kind = Kind::Text;
        c.length = m.captured(1).toInt();
        rest = rest.mid(m.capturedLength()).trimmed();
    } else if ((m = decPS.match(rest)).hasMatch()) {
        c.kind = Kind::Decimal;
        c.precision = m.captured(1).toInt();
        c.scale = m.captured(2).toInt();
        rest = rest.mid(m.capturedLength()).trimmed();
    } else if (take(QStringLiteral("small integer"))) {
        c.kind = Kind::SmallInt;
    } else if (take(QStringLiteral("integer"))) {
        c.kind = Kind::Integer;
    } else if (take(QStringLiteral("counter"))) {
        c.kind = Kind::Counter;
    } else if (take(QStringLiteral("money"))) {
        c.kind = Kind::Money;
    } else if (take(QStringLiteral("yes/no"))) {
        c.kind = Kind::YesNo;
    } else if (take(QStringLiteral("date-time"))) {
        c.kind = Kind::DateTime;
    } else if (take(QStringLiteral("memo"))) {
        c.kind = Kind::Memo;
    } else if (take(QStringLiteral("blob"))) {
        c.kind = Kind::Blob;
    } else if (take(QStringLiteral("text"))) {
        c.kind = Kind::Text;
    } else {
        fail(line, QStringLiteral("unknown type word: ") + rest);
    }

    const QStringList words = rest.split(ws, Qt::SkipEmptyParts);
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        if (w == QLatin1String("key")) {
            c.key = true;
        } else if (w == QLatin1String("auto")) {
            c.autoKey = true;
        } else if (w == QLatin1String("index")) {
            c.index = true;
        } else if (w == QLatin1String("unique")) {
            c.unique = true;
        } else if (w == QLatin1String("not") && i + 1 < words.size() && words[i + 1] == QLatin1String("null")) {
            c.notNull = true;
            ++i;
        } else if (w == QLatin1String("default") && i + 1 < words.size()) {
            c.defaultValue = words[++i];
        } else {
            fail(line, QStringLiteral("unknown column option: ") + w);
        }
    }
    if (c.autoKey && (!c.key || c.kind != Kind::Integer))
        fail(line, QStringLiteral("\"auto\" needs an integer key"));
    if (c.kind == Kind::Counter && (c.key || !c.defaultValue.isEmpty()))
        fail(line, QStringLiteral("a counter is its table's key and has no default"));
    if (!c.defaultValue.isEmpty() && c.kind != Kind::Text) {
        bool ok = false;
        c.defaultValue.toDouble(&ok);
        if (!ok)
            fail(line, QStringLiteral("default of a number column must be a number"));
    }
    return c;
}

// An index column is a name, or a name and "desc" for a list read in
// falling order of that column.
QString indexedColumn(const QString &spec)
{
    return spec.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive) ? spec.left(spec.size() - 5).trimmed() : spec;
}

void checkTable(const Table &t, int line)
{
    QSet<QString> names;
    int keys = 0;
    for (const Column &c : t.columns) {
        if (names.contains(asciiLower(c.name)))
            fail(line, QStringLiteral("column %1 twice in %2").arg(c.name, t.name));
        names.insert(asciiLower(c.name));
        if (c.key || c.kind == Kind::Counter)
            ++keys;
    }
    if (keys > 1)
        fail(line, QStringLiteral("%1 has more than one key (a counter is a key)").arg(t.name));
    for (const QString &col : t.letterColumns + (t.letterCategory.isEmpty() ? QStringList() : QStringList{t.letterCategory}))
        if (!t.column(col))
            fail(line, QStringLiteral("letters of %1 names an unknown column %2").arg(t.name, col));
    for (const QStringList &ix : t.indexes + t.uniqueIndexes)
        for (const QString &col : ix)
            if (!t.column(indexedColumn(col)))
                fail(line, QStringLiteral("index of %1 names an unknown column %2").arg(t.name, col));
}

Source parse(const QString &text)
{
    Source src;
    enum class Block { None, Table, View, Rows } block = Block::None;
    Table table;
    int tableLine = 0;
    View view;
    RowSet rows;
    QStringList viewLines;

    auto closeTable = [&] {
        if (block == Block::Table) {
            if (table.columns.isEmpty())
                fail(tableLine, QStringLiteral("table without columns: ") + table.name);
            checkTable(table, tableLine);
            src.tables << table;
        }
        block = Block::None;
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int ln = i + 1;
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('#')))
            continue;

        if (block == Block::View) {
            if (trimmed == QLatin1String("end")) {
                view.sql = viewLines.join(QLatin1Char('\n')).trimmed();
                if (view.sql.isEmpty())
                    fail(ln, QStringLiteral("empty view ") + view.name);
                src.views << view;
                block = Block::None;
            } else if (!trimmed.isEmpty()) {
                viewLines << raw;
            }
            continue;
        }
        if (block == Block::Rows) {
            if (trimmed == QLatin1String("end")) {
                src.rowSets << rows;
                block = Block::None;
                continue;
            }
            if (trimmed.isEmpty())
                continue;
            QStringList cells = trimmed.split(QLatin1Char('|'));
            for (QString &c : cells)
                c = c.trimmed();
            if (rows.columns.isEmpty()) {
                rows.columns = cells;
            } else {
                if (cells.size() != rows.columns.size())
                    fail(ln, QStringLiteral("row of %1 has %2 cells, the header %3")
                                 .arg(rows.table).arg(cells.size()).arg(rows.columns.size()));
                rows.rows << cells;
            }
            continue;
        }

        if (trimmed.isEmpty())
            continue;
        const bool indented = raw.at(0).isSpace();
        if (indented) {
            if (block != Block::Table)
                fail(ln, QStringLiteral("indented line outside a table"));
            if (trimmed.startsWith(QLatin1String("index ")) || trimmed.startsWith(QLatin1String("unique "))) {
                const bool unique = trimmed.startsWith(QLatin1String("unique "));
                QString spec = trimmed.mid(unique ? 7 : 6);
                if (unique && spec.endsWith(QLatin1String(" on sqlite"))) {
                    spec.chop(10);
                    spec = spec.trimmed();
                    const Column *key = table.column(spec);
                    if (!key || !key->key)
                        fail(ln, QStringLiteral("\"unique ... on sqlite\" is the table's key alone"));
                    table.sqliteKeyIndexes << spec;
                    continue;
                }
                // "index a, b on postgres": read by PostgreSQL's plans only.
                const bool postgresOnly = spec.endsWith(QLatin1String(" on postgres"));
                if (postgresOnly) {
                    if (unique)
                        fail(ln, QStringLiteral("a unique index holds on every engine"));
                    spec.chop(12);
                }
                // "index a, b where CONDITION": a partial index of the rows
                // that meet the condition (SQL valid on both engines).
                QString where;
                const qsizetype at = spec.indexOf(QLatin1String(" where "));
                if (at >= 0) {
                    if (unique)
                        fail(ln, QStringLiteral("a unique index holds every row"));
                    where = spec.mid(at + 7).trimmed();
                    spec = spec.left(at);
                    if (where.isEmpty())
                        fail(ln, QStringLiteral("partial index without its condition"));
                }
                QStringList cols = spec.split(QLatin1Char(','));
                for (QString &c : cols)
                    c = c.trimmed();
                if (unique) {
                    table.uniqueIndexes << cols;
                } else {
                    table.indexes << cols;
                    table.indexWhere << where;
                    table.indexPostgresOnly << postgresOnly;
                }
            } else if (trimmed.startsWith(QLatin1String("letters "))) {
                static const QRegularExpression shape(QStringLiteral("^letters (.+) by (\\S+) into (\\S+)$"));
                const QRegularExpressionMatch m = shape.match(trimmed);
                if (!m.hasMatch())
                    fail(ln, QStringLiteral("letters COL[, COL...] by CAT into TABLE"));
                QStringList cols = m.captured(1).split(QLatin1Char(','));
                for (QString &c : cols)
                    c = c.trimmed();
                table.letterColumns = cols;
                table.letterCategory = m.captured(2);
                table.letterTable = m.captured(3);
            } else if (trimmed == QLatin1String("keeps stock value")) {
                table.keepsStockValue = true;
            } else if (trimmed.startsWith(QLatin1String("search "))) {
                QStringList cols = trimmed.mid(7).split(QLatin1Char(','));
                for (QString &c : cols)
                    c = c.trimmed();
                table.searchColumns = cols;
            } else {
                table.columns << parseColumn(trimmed, ln);
            }
            continue;
        }

        closeTable();
        const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString &kw = words.first();
        if (words.size() < 2)
            fail(ln, QStringLiteral("a name is missing after ") + kw);
        if (kw == QLatin1String("table")) {
            table = Table();
            table.name = words[1];
            tableLine = ln;
            if (!isIdentifier(table.name))
                fail(ln, QStringLiteral("bad table name: ") + table.name);
            if (src.table(table.name))
                fail(ln, QStringLiteral("table defined twice: ") + table.name);
            for (int w = 2; w < words.size(); ++w) {
                if (words[w] == QLatin1String("main"))
                    table.inMain = true;
                else if (words[w] == QLatin1String("local"))
                    table.inLocal = true;
                else if (words[w] == QLatin1String("unlogged"))
                    table.unlogged = true;
                else
                    fail(ln, QStringLiteral("unknown table option: ") + words[w]);
            }
            if (!table.inLocal)
                table.inMain = true;
            block = Block::Table;
        } else if (kw == QLatin1String("view")) {
            view = View();
            view.name = words[1];
            viewLines.clear();
            block = Block::View;
        } else if (kw == QLatin1String("rows")) {
            rows = RowSet();
            rows.table = words[1];
            block = Block::Rows;
        } else {
            fail(ln, QStringLiteral("unknown keyword: ") + kw);
        }
    }
    closeTable();
    if (block != Block::None)
        fail(lines.size(), QStringLiteral("a view or rows block is not closed with \"end\""));

    for (const RowSet &r : src.rowSets) {
        const Table *t = src.table(r.table);
        if (!t)
            fail(0, QStringLiteral("rows for an unknown table: ") + r.table);
        for (const QString &c : r.columns)
            if (!t->column(c))
                fail(0, QStringLiteral("rows of %1 name an unknown column %2").arg(r.table, c));
    }
    return src;
}

const Source &source()
{
    static const Source src = [] {
        QFile f(QStringLiteral(":/schema/tavk.schema"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the schema source is not compiled in");
        return parse(QString::fromUtf8(f.readAll()));
    }();
    return src;
}

// ---------------------------------------------------------------------------
// DDL
// ---------------------------------------------------------------------------

bool inTarget(const Table &t, Target target) { return target == Target::Main ? t.inMain : t.inLocal; }

QString sqlType(const Column &c, DbEngine engine)
{
    const bool pg = engine == DbEngine::Postgres;
    switch (c.kind) {
    case Kind::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.length > 0 ? c.length : 255);
    case Kind::Memo:
        return QStringLiteral("TEXT");
    case Kind::Integer:
    case Kind::Counter:
        return QStringLiteral("INTEGER");
    case Kind::SmallInt:
    case Kind::YesNo:
        return QStringLiteral("SMALLINT");
    case Kind::Money:
        return QStringLiteral("NUMERIC(19,4)");
    case Kind::Decimal:
        return QStringLiteral("NUMERIC(%1,%2)").arg(c.precision).arg(c.scale);
    case Kind::DateTime:
        return QStringLiteral("TIMESTAMP");
    case Kind::Blob:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    return {};
}

QString literal(const QString &v) { return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

QString columnDefinition(const Column &c, DbEngine engine)
{
    const bool pg = engine == DbEngine::Postgres;
    QString d = asciiLower(c.name) + QLatin1Char(' ');
    if (c.kind == Kind::Counter) {
        d += pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return d;
    }
    if (c.autoKey && pg)
        return d + QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    d += sqlType(c, engine);
    if (c.key)
        d += QStringLiteral(" PRIMARY KEY");
    QString def = c.defaultValue;
    if (def.isEmpty() && (c.kind == Kind::YesNo || c.kind == Kind::Money || c.kind == Kind::Decimal))
        def = QStringLiteral("0");
    if (c.kind == Kind::YesNo || c.notNull)
        d += QStringLiteral(" NOT NULL");
    if (!def.isEmpty())
        d += QStringLiteral(" DEFAULT ") + (c.kind == Kind::Text ? literal(def) : def);
    return d;
}

// Index names share one namespace per database and PostgreSQL keeps 63
// bytes of a name; fall back to a numbered name when the readable one is
// too long.
QString indexName(const Table &t, const QStringList &cols, int n)
{
    QString name = QStringLiteral("ix_") + asciiLower(t.name) + QLatin1Char('_') +
                   asciiLower(cols.join(QLatin1Char('_'))).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (name.toUtf8().size() > 63)
        name = QStringLiteral("ix_") + asciiLower(t.name) + QStringLiteral("_%1").arg(n);
    return name;
}

QString sqliteKeyIndexName(const Table &t, const QString &key)
{
    return QStringLiteral("ix_") + asciiLower(t.name) + QLatin1Char('_') + asciiLower(key) + QStringLiteral("_key");
}

QStringList tableDdl(const Table &t, DbEngine engine)
{
    QStringList out;
    QStringList defs;
    for (const Column &c : t.columns)
        defs << QStringLiteral("    ") + columnDefinition(c, engine);
    const bool unlogged = t.unlogged && engine == DbEngine::Postgres;
    out << (unlogged ? QStringLiteral("CREATE UNLOGGED TABLE ") : QStringLiteral("CREATE TABLE ")) + asciiLower(t.name) + QStringLiteral(" (\n") + defs.join(QStringLiteral(",\n"))
               + QStringLiteral("\n)");
    int n = 0;
    for (const Column &c : t.columns) {
        if (c.index || c.unique) {
            out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(c.unique ? QStringLiteral("UNIQUE ") : QString(), indexName(t, {c.name}, ++n),
                            asciiLower(t.name), asciiLower(c.name));
        }
    }
    const auto severalColumns = [&](const QVector<QStringList> &list, bool unique, const QStringList &where,
                                    const QList<bool> &postgresOnly) {
        for (int i = 0; i < list.size(); ++i) {
            const QStringList &ix = list[i];
            QStringList cols;
            for (const QString &c : ix)
                cols << asciiLower(c);
            const QString condition = where.value(i);
            // A partial index may share its columns with a full one.
            const QString name = indexName(t, condition.isEmpty() ? ix : ix + QStringList{QStringLiteral("where")}, ++n);
            if (postgresOnly.value(i) && engine != DbEngine::Postgres)
                continue;  // numbered all the same: the names stay those of both engines
            out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, asciiLower(t.name),
                                cols.join(QStringLiteral(", "))) +
                       (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
        }
    };
    // Unique ones are numbered first: a plain index added to a table later
    // leaves the unique ones' numbered names as files already hold them.
    severalColumns(t.uniqueIndexes, true, {}, {});
    severalColumns(t.indexes, false, t.indexWhere, t.indexPostgresOnly);
    if (engine == DbEngine::Sqlite)
        for (const QString &key : t.sqliteKeyIndexes)
            out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                       .arg(sqliteKeyIndexName(t, key), asciiLower(t.name), asciiLower(key));
    return out;
}

// A substring search index kept in step by the database itself: on SQLite
// a contentless FTS5 table of trigrams over the columns, filled by triggers,
// with its vocabulary as <table>_检索词; on PostgreSQL a pg_trgm GIN index
// that LIKE '%...%' uses. SQLite indexes each value with two characters
// U+0001 after it, so that every fragment of one or two characters begins
// some trigram: such a fragment is found through the trigrams it begins.
// The table's number key ties the FTS5 rows to the table's rows.
QStringList searchIndexDdl(const Table &t, DbEngine engine)
{
    if (t.searchColumns.isEmpty())
        return {};
    const QString table = asciiLower(t.name);
    const QString fts = table + QStringLiteral("_检索");
    QStringList cols;
    for (const QString &c : t.searchColumns)
        cols << asciiLower(c);
    if (engine == DbEngine::Postgres) {
        QStringList ops;
        for (const QString &c : cols)
            ops << c + QStringLiteral(" gin_trgm_ops");
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3)").arg(fts, table, ops.join(QStringLiteral(", ")))};
    }
    QString key;
    for (const Column &c : t.columns)
        if (c.key)
            key = asciiLower(c.name);
    QStringList fresh, stale, base;
    for (const QString &c : cols) {
        fresh << QStringLiteral("new.") + c + QStringLiteral("||char(1,1)");
        stale << QStringLiteral("old.") + c + QStringLiteral("||char(1,1)");
        base << c + QStringLiteral("||char(1,1)");
    }
    const QString list = cols.join(QStringLiteral(", "));
    const QString add = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.%3, %4);").arg(fts, list, key, fresh.join(QStringLiteral(", ")));
    const QString drop = QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                             .arg(fts, list, key, stale.join(QStringLiteral(", ")));
    return {
        // case_sensitive: LIKE matches Latin letters by case on both engines.
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', tokenize='trigram case_sensitive 1')").arg(fts, list),
        QStringLiteral("CREATE VIRTUAL TABLE %1词 USING fts5vocab(%1, 'row')").arg(fts),
        QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN %3 END").arg(fts, table, add),
        QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN %3 END").arg(fts, table, drop),
        QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %3, %4 ON %2 BEGIN %5 %6 END")
            .arg(fts, table, key, list, drop, add),
        QStringLiteral("INSERT INTO %1(rowid, %2) SELECT %3, %4 FROM %5").arg(fts, list, key, base.join(QStringLiteral(", ")), table),
    };
}

// SQLite has no series in a trigger (no WITH there): json_each over an
// array of as many zeros as the value has characters, keyed 0, 1, ...
QString sqliteCharacterPlaces(const QString &value)
{
    return QStringLiteral("json_each('[' || rtrim(replace(hex(zeroblob(length(%1))), '00', '0,'), ',') || ']')").arg(value);
}

// Per category and character (or pair of neighbouring characters), how
// many of the rows of `rows` (the table, or a set of its rows) hold it:
// columns 字, 类别, 无类别, n.
QString groupedLetters(const Table &t, DbEngine engine, const QString &rows)
{
    const QString cat = asciiLower(t.letterCategory);
    QString key;
    for (const Column &c : t.columns)
        if (c.key || c.kind == Kind::Counter)
            key = asciiLower(c.name);
    QStringList cols;
    for (const QString &c : t.letterColumns)
        cols << asciiLower(c);
    // Each row's characters once: (key, character) pairs made distinct.
    QStringList parts{QStringLiteral("SELECT t.%1 AS k, t.%2 AS c, '' AS 字 FROM %3 t").arg(key, cat, rows)};
    for (const QString &c : cols) {
        if (engine == DbEngine::Postgres) {
            parts << QStringLiteral("SELECT t.%1, t.%2, substr(t.%3, i, 1) FROM %4 t, generate_series(1, char_length(t.%3)) i")
                         .arg(key, cat, c, rows)
                  << QStringLiteral("SELECT t.%1, t.%2, substr(t.%3, i, 2) FROM %4 t, generate_series(1, char_length(t.%3) - 1) i")
                         .arg(key, cat, c, rows);
        } else {
            const QString places = sqliteCharacterPlaces(QStringLiteral("t.") + c);
            parts << QStringLiteral("SELECT t.%1, t.%2, substr(t.%3, j.key + 1, 1) FROM %4 t, %5 j").arg(key, cat, c, rows, places)
                  << QStringLiteral("SELECT t.%1, t.%2, substr(t.%3, j.key + 1, 2) FROM %4 t, %5 j WHERE j.key < length(t.%3) - 1")
                         .arg(key, cat, c, rows, places);
        }
    }
    return QStringLiteral("SELECT 字, coalesce(c, '') AS 类别, CASE WHEN c IS NULL THEN 1 ELSE 0 END AS 无类别, count(*) AS n "
                          "FROM (%1) p WHERE 字 IS NOT NULL GROUP BY 字, coalesce(c, ''), CASE WHEN c IS NULL THEN 1 ELSE 0 END")
        .arg(parts.join(QStringLiteral(" UNION ")));
}

// The counts of letters COLS by CAT into TABLE from the table's rows, into
// an empty TABLE.
QString letterCountsFill(const Table &t, DbEngine engine)
{
    return QStringLiteral("INSERT INTO %1 (字, 类别, 无类别, 件数) SELECT 字, 类别, 无类别, n FROM (%2) g")
        .arg(asciiLower(t.letterTable), groupedLetters(t, engine, asciiLower(t.name)));
}

// SQLite: the characters and pairs of neighbouring characters of the
// trigger's row `row` (new or old) as rows of one column 字, each once,
// with '' for the row itself.
QString rowLetters(const QStringList &cols, const QString &row)
{
    QStringList parts{QStringLiteral("SELECT '' AS 字")};
    for (const QString &c : cols) {
        const QString v = row + QLatin1Char('.') + c;
        parts << QStringLiteral("SELECT substr(%1, key + 1, 1) FROM %2").arg(v, sqliteCharacterPlaces(v))
              << QStringLiteral("SELECT substr(%1, key + 1, 2) FROM %2 WHERE key < length(%1) - 1").arg(v, sqliteCharacterPlaces(v));
    }
    return parts.join(QStringLiteral(" UNION "));
}

// letters COLS by CAT into TABLE: TABLE counts, per category, the rows that
// hold each character, and each pair of neighbouring characters, of the
// columns, kept by triggers in the writing
// transaction; a category's count rows go when it has no row left.
QStringList letterCountsDdl(const Table &t, DbEngine engine)
{
    if (t.letterColumns.isEmpty())
        return {};
    const QString table = asciiLower(t.name);
    const QString counts = asciiLower(t.letterTable);
    const QString cat = asciiLower(t.letterCategory);
    QStringList cols;
    for (const QString &c : t.letterColumns)
        cols << asciiLower(c);
    const auto add = [&](const QString &row) {
        return QStringLiteral("INSERT INTO %1 (字, 类别, 无类别, 件数) SELECT 字, coalesce(%2.%3, ''), "
                              "CASE WHEN %2.%3 IS NULL THEN 1 ELSE 0 END, 1 FROM (%4) l WHERE 字 IS NOT NULL ORDER BY 字 "
                              "ON CONFLICT (字, 类别, 无类别) DO UPDATE SET 件数 = %1.件数 + 1;")
            .arg(counts, row, cat, rowLetters(cols, row));
    };
    const auto take = [&](const QString &row) {
        const QString same = QStringLiteral("类别 = coalesce(%1.%2, '') AND 无类别 = CASE WHEN %1.%2 IS NULL THEN 1 ELSE 0 END")
                                 .arg(row, cat);
        return QStringLiteral("UPDATE %1 SET 件数 = 件数 - 1 WHERE %2 AND 字 = ''; "
                              "UPDATE %1 SET 件数 = 件数 - 1 WHERE %2 AND 字 <> '' AND 字 IN (%3); DELETE FROM %1 WHERE %2 AND 件数 <= 0;")
            .arg(counts, same, rowLetters(cols, row));
    };
    QStringList watched{cat};
    watched << cols;
    const QString fill = letterCountsFill(t, engine);
    if (engine == DbEngine::Postgres) {
        // Once per statement over the rows it changed, each count changed
        // once: a statement of many rows (a category renamed) does not
        // pile up versions of one count row. (A load of many statements in
        // one transaction still adds one per statement: such a load counts
        // once afterwards instead, with the triggers off.) The counts are
        // locked in key order first ('' first in each category), so two
        // writers wait for each other rather than deadlock.
        const QString fn = counts + QStringLiteral("_keep");
        QString key;
        for (const Column &c : t.columns)
            if (c.key || c.kind == Kind::Counter)
                key = asciiLower(c.name);
        QStringList same{QStringLiteral("b.%1 = a.%1").arg(key)};
        for (const QString &c : watched)
            same << QStringLiteral("b.%1 IS NOT DISTINCT FROM a.%1").arg(c);
        // The rows of one side whose counted values the other side lacks.
        const auto changed = [&](const QString &side, const QString &other) {
            return QStringLiteral("(SELECT a.* FROM %1 a WHERE NOT EXISTS (SELECT 1 FROM %2 b WHERE %3))")
                .arg(side, other, same.join(QStringLiteral(" AND ")));
        };
        const auto addRows = [&](const QString &rows) {
            return QStringLiteral("INSERT INTO %1 (字, 类别, 无类别, 件数) SELECT 字, 类别, 无类别, n FROM (%2) g "
                                  "ORDER BY 类别, 无类别, 字 ON CONFLICT (字, 类别, 无类别) DO UPDATE SET 件数 = %1.件数 + excluded.件数;")
                .arg(counts, groupedLetters(t, engine, rows));
        };
        const auto takeRows = [&](const QString &rows) {
            const QString g = groupedLetters(t, engine, rows);
            const QString match = QStringLiteral("k.字 = d.字 AND k.类别 = d.类别 AND k.无类别 = d.无类别");
            return QStringLiteral("PERFORM 1 FROM %1 k JOIN (%2) d ON %3 ORDER BY k.类别, k.无类别, k.字 FOR UPDATE OF k;\n"
                                  "        UPDATE %1 k SET 件数 = k.件数 - d.n FROM (%2) d WHERE %3;\n"
                                  "        DELETE FROM %1 k WHERE k.件数 <= 0;")
                .arg(counts, g, match);
        };
        return {
            QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$\n"
                           "BEGIN\n"
                           "    IF TG_OP = 'INSERT' THEN\n        %2\n"
                           "    ELSIF TG_OP = 'DELETE' THEN\n        %3\n"
                           "    ELSIF EXISTS %4 OR EXISTS %5 THEN\n        %6\n        %7\n"
                           "    END IF;\n"
                           "    RETURN NULL;\n"
                           "END\n"
                           "$$ LANGUAGE plpgsql")
                .arg(fn, addRows(QStringLiteral("new_rows")), takeRows(QStringLiteral("old_rows")),
                     changed(QStringLiteral("old_rows"), QStringLiteral("new_rows")),
                     changed(QStringLiteral("new_rows"), QStringLiteral("old_rows")),
                     takeRows(changed(QStringLiteral("old_rows"), QStringLiteral("new_rows"))),
                     addRows(changed(QStringLiteral("new_rows"), QStringLiteral("old_rows")))),
            QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION %3()")
                .arg(counts, table, fn),
            QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION %3()")
                .arg(counts, table, fn),
            QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE ON %2 REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows "
                           "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
                .arg(counts, table, fn),
            fill,
        };
    }
    return {
        QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN %3 END").arg(counts, table, add(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN %3 END").arg(counts, table, take(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %3 ON %2 BEGIN %4 %5 END")
            .arg(counts, table, watched.join(QStringLiteral(", ")), take(QStringLiteral("old")), add(QStringLiteral("new"))),
        fill,
    };
}

// PostgreSQL: a trigger function of the body given, returning nothing.
QString pgTriggerFunction(const QString &name, const QString &body)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$\n"
                          "BEGIN\n"
                          "%2\n"
                          "    RETURN NULL;\n"
                          "END\n"
                          "$$ LANGUAGE plpgsql")
        .arg(name, body);
}

// PostgreSQL: a trigger run once per statement (INSERT, DELETE or UPDATE)
// with the statement's rows as new_rows and old_rows.
QString pgStatementTrigger(const QString &name, const QString &event, const QString &table, const QString &function)
{
    const QString rows = event == QLatin1String("INSERT")   ? QStringLiteral("NEW TABLE AS new_rows")
                         : event == QLatin1String("DELETE") ? QStringLiteral("OLD TABLE AS old_rows")
                                                            : QStringLiteral("OLD TABLE AS old_rows NEW TABLE AS new_rows");
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT EXECUTE FUNCTION %5()")
        .arg(name, event, table, rows, function);
}

// A stock row's value at its price, rounded to four places half away from
// zero as the lists show it, in ten-thousandths: PostgreSQL rounds the
// exact product; SQLite holds the figures as binary floats, so both are
// made whole ten-thousandths first, and the price is split in two so that
// no product of integers overflows.
QString rowValueUnits(DbEngine engine, const QString &quantity, const QString &price)
{
    if (engine == DbEngine::Postgres)
        return QStringLiteral("CAST(round(%1 * %2, 4) * 10000 AS bigint)").arg(quantity, price);
    const QString q = QStringLiteral("CAST(round(%1 * 10000) AS integer)").arg(quantity);
    const QString p = QStringLiteral("CAST(round(%1 * 10000) AS integer)").arg(price);
    // q * p = q * (p / 10000) * 10000 + q * (p % 10000); both parts have the
    // product's sign, so the rounding is the lower part's.
    const QString low = QStringLiteral("(%1 * (%2 % 10000))").arg(q, p);
    return QStringLiteral("(%1 * (%2 / 10000) + CASE WHEN %3 >= 0 THEN (%3 + 5000) / 10000 ELSE -((5000 - %3) / 10000) END)")
        .arg(q, p, low);
}

// A quantity in ten-thousandths.
QString quantityUnits(DbEngine engine, const QString &quantity)
{
    return engine == DbEngine::Postgres ? QStringLiteral("CAST(%1 * 10000 AS bigint)").arg(quantity)
                                        : QStringLiteral("CAST(round(%1 * 10000) AS integer)").arg(quantity);
}

// keeps stock value: what stock rows add to the figures per warehouse.
// `rows` yields 仓库编号, 数量, the sign s (1 added, -1 taken back), n (1: the
// stock row itself changed, 0: only its product), the price p (null: no
// value), and of the product the row is valued with u (1: in use, 停用=0)
// and m (1: it has a name); grouped per warehouse, rows of no change left
// out. The rows of products in use count on every side, as the product
// stood on that side: a product put out of use takes its rows back.
QString stockValueChanges(DbEngine engine, const QString &table, const QString &rows)
{
    return QStringLiteral(
               "INSERT INTO %1 (仓库编号, 行数, 库存量, 库存金额, 仓库异常, 异常金额, 在用行数, 在用品种, 在用金额, "
               "在用数量万分, 在用行金额万分) "
               "SELECT 仓库编号, sum(n), sum(q), sum(v), sum(bn), sum(bv), sum(un), sum(um), sum(uv), sum(uq), sum(ur) FROM ("
               "SELECT r.仓库编号, r.s * r.n AS n, r.s * r.n * coalesce(r.数量, 0) AS q, "
               "r.s * coalesce(r.数量 * r.p, 0) AS v, "
               "r.s * r.n * CASE WHEN r.数量 < 0 THEN 1 ELSE 0 END AS bn, "
               "r.s * coalesce(CASE WHEN r.数量 < 0 THEN r.数量 * r.p END, 0) AS bv, "
               "r.s * r.u * CASE WHEN r.数量 <> 0 THEN 1 ELSE 0 END AS un, "
               "r.s * r.u * r.m * CASE WHEN r.数量 <> 0 THEN 1 ELSE 0 END AS um, "
               "r.s * r.u * coalesce(r.数量 * r.p, 0) AS uv, "
               "r.s * r.u * coalesce(%3, 0) AS uq, "
               "r.s * r.u * coalesce(%4, 0) AS ur FROM (%2) r) c "
               "GROUP BY 仓库编号 HAVING sum(n) <> 0 OR sum(q) <> 0 OR sum(v) <> 0 OR sum(bn) <> 0 OR sum(bv) <> 0 "
               "OR sum(un) <> 0 OR sum(um) <> 0 OR sum(uv) <> 0 OR sum(uq) <> 0 OR sum(ur) <> 0")
        .arg(table, rows, quantityUnits(engine, QStringLiteral("r.数量")),
             rowValueUnits(engine, QStringLiteral("r.数量"), QStringLiteral("coalesce(r.p, 0)")));
}

// The in-use and named flags (u, m) of the product row given.
QString productFlags(const QString &product)
{
    return QStringLiteral("CASE WHEN %1.停用 = 0 THEN 1 ELSE 0 END AS u, CASE WHEN %1.品名 IS NULL THEN 0 ELSE 1 END AS m")
        .arg(product);
}

// The figures from the stock rows as they stand, into an empty table.
QString stockValueFill(DbEngine engine, const QString &table)
{
    return stockValueChanges(engine, table, QStringLiteral("SELECT k.仓库编号, k.数量, 1 AS s, 1 AS n, p.平均价 AS p, %1 FROM 仓库库存 k "
                                                   "LEFT JOIN 商品资料 p ON p.商品编号 = k.商品编号")
                                        .arg(productFlags(QStringLiteral("p"))));
}

// keeps stock value: triggers add a row of changes for every change to a
// stock row and to a product's 平均价 (or key), in the writing transaction.
// PostgreSQL: per statement over the transition tables, except a product's
// price changed (per row, only the rows whose price or key changed). The
// product rows a stock change values its rows at are locked first, and the
// stock rows a price change values, so a price and a quantity changed at
// once by two workstations are each valued at the other's committed figure
// (or the two wait for each other), never both at the figure before.
QStringList stockValueDdl(const Table &t, DbEngine engine)
{
    if (!t.keepsStockValue)
        return {};
    const QString kept = asciiLower(t.name);
    // The stock rows of one side of a change, each with its product's price.
    const auto stockSide = [](const QString &rows, int sign) {
        return QStringLiteral("SELECT r.仓库编号, r.数量, %1 AS s, 1 AS n, p.平均价 AS p, %3 FROM %2 r "
                              "LEFT JOIN 商品资料 p ON p.商品编号 = r.商品编号")
            .arg(sign)
            .arg(rows, productFlags(QStringLiteral("p")));
    };
    // A product's stock rows valued at its price on one side (no count:
    // they are the same rows before and after).
    const auto priceSide = [](const QString &row, int sign) {
        return QStringLiteral("SELECT k.仓库编号, k.数量, %1 AS s, 0 AS n, %2.平均价 AS p, %3 FROM 仓库库存 k "
                              "WHERE k.商品编号 = %2.商品编号")
            .arg(sign)
            .arg(row, productFlags(row));
    };
    const QString union_ = QStringLiteral(" UNION ALL ");
    if (engine == DbEngine::Postgres) {
        const QString stockFn = kept + QStringLiteral("_stock");
        const QString priceFn = kept + QStringLiteral("_price");
        const QString productsFn = kept + QStringLiteral("_products");
        // The stock rows of the products a statement made or deleted.
        const auto productsSide = [](const QString &rows, int sign) {
            return QStringLiteral("SELECT k.仓库编号, k.数量, %1 AS s, 0 AS n, r.平均价 AS p, %3 FROM %2 r "
                                  "JOIN 仓库库存 k ON k.商品编号 = r.商品编号")
                .arg(sign)
                .arg(rows, productFlags(QStringLiteral("r")));
        };
        const auto lockStockOf = [](const QString &rows) {
            return QStringLiteral("PERFORM 1 FROM 仓库库存 k WHERE k.商品编号 IN (SELECT 商品编号 FROM %1) "
                                  "ORDER BY k.商品编号, k.仓库编号 FOR SHARE;")
                .arg(rows);
        };
        const auto lockProducts = [](const QString &rows) {
            return QStringLiteral("PERFORM 1 FROM 商品资料 p WHERE p.商品编号 IN (SELECT 商品编号 FROM %1) "
                                  "ORDER BY p.商品编号 FOR SHARE;")
                .arg(rows);
        };
        const auto lockStock = [](const QString &row) {
            return QStringLiteral("PERFORM 1 FROM 仓库库存 k WHERE k.商品编号 = %1.商品编号 ORDER BY k.商品编号, k.仓库编号 FOR SHARE;")
                .arg(row);
        };
        const QString table = QStringLiteral("仓库库存");
        const QString products = QStringLiteral("商品资料");
        return {
            pgTriggerFunction(stockFn,
                              QStringLiteral("    IF TG_OP = 'INSERT' THEN\n        %1\n        %2;\n"
                                             "    ELSIF TG_OP = 'DELETE' THEN\n        %3\n        %4;\n"
                                             "    ELSE\n        %1\n        %3\n        %5;\n"
                                             "    END IF;")
                                  .arg(lockProducts(QStringLiteral("new_rows")),
                                       stockValueChanges(engine, kept, stockSide(QStringLiteral("new_rows"), 1)),
                                       lockProducts(QStringLiteral("old_rows")),
                                       stockValueChanges(engine, kept, stockSide(QStringLiteral("old_rows"), -1)),
                                       stockValueChanges(engine, kept, stockSide(QStringLiteral("new_rows"), 1) + union_ +
                                                                   stockSide(QStringLiteral("old_rows"), -1)))),
            pgStatementTrigger(kept + QStringLiteral("_ai"), QStringLiteral("INSERT"), table, stockFn),
            pgStatementTrigger(kept + QStringLiteral("_ad"), QStringLiteral("DELETE"), table, stockFn),
            pgStatementTrigger(kept + QStringLiteral("_au"), QStringLiteral("UPDATE"), table, stockFn),
            // A price changed: per row, only where it did.
            pgTriggerFunction(priceFn, QStringLiteral("    %1\n    %2\n    %3;")
                                           .arg(lockStock(QStringLiteral("OLD")), lockStock(QStringLiteral("NEW")),
                                                stockValueChanges(engine, kept, priceSide(QStringLiteral("OLD"), -1) + union_ +
                                                                            priceSide(QStringLiteral("NEW"), 1)))),
            QStringLiteral("CREATE TRIGGER %1_pu AFTER UPDATE OF 平均价, 商品编号, 停用, 品名 ON 商品资料 FOR EACH ROW "
                           "WHEN (OLD.平均价 IS DISTINCT FROM NEW.平均价 OR OLD.商品编号 IS DISTINCT FROM NEW.商品编号 "
                           "OR OLD.停用 IS DISTINCT FROM NEW.停用 OR (OLD.品名 IS NULL) <> (NEW.品名 IS NULL)) "
                           "EXECUTE FUNCTION %2()")
                .arg(kept, priceFn),
            // Products made or deleted: per statement, a load of many in one go.
            pgTriggerFunction(productsFn,
                              QStringLiteral("    IF TG_OP = 'INSERT' THEN\n        %1\n        %2;\n"
                                             "    ELSE\n        %3\n        %4;\n"
                                             "    END IF;")
                                  .arg(lockStockOf(QStringLiteral("new_rows")),
                                       stockValueChanges(engine, kept, productsSide(QStringLiteral("new_rows"), 1)),
                                       lockStockOf(QStringLiteral("old_rows")),
                                       stockValueChanges(engine, kept, productsSide(QStringLiteral("old_rows"), -1)))),
            pgStatementTrigger(kept + QStringLiteral("_pi"), QStringLiteral("INSERT"), products, productsFn),
            pgStatementTrigger(kept + QStringLiteral("_pd"), QStringLiteral("DELETE"), products, productsFn),
            stockValueFill(engine, kept),
        };
    }
    const auto one = [](const QString &row, int sign) {
        return QStringLiteral("SELECT %1.仓库编号, %1.数量, %2 AS s, 1 AS n, p.平均价 AS p, %3 FROM (SELECT 1) o "
                              "LEFT JOIN 商品资料 p ON p.商品编号 = %1.商品编号")
            .arg(row)
            .arg(sign)
            .arg(productFlags(QStringLiteral("p")));
    };
    return {
        QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON 仓库库存 BEGIN %2; END")
            .arg(kept, stockValueChanges(engine, kept, one(QStringLiteral("new"), 1))),
        QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON 仓库库存 BEGIN %2; END")
            .arg(kept, stockValueChanges(engine, kept, one(QStringLiteral("old"), -1))),
        QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF 数量, 商品编号, 仓库编号 ON 仓库库存 BEGIN %2; END")
            .arg(kept, stockValueChanges(engine, kept, one(QStringLiteral("new"), 1) + union_ + one(QStringLiteral("old"), -1))),
        QStringLiteral("CREATE TRIGGER %1_pi AFTER INSERT ON 商品资料 BEGIN %2; END")
            .arg(kept, stockValueChanges(engine, kept, priceSide(QStringLiteral("new"), 1))),
        QStringLiteral("CREATE TRIGGER %1_pd AFTER DELETE ON 商品资料 BEGIN %2; END")
            .arg(kept, stockValueChanges(engine, kept, priceSide(QStringLiteral("old"), -1))),
        QStringLiteral("CREATE TRIGGER %1_pu AFTER UPDATE OF 平均价, 商品编号, 停用, 品名 ON 商品资料 "
                       "WHEN old.平均价 IS NOT new.平均价 OR old.商品编号 IS NOT new.商品编号 OR old.停用 IS NOT new.停用 "
                       "OR (old.品名 IS NULL) <> (new.品名 IS NULL) BEGIN %2; END")
            .arg(kept, stockValueChanges(engine, kept, priceSide(QStringLiteral("new"), 1) + union_ +
                                                   priceSide(QStringLiteral("old"), -1))),
        stockValueFill(engine, kept),
    };
}

// PostgreSQL's counterparts of what SQLite does by itself: year(), month()
// and day() (SQLite gets them from the connection), and keys that the
// database numbers while the program may also give them (SQLite's INTEGER
// PRIMARY KEY): an identity column whose sequence an explicit key moves on.
QStringList pgFunctions()
{
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION year(timestamp) RETURNS integer AS $$ SELECT CAST(EXTRACT(YEAR FROM $1) AS integer) $$ LANGUAGE sql IMMUTABLE"),
        QStringLiteral("CREATE OR REPLACE FUNCTION month(timestamp) RETURNS integer AS $$ SELECT CAST(EXTRACT(MONTH FROM $1) AS integer) $$ LANGUAGE sql IMMUTABLE"),
        QStringLiteral("CREATE OR REPLACE FUNCTION day(timestamp) RETURNS integer AS $$ SELECT CAST(EXTRACT(DAY FROM $1) AS integer) $$ LANGUAGE sql IMMUTABLE"),
        QStringLiteral("CREATE OR REPLACE FUNCTION tavk_key_ahead() RETURNS trigger AS $$\n"
                       "DECLARE\n"
                       "    k text := TG_ARGV[0];\n"
                       "    v bigint := (to_jsonb(NEW) ->> k)::bigint;\n"
                       "    s text := pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), k);\n"
                       "    last bigint;\n"
                       "BEGIN\n"
                       "    EXECUTE 'SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM ' || s INTO last;\n"
                       "    IF v IS NOT NULL AND v > last THEN\n"
                       "        PERFORM setval(s, v);\n"
                       "    END IF;\n"
                       "    RETURN NEW;\n"
                       "END\n"
                       "$$ LANGUAGE plpgsql"),
    };
}

QString rowValue(const Column &c, const QString &cell, const QString &table)
{
    if (cell == QLatin1String("null"))
        return QStringLiteral("NULL");
    switch (c.kind) {
    case Kind::Text:
    case Kind::Memo:
        return literal(cell);
    case Kind::DateTime:
        if (cell == QLatin1String("today"))
            return literal(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        return literal(cell);
    case Kind::Blob:
        break;
    default: {
        bool ok = false;
        cell.toDouble(&ok);
        if (ok)
            return cell;
        break;
    }
    }
    throw std::runtime_error(QStringLiteral("tavk.schema: bad value \"%1\" for %2.%3").arg(cell, table, c.name).toStdString());
}

}  // namespace

QStringList ddl(DbEngine engine, Target target)
{
    const Source &src = source();
    QStringList out;
    for (const Table &t : src.tables)
        if (inTarget(t, target))
            out << tableDdl(t, engine);
    if (engine == DbEngine::Postgres) {
        out << pgFunctions();
        for (const Table &t : src.tables) {
            if (!inTarget(t, target))
                continue;
            for (const Column &c : t.columns)
                if (c.autoKey)
                    out << QStringLiteral("CREATE TRIGGER tavk_key_ahead BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION tavk_key_ahead('%2')")
                               .arg(asciiLower(t.name), asciiLower(c.name));
        }
    }
    // Views and search indexes serve the main database only; the local
    // file holds no document.
    if (target == Target::Main) {
        for (const Table &t : src.tables)
            if (t.inMain)
                out << searchIndexDdl(t, engine) << letterCountsDdl(t, engine) << stockValueDdl(t, engine);
    }
    if (target == Target::Main)
        for (const View &v : src.views)
            out << QStringLiteral("CREATE VIEW ") + asciiLower(v.name) + QStringLiteral(" AS\n") + asciiLowerSql(v.sql);
    return out;
}

QStringList systemRows(DbEngine engine, Target target)
{
    const Source &src = source();
    QStringList out;
    for (const RowSet &r : src.rowSets) {
        const Table *t = src.table(r.table);
        if (!inTarget(*t, target))
            continue;
        QStringList cols;
        for (const QString &c : r.columns)
            cols << asciiLower(c);
        for (const QStringList &row : r.rows) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i)
                values << rowValue(*t->column(r.columns[i]), row[i], t->name);
            out << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(asciiLower(t->name), cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        }
        // An identity column does not see explicit values: move it past them.
        if (engine == DbEngine::Postgres) {
            for (const Column &c : t->columns) {
                if (c.kind == Kind::Counter && r.columns.contains(c.name, Qt::CaseInsensitive)) {
                    out << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT max(%2) FROM %1))")
                               .arg(asciiLower(t->name), asciiLower(c.name));
                }
            }
        }
    }
    return out;
}

int recountLetters(Db &db)
{
    const Source &src = source();
    Transaction tx(db);
    int rows = 0;
    for (const Table &t : src.tables) {
        if (t.letterColumns.isEmpty() || !t.inMain)
            continue;
        const Table *counts = src.table(t.letterTable);
        if (!counts)
            throw std::runtime_error(QStringLiteral("tavk.schema: no table %1").arg(t.letterTable).toStdString());
        const QString name = asciiLower(counts->name);
        if (db.tableExists(name)) {
            db.exec(QStringLiteral("DELETE FROM ") + name);
            db.exec(letterCountsFill(t, db.engine()));
        } else {
            // A file made before the counts were kept: the table and its
            // triggers, which fill it.
            for (const QString &s : tableDdl(*counts, db.engine()) + letterCountsDdl(t, db.engine()))
                db.exec(s);
        }
        rows += db.scalar(QStringLiteral("SELECT count(*) FROM ") + name).toInt();
    }
    tx.commit();
    return rows;
}

int rebuildStockValue(Db &db)
{
    const Source &src = source();
    Transaction tx(db);
    int rows = 0;
    for (const Table &t : src.tables) {
        if (!t.keepsStockValue)
            continue;
        const QString name = asciiLower(t.name);
        // Made anew with its triggers, which fill it: a file made before
        // the value was kept has neither, one made before the rows in use
        // were kept has the table without them and triggers that do not
        // write them.
        for (const char *trigger : {"_ai", "_ad", "_au", "_pi", "_pd", "_pu"}) {
            const QString on = QLatin1String(trigger).startsWith(QLatin1String("_p")) ? QStringLiteral("商品资料")
                                                                                      : QStringLiteral("仓库库存");
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1%2%3")
                        .arg(name, QLatin1String(trigger), db.isPostgres() ? QStringLiteral(" ON ") + on : QString()));
        }
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + name);
        for (const QString &s : tableDdl(t, db.engine()) + stockValueDdl(t, db.engine()))
            db.exec(s);
        rows += db.scalar(QStringLiteral("SELECT count(*) FROM ") + name).toInt();
    }
    tx.commit();
    return rows;
}

QStringList addMissingIndexes(Db &db)
{
    // Unique indexes could refuse the rows already there, and the search
    // indexes need more than one statement: only plain ones are made, and
    // the unique ones of a table's key alone, which refuse nothing.
    static const QRegularExpression plain(QStringLiteral("^CREATE (UNIQUE )?INDEX (\\S+) ON (\\S+) \\("));
    QSet<QString> keyIndexes;
    for (const Table &t : source().tables)
        for (const QString &key : t.sqliteKeyIndexes)
            keyIndexes << sqliteKeyIndexName(t, key);
    Transaction tx(db);
    QStringList made;
    for (const QString &s : ddl(db.engine(), Target::Main)) {
        const QRegularExpressionMatch m = plain.match(s);
        if (!m.hasMatch() || !db.tableExists(m.captured(3)))
            continue;
        if (!m.captured(1).isEmpty() && !keyIndexes.contains(m.captured(2)))
            continue;
        const DbParamList name = {{QStringLiteral("a"), m.captured(2)}};
        const bool present =
            db.isSqlite()
                ? db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=:a"), name).toInt() > 0
                : db.scalar(QStringLiteral("SELECT CASE WHEN to_regclass(:a) IS NULL THEN 0 ELSE 1 END"), name).toInt() > 0;
        if (present)
            continue;
        db.exec(s);
        made << m.captured(2);
    }
    tx.commit();
    return made;
}

void create(Db &db, Target target)
{
    Transaction tx(db);
    const QStringList statements = ddl(db.engine(), target) + systemRows(db.engine(), target);
    for (const QString &s : statements)
        db.exec(s);
    tx.commit();
}

}  // namespace tavk::schema
