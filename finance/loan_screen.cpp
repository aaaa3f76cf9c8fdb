/*
 * Runs the loan dialog: one sheet for money lent, one for money borrowed, a statistics page and a
 * list of settlements. Both sheets share the same handlers, which take the Sheet they work on.
 * queryClick fills the sheet's dataset, and scrolling in it makes showCurrent copy the row into
 * the boxes, until an edit sets editState to 1 (new) or 2 (change). Confirming gathers the boxes
 * into a LoanInput for LoanBook, and endEditing then returns to browsing and reads the list again.
 * The session's gFormMode and payment amounts are shared with other dialogs, so they are set
 * before those are called and the mode is put back afterwards.
 */
#include "finance/loan_screen.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/dialogs/payment_dialog.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "finance/loan_book.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const char *const kLoanInfoTitle = "操作提示!";

// Needed for texts picked at run time with a conditional: QStringLiteral takes a literal, not a
// const char pointer.
QString loanText(const char *t) { return QString::fromUtf8(t); }

// The parent widget owns the button, so callers keep plain pointers and delete nothing.
QToolButton *loanButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(52);
    return b;
}

// W needs a constructor that takes just the parent. As with the buttons, the parent owns the
// result.
template <class W> W *loanBox(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// A null id clears the box, and so does an id that is not listed, because findData then returns
// -1. A loan handled by someone who has since left therefore shows an empty handler box:
// fillChoices lists staff with 离职=0.
void selectLoanChoice(QComboBox *box, const QVariant &id) { box->setCurrentIndex(id.isNull() ? -1 : box->findData(id.toInt())); }

// The way back from selectLoanChoice: nothing chosen becomes 0, the value checkLoan reads as
// missing.
int loanChoice(QComboBox *box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); }

// The positions carry meaning: 0 settled, 1 open, 2 all. stateCondition and both query methods
// test the index, so reordering the texts would change the filters. The box starts on open loans.
QComboBox *loanStateBox(QWidget *parent, const QString &name)
{
    auto *c = loanBox<QComboBox>(parent, name);
    c->addItems({QStringLiteral("已结算"), QStringLiteral("未结算"), QStringLiteral("全部单据")});
    c->setCurrentIndex(1);
    return c;
}

void loanError(const QString &what, const std::exception &e)
{
    desktop().messages().error(QStringLiteral("温馨提示 "), what + errorMessage(e));
}

}  // namespace

