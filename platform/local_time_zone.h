// The program's local time zone, read once.
#pragma once

namespace tavk {

// Local date-times go through the C library, which looks at /etc/localtime
// again on every conversion while TZ is unset (a file status call each: a
// report of a hundred thousand dates spent seconds on it). Naming that same
// file in TZ makes it read once. A TZ already set is left as it is. Call it
// first thing in main(), before any date is converted.
void readLocalTimeZoneOnce();

}  // namespace tavk
