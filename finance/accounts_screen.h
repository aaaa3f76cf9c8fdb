// "账户管理": the money accounts with their book amounts, a pie chart of
// the accounts' funds and the selected account's cash-flow rows. Writes go
// through finance/account_register.h. A child window, freed on close.
#pragma once

#include "platform/form_kit.h"

#include <QString>
#include <QWidget>

class QChartView;
class QComboBox;
class QLineEdit;
class QToolButton;
class QPieSeries;

namespace tavk {

class DataGrid;
class DataSet;

class AccountsScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMBankfrm")
public:
    explicit AccountsScreen(QWidget *parent = nullptr);
    ~AccountsScreen() override;

    void FormShow() override;
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void b6Click();  // 刷新
    int editState() const { return m_editState; }
    // The pie's title and its slices (name, amount) as drawn.
    QString chartTitle() const;
    int sliceCount() const;

    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr, *b6 = nullptr;
    QLineEdit *e1 = nullptr, *e2 = nullptr, *e3 = nullptr, *e4 = nullptr;  // 编号 号码 名称 说明
    QLineEdit *e5 = nullptr;  // 金额 (read only)
    QLineEdit *e7 = nullptr;  // 期初金额
    QComboBox *e6 = nullptr;  // 所属机构
    DataGrid *g1 = nullptr, *g2 = nullptr;
    DataSet *q1 = nullptr;  // accounts
    DataSet *q2 = nullptr;  // the current account's cash-flow rows
    QChartView *chart = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void openList(int keepId);
    void showCurrent();
    void drawChart();
    void setEditing(bool on);

    int m_editState = 0;
    int m_editedId = 0;
    QString m_openingShown;  // e7 as showCurrent() filled it
    QPieSeries *m_series = nullptr;
};

}  // namespace tavk
