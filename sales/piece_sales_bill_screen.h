// The piece-entry sales-out bill (企业产品销售出仓), for companies that sell
// by the carton, box or bag: each line is entered as a number of pieces
// times a quantity per piece, the bill carries delivery contact data, and
// the order's prepayment is set against the total. It stores the same
// 销售主表 / 销售明细 rows as the sales-out bill through the same
// SalesBillWriter, so stock, audit row, open receivable and order progress
// are written by one code path in one transaction; only the layout and the
// entry line differ. An installation chooses it by the setting
// pieceEntrySalesSetting() (core/services/local_settings.h).
#pragma once

#include <QFrame>

#include "sales/sales_bill_screen.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tavk {

class PieceSalesBillScreen : public SalesBillScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TSellQY_frm")
public:
    explicit PieceSalesBillScreen(QWidget *parent = nullptr);

    static DocumentSpec makeSpec();

    // ---- header additions
    QLineEdit *a23 = nullptr;  // 联系人
    QLineEdit *a12 = nullptr;  // 送货电话
    QLineEdit *a13 = nullptr;  // 送货地址 (the sales-out bill's VIP box is hidden here)
    QLineEdit *m5 = nullptr;   // 预付款 of the order
    QLineEdit *m6 = nullptr;   // 实收金额: the amount due less the prepayment
    QLabel *l14 = nullptr;     // the order's remark

    // ---- entry line additions
    QLineEdit *e1 = nullptr;  // 每件数量
    QComboBox *e2 = nullptr;  // 件单位
    QLineEdit *e4 = nullptr;  // 件数
    QLineEdit *e_dj = nullptr;  // 客户订单号: the order the line delivers against
    QPushButton *OrdersButton = nullptr;  // 显示订单 (g4 lists the open orders here)

    // ---- 历史记录: everything sold to the bill's customer, in a panel over
    // the screen (the profit view already holds q4, so the lines are q4h)
    QPushButton *HistoryButton = nullptr;
    QFrame *HistoryPanel = nullptr;
    DataGrid *g5 = nullptr;
    DataSet *q4h = nullptr;
    QLabel *HistoryTotal = nullptr;  // 销售总额：the sum of the lines' 小计

    Money amountDue() const { return m_m6; }

    void BposClick() override;
    void recomputeTotals() override;
    // The piece figures of the entry line give its total quantity.
    void pieceFiguresChanged();
    // "显示订单": hides the open-orders grid g4 when shown; otherwise lists
    // the open order lines of the entry's product for the bill's customer.
    void OrdersButtonClick();
    // A double-click on an order: the line will deliver against it.
    void g4DblClick();
    // The open order lines of a product (:a) for a customer (:b), newest
    // customer order first.
    static QString openOrdersSql();
    // "历史记录": the bill customer's sales lines, newest bill first, with
    // their total; a double-click on the list hides it again.
    void HistoryButtonClick();
    static QString customerHistorySql();

protected:
    void closeEvent(QCloseEvent *e) override;
    LinePieces linePieces(const Money &quantity) const override;
    QString lineOrderReference() const override;
    void productChosen(DataSet &hit) override;
    QList<QPair<QString, QString>> printVariables() const override;

private:
    void customerChosen();
    void lineFieldChanged(const QString &field);
    void showOrderRemark();

    Money m_m6;
    bool m_settingQuantity = false;
};

}  // namespace tavk
