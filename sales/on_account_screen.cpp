/*
 * Runs the on-account desk: a page to browse, add, change, delete and print entries, and a page to
 * query them with totals. The edit state lives in the session under kOnAccountForm: 0 browsing, 1
 * adding, 2 modifying. While it is not 0, currentChanged() leaves the widgets alone, so the state
 * has to be set before q1 is touched. Inputs go through q1 into an OnAccountEntry by readEntry(),
 * and OnAccountBook writes it; q1 itself does not save. After a write the list is read again and
 * currentChanged() refreshes the amount, the account tick and the audit stamp.
 */
#include "sales/on_account_screen.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/screens/document_parts.h"
#include "core/services/data_module.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/form_kit.h"
#include "platform/number_format.h"
#include "sales/on_account_book.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Key of this screen's edit state in the session. It differs from the widget's object name, and
// the constructor, destructor and click handlers all depend on the one spelling.
const QString kOnAccountForm = QStringLiteral("TKfgzfrm");

// The entries with the names the grids show.
const QString kOnAccountSelect = QStringLiteral(
    "select g.*, c.名称 as 借贷单位, k.科目名称 as 挂账明细, e.名字 as 经手人 from 财_客户挂账 g "
    "left join Quenda_客户资料 c on c.编号=g.单位编号 left join 财_会计科目 k on k.科目编号=g.业务类别 "
    "left join 雇员资料 e on e.编号=g.经手人员 ");

QToolButton *onAccountButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(52);
    return b;
}

// Both grids use these columns, so each query behind them has to deliver the joined names as well
// as the table's own fields. 借出金额 is the field name and 挂账金额 its heading.
QVector<GridColumn> onAccountColumns()
{
    const QString mask = QStringLiteral(",0.00;-,0.00");
    GridColumn no = GridColumn::text(QStringLiteral("单号"), 130);
    no.footer = FooterKind::Text;
    no.footerText = QStringLiteral("合计");
    return {no,
            GridColumn::text(QStringLiteral("借贷单位"), 150),
            GridColumn::text(QStringLiteral("业务日期"), 100),
            GridColumn::text(QStringLiteral("业务类别"), 80),
            GridColumn::text(QStringLiteral("挂账明细"), 100),
            GridColumn::number(QStringLiteral("借出金额"), QStringLiteral("挂账金额"), mask, 100, FooterKind::Sum),
            GridColumn::text(QStringLiteral("备注"), 150),
            GridColumn::checkBox(QStringLiteral("结算"), 50),
            GridColumn::number(QStringLiteral("结算金额"), mask, 100, FooterKind::Sum),
            GridColumn::text(QStringLiteral("经手人"), 80)};
}

// The text is put straight after a where condition, so it must be empty or able to continue one.
QString onAccountShopFilter() { return session().gShopAndFilter; }

}  // namespace

