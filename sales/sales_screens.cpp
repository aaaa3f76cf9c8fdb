#include "sales/sales_screens.h"

#include "core/screen_registry.h"
#include "sales/sales_bill.h"

namespace tavk {

void registerSalesScreens()
{
    // Each screen of the area adds its factory here as it is built.
    screenRegistry().registerFactory(QStringLiteral("TSell_frm"), [](QWidget *p) -> QWidget * { return new TSell_frm(p); });
}

}  // namespace tavk
