/*
 * Presents the rows of a flat source model as a table with header and footer rows between them,
 * one group per distinct value of the grouping columns. rebuild() reads the source and makes the
 * groups, then appendGroup() lists what is visible in m_entries; the other methods translate rows
 * through that list and its inverse, m_rowOfSource. Inserted, removed or reset source rows lead
 * back to rebuild(), while expanding and collapsing redo just the list. Group numbers are
 * positions in m_groups and hold until the next rebuild, so the collapsed state is remembered by
 * group values instead.
 */
#include "platform/grouped_rows_model.h"

#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "platform/money.h"
#include "platform/number_format.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace tavk {

// Thousands commas are dropped before parsing, so "300" comes before "1,200", which plain text
// order would reverse. Equal numbers written differently, such as "1.0" and "1.00", fall back to
// text order, so two different texts do not tie.
bool groupValueLess(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const double x = QString(a).remove(QLatin1Char(',')).toDouble(&okA);
    const double y = QString(b).remove(QLatin1Char(',')).toDouble(&okB);
    if (okA && okB && x != y)
        return x < y;
    return a < b;
}

GroupedRowsModel::GroupedRowsModel(DataSetModel *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    // Without groups the rows pass through one to one, so edits, inserts and
    // removals keep the view's current row; with groups every change lays
    // the groups out again.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    // Rows inserted in the source have no single place in a grouped table, so the begin call is
    // skipped there and a full reset follows once they have arrived. Without groups the row
    // numbers agree, and rebuild() has to run before endInsertRows(), after which views read the
    // new count.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        if (!isGrouped())
            beginInsertRows({}, first, last);
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!isGrouped()) {
            rebuild();
            endInsertRows();
        } else {
            relayout();
        }
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (!isGrouped())
            beginRemoveRows({}, first, last);
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!isGrouped()) {
            rebuild();
            endRemoveRows();
        } else {
            relayout();
        }
    });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                if (!isGrouped()) {
                    Q_EMIT dataChanged(index(tl.row(), tl.column()), index(br.row(), br.column()), roles);
                    return;
                }
                // A grouped value or a sum may have changed.
                relayout();
            });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::columnsInserted, this, [this] {
        rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::columnsRemoved, this, [this] {
        rebuild();
        endResetModel();
    });
    rebuild();
}

// Columns out of range or named twice are dropped: with five columns, 2, 7, 2, 0 becomes 2, 0. The
// collapsed paths go too, since they are made of values of the former columns.
void GroupedRowsModel::setGroupColumns(const QList<int> &columns)
{
    beginResetModel();
    m_collapsed.clear();
    m_groupColumns.clear();
    for (int c : columns)
        if (c >= 0 && c < m_source->columnCount() && !m_groupColumns.contains(c))
            m_groupColumns << c;
    rebuild();
    endResetModel();
}

void GroupedRowsModel::setLastGroupOpen(bool open, bool layOut)
{
    if (open == m_lastGroupOpen)
        return;
    m_lastGroupOpen = open;
    if (layOut && isGrouped())
        relayout();
}

// The relayout also drops the sums cached in the groups; otherwise a group asked earlier would go
// on showing its former sum.
void GroupedRowsModel::setOuterGroupFigures(std::optional<QHash<QString, ResultTotals>> figures)
{
    m_outerFigures = std::move(figures);
    if (isGrouped())
        relayout();
}

// Inner groups get null and add up their own rows. The pointer leads into m_outerFigures and is
// good until the figures are set again.
const ResultTotals *GroupedRowsModel::outerFiguresOf(int group) const
{
    if (!m_outerFigures || group < 0 || group >= m_groups.size() || m_groups[group].level != 0)
        return nullptr;
    auto it = m_outerFigures->constFind(m_groups[group].value);
    return it == m_outerFigures->constEnd() ? nullptr : &*it;
}

bool GroupedRowsModel::groupFiguresPending(int group) const
{
    return m_openShown && group >= 0 && group < m_groups.size() && m_groups[group].level == 0 &&
           m_groups[group].value == m_openValue && !outerFiguresOf(group);
}

