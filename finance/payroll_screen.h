// "工资发放资料管理": generates a month's payroll (through PayrollBook),
// lists it per department with its net pay and totals, and prints the
// payroll, one employee's piece work and the bank transfer list. A child
// window, freed on close.
#pragma once

#include "platform/form_kit.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class Money;

class PayrollScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYgzbfrm")
public:
    explicit PayrollScreen(QWidget *parent = nullptr);
    ~PayrollScreen() override;

    void FormShow() override;
    void periodChosen();  // a year or month chosen: which of 生成 / 重新计算
    void queryClick();    // 查询
    void generateClick();    // 生成
    void regenerateClick();  // 重新计算
    void printPayroll();        // 打印工资详细报表
    void printPieceWork();      // 打印单人计件明细表
    void printBankTransfer();   // 打印员工工资银行转入报表
    Money totalNet() const;
    Money totalPaid() const;

    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr;
    QComboBox *c1 = nullptr;  // year
    QComboBox *c2 = nullptr;  // month
    QComboBox *e1 = nullptr;  // 查询部门
    QLabel *l1 = nullptr, *l2 = nullptr;  // 工资总额, 已发总额
    DataGrid *g1 = nullptr;
    DataSet *q1 = nullptr;  // the month's payroll
    DataSet *q2 = nullptr;  // one employee's piece work

private:
    // The year and month chosen, or the message that one is missing.
    bool period(int *year, int *month);
    void loadMonth(int year, int month, int department);
    void updateTotals();
    QString periodText() const;
};

}  // namespace tavk
