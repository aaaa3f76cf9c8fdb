// "结算时请核对结算金额和收付款账户": customer receipts and supplier payments
// that settle many open bills of one partner in one document. The sheet of
// the mode in gSettleMode shows (2 receipts, 3 payments, 4 / 5 the receipt
// or payment gSettleOpenNo); the other sheet's tab is hidden.
//
// Browsing lists the recent documents with their lines; "新增" loads the
// partner's open bills into an in-memory entry copy where the amount of
// each bill is typed (or filled in full), and "确定" posts the document in
// one transaction through core/settlement_posting.h. A failed posting keeps
// everything the operator entered.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;

class ReceiptsScreen : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tkfskfrm")
public:
    explicit ReceiptsScreen(QWidget *parent = nullptr);
    ~ReceiptsScreen() override;

    // The boxes of one sheet; the receipt sheet's names start with "a",
    // the payment sheet's with "e" (the lookup dialog finds a2, e2, f1, f2).
    struct Sheet {
        QWidget *page = nullptr;
        QComboBox *partner = nullptr;   // 单位
        QComboBox *handler = nullptr;   // 经手人 (operators)
        QComboBox *method = nullptr;    // 方式
        QComboBox *account = nullptr;   // 账户
        QLineEdit *remark = nullptr;    // 备注
        QLineEdit *number = nullptr;    // 单号
        QDateEdit *date = nullptr;      // 日期
        QToolButton *partnerLookup = nullptr;
        QToolButton *addButton = nullptr;     // 新增 / 确定
        QToolButton *deleteButton = nullptr;  // 删除 / 取消
        QToolButton *printButton = nullptr;
        QToolButton *priorButton = nullptr;
        QToolButton *nextButton = nullptr;
        QToolButton *auditStamp = nullptr;
        QCheckBox *designBox = nullptr;       // 打印设计
        QComboBox *searchField = nullptr;
        QLineEdit *searchBox = nullptr;       // f1 / f2
        QToolButton *searchLookup = nullptr;
        QToolButton *searchButton = nullptr;  // 查询
        QWidget *datePanel = nullptr;
        QCheckBox *dateBox = nullptr;
        QDateEdit *dateFrom = nullptr;
        QDateEdit *dateTo = nullptr;
        QToolButton *dateButton = nullptr;
        DataGrid *grid = nullptr;
        QLabel *totalAmount = nullptr;   // 收款金额 / 付款金额
        QLabel *totalOpen = nullptr;     // 合共未收金额 / 合共未付金额
        QCheckBox *prepaidBox = nullptr;     // 预付款结账  结余：(receipts)
        QLineEdit *prepaidBalance = nullptr;  // (receipts)
    };

    // Events and steps (their names are the ones the shared dialogs call).
    void FormShow();
    void LoadCustomerBills();
    void LoadSupplierBills();
    void AddClick();      // 新增, or 确定 while entering
    void DeleteClick();   // 删除, or 取消 while entering
    void PrintClick();
    void SearchClick();
    void AutoFill();      // 自动填入金额
    void OpenBill();      // double-click on a line
    void PartnerLookupClick();
    void SearchLookupClick();

    bool isReceipt() const { return m_receipt; }
    int editState() const;
    Sheet &sheet() { return m_receipt ? m_in : m_out; }
    Sheet receiptSheet() const { return m_in; }
    Sheet paymentSheet() const { return m_out; }
    QTabWidget *tabs() const { return m_tabs; }
    DataSet *q1 = nullptr;  // header list (财_结账主表)
    DataSet *q2 = nullptr;  // lines of the document shown
    DataSet *q3 = nullptr;  // entry copy while a document is entered
    // The prepaid balance read when the bills were loaded.
    Money prepaid() const { return m_prepaid; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildSheet(Sheet &s, bool receipt);
    void openHeaderList();
    void headerChanged();
    void setEntering(bool on);
    void updateTotals();
    void fillEntryCopy(const DbRows &bills, const QString &no);
    void checkEntryRow(bool *abort);
    bool confirmEntry();
    bool refuse(const QString &text, QWidget *focus);
    void loadBills(bool customer);
    // While the partner list is open it offers only the partners with
    // open bills (showAll 0); closing it gives the whole list back.
    void narrowPartners(bool customer, int showAll);
    QString partnerName(int id) const;
    QString currentNumber() const;
    void info(const QString &text);

    QTabWidget *m_tabs = nullptr;
    Sheet m_in;
    Sheet m_out;
    DataSource *ds1 = nullptr;
    DataSource *ds3 = nullptr;
    bool m_receipt = true;
    bool m_shown = false;
    Money m_prepaid;
    QString m_shownNo;
};

}  // namespace tavk
