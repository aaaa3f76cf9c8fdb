// Material budgets ("成品生产用料预算"): for a recipe and a quantity of its
// product to make, the materials needed (worked down through the recipes
// of intermediate products), against the stock on hand and at the latest
// purchase prices. The lines are never typed: "计算产品所需成本和用料"
// makes them, and must have run since the quantity last changed before the
// budget can be saved. No stock or ledger effect.
#pragma once

#include "core/screens/document_screen.h"
#include "core/screens/document_parts.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace tavk {

class DataGrid;
class DataSource;

class MaterialBudgetScreen : public DocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tscpljsfrm")
public:
    explicit MaterialBudgetScreen(QWidget *parent = nullptr);
    ~MaterialBudgetScreen() override;

    static DocumentSpec makeSpec();

    DataGrid *g1 = nullptr;      // the budgets
    QLineEdit *a1 = nullptr;     // 编号
    QLineEdit *a10 = nullptr;    // 配方编号
    QLineEdit *a2 = nullptr;     // 配方名称 (the lookup's box)
    QPushButton *SB1 = nullptr;  // lookup kind 29
    QLineEdit *a3 = nullptr;     // 产品编号
    QLineEdit *a4 = nullptr, *a6 = nullptr, *a7 = nullptr;  // 品名, 单位, 类别
    QLineEdit *a14 = nullptr;    // 图号
    QLineEdit *a5 = nullptr;     // 生产数量
    QLineEdit *a11 = nullptr;    // 客户订单号
    QLabel *a12 = nullptr;       // the order's customer
    QDateEdit *a8 = nullptr;     // 交付日期
    QDateEdit *a15 = nullptr;    // 输入日期
    QComboBox *a16 = nullptr;    // 类型
    QCheckBox *c1 = nullptr;     // 完成
    QLineEdit *a9 = nullptr;     // 备注
    QLineEdit *m1 = nullptr;     // 成本总计
    QPushButton *bCalc = nullptr;  // 计算产品所需成本和用料
    QPushButton *b0 = nullptr;   // 退出

    bool calculated() const { return m_calculated; }
    Money costTotal() const { return m_total; }

    void calculateClick();
    void SB1Click();
    void PrintButtonClick() override;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    void showEvent(QShowEvent *e) override;

private:
    void loadBudgets();
    void showRecipe();
    void showCustomer();
    void recomputeTotal();
    void say(const QString &text) const;

    DataSource *m_headerSource = nullptr;
    bool m_calculated = false;
    Money m_calculatedFor;  // the quantity the lines were made for
    bool m_firstShow = true;
    Money m_total;
    LineProductCache m_lineProducts{"品名,单位,现有库存,进价"};
};

}  // namespace tavk
