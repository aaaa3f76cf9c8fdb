// The report area's start-up: every report of the table gets its menu
// entry's factory.
#pragma once

namespace tavk {

void registerReportScreens();

}  // namespace tavk
