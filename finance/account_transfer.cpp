/*
 * Checks, saves and deletes transfers of money between two accounts. A transfer consists of a
 * document row, two cash-flow rows and an audit row, all under one number and written in one
 * transaction. checkTransfer judges the entry without the database. saveAccountTransfer then
 * inserts or updates the document row and has writeTransferRows build the others afresh. Changing
 * and deleting both go through refuseAuditedTransfer before they write anything.
 */
#include "finance/account_transfer.h"
#include "core/services/operation_log.h"

#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

namespace {

const char *const kTransferAuditNote = "银行转账业务";

// The session's business day, or the desktop clock's date while the session has no valid one.
QDate transferToday()
{
    const QDate today = session().gToday;
    return today.isValid() ? today : desktop().clock().today();
}

// Refuses a transfer that is audited (or has no unaudited audit row, as the
// screens' audit guard does), checked inside the writing transaction.
void refuseAuditedTransfer(Db &db, const QString &no)
{
    // Tested first, because a deleted transfer has no audit row either and would otherwise be
    // reported as audited.
    if (db.select(QStringLiteral("select 单号 from 财_转账业务 where 单号=:a"), {{QStringLiteral("a"), no}}).isEmpty())
        throw DbError(QStringLiteral("转账单 %1 已不存在（可能已在其它电脑上删除），数据没有改变。").arg(no));
    if (db.select(QStringLiteral("select 单号 from 财_审核 where 单号=:a and 审核=0 limit 1"), {{QStringLiteral("a"), no}})
            .isEmpty())
        throw DbError(QStringLiteral("业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!"));
}

// Only adds cash-flow rows, so on a change the caller must have removed the old pair. Example: 300
// from account 1 to account 2 gives an expense of 300 on 1 and an income of 300 on 2, which cancel
// out over both accounts.
void writeTransferRows(Db &db, LedgerService &ledger, const AccountTransfer &t, const QString &no)
{
    const Session &s = session();
    CashFlow out;
    out.no = no;
    out.category = ledger::cash::Transfer;
    out.bizDate = t.date;
    out.machineNo = s.gMachineNo;
    out.operatorId = s.gOperatorId;
    out.operatorName = s.gOperatorName;
    // Copied after the shared fields are set and before either side's own, so the expense set on
    // one row does not reach the other.
    CashFlow in = out;
    out.kind = QStringLiteral("转账转出");
    out.note = t.remark + QStringLiteral("转出金额");
    out.account = t.fromAccount;
    out.expense = t.amount;
    in.kind = QStringLiteral("转账转入");
    in.note = t.remark + QStringLiteral("转入金额");
    in.account = t.toAccount;
    in.income = t.amount;
    ledger.addCashFlow(out);
    ledger.addCashFlow(in);
    // The earlier audit row goes first, so saveAudit starts without one when a transfer is
    // changed.
    db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
    ledger.saveAudit(no, QString::fromUtf8(kTransferAuditNote), t.date, ledger::audit::Transfer, s.gOperatorId, t.amount);
}

}  // namespace

TransferRefusal checkTransfer(const QString &fromName, const QString &toName, bool dateEmpty, bool fromEmpty,
                              bool toEmpty, bool handlerEmpty, const QString &amountText)
{
    // Runs before the tests for empty boxes, so two empty names are refused here as the same
    // account.
    if (fromName == toName)
        return {QStringLiteral("转入账户和转出账户不能相同,请重新输入"), QStringLiteral("from")};
    if (dateEmpty)
        return {QStringLiteral("转账日期不能为空,请重新输入"), QStringLiteral("date")};
    if (fromEmpty)
        return {QStringLiteral("转出账户不能为空,请重新输入"), QStringLiteral("from")};
    if (toEmpty)
        return {QStringLiteral("转入账户不能为空,请重新输入"), QStringLiteral("to")};
    if (handlerEmpty)
        return {QStringLiteral("经手人不能为空,请重新输入"), QStringLiteral("handler")};
    if (amountText.trimmed().isEmpty())
        return {QStringLiteral("转账金额不能为空,请重新输入"), QStringLiteral("amount")};
    const std::optional<Money> amount = Money::parse(amountText.trimmed());
    // Text that is no number is refused here; below, zero passes and only amounts under it are
    // refused.
    if (!amount)
        return {QStringLiteral("转账金额输入有误,请重新输入"), QStringLiteral("amount")};
    // A negative amount would move the money the other way under the
    // named direction.
    if (amount->isNegative())
        return {QStringLiteral("转账金额不能小于0,请重新输入"), QStringLiteral("amount")};
    return {};
}

