/*
 * Records, alters and removes customer prepayments, keeping the customer's balance, the cash flow
 * and the audit row in step with the entry. The sign of the amount drives it all: plus pays in,
 * minus refunds, and the balance moves by that signed amount. check applies the rules without a
 * lock, so the screen can point at a box; add and change apply them again and take the balance
 * under lock. The writers commit last, so an exception thrown on the way leaves nothing behind.
 */
#include "sales/customer_prepayment_book.h"

#include "core/services/document_guards.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

namespace {

const QString kPrepaymentTable = QStringLiteral("财_客户预收");

QString prepaymentNoRefund() { return QStringLiteral("本客户没有足够的预付款供退款!"); }

// Falls back to the computer's clock while the session holds no valid working date, so the row
// still gets an entry date.
QDate prepaymentToday()
{
    const QDate d = session().gToday;
    return d.isValid() ? d : desktop().clock().today();
}

}  // namespace

// What needs no database, in the save's order.
static std::optional<PrepaymentRefusal> prepaymentInputRefusal(const CustomerPrepayment &p)
{
    // The second text of a refusal is the object name of an input box, which the screen hands to
    // findChild. Renaming a box there means changing it here too.
    if (p.customerId <= 0)
        return PrepaymentRefusal{QStringLiteral("请选择预收款客户!"), QStringLiteral("e1")};
    if (!p.date.isValid())
        return PrepaymentRefusal{QStringLiteral("预收日期不能为空,请重新输入!"), QStringLiteral("e3")};
    if (p.account <= 0)
        return PrepaymentRefusal{QStringLiteral("请选择预收款转入账户!"), QStringLiteral("e2")};
    if (p.handlerId <= 0)
        return PrepaymentRefusal{QStringLiteral("请选择收款经手人员!"), QStringLiteral("e4")};
    // With zero refused, an accepted amount is either a deposit or a refund, and later code need
    // only test its sign.
    if (p.amount.isZero())
        return PrepaymentRefusal{QStringLiteral("请输入预收款金额!"), QStringLiteral("e5")};
    return std::nullopt;
}

// Kept apart from the input checks because its turn comes after the balance check: a refund that
// is too large is reported before a missing remark.
static std::optional<PrepaymentRefusal> prepaymentRemarkRefusal(const CustomerPrepayment &p)
{
    if (p.amount.isNegative() && p.remark.trimmed().isEmpty())
        return PrepaymentRefusal{QStringLiteral("退回预付款请加备注!"), QStringLiteral("e6")};
    return std::nullopt;
}

// Returns an empty optional when the entry passes. A deposit skips the balance query, as only a
// refund can exceed what is there.
std::optional<PrepaymentRefusal> CustomerPrepaymentBook::check(const CustomerPrepayment &p, bool adding)
{
    if (auto r = prepaymentInputRefusal(p))
        return r;
    if (p.amount.isNegative()) {
        const DbRows r = m_db.select(QStringLiteral("select 预付款 from Quenda_客户资料 where 编号=:a"),
                                     {{QStringLiteral("a"), p.customerId}});
        Money balance = r.isEmpty() ? Money() : Money::fromVariant(r.value(0, QStringLiteral("预付款")));
        // When an entry is modified, the balance already includes its stored amount, so that is
        // taken out first. With a balance of 100 and a stored deposit of 50, 50 is left: -50
        // passes, -60 is refused.
        if (!adding) {
            if (const auto stored = find(p.no))
                balance -= stored->amount;
        }
        if (r.isEmpty() || Money() - p.amount > balance)
            return PrepaymentRefusal{prepaymentNoRefund(), QStringLiteral("e5")};
    }
    return prepaymentRemarkRefusal(p);
}

