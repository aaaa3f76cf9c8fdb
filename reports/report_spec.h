// A report screen described as data: its filters, its SQL, its grid with
// masks and totals, its print and what a double-click opens. One screen
// class (ReportScreen) shows any of them; adding a report means adding a
// row to reportSpecs(), not a class.
#pragma once

#include "platform/dataset.h"
#include "platform/dataset_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavk {

// How a filter box's text narrows the rows. The text is always a bound
// value: Like matches it anywhere in the column as plain text (its % and _
// are no patterns), Equal compares it whole.
enum class ReportClause { Like, Equal };

// One choice of a filter selector (com1 or com2).
struct ReportFilter {
    QString caption;   // the selector's item, e.g. "客户名称"
    ReportClause clause = ReportClause::Like;
    // The column the clause tests, e.g. "m.客户名称"; or a condition with
    // "{test}" where the comparison goes, e.g. "d.商品编号 in (select
    // 商品编号 from 商品资料 where 类别 {test})".
    QString column;
    // What the box lists once this item is chosen ("" keeps its list), and
    // the field of that select.
    QString listSql = {};
    QString listField = {};
    // The box becomes a plain text box (a product name is typed or looked
    // up) and the lookup button beside it shows.
    bool plainBox = false;
};

// A value the screen works out per row from other columns, in Money.
enum class ReportCalcKind {
    Times,       // a × b
    Minus,       // a − b
    Over,        // a ÷ b (0 when b is 0)
    Discounted,  // a × (100 − b) ÷ 100
    MinusTimes,  // (a − b) × c
};
struct ReportCalc {
    QString field;
    ReportCalcKind kind;
    QString a, b, c = {};
};

// A box of the totals panel: the footer sum of a grid column.
struct ReportTotal {
    QString label;   // "销售总额："
    QString box;     // object name, m1..m5
    QString column;  // the grid field summed
    QString mask = QStringLiteral("￥0.00");
};

// Where a print variable's value comes from: "title:<text>" (the company
// name followed by the text), "desc" (the query description), "box:m1" (a
// totals box as shown), "plain:m1" (its amount as a plain number), "text:<text>",
// "state:<a>|<b>|..." (the text for the chosen state button), "com1", "f1",
// "com2", "f2", "start", "end".
struct ReportPrintVariable {
    QString name;
    QString source;
};

enum class ReportDateStart { MonthStart, Today };

// A choice of the date list or the state buttons: its caption and what it
// puts into the select (a column for the date list; a condition starting
// with " and " for the state buttons). Empty puts nothing in.
struct ReportChoice {
    QString caption;
    QString sql;
};

class Db;

// What a report that rebuilds a work table before its select is told: the
// screen's range, filters and state as the user set them, and whose rows
// (the workstation's machine number) it rebuilds.
struct ReportRun {
    QDate start;
    QDate end;
    int com1 = 0;
    QString f1;
    int com2 = 0;
    QString f2;
    int state = 0;
    int shopId = 0;     // the report branch, 0: every branch
    int machineNo = 0;
};
using ReportRebuild = void (*)(Db &db, const ReportRun &run);

struct ReportSpec {
    QString formName;      // the menu's screen key, e.g. "TYkfxshzbfrm"
    QString caption;       // the window caption
    QString titlePicture;  // Images/<file> on the title button
    QString bandTitle;     // the grid caption before the query description
    QString hint;          // a line telling what the report can do
    ReportDateStart dateStart = ReportDateStart::MonthStart;

    QList<ReportFilter> filters1;
    int selected1 = 0;
    // f1's list at show when it differs from the selected item's list.
    QString showList1Sql = {};
    QString showList1Field = {};
    QList<ReportFilter> filters2;
    int selected2 = 0;
    QString showList2Sql = {};
    QString showList2Field = {};
    // Lookup kinds of SB1 and sb2 (0: the button does nothing).
    int lookup1 = 0;
    int lookup2 = 0;
    // SB1 shows the department tree that fills f2 (salesperson summary).
    bool departmentTree = false;

    // The select up to and with its date condition on :a (first day) and :b
    // (the day after the last), then the branch clause on branchColumn
    // (bound :shop), the two filter clauses (:f1, :f2) and the tail.
    QString sql;
    // Which date the range tests, when the report offers a choice (com0):
    // "{date}" in sql becomes the chosen column's range on :a and :b, or
    // 1=1 for a choice without a column.
    QList<ReportChoice> dateChoices = {};
    int selectedDate = 0;
    // Buttons narrowing the rows by a state (paid, unpaid ...): the chosen
    // condition follows the filter clauses; a click runs the query again.
    QList<ReportChoice> stateChoices = {};
    int selectedState = 0;
    // Said (and nothing queried) when no date is chosen and the first filter
    // box is empty; empty: no such refusal.
    QString unboundedMessage = {};
    QString branchColumn;
    // Between the first filter clause and the second (closes a subquery
    // the first filter narrows).
    QString afterFirst = {};
    QString tail;
    // The table whose declared column types the rows take (dates among them).
    QString typesFrom = QStringLiteral("销售主表");

    QList<ReportCalc> calcs = {};
    QVector<GridColumn> columns;
    QString keyField;
    // Columns the rows are grouped by when the screen opens.
    QStringList groupBy = {};
    QList<ReportTotal> totals = {};

    QString templateName = {};  // "" : 打印统计报表 prints nothing
    QString datasetName = {};
    QList<ReportPrintVariable> variables = {};
    QString exportTitle;
    QString drillColumn = {};  // "" : no drill-down

    // Rows whose value in this column is not 0 are written in red (an
    // overdue order); "" : no such rows. The select may use :today.
    QString alertColumn = {};
    // Said (and nothing queried) when the first filter box is empty.
    QString f1RequiredMessage = {};
    // Whether the screen queries when it opens.
    bool queryAtShow = true;
    // Rebuilds the report's work table before the select, which then reads
    // this workstation's rows (:ws) with none of the filter clauses added.
    ReportRebuild rebuild = nullptr;
};

// The purchase reports' rows, appended to list.
void addPurchaseReportSpecs(QList<ReportSpec> &list);

// Every report of the table, in menu order.
const QList<ReportSpec> &reportSpecs();
// Null when no report has that form name.
const ReportSpec *findReportSpec(const QString &formName);

}  // namespace tavk
