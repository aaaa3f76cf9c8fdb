/*
 * Works out quantities and costs with their loss, finds recipes that lead back to their own
 * product, and breaks a planned quantity down to its basic materials. Both walks go depth first
 * through 成品配方 and 成品配方明细 and carry a path of product numbers: recipeReaches leaves the cycle in
 * it, BudgetWalk uses it to stop at a loop. The cycle search follows all recipes of a material,
 * the budget only the one activeRecipe picks. Nothing here catches exceptions, so callers have to.
 */
#include "production/recipe_rules.h"

#include "platform/db.h"

#include <QHash>
#include <optional>
#include <QSet>
#include <QStringList>

namespace tavk {

// A loss of 5 gives 5 × 0.01 + 1 = 1.05, and a loss of 0 gives 1, which leaves the line unchanged.
Money lossFactor(Money lossPercent) { return lossPercent * Money::fromString(QStringLiteral("0.01")) + Money(1); }

Money quantityWithLoss(Money quantity, Money lossPercent) { return (quantity * lossFactor(lossPercent)).rounded(4); }

// Rounds once, at the end: price 2.5, quantity 4 and loss 5 give 2.5 × 4 × 1.05 = 10.5. Going
// through quantityWithLoss would round the quantity first and could change the last place.
Money lineCostWithLoss(Money price, Money quantity, Money lossPercent)
{
    return (price * quantity * lossFactor(lossPercent)).rounded(4);
}

namespace {

// The name is for messages; a missing product or a blank name falls back to the number, so a chain
// of names has no gaps.
QString recipeProductName(Db &db, int product)
{
    const QString name = db.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"),
                                   {{QStringLiteral("a"), product}})
                             .toString()
                             .trimmed();
    return name.isEmpty() ? QString::number(product) : name;
}

// The materials of every recipe of the product (retired ones too: the cycle
// would still be there when one is taken up again).
QVector<int> recipeMaterialsOf(Db &db, int product, const QString &ignoreRecipe)
{
    const DbRows r = db.select(QStringLiteral("select distinct d.商品编号 as 商品编号 from 成品配方明细 d, 成品配方 m "
                                              "where d.配方编号=m.配方编号 and m.商品编号=:a and m.配方编号<>:b"),
                               {{QStringLiteral("a"), product},
                                // Never null: "<> null" would match no recipe at all.
                                {QStringLiteral("b"), ignoreRecipe.isNull() ? QStringLiteral("") : ignoreRecipe}});
    QVector<int> out;
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, QStringLiteral("商品编号")).toInt();
    return out;
}

// Searches from one material towards target. On success path is left standing with target at its
// end; on failure from is taken off again, so the caller gets its path back unchanged. seen is
// shared by all branches: a product already searched in vain is not queried again, and a loop that
// does not touch target still ends.
bool recipeReaches(Db &db, int target, int from, const QString &ignoreRecipe, QSet<int> &seen, QVector<int> &path)
{
    path << from;
    if (from == target)
        return true;
    if (!seen.contains(from)) {
        seen.insert(from);
        for (int m : recipeMaterialsOf(db, from, ignoreRecipe))
            if (recipeReaches(db, target, m, ignoreRecipe, seen, path))
                return true;
    }
    path.removeLast();
    return false;
}

struct RecipeHead {
    QString no;
    Money batch;
};

// The recipe a budget works with for a product: its latest one not retired.
std::optional<RecipeHead> activeRecipe(Db &db, int product)
{
    const DbRows r = db.select(QStringLiteral("select 配方编号,配制数量 from 成品配方 where 商品编号=:a and 停用=0 "
                                              "order by 流水号 desc limit 1"),
                               {{QStringLiteral("a"), product}});
    // No active recipe marks a basic material, which the budget then lists itself.
    if (r.isEmpty())
        return std::nullopt;
    return RecipeHead{r.value(0, QStringLiteral("配方编号")).toString().trimmed(),
                      Money::fromVariant(r.value(0, QStringLiteral("配制数量")))};
}

// The state of one budget: at finds the line of a material met before, and the first error ends
// the walk at every depth.
struct BudgetWalk {
    Db &db;
    QVector<BudgetMaterial> out;
    QHash<int, int> at;  // material → index in out
    QString error;

