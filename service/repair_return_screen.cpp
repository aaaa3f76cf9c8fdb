/*
 * Lets a clerk list faulty-goods cases, show one in a form, add, change, search, delete and print
 * it. The list in q1 only decides which case is current; showCurrent reads that case through
 * RepairReturnBook and fills the boxes, and readBoxes does the reverse before a save. m_state
 * steers it all: 0 while browsing, 1 while adding, 2 while changing. It decides what the first two
 * buttons mean, whether scrolling refreshes the form and whether the window may close. Checks and
 * writes belong to the book, whose refusals are shown here as messages.
 */
#include "service/repair_desk_screens.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/keyed_combo.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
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
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace tavk {

namespace {

// A drop-down of ids with their names; 0 is "none".
void fillReturnIdBox(QComboBox *box, const QString &sql)
{
    // The chosen id is kept across the refill, because clear() drops it. If the new list no longer
    // holds it, the box falls back to the blank entry.
    const int current = box->currentData().toInt();
    box->clear();
    box->addItem(QString(), 0);
    // The query must give the id in its first column and the name in its second.
    for (const QVariantList &row : DM()->main().select(sql).rows)
        box->addItem(row.value(1).toString(), row.value(0).toInt());
    const int i = box->findData(current);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// A plain function, so that it can be handed to setReturnId as nameOf.
QString supplierName(int id) { return DM()->SupplierName(id); }

// nameOf: the name of a row not among the items (a list read a window at a
// time); without it, or without a name, the row shows as its number.
void setReturnId(QComboBox *box, int id, const std::function<QString(int)> &nameOf = {})
{
    // Id 0 finds the blank entry, which the fill functions put first.
    int i = box->findData(id);
    if (i < 0 && id != 0) {
        // A row no longer listed (an employee who left) still shows.
        const QString name = nameOf ? nameOf(id) : QString();
        // The added entry carries the id as its data, so saving the case unchanged writes the same
        // id back instead of 0. Id 7 without a name shows as "#7".
        box->addItem(name.isEmpty() ? QStringLiteral("#%1").arg(id) : name, id);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// A date that may be empty: its box and the tick saying it is given.
void setReturnDate(QDateEdit *box, QCheckBox *given, const QDate &d)
{
    given->setChecked(d.isValid());
    // QDateEdit cannot be empty, so an absent date shows today behind an unset tick. That day is
    // also the starting value when the user sets the tick.
    box->setDate(d.isValid() ? d : session().gToday);
}

// Inverse of setReturnDate: with the tick off the box's date is ignored and an invalid QDate
// stands for "not given". The completeness test of a case rests on this.
QDate returnDateOfBoxes(const QDateEdit *box, const QCheckBox *given)
{
    return given->isChecked() ? box->date() : QDate();
}

}  // namespace

// Builds every widget first, then the connections, and ends in the browsing state. The boxes are
// laid out from one table of labels and widgets.
RepairReturnScreen::RepairReturnScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZGobackfrm"));
    setWindowTitle(QStringLiteral("企业坏件商品返修业务管理"));
    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("退出"));
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("打印"));
    auto *menu = new QMenu(b5);
    menu->addAction(QStringLiteral("客户回执单"), this, [this] { runGuarded([this] { printClick(); }); });
    b5->setMenu(menu);
    b5->setPopupMode(QToolButton::InstantPopup);
    c_design = named<QCheckBox>(bar, "c_design", QStringLiteral("打印格式设计"));
    for (QWidget *w : std::initializer_list<QWidget *>{b1, b2, b3, b4, b5, c_design})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *filterRow = new QHBoxLayout;
    r1 = named<QRadioButton>(this, "r1", QStringLiteral("所有记录"));
    r2 = named<QRadioButton>(this, "r2", QStringLiteral("未完成记录"));
    r3 = named<QRadioButton>(this, "r3", QStringLiteral("完成记录"));
    // Open cases are the starting filter, matching the query FormShow runs.
    r2->setChecked(true);
    com1 = named<QComboBox>(this, "com1");
    com1->addItems({QStringLiteral("客户名称"), QStringLiteral("返修商品"), QStringLiteral("返修原因")});
    E1 = named<QLineEdit>(this, "E1");
    E1->setPlaceholderText(QStringLiteral("请输入查询内容"));
    bSearch = named<QToolButton>(this, "bSearch", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{r1, r2, r3, com1, E1, bSearch})
        filterRow->addWidget(w);
    filterRow->addStretch();
    root->addLayout(filterRow);

    a0 = namedReadOnly(this, "a0");
    a1 = namedDate(this, "a1");
    a2 = named<QComboBox>(this, "a2");
    a4 = named<QLineEdit>(this, "a4");
    a5 = named<QLineEdit>(this, "a5");
    a6 = named<QLineEdit>(this, "a6");
    a7 = named<QLineEdit>(this, "a7");
    a8 = named<QLineEdit>(this, "a8");
    a9 = named<QSpinBox>(this, "a9");
    // The range has to include 0, since showCurrent sets 0 when the list is empty; with a minimum
    // of 1 the spin box would turn that into 1.
    a9->setRange(0, 99999);
    a9->setToolTip(QStringLiteral("请填入返修商品数量"));
    a10 = named<QLineEdit>(this, "a10");
    a11 = namedDate(this, "a11");
    a12 = namedDate(this, "a12");
    a17 = namedDate(this, "a17");
    a19 = namedDate(this, "a19");
    k11 = named<QCheckBox>(this, "k11");
    k12 = named<QCheckBox>(this, "k12");
    k17 = named<QCheckBox>(this, "k17");
    k19 = named<QCheckBox>(this, "k19");
    a13 = named<QComboBox>(this, "a13");
    a14 = named<QComboBox>(this, "a14");
    a15 = named<QComboBox>(this, "a15");
    a15->setToolTip(QStringLiteral("选择调用[常用电话本]档案，类别请使用  货运物流"));
    a16 = named<QLineEdit>(this, "a16");
    a18 = named<QLineEdit>(this, "a18");
    a21 = named<QLineEdit>(this, "a21");
    a20 = named<QComboBox>(this, "a20");
    a22 = named<QCheckBox>(this, "a22", QStringLiteral("完成"));
    // The tick only displays the state: it takes neither mouse nor focus, and readBoxes does not
    // read it, because completion follows from the three later dates.
    a22->setAttribute(Qt::WA_TransparentForMouseEvents);
    a22->setFocusPolicy(Qt::NoFocus);
    auto *bCustomer = named<QToolButton>(this, "bCustomer", QStringLiteral("..."));
    auto *bProduct = named<QToolButton>(this, "bProduct", QStringLiteral("..."));
    auto withButton = [this](QWidget *box, QToolButton *button) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(box, 1);
        l->addWidget(button);
        return w;
    };
    auto dated = [this](QDateEdit *box, QCheckBox *given) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(given);
        l->addWidget(box, 1);
        // The toggled signal comes only when the tick changes. The tick starts unset, so the date
        // box has to be disabled by hand to match it.
        connect(given, &QCheckBox::toggled, box, &QWidget::setEnabled);
        box->setEnabled(false);
        return w;
    };
    auto *form = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {
        {"保修单号：", a0},         {"接修日期：", a1},           {"接修人员：", a2},
        {"顾客名称：", withButton(a4, bCustomer)}, {"联 系 人：", a5}, {"联系电话：", a6},
        {"联系地址：", a7},         {"返修产品：", withButton(a8, bProduct)}, {"数量：", a9},
        {"返修原因：", a10},        {"销售日期：", dated(a11, k11)}, {"送修日期：", dated(a12, k12)},
        {"送修人员：", a13},        {"返修单位：", a14},          {"货运物流：", a15},
        {"货运单号：", a16},        {"返回：", dated(a17, k17)},  {"检测原因：", a18},
        {"送修收费：", a21},        {"客户取回日期：", dated(a19, k19)}, {"经手人：", a20},
    };
    // Three label and box pairs to a row. Entry 10, the sale date, goes to row 10 / 3 = 3, with
    // its label in column (10 % 3) * 2 = 2 and its box in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        form->addWidget(new QLabel(cells[i].first, this), i / 3, (i % 3) * 2);
        form->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // The 21 entries fill rows 0 to 6, so the tick goes to row 21 / 3 + 1 = 8.
    form->addWidget(a22, int(cells.size()) / 3 + 1, 0, 1, 2);
    root->addLayout(form);

    q1 = named<DataSet>(this, "q1");
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    GridColumn product = GridColumn::text("保修品名", "返修品名", 150);
    product.footer = FooterKind::Count;
    product.footerMask = QStringLiteral("返修商品合计共= 0  项");
    // 供应商 is no column of the case table but the alias of a joined name, so a query that fills
    // this grid must supply it, as those in FormShow and searchClick do.
    g1->setColumns({GridColumn::checkBox("完成", "完成", 45), GridColumn::text("返修日期", "返修日期", 100),
                    GridColumn::text("顾客名称", "顾客名称", 150), product,
                    GridColumn::text("保修原因", "返修原因", 200), GridColumn::text("送修日期", "送修日期", 100),
                    GridColumn::text("返回日期", "返回日期", 100), GridColumn::text("供应商", "返修供应商", 150)});
    g1->setLayoutKey(QStringLiteral("TZGobackfrm/g1"));
    root->addWidget(g1, 1);

    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { addClick(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { changeClick(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { deleteClick(); }); });
    connect(b4, &QToolButton::clicked, this, &QWidget::close);
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E1, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(bCustomer, &QToolButton::clicked, this, [this] { runGuarded([this] { customerLookup(); }); });
    connect(bProduct, &QToolButton::clicked, this, [this] { runGuarded([this] { productLookup(); }); });
    connect(c_design, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(c_design); });
    // Moving through the list refreshes the form only while browsing; during an edit it would
    // overwrite what has been typed.
    connect(q1, &DataSet::afterScroll, this, [this] {
        if (m_state == 0)
            showCurrent();
    });
    // Must come last: setEditing touches nearly every widget made above and looks up the two
    // lookup buttons by object name.
    setEditing(0);
}

