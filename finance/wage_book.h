// The wage records of the wage-entry screen without widgets: day, hour and
// overtime work (计工数据表), piece work (计件数据表), penalties (计罚数据表),
// bonuses (计奖数据表) and attendance hours (雇员出勤工时表).
//
// Records are only entered and deleted. Each entry checks what was typed
// (quantities and rates as typed text, so "abc" and "-1" are refused with
// the box's own message), then, inside its ONE transaction, locks the
// employee's row and checks again that the employee is still there and has
// not left, that the item or process still exists, and writes the row with
// a fresh entry number and its log line. A refusal writes nothing.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tavk {

// What refused an entry: the message the screen shows and the object name
// of the box it goes back to.
struct WageEntryRefusal {
    QString message;
    QString focus;
};

// Thrown by an entry refused inside its transaction; nothing was written.
class WageEntryRefused : public DbError {
public:
    explicit WageEntryRefused(const WageEntryRefusal &r) : DbError(r.message), refusal(r) {}
    WageEntryRefusal refusal;
};

enum class WageRecordKind { Work, Piece, Penalty, Bonus, Attendance };

// 计天/计时/加班: kind 1 day work, 2 hour work, 3 overtime.
struct WorkEntry {
    int employee = 0;
    QDate workDate;
    int kind = 1;
    QString quantity;  // days or hours, as typed
    QString rate;      // wage per day or hour, as typed
};

struct PieceEntry {
    int employee = 0;
    QDate date;  // production date
    int process = 0;
    QString packs;    // 件单位
    QString perPack;  // 数量/每件
    QString price;    // 单件工价
};

// A penalty (bonus false) or a bonus.
struct ItemEntry {
    bool bonus = false;
    int employee = 0;
    QDate date;
    int category = 0;  // 工资分类表.编号
    int item = 0;      // 工资项目表.编号
    QString note;
    QString quantity;
    QString amount;  // per unit
};

struct AttendanceEntry {
    int employee = 0;
    QDate date;
    QString kind;   // 正常, 加班, 请假, 旷工
    QString hours;  // 工作时间
};

// A stored entry: its entry number and the employee's name (the screen
// says "<log text><name>成功！").
struct WageEntered {
    int entryNo = 0;
    QString name;
};

class WageBook {
public:
    explicit WageBook(Db &db) : m_db(db) {}

    // The checks of the entry panel, without writing; the same run again
    // inside each enter...() after the employee's row is locked.
    std::optional<WageEntryRefusal> check(const WorkEntry &e);
    std::optional<WageEntryRefusal> check(const PieceEntry &e);
    std::optional<WageEntryRefusal> check(const ItemEntry &e);
    std::optional<WageEntryRefusal> check(const AttendanceEntry &e);

    // One transaction each; throw WageEntryRefused when refused.
    WageEntered enter(const WorkEntry &e);
    WageEntered enter(const PieceEntry &e);
    WageEntered enter(const ItemEntry &e);
    WageEntered enter(const AttendanceEntry &e);

    // Deletes the record of that key (编号) with its log line
    // ("删除计工工资-" + name ...). False when it is gone already.
    bool remove(WageRecordKind kind, int id);

    // The unit stored for a penalty or bonus: "天" for the day-counted
    // penalty categories 3 and 4, "次" otherwise.
    static QString itemUnit(bool bonus, int category);
    // The amount per day of the day-deduction penalty item: basic wage / 30.
    static Money dailyWage(Money basicWage) { return basicWage / 30; }
    // The text the entry's log line and success message start with.
    static QString logText(WageRecordKind kind);

private:
    struct Employee {
        QString name;
        int department = 0;
        int workType = 0;
    };
    std::optional<Employee> currentEmployee(int id, bool lock);

    Db &m_db;
};

}  // namespace tavk
