// The product picker of the document screens ("商品查找"): the user browses
// active products by category or searches them, and the chosen product lands
// in the calling document. The caller says what to do through gFormMode
// (and gOpenByNo for the line modes); the modes are data (pickerModes()).
#pragma once

#include "platform/db.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

// What a line-entry mode writes into one control of the caller.
enum class PickWriteKind {
    Column,     // the control := a column of the chosen product
    SalePrice,  // 一级价 when the caller's c1 is ticked, else 贵宾价 when c3 is, else 报价
    Fixed,      // the control := a fixed text
    SellCost,   // gSellLineCost := a column
    QySellCost, // gQySellLineCost := a column
};

struct PickWrite {
    PickWriteKind kind;
    QString control;  // or the fixed text's control
    QString value;    // the column, or the fixed text
};

struct PickerMode {
    int mode = 0;
    QString callerClass;
    // Line-entry modes (1..7): written on a double-click, in order; then the
    // caller's match grid g3 is hidden, focus goes to focus and the picker
    // closes.
    QList<PickWrite> writes;
    QString focus;
    // The "最新进价" column shows without the check box.
    bool purchasePriceShown = false;
    // Line modes (30, 31): applying adds or changes one row of the caller's
    // line dataset.
    bool lineMode = false;
    QString lineDataSet;     // q3 / q2
    QString lineNameField;   // the line's product name field
    QString priceColumn;     // the product column that fills jg
    QString numberControl;   // the document number → 单号
    QString orderControl;    // the document's order number ...
    QString orderField;      // ... → this field of the line
    bool zeroUnit = false;   // 单位编号 := 0
};

const QList<PickerMode> &pickerModes();
const PickerMode *findPickerMode(int mode);

class ProductPickerDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tggfoundprofrm")
public:
    explicit ProductPickerDialog(QWidget *parent = nullptr);

    void FormShow();
    // The category list moved: its products (active ones only).
    void loadCategory();
    // The search of f1 (all categories).
    void search();
    void f1Change();
    void c1Click();
    void g4DblClick();
    void b8Click();

    DataSet *Q1 = nullptr;
    DataSet *Q2 = nullptr;
    DataGrid *g1 = nullptr;
    DataGrid *g4 = nullptr;
    QLineEdit *f1 = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bClose = nullptr;
    QCheckBox *c1 = nullptr;
    QLineEdit *sl = nullptr;
    QLineEdit *jg = nullptr;
    QPushButton *b8 = nullptr;
    QLabel *pm = nullptr;
    QWidget *toolbar = nullptr;
    QWidget *panel = nullptr;

    // The product that applying writes (line modes); 0 when none.
    int chosenProduct() const { return m_chosen; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showPurchasePrice(bool on);
    bool writeEntryFields();
    bool writeLine();
    void openProducts(const QString &where, const DbParamList &params);

    const PickerMode *m_mode = nullptr;
    int m_chosen = 0;
    bool m_shown = false;
};

}  // namespace tavk
