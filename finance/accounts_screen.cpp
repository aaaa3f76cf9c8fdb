/*
 * Manages the money accounts: a list, the boxes of the current account, a pie of the balances and
 * the cash-flow rows of that account. q1 holds the accounts and q2 the flow of the current one; a
 * scroll in q1 leads to showCurrent, which fills the boxes and reopens q2. m_editState is 0 while
 * browsing, 1 for a new account and 2 for a change, and it must be set before setEditing, which
 * reads it. A save goes from the boxes through checkAccount to saveAccount, then openList reads
 * the list again and finds the account by its number.
 */
#include "finance/accounts_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "finance/account_register.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const char *const kAccountsTitle = "操作提示!";

// Makes the tool bar's buttons alike: text only and at least 56 pixels wide, so short captions
// don't give narrow buttons.
QToolButton *accountsButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

// The columns of the account list. The balance column adds up in the footer, and the number column
// shows its field under a shorter caption.
QVector<GridColumn> accountColumns()
{
    return {GridColumn::text(QStringLiteral("账户编号"), QStringLiteral("编号"), 45),
            GridColumn::text(QStringLiteral("账户号码"), 130), GridColumn::text(QStringLiteral("账户名称"), 100),
            GridColumn::number(QStringLiteral("金额"), QStringLiteral("￥,0.00"), 110, FooterKind::Sum),
            GridColumn::text(QStringLiteral("账户说明"), 120)};
}

// The columns of the cash-flow list. Income and expense have a footer sum each. 收支账户 is no field
// of the cash-flow table; it comes from the join in showCurrent, so that query must go on
// supplying it under this name.
QVector<GridColumn> accountFlowColumns()
{
    return {GridColumn::text(QStringLiteral("单号"), 130), GridColumn::text(QStringLiteral("输入日期"), 90),
            GridColumn::text(QStringLiteral("业务日期"), 90), GridColumn::text(QStringLiteral("款项类别"), 100),
            GridColumn::text(QStringLiteral("款项说明"), 160), GridColumn::text(QStringLiteral("机号"), 40),
            GridColumn::text(QStringLiteral("操作员"), 70),
            GridColumn::number(QStringLiteral("收入金额"), QStringLiteral("0.00"), 90, FooterKind::Sum),
            GridColumn::number(QStringLiteral("支出金额"), QStringLiteral("0.00"), 90, FooterKind::Sum),
            GridColumn::text(QStringLiteral("收支账户"), 100)};
}

}  // namespace

