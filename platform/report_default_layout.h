// The layout a document prints with until it has a template of its own:
// the title, the variables as a header block, the first dataset as a table
// of its readable columns (no keys, counters or yes/no flags), the totals of
// its amount and quantity columns (never of unit prices), page numbers.
// Every column is as wide as its widest value, header and total; a table
// too wide for the sheet turns it, then sets its type smaller.
#pragma once

#include "platform/report_layout.h"
#include "platform/report_template.h"

namespace tavk {

// The title comes from the variable 单据标题 (or 标题, 表单标题), else the
// template name. The columns come from the data, so the layout is built for
// the datasets at hand.
ReportTemplate defaultReportLayout(const QString &templateName, const ReportBindings &bindings);

}  // namespace tavk
