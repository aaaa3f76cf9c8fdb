/*
 * Shows the distinct values of one text field and replaces a chosen value by a new one. FormShow
 * fixes the mode from the session, and that mode selects the field, the list query, the wording
 * and the rename through the shared free-text helpers. A click on a row fills Edit1, which in turn
 * fills Edit2; b1Click then checks both, renames and reloads the list.
 */
#include "stock/region_rename_dialog.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "stock/product_master_tools.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

RegionRenameDialog::RegionRenameDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setModal(true);
    resize(420, 460);
    auto *bar = new QHBoxLayout;
    b1 = namedButton(this, "b1", QStringLiteral("修改"));
    b2 = namedButton(this, "b2", QStringLiteral("打印"));
    b3 = namedButton(this, "b3", QStringLiteral("退出"));
    for (QPushButton *b : {b1, b2, b3})
        bar->addWidget(b);
    bar->addStretch();

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    // Texts are changed only through b1Click, because one rename touches many rows and has to be
    // confirmed first.
    g1->setReadOnly(true);

    auto *boxes = new QHBoxLayout;
    Edit1 = named<QLineEdit>(this, "Edit1");
    Edit2 = named<QLineEdit>(this, "Edit2");
    boxes->addWidget(new QLabel(QStringLiteral("类别名称:"), this));
    boxes->addWidget(Edit1);
    boxes->addWidget(Edit2);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(g1, 1);
    v->addLayout(boxes);

    // The new text starts as the old one, to be edited.
    connect(Edit1, &QLineEdit::textChanged, Edit2, &QLineEdit::setText);
    connect(g1->view(), &QTableView::clicked, this, [this] { rowClicked(); });
    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    connect(b3, &QPushButton::clicked, this, [this] { close(); });
}

void RegionRenameDialog::FormShow()
{
    // Only 1 selects mode 1; any other session value falls back to mode 2. The mode is copied
    // here, so later changes to gFormMode do not affect an open dialog.
    m_mode = session().gFormMode == 1 ? 1 : 2;
    const FreeTextKind &kind = freeTextKind(m_mode);
    setWindowTitle(kind.caption);
    g1->setColumns({GridColumn::text(kind.field, 300)});
    try {
        openList();
        // Starts from the category of the current row in the catalogue screen, if that is open and
        // has rows. Otherwise the boxes stay empty until a row is clicked. Setting Edit1 fills
        // Edit2 as well, so the focus can go straight to the new text.
        if (m_mode == 2) {
            if (QWidget *catalogue = findCallerScreen(QStringLiteral("Tproglfrm")))
                if (auto *qpro = catalogue->findChild<DataSet *>(QStringLiteral("Qpro")); qpro && qpro->isOpen() &&
                                                                                           !qpro->isEmpty())
                    Edit1->setText(qpro->value(QStringLiteral("类别")).toString());
            Edit2->setFocus();
        }
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(errorMessage(e));
    }
}

// Also called after a rename, so the grid shows the new text in place of the old.
void RegionRenameDialog::openList()
{
    q1->close();
    DM()->OpenSQL(q1, freeTextListSql(DM()->main(), m_mode));
}

void RegionRenameDialog::rowClicked()
{
    if (q1->isOpen() && !q1->isEmpty())
        Edit1->setText(q1->value(freeTextKind(m_mode).field).toString());
}

void RegionRenameDialog::b1Click()
{
    const FreeTextKind &kind = freeTextKind(m_mode);
    if (Edit2->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入要修改后的名称~!"));
        Edit2->setFocus();
        return;
    }
    // AskDeclined is true when the user says no, so true ends the method here.
    if (MainWindow::AskDeclined(kind.question))
        return;
    // The comparison is exact: a change of case or an added space counts as a new text.
    if (Edit1->text() == Edit2->text()) {
        MainWindow::ShowInfo(QStringLiteral("修改资料不能相同!"));
        Edit2->setFocus();
        return;
    }
    try {
        renameFreeText(DM()->main(), m_mode, Edit1->text(), Edit2->text());
        openList();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
        return;
    }
    MainWindow::ShowInfo(kind.doneText);
}

}  // namespace tavk

#include "moc_region_rename_dialog.cpp"
