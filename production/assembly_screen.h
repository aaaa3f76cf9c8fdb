// Assembly ("产品组合装配"): products already in stock put together into a
// quantity of another product. The parts leave the warehouse at their cost,
// the assembled product enters it at its unit cost, which follows the parts'
// total ÷ the quantity from "新增"/"修改" until the save (the user may
// overwrite it). One line per component and unit.
#pragma once

#include "stock/stock_document_screen.h"
#include "core/ledger_codes.h"

class QComboBox;
class QDateEdit;

namespace tavk {

class AssemblyScreen : public StockDocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYsellpffrm")
public:
    explicit AssemblyScreen(QWidget *parent = nullptr);
    ~AssemblyScreen() override;

    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::Assembly;

    QComboBox *a1 = nullptr;  // 组装仓库
    QLineEdit *a2 = nullptr;  // 备注
    QComboBox *a3 = nullptr;  // 所属部门
    QLineEdit *a4 = nullptr;  // 组装商品 (its name; chosen through SB1)
    QComboBox *a5 = nullptr;  // 经办员工
    QLineEdit *a6 = nullptr;  // 单号
    QDateEdit *a7 = nullptr;  // 组装日期
    QLineEdit *a8 = nullptr;  // 流水号
    QLineEdit *a9 = nullptr;  // 操作员
    QLineEdit *a10 = nullptr; // 组装数量
    QLineEdit *s3 = nullptr;  // 成本价格
    QLineEdit *s1 = nullptr, *s2 = nullptr, *s4 = nullptr, *s5 = nullptr, *s6 = nullptr;  // 类别 规格 现有库存 产地 单位
    QPushButton *SB1 = nullptr;
    QPushButton *b10 = nullptr;  // 序列号录入

    bool costFollows() const { return m_fillCost; }
    void SB1Click();
    void PrintButtonClick() override;
    void productBoxEdited() override;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    int serialMode() const override { return 9; }
    QString serialColumn() const override { return QStringLiteral("销售单号"); }
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;
    void declareLineFields(DataSet &lines, bool editing) override;
    QString searchWarehouseColumn() const override { return QStringLiteral("组装仓库"); }

private:
    void showAssembledProduct();
    void showOperator();
    void followCost();
    bool m_fillCost = false;
};

}  // namespace tavk
