/*
 * Books changes to a card's points as ledger rows and derives both stored totals by summing the
 * ledger again, so ledger rows of 100 and -30 give 70 whatever the totals held before. A booking
 * takes the card lock, inserts its row, then recomputes, all before its commit.
 */
#include "core/services/member_points.h"

#include "core/services/stock_posting.h"

namespace tavk {

void lockMemberCard(Db &db, int card)
{
    // A transaction-level advisory lock taken outside a transaction would end with its own
    // statement. Two cards whose hashes collide merely wait for each other.
    if (db.isPostgres() && db.inTransaction())
        db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(:a))"),
                {{QStringLiteral("a"), QStringLiteral("会员积分:") + QString::number(card)}});
}

Money memberPointsOf(Db &db, int card)
{
    return Money::fromVariant(db.scalar(
        QStringLiteral("select coalesce(sum(金额),0) as ss from Quenda_会员积分表 where 贵宾号=:a"),
        {{QStringLiteral("a"), card}}));
}

// Takes no card lock itself; addMemberPointsEntry already holds it here.
void recomputeMemberPoints(Db &db, int card)
{
    if (card == 0)
        return;
    Transaction tr(db);
    const DbParamList p = {{QStringLiteral("a"), card}};
    db.exec(QStringLiteral("update Quenda_客户资料 set 积分=(select coalesce(sum(金额),0) from Quenda_会员积分表 "
                           "where 贵宾号=:a) where 卡号=:a"),
            p);
    // The ungrouped sum yields one row even for an empty ledger, storing 0. SQLite needs the
    // select's where clause to parse "on conflict" after it.
    db.exec(QStringLiteral("insert into Quenda_会员积分累计表 (贵宾号,积分) select :a, coalesce(sum(金额),0) "
                           "from Quenda_会员积分表 where 贵宾号=:a "
                           "on conflict (贵宾号) do update set 积分=excluded.积分"),
            p);
    tr.commit();
}

void addMemberPointsEntry(Db &db, int card, const QString &no, const QString &settleNo, const Money &amount,
                          const QVariant &date)
{
    if (card == 0)
        return;
    Transaction tr(db);
    lockMemberCard(db, card);
    db.exec(QStringLiteral("insert into Quenda_会员积分表 (贵宾号,单号,结算单号,金额,结算日期) values (:a,:b,:c,:d,:e)"),
            {{QStringLiteral("a"), card},
             {QStringLiteral("b"), no},
             {QStringLiteral("c"), settleNo},
             {QStringLiteral("d"), amount.toVariant()},
             {QStringLiteral("e"), isoDateParam(date)}});
    recomputeMemberPoints(db, card);
    tr.commit();
}

}  // namespace tavk
