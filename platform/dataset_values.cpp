/*
 * Brings field values held in QVariants to common forms so that they can be compared, hashed,
 * shown and stored. Numbers become Money and dates become a local QDateTime; toNumber and
 * toDateTime do this and give nullopt for what they can't read. compare tries dates, then numbers,
 * then the text made by toText, and key builds a prefixed string for the same kinds.
 * convertForField is the strict way into a field: it gives the form to store or throws
 * DataSetError. No function keeps state between calls, so their order doesn't matter.
 */
#include "platform/dataset_values.h"

#include <QByteArray>

namespace tavk {

// The name goes into the message convertForField throws, so it is worded for the user.
QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::String: return QStringLiteral("文本");
    case FieldType::Integer: return QStringLiteral("整数");
    case FieldType::Money: return QStringLiteral("数值");
    case FieldType::Boolean: return QStringLiteral("是否");
    case FieldType::Date: return QStringLiteral("日期");
    case FieldType::DateTime: return QStringLiteral("日期时间");
    case FieldType::Blob: return QStringLiteral("二进制");
    }
    return {};
}

namespace values {

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

bool isNumber(const QVariant &v)
{
    if (isNull(v))
        return false;
    if (v.metaType() == QMetaType::fromType<Money>())
        return true;
    // Bool counts as a number, so compare and key treat a flag numerically.
    return isIntegerType(v.metaType()) || isFloatType(v.metaType()) || v.metaType().id() == QMetaType::Bool;
}

bool isIntegerType(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatType(QMetaType t) { return t.id() == QMetaType::Double || t.id() == QMetaType::Float; }

namespace {

// Plain decimal text ("-12.5", "3", " 0.00005 "), as PostgreSQL hands
// numbers over, read in place with the rounding of Money::parse. Text is a
// number only in that form (what passes both toDouble and Money::parse):
// anything else is no number, told without copying the text, which matters
// when a sort compares two texts a million times. Only a whole part too
// long to be sure of is left to the general reading.
enum class PlainDecimal { Number, NotNumber, Unsure };

// One pass splits the digits into the whole part, four decimals and one digit that decides the
// rounding; out is written only with Number. "12.34567" gives whole 12, frac 3456 and roundDigit
// 7, so raw is 123457.
PlainDecimal plainDecimal(QStringView t, Money &out)
{
    qsizetype i = 0, n = t.size();
    while (i < n && t[i].isSpace())
        ++i;
    while (n > i && t[n - 1].isSpace())
        --n;
    bool neg = false;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        neg = t[i] == u'-';
        ++i;
    }
    int64_t whole = 0, frac = 0;
    int wholeDigits = 0, fracDigits = 0, roundDigit = -1;
    bool point = false, tooLong = false;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.') {
            if (point)
                return PlainDecimal::NotNumber;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return PlainDecimal::NotNumber;
        const int d = c - u'0';
        if (!point) {
            // Fourteen digits followed by four decimals stay below 10^18, which fits int64_t. A
            // longer part is only flagged here, so that a bad character further on still gives
            // NotNumber. Leading zeros count as digits too.
            if (++wholeDigits > 14)
                tooLong = true;
            else
                whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            // Only the fifth decimal decides the rounding; later ones must be digits but are
            // otherwise dropped.
            roundDigit = d;
        }
    }
    // A blank text, a lone sign or a lone point has no digit to read.
    if (wholeDigits + fracDigits == 0 && roundDigit < 0)
        return PlainDecimal::NotNumber;
    if (tooLong)
        return PlainDecimal::Unsure;
    // Fills a short fraction up to four places: "0.5" leaves frac at 5, and three more steps make
    // it 5000.
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    int64_t raw = whole * Money::Scale + frac;
    // Rounded before the sign is applied, so halves go away from zero: "-0.00005" becomes raw 1,
    // then -1.
    if (roundDigit >= 5)
        raw += 1;
    out = Money::fromRaw(neg ? -raw : raw);
    return PlainDecimal::Number;
}

}  // namespace

std::optional<Money> toNumber(const QVariant &v)
{
    if (isNull(v))
        return std::nullopt;
    if (isNumber(v))
        return Money::fromVariant(v);
    if (v.metaType().id() == QMetaType::QString) {
        Money m;
        // Reads the string inside the variant through a view, without a copy; only Unsure goes on
        // to the slower reading.
        switch (plainDecimal(*static_cast<const QString *>(v.constData()), m)) {
        case PlainDecimal::Number: return m;
        case PlainDecimal::NotNumber: return std::nullopt;
        case PlainDecimal::Unsure: break;
        }
    }
    // Byte arrays come straight here, strings only when their whole part has more than 14 digits.
    if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        // Plain numbers only: "1,234" or "￥3" in a text column stay text.
        bool ok = false;
        t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return Money::parse(t);
    }
    return std::nullopt;
}