OnAccountScreen::OnAccountScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Kfgzfrm"));
    setWindowTitle(QStringLiteral("客户挂账业务管理"));
    setAttribute(Qt::WA_DeleteOnClose);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    // The entry being edited is held here; the book writes it.
    q1->setMode(DataSet::Batch);
    // The select joins further tables, so the dataset is told which table and key its rows belong
    // to.
    q1->setUpdateTable(QStringLiteral("财_客户挂账"));
    q1->setKeyFields(QStringLiteral("单号"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));
    ds1 = new DataSource(q1, this);

    pages = named<QTabWidget>(this, "PageControl1");
    auto *entry = new QWidget(pages);
    auto *stats = new QWidget(pages);
    pages->addTab(entry, QStringLiteral("挂账开单"));
    pages->addTab(stats, QStringLiteral("挂账统计"));

    // ---- 挂账开单
    auto *prior = onAccountButton(entry, "b1", QStringLiteral("前单"));
    auto *next = onAccountButton(entry, "b2", QStringLiteral("后单"));
    // These two are kept as members because setEditing() disables them. The close and collect
    // buttons stay local and remain enabled during an edit; closeEvent() then holds the window
    // open.
    b1 = prior;
    b2 = next;
    b3 = onAccountButton(entry, "b3", QStringLiteral("新增"));
    b4 = onAccountButton(entry, "b4", QStringLiteral("修改"));
    b5 = onAccountButton(entry, "b5", QStringLiteral("删除"));
    auto *close1 = onAccountButton(entry, "b7", QStringLiteral("退出"));
    b6 = onAccountButton(entry, "b6", QStringLiteral("打印"));
    auto *collect1 = onAccountButton(entry, "RzToolButton2", QStringLiteral("收款"));
    cp1 = named<QCheckBox>(entry, "cp1", QStringLiteral("打印设计"));
    auto *bar = new QHBoxLayout;
    // The casts give the braced list one element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(prior), static_cast<QWidget *>(next), static_cast<QWidget *>(b3),
                       static_cast<QWidget *>(b4), static_cast<QWidget *>(b5), static_cast<QWidget *>(close1),
                       static_cast<QWidget *>(b6), static_cast<QWidget *>(collect1), static_cast<QWidget *>(cp1)})
        bar->addWidget(w);
    bar->addStretch();

    e1 = named<QComboBox>(entry, "e1");
    e2 = named<QLineEdit>(entry, "e2");
    e2->setReadOnly(true);
    e3 = named<QComboBox>(entry, "e3");
    e3->setMinimumWidth(200);
    sb1 = onAccountButton(entry, "sb1", QStringLiteral("…"));
    sb1->setMinimumWidth(24);
    e4 = named<QComboBox>(entry, "e4");
    e5 = namedDate(entry, "e5");
    e6 = named<QComboBox>(entry, "e6");
    e7 = named<QLineEdit>(entry, "e7");
    // Not bound to a field like its neighbours: currentChanged() fills it and readEntry() parses
    // it, so text that is not a number can be refused with a message.
    e8 = named<QLineEdit>(entry, "e8");
    e0 = named<QLineEdit>(entry, "e0");
    e0->setReadOnly(true);
    e10 = namedDate(entry, "e10");
    c4 = named<QCheckBox>(entry, "c4", QStringLiteral("无账户挂账"));
    skpic1 = named<QToolButton>(entry, "skpic1");
    skpic1->setIconSize(QSize(64, 40));
    skpic1->setAutoRaise(true);
    auto *head = new QGridLayout;
    layOutForm(head, entry,
               {{{QStringLiteral("挂账单号:"), e2}, {QStringLiteral("挂账日期:"), e5}},
                {{QStringLiteral("挂账类别:"), e1}, {QStringLiteral("挂账单位:"), e3, sb1}},
                {{QStringLiteral("借出账号:"), e4, c4}, {QStringLiteral("借出金额:"), e8}},
                {{QStringLiteral("经手人员:"), e6}, {QStringLiteral("收款期限:"), e10}},
                {{QStringLiteral("制 单 人:"), e0}, {QStringLiteral("备注(M):"), e7}}});
    head->addWidget(skpic1, 0, 6, 2, 1);
    g1 = named<DataGrid>(entry, "g1");
    g1->setDataSet(q1);
    g1->setColumns(onAccountColumns());
    g1->setReadOnly(true);
    g1->setLayoutKey(QStringLiteral("TKfgzfrm/g1"));
    auto *v1 = new QVBoxLayout(entry);
    v1->addLayout(bar);
    v1->addLayout(head);
    v1->addWidget(g1, 1);

    // ---- 挂账统计
    f1 = named<QComboBox>(stats, "f1");
    // Editable so that part of a name can be typed; c2Click() searches by the text, not by a
    // chosen customer number.
    f1->setEditable(true);
    f1->setMinimumWidth(180);
    auto *sb2 = onAccountButton(stats, "sb2", QStringLiteral("…"));
    sb2->setMinimumWidth(24);
    r1 = named<QRadioButton>(stats, "r1", QStringLiteral("已结算"));
    r2 = named<QRadioButton>(stats, "r2", QStringLiteral("未结算"));
    r3 = named<QRadioButton>(stats, "r3", QStringLiteral("全部选取"));
    // Matches the unsettled rows FormShow() loads into the second grid.
    r2->setChecked(true);
    auto *query = onAccountButton(stats, "c2", QStringLiteral("查询"));
    auto *collect2 = onAccountButton(stats, "RzToolButton3", QStringLiteral("收款"));
    auto *close2 = onAccountButton(stats, "b8", QStringLiteral("退出"));
    auto *print2 = onAccountButton(stats, "b9", QStringLiteral("打印"));
    auto *menu = new QMenu(print2);
    QAction *printReport = menu->addAction(QStringLiteral("打印统计报表"));
    QAction *printPage = menu->addAction(QStringLiteral("打印页面报表"));
    QAction *excel = menu->addAction(QStringLiteral("导出Excel数据"));
    QAction *web = menu->addAction(QStringLiteral("导出WEB页面"));
    print2->setMenu(menu);
    // A click opens the menu at once, so the button needs no click handler of its own.
    print2->setPopupMode(QToolButton::InstantPopup);
    auto *bar2 = new QHBoxLayout;
    bar2->addWidget(new QLabel(QStringLiteral("输入要查询的单位名称:"), stats));
    for (QWidget *w : {static_cast<QWidget *>(f1), static_cast<QWidget *>(sb2), static_cast<QWidget *>(r1),
                       static_cast<QWidget *>(r2), static_cast<QWidget *>(r3), static_cast<QWidget *>(query),
                       static_cast<QWidget *>(collect2), static_cast<QWidget *>(print2), static_cast<QWidget *>(close2)})
        bar2->addWidget(w);
    bar2->addStretch();
    g2 = named<DataGrid>(stats, "g2");
    g2->setDataSet(q2);
    g2->setColumns(onAccountColumns());
    g2->setReadOnly(true);
    g2->setLayoutKey(QStringLiteral("TKfgzfrm/g2"));
    m1 = named<QLabel>(stats, "m1");
    m2 = named<QLabel>(stats, "m2");
    m3 = named<QLabel>(stats, "m3");
    auto *totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("借出款项："), stats));
    totals->addWidget(m1);
    totals->addSpacing(20);
    totals->addWidget(new QLabel(QStringLiteral("已收款项："), stats));
    totals->addWidget(m2);
    totals->addSpacing(20);
    totals->addWidget(new QLabel(QStringLiteral("未收款项："), stats));
    totals->addWidget(m3);
    auto *v2 = new QVBoxLayout(stats);
    v2->addLayout(bar2);
    v2->addWidget(g2, 1);
    v2->addLayout(totals);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(pages);

    connect(prior, &QToolButton::clicked, this, [this] { MainWindow::PriorRecord(q1); });
    connect(next, &QToolButton::clicked, this, [this] { MainWindow::NextRecord(q1); });
    connect(b3, &QToolButton::clicked, this, [this] { b3Click(); });
    connect(b4, &QToolButton::clicked, this, [this] { b4Click(); });
    connect(b5, &QToolButton::clicked, this, [this] { b5Click(); });
    connect(b6, &QToolButton::clicked, this, [this] { b6Click(); });
    connect(close1, &QToolButton::clicked, this, [this] { this->close(); });
    connect(close2, &QToolButton::clicked, this, [this] { this->close(); });
    connect(collect1, &QToolButton::clicked, this, [this] { RzToolButton2Click(); });
    connect(collect2, &QToolButton::clicked, this, [this] { RzToolButton2Click(); });
    connect(sb1, &QToolButton::clicked, this, [this] { CustomerLookupClick(); });
    // No dataset is handed to the target, unlike in CustomerLookupClick(): this lookup serves the
    // query page and must not reach the entry in q1.
    connect(sb2, &QToolButton::clicked, this, [this] {
        FormLookupTarget target(this);
        ShowLookup(52, target);
    });
    connect(query, &QToolButton::clicked, this, [this] { c2Click(); });
    connect(printReport, &QAction::triggered, this, [this] { PrintStatistics(); });
    connect(printPage, &QAction::triggered, this, [this] { LoginDialog::PrintForm(this); });
    connect(excel, &QAction::triggered, this, [this] { LoginDialog::ExportGrid(1, QStringLiteral("客户挂账欠款"), g2); });
    connect(web, &QAction::triggered, this, [this] { LoginDialog::ExportGrid(2, QStringLiteral("客户挂账欠款"), g2); });
    // The right is checked when the box is switched on; switching it off needs none.
    connect(cp1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            MainWindow::CheckDesignRight(cp1);
    });
    // currentChanged() also ticks this box while browsing, and the account combo must stay
    // disabled then, hence the test of the edit state.
    connect(c4, &QCheckBox::toggled, this, [this](bool on) {
        if (editState() != 0)
            e4->setEnabled(!on);
    });
    // An audit can be toggled for a stored entry that is on display. During an add the number in
    // q1 is still a proposal, so the click is ignored.
    connect(skpic1, &QToolButton::clicked, this, [this] {
        if (editState() == 0 && !m_shownNo.isEmpty())
            LoginDialog::ToggleAudit(m_shownNo, skpic1, b3);
    });
    // Scrolling and reopening both lead to currentChanged(). It may run several times for one row,
    // which costs little because the stamp is looked up again only for another number.
    connect(q1, &DataSet::afterScroll, this, [this] { currentChanged(); });
    connect(q1, &DataSet::afterOpen, this, [this] { currentChanged(); });
}