// Builds the widgets, the two data sets and the connections, and ends in browsing mode. The data
// is read later, in FormShow.
AccountsScreen::AccountsScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    // The screen is freed on closing, and its data sets, as its children, go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("账户管理"));

    auto *bar = named<QWidget>(this, "ToolBar1");
    b1 = accountsButton(bar, "b1", QStringLiteral("新增"));
    b2 = accountsButton(bar, "b2", QStringLiteral("修改"));
    b3 = accountsButton(bar, "b3", QStringLiteral("删除"));
    b4 = accountsButton(bar, "b4", QStringLiteral("打印"));
    b5 = accountsButton(bar, "b5", QStringLiteral("退出"));
    b6 = accountsButton(bar, "b6", QStringLiteral("刷新"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {b1, b2, b3, b4, b5, b6})
        barRow->addWidget(b);
    barRow->addStretch();

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));

    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns(accountColumns());
    g1->setReadOnly(true);
    g1->setLayoutKey(QStringLiteral("TMBankfrm/g1"));

    auto *detail = named<QWidget>(this, "Panel1");
    e1 = named<QLineEdit>(detail, "e1");
    e2 = named<QLineEdit>(detail, "e2");
    e3 = named<QLineEdit>(detail, "e3");
    e4 = named<QLineEdit>(detail, "e4");
    e2->setMaxLength(50);
    e3->setMaxLength(30);
    e4->setMaxLength(50);
    // The balance stays read-only in both modes; setEditing leaves this box out.
    e5 = namedReadOnly(detail, "e5");
    e5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e5->setToolTip(QStringLiteral("账户金额 = 期初金额 + 收入 − 支出，随资金流水自动变动，不能直接修改；"
                                  "账户的期初金额在新增或修改账户时于“期初金额”中录入。"));
    // Read-only to begin with, but unlike the balance it is opened by setEditing, as the opening
    // amount is how the user corrects a balance.
    e7 = named<QLineEdit>(detail, "e7");
    e7->setReadOnly(true);
    e7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e7->setToolTip(QStringLiteral("账户建账时已有的资金；修改期初金额，账户金额随之增减同样的数目。"));
    e6 = named<QComboBox>(detail, "e6");
    auto *form = new QGridLayout(detail);
    layOutForm(form, detail,
               {{{QStringLiteral("账户编号:"), e1}},
                {{QStringLiteral("账户号码:"), e2}},
                {{QStringLiteral("账户名称:"), e3}},
                {{QStringLiteral("账户说明:"), e4}},
                {{QStringLiteral("期初金额:"), e7}},
                {{QStringLiteral("账户金额:"), e5}},
                {{QStringLiteral("所属机构:"), e6}}});
    form->setRowStretch(7, 1);

    m_series = new QPieSeries(this);
    auto *pie = new QChart;
    // The chart takes over the series here and the view takes over the chart below. m_series
    // remains as a plain pointer through which drawChart refills the pie.
    pie->addSeries(m_series);
    pie->legend()->setAlignment(Qt::AlignBottom);
    chart = new QChartView(pie, this);
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->setRenderHint(QPainter::Antialiasing);
    chart->setMinimumSize(360, 260);

    g2 = named<DataGrid>(this, "g2");
    g2->setDataSet(q2);
    g2->setColumns(accountFlowColumns());
    g2->setReadOnly(true);
    g2->setLayoutKey(QStringLiteral("TMBankfrm/g2"));

    auto *top = new QHBoxLayout;
    g1->setMinimumWidth(540);
    top->addWidget(g1, 4);
    top->addWidget(detail, 2);
    top->addWidget(chart, 3);
    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(top, 3);
    v->addWidget(g2, 2);

    connect(b1, &QToolButton::clicked, this, &AccountsScreen::b1Click);
    connect(b2, &QToolButton::clicked, this, &AccountsScreen::b2Click);
    connect(b3, &QToolButton::clicked, this, &AccountsScreen::b3Click);
    connect(b5, &QToolButton::clicked, this, &QWidget::close);
    connect(b6, &QToolButton::clicked, this, &AccountsScreen::b6Click);
    // Only browsing follows the list. During an edit a scroll must not replace the typed values.
    connect(q1, &DataSet::afterScroll, this, [this] {
        if (m_editState == 0)
            showCurrent();
    });
    setEditing(false);
}

AccountsScreen::~AccountsScreen() = default;

// Fills the branch choices and then opens the list. This order matters because showCurrent selects
// the account's branch by its key in e6.
void AccountsScreen::FormShow()
{
    // A new account belongs to the operator's branch unless he sees them all.
    const Session &s = session();
    const DbRows shops = DM()->main().select(
        s.gAllBranches == 1 ? QStringLiteral("select autoid,shop from 企业体系 order by autoid")
                            : QStringLiteral("select autoid,shop from 企业体系 where autoid=:a order by autoid"),
        {{QStringLiteral("a"), s.gShopId}});
    e6->clear();
    // The item carries autoid as its data, which is the value compared with an account's shopid.
    for (int i = 0; i < shops.size(); ++i)
        e6->addItem(shops.value(i, QStringLiteral("shop")).toString(), shops.value(i, QStringLiteral("autoid")).toInt());
    openList(0);
}

