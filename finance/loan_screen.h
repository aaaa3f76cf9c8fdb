// "借贷业务开单": loans lent to (C) and borrowed from (R) outside contacts,
// their collections and repayments through the receive/pay dialog (modes 8
// and 9), statistics over the loans and the list of settlements, where a
// settlement is audited or deleted. The writes are LoanBook's (one
// transaction each); the screen reads its boxes and shows the answers.
// Modal, freed on close.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class LoanScreen : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMLoanworkfrm")
public:
    explicit LoanScreen(QWidget *parent = nullptr);
    ~LoanScreen() override;

    // One of the two loan sheets.
    struct Sheet {
        bool lent = true;
        QWidget *widget = nullptr;
        DataSet *q = nullptr;  // the loans listed (q1 lent, q2 borrowed)
        DataGrid *grid = nullptr;
        QToolButton *bAdd = nullptr, *bModify = nullptr, *bDelete = nullptr, *bPrint = nullptr, *bPrior = nullptr,
                    *bNext = nullptr, *bPay = nullptr, *bQuery = nullptr, *bExit = nullptr, *stamp = nullptr,
                    *bContact = nullptr;
        QComboBox *state = nullptr;
        QLineEdit *name = nullptr;
        QCheckBox *design = nullptr;
        QComboBox *subject = nullptr, *account = nullptr, *handler = nullptr;
        QLineEdit *contact = nullptr, *no = nullptr, *maker = nullptr, *amount = nullptr, *remark = nullptr,
                  *balance = nullptr;
        QDateEdit *date = nullptr;
        int editState = 0;  // 0 browsing, 1 adding, 2 modifying
    };

    void FormShow() override;
    Sheet &sheet(bool lent) { return lent ? m_lent : m_borrowed; }
    QTabWidget *tabs = nullptr;

    void addClick(Sheet &s);     // 新增 / 确定
    void modifyClick(Sheet &s);  // 修改 / 取消
    void deleteClick(Sheet &s);
    void payClick(Sheet &s);     // 收款 / 还款
    void printClick(Sheet &s);
    void queryClick(Sheet &s);
    void contactClick(Sheet &s);

    // The statistics sheet.
    DataSet *q3 = nullptr;
    DataGrid *g3 = nullptr;
    QComboBox *statsState = nullptr;
    QLineEdit *statsName = nullptr;
    QToolButton *statsQuery = nullptr, *statsPrint = nullptr;
    QCheckBox *statsDesign = nullptr;
    QLabel *lentOpen = nullptr, *borrowedOpen = nullptr, *difference = nullptr;
    void statsQueryClick();
    void statsPrintReport();

    // The settlement sheet.
    DataSet *q4 = nullptr;
    DataGrid *g4 = nullptr;
    QLineEdit *settleName = nullptr;
    QToolButton *settleQuery = nullptr, *settlePrior = nullptr, *settleNext = nullptr, *settleAudit = nullptr,
                *settleDelete = nullptr;
    void settleQueryClick();
    void settleAuditClick();
    void settleDeleteClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildSheet(Sheet &s, bool lent);
    QWidget *buildStatistics();
    QWidget *buildSettlements();
    void fillChoices(Sheet &s);
    void showCurrent(Sheet &s);
    void setEditing(Sheet &s, bool on);
    void endEditing(Sheet &s, const QString &locateNo);
    void openSettlements(const QString &sql, const DbParamList &params);
    void showSettlementAudit();
    QString stateCondition(QComboBox *state) const;
    bool refuseClosing();
    bool settledRefusal(const QString &no);

    Sheet m_lent, m_borrowed;
};

}  // namespace tavk
