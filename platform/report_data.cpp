/*
 * Keeps a table of cell values for reports and turns single values into a kind and a printable
 * text. A column's kind is the one declared with setColumnKind or, failing that, is found by
 * running the column's cells through reportValueKind. MemoryReportData keeps each row exactly as
 * wide as the column list; setColumns and addRow both see to that, so value() needs only its
 * bounds check.
 */
#include "platform/report_data.h"

#include "platform/dataset_values.h"

#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace tavk {

ReportColumnKind ReportData::columnKind(int column) const
{
    // SQLite hands back whole amounts of a NUMERIC column as integers: a
    // column with one fraction among its whole numbers is a decimal one.
    const int rows = rowCount();
    // Only whole numbers keep the scan going. The cells 1, null, 2.5 give Integer, are skipped,
    // then return Decimal; a text or date in the first filled cell settles the kind at once. A
    // column without values is Text.
    std::optional<ReportColumnKind> kind;
    for (int r = 0; r < rows; ++r) {
        const QVariant v = value(r, column);
        if (!v.isValid() || v.isNull())
            continue;
        const ReportColumnKind k = reportValueKind(v);
        if (!kind)
            kind = k;
        else if (*kind == ReportColumnKind::Integer && k == ReportColumnKind::Decimal)
            return k;
        if (*kind != ReportColumnKind::Integer)
            break;
    }
    return kind.value_or(ReportColumnKind::Text);
}

int ReportData::columnIndex(const QString &name) const
{
    const QStringList names = columnNames();
    // Of names that differ only in case, the first one wins.
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

MemoryReportData::MemoryReportData(const QStringList &columns, const QList<QVariantList> &rows)
{
    setColumns(columns);
    for (const QVariantList &row : rows)
        addRow(row);
}

void MemoryReportData::setColumns(const QStringList &columns)
{
    m_columns = columns;
    // Declared kinds are reset here, so setColumnKind has to come after setColumns. Rows already
    // held are cut or padded at the end: values stay by position, not by name.
    m_kinds = QList<int>(columns.size(), -1);
    for (QVariantList &row : m_rows)
        row.resize(columns.size());
}

void MemoryReportData::addRow(const QVariantList &row)
{
    QVariantList copy = row;
    // A longer row loses its extra values, and a row added before the columns are set is cut to
    // nothing.
    copy.resize(m_columns.size());
    m_rows.append(copy);
}

void MemoryReportData::setColumnKind(int column, ReportColumnKind kind)
{
    if (column >= 0 && column < m_kinds.size())
        m_kinds[column] = int(kind);
}

QVariant MemoryReportData::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(row).at(column);
}

ReportColumnKind MemoryReportData::columnKind(int column) const
{
    if (column >= 0 && column < m_kinds.size() && m_kinds.at(column) >= 0)
        return ReportColumnKind(m_kinds.at(column));
    return ReportData::columnKind(column);
}

ReportColumnKind reportValueKind(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ReportColumnKind::Text;
    // Money is a class of its own whose type id is assigned at run time, so it is compared here
    // and can't be a case of the switch below.
    if (value.metaType() == QMetaType::fromType<Money>())
        return ReportColumnKind::Decimal;
    if (values::isIntegerType(value.metaType()))
        return ReportColumnKind::Integer;
    if (values::isFloatType(value.metaType()))
        return ReportColumnKind::Decimal;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ReportColumnKind::DateTime;
    case QMetaType::QByteArray:
        return ReportColumnKind::Binary;
    default:
        return ReportColumnKind::Text;
    }
}

QString reportValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toPlainString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating-point values go through Money, so they print in the same form as amounts.
        return Money::fromDouble(value.toDouble()).toPlainString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

}  // namespace tavk
