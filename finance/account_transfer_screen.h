// "银行转账业务-账户与账户之间的资金来往转账": money moved between two
// accounts. Browsing walks the recent transfers; 新增 / 修改 open the boxes,
// 确定 writes the transfer with its two cash-flow rows and its audit row in
// one transaction (finance/account_transfer.h). Modal, freed on close.
#pragma once

#include "platform/form_kit.h"
#include "platform/db.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tavk {

class DataSet;

class AccountTransferScreen : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMTurnbankfrm")
public:
    explicit AccountTransferScreen(QWidget *parent = nullptr);
    ~AccountTransferScreen() override;

    void FormShow() override;
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void b5Click();  // 打印: the transfer voucher
    void searchClick();
    int editState() const { return m_editState; }

    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr;
    QToolButton *bPrior = nullptr, *bNext = nullptr, *skpic = nullptr;
    QCheckBox *allBanks = nullptr;  // 开启所有机构账户
    QLineEdit *e_no = nullptr;      // 转账单号
    QDateEdit *e_date = nullptr;    // 转账日期
    QComboBox *e_from = nullptr, *e_to = nullptr, *e_handler = nullptr;
    QLineEdit *e_amount = nullptr, *e_remark = nullptr;
    QComboBox *searchKind = nullptr;
    QComboBox *searchBox = nullptr;
    QToolButton *searchButton = nullptr;
    QLabel *branchNote = nullptr;
    DataSet *q1 = nullptr;  // the transfers listed

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillChoices();
    void showCurrent();
    void setEditing(bool on);
    void openList(const QString &sql, const DbParamList &params);
    bool refuse(const QString &text, QWidget *focus);
    bool refuseClosing();
    void afterSave(const QString &no);

    int m_editState = 0;
};

}  // namespace tavk
