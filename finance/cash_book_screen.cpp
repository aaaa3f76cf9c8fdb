/*
 * Lists cash-flow rows with their totals, closes a shift over the listed rows and compares counted
 * notes and coins with an account's book amount. The first showing and the query buttons load q1
 * through openList(), after which updateTotals() works out the total boxes and the band from what
 * q1 holds. Closing a shift takes its rows from q1 and then puts the same rows back into it. The
 * count panel works beside this on q3, whose current record is the account being counted. The mode
 * and state texts for reports are static, so open instances share them.
 */
#include "finance/cash_book_screen.h"

#include "core/services/data_module.h"
#include "core/shell/document_opener.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "finance/shift_close.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <algorithm>

#include <QAction>
#include <QHash>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const char *const kCashBookTitle = "操作提示!";

QToolButton *cashBookButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

// Rows of the accounts of the operator's branch (all accounts when he sees
// every branch).
QString cashBookAccounts()
{
    // The result is meant to stand inside "in (...)". The branch form contains :s, so a query that
    // embeds it must bind s to the branch number; the callers here pass s in both cases.
    return session().gAllBranches == 1 ? QStringLiteral("select 账户编号 from 财_账户")
                                       : QStringLiteral("select 账户编号 from 财_账户 where shopid=:s");
}

QVector<GridColumn> cashBookColumns()
{
    GridColumn note = GridColumn::text(QStringLiteral("款项说明"), 170);
    note.footer = FooterKind::Count;
    note.footerMask = QStringLiteral("发生业务= # 单");
    GridColumn income = GridColumn::number(QStringLiteral("收入金额"), QStringLiteral("0.00"), 100, FooterKind::Sum);
    GridColumn expense = GridColumn::number(QStringLiteral("支出金额"), QStringLiteral("0.00"), 100, FooterKind::Sum);
    income.footerMask = expense.footerMask = QStringLiteral("￥0.00");
    // Where two texts are given, the first is the field and the second the heading: 自动编号 appears
    // as 编号. 收支账户 is no field of the cash-flow table but the alias the list queries give to the
    // joined account name, so a new list query must supply it too.
    return {GridColumn::text(QStringLiteral("自动编号"), QStringLiteral("编号"), 70),
            GridColumn::text(QStringLiteral("单号"), 130),
            GridColumn::text(QStringLiteral("业务日期"), 90),
            GridColumn::text(QStringLiteral("款项类别"), 100),
            note,
            GridColumn::text(QStringLiteral("机号"), 40),
            GridColumn::text(QStringLiteral("操作员"), 70),
            income,
            expense,
            GridColumn::checkBox(QStringLiteral("结算")),
            GridColumn::text(QStringLiteral("收支账户"), 100)};
}

QString &cashBookModeText()
{
    // Created empty on first use and kept for the life of the program, so the text outlasts the
    // window that set it.
    static QString text;
    return text;
}

QString &cashBookStateText()
{
    static QString text;
    return text;
}

// The order must match cashFaceValues() and the boxes in counts and amounts, because one index
// runs through them all. The constructor reads exactly ten entries.
const char *const kCountCaptions[] = {"100元", "50元", "20元", "10元", "5元", "2元", "1元", "5角", "2角", "1角"};

}  // namespace