// The state is held by the session and would outlive the window, so it is reset here.
OnAccountScreen::~OnAccountScreen() { session().setEditState(kOnAccountForm, 0); }

int OnAccountScreen::editState() const { return session().editState(kOnAccountForm); }

// Spontaneous show events come from the window system, for instance on restoring a minimised
// window. Together with m_shown this makes FormShow() run once, so the combos are not bound again
// and an edit is not reset.
void OnAccountScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The edit state is cleared first, since currentChanged() would otherwise skip the rows opened
// below.
void OnAccountScreen::FormShow()
{
    DataModule *dm = DM();
    session().setEditState(kOnAccountForm, 0);
    try {
        // The lookup lists have to be open before the combos are bound to them.
        for (DataSet *l : {dm->Q_Bank, dm->Q_Employee, dm->Q_Loanout})
            dm->EnsureOpen(l);
        bindLookupCombo(ds1, e1, QStringLiteral("业务类别"), dm->Q_Loanout, QStringLiteral("科目编号"),
                        QStringLiteral("科目名称"));
        dm->BindKeyedCombo(ds1, e3, QStringLiteral("单位编号"), dm->customerList());
        bindLookupCombo(ds1, e4, QStringLiteral("业务账户"), dm->Q_Bank, QStringLiteral("账户编号"),
                        QStringLiteral("账户名称"));
        bindLookupCombo(ds1, e6, QStringLiteral("经手人员"), dm->Q_Employee, QStringLiteral("编号"), QStringLiteral("名字"));
        bindLineEdit(ds1, e2, QStringLiteral("单号"), true);
        bindLineEdit(ds1, e0, QStringLiteral("开单人员"), true);
        bindLineEdit(ds1, e7, QStringLiteral("备注"));
        bindDateEdit(ds1, e5, QStringLiteral("业务日期"));
        bindDateEdit(ds1, e10, QStringLiteral("收款期限"));
        dm->OfferCustomerNames(f1);
        // Leaves no customer preselected, so the first query is not narrowed by accident.
        f1->setCurrentIndex(-1);
        // With gOpenByNo set the list is not loaded here, which leaves q1 to openByNumber() and
        // its single entry.
        if (!session().gOpenByNo)
            openEntries(kOnAccountSelect + QStringLiteral(" where g.结算=0 ") + onAccountShopFilter() +
                        QStringLiteral(" order by g.编号"));
        dm->OpenSQL(q2, kOnAccountSelect + QStringLiteral(" where g.结算=0 ") + onAccountShopFilter() +
                            QStringLiteral(" order by g.业务日期 desc"));
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取客户挂账失败：") + e.message());
    }
    // Stands outside the try so that the buttons and inputs are put into the browsing state even
    // when reading failed.
    setEditing(false);
}

