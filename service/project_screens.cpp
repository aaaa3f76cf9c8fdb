/*
 * Two record screens, one for project jobs with their follow-ups and one for software and website
 * projects, each with a list on the left and a form on the right. m_state steers both: 0 browses
 * and shows the current row of q1, 1 adds, 2 changes; b1 and b2 start an edit from state 0 and
 * save or cancel it otherwise. Rows flow from a query through q1 into the boxes, and back through
 * a struct that is checked, confirmed and passed to ProjectBook or WebProjectBook. The job screen
 * has a second dataset, q2, and a second state, m_followState, for follow-ups. FormShow opens the
 * first list, and on the job screen it fills the choice boxes before that.
 */
#include "service/quotation_screens.h"

#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "platform/desktop.h"
#include "service/project_book.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// searchClick treats this text in the search box as no search text at all.
const QString kProjectSearchHint = QStringLiteral("请输入查询内容");
// Stands for "empty" in the date boxes, so this one day can't be entered as a real date.
const QDate kNoProjectDate(1900, 1, 1);

// A date box that may stay empty: its minimum stands for "no date".
QDateEdit *projectDate(QWidget *parent, const char *name)
{
    QDateEdit *d = namedDate(parent, name);
    d->setMinimumDate(kNoProjectDate);
    // Qt shows this text in place of the minimum date. It is a space because an empty string would
    // switch the feature off and show 1900.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kNoProjectDate);
    return d;
}

QDate projectDateOf(const QDateEdit *d)
{
    return d->date() == kNoProjectDate ? QDate() : d->date();
}

// Follows the same steps as the reader in openJobs: null gives an invalid date, a timestamp its
// day, and other text its first ten characters read as ISO.
QDate projectStoredDate(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.date() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Counterpart of projectDateOf: a null or unreadable value shows as an empty box.
void showProjectDate(QDateEdit *d, const QVariant &v)
{
    const QDate day = projectStoredDate(v);
    d->setDate(day.isValid() ? day : kNoProjectDate);
}

// Employees (or departments) by key: the active ones to choose from; a
// stored key of one who left is still shown by name.
void fillProjectChoices(QComboBox *box, const QString &sql)
{
    // The query must return the key first and the name second. Signals are held back so that
    // clearing and refilling don't look like a choice made by the operator.
    const QSignalBlocker block(box);
    box->clear();
    // Entry 0 with key 0 means "nobody". clearBoxes, the × buttons and the fallback in
    // chooseProjectKey all count on it being first.
    box->addItem(QString(), 0);
    const DbRows r = DM()->main().select(sql);
    for (const QVariantList &row : r.rows)
        box->addItem(row.value(1).toString(), row.value(0).toInt());
}

// A key missing from the list is looked up by name and appended, so the next call with that key
// finds it without a query. Table and column are joined into the SQL and come from literals in the
// callers.
void chooseProjectKey(QComboBox *box, int key, const QString &table, const QString &nameColumn)
{
    int i = box->findData(key);
    if (i < 0 && key > 0) {
        box->addItem(DM()->main()
                         .scalar(QStringLiteral("select ") + nameColumn + QStringLiteral(" from ") + table +
                                     QStringLiteral(" where 编号=:a"),
                                 {{QStringLiteral("a"), key}})
                         .toString(),
                     key);
        i = box->count() - 1;
    }
    // Key 0 lands on the empty entry, and so does a negative key that isn't in the list: findData
    // gives -1 and qMax lifts it to 0.
    box->setCurrentIndex(qMax(0, i));
}

// A box without a current entry yields 0 as well, which the check functions read as not chosen.
int projectKeyOf(const QComboBox *box)
{
    return box->currentData().toInt();
}

// Key first, name second, as fillProjectChoices expects. Staff who have left are filtered out
// here; chooseProjectKey brings one back when a stored record needs the name.
const char *const kEmployeeChoices = "select 编号,名字 from 雇员资料 where 离职=0 order by 编号";

}  // namespace

// ---------------------------------------------------------------- jobs