LoanScreen::LoanScreen(QWidget *parent) : FirstShow<QDialog>(parent)
{
    // Qt frees the dialog once it has closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("借贷业务开单"));
    tabs = named<QTabWidget>(this, "PageControl1");
    buildSheet(m_lent, true);
    buildSheet(m_borrowed, false);
    // The order of the four tabs is fixed by FormShow, which tells them apart by index 0 to 3 when
    // it decides what to read.
    tabs->addTab(m_lent.widget, QStringLiteral("借出开单"));
    tabs->addTab(m_borrowed.widget, QStringLiteral("借入开单"));
    tabs->addTab(buildStatistics(), QStringLiteral("业务统计"));
    tabs->addTab(buildSettlements(), QStringLiteral("已收已付查询/操作"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(tabs);
    resize(960, 640);
}

LoanScreen::~LoanScreen() = default;

// Builds either sheet; lent picks the captions, the amount column and the prefix of the widget
// names. The connections at the end capture s by reference, so the Sheet passed in must live as
// long as the dialog, as the two members do.
void LoanScreen::buildSheet(Sheet &s, bool lent)
{
    s.lent = lent;
    // The lookup dialog writes the lent sheet's q1 and the borrowed sheet's
    // q2, and moves the focus to e4 or a4 (the account box).
    const QString p = lent ? QStringLiteral("e") : QStringLiteral("a");
    s.widget = new QWidget(this);
    s.widget->setObjectName(lent ? QStringLiteral("ts1") : QStringLiteral("ts2"));
    auto *bar = new QWidget(s.widget);
    bar->setObjectName(p + QStringLiteral("Bar"));
    s.bPrior = loanButton(bar, p + QStringLiteral("b1"), QStringLiteral("前单"));
    s.bNext = loanButton(bar, p + QStringLiteral("b2"), QStringLiteral("后单"));
    s.bAdd = loanButton(bar, p + QStringLiteral("b3"), QStringLiteral("新增"));
    s.bModify = loanButton(bar, p + QStringLiteral("b4"), QStringLiteral("修改"));
    s.bDelete = loanButton(bar, p + QStringLiteral("b5"), QStringLiteral("删除"));
    s.bPay = loanButton(bar, p + QStringLiteral("b6"), lent ? QStringLiteral("收款") : QStringLiteral("还款"));
    s.bPrint = loanButton(bar, p + QStringLiteral("b7"), QStringLiteral("打印"));
    s.bExit = loanButton(bar, p + QStringLiteral("b8"), QStringLiteral("退出"));
    s.design = loanBox<QCheckBox>(bar, p + QStringLiteral("c1"));
    s.design->setText(QStringLiteral("打印设计"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {s.bPrior, s.bNext, s.bAdd, s.bModify, s.bDelete, s.bPay, s.bPrint, s.bExit})
        barRow->addWidget(b);
    barRow->addWidget(s.design);
    barRow->addStretch();

    auto *form = new QWidget(s.widget);
    s.subject = loanBox<QComboBox>(form, p + QStringLiteral("1"));
    s.contact = loanBox<QLineEdit>(form, p + QStringLiteral("2"));
    // The contact is chosen through the lookup and not typed, which keeps the name shown in step
    // with the contact id held in the dataset row.
    s.contact->setReadOnly(true);
    s.bContact = loanButton(form, p + QStringLiteral("b9"), QStringLiteral("…"));
    s.bContact->setMinimumWidth(24);
    s.date = namedDate(form, (p + QStringLiteral("3")).toLatin1().constData());
    s.account = loanBox<QComboBox>(form, p + QStringLiteral("4"));
    s.handler = loanBox<QComboBox>(form, p + QStringLiteral("5"));
    s.no = loanBox<QLineEdit>(form, p + QStringLiteral("6"));
    s.no->setReadOnly(true);
    s.maker = loanBox<QLineEdit>(form, p + QStringLiteral("7"));
    s.maker->setReadOnly(true);
    s.amount = loanBox<QLineEdit>(form, p + QStringLiteral("8"));
    s.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    s.remark = loanBox<QLineEdit>(form, p + QStringLiteral("9"));
    // Matches the cut to 40 characters in LoanBook::save, so a remark typed here is stored whole.
    s.remark->setMaxLength(40);
    s.balance = loanBox<QLineEdit>(form, p + QStringLiteral("10"));
    s.balance->setReadOnly(true);
    s.balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QComboBox *c : {s.subject, s.account, s.handler})
        c->setMinimumWidth(150);
    s.stamp = loanButton(form, p + QStringLiteral("skpic"), QString());
    s.stamp->setIconSize(QSize(64, 40));
    s.stamp->setAutoRaise(true);
    auto *grid = new QGridLayout(form);
    layOutForm(grid, form,
               {{{lent ? QStringLiteral("借出类别:") : QStringLiteral("借入类别:"), s.subject},
                 {lent ? QStringLiteral("借款单位:") : QStringLiteral("贷方单位:"), s.contact, s.bContact}},
                {{lent ? QStringLiteral("借出账号:") : QStringLiteral("款项去向:"), s.account},
                 {lent ? QStringLiteral("借出日期:") : QStringLiteral("借入日期:"), s.date}},
                {{QStringLiteral("经手人员:"), s.handler}, {lent ? QStringLiteral("借出单号:") : QStringLiteral("借入单号:"), s.no}},
                {{QStringLiteral("制 单 人:"), s.maker}, {lent ? QStringLiteral("借出金额:") : QStringLiteral("借入金额:"), s.amount}},
                {{QStringLiteral("备注(M):"), s.remark}, {QStringLiteral("结余金额:"), s.balance}}});
    grid->addWidget(s.stamp, 0, 6, 3, 1);

    auto *search = new QWidget(s.widget);
    s.state = loanStateBox(search, p + QStringLiteral("s1"));
    s.name = loanBox<QLineEdit>(search, p + QStringLiteral("s2"));
    s.bQuery = loanButton(search, p + QStringLiteral("s3"), QStringLiteral("查询"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(s.state);
    searchRow->addWidget(new QLabel(QStringLiteral("单位名称"), search));
    searchRow->addWidget(s.name, 1);
    searchRow->addWidget(s.bQuery);

    s.q = new DataSet(this);
    s.q->setObjectName(lent ? QStringLiteral("q1") : QStringLiteral("q2"));
    // The row being entered is held here (the lookup writes the contact
    // into it) and never posted: LoanBook writes the loan.
    s.q->setMode(DataSet::Batch);
    s.q->setUpdateTable(QStringLiteral("财_借贷业务"));
    s.q->setCounterField(QStringLiteral("编号"));
    s.grid = new DataGrid(s.widget);
    s.grid->setObjectName(p + QStringLiteral("g1"));
    s.grid->setDataSet(s.q);
    // The grid finds its columns by field name. 结余金额 comes from the select in queryClick, so
    // another query feeding this grid has to supply it under that name.
    s.grid->setColumns({GridColumn::text(QStringLiteral("单号"), 130), GridColumn::text(QStringLiteral("单位名称"), 160),
                        GridColumn::text(QStringLiteral("业务日期"), 90),
                        GridColumn::number(lent ? QStringLiteral("借出金额") : QStringLiteral("借入金额"), QStringLiteral("0.00"), 100,
                                           FooterKind::Sum),
                        GridColumn::number(QStringLiteral("结算金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                        GridColumn::number(QStringLiteral("结余金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                        GridColumn::checkBox(QStringLiteral("结算")), GridColumn::text(QStringLiteral("备注"), 160)});
    s.grid->setReadOnly(true);

    auto *v = new QVBoxLayout(s.widget);
    v->addWidget(bar);
    v->addWidget(form);
    v->addWidget(search);
    v->addWidget(s.grid, 1);

    connect(s.bAdd, &QToolButton::clicked, this, [this, &s] { addClick(s); });
    connect(s.bModify, &QToolButton::clicked, this, [this, &s] { modifyClick(s); });
    connect(s.bDelete, &QToolButton::clicked, this, [this, &s] { deleteClick(s); });
    connect(s.bPay, &QToolButton::clicked, this, [this, &s] { payClick(s); });
    connect(s.bPrint, &QToolButton::clicked, this, [this, &s] { printClick(s); });
    connect(s.bQuery, &QToolButton::clicked, this, [this, &s] { queryClick(s); });
    connect(s.bContact, &QToolButton::clicked, this, [this, &s] { contactClick(s); });
    connect(s.bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(s.bPrior, &QToolButton::clicked, this, [&s] { MainWindow::PriorRecord(s.q); });
    connect(s.bNext, &QToolButton::clicked, this, [&s] { MainWindow::NextRecord(s.q); });
    connect(s.design, &QCheckBox::toggled, this, [&s] { MainWindow::CheckDesignRight(s.design); });
    // While a loan is being entered, a scroll must not copy a stored row over what the operator
    // has typed. append() runs before editState is set, so a scroll it causes still gets through;
    // addClick fills the boxes afterwards.
    connect(s.q, &DataSet::afterScroll, this, [this, &s] {
        if (s.editState == 0)
            showCurrent(s);
    });
    // The lookup writes the chosen contact into the row being entered.
    connect(s.q, &DataSet::fieldChanged, this, [&s](const QString &field) {
        if (field.compare(QStringLiteral("单位名称"), Qt::CaseInsensitive) == 0)
            s.contact->setText(s.q->value(QStringLiteral("单位名称")).toString());
    });
    // During an addition the number box holds a mere proposal that no saved loan stands behind, so
    // the stamp reacts only while browsing and with a number on show.
    connect(s.stamp, &QToolButton::clicked, this, [&s] {
        if (!s.no->text().isEmpty() && s.editState == 0)
            LoginDialog::ToggleAudit(s.no->text(), s.stamp, s.bAdd);
    });
}

// Builds the page that lists both kinds of loan in one grid, with the totals beneath it. The
// widget returned becomes the third tab.
QWidget *LoanScreen::buildStatistics()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("ts3"));
    auto *bar = new QWidget(w);
    statsState = loanStateBox(bar, QStringLiteral("m1"));
    statsName = loanBox<QLineEdit>(bar, QStringLiteral("m2"));
    statsQuery = loanButton(bar, QStringLiteral("m3"), QStringLiteral("查询"));
    statsPrint = loanButton(bar, QStringLiteral("m4"), QStringLiteral("打印"));
    statsDesign = loanBox<QCheckBox>(bar, QStringLiteral("m5"));
    statsDesign->setText(QStringLiteral("打印设计"));
    auto *menu = new QMenu(statsPrint);
    QAction *report = menu->addAction(QStringLiteral("打印统计报表"));
    QAction *page = menu->addAction(QStringLiteral("打印页面报表"));
    QAction *excel = menu->addAction(QStringLiteral("导出Excel数据"));
    QAction *web = menu->addAction(QStringLiteral("导出WEB页面"));
    statsPrint->setMenu(menu);
    // A press opens the menu at once, so the button itself has no clicked handler; the four menu
    // actions do the work.
    statsPrint->setPopupMode(QToolButton::InstantPopup);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(statsState);
    row->addWidget(new QLabel(QStringLiteral("单位名称"), bar));
    row->addWidget(statsName, 1);
    row->addWidget(statsQuery);
    row->addWidget(statsPrint);
    row->addWidget(statsDesign);

    q3 = new DataSet(this);
    q3->setObjectName(QStringLiteral("q3"));
    g3 = new DataGrid(w);
    g3->setObjectName(QStringLiteral("g3"));
    g3->setDataSet(q3);
    // Here 结余金额 is signed, positive for money lent and negative for money borrowed, so its footer
    // sum is the net position. On the two sheets the same heading shows an unsigned amount less
    // what is settled.
    g3->setColumns({GridColumn::text(QStringLiteral("单号"), 130), GridColumn::text(QStringLiteral("单位名称"), 160),
                    GridColumn::text(QStringLiteral("业务日期"), 90),
                    GridColumn::number(QStringLiteral("借出金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("借入金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("结算金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("结余金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                    GridColumn::checkBox(QStringLiteral("结算"))});
    g3->setReadOnly(true);
    g3->setGroupPanelVisible(true);
    g3->setGroupPanelHint(session().gGroupPanelHint);

    auto *totals = new QWidget(w);
    // statsQueryClick writes these three labels and statsPrintReport reads their text back for the
    // printed report.
    lentOpen = loanBox<QLabel>(totals, QStringLiteral("l1"));
    borrowedOpen = loanBox<QLabel>(totals, QStringLiteral("l2"));
    difference = loanBox<QLabel>(totals, QStringLiteral("l3"));
    auto *tl = new QHBoxLayout(totals);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new QLabel(QStringLiteral("借出未收款项："), totals));
    tl->addWidget(lentOpen);
    tl->addWidget(new QLabel(QStringLiteral("借入未还款项："), totals));
    tl->addWidget(borrowedOpen);
    tl->addWidget(new QLabel(QStringLiteral("借贷差额："), totals));
    tl->addWidget(difference);
    tl->addStretch();

    auto *v = new QVBoxLayout(w);
    v->addWidget(bar);
    v->addWidget(g3, 1);
    v->addWidget(totals);

    connect(statsQuery, &QToolButton::clicked, this, &LoanScreen::statsQueryClick);
    connect(report, &QAction::triggered, this, &LoanScreen::statsPrintReport);
    connect(page, &QAction::triggered, this, [this] { LoginDialog::PrintGrid(g3); });
    // The two exports differ in the first argument, 1 for Excel and 2 for the WEB page, and work
    // on the rows last read into the grid.
    connect(excel, &QAction::triggered, this, [this] { LoginDialog::ExportGrid(1, QStringLiteral("外部借贷查询"), g3); });
    connect(web, &QAction::triggered, this, [this] { LoginDialog::ExportGrid(2, QStringLiteral("外部借贷查询"), g3); });
    connect(statsDesign, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(statsDesign); });
    return w;
}

// Builds the settlement list. It is filled when its tab is shown or its query button is pressed,
// not when the dialog opens.
QWidget *LoanScreen::buildSettlements()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("ts4"));
    auto *bar = new QWidget(w);
    settleName = loanBox<QLineEdit>(bar, QStringLiteral("n1"));
    settleQuery = loanButton(bar, QStringLiteral("n2"), QStringLiteral("查询"));
    settlePrior = loanButton(bar, QStringLiteral("n3"), QStringLiteral("前单"));
    settleNext = loanButton(bar, QStringLiteral("n4"), QStringLiteral("后单"));
    settleAudit = loanButton(bar, QStringLiteral("n5"), QStringLiteral("审核结算单据"));
    settleDelete = loanButton(bar, QStringLiteral("n6"), QStringLiteral("删除"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("借贷单位"), bar));
    row->addWidget(settleName, 1);
    for (QToolButton *b : {settleQuery, settlePrior, settleNext, settleAudit, settleDelete})
        row->addWidget(b);

    q4 = new DataSet(this);
    q4->setObjectName(QStringLiteral("q4"));
    g4 = new DataGrid(w);
    g4->setObjectName(QStringLiteral("g4"));
    g4->setDataSet(q4);
    g4->setColumns({GridColumn::text(QStringLiteral("结算单号"), 130), GridColumn::text(QStringLiteral("借贷单号"), 130),
                    GridColumn::text(QStringLiteral("借贷单位"), 160), GridColumn::text(QStringLiteral("结算日期"), 90),
                    GridColumn::text(QStringLiteral("结算方式"), 60),
                    GridColumn::number(QStringLiteral("结算金额"), QStringLiteral("0.00"), 100, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("账户名称"), 100), GridColumn::text(QStringLiteral("结算员工"), 80)});
    g4->setReadOnly(true);
    auto *v = new QVBoxLayout(w);
    v->addWidget(bar);
    v->addWidget(g4, 1);

    connect(settleQuery, &QToolButton::clicked, this, &LoanScreen::settleQueryClick);
    connect(settlePrior, &QToolButton::clicked, this, [this] { MainWindow::PriorRecord(q4); });
    connect(settleNext, &QToolButton::clicked, this, [this] { MainWindow::NextRecord(q4); });
    connect(settleAudit, &QToolButton::clicked, this, &LoanScreen::settleAuditClick);
    connect(settleDelete, &QToolButton::clicked, this, &LoanScreen::settleDeleteClick);
    // Caption and state of the audit button belong to the current settlement, so they are worked
    // out again after a move, whether by mouse or by the 前单 and 后单 buttons.
    connect(q4, &DataSet::afterScroll, this, &LoanScreen::showSettlementAudit);
    return w;
}

// Choice boxes come first and queries second: showCurrent selects by id, and an id finds nothing
// in a box that is still empty.
void LoanScreen::FormShow()
{
    try {
        // Closing first makes EnsureOpen open the two shared datasets anew instead of finding them
        // open from earlier use.
        for (DataSet *q : {DM()->Q_Loanout, DM()->Q_Loanin}) {
            q->close();
            DM()->EnsureOpen(q);
        }
        fillChoices(m_lent);
        fillChoices(m_borrowed);
    } catch (const std::exception &e) {
        loanError(QStringLiteral("读取资料失败："), e);
    }
    // Runs even when the reads above failed, so the buttons and boxes still reach their browsing
    // state.
    for (Sheet *s : {&m_lent, &m_borrowed}) {
        setEditing(*s, false);
        queryClick(*s);
    }
    statsQueryClick();
    // Showing a tab reads its list again, which is how changes made on another tab become visible.
    // A sheet with an edit in progress is skipped, since queryClick would merely answer with the
    // save-first message. The settlement query starts from where 1=1 so that the shop filter,
    // which begins with "and", has a condition to follow.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0 && m_lent.editState == 0)
            queryClick(m_lent);
        else if (i == 1 && m_borrowed.editState == 0)
            queryClick(m_borrowed);
        else if (i == 2)
            statsQueryClick();
        else if (i == 3)
            openSettlements(QStringLiteral("select * from 借贷结算视图 where 1=1") + session().gShopAndFilter +
                                QStringLiteral(" order by 结算日期 desc limit 500"),
                            {});
    });
    // The dialog opens on the statistics page. This comes after the connection, so changing to the
    // tab also passes through the handler.
    tabs->setCurrentIndex(2);
}

// Stores each record's id as item data beside its visible name; selectLoanChoice and loanChoice
// depend on that id being an int.
void LoanScreen::fillChoices(Sheet &s)
{
    Db &db = DM()->main();
    // Lent loans offer the accounts directly under 11001, borrowed ones those under 21501. The
    // select runs before the box is cleared, so a failing read leaves the old choices in place.
    const DbRows subjects = db.select(s.lent ? QStringLiteral("select 科目编号,科目名称 from 财_会计科目 where 所属科目=11001 order by 科目编号")
                                             : QStringLiteral("select 科目编号,科目名称 from 财_会计科目 where 所属科目=21501 order by 科目编号"));
    s.subject->clear();
    for (int i = 0; i < subjects.size(); ++i)
        s.subject->addItem(subjects.value(i, QStringLiteral("科目名称")).toString(), subjects.value(i, QStringLiteral("科目编号")).toInt());
    // Accounts are limited to the session's shop, whereas the staff list below spans the shops and
    // is merely sorted by them.
    const DbRows banks = db.select(QStringLiteral("select 账户编号,账户名称 from 财_账户 where shopid=:a order by 账户编号"),
                                   {{QStringLiteral("a"), session().gShopId}});
    s.account->clear();
    for (int i = 0; i < banks.size(); ++i)
        s.account->addItem(banks.value(i, QStringLiteral("账户名称")).toString(), banks.value(i, QStringLiteral("账户编号")).toInt());
    const DbRows staff = db.select(QStringLiteral("select 编号,名字 from 雇员资料 where 离职=0 order by shopid,名字"));
    s.handler->clear();
    for (int i = 0; i < staff.size(); ++i)
        s.handler->addItem(staff.value(i, QStringLiteral("名字")).toString(), staff.value(i, QStringLiteral("编号")).toInt());
}

// Returns a piece of SQL that begins with "and", so the caller must already have a where with one
// condition. The shop filter is part of all three results. The default branch serves index 1 and
// also a box with nothing selected.
QString LoanScreen::stateCondition(QComboBox *state) const
{
    switch (state->currentIndex()) {
    case 0: return QStringLiteral(" and 结算<>0 ") + session().gShopAndFilter;
    case 2: return session().gShopAndFilter;
    default: return QStringLiteral(" and 结算=0 ") + session().gShopAndFilter;
    }
}

void LoanScreen::queryClick(Sheet &s)
{
    // Reading the list again would throw away the row being entered, so the query is refused until
    // the edit is saved or cancelled.
    if (s.editState != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const QString name = s.name->text().trimmed();
    // All loans with no name would read the whole history, so this one combination is refused.
    // With settled or open chosen, an empty name is allowed and matches on the state alone.
    if (s.state->currentIndex() == 2 && name.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("全部查询请输入查询条件~!"));
        return;
    }
    const QString amount = s.lent ? QStringLiteral("借出金额") : QStringLiteral("借入金额");
    try {
        // The amount column comes from a fixed pair of literals and the typed name is bound as :t;
        // the escape character '!' has to agree with the one containsPattern uses. Missing amounts
        // count as 0, so 1000 lent with no settled amount gives a balance of 1000.
        DM()->OpenSQL(s.q,
                      QStringLiteral("select *, round(coalesce(") + amount +
                          QStringLiteral(",0)-coalesce(结算金额,0),4) as 结余金额 from 财_借贷业务 where 借贷类别") +
                          (s.lent ? QStringLiteral("<>0 ") : QStringLiteral("=0 ")) + stateCondition(s.state) +
                          QStringLiteral(" and 单位名称 like :t escape '!' order by 编号"),
                      {{QStringLiteral("t"), containsPattern(name)}});
        // Rows are ordered by 编号, so the newest loan becomes the current one.
        s.q->last();
    } catch (const std::exception &e) {
        loanError(QStringLiteral("读取借贷单据失败："), e);
    }
    // Called after a failure too; showCurrent copes with a closed or empty dataset by blanking the
    // boxes.
    showCurrent(s);
}

// Copies the current row into the boxes. With no row, the lambda hands out null values, which
// empty the texts and deselect the choices, and the date falls back on the session's day.
void LoanScreen::showCurrent(Sheet &s)
{
    const bool any = s.q->isOpen() && !s.q->isEmpty();
    auto v = [&](const char *f) { return any ? s.q->value(QString::fromUtf8(f)) : QVariant(); };
    selectLoanChoice(s.subject, v("业务类别"));
    s.contact->setText(v("单位名称").toString());
    selectLoanChoice(s.account, v("业务账户"));
    s.date->setDate(any ? s.q->fieldByName(QStringLiteral("业务日期")).asDate() : session().gToday);
    selectLoanChoice(s.handler, v("经手人员"));
    s.no->setText(v("单号").toString());
    s.maker->setText(v("开单人员").toString());
    const Money amount = Money::fromVariant(v(s.lent ? "借出金额" : "借入金额"));
    s.amount->setText(any ? amount.toString(2) : QString());
    s.remark->setText(v("备注").toString());
    // Worked out here from the two stored amounts: 1000.00 with 250.50 settled shows 749.50.
    s.balance->setText(any ? (amount - Money::fromVariant(v("结算金额"))).toString(2) : QString());
    // Comes after the number box is filled, because the stamp is looked up by the text in it.
    MainWindow::ShowAuditStamp(s.stamp, s.no->text());
}

// Switches the widgets and the session's mode, but not editState, which the callers set themselves
// before calling.
void LoanScreen::setEditing(Sheet &s, bool on)
{
    // 0 stands for editing and 1 for browsing. It is set before SetEditButtons4, which is handed
    // the buttons but not the mode.
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons4(s.bAdd, s.bModify, s.bDelete, s.bPrint, s.bPrior, s.bNext);
    // The casts give the list a single element type; without them the range-for could not deduce
    // one from the different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(s.subject), static_cast<QWidget *>(s.bContact), static_cast<QWidget *>(s.account),
                       static_cast<QWidget *>(s.date), static_cast<QWidget *>(s.handler), static_cast<QWidget *>(s.amount),
                       static_cast<QWidget *>(s.remark)})
        w->setEnabled(on);
    // With the grid disabled the current row cannot be changed under an edit, and payment waits
    // because it works on saved amounts.
    s.grid->setEnabled(!on);
    s.bPay->setEnabled(!on);
}

