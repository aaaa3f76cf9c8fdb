/*
 * Keeps the daily notes of the table 日常记录: browsing, searching, adding, changing, deleting and
 * printing. m_state is 0 while browsing, 1 while adding and 2 while changing, and b1 and b2 double
 * as save and cancel. Queries decide which notes q1 holds, then applyDoneFilter narrows them by
 * the radio buttons without asking the database again. showCurrent fills the form and also sets
 * m_id and m_operatorId, which a save reads back. While a note is edited, typing a customer opens
 * a lookup grid whose chosen row fills subject and contact.
 */
#include "service/office_screens.h"

#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "service/office_book.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

// Builds the form, the lookup grid and the note grid, then connects them. Notes are first read in
// FormShow.
DailyNotesScreen::DailyNotesScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZNotefrm"));
    setWindowTitle(QStringLiteral("日常事务记录"));
    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    bExit = named<QToolButton>(bar, "b5", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("打印"));
    cbField = named<QComboBox>(bar, "cbField");
    cbField->addItems({QStringLiteral("按所有记录查询"), QStringLiteral("按需求客户查询"), QStringLiteral("按联系方式查询"),
                       QStringLiteral("按需求事务查询")});
    E1 = named<QLineEdit>(bar, "E1");
    bSearch = named<QToolButton>(bar, "bSearch", QStringLiteral("查询"));
    r1 = named<QRadioButton>(bar, "r1", QStringLiteral("未完成"));
    r2 = named<QRadioButton>(bar, "r2", QStringLiteral("已完成"));
    r3 = named<QRadioButton>(bar, "r3", QStringLiteral("显示全部"));
    r1->setChecked(true);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    for (QWidget *w : std::initializer_list<QWidget *>{bExit, b1, b2, b3, b4, cbField, E1, bSearch, r1, r2, r3})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *form = new QGridLayout;
    e_date = namedReadOnly(this, "e_date");
    e_category = named<QComboBox>(this, "e_category");
    e_category->setEditable(true);
    e_category->addItems({"信息", "订货", "送货", "询价", "安排", "工作", "活动", "商务", "备忘", "其它", "日常"});
    e_subject = named<QLineEdit>(this, "e_subject");
    // The limit also cuts text set by code, so a long customer name taken from the lookup is
    // shortened to 40 characters.
    e_subject->setMaxLength(40);
    e_contact = named<QLineEdit>(this, "e_contact");
    e_contact->setMaxLength(60);
    e_remark = named<QLineEdit>(this, "e_remark");
    e_remark->setMaxLength(50);
    e_operator = namedReadOnly(this, "e_operator");
    e_done = named<QCheckBox>(this, "e_done", QStringLiteral("已经完成"));
    e_doneDate = named<QLineEdit>(this, "e_doneDate");
    e_doneDate->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    e_matter = named<QPlainTextEdit>(this, "e_matter");
    e_matter->setMaximumHeight(80);
    const QList<QPair<QString, QWidget *>> cells = {{"录入日期", e_date},  {"类别", e_category},
                                                    {"需求客户", e_subject}, {"联系方式", e_contact},
                                                    {"其它备注", e_remark},  {"录入人员", e_operator},
                                                    {"完成日期", e_doneDate}};
    // Four label and field pairs per row. Entry 5, e_operator, goes to row 5 / 4 = 1, label in
    // column (5 % 4) * 2 = 2 and field in column 3. The seventh entry ends at column 5 of row 1,
    // which leaves column 7 free for e_done.
    for (int i = 0; i < cells.size(); ++i) {
        form->addWidget(new QLabel(cells[i].first, this), i / 4, (i % 4) * 2);
        form->addWidget(cells[i].second, i / 4, (i % 4) * 2 + 1);
    }
    form->addWidget(e_done, 1, 7);
    form->addWidget(new QLabel(QStringLiteral("事务内容"), this), 2, 0);
    form->addWidget(e_matter, 2, 1, 1, 7);
    root->addLayout(form);

    qCustomers = new DataSet(this);
    gCustomers = named<DataGrid>(this, "gCustomers");
    gCustomers->setDataSet(qCustomers);
    gCustomers->setColumns({GridColumn::text("停用", "停用", 40), GridColumn::text("名称", "名称", 200), GridColumn::text("联系人", "联系人", 80),
                            GridColumn::text("电话", "电话", 110), GridColumn::text("地址", "地址", 220)});
    gCustomers->setMaximumHeight(150);
    // Stays hidden until typing in e_subject finds a customer.
    gCustomers->hide();
    root->addWidget(gCustomers);

    q1 = new DataSet(this);
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text("日期", "录入日期", 90), GridColumn::text("类别", "类别", 50), GridColumn::text("标题", "需求客户", 160),
                    GridColumn::text("联系", "联系方式", 160), GridColumn::text("完成", "完成", 40), GridColumn::text("备注", "备注", 120),
                    GridColumn::text("完成日期", "完成日期", 90), GridColumn::text("事务", "事务", 260), GridColumn::text("录入人员", "录入人员", 70)});
    root->addWidget(g1, 1);
    showAsTick(g1, QStringLiteral("完成"));
    showAsTick(gCustomers, QStringLiteral("停用"));

    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(b4, &QToolButton::clicked, this, [this] { runGuarded([this] { printClick(); }); });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    // Searches while typing, except in the run mode named here, where the button starts the query.
    connect(E1, &QLineEdit::textEdited, this, [this] {
        if (session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    connect(r1, &QRadioButton::clicked, this, [this] { showDoneState(0); });
    connect(r2, &QRadioButton::clicked, this, [this] { showDoneState(1); });
    connect(r3, &QRadioButton::clicked, this, [this] { showDoneState(2); });
    connect(e_category, &QComboBox::activated, this, [this] { e_subject->setFocus(); });
    // textEdited ignores setText, so filling the subject from a chosen customer or from
    // showCurrent does not start another lookup.
    connect(e_subject, &QLineEdit::textEdited, this, [this](const QString &t) { runGuarded([&] { customerTyped(t); }); });
    connect(gCustomers, &DataGrid::recordDoubleClicked, this, [this] { customerChosen(); });
    connect(q1, &DataSet::afterScroll, this, [this] { showCurrent(); });
    setEditing(false);
}

// Loads up to 500 unfinished notes, matching the radio button that is checked at the start. The
// left join keeps notes whose operator no longer exists; their 录入人员 is then NULL and shows as
// blank.
void DailyNotesScreen::FormShow()
{
    DM()->OpenSQL(q1, QStringLiteral("select d.*, o.操作员 as 录入人员 from 日常记录 d left join 操作员 o on o.编号=d.经手人 "
                                     "where d.完成=0 order by d.自动编号 limit 500"));
    applyDoneFilter();
}

// Works on the rows q1 already holds, so it has to run again after each new query or refresh. The
// form is refilled at the end because the filter can hide the row it was showing.
void DailyNotesScreen::applyDoneFilter()
{
    if (r3->isChecked()) {
        q1->setFiltered(false);
    } else {
        q1->setFilter(r2->isChecked() ? QStringLiteral("完成=1") : QStringLiteral("完成=0"));
        q1->setFiltered(true);
    }
    showCurrent();
}

// Maps 0 to unfinished, 1 to finished and other values to everything. The button is checked first
// because applyDoneFilter reads the buttons, not which.
void DailyNotesScreen::showDoneState(int which)
{
    (which == 0 ? r1 : which == 1 ? r2 : r3)->setChecked(true);
    runGuarded([this] { applyDoneFilter(); });
}

// Loads the current note into the form, or blanks it when there is none. It leaves a note being
// edited alone.
void DailyNotesScreen::showCurrent()
{
    if (m_state != 0)
        return;
    const bool any = q1->isOpen() && !q1->isEmpty();
    auto text = [&](const char *c) { return any ? q1->value(QString::fromUtf8(c)).toString() : QString(); };
    // The key has no field on the form, so this member alone tells save and delete which note is
    // meant; 0 stands for none.
    m_id = any ? q1->value(QStringLiteral("自动编号")).toLongLong() : 0;
    e_date->setText(any ? q1->value(QStringLiteral("日期")).toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    e_category->setCurrentText(text("类别"));
    e_subject->setText(text("标题"));
    e_contact->setText(text("联系"));
    e_remark->setText(text("备注"));
    e_matter->setPlainText(text("事务"));
    e_done->setChecked(text("完成").toInt() != 0);
    // A NULL date becomes an invalid QDate, whose text is empty, so an unfinished note without a
    // date shows a blank field.
    e_doneDate->setText(any ? q1->value(QStringLiteral("完成日期")).toDate().toString(QStringLiteral("yyyy-MM-dd"))
                            : QString());
    m_operatorId = any ? q1->value(QStringLiteral("经手人")).toInt() : 0;
    e_operator->setText(text("录入人员"));
}

// Opens or locks the fields and the grid; the caller sets m_state to match. E1 stays usable during
// editing, which is why searchClick has its own state test.
void DailyNotesScreen::setEditing(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{e_category, e_subject, e_contact, e_remark, e_done, e_doneDate})
        w->setEnabled(on);
    e_matter->setReadOnly(!on);
    g1->setEnabled(!on);
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    // Leaving the edit by save or cancel also closes a lookup still open.
    if (!on)
        gCustomers->hide();
}

// Starts a new note while browsing, and otherwise saves the one being added or changed. If the
// check or the write fails, the form stays open with what was typed.
void DailyNotesScreen::b1Click()
{
    Session &s = session();
    if (m_state == 0) {
        m_state = 1;
        m_id = 0;
        for (QLineEdit *e : {e_subject, e_contact, e_remark, e_doneDate})
            e->clear();
        e_category->setCurrentText(QString());
        e_matter->clear();
        e_done->setChecked(false);
        // The save parses this text back with yyyy-MM-dd, so gTodayText must have that format or
        // n.date becomes invalid.
        e_date->setText(s.gTodayText);
        m_operatorId = s.gOperatorId;
        e_operator->setText(s.gOperatorName);
        setEditing(true);
        e_category->setFocus();
        return;
    }
    DailyNote n;
    // An id of 0 marks the note as new for the save; a change passes the key showCurrent stored.
    n.id = m_state == 1 ? 0 : m_id;
    n.date = QDate::fromString(e_date->text(), QStringLiteral("yyyy-MM-dd"));
    n.category = e_category->currentText();
    n.subject = e_subject->text();
    n.contact = e_contact->text();
    // A QPlainTextEdit has no length limit of its own, so the cut is made here: of 620 typed
    // characters the first 500 are saved.
    n.matter = e_matter->toPlainText().left(500);
    n.remark = e_remark->text();
    n.done = e_done->isChecked();
    // Free text: an empty or unreadable entry gives an invalid QDate, which goes on to
    // NoteBook::check in that form.
    n.doneDate = QDate::fromString(e_doneDate->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    n.operatorId = m_operatorId;
    n.shopId = s.gShopId;
    if (const auto p = NoteBook::check(n)) {
        MainWindow::ShowInfo(p->message);
        if (QWidget *w = findChild<QWidget *>(p->field))
            w->setFocus();
        return;
    }
    // n is captured by reference, so the locate below uses the id n holds after the save, not a
    // copy from before it.
    if (!runOfficeWrite(QStringLiteral("日常记录没有保存"), [&] { NoteBook(DM()->main()).save(n); }))
        return;
    m_state = 0;
    setEditing(false);
    q1->refresh();
    // Filtering comes before locate, so the search runs on the rows finally listed. A note saved
    // as finished while 未完成 is selected drops out of the grid here.
    applyDoneFilter();
    q1->locate(QStringLiteral("自动编号"), n.id);
}

// Cancels an edit in progress, or starts changing the current note. Cancelling also undoes the new
// date and operator below, since showCurrent reads both from the row again.
void DailyNotesScreen::b2Click()
{
    Session &s = session();
    if (m_state != 0) {
        m_state = 0;
        setEditing(false);
        showCurrent();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    m_state = 2;
    // A change is stamped with today and the operator who makes it.
    e_date->setText(s.gTodayText);
    // The name on the form is for display; this id is what the save stores.
    m_operatorId = s.gOperatorId;
    e_operator->setText(s.gOperatorName);
    setEditing(true);
    e_subject->setFocus();
}

// Deletes the current note after a confirmation, and does nothing during an edit or on an empty
// list. When the write fails, runOfficeWrite has reported it and the list is left as it was.
void DailyNotesScreen::b3Click()
{
    if (m_state != 0 || !q1->isOpen() || q1->isEmpty())
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    const qint64 id = m_id;
    if (runOfficeWrite(QStringLiteral("日常记录没有删除"), [&] { NoteBook(DM()->main()).remove(id); })) {
        q1->refresh();
        applyDoneFilter();
    }
}

// Fetches the notes matching E1, finished or not, and lets the radio buttons narrow the result.
void DailyNotesScreen::searchClick()
{
    if (m_state != 0) {
        MainWindow::ShowSaveFirst();
        // Clearing by code does not emit textEdited, so this does not call the search again.
        E1->clear();
        return;
    }
    // Indexed by the entries of cbField: choice 2, 按联系方式查询, searches d.联系. The null at 0 selects
    // the search over three columns. qBound turns the -1 of an empty selection into 0; a new entry
    // in the combo needs a column here and a higher bound.
    static const char *const columns[] = {nullptr, "d.标题", "d.联系", "d.事务"};
    const char *column = columns[qBound(0, cbField->currentIndex(), 3)];
    const QString where = column ? QString::fromUtf8(column) + QStringLiteral(" like :t escape '!' ")
                                 : QStringLiteral("(d.标题 like :t escape '!' or d.事务 like :t escape '!' or "
                                                  "d.备注 like :t escape '!')");
    QString shop = session().gShopAndFilter;
    // The session text names the bare column; the prefix ties it to the notes table, as the query
    // joins a second one. The text is appended behind the condition, so it must begin with its own
    // and, or be empty.
    shop.replace(QStringLiteral("shopid"), QStringLiteral("d.shopid"));
    DM()->OpenSQL(q1,
                  QStringLiteral("select d.*, o.操作员 as 录入人员 from 日常记录 d left join 操作员 o on o.编号=d.经手人 "
                                 "where ") + where + shop + QStringLiteral(" order by d.自动编号"),
                  {{QStringLiteral("t"), containsPattern(E1->text())}});
    applyDoneFilter();
}

// Hands q1 itself to the template, so no query is run for printing. Without a main window nothing
// happens.
void DailyNotesScreen::printClick()
{
    if (MainWindow *w = Mainfrm())
        w->printTemplate(QStringLiteral("日常事务表"), {{q1, QStringLiteral("日常备忘")}},
                         {{QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("日常事务表")}}, false);
}

// Looks up customers by name or contact person as the subject is typed. While browsing, or once
// the text is emptied, the lookup closes without a query.
void DailyNotesScreen::customerTyped(const QString &text)
{
    if (m_state == 0 || text.isEmpty()) {
        gCustomers->hide();
        return;
    }
    DM()->OpenSQL(qCustomers,
                  QStringLiteral("select 名称,联系人,编号,停用,电话,地址 from Quenda_客户资料 where 名称 like :t escape '!' "
                                 "or 联系人 like :t escape '!' order by 公私,名称"),
                  {{QStringLiteral("t"), containsPattern(text)}});
    // No match hides the grid again, so the typed subject can simply stand as free text.
    gCustomers->setVisible(!qCustomers->isEmpty());
}

// Takes over the double-clicked customer. Phone and address are joined with a slash, so phone 123
// and address X give 123/X, and an empty phone gives /X; e_contact cuts the result at 60
// characters.
void DailyNotesScreen::customerChosen()
{
    if (!qCustomers->isEmpty()) {
        e_subject->setText(qCustomers->value(QStringLiteral("名称")).toString());
        e_contact->setText(qCustomers->value(QStringLiteral("电话")).toString() + QStringLiteral("/") +
                           qCustomers->value(QStringLiteral("地址")).toString());
    }
    gCustomers->hide();
    // Focus moves on to the contact so the joined text can be corrected at once.
    e_contact->setFocus();
}

}  // namespace tavk
