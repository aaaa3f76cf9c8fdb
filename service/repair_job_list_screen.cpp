/*
 * Puts repair jobs from Quenda_维护资料 on screen and sends the user's actions on the current one to
 * dialogs, the RepairJobBook or the printer. Start-up, number lookup, filters and search each
 * build a query for openList(), which remembers it so that reload() can run it again after a
 * write. The cursor of q1 drives the rest: when it moves, loadLines() fetches the parts lines of
 * that job's sales bill into q2 and showProfit() refreshes the profit box. Button handlers check
 * the list, rights and job state before they act, and most run through runGuarded().
 */
#include "service/repair_job_list_screen.h"

#include "core/dialogs/payment_dialog.h"
#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/dialog_parent.h"
#include "platform/number_format.h"
#include "service/repair_job_book.h"
#include "service/repair_job_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The list's rows with what the customer owes in all (应收款).
const char *const kRepairListSelect =
    "select *,round(coalesce(上门服务费,0)+coalesce(人工收费,0)+coalesce(配件收费,0),4) as 应收款 "
    "from Quenda_维护资料 ";
// openList() adds this to whatever caption it is given, so callers pass the bare description.
const char *const kRepairListSuffix = "-双击数据可进入业务详细内容";

// Uses the session's date and time, not the PC clock, for the overdue queries. The year-first,
// zero-padded text sorts in time order, so it also compares correctly with stored text of the same
// shape.
QString repairNowText()
{
    const Session &s = session();
    return QDateTime(s.gToday, s.gNowTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads a date column whether it arrives as a date-time or as text, and returns an invalid
// QDateTime for null or unreadable input. Callers therefore test isValid() before comparing.
QDateTime repairListDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // Text such as "2024-03-05T14:30:00.000" becomes "2024-03-05 14:30:00" once the T is replaced
    // and the text is cut to 19 characters. A bare "2024-03-05" fails that format and falls
    // through to the date-only parse below, which gives midnight.
    QString text = v.toString().trimmed().replace(QLatin1Char('T'), QLatin1Char(' '));
    QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return t;
}


QString repairFilterCaption(RepairJobListScreen::Filter f)
{
    switch (f) {
    case RepairJobListScreen::Filter::Open: return QStringLiteral("所有未完成的业务数据");
    case RepairJobListScreen::Filter::Unpaid: return QStringLiteral("所有已完成服务、未收款的业务数据");
    case RepairJobListScreen::Filter::Overdue: return QStringLiteral("所有报障后未按规定时间完成的业务数据");
    // All leaves the switch for the shared return below, so its caption also serves a value
    // outside the enum. The 500 in that text repeats the limit written in the queries of
    // FormShow() and setFilter(); change them together.
    case RepairJobListScreen::Filter::All: break;
    }
    return QStringLiteral("近期500条业务数据");
}

}  // namespace

