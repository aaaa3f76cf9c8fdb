/*
 * Builds the parts bill search window and the selects behind it. Every search uses the same joined
 * select and order and differs only in its where clause and bound values; the result goes into q1,
 * which feeds the grid, and showTotals then recounts from those rows. On first show the session
 * decides between one bill and all of them. The number page and the statistics page share one run
 * button, and the page in front decides which search it starts.
 */
#include "reports/parts_sales_statistics_dialog.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/money.h"
#include "platform/number_format.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Every bill with the names the grid shows: its sales type, customer,
// salesperson (an employee) and warehouse. A bill whose customer or
// salesperson is gone is still listed, with the name empty.
const char *const kPartsBills =
    "select m.*,y.类别名字 as 类别,t.名称 as 客户名称,e.名字 as 销售人员,w.仓库名字 as 销售仓 "
    "from Quenda_销售主表 m "
    "left join 公共数据表 y on y.类别=3 and y.排列编号=m.类型 "
    "left join Quenda_客户资料 t on t.编号=m.客户 "
    "left join 雇员资料 e on e.编号=m.销售人 "
    "left join 仓库资料 w on w.仓库编号=m.仓库 ";
// The leading space matters, as this is glued straight onto a where clause. The bill number
// settles the order of bills entered at the same time.
const char *const kPartsOrder = " order by m.输入日期 desc,m.单号";

}  // namespace

// Appends to params in step with the placeholders it writes, so the caller passes an empty list
// and binds the list it gets back. A missing name is null after the left join and no pattern
// matches null, so such bills drop out of this search, though the unfiltered list shows them.
QString partsSalesSearchSql(const PartsSalesSearch &s, QVector<QPair<QString, QVariant>> &params)
{
    // By salesperson only the bills that name one can match; by customer
    // every bill of a customer so named, with a salesperson or without.
    QString where = s.bySalesperson ? QStringLiteral("where e.名字 like :t escape '!'")
                                    : QStringLiteral("where t.名称 like :t escape '!'");
    params.append({QStringLiteral("t"), containsPattern(s.text)});
    // The upper bound is the day after the last one, exclusive, so times within the last day still
    // count: for 1 to 31 March the bounds are 1 March and 1 April, and a bill of 31 March 18:30 is
    // found.
    if (s.datesOn) {
        where += QStringLiteral(" and m.销售日期>=:a and m.销售日期<:b");
        params.append({QStringLiteral("a"), s.first});
        params.append({QStringLiteral("b"), s.last.addDays(1)});
    }
    return QString::fromUtf8(kPartsBills) + where + QString::fromUtf8(kPartsOrder);
}

PartsSalesStatisticsDialog::PartsSalesStatisticsDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("TZSellfrm"));
    setWindowTitle(QStringLiteral("工程部用料销售管理"));
    resize(980, 600);
    auto *outer = new QVBoxLayout(this);

    auto *top = named<QTabWidget>(this, "PageControl1");
    auto *billPage = named<QWidget>(top, "TabSheet1");
    top->addTab(billPage, QStringLiteral("单据查询"));
    auto *billLayout = new QHBoxLayout(billPage);
    pages = named<QTabWidget>(billPage, "pages");
    billLayout->addWidget(pages, 1);

    auto *byNumber = named<QWidget>(pages, "byNumber");
    auto *nl = new QVBoxLayout(byNumber);
    nl->addWidget(new QLabel(QStringLiteral("单号查询-请输入要查询的单号"), byNumber));
    f1 = named<QLineEdit>(byNumber, "f1");
    nl->addWidget(f1);
    nl->addStretch();
    pages->addTab(byNumber, QStringLiteral("单号查询"));

    auto *byStats = named<QWidget>(pages, "byStats");
    auto *sl = new QGridLayout(byStats);
    r1 = named<QRadioButton>(byStats, "r1", QStringLiteral("按客户名称"));
    r2 = named<QRadioButton>(byStats, "r2", QStringLiteral("按销售人员"));
    // The two buttons share a parent and so exclude each other; with this one set from the start,
    // runClick needs to ask only r2.
    r1->setChecked(true);
    f2 = named<QLineEdit>(byStats, "f2");
    c2 = named<QCheckBox>(byStats, "c2", QStringLiteral("日期"));
    DA1 = named<QDateEdit>(byStats, "DA1");
    DA2 = named<QDateEdit>(byStats, "DA2");
    for (QDateEdit *d : {DA1, DA2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Matches the date box, which starts unticked; its toggled handler below enables both
        // fields together.
        d->setEnabled(false);
    }
    sl->addWidget(r1, 0, 0);
    sl->addWidget(r2, 0, 1);
    sl->addWidget(f2, 0, 2, 1, 3);
    sl->addWidget(c2, 1, 0);
    sl->addWidget(new QLabel(QStringLiteral("开始日期从"), byStats), 1, 1);
    sl->addWidget(DA1, 1, 2);
    sl->addWidget(new QLabel(QStringLiteral("到"), byStats), 1, 3);
    sl->addWidget(DA2, 1, 4);
    pages->addTab(byStats, QStringLiteral("统计查询"));

    auto *buttons = new QVBoxLayout;
    b1 = named<QPushButton>(billPage, "b1", QStringLiteral("执行查询"));
    b2 = named<QPushButton>(billPage, "b2", QStringLiteral("新的查询"));
    buttons->addWidget(b1);
    buttons->addWidget(b2);
    buttons->addStretch();
    billLayout->addLayout(buttons);
    // Keeps the search area low, so that the grid, the stretching item of the layout, gets the
    // rest of the height.
    top->setMaximumHeight(150);
    outer->addWidget(top);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    g1 = named<DataGrid>(this, "g1");
    g1->setReadOnly(true);
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text(QStringLiteral("类别"), 80), GridColumn::text(QStringLiteral("单号"), 130),
                    GridColumn::text(QStringLiteral("客户名称"), 160), GridColumn::text(QStringLiteral("销售日期"), 130),
                    GridColumn::number(QStringLiteral("金额"), QStringLiteral("0.00"), 90),
                    GridColumn::text(QStringLiteral("销售人员"), 80), GridColumn::text(QStringLiteral("销售仓"), 90),
                    GridColumn::text(QStringLiteral("制单人"), 70)});
    outer->addWidget(g1, 1);

    auto *foot = new QHBoxLayout;
    m1 = named<QLabel>(this, "m1");
    m2 = named<QLabel>(this, "m2");
    foot->addWidget(m1);
    foot->addSpacing(30);
    foot->addWidget(m2);
    foot->addStretch();
    outer->addLayout(foot);

    connect(b1, &QPushButton::clicked, this, [this] { runClick(); });
    connect(b2, &QPushButton::clicked, this, [this] { newQuery(); });
    connect(f1, &QLineEdit::returnPressed, this, [this] { runClick(); });
    connect(f2, &QLineEdit::returnPressed, this, [this] { runClick(); });
    connect(c2, &QCheckBox::toggled, this, [this](bool on) {
        DA1->setEnabled(on);
        DA2->setEnabled(on);
    });
    // Page 1 is the statistics page by the order of the addTab calls above; inserting a tab before
    // it would shift this test and the one in runClick. Each switch to the page puts both dates
    // back to the session's day, dropping a range entered earlier.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) {
            DA1->setDate(session().gToday);
            DA2->setDate(session().gToday);
        }
    });
    // Nothing is open yet, so this fills the two labels with zero figures until the first query.
    showTotals();
}

