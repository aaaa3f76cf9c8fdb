// The purchase receipt ("采购进仓"): goods received from one supplier into
// one warehouse. Saving raises the warehouse's stock by every line (through
// the stock posting), records each line's price as the product's latest
// purchase price and opens a payable for the total after discount; all of
// it in one transaction. The lines are held in memory while the bill is
// edited (q3); the saved lines are q2.
// Payment (mode 4 of the receive/pay dialog), serial numbers, printing and
// the barcode labels work on the saved bill. The writes themselves are
// PurchaseReceiptWriter's (stock/purchase_receipt_writer.h): the screen
// gathers what was entered and hands it over inside the save.
#pragma once

#include "core/screens/document_screen.h"
#include "core/screens/document_parts.h"
#include "platform/dataset_values.h"
#include "platform/money.h"
#include "stock/purchase_receipt_writer.h"

#include <QSet>

class QComboBox;
class QDateEdit;
class QMenu;
class QToolButton;

namespace tavk {

class DataSource;

class PurchaseReceiptScreen : public DocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TIn_profrm")
public:
    explicit PurchaseReceiptScreen(QWidget *parent = nullptr);
    ~PurchaseReceiptScreen() override;

    static DocumentSpec makeSpec();

    // Header boxes.
    QLineEdit *e_id = nullptr;      // 进货单号
    QLineEdit *lsh = nullptr;       // 流水号
    QComboBox *a13 = nullptr;       // supplier
    QLineEdit *abh = nullptr;       // supplier id as text (hidden)
    QDateEdit *e4 = nullptr;        // 进货日期
    QComboBox *e1 = nullptr;        // 进货票据
    QComboBox *e5 = nullptr;        // warehouse
    QComboBox *e6 = nullptr;        // 收货人
    QLineEdit *e2 = nullptr;        // 订单编号
    QLineEdit *e8 = nullptr;        // 折扣比例 (percent)
    QLineEdit *a15 = nullptr;       // 付款期限 (days)
    QLineEdit *e7 = nullptr;        // 进货备注
    QLineEdit *e12 = nullptr;       // 开单人员
    QLineEdit *m1 = nullptr, *m2 = nullptr, *m3 = nullptr;  // totals
    // Line entry.
    QLineEdit *e_proname = nullptr, *e_type = nullptr, *e_cd = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr;
    QPushButton *Bpos = nullptr;
    QPushButton *SpeedButton1 = nullptr;  // supplier lookup
    QPushButton *SpeedButton2 = nullptr;  // product picker
    QPushButton *SB2 = nullptr;           // order import
    QPushButton *E_tmButton = nullptr;    // quick new product
    QPushButton *e2Button = nullptr;      // open purchase orders
    QPushButton *b7 = nullptr;            // 退出
    QPushButton *b9 = nullptr;            // 序列号录入
    DataGrid *g4 = nullptr;               // price history
    DataSet *qhist = nullptr;
    QMenu *printMenu = nullptr;
    QMenu *gridMenu = nullptr;

    // The working lines while editing, the saved lines while browsing.
    DataSet *lines() const { return lineQuery(); }
    Money lastPrice() const { return m_lastPrice; }
    int entryUnitId() const { return m_entryUnitId; }

    // Events.
    void BposClick();              // submit the entry line
    void SB2Click();               // import the open lines of the order
    void removeLineClick();        // "删行-删除本商品"
    void editLineClick();          // "修改-本项商品" (product picker, mode 30)
    void gridDoubleClick();        // picker (editing) or serials (browsing)
    void SpeedButton1Click();
    void SpeedButton2Click();
    void e2ButtonClick();
    void E_tmButtonClick();
    void SettledStampClick() override;  // payment
    void PrintButtonClick() override {}  // the print menu prints
    void b9Click();                // serial numbers
    void printBillClick();         // "打印采购单"
    void printSerialsClick();      // "打印序列号"
    void labelsClick();            // "调用条码打印"
    void batchBarcodesClick();     // "批量生成采购商品条形码"
    void recomputeTotals();
    void SearchButtonClick() override;
    // The serial count of each product of the bill differs from a line's
    // quantity: that line is drawn maroon.
    bool lineSerialsIncomplete(int row) const;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    // The save and the delete hand the receipt to PurchaseReceiptWriter.
    void writeSave(Db &main, bool adding, QString &no) override;
    void writeDelete(Db &main, const QString &no) override;
    void productChosen(DataSet &hit) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The totals as shown (to the cent); the writer computes the same.
    Money m_total, m_discount, m_net;
    // The receipt as entered (header values and lines), under number no.
    PurchaseReceipt receiptInput(const QString &no) const;
    QVector<PurchaseReceiptLine> receiptLines() const;
    void buildHeader();
    void buildEntry();
    void onProductName();
    ProductEntry entry() const;
    void clearEntry();
    void loadSerialCounts();
    // The product columns the lines show, and each product's values in
    // that order (read from the database once per binding).
    static const QList<QPair<QString, FieldType>> &productFields();
    void loadProducts(const QString &condition, const QVariant &value);
    const QVariantList &productInfo(int product);
    QList<QPair<QString, QString>> receiptVariables() const;
    void printWith(const QString &templateName);

    DataSource *m_headerSource = nullptr;
    Money m_lastPrice;
    int m_entryUnitId = 0;
    QHash<int, Money> m_serialCounts;      // product → serials recorded under the bill
    QHash<int, bool> m_serialManaged;      // product → 条码库存
    QHash<int, QVariantList> m_products;   // product → the values of productFields()
};

}  // namespace tavk