// Selects by number alone, without the settled and branch conditions of the normal list, so a
// settled entry can be shown too. Changing it still has to pass the checks in b4Click() and the
// book.
void OnAccountScreen::openByNumber(const QString &no)
{
    try {
        openEntries(kOnAccountSelect + QStringLiteral(" where g.单号=:a"), {{QStringLiteral("a"), no}});
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取客户挂账失败：") + e.message());
    }
}

// Forgetting the shown number first makes currentChanged() fetch the audit stamp again even if the
// same entry comes back. Ordered by 编号, the last row is the newest entry.
void OnAccountScreen::openEntries(const QString &sql, const DbParamList &params)
{
    m_shownNo.clear();
    DM()->OpenSQL(q1, sql, params);
    q1->last();
    // Called directly so that the amount and tick are set even if moving to the last row did not
    // scroll.
    currentChanged();
}

// Brings the parts not bound to q1 in line with its current row. It does nothing during an edit,
// because it would overwrite the amount and tick being entered.
void OnAccountScreen::currentChanged()
{
    if (editState() != 0)
        return;
    const bool any = q1->isOpen() && !q1->isEmpty();
    const QString no = any ? q1->value(QStringLiteral("单号")).toString() : QString();
    e8->setText(any ? formatNumber(q1->fieldByName(QStringLiteral("借出金额")).asMoney(), QStringLiteral("0.00")) : QString());
    // Account 0 is how the book stores an entry without an account, so the tick is derived from it
    // and survives a save and reload.
    c4->setChecked(any && q1->fieldByName(QStringLiteral("业务账户")).asInt() == 0);
    // The amount and tick above are refreshed even for the same number; the stamp lookup below is
    // what this test spares.
    if (no == m_shownNo)
        return;
    m_shownNo = no;
    MainWindow::ShowAuditStamp(skpic1, no);
}

