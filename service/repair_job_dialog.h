// "维修资料输入" (RepairJobDialog): the modal dialog through which a repair
// job is taken in, changed, completed or copied, with the job's parts
// bill. The repair list opens it with gFormMode (1 new, 2 change,
// 3 complete), gRepairNewKind (2 new, 1 copy the current job) and
// gRepairPaidLock, and names the job explicitly (setJob); every save runs
// the reload the list handed over. The writing is RepairJobBook's.
#pragma once

#include "service/repair_job_book.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QWidget;

namespace tavk {

// The header fields of a job's print: 单据标题 by kind (0 报障派单,
// 1 送修回执, 2 结算资料, 3 存档, 4 blank form, 5 送修回执 with parts), the
// numbers, dates, customer, machine, fault, unit and the charges.
QList<QPair<QString, QString>> repairJobPrintVariables(const RepairJob &job, int kind);

class DataGrid;
class DataSet;

class RepairJobDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZservicechangefrm")
public:
    explicit RepairJobDialog(QWidget *parent = nullptr);
    ~RepairJobDialog() override;

    // The list's current job: the one changed or completed, or copied by
    // "复制新增". Before the dialog shows.
    void setJob(const QString &reportNo) { m_sourceNo = reportNo; }
    // What reloads the list after a save (the list's query).
    void setReload(std::function<void()> reload) { m_reload = std::move(reload); }

    // Sets the three program-wide values, opens the dialog modally on the
    // job and frees it when it closes.
    static void open(int mode, int newKind, int paidLock, const QString &reportNo,
                     const std::function<void()> &reload = {});

    void FormShow();
    void saveClick();         // 确定输入
    void receiptClick();      // the button of 回执单号
    void partsAddClick();     // 新增 / 确定
    void partsChangeClick();  // 修改 / 取消
    void partsDeleteClick();  // 删除
    void addLine();           // Enter in 商品备注
    void deleteLine();        // 删行-删除本商品
    void takeProduct();       // the hit grid's row, or a scanned barcode
    void takeCustomer();      // the customer hit grid's row
    void printSlip(int kind); // 0 报障派单, 1 送修回执, 2 结算资料

    // The job as the boxes hold it; false (after saying so) when a charge
    // is not an amount.
    bool readBoxes(RepairJob &job);
    QString reportNo() const { return m_job.reportNo; }
    enum class PartsState { None, Adding, Changing };
    PartsState partsState() const { return m_partsState; }

    // Boxes, by the names the tests and the checks find them.
    QLineEdit *E_reportNo = nullptr, *E_repairNo = nullptr, *E_model = nullptr, *E_machine = nullptr,
              *E_receipt = nullptr, *E_customerId = nullptr, *E_customer = nullptr, *E_contact = nullptr,
              *E_phone = nullptr, *E_address = nullptr, *E_vip = nullptr, *E_fault = nullptr, *E_solution = nullptr,
              *E_remark = nullptr, *E_unit = nullptr, *E_onsite = nullptr, *E_labour = nullptr, *E_parts = nullptr,
              *E_received = nullptr, *E_total = nullptr, *E_owed = nullptr, *E_billNo = nullptr;
    QDateEdit *D_reported = nullptr, *D_promised = nullptr, *D_completed = nullptr;
    QTimeEdit *T_reported = nullptr, *T_promised = nullptr, *T_completed = nullptr;
    QCheckBox *C_bought = nullptr, *C_warranty = nullptr, *C_soft = nullptr, *C_hard = nullptr, *C_onsite = nullptr,
              *C_company = nullptr, *C_barcode = nullptr;
    QComboBox *E_tech = nullptr, *E_warehouse = nullptr, *E_note = nullptr;
    QPushButton *B_save = nullptr, *B_cancel = nullptr, *B_receipt = nullptr, *B_unit = nullptr, *B_print1 = nullptr,
                *B_print2 = nullptr, *B_print3 = nullptr, *BP_add = nullptr, *BP_change = nullptr,
                *BP_delete = nullptr;
    QLabel *L_status = nullptr, *L_done = nullptr, *L_paid = nullptr;
    QTreeWidget *T_unit = nullptr;
    QWidget *P_entry = nullptr;
    QLineEdit *E_tm = nullptr, *E_proname = nullptr, *E_spec = nullptr, *E_qty = nullptr, *E_unitName = nullptr,
              *E_price = nullptr;
    DataSet *q2 = nullptr;     // the parts lines shown (saved, or the entry copy)
    DataSet *qCus = nullptr;   // customer hits
    DataGrid *G_parts = nullptr;
    DataGrid *g1 = nullptr;    // customer hits
    DataGrid *g3 = nullptr;    // product hits

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildJobArea(QWidget *page);
    void buildPartsArea(QWidget *page);
    void loadBoxes(const RepairJob &job, bool machineAndCustomerOnly);
    void showTotals();
    void showCompletion();
    void loadPartsLines();
    void setPartsState(PartsState state);
    void clearEntry();
    void searchCustomers(const QString &text);
    void fillTechnicians();
    void technicianChanged();
    void warehouseChanged();
    void toggleUnitTree();
    void takeUnit();
    QVector<RepairPartLine> stagedLines() const;
    Money partsTotal() const;
    bool mayClose();
    void reloadList();

    RepairJob m_job;
    int m_copiedShopId = 0;  // the branch of the job a copy was taken from
    QString m_sourceNo;
    QString m_openedBillNo;
    std::function<void()> m_reload;
    PartsState m_partsState = PartsState::None;
    int m_warehouseId = 0;
    int m_productId = 0;
    Money m_productCost;
    bool m_loading = false;
};

}  // namespace tavk
