// The sales return ("销售退货"): goods a customer brings back into one
// warehouse, each line naming the sales-out bill the goods came from. Saving
// puts them back into stock and opens a payable to the customer; the refund
// is paid from the return through the receive/pay dialog (mode 6), the
// serial numbers come back in through the serial register (mode 7). A
// product is returned against one sales bill once only. See
// core/screens/return_screen.h.
#pragma once

#include "core/screens/return_screen.h"

namespace tavk {

class SalesReturnScreen : public ReturnScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TSellbackfrm")
public:
    explicit SalesReturnScreen(QWidget *parent = nullptr);

    static DocumentSpec makeSpec();
    static ReturnRules makeRules();

    QLineEdit *k1 = nullptr;      // 原销售价格
    QLineEdit *e_pjj = nullptr;   // 参考进价
    QPushButton *b8 = nullptr;    // 客户退货记录
    QWidget *P_2 = nullptr;       // the entry's second line (k1, e_pjj, b8)
    DataGrid *g2 = nullptr;       // the customer's purchases of the product (q5)
    DataGrid *g4 = nullptr;       // earlier returns (q4)
    DataSet *q4 = nullptr, *q5 = nullptr;

    void pastSaleChosen();        // a double-click on a purchase in g2
    void b8Click();

protected:
    bool acceptEntry() override;
    void setEntryExtras(DataSet &line) override;
    void entryProductChanged(int product) override;
    void checkSavedLines(Db &main, const QString &no) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remarkChanged();
};

}  // namespace tavk
