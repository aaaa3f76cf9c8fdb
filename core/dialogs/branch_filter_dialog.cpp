/*
 * Lets the user pick a branch and a warehouse, and turns the choice into the condition texts and
 * captions that the session holds for later queries. ShowBranchFilter puts the mode into the
 * session and runs the dialog; showEvent then calls FormShow, which fills the branch box. Choosing
 * a branch fills the warehouse box and sets the branch condition, and choosing a warehouse sets
 * the second half of its condition. These values are written at the moment of choice, and
 * BtnOKClick completes them in mode 1.
 */
#include "core/dialogs/branch_filter_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/services/lookup_kinds.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/dialog_parent.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Both texts are list entries and also the values that cb1Change and BtnOKClick compare with, so
// entry and comparison must keep using the same constant.
const QString kAllBranches = QStringLiteral("所有机构");
const QString kAllWarehouses = QStringLiteral("所有仓库");

void showDbError(const DbError &e) { desktop().messages().error(QStringLiteral("温馨提示 "), e.message()); }

}  // namespace

BranchFilterDialog::BranchFilterDialog(QWidget *parent, QLabel *captionLine) : QDialog(parent), m_captionLine(captionLine)
{
    setObjectName(QStringLiteral("SGsellfrm"));
    setWindowTitle(QStringLiteral("机构和仓库选择"));

    back1 = named<QWidget>(this, "back1");
    auto *row = new QHBoxLayout(back1);
    picture = named<QToolButton>(back1, "di1");
    label1 = new QLabel(QStringLiteral("机构仓库："), back1);
    cb1 = named<QComboBox>(back1, "cb1");
    cb1->setMinimumWidth(140);
    cb2 = named<QComboBox>(back1, "cb2");
    cb2->setMinimumWidth(140);
    row->addWidget(picture);
    row->addWidget(label1);
    row->addWidget(cb1);
    row->addWidget(cb2);

    back2 = named<QWidget>(this, "back2");
    auto *buttons = new QHBoxLayout(back2);
    BtnOK = named<QPushButton>(back2, "BtnOK", QStringLiteral("确定筛选条件"));
    BtnCancel = named<QPushButton>(back2, "BtnCancel", QStringLiteral("取消筛选"));
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    notePanel = named<QLabel>(this, "notePanel", QStringLiteral("选择机构，便能查询各分支机构独立数据！"));
    notePanel->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(back1);
    layout->addWidget(notePanel);
    layout->addWidget(back2);

    connect(cb1, &QComboBox::currentIndexChanged, this, [this] { cb1Change(); });
    connect(cb2, &QComboBox::currentIndexChanged, this, [this] { cb2Change(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

// Sets the report branch without opening the dialog. Id 0 stands for all branches, the same value
// cb1Change stores when the chosen text names no branch row.
void BranchFilterDialog::ResetSelection()
{
    Session &s = session();
    if (s.gAllBranches == 1) {
        s.gReportShopId = 0;
        s.gReportShopCaption = QStringLiteral("【所有机构】");
    } else {
        s.gReportShopId = s.gShopId;
        s.gReportShopCaption = QStringLiteral("【") + s.gShopName + QStringLiteral("】");
    }
}

void BranchFilterDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // rect() starts at 0,0, so its centre is half the dialog's size: on an available area of 1920
    // by 1040 at the origin, a dialog of 400 by 200 lands near 760,420.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void BranchFilterDialog::FormShow()
{
    const Session &s = session();
    m_mode = s.gFormMode;
    LoginDialog::LoadTexture(back1);
    LoginDialog::LoadTexture1(back2);
    MainWindow::LoadButtonImage(picture, QStringLiteral("P1.bmp"));

    // Filling the boxes is not a choice: their change events stay quiet and
    // both start with nothing chosen.
    const QSignalBlocker block1(cb1);
    const QSignalBlocker block2(cb2);
    cb1->clear();
    cb2->clear();
    try {
        // With gAllBranches at 0 the box gets only the branch of conditionBranchId, and the entry
        // for all branches further down is left out as well.
        if (s.gAllBranches == 0)
            MainWindow::FillComboBox(cb1, QStringLiteral("select shop from 企业体系 where autoid=:a"),
                                   QStringLiteral("shop"), {{QStringLiteral("a"), conditionBranchId(s)}});
        else
            MainWindow::FillComboBox(cb1, QStringLiteral("select shop from 企业体系"), QStringLiteral("shop"));
    } catch (const DbError &e) {
        showDbError(e);
    }
    if (s.gAllBranches != 0)
        cb1->addItem(kAllBranches);
    cb1->setCurrentIndex(-1);

    // Mode 100 chooses by branch only: the note is shown and the warehouse box is locked.
    const bool reportMode = m_mode == 100;
    notePanel->setVisible(reportMode);
    cb2->setEnabled(!reportMode);
}

void BranchFilterDialog::cb1Change()
{
    // The text is empty when nothing is selected; the session then keeps what it had.
    const QString branch = cb1->currentText();
    if (branch.isEmpty())
        return;
    Session &s = session();
    s.gParamText = QStringLiteral(" ");
    try {
        {
            // Filling cb2 would otherwise run cb2Change for an entry the user never picked. The
            // blocker ends with this scope, so later choices are heard again.
            const QSignalBlocker block(cb2);
            if (branch == kAllBranches)
                MainWindow::FillComboBox(cb2, QStringLiteral("select 仓库名字 from 仓库资料 order by shopid"),
                                       QStringLiteral("仓库名字"));
            else
                MainWindow::FillComboBox(
                    cb2,
                    QStringLiteral("select 仓库名字 from 仓库资料 where shopid in (select autoid from 企业体系 where shop=:a)"),
                    QStringLiteral("仓库名字"), {{QStringLiteral("a"), branch}});
            cb2->addItem(kAllWarehouses);
            // Adding items to an empty box selects the first, so the selection is removed; without
            // a pick, BtnOKClick sees an empty text and sets no warehouse condition.
            cb2->setCurrentIndex(-1);
        }
        const DbRows rows =
            DM()->main().select(QStringLiteral("select autoid from 企业体系 where shop=:a"), {{QStringLiteral("a"), branch}});
        if (rows.isEmpty()) {
            // "所有机构" names no branch row.
            s.gReportShopId = 0;
            s.gParamText = QStringLiteral(" ");
            s.gReportShopCaption = QStringLiteral("【所有机购】");
        } else {
            const int id = rows.value(0, QStringLiteral("autoid")).toInt();
            s.gReportShopId = id;
            s.gReportShopCaption = QStringLiteral("【") + branch + QStringLiteral("】");
            // The text is ready to be appended to a where clause: branch 3 gives " and shopid=3".
            s.gParamText = QStringLiteral(" and shopid=") + QString::number(id);
        }
    } catch (const DbError &e) {
        showDbError(e);
    }
}

void BranchFilterDialog::cb2Change()
{
    if (cb1->currentText().isEmpty())
        return;
    Session &s = session();
    // A blank stays behind when the name has no row, as with the entry for all warehouses.
    s.gFilterText = QStringLiteral(" ");
    try {
        const DbRows rows = DM()->main().select(QStringLiteral("select 仓库编号 from 仓库资料 where 仓库名字=:a"),
                                                {{QStringLiteral("a"), cb2->currentText()}});
        // Only operator and number are stored, for instance " =5"; the column name is put in front
        // by BtnOKClick.
        if (!rows.isEmpty())
            s.gFilterText = QStringLiteral(" =") + QString::number(rows.value(0, QStringLiteral("仓库编号")).toInt());
    } catch (const DbError &e) {
        showDbError(e);
    }
}

void BranchFilterDialog::BtnOKClick()
{
    const QString branch = cb1->currentText();
    if (branch.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请先选择机构!"));
        cb1->setFocus();
        return;
    }
    if (m_mode == 1) {
        Session &s = session();
        // Joins the column to the part left by cb2Change, so " =5" becomes " and 销售仓库 =5". If no
        // single warehouse is chosen, the text is cleared again below, because a column without a
        // comparison isn't a valid condition.
        s.gFilterText = QStringLiteral(" and 销售仓库") + s.gFilterText;
        // All branches means no branch condition, so the blank left by cb1Change is dropped.
        if (branch == kAllBranches)
            s.gParamText.clear();
        const QString warehouse = cb2->currentText();
        if (!warehouse.isEmpty() && warehouse != kAllWarehouses) {
            s.gCaptionText = QStringLiteral("仓库【") + warehouse + QStringLiteral("】");
        } else {
            s.gCaptionText.clear();
            s.gFilterText.clear();
        }
        m_captionText = QStringLiteral("业务所属机构：【") + branch + QStringLiteral("】") + s.gCaptionText;
        // The label is optional; m_captionText holds the same line either way.
        if (m_captionLine)
            m_captionLine->setText(m_captionText);
    }
    accept();
}

void BranchFilterDialog::BtnCancelClick() { reject(); }

// ---- the opener on the main window ------------------------------------------

int MainWindow::ShowBranchFilter(int mode, QLabel *captionLine)
{
    // Must be set before exec, because FormShow reads the mode while the dialog is being shown.
    session().gFormMode = mode;
    auto *dialog = new BranchFilterDialog(dialogParent(Mainfrm()), captionLine);
    // The dialog is deleted by the time exec returns. The caller gets only the result code and
    // finds the choice in the session and on the caption line.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog->exec();
}

}  // namespace tavk

#include "moc_branch_filter_dialog.cpp"
