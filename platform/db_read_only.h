// A SQLite file the program only reads (one the user picked to copy rows
// from): opened read-only, so nothing the program does can change it, and
// without the pragmas that would switch its journal mode.
#pragma once

#include "platform/db.h"

#include <memory>

namespace tavk {

// Throws DbError when the file can't be opened; a file that is no SQLite
// database fails at its first statement.
std::shared_ptr<Db> openReadOnlySqlite(const QString &name, const QString &file);

}  // namespace tavk
