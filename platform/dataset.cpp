/*
 * Holds the rows of a query or of an in-memory table, with one current record, calculated and
 * lookup fields, a filter, and inserts, updates and deletes written back to the database. m_rows
 * owns the rows, m_view points to those in sight, and m_cur is an index into m_view, -1 when there
 * is no record. Opening finds the fields, loads and calculates the rows and builds the view;
 * moving, refreshing or filtering first goes through checkBrowseMode, which posts or cancels a
 * running edit. Immediate mode writes at post and remove, while batch mode marks rows and keeps
 * their original values until applyUpdates. Row signals are held back between disableControls and
 * enableControls and become one reset.
 */
#include "platform/dataset.h"

#include "platform/release_elsewhere.h"
#include "platform/dataset_filter.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace tavk {

namespace {

// QVariant::toString()/toDouble() on a Money value, for code that reads
// value() directly.
void registerMoneyConversions()
{
    // A static initialised by a lambda runs once per process, so both constructors can call this
    // for every dataset.
    static const bool done = [] {
        const QMetaType from = QMetaType::fromType<Money>();
        // Qt refuses a second converter for the same pair of types, so each pair is looked up
        // before it is registered.
        if (!QMetaType::hasRegisteredConverterFunction(from, QMetaType::fromType<QString>()))
            QMetaType::registerConverter<Money, QString>([](const Money &m) { return m.toPlainString(); });
        if (!QMetaType::hasRegisteredConverterFunction(from, QMetaType::fromType<double>()))
            QMetaType::registerConverter<Money, double>([](const Money &m) { return m.toDouble(); });
        return true;
    }();
    Q_UNUSED(done);
}

// Floating columns become Money so that amounts are kept as decimals. An invalid meta type, which
// detectTypes passes when the result has fewer types than columns, ends up as String.
FieldType typeFromMeta(QMetaType t)
{
    if (values::isIntegerType(t))
        return FieldType::Integer;
    if (values::isFloatType(t))
        return FieldType::Money;
    switch (t.id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FieldType::Integer;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// A column type word as SQLite keeps it ("numeric(19,4)", "smallint",
// "timestamp", "varchar(20)").
std::optional<FieldType> typeFromDeclared(const QString &declared)
{
    const QString t = declared.trimmed().toLower();
    // An undeclared column gives no type at all, so detectTypes keeps what it judged from the
    // values.
    if (t.isEmpty())
        return std::nullopt;
    // A search inside the word takes smallint, bigint and integer alike.
    if (t.contains(QLatin1String("int")))
        return FieldType::Integer;
    if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("real"))
        || t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("float")) || t.startsWith(QLatin1String("money")))
        return FieldType::Money;
    if (t.startsWith(QLatin1String("timestamp")) || t.startsWith(QLatin1String("datetime")))
        return FieldType::DateTime;
    if (t == QLatin1String("date"))
        return FieldType::Date;
    if (t.startsWith(QLatin1String("blob")) || t.startsWith(QLatin1String("bytea")))
        return FieldType::Blob;
    if (t.startsWith(QLatin1String("bool")))
        return FieldType::Boolean;
    return FieldType::String;
}

// Decides in writeUpdate whether a column has changed. Two nulls are the same, and a null differs
// from a value that is not null.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool na = values::isNull(a), nb = values::isNull(b);
    if (na || nb)
        return na == nb;
    // Binary data is compared byte by byte instead of going through values::compare.
    if (a.metaType().id() == QMetaType::QByteArray || b.metaType().id() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return values::compare(a, b) == 0;
}

}  // namespace

// ---------------------------------------------------------------- Field

QString Field::name() const { return isValid() ? m_ds->m_fields[m_index].name : QString(); }
// An invalid Field, as findField returns for an unknown name, answers reads with defaults: String,
// Data and a null value. Writing to it throws.
FieldType Field::type() const { return isValid() ? m_ds->m_fields[m_index].type : FieldType::String; }
FieldKind Field::kind() const { return isValid() ? m_ds->m_fields[m_index].kind : FieldKind::Data; }

QVariant Field::value() const
{
    if (!isValid())
        return QVariant();
    // Goes through activeValue, so inside a calcFields handler this reads the row being calculated
    // and not the current record.
    return m_ds->activeValue(m_index);
}

bool Field::isNull() const { return values::isNull(value()); }

QString Field::asString() const { return values::toText(value()); }

// Narrows from 64 bits; use asLongLong for a field whose values can pass the range of int.
int Field::asInt() const { return int(asLongLong()); }

qlonglong Field::asLongLong() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return v.toLongLong();
    default:
        break;
    }
    // Rounds to whole units before dividing: 2.60 becomes 3.00, and its raw count over Scale gives
    // 3, where dividing at once would cut it to 2. Null and text that is no number give 0.
    if (auto m = values::toNumber(v))
        return m->rounded(0).raw() / Money::Scale;
    return 0;
}

Money Field::asMoney() const
{
    if (auto m = values::toNumber(value()))
        return *m;
    return Money();
}

// A number is true when it is not zero, so -1 is true as well. What does not read as a number is
// true when its text is "true" in any case; null is false.
bool Field::asBool() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return false;
    if (auto m = values::toNumber(v))
        return !m->isZero();
    return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A null or a value that cannot be read as a time gives a null QDate, which callers test with
// isNull or isValid.
QDate Field::asDate() const
{
    auto dt = values::toDateTime(value());
    return dt ? dt->date() : QDate();
}

QDateTime Field::asDateTime() const
{
    auto dt = values::toDateTime(value());
    return dt ? *dt : QDateTime();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    return values::isNull(v) ? QByteArray() : v.toByteArray();
}

// Const because the handle stays the same; the dataset behind it changes and may enter edit state.
void Field::setValue(const QVariant &v) const
{
    if (!isValid())
        throw DataSetError(QStringLiteral("字段无效"));
    m_ds->setFieldValue(m_index, v);
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet(QObject *parent) : QObject(parent) { registerMoneyConversions(); }

DataSet::DataSet(DbPtr db, QObject *parent) : QObject(parent), m_db(std::move(db)) { registerMoneyConversions(); }

// Cuts the lookup connections while the members still exist. QObject drops connections itself, but
// after the members are destroyed, and lookupChanged reads them.
DataSet::~DataSet()
{
    for (const auto &c : m_lookupConnections)
        disconnect(c);
}

QString DataSet::displayName() const
{
    return objectName().isEmpty() ? QStringLiteral("(未命名)") : objectName();
}

void DataSet::requireOpen() const
{
    if (m_state == Inactive)
        throw DataSetError(QStringLiteral("数据集“%1”没有打开").arg(displayName()));
}

// Signals on a real change of state. openFrom, close and the insert branch of cancel set m_state
// directly instead, because they must finish with the rows before they emit stateChanged.
void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged();
}

// Closing drops the rows, so batch changes that are not yet applied block the call. The new
// database may define the table differently, so its columns are read again; loadTableColumns
// empties the old lists itself.
void DataSet::setDb(DbPtr db)
{
    if (hasPendingUpdates())
        throw DataSetError(QStringLiteral("数据集“%1”还有未提交的修改，不能更换连接").arg(displayName()));
    close();
    m_db = std::move(db);
    m_tableColumnsLoaded = false;
}

// Statuses and original values have a meaning in batch mode that the other modes do not share, so
// a change of mode starts from a closed dataset.
void DataSet::setMode(UpdateMode mode)
{
    if (mode == m_mode)
        return;
    if (hasPendingUpdates())
        throw DataSetError(QStringLiteral("数据集“%1”还有未提交的修改，不能更换模式").arg(displayName()));
    close();
    m_mode = mode;
}

// The same text leaves an open dataset alone. A new text closes it and is used at the next open.
void DataSet::setSql(const QString &sql)
{
    if (sql == m_sql)
        return;
    close();
    m_sql = sql;
}

// Names are matched exactly, case included. An open dataset keeps its rows; the new value counts
// at the next open or refresh.
void DataSet::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : m_params) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    m_params.append({name, value});
}

