// Warehousing receipts ("产品进仓管理"): goods a department delivers into a
// warehouse (finished products, for example), counted in packages:
// packages × quantity per package = the quantity that enters the stock.
#pragma once

#include "core/screens/stock_document_screen.h"
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;

namespace tavk {

class WarehousingReceiptScreen : public StockDocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TInWarefrm")
public:
    explicit WarehousingReceiptScreen(QWidget *parent = nullptr);
    ~WarehousingReceiptScreen() override;

    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::WarehousingReceipt;

    QComboBox *a1 = nullptr;  // 进仓仓库
    QComboBox *a2 = nullptr;  // 进仓部门
    QComboBox *a3 = nullptr;  // 送料员
    QComboBox *a4 = nullptr;  // 仓管员
    QLineEdit *a5 = nullptr;  // 备注
    QLineEdit *a6 = nullptr;  // 进仓单号 (the serial register reads it)
    QDateEdit *a7 = nullptr;  // 进仓日期
    QLineEdit *a8 = nullptr;  // 流水号
    QLineEdit *a9 = nullptr;  // 操作员
    QPushButton *SB1 = nullptr, *SB2 = nullptr;  // employee lookups
    QPushButton *b9 = nullptr;                   // 产品序列号录入
    QLineEdit *e7 = nullptr;   // 件数
    QComboBox *e8 = nullptr;   // 件单位
    QLineEdit *e9 = nullptr;   // 每件数量

    void SB1Click();
    void SB2Click();
    void PrintButtonClick() override;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    int serialMode() const override { return 8; }
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;
    QString searchWarehouseColumn() const override { return QStringLiteral("进仓仓库"); }
    void fillNewLine(DataSet &line) override;
    bool entryAcceptable() override;
    QString entryQuantityText() const override;
    void entryCleared() override;
    void productChosen(DataSet &hit) override;

private:
    void showPackageTotal();
};

}  // namespace tavk
