/*
 * Writes, changes and deletes rows of 财_客户挂账 together with the cash-flow row, audit row and log
 * line that go with them. The caller runs check() first, because add() and change() do not repeat
 * it. Each of the three writing methods opens a transaction and commits as its last step, so an
 * exception before that leaves the commit undone. change() and remove() pass through
 * lockForChange() before they write.
 */
#include "sales/on_account_book.h"

#include "core/services/document_guards.h"
#include "core/services/ledger_service.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

namespace {

const QString kOnAccountTable = QStringLiteral("财_客户挂账");

// The session's business day goes first; the desktop clock stands in when that date is not valid.
QDate onAccountToday()
{
    const QDate d = session().gToday;
    return d.isValid() ? d : desktop().clock().today();
}

// One parameter list serves both the insert and the update, so the letters a to i must keep their
// meaning in both statements. An entry without an account is stored with account 0, whatever
// e.account holds.
DbParamList onAccountValues(const OnAccountEntry &e)
{
    return {{QStringLiteral("a"), e.no},
            {QStringLiteral("b"), isoDateParam(e.bizDate)},
            {QStringLiteral("c"), e.kind},
            {QStringLiteral("d"), e.customerId},
            {QStringLiteral("e"), e.withoutAccount ? 0 : e.account},
            {QStringLiteral("f"), e.amount.toVariant()},
            {QStringLiteral("g"), e.handlerId},
            {QStringLiteral("h"), e.remark},
            {QStringLiteral("i"), isoDateParam(e.dueDate)}};
}

}  // namespace

// The returned box is the object name of the input widget at fault, which the screen looks up to
// set the focus. Renaming a widget there means changing it here too.
std::optional<OnAccountRefusal> OnAccountBook::check(const OnAccountEntry &e)
{
    if (e.kind <= 0)
        return OnAccountRefusal{QStringLiteral("业务类别不能为空,请重新输入!"), QStringLiteral("e1")};
    if (e.customerId <= 0)
        return OnAccountRefusal{QStringLiteral("借出单位不能为空,请重新输入!"), QStringLiteral("e3")};
    if (!e.bizDate.isValid())
        return OnAccountRefusal{QStringLiteral("日期不能为空,请重新输入!"), QStringLiteral("e5")};
    if (!e.dueDate.isValid())
        return OnAccountRefusal{QStringLiteral("收款期限不能为空,请重新输入!"), QStringLiteral("e10")};
    // An account is asked for unless the entry is marked as having none, so account 0 passes with
    // withoutAccount set and is refused otherwise.
    if (!e.withoutAccount && e.account <= 0)
        return OnAccountRefusal{QStringLiteral("请选择借出账户!"), QStringLiteral("e4")};
    if (e.handlerId <= 0)
        return OnAccountRefusal{QStringLiteral("经手人不能为空,请重新输入!"), QStringLiteral("e6")};
    if (e.amount.isZero())
        return OnAccountRefusal{QStringLiteral("金额不能为空!,请重新输入!"), QStringLiteral("e8")};
    return std::nullopt;
}

void OnAccountBook::add(OnAccountEntry &e)
{
    const Session &s = session();
    const QDate today = onAccountToday();
    Transaction tx(m_db);
    const QString next = nextDocumentNo(m_db, QStringLiteral("4"), kOnAccountTable, QStringLiteral("单号"), today, s.gMachineNo);
    // The proposed number is kept if no row has it yet. If another desk saved the same number
    // meanwhile, or none was proposed, the number drawn inside this transaction is used.
    if (e.no.isEmpty() ||
        !m_db.select(QStringLiteral("select 单号 from 财_客户挂账 where 单号=:a"), {{QStringLiteral("a"), e.no}}).isEmpty())
        e.no = next;
    DbParamList p = onAccountValues(e);
    p.append({QStringLiteral("j"), isoDateParam(today)});
    p.append({QStringLiteral("k"), s.gOperatorName});
    p.append({QStringLiteral("l"), e.shopId});
    // The two literal zeros start the entry as unsettled with nothing collected, the state
    // lockForChange() requires later.
    m_db.exec(QStringLiteral("insert into 财_客户挂账(单号,业务日期,业务类别,单位编号,业务账户,借出金额,经手人员,备注,收款期限,"
                             "输入日期,开单人员,结算,结算金额,shopid)values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,0,0,:l)"),
              p);
    log(QStringLiteral("新增客户挂账单据-") + e.no);
    writeCashFlow(e);
    LedgerService(m_db).saveAudit(e.no, e.customerName + QStringLiteral(" 客户挂账"), e.bizDate, e.kind, s.gOperatorId,
                                  e.amount);
    tx.commit();
}

