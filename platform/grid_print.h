// Printing a grid or a whole window as it is on screen, through the print
// preview: the grid on letter paper (12.7 mm margins) with its columns
// scaled to the page width and the header and footer rows on every page;
// the window on A4, scaled to fit.
#pragma once

#include "platform/print_device.h"
#include "platform/report_layout.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

namespace tavk {

struct GridPrintOptions {
    QString title;       // at the top of every page
    // The grid's footer row (totals), by model column; printed under the
    // rows of every page when not empty.
    QStringList footer;
};

// Every row of the model (tree rows expanded), the given columns in order
// (all when empty) with their screen widths in pixels (measured from the
// texts when empty).
ReportDocument gridDocument(const QAbstractItemModel &model, const GridPrintOptions &options,
                            const QList<int> &columns = {}, const QList<int> &widths = {});
// The columns as the view shows them: its order, widths and hidden columns.
ReportDocument gridDocument(const QAbstractItemView &view, const GridPrintOptions &options);
void previewGrid(PrintDevice &device, const QAbstractItemView &view, const GridPrintOptions &options = {});

ReportDocument widgetDocument(QWidget &widget);
void previewWidget(PrintDevice &device, QWidget &widget, const QString &title = {});

}  // namespace tavk