QString saveAccountTransfer(Db &db, const AccountTransfer &t)
{
    Transaction tx(db);
    LedgerService ledger(db);
    const Session &s = session();
    const QDate today = transferToday();
    QString no = t.no;
    // The values common to insert and update. The number is added in each branch, because a new
    // transfer has none yet, and the shop only for the insert, so an edit keeps the shop it was
    // entered in.
    const DbParamList values = {{QStringLiteral("b"), isoDateParam(t.date)},
                                {QStringLiteral("c"), t.fromAccount},
                                {QStringLiteral("d"), t.toAccount},
                                {QStringLiteral("e"), t.handlerId},
                                {QStringLiteral("f"), t.amount.toVariant()},
                                {QStringLiteral("g"), t.remark},
                                {QStringLiteral("h"), s.gOperatorName},
                                {QStringLiteral("i"), isoDateParam(today)}};
    if (no.isEmpty()) {
        // The number is drawn inside the transaction and from the business day, not from the
        // transfer date, which the operator may set differently.
        no = nextDocumentNo(db, QStringLiteral("Z"), QStringLiteral("财_转账业务"), QStringLiteral("单号"), today,
                            s.gMachineNo);
        DbParamList p = values;
        p.append({QStringLiteral("a"), no});
        p.append({QStringLiteral("j"), s.gShopId});
        db.exec(QStringLiteral("insert into 财_转账业务(单号,输入日期,转账日期,转出账户,转入账户,经手人,金额,备注,开单人员,shopid)"
                               "values(:a,:i,:b,:c,:d,:e,:f,:g,:h,:j)"),
                p);
        writeOperationLog(db, QStringLiteral("新增转账-") + no);
    } else {
        refuseAuditedTransfer(db, no);
        DbParamList p = values;
        p.append({QStringLiteral("a"), no});
        // An edit also replaces the input date and the operator's name with those of the current
        // session.
        db.exec(QStringLiteral("update 财_转账业务 set 输入日期=:i,转账日期=:b,转出账户=:c,转入账户=:d,经手人=:e,金额=:f,"
                               "备注=:g,开单人员=:h where 单号=:a"),
                p);
        writeOperationLog(db, QStringLiteral("修改转账-") + no);
        // writeTransferRows adds a new pair, so the old one has to go first: a transfer corrected
        // from 300 to 500 would otherwise count as 800.
        ledger.removeCashFlow(no);
    }
    writeTransferRows(db, ledger, t, no);
    tx.commit();
    // For a new transfer this is how the caller learns the number drawn above.
    return no;
}

void deleteAccountTransfer(Db &db, const QString &no)
{
    Transaction tx(db);
    refuseAuditedTransfer(db, no);
    LedgerService ledger(db);
    writeOperationLog(db, QStringLiteral("转账删除-单号：") + no);
    // Goes through the ledger service and not a plain delete, because that service moves the
    // accounts' 金额 along with their cash-flow rows.
    ledger.removeCashFlow(no);
    db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
    db.exec(QStringLiteral("delete from 财_转账业务 where 单号=:a"), {{QStringLiteral("a"), no}});
    // The log line and the removal of all the transfer's rows take effect together here; an
    // exception before this point keeps the transfer whole.
    tx.commit();
}

}  // namespace tavk