RepairReturnScreen::~RepairReturnScreen() = default;

// The drop-downs are filled before the list opens, because openList ends in showCurrent, which
// selects entries in them.
void RepairReturnScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    runGuarded([this] {
        fillDropDowns();
        // The left join keeps cases that have no supplier yet.
        openList(QStringLiteral("select r.*,p.名称 as 供应商 from Quenda_返修管理 r left join 供货商资料 p on p.编号=r.返修单位 "
                                "where r.完成=0 order by r.返修日期"));
    });
}

// Reloads the choices while keeping what is selected where possible. Only employees still in
// service are offered; one who left is added back by setReturnId when a case names him.
void RepairReturnScreen::fillDropDowns()
{
    const QString employees = QStringLiteral("select 编号,名字 from 雇员资料 where 离职=0 order by 名字");
    for (QComboBox *box : {a2, a13, a20})
        fillReturnIdBox(box, employees);
    // The suppliers may be many: a window of them at a time.
    const int supplier = a14->currentData().toInt();
    // The supplier id was read just before, as clear() loses it. setReturnId then selects it again
    // even when the part of the list loaded so far does not contain it.
    a14->clear();
    a14->addItem(QString(), 0);
    offerKeysInWindows(a14, DM()->supplierList(false));
    setReturnId(a14, supplier, supplierName);
    fillReturnIdBox(a15, QStringLiteral("select 编号,公司 from 联系记录 where 类别='货运物流' order by 公司"));
}

