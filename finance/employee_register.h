// The employee register 雇员资料 without widgets: the checks of what an
// employee screen typed, the numbering, the save and the delete with its
// guard over every document column that names a handling employee. Each
// save and each delete is one transaction on the main database.
#pragma once

#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tavk {

class Db;
struct UsageColumn;

// One employee as typed on the screen. Amounts stay text until they are
// checked, so that a box holding no number is refused, not read as 0.
struct EmployeeInput {
    int no = 0;  // the proposed number of a new one, or the number changed
    QString name;
    QString sex;
    QString marriage;
    QString education;
    QDate birthDate;
    QDate workStart;
    QDate entryDate;
    QDate leaveDate;
    QString leaveReason;
    QString idCard;
    QString birthplace;
    QString phone;
    QString address;
    QString bankAccount;
    QString accountHolder;
    QString departmentName;  // the department box's text
    int departmentId = 0;
    QString positionName;    // the position box's text
    int positionId = 0;
    int shopId = 1;
    bool left = false;
    bool listed = true;  // 标志: offered to the documents
    bool migrant = false;
    // The fixed-wage panel, as typed (empty counts as 0).
    QString basicWage, postAllowance, pensionAllowance, transportAllowance, medicalAllowance, otherAllowance;
    QString dayWage, hourWage, overtimeWage;
    QString restDays, workHours;
};

// Why an input is refused, and the column of the box to go back to.
struct EmployeeRefusal {
    QString message;
    QString column;
};

class EmployeeRegister {
public:
    explicit EmployeeRegister(Db &db) : m_db(db) {}

    // The number a new employee is offered: max(编号)+1, 1 for the first.
    int proposedNumber();

    // The first refusal, in the order the screen asks: the required boxes,
    // then what does not fit its column, then the amounts.
    std::optional<EmployeeRefusal> check(const EmployeeInput &in);

    // Checks, then writes the row and the log line ("新增员工资料" or
    // "修改员工资料") in one transaction. A new employee keeps the proposed
    // number unless another workstation took it meanwhile; the number saved
    // is returned. Throws DbError (nothing written) when the database
    // refuses; returns nullopt with *refusal set when a check refuses.
    std::optional<int> save(const EmployeeInput &in, bool adding, EmployeeRefusal *refusal);

    // The first document column that names the employee, or nullptr. The
    // columns are usageOf("雇员资料"), added by registerFinanceScreens().
    const UsageColumn *usedBy(int no);

    // Deletes the employee with the log line "删除员工资料" and the
    // employee's pictures in one transaction, unless a document names it
    // (searched again inside the transaction): false then, nothing
    // deleted.
    bool remove(int no);

private:
    Db &m_db;
};

}  // namespace tavk
