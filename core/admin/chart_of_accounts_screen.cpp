/*
 * Shows 财_会计科目 as one tree for each subject class and edits single subjects in SubjectEditor, a
 * modal dialog defined here as well. The screen packs the action and the class into a mode number,
 * and the editor unpacks it, loads what it needs in its constructor and writes the row itself in
 * okClick. Only an accepted editor makes the screen reload its trees and select the subject.
 * Subject numbers link the two sides: they are kept as user data on the tree items and on the
 * entries of the parent box. The 业务项目 page can be viewed but not edited.
 */
#include "core/admin/chart_of_accounts_screen.h"

#include "core/admin/admin_widgets.h"
#include "core/admin/chart_of_accounts.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <climits>

namespace tavk {

namespace {

const QString kTitle = QStringLiteral("操作提示!");
// The class whose page refuses adding, modifying and deleting.
constexpr int kBusinessItems = 9;

struct PageDef {
    int subjectClass;
    const char *caption;
};
// Pages are made in this order, but class and tab index differ: class 1 is at index 0 and class 9
// at index 6.
const PageDef kPages[] = {{1, "资产类"}, {2, "负债类"}, {3, "权益类"}, {4, "成本类"},
                          {5, "损益类"}, {6, "其它类"}, {9, "业务项目"}};

// Held in a function-local static, so one hook serves all instances. While it is empty, runEditor
// shows the editor modally.
std::function<void(SubjectEditor &)> &editorHook()
{
    static std::function<void(SubjectEditor &)> hook;
    return hook;
}

void info(const QString &text) { desktop().messages().information(kTitle, text); }

}  // namespace

// ---------------------------------------------------------------------------
// Subject editor

SubjectEditor::SubjectEditor(int mode, int current, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_class(mode % 10), m_current(current)
{
    setObjectName(QStringLiteral("GSubchangefrm"));
    eNumber = new QLineEdit(this);
    eNumber->setObjectName(QStringLiteral("eNumber"));
    eName = new QLineEdit(this);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setMaxLength(40);
    eParent = new QComboBox(this);
    eParent->setObjectName(QStringLiteral("eParent"));
    eNote = new QLineEdit(this);
    eNote->setObjectName(QStringLiteral("eNote"));
    eNote->setMaxLength(50);
    rDebit = new QRadioButton(QStringLiteral("借"), this);
    rCredit = new QRadioButton(QStringLiteral("贷"), this);
    // Both radio buttons have the same parent, so Qt keeps them exclusive: checking one clears the
    // other. A new subject starts on the debit side.
    rDebit->setChecked(true);
    auto *side = new QHBoxLayout;
    side->addWidget(rDebit);
    side->addWidget(rCredit);
    side->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("科目代码:"), eNumber);
    form->addRow(QStringLiteral("科目名称:"), eName);
    form->addRow(QStringLiteral("所属科目:"), eParent);
    form->addRow(QStringLiteral("科目说明:"), eNote);
    form->addRow(QStringLiteral("余额方向"), side);
    bOk = adminButton(this, "bOk", QStringLiteral("确定"));
    bCancel = adminButton(this, "bCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(bOk, &QPushButton::clicked, this, [this] { okClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The tens of the mode give the action and the last digit the class, which the constructor
    // takes as mode % 10. So 3 adds a sibling in class 3, 12 adds a child in class 2, and 25
    // modifies a subject of class 5.
    const bool modify = mode > 20;
    const bool child = mode > 10 && mode < 20;
    setWindowTitle(modify ? QStringLiteral("修改科目") : child ? QStringLiteral("新增下级科目") : QStringLiteral("新增同级科目"));
    runShowingErrors(QStringLiteral("读取会计科目失败"), [&] {
        Db &db = DM()->main();
        // -1 is the number stored in 所属科目 for a subject without a parent, so this entry can be
        // saved like the others.
        eParent->addItem(QStringLiteral("（顶级科目）"), -1);
        // When modifying, the user may pick another parent, and only subjects of the same class
        // are offered. When adding, the box is locked on a fixed parent, so the list isn't
        // narrowed.
        const DbRows all = modify ? db.select(QStringLiteral("select 科目编号,科目名称 from 财_会计科目 where 对应类别=:a "
                                                             "order by 科目编号"),
                                              {{QStringLiteral("a"), m_class}})
                                  : db.select(QStringLiteral("select 科目编号,科目名称 from 财_会计科目 order by 科目编号"));
        for (const QVariantList &r : all.rows)
            eParent->addItem(r.value(0).toString() + QStringLiteral(" ") + r.value(1).toString().trimmed(), r.value(0).toInt());
        const DbRows cur = db.select(QStringLiteral("select * from 财_会计科目 where 科目编号=:a"), {{QStringLiteral("a"), current}});
        // When no row is found, as when nothing was chosen and current is 0, the parent becomes -1
        // and a sibling is added at the top level.
        const int curParent = cur.isEmpty() ? -1 : cur.value(0, QStringLiteral("所属科目")).toInt();
        if (modify) {
            eNumber->setText(QString::number(current));
            // The number is the key in the update's where clause, so it can't be changed here.
            eNumber->setReadOnly(true);
            eName->setText(cur.value(0, QStringLiteral("科目名称")).toString().trimmed());
            eNote->setText(cur.value(0, QStringLiteral("说明")).toString().trimmed());
            // The subject's own side, so saving never flips it unasked.
            (cur.value(0, QStringLiteral("余额方向")).toString().trimmed() == QStringLiteral("贷") ? rCredit : rDebit)->setChecked(true);
            eParent->setCurrentIndex(eParent->findData(curParent));
            return;
        }
        // A child goes under the chosen subject, a sibling under that subject's own parent.
        const int parent = child ? current : curParent;
        const qint64 no = child ? proposeChildNumber(db, parent) : proposeSiblingNumber(db, parent, m_class);
        // The proposal is 64-bit but numbers are stored as int. One above INT_MAX, say 2147483648,
        // leaves the box empty, and okClick then asks for a number.
        eNumber->setText(no <= INT_MAX ? QString::number(no) : QString());
        eParent->setCurrentIndex(eParent->findData(parent));
        eParent->setEnabled(false);
    });
}

// Checks the entry, asks for confirmation and writes the row. Each refusal puts the focus on the
// box concerned and leaves the dialog open with its contents.
void SubjectEditor::okClick()
{
    const bool modify = m_mode > 20;
    bool numberOk = false;
    // Parsed as 64-bit so that a number too large for int is noticed instead of wrapping round.
    // Empty text or 12a clears numberOk.
    const qint64 number = eNumber->text().trimmed().toLongLong(&numberOk);
    const QString name = eName->text().trimmed();
    if (!modify) {
        bool used = false;
        // The lookup runs only for a number that fits an int, since the cast below would otherwise
        // search for a different one. 3000000000 skips it and is refused by the range check
        // further down. If the query fails, the error has been shown and the method ends.
        if (numberOk && number > 0 && number <= INT_MAX
            && !runShowingErrors(QStringLiteral("读取会计科目失败"), [&] {
                   used = !DM()->main()
                               .select(QStringLiteral("select 科目编号 from 财_会计科目 where 科目编号=:a"),
                                       {{QStringLiteral("a"), int(number)}})
                               .isEmpty();
               }))
            return;
        if (used) {
            info(QStringLiteral("本会计科目编号已存在,请重新输入"));
            eNumber->setFocus();
            return;
        }
    }
    if (!numberOk || number <= 0 || number > INT_MAX) {
        info(QStringLiteral("科目编号不能为空,请重新输入"));
        eNumber->setFocus();
        return;
    }
    if (name.isEmpty()) {
        info(QStringLiteral("科目名称不能为空,请重新输入"));
        eName->setFocus();
        return;
    }
    const int parent = eParent->currentData().toInt();
    // Moving a subject below itself would close a ring in the tree, and reload would have no
    // top-level item to hang it from. A new subject has nothing beneath it yet, so only modifying
    // needs this.
    if (modify) {
        bool within = false;
        runShowingErrors(QStringLiteral("读取会计科目失败"), [&] { within = subjectIsWithin(DM()->main(), parent, m_current); });
        if (within) {
            info(QStringLiteral("所选科目不能相同,请重新输入"));
            eParent->setFocus();
            return;
        }
    }
    if (!desktop().messages().question(QStringLiteral("询问!"),
                                       modify ? QStringLiteral("是否修改会计科目!") : QStringLiteral("是否新增会计科目!")))
        return;
    const QString side = rCredit->isChecked() ? QStringLiteral("贷") : QStringLiteral("借");
    const bool ok = runShowingErrors(QStringLiteral("会计科目没有保存"), [&] {
        Db &db = DM()->main();
        DbParamList p{{QStringLiteral("n"), int(number)},
                      {QStringLiteral("a"), name},
                      {QStringLiteral("b"), parent},
                      {QStringLiteral("c"), eNote->text().trimmed()},
                      {QStringLiteral("d"), side}};
        if (modify) {
            db.exec(QStringLiteral("update 财_会计科目 set 科目名称=:a,所属科目=:b,说明=:c,余额方向=:d where 科目编号=:n"), p);
            // Leaves only the lambda; ok is still set and the dialog closes as after an insert.
            // The update doesn't touch the class, 对应业务 or 删除.
            return;
        }
        // :e is added only here because the update has no such parameter.
        p.append({QStringLiteral("e"), m_class});
        // Subjects added here can be deleted again while unused; only the
        // shipped rows (删除 0) are system data.
            db.exec(QStringLiteral("insert into 财_会计科目(科目编号,科目名称,所属科目,说明,余额方向,对应类别,对应业务,删除)"
                                   "values(:n,:a,:b,:c,:d,:e,0,1)"),
                    p);
    });
    // After a failed write the dialog stays open, so the entry can be tried again.
    if (ok)
        accept();
}

// ---------------------------------------------------------------------------
// Subject screen

void ChartOfAccountsScreen::setEditorHook(std::function<void(SubjectEditor &)> hook) { editorHook() = std::move(hook); }

ChartOfAccountsScreen::ChartOfAccountsScreen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MSubjectfrm"));
    setWindowTitle(QStringLiteral("会计科目管理"));
    resize(760, 520);
    QHBoxLayout *tools = nullptr;
    // adminToolbar fills tools with the toolbar's layout, so it has to run before the buttons are
    // added.
    toolbar = adminToolbar(this, &tools);
    b1 = adminButton(toolbar, "b1", QStringLiteral("新增同级科目"));
    b2 = adminButton(toolbar, "b2", QStringLiteral("新增下级科目"));
    b3 = adminButton(toolbar, "b3", QStringLiteral("修改"));
    b4 = adminButton(toolbar, "b4", QStringLiteral("删除"));
    b5 = adminButton(toolbar, "b5", QStringLiteral("退出"));
    for (QPushButton *b : {b1, b2, b3, b4, b5})
        tools->addWidget(b);
    tools->addStretch();
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    for (const PageDef &p : kPages) {
        auto *tree = new QTreeWidget(tabs);
        tree->setObjectName(QStringLiteral("tree%1").arg(p.subjectClass));
        tree->setProperty("subjectClass", p.subjectClass);
        tree->setHeaderLabels({QStringLiteral("科目编号"), QStringLiteral("科目名称"), QStringLiteral("说明"),
                               QStringLiteral("余额方向")});
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        tabs->addTab(tree, QString::fromUtf8(p.caption));
    }
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addWidget(tabs, 1);
    connect(b1, &QPushButton::clicked, this, [this] { addSiblingClick(); });
    connect(b2, &QPushButton::clicked, this, [this] { addChildClick(); });
    connect(b3, &QPushButton::clicked, this, [this] { modifyClick(); });
    connect(b4, &QPushButton::clicked, this, [this] { deleteClick(); });
    connect(b5, &QPushButton::clicked, this, &QDialog::reject);
}

// Qt sends a show event each time the window appears, for instance after being hidden. m_shown
// lets FormShow run for the first one only, so later ones don't rebuild the trees.
void ChartOfAccountsScreen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ChartOfAccountsScreen::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    reload();
}

