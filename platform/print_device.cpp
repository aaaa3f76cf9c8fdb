/*
 * Sends a print job to paper, to a preview window, to a PDF file or into the template designer,
 * using Qt's print classes. Printing and previewing share one route: preparePrinter sets up a
 * QPrinter, then the job's document paints its own pages on it. Saving as PDF goes by a file
 * dialog and writeReportPdf instead, and the preview's added button uses that same method.
 * Cancelled dialogs come back as false, while errors travel as ReportError.
 */
#include "platform/print_device.h"

#include "platform/pdf_file_name.h"

#include "platform/desktop.h"
#include "platform/dialog_parent.h"
#include "platform/report_designer.h"

#include <QAction>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace tavk {

namespace {

void preparePrinter(QPrinter &printer, const PrintJob &job)
{
    printer.setDocName(job.name);
    // The layout carries its own full-page mode, so it has to be set before setFullPage, which it
    // could otherwise undo.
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
        QPrintDialog dialog(&printer, dialogParent(m_parent));
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setMinMax(1, pages);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // A chosen range is cut to the document: of 8 pages, "3 to 20" prints 3 to 8. Without a
        // range, or with a first page of 0 (none set), all pages go out.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            first = printer.fromPage();
            last = qMin(pages, printer.toPage());
        }
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("无法打开打印机“%1”，打印取消。").arg(printer.printerName()));
    job.document.paintPages(painter, printer, first, last);
    // Ending the painter completes the print job; the printer is declared first so that it
    // outlives the painter.
    painter.end();
    return true;
}

void QtPrintDevice::preview(const PrintJob &job)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, job);
    // Without a printer the preview's print button would have nowhere to
    // go: it saves a PDF instead, like the added button.
    if (!hasPrinter())
        printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintPreviewDialog dialog(&printer, dialogParent(m_parent));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + job.name);
    dialog.resize(1000, 760);
    // The dialog asks again whenever it needs the pages anew, so each request paints the whole
    // document. Holding the job by reference is enough because exec() below returns only after the
    // dialog has closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&job](QPrinter *target) {
        QPainter painter(target);
        job.document.paintPages(painter, *target);
    });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("另存为PDF"));
        pdf->setObjectName(QStringLiteral("savePdf"));
        pdf->setToolTip(QStringLiteral("把打印内容保存为 PDF 文件"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [this, &job] {
            // An exception must not leave a slot and pass through Qt's event loop, so a failed
            // save ends here as a message and the preview stays open.
            try {
                saveAsPdf(job);
            } catch (const ReportError &e) {
                desktop().messages().warning(QStringLiteral("警告"), e.message());
            }
        });
    }
    dialog.exec();
}

bool QtPrintDevice::saveAsPdf(const PrintJob &job)
{
    FileDialogRequest request;
    request.title = QStringLiteral("另存为PDF");
    request.filter = QStringLiteral("PDF 文件 (*.pdf)");
    request.fileName = suggestedPdfPath(job, defaultPdfFolder());
    request.defaultSuffix = QStringLiteral("pdf");
    const QString path = desktop().fileDialogs().saveFileName(request);
    if (path.isEmpty())
        return false;
    // Throws on failure, so the message below appears only for a file that was written.
    writeReportPdf(job.document, path, job.name);
    desktop().messages().information(QStringLiteral("温馨提示"), QStringLiteral("已保存为 PDF 文件：\n") + path);
    return true;
}

bool QtPrintDevice::design(ReportDesignTarget &target)
{
    ReportDesigner designer(target, dialogParent(m_parent));
    designer.exec();
    return designer.saved();
}

}  // namespace tavk
