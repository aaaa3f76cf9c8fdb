// The rows of a grid grouped by one or more of its columns: a header row per
// group (its value, how many rows, the sums of its summed columns), the
// group's rows while it is expanded and a footer row with those sums. Over
// a DataSetModel; without groups it passes the rows through one to one.
#pragma once

#include "platform/dataset_model.h"
#include "platform/grid_roles.h"
#include "platform/money.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <optional>

namespace tavk {

// The order of groups: numbers as numbers, the rest as text (dates are
// shown as ISO text, so they sort by day).
bool groupValueLess(const QString &a, const QString &b);

class GroupedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum RowKind { DataRow, GroupHeader, GroupFooter };

    explicit GroupedRowsModel(DataSetModel *source, QObject *parent = nullptr);

    DataSetModel *source() const { return m_source; }
    // Source columns, outermost first; empty: no grouping.
    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupColumns; }
    bool isGrouped() const { return !m_groupColumns.isEmpty(); }

    RowKind kindOf(int row) const;
    // The source row of a data row; -1 for group rows.
    int mapToSource(int row) const;
    // The row showing a source row; its group's header when collapsed.
    int mapFromSource(int sourceRow) const;
    // The group a header or footer row belongs to; -1 for data rows.
    int groupOf(int row) const;
    int groupCount() const { return m_groups.size(); }
    int groupLevel(int group) const;
    // Rows, sums (as Money) and the header's text of a group.
    int groupRowCount(int group) const;
    Money groupSum(int group, int column) const;
    QString groupText(int group) const;
    bool isExpanded(int group) const;
    void setExpanded(int group, bool on);
    void toggle(int row);
    void expandAll();
    void collapseAll();
    // While open, the rows of the last group in the source's order (the run
    // of rows at its end with the same outermost group value) are left out:
    // a list read a piece at a time in the order of its groups shows only
    // groups it has read whole, each with its full count and sums.
    // layOut false: the rows about to come lay the groups out.
    void setLastGroupOpen(bool open, bool layOut = true);
    bool lastGroupOpen() const { return m_lastGroupOpen; }
    // Source rows in the groups (all of them but an open last group's).
    int groupedSourceRows() const { return m_groupedRows; }
    // The outermost groups' counts and sums worked out apart (each group's
    // rows added up by a pass of their own), by group value. While set, even
    // empty, an open last group is shown with the rows read so far: a
    // group's header and footer give its figures from here, and an open
    // group whose figures are not in yet says so instead of a partial count.
    // Cleared, every group adds up its own rows.
    void setOuterGroupFigures(std::optional<QHash<QString, ResultTotals>> figures);
    // The open group's figures are still being worked out.
    bool groupFiguresPending(int group) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Group {
        int level = 0;
        int parent = -1;
        QString value;       // the grouped column's text
        QVector<int> rows;   // source rows, in order
        QVector<int> children;
        bool expanded = true;
        // Sums by column, added up the first time asked: a header repaints
        // its text in every cell of its row. Groups are made anew whenever
        // the rows change.
        mutable QHash<int, Money> sums;
    };
    struct Entry {
        RowKind kind;
        int index;  // source row, or group
    };
    void rebuild();
    void relayout();
    void buildLevel(int parent, const QVector<int> &rows, int level, QVector<int> &out);
    void appendGroup(int group);
    bool isSumColumn(int column) const;
    // The values from the outermost group down: the key of a collapsed group.
    QString pathOf(int group) const;

    QPointer<DataSetModel> m_source;
    QList<int> m_groupColumns;
    QVector<Group> m_groups;
    QVector<int> m_topGroups;
    QVector<Entry> m_entries;
    QVector<int> m_rowOfSource;  // source row → entry (-1 hidden)
    QSet<QString> m_collapsed;
    bool m_lastGroupOpen = false;
    int m_groupedRows = 0;
    std::optional<QHash<QString, ResultTotals>> m_outerFigures;
    QString m_openValue;  // the open last group's value, shown (m_openShown)
    bool m_openShown = false;
    const ResultTotals *outerFiguresOf(int group) const;
};

}  // namespace tavk