ProjectScreen::ProjectScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZswapfrm"));
    setWindowTitle(QStringLiteral("工程进度管理/工程跟进回访"));
    // Both datasets are children of the screen and are created before the grids that bind to them.
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    // Relies on newToolbar giving the bar a QHBoxLayout; with another layout type this cast would
    // be invalid.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    bExit = named<QToolButton>(bar, "bExit", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("打印"));
    auto *printMenu = new QMenu(b4);
    printMenu->addAction(QStringLiteral("工程分配单"), this, [this] { runGuarded([this] { print(); }); });
    b4->setMenu(printMenu);
    // A click opens the menu at once, so b4 needs no click handler of its own.
    b4->setPopupMode(QToolButton::InstantPopup);
    bq1 = named<QToolButton>(bar, "bq1", QStringLiteral("超时未完成工程查询"));
    bq2 = named<QToolButton>(bar, "bq2", QStringLiteral("超时未完成约会查询"));
    bq3 = named<QToolButton>(bar, "bq3", QStringLiteral("已完成未回访查询"));
    bq4 = named<QToolButton>(bar, "bq4", QStringLiteral("全部未完成工程查询"));
    C_design = named<QCheckBox>(bar, "C_design", QStringLiteral("打印格式设计"));
    for (QWidget *w : std::initializer_list<QWidget *>{bExit, b1, b2, b3, b4, bq1, bq2, bq3, bq4, C_design})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *search = new QHBoxLayout;
    CB_status = named<QComboBox>(this, "CB_status");
    // The order of these entries is the index into kStatus in searchClick; change both together.
    // Index 3, all records, is preselected.
    CB_status->addItems({QStringLiteral("未完成"), QStringLiteral("已完成"), QStringLiteral("已取消"), QStringLiteral("全部资料")});
    CB_status->setCurrentIndex(3);
    r1 = named<QRadioButton>(this, "r1", QStringLiteral("客户名称或联系人"));
    r2 = named<QRadioButton>(this, "r2", QStringLiteral("工程项目或客户需求"));
    r1->setChecked(true);
    E_search = named<QLineEdit>(this, "E_search", kProjectSearchHint);
    bSearch = named<QToolButton>(this, "bSearch", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{CB_status, r1, r2, E_search, bSearch})
        search->addWidget(w);
    search->addStretch();
    root->addLayout(search);

    auto *body = new QHBoxLayout;
    g1 = named<DataGrid>(this, "g1");
    g1->setReadOnly(true);
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text(QStringLiteral("接单时间"), 90), GridColumn::text(QStringLiteral("客户"), 130),
                    GridColumn::text(QStringLiteral("项目"), 130), GridColumn::text(QStringLiteral("联系人"), 70),
                    GridColumn::checkBox(QStringLiteral("完成"), 40), GridColumn::checkBox(QStringLiteral("跟进"), 40)});
    // A job whose deadline has come is drawn in red, whatever its state.
    g1->setRowColours([this](int row, int) {
        // Looked up on each call because q1 is reopened with different queries. A result without
        // the column is painted in the default colours.
        const int field = q1->fieldIndex(QStringLiteral("规定时间"));
        if (field < 0)
            return RowColours{};
        const bool overdue = jobOverdue(projectStoredDate(q1->valueAt(row, field)), session().gToday);
        return RowColours{overdue ? QColor(Qt::red) : QColor(), {}};
    });
    body->addWidget(g1, 2);

    auto *right = new QVBoxLayout;
    auto *record = named<QWidget>(this, "recordPanel");
    auto *form = new QGridLayout(record);
    e_no = namedReadOnly(record, "e_no");
    // The names of the boxes on this form are also the strings checkProjectJob returns, and
    // b1Click finds the box to focus through them.
    e_taken = projectDate(record, "e_taken");
    e_taker = named<QComboBox>(record, "e_taker");
    e_customer = named<QLineEdit>(record, "e_customer");
    e_contact = named<QLineEdit>(record, "e_contact");
    e_reach = named<QLineEdit>(record, "e_reach");
    e_project = named<QLineEdit>(record, "e_project");
    e_need = named<QPlainTextEdit>(record, "e_need");
    e_need->setMaximumHeight(60);
    e_deadline = projectDate(record, "e_deadline");
    e_department = named<QComboBox>(record, "e_department");
    e_handedTo = named<QComboBox>(record, "e_handedTo");
    e_handedOn = projectDate(record, "e_handedOn");
    e_progress = named<QLineEdit>(record, "e_progress");
    e_done = named<QCheckBox>(record, "e_done", QStringLiteral("已完成"));
    e_cancelled = named<QCheckBox>(record, "e_cancelled", QStringLiteral("已取消"));
    e_closedOn = projectDate(record, "e_closedOn");
    e_closer = named<QComboBox>(record, "e_closer");
    e_visited = named<QCheckBox>(record, "e_visited", QStringLiteral("已回访"));
    e_visitedOn = projectDate(record, "e_visitedOn");
    e_visitor = named<QComboBox>(record, "e_visitor");
    e_visitNote = named<QPlainTextEdit>(record, "e_visitNote");
    e_visitNote->setMaximumHeight(50);
    bClearHanded = named<QToolButton>(record, "bClearHanded", QStringLiteral("×"));
    bClearCloser = named<QToolButton>(record, "bClearCloser", QStringLiteral("×"));
    bClearVisitor = named<QToolButton>(record, "bClearVisitor", QStringLiteral("×"));
    for (QToolButton *b : {bClearHanded, bClearCloser, bClearVisitor})
        b->setToolTip(QStringLiteral("取消接修人员并重新选择"));
    layOutForm(form, record,
               {{{QStringLiteral("工程单号："), e_no}, {QStringLiteral("接单日期："), e_taken}},
                {{QStringLiteral("接单人员："), e_taker}, {QStringLiteral("客户名称："), e_customer}},
                {{QStringLiteral("联 系 人："), e_contact}, {QStringLiteral("联系方式："), e_reach}},
                {{QStringLiteral("工程项目："), e_project}, {QStringLiteral("规定到期时间："), e_deadline}},
                {{QStringLiteral("工程需求："), e_need, nullptr, 2}},
                {{QStringLiteral("移交部门："), e_department}, {QStringLiteral("移交人员："), e_handedTo, bClearHanded}},
                {{QStringLiteral("移交日期："), e_handedOn}, {QStringLiteral("工程进度："), e_progress}},
                {{QString(), e_done, e_cancelled}, {QStringLiteral("结单日期："), e_closedOn}},
                {{QStringLiteral("结单人员："), e_closer, bClearCloser}, {QString(), e_visited}},
                {{QStringLiteral("回访日期："), e_visitedOn}, {QStringLiteral("回访人员："), e_visitor, bClearVisitor}},
                {{QStringLiteral("跟进意见："), e_visitNote, nullptr, 2}}});
    right->addWidget(record);

    followPanel = named<QWidget>(this, "followPanel");
    auto *followForm = new QGridLayout(followPanel);
    f_date = projectDate(followPanel, "f_date");
    f_employee = named<QComboBox>(followPanel, "f_employee");
    f_content = named<QLineEdit>(followPanel, "f_content");
    f_next = projectDate(followPanel, "f_next");
    layOutForm(followForm, followPanel,
               {{{QStringLiteral("跟进日期："), f_date}, {QStringLiteral("跟进人员："), f_employee}},
                {{QStringLiteral("跟进内容："), f_content}, {QStringLiteral("下次跟进："), f_next}}});
    auto *followButtons = new QHBoxLayout;
    // These buttons belong to the screen and not to followPanel: the panel is disabled while
    // browsing, and fb1 must still be clickable to start a follow-up.
    fb1 = namedButton(this, "fb1", QStringLiteral("新增"));
    fb2 = namedButton(this, "fb2", QStringLiteral("修改"));
    fb3 = namedButton(this, "fb3", QStringLiteral("删除"));
    for (QPushButton *b : {fb1, fb2, fb3})
        followButtons->addWidget(b);
    followButtons->addStretch();
    g2 = named<DataGrid>(this, "g2");
    g2->setReadOnly(true);
    g2->setDataSet(q2);
    // The second column reads 跟进人, the employee name that openFollowUps joins in. 跟进人员, used here
    // as its heading, is the numeric key in the table.
    g2->setColumns({GridColumn::text(QStringLiteral("跟进"), QStringLiteral("跟进内容"), 220),
                    GridColumn::text(QStringLiteral("跟进人"), QStringLiteral("跟进人员"), 80),
                    GridColumn::text(QStringLiteral("跟进日期"), 90),
                    GridColumn::text(QStringLiteral("下次日期"), QStringLiteral("下次跟进日期"), 100)});
    right->addWidget(g2, 1);
    right->addWidget(followPanel);
    right->addLayout(followButtons);
    body->addLayout(right, 3);
    root->addLayout(body, 1);

    // Closing passes through closeEvent, so this button can't leave a half-edited job behind.
    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E_search, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(C_design, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(C_design); });
    // Captured by value in each handler, so bq1 to bq4 call fixedQuery with 0 to 3.
    int which = 0;
    for (QToolButton *b : {bq1, bq2, bq3, bq4}) {
        connect(b, &QToolButton::clicked, this, [this, which] { runGuarded([this, which] { fixedQuery(which); }); });
        ++which;
    }
    connect(fb1, &QPushButton::clicked, this, [this] { runGuarded([this] { followAddClick(); }); });
    connect(fb2, &QPushButton::clicked, this, [this] { runGuarded([this] { followModifyClick(); }); });
    connect(fb3, &QPushButton::clicked, this, [this] { runGuarded([this] { followDeleteClick(); }); });
    // The × buttons stay enabled while browsing, hence the state test: without it a click would
    // blank a name that the stored row still holds.
    connect(bClearHanded, &QToolButton::clicked, this, [this] {
        if (m_state != 0)
            e_handedTo->setCurrentIndex(0);
    });
    connect(bClearCloser, &QToolButton::clicked, this, [this] {
        if (m_state != 0)
            e_closer->setCurrentIndex(0);
    });
    connect(bClearVisitor, &QToolButton::clicked, this, [this] {
        if (m_state != 0)
            e_visitor->setCurrentIndex(0);
    });
    // Moves of the current row are ignored during an edit, or they would overwrite what has been
    // typed.
    connect(q1, &DataSet::afterScroll, this, [this] {
        if (m_state == 0) {
            showCurrent();
            openFollowUps();
        }
    });
    // Mirrors the current follow-up into the panel, or blanks it when there is none. It is also
    // triggered by hand from openFollowUps and followModifyClick.
    connect(q2, &DataSet::afterScroll, this, [this] {
        if (m_followState != 0)
            return;
        const bool any = q2->isOpen() && !q2->isEmpty();
        showProjectDate(f_date, any ? q2->value(QStringLiteral("跟进日期")) : QVariant());
        showProjectDate(f_next, any ? q2->value(QStringLiteral("下次日期")) : QVariant());
        f_content->setText(any ? q2->value(QStringLiteral("跟进")).toString() : QString());
        // chooseProjectKey may query the database, so it is skipped when there is no data module.
        if (DM())
            chooseProjectKey(f_employee, any ? q2->value(QStringLiteral("跟进人员")).toInt() : 0,
                             QStringLiteral("雇员资料"), QStringLiteral("名字"));
    });

    // The reminder runs once, a moment after the screen opens, and its
    // timer goes with its first tick.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Three seconds, in milliseconds.
    m_timer->setInterval(3000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The timer is inside its own signal at this point, so it may not be deleted directly.
        // Asking before remind() means an error there can't skip the clean-up.
        m_timer->deleteLater();
        runGuarded([this] { remind(); });
    });
    m_timer->start();
    // Both calls touch widgets created above, so they come last. The order counts too:
    // setFollowEditing reads m_state, which setEditing sets.
    setEditing(0);
    setFollowEditing(0);
}

