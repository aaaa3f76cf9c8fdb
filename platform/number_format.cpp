#include "platform/number_format.h"

namespace tavk {

// Provisional: two decimals until the mask parser lands.
QString formatNumber(const Money &value, const QString &mask)
{
    Q_UNUSED(mask);
    return value.toString(2);
}

}  // namespace tavk