// Builds the toolbar, filter row, caption band and grid, then wires the signals. No query runs
// here; the first one waits for FormShow().
RepairJobListScreen::RepairJobListScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZServicefrm"));
    setWindowTitle(QStringLiteral("报障维护管理"));

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b0 = named<QToolButton>(bar, "b0", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("打印"));
    b7 = named<QToolButton>(bar, "b7", QStringLiteral("收款"));
    b8 = named<QToolButton>(bar, "b8", QStringLiteral("显示利润"));
    e_profit = namedReadOnly(bar, "e_profit");
    e_profit->setMaximumWidth(90);
    e_profit->hide();
    b9 = named<QToolButton>(bar, "b9", QStringLiteral("利润审核"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("新增"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("修改"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("维护完成"));
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("删除"));
    b6 = named<QToolButton>(bar, "b6", QStringLiteral("复制新增"));
    c_design = named<QCheckBox>(bar, "c_design", QStringLiteral("打印格式设计"));
    for (QWidget *w : std::initializer_list<QWidget *>{b0, b1, b7, b8, e_profit, b9, b2, b3, b4, b5, b6, c_design})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    printMenu = new QMenu(b1);
    const char *const items[] = {"客户报障派单", "客户送修回执", "维护资料打印", "客服存档打印", "空白报障单", "送修回执"};
    // The loop index is the item number printJob() receives, and there it picks the template and
    // decides what data goes along. Reordering these captions means reordering kRepairTemplates
    // and the item tests in printJob() as well.
    for (int i = 0; i < 6; ++i)
        printMenu->addAction(QString::fromUtf8(items[i]), this, [this, i] { runGuarded([this, i] { printJob(i); }); });
    b1->setMenu(printMenu);
    b1->setPopupMode(QToolButton::InstantPopup);

    auto *filterRow = new QHBoxLayout;
    r1 = named<QRadioButton>(this, "r1", QStringLiteral("未完成"));
    r2 = named<QRadioButton>(this, "r2", QStringLiteral("未收款"));
    r3 = named<QRadioButton>(this, "r3", QStringLiteral("所有业务"));
    r4 = named<QRadioButton>(this, "r4", QStringLiteral("超时未完成"));
    // Matches the list FormShow() opens, so filter() answers All before the user has touched a
    // button.
    r3->setChecked(true);
    com1 = named<QComboBox>(this, "com1");
    // searchClick() compares these captions as text to choose the column. A caption changed here
    // alone would drop into its last branch and search by customer or contact.
    com1->addItems({QStringLiteral("客户名称"), QStringLiteral("业务单号"), QStringLiteral("机器编号"),
                    QStringLiteral("回执编号")});
    E1 = named<QLineEdit>(this, "E1");
    E1->setPlaceholderText(QStringLiteral("请输入查询内容"));
    bSearch = named<QToolButton>(this, "bSearch", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{r1, r2, r3, r4, com1, E1, bSearch})
        filterRow->addWidget(w);
    filterRow->addStretch();
    root->addLayout(filterRow);

    band = named<QLabel>(this, "band");
    band->setStyleSheet(QStringLiteral("color: red; font-family: 宋体; font-size: 11pt;"));
    root->addWidget(band);

    q1 = named<DataSet>(this, "q1");
    q2 = named<DataSet>(this, "q2");
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text("报障日期", "报障日期", 150), GridColumn::text("完成日期", "完成日期", 150),
                    GridColumn::text("型号品牌", "型号品牌", 140), GridColumn::text("客户名称", "客户名称", 150),
                    GridColumn::text("联系人", "联系人", 80), GridColumn::text("电话", "电话", 100),
                    GridColumn::text("故障原因", "故障原因", 200), GridColumn::checkBox("完成", "完成", 45),
                    GridColumn::checkBox("收款", "收款", 45),
                    GridColumn::number("应收款", "应收款", QStringLiteral("￥,0.00"), 90),
                    GridColumn::text("规定日期", "规定日期", 150)});
    g1->setLayoutKey(QStringLiteral("TZServicefrm/g1"));
    // Open jobs past their promised time in red; by the job's own row, so
    // grouping keeps the colours on their jobs.
    g1->setRowColours([this](int row, int) {
        const int done = q1->fieldIndex(QStringLiteral("完成"));
        const int promised = q1->fieldIndex(QStringLiteral("规定日期"));
        // A job gets no colour when either column is absent from the query or when it is
        // completed. A null 完成 converts to 0 and so counts as open.
        if (done < 0 || promised < 0 || q1->valueAt(row, done).toInt() != 0)
            return RowColours{};
        const QDateTime due = repairListDateTime(q1->valueAt(row, promised));
        const Session &s = session();
        // The test is strictly earlier: a job due at 10:00:00 is still uncoloured at 10:00:00 and
        // turns red when the session time passes it. An unreadable or empty due date gives an
        // invalid QColor, meaning no colour.
        return RowColours{due.isValid() && due < QDateTime(s.gToday, s.gNowTime) ? QColor(Qt::red) : QColor(), {}};
    });
    root->addWidget(g1, 1);

    connect(b0, &QToolButton::clicked, this, &QWidget::close);
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { addClick(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { changeClick(); }); });
    connect(b4, &QToolButton::clicked, this, [this] { runGuarded([this] { completeClick(); }); });
    connect(b5, &QToolButton::clicked, this, [this] { runGuarded([this] { deleteClick(); }); });
    connect(b6, &QToolButton::clicked, this, [this] { runGuarded([this] { copyClick(); }); });
    connect(b7, &QToolButton::clicked, this, [this] { runGuarded([this] { payClick(); }); });
    connect(b8, &QToolButton::clicked, this, [this] { runGuarded([this] { profitClick(); }); });
    connect(b9, &QToolButton::clicked, this, [this] { runGuarded([this] { profitEntryClick(); }); });
    connect(c_design, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(c_design); });
    connect(g1, &DataGrid::recordDoubleClicked, this, [this] { runGuarded([this] { changeClick(); }); });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E1, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchClick(); }); });
    const QList<QPair<QRadioButton *, Filter>> radios = {
        {r1, Filter::Open}, {r2, Filter::Unpaid}, {r3, Filter::All}, {r4, Filter::Overdue}};
    // Listens to clicked rather than toggled because setFilter() and searchClick() call
    // setChecked() themselves. Qt does not emit clicked for that, so the query is not run a second
    // time.
    for (const auto &[radio, f] : radios)
        connect(radio, &QRadioButton::clicked, this, [this, f = f] { runGuarded([this, f] { setFilter(f); }); });
    // Keeps the parts lines and profit in step with the cursor. loadLines() skips the query when
    // the sales bill has not changed, so scrolling over jobs without a bill costs nothing.
    connect(q1, &DataSet::afterScroll, this, [this] {
        runGuarded([this] {
            loadLines();
            showProfit();
        });
    });
}

