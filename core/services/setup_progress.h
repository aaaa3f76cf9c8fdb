// How far a new shop has come in setting the system up: for each kind of
// starting data, whether the shop has entered any of its own. The rows a new
// database starts with (the system administrator, the default customer,
// supplier and warehouse, the cash and bank accounts, the department root
// and the head office's branch row, the unnamed branches) do not count.
#pragma once

#include "platform/db.h"

namespace tavk {

enum class SetupData {
    None,
    Company,          // a branch row of 企业体系 carries a name
    Operators,        // an operator besides the system administrator
    OperatorRights,   // rights given to such an operator
    Departments,      // a department below a branch
    Employees,
    Customers,
    Suppliers,
    Contacts,
    Warehouses,
    Accounts,
    Products,
    OpeningStock,     // stock on hand in some warehouse
    OpeningBalances,  // an account with an amount
};

// True when the shop's own data of this kind exists; None is never done.
// A database error counts as not done.
bool setupDataExists(Db &db, SetupData what);

}  // namespace tavk
