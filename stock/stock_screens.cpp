#include "stock/stock_screens.h"

#include "core/screen_registry.h"
#include "stock/barcode_labels.h"
#include "stock/product_catalogue.h"
#include "stock/product_picker.h"
#include "stock/purchase_order.h"
#include "stock/purchase_receipt.h"
#include "stock/quick_new_product.h"
#include "stock/serial_register.h"
#include "stock/suppliers.h"
#include "stock/warehouses.h"

namespace tavk {

namespace {

// The shared dialogs are shown modally and freed when they close.
template <class Dialog> ScreenFactory modalFactory()
{
    return [](QWidget *parent) -> QWidget * {
        auto *dlg = new Dialog(parent);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        return dlg;
    };
}

}  // namespace

void registerStockScreens()
{
    ScreenRegistry &r = screenRegistry();
    r.registerFactory(QStringLiteral("Tproglfrm"), [](QWidget *p) -> QWidget * { return new Tproglfrm(p); });
    r.declare(QStringLiteral("Tggfoundprofrm"), ScreenHow::Modal, QStringLiteral("商品查找"));
    r.registerFactory(QStringLiteral("Tggfoundprofrm"), modalFactory<Tggfoundprofrm>());
    r.declare(QStringLiteral("TproPFfrm"), ScreenHow::Modal, QStringLiteral("商品管理系统"));
    r.registerFactory(QStringLiteral("TproPFfrm"), modalFactory<TproPFfrm>());
    r.declare(QStringLiteral("Txlhjlfrm"), ScreenHow::Modal, QStringLiteral("商品序列号录入管理"));
    r.registerFactory(QStringLiteral("Txlhjlfrm"), modalFactory<Txlhjlfrm>());
    r.registerFactory(QStringLiteral("TProVfrm"), [](QWidget *p) -> QWidget * { return new TProVfrm(p); });
    r.registerFactory(QStringLiteral("TWarefrm"), modalFactory<TWarefrm>());
    r.registerFactory(QStringLiteral("TIn_profrm"), [](QWidget *p) -> QWidget * { return new TIn_profrm(p); });
    r.registerFactory(QStringLiteral("TPur_DJfrm"), [](QWidget *p) -> QWidget * { return new TPur_DJfrm(p); });
    // The catalogue's label-count dialog: shown without blocking.
    r.declare(QStringLiteral("TYprophotofrm"), ScreenHow::Window, QStringLiteral("询问"));
    r.registerFactory(QStringLiteral("TYprophotofrm"), [](QWidget *p) -> QWidget * { return new TYprophotofrm(p); });
}

}  // namespace tavk
