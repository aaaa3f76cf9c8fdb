/*
 * Lets the user list, enter, copy, change, delete and print business quotations. q1 holds the list
 * and the header row in edit, while q2 holds the lines of one quotation: from the saved table
 * while browsing, from a local scratch table during an edit. m_state (0 browsing, 1 adding, 2
 * changing) decides which handlers act and where the totals take the other charge from, so it has
 * to be set before the lines are bound again. Saving gathers header and lines into one Quotation,
 * which QuotationBook writes in a single call; cancelling drops the q1 edit and the scratch rows.
 */
#include "service/quotation_screens.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"
#include "service/project_book.h"
#include "service/quotation_book.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

// Returns true only when write came back without an exception, so a caller can return on false and
// leave the edit open for another try. The two refusals show their own text; other standard
// exceptions are shown as an error with lead in front. Handlers are tried in order, so the
// refusals have to stand before the general one.
bool runQuotationWrite(const QString &lead, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const QuotationRefused &e) {
        MainWindow::ShowInfo(e.message());
    } catch (const ProjectRefused &e) {
        MainWindow::ShowInfo(e.message());
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("错误"), lead + QStringLiteral("：") + errorMessage(e));
    }
    return false;
}

namespace {

// The list's customer name, read by key for each listed quotation.
const QString kCustomerName =
    QStringLiteral("(select 名称 from Quenda_客户资料 c where c.编号=m.单位编号) as 报价单位");

// searchClick compares the box with this same constant and treats a match as nothing to search
// for.
const QString kQuotationSearchHint = QStringLiteral("请输入查询内容");

// Enter in a box runs the action (the entry panel moves on by Enter).
class QuotationEnterFilter : public QObject {
public:
    // onKey gets the box and the key code, and returns true to swallow the key.
    QuotationEnterFilter(QObject *parent, std::function<bool(QObject *, int)> onKey)
        : QObject(parent), m_onKey(std::move(onKey)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The cast below is valid only for key events, so the type is tested first. Other events
        // pass on untouched.
        if (e->type() == QEvent::KeyPress)
            return m_onKey(o, static_cast<QKeyEvent *>(e)->key());
        return false;
    }

private:
    std::function<bool(QObject *, int)> m_onKey;
};

// Two decimals, so 12.5 is shown as 12.50. The text also goes into the charge and price boxes,
// which are parsed again on saving or adding a line, so it has to stay readable as an amount.
QString quotationMoneyText(Money m)
{
    return formatNumber(m, QStringLiteral("0.00"));
}

}  // namespace

