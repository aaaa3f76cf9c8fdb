#include "service/service_screens.h"

#include "core/shell/screen_registry.h"
#include "service/brand_pc_register_dialog.h"

namespace tavk {

void registerServiceScreens()
{
    // The repair dialog has no factory: the repair list opens it on its
    // current job (RepairJobDialog::open).
    registerScreen<BrandPcRegisterDialog>(screenRegistry());
}

}  // namespace tavk
