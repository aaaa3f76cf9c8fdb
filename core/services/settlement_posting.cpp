/*
 * Posts one receipt or payment that settles many bills, and takes it back again, each inside a
 * single Transaction. Posting fixes the number first, because the header, log, audit, cash and
 * line rows all carry it; a receipt paid from the prepaid balance then adds its offset rows.
 * Deletion finds those rows by the same number and gives the amounts back to the bills and the
 * prepaid balance before it removes the rows it read them from. Operator, shop, machine and
 * current day come from the session.
 */
#include "core/services/settlement_posting.h"
#include "core/services/operation_log.h"

#include "core/services/ledger_codes.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

namespace {

const QString kSettlementHeaderTable = QStringLiteral("财_结账主表");

// Looks at saved headers only, so the answer holds for the save only while the number lock is
// held.
bool settlementNumberTaken(Db &db, const QString &no)
{
    return !db.select(QStringLiteral("select 单号 from 财_结账主表 where 单号=:a"), {{QStringLiteral("a"), no}}).isEmpty();
}

// The prepaid offset of a receipt: the balance is read again under the
// customer's row lock, so two receipts can't spend one balance twice.
void postPrepaidOffset(LedgerService &ledger, const ManyBillSettlement &doc, const QString &no, const Money &total)
{
    const Session &s = session();
    Db &db = ledger.db();
    db.exec(QStringLiteral("update Quenda_客户资料 set 编号=编号 where 编号=:a"), {{QStringLiteral("a"), doc.partnerId}});
    // A balance equal to the total passes: 500 covers 500 but not 500.01. The throw leaves
    // postManyBillSettlement before its commit, so the rows written before this call don't stay
    // either.
    if (total > ledger.prepaidBalance(doc.partnerId))
        throw SettlementConflict(QStringLiteral("客户预付款不够抵扣收款金额，操作取消！"));
    ledger.addAudit(no, doc.partnerName + QStringLiteral(" 预付款抵扣"), doc.date, ledger::audit::PrepaidOffset, s.gOperatorId,
                    -total, std::nullopt);
    CashFlow cash;
    cash.no = no;
    cash.kind = QStringLiteral("抵扣预付款");
    cash.note = doc.partnerName;
    cash.bizDate = doc.date;
    cash.operatorName = s.gOperatorName;
    cash.category = ledger::cash::PrepaidOffset;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = doc.account;
    // The receipt's own cash row has already booked the same total as income on this account: for
    // 300, income 300 there and expense 300 here cancel out.
    cash.expense = total;
    ledger.addCashFlow(cash);
    const QDate today = s.gToday.isValid() ? s.gToday : doc.date;
    ledger.addPrepaidRow(doc.partnerId, no, today, doc.date, -total, doc.handlerId, s.gOperatorId, doc.account,
                         QStringLiteral("收款抵扣"), ledger::prepaid::ReceiptOffset);
    ledger.addStatementEntry(doc.partnerId, no, doc.date, ledger::statement::PrepaidOffset, total,
                             QStringLiteral("预收款付款"));
    // The customer's 预付款 is what the prepayment screen and the sales bill
    // read: it goes down with the rows.
    ledger.movePrepaidBalance(doc.partnerId, Money() - total);
}

}  // namespace

// Adds the amounts being settled now; a document without lines totals zero.
Money settlementTotal(const ManyBillSettlement &doc)
{
    Money total;
    for (const SettlementLine &l : doc.lines)
        total += l.amount;
    return total;
}