// Returns true when the caller must stop. This is an early look without a lock, made before the
// operator starts work; LoanBook repeats the test with the loan row held when the change is
// written.
bool LoanScreen::settledRefusal(const QString &no)
{
    try {
        if (DM()->main()
                .select(QStringLiteral("select 结算单号 from 财_借贷结算表 where 借贷单号=:a limit 1"), {{QStringLiteral("a"), no}})
                .isEmpty())
            return false;
    } catch (const std::exception &e) {
        loanError(QStringLiteral("读取结算记录失败："), e);
        // A failed read also counts as a refusal, so no edit or deletion starts on a loan whose
        // settlements are unknown.
        return true;
    }
    MainWindow::ShowInfo(LoanBook::settledText());
    return true;
}

// One button with two roles. While browsing it opens a blank loan and returns; while editState is
// 1 or 2 it confirms the entry through check, question, save and return to browsing.
void LoanScreen::addClick(Sheet &s)
{
    if (s.editState == 0) {
        if (!LoginDialog::HasRight(95))
            return;
        try {
            s.q->append();
            s.q->fieldByName(QStringLiteral("借贷类别")).setValue(s.lent ? 1 : 0);
            // The number shown is a proposal; the save draws the one it keeps.
            s.q->fieldByName(QStringLiteral("单号")).setValue(MainWindow::NewDocumentNo(
                s.lent ? QStringLiteral("C") : QStringLiteral("R"), QStringLiteral("财_借贷业务"), QStringLiteral("单号")));
        } catch (const std::exception &e) {
            loanError(QStringLiteral("新增失败："), e);
            return;
        }
        // From here on scrolling no longer refreshes the boxes, so the values set below stay until
        // the operator changes them.
        s.editState = 1;
        setEditing(s, true);
        s.no->setText(s.q->value(QStringLiteral("单号")).toString());
        s.maker->setText(session().gOperatorName);
        s.date->setDate(session().gToday);
        // The preset works if 1100101 is among the listed subjects; otherwise the box stays empty.
        // Having a preset is also why a lent loan starts with the focus on the contact button and
        // a borrowed one on the category.
        if (s.lent)
            selectLoanChoice(s.subject, 1100101);
        else
            s.subject->setCurrentIndex(-1);
        s.contact->clear();
        s.account->setCurrentIndex(-1);
        s.handler->setCurrentIndex(-1);
        s.amount->clear();
        s.remark->clear();
        s.balance->clear();
        MainWindow::ShowAuditStamp(s.stamp, QString());
        (s.lent ? static_cast<QWidget *>(s.bContact) : static_cast<QWidget *>(s.subject))->setFocus();
        return;
    }
    LoanInput l;
    // Passing the proposed number of a new loan would send save into its update branch, looking
    // for a loan that was not stored yet.
    l.no = s.editState == 2 ? s.no->text() : QString();
    l.lent = s.lent;
    l.subject = loanChoice(s.subject);
    // Id and name are taken from the dataset row because the lookup writes both there, while the
    // box shows just the name.
    l.contactId = s.q->value(QStringLiteral("单位编号")).toInt();
    l.contactName = s.q->value(QStringLiteral("单位名称")).toString();
    l.account = loanChoice(s.account);
    l.date = s.date->date();
    l.handlerId = loanChoice(s.handler);
    l.amountText = s.amount->text();
    l.remark = s.remark->text();
    // Checked before the question, so the operator is not asked to confirm an incomplete loan.
    // save runs the same check again.
    const LoanCheck c = checkLoan(l);
    if (!c.message.isEmpty()) {
        MainWindow::ShowInfo(c.message);
        // Turns the box name from checkLoan into a widget. A contact refusal goes to the lookup
        // button, since its text box is read-only; "subject" is what remains for the last branch.
        QWidget *focus = c.box == QLatin1String("contact")   ? static_cast<QWidget *>(s.bContact)
                         : c.box == QLatin1String("account") ? static_cast<QWidget *>(s.account)
                         : c.box == QLatin1String("date")    ? static_cast<QWidget *>(s.date)
                         : c.box == QLatin1String("handler") ? static_cast<QWidget *>(s.handler)
                         : c.box == QLatin1String("amount")  ? static_cast<QWidget *>(s.amount)
                                                             : static_cast<QWidget *>(s.subject);
        focus->setFocus();
        return;
    }
    const bool adding = s.editState == 1;
    const char *question = adding ? (s.lent ? "是否新增借出款项单据!" : "是否新增借入款项单据!")
                                  : (s.lent ? "是否修改借出单据!" : "是否修改借入单据!");
    // Declining leaves editState and the boxes as they are, so the entry can be continued.
    if (MainWindow::AskDeclined(loanText(question)))
        return;
    QString no;
    // A failure returns without ending the edit: the typed values remain and can be corrected and
    // confirmed again.
    try {
        no = LoanBook(DM()->main()).save(l);
    } catch (const std::exception &e) {
        loanError(QStringLiteral("借贷单据没有保存，数据没有改变："), e);
        return;
    }
    MainWindow::ShowInfo(loanText(adding ? (s.lent ? "借出款项单据新增成功!" : "借入款项单据新增成功!")
                                         : (s.lent ? "借出款项单修改成功!" : "借入款项单据修改成功!")));
    // Uses the number save returned, which can differ from the proposal shown if another
    // workstation took that one in the meantime.
    endEditing(s, no);
}