// Builds the widgets, binds them to q1 and connects the signals; the list itself is first read in
// FormShow. The data sets come first because the source, the grids and the bindings refer to them,
// and setEditing(0) comes last because it touches widgets from all parts of the layout.
BusinessQuotationScreen::BusinessQuotationScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZhcbjfrm"));
    setWindowTitle(QStringLiteral("企业客户业务报价系统"));
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));
    m_source = new DataSource(q1, this);

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    bExit = named<QToolButton>(bar, "bExit", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("复制新增"));
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("打印"));
    auto *printMenu = new QMenu(b5);
    printMenu->addAction(QStringLiteral("打印客户报价"), this, [this] { runGuarded([this] { print(false); }); });
    printMenu->addAction(QStringLiteral("打印客户报价-带统计"), this, [this] { runGuarded([this] { print(true); }); });
    b5->setMenu(printMenu);
    b5->setPopupMode(QToolButton::InstantPopup);
    C_design = named<QCheckBox>(bar, "C_design", QStringLiteral("打印格式设计"));
    E_search = named<QLineEdit>(bar, "E_search", kQuotationSearchHint);
    bSearch = named<QToolButton>(bar, "bSearch", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{bExit, b1, b2, b3, b4, b5, C_design})
        barLayout->addWidget(w);
    barLayout->addStretch();
    barLayout->addWidget(new QLabel(QStringLiteral("按单位名称或项目内容查询"), bar));
    barLayout->addWidget(E_search);
    barLayout->addWidget(bSearch);
    root->addWidget(bar);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *header = named<QWidget>(this, "headerPanel");
    auto *form = new QGridLayout(header);
    e_no = namedReadOnly(header, "e_no");
    e_date = namedDate(header, "e_date");
    e_project = named<QLineEdit>(header, "e_project");
    e_customer = named<QComboBox>(header, "e_customer");
    e_customer->setMaxVisibleItems(40);
    bCustomer = named<QToolButton>(header, "bCustomer", QStringLiteral("..."));
    e_contact = named<QLineEdit>(header, "e_contact");
    e_phone = named<QLineEdit>(header, "e_phone");
    e_address = named<QLineEdit>(header, "e_address");
    e_status = named<QComboBox>(header, "e_status");
    // The empty first entry stands for a quotation without a status. showStamp also falls back to
    // it when the stored text is not in the list.
    e_status->addItems({QString(), QStringLiteral("报价中"), QStringLiteral("已完成"), QStringLiteral("已作废")});
    e_employee = named<QComboBox>(header, "e_employee");
    e_remark = named<QLineEdit>(header, "e_remark");
    e_charge = named<QLineEdit>(header, "e_charge");
    e_chargeRemark = named<QLineEdit>(header, "e_chargeRemark");
    stamp = named<QLabel>(header, "stamp");
    stamp->setFixedSize(110, 70);
    stamp->setAlignment(Qt::AlignCenter);
    layOutForm(form, header,
               {{{QStringLiteral("装配单号"), e_no}, {QStringLiteral("报价日期"), e_date}},
                {{QStringLiteral("报价项目"), e_project, nullptr, 2}},
                {{QStringLiteral("客户名称"), e_customer, bCustomer}, {QStringLiteral("联系人"), e_contact}},
                {{QStringLiteral("联系电话"), e_phone}, {QStringLiteral("联系地址"), e_address}},
                {{QStringLiteral("报价状态"), e_status}, {QStringLiteral("报价员工"), e_employee}},
                {{QStringLiteral("报价备注"), e_remark, nullptr, 2}},
                {{QStringLiteral("其它收费"), e_charge}, {QStringLiteral("收费备注"), e_chargeRemark}}});
    form->addWidget(stamp, 0, 6, 3, 1);
    left->addWidget(header);

    entryPanel = named<QWidget>(this, "entryPanel");
    auto *entry = new QGridLayout(entryPanel);
    E_tm = named<QLineEdit>(entryPanel, "E_tm");
    e_name = named<QLineEdit>(entryPanel, "e_name");
    e_kind = namedReadOnly(entryPanel, "e_kind");
    e_quantity = named<QLineEdit>(entryPanel, "e_quantity", QStringLiteral("1"));
    e_unit = named<QLineEdit>(entryPanel, "e_unit");
    e_price = named<QLineEdit>(entryPanel, "e_price", QStringLiteral("0"));
    e_lineRemark = named<QLineEdit>(entryPanel, "e_lineRemark");
    layOutForm(entry, entryPanel,
               {{{QStringLiteral("商品编号、助记码或条形码"), E_tm}, {QStringLiteral("商品名称[规格]"), e_name},
                 {QStringLiteral("所属种类名称"), e_kind}},
                {{QStringLiteral("数量"), e_quantity}, {QStringLiteral("单位"), e_unit},
                 {QStringLiteral("报价价格"), e_price}},
                {{QStringLiteral("备注"), e_lineRemark, nullptr, 3}}});
    left->addWidget(entryPanel);

    g3 = named<DataGrid>(this, "g3");
    g3->setReadOnly(true);
    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("编号"), 60),
                    GridColumn::text(QStringLiteral("品名"), 180), GridColumn::text(QStringLiteral("类别"), 90),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("一级价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("报价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("贵宾价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("0.##"), 70)});
    g3->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));
    g3->setMaximumHeight(180);
    // Its visibility doubles as state: productEnter takes a hit only while this grid is showing.
    g3->hide();
    left->addWidget(g3);

    g2 = named<DataGrid>(this, "g2");
    g2->setDataSet(q2);
    g2->setReadOnly(true);
    left->addWidget(g2, 1);
    auto *lineMenu = new QMenu(g2);
    lineMenu->addAction(QStringLiteral("删行-删除本商品"), this, [this] { runGuarded([this] { deleteLine(); }); });
    g2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens while browsing too; deleteLine itself tests the state and does nothing then.
    connect(g2, &QWidget::customContextMenuRequested, this, [lineMenu](const QPoint &) { lineMenu->popup(QCursor::pos()); });

    auto *totals = new QHBoxLayout;
    t_materials = namedReadOnly(this, "t_materials");
    t_other = namedReadOnly(this, "t_other");
    t_total = namedReadOnly(this, "t_total");
    for (auto [caption, box] : {std::pair{"用料金额", t_materials}, std::pair{"其它金额", t_other},
                                std::pair{"报价总额", t_total}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(box);
    }
    totals->addStretch();
    left->addLayout(totals);
    body->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *filters = new QHBoxLayout;
    r1 = named<QRadioButton>(this, "r1", QStringLiteral("全部"));
    r2 = named<QRadioButton>(this, "r2", QStringLiteral("报价"));
    r3 = named<QRadioButton>(this, "r3", QStringLiteral("完成"));
    r4 = named<QRadioButton>(this, "r4", QStringLiteral("作废"));
    r1->setChecked(true);
    e_limit = named<QSpinBox>(this, "e_limit");
    // The number goes straight into the limit clause of filterClick, so 0 gives an empty list. A
    // new value takes effect the next time that query runs, not when the box changes.
    e_limit->setRange(0, 1000000);
    e_limit->setValue(1000);
    e_limit->setSuffix(QStringLiteral("条数据"));
    for (QWidget *w : std::initializer_list<QWidget *>{r1, r2, r3, r4, e_limit})
        filters->addWidget(w);
    right->addLayout(filters);
    g1 = named<DataGrid>(this, "g1");
    g1->setReadOnly(true);
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text(QStringLiteral("项目"), QStringLiteral("报价项目"), 140),
                    GridColumn::text(QStringLiteral("报价单位"), 120),
                    GridColumn::text(QStringLiteral("报价日期"), 80), GridColumn::text(QStringLiteral("状态"), 60)});
    right->addWidget(g1, 1);
    body->addLayout(right, 2);
    root->addLayout(body, 1);

    // e_status and e_charge are left out of these bindings: the status is written to q1 by its own
    // handler below, and the charge is parsed by gather.
    bindLineEdit(m_source, e_no, QStringLiteral("单号"), true);
    bindDateEdit(m_source, e_date, QStringLiteral("报价日期"));
    bindLineEdit(m_source, e_project, QStringLiteral("项目"));
    bindLineEdit(m_source, e_contact, QStringLiteral("联系人"));
    bindLineEdit(m_source, e_phone, QStringLiteral("电话"));
    bindLineEdit(m_source, e_address, QStringLiteral("联系"));
    bindLineEdit(m_source, e_remark, QStringLiteral("备注"));
    bindLineEdit(m_source, e_chargeRemark, QStringLiteral("收费备注"));
    // Without a data module the screen can still be built, but the two combos and the hit grid
    // stay unbound. FormShow uses the module without a test, so it must exist by then.
    if (DM()) {
        DM()->BindKeyedCombo(m_source, e_customer, QStringLiteral("单位编号"), DM()->customerList());
        bindLookupCombo(m_source, e_employee, QStringLiteral("报价人员"), DM()->Q_Employee, QStringLiteral("编号"),
                        QStringLiteral("名字"));
        g3->setDataSet(DM()->Q_foundpro);
        readOnWhenScrolled(g3->view(), DM()->Q_foundpro);  // the search reads its first hits only
    }
    connect(m_source, &DataSource::errorOccurred, this, [](const QString &m) { showPromptBox(m); });

    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(b4, &QToolButton::clicked, this, [this] { runGuarded([this] { copyClick(); }); });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    // textEdited reports typing only, so a text set by code starts no search. The same holds for
    // the charge and product boxes below.
    connect(E_search, &QLineEdit::textEdited, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(C_design, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(C_design); });
    connect(bCustomer, &QToolButton::clicked, this, [this] { runGuarded([this] { customerLookup(); }); });
    for (QRadioButton *r : {r1, r2, r3, r4})
        connect(r, &QRadioButton::clicked, this, [this] { runGuarded([this] { filterClick(); }); });
    // Writes the status only during an edit and only when it differs, so browsing through the list
    // never puts a value into q1.
    connect(e_status, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (m_state != 0 && q1->isOpen() && q1->value(QStringLiteral("状态")).toString() != t)
            q1->setValue(QStringLiteral("状态"), t);
    });
    if (DM()) {
        connect(e_employee, &QComboBox::highlighted, this, [] { DM()->FilterEmployees(0); });
        connect(e_employee, &QComboBox::activated, this, [] { DM()->FilterEmployees(1); });
    }
    // The other charge follows its box as it is typed.
    connect(e_charge, &QLineEdit::textEdited, this, [this] { updateTotals(); });
    // While browsing, a move in the list loads that quotation's lines and stamp. During an edit
    // this must not happen, because bindLines(false) would replace the scratch lines on screen
    // with the saved ones.
    connect(q1, &DataSet::afterScroll, this, [this] {
        if (m_state == 0) {
            bindLines(false);
            showStamp();
        }
    });
    // Fills the line amount that bindLines adds as a calculated field: quantity 3 at price 12.50
    // gives 37.50.
    connect(q2, &DataSet::calcFields, this, [this] {
        const Money qty = Money::fromVariant(q2->value(QStringLiteral("数量")));
        const Money price = Money::fromVariant(q2->value(QStringLiteral("价格")));
        q2->fieldByName(QStringLiteral("小计")).setValue((qty * price).toVariant());
    });
    // Posting or deleting a line changes the sum without a new bindLines, so the totals are
    // recounted from these two signals.
    connect(q2, &DataSet::afterPost, this, [this] { updateTotals(); });
    connect(q2, &DataSet::afterDelete, this, [this] { updateTotals(); });
    connect(E_tm, &QLineEdit::textEdited, this, [this] { runGuarded([this] { productTyped(); }); });
    connect(g3, &DataGrid::recordDoubleClicked, this, [this] { runGuarded([this] { takeHit(); }); });
    // Routes the keys of the entry boxes. Enter on the product box looks up or takes a product, on
    // the line remark it adds the line, and on the boxes between it moves the focus on. Returning
    // true keeps the key from reaching the box itself.
    auto *keys = new QuotationEnterFilter(this, [this](QObject *o, int key) {
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (o == E_tm && enter) {
            runGuarded([this] { productEnter(); });
            return true;
        }
        // Down enters the hit grid only when it is showing rows; otherwise the key stays with the
        // box.
        if (o == E_tm && key == Qt::Key_Down && g3->isVisible() && g3->dataSet() && !g3->dataSet()->isEmpty()) {
            g3->setFocus();
            return true;
        }
        if (o == e_lineRemark && enter) {
            runGuarded([this] { addLine(); });
            return true;
        }
        if (enter && (o == e_name || o == e_quantity || o == e_unit || o == e_price)) {
            focusNextChild();
            return true;
        }
        return false;
    });
    for (QWidget *w : std::initializer_list<QWidget *>{E_tm, e_name, e_quantity, e_unit, e_price, e_lineRemark})
        w->installEventFilter(keys);
    setEditing(0);
}

