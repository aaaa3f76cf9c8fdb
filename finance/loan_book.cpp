/*
 * Checks an entered loan and writes it, together with the cash-flow and audit rows kept under its
 * number, and takes loans and settlements back out again. checkLoan needs no database, so it can
 * run before a transaction is opened; save repeats it. The writing methods then share one pattern:
 * open a Transaction, test the stored rows, write the rows and a log line, commit. save and remove
 * rely on lockChangeable for those tests, while removeSettlement locks its own rows. A refusal
 * leaves as an exception before the commit is reached.
 */
#include "finance/loan_book.h"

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

// Falls back on the desktop clock while the session holds no valid date, so document numbers and
// input dates are not built from a null date.
QDate loanToday()
{
    const QDate today = session().gToday;
    return today.isValid() ? today : desktop().clock().today();
}

// Used by both checkLoan and save, so the text that was checked is read the same way when it is
// written.
std::optional<Money> loanAmount(const QString &text) { return parseAmount(text); }

}  // namespace

// The tests stop at the first failure. A lent loan with a category but neither contact nor amount
// returns the box "contact"; the amount is reported once the contact, account, date and handler
// are filled.
LoanCheck checkLoan(const LoanInput &l)
{
    if (l.subject == 0)
        return {l.lent ? QStringLiteral("业务类别不能为空,请重新输入!") : QStringLiteral("借入类别不能为空,请重新输入!"),
                QStringLiteral("subject")};
    // Both parts are needed: the id links the loan to the contact, and the name is stored beside
    // it and copied into the cash-flow note.
    if (l.contactId == 0 || l.contactName.trimmed().isEmpty())
        return {l.lent ? QStringLiteral("借出单位不能为空,请重新输入!") : QStringLiteral("贷款单位不能为空,请重新输入!"),
                QStringLiteral("contact")};
    if (l.account == 0)
        return {QStringLiteral("账户不能为空,请重新输入!"), QStringLiteral("account")};
    if (!l.date.isValid())
        return {QStringLiteral("日期不能为空,请重新输入!"), QStringLiteral("date")};
    if (l.handlerId == 0)
        return {QStringLiteral("经手人不能为空,请重新输入!"), QStringLiteral("handler")};
    // Text such as "abc" and a plain 0 give the same refusal; -5 parses, is not zero, and reaches
    // the separate test below.
    const std::optional<Money> amount = loanAmount(l.amountText);
    if (!amount || amount->isZero())
        return {QStringLiteral("金额不能为空!,请重新输入!"), QStringLiteral("amount")};
    // A negative loan could never be collected or repaid.
    if (amount->isNegative())
        return {QStringLiteral("金额不能小于0,请重新输入!"), QStringLiteral("amount")};
    return {};
}

QString LoanBook::settledText() { return QStringLiteral("本借贷单已经结算,不能修改或删除!"); }

// Call this inside an open transaction: the row locks last until that transaction ends, and the
// caller's later reads and writes of the loan depend on them.
void LoanBook::lockChangeable(const QString &no)
{
    DocumentChangeGuards g;
    g.headerTable = QStringLiteral("财_借贷业务");
    g.numberColumn = QStringLiteral("单号");
    g.no = no;
    g.shopId = session().gShopId;
    const QString refusal = lockedChangeRefusal(m_db, g);
    if (!refusal.isEmpty())
        throw LoanRefused(refusal);
    // A settlement raises the loan row first, so with the row held every
    // settlement is either committed and seen here, or waits.
    if (!m_db.select(QStringLiteral("select 结算单号 from 财_借贷结算表 where 借贷单号=:a limit 1"),
                     {{QStringLiteral("a"), no}})
             .isEmpty())
        throw LoanRefused(settledText());
}

