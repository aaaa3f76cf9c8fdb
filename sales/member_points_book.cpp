/*
 * Carries out a redemption or a manual change of points as one numbered row plus a ledger entry
 * that quotes this number. Both methods refuse bad input before the transaction opens, then lock
 * the card, write the log line and their own row, post to the ledger and commit. An exception on
 * the way skips the commit.
 */
#include "sales/member_points_book.h"

#include "core/services/member_points.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"

namespace tavk {

// Rounds to whole points after multiplying, not per piece: 0.33 pieces at 10 points is 3.3, so 3.
Money MemberPointsBook::pointsNeeded(const Money &quantity, int pointsPerPiece)
{
    return (quantity * pointsPerPiece).rounded(0);
}

QString MemberPointsBook::shortText(const Money &needed)
{
    return QStringLiteral("领取礼品需要积分【") + needed.toPlainString() +
           QStringLiteral("】,客户积分不够,请减少数量~!");
}

int MemberPointsBook::redeem(const MemberRedemption &r)
{
    if (r.card == 0)
        throw MemberPointsRefused(QStringLiteral("VIP卡号不能为零,请重新输入~!"));
    if (r.quantity.isZero() || r.quantity.isNegative())
        throw MemberPointsRefused(QStringLiteral("请输入换领量品数量~!"));
    const Session &s = session();
    // Worked out from the request alone, so it needs no lock; the points held do.
    const Money needed = pointsNeeded(r.quantity, r.pointsPerPiece);
    Transaction tr(m_db);
    // The points as they are once the card is ours: a redemption at
    // another desk is in them or waits for this one.
    lockMemberCard(m_db, r.card);
    const Money held = memberPointsOf(m_db, r.card);
    // Holding exactly the needed points is enough: 100 held covers 100 needed.
    if (held < needed)
        throw MemberPointsRefused(shortText(needed));
    writeOperationLog(m_db, QStringLiteral("会员换领礼品，VIP-No:") + QString::number(r.card));
    m_db.exec(QStringLiteral("insert into POS积分换领表 (VIP号,输入日期,单位,编号,数量,积分,操作员,仓库,原积分) "
                             "values (:a,:b,:c,:d,:e,:f,:g,:h,:i)"),
              {{QStringLiteral("a"), r.card},
               {QStringLiteral("b"), s.gTodayText},
               {QStringLiteral("c"), r.customerId},
               {QStringLiteral("d"), r.giftId},
               {QStringLiteral("e"), r.quantity.toVariant()},
               {QStringLiteral("f"), needed.toString(0).toInt()},
               {QStringLiteral("g"), s.gOperatorId},
               {QStringLiteral("h"), r.warehouseId},
               {QStringLiteral("i"), held.rounded(0).toString(0).toInt()}});
    // Read before addMemberPointsEntry, whose own insert could replace the last id.
    const int n = int(m_db.lastInsertId());
    // A redemption lowers the points, hence the minus; the row above keeps the amount positive,
    // with the points held before it in 原积分.
    addMemberPointsEntry(m_db, r.card, QStringLiteral("No:") + QString::number(n), QStringLiteral("积分换领"),
                         -needed, s.gTodayText);
    tr.commit();
    return n;
}

int MemberPointsBook::change(const MemberPointsChange &c)
{
    if (c.card == 0 || c.customerId == 0)
        throw MemberPointsRefused(QStringLiteral("请先选择需要变动积分的客户，请输入VIP号码~！~!"));
    if (c.kind != QStringLiteral("增加") && c.kind != QStringLiteral("减少"))
        throw MemberPointsRefused(QStringLiteral("积分变动类型不能为空，请重新选择~!"));
    if (c.points == 0)
        throw MemberPointsRefused(QStringLiteral("变动积分不能为零，请输入~!"));
    const Session &s = session();
    // The sign comes from kind alone: 50 or -50 with 减少 gives -50, and either with 增加 gives 50.
    const int signedPoints = c.kind == QStringLiteral("减少") ? -qAbs(c.points) : qAbs(c.points);
    Transaction tr(m_db);
    lockMemberCard(m_db, c.card);
    writeOperationLog(m_db, c.kind + QStringLiteral("会员积分，VIP-No:") + QString::number(c.card) +
                                QStringLiteral("-") + QString::number(qAbs(c.points)) + QStringLiteral("分"));
    m_db.exec(QStringLiteral("insert into POS积分变动表 (类型,说明,VIP,积分,日期,操作员,客户) values (:a,:b,:c,:d,:e,:f,:g)"),
              {{QStringLiteral("a"), c.kind},
               {QStringLiteral("b"), c.remark},
               {QStringLiteral("c"), c.card},
               {QStringLiteral("d"), signedPoints},
               {QStringLiteral("e"), s.gTodayText},
               {QStringLiteral("f"), s.gOperatorId},
               {QStringLiteral("g"), c.customerId}});
    const int n = int(m_db.lastInsertId());
    // The ledger gets the same signed number as the row, and the kind becomes part of its text,
    // such as 积分增加.
    addMemberPointsEntry(m_db, c.card, QStringLiteral("No:") + QString::number(n), QStringLiteral("积分") + c.kind,
                         Money(signedPoints), s.gTodayText);
    tr.commit();
    return n;
}

}  // namespace tavk
