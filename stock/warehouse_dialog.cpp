/*
 * Maintains the warehouse master 仓库资料 in a modal dialog, with a list beside boxes linked to its
 * current row. Showing the dialog runs FormShow(), which sets the buttons to browsing and loads
 * the list. The first two buttons each have two jobs, told apart by their caption: add or save,
 * and modify or cancel. gFormMode, the button captions, q1's state and m_editing have to change
 * together. After a save or a deletion the shared warehouse list is reopened too, and closing is
 * refused while an edit is open.
 */
#include "stock/warehouse_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "core/screens/master_record_screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Used for saving, numbering, length checks and the usage lookup. The select in openList() spells
// the table name out, so a rename has to cover both.
const QString kWarehouseTable = QStringLiteral("仓库资料");

}  // namespace

// Creates the dataset, the controls and the links between them, but loads no rows; that waits for
// FormShow(). It ends in the browsing state with the boxes locked.
WarehouseDialog::WarehouseDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Warefrm"));
    setWindowTitle(QStringLiteral("仓库资料"));
    setModal(true);

    q1 = named<DataSet>(this, "q1");
    q1->setUpdateTable(kWarehouseTable);
    q1->setKeyFields(QStringLiteral("仓库编号"));
    m_source = new DataSource(q1, this);
    // With auto-edit off, an edit begins with append() in b1Click() or edit() in b2Click(), where
    // the buttons and boxes are switched as well.
    m_source->setAutoEdit(false);

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    // The cast is unchecked, so newToolbar() must give the bar a QHBoxLayout.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("退出"));
    for (QToolButton *b : {b1, b2, b3, b4})
        barLayout->addWidget(b);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *body = new QHBoxLayout;
    g1 = named<DataGrid>(this, "g1");
    g1->setColumns({GridColumn::number(QStringLiteral("仓库编号"), QStringLiteral("0"), 70),
                    GridColumn::text(QStringLiteral("仓库名字"), 140)});
    g1->setDataSet(q1);
    body->addWidget(g1, 1);
    // FormShow() finds this widget by the object name "panel", so the name must stay the same in
    // both places.
    auto *panel = named<QWidget>(this, "panel");
    auto *form = new QFormLayout(panel);
    e_no = named<QLineEdit>(panel, "e_no");
    e_name = named<QLineEdit>(panel, "e_name");
    e_phone = named<QLineEdit>(panel, "e_phone");
    e_keeper = named<QLineEdit>(panel, "e_keeper");
    e_address = named<QLineEdit>(panel, "e_address");
    e_shop = named<QComboBox>(panel, "e_shop");
    form->addRow(QStringLiteral("仓库编号："), e_no);
    form->addRow(QStringLiteral("仓库名称："), e_name);
    form->addRow(QStringLiteral("仓库电话："), e_phone);
    form->addRow(QStringLiteral("仓管员："), e_keeper);
    form->addRow(QStringLiteral("所在地址："), e_address);
    form->addRow(QStringLiteral("所属机构："), e_shop);
    body->addWidget(panel, 1);
    root->addLayout(body, 1);

    bindLineEdit(m_source, e_no, QStringLiteral("仓库编号"), true);
    bindLineEdit(m_source, e_name, QStringLiteral("仓库名字"));
    bindLineEdit(m_source, e_phone, QStringLiteral("电话"));
    bindLineEdit(m_source, e_keeper, QStringLiteral("仓管员"));
    bindLineEdit(m_source, e_address, QStringLiteral("地址"));
    // The combo stores the autoid of a Q_qyjg row in shopid and shows its shop text. Without a
    // data module it stays unlinked.
    if (DM())
        bindLookupCombo(m_source, e_shop, QStringLiteral("shopid"), DM()->Q_qyjg, QStringLiteral("autoid"),
                                  QStringLiteral("shop"));
    connect(m_source, &DataSource::errorOccurred, this, [](const QString &m) { showPromptBox(m); });

    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    // Leaving goes through close() and so through closeEvent(), which can refuse it.
    connect(b4, &QToolButton::clicked, this, &QDialog::close);
    setEditing(false);
}

void WarehouseDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each opening shows the list as it stands now.
    runGuarded([this] { FormShow(); });
}

// Prepares the look, the lookup data and the list at each showing. Q_qyjg is opened because the
// 所属机构 combo takes its choices from it.
void WarehouseDialog::FormShow()
{
    MainWindow::LoadButtonImage(b4, QStringLiteral("C-9.bmp"));
    LoginDialog::LoadTexture(findChild<QWidget *>(QStringLiteral("panel")));
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    DM()->EnsureOpen(DM()->Q_qyjg);
    // gFormMode is 1 for browsing and 0 for editing. It lives in the session and is not passed to
    // SetEditButtons2(), so it is set before each call.
    session().gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    openList();
}

void WarehouseDialog::openList() { DM()->OpenSQL(q1, QStringLiteral("select * from 仓库资料 order by 仓库编号")); }

// Switches the boxes between locked and open, and records the state that closeEvent() and reject()
// test. It leaves q1 alone, so the caller must start, save or cancel the record itself.
void WarehouseDialog::setEditing(bool editing)
{
    m_editing = editing;
    for (QLineEdit *e : {e_name, e_phone, e_keeper, e_address})
        e->setReadOnly(!editing);
    // The number stays locked even while editing: it is the record's key and comes from NextId()
    // for a new warehouse.
    e_no->setReadOnly(true);
    e_shop->setEnabled(editing);
    // The list is disabled during an edit so that the user cannot move to another row while the
    // boxes belong to this one.
    g1->setEnabled(!editing);
}

