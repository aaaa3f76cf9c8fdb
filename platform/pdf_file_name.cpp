/*
 * Proposes where a print job is saved as a PDF: a default folder, and a path whose file name joins
 * the job's name with a document number found in its data.
 */
#include "platform/pdf_file_name.h"

#include "platform/report_data.h"

#include <QDir>
#include <QStandardPaths>

namespace tavk {

QString defaultPdfFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

QString suggestedPdfPath(const PrintJob &job, const QString &folder)
{
    QString name = job.name.isEmpty() ? QStringLiteral("打印") : job.name;
    for (const ReportDataset &d : job.datasets) {
        if (!d.data || d.data->rowCount() == 0)
            continue;
        // The first dataset with rows decides alone, and in it the first column ending in 单号, read
        // from the first row; an empty number is left off without trying another column.
        const QStringList columns = d.data->columnNames();
        for (int c = 0; c < columns.size(); ++c) {
            if (!columns[c].endsWith(QStringLiteral("单号")))
                continue;
            const QString no = d.data->value(0, c).toString().trimmed();
            if (!no.isEmpty())
                name += QLatin1Char('-') + no;
            break;
        }
        break;
    }
    QString safe;
    safe.reserve(name.size());
    // A slash left in the number would act as a path separator, so XS/001 becomes XS-001.
    for (const QChar ch : std::as_const(name))
        safe += (ch.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(ch)) ? QLatin1Char('-') : ch;
    return QDir(folder).filePath(safe + QStringLiteral(".pdf"));
}

}  // namespace tavk
