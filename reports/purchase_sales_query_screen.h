// Purchase or sales lines found by product name or trading partner,
// optionally within a date range, newest first, with the line count and
// the amount total.
#pragma once

#include "platform/form_kit.h"

#include <QDate>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class PurchaseSalesQueryScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPinoutfrm")
public:
    explicit PurchaseSalesQueryScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void B_1Click();   // 查询
    void c4Click();    // 采购 / 销售 chosen
    QString lastSql() const { return m_lastSql; }

    QToolButton *b0 = nullptr;
    QToolButton *b2 = nullptr;
    QComboBox *b1 = nullptr;  // the search text
    QRadioButton *c1 = nullptr;
    QRadioButton *c2 = nullptr;
    QCheckBox *c3 = nullptr;
    QDateEdit *t1 = nullptr;
    QDateEdit *t2 = nullptr;
    QRadioButton *c4 = nullptr;
    QRadioButton *c5 = nullptr;
    QToolButton *b_1 = nullptr;
    QLineEdit *v2 = nullptr;
    QLabel *L2 = nullptr;
    QLineEdit *V1 = nullptr;
    DataGrid *G_1 = nullptr;
    DataSet *q1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runQuery();
    void calcRow();
    QString m_lastSql;
};

// The select of the screen: purchases or sales, the search text matched in
// the product name or in the partner's name, and the date range when
// datesOn. Every outside value is bound (:t, :a, :b).
struct PurchaseSalesQuery {
    bool sales = false;
    bool byPartner = false;
    QString text;
    bool datesOn = false;
    QDate start;
    QDate end;
};
QString purchaseSalesQuerySql(const PurchaseSalesQuery &q, QVector<QPair<QString, QVariant>> &params);

}  // namespace tavk