// The children are destroyed by the base classes, after this class's own part is gone. Cutting
// their connections first keeps a signal sent during that teardown, such as one from a data set,
// from running a handler on a half-destroyed screen.
BusinessQuotationScreen::~BusinessQuotationScreen()
{
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

// The employee list is opened before the quotations are read, so that the bound employee combo has
// its names when the first row is shown.
void BusinessQuotationScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    DM()->EnsureOpen(DM()->Q_Employee);
    filterClick();
}

// Gives an empty string when the list is closed or has no rows, instead of reading a field without
// a current row.
QString BusinessQuotationScreen::currentNo() const
{
    return q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("单号")).toString() : QString();
}

// Replaces the list with the result of sql. Fields and parameters of the last query are dropped
// first, so none carry over to a select that does not use them. A given keepNo is located before
// the lines are read, so that lines and stamp belong to the row the cursor ends on.
void BusinessQuotationScreen::openList(const QString &sql, const DbParamList &params, const QString &keepNo)
{
    q1->close();
    q1->clearFields();
    q1->setDb(DM()->Connection1);
    q1->setSql(sql);
    q1->clearParams();
    for (const auto &p : params)
        q1->setParam(p.first, p.second);
    q1->open();
    if (!keepNo.isEmpty())
        q1->locate(QStringLiteral("单号"), keepNo);
    bindLines(false);
    showStamp();
}

