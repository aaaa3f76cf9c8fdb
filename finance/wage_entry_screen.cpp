/*
 * Builds the wage-entry window and runs it: an employee chooser on the left and four record tabs
 * on the right, each with an entry panel above a searchable, printable list of stored records.
 * Choosing an employee fills m_employee and copies it into the panel of the tab in front; the
 * entry button turns that panel into an entry struct, which WageBook checks and writes. Each tab's
 * list remembers its last query, so that entering or deleting a record can run the same query
 * again. The id of the employee to be paid travels in the "employee" property of each panel's name
 * box, not in its text. Signals may change texts only after all four panels exist, because the pay
 * calculation reads all of them.
 */
#include "finance/wage_entry_screen.h"

#include "core/services/data_module.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "finance/wage_item_register.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// What differs between the four record tabs.
struct WageTabSpec {
    WageRecordKind kind;
    // Joined with a suffix by wageName(), so "w" and "_entryNo" give "w_entryNo". A refused entry
    // finds its box again by such a name, so a changed prefix has to be matched by the focus names
    // WageBook returns.
    const char *prefix;      // object names of the tab's boxes
    // Used together with entryColumn to ask NextId() for the next entry number; the lists
    // themselves read the view.
    const char *table;
    const char *view;
    // The views name the same thing differently (工作日期, 日期, 奖励日期, 扣罚日期), so queries and the delete
    // question take their column names from here.
    const char *dateColumn;  // the record's own date
    const char *nameColumn;
    const char *numberColumn;
    const char *departmentColumn;
    // Also the column searched when the list is queried by entry number: 录入单号 for work and piece
    // records, 录入号 for bonuses and penalties.
    const char *entryColumn;
    const char *whatColumn;  // what the delete question names
    // A caption only, for the radio button and the printed heading. It may differ from dateColumn:
    // piece work shows 工作日期 but filters on 日期.
    const char *dateKind;    // the date kind's caption
    const char *templateName;
    const char *datasetName;
};

// Indexed by Tab, and Tab values are compared with the page index of PageControl1 too. The rows
// here, the Tab values and the order of the addTab() calls must therefore stay the same: work,
// piece, bonus, penalty.
const WageTabSpec kWageTabs[] = {
    {WageRecordKind::Work, "w", "计工数据表", "计工工资明细视图", "工作日期", "雇员姓名", "雇员编号", "工作部门", "录入单号", "计工类别",
     "工作日期", "员工计工工资明细", "计工工资明细"},
    {WageRecordKind::Piece, "p", "计件数据表", "计件工资明细视图", "日期", "员工姓名", "工号", "所属部门", "录入单号", "工序名称",
     "工作日期", "员工计件工资明细", "计件工资明细"},
    {WageRecordKind::Bonus, "b", "计奖数据表", "计奖工资明细视图", "奖励日期", "雇员名字", "工号", "所属部门", "录入号", "奖励项目",
     "奖励日期", "员工计奖工资明细", "计奖工资明细"},
    {WageRecordKind::Penalty, "f", "计罚数据表", "计罚工资明细视图", "扣罚日期", "雇员名字", "工号", "所属部门", "录入号", "扣罚项目",
     "扣罚日期", "员工计罚工资明细", "计罚工资明细"},
};

QString wageName(const char *prefix, const char *name) { return QString::fromUtf8(prefix) + QString::fromUtf8(name); }

// Makes a text-only button whose object name is built at run time, for the list controls that
// exist once per tab.
QToolButton *wageButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit *wageBox(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = named<QLineEdit>(parent, name);
    e->setReadOnly(readOnly);
    return e;
}

// Gives a stored date as yyyy-MM-dd whichever type the database value has. A date that arrives as
// text is cut to ten characters, so "2024-03-05 00:00:00" becomes "2024-03-05".
QString wageDateText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

}  // namespace

