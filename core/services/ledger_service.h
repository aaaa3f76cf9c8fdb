// The finance ledger service: the one place that writes the open bills
// (财_借贷表), the settlement documents and their lines (财_结账主表,
// 财_结算明细), the cash-flow journal (财_现金流量表), the audit register
// (财_审核), the customer statement entries (财_客户对账表) and the
// prepayment rows (财_客户预收). No widgets; every screen that moves money
// writes through it, with the codes of core/ledger_codes.h.
//
// It never begins or commits a transaction: inside a save it is part of
// that save's transaction.
//
// The balance rule: an account's 财_账户.金额 is its opening amount plus
// the income less the expense of its cash-flow rows, at all times. Every
// cash-flow row is written, changed and deleted here, and each of those
// moves the balance of the accounts concerned in the same transaction.
//
// Settling is relative and conditional: one statement raises a bill's
// settled amount only while what is still open covers the amount, and the
// settled flag is decided by the same statement from the row as it is
// then. Two workstations settling one bill at once can therefore never
// settle it twice or beyond its amount: the second gets SettlementConflict
// and its caller rolls its transaction back.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tavk {

// A bill could not take the amount: it is gone, settled, or has less open
// than asked (another workstation settled it meanwhile). The message is the
// operator's.
class SettlementConflict : public DbError {
public:
    explicit SettlementConflict(const QString &message) : DbError(message) {}
};

// One open receivable or payable as a document's save creates it.
struct OpenBill {
    QString no;
    QString side;  // ledger::kOwedToUs or ledger::kOwedByUs
    int item = 0;  // ledger::item
    QVariant bizDate;
    QVariant dueDate;  // may be null (the repair writer gives none)
    QString note;
    Money amount;  // 借款 on "借" rows, 贷款 on "贷" rows
    int customerId = -1;
    int supplierId = -1;
    std::optional<int> shopId;  // only the repair writer gives one
};

// What a settlement found on the bill.
struct BillSettlement {
    Money total;   // the bill's amount
    Money before;  // settled before this settlement
    bool full = false;
};

// A settlement document's header (财_结账主表).
struct SettlementHeader {
    QString no;
    QVariant date;
    QVariant entryDate;
    int partnerId = 0;
    Money amount;
    int method = 0;
    int account = 0;
    QString remark;
    int handlerId = 0;
    QString enteredBy;
    std::optional<int> kind;  // ledger::settlement; none for a repair fee
    int prepaid = 0;
    int shopId = 1;
};

// One line of a settlement document (财_结算明细).
struct SettlementLine {
    QString billNo;
    Money total;
    Money before;
    Money amount;
};

// One cash-flow row.
struct CashFlow {
    QString no;
    QString kind;  // 款项类别
    QString note;  // 款项说明 (30 characters at most are kept)
    QVariant bizDate;
    QVariant entryDate;  // null: today
    QString operatorName;
    int category = 0;  // ledger::cash
    int machineNo = 0;
    int operatorId = 0;
    int account = 0;
    Money income;
    Money expense;
};

// What a loan settlement found on the loan (财_借贷业务).
struct LoanSettlement {
    Money total;   // the loan's amount (借出金额 or 借入金额)
    Money before;  // settled before this settlement
    bool full = false;
};

// Whose open bills to list.
enum class BillOwner { Customer, Supplier };

class LedgerService {
public:
    explicit LedgerService(Db &db) : m_db(db) {}

    // ---- Open bills.
    // The 财_借贷表 row of the number: made (settled 0) when there is none,
    // else rewritten in place with what was settled kept and the settled
    // flag decided against the new amount.
    void openBill(const OpenBill &bill);
    void removeBill(const QString &no);
    // Raises the bill's settled amount by amount (> 0) while what is open
    // covers it; sets the settled flag when nothing stays open. Throws
    // SettlementConflict when the bill can't take it.
    BillSettlement settleBill(const QString &no, const Money &amount);
    // The repair desk's form: the bill's settled amount becomes the job's
    // received total. Nothing happens when the job has no bill row.
    void setBillSettled(const QString &no, const Money &settled, bool full);
    // The repair desk's payment of a completed job by its W number: raises
    // the job's received amount while what is still owed covers it (one
    // conditional statement, so two workstations can never take the same
    // money twice) and marks it paid when nothing stays owed; the open bill
    // follows. Throws SettlementConflict (the operator's text) otherwise.
    BillSettlement settleRepairJob(const QString &repairNo, const Money &amount);
    // Lowers the settled amount by amount and clears the flag (a deleted
    // settlement). False when the number has no bill row.
    bool reverseBill(const QString &no, const Money &amount);
    // The open bills of a customer ("借") or a supplier ("贷"), oldest
    // first, optionally within business dates from..to (whole days).
    DbRows openBillsOf(BillOwner owner, int partnerId, std::optional<QDate> from = std::nullopt,
                       std::optional<QDate> to = std::nullopt);
    // The customers with open receivables, or the suppliers with open
    // payables.
    QList<int> partnersWithOpenBills(BillOwner owner);