// Lists quotations by the checked status, newest first. With 完成 checked and 1000 in the box, the
// query filters 状态 by the pattern for 已完成 and ends in "limit 1000". The "1=1" of the unfiltered
// case gives the appended shop filter a condition to follow.
void BusinessQuotationScreen::filterClick()
{
    // q1 holds the row being edited, so reopening it here would lose the edit.
    if (m_state != 0)
        return;
    QString status;
    if (r2->isChecked())
        status = QStringLiteral("报价中");
    else if (r3->isChecked())
        status = QStringLiteral("已完成");
    else if (r4->isChecked())
        status = QStringLiteral("已作废");
    // 全部 lists quotations without a status too (a new one has none until
    // the user picks one).
    openList(QStringLiteral("select m.*,") + kCustomerName + QStringLiteral(" from Quenda_业务报价主表 m where ") +
                 (status.isEmpty() ? QStringLiteral("1=1 ") : QStringLiteral("状态 like :s escape '!' ")) +
                 session().gShopAndFilter + QStringLiteral(" order by 报价日期 desc,单号 desc limit ") +
                 QString::number(e_limit->value()),
             status.isEmpty() ? DbParamList{} : DbParamList{{QStringLiteral("s"), containsPattern(status)}});
}

// Searches the project text and the customer name, leaving the status buttons and the row limit
// out of account. An emptied box returns early and keeps the last list on screen.
void BusinessQuotationScreen::searchClick()
{
    const QString text = E_search->text().trimmed();
    if (text.isEmpty() || text == kQuotationSearchHint)
        return;
    if (m_state != 0) {
        MainWindow::ShowSaveFirst();
        E_search->clear();
        return;
    }
    // The parentheses hold the two alternatives together. Without them the shop filter appended
    // after them would restrict only the customer half, since "and" binds tighter than "or". Both
    // halves share the one parameter t.
    openList(QStringLiteral("select m.*,") + kCustomerName +
                 QStringLiteral(" from Quenda_业务报价主表 m where (项目 like :t escape '!' or 单位编号 in (select 编号 "
                                "from Quenda_客户资料 where 名称 like :t escape '!'))") +
                 session().gShopAndFilter + QStringLiteral(" order by 报价日期 desc,单号 desc"),
             {{QStringLiteral("t"), containsPattern(text)}});
}

// Points q2 and its grid at the scratch lines for an edit or at the saved lines for browsing. With
// scratch true, m_editNo must already be set, because it selects the rows. The grid can be edited
// only on the scratch table, so saved lines are not changed from here.
void BusinessQuotationScreen::bindLines(bool scratch)
{
    q2->close();
    q2->clearFields();
    q2->setDb(scratch ? DM()->Connection2 : DM()->Connection1);
    q2->setMode(DataSet::Immediate);
    // clearFields has just removed this field, so it is added again on each binding, before the
    // open.
    q2->addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    if (scratch) {
        q2->setSql(QStringLiteral("select * from 业务报价表 where 单号=:a order by 编号"));
        q2->setUpdateTable(QStringLiteral("业务报价表"));
        q2->setCounterField(QStringLiteral("编号"));
    } else {
        q2->setSql(QStringLiteral("select * from Quenda_业务报价明细 where 单号=:a order by 自动编号"));
        q2->setUpdateTable(QString());
    }
    q2->clearParams();
    // During an edit the number comes from m_editNo, which addLine and copyIntoScratch also write
    // into the scratch rows; a different number here would leave those rows unseen.
    q2->setParam(QStringLiteral("a"), scratch ? m_editNo : currentNo());
    q2->open();
    g2->setColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("编号"), 60),
                    GridColumn::text(QStringLiteral("商品名称"), QStringLiteral("报价商品"), 200),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 60),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("价格"), QStringLiteral("0.00"), 80),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("0.00"), 90),
                    GridColumn::text(QStringLiteral("备注"), 150)});
    g2->setReadOnly(!scratch);
    updateTotals();
}