RepairJobListScreen::~RepairJobListScreen() = default;

// Opens the 500 latest jobs first and starts the reminder timer afterwards. The list query has its
// own guarded call, separate from the reminder's.
void RepairJobListScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    runGuarded([this] {
        openList(QString::fromUtf8(kRepairListSelect) + QStringLiteral("order by 报障日期 desc limit 500"), {},
                 repairFilterCaption(Filter::All));
    });
    // The overdue reminder runs once, a moment after the list is up.
    m_reminder = new QTimer(this);
    m_reminder->setSingleShot(true);
    m_reminder->setInterval(3000);
    connect(m_reminder, &QTimer::timeout, this, [this] {
        // The timer is still emitting its signal here, so it is released with deleteLater()
        // instead of delete. The pointer is cleared before the reminder runs, so reminderTimer()
        // is already null while the boxes are showing.
        m_reminder->deleteLater();
        m_reminder = nullptr;
        runGuarded([this] { remindOverdue(); });
    });
    m_reminder->start();
}

// Looks the job up by 维护单号, not by the 报障单号 that identifies the current job elsewhere in this
// class. The radio buttons keep their state, so the band caption is what tells the user that a
// single number is listed.
void RepairJobListScreen::openByNumber(const QString &no)
{
    openList(QString::fromUtf8(kRepairListSelect) + QStringLiteral("where 维护单号=:n"), {{QStringLiteral("n"), no}},
             QStringLiteral("【业务单号=") + no + QStringLiteral("】"));
}

// The query and its parameters are stored before it runs, because reload() repeats exactly these.
// A caller that opened q1 directly would see its list replaced by the older query at the next
// reload.
void RepairJobListScreen::openList(const QString &sql, const DbParamList &params, const QString &caption)
{
    m_sql = sql;
    m_params = params;
    q1->close();
    DM()->OpenSQL(q1, sql, params);
    band->setText(caption + QString::fromUtf8(kRepairListSuffix));
    // Forces loadLines() to query again. An empty string would not do, since it is the real key of
    // a job without a sales bill: the comparison would match and old lines could stay in q2.
    m_lastLinesNo = QStringLiteral("\x01");
    loadLines();
    showProfit();
}

QString RepairJobListScreen::bandCaption() const { return band->text(); }

void RepairJobListScreen::reload()
{
    // Must be read before the close, because currentReportNo() returns an empty string for a
    // closed list. After the reopen the number is used to find the job again, wherever it now
    // stands in the order.
    const QString current = currentReportNo();
    q1->close();
    DM()->OpenSQL(q1, m_sql, m_params);
    if (!current.isEmpty())
        q1->locate(QStringLiteral("报障单号"), current);
    m_lastLinesNo = QStringLiteral("\x01");
    loadLines();
    showProfit();
}

