// The local settings row (一般数据表 of the local file) and the session
// copies made from it at start-up.
#pragma once

#include "platform/db.h"

namespace tavk {

struct Session;

// Copies the first row of 一般数据表 into the session. A missing row leaves
// the copies as they are.
void readLocalSettings(Db &local, Session &s);
// The same from the local file at path, over a connection of its own that
// is closed again (at start-up, and when a workstation connects again after
// an installer changed the file).
void readLocalSettingsFile(const QString &path, Session &s);

// Seconds a connect waits for a server that does not answer: tavk.ini
// beside the program, [server] connectTimeout, 1 to 60, default 5 (a shop's
// server answers within a second or not at all).
int connectTimeoutSetting();
int defaultConnectTimeout();

// Whether this installation sells by the piece ([sales] pieceEntry in the
// program's settings): the sales-out entry of the menu and the document
// opener then show the piece-entry bill instead of the sales-out bill.
bool pieceEntrySalesSetting();
void savePieceEntrySalesSetting(bool on);

}  // namespace tavk
