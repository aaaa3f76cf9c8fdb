#include "core/admin/admin_screens.h"

#include "core/admin/branch_dialog.h"
#include "core/admin/chart_of_accounts_screen.h"
#include "core/admin/company_screen.h"
#include "core/admin/department_screen.h"
#include "core/admin/initialisation_dialog.h"
#include "core/admin/operation_log_screen.h"
#include "core/admin/operator_list_screen.h"
#include "core/admin/password_dialog.h"
#include "core/admin/workstation_screen.h"
#include "core/screen_registry.h"

namespace tavk {

namespace {

// Dialogs are freed when closed; each opening makes a new one.
template <class Screen>
void registerFreed(const char *formName)
{
    screenRegistry().registerFactory(QString::fromLatin1(formName), [](QWidget *parent) -> QWidget * {
        auto *w = new Screen(parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}  // namespace

void registerAdminScreens()
{
    registerFreed<PasswordDialog>("TLoginChangeFrm");
    registerFreed<OperatorListScreen>("Tuserqxfrm");
    registerFreed<OperationLogScreen>("Tuseractionfrm");
    registerFreed<CompanyScreen>("TMainfilefrm");
    registerFreed<BranchDialog>("Tqyjgfrm");
    registerFreed<DepartmentScreen>("TDeparfrm");
    registerFreed<WorkstationScreen>("TGgbgfrm");
    registerFreed<InitialisationDialog>("TZQtywfrm");
    registerFreed<ChartOfAccountsScreen>("TMSubjectfrm");
}

}  // namespace tavk