// Replaces the list with the result of another query. The closing showCurrent also covers an empty
// result, where it blanks the form.
void RepairReturnScreen::openList(const QString &sql, const DbParamList &params)
{
    q1->close();
    DM()->OpenSQL(q1, sql, params);
    showCurrent();
}

// Number of the case under the list's cursor, or an empty string when the list is closed or has no
// rows. The callers use the empty string as "no current case".
QString RepairReturnScreen::currentNo() const
{
    return q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("单号")).toString().trimmed() : QString();
}

// Fills the form from the database, not from the list row, so it shows the stored case even if the
// list was read earlier. Calling it after an edit therefore discards what was typed.
void RepairReturnScreen::showCurrent()
{
    RepairReturn r;
    const QString no = currentNo();
    if (!no.isEmpty()) {
        if (const std::optional<RepairReturn> found = RepairReturnBook(DM()->main()).find(no))
            r = *found;
    } else {
        // A new RepairReturn has quantity 1; with no case to show, the form should read 0.
        r.quantity = 0;
    }
    a0->setText(r.no);
    a1->setDate(r.takenIn.isValid() ? r.takenIn : session().gToday);
    // Employees and carriers are given without a name lookup, so an unlisted one appears by
    // number, while the supplier below is looked up by name.
    setReturnId(a2, r.receiverId);
    a4->setText(r.customerName);
    a5->setText(r.contact);
    a6->setText(r.phone);
    a7->setText(r.address);
    a8->setText(r.productName);
    a9->setValue(r.quantity);
    a10->setText(r.fault);
    setReturnDate(a11, k11, r.soldOn);
    setReturnDate(a12, k12, r.sentOn);
    setReturnDate(a17, k17, r.returnedOn);
    setReturnDate(a19, k19, r.collectedOn);
    setReturnId(a13, r.senderId);
    setReturnId(a14, r.supplierId, supplierName);
    setReturnId(a15, r.carrierId);
    a16->setText(r.waybillNo);
    a18->setText(r.testResult);
    // The charge stays blank when there is no case, so that an empty form is not mistaken for a
    // charge of 0.00.
    a21->setText(no.isEmpty() ? QString() : formatNumber(r.repairCharge, QStringLiteral("0.00")));
    setReturnId(a20, r.handlerId);
    a22->setChecked(r.completed);
}

