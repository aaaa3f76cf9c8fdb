/*
 * Lists the operators in a grid that can be edited in place, with the rights of the current one as
 * a check list beside it. Rights are stored the other way round: the database holds the withdrawn
 * ones, so a tick means not withdrawn. rightCaptions supplies the texts of the check list. Moving
 * the cursor of q1 runs loadRights, and posting a row runs checkRow, which can stop it. The
 * caption of b3 is the edit mode itself: b3Click switches it and loadRights reads it to decide
 * whether the ticks can be changed.
 */
#include "core/admin/operator_list_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/operator_accounts.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_table.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

// Right number → the menu entries and buttons that ask for it.
QMap<int, QString> rightCaptions()
{
    QMap<int, QString> out;
    // Joins the captions that share a right. Right 73 gets 退料-新增 and then 报损报溢-新增 from the table
    // below, joined by 、. Numbers of 0 or less and null captions are skipped.
    auto add = [&](int right, const char *caption) {
        if (right <= 0 || !caption)
            return;
        QString &text = out[right];
        const QString c = QString::fromUtf8(caption);
        // Compares whole captions, not substrings, so a caption contained in a longer one is still
        // added, while a repeat from the tool bar or the table is not.
        if (!text.split(QStringLiteral("、")).contains(c))
            text = text.isEmpty() ? c : text + QStringLiteral("、") + c;
    };
    // An entry can ask for two rights, and its caption then stands under both.
    for (const MenuEntry &e : menuEntries()) {
        add(e.right, e.caption);
        add(e.right2, e.caption);
    }
    for (const MenuEntry &e : toolBarEntries())
        add(e.right, e.caption);
    // The rights that buttons inside the screens ask for.
    static const struct {
        // A right may appear in several rows, as 7 and 19 do. Row order is the order of the
        // captions in the joined text.
        int right;
        const char *caption;
    } buttons[] = {
        {2, "采购订单-新增"}, {3, "采购订单-修改"}, {4, "采购订单-删除"}, {5, "采购订单-打印"},
        {6, "供应商进货记录"},
        {7, "采购进仓-新增"}, {7, "序列号录入"}, {8, "采购进仓-修改"}, {9, "采购进仓-删除"}, {10, "采购进仓-打印"},
        {12, "单据审核"},
        {14, "销售订单-新增"}, {15, "销售订单-修改"}, {16, "销售订单-删除"}, {17, "销售订单-打印"},
        {19, "销售出库-新增"}, {19, "序列号录入"}, {20, "销售出库-修改"}, {21, "销售出库-删除"}, {22, "销售出库-打印"},
        {27, "采购退货-新增"}, {28, "采购退货-修改"}, {29, "采购退货-删除"}, {30, "退货单-打印"},
        {32, "销售退货-新增"}, {33, "销售退货-修改"}, {34, "销售退货-删除"},
        {42, "报表设计"},
        {57, "单据收款/付款"}, {58, "单据结算标记"}, {60, "查看单据利润"},
        {62, "仓库盘点-新增"}, {63, "仓库盘点-修改"}, {64, "仓库盘点-删除"}, {65, "打印仓库盘点单"},
        {71, "盘点更新库存"},
        {67, "领料-新增"}, {68, "领料-修改"}, {69, "领料-删除"},
        {73, "退料-新增"}, {73, "报损报溢-新增"}, {74, "退料-修改"}, {75, "退料-删除"},
        {78, "仓库调拨-新增"}, {79, "仓库调拨-修改"}, {80, "仓库调拨-删除"}, {81, "仓库调拨-打印"},
        {83, "产品进仓-新增"}, {84, "产品进仓-修改"}, {85, "产品进仓-删除"}, {86, "产品进仓-打印"},
        {88, "应收应付-打印汇总"},
        {90, "客户挂账-新增"}, {91, "客户挂账-修改"}, {92, "客户挂账-删除"}, {93, "客户挂账-打印"},
        {95, "借贷业务-新增"}, {96, "借贷业务-修改"}, {97, "借贷业务-删除"}, {98, "借贷业务-打印"},
        {116, "客户预收款-新增"}, {117, "客户预收款-修改"}, {118, "客户预收款-删除"}, {119, "客户预收款-打印"},
        {121, "客户对账单-打印"},
        {123, "账户转账-新增"}, {124, "账户转账-修改"}, {125, "账户转账-删除"}, {126, "账户转账-打印"},
        {127, "现金流水-交班结账"}, {128, "现金流水-打印"},
        {132, "显示固定工资/计件录入"},
        {143, "报障维护-新增"}, {144, "报障维护-修改/完成"}, {145, "报障维护-删除"}, {146, "报障维护-打印"},
        {154, "会员礼品设置"},
        {206, "销售出库-查询进价"},
        {211, "报损报溢-修改"}, {212, "报损报溢-删除"}, {213, "报损报溢-打印"},
        {215, "产品拆零-新增"}, {216, "产品拆零-修改"}, {217, "产品拆零-删除"}, {223, "产品拆零-打印"},
        {219, "组合装配-新增"}, {220, "组合装配-修改"}, {221, "组合装配-删除"}, {222, "组合装配-打印"},
        {224, "会员积分修改"}, {225, "会员积分兑换"}, {226, "会员生日提醒设置"},
        {235, "资料导出和打印"},
    };
    // Added last, so button captions follow those of the menu and the tool bar.
    for (const auto &b : buttons)
        add(b.right, b.caption);
    return out;
}