void BusinessQuotationScreen::updateTotals()
{
    Money materials;
    if (q2->isOpen()) {
        const int qf = q2->fieldIndex(QStringLiteral("数量")), pf = q2->fieldIndex(QStringLiteral("价格"));
        for (int r = 0; r < q2->recordCount(); ++r)
            materials += Money::fromVariant(q2->valueAt(r, qf)) * Money::fromVariant(q2->valueAt(r, pf));
    }
    Money other;
    // During an edit the typed charge counts, otherwise the stored one. A text that cannot be read
    // counts as zero here, so the totals keep working while the user types; gather refuses it on
    // saving.
    if (m_state != 0)
        other = parseAmount(e_charge->text()).value_or(Money());
    else if (q1->isOpen() && !q1->isEmpty())
        other = Money::fromVariant(q1->value(QStringLiteral("工程费")));
    t_materials->setText(quotationMoneyText(materials));
    t_other->setText(quotationMoneyText(other));
    t_total->setText(quotationMoneyText(materials + other));
}

// Shows the parts of the current row that no binding fills: the charge, the status choice and the
// status picture.
void BusinessQuotationScreen::showStamp()
{
    const bool any = q1->isOpen() && !q1->isEmpty();
    const QString status = any ? q1->value(QStringLiteral("状态")).toString() : QString();
    // The charge box is read by the save, not bound: a text that is no
    // amount is refused there with its own message.
    if (m_state == 0)
        e_charge->setText(any ? quotationMoneyText(Money::fromVariant(q1->value(QStringLiteral("工程费")))) : QString());
    {
        // Choosing an entry by code would otherwise run the handler that writes 状态 back into q1. A
        // status that is not found gives -1, which qMax turns into the empty first entry.
        const QSignalBlocker block(e_status);
        e_status->setCurrentIndex(qMax(0, e_status->findText(status)));
    }
    // A status other than 已作废 and 已完成, an empty one included, gets the third picture.
    const char *picture = status == QStringLiteral("已作废")   ? "diy-4"
                          : status == QStringLiteral("已完成") ? "diy-2"
                                                               : "diy-1";
    // A picture that cannot be loaded gives a null pixmap; the status text is then shown in its
    // place.
    const QPixmap pixmap(session().gPrintDir + QString::fromUtf8(picture) + QStringLiteral(".bmp"));
    if (pixmap.isNull())
        stamp->setText(status);
    else
        stamp->setPixmap(pixmap.scaled(stamp->size(), Qt::KeepAspectRatio));
}

// Switches the whole screen between browsing and editing. Call it before bindLines and showStamp,
// which depend on m_state for the charge.
void BusinessQuotationScreen::setEditing(int state)
{
    m_state = state;
    const bool on = state != 0;
    // A session-wide value that runs opposite to m_state: 1 while browsing, 0 during an edit.
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b5);
    b4->setEnabled(!on);
    for (QWidget *w : std::initializer_list<QWidget *>{e_date, e_customer, bCustomer, e_status, e_employee})
        w->setEnabled(on);
    for (QLineEdit *e : {e_project, e_contact, e_phone, e_address, e_remark, e_charge, e_chargeRemark})
        e->setReadOnly(!on);
    entryPanel->setVisible(on);
    if (!on)
        g3->hide();
    // The list is locked so that the user cannot leave the row being edited. The search box and
    // the exit button are not locked here; searchClick and closeEvent test the state themselves.
    g1->setEnabled(!on);
    for (QRadioButton *r : {r1, r2, r3, r4})
        r->setEnabled(!on);
}

// Puts back the starting values the boxes were built with, quantity 1 and price 0, ready for the
// next line.
void BusinessQuotationScreen::clearEntry()
{
    for (QLineEdit *e : {E_tm, e_name, e_kind, e_unit, e_lineRemark})
        e->clear();
    e_quantity->setText(QStringLiteral("1"));
    e_price->setText(QStringLiteral("0"));
}

// Opens a new quotation: takes a number, empties the scratch table, appends a header row with its
// defaults and then switches to adding. Nothing is written to the saved tables until b1Click runs
// again.
void BusinessQuotationScreen::startNew()
{
    Session &s = session();
    m_editNo = MainWindow::NewDocumentNo(QStringLiteral("3"), QStringLiteral("Quenda_业务报价主表"), QStringLiteral("单号"));
    DM()->ClearScratchTable(QStringLiteral("业务报价表"));
    q1->append();
    q1->setValue(QStringLiteral("单号"), m_editNo);
    q1->setValue(QStringLiteral("输入日期"), s.gToday);
    q1->setValue(QStringLiteral("报价日期"), s.gToday);
    q1->setValue(QStringLiteral("报价人员"), s.gDefaultEmployeeId);
    q1->setValue(QStringLiteral("工程费"), Money().toVariant());
    // A session shop id of zero or below is stored as shop 1; gather applies the same rule.
    q1->setValue(QStringLiteral("shopid"), s.gShopId > 0 ? s.gShopId : 1);
    setEditing(1);
    // From here on the totals read this box, so it is reset before bindLines counts them.
    // Otherwise the charge of the quotation last shown would be included.
    e_charge->setText(QStringLiteral("0.00"));
    bindLines(true);
    clearEntry();
    showStamp();
    e_project->setFocus();
}

