// Writing a grid to a file as the user sees it: the visible columns in
// screen order with their captions, the rows as the grid shows them and the
// footer row. Excel files are .xlsx (the old .xls format can't be written
// here); HTML pages are written directly.
#pragma once

#include "platform/money.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavk {

class DataGrid;

// The columns a file gets: the grouped ones first (outermost first), then
// the visible ones in screen order.
QList<int> exportedColumns(const DataGrid &grid);

// The number a footer's text shows ("15.50", "￥1,234.00", "-3"); nullopt
// for a text that is more than a number ("发生业务= 3 单", "合计").
std::optional<Money> footerNumber(const QString &text);

// False with the reason in *error when the file could not be written.
// Numbers go into the workbook as numbers, everything else as the grid's
// text.
bool writeGridXlsx(const DataGrid &grid, const QString &path, const QString &title, QString *error = nullptr);
bool writeGridHtml(const DataGrid &grid, const QString &path, const QString &title, QString *error = nullptr);

// The name with every character a file name may not hold (\ / : * ? " < > |
// and control characters) replaced by "-".
QString safeFileName(const QString &name);

}  // namespace tavk
