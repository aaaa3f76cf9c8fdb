#include "core/core_screens.h"

#include "core/admin/admin_screens.h"

#include "core/screens/navigation_screen.h"
#include "core/screens/setup_guide_screen.h"
#include "core/shell/web_page.h"
#include "core/dialogs/settings_dialog.h"
#include "core/dialogs/type_lists_dialog.h"

namespace tavk {

void registerCoreScreens()
{
    // Core's screens register here as they are built (operators, company
    // data, the navigation screens...); those not built yet tell the user so.
    registerSettingsScreens();
    registerTypeListScreens();
    registerAdminScreens();
    registerNavigationScreens();
    registerSetupGuide();
    registerWebPageWindow();
}

}  // namespace tavk