// The child objects are destroyed by the base class, after this class's own part is gone. A
// dataset that signals while closing would then run a handler on a half-destroyed screen, so the
// connections are cut first.
ProjectScreen::~ProjectScreen()
{
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

void ProjectScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    // The choices must be in place before openList below, since showing the first job selects
    // entries in these boxes.
    for (QComboBox *b : {e_taker, e_handedTo, e_closer, e_visitor, f_employee})
        fillProjectChoices(b, QString::fromUtf8(kEmployeeChoices));
    fillProjectChoices(e_department, QStringLiteral("select 编号,部门名称 from 部门资料 order by 编号"));
    // Starts with the open jobs, whatever CB_status shows; that box takes effect with a search.
    // The branch filter is appended to an existing condition, so it has to be empty or continue it
    // with "and".
    openList(QStringLiteral("select * from Quenda_商务安排 where 完成=0 ") + session().gShopAndFilter +
                 QStringLiteral(" order by 接单时间"),
             {});
}

// Each list of jobs is opened here. The query must return all columns of the job table, because
// showCurrent, the delete and the branch check read from the row. With keepNo, that job becomes
// the current one.
void ProjectScreen::openList(const QString &sql, const DbParamList &params, const QString &keepNo)
{
    DM()->OpenSQL(q1, sql, params);
    if (!keepNo.isEmpty())
        q1->locate(QStringLiteral("单号"), keepNo);
    // Called directly so that the form and the follow-ups are brought up to date for an empty
    // result too.
    showCurrent();
    openFollowUps();
}

// Reopens q2 even without a current job, so the follow-ups of the previous one don't stay on
// screen.
void ProjectScreen::openFollowUps()
{
    const QString no = q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("单号")).toString() : QString();
    // The left join keeps a follow-up whose employee record is missing; its name column is then
    // null.
    DM()->OpenSQL(q2,
                  QStringLiteral("select n.*,e.名字 as 跟进人 from Quenda_商务跟进 n left join 雇员资料 e on "
                                 "e.编号=n.跟进人员 where n.商务号=:a order by n.跟进日期,n.编号"),
                  {{QStringLiteral("a"), no}});
    // Triggered by hand so that the panel is refreshed after each reopening. During a follow-up
    // edit it is left out, because the boxes hold typed text.
    if (m_followState == 0)
        Q_EMIT q2->afterScroll();
}

// Covers the job form and leaves the follow-up panel alone. Index 0 is the empty entry that
// fillProjectChoices puts first.
void ProjectScreen::clearBoxes()
{
    for (QLineEdit *e : {e_no, e_customer, e_contact, e_reach, e_project, e_progress})
        e->clear();
    e_need->clear();
    e_visitNote->clear();
    for (QDateEdit *d : {e_taken, e_deadline, e_handedOn, e_closedOn, e_visitedOn})
        d->setDate(kNoProjectDate);
    for (QComboBox *c : {e_taker, e_department, e_handedTo, e_closer, e_visitor})
        c->setCurrentIndex(0);
    for (QCheckBox *c : {e_done, e_cancelled, e_visited})
        c->setChecked(false);
}

// Copies the current row of q1 into the form. It does nothing during an edit, so code that leaves
// an edit must call setEditing(0) first.
void ProjectScreen::showCurrent()
{
    if (m_state != 0)
        return;
    // Cleared before the test for a row, so an empty list leaves an empty form and not the last
    // job shown.
    clearBoxes();
    if (!q1->isOpen() || q1->isEmpty())
        return;
    auto v = [this](const char *f) { return q1->value(QString::fromUtf8(f)); };
    e_no->setText(v("单号").toString());
    e_customer->setText(v("客户").toString());
    e_contact->setText(v("联系人").toString());
    e_reach->setText(v("联系").toString());
    e_project->setText(v("项目").toString());
    e_progress->setText(v("进度").toString());
    e_need->setPlainText(v("需求").toString());
    e_visitNote->setPlainText(v("跟进意见").toString());
    showProjectDate(e_taken, v("接单时间"));
    showProjectDate(e_deadline, v("规定时间"));
    showProjectDate(e_handedOn, v("移交时间"));
    showProjectDate(e_closedOn, v("完成时间"));
    showProjectDate(e_visitedOn, v("跟进时间"));
    const QString staff = QStringLiteral("雇员资料"), name = QStringLiteral("名字");
    chooseProjectKey(e_taker, v("接单人员").toInt(), staff, name);
    chooseProjectKey(e_handedTo, v("移交人员").toInt(), staff, name);
    chooseProjectKey(e_closer, v("销单人员").toInt(), staff, name);
    chooseProjectKey(e_visitor, v("跟进人员").toInt(), staff, name);
    chooseProjectKey(e_department, v("移交部门").toInt(), QStringLiteral("部门资料"), QStringLiteral("部门名称"));
    e_done->setChecked(v("完成").toInt() != 0);
    e_cancelled->setChecked(v("取消").toInt() != 0);
    // In this table 跟进 is the return-visit flag; the follow-up table has a text column with the
    // same name.
    e_visited->setChecked(v("跟进").toInt() != 0);
}

// Switches the form between browsing (0), adding (1) and changing (2). It moves no data: callers
// clear or reload the boxes themselves.
void ProjectScreen::setEditing(int state)
{
    m_state = state;
    const bool on = state != 0;
    // This session value runs opposite to m_state: 1 while browsing, 0 during an edit. It is set
    // ahead of the button update.
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b4, b3);
    // Text boxes become read-only and not disabled, so their content can still be selected and
    // copied while browsing. The other boxes are disabled below.
    for (QLineEdit *e : {e_customer, e_contact, e_reach, e_project, e_progress})
        e->setReadOnly(!on);
    e_need->setReadOnly(!on);
    e_visitNote->setReadOnly(!on);
    for (QWidget *w : std::initializer_list<QWidget *>{e_taken, e_taker, e_deadline, e_department, e_handedTo, e_handedOn,
                                                       e_done, e_cancelled, e_closedOn, e_closer, e_visited,
                                                       e_visitedOn, e_visitor})
        w->setEnabled(on);
    // Grid, search and fixed queries are locked during an edit, since they could move or reload q1
    // under the form.
    for (QWidget *w : std::initializer_list<QWidget *>{g1, bSearch, E_search, bq1, bq2, bq3, bq4})
        w->setEnabled(!on);
}

