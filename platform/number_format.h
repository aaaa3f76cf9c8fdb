// Display masks of the screens: "￥0.00", "0.##", "#.##", ",0.00;-,0.00",
// and literal text around a number such as "查询商品共= 0 项".
#pragma once

#include "platform/money.h"

#include <QString>

namespace tavk {

// Formats a value with a mask. An empty mask gives two decimals.
QString formatNumber(const Money &value, const QString &mask);

}  // namespace tavk
