/*
 * Stores, changes and deletes sales-out bills, each in a single transaction that also covers
 * stock, the open receivable, the audit row, the sales figures and the progress of sales orders. A
 * change first takes back what the stored bill did, while its old lines can still be read, and
 * then runs through the same steps as a new bill. The steps depend on their order: old levels are
 * read before stock is reversed, and figures are taken back before the lines go and added once the
 * new rows stand. A refusal is thrown as SalesBillRefused ahead of the commit, so nothing of the
 * attempt is committed.
 */
#include "sales/sales_bill_writer.h"
#include "core/services/operation_log.h"

#include "core/services/document_guards.h"
#include "core/services/document_posting.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/movement_kinds.h"
#include "core/services/sales_figures.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "sales/sales_order_progress.h"

namespace tavk {

namespace {

const QString kSalesBillTable = QStringLiteral("销售主表");
const QString kSalesBillNumber = QStringLiteral("销售单号");
const QString kSalesBillLines = QStringLiteral("销售明细");

// A text the caller left null is stored as NULL.
QVariant salesBillText(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }
// An amount that isn't given becomes NULL, which keeps it apart from a real zero.
QVariant salesBillAmount(const std::optional<Money> &m) { return m ? m->toVariant() : QVariant(); }

// The header's columns and values, the number and the totals included.
void salesBillHeaderRow(const SalesBillHeader &h, const QString &no, const SalesBillTotals &t, QStringList &names,
                        QVariantList &values)
{
    // One list serves both the insert and the update, so a column added here reaches both. An
    // update writes each of these columns, and a null text clears what was stored before.
    const QList<QPair<QString, QVariant>> row = {
        {kSalesBillNumber, no},
        {QStringLiteral("输入日期"), h.entryDate},
        {QStringLiteral("销售日期"), h.saleDate},
        {QStringLiteral("客户编号"), h.customerId},
        {QStringLiteral("销售仓库"), h.warehouseId},
        {QStringLiteral("销售票据"), h.billType},
        {QStringLiteral("订单编号"), salesBillText(h.orderNo)},
        {QStringLiteral("销售员"), h.salespersonId},
        {QStringLiteral("开单人员"), salesBillText(h.issuedBy)},
        {QStringLiteral("折扣比例"), h.discountRate.toVariant()},
        {QStringLiteral("税项比例"), h.taxRate.toVariant()},
        {QStringLiteral("销售总额"), t.gross.toVariant()},
        {QStringLiteral("折扣金额"), t.discount.toVariant()},
        {QStringLiteral("应交税金"), t.tax.toVariant()},
        {QStringLiteral("销售成本"), t.cost.toVariant()},
        {QStringLiteral("实收金额"), t.net.toVariant()},
        {QStringLiteral("收款方式"), h.paymentKind},
        {QStringLiteral("收款期限"), h.paymentDays},
        {QStringLiteral("预付款"), salesBillAmount(h.prepaid)},
        {QStringLiteral("贵宾号"), h.vipNo},
        {QStringLiteral("联系人"), salesBillText(h.contact)},
        {QStringLiteral("送货电话"), salesBillText(h.deliveryPhone)},
        {QStringLiteral("送货地址"), salesBillText(h.deliveryAddress)},
        {QStringLiteral("备注"), salesBillText(h.remark)},
        {QStringLiteral("shopid"), h.shopId}};
    for (const auto &c : row) {
        names << c.first;
        values << c.second;
    }
}

}  // namespace

// Each part is rounded to cents before the next is built on it, so the net always equals the
// stored parts added up. A gross of 200.00 with a discount of 20.00 is taxed on 180.00; a tax of
// 9.00 then makes a net of 189.00. The cost isn't set here.
SalesBillTotals SalesBillWriter::totalsOf(const Money &gross, const Money &discountRate, const Money &taxRate)
{
    SalesBillTotals t;
    t.gross = gross.rounded(2);
    t.discount = t.gross.percent(discountRate).rounded(2);
    t.tax = (t.gross - t.discount).percent(taxRate).rounded(2);
    t.net = t.gross - t.discount + t.tax;
    return t;
}

// The lines are summed unrounded and the sum is rounded once. Three lines of 0.333 make 0.999 and
// so 1.00, where rounding line by line would give 0.99. The cost keeps its unrounded sum.
SalesBillTotals SalesBillWriter::totalsOf(const SalesBillHeader &header, const QVector<SalesBillLine> &lines)
{
    Money gross, cost;
    for (const SalesBillLine &l : lines) {
        gross += l.quantity * l.price;
        cost += l.quantity * l.cost;
    }
    SalesBillTotals t = totalsOf(gross, header.discountRate, header.taxRate);
    t.cost = cost;
    return t;
}

Money SalesBillWriter::unitRatio(Db &db, int unitId)
{
    if (unitId == 0)
        return Money(1);
    const Money r =
        Money::fromVariant(db.scalar(QStringLiteral("select 比例 from 商品价格 where 编号=:a"), {{QStringLiteral("a"), unitId}}));
    // A ratio of zero or below counts as 1, so a bad unit row can neither cancel a stock movement
    // nor turn it round.
    return r.isZero() || r.isNegative() ? Money(1) : r;
}

QString SalesBillWriter::logText(bool adding, const QString &no)
{
    return (adding ? QStringLiteral("新增销售单-") : QStringLiteral("修改销售单-")) + no;
}

QString SalesBillWriter::deleteLogText(const QString &no) { return QStringLiteral("删除销售单-") + no; }

// Throws when the bill may not be changed. It must run inside the caller's transaction and before
// anything is taken back. The serial number guard is switched on for a delete only.
void SalesBillWriter::refuseUnlessChangeable(const QString &no, bool forDelete)
{
    DocumentChangeGuards g;
    g.headerTable = kSalesBillTable;
    g.numberColumn = kSalesBillNumber;
    g.no = no;
    g.shopId = session().gShopId;
    g.audited = true;
    g.settled = true;
    g.serials = forDelete;
    const QString refusal = lockedChangeRefusal(m_db, g);
    if (!refusal.isEmpty())
        throw SalesBillRefused(refusal);
}

// An empty savedNo adds a bill, any other changes the bill of that number. The caller must go on
// with the returned number: for a new bill it comes from freeDocumentNo and needn't be the one in
// the header.
QString SalesBillWriter::save(const SalesBillHeader &header, const QVector<SalesBillLine> &lines, const QString &savedNo)
{
    const Session &s = session();
    const bool adding = savedNo.isEmpty();
    Transaction tr(m_db);
    QString no = savedNo;
    if (adding)
        no = freeDocumentNo(m_db, QStringLiteral("X"), kSalesBillTable, kSalesBillNumber, header.no, s.gToday,
                            s.gMachineNo);
    else
        refuseUnlessChangeable(savedNo, false);
    // The log entry is written through the same connection inside the transaction, so a refused
    // save doesn't commit one.
    writeOperationLog(m_db, logText(adding, no));

    // A change takes back what the bill did before: its stock (the levels
    // before, read under the rows' locks, decide the stock check), its lines
    // and the orders they delivered against.
    QMap<QPair<int, int>, Money> stockBefore;
    QVector<IncomingStock> received;
    QStringList orders;
    if (!adding) {
        // The levels have to be read before the reversal. Afterwards the old bill's goods would
        // already be back in them.
        stockBefore = lockDocumentStock(m_db, savedNo);
        received = incomingStock(m_db, savedNo);
        reverseStockMovements(m_db, savedNo);
        orders = salesOrdersDeliveredBy(m_db, savedNo);
        // The figures and the order list are found by bill number alone, so both steps come before
        // the old lines are deleted.
        keepSalesFigures(m_db, savedNo, -1);
        m_db.exec(QStringLiteral("delete from 销售明细 where 单号=:a"), {{QStringLiteral("a"), savedNo}});
    }

    // The order must match the values put together for lineRows below.
    const QStringList lineColumns = {QStringLiteral("单号"),     QStringLiteral("商品编号"), QStringLiteral("单位编号"),
                                     QStringLiteral("数量"),     QStringLiteral("商品价格"), QStringLiteral("进价"),
                                     QStringLiteral("商品备注"), QStringLiteral("件规格"),   QStringLiteral("件数量"),
                                     QStringLiteral("件单位"),   QStringLiteral("客户订单号")};
    QVector<QVariantList> lineRows;
    lineRows.reserve(lines.size());
    for (const SalesBillLine &l : lines)
        lineRows << QVariantList{no,
                                 l.productId,
                                 l.unitId,
                                 l.quantity.toVariant(),
                                 l.price.toVariant(),
                                 l.cost.toVariant(),
                                 salesBillText(l.remark),
                                 salesBillAmount(l.pieceSize),
                                 salesBillAmount(l.pieceQuantity),
                                 salesBillText(l.pieceUnit),
                                 salesBillText(l.orderReference)};
    insertRowsLeavingNulls(m_db, kSalesBillLines, lineColumns, lineRows);

    SalesBillHeader h = header;
    // A change is signed with the current operator and today's date, whatever the header passed in
    // says; a new bill keeps the header's own values.
    if (!adding) {
        h.issuedBy = s.gOperatorName;
        h.entryDate = s.gTodayText;
    }
    // Totals are always worked out from the lines being written, so the stored header can't
    // disagree with them.
    const SalesBillTotals totals = totalsOf(h, lines);
    QStringList names;
    QVariantList values;
    salesBillHeaderRow(h, no, totals, names, values);
    if (adding) {
        insertRowsLeavingNulls(m_db, QStringLiteral("销售主表"), names, {values});
    } else {
        QStringList sets;
        DbParamList params;
        // Values are bound by position as p0, p1 and so on, giving 销售单号=:p0 first. The separate
        // key parameter picks the row; on a change the number is written back unchanged.
        for (int i = 0; i < names.size(); ++i) {
            const QString p = QStringLiteral("p%1").arg(i);
            sets << names[i] + QStringLiteral("=:") + p;
            params.append({p, values[i]});
        }
        params.append({QStringLiteral("key"), savedNo});
        m_db.exec(QStringLiteral("update 销售主表 set ") + sets.join(QLatin1Char(',')) +
                      QStringLiteral(" where 销售单号=:key"),
                  params);
    }
    keepSalesFigures(m_db, no, +1);

    // Stock out of the bill's warehouse, in main units.
    QVector<StockMovement> moves;
    // Quantities are converted here: 2 of a unit with ratio 12 go out as 24. The price is passed
    // on as it stands on the line. A returned, negative quantity stays an outgoing movement with a
    // negative amount.
    for (const SalesBillLine &l : lines)
        moves.append({no, l.productId, h.warehouseId, h.saleDate, Money(), l.quantity * unitRatio(m_db, l.unitId),
                      movement::salesOut(), l.price});
    if (s.gAllowNegativeStock != 0) {
        postStockMovements(m_db, moves);
    } else {
        // What the entry line saw is past; what counts is the stock now, read
        // under the rows' locks, so two bills taking the last units at once
        // can't both have them.
        const QString shortage = postStockMovementsWithinStock(
            m_db, moves,
            [&](int product, int warehouse) {
                // For stock the old bill touched, the level from before the reversal is used. If 5
                // were left after the old bill took 3, this answers 5, while the table by now
                // shows 8. A product or warehouse new to the bill is read directly.
                const auto it = stockBefore.constFind({product, warehouse});
                return it != stockBefore.constEnd() ? *it : warehouseStock(m_db, product, warehouse);
            },
            QStringLiteral("本仓库存不足，禁止出库，请先检查是否进仓~!如要负数库存出仓请设置系统基本参数"));
        if (!shortage.isEmpty())
            throw SalesBillRefused(shortage);
    }

    LedgerService ledger(m_db);
    ledger.saveAudit(no, QStringLiteral("商品销售开单"), h.saleDate, ledger::audit::SalesBill, s.gOperatorId, totals.net);
    OpenBill bill;
    bill.no = no;
    bill.side = QString::fromUtf8(ledger::kOwedToUs);
    bill.item = ledger::item::SalesBill;
    bill.bizDate = h.saleDate;
    bill.dueDate = s.gToday.addDays(s.gReceivableDays);
    bill.note = QStringLiteral("销售未收款项");
    // What the customer owes is the net, after discount and with tax, the same amount the audit
    // row gets.
    bill.amount = totals.net;
    bill.customerId = h.customerId;
    ledger.openBill(bill);

    // The orders the new lines deliver against, and those the old ones did,
    // are derived afresh.
    for (const QString &o : salesOrdersDeliveredBy(m_db, no))
        if (!orders.contains(o))
            orders << o;
    // Runs once the new lines are in place. If a bill moves from one order to another, the list
    // holds both, so the first loses the delivery and the second gains it.
    for (const QString &o : std::as_const(orders))
        refreshSalesOrderProgress(m_db, o);

    // Comes last because it judges the stock after the new movements. For a new bill the received
    // list is empty.
    const QString refusal = negativeStockRefusal(m_db, received, s.gAllowNegativeStock != 0);
    if (!refusal.isEmpty())
        throw SalesBillRefused(refusal);
    tr.commit();
    return no;
}

// Takes back the bill's effects and then deletes its rows, under the same guards as a change plus
// the one for serial numbers.
void SalesBillWriter::remove(const QString &no)
{
    const Session &s = session();
    Transaction tr(m_db);
    refuseUnlessChangeable(no, true);
    writeOperationLog(m_db, deleteLogText(no));
    // Read before the reversal, since the check at the end needs to know what the bill had brought
    // in.
    const QVector<IncomingStock> received = incomingStock(m_db, no);
    reverseStockMovements(m_db, no);
    LedgerService(m_db).removeBill(no);
    m_db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
    // The lines go first, so the orders they delivered against count them
    // no more.
    const QStringList orders = salesOrdersDeliveredBy(m_db, no);
    // Needs the lines and the header still in place, so it stands before both deletes.
    keepSalesFigures(m_db, no, -1);
    m_db.exec(QStringLiteral("delete from 销售明细 where 单号=:a"), {{QStringLiteral("a"), no}});
    for (const QString &o : orders)
        refreshSalesOrderProgress(m_db, o);
    m_db.exec(QStringLiteral("delete from 销售主表 where 销售单号=:a"), {{QStringLiteral("a"), no}});
    // Deleting a bill that took goods back removes them from stock again, which may leave too
    // little; the delete is then refused before the commit.
    const QString refusal = negativeStockRefusal(m_db, received, s.gAllowNegativeStock != 0);
    if (!refusal.isEmpty())
        throw SalesBillRefused(refusal);
    tr.commit();
}

}  // namespace tavk
