/*
 * Adapts an in-memory dataset to Qt's table model and formats its values for cells and footers.
 * Rows are never copied: counts and values are read from the dataset on each call, so its change
 * signals are relayed as Qt's begin/end pairs. Two parallel lists drive the columns: the declared
 * ones and, for each, the field index, type and editability found by resolve(), which runs inside
 * a model reset. Edits pass through flags() into setData(), which drives the dataset's edit and
 * post. Footer texts are cached together, dropped on changes and rebuilt on the next request.
 */
#include "platform/dataset_model.h"

#include <QBrush>

#include "platform/dataset.h"
#include "platform/number_format.h"

namespace tavk {

// Tries number, then date, then plain text. A value that fails to convert at one step falls
// through to the next, so unreadable content still shows as text. longestText() repeats the number
// test, so change both together.
QString displayValue(const QVariant &value, FieldType type, const QString &mask)
{
    if (values::isNull(value))
        return QString();
    // A Bool is kept out so that a mask doesn't format it as a number, unless the column itself is
    // Money or Integer.
    const bool number = values::isNumber(value) && value.metaType().id() != QMetaType::Bool;
    if (!mask.isEmpty() && (number || type == FieldType::Money || type == FieldType::Integer)) {
        if (auto m = values::toNumber(value))
            return formatNumber(*m, mask);
    }
    // The value's own type counts too, so a QDateTime in a String column is still shown as a date.
    if (type == FieldType::Date || type == FieldType::DateTime || value.metaType().id() == QMetaType::QDateTime) {
        if (auto dt = values::toDateTime(value)) {
            // The mask "yyyy-MM-dd" shows (and groups) a date-time by its day.
            if (type == FieldType::Date || dt->time() == QTime(0, 0) || mask == QLatin1String("yyyy-MM-dd"))
                return dt->date().toString(QStringLiteral("yyyy-MM-dd"));
            return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
    }
    if (type == FieldType::Blob)
        return QString();
    return values::toText(value);
}

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    beginResetModel();
    // Signals of the former dataset must stop before the new one is attached, or its row changes
    // would be reported against the wrong rows.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &DataSet::aboutToReset, this, &DataSetModel::onAboutToReset);
        m_connections << connect(dataSet, &DataSet::reset, this, &DataSetModel::onReset);
        // The begin call has to run before the dataset changes and the end call after it, because
        // rowCount() reads the dataset directly and views compare the two.
        m_connections << connect(dataSet, &DataSet::rowAboutToBeInserted, this, [this](int row) {
            beginInsertRows(QModelIndex(), row, row);
        });
        m_connections << connect(dataSet, &DataSet::rowInserted, this, [this] {
            endInsertRows();
            footersDirty();
        });
        m_connections << connect(dataSet, &DataSet::rowAboutToBeRemoved, this, [this](int row) {
            beginRemoveRows(QModelIndex(), row, row);
        });
        m_connections << connect(dataSet, &DataSet::rowRemoved, this, [this] {
            endRemoveRows();
            footersDirty();
        });
        m_connections << connect(dataSet, &DataSet::rowsChanged, this, [this](int first, int last) {
            // Without columns the last index would be index(last, -1), which is invalid.
            if (!m_columns.isEmpty())
                Q_EMIT dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
            footersDirty();
        });
        // Qt clears QPointers before it emits destroyed, so m_dataSet is already null and
        // rowCount() gives 0 here. The columns stay while m_resolved is emptied, which is why
        // other methods check its size separately.
        m_connections << connect(dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_resolved.clear();
            endResetModel();
            footersDirty();
        });
    }
    resolve();
    endResetModel();
    footersDirty();
}

void DataSetModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list switches to automatic columns, and resolve() then fills m_columns from the
    // dataset's fields.
    m_autoColumns = columns.isEmpty();
    resolve();
    endResetModel();
    footersDirty();
}

int DataSetModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataSetModel::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    // The empty role list tells views that anything about the cells may have changed.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

// Rebuilds m_resolved with one entry per column, in the same order. A closed dataset or an unknown
// field name leaves field at -1: the column remains but its cells are blank and not editable.
// Automatic columns are rebuilt each time, so they vanish while the dataset is closed.
void DataSetModel::resolve()
{
    DataSet *ds = m_dataSet.data();
    if (m_autoColumns) {
        m_columns.clear();
        if (ds && ds->isOpen()) {
            for (const auto &f : ds->fields()) {
                GridColumn c;
                c.field = f.name;
                m_columns << c;
            }
        }
    }
    m_resolved.clear();
    for (const auto &c : m_columns) {
        ResolvedColumn r;
        if (ds && ds->isOpen()) {
            r.field = ds->fieldIndex(c.field);
            if (r.field >= 0) {
                r.type = ds->fields()[r.field].type;
                // Only fields of kind Data can be edited, whatever the column declares.
                r.editable = ds->fields()[r.field].kind == FieldKind::Data && !c.readOnly;
            }
        }
        m_resolved << r;
    }
}

