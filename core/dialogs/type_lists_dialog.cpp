/*
 * Edits one of two shared type lists in place, the sales types or the customer types. ShowTypes
 * puts the wanted kind into the session, and FormShow reads it back once to choose the list and
 * bind the grid and the two boxes. From then on setButtons switches between browsing (mode 1) and
 * entry (mode 0). In browsing, bAdd and bModify start an entry; during one, the same two buttons
 * confirm or cancel it, told apart by their captions. A confirmed row is posted in a transaction
 * and both lists are read again, while done() drops an entry still open.
 */
#include "core/dialogs/type_lists_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/desktop.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The default bill type of every sales bill.
constexpr int kSystemSalesType = 18;

}  // namespace

void registerTypeListScreens()
{
    // Each opening gets its own dialog, which Qt deletes on close, so no pointer to it may be kept
    // afterwards.
    registerScreen<TypeListsDialog>(screenRegistry(), [](QWidget *parent) -> QWidget * {
        auto *dlg = new TypeListsDialog(parent);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        return dlg;
    });
}

void TypeListsDialog::ShowTypes(const QString &kind)
{
    // The kind is captured by value and stored just before the screen opens, because FormShow
    // takes it from the session and not from an argument. Anything other than "销售" leads to the
    // customer list, here and in FormShow alike.
    ScreenOpening opening;
    opening.setBefore = [kind] { session().gParamText = kind; };
    opening.how = ScreenHow::Modal;
    opening.caption = kind == QStringLiteral("销售") ? QStringLiteral("销售类型设置") : QStringLiteral("客户类型设置");
    openScreen(formName<TypeListsDialog>(), opening);
}