// Has two roles: while browsing it prepares an empty form for a new job, and during an edit it
// saves, for an addition and a change alike.
void ProjectScreen::b1Click()
{
    Session &s = session();
    if (m_state == 0) {
        clearBoxes();
        // Just a proposal. ProjectBook::save settles the number inside its transaction, so the
        // stored one can differ.
        e_no->setText(MainWindow::NewDocumentNo(QStringLiteral("7"), QStringLiteral("Quenda_商务安排"), QStringLiteral("单号")));
        e_taken->setDate(s.gToday);
        setEditing(1);
        e_taker->setFocus();
        return;
    }
    ProjectJob j;
    j.no = e_no->text();
    // Used by the insert alone; a change keeps the entry date already stored.
    j.entered = s.gToday;
    j.taken = projectDateOf(e_taken);
    j.taker = projectKeyOf(e_taker);
    j.customer = e_customer->text();
    j.contact = e_contact->text();
    j.reach = e_reach->text();
    j.project = e_project->text();
    j.need = e_need->toPlainText();
    j.deadline = projectDateOf(e_deadline);
    j.department = projectKeyOf(e_department);
    j.handedTo = projectKeyOf(e_handedTo);
    j.handedOn = projectDateOf(e_handedOn);
    j.progress = e_progress->text();
    j.done = e_done->isChecked();
    j.cancelled = e_cancelled->isChecked();
    j.closedOn = projectDateOf(e_closedOn);
    j.closer = projectKeyOf(e_closer);
    j.visited = e_visited->isChecked();
    j.visitedOn = projectDateOf(e_visitedOn);
    j.visitor = projectKeyOf(e_visitor);
    j.visitNote = e_visitNote->toPlainText();
    // A shop id of 0 or below is replaced by 1, so a new job always carries a positive branch.
    j.shopId = s.gShopId > 0 ? s.gShopId : 1;
    // save runs the same check again. Here it serves the operator: the message appears before the
    // question, and the focus goes to the box at fault.
    if (const auto p = checkProjectJob(j)) {
        MainWindow::ShowInfo(p->message);
        if (QWidget *w = findChild<QWidget *>(p->box))
            w->setFocus();
        return;
    }
    const bool adding = m_state == 1;
    // A declined question returns with the state untouched, so the typed data stays in the form
    // for further editing.
    if (MainWindow::AskDeclined((adding ? QStringLiteral("是否新增商务工程单-") : QStringLiteral("是否修改商务工程单-")) +
                                j.project))
        return;
    // The lambda takes j by reference, so after a successful save j.no holds the number really
    // used. On failure the form stays in edit mode and the input isn't lost.
    if (!runQuotationWrite(QStringLiteral("商务工程单没有保存"),
                           [&] { ProjectBook(DM()->main()).save(j, adding, s.gToday, s.gMachineNo); }))
        return;
    // Has to come before the list is reloaded: showCurrent and the scroll handler ignore rows
    // during an edit.
    setEditing(0);
    // After an addition the list of open jobs replaces whatever query was showing, and the new
    // number is looked up in it.
    if (adding)
        openList(QStringLiteral("select * from Quenda_商务安排 where 完成=0 ") + s.gShopAndFilter +
                     QStringLiteral(" order by 接单时间"),
                 {}, j.no);
    else {
        // After a change the current query is kept. The job is located again by number, since a
        // reload needn't keep the position.
        q1->refresh();
        q1->locate(QStringLiteral("单号"), j.no);
        showCurrent();
        openFollowUps();
    }
}

// Has two roles: during an edit it cancels, otherwise it starts a change of the current job.
void ProjectScreen::b2Click()
{
    if (m_state != 0) {
        // State first, then the reload: with the state still set, showCurrent would return at once
        // and the discarded input would stay visible.
        setEditing(0);
        showCurrent();
        return;
    }
    // Either check returning true ends the attempt before the form is unlocked.
    if (DM()->CheckOtherBranch(q1) || MainWindow::CheckEmpty(q1))
        return;
    setEditing(2);
    e_taker->setFocus();
}

