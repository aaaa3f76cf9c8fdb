/*
 * Maintains wage items and piece-work processes on three tabs; the penalty and bonus tabs share
 * one set of handlers, the process tab has its own. A tab's state is 0 while browsing, 1 while
 * adding and 2 while modifying. Browsing copies the current grid row into the entry panel; editing
 * disables the grid, so the row being modified stays current until it is saved or cancelled.
 * Saving goes through check, question and write in a register class, then the list is read again.
 * Processes can also be edited in the grid in batch mode, where batchBeforePost applies the same
 * check.
 */
#include "finance/wage_items_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "finance/piece_work_processes.h"
#include "finance/wage_item_register.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/money.h"
#include "core/screens/master_record_screen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kBusyInput = QStringLiteral("数据输入状态下不可查询，请先退出新增或修改状态!");

QToolButton *button(const char *name, const QString &text, QWidget *parent)
{
    QToolButton *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Fills a combo with id → name from a shared lookup, in its order.
void fillFromLookup(QComboBox *box, DataSet *list, const QString &idField, const QString &nameField, int selectedId)
{
    // Clearing first lets the same box be filled again on each row change without doubling its
    // entries.
    box->clear();
    DM()->EnsureOpen(list);
    const int fId = list->fieldIndex(idField), fName = list->fieldIndex(nameField);
    for (int r = 0; r < list->recordCount(); ++r)
        box->addItem(list->valueAt(r, fName).toString(), list->valueAt(r, fId).toInt());
    // An id that is not in the list gives index -1, so the box shows nothing. Its currentData then
    // converts to 0, which the register's check refuses as a missing category.
    box->setCurrentIndex(box->findData(selectedId));
}

}  // namespace

