// Table and column names that the program puts into SQL text. They come
// from the program, never from the user; refusing anything but a plain name
// keeps it that way even if a caller gets it wrong.
#pragma once

#include <QString>

namespace tavk {

// True for a non-empty run of letters (Chinese included), digits and "_".
bool isPlainSqlName(const QString &name);
// Throws DbError "无效的名称：..." unless isPlainSqlName(name).
void checkSqlName(const QString &name);

}  // namespace tavk
