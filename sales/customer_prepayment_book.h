// Customer prepayments (财_客户预收, 类别 0, YF numbers) without widgets:
// the entry row, the customer's prepaid balance (Quenda_客户资料.预付款),
// the entry's cash-flow row and its audit row, all written through
// LedgerService.
//
// Every write is ONE transaction on the given connection (joining the
// caller's, when one is open): the row, the balance, the cash flow, the
// audit row and the log line go together or not at all. A change or
// delete moves the balance by the difference to what the row held. A
// refund may not take more than the balance: that is decided inside the
// transaction, after the customer row is locked, so two refunds at the
// same moment can never both spend one balance. A refusal is thrown as
// PrepaymentRefused (a DbError with the operator's text).
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tavk {

class PrepaymentRefused : public DbError {
public:
    explicit PrepaymentRefused(const QString &message) : DbError(message) {}
};

// One entry as the screen holds it: > 0 a deposit, < 0 a refund.
struct CustomerPrepayment {
    QString no;  // 单号 (a new entry's proposed number)
    int customerId = 0;
    QString customerName;  // 款项说明 of the cash-flow row
    QDate date;            // 预收日期
    int account = 0;       // 转入账户
    int handlerId = 0;     // 经手人员
    Money amount;          // 预收金额
    QString remark;        // 备注
    int shopId = 1;
};

// A check that failed and the object name of the box to go back to.
struct PrepaymentRefusal {
    QString message;
    QString box;
};

class CustomerPrepaymentBook {
public:
    explicit CustomerPrepaymentBook(Db &db) : m_db(db) {}

    // The save's checks in order, first failure first. The refund check
    // here only spares the user a trip; the save decides it again.
    std::optional<PrepaymentRefusal> check(const CustomerPrepayment &p, bool adding);

    // A new entry: the proposed number when still free, else the next one
    // (written back into p.no).
    void add(CustomerPrepayment &p);
    // The saved entry of p.no (its customer never changes).
    void change(const CustomerPrepayment &p);
    void remove(const QString &no);

    std::optional<CustomerPrepayment> find(const QString &no);

private:
    void writeCashFlow(const CustomerPrepayment &p);
    void log(const QString &text);

    Db &m_db;
};

}  // namespace tavk
