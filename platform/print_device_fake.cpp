/*
 * Records each print, preview, PDF and design call in a list and answers from fields the test sets
 * beforehand. Only saveAsPdf produces output, and only when pdfPath is set.
 */
#include "platform/print_device_fake.h"


namespace tavk {

bool FakePrintDevice::print(const PrintJob &job, bool withDialog)
{
    // A direct print ignores acceptDialog: with it false, just the prints with a dialog count as
    // cancelled.
    const bool printed = !withDialog || acceptDialog;
    jobs.append({withDialog ? PrintMode::Dialog : PrintMode::Direct, job, printed});
    return printed;
}

void FakePrintDevice::preview(const PrintJob &job)
{
    jobs.append({PrintMode::Preview, job, false});
}

bool FakePrintDevice::saveAsPdf(const PrintJob &job)
{
    jobs.append({PrintMode::Pdf, job, false});
    if (pdfPath.isEmpty())
        return false;
    writeReportPdf(job.document, pdfPath, job.name);
    return true;
}

bool FakePrintDevice::design(ReportDesignTarget &target)
{
    jobs.append({PrintMode::Design, target.job(), false});
    return false;
}

QList<PrintJob> FakePrintDevice::printed() const
{
    QList<PrintJob> out;
    for (const CapturedPrint &c : jobs) {
        if (c.printed)
            out.append(c.job);
    }
    return out;
}

}  // namespace tavk
