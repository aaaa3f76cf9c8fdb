// The one report screen: it shows whatever report a ReportSpec describes.
// A tool bar with the filters and the date range, a panel with the title,
// the branch button and the totals, the query description over the grid,
// the grid with its footer (and groups), the print menu and the drill-down.
#pragma once

#include "platform/form_kit.h"
#include "platform/reader_lanes.h"
#include "reports/report_spec.h"

#include <memory>
#include <optional>

#include <QDate>
#include <QHash>
#include <functional>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTimer;
class QTreeWidget;

namespace tavk {

class DataGrid;
class PagedSelect;
class ReaderSession;
class DataSet;

class ReportScreen : public FirstShow<QWidget> {
    Q_OBJECT
public:
    explicit ReportScreen(const ReportSpec &spec, QWidget *parent = nullptr);
    ~ReportScreen() override;

    const ReportSpec &spec() const { return m_spec; }

    // Events, named as the report screens name them.
    void FormShow() override;
    void b1Click();  // 查询
    void openRowScreen();  // the row screen for the current row
    void com1CloseUp();
    void com2CloseUp();
    void SB1Click();
    void sb2Click();
    void di2Click();  // the branch filter
    void g1DblClick();
    void printReport();      // 打印统计报表
    void printGridPages();   // 打印页面报表
    void exportExcel();      // 导出Excel数据
    void exportWeb();        // 导出WEB页面
    void Tree2DblClick();

    // The SQL of the last query and its description line.
    QString lastSql() const { return m_lastSql; }
    QString description() const { return m_description; }
    // A totals box's Money (tests, the print variables).
    QString totalText(const QString &box) const;
    QString exportTitle() const;
    // The row is drawn in red (the report's red-row rule).
    bool isRedRow(int row) const;
    // The source of the chosen first filter where it reads its own (the
    // list's {source} is then that), else empty.
    QString filterOwnSource() const;
    void readRedRule();
    enum class RedTest { Positive, Equal, BeforeToday };
    RedTest m_redTest = RedTest::Equal;
    QString m_redName, m_redValue;

    QToolButton *b0 = nullptr;
    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;  // the row screen's button (rowScreen)
    QMenu *pm1 = nullptr;
    QComboBox *com0 = nullptr;  // the date column, when the report offers one
    QList<class QRadioButton *> stateButtons;
    QList<class QCheckBox *> tickBoxes;
    QComboBox *com1 = nullptr;
    QComboBox *f1 = nullptr;
    class QCheckBox *c1 = nullptr;  // the date range applies (optional ranges)
    QToolButton *SB1 = nullptr;
    QComboBox *com2 = nullptr;
    QComboBox *f2 = nullptr;
    QToolButton *sb2 = nullptr;
    QComboBox *com3 = nullptr;  // the third filter, when the report has one
    QComboBox *f3 = nullptr;
    QList<class QCheckBox *> checkBoxes;
    QDateEdit *dt1 = nullptr;
    QDateEdit *dt2 = nullptr;
    QToolButton *di2 = nullptr;
    QLabel *shopLabel = nullptr;
    QLabel *band = nullptr;
    QLabel *status = nullptr;
    DataGrid *g1 = nullptr;
    DataSet *q1 = nullptr;
    QWidget *p2 = nullptr;
    QTreeWidget *Tree2 = nullptr;
    // The rights tick (ReportSpec::rightsTick), when the report has one.
    class QCheckBox *rightsBox = nullptr;

