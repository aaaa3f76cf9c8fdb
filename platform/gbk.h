// GBK, the code page of the files exchanged with outside tools and of the
// byte limits that the program counts (the operation log keeps 40 bytes).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavk {

// The codec in use: "GBK"; "GB18030" (a superset) on a Qt without the
// GBK codec.
QString gbkCodecName();

// Characters GBK cannot hold become "?".
QByteArray toGbk(QStringView text);
// Invalid bytes become U+FFFD.
QString fromGbk(QByteArrayView bytes);

// True when every byte is ASCII or part of a two-byte GBK character (lead
// 0x81-0xFE, trail 0x40-0xFE other than 0x7F). The decoders map some
// malformed bytes silently (0x80, 0xFF, a lead byte at the end), so files
// that must be GBK are checked with this first.
bool isWellFormedGbk(QByteArrayView bytes);

// Length of the text in GBK bytes: 1 for ASCII, 2 for a Chinese character.
qsizetype gbkLength(QStringView text);
// The longest beginning of text whose GBK form has at most maxBytes bytes;
// a character that does not fit whole is left out.
QString gbkLeft(const QString &text, qsizetype maxBytes);

}  // namespace tavk
