// The purchase return ("采购退货"): goods sent back to a supplier from one
// warehouse. Saving takes them out of stock and opens a receivable from the
// supplier for the returned amount; the money is collected later through the
// receive/pay dialog (mode 7), the serial numbers of the returned goods go
// out through the serial register (mode 6). See core/screens/return_screen.h.
#pragma once

#include "core/screens/return_screen.h"

namespace tavk {

class PurchaseReturnScreen : public ReturnScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tinprobackfrm")
public:
    explicit PurchaseReturnScreen(QWidget *parent = nullptr);

    static DocumentSpec makeSpec();
    static ReturnRules makeRules();
};

}  // namespace tavk
