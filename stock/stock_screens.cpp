#include "stock/stock_screens.h"

#include "core/screen_registry.h"
#include "stock/barcode_labels.h"
#include "stock/purchase_order.h"
#include "stock/purchase_receipt.h"

namespace tavk {

void registerStockScreens()
{
    // Each screen of the area adds its factory here as it is built.
    ScreenRegistry &r = screenRegistry();
    r.registerFactory(QStringLiteral("TIn_profrm"), [](QWidget *p) -> QWidget * { return new TIn_profrm(p); });
    r.registerFactory(QStringLiteral("TPur_DJfrm"), [](QWidget *p) -> QWidget * { return new TPur_DJfrm(p); });
    // The catalogue's label-count dialog: shown without blocking.
    r.declare(QStringLiteral("TYprophotofrm"), ScreenHow::Window, QStringLiteral("询问"));
    r.registerFactory(QStringLiteral("TYprophotofrm"), [](QWidget *p) -> QWidget * { return new TYprophotofrm(p); });
}

}  // namespace tavk