void GroupedRowsModel::relayout()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Starts from nothing, so old group numbers and cached sums are gone afterwards. It sends no
// signals: callers wrap it in begin and end calls, except the constructor, where no view is
// attached yet.
void GroupedRowsModel::rebuild()
{
    m_groups.clear();
    m_topGroups.clear();
    m_entries.clear();
    const int n = m_source ? m_source->rowCount() : 0;
    m_rowOfSource = QVector<int>(n, -1);
    m_groupedRows = n;
    if (m_groupColumns.isEmpty()) {
        m_entries.reserve(n);
        for (int r = 0; r < n; ++r) {
            m_rowOfSource[r] = r;
            m_entries.push_back({DataRow, r});
        }
        return;
    }
    int shown = n;
    m_openShown = false;
    if (m_lastGroupOpen && n > 0 && m_outerFigures) {
        // Shown with its figures from elsewhere.
        m_openShown = true;
        m_openValue = m_source->displayText(n - 1, m_groupColumns.first());
    } else if (m_lastGroupOpen && n > 0) {
        const int outer = m_groupColumns.first();
        const QString last = m_source->displayText(n - 1, outer);
        // Counts back over the unfinished run: outer values A, A, B, B, B leave shown at 2, and
        // the three B rows get no entry. If all the rows share one value, no group is shown.
        while (shown > 0 && m_source->displayText(shown - 1, outer) == last)
            --shown;
    }
    m_groupedRows = shown;
    QVector<int> rows(shown);
    for (int r = 0; r < shown; ++r)
        rows[r] = r;
    buildLevel(-1, rows, 0, m_topGroups);
    // Groups the user collapsed stay collapsed when the rows are read again.
    for (int g = 0; g < m_groups.size(); ++g)
        if (m_collapsed.contains(pathOf(g)))
            m_groups[g].expanded = false;
    for (int g : std::as_const(m_topGroups))
        appendGroup(g);
}

// Splits the rows by the text shown in this level's column, wherever they stand, then sorts the
// groups and recurses into them. The values "300", "1,200", "300" in rows 0 to 2 give group 0 with
// rows 0 and 2, and group 1 with row 1. Group numbers follow first appearance; out holds the order
// shown.
void GroupedRowsModel::buildLevel(int parent, const QVector<int> &rows, int level, QVector<int> &out)
{
    const int column = m_groupColumns[level];
    QHash<QString, int> byValue;
    QVector<int> made;
    for (int r : rows) {
        const QString value = m_source->displayText(r, column);
        auto it = byValue.find(value);
        if (it == byValue.end()) {
            Group g;
            g.level = level;
            g.parent = parent;
            g.value = value;
            m_groups.push_back(g);
            it = byValue.insert(value, m_groups.size() - 1);
            made << it.value();
        }
        m_groups[it.value()].rows << r;
    }
    std::stable_sort(made.begin(), made.end(),
                     [this](int a, int b) { return groupValueLess(m_groups[a].value, m_groups[b].value); });
    for (int g : std::as_const(made)) {
        out << g;
        if (level + 1 < m_groupColumns.size()) {
            QVector<int> children;
            // A copy, because the recursion appends to m_groups and may move it, which would leave
            // a reference to these rows dangling. The children are collected in a local list for
            // the same reason.
            const QVector<int> groupRows = m_groups[g].rows;
            buildLevel(g, groupRows, level + 1, children);
            m_groups[g].children = children;
        }
    }
}

// A collapsed group adds its header and nothing else, so its rows keep -1 in m_rowOfSource. An
// expanded group with two rows takes four entries: header, both rows, footer. Nested groups put
// their own headers and footers between the outer two.
void GroupedRowsModel::appendGroup(int group)
{
    m_entries.push_back({GroupHeader, group});
    const Group &g = m_groups[group];
    if (!g.expanded)
        return;
    if (g.children.isEmpty()) {
        for (int r : g.rows) {
            m_rowOfSource[r] = m_entries.size();
            m_entries.push_back({DataRow, r});
        }
    } else {
        for (int c : g.children)
            appendGroup(c);
    }
    m_entries.push_back({GroupFooter, group});
}

bool GroupedRowsModel::isSumColumn(int column) const
{
    return column >= 0 && column < m_source->columns().size() && m_source->columns()[column].footer == FooterKind::Sum;
}

