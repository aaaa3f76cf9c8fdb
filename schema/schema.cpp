#include "schema/schema.h"

namespace tavk::schema {

// Placeholder until the schema source lands.
QStringList ddl(DbEngine, Target) { return {}; }
QStringList systemRows(DbEngine, Target) { return {}; }
void create(Db &, Target) {}

}  // namespace tavk::schema
