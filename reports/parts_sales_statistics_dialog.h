// The service department's parts bills, searched by number, or by customer
// or salesperson within an optional date range, with their count and the
// sum of their amounts. Opened from the parts sales query for one bill.
#pragma once

#include "platform/form_kit.h"

#include <QDate>
#include <QDialog>
#include <QPair>
#include <QVariant>
#include <QVector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tavk {

class DataGrid;
class DataSet;

// What the statistics page asks: by customer name or by salesperson's name
// (the employee a bill names in 销售人), the text anywhere in the name, and
// the sales dates (whole days) when datesOn.
struct PartsSalesSearch {
    bool bySalesperson = false;
    QString text;
    bool datesOn = false;
    QDate first, last;
};
// The select of that search; every outside value is bound.
QString partsSalesSearchSql(const PartsSalesSearch &s, QVector<QPair<QString, QVariant>> &params);

class PartsSalesStatisticsDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZSellfrm")
public:
    explicit PartsSalesStatisticsDialog(QWidget *parent = nullptr);
    ~PartsSalesStatisticsDialog() override;

    void FormShow() override;
    void runClick();     // 执行查询
    void newQuery();     // 新的查询

    QTabWidget *pages = nullptr;  // 单号查询, 统计查询
    QLineEdit *f1 = nullptr;      // the number
    QRadioButton *r1 = nullptr;   // 按客户名称
    QRadioButton *r2 = nullptr;   // 按销售人员
    QLineEdit *f2 = nullptr;
    QCheckBox *c2 = nullptr;      // the dates count
    QDateEdit *DA1 = nullptr;
    QDateEdit *DA2 = nullptr;
    QPushButton *b1 = nullptr;    // 执行查询
    QPushButton *b2 = nullptr;    // 新的查询
    DataGrid *g1 = nullptr;
    DataSet *q1 = nullptr;
    QLabel *m1 = nullptr;         // 合共金额
    QLabel *m2 = nullptr;         // 交易次数

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void open(const QString &where, const QVector<QPair<QString, QVariant>> &params);
    void showTotals();
};

}  // namespace tavk
