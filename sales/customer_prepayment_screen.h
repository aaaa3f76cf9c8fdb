// "客户预收款管理 - 客户预先充值或退回预付款项": money a customer pays in
// advance (amount > 0) or is paid back (amount < 0). The screen shows the
// latest entries one at a time, gathers a new or changed entry in its
// boxes and hands it to CustomerPrepaymentBook, which writes the entry,
// the customer's balance, the cash flow and the audit row in one
// transaction. A refusal or failure keeps the entry in editing.
#pragma once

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
class DataSource;
struct CustomerPrepayment;

class CustomerPrepaymentScreen : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TKfyfkfrm")
public:
    explicit CustomerPrepaymentScreen(QWidget *parent = nullptr);
    ~CustomerPrepaymentScreen() override;

    void FormShow();
    void AddClick();     // 新增, or 确定 while editing
    void ModifyClick();  // 修改, or 取消 while editing
    void DeleteClick();
    void PrintClick();
    void SearchClick();  // 客户查询
    void CustomerLookupClick();

    int editState() const;
    DataSet *q1 = nullptr;  // the entries (财_客户预收, 类别 0)

    QComboBox *e1 = nullptr;  // 客户名称
    QComboBox *e2 = nullptr;  // 转入账户
    QDateEdit *e3 = nullptr;  // 日期
    QComboBox *e4 = nullptr;  // 经手人
    QLineEdit *e5 = nullptr;  // 预收金额
    QComboBox *e6 = nullptr;  // 备注
    QLineEdit *e_no = nullptr;
    QLabel *l_amount = nullptr;
    QToolButton *b1 = nullptr;  // 新增 / 确定
    QToolButton *b2 = nullptr;  // 修改 / 取消
    QToolButton *b3 = nullptr;  // 删除
    QToolButton *b4 = nullptr;  // 打印
    QToolButton *b5 = nullptr;  // 前单
    QToolButton *b6 = nullptr;  // 后单
    QToolButton *b7 = nullptr;  // 客户查询
    QComboBox *f1 = nullptr;    // search box
    QCheckBox *cp1 = nullptr;   // 设计
    QToolButton *skpic1 = nullptr;
    QToolButton *sb1 = nullptr;  // customer lookup

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void openList(const QString &sql, const QList<QPair<QString, QVariant>> &params = {});
    void currentChanged();
    void setEditing(bool on);
    bool readEntry(CustomerPrepayment &p);
    void amountChanged();
    QString customerName(int id) const;

    DataSource *ds1 = nullptr;
    bool m_shown = false;
    QString m_shownNo;
};

}  // namespace tavk
