// Where the program finds its files: the program folder holds data/,
// PritFiles/ and Images/. TAVK_HOME overrides the folder (tests, a shop that
// keeps its data elsewhere).
#pragma once

#include <QString>

namespace tavk {

QString programDir();           // ends without a slash
QString mainDataFile();         // data/tavk.db: the main database in 单机 mode
QString localDataFile();        // data/local.db: local settings and scratch copies
QString printDir();             // PritFiles/ with a trailing slash
QString imageDir();             // Images/ with a trailing slash
// tavk-initdb as it is typed to run it: its full path beside the program
// (the program folder is not on the search path), quoted when the path
// holds a space.
QString initdbCommand();

}  // namespace tavk
