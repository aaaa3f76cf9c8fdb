// What the recipe and the production order share: materials with a
// quantity, a unit cost and a loss percentage, each line's quantity and
// cost with its loss, and from them the material cost, the total with
// labour and other costs, and the cost of one unit. The lines are edited in
// the local scratch copy; the entry line adds a material on Enter in its
// loss box.
#pragma once

#include "core/screens/document_screen.h"
#include "core/screens/document_parts.h"

class QLineEdit;

namespace tavk {

class DataSource;

struct MaterialLinesRules {
    QString noMaterial;         // Enter in the loss box without a material
    QString entryPriceColumn;   // 商品资料's price a chosen material proposes
    QString batchColumn;        // the header's quantity the costs are for
    QString storedWithLoss;     // the line column that keeps 数量 with its loss
    bool unitCostNeedsMaterials = false;  // unit cost 0 while the material cost is 0
    const char *materialBox, *totalBox, *unitBox;  // object names of the cost boxes
};

class MaterialLinesScreen : public DocumentScreen {
    Q_OBJECT
public:
    MaterialLinesScreen(const DocumentSpec &spec, const MaterialLinesRules &rules, QWidget *parent = nullptr);

    QLineEdit *e_proname = nullptr, *e_type = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr, *e_loss = nullptr;
    QLineEdit *materialCostBox = nullptr, *totalCostBox = nullptr, *unitCostBox = nullptr;

    Money materialCost() const { return m_material; }
    Money totalCost() const { return m_total; }
    Money unitCost() const { return m_unit; }

    // Enter in the loss box: the entry line becomes a line.
    void addLineClick();
    void removeLineClick();
    void recomputeCosts();

protected:
    void productChosen(DataSet &hit) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Lines of quantity 0 or below (typed in the grid) refused at the save.
    bool linesAcceptable();
    // Writes 成本总计 and 单件成本 into the header row.
    void writeCosts(DataSet &header);
    void clearEntry();
    void say(const QString &text) const;
    // The entry panel's boxes after the product box.
    void layOutEntry(const QString &priceCaption);

    DataSource *m_headerSource = nullptr;

private:
    MaterialLinesRules m_rules;
    ProductEntry entry() const;
    QLineEdit *m_origin = nullptr;  // the shared entry wants one; not shown
    Money m_material, m_total, m_unit;
    LineProductCache m_lineProducts{"品名,类别,单位"};
};

}  // namespace tavk