// Switches between browsing (0), adding (1) and changing (2). While editing, the first two buttons
// turn into confirm and cancel, shown in red, and the list, delete and print are disabled so that
// the current case cannot change under the form. It moves no data; the callers fill the boxes
// themselves.
void RepairReturnScreen::setEditing(int state)
{
    m_state = state;
    const bool editing = state != 0;
    b1->setText(editing ? QStringLiteral("确定") : QStringLiteral("新增"));
    b2->setText(editing ? QStringLiteral("取消") : QStringLiteral("修改"));
    b1->setStyleSheet(editing ? QStringLiteral("color: red;") : QString());
    b2->setStyleSheet(editing ? QStringLiteral("color: red;") : QString());
    b3->setEnabled(!editing);
    b5->setEnabled(!editing);
    g1->setEnabled(!editing);
    for (QWidget *w : std::initializer_list<QWidget *>{a1, a2, a4, a5, a6, a7, a8, a9, a10, k11, k12, k17, k19, a13,
                                                        a14, a15, a16, a18, a21, a20})
        w->setEnabled(editing);
    // A date box needs both the editing state and its tick. Changing a case that was sent but not
    // yet returned enables the sent date and leaves the return date disabled until its tick is
    // set.
    for (const auto &[box, given] : {std::pair{a11, k11}, {a12, k12}, {a17, k17}, {a19, k19}})
        box->setEnabled(editing && given->isChecked());
    for (const char *name : {"bCustomer", "bProduct"})
        if (auto *b = findChild<QWidget *>(QString::fromUtf8(name)))
            b->setEnabled(editing);
}

// Copies the form into r. The charge is the only entry that can fail here: the message is shown,
// the focus goes to its box and false is returned, with r already partly filled. Callers must then
// drop r.
bool RepairReturnScreen::readBoxes(RepairReturn &r)
{
    r.no = a0->text().trimmed();
    r.takenIn = a1->date();
    r.receiverId = a2->currentData().toInt();
    r.customerName = a4->text().trimmed();
    r.contact = a5->text().trimmed();
    r.phone = a6->text().trimmed();
    r.address = a7->text().trimmed();
    r.productName = a8->text().trimmed();
    r.quantity = a9->value();
    r.fault = a10->text().trimmed();
    r.soldOn = returnDateOfBoxes(a11, k11);
    r.sentOn = returnDateOfBoxes(a12, k12);
    r.returnedOn = returnDateOfBoxes(a17, k17);
    r.collectedOn = returnDateOfBoxes(a19, k19);
    r.senderId = a13->currentData().toInt();
    r.supplierId = a14->currentData().toInt();
    r.carrierId = a15->currentData().toInt();
    r.waybillNo = a16->text().trimmed();
    r.testResult = a18->text().trimmed();
    r.handlerId = a20->currentData().toInt();
    const QString charge = a21->text().trimmed();
    // A blank charge counts as zero and is not an error.
    if (charge.isEmpty()) {
        r.repairCharge = Money();
    } else if (const std::optional<Money> m = parseAmount(charge)) {
        r.repairCharge = *m;
    } else {
        MainWindow::ShowInfo(QStringLiteral("送修收费必须是数字,请重新输入!"));
        a21->setFocus();
        return false;
    }
    return true;
}