// Columns, types and defaults belong to the old table. They are read again when opening or writing
// next needs them.
void DataSet::setUpdateTable(const QString &table)
{
    if (table == m_updateTable)
        return;
    m_updateTable = table;
    m_tableColumnsLoaded = false;
    m_tableColumns.clear();
    m_tableTypes.clear();
    m_tableDefaults.clear();
}

// Blank names are dropped, so a trailing separator as in "id;" still gives one key.
void DataSet::setKeyFields(const QStringList &fields)
{
    m_keyFields.clear();
    for (const QString &f : fields)
        if (!f.trimmed().isEmpty())
            m_keyFields << f.trimmed();
}

// Takes semicolons and commas: "a;b, c" becomes a, b and c once the list version has trimmed the
// names.
void DataSet::setKeyFields(const QString &fields)
{
    setKeyFields(fields.split(QRegularExpression(QStringLiteral("[;,]"))));
}

// The column the database numbers itself. Inserts and updates leave it out, a new record gets its
// number from lastInsertId, and it serves as the key when no key fields are set.
void DataSet::setCounterField(const QString &field) { m_counterField = field.trimmed(); }

// ---------------------------------------------------------------- fields

void DataSet::addField(const QString &name, FieldType type)
{
    // Rows keep their values by field position, so fields cannot be added while rows exist. The
    // declaration takes part in the next open.
    if (isOpen())
        throw DataSetError(QStringLiteral("数据集“%1”打开时不能增加字段").arg(displayName()));
    FieldInfo f;
    f.name = name;
    f.type = type;
    m_declared << f;
}

// The value comes from calcFields handlers, which calculate calls for one row at a time; outside
// them setFieldValue refuses to write it.
void DataSet::addCalculatedField(const QString &name, FieldType type)
{
    if (isOpen())
        throw DataSetError(QStringLiteral("数据集“%1”打开时不能增加字段").arg(displayName()));
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.kind = FieldKind::Calculated;
    m_declared << f;
}

// The value is found by looking for keyField's value in lookupKeyField of the other dataset and
// taking lookupResultField from that row. keyField is checked at open, the other two names at the
// first lookup, so lookupDataSet may still be closed when this is called.
void DataSet::addLookupField(const QString &name, FieldType type, const QString &keyField, DataSet *lookupDataSet,
                             const QString &lookupKeyField, const QString &lookupResultField)
{
    if (isOpen())
        throw DataSetError(QStringLiteral("数据集“%1”打开时不能增加字段").arg(displayName()));
    if (!lookupDataSet)
        throw DataSetError(QStringLiteral("查找字段“%1”没有指定查找数据集").arg(name));
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.kind = FieldKind::Lookup;
    f.keyField = keyField;
    f.lookupDataSet = lookupDataSet;
    f.lookupKeyField = lookupKeyField;
    f.lookupResultField = lookupResultField;
    m_declared << f;
}

void DataSet::clearFields()
{
    if (isOpen())
        throw DataSetError(QStringLiteral("数据集“%1”打开时不能清除字段").arg(displayName()));
    m_declared.clear();
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f.name;
    return out;
}

int DataSet::fieldIndex(const QString &name) const
{
    // Screens ask by name on every read and write: remembered per spelling
    // asked, so the case-insensitive search runs once per name.
    auto hit = m_fieldLookup.constFind(name);
    if (hit != m_fieldLookup.constEnd())
        return *hit;
    const QString n = name.trimmed();
    int found = -1;
    // The first match wins. When a join returns two columns of one name, the name means the first,
    // and writeInsert and writeUpdate use this to skip the second.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(n, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    // Misses are kept too, as -1, so the cache must be cleared whenever m_fields changes, or a
    // field added later would stay unknown.
    m_fieldLookup.insert(name, found);
    return found;
}

// For optional fields: an unknown name gives an invalid Field where fieldByName throws.
Field DataSet::findField(const QString &name)
{
    int i = fieldIndex(name);
    return i < 0 ? Field() : Field(this, i);
}

Field DataSet::fieldByName(const QString &name)
{
    int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(QStringLiteral("数据集“%1”中没有字段“%2”").arg(displayName(), name));
    return Field(this, i);
}

Field DataSet::field(int index)
{
    // The message counts from 1, so index 0 is reported as field 1.
    if (index < 0 || index >= m_fields.size())
        throw DataSetError(QStringLiteral("数据集“%1”中没有第 %2 个字段").arg(displayName()).arg(index + 1));
    return Field(this, index);
}

QVariant DataSet::value(const QString &name) const
{
    int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(QStringLiteral("数据集“%1”中没有字段“%2”").arg(displayName(), name));
    return activeValue(i);
}

void DataSet::setValue(const QString &name, const QVariant &value) { fieldByName(name).setValue(value); }

// While calcFields runs, the row being calculated stands in for the current one, so handlers can
// use the ordinary read and write methods on any row without moving the cursor.
DataSet::Row *DataSet::activeRow() const
{
    if (m_calcRow)
        return m_calcRow;
    if (m_cur >= 0 && m_cur < m_view.size())
        return m_view[m_cur];
    return nullptr;
}

QVariant DataSet::activeValue(int field) const
{
    // A change in a lookup dataset marks calculated values stale, and they are brought up to date
    // here, at the first read.
    ensureCalculated();
    const Row *row = activeRow();
    if (!row || field < 0 || field >= row->values.size())
        return QVariant();
    return row->values[field];
}

// Counts rows in the view, so rows hidden by the filter or deleted in batch mode have no number.
// Positions out of range give an invalid value.
QVariant DataSet::valueAt(int row, int field) const
{
    ensureCalculated();
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_view[row]->values.value(field);
}

void DataSet::setFieldValue(int field, const QVariant &v)
{
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(QStringLiteral("字段无效"));
    const FieldInfo &info = m_fields[field];
    // A calcFields handler writes straight into the row, without entering edit state or sending
    // signals; otherwise calculating would itself open an edit. Data fields are refused for the
    // same reason.
    if (m_calcRow) {
        if (info.kind != FieldKind::Calculated)
            throw DataSetError(QStringLiteral("计算字段事件中只能给计算字段赋值（%1）").arg(info.name));
        m_calcRow->values[field] = values::convertForField(v, info.type, info.name);
        touchRows();
        return;
    }
    requireOpen();
    if (info.kind != FieldKind::Data)
        throw DataSetError(QStringLiteral("字段“%1”是计算或查找字段，不能修改").arg(info.name));
    // Converted before edit is called, so a value that does not fit the field throws while the
    // dataset is still in its former state.
    const QVariant converted = values::convertForField(v, info.type, info.name);
    // On an empty dataset edit appends a record, so the active row has to be fetched after this
    // call.
    if (!isEditing())
        edit();
    Row *row = activeRow();
    if (!row)
        throw DataSetError(QStringLiteral("数据集“%1”没有当前记录").arg(displayName()));
    row->values[field] = converted;
    // Each change to stored values or to the list of rows goes with touchRows, because rowByKey
    // keeps hashes built from them.
    touchRows();
    m_modified = true;
    // Calculated fields are renewed before anyone is told, so views and fieldChanged handlers see
    // a consistent row.
    calculate(*row);
    notifyRowsChanged(m_cur, m_cur);
    Q_EMIT fieldChanged(info.name);
}

// ---------------------------------------------------------------- open / close

namespace {

// A column default the way the catalog shows it ("0", "'x'::character
// varying", "(-1)", "nextval(...)"): constants only, else invalid.
QVariant constantDefault(const QString &text)
{
    QString t = text.trimmed();
    // Peels nested brackets: "((-1))" becomes "-1". An expression such as "(1)+(2)" is left as
    // "1)+(2", which is no number and so gives no default.
    while (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        t = t.mid(1, t.size() - 2).trimmed();
    static const QRegularExpression cast(QStringLiteral("::[A-Za-z ]+(\\([0-9, ]*\\))?$"));
    // Casts can be stacked: "'5'::text::integer" loses "::integer" in the first pass and "::text"
    // in the second, which leaves the quoted 5.
    for (;;) {
        const auto m = cast.match(t);
        if (!m.hasMatch())
            break;
        t.truncate(m.capturedStart());
        t = t.trimmed();
    }
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) {
        // Inside an SQL literal a quote is written twice, so 'it''s' gives it's.
        t = t.mid(1, t.size() - 2);
        t.replace(QStringLiteral("''"), QStringLiteral("'"));
        return t;
    }
    bool ok = false;
    // The double merely tests that the text is a number; the value is made from the text, so no
    // binary rounding gets in. Function calls such as now() fail the test and count as no default.
    t.toDouble(&ok);
    if (ok)
        return Money::fromString(t).toVariant();
    return QVariant();
}

}  // namespace

