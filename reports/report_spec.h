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
#include <functional>
#include <optional>

namespace tavk {

// How a filter box's text narrows the rows. The text is always a bound
// value: Like matches it anywhere in the column (a typed % or _ is a
// wildcard, see reportLikePattern), Equal compares it whole.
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
    // A fixed list the box offers instead of a select (texts it also takes
    // typed).
    QStringList items = {};
    // An empty box still narrows: its like clause then matches any value
    // but not a missing one (rows without a name are left out).
    bool alwaysApplied = false;
    // Said (and nothing queried) when "查询" finds the box empty; empty: an
    // empty box is allowed.
    QString emptyRefusal = {};
    // Grid columns shown only while this item of the first selector is
    // chosen (hidden under the other items).
    QStringList onlyColumns = {};
    // What "{source}" in the select becomes while this first filter's box
    // holds a text (the report's own source can't be narrowed by it);
    // empty: the report's own source.
    QString source = {};
    // The product key (of 商品资料) a like clause on the product's name
    // goes with: on SQLite the name's trigram index first narrows it to the
    // products holding the text's longest plain run (three characters or
    // more), so the names of every product are not all read.
    QString nameHits = {};
};

// A value the screen works out per row from other columns, in Money.
enum class ReportCalcKind {
    Times,       // a × b
    Minus,       // a − b
    Over,        // a ÷ b (0 when b is 0)
    Discounted,  // a × (100 − b) ÷ 100
    MinusTimes,  // (a − b) × c
    IfPositive,  // a when b > 0, else empty
    IfNegative,  // a when b < 0, else empty
    // A ledger row seen from one side, a its own column, b the other side's
    // and c the settled amount; a row whose other side is empty is its own
    // (+), a row whose own side is empty the other's (−), so on a row
    // where both are empty the second holds and on a row where neither is
    // the value stays empty.
    SideSettled,  // c, or −c
    SideBalance,  // a − c, or −(b − c)
    // a − b on rows whose column c holds the text after "=" in c
    // ("类别=借"); empty on the others.
    MinusWhere,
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
// name followed by the text, or by a pick), "desc" (the query description),
// "box:m1" (a totals box as shown), "plain:m1" (its amount as a plain
// decimal), "com0", "com1", "f1", "com2", "f2", "com3", "f3", "start", "end",
// "state" (the chosen state button), "or:f1:<words>" (the box's text, or the
// words when it is empty), "pick:a|b|c" (the text in the place of the chosen
// state button), "pick1:<a>|<b>" (the text of com1's chosen item's place), "text:<text>"
// (the text itself).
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
    // Grid columns hidden while this choice is made.
    QStringList hiddenColumns = {};
    // The choice in the description line of a report without dates
    // (empty: the caption).
    QString described = {};
};

// A tick box of the tool bar: while unticked its condition (starting with
// " and ") narrows the rows; ticked it lets them all through.
struct ReportCheck {
    QString box;      // object name, c1..
    QString caption;  // "包括库存为零"
    QString unticked;
    // The tick in the description line of a report without dates, ticked
    // and unticked (empty: not described).
    QString describedTicked = {};
    QString describedUnticked = {};
    // Added to the select while the box is ticked (most boxes add nothing).
    QString ticked = {};
};

// What the screen asks of a report that fills a work table before showing
// it: the range (both days whole), the selectors' items and texts, the
// state button, the ticks, the branch (0: all) and the workstation.
class Db;

struct ReportRun {
    QDate first, last;
    int filter1 = -1;
    QString text1;
    int filter2 = -1;
    QString text2;
    int state = -1;
    QList<bool> ticks;
    int shopId = 0;
    int machineNo = 0;
    // Told by a PostgreSQL rebuild, inside its transaction and before it
    // reads anything, the name of the snapshot its reads see (exported
    // for the session's life of that transaction), so that a reader beside
    // it reads the same data; it returns once that reader has taken the
    // snapshot up or given up. A SQLite rebuild tells it (with no name)
    // before it reads anything: the reader beside has begun its reading
    // when it returns.
    std::function<void(const QString &snapshot)> snapshotTaken = {};
    // Told by a SQLite rebuild, on its own connection, once its table holds
    // the list's first rows in their order (every row up to some moment)
    // and before it writes the rest.
    std::function<void(Db &)> firstRowsWritten = {};
};

