// "现金变动/流水管理": the cash-flow journal filtered by account, kind or
// operator, machine, shift state and entry date, with its totals; the shift
// close of the listed rows (finance/shift_close.h) and the count of one
// account's cash by notes and coins. A child window, freed on close.
#pragma once

#include "platform/form_kit.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QString>
#include <QVector>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
struct ShiftRow;

class CashBookScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMCashfrm")
public:
    explicit CashBookScreen(QWidget *parent = nullptr);
    ~CashBookScreen() override;

    void FormShow() override;
    void queryClick();       // 查询
    void showAllOpen();      // 显示所有未结算款项
    void closeShiftClick();  // 结算
    void countPanelClick();  // 交班账户资金清点
    void recount();          // 重新清点计算
    void print(int which);   // 0 常用报表, 1 结算报表, 2 账户点算
    void exportGrid(int kind);

    // The query's mode and state words of the prints; they outlive the
    // screen (a reopened cash book prints the last query's words).
    static QString modeText();
    static QString stateText();
    QString bandCaption() const;

    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;  // 所有 未结算 已结算
    QRadioButton *m1 = nullptr, *m2 = nullptr, *m3 = nullptr;  // 账号名称 款项类别 操作员
    QComboBox *cb1 = nullptr;  // 查询内容
    QComboBox *cb2 = nullptr;  // 查询机号
    QDateEdit *d1 = nullptr, *d2 = nullptr;
    QToolButton *bq = nullptr;
    QLineEdit *t1 = nullptr, *t2 = nullptr, *t3 = nullptr, *t4 = nullptr;  // 单数 收入 开支 结余
    QLabel *band = nullptr;
    DataGrid *g1 = nullptr;
    DataSet *q1 = nullptr;  // the listed cash-flow rows

    // The count panel.
    QWidget *countPanel = nullptr;
    DataGrid *g2 = nullptr;
    DataSet *q3 = nullptr;  // the accounts
    QLabel *accountsBand = nullptr;
    QLineEdit *c_no = nullptr, *c_name = nullptr, *c_book = nullptr;
    QVector<QLineEdit *> counts;   // 100元 ... 1角
    QVector<QLineEdit *> amounts;  // count × face value
    QLineEdit *c_total = nullptr, *c_counted = nullptr, *c_diff = nullptr;
    QLabel *c_result = nullptr, *c_counter = nullptr;

private:
    void openList(const QString &sql, const DbParamList &params);
    void updateTotals();
    void takeCaptionWords();
    void fillContentBox();
    void openAccounts();
    void countChanged(QLineEdit *box);
    void showCountAccount();
    void checkDates();
    void showClosedRows(const QVector<ShiftRow> &rows);

    Money m_income, m_expense, m_counted;
    QString m_modeWords, m_stateWords;
};

}  // namespace tavk
