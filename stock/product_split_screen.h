// Product splitting ("产品拆零管理"): a quantity of one product held in a
// warehouse is split into several other products. The split product
// leaves the warehouse and each resulting product enters it.
#pragma once

#include "core/screens/whole_product_screen.h"
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;

namespace tavk {

class ProductSplitScreen : public WholeProductScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TSellPF_frm")
public:
    explicit ProductSplitScreen(QWidget *parent = nullptr);
    ~ProductSplitScreen() override;

    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::ProductSplit;

    QComboBox *a1 = nullptr;  // 拆分仓库
    QLineEdit *a2 = nullptr;  // 拆分商品 (its name; chosen through SB1)
    QComboBox *a3 = nullptr;  // 所属部门
    QLineEdit *a4 = nullptr;  // 单号
    QDateEdit *a5 = nullptr;  // 拆分日期
    QComboBox *a6 = nullptr;  // 经办员工
    QLineEdit *a7 = nullptr;  // 操作员
    QLineEdit *a8 = nullptr;  // 流水号
    QLineEdit *a9 = nullptr;  // 备注
    QLineEdit *a10 = nullptr; // 拆分数量
    QLineEdit *a11 = nullptr; // 成本价格
    QLineEdit *s1 = nullptr, *s2 = nullptr, *s4 = nullptr, *s5 = nullptr, *s6 = nullptr;  // 类别 规格 现有库存 产地 单位
    QLineEdit *m2 = nullptr;  // 合共金额: the split value
    QPushButton *SB1 = nullptr;

    // The split value: 拆分数量 × 成本价格.
    Money splitValue() const;
    void PrintButtonClick() override;

protected:
    bool validate() override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;
    // The split value shows beside the split product.
    void showWholeProduct() override;
};

}  // namespace tavk