// Copies the saved lines of fromNo into the local scratch table under toNo. A change passes the
// same number twice, a copy passes a new one. The scratch table is not emptied here, so the caller
// must have done that, or old rows would remain among the new.
void BusinessQuotationScreen::copyIntoScratch(const QString &fromNo, const QString &toNo)
{
    const DbRows saved = DM()->main().select(QStringLiteral("select 商品编号,商品名称,数量,单位,价格,备注 from "
                                                            "Quenda_业务报价明细 where 单号=:a order by 商品名称"),
                                             {{QStringLiteral("a"), fromNo}});
    QVector<QVariantList> rows;
    // The number goes in front of the six values read, giving seven that must match the column
    // names below in order. A new column has to be added to both the select and that list.
    for (const QVariantList &r : saved.rows)
        rows.append(QVariantList{toNo} + r);
    if (!rows.isEmpty())
        DM()->local().insertRows(QStringLiteral("业务报价表"),
                                 {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                  QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("价格"),
                                  QStringLiteral("备注")},
                                 rows);
}

// Starts a new quotation while browsing; during an edit it checks, asks and saves. A failed check,
// a declined question or a failed write returns before anything is reset, so the user's entries
// stay on screen.
void BusinessQuotationScreen::b1Click()
{
    if (m_state == 0) {
        startNew();
        return;
    }
    Quotation q;
    if (!gather(q))
        return;
    // Both values are taken now because setEditing(0) and the reread below change the state and
    // the row they come from, while the closing message still needs them.
    const bool adding = m_state == 1;
    const QString customer = shownText(e_customer);
    if (adding) {
        if (MainWindow::AskDeclined(QStringLiteral("是否新增报价单-") + q.no))
            return;
    } else {
        if (MainWindow::AskDeclined(QStringLiteral("是否修改报价资料-") + customer + QStringLiteral("-") + q.project))
            return;
        // A changed quotation is quoted again today by the default employee.
        q.date = session().gToday;
        q.employee = session().gDefaultEmployeeId;
    }
    const Session &s = session();
    if (!runQuotationWrite(QStringLiteral("报价单没有保存"),
                           [&] { QuotationBook(DM()->main()).save(q, adding, s.gToday, s.gMachineNo); }))
        return;
    // QuotationBook has already written the header, so the pending edit in q1 is dropped and the
    // saved row is read back below.
    q1->cancel();
    DM()->ClearScratchTable(QStringLiteral("业务报价表"));
    setEditing(0);
    clearEntry();
    // A new quotation needs the list query run again, which filterClick does only in state 0,
    // hence after setEditing(0). For a changed one the present query is refreshed, which keeps a
    // search result on screen.
    if (adding)
        filterClick();
    else
        q1->refresh();
    q1->locate(QStringLiteral("单号"), q.no);
    bindLines(false);
    showStamp();
    MainWindow::ShowInfo(customer + QStringLiteral("-") + q.project +
                         (adding ? QStringLiteral(" 报价单新增成功!") : QStringLiteral(" 报价资料修改成功!")));
}

// Fills q from the header row, the charge box and the scratch lines, and returns false after
// telling the user what is wrong. Nothing is written to a database here, so the user can correct
// the entry and press the button again.
bool BusinessQuotationScreen::gather(Quotation &q)
{
    // Brings text still sitting in a bound box into q1 first; without it the box typed in last
    // could be missed.
    m_source->updateRecord();
    // A problem names its box by object name, so the names given in the constructor must match
    // those the checks use for the focus to land there.
    auto refuse = [this](const QuotationProblem &p) {
        MainWindow::ShowInfo(p.message);
        if (QWidget *w = findChild<QWidget *>(p.box))
            w->setFocus();
        return false;
    };
    // An empty box means no charge and gives zero; only a text that is there but cannot be read
    // leaves this without a value.
    const std::optional<Money> charge =
        e_charge->text().trimmed().isEmpty() ? std::optional<Money>(Money()) : parseAmount(e_charge->text());
    if (!charge)
        return refuse({QStringLiteral("其它收费不是有效的数字,请重新输入!"), QStringLiteral("e_charge")});
    q.no = m_editNo;
    q.status = q1->value(QStringLiteral("状态")).toString();
    q.project = q1->value(QStringLiteral("项目")).toString();
    q.date = q1->value(QStringLiteral("报价日期")).toDate();
    // When the value does not convert to a date directly, its first ten characters are read as
    // yyyy-MM-dd, which drops a time that follows.
    if (!q.date.isValid())
        q.date = QDate::fromString(q1->value(QStringLiteral("报价日期")).toString().left(10), Qt::ISODate);
    q.entered = q1->value(QStringLiteral("输入日期")).toDate();
    q.employee = q1->value(QStringLiteral("报价人员")).toInt();
    q.remark = q1->value(QStringLiteral("备注")).toString();
    q.address = q1->value(QStringLiteral("联系")).toString();
    q.phone = q1->value(QStringLiteral("电话")).toString();
    q.customer = q1->value(QStringLiteral("单位编号")).toInt();
    q.contact = q1->value(QStringLiteral("联系人")).toString();
    q.charge = *charge;
    q.chargeRemark = q1->value(QStringLiteral("收费备注")).toString();
    q.shopId = q1->value(QStringLiteral("shopid")).toInt();
    if (q.shopId <= 0)
        q.shopId = 1;
    if (q2->isOpen()) {
        for (int r = 0; r < q2->recordCount(); ++r) {
            auto v = [&](const char *f) { return q2->valueAt(r, q2->fieldIndex(QString::fromUtf8(f))); };
            q.lines.append({v("商品编号").toInt(), v("商品名称").toString(), Money::fromVariant(v("数量")),
                            v("单位").toString(), Money::fromVariant(v("价格")), v("备注").toString()});
        }
    }
    if (const auto p = checkQuotation(q))
        return refuse(*p);
    // A line still open for editing has values that were not posted, so the save stops until the
    // user has settled it.
    if (q2->isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("更改数据没有提交,请刷新修改数据!"));
        return false;
    }
    return true;
}

