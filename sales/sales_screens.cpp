#include "sales/sales_screens.h"

namespace tavk {

void registerSalesScreens()
{
    // Each screen of the area adds its factory here as it is built.
}

}  // namespace tavk
