// The wage items 工资项目表 (penalty and bonus items) without widgets: the
// checks of an item typed on the wage-items screen, its save and its
// delete, each one transaction with its log line.
#pragma once

#include <QHash>
#include <QString>
#include <initializer_list>
#include <optional>

namespace tavk {

class Db;

struct WageItemInput {
    int id = 0;  // 0: a new item
    bool bonus = false;
    int category = 0;  // 工资分类表.编号 of a category of the same kind
    QString name;
    QString amount;  // as typed
    QString note;
    bool disabled = false;
};

// Why an input or a delete is refused, and the column of the box to go to.
struct WageRefusal {
    QString message;
    QString column;
};

// A text field of a wage or process row: the column, the caption the
// refusal names, and the text typed.
struct WageText {
    const char *column;
    const char *caption;
    const QString &text;
};
// The refusal for the first text longer than its column (limits as
// textColumnLimits reads them), else nothing.
std::optional<WageRefusal> tooLongText(const QHash<QString, int> &limits, std::initializer_list<WageText> texts);

class WageItemRegister {
public:
    explicit WageItemRegister(Db &db) : m_db(db) {}

    // The penalty item that deducts days at the basic wage / 30.
    static constexpr int DayDeductionItem = 3;

    // Refused with "系统数据,不能删除或修改！" for the day-deduction item.
    std::optional<WageRefusal> mayModify(int id, bool bonus) const;
    std::optional<WageRefusal> check(const WageItemInput &in);
    // Writes the row and "更新扣罚工资项目" / "更新奖励工资项目" in one
    // transaction; the id saved. Throws DbError when the database refuses.
    int save(const WageItemInput &in);

    // System item, item used by a wage record, or the day-deduction item.
    std::optional<WageRefusal> mayDelete(int id, bool bonus);
    // Deletes with "删除扣罚工资项目" / "删除奖励工资项目" in one transaction;
    // the guard runs again inside it (false: nothing deleted).
    bool remove(int id, bool bonus);

private:
    Db &m_db;
};

}  // namespace tavk