// Builds the chooser, then the four tabs, and connects the chooser last, so that no search or
// employee copy can run while the panels it writes to are still missing.
WageEntryScreen::WageEntryScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    // Closing the window deletes it, so it has to be created with new, and a pointer to it must
    // not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("计件数据录入"));

    // ---- the employee chooser
    auto *left = named<QWidget>(this, "Panel1");
    auto *lv = new QVBoxLayout(left);
    auto *info = new QWidget(left);
    auto *ig = new QGridLayout(info);
    ig->setContentsMargins(0, 0, 0, 0);
    L_no = named<QLabel>(info, "L_no");
    L_name = named<QLabel>(info, "L_name");
    L_sex = named<QLabel>(info, "L_sex");
    L_dept = named<QLabel>(info, "L_dept");
    L_home = named<QLabel>(info, "L_home");
    layOutForm(ig, info,
               {{{"工号:", L_no}}, {{"雇员姓名:", L_name}}, {{"性别:", L_sex}}, {{"所属部门:", L_dept}}, {{"籍贯地址:", L_home}}});
    pic = named<QLabel>(info, "pic");
    pic->setFixedSize(96, 120);
    pic->setFrameShape(QFrame::Box);
    pic->setScaledContents(true);
    ig->addWidget(pic, 0, 2, 5, 1);
    lv->addWidget(info);
    lv->addWidget(new QLabel(QStringLiteral("请选择输入方式:"), left));
    auto *modes = new QWidget(left);
    auto *mh = new QHBoxLayout(modes);
    mh->setContentsMargins(0, 0, 0, 0);
    r1 = named<QRadioButton>(modes, "r1", QStringLiteral("工号"));
    r2 = named<QRadioButton>(modes, "r2", QStringLiteral("部门"));
    r3 = named<QRadioButton>(modes, "r3", QStringLiteral("姓名"));
    // The group gives one buttonClicked signal for the three search modes. It is sent for clicks
    // by the user, not for setChecked(), so presetting a mode starts no search.
    auto *modeGroup = new QButtonGroup(modes);
    for (QRadioButton *r : {r1, r2, r3}) {
        modeGroup->addButton(r);
        mh->addWidget(r);
    }
    r1->setChecked(true);
    lv->addWidget(modes);
    lv->addWidget(new QLabel(QStringLiteral("请输入查询内容:"), left));
    E_search = named<QLineEdit>(left, "E_search");
    lv->addWidget(E_search);
    qe = new DataSet(this);
    qe->setObjectName(QStringLiteral("qe"));
    g1 = named<DataGrid>(left, "g1");
    g1->setDataSet(qe);
    g1->setReadOnly(true);
    g1->setColumns({GridColumn::text(QStringLiteral("编号"), QStringLiteral("员工号"), 50),
                    GridColumn::text(QStringLiteral("名字"), 70), GridColumn::text(QStringLiteral("入职部门"), 90)});
    lv->addWidget(g1, 1);
    left->setFixedWidth(290);

    // ---- the record tabs
    PageControl1 = named<QTabWidget>(this, "PageControl1");
    // The entry panel is built as the argument and then handed to buildListPart(), which puts it
    // on top of the page and adds the number row, toolbar, list and search row below it.
    PageControl1->addTab(buildListPart(WorkTab, buildWorkTab()), QStringLiteral("计天/计时/加班录入"));
    PageControl1->addTab(buildListPart(PieceTab, buildPieceTab()), QStringLiteral("计件数据录入"));
    PageControl1->addTab(buildListPart(BonusTab, buildItemTab(true)), QStringLiteral("奖励数据录入"));
    PageControl1->addTab(buildListPart(PenaltyTab, buildItemTab(false)), QStringLiteral("考勤扣罚录入"));
    // Piece work is the tab in front when the window opens; the value has to be its page index.
    PageControl1->setCurrentIndex(PieceTab);

    auto *h = new QHBoxLayout(this);
    h->addWidget(left);
    h->addWidget(PageControl1, 1);
    resize(1180, 700);

    // Searches at each keystroke, except by employee number in the 互联网 run mode, where the search
    // waits for Enter. This saves a database query for each digit of a number that matches only
    // when complete.
    connect(E_search, &QLineEdit::textEdited, this, [this] {
        if (!(r1->isChecked() && session().gRunMode == QLatin1String("互联网")))
            searchEmployees();
    });
    // Enter searches in every mode. On the work tab a hit moves on to the date box, so that the
    // entry can go on from the keyboard.
    connect(E_search, &QLineEdit::returnPressed, this, [this] {
        searchEmployees();
        if (qe->isOpen() && !qe->isEmpty() && PageControl1->currentIndex() == WorkTab)
            w_date->setFocus();
    });
    // Changing the mode searches again with the text already typed, because the same text now
    // applies to another column.
    connect(modeGroup, &QButtonGroup::buttonClicked, this, &WageEntryScreen::searchEmployees);
    connect(qe, &DataSet::afterScroll, this, &WageEntryScreen::employeeChosen);
    // A click copies the employee even when the row is already the current one. That is needed
    // after an entry, which empties the name box while the grid stays on the same row.
    connect(g1->view(), &QTableView::clicked, this, [this] {
        if (MainWindow::CheckEmpty(qe))
            return;
        employeeChosen();
    });
}

WageEntryScreen::~WageEntryScreen() = default;

QWidget *WageEntryScreen::buildWorkTab()
{
    auto *w = named<QWidget>(this, "w_panel");
    auto *g = new QGridLayout(w);
    w_k1 = named<QRadioButton>(w, "w_k1", QStringLiteral("计日"));
    w_k2 = named<QRadioButton>(w, "w_k2", QStringLiteral("计时"));
    w_k3 = named<QRadioButton>(w, "w_k3", QStringLiteral("加班"));
    auto *kinds = new QButtonGroup(w);
    auto *kindRow = new QWidget(w);
    auto *kh = new QHBoxLayout(kindRow);
    kh->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton *r : {w_k1, w_k2, w_k3}) {
        kinds->addButton(r);
        kh->addWidget(r);
    }
    // Set before the group is connected; a kind must be checked from the start, because
    // enterClick() and copyEmployee() take "neither of the first two" as overtime.
    w_k1->setChecked(true);
    w_name = wageBox(w, "w_name", true);
    w_date = namedDate(w, "w_date");
    w_qty = wageBox(w, "w_qty");
    w_rate = wageBox(w, "w_rate");
    w_unit = named<QLabel>(w, "w_unit", QStringLiteral("天"));
    w_rateUnit = named<QLabel>(w, "w_rateUnit", QStringLiteral("每天/元"));
    w_pay = named<QLabel>(w, "w_pay");
    w_batch = named<QCheckBox>(w, "w_batch", QStringLiteral("批量录入"));
    layOutForm(g, w,
               {{{"计工类别:", kindRow}, {"录入雇员:", w_name}},
                {{"工作日期:", w_date, w_batch}, {"工时:", w_qty, w_unit}},
                {{"工资:", w_rate, w_rateUnit}, {"本次录入雇员工资:", w_pay}}});
    // A click on a kind sets quantity and rate back to 0 and changes the units; the employee's own
    // rate is filled in by copyEmployee().
    connect(kinds, &QButtonGroup::buttonClicked, this, &WageEntryScreen::workKindChanged);
    // From here on a changed text runs showPay(), which reads the boxes of all four panels. Until
    // the last panel is built, no connected box may have its text set.
    connect(w_qty, &QLineEdit::textChanged, this, &WageEntryScreen::showPay);
    connect(w_rate, &QLineEdit::textChanged, this, &WageEntryScreen::showPay);
    return w;
}

