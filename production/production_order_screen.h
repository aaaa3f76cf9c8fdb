// Production orders ("生产业务管理"): a production run of a finished product
// in a department and warehouse, the materials it consumed at their average
// cost with their losses, and the resulting total and unit cost. Orders are
// listed beside the form; each saved order carries an unaudited audit row
// until it is audited, and an audited order can be neither changed nor
// deleted. The order records costs only: it moves no stock.
#pragma once

#include "production/material_lines_screen.h"
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;
class QLabel;

namespace tavk {

class DataGrid;

class ProductionOrderScreen : public MaterialLinesScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tgcgllsfrm")
public:
    explicit ProductionOrderScreen(QWidget *parent = nullptr);
    ~ProductionOrderScreen() override;

    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::ProductionOrder;

    DataGrid *g1 = nullptr;      // the orders
    QLineEdit *w1 = nullptr;     // 生产单号
    QLineEdit *w20 = nullptr;    // 生产项目
    QComboBox *w2 = nullptr;     // 生产部门
    QDateEdit *w9 = nullptr;     // 生产日期
    QComboBox *w19 = nullptr;    // 生产仓
    QLineEdit *w4 = nullptr;     // 产品号
    QLineEdit *w5 = nullptr;     // 品名 (the lookup's box)
    QPushButton *SB1 = nullptr;  // lookup kind 33
    QLineEdit *w10 = nullptr, *w7 = nullptr, *w8 = nullptr;  // 类别, 单位, 成品类别
    QLineEdit *w6 = nullptr;     // 生产数量
    QLineEdit *w11 = nullptr;    // 人工成本
    QLineEdit *w12 = nullptr;    // 其它成本
    QLineEdit *w13 = nullptr;    // 备注
    QLabel *l1 = nullptr;        // 本单未审核 / 本单已审核
    QLabel *l_operator = nullptr;  // 录入人员
    QPushButton *b0 = nullptr;   // 退出
    QPushButton *bRefresh = nullptr;  // 刷新

    void SB1Click();
    void SearchButtonClick() override;
    void refreshClick();
    void PrintButtonClick() override;
    void loadOrders(const QString &whereProject, bool newestFirst);

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QString auditNote() const override;
    Money auditAmount() const override { return totalCost(); }
    void showEvent(QShowEvent *e) override;

private:
    void showProduct();
    void showState();
    bool m_firstShow = true;
};

}  // namespace tavk
