// Administration: operators and passwords, the operation log, workstations,
// company data and branches, departments, the chart of accounts, data
// initialisation and batch audit. These screens sit beside the screen kit,
// on the dialogs, the shell and the services; their widget-free parts
// (operator accounts, chart of accounts, initialisation, backups) are
// services.

#include "core/admin/admin_screens.h"

#include "core/admin/batch_audit_screen.h"
#include "core/admin/branch_dialog.h"
#include "core/admin/chart_of_accounts_dialog.h"
#include "core/admin/company_screen.h"
#include "core/admin/department_screen.h"
#include "core/admin/initialisation_dialog.h"
#include "core/admin/operation_log_screen.h"
#include "core/admin/operator_list_dialog.h"
#include "core/admin/password_dialog.h"
#include "core/admin/workstation_dialog.h"
#include "core/shell/screen_registry.h"

namespace tavk {

namespace {

// Dialogs are freed when closed; each opening makes a new one.
template <class Screen>
void registerFreed()
{
    registerScreen<Screen>(screenRegistry(), [](QWidget *parent) -> QWidget * {
        auto *w = new Screen(parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}  // namespace

void registerAdminScreens()
{
    registerFreed<PasswordDialog>();
    registerFreed<OperatorListDialog>();
    registerFreed<OperationLogScreen>();
    registerFreed<CompanyScreen>();
    registerFreed<BranchDialog>();
    registerFreed<DepartmentScreen>();
    registerFreed<WorkstationDialog>();
    registerFreed<InitialisationDialog>();
    registerFreed<ChartOfAccountsDialog>();
    registerFreed<BatchAuditScreen>();
}

}  // namespace tavk
