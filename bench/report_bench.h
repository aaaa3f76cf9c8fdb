// The report screens on the benchmark's database: every report of the
// table over all the sales bills, and a line report of about 100,000 rows
// in its grid (first rows shown, then scrolled to the end).
#pragma once

#include "platform/db.h"

namespace tavk::bench {

void runReportTimings(Db &db);

}  // namespace tavk::bench
