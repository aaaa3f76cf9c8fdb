// A report grouped as its rows come, read on a piece at a time: at every
// step the groups it shows must be the first of those a full read shows
// (each header with its full count and sums) and its footer the whole
// result's, and read to its end it shows them all.
#pragma once

#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/grouped_rows_model.h"
#include "platform/more_rows.h"
#include "reports/report_screen.h"

#include <QStringList>
#include <QTest>

namespace tavk::test {

// The group headers the grid shows, in order.
inline QStringList shownGroupHeaders(DataGrid *grid)
{
    GroupedRowsModel *m = grid->groupedRows();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->kindOf(r) == GroupedRowsModel::GroupHeader)
            out << m->groupText(m->groupOf(r));
    return out;
}

inline QStringList footerTexts(DataGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->footerText(c);
    return out;
}

// Reads scr on to its end; all and footers are a full read's headers and
// footer. The caller checks QTest::currentTestFailed() afterwards.
inline void verifyGroupsReadOn(ReportScreen &scr, const QStringList &all, const QStringList &footers)
{
    QStringList shown = shownGroupHeaders(scr.g1);
    int reads = 0;
    while (true) {
        QVERIFY2(shown.size() <= all.size() && all.mid(0, shown.size()) == shown, qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(footerTexts(scr.g1), footers);
        if (!hasMoreRows(*scr.q1))
            break;
        const int before = shown.size();
        readMoreRows(*scr.q1);
        shown = shownGroupHeaders(scr.g1);
        QVERIFY(shown.size() > before || !hasMoreRows(*scr.q1));  // each read shows more
        QVERIFY(++reads < 50);
    }
    QCOMPARE(shown, all);
}

}  // namespace tavk::test