// Builds and connects the widgets without running a query; the data arrives in FormShow().
CashBookScreen::CashBookScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("现金变动/流水管理"));

    auto *bar = named<QWidget>(this, "ToolBar1");
    b1 = cashBookButton(bar, "b1", QStringLiteral("退出"));
    b2 = cashBookButton(bar, "b2", QStringLiteral("结算"));
    b3 = cashBookButton(bar, "b3", QStringLiteral("打印"));
    b4 = cashBookButton(bar, "b4", QStringLiteral("显示所有未结算款项"));
    b5 = cashBookButton(bar, "b5", QStringLiteral("交班账户资金清点"));
    auto *menu = new QMenu(b3);
    QAction *excel = menu->addAction(QStringLiteral("将数据导出EXCEL表格"));
    QAction *web = menu->addAction(QStringLiteral("将数据导出WEB页面"));
    QAction *common = menu->addAction(QStringLiteral("查询常用报表"));
    QAction *settle = menu->addAction(QStringLiteral("结算报表打印"));
    QAction *count = menu->addAction(QStringLiteral("账户点算打印"));
    b3->setMenu(menu);
    // A click on b3 opens the menu at once, which is why the work hangs on the menu's actions and
    // b3 has no click handler of its own.
    b3->setPopupMode(QToolButton::InstantPopup);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {b1, b2, b3, b4, b5})
        barRow->addWidget(b);
    barRow->addStretch();

    auto *filter = named<QWidget>(this, "Panel1");
    auto *hint = new QLabel(QStringLiteral("组合各选项可以查询各项资金变动/账户流水数据"), filter);
    r1 = named<QRadioButton>(filter, "r1", QStringLiteral("所有业务"));
    r2 = named<QRadioButton>(filter, "r2", QStringLiteral("未结算业务"));
    r3 = named<QRadioButton>(filter, "r3", QStringLiteral("已结算业务"));
    m1 = named<QRadioButton>(filter, "m1", QStringLiteral("账号名称查询"));
    m2 = named<QRadioButton>(filter, "m2", QStringLiteral("款项类别查询"));
    m3 = named<QRadioButton>(filter, "m3", QStringLiteral("按操作员查询"));
    // All six radio buttons have the same parent, so without two groups Qt would treat them as one
    // exclusive set and choosing a state would clear the mode.
    auto *states = new QButtonGroup(filter);
    for (QRadioButton *r : {r1, r2, r3})
        states->addButton(r);
    auto *modes = new QButtonGroup(filter);
    for (QRadioButton *r : {m1, m2, m3})
        modes->addButton(r);
    // These defaults agree with the list FormShow() opens, which holds unsettled rows, so the band
    // describes it correctly from the start.
    r2->setChecked(true);
    m3->setChecked(true);
    cb1 = named<QComboBox>(filter, "cb1");
    cb1->setEditable(true);
    cb1->setMaxVisibleItems(50);
    cb1->setMinimumWidth(160);
    cb2 = named<QComboBox>(filter, "cb2");
    cb2->setEditable(true);
    // The numbers are suggestions only. The box is editable, so another machine number can be
    // typed, and queryClick() checks that it is an integer.
    for (int i = 1; i <= 20; ++i)
        cb2->addItem(QString::number(i));
    // Undoes the selection made by adding the first item; a blank box means no restriction by
    // machine.
    cb2->setCurrentIndex(-1);
    cb2->setMinimumWidth(60);
    d1 = namedDate(filter, "d1");
    d2 = namedDate(filter, "d2");
    bq = cashBookButton(filter, "bq", QStringLiteral("查询"));
    auto *fl = new QGridLayout(filter);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(hint, 0, 0, 1, 4);
    fl->addWidget(r1, 1, 0);
    fl->addWidget(r2, 1, 1);
    fl->addWidget(r3, 1, 2);
    fl->addWidget(m1, 2, 0);
    fl->addWidget(m2, 2, 1);
    fl->addWidget(m3, 2, 2);
    auto *row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("查询内容"), filter));
    row3->addWidget(cb1, 1);
    row3->addWidget(new QLabel(QStringLiteral("查询机号"), filter));
    row3->addWidget(cb2);
    row3->addWidget(new QLabel(QStringLiteral("开始日期"), filter));
    row3->addWidget(d1);
    row3->addWidget(new QLabel(QStringLiteral("结束日期"), filter));
    row3->addWidget(d2);
    row3->addWidget(bq);
    fl->addLayout(row3, 3, 0, 1, 4);

    auto *totals = named<QWidget>(this, "Panel2");
    t1 = namedReadOnly(totals, "t1");
    t2 = namedReadOnly(totals, "t2");
    t3 = namedReadOnly(totals, "t3");
    t4 = namedReadOnly(totals, "t4");
    auto *tl = new QHBoxLayout(totals);
    tl->setContentsMargins(0, 0, 0, 0);
    const QStringList totalCaptions = {QStringLiteral("业务单数"), QStringLiteral("收入总额"), QStringLiteral("开支总额"),
                                       QStringLiteral("结余总额")};
    const QList<QLineEdit *> totalBoxes = {t1, t2, t3, t4};
    for (int i = 0; i < 4; ++i) {
        tl->addWidget(new QLabel(totalCaptions.at(i), totals));
        totalBoxes.at(i)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tl->addWidget(totalBoxes.at(i));
    }

    band = named<QLabel>(this, "band1");
    band->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px; background: #e8eef8;"));
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns(cashBookColumns());
    g1->setReadOnly(true);
    g1->setLayoutKey(QStringLiteral("TMCashfrm/g1"));
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);

    // The count panel.
    countPanel = named<QWidget>(this, "P_count");
    auto *cp = new QGridLayout(countPanel);
    auto *countTitle = new QLabel(QStringLiteral("交班账户资金清点"), countPanel);
    countTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    cp->addWidget(countTitle, 0, 0, 1, 4);
    accountsBand = named<QLabel>(countPanel, "band2");
    cp->addWidget(accountsBand, 1, 0, 1, 4);
    q3 = new DataSet(this);
    q3->setObjectName(QStringLiteral("q3"));
    g2 = named<DataGrid>(countPanel, "g2");
    g2->setDataSet(q3);
    g2->setColumns({GridColumn::text(QStringLiteral("账户编号"), QStringLiteral("编号"), 50),
                    GridColumn::text(QStringLiteral("账户号码"), 100), GridColumn::text(QStringLiteral("账户名称"), 100),
                    GridColumn::number(QStringLiteral("金额"), QStringLiteral("0.00"), 100)});
    g2->setReadOnly(true);
    g2->setMinimumHeight(120);
    cp->addWidget(g2, 2, 0, 1, 4);
    c_no = namedReadOnly(countPanel, "c_no");
    c_name = namedReadOnly(countPanel, "c_name");
    c_book = namedReadOnly(countPanel, "c_book");
    // One counter places everything below the grid: rows 3 to 5 hold the account fields, 6 to 15
    // the ten counts, 16 to 18 the sums, 19 the result and 20 the counter's name with the recount
    // button. A line added in between moves the later ones down by itself.
    int row = 3;
    for (const auto &[caption, box] : {std::pair{QStringLiteral("清点账户号码"), c_no},
                                       std::pair{QStringLiteral("清点账户名称"), c_name},
                                       std::pair{QStringLiteral("账户账面金额"), c_book}}) {
        cp->addWidget(new QLabel(caption, countPanel), row, 0);
        cp->addWidget(box, row, 1, 1, 3);
        ++row;
    }
    for (int i = 0; i < 10; ++i) {
        // Object names start at 1 while the lists start at 0, so n1 and a1 are counts[0] and
        // amounts[0].
        auto *n = named<QLineEdit>(countPanel, qPrintable(QStringLiteral("n%1").arg(i + 1)));
        n->setText(QStringLiteral("0"));
        n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *a = namedReadOnly(countPanel, qPrintable(QStringLiteral("a%1").arg(i + 1)));
        a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        a->setText(QStringLiteral("0.00"));
        counts.append(n);
        amounts.append(a);
        cp->addWidget(new QLabel(QString::fromUtf8(kCountCaptions[i]), countPanel), row, 0);
        cp->addWidget(n, row, 1);
        cp->addWidget(new QLabel(QStringLiteral("="), countPanel), row, 2);
        cp->addWidget(a, row, 3);
        ++row;
        // textEdited fires for typing but not for setText(), so countChanged() can reset a box
        // without calling itself again. The box is captured so that the handler knows which entry
        // to reset.
        connect(n, &QLineEdit::textEdited, this, [this, n] { countChanged(n); });
    }
    c_total = namedReadOnly(countPanel, "c_total");
    c_counted = namedReadOnly(countPanel, "c_counted");
    c_diff = namedReadOnly(countPanel, "c_diff");
    for (const auto &[caption, box] : {std::pair{QStringLiteral("合计"), c_total},
                                       std::pair{QStringLiteral("清点金额"), c_counted},
                                       std::pair{QStringLiteral("误差金额"), c_diff}}) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cp->addWidget(new QLabel(caption, countPanel), row, 0);
        cp->addWidget(box, row, 1, 1, 3);
        ++row;
    }
    c_result = named<QLabel>(countPanel, "c_result");
    c_counter = named<QLabel>(countPanel, "c_counter");
    auto *again = cashBookButton(countPanel, "b_again", QStringLiteral("重新清点计算"));
    cp->addWidget(c_result, row++, 0, 1, 4);
    cp->addWidget(c_counter, row, 0, 1, 2);
    cp->addWidget(again, row, 2, 1, 2);
    countPanel->setMinimumWidth(330);
    // Stays out of sight until b5 toggles it.
    countPanel->hide();

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(band);
    left->addWidget(g1, 1);
    body->addLayout(left, 1);
    body->addWidget(countPanel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(filter);
    v->addWidget(totals);
    v->addLayout(body, 1);

    connect(b1, &QToolButton::clicked, this, &QWidget::close);
    connect(b2, &QToolButton::clicked, this, &CashBookScreen::closeShiftClick);
    connect(b4, &QToolButton::clicked, this, &CashBookScreen::showAllOpen);
    connect(b5, &QToolButton::clicked, this, &CashBookScreen::countPanelClick);
    connect(bq, &QToolButton::clicked, this, &CashBookScreen::queryClick);
    connect(again, &QToolButton::clicked, this, &CashBookScreen::recount);
    connect(excel, &QAction::triggered, this, [this] { exportGrid(1); });
    connect(web, &QAction::triggered, this, [this] { exportGrid(2); });
    connect(common, &QAction::triggered, this, [this] { print(0); });
    connect(settle, &QAction::triggered, this, [this] { print(1); });
    connect(count, &QAction::triggered, this, [this] { print(2); });
    // clicked rather than toggled: a change of mode would toggle two buttons and fill the box
    // twice, and a setChecked() from code should not refill it.
    for (QRadioButton *m : {m1, m2, m3})
        connect(m, &QRadioButton::clicked, this, &CashBookScreen::fillContentBox);
    connect(d1, &QDateEdit::editingFinished, this, &CashBookScreen::checkDates);
    connect(d2, &QDateEdit::editingFinished, this, &CashBookScreen::checkDates);
    // The index passed by the signal is not used; the document number comes from q1's current
    // record, hence the check for an empty list first.
    connect(g1->view(), &QTableView::doubleClicked, this, [this] {
        if (!MainWindow::CheckEmpty(q1))
            DocumentOpener::OpenDocument(q1->value(QStringLiteral("单号")).toString());
    });
    // Moving to another account in g2 refreshes the account fields and the difference for that
    // account.
    connect(q3, &DataSet::afterScroll, this, &CashBookScreen::showCountAccount);
}

