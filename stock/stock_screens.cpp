/*
 * Makes the product, purchasing and stock screens available to the shell and protects the records
 * they depend on. One start-up function first lists the document columns that hold supplier and
 * warehouse numbers, then enters each screen class in the shared registry. Plain screens are
 * registered by type alone, while most dialogs also pass a factory built by a small template that
 * fixes their lifetime. No screen is built here: the factories are only handed over.
 */
#include "stock/stock_screens.h"

#include "core/shell/screen_registry.h"
#include "core/screens/record_usage.h"
#include "stock/barcode_labels.h"
#include "stock/catalogue_import_dialog.h"
#include "stock/collector_import_screen.h"
#include "stock/loss_overage_screen.h"
#include "stock/product_split_screen.h"
#include "stock/transfer_screen.h"
#include "stock/warehousing_receipt_screen.h"
#include "stock/product_catalogue_screen.h"
#include "stock/product_detail_query_screen.h"
#include "stock/product_picker_dialog.h"
#include "stock/purchase_order_screen.h"
#include "stock/purchase_receipt_screen.h"
#include "stock/purchase_return_screen.h"
#include "stock/quick_new_product_dialog.h"
#include "stock/region_rename_dialog.h"
#include "stock/serial_register_dialog.h"
#include "stock/stock_anomaly_screen.h"
#include "stock/stock_taking_screen.h"
#include "stock/supplier_screen.h"
#include "stock/warehouse_dialog.h"

namespace tavk {

namespace {

// The shared dialogs are shown modally and freed when they close.
template <class Dialog> ScreenFactory modalFactory()
{
    // The lambda captures nothing, so every call builds a fresh dialog under the parent it is
    // given and no input survives from an earlier opening.
    return [](QWidget *parent) -> QWidget * {
        auto *dlg = new Dialog(parent);
        // Qt deletes the dialog once it closes, so whoever opened it must not delete it again or
        // read from it afterwards.
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        return dlg;
    };
}

}  // namespace

void registerStockScreens()
{
    // Purchasing, stock documents and production name suppliers and
    // warehouses; a record they name can't be deleted.
    addUsage(QStringLiteral("供货商资料"),
             {{"进货主表", "进货商编号"}, {"进货退货主表", "编号"}, {"进货订单主表", "客户"}});
    // Each pair is a table and its column holding a warehouse number. 仓库调拨主表 appears twice because
    // a transfer names two warehouses; with only 调出仓 listed, one used solely as a destination
    // would not count as used.
    addUsage(QStringLiteral("仓库资料"),
             {{"进货主表", "仓库编号"},     {"进货退货主表", "仓号"},     {"仓库盘点主表", "盘点仓库"},
              {"产品报损溢主表", "所属仓库"}, {"仓库调拨主表", "调出仓"},   {"仓库调拨主表", "调入仓"},
              {"仓库进仓主表", "进仓仓库"},   {"产品拆分主表", "拆分仓库"}, {"产品组装主表", "组装仓库"},
              {"仓库领料主表", "领料仓"},     {"仓库退料主表", "退料仓"},   {"仓库领用主表", "领用仓"},
              {"生产管理主表", "生产仓"}});

    // Must stay a reference: registrations made on a copy would be lost on return.
    ScreenRegistry &r = screenRegistry();
    registerScreen<ProductCatalogueScreen>(r);
    r.declare(formName<ProductPickerDialog>(), ScreenHow::Modal, QStringLiteral("商品查找"));
    registerScreen<ProductPickerDialog>(r, modalFactory<ProductPickerDialog>());
    r.declare(formName<QuickNewProductDialog>(), ScreenHow::Modal, QStringLiteral("商品管理系统"));
    registerScreen<QuickNewProductDialog>(r, modalFactory<QuickNewProductDialog>());
    r.declare(formName<SerialRegisterDialog>(), ScreenHow::Modal, QStringLiteral("商品序列号录入管理"));
    registerScreen<SerialRegisterDialog>(r, modalFactory<SerialRegisterDialog>());
    registerScreen<SupplierScreen>(r);
    registerScreen<WarehouseDialog>(r, modalFactory<WarehouseDialog>());
    registerScreen<PurchaseReceiptScreen>(r);
    registerScreen<PurchaseOrderScreen>(r);
    registerScreen<PurchaseReturnScreen>(r);
    registerScreen<LossOverageScreen>(r);
    registerScreen<TransferScreen>(r);
    registerScreen<WarehousingReceiptScreen>(r);
    registerScreen<ProductSplitScreen>(r);
    registerScreen<StockTakingScreen>(r);
    registerScreen<CollectorImportScreen>(r);
    // The catalogue's label-count dialog: shown without blocking.
    r.declare(formName<LabelCountDialog>(), ScreenHow::Window, QStringLiteral("询问"));
    // Registered without modalFactory, so delete-on-close is not set here, unlike for the modal
    // dialogs.
    registerScreen<LabelCountDialog>(r);
    r.declare(formName<RegionRenameDialog>(), ScreenHow::Modal, QStringLiteral("商品类别管理"));
    registerScreen<RegionRenameDialog>(r, modalFactory<RegionRenameDialog>());
    r.declare(formName<CatalogueImportDialog>(), ScreenHow::Modal, QStringLiteral("网上产品资料库"));
    registerScreen<CatalogueImportDialog>(r, modalFactory<CatalogueImportDialog>());
    registerScreen<ProductDetailQueryScreen>(r);
    registerScreen<StockAnomalyScreen>(r);
}

}  // namespace tavk
