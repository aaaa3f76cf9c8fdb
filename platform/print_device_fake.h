// A print device for tests: prints, previews and designs nothing, and
// records every job with its template, datasets, variables and pages.
#pragma once

#include "platform/print_device.h"

namespace tavk {

enum class PrintMode { Dialog, Direct, Preview, Pdf, Design };

struct CapturedPrint {
    PrintMode mode;
    PrintJob job;
    bool printed = false;  // reached paper: direct, or the dialog accepted
};

class FakePrintDevice : public PrintDevice {
public:
    bool printerInstalled = true;
    // The answer of the print dialog: false is a cancelled dialog (the job
    // is still recorded, as the dialog was shown).
    bool acceptDialog = true;
    // The file "chosen" for a PDF (empty: the choice is cancelled); the
    // pages are written there.
    QString pdfPath;
    QList<CapturedPrint> jobs;

    bool hasPrinter() const override { return printerInstalled; }
    bool print(const PrintJob &job, bool withDialog) override;
    void preview(const PrintJob &job) override;
    bool saveAsPdf(const PrintJob &job) override;
    bool design(ReportDesignTarget &target) override;

    // The jobs that reached paper (dialog accepted or direct print).
    QList<PrintJob> printed() const;
};

}  // namespace tavk
