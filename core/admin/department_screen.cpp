/*
 * Maintains the department tree and, for the department chosen in it, lists its positions and
 * employees. loadTree reads the departments into m_rows and builds the tree from that map; a
 * change of the current item runs currentChanged, which fills the fields and reopens q2 and q3 for
 * that number. Departments are edited in plain fields and written by SQL, while positions are
 * edited as a pending row of q2. m_deptMode and m_posMode tell which edit is open (1 new, 2
 * modify, 0 none), and one edit shuts out the other. During an edit, the first button saves and
 * the second cancels.
 */
#include "core/admin/department_screen.h"

#include "core/shell/admin_widgets.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Must stay equal to the name the company screen writes to the root row, since saveDepartment
// recognises the root by this text as well as by its parent of -1.
const QString kRootName = QStringLiteral("（企业部门结构）");
const QString kPositionBusy = QStringLiteral("职位正在更新中，请先保存职位资料~!");
const QString kDepartmentBusy = QStringLiteral("部门修改中,请先保存或取消-部门管理!");

}  // namespace

DepartmentScreen::DepartmentScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("Deparfrm"));
    setWindowTitle(QStringLiteral("部门管理"));

    // The toolbar helper receives the addresses of the members, so b1 to b4 point to buttons from
    // here on and can be connected below.
    QWidget *toolbar = adminToolbar(this,
        {{&b1, "b1", QStringLiteral("新增")},
         {&b2, "b2", QStringLiteral("修改")},
         {&b3, "b3", QStringLiteral("删除")},
         {&b4, "b4", QStringLiteral("退出")}});

    tree = named<QTreeWidget>(this, "tree");
    tree->setHeaderLabels({QStringLiteral("部门名称"), QStringLiteral("部门编号"), QStringLiteral("负责人"),
                           QStringLiteral("联系电话")});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    idLabel = named<QLabel>(this, "idLabel");
    e1 = named<QComboBox>(this, "e1");
    e2 = named<QLineEdit>(this, "e2");
    e2->setMaxLength(30);
    e3 = named<QLineEdit>(this, "e3");
    e3->setMaxLength(20);
    e4 = named<QLineEdit>(this, "e4");
    e4->setMaxLength(30);
    e5 = named<QComboBox>(this, "e5");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("部门编号（系统自动）："), idLabel);
    form->addRow(QStringLiteral("所属部门："), e1);
    form->addRow(QStringLiteral("部门名称："), e2);
    form->addRow(QStringLiteral("负责人："), e3);
    form->addRow(QStringLiteral("联系电话："), e4);
    form->addRow(QStringLiteral("所属机构："), e5);

    // Positions.
    auto *posBox = new QWidget(this);
    auto *posLay = new QVBoxLayout(posBox);
    posLay->setContentsMargins(0, 0, 0, 0);
    auto *posTools = new QHBoxLayout;
    posTools->addWidget(new QLabel(QStringLiteral("设置部门职位"), posBox));
    p1 = namedButton(posBox, "p1", QStringLiteral("新增"));
    p2 = namedButton(posBox, "p2", QStringLiteral("修改"));
    p3 = namedButton(posBox, "p3", QStringLiteral("删除"));
    for (QPushButton *b : {p1, p2, p3})
        posTools->addWidget(b);
    posTools->addStretch();
    q2 = named<DataSet>(this, "q2");
    g2 = named<DataGrid>(posBox, "g2");
    positionPanel = named<QWidget>(posBox, "positionPanel");
    auto *pf = new QFormLayout(positionPanel);
    pName = named<QLineEdit>(positionPanel, "pName");
    pName->setMaxLength(30);
    pDepartment = named<QLineEdit>(positionPanel, "pDepartment");
    // Shows which department the position belongs to; p1Click takes the number from the tree, so
    // there is nothing to type here.
    pDepartment->setEnabled(false);
    pf->addRow(QStringLiteral("岗位名称:"), pName);
    pf->addRow(QStringLiteral("所属部门:"), pDepartment);
    positionPanel->hide();
    posLay->addLayout(posTools);
    posLay->addWidget(g2, 1);
    posLay->addWidget(positionPanel);

    q3 = named<DataSet>(this, "q3");
    g3 = named<DataGrid>(this, "g3");
    countLabel = named<QLabel>(this, "countLabel");

    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(posBox, 1);
    right->addWidget(countLabel);
    right->addWidget(g3, 1);
    auto *rightBox = new QWidget(this);
    rightBox->setLayout(right);
    auto *split = new QSplitter(this);
    split->addWidget(tree);
    split->addWidget(rightBox);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addWidget(split, 1);

    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    connect(b2, &QPushButton::clicked, this, [this] { b2Click(); });
    connect(b3, &QPushButton::clicked, this, [this] { b3Click(); });
    // Inside an MDI area the frame has to be closed, or it would stay behind without its content.
    // QMdiSubWindow passes the close on to this widget, so closeEvent can still refuse it.
    connect(b4, &QPushButton::clicked, this, [this] {
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    connect(p1, &QPushButton::clicked, this, [this] { p1Click(); });
    connect(p2, &QPushButton::clicked, this, [this] { p2Click(); });
    connect(p3, &QPushButton::clicked, this, [this] { p3Click(); });
    // Goes through currentChanged for the mouse, the keyboard and setCurrentItem alike; loadTree
    // blocks this signal while it rebuilds the tree.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
}

void DepartmentScreen::FormShow()
{
    // The branch box has to be filled before loadTree runs, because loadTree ends in showRow,
    // which looks up the branch number in this box and would find nothing.
    e5->clear();
    runShowingErrors(QStringLiteral("读取机构失败"), [&] {
        const DbRows r = DM()->main().select(QStringLiteral("select autoid,shop from 企业体系 order by autoid"));
        for (const QVariantList &row : r.rows)
            e5->addItem(row.value(1).toString().trimmed(), row.value(0).toInt());
    });
    // q2 is set up before loadTree opens it. p1Click and p3Click put post and remove between the
    // start and the commit of a transaction, so they count on both writing at once.
    q2->setMode(DataSet::Immediate);
    q2->setUpdateTable(QStringLiteral("工作职务"));
    // p1Click fills 部门, 删除 and 职务 of a new position but leaves out 编号, the column named here.
    q2->setCounterField(QStringLiteral("编号"));
    g2->setColumns({GridColumn::text(QStringLiteral("职务"), QStringLiteral("职位名称"), 160)});
    g3->setColumns({GridColumn::number(QStringLiteral("编号"), QStringLiteral("0"), 50),
                    GridColumn::text(QStringLiteral("名字"), 80),
                    GridColumn::text(QStringLiteral("性别"), 40),
                    GridColumn::text(QStringLiteral("职位"), 80),
                    GridColumn::text(QStringLiteral("联系电话"), 100),
                    GridColumn::text(QStringLiteral("学历"), 50),
                    GridColumn::text(QStringLiteral("入职时间"), 90)});
    loadTree();
    setDeptButtons(false);
    setPosButtons(false);
}

// A branch row hangs directly below the root or has parent 0. With root 1, row 5 under 1 is a
// branch and row 9 under 5 is an ordinary department. The root itself, with parent -1, does not
// count, so callers test for it separately.
bool DepartmentScreen::isBranchRow(const Row &r) const { return r.parent == 0 || r.parent == m_rootId; }

void DepartmentScreen::loadTree()
{
    // Taken before the tree is cleared, as clearing loses the current item; the selection is put
    // back from this number at the end.
    const int keep = currentDepartment();
    m_rows.clear();
    runShowingErrors(QStringLiteral("读取部门失败"), [&] {
        const DbRows r = DM()->main().select(
            QStringLiteral("select 编号,所属部门,部门名称,负责人,部门电话,shopid from 部门资料 order by 编号"));
        for (const QVariantList &v : r.rows) {
            Row row{v.value(0).toInt(), v.value(1).toInt(), v.value(2).toString().trimmed(), v.value(3).toString().trimmed(),
                    v.value(4).toString().trimmed(), v.value(5).toInt()};
            m_rows.insert(row.id, row);
            // Remembered for isBranchRow, which needs the root's number to tell branches from
            // departments.
            if (row.parent == -1)
                m_rootId = row.id;
        }
    });
    // Without the block, clearing the tree could fire currentChanged and query the database for a
    // half-built tree.
    QSignalBlocker block(tree);
    tree->clear();
    // Two passes: first an item per row, then the links. A parent may have a higher number than
    // its child, for example 4 moved under 12, so it need not exist yet when the child is made.
    QHash<int, QTreeWidgetItem *> items;
    QList<int> ids = m_rows.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        const Row &r = m_rows[id];
        auto *item = new QTreeWidgetItem({r.name, QString::number(r.id), r.head, r.phone});
        item->setData(0, Qt::UserRole, r.id);
        items.insert(id, item);
    }
    for (int id : ids) {
        const Row &r = m_rows[id];
        // A row whose parent is missing (or itself) shows at the top.
        if (QTreeWidgetItem *parent = r.parent != id ? items.value(r.parent) : nullptr)
            parent->addChild(items[id]);
        else
            tree->addTopLevelItem(items[id]);
    }
    tree->expandAll();
    // Signals must be back on before the selection is restored. At the first show keep is 0, no
    // item matches, and the first top item is chosen instead.
    block.unblock();
    if (!selectDepartment(keep) && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    // An empty tree gives no selection change and so no signal; this direct call then clears the
    // fields and lists.
    currentChanged();
}

// Searches the whole tree, nested items included. An unknown number returns false and leaves the
// selection as it is, which loadTree uses to fall back to the first item.
bool DepartmentScreen::selectDepartment(int id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == id) {
            tree->setCurrentItem(*it);
            return true;
        }
    return false;
}