OperatorListDialog::OperatorListDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("userqxfrm"));
    setWindowTitle(QStringLiteral("操作员管理"));
    resize(760, 520);

    toolbar = adminToolbar(this,
        {{&b3, "b3", QStringLiteral("修改")},
         {&b4, "b4", QStringLiteral("删除")},
         {&b5, "b5", QStringLiteral("恢复密码为默认值")},
         {&b1, "b1", QStringLiteral("退出")}});

    q1 = named<DataSet>(this, "q1");
    g1 = named<DataGrid>(this, "g1");

    rights = named<QListWidget>(this, "rights");
    bRights = namedButton(this, "bRights", QStringLiteral("保存权限"));
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("操作员权限（打勾为可以使用）："), this));
    side->addWidget(rights, 1);
    side->addWidget(bRights);

    auto *body = new QHBoxLayout;
    body->addWidget(g1, 3);
    body->addLayout(side, 2);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addLayout(body, 1);

    const QMap<int, QString> captions = rightCaptions();
    for (int r = 1; r <= kHighestRight; ++r) {
        // The number is padded to three places, so 7 and 119 line up. A right without a caption is
        // still listed, marked as not in use.
        const QString text = QStringLiteral("%1  %2").arg(r, 3).arg(captions.value(r, QStringLiteral("（暂未使用）")));
        auto *item = new QListWidgetItem(text, rights);
        // loadRights and saveRightsClick take the right from here and not from the row position,
        // so the rows could be reordered.
        item->setData(Qt::UserRole, r);
        // Without ItemIsSelectable a row can be ticked but not selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    connect(b1, &QPushButton::clicked, this, &QDialog::reject);
    connect(b3, &QPushButton::clicked, this, [this] { b3Click(); });
    connect(b4, &QPushButton::clicked, this, [this] { b4Click(); });
    connect(b5, &QPushButton::clicked, this, [this] { b5Click(); });
    connect(bRights, &QPushButton::clicked, this, [this] { saveRightsClick(); });
    // Ticks not yet saved with bRights are replaced when the cursor moves to another operator.
    connect(q1, &DataSet::afterScroll, this, [this] { loadRights(); });
    // Setting *abort to true stops the post.
    connect(q1, &DataSet::beforePost, this, [this](bool *abort) { checkRow(abort); });
    connect(g1, &DataGrid::errorOccurred, this, [](const QString &m) { MainWindow::ShowInfo(m); });
}

void OperatorListDialog::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    editInPlace(q1, QStringLiteral("操作员"), QStringLiteral("编号"));
    runShowingErrors(QStringLiteral("读取操作员失败"), [&] {
        DM()->OpenSQL(q1, QStringLiteral("select * from 操作员 order by 编号"));
    });
    g1->setDataSet(q1);
    GridColumn id = GridColumn::number(QStringLiteral("编号"), QStringLiteral("0"), 60);
    // The number identifies the operator for rights, password and deletion, so it stays locked
    // even in edit mode.
    id.readOnly = true;
    g1->setColumns({GridColumn::number(QStringLiteral("停用"), QStringLiteral("0"), 50), id,
                    GridColumn::text(QStringLiteral("操作员"), 160)});
    // Matches the caption 修改 that b3 starts with; b3Click changes the two together.
    g1->setReadOnly(true);
    rights->setEnabled(false);
    bRights->setEnabled(false);
    // Called directly so that the list is set up even when no scroll signal comes, for instance
    // with no operators.
    loadRights();
}

int OperatorListDialog::currentId() const
{
    // 0 stands for no current operator; loadRights and saveRightsClick test for it.
    return q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("编号")).toInt() : 0;
}

void OperatorListDialog::loadRights()
{
    const int id = currentId();
    // Stays empty for the administrator and when there is no operator, which leaves every box
    // ticked. With 7 in the set, only the row of right 7 is unticked.
    QSet<int> withdrawn;
    if (id != 0 && id != kAdministratorId)
        runShowingErrors(QStringLiteral("读取权限失败"), [&] { withdrawn = withdrawnRights(DM()->main(), id); });
    for (int i = 0; i < rights->count(); ++i) {
        QListWidgetItem *item = rights->item(i);
        item->setCheckState(withdrawn.contains(item->data(Qt::UserRole).toInt()) ? Qt::Unchecked : Qt::Checked);
    }
    // Compares with the caption b3Click sets, so the text has to be changed in both places.
    const bool editing = b3->text() == QStringLiteral("取消");
    // The administrator always has every right.
    rights->setEnabled(editing && id != 0 && id != kAdministratorId);
    bRights->setEnabled(rights->isEnabled());
}