// Reads the update table's columns once per table and connection. A table that does not exist
// leaves the list empty, which writeInsert and writeUpdate report.
void DataSet::loadTableColumns()
{
    if (m_tableColumnsLoaded || m_updateTable.isEmpty() || !m_db || m_mode == Unconnected)
        return;
    m_tableColumns.clear();
    m_tableTypes.clear();
    m_tableDefaults.clear();
    DbRows r;
    if (m_db->isSqlite()) {
        r = m_db->select(QStringLiteral("select name, type, dflt_value from pragma_table_info(:a)"),
                         {{QStringLiteral("a"), m_updateTable}});
    } else {
        // PostgreSQL folds unquoted names to lower case, so a table created as Orders is listed as
        // orders; both spellings are asked for.
        r = m_db->select(QStringLiteral("select column_name, data_type, column_default from information_schema.columns "
                                        "where table_schema='public' and (table_name=:a or table_name=:b) order by ordinal_position"),
                         {{QStringLiteral("a"), m_updateTable}, {QStringLiteral("b"), m_updateTable.toLower()}});
    }
    for (const auto &row : r.rows) {
        const QString name = row.value(0).toString();
        m_tableColumns << name;
        // The declared types are needed on SQLite alone, where detectTypes sets them against the
        // values.
        if (m_db->isSqlite()) {
            if (auto t = typeFromDeclared(row.value(1).toString()))
                m_tableTypes.insert(name.toLower(), *t);
        }
        const QVariant d = constantDefault(row.value(2).toString());
        if (d.isValid())
            m_tableDefaults.insert(name.toLower(), d);
    }
    // Set last, so that a query that throws is tried again at the next call.
    m_tableColumnsLoaded = true;
}

// Keeps joined and computed columns of the query out of the statements that write to the table.
bool DataSet::belongsToTable(const QString &field) const
{
    return m_tableColumns.contains(field, Qt::CaseInsensitive);
}

// Adds one field for each result column, in the order of the query, so field positions and column
// positions agree for loaded rows.
void DataSet::detectTypes(const DbRows &rows)
{
    const int nc = rows.columns.size();
    for (int c = 0; c < nc; ++c) {
        FieldInfo f;
        f.name = rows.columns[c];
        const QMetaType meta = c < rows.types.size() ? rows.types[c] : QMetaType();
        f.type = typeFromMeta(meta);
        if (m_db && m_db->isSqlite() && f.type != FieldType::Money && f.type != FieldType::Blob) {
            // SQLite declares most columns as text ("smallint", "timestamp",
            // expressions): judge by the values, then by the table's own
            // declaration when the column is one of the update table's.
            bool anyText = false, anyDouble = false, anyInt = false, anyBlob = false;
            for (const auto &row : rows.rows) {
                const QVariant &v = row[c];
                if (values::isNull(v))
                    continue;
                switch (v.metaType().id()) {
                case QMetaType::Double:
                case QMetaType::Float:
                    anyDouble = true;
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                    anyInt = true;
                    break;
                case QMetaType::QByteArray:
                    anyBlob = true;
                    break;
                default:
                    anyText = true;
                }
                // Text outranks the other kinds, so the scan can stop. Without text the remaining
                // rows still count: 1 followed by 2.5 makes the column Money, not Integer.
                if (anyText)
                    break;
            }
            if (anyText)
                f.type = FieldType::String;
            else if (anyBlob)
                f.type = FieldType::Blob;
            else if (anyDouble)
                f.type = FieldType::Money;
            else if (anyInt)
                f.type = FieldType::Integer;
            else
                f.type = FieldType::String;
            // The declaration refines a weak judgement but does not overrule a firm one. A
            // numeric(19,4) column holding just 0 and 5 looks like Integer and becomes Money; a
            // timestamp column stored as text, or one with nothing but nulls, looks like String
            // and becomes DateTime.
            auto declared = m_tableTypes.constFind(f.name.toLower());
            if (declared != m_tableTypes.constEnd()) {
                const FieldType d = *declared;
                if (f.type == FieldType::String || (f.type == FieldType::Integer && d == FieldType::Money))
                    f.type = d;
            }
        }
        m_fields << f;
        m_fieldLookup.clear();
    }
}

namespace {

// The value as a dataset keeps it in a column of that type.
void convertValue(QVariant &v, FieldType type)
{
    // Typed nulls become a plain invalid QVariant, so rows hold one form of null whatever the
    // driver returned.
    if (values::isNull(v)) {
        v = QVariant();
        return;
    }
    switch (type) {
    case FieldType::Money:
        v = values::toNumber(v).value_or(Money()).toVariant();
        break;
    case FieldType::Integer:
        // One integer type on both engines (PostgreSQL int4 reads as int).
        if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::Short)
            v = v.toLongLong();
        break;
    case FieldType::DateTime:
    case FieldType::Date:
        // SQLite returns dates as text. Text that cannot be parsed stays as it is.
        if (v.metaType().id() == QMetaType::QString) {
            if (auto dt = values::parseDateTimeText(v.toString()))
                v = type == FieldType::Date ? QVariant(dt->date()) : QVariant(*dt);
        }
        break;
    default:
        break;
    }
}

// Converts a block of rows in place and widens each row to total, which leaves room for calculated
// and lookup values. The converted flag lets loadRows call this again on a block that has been
// through it already; a block with another number of columns is left alone.
void convertRows(DbRows &rows, const QVector<FieldType> &types, int total)
{
    const int nc = int(types.size());
    if (rows.converted || rows.columns.size() != nc)
        return;
    for (auto &values : rows.rows) {
        for (int c = 0; c < nc && c < values.size(); ++c)
            convertValue(values[c], types[c]);
        values.resize(total);
    }
    rows.converted = true;
}

}  // namespace

// Hands out the conversion of this dataset's columns as a function that holds copies of the types
// and no pointer to the dataset. The second part is the number of extra slots each row gets. Ask
// while the dataset is open: after close there are no types, and the function would pass rows
// over.
DataSet::RowConversion DataSet::rowConversion() const
{
    QVector<FieldType> types;
    for (int c = 0; c < m_dataFieldCount; ++c)
        types << m_fields[c].type;
    const int total = int(m_fields.size());
    return {[types, total](DbRows &rows) { convertRows(rows, types, total); }, total - m_dataFieldCount};
}

void DataSet::loadRows(DbRows &&rows, QList<RowPtr> &into)
{
    // Pieces come one after another: the list grows by doubling, not by
    // each piece's rows (which would copy it once per piece).
    const qsizetype need = into.size() + rows.rows.size();
    // With 1000 rows in a list of capacity 1000 and a piece of 100, this reserves 2000 and not
    // 1100, so the next pieces fit without another copy.
    if (need > into.capacity())
        into.reserve(std::max(need, 2 * into.capacity()));
    QVector<FieldType> types;
    for (int c = 0; c < rows.columns.size() && c < m_fields.size(); ++c)
        types << m_fields[c].type;
    convertRows(rows, types, int(m_fields.size()));
    for (auto &values : rows.rows) {
        auto row = std::make_shared<Row>();
        // Covers the rows convertRows passed over: each must have a slot for every field, because
        // calculate writes by index.
        values.resize(m_fields.size());
        row->values = std::move(values);
        into << std::move(row);
    }
    touchRows();
}

void DataSet::open()
{
    openFrom(nullptr);
}

// Opens with rows already fetched, which must be the result of the current query text. They are
// moved from. An open dataset returns at once, and an in-memory one does not use them.
void DataSet::openWithRows(DbRows &&rows)
{
    openFrom(&rows);
}

