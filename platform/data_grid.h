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
    // dataset's edit and post.
    void setReadOnly(bool on);
    bool isReadOnly() const;

    QTableView *view() const { return m_view; }
    DataSetModel *model() const { return m_model; }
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

Q_SIGNALS:
    // An edit or a move was refused; the screen shows the message.
    void errorOccurred(const QString &message);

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

    QTableView *m_view;
    DataSetModel *m_model;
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
