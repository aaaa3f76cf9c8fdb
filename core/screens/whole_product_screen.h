// The common part of the two stock documents built around one product in
// the header (the whole) and its parts in the lines: the assembly (parts
// out, the whole in) and the split (the whole out, the parts in). The
// header names the whole through a lookup (SB1), shows its catalogue data
// beside it and, between New/Modify and the save, lets its cost follow; a
// part may only be typed once the whole is chosen.
#pragma once

#include "core/screens/stock_document_screen.h"

namespace tavk {

// What differs between the two documents of this kind.
struct WholeProductRules {
    QString productColumn;    // the whole's column in the header ("组装商品")
    QString quantityColumn;   // its quantity ("组装数量")
    QString warehouseColumn;  // the warehouse ("组装仓库")
    QString dateColumn;       // the business date ("组装日期")
    QString amountColumn;     // the header's total ("组装金额")
    int lookupKind = 0;       // the lookup that writes the whole into the header
    QString chooseFirst;      // said when a part is typed before the whole is chosen
    QString stockMask;        // the mask of the whole's stock on hand
};

// The boxes that show the whole and the header's own boxes the shared code
// touches; the document makes them (with its own object names) and hands
// them over once they exist.
struct WholeProductBoxes {
    QLineEdit *name = nullptr;      // the whole's name, beside SB1
    QLineEdit *category = nullptr;  // s1
    QLineEdit *spec = nullptr;      // s2
    QLineEdit *stock = nullptr;     // s4
    QLineEdit *origin = nullptr;    // s5
    QLineEdit *unit = nullptr;      // s6
    QLineEdit *operatorBox = nullptr;
    QLineEdit *remark = nullptr;    // read-only while a document is modified
    QWidget *department = nullptr;  // focused on a new document
    QPushButton *lookup = nullptr;  // SB1
};

class WholeProductScreen : public StockDocumentScreen {
    Q_OBJECT
public:
    WholeProductScreen(const DocumentSpec &spec, const StockEntryRules &entryRules, const WholeProductRules &rules,
                       QWidget *parent = nullptr);
    ~WholeProductScreen() override;

    bool costFollows() const { return m_fillCost; }
    // SB1: the lookup of the whole (while editing).
    void SB1Click();
    void productBoxEdited() override;

protected:
    // Called by the document as soon as its boxes exist.
    void setWholeProductBoxes(const WholeProductBoxes &boxes) { m_boxes = boxes; }
    // Fills the boxes of the whole from the catalogue (empty when none).
    virtual void showWholeProduct();
    // The current document's operator in its box.
    void showOperator();

    void fillDefaults(DataSet &header) override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    QString searchWarehouseColumn() const override { return m_wholeRules.warehouseColumn; }

    const WholeProductRules &wholeRules() const { return m_wholeRules; }

    // The whole's cost follows (its product, the parts) only between
    // New/Modify and the save.
    bool m_fillCost = false;

private:
    WholeProductRules m_wholeRules;
    WholeProductBoxes m_boxes;
};

}  // namespace tavk