namespace {

// Reads digits at pos (at least one, at most max); -1 when there are none.
int digitsAt(const QString &t, int &pos, int max)
{
    int v = 0, n = 0;
    while (pos < t.size() && n < max && t[pos] >= QLatin1Char('0') && t[pos] <= QLatin1Char('9')) {
        v = v * 10 + (t[pos].unicode() - '0');
        ++pos;
        ++n;
    }
    // The count tells a zero that was read from no digits at all: "00" gives 0, "-" gives -1.
    return n ? v : -1;
}

// The forms the databases give, "yyyy-MM-dd[ HH:mm[:ss]]", read without
// QDateTime::fromString, whose parser looks up the system time zone on
// every call (a dataset reads one per row and date column).
std::optional<QDateTime> parseIsoFast(const QString &t)
{
    // pos moves through the text once. A nullopt from here isn't final: parseDateTimeText then
    // tries its slower reading.
    int pos = 0;
    const int y = digitsAt(t, pos, 4);
    // The year needs exactly four digits, while the other parts may have one or two. The size is
    // tested before t[pos++], which checks the separator and steps over it.
    if (y < 0 || pos != 4 || pos >= t.size() || t[pos++] != QLatin1Char('-'))
        return std::nullopt;
    const int mo = digitsAt(t, pos, 2);
    if (mo < 0 || pos >= t.size() || t[pos++] != QLatin1Char('-'))
        return std::nullopt;
    const int d = digitsAt(t, pos, 2);
    if (d < 0)
        return std::nullopt;
    int h = 0, mi = 0, sec = 0;
    if (pos < t.size()) {
        if (t[pos] != QLatin1Char(' ') && t[pos] != QLatin1Char('T'))
            return std::nullopt;
        ++pos;
        h = digitsAt(t, pos, 2);
        if (h < 0 || pos >= t.size() || t[pos++] != QLatin1Char(':'))
            return std::nullopt;
        mi = digitsAt(t, pos, 2);
        if (mi < 0)
            return std::nullopt;
        if (pos < t.size()) {
            if (t[pos++] != QLatin1Char(':'))
                return std::nullopt;
            sec = digitsAt(t, pos, 2);
            if (sec < 0)
                return std::nullopt;
        }
        // Whatever follows the seconds, such as ".250" or "Z", is left to the slower reading.
        if (pos != t.size())
            return std::nullopt;
    }
    // Digits in the right places may still name no real day or time: 2023-02-30 is refused here.
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace

std::optional<QDateTime> parseDateTimeText(const QString &text)
{
    // Outer blanks, slashes, fractions and a "Z" fail here and are tidied below: "2024/1/5T8:30Z"
    // becomes "2024-1-5 8:30" and fits the second format.
    if (auto fast = parseIsoFast(text))
        return fast;
    QString t = text.trimmed();
    // "2024-1-5", with eight characters, is the shortest text the formats can take.
    if (t.size() < 8)
        return std::nullopt;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Drop fractions of a second and a zone suffix; dates here are local.
    int dot = t.indexOf(QLatin1Char('.'), 10);
    // The search began behind the ten characters of a full date: in "2024-01-05 08:30:15.250" the
    // point is at 19, and the text is cut to the seconds.
    if (dot > 0)
        t.truncate(dot);
    if (t.endsWith(QLatin1Char('Z')))
        t.chop(1);
    static const char *const formats[] = {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d"};
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

std::optional<QDateTime> toDateTime(const QVariant &v)
{
    if (isNull(v))
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        // Keep the wall-clock time the database holds, whatever zone the
        // driver attached.
        return QDateTime(dt.date(), dt.time());
    }
    case QMetaType::QDate: {
        QDate d = v.toDate();
        if (!d.isValid())
            return std::nullopt;
        return QDateTime(d, QTime(0, 0));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseDateTimeText(v.toString());
    default:
        return std::nullopt;
    }
}

static bool isDateLike(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate;
}

int compare(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs)
{
    // Nulls equal each other and sort before every other value.
    if (isNull(a) || isNull(b))
        return isNull(a) == isNull(b) ? 0 : (isNull(a) ? -1 : 1);
    // One date is enough to try this, since the other side may be text that reads as a date. When
    // either can't be read, the pair falls through to the next rule. Two texts never compare as
    // dates.
    if (isDateLike(a) || isDateLike(b)) {
        auto da = toDateTime(a), db = toDateTime(b);
        if (da && db)
            return *da < *db ? -1 : (*da == *db ? 0 : 1);
    }
    // The number 10 is greater than the text "9" here, but the texts "10" and "9" go on to the
    // text comparison, where "10" comes first.
    if (isNumber(a) || isNumber(b)) {
        auto na = toNumber(a), nb = toNumber(b);
        if (na && nb)
            return *na < *nb ? -1 : (*na == *nb ? 0 : 1);
    }
    return QString::compare(toText(a), toText(b), cs);
}

bool equal(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs) { return compare(a, b, cs) == 0; }

QString key(const QVariant &v)
{
    // Null has no prefix, which keeps it apart from an empty text, whose key is "s".
    if (isNull(v))
        return QString();
    // The raw amount makes the key independent of the numeric type: 1 and 1.0 both give "n10000",
    // while the text "1" gives "s1".
    if (isNumber(v))
        return QLatin1Char('n') + QString::number(Money::fromVariant(v).raw());
    // A date and the date-time at its midnight share a key, as toDateTime sets 00:00:00 for a
    // plain date.
    if (isDateLike(v)) {
        if (auto dt = toDateTime(v))
            return QLatin1Char('d') + dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return QLatin1Char('s') + v.toString();
}

QString toText(const QVariant &v)
{
    if (isNull(v))
        return QString();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toPlainString();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        auto dt = toDateTime(v);
        return dt ? dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Goes through Money, so a double prints the way a Money column does.
        return Money::fromDouble(v.toDouble()).toPlainString();
    case QMetaType::Bool:
        // QVariant's own text would be "true" or "false"; 1 and 0 agree with the numeric reading.
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

QVariant convertForField(const QVariant &v, FieldType type, const QString &fieldName)
{
    if (isNull(v))
        return QVariant();
    const bool isText = v.metaType().id() == QMetaType::QString;
    // Always throws; the QVariant return type only lets each branch end with "return fail()".
    auto fail = [&]() -> QVariant {
        // "数值" is a value already: not "数值值".
        QString kind = fieldTypeName(type);
        if (!kind.endsWith(QChar(u'值')))
            kind += QChar(u'值');
        // One arg call fills all three places at once, so a "%2" inside the refused value is not
        // itself replaced.
        throw DataSetError(QStringLiteral("“%1”不是字段 %2 的有效%3").arg(v.toString(), fieldName, kind));
    };
    switch (type) {
    case FieldType::Money: {
        if (v.metaType() == QMetaType::fromType<Money>())
            return v;
        if (isText) {
            // Blank text stores null rather than failing, as it does for integer, boolean and date
            // fields.
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            auto m = Money::parse(v.toString());
            if (!m)
                return fail();
            return m->toVariant();
        }
        if (isNumber(v))
            return Money::fromVariant(v).toVariant();
        return fail();
    }
    case FieldType::Integer: {
        if (isText) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            // Read as a whole number first, so a long id stays exact without needing room for four
            // decimals. Text such as "12.0" then goes through Money: raw 120000 leaves no
            // remainder and gives 12, while "12.5" leaves 5000 and is refused.
            bool ok = false;
            qlonglong n = t.toLongLong(&ok);
            if (ok)
                return n;
            auto m = Money::parse(t);
            if (!m || m->raw() % Money::Scale != 0)
                return fail();
            return qlonglong(m->raw() / Money::Scale);
        }
        if (v.metaType() == QMetaType::fromType<Money>()) {
            Money m = v.value<Money>();
            if (m.raw() % Money::Scale != 0)
                return fail();
            return qlonglong(m.raw() / Money::Scale);
        }
        // Must come before the isNumber test below, which would return the bool unchanged.
        if (v.metaType().id() == QMetaType::Bool)
            return qlonglong(v.toBool() ? 1 : 0);
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            double d = v.toDouble();
            // The cast drops the fraction: 3.0 equals its cast and passes, 3.5 becomes 3 and is
            // refused.
            if (d != qlonglong(d))
                return fail();
            return qlonglong(d);
        }
        // Only the integer types are left by now; they keep the type they came with.
        if (isNumber(v))
            return v;
        return fail();
    }
    case FieldType::Boolean:
        if (isText) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            // Numbers are tried before the words: "0.00" is false, "2" is true.
            if (auto n = toNumber(t))
                return !n->isZero();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            return fail();
        }
        if (isNumber(v))
            return !Money::fromVariant(v).isZero();
        return fail();
    case FieldType::Date:
    case FieldType::DateTime: {
        if (isText && v.toString().trimmed().isEmpty())
            return QVariant();
        // A date field keeps the date as it is; a date-time field gets its midnight.
        if (v.metaType().id() == QMetaType::QDate)
            return type == FieldType::Date ? v : QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        auto dt = toDateTime(v);
        if (!dt)
            return fail();
        if (type == FieldType::Date)
            return dt->date();
        return *dt;
    }
    case FieldType::Blob:
        if (v.metaType().id() == QMetaType::QByteArray)
            return v;
        return fail();
    case FieldType::String:
        // Text is kept as it stands, blank included, unlike the types above that turn blank text
        // into null.
        if (v.metaType().id() == QMetaType::QString)
            return v;
        return toText(v);
    }
    // Each enumerator returns or throws in its own case, so only a value outside the enum gets
    // here.
    return v;
}

}  // namespace values
}  // namespace tavk
