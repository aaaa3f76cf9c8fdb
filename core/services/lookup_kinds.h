// The lookup kinds of the shared lookup dialog (LookupDialog) as data: for each
// kind the group whose rows it lists and what choosing a row writes into the
// calling screen. The groups are few (products, customers, suppliers, ...);
// the kinds differ only in where the chosen values land, so a kind is a row
// of a table, not code of its own.
#pragma once

#include "platform/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavk {

class DataSet;
struct Session;

// The row sets the dialog can list. Each has its own select; see
// buildLookupQuery().
enum class LookupGroup {
    ProductWithStock,
    ProductWithPrice,
    CustomerA,
    CustomerB,
    CustomerC,
    Supplier,
    Contact,
    Employee,
    OpenSalesOrder,
    OpenPurchaseOrder,
    Recipe,
    EarlierSale,
    PointsGift,
};

// Where one write goes.
enum class LookupWriteKind {
    Field,    // a field of one of the caller's datasets (the row it edits)
    Control,  // the text of one of the caller's controls
    Value,    // a value the caller keeps for itself (gGiftPoints, ...)
    Focus,    // the caller's control that gets the focus afterwards
    Disable,  // a control of the caller that is disabled
    Step,     // a step of the caller run at this point (FillCustomerInfo, ...)
};

// What is written, read from the chosen row.
enum class LookupSourceKind {
    Column,         // one column as it stands
    Number,         // one column as a whole number
    Joined,         // columns' texts joined by the separator
    Empty,          // an empty text
    PointsPerUnit,  // columns[0] / columns[1], rounded to a whole number
};

struct LookupSource {
    LookupSourceKind kind = LookupSourceKind::Column;
    QStringList columns;
    QString separator;
};

struct LookupWrite {
    LookupWriteKind kind = LookupWriteKind::Field;
    QString dataSet;  // Field: the caller's dataset by name (q1, Q1, Qpro, ...)
    QString name;     // the field, control, value or step
    LookupSource source;
};

// What the dialog's "新增" button does after closing the dialog.
enum class LookupNewAction {
    Hidden,           // the button is not shown
    QuickNewProduct,  // right 47: the quick new-product dialog QuickNewProductDialog
    Suppliers,        // right 50: the supplier screen SupplierScreen
    CloseOnly,        // nothing besides closing
};

struct LookupKind {
    int kind = 0;
    QString caller;  // the form class that opens the dialog with this kind
    LookupGroup group = LookupGroup::Supplier;
    // Done in this order when a row is chosen.
    QList<LookupWrite> writes;
    // A chosen 编号 of 0 is refused: nothing is written and the dialog
    // stays open.
    bool refuseZeroId = false;
    LookupNewAction newAction = LookupNewAction::Hidden;
};

// Every kind the program uses, in kind order.
const QList<LookupKind> &lookupKinds();
// Null for a kind no screen uses.
const LookupKind *findLookupKind(int kind);

// The order groups have no 停用 column: their list is never filtered.
bool lookupGroupHasStopColumn(LookupGroup group);
bool isEmployeeLookupGroup(LookupGroup group);

// The row limit of a search: 500 rows (50 in 互联网 mode) while the search
// box is empty, none (0) once something is typed.
int lookupRowLimit(const QString &searchText, const QString &runMode);

// The branch id that branch conditions compare with: the session's branch
// text when it holds a number, else the login branch.
int conditionBranchId(const Session &s);

// The in-memory filter of the employee kinds: active staff of the branch.
QString employeeLookupFilter(const Session &s);

struct LookupQuery {
    QString sql;
    DbParamList params;
};

// The select of a group for a search text. The text is bound (exactly for
// 条形码, inside % wildcards with % and _ matching themselves for the
// rest); the branch filters of the session are appended as they stand.
LookupQuery buildLookupQuery(LookupGroup group, const QString &searchText, const Session &s);

// The value a write takes from the current row of the result.
QVariant lookupSourceValue(const LookupSource &source, DataSet &row);

}  // namespace tavk
