// The receive/pay dialog ("收款" / "付款"): one business document is paid or
// received through it (a sales-out bill, a purchase receipt, a sales or
// purchase return, a finished repair job, a loan lent or borrowed), and the
// repair desk records a follow-up visit with it. One instance lives for the
// whole run (Payfrm()).
//
// The caller sets gFormMode (and gPayAmount / gPaidAmount for bills and
// loans) and shows the dialog with a PayCaller, through which the dialog
// reads the document the screen shows and updates the screen afterwards
// (settled stamp, pay button, its list). The dialog knows no screen class.
//
// Modes: 1 repair fee, 2 follow-up visit, 3 sales-out bill, 4 purchase
// receipt, 6 sales return, 7 purchase return, 8 money lent collected,
// 9 money borrowed repaid.
//
// One payment is one transaction on the main database: the settlement rows,
// the open-bill (or loan, or job) update, the audit row, the cash-flow row
// and the log line are all written, or none of them.
#pragma once

#include "platform/dataset.h"
#include "platform/money.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tavk {

class DataSource;

// The document as the calling screen shows it when the dialog opens.
struct PayDocument {
    // The bill, job, loan or follow-up number (the dialog's l0).
    QString no;
    // The partner as the screen shows it: customer or supplier name, the
    // repair customer, the loan's 单位名称. It becomes the cash-flow note.
    QString partnerName;
    // The customer or supplier id (modes 3, 4, 6, 7), the job's 客户编号
    // (mode 1); the 单位 of the settlement.
    int partnerId = 0;
    // The business date the screen shows (QDate or ISO text): sales date,
    // receipt date, return date, the job's 完成日期, the loan's 业务日期.
    QVariant businessDate;
    // Mode 1 only, where no amounts are handed over: the job's 应收款 and
    // 收款金额.
    Money total;
    Money paid;
};

// What a screen hands the dialog. Only payDocument() is required; the rest
// may stay null when the screen has no such thing.
class PayCaller {
public:
    virtual ~PayCaller() = default;
    // Read once when the dialog opens (gFormMode is already set).
    virtual PayDocument payDocument() = 0;
    // The settled stamp (jspic, a QAbstractButton) of modes 3, 4, 6 and 7;
    // it shows the settled picture after a payment in full.
    virtual QWidget *settledStamp() { return nullptr; }
    // The pay button of the repair list (b7), disabled after a payment in
    // full (mode 1).
    virtual QWidget *payButton() { return nullptr; }
    // The list the dialog reopens after a payment or a follow-up: the repair
    // list (mode 1), the follow-up list (mode 2), the lent (mode 8) or
    // borrowed (mode 9) loans.
    virtual DataSet *listQuery() { return nullptr; }
};

// A PayCaller made of parts, for screens that prefer not to subclass.
class BasicPayCaller : public PayCaller {
public:
    std::function<PayDocument()> document;
    QPointer<QWidget> stamp;
    QPointer<QWidget> button;
    QPointer<DataSet> list;

    PayDocument payDocument() override { return document ? document() : PayDocument(); }
    QWidget *settledStamp() override { return stamp; }
    QWidget *payButton() override { return button; }
    DataSet *listQuery() override { return list; }
};

class PaymentDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPayfrm")
public:
    explicit PaymentDialog(QWidget *parent = nullptr);
    ~PaymentDialog() override;

    // The entry of every caller: gFormMode (and the amounts) must be set.
    // Returns when the dialog has closed; the effects are the rows written
    // and the caller's updated stamp, button and list.
    void ShowModal(PayCaller &caller);
    // ShowModal sets it; a test may set it and show the dialog without
    // blocking.
    void setCaller(PayCaller *caller) { m_caller = caller; }
    PayCaller *caller() const { return m_caller; }

    // Events.
    void FormShow();
    void FormClose();
    void p1Click();
    // Enter in the amount box confirms; true when the key was used.
    bool e4KeyPress(int key);
    void e0CloseUp();
    void e3Change();
    void RzShapeButton1Click();
    void e11CloseUp();
    void m2Change();

    // The posted settled flag of the last payment: -1 paid in full, else 0.
    int settledFlag() const { return m_settled; }
    // The settlement number of the last payment posted.
    QString postedNo() const { return m_postedNo; }

    // ---- Pay panel.
    QWidget *payPanel = nullptr;
    QLabel *l4 = nullptr;  // title
    QLabel *l1 = nullptr;  // description line
    QToolButton *p1 = nullptr;  // the pay button (picture)
    QLabel *r1 = nullptr, *r2 = nullptr, *r4 = nullptr, *r5 = nullptr, *r6 = nullptr;
    QLabel *r7 = nullptr, *r8 = nullptr;
    QLabel *l0 = nullptr;  // the bill being settled
    QLabel *l2 = nullptr;  // the new settlement number
    QLabel *l3 = nullptr;  // the operator
    QComboBox *e0 = nullptr;  // account
    QLineEdit *e1 = nullptr;  // total
    QLineEdit *e2 = nullptr;  // settled so far
    QLineEdit *e3 = nullptr;  // due
    QLineEdit *e4 = nullptr;  // amount now
    QLabel *a1 = nullptr;     // status text

    // ---- Follow-up panel (mode 2).
    QWidget *p_2 = nullptr;
    DataSet *q1 = nullptr;  // the follow-up row (Quenda_业务跟进)
    DataSource *ds1 = nullptr;
    // The read-only boxes by field name: 跟进原因, 业务员, 客户名称, 联系人,
    // 电话, 地址, 业务单号, 业务日期.
    QHash<QString, QLineEdit *> followUpBoxes;
    QPlainTextEdit *noteMemo = nullptr;     // 跟进说明, read-only
    QPlainTextEdit *opinionMemo = nullptr;  // 顾客意见
    QComboBox *e11 = nullptr;               // 顾客态度
    QPushButton *RzShapeButton1 = nullptr;
    // Figures of a repair follow-up.
    QWidget *p3 = nullptr;
    QLineEdit *m1 = nullptr;  // 利润
    QLineEdit *m2 = nullptr;  // 人工收费
    QLineEdit *m3 = nullptr;  // 配件收费
    QLineEdit *m4 = nullptr;  // 上门服务费
    QLineEdit *m5 = nullptr;  // the three charges together
    QLineEdit *m6 = nullptr;  // 收款金额

    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void showPayMode(int mode);
    void showFollowUp();
    void setReceiptCaptions();
    void setAmounts(const Money &total, const Money &paid);
    // The amount typed into e4; false (after saying why) when it can't be
    // settled.
    bool readAmount(Money *amount);
    // The postings of each mode, inside the payment's transaction: no is
    // the settlement number just drawn.
    void PostReceipt(const QString &no, const Money &amount, int accountId);          // modes 3, 7
    void PostPurchasePayment(const QString &no, const Money &amount, int accountId);  // mode 4
    void PostReturnRefund(const QString &no, const Money &amount, int accountId);     // mode 6
    void PostServiceFee(const QString &no, const Money &amount, int accountId);       // mode 1
    void PostLoanCollection(const QString &no, const Money &amount, int accountId);   // mode 8
    void PostLoanRepayment(const QString &no, const Money &amount, int accountId);    // mode 9
    void postBill(const QString &no, const Money &amount, int accountId);
    void postLoan(const QString &no, const Money &amount, int accountId);
    // The caller's stamp, button and list after a committed payment.
    void updateCaller(int mode);

    PayCaller *m_caller = nullptr;
    PayDocument m_doc;
    int m_mode = 0;
    Money m_total;
    Money m_paid;
    Money m_due;
    int m_settled = 0;
    QString m_postedNo;
    bool m_closing = false;
};

// The instance of the run (the first one created); null before start-up.
PaymentDialog *Payfrm();

// Shorthand for callers: gFormMode := mode, then Payfrm()->ShowModal (a
// dialog of its own when there is no instance).
void ShowPayment(int mode, PayCaller &caller);

}  // namespace tavk
