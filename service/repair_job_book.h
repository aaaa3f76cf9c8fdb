// The repair jobs of Quenda_维护资料 and their postings, without widgets:
// the job row, its follow-up row (Quenda_业务跟进), the open receivable and
// statement entry of a completed unpaid job (through LedgerService) and
// the job's parts bill (Quenda_销售主表 / Quenda_销售明细) with the stock
// it takes out (through the stock-posting service).
//
// Every write is ONE transaction on the given connection (joining the
// caller's, when one is open): a failure anywhere leaves the database as
// it was. A refusal found inside the transaction is thrown as RepairRefused
// (a DbError with the operator's text), after which nothing is written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace tavk {

// A save or delete the rules refuse; the text is the operator's.
class RepairRefused : public DbError {
public:
    explicit RepairRefused(const QString &message) : DbError(message) {}
};

// The dialog's modes (the program-wide gFormMode the list sets).
enum class RepairMode { New = 1, Change = 2, Complete = 3 };

// What "-" stands for in 维护单号: the job is not completed yet.
inline const QString kNoRepairNo = QStringLiteral("-");

// One repair job as the dialog holds it.
struct RepairJob {
    QString reportNo;                // 报障单号 (B)
    QString repairNo = kNoRepairNo;  // 维护单号 (W)
    QDateTime reportedAt;            // 报障日期
    QDateTime promisedAt;            // 规定日期
    QDateTime completedAt;           // 完成日期; null while open
    QString model;                   // 型号品牌
    QString machineNo;               // 机器编号
    bool boughtHere = false;         // 本店购买
    bool underWarranty = false;      // 保修期
    bool softwareFault = false;      // 软件维护
    bool hardwareFault = false;      // 硬件维护
    bool onSite = false;             // 上门
    bool company = false;            // 公_私
    QString receiptNo;               // 回执单号
    int customerId = 0;              // 客户编号
    QString customerName;            // 客户名称
    QString contact;                 // 联系人
    QString phone;                   // 电话
    QString address;                 // 地址
    QString vipNo;                   // 贵宾号
    QString fault;                   // 故障原因
    QString solution;                // 解决办法
    QString remark;                  // 备注
    int unitId = 0;                  // 服务单位 (部门资料.编号)
    QString unitName;                // the department's name as shown
    QString technician;              // 维护员
    int technicianId = 0;            // 维护员ID
    Money onSiteFee;                 // 上门服务费
    Money labourFee;                 // 人工收费
    Money partsFee;                  // 配件收费
    Money received;                  // 收款金额
    QString partsBillNo;             // 销售单号 (A)
    bool paid = false;               // 收款
    bool completed = false;          // 完成
    int shopId = 1;

    Money total() const { return onSiteFee + labourFee + partsFee; }
    bool hasRepairNo() const { return !repairNo.isEmpty() && repairNo != kNoRepairNo; }
    // Paid in whole or in part: the charges and the parts bill are fixed.
    bool paidLock() const { return paid || (!received.isZero() && !received.isNegative()); }
};

// A check that failed: the message and the object name of the box the user
// goes back to.
struct RepairRefusal {
    QString message;
    QString box;
};

// One line of a parts bill.
struct RepairPartLine {
    int productId = 0;
    Money quantity;
    Money price;
    Money cost;      // the product's 平均价 when the line was entered
    QString remark;  // 商品备注
    Money amount() const { return quantity * price; }
};

// A receipt of the brand-PC register as the repair dialog takes it.
struct BrandPcReceipt {
    bool company = false;
    QString customerName;
    QString phone;
    QString address;
    QString productName;  // empty when the register's product is gone
};

// The profit a job leaves and the travel allowance paid out of it
// (Quenda_维护利润), the ground of the technicians' commissions.
struct RepairProfit {
    Money profit;     // 利润
    Money allowance;  // 补助
};

class RepairJobBook {
public:
    explicit RepairJobBook(Db &db) : m_db(db) {}

    std::optional<RepairJob> find(const QString &reportNo);

    // The checks of a save, first failure first (db: the technician's name
    // shared by two employees).
    std::optional<RepairRefusal> check(const RepairJob &job, RepairMode mode, bool partsBillOpen);

    // Writes the job: in mode New a new row (job.reportNo is kept when still
    // free, else the next B number), in Change/Complete its row; with a W
    // number also the follow-up row and, while the job has taken no money,
    // its receivable and statement entry (replaced, or removed when the
    // total is 0). Complete draws the W number (the proposed one when free),
    // stamps 完成 and refuses a job completed meanwhile. job gets the
    // numbers that were stored.
    void save(RepairJob &job, RepairMode mode, int operatorId);

    // Deletes an open job (the list's delete): refused when completed, with
    // a parts bill, or paid.
    void remove(const QString &reportNo);

    // The parts bill of the job. adding: a new bill under billNo (the next
    // A number when taken meanwhile, written back); else the saved bill's
    // lines are replaced. Its stock leaves the warehouse as movement rows of
    // the bill; without negative stock a line that would take a product
    // below zero refuses the whole save. The job's 销售单号 and 配件收费
    // follow, and so do the receivable and statement entry of a completed
    // job that has taken no money.
    void savePartsBill(const QString &reportNo, QString &billNo, int warehouseId, const QVector<RepairPartLine> &lines,
                       bool adding, const QString &operatorName);
    // Deletes the job's parts bill with its movements; refused once the job
    // has received money.
    void removePartsBill(const QString &reportNo);

    QVector<RepairPartLine> partsLines(const QString &billNo);

    // A completed job of no charge booked as paid (free service): refused
    // when the job is open, already paid, or has a charge after all (that
    // goes through the receive/pay dialog).
    void markFreeOfCharge(const QString &reportNo);

    // The profit row of a completed job by its W number (zeros when none).
    RepairProfit profitOf(const QString &repairNo);
    // Writes the job's profit row (one per W number) with its technician,
    // and the job's 利润 with it; refused for a number no completed job has.
    void saveProfit(const QString &repairNo, const Money &profit, const Money &allowance, int operatorId);

    std::optional<BrandPcReceipt> findReceipt(const QString &receiptNo);

private:
    void writeFollowUp(const RepairJob &job);
    void writeFinance(const RepairJob &job, bool paidLock);
    void refreshFinance(const QString &reportNo);

    Db &m_db;
};

}  // namespace tavk