// Leaves the edit after a save or a cancel. editState must be 0 before queryClick, which would
// otherwise refuse and leave the old list on screen.
void LoanScreen::endEditing(Sheet &s, const QString &locateNo)
{
    // The row in the dataset was a holding place for the entry, so it is dropped even after a
    // successful save; the stored loan comes back with the query.
    if (s.q->state() == DataSet::Insert || s.q->state() == DataSet::Edit)
        s.q->cancel();
    s.editState = 0;
    setEditing(s, false);
    queryClick(s);
    // The saved loan may not match the current filter, for example a loan to B while the name box
    // says A. Then locate fails and the last row listed stays current.
    if (!locateNo.isEmpty() && s.q->locate(QStringLiteral("单号"), locateNo))
        showCurrent(s);
    statsQueryClick();
}

// Cancels while an edit is open, otherwise starts one on the current loan.
void LoanScreen::modifyClick(Sheet &s)
{
    if (s.editState != 0) {
        // Cancelling a change returns to that loan. A cancelled addition has no stored number to
        // look for, so an empty one is passed.
        endEditing(s, s.editState == 2 ? s.no->text() : QString());
        return;
    }
    // The empty test stands first because the branch test needs a current row, and the evaluation
    // stops at the first refusal.
    if (MainWindow::CheckEmpty(s.q) || !LoginDialog::HasRight(96) || DM()->CheckOtherBranch(s.q))
        return;
    const QString no = s.no->text();
    if (DM()->CheckAudited(no) || settledRefusal(no))
        return;
    try {
        // Puts the row into edit state so that the lookup can write another contact into it.
        s.q->edit();
    } catch (const std::exception &e) {
        loanError(QStringLiteral("修改失败："), e);
        return;
    }
    s.editState = 2;
    setEditing(s, true);
    s.subject->setFocus();
}

