// Starting the books afresh ("期初建账"): every business table emptied and
// the master data the user does not keep, then the system marked as
// initialised. One run is one transaction, so a failing statement leaves
// the data exactly as it was.
#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>

namespace tavk {

// The boxes under "请选择你要保留的数据".
struct KeepOptions {
    bool products = false;   // 商品资料 with its unit rows
    bool customers = false;  // Quenda_客户资料
    bool suppliers = false;  // 供货商资料
    bool company = false;    // branches, departments, positions
    bool employees = false;  // 雇员资料 (needs the company structure)
    bool contacts = false;   // 联系记录
};

// The statements of one run, in order.
QStringList initialisationStatements(const KeepOptions &keep);

// 基本资料.系统初始 <> 0: the books were started and may not be started
// again until the mark is cleared.
bool dataInitialised(Db &main);
void clearInitialisedMark(Db &main);

// Runs the statements and sets the mark inside one transaction. Throws
// DbError (rolled back) when a statement fails; refuses with DbError when
// the mark is already set.
void initialiseData(Db &main, const KeepOptions &keep);

}  // namespace tavk
