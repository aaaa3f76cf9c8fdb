/*
 * Stores, replaces and deletes purchase receipts while keeping stock, the payable and purchase
 * order progress in step with the receipt's rows. A change is a take-back followed by a fresh
 * entry: the old movements and lines go, then the steps that serve a new receipt write the new
 * ones. Saving and deleting each commit as their last step, so a refusal thrown earlier leaves the
 * work uncommitted. The order of steps matters: incoming stock and order numbers are read before
 * the rows they come from disappear, and negative stock is checked once the postings are done.
 */
#include "stock/purchase_receipt_writer.h"

#include "core/services/document_guards.h"
#include "core/services/document_posting.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/movement_kinds.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "stock/purchase_order_progress.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace tavk {

namespace {

// The SQL texts further down spell these names out again, so renaming a table or column means
// changing both places.
const QString kReceiptTable = QStringLiteral("进货主表");
const QString kReceiptNumberColumn = QStringLiteral("进货单号");
const QString kReceiptLineTable = QStringLiteral("进货明细");

// A text as stored: null stays null (the column's default on insert).
QVariant receiptText(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

// Works on a copy, so the shared log constants keep their placeholder for the next call.
QString receiptLogText(const QString &text, const QString &no) { return QString(text).replace(QStringLiteral("%1"), no); }

// The orders the saved receipt's lines came from.
QSet<QString> receiptOrders(Db &db, const QString &no)
{
    // Numbers are trimmed here and in save, so the same order read from the database and taken
    // from an entered line falls together in one set entry. Lines without an order can add an
    // empty text or "-".
    QSet<QString> orders;
    const DbRows r = db.select(QStringLiteral("select distinct 订单号 from 进货明细 where 单号=:a"),
                               {{QStringLiteral("a"), no}});
    for (int i = 0; i < r.size(); ++i)
        orders.insert(r.value(i, QStringLiteral("订单号")).toString().trimmed());
    return orders;
}

}  // namespace

PurchaseReceiptTotals PurchaseReceiptWriter::totals(const QVector<PurchaseReceiptLine> &lines,
                                                    const Money &discountPercent)
{
    // The sum is rounded once, not line by line: three lines worth 0.333 each give 0.999 and so
    // 1.00, where rounding each line first would give 0.99.
    Money sum;
    for (const PurchaseReceiptLine &l : lines)
        sum += l.quantity * l.price;
    PurchaseReceiptTotals t;
    t.goods = sum.rounded(2);
    // The discount is taken from the already rounded goods, so the payable is an exact difference
    // of two cent amounts. Goods of 25.40 at 3 percent give 0.762, stored as 0.76, and leave 24.64
    // payable.
    t.discount = t.goods.percent(discountPercent).rounded(2);
    t.payable = t.goods - t.discount;
    return t;
}

void PurchaseReceiptWriter::refuseLockedChange(const QString &no, bool forDelete)
{
    // The receipt writes no audit row, so none is asked for; a paid
    // receipt, another branch's, or (before a delete) one with serials
    // recorded under it stays as it is.
    DocumentChangeGuards g;
    g.headerTable = kReceiptTable;
    g.numberColumn = kReceiptNumberColumn;
    g.no = no;
    // The branch compared is the session's, not the shopId carried by the receipt.
    g.shopId = session().gShopId;
    g.audited = false;
    g.settled = true;
    // Recorded serials block only a delete; a change passes this guard with serials present.
    g.serials = forDelete;
    if (const QString refusal = lockedChangeRefusal(m_db, g); !refusal.isEmpty())
        throw PurchaseReceiptRefused(refusal);
}

QString PurchaseReceiptWriter::save(const PurchaseReceipt &receipt, bool adding)
{
    const Session &s = session();
    Transaction tr(m_db);
    // The number may differ from receipt.no after the next step, so everything below must use this
    // variable; lines, movements, payable and log are tied together by it.
    QString no = receipt.no;
    if (adding) {
        // Another window or client may have stored the proposed number
        // meanwhile: the next free one, drawn under the number lock.
        no = freeDocumentNo(m_db, QStringLiteral("J"), kReceiptTable, kReceiptNumberColumn, no, s.gToday,
                             s.gMachineNo);
    } else {
        refuseLockedChange(no, false);
    }
    // Logged inside the transaction, so a save refused later leaves no log line behind.
    writeOperationLog(m_db,
                      receiptLogText(adding ? kPurchaseReceiptLogAdd : kPurchaseReceiptLogModify, no));

    // A change takes back what the saved receipt brought in, and its
    // earlier orders are brought up to date with the new lines.
    QVector<IncomingStock> received;
    // Collects the orders of the old lines and, further down, those of the new ones. If a change
    // moves a line from order A to order B, both are refreshed and A stops counting the goods.
    QSet<QString> orders;
    if (!adding) {
        // The lock comes before the reading, and the reading before the reversal: once the
        // movements are reversed, what the receipt had brought in could no longer be taken from
        // them. The orders are likewise read before their lines are deleted.
        lockDocumentStock(m_db, no);
        received = incomingStock(m_db, no);
        reverseStockMovements(m_db, no);
        orders = receiptOrders(m_db, no);
        m_db.exec(QStringLiteral("delete from 进货明细 where 单号=:a"), {{QStringLiteral("a"), no}});
    }

    const QStringList lineColumns = {QStringLiteral("单号"),     QStringLiteral("商品编号"), QStringLiteral("单位编号"),
                                     QStringLiteral("数量"),     QStringLiteral("商品价格"), QStringLiteral("订单号")};
    QVector<QVariantList> lineRows;
    lineRows.reserve(receipt.lines.size());
    for (const PurchaseReceiptLine &l : receipt.lines)
        lineRows << QVariantList{no, l.productId, l.unitId, l.quantity.toVariant(), l.price.toVariant(),
                                 receiptText(l.orderNo)};
    insertRowsLeavingNulls(m_db, kReceiptLineTable, lineColumns, lineRows);

    // A change is stamped with the day and the operator who made it.
    const PurchaseReceiptTotals t = totals(receipt.lines, receipt.discountPercent);
    // Names and values are matched by position, so a column added here needs its value at the same
    // place in headerValues.
    const QStringList headerColumns = {
        QStringLiteral("进货单号"), QStringLiteral("进货日期"), QStringLiteral("输入日期"), QStringLiteral("进货商编号"),
        QStringLiteral("仓库编号"), QStringLiteral("收货人编号"), QStringLiteral("进货票据"), QStringLiteral("订单编号"),
        QStringLiteral("折扣比例"), QStringLiteral("付款期限"), QStringLiteral("进货备注"), QStringLiteral("开单人员"),
        QStringLiteral("进货金额"), QStringLiteral("折扣金额"), QStringLiteral("应付金额"), QStringLiteral("shopid")};
    const QVariantList headerValues = {no,
                                       receipt.date,
                                       adding ? receipt.enteredOn : QVariant(s.gTodayText),
                                       receipt.supplierId,
                                       receipt.warehouseId,
                                       receipt.receiverId,
                                       receipt.billType,
                                       receiptText(receipt.orderNo),
                                       receipt.discountPercent.toVariant(),
                                       receipt.paymentDays,
                                       receiptText(receipt.remark),
                                       adding ? receiptText(receipt.clerk) : QVariant(s.gOperatorName),
                                       t.payable.toVariant(),
                                       t.discount.toVariant(),
                                       t.payable.toVariant(),
                                       receipt.shopId};
    if (adding) {
        insertRowsLeavingNulls(m_db, kReceiptTable, headerColumns, {headerValues});
    } else {
        // Builds one assignment per column, such as 进货单号=:p0,进货日期=:p1, with the values bound
        // rather than written into the text. A null text is therefore set to null here, where an
        // insert leaves the column to its default.
        QStringList sets;
        DbParamList params;
        for (int i = 0; i < headerColumns.size(); ++i) {
            const QString p = QStringLiteral("p%1").arg(i);
            sets << headerColumns[i] + QStringLiteral("=:") + p;
            params.append({p, headerValues[i]});
        }
        params.append({QStringLiteral("key"), no});
        m_db.exec(QStringLiteral("update 进货主表 set ") + sets.join(QLatin1Char(',')) +
                      QStringLiteral(" where 进货单号=:key"),
                  params);
    }

    // Stock counts in main units: a line in another unit counts by its 比例.
    QHash<int, Money> ratios;
    // One movement is made per line, even when several lines name the same product. Ratios are
    // looked up once per unit and reused.
    QVector<StockMovement> moves;
    for (const PurchaseReceiptLine &l : receipt.lines) {
        const int unit = l.unitId;
        if (unit != 0 && !ratios.contains(unit)) {
            const Money ratio = Money::fromVariant(
                m_db.scalar(QStringLiteral("select 比例 from 商品价格 where 编号=:a"), {{QStringLiteral("a"), unit}}));
            // A ratio of zero would make the line add no stock at all, so it counts as 1.
            ratios[unit] = ratio.isZero() ? Money(1) : ratio;
        }
        // Unit 0 means the quantity is already in main units. Three boxes with a ratio of 12 raise
        // the stock by 36, while 3 with unit 0 raise it by 3.
        const Money qty = l.quantity * (unit != 0 ? ratios[unit] : Money(1));
        moves.append({no, l.productId, receipt.warehouseId, receipt.date, qty, Money(), movement::purchaseIn(), l.price});
        orders.insert(l.orderNo.trimmed());
    }
    // The latest purchase price, written with the stock total; with several
    // lines of one product the last line's price stays.
    QMap<int, Money> prices;
    for (const PurchaseReceiptLine &l : receipt.lines)
        prices[l.productId] = l.price;
    // Returns the ids of products it could not find; any such id ends the save.
    const QList<int> missing = postStockMovements(m_db, moves, prices);
    if (!missing.isEmpty()) {
        // A product deleted since its line was entered.
        for (int r = 0; r < receipt.lines.size(); ++r) {
            // Only the first missing product is reported, at the first line that holds it. The
            // message counts lines from 1, while the exception carries the index from 0.
            if (receipt.lines[r].productId == missing.first())
                throw PurchaseReceiptRefused(QStringLiteral("第%1行的商品(编号%2)在商品资料中已不存在,请删除该行后再保存!")
                                                 .arg(r + 1)
                                                 .arg(missing.first()),
                                             r);
        }
    }
    // The payable, replacing the receipt's earlier one.
    OpenBill bill;
    bill.no = no;
    bill.side = QString::fromUtf8(ledger::kOwedByUs);
    bill.item = ledger::item::PurchaseReceipt;
    bill.bizDate = receipt.date;
    // The due date runs from the session's day by the session's number of days; the receipt's
    // paymentDays goes into the header only.
    bill.dueDate = s.gToday.addDays(s.gPayableDays);
    bill.note = QStringLiteral("采购未付款项");
    bill.amount = t.payable;
    bill.supplierId = receipt.supplierId;
    LedgerService(m_db).openBill(bill);
    for (const QString &o : std::as_const(orders))
        refreshPurchaseOrderProgress(m_db, o);

    // Checked last, when the old goods are out and the new ones in. If 10 were received and 8 have
    // left, a change to 9 still covers them, but a change to 5 leaves 3 short and is refused
    // unless negative stock is allowed. For a new receipt the list is empty.
    if (const QString refusal = negativeStockRefusal(m_db, received, s.gAllowNegativeStock != 0); !refusal.isEmpty())
        throw PurchaseReceiptRefused(refusal);
    tr.commit();
    return no;
}

void PurchaseReceiptWriter::remove(const QString &no)
{
    const Session &s = session();
    Transaction tr(m_db);
    // The guard runs before anything is touched, this time with the serial check switched on.
    refuseLockedChange(no, true);
    writeOperationLog(m_db, receiptLogText(kPurchaseReceiptLogDelete, no));
    // Must precede the reversal, because the final stock check needs to know what this receipt had
    // brought in.
    const QVector<IncomingStock> received = incomingStock(m_db, no);
    reverseStockMovements(m_db, no);
    LedgerService(m_db).removeBill(no);
    const DbParamList p = {{QStringLiteral("a"), no}};
    m_db.exec(QStringLiteral("delete from 财_审核 where 单号=:a"), p);
    // The lines go first, so the orders they came from count them no more.
    const QSet<QString> orders = receiptOrders(m_db, no);
    m_db.exec(QStringLiteral("delete from 进货明细 where 单号=:a"), p);
    for (const QString &o : orders)
        refreshPurchaseOrderProgress(m_db, o);
    m_db.exec(QStringLiteral("delete from 进货主表 where 进货单号=:a"), p);
    // Throwing here, before the commit, abandons the whole delete, including the rows removed
    // above.
    if (const QString refusal = negativeStockRefusal(m_db, received, s.gAllowNegativeStock != 0); !refusal.isEmpty())
        throw PurchaseReceiptRefused(refusal);
    tr.commit();
}

}  // namespace tavk
