/*
 * Enters the service screens' types in the shared screen registry, so that the shell can create
 * them without knowing their classes. It has to run once the registry can be used and before one
 * of these screens is asked for.
 */
#include "service/service_screens.h"

#include "core/shell/screen_registry.h"
#include "service/brand_pc_register_dialog.h"
#include "service/office_screens.h"
#include "service/quotation_screens.h"
#include "service/repair_desk_screens.h"
#include "service/repair_job_list_screen.h"

namespace tavk {

void registerServiceScreens()
{
    // The repair dialog has no factory: the repair list opens it on its
    // current job (RepairJobDialog::open).
    ScreenRegistry &r = screenRegistry();
    // The template needs the full class, hence the screen headers included above. A new service
    // screen needs its header there and a line here.
    registerScreen<RepairJobListScreen>(r);
    registerScreen<FollowUpScreen>(r);
    registerScreen<RepairReturnScreen>(r);
    registerScreen<BrandPcRegisterDialog>(r);
    registerScreen<ContactScreen>(r);
    registerScreen<DailyNotesScreen>(r);
    registerScreen<AnnouncementBoard>(r);
    registerScreen<SuggestionDialog>(r);
    registerScreen<SuggestionList>(r);
    registerScreen<FileLibraryScreen>(r);
    registerScreen<BusinessQuotationScreen>(r);
    registerScreen<PcConfigurationScreen>(r);
    registerScreen<ProjectScreen>(r);
    registerScreen<WebProjectScreen>(r);
}

}  // namespace tavk

#include "moc_quotation_screens.cpp"

#include "moc_repair_desk_screens.cpp"

#include "moc_office_screens.cpp"