// The number, the input date, the clerk and the shopid of the stored row stay as add() wrote them;
// the update leaves them out.
void OnAccountBook::change(const OnAccountEntry &e)
{
    const Session &s = session();
    Transaction tx(m_db);
    lockForChange(e.no);
    m_db.exec(QStringLiteral("update 财_客户挂账 set 业务日期=:b,业务类别=:c,单位编号=:d,业务账户=:e,借出金额=:f,经手人员=:g,"
                             "备注=:h,收款期限=:i where 单号=:a"),
              onAccountValues(e));
    log(QStringLiteral("修改客户挂账单据-") + e.no);
    LedgerService ledger(m_db);
    // The cash-flow row is removed and written anew instead of updated. An entry switched from an
    // account to none thus loses its row, since writeCashFlow() then adds nothing.
    ledger.removeCashFlow(e.no);
    writeCashFlow(e);
    ledger.saveAudit(e.no, e.customerName + QStringLiteral(" 客户挂账"), e.bizDate, e.kind, s.gOperatorId, e.amount);
    tx.commit();
}

void OnAccountBook::remove(const QString &no)
{
    Transaction tx(m_db);
    // The guards must pass before the first write, as they throw to refuse.
    lockForChange(no);
    log(QStringLiteral("删除客户挂账单据-") + no);
    LedgerService ledger(m_db);
    ledger.removeCashFlow(no);
    ledger.removeAudit(no);
    m_db.exec(QStringLiteral("delete from 财_客户挂账 where 单号=:a"), {{QStringLiteral("a"), no}});
    tx.commit();
}

// Branch, audit and collection, decided on the locked rows: a receipt that
// collects the entry, or an audit, committed meanwhile is seen here.
void OnAccountBook::lockForChange(const QString &no)
{
    DocumentChangeGuards g{kOnAccountTable, QStringLiteral("单号"), no, session().gShopId, true};
    g.settled = true;
    const QString refusal = lockedChangeRefusal(m_db, g);
    if (!refusal.isEmpty())
        throw OnAccountRefused(refusal);
    const DbRows r = m_db.select(QStringLiteral("select 结算,结算金额 from 财_客户挂账 where 单号=:a"), {{QStringLiteral("a"), no}});
    // Either sign of collection refuses: with 500 lent and 200 collected, the 200 is enough even
    // while 结算 is still 0.
    if (!r.isEmpty() && (r.value(0, QStringLiteral("结算")).toInt() != 0 ||
                         Money::fromVariant(r.value(0, QStringLiteral("结算金额"))) > Money()))
        throw OnAccountRefused(settledRefusalText());
}

void OnAccountBook::writeCashFlow(const OnAccountEntry &e)
{
    if (e.withoutAccount || e.account <= 0)
        return;
    const Session &s = session();
    CashFlow cash;
    cash.no = e.no;
    cash.kind = e.kindName;
    cash.note = e.customerName;
    // The cash flow is dated with the current business day, while the audit row carries the
    // entry's own bizDate.
    cash.bizDate = onAccountToday();
    cash.operatorName = s.gOperatorName;
    cash.category = e.kind;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = e.account;
    cash.expense = e.amount;
    LedgerService(m_db).addCashFlow(cash);
}

void OnAccountBook::log(const QString &text)
{
    writeOperationLog(m_db, text);
}

}  // namespace tavk
