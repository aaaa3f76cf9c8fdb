// Printing through templates on the main window: the one report engine of
// the program and the print sequence every printing screen follows.
#include "core/shell/main_window.h"

#include "core/shell/login_dialog.h"
#include "core/services/paths.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/more_rows.h"
#include "platform/print_device.h"
#include "platform/report_dataset_adapter.h"
#include "platform/report_engine.h"

#include <QAbstractButton>

namespace tavk {

namespace {

void showPrintError(const ReportError &e)
{
    desktop().messages().warning(QStringLiteral("警告"), e.message());
}

}  // namespace

// The engine is built on first use and then shared by every caller. A device set earlier through
// setPrintDevice is kept; otherwise a QtPrintDevice is made.
ReportEngine &MainWindow::Report1()
{
    if (!m_report1) {
        if (!m_printDevice)
            m_printDevice = std::make_shared<QtPrintDevice>(this);
        m_report1 = std::make_shared<ReportEngine>(m_printDevice, [](const QString &title, const QString &text) {
            desktop().messages().warning(title, text);
        });
    }
    return *m_report1;
}

// A null device is ignored, so the present one stays. An engine that already exists is switched
// over as well.
void MainWindow::setPrintDevice(std::shared_ptr<PrintDevice> device)
{
    if (!device)
        return;
    m_printDevice = std::move(device);
    if (m_report1)
        m_report1->setPrintDevice(m_printDevice);
}

// Starts by clearing all variables, so anything a caller wants to add must be set afterwards.
void MainWindow::SetReportVariables()
{
    const Session &s = session();
    ReportEngine &r = Report1();
    r.clearVariables();
    r.setVariable(QStringLiteral("机器号"), QString::number(s.gMachineNo));
    r.setVariable(QStringLiteral("操作员"), s.gOperatorName);
    r.setVariable(QStringLiteral("公司名称"), s.gCompanyName);
    r.setVariable(QStringLiteral("单据电话"), s.gDocPhone);
    r.setVariable(QStringLiteral("单据地址"), s.gDocAddress);
    r.setVariable(QStringLiteral("打印日期"), s.gTodayText);
}

// Unticks the design box when the operator lacks right 42. A null pointer or a widget that is no
// button is ignored.
void MainWindow::CheckDesignRight(QWidget *designBox)
{
    auto *box = qobject_cast<QAbstractButton *>(designBox);
    if (box && box->isChecked() && !LoginDialog::HasRight(42))
        box->setChecked(false);
}

// Loads the template, attaches the data, sets the variables and then designs, previews or prints.
// False means that a ReportError was shown or that the engine's design or print call returned
// false.
bool MainWindow::printTemplate(const QString &name, const QList<PrintDataset> &datasets,
                             const QList<QPair<QString, QString>> &variables, bool design, bool preview)
{
    ReportEngine &r = Report1();
    try {
        r.clear();
        // gPrintDir is set at login; before it the program's own folder.
        const QString folder = session().gPrintDir.isEmpty() ? printDir() : session().gPrintDir;
        r.loadOrDefault(folder + name + QStringLiteral(".apt"));
        r.clearDatasets();
        for (const PrintDataset &d : datasets) {
            // A list read in pieces prints every row.
            if (d.dataSet) {
                // Must precede addDataset's use in printing, or only the rows fetched so far would
                // appear.
                readAllRows(*d.dataSet);
                addDataset(r, *d.dataSet, d.name);
            }
            else
                r.addDataset(nullptr, d.name);
        }
        // Common variables first: the caller's values follow and win where a name is the same.
        SetReportVariables();
        for (const auto &v : variables)
            r.setVariable(v.first, v.second);
        // Design takes precedence when preview is asked for too.
        if (design)
            return r.design();
        if (preview) {
            r.preview();
            return true;
        }
        return r.printWithDialog();
    } catch (const ReportError &e) {
        showPrintError(e);
        return false;
    }
}

void MainWindow::designReport()
{
    // Checked here too, so direct calls are covered and not only the menu entry.
    if (!LoginDialog::HasRight(42))
        return;
    try {
        Report1().design();
    } catch (const ReportError &e) {
        showPrintError(e);
    }
}

}  // namespace tavk