void ProjectScreen::b3Click()
{
    if (m_state != 0 || MainWindow::CheckEmpty(q1) || DM()->CheckOtherBranch(q1))
        return;
    // Said before the question too; the delete decides again on the locked row.
    if (q1->value(QStringLiteral("完成")).toInt() != 0 || q1->value(QStringLiteral("取消")).toInt() != 0) {
        MainWindow::ShowInfo(closedProjectText());
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    const QString no = q1->value(QStringLiteral("单号")).toString();
    // The number was copied beforehand, so the delete doesn't depend on the current row. If it
    // fails, the list is left as it is.
    if (!runQuotationWrite(QStringLiteral("商务工程单没有删除"), [&] { ProjectBook(DM()->main()).remove(no); }))
        return;
    q1->refresh();
    showCurrent();
    openFollowUps();
}

// Combines one text condition, one status condition and the branch filter. The text is bound as a
// parameter and doesn't become part of the SQL.
void ProjectScreen::searchClick()
{
    if (m_state != 0)
        return;
    const QString text = E_search->text().trimmed() == kProjectSearchHint ? QString() : E_search->text().trimmed();
    // Indexed by CB_status. qBound keeps the index inside the array: -1, when nothing is selected,
    // becomes 0 and searches the open jobs.
    static const char *const kStatus[] = {" and 完成=0 ", " and 完成<>0 ", " and 取消<>0 ", " "};
    // One parameter serves both columns. The escape character "!" named here has to be the one
    // containsPattern puts before wildcard characters.
    const QString textPart = r1->isChecked()
                                 ? QStringLiteral("((客户 like :t escape '!' or 联系人 like :t escape '!'))")
                                 : QStringLiteral("((项目 like :t escape '!' or 需求 like :t escape '!'))");
    // Latest intake first, unlike the other job lists, which start with the oldest.
    openList(QStringLiteral("select * from Quenda_商务安排 where ") + textPart +
                 QString::fromUtf8(kStatus[qBound(0, CB_status->currentIndex(), 3)]) + session().gShopAndFilter +
                 QStringLiteral(" order by 接单时间 desc"),
             {{QStringLiteral("t"), containsPattern(text)}});
}

// Runs one of the four toolbar queries, numbered in button order. The status and text of the
// search row play no part.
void ProjectScreen::fixedQuery(int which)
{
    if (m_state != 0)
        return;
    const Session &s = session();
    // "On or before today" as "before tomorrow": stored dates keep a time.
    const DbParamList tomorrow = {{QStringLiteral("a"), s.gToday.addDays(1)}};
    switch (which) {
    case 0:
        openList(QStringLiteral("select * from Quenda_商务安排 where 完成=0 and 规定时间<:a ") + s.gShopAndFilter +
                     QStringLiteral(" order by 接单时间"),
                 tomorrow);
        break;
    case 1: {
        // All branches are shown when the session says so or when its filter is blank. remind()
        // uses the same rule; keep the two in step.
        const bool all = s.gAllBranches == 1 || s.gShopAndFilter.trimmed().isEmpty();
        DbParamList p = tomorrow;
        // Added together with the :sh condition below, so that statement and parameters match.
        if (!all)
            p.append({QStringLiteral("sh"), s.gShopId});
        // Distinct, because a job with three due follow-ups would otherwise appear three times.
        // One due follow-up is enough to list a job here, whereas reminderMessages looks at the
        // latest next date alone.
        openList(QStringLiteral("select distinct m.* from Quenda_商务安排 m,Quenda_商务跟进 n where m.完成=0 ") +
                     (all ? QString() : QStringLiteral(" and m.shopid=:sh")) +
                     QStringLiteral(" and m.单号=n.商务号 and n.下次日期<:a order by m.接单时间"),
                 p);
        break;
    }
    // Finished jobs whose return-visit flag isn't set yet.
    case 2:
        openList(QStringLiteral("select * from Quenda_商务安排 where 完成<>0 and 跟进=0 ") + s.gShopAndFilter +
                     QStringLiteral(" order by 接单时间"),
                 {});
        break;
    // Takes bq4, which passes 3: the same open jobs FormShow starts with.
    default:
        openList(QStringLiteral("select * from Quenda_商务安排 where 完成=0 ") + s.gShopAndFilter +
                     QStringLiteral(" order by 接单时间"),
                 {});
        break;
    }
}

// Runs from the timer, some seconds after the screen was built, so it asks again whether the data
// module exists.
void ProjectScreen::remind()
{
    if (!DM())
        return;
    const Session &s = session();
    const bool all = s.gAllBranches == 1 || s.gShopAndFilter.trimmed().isEmpty();
    // One message box per line, so a job that is both overdue and awaiting contact is announced
    // twice.
    for (const QString &m : reminderMessages(ProjectBook(DM()->main()).openJobs(all, s.gShopId), s.gToday))
        MainWindow::ShowInfo(m);
}

// Works like setEditing, but for the follow-up panel: 0 browses, 1 adds, 2 changes. While it is
// on, fb1 and fb2 turn into red confirm and cancel buttons.
void ProjectScreen::setFollowEditing(int state)
{
    m_followState = state;
    const bool on = state != 0;
    followPanel->setEnabled(on);
    fb1->setText(on ? QStringLiteral("确定") : QStringLiteral("新增"));
    fb2->setText(on ? QStringLiteral("取消") : QStringLiteral("修改"));
    const QString style = on ? QStringLiteral("color: red;") : QString();
    fb1->setStyleSheet(style);
    fb2->setStyleSheet(style);
    fb3->setEnabled(!on);
    g2->setEnabled(!on);
    // The search comes back when both states are idle; ending a follow-up must not unlock it while
    // the job form is still being edited.
    bSearch->setEnabled(!on && m_state == 0);
    E_search->setEnabled(!on && m_state == 0);
}

// The first click opens an empty follow-up for the current job, and the next one saves it. A
// change started by followModifyClick is saved here as well.
void ProjectScreen::followAddClick()
{
    const Session &s = session();
    if (m_followState == 0) {
        if (!q1->isOpen() || q1->isEmpty())
            return;
        m_followId = 0;
        f_content->clear();
        f_date->setDate(s.gToday);
        // Left empty on purpose: checkFollowUp refuses a missing next date, so the operator has to
        // pick one.
        f_next->setDate(kNoProjectDate);
        f_employee->setCurrentIndex(0);
        setFollowEditing(1);
        f_content->setFocus();
        return;
    }
    FollowUp u;
    // State 2 carries the id noted by followModifyClick; id 0 makes saveFollowUp insert a new
    // record.
    u.id = m_followState == 2 ? m_followId : 0;
    u.jobNo = q1->value(QStringLiteral("单号")).toString();
    u.content = f_content->text();
    u.date = projectDateOf(f_date);
    u.employee = projectKeyOf(f_employee);
    u.next = projectDateOf(f_next);
    // The box names returned here are those of the f_ widgets in the panel.
    if (const auto p = checkFollowUp(u)) {
        MainWindow::ShowInfo(p->message);
        if (QWidget *w = findChild<QWidget *>(p->box))
            w->setFocus();
        return;
    }
    // u is captured by reference, so a newly drawn id is in u.id afterwards and the locate below
    // can use it.
    if (!runQuotationWrite(QStringLiteral("跟进记录没有保存"), [&] { ProjectBook(DM()->main()).saveFollowUp(u); }))
        return;
    // The state is reset before the reopening, as openFollowUps refreshes the panel in state 0
    // alone.
    setFollowEditing(0);
    openFollowUps();
    q2->locate(QStringLiteral("编号"), u.id);
}

void ProjectScreen::followModifyClick()
{
    if (m_followState != 0) {
        setFollowEditing(0);
        // Cancelling moves no row, so the signal is sent by hand to put the stored values back
        // into the boxes.
        Q_EMIT q2->afterScroll();
        return;
    }
    if (!q1->isOpen() || q1->isEmpty() || MainWindow::CheckEmpty(q2))
        return;
    // Noted when the change begins, so the save goes to this follow-up and doesn't read the id
    // from q2 again.
    m_followId = q2->value(QStringLiteral("编号")).toInt();
    // Content, employee and next date are already shown from the current row. The contact date is
    // moved to today, and that is what gets stored unless the operator changes it.
    f_date->setDate(session().gToday);
    setFollowEditing(2);
    f_content->setFocus();
}

// Without a follow-up, or during an edit of one, it ends silently.
void ProjectScreen::followDeleteClick()
{
    if (m_followState != 0 || !q2->isOpen() || q2->isEmpty())
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    const int id = q2->value(QStringLiteral("编号")).toInt();
    if (!runQuotationWrite(QStringLiteral("跟进记录没有删除"), [&] { ProjectBook(DM()->main()).removeFollowUp(id); }))
        return;
    // Reopening also refreshes the panel, which then shows the new current follow-up or goes
    // blank.
    openFollowUps();
}

// Prints the current job together with the follow-ups held in q2. It needs a current row and the
// main window that does the printing.
void ProjectScreen::print()
{
    if (MainWindow::CheckEmpty(q1) || !Mainfrm())
        return;
    // An empty date box prints as empty text, because toString of an invalid QDate is an empty
    // string.
    auto date = [](const QDateEdit *d) { return projectDateOf(d).toString(QStringLiteral("yyyy-MM-dd")); };
    // The sheet of the current job.
    DataSet job;
    // A dataset of its own, because q1 holds the whole list and the sheet is for one job. It lives
    // on the stack, so nothing may use &job after print() returns.
    job.setDb(DM()->Connection1);
    job.setSql(QStringLiteral("select * from Quenda_商务安排 where 单号=:a"));
    job.setParam(QStringLiteral("a"), q1->value(QStringLiteral("单号")).toString());
    job.open();
    // The extra fields come from the boxes because the row holds just keys for staff and
    // department, while the boxes show their names.
    Mainfrm()->printTemplate(QStringLiteral("商务工程分配单"),
                             {{&job, QStringLiteral("商务工程资料")}, {q2, QStringLiteral("工程跟进资料")}},
                             {{QStringLiteral("标题"), session().gCompanyName + QStringLiteral("商务工程跟进单")},
                              {QStringLiteral("客户联系人"), e_contact->text()},
                              {QStringLiteral("规定到期时间"), date(e_deadline)},
                              {QStringLiteral("接单人员"), e_taker->currentText()},
                              {QStringLiteral("接单日期"), date(e_taken)},
                              {QStringLiteral("移交人员"), e_handedTo->currentText()},
                              {QStringLiteral("移交部门"), e_department->currentText()},
                              {QStringLiteral("移交日期"), date(e_handedOn)},
                              {QStringLiteral("结单人员"), e_closer->currentText()},
                              {QStringLiteral("结单日期"), date(e_closedOn)},
                              {QStringLiteral("跟进人员"), e_visitor->currentText()},
                              {QStringLiteral("跟进日期"), date(e_visitedOn)}},
                             C_design->isChecked());
}

// Ignoring the event keeps the window open, however the close was asked for, until the job is
// saved or cancelled.
void ProjectScreen::closeEvent(QCloseEvent *e)
{
    if (m_state != 0) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-商务工程管理!"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- websites

WebProjectScreen::WebProjectScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("Tzkjhlfrm"));
    setWindowTitle(QStringLiteral("软件网站业务管理"));
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    // Holds the customer suggestions. customerTyped opens it, and it is closed again once a
    // customer is chosen or the name is emptied.
    qCustomers = new DataSet(this);

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    bExit = named<QToolButton>(bar, "bExit", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("打印"));
    auto *printMenu = new QMenu(b4);
    printMenu->addAction(QStringLiteral("项目资料打印"), this, [this] { runGuarded([this] { print(); }); });
    b4->setMenu(printMenu);
    b4->setPopupMode(QToolButton::InstantPopup);
    bq1 = named<QToolButton>(bar, "bq1", QStringLiteral("到期提醒项目查询"));
    bq2 = named<QToolButton>(bar, "bq2", QStringLiteral("过期项目查询"));
    bq3 = named<QToolButton>(bar, "bq3", QStringLiteral("全部未完成项目查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{bExit, b1, b2, b3, b4, bq1, bq2, bq3})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *search = new QHBoxLayout;
    E_search = named<QLineEdit>(this, "E_search");
    s1 = named<QRadioButton>(this, "s1", QStringLiteral("已完成"));
    s2 = named<QRadioButton>(this, "s2", QStringLiteral("未完成"));
    s3 = named<QRadioButton>(this, "s3", QStringLiteral("已取消"));
    s4 = named<QRadioButton>(this, "s4", QStringLiteral("所有资料"));
    s4->setChecked(true);
    auto *statusBox = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(statusBox);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    // Adding a radio button to this layout moves it into statusBox, and radio buttons exclude each
    // other within one parent. Done before t1 is checked below; with a common parent, checking t1
    // would uncheck s4.
    for (QRadioButton *r : {s1, s2, s3, s4})
        statusLayout->addWidget(r);
    t1 = named<QRadioButton>(this, "t1", QStringLiteral("客户名称或联系人"));
    t2 = named<QRadioButton>(this, "t2", QStringLiteral("工程项目或进度备注"));
    t1->setChecked(true);
    // A second container, so that t1 and t2 form a group separate from the status buttons.
    auto *textBox = new QWidget(this);
    auto *textLayout = new QHBoxLayout(textBox);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(t1);
    textLayout->addWidget(t2);
    bSearch = named<QToolButton>(this, "bSearch", QStringLiteral("查询"));
    search->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    for (QWidget *w : std::initializer_list<QWidget *>{E_search, statusBox, textBox, bSearch})
        search->addWidget(w);
    search->addStretch();
    root->addLayout(search);

    auto *body = new QHBoxLayout;
    g1 = named<DataGrid>(this, "g1");
    g1->setReadOnly(true);
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text(QStringLiteral("项目"), 150), GridColumn::text(QStringLiteral("开始日期"), 85),
                    GridColumn::text(QStringLiteral("到期日期"), 85), GridColumn::text(QStringLiteral("公司"), 130),
                    GridColumn::text(QStringLiteral("联系人"), 70), GridColumn::text(QStringLiteral("QQ"), 80),
                    GridColumn::checkBox(QStringLiteral("完成"), 40), GridColumn::checkBox(QStringLiteral("取消"), 40)});
    body->addWidget(g1, 2);

    auto *record = named<QWidget>(this, "recordPanel");
    auto *form = new QGridLayout(record);
    e_no = namedReadOnly(record, "e_no");
    // As on the job screen, the box names must match the strings that checkWebProject returns.
    e_company = named<QLineEdit>(record, "e_company");
    e_contact = named<QLineEdit>(record, "e_contact");
    e_phone = named<QLineEdit>(record, "e_phone");
    e_address = named<QLineEdit>(record, "e_address");
    e_qq = named<QLineEdit>(record, "e_qq");
    e_email = named<QLineEdit>(record, "e_email");
    e_postcode = named<QLineEdit>(record, "e_postcode");
    e_kind = named<QComboBox>(record, "e_kind");
    // Editable, so a type outside the suggested list can be typed and an older stored one can be
    // shown.
    e_kind->setEditable(true);
    e_kind->addItems(webProjectKinds());
    e_member = named<QLineEdit>(record, "e_member");
    e_start = projectDate(record, "e_start");
    e_expiry = projectDate(record, "e_expiry");
    e_remind = projectDate(record, "e_remind");
    e_platform = named<QLineEdit>(record, "e_platform");
    bPlatform = named<QToolButton>(record, "bPlatform", QStringLiteral("打开"));
    e_domain = named<QLineEdit>(record, "e_domain");
    bDomain = named<QToolButton>(record, "bDomain", QStringLiteral("打开"));
    e_filing = named<QLineEdit>(record, "e_filing");
    e_domainPassword = named<QLineEdit>(record, "e_domainPassword");
    e_hostAddress = named<QLineEdit>(record, "e_hostAddress");
    e_ftpName = named<QLineEdit>(record, "e_ftpName");
    e_hostPassword = named<QLineEdit>(record, "e_hostPassword");
    e_databaseAddress = named<QLineEdit>(record, "e_databaseAddress");
    e_databaseName = named<QLineEdit>(record, "e_databaseName");
    e_databasePassword = named<QLineEdit>(record, "e_databasePassword");
    e_price = named<QLineEdit>(record, "e_price");
    e_progress = named<QLineEdit>(record, "e_progress");
    e_done = named<QCheckBox>(record, "e_done", QStringLiteral("已完成"));
    e_cancelled = named<QCheckBox>(record, "e_cancelled", QStringLiteral("已取消"));
    e_remark = named<QPlainTextEdit>(record, "e_remark");
    e_remark->setMaximumHeight(60);
    layOutForm(form, record,
               {{{QStringLiteral("序    号："), e_no}, {QStringLiteral("项目类型："), e_kind}},
                {{QStringLiteral("客户名称："), e_company}, {QStringLiteral("联 系 人："), e_contact}},
                {{QStringLiteral("联系电话："), e_phone}, {QStringLiteral("联系地址："), e_address}},
                {{QStringLiteral("QQ 号 码："), e_qq}, {QStringLiteral("电子邮箱："), e_email}},
                {{QStringLiteral("邮政编码："), e_postcode}, {QStringLiteral("会员名称："), e_member}},
                {{QStringLiteral("开始日期："), e_start}, {QStringLiteral("到期日期："), e_expiry}},
                {{QStringLiteral("提醒日期："), e_remind}, {QString(), e_done, e_cancelled}},
                {{QStringLiteral("管理平台："), e_platform, bPlatform, 2}},
                {{QStringLiteral("域名："), e_domain, bDomain}, {QStringLiteral("密码："), e_domainPassword}},
                {{QStringLiteral("备案号："), e_filing}},
                {{QStringLiteral("空 间 IP："), e_hostAddress}, {QStringLiteral("FTP名："), e_ftpName}},
                {{QStringLiteral("密码："), e_hostPassword}},
                {{QStringLiteral("数据库IP："), e_databaseAddress}, {QStringLiteral("数据库名："), e_databaseName}},
                {{QStringLiteral("密码："), e_databasePassword}},
                {{QStringLiteral("价格备注："), e_price}, {QStringLiteral("完成进度："), e_progress}},
                {{QStringLiteral("备注："), e_remark, nullptr, 2}}});
    // Created after the form's boxes, so as a later sibling it is drawn on top of them. It shares
    // grid cells with the rows below the company name and stays hidden until there are
    // suggestions.
    gCustomers = named<DataGrid>(record, "gCustomers");
    gCustomers->setReadOnly(true);
    gCustomers->setDataSet(qCustomers);
    gCustomers->setColumns({GridColumn::text(QStringLiteral("名称"), 150), GridColumn::text(QStringLiteral("联系人"), 70),
                            GridColumn::text(QStringLiteral("地区"), 70)});
    gCustomers->setMaximumHeight(160);
    gCustomers->hide();
    form->addWidget(gCustomers, 2, 1, 1, 3);
    body->addWidget(record, 3);
    root->addLayout(body, 1);

    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    // Return on an empty box does nothing here, while the search button also runs with no text.
    connect(E_search, &QLineEdit::returnPressed, this, [this] {
        if (!E_search->text().trimmed().isEmpty())
            runGuarded([this] { searchClick(); });
    });
    // The numbers are translated into a WebProjectList value by dueList.
    connect(bq1, &QToolButton::clicked, this, [this] { runGuarded([this] { dueList(0); }); });
    connect(bq2, &QToolButton::clicked, this, [this] { runGuarded([this] { dueList(1); }); });
    connect(bq3, &QToolButton::clicked, this, [this] { runGuarded([this] { dueList(2); }); });
    connect(bPlatform, &QToolButton::clicked, this, [this] { runGuarded([this] { openPlatform(); }); });
    connect(bDomain, &QToolButton::clicked, this, [this] { runGuarded([this] { openDomain(); }); });
    // textEdited reports typing and not setText, so showing a record or taking over a customer
    // doesn't start a lookup.
    connect(e_company, &QLineEdit::textEdited, this, [this](const QString &t) { runGuarded([this, t] { customerTyped(t); }); });
    connect(gCustomers, &DataGrid::recordDoubleClicked, this, [this] { runGuarded([this] { customerChosen(); }); });
    // Needs no state test here, since showCurrent returns by itself during an edit.
    connect(q1, &DataSet::afterScroll, this, [this] { showCurrent(); });
    setEditing(0);
}