GroupedRowsModel::RowKind GroupedRowsModel::kindOf(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries[row].kind : DataRow;
}

int GroupedRowsModel::mapToSource(int row) const
{
    if (row < 0 || row >= m_entries.size() || m_entries[row].kind != DataRow)
        return -1;
    return m_entries[row].index;
}

int GroupedRowsModel::mapFromSource(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= m_rowOfSource.size())
        return -1;
    const int row = m_rowOfSource[sourceRow];
    if (row >= 0)
        return row;
    // Hidden in a collapsed group: the outermost collapsed header.
    for (int e = 0; e < m_entries.size(); ++e) {
        // Entries run from outer to inner and a collapsed group's inner headers are not listed, so
        // the first match is the header on screen. Rows held back with an open last group match
        // nothing and give -1.
        if (m_entries[e].kind == GroupHeader && m_groups[m_entries[e].index].rows.contains(sourceRow)
            && !m_groups[m_entries[e].index].expanded)
            return e;
    }
    return -1;
}

int GroupedRowsModel::groupOf(int row) const
{
    if (row < 0 || row >= m_entries.size() || m_entries[row].kind == DataRow)
        return -1;
    return m_entries[row].index;
}

// value() gives a default group for a number out of range: level 0, no rows, expanded.
int GroupedRowsModel::groupLevel(int group) const { return m_groups.value(group).level; }

int GroupedRowsModel::groupRowCount(int group) const { return m_groups.value(group).rows.size(); }

// Tries the cached sum, then the figures set for outermost groups, then adds up the source rows as
// Money. A column whose field the data set lacks gives a default Money, which is not cached.
Money GroupedRowsModel::groupSum(int group, int column) const
{
    Money sum;
    if (group < 0 || group >= m_groups.size() || !m_source || !m_source->dataSet())
        return sum;
    const DataSet *ds = m_source->dataSet();
    const Group &g = m_groups[group];
    if (auto known = g.sums.constFind(column); known != g.sums.constEnd())
        return *known;
    const QString name = m_source->columns().value(column).field;
    if (const ResultTotals *figures = outerFiguresOf(group)) {
        sum = figures->columns.value(name.toLower()).sum;
    } else {
        const int field = ds->fieldIndex(name);
        if (field < 0)
            return sum;
        for (int r : g.rows)
            sum += Money::fromVariant(ds->valueAt(r, field));
    }
    g.sums.insert(column, sum);
    return sum;
}

QString GroupedRowsModel::groupText(int group) const
{
    if (group < 0 || group >= m_groups.size())
        return {};
    const Group &g = m_groups[group];
    const int column = m_groupColumns.value(g.level);
    // The three texts go in with one arg() call, so a group value that itself contains %1 is not
    // filled in again.
    const QString head = QStringLiteral("%1%2：%3").arg(g.expanded ? QStringLiteral("▼ ") : QStringLiteral("▶ "),
                                                       m_source->headerData(column, Qt::Horizontal).toString(), g.value);
    if (groupFiguresPending(group))
        return head + QStringLiteral("（已读取 %1 项，正在合计……）").arg(g.rows.size());
    const ResultTotals *figures = outerFiguresOf(group);
    QString text = head + QStringLiteral("（%1 项）").arg(figures ? figures->rows : qint64(g.rows.size()));
    for (int c = 0; c < m_source->columnCount(); ++c) {
        if (!isSumColumn(c))
            continue;
        const GridColumn &col = m_source->columns()[c];
        const QString mask = col.footerMask.isEmpty() ? col.mask : col.footerMask;
        text += QStringLiteral("  %1=%2").arg(m_source->headerData(c, Qt::Horizontal).toString(),
                                              formatNumber(groupSum(group, c), mask));
    }
    return text;
}

// Joins the values from the outermost down, each followed by U+001F, so that groups AB then C and
// A then BC get different keys.
QString GroupedRowsModel::pathOf(int group) const
{
    QString path;
    for (int p = group; p >= 0; p = m_groups[p].parent)
        path.prepend(m_groups[p].value + QChar(0x1f));
    return path;
}

bool GroupedRowsModel::isExpanded(int group) const { return m_groups.value(group).expanded; }