// Searches by the class property because the tab index doesn't follow the class. A class without a
// page gives null.
QTreeWidget *ChartOfAccountsScreen::page(int subjectClass) const
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->property("subjectClass").toInt() == subjectClass)
            return qobject_cast<QTreeWidget *>(tabs->widget(i));
    return nullptr;
}

int ChartOfAccountsScreen::currentClass() const { return tabs->currentWidget()->property("subjectClass").toInt(); }

// 0 stands for no selection and is passed on as it is to SubjectEditor when a sibling is added.
int ChartOfAccountsScreen::currentSubject() const
{
    auto *tree = qobject_cast<QTreeWidget *>(tabs->currentWidget());
    return tree && tree->currentItem() ? tree->currentItem()->data(0, Qt::UserRole).toInt() : 0;
}

// Looks through all pages, not just the one shown, and switches to the page of the match.
bool ChartOfAccountsScreen::selectSubject(int number)
{
    for (int i = 0; i < tabs->count(); ++i) {
        auto *tree = qobject_cast<QTreeWidget *>(tabs->widget(i));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == number) {
                tabs->setCurrentIndex(i);
                tree->setCurrentItem(*it);
                return true;
            }
    }
    return false;
}

// Rebuilds every page from the database. The chosen number is remembered beforehand, because clear
// destroys the items, and looked up again at the end.
void ChartOfAccountsScreen::reload()
{
    const int keep = currentSubject();
    runShowingErrors(QStringLiteral("读取会计科目失败"), [&] {
        for (const PageDef &p : kPages) {
            QTreeWidget *tree = page(p.subjectClass);
            tree->clear();
            const DbRows r = DM()->main().select(
                QStringLiteral("select 科目编号,科目名称,说明,余额方向,所属科目 from 财_会计科目 where 对应类别=:a order by 科目编号"),
                {{QStringLiteral("a"), p.subjectClass}});
            // Maps subject numbers to items within one class, so a parent from another class isn't
            // found and its child is shown at the top level.
            QHash<int, QTreeWidgetItem *> items;
            for (const QVariantList &v : r.rows) {
                auto *item = new QTreeWidgetItem({v.value(0).toString(), v.value(1).toString().trimmed(),
                                                  v.value(2).toString().trimmed(), v.value(3).toString().trimmed()});
                item->setData(0, Qt::UserRole, v.value(0).toInt());
                items.insert(v.value(0).toInt(), item);
            }
            // All items exist before any is attached, so the order of the numbers doesn't matter.
            // With 1001 under -1 and 100101 under 1001, the first becomes a top-level item and the
            // second its child.
            for (const QVariantList &v : r.rows) {
                QTreeWidgetItem *item = items.value(v.value(0).toInt());
                QTreeWidgetItem *parent = v.value(4).toInt() != v.value(0).toInt() ? items.value(v.value(4).toInt()) : nullptr;
                if (parent)
                    parent->addChild(item);
                else
                    tree->addTopLevelItem(item);
            }
            tree->expandAll();
        }
    });
    if (keep)
        selectSubject(keep);
}