// Switches the widgets only; the caller sets the session's edit state itself. b3 and b4 double as
// confirm and cancel during an edit, and their handlers tell the roles apart by that state, not by
// the caption.
void OnAccountScreen::setEditing(bool on)
{
    b3->setText(on ? QStringLiteral("确定") : QStringLiteral("新增"));
    b4->setText(on ? QStringLiteral("取消") : QStringLiteral("修改"));
    for (QToolButton *b : {b3, b4})
        b->setStyleSheet(on ? QStringLiteral("color: red;") : QString());
    // Moving to another row, deleting or printing is blocked during an edit, since q1 must stay on
    // the row being edited.
    for (QWidget *w : {static_cast<QWidget *>(b1), static_cast<QWidget *>(b2), static_cast<QWidget *>(b5),
                       static_cast<QWidget *>(b6), static_cast<QWidget *>(g1)})
        w->setEnabled(!on);
    for (QWidget *w : {static_cast<QWidget *>(e1), static_cast<QWidget *>(e3), static_cast<QWidget *>(e5),
                       static_cast<QWidget *>(e6), static_cast<QWidget *>(e7), static_cast<QWidget *>(e8),
                       static_cast<QWidget *>(e10), static_cast<QWidget *>(sb1), static_cast<QWidget *>(c4)})
        w->setEnabled(on);
    // Reads the tick, so c4 must already have its final value when this method is called;
    // b3Click() clears it first for that reason.
    e4->setEnabled(on && !c4->isChecked());
}

QString OnAccountScreen::nameOf(DataSet *lookup, const QString &key, const QVariant &id, const QString &field) const
{
    return lookup->lookupValue(key, id, field).toString();
}

