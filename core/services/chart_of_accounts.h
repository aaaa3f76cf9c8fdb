// The chart of accounts (财_会计科目) apart from its screens: the numbers
// proposed for a new subject and the reasons a subject can't be deleted.
#pragma once

#include "platform/db.h"

#include <QString>
#include <optional>

namespace tavk {

// Largest number among the subjects under parent in that class, plus 1; on
// an empty level the class followed by "01".
qint64 proposeSiblingNumber(Db &main, int parent, int subjectClass);
// The parent's first child is the parent's number followed by "01" (1001 →
// 100101), the next ones follow the largest child.
qint64 proposeChildNumber(Db &main, int parent);
// Empty when the subject may be deleted, else the message that refuses it.
QString subjectDeleteRefusal(Db &main, int number);
// True when candidate is subject itself or lies below it.
bool subjectIsWithin(Db &main, int candidate, int subject);

}  // namespace tavk
