/*
 * Checks, records and deletes wage entries: time work, piece work, penalties, bonuses and
 * attendance. Each entry type has its own check, which reads tables, writes nothing and returns
 * the first refusal. enter opens a transaction, locks the employee's row, runs that check, draws a
 * number, inserts the row and writes the log line before committing; a refusal leaves it as the
 * exception WageEntryRefused. Typed amounts go through positiveTyped with the same limits when
 * checked and when stored, so both steps arrive at the same value. remove takes its table and
 * column names from wageTable.
 */
#include "finance/wage_book.h"

#include "core/services/document_guards.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"

namespace tavk {

namespace {

// numeric(10,2) quantities, numeric(10,4) rates, numeric(18,2) pieces.
constexpr Money kMaxWageQuantity = Money::fromRaw(999999999999LL);
// Raw values are ten-thousandths, so this is 999999.9999, the largest value numeric(10,4) holds.
constexpr Money kMaxWageRate = Money::fromRaw(9999999999LL);
constexpr Money kMaxPieces = Money::fromRaw(9999999999999999LL);

// A positive amount typed in a box, within its column; else nothing.
std::optional<Money> positiveTyped(const QString &text, Money max, int decimals)
{
    const std::optional<Money> m = Money::parse(text.trimmed());
    if (!m || m->isNegative() || m->isZero() || *m > max)
        return std::nullopt;
    const Money stored = m->rounded(decimals);
    // Rounding can turn a positive amount into zero: 0.004 with 2 decimals becomes 0.00 and is
    // refused, while with 4 decimals it stays 0.004.
    if (stored.isZero())
        return std::nullopt;
    return stored;
}

WageEntryRefusal wageRefusal(const char *message, const char *focus)
{
    return {QString::fromUtf8(message), QString::fromUtf8(focus)};
}

// The tables name the same thing differently: the employee is 雇员编号 in 计工数据表 and 工号 in the other
// four. The pointers refer to string literals, so they stay valid when the struct is copied.
struct WageTable {
    const char *table;
    const char *entryColumn;
    const char *employeeColumn;
    const char *deleteLog;
};

// The names are joined into SQL text, where a table or column cannot be bound as a parameter, so
// they come from this fixed list and not from input.
WageTable wageTable(WageRecordKind kind)
{
    switch (kind) {
    case WageRecordKind::Work: return {"计工数据表", "录入单号", "雇员编号", "删除计工工资-"};
    case WageRecordKind::Piece: return {"计件数据表", "录入单号", "工号", "删除计件工资-"};
    case WageRecordKind::Penalty: return {"计罚数据表", "录入号", "工号", "删除扣罚工资-"};
    case WageRecordKind::Bonus: return {"计奖数据表", "录入号", "工号", "删除奖励工资-"};
    case WageRecordKind::Attendance: return {"雇员出勤工时表", "录入号", "工号", "删除雇员出勤工时-"};
    }
    return {"计工数据表", "录入单号", "雇员编号", "删除计工工资-"};
}

}  // namespace

// Days apply only to penalties of category 3 or 4: a penalty in category 3 gives 天, a bonus in
// category 3 gives 次. && binds tighter than ?:, so the whole condition picks the unit.
QString WageBook::itemUnit(bool bonus, int category)
{
    return !bonus && (category == 3 || category == 4) ? QStringLiteral("天") : QStringLiteral("次");
}

QString WageBook::logText(WageRecordKind kind)
{
    switch (kind) {
    case WageRecordKind::Work: return QStringLiteral("录入计工工资-");
    case WageRecordKind::Piece: return QStringLiteral("录入计件工资-");
    case WageRecordKind::Penalty: return QStringLiteral("录入扣罚工资-");
    case WageRecordKind::Bonus: return QStringLiteral("录入奖励工资-");
    case WageRecordKind::Attendance: return QStringLiteral("录入雇员出勤工时-");
    }
    return {};
}

// Gives the name, department and work type, or nothing for an unknown or departed employee. With
// lock the row is read through selectForUpdate and held until the transaction ends, so enter calls
// this after opening one; the checks read without a lock.
std::optional<WageBook::Employee> WageBook::currentEmployee(int id, bool lock)
{
    if (id <= 0)
        return std::nullopt;
    const QString sql = QStringLiteral("select 名字,离职,部门代码,工种代码 from 雇员资料 where 编号=:a");
    const DbParamList p = {{QStringLiteral("a"), id}};
    const DbRows r = lock ? selectForUpdate(m_db, sql, p) : m_db.select(sql, p);
    // One who has left is no longer offered, and may have left since the
    // screen chose him.
    if (r.isEmpty() || r.value(0, QStringLiteral("离职")).toInt() != 0)
        return std::nullopt;
    return Employee{r.value(0, QStringLiteral("名字")).toString(), r.value(0, QStringLiteral("部门代码")).toInt(),
                    r.value(0, QStringLiteral("工种代码")).toInt()};
}

std::optional<WageEntryRefusal> WageBook::check(const WorkEntry &e)
{
    if (!currentEmployee(e.employee, false))
        return wageRefusal("请选择雇员!", "E_search");
    if (!e.workDate.isValid())
        return wageRefusal("请选择工作日期!", "w_date");
    // A kind outside 1 to 3 shares the message and the focus of a bad quantity.
    if (e.kind < 1 || e.kind > 3 || !positiveTyped(e.quantity, kMaxWageQuantity, 2))
        return wageRefusal("请输入工作工时!", "w_qty");
    if (!positiveTyped(e.rate, kMaxWageRate, 4))
        return wageRefusal("请输入计工工值!", "w_rate");
    return std::nullopt;
}

std::optional<WageEntryRefusal> WageBook::check(const PieceEntry &e)
{
    const std::optional<Employee> who = currentEmployee(e.employee, false);
    if (!who)
        return wageRefusal("请选择计件员工!", "E_search");
    // The department is copied into the piece-work row, and here an employee without one (0) is
    // refused; the other checks do not ask for it.
    if (who->department == 0)
        return wageRefusal("请选择计件员工所属部门!", "g1");
    if (!e.date.isValid())
        return wageRefusal("请选择工作日期!", "p_date");
    const QVariant process = m_db.scalar(QStringLiteral("select 编号 from 工序价格 where 编号=:a and 停用=0"),
                                         {{QStringLiteral("a"), e.process}});
    if (e.process <= 0 || !process.isValid() || process.isNull())
        return wageRefusal("请选择计件工序!", "p_process");
    const std::optional<Money> packs = positiveTyped(e.packs, kMaxPieces, 2);
    const std::optional<Money> perPack = positiveTyped(e.perPack, kMaxPieces, 2);
    // Both factors can pass while the product does not: 0.01 x 0.01 = 0.0001 rounds to 0.00 and is
    // refused. The product has to keep the limit too, because it is what 数量 stores.
    if (!packs || !perPack || *packs * *perPack > kMaxPieces || (*packs * *perPack).rounded(2).isZero())
        return wageRefusal("请输入计件数量!", "p_perPack");
    if (!positiveTyped(e.price, kMaxWageRate, 4))
        return wageRefusal("工序价格有误,请重新输入!", "p_price");
    return std::nullopt;
}

std::optional<WageEntryRefusal> WageBook::check(const ItemEntry &e)
{
    // Penalties and bonuses go through the same steps in the same order; the flag chooses the
    // message, the box to focus and the side of 奖罚.
    const bool b = e.bonus;
    if (!currentEmployee(e.employee, false))
        return wageRefusal("请选择雇员!", "E_search");
    if (!e.date.isValid())
        return b ? wageRefusal("请选择奖励日期!", "b_date") : wageRefusal("请选择扣罚日期!", "f_date");
    // 奖罚 splits the categories: 0 is for penalties, another value for bonuses, so a category of
    // the wrong side finds no row.
    const QVariant category =
        m_db.scalar(QStringLiteral("select 编号 from 工资分类表 where 编号=:a and ") +
                        (b ? QStringLiteral("奖罚<>0") : QStringLiteral("奖罚=0")),
                    {{QStringLiteral("a"), e.category}});
    if (e.category <= 0 || !category.isValid() || category.isNull())
        return b ? wageRefusal("请选择奖励类别!", "b_category") : wageRefusal("请选择扣罚类别!", "f_category");
    // The item must be one of the chosen category's, still offered.
    const QVariant item = m_db.scalar(QStringLiteral("select 编号 from 工资项目表 where 编号=:a and 类别=:b and 停用=0"),
                                      {{QStringLiteral("a"), e.item}, {QStringLiteral("b"), e.category}});
    if (e.item <= 0 || !item.isValid() || item.isNull())
        return b ? wageRefusal("请选择奖励项目!", "b_item") : wageRefusal("请选择扣罚项目!", "f_item");
    if (!positiveTyped(e.quantity, kMaxWageQuantity, 2))
        return b ? wageRefusal("请输入奖励数量!", "b_qty") : wageRefusal("请输入扣罚数量!", "f_qty");
    if (!positiveTyped(e.amount, kMaxWageRate, 4))
        return b ? wageRefusal("请输入奖励金额!", "b_amount") : wageRefusal("请输入扣罚金额!", "f_amount");
    return std::nullopt;
}

std::optional<WageEntryRefusal> WageBook::check(const AttendanceEntry &e)
{
    if (!currentEmployee(e.employee, false))
        return wageRefusal("请选择雇员!", "E_search");
    if (!e.date.isValid())
        return wageRefusal("请选择工作日期!", "a_date");
    // The kind is stored as this text, so it has to match one of the four exactly; an empty text
    // is refused.
    static const QStringList kinds = {QStringLiteral("正常"), QStringLiteral("加班"), QStringLiteral("请假"),
                                      QStringLiteral("旷工")};
    if (!kinds.contains(e.kind))
        return wageRefusal("请选择考勤类别!", "a_kind");
    // numeric(8,2)
    if (!positiveTyped(e.hours, Money::fromRaw(9999999999LL), 2))
        return wageRefusal("请输入出勤工时数!", "a_hours");
    return std::nullopt;
}

WageEntered WageBook::enter(const WorkEntry &e)
{
    Transaction tr(m_db);
    // Locked before the check, so that the employee's row cannot be changed elsewhere between
    // check and insert. Name, department and work type come from this read.
    const std::optional<Employee> who = currentEmployee(e.employee, true);
    // Data may have changed since an earlier check, so the check decides again here. It refuses
    // the same missing or departed employee, which is why who is read below without a test.
    if (const auto why = check(e))
        throw WageEntryRefused(*why);
    const int no = NextId(m_db, QStringLiteral("计工数据表"), QStringLiteral("录入单号"));
    // 输入日期 is the session's day, 工作日期 the day worked. The unit follows the kind: 1 gives 天, 2 and
    // 3 give 小时.
    m_db.exec(QStringLiteral("insert into 计工数据表(录入单号,输入日期,工作日期,雇员编号,部门,岗位,类别,数量,单位,工资,操作人员)"
                             "values(:k,:a,:b,:c,:d,:e,:f,:g,:h,:i,:j)"),
              {{QStringLiteral("k"), no},
               {QStringLiteral("a"), session().gToday},
               {QStringLiteral("b"), e.workDate},
               {QStringLiteral("c"), e.employee},
               {QStringLiteral("d"), who->department},
               {QStringLiteral("e"), who->workType},
               {QStringLiteral("f"), e.kind},
               {QStringLiteral("g"), positiveTyped(e.quantity, kMaxWageQuantity, 2)->toVariant()},
               {QStringLiteral("h"), e.kind == 1 ? QStringLiteral("天") : QStringLiteral("小时")},
               {QStringLiteral("i"), positiveTyped(e.rate, kMaxWageRate, 4)->toVariant()},
               {QStringLiteral("j"), session().gOperatorId}});
    // Written through the same database object before the commit, so that the row and its log line
    // stand or fall together.
    writeOperationLog(m_db, logText(WageRecordKind::Work) + who->name);
    tr.commit();
    return {no, who->name};
}

WageEntered WageBook::enter(const PieceEntry &e)
{
    Transaction tr(m_db);
    const std::optional<Employee> who = currentEmployee(e.employee, true);
    if (const auto why = check(e))
        throw WageEntryRefused(*why);
    // check has just accepted both texts with the same limit and decimals, so the optionals hold a
    // value.
    const Money packs = *positiveTyped(e.packs, kMaxPieces, 2);
    const Money perPack = *positiveTyped(e.perPack, kMaxPieces, 2);
    const int no = NextId(m_db, QStringLiteral("计件数据表"), QStringLiteral("录入单号"));
    // 数量 is the product, and 单位1 and 单位2 keep its factors: 12 packs of 50 store 600, 12 and 50.
    m_db.exec(QStringLiteral("insert into 计件数据表(录入单号,输入日期,日期,工号,部门,工序,数量,单件工价,操作人员,单位1,单位2)"
                             "values(:a,:b,:c,:d,:e,:g,:h,:i,:j,:m,:n)"),
              {{QStringLiteral("a"), no},
               {QStringLiteral("b"), session().gToday},
               {QStringLiteral("c"), e.date},
               {QStringLiteral("d"), e.employee},
               {QStringLiteral("e"), who->department},
               {QStringLiteral("g"), e.process},
               {QStringLiteral("h"), (packs * perPack).rounded(2).toVariant()},
               {QStringLiteral("i"), positiveTyped(e.price, kMaxWageRate, 4)->toVariant()},
               {QStringLiteral("j"), session().gOperatorId},
               {QStringLiteral("m"), packs.toVariant()},
               {QStringLiteral("n"), perPack.toVariant()}});
    writeOperationLog(m_db, logText(WageRecordKind::Piece) + who->name);
    tr.commit();
    return {no, who->name};
}

WageEntered WageBook::enter(const ItemEntry &e)
{
    Transaction tr(m_db);
    const std::optional<Employee> who = currentEmployee(e.employee, true);
    if (const auto why = check(e))
        throw WageEntryRefused(*why);
    const QString table = e.bonus ? QStringLiteral("计奖数据表") : QStringLiteral("计罚数据表");
    const int no = NextId(m_db, table, QStringLiteral("录入号"));
    // The two tables name their amount and date columns differently, but these stand at the same
    // places, so one value list fits both. The note is trimmed first and then cut to 50
    // characters.
    m_db.exec(QStringLiteral("insert into ") + table + QStringLiteral("(录入号,工号,部门,类别,项目,备注,数量,单位,") +
                  (e.bonus ? QStringLiteral("奖励,操作人员,输入日期,奖励日期)")
                           : QStringLiteral("扣罚,操作人员,输入日期,扣罚日期)")) +
                  QStringLiteral("values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l)"),
              {{QStringLiteral("a"), no},
               {QStringLiteral("b"), e.employee},
               {QStringLiteral("c"), who->department},
               {QStringLiteral("d"), e.category},
               {QStringLiteral("e"), e.item},
               {QStringLiteral("f"), e.note.trimmed().left(50)},
               {QStringLiteral("g"), positiveTyped(e.quantity, kMaxWageQuantity, 2)->toVariant()},
               {QStringLiteral("h"), itemUnit(e.bonus, e.category)},
               {QStringLiteral("i"), positiveTyped(e.amount, kMaxWageRate, 4)->toVariant()},
               {QStringLiteral("j"), session().gOperatorId},
               {QStringLiteral("k"), session().gToday},
               {QStringLiteral("l"), e.date}});
    const WageRecordKind kind = e.bonus ? WageRecordKind::Bonus : WageRecordKind::Penalty;
    writeOperationLog(m_db, logText(kind) + who->name);
    tr.commit();
    return {no, who->name};
}

WageEntered WageBook::enter(const AttendanceEntry &e)
{
    Transaction tr(m_db);
    const std::optional<Employee> who = currentEmployee(e.employee, true);
    if (const auto why = check(e))
        throw WageEntryRefused(*why);
    const int no = NextId(m_db, QStringLiteral("雇员出勤工时表"), QStringLiteral("录入号"));
    // 日期 is the day attended and 录入日期 the session's day. Hours are rounded to 2 decimals before
    // they are stored.
    m_db.exec(QStringLiteral("insert into 雇员出勤工时表(录入号,日期,工号,部门,类别,工时,录入人员,录入日期)"
                             "values(:a,:b,:c,:d,:e,:f,:g,:h)"),
              {{QStringLiteral("a"), no},
               {QStringLiteral("b"), e.date},
               {QStringLiteral("c"), e.employee},
               {QStringLiteral("d"), who->department},
               {QStringLiteral("e"), e.kind},
               {QStringLiteral("f"), positiveTyped(e.hours, Money::fromRaw(9999999999LL), 2)->toVariant()},
               {QStringLiteral("g"), session().gOperatorId},
               {QStringLiteral("h"), session().gToday}});
    writeOperationLog(m_db, logText(WageRecordKind::Attendance) + who->name);
    tr.commit();
    return {no, who->name};
}

bool WageBook::remove(WageRecordKind kind, int id)
{
    const WageTable t = wageTable(kind);
    const QString table = QString::fromUtf8(t.table);
    Transaction tr(m_db);
    // Read before the delete, because the join starts from the row that is about to go. The left
    // join still finds that row when the employee is missing; the name is then empty and the log
    // line holds only its prefix.
    const QString name = m_db.scalar(QStringLiteral("select e.名字 from ") + table + QStringLiteral(" r left join 雇员资料 e on e.编号=r.") +
                                          QString::fromUtf8(t.employeeColumn) + QStringLiteral(" where r.编号=:a"),
                                      {{QStringLiteral("a"), id}})
                             .toString();
    // id is compared with the row's 编号, not with the entry number that enter draws. When no row
    // matches, nothing is logged or committed.
    if (m_db.exec(QStringLiteral("delete from ") + table + QStringLiteral(" where 编号=:a"), {{QStringLiteral("a"), id}}) == 0)
        return false;
    writeOperationLog(m_db, QString::fromUtf8(t.deleteLog) + name);
    tr.commit();
    return true;
}

}  // namespace tavk
