/*
 * Fills the cash-flow table with a year of generated rows, then times the cash book screen listing
 * one operator's day beside the bare select. The rows are committed and analysed before the screen
 * is built, so the planner works with statistics that include them. After the timed runs the
 * screen's own SQL and values are handed to the floor, so both medians measure one query.
 */
#include "bench/cash_book_bench.h"

#include "bench/floor.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "finance/cash_book_screen.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QRadioButton>
#include <cstdio>

namespace tavk::bench {

void runCashBookTimings(Db &db, int cashRows, Floor &floor)
{
    Session &s = session();
    const QDate today = s.gToday.isValid() ? s.gToday : QDate::currentDate();
    const int days = 365;
    const QStringList columns = {QStringLiteral("单号"), QStringLiteral("类别编号"), QStringLiteral("款项类别"),
                                 QStringLiteral("款项说明"), QStringLiteral("机号"), QStringLiteral("输入日期"),
                                 QStringLiteral("业务日期"), QStringLiteral("操作员编号"), QStringLiteral("操作员"),
                                 QStringLiteral("账户"), QStringLiteral("收入金额"), QStringLiteral("支出金额"),
                                 QStringLiteral("结算")};
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(db);
        QVector<QVariantList> rows;
        rows.reserve(4096);
        for (int i = 0; i < cashRows; ++i) {
            // Row i falls on day i % 365, where 364 is today and 0 is 364 days back, so the rows
            // spread evenly over the year. Today's rows alone get 结算 0.
            const int day = i % days;
            const QString date = today.addDays(day - days + 1).toString(QStringLiteral("yyyy-MM-dd"));
            const bool income = i % 3 != 0;
            rows.append({QStringLiteral("S01%1").arg(i, 12, 10, QLatin1Char('0')), income ? 10901 : 20301,
                         income ? QStringLiteral("销售收款") : QStringLiteral("采购付款"), QStringLiteral("往来款项"),
                         1 + i % 5, date, date, 1 + i % 4, QStringLiteral("操作员%1").arg(1 + i % 4), 1 + i % 2,
                         income ? 10 + i % 90 : 0, income ? 0 : 10 + i % 90, day == days - 1 ? 0 : 1});
            if (rows.size() == 4096) {
                db.insertRows(QStringLiteral("财_现金流量表"), columns, rows);
                rows.clear();
            }
        }
        db.insertRows(QStringLiteral("财_现金流量表"), columns, rows);
        tx.commit();
    }
    db.execScript(QStringLiteral("ANALYZE;"));
    std::printf("generate %d cash-flow rows: %.1f ms\n", cashRows, t.nsecsElapsed() / 1e6);
    std::fflush(stdout);

    // One operator's day of every state, as a shift close lists it.
    FakeDesktop desk;
    CashBookScreen w;
    w.m3->setChecked(true);
    w.r1->setChecked(true);
    // The operator of that day's first row, so a small run lists something too.
    const int dayIndex = days - 11;
    // dayIndex is 354, ten days before today, and row 354 belongs to operator 1 + 354 % 4 = 3. As
    // 365 % 4 is 1, the operator moves on by one each time the rows wrap round the year, so this
    // one holds about a quarter of the day.
    w.cb1->setEditText(QStringLiteral("操作员%1").arg(1 + dayIndex % 4));
    const QDate day = today.addDays(dayIndex - days + 1);
    w.d1->setDate(day);
    w.d2->setDate(day);
    const double ms = medianOf(10, [&] { w.queryClick(); });
    // An empty list would give a fast but meaningless median, so the run stops instead.
    const int listed = w.q1->recordCount();
    if (listed == 0)
        throw DbError(QStringLiteral("cash book listed nothing"));
    // The floor is the very select the screen ran, with its values: the
    // same operator, day and accounts.
    const QString sql = w.q1->sql();
    const DbParamList params = w.q1->params();
    printTiming(QStringLiteral("cash book: list one operator's day (%1 rows) among %2 cash-flow rows (limit 300 ms)")
                    .arg(listed)
                    .arg(cashRows),
                ms, medianOf(10, [&] { floor.select(sql, params); }));
}

}  // namespace tavk::bench
