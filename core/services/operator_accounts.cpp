/*
 * Keeps operators in 操作员 and their rights in gyqxmx, on the connection the caller passes in.
 * Passwords go through passwordDigest both when written and when compared. Rights are stored
 * inverted, a row being a right withdrawn, so finding nothing means permission. Adding or deleting
 * an operator and replacing his rights each run in a Transaction that ends with commit().
 */
#include "core/services/operator_accounts.h"

#include "core/services/login_logic.h"
#include "core/services/numbering.h"

namespace tavk {

QString defaultPasswordDigest() { return passwordDigest(QStringLiteral("0")); }

bool operatorPasswordMatches(Db &main, int operatorId, const QString &password)
{
    const DbRows r = main.select(QStringLiteral("select 密码 from 操作员 where 编号=:a"), {{QStringLiteral("a"), operatorId}});
    // An id without a row matches nothing. The stored digest is trimmed so that padding blanks
    // don't spoil the comparison.
    return !r.isEmpty() && r.value(0, QStringLiteral("密码")).toString().trimmed() == passwordDigest(password);
}

void setOperatorPassword(Db &main, int operatorId, const QString &password)
{
    const int n = main.exec(QStringLiteral("update 操作员 set 密码=:a where 编号=:b"),
                            {{QStringLiteral("a"), passwordDigest(password)}, {QStringLiteral("b"), operatorId}});
    // An update of an unknown id succeeds with no row changed, so the count has to be looked at.
    if (n != 1)
        throw DbError(QStringLiteral("找不到操作员，密码没有修改"));
}

bool operatorNameTaken(Db &main, const QString &name, std::optional<int> exceptId)
{
    // Leaves out the operator's own row, so that saving him under his present name is no clash.
    if (exceptId)
        return !main.select(QStringLiteral("select 编号 from 操作员 where 操作员=:a and 编号<>:b"),
                            {{QStringLiteral("a"), name}, {QStringLiteral("b"), *exceptId}})
                    .isEmpty();
    return !main.select(QStringLiteral("select 编号 from 操作员 where 操作员=:a"), {{QStringLiteral("a"), name}}).isEmpty();
}

int addOperator(Db &main, const QString &name, const QString &password, int shopId)
{
    // Opened before NextId, whose lock keeps the drawn id only until the commit.
    Transaction t(main);
    if (operatorNameTaken(main, name))
        throw DbError(QStringLiteral("操作员名字相同，请重新更改!"));
    // New operators follow the login and machine-check modes of the others.
    const DbRows modes = main.select(QStringLiteral("select dmdl,jqyz from 操作员 order by 编号 limit 1"));
    const int id = NextId(main, QStringLiteral("操作员"), QStringLiteral("编号"));
    // With no operator to copy from, both modes start at 0.
    main.exec(QStringLiteral("insert into 操作员(编号,操作员,密码,shopid,dmdl,jqyz)values(:id,:a,:b,:c,:d,:e)"),
              {{QStringLiteral("id"), id},
               {QStringLiteral("a"), name},
               {QStringLiteral("b"), passwordDigest(password)},
               {QStringLiteral("c"), shopId},
               {QStringLiteral("d"), modes.isEmpty() ? 0 : modes.value(0, QStringLiteral("dmdl")).toInt()},
               {QStringLiteral("e"), modes.isEmpty() ? 0 : modes.value(0, QStringLiteral("jqyz")).toInt()}});
    t.commit();
    return id;
}

bool operatorHasBusiness(Db &main, int operatorId)
{
    return !main.select(QStringLiteral("select 操作员编号 from 财_现金流量表 where 操作员编号=:a limit 1"),
                        {{QStringLiteral("a"), operatorId}})
                .isEmpty();
}

void deleteOperator(Db &main, int operatorId)
{
    // The rights functions exempt this id by its number, so its row has to stay.
    if (operatorId == kAdministratorId)
        throw DbError(QStringLiteral("系统数据，不能删除!"));
    Transaction t(main);
    // Rows left behind would pass to a newcomer: after the highest id, say 9, is deleted, NextId
    // gives 9 out again.
    main.exec(QStringLiteral("delete from gyqxmx where gyno=:a"), {{QStringLiteral("a"), operatorId}});
    main.exec(QStringLiteral("delete from 操作员 where 编号=:a"), {{QStringLiteral("a"), operatorId}});
    t.commit();
}

QSet<int> withdrawnRights(Db &main, int operatorId)
{
    QSet<int> out;
    const DbRows r = main.select(QStringLiteral("select qxno from gyqxmx where gyno=:a"), {{QStringLiteral("a"), operatorId}});
    for (const QVariantList &row : r.rows)
        out.insert(row.value(0).toInt());
    return out;
}

void setWithdrawnRights(Db &main, int operatorId, const QSet<int> &rights)
{
    Transaction t(main);
    // The given set replaces the old one whole; an empty set restores every right.
    main.exec(QStringLiteral("delete from gyqxmx where gyno=:a"), {{QStringLiteral("a"), operatorId}});
    // operatorHasRight doesn't read rows for the administrator, so none are written.
    if (operatorId != kAdministratorId) {
        // A QSet has no fixed order; sorting makes the inserts repeatable.
        QList<int> sorted = rights.values();
        std::sort(sorted.begin(), sorted.end());
        for (int right : sorted)
            main.exec(QStringLiteral("insert into gyqxmx(gyno,qxno)values(:a,:b)"),
                      {{QStringLiteral("a"), operatorId}, {QStringLiteral("b"), right}});
    }
    t.commit();
}

bool operatorHasRight(Db &main, int operatorId, int right)
{
    if (operatorId == kAdministratorId)
        return true;
    // True when no row is found: the query looks for the withdrawal.
    return main
        .select(QStringLiteral("select qxno from gyqxmx where gyno=:a and qxno=:b"),
                {{QStringLiteral("a"), operatorId}, {QStringLiteral("b"), right}})
        .isEmpty();
}

}  // namespace tavk
