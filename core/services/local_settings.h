// The local settings row (一般数据表 of the local file) and the session
// copies made from it at start-up.
#pragma once

#include "platform/db.h"

namespace tavk {

struct Session;

// Copies the first row of 一般数据表 into the session. A missing row leaves
// the copies as they are.
void readLocalSettings(Db &local, Session &s);

}  // namespace tavk
