#include "stock/stock_screens.h"

#include "core/screen_registry.h"
#include "stock/barcode_labels.h"
#include "stock/product_catalogue_screen.h"
#include "stock/product_picker_dialog.h"
#include "stock/purchase_order_screen.h"
#include "stock/purchase_receipt_screen.h"
#include "stock/quick_new_product_dialog.h"
#include "stock/serial_register_dialog.h"
#include "stock/supplier_screen.h"
#include "stock/warehouse_dialog.h"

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
    r.registerFactory(QStringLiteral("Tproglfrm"), [](QWidget *p) -> QWidget * { return new ProductCatalogueScreen(p); });
    r.declare(QStringLiteral("Tggfoundprofrm"), ScreenHow::Modal, QStringLiteral("商品查找"));
    r.registerFactory(QStringLiteral("Tggfoundprofrm"), modalFactory<ProductPickerDialog>());
    r.declare(QStringLiteral("TproPFfrm"), ScreenHow::Modal, QStringLiteral("商品管理系统"));
    r.registerFactory(QStringLiteral("TproPFfrm"), modalFactory<QuickNewProductDialog>());
    r.declare(QStringLiteral("Txlhjlfrm"), ScreenHow::Modal, QStringLiteral("商品序列号录入管理"));
    r.registerFactory(QStringLiteral("Txlhjlfrm"), modalFactory<SerialRegisterDialog>());
    r.registerFactory(QStringLiteral("TProVfrm"), [](QWidget *p) -> QWidget * { return new SupplierScreen(p); });
    r.registerFactory(QStringLiteral("TWarefrm"), modalFactory<WarehouseDialog>());
    r.registerFactory(QStringLiteral("TIn_profrm"), [](QWidget *p) -> QWidget * { return new PurchaseReceiptScreen(p); });
    r.registerFactory(QStringLiteral("TPur_DJfrm"), [](QWidget *p) -> QWidget * { return new PurchaseOrderScreen(p); });
    // The catalogue's label-count dialog: shown without blocking.
    r.declare(QStringLiteral("TYprophotofrm"), ScreenHow::Window, QStringLiteral("询问"));
    r.registerFactory(QStringLiteral("TYprophotofrm"), [](QWidget *p) -> QWidget * { return new LabelCountDialog(p); });
}

}  // namespace tavk
