#include "stock/stock_screens.h"

#include "core/screen_registry.h"
#include "stock/product_catalogue.h"

namespace tavk {

void registerStockScreens()
{
    // Each screen of the area adds its factory here as it is built.
    screenRegistry().registerFactory(QStringLiteral("Tproglfrm"), [](QWidget *p) -> QWidget * { return new Tproglfrm(p); });
}

}  // namespace tavk