// Rows can be added to an open query dataset when their columns number the same as the query's. A
// running edit is ended first, since adding rows rebuilds the view.
void DataSet::checkAppended(const DbRows &rows)
{
    requireOpen();
    checkBrowseMode();
    if (m_mode == Unconnected || rows.columns.size() != m_dataFieldCount)
        throw DataSetError(QStringLiteral("数据集“%1”追加的行与查询的字段不符").arg(displayName()));
}

void DataSet::appendRows(DbRows &&rows)
{
    checkAppended(rows);
    if (rows.rows.isEmpty())
        return;
    const qsizetype from = m_rows.size();
    loadRows(std::move(rows), m_rows);
    // Rows loaded earlier have their values, so calculation starts at the first new one, and is
    // skipped when there are no calculated or lookup fields.
    if (m_dataFieldCount != m_fields.size()) {
        for (qsizetype i = from; i < m_rows.size(); ++i)
            calculate(*m_rows[i]);
    }
    // The current record stays current while the view grows.
    rebuildView(true);
}

// Works like appendRows but gathers the rows in m_held, out of the view, the lookups and the
// totals. No row signal is sent, so many pieces can arrive before showHeldRows resets the views
// once.
void DataSet::holdRows(DbRows &&rows)
{
    checkAppended(rows);
    if (rows.rows.isEmpty())
        return;
    const qsizetype from = m_held.size();
    loadRows(std::move(rows), m_held);
    if (m_dataFieldCount != m_fields.size()) {
        for (qsizetype i = from; i < m_held.size(); ++i)
            calculate(*m_held[i]);
    }
}

void DataSet::showHeldRows()
{
    if (m_held.isEmpty())
        return;
    requireOpen();
    checkBrowseMode();
    // With nothing stored yet the whole list is taken over instead of being appended.
    if (m_rows.isEmpty())
        m_rows = std::move(m_held);
    else
        m_rows.append(std::move(m_held));
    // A moved-from list has no promised content, so it is emptied explicitly.
    m_held.clear();
    touchRows();
    rebuildView(true);
}

// Does the work of open and openWithRows; a null pointer means the query has to be run. The
// settings are checked and the query is run before fields or rows are touched, so a failure there
// leaves the dataset closed as it was.
void DataSet::openFrom(DbRows *given)
{
    if (isOpen())
        return;
    // Data fields come first and the calculated and lookup ones behind them. The rest of the code
    // relies on this: an index below m_dataFieldCount is a stored value, one from there on is
    // computed.
    QVector<FieldInfo> declaredData, declaredExtra;
    for (const auto &f : m_declared)
        (f.kind == FieldKind::Data ? declaredData : declaredExtra) << f;

    DbRows result;
    if (m_mode != Unconnected) {
        if (!m_db)
            throw DataSetError(QStringLiteral("数据集“%1”没有连接数据库").arg(displayName()));
        if (m_sql.trimmed().isEmpty())
            throw DataSetError(QStringLiteral("数据集“%1”没有查询语句").arg(displayName()));
        if (!declaredData.isEmpty())
            throw DataSetError(QStringLiteral("数据集“%1”的字段来自查询，只有内存数据集可以自行定义字段").arg(displayName()));
        result = given ? std::move(*given) : m_db->select(m_sql, m_params);
        // Must come before detectTypes, which consults the declared types of the update table.
        loadTableColumns();
    }

    m_fields.clear();
    m_fieldLookup.clear();
    if (m_mode == Unconnected)
        m_fields = declaredData;
    else
        detectTypes(result);
    m_fieldLookup.clear();
    m_dataFieldCount = m_fields.size();
    // The state is still Inactive here, so the fields gathered so far have to go again before the
    // error is thrown.
    auto fail = [this](const QString &message) {
        m_fields.clear();
        m_fieldLookup.clear();
        m_dataFieldCount = 0;
        throw DataSetError(message);
    };
    // A query may return a name twice, but a calculated or lookup field may not repeat one, since
    // it could not be reached by name.
    for (const auto &f : declaredExtra) {
        if (fieldIndex(f.name) >= 0)
            fail(QStringLiteral("数据集“%1”的字段“%2”重复").arg(displayName(), f.name));
        m_fields << f;
        m_fieldLookup.clear();
    }
    // Checked in a second pass, when all fields are known, so a lookup can name a key field
    // declared after it.
    for (const auto &f : declaredExtra) {
        if (f.kind == FieldKind::Lookup && fieldIndex(f.keyField) < 0)
            fail(QStringLiteral("查找字段“%1”的关键字段“%2”不存在").arg(f.name, f.keyField));
    }

    // Sent while the old rows still exist, because an item model must announce a reset before its
    // data changes.
    notifyReset();  // aboutToReset
    m_rows.clear();
    m_view.clear();
    touchRows();
    m_calcDirty = false;
    if (m_mode != Unconnected)
        loadRows(std::move(result), m_rows);
    // Assigned without a signal: calcFields handlers already need an open dataset, but listeners
    // should hear of it when the view is complete.
    m_state = Browse;
    m_modified = false;
    m_insertRow = nullptr;
    connectLookups();
    calculateAll();

    QString filterError;
    // The filter is bound again because field positions can differ from the last open. If it names
    // a field that is gone, it is switched off, all rows are shown, and the error is thrown at the
    // very end, when the dataset is open and usable.
    if (m_filtered && m_filterExpr) {
        try {
            m_filterExpr->bind([this](const QString &n) { return fieldIndex(n); });
        } catch (const DataSetError &e) {
            m_filtered = false;
            filterError = e.message();
        }
    }
    // The view holds plain pointers. They stay valid while m_rows grows, because each row is
    // allocated on its own.
    for (const auto &r : m_rows)
        if (passes(*r))
            m_view << r.get();
    // An empty dataset is at both ends at once, so loops that test for the end do not start.
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();

    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        Q_EMIT reset();
    Q_EMIT stateChanged();
    Q_EMIT afterOpen();
    notifyCurrent();
    Q_EMIT afterScroll();
    if (!filterError.isEmpty())
        throw DataSetError(filterError);
}

// Discards a running edit instead of posting it; refresh calls checkBrowseMode first for that
// reason. Closing twice does nothing.
void DataSet::close()
{
    if (!isOpen())
        return;
    notifyReset();
    // The view goes before the rows its pointers refer to.
    m_view.clear();
    releaseElsewhere(m_rows);
    releaseElsewhere(m_held);
    m_fields.clear();
    m_fieldLookup.clear();
    m_dataFieldCount = 0;
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_insertRow = nullptr;
    m_editSaved.clear();
    touchRows();
    m_calcDirty = false;
    m_state = Inactive;
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        Q_EMIT reset();
    Q_EMIT stateChanged();
    Q_EMIT afterClose();
}

// Runs the query again and returns to the same record by its key values, or to the same position
// when that is not possible.
void DataSet::refresh()
{
    requireOpen();
    if (m_mode == Unconnected)
        return;
    checkBrowseMode();
    // Where to come back to.
    QStringList keys;
    QVariantList keyValues;
    // A dataset without keys can still be refreshed, so the error from effectiveKeys just means
    // going back by position.
    try {
        keys = effectiveKeys();
    } catch (const DataSetError &) {
        keys.clear();
    }
    const int oldRecNo = recNo();
    if (!keys.isEmpty() && m_cur >= 0) {
        for (const QString &k : keys) {
            int i = fieldIndex(k);
            if (i < 0) {
                keys.clear();
                break;
            }
            keyValues << m_view[m_cur]->values[i];
        }
    }
    // Closing and opening reach the views as a single reset. The guard switches the controls on
    // again even when the query throws.
    disableControls();
    auto guard = qScopeGuard([this] { enableControls(); });
    close();
    open();
    // setRecNo limits the number to what is there: coming from record 7 to a result of 5 rows ends
    // on record 5.
    if (keys.isEmpty() || keyValues.isEmpty() || !locate(keys, keyValues))
        setRecNo(oldRecNo);
}

