#include "reports/report_screens.h"

#include "core/shell/screen_registry.h"
#include "reports/document_query_screen.h"
#include "reports/management_overview_screen.h"
#include "reports/parts_sales_statistics_dialog.h"
#include "reports/purchase_sales_query_screen.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"

namespace tavk {

void registerReportScreens()
{
    ScreenRegistry &r = screenRegistry();
    // One class shows every report; the form name picks its row.
    for (const ReportSpec &spec : reportSpecs()) {
        const QString name = spec.formName;
        r.registerFactory(name, [name](QWidget *parent) -> QWidget * {
            // The document queries show the selected document beside the list.
            if (const auto kind = DocumentQueryScreen::kindOf(name))
                return new DocumentQueryScreen(*findReportSpec(name), *kind, parent);
            return new ReportScreen(*findReportSpec(name), parent);
        });
    }
    registerScreen<ManagementOverviewScreen>(r);
    registerScreen<PartsSalesStatisticsDialog>(r);
    r.registerFactory(QStringLiteral("TPinoutfrm"),
                      [](QWidget *parent) -> QWidget * { return new PurchaseSalesQueryScreen(parent); });
}

}  // namespace tavk