// For the same reason as on the job screen: child datasets outlive this class's part of the
// object, so their signals are cut first.
WebProjectScreen::~WebProjectScreen()
{
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

void WebProjectScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    // Uses the filter that is a complete where clause, as no other condition comes before it. The
    // first list therefore includes finished and cancelled projects.
    openList(QStringLiteral("select * from 互联项目 ") + session().gShopWhereFilter + QStringLiteral(" order by 到期日期"), {});
}

// Each list of projects is opened here. showCurrent and the delete read the row by column name, so
// the query has to return all columns.
void WebProjectScreen::openList(const QString &sql, const DbParamList &params, const QString &keepNo)
{
    DM()->OpenSQL(q1, sql, params);
    if (!keepNo.isEmpty())
        q1->locate(QStringLiteral("单号"), keepNo);
    showCurrent();
}

void WebProjectScreen::showCurrent()
{
    if (m_state != 0)
        return;
    const bool any = q1->isOpen() && !q1->isEmpty();
    // Without a current row this gives empty text, so the same assignments that show a project
    // also blank the form.
    auto text = [&](const char *f) { return any ? q1->value(QString::fromUtf8(f)).toString() : QString(); };
    // Pairs each text box with its column. A new field needs an entry here, in setEditing, in the
    // struct filled by b1Click and in both SQL statements of WebProjectBook::save.
    const QList<QPair<QLineEdit *, const char *>> boxes = {
        {e_no, "单号"},        {e_company, "公司"},      {e_contact, "联系人"},    {e_phone, "电话"},
        {e_address, "地址"},   {e_qq, "QQ"},            {e_email, "邮箱"},       {e_postcode, "邮编"},
        {e_member, "会员"},    {e_platform, "平台"},     {e_domain, "域名"},       {e_filing, "备案"},
        {e_domainPassword, "域密"}, {e_hostAddress, "空IP"}, {e_ftpName, "FTP"}, {e_hostPassword, "空密"},
        {e_databaseAddress, "数IP"}, {e_databaseName, "数名"}, {e_databasePassword, "数密"}, {e_price, "价格"},
        {e_progress, "进度"}};
    for (const auto &[box, field] : boxes)
        box->setText(text(field));
    // Sets the text itself, so a stored type that isn't in the list still appears.
    e_kind->setCurrentText(text("项目"));
    e_remark->setPlainText(text("备注"));
    showProjectDate(e_start, any ? q1->value(QStringLiteral("开始日期")) : QVariant());
    showProjectDate(e_expiry, any ? q1->value(QStringLiteral("到期日期")) : QVariant());
    showProjectDate(e_remind, any ? q1->value(QStringLiteral("提醒日期")) : QVariant());
    e_done->setChecked(text("完成").toInt() != 0);
    e_cancelled->setChecked(text("取消").toInt() != 0);
}