// Gives the 报障单号, which is the key used for locating, deleting, printing and opening the dialog.
// An empty result means there is no current job.
QString RepairJobListScreen::currentReportNo() const
{
    if (!q1->isOpen() || q1->isEmpty())
        return {};
    return q1->value(QStringLiteral("报障单号")).toString().trimmed();
}

// Reads a yes/no column of the current job: any nonzero number is true, while null, a closed list
// and an empty list are false. Callers that must tell "no" from "no job" check the list first.
bool RepairJobListScreen::currentFlag(const char *field) const
{
    return q1->isOpen() && !q1->isEmpty() && q1->value(QString::fromUtf8(field)).toInt() != 0;
}

// Keeps q2 on the lines of the current job's sales bill, with the last bill number as a one-entry
// cache. Going from a job with a bill to one without closes q2 and leaves it closed, so users of
// q2 test isOpen() before isEmpty(). To pick up changed lines under the same bill number, reset
// m_lastLinesNo first.
void RepairJobListScreen::loadLines()
{
    const QString billNo =
        q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("销售单号")).toString().trimmed() : QString();
    if (billNo == m_lastLinesNo)
        return;
    m_lastLinesNo = billNo;
    q2->close();
    if (billNo.isEmpty())
        return;
    // The left join keeps a line whose product number is not found in 商品资料; its name,
    // specification and unit are then null. 商品小计 is quantity times price to four places, so 3 at
    // 12.5 gives 37.5.
    DM()->OpenSQL(q2,
                  QStringLiteral("select d.*,p.品名,p.规格,p.单位,round(d.数量*d.商品价格,4) as 商品小计 from Quenda_销售明细 d "
                                 "left join 商品资料 p on p.商品编号=d.商品编号 where d.单号=:a order by d.自动编号"),
                  {{QStringLiteral("a"), billNo}});
}

// Fills the box even while it is hidden, so profitClick() only has to show it. Without a current
// job it writes a zero amount.
void RepairJobListScreen::showProfit()
{
    const Money profit =
        q1->isOpen() && !q1->isEmpty() ? Money::fromVariant(q1->value(QStringLiteral("利润"))) : Money();
    e_profit->setText(formatNumber(profit, QStringLiteral("0.00")));
}

// The radio buttons are the only store of the filter. With neither r1, r2 nor r4 checked the
// answer is All.
RepairJobListScreen::Filter RepairJobListScreen::filter() const
{
    if (r1->isChecked())
        return Filter::Open;
    if (r2->isChecked())
        return Filter::Unpaid;
    if (r4->isChecked())
        return Filter::Overdue;
    return Filter::All;
}

// Checks the radio button first so that filter() agrees with the list, also when called from code.
// All shows the newest jobs first and stops at 500; the other filters have no limit and start with
// the oldest report or due date.
void RepairJobListScreen::setFilter(Filter f)
{
    const Session &s = session();
    QRadioButton *radio = f == Filter::Open ? r1 : f == Filter::Unpaid ? r2 : f == Filter::Overdue ? r4 : r3;
    radio->setChecked(true);
    const QString select = QString::fromUtf8(kRepairListSelect);
    switch (f) {
    case Filter::All:
        // This query has no condition of its own, so it takes the shop filter in its where form.
        // The other cases already have a where and append the and form; swapping the two would
        // break the SQL.
        openList(select + s.gShopWhereFilter + QStringLiteral(" order by 报障日期 desc limit 500"), {},
                 repairFilterCaption(f));
        return;
    case Filter::Open:
        openList(select + QStringLiteral("where 完成=0 ") + s.gShopAndFilter + QStringLiteral(" order by 报障日期"), {},
                 repairFilterCaption(f));
        return;
    case Filter::Unpaid:
        openList(select + QStringLiteral("where 收款=0 and 完成<>0 ") + s.gShopAndFilter +
                     QStringLiteral(" order by 报障日期"),
                 {}, repairFilterCaption(f));
        return;
    case Filter::Overdue:
        // The time is fixed when the filter is chosen and kept in m_params. A later reload()
        // therefore compares with that same moment, and choosing the filter again moves it
        // forward.
        openList(select + QStringLiteral("where 规定日期<=:a and 完成=0 ") + s.gShopAndFilter +
                     QStringLiteral(" order by 规定日期"),
                 {{QStringLiteral("a"), repairNowText()}}, repairFilterCaption(f));
        return;
    }
}

