// The cases of faulty goods sent on to the supplier for repair
// (Quenda_返修管理), without widgets: taken in from the customer, sent to
// the supplier (with the carrier and waybill), returned by the supplier,
// collected by the customer. A case is complete once the three later dates
// are known.
//
// The goods are the customer's: the case moves no stock of the shop.
//
// Every write is ONE transaction (joining the caller's); a refusal found
// inside it is thrown as RepairRefused and nothing is written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"
#include "service/repair_job_book.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tavk {

struct RepairReturn {
    QString no;             // 单号 (prefix "1")
    QDate takenIn;          // 返修日期
    int receiverId = 0;     // 接修人员
    QString customerName;   // 顾客名称
    QString contact;        // 联系人
    QString phone;          // 电话
    QString address;        // 地址
    QString productName;    // 保修品名
    int quantity = 1;       // 数量
    QString fault;          // 保修原因
    QDate soldOn;           // 销售时间
    QDate sentOn;           // 送修日期
    int senderId = 0;       // 送修员工
    int supplierId = 0;     // 返修单位
    int carrierId = 0;      // 物流 (联系记录.编号)
    QString waybillNo;      // 物流单号
    QDate returnedOn;       // 返回日期
    QString testResult;     // 检测原因
    Money repairCharge;     // 送修收费
    QDate collectedOn;      // 取回日期
    int handlerId = 0;      // 经手人
    bool completed = false; // 完成
    int shopId = 1;

    // Complete once sent, returned and collected.
    bool isComplete() const { return sentOn.isValid() && returnedOn.isValid() && collectedOn.isValid(); }
};

class RepairReturnBook {
public:
    explicit RepairReturnBook(Db &db) : m_db(db) {}

    std::optional<RepairReturn> find(const QString &no);

    // The checks of a save, first failure first, with the box to go back to.
    static std::optional<RepairRefusal> check(const RepairReturn &r);

    // Writes the case: adding, a new row under r.no when still free (else
    // the next number, written back); changing, its row, refused when the
    // case is gone. 完成 follows the dates. The log line goes with it.
    void save(RepairReturn &r, bool adding);

    // Deletes an open case; a complete one is refused.
    void remove(const QString &no);

private:
    Db &m_db;
};

}  // namespace tavk
