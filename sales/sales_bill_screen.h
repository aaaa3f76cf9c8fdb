// The sales-out bill (销售出仓单): goods a customer takes out of a
// warehouse. The screen gathers the header and lines it holds and hands
// them to SalesBillWriter (sales/sales_bill_writer.h), which writes lines,
// header, audit row, open receivable, the stock taken out and the progress
// of the sales orders the lines deliver against in one transaction; modify
// and delete take all of it back first. The lines are edited directly on
// 销售明细 in one batch.
//
// The shared dialogs (product picker, quick new product, serial register,
// lookup, receive/pay) find this screen by its class name and read or write
// its controls and datasets by object name, so those names must stay.
#pragma once

#include "core/screens/document_screen.h"
#include "platform/money.h"
#include "sales/sales_bill_writer.h"

#include <QColor>
#include <QHash>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QToolButton;

namespace tavk {

class DataSource;

class SalesBillScreen : public DocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TSell_frm")
public:
    explicit SalesBillScreen(QWidget *parent = nullptr);
    ~SalesBillScreen() override;

    static DocumentSpec makeSpec();

    // ---- header (q1 = headerQuery(), q2 = lineQuery())
    QLineEdit *a8 = nullptr;    // 销售单号
    QLineEdit *a24 = nullptr;   // 流水号
    QLineEdit *abh = nullptr;   // 客户编号 (hidden)
    QLineEdit *a3 = nullptr;    // customer name
    QDateEdit *a4 = nullptr;    // 销售日期
    QComboBox *a1 = nullptr;    // 销售票据
    QComboBox *a5 = nullptr;    // 销售仓库
    QComboBox *a6 = nullptr;    // 销售员
    QLineEdit *a7 = nullptr;    // 备注
    QLineEdit *a2 = nullptr;    // 订单编号
    QLineEdit *a9 = nullptr;    // 开单人员
    QLineEdit *a15 = nullptr;   // 收款期限
    QLineEdit *a13 = nullptr;   // 贵宾号
    QLineEdit *a10 = nullptr;   // 折扣比例
    QLineEdit *a11 = nullptr;   // 税项比例
    QComboBox *R1 = nullptr;    // discount box
    QLineEdit *m1 = nullptr, *m2 = nullptr, *m3 = nullptr, *m4 = nullptr;
    QToolButton *SB1 = nullptr;           // customer lookup
    QToolButton *a2Button = nullptr;      // order lookup
    QToolButton *SB2 = nullptr;           // order import
    QToolButton *SpeedButton2 = nullptr;  // sales types
    QPushButton *ExitButton = nullptr;
    QPushButton *SerialButton = nullptr;  // 序列号录入
    QPushButton *ProfitButton = nullptr;  // 利润计算
    QPushButton *WeightButton = nullptr;  // 重量计算 (hidden)
    QMenu *PrintMenu = nullptr;

    // ---- line entry (P_1 = entryPanel, E_tm, g3 from the base)
    QToolButton *SpeedButton1 = nullptr;  // product picker
    QToolButton *NewProductButton = nullptr;
    QLineEdit *e_proname = nullptr, *e_type = nullptr, *e_cd = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr, *e_bz = nullptr, *e_dz = nullptr;
    QLabel *h2 = nullptr;
    QCheckBox *c1 = nullptr;  // 批发销售
    QCheckBox *c3 = nullptr;  // 贵宾销售
    QCheckBox *showWholesale = nullptr;
    QCheckBox *showLowest = nullptr;
    QPushButton *Bpos = nullptr;
    QPushButton *b9 = nullptr;
    DataGrid *g2 = nullptr;  // the customer's earlier prices
    DataGrid *g4 = nullptr;  // purchase prices
    QWidget *profitPanel = nullptr;
    DataGrid *profitGrid = nullptr;
    QLabel *profitTotal = nullptr;
    DataSet *q3 = nullptr, *q4 = nullptr, *q5 = nullptr, *q6 = nullptr;

    // ---- totals as last computed
    Money total() const { return m_m1; }
    Money discountAmount() const { return m_m2; }
    Money taxAmount() const { return m_m4; }
    Money netAmount() const { return m_m3; }
    QString roundedTotalText() const;
    Money stockOnHand() const { return m_stock; }

