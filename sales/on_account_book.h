// Customer on-account entries (财_客户挂账, numbers with prefix "4")
// without widgets: the entry row, its cash-flow row (an expense of the
// chosen account, none for an entry "无账户挂账"), its unaudited audit row
// (the audit guard of a change or delete asks for one) and the log line,
// through LedgerService in ONE transaction (joining the caller's).
// A change or delete re-checks branch, audit and collection inside the
// transaction after locking the entry; a refusal is thrown as
// OnAccountRefused (a DbError with the operator's text).
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tavk {

class OnAccountRefused : public DbError {
public:
    explicit OnAccountRefused(const QString &message) : DbError(message) {}
};

struct OnAccountEntry {
    QString no;  // 单号 (a new entry's proposed number)
    QDate bizDate;
    int kind = 0;  // 业务类别: a subject under 11001
    QString kindName;
    int customerId = 0;  // 单位编号
    QString customerName;
    bool withoutAccount = false;  // "无账户挂账": no account, no cash flow
    int account = 0;              // 业务账户
    Money amount;                 // 借出金额
    int handlerId = 0;            // 经手人员
    QString remark;
    QDate dueDate;  // 收款期限
    int shopId = 1;
};

struct OnAccountRefusal {
    QString message;
    QString box;
};

class OnAccountBook {
public:
    explicit OnAccountBook(Db &db) : m_db(db) {}

    // The save's checks in order, first failure first.
    static std::optional<OnAccountRefusal> check(const OnAccountEntry &e);

    void add(OnAccountEntry &e);
    void change(const OnAccountEntry &e);
    void remove(const QString &no);

private:
    void lockForChange(const QString &no);
    void writeCashFlow(const OnAccountEntry &e);
    void log(const QString &text);

    Db &m_db;
};

}  // namespace tavk
