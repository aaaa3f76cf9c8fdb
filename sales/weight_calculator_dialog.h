// The weight calculator (重量计算功能): pieces weighed one after another,
// for instance while goods are weighed out for a sales-out bill. Each
// weight typed is listed with its running number; the total, the count and
// the average follow the list, which can be printed. It writes nothing to
// the database: the list lives in memory and every opening starts empty.
#pragma once

#include "platform/form_kit.h"
#include "platform/money.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

struct WeightTotals {
    Money total;    // Σ weights
    int count = 0;  // pieces
    Money average;  // total ÷ count, 0 without pieces
};
WeightTotals weightTotals(const QVector<Money> &weights);

class WeightCalculatorDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tzljsfrm")
public:
    explicit WeightCalculatorDialog(QWidget *parent = nullptr);

    void FormShow() override;
    // "请输入重量" (and Enter in the weight box).
    void addWeight();
    // "清空重来": an empty list, numbering from 1 again.
    void clearList();
    // "打印数据": the list as "重量计算" on the template 重量计算表.
    void printList();

    QLineEdit *weightBox = nullptr;
    QPushButton *addButton = nullptr, *clearButton = nullptr, *printButton = nullptr, *closeButton = nullptr;
    QCheckBox *designBox = nullptr;  // 打印设计
    QLabel *totalLabel = nullptr, *countLabel = nullptr, *averageLabel = nullptr;
    DataGrid *grid = nullptr;
    DataSet *weights = nullptr;  // 序号, 重量

private:
    void showTotals();
    int m_next = 1;
};

}  // namespace tavk
