// The grid the screens show a DataSet in: declared columns with captions,
// widths, alignment and number masks; footer totals; the current row kept in
// step with the dataset both ways; a read-only / in-place edit switch; each
// user's column order and widths kept in QSettings.
#pragma once

#include "platform/dataset_model.h"

#include <QPointer>
#include <QWidget>

class QSettings;
class QTableView;

namespace tavk {

class DataSet;
class GridFooter;
class GridGroupPanel;
class GroupedRowsModel;
class GridGroupRowDelegate;

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const;
    void setColumns(const QVector<GridColumn> &columns);
    QVector<GridColumn> columns() const;
    // Read-only by default; when editable, cell edits go through the
    // dataset's edit and post, and moving to another row posts the edit.
    // A read-only grid never moves a dataset that is being added or edited
    // (its edit belongs to the screen's boxes and their save or cancel):
    // clicks and keys leave it on that row.
    void setReadOnly(bool on);
    bool isReadOnly() const;

    QTableView *view() const { return m_view; }
    DataSetModel *model() const { return m_model; }
    // Colours rows by the dataset's row, so they stay on their rows when the
    // grid is grouped or sorted (group rows keep their own look). With
    // keepOnSelection a selected row keeps its text colour.
    void setRowColours(RowColourRule rule, bool keepOnSelection = false);
    QString footerText(int column) const;
    // The width a number column (a mask, a total, right-aligned values)
    // needs for its widest value and its footer; 0 for other columns.
    // Number columns are never narrower than that, so digits are not cut.
    int numberColumnWidth(int logical) const;

    // Restores the layout saved under key (in the program's QSettings) and
    // saves it again whenever the user moves or resizes a column.
    void setLayoutKey(const QString &key);
    QString layoutKey() const { return m_layoutKey; }
    void saveLayout(QSettings &settings, const QString &key) const;
    void restoreLayout(QSettings &settings, const QString &key);

    // Grouping: a panel above the grid takes column headers dragged into it
    // (or chosen from its menu or the header's); each grouped column is
    // hidden and its values head groups of rows with their count and the
    // sums of the summed columns, expanded or collapsed by a click.
    void setGroupPanelVisible(bool on);
    bool groupPanelVisible() const;
    // Drawn in red while nothing is grouped.
    void setGroupPanelHint(const QString &hint);
    QString groupPanelHint() const { return m_groupHint; }
    // Replaces the grouping (fields of declared columns, outermost first).
    void groupBy(const QStringList &fields);
    void addGroup(const QString &field);
    void removeGroup(const QString &field);
    QStringList groupFields() const;
    GroupedRowsModel *groupedRows() const { return m_groups; }
    QWidget *groupPanel() const;

Q_SIGNALS:
    // An edit or a move was refused; the screen shows the message.
    void errorOccurred(const QString &message);
    // A row of data (not a group row) was double-clicked; the dataset is on it.
    void recordDoubleClicked();
    // The grouped columns changed (by the user or by groupBy).
    void groupingChanged();

private:
    void applyColumnWidths();
    bool isNumberColumn(int logical) const;
    void fitNumberColumns();
    void scheduleNumberFit();
    QString columnId(int logical) const;
    int columnOfId(const QString &id) const;
    QStringList visualFields() const;
    void applyOrder(const QStringList &fields);
    void syncViewToDataSet();
    void onViewRowChanged(int row);
    void layoutChanged();
    void applyGroupColumns(const QList<int> &columns);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QTableView *m_view;
    DataSetModel *m_model;
    GroupedRowsModel *m_groups;
    GridGroupRowDelegate *m_delegate = nullptr;
    GridGroupPanel *m_groupPanel;
    QString m_groupHint;
    QPoint m_headerPress;
    int m_headerPressSection = -1;
    GridFooter *m_footer;
    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    QString m_layoutKey;
    QHash<QString, int> m_widths;  // column id → width the user gave
    QStringList m_orderBeforeReset;
    bool m_syncing = false;
    bool m_restoring = false;
    bool m_fitPending = false;
    static constexpr int MaxFitRows = 5000;
};

}  // namespace tavk
