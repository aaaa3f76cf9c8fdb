// The purchase receipt's writes, without widgets: the header (进货主表)
// and lines (进货明细), one stock movement per line ("采购进仓", in main
// units by the unit's 比例) with the products' latest purchase prices, the
// payable (财_借贷表, replaced on a change), the progress of the purchase
// orders the lines came from and the operation log's line. The receipt
// writes no audit row, so a change needs none.
//
// save and remove are each ONE transaction on the given connection
// (joining the caller's, when one is open). Inside it the receipt's header
// row and open bill are locked and checked again (another branch's, paid
// meanwhile, serials recorded under it before a delete), a new number is
// drawn under its lock, and goods taken back that have left the warehouse
// meanwhile are refused without negative stock. A refusal is thrown as
// PurchaseReceiptRefused with the operator's text; nothing is written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace tavk {

// A save or delete the rules refuse; the text is the operator's. line is
// the index of the receipt's line it names (a product the catalogue no
// longer holds), -1 when none.
class PurchaseReceiptRefused : public DbError {
public:
    explicit PurchaseReceiptRefused(const QString &message, int line = -1) : DbError(message), line(line) {}
    int line = -1;
};

// One line of the receipt, as entered.
struct PurchaseReceiptLine {
    int productId = 0;   // 商品编号
    int unitId = 0;      // 单位编号 (商品价格.编号); its 比例 converts to main units
    Money quantity;      // 数量, in the line's unit
    Money price;         // 商品价格, per the line's unit
    QString orderNo;     // 订单号: the purchase order it came from ("-" or null: none)
};

// The receipt as the operator entered it. Dates are QDate, QDateTime or
// ISO text, stored as given. A null text is stored as null.
struct PurchaseReceipt {
    QString no;                // 进货单号: proposed (new) or the one changed
    QVariant date;             // 进货日期
    QVariant enteredOn;        // 输入日期
    int supplierId = 0;        // 进货商编号
    int warehouseId = 0;       // 仓库编号
    int receiverId = 0;        // 收货人编号
    int billType = 0;          // 进货票据
    QString orderNo;           // 订单编号
    Money discountPercent;     // 折扣比例 (0..100)
    int paymentDays = 0;       // 付款期限
    QString remark;            // 进货备注
    QString clerk;             // 开单人员
    int shopId = 1;            // shopid
    QVector<PurchaseReceiptLine> lines;
};

// The receipt's amounts from its lines: the goods (Σ 数量 × 商品价格), the
// discount (its percentage of that), both to the cent, and the payable.
struct PurchaseReceiptTotals {
    Money goods;
    Money discount;
    Money payable;  // goods − discount: 进货金额 and 应付金额
};

// The operation log's lines ("%1" stands for the number).
inline const QString kPurchaseReceiptLogAdd = QStringLiteral("新增采购单-%1");
inline const QString kPurchaseReceiptLogModify = QStringLiteral("修改采购单-%1");
inline const QString kPurchaseReceiptLogDelete = QStringLiteral("删除采购单-%1");

class PurchaseReceiptWriter {
public:
    explicit PurchaseReceiptWriter(Db &db) : m_db(db) {}

    static PurchaseReceiptTotals totals(const QVector<PurchaseReceiptLine> &lines, const Money &discountPercent);

    // Stores the receipt. adding: a new receipt under receipt.no, or the
    // next free number when that was taken meanwhile; else the saved
    // receipt receipt.no is replaced (its lines, movements and payable
    // written again, its earlier orders brought up to date). Returns the
    // number stored.
    QString save(const PurchaseReceipt &receipt, bool adding);

    // Deletes the saved receipt with its lines, movements and payable, and
    // brings its orders up to date.
    void remove(const QString &no);

private:
    void refuseLockedChange(const QString &no, bool forDelete);

    Db &m_db;
};

}  // namespace tavk
