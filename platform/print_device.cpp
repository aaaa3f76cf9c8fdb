#include "platform/print_device.h"

#include "platform/report_designer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tavk {

namespace {

void preparePrinter(QPrinter &printer, const PrintJob &job)
{
    printer.setDocName(job.name);
    printer.setPageLayout(job.document.pageLayout);
    // The pages place everything from the paper's corner themselves.
    printer.setFullPage(true);
    printer.setCopyCount(1);
}

}  // namespace

bool QtPrintDevice::hasPrinter() const
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

bool QtPrintDevice::print(const PrintJob &job, bool withDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, job);
    const int pages = job.document.pageCount();
    int first = 1, last = pages;
    if (withDialog) {
        QPrintDialog dialog(&printer, m_parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setMinMax(1, pages);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            first = printer.fromPage();
            last = qMin(pages, printer.toPage());
        }
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("无法打开打印机“%1”，打印取消。").arg(printer.printerName()));
    job.document.paintPages(painter, printer, first, last);
    painter.end();
    return true;
}

void QtPrintDevice::preview(const PrintJob &job)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, job);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + job.name);
    dialog.resize(1000, 760);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&job](QPrinter *target) {
        QPainter painter(target);
        job.document.paintPages(painter, *target);
    });
    dialog.exec();
}

bool QtPrintDevice::design(ReportEngine &engine)
{
    ReportDesigner designer(engine, m_parent);
    designer.exec();
    return designer.saved();
}

}  // namespace tavk