// An empty number takes the insert branch, any other number the update branch. Both leave the
// number in no, and the cash-flow and audit rows after them are written under it either way.
QString LoanBook::save(const LoanInput &l)
{
    const LoanCheck check = checkLoan(l);
    if (!check.message.isEmpty())
        throw LoanRefused(check.message);
    // The optional holds a value here, because checkLoan has refused text that does not parse.
    const Money amount = *loanAmount(l.amountText);
    Transaction tx(m_db);
    const Session &s = session();
    const QDate today = loanToday();
    // The contact the lookup chose may have been deleted meanwhile; holding
    // its row keeps it until the loan names it.
    if (selectForUpdate(m_db, QStringLiteral("select 编号 from 联系记录 where 编号=:a"), {{QStringLiteral("a"), l.contactId}})
            .isEmpty())
        throw LoanRefused(l.lent ? QStringLiteral("借出单位已不存在,请重新选择!") : QStringLiteral("贷款单位已不存在,请重新选择!"));
    // The name becomes the kind of the cash-flow row. An empty result covers a category deleted
    // since the operator's list was filled.
    const QString subjectName =
        m_db.scalar(QStringLiteral("select 科目名称 from 财_会计科目 where 科目编号=:a"), {{QStringLiteral("a"), l.subject}})
            .toString();
    // The input built here has subject 0, so checkLoan stops at its first test and yields the
    // missing-category text for this kind of loan.
    if (subjectName.isEmpty())
        throw LoanRefused(checkLoan(LoanInput{.lent = l.lent}).message);
    // A column name cannot be bound as a parameter, so it is joined into the SQL from these two
    // fixed literals; the amount itself is bound as :g.
    const QString amountColumn = l.lent ? QStringLiteral("借出金额") : QStringLiteral("借入金额");
    // Parameters common to insert and update. The insert adds kind, maker and shop, which the
    // update leaves as first saved.
    DbParamList p = {{QStringLiteral("b"), l.subject},
                     {QStringLiteral("c"), l.contactId},
                     {QStringLiteral("d"), l.contactName.left(40)},
                     {QStringLiteral("e"), l.account},
                     {QStringLiteral("f"), l.handlerId},
                     {QStringLiteral("g"), amount.toVariant()},
                     {QStringLiteral("h"), isoDateParam(today)},
                     {QStringLiteral("i"), isoDateParam(l.date)},
                     {QStringLiteral("j"), l.remark.left(40)}};
    QString no = l.no;
    const QString kindWord = l.lent ? QStringLiteral("借出") : QStringLiteral("借入");
    if (no.isEmpty()) {
        no = nextDocumentNo(m_db, l.lent ? QStringLiteral("C") : QStringLiteral("R"), QStringLiteral("财_借贷业务"),
                            QStringLiteral("单号"), today, s.gMachineNo);
        p.append({QStringLiteral("a"), no});
        p.append({QStringLiteral("k"), l.lent ? 1 : 0});
        p.append({QStringLiteral("l"), s.gOperatorName});
        p.append({QStringLiteral("m"), s.gShopId});
        // A new loan starts with settled amount 0 and the settled flag 0. The update below leaves
        // both alone, since a loan that has settlements is refused before it.
        m_db.exec(QStringLiteral("insert into 财_借贷业务(单号,借贷类别,业务类别,单位编号,单位名称,业务账户,经手人员,") + amountColumn +
                      QStringLiteral(",结算金额,结算,输入日期,业务日期,开单人员,备注,shopid)"
                                     "values(:a,:k,:b,:c,:d,:e,:f,:g,0,0,:h,:i,:l,:j,:m)"),
                  p);
        writeOperationLog(m_db, QStringLiteral("新增") + kindWord + QStringLiteral("单据-") + no);
    } else {
        lockChangeable(no);
        // Without this test, a lent loan of 500 saved again as borrowed would keep 500 in 借出金额 and
        // gain a second amount in 借入金额.
        const DbRows kind = m_db.select(QStringLiteral("select 借贷类别 from 财_借贷业务 where 单号=:a"), {{QStringLiteral("a"), no}});
        if ((kind.value(0, QStringLiteral("借贷类别")).toInt() != 0) != l.lent)
            throw LoanRefused(QStringLiteral("借贷单 %1 的借贷类别不符，数据没有改变。").arg(no));
        p.append({QStringLiteral("a"), no});
        m_db.exec(QStringLiteral("update 财_借贷业务 set 业务类别=:b,单位编号=:c,单位名称=:d,业务账户=:e,经手人员=:f,") +
                      amountColumn + QStringLiteral("=:g,输入日期=:h,业务日期=:i,备注=:j where 单号=:a"),
                  p);
        writeOperationLog(m_db, QStringLiteral("修改") + kindWord + QStringLiteral("单据-") + no);
    }
    LedgerService ledger(m_db);
    // Just one side of the cash row is filled: lending 500 sets expense to 500, borrowing 500 sets
    // income to 500. The row carries the day of entry, while the audit row carries the loan's own
    // date.
    CashFlow cash;
    cash.no = no;
    cash.kind = subjectName;
    cash.note = l.contactName.left(30);
    cash.bizDate = today;
    cash.operatorName = s.gOperatorName;
    cash.category = l.subject;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = l.account;
    (l.lent ? cash.expense : cash.income) = amount;
    ledger.saveCashFlow(cash);
    ledger.saveAudit(no, kindWord + QStringLiteral("款项-") + l.contactName, l.date,
                     l.lent ? ledger::audit::MoneyLent : ledger::audit::MoneyBorrowed, s.gOperatorId, amount);
    tx.commit();
    return no;
}

