/*
 * Turns a finished cart into a stored POS sale, with the pricing and payment checks that decide
 * whether it may be stored. The line subtotals add up to the amount due, and that one figure
 * drives the refusal check, the sale header, the member points and the cash or prepaid booking.
 * Saving runs in one transaction: payment check, bill number, header and lines, money, points,
 * stock, then the log entry. A refusal, whether over payment or stock, is thrown as PosSaleRefused
 * before the commit and carries the text for the cashier.
 */
#include "sales/pos_sale_writer.h"

#include "core/services/document_posting.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/member_points.h"
#include "core/services/movement_kinds.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "sales/sales_bill_writer.h"

namespace tavk {

// Rounds each line by itself, to whole yuan unless noRounding is set. 1.5 at 3.30 gives 4.95, so
// the line counts as 5, or as 4.95 with noRounding.
Money posLineSubtotal(const Money &quantity, const Money &price, bool noRounding)
{
    const Money exact = (quantity * price).rounded(4);
    return noRounding ? exact : exact.rounded(0);
}

// Sums lines that are already rounded, which can differ from rounding the total: three lines of
// 1.40 give 3, although 4.20 would round to 4. An empty cart gives zero.
Money posAmountDue(const QVector<PosLine> &lines, bool noRounding)
{
    Money due;
    for (const PosLine &l : lines)
        due += posLineSubtotal(l.quantity, l.price, noRounding);
    return due;
}

QString posZeroAmountText() { return QStringLiteral("收款金额不能为零，操作取消！"); }
QString posCashShortText() { return QStringLiteral("收款金额不能小于应收金额，操作取消！"); }
QString posNoPrepaidCustomerText()
{
    return QStringLiteral("没有此客户，不能在客户预付款结账，请重新输入会员号~！");
}
QString posPrepaidShortText(const QString &customerName, const Money &balance)
{
    return QStringLiteral("客户：") + customerName + QStringLiteral(" 预付款账户剩余金额-￥") + balance.toPlainString() +
           QStringLiteral("元,余额不足，请先充值~！");
}
QString posStockShortTail()
{
    return QStringLiteral("本仓库存不足，禁止出库，请先检查是否进仓~!如要负数库存出仓请设置系统基本参数");
}

// Returns an empty string when the payment may go ahead, otherwise the message to show. The amount
// due is tested first, so an empty cart gets the zero-amount text whatever the payment kind.
QString posPaymentRefusal(PosPayment payment, const Money &due, int lineCount, const Money &received,
                          const std::optional<Money> &balance, const QString &customerName)
{
    // A sale of nothing, or of gifts only, is not paid at the desk.
    if (lineCount == 0 || due.isZero() || due.isNegative())
        return posZeroAmountText();
    // Cash returns here, so balance may be left unset for it. Receiving exactly the amount due is
    // enough.
    if (payment == PosPayment::Cash)
        return received < due ? posCashShortText() : QString();
    // No balance at all means no such customer; a balance of zero goes on to the shortage text
    // instead.
    if (!balance)
        return posNoPrepaidCustomerText();
    if (due > *balance)
        return posPrepaidShortText(customerName, *balance);
    return {};
}

QString PosSaleWriter::save(const PosSale &sale)
{
    const Session &s = session();
    Transaction tr(m_db);
    LedgerService ledger(m_db);
    const Money due = posAmountDue(sale.lines, sale.noRounding);

    // The payment is decided again here: the balance under the customer
    // row's lock, so two desks can't spend one balance twice.
    std::optional<Money> balance;
    // The lock has to come before the refusal check and inside the transaction, since the
    // deduction further down relies on the balance checked here.
    if (sale.payment == PosPayment::Prepaid)
        balance = ledger.lockedPrepaidBalance(sale.customerId);
    const QString refusal =
        posPaymentRefusal(sale.payment, due, int(sale.lines.size()), sale.received, balance, sale.customerName);
    if (!refusal.isEmpty())
        throw PosSaleRefused(refusal);

    // From here on use the returned number, not sale.no: header, lines, bookings and stock
    // movements are tied together by it, and the caller gets it back.
    const QString no = freeDocumentNo(m_db, QStringLiteral("P"), QStringLiteral("销售POS主表"),
                                      QStringLiteral("销售单号"), sale.no, s.gToday, s.gMachineNo);
    const QString saleTime = sale.saleTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The amount due fills both the total and 实收金额; the cash handed over and the change are not
    // stored.
    insertRowsLeavingNulls(
        m_db, QStringLiteral("销售POS主表"),
        {QStringLiteral("销售单号"), QStringLiteral("输入日期"), QStringLiteral("销售日期"), QStringLiteral("客户编号"),
         QStringLiteral("销售仓库"), QStringLiteral("折扣金额"), QStringLiteral("销售总额"), QStringLiteral("收款员"),
         QStringLiteral("实收金额"), QStringLiteral("机号"), QStringLiteral("shopid")},
        {{no, s.gTodayText, saleTime, sale.customerId, sale.warehouseId, Money().toVariant(), due.toVariant(),
          s.gOperatorId, due.toVariant(), s.gMachineNo, s.gShopId}});

    addMemberPointsEntry(m_db, sale.memberCard, no, no, due, s.gTodayText);

    // Bill lines and stock movements are built in one pass, so each cart line yields exactly one
    // of both.
    QVector<QVariantList> lineRows;
    QVector<StockMovement> moves;
    lineRows.reserve(sale.lines.size());
    for (const PosLine &l : sale.lines) {
        // The amounts here keep four decimals even when the desk rounds to whole yuan, so their
        // sum can differ from the header total.
        lineRows << QVariantList{no,
                                 l.productId,
                                 l.unitId,
                                 l.quantity.toVariant(),
                                 l.price.toVariant(),
                                 l.cost.toVariant(),
                                 (l.quantity * l.price).rounded(4).toVariant(),
                                 (l.quantity * l.cost).rounded(4).toVariant()};
        // Stock moves in converted units: 2 of a unit with ratio 12 post 24, while the bill line
        // keeps 2.
        moves.append({no, l.productId, sale.warehouseId, saleTime, Money(),
                      l.quantity * SalesBillWriter::unitRatio(m_db, l.unitId), movement::posSale(), l.price});
    }
    insertRowsLeavingNulls(m_db, QStringLiteral("销售POS明细"),
                           {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("单位编号"),
                            QStringLiteral("数量"), QStringLiteral("商品价格"), QStringLiteral("进价"),
                            QStringLiteral("销售金额"), QStringLiteral("进货金额")},
                           lineRows);

    if (sale.payment == PosPayment::Cash) {
        CashFlow cash;
        cash.no = no;
        cash.kind = QStringLiteral("Pos销售收款");
        cash.note = sale.customerName;
        cash.bizDate = s.gTodayText;
        cash.operatorName = s.gOperatorName;
        cash.category = ledger::cash::PosSale;
        cash.machineNo = s.gMachineNo;
        cash.operatorId = s.gOperatorId;
        cash.account = sale.accountId;
        // Books the amount due, not sale.received: 100 handed over for a sale of 87 is income of
        // 87.
        cash.income = due;
        ledger.saveCashFlow(cash);
    } else {
        // The balance goes down by the amount due, while the statement entry takes the same amount
        // as a positive figure.
        ledger.movePrepaidBalance(sale.customerId, -due);
        ledger.addStatementEntry(sale.customerId, no, s.gToday, ledger::statement::PosMemberAccount, due,
                                 QStringLiteral("POS销售会员账户扣款"), s.gShopId);
    }

    // One point per yuan, for every customer, the desk's default one too.
    m_db.exec(QStringLiteral("insert into POS积分表 (客户编号,积分) values (:a,:b) "
                             "on conflict (客户编号) do update set 积分=round(POS积分表.积分+excluded.积分,4)"),
              {{QStringLiteral("a"), sale.customerId}, {QStringLiteral("b"), due.toVariant()}});

    // The goods leave the POS warehouse. What the cart saw is past: without
    // negative stock the levels read under the rows' locks decide.
    if (s.gAllowNegativeStock != 0) {
        postStockMovements(m_db, moves);
    } else {
        const QString shortage = postStockMovementsWithinStock(
            m_db, moves, [&](int product, int warehouse) { return warehouseStock(m_db, product, warehouse); },
            posStockShortTail());
        // Header, lines and money are already written at this point, so the shortage must leave by
        // exception, ahead of the commit.
        if (!shortage.isEmpty())
            throw PosSaleRefused(shortage);
    }

    writeOperationLog(m_db, logText(no));
    tr.commit();
    return no;
}

}  // namespace tavk
