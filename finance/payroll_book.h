// The monthly payroll (工资表) without widgets: one row per employee who has
// not left, with the six fixed wage parts copied from 雇员资料 and the
// month's sums of the four kinds of wage records, counted by the record's
// own date (work, production, penalty or bonus date) and computed in Money
// (each record's quantity × rate rounded to four decimals, then summed).
//
// A generation is ONE transaction: it takes the payroll lock, checks the
// month against today and the start of the books and whether the month is
// already there, locks the current employees' rows and writes every row.
// Two workstations generating the same month serialise; the second is
// refused. Regenerating deletes and rebuilds the month in the same single
// transaction, so a month is never left half made.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tavk {

// Thrown by a generation refused inside its transaction; nothing written.
class PayrollRefused : public DbError {
public:
    explicit PayrollRefused(const QString &message) : DbError(message) {}
};

// The parts of net pay of one payroll row, by column name.
struct PayrollParts {
    static const QStringList &added();  // 基本工资 .. 其它补贴, 加班工资, 计件工资, 奖金
    static inline const char *deducted = "扣发金额";
};

class PayrollBook {
public:
    // today: the session's day unless a test gives one.
    explicit PayrollBook(Db &db, QDate today = {});

    // The month checks: "所选月份不正确,还未到结算月份!-操作取消" for a
    // month not yet due (generation accepts the current month, the
    // single-employee print does not), "所选月份不能小于建账日期!-操作取消"
    // for one before the start of the books.
    std::optional<QString> monthRefusal(int year, int month, bool forPrint = false);
    bool generated(int year, int month);

    // Writes the month's rows; the number written.
    int generate(int year, int month);
    // Deletes the month's rows and writes them again.
    int regenerate(int year, int month);

    // 实发金额 of a row: the six fixed parts + 加班工资 + 计件工资 + 奖金 −
    // 扣发金额, an empty column counting 0.
    static Money netPay(const std::function<QVariant(const QString &)> &column);

    // The payroll years (公共数据表 类别 16, "2026年"): adds the current
    // year's row when the list lacks it.
    void ensureYearRow();

private:
    int write(int year, int month, bool replace);

    Db &m_db;
    QDate m_today;
};

}  // namespace tavk