// Takes the same states as on the job screen: 0 browses, 1 adds, 2 changes. The bq buttons stay
// enabled during an edit, because dueList answers with a request to save first.
void WebProjectScreen::setEditing(int state)
{
    m_state = state;
    const bool on = state != 0;
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b4, b3);
    for (QLineEdit *e : {e_company, e_contact, e_phone, e_address, e_qq, e_email, e_postcode, e_member, e_platform,
                         e_domain, e_filing, e_domainPassword, e_hostAddress, e_ftpName, e_hostPassword,
                         e_databaseAddress, e_databaseName, e_databasePassword, e_price, e_progress})
        e->setReadOnly(!on);
    e_remark->setReadOnly(!on);
    for (QWidget *w : std::initializer_list<QWidget *>{e_kind, e_start, e_expiry, e_remind, e_done, e_cancelled})
        w->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{g1, bSearch, E_search})
        w->setEnabled(!on);
    // Suggestions belong to an edit, so they vanish with a save or a cancel, whichever ends it.
    if (!on)
        gCustomers->hide();
}

// Prepares a new project while browsing and saves during an edit, like its counterpart on the job
// screen.
void WebProjectScreen::b1Click()
{
    Session &s = session();
    if (m_state == 0) {
        setEditing(1);
        // findChildren also returns the line edits inside the date boxes and the type box. The
        // parent test keeps the loop to the boxes placed directly on the record panel.
        for (QLineEdit *e : findChildren<QLineEdit *>())
            if (e != E_search && e->parentWidget() == findChild<QWidget *>(QStringLiteral("recordPanel")))
                e->clear();
        e_kind->setCurrentText(QString());
        e_remark->clear();
        // Comes after the loop because e_no is one of the boxes it clears; the same goes for the
        // platform address below.
        e_no->setText(MainWindow::NewDocumentNo(QStringLiteral("8"), QStringLiteral("互联项目"), QStringLiteral("单号")));
        e_platform->setText(s.gHomeUrl);
        e_start->setDate(s.gToday);
        // The expiry starts empty and checkWebProject insists on one, so the operator must choose
        // it. The reminder date may stay empty.
        e_expiry->setDate(kNoProjectDate);
        e_remind->setDate(kNoProjectDate);
        e_done->setChecked(false);
        e_cancelled->setChecked(false);
        e_company->setFocus();
        return;
    }
    WebProject p;
    p.no = e_no->text();
    p.entered = s.gToday;
    p.company = e_company->text();
    p.contact = e_contact->text();
    p.phone = e_phone->text();
    p.address = e_address->text();
    p.qq = e_qq->text();
    p.email = e_email->text();
    p.postcode = e_postcode->text();
    // Read as text and not by index, so a typed type is taken as well as a listed one.
    p.kind = e_kind->currentText();
    p.member = e_member->text();
    p.start = projectDateOf(e_start);
    p.expiry = projectDateOf(e_expiry);
    p.remind = projectDateOf(e_remind);
    p.platform = e_platform->text();
    p.domain = e_domain->text();
    p.filing = e_filing->text();
    p.domainPassword = e_domainPassword->text();
    p.hostAddress = e_hostAddress->text();
    p.ftpName = e_ftpName->text();
    p.hostPassword = e_hostPassword->text();
    p.databaseAddress = e_databaseAddress->text();
    p.databaseName = e_databaseName->text();
    p.databasePassword = e_databasePassword->text();
    p.price = e_price->text();
    p.progress = e_progress->text();
    p.done = e_done->isChecked();
    p.cancelled = e_cancelled->isChecked();
    p.remark = e_remark->toPlainText();
    p.shopId = s.gShopId > 0 ? s.gShopId : 1;
    // The check runs here to place the focus, and again inside save.
    if (const auto problem = checkWebProject(p)) {
        MainWindow::ShowInfo(problem->message);
        if (QWidget *w = findChild<QWidget *>(problem->box))
            w->setFocus();
        return;
    }
    const bool adding = m_state == 1;
    if (MainWindow::AskDeclined((adding ? QStringLiteral("是否新增网站软件业务管理-")
                                        : QStringLiteral("是否修改网站软件业务管理-")) +
                                p.company))
        return;
    // p is captured by reference and brings back the number used. After a failure the form stays
    // in edit mode with its input.
    if (!runQuotationWrite(QStringLiteral("项目资料没有保存"),
                           [&] { WebProjectBook(DM()->main()).save(p, adding, s.gToday, s.gMachineNo); }))
        return;
    // Before the reload, since showCurrent does nothing during an edit.
    setEditing(0);
    // After an addition the full list of the branch is opened and the new project selected; after
    // a change the current query is refreshed and the row found again by number.
    if (adding)
        openList(QStringLiteral("select * from 互联项目 ") + s.gShopWhereFilter + QStringLiteral(" order by 到期日期"), {}, p.no);
    else {
        q1->refresh();
        q1->locate(QStringLiteral("单号"), p.no);
        showCurrent();
    }
}

