/*
 * Does decimal arithmetic on amounts held as whole ten-thousandths in an int64_t, so 1.5 is 15000.
 * Values come in from text, doubles or variants, and go out as text with zero to four decimals.
 * Products, quotients and rounding all pass through mulDivRound, which rounds once, half away from
 * zero.
 */
#include "platform/money.h"

#include <cmath>

namespace tavk {

namespace {

// a*b/d rounded half away from zero, without overflow for the magnitudes a
// shop deals with (uses 128-bit intermediates).
int64_t mulDivRound(int64_t a, int64_t b, int64_t d)
{
    // Makes a division by zero give zero.
    if (d == 0)
        return 0;
    __int128 n = (__int128)a * b;
    bool neg = (n < 0) != (d < 0);
    __int128 an = n < 0 ? -n : n;
    __int128 ad = d < 0 ? -(__int128)d : d;
    // Works on magnitudes, so the sign does not affect rounding: -25/10 becomes (25+5)/10 = 3,
    // then -3.
    __int128 q = (an + ad / 2) / ad;
    return int64_t(neg ? -q : q);
}

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}  // namespace

Money Money::fromDouble(double v)
{
    // Infinity and NaN become zero.
    if (!std::isfinite(v))
        return Money();
    // The double seen from SQLite is the nearest binary value of a decimal
    // with at most four places; rounding at the fifth place recovers it.
    double scaled = v * Scale;
    return fromRaw(int64_t(std::llround(scaled)));
}

// Commas and yen signs are dropped wherever they stand. "¥1,234.56785" gives whole 1234, frac 5678
// and roundDigit 5, so raw is 12345679. ".5" and "5." are accepted; a sign or point without a
// digit is not.
std::optional<Money> Money::parse(const QString &input)
{
    QString t = input.trimmed();
    t.remove(QChar(0xFFE5));  // ￥
    t.remove(QChar(0x00A5));  // ¥
    t.remove(QLatin1Char(','));
    t.remove(QChar(0xFF0C));  // full-width comma
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, seenPoint = false;
    int roundDigit = -1;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        // isDigit() also accepts digits of other scripts, which the subtraction below would
        // misread.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        int d = c.unicode() - '0';
        anyDigit = true;
        if (!seenPoint) {
            whole = whole * 10 + d;
            // Tested at each digit, so a long run is refused before whole itself can overflow.
            if (whole > (__int128)(INT64_MAX / Scale))
                return std::nullopt;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            // The fifth decimal alone decides the rounding; later ones are just checked to be
            // digits.
            roundDigit = d;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    // Fills up to four places: the 5 of "1.5" becomes 5000.
    frac *= pow10(4 - fracDigits);
    int64_t raw = int64_t(whole) * Scale + frac;
    if (roundDigit >= 5)
        raw += 1;
    return fromRaw(neg ? -raw : raw);
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return fromRaw(v.toLongLong() * Scale);
    case QMetaType::Bool:
        return Money(v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        return fromString(v.toString());
    }
}

QString Money::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    // Sign and digits are taken after rounding, so -0.004 at two decimals prints "0.00" without a
    // minus.
    int64_t r = rounded(decimals).m_raw;
    bool neg = r < 0;
    uint64_t a = neg ? uint64_t(-r) : uint64_t(r);
    uint64_t whole = a / Scale;
    uint64_t frac = a % Scale;
    QString s = QString::number(whole);
    if (decimals > 0) {
        uint64_t f = frac / uint64_t(pow10(4 - decimals));
        // The padding keeps leading zeros: 1.005 at two decimals rounds to 1.01, whose f is 1 and
        // prints as "01".
        s += QLatin1Char('.') + QString::number(f).rightJustified(decimals, QLatin1Char('0'));
    }
    if (neg && r != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::toPlainString() const
{
    QString s = toString(4);
    if (s.contains(QLatin1Char('.'))) {
        // Stops at the point, so 100 keeps its own zeros.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    int64_t step = pow10(4 - decimals);
    return fromRaw(mulDivRound(m_raw, 1, step) * step);
}

// Two raws multiplied carry the scale twice, so one is divided out: 15000*20000/10000 = 30000, or
// 3.
Money Money::operator*(Money o) const { return fromRaw(mulDivRound(m_raw, o.m_raw, Scale)); }
// Scaling up before dividing keeps the decimals: 1/3 is 10000*10000/30000 = 3333.
Money Money::operator/(Money o) const { return fromRaw(mulDivRound(m_raw, Scale, o.m_raw)); }
Money Money::operator/(int n) const { return fromRaw(mulDivRound(m_raw, 1, n)); }
// One division takes out both the scale and the hundred, so 15 percent of 200 is rounded once and
// gives 30.
Money Money::percent(Money pct) const { return fromRaw(mulDivRound(m_raw, pct.m_raw, Scale * 100)); }

}  // namespace tavk
