// "客户挂账业务管理": money put on a customer's account outside a sales bill,
// entered on the page "挂账开单" (the uncollected entries, one at a time,
// written through OnAccountBook in one transaction) and listed with totals
// on the page "挂账统计".
#pragma once

#include "core/shell/document_opener.h"
#include "platform/db.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
struct OnAccountEntry;

class OnAccountScreen : public QWidget, public OpenableByNumber {
    Q_OBJECT
    Q_CLASSINFO("formName", "TKfgzfrm")
public:
    explicit OnAccountScreen(QWidget *parent = nullptr);
    ~OnAccountScreen() override;

    void FormShow();
    void b3Click();  // 新增 / 确定
    void b4Click();  // 修改 / 取消
    void b5Click();  // 删除
    void b6Click();  // 打印
    void c2Click();  // 查询 (statistics)
    void RzToolButton2Click();  // 收款
    void PrintStatistics();
    void CustomerLookupClick();
    void openByNumber(const QString &no) override;

    int editState() const;
    DataSet *q1 = nullptr;  // entries
    DataSet *q2 = nullptr;  // statistics
    QTabWidget *pages = nullptr;
    DataGrid *g1 = nullptr;
    DataGrid *g2 = nullptr;
    QComboBox *e1 = nullptr;   // 挂账类别
    QLineEdit *e2 = nullptr;   // 挂账单号
    QComboBox *e3 = nullptr;   // 挂账单位
    QComboBox *e4 = nullptr;   // 借出账号
    QDateEdit *e5 = nullptr;   // 挂账日期
    QComboBox *e6 = nullptr;   // 经手人员
    QLineEdit *e7 = nullptr;   // 备注
    QLineEdit *e8 = nullptr;   // 借出金额
    QLineEdit *e0 = nullptr;   // 制单人
    QDateEdit *e10 = nullptr;  // 收款期限
    QCheckBox *c4 = nullptr;   // 无账户挂账
    QCheckBox *cp1 = nullptr;  // 打印设计
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr, *b6 = nullptr;
    QToolButton *skpic1 = nullptr;
    QToolButton *sb1 = nullptr;
    QComboBox *f1 = nullptr;  // statistics: customer name
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;  // 已结算, 未结算, 全部选取
    QLabel *m1 = nullptr, *m2 = nullptr, *m3 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void openEntries(const QString &sql, const DbParamList &params = {});
    void currentChanged();
    void setEditing(bool on);
    bool readEntry(OnAccountEntry &e);
    QString nameOf(DataSet *lookup, const QString &key, const QVariant &id, const QString &field) const;

    DataSource *ds1 = nullptr;
    bool m_shown = false;
    QString m_shownNo;
};

}  // namespace tavk
