// A report's calculated columns and the figures of its whole result. The
// calculations run on the screen's dataset row by row (calcFields) and on
// rows as read, so the footer and the totals boxes of a long report are
// added up without loading its rows into a dataset.
#pragma once

#include "platform/dataset_model.h"
#include "platform/db.h"
#include "reports/report_spec.h"

#include <functional>
#include <optional>
#include <utility>

namespace tavk {

// One row seen by the calculations: its values as money or text, and the
// calculated fields it sets (nullopt leaves a field empty).
class ReportRowAccess {
public:
    virtual ~ReportRowAccess() = default;
    virtual Money money(const QString &field) const = 0;
    virtual QString text(const QString &field) const = 0;
    virtual void set(const QString &field, std::optional<Money> value) = 0;
};

// The report's calculated columns of one row, in the order given.
void applyReportCalcs(const QList<ReportCalc> &calcs, ReportRowAccess &row);

// Runs the select on a connection of its own (the window keeps painting)
// and adds up, over every row, the columns the grid's footer and the
// totals boxes show, calculated columns included; keeps no row. Given the
// result's columns it reads only those the sums need, unsorted. progress
// hears the number of rows read so far.
ResultTotals readReportTotals(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                              const QStringList &resultColumns = {},
                              const std::function<void(qint64 read)> &progress = {});
// The same figures of a select that reads products by id, holding
// ":partLow" and ":partHigh" (the ids from partLow up to, not including,
// partHigh; every product's rows lie within its own id): the catalogue's
// ids are halved and each half added up on a connection of its own at the
// same time, then the two figures put together. On one connection, one
// half after the other, where a second one cannot be opened.
ResultTotals readReportTotalsInHalves(const DbPtr &db, const QString &sql, const DbParamList &params,
                                      const ReportSpec &spec, const QStringList &resultColumns = {});
// The params of each part of such a select, ":partLow" and ":partHigh"
// added: the catalogue's ids halved, the ends open (a small catalogue is
// one part). The open upper end lies beyond an integer id: the select
// reads ":partHigh" as a bigint.
QList<DbParamList> productIdHalves(Db &db, const DbParamList &params);
// The catalogue's least and greatest product id (0 and 0 when it is
// empty), each found through the key: SQLite answers a select asking both
// at once by reading every row.
std::pair<qint64, qint64> productIdSpan(Db &db);
// more added into totals: rows and sums added, the least and most kept.
void addReportTotals(ResultTotals &totals, const ResultTotals &more);
// The same figures read on db itself, in the calling thread: a reader's own
// connection whose session holds what the select reads.
ResultTotals readReportTotalsHere(Db &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                                  const QStringList &resultColumns);

// On PostgreSQL, where the server repeats every shown figure exactly (plain
// columns and the calculations exact arithmetic repeats): the select over
// the list's own select that gives its figures in one row, and how that row
// reads as the figures. nullopt where it cannot (the rows are then added up
// as read). resultColumns are the list's columns.
struct ServerTotals {
    QString sql;
    std::function<ResultTotals(const DbRows &row)> read;
};
std::optional<ServerTotals> serverTotalsOf(const ReportSpec &spec, const QString &sql, const QStringList &resultColumns);

// The whole list's figures from the one row a report's figures select
// gives (ReportSpec::postgresFigures): "行数" the row count, each summed
// field its sum under its own name (null: no row has a value).
ResultTotals reportFiguresOf(const DbRows &figures, const ReportSpec &spec);
// That select read on a connection of its own (the window keeps painting).
ResultTotals readReportFigures(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec);

}  // namespace tavk
