/*
 * Hands the production screen classes, from recipes to assembly, to the one shared registry; a
 * further screen needs its header included here and a registerScreen line of its own, or the
 * registry never learns of it.
 */
#include "production/production_screens.h"

#include "core/shell/screen_registry.h"
#include "production/assembly_screen.h"
#include "production/material_budget_screen.h"
#include "production/material_move_screen.h"
#include "production/production_order_screen.h"
#include "production/recipe_screen.h"

namespace tavk {

void registerProductionScreens()
{
    ScreenRegistry &r = screenRegistry();
    registerScreen<RecipeScreen>(r);
    registerScreen<MaterialBudgetScreen>(r);
    registerScreen<ProductionOrderScreen>(r);
    registerScreen<RequisitionScreen>(r);
    registerScreen<MaterialReturnScreen>(r);
    registerScreen<AssemblyScreen>(r);
}

}  // namespace tavk
