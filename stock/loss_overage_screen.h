// Losses and overages ("产品报损/报溢管理"): goods found missing or damaged
// (报损) leave a warehouse, goods found in excess (报溢) enter it. One
// document is one kind; a saved document keeps its kind.
#pragma once

#include "core/screens/stock_document_screen.h"
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;

namespace tavk {

class LossOverageScreen : public StockDocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TWarebmlyfrm")
public:
    explicit LossOverageScreen(QWidget *parent = nullptr);
    ~LossOverageScreen() override;

    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::LossOverage;

    QComboBox *a1 = nullptr;  // 所属仓库
    QComboBox *a2 = nullptr;  // 损溢类型
    QComboBox *a3 = nullptr;  // 所属部门
    QComboBox *a5 = nullptr;  // 经办员工
    QLineEdit *a4 = nullptr;  // 备注
    QLineEdit *a6 = nullptr;  // 单号
    QDateEdit *a7 = nullptr;  // 业务日期
    QLineEdit *a8 = nullptr;  // 流水号
    QLineEdit *a9 = nullptr;  // 制单人员
    QLabel *warehouseLabel = nullptr;
    QPushButton *b10 = nullptr;  // 产品序列号录入

    // The kind of the current document ("报损", "报溢" or "").
    QString kind() const;
    void PrintButtonClick() override;
    void productBoxEdited() override;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    QString confirmSaveText(bool adding, const QString &no) const override;
    QString saveLogText(bool adding, const QString &no) const override;
    QString deleteLogText(const QString &no) const override;
    QString savedText(bool adding, const QString &no) const override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    int serialMode() const override;
    QString serialColumn() const override;
    QString auditNote() const override;
    void declareLineFields(DataSet &lines, bool editing) override;
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;
    QString searchWarehouseColumn() const override { return QStringLiteral("所属仓库"); }

private:
    void showKind();
    void showOperator();
};

}  // namespace tavk