// Turns this dataset into an in-memory one with a copy of the other's rows. All the other's
// fields, calculated and lookup ones included, become plain data here; this dataset's own
// calculated and lookup fields are kept.
void DataSet::copyFrom(const DataSet &other)
{
    other.requireOpen();
    // Lookup and calculated values are copied as they stand, so they must be current first.
    other.ensureCalculated();
    if (hasPendingUpdates())
        throw DataSetError(QStringLiteral("数据集“%1”还有未提交的修改").arg(displayName()));
    close();
    m_mode = Unconnected;
    QVector<FieldInfo> declared;
    for (const auto &f : other.m_fields) {
        FieldInfo d;
        d.name = f.name;
        d.type = f.type;
        declared << d;
    }
    // Earlier data declarations are dropped, so repeated copies do not pile up. A kept field with
    // the name of a copied one makes open throw.
    for (const auto &f : m_declared)
        if (f.kind != FieldKind::Data)
            declared << f;
    m_declared = declared;
    open();
    disableControls();
    auto guard = qScopeGuard([this] { enableControls(); });
    const int n = other.m_fields.size();
    const int total = m_fields.size();
    // Takes the stored rows and not the view, so rows hidden by the other's filter are copied too;
    // those marked deleted are not.
    for (const auto &src : other.m_rows) {
        if (src->status == RowStatus::Deleted)
            continue;
        auto row = std::make_shared<Row>();
        // The first n values come from the source; the slots behind them are for this dataset's
        // own computed fields.
        row->values = src->values.mid(0, n);
        row->values.resize(total);
        m_rows << row;
    }
    touchRows();
    calculateAll();
    m_pendingReset = true;
    rebuildView(false);
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
}

// ---------------------------------------------------------------- calculation

void DataSet::connectLookups()
{
    for (const auto &c : m_lookupConnections)
        disconnect(c);
    m_lookupConnections.clear();
    // Several fields often look into the same dataset, so it is connected once and not once per
    // field.
    QList<DataSet *> seen;
    for (const auto &f : m_fields) {
        if (f.kind != FieldKind::Lookup || !f.lookupDataSet || seen.contains(f.lookupDataSet.data()))
            continue;
        DataSet *l = f.lookupDataSet.data();
        seen << l;
        m_lookupConnections << connect(l, &DataSet::afterOpen, this, &DataSet::lookupChanged)
                            << connect(l, &DataSet::afterClose, this, &DataSet::lookupChanged)
                            << connect(l, &DataSet::afterPost, this, &DataSet::lookupChanged)
                            << connect(l, &DataSet::afterDelete, this, &DataSet::lookupChanged)
                            << connect(l, &DataSet::destroyed, this, &DataSet::lookupChanged);
    }
}

// Marks the values stale and tells the views, without calculating. The next read does the work, so
// ten posts in the lookup dataset with no read in between cost one recalculation.
void DataSet::lookupChanged()
{
    if (!isOpen())
        return;
    m_calcDirty = true;
    if (!m_view.isEmpty())
        notifyRowsChanged(0, m_view.size() - 1);
}

void DataSet::ensureCalculated() const
{
    if (!m_calcDirty)
        return;
    // Cleared before the work: calcFields handlers read values, which leads back here, and a flag
    // still set would recurse without end.
    m_calcDirty = false;
    const_cast<DataSet *>(this)->calculateAll();
}

// A null key, a closed lookup dataset or one that no longer exists gives null. A wrong field name
// throws, since it is a mistake in the declaration and not in the data.
QVariant DataSet::lookupFieldValue(int field, const QVariant &key)
{
    if (values::isNull(key))
        return QVariant();
    const FieldInfo &f = m_fields[field];
    DataSet *l = f.lookupDataSet.data();
    if (!l || !l->isOpen())
        return QVariant();
    const int k = l->fieldIndex(f.lookupKeyField), r = l->fieldIndex(f.lookupResultField);
    if (k < 0 || r < 0)
        throw DataSetError(QStringLiteral("查找字段“%1”在“%2”中找不到字段“%3”或“%4”")
                               .arg(f.name, l->displayName(), f.lookupKeyField, f.lookupResultField));
    const Row *found = l->rowByKey(k, key);
    return found ? found->values[r] : QVariant();
}

// Finds a stored row through a hash per field, built at the first request. It searches m_rows, so
// rows hidden by the filter are found, and the current record does not move.
const DataSet::Row *DataSet::rowByKey(int field, const QVariant &key) const
{
    if (values::isNull(key))
        return nullptr;
    // Calculated values first: calculating drops the hashes.
    ensureCalculated();
    auto it = m_keyIndexes.find(field);
    if (it == m_keyIndexes.end()) {
        KeyIndex index;
        // The hash stores positions in m_rows, so inserting or removing a row makes it wrong as
        // surely as changing a value does.
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->status != RowStatus::Deleted)
                index.add(i, m_rows[i]->values[field]);
        it = m_keyIndexes.insert(field, std::move(index));
    }
    const int pos = it->find(key);
    return pos < 0 ? nullptr : m_rows[pos].get();
}

// Fills the computed fields of one row in field order and fires calcFields last. A lookup can thus
// use a data field or an earlier lookup as its key, but not a result that calcFields has yet to
// produce.
void DataSet::calculate(Row &row)
{
    bool anyCalc = false;
    for (int i = m_dataFieldCount; i < m_fields.size(); ++i) {
        const FieldInfo &f = m_fields[i];
        if (f.kind == FieldKind::Lookup) {
            row.values[i] = lookupFieldValue(i, row.values.value(fieldIndex(f.keyField)));
        } else if (f.kind == FieldKind::Calculated) {
            // Emptied first, so a field the handler does not set is null and does not keep an old
            // result.
            row.values[i] = QVariant();
            anyCalc = true;
        }
    }
    if (m_dataFieldCount != m_fields.size())
        touchRows();
    if (!anyCalc)
        return;
    // The previous row is restored on leaving, also when a handler throws, so a calculation
    // started within another one returns to the outer row.
    Row *saved = m_calcRow;
    m_calcRow = &row;
    auto guard = qScopeGuard([this, saved] { m_calcRow = saved; });
    Q_EMIT calcFields();
}

void DataSet::calculateAll()
{
    if (m_dataFieldCount == m_fields.size())
        return;
    for (const auto &r : m_rows)
        calculate(*r);
}

// ---------------------------------------------------------------- view and navigation

bool DataSet::passes(const Row &row) const
{
    // Rows deleted in batch mode stay stored until applyUpdates and are kept out of sight here.
    if (row.status == RowStatus::Deleted)
        return false;
    if (!m_filtered || !m_filterExpr)
        return true;
    if (&row == m_insertRow)
        return true;  // a row being inserted stays in sight until posted
    return m_filterExpr->matches(row.values);
}

// Builds the view again from the stored rows and sends a reset. With keepCurrent it stays on the
// same row wherever that has moved to.
void DataSet::rebuildView(bool keepCurrent)
{
    // The filter may test calculated fields, so these must be up to date before passes is asked.
    ensureCalculated();
    // Remembered by address because its position may change. The pointer is compared and must not
    // be dereferenced: cancelUpdates can remove the row before it calls this.
    Row *current = keepCurrent && m_cur >= 0 && m_cur < m_view.size() ? m_view[m_cur] : nullptr;
    notifyReset();
    m_view.clear();
    for (const auto &r : m_rows)
        if (passes(*r))
            m_view << r.get();
    // A current row that is no longer in sight gives way to the first one.
    int pos = current ? int(m_view.indexOf(current)) : -1;
    if (pos < 0)
        pos = m_view.isEmpty() ? -1 : 0;
    const bool moved = pos != m_cur || !current;
    m_cur = pos;
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty();
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        Q_EMIT reset();
    notifyCurrent();
    if (moved)
        Q_EMIT afterScroll();
}

int DataSet::recordCount() const { return m_view.size(); }

// Adds up the rows in view, so a filter narrows the total. An unknown field gives zero, because
// the loop does not start.
Money DataSet::sumOf(const QString &field) const
{
    Money sum;
    const int fi = fieldIndex(field);
    for (int r = 0; fi >= 0 && r < recordCount(); ++r)
        sum += Money::fromVariant(valueAt(r, fi));
    return sum;
}

// Counts from 1, with 0 for no record; setRecNo takes the same numbers.
int DataSet::recNo() const { return m_cur < 0 ? 0 : m_cur + 1; }

