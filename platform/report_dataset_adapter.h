// Hands a DataSet to the report engine: a snapshot of the rows it shows
// (filter applied, the row being edited as it stands), taken when the
// dataset is added, so that the report keeps its rows after the screen
// closes the dataset or moves on.
#pragma once

#include "platform/report_data.h"

namespace tavk {

class DataSet;
class ReportEngine;

// Columns carry the fields' declared types (amounts are totalled by the
// default layout, ids and flags are not). A closed dataset gives no rows.
ReportDataPtr reportDataFrom(const DataSet &dataset);
void addDataset(ReportEngine &engine, const DataSet &dataset, const QString &displayName);

}  // namespace tavk
