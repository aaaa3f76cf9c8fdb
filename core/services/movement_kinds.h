// The kinds of stock movement (商品流通表.类型), in one place for every
// writer and reader. The stock movement ledger filters its rows by these
// texts, so a writer never spells one out by hand: a kind of its own would
// leave its rows out of every filtered view.
#pragma once

#include <QString>
#include <QStringList>

namespace tavk::movement {

inline QString posSale() { return QStringLiteral("pos销售"); }
inline QString salesOut() { return QStringLiteral("销售出仓"); }          // sales-out bill
inline QString salesReturn() { return QStringLiteral("销售退货"); }       // goods back from a customer
inline QString purchaseIn() { return QStringLiteral("采购进仓"); }        // purchase receipt
inline QString purchaseReturn() { return QStringLiteral("采购退货"); }    // goods back to a supplier
inline QString unpacking() { return QStringLiteral("商品拆零"); }
inline QString stockTaking() { return QStringLiteral("仓库盘点"); }       // the count against the booked stock
inline QString transferOut() { return QStringLiteral("仓库调出"); }       // transfer, leaving warehouse
inline QString transferIn() { return QStringLiteral("仓库调入"); }        // transfer, receiving warehouse
inline QString requisition() { return QStringLiteral("仓库领料"); }       // material issued to a department
inline QString materialReturn() { return QStringLiteral("仓库退料"); }    // material a department brings back
inline QString loss() { return QStringLiteral("产品报损"); }
inline QString overage() { return QStringLiteral("产品报溢"); }
inline QString warehousingIn() { return QStringLiteral("产品进仓"); }     // goods a department delivers
inline QString splitIn() { return QStringLiteral("拆分进仓"); }           // the parts a product splits into
inline QString splitOut() { return QStringLiteral("拆分出仓"); }          // the product split
inline QString assemblyIn() { return QStringLiteral("组合进仓"); }        // the assembled product
inline QString assemblyOut() { return QStringLiteral("组合出仓"); }       // its components
inline QString pointsRedemption() { return QStringLiteral("积分换领"); }
inline QString repairParts() { return QStringLiteral("维修用料"); }       // parts used on a repair job

// Every kind, in the order the stock movement ledger offers them.
inline QStringList all()
{
    return {posSale(),  salesOut(),    salesReturn(),   purchaseIn(),    purchaseReturn(), unpacking(), stockTaking(),
            transferOut(), transferIn(), requisition(), materialReturn(), loss(),         overage(),   warehousingIn(),
            splitIn(),  splitOut(),    assemblyIn(),    assemblyOut(),   pointsRedemption(), repairParts()};
}

}  // namespace tavk::movement