// Looks only within 类别 0, so a number used by another category counts as absent. The left join
// keeps an entry whose customer row is gone; its name is then empty.
std::optional<CustomerPrepayment> CustomerPrepaymentBook::find(const QString &no)
{
    const DbRows r = m_db.select(QStringLiteral("select y.*, c.名称 as 客户名称 from 财_客户预收 y left join Quenda_客户资料 c "
                                                "on c.编号=y.客户编号 where y.单号=:a and y.类别=0"),
                                 {{QStringLiteral("a"), no}});
    if (r.isEmpty())
        return std::nullopt;
    CustomerPrepayment p;
    p.no = no;
    p.customerId = r.value(0, QStringLiteral("客户编号")).toInt();
    p.customerName = r.value(0, QStringLiteral("客户名称")).toString();
    // Ten characters hold an ISO date, so the time in a text such as 2024-03-05T00:00:00 is cut
    // off before parsing.
    p.date = QDate::fromString(r.value(0, QStringLiteral("预收日期")).toString().left(10), Qt::ISODate);
    p.account = r.value(0, QStringLiteral("转入账户")).toInt();
    p.handlerId = r.value(0, QStringLiteral("经手人员")).toInt();
    p.amount = Money::fromVariant(r.value(0, QStringLiteral("预收金额")));
    p.remark = r.value(0, QStringLiteral("备注")).toString();
    p.shopId = r.value(0, QStringLiteral("shopid")).toInt();
    return p;
}

void CustomerPrepaymentBook::add(CustomerPrepayment &p)
{
    const Session &s = session();
    if (const auto r = prepaymentInputRefusal(p))
        throw PrepaymentRefused(r->message);
    Transaction tx(m_db);
    LedgerService ledger(m_db);
    // The next number first: it takes the number lock, so the proposed one
    // is then looked up with every number committed before it in sight.
    const QString next = nextSequenceNo(m_db, QStringLiteral("YF"), kPrepaymentTable, QStringLiteral("单号"), s.gMachineNo);
    // A free proposed number is kept and next goes unused. An empty or taken one is replaced, so
    // callers must read p.no again after the call.
    if (p.no.isEmpty() || !m_db.select(QStringLiteral("select 单号 from 财_客户预收 where 单号=:a"), {{QStringLiteral("a"), p.no}})
                               .isEmpty())
        p.no = next;
    // No value means there is no balance to work on: a refund reports it as too little money, a
    // deposit as no customer chosen.
    const std::optional<Money> balance = ledger.lockedPrepaidBalance(p.customerId);
    if (!balance)
        throw PrepaymentRefused(p.amount.isNegative() ? prepaymentNoRefund() : QStringLiteral("请选择预收款客户!"));
    // The refund is negated to compare sizes: -80 against a balance of 80 passes and leaves 0,
    // -80.01 is refused.
    if (p.amount.isNegative() && Money() - p.amount > *balance)
        throw PrepaymentRefused(prepaymentNoRefund());
    if (const auto r = prepaymentRemarkRefusal(p))
        throw PrepaymentRefused(r->message);

    const QDate today = prepaymentToday();
    ledger.addPrepaidRow(p.customerId, p.no, today, p.date, p.amount, p.handlerId, s.gOperatorId, p.account, p.remark,
                         ledger::prepaid::Deposit, p.shopId);
    writeCashFlow(p);
    log((p.amount.isNegative() ? QStringLiteral("新增客户预收款退款单-") : QStringLiteral("新增客户预收款单-")) + p.no);
    ledger.movePrepaidBalance(p.customerId, p.amount);
    ledger.saveAudit(p.no, QStringLiteral("预付款开单"), p.date, ledger::audit::Prepayment, s.gOperatorId, p.amount);
    tx.commit();
}