// Refusals come before the question, so a confirmation is asked for just when the deletion still
// looks possible.
void LoanScreen::deleteClick(Sheet &s)
{
    if (s.editState != 0 || MainWindow::CheckEmpty(s.q) || !LoginDialog::HasRight(97) || DM()->CheckOtherBranch(s.q))
        return;
    const QString no = s.no->text();
    if (DM()->CheckAudited(no) || settledRefusal(no))
        return;
    if (!desktop().messages().question(QStringLiteral("询问!"),
                                       s.lent ? QStringLiteral("是否删除借出单据!") : QStringLiteral("是否删除借入单据!")))
        return;
    try {
        // remove tests again under lock: another workstation may have audited or settled the loan
        // while the question stood open.
        LoanBook(DM()->main()).remove(no);
    } catch (const std::exception &e) {
        loanError(QStringLiteral("借贷单据没有删除，数据没有改变："), e);
        return;
    }
    MainWindow::ShowDeleted();
    queryClick(s);
    statsQueryClick();
}

// Does nothing while browsing, because the lookup writes into the dataset row and that row is open
// for writing only during an edit.
void LoanScreen::contactClick(Sheet &s)
{
    if (s.editState == 0)
        return;
    // The lookup finds the dataset by name, so it is registered under its object name, q1 or q2;
    // renaming it would break the link.
    FormLookupTarget target(this);
    target.addDataSet(s.q->objectName(), s.q);
    // Lookup 5 serves the lent sheet and 6 the borrowed one.
    ShowLookup(s.lent ? 5 : 6, target);
    s.contact->setText(s.q->value(QStringLiteral("单位名称")).toString());
}

