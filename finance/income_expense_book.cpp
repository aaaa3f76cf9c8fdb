/*
 * Checks other income and expense documents and writes them to the database or deletes them.
 * checkIncomeExpenseDocument() tests the header fields and then puts each line through
 * checkIncomeExpenseLine(), the same function the screen uses for a single entry.
 * IncomeExpenseBook::save() and remove() each open a transaction on m_db, let lockChangeable()
 * lock and test a document that already exists, and then write its tables, the operation log and,
 * through LedgerService, the cash flow. A refusal is thrown as IncomeExpenseRefused before
 * commit() is reached, so callers have to catch it.
 */
#include "finance/income_expense_book.h"

#include "core/services/document_guards.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "platform/number_format.h"

namespace tavk {

namespace {

// The session's working date goes first; the desktop clock is asked only while that date is
// invalid, so the document number and 输入日期 get a usable date.
QDate incomeExpenseToday()
{
    const QDate today = session().gToday;
    return today.isValid() ? today : desktop().clock().today();
}

}  // namespace

IncomeExpenseCheck checkIncomeExpenseLine(bool income, bool subjectChosen, bool departmentChosen,
                                          const QString &amountText, Money *amount)
{
    // The checks run in the order of the entry boxes, and the first failure names its box so that
    // the caller can put the focus there.
    if (!subjectChosen)
        return {income ? QStringLiteral("请选择收入类别!") : QStringLiteral("请选择开支类别!"), QStringLiteral("category")};
    if (!departmentChosen)
        return {income ? QStringLiteral("请选择所属部门!") : QStringLiteral("请选择开支部门!"), QStringLiteral("department")};
    const std::optional<Money> a = parseAmount(amountText);
    if (!a || a->isZero())
        return {income ? QStringLiteral("请输入收入金额!") : QStringLiteral("请输入开支金额!"), QStringLiteral("amount")};
    // *amount is written only after all checks have passed; on a refusal the caller's value stays
    // as it was.
    if (amount)
        *amount = *a;
    return {};
}

IncomeExpenseCheck checkIncomeExpenseDocument(const IncomeExpenseDocument &d)
{
    const bool in = d.income;
    if (d.lines.isEmpty())
        return {in ? QStringLiteral("请输入收入明细数据！") : QStringLiteral("请输入开支明细数据!"), QStringLiteral("lines")};
    if (d.handlerId == 0)
        return {in ? QStringLiteral("经手人不能为空,请重新输入") : QStringLiteral("经手人不能为空,请重新输入!"),
                QStringLiteral("handler")};
    if (d.ticket.trimmed().isEmpty())
        return {in ? QStringLiteral("票号不能为空,请重新输入") : QStringLiteral("票号不能为空,请重新输入!"), QStringLiteral("ticket")};
    if (d.method == 0)
        return {in ? QStringLiteral("收款方式不能为空,请重新输入") : QStringLiteral("付款方式不能为空,请重新输入!"),
                QStringLiteral("method")};
    if (!d.date.isValid())
        return {in ? QStringLiteral("收入日期不能为空,请重新输入") : QStringLiteral("开支日期不能为空,请重新输入!"),
                QStringLiteral("date")};
    if (d.account == 0)
        return {in ? QStringLiteral("收款去向不能为空,请重新输入") : QStringLiteral("付款来源不能为空,请重新输入!"),
                QStringLiteral("account")};
    // A line that was never checked (a zero amount typed into the grid) is
    // refused as the entry refuses it.
    for (const IncomeExpenseLine &line : d.lines) {
        // The amount is already a Money here, so only zero or not zero matters: -25.50 is tested
        // as "1" and passes. The department is passed as chosen because 0 is an id the screen can
        // offer, not a sign of a missing choice.
        const IncomeExpenseCheck c =
            checkIncomeExpenseLine(in, line.subject != 0, true, line.amount.isZero() ? QString() : QStringLiteral("1"));
        if (!c.message.isEmpty())
            return {c.message, QStringLiteral("lines")};
    }
    return {};
}

Money incomeExpenseTotal(const IncomeExpenseDocument &doc)
{
    Money total;
    for (const IncomeExpenseLine &line : doc.lines)
        total += line.amount;
    return total;
}

// Call this inside an open transaction and before the first write: the row locks have to last
// until commit(), or the document could be audited or deleted between the check and the change.
void IncomeExpenseBook::lockChangeable(const QString &no, bool income)
{
    DocumentChangeGuards g;
    g.headerTable = QStringLiteral("财_收支主表");
    g.numberColumn = QStringLiteral("单号");
    g.no = no;
    g.shopId = session().gShopId;
    const QString refusal = lockedChangeRefusal(m_db, g);
    if (!refusal.isEmpty())
        throw IncomeExpenseRefused(refusal);
    // 收支 holds 1 for income and 0 for expense, as save() writes it. The comparison keeps an
    // expense number from being overwritten as income, or the reverse.
    const int kind = m_db.scalar(QStringLiteral("select 收支 from 财_收支主表 where 单号=:a"), {{QStringLiteral("a"), no}}).toInt();
    if ((kind != 0) != income)
        throw IncomeExpenseRefused(QStringLiteral("单据 %1 不是%2单据，数据没有改变。").arg(no, income ? QStringLiteral("收入")
                                                                                             : QStringLiteral("开支")));
}

QString IncomeExpenseBook::save(const IncomeExpenseDocument &d)
{
    const IncomeExpenseCheck check = checkIncomeExpenseDocument(d);
    if (!check.message.isEmpty())
        throw IncomeExpenseRefused(check.message);
    Transaction tx(m_db);
    const Session &s = session();
    const QDate today = incomeExpenseToday();
    const Money total = incomeExpenseTotal(d);
    // The parameters common to insert and update. The number (:a) is added later because a new
    // document has none yet, and the branch (:k) goes only into the insert, so a changed document
    // keeps its shopid.
    DbParamList p = {{QStringLiteral("b"), d.income ? 1 : 0},
                     {QStringLiteral("c"), isoDateParam(d.date)},
                     {QStringLiteral("d"), total.toVariant()},
                     {QStringLiteral("e"), d.method},
                     {QStringLiteral("f"), d.account},
                     {QStringLiteral("g"), d.ticket.trimmed().left(30)},
                     {QStringLiteral("h"), d.handlerId},
                     {QStringLiteral("i"), s.gOperatorName},
                     {QStringLiteral("j"), isoDateParam(today)}};
    QString no = d.no;
    const bool adding = no.isEmpty();
    if (adding) {
        // The number is drawn inside the transaction that inserts the header. The prefix O stands
        // for income and N for expense, and the screen's proposal uses the same two letters.
        no = nextDocumentNo(m_db, d.income ? QStringLiteral("O") : QStringLiteral("N"), QStringLiteral("财_收支主表"),
                            QStringLiteral("单号"), today, s.gMachineNo);
        p.append({QStringLiteral("a"), no});
        p.append({QStringLiteral("k"), s.gShopId});
        m_db.exec(QStringLiteral("insert into 财_收支主表(单号,收支,日期,金额,方式,来源,票号,经手人,开单员,输入日期,shopid)"
                                 "values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)"),
                  p);
    } else {
        lockChangeable(no, d.income);
        p.append({QStringLiteral("a"), no});
        m_db.exec(QStringLiteral("update 财_收支主表 set 收支=:b,日期=:c,金额=:d,方式=:e,来源=:f,票号=:g,经手人=:h,开单员=:i,"
                                 "输入日期=:j where 单号=:a"),
                  p);
        // Lines are not matched one by one: the old ones go and the document's whole set is
        // inserted below, so a line removed on the screen also vanishes here.
        m_db.exec(QStringLiteral("delete from 财_收支明细 where 单号=:a"), {{QStringLiteral("a"), no}});
    }
    QVector<QVariantList> rows;
    // The values have to follow the column order given to insertRows(). The cut to 40 characters
    // matches the length limit of the screen's note box.
    for (const IncomeExpenseLine &line : d.lines)
        rows.append({no, line.subject, line.department, line.note.left(40), line.amount.toVariant()});
    m_db.insertRows(QStringLiteral("财_收支明细"), {QStringLiteral("单号"), QStringLiteral("类别"), QStringLiteral("部门"),
                                                  QStringLiteral("说明"), QStringLiteral("金额")},
                    rows);
    const QString logText = d.income ? (adding ? QStringLiteral("新增收入业务-") : QStringLiteral("修改收入费用-"))
                                     : (adding ? QStringLiteral("新增开支费用-") : QStringLiteral("修改开支费用-"));
    writeOperationLog(m_db, logText + no);
    const QString kind = d.income ? QStringLiteral("其它收入") : QStringLiteral("费用开支");
    LedgerService ledger(m_db);
    CashFlow cash;
    cash.no = no;
    cash.kind = kind;
    cash.note = kind;
    // A new document's money moves today; a changed one's on its own date.
    cash.bizDate = adding ? today : d.date;
    cash.operatorName = s.gOperatorName;
    // The kind picks the category here and, below, which side of the cash flow receives the total;
    // the other side keeps its default.
    cash.category = d.income ? ledger::cash::OtherIncome : ledger::cash::OtherExpense;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = d.account;
    (d.income ? cash.income : cash.expense) = total;
    ledger.saveCashFlow(cash);
    // The audit row carries the document's own date even when it is new. A document dated the 1st
    // and entered on the 5th gets its cash flow on the 5th and its audit row on the 1st; once
    // changed, both use the document's date.
    ledger.saveAudit(no, kind, d.date, d.income ? ledger::audit::OtherIncome : ledger::audit::OtherExpense, s.gOperatorId,
                     total);
    tx.commit();
    return no;
}

void IncomeExpenseBook::remove(const QString &no)
{
    Transaction tx(m_db);
    // The kind is read from the header because the caller passes only a number. A missing row
    // reads as expense, and lockChangeable() then refuses the number as gone.
    const bool income =
        m_db.scalar(QStringLiteral("select 收支 from 财_收支主表 where 单号=:a"), {{QStringLiteral("a"), no}}).toInt() != 0;
    lockChangeable(no, income);
    // The log line is written through the same m_db transaction, so it is kept only if the
    // deletion is.
    writeOperationLog(m_db, (income ? QStringLiteral("删除收入单据-") : QStringLiteral("删除开支单据-")) + no);
    const DbParamList byNo = {{QStringLiteral("a"), no}};
    m_db.exec(QStringLiteral("delete from 财_收支明细 where 单号=:a"), byNo);
    LedgerService(m_db).removeCashFlow(no);
    m_db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), byNo);
    m_db.exec(QStringLiteral("delete from 财_收支主表 where 单号=:a"), byNo);
    tx.commit();
}

}  // namespace tavk
