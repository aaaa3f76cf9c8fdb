// "应收应付管理": every customer's receivables and credits or every
// supplier's payables and credits from the open-bill ledger, with the
// balance still open per bill, overdue open bills in red, customers the
// company owes marked green, totals, prints and exports. It writes nothing.
// A child window, freed on close.
#pragma once

#include "platform/form_kit.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class OpenBillsLedgerScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMLoanfrm")
public:
    explicit OpenBillsLedgerScreen(QWidget *parent = nullptr);
    ~OpenBillsLedgerScreen() override;

    void FormShow() override;
    void loadSide();     // 查询 of the tool bar, the side switch, the dates
    void searchClick();  // 查询 of the search box, Enter in it
    void printSummary();
    void printDetails();
    void exportGrid(int kind);
    bool customerSide() const;
    Money owedToUs() const { return m_owedToUs; }   // 未收款项
    Money owedByUs() const { return m_owedByUs; }   // 未付款项
    // The colours a cell is drawn in (invalid: as usual).
    QColor textColour(int row) const;
    QColor balanceBackground(int row) const;

    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;
    QRadioButton *s1 = nullptr, *s2 = nullptr;   // 客户未收款 / 供应商未付款
    QCheckBox *expand = nullptr;                 // 展开分组明细数据
    QCheckBox *dateBox = nullptr;
    QDateEdit *d1 = nullptr, *d2 = nullptr;
    QToolButton *bq = nullptr;
    QLineEdit *f1 = nullptr;                     // 查询内容
    QRadioButton *k1 = nullptr, *k2 = nullptr, *k3 = nullptr;  // 单据号 借贷单位 备注
    QRadioButton *z1 = nullptr, *z2 = nullptr, *z3 = nullptr;  // 所有 未结算 已结算
    QToolButton *bs = nullptr;
    QLabel *l1 = nullptr, *l2 = nullptr, *l3 = nullptr;  // 未收款项 未付款项 借贷差额
    DataGrid *g1 = nullptr;
    DataSet *q1 = nullptr;

private:
    void open(const QString &where, const DbParamList &params);
    void applySettledFilter();
    void showSideColumns();
    void updateTotals();
    QString settledWords() const;

    Money m_owedToUs, m_owedByUs;
};

}  // namespace tavk