// Two roles: during an edit it validates and saves, otherwise it starts a new entry. A refused
// input, a declined question or a failed save returns with the edit state unchanged, so the
// operator can correct the entry and confirm again.
void OnAccountScreen::b3Click()
{
    Session &s = session();
    if (editState() != 0) {
        OnAccountEntry e;
        if (!readEntry(e))
            return;
        if (const auto r = OnAccountBook::check(e)) {
            MainWindow::ShowInfo(r->message);
            // The box name comes from OnAccountBook::check() and equals the object name given to
            // the input in the constructor.
            if (QWidget *w = findChild<QWidget *>(r->box))
                w->setFocus();
            return;
        }
        // Read before the state is reset further down; both the question and the success message
        // depend on it.
        const bool adding = editState() == 1;
        if (MainWindow::AskDeclined(adding ? QStringLiteral("是否新增客户挂账单据!") : QStringLiteral("是否修改客户挂账单据!")))
            return;
        try {
            OnAccountBook book(DM()->main());
            if (adding)
                book.add(e);
            else
                book.change(e);
        } catch (const std::exception &ex) {
            // The book commits as its last step, so an exception from it means the entry was not
            // stored and the inputs may stay as they are.
            desktop().messages().error(QStringLiteral("温馨提示 "),
                                       QStringLiteral("客户挂账单据没有保存，数据没有改变：") + errorMessage(ex));
            return;
        }
        MainWindow::ShowInfo(adding ? QStringLiteral("客户挂账单据新增成功!") : QStringLiteral("客户挂账单据修改成功!"));
        // The book has already written the row, so the copy held in q1 is dropped rather than
        // applied a second time.
        q1->cancelUpdates();
        // Has to come before openEntries(), whose call of currentChanged() would return at once in
        // an edit state.
        s.setEditState(kOnAccountForm, 0);
        setEditing(false);
        try {
            openEntries(kOnAccountSelect + QStringLiteral(" where g.结算=0 ") + onAccountShopFilter() +
                        QStringLiteral(" order by g.编号"));
            // Uses the number in e because add() may have replaced the proposed one. For example,
            // if 4-7 was proposed but taken and 4-8 drawn, the cursor goes to 4-8.
            q1->locate(QStringLiteral("单号"), e.no);
        } catch (const DbError &) {
        }
        return;
    }
    if (!LoginDialog::HasRight(90))
        return;
    try {
        // A proposal for display; nothing is stored yet, and add() settles the number when saving.
        const QString no = NewDocumentNo(QStringLiteral("4"), QStringLiteral("财_客户挂账"), QStringLiteral("单号"));
        // Set before append() so that the scroll to the empty row does not run currentChanged().
        s.setEditState(kOnAccountForm, 1);
        q1->append();
        q1->setValue(QStringLiteral("单号"), no);
        q1->setValue(QStringLiteral("业务日期"), s.gToday);
        q1->setValue(QStringLiteral("输入日期"), s.gToday);
        // Stays 0 until an account is chosen. With the box 无账户挂账 unticked, check() then refuses
        // the entry and asks for one.
        q1->setValue(QStringLiteral("业务账户"), 0);
        q1->setValue(QStringLiteral("开单人员"), s.gOperatorName);
        // With 30 receivable days, an entry begun on 1 March falls due on 31 March. The operator
        // can still change the date.
        q1->setValue(QStringLiteral("收款期限"), s.gToday.addDays(s.gReceivableDays));
        q1->setValue(QStringLiteral("结算"), 0);
        q1->setValue(QStringLiteral("结算金额"), 0);
        q1->setValue(QStringLiteral("shopid"), s.gShopId);
    } catch (const std::exception &ex) {
        // Back to browsing, since the inputs have not been enabled yet and the screen would
        // otherwise refuse to close.
        s.setEditState(kOnAccountForm, 0);
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("不能新增单据：") + errorMessage(ex));
        return;
    }
    // Done by hand, as currentChanged() is idle during the edit and the values of the row shown
    // before would remain.
    e8->clear();
    c4->setChecked(false);
    setEditing(true);
    e1->setFocus();
}

