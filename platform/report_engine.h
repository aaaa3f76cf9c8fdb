// The one report engine of the program. A print follows the same steps
// everywhere: clear; load the template from the print folder; add the
// datasets under their display names; set the variables; then print (with
// or without the dialog), preview or design. The engine keeps the last
// template, datasets and variables after a print, so that a following
// design or print sees them.
#pragma once

#include "platform/print_device.h"
#include "platform/report_data.h"
#include "platform/report_layout.h"
#include "platform/report_template.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavk {

class ReportEngine : public ReportDesignTarget {
public:
    using WarningHandler = std::function<void(const QString &title, const QString &text)>;

    // Prints on the Qt printer; warnings in a message box.
    ReportEngine();
    explicit ReportEngine(std::shared_ptr<PrintDevice> device, WarningHandler warning = {});

    void setPrintDevice(std::shared_ptr<PrintDevice> device);
    PrintDevice &printDevice() const { return *m_device; }
    void setWarningHandler(WarningHandler warning);

    // Forgets the template, the datasets and the variables.
    void clear();

    // Throws ReportError: "找不到打印模板：<path>" for a missing file, or what
    // is wrong with the file. On error the engine holds no template.
    void loadFromFile(const QString &path);
    // A missing file gives the default layout (saved under this path when
    // the designer saves); a broken file still throws.
    void loadOrDefault(const QString &path);
    QString templatePath() const override { return m_path; }
    // The file's name without ".apt" (the default layout's title).
    QString templateName() const override;
    // False while the default layout stands in.
    bool hasTemplate() const override { return m_template.has_value(); }
    // The loaded template, or the default layout built for the current data.
    ReportTemplate currentTemplate() const override;
    // Writes the template under templatePath() and keeps it loaded.
    // Throws ReportError (no path, or the file cannot be written).
    void saveTemplate(const ReportTemplate &reportTemplate);
    // The same with the template's text as typed (kept as it stands once it
    // reads as a valid template).
    void saveTemplate(const QByteArray &json) override;

    void clearDatasets();
    // data may be null: an entry without rows.
    void addDataset(ReportDataPtr data, const QString &displayName);
    QList<ReportDataset> datasets() const override { return m_datasets; }

    void clearVariables();
    // Setting a name again replaces its value in place.
    void setVariable(const QString &name, const QString &value);
    // Empty when not set.
    QString variable(const QString &name) const;
    QList<ReportVariable> variables() const override { return m_variables; }

    ReportBindings bindings() const;
    ReportDocument render() const { return render(currentTemplate()); }
    ReportDocument render(const ReportTemplate &reportTemplate) const override;
    PrintJob job() const override;

    // No printer installed: the warning "未安装打印机", then the preview, from
    // which the print can be saved as PDF; nothing printed.
    // False when nothing was printed (no printer, dialog cancelled, the
    // printer failed: the failure is shown as a warning).
    bool printWithDialog();
    bool printWithoutDialog();
    void preview();
    // The device asks for the file. False when cancelled or it failed (the
    // failure is shown as a warning).
    bool saveAsPdf();
    // True when the designer saved a changed template.
    bool design();
    // Throws ReportError when the file cannot be written.
    void renderToPdf(const QString &path) const;

private:
    bool print(bool withDialog);
    void warn(const QString &title, const QString &text) const;

    std::shared_ptr<PrintDevice> m_device;
    WarningHandler m_warning;
    std::optional<ReportTemplate> m_template;
    QString m_path;
    QList<ReportDataset> m_datasets;
    QList<ReportVariable> m_variables;
};

}  // namespace tavk