// Clamps the row into the view and signals when the position changes. Callers set m_bof and m_eof
// themselves, and those that have just removed a row pass false and notify once they are done.
void DataSet::moveTo(int row, bool signal)
{
    if (m_view.isEmpty()) {
        m_cur = -1;
        return;
    }
    row = qBound(0, row, int(m_view.size()) - 1);
    const bool moved = row != m_cur;
    m_cur = row;
    if (moved && signal) {
        notifyCurrent();
        Q_EMIT afterScroll();
    }
}

void DataSet::setRecNo(int recNo)
{
    requireOpen();
    checkBrowseMode();
    moveTo(recNo - 1);
    m_bof = m_eof = m_view.isEmpty();
}

void DataSet::first()
{
    requireOpen();
    checkBrowseMode();
    moveTo(0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void DataSet::last()
{
    requireOpen();
    checkBrowseMode();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

// m_eof turns true when next is called on the last row, not on arriving there. With 3 rows, first
// and two calls of next visit them all and the third call sets it, so a loop that runs until the
// end sees each row.
void DataSet::next()
{
    requireOpen();
    checkBrowseMode();
    if (m_view.isEmpty() || m_cur >= m_view.size() - 1) {
        m_eof = true;
        return;
    }
    moveTo(m_cur + 1);
    m_bof = m_eof = false;
}

// The mirror of next: m_bof is set by a call made on the first row.
void DataSet::prior()
{
    requireOpen();
    checkBrowseMode();
    if (m_view.isEmpty() || m_cur <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_cur - 1);
    m_bof = m_eof = false;
}

// Several names separated by semicolons need a list of as many values; a single name takes the
// value as it is. Spaces around names do no harm, since fieldIndex trims them.
bool DataSet::locate(const QString &fields, const QVariant &value, LocateOptions options)
{
    const QStringList names = fields.split(QLatin1Char(';'));
    if (names.size() > 1)
        return locate(names, value.toList(), options);
    return locate(names, QVariantList{value}, options);
}

// Searches the view from the top and moves to the first match. Without a match the position is
// left as it is and false is returned.
bool DataSet::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    requireOpen();
    if (fields.size() != values.size())
        throw DataSetError(QStringLiteral("定位的字段与值的个数不一致"));
    QVector<int> idx;
    for (const QString &f : fields) {
        int i = fieldIndex(f);
        if (i < 0)
            throw DataSetError(QStringLiteral("数据集“%1”中没有字段“%2”").arg(displayName(), f));
        idx << i;
    }
    // The names are resolved first, so a wrong one throws before the edit is posted. Posting comes
    // before the scan because it can change the view.
    checkBrowseMode();
    ensureCalculated();
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < m_view.size(); ++r) {
        const Row *row = m_view[r];
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant &have = row->values[idx[k]];
            const QVariant &want = values[k];
            if (values::isNull(want) || values::isNull(have)) {
                // Null is matched by null alone, not by zero or empty text.
                match = values::isNull(want) && values::isNull(have);
            } else if (options.testFlag(PartialKey) && !values::isNumber(want)) {
                // Prefixes apply to text. Numbers are compared whole even with PartialKey, so that
                // looking for 1 does not stop at 12.
                match = values::toText(have).startsWith(values::toText(want), cs);
            } else {
                match = values::equal(have, want, cs);
            }
        }
        if (match) {
            moveTo(r);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// Calls nest: each one needs its own enableControls, and the outermost of those releases the
// signals.
void DataSet::disableControls() { ++m_disableCount; }

void DataSet::enableControls()
{
    if (m_disableCount <= 0)
        return;
    if (--m_disableCount > 0)
        return;
    // The rows have long changed by now, so both halves of the reset are sent together, and the
    // position follows because moves were held back too.
    if (m_pendingReset) {
        m_pendingReset = false;
        Q_EMIT aboutToReset();
        Q_EMIT reset();
    }
    Q_EMIT currentRowChanged(m_cur);
}

void DataSet::notifyRowsChanged(int first, int last)
{
    if (m_disableCount > 0) {
        // Single changes are not recorded while controls are off; one full reset replaces them.
        m_pendingReset = true;
        return;
    }
    if (first < 0 || last < first)
        return;
    Q_EMIT rowsChanged(first, last);
}

void DataSet::notifyCurrent()
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT currentRowChanged(m_cur);
}

// Sends the first half of a reset. The caller changes the rows and then emits reset itself under
// the same test of m_disableCount.
void DataSet::notifyReset()
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT aboutToReset();
}

// ---------------------------------------------------------------- states

void DataSet::reportUpdateError(const QString &message)
{
    // The first message is kept; later ones are often its consequences.
    if (m_updateError.isEmpty())
        m_updateError = message;
}

// Lets updateRecord handlers put pending input into the fields before an edit ends. They report a
// failure through reportUpdateError, and it is thrown here once all of them have run.
void DataSet::requestUpdateRecord()
{
    m_updateError.clear();
    if (m_disableCount == 0)
        Q_EMIT updateRecord();
    if (!m_updateError.isEmpty()) {
        const QString message = m_updateError;
        m_updateError.clear();
        throw DataSetError(message);
    }
}

// Reads a field of the row with the given key without moving the current record. No such row gives
// an invalid value.
QVariant DataSet::lookupValue(const QString &keyField, const QVariant &key, const QString &resultField) const
{
    requireOpen();
    const int k = fieldIndex(keyField), r = fieldIndex(resultField);
    if (k < 0 || r < 0)
        throw DataSetError(QStringLiteral("数据集“%1”中没有字段“%2”或“%3”").arg(displayName(), keyField, resultField));
    const Row *found = rowByKey(k, key);
    return found ? found->values[r] : QVariant();
}

void DataSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    // Comes before the test of m_modified, because what the handlers write into the fields may be
    // the first change.
    requestUpdateRecord();
    // An edit without changes is cancelled, so a new record nobody has filled in disappears when
    // the user moves on.
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::edit()
{
    requireOpen();
    if (isEditing())
        return;
    if (m_view.isEmpty()) {
        append();
        return;
    }
    // This copy serves twice: cancel puts it back, and writeUpdate compares with it and takes the
    // old key values from it.
    m_editSaved = m_view[m_cur]->values;
    m_modified = false;
    setState(Edit);
}

// The position in the view and in m_rows are given apart, since they differ as soon as the filter
// hides a row.
void DataSet::startInsert(int viewPos, int storagePos)
{
    auto row = std::make_shared<Row>();
    row->values.resize(m_fields.size());
    row->status = RowStatus::Inserted;
    // A new row starts with the table's constant defaults (flags and amounts
    // at 0), so filters and totals see what the database will store.
    if (!m_tableDefaults.isEmpty()) {
        for (int i = 0; i < m_dataFieldCount; ++i) {
            auto d = m_tableDefaults.constFind(m_fields[i].name.toLower());
            // The database assigns the counter, so a default must not fill it beforehand.
            if (d == m_tableDefaults.constEnd() || m_fields[i].name.compare(m_counterField, Qt::CaseInsensitive) == 0)
                continue;
            // A default that does not fit the field's type is left out, which keeps the insert
            // going with a null there.
            try {
                row->values[i] = values::convertForField(*d, m_fields[i].type, m_fields[i].name);
            } catch (const DataSetError &) {
            }
        }
    }
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        Q_EMIT rowAboutToBeInserted(viewPos);
    m_rows.insert(storagePos, row);
    touchRows();
    m_view.insert(viewPos, row.get());
    if (m_disableCount == 0)
        Q_EMIT rowInserted(viewPos);
    // Set before newRecord is emitted: its handlers write fields, which needs the row to be
    // current and in insert state, and the filter spares the row by this pointer.
    m_insertRow = row.get();
    m_cur = viewPos;
    m_bof = m_eof = false;
    setState(Insert);
    Q_EMIT newRecord();
    // Defaults set by newRecord don't count as a change by the user.
    m_modified = false;
    calculate(*row);
    notifyRowsChanged(viewPos, viewPos);
    notifyCurrent();
    Q_EMIT afterScroll();
}

void DataSet::insert()
{
    requireOpen();
    checkBrowseMode();
    if (m_cur < 0) {
        startInsert(0, int(m_rows.size()));
        return;
    }
    // Fetched after checkBrowseMode, which may have posted or cancelled and so changed the current
    // row.
    Row *current = m_view[m_cur];
    int storagePos = 0;
    // Finds the row's place in storage. With A, B and C stored and B hidden, current row C is 1 in
    // the view but 2 in storage, so the new row goes between B and C.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].get() == current) {
            storagePos = i;
            break;
        }
    }
    startInsert(m_cur, storagePos);
}