// Turns the typed text into a contains search on the chosen column, narrowed by the checked
// filter. Blank text is not searched: it returns to the All list and checks that button.
void RepairJobListScreen::searchClick()
{
    const QString text = E1->text().trimmed();
    if (text.isEmpty()) {
        setFilter(Filter::All);
        return;
    }
    // The conditions below know only Open and Unpaid. Overdue is switched to Open, so the radio
    // button and the caption describe the search that really runs.
    if (filter() == Filter::Overdue)
        r1->setChecked(true);
    const Filter f = filter();
    const QString field = com1->currentText();
    // The brackets around each "or" pair matter, because more conditions are appended with "and".
    // Without them "A or B and 完成=0" would apply the last test to B alone and let completed jobs
    // in through A.
    QString condition;
    if (field == QStringLiteral("业务单号"))
        condition = QStringLiteral("(报障单号 like :t escape '!' or 维护单号 like :t escape '!')");
    else if (field == QStringLiteral("机器编号"))
        condition = QStringLiteral("机器编号 like :t escape '!'");
    else if (field == QStringLiteral("回执编号"))
        condition = QStringLiteral("回执单号 like :t escape '!'");
    else
        condition = QStringLiteral("(客户名称 like :t escape '!' or 联系人 like :t escape '!')");
    if (f == Filter::Unpaid)
        condition += QStringLiteral(" and 收款=0 and 完成<>0");
    else if (f == Filter::Open)
        condition += QStringLiteral(" and 完成=0");
    // The typed text goes in as a bound parameter, with '!' declared as the escape character for
    // the like pattern. The result has no row limit, unlike the All list.
    openList(QString::fromUtf8(kRepairListSelect) + QStringLiteral("where ") + condition + session().gShopAndFilter +
                 QStringLiteral(" order by 报障日期 desc"),
             {{QStringLiteral("t"), containsPattern(text)}},
             QStringLiteral("【") + field + QStringLiteral("=") + text + QStringLiteral("】") + repairFilterCaption(f));
}

// Runs its own query, so the overdue jobs are announced whatever the list shows, the longest
// overdue first. With no overdue jobs nothing appears.
void RepairJobListScreen::remindOverdue()
{
    const DbRows rows = DM()->main().select(
        QStringLiteral("select 客户名称,型号品牌,故障原因,上门,备注 from Quenda_维护资料 where 规定日期<=:a and 完成=0 ") +
            session().gShopAndFilter + QStringLiteral(" order by 规定日期"),
        {{QStringLiteral("a"), repairNowText()}});
    for (int i = 0; i < rows.size(); ++i) {
        QString text;
        if (rows.value(i, QStringLiteral("上门")).toInt() != 0)
            text = QStringLiteral("需上门服务-");
        // For customer A, model B and fault C, with no visit and no remark, the box reads "<客户>A -
        // B<故障原因>C   超时未完成,请注意跟进!". A remark D puts "-D" after C, and a home visit puts "需上门服务-"
        // in front.
        text += QStringLiteral("<客户>") + rows.value(i, QStringLiteral("客户名称")).toString() + QStringLiteral(" - ") +
                rows.value(i, QStringLiteral("型号品牌")).toString() + QStringLiteral("<故障原因>") +
                rows.value(i, QStringLiteral("故障原因")).toString();
        const QString remark = rows.value(i, QStringLiteral("备注")).toString();
        if (!remark.isEmpty())
            text += QStringLiteral("-") + remark;
        text += QStringLiteral("   超时未完成,请注意跟进!");
        MainWindow::ShowInfo(text);
    }
}

// Tells the dialog whether money has been booked: 1 if so, otherwise 0. A received amount of 50
// gives 1 even with 收款 still unset, and an amount of 0 gives 1 when 收款 is set. A negative amount
// alone gives 0.
int RepairJobListScreen::paidLockOf() const
{
    const Money received = Money::fromVariant(q1->value(QStringLiteral("收款金额")));
    return (!received.isZero() && !received.isNegative()) || currentFlag("收款") ? 1 : 0;
}