void DataSetModel::onAboutToReset()
{
    // A repeated notice before the reset arrives must not open a second model reset, since
    // onReset() closes just one.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DataSetModel::onReset()
{
    // A reset that came without notice still needs its begin call. The fields may differ
    // afterwards, so the columns are resolved again before views start asking.
    if (!m_resetting)
        beginResetModel();
    resolve();
    m_resetting = false;
    endResetModel();
    footersDirty();
}

void DataSetModel::footersDirty()
{
    m_footerValid = false;
    Q_EMIT footerChanged();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isOpen())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

Qt::Alignment DataSetModel::alignmentOf(int column) const
{
    const GridColumn &c = m_columns[column];
    if (c.alignment)
        return c.alignment;
    // Falls back to String, thus left, when the column has no resolved entry, as after the dataset
    // is destroyed.
    const FieldType t = column < m_resolved.size() ? m_resolved[column].type : FieldType::String;
    if (t == FieldType::Money || t == FieldType::Integer)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString DataSetModel::displayText(int row, int column) const
{
    // Only the column is checked here; the row goes to the dataset as given.
    if (!m_dataSet || column < 0 || column >= m_resolved.size() || m_resolved[column].field < 0)
        return QString();
    return displayValue(m_dataSet->valueAt(row, m_resolved[column].field), m_resolved[column].type, m_columns[column].mask);
}

QString DataSetModel::longestText(int column, int rows) const
{
    if (!m_dataSet || column < 0 || column >= m_resolved.size() || m_resolved[column].field < 0)
        return QString();
    const ResolvedColumn &rc = m_resolved[column];
    const QString &mask = m_columns[column].mask;
    // Decides whether extremes can stand for all numbers. With '#' or an exponent a value nearer
    // zero may have the longer text, so then every row is formatted.
    const bool monotone = !mask.isEmpty() && !mask.contains(QLatin1Char('#')) &&
                          !mask.contains(QLatin1Char('E'), Qt::CaseInsensitive);
    const bool numberColumn = rc.type == FieldType::Money || rc.type == FieldType::Integer;
    QString longest;
    const auto consider = [&longest](const QString &t) {
        // Length is counted in characters, not pixels, and on a tie the first text stays.
        if (t.size() > longest.size())
            longest = t;
    };
    std::optional<Money> highest, lowest;
    bool zero = false;
    rows = qMin(rows, m_dataSet->recordCount());
    for (int r = 0; r < rows; ++r) {
        const QVariant v = m_dataSet->valueAt(r, rc.field);
        // The rows displayValue formats as numbers under the mask.
        if (monotone && !values::isNull(v) &&
            (numberColumn || (values::isNumber(v) && v.metaType().id() != QMetaType::Bool))) {
            if (const std::optional<Money> m = values::toNumber(v)) {
                // Zero is kept out of the extremes and formatted by itself. For 3, -1250, 0 and 40
                // the highest is 40 and the lowest -1250, so with zero three texts are formatted
                // instead of four, however many rows there are.
                if (m->isZero()) {
                    zero = true;
                } else {
                    if (!highest || *m > *highest)
                        highest = m;
                    if (!lowest || *m < *lowest)
                        lowest = m;
                }
                continue;
            }
        }
        consider(displayValue(v, rc.type, mask));
    }
    for (const std::optional<Money> &m : {highest, lowest})
        if (m)
            consider(formatNumber(*m, mask));
    if (zero)
        consider(formatNumber(Money(), mask));
    return longest;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet || index.column() >= m_resolved.size())
        return QVariant();
    const ResolvedColumn &r = m_resolved[index.column()];
    if (m_columns[index.column()].check) {
        if (role == Qt::CheckStateRole && r.field >= 0) {
            const QVariant v = m_dataSet->valueAt(index.row(), r.field);
            // Any non-zero integer counts as ticked, so both 1 and -1 do; null is unticked.
            return !values::isNull(v) && v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        }
        // Blank text leaves just the box in the cell. Alignment and colours still go through the
        // switch below.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        // The editor gets the value without the column's mask, so display formatting doesn't end
        // up in the edited text.
        return r.field < 0 ? QVariant() : QVariant(values::toText(m_dataSet->valueAt(index.row(), r.field)));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(index.column()));
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!m_rowColours || index.row() >= m_dataSet->recordCount())
            return QVariant();
        // The rule runs once per role, so a cell asking for both text and background calls it
        // twice; keep it cheap.
        const RowColours c = m_rowColours(index.row(), index.column());
        const QColor &colour = role == Qt::ForegroundRole ? c.text : c.background;
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    default:
        return QVariant();
    }
}