// Collects the entry from the current row of q1 and from the two unbound inputs, amount and
// account tick. It returns false, with the message already shown, only for an amount that cannot
// be parsed.
bool OnAccountScreen::readEntry(OnAccountEntry &e)
{
    const QString text = e8->text().trimmed();
    // An empty box counts as zero and passes here; OnAccountBook::check() then refuses it with its
    // own message. Text such as "abc" yields no value and is refused below.
    const std::optional<Money> amount = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
    if (!amount) {
        MainWindow::ShowInfo(QStringLiteral("借出金额不是有效的数字,请重新输入!"));
        e8->setFocus();
        return false;
    }
    const auto field = [this](const char *name) { return q1->fieldByName(QString::fromUtf8(name)); };
    DataModule *dm = DM();
    e.no = field("单号").asString();
    e.bizDate = field("业务日期").asDate();
    e.kind = field("业务类别").asInt();
    // Looked up from the chosen number, because the joined name in the row belongs to the entry as
    // it was loaded. The book puts this name into the cash-flow row.
    e.kindName = nameOf(dm->Q_Loanout, QStringLiteral("科目编号"), e.kind, QStringLiteral("科目名称"));
    e.customerId = field("单位编号").asInt();
    e.customerName = dm->CustomerName(e.customerId);
    e.withoutAccount = c4->isChecked();
    // The tick wins over an account still held in the row, so ticking the box after choosing an
    // account saves the entry without one.
    e.account = e.withoutAccount ? 0 : field("业务账户").asInt();
    e.amount = amount->rounded(4);
    e.handlerId = field("经手人员").asInt();
    e.remark = field("备注").asString();
    e.dueDate = field("收款期限").asDate();
    // Used by add(); a change does not write the branch, so a modified entry keeps its own.
    e.shopId = session().gShopId;
    return true;
}

// Cancels a running edit, or starts modifying the current entry.
void OnAccountScreen::b4Click()
{
    if (editState() != 0) {
        // The edit state is still set while the row is rolled back, so scroll signals from q1 are
        // ignored until everything is restored.
        q1->cancel();
        q1->cancelUpdates();
        session().setEditState(kOnAccountForm, 0);
        setEditing(false);
        // Without this, the number would match the one already shown and the audit stamp would not
        // be fetched again.
        m_shownNo.clear();
        currentChanged();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    if (!LoginDialog::HasRight(91))
        return;
    // Early refusals, before the operator types anything; the first one that applies ends the
    // click. The book repeats the checks on the locked row when saving, as another desk may audit
    // or collect the entry in between.
    if (DM()->CheckOtherBranch(q1) || DM()->CheckAudited(m_shownNo) || DM()->CheckSettled(m_shownNo))
        return;
    // As with a new entry, the state is set before q1 enters its edit mode.
    session().setEditState(kOnAccountForm, 2);
    q1->edit();
    setEditing(true);
    e1->setFocus();
}

// Works on m_shownNo, the number currentChanged() last displayed. The checks run before the
// question, so a refused entry is not asked about.
void OnAccountScreen::b5Click()
{
    if (editState() != 0 || MainWindow::CheckEmpty(q1))
        return;
    if (!LoginDialog::HasRight(92))
        return;
    if (DM()->CheckOtherBranch(q1) || DM()->CheckAudited(m_shownNo) || DM()->CheckSettled(m_shownNo))
        return;
    if (!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否删除客户挂账单据!")))
        return;
    try {
        // remove() locks the entry and checks it again; a refusal arrives as an exception and its
        // text is shown to the operator.
        OnAccountBook(DM()->main()).remove(m_shownNo);
    } catch (const std::exception &ex) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("单据没有删除，数据没有改变：") + errorMessage(ex));
        return;
    }
    MainWindow::ShowDeleted();
    // Remembered before the refresh so the cursor stays in place: after deleting row 3 of 5, it
    // stands on what was row 4.
    const int at = q1->recNo();
    m_shownNo.clear();
    q1->refresh();
    q1->setRecNo(at);
    currentChanged();
}

void OnAccountScreen::b6Click()
{
    // Not during an edit, because the inputs may then differ from the stored entry. The main
    // window does the printing, so there must be one.
    if (editState() != 0 || !Mainfrm() || MainWindow::CheckEmpty(q1))
        return;
    if (!LoginDialog::HasRight(93))
        return;
    Mainfrm()->printTemplate(QStringLiteral("挂账存档凭证"), {{q1, QStringLiteral("挂账资料")}},
                             {{QStringLiteral("挂账类别"), e1->currentText()},
                              {QStringLiteral("挂账单位"), shownText(e3)},
                              {QStringLiteral("经手人"), e6->currentText()}},
                             cp1->isChecked());
}