// Mode 1 is a new job, 2 a change and 3 a completion; newKind tells a blank new job (2) from a
// copy (1). In mode 1 the lock is 0 without reading q1, which lets a first job be added to an
// empty list and keeps a copy free of its source's payment lock.
void RepairJobListScreen::openDialog(int mode, int newKind)
{
    RepairJobDialog::open(mode, newKind, mode == 1 ? 0 : paidLockOf(), currentReportNo(), [this] { reload(); });
    // A new job is listed where the list shows it; the dialog reloaded the
    // list after each save.
}

void RepairJobListScreen::addClick()
{
    if (!LoginDialog::HasRight(143))
        return;
    openDialog(1, 2);
}

// Opens the dialog in new-job mode, but with the current job's number as the source, so it needs a
// current job and quietly does nothing without one.
void RepairJobListScreen::copyClick()
{
    if (!LoginDialog::HasRight(143))
        return;
    if (!q1->isOpen() || q1->isEmpty())
        return;
    openDialog(1, 1);
}

void RepairJobListScreen::changeClick()
{
    if (!LoginDialog::HasRight(144))
        return;
    if (MainWindow::CheckEmpty(q1))
        return;
    openDialog(2, 0);
}

void RepairJobListScreen::completeClick()
{
    if (!LoginDialog::HasRight(144))
        return;
    if (MainWindow::CheckEmpty(q1))
        return;
    // An already completed job opens as an ordinary change, so it does not go through completion
    // twice.
    openDialog(currentFlag("完成") ? 2 : 3, 0);
}

// Refuses a job that is completed, has a parts bill or is paid, and asks the user last. These
// tests read the list as it was loaded, so RepairJobBook can still refuse if the job has changed
// since.
void RepairJobListScreen::deleteClick()
{
    if (!q1->isOpen() || q1->isEmpty()) {
        MainWindow::CheckEmpty(q1);
        return;
    }
    if (DM()->CheckOtherBranch(q1))
        return;
    if (!LoginDialog::HasRight(145))
        return;
    if (currentFlag("完成")) {
        MainWindow::ShowInfo(QStringLiteral("本维护单据已完成，不能删除!"));
        return;
    }
    // The bill number is tested as well as the lines, because a sales bill can be recorded on the
    // job while q2 holds no rows.
    if ((q2->isOpen() && !q2->isEmpty()) || !q1->value(QStringLiteral("销售单号")).toString().trimmed().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("本维护单据已开配件销售单，请先删除配件销售单据!"));
        return;
    }
    if (currentFlag("收款")) {
        MainWindow::ShowInfo(QStringLiteral("本维护单据已收款，不能删除!"));
        return;
    }
    // Taken before the question, so the job removed is the one the user was asked about.
    const QString reportNo = currentReportNo();
    if (MainWindow::AskDeclined(QStringLiteral("是否删除 ") + q1->value(QStringLiteral("客户名称")).toString() +
                                QStringLiteral("-") + reportNo + QStringLiteral(" 的维护报障单据?")))
        return;
    try {
        RepairJobBook(DM()->main()).remove(reportNo);
    } catch (const RepairRefused &e) {
        // A refusal means the list no longer matches the stored job, so it is reloaded after the
        // message.
        MainWindow::ShowInfo(e.message());
        reload();
        return;
    }
    reload();
    MainWindow::ShowDeleted();
}

