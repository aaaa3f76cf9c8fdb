/*
 * Runs a document screen built from a DocumentSpec: it browses a list of headers, edits one
 * document at a time, and saves or deletes it inside a transaction. The current header row decides
 * which lines are bound, and numberChanged carries each move over to the lines and stamps. The
 * edit state in the session (0 browsing, 1 adding, 2 modifying) switches the line dataset between
 * a browsing select and an editable copy. A save checks the data, asks the user, then rewrites
 * lines, header and side records through writeSave. A refusal inside the transaction travels as
 * ChangeRefused.
 */
#include "core/screens/document_screen.h"

#include "core/services/column_limits.h"
#include "core/services/column_ranges.h"
#include "core/services/data_module.h"
#include "core/services/document_guards.h"
#include "core/services/document_posting.h"
#include "core/services/ledger_service.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/sql_name.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_error.h"
#include "platform/desktop.h"
#include "platform/guarded_application.h"
#include "platform/more_rows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The columns of a table, asked once per connection and table.
QStringList tableColumns(Db &db, const QString &table)
{
    // The cache lives as long as the program and is not refreshed, so a column added to a table
    // while the program runs is not seen. The connection name is part of the key because the same
    // table name can exist both in the main database and in the local file, with different
    // columns.
    static QHash<QString, QStringList> cache;
    const QString key = db.name() + QLatin1Char('|') + table;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, db.columnsOf(table));
    return *it;
}