    // batch is what one run of the recipe makes, quantity how much of its product is wanted. path
    // holds the products being worked down, this recipe's own included, and is the same again on
    // return.
    void add(const QString &recipeNo, Money batch, Money quantity, QVector<int> &path)
    {
        if (!error.isEmpty())
            return;
        // Must come before the lines, because each of them divides by batch.
        if (batch <= Money()) {
            error = QStringLiteral("配方“%1”的生产数量为零,不能计算用料!").arg(recipeNo);
            return;
        }
        const DbRows lines = db.select(QStringLiteral("select 商品编号,数量,损耗 from 成品配方明细 where 配方编号=:a "
                                                      "order by 自动编号"),
                                       {{QStringLiteral("a"), recipeNo}});
        for (int i = 0; i < lines.size() && error.isEmpty(); ++i) {
            const int material = lines.value(i, QStringLiteral("商品编号")).toInt();
            // A line of 2 with loss 5 is 2.1 for a batch; 10 units from a batch of 3 then need 2.1
            // × 10 / 3 = 7.
            const Money withLoss = quantityWithLoss(Money::fromVariant(lines.value(i, QStringLiteral("数量"))),
                                                    Money::fromVariant(lines.value(i, QStringLiteral("损耗"))));
            // Multiplied before divided, so a batch of 3 loses nothing.
            const Money needed = (withLoss * quantity) / batch;
            // path holds just the products above this line, so a material used in two separate
            // branches is added up and not taken for a loop.
            if (path.contains(material)) {
                // Saved recipes are checked, but data from elsewhere may loop.
                error = QStringLiteral("配方中的物料“%1”又用到了它自己,请先修改配方!").arg(recipeProductName(db, material));
                return;
            }
            // An intermediate product gets no line of its own: the quantity needed of it becomes
            // the quantity asked of its recipe.
            if (const auto sub = activeRecipe(db, material)) {
                path << material;
                add(sub->no, sub->batch, needed, path);
                path.removeLast();
                continue;
            }
            auto it = at.constFind(material);
            if (it == at.constEnd()) {
                at.insert(material, out.size());
                out.append({material, Money(), needed});
            } else {
                out[*it].needed += needed;
            }
        }
    }
};

}  // namespace

QString recipeCycle(Db &db, int product, const QVector<int> &materials, const QString &ignoreRecipe)
{
    // seen is kept from one material to the next, while path starts afresh with product, so the
    // chain of names begins and ends with it. A material that is the product itself gives the
    // product's name twice.
    QSet<int> seen;
    for (int m : materials) {
        QVector<int> path{product};
        if (recipeReaches(db, product, m, ignoreRecipe, seen, path)) {
            QStringList names;
            for (int p : path)
                names << recipeProductName(db, p);
            return names.join(QStringLiteral(" → "));
        }
    }
    return QString();
}

// The chosen recipe is used even when 停用 is set, since that is asked only for the recipes of its
// materials.
BudgetResult budgetMaterials(Db &db, const QString &recipeNo, Money quantity)
{
    BudgetResult result;
    const DbRows head = db.select(QStringLiteral("select 商品编号,配制数量 from 成品配方 where 配方编号=:a"),
                                  {{QStringLiteral("a"), recipeNo}});
    if (head.isEmpty()) {
        result.error = QStringLiteral("没有此配方,请重新选择产品配方!");
        return result;
    }
    BudgetWalk walk{db, {}, {}, {}};
    // The product opens the path, so a material that leads back to it is caught as a loop.
    QVector<int> path{head.value(0, QStringLiteral("商品编号")).toInt()};
    walk.add(recipeNo, Money::fromVariant(head.value(0, QStringLiteral("配制数量"))), quantity, path);
    if (!walk.error.isEmpty()) {
        result.error = walk.error;
        return result;
    }
    if (walk.out.isEmpty()) {
        result.error = QStringLiteral("配方中没有物料,请先在配方中录入物料!");
        return result;
    }
    // 7 needed for 3 units gives 2.3333 for one; needed itself stays as it is, because multiplying
    // the rounded figure back would give 6.9999.
    for (BudgetMaterial &m : walk.out)
        m.perUnit = quantity.isZero() ? Money() : (m.needed / quantity).rounded(4);
    result.materials = walk.out;
    return result;
}

// The division cuts off the fraction and a positive rest adds one: 2.0001 becomes 3 and 2 stays 2.
// A negative quantity is cut towards zero, so -1.5 becomes -1.
Money wholeUnitsUp(Money quantity)
{
    const int64_t scale = Money(1).raw();
    int64_t whole = quantity.raw() / scale;
    if (quantity.raw() % scale > 0)
        ++whole;
    return Money::fromRaw(whole * scale);
}

}  // namespace tavk