// Reads the accounts again and makes keepId the current one. 0, or a number no longer in the list,
// leads to the first account. A read error is reported here, and the chart and the boxes are
// brought up to date even then.
void AccountsScreen::openList(int keepId)
{
    const Session &s = session();
    try {
        // The operator's branch's accounts, all of them when he sees every
        // branch.
        if (s.gAllBranches == 1)
            DM()->OpenSQL(q1, QStringLiteral("select * from 财_账户 order by 账户编号"));
        else
            DM()->OpenSQL(q1, QStringLiteral("select * from 财_账户 where shopid=:a order by 账户编号"),
                          {{QStringLiteral("a"), s.gShopId}});
        if (keepId == 0 || !q1->locate(QStringLiteral("账户编号"), keepId))
            q1->first();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取账户失败：") + errorMessage(e));
    }
    // The pie shows the whole list and not the current row, so it is drawn once for each reading
    // and not on scrolling.
    drawChart();
    showCurrent();
}

// Fills the boxes from q1's current row, reopens q2 with the account's cash flow and derives the
// opening amount from both. With no account the texts are emptied, the balance shows zero and no
// branch is selected.
void AccountsScreen::showCurrent()
{
    const bool any = q1->isOpen() && !q1->isEmpty();
    const int id = any ? q1->value(QStringLiteral("账户编号")).toInt() : 0;
    e1->setText(any ? QString::number(id) : QString());
    e2->setText(any ? q1->value(QStringLiteral("账户号码")).toString() : QString());
    e3->setText(any ? q1->value(QStringLiteral("账户名称")).toString() : QString());
    e4->setText(any ? q1->value(QStringLiteral("账户说明")).toString() : QString());
    const Money amount = any ? Money::fromVariant(q1->value(QStringLiteral("金额"))) : Money();
    e5->setText(formatNumber(amount, QStringLiteral("￥0.00")));
    // The colour is set in both cases, as the red of an overdrawn account would otherwise stay on
    // for the next one.
    e5->setStyleSheet(amount.isNegative() ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    e6->setCurrentIndex(any ? e6->findData(q1->value(QStringLiteral("shopid")).toInt()) : -1);
    try {
        // The newest rows come first. The query must not be limited to a part of the rows, because
        // the opening amount below is worked out from all of them.
        DM()->OpenSQL(q2,
                      QStringLiteral("select c.*, a.账户名称 as 收支账户 from 财_现金流量表 c left join 财_账户 a on a.账户编号=c.账户 "
                                     "where c.账户=:a order by c.自动编号 desc"),
                      {{QStringLiteral("a"), id}});
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取资金流水失败：") + errorMessage(e));
    }
    // The opening amount is what the balance holds beyond the rows listed
    // below (all of the account's rows). Shown with every decimal, so that
    // a modify that leaves the box alone sees it unchanged.
    Money flow;
    if (q2->isOpen()) {
        // The field positions are looked up once, ahead of the loop over the rows.
        const int in = q2->fieldIndex(QStringLiteral("收入金额")), out = q2->fieldIndex(QStringLiteral("支出金额"));
        for (int row = 0; row < q2->recordCount(); ++row)
            flow += Money::fromVariant(q2->valueAt(row, in)) - Money::fromVariant(q2->valueAt(row, out));
    }
    // With a balance of 1500, income of 800 and expenses of 300 the flow is 500, so the opening
    // amount is 1000. The text is kept in m_openingShown, because b1Click compares the box with it
    // to see whether the user has changed the amount.
    m_openingShown = any ? (amount - flow).toPlainString() : QString();
    e7->setText(m_openingShown);
    // An account's number can change only while no cash-flow row names it.
    e1->setProperty("locked", any && accountHasCashFlow(DM()->main(), id));
}

// Rebuilds the pie from the accounts in q1 and puts their total in the title. With a closed or
// empty q1 no slice is left and the total is zero.
void AccountsScreen::drawChart()
{
    m_series->clear();
    Money total;
    if (q1->isOpen()) {
        for (int row = 0; row < q1->recordCount(); ++row) {
            const QString name = q1->valueAt(row, q1->fieldIndex(QStringLiteral("账户名称"))).toString();
            const Money amount = Money::fromVariant(q1->valueAt(row, q1->fieldIndex(QStringLiteral("金额"))));
            // Negative balances count in the total although their slices are empty: 100 and -30
            // give slices of 100 and 0, but a total of 70.
            total += amount;
            // A pie has no negative slices: an overdrawn account shows as
            // an empty one, still named.
            QPieSlice *slice = m_series->append(name + QStringLiteral(" ") + formatNumber(amount, QStringLiteral("0.00")),
                                                amount.isNegative() ? 0.0 : amount.toDouble());
            // The legend names each slice with its amount; labels beside the
            // slices would crowd a small pie.
            slice->setLabelVisible(false);
        }
    }
    chart->chart()->setTitle(QStringLiteral("账户现有资金总值：￥") + total.toPlainString());
}

QString AccountsScreen::chartTitle() const { return chart->chart()->title(); }
int AccountsScreen::sliceCount() const { return m_series->count(); }

// Switches the session's form mode, the buttons and the boxes. Callers set m_editState first,
// since the number and branch boxes depend on whether an account is being added or changed.
void AccountsScreen::setEditing(bool on)
{
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b4, b3);
    for (QLineEdit *e : {e2, e3, e4, e7})
        e->setReadOnly(!on);
    // The number can be typed for a new account. In a change it stays closed when showCurrent has
    // found cash-flow rows that name it.
    e1->setReadOnly(!on || (m_editState == 2 && e1->property("locked").toBool()));
    // The branch can be chosen for a new account only; a change leaves it as it is.
    e6->setEnabled(on && m_editState == 1);
    // With the list and the refresh switched off, the account being changed remains the current
    // row.
    g1->setEnabled(!on);
    b6->setEnabled(!on);
}