// Cancels a running edit or begins changing the current quotation. Cancelling needs no undo in the
// saved tables, because header changes sat in q1 and line changes in the scratch table.
void BusinessQuotationScreen::b2Click()
{
    if (m_state != 0) {
        q1->cancel();
        DM()->ClearScratchTable(QStringLiteral("业务报价表"));
        setEditing(0);
        clearEntry();
        bindLines(false);
        showStamp();
        return;
    }
    if (MainWindow::CheckEmpty(q1) || DM()->CheckOtherBranch(q1))
        return;
    // Set before the copy and before bindLines(true), which both rely on this number.
    m_editNo = currentNo();
    DM()->ClearScratchTable(QStringLiteral("业务报价表"));
    copyIntoScratch(m_editNo, m_editNo);
    q1->edit();
    // showStamp is not needed on this path: e_charge still holds the saved charge from browsing,
    // and from this call on the totals read it from the box.
    setEditing(2);
    bindLines(true);
    clearEntry();
    e_project->setFocus();
}

// Deletes the current quotation after a confirmation. When the write fails, the list is left as it
// is and no success message appears.
void BusinessQuotationScreen::b3Click()
{
    if (m_state != 0 || MainWindow::CheckEmpty(q1) || DM()->CheckOtherBranch(q1))
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    // Read before the write, as the number identifies the quotation to remove.
    const QString no = currentNo();
    if (!runQuotationWrite(QStringLiteral("报价单没有删除"), [&] { QuotationBook(DM()->main()).remove(no); }))
        return;
    q1->refresh();
    bindLines(false);
    showStamp();
    MainWindow::ShowDeleted();
}

// Starts a new quotation with the lines of the current one. Only the lines are copied; the header
// gets the defaults of startNew, so customer and project have to be entered.
void BusinessQuotationScreen::copyClick()
{
    if (m_state != 0 || MainWindow::CheckEmpty(q1))
        return;
    // Must be read before startNew, which appends a row and so changes what currentNo returns.
    const QString from = currentNo();
    startNew();
    copyIntoScratch(from, m_editNo);
    // startNew opened q2 while the scratch table was still empty, so the copied rows appear only
    // after a refresh. They came in without a post on q2, so the totals are recounted by hand.
    q2->refresh();
    updateTotals();
}

void BusinessQuotationScreen::customerLookup()
{
    if (m_state == 0)
        return;
    FormLookupTarget target(this);
    ShowLookup(68, target);
}

// Runs as the product box is typed in and shows the hit grid only when the search found something.
// An empty box or a lone 0, the mark for a free-text item, closes the grid.
void BusinessQuotationScreen::productTyped()
{
    if (m_state == 0)
        return;
    const QString text = E_tm->text().trimmed();
    if (text.isEmpty() || text == QStringLiteral("0")) {
        g3->hide();
        return;
    }
    // In this mode there is no search per keystroke; productEnter runs it once on Enter.
    if (session().gRunMode == QStringLiteral("互联网"))
        return;
    g3->setVisible(DM()->FindProducts(text) && !DM()->Q_foundpro->isEmpty());
}

// Handles Enter in the product box: 0 moves on to the name box for a free-text item, and with hits
// on show the current one is taken. Without hits nothing happens and the focus stays.
void BusinessQuotationScreen::productEnter()
{
    if (m_state == 0)
        return;
    const QString text = E_tm->text().trimmed();
    if (text == QStringLiteral("0")) {
        // A free-text item: its name, unit and price are typed.
        g3->hide();
        e_name->setFocus();
        return;
    }
    if (!g3->isVisible() && !text.isEmpty() && session().gRunMode == QStringLiteral("互联网"))
        g3->setVisible(DM()->FindProducts(text) && !DM()->Q_foundpro->isEmpty());
    // The search just above may have opened the grid, so in that mode a single Enter both searches
    // and takes the current hit.
    if (g3->isVisible())
        takeHit();
}

