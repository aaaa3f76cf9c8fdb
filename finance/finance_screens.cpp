#include "finance/finance_screens.h"

#include "core/screen_registry.h"
#include "finance/employee_screen.h"
#include "finance/wage_items_screen.h"

namespace tavk {

void registerFinanceScreens()
{
    ScreenRegistry &r = screenRegistry();
    r.registerFactory(QStringLiteral("TEmpfrm"), [](QWidget *p) -> QWidget * { return new EmployeeScreen(p); });
    // A separate window that outlives its closing: the registry shows the
    // hidden one again.
    r.registerFactory(QStringLiteral("TGzflfrm"), [](QWidget *p) -> QWidget * { return new WageItemsScreen(p); });
}

}  // namespace tavk
