// Where a print saved as a PDF goes by default: the user's documents
// folder, under the print's name and, for a document, its number, so the
// copy of one bill doesn't overwrite the last one's.
#pragma once

#include "platform/report_design_target.h"

#include <QString>

namespace tavk {

// The documents folder, or the home folder where there is none.
QString defaultPdfFolder();

// folder/name[-number].pdf. The number is read from the first dataset
// with rows: its first row's column "单号" or a column ending in "单号".
// Characters a file name may not hold become "-".
QString suggestedPdfPath(const PrintJob &job, const QString &folder);

}  // namespace tavk
