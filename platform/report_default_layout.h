// The layout a document prints with until it has a template of its own:
// the title, the variables as a header block, the first dataset as a table
// with its column names, the totals of its decimal columns, page numbers.
#pragma once

#include "platform/report_layout.h"
#include "platform/report_template.h"

namespace tavk {

// The title comes from the variable 单据标题 (or 标题, 表单标题), else the
// template name. The columns come from the data, so the layout is built for
// the datasets at hand.
ReportTemplate defaultReportLayout(const QString &templateName, const ReportBindings &bindings);

}  // namespace tavk
