/*
 * Checks, saves and deletes money accounts. checkAccount judges the typed text without the
 * database, and saveAccount relies on that having passed. What depends on stored rows is tested
 * inside the writing transaction, where a refusal is thrown as DbError before the commit. The
 * opening amount has no column of its own: accountOpening derives it from the balance and the
 * cash-flow rows, and saveAccount uses that to turn a newly typed opening into a change of the
 * balance.
 */
#include "finance/account_register.h"
#include "core/services/operation_log.h"

#include "core/services/session.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

namespace {

// Openings beyond a trillion are typing errors, and would overflow sums.
constexpr qint64 kMaxOpening = 1000000000000LL;

}  // namespace

AccountRefusal checkAccount(const AccountInput &in)
{
    if (in.idText.trimmed().isEmpty())
        return {QStringLiteral("账户编号不能为空！"), QStringLiteral("id")};
    bool ok = false;
    const int id = in.idText.trimmed().toInt(&ok);
    // 1 and 32767 pass, 0 and 32768 do not; "12.5" already fails the conversion.
    if (!ok || id <= 0 || id > 32767)
        return {QStringLiteral("账户编号必须是1到32767之间的整数！"), QStringLiteral("id")};
    if (in.number.trimmed().isEmpty())
        return {QStringLiteral("账户号码不能为空！"), QStringLiteral("number")};
    if (in.name.trimmed().isEmpty())
        return {QStringLiteral("账户名称不能为空！"), QStringLiteral("name")};
    if (in.note.trimmed().isEmpty())
        return {QStringLiteral("账户说明不能为空！"), QStringLiteral("note")};
    // A missing or blank opening passes. The limits are inclusive: 1000000000000 is accepted, one
    // more is refused with the same message as text that is no number.
    if (in.opening && !in.opening->trimmed().isEmpty()) {
        const std::optional<Money> v = Money::parse(in.opening->trimmed());
        if (!v || *v > Money(kMaxOpening) || *v < Money(-kMaxOpening))
            return {QStringLiteral("期初金额必须是数字，请重新输入！"), QStringLiteral("opening")};
    }
    return {};
}

Money accountOpening(Db &db, int accountId)
{
    const DbParamList a = {{QStringLiteral("a"), accountId}};
    const Money balance = Money::fromVariant(db.scalar(QStringLiteral("select 金额 from 财_账户 where 账户编号=:a"), a));
    // Each side is coalesced before subtracting, because a null in one column would make the
    // difference null and sum would skip the row. Example: a balance of 1200 with 500 income and
    // 300 expense has a flow of 200, so the opening is 1000.
    const Money flow = Money::fromVariant(
        db.scalar(QStringLiteral("select sum(coalesce(收入金额,0)-coalesce(支出金额,0)) as 变动 from 财_现金流量表 where 账户=:a"), a));
    return balance - flow;
}

bool accountHasCashFlow(Db &db, int accountId)
{
    return !db.select(QStringLiteral("select 账户 from 财_现金流量表 where 账户=:a limit 1"), {{QStringLiteral("a"), accountId}})
                .isEmpty();
}

QString accountDeleteRefusal(Db &db, int accountId)
{
    if (accountId == 1 || accountId == 2)
        return QStringLiteral("系统账户，不能删除！");
    if (accountHasCashFlow(db, accountId))
        return QStringLiteral("本账户已产生交易数据，不能删除！");
    return {};
}

void saveAccount(Db &db, const AccountInput &in, std::optional<int> originalId)
{
    // toInt turns unreadable text into 0 instead of failing, so the input must have passed
    // checkAccount.
    const int id = in.idText.trimmed().toInt();
    const Money opening = in.opening ? Money::fromString(in.opening->trimmed()) : Money();
    Transaction tx(db);
    // The account's row lock: cash-flow writers move 金额 under it, so the
    // checks and the opening below see every row they committed, and a row
    // written later adds to what is saved here.
    if (originalId &&
        db.exec(QStringLiteral("update 财_账户 set 账户编号=账户编号 where 账户编号=:a"), {{QStringLiteral("a"), *originalId}}) == 0)
        throw DbError(QStringLiteral("账户已不存在（可能已在其它电脑上删除），数据没有改变。"));
    // Cash-flow rows refer to the account by its number; renumbering an account in use would leave
    // them pointing at the old one.
    const bool renumbered = originalId && *originalId != id;
    if (renumbered && accountHasCashFlow(db, *originalId))
        throw DbError(QStringLiteral("本账户已产生交易数据，不能更改账户编号！"));
    // Looked up only for a new or changed number, since an account that keeps its number would
    // find itself and be refused.
    if ((!originalId || renumbered) &&
        !db.select(QStringLiteral("select 账户编号 from 财_账户 where 账户编号=:a"), {{QStringLiteral("a"), id}}).isEmpty())
        throw DbError(QStringLiteral("账户编号 %1 已被其它账户使用，请换一个编号！").arg(id));
    // :a is the number to store and :f the one the row is found by. :g serves the insert only; an
    // edit moves 金额 separately below.
    const DbParamList values = {{QStringLiteral("a"), id},
                                {QStringLiteral("b"), in.number.trimmed()},
                                {QStringLiteral("c"), in.name.trimmed()},
                                {QStringLiteral("d"), in.note.trimmed()},
                                {QStringLiteral("e"), in.shopId},
                                {QStringLiteral("f"), originalId.value_or(0)},
                                {QStringLiteral("g"), opening.toVariant()}};
    if (!originalId) {
        db.exec(QStringLiteral("insert into 财_账户(账户编号,账户号码,账户名称,账户说明,金额,shopid)values(:a,:b,:c,:d,:g,:e)"), values);
        writeOperationLog(db, QStringLiteral("银行账户新增"));
    } else {
        if (in.opening) {
            // Relative, like every other change of 金额.
            const Money change = opening - accountOpening(db, *originalId);
            if (change != Money())
                db.exec(QStringLiteral("update 财_账户 set 金额=round(coalesce(金额,0)+:a,4) where 账户编号=:b"),
                        {{QStringLiteral("a"), change.toVariant()}, {QStringLiteral("b"), *originalId}});
        }
        if (db.exec(QStringLiteral("update 财_账户 set 账户编号=:a,账户号码=:b,账户名称=:c,账户说明=:d where 账户编号=:f"), values) == 0)
            throw DbError(QStringLiteral("账户已不存在（可能已在其它电脑上删除），数据没有改变。"));
        writeOperationLog(db, QStringLiteral("银行账户修改"));
    }
    tx.commit();
}

void deleteAccount(Db &db, int accountId)
{
    Transaction tx(db);
    // Asked again here because a cash-flow row may have been written since the screen last
    // checked.
    const QString refusal = accountDeleteRefusal(db, accountId);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    db.exec(QStringLiteral("delete from 财_账户 where 账户编号=:a"), {{QStringLiteral("a"), accountId}});
    writeOperationLog(db, QStringLiteral("删除账户"));
    tx.commit();
}

}  // namespace tavk
