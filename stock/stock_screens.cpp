#include "stock/stock_screens.h"

namespace tavk {

void registerStockScreens()
{
    // Each screen of the area adds its factory here as it is built.
}

}  // namespace tavk