// Qt::Window makes this a window of its own even when a parent is given.
WageItemsScreen::WageItemsScreen(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Gzflfrm"));
    setWindowTitle(QStringLiteral("工资项目分类"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    tabs = named<QTabWidget>(this, "tabs");
    root->addWidget(tabs);
    // The kind has to be set before buildItemTab runs, which picks captions and the category
    // lookup by it.
    penalty.bonus = false;
    bonus.bonus = true;
    buildItemTab(penalty, "1", QStringLiteral("应扣罚工资项目"));
    buildItemTab(bonus, "2", QStringLiteral("应发放奖金项目"));
    buildProcessTab();
    setFixedSize(820, 560);
}

WageItemsScreen::~WageItemsScreen()
{
    // The datasets are children of this window and are destroyed by the base class, after the
    // members here are gone. Cutting the connections first keeps a late scroll or post signal from
    // running a handler on a half-destroyed screen.
    for (DataSet *q : {penalty.q, bonus.q, q3})
        q->disconnect(this);
}

// Builds one item tab from bar, grid and entry panel. The prefix ends up as the suffix of each
// object name, so "exit" with "1" becomes "exit1", and the two tabs don't share names.
void WageItemsScreen::buildItemTab(ItemTab &t, const char *prefix, const QString &caption)
{
    const QString p = QString::fromLatin1(prefix);
    // Returns the bytes by value; the constData pointers taken from it below hold only until the
    // end of the statement they appear in.
    auto name = [&](const char *n) { return (QString::fromLatin1(n) + p).toLatin1(); };
    t.page = new QWidget(tabs);
    t.page->setObjectName(QStringLiteral("page") + p);
    auto *layout = new QVBoxLayout(t.page);
    layout->setContentsMargins(2, 2, 2, 2);

    QWidget *bar = newToolbar(t.page);
    // FormShow finds the three bars by the names toolbar1 to toolbar3, so a change here must be
    // made there too.
    bar->setObjectName(QStringLiteral("toolbar") + p);
    // The cast is unchecked and depends on newToolbar giving its bar a horizontal box layout.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    t.exit = button(name("exit").constData(), QStringLiteral("退出"), bar);
    t.add = button(name("add").constData(), QStringLiteral("新增"), bar);
    t.modify = button(name("modify").constData(), QStringLiteral("修改"), bar);
    t.remove = button(name("delete").constData(), QStringLiteral("删除"), bar);
    for (QToolButton *b : {t.exit, t.add, t.modify, t.remove})
        barLayout->addWidget(b);
    barLayout->addStretch();
    layout->addWidget(bar);

    t.q = new DataSet(this);
    t.q->setObjectName(QStringLiteral("q") + p);
    const QString categoryCaption = t.bonus ? QStringLiteral("奖励类别") : QStringLiteral("扣罚类别");
    // 类别 means two things here: in the item row it is the category's id, matched with 编号 of the
    // lookup, and in the lookup it is the name that gets shown.
    t.q->addLookupField(categoryCaption, FieldType::String, QStringLiteral("类别"),
                        t.bonus ? DM()->Q_Gzjjlb : DM()->Q_Gzkflb, QStringLiteral("编号"), QStringLiteral("类别"));
    t.g = new DataGrid(t.page);
    t.g->setObjectName(QStringLiteral("g") + p);
    t.g->setColumns({GridColumn::text(categoryCaption, categoryCaption, 110),
                     GridColumn::text(QStringLiteral("项目"), 180),
                     GridColumn::text(QStringLiteral("备注"), 240),
                     GridColumn::number(QStringLiteral("金额"), QStringLiteral("￥0.00"), 90)});
    t.g->setDataSet(t.q);
    t.g->setReadOnly(true);
    layout->addWidget(t.g, 1);

    t.panel = new QWidget(t.page);
    t.panel->setObjectName(QStringLiteral("panel") + p);
    auto *form = new QGridLayout(t.panel);
    t.category = named<QComboBox>(t.panel, name("category").constData());
    t.item = named<QLineEdit>(t.panel, name("item").constData());
    t.amount = named<QLineEdit>(t.panel, name("amount").constData());
    t.amount->setAlignment(Qt::AlignRight);
    t.amount->setPlaceholderText(QStringLiteral("￥0.00"));
    t.note = named<QLineEdit>(t.panel, name("note").constData());
    t.disabled = named<QCheckBox>(t.panel, name("disabled").constData(), QStringLiteral("停用"));
    form->addWidget(new QLabel(t.bonus ? QStringLiteral("奖励类别:") : QStringLiteral("扣罚类别:"), t.panel), 0, 0);
    form->addWidget(t.category, 0, 1);
    form->addWidget(new QLabel(t.bonus ? QStringLiteral("奖励项目:") : QStringLiteral("扣罚项目:"), t.panel), 0, 2);
    form->addWidget(t.item, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("金额"), t.panel), 1, 0);
    form->addWidget(t.amount, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("备注"), t.panel), 1, 2);
    form->addWidget(t.note, 1, 3);
    form->addWidget(t.disabled, 2, 1);
    layout->addWidget(t.panel);
    tabs->addTab(t.page, caption);

    // The handlers run long after this call returns, so they keep the address of the ItemTab. It
    // must therefore be a member of the screen, as penalty and bonus are, not a local.
    ItemTab *tab = &t;
    connect(t.exit, &QToolButton::clicked, this, &QWidget::close);
    connect(t.add, &QToolButton::clicked, this, [this, tab] { runGuarded([this, tab] { addClick(*tab); }); });
    connect(t.modify, &QToolButton::clicked, this, [this, tab] { runGuarded([this, tab] { modifyClick(*tab); }); });
    connect(t.remove, &QToolButton::clicked, this, [this, tab] { runGuarded([this, tab] { deleteClick(*tab); }); });
    // Outside browsing the panel holds typed text, and a scroll signal must not write the row's
    // values over it.
    connect(t.q, &DataSet::afterScroll, this, [this, tab] {
        if (tab->state == 0)
            showItem(*tab);
    });
    // Called after addTab, as it looks up tab positions. While the first item tab is built the
    // other page isn't in the tab widget yet; indexOf gives -1 and Qt ignores the enable call.
    setItemEditing(t, false);
}