// While browsing it starts a new account, during an edit it checks and saves the boxes. After a
// refusal, a declined question or an error the edit stays open with its input.
void AccountsScreen::b1Click()
{
    if (m_editState == 0) {
        m_editState = 1;
        setEditing(true);
        // The next number is a suggestion; the box is open for a new account, so another one can
        // be typed.
        e1->setText(QString::number(MainWindow::NextId(QStringLiteral("财_账户"), QStringLiteral("账户编号"))));
        e2->clear();
        e3->clear();
        e4->clear();
        e5->setText(formatNumber(Money(), QStringLiteral("￥0.00")));
        e5->setStyleSheet(QStringLiteral("color: black;"));
        e7->setText(QStringLiteral("0"));
        // Proposes the operator's own branch; if e6 doesn't offer it, the box stays blank.
        e6->setCurrentIndex(e6->findData(session().gShopId));
        e6->setFocus();
        return;
    }
    // A modify that leaves the opening amount alone must not set it.
    const bool openingTyped = m_editState == 1 || e7->text().trimmed() != m_openingShown;
    // No value for the opening amount means that it wasn't touched. The comparison is by text:
    // with 1000 shown, a typed 1000.00 counts as changed, while spaces around 1000 don't.
    const AccountInput in{e1->text(), e2->text(), e3->text(), e4->text(), e6->currentData().toInt(),
                          openingTyped ? std::optional<QString>(e7->text()) : std::nullopt};
    const AccountRefusal r = checkAccount(in);
    if (!r.message.isEmpty()) {
        desktop().messages().information(QString::fromUtf8(kAccountsTitle), r.message);
        // Finds the box that the refusal concerns; a name not listed here leads to the account
        // number, e1.
        QLineEdit *focus = r.box == QLatin1String("number") ? e2 : r.box == QLatin1String("name") ? e3
                           : r.box == QLatin1String("note") ? e4
                           : r.box == QLatin1String("opening") ? e7 : e1;
        focus->setFocus();
        return;
    }
    // Asked for a new account only, because its branch can't be changed afterwards.
    if (m_editState == 1 && MainWindow::AskDeclined(QStringLiteral("请认真核对账户:") + in.number +
                                                    QStringLiteral(" 的所属机构是否正确： ") + e6->currentText() +
                                                    QStringLiteral(" ,新增后便不能修改所属机构?")))
        return;
    try {
        // A new account has no earlier key. For a change m_editedId names the row, since the
        // number in the box may already be a different one.
        saveAccount(DM()->main(), in, m_editState == 1 ? std::nullopt : std::optional<int>(m_editedId));
    } catch (const std::exception &e) {
        desktop().messages().information(QString::fromUtf8(kAccountsTitle), errorMessage(e));
        e1->setFocus();
        return;
    }
    // Reset before the list is read again, or the scrolling caused by that would not reach the
    // boxes.
    m_editState = 0;
    setEditing(false);
    // The data module's own account list, when it is open, has to be read again to show the change
    // as well.
    if (DM()->Q_Bank && DM()->Q_Bank->isOpen())
        DM()->Q_Bank->refresh();
    // Looks for the number as saved: an account renumbered from 5 to 8 is found under 8.
    openList(in.idText.trimmed().toInt());
    g1->setFocus();
}