PartsSalesStatisticsDialog::~PartsSalesStatisticsDialog() = default;

// In the one-bill case the number is matched exactly, unlike the number page, which finds a text
// anywhere in it. gViewOnly and gParamText must therefore be set before the dialog is first shown.
void PartsSalesStatisticsDialog::FormShow()
{
    Session &s = session();
    DA1->setDate(s.gToday);
    DA2->setDate(s.gToday);
    // Opened for one bill from the parts sales query, or for all of them.
    if (s.gViewOnly == 1)
        open(QStringLiteral("where m.单号=:n"), {{QStringLiteral("n"), s.gParamText}});
    else
        open(QString(), {});
}

// The flag lives in the session and outlasts this dialog. Left at 1, it would make the next
// opening show the single bill again instead of the full list.
void PartsSalesStatisticsDialog::closeEvent(QCloseEvent *e)
{
    session().gViewOnly = 0;
    FirstShow<QDialog>::closeEvent(e);
}

// Lists all bills again, also when the dialog was opened for a single one. The choice of customer
// or salesperson and the date tick stay as they are.
void PartsSalesStatisticsDialog::newQuery()
{
    f1->clear();
    f2->clear();
    DA1->setDate(session().gToday);
    DA2->setDate(session().gToday);
    open(QString(), {});
}

// The date check applies only while the dates are ticked, and a range of one day passes. When it
// fails, the earlier result stays in the grid.
void PartsSalesStatisticsDialog::runClick()
{
    if (pages->currentIndex() == 0) {
        open(QStringLiteral("where m.单号 like :t escape '!'"), {{QStringLiteral("t"), containsPattern(f1->text())}});
        return;
    }
    if (c2->isChecked() && DA2->date() < DA1->date()) {
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("开始日期不能大于结束日期~!"));
        return;
    }
    QVector<QPair<QString, QVariant>> params;
    // The values are given by position, in the order the fields of PartsSalesSearch are declared;
    // reordering that struct would swap them here. This stays a statement of its own because
    // params must be filled before OpenSQL reads it.
    const QString sql = partsSalesSearchSql({r2->isChecked(), f2->text(), c2->isChecked(), DA1->date(), DA2->date()},
                                            params);
    try {
        DM()->OpenSQL(q1, sql, params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
    // Runs after a failure as well, so the labels describe what q1 holds at that point and not the
    // search that was asked for.
    showTotals();
}

// where is either empty or a full clause starting with "where"; it is pasted into the select as
// text, so outside values belong in params. Errors end here as a message, which lets FormShow and
// newQuery call it without a guard.
void PartsSalesStatisticsDialog::open(const QString &where, const QVector<QPair<QString, QVariant>> &params)
{
    try {
        DM()->OpenSQL(q1, QString::fromUtf8(kPartsBills) + where + QString::fromUtf8(kPartsOrder), params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
    showTotals();
}

// Works from the rows already loaded, not from a second query, so count and sum always fit the
// grid. Rows are read by index, which leaves the current record where it is, and Money keeps the
// addition decimal instead of binary. A closed dataset gives 0 for both.
void PartsSalesStatisticsDialog::showTotals()
{
    Money sum;
    int rows = 0;
    if (q1->isOpen()) {
        const int amount = q1->fieldIndex(QStringLiteral("金额"));
        rows = q1->recordCount();
        for (int r = 0; r < rows; ++r)
            sum += Money::fromVariant(q1->valueAt(r, amount));
    }
    m1->setText(QStringLiteral("合共金额：") + formatNumber(sum, QStringLiteral("￥0.00")));
    m2->setText(QStringLiteral("交易次数共:") + QString::number(rows) + QStringLiteral(" 次"));
}

}  // namespace tavk

#include "moc_parts_sales_statistics_dialog.cpp"
