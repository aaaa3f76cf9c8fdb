// Display masks of the screens: "￥0.00", "0.##", "#.##", ",0.00;-,0.00",
// and literal text around a number such as "查询商品共= 0 项".
//
// A mask has up to three sections separated by ";": positive, negative and
// zero. An empty or missing negative section means the positive one with a
// minus sign; an empty or missing zero section means the positive one. In a
// section:
//   0   a digit, shown even when it is a leading or trailing zero
//   #   a digit, left out when it is a leading or trailing zero
//   .   the decimal point (the first one); shown only when a decimal digit is
//   ,   anywhere in the section: the whole part is grouped by thousands
//   "x" or 'x'   literal text; any other character is literal too ("%" is
//                only a sign: 5 shows as "5.00%" with "0.00%").
// The value is rounded half away from zero to the number of decimal places
// of the section. Whole digits beyond the places of the mask are all shown.
// The minus sign goes right before the number, or before a currency sign
// that stands right before it: "合计=￥0.00" shows -5 as "合计=-￥5.00".
#pragma once

#include "platform/money.h"

#include <QString>
#include <concepts>
#include <optional>

namespace tavk {

// Formats a value with a mask. An empty mask gives two decimals.
QString formatNumber(const Money &value, const QString &mask);

// Counts and other whole numbers ("查询商品共= 0 项" with the row count).
template <std::integral N>
QString formatNumber(N value, const QString &mask)
{
    return formatNumber(Money(static_cast<long long>(value)), mask);
}

// What a user typed into an amount or quantity box: "12", "-3", "1,234.5",
// "￥12", with spaces around it; full-width digits, signs and points from a
// Chinese input method count as their plain forms. Empty or anything else
// that is not a number gives nothing.
std::optional<Money> parseAmount(const QString &text);

}  // namespace tavk