// The editor lives on the stack, so its number is read before the method ends. It is taken from
// the box and not from the selection, since a new subject is not in the trees yet.
void ChartOfAccountsScreen::runEditor(int mode)
{
    SubjectEditor editor(mode, currentSubject(), this);
    int result = 0;
    if (editorHook()) {
        editorHook()(editor);
        // The hook is expected to finish the editor by accept or reject. If it does neither,
        // result is still 0, which is Rejected, and nothing is reloaded.
        result = editor.result();
    } else {
        result = editor.exec();
    }
    if (result != QDialog::Accepted)
        return;
    const int number = editor.eNumber->text().toInt();
    reload();
    selectSubject(number);
}

void ChartOfAccountsScreen::addSiblingClick()
{
    if (currentClass() == kBusinessItems)
        return;
    runEditor(currentClass());
}

// A child needs a parent, so unlike adding a sibling this does nothing without a chosen subject.
void ChartOfAccountsScreen::addChildClick()
{
    if (currentClass() == kBusinessItems || currentSubject() == 0)
        return;
    runEditor(10 + currentClass());
}

void ChartOfAccountsScreen::modifyClick()
{
    if (currentClass() == kBusinessItems || currentSubject() == 0)
        return;
    runEditor(20 + currentClass());
}

// The refusal is looked up before the user is asked, so nobody confirms a delete that can't be
// done. A non-empty text is the reason to show; a failed lookup ends the method as well.
void ChartOfAccountsScreen::deleteClick()
{
    const int number = currentSubject();
    if (currentClass() == kBusinessItems || number == 0)
        return;
    QString refusal;
    if (!runShowingErrors(QStringLiteral("读取会计科目失败"), [&] { refusal = subjectDeleteRefusal(DM()->main(), number); }))
        return;
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    // A failed delete leaves the trees untouched, with the subject still selected.
    if (runShowingErrors(QStringLiteral("会计科目没有删除"), [&] {
            DM()->main().exec(QStringLiteral("delete from 财_会计科目 where 科目编号=:a"), {{QStringLiteral("a"), number}});
        }))
        reload();
}

}  // namespace tavk