void OperatorListDialog::checkRow(bool *abort)
{
    const QString name = q1->value(QStringLiteral("操作员")).toString().trimmed();
    if (name.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入新操作员名字!"));
        *abort = true;
        return;
    }
    // Two operators of one name could not be told apart at login.
    bool taken = false;
    runShowingErrors(QStringLiteral("读取操作员失败"),
                     [&] { taken = operatorNameTaken(DM()->main(), name, q1->value(QStringLiteral("编号")).toInt()); });
    if (taken) {
        MainWindow::ShowInfo(QStringLiteral("操作员名字相同，请重新更改!"));
        *abort = true;
        return;
    }
    // Writes the trimmed name back before the row is posted, so a name typed with spaces around it
    // is stored without them.
    q1->setValue(QStringLiteral("操作员"), name);
}

void OperatorListDialog::b3Click()
{
    if (b3->text() == QStringLiteral("修改")) {
        g1->setReadOnly(false);
        b3->setText(QStringLiteral("取消"));
    } else {
        // Leaving edit mode posts a row still being edited; it does not drop it. If the post fails
        // with an error, edit mode stays on and the row can be corrected.
        if (q1->isEditing() && !runShowingErrors(QStringLiteral("操作员没有保存"), [&] { q1->post(); }))
            return;
        g1->setReadOnly(true);
        b3->setText(QStringLiteral("修改"));
    }
    loadRights();
}

void OperatorListDialog::b4Click()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    const int id = currentId();
    // The administrator is refused before any query or question.
    if (id == kAdministratorId) {
        MainWindow::ShowSystemData();
        return;
    }
    bool busy = false;
    // A failed query leaves busy at false, which would read as an operator without business data,
    // so the deletion ends here.
    if (!runShowingErrors(QStringLiteral("读取操作员失败"), [&] { busy = operatorHasBusiness(DM()->main(), id); }))
        return;
    if (busy) {
        MainWindow::ShowInfo(QStringLiteral("本操作员已产生业务数据,不能删除!"));
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    // An error in deleteOperator skips both the commit and the refresh, so the grid is re-read
    // only after a committed deletion.
    runShowingErrors(QStringLiteral("操作员没有删除"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("操作员删除"));
        deleteOperator(db, id);
        t.commit();
        q1->refresh();
    });
    // Another row may be current after the refresh, so the ticks are read again for it.
    loadRights();
}

void OperatorListDialog::b5Click()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    const QString name = q1->value(QStringLiteral("操作员")).toString().trimmed();
    // AskDeclined is true when the user says no.
    if (MainWindow::AskDeclined(QStringLiteral("是否恢复操作员-") + name + QStringLiteral(" 的密码为系统默认值？")))
        return;
    // Name and number are taken before the refresh below, so the closing message names the
    // operator who was asked about.
    const int id = currentId();
    const bool ok = runShowingErrors(QStringLiteral("密码没有修改"), [&] {
        setOperatorPassword(DM()->main(), id, QStringLiteral("0"));
        q1->refresh();
    });
    if (ok)
        MainWindow::ShowInfo(QStringLiteral("修改操作员-") + name + QStringLiteral(" 的密码为系统默认值成功,密码是：0"));
}

void OperatorListDialog::saveRightsClick()
{
    const int id = currentId();
    // The method is public and can be called without the button, so it repeats the test that
    // loadRights uses to disable bRights.
    if (id == 0 || id == kAdministratorId)
        return;
    QSet<int> withdrawn;
    // Collects the unticked rights: with 7 and 19 unticked the set is {7, 19}, and with everything
    // ticked it is empty.
    for (int i = 0; i < rights->count(); ++i)
        if (rights->item(i)->checkState() != Qt::Checked)
            withdrawn.insert(rights->item(i)->data(Qt::UserRole).toInt());
    const QString name = q1->value(QStringLiteral("操作员")).toString().trimmed();
    const bool ok = runShowingErrors(QStringLiteral("权限没有保存"), [&] {
        Db &db = DM()->main();
        // The rights and their log line come before one commit, and the success message appears
        // only when both went through.
        Transaction t(db);
        setWithdrawnRights(db, id, withdrawn);
        MainWindow::LogOperation(QStringLiteral("修改操作员权限-") + name);
        t.commit();
    });
    if (ok)
        MainWindow::ShowInfo(QStringLiteral("操作员-") + name + QStringLiteral(" 的权限已保存!"));
}

}  // namespace tavk

#include "moc_operator_list_dialog.cpp"
