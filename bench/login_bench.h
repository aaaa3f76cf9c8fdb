// Logging in: the data module's shared lists as they open after a login,
// on the bench's catalogue and on one of 100 products, beside the limit of
// their difference (the start must not grow with the catalogue).
#pragma once

#include "platform/db.h"

namespace tavk::bench {

// products: the catalogue of the bench's database (Connection1). customers:
// when not 0, that database's customers and suppliers are topped up to this
// many, and the small one's to 100. server: the PostgreSQL server of the run
// (empty database name for SQLite, where the small file goes to smallDir).
void runLoginTimings(int products, int customers, const DbParams &server, const QString &smallDir);

}  // namespace tavk::bench
