// The member-points desk's writes, without widgets: redeeming points for a
// gift (POS积分换领表) and changing a member's points by hand
// (POS积分变动表). Each writes its own row and the member's ledger row
// (core/services/member_points.h, which keeps the member's totals equal to
// the ledger) in ONE transaction on the given connection, with the
// operation log's line.
//
// A redemption decides on the member's points inside the transaction,
// after the card is locked: two desks redeeming one card's points at once
// can't both spend them. A refusal is thrown as MemberPointsRefused (a
// DbError with the operator's text), after which nothing is written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QString>

namespace tavk {

class MemberPointsRefused : public DbError {
public:
    explicit MemberPointsRefused(const QString &message) : DbError(message) {}
};

struct MemberRedemption {
    int card = 0;            // the member's 卡号
    int customerId = 0;      // the member's 编号
    int giftId = 0;          // the gift's 商品编号
    Money quantity;          // pieces
    int pointsPerPiece = 0;  // from the gift catalogue
    int warehouseId = 0;     // gDefaultWarehouseId
};

struct MemberPointsChange {
    int card = 0;
    int customerId = 0;
    QString kind;  // "增加" or "减少"
    QString remark;
    int points = 0;  // as typed, without sign
};

class MemberPointsBook {
public:
    explicit MemberPointsBook(Db &db) : m_db(db) {}

    // Points a redemption of quantity pieces needs.
    static Money pointsNeeded(const Money &quantity, int pointsPerPiece);
    static QString shortText(const Money &needed);

    // Returns the redemption's number (POS积分换领表.单号).
    int redeem(const MemberRedemption &r);
    // Returns the change's number (POS积分变动表.编号).
    int change(const MemberPointsChange &c);

private:
    Db &m_db;
};

}  // namespace tavk