void WebProjectScreen::b2Click()
{
    if (m_state != 0) {
        // Cancelling: the state is cleared first so that showCurrent may overwrite the typed
        // values with the stored ones.
        setEditing(0);
        showCurrent();
        return;
    }
    if (DM()->CheckOtherBranch(q1) || MainWindow::CheckEmpty(q1))
        return;
    setEditing(2);
    e_company->setFocus();
}

void WebProjectScreen::b3Click()
{
    if (m_state != 0 || MainWindow::CheckEmpty(q1) || DM()->CheckOtherBranch(q1))
        return;
    // Spares the operator a pointless question. The binding decision falls in
    // WebProjectBook::remove, on the locked row.
    if (q1->value(QStringLiteral("完成")).toInt() != 0 || q1->value(QStringLiteral("取消")).toInt() != 0) {
        MainWindow::ShowInfo(closedProjectText());
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    const QString no = q1->value(QStringLiteral("单号")).toString();
    if (!runQuotationWrite(QStringLiteral("项目资料没有删除"), [&] { WebProjectBook(DM()->main()).remove(no); }))
        return;
    q1->refresh();
    showCurrent();
}

// Builds the query like the job search does, with radio buttons for the status. There is no hint
// text to filter out of the search box here.
void WebProjectScreen::searchClick()
{
    if (m_state != 0)
        return;
    // Falls through to no condition when s4 is chosen, so all projects qualify.
    const QString status = s1->isChecked()   ? QStringLiteral(" and 完成<>0 ")
                           : s2->isChecked() ? QStringLiteral(" and 完成=0 ")
                           : s3->isChecked() ? QStringLiteral(" and 取消<>0 ")
                                             : QStringLiteral(" ");
    const QString textPart = t1->isChecked()
                                 ? QStringLiteral("((公司 like :t escape '!' or 联系人 like :t escape '!'))")
                                 : QStringLiteral("((项目 like :t escape '!' or 进度 like :t escape '!'))");
    // Latest expiry first, while the opening list and the due lists start with the earliest.
    openList(QStringLiteral("select * from 互联项目 where ") + textPart + status + session().gShopAndFilter +
                 QStringLiteral(" order by 到期日期 desc"),
             {{QStringLiteral("t"), containsPattern(E_search->text().trimmed())}});
}

void WebProjectScreen::dueList(int which)
{
    // Speaks up where the search just returns, because these buttons remain clickable during an
    // edit.
    if (m_state != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const WebProjectList list = which == 0   ? WebProjectList::ReminderDue
                                : which == 1 ? WebProjectList::Expired
                                             : WebProjectList::Unfinished;
    // Statement and parameters come as a pair and are passed on together, since the list of
    // unfinished projects has none.
    const auto [sql, params] = WebProjectBook::listQuery(list, session().gToday);
    openList(sql, params);
}

// Takes the text from the box and not from q1, so an address can be tried out before it is saved.
void WebProjectScreen::openPlatform()
{
    // Only a web address goes to the browser; anything else opens nothing.
    if (const auto url = platformAddress(e_platform->text()))
        desktop().shell().openUrl(*url);
}

// As for the platform, but a bare host name is accepted and opened with http.
void WebProjectScreen::openDomain()
{
    if (const auto url = domainAddress(e_domain->text()))
        desktop().shell().openUrl(*url);
}

// Runs for each edit of the company name and offers matching customers. While browsing it does
// nothing.
void WebProjectScreen::customerTyped(const QString &text)
{
    if (m_state == 0)
        return;
    // An emptied name drops the suggestions without asking the database.
    if (text.trimmed().isEmpty()) {
        gCustomers->hide();
        qCustomers->close();
        return;
    }
    // The typed text may occur in the name, the contact or 拼音助记; all three share one bound
    // pattern.
    DM()->OpenSQL(qCustomers,
                  QStringLiteral("select * from Quenda_客户资料 where 名称 like :t escape '!' or 联系人 like :t escape '!' "
                                 "or 拼音助记 like :t escape '!' order by 名称"),
                  {{QStringLiteral("t"), containsPattern(text.trimmed())}});
    // With no match the grid is hidden, which uncovers the boxes beneath it.
    gCustomers->setVisible(!qCustomers->isEmpty());
}

// Copies the chosen customer into the form and overwrites what stood in those six boxes, with
// empty text where the customer has none. The other boxes keep their content.
void WebProjectScreen::customerChosen()
{
    if (!qCustomers->isOpen() || qCustomers->isEmpty()) {
        MainWindow::CheckEmpty(qCustomers);
        gCustomers->hide();
        return;
    }
    auto v = [this](const char *f) { return qCustomers->value(QString::fromUtf8(f)).toString(); };
    e_company->setText(v("名称"));
    e_address->setText(v("地址"));
    e_contact->setText(v("联系人"));
    e_phone->setText(v("电话"));
    e_postcode->setText(v("邮政编号"));
    e_email->setText(v("电邮"));
    gCustomers->hide();
    // Closed last, because the values above are read from its current row.
    qCustomers->close();
}

// Hands over q1 itself and so the list as currently queried, not a single project. The last
// argument is fixed to false; on the job screen the C_design box supplies it.
void WebProjectScreen::print()
{
    if (MainWindow::CheckEmpty(q1) || !Mainfrm())
        return;
    Mainfrm()->printTemplate(QStringLiteral("商务项目客户数据"), {{q1, QStringLiteral("商务工程资料")}}, {}, false);
}

}  // namespace tavk
