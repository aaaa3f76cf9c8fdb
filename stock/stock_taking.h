// Stock-taking without widgets: generating a sheet from a warehouse's
// stock, updating the stock from a sheet, and turning a data collector's
// file into a sheet. The screens only read boxes, ask and show answers.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include "core/services/ledger_codes.h"

namespace tavk {

// Who works and when: the operator's name for 开单人员 and the log, the
// machine for the number, the day and the log's time.
struct StockTakingActor {
    QString operatorName;
    int operatorId = 0;
    int machineNo = 0;
    QDate today;
    QDateTime now;
    int shopId = 1;  // the operator's branch (a collector sheet's)
};

// Which stock rows a generated sheet takes (the list "全部库存", "库存>0",
// "库存=0", "库存<0" in that order).
enum class StockFilter { All, Positive, Zero, Negative };

struct SheetRequest {
    int warehouseId = 0;
    QString category;  // contained in 类别; empty: every product
    StockFilter filter = StockFilter::All;
};

// The business code of a sheet's audit row (the audit guard needs one).
inline constexpr int kStockTakingAuditCode = ledger::audit::StockTaking;

// What the lines of a sheet add up to: how many, the sum of their counted
// 数量 and of their 差价 ((数量 − 现存数量) × 平均价, line by line).
struct SheetTotals {
    int lines = 0;
    Money quantity;
    Money difference;
};

// A new sheet: the header (盘点仓库, shopid of the warehouse, 更新 0), one
// line per stock row of the warehouse whose product is active, has a
// default unit and matches the category and the filter, counted as booked,
// in the order of 类别 and 品名; its audit row and log line. One
// transaction: a failure leaves nothing. Returns the number; `written`,
// when given, gets the totals of the lines as written (差价 0: every line
// is counted as booked), so the screen need not read them back.
QString generateStockTakingSheet(Db &main, const SheetRequest &request, const StockTakingActor &actor,
                                 SheetTotals *written = nullptr);

enum class SheetUpdate { Updated, AlreadyUpdated, NoLines, NotFound };

// Sets the warehouse's stock of every product on the sheet to its count
// through the stock posting (one movement row per line, dated moveDate),
// marks the sheet updated (更新, 盘点日期 = today, 开单人员) and logs it.
// A line whose booked stock moved since it was made (a sale meanwhile)
// keeps the figure the update replaced as its 现存数量, and 盈亏金额 follows.
// ONE transaction: the sheet's 更新 flag is claimed first by a conditional
// update, so of two workstations updating one sheet at once the second
// waits and then finds it updated; nothing else is written then.
SheetUpdate updateStockFromSheet(Db &main, const QString &no, const QVariant &moveDate, const StockTakingActor &actor);

// ---- The collector's file ("~"-separated, GBK, one scan per line).

struct CollectorScan {
    QString barcode;
    int count = 0;  // scans
};

struct CollectorParse {
    QVector<CollectorScan> scans;  // one per distinct barcode, in order of first scan
    QString error;                 // why the file was refused (then scans is empty)
};

// Reads the file's bytes: field 0 of every line is a barcode; a second
// field, where the collector wrote one, must be a number. Blank lines are
// no scans. A file with NUL bytes or text that is no GBK, or a line whose
// number is not one, is refused whole with the line named.
CollectorParse parseCollectorFile(const QByteArray &bytes);

// A prepared line of the collector sheet.
struct CollectorLine {
    QString barcode;
    int count = 0;
    int productId = 0;  // 0: no product has the barcode
    int unitId = 0;     // 0: the product has no unit row
    QString name;
    QString unit;
    Money cost;
    Money stock;        // booked in the warehouse
    bool valid() const { return productId != 0 && unitId != 0; }
};

// Looks each barcode up (active products first), reads the booked stock in
// the warehouse and makes a stock row of 0 for a recognised product that
// has none (as entering it by hand does). One transaction.
QVector<CollectorLine> prepareCollectorLines(Db &main, const QVector<CollectorScan> &scans, int warehouseId);

// Stores the valid lines as a new sheet (header with the operator's
// branch, 更新 0, 盈亏金额 0; audit row; no log line). One transaction.
QString generateCollectorSheet(Db &main, const QVector<CollectorLine> &lines, int warehouseId,
                               const StockTakingActor &actor);

}  // namespace tavk
