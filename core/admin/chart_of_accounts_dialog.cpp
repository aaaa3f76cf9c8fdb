/*
 * Shows 财_会计科目 as one tree for each subject class and hands adding and modifying to
 * AccountSubjectDialog. Each tree item carries its subject number as user data, and each page its
 * class as a property; the handlers work from these two values. An accepted edit or a finished
 * delete leads to reload, which rebuilds all the trees and tries to restore the selection. The
 * 业务项目 page is for viewing only: the four editing handlers return at once there.
 */
#include "core/admin/chart_of_accounts_dialog.h"

#include "core/dialogs/account_subject_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/chart_of_accounts.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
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

const QString kAccountsTitle = QStringLiteral("操作提示!");
// The class whose page can't be edited; it must match the last entry of kPages.
constexpr int kBusinessItems = 9;

struct PageDef {
    int subjectClass;
    const char *caption;
};
// The classes are not consecutive: 9 sits at tab index 6. Pages are therefore looked up by class,
// not by position.
const PageDef kPages[] = {{1, "资产类"}, {2, "负债类"}, {3, "权益类"}, {4, "成本类"},
                          {5, "损益类"}, {6, "其它类"}, {9, "业务项目"}};

// A function-local static, so it is built on first use and shared by all instances of the dialog.
// An empty function means the editor runs modally.
std::function<void(AccountSubjectDialog &)> &editorHook()
{
    static std::function<void(AccountSubjectDialog &)> hook;
    return hook;
}

void accountsInfo(const QString &text) { desktop().messages().information(kAccountsTitle, text); }

}  // namespace

void ChartOfAccountsDialog::setEditorHook(std::function<void(AccountSubjectDialog &)> hook) { editorHook() = std::move(hook); }

ChartOfAccountsDialog::ChartOfAccountsDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("MSubjectfrm"));
    setWindowTitle(QStringLiteral("会计科目管理"));
    resize(760, 520);
    toolbar = adminToolbar(this,
        {{&b1, "b1", QStringLiteral("新增同级科目")},
         {&b2, "b2", QStringLiteral("新增下级科目")},
         {&b3, "b3", QStringLiteral("修改")},
         {&b4, "b4", QStringLiteral("删除")},
         {&b5, "b5", QStringLiteral("退出")}});
    tabs = named<QTabWidget>(this, "tabs");
    for (const PageDef &p : kPages) {
        auto *tree = new QTreeWidget(tabs);
        tree->setObjectName(QStringLiteral("tree%1").arg(p.subjectClass));
        // page and currentClass read this property back; without it no page would be found.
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

void ChartOfAccountsDialog::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    reload();
}

QTreeWidget *ChartOfAccountsDialog::page(int subjectClass) const
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->property("subjectClass").toInt() == subjectClass)
            return qobject_cast<QTreeWidget *>(tabs->widget(i));
    return nullptr;
}

int ChartOfAccountsDialog::currentClass() const { return tabs->currentWidget()->property("subjectClass").toInt(); }

// Answers 0 when the page has no current item, and the handlers rely on 0 meaning no subject.
int ChartOfAccountsDialog::currentSubject() const
{
    auto *tree = qobject_cast<QTreeWidget *>(tabs->currentWidget());
    return tree && tree->currentItem() ? tree->currentItem()->data(0, Qt::UserRole).toInt() : 0;
}

// Searches every page and brings the matching one to the front. If the number isn't found, the tab
// and the selection stay as they are.
bool ChartOfAccountsDialog::selectSubject(int number)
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

void ChartOfAccountsDialog::reload()
{
    // Must be read before the trees are cleared, which destroys the current item.
    const int keep = currentSubject();
    runShowingErrors(QStringLiteral("读取会计科目失败"), [&] {
        for (const PageDef &p : kPages) {
            QTreeWidget *tree = page(p.subjectClass);
            tree->clear();
            const DbRows r = DM()->main().select(
                QStringLiteral("select 科目编号,科目名称,说明,余额方向,所属科目 from 财_会计科目 where 对应类别=:a order by 科目编号"),
                {{QStringLiteral("a"), p.subjectClass}});
            QHash<int, QTreeWidgetItem *> items;
            for (const QVariantList &v : r.rows) {
                // Created without a parent; the second loop gives each item to its parent or to
                // the tree, which then owns it.
                auto *item = new QTreeWidgetItem({v.value(0).toString(), v.value(1).toString().trimmed(),
                                                  v.value(2).toString().trimmed(), v.value(3).toString().trimmed()});
                item->setData(0, Qt::UserRole, v.value(0).toInt());
                items.insert(v.value(0).toInt(), item);
            }
            // A second pass is needed because a parent may have a higher number than its child and
            // so come later in the query.
            for (const QVariantList &v : r.rows) {
                QTreeWidgetItem *item = items.value(v.value(0).toInt());
                // A subject listed as its own parent would be hung under itself, so it goes to the
                // top level. So does one whose parent isn't in this class, such as -1.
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

// The mode carries action and class in one number: the class alone adds a sibling, plus 10 adds a
// child, plus 20 modifies. Class 2 gives 2, 12 and 22.
void ChartOfAccountsDialog::runEditor(int mode)
{
    AccountSubjectDialog editor(this);
    editor.start(mode, currentSubject());
    int result = 0;
    // A hook has to close the editor itself through accept or reject, since only the stored result
    // is read afterwards. Left open, it counts as rejected.
    if (editorHook()) {
        editorHook()(editor);
        result = editor.result();
    } else {
        result = editor.exec();
    }
    if (result != QDialog::Accepted)
        return;
    const int number = editor.eNumber->text().toInt();
    // The trees must be rebuilt first, because a new subject has no item to select until then.
    reload();
    selectSubject(number);
}

// Needs no chosen subject; the editor is then started with 0.
void ChartOfAccountsDialog::addSiblingClick()
{
    if (currentClass() == kBusinessItems)
        return;
    runEditor(currentClass());
}

void ChartOfAccountsDialog::addChildClick()
{
    if (currentClass() == kBusinessItems || currentSubject() == 0)
        return;
    runEditor(10 + currentClass());
}

void ChartOfAccountsDialog::modifyClick()
{
    if (currentClass() == kBusinessItems || currentSubject() == 0)
        return;
    runEditor(20 + currentClass());
}

void ChartOfAccountsDialog::deleteClick()
{
    const int number = currentSubject();
    if (currentClass() == kBusinessItems || number == 0)
        return;
    QString refusal;
    // An empty refusal means the subject may go. If the check itself failed, nothing is deleted.
    if (!runShowingErrors(QStringLiteral("读取会计科目失败"), [&] { refusal = subjectDeleteRefusal(DM()->main(), number); }))
        return;
    if (!refusal.isEmpty()) {
        accountsInfo(refusal);
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    // The trees are reloaded only after a successful delete; the removed number is then no longer
    // found, so it isn't selected again.
    if (runShowingErrors(QStringLiteral("会计科目没有删除"), [&] {
            DM()->main().exec(QStringLiteral("delete from 财_会计科目 where 科目编号=:a"), {{QStringLiteral("a"), number}});
        }))
        reload();
}

}  // namespace tavk

#include "moc_chart_of_accounts_dialog.cpp"