// Serves one button with two meanings. While browsing it opens a blank form for a new case; while
// editing it confirms, for adding and changing alike. Every early return on the confirm path
// leaves m_state alone, so the user can correct the entries and confirm again.
void RepairReturnScreen::addClick()
{
    const Session &s = session();
    if (m_state == 0) {
        RepairReturn fresh;
        fresh.takenIn = s.gToday;
        // This number is only a proposal. Nothing is stored yet, so another case may take it
        // before the save.
        fresh.no = MainWindow::NewDocumentNo(QStringLiteral("1"), QStringLiteral("Quenda_返修管理"), QStringLiteral("单号"));
        // Editing starts before the boxes are cleared; from here on, scrolling in the list no
        // longer refills them.
        setEditing(1);
        a0->setText(fresh.no);
        a1->setDate(fresh.takenIn);
        for (QComboBox *box : {a2, a13, a14, a15, a20})
            box->setCurrentIndex(0);
        for (QLineEdit *box : {a4, a5, a6, a7, a8, a10, a16, a18, a21})
            box->clear();
        a9->setValue(1);
        // An invalid date clears the tick and puts today in the box behind it.
        for (const auto &[box, given] : {std::pair{a11, k11}, {a12, k12}, {a17, k17}, {a19, k19}})
            setReturnDate(box, given, {});
        a22->setChecked(false);
        a1->setFocus();
        return;
    }
    RepairReturn r;
    if (!readBoxes(r))
        return;
    // The refusal carries the object name of the box at fault, so the names given in the
    // constructor must match those used by check().
    if (const std::optional<RepairRefusal> no = RepairReturnBook::check(r)) {
        MainWindow::ShowInfo(no->message);
        if (auto *w = findChild<QWidget *>(no->box))
            w->setFocus();
        return;
    }
    const bool adding = m_state == 1;
    if (MainWindow::AskDeclined((adding ? QStringLiteral("是否新增保修单-") : QStringLiteral("是否修改保修单-")) + r.no))
        return;
    try {
        // When adding, save may replace r.no with the next free number, so the code below uses
        // r.no and not the text in the number box.
        RepairReturnBook(DM()->main()).save(r, adding);
    } catch (const RepairRefused &e) {
        MainWindow::ShowInfo(e.message());
        return;
    } catch (const DbError &e) {
        // Nothing was written; the boxes keep what was typed.
        MainWindow::ShowInfo(QStringLiteral("保修单没有保存：") + e.message());
        return;
    }
    // Browsing resumes only after a successful save, and before the list is reopened, so that
    // scrolling refreshes the form again.
    setEditing(0);
    // The list is read again to pick up the change. A case that has just received its last date
    // can drop out of a list of open cases.
    q1->close();
    q1->open();
    if (!q1->locate(QStringLiteral("单号"), r.no))
        showCurrent();
    else
        showCurrent();
}