void WageItemsScreen::buildProcessTab()
{
    auto *page = named<QWidget>(tabs, "page3");
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);

    QWidget *bar = newToolbar(page);
    bar->setObjectName(QStringLiteral("toolbar3"));
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b21 = button("b21", QStringLiteral("退出"), bar);
    b22 = button("b22", QStringLiteral("新增"), bar);
    b23 = button("b23", QStringLiteral("修改"), bar);
    b24 = button("b24", QStringLiteral("删除"), bar);
    b25 = button("b25", QStringLiteral("批量修改"), bar);
    b26 = button("b26", QStringLiteral("复制"), bar);
    b27 = button("b27", QStringLiteral("打印工序明细"), bar);
    for (QToolButton *b : {b21, b22, b23, b24, b25, b26, b27})
        barLayout->addWidget(b);
    barLayout->addSpacing(12);
    barLayout->addWidget(new QLabel(QStringLiteral("工序或部门查询"), bar));
    E3 = named<QLineEdit>(bar, "E3");
    deptButton = button("deptButton", QStringLiteral("▼"), bar);
    searchButton = button("searchButton", QStringLiteral("查询"), bar);
    barLayout->addWidget(E3);
    barLayout->addWidget(deptButton);
    barLayout->addWidget(searchButton);
    barLayout->addStretch();
    layout->addWidget(bar);

    deptList = named<QListWidget>(page, "deptList");
    deptList->setMaximumHeight(120);
    deptList->setVisible(false);
    layout->addWidget(deptList);

    q3 = named<DataSet>(this, "q3");
    // Batch editing writes grid edits straight back to the table.
    q3->setUpdateTable(QStringLiteral("工序价格"));
    // The key tells which row of 工序价格 a posted grid edit belongs to.
    q3->setKeyFields(QStringLiteral("编号"));
    q3->setCounterField(QStringLiteral("编号"));
    q3->addLookupField(QStringLiteral("所属部门"), FieldType::String, QStringLiteral("工种代码"), DM()->Q_Department,
                       QStringLiteral("编号"), QStringLiteral("部门名称"));
    g3 = named<DataGrid>(page, "g3");
    GridColumn dept = GridColumn::text(QStringLiteral("所属部门"), 120);
    // The department name is looked up from 工种代码 and is not a column of the process row, so batch
    // mode leaves it fixed. A process changes department through the entry panel.
    dept.readOnly = true;
    g3->setColumns({GridColumn::text(QStringLiteral("停用"), 40),
                    GridColumn::text(QStringLiteral("助记码"), 100),
                    GridColumn::text(QStringLiteral("工序名称"), 220), dept,
                    GridColumn::number(QStringLiteral("计件价格"), QStringLiteral("0.0000"),
                                       90)});
    g3->setDataSet(q3);
    // Cells open for typing only while batchClick has switched batch mode on.
    g3->setReadOnly(true);
    showAsTick(g3, QStringLiteral("停用"));
    layout->addWidget(g3, 1);
    connect(g3, &DataGrid::errorOccurred, this, [](const QString &m) { MainWindow::ShowInfo(m); });

    processPanel = named<QWidget>(page, "processPanel");
    auto *form = new QGridLayout(processPanel);
    e_process = named<QLineEdit>(processPanel, "e_process");
    cb_dept = named<QComboBox>(processPanel, "cb_dept");
    e_price = named<QLineEdit>(processPanel, "e_price");
    e_price->setAlignment(Qt::AlignRight);
    e_price->setPlaceholderText(QStringLiteral("￥0.0000"));
    e_mnemonic = named<QLineEdit>(processPanel, "e_mnemonic");
    c_stopped = named<QCheckBox>(processPanel, "c_stopped", QStringLiteral("停用"));
    c_stopped->setEnabled(false);
    form->addWidget(new QLabel(QStringLiteral("工序名称:"), processPanel), 0, 0);
    form->addWidget(e_process, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("所属部门:"), processPanel), 0, 2);
    form->addWidget(cb_dept, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("单件工价:"), processPanel), 1, 0);
    form->addWidget(e_price, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("助记码:"), processPanel), 1, 2);
    form->addWidget(e_mnemonic, 1, 3);
    form->addWidget(c_stopped, 2, 1);
    layout->addWidget(processPanel);
    tabs->addTab(page, QStringLiteral("计件工序录入"));

    // Wraps a member function without arguments as a slot that runs it through runGuarded. The
    // returned lambda holds copies of the pointer and of this, so it stays valid after this
    // function ends.
    auto guarded = [this](void (WageItemsScreen::*step)()) {
        return [this, step] { runGuarded([this, step] { (this->*step)(); }); };
    };
    connect(b21, &QToolButton::clicked, this, &QWidget::close);
    connect(b22, &QToolButton::clicked, this, guarded(&WageItemsScreen::processAddClick));
    connect(b23, &QToolButton::clicked, this, guarded(&WageItemsScreen::processModifyClick));
    connect(b24, &QToolButton::clicked, this, guarded(&WageItemsScreen::processDeleteClick));
    connect(b25, &QToolButton::clicked, this, guarded(&WageItemsScreen::batchClick));
    connect(b26, &QToolButton::clicked, this, guarded(&WageItemsScreen::copyClick));
    connect(b27, &QToolButton::clicked, this, guarded(&WageItemsScreen::printClick));
    connect(searchButton, &QToolButton::clicked, this, guarded(&WageItemsScreen::searchClick));
    connect(E3, &QLineEdit::returnPressed, this, guarded(&WageItemsScreen::searchClick));
    // The button opens and closes the list. It is refilled at each opening, so a department added
    // since the last time appears; the root, whose 所属部门 is -1, is left out.
    connect(deptButton, &QToolButton::clicked, this, [this] {
        if (deptList->isVisible()) {
            deptList->setVisible(false);
            return;
        }
        deptList->clear();
        DataSet *d = DM()->Q_Department;
        DM()->EnsureOpen(d);
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->valueAt(r, d->fieldIndex(QStringLiteral("所属部门"))).toInt() != -1)
                deptList->addItem(d->valueAt(r, d->fieldIndex(QStringLiteral("部门名称"))).toString());
        deptList->setVisible(true);
    });
    // Only fills the search box; the search itself still needs the button or Enter.
    connect(deptList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        E3->setText(item->text());
        deptList->setVisible(false);
    });
    connect(q3, &DataSet::afterScroll, this, [this] {
        if (m_processState == 0)
            showProcess();
    });
    // This signal comes before the row is written, so the handler can still stop the post through
    // its abort flag.
    connect(q3, &DataSet::beforePost, this, &WageItemsScreen::batchBeforePost);
    setProcessEditing(false);
}

void WageItemsScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Shown again after a close, the lists stay as they were left.
    if (m_shown)
        return;
    // Set before loading, so a FormShow that fails is not run again at the next show.
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void WageItemsScreen::FormShow()
{
    for (const char *bar : {"toolbar1", "toolbar2", "toolbar3"})
        MainWindow::StyleToolbar(findChild<QWidget *>(QLatin1String(bar)));
    MainWindow::LoadButtonImage(searchButton, QStringLiteral("E-1.bmp"));
    LoginDialog::LoadTexture(penalty.panel);
    LoginDialog::LoadTexture(bonus.panel);
    LoginDialog::LoadTexture1(processPanel);
    // The grids' lookup columns take category and department names from these shared lists, so
    // they are opened before the rows that refer to them.
    DM()->EnsureOpen(DM()->Q_Gzkflb);
    DM()->EnsureOpen(DM()->Q_Gzjjlb);
    DM()->EnsureOpen(DM()->Q_Department);
    openItems(penalty);
    openItems(bonus);
    openProcesses();
}

// ---- penalty and bonus items

void WageItemsScreen::openItems(ItemTab &t, int locateId)
{
    // 奖罚 splits one table into the two tabs: 0 is a penalty, other values are bonuses. A row with
    // a null there appears on neither tab, since SQL comparisons with null don't hold.
    DM()->OpenSQL(t.q, t.bonus ? QStringLiteral("select * from 工资项目表 where 奖罚<>0 order by 类别, 编号")
                               : QStringLiteral("select * from 工资项目表 where 奖罚=0 order by 类别, 编号"));
    if (locateId > 0)
        t.q->locate(QStringLiteral("编号"), locateId);
    // Called directly as well, so that the panel is blanked for an empty list and doesn't depend
    // on a scroll signal.
    showItem(t);
}

