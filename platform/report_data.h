// The rows a printed report reads: column names and a snapshot of values.
// The report engine knows nothing of datasets or databases; each source of
// rows (a DataSet, a grid's model, a test's table) is handed over through
// this small interface.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace tavk {

// What a column holds, so that the default layout knows which columns to
// right-align and to total.
enum class ReportColumnKind { Text, Integer, Decimal, DateTime, Binary };

class ReportData {
public:
    virtual ~ReportData() = default;

    virtual QStringList columnNames() const = 0;
    virtual int rowCount() const = 0;
    // Null or invalid for a cell without a value.
    virtual QVariant value(int row, int column) const = 0;
    // By default guessed from the first value that is not null.
    virtual ReportColumnKind columnKind(int column) const;

    int columnCount() const { return columnNames().size(); }
    // Latin letters compared without case; -1 when there is no such column.
    int columnIndex(const QString &name) const;
};

using ReportDataPtr = std::shared_ptr<const ReportData>;

// Rows held in memory: for tests, grids and anything already read.
class MemoryReportData : public ReportData {
public:
    MemoryReportData() = default;
    explicit MemoryReportData(const QStringList &columns, const QList<QVariantList> &rows = {});

    void setColumns(const QStringList &columns);
    // A shorter row is padded with nulls.
    void addRow(const QVariantList &row);
    // A declared kind wins over the guess from the values.
    void setColumnKind(int column, ReportColumnKind kind);

    QStringList columnNames() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;
    ReportColumnKind columnKind(int column) const override;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    QList<int> m_kinds;  // -1: guess
};

// The kind of a single value (Text for null).
ReportColumnKind reportValueKind(const QVariant &value);

// A value as printed when no mask is given: amounts in their shortest exact
// form, dates as yyyy-MM-dd (with the time when it is not midnight), null
// and binary values as empty text.
QString reportValueText(const QVariant &value);

}  // namespace tavk
