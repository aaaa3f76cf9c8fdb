#include "sales/sales_screens.h"

#include "core/screen_registry.h"
#include "sales/customers.h"
#include "sales/sales_bill.h"
#include "sales/sales_order.h"

namespace tavk {

void registerSalesScreens()
{
    ScreenRegistry &r = screenRegistry();
    r.registerFactory("TCusfrm", [](QWidget *p) -> QWidget * { return new TCusfrm(p); });
    r.registerFactory("TSell_Djfrm", [](QWidget *p) -> QWidget * { return new TSell_Djfrm(p); });
    r.registerFactory("TSell_frm", [](QWidget *p) -> QWidget * { return new TSell_frm(p); });
}

}  // namespace tavk
