// Member points: the points ledger (Quenda_会员积分表, one row per POS sale,
// redemption or change by hand, keyed by the card number 贵宾号) and the
// two totals the screens read, the customer's 积分 and the card's row in
// Quenda_会员积分累计表. Both totals are the sum of the card's ledger 金额,
// always: every ledger row is written here and the totals follow in the same
// statement run, inside the writer's transaction.
//
// On PostgreSQL the card is locked (a transaction advisory lock) before its
// points are read or its ledger written, so two desks booking the same card
// at once run one after the other: the second reads the first's row, and a
// redemption decides on the points as they are. SQLite's write transaction
// already serialises.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

namespace tavk {

// Holds the card for the rest of the transaction (nothing outside one).
void lockMemberCard(Db &db, int card);

// The card's points: the sum of its ledger rows (0 when none).
Money memberPointsOf(Db &db, int card);

// Sets Quenda_客户资料.积分 of the card's customers and the card's row of
// Quenda_会员积分累计表 to the sum of its ledger rows. Card 0 (no member)
// has no totals.
void recomputeMemberPoints(Db &db, int card);

// Writes one ledger row (locking the card first) and brings the card's
// totals into line. Card 0 writes nothing.
void addMemberPointsEntry(Db &db, int card, const QString &no, const QString &settleNo, const Money &amount,
                          const QVariant &date);

}  // namespace tavk
