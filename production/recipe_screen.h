// Recipes ("产品配方管理"): a finished product, the batch a recipe makes and
// the materials with their quantities, prices and losses; from them the
// material cost, the batch's total with labour and other costs and the cost
// of one unit. Recipes are listed beside the form. A recipe may not use its
// own product, neither directly nor through the recipe of a material. No
// stock or ledger effect.
#pragma once

#include "core/screens/owner_picture.h"
#include "production/material_lines_screen.h"

class QCheckBox;
class QDateEdit;

namespace tavk {

class DataGrid;

class RecipeScreen : public MaterialLinesScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TCppffrm")
public:
    explicit RecipeScreen(QWidget *parent = nullptr);
    ~RecipeScreen() override;

    static DocumentSpec makeSpec();

    DataGrid *g1 = nullptr;      // the recipes
    QLineEdit *a1 = nullptr;     // 配方编号
    QLineEdit *a13 = nullptr;    // 配方名称
    QLineEdit *a5 = nullptr;     // 商品编号
    QLineEdit *a6 = nullptr;     // 品名 (the lookup's box)
    QPushButton *SB1 = nullptr;  // its button: lookup kind 27
    QLineEdit *a4 = nullptr, *a12 = nullptr;  // 单位, 类别
    QLineEdit *a3 = nullptr;     // 配制数量
    QLineEdit *a7 = nullptr;     // 工人成本
    QLineEdit *a9 = nullptr;     // 其它成本
    QLineEdit *a17 = nullptr;    // 商品图号
    QDateEdit *a2 = nullptr;     // 输入日期
    QLineEdit *a10 = nullptr;    // 备注
    QCheckBox *c1 = nullptr;     // 停用
    QPushButton *b0 = nullptr;   // 退出
    PictureBox *pic = nullptr;   // the finished product's picture
    DataSet *q_picture = nullptr; // its 图片库 row, printed as "产品图像"

    void SB1Click();
    void SearchButtonClick() override;
    void PrintButtonClick() override;
    // All recipes, or those whose name or product's name holds the text.
    void loadRecipes(const QString &text);

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    void showEvent(QShowEvent *e) override;

private:
    void showProduct();
    void showPicture();
    void setEditingLook();

    bool m_firstShow = true;
};

}  // namespace tavk