void DataSetModel::setRowColours(RowColourRule rule)
{
    m_rowColours = std::move(rule);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ForegroundRole, Qt::BackgroundRole});
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].caption.isEmpty() ? m_columns[section].field : m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A column is either checkable or editable as text, not both. setData() relies on these flags,
    // including the size check, before it indexes m_resolved.
    if (index.isValid() && !m_readOnly && index.column() < m_resolved.size() && m_resolved[index.column()].editable)
        f |= m_columns[index.column()].check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &given, int role)
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return false;
    QVariant value = given;
    if (m_columns[index.column()].check) {
        if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        // Only a full tick stores checkedValue, for example -1; other states store 0.
        value = given.toInt() == Qt::Checked ? m_columns[index.column()].checkedValue : 0;
    } else if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    DataSet *ds = m_dataSet.data();
    if (!ds || !ds->isOpen())
        return false;
    const int field = m_resolved[index.column()].field;
    bool started = false;
    QString error;
    try {
        // Record numbers start at 1 and model rows at 0, so row 4 is record 5. The dataset is
        // moved only if it stands elsewhere.
        if (ds->recNo() != index.row() + 1)
            ds->setRecNo(index.row() + 1);
        // A cell edit started here is posted at once; an edit the screen began
        // stays open for the screen to post.
        started = !ds->isEditing();
        if (started)
            ds->edit();
        ds->field(field).setValue(value);
        if (started)
            ds->post();
        return true;
    } catch (const DataSetAbort &) {
    } catch (const DataSetError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = QStringLiteral("保存失败：") + e.message();
    }
    // Only an edit begun here is cancelled; one that was already open keeps its pending changes.
    if (started && ds->isEditing())
        ds->cancel();
    // A DataSetAbort leaves the text empty, so the edit is refused without a message.
    if (!error.isEmpty())
        Q_EMIT errorOccurred(error);
    return false;
}

void DataSetModel::setWholeTotals(std::optional<ResultTotals> totals)
{
    m_whole = std::move(totals);
    m_wholePending = false;
    footersDirty();
}

void DataSetModel::setWholeTotalsPending()
{
    // Old figures are dropped so they can't be shown while new ones are awaited. Text footers stay
    // visible meanwhile.
    m_whole.reset();
    m_wholePending = true;
    footersDirty();
}

bool DataSetModel::hasFooter() const
{
    for (const auto &c : m_columns)
        if (c.footer != FooterKind::None)
            return true;
    return false;
}

QString DataSetModel::footerText(int column) const
{
    // One request fills the cache for all columns, so the rows are walked once per change rather
    // than at each paint.
    if (!m_footerValid) {
        m_footerCache = QVector<QString>(m_columns.size());
        DataSet *ds = m_dataSet.data();
        const int rows = ds && ds->isOpen() ? ds->recordCount() : 0;
        for (int c = 0; c < m_columns.size(); ++c) {
            const GridColumn &col = m_columns[c];
            const QString mask = col.footerMask.isEmpty() ? col.mask : col.footerMask;
            const int field = c < m_resolved.size() ? m_resolved[c].field : -1;
            switch (col.footer) {
            case FooterKind::None:
                break;
            case FooterKind::Text:
                m_footerCache[c] = col.footerText;
                break;
            case FooterKind::Count: {
                if (m_wholePending)
                    break;
                // Counts rows, including those where this column is null.
                const qint64 n = m_whole ? m_whole->rows : rows;
                m_footerCache[c] = mask.isEmpty() ? QString::number(n) : formatNumber(Money(n), mask);
                break;
            }
            case FooterKind::Sum:
            case FooterKind::Min:
            case FooterKind::Max: {
                if (field < 0 || m_wholePending)
                    break;
                // The keys are lower-case field names. A column missing from the whole totals
                // falls through to the loop over loaded rows.
                if (m_whole && m_whole->columns.contains(col.field.toLower())) {
                    const ColumnTotal &t = m_whole->columns[col.field.toLower()];
                    // With no values a sum shows zero, while a minimum or maximum stays blank.
                    if (!t.any && col.footer != FooterKind::Sum)
                        break;
                    const Money v = col.footer == FooterKind::Sum ? t.sum : col.footer == FooterKind::Min ? t.min : t.max;
                    m_footerCache[c] = mask.isEmpty() ? v.toPlainString() : formatNumber(v, mask);
                    break;
                }
                Money acc;
                bool any = false;
                for (int r = 0; r < rows; ++r) {
                    auto v = values::toNumber(ds->valueAt(r, field));
                    if (!v)
                        continue;
                    if (col.footer == FooterKind::Sum)
                        acc += *v;
                    else if (!any || (col.footer == FooterKind::Min ? *v < acc : *v > acc))
                        acc = *v;
                    any = true;
                }
                if (!any && col.footer != FooterKind::Sum)
                    break;
                m_footerCache[c] = mask.isEmpty() ? acc.toPlainString() : formatNumber(acc, mask);
                break;
            }
            }
        }
        m_footerValid = true;
    }
    return column >= 0 && column < m_footerCache.size() ? m_footerCache[column] : QString();
}

}  // namespace tavk

#include "moc_dataset_model.cpp"