    // ---- events
    // The button bar: the bill checks more first and sets up its entry
    // line after the base's handling.
    void AddButtonClick() override;     // "新增"/"确定"
    void ModifyButtonClick() override;  // "修改"/"取消"
    void SettledStampClick() override;  // not while editing
    void PrintButtonClick() override {}  // the print menu prints
    // The product search waits for the typing to pause.
    void productBoxEdited() override;
    void SB1Click();
    void a2ButtonClick();
    void SB2Click();  // order import
    void SpeedButton1Click();
    void NewProductClick();
    // Adds the entry line to the bill ("提交", Enter in the remark).
    virtual void BposClick();
    void b9Click();
    void SerialEntryClick();
    void ProfitClick();
    void SpeedButton2Click();
    void R1Change();
    void VipNumberEnter();
    void pickHit();
    // Runs the product search of the entry box now (a search still waiting
    // for the typing to pause included).
    void searchProducts();
    void ModifyLineClick();
    void DeleteLineClick();
    void G_1DblClick();
    // One item of the print menu by template name ("销售小票", "商品销售单1" ...).
    void printBill(const QString &templateName);
    // "查询": bills whose number or customer name holds the search text.
    void SearchButtonClick() override;
    // The colour of a line in the grid: red at a loss, maroon when its
    // serial numbers don't match its quantity; invalid otherwise.
    QColor lineColour(int row) const;
    virtual void recomputeTotals();
    // The discount box's text for a rate ("正常", "9.8折").
    static QString discountText(const Money &rate);
    // The customer's last twenty prices of a product (:a product, :b
    // customer), newest first: what the entry line shows beside a product.
    static QString priceHistorySql();

protected:
    // A bill screen of another layout over the same lines and writer (the
    // piece-entry bill).
    SalesBillScreen(const DocumentSpec &spec, QWidget *parent);

    // The piece figures an added line stores with its quantity: the
    // sales-out bill sells by the item, one item per piece.
    struct LinePieces {
        Money size;     // 件规格
        QString unit;   // 件单位
        Money count;    // 件数量
    };
    virtual LinePieces linePieces(const Money &quantity) const { return {Money(1), QStringLiteral("件"), quantity}; }
    // The order an added line delivers against (its 客户订单号): the
    // sales-out bill's lines deliver against the bill's order.
    virtual QString lineOrderReference() const;
    // Whether adding a line checks the warehouse's stock first (the save
    // checks it again in any case).
    bool m_stockCheckAtEntry = true;
    DataSource *headerSource() const { return m_headerSource; }

    void fillDefaults(DataSet &header) override;
    bool validate() override;
    // The save and the delete are SalesBillWriter's, given what the screen
    // holds.
    void writeSave(Db &main, bool adding, QString &no) override;
    void writeDelete(Db &main, const QString &no) override;
    void productChosen(DataSet &hit) override;
    void openPayment() override;
    QList<QPair<QString, QString>> printVariables() const override;
    void declareLineFields(DataSet &lines, bool editing) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ProductInfo {
        QString name, unit, mnemonic, barcode, spec, category, looseUnit;
        Money price, vipPrice, looseRatio;
        bool serialTracked = false;
    };
    // A product from its columns (kProductColumns order) starting at column at.
    static ProductInfo productFrom(const QVariantList &row, int at);
    const ProductInfo &product(int id);
    void loadProducts(const QString &billNo);
    void lineCalcFields();
    void customerChanged();
    void vipChanged();
    void productNameChanged();
    void resetEntry();
    void ensureHeaderEditing();
    void editingChanged();
    bool needCustomerAndWarehouse();
    Money unitRatio(int unitId);
    QString headerText(const QString &field) const;
    SalesBillHeader gatheredHeader() const;
    QVector<SalesBillLine> gatheredLines() const;

    DataSource *m_headerSource = nullptr;
    DataSource *m_lineSource = nullptr;
    QHash<int, ProductInfo> m_products;
    QHash<int, Money> m_ratios;
    QHash<int, int> m_serialCounts;  // serial numbers recorded per product of the shown bill
    Money m_stock;
    Money m_m1, m_m2, m_m3, m_m4;
    bool m_settingDiscount = false;
    class QTimer *m_searchTimer = nullptr;
};

}  // namespace tavk
