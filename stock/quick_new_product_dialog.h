// The quick new-product dialog ("商品管理系统"): a document screen opens it
// with a caller code (gNewProductCaller) while a document is edited; the new
// product and its price rows are saved in one transaction, then its name
// goes into the caller's product box E_tm with the search result in g3.
// Without a caller code (the lookup dialog's "新增") it saves the product and
// writes into no screen.
#pragma once

#include "platform/money.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

// The screen class of a caller code (1..15); "" for any other code.
QString quickNewProductCaller(int code);

class QuickNewProductDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TproPFfrm")
public:
    explicit QuickNewProductDialog(QWidget *parent = nullptr);

    void FormShow();
    // The name changed: mnemonic (when "自动" is ticked) and similar products.
    void nameChanged();
    void RzBitBtn1Click();
    void g5DblClick();
    // The linked product changed (typed, or chosen through lookup kind 49).
    void linkedChanged();
    void chooseLinkedClick();
    void b15Click();
    // "保存新增商品"; true when the product was saved.
    bool saveClick();

    // The new row; lookup kind 49 writes its 关联商品.
    DataSet *Qpro = nullptr;
    DataSet *qSimilar = nullptr;
    DataGrid *g5 = nullptr;
    QWidget *similarPanel = nullptr;  // g5 under its band
    QLineEdit *e_name = nullptr, *e_mnemonic = nullptr, *e_spec = nullptr, *e_place = nullptr, *e_barcode = nullptr,
              *e_upper = nullptr, *e_lower = nullptr, *e_note = nullptr, *e_price = nullptr, *e_looseRatio = nullptr,
              *e_cost = nullptr, *e_wholesale = nullptr, *e_vip = nullptr, *e_linked = nullptr;
    QComboBox *e_category = nullptr, *e_unit = nullptr, *e_looseUnit = nullptr, *e_warranty = nullptr;
    QCheckBox *c_quote = nullptr, *c_discount = nullptr, *c_serial = nullptr, *c15 = nullptr;
    QLabel *e27 = nullptr;
    QLineEdit *e29 = nullptr, *e30 = nullptr;
    QPushButton *b15 = nullptr, *RzBitBtn1 = nullptr, *bNameButton = nullptr, *bLinked = nullptr, *bSave = nullptr,
                *bCancel = nullptr;
    QWidget *linkedPanel = nullptr;

    // The id proposed for the new product (the one saved may be higher when
    // another window took it meanwhile).
    int proposedId() const { return m_proposedId; }
    int savedId() const { return m_savedId; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillChoices();
    void writeCaller(const QString &name);

    int m_proposedId = 0;
    int m_savedId = 0;
    Money m_avgCost;
    bool m_shown = false;
    bool m_linking = false;
};

}  // namespace tavk