QString postManyBillSettlement(Db &db, const ManyBillSettlement &doc)
{
    const Session &s = session();
    const Money total = settlementTotal(doc);
    Transaction tx(db);
    LedgerService ledger(db);

    // Drawing the next number first takes the number lock: the check of
    // the proposed one then sees every number committed before it, and no
    // other workstation takes either until the commit.
    const QString next = nextDocumentNo(db, doc.receipt ? QStringLiteral("S") : QStringLiteral("F"),
                                        kSettlementHeaderTable, QStringLiteral("单号"),
                                        s.gToday.isValid() ? s.gToday : doc.date, s.gMachineNo);
    QString no = doc.no;
    // The proposed number is kept only if it is filled in and no saved header has it, so the
    // number returned can differ from doc.no.
    if (no.isEmpty() || settlementNumberTaken(db, no))
        no = next;

    SettlementHeader h;
    h.no = no;
    h.date = doc.date;
    h.entryDate = s.gToday.isValid() ? s.gToday : doc.date;
    h.partnerId = doc.partnerId;
    h.amount = total;
    h.method = doc.method;
    h.account = doc.account;
    h.remark = doc.remark;
    h.handlerId = doc.handlerId;
    h.enteredBy = s.gOperatorName;
    h.kind = doc.receipt ? ledger::settlement::CustomerReceipt : ledger::settlement::SupplierPayment;
    h.prepaid = doc.prepaidFlag;
    h.shopId = s.gShopId;
    ledger.addSettlement(h);

    writeOperationLog(db, (doc.receipt ? QStringLiteral("新增收款单据-") : QStringLiteral("新增付款单据-")) + no);
    if (doc.receipt)
        ledger.saveAudit(no, doc.partnerName + QStringLiteral(" 收款开单"), doc.date, ledger::audit::MoneyReceived,
                         s.gOperatorId, total);
    else
        ledger.saveAudit(no, doc.partnerName + QStringLiteral(" 付款开单"), doc.date, ledger::audit::MoneyPaid, s.gOperatorId,
                         -total);

    CashFlow cash;
    cash.no = no;
    cash.kind = doc.methodName + (doc.receipt ? QStringLiteral("-收款") : QStringLiteral("-付款"));
    cash.note = doc.partnerName;
    // This row is dated by the session's day and falls back to the document's date, while the
    // audit row keeps the document's date.
    cash.bizDate = s.gToday.isValid() ? s.gToday : doc.date;
    cash.operatorName = s.gOperatorName;
    cash.category = doc.receipt ? ledger::cash::SalesReceipt : ledger::cash::PurchasePayment;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    // Only one side is filled: a receipt of 300 is income 300, a payment of 300 is expense 300.
    // The audit row above shows the direction by sign instead, 300 or -300.
    cash.account = doc.account;
    (doc.receipt ? cash.income : cash.expense) = total;
    ledger.saveCashFlow(cash);

    QVector<SettlementLine> written;
    written.reserve(doc.lines.size());
    for (const SettlementLine &l : doc.lines) {
        if (l.amount.isZero())
            continue;
        // Must run before the line is stored: the line records the total and the earlier settled
        // amount returned here, not the figures loaded on the screen.
        const BillSettlement settled = ledger.settleBill(l.billNo, l.amount);
        written.append({l.billNo, settled.total, settled.before, l.amount});
        if (doc.receipt)
            ledger.settleByNumber(l.billNo, l.amount, settled.full);
    }
    ledger.addSettlementLines(no, written);

    // Payments ignore offsetPrepaid even when it is set.
    if (doc.receipt && doc.offsetPrepaid)
        postPrepaidOffset(ledger, doc, no, total);
    tx.commit();
    return no;
}

// The receipt flag only picks the log text and one more table to clear; bills, cash rows and
// prepaid offset are found by number alone.
void deleteManyBillSettlement(Db &db, const QString &no, bool receipt)
{
    Transaction tx(db);
    LedgerService ledger(db);
    const DbParamList byNo = {{QStringLiteral("a"), no}};
    // The header goes first: a second workstation deleting the same
    // document waits for this one and then finds nothing to take back.
    if (db.exec(QStringLiteral("delete from 财_结账主表 where 单号=:a"), byNo) == 0)
        throw SettlementConflict(QStringLiteral("单据 %1 已不存在（可能已在其它电脑上删除），没有删除任何数据。").arg(no));
    // One row with a non-zero 审核 is enough to refuse. The header delete has already run by now, so
    // the header survives only because this throw skips the commit.
    if (!db.select(QStringLiteral("select 单号 from 财_审核 where 单号=:a and 审核<>0 limit 1"), byNo).isEmpty())
        throw SettlementConflict(QStringLiteral("业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!"));
    writeOperationLog(db, (receipt ? QStringLiteral("删除收款单据-") : QStringLiteral("删除付款单据-")) + no);

    // Read before the loop at the end clears 财_结算明细, since these stored amounts decide how much
    // each bill gets back.
    const DbRows lines = db.select(QStringLiteral("select 单据号,本次款项 from 财_结算明细 where 单号=:a"), byNo);
    for (int i = 0; i < lines.size(); ++i) {
        const QString bill = lines.value(i, QStringLiteral("单据号")).toString();
        const Money amount = Money::fromVariant(lines.value(i, QStringLiteral("本次款项")));
        ledger.reverseBill(bill, amount);
        ledger.reverseByNumber(bill, amount);
    }
    ledger.removeCashFlow(no);
    // A prepaid offset gives the customer's balance back.
    const DbRows offsets = db.select(QStringLiteral("select 客户编号, sum(预收金额) as 抵扣 from 财_客户预收 where 单号=:a "
                                                    "and 类别=:b group by 客户编号"),
                                     {{QStringLiteral("a"), no}, {QStringLiteral("b"), ledger::prepaid::ReceiptOffset}});
    // Offset rows are stored negative, so the sum is negated: a receipt that used 300 has -300
    // here and moves the balance by +300. Without an offset there are no rows and nothing moves.
    for (int i = 0; i < offsets.size(); ++i)
        ledger.movePrepaidBalance(offsets.value(i, QStringLiteral("客户编号")).toInt(),
                                  Money() - Money::fromVariant(offsets.value(i, QStringLiteral("抵扣"))));
    QStringList tables = {QStringLiteral("财_结算明细"), QStringLiteral("财_审核"),
                          QStringLiteral("财_客户对账表"), QStringLiteral("财_客户预收")};
    if (receipt)
        tables << QStringLiteral("Quenda_业务员业绩表");
    // A table name can't be a bound parameter, so the fixed names from the list are joined into
    // the text and only the number is bound.
    for (const QString &t : tables)
        db.exec(QStringLiteral("delete from ") + t + QStringLiteral(" where 单号=:a"), byNo);
    tx.commit();
}

}  // namespace tavk