QWidget *WageEntryScreen::buildPieceTab()
{
    auto *w = named<QWidget>(this, "p_panel");
    auto *g = new QGridLayout(w);
    p_name = wageBox(w, "p_name", true);
    p_dept = wageBox(w, "p_dept", true);
    p_date = namedDate(w, "p_date");
    p_quick = wageBox(w, "p_quick");
    p_quick->setPlaceholderText(QStringLiteral("工序快速查询"));
    p_process = named<QComboBox>(w, "p_process");
    p_process->setMinimumWidth(140);
    p_price = wageBox(w, "p_price");
    p_packs = wageBox(w, "p_packs");
    // One pack is the default, so a loose count can be typed straight into the second box: 1 pack
    // of 250 is 250 pieces. It is set before the connection below, since showPay() would reach for
    // boxes not built yet.
    p_packs->setText(QStringLiteral("1"));
    p_perPack = wageBox(w, "p_perPack");
    p_pieces = named<QLabel>(w, "p_pieces");
    p_pay = named<QLabel>(w, "p_pay");
    p_copy = named<QCheckBox>(w, "p_copy", QStringLiteral("自动复制资料"));
    layOutForm(g, w,
               {{{"计件员工:", p_name}, {"所属部门:", p_dept}},
                {{"生产日期:", p_date}, {"计件工序:", p_process, p_quick}},
                {{"单件工价:", p_price}, {"件单位：", p_packs}},
                {{"数量/每件:", p_perPack}, {"计件数量：", p_pieces}},
                {{"本次录入雇员工资:", p_pay, p_copy}}});
    // textEdited reports typing only, so clearing this box from code after an entry does not
    // reload the process list.
    connect(p_quick, &QLineEdit::textEdited, this, &WageEntryScreen::processListLoad);
    // activated is sent when the user picks a process, not when code sets the index. The price
    // stored with the item is only proposed: it can be overtyped, and the entry takes what the box
    // holds.
    connect(p_process, &QComboBox::activated, this, [this](int i) {
        p_price->setText(Money::fromVariant(p_process->itemData(i, Qt::UserRole + 1)).toPlainString());
        p_packs->setFocus();
    });
    for (QLineEdit *e : {p_packs, p_perPack, p_price})
        connect(e, &QLineEdit::textChanged, this, &WageEntryScreen::showPay);
    return w;
}

// Builds the bonus panel or the penalty panel from one layout; only the captions, the object name
// prefix ("b" or "f") and the ItemPanel that is filled differ. The handlers capture bonus to find
// the same panel again.
QWidget *WageEntryScreen::buildItemTab(bool bonus)
{
    const char *x = bonus ? "b" : "f";
    ItemPanel &p = panel(bonus);
    auto *w = new QWidget(this);
    w->setObjectName(wageName(x, "_panel"));
    auto *g = new QGridLayout(w);
    // Object names follow the prefix, for example "b_qty" and "f_qty", so that a refusal from
    // either tab finds its own box through findChild().
    const auto box = [&](const char *name, bool readOnly = false) {
        auto *e = new QLineEdit(w);
        e->setObjectName(wageName(x, name));
        e->setReadOnly(readOnly);
        return e;
    };
    p.name = box("_name", true);
    p.dept = box("_dept", true);
    p.note = box("_note");
    p.qty = box("_qty");
    p.amount = box("_amount");
    p.date = namedDate(w, bonus ? "b_date" : "f_date");
    p.category = new QComboBox(w);
    p.category->setObjectName(wageName(x, "_category"));
    p.item = new QComboBox(w);
    p.item->setObjectName(wageName(x, "_item"));
    p.item->setMinimumWidth(140);
    p.unit = new QLabel(QStringLiteral("次"), w);
    p.pay = new QLabel(w);
    p.pay->setObjectName(wageName(x, "_pay"));
    p.copy = new QCheckBox(QStringLiteral("自动复制资料"), w);
    p.copy->setObjectName(wageName(x, "_copy"));
    layOutForm(g, w,
               {{{"雇员:", p.name}, {"所属部门:", p.dept}},
                {{bonus ? "奖励日期:" : "扣罚日期:", p.date}, {bonus ? "奖励类别：" : "扣罚类别：", p.category}},
                {{bonus ? "奖励项目：" : "扣罚项目：", p.item}, {"备注:", p.note}},
                {{bonus ? "奖励数量:" : "扣罚数量:", p.qty, p.unit}, {bonus ? "奖励金额:" : "扣罚金额:", p.amount}},
                {{bonus ? "本次奖励雇员工资:" : "本次扣罚雇员工资:", p.pay, p.copy}}});
    // Choosing a category loads its items, and choosing an item fills amount and note. Both react
    // to the user's choice only, so code that resets the category must empty the item list itself.
    connect(p.category, &QComboBox::activated, this, [this, bonus] { penaltyCategoryChosen(bonus); });
    connect(p.item, &QComboBox::activated, this, [this, bonus] { penaltyItemChosen(bonus); });
    connect(p.qty, &QLineEdit::textChanged, this, &WageEntryScreen::showPay);
    connect(p.amount, &QLineEdit::textChanged, this, &WageEntryScreen::showPay);
    return w;
}

