// The backup made before the books are started afresh. Standalone mode
// copies the main SQLite file online (VACUUM INTO: a consistent, compacted
// copy while the program keeps it open); LAN mode runs pg_dump on the
// catalog, without a shell, the password handed over in a password file
// that only this user can read, never on the command line.
#pragma once

#include "platform/db.h"

#include <QString>

namespace tavk {

// Writes the backup of main to file, replacing it. Throws DbError with a
// message for the user; a failed backup leaves no half-written file.
void backupDatabase(Db &main, const QString &file);

// The pg_dump program used (the newest of the installed server versions,
// else the one on the path); empty when none is installed.
QString pgDumpProgram();

}  // namespace tavk
