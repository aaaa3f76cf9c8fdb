// Material requisitions ("领料业务") and material returns ("退料业务"): the
// materials a department's employee takes out of a warehouse, handed out by
// a warehouse keeper, and those brought back into one, valued at cost. One
// screen class serves both; the kind decides the tables, texts and the
// direction of the stock. A department can never bring back more of a
// material than it took out: neither a return nor a changed or deleted
// requisition may leave more returned than requisitioned.
#pragma once

#include "core/screens/stock_document_screen.h"

#include <QSet>
#include "core/services/ledger_codes.h"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace tavk {

class MaterialMoveScreen : public StockDocumentScreen {
    Q_OBJECT
public:
    enum class Kind { Requisition, Return };

    QComboBox *a1 = nullptr;  // warehouse (领料仓 / 退料仓)
    QComboBox *a2 = nullptr;  // department
    QComboBox *a4 = nullptr;  // the employee (领料人 / 退料人)
    QComboBox *a8 = nullptr;  // 经手人: the warehouse keeper
    QLineEdit *a3 = nullptr;  // 备注
    QLineEdit *a6 = nullptr;  // 单号
    QDateEdit *a7 = nullptr;  // 业务日期
    QLineEdit *a9 = nullptr;  // 制单人
    QLineEdit *lsh = nullptr; // 流水号
    QPushButton *SB1 = nullptr;  // looks up the employee (a4)
    QPushButton *SB2 = nullptr;  // looks up the warehouse keeper (a8)

    Kind kind() const { return m_kind; }
    void SB1Click();
    void SB2Click();
    void PrintButtonClick() override;

protected:
    MaterialMoveScreen(Kind kind, const DocumentSpec &spec, const StockEntryRules &rules, QWidget *parent);

    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    void writeSideRecords(Db &main, const QString &no) override;
    void deleteSideRecords(Db &main, const QString &no) override;
    bool allowChange(bool forDelete) override;
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;
    QString searchWarehouseColumn() const override;

private:
    QString column(const char *requisition, const char *ret) const;
    // Refuses the change when a department would have brought back more
    // of a product than it took out (inside the saving transaction).
    void refuseExcessReturns(Db &main, const QSet<int> &departments, const QSet<int> &products);
    Kind m_kind;
    // What the requisition named before the change began.
    QSet<int> m_oldDepartments, m_oldProducts;
};

class RequisitionScreen : public MaterialMoveScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TLoanprofrm")
public:
    explicit RequisitionScreen(QWidget *parent = nullptr);
    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::MaterialRequisition;
};

class MaterialReturnScreen : public MaterialMoveScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tcktlfrm")
public:
    explicit MaterialReturnScreen(QWidget *parent = nullptr);
    static DocumentSpec makeSpec();
    static constexpr int kAuditCode = ledger::audit::MaterialReturn;
};

// The quantity (main units) of each product a department took out by
// requisitions and brought back by returns, as saved.
struct MaterialTaken {
    Money taken;
    Money returned;
};
MaterialTaken materialTaken(Db &main, int department, int product);

}  // namespace tavk
