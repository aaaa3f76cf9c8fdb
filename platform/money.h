// Fixed-point amounts and quantities: a 64-bit integer counting
// ten-thousandths. All business arithmetic runs on this type; doubles only
// appear at the boundary to SQLite, which keeps NUMERIC as binary floats.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace tavk {

class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    constexpr Money(int units) : m_raw(int64_t(units) * Scale) {}
    constexpr Money(long long units) : m_raw(int64_t(units) * Scale) {}

    static constexpr Money fromRaw(int64_t raw) { Money m; m.m_raw = raw; return m; }
    // Rounds to four decimals, half away from zero.
    static Money fromDouble(double v);
    // Accepts "12", "-12.5", "1,234.5678", "￥12.30", " 3 "; more than four
    // decimals are rounded half away from zero. Empty or malformed → nullopt.
    static std::optional<Money> parse(const QString &text);
    // parse() or zero.
    static Money fromString(const QString &text) { return parse(text).value_or(Money()); }
    // From what a database or a widget gives: numbers, decimal text, null (0).
    static Money fromVariant(const QVariant &v);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Plain decimal text with the given number of decimals (rounded half
    // away from zero), no grouping: "1234.50".
    QString toString(int decimals = 4) const;
    // Shortest exact form: "1234.5", "12", "-0.0001".
    QString toPlainString() const;
    QVariant toVariant() const { return QVariant::fromValue(*this); }

    // Rounded to the given number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;
    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }
    Money abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }

    constexpr auto operator<=>(const Money &) const = default;
    Money operator-() const { return fromRaw(-m_raw); }
    Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    // Product of two amounts (price × quantity), rounded to four decimals.
    Money operator*(Money o) const;
    Money operator*(int n) const { return fromRaw(m_raw * n); }
    // Quotient rounded to four decimals; division by zero gives zero.
    Money operator/(Money o) const;
    Money operator/(int n) const;
    // Percentage: this × pct / 100, rounded to four decimals.
    Money percent(Money pct) const;

private:
    int64_t m_raw = 0;
};

}  // namespace tavk

Q_DECLARE_METATYPE(tavk::Money)