void WageItemsScreen::showItem(ItemTab &t)
{
    // With no row the boxes become empty and the category is looked up as 0, which leaves nothing
    // selected.
    const bool has = t.q->isOpen() && !t.q->isEmpty();
    fillFromLookup(t.category, t.bonus ? DM()->Q_Gzjjlb : DM()->Q_Gzkflb, QStringLiteral("编号"),
                   QStringLiteral("类别"), has ? t.q->value(QStringLiteral("类别")).toInt() : 0);
    t.item->setText(has ? t.q->value(QStringLiteral("项目")).toString() : QString());
    t.amount->setText(has ? Money::fromVariant(t.q->value(QStringLiteral("金额"))).toString(2) : QString());
    t.note->setText(has ? t.q->value(QStringLiteral("备注")).toString() : QString());
    t.disabled->setChecked(has && t.q->value(QStringLiteral("停用")).toInt() != 0);
}

void WageItemsScreen::setItemEditing(ItemTab &t, bool editing)
{
    t.category->setEnabled(editing);
    for (QLineEdit *e : {t.item, t.amount, t.note})
        e->setReadOnly(!editing);
    t.disabled->setEnabled(editing);
    // saveItem takes the id from the current row when modifying; a grid that stayed enabled would
    // let the user move to another row and overwrite that one.
    t.g->setEnabled(!editing);
    // Adding or modifying on one item tab locks the other until it ends.
    tabs->setTabEnabled(tabs->indexOf(other(t).page), !editing);
    // The mode belongs to the session, not to this tab: 0 while editing, 1 otherwise.
    session().gFormMode = editing ? 0 : 1;
    MainWindow::SetEditButtons1(t.add, t.modify, t.remove);
}

void WageItemsScreen::addClick(ItemTab &t)
{
    // The add button doubles as save: from state 0 the first click opens an empty panel in state
    // 1, and the next one saves. It saves a modification in state 2 in the same way.
    if (t.state != 0) {
        saveItem(t);
        return;
    }
    t.state = 1;
    // Category 0 selects nothing, so the user has to choose one before check lets the item
    // through.
    fillFromLookup(t.category, t.bonus ? DM()->Q_Gzjjlb : DM()->Q_Gzkflb, QStringLiteral("编号"),
                   QStringLiteral("类别"), 0);
    t.item->clear();
    t.amount->setText(QStringLiteral("0.00"));
    t.note->clear();
    t.disabled->setChecked(false);
    setItemEditing(t, true);
    t.category->setFocus();
}

void WageItemsScreen::modifyClick(ItemTab &t)
{
    // The modify button doubles as cancel. showItem then puts the current row's stored values back
    // over whatever was typed.
    if (t.state != 0) {
        t.state = 0;
        setItemEditing(t, false);
        showItem(t);
        return;
    }
    if (MainWindow::CheckEmpty(t.q))
        return;
    // Asked before the panel opens, so nobody types a change to the day-deduction item only to
    // have it refused on saving.
    if (const auto why = WageItemRegister(DM()->main()).mayModify(t.q->value(QStringLiteral("编号")).toInt(), t.bonus)) {
        MainWindow::ShowInfo(why->message);
        return;
    }
    // The boxes need no filling here, as browsing has already put the current row into them.
    t.state = 2;
    setItemEditing(t, true);
    t.category->setFocus();
}