// Copies the current hit into the entry boxes and closes the grid. The line is not added yet: the
// user can still alter the values, and Enter on the remark adds it.
void BusinessQuotationScreen::takeHit()
{
    DataSet *hits = DM()->Q_foundpro;
    g3->hide();
    if (!hits || !hits->isOpen() || hits->isEmpty())
        return;
    E_tm->setText(hits->value(QStringLiteral("商品编号")).toString());
    e_name->setText(hits->value(QStringLiteral("品名")).toString());
    e_kind->setText(hits->value(QStringLiteral("类别")).toString());
    e_quantity->setText(QStringLiteral("1"));
    e_unit->setText(hits->value(QStringLiteral("单位")).toString());
    // The proposed price is the hit's 贵宾价, not the 报价 column also shown in the grid.
    e_price->setText(quotationMoneyText(Money::fromVariant(hits->value(QStringLiteral("贵宾价")))));
    e_lineRemark->setText(hits->value(QStringLiteral("保修备注")).toString());
    e_quantity->setFocus();
    // With the proposed 1 selected, typing a quantity replaces it instead of adding digits to it.
    e_quantity->selectAll();
}

// Checks the six texts and appends them as a scratch line. The check fills line, and q2 is touched
// only after it has passed, so a refused entry leaves no half-made row behind.
void BusinessQuotationScreen::addLine()
{
    if (m_state == 0)
        return;
    QuotationLine line;
    if (const auto p = checkQuotationLine(E_tm->text(), e_name->text(), e_quantity->text(), e_unit->text(),
                                          e_price->text(), e_lineRemark->text(), &line)) {
        MainWindow::ShowInfo(p->message);
        if (QWidget *w = findChild<QWidget *>(p->box))
            w->setFocus();
        return;
    }
    q2->append();
    // bindLines selects the scratch rows by this number; a line without it would vanish at the
    // next refresh.
    q2->setValue(QStringLiteral("单号"), m_editNo);
    q2->setValue(QStringLiteral("商品编号"), line.product);
    q2->setValue(QStringLiteral("商品名称"), line.name);
    q2->setValue(QStringLiteral("数量"), line.quantity.toVariant());
    q2->setValue(QStringLiteral("单位"), line.unit);
    q2->setValue(QStringLiteral("价格"), line.price.toVariant());
    q2->setValue(QStringLiteral("备注"), line.remark);
    // The post also sets off the recount of the totals through afterPost.
    q2->post();
    clearEntry();
    E_tm->setFocus();
}

// Removes the line from the scratch table only. The saved quotation keeps it until the edit is
// saved, so cancelling brings it back.
void BusinessQuotationScreen::deleteLine()
{
    if (m_state == 0 || MainWindow::CheckEmpty(q2))
        return;
    q2->remove();
}

// withTotals only picks the template; the three totals are handed over in both cases.
void BusinessQuotationScreen::print(bool withTotals)
{
    if (MainWindow::CheckEmpty(q1) || !Mainfrm())
        return;
    // The printed quotation is the current one, with its names; the third
    // dataset gives the customer's details.
    DataSet header;
    header.setDb(DM()->Connection1);
    // The left joins keep the quotation printable when its customer or employee is not found; the
    // name is then simply empty.
    header.setSql(QStringLiteral("select m.*,c.名称 as 报价单位,e.名字 as 报价员工 from Quenda_业务报价主表 m left join "
                                 "Quenda_客户资料 c on c.编号=m.单位编号 left join 雇员资料 e on e.编号=m.报价人员 "
                                 "where m.单号=:a"));
    header.setParam(QStringLiteral("a"), currentNo());
    header.open();
    DataSet customer;
    customer.setDb(DM()->Connection1);
    customer.setSql(QStringLiteral("select * from Quenda_客户资料 where 编号=:a"));
    customer.setParam(QStringLiteral("a"), q1->value(QStringLiteral("单位编号")).toInt());
    customer.open();
    // The lines come from q2 as it is on screen. The two local data sets are handed over by
    // address and last until this method returns.
    Mainfrm()->printTemplate(withTotals ? QStringLiteral("业务报价单") : QStringLiteral("业务报价单-不带统计"),
                             {{&header, QStringLiteral("业务报价资料")}, {q2, QStringLiteral("业务报价明细资料")},
                              {&customer, QStringLiteral("客户详细资料")}},
                             {{QStringLiteral("报价时间"), desktop().clock().today().toString(QStringLiteral("yyyy-MM-dd"))},
                              {QStringLiteral("操作员姓名"), session().gOperatorName},
                              {QStringLiteral("用料金额"), t_materials->text()},
                              {QStringLiteral("其它金额"), t_other->text()},
                              {QStringLiteral("报价总额"), t_total->text()}},
                             C_design->isChecked(), true);
}

// Refuses to close during an edit, which would otherwise be lost. The exit button calls close, so
// it passes through here as well.
void BusinessQuotationScreen::closeEvent(QCloseEvent *e)
{
    if (m_state != 0) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-业务报价管理!"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace tavk
