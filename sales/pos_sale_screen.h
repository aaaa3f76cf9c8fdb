// "POS销售": the cash desk. The cashier scans barcodes (or picks products by
// mnemonic), the lines collect in the cart, the sale is paid in cash with
// change or from the member's prepaid balance, and PosSaleWriter saves it
// in one transaction. The receipt goes straight to the printer.
//
// The cart lives in memory: it is emptied at every set-up and after every
// sale, so nothing of an abandoned sale is kept anywhere.
#pragma once

#include "platform/form_kit.h"
#include "platform/money.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tavk {

class DataGrid;
class DataSet;
struct PosSale;

class PosSaleScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPossellfrm")
public:
    explicit PosSaleScreen(QWidget *parent = nullptr);
    ~PosSaleScreen() override;

    void FormShow() override;
    // New number, default customer, empty cart (first show and "清空").
    // False when the desk's warehouse or account can't be used.
    bool setUp();
    void resetEntry();
    void memberEnter();      // Enter in the member number box
    void barcodeEnter();     // Enter in the barcode box
    void pickHit();          // mnemonic hit chosen
    void addLine();          // Enter in the price box
    void deleteLine();       // Del
    void clearSale();        // Ctrl+Del
    void paymentClick();     // F12
    void confirmPayment();   // 确认收款
    void cancelPayment();    // 退出收款
    void customerLookup();   // Ins
    void cycleReceipt();     // F11
    void receiptDesignClick();
    void Timer1Timer();

    Money amountDue() const;
    bool paying() const;
    // The receipt of the cart as it stands, straight to the printer.
    void printReceipt(const QString &no, const Money &received, const Money &change);

    DataSet *cart = nullptr;  // POS销售
    DataGrid *g1 = nullptr;   // the cart
    DataGrid *g3 = nullptr;   // mnemonic hits
    QLineEdit *a1 = nullptr;  // barcode or mnemonic
    QLineEdit *a2 = nullptr;  // product name
    QLineEdit *a3 = nullptr;  // quantity
    QLabel *a4 = nullptr;     // unit
    QLineEdit *a5 = nullptr;  // price
    QLineEdit *e_no = nullptr;    // bill number
    QLabel *e_time = nullptr;     // date and time
    QLineEdit *k1 = nullptr;  // member number
    QLineEdit *k5 = nullptr;  // customer name
    QLineEdit *k9 = nullptr;  // customer id (hidden)
    QComboBox *cb_employee = nullptr;
    QComboBox *cb_discount = nullptr;
    QLabel *l_cashier = nullptr;
    QLabel *l_account = nullptr;
    QLabel *m_due = nullptr;  // 客户应付款
    QRadioButton *rb_barcode = nullptr;
    QRadioButton *rb_mnemonic = nullptr;
    QCheckBox *c_free = nullptr;
    QRadioButton *rb_cash = nullptr;
    QRadioButton *rb_prepaid = nullptr;
    QRadioButton *rb_print1 = nullptr;
    QRadioButton *rb_print2 = nullptr;
    QRadioButton *rb_noprint = nullptr;
    QWidget *entryPanel = nullptr;
    QWidget *payPanel = nullptr;
    QLabel *p_due = nullptr;      // 应付款RMB
    QLabel *p_original = nullptr; // 原价RMB
    QLineEdit *r1 = nullptr;      // 收款RMB
    QLabel *p_change = nullptr;   // 找零RMB
    QLabel *p_discount = nullptr; // 优惠RMB
    QTimer *Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addKey(const QString &text, const QKeySequence &key, void (PosSaleScreen::*slot)());
    void cartChanged();
    void updateChange();
    void showPayPanel(bool on);
    void save();
    void chosenProduct(int productId, const QString &name, const Money &cost, const Money &vipPrice);
    void restoreMainWindow();
    bool memberPrices() const;
    int memberCard() const;
    QString receiptTemplate() const;
    void prepareReceipt(const QString &no, const Money &received, const Money &change);

    int m_productId = 0;
    int m_unitId = 0;
    Money m_cost;
    Money m_vipPrice;
    QString m_defaultCustomerName;
    bool m_mainHidden = false;
    bool m_paying = false;
};

}  // namespace tavk