// One statement with its bound values.
struct ReportStatement {
    QString sql;
    DbParamList params;
};
// A tick box of the tool bar that shows what only some operators may see:
// ticking it asks the right, and a refused right unticks it again. Its
// grid columns and totals boxes (with their labels) show exactly while it
// is ticked; the boxes keep their figures meanwhile (the prints carry them).
struct ReportRightsTick {
    QString box;      // object name, e.g. "c1"; empty: no such box
    QString caption;  // "显示进价利润"
    int right = 0;
    QStringList columns;
    QStringList totals;  // totals boxes, e.g. "v2"
};

// An entry of the print menu that prints a template of its own (with the
// report's dataset and variables, through the print dialog).
struct ReportPrintEntry {
    QString caption;
    QString templateName;
};

class Db;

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
    // What "{source}" in sql reads, unless the first filter names its own.
    QString source = {};
    // Which date the range tests, when the report offers a choice (com0):
    // "{date}" in sql becomes the chosen column's range on :a and :b, or
    // 1=1 for a choice without a column; "{dateColumn}" in the tail becomes
    // the chosen column (a sort by it).
    QList<ReportChoice> dateChoices = {};
    int selectedDate = 0;
    // Buttons narrowing the rows by a state (paid, unpaid ...): the chosen
    // condition follows the filter clauses; a click runs the query again.
    QList<ReportChoice> stateChoices = {};
    int selectedState = 0;
    // Said (and nothing queried) when no date is chosen and the first filter
    // box is empty; empty: no such refusal.
    QString unboundedMessage = {};
    // Rows listed at most when no date is chosen and the first filter box
    // is empty (0: no cap).
    int unboundedLimit = 0;
    // The branch column, or a condition with "{test}" where "= :shop" goes.
    // Its clause goes where the select says "{branch}", if it does.
    QString branchColumn;
    // A third filter (com3, f3) after the second, and the tick boxes; their
    // clauses follow the state condition.
    QList<ReportFilter> filters3 = {};
    QList<ReportCheck> checks = {};
    // Runs before each select (a work table the select reads is rebuilt
    // there); it may bind more parameters on q1.
    std::function<void(DataSet *q1, const QDate &from, const QDate &to)> beforeQuery = {};
    // Said once "查询" has shown its rows; {start} and {end} are the dates.
    QString doneMessage = {};
    // Columns the grid holds (printed, exported) but does not show.
    QStringList hiddenColumns = {};
    // The screen queries when it opens; false leaves the grid empty until 查询.
    bool queryAtShow = true;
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
    // The select orders its rows by those columns first, outermost first and
    // as the grid orders groups (by their shown value, rising): the list is
    // then read a piece at a time like an ungrouped one, showing the groups
    // read whole. Grouped by other columns, it reads every row first.
    bool groupsInReadOrder = false;
    // A list grouped as it opens by one column (groupBy) whose groups can
    // each be read by a select of their own: while the grid is grouped so,
    // the groups are read one after the other in the grid's order, a piece
    // at a time, and each group's count and sums come from a pass over its
    // own rows. A group of a million rows then shows its first at once.
    // groupsSql gives a row per key of a group's rows (键) with the group's
    // shown value (组); "{clauses}" in it takes the report's clauses, so it
    // gives only keys with rows to show. rowsClause takes one group's rows
    // from the list's select: "{keys}" becomes its keys, bound; a null key
    // takes the rows of nullKeyClause. Ungrouped,
    // grouped otherwise, printed or exported, the list is read in the
    // select's own order, as without.
    // keptFigures, where given, gives each key's count and sums from
    // figures the database keeps as the data changes (by the key as text,
    // a null key as an empty one), read instead of the groups' passes
    // while the list is in keptForm's settings (every check box unticked,
    // the other filters' boxes empty): the first filter and the branch
    // must then take or leave a key's rows whole. nullopt where they are
    // not kept (a file made before them): the groups are added up.
    struct GroupReads {
        QString groupsSql;
        QString rowsClause;
        QString nullKeyClause;
        std::function<std::optional<QHash<QString, ResultTotals>>(Db &)> keptFigures = {};
    };
    GroupReads groupReads = {};
    QList<ReportTotal> totals = {};

    QString templateName = {};  // "" : 打印统计报表 prints nothing
    // 打印统计报表 prints an empty result too (the template without rows),
    // and through the preview instead of the print dialog.
    bool printWhenEmpty = false;
    bool printPreview = false;
    QString datasetName = {};
    QList<ReportPrintVariable> variables = {};
    // The print menu's template entries in place of 打印统计报表 and
    // 打印页面报表 (empty: those two).
    QList<ReportPrintEntry> printEntries = {};
    QString exportTitle;  // a text, or a "pick1:" source
    QString drillColumn = {};  // "" : no drill-down
    // A tool-bar button that opens another screen for the current row: the
    // button's right is asked, gParamText := the row's keyField and
    // gViewOnly := 1 before the screen shows (empty screen: no button).
    struct RowScreen {
        QString caption;
        int right = 0;
        QString screen;
    } rowScreen = {};

    // The date range narrows only while the tick box c1 beside it is
    // ticked: "{date}" in sql becomes this column's range, or 1=1.
    QString optionalDateColumn = {};
    // false: no date range at all (the select has no :a and :b), no dates in
    // the description (stock is read as it stands).
    bool dateRange = true;
    // false: no branch button (the report reads every branch).
    bool branchButton = true;
    // false: "打印" has no menu and does nothing.
    bool printMenu = true;
    // The grid's column layout is kept per operator, not per workstation.
    bool layoutPerUser = false;
    // Rows drawn in red: "field>0" (a positive amount), "field=text" or
    // "field<today" (a date before today). The select may compare with :today.
    QString redRows = {};
    // The query description; {com1} {f1} {com2} {f2} {start} {end} are
    // replaced. Empty: the frame's usual line.
    QString descriptionFormat = {};
    // Check boxes beside the state buttons (v1, v2 ...), all ticked at start.
    QStringList ticks = {};
    // Refills the report's work table before the select reads it; the
    // select finds this workstation's rows through :ws.
    std::function<void(Db &, const ReportRun &)> rebuild = {};
    // The rebuild's work table is a temporary table of the connection it
    // runs on: the screen runs the rebuild, the select and its totals on one
    // reader session of its own, which keeps the table while the screen
    // reads on.
    bool sessionWorkTable = false;
    // On PostgreSQL the list's select gives its first groups as it reads
    // (its plan walks an index in the list's order and groups a key at a
    // time): its first rows are shown at once and added up afterwards, where
    // a grouping select otherwise has its totals read beside its first piece.
    bool postgresGroupsAsItReads = false;
    // The list is a few rows, each a sum over many (per warehouse, per
    // supplier): its first row comes only once all of it is summed, so on
    // PostgreSQL it is read without a cursor, and the server may share the
    // summing among its parallel workers, which it never does for a cursor.
    bool fewSums = false;
    // With sessionWorkTable: the whole list's figures (its rows and the sums
    // its footer and totals boxes show) over the work table the run left,
    // read on the session in place of the pass over the list's select where
    // the report adds its table up in fewer steps; nullopt leaves that pass
    // to the screen. The list's select must show every row of the table.
    std::function<std::optional<ResultTotals>(Db &, const ReportRun &)> rebuiltTotals = {};
    // With sessionWorkTable, on PostgreSQL: the figures select of a run
    // (one row, as postgresFigures gives it) over what the rebuild reads,
    // not its table. It runs on a reader of its own while the rebuild
    // runs, in the rebuild's snapshot (ReportRun::snapshotTaken); where it
    // cannot (no snapshot taken up, a failure) the totals are read after
    // the rebuild as without it. nullopt: nothing to add up.
    std::function<std::optional<ReportStatement>(const ReportRun &)> postgresRunFigures = {};
    // With sessionWorkTable, on SQLite: the whole list's figures added up
    // on a reader of their own from what the rebuild reads, while the
    // rebuild runs (it begins its reading once the rebuild has told
    // ReportRun::snapshotTaken). They count only where nothing was written
    // to the data file from before that reader began until the rebuild
    // ended (both then read the same rows); else, or where nullopt, the
    // totals are read after the rebuild as without it.
    std::function<std::optional<ResultTotals>(Db &, const ReportRun &)> sqliteRunFigures = {};
    // With sqliteRunFigures: the select of the list's first rows ({first}
    // their number, :ws the workstation) over the work table, read on the
    // rebuild's connection once it has written them
    // (ReportRun::firstRowsWritten) and shown while it writes the rest.
    QString sqliteFirstRows = {};
    // With sessionWorkTable, on PostgreSQL: the select of the list's first
    // rows ({first} their number) over what the rebuild reads, not its
    // table: the same rows, columns and values in the same order as the
    // list's select gives first. It is read beside the rebuild in its
    // snapshot (before postgresRunFigures, on the same reader), and the
    // rows show while the rebuild runs on; the pieces after them read the
    // table once the rebuild has ended well. nullopt, or a failure, leaves
    // the first rows to the table (postgresFirstRows below).
    std::function<std::optional<ReportStatement>(const ReportRun &)> postgresRunFirstRows = {};
    // With sessionWorkTable, on PostgreSQL: the select of the list's first
    // rows ({first} their number), the same rows in the same order as the
    // list's select gives first, where that one needs what afterFirstRows
    // makes; empty: the list's select.
    QString postgresFirstRows = {};
    // With sessionWorkTable: run on the session once the first rows are
    // read, before any later piece (an index the later pieces read
    // through); its failure leaves them slower, not wrong.
    std::function<void(Db &)> afterFirstRows = {};
    ReportRightsTick rightsTick = {};
    // The select, branch column and tail read instead on SQLite, where a
    // report's best form differs from PostgreSQL's (empty: the same text on
    // both). Both forms give the same rows in the same order. A form's
    // afterFirst and check clauses, where given, replace the report's.
    struct EngineForm {
        QString sql, branchColumn, tail;
        QString afterFirst = {};
        QList<ReportCheck> checks = {};
    } sqliteForm = {};
    // On PostgreSQL, the select (sql and afterFirst; the report's clauses
    // and checks) whose rows the footer and totals add up instead of the
    // list's: the same rows and columns in any order, cheaper to read whole
    // where the list's form is made for its first rows.
    EngineForm postgresTotals = {};
    // A select of figures the database keeps as documents are written (sql
    // and tail, with the branch's and the first filter's clauses only),
    // read instead of the list's own while every check box is unticked and
    // the other filters' boxes are empty: the figures are kept for those
    // settings alone. `ready` makes them ready to read and says whether
    // the database keeps them (a file made before them reads the list's
    // own select).
    struct KeptForm {
        QString sql, tail;
        std::function<bool(Db &)> ready = {};
    } keptForm = {};
    // On PostgreSQL, beside the first rows of a walk (postgresFirstRowsWalk),
    // whose cursor waits meanwhile: the list's rows (sql, afterFirst and
    // tail) over the ids from ":partLow" up to, not including, ":partHigh",
    // whose figures the server works out for each half of the catalogue's
    // ids on a connection of its own at once (productIdHalves).
    EngineForm postgresWalkTotals = {};
    // On PostgreSQL, a select (sql, afterFirst and tail; the report's
    // clauses are added as to the list's, or where it says "{clauses}",
    // at each place) that gives the footer's and the
    // totals boxes' figures in one row, read in place of any pass over the
    // list's rows: "行数" the list's row count, and per summed field a
    // column of its name holding the list's sum (null where no row has a
    // value). For a list that groups, whose sums are sums over the lines
    // and whose row count is the count of its keys: the lines are added up
    // without grouping them.
    EngineForm postgresFigures = {};
    // On PostgreSQL, a list read through a cursor that sorts its whole
    // result before its first row: a select of its first rows ({first}
    // their number) found by walking an index in the list's order, the
    // report's clauses where it says "{clauses}", giving the same columns,
    // values and order as the list's first rows, or fewer rows where its
    // walk ends before it can tell. Read in the cursor's snapshot
    // (Db::selectInPieces' lead); the list's later pieces follow it.
    QString postgresFirstRowsWalk = {};
    // On SQLite, the list's sums made in the program instead of by SQLite's
    // sort: `rows` (as sql: "{source}", the report's clauses at its end,
    // nothing of the tail) is read on the screen's reader session by `sum`,
    // which adds its rows up into a temporary table of that connection, and
    // `list` (no clauses, no parameters) reads that table: the same rows,
    // columns, values and order as the list's select gives. The list, its
    // totals and every later piece are read on that session. Empty rows:
    // the list's select on both engines. `sum` may write only the list's
    // first writeFirst rows and hand back a job that writes the others
    // (else an empty one): the session runs it after the first rows are
    // read, before anything reads on.
    // `totals`, where given, is what the whole list is added up from
    // instead of `list`: a select over the same table with the same
    // columns, in any order, that reads no more than the footer and the
    // totals boxes need (a row count and sums of the table's own figures,
    // the names read by `list` left empty).
    // `figures`, where given, is a one-row select over what `sum` wrote,
    // read as `postgresFigures` is ("行数" and each summed field by its
    // name) instead of adding up `totals` or `list`; where it gives no
    // row, those are added up.
    // `sum` may also decline (nullopt): the rows are few enough for the
    // list's own select, which is then read as without sums.
    // `products`, where given, is a select of the catalogue (t) that ends in
    // its where clause: the report's filters, which test the catalogue
    // alone, go there (where it says "{clauses}", else at its end) and
    // `rows` gets only the branch clause (where it says "{branch}", else at
    // its end); `sum` is handed both (products empty where none is given).
    struct SqliteSums {
        QString rows;
        QString list;
        QString totals = {};
        std::function<std::optional<std::function<void(Db &)>>(Db &, const ReportStatement &rows,
                                                               const ReportStatement &products, qint64 writeFirst)>
            sum = {};
        QString products = {};
        QString figures = {};
    } sqliteSums = {};
    // The list at show (queryAtShow above): showSql (with
    // {shopWhere}/{shopAnd}) replaces the first "查询" when given.
    QString showSql = {};
};

// The stock reports and the stock movement ledger (stock_report_specs.cpp).
void addStockReportSpecs(QList<ReportSpec> &list);

// Every report of the table, in menu order.
const QList<ReportSpec> &reportSpecs();
// Appends the reports of reports/sales_report_specs2.cpp.
void addSalesReportSpecs2(QList<ReportSpec> &list);
// Null when no report has that form name.
const ReportSpec *findReportSpec(const QString &formName);

// The bound value of a report filter's like clause (used with
// "like :p escape '!'"): the box's text anywhere in the column, where a %
// or _ the user typed acts as a wildcard, as the report screens have
// always let it. Quotes and the escape character stay plain text.
QString reportLikePattern(const QString &text);
// The finance reports' rows (reports/finance_report_specs.cpp).
void addFinanceReportSpecs(QList<ReportSpec> &list);
// The purchase reports' rows (reports/purchase_report_specs.cpp).
void addPurchaseReportSpecs(QList<ReportSpec> &list);

}  // namespace tavk
