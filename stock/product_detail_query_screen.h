// The counter's product look-up ("商品详细资料查询"): searches the product
// master by name or mnemonic, category or barcode and shows prices, stock
// and notes; which price columns show is chosen with ticks, the purchase
// prices only with the right to see them. Reads only.
#pragma once

#include "platform/form_kit.h"

#include <QComboBox>
#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace tavk {

class DataGrid;
class DataSet;

// The search box: dropping its list down (the categories) asks for the
// category search first.
class ProductDetailSearchBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

class ProductDetailQueryScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tgndhfrm")
public:
    explicit ProductDetailQueryScreen(QWidget *parent = nullptr);

    ProductDetailSearchBox *E1 = nullptr;  // 查询内容
    QRadioButton *R1 = nullptr;            // 按商品类别
    QRadioButton *R2 = nullptr;            // 按品名或助记码
    QRadioButton *R3 = nullptr;            // 按条形码
    QCheckBox *C_stock = nullptr;          // 只限于库存商品
    QPushButton *B_query = nullptr;        // 查询
    QCheckBox *C_sale = nullptr;           // 销售价
    QCheckBox *C_vip = nullptr;            // 贵宾价
    QCheckBox *C_wholesale = nullptr;      // 批发价
    QCheckBox *C_cost = nullptr;           // 进货价
    QPushButton *B_manage = nullptr;       // 进入管理
    QPushButton *B_close = nullptr;        // 关闭页面
    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;

    void FormShow() override;
    void search();
    // The fields of the columns the grid shows now.
    QStringList shownFields() const;

private:
    void modeChosen();
    void costTicked(bool on);
    void applyColumns();

    bool m_costShown = false;
};

}  // namespace tavk
