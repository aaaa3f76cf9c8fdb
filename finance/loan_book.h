// Loans lent to and borrowed from outside contacts (财_借贷业务) and the
// settlements that collect or repay them (财_借贷结算表), without widgets:
// the loan screen reads its boxes into a LoanInput and shows what comes
// back. The collection and repayment themselves are posted by the
// receive/pay dialog (LedgerService::settleLoan).
//
// Each write is ONE transaction (joining the caller's) that locks the rows
// its checks read before it checks them, so a settlement, an audit or a
// deletion at another workstation is either seen or waits: a refusal found
// inside is thrown as LoanRefused and nothing stays written.
//
// A saved loan keeps, under its number, its cash-flow row (the money that
// left or entered its account, moving the account's balance) and an
// unaudited audit row (for the audit guard and stamp). Deleting the loan,
// or one of its settlements, takes that number's rows with it.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

namespace tavk {

class LoanRefused : public DbError {
public:
    explicit LoanRefused(const QString &message) : DbError(message) {}
};

struct LoanInput {
    QString no;  // empty for a new loan: the save draws a C or R number
    bool lent = true;
    int subject = 0;  // 业务类别 (科目编号), 0: none chosen
    int contactId = 0;  // 单位编号 (联系记录.编号), 0: none chosen
    QString contactName;
    int account = 0;  // 业务账户, 0: none chosen
    QDate date;
    int handlerId = 0;  // 经手人员, 0: none chosen
    QString amountText;  // 借出金额 / 借入金额 as typed
    QString remark;
};

// The first refusal of the entered loan in the screen's order, with the
// box it concerns ("subject", "contact", "account", "date", "handler",
// "amount"); empty when it may be saved. An amount that is not a number
// counts as no amount; a negative one is refused.
struct LoanCheck {
    QString message;
    QString box;
};
LoanCheck checkLoan(const LoanInput &loan);

class LoanBook {
public:
    explicit LoanBook(Db &db) : m_db(db) {}

    // Saves a new loan or replaces a saved one (refused when audited,
    // settled in part or whole, of another branch or gone), with its log
    // line, cash-flow row and audit row. Returns the number.
    QString save(const LoanInput &loan);
    // Deletes the loan, its cash-flow and audit rows (same refusals).
    void remove(const QString &no);
    // Deletes a settlement (refused when audited or gone): the loan's
    // settled amount goes down by it and the loan is open again; the
    // settlement's cash-flow and audit rows go with it.
    void removeSettlement(const QString &settlementNo);
    // The audit button of the settlement list: 审核 and 审核人 of the
    // settlement's audit rows. Refused when it has none.
    void setSettlementAudited(const QString &settlementNo, bool audited);

    // The refusal texts the screen also shows before it starts an edit.
    static QString settledText();

private:
    // Locks the loan row and the rows its guards read; throws the refusal.
    void lockChangeable(const QString &no);

    Db &m_db;
};

}  // namespace tavk
