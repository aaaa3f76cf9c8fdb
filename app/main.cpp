/*
 * Starts the program by handing runProgram its arguments and a callback that registers the screens
 * of each business area; what runProgram returns becomes the process exit code.
 */
#include "core/startup.h"
#include "finance/finance_screens.h"
#include "production/production_screens.h"
#include "reports/report_screens.h"
#include "sales/sales_screens.h"
#include "service/service_screens.h"
#include "stock/stock_screens.h"

int main(int argc, char **argv)
{
    return tavk::runProgram(argc, argv, [] {
        tavk::registerStockScreens();
        tavk::registerSalesScreens();
        tavk::registerFinanceScreens();
        tavk::registerServiceScreens();
        tavk::registerProductionScreens();
        tavk::registerReportScreens();
    });
}