    // Rows are still being read (the screen refuses to close meanwhile).
    bool isLoading() const { return m_loading; }
    // The rows of the last query's whole result (the list may hold fewer yet).
    qint64 resultRows() const;
    // Reads the rows not read yet (the list shows a long result's rows as it
    // is scrolled); printing, exporting and grouping want them all.
    void readAllReportRows();
    // Lets go of the reader of the rows not read yet (its connection and
    // statement); scrolling on reads the rest afresh from where the list
    // stopped. Called after a while without scrolling.
    void releaseIdleReader();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    // The rights tick and the print menu's template entries
    // (report_screen_tick.cpp).
    void useEngineForm();
    void buildRightsTick();
    void rightsBoxToggled(bool ticked);
    void applyRightsTick();
    void buildPrintEntries();
    void printEntry(const QString &templateName);
    void calcRow();
    void readRestInOneGo();
    void rebuildOnSession(const ReportRun &run);
    // The screen's session (a reader connection of its own) on db's file,
    // opened again where the data module's connection changed.
    void keepSessionOn(const DbPtr &db);
    // ReportSpec::sqliteSums: the rows added up on the screen's session;
    // false where the sums were declined.
    bool sumOnSession(const ReportStatement &rows, const ReportStatement &products);
    DbRows nextReportPiece();
    // The list scrolled to its end reads on (while rows remain unread).
    bool readOnMore(DataSet &ds);
    // The grid's groups need every row before they show: grouped other than
    // as the rows come (groupsInReadOrder).
    bool groupsWantEveryRow() const;
    // The grid's grouping is a leading part of the report's own groupBy
    // (none at all included), or all of it as the report opens.
    bool groupedByLeadOfSpec() const;
    bool groupedAsSpecified() const;
    // Every check box unticked, the other filters' boxes empty and no
    // state chosen: the settings kept figures are kept for.
    bool inKeptSettings() const;
    bool readsKeptForm() const;
    // One group of a list read group by group (ReportSpec::groupReads).
    struct GroupRead {
        QString value;  // as the grid shows it
        QString sql;
        DbParamList params;
        QStringList keys;  // its keys as text, a null one empty
    };
    // The current group's select read to its end: the next one's reads on.
    bool startNextGroupRead();
    // The whole list's figures, each group's set in the grid as it is in.
    ResultTotals groupFigures(const QList<GroupRead> &groups, const QStringList &resultColumns);
    // Leaves the group by group read: the list read again in the select's
    // order, its first rows now.
    void readPlainInstead();
    // A database error of a user action shows in a box; the screen stays.
    void runGuardedReport(const std::function<void()> &action);
    void afterOpen();
    void fillList(QComboBox *box, const QString &sql, const QString &field);
    void applyFilter2Box();
    void applyHiddenColumns();
    void applyColumnModes();
    QString variableValue(const QString &source) const;
    QList<QPair<QString, QString>> printVariables() const;

    ReportSpec m_spec;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, Money> m_totals;
    // The whole result's figures while the dataset holds only its first rows.
    std::optional<ResultTotals> m_whole;
    // The reader whose connection holds the work table (sessionWorkTable),
    // and the connection it was opened beside; declared before the pager,
    // which reads on it, so it goes after the pager.
    std::shared_ptr<ReaderSession> m_session;
    // The session of a query whose sums were declined: not read on, kept
    // for the next.
    std::shared_ptr<ReaderSession> m_sessionAside;
    const Db *m_sessionOf = nullptr;
    // The run the session's work table was last rebuilt for, where the
    // report adds that table up itself (ReportSpec::rebuiltTotals).
    std::optional<ReportRun> m_rebuiltRun;
    // The figures of the last rebuild read beside it from its sources
    // (ReportSpec::postgresRunFigures), while they are awaited.
    struct RunFigures;
    std::shared_ptr<RunFigures> m_runFigures;
    // A rebuild still running on the session while the list shows the
    // first rows read beside it (ReportSpec::postgresRunFirstRows), and
    // those rows until the list takes them.
    std::shared_ptr<RunFigures> m_rebuilding;
    struct SessionStop;
    std::shared_ptr<SessionStop> m_sessionStop;
    std::optional<DbRows> m_sourceFirst;
    // The session's job after the first rows (ReportSpec::afterFirstRows).
    ReaderTask m_afterFirst;
    // The sums' rows not yet written when the first rows are read
    // (ReportSpec::sqliteSums), the session's job that writes them, and
    // what it threw: the list reads on only from a complete table.
    std::function<void(Db &)> m_sumsRest;
    ReaderTask m_sumsRestTask;
    std::shared_ptr<std::exception_ptr> m_sumsRestFailed;
    void throwIfSumsUnwritten();
    // Reads on where the list stops (while rows remain unread).
    std::unique_ptr<PagedSelect> m_pager;
    bool m_moreToRead = false;
    qint64 m_rowsRead = 0;
    QString m_readSql;
    DbParamList m_readParams;
    // Read group by group: the groups still to read, and the list's own
    // select for reading it otherwise.
    bool m_readingGroups = false;
    QList<GroupRead> m_groupQueue;
    QString m_plainSql;
    DbParamList m_plainParams;
    QTimer *m_readerIdle = nullptr;
    QStringList m_list2;  // f2's list while a plain box hides it
    QString m_lastSql;
    QString m_description;
    bool m_loading = false;
    bool m_opening = false;
    bool m_queryButton = false;  // b1Click run by a click on 查询
};

}  // namespace tavk
