// Settlements of the open bills that returns leave: "采购退货收款业务"
// (money back from a supplier, S numbers) or "销售退货付款业务" (money paid
// back to a customer, F numbers); gReturnSettleKind (2 or 3) picks the page,
// the other page's tab is hidden.
//
// Browsing lists the recent settlements of the kind with their lines;
// "新增" and the choice of the partner load its open return bills into an
// in-memory entry copy (no scratch file) where each bill's amount is typed
// or filled in full, and "确定" posts the settlement in one transaction
// through sales/return_settlement_writer.h. Settlements are only added and
// deleted, never changed. A failed posting keeps what was entered.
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

class ReturnSettlementScreen : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TThsfkfrm")
public:
    explicit ReturnSettlementScreen(QWidget *parent = nullptr);
    ~ReturnSettlementScreen() override;

    // The boxes of one sheet; the purchase sheet's names start with "a",
    // the sales sheet's with "e" (the lookup dialog writes f2 and f1).
    struct Sheet {
        QWidget *page = nullptr;
        QComboBox *partner = nullptr;   // 单位
        QComboBox *handler = nullptr;   // 经手人 (operators)
        QComboBox *method = nullptr;    // 方式
        QComboBox *account = nullptr;   // 账户
        QLineEdit *remark = nullptr;    // 备注
        QLineEdit *number = nullptr;    // 单号
        QDateEdit *date = nullptr;      // 日期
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
        DataGrid *grid = nullptr;
        QLabel *totalAmount = nullptr;   // 收款金额 / 付款金额
        QLabel *totalOpen = nullptr;     // 合共未收金额 / 合共未付金额
    };

    // Events and steps (their names are the ones the shared dialogs call).
    void FormShow();
    // The chosen partner's open return bills into the entry copy.
    void LoadBills();
    void AddClick();      // 新增, or 确定 while entering
    void DeleteClick();   // 删除, or 取消 while entering
    void PrintClick();
    void SearchClick();
    void AutoFill();      // 自动填入金额
    void OpenBill();      // double-click on a line
    void SearchLookupClick();

    bool isPurchase() const { return m_receipt; }
    int editState() const;
    Sheet &sheet() { return m_receipt ? m_in : m_out; }
    Sheet receiptSheet() const { return m_in; }
    Sheet paymentSheet() const { return m_out; }
    QTabWidget *tabs() const { return m_tabs; }
    DataSet *q1 = nullptr;  // header list (财_结账主表, 收付 2 or 3)
    DataSet *q2 = nullptr;  // lines of the document shown
    DataSet *q3 = nullptr;  // entry copy while a document is entered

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
    void loadBills(bool purchase);
    // While the partner list is open it offers only the partners with
    // open return bills (showAll 0); closing it gives the whole list back.
    void narrowPartners(bool purchase, int showAll);
    QString partnerName(int id) const;
    QString currentNumber() const;
    void info(const QString &text);

    QTabWidget *m_tabs = nullptr;
    Sheet m_in;
    Sheet m_out;
    DataSource *ds1 = nullptr;
    DataSource *ds3 = nullptr;
    bool m_receipt = true;  // the purchase-return page
    bool m_shown = false;
    QString m_shownNo;
};

}  // namespace tavk
