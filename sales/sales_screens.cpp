#include "sales/sales_screens.h"

#include "core/screen_registry.h"
#include "sales/sales_order.h"

namespace tavk {

void registerSalesScreens()
{
    // Each screen of the area adds its factory here as it is built.
    screenRegistry().registerFactory("TSell_Djfrm", [](QWidget *p) -> QWidget * { return new TSell_Djfrm(p); });
}

}  // namespace tavk
