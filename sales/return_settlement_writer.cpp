/*
 * Posts a return settlement and takes one back. postReturnSettlement draws the number, then writes
 * header, log line, audit row, cash-flow row and settled bills through one LedgerService under a
 * single Transaction, so a bill that can't cover its amount also undoes the rows written before
 * it. deleteReturnSettlement checks first, gives the amounts back to the bills and then removes
 * the rows kept under the settlement's number.
 */
#include "sales/return_settlement_writer.h"

#include "core/services/document_guards.h"
#include "core/services/ledger_codes.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

// The header, audit and cash-flow amounts all come from this one sum. Lines with amount 0 add
// nothing, so it equals the sum of the lines that get written.
Money returnSettlementTotal(const ReturnSettlement &doc)
{
    Money total;
    for (const SettlementLine &l : doc.lines)
        total += l.amount;
    return total;
}

DbRows openReturnBills(Db &db, bool purchase, int partnerId)
{
    return db.select(purchase ? QStringLiteral("select * from 财_借贷表 where 结算=0 and 单位编号1=:a and 类别='借' "
                                               "order by 业务日期,自动编号")
                              : QStringLiteral("select * from 财_借贷表 where 单位编号=:a and 结算=0 and 类别='贷' "
                                               "order by 业务日期,自动编号"),
                     {{QStringLiteral("a"), partnerId}});
}

QString postReturnSettlement(Db &db, const ReturnSettlement &doc)
{
    const Session &s = session();
    const Money total = returnSettlementTotal(doc);
    // The session's working day, or the clock's day when the session has no valid one. It dates
    // the number, the entry and the cash flow, while doc.date goes into the header and the audit
    // row.
    const QDate today = s.gToday.isValid() ? s.gToday : desktop().clock().today();
    Transaction tx(db);
    LedgerService ledger(db);

    // The next number first (the number lock), then the proposed one.
    const QString next = nextDocumentNo(db, doc.purchase ? QStringLiteral("S") : QStringLiteral("F"),
                                        QStringLiteral("财_结账主表"), QStringLiteral("单号"), today, s.gMachineNo);
    QString no = doc.no;
    if (no.isEmpty() ||
        !db.select(QStringLiteral("select 单号 from 财_结账主表 where 单号=:a"), {{QStringLiteral("a"), no}}).isEmpty())
        no = next;

    SettlementHeader h;
    h.no = no;
    h.date = doc.date;
    h.entryDate = today;
    h.partnerId = doc.partnerId;
    h.amount = total;
    h.method = doc.method;
    h.account = doc.account;
    h.remark = doc.remark;
    h.handlerId = doc.handlerId;
    h.enteredBy = s.gOperatorName;
    h.kind = doc.purchase ? ledger::settlement::SupplierRefund : ledger::settlement::CustomerRefund;
    h.prepaid = 0;
    h.shopId = s.gShopId;
    ledger.addSettlement(h);
    writeOperationLog(db, (doc.purchase ? QStringLiteral("新增收款单据-") : QStringLiteral("新增退货付款单据-")) + no);

    // The audit row carries the direction in its sign: 150 received is saved as 150, 150 paid back
    // as -150. The cash-flow row below keeps the amount unsigned and picks income or expense
    // instead.
    if (doc.purchase)
        ledger.saveAudit(no, doc.partnerName + QStringLiteral(" 退货收款"), doc.date, ledger::audit::MoneyReceived,
                         s.gOperatorId, total);
    else
        ledger.saveAudit(no, doc.partnerName + QStringLiteral(" 退货付款开单"), doc.date, ledger::audit::MoneyPaid,
                         s.gOperatorId, Money() - total);

    CashFlow cash;
    cash.no = no;
    cash.kind = doc.purchase ? QStringLiteral("采购退货收款") : QStringLiteral("销售退货付款");
    cash.note = doc.partnerName;
    cash.bizDate = today;
    cash.operatorName = s.gOperatorName;
    cash.category = doc.purchase ? ledger::cash::PurchaseReturnReceipt : ledger::cash::SalesReturnPayment;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = doc.account;
    (doc.purchase ? cash.income : cash.expense) = total;
    ledger.saveCashFlow(cash);

    QVector<SettlementLine> written;
    for (const SettlementLine &l : doc.lines) {
        if (l.amount.isZero())
            continue;
        // Conditional: only while what is open covers the amount.
        const BillSettlement settled = ledger.settleBill(l.billNo, l.amount);
        written.append({l.billNo, settled.total, settled.before, l.amount});
    }
    ledger.addSettlementLines(no, written);
    tx.commit();
    return no;
}

void deleteReturnSettlement(Db &db, const QString &no, bool purchase)
{
    Transaction tx(db);
    LedgerService ledger(db);
    // Asked inside the transaction and before the first write, so a refused deletion leaves bills,
    // cash flow and log as they were.
    const QString refusal =
        lockedChangeRefusal(db, {QStringLiteral("财_结账主表"), QStringLiteral("单号"), no, session().gShopId, true});
    if (!refusal.isEmpty())
        throw SettlementConflict(refusal);
    const DbParamList byNo = {{QStringLiteral("a"), no}};
    writeOperationLog(db, (purchase ? QStringLiteral("删除退货收款单据-") : QStringLiteral("删除销售退货收款单据-")) + no);
    // Read before the deletes below, because these lines tell how much to take back from which
    // bill: a line of 80 lowers its bill's settled amount by 80.
    const DbRows lines = db.select(QStringLiteral("select 单据号,本次款项 from 财_结算明细 where 单号=:a"), byNo);
    for (int i = 0; i < lines.size(); ++i)
        ledger.reverseBill(lines.value(i, QStringLiteral("单据号")).toString(),
                           Money::fromVariant(lines.value(i, QStringLiteral("本次款项"))));
    ledger.removeCashFlow(no);
    ledger.removeAudit(no);
    db.exec(QStringLiteral("delete from 财_结算明细 where 单号=:a"), byNo);
    db.exec(QStringLiteral("delete from 财_结账主表 where 单号=:a"), byNo);
    tx.commit();
}

}  // namespace tavk