// Starts a new record when the caption reads 新增; with the other caption it saves the open record,
// whether that was added or modified. Changing the caption text elsewhere would break this test.
void WarehouseDialog::b1Click()
{
    Session &s = session();
    if (b1->text() == QStringLiteral("新增")) {
        s.gFormMode = 0;
        MainWindow::SetEditButtons2(b1, b2, b3, b4);
        const int id = MainWindow::NextId(kWarehouseTable, QStringLiteral("仓库编号"));
        q1->append();
        q1->setValue(QStringLiteral("仓库编号"), id);
        setEditing(true);
        e_name->setFocus();
        return;
    }
    // A failed check or a failed save returns with the edit still open, so the user can correct
    // the input and try again.
    if (!validate())
        return;
    // The id is passed by address, so saveRecord() can change it, and locate() below uses whatever
    // it holds afterwards. The dataset state tells an insert from an update: modifying warehouse 7
    // is not in Insert state and passes false.
    int id = q1->value(QStringLiteral("仓库编号")).toInt();
    if (!saveRecord(q1, kWarehouseTable, QStringLiteral("仓库编号"), q1->state() == DataSet::Insert, &id,
                    QStringLiteral("仓库资料没有保存:")))
        return;
    // Reloading puts the row in its place by number but loses the current position, so the saved
    // record is looked up again.
    openList();
    q1->locate(QStringLiteral("仓库编号"), id);
    s.gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    setEditing(false);
    refreshWarehouses();
}

// Name and keeper are required; phone and address may be empty and are checked for length only.
// The length check pairs each table column with the caption shown to the user and the text in its
// box.
bool WarehouseDialog::validate()
{
    if (!passRequired({{e_name, "仓库名字不能为空,请重新输入"}, {e_keeper, "仓库管理员不能为空,请重新输入"}}, showPromptBox))
        return false;
    return checkTextLengths(DM()->main(), kWarehouseTable,
                            {{"仓库名字", QStringLiteral("仓库名称"), e_name, e_name->text()},
                             {"电话", QStringLiteral("仓库电话"), e_phone, e_phone->text()},
                             {"仓管员", QStringLiteral("仓管员"), e_keeper, e_keeper->text()},
                             {"地址", QStringLiteral("所在地址"), e_address, e_address->text()}});
}

// Opens the current record for editing when the caption reads 修改, otherwise cancels the open edit.
// An empty list is turned away before any state has changed.
void WarehouseDialog::b2Click()
{
    Session &s = session();
    if (b2->text() == QStringLiteral("修改")) {
        if (MainWindow::CheckEmpty(q1))
            return;
        s.gFormMode = 0;
        MainWindow::SetEditButtons2(b1, b2, b3, b4);
        q1->edit();
        setEditing(true);
        e_name->setFocus();
        return;
    }
    s.gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    // Drops the unsaved input, whether it came from 新增 or 修改, before the boxes are locked again.
    q1->cancel();
    setEditing(false);
    g1->setFocus();
}

// Deletes the current warehouse after a series of refusals. The question to the user comes last,
// so nobody is asked to confirm a deletion that would be refused anyway.
void WarehouseDialog::b3Click()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    const int id = q1->value(QStringLiteral("仓库编号")).toInt();
    // Warehouse 1 is the system's own and is refused whether or not it has data.
    if (id == 1) {
        showPromptBox(QStringLiteral("系统仓库,不可删除!"));
        return;
    }
    // A warehouse that other records refer to must stay, or those records would point to a number
    // that no longer exists.
    if (findUsage(DM()->main(), usageOf(kWarehouseTable), id)) {
        showPromptBox(QStringLiteral("本仓库已有数据,不可删除!"));
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    if (!removeRecord(q1, QStringLiteral("仓库资料没有删除:")))
        return;
    // Reached only after a successful removal. The dialog's own list is not reloaded here, because
    // the row was removed through q1 itself.
    refreshWarehouses();
    MainWindow::ShowDeleted();
}

// Q_Warehouse is the shared list that other screens choose from, such as the two warehouse boxes
// of a transfer. Without the reopening they would go on offering the old rows.
void WarehouseDialog::refreshWarehouses() { reopenShared(DM()->Q_Warehouse); }

// Covers the window's close button and 退出. While editing, the event is ignored and the dialog
// stays open. Otherwise QDialog::closeEvent() goes on to call reject(), whose own check then
// passes.
void WarehouseDialog::closeEvent(QCloseEvent *e)
{
    if (m_editing) {
        showPromptBox(QStringLiteral("业务正在进行,请先保存或取消-仓库管理!"));
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Esc calls reject() directly without a close event, so the check in closeEvent() alone would not
// stop it.
void WarehouseDialog::reject()
{
    // Esc is refused while editing, as the close button is.
    if (m_editing) {
        showPromptBox(QStringLiteral("业务正在进行,请先保存或取消-仓库管理!"));
        return;
    }
    QDialog::reject();
}

}  // namespace tavk

#include "moc_warehouse_dialog.cpp"