TypeListsDialog::TypeListsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Gfbhsfrm"));
    resize(420, 420);

    toolbar = named<QWidget>(this, "ToolBar1");
    auto *tools = new QHBoxLayout(toolbar);
    bAdd = namedButton(toolbar, "bAdd", QStringLiteral("新增"));
    bModify = namedButton(toolbar, "bModify", QStringLiteral("修改"));
    bDelete = namedButton(toolbar, "bDelete", QStringLiteral("删除"));
    bExit = namedButton(toolbar, "bExit", QStringLiteral("退出"));
    for (QPushButton *b : {bAdd, bModify, bDelete, bExit})
        tools->addWidget(b);
    tools->addStretch();

    g1 = named<DataGrid>(this, "g1");
    e1 = named<QLineEdit>(this, "e1");
    e1->setMaxLength(50);
    e2 = named<QLineEdit>(this, "e2");
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("类别名字:"), e1);
    boxes->addRow(QStringLiteral("排列顺序:"), e2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(g1, 1);
    layout->addLayout(boxes);

    connect(bAdd, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bModify, &QPushButton::clicked, this, [this] { bModifyClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
    connect(bExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TypeListsDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt sends a show event again when a hidden or minimised window comes back; the flag keeps
    // FormShow from creating a second DataSource and resetting the buttons in the middle of an
    // entry.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TypeListsDialog::FormShow()
{
    DataModule *dm = DM();
    const bool sales = session().gParamText == QStringLiteral("销售");
    // m_kind is the 类别 value of the shown list: new rows are stamped with it, and deleting uses it
    // to choose where to look for references.
    m_kind = sales ? 4 : 14;
    m_list = sales ? dm->Q_Billtype : dm->Q_Custype;
    setWindowTitle(sales ? QStringLiteral("销售类型设置") : QStringLiteral("客户类型设置"));
    MainWindow::StyleToolbar(toolbar);

    // The shared lists are read-only elsewhere; here their rows are posted.
    for (DataSet *l : {dm->Q_Custype, dm->Q_Billtype}) {
        l->setUpdateTable(QStringLiteral("公共数据表"));
        l->setKeyFields(QStringLiteral("编号"));
    }
    try {
        // A failed read is only reported. The grid and the boxes are still bound below, so the
        // dialog opens and the delete and modify buttons return early on a list that isn't open.
        dm->EnsureOpen(m_list);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("读取类型失败：") + e.message());
    }
    g1->setDataSet(m_list);
    g1->setColumns({GridColumn::text(QStringLiteral("类别名字"), sales ? QStringLiteral("销售类别") : QStringLiteral("客户类别"), 200),
                    GridColumn::number(QStringLiteral("排列编号"), QStringLiteral("排列顺序"), QStringLiteral(",0;(,0)"), 90)});
    // The dialog is the parent, so the source goes away with it while the shared list lives on.
    m_source = new DataSource(m_list, this);
    m_source->setAutoEdit(false);
    bindLineEdit(m_source, e1, QStringLiteral("类别名字"));
    bindLineEdit(m_source, e2, QStringLiteral("排列编号"));
    setButtons(1);
}

void TypeListsDialog::setButtons(int formMode)
{
    // The mode must be in the session before SetEditButtons2 runs, since the call passes the
    // buttons but no mode.
    session().gFormMode = formMode;
    MainWindow::SetEditButtons2(bAdd, bModify, bExit, bDelete);
    // The grid is locked during an entry so that the user can't move to another row while one is
    // being edited.
    g1->setEnabled(formMode == 1);
}

void TypeListsDialog::reopenLists()
{
    DataModule *dm = DM();
    for (DataSet *l : {dm->Q_Custype, dm->Q_Billtype}) {
        // Closing first forces EnsureOpen to read the rows anew, which also brings a changed
        // position into the order shown.
        l->close();
        dm->EnsureOpen(l);
    }
}

void TypeListsDialog::bAddClick()
{
    if (!m_list)
        return;
    try {
        // The caption decides the step: "新增" begins a row, any other text confirms the one being
        // entered, whether it was added or modified.
        if (bAdd->text() == QStringLiteral("新增")) {
            const int id = MainWindow::NextId(QStringLiteral("公共数据表"), QStringLiteral("编号"));
            // The new row goes to the end of its kind: with a highest position of 7 it is proposed
            // 8. MAX over no rows gives null, not 0.
            const QVariant top = DM()->main().scalar(
                QStringLiteral("select MAX (排列编号)as ss from 公共数据表 where 类别=:a"), {{QStringLiteral("a"), m_kind}});
            m_list->append();
            m_list->setValue(QStringLiteral("编号"), id);
            m_list->setValue(QStringLiteral("类别"), m_kind);
            m_list->setValue(QStringLiteral("删除"), 0);
            // The first type of a kind has no position to follow: typed by hand.
            if (!top.isNull())
                m_list->setValue(QStringLiteral("排列编号"), top.toLongLong() + 1);
            setButtons(0);
            e1->setFocus();
            return;
        }
        // 确定
        if (e2->text().trimmed().isEmpty()) {
            MainWindow::ShowInfo(QStringLiteral("请输入排列编号!"));
            e2->setFocus();
            return;
        }
        {
            // A new type's id proposed at "新增" may have been taken by
            // another client meanwhile: looked at again under the id lock.
            Transaction t(DM()->main());
            // Only a row being inserted may get another number; a modified row keeps its own,
            // because customers or bills can refer to it. The post follows within the same
            // transaction, so the number is claimed and used before others can take it.
            if (m_list->state() == DataSet::Insert)
                m_list->setValue(QStringLiteral("编号"),
                                 ClaimId(DM()->main(), QStringLiteral("公共数据表"), QStringLiteral("编号"),
                                         m_list->fieldByName(QStringLiteral("编号")).asInt()));
            m_list->post();
            t.commit();
        }
        // Reached only after the commit. If the post fails, the dialog stays in entry mode with
        // the typed values, to be corrected or cancelled.
        setButtons(1);
        reopenLists();
    } catch (const DataSetAbort &) {
    } catch (const DataSetError &e) {
        MainWindow::ShowInfo(e.message());
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("类型没有保存：") + e.message());
    }
}

void TypeListsDialog::bModifyClick()
{
    if (!m_list)
        return;
    if (bModify->text() == QStringLiteral("修改")) {
        // Without a current row there is nothing to edit, so the buttons stay in browsing mode.
        if (!m_list->isOpen() || m_list->isEmpty())
            return;
        m_list->edit();
        setButtons(0);
        e1->setFocus();
        return;
    }
    // 取消
    for (DataSet *l : {DM()->Q_Custype, DM()->Q_Billtype})
        if (l->isEditing())
            l->cancel();
    setButtons(1);
}

void TypeListsDialog::bDeleteClick()
{
    if (!m_list || !m_list->isOpen() || m_list->isEmpty())
        return;
    const int id = m_list->fieldByName(QStringLiteral("编号")).asInt();
    try {
        Db &db = DM()->main();
        // Checked for sales types only and before any query, so this row is refused even when no
        // bill uses it.
        if (m_kind == 4 && id == kSystemSalesType) {
            MainWindow::ShowInfo(QStringLiteral("系统必须的数据，不能删除！"));
            return;
        }
        // Customer types are referenced from the customer table and sales types from the sales
        // bills. One matching row is enough to refuse, hence the limit.
        const QString inUse = m_kind == 14
                                  ? QStringLiteral("select 编号 from Quenda_客户资料 where 类别=:a limit 1")
                                  : QStringLiteral("select 销售单号 from 销售主表 where 销售票据=:a limit 1");
        if (db.scalar(inUse, {{QStringLiteral("a"), id}}).isValid()) {
            MainWindow::ShowRecordInUse();
            return;
        }
        // The question comes after both refusals, so the user is asked only about a row that can
        // go.
        if (!MainWindow::ConfirmDelete())
            return;
        m_list->remove();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("类型没有删除：") + e.message());
    }
}

// The exit button, Escape and the window's close button all end here through reject(), which makes
// this the one place to clean up.
void TypeListsDialog::done(int result)
{
    // Leaving while editing drops the unsaved row, so the shared list is
    // never left half edited.
    if (m_list && m_list->isEditing()) {
        m_list->cancel();
        session().gFormMode = 1;
    }
    QDialog::done(result);
}

}  // namespace tavk

#include "moc_type_lists_dialog.cpp"
