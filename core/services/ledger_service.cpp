/*
 * Turns a document's money side into database rows: what is owed and settled, cash movements with
 * their account balances, audit rows, statement entries and prepayments. Rows of the different
 * tables are tied together by the document number, not by keys of their own. No method here begins
 * or commits a transaction, so a caller that combines several steps wraps them in one and rolls it
 * back when a SettlementConflict is thrown. Settling runs a conditional update first and reads the
 * row back afterwards, so the figures returned are those the update left. Stored cash and prepaid
 * balances are moved by differences, and the rows behind a cash balance must still be there when
 * their effect is taken back.
 */
#include "core/services/ledger_service.h"

#include "core/services/document_guards.h"
#include "core/services/ledger_codes.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"

#include "platform/desktop.h"

namespace tavk {

namespace {

// The business day: the main window's clock, or the desktop's before its
// first tick.
QDate ledgerToday()
{
    const QDate today = session().gToday;
    return today.isValid() ? today : desktop().clock().today();
}

// The amount of a bill row, whichever side it is on.
const QString kBillTotal = QStringLiteral("round(case when 类别='借' then coalesce(借款,0) else coalesce(贷款,0) end,4)");

// Puts the row's own total in place of $total, so the limit in the where clause, the settled flag
// and the figure read back rest on one expression.
QString ledgerSql(const QString &text) { return QString(text).replace(QStringLiteral("$total"), kBillTotal); }

// The letters :a to :l are those cashFlowValues binds, and the update in saveCashFlow uses the
// same ones; a new column needs its letter in all three places.
const QString kInsertCashFlowRow = QStringLiteral(
    "insert into 财_现金流量表(单号,类别编号,款项类别,款项说明,机号,输入日期,业务日期,操作员编号,操作员,收入金额,支出金额,账户)"
    "values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l)");

// Builds the parameters for both the insert and the update of a cash-flow row. The note is cut to
// its first 30 characters, and a row without an entry date gets the business day.
DbParamList cashFlowValues(const CashFlow &r)
{
    return {{QStringLiteral("a"), r.no},
            {QStringLiteral("b"), r.category},
            {QStringLiteral("c"), r.kind},
            {QStringLiteral("d"), r.note.left(30)},
            {QStringLiteral("e"), r.machineNo},
            {QStringLiteral("f"), isoDateParam(r.entryDate.isNull() ? QVariant(ledgerToday()) : r.entryDate)},
            {QStringLiteral("g"), isoDateParam(r.bizDate)},
            {QStringLiteral("h"), r.operatorId},
            {QStringLiteral("i"), r.operatorName},
            {QStringLiteral("j"), r.income.toVariant()},
            {QStringLiteral("k"), r.expense.toVariant()},
            {QStringLiteral("l"), r.account}};
}

}  // namespace

// ---- Open bills -------------------------------------------------------------

void LedgerService::openBill(const OpenBill &bill)
{
    // The side decides which column carries the amount, and the other is written as zero: 120 on
    // side 借 gives 借款=120 and 贷款=0. Any other side goes to 贷款, which agrees with the else branch
    // of kBillTotal.
    const bool owed = bill.side == QString::fromUtf8(ledger::kOwedToUs);
    // Dates are checked before the old row goes.
    DbParamList params = {{QStringLiteral("a"), bill.no},
                          {QStringLiteral("b"), bill.customerId},
                          {QStringLiteral("j"), bill.supplierId},
                          {QStringLiteral("c"), bill.note},
                          {QStringLiteral("d"), (owed ? bill.amount : Money()).toVariant()},
                          {QStringLiteral("e"), (owed ? Money() : bill.amount).toVariant()},
                          {QStringLiteral("f"), bill.side},
                          {QStringLiteral("g"), bill.item},
                          {QStringLiteral("h"), isoDateParam(bill.bizDate)},
                          {QStringLiteral("i"), isoDateParam(bill.dueDate)}};
    // A bill saved again keeps what was settled against it: its row is
    // changed in place (the settled flag decided afresh against the new
    // amount), never made again from 0.
    const DbRows old = m_db.select(QStringLiteral("select round(coalesce(结算金额,0),4) as 结算金额 from 财_借贷表 where 单号=:a"),
                                   {{QStringLiteral("a"), bill.no}});
    // The parameter is added only when the SQL below names :k. Without a shop, a changed row keeps
    // the shopid it has and a new row takes the column default.
    if (bill.shopId)
        params.append({QStringLiteral("k"), *bill.shopId});
    // Exactly one stored row is changed in place; both no row and several rows go on to the delete
    // and insert below.
    if (old.size() == 1) {
        m_db.exec(QStringLiteral("update 财_借贷表 set 单位编号=:b,单位编号1=:j,备注=:c,借款=:d,贷款=:e,类别=:f,项目=:g,"
                                 "业务日期=:h,期限日期=:i") +
                      (bill.shopId ? QStringLiteral(",shopid=:k") : QString()) + QStringLiteral(" where 单号=:a"),
                  params);
        // A separate statement, because $total reads 类别, 借款 and 贷款 and must see what the update
        // above stored. With 80 settled, a bill changed from 100 to 80 becomes settled, and one
        // changed from 80 to 120 opens again. The test for more than zero keeps a bill of amount 0
        // with nothing settled from being flagged.
        m_db.exec(ledgerSql(QStringLiteral("update 财_借贷表 set 结算=case when coalesce(结算金额,0)>0 and "
                                           "round(coalesce(结算金额,0),4)>=$total then 1 else 0 end where 单号=:a")),
                  {{QStringLiteral("a"), bill.no}});
        return;
    }
    // Several rows of one number (never written so): one row takes their
    // place, with what they had settled together.
    Money settled;
    // With no old row the loop does not run and settled stays zero, which marks a first save for
    // the check after the insert.
    for (int i = 0; i < old.size(); ++i)
        settled += Money::fromVariant(old.value(i, QStringLiteral("结算金额")));
    // Deleting comes before the insert so that the number ends with one row; settleBill refuses a
    // number that has more.
    removeBill(bill.no);
    m_db.exec(bill.shopId
                  ? QStringLiteral("insert into 财_借贷表(单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期,shopid)"
                                   "values(:a,:b,:j,:c,:d,:e,:f,:g,:h,:i,:k)")
                  : QStringLiteral("insert into 财_借贷表(单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期)"
                                   "values(:a,:b,:j,:c,:d,:e,:f,:g,:h,:i)"),
              params);
    // The insert names neither 结算金额 nor 结算, so an earlier settlement has to be put back here. Two
    // old rows with 30 and 50 settled give 80: flagged for an amount of 80, open for 100. A
    // negative sum is kept but never flags the bill.
    if (!settled.isZero())
        m_db.exec(QStringLiteral("update 财_借贷表 set 结算金额=:s,结算=:t where 单号=:a"),
                  {{QStringLiteral("a"), bill.no},
                   {QStringLiteral("s"), settled.toVariant()},
                   {QStringLiteral("t"), !settled.isNegative() && settled >= bill.amount ? 1 : 0}});
}

// Takes every row of the number, together with what was settled on it. A number without rows is no
// error, which openBill relies on for a first save.
void LedgerService::removeBill(const QString &no)
{
    m_db.exec(QStringLiteral("delete from 财_借贷表 where 单号=:a"), {{QStringLiteral("a"), no}});
}

// Adds a payment to a bill, testing and writing in one statement so that two workstations cannot
// both use the same open amount. With 100 owed and 30 settled, a payment of 70 fits exactly and
// sets the flag, and the result is total 100, before 30, full true; a payment of 71 matches no row
// and throws. Call it inside a transaction: the figures read back are reliable only while the row
// is held.
BillSettlement LedgerService::settleBill(const QString &no, const Money &amount)
{
    // A negative amount would pass the upper limit in the update and lower what is settled; taking
    // a settlement back is the work of reverseBill.
    if (amount.isZero() || amount.isNegative())
        throw SettlementConflict(QStringLiteral("单据 %1 的结算金额必须大于零。").arg(no));
    const DbParamList params = {{QStringLiteral("n"), no}, {QStringLiteral("x"), amount.toVariant()}};
    // The condition is the lock: only while what is open covers the amount.
    const int changed = m_db.exec(
        ledgerSql(QStringLiteral("update 财_借贷表 set 结算金额=round(coalesce(结算金额,0)+:x,4),"
                                 "结算=case when round(coalesce(结算金额,0)+:x,4)>=$total then 1 else 0 end "
                                 "where 单号=:n and 结算=0 and round(coalesce(结算金额,0)+:x,4)<=$total")),
        params);
    // One changed row is the only success. With several, the update has already altered them all,
    // so the exception must lead to a rollback by the caller.
    if (changed != 1) {
        if (changed > 1)
            throw SettlementConflict(QStringLiteral("单据 %1 有多条欠款记录，不能结算，请与管理员联系。").arg(no));
        // This query only chooses the message. A row that exists was refused either because it is
        // already flagged as settled or because less than the amount is open.
        const bool exists = !m_db.select(QStringLiteral("select 单号 from 财_借贷表 where 单号=:a limit 1"),
                                         {{QStringLiteral("a"), no}})
                                 .isEmpty();
        if (!exists)
            throw SettlementConflict(QStringLiteral("单据 %1 没有欠款记录（可能已被删除），本次结算没有保存。").arg(no));
        throw SettlementConflict(
            QStringLiteral("单据 %1 的未结金额已少于本次结算金额（可能已在其它电脑上结算），本次结算没有保存，请重新读取欠款单据。")
                .arg(no));
    }
    // The row is ours until the transaction ends: what it holds now is
    // what this settlement made of it.
    const DbRows r = m_db.select(ledgerSql(QStringLiteral("select 结算金额,$total as 总额,结算 from 财_借贷表 where 单号=:a")),
                                 {{QStringLiteral("a"), no}});
    BillSettlement s;
    s.total = Money::fromVariant(r.value(0, QStringLiteral("总额")));
    // The earlier figure is worked out backwards from the stored one. Reading it before the update
    // would leave a gap in which another workstation could settle the same bill.
    s.before = Money::fromVariant(r.value(0, QStringLiteral("结算金额"))) - amount;
    s.full = r.value(0, QStringLiteral("结算")).toInt() != 0;
    return s;
}

// Writes the settled sum and the flag as given, without adding to the old figure or comparing with
// the bill's total, so the caller must have worked out both. A number without an open bill changes
// nothing and raises no error.
void LedgerService::setBillSettled(const QString &no, const Money &settled, bool full)
{
    m_db.exec(QStringLiteral("update 财_借贷表 set 结算金额=:b,结算=:c where 单号=:a"),
              {{QStringLiteral("a"), no}, {QStringLiteral("b"), settled.toVariant()}, {QStringLiteral("c"), full ? 1 : 0}});
}

// Takes a payment on a repair job, with the job's row as the guard and the open bill only
// following it. The total is the sum of the three charges: 50, 100 and 30 make 180, so with 100
// received a payment of 80 completes the job and 81 is refused. Unlike a bill, the job must also
// be finished (完成 not zero).
BillSettlement LedgerService::settleRepairJob(const QString &repairNo, const Money &amount)
{
    if (amount.isZero() || amount.isNegative())
        throw SettlementConflict(QStringLiteral("维护单据 %1 的收款金额必须大于零。").arg(repairNo));
    // A null charge counts as zero, since otherwise one empty charge would make the whole sum null
    // and the comparison would match no row.
    static const QString kJobTotal =
        QStringLiteral("round(coalesce(上门服务费,0)+coalesce(人工收费,0)+coalesce(配件收费,0),4)");
    const DbParamList params = {{QStringLiteral("n"), repairNo}, {QStringLiteral("x"), amount.toVariant()}};
    const int changed = m_db.exec(
        QStringLiteral("update Quenda_维护资料 set 收款金额=round(coalesce(收款金额,0)+:x,4),"
                       "收款=case when round(coalesce(收款金额,0)+:x,4)>=$job then 1 else 0 end "
                       "where 维护单号=:n and 完成<>0 and 收款=0 and round(coalesce(收款金额,0)+:x,4)<=$job")
            .replace(QStringLiteral("$job"), kJobTotal),
        params);
    if (changed != 1) {
        if (changed > 1)
            throw SettlementConflict(QStringLiteral("维护单号 %1 有多条维护单据，不能收款，请与管理员联系。").arg(repairNo));
        // The refusals are told apart from the most basic on: no job, not finished, already paid,
        // and last, less open than the payment. The empty result must be tested first because the
        // later tests read row 0.
        const DbRows r = m_db.select(QStringLiteral("select 完成,收款 from Quenda_维护资料 where 维护单号=:a"),
                                     {{QStringLiteral("a"), repairNo}});
        if (r.isEmpty())
            throw SettlementConflict(QStringLiteral("维护单据 %1 已不存在（可能已被其他电脑删除），本次收款没有保存。").arg(repairNo));
        if (r.value(0, QStringLiteral("完成")).toInt() == 0)
            throw SettlementConflict(QStringLiteral("业务未完成，请完成后再执行收款~!"));
        if (r.value(0, QStringLiteral("收款")).toInt() != 0)
            throw SettlementConflict(QStringLiteral("维护单据 %1 已收清款项（可能已在其它电脑上收款），本次收款没有保存。").arg(repairNo));
        throw SettlementConflict(
            QStringLiteral("维护单据 %1 的尚欠款已少于本次收款金额（可能已在其它电脑上收款），本次收款没有保存。").arg(repairNo));
    }
    // The row is ours until the transaction ends.
    const DbRows r = m_db.select(QStringLiteral("select 收款金额,") + kJobTotal +
                                     QStringLiteral(" as 总额,收款 from Quenda_维护资料 where 维护单号=:a"),
                                 {{QStringLiteral("a"), repairNo}});
    BillSettlement s;
    s.total = Money::fromVariant(r.value(0, QStringLiteral("总额")));
    // Before plus amount gives back exactly the sum now stored on the job, which is what the bill
    // receives below.
    s.before = Money::fromVariant(r.value(0, QStringLiteral("收款金额"))) - amount;
    s.full = r.value(0, QStringLiteral("收款")).toInt() != 0;
    // The open bill follows the job: what the job has received is settled.
    setBillSettled(repairNo, s.before + amount, s.full);
    return s;
}

// Takes a settled amount back and reopens the bill, even when part of it remains settled: 40 taken
// back from a fully settled 100 leaves 60 and the flag at 0. The amount is not compared with what
// was settled. False means no bill has this number, and the caller decides whether that matters.
bool LedgerService::reverseBill(const QString &no, const Money &amount)
{
    return m_db.exec(QStringLiteral("update 财_借贷表 set 结算=0,结算金额=round(coalesce(结算金额,0)-:a,4) where 单号=:b"),
                     {{QStringLiteral("a"), amount.toVariant()}, {QStringLiteral("b"), no}}) > 0;
}

namespace {
// A loan keeps its amount in one of two columns, chosen by 借贷类别: not zero reads 借出金额, zero or null
// reads 借入金额.
const QString kLoanTotal =
    QStringLiteral("round(case when 借贷类别<>0 then coalesce(借出金额,0) else coalesce(借入金额,0) end,4)");
QString loanSql(const QString &text) { return QString(text).replace(QStringLiteral("$total"), kLoanTotal); }
}  // namespace

// Works like settleBill, on the loan's own row and with the loan's total; no row of 财_借贷表 is
// touched. The same need for a surrounding transaction holds.
LoanSettlement LedgerService::settleLoan(const QString &no, const Money &amount)
{
    if (amount.isZero() || amount.isNegative())
        throw SettlementConflict(QStringLiteral("借贷单 %1 的结算金额必须大于零。").arg(no));
    const DbParamList params = {{QStringLiteral("n"), no}, {QStringLiteral("x"), amount.toVariant()}};
    const int changed = m_db.exec(
        loanSql(QStringLiteral("update 财_借贷业务 set 结算金额=round(coalesce(结算金额,0)+:x,4),"
                               "结算=case when round(coalesce(结算金额,0)+:x,4)>=$total then 1 else 0 end "
                               "where 单号=:n and 结算=0 and round(coalesce(结算金额,0)+:x,4)<=$total")),
        params);
    if (changed != 1) {
        if (changed > 1)
            throw SettlementConflict(QStringLiteral("借贷单 %1 有多条记录，不能结算，请与管理员联系。").arg(no));
        if (m_db.select(QStringLiteral("select 单号 from 财_借贷业务 where 单号=:a"), {{QStringLiteral("a"), no}}).isEmpty())
            throw SettlementConflict(QStringLiteral("借贷单 %1 已不存在（可能已被删除），本次结算没有保存。").arg(no));
        // Reached when the loan exists but is already flagged as settled, or when less than the
        // amount is open.
        throw SettlementConflict(
            QStringLiteral("借贷单 %1 的未结金额已少于本次结算金额（可能已在其它电脑上结算），本次结算没有保存，请重新读取借贷单据。")
                .arg(no));
    }
    const DbRows r = m_db.select(loanSql(QStringLiteral("select 结算金额,$total as 总额,结算 from 财_借贷业务 where 单号=:a")),
                                 {{QStringLiteral("a"), no}});
    LoanSettlement s;
    s.total = Money::fromVariant(r.value(0, QStringLiteral("总额")));
    s.before = Money::fromVariant(r.value(0, QStringLiteral("结算金额"))) - amount;
    s.full = r.value(0, QStringLiteral("结算")).toInt() != 0;
    return s;
}

// The opposite of settleLoan, guarded in the where clause so that the settled sum cannot fall
// below zero: with 50 settled, taking back 50 leaves 0, while 60 matches no row and throws. The
// loan is open again afterwards, whatever part stays settled.
void LedgerService::reverseLoan(const QString &no, const Money &amount)
{
    const int changed = m_db.exec(
        QStringLiteral("update 财_借贷业务 set 结算金额=round(coalesce(结算金额,0)-:x,4),结算=0 "
                       "where 单号=:n and round(coalesce(结算金额,0),4)>=:x"),
        {{QStringLiteral("n"), no}, {QStringLiteral("x"), amount.toVariant()}});
    if (changed != 1)
        throw SettlementConflict(QStringLiteral("借贷单 %1 已不存在或已结金额少于本次删除的结算金额，数据没有改变。").arg(no));
}

// Customers and suppliers are held in different columns of the same table, 单位编号 and 单位编号1, so the
// owner picks both the column and the side. The side test keeps the opposite kind of debt out of
// the list.
DbRows LedgerService::openBillsOf(BillOwner owner, int partnerId, std::optional<QDate> from, std::optional<QDate> to)
{
    QString sql = owner == BillOwner::Customer
                      ? QStringLiteral("select * from 财_借贷表 where 单位编号=:a and 结算=0 and 类别='借'")
                      : QStringLiteral("select * from 财_借贷表 where 单位编号1=:a and 结算=0 and 类别='贷'");
    DbParamList params = {{QStringLiteral("a"), partnerId}};
    // The period applies only when both ends are given; a single end is ignored and all open bills
    // are returned.
    if (from && to) {
        sql += QStringLiteral(" and 业务日期>=:b and 业务日期<:c");
        params.append({QStringLiteral("b"), isoDateParam(*from)});
        // The upper end is the day after, compared with less than, so entries that carry a time on
        // the last day still count: up to 31 March means before 1 April.
        params.append({QStringLiteral("c"), isoDateParam(to->addDays(1))});
    }
    // 自动编号 settles the order among bills of one day, so the list comes back the same way each
    // time.
    sql += QStringLiteral(" order by 业务日期,自动编号");
    return m_db.select(sql, params);
}

// Uses the same column, side and open flag as openBillsOf, so a partner listed here has at least
// one bill there when no period is given. Keep the two conditions alike.
QList<int> LedgerService::partnersWithOpenBills(BillOwner owner)
{
    const DbRows rows = m_db.select(
        owner == BillOwner::Customer
            ? QStringLiteral("select distinct 单位编号 from 财_借贷表 where 结算=0 and 类别='借' order by 单位编号")
            : QStringLiteral("select distinct 单位编号1 from 财_借贷表 where 结算=0 and 类别='贷' order by 单位编号1"));
    QList<int> ids;
    ids.reserve(rows.size());
    for (const QVariantList &row : rows.rows)
        ids << row.value(0).toInt();
    return ids;
}

// Adds the amount under this number in both tables, and a table that lacks the number is left as
// it is. There is no check against a total and no error for an unknown number; the caller decides
// whether the flag is set.
void LedgerService::settleByNumber(const QString &no, const Money &amount, bool full)
{
    const DbParamList p = {{QStringLiteral("a"), amount.toVariant()}, {QStringLiteral("b"), full ? 1 : 0},
                           {QStringLiteral("c"), no}};
    m_db.exec(QStringLiteral("update Quenda_维护资料 set 收款金额=round(coalesce(收款金额,0)+:a,4),收款=:b where 维护单号=:c"), p);
    m_db.exec(QStringLiteral("update 财_客户挂账 set 结算金额=round(coalesce(结算金额,0)+:a,4),结算=:b where 单号=:c"), p);
}

// Undoes settleByNumber in the same two tables. The flag is cleared in both, even when part of the
// sum remains.
void LedgerService::reverseByNumber(const QString &no, const Money &amount)
{
    const DbParamList p = {{QStringLiteral("a"), amount.toVariant()}, {QStringLiteral("b"), no}};
    m_db.exec(QStringLiteral("update Quenda_维护资料 set 收款=0,收款金额=round(coalesce(收款金额,0)-:a,4) where 维护单号=:b"), p);
    m_db.exec(QStringLiteral("update 财_客户挂账 set 结算=0,结算金额=round(coalesce(结算金额,0)-:a,4) where 单号=:b"), p);
}

// ---- Settlement documents -----------------------------------------------------

void LedgerService::addSettlement(const SettlementHeader &h)
{
    // A missing entry date falls back to the document's own date here, not to the business day as
    // in cashFlowValues.
    DbParamList params = {{QStringLiteral("a"), h.no},
                          {QStringLiteral("b"), isoDateParam(h.date)},
                          {QStringLiteral("l"), isoDateParam(h.entryDate.isNull() ? h.date : h.entryDate)},
                          {QStringLiteral("c"), h.partnerId},
                          {QStringLiteral("d"), h.amount.toVariant()},
                          {QStringLiteral("e"), h.method},
                          {QStringLiteral("f"), h.account},
                          {QStringLiteral("g"), h.remark},
                          {QStringLiteral("h"), h.handlerId},
                          {QStringLiteral("i"), h.enteredBy},
                          {QStringLiteral("m"), h.prepaid},
                          {QStringLiteral("k"), h.shopId}};
    // Without a kind, as for a repair fee, 收付 is not named at all and keeps the column default.
    // Writing 0 instead would mark the document as a customer receipt.
    if (h.kind) {
        params.append({QStringLiteral("j"), *h.kind});
        m_db.exec(QStringLiteral("insert into 财_结账主表(单号,日期,输入日期,单位,金额,方式,账户,备注,经手人,开单人,预付,shopid,收付)"
                                 "values(:a,:b,:l,:c,:d,:e,:f,:g,:h,:i,:m,:k,:j)"),
                  params);
    } else {
        m_db.exec(QStringLiteral("insert into 财_结账主表(单号,日期,输入日期,单位,金额,方式,账户,备注,经手人,开单人,预付,shopid)"
                                 "values(:a,:b,:l,:c,:d,:e,:f,:g,:h,:i,:m,:k)"),
                  params);
    }
}

// Each line records the bill as it stood: its total, this payment, and in 结算金额 what was settled
// before this payment, not the new sum.
void LedgerService::addSettlementLines(const QString &no, const QVector<SettlementLine> &lines)
{
    QVector<QVariantList> rows;
    rows.reserve(lines.size());
    for (const SettlementLine &l : lines)
        rows.append({no, l.billNo, l.total.toVariant(), l.amount.toVariant(), l.before.toVariant()});
    // A document without lines sends no insert, as there would be no values to write.
    if (!rows.isEmpty())
        m_db.insertRows(QStringLiteral("财_结算明细"),
                        {QStringLiteral("单号"), QStringLiteral("单据号"), QStringLiteral("总金额"), QStringLiteral("本次款项"),
                         QStringLiteral("结算金额")},
                        rows);
}

// ---- Cash flow ------------------------------------------------------------------

void LedgerService::saveCashFlow(const CashFlow &row)
{
    const DbParamList params = cashFlowValues(row);
    const bool exists = !m_db.select(QStringLiteral("select 单号 from 财_现金流量表 where 单号=:a limit 1"),
                                     {{QStringLiteral("a"), row.no}})
                             .isEmpty();
    // A new number has no earlier effect to take back, so addCashFlow both inserts the row and
    // moves the balance.
    if (!exists) {
        addCashFlow(row);
        return;
    }
    // The old rows' amounts leave their accounts, the new ones enter.
    moveBalances(row.no, false);
    // moveBalances reads the amounts from the table, so this update has to stand between the two
    // calls. A row changed from 100 income on account 1 to 150 on account 2 lowers the first by
    // 100 and raises the second by 150. The update gives every row of the number the same values,
    // so a number with differing rows must not be saved through here.
    m_db.exec(QStringLiteral("update 财_现金流量表 set 类别编号=:b,款项类别=:c,款项说明=:d,机号=:e,输入日期=:f,业务日期=:g,"
                             "操作员编号=:h,操作员=:i,收入金额=:j,支出金额=:k,账户=:l where 单号=:a"),
              params);
    moveBalances(row.no, true);
}

// Inserts without looking for an existing row, so one number can hold several rows, on different
// accounts if needed. Calling it twice for the same movement counts the money twice.
void LedgerService::addCashFlow(const CashFlow &row)
{
    m_db.exec(kInsertCashFlowRow, cashFlowValues(row));
    // Income and expense become one signed change: an expense of 40 with no income is -40.
    const Money change = row.income - row.expense;
    if (change != Money())
        m_db.exec(QStringLiteral("update 财_账户 set 金额=round(coalesce(金额,0)+:a,4) where 账户编号=:b"),
                  {{QStringLiteral("a"), change.toVariant()}, {QStringLiteral("b"), row.account}});
}

// The balances go first, because moveBalances finds the amounts in the rows that the delete then
// removes. Returns how many rows were deleted, 0 for an unknown number.
int LedgerService::removeCashFlow(const QString &no)
{
    moveBalances(no, false);
    return m_db.exec(QStringLiteral("delete from 财_现金流量表 where 单号=:a"), {{QStringLiteral("a"), no}});
}

// Applies the stored rows of a number to their accounts, or takes them back when add is false.
// Rows with 100 income and 30 expense on one account make 70, so the account moves by 70 or by
// -70. Nothing records that the rows were applied, so each call moves the balances again.
void LedgerService::moveBalances(const QString &no, bool add)
{
    // One relative update per account the number's rows name, so two
    // workstations moving one account never lose each other's change.
    const DbRows sums = m_db.select(
        QStringLiteral("select 账户, sum(coalesce(收入金额,0)-coalesce(支出金额,0)) as 变动 from 财_现金流量表 "
                       "where 单号=:a group by 账户"),
        {{QStringLiteral("a"), no}});
    for (int i = 0; i < sums.size(); ++i) {
        Money change = Money::fromVariant(sums.value(i, QStringLiteral("变动")));
        if (change == Money())
            continue;
        if (!add)
            change = Money() - change;
        m_db.exec(QStringLiteral("update 财_账户 set 金额=round(coalesce(金额,0)+:a,4) where 账户编号=:b"),
                  {{QStringLiteral("a"), change.toVariant()}, {QStringLiteral("b"), sums.value(i, QStringLiteral("账户"))}});
    }
}

// ---- Audit rows -------------------------------------------------------------------

void LedgerService::saveAudit(const QString &no, const QString &note, const QVariant &bizTime, int code, int operatorId,
                              const Money &amount)
{
    const DbParamList params = {{QStringLiteral("a"), no},
                                {QStringLiteral("b"), code},
                                {QStringLiteral("c"), isoDateParam(bizTime)},
                                {QStringLiteral("d"), note},
                                {QStringLiteral("e"), amount.toVariant()},
                                {QStringLiteral("f"), operatorId},
                                {QStringLiteral("i"), session().gShopId}};
    // Keeps to one audit row per number: an existing row is changed, and a new one is made only
    // when there is none.
    const bool exists =
        !m_db.select(QStringLiteral("select 单号 from 财_审核 where 单号=:a limit 1"), {{QStringLiteral("a"), no}}).isEmpty();
    if (exists) {
        // 审核, 审核人 and shopid stay: an audited document stays audited.
        m_db.exec(QStringLiteral("update 财_审核 set 业务编号=:b,业务时间=:c,说明=:d,金额=:e,操作员=:f where 单号=:a"), params);
    } else {
        // 审核 is not named, so a new row starts with the column default, and it belongs to the
        // session's shop.
        m_db.exec(QStringLiteral("insert into 财_审核(单号,业务编号,业务时间,说明,金额,操作员,shopid)values(:a,:b,:c,:d,:e,:f,:i)"),
                  params);
    }
}

// CheckAudited treats a number without an audit row as audited, so deleting the row of a document
// that stays would block its later changes.
void LedgerService::removeAudit(const QString &no)
{
    m_db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
}

// Inserts without checking for an existing row; saveAudit is the one to call when a document may
// be saved again. A missing shopId leaves the column default instead of taking the session's shop.
void LedgerService::addAudit(const QString &no, const QString &note, const QVariant &bizTime, int code, int operatorId,
                             const Money &amount, std::optional<int> shopId)
{
    DbParamList params = {{QStringLiteral("a"), no},
                          {QStringLiteral("b"), code},
                          {QStringLiteral("c"), isoDateParam(bizTime)},
                          {QStringLiteral("d"), note},
                          {QStringLiteral("e"), amount.toVariant()},
                          {QStringLiteral("f"), operatorId}};
    if (shopId) {
        params.append({QStringLiteral("g"), *shopId});
        m_db.exec(QStringLiteral("insert into 财_审核(单号,业务编号,业务时间,说明,金额,操作员,shopid)values(:a,:b,:c,:d,:e,:f,:g)"),
                  params);
    } else {
        m_db.exec(QStringLiteral("insert into 财_审核(单号,业务编号,业务时间,说明,金额,操作员)values(:a,:b,:c,:d,:e,:f)"), params);
    }
}

// ---- Statement entries and prepayments ----------------------------------------------

void LedgerService::addStatementEntry(int customerId, const QString &no, const QVariant &bizDate, int code,
                                      const Money &amount, const QString &note, std::optional<int> shopId)
{
    DbParamList params = {{QStringLiteral("a"), customerId},
                          {QStringLiteral("b"), no},
                          {QStringLiteral("c"), isoDateParam(bizDate)},
                          {QStringLiteral("d"), code},
                          {QStringLiteral("e"), amount.toVariant()},
                          {QStringLiteral("f"), note}};
    // The shop column is named only when a shop is given, otherwise its default applies. The
    // amount goes to 借出金额 in either case.
    if (shopId) {
        params.append({QStringLiteral("g"), *shopId});
        m_db.exec(QStringLiteral("insert into 财_客户对账表(客户编号,单号,业务日期,业务编号,借出金额,备注,shopid)"
                                 "values(:a,:b,:c,:d,:e,:f,:g)"),
                  params);
        return;
    }
    m_db.exec(QStringLiteral("insert into 财_客户对账表(客户编号,单号,业务日期,业务编号,借出金额,备注)values(:a,:b,:c,:d,:e,:f)"),
              params);
}

void LedgerService::removeStatementEntries(const QString &no)
{
    m_db.exec(QStringLiteral("delete from 财_客户对账表 where 单号=:a"), {{QStringLiteral("a"), no}});
}

// Changes customer and date in the statement and in the open bill together, so the two do not name
// different partners. Amounts, settled sums and the due date stay, and so does the supplier column
// 单位编号1.
void LedgerService::movePartner(const QString &no, int customerId, const QVariant &bizDate)
{
    const DbParamList params = {{QStringLiteral("a"), no},
                                {QStringLiteral("b"), customerId},
                                {QStringLiteral("c"), isoDateParam(bizDate)}};
    m_db.exec(QStringLiteral("update 财_客户对账表 set 客户编号=:b,业务日期=:c where 单号=:a"), params);
    m_db.exec(QStringLiteral("update 财_借贷表 set 业务日期=:c,单位编号=:b where 单号=:a"), params);
}

// Adds the row only; the balance kept on the customer, 预付款, moves through movePrepaidBalance and
// must be changed by the same amount. prepaidBalance sums the rows whatever their kind, so a row
// that uses up prepaid money needs a negative amount.
void LedgerService::addPrepaidRow(int customerId, const QString &no, const QVariant &entryDate, const QVariant &bizDate,
                                  const Money &amount, int handlerId, int operatorId, int account, const QString &note,
                                  int kind, std::optional<int> shopId)
{
    DbParamList params = {{QStringLiteral("a"), customerId},
                          {QStringLiteral("b"), no},
                          {QStringLiteral("c"), isoDateParam(entryDate)},
                          {QStringLiteral("d"), isoDateParam(bizDate)},
                          {QStringLiteral("e"), amount.toVariant()},
                          {QStringLiteral("f"), handlerId},
                          {QStringLiteral("g"), operatorId},
                          {QStringLiteral("h"), account},
                          {QStringLiteral("i"), note},
                          {QStringLiteral("j"), kind}};
    if (shopId) {
        params.append({QStringLiteral("k"), *shopId});
        m_db.exec(QStringLiteral("insert into 财_客户预收(客户编号,单号,输入日期,预收日期,预收金额,经手人员,录入人员,转入账户,备注,类别,"
                                 "shopid)values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)"),
                  params);
        return;
    }
    m_db.exec(QStringLiteral("insert into 财_客户预收(客户编号,单号,输入日期,预收日期,预收金额,经手人员,录入人员,转入账户,备注,类别)"
                             "values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j)"),
              params);
}

// Customer, kind and shop of the row stay as they were. A changed amount does not reach the
// customer's 预付款, so the caller has to move the difference: from 100 to 130 is a change of 30.
void LedgerService::changePrepaidRow(const QString &no, const QVariant &entryDate, const QVariant &bizDate,
                                     const Money &amount, int handlerId, int operatorId, int account, const QString &note)
{
    m_db.exec(QStringLiteral("update 财_客户预收 set 输入日期=:c,预收日期=:d,预收金额=:e,经手人员=:f,录入人员=:g,转入账户=:h,备注=:i "
                             "where 单号=:b"),
              {{QStringLiteral("b"), no},
               {QStringLiteral("c"), isoDateParam(entryDate)},
               {QStringLiteral("d"), isoDateParam(bizDate)},
               {QStringLiteral("e"), amount.toVariant()},
               {QStringLiteral("f"), handlerId},
               {QStringLiteral("g"), operatorId},
               {QStringLiteral("h"), account},
               {QStringLiteral("i"), note}});
}

// The customer's 预付款 is not touched, so what the rows had added must be taken back separately,
// with the amounts known before this delete.
void LedgerService::removePrepaidRows(const QString &no)
{
    m_db.exec(QStringLiteral("delete from 财_客户预收 where 单号=:a"), {{QStringLiteral("a"), no}});
}

// Reads the balance while locking the customer's row, so that inside a transaction a check made on
// it still holds when movePrepaidBalance follows. An empty result means there is no such customer,
// which is different from a balance of zero.
std::optional<Money> LedgerService::lockedPrepaidBalance(int customerId)
{
    const DbRows r = selectForUpdate(m_db, QStringLiteral("select 预付款 from Quenda_客户资料 where 编号=:a"),
                                     {{QStringLiteral("a"), customerId}});
    if (r.isEmpty())
        return std::nullopt;
    return Money::fromVariant(r.value(0, QStringLiteral("预付款")));
}

// Adds a signed change to whatever is stored, a negative one to use prepaid money. There is no
// lower limit here; a caller that must not go below zero checks lockedPrepaidBalance first.
void LedgerService::movePrepaidBalance(int customerId, const Money &change)
{
    m_db.exec(QStringLiteral("update Quenda_客户资料 set 预付款=round(coalesce(预付款,0)+:b,4) where 编号=:a"),
              {{QStringLiteral("a"), customerId}, {QStringLiteral("b"), change.toVariant()}});
}

// Works the balance out from the prepayment rows instead of reading the stored 预付款, and takes no
// lock. It agrees with the stored figure only while rows and balance are changed together.
Money LedgerService::prepaidBalance(int customerId)
{
    return Money::fromVariant(
        m_db.scalar(QStringLiteral("select sum(预收金额) as ss from 财_客户预收 where 客户编号=:a"), {{QStringLiteral("a"), customerId}}));
}

}  // namespace tavk
