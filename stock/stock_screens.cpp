#include "stock/stock_screens.h"

#include "core/screen_registry.h"
#include "stock/suppliers.h"
#include "stock/warehouses.h"

namespace tavk {

void registerStockScreens()
{
    // Each screen of the area adds its factory here as it is built.
    screenRegistry().registerFactory("TProVfrm", [](QWidget *p) -> QWidget * { return new TProVfrm(p); });
    screenRegistry().registerFactory("TWarefrm", [](QWidget *p) -> QWidget * {
        // Freed when closed; the next opening makes a new one.
        auto *w = new TWarefrm(p);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}  // namespace tavk