// Takes one of two ways by the amount owed. Fees of 50, 30 and 20 make 应收款 100 and open the
// payment dialog; when all three are empty or zero it is 0, and the user is asked whether to book
// the job as free service.
void RepairJobListScreen::payClick()
{
    if (!q1->isOpen() || q1->isEmpty()) {
        MainWindow::CheckEmpty(q1);
        return;
    }
    if (DM()->CheckOtherBranch(q1))
        return;
    if (!LoginDialog::HasRight(57))
        return;
    if (!currentFlag("完成")) {
        MainWindow::ShowInfo(QStringLiteral("业务未完成，请完成后再执行收款~!"));
        return;
    }
    const Money due = Money::fromVariant(q1->value(QStringLiteral("应收款")));
    if (!due.isZero()) {
        BasicPayCaller caller;
        // A function, not a snapshot: whenever it is called it reads the row q1 stands on at that
        // moment.
        caller.document = [this] {
            PayDocument d;
            d.no = q1->value(QStringLiteral("维护单号")).toString().trimmed();
            d.partnerName = q1->value(QStringLiteral("客户名称")).toString();
            d.partnerId = q1->value(QStringLiteral("客户编号")).toInt();
            d.businessDate = q1->value(QStringLiteral("完成日期"));
            d.total = Money::fromVariant(q1->value(QStringLiteral("应收款")));
            d.paid = Money::fromVariant(q1->value(QStringLiteral("收款金额")));
            return d;
        };
        caller.button = b7;
        caller.list = q1;
        const QString current = currentReportNo();
        ShowPayment(1, caller);
        // The dialog reopened the list; stay on the job.
        if (q1->isOpen() && !current.isEmpty())
            q1->locate(QStringLiteral("报障单号"), current);
        // The same bill number would make loadLines() return early, so the key is reset to fetch
        // the lines afresh after the payment.
        m_lastLinesNo = QStringLiteral("\x01");
        loadLines();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("本单是否免收费维护?")))
        return;
    try {
        RepairJobBook(DM()->main()).markFreeOfCharge(currentReportNo());
    } catch (const RepairRefused &e) {
        MainWindow::ShowInfo(e.message());
        reload();
        return;
    }
    reload();
    MainWindow::ShowInfo(QStringLiteral("免收费维护收款成功!"));
}

void RepairJobListScreen::profitClick()
{
    if (!LoginDialog::HasRight(60))
        return;
    const bool show = !e_profit->isVisible();
    e_profit->setVisible(show);
    b8->setText(show ? QStringLiteral("取消显示") : QStringLiteral("显示利润"));
}

// Lets the user correct the profit and travel allowance of a completed job that has a real 维护单号;
// kNoRepairNo counts as having none. The starting values come from RepairJobBook, not from the
// list row, which may be older.
void RepairJobListScreen::profitEntryClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    const QString repairNo = q1->value(QStringLiteral("维护单号")).toString().trimmed();
    if (!currentFlag("完成") || repairNo.isEmpty() || repairNo == kNoRepairNo) {
        MainWindow::ShowInfo(QStringLiteral("业务未完成，请完成后再输入利润~!"));
        return;
    }
    RepairJobBook book(DM()->main());
    const RepairProfit stored = book.profitOf(repairNo);
    QDialog dlg(dialogParent(this));
    dlg.setObjectName(QStringLiteral("TGProchangefrm"));
    dlg.setWindowTitle(QStringLiteral("维护利润审核"));
    auto *form = new QFormLayout(&dlg);
    form->addRow(new QLabel(repairNo + QStringLiteral("利润审核"), &dlg));
    form->addRow(new QLabel(QStringLiteral("维修人员-") + q1->value(QStringLiteral("维护员")).toString(), &dlg));
    auto *eProfit = named<QLineEdit>(&dlg, "e_profit");
    auto *eAllowance = named<QLineEdit>(&dlg, "e_allowance");
    eProfit->setText(formatNumber(stored.profit, QStringLiteral("0.00")));
    eAllowance->setText(formatNumber(stored.allowance, QStringLiteral("0.00")));
    form->addRow(QStringLiteral("最新利润"), eProfit);
    form->addRow(QStringLiteral("外出补助费"), eAllowance);
    auto *buttons = new QDialogButtonBox(&dlg);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("B_ok"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // The button has its own handler instead of being tied to accept(), so a failed check or a
    // refusal leaves the dialog open with the typed values. Capturing by reference works because
    // exec() runs while these locals are alive.
    connect(ok, &QPushButton::clicked, &dlg, [&] {
        const QString profitText = eProfit->text().trimmed();
        const QString allowanceText = eAllowance->text().trimmed();
        if (profitText.isEmpty()) {
            showPromptBox(QStringLiteral("利润金额不能为空!"));
            return;
        }
        if (allowanceText.isEmpty()) {
            showPromptBox(QStringLiteral("补助金额不能为空!"));
            return;
        }
        const std::optional<Money> profit = parseAmount(profitText);
        const std::optional<Money> allowance = parseAmount(allowanceText);
        if (!profit || !allowance) {
            showPromptBox(QStringLiteral("利润和补助金额必须是数字!"));
            return;
        }
        try {
            book.saveProfit(repairNo, *profit, *allowance, session().gOperatorId);
        } catch (const RepairRefused &e) {
            showPromptBox(e.message());
            return;
        }
        showPromptBox(QStringLiteral("输入利润成功!"));
        dlg.accept();
    });
    if (dlg.exec() == QDialog::Accepted)
        reload();
}

