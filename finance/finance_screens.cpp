#include "finance/finance_screens.h"

#include "core/shell/screen_registry.h"
#include "core/screens/record_usage.h"
#include "finance/account_transfer_screen.h"
#include "finance/accounts_screen.h"
#include "finance/cash_book_screen.h"
#include "finance/employee_screen.h"
#include "finance/income_expense_screen.h"
#include "finance/loan_screen.h"
#include "finance/open_bills_ledger_screen.h"
#include "finance/payroll_screen.h"
#include "finance/wage_entry_screen.h"
#include "finance/attendance_screens.h"
#include "finance/receipts_screen.h"
#include "finance/wage_items_screen.h"

namespace tavk {

void registerFinanceScreens()
{
    // Every document column that names a handling employee: an employee a
    // document names can't be deleted. Payroll rows and attendance hours
    // don't count, they go with the employee's history. 财_结账主表.经手人
    // and 财_客户预收.经手人员 are left out: the receive/pay dialog and the
    // prepayment offset write the operator's id there, so an employee
    // whose number an operator shares would be kept for nothing.
    addUsage(QStringLiteral("雇员资料"), {
        {"销售主表", "销售员"},           {"销售订单主表", "业务员"},     {"进货主表", "收货人编号"},
        {"进货退货主表", "经手人"},       {"销售退货主表", "经手人"},     {"仓库盘点主表", "点算员工"},
        {"产品组装主表", "经办员工"},     {"产品报损溢主表", "经办员工"}, {"产品拆分主表", "经办员工"},
        {"财_借贷业务", "经手人员"},      {"财_借贷结算表", "结算人员"},  {"财_客户挂账", "经手人员"},
        {"财_收支主表", "经手人"},        {"财_结账记录主表", "结算人员"},  {"财_转账业务", "经手人"},      {"仓库进仓主表", "仓管员"},
        {"仓库进仓主表", "送料员"},       {"仓库退料主表", "退料人"},     {"仓库退料主表", "经手人"},
        {"仓库领料主表", "领料人"},       {"仓库领料主表", "经手人"},     {"仓库领用主表", "仓管员"},
        {"仓库领用主表", "领用人"},       {"借货退还主表", "退料人员"},   {"借货退还主表", "经手人员"},
        {"加工回收主表", "员工号"},       {"加工回收主表", "经手人"},     {"员工考勤表", "工号"},
        {"Quenda_业务报价主表", "报价人员"}, {"Quenda_新机记录", "销售员"}, {"Quenda_新机记录", "调试员"},
        {"Quenda_返修管理", "接修人员"},  {"Quenda_返修管理", "送修员工"}, {"Quenda_返修管理", "经手人"},
        {"计件工资明细表", "工号"},       {"计件数据表", "工号"},         {"计奖数据表", "工号"},
        {"计工数据表", "雇员编号"},       {"计罚数据表", "工号"},
    });

    // A contact a loan names can't be deleted.
    addUsage(QStringLiteral("联系记录"), {{"财_借贷业务", "单位编号"}});

    ScreenRegistry &r = screenRegistry();
    registerScreen<EmployeeScreen>(r);
    registerScreen<ReceiptsScreen>(r);
    registerScreen<AccountTransferScreen>(r);
    registerScreen<AccountsScreen>(r);
    registerScreen<CashBookScreen>(r);
    registerScreen<OpenBillsLedgerScreen>(r);
    registerScreen<LoanScreen>(r);
    registerScreen<IncomeExpenseScreen>(r);
    // A separate window that outlives its closing: the registry shows the
    // hidden one again.
    registerScreen<WageItemsScreen>(r);
    registerScreen<WageEntryScreen>(r);
    registerScreen<PayrollScreen>(r);
    registerScreen<ShiftTimesDialog>(r);
    registerScreen<AttendanceBusinessDialog>(r);
    registerScreen<AttendanceReportScreen>(r);
}

}  // namespace tavk
