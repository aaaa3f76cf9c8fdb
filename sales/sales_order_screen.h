// Sales orders (销售订单): what a customer has ordered before anything is
// delivered. The sales-out bill imports an order's open lines later and
// marks the order finished; this screen keeps the order itself, its unique
// customer order number and the user's 已完成 / 终止执行 flags. Orders touch
// no stock and no ledger.
#pragma once

#include "core/screens/document_screen.h"
#include "platform/money.h"

#include <QHash>
#include <QSet>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace tavk {

class DataSource;

class SalesOrderScreen : public DocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TSell_Djfrm")
public:
    explicit SalesOrderScreen(QWidget *parent = nullptr);
    ~SalesOrderScreen() override;

    static DocumentSpec makeSpec();

    // Copies the chosen customer's contact data and prepaid balance into the
    // header being edited (the lookup dialog calls it after kind 23).
    void FillCustomerInfo();

    // Line entry.
    void SubmitLineClick();          // "提交" / Enter in the remark box
    void DeleteLineClick();          // grid menu "删行-删除本商品"
    void SB1Click();                 // customer lookup
    void SpeedButton2Click();        // product picker, mode 6
    void ProductBoxButtonClick();    // quick new product, caller code 3
    void SearchButtonClick() override;  // "查询"
    void AddButtonClick() override;     // a grid change not yet posted stops the save
    void PrintButtonClick() override {}  // the print menu prints
    // The product box: typing needs a customer; Enter takes a hit or offers
    // a new product.
    void productBoxEdited() override;
    void productBoxEnter() override;
    // The print menu's items: 0 "打印普通订单", 1 "打印A4-销售订单",
    // 2 "生成采购或生产单".
    void PrintOrder(int kind);
    static QString printTemplateName(int kind);

    // The lines' total (sum of 小计) as the lines show now.
    Money linesTotal() const;
    // A line fully delivered (drawn in red).
    bool isLineDelivered(int row) const;

    // Header controls (the Part's names).
    QLineEdit *e1 = nullptr;   // 流水号
    QLineEdit *e2 = nullptr;   // 订单号
    QDateEdit *e3 = nullptr;   // 开单日期
    QComboBox *e4 = nullptr;   // 客户
    QDateEdit *e5 = nullptr;   // 交货日期
    QLineEdit *e6 = nullptr;   // 备注
    QLineEdit *l1 = nullptr;   // 地址
    QLineEdit *l2 = nullptr;   // 联系人
    QLineEdit *l3 = nullptr;   // 电话
    QLineEdit *l4 = nullptr;   // 传真
    QLineEdit *l5 = nullptr;   // 开单人
    QLineEdit *a7 = nullptr;   // 预付款
    QPushButton *ExitButton = nullptr;  // 退出
    QLineEdit *a8 = nullptr;   // 客户订单号
    QComboBox *a9 = nullptr;   // 业务员
    QLabel *m1 = nullptr;      // 订单金额
    QCheckBox *c1 = nullptr;   // 已完成
    QCheckBox *c2 = nullptr;   // 终止执行
    QToolButton *SB1 = nullptr;
    QLabel *headerPicture = nullptr;

    // Line-entry controls.
    QToolButton *E_tmButton = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLineEdit *e_proname = nullptr;
    QLineEdit *e_type = nullptr;
    QLineEdit *e_cd = nullptr;
    QLineEdit *e7 = nullptr;          // 件数
    QLineEdit *e8 = nullptr;          // 件单位
    QLineEdit *e9 = nullptr;          // 每件数量
    QLineEdit *e_quantity = nullptr;  // 总数量
    QComboBox *e_unit = nullptr;      // 单位
    QLineEdit *e_price = nullptr;     // 售价
    QLineEdit *e_bz = nullptr;        // 商品备注
    QPushButton *SubmitButton = nullptr;
    QMenu *printMenu = nullptr;
    QMenu *gridMenu = nullptr;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    // The question for a new order repeats the customer order number typed.
    QString confirmSaveText(bool adding, const QString &no) const override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    void writeSideRecords(Db &main, const QString &no) override;
    QString auditNote() const override;
    Money auditAmount() const override;
    void productChosen(DataSet &hit) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    bool allowChange(bool forDelete) override;
    QString refusalInsideChange(Db &main, const QString &no, bool forDelete) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildEntryPanel();
    void syncEditingUi();
    void productNameChanged();
    void unitChosen();
    void updateTotalQuantity();
    void clearEntry();
    // No customer chosen yet: says so and sends the user to the customer box.
    bool refuseWithoutCustomer();
    bool refuse(const QString &text, QWidget *focus);
    void lineFieldChanged(const QString &field);
    void linesBeforePost(bool *abort);
    void updateOrderTotal();
    // What the lines show of a product (name, barcode, spec, stock on hand)
    // and the names of their units: read for the lines' own products when
    // the lines are read, and for a product or unit the first time a line
    // names it (a product or unit not found is remembered as such).
    struct LineProduct {
        bool found = false;
        QVariant name, barcode, spec;
        Money stock;
    };
    const LineProduct &lineProduct(int productId);
    QVariant unitName(int unitId);
    void loadLineProducts(const QSet<int> &ids);
    void readProducts(const QString &condition, const DbParamList &params);
    void loadUnitNames(const QSet<int> &units);

    DataSource *m_source = nullptr;
    bool m_firstShown = false;
    int m_unitId = 0;      // the chosen unit's 商品价格.编号
    Money m_unitRatio;     // and its 比例
    bool m_settingQuantity = false;
    QHash<int, LineProduct> m_lineProducts;
    QHash<int, QVariant> m_unitNames;
};

}  // namespace tavk
