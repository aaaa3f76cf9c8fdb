// The report screens on the benchmark's database: every report of the
// table over all the sales bills, and a line report of about 100,000 rows
// in its grid (first rows shown, then scrolled to the end).
#pragma once

#include "platform/db.h"

namespace tavk::bench {

// summaries: every summary report over all lines; lines: the two line
// reports at about 100,000 rows.
void runReportTimings(Db &db, bool summaries = true, bool lines = true);

}  // namespace tavk::bench
