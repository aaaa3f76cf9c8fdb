// Stock posting: the one place that changes stock per warehouse (仓库库存)
// and the products' totals (商品资料.现有库存).
//
// A stock document's save writes one movement row into 商品流通表 per line
// and warehouse and moves the stock of that product and warehouse by
// +进数量 −出数量; taking the document back deletes its movement rows and
// undoes exactly what they added. So the stock of a product in a warehouse
// is always the sum of its movement rows, and the product's total the sum
// of its stock rows.
//
// Quantities are in the product's main unit. A document line counts in the
// unit of its 单位编号: callers convert with that 商品价格 row's 比例
// (main-unit quantity = 数量 × 比例) before they post.
//
// Every operation runs its statements in a Transaction scope on the given
// connection: inside the screen's transaction it simply joins it (nothing is
// begun or committed there), and called alone it is still all or nothing.
// Database errors are not caught.
#pragma once

#include "core/services/movement_kinds.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QMap>
#include <QVector>
#include <functional>

namespace tavk {

// One movement row: what one document line does to one warehouse.
struct StockMovement {
    QString no;           // 单号: the document
    int productId = 0;    // 商品编号
    int warehouseId = 0;  // 进出仓
    QVariant date;        // 日期: QDate, QDateTime or ISO text
    Money inQty;          // 进数量 (main unit)
    Money outQty;         // 出数量 (main unit)
    QString kind;         // 类型: one of core/movement_kinds.h
    Money price;          // 价格
};

// Adds delta (negative to take away) to the stock of the product in the
// warehouse, making the row when there is none, and brings the product's
// total into line. Stock may go below zero. False, and nothing written,
// when either id is 0. This is the primitive behind DataModule::AddStock and
// DataModule::SubtractStock; it writes no movement row, so documents post through
// postStockMovements instead.
bool adjustWarehouseStock(Db &db, int productId, int warehouseId, const Money &delta);

// Writes the movement rows and moves the stock of each product and
// warehouse by their +进数量 −出数量, then the totals of the products
// touched. Movements whose product or warehouse is 0 are left out whole
// (no row, no stock), as the stock primitive refuses them.
// purchasePrices (product → price) are stored as the products' 进价 and
// 平均价 by the same statement that sets their total, so a receipt's latest
// prices cost no statement of their own. Returns the products of
// purchasePrices that 商品资料 does not hold (the caller refuses the save).
QList<int> postStockMovements(Db &db, const QVector<StockMovement> &movements,
                        const QMap<int, Money> &purchasePrices = {});

// Deletes the movement rows of the document (of that kind only, when a kind
// is given) and takes back the stock they added. Returns how many rows went.
int reverseStockMovements(Db &db, const QString &no, const QString &kind = QString());
// The same for the movement rows that "select * from 商品流通表 <where>"
// lists: whereClause is the program's own "where ..." text (empty for every
// row) with its parameters. A row taken back by another connection at the
// same moment is taken back once only.
int reverseStockMovementsWhere(Db &db, const QString &whereClause, const DbParamList &params = {});

// Stock-taking: sets the stock of the product in the warehouse to the
// counted quantity through a movement row of the difference. The row
// records the count as a receipt of the counted quantity (进数量) against an
// issue of the stock booked until now (出数量), so its net is the gain or
// loss and the stock still equals its movement rows. Returns the difference
// (counted − booked). False ids write nothing and return 0.
Money postCountedStock(Db &db, const QString &no, int productId, int warehouseId, const Money &counted,
                       const QVariant &date, const Money &price, const QString &kind = movement::stockTaking());

// One counted product of a stock-taking sheet.
struct CountedStock {
    int productId = 0;
    Money counted;  // main unit
    Money price;    // 价格 of its movement row
};

// Stock-taking of a whole sheet in one warehouse: for each line, in order,
// one movement row of the counted quantity in against the stock booked at
// that moment out, and the stock set to the count. The stock rows of the
// sheet's products are made and locked first, in key order, before the
// booked figures are read, so a posting saved at the same moment lands
// wholly before (and is in the booked figure) or wholly after. A product
// standing twice is set to its last count. Returns the booked figure each
// line replaced (0 for lines of product 0, which write nothing).
QVector<Money> postCountedStockLines(Db &db, const QString &no, int warehouseId, const QVector<CountedStock> &lines,
                                     const QVariant &date, const QString &kind = movement::stockTaking());

// The stock of the product in the warehouse (0 when there is no row).
Money warehouseStock(Db &db, int productId, int warehouseId);

// A date as the writers store it in a date-time column: QDate → "yyyy-MM-dd",
// QDateTime → "yyyy-MM-dd HH:mm:ss", text the dataset layer reads as a date
// (ISO, with a blank or "T", or "/" between the parts) → the same forms;
// null or empty → NULL. Any other text is refused with DbError, so no
// unreadable date is ever stored.
QVariant isoDateParam(const QVariant &date);

// Makes the stock rows of these products and warehouses (0 where there was
// none) and holds them until the transaction ends, taken in key order as
// every posting takes them; returns their stock read after the locks are
// held. A check that reads a level to decide a save reads it here, so two
// workstations taking out the same stock at once decide one after the
// other. Keys with a 0 id are left out.
QMap<QPair<int, int>, Money> lockStockRows(Db &db, const QList<QPair<int, int>> &keys);

// A document that takes stock out posts through this when negative stock is
// not allowed: the rows it takes from are locked first (lockStockRows), the
// movements are posted as by postStockMovements, and the text returned
// names the first product and warehouse they left below zero and lower than
// before (stockBefore: its stock before the document, as the caller knew it
// before taking back the document's earlier movements, under the lock).
// Empty when all is well; the caller refuses the save, which rolls back.
// tail ends the text (the screen's own wording of the refusal; empty: the
// general one).
QString postStockMovementsWithinStock(Db &db, const QVector<StockMovement> &movements,
                                      const std::function<Money(int product, int warehouse)> &stockBefore,
                                      const QString &tail = QString());

}  // namespace tavk
