// The arithmetic of recipes and production lines and the rules no screen
// may break, without widgets: a line's quantity with its loss and its cost,
// a recipe that would contain its own product (directly or through the
// recipe of one of its materials), and the materials a planned quantity of
// a product needs, worked down through the recipes of intermediate products.
#pragma once

#include "platform/money.h"

#include <QString>
#include <QVector>

namespace tavk {

class Db;

// 损耗 is a percentage: 5 means 5 %.
Money lossFactor(Money lossPercent);
// 数量 × (损耗 × 0.01 + 1), rounded to four places.
Money quantityWithLoss(Money quantity, Money lossPercent);
// 最新进价 × 数量 × (损耗 × 0.01 + 1), rounded to four places.
Money lineCostWithLoss(Money price, Money quantity, Money lossPercent);

// The recipe of product would reach product again through these materials
// (a material is the product itself, or one of the recipes of a material
// uses it, at any depth). ignoreRecipe is the recipe being changed: its
// saved lines are replaced by these. Returns the chain of product names
// ("桌子 → 桌面 → 桌子"), empty when there is no cycle.
QString recipeCycle(Db &db, int product, const QVector<int> &materials, const QString &ignoreRecipe = {});

// One material of a budget.
struct BudgetMaterial {
    int material = 0;
    Money perUnit;   // for one unit of the product, loss included
    Money needed;    // for the whole planned quantity, four places
};

struct BudgetResult {
    QVector<BudgetMaterial> materials;  // in the order first met
    QString error;                      // a refusal to show; materials empty then
};

// The materials the planned quantity of the recipe's product needs. A
// material that has an active recipe of its own (the latest one not
// retired) is replaced by that recipe's materials for the quantity needed,
// so the budget lists what has to be bought or taken from stock. The same
// material met on several paths is one line.
BudgetResult budgetMaterials(Db &db, const QString &recipeNo, Money quantity);

// A budget line keeps whole units: a fraction needed is one more unit.
Money wholeUnitsUp(Money quantity);

}  // namespace tavk
