// The POS front desk's sale, without widgets: the bill (销售POS主表 with its
// lines in 销售POS明细, P numbers), the goods out of the POS warehouse
// through the stock-posting service, the money (a cash-flow row into the POS
// account, or the member's prepaid balance lowered with a statement entry),
// the customer's running points (POS积分表), the member's points ledger row
// with the member's totals, and the operation log's line.
//
// A sale is ONE transaction on the given connection: nothing of it stays
// when any step fails. What decides it runs again inside, after locking
// what it reads: the stock under the stock rows' locks (when negative stock
// is not allowed), the prepaid balance under the customer row's lock, the
// number drawn under its lock. A refusal is thrown as PosSaleRefused (a
// DbError with the cashier's text), after which nothing is written.
//
// The arithmetic of the desk (line subtotals, the amount due, change, the
// payment's checks) is pure and shared by the screen and the writer.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace tavk {

class PosSaleRefused : public DbError {
public:
    explicit PosSaleRefused(const QString &message) : DbError(message) {}
};

// One cart line. unitId is the product's default unit (barcode entry) or
// 0 (mnemonic entry: the main unit).
struct PosLine {
    int productId = 0;
    int unitId = 0;
    Money quantity;
    Money price;
    Money cost;  // 进价: the product's 平均价
};

enum class PosPayment { Cash, Prepaid };

struct PosSale {
    QString no;             // the proposed P number shown on the screen
    int customerId = 0;     // the member, or the desk's default customer
    QString customerName;   // 款项说明 of the cash-flow row
    int memberCard = 0;     // 0: no member card entered
    int warehouseId = 0;    // gPosWarehouseId
    int accountId = 0;      // gPosAccountId
    bool noRounding = false;  // gPosNoRounding ≠ 0: subtotals keep their cents
    PosPayment payment = PosPayment::Cash;
    Money received;         // cash handed over (cash payment)
    QDateTime saleTime;     // 销售日期
    QVector<PosLine> lines;
};

// 小计 of a line: 数量 × 商品价格, to whole yuan (halves away from zero)
// unless the desk keeps the cents.
Money posLineSubtotal(const Money &quantity, const Money &price, bool noRounding);
// The amount due: the sum of the lines' subtotals.
Money posAmountDue(const QVector<PosLine> &lines, bool noRounding);
// 找零: received − due.
inline Money posChange(const Money &received, const Money &due) { return received - due; }

// The refusal of a payment before anything is written, empty when it may
// go on. balance is the customer's 预付款 (none: no such customer); it is
// read only for a prepaid payment.
QString posPaymentRefusal(PosPayment payment, const Money &due, int lineCount, const Money &received,
                          const std::optional<Money> &balance, const QString &customerName);
// The texts the desk shows.
QString posZeroAmountText();
QString posCashShortText();
QString posNoPrepaidCustomerText();
QString posPrepaidShortText(const QString &customerName, const Money &balance);
QString posStockShortTail();

class PosSaleWriter {
public:
    explicit PosSaleWriter(Db &db) : m_db(db) {}

    // Saves the sale and returns its number (the proposed one while free,
    // else the next P number of the day and machine).
    QString save(const PosSale &sale);

    static QString logText(const QString &no) { return QStringLiteral("Pos销售单-") + no; }

private:
    Db &m_db;
};

}  // namespace tavk
