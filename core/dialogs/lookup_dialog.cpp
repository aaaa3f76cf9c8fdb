/*
 * Lets the operator search a list that depends on the lookup kind and copies the picked row into
 * the screen that asked. ShowLookup stores the kind number in the session, FormShow resolves it on
 * each show, and runQuery fills the grid's dataset with the SQL built for that kind's group. Enter
 * in the grid, a double click and the choose button end in BtnOKClick, which closes the dialog
 * only after writeChoice has carried out the kind's writes on the caller. The kind must therefore
 * be in the session before the dialog is shown, and the caller must outlive the show.
 */
#include "core/dialogs/lookup_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/services/lookup_kinds.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/dialog_parent.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The first dialog constructed registers itself here and its destructor clears the pointer again.
// The local dialog in ShowLookup is thus the registered one for as long as it lives.
LookupDialog *g_lookupDialog = nullptr;

// Applied as a dataset filter and not built into the SQL, so C_allClick can switch it without
// running the query again.
const QString kStopFilter = QStringLiteral("停用=0");

void showError(const QString &text) { desktop().messages().error(QStringLiteral("温馨提示 "), text); }

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

LookupDialog *GFoundfrm() { return g_lookupDialog; }

void ShowLookup(int kind, LookupTarget &caller)
{
    // Stored before the dialog opens, because FormShow reads the kind from the session while the
    // dialog is being shown.
    session().gFindKind = kind;
    if (LookupDialog *dlg = GFoundfrm()) {
        dlg->ShowModal(caller);
        return;
    }
    // With no registered instance a local one serves this call; ShowModal blocks until it has
    // closed, so it can live on the stack.
    LookupDialog dlg(Mainfrm());
    dlg.ShowModal(caller);
}

