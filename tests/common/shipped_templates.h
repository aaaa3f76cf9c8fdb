// Checks a shipped print template (templates/<name>.apt) against what a
// screen's print really handed over: every field and variable it names.
#pragma once

#include "platform/print_device.h"
#include "platform/report_layout.h"
#include "platform/report_template.h"

#include <QString>
#include <QStringList>

namespace tavk::test {

// The template's expressions that the job's datasets and variables lack
// (empty when it prints with this screen's data).
inline QStringList unknownInShippedTemplate(const QString &templateName, const PrintJob &job)
{
    const ReportTemplate t =
        ReportTemplate::load(qEnvironmentVariable("TAVK_SOURCE_DIR") + QStringLiteral("/templates/") + templateName +
                             QStringLiteral(".apt"));
    ReportBindings b;
    b.datasets = job.datasets;
    b.variables = job.variables;
    return unknownReportExpressions(t, b);
}

}  // namespace tavk::test

#define TAVK_VERIFY_SHIPPED_TEMPLATE(name, job)                                                                       \
    do {                                                                                                              \
        const QStringList unknown_ = tavk::test::unknownInShippedTemplate(name, job);                                 \
        QVERIFY2(unknown_.isEmpty(), qPrintable(QString(name) + QStringLiteral(": ") + unknown_.join(", ")));          \
    } while (false)