// Wraps an entry panel into a full page and fills lists[tab], which the click handlers use later.
// The four pages differ only in the values from kWageTabs and in the grid columns.
QWidget *WageEntryScreen::buildListPart(Tab tab, QWidget *entry)
{
    const WageTabSpec &s = kWageTabs[tab];
    const char *x = s.prefix;
    RecordList &l = lists[tab];
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->addWidget(entry);

    auto *numbers = new QWidget(page);
    auto *nh = new QHBoxLayout(numbers);
    nh->setContentsMargins(0, 0, 0, 0);
    l.entryNo = new QLineEdit(numbers);
    l.entryNo->setObjectName(wageName(x, "_entryNo"));
    l.entryNo->setMaximumWidth(100);
    auto *fetch = wageButton(numbers, wageName(x, "_fetchNo"), QStringLiteral("自动获取单号"));
    l.enter = wageButton(numbers, wageName(x, "_enter"), QStringLiteral("录入"));
    nh->addWidget(new QLabel(QStringLiteral("录入单号:"), numbers));
    nh->addWidget(l.entryNo);
    nh->addWidget(fetch);
    nh->addStretch();
    nh->addWidget(l.enter);
    v->addWidget(numbers);

    auto *bar = new QWidget(page);
    bar->setObjectName(wageName(x, "_bar"));
    MainWindow::StyleToolbar(bar);
    auto *bh = new QHBoxLayout(bar);
    bh->setContentsMargins(0, 0, 0, 0);
    l.remove = wageButton(bar, wageName(x, "_delete"), QStringLiteral("删除"));
    l.close = wageButton(bar, wageName(x, "_close"), QStringLiteral("退出"));
    l.print = wageButton(bar, wageName(x, "_print"), QStringLiteral("打印明细"));
    l.total = new QLabel(bar);
    l.total->setObjectName(wageName(x, "_total"));
    for (QWidget *b : {static_cast<QWidget *>(l.remove), static_cast<QWidget *>(l.close), static_cast<QWidget *>(l.print)})
        bh->addWidget(b);
    bh->addStretch();
    bh->addWidget(new QLabel(QStringLiteral("本次查询工资总额："), bar));
    bh->addWidget(l.total);
    v->addWidget(bar);

    l.q = new DataSet(this);
    l.q->setObjectName(wageName(x, "_q"));
    l.g = new DataGrid(page);
    l.g->setObjectName(wageName(x, "_grid"));
    l.g->setDataSet(l.q);
    l.g->setReadOnly(true);
    // Pay is shown with two decimals, quantities with up to two and no trailing zeros; the piece
    // price below has four, as a single piece may be worth less than a cent.
    const QString money = QStringLiteral("0.00");
    const QString qty = QStringLiteral("0.##");
    switch (tab) {
    case WorkTab:
        l.g->setColumns({GridColumn::text(QStringLiteral("录入单号"), QStringLiteral("录入号"), 60),
                         GridColumn::text(QStringLiteral("雇员编号"), 60), GridColumn::text(QStringLiteral("雇员姓名"), 70),
                         GridColumn::text(QStringLiteral("工作部门"), 80),
                         GridColumn::text(QStringLiteral("计工类别"), QStringLiteral("计工"), 50),
                         GridColumn::text(QStringLiteral("输入日期"), 90), GridColumn::text(QStringLiteral("工作日期"), 90),
                         GridColumn::number(QStringLiteral("数量"), QStringLiteral("计工数量"), qty, 70),
                         GridColumn::text(QStringLiteral("单位"), 40),
                         GridColumn::number(QStringLiteral("工资"), QStringLiteral("计工工资"), money, 70),
                         GridColumn::number(QStringLiteral("金额"), QStringLiteral("小计工资"), money, 80, FooterKind::Sum)});
        break;
    case PieceTab:
        l.g->setColumns({GridColumn::text(QStringLiteral("所属部门"), 80), GridColumn::text(QStringLiteral("员工姓名"), 70),
                         GridColumn::text(QStringLiteral("工序名称"), 100), GridColumn::text(QStringLiteral("输入日期"), 90),
                         GridColumn::text(QStringLiteral("日期"), QStringLiteral("生产日期"), 90),
                         GridColumn::number(QStringLiteral("数量"), qty, 70, FooterKind::Sum),
                         GridColumn::number(QStringLiteral("单件工价"), QStringLiteral("0.0000"), 70),
                         GridColumn::number(QStringLiteral("金额"), money, 80, FooterKind::Sum)});
        break;
    case BonusTab:
    case PenaltyTab: {
        // Bonus and penalty views have the same shape, and their column names differ only in the
        // leading word: 扣罚 with 项目 gives 扣罚项目, with 日期 it gives 扣罚日期.
        const bool bonus = tab == BonusTab;
        const QString rate = bonus ? QStringLiteral("奖励") : QStringLiteral("扣罚");
        l.g->setColumns({GridColumn::text(QStringLiteral("所属部门"), 80),
                         GridColumn::text(QStringLiteral("雇员名字"), QStringLiteral("雇员"), 70),
                         GridColumn::text(rate + QStringLiteral("项目"), 100), GridColumn::text(QStringLiteral("备注"), 100),
                         GridColumn::number(QStringLiteral("数量"), qty, 60), GridColumn::text(QStringLiteral("单位"), 40),
                         GridColumn::number(rate, money, 70),
                         GridColumn::number(QStringLiteral("金额"), money, 80, FooterKind::Sum),
                         GridColumn::text(rate + QStringLiteral("日期"), 90)});
        break;
    }
    }
    v->addWidget(l.g, 1);

    auto *search = new QWidget(page);
    auto *sh = new QHBoxLayout(search);
    sh->setContentsMargins(0, 0, 0, 0);
    const auto radio = [&](const char *name, const QString &text) {
        auto *r = new QRadioButton(text, search);
        r->setObjectName(wageName(x, name));
        return r;
    };
    l.byName = radio("_byName", QStringLiteral("姓名"));
    l.byNumber = radio("_byNumber", QStringLiteral("工号"));
    l.byDepartment = radio("_byDepartment", QStringLiteral("部门"));
    l.byEntry = radio("_byEntry", QStringLiteral("录入单号"));
    // Radio buttons with the same parent exclude one another by default. The two groups keep the
    // search field and the date kind apart; without them, choosing 录入日期 would switch off 姓名.
    auto *kinds = new QButtonGroup(search);
    for (QRadioButton *r : {l.byName, l.byNumber, l.byDepartment, l.byEntry}) {
        kinds->addButton(r);
        sh->addWidget(r);
    }
    l.byName->setChecked(true);
    l.search = new QLineEdit(search);
    l.search->setObjectName(wageName(x, "_search"));
    sh->addWidget(l.search);
    l.byRecordDate = radio("_byRecordDate", QString::fromUtf8(s.dateKind));
    l.byEntryDate = radio("_byEntryDate", QStringLiteral("录入日期"));
    auto *dateKinds = new QButtonGroup(search);
    dateKinds->addButton(l.byRecordDate);
    dateKinds->addButton(l.byEntryDate);
    l.byRecordDate->setChecked(true);
    sh->addWidget(l.byRecordDate);
    sh->addWidget(l.byEntryDate);
    l.from = new QDateEdit(search);
    l.to = new QDateEdit(search);
    for (QDateEdit *d : {l.from, l.to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    l.from->setObjectName(wageName(x, "_from"));
    l.to->setObjectName(wageName(x, "_to"));
    sh->addWidget(l.from);
    sh->addWidget(new QLabel(QStringLiteral("至"), search));
    sh->addWidget(l.to);
    l.query = wageButton(search, wageName(x, "_query"), QStringLiteral("查询"));
    sh->addWidget(l.query);
    v->addWidget(search);

    // The fetched number is for display. The entry structs have no field for it, so WageBook takes
    // its own number when it writes, and enterClick() then puts the stored one into this box.
    connect(fetch, &QToolButton::clicked, this, [this, tab] {
        const WageTabSpec &t = kWageTabs[tab];
        lists[tab].entryNo->setText(QString::number(
            NextId(DM()->main(), QString::fromUtf8(t.table), QString::fromUtf8(t.entryColumn))));
    });
    connect(l.enter, &QToolButton::clicked, this, [this, tab] { enterClick(tab); });
    connect(l.remove, &QToolButton::clicked, this, [this, tab] { deleteClick(tab); });
    connect(l.print, &QToolButton::clicked, this, [this, tab] { printClick(tab); });
    connect(l.close, &QToolButton::clicked, this, &QWidget::close);
    connect(l.query, &QToolButton::clicked, this, [this, tab] { queryClick(tab); });
    connect(l.search, &QLineEdit::returnPressed, this, [this, tab] { queryClick(tab); });
    // A search by entry number ignores the dates, as queryClick() leaves them out of the
    // condition, so the date boxes are greyed out while it is selected.
    connect(l.byEntry, &QRadioButton::toggled, this, [this, tab](bool on) {
        lists[tab].from->setEnabled(!on);
        lists[tab].to->setEnabled(!on);
    });
    return page;
}

// Sets the dates, loads the categories and opens the lists. It adds to the category boxes without
// emptying them, so a second run would show each category twice.
void WageEntryScreen::FormShow()
{
    // The session's date is used instead of the computer's clock, both for the boxes and for
    // today's lists.
    const QDate today = session().gToday;
    for (QDateEdit *d : {w_date, p_date, f.date, b.date})
        d->setDate(today);
    for (RecordList &l : lists) {
        l.from->setDate(today);
        l.to->setDate(today);
    }
    // 工资分类表 holds the categories of both kinds; 奖罚 is 0 for penalties and anything else for
    // bonuses.
    for (bool bonus : {false, true}) {
        const DbRows rows = DM()->main().select(QStringLiteral("select 编号,类别 from 工资分类表 where ") +
                                                (bonus ? QStringLiteral("奖罚<>0") : QStringLiteral("奖罚=0")) +
                                                QStringLiteral(" order by 编号"));
        QComboBox *c = panel(bonus).category;
        for (const QVariantList &r : rows.rows)
            c->addItem(r.value(1).toString(), r.value(0));
        // Qt selects the first item added to an empty combo box. Without this line a category
        // would look chosen although its items were never loaded.
        c->setCurrentIndex(-1);
    }
    // Today's entries.
    for (int t = WorkTab; t <= PenaltyTab; ++t)
        openList(Tab(t),
                 QStringLiteral("select * from ") + QString::fromUtf8(kWageTabs[t].view) +
                     QStringLiteral(" where 输入日期>=:a and 输入日期<:b order by 编号"),
                 {{QStringLiteral("a"), today}, {QStringLiteral("b"), today.addDays(1)}});
}

// Each list query goes through here, so that query, error message and total stay together. The SQL
// and its values are kept before it runs, which lets reopen() and deleteClick() repeat it.
void WageEntryScreen::openList(Tab tab, const QString &sql, const DbParamList &params)
{
    RecordList &l = lists[tab];
    l.lastSql = sql;
    l.lastParams = params;
    // A failed query is reported here and goes no further, so a caller that has just stored a
    // record does not report the entry itself as failed.
    try {
        DM()->OpenSQL(l.q, sql, params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
    }
    updateTotal(tab);
}

// Runs the tab's last query again and goes to its last row. With the order by 编号 that is where the
// newest record stands; with an order by name it is simply the last name. A record outside the
// query's condition does not appear.
void WageEntryScreen::reopen(Tab tab)
{
    openList(tab, lists[tab].lastSql, lists[tab].lastParams);
    lists[tab].q->last();
}

// Adds up 金额 over the loaded rows in Money, avoiding the rounding drift of floating point. Rows
// are read by index, so the selected row stays where it is. A closed list gives zero.
Money WageEntryScreen::listTotal(Tab tab) const
{
    const DataSet *q = lists[tab].q;
    Money sum;
    if (q->isOpen()) {
        const int amount = q->fieldIndex(QStringLiteral("金额"));
        for (int r = 0; r < q->recordCount(); ++r)
            sum += Money::fromVariant(q->valueAt(r, amount));
    }
    return sum;
}

void WageEntryScreen::updateTotal(Tab tab) { lists[tab].total->setText(formatNumber(listTotal(tab), QStringLiteral("￥0.00"))); }

// Looks up employees who have not left (离职=0) by the chosen mode and copies the hit into the entry
// panel. The typed text goes in as a bound value, never as part of the SQL.
void WageEntryScreen::searchEmployees()
{
    const QString text = E_search->text().trimmed();
    QString where;
    DbParamList params;
    if (r1->isChecked()) {
        bool ok = false;
        const int id = text.toInt(&ok);
        where = QStringLiteral("离职=0 and 编号 = :t order by 名字");
        // Text that is not a whole number searches for -1, so "abc" or an empty box is meant to
        // find nobody instead of raising a conversion error.
        params = {{QStringLiteral("t"), ok ? id : -1}};
    } else if (r2->isChecked()) {
        where = QStringLiteral("离职=0 and 入职部门 like :t escape '!' order by 入职部门,名字");
        params = {{QStringLiteral("t"), containsPattern(text)}};
    } else {
        where = QStringLiteral("离职=0 and 名字 like :t escape '!' order by 名字");
        params = {{QStringLiteral("t"), containsPattern(text)}};
    }
    try {
        DM()->OpenSQL(qe, QStringLiteral("select * from 员工资料视图 where ") + where, params);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + errorMessage(e));
        return;
    }
    // Called directly so that an empty result clears the labels too. After a failed query the
    // function has returned before this, and the labels keep the last employee.
    employeeChosen();
}

// Shows the current row of the chooser and passes it on to the tab in front. With no row it clears
// labels and photo and returns, leaving m_employee and whatever the panels already hold untouched.
void WageEntryScreen::employeeChosen()
{
    if (!qe->isOpen() || qe->isEmpty()) {
        for (QLabel *l : {L_no, L_name, L_sex, L_dept, L_home})
            l->clear();
        pic->clear();
        return;
    }
    Chosen c;
    c.id = qe->value(QStringLiteral("编号")).toInt();
    c.name = qe->value(QStringLiteral("名字")).toString();
    c.department = qe->value(QStringLiteral("部门代码")).toInt();
    c.departmentName = qe->value(QStringLiteral("入职部门")).toString();
    c.basicWage = Money::fromVariant(qe->value(QStringLiteral("基本工资")));
    c.dayRate = Money::fromVariant(qe->value(QStringLiteral("日薪")));
    c.hourRate = Money::fromVariant(qe->value(QStringLiteral("时薪")));
    c.overtimeRate = Money::fromVariant(qe->value(QStringLiteral("加班费")));
    // Must be worked out before L_no is overwritten, since the label holds the previous id. The
    // test for empty text covers id 0, which an empty label would otherwise equal.
    const bool changed = c.id != L_no->text().toInt() || L_no->text().isEmpty();
    L_no->setText(QString::number(c.id));
    L_name->setText(c.name);
    L_sex->setText(qe->value(QStringLiteral("性别")).toString());
    L_dept->setText(c.departmentName);
    L_home->setText(qe->value(QStringLiteral("籍贯")).toString());
    // The photo costs a query of its own, so it is read only when the employee changes. It is
    // cleared first; a missing or unreadable picture then leaves the frame empty instead of
    // showing the previous person.
    if (changed) {
        pic->clear();
        const DbRows photo = DM()->main().select(QStringLiteral("select pic from 图片库 where 类别='雇员' and 图片编号=:a"),
                                                 {{QStringLiteral("a"), QString::number(c.id)}});
        QPixmap image;
        if (!photo.isEmpty() && image.loadFromData(photo.value(0, QStringLiteral("pic")).toByteArray()))
            pic->setPixmap(image);
    }
    // copyEmployee() reads m_employee, so it has to be complete before the call.
    m_employee = c;
    copyEmployee();
}

// Fills only the tab in front; the other panels keep the employee they had. The id goes into the
// "employee" property, which enterClick() reads, and 0 there means that nobody is chosen.
void WageEntryScreen::copyEmployee()
{
    const Chosen &c = m_employee;
    switch (PageControl1->currentIndex()) {
    case WorkTab:
        w_name->setText(c.name);
        w_name->setProperty("employee", c.id);
        // Has to come before the rate is set, because it puts quantity and rate to 0. In the other
        // order the employee's day, hour or overtime rate would be wiped at once.
        workKindChanged();
        w_rate->setText((w_k1->isChecked() ? c.dayRate : w_k2->isChecked() ? c.hourRate : c.overtimeRate).toPlainString());
        break;
    case PieceTab: {
        p_name->setText(c.name);
        p_name->setProperty("employee", c.id);
        // The process list depends on the department alone, so it is reloaded only when that
        // changes. Colleagues entered one after another keep the list and, with 自动复制资料 checked,
        // the chosen process as well.
        const bool otherDepartment = p_dept->property("department").toInt() != c.department;
        p_dept->setText(c.departmentName);
        // Set before processListLoad(), which takes the department from this property.
        p_dept->setProperty("department", c.department);
        if (otherDepartment)
            processListLoad();
        if (!p_copy->isChecked()) {
            p_process->setCurrentIndex(-1);
            p_price->clear();
        }
        break;
    }
    default: {
        const bool bonus = PageControl1->currentIndex() == BonusTab;
        ItemPanel &p = panel(bonus);
        p.name->setText(c.name);
        p.name->setProperty("employee", c.id);
        p.dept->setText(c.departmentName);
        // The reset comes before the day deduction below, which would otherwise be overwritten
        // with 0. That amount belongs to the employee, so it is set anew even when the other
        // values are being copied: a basic wage of 3000 gives 100 a day.
        if (!p.copy->isChecked()) {
            p.qty->setText(QStringLiteral("0"));
            p.amount->setText(QStringLiteral("0"));
        }
        // The day deduction takes the chosen employee's basic wage / 30.
        if (!bonus && p.item->currentData().toInt() == WageItemRegister::DayDeductionItem)
            p.amount->setText(WageBook::dailyWage(c.basicWage).toString(4));
        break;
    }
    }
}

// Quantity and rate go back to 0 because their meaning changes with the kind: 8 typed as hours
// must not be left standing as 8 days. Hour work and overtime share the hourly units.
void WageEntryScreen::workKindChanged()
{
    const bool day = w_k1->isChecked();
    w_qty->setText(QStringLiteral("0"));
    w_rate->setText(QStringLiteral("0"));
    w_unit->setText(day ? QStringLiteral("天") : QStringLiteral("小时"));
    w_rateUnit->setText(day ? QStringLiteral("每天/元") : QStringLiteral("每小时/元"));
}

// Fills the process box for the department of the chosen employee, narrowed by the quick search
// text if there is some. The id is stored as the item's data and the price one role higher, where
// the activated handler reads it.
void WageEntryScreen::processListLoad()
{
    const int department = p_dept->property("department").toInt();
    p_process->clear();
    // Without a department the list stays empty, so no process of another department can be
    // picked.
    if (department == 0)
        return;
    QString sql = QStringLiteral("select 编号,工序名称,计件价格 from 工序价格 where 工种代码=:a and 停用=0");
    DbParamList params = {{QStringLiteral("a"), department}};
    const QString text = p_quick->text().trimmed();
    if (!text.isEmpty()) {
        // The brackets matter: "and" binds tighter than "or", so without them a match on 工序名称
        // would bring in processes of other departments and stopped ones.
        sql += QStringLiteral(" and (助记码 like :t escape '!' or 工序名称 like :t escape '!')");
        params.append({QStringLiteral("t"), containsPattern(text)});
    }
    const DbRows rows = DM()->main().select(sql + QStringLiteral(" order by 工序名称"), params);
    for (const QVariantList &r : rows.rows) {
        p_process->addItem(r.value(1).toString(), r.value(0));
        p_process->setItemData(p_process->count() - 1, r.value(2), Qt::UserRole + 1);
    }
    // Undoes Qt's own selection of the first item, so that the user has to pick a process and its
    // price is filled in with it.
    p_process->setCurrentIndex(-1);
    // While a search text is present the matches are dropped down at once; a plain reload after a
    // change of department stays closed.
    if (!text.isEmpty() && p_process->count() > 0)
        p_process->showPopup();
}

// Loads the active items of the chosen category. Item and note are emptied first because they
// belong to the category before. Each item carries its id, its amount (UserRole + 1) and its note
// (UserRole + 2) for penaltyItemChosen().
void WageEntryScreen::penaltyCategoryChosen(bool bonus)
{
    ItemPanel &p = panel(bonus);
    const int category = p.category->currentData().toInt();
    p.item->clear();
    p.note->clear();
    p.unit->setText(WageBook::itemUnit(bonus, category));
    if (category == 0)
        return;
    const DbRows rows = DM()->main().select(
        QStringLiteral("select 编号,项目,金额,备注 from 工资项目表 where 类别=:a and 停用=0 and ") +
            (bonus ? QStringLiteral("奖罚<>0") : QStringLiteral("奖罚=0")) + QStringLiteral(" order by 编号"),
        {{QStringLiteral("a"), category}});
    for (const QVariantList &r : rows.rows) {
        p.item->addItem(r.value(1).toString(), r.value(0));
        p.item->setItemData(p.item->count() - 1, r.value(2), Qt::UserRole + 1);
        p.item->setItemData(p.item->count() - 1, r.value(3), Qt::UserRole + 2);
    }
    p.item->setCurrentIndex(-1);
}

// Copies the chosen item's amount and note into the boxes, where both can still be changed before
// the entry.
void WageEntryScreen::penaltyItemChosen(bool bonus)
{
    ItemPanel &p = panel(bonus);
    const int i = p.item->currentIndex();
    if (i < 0)
        return;
    // The day deduction has no fixed amount; it depends on the employee. m_employee outlives an
    // entry, so the name box is asked whether somebody is chosen now. If not, copyEmployee() fills
    // the amount in later.
    if (!bonus && p.item->itemData(i).toInt() == WageItemRegister::DayDeductionItem) {
        if (p.name->property("employee").toInt() > 0)
            p.amount->setText(WageBook::dailyWage(m_employee.basicWage).toString(4));
    } else {
        p.amount->setText(Money::fromVariant(p.item->itemData(i, Qt::UserRole + 1)).toPlainString());
    }
    p.note->setText(p.item->itemData(i, Qt::UserRole + 2).toString());
    p.note->setFocus();
}

// Works out the pay shown in all four panels from the texts as they stand; one slot therefore
// serves every box. For 3 packs of 20 at 0.15 the piece panel shows 60 pieces and ￥9.00. The
// figures are display only, since the entries carry the typed texts.
void WageEntryScreen::showPay()
{
    const auto product = [](const QString &a, const QString &b) {
        return Money::fromString(a.trimmed()) * Money::fromString(b.trimmed());
    };
    w_pay->setText(formatNumber(product(w_qty->text(), w_rate->text()), QStringLiteral("￥0.00")));
    const Money pieces = product(p_packs->text(), p_perPack->text());
    p_pieces->setText(pieces.toPlainString());
    p_pay->setText(formatNumber(pieces * Money::fromString(p_price->text().trimmed()), QStringLiteral("￥0.00")));
    for (ItemPanel *p : {&f, &b})
        p->pay->setText(formatNumber(product(p->qty->text(), p->amount->text()), QStringLiteral("￥0.00")));
}

// Takes the panel as typed, has it checked and then stored. check() refuses early without a
// transaction; enter() checks again under the row lock and may still throw. Boxes are cleared only
// after enter() has returned, so a refused or failed entry can be corrected without retyping.
void WageEntryScreen::enterClick(Tab tab)
{
    if (!LoginDialog::HasRight(132))
        return;
    WageBook book(DM()->main());
    // Serves both ways of refusing, the early check and the exception. The box is searched by
    // object name in the whole window; if no box has that name, the message is shown and the focus
    // stays put.
    const auto refused = [this](const WageEntryRefusal &r) {
        MainWindow::ShowInfo(r.message);
        if (QWidget *w = findChild<QWidget *>(r.focus))
            w->setFocus();
    };
    try {
        WageEntered done;
        switch (tab) {
        case WorkTab: {
            const WorkEntry e{w_name->property("employee").toInt(), w_date->date(),
                              w_k1->isChecked() ? 1 : w_k2->isChecked() ? 2 : 3, w_qty->text(), w_rate->text()};
            if (const auto why = book.check(e))
                return refused(*why);
            done = book.enter(e);
            // With 批量录入 checked the date stays, so that several employees can be entered for the
            // same past day.
            if (!w_batch->isChecked())
                w_date->setDate(session().gToday);
            w_name->clear();
            // Clearing the text is not enough, because the id is in the property. Left in place, a
            // second click would enter the same employee again.
            w_name->setProperty("employee", 0);
            w_qty->setText(QStringLiteral("0"));
            w_rate->setText(QStringLiteral("0"));
            g1->setFocus();
            break;
        }
        case PieceTab: {
            // No chosen process is passed as 0. The three number boxes go over as text, so that
            // WageBook can refuse bad input with the message that fits the box.
            const PieceEntry e{p_name->property("employee").toInt(), p_date->date(),
                               p_process->currentIndex() < 0 ? 0 : p_process->currentData().toInt(), p_packs->text(),
                               p_perPack->text(), p_price->text()};
            if (const auto why = book.check(e))
                return refused(*why);
            done = book.enter(e);
            if (!p_copy->isChecked()) {
                p_process->setCurrentIndex(-1);
                p_price->clear();
            }
            p_name->clear();
            p_name->setProperty("employee", 0);
            // Only the text is cleared. The "department" property stays, so the process list still
            // fits the next employee of that department and need not be reloaded.
            p_dept->clear();
            p_perPack->clear();
            p_packs->setText(QStringLiteral("1"));
            p_quick->clear();
            E_search->setFocus();
            break;
        }
        default: {
            const bool bonus = tab == BonusTab;
            ItemPanel &p = panel(bonus);
            const ItemEntry e{bonus,
                              p.name->property("employee").toInt(),
                              p.date->date(),
                              p.category->currentIndex() < 0 ? 0 : p.category->currentData().toInt(),
                              p.item->currentIndex() < 0 ? 0 : p.item->currentData().toInt(),
                              p.note->text(),
                              p.qty->text(),
                              p.amount->text()};
            if (const auto why = book.check(e))
                return refused(*why);
            done = book.enter(e);
            if (!p.copy->isChecked()) {
                p.date->setDate(session().gToday);
                // Setting the index from code sends no activated signal, so the items and the note
                // of the old category are emptied here by hand.
                p.category->setCurrentIndex(-1);
                p.item->clear();
                p.note->clear();
                p.qty->clear();
                p.amount->clear();
            }
            p.name->clear();
            p.name->setProperty("employee", 0);
            p.dept->clear();
            break;
        }
        }
        // Shows the number that was really stored, whatever the box held before. The list is
        // refreshed ahead of the message, so the new record can be seen behind it.
        lists[tab].entryNo->setText(QString::number(done.entryNo));
        reopen(tab);
        MainWindow::ShowInfo(WageBook::logText(kWageTabs[tab].kind) + done.name + QStringLiteral("成功！"));
    } catch (const WageEntryRefused &e) {
        // Handled apart from other errors, because a refusal names the box to go back to and the
        // general message below would lose that.
        refused(e.refusal);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("录入失败：") + errorMessage(e));
    }
}

// Builds the list query from the search row. A name search on the work tab gives: where (工作日期>=:a
// and 工作日期<:b) and 雇员姓名 like :t, ordered by 雇员姓名. Column names come from kWageTabs; typed text is
// only bound as a value.
void WageEntryScreen::queryClick(Tab tab)
{
    const WageTabSpec &s = kWageTabs[tab];
    RecordList &l = lists[tab];
    // Equal dates are allowed and mean a single day.
    if (l.to->date() < l.from->date()) {
        MainWindow::ShowInfo(QStringLiteral("开始日期不能大于结束日期,请重新输入!"));
        l.from->setFocus();
        return;
    }
    const QString text = l.search->text().trimmed();
    QString condition, order;
    DbParamList params;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (l.byName->isChecked()) {
        condition = QString::fromUtf8(s.nameColumn) + QStringLiteral(" like :t escape '!'");
        order = QStringLiteral(" order by ") + QString::fromUtf8(s.nameColumn);
        params.append({QStringLiteral("t"), containsPattern(text)});
    } else if (l.byDepartment->isChecked()) {
        condition = QString::fromUtf8(s.departmentColumn) + QStringLiteral(" like :t escape '!'");
        order = QStringLiteral(" order by ") + QString::fromUtf8(s.departmentColumn) + QLatin1Char(',') +
                QString::fromUtf8(s.nameColumn);
        params.append({QStringLiteral("t"), containsPattern(text)});
    } else {
        // Employee number and entry number are compared exactly. Text that is no whole number
        // becomes -1, which is meant to match no record.
        condition = QString::fromUtf8(l.byNumber->isChecked() ? s.numberColumn : s.entryColumn) + QStringLiteral(" = :t");
        order = QStringLiteral(" order by 编号");
        params.append({QStringLiteral("t"), ok ? number : -1});
    }
    QString sql = QStringLiteral("select * from ") + QString::fromUtf8(s.view) + QStringLiteral(" where ");
    if (!l.byEntry->isChecked()) {
        const QString column = l.byEntryDate->isChecked() ? QStringLiteral("输入日期") : QString::fromUtf8(s.dateColumn);
        sql += QStringLiteral("(%1>=:a and %1<:b) and ").arg(column);
        params.append({QStringLiteral("a"), l.from->date()});
        // The end date is included: the day after it is the open upper limit, so an entry made at
        // 15:30 on the last day is still found.
        params.append({QStringLiteral("b"), l.to->date().addDays(1)});
    }
    openList(tab, sql + condition + order, params);
}

// Deletes the current row of the list after a question that names employee, date and kind of work,
// so the user can see which record is meant.
void WageEntryScreen::deleteClick(Tab tab)
{
    const WageTabSpec &s = kWageTabs[tab];
    DataSet *q = lists[tab].q;
    if (MainWindow::CheckEmpty(q))
        return;
    const QString name = q->value(QString::fromUtf8(s.nameColumn)).toString();
    // AskDeclined() is true when the user says no, hence the return.
    if (MainWindow::AskDeclined(QStringLiteral("是否删除雇员-") + name + wageDateText(q->value(QString::fromUtf8(s.dateColumn))) +
                                QStringLiteral(" 的") + q->value(QString::fromUtf8(s.whatColumn)).toString() +
                                QStringLiteral("工资数据吗?")))
        return;
    try {
        // The record is addressed by its key 编号, not by the entry number shown in the list. A
        // false result means that it was gone already; the reload below takes the row off the list
        // in both cases.
        WageBook(DM()->main()).remove(s.kind, q->value(QStringLiteral("编号")).toInt());
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("删除失败：") + errorMessage(e));
        return;
    }
    // Repeats the query without reopen(), which would jump to the last row, as there is no new
    // record to show here.
    openList(tab, lists[tab].lastSql, lists[tab].lastParams);
    MainWindow::ShowDeleted();
}

