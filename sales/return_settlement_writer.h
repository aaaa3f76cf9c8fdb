// Settlements of the open bills that returns leave behind, without
// widgets: money received from a supplier for purchase returns (S, 收付 2,
// bills "借" of 单位编号1) and money paid back to a customer for sales
// returns (F, 收付 3, bills "贷" of 单位编号). One settlement writes its
// header, one line per settled bill, the bills' settled amounts, an audit
// row, a cash-flow row and the log line, all through LedgerService in ONE
// transaction (joining the caller's). A bill that no longer has the amount
// open (another workstation settled it meanwhile) refuses the whole
// settlement with SettlementConflict.
#pragma once

#include "core/services/ledger_service.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace tavk {

struct ReturnSettlement {
    bool purchase = true;  // true: purchase-return receipt; false: sales-return payment
    QString no;            // proposed number
    QDate date;            // 日期
    int partnerId = 0;     // supplier or customer 编号
    QString partnerName;
    int method = 0;   // 方式
    int account = 0;  // 账户
    QString remark;
    int handlerId = 0;  // 经手人
    // One per candidate bill: number, amount, settled before, this amount
    // (0: not settled now, not written).
    QVector<SettlementLine> lines;
};

Money returnSettlementTotal(const ReturnSettlement &doc);

// The partner's open return bills, oldest first.
DbRows openReturnBills(Db &db, bool purchase, int partnerId);

// Writes the settlement; returns the number it was saved under (the
// proposed one, or the next free one when another workstation took it).
QString postReturnSettlement(Db &db, const ReturnSettlement &doc);

// Deletes it and lowers every bill it settled by its line (the bill
// reopens). Refuses (SettlementConflict) a settlement of another branch,
// an audited one and one that is gone.
void deleteReturnSettlement(Db &db, const QString &no, bool purchase);

}  // namespace tavk
