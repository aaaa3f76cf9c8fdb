// Purchase or sales lines found by product name or trading partner,
// optionally within a date range, newest first, with the line count and
// the amount total.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QDate>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class PagedSelect;

class PurchaseSalesQueryScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPinoutfrm")
public:
    explicit PurchaseSalesQueryScreen(QWidget *parent = nullptr);
    ~PurchaseSalesQueryScreen() override;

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
    DbRows nextPiece();
    void calcRow();
    QString m_lastSql;
    // The rest of the list, read as it is scrolled to its end.
    std::unique_ptr<PagedSelect> m_pager;
    DbParamList m_readParams;
    qint64 m_rowsRead = 0;
    bool m_moreToRead = false;
    QTimer *m_readerIdle = nullptr;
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
