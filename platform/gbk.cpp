/*
 * Converts text to and from GBK, measures and cuts it by encoded bytes, and checks the byte
 * structure of GBK data. Measuring and cutting both walk the text one character at a time through
 * charLength() and charBytes().
 */
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tavk {

namespace {

// Chosen once, at the first call; GB18030 steps in where Qt has no GBK converter.
const char *codecName()
{
    static const char *name = QStringEncoder("GBK").isValid() ? "GBK" : "GB18030";
    return name;
}

// Bytes of one character (a surrogate pair counts as one).
qsizetype charBytes(QStringEncoder &encoder, QStringView ch)
{
    if (ch.size() == 1 && ch.front().unicode() < 0x80)
        return 1;
    QByteArray bytes = encoder.encode(ch);
    return bytes.size();
}

// UTF-16 units of the character at i; an unpaired surrogate counts as one.
qsizetype charLength(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 1;
}

}  // namespace

QString gbkCodecName() { return QString::fromLatin1(codecName()); }

QByteArray toGbk(QStringView text)
{
    QStringEncoder encoder(codecName());
    return encoder.encode(text);
}

QString fromGbk(QByteArrayView bytes)
{
    QStringDecoder decoder(codecName());
    return decoder.decode(bytes);
}

qsizetype gbkLength(QStringView text)
{
    QStringEncoder encoder(codecName());
    qsizetype total = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = charLength(text, i);
        total += charBytes(encoder, text.mid(i, n));
        i += n;
    }
    return total;
}

QString gbkLeft(const QString &text, qsizetype maxBytes)
{
    QStringEncoder encoder(codecName());
    qsizetype total = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype n = charLength(text, i);
        const qsizetype bytes = charBytes(encoder, QStringView(text).mid(i, n));
        // Stops before a character that doesn't fit whole: with maxBytes 3, one letter and two
        // 2-byte characters give 1, 3, then 5, so the last is left out.
        if (total + bytes > maxBytes)
            break;
        total += bytes;
        i += n;
    }
    return text.left(i);
}

bool isWellFormedGbk(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        if (b == 0x80 || b == 0xFF || i + 1 == n)
            return false;
        // Consumes the second byte too, as it may be below 0x80 and would otherwise pass for a
        // character of its own.
        const auto t = static_cast<unsigned char>(bytes[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    return true;
}

}  // namespace tavk
