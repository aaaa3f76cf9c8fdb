/*
 * Turns a Money amount into display text through a mask, and typed text into an amount. Formatting
 * cuts the mask at its semicolons, reads the section it needs into tokens and layout counts,
 * rounds the amount to that section's places, then walks the tokens to write the text. Rounding
 * comes before the test for zero, so an amount that rounds to nothing is laid out as zero and gets
 * no minus sign added. No state is kept between calls.
 */
#include "platform/number_format.h"

#include <QList>
#include <QStringList>

namespace tavk {

namespace {

// Splits at ";" outside quoted text.
QStringList splitSections(const QString &mask)
{
    // The result has at least one entry, even for an empty mask, so the caller can take the first
    // without a check. Two semicolons in a row give an empty section, which keeps the zero section
    // third.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        // Quote marks stay in the section text, because MaskSection needs them to tell literal
        // text from digit places. A quote left open keeps later semicolons in the same section.
        current += c;
    }
    sections << current;
    return sections;
}

// Only these signs pull the minus in front of them; with another, such as €, -5 in "€0.00" shows
// as "€-5.00".
bool isCurrencySign(QChar c)
{
    return c == QChar(0xFFE5) || c == QChar(0x00A5) || c == QLatin1Char('$');
}

struct MaskToken {
    enum Type { Literal, Zero, Hash, Point, Comma } type;
    QString text;  // Literal only
};

// One section, read once into tokens and the facts the layout needs.
struct MaskSection {
    QList<MaskToken> tokens;
    bool grouping = false;
    int wholePlaces = 0;        // 0/# before the point
    int decimalPlaces = 0;      // 0/# after the point
    int minWholeDigits = 0;     // from the leftmost 0 before the point to it
    int minDecimalDigits = 0;   // from the point to the rightmost 0 after it
    // Stays -1 in a section with neither a digit place nor a point, and render then adds no minus.
    int numberStart = -1;       // token where the number (and its sign) begins

