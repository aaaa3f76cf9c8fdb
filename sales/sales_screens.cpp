/*
 * Tells the rest of the program about the sales area in two steps: first which table columns refer
 * to warehouses and customers, then which screens can be opened through the registry.
 */
#include "sales/sales_screens.h"

#include "core/shell/screen_registry.h"
#include "core/screens/record_usage.h"
#include "sales/customer_prepayment_screen.h"
#include "sales/customer_reconciliation_screen.h"
#include "sales/customer_screen.h"
#include "sales/member_points_dialog.h"
#include "sales/on_account_screen.h"
#include "sales/piece_sales_bill_screen.h"
#include "sales/points_log_screen.h"
#include "sales/pos_sale_screen.h"
#include "sales/return_settlement_screen.h"
#include "sales/sales_bill_screen.h"
#include "sales/sales_order_screen.h"
#include "sales/sales_return_screen.h"
#include "sales/weight_calculator_dialog.h"

namespace tavk {

// A new sales table that stores a warehouse or customer needs its table and column pair added
// here, or the usage list won't know of it.
void registerSalesScreens()
{
    // Sales and POS documents name customers and warehouses; a record they
    // name can't be deleted.
    addUsage(QStringLiteral("仓库资料"), {{"销售主表", "销售仓库"},
                                         {"销售退货主表", "仓号"},
                                         {"销售POS主表", "销售仓库"},
                                         {"POS积分换领表", "仓库"}});
    // The customer's column differs by table: 销售退货主表 keeps it in 编号, where the sales return screen
    // reads it.
    addUsage(QStringLiteral("Quenda_客户资料"),
             {{"销售POS主表", "客户编号"}, {"销售主表", "客户编号"}, {"销售退货主表", "编号"},
              {"销售订单主表", "客户"}, {"POS退货主表", "客户编号"}, {"POS折扣销售主表", "客户编号"}});

    ScreenRegistry &r = screenRegistry();
    // The class is passed as a template argument, so no screen is created here.
    registerScreen<CustomerScreen>(r);
    registerScreen<SalesOrderScreen>(r);
    registerScreen<SalesBillScreen>(r);
    registerScreen<PieceSalesBillScreen>(r);
    registerScreen<SalesReturnScreen>(r);
    registerScreen<CustomerPrepaymentScreen>(r);
    registerScreen<CustomerReconciliationScreen>(r);
    registerScreen<ReturnSettlementScreen>(r);
    registerScreen<OnAccountScreen>(r);
    registerScreen<PosSaleScreen>(r);
    registerScreen<MemberPointsDialog>(r);
    registerScreen<PointsLogScreen>(r);
    registerScreen<WeightCalculatorDialog>(r);
}

}  // namespace tavk