// Returns 0 when nothing is selected; the callers take 0 as "no department", so a real row must
// not have that number.
int DepartmentScreen::currentDepartment() const
{
    QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void DepartmentScreen::showRow(const Row &r)
{
    idLabel->setText(r.id ? QString::number(r.id) : QString());
    // Has to come before findData on e1, because it empties and refills that box. A parent not in
    // the list, such as the root's -1, gives index -1 and a blank box.
    fillParentBox(r.id);
    e1->setCurrentIndex(e1->findData(r.parent));
    e2->setText(r.name);
    e3->setText(r.head);
    e4->setText(r.phone);
    e5->setCurrentIndex(e5->findData(r.shopId));
}

// Leaves out the row being shown so that it can't be picked as its own parent; 0, used for a new
// department, lists the whole map. Sub-departments and the root do appear here and are refused in
// saveDepartment.
void DepartmentScreen::fillParentBox(int exceptId)
{
    QSignalBlocker block(e1);
    e1->clear();
    QList<int> ids = m_rows.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        if (id != exceptId || exceptId == 0)
            e1->addItem(m_rows[id].name, id);
}

void DepartmentScreen::currentChanged()
{
    // Showing the stored row again during an edit would overwrite what has been typed.
    if (departmentEditing())
        return;
    const int id = currentDepartment();
    // For number 0 the map returns a default row, which blanks the fields.
    showRow(m_rows.value(id));
    runShowingErrors(QStringLiteral("读取职位失败"), [&] {
        if (id == 0) {
            q2->close();
            q3->close();
            countLabel->clear();
            return;
        }
        DM()->OpenSQL(q2, QStringLiteral("select * from 工作职务 where 部门=:a order by 编号"), {{QStringLiteral("a"), id}});
        g2->setDataSet(q2);
        // The left join keeps employees whose 岗位代码 matches no position; an inner join would drop
        // them from the list and from the count below it.
        DM()->OpenSQL(q3,
                      QStringLiteral("select e.编号,e.名字,e.性别,w.职务 as 职位,e.联系电话,e.学历,e.入职时间 "
                                     "from 雇员资料 e left join 工作职务 w on w.编号=e.岗位代码 "
                                     "where e.部门代码=:a order by e.编号"),
                      {{QStringLiteral("a"), id}});
        g3->setDataSet(q3);
        countLabel->setText(QStringLiteral("本部门共 ") + QString::number(q3->recordCount()) + QStringLiteral(" 人"));
    });
}

// Switches between viewing and editing a department. The tree and the position controls go off
// during the edit, so the department that is current can't change under the fields. gFormMode, 0
// for editing and 1 for viewing, is shared session state and is set before the MainWindow call.
void DepartmentScreen::setDeptButtons(bool editing)
{
    session().gFormMode = editing ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    tree->setEnabled(!editing);
    // The element type is spelled out because the list mixes combo boxes and line edits, from
    // which the compiler can't deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{e1, e2, e3, e4})
        w->setEnabled(editing);
    // Only the administrator moves a department to another branch.
    e5->setEnabled(editing && session().gOperatorId == 1);
    for (QWidget *w : std::initializer_list<QWidget *>{p1, p2, p3, g2})
        w->setEnabled(!editing);
}

// Callers set m_posMode before passing true, since an edit keeps the mode as it stands; passing
// false clears it to 0.
void DepartmentScreen::setPosButtons(bool editing)
{
    m_posMode = editing ? m_posMode : 0;
    session().gFormMode = editing ? 0 : 1;
    MainWindow::SetEditButtons1(p1, p2, p3);
    g2->setEnabled(!editing);
    tree->setEnabled(!editing && !departmentEditing());
    positionPanel->setVisible(editing);
    // b4 is left enabled: leaving during an edit is refused by closeEvent, with a message.
    for (QWidget *w : std::initializer_list<QWidget *>{b1, b2, b3})
        w->setEnabled(!editing);
    // Runs last so that the department side has the final word on the tree and the buttons. It is
    // skipped during a position edit, because setDeptButtons(false) would set gFormMode back to 1
    // and enable the tree again.
    if (!editing)
        setDeptButtons(departmentEditing());
}

// Starts a new department on one click and saves on the next; it is also the save button for an
// edit begun by b2Click.
void DepartmentScreen::b1Click()
{
    if (!departmentEditing()) {
        if (positionEditing()) {
            MainWindow::ShowInfo(kPositionBusy);
            return;
        }
        m_deptMode = 1;
        m_editId = 0;
        m_oldName.clear();
        Row fresh;
        // Proposes the selected department as the parent. With the root selected the proposal
        // shows, but saveDepartment turns it down until a branch or department is chosen.
        fresh.parent = currentDepartment();
        fresh.shopId = 1;
        showRow(fresh);
        setDeptButtons(true);
        e1->setFocus();
        return;
    }
    saveDepartment();
}

// Checks the fields in turn and stops at the first failure, with a message and the focus on the
// field to correct. A false result, also after a declined question or a failed write, leaves the
// edit open with the typed values.
bool DepartmentScreen::saveDepartment()
{
    auto refuse = [](const QString &text, QWidget *focus) {
        MainWindow::ShowInfo(text);
        focus->setFocus();
        return false;
    };
    const QString name = e2->text().trimmed();
    if (e5->currentIndex() < 0)
        return refuse(QStringLiteral("所属机构不能为空!"), e5);
    if (e1->currentIndex() >= 0) {
        const Row parent = m_rows.value(e1->currentData().toInt());
        // Departments must hang below a branch or another department, so the root is refused, as
        // is a number no longer in m_rows.
        if (parent.id == 0 || parent.parent == -1 || parent.name == kRootName)
            return refuse(QStringLiteral("请选择下级机构或部门!"), e1);
        if (parent.name == name)
            return refuse(QStringLiteral("所属部门不能和部门名称同一名字，请修改部门名称或所属部门"), e2);
        if (m_deptMode == 2) {
            // Under itself or under one of its own sub-departments the tree
            // would lose the branch.
            bool own = parent.name == m_oldName;
            // Climbs from the chosen parent towards the root. When 5 is edited and its child 8 is
            // chosen, p goes 8, then 5, which equals m_editId, so the move is refused. The root's
            // parent of -1 ends the climb, and the guard ends it after 1000 steps should stored
            // rows form a ring. A parent bearing the old name is refused even before the climb.
            for (int p = parent.id, guard = 0; p > 0 && guard < 1000; p = m_rows.value(p).parent, ++guard)
                if (p == m_editId)
                    own = true;
            if (own)
                return refuse(QStringLiteral("修改部门不能所属于本部门"), e1);
        }
    } else {
        return refuse(QStringLiteral("所属部门不能为空!"), e1);
    }
    if (name.isEmpty())
        return refuse(QStringLiteral("部门名称不能为空,请重新输入!"), e2);
    if (e3->text().trimmed().isEmpty())
        return refuse(QStringLiteral("部门负责人不能为空,请重新输入!"), e3);
    if (e4->text().trimmed().isEmpty())
        return refuse(QStringLiteral("部门电话不能为空,请重新输入!"), e4);
    if (!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否更新部门资料!")))
        return false;
    // Holds the number to select after the reload: the edited one, or the new one once NextId has
    // supplied it.
    int savedId = m_editId;
    const bool ok = runShowingErrors(QStringLiteral("部门资料没有保存"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(m_deptMode == 1 ? QStringLiteral("新增部门名称") : QStringLiteral("修改部门名称"));
        // These five values serve both statements; each branch adds the id, as a new key or as the
        // row to update.
        DbParamList p{{QStringLiteral("a"), e1->currentData().toInt()},
                      {QStringLiteral("b"), name},
                      {QStringLiteral("c"), e3->text().trimmed()},
                      {QStringLiteral("d"), e4->text().trimmed()},
                      {QStringLiteral("e"), e5->currentData().toInt()}};
        if (m_deptMode == 1) {
            savedId = NextId(db, QStringLiteral("部门资料"), QStringLiteral("编号"));
            p.append({QStringLiteral("id"), savedId});
            db.exec(QStringLiteral("insert into 部门资料(编号,所属部门,部门名称,负责人,部门电话,shopid,删除)"
                                   "values(:id,:a,:b,:c,:d,:e,1)"),
                    p);
        } else {
            p.append({QStringLiteral("id"), m_editId});
            db.exec(QStringLiteral("update 部门资料 set 所属部门=:a,部门名称=:b,负责人=:c,部门电话=:d,shopid=:e "
                                   "where 编号=:id"),
                    p);
        }
        t.commit();
    });
    if (!ok)
        return false;
    // The mode must be cleared before loadTree, because currentChanged returns at once while a
    // department edit is open and the panels would keep the old data.
    m_deptMode = 0;
    setDeptButtons(false);
    loadTree();
    // loadTree goes back to the row that was selected before, which for a new department is a
    // different one.
    selectDepartment(savedId);
    // Other users of the shared department lookup see the change after this. The row is already
    // committed, so an error here is shown but does not undo the save.
    runShowingErrors(QStringLiteral("读取部门失败"), [&] { DM()->RefreshLookupsAndOpen(DM()->Q_Department); });
    MainWindow::ShowInfo(QStringLiteral("已成功更新部门资料!"));
    return true;
}

void DepartmentScreen::b2Click()
{
    if (departmentEditing()) {
        // 取消
        m_deptMode = 0;
        setDeptButtons(false);
        // Fills the fields again from m_rows, which the edit has not touched, and so discards the
        // typed values.
        currentChanged();
        return;
    }
    if (positionEditing()) {
        MainWindow::ShowInfo(kPositionBusy);
        return;
    }
    const int id = currentDepartment();
    if (id == 0)
        return;
    const Row r = m_rows.value(id);
    if (r.parent == -1)
        return;
    // Branch names come from the company setup, so editing them here is refused with a message;
    // the root is passed over silently above.
    if (isBranchRow(r)) {
        MainWindow::ShowInfo(QStringLiteral("机构名称不能在此修改，企业设置会自动更新此项~!"));
        return;
    }
    m_deptMode = 2;
    m_editId = id;
    m_oldName = r.name;
    // No showRow is needed: the fields already hold the selected row from currentChanged.
    setDeptButtons(true);
    e1->setFocus();
}

void DepartmentScreen::b3Click()
{
    if (positionEditing()) {
        MainWindow::ShowInfo(kPositionBusy);
        return;
    }
    if (departmentEditing())
        return;
    const int id = currentDepartment();
    if (id == 0)
        return;
    const Row r = m_rows.value(id);
    // The root and the branch rows belong to the company setup.
    if (r.parent == -1 || isBranchRow(r)) {
        MainWindow::ShowSystemData();
        return;
    }
    QString refusal;
    // The checks run in the order employees, sub-departments, positions, and the first hit sets
    // the message; one row is enough to refuse. If the read fails the method returns, so an
    // unanswered check is not taken as leave to delete.
    if (!runShowingErrors(QStringLiteral("读取部门资料失败"), [&] {
            Db &db = DM()->main();
            const DbParamList p{{QStringLiteral("a"), id}};
            if (!db.select(QStringLiteral("select 名字 from 雇员资料 where 部门代码=:a limit 1"), p).isEmpty())
                refusal = QStringLiteral("本部门尚有雇员，不能删除!");
            else if (!db.select(QStringLiteral("select 所属部门 from 部门资料 where 所属部门=:a limit 1"), p).isEmpty())
                refusal = QStringLiteral("本部门下级尚未删除，请先删除下级部门!");
            else if (!db.select(QStringLiteral("select 编号 from 工作职务 where 部门=:a limit 1"), p).isEmpty())
                refusal = QStringLiteral("本部门尚有岗位，不能删除!");
        }))
        return;
    if (!refusal.isEmpty()) {
        MainWindow::ShowInfo(refusal);
        return;
    }
    // Asked after the checks, so nobody confirms a deletion that would then be refused.
    if (!MainWindow::ConfirmDelete())
        return;
    const bool ok = runShowingErrors(QStringLiteral("部门没有删除"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("删除部门"));
        db.exec(QStringLiteral("delete from 部门资料 where 编号=:a"), {{QStringLiteral("a"), id}});
        t.commit();
    });
    if (!ok)
        return;
    MainWindow::ShowInfo(QStringLiteral("已成功删除部门资料!"));
    // The deleted number is no longer found, so loadTree moves the selection to the first top
    // item.
    loadTree();
    tree->setFocus();
    runShowingErrors(QStringLiteral("读取部门失败"), [&] { DM()->RefreshLookupsAndOpen(DM()->Q_Department); });
}

// Starts a new position on one click and saves on the next, also for an edit begun by p2Click. The
// new row waits in q2 until it is posted here or cancelled by p2Click.
void DepartmentScreen::p1Click()
{
    if (departmentEditing()) {
        MainWindow::ShowInfo(kDepartmentBusy);
        return;
    }
    if (!positionEditing()) {
        const int dept = currentDepartment();
        // q2 is closed when no department is selected, and there is then nothing to append to.
        if (dept == 0 || !q2->isOpen())
            return;
        m_posMode = 1;
        q2->append();
        q2->setValue(QStringLiteral("部门"), dept);
        q2->setValue(QStringLiteral("删除"), 1);
        pName->clear();
        pDepartment->setText(m_rows.value(dept).name);
        setPosButtons(true);
        pName->setFocus();
        return;
    }
    if (q2->value(QStringLiteral("部门")).toInt() == 0) {
        MainWindow::ShowInfo(QStringLiteral("请选择所属部门"));
        return;
    }
    const QString name = pName->text().trimmed();
    if (name.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入岗位名称!"));
        pName->setFocus();
        return;
    }
    const bool ok = runShowingErrors(QStringLiteral("职位没有保存"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("输入部门职位"));
        // The name reaches the row just before post; until then it lives in pName. If the write
        // fails the method returns with the edit still open.
        q2->setValue(QStringLiteral("职务"), name);
        q2->post();
        t.commit();
    });
    if (!ok)
        return;
    MainWindow::ShowInfo(QStringLiteral("更新部门职位成功!"));
    setPosButtons(false);
}