// Chooses a template, collects the datasets and variables for it and hands all three to the main
// window. Item 4 is the blank form: it needs no current job and skips each read of one.
void RepairJobListScreen::printJob(int item)
{
    if (!LoginDialog::HasRight(146))
        return;
    MainWindow *main = Mainfrm();
    const bool blank = item == 4;
    if (!blank && MainWindow::CheckEmpty(q1))
        return;
    if (!main)
        return;
    static const char *const kRepairTemplates[] = {"报障派单", "报障回执", "维护单据", "维护单据存档",
                                                   "报障派单-空白", "维护送修回执"};
    // The index is clamped to the table, so -1 would pick the first template and 9 the last. The
    // order must follow the print menu.
    QString name = QString::fromUtf8(kRepairTemplates[qBound(0, item, 5)]);
    // Items 2, 3 and 5 print parts lines when there are any. Without lines, item 2 changes to a
    // template of its own, while 3 and 5 keep theirs and simply get no 维护配件 dataset.
    const bool withLines = item == 2 || item == 3 || item == 5;
    const bool hasLines = q2->isOpen() && !q2->isEmpty();
    if (item == 2 && !hasLines)
        name = QStringLiteral("维护单据1");
    // Only the current job: the templates print one job per page.
    DataSet job(this);
    if (!blank)
        DM()->OpenSQL(&job, QString::fromUtf8(kRepairListSelect) + QStringLiteral("where 报障单号=:a"),
                      {{QStringLiteral("a"), currentReportNo()}});
    QList<MainWindow::PrintDataset> sets;
    if (!blank)
        sets.append({&job, QStringLiteral("维护资料")});
    if (withLines && hasLines)
        sets.append({q2, QStringLiteral("维护配件")});
    const Session &s = session();
    // On the blank form the answer is 否 for every field, whichever job happens to be current.
    auto yesNo = [this, blank](const char *field) {
        return !blank && currentFlag(field) ? QStringLiteral("是") : QStringLiteral("否");
    };
    QString faults = QStringLiteral("未知故障");
    if (!blank) {
        const bool soft = currentFlag("软件维护");
        const bool hard = currentFlag("硬件维护");
        if (soft && hard)
            faults = QStringLiteral("软件故障+硬件故障");
        else if (soft)
            faults = QStringLiteral("软件故障");
        else if (hard)
            faults = QStringLiteral("硬件故障");
    }
    // Stays a default RepairJob for the blank form, and also when the job can no longer be found
    // in the database.
    RepairJob shown;
    if (!blank)
        if (const std::optional<RepairJob> found = RepairJobBook(DM()->main()).find(currentReportNo()))
            shown = *found;
    if (blank) {
        // A form to fill in by hand: no numbers, no dates.
        shown.repairNo.clear();
    }
    QList<QPair<QString, QString>> vars = repairJobPrintVariables(shown, item);
    vars << QPair<QString, QString>{QStringLiteral("公司名字"), s.gCompanyName}
         << QPair<QString, QString>{QStringLiteral("制单人员"), s.gOperatorName}
         << QPair<QString, QString>{QStringLiteral("客户类型"),
                                    !blank && currentFlag("公_私") ? QStringLiteral("企业单位") : QStringLiteral("私人")}
         << QPair<QString, QString>{QStringLiteral("故障类型"), faults}
         << QPair<QString, QString>{QStringLiteral("本公司购买"), yesNo("本店购买")}
         << QPair<QString, QString>{QStringLiteral("保修期内"), yesNo("保修期")}
         << QPair<QString, QString>{QStringLiteral("上门服务"), yesNo("上门")};
    main->printTemplate(name, sets, vars, c_design->isChecked());
}

}  // namespace tavk

#include "moc_repair_job_list_screen.cpp"