void CustomerPrepaymentBook::change(const CustomerPrepayment &p)
{
    const Session &s = session();
    if (const auto r = prepaymentInputRefusal(p))
        throw PrepaymentRefused(r->message);
    Transaction tx(m_db);
    LedgerService ledger(m_db);
    const QString refusal = lockedChangeRefusal(m_db, {kPrepaymentTable, QStringLiteral("单号"), p.no, s.gShopId, true});
    if (!refusal.isEmpty())
        throw PrepaymentRefused(refusal);
    // Read inside the transaction, after the guard, because the customer and the old amount must
    // come from the stored row and not from the caller's copy.
    const std::optional<CustomerPrepayment> stored = find(p.no);
    if (!stored)
        throw PrepaymentRefused(QStringLiteral("单据 %1 已不存在（可能已在其它电脑上删除），数据没有改变。").arg(p.no));
    // The customer of an entry never changes: the stored one is moved.
    const int customer = stored->customerId;
    const std::optional<Money> balance = ledger.lockedPrepaidBalance(customer);
    // Only the difference moves the balance. A deposit of 100 changed to -20 gives -120, so the
    // balance, which still counts the 100, must hold at least 120.
    const Money change = p.amount - stored->amount;
    if (p.amount.isNegative() && (!balance || (*balance + change).isNegative()))
        throw PrepaymentRefused(prepaymentNoRefund());
    if (const auto r = prepaymentRemarkRefusal(p))
        throw PrepaymentRefused(r->message);

    ledger.changePrepaidRow(p.no, prepaymentToday(), p.date, p.amount, p.handlerId, s.gOperatorId, p.account, p.remark);
    log(QStringLiteral("修改客户预收款-") + p.no);
    // The cash-flow row is removed and written anew, so an entry that turns from deposit to refund
    // also changes its kind and goes from income to expense.
    ledger.removeCashFlow(p.no);
    CustomerPrepayment written = p;
    written.customerId = customer;
    writeCashFlow(written);
    log((p.amount.isNegative() ? QStringLiteral("修改客户预收款退款单-") : QStringLiteral("修改客户预收款单-")) + p.no);
    ledger.movePrepaidBalance(customer, change);
    ledger.saveAudit(p.no, QStringLiteral("预付款开单"), p.date, ledger::audit::Prepayment, s.gOperatorId, p.amount);
    tx.commit();
}

void CustomerPrepaymentBook::remove(const QString &no)
{
    Transaction tx(m_db);
    LedgerService ledger(m_db);
    const QString refusal = lockedChangeRefusal(m_db, {kPrepaymentTable, QStringLiteral("单号"), no, session().gShopId, true});
    if (!refusal.isEmpty())
        throw PrepaymentRefused(refusal);
    // The stored row supplies the customer and the amount to undo, so it must be read before
    // removePrepaidRows takes it away.
    const std::optional<CustomerPrepayment> stored = find(no);
    if (!stored)
        throw PrepaymentRefused(QStringLiteral("单据 %1 已不存在（可能已在其它电脑上删除），数据没有改变。").arg(no));
    log(QStringLiteral("删除客户预收款单-") + no);
    // Called for its lock; the balance it returns is not needed here.
    ledger.lockedPrepaidBalance(stored->customerId);
    // Undoes the entry with its opposite: removing a deposit of 100 moves -100, removing a refund
    // of -30 moves +30.
    ledger.movePrepaidBalance(stored->customerId, Money() - stored->amount);
    ledger.removeAudit(no);
    ledger.removeCashFlow(no);
    ledger.removePrepaidRows(no);
    tx.commit();
}

// Opens no transaction of its own, so it must be called within the one that writes the entry.
void CustomerPrepaymentBook::writeCashFlow(const CustomerPrepayment &p)
{
    const Session &s = session();
    const bool refund = p.amount.isNegative();
    CashFlow cash;
    cash.no = p.no;
    cash.kind = refund ? QStringLiteral("客户预收款退款") : QStringLiteral("客户预收款");
    cash.note = p.customerName;
    cash.bizDate = p.date;
    cash.operatorName = s.gOperatorName;
    cash.category = ledger::cash::Prepayment;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = p.account;
    // One side is filled, with a positive figure: -30 becomes an expense of 30, while 30 is an
    // income of 30.
    if (refund)
        cash.expense = Money() - p.amount;
    else
        cash.income = p.amount;
    LedgerService(m_db).addCashFlow(cash);
}

// On the transaction's own connection, so the line goes with the entry.
void CustomerPrepaymentBook::log(const QString &text)
{
    writeOperationLog(m_db, text);
}

}  // namespace tavk