void DepartmentScreen::p2Click()
{
    if (departmentEditing()) {
        MainWindow::ShowInfo(kDepartmentBusy);
        return;
    }
    if (positionEditing()) {
        // Drops the pending row, whether appended by p1Click or opened for change below.
        q2->cancel();
        setPosButtons(false);
        return;
    }
    if (!q2->isOpen() || q2->isEmpty())
        return;
    m_posMode = 2;
    q2->edit();
    pName->setText(q2->value(QStringLiteral("职务")).toString().trimmed());
    pDepartment->setText(m_rows.value(currentDepartment()).name);
    setPosButtons(true);
    pName->setFocus();
}

void DepartmentScreen::p3Click()
{
    if (departmentEditing()) {
        MainWindow::ShowInfo(kDepartmentBusy);
        return;
    }
    // CheckEmpty comes before the number is read, so the steps below have a current row to work
    // on.
    if (positionEditing() || MainWindow::CheckEmpty(q2))
        return;
    const int id = q2->value(QStringLiteral("编号")).toInt();
    bool held = false;
    // 岗位代码 of an employee refers to 编号 of a position, the same link the employee list joins on. A
    // failed read returns here instead of leaving held at false and going on to delete.
    if (!runShowingErrors(QStringLiteral("读取职位失败"),
                          [&] { held = DM()->RowExists(QStringLiteral("雇员资料"), QStringLiteral("岗位代码"), id); }))
        return;
    if (held) {
        MainWindow::ShowInfo(QStringLiteral("本岗位尚有雇员，不能删除!"));
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    runShowingErrors(QStringLiteral("职位没有删除"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("删除部门职位"));
        // Removes the current row of q2, the one whose number was checked above; the selection
        // must not move in between.
        q2->remove();
        t.commit();
    });
}

// Refuses to close while either edit is open, so that a half-entered department or pending
// position is not lost unnoticed.
void DepartmentScreen::closeEvent(QCloseEvent *e)
{
    if (departmentEditing() || positionEditing()) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-部门管理!"));
        e->ignore();
        return;
    }
    // The result is not used: an error while refreshing the shared lookup is shown, but the window
    // still closes.
    runShowingErrors(QStringLiteral("读取部门失败"), [&] { DM()->RefreshLookupsAndOpen(DM()->Q_Department); });
    QWidget::closeEvent(e);
}

}  // namespace tavk

#include "moc_department_screen.cpp"
