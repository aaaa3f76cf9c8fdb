// Other income and expense documents (财_收支主表 with their lines in
// 财_收支明细), without widgets: the screen edits the lines in the local
// scratch copy, reads the header boxes and the scratch lines into an
// IncomeExpenseDocument and hands it over.
//
// Each save and delete is ONE transaction (joining the caller's) that locks
// the document's row and its audit row before it checks them. A saved
// document keeps under its number one cash-flow row for its total (which
// moves the account's balance) and an unaudited audit row for the audit
// guard and stamp; deleting it takes lines, cash flow and audit row away.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace tavk {

class IncomeExpenseRefused : public DbError {
public:
    explicit IncomeExpenseRefused(const QString &message) : DbError(message) {}
};

struct IncomeExpenseLine {
    int subject = 0;     // 类别 (科目编号)
    int department = 0;  // 部门
    QString note;        // 说明
    Money amount;        // 金额
};

struct IncomeExpenseDocument {
    QString no;  // empty for a new document: the save draws an N or O number
    bool income = false;
    QDate date;
    int account = 0;    // 来源, 0: none chosen
    int handlerId = 0;  // 经手人, 0: none chosen
    QString ticket;     // 票号
    int method = 0;     // 方式, 0: none chosen
    QVector<IncomeExpenseLine> lines;
};

// A refusal and the box it concerns (empty message: none).
struct IncomeExpenseCheck {
    QString message;
    QString box;
};

// The line entry's checks ("category", "department", "amount"): no subject,
// no department, an amount of 0 or one that is not a number. Negative
// amounts pass. The amount, when it passes, goes to *amount.
IncomeExpenseCheck checkIncomeExpenseLine(bool income, bool subjectChosen, bool departmentChosen,
                                          const QString &amountText, Money *amount = nullptr);

// The save's checks in order ("lines", "handler", "ticket", "method",
// "date", "account").
IncomeExpenseCheck checkIncomeExpenseDocument(const IncomeExpenseDocument &doc);

// The sum of the lines: what the header's 金额 and the cash-flow row hold.
Money incomeExpenseTotal(const IncomeExpenseDocument &doc);

class IncomeExpenseBook {
public:
    explicit IncomeExpenseBook(Db &db) : m_db(db) {}

    // A new document (number drawn inside) or a changed one (refused when
    // audited, of another branch or gone): header, lines replaced, log
    // line, cash-flow row and audit row. Returns the number.
    QString save(const IncomeExpenseDocument &doc);
    // Deletes lines, cash-flow row, audit row and header (same refusals).
    void remove(const QString &no);

private:
    void lockChangeable(const QString &no, bool income);

    Db &m_db;
};

}  // namespace tavk
