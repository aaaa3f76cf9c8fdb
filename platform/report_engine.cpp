/*
 * Keeps the state of one print (path, template, datasets, variables) and hands it to a print
 * device as a finished job. Jobs and PDFs lay the report out afresh from currentTemplate() and
 * bindings(), so data changed after one print shows in the next. With no template loaded, a
 * default layout is built from the same data. Loading and saving let ReportError through to the
 * caller, while print() and saveAsPdf() turn it into a warning and a false result.
 */
#include "platform/report_engine.h"

#include "platform/dialog_parent.h"
#include "platform/report_default_layout.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

namespace tavk {

ReportEngine::ReportEngine() : ReportEngine(std::make_shared<QtPrintDevice>()) {}

// A null device falls back to the Qt one, and setPrintDevice() ignores null, so m_device can be
// used without a check.
ReportEngine::ReportEngine(std::shared_ptr<PrintDevice> device, WarningHandler warning)
    : m_device(device ? std::move(device) : std::make_shared<QtPrintDevice>()), m_warning(std::move(warning))
{
}

void ReportEngine::setPrintDevice(std::shared_ptr<PrintDevice> device)
{
    if (device)
        m_device = std::move(device);
}

void ReportEngine::setWarningHandler(WarningHandler warning)
{
    m_warning = std::move(warning);
}

void ReportEngine::clear()
{
    m_template.reset();
    m_path.clear();
    m_datasets.clear();
    m_variables.clear();
}

void ReportEngine::loadFromFile(const QString &path)
{
    // Emptied first because load() may throw: the engine then holds no template, while the path
    // already names the new file.
    m_template.reset();
    m_path = path;
    m_template = ReportTemplate::load(path);
}

void ReportEngine::loadOrDefault(const QString &path)
{
    if (QFileInfo::exists(path)) {
        loadFromFile(path);
        return;
    }
    m_template.reset();
    m_path = path;
}

QString ReportEngine::templateName() const
{
    QString name = QFileInfo(m_path).fileName();
    // "Bill.APT" gives "Bill"; a name with another ending stays whole.
    if (name.endsWith(QLatin1String(".apt"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

ReportTemplate ReportEngine::currentTemplate() const
{
    if (m_template)
        return *m_template;
    return defaultReportLayout(templateName(), bindings());
}

void ReportEngine::saveTemplate(const ReportTemplate &reportTemplate)
{
    if (m_path.isEmpty())
        throw ReportError(QStringLiteral("没有打开的打印模板文件，无法保存。"));
    // Written before it is kept, so a save that throws leaves the loaded template as it was.
    reportTemplate.save(m_path);
    m_template = reportTemplate;
}

void ReportEngine::saveTemplate(const QByteArray &json)
{
    if (m_path.isEmpty())
        throw ReportError(QStringLiteral("没有打开的打印模板文件，无法保存。"));
    // Parsed before the file is opened, so invalid text throws and leaves the file alone.
    // QSaveFile replaces the old file only on commit(), which keeps it intact when writing fails.
    ReportTemplate parsed = ReportTemplate::fromJson(json);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) < 0 || !file.commit())
        throw ReportError(QStringLiteral("无法保存打印模板：%1（%2）").arg(m_path, file.errorString()));
    m_template = std::move(parsed);
}

void ReportEngine::clearDatasets()
{
    m_datasets.clear();
}

void ReportEngine::addDataset(ReportDataPtr data, const QString &displayName)
{
    m_datasets.append({displayName, std::move(data)});
}

void ReportEngine::clearVariables()
{
    m_variables.clear();
}

void ReportEngine::setVariable(const QString &name, const QString &value)
{
    for (ReportVariable &v : m_variables) {
        if (v.name == name) {
            v.value = value;
            return;
        }
    }
    m_variables.append({name, value});
}

QString ReportEngine::variable(const QString &name) const
{
    for (const ReportVariable &v : m_variables) {
        if (v.name == name)
            return v.value;
    }
    return {};
}

ReportBindings ReportEngine::bindings() const
{
    ReportBindings b;
    b.datasets = m_datasets;
    b.variables = m_variables;
    // Pictures named in a template are looked up beside the template file; without a path the
    // layout loads none by name.
    if (!m_path.isEmpty())
        b.pictureDir = QFileInfo(m_path).absolutePath();
    return b;
}

ReportDocument ReportEngine::render(const ReportTemplate &reportTemplate) const
{
    return layoutReport(reportTemplate, bindings());
}

PrintJob ReportEngine::job() const
{
    PrintJob job;
    job.name = templateName();
    job.templatePath = m_path;
    job.datasets = m_datasets;
    job.variables = m_variables;
    job.document = render();
    return job;
}

void ReportEngine::warn(const QString &title, const QString &text) const
{
    if (m_warning)
        m_warning(title, text);
    else
        QMessageBox::warning(dialogParent(), title, text);
}

bool ReportEngine::print(bool withDialog)
{
    if (!m_device->hasPrinter()) {
        warn(QStringLiteral("警告"), QStringLiteral("未安装打印机"));
        // The shop can still see the bill and hand it out as a PDF.
        m_device->preview(job());
        return false;
    }
    try {
        // job() runs inside the try as well, so a ReportError from laying out the pages is shown
        // like one from the device.
        return m_device->print(job(), withDialog);
    } catch (const ReportError &e) {
        warn(QStringLiteral("警告"), e.message());
        return false;
    }
}

bool ReportEngine::printWithDialog()
{
    return print(true);
}

bool ReportEngine::printWithoutDialog()
{
    return print(false);
}

void ReportEngine::preview()
{
    m_device->preview(job());
}

bool ReportEngine::saveAsPdf()
{
    try {
        return m_device->saveAsPdf(job());
    } catch (const ReportError &e) {
        warn(QStringLiteral("警告"), e.message());
        return false;
    }
}

bool ReportEngine::design()
{
    return m_device->design(*this);
}

void ReportEngine::renderToPdf(const QString &path) const
{
    writeReportPdf(render(), path, templateName());
}

}  // namespace tavk