bool hasColumn(const QStringList &columns, const QString &name)
{
    // Names are compared without regard to case, so a field spelled "ShopID" in a select still
    // matches the column "shopid".
    for (const QString &c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The data columns of the dataset that the table has, minus the skipped
// ones (counters the database numbers).
QVector<int> writableFields(const DataSet &ds, const QStringList &tableCols, const QStringList &skip)
{
    // The result holds positions in ds.fields(), not positions in the table, so it can be passed
    // straight to valueAt. Fields of another kind than Data and fields the table lacks are left
    // out, which lets a select carry extra display columns without breaking the insert.
    QVector<int> out;
    const auto &fields = ds.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != FieldKind::Data)
            continue;
        if (!hasColumn(tableCols, fields[i].name))
            continue;
        // An empty name in skip matches nothing, so a document without a counter column may pass
        // an empty one.
        bool skipped = false;
        for (const QString &s : skip)
            if (!s.isEmpty() && s.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                skipped = true;
        if (!skipped)
            out << i;
    }
    return out;
}

// Inserts one row of values into a table; null values are left to the
// column defaults.
void insertRow(Db &db, const QString &table, const QStringList &names, const QVariantList &values)
{
    insertRowsLeavingNulls(db, table, names, {values});
}

// Writes every row of the dataset into the table, with the number column
// set to no. Null values are left to the column defaults, so rows go
// together in multi-row inserts while they leave the same columns null.
void copyLinesInto(Db &db, const DataSet &lines, const QString &table, const QString &numberColumn,
                   const QString &counterColumn, const QString &no)
{
    // The counter column is skipped, so the target database numbers the copied lines itself and a
    // copied line does not keep its old counter.
    const QStringList cols = tableColumns(db, table);
    const QVector<int> idx = writableFields(lines, cols, {counterColumn});
    QStringList names;
    for (int i : idx)
        names << lines.fields()[i].name;
    // When the lines have no field for the number, the column is added at the end. With two
    // writable fields, names grows to three and numberAt is 2; each row then holds two values,
    // gets one empty place, and has the number written there. The row must have names.size()
    // values before values[numberAt] is assigned.
    int numberAt = names.indexOf(numberColumn);
    if (numberAt < 0) {
        names << numberColumn;
        numberAt = names.size() - 1;
    }
    QVector<QVariantList> rows;
    rows.reserve(lines.recordCount());
    for (int r = 0; r < lines.recordCount(); ++r) {
        QVariantList values;
        values.reserve(names.size());
        for (int i : idx)
            values << lines.valueAt(r, i);
        if (values.size() < names.size())
            values << QVariant();
        values[numberAt] = no;
        rows << values;
    }
    insertRowsLeavingNulls(db, table, names, rows);
}

void documentInfo(const QString &text) { MainWindow::ShowInfo(text); }

// A DocumentSpec text with the document's number put in for "%1" (replaced,
// not arg(): a text may name no number), or the generic text when the
// document leaves it empty.
QString specText(const QString &text, const QString &no, const QString &generic)
{
    // The fallback is chosen before the replacement, so a generic text may carry "%1" just as a
    // text of the spec does.
    return QString(text.isEmpty() ? generic : text).replace(QStringLiteral("%1"), no);
}

// A change refused inside the saving or deleting transaction: the message
// is the user's, not a database failure.
class ChangeRefused : public std::runtime_error {
public:
    // The QString is kept beside what() so that the handlers can show the Chinese text without
    // converting it back from a std::string.
    explicit ChangeRefused(const QString &text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

// Without negative stock allowed, a change that would leave goods it
// brought in below zero is refused (core/document_posting.h).
void refuseNegativeStock(Db &main, const QVector<IncomingStock> &levels)
{
    // Say a document brought in 10 and 8 have gone out since, so the level is 2. Taking the
    // document back would leave 2 - 10 = -8, which is refused while gAllowNegativeStock is 0. The
    // levels have to be collected before the change, and this has to run after it but before the
    // commit, since the throw is what undoes the work.
    const QString refusal = negativeStockRefusal(main, levels, session().gAllowNegativeStock != 0);
    if (!refusal.isEmpty())
        throw ChangeRefused(refusal);
}

}  // namespace

DocumentScreen::DocumentScreen(const DocumentSpec &spec, QWidget *parent) : QWidget(parent), m_spec(spec)
{
    // Table and column names can't be bound as parameters and are joined into the SQL text by the
    // methods below, so they are checked before the first statement is built.
    checkSqlName(spec.headerTable);
    checkSqlName(spec.numberColumn);
    checkSqlName(spec.lineTable);
    checkSqlName(spec.lineNumberColumn);
    setObjectName(spec.formClass);
    // Qt deletes the screen once a close is accepted. By ignoring the event, closeEvent therefore
    // also keeps the datasets of a document in editing alive.
    setAttribute(Qt::WA_DeleteOnClose);

    // Both datasets are children of the screen and stay the same objects for its whole life.
    // Browsing and editing only rebind them, so the grids and the connections made here need no
    // renewal.
    m_header = new DataSet(this);
    m_header->setObjectName(spec.names.header);
    m_lines = new DataSet(this);
    m_lines->setObjectName(spec.names.lines);

    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    const DocumentSpec::Names &names = spec.names;
    AddButton = button(names.addButton, QStringLiteral("新增"));
    ModifyButton = button(names.modifyButton, QStringLiteral("修改"));
    DeleteButton = button(names.deleteButton, QStringLiteral("删除"));
    PrintButton = button(names.printButton, QStringLiteral("打印"));
    PriorButton = button(names.priorButton, QStringLiteral("前单"));
    NextButton = button(names.nextButton, QStringLiteral("后单"));
    SearchBox = new QLineEdit(this);
    SearchBox->setObjectName(names.searchBox);
    SearchBox->setPlaceholderText(QStringLiteral("业务单号"));
    SearchBox->setMaximumWidth(160);
    SearchButton = button(names.searchButton, QStringLiteral("查找"));
    DesignBox = new QCheckBox(QStringLiteral("打印格式设计"), this);
    DesignBox->setObjectName(names.designBox);
    AuditStamp = button(names.auditStamp, QString());
    AuditStamp->setFlat(true);
    AuditStamp->setFixedSize(72, 72);
    AuditStamp->setIconSize(QSize(64, 64));
    SettledStamp = button(names.settledStamp, QString());
    SettledStamp->setFlat(true);
    SettledStamp->setFixedSize(72, 72);
    SettledStamp->setIconSize(QSize(64, 64));
    SettledStamp->setVisible(spec.isBill);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(AddButton), static_cast<QWidget *>(ModifyButton),
                       static_cast<QWidget *>(DeleteButton), static_cast<QWidget *>(PrintButton),
                       static_cast<QWidget *>(PriorButton), static_cast<QWidget *>(NextButton)})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(SearchBox);
    bar->addWidget(SearchButton);
    bar->addStretch();
    bar->addWidget(DesignBox);

    headerArea = new QWidget(this);
    headerLayout = new QVBoxLayout(headerArea);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(headerArea, 1);
    auto *stamps = new QVBoxLayout;
    stamps->addWidget(AuditStamp);
    stamps->addWidget(SettledStamp);
    stamps->addStretch();
    top->addLayout(stamps);

    entryPanel = new QWidget(this);
    entryPanel->setObjectName(names.entryPanel);
    entryLayout = new QHBoxLayout(entryPanel);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    E_tm = named<QLineEdit>(entryPanel, "E_tm");
    E_tm->setPlaceholderText(QStringLiteral("条码/助记码/品名"));
    entryLayout->addWidget(new QLabel(QStringLiteral("商品:"), entryPanel));
    entryLayout->addWidget(E_tm);
    entryLayout->addStretch();
    entryPanel->setVisible(false);

    g3 = named<DataGrid>(this, "g3");
    g3->setReadOnly(true);
    g3->setVisible(false);
    g3->setMaximumHeight(180);
    // Bound to the shared hit list from the start: the quick new-product
    // dialog fills that list and shows this grid without a search of ours.
    if (DataModule *dm = DM()) {
        g3->setDataSet(dm->Q_foundpro);
        readOnWhenScrolled(g3->view(), dm->Q_foundpro);  // the search reads its first hits only
    }

    lineGrid = new DataGrid(this);
    lineGrid->setObjectName(names.lineGrid);
    lineGrid->setReadOnly(true);
    lineGrid->setDataSet(m_lines);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(top);
    lay->addWidget(entryPanel);
    lay->addWidget(g3);
    lay->addWidget(lineGrid, 1);

    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(ModifyButton, &QPushButton::clicked, this, [this] { ModifyButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(PriorButton, &QPushButton::clicked, this, [this] { PriorButtonClick(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    connect(SearchButton, &QPushButton::clicked, this, [this] { SearchButtonClick(); });
    connect(AuditStamp, &QPushButton::clicked, this, [this] { AuditStampClick(); });
    connect(SettledStamp, &QPushButton::clicked, this, [this] { SettledStampClick(); });
    connect(DesignBox, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(DesignBox); });
    // What is typed is rounded to the decimals its column keeps before any
    // total or posting is computed from it, so a line and the stock it
    // moves always agree, on either engine.
    connect(m_header, &DataSet::beforePost, this, [this](bool *) {
        if (DM())
            roundToColumnScale(*m_header, columnLimits(DM()->main(), m_spec.headerTable));
    });
    connect(m_lines, &DataSet::beforePost, this, [this](bool *) {
        if (DM())
            roundToColumnScale(*m_lines, columnLimits(DM()->main(), m_spec.lineTable));
    });
    // Moving through the header list brings the matching lines and stamps along. During editing
    // the lines belong to the document being edited, so a scroll signal must not rebind them.
    connect(m_header, &DataSet::afterScroll, this, [this] {
        if (!isEditing())
            numberChanged();
    });
    connect(E_tm, &QLineEdit::textEdited, this, [this] { productBoxEdited(); });
    connect(E_tm, &QLineEdit::returnPressed, this, [this] { productBoxEnter(); });
    connect(g3->view(), &QTableView::activated, this, [this] {
        if (DM() && DM()->Q_foundpro && !DM()->Q_foundpro->isEmpty())
            productChosen(*DM()->Q_foundpro);
    });
    // The state is held in the session, not in the screen, so one left over from an earlier screen
    // of this form class is reset here and again in the destructor.
    session().setEditState(m_spec.formClass, 0);
}

DocumentScreen::~DocumentScreen()
{
    session().setEditState(m_spec.formClass, 0);
}

// The state is stored under the form class, so two screens built with the same formClass share it.
int DocumentScreen::editState() const { return session().editState(m_spec.formClass); }

// An empty result means there is no current document; the stamp handlers test for that before they
// act. The number is trimmed, so padding in the column does not reach comparisons or messages.
QString DocumentScreen::currentNumber() const
{
    if (!m_header->isOpen() || m_header->isEmpty())
        return QString();
    return m_header->value(m_spec.numberColumn).toString().trimmed();
}

void DocumentScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the screen becomes visible again. The flag keeps a later one
    // from resizing the window or running FormShow, which would drop the list and the edit state.
    if (!m_shown) {
        m_shown = true;
        // Shown as a dialog of its own, it opens large enough for its lines
        // (its least size leaves the line grid two rows).
        if (isWindow() && !isMaximized() && !isFullScreen() && screen()) {
            // On an available area of 1366 x 728 the wish is min(1200, 1326) = 1200 by min(760,
            // 688) = 688. expandedTo keeps the window from getting smaller than it already is.
            const QRect avail = screen()->availableGeometry();
            const QSize want = QSize(qMin(1200, avail.width() - 40), qMin(760, avail.height() - 40)).expandedTo(size());
            if (want != size()) {
                resize(want);
                move(avail.center() - QPoint(want.width() / 2, want.height() / 2));
            }
        }
        FormShow();
        // This just fills in year and month as a start for the user's search; no search is run
        // here.
        if (m_searchThisMonthOnShow)
            SearchBox->setText(session().gToday.toString(QStringLiteral("yyyyMM")));
    }
}

// Also called by showAfterChange to go back to the default list, so it has to work on a header
// dataset that is already open, hence the close before the settings are made again.
void DocumentScreen::FormShow()
{
    Session &s = session();
    setEditing(0);
    m_header->close();
    DM()->connectMain();
    m_header->setDb(DM()->Connection1);
    // Batch mode keeps changes of the header in the dataset. The save writes them with its own
    // statements and then discards the pending ones.
    m_header->setMode(DataSet::Batch);
    m_header->setUpdateTable(m_spec.headerTable);
    m_header->setKeyFields(m_spec.numberColumn);
    m_header->setCounterField(QStringLiteral("流水号"));
    // This must come after setEditing, which hands the same add, modify and delete buttons to
    // SetEditButtons4 and could enable them again.
    if (s.gViewOnly == 10) {
        for (QWidget *w : {static_cast<QWidget *>(AddButton), static_cast<QWidget *>(ModifyButton),
                           static_cast<QWidget *>(DeleteButton), static_cast<QWidget *>(SettledStamp)})
            w->setEnabled(false);
    }
    // The value 10 opens the single document gOpenNo; any other value gives the list of latest
    // documents. closeEvent sets the value back to 0, so the request lasts no longer than the
    // screen it was made for.
    if (s.gOpenByNo == 10) {
        reloadHeader(QStringLiteral("select * from ") + m_spec.headerTable + QStringLiteral(" where ") +
                         m_spec.numberColumn + QStringLiteral("=:a"),
                     {{QStringLiteral("a"), s.gOpenNo}});
    } else {
        // The latest 30 documents of the branch by entry sequence, oldest
        // first. The branch filter sits inside the sub-select too, or another
        // branch's newer documents would take up the 30.
        reloadHeader(QStringLiteral("select * from ") + m_spec.headerTable +
                         QStringLiteral(" where 流水号 in (select 流水号 from ") + m_spec.headerTable +
                         s.gShopWhereFilter + QStringLiteral(" order by 流水号 desc limit 30)") + s.gShopAndFilter +
                         QStringLiteral(" order by 流水号"),
                     {});
    }
}

// Replaces the header list and makes its last row current, so a list sorted ascending by entry
// sequence opens on its newest document. The SQL and parameters stay in the dataset, and
// showAfterChange uses them to read the same list again.
void DocumentScreen::reloadHeader(const QString &sql, const DbParamList &params)
{
    {
        // Opening the list and moving to its last row each announce a
        // current document; its lines are read once, for the one shown.
        const QScopedValueRollback<bool> hold(m_holdNumberChanged, true);
        m_header->close();
        m_header->setSql(sql);
        m_header->clearParams();
        for (const auto &p : params)
            m_header->setParam(p.first, p.second);
        m_header->open();
        m_header->last();
    }
    // The block above has ended, so the hold is back to its former value and this call binds the
    // lines once. When a caller such as showAfterChange has its own hold, the former value is true
    // and the call does nothing until that caller is done.
    numberChanged();
}

// The header list is replaced by a select on this one number, so the previous and next buttons
// have no other documents to move to afterwards.
void DocumentScreen::showDocument(const QString &no)
{
    reloadHeader(QStringLiteral("select * from ") + m_spec.headerTable + QStringLiteral(" where ") +
                     m_spec.numberColumn + QStringLiteral("=:a"),
                 {{QStringLiteral("a"), no}});
}

// Brings lines and stamps in step with the current header row. It returns at once while editing,
// so code that leaves editing must call setEditing(0) first, as cancelEdit and save do.
void DocumentScreen::numberChanged()
{
    if (isEditing() || m_holdNumberChanged)
        return;
    bindLinesForBrowsing();
    const QString no = currentNumber();
    MainWindow::ShowAuditStamp(AuditStamp, no);
    if (m_spec.isBill)
        MainWindow::ShowSettledStamp(SettledStamp, no);
}

// The same dataset may come straight from an edit, bound to the local file or to no connection at
// all. Connection, mode, update table, fields and parameter are therefore set again on each call,
// after closing it.
void DocumentScreen::bindLinesForBrowsing()
{
    m_lines->close();
    m_lines->clearFields();  // fields of an in-memory copy
    declareLineFields(*m_lines, false);
    m_lines->setDb(DM()->Connection1);
    m_lines->setMode(DataSet::Immediate);
    m_lines->setUpdateTable(QString());
    m_lines->setSql(QStringLiteral("select * from ") + m_spec.lineTable + QStringLiteral(" where ") +
                    m_spec.lineNumberColumn + QStringLiteral("=:a"));
    m_lines->clearParams();
    m_lines->setParam(QStringLiteral("a"), currentNumber());
    openBrowsingLines(*m_lines, currentNumber());
}

// The caller has already set the SQL and its parameter, so opening the dataset is all that is left
// to do here.
void DocumentScreen::openBrowsingLines(DataSet &lines, const QString &no)
{
    Q_UNUSED(no);
    lines.open();
}

// Binds m_lines to something the user can change without touching the saved lines, in the way
// lineMode says. m_editNumber must be set before the call, because the selects and the scratch
// copy use it. Whatever the mode, the save reads the rows back out of m_lines in writeLines, so
// the modes differ only in where the lines wait until then.
void DocumentScreen::bindLinesForEditing(bool copySavedLines)
{
    const QString selectLines = QStringLiteral("select * from ") + m_spec.lineTable + QStringLiteral(" where ") +
                                m_spec.lineNumberColumn + QStringLiteral("=:a");
    m_lines->close();
    m_lines->clearFields();
    m_lines->clearParams();
    declareLineFields(*m_lines, true);
    switch (m_spec.lineMode) {
    case DocumentSpec::LineMode::ScratchCopy: {
        // The scratch copy in the local file holds one document at a time.
        DM()->ClearScratchTable(m_spec.lineTable);
        Db &local = DM()->local();
        if (copySavedLines) {
            DataSet saved(DM()->Connection1);
            saved.setSql(selectLines);
            saved.setParam(QStringLiteral("a"), m_editNumber);
            saved.open();
            // The copy goes in as one transaction, so an insert that fails does not leave half of
            // the lines in the scratch table.
            Transaction tr(local);
            copyLinesInto(local, saved, m_spec.lineTable, m_spec.lineNumberColumn, m_spec.lineCounterColumn,
                          m_editNumber);
            tr.commit();
        }
        m_lines->setDb(DM()->Connection2);
        // Immediate mode writes each posted line to the scratch table in the local file; the main
        // database is not changed until the save.
        m_lines->setMode(DataSet::Immediate);
        m_lines->setUpdateTable(m_spec.lineTable);
        m_lines->setKeyFields(m_spec.lineCounterColumn);
        m_lines->setCounterField(m_spec.lineCounterColumn);
        m_lines->setSql(selectLines);
        m_lines->setParam(QStringLiteral("a"), m_editNumber);
            m_lines->open();
        break;
    }
    case DocumentSpec::LineMode::DirectBatch:
        // Held in the dataset until the save writes them.
        m_lines->setDb(DM()->Connection1);
        m_lines->setMode(DataSet::Batch);
        m_lines->setUpdateTable(m_spec.lineTable);
        m_lines->setKeyFields(m_spec.lineCounterColumn);
        m_lines->setCounterField(m_spec.lineCounterColumn);
        m_lines->setSql(selectLines);
        m_lines->setParam(QStringLiteral("a"), copySavedLines ? m_editNumber : QString());
            m_lines->open();
        break;
    // The select is run for a new document too, because copyFrom takes the columns from the
    // dataset it is given. The rows are copied, so the local dataset may go out of scope and
    // m_lines works without a connection.
    case DocumentSpec::LineMode::InMemory: {
        DataSet saved(DM()->Connection1);
        saved.setSql(selectLines);
        saved.setParam(QStringLiteral("a"), copySavedLines ? m_editNumber : QString());
        saved.open();
        m_lines->setSql(QString());
        m_lines->setUpdateTable(QString());
        m_lines->setMode(DataSet::Unconnected);
        m_lines->copyFrom(saved);
        break;
    }
    }
}

// State 0 is browsing, 1 adding and 2 modifying; save relies on 1 to tell a new document from a
// changed one.
void DocumentScreen::setEditing(int state)
{
    // SetEditButtons4 gets the buttons but not the state, so the session values are set before it
    // is called. Note that gFormMode runs the other way round: 1 while browsing, 0 while editing.
    session().setEditState(m_spec.formClass, state);
    session().gFormMode = state == 0 ? 1 : 0;
    MainWindow::SetEditButtons4(AddButton, ModifyButton, DeleteButton, PrintButton, PriorButton, NextButton);
    SearchButton->setEnabled(state == 0);
    entryPanel->setVisible(state != 0);
    g3->setVisible(false);
    lineGrid->setReadOnly(state == 0);
}

// The checks run in order and the first refusal ends them, with allowChange, the document's own
// rule, asked last. This happens before editing starts or a deletion is confirmed;
// guardInsideChange repeats the checks on the document's state in the transaction, since that
// state can change in between.
bool DocumentScreen::runGuards(bool forDelete)
{
    DataModule *dm = DM();
    if (m_spec.branchGuard && dm->CheckOtherBranch(m_header))
        return false;
    if (!LoginDialog::HasRight(forDelete ? m_spec.rightDelete : m_spec.rightModify))
        return false;
    const QString no = currentNumber();
    if (m_spec.auditGuard && dm->CheckAudited(no))
        return false;
    if (m_spec.isBill && dm->CheckSettled(no))
        return false;
    if (forDelete && m_spec.hasSerials && dm->CheckDocumentSerials(no))
        return false;
    return allowChange(forDelete);
}

// Fills the shared guards from the spec and runs them on the connection of the open transaction.
// The shop id is -1 when the spec has no branch guard, and serials are looked at for a deletion
// only. refusalInsideChange is asked only when the shared guards had nothing to say. A refusal is
// thrown, so the caller's transaction ends without a commit.
void DocumentScreen::guardInsideChange(Db &main, const QString &no, bool forDelete)
{
    DocumentChangeGuards g;
    g.headerTable = m_spec.headerTable;
    g.numberColumn = m_spec.numberColumn;
    g.no = no;
    g.shopId = m_spec.branchGuard ? session().gShopId : -1;
    g.audited = m_spec.auditGuard;
    g.settled = m_spec.isBill;
    g.serials = forDelete && m_spec.hasSerials;
    QString refusal = lockedChangeRefusal(main, g);
    if (refusal.isEmpty())
        refusal = refusalInsideChange(main, no, forDelete);
    if (!refusal.isEmpty())
        throw ChangeRefused(refusal);
}

// One button with two meanings: it starts a new document while browsing and saves while one is
// being edited. ModifyButton in the same way becomes the cancel button.
void DocumentScreen::AddButtonClick()
{
    if (isEditing()) {
        save();
        return;
    }
    if (!LoginDialog::HasRight(m_spec.rightAdd))
        return;
    Session &s = session();
    try {
        // The length of the prefix picks the numbering: "AB" goes to NewSequenceNo, "A" or an
        // empty prefix to NewDocumentNo. The number is a proposal; save and writeSave ask
        // freeNumber again.
        const QString no = m_spec.prefix.size() >= 2
                               ? MainWindow::NewSequenceNo(m_spec.prefix, m_spec.headerTable, m_spec.numberColumn)
                               : MainWindow::NewDocumentNo(m_spec.prefix, m_spec.headerTable, m_spec.numberColumn);
        m_editNumber = no;
        // The state is switched before append, because the afterScroll handler would otherwise see
        // a browsing screen and bind the lines for browsing in the middle of the setup.
        setEditing(1);
        // The product box by default; a screen whose entry starts elsewhere
        // (the transfer at its source warehouse) moves it in fillDefaults.
        E_tm->setFocus();
        m_header->append();
        m_header->setValue(m_spec.numberColumn, no);
        // Not each header table has these two columns, so they are looked up and filled only when
        // present. fillDefaults runs after them and may replace the values.
        Field f = m_header->findField(QStringLiteral("输入日期"));
        if (f.isValid())
            f.setValue(s.gToday);
        f = m_header->findField(QStringLiteral("shopid"));
        if (f.isValid())
            f.setValue(s.gShopId);
        fillDefaults(*m_header);
        bindLinesForEditing(false);
        // The stamps of the bill shown before don't belong to the new one.
        MainWindow::ShowAuditStamp(AuditStamp, no);
        if (m_spec.isBill)
            MainWindow::ShowSettledStamp(SettledStamp, no);
    } catch (const std::exception &e) {
        showFailure(QString(), e);
        // Told once: a server that is gone fails the way back the same way.
        try {
            cancelEdit();
        } catch (const std::exception &again) {
            if (!isConnectionFault(again))
                throw;
        }
        return;
    }
}

void DocumentScreen::ModifyButtonClick()
{
    if (isEditing()) {
        cancelEdit();
        return;
    }
    if (m_header->isEmpty()) {
        MainWindow::CheckEmpty(m_header);
        return;
    }
    if (!runGuards(false))
        return;
    try {
        // The number is taken before anything can be changed. It stays the key for deleting the
        // old lines and updating the header, whatever the edited row holds later.
        m_editNumber = currentNumber();
        setEditing(2);
        m_header->edit();
        bindLinesForEditing(true);
    } catch (const std::exception &e) {
        showFailure(QString(), e);
        try {
            cancelEdit();
        } catch (const std::exception &again) {
            if (!isConnectionFault(again))
                throw;
        }
    }
}

// Also the way back when AddButtonClick or ModifyButtonClick fails halfway, so it must cope with
// lines that were never opened and with a missing local connection. It can throw itself, because
// numberChanged reads the saved document from the database again.
void DocumentScreen::cancelEdit()
{
    // cancel drops the row being typed, cancelUpdates the changes already posted but held by batch
    // mode; for a new document the second is what takes the appended row away.
    m_header->cancel();
    m_header->cancelUpdates();
    if (m_lines->isOpen()) {
        if (m_lines->isEditing())
            m_lines->cancel();
        if (m_lines->mode() == DataSet::Batch)
            m_lines->cancelUpdates();
    }
    if (m_spec.lineMode == DocumentSpec::LineMode::ScratchCopy && DM()->Connection2)
        DM()->ClearScratchTable(m_spec.lineTable);
    m_editNumber.clear();
    // Editing has to end before numberChanged, which does nothing as long as isEditing() is true.
    setEditing(0);
    numberChanged();
}

// With the screen name 采购单, no text in the spec and the number A1, adding gives "是否保存新增采购单-A1?"
// and modifying gives "是否保存修改的采购单-A1?".
QString DocumentScreen::confirmSaveText(bool adding, const QString &no) const
{
    return specText(adding ? m_spec.texts.confirmAdd : m_spec.texts.confirmModify, no,
                    (adding ? QStringLiteral("是否保存新增") : QStringLiteral("是否保存修改的")) + m_spec.screenName +
                        QStringLiteral("-%1?"));
}

QString DocumentScreen::saveLogText(bool adding, const QString &no) const
{
    return specText(adding ? m_spec.texts.logAdd : m_spec.texts.logModify, no,
                    (adding ? QStringLiteral("新增") : QStringLiteral("修改")) + m_spec.screenName + QStringLiteral("-%1"));
}

QString DocumentScreen::deleteLogText(const QString &no) const
{
    return specText(m_spec.texts.logDelete, no, QStringLiteral("删除") + m_spec.screenName + QStringLiteral("-%1"));
}

QString DocumentScreen::savedText(bool adding, const QString &no) const
{
    return specText(adding ? m_spec.texts.savedAdd : m_spec.texts.savedModify, no,
                    m_spec.screenName + (adding ? QStringLiteral("-%1 保存成功！") : QStringLiteral("-%1 修改成功！")));
}

// A changed document has its old lines deleted and the present ones inserted afresh, so no line
// has to be matched with its earlier self. As copyLinesInto leaves out the counter, the lines get
// new counters on each such save.
void DocumentScreen::writeLines(Db &main, const QString &no, bool replacing)
{
    if (replacing) {
        main.exec(QStringLiteral("delete from ") + m_spec.lineTable + QStringLiteral(" where ") +
                      m_spec.lineNumberColumn + QStringLiteral("=:a"),
                  {{QStringLiteral("a"), m_editNumber}});
    }
    copyLinesInto(main, *m_lines, m_spec.lineTable, m_spec.lineNumberColumn, m_spec.lineCounterColumn, no);
}

// Saving a new document calls this twice: first for the number shown in the question, then inside
// the transaction, where the answer is the one written.
QString DocumentScreen::freeNumber(Db &main, const QString &proposed) const
{
    const Session &s = session();
    return freeDocumentNo(main, m_spec.prefix, m_spec.headerTable, m_spec.numberColumn, proposed, s.gToday, s.gMachineNo);
}

// Does the writing part of a save and expects the caller to hold the transaction, so that any
// throw undoes it as a whole. The number is passed by reference: for a new document it may come
// back different from the one proposed, and save uses the returned one for its message and for
// finding the document.
void DocumentScreen::writeSave(Db &main, bool adding, QString &no)
{
    DataModule *dm = DM();
    Session &s = session();
    // The guards of the 修改 button again: the document may have been
    // audited or paid since.
    if (!adding)
        guardInsideChange(main, m_editNumber, false);
    if (adding) {
        // The proposed number may have been taken meanwhile (another
        // window or another client of this machine number): take the
        // next free one, inside the transaction so nobody else can.
        no = freeNumber(main, no);
    }
    MainWindow::LogOperation(saveLogText(adding, no));
    QVector<IncomingStock> received;
    m_stockBefore.clear();
    if (m_spec.hasStock && !adding) {
        // Order matters here: the levels are locked and noted and the incoming goods collected
        // while the old stock movements still exist, and only then are those rows deleted.
        // stockBeforeChange answers from the noted levels afterwards.
        const QMap<QPair<int, int>, Money> levels = lockDocumentStock(main, m_editNumber);
        for (auto it = levels.cbegin(); it != levels.cend(); ++it)
            m_stockBefore.insert(it.key(), it.value());
        received = incomingStock(main, m_editNumber);
        dm->DeleteQueryRows(QStringLiteral("select * from 商品流通表 where 单号=:a"), {{QStringLiteral("a"), m_editNumber}});
    }
    writeLines(main, no, !adding);

    // The header from the row the user edited.
    m_header->disableControls();
    // The totals are computed from the lines as they stand now, just before the header values are
    // collected, so the header written below agrees with the lines written above.
    computeTotals(*m_header, *m_lines);
    m_header->enableControls();
    const QStringList cols = tableColumns(main, m_spec.headerTable);
    const QVector<int> idx = writableFields(*m_header, cols, {QStringLiteral("流水号")});
    QStringList names;
    QVariantList values;
    // recNo counts from 1 and valueAt from 0, so record 3 is read as row 2.
    for (int i : idx) {
        names << m_header->fields()[i].name;
        values << m_header->valueAt(m_header->recNo() - 1, i);
    }
    // The edited row still holds the proposed number; the one settled in this transaction replaces
    // it, so header and lines carry the same number.
    const int numberAt = names.indexOf(m_spec.numberColumn);
    if (numberAt >= 0)
        values[numberAt] = no;
    if (adding) {
        insertRow(main, m_spec.headerTable, names, values);
    } else {
        // Gives "update T set a=:p0,b=:p1 where n=:key". The generated names p0, p1 and so on
        // can't clash with key. Unlike the insert, null values are written too, so a box the user
        // emptied is emptied in the table as well.
        QStringList sets;
        DbParamList params;
        for (int i = 0; i < names.size(); ++i) {
            const QString p = QStringLiteral("p%1").arg(i);
            sets << names[i] + QStringLiteral("=:") + p;
            params.append({p, values[i]});
        }
        params.append({QStringLiteral("key"), m_editNumber});
        main.exec(QStringLiteral("update ") + m_spec.headerTable + QStringLiteral(" set ") +
                      sets.join(QLatin1Char(',')) + QStringLiteral(" where ") + m_spec.numberColumn +
                      QStringLiteral("=:key"),
                  params);
    }
    if (m_spec.auditCode != 0) {
        LedgerService(main).saveAudit(no, auditNote(), s.gTodayText, m_spec.auditCode, s.gOperatorId, auditAmount());
    }
    writeSideRecords(main, no);
    // Comes last, when the new lines and side records are in place. The list is empty for a new
    // document and for one without stock.
    refuseNegativeStock(main, received);
}

// Checks first, then asks, then writes. Until the transaction starts, nothing has been changed in
// the main database, so the early refusals only have to put the header back into editing.
void DocumentScreen::save()
{
    // A line still open in the grid is not yet part of the dataset's posted rows and has not been
    // rounded by beforePost, so the user has to finish it first.
    if (m_lines->isEditing()) {
        documentInfo(QStringLiteral("更改数据没有提交,请刷新修改数据!"));
        return;
    }
    // Read now, because setEditing(0) further down resets the state while the choice is still
    // needed for the closing message.
    const bool adding = editState() == 1;
    try {
        if (m_header->isEditing())
            m_header->post();  // held: the header is written below
    } catch (const DataSetAbort &) {
        return;
    } catch (const std::exception &e) {
        if (isConnectionFault(e))
            showFailure(QStringLiteral("单据没有保存："), e);
        else
            documentInfo(errorMessage(e));
        return;
    }
    // The header was posted for the checks; a save that stops here leaves
    // the document in editing, so its boxes must take input again.
    auto resumeEditing = [this] {
        // Edit is called only when the header has a row and is not in edit mode already, so the
        // function can be used after each refusal without knowing how far the save got.
        if (isEditing() && m_header->isOpen() && !m_header->isEmpty() && !m_header->isEditing())
            m_header->edit();
    };
    // A number its column can't hold is refused here, on both engines alike.
    if (const QString error = linesRangeError(*m_lines, numericColumnRanges(DM()->main(), m_spec.lineTable));
        !error.isEmpty()) {
        documentInfo(error);
        resumeEditing();
        return;
    }
    // validate holds the document's own rules; the text lengths are looked at only when it agrees,
    // so the user gets one message at a time.
    if (!validate() || !textsFitColumns()) {
        resumeEditing();
        return;
    }
    QString no = m_editNumber;
    if (adding) {
        // Another window (another copy on this computer draws the same
        // numbers) may have saved the proposed number meanwhile: the
        // question names the number this save will use.
        try {
            no = freeNumber(DM()->main(), no);
        } catch (const std::exception &e) {
            showFailure(QStringLiteral("单据没有保存："), e);
            resumeEditing();
            return;
        }
    }
    if (MainWindow::AskDeclined(confirmSaveText(adding, no))) {
        resumeEditing();
        return;
    }

    DataModule *dm = DM();
    Db &main = dm->main();
    try {
        Transaction tr(main);
        writeSave(main, adding, no);
        tr.commit();
    } catch (const DataSetAbort &) {
        return;
    } catch (const ChangeRefused &e) {
        // ChangeRefused derives from std::runtime_error, so it has to be caught before
        // std::exception, or the user would be told of a failed save instead of the reason for the
        // refusal.
        documentInfo(e.message);
        resumeEditing();
        return;
    } catch (const std::exception &e) {
        // Nothing of the save stays: the transaction is rolled back and the
        // document stays in editing, as the user left it. A lost server's
        // message says so itself.
        showFailure(isConnectionFault(e) ? QStringLiteral("单据保存失败：") : QStringLiteral("单据保存失败，所有修改已撤销："),
                    e);
        resumeEditing();
        return;
    }

    // The rows are already in the database through writeSave. The changes still pending in the
    // batch datasets are dropped so they can't be applied a second time.
    m_header->cancelUpdates();
    if (m_lines->mode() == DataSet::Batch)
        m_lines->cancelUpdates();
    if (m_spec.lineMode == DocumentSpec::LineMode::ScratchCopy)
        dm->ClearScratchTable(m_spec.lineTable);
    m_editNumber.clear();
    setEditing(0);
    // Runs after setEditing(0), since the lines of the saved document are bound only while
    // browsing. The empty second argument marks this as a save, not a deletion.
    showAfterChange(no, QString());
    documentInfo(savedText(adding, no));
}

// Gives the level from before the save, though the document's old movements are already deleted.
// If 10 was noted for product 7 in warehouse 2, the answer stays 10 during the whole save; a pair
// the old document did not have is read from the database at the time of the call.
Money DocumentScreen::stockBeforeChange(Db &main, int product, int warehouse) const
{
    const auto it = m_stockBefore.constFind({product, warehouse});
    return it != m_stockBefore.constEnd() ? *it : warehouseStock(main, product, warehouse);
}

// ChangeRefused is known in this source file only, so code elsewhere that runs inside a save or
// deletion refuses through this method.
void DocumentScreen::refuseChange(const QString &text) { throw ChangeRefused(text); }

// Removes the document and what hangs on it, inside the caller's transaction. The guards come
// first; the incoming goods are read before their movements are deleted. The header goes last of
// the records, and the stock check follows when the movements are gone.
void DocumentScreen::writeDelete(Db &main, const QString &no)
{
    DataModule *dm = DM();
    guardInsideChange(main, no, true);
    if (!m_spec.quietDelete)
        MainWindow::LogOperation(deleteLogText(no));
    QVector<IncomingStock> received;
    if (m_spec.hasStock) {
        received = incomingStock(main, no);
        dm->DeleteQueryRows(QStringLiteral("select * from 商品流通表 where 单号=:a"), {{QStringLiteral("a"), no}});
    }
    LedgerService(main).removeBill(no);
    dm->DeleteWhere(QStringLiteral("财_审核"), QStringLiteral("单号"), no);
    deleteSideRecords(main, no);
    dm->DeleteWhere(m_spec.lineTable, m_spec.lineNumberColumn, no);
    dm->DeleteWhere(m_spec.headerTable, m_spec.numberColumn, no);
    refuseNegativeStock(main, received);
}

void DocumentScreen::DeleteButtonClick()
{
    if (isEditing())
        return;
    if (MainWindow::CheckEmpty(m_header) || m_header->isEmpty())
        return;
    if (!runGuards(true))
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    const QString no = currentNumber();
    // The list stays as it was, on the document that followed (or, for
    // the last one, preceded) the deleted one.
    QString neighbour;
    {
        // The neighbour must be noted before the deletion, while the list still holds the row. In
        // a list A, B, C, deleting B gives C; deleting C gives B, because row 2 + 1 is not below
        // 3; deleting a lone document gives an empty number.
        const int row = m_header->currentRow();
        const int at = m_header->fieldIndex(m_spec.numberColumn);
        if (at >= 0 && row + 1 < m_header->recordCount())
            neighbour = m_header->valueAt(row + 1, at).toString().trimmed();
        else if (at >= 0 && row > 0)
            neighbour = m_header->valueAt(row - 1, at).toString().trimmed();
    }
    DataModule *dm = DM();
    Db &main = dm->main();
    try {
        Transaction tr(main);
        writeDelete(main, no);
        tr.commit();
    } catch (const ChangeRefused &e) {
        documentInfo(e.message);
        return;
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "),
                                   QStringLiteral("单据删除失败，数据没有改变：") + errorMessage(e));
        return;
    }
    if (!m_spec.quietDelete)
        MainWindow::ShowDeleted();
    // An empty neighbour is allowed: the reread list then simply keeps the row reloadHeader made
    // current.
    showAfterChange(neighbour, no);
}

// After a save the document must be shown, so three lists are tried in turn: the former one, the
// default one, and the single document. After a deletion the neighbour is only looked for in the
// former list, and failing to find it is no reason to change lists.
void DocumentScreen::showAfterChange(const QString &no, const QString &deleted)
{
    // The list the user was looking at (the latest documents, a search,
    // one opened document), read again.
    // The lines are bound once, after the document to show is current.
    {
        const QScopedValueRollback<bool> hold(m_holdNumberChanged, true);
        // SQL and parameters are copied out first, because reloadHeader clears the dataset's own
        // parameters before it sets the ones it was given.
        const QString sql = m_header->sql();
        const DbParamList params = m_header->params();
        if (!sql.isEmpty())
            reloadHeader(sql, params);
        if (!deleted.isEmpty()) {
            if (!no.isEmpty())
                m_header->locate(m_spec.numberColumn, no);
        } else if (!m_header->locate(m_spec.numberColumn, no)) {
            // A new document outside that list (a search of older ones):
            // the latest documents hold it.
            FormShow();
            if (!m_header->locate(m_spec.numberColumn, no))
                showDocument(no);
        }
    }
    // The hold kept the reloads and locates above from binding lines; this one call does it for
    // the row finally chosen.
    numberChanged();
}

bool DocumentScreen::textsFitColumns()
{
    // Every text is checked against its column before anything is written:
    // PostgreSQL would refuse the whole save, SQLite would keep it all.
    Db &main = DM()->main();
    TooLongText t;
    // recNo is 0 when there is no current record, in which case there is no header text to check.
    if (m_header->recNo() > 0 &&
        findTooLongText(*m_header, m_header->recNo() - 1, columnLimits(main, m_spec.headerTable), &t)) {
        documentInfo(t.column + QStringLiteral("太长,最多") + QString::number(t.limit) + QStringLiteral("个字,请重新输入!"));
        return false;
    }
    const auto lineLimits = columnLimits(main, m_spec.lineTable);
    for (int r = 0; r < m_lines->recordCount(); ++r) {
        if (findTooLongText(*m_lines, r, lineLimits, &t)) {
            m_lines->setRecNo(r + 1);
            lineGrid->setFocus();
            documentInfo(QStringLiteral("第") + QString::number(r + 1) + QStringLiteral("行商品的") + t.column +
                 QStringLiteral("太长,最多") + QString::number(t.limit) + QStringLiteral("个字,请重新输入!"));
            return false;
        }
    }
    return true;
}

void DocumentScreen::PriorButtonClick() { MainWindow::PriorRecord(m_header); }
void DocumentScreen::NextButtonClick() { MainWindow::NextRecord(m_header); }

// The typed text is matched anywhere in the number. The escape character in the SQL has to be the
// one containsPattern uses, or a typed "%" or "_" would act as a wildcard.
void DocumentScreen::SearchButtonClick()
{
    MainWindow::SearchDocuments(AddButton, SearchBox, m_header,
                              QStringLiteral("select * from ") + m_spec.headerTable + QStringLiteral(" where ") +
                                  m_spec.numberColumn + QStringLiteral(" like :a escape '!' order by 流水号"),
                              {{QStringLiteral("a"), containsPattern(SearchBox->text().trimmed())}});
    numberChanged();
}

void DocumentScreen::AuditStampClick()
{
    const QString no = currentNumber();
    if (no.isEmpty())
        return;
    LoginDialog::ToggleAudit(no, AuditStamp, AddButton);
}

void DocumentScreen::SettledStampClick()
{
    if (!m_spec.isBill || isEditing() || currentNumber().isEmpty())
        return;
    // The payment may have settled the bill, so the stamp is read again when openPayment returns.
    openPayment();
    MainWindow::ShowSettledStamp(SettledStamp, currentNumber());
}

void DocumentScreen::PrintButtonClick()
{
    // Printing is refused while editing, so a printout shows the document as it was saved.
    if (isEditing() || m_header->isEmpty() || !Mainfrm())
        return;
    Mainfrm()->printTemplate(m_spec.templateName.isEmpty() ? m_spec.screenName : m_spec.templateName,
                             {{m_header, m_spec.headerTable}, {m_lines, m_spec.lineTable}}, printVariables(),
                             DesignBox->isChecked());
}

void DocumentScreen::productBoxEdited()
{
    // Outside 互联网 the hits follow every keystroke; there only Enter
    // searches, to spare the line.
    if (session().gRunMode != QStringLiteral("互联网"))
        findProducts();
}

void DocumentScreen::productBoxEnter() { findProducts(); }

// Tells whether Enter in the product box looked for a text and found no product. The conditions
// are ordered so that the search, which costs a query and changes the hit grid, runs only for
// Enter in a filled box outside 互联网. A search that failed gives false and does not count as
// finding nothing.
bool DocumentScreen::enterFoundNothing(QObject *watched, int key)
{
    DataModule *dm = DM();
    return watched == E_tm && (key == Qt::Key_Return || key == Qt::Key_Enter) && !E_tm->text().trimmed().isEmpty() &&
           session().gRunMode != QStringLiteral("互联网") && dm && findProducts() && dm->Q_foundpro->isEmpty();
}

// True means that the search ran, not that it found something; callers look at Q_foundpro for
// that. An empty box hides the hits and gives false.
bool DocumentScreen::findProducts()
{
    DataModule *dm = DM();
    const QString text = E_tm->text().trimmed();
    if (text.isEmpty() || !dm) {
        g3->setVisible(false);
        return false;
    }
    try {
        dm->FindProducts(text);
    } catch (const std::exception &e) {
        documentInfo(errorMessage(e));
        return false;
    }
    // The constructor binds the grid only if the data module existed by then, so the binding is
    // checked again before the hits are shown.
    if (g3->dataSet() != dm->Q_foundpro)
        g3->setDataSet(dm->Q_foundpro);
    g3->setVisible(!dm->Q_foundpro->isEmpty());
    return true;
}

void DocumentScreen::closeEvent(QCloseEvent *e)
{
    if (isEditing()) {
        documentInfo(QStringLiteral("业务正在进行,请先保存或取消-") + m_spec.screenName + QStringLiteral("!"));
        e->ignore();
        return;
    }
    // These session values were set for opening this one screen. They are reset so that the next
    // document screen starts with its normal list and buttons.
    session().gOpenByNo = 0;
    session().gViewOnly = 0;
    e->accept();
}

}  // namespace tavk

#include "moc_document_screen.cpp"