// Hands the current loan to the payment dialog, then reads the results back. A sheet in the middle
// of an edit is turned away, since the dialog works on stored amounts.
void LoanScreen::payClick(Sheet &s)
{
    if (s.editState != 0) {
        desktop().messages().information(loanText(kLoanInfoTitle), QStringLiteral("业务正在进行,请先保存!"));
        return;
    }
    if (MainWindow::CheckEmpty(s.q) || !LoginDialog::HasRight(s.lent ? 57 : 58))
        return;
    Session &ss = session();
    // The dialog takes the amounts from the session, so both are set before it opens. For 1000
    // lent with 400 already collected they are 1000 and 400, leaving 600.
    ss.gPayAmount = Money::fromVariant(s.q->value(s.lent ? QStringLiteral("借出金额") : QStringLiteral("借入金额")));
    ss.gPaidAmount = Money::fromVariant(s.q->value(QStringLiteral("结算金额")));
    BasicPayCaller caller;
    // Copied to locals and captured by value: the list is read again while the dialog is up, so
    // the callback must not depend on the current row.
    const QString no = s.no->text();
    const QString partner = s.q->value(QStringLiteral("单位名称")).toString();
    const QDate date = s.q->fieldByName(QStringLiteral("业务日期")).asDate();
    caller.document = [no, partner, date] {
        PayDocument d;
        d.no = no;
        d.partnerName = partner;
        d.businessDate = date;
        return d;
    };
    caller.list = s.q;
    // Kind 8 collects a loan that was lent, 9 repays one that was borrowed. The dialog may leave
    // gFormMode changed, hence the reset to browsing after it.
    ShowPayment(s.lent ? 8 : 9, caller);
    session().gFormMode = 1;
    // The dialog read the list again; the loan paid stays current while it
    // is still listed.
    if (s.q->isOpen())
        s.q->locate(QStringLiteral("单号"), no);
    // A loan paid in full drops out of a list filtered to open loans; the boxes then show
    // whichever row is current, or go blank.
    showCurrent(s);
    statsQueryClick();
}