// Returns false with state and typed text untouched when the input is refused, the question is
// declined or the database fails, so the user can correct it and save again.
bool WageItemsScreen::saveItem(ItemTab &t)
{
    WageItemInput in;
    // Id 0 makes the register insert; in state 2 the current row's id makes it update.
    in.id = t.state == 2 ? t.q->value(QStringLiteral("编号")).toInt() : 0;
    in.bonus = t.bonus;
    in.category = t.category->currentData().toInt();
    in.name = t.item->text();
    in.amount = t.amount->text();
    in.note = t.note->text();
    in.disabled = t.disabled->isChecked();
    WageItemRegister reg(DM()->main());
    if (const auto why = reg.check(in)) {
        MainWindow::ShowInfo(why->message);
        // The refusal's column leads the cursor to the box to correct. A system-item refusal has
        // no column and moves nothing.
        if (why->column == QStringLiteral("类别"))
            t.category->setFocus();
        else if (why->column == QStringLiteral("项目"))
            t.item->setFocus();
        else if (why->column == QStringLiteral("金额"))
            t.amount->setFocus();
        else if (why->column == QStringLiteral("备注"))
            t.note->setFocus();
        return false;
    }
    const QString question = (t.state == 1 ? QStringLiteral("是否确定新增-") : QStringLiteral("是否确定修改-")) +
                             in.name.trimmed() + QStringLiteral(" 项目?");
    if (MainWindow::AskDeclined(question))
        return false;
    int id = 0;
    // Besides database errors this catches the register's own DbError for an item deleted while it
    // was being edited.
    try {
        id = reg.save(in);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("工资项目没有保存:") + e.message());
        return false;
    }
    // Back to 0 before the list is read again, so that scroll signals from the reload may fill the
    // panel.
    t.state = 0;
    setItemEditing(t, false);
    openItems(t, id);
    return true;
}

void WageItemsScreen::deleteClick(ItemTab &t)
{
    if (t.state != 0 || MainWindow::CheckEmpty(t.q))
        return;
    const int id = t.q->value(QStringLiteral("编号")).toInt();
    WageItemRegister reg(DM()->main());
    // Checked before the question, so the user isn't asked about an item that can't go. remove
    // checks once more, since the item may come into use while the question is open.
    if (const auto why = reg.mayDelete(id, t.bonus)) {
        MainWindow::ShowInfo(why->message);
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否确定删除-") + t.q->value(QStringLiteral("项目")).toString() +
                              QStringLiteral(" 项目?")))
        return;
    if (!reg.remove(id, t.bonus))
        MainWindow::ShowRecordInUse();
    // Read again after a refused delete too, so the list shows what the table holds now.
    openItems(t);
}

// ---- processes

void WageItemsScreen::openProcesses(int locateId)
{
    // Reads the whole table, so it also drops the result of an earlier search.
    DM()->OpenSQL(q3, QStringLiteral("select * from 工序价格 order by 工种代码, 工序名称"));
    if (locateId > 0)
        q3->locate(QStringLiteral("编号"), locateId);
    showProcess();
}

void WageItemsScreen::fillDepartments(int selectedId)
{
    cb_dept->clear();
    DataSet *d = DM()->Q_Department;
    DM()->EnsureOpen(d);
    for (int r = 0; r < d->recordCount(); ++r) {
        // The root of the tree only holds the others.
        if (d->valueAt(r, d->fieldIndex(QStringLiteral("所属部门"))).toInt() == -1)
            continue;
        cb_dept->addItem(d->valueAt(r, d->fieldIndex(QStringLiteral("部门名称"))).toString(),
                         d->valueAt(r, d->fieldIndex(QStringLiteral("编号"))).toInt());
    }
    // A process whose department isn't in the list shows an empty box, and currentData then gives
    // 0.
    cb_dept->setCurrentIndex(cb_dept->findData(selectedId));
}

void WageItemsScreen::showProcess()
{
    const bool has = q3->isOpen() && !q3->isEmpty();
    e_process->setText(has ? q3->value(QStringLiteral("工序名称")).toString() : QString());
    fillDepartments(has ? q3->value(QStringLiteral("工种代码")).toInt() : 0);
    e_price->setText(has ? Money::fromVariant(q3->value(QStringLiteral("计件价格"))).toString(4) : QString());
    e_mnemonic->setText(has ? q3->value(QStringLiteral("助记码")).toString() : QString());
    c_stopped->setChecked(has && q3->value(QStringLiteral("停用")).toInt() != 0);
}