// The second button: cancel while editing, otherwise change. Cancelling needs no undo, since
// nothing is written before the confirm; showCurrent reads the stored case back over the typed
// text.
void RepairReturnScreen::changeClick()
{
    if (m_state != 0) {
        setEditing(0);
        showCurrent();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    if (DM()->CheckOtherBranch(q1))
        return;
    // State 2 makes the confirm click call save with adding false, which updates the existing row.
    setEditing(2);
    a1->setFocus();
}

// Deletes the current case after confirmation. The completion test on the list row gives an early
// answer, but that row may be out of date, so the book's remove decides again.
void RepairReturnScreen::deleteClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    if (DM()->CheckOtherBranch(q1))
        return;
    if (q1->value(QStringLiteral("完成")).toInt() != 0) {
        MainWindow::ShowInfo(QStringLiteral("本单已完成整个返修过程,不能删除!"));
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    try {
        RepairReturnBook(DM()->main()).remove(currentNo());
    } catch (const RepairRefused &e) {
        MainWindow::ShowInfo(e.message());
    }
    // The list is read again after a refusal too, because the refusal can mean that the row shown
    // was stale.
    q1->close();
    q1->open();
    showCurrent();
}

// Builds the list query from the chosen column, the completion filter and the search text. It
// refuses during an edit, because openList would refill the form over unsaved entries.
void RepairReturnScreen::searchClick()
{
    if (m_state != 0) {
        MainWindow::ShowSaveFirst();
        E1->clear();
        return;
    }
    const QString text = E1->text().trimmed();
    // Stays empty for "all records", which leaves completion out of the condition.
    QString done;
    if (r3->isChecked())
        done = QStringLiteral(" and r.完成<>0");
    else if (r2->isChecked())
        done = QStringLiteral(" and r.完成=0");
    // The choice is mapped to one of three fixed column names, with the customer name as the
    // fallback. The search text itself reaches the query only as the parameter t.
    const QString field = com1->currentText();
    const QString column = field == QStringLiteral("返修商品")   ? QStringLiteral("r.保修品名")
                           : field == QStringLiteral("返修原因") ? QStringLiteral("r.保修原因")
                                                                 : QStringLiteral("r.顾客名称");
    // Only a search without text that is not confined to open cases is capped, at the 1000 newest.
    // Blank text with the open filter lists every match, so no unfinished case is cut off.
    const bool limited = text.isEmpty() && !r2->isChecked();
    openList(QStringLiteral("select r.*,p.名称 as 供应商 from Quenda_返修管理 r left join 供货商资料 p on p.编号=r.返修单位 "
                            "where ") +
                 column + QStringLiteral(" like :t escape '!'") + done + session().gShopAndFilter +
                 (limited ? QStringLiteral(" order by r.返修日期 desc limit 1000") : QStringLiteral(" order by r.返修日期 desc")),
             {{QStringLiteral("t"), containsPattern(text)}});
}

// The guard repeats what the disabled button already ensures: a lookup runs only while the form is
// being edited, with this screen as its target.
void RepairReturnScreen::customerLookup()
{
    if (m_state == 0)
        return;
    FormLookupTarget target(this);
    ShowLookup(66, target);
}

void RepairReturnScreen::productLookup()
{
    if (m_state == 0)
        return;
    FormLookupTarget target(this);
    ShowLookup(67, target);
}

// Prints the receipt of the current case. The print button is disabled during an edit, so the
// receptionist's name taken from the form belongs to the displayed case.
void RepairReturnScreen::printClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    MainWindow *main = Mainfrm();
    if (!main)
        return;
    // A separate data set holding just this case: the template gets one row and not the whole
    // list, and the list's cursor stays put. The left joins keep the row when the supplier or
    // employee is missing.
    DataSet one(this);
    DM()->OpenSQL(&one,
                  QStringLiteral("select r.*,p.名称 as 供应商,e.名字 as 接修人员名字 from Quenda_返修管理 r "
                                 "left join 供货商资料 p on p.编号=r.返修单位 left join 雇员资料 e on e.编号=r.接修人员 "
                                 "where r.单号=:a"),
                  {{QStringLiteral("a"), currentNo()}});
    const Session &s = session();
    main->printTemplate(QStringLiteral("返修客户回执"), {{&one, QStringLiteral("返修资料")}},
                        {{QStringLiteral("标题"), s.gCompanyName + QStringLiteral("客户返修回执")},
                         {QStringLiteral("制单人员"), s.gOperatorName},
                         {QStringLiteral("接修人员"), a2->currentText()}},
                        c_design->isChecked());
}

// Holds the window open during an edit, so unsaved entries are not lost. The exit button goes
// through close() and so meets the same test.
void RepairReturnScreen::closeEvent(QCloseEvent *e)
{
    if (m_state != 0) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-返修业务管理!"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace tavk