void LoanScreen::printClick(Sheet &s)
{
    if (s.editState != 0 || !LoginDialog::HasRight(98) || MainWindow::CheckEmpty(s.q))
        return;
    // Template, dataset and parameter names differ between the two kinds and must match what the
    // templates refer to. The values come from the boxes, which mirror the current row while
    // browsing.
    Mainfrm()->printTemplate(
        s.lent ? QStringLiteral("借款存档凭证") : QStringLiteral("贷款存档凭证"),
        {{s.q, s.lent ? QStringLiteral("借款资料") : QStringLiteral("贷款资料")}},
        {{s.lent ? QStringLiteral("借款类别") : QStringLiteral("贷款类别"), s.subject->currentText()},
         {s.lent ? QStringLiteral("借款单位") : QStringLiteral("贷款单位"), s.contact->text()},
         {QStringLiteral("经手人"), s.handler->currentText()},
         {QStringLiteral("单据标题"),
          session().gCompanyName + (s.lent ? QStringLiteral("外部借出凭证") : QStringLiteral("外部借入凭证"))}},
        s.design->isChecked());
}

// Reads the statistics list and adds up its three totals; it is also called after a save, a
// deletion or a payment to keep them current.
void LoanScreen::statsQueryClick()
{
    const QString name = statsName->text().trimmed();
    if (statsState->currentIndex() == 2 && name.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("全部查询请输入查询条件~!"));
        return;
    }
    try {
        // The balance is signed by kind, and two helper columns keep the kinds apart. Lent 1000
        // with 400 settled gives 600 in 结余金额 and 借出结余; borrowed 500 with 100 settled gives -400 in
        // 结余金额 and 400 in 借入结余. The totals are then 600, 400 and a difference of 200.
        DM()->OpenSQL(q3,
                      QStringLiteral("select *, "
                                     "round(case when 借贷类别<>0 then coalesce(借出金额,0)-coalesce(结算金额,0) "
                                     "else coalesce(结算金额,0)-coalesce(借入金额,0) end,4) as 结余金额, "
                                     "round(case when 借贷类别<>0 then coalesce(借出金额,0)-coalesce(结算金额,0) else 0 end,4) "
                                     "as 借出结余, "
                                     "round(case when 借贷类别=0 then coalesce(借入金额,0)-coalesce(结算金额,0) else 0 end,4) "
                                     "as 借入结余 from 财_借贷业务 where 单位名称 like :t escape '!'") +
                          stateCondition(statsState) + QStringLiteral(" order by 编号"),
                      {{QStringLiteral("t"), containsPattern(name)}});
    } catch (const std::exception &e) {
        loanError(QStringLiteral("读取借贷统计失败："), e);
        // Returning here leaves the previous totals on the labels.
        return;
    }
    Money lent, borrowed, diff;
    // The column positions are looked up once, ahead of the loop; valueAt then reads by row
    // number, with no need to move the current row.
    const int fl = q3->fieldIndex(QStringLiteral("借出结余")), fb = q3->fieldIndex(QStringLiteral("借入结余")),
              fd = q3->fieldIndex(QStringLiteral("结余金额"));
    for (int r = 0; r < q3->recordCount(); ++r) {
        lent += Money::fromVariant(q3->valueAt(r, fl));
        borrowed += Money::fromVariant(q3->valueAt(r, fb));
        diff += Money::fromVariant(q3->valueAt(r, fd));
    }
    lentOpen->setText(lent.toString(2));
    borrowedOpen->setText(borrowed.toString(2));
    difference->setText(diff.toString(2));
}

