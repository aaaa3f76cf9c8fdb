// What the two return documents share: goods going back to a supplier
// (purchase return, stock out, a receivable from the supplier) or coming
// back from a customer (sales return, stock in, a payable to the customer).
// Both keep one header row (编号 the partner, 仓号, 经手人, 退货日期, the
// payment term) and lines edited directly on their line table in one batch.
// A save writes lines, header, the stock movements, the audit row and the
// open bill in the one transaction of the document screen; modify and
// delete take back exactly what the saved return did.
//
// A return type gives its rules as data (ReturnRules) and adds its own
// entry checks through the hooks; the controls keep the names the shared
// dialogs read (a6 number, a1 partner, a7 date, q2 the lines, jspic).
#pragma once

#include "core/screens/document_screen.h"
#include "core/screens/document_parts.h"
#include "platform/money.h"

#include <QHash>

class QComboBox;
class QHBoxLayout;
class QDateEdit;
class QLabel;
class QMenu;

namespace tavk {

class DataSource;
class KeyedComboLink;

struct ReturnRules {
    // Goods go back to a supplier (stock out, receivable) rather than come
    // back from a customer (stock in, payable).
    bool toSupplier = true;
    QString termColumn;       // 收款期限 / 付款期限
    QString partnerCaption;   // "退回供应商:" / "退货客户:"
    QString choosePartner;    // the refusal of a product before the partner
    QString priceColumn;      // the entry's price from 商品资料: 进价 / 报价
    QString priceCaption;     // "退回价格" / "退货价格"
    QString remarkCaption;    // "退货备注" / "退货单号"
    QString serialColumn;     // 商品条码库 column naming this return: 销售单号 / 采购单号
    int serialMode = 0;       // the serial register's mode
    int pickerMode = 0;       // the product picker's mode
    int quickNewCode = 0;     // the quick new-product dialog's caller code
    QString movementKind;     // 商品流通表.类型
    QString auditNote;
    QString billNote;
    int payMode = 0;          // receive/pay dialog
    int payRight = 0;
    QString paidOff;          // no open amount left to pay or receive
    QString emptyLines;       // the save's refusal without lines
    // The save's refusals of empty header fields, in the order checked.
    QString noPartner, noWarehouse, noHandler, noDate, noTerm;
    QString linesDataset;     // the lines' name in the print
    QString partnerVariable, warehouseVariable;
    QString titleSuffix, serialTitleSuffix;
};

class ReturnScreen : public DocumentScreen {
    Q_OBJECT
public:
    ReturnScreen(const DocumentSpec &spec, const ReturnRules &rules, QWidget *parent = nullptr);
    ~ReturnScreen() override;

    const ReturnRules &rules() const { return m_rules; }

    // Header boxes.
    QLineEdit *a6 = nullptr;    // 单号
    QLineEdit *lsh = nullptr;   // 流水号
    QComboBox *a1 = nullptr;    // partner
    QDateEdit *a7 = nullptr;    // 退货日期
    QComboBox *a2 = nullptr;    // warehouse
    QComboBox *a3 = nullptr;    // handling employee
    QLineEdit *a15 = nullptr;   // payment term (days)
    QLineEdit *a4 = nullptr;    // 备注
    QLineEdit *a5 = nullptr;    // 操作员
    QLineEdit *m1 = nullptr;    // the total
    QPushButton *b10 = nullptr;  // 产品序列号录入
    QPushButton *ExitButton = nullptr;
    // Line entry.
    QLineEdit *e_proname = nullptr, *e_type = nullptr, *e_cd = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr, *e_bz = nullptr;
    QPushButton *Bpos = nullptr;
    QPushButton *PickerButton = nullptr;
    QPushButton *NewProductButton = nullptr;
    QMenu *gridMenu = nullptr;

    Money total() const { return m_total; }

    // Events.
    void BposClick();          // "提交"
    void removeLineClick();    // "删行-删除本商品"
    void PickerButtonClick();
    void NewProductClick();
    void b10Click();           // serial numbers
    void AddButtonClick() override;     // a new return starts at the partner
    void SettledStampClick() override;  // receipt from the supplier / refund to the customer
    void PrintButtonClick() override;
    void SearchButtonClick() override;
    void productBoxEdited() override;   // a product only after the partner
    void recomputeTotals();
    // A line of a serial-managed product whose serials recorded under the
    // return differ from its quantity is drawn maroon.
    bool lineSerialsIncomplete(int row) const;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    void writeSideRecords(Db &main, const QString &no) override;
    void productChosen(DataSet &hit) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    QList<QPair<QString, QString>> printVariables() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // ---- Hooks of a return type.
    // After the quantity passed: the type's own checks of the entry line;
    // false (after saying why) adds nothing.
    virtual bool acceptEntry() { return true; }
    // The type's own columns of a new line.
    virtual void setEntryExtras(DataSet &line) { Q_UNUSED(line); }
    // The entry's product name was set (product > 0) or cleared (0).
    virtual void entryProductChanged(int product) { Q_UNUSED(product); }
    // Inside the saving transaction, after the lines are written: refuse
    // (refuseChange) what the saved lines may not be.
    virtual void checkSavedLines(Db &main, const QString &no) { Q_UNUSED(main); Q_UNUSED(no); }

    // The row of the header's buttons (serial numbers ... exit).
    QHBoxLayout *toolsLayout = nullptr;

    bool hasPartner() const;
    // Says the text and puts the focus on the partner box.
    void askForPartner(const QString &text);
    ProductEntry entry() const;
    void clearEntry();
    QString headerText(const QString &field) const;

private:
    void buildHeader();
    void buildEntry();
    void onProductName();
    void loadSerialCounts();
    Money unitRatio(Db &main, int unitId);

    ReturnRules m_rules;
    DataSource *m_headerSource = nullptr;
    KeyedComboLink *m_partnerLink = nullptr;
    LineProductCache m_products{"品名,单位,类别,条码库存"};
    QHash<int, Money> m_serialCounts;  // product → serials recorded under the return
    QHash<int, Money> m_ratios;
    Money m_total;
};

}  // namespace tavk