void DataSet::append()
{
    requireOpen();
    checkBrowseMode();
    startInsert(int(m_view.size()), int(m_rows.size()));
}

// Called before anything is written or marked, so an incomplete setup stops the post or delete
// with the data untouched. In-memory datasets need neither connection nor table.
void DataSet::checkCanPost() const
{
    if (m_mode == Unconnected)
        return;
    if (!m_db)
        throw DataSetError(QStringLiteral("数据集“%1”没有连接数据库").arg(displayName()));
    if (m_updateTable.isEmpty())
        throw DataSetError(QStringLiteral("数据集“%1”没有指定要保存到的表，不能保存").arg(displayName()));
}

// Key fields come first, then the counter. With neither it throws, because an update or delete
// without a condition would hit the whole table.
QStringList DataSet::effectiveKeys() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    if (!m_counterField.isEmpty())
        return {m_counterField};
    throw DataSetError(QStringLiteral("数据集“%1”没有指定关键字段，不能修改或删除记录").arg(displayName()));
}

// Inserts the row's values for columns that belong to the table. With a counter id, a name, an
// empty note and a qty, the statement is "insert into t (name,qty) values (:c0,:c1)".
void DataSet::writeInsert(Row &row, qint64 *counter)
{
    loadTableColumns();
    if (m_tableColumns.isEmpty())
        throw DataSetError(QStringLiteral("表“%1”不存在").arg(m_updateTable));
    QStringList cols, marks;
    DbParamList params;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const QString &name = m_fields[i].name;
        if (!belongsToTable(name) || name.compare(m_counterField, Qt::CaseInsensitive) == 0 || fieldIndex(name) != i)
            continue;  // a joined column of the same name is not the table's
        const QVariant &v = row.values[i];
        if (values::isNull(v))
            continue;  // the column's default applies
        const QString p = QStringLiteral("c%1").arg(params.size());
        cols << name;
        marks << QLatin1Char(':') + p;
        params.append({p, v});
    }
    // With no value to give, both engines accept "default values", while an empty column list
    // would be a syntax error.
    QString sql = cols.isEmpty()
        ? QStringLiteral("insert into %1 default values").arg(m_updateTable)
        : QStringLiteral("insert into %1 (%2) values (%3)").arg(m_updateTable, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    m_db->exec(sql, params);
    // Asked for right after the insert, before another one on the connection can replace the
    // number.
    if (counter)
        *counter = m_counterField.isEmpty() ? 0 : m_db->lastInsertId();
}

namespace {

// Builds the condition from the values before the edit, so the record is found even when a key
// itself was changed. Keys a with value 5 and b with null give "a=:k0 and b is null", since "="
// does not match a null. The letter k keeps these parameters apart from the c ones in writeUpdate.
QString whereKeys(const QStringList &keys, const QVector<int> &idx, const QVariantList &before, DbParamList &params)
{
    QStringList parts;
    for (int k = 0; k < keys.size(); ++k) {
        const QVariant &v = before.value(idx[k]);
        if (values::isNull(v)) {
            parts << keys[k] + QStringLiteral(" is null");
            continue;
        }
        const QString p = QStringLiteral("k%1").arg(k);
        parts << keys[k] + QStringLiteral("=:") + p;
        params.append({p, v});
    }
    return parts.join(QStringLiteral(" and "));
}

}  // namespace

QVector<int> DataSet::keyFieldIndexes(const QStringList &keys) const
{
    QVector<int> idx;
    for (const QString &k : keys) {
        int i = fieldIndex(k);
        // A calculated or lookup field is refused as a key because the table does not store it.
        if (i < 0 || i >= m_dataFieldCount)
            throw DataSetError(QStringLiteral("关键字段“%1”不在数据集“%2”中").arg(k, displayName()));
        idx << i;
    }
    return idx;
}

// Writes the columns that differ from the values before the edit, which leaves alone what other
// users have changed in the rest of the record.
void DataSet::writeUpdate(const QVariantList &before, const Row &row)
{
    loadTableColumns();
    if (m_tableColumns.isEmpty())
        throw DataSetError(QStringLiteral("表“%1”不存在").arg(m_updateTable));
    const QStringList keys = effectiveKeys();
    const QVector<int> idx = keyFieldIndexes(keys);
    QStringList sets;
    DbParamList params;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const QString &name = m_fields[i].name;
        if (!belongsToTable(name) || name.compare(m_counterField, Qt::CaseInsensitive) == 0 || fieldIndex(name) != i)
            continue;
        if (sameValue(before.value(i), row.values[i]))
            continue;
        const QString p = QStringLiteral("c%1").arg(params.size());
        sets << name + QStringLiteral("=:") + p;
        params.append({p, row.values[i]});
    }
    // Nothing to store, for instance when just a joined column was changed, so no statement is
    // sent.
    if (sets.isEmpty())
        return;
    const QString sql = QStringLiteral("update %1 set %2 where %3").arg(m_updateTable, sets.join(QLatin1Char(',')), whereKeys(keys, idx, before, params));
    // No record hit means the stored one is gone or has other key values. The throw keeps the edit
    // open, since post leaves edit state after this.
    if (m_db->exec(sql, params) == 0)
        throw DbError(QStringLiteral("没有找到要修改的记录，它可能已被其他用户删除"), sql);
}

// The number of deleted records is not looked at, so one that is already gone counts as deleted.
void DataSet::writeDelete(const QVariantList &before)
{
    const QStringList keys = effectiveKeys();
    const QVector<int> idx = keyFieldIndexes(keys);
    DbParamList params;
    const QString sql = QStringLiteral("delete from %1 where %2").arg(m_updateTable, whereKeys(keys, idx, before, params));
    m_db->exec(sql, params);
}

// Ends an edit: handlers deliver their input and may veto, then the row is written or marked, and
// last the state changes. An exception before that point leaves the dataset in edit state with the
// values entered, so the user can correct them or cancel.
void DataSet::post()
{
    requireOpen();
    if (!isEditing())
        return;
    requestUpdateRecord();
    bool abort = false;
    Q_EMIT beforePost(&abort);
    if (abort)
        throw DataSetAbort();
    checkCanPost();
    Row *row = m_state == Insert ? m_insertRow : m_view[m_cur];
    if (m_mode == Immediate) {
        if (m_state == Insert) {
            qint64 counter = 0;
            writeInsert(*row, &counter);
            // The new number goes into the row at once, because later updates and deletes find the
            // record by it.
            if (!m_counterField.isEmpty()) {
                int c = fieldIndex(m_counterField);
                if (c >= 0 && c < m_dataFieldCount) {
                    row->values[c] = counter;
                    touchRows();
                }
            }
        } else {
            writeUpdate(m_editSaved, *row);
        }
        row->status = RowStatus::Unchanged;
    } else if (m_mode == Batch) {
        // The first edit after loading or applying saves the original. A price changed from 10 to
        // 12 and then to 15 keeps 10, which is what the database still holds. A row that is new
        // stays Inserted however often it is edited.
        if (m_state == Edit && row->status == RowStatus::Unchanged) {
            row->original = m_editSaved;
            row->status = RowStatus::Modified;
        }
    } else {
        row->status = RowStatus::Unchanged;
    }
    // Must be cleared before passes is asked below, which would otherwise keep the new row in
    // sight whatever the filter says.
    m_insertRow = nullptr;
    m_editSaved.clear();
    m_modified = false;
    calculate(*row);
    setState(Browse);
    // The posted row may no longer satisfy the filter. It then leaves the view but stays stored,
    // and shows again when the filter changes.
    if (m_filtered && m_filterExpr && !passes(*row)) {
        const int pos = m_cur;
        if (m_disableCount > 0)
            m_pendingReset = true;
        else
            Q_EMIT rowAboutToBeRemoved(pos);
        m_view.removeAt(pos);
        if (m_disableCount == 0)
            Q_EMIT rowRemoved(pos);
        m_cur = -1;
        // The row that followed takes its place, or the last one if it was at the end: removing
        // index 3 of 4 rows gives min(3, 2) = 2.
        moveTo(qMin(pos, int(m_view.size()) - 1), false);
        notifyCurrent();
        Q_EMIT afterScroll();
    } else {
        notifyRowsChanged(m_cur, m_cur);
    }
    // Emitted last, because datasets that look values up here mark theirs stale on this signal and
    // read the row again.
    Q_EMIT afterPost();
}

