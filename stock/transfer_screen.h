// Transfers ("机构仓库调拨"): goods moved from one warehouse to another.
// Each line leaves the source warehouse and enters the destination under
// the one document number, so the product's total stays what it was.
#pragma once

#include "core/screens/stock_document_screen.h"
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;

namespace tavk {

class TransferScreen : public StockDocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPurTrunfrm")
public:
    explicit TransferScreen(QWidget *parent = nullptr);
    ~TransferScreen() override;

    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::StockTransfer;

    QComboBox *a1 = nullptr;  // 调出仓
    QComboBox *a2 = nullptr;  // 调入仓
    QComboBox *a6 = nullptr;  // 经手人
    QLineEdit *a3 = nullptr;  // 备注
    QLineEdit *a4 = nullptr;  // 单号
    QDateEdit *a5 = nullptr;  // 日期
    QLineEdit *a7 = nullptr;  // 开单人
    QLineEdit *a8 = nullptr;  // 流水号

    void PrintButtonClick() override;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    void SearchButtonClick() override;
    QString searchWarehouseColumn() const override { return QStringLiteral("调入仓"); }
};

}  // namespace tavk
