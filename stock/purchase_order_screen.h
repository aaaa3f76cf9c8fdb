// Purchase orders ("采购订单管理"): what the company has ordered from a
// supplier before the goods arrive. No stock or money effect; the lines
// are edited in the local scratch copy and written at the save. The
// purchase receipt imports an order's open lines and keeps its progress
// (stock/purchase_order_progress.h); a completed order can be neither changed nor
// deleted, a stopped one is no longer offered to the receipt.
#pragma once

#include "core/screens/document_screen.h"
#include "core/screens/document_parts.h"
#include "platform/dataset_values.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace tavk {

class DataSource;

class PurchaseOrderScreen : public DocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPur_DJfrm")
public:
    explicit PurchaseOrderScreen(QWidget *parent = nullptr);
    ~PurchaseOrderScreen() override;

    static DocumentSpec makeSpec();
    // The unaudited audit row every saved order carries until it is audited.
    static constexpr int kAuditCode = 20201;

    QLineEdit *e2 = nullptr;   // 订单号
    QLineEdit *lsh = nullptr;  // 流水号
    QComboBox *e4 = nullptr;   // supplier (客户)
    QDateEdit *e3 = nullptr;   // 开单日期
    QDateEdit *e5 = nullptr;   // 交货日期
    QLineEdit *e11 = nullptr;  // 开单人
    QComboBox *e7 = nullptr;   // 付款方式
    QLineEdit *e10 = nullptr;  // 备注
    QLineEdit *m1 = nullptr;   // 订单金额
    QCheckBox *c_done = nullptr;  // 完成
    QCheckBox *c_stop = nullptr;  // 终止
    QLineEdit *e9 = nullptr, *e8 = nullptr, *e12 = nullptr, *e6 = nullptr;  // supplier's contact, phone, fax, address
    QLineEdit *e_proname = nullptr, *e_type = nullptr, *e_cd = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr;
    QPushButton *Bpos = nullptr;
    QPushButton *SpeedButton2 = nullptr;  // product picker
    QPushButton *E_tmButton = nullptr;    // quick new product
    QPushButton *SB1 = nullptr;           // supplier lookup
    QPushButton *b7 = nullptr;            // 退出

    int entryUnitId() const { return m_entryUnitId; }

    void BposClick();
    void removeLineClick();
    void SB1Click();
    void SpeedButton2Click();
    void E_tmButtonClick();
    void ModifyButtonClick() override;  // refused once the order is completed
    void DeleteButtonClick() override;
    void PrintButtonClick() override;
    void SearchButtonClick() override;
    void recomputeTotals();
    void showSupplier();

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    void writeSideRecords(Db &main, const QString &no) override;
    QString refusalInsideChange(Db &main, const QString &no, bool forDelete) override;
    Money auditAmount() const override;
    void productChosen(DataSet &hit) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    Money m_total;  // 订单金额 as shown (to the cent)
    void onProductName();
    ProductEntry entry() const;
    void clearEntry();
    // Refuses a change of a completed order, after the guards that come
    // first; true when the action must stop.
    bool refuseCompleted(int right, const QString &text);

    DataSource *m_headerSource = nullptr;
    int m_entryUnitId = 0;
    bool m_firstShow = true;
    LineProductCache m_lineProducts{"品名,类别,规格"};
};

}  // namespace tavk
