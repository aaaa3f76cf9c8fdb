// Where a report goes: the printer with or without its dialog, the preview
// window and the template designer. The program uses the Qt version; tests
// use FakePrintDevice (print_device_fake.h), which records each job.
#pragma once

#include "platform/report_design_target.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tavk {

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    virtual bool hasPrinter() const = 0;
    // withDialog: the print dialog (pages 1..page count, one copy) first.
    // False when the dialog was cancelled. Throws ReportError when the
    // printer cannot be opened.
    virtual bool print(const PrintJob &job, bool withDialog) = 0;
    // A modal preview with page navigation and zoom.
    virtual void preview(const PrintJob &job) = 0;
    // Saves a print as a PDF file (the choice of file is the device's).
    // False when cancelled. Throws ReportError when the file can't be written.
    virtual bool saveAsPdf(const PrintJob &job) = 0;
    // The modal template designer on the engine's template. True when a
    // changed template was saved.
    virtual bool design(ReportDesignTarget &target) = 0;
};

class QtPrintDevice : public PrintDevice {
public:
    explicit QtPrintDevice(QWidget *parent = nullptr) : m_parent(parent) {}
    // The window the dialogs belong to (the main window).
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    bool hasPrinter() const override;
    bool print(const PrintJob &job, bool withDialog) override;
    void preview(const PrintJob &job) override;
    bool saveAsPdf(const PrintJob &job) override;
    bool design(ReportDesignTarget &target) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace tavk
