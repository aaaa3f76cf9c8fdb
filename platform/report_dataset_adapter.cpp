/*
 * Copies a DataSet cell by cell into a MemoryReportData, which the report engine then receives.
 * The column names and kinds are set before the check for an open dataset, so a closed one still
 * hands over the columns it reports, just without rows.
 */
#include "platform/report_dataset_adapter.h"

#include "platform/dataset.h"
#include "platform/report_engine.h"

namespace tavk {

namespace {

ReportColumnKind kindOf(FieldType type)
{
    switch (type) {
    // Flags count as whole numbers, which the default layout never totals.
    case FieldType::Integer:
    case FieldType::Boolean:
        return ReportColumnKind::Integer;
    case FieldType::Money:
        return ReportColumnKind::Decimal;
    case FieldType::Date:
    case FieldType::DateTime:
        return ReportColumnKind::DateTime;
    case FieldType::Blob:
        return ReportColumnKind::Binary;
    case FieldType::String:
        break;
    }
    return ReportColumnKind::Text;
}

}  // namespace

ReportDataPtr reportDataFrom(const DataSet &dataset)
{
    auto data = std::make_shared<MemoryReportData>(dataset.fieldNames());
    const QVector<FieldInfo> &fields = dataset.fields();
    // Declaring the kinds spares the guess from the values: a money column that holds only whole
    // numbers stays Decimal and can still be totalled.
    for (int c = 0; c < fields.size(); ++c)
        data->setColumnKind(c, kindOf(fields.at(c).type));
    if (!dataset.isOpen())
        return data;
    const int rows = dataset.recordCount();
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c) {
            QVariant v = dataset.valueAt(r, c);
            // SQLite keeps dates as text: print them as dates.
            if ((fields.at(c).type == FieldType::Date || fields.at(c).type == FieldType::DateTime)
                && v.typeId() == QMetaType::QString) {
                // Text that can't be read as a date stays as it is and prints unchanged. A Date
                // field drops the time part, a DateTime field keeps it.
                if (const auto dt = values::toDateTime(v))
                    v = fields.at(c).type == FieldType::Date ? QVariant(dt->date()) : QVariant(*dt);
            }
            row.append(v);
        }
        data->addRow(row);
    }
    return data;
}

void addDataset(ReportEngine &engine, const DataSet &dataset, const QString &displayName)
{
    engine.addDataset(reportDataFrom(dataset), displayName);
}

}  // namespace tavk
