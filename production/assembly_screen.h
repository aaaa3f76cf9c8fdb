// Assembly ("产品组合装配"): products already in stock put together into a
// quantity of another product. The parts leave the warehouse at their cost,
// the assembled product enters it at its unit cost, which follows the parts'
// total ÷ the quantity from "新增"/"修改" until the save (the user may
// overwrite it). One line per component and unit.
#pragma once

#include "core/screens/whole_product_screen.h"
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;

namespace tavk {

class AssemblyScreen : public WholeProductScreen {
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

    void PrintButtonClick() override;

protected:
    bool validate() override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    int serialMode() const override { return 9; }
    QString serialColumn() const override { return QStringLiteral("销售单号"); }
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;

private:
    // While the cost follows: 成本价格 = the parts' total ÷ 组装数量.
    void followCost();
};

}  // namespace tavk