void LoanBook::remove(const QString &no)
{
    Transaction tx(m_db);
    lockChangeable(no);
    // Read before the deletes, because the wording of the log line depends on a row that is about
    // to go.
    const bool lent = m_db.scalar(QStringLiteral("select 借贷类别 from 财_借贷业务 where 单号=:a"), {{QStringLiteral("a"), no}})
                          .toInt() != 0;
    writeOperationLog(m_db, (lent ? QStringLiteral("删除借出单据-") : QStringLiteral("删除借入单据-")) + no);
    LedgerService(m_db).removeCashFlow(no);
    m_db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
    m_db.exec(QStringLiteral("delete from 财_借贷业务 where 单号=:a"), {{QStringLiteral("a"), no}});
    tx.commit();
}

// Locks the settlement first, then its loan, then its audit rows; the loan number is known only
// from the settlement row.
void LoanBook::removeSettlement(const QString &settlementNo)
{
    Transaction tx(m_db);
    const DbParamList byNo = {{QStringLiteral("a"), settlementNo}};
    // The lock also prevents a double reversal: a second workstation deleting the same settlement
    // waits, then finds no row and is refused instead of lowering the loan again.
    const DbRows row =
        selectForUpdate(m_db, QStringLiteral("select 借贷单号,结算金额 from 财_借贷结算表 where 结算单号=:a"), byNo);
    if (row.isEmpty())
        throw LoanRefused(QStringLiteral("结算单 %1 已不存在（可能已在其它电脑上删除），数据没有改变。").arg(settlementNo));
    const QString loanNo = row.value(0, QStringLiteral("借贷单号")).toString();
    const DbRows loan =
        selectForUpdate(m_db, QStringLiteral("select shopid from 财_借贷业务 where 单号=:a"), {{QStringLiteral("a"), loanNo}});
    if (!loan.isEmpty() && loan.value(0, QStringLiteral("shopid")).toInt() != session().gShopId)
        throw LoanRefused(otherBranchRefusalText());
    // One row with 审核 0 is enough to go on. Flags 1 and 0 pass; flags 1 and 1, or no audit row at
    // all, are refused.
    const DbRows audit = selectForUpdate(m_db, QStringLiteral("select 审核 from 财_审核 where 单号=:a"), byNo);
    bool open = false;
    for (int i = 0; i < audit.size(); ++i)
        open = open || audit.value(i, QStringLiteral("审核")).toInt() == 0;
    if (!open)
        throw LoanRefused(auditedRefusalText());
    writeOperationLog(m_db, QStringLiteral("删除借贷结算单据-") + settlementNo);
    LedgerService ledger(m_db);
    // The amount comes from the locked row, not from a list on screen. With 600 settled on the
    // loan, deleting a settlement of 200 leaves 400.
    ledger.reverseLoan(loanNo, Money::fromVariant(row.value(0, QStringLiteral("结算金额"))));
    ledger.removeCashFlow(settlementNo);
    m_db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), byNo);
    m_db.exec(QStringLiteral("delete from 财_借贷结算表 where 结算单号=:a"), byNo);
    tx.commit();
}

void LoanBook::setSettlementAudited(const QString &settlementNo, bool audited)
{
    Transaction tx(m_db);
    // The row count doubles as the existence test, so no select is needed first: zero means the
    // settlement has no audit row.
    const int changed = m_db.exec(QStringLiteral("update 财_审核 set 审核=:b,审核人=:c where 单号=:a"),
                                  {{QStringLiteral("a"), settlementNo},
                                   {QStringLiteral("b"), audited ? 1 : 0},
                                   {QStringLiteral("c"), session().gOperatorId}});
    if (changed == 0)
        throw LoanRefused(QStringLiteral("审核单库没有本业务单据资料，请检查~~！"));
    writeOperationLog(m_db, (audited ? QStringLiteral("审核业务单据-") : QStringLiteral("反审核业务单据-")) + settlementNo);
    tx.commit();
}

}  // namespace tavk