void WageItemsScreen::setProcessEditing(bool editing)
{
    for (QLineEdit *e : {e_process, e_price, e_mnemonic})
        e->setReadOnly(!editing);
    cb_dept->setEnabled(editing);
    g3->setEnabled(!editing);
    // Batch mode can't be entered while the panel is being edited; batchClick tests the state for
    // the same reason.
    b25->setEnabled(!editing);
    session().gFormMode = editing ? 0 : 1;
    MainWindow::SetEditButtons1(b22, b23, b24);
}

// Shared by adding and copying. It empties the boxes, so a caller that wants preset values has to
// write them afterwards.
void WageItemsScreen::startProcessAdd()
{
    m_processState = 1;
    e_process->clear();
    fillDepartments(0);
    e_price->setText(QStringLiteral("0.0000"));
    e_mnemonic->clear();
    c_stopped->setChecked(false);
    setProcessEditing(true);
    e_process->setFocus();
}

void WageItemsScreen::processAddClick()
{
    // As on the item tabs, this button saves while a process is being edited.
    if (m_processState != 0) {
        saveProcess();
        return;
    }
    // Batch mode has to end first: batchClick returns at once when m_processState is not 0, so
    // calling it after startProcessAdd would leave the grid in batch mode.
    if (m_batch)
        batchClick();
    startProcessAdd();
}

void WageItemsScreen::processModifyClick()
{
    // Cancels the edit and shows the stored row again.
    if (m_processState != 0) {
        m_processState = 0;
        setProcessEditing(false);
        showProcess();
        return;
    }
    if (MainWindow::CheckEmpty(q3))
        return;
    // Must come before the state is set to 2, for the same reason as when adding.
    if (m_batch)
        batchClick();
    m_processState = 2;
    setProcessEditing(true);
    e_process->setFocus();
}

bool WageItemsScreen::saveProcess()
{
    ProcessInput in;
    // The grid is disabled during editing, so the current row is still the one modifyClick started
    // from.
    in.id = m_processState == 2 ? q3->value(QStringLiteral("编号")).toInt() : 0;
    in.name = e_process->text();
    in.departmentId = cb_dept->currentData().toInt();
    in.price = e_price->text();
    in.mnemonic = e_mnemonic->text();
    in.disabled = c_stopped->isChecked();
    PieceWorkProcesses reg(DM()->main());
    // Columns without a branch of their own, such as the process name, send the cursor to
    // e_process.
    if (const auto why = reg.check(in)) {
        MainWindow::ShowInfo(why->message);
        if (why->column == QStringLiteral("工种代码"))
            cb_dept->setFocus();
        else if (why->column == QStringLiteral("计件价格"))
            e_price->setFocus();
        else if (why->column == QStringLiteral("助记码"))
            e_mnemonic->setFocus();
        else
            e_process->setFocus();
        return false;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否确定输入-") + in.name.trimmed() + QStringLiteral(" 计件工序吗?")))
        return false;
    int id = 0;
    try {
        id = reg.save(in);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("计件工序没有保存:") + e.message());
        return false;
    }
    m_processState = 0;
    setProcessEditing(false);
    // The shared process list Q_gzgz is separate from q3 and would otherwise keep the old rows.
    reopenShared(DM()->Q_gzgz);
    openProcesses(id);
    return true;
}

void WageItemsScreen::processDeleteClick()
{
    if (m_processState != 0 || MainWindow::CheckEmpty(q3))
        return;
    const int id = q3->value(QStringLiteral("编号")).toInt();
    PieceWorkProcesses reg(DM()->main());
    // Only whether there is a refusal matters here; the general record-in-use message stands in
    // for its text.
    if (reg.mayDelete(id)) {
        MainWindow::ShowRecordInUse();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否确定删除-") + q3->value(QStringLiteral("工序名称")).toString() +
                              QStringLiteral(" 项目?")))
        return;
    // The process may have been used since the check above; then nothing is deleted, and both
    // lists are still read again.
    if (!reg.remove(id))
        MainWindow::ShowRecordInUse();
    reopenShared(DM()->Q_gzgz);
    openProcesses();
}