// Serves the collect buttons of both pages by triggering the main window's menu entry, so
// collecting runs the same way as from the menu.
void OnAccountScreen::RzToolButton2Click()
{
    if (Mainfrm())
        Mainfrm()->menuClick(QStringLiteral("k4_1"));
}

// Fills the second grid from the name text, the chosen radio button and the branch filter, then
// adds up the three totals from the rows found.
void OnAccountScreen::c2Click()
{
    // Stays empty for 全部选取, which adds no condition. The other texts begin with "and" because they
    // follow the where clause.
    QString status;
    if (r2->isChecked())
        status = QStringLiteral(" and g.结算=0 ");
    else if (r1->isChecked())
        status = QStringLiteral(" and g.结算<>0 ");
    try {
        // The subquery matches the customers by name, so an entry whose customer number is not in
        // Quenda_客户资料 is not found, although the left join would show it. The name goes in as a
        // parameter, with ! as the escape character of the pattern.
        DM()->OpenSQL(q2,
                      kOnAccountSelect +
                          QStringLiteral(" where g.单位编号 in (select 编号 from Quenda_客户资料 where 名称 like :a escape '!') ") +
                          status + onAccountShopFilter() + QStringLiteral(" order by g.业务日期 desc"),
                      {{QStringLiteral("a"), containsPattern(f1->currentText().trimmed())}});
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + e.message());
        // Leaves before the sums, so the total labels keep their former text after a failed query.
        return;
    }
    Money lent, received;
    // The field positions are looked up once, before the loop, rather than for each row.
    const int a = q2->fieldIndex(QStringLiteral("借出金额")), b = q2->fieldIndex(QStringLiteral("结算金额"));
    for (int r = 0; r < q2->recordCount(); ++r) {
        lent += Money::fromVariant(q2->valueAt(r, a));
        received += Money::fromVariant(q2->valueAt(r, b));
    }
    const QString mask = QStringLiteral(",0.00;-,0.00");
    // Rows of 500 and 300 lent with 200 and 0 collected give 800 lent, 200 received and 600 open.
    m1->setText(formatNumber(lent, mask));
    m2->setText(formatNumber(received, mask));
    m3->setText(formatNumber(lent - received, mask));
}

// Passes the rows of the second grid and the texts on the page to the report. The totals come from
// the labels, not from a new sum, so paper and screen show the same figures.
void OnAccountScreen::PrintStatistics()
{
    if (!Mainfrm() || MainWindow::CheckEmpty(q2))
        return;
    const QString condition = r1->isChecked() ? QStringLiteral("已结算")
                              : r2->isChecked() ? QStringLiteral("未结算")
                                                : QStringLiteral("全部单据");
    Mainfrm()->printTemplate(QStringLiteral("客户挂账明细报表"), {{q2, QStringLiteral("客户挂账明细")}},
                             {{QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("客户挂账明细")},
                              {QStringLiteral("查询条件"), condition},
                              {QStringLiteral("查询内容"), f1->currentText()},
                              {QStringLiteral("借出款项"), m1->text()},
                              {QStringLiteral("已收款项"), m2->text()},
                              {QStringLiteral("未收款项"), m3->text()}},
                             false);
}

// Ignored while browsing, because the chosen customer is meant for the entry being edited. q1 is
// registered with the target under its name so that the lookup can reach it.
void OnAccountScreen::CustomerLookupClick()
{
    if (editState() == 0)
        return;
    FormLookupTarget target(this);
    target.addDataSet(QStringLiteral("q1"), q1);
    ShowLookup(32, target);
}

// An unfinished edit keeps the window open until it is confirmed or cancelled. The close buttons
// end up here too, and since the widget is deleted on close, accepting the event would discard the
// entry.
void OnAccountScreen::closeEvent(QCloseEvent *e)
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace tavk

#include "moc_on_account_screen.cpp"