// Prints through the tab's own template. The headings describe the search row at the moment of the
// click, and the total is taken from its label, already formatted.
void WageEntryScreen::printClick(Tab tab)
{
    const WageTabSpec &s = kWageTabs[tab];
    RecordList &l = lists[tab];
    if (MainWindow::CheckEmpty(l.q))
        return;
    const QString how = l.byName->isChecked()     ? QStringLiteral("查询方式:按姓名")
                        : l.byNumber->isChecked() ? QStringLiteral("查询方式:按工号")
                        : l.byDepartment->isChecked() ? QStringLiteral("查询方式:按部门")
                                                      : QStringLiteral("查询方式:按录入单号");
    const QString dates = l.byEntryDate->isChecked() ? QStringLiteral("+录入日期查询")
                                                     : QStringLiteral("+") + QString::fromUtf8(s.dateKind) + QStringLiteral("查询");
    // All four lists are handed over under fixed names whichever tab prints, so each template
    // finds its data under the same name. Only the list of the printing tab has been checked for
    // rows; the others may be empty.
    Mainfrm()->printTemplate(QString::fromUtf8(s.templateName),
                             {{lists[WorkTab].q, QStringLiteral("计工工资明细")},
                              {lists[PieceTab].q, QStringLiteral("计件工资明细")},
                              {lists[PenaltyTab].q, QStringLiteral("计罚工资明细")},
                              {lists[BonusTab].q, QStringLiteral("计奖工资明细")}},
                             {{QStringLiteral("查询方式"), how + dates},
                              {QStringLiteral("查询内容"), QStringLiteral("查询内容：") + l.search->text()},
                              {QStringLiteral("开始日期"), l.from->date().toString(QStringLiteral("yyyy-MM-dd"))},
                              {QStringLiteral("结束日期"), l.to->date().toString(QStringLiteral("yyyy-MM-dd"))},
                              {QStringLiteral("总计工资"), l.total->text()}},
                             false);
}

}  // namespace tavk

#include "moc_wage_entry_screen.cpp"
