// A DataSet as a Qt table model: cells read the rows in memory (no query per
// painted cell); in-place edits go through the dataset's edit and post.
#pragma once

#include "platform/dataset_values.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <optional>
#include <QHash>
#include <QPointer>
#include <QVector>

namespace tavk {

class DataSet;

enum class FooterKind { None, Sum, Count, Min, Max, Text };

struct GridColumn {
    QString field;
    QString caption;          // the field name when empty
    int width = 80;
    Qt::Alignment alignment;  // empty: numbers right, the rest left
    QString mask;             // number display mask, as formatNumber() reads it
    FooterKind footer = FooterKind::None;
    QString footerMask;       // the column's mask when empty
    QString footerText;       // FooterKind::Text, e.g. "合计"
    bool readOnly = false;
    // A yes/no column shown as a check box; ticking stores checkedValue,
    // unticking 0 (some tables keep yes as -1).
    bool check = false;
    int checkedValue = 1;

    // Each factory has a form without the caption for a column headed by
    // its field's own name.
    static GridColumn text(const QString &field, int width = 80) { return text(field, field, width); }
    static GridColumn text(const QString &field, const QString &caption, int width = 80)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        return c;
    }
    static GridColumn checkBox(const QString &field, int width = 50, int checkedValue = 1)
    {
        return checkBox(field, field, width, checkedValue);
    }
    static GridColumn checkBox(const QString &field, const QString &caption, int width = 50, int checkedValue = 1)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        c.check = true;
        c.checkedValue = checkedValue;
        c.alignment = Qt::AlignCenter;
        return c;
    }
    static GridColumn number(const QString &field, const QString &mask, int width = 80,
                             FooterKind footer = FooterKind::None)
    {
        return number(field, field, mask, width, footer);
    }
    static GridColumn number(const QString &field, const QString &caption, const QString &mask, int width = 80,
                             FooterKind footer = FooterKind::None)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.mask = mask;
        c.width = width;
        c.footer = footer;
        return c;
    }
};

// A row's colours as a screen gives them; an invalid colour leaves the
// grid's own.
struct RowColours {
    QColor text;
    QColor background;
};
// Asked with the dataset's row (whatever the view shows above it) and the
// column.
using RowColourRule = std::function<RowColours(int row, int column)>;

// The figures of a whole result for the footer, where the dataset holds
// only the rows read so far (a long report read as it is scrolled).
struct ColumnTotal {
    Money sum, min, max;
    bool any = false;
    void add(const Money &v)
    {
        sum += v;
        if (!any || v < min)
            min = v;
        if (!any || v > max)
            max = v;
        any = true;
    }
};
struct ResultTotals {
    qint64 rows = 0;
    QHash<QString, ColumnTotal> columns;  // by lower-case field name
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    // The colours of the data rows (Qt::ForegroundRole, Qt::BackgroundRole).
    void setRowColours(RowColourRule rule);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    // Without declared columns every field shows under its own name.
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    // The columns follow the dataset's fields (none were declared).
    bool autoColumns() const { return m_autoColumns; }
    int columnOfField(const QString &field) const;
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // The text a cell shows: numbers through the column's mask, Money
    // without a mask in its shortest form, a date-time at midnight as a date.
    QString displayText(int row, int column) const;
    // The longest displayText of the first `rows` rows of a column. Under
    // a mask without optional digits ('#') or an exponent a number's text
    // grows with its distance from zero on either side, so only the
    // largest, the smallest and a zero are formatted, not every row.
    QString longestText(int column, int rows) const;
    // The footer cell of a column: its text, or the sum / count / min / max
    // over the rows the dataset shows, through the footer's mask.
    QString footerText(int column) const;
    bool hasFooter() const;
    // The footer shows these figures (columns they leave out still add up
    // the rows shown); nullopt returns to adding up the rows.
    void setWholeTotals(std::optional<ResultTotals> totals);
    // The whole result's figures are being worked out: the footer's
    // counts and sums stay empty until setWholeTotals gives them, rather
    // than add up the rows read so far as if they were all.
    void setWholeTotalsPending();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    RowColourRule m_rowColours;

Q_SIGNALS:
    void footerChanged();
    // An in-place edit was refused (bad text, a failed post).
    void errorOccurred(const QString &message);

private:
    struct ResolvedColumn {
        int field = -1;
        FieldType type = FieldType::String;
        bool editable = false;
    };
    void resolve();
    void onAboutToReset();
    void onReset();
    void footersDirty();
    Qt::Alignment alignmentOf(int column) const;

    QPointer<DataSet> m_dataSet;
    QVector<GridColumn> m_columns;
    bool m_autoColumns = true;
    QVector<ResolvedColumn> m_resolved;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = true;
    bool m_resetting = false;
    mutable QVector<QString> m_footerCache;
    mutable bool m_footerValid = false;
    std::optional<ResultTotals> m_whole;
    bool m_wholePending = false;
};

// A value as a grid shows it (see DataSetModel::displayText).
QString displayValue(const QVariant &value, FieldType type, const QString &mask);

}  // namespace tavk