LookupDialog::LookupDialog(QWidget *parent) : QDialog(parent)
{
    if (!g_lookupDialog)
        g_lookupDialog = this;
    setObjectName(QStringLiteral("GFoundfrm"));
    setWindowTitle(QStringLiteral("查询"));
    resize(760, 480);

    query1 = named<DataSet>(this, "query1");

    // Tool bar: choose, leave, new, and the stopped-rows filter.
    toolbar = named<QWidget>(this, "ToolBar1");
    auto *tools = new QHBoxLayout(toolbar);
    BtnOK = named<QPushButton>(toolbar, "BtnOK", QStringLiteral("选择"));
    BtnPost = named<QPushButton>(toolbar, "BtnPost", QStringLiteral("退出"));
    b1 = named<QPushButton>(toolbar, "b1", QStringLiteral("新增"));
    b1->setVisible(false);
    C_all = named<QCheckBox>(toolbar, "C_all", QStringLiteral("过滤停用"));
    C_all->setChecked(true);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them. Here Enter belongs to the search box and the grid, through eventFilter.
    for (QPushButton *b : {BtnOK, BtnPost, b1}) {
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch();
    tools->addWidget(C_all);

    // Search panel.
    panel = named<QWidget>(this, "Panel1");
    auto *searchRow = new QHBoxLayout(panel);
    E_found = named<QLineEdit>(panel, "E_found");
    E_found->setPlaceholderText(QStringLiteral("输入查询内容，按 Enter 键执行查询"));
    E_found->setToolTip(E_found->placeholderText());
    di2 = named<QToolButton>(panel, "di2");
    di2->setToolTip(QStringLiteral("查询"));
    searchRow->addWidget(E_found, 1);
    searchRow->addWidget(di2);

    G_found = named<DataGrid>(this, "G_found");
    G_found->setDataSet(query1);
    G_found->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    G_found->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    G_found->view()->setAlternatingRowColors(true);

    auto *status = new QHBoxLayout;
    statusLabel = new QLabel(QStringLiteral("当前操作示:"), this);
    hintLabel = new QLabel(QStringLiteral("双击可选择(上下键:移动光标行)"), this);
    status->addWidget(statusLabel);
    status->addWidget(hintLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(panel);
    layout->addWidget(G_found, 1);
    layout->addLayout(status);

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnPost, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    // clicked comes only from the user. A setChecked in code doesn't raise it, so e_foundKeyDown
    // calls C_allClick itself after ticking the box.
    connect(C_all, &QCheckBox::clicked, this, [this] { C_allClick(); });
    connect(di2, &QToolButton::clicked, this, [this] { di2Click(); });
    // Code that changes the text raises this signal too; FormShow and FormClose block it while
    // they clear the box.
    connect(E_found, &QLineEdit::textChanged, this, [this] { e_foundChange(); });
    connect(G_found->view(), &QTableView::doubleClicked, this, [this] { G_foundDblClick(); });
    // Both widgets are watched so that Enter, Down and F1 reach the handlers before the widget
    // deals with the key itself.
    E_found->installEventFilter(this);
    G_found->view()->installEventFilter(this);
}

LookupDialog::~LookupDialog()
{
    // Only the registered instance may clear the pointer; another dialog going away must not make
    // GFoundfrm return null while the shared one still exists.
    if (g_lookupDialog == this)
        g_lookupDialog = nullptr;
}

void LookupDialog::ShowModal(LookupTarget &caller)
{
    // Set before exec, since writeChoice uses it inside the modal loop, and cleared afterwards so
    // that the long-lived dialog keeps no pointer to a caller that may be gone.
    m_caller = &caller;
    // In front of the bill that asked, not of the main window behind it.
    const DialogParentScope front(this);
    exec();
    m_caller = nullptr;
}

void LookupDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true swallows a used key, so Enter isn't handled a second time by the box or
        // by QDialog.
        if (watched == E_found && e_foundKeyDown(key))
            return true;
        if (watched == G_found->view() && G_foundKeyPress(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// In the 互联网 mode typing alone starts no query; the operator asks for one with Enter or di2. In
// other modes each change of the text runs it.
bool LookupDialog::isLiveSearch() const { return session().gRunMode != QStringLiteral("互联网"); }

void LookupDialog::FormShow()
{
    const Session &s = session();
    // An unknown number gives null, and the rest copes with that: b1 is hidden, runQuery closes
    // the dataset and BtnOKClick does nothing.
    m_kind = findLookupKind(s.gFindKind);

    MainWindow::StyleToolbar(toolbar);
    LoginDialog::LoadTexture1(panel);
    MainWindow::LoadButtonImage(di2, QStringLiteral("p2.bmp"));

    // Every show starts from an empty search box (the order lookups rely on
    // it to list every open order).
    {
        // Without the block, clearing leftover text in a live mode would run a query before the
        // filter for this kind is set below.
        const QSignalBlocker block(E_found);
        E_found->clear();
    }
    b1->setVisible(m_kind && m_kind->newAction != LookupNewAction::Hidden);

    // Employees: only active staff of the branch, whatever the box shows.
    m_filterText = kStopFilter;
    // The box keeps its state between shows, so the filter starts from what the operator last left
    // there.
    m_filterOn = C_all->isChecked();
    if (m_kind && isEmployeeLookupGroup(m_kind->group)) {
        m_filterText = employeeLookupFilter(s);
        m_filterOn = true;
    }

    // Last of the preparations, because runQuery applies the kind and both filter members set
    // above.
    runQuery();
    E_found->setFocus();
}

void LookupDialog::runQuery()
{
    // Switched off before the new rows arrive: a filter on 停用 left on could meet a group that has
    // no such column.
    query1->setFiltered(false);
    if (!m_kind) {
        query1->close();
        return;
    }
    const bool hasStop = lookupGroupHasStopColumn(m_kind->group);
    C_all->setEnabled(hasStop);
    DataModule *dm = DM();
    if (!dm) {
        query1->close();
        return;
    }
    try {
        dm->main();
        // The dataset is closed before it changes its connection, and the switch is skipped when
        // the connection is already the right one.
        if (query1->db() != dm->Connection1) {
            query1->close();
            query1->setDb(dm->Connection1);
        }
        const LookupQuery q = buildLookupQuery(m_kind->group, E_found->text(), session());
        dm->OpenSQL(query1, q.sql, q.params);
        if (hasStop) {
            query1->setFilter(m_filterText);
            query1->setFiltered(m_filterOn);
        }
        // Moves to the first row after the filter is on, so that Enter without any cursor movement
        // takes the first row that passed it.
        query1->first();
    } catch (const DbError &e) {
        // Closed, so that after a failed query BtnOKClick can't hand over a row from an earlier
        // search.
        query1->close();
        showError(QStringLiteral("查询失败：") + e.message());
    } catch (const DataSetError &e) {
        showError(e.message());
    }
}

void LookupDialog::e_foundChange()
{
    if (isLiveSearch())
        runQuery();
}

bool LookupDialog::e_foundKeyDown(int key)
{
    // Enter depends on the mode. Without live search it runs the query and never chooses a row
    // from here. With live search the rows are already listed, so it takes the current one, or
    // clears the box when nothing matched; the clearing raises textChanged, which queries again.
    if (isEnter(key)) {
        if (!isLiveSearch()) {
            runQuery();
        } else if (!query1->isOpen() || query1->recordCount() == 0) {
            // Nothing found: back to the first rows.
            E_found->clear();
        } else {
            BtnOKClick();
        }
        return true;
    }
    // From the grid the arrow keys move the cursor row and Enter chooses it, so a choice needs no
    // mouse.
    if (key == Qt::Key_Down) {
        G_found->view()->setFocus();
        return true;
    }
    if (key == Qt::Key_F1) {
        C_all->setChecked(true);
        C_allClick();
        E_found->setFocus();
        return true;
    }
    return false;
}

bool LookupDialog::G_foundKeyPress(int key)
{
    if (!isEnter(key))
        return false;
    // The key counts as used even when BtnOKClick refuses the row.
    BtnOKClick();
    return true;
}

void LookupDialog::G_foundDblClick() { BtnOKClick(); }

void LookupDialog::C_allClick()
{
    // Kept even when the return below is taken, so that the next runQuery applies the new state.
    m_filterOn = C_all->isChecked();
    if (!m_kind || !query1->isOpen() || !lookupGroupHasStopColumn(m_kind->group))
        return;
    try {
        query1->setFiltered(m_filterOn);
    } catch (const DataSetError &e) {
        showError(e.message());
    }
}

void LookupDialog::di2Click() { runQuery(); }

void LookupDialog::BtnOKClick()
{
    if (!m_kind || !query1->isOpen())
        return;
    if (MainWindow::CheckEmpty(query1))
        return;
    // A customer 0 can't be the partner of a bill: the dialog stays open.
    if (m_kind->refuseZeroId && query1->fieldByName(QStringLiteral("编号")).asInt() == 0)
        return;
    // writeChoice has told the operator what was wrong, and the dialog stays open for another row
    // or for leaving.
    if (!writeChoice())
        return;
    accept();
}

bool LookupDialog::writeChoice()
{
    if (!m_caller) {
        showError(QStringLiteral("没有接收查询结果的窗口。"));
        return false;
    }
    try {
        // The rows the kind writes into must be being edited; check them all
        // first so that a refusal leaves the caller untouched.
        for (const LookupWrite &w : m_kind->writes) {
            // Only Field entries write into a dataset row; the other kinds need none in edit
            // state.
            if (w.kind != LookupWriteKind::Field)
                continue;
            DataSet *ds = m_caller->lookupDataSet(w.dataSet);
            if (!ds)
                throw DataSetError(QStringLiteral("调用窗口中没有数据集：") + w.dataSet);
            if (!ds->isEditing())
                throw DataSetError(QStringLiteral("数据集【") + w.dataSet +
                                   QStringLiteral("】不在编辑或新增状态，不能写入所选数据！"));
        }
        // Carried out in the order of the list, so a Step placed after Field entries finds those
        // fields already set. The first pass found each dataset named here, which is why
        // lookupDataSet isn't tested for null again.
        for (const LookupWrite &w : m_kind->writes) {
            switch (w.kind) {
            case LookupWriteKind::Field:
                m_caller->lookupDataSet(w.dataSet)->fieldByName(w.name).setValue(lookupSourceValue(w.source, *query1));
                break;
            case LookupWriteKind::Control:
                m_caller->setControlValue(w.name, lookupSourceValue(w.source, *query1));
                break;
            case LookupWriteKind::Value:
                m_caller->setCallerValue(w.name, lookupSourceValue(w.source, *query1));
                break;
            case LookupWriteKind::Focus: m_caller->focusControl(w.name); break;
            case LookupWriteKind::Disable: m_caller->disableControl(w.name); break;
            case LookupWriteKind::Step: m_caller->runCallerStep(w.name); break;
            }
        }
    } catch (const DataSetAbort &) {
        // An abort gets no message of its own; false keeps the dialog open.
        return false;
    } catch (const DataSetError &e) {
        showError(e.message());
        return false;
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
    return true;
}

// close() on a visible QDialog goes through reject to done, so FormClose runs on this way out too.
void LookupDialog::BtnPostClick() { close(); }

void LookupDialog::b1Click()
{
    const LookupNewAction action = m_kind ? m_kind->newAction : LookupNewAction::Hidden;
    // The dialog is hidden first, but exec returns only when this handler has finished. The new
    // screen is therefore opened before the caller gets control back.
    close();
    ScreenOpening opening;
    switch (action) {
    case LookupNewAction::QuickNewProduct:
        opening.rights = {47};
        // No document receives this product: not the last one that asked.
        opening.setBefore = [] { session().gNewProductCaller = 0; };
        opening.how = ScreenHow::Modal;
        opening.caption = QStringLiteral("商品管理系统");
        openScreen(QStringLiteral("TproPFfrm"), opening);
        break;
    case LookupNewAction::Suppliers:
        opening.rights = {50};
        openScreen(QStringLiteral("TProVfrm"), opening);
        break;
    case LookupNewAction::Hidden:
    case LookupNewAction::CloseOnly: break;
    }
}

void LookupDialog::done(int result)
{
    // Accepting, rejecting and closing all arrive here. The flag keeps FormClose from running
    // again should something in it close the dialog, and it is reset so that the shared instance
    // can close properly next time.
    if (!m_closing) {
        m_closing = true;
        FormClose();
        m_closing = false;
    }
    QDialog::done(result);
}

void LookupDialog::FormClose()
{
    {
        // Clearing with the signal on would start one more query in a live mode, for a dialog that
        // is going away.
        const QSignalBlocker block(E_found);
        E_found->clear();
    }
    // The employee filter holds for one show only.
    m_filterText = kStopFilter;
    // Undoes the forced filter of an employee lookup and follows the check box again.
    m_filterOn = C_all->isChecked();
}

}  // namespace tavk

#include "moc_lookup_dialog.cpp"
