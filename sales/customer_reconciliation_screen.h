// "客户对账管理": a customer's movements in a date range from
// 客户业务往来视图, and on "对账" the statement with its running balance,
// written whole into the local file's 客户业务往来 (one transaction, the
// previous statement replaced) and shown, printed and exported. Reads the
// main database only.
#pragma once

#include "platform/db.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class CustomerReconciliationScreen : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "TKfdzfrm")
public:
    explicit CustomerReconciliationScreen(QWidget *parent = nullptr);

    void FormShow();
    void QueryClick();      // 查询
    void StatementClick();  // 对账
    void PrintStatement();  // 打印客户对账表
    void LookupClick();

    DataSet *q1 = nullptr;  // movements
    DataSet *q2 = nullptr;  // statement (local file)
    DataGrid *g1 = nullptr;
    DataGrid *g2 = nullptr;
    QComboBox *f1 = nullptr;  // customer name
    QCheckBox *c1 = nullptr;  // date range
    QDateEdit *d1 = nullptr;
    QDateEdit *d2 = nullptr;
    QToolButton *b_query = nullptr;
    QToolButton *b_statement = nullptr;
    QToolButton *b_print = nullptr;
    QLabel *m1 = nullptr;  // 借方金额
    QLabel *m2 = nullptr;  // 贷方金额
    QLabel *m3 = nullptr;  // 结余金额
    QAction *a_selected = nullptr;  // 打印报表所选数据

protected:
    void showEvent(QShowEvent *e) override;

private:
    void updateTotals();
    DataGrid *shownGrid() const;

    QLabel *m_caption = nullptr;
    // The select of the movements shown: the statement is made of it.
    QString m_sql;
    DbParamList m_params;
    bool m_shown = false;
};

}  // namespace tavk
