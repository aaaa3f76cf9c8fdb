#include "sales/sales_screens.h"

#include "core/screen_registry.h"
#include "sales/customer_screen.h"
#include "sales/sales_bill_screen.h"
#include "sales/sales_order_screen.h"

namespace tavk {

void registerSalesScreens()
{
    ScreenRegistry &r = screenRegistry();
    r.registerFactory("TCusfrm", [](QWidget *p) -> QWidget * { return new CustomerScreen(p); });
    r.registerFactory("TSell_Djfrm", [](QWidget *p) -> QWidget * { return new SalesOrderScreen(p); });
    r.registerFactory("TSell_frm", [](QWidget *p) -> QWidget * { return new SalesBillScreen(p); });
}

}  // namespace tavk