    // The repair job and the customer credit entry that carry a settled
    // bill's number follow it (nothing when there is none).
    void settleByNumber(const QString &no, const Money &amount, bool full);
    void reverseByNumber(const QString &no, const Money &amount);

    // ---- Loans lent and borrowed (财_借贷业务).
    // Raises the loan's settled amount by amount (> 0) while what is still
    // open covers it, and sets its settled flag when nothing stays open: one
    // conditional statement, so two collections of one loan can never take
    // more than it has open. Throws SettlementConflict otherwise.
    LoanSettlement settleLoan(const QString &no, const Money &amount);
    // Lowers the settled amount by amount and reopens the loan (a deleted
    // settlement). Throws SettlementConflict when the loan is gone or has
    // less settled than that.
    void reverseLoan(const QString &no, const Money &amount);

    // ---- Settlement documents.
    void addSettlement(const SettlementHeader &header);
    void addSettlementLines(const QString &no, const QVector<SettlementLine> &lines);

    // ---- Cash flow.
    // The row of the number: inserted when there is none, else updated (its
    // 结算 kept).
    void saveCashFlow(const CashFlow &row);
    // Always a new row.
    void addCashFlow(const CashFlow &row);
    // Deletes every row of the number; returns how many went.
    int removeCashFlow(const QString &no);

    // ---- Audit rows.
    // The row of the number: inserted (not audited, shopid = gShopId) when
    // there is none, else its code, time, text, amount and operator.
    void saveAudit(const QString &no, const QString &note, const QVariant &bizTime, int code, int operatorId,
                   const Money &amount);
    // Deletes the audit rows of the number.
    void removeAudit(const QString &no);
    // Always a new row; shopid only when given.
    void addAudit(const QString &no, const QString &note, const QVariant &bizTime, int code, int operatorId,
                  const Money &amount, std::optional<int> shopId);

    // ---- Customer statement entries and prepayments.
    void addStatementEntry(int customerId, const QString &no, const QVariant &bizDate, int code, const Money &amount,
                           const QString &note, std::optional<int> shopId = std::nullopt);
    // Deletes the statement entries of the number.
    void removeStatementEntries(const QString &no);
    // The open bill and the statement entries of the number move to this
    // customer and business date; amounts and settled state stay (a repair
    // job that has taken money).
    void movePartner(const QString &no, int customerId, const QVariant &bizDate);
    void addPrepaidRow(int customerId, const QString &no, const QVariant &entryDate, const QVariant &bizDate,
                       const Money &amount, int handlerId, int operatorId, int account, const QString &note, int kind,
                       std::optional<int> shopId = std::nullopt);
    // A prepayment entry changed: everything but its customer, number, kind
    // and branch.
    void changePrepaidRow(const QString &no, const QVariant &entryDate, const QVariant &bizDate, const Money &amount,
                          int handlerId, int operatorId, int account, const QString &note);
    void removePrepaidRows(const QString &no);
    // The customer's 预付款, read under the customer row's lock (PostgreSQL
    // for update; SQLite's write transaction holds it), so no other
    // transaction moves it before this one ends. None when the customer is
    // gone.
    std::optional<Money> lockedPrepaidBalance(int customerId);
    // Moves the customer's 预付款 by change (relative, rounded to the column).
    void movePrepaidBalance(int customerId, const Money &change);
    // The sum of the customer's 预收金额 (0 when none).
    Money prepaidBalance(int customerId);

    Db &db() { return m_db; }

private:
    // Adds (or takes back) the number's rows' income less expense to the
    // balance of each account they name.
    void moveBalances(const QString &no, bool add);

    Db &m_db;
};

}  // namespace tavk