// Leaves the groups themselves alone: their numbers and cached sums stay valid, and just the
// visible entries are made again. The path is recorded so that the state outlives the next
// rebuild().
void GroupedRowsModel::setExpanded(int group, bool on)
{
    if (group < 0 || group >= m_groups.size() || m_groups[group].expanded == on)
        return;
    beginResetModel();
    m_groups[group].expanded = on;
    if (on)
        m_collapsed.remove(pathOf(group));
    else
        m_collapsed.insert(pathOf(group));
    m_entries.clear();
    // appendGroup() writes only the rows it shows, so the former positions of newly hidden rows
    // have to be wiped first.
    m_rowOfSource.fill(-1);
    for (int g : std::as_const(m_topGroups))
        appendGroup(g);
    endResetModel();
}

void GroupedRowsModel::toggle(int row)
{
    const int g = groupOf(row);
    // groupOf() also answers for footers, so the kind is checked to let headers alone toggle.
    if (g >= 0 && m_entries[row].kind == GroupHeader)
        setExpanded(g, !m_groups[g].expanded);
}

void GroupedRowsModel::expandAll()
{
    beginResetModel();
    for (Group &g : m_groups)
        g.expanded = true;
    m_collapsed.clear();
    m_entries.clear();
    m_rowOfSource.fill(-1);
    for (int g : std::as_const(m_topGroups))
        appendGroup(g);
    endResetModel();
}

void GroupedRowsModel::collapseAll()
{
    beginResetModel();
    // Inner groups are marked too, so opening an outer one shows its inner headers closed. Groups
    // that first appear later are not in m_collapsed and start expanded.
    for (int g = 0; g < m_groups.size(); ++g) {
        m_groups[g].expanded = false;
        m_collapsed.insert(pathOf(g));
    }
    m_entries.clear();
    m_rowOfSource.fill(-1);
    for (int g : std::as_const(m_topGroups))
        appendGroup(g);
    endResetModel();
}

int GroupedRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_entries.size(); }

int GroupedRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant GroupedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || !m_source)
        return {};
    const Entry &e = m_entries[index.row()];
    // Answered before data rows are passed on, so the source is not asked for this role; an
    // invalid result tells the print code to lay out separate cells.
    if (role == WholeRowTextRole)
        return e.kind == GroupHeader && index.column() == 0 ? data(index, Qt::DisplayRole) : QVariant();
    if (e.kind == DataRow) {
        // The source can be shorter than the entries while it is being changed, before rebuild()
        // has caught up.
        if (e.index >= m_source->rowCount())
            return {};
        return m_source->data(m_source->index(e.index, index.column()), role);
    }
    const Group &g = m_groups[e.index];
    switch (role) {
    case Qt::DisplayRole:
        if (e.kind == GroupHeader)
            return index.column() == 0 ? QVariant(QString(g.level * 4, QLatin1Char(' ')) + groupText(e.index)) : QVariant();
        if (isSumColumn(index.column()) && !groupFiguresPending(e.index)) {
            const GridColumn &col = m_source->columns()[index.column()];
            return formatNumber(groupSum(e.index, index.column()), col.footerMask.isEmpty() ? col.mask : col.footerMask);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (e.kind == GroupFooter)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        return QBrush(e.kind == GroupHeader ? QColor(128, 0, 0) : QColor(64, 64, 64));
    case Qt::BackgroundRole:
        return QBrush(e.kind == GroupHeader ? QColor(0xf3, 0xec, 0xd3) : QColor(0xfa, 0xf7, 0xec));
    case Qt::FontRole:
        if (e.kind == GroupHeader) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant GroupedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GroupedRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || !m_source)
        return Qt::NoItemFlags;
    const Entry &e = m_entries[index.row()];
    if (e.kind != DataRow)
        return Qt::ItemIsEnabled;
    return m_source->flags(m_source->index(e.index, index.column()));
}

// Sends no signal of its own; a change comes back through the source's dataChanged, which with
// groups resets this model, so the index passed in may be stale afterwards.
bool GroupedRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int source = index.isValid() ? mapToSource(index.row()) : -1;
    if (source < 0)
        return false;
    return m_source->setData(m_source->index(source, index.column()), value, role);
}

}  // namespace tavk

#include "moc_grouped_rows_model.cpp"
