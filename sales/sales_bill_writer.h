// The writes of a sales-out bill (销售主表 / 销售明细), without widgets: the
// header and lines, the stock taken out of the bill's warehouse (商品流通表,
// 仓库库存 through the stock-posting service), the unaudited audit row and
// the open receivable (through LedgerService), the progress of the sales
// orders its lines deliver against, and the operation log's line. The
// sales bill screen gathers its input and calls save or remove; other
// ways of selling call the same.
//
// Every write is ONE transaction on the given connection (joining the
// caller's, when one is open). Whatever decides it runs again inside, after
// locking what it reads: the bill's header, audit and open rows (audited,
// paid, serials recorded), the number drawn under its lock, the stock
// under the stock rows' locks. A refusal is thrown as SalesBillRefused (a
// DbError with the operator's text), after which nothing is written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tavk {

// A save or delete the rules refuse; the text is the operator's.
class SalesBillRefused : public DbError {
public:
    explicit SalesBillRefused(const QString &message) : DbError(message) {}
};

// The header of a bill as the caller holds it. Texts that are null are
// stored as NULL (the column's default on a new bill).
struct SalesBillHeader {
    QString no;                    // 销售单号: a new bill's proposed number
    QVariant entryDate;            // 输入日期 (QDate, QDateTime or ISO text)
    QVariant saleDate;             // 销售日期
    int customerId = 0;            // 客户编号
    int warehouseId = 0;           // 销售仓库
    int billType = 0;              // 销售票据
    QString orderNo;               // 订单编号 ("-": none)
    int salespersonId = 0;         // 销售员
    QString issuedBy;              // 开单人员
    Money discountRate;            // 折扣比例, percent
    Money taxRate;                 // 税项比例, percent
    int paymentKind = 0;           // 收款方式
    int paymentDays = 0;           // 收款期限
    std::optional<Money> prepaid;  // 预付款
    int vipNo = 0;                 // 贵宾号
    QString contact;               // 联系人
    QString deliveryPhone;         // 送货电话
    QString deliveryAddress;       // 送货地址
    QString remark;                // 备注
    int shopId = 1;                // shopid
};

// One line, its quantity in the unit of unitId (0: the main unit).
struct SalesBillLine {
    int productId = 0;                  // 商品编号
    int unitId = 0;                     // 单位编号
    Money quantity;                     // 数量
    Money price;                        // 商品价格
    Money cost;                         // 进价
    QString remark;                     // 商品备注
    std::optional<Money> pieceSize;     // 件规格
    std::optional<Money> pieceQuantity; // 件数量
    QString pieceUnit;                  // 件单位
    QString orderReference;             // 客户订单号
};

// What the header stores of the lines.
struct SalesBillTotals {
    Money gross;     // 销售总额: Σ 数量 × 商品价格, to the cent
    Money discount;  // 折扣金额: the discount rate of gross, to the cent
    Money tax;       // 应交税金: the tax rate of what is left, to the cent
    Money net;       // 实收金额: gross − discount + tax, the amount due
    Money cost;      // 销售成本: Σ 数量 × 进价
};

class SalesBillWriter {
public:
    explicit SalesBillWriter(Db &db) : m_db(db) {}

    // The totals of a bill whose lines come to gross.
    static SalesBillTotals totalsOf(const Money &gross, const Money &discountRate, const Money &taxRate);
    static SalesBillTotals totalsOf(const SalesBillHeader &header, const QVector<SalesBillLine> &lines);

    // How many main units one unit of unitId holds (商品价格.比例; 1 for the
    // main unit and for a ratio that is missing or not above 0).
    static Money unitRatio(Db &db, int unitId);

    // The operation log's lines.
    static QString logText(bool adding, const QString &no);
    static QString deleteLogText(const QString &no);

    // Saves a new bill (savedNo empty: header.no is kept when still free,
    // else the next X number) or changes the saved bill savedNo (its
    // movements, lines and orders' progress taken back first; the header
    // names the session's operator and day as who changed it). Returns the
    // number stored. Without negative stock a line taking a product below
    // what the warehouse holds refuses the whole save.
    QString save(const SalesBillHeader &header, const QVector<SalesBillLine> &lines, const QString &savedNo = QString());

    // Deletes the bill with its movements, lines, audit row and open bill;
    // refused once audited, paid, or with serial numbers recorded.
    void remove(const QString &no);

private:
    void refuseUnlessChangeable(const QString &no, bool forDelete);

    Db &m_db;
};

}  // namespace tavk