CashBookScreen::~CashBookScreen() = default;

QString CashBookScreen::modeText() { return cashBookModeText(); }
QString CashBookScreen::stateText() { return cashBookStateText(); }

void CashBookScreen::FormShow()
{
    // The content box, dates and caption words are set before openList(), because updateTotals()
    // builds the band from them. The dates are not part of this first query: it takes unsettled
    // rows of the permitted accounts whatever their entry date.
    fillContentBox();
    d1->setDate(session().gToday);
    d2->setDate(session().gToday);
    takeCaptionWords();
    openList(QStringLiteral("select c.*, a.账户名称 as 收支账户 from 财_现金流量表 c join 财_账户 a on a.账户编号=c.账户 "
                            "where c.结算=0 and c.账户 in (") + cashBookAccounts() +
                 QStringLiteral(") order by c.输入日期 desc, c.单号"),
             {{QStringLiteral("s"), session().gShopId}});
}

void CashBookScreen::fillContentBox()
{
    const Session &s = session();
    try {
        // The account names are limited to the operator's branch unless he sees all of them, the
        // categories are those already used in cash-flow rows, and the operators are the ones not
        // disabled.
        if (m1->isChecked())
            MainWindow::FillComboBox(cb1,
                                     s.gAllBranches == 1 ? QStringLiteral("select 账户名称 from 财_账户 order by shopid")
                                                         : QStringLiteral("select 账户名称 from 财_账户 where shopid=:a order by shopid"),
                                     QStringLiteral("账户名称"), {{QStringLiteral("a"), s.gShopId}});
        else if (m2->isChecked())
            MainWindow::FillComboBox(cb1, QStringLiteral("select distinct 款项类别 from 财_现金流量表 order by 款项类别"),
                                     QStringLiteral("款项类别"));
        else
            MainWindow::FillComboBox(cb1, QStringLiteral("select 操作员 from 操作员 where 停用=0 order by shopid"),
                                     QStringLiteral("操作员"));
        // Leaves the choice blank after each refill, so the first name in the list is not mistaken
        // for a condition the user picked.
        cb1->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
}

void CashBookScreen::checkDates()
{
    // Equal dates pass, since a single day is a valid range. The dates are left as entered and the
    // focus goes to the start date.
    if (d1->date() > d2->date()) {
        desktop().messages().information(QString::fromUtf8(kCashBookTitle), QStringLiteral("开始日期不能大于结束日期,请重新选择!"));
        d1->setFocus();
    }
}

void CashBookScreen::openList(const QString &sql, const DbParamList &params)
{
    try {
        DM()->OpenSQL(q1, sql, params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
    }
    // Reached after a failure too, so the boxes and the band are brought into line with whatever
    // q1 holds at that point.
    updateTotals();
}

void CashBookScreen::updateTotals()
{
    // The sums are members, so they must restart from zero or each call would add to the last.
    // With q1 closed the loop is skipped and zero rows with zero amounts are shown.
    m_income = Money();
    m_expense = Money();
    int rows = 0;
    if (q1->isOpen()) {
        rows = q1->recordCount();
        const int in = q1->fieldIndex(QStringLiteral("收入金额")), out = q1->fieldIndex(QStringLiteral("支出金额"));
        for (int r = 0; r < rows; ++r) {
            m_income += Money::fromVariant(q1->valueAt(r, in));
            m_expense += Money::fromVariant(q1->valueAt(r, out));
        }
    }
    t1->setText(QString::number(rows));
    t2->setText(formatNumber(m_income, QStringLiteral("￥0.00")));
    t3->setText(formatNumber(m_expense, QStringLiteral("￥0.00")));
    // The balance is income less expense: 500.00 in and 120.00 out show 380.00, and a negative
    // value is possible.
    t4->setText(formatNumber(m_income - m_expense, QStringLiteral("￥0.00")));
    band->setText(bandCaption());
}

QString CashBookScreen::bandCaption() const
{
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // The mode and state words are the ones saved by takeCaptionWords(), whereas content, machine
    // and dates are read from the widgets now. Call it right after loading, or the caption may
    // describe entries made since.
    return QStringLiteral("【") + m_modeWords + QStringLiteral("】【状态=") + m_stateWords + QStringLiteral("】【查询内容=") +
           cb1->currentText() + QStringLiteral("】【查询机号=") + cb2->currentText() + QStringLiteral("】【开始日期：") +
           d1->date().toString(fmt) + QStringLiteral("-结束日期：") + d2->date().toString(fmt) + QStringLiteral("】");
}

// The band caption's words always follow the chosen buttons, the list
// that opens with the screen and the list of every open row included.
void CashBookScreen::takeCaptionWords()
{
    // The button groups keep one button checked in each set, so the last branch stands for m3 here
    // and for r3 below.
    m_modeWords = m1->isChecked() ? QStringLiteral("按账户查询")
                  : m2->isChecked() ? QStringLiteral("按款项类别查询")
                                    : QStringLiteral("按操作员编号查询");
    m_stateWords = r1->isChecked() ? QStringLiteral("所有单据")
                   : r2->isChecked() ? QStringLiteral("未结算单据")
                                     : QStringLiteral("已结算单据");
}

void CashBookScreen::queryClick()
{
    // These texts go to the printed report and are worded differently from the band: r1 gives 全部
    // here but 所有单据 in the band. Both sets must be kept in step with the buttons.
    cashBookModeText() = m1->isChecked() ? QStringLiteral("按交易账户查询")
                 : m2->isChecked() ? QStringLiteral("按交易款项类别查询")
                                   : QStringLiteral("按操作员查询");
    cashBookStateText() = r1->isChecked() ? QStringLiteral("全部") : r2->isChecked() ? QStringLiteral("未结算") : QStringLiteral("已结算");
    takeCaptionWords();
    const Session &s = session();
    // The upper bound is the day after the end date, compared with "<": an end date of the 5th
    // gives the 6th, so a row entered at 18:30 on the 5th is included and one at midnight starting
    // the 6th is not.
    DbParamList params = {{QStringLiteral("s"), s.gShopId},
                          {QStringLiteral("a"), d1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                          {QStringLiteral("b"), d2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}};
    // The text ends in "and", so both branches below have to append a condition.
    QString sql = QStringLiteral("select c.*, a.账户名称 as 收支账户 from 财_现金流量表 c join 财_账户 a on a.账户编号=c.账户 "
                                 "where c.账户 in (") + cashBookAccounts() + QStringLiteral(") and ");
    const QString content = cb1->currentText();
    if (m1->isChecked()) {
        // An account name that names no account lists nothing (account 0).
        const DbRows found = DM()->main().select(QStringLiteral("select 账户编号 from 财_账户 where 账户名称=:a"),
                                                 {{QStringLiteral("a"), content}});
        params.append({QStringLiteral("c"), found.isEmpty() ? 0 : found.value(0, QStringLiteral("账户编号")).toInt()});
        sql += QStringLiteral("c.账户=:c");
    } else {
        // The content may stand anywhere in the field. A blank box gives "%%", which matches any
        // text that is not null, so it works as no restriction in these two modes, unlike in
        // account mode.
        params.append({QStringLiteral("c"), QStringLiteral("%") + content + QStringLiteral("%")});
        sql += m2->isChecked() ? QStringLiteral("c.款项类别 like :c") : QStringLiteral("c.操作员 like :c");
    }
    // Surrounding blanks are dropped, so " 3 " asks for machine 3 and a box of blanks adds no
    // condition.
    const QString machine = cb2->currentText().trimmed();
    if (!machine.isEmpty()) {
        bool ok = false;
        const int no = machine.toInt(&ok);
        // An entry such as "3a" ends the query here, before openList(), so the rows listed so far
        // remain.
        if (!ok) {
            desktop().messages().information(QString::fromUtf8(kCashBookTitle), QStringLiteral("查询机号必须是数字,请重新输入!"));
            cb2->setFocus();
            return;
        }
        sql += QStringLiteral(" and c.机号=:m");
        params.append({QStringLiteral("m"), no});
    }
    // r1 adds nothing and therefore lists settled and unsettled rows together.
    if (r2->isChecked())
        sql += QStringLiteral(" and c.结算=0");
    else if (r3->isChecked())
        sql += QStringLiteral(" and c.结算<>0");
    // Whole days: the entry dates of the end day count, whatever their time.
    sql += QStringLiteral(" and c.输入日期>=:a and c.输入日期<:b order by c.输入日期 desc, c.单号");
    openList(sql, params);
}

void CashBookScreen::showAllOpen()
{
    // takeCaptionWords() reads the buttons, so r2 has to be set first. The mode buttons keep their
    // choice and still appear in the band, while the report text below names the list of all
    // unsettled rows.
    r2->setChecked(true);
    cb1->setCurrentIndex(-1);
    // The boxes are editable, so the text is emptied along with the selection; otherwise typed
    // words could remain in the band although this query ignores them.
    cb1->setEditText(QString());
    cb2->setCurrentIndex(-1);
    cb2->setEditText(QString());
    cashBookModeText() = QStringLiteral("按全部未结算款项查询");
    cashBookStateText() = QStringLiteral("未结算");
    takeCaptionWords();
    // The same query as in FormShow(): neither the dates nor the machine number restricts it.
    openList(QStringLiteral("select c.*, a.账户名称 as 收支账户 from 财_现金流量表 c join 财_账户 a on a.账户编号=c.账户 "
                            "where c.结算=0 and c.账户 in (") + cashBookAccounts() +
                 QStringLiteral(") order by c.输入日期 desc, c.单号"),
             {{QStringLiteral("s"), session().gShopId}});
}

void CashBookScreen::closeShiftClick()
{
    if (!LoginDialog::HasRight(127) || MainWindow::CheckEmpty(q1))
        return;
    if (!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否结算收支款!")))
        return;
    QVector<ShiftRow> rows;
    const int id = q1->fieldIndex(QStringLiteral("自动编号")), no = q1->fieldIndex(QStringLiteral("单号")),
              in = q1->fieldIndex(QStringLiteral("收入金额")), out = q1->fieldIndex(QStringLiteral("支出金额")),
              closed = q1->fieldIndex(QStringLiteral("结算"));
    // The rows are gathered and checked before anything is written. One settled row, as a query
    // with r1 can bring in, calls off the whole close instead of being skipped.
    for (int r = 0; r < q1->recordCount(); ++r) {
        if (q1->valueAt(r, closed).toInt() != 0) {
            desktop().messages().information(QString::fromUtf8(kCashBookTitle),
                                             QStringLiteral("本次查询含有已收款数据,请选择未收款查询!"));
            return;
        }
        rows.append({q1->valueAt(r, id).toLongLong(), q1->valueAt(r, no).toString(),
                     Money::fromVariant(q1->valueAt(r, in)), Money::fromVariant(q1->valueAt(r, out)), false});
    }
    const Session &s = session();
    try {
        closeShift(DM()->main(), rows, s.gToday, s.gMachineNo, s.gOperatorId);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("结算没有完成：") + errorMessage(e));
        // Leaves q1 as it was, so the user still sees the rows he tried to close.
        return;
    }
    showClosedRows(rows);
}

void CashBookScreen::showClosedRows(const QVector<ShiftRow> &rows)
{
    // The rows just closed stay listed, ticked, in the list's order, so that
    // the close's report can be printed; re-running the list's own query
    // would find none of them, since it asks for open rows. They are read
    // back as the close left them, by their numbers, a bounded piece at a time.
    constexpr int kPiece = 500;
    DbRows closed;
    try {
        // With 1200 rows this makes three queries, for 500, 500 and 200 numbers, which keeps the
        // count of bound parameters in a single statement limited.
        for (int from = 0; from < rows.size(); from += kPiece) {
            QStringList marks;
            DbParamList params;
            for (int i = from; i < std::min<int>(from + kPiece, rows.size()); ++i) {
                // Names restart at i0 in each piece, since marks and params are new each time;
                // every mark needs its parameter of the same name.
                const QString name = QStringLiteral("i") + QString::number(i - from);
                marks << QStringLiteral(":") + name;
                params.append({name, rows[i].id});
            }
            DbRows part = DM()->main().select(
                QStringLiteral("select c.*, a.账户名称 as 收支账户 from 财_现金流量表 c join 财_账户 a on a.账户编号=c.账户 "
                               "where c.自动编号 in (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                params);
            // Each piece has the same columns, so they are taken once and later pieces add only
            // their rows.
            if (closed.columns.isEmpty()) {
                closed.columns = part.columns;
                closed.types = part.types;
            }
            closed.rows += part.rows;
        }
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
        // Returns before q1 is touched, so a failed read leaves the earlier list on screen.
        return;
    }
    // The queries have no "order by", and an "in" list promises no order. The hash gives each
    // number its place in the old list, so the sort need not search for it at each comparison.
    QHash<qint64, int> position;
    for (int i = 0; i < rows.size(); ++i)
        position.insert(rows[i].id, i);
    const int idColumn = closed.columnIndex(QStringLiteral("自动编号"));
    // The rows were fetched by these very numbers, so each one has an entry in position and the
    // default 0 is not used for a missing one.
    std::sort(closed.rows.begin(), closed.rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        return position.value(a[idColumn].toLongLong()) < position.value(b[idColumn].toLongLong());
    });
    q1->close();
    // Hands the rows over without copying; closed must not be used after this. The totals are then
    // worked out from the new content.
    q1->openWithRows(std::move(closed));
    updateTotals();
}

void CashBookScreen::openAccounts()
{
    const Session &s = session();
    try {
        if (s.gAllBranches == 1)
            DM()->OpenSQL(q3, QStringLiteral("select * from 财_账户 order by shopid, 账户编号"));
        else
            DM()->OpenSQL(q3, QStringLiteral("select * from 财_账户 where shopid=:a order by shopid, 账户编号"),
                          {{QStringLiteral("a"), s.gShopId}});
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
    // Adds up the accounts listed in q3, so the figure covers one branch or all of them, as the
    // query above was chosen.
    Money sum;
    const int amount = q3->fieldIndex(QStringLiteral("金额"));
    for (int r = 0; r < q3->recordCount(); ++r)
        sum += Money::fromVariant(q3->valueAt(r, amount));
    accountsBand->setText(QStringLiteral("账户金额总计：￥") + sum.toPlainString());
    // Called directly so that the fields and the difference follow the fresh amounts without
    // depending on a scroll signal from the reload.
    showCountAccount();
}

void CashBookScreen::countPanelClick()
{
    // Reloads the accounts on each click, the one that hides the panel included, so the panel
    // opens with current book amounts.
    openAccounts();
    countPanel->setVisible(!countPanel->isVisible());
    if (countPanel->isVisible())
        counts.first()->setFocus();
}

void CashBookScreen::showCountAccount()
{
    // Without a current account the number and name are blank and the book amount counts as zero;
    // value() is called only when there is a record.
    const bool any = q3->isOpen() && !q3->isEmpty();
    c_no->setText(any ? q3->value(QStringLiteral("账户号码")).toString() : QString());
    c_name->setText(any ? q3->value(QStringLiteral("账户名称")).toString() : QString());
    const Money book = any ? Money::fromVariant(q3->value(QStringLiteral("金额"))) : Money();
    c_book->setText(formatNumber(book, QStringLiteral("0.00")));
    // The counts stay when the account changes and are compared with the new book amount. nullptr
    // says that no box was edited, so none can be blamed for a bad entry.
    countChanged(nullptr);
}

void CashBookScreen::countChanged(QLineEdit *box)
{
    QStringList texts;
    for (QLineEdit *n : counts)
        texts << n->text();
    // An empty result means that some count was not accepted. The edited box is then set to 0 and
    // the sum tried once more; the texts have to be read again because that box has changed.
    std::optional<Money> total = cashCountTotal(texts);
    if (!total) {
        desktop().messages().information(QString::fromUtf8(kCashBookTitle), QStringLiteral("点算数量必须是整数,请重新输入!"));
        if (box) {
            box->setText(QStringLiteral("0"));
            box->setFocus();
            box->selectAll();
        }
        texts.clear();
        for (QLineEdit *n : counts)
            texts << n->text();
        total = cashCountTotal(texts);
        // Happens when the bad count is in another box or no box was passed. The amounts, sums and
        // result then keep their earlier values.
        if (!total)
            return;
    }
    // Face values and boxes are paired by index, so the two lists need the same order and length.
    // toInt() can be used without a check because the texts have just passed cashCountTotal().
    const QVector<Money> &faces = cashFaceValues();
    for (int i = 0; i < counts.size(); ++i)
        amounts.at(i)->setText(formatNumber(faces.at(i) * counts.at(i)->text().trimmed().toInt(), QStringLiteral("0.00")));
    m_counted = *total;
    c_total->setText(formatNumber(m_counted, QStringLiteral("￥0.00")));
    c_counted->setText(formatNumber(m_counted, QStringLiteral("0.00")));
    // Read from the record rather than from c_book, whose text is already formatted.
    const Money book = q3->isOpen() && !q3->isEmpty() ? Money::fromVariant(q3->value(QStringLiteral("金额"))) : Money();
    // Counted less book: 950.00 counted against 1000.00 gives -50.00, a shortage, shown in red; a
    // surplus is positive and red as well. Green needs a difference of exactly zero.
    const Money diff = m_counted - book;
    c_diff->setText(formatNumber(diff, QStringLiteral("0.00")));
    c_result->setText(diff.isZero() ? QStringLiteral("账户金额与实际金额相符") : QStringLiteral("账户金额与实际金额不相符"));
    c_result->setStyleSheet(diff.isZero() ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}

void CashBookScreen::recount()
{
    // setText() does not set off countChanged(), so the amounts and sums still show the old count
    // until openAccounts() below reaches it through showCountAccount(). The boxes must therefore
    // be cleared before that call.
    for (QLineEdit *n : counts)
        n->setText(QStringLiteral("0"));
    c_counter->setText(QStringLiteral("点算员工：") + session().gOperatorName);
    // This dataset belongs to the data module, not to the screen, so it is refreshed only if it
    // exists and is already open.
    if (DM()->Q_Bank && DM()->Q_Bank->isOpen())
        DM()->Q_Bank->refresh();
    openAccounts();
    if (q1->isOpen())
        q1->refresh();
    // Has to follow the refresh of q1, as the totals are computed from its rows and not by the
    // database.
    updateTotals();
    counts.first()->setFocus();
}

void CashBookScreen::print(int which)
{
    if (!LoginDialog::HasRight(128) || MainWindow::CheckEmpty(q1))
        return;
    // which is used as an index without a range check, so a caller must pass 0, 1 or 2, in the
    // order of these names; the menu actions do.
    static const char *const templates[] = {"现金流量常用报表", "现金结算报表", "账户点算报表"};
    // q3 stays closed until the count panel or a recount opens it. Opening it here supplies the
    // report's account rows and fills the count fields read below, even if the panel was never
    // shown.
    if (!q3->isOpen())
        openAccounts();
    const Session &s = session();
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // Most figures are taken as text from the widgets, so the paper shows the same formatted
    // amounts as the screen; a change to a box's format changes the report too.
    Mainfrm()->printTemplate(QString::fromUtf8(templates[which]),
                             {{q1, QStringLiteral("现金流量资料")}, {q3, QStringLiteral("账户资料")}},
                             {{QStringLiteral("公司标题"), s.gCompanyName + QStringLiteral("现金流量报表")},
                              {QStringLiteral("公司标题1"), s.gCompanyName + QStringLiteral("收款结算表")},
                              {QStringLiteral("开单人员"), s.gOperatorName},
                              {QStringLiteral("报表查询方式"), cashBookModeText()},
                              {QStringLiteral("报表结算方式"), cashBookStateText()},
                              {QStringLiteral("查询内容"), cb1->currentText()},
                              {QStringLiteral("查询机号"), cb2->currentText()},
                              {QStringLiteral("查询单数"), t1->text()},
                              {QStringLiteral("总收入"), t2->text()},
                              {QStringLiteral("总开支"), t3->text()},
                              {QStringLiteral("余额"), t4->text()},
                              {QStringLiteral("开始日期"), d1->date().toString(fmt)},
                              {QStringLiteral("结束日期"), d2->date().toString(fmt)},
                              {QStringLiteral("清点账户号码"), c_no->text()},
                              {QStringLiteral("清点账户名称"), c_name->text()},
                              {QStringLiteral("现有账户金额"), c_book->text()},
                              {QStringLiteral("清点账户金额"), c_counted->text()},
                              {QStringLiteral("清点误差金额"), c_diff->text()}},
                             false, true);
}

// kind is 1 for the spreadsheet and 2 for the web page, as the menu passes it. The export is given
// the grid g1 rather than the dataset.
void CashBookScreen::exportGrid(int kind) { LoginDialog::ExportGrid(kind, QStringLiteral("现金流水明细报表"), g1); }

}  // namespace tavk

#include "moc_cash_book_screen.cpp"