    explicit MaskSection(const QString &text)
    {
        bool seenPoint = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = text.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? text.size() : end;
                tokens.append(MaskToken{MaskToken::Literal, text.mid(i + 1, stop - i - 1)});
                i = stop;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                const bool zero = c == QLatin1Char('0');
                tokens.append(MaskToken{zero ? MaskToken::Zero : MaskToken::Hash, {}});
                if (seenPoint) {
                    ++decimalPlaces;
                    // Each 0 moves the minimum out to itself: "0.0#0" shows at least three
                    // decimals, "0.0#" at least one.
                    if (zero)
                        minDecimalDigits = decimalPlaces;
                } else {
                    ++wholePlaces;
                }
            } else if (c == QLatin1Char('.') && !seenPoint) {
                seenPoint = true;
                tokens.append(MaskToken{MaskToken::Point, {}});
            } else if (c == QLatin1Char(',')) {
                grouping = true;
                tokens.append(MaskToken{MaskToken::Comma, {}});
            } else {
                tokens.append(MaskToken{MaskToken::Literal, QString(c)});
            }
        }
        // The leftmost 0 before the point sets how many whole digits always show.
        int place = 0;
        for (const MaskToken &t : tokens) {
            if (t.type == MaskToken::Point)
                break;
            if (t.type == MaskToken::Zero || t.type == MaskToken::Hash) {
                // "#,##0" has four places and three of them stand before the 0, so at least one
                // digit shows; "0##" gives three.
                if (t.type == MaskToken::Zero && minWholeDigits == 0)
                    minWholeDigits = wholePlaces - place;
                ++place;
            }
        }
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const auto type = tokens[i].type;
            if (type == MaskToken::Zero || type == MaskToken::Hash || type == MaskToken::Point) {
                numberStart = int(i);
                break;
            }
        }
        // Commas between the sign and the number are stepped over, so "￥,0.00" also puts the minus
        // before ￥.
        if (numberStart > 0) {
            qsizetype j = numberStart - 1;
            while (j >= 0 && tokens[j].type == MaskToken::Comma)
                --j;
            if (j >= 0 && tokens[j].type == MaskToken::Literal && tokens[j].text.size() == 1 && isCurrencySign(tokens[j].text[0]))
                numberStart = int(j);
        }
    }

    int roundingPlaces() const { return qMin(decimalPlaces, 4); }

    // magnitude is already rounded to this section's places.
    QString render(Money magnitude, bool minus) const
    {
        const uint64_t raw = uint64_t(magnitude.abs().raw());
        // A raw value of 10050 splits into whole 1 and remainder 50, which must be padded to
        // "0050"; unpadded it would read as .50 instead of .0050.
        const uint64_t whole = raw / uint64_t(Money::Scale);
        // Four decimals from the value, then zeros for any further places.
        QString fraction = QString::number(raw % uint64_t(Money::Scale)).rightJustified(4, QLatin1Char('0'));
        if (decimalPlaces > 4)
            fraction += QString(decimalPlaces - 4, QLatin1Char('0'));
        fraction.truncate(decimalPlaces);
        int shownDecimals = int(fraction.size());
        // With "0.0##", 1.5 has the decimals "500" and drops back to "5", where the rightmost 0 of
        // the mask stops it.
        while (shownDecimals > minDecimalDigits && fraction[shownDecimals - 1] == QLatin1Char('0'))
            --shownDecimals;

        // A zero whole part starts with no digits, so "#.##" shows 0.5 as ".5" while "0.##" pads
        // it to "0.5".
        QString digits = whole == 0 ? QString() : QString::number(whole);
        if (digits.size() < minWholeDigits)
            digits = digits.rightJustified(minWholeDigits, QLatin1Char('0'));
        const qsizetype wholeCount = digits.size();
        qsizetype nextDigit = 0;

        QString out;
        auto putWholeDigits = [&](qsizetype upTo) {
            for (; nextDigit < upTo; ++nextDigit) {
                out += digits[nextDigit];
                const qsizetype fromRight = wholeCount - 1 - nextDigit;
                // The separator follows its digit at once, ahead of any literal text that comes
                // next in the mask. 1234567 gets one after the 1 and one after the 4, with six and
                // three digits left.
                if (grouping && fromRight > 0 && fromRight % 3 == 0)
                    out += QLatin1Char(',');
            }
        };

        int wholePlace = 0;
        int decimalPlace = 0;
        bool afterPoint = false;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (minus && i == numberStart)
                out += QLatin1Char('-');
            const MaskToken &t = tokens[i];
            switch (t.type) {
            case MaskToken::Literal:
                out += t.text;
                break;
            case MaskToken::Comma:
                break;
            case MaskToken::Point:
                // Whole digits of a mask without whole places go before the point.
                putWholeDigits(wholeCount);
                afterPoint = true;
                if (shownDecimals > 0)
                    out += QLatin1Char('.');
                break;
            case MaskToken::Zero:
            case MaskToken::Hash:
                if (afterPoint) {
                    if (decimalPlace < shownDecimals)
                        out += fraction[decimalPlace];
                    ++decimalPlace;
                } else {
                    // Place p (from the left) shows the digit at the same
                    // distance from the right; the first place takes all the
                    // digits the mask has no place for.
                    const qsizetype placesToRight = wholePlaces - 1 - wholePlace;
                    // In "#-##" the first place has two to its right, so for 12345 it writes 123
                    // and the result is "123-45".
                    putWholeDigits(qMax<qsizetype>(nextDigit, wholeCount - placesToRight));
                    ++wholePlace;
                }
                break;
            }
        }
        return out;
    }
};

}  // namespace

QString formatNumber(const Money &value, const QString &mask)
{
    if (mask.isEmpty())
        return value.toString(2);
    const QStringList texts = splitSections(mask);
    const MaskSection positive(texts[0]);
    const bool hasNegative = texts.size() > 1 && !texts[1].isEmpty();
    const bool hasZero = texts.size() > 2 && !texts[2].isEmpty();

    if (value.isNegative() && hasNegative) {
        const MaskSection negative(texts[1]);
        // The negative section supplies its own marks, so it gets the amount without a sign,
        // rounded to its own places: -5 in "0.00;(0.00)" shows as "(5.00)".
        const Money shown = value.abs().rounded(negative.roundingPlaces());
        if (shown.isZero() && hasZero)
            return MaskSection(texts[2]).render(Money(), false);
        if (!shown.isZero())
            return negative.render(shown, false);
        // With that mask -0.004 rounds to zero and shows as "0.00", without the brackets.
        return positive.render(Money(), false);
    }
    // A negative amount that gets here has no negative section, so render adds the minus. Zero is
    // judged after rounding: 0.004 in "0.00;;-" shows as "-".
    const Money shown = value.rounded(positive.roundingPlaces());
    if (shown.isZero())
        return hasZero ? MaskSection(texts[2]).render(Money(), false) : positive.render(Money(), false);
    return positive.render(shown, shown.isNegative());
}

// The normalization also turns full-width spaces into plain ones, which Money::parse accepts
// around the number.
std::optional<Money> parseAmount(const QString &text)
{
    // Full-width digits, signs, points and commas become their plain forms
    // (and "￥" the plain yen sign, which Money::parse accepts as well).
    return Money::parse(text.normalized(QString::NormalizationForm_KC));
}

}  // namespace tavk