// Takes the row at view position pos out of the view (and, when asked, out
// of the stored rows), telling widgets, and moves to the nearest row.
void DataSet::dropRow(int pos, bool fromStorage)
{
    Row *row = m_view[pos];
    if (m_disableCount > 0)
        m_pendingReset = true;
    else
        Q_EMIT rowAboutToBeRemoved(pos);
    m_view.removeAt(pos);
    // Removing the row from m_rows frees it, so the pointer is of no use afterwards. A delete in
    // batch mode keeps the row stored for applyUpdates.
    if (fromStorage) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].get() == row) {
                m_rows.removeAt(i);
                break;
            }
        }
    }
    touchRows();
    if (m_disableCount == 0)
        Q_EMIT rowRemoved(pos);
    m_cur = -1;
    // Moves without a signal; cancel and remove set their end flags first and then notify.
    moveTo(qMin(pos, int(m_view.size()) - 1), false);
}

// Gives up the edit: a new record is removed, an existing one gets its saved values back. Outside
// an edit it does nothing.
void DataSet::cancel()
{
    if (!isEditing())
        return;
    if (m_state == Insert) {
        Row *row = m_insertRow;
        const int pos = int(m_view.indexOf(row));
        // Out of insert state before the row goes: a grid that moves its
        // current row while the row is removed must find nothing to post.
        m_insertRow = nullptr;
        m_modified = false;
        m_state = Browse;
        dropRow(pos, true);
        m_bof = m_eof = m_view.isEmpty();
        Q_EMIT stateChanged();
        notifyCurrent();
        Q_EMIT afterCancel();
        Q_EMIT afterScroll();
        return;
    }
    Row *row = m_view[m_cur];
    // The saved copy covers all fields, computed ones included, so nothing needs calculating
    // again.
    row->values = m_editSaved;
    touchRows();
    m_editSaved.clear();
    m_modified = false;
    setState(Browse);
    notifyRowsChanged(m_cur, m_cur);
    Q_EMIT afterCancel();
}

void DataSet::remove()
{
    requireOpen();
    // A record not yet posted is simply cancelled, without asking beforeDelete.
    if (m_state == Insert) {
        cancel();
        return;
    }
    // Puts the stored values back, so that the delete looks for the record by its old key and not
    // by an edited one.
    if (m_state == Edit)
        cancel();
    if (m_view.isEmpty())
        throw DataSetError(QStringLiteral("数据集“%1”没有可删除的记录").arg(displayName()));
    bool abort = false;
    Q_EMIT beforeDelete(&abort);
    if (abort)
        throw DataSetAbort();
    checkCanPost();
    const int pos = m_cur;
    Row *row = m_view[pos];
    bool dropFromStorage = true;
    if (m_mode == Immediate) {
        // The database goes first: if it refuses, the exception leaves the row in place.
        writeDelete(row->values);
    } else if (m_mode == Batch && row->status != RowStatus::Inserted) {
        // A row already modified has its loaded values in original, and those must not be
        // overwritten. Inserted rows skip this branch and leave storage, since the database does
        // not know them.
        if (row->status == RowStatus::Unchanged)
            row->original = row->values;
        row->status = RowStatus::Deleted;
        dropFromStorage = false;
    }
    dropRow(pos, dropFromStorage);
    m_bof = m_view.isEmpty();
    m_eof = m_view.isEmpty();
    notifyCurrent();
    Q_EMIT afterDelete();
    Q_EMIT afterScroll();
}

// ---------------------------------------------------------------- batch

bool DataSet::hasPendingUpdates() const
{
    // A record being inserted counts from the start, because startInsert marks it Inserted; an
    // edit of an unchanged row counts once it is posted.
    if (m_mode != Batch)
        return false;
    for (const auto &r : m_rows)
        if (r->status != RowStatus::Unchanged)
            return true;
    return false;
}

// Writes the marked rows in one transaction and then clears the marks. An error on the way throws
// before statuses and originals are touched, so the changes stay pending and can be applied again.
void DataSet::applyUpdates()
{
    requireOpen();
    if (m_mode == Unconnected)
        throw DataSetError(QStringLiteral("内存数据集“%1”不能写入数据库").arg(displayName()));
    checkBrowseMode();
    if (!hasPendingUpdates())
        return;
    checkCanPost();
    QVector<QPair<Row *, qint64>> counters;
    {
        // Joins the caller's transaction when one is open on the connection.
        Transaction t(*m_db);
        // Deletes run first, then updates, then inserts, so a new record may reuse a unique value
        // that a deleted one has given up.
        for (const auto &r : m_rows)
            if (r->status == RowStatus::Deleted)
                writeDelete(r->original);
        for (const auto &r : m_rows)
            if (r->status == RowStatus::Modified)
                writeUpdate(r->original, *r);
        for (const auto &r : m_rows) {
            if (r->status == RowStatus::Inserted) {
                qint64 c = 0;
                writeInsert(*r, &c);
                // Numbers are collected and put into the rows after the commit, so a rollback
                // leaves no row with a number that was not kept.
                counters.append({r.get(), c});
            }
        }
        t.commit();
    }
    const int c = m_counterField.isEmpty() ? -1 : fieldIndex(m_counterField);
    if (c >= 0 && c < m_dataFieldCount)
        for (const auto &p : counters)
            p.first->values[c] = p.second;
    // Runs backwards, so that removing a row does not shift those still to be visited.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        Row &r = *m_rows[i];
        if (r.status == RowStatus::Deleted) {
            m_rows.removeAt(i);
            continue;
        }
        r.status = RowStatus::Unchanged;
        r.original.clear();
    }
    touchRows();
    // Deleted rows left the view when they were removed, so the visible rows keep their places and
    // a change notice is enough.
    if (!m_view.isEmpty())
        notifyRowsChanged(0, m_view.size() - 1);
}

void DataSet::cancelUpdates()
{
    if (!isOpen() || m_mode != Batch)
        return;
    // A running edit goes first, otherwise its half-entered values would outlive the reset of the
    // row.
    cancel();
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        Row &r = *m_rows[i];
        switch (r.status) {
        case RowStatus::Inserted:
            m_rows.removeAt(i);
            continue;
        case RowStatus::Modified:
        case RowStatus::Deleted:
            // Original holds the values as loaded for modified and deleted rows alike. Computed
            // fields are worked out again, because the lookup data may have changed since.
            r.values = r.original;
            r.original.clear();
            r.status = RowStatus::Unchanged;
            calculate(r);
            break;
        case RowStatus::Unchanged:
            break;
        }
    }
    touchRows();
    // Deleted rows return to the view here, at the place they kept in storage.
    rebuildView(true);
}

// ---------------------------------------------------------------- filter

void DataSet::setFilter(const QString &text)
{
    // Parsing and binding can throw, so both run before the old filter is replaced. On a closed or
    // unfiltered dataset binding waits for openFrom or setFiltered.
    auto expr = FilterExpression::parse(text);
    if (m_filtered && isOpen()) {
        expr->bind([this](const QString &n) { return fieldIndex(n); });
        checkBrowseMode();
    }
    m_filterText = text;
    m_filterExpr = std::move(expr);
    if (m_filtered && isOpen())
        rebuildView(true);
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    // Bound before m_filtered is set, so an unknown field name throws and leaves filtering off.
    if (on && isOpen() && m_filterExpr)
        m_filterExpr->bind([this](const QString &n) { return fieldIndex(n); });
    // The running edit is ended under the old setting, before the view is built anew.
    if (isOpen())
        checkBrowseMode();
    m_filtered = on;
    if (isOpen())
        rebuildView(true);
}

}  // namespace tavk

#include "moc_dataset.cpp"
