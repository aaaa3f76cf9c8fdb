/*
 * Checks, stores and deletes rows of 工序价格, the processes used for piece work. check returns the
 * first refusal it meets, with the name of the field concerned, and writes nothing. save does not
 * call check, so a caller has to run check first and go on only when it returned nothing. remove
 * asks mayDelete itself.
 */
#include "finance/piece_work_processes.h"

#include "core/shell/main_window.h"
#include "platform/db.h"
#include "platform/money.h"
#include "core/screens/master_record_screen.h"

namespace tavk {

namespace {

// decimal(10,4) holds at most 999999.9999.
constexpr Money kMaxPrice = Money::fromRaw(9999999999LL);

}  // namespace

std::optional<WageRefusal> PieceWorkProcesses::check(const ProcessInput &in)
{
    if (in.name.trimmed().isEmpty())
        return WageRefusal{QStringLiteral("请输入计件数据项目名称！"), QStringLiteral("工序名称")};
    // The number is looked up in 部门资料 although it is stored as 工种代码; an id without a department
    // row there is refused.
    const QVariant department =
        m_db.scalar(QStringLiteral("select 编号 from 部门资料 where 编号=:a"), {{QStringLiteral("a"), in.departmentId}});
    if (in.departmentId <= 0 || !department.isValid() || department.isNull())
        return WageRefusal{QStringLiteral("请输入所属工种！"), QStringLiteral("工种代码")};
    const std::optional<Money> price = Money::parse(in.price.trimmed());
    // A price of 0 passes. Unreadable text, a negative price and one above kMaxPrice are refused:
    // 999999.9999 is accepted, 1000000 is not.
    if (!price || price->isNegative() || *price > kMaxPrice)
        return WageRefusal{QStringLiteral("请输入工序金额！"), QStringLiteral("计件价格")};
    const QHash<QString, int> limits = textColumnLimits(m_db, QStringLiteral("工序价格"));
    return tooLongText(limits, {{"工序名称", "工序名称", in.name}, {"助记码", "助记码", in.mnemonic}});
}

int PieceWorkProcesses::save(const ProcessInput &in)
{
    const DbParamList values = {
        {QStringLiteral("a"), in.name.trimmed()},
        {QStringLiteral("b"), in.departmentId},
        {QStringLiteral("c"), QVariant::fromValue(Money::fromString(in.price.trimmed()))},
        {QStringLiteral("d"), in.mnemonic.trimmed()},
        {QStringLiteral("e"), in.disabled ? 1 : 0},
        {QStringLiteral("id"), in.id},
    };
    Transaction tr(m_db);
    int id = in.id;
    if (id == 0) {
        // mid(0, 5) leaves off id, the sixth value, because the insert has no :id placeholder.
        m_db.exec(QStringLiteral("insert into 工序价格 (工序名称,工种代码,计件价格,助记码,停用) values (:a,:b,:c,:d,:e)"),
                  values.mid(0, 5));
        id = int(m_db.lastInsertId());
    } else if (m_db.exec(QStringLiteral("update 工序价格 set 工序名称=:a,工种代码=:b,计件价格=:c,助记码=:d,停用=:e "
                                        "where 编号=:id"),
                         values) == 0) {
        // When no row was updated, the throw comes before the log line and the commit.
        throw DbError(QStringLiteral("该工序已被删除"));
    }
    MainWindow::LogOperation(QStringLiteral("更新计件工序项目"));
    tr.commit();
    return id;
}

std::optional<WageRefusal> PieceWorkProcesses::mayDelete(int id)
{
    const QVariant used =
        m_db.scalar(QStringLiteral("select 1 from 计件数据表 where 工序=:a limit 1"), {{QStringLiteral("a"), id}});
    if (used.isValid() && !used.isNull())
        return WageRefusal{QStringLiteral("本条记录已产生数据,不能更改或删除!"), QString()};
    return std::nullopt;
}

bool PieceWorkProcesses::remove(int id)
{
    Transaction tr(m_db);
    // Asked inside the transaction, so the check and the delete belong to one unit of work.
    if (mayDelete(id))
        return false;
    m_db.exec(QStringLiteral("delete from 工序价格 where 编号=:a"), {{QStringLiteral("a"), id}});
    MainWindow::LogOperation(QStringLiteral("删除计件工序项目"));
    tr.commit();
    return true;
}

}  // namespace tavk
