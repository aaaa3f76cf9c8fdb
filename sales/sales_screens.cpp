#include "sales/sales_screens.h"

#include "core/screen_registry.h"
#include "sales/customers.h"

namespace tavk {

void registerSalesScreens()
{
    // Each screen of the area adds its factory here as it is built.
    screenRegistry().registerFactory("TCusfrm", [](QWidget *p) -> QWidget * { return new TCusfrm(p); });
}

}  // namespace tavk