void WageItemsScreen::batchClick()
{
    if (m_processState != 0)
        return;
    m_batch = !m_batch;
    g3->setReadOnly(!m_batch);
    b25->setText(m_batch ? QStringLiteral("取消批量") : QStringLiteral("批量修改"));
    // Grid edits go to the table one row at a time, but the shared list is reopened once, when
    // batch mode ends.
    if (!m_batch)
        reopenShared(DM()->Q_gzgz);
}

void WageItemsScreen::batchBeforePost(bool *abort)
{
    if (!m_batch)
        return;
    // A cell edit is held to the same checks as the entry panel, so the
    // grid can't store an empty name or a negative price.
    ProcessInput in;
    // The fields already hold the edited values here, though the row isn't written yet.
    in.id = q3->value(QStringLiteral("编号")).toInt();
    in.name = q3->value(QStringLiteral("工序名称")).toString();
    in.departmentId = q3->value(QStringLiteral("工种代码")).toInt();
    // ProcessInput carries the price as typed text, so the stored amount is turned back into a
    // plain number for check to read.
    in.price = Money::fromVariant(q3->value(QStringLiteral("计件价格"))).toPlainString();
    in.mnemonic = q3->value(QStringLiteral("助记码")).toString();
    // On a refusal the post is aborted, so the row in the table keeps its former values.
    if (const auto why = PieceWorkProcesses(DM()->main()).check(in)) {
        MainWindow::ShowInfo(why->message);
        *abort = true;
    }
}

void WageItemsScreen::copyClick()
{
    if (m_processState != 0) {
        MainWindow::ShowInfo(kBusyInput);
        return;
    }
    if (!q3->isOpen() || q3->isEmpty())
        return;
    // Taken into locals before the mode changes below. The mnemonic is not copied and stays empty
    // for the new process.
    const QString name = q3->value(QStringLiteral("工序名称")).toString();
    const Money price = Money::fromVariant(q3->value(QStringLiteral("计件价格")));
    const int department = q3->value(QStringLiteral("工种代码")).toInt();
    if (m_batch)
        batchClick();
    startProcessAdd();
    // Written after startProcessAdd, which has just emptied these boxes. The state is 1, so saving
    // inserts a new process and leaves the copied one as it is.
    e_process->setText(name);
    e_price->setText(price.toString(4));
    cb_dept->setCurrentIndex(cb_dept->findData(department));
}

void WageItemsScreen::searchClick()
{
    if (m_processState != 0) {
        MainWindow::ShowInfo(kBusyInput);
        return;
    }
    // One bound text is matched against process name and department name, so a department's name
    // brings up its processes. Only a.* is selected, which keeps the columns grid and panel
    // expect. A process without a matching department row drops out through the join.
    DM()->OpenSQL(q3,
                  QStringLiteral("select a.* from 工序价格 a, 部门资料 b where a.工种代码=b.编号 and "
                                 "(a.工序名称 like :t escape '!' or b.部门名称 like :t escape '!') "
                                 "order by a.工种代码, a.工序名称"),
                  {{QStringLiteral("t"), containsPattern(E3->text())}});
    showProcess();
}

void WageItemsScreen::printClick()
{
    if (MainWindow::CheckEmpty(q3) || !Mainfrm())
        return;
    // Prints q3 as it stands, so after a search the sheet holds only the processes found.
    Mainfrm()->printTemplate(QStringLiteral("员工计件工序明细表"), {{q3, QStringLiteral("计件工序明细")}}, {}, false,
                             true);
}

void WageItemsScreen::closeEvent(QCloseEvent *e)
{
    // The exit buttons call close and so come through here too; an ignored event leaves the window
    // open with the typed text.
    if (editingAny()) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-工资项目管理!"));
        e->ignore();
        return;
    }
    // Hidden, not freed: the next menu click shows it again.
    QWidget::closeEvent(e);
}

}  // namespace tavk

#include "moc_wage_items_screen.cpp"
