// Closing a shift of the cash book and counting a cash box, without
// widgets. A shift is exactly the cash-flow rows the cash book lists when
// the operator closes it.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace tavk {

// One listed cash-flow row.
struct ShiftRow {
    qint64 id = 0;  // 自动编号
    QString no;     // 单号
    Money income;
    Money expense;
    bool closed = false;
};

// Closes the rows under a new U number (U + machine + date + sequence from
// 1001) drawn for the day and machine: the close's header with the income
// and expense totals of the rows, every row flagged, one detail row per
// row. One transaction (joining the caller's): a row another workstation
// closed meanwhile fails the whole close (DbError) and nothing stays
// written. The caller refuses a list holding closed rows before asking.
QString closeShift(Db &db, const QVector<ShiftRow> &rows, const QDate &day, int machineNo, int operatorId);

// The face values of the cash count, from 100元 down to 1角.
const QVector<Money> &cashFaceValues();

// The counted amount of the ten counts (an empty box counts 0); nothing
// when a count is not a whole number of 0 or more.
std::optional<Money> cashCountTotal(const QStringList &counts);

}  // namespace tavk
