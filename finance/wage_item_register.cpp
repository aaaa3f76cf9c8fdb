/*
 * Checks, saves and deletes the penalty and bonus items in 工资项目表. A caller runs check on the typed
 * input and then save, which relies on those checks having passed, or mayDelete and then remove,
 * which repeats the guard inside its transaction. A refusal comes back as a message, with the
 * column concerned where there is one; an empty optional means go ahead. Both writers log before
 * they commit.
 */
#include "finance/wage_item_register.h"

#include "core/shell/main_window.h"
#include "platform/db.h"
#include "platform/money.h"
#include "core/screens/master_record_screen.h"

namespace tavk {

namespace {

const QString kSystemData = QStringLiteral("系统数据,不能删除或修改！");
const QString kInUse = QStringLiteral("本条记录已产生数据,不能更改或删除!");

}  // namespace

std::optional<WageRefusal> WageItemRegister::mayModify(int id, bool bonus) const
{
    // The kind is taken from the caller, not looked up: id 3 as a penalty is refused, while the id
    // 0 of a new item passes.
    if (!bonus && id == DayDeductionItem)
        return WageRefusal{kSystemData, QString()};
    return std::nullopt;
}

std::optional<WageRefusal> WageItemRegister::check(const WageItemInput &in)
{
    if (const auto r = mayModify(in.id, in.bonus))
        return r;
    // Only a category of the item's own kind: a bonus under a penalty
    // category would be counted on the wrong side of the payroll.
    const QVariant category = m_db.scalar(
        QStringLiteral("select 编号 from 工资分类表 where 编号=:a and ") +
            (in.bonus ? QStringLiteral("奖罚<>0") : QStringLiteral("奖罚=0")),
        {{QStringLiteral("a"), in.category}});
    // A combo box with nothing selected sends 0, which is refused here like a category of the
    // other kind.
    if (in.category <= 0 || !category.isValid() || category.isNull())
        return WageRefusal{in.bonus ? QStringLiteral("请选择奖金类别！") : QStringLiteral("请选择扣罚类别！"),
                           QStringLiteral("类别")};
    if (in.name.trimmed().isEmpty())
        return WageRefusal{in.bonus ? QStringLiteral("请输入奖金项目！") : QStringLiteral("请输入扣罚项目！"),
                           QStringLiteral("项目")};
    // Zero is a valid amount: "0.00" passes, while "-1" and text that does not parse are refused.
    const std::optional<Money> amount = Money::parse(in.amount.trimmed());
    if (!amount || amount->isNegative())
        return WageRefusal{in.bonus ? QStringLiteral("请输入奖金金额！") : QStringLiteral("请输入扣罚金额！"),
                           QStringLiteral("金额")};
    const QHash<QString, int> limits = textColumnLimits(m_db, QStringLiteral("工资项目表"));
    return tooLongText(limits, {{"项目", "项目名称", in.name}, {"备注", "备注", in.note}});
}

int WageItemRegister::save(const WageItemInput &in)
{
    // The id has to stay last: the insert has no :id and takes the first six values by position.
    const DbParamList values = {
        {QStringLiteral("a"), in.category},
        {QStringLiteral("b"), in.bonus ? 1 : 0},
        {QStringLiteral("c"), in.name.trimmed()},
        {QStringLiteral("d"), QVariant::fromValue(Money::fromString(in.amount.trimmed()))},
        {QStringLiteral("e"), in.note.trimmed()},
        {QStringLiteral("f"), in.disabled ? 1 : 0},
        {QStringLiteral("id"), in.id},
    };
    Transaction tr(m_db);
    int id = in.id;
    if (id == 0) {
        // 删除 is left to the table's default: items made here can go again.
        m_db.exec(QStringLiteral("insert into 工资项目表 (类别,奖罚,项目,金额,备注,停用) values (:a,:b,:c,:d,:e,:f)"),
                  values.mid(0, 6));
        // Read before the log line is written, since a further insert could change the last id.
        id = int(m_db.lastInsertId());
    } else if (m_db.exec(QStringLiteral("update 工资项目表 set 类别=:a,奖罚=:b,项目=:c,金额=:d,备注=:e,停用=:f "
                                        "where 编号=:id"),
                         values) == 0) {
        // An update that touches no row is taken to mean the item is gone; the throw leaves before
        // the commit.
        throw DbError(QStringLiteral("该项目已被删除"));
    }
    MainWindow::LogOperation(in.bonus ? QStringLiteral("更新奖励工资项目") : QStringLiteral("更新扣罚工资项目"));
    tr.commit();
    return id;
}

std::optional<WageRefusal> WageItemRegister::mayDelete(int id, bool bonus)
{
    const QVariant system =
        m_db.scalar(QStringLiteral("select 删除 from 工资项目表 where 编号=:a"), {{QStringLiteral("a"), id}});
    // Only a stored 0 marks a system item; a null or a missing row goes on to the next guard.
    if (system.isValid() && !system.isNull() && system.toInt() == 0)
        return WageRefusal{kSystemData, QString()};
    // One matching wage record is enough to keep the item, so the query stops at the first.
    const QVariant used = m_db.scalar(
        (bonus ? QStringLiteral("select 1 from 计奖数据表") : QStringLiteral("select 1 from 计罚数据表")) +
            QStringLiteral(" where 项目=:a limit 1"),
        {{QStringLiteral("a"), id}});
    if (used.isValid() && !used.isNull())
        return WageRefusal{kInUse, QString()};
    if (!bonus && id == DayDeductionItem)
        return WageRefusal{kSystemData, QString()};
    return std::nullopt;
}

bool WageItemRegister::remove(int id, bool bonus)
{
    Transaction tr(m_db);
    // Asked again because a wage record may have been entered since the caller's own check.
    if (mayDelete(id, bonus))
        return false;
    m_db.exec(QStringLiteral("delete from 工资项目表 where 编号=:a"), {{QStringLiteral("a"), id}});
    MainWindow::LogOperation(bonus ? QStringLiteral("删除奖励工资项目") : QStringLiteral("删除扣罚工资项目"));
    tr.commit();
    return true;
}

std::optional<WageRefusal> tooLongText(const QHash<QString, int> &limits, std::initializer_list<WageText> texts)
{
    for (const auto &t : texts) {
        // A column without an entry gives 0, which lets the text pass. The name is lowered first,
        // so the keys of limits have to be in lower case.
        const int limit = limits.value(QString::fromUtf8(t.column).toLower(), 0);
        // The trimmed length counts, as save stores trimmed text: with a limit of 20, 20
        // characters plus a trailing space pass and 21 are refused.
        if (limit > 0 && t.text.trimmed().size() > limit)
            return WageRefusal{QString::fromUtf8(t.caption) + QStringLiteral("太长,最多") + QString::number(limit) +
                                   QStringLiteral("个字,请重新输入!"),
                               QString::fromUtf8(t.column)};
    }
    return std::nullopt;
}

}  // namespace tavk