void LoanScreen::statsPrintReport()
{
    if (MainWindow::CheckEmpty(q3))
        return;
    // The three totals are taken from the labels as statsQueryClick last wrote them and are not
    // added up again.
    Mainfrm()->printTemplate(QStringLiteral("外部借贷明细报表"), {{q3, QStringLiteral("外部借贷明细")}},
                             {{QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("外部借贷明细表")},
                              {QStringLiteral("查询条件"), statsState->currentText()},
                              {QStringLiteral("查询内容"), statsName->text()},
                              {QStringLiteral("借出未收款项"), lentOpen->text()},
                              {QStringLiteral("借入未还款项"), borrowedOpen->text()},
                              {QStringLiteral("借贷差额"), difference->text()}},
                             statsDesign->isChecked());
}

// Shared by the tab change and the name query. The audit button is set even after a failed read,
// so it does not keep the state of an earlier list.
void LoanScreen::openSettlements(const QString &sql, const DbParamList &params)
{
    try {
        DM()->OpenSQL(q4, sql, params);
    } catch (const std::exception &e) {
        loanError(QStringLiteral("读取结算单据失败："), e);
    }
    showSettlementAudit();
}

void LoanScreen::settleQueryClick()
{
    const QString name = settleName->text().trimmed();
    // Without a name the list stops at the 500 latest settlements; with one, the matches are
    // listed without a limit.
    openSettlements(QStringLiteral("select * from 借贷结算视图 where 借贷单位 like :t escape '!' ") + session().gShopAndFilter +
                        QStringLiteral(" order by 结算日期 desc") + (name.isEmpty() ? QStringLiteral(" limit 500") : QString()),
                    {{QStringLiteral("t"), containsPattern(name)}});
}

// Sets the audit button for the current settlement. With no row, no audit record or a failed read,
// audit stays empty and the button is disabled; a failure brings no message, as this runs on
// scrolling.
void LoanScreen::showSettlementAudit()
{
    const QString no = q4->isOpen() && !q4->isEmpty() ? q4->value(QStringLiteral("结算单号")).toString() : QString();
    DbRows audit;
    if (!no.isEmpty()) {
        try {
            audit = DM()->main().select(QStringLiteral("select 审核 from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
        } catch (const std::exception &) {
        }
    }
    settleAudit->setEnabled(!audit.isEmpty());
    settleAudit->setText(!audit.isEmpty() && audit.value(0, QStringLiteral("审核")).toInt() != 0 ? QStringLiteral("反审核结算单据")
                                                                                              : QStringLiteral("审核结算单据"));
}

void LoanScreen::settleAuditClick()
{
    if (MainWindow::CheckEmpty(q4) || !LoginDialog::HasRight(12))
        return;
    const QString no = q4->value(QStringLiteral("结算单号")).toString();
    DbRows audit;
    try {
        // The flag is read again instead of being taken from the button's caption, since another
        // workstation may have changed it after the row was shown.
        audit = DM()->main().select(QStringLiteral("select 审核 from 财_审核 where 单号=:a"), {{QStringLiteral("a"), no}});
    } catch (const std::exception &e) {
        loanError(QStringLiteral("读取审核记录失败："), e);
        return;
    }
    if (audit.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("审核单库没有本业务单据资料，请检查~~！"));
        return;
    }
    const bool audited = audit.value(0, QStringLiteral("审核")).toInt() != 0;
    if (MainWindow::AskDeclined(audited ? QStringLiteral("是否执行单据-") + no + QStringLiteral("-反审核?")
                                        : QStringLiteral("是否审核单据-") + no + QStringLiteral("-?")))
        return;
    try {
        // Writes the opposite of the flag just read: 0 becomes audited, 1 goes back to unaudited.
        LoanBook(DM()->main()).setSettlementAudited(no, !audited);
    } catch (const std::exception &e) {
        loanError(QStringLiteral("审核没有完成："), e);
        return;
    }
    MainWindow::ShowInfo(QStringLiteral("业务单据-单号：") + no + (audited ? QStringLiteral(" 反审核成功~！") : QStringLiteral(" 审核成功~！")));
    showSettlementAudit();
}

void LoanScreen::settleDeleteClick()
{
    if (!LoginDialog::HasRight(97) || MainWindow::CheckEmpty(q4) || DM()->CheckOtherBranch(q4))
        return;
    const QString no = q4->value(QStringLiteral("结算单号")).toString();
    // An early answer for the operator; removeSettlement tests the audit rows again under lock
    // before it deletes.
    if (DM()->CheckAudited(no))
        return;
    if (MainWindow::AskDeclined(QStringLiteral("是否删掉收款单，结算单据号-") + no +
                                QStringLiteral("，删除后借贷单据状态还原为未结算状态!")))
        return;
    try {
        LoanBook(DM()->main()).removeSettlement(no);
    } catch (const std::exception &e) {
        loanError(QStringLiteral("结算单据没有删除，数据没有改变："), e);
        return;
    }
    // Refreshes this list alone. The reopened loan appears on the other tabs when they are next
    // shown, because showing them reads their lists again.
    settleQueryClick();
}

// Returns true when an edit is open on either sheet. With edits on both, the message names the
// lent sheet, and the borrowed one comes up at the next attempt.
bool LoanScreen::refuseClosing()
{
    const char *text = m_lent.editState != 0       ? "业务正在进行,请先保存或取消-借出款项管理!"
                       : m_borrowed.editState != 0 ? "业务正在进行,请先保存或取消-借入款项管理!"
                                                   : nullptr;
    if (!text)
        return false;
    desktop().messages().information(loanText(kLoanInfoTitle), loanText(text));
    return true;
}

// Covers the window's close button and 退出. Ignoring the event keeps the dialog, and with it the
// unsaved entry, alive.
void LoanScreen::closeEvent(QCloseEvent *e)
{
    if (refuseClosing()) {
        e->ignore();
        return;
    }
    session().gFormMode = 1;
    FirstShow<QDialog>::closeEvent(e);
}

// Escape reaches a QDialog through reject without a close event first, so the same guard and the
// same return of gFormMode to browsing are needed here.
void LoanScreen::reject()
{
    if (refuseClosing())
        return;
    session().gFormMode = 1;
    FirstShow<QDialog>::reject();
}

}  // namespace tavk

#include "moc_loan_screen.cpp"