// While browsing it opens the current account for changes; during an edit it cancels, and
// showCurrent restores the boxes from q1's row without writing anything.
void AccountsScreen::b2Click()
{
    if (m_editState != 0) {
        m_editState = 0;
        setEditing(false);
        showCurrent();
        g1->setFocus();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    // Remembers the number the account has before the edit, which the save needs when the user
    // changes it.
    m_editedId = q1->value(QStringLiteral("账户编号")).toInt();
    m_editState = 2;
    setEditing(true);
    // Tested after setEditing, which has just decided whether the number may be changed. If it may
    // not, typing starts in the next box.
    if (e1->isReadOnly())
        e2->setFocus();
    else
        e1->setFocus();
}

// Deletes the current account while browsing. The reasons against it are looked up before the user
// is asked, so the question appears only for an account that may go.
void AccountsScreen::b3Click()
{
    if (m_editState != 0 || MainWindow::CheckEmpty(q1))
        return;
    const int id = q1->value(QStringLiteral("账户编号")).toInt();
    const QString refusal = accountDeleteRefusal(DM()->main(), id);
    if (!refusal.isEmpty()) {
        desktop().messages().information(QString::fromUtf8(kAccountsTitle), refusal);
        return;
    }
    if (!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否删除本单户!")))
        return;
    try {
        // An error leaves the list as it is and is shown to the user; the steps below run only
        // after a deletion that succeeded.
        deleteAccount(DM()->main(), id);
    } catch (const std::exception &e) {
        desktop().messages().information(QString::fromUtf8(kAccountsTitle), errorMessage(e));
        return;
    }
    MainWindow::ShowDeleted();
    if (DM()->Q_Bank && DM()->Q_Bank->isOpen())
        DM()->Q_Bank->refresh();
    // The deleted number can't be found again, so 0 sends the cursor to the first account.
    openList(0);
}

// Reads the list again and stays on the current account if it still exists. During an edit nothing
// happens, as the typed values would be lost.
void AccountsScreen::b6Click()
{
    if (m_editState != 0)
        return;
    openList(q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("账户编号")).toInt() : 0);
}

// Refuses to close while an edit is open, whether by the exit button or the window's own close, as
// both arrive here. Otherwise the session's form mode is put back to browsing.
void AccountsScreen::closeEvent(QCloseEvent *e)
{
    if (m_editState != 0) {
        desktop().messages().information(QString::fromUtf8(kAccountsTitle),
                                         QStringLiteral("业务正在进行,请先保存或取消-银行账户管理!"));
        e->ignore();
        return;
    }
    session().gFormMode = 1;
    QWidget::closeEvent(e);
}

}  // namespace tavk

#include "moc_accounts_screen.cpp"
