// What the template designer and a print device see of the report engine:
// the loaded template, the data bound to it, its pages and saving it back.
// The engine implements it; the designer and the devices know only this,
// so the engine can own its device without the device knowing the engine.
#pragma once

#include "platform/report_layout.h"
#include "platform/report_template.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavk {

// Everything a print was made of, and its pages as laid out.
struct PrintJob {
    QString name;          // the template name, or the title of a grid or window print
    QString templatePath;  // empty for grid and window prints and the bare default layout
    QList<ReportDataset> datasets;
    QList<ReportVariable> variables;
    ReportDocument document;
};

class ReportDesignTarget {
public:
    virtual ~ReportDesignTarget() = default;

    // The file's name without ".apt", and the file (empty: none).
    virtual QString templateName() const = 0;
    virtual QString templatePath() const = 0;
    // False while the default layout stands in.
    virtual bool hasTemplate() const = 0;
    virtual ReportTemplate currentTemplate() const = 0;
    virtual QList<ReportDataset> datasets() const = 0;
    virtual QList<ReportVariable> variables() const = 0;
    virtual ReportDocument render(const ReportTemplate &reportTemplate) const = 0;
    virtual PrintJob job() const = 0;
    // Writes the template's text under templatePath() and keeps it loaded.
    // Throws ReportError.
    virtual void saveTemplate(const QByteArray &json) = 0;
};

}  // namespace tavk
