/*
 * Shows the employees in a grid beside the boxes of the current one, and adds, changes and deletes
 * them through EmployeeRegister. m_state steers the screen: 0 is browsing, 1 adding, 2 changing.
 * While browsing, a move in q1 refills the boxes through showCurrent; during an edit the grid and
 * the search are locked, and b1 and b2 turn into save and cancel. readInput gathers the boxes, the
 * register checks and writes them, and openList reloads the list at the saved number. Money boxes
 * show two decimals, so m_storedAmounts carries the exact values from showCurrent to amountText.
 */
#include "finance/employee_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/grouped_rows_model.h"
#include "platform/dataset.h"
#include "platform/money.h"
#include "core/screens/master_record_screen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHash>
#include <functional>

namespace tavk {

namespace {

// The list with the names the grid shows; branch filters apply to the
// outer select, where shopid is the employee's own.
const QString kListSelect = QStringLiteral(
    "select * from (select m.*, n.部门名称 as 入职部门, t.职务 as 职位, q.shop as 所属机构 from 雇员资料 m "
    "left join 部门资料 n on n.编号=m.部门代码 left join 工作职务 t on t.编号=m.岗位代码 "
    "left join 企业体系 q on q.autoid=m.shopid) x ");

// The search joins department and position: an employee without either is
// not found by it.
const QString kSearchSelect = QStringLiteral(
    "select * from (select m.*, n.部门名称 as 入职部门, t.职务 as 职位, q.shop as 所属机构 from 雇员资料 m "
    "join 部门资料 n on m.部门代码=n.编号 join 工作职务 t on m.岗位代码=t.编号 "
    "left join 企业体系 q on q.autoid=m.shopid) x where ");

// Stands for "no date" in the date boxes: setDate writes it for a missing value and dateOf turns
// it back into an invalid QDate. The first of January 1900 can therefore not be entered as a real
// date.
const QDate kNoDate(1900, 1, 1);

QDateEdit *dateBox(const char *name, QWidget *parent, bool mayBeEmpty)
{
    QDateEdit *d = namedDate(parent, name);
    if (mayBeEmpty) {
        // The lowest date stands for "no date" and shows as an empty box.
        d->setMinimumDate(kNoDate);
        // Qt shows this text while the date equals the minimum. It has to be a blank, because an
        // empty text switches the feature off.
        d->setSpecialValueText(QStringLiteral(" "));
    }
    return d;
}

// The invalid QDate returned for an empty box is what the register stores as NULL, or refuses in
// the case of the entry date.
QDate dateOf(const QDateEdit *d) { return d->date() <= kNoDate ? QDate() : d->date(); }

void setDate(QDateEdit *d, const QVariant &v)
{
    // The first ten characters are the date part: "2024-03-05T00:00:00" gives 2024-03-05. A null
    // value gives an empty text, which is no valid date and so empties the box.
    const QDate date = QDate::fromString(v.toString().left(10), Qt::ISODate);
    d->setDate(date.isValid() ? date : kNoDate);
}

QComboBox *comboBox(const char *name, QWidget *parent, const QStringList &items = {})
{
    auto *c = named<QComboBox>(parent, name);
    c->addItems(items);
    return c;
}

// For display: showCurrent keeps the four-decimal text beside it, because the digits cut here
// could not be won back from the box.
QString moneyText(const QVariant &v) { return Money::fromVariant(v).toString(2); }

void selectText(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setEditText(text), box->setCurrentIndex(-1);
}

void selectData(QComboBox *box, int id)
{
    // findData gives -1 for an unknown id, which leaves nothing selected. currentData().toInt() is
    // then 0, and the register refuses that for a department or a position.
    box->setCurrentIndex(box->findData(id));
}

}  // namespace

EmployeeScreen::EmployeeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Empfrm"));
    setWindowTitle(QStringLiteral("雇员资料管理/固定工资录入"));
    // Has to exist before buildUi, which hands it to the grid and connects to its signal.
    q1 = named<DataSet>(this, "q1");
    // 雇员 is also the 类别 under which EmployeeRegister::remove deletes pictures; the two words must
    // stay the same.
    m_picture = new OwnerPicture(QStringLiteral("雇员"));
    buildUi();
}

EmployeeScreen::~EmployeeScreen()
{
    // Nothing may call back into a half-destroyed screen.
    q1->disconnect(this);
    // Created without a parent, so the screen frees it itself.
    delete m_picture;
}

// Creates the widgets first and connects them afterwards, so that filling them with their first
// values sets off no handler. The object names given here are used later by findChild and must not
// change alone.
void EmployeeScreen::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    QWidget *bar = newToolbar(this);
    // The cast is unchecked and holds as long as newToolbar gives its bar a QHBoxLayout.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b0 = named<QToolButton>(bar, "b0", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b10 = named<QToolButton>(bar, "b10", QStringLiteral("显示固定工资"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("打印"));
    printMenu = new QMenu(b4);
    printMenu->addAction(QStringLiteral("导出雇员资料"), this, [this] { runGuarded([this] { exportClick(); }); });
    printMenu->addAction(QStringLiteral("打印雇员资料登记表"), this, [this] { runGuarded([this] { printClick(); }); });
    b4->setMenu(printMenu);
    // A click opens the menu at once, which is why b4 has no clicked handler below.
    b4->setPopupMode(QToolButton::InstantPopup);
    countLabel = named<QLabel>(bar, "countLabel");
    for (QToolButton *b : {b0, b1, b2, b3, b10, b4}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barLayout->addWidget(b);
    }
    barLayout->addSpacing(20);
    barLayout->addWidget(countLabel);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    // ---- the employee's fields, photo and fixed-wage panel
    auto *detail = named<QWidget>(split, "detailPanel");
    auto *detailLayout = new QVBoxLayout(detail);
    auto *fields = new QWidget(detail);
    auto *form = new QGridLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    e_no = named<QLineEdit>(fields, "e_no");
    e_no->setReadOnly(true);
    e_name = named<QLineEdit>(fields, "e_name");
    cb_sex = comboBox("cb_sex", fields, {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("-")});
    cb_marriage = comboBox("cb_marriage", fields,
                           {QStringLiteral("已婚"), QStringLiteral("未婚"), QStringLiteral("丧偶"), QStringLiteral("离异")});
    cb_education = comboBox("cb_education", fields,
                            {QString(), QStringLiteral("小学"), QStringLiteral("初小"), QStringLiteral("初中"),
                             QStringLiteral("高中"), QStringLiteral("大专"), QStringLiteral("大学")});
    d_birth = dateBox("d_birth", fields, true);
    d_work = dateBox("d_work", fields, true);
    d_entry = dateBox("d_entry", fields, true);
    e_idcard = named<QLineEdit>(fields, "e_idcard");
    e_birthplace = named<QLineEdit>(fields, "e_birthplace");
    e_phone = named<QLineEdit>(fields, "e_phone");
    e_address = named<QLineEdit>(fields, "e_address");
    e_bank = named<QLineEdit>(fields, "e_bank");
    e_holder = named<QLineEdit>(fields, "e_holder");
    cb_dept = comboBox("cb_dept", fields);
    cb_position = comboBox("cb_position", fields);
    cb_shop = comboBox("cb_shop", fields);
    c_migrant = named<QCheckBox>(fields, "c_migrant", QStringLiteral("是否属于外来流动人员"));
    c_left = named<QCheckBox>(fields, "c_left", QStringLiteral("已离职"));
    d_leave = dateBox("d_leave", fields, true);
    e_reason = named<QLineEdit>(fields, "e_reason");

    int row = 0;
    // col counts pairs of caption and box: col 1 puts the caption in grid column 2 and the box in
    // column 3. row is captured by reference, so the ++row between the calls moves on to the next
    // line.
    auto add = [&](const QString &caption, QWidget *w, int col, int span = 1) {
        form->addWidget(new QLabel(caption, fields), row, col * 2);
        form->addWidget(w, row, col * 2 + 1, 1, span);
    };
    add(QStringLiteral("工号:"), e_no, 0);
    add(QStringLiteral("名字:"), e_name, 1);
    ++row;
    add(QStringLiteral("性别:"), cb_sex, 0);
    add(QStringLiteral("婚否:"), cb_marriage, 1);
    ++row;
    add(QStringLiteral("学历:"), cb_education, 0);
    add(QStringLiteral("出生日期:"), d_birth, 1);
    ++row;
    add(QStringLiteral("工作时间:"), d_work, 0);
    add(QStringLiteral("入职日期:"), d_entry, 1);
    ++row;
    add(QStringLiteral("所属部门:"), cb_dept, 0);
    add(QStringLiteral("职位:"), cb_position, 1);
    ++row;
    add(QStringLiteral("所属机构:"), cb_shop, 0);
    add(QStringLiteral("联系电话:"), e_phone, 1);
    ++row;
    add(QStringLiteral("户籍所在:"), e_birthplace, 0);
    add(QStringLiteral("身份证号:"), e_idcard, 1);
    ++row;
    // A span of 3 stretches the address over grid columns 1 to 3, the full width beside its
    // caption.
    add(QStringLiteral("家庭地址:"), e_address, 0, 3);
    ++row;
    add(QStringLiteral("银行账户:"), e_bank, 0);
    add(QStringLiteral("开户人:"), e_holder, 1);
    ++row;
    // The check boxes carry their own text, so they go straight into the box columns 1 and 3
    // without a caption.
    form->addWidget(c_migrant, row, 1);
    form->addWidget(c_left, row, 3);
    ++row;
    add(QStringLiteral("离开时间:"), d_leave, 0);
    add(QStringLiteral("离开原因:"), e_reason, 1);
    ++row;
    detailLayout->addWidget(fields);

    picture = named<PictureBox>(detail, "picture");
    picture->setFixedSize(160, 180);
    auto *middle = new QHBoxLayout;
    middle->addWidget(picture);

    wagePanel = new QGroupBox(QStringLiteral("固定工资"), detail);
    wagePanel->setObjectName(QStringLiteral("wagePanel"));
    auto *wages = new QGridLayout(wagePanel);
    // Shared by the wage boxes and the total. The placeholder is no content: an empty box still
    // reads as an empty text, which the register counts as 0.
    auto money = [&](const char *name) {
        QLineEdit *e = named<QLineEdit>(wagePanel, name);
        e->setAlignment(Qt::AlignRight);
        e->setPlaceholderText(QStringLiteral("￥0.00"));
        return e;
    };
    e_basic = money("e_basic");
    e_post = money("e_post");
    e_pension = money("e_pension");
    e_transport = money("e_transport");
    e_medical = money("e_medical");
    e_other = money("e_other");
    e_day = money("e_day");
    e_hour = money("e_hour");
    e_overtime = money("e_overtime");
    // Days and hours are whole numbers, so these two are plain boxes outside the money handling.
    e_rest = named<QLineEdit>(wagePanel, "e_rest");
    e_hours = named<QLineEdit>(wagePanel, "e_hours");
    e_total = money("e_total");
    // The total is worked out by recomputeTotal and not read by readInput, so it is not saved.
    e_total->setReadOnly(true);
    const struct {
        const char *caption;
        QLineEdit *box;
    } wageBoxes[] = {{"基本工资:", e_basic},     {"特岗补贴:", e_post},        {"养老补贴:", e_pension},
                     {"交通补贴:", e_transport}, {"医疗补贴:", e_medical},     {"其它补贴:", e_other},
                     {"日工资/日:", e_day},      {"时工资/小时:", e_hour},     {"加班费/小时:", e_overtime},
                     {"休息(天):", e_rest},      {"工时(小时/天):", e_hours}, {"工资总额：", e_total}};
    int i = 0;
    for (const auto &w : wageBoxes) {
        // Two pairs share a line: box 5 lands in row 2, with its caption in column 2 and its box
        // in column 3. The order of the table above is thus the order on the screen.
        wages->addWidget(new QLabel(QString::fromUtf8(w.caption), wagePanel), i / 2, (i % 2) * 2);
        wages->addWidget(w.box, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    // Hidden until b10Click shows it, or until save has to point at a refused box inside it.
    wagePanel->setVisible(false);
    middle->addWidget(wagePanel, 1);
    detailLayout->addLayout(middle);
    detailLayout->addStretch();

    // ---- the search panel and the list
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *search = named<QWidget>(right, "searchPanel");
    auto *searchLayout = new QGridLayout(search);
    searchLayout->setContentsMargins(2, 0, 2, 0);
    E1 = named<QLineEdit>(search, "E1");
    searchButton = named<QToolButton>(search, "searchButton", QStringLiteral("查询"));
    r1 = named<QRadioButton>(search, "r1", QStringLiteral("名字查询"));
    // The radio buttons share one parent, so Qt unchecks the others when one is chosen. The name
    // is also what searchClick falls back to.
    r1->setChecked(true);
    r2 = named<QRadioButton>(search, "r2", QStringLiteral("按入职部门查询"));
    r3 = named<QRadioButton>(search, "r3", QStringLiteral("户口所在地址查询"));
    r4 = named<QRadioButton>(search, "r4", QStringLiteral("按工作职务查询"));
    c1 = named<QCheckBox>(search, "c1", QStringLiteral("全部资料（包括离职）"));
    searchLayout->addWidget(E1, 0, 0, 1, 3);
    searchLayout->addWidget(searchButton, 0, 3);
    searchLayout->addWidget(c1, 0, 4);
    searchLayout->addWidget(r1, 1, 0);
    searchLayout->addWidget(r2, 1, 1);
    searchLayout->addWidget(r3, 1, 2);
    searchLayout->addWidget(r4, 1, 3);
    rightLayout->addWidget(search);

    g1 = named<DataGrid>(right, "g1");
    GridColumn name = GridColumn::text(QStringLiteral("名字"), 80);
    name.footer = FooterKind::Count;
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);
    g1->setColumns({GridColumn::checkBox(QStringLiteral("离职"), 40),
                    GridColumn::checkBox(QStringLiteral("标志"), 40),
                    GridColumn::text(QStringLiteral("编号"), QStringLiteral("工号"), 50), name,
                    GridColumn::text(QStringLiteral("性别"), 40),
                    GridColumn::text(QStringLiteral("入职部门"), 100),
                    GridColumn::text(QStringLiteral("职位"), 90),
                    GridColumn::text(QStringLiteral("入职时间"), 90),
                    GridColumn::text(QStringLiteral("联系电话"), 110),
                    GridColumn::text(QStringLiteral("家庭地址"), 180)});
    g1->setDataSet(q1);
    g1->setReadOnly(true);
    // Groups are shown expanded whenever they are built anew.
    connect(g1, &DataGrid::groupingChanged, this, [this] { g1->groupedRows()->expandAll(); });
    rightLayout->addWidget(g1, 1);

    split->addWidget(detail);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    // The read-only number and total are left out, so Tab passes through the boxes that can be
    // filled in.
    setTabChain({e_name, cb_sex, cb_marriage, cb_education, d_birth, d_work, d_entry, cb_dept, cb_position, cb_shop,
                 e_phone, e_birthplace, e_idcard, e_address, e_bank, e_holder, c_migrant, c_left, d_leave, e_reason,
                 e_basic, e_post, e_pension, e_transport, e_medical, e_other, e_day, e_hour, e_overtime, e_rest,
                 e_hours});

    // Turns a member function into a slot that runs it under runGuarded. step is captured by value
    // because the returned lambda outlives this call.
    auto guarded = [this](void (EmployeeScreen::*step)()) {
        return [this, step] { runGuarded([this, step] { (this->*step)(); }); };
    };
    // close() goes through closeEvent, which turns it down while an edit is open.
    connect(b0, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, guarded(&EmployeeScreen::b1Click));
    connect(b2, &QToolButton::clicked, this, guarded(&EmployeeScreen::b2Click));
    connect(b3, &QToolButton::clicked, this, guarded(&EmployeeScreen::b3Click));
    connect(b10, &QToolButton::clicked, this, guarded(&EmployeeScreen::b10Click));
    connect(searchButton, &QToolButton::clicked, this, guarded(&EmployeeScreen::searchClick));
    // Return searches in every run mode; where typing does not search by itself, this and the
    // button are the ways to start it.
    connect(E1, &QLineEdit::returnPressed, this, guarded(&EmployeeScreen::searchClick));
    connect(E1, &QLineEdit::textChanged, this, [this] {
        // Over the internet every keystroke would be a round trip.
        if (session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    // The check box changes the filter on the rows already loaded; no new query is run.
    connect(c1, &QCheckBox::toggled, this, [this] { applyLeftFilter(); });
    connect(picture, &PictureBox::doubleClicked, this, guarded(&EmployeeScreen::pictureDblClick));
    // activated reports a choice by the user, not a change made by code. With currentIndexChanged,
    // filling the boxes in showCurrent would set off departmentChosen and shopChosen.
    connect(cb_dept, &QComboBox::activated, this, guarded(&EmployeeScreen::departmentChosen));
    connect(cb_shop, &QComboBox::activated, this, guarded(&EmployeeScreen::shopChosen));
    // toggled also fires when code changes the check box, so the two leaving boxes follow when
    // showCurrent moves to another employee.
    connect(c_left, &QCheckBox::toggled, this, &EmployeeScreen::leftToggled);
    // These are the six boxes that recomputeTotal adds; the daily, hourly and overtime rates are
    // no part of the total.
    for (QLineEdit *e : {e_basic, e_post, e_pension, e_transport, e_medical, e_other})
        connect(e, &QLineEdit::textChanged, this, &EmployeeScreen::recomputeTotal);
    // Without the test of m_state a scroll during an edit would write the list's row over what has
    // been typed.
    connect(q1, &DataSet::afterScroll, this, [this] {
        if (m_state == 0)
            runGuarded([this] { showCurrent(); });
    });
    // Comes last because it touches widgets from both halves of the window and finds the search
    // panel by its name.
    setEditing(false);
}

void EmployeeScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow runs, so that a second show event arriving meanwhile does not load the
    // screen again.
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

void EmployeeScreen::FormShow()
{
    // The panels are found by the names given in buildUi; renaming one there makes findChild
    // return null here.
    LoginDialog::LoadTexture(findChild<QWidget *>(QStringLiteral("detailPanel")));
    LoginDialog::LoadTexture(findChild<QWidget *>(QStringLiteral("searchPanel")));
    MainWindow::LoadButtonImage(searchButton, QStringLiteral("C-5.bmp"));
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    // openList ends in showCurrent, which fills the department, position and branch boxes from
    // these three datasets.
    DM()->EnsureOpen(DM()->Q_Department);
    DM()->EnsureOpen(DM()->Q_Gzjw);
    DM()->EnsureOpen(DM()->Q_qyjg);
    session().gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    openList();
}

// Loads the complete list, so the result of an earlier search is replaced. A locateNo of 0 asks
// for no particular employee.
void EmployeeScreen::openList(int locateNo)
{
    // The filter is placed directly behind the derived table x, so it must be empty or bring its
    // own where.
    DM()->OpenSQL(q1, kListSelect + session().gShopWhereFilter + QStringLiteral(" order by 名字, 编号"));
    // Filtered first, so that the search for the number below works on the list as it will be
    // shown.
    applyLeftFilter();
    if (locateNo > 0)
        q1->locate(QStringLiteral("编号"), locateNo);
    // applyLeftFilter has filled the boxes from the row that was current before locate, so they
    // are filled once more.
    showCurrent();
}

void EmployeeScreen::applyLeftFilter()
{
    // At first only current employees are listed; the box shows all.
    q1->setFilter(QStringLiteral("离职=0"));
    // The condition stays set and is merely switched: ticking c1 shows those who left as well,
    // clearing it hides them again.
    q1->setFiltered(!c1->isChecked());
    updateCount();
    // In an edit the boxes hold typed text and must not be refilled.
    if (m_state == 0)
        showCurrent();
}

void EmployeeScreen::updateCount()
{
    // A list that is not open counts as 0 employees.
    countLabel->setText(QStringLiteral("本次查询共有员工 ") + QString::number(q1->isOpen() ? q1->recordCount() : 0) +
                        QStringLiteral(" 人"));
}

void EmployeeScreen::searchClick()
{
    // The opened result would bring another row under the edit in progress.
    if (m_state != 0)
        return;
    const QString text = E1->text();
    QString condition;
    // The conditions apply to the outer select over x, so they can use the aliases 入职部门 and 职位,
    // which a where inside the inner select could not.
    if (r2->isChecked())
        condition = QStringLiteral("入职部门 like :t escape '!'");
    else if (r3->isChecked())
        condition = QStringLiteral("(籍贯 like :t escape '!' or 家庭地址 like :t escape '!')");
    else if (r4->isChecked())
        condition = QStringLiteral("职位 like :t escape '!'");
    else
        condition = QStringLiteral("名字 like :t escape '!'");
    // The text travels as a parameter, not as part of the statement. The escape character '!' in
    // the conditions must be the one containsPattern uses.
    DM()->OpenSQL(q1, kSearchSelect + condition + QStringLiteral(" order by 名字"),
                  {{QStringLiteral("t"), containsPattern(text)}});
    // Switches the new result to current employees if c1 is clear, then updates the count and the
    // boxes.
    applyLeftFilter();
}

// ---- the boxes

void EmployeeScreen::fillShops(int selectedId)
{
    cb_shop->clear();
    DataSet *shops = DM()->Q_qyjg;
    DM()->EnsureOpen(shops);
    for (int r = 0; r < shops->recordCount(); ++r)
        cb_shop->addItem(shops->valueAt(r, shops->fieldIndex(QStringLiteral("shop"))).toString(),
                         shops->valueAt(r, shops->fieldIndex(QStringLiteral("autoid"))).toInt());
    // If the id is not in the list nothing is selected, and readInput falls back to the session's
    // branch.
    selectData(cb_shop, selectedId);
}

void EmployeeScreen::fillDepartments(int shopId, int selectedId)
{
    // The department tree as an indented list: the root (parent -1) only
    // holds the others; a branch offers only its own departments unless
    // the operator sees all branches.
    cb_dept->clear();
    DataSet *d = DM()->Q_Department;
    DM()->EnsureOpen(d);
    const int fNo = d->fieldIndex(QStringLiteral("编号")), fName = d->fieldIndex(QStringLiteral("部门名称")),
              fParent = d->fieldIndex(QStringLiteral("所属部门")), fShop = d->fieldIndex(QStringLiteral("shopid"));
    // children lists the departments under each parent number and rowOf finds a department's row
    // by its number; walk needs both.
    QHash<int, QList<int>> children;
    QHash<int, int> rowOf;
    QList<int> roots;
    for (int r = 0; r < d->recordCount(); ++r) {
        const int no = d->valueAt(r, fNo).toInt();
        rowOf.insert(no, r);
        const int parent = d->valueAt(r, fParent).toInt();
        children[parent].append(no);
    }
    // A second pass, because a parent may stand below its child in the dataset. A department whose
    // parent is not found starts a tree of its own: this covers the root with parent -1, and also
    // one whose parent is gone, which thus stays on offer.
    for (int r = 0; r < d->recordCount(); ++r) {
        const int parent = d->valueAt(r, fParent).toInt();
        if (!rowOf.contains(parent))
            roots.append(d->valueAt(r, fNo).toInt());
    }
    // A shopId of 0 means no limit to one branch; showCurrent uses this to find the employee's
    // department wherever it belongs.
    const bool onlyShop = shopId > 0 && session().gAllBranches != 1;
    // Goes depth first, so that a department is followed directly by those below it. It is a
    // std::function because the lambda has to call itself by name.
    std::function<void(int, int)> walk = [&](int no, int depth) {
        const int r = rowOf.value(no, -1);
        if (r < 0)
            return;
        const bool isRoot = d->valueAt(r, fParent).toInt() == -1;
        const bool offered = !isRoot && (!onlyShop || d->valueAt(r, fShop).toInt() == shopId);
        // Depth 1 gets no indent, depth 2 two blanks, depth 3 four; qMax covers a tree that starts
        // at depth 0 with an offered department. These blanks become part of the item's text, so
        // readers of the box must trim it.
        if (offered)
            cb_dept->addItem(QString(qMax(0, depth - 1) * 2, QLatin1Char(' ')) + d->valueAt(r, fName).toString(), no);
        // The children are visited even if the department itself is not offered, so a branch's
        // department below another branch's still appears. The test keeps a department entered as
        // its own parent from being walked again from itself.
        for (int child : children.value(no))
            if (child != no)
                walk(child, depth + 1);
    };
    for (int root : roots)
        walk(root, 0);
    selectData(cb_dept, selectedId);
}

void EmployeeScreen::fillPositions(int departmentId, int selectedId)
{
    // While editing only the positions of the chosen department; while
    // browsing the employee's own.
    cb_position->clear();
    DataSet *p = DM()->Q_Gzjw;
    DM()->EnsureOpen(p);
    const int fNo = p->fieldIndex(QStringLiteral("编号")), fDept = p->fieldIndex(QStringLiteral("部门")),
              fName = p->fieldIndex(QStringLiteral("职务"));
    for (int r = 0; r < p->recordCount(); ++r) {
        const int no = p->valueAt(r, fNo).toInt();
        // The selected position is let in even if it belongs to another department; otherwise an
        // employee with such a pair would show no position, and saving would be refused.
        if (p->valueAt(r, fDept).toInt() == departmentId || no == selectedId)
            cb_position->addItem(p->valueAt(r, fName).toString(), no);
    }
    selectData(cb_position, selectedId);
}

void EmployeeScreen::departmentChosen()
{
    if (m_state == 0)
        return;
    // Passing 0 drops the former position, so one of the new department has to be chosen before
    // the register accepts the input.
    fillPositions(cb_dept->currentData().toInt(), 0);
}

void EmployeeScreen::shopChosen()
{
    if (m_state == 0)
        return;
    // The department tree offers the chosen branch's departments.
    fillDepartments(cb_shop->currentData().toInt(), 0);
    // No department is chosen at this point, so the positions of the former one are cleared too.
    fillPositions(0, 0);
}

// Called by the check box and by setEditing, since both the tick and the mode decide. Unticking
// leaves the date and reason in their boxes; the register drops them when it saves.
void EmployeeScreen::leftToggled(bool on)
{
    const bool editing = m_state != 0;
    d_leave->setEnabled(editing && on);
    e_reason->setEnabled(editing && on);
}

void EmployeeScreen::recomputeTotal()
{
    Money total;
    // amountText supplies the exact values of untouched boxes: three boxes showing 100.33 for
    // 100.3333 add up to 300.9999, not 300.99.
    for (QLineEdit *e : {e_basic, e_post, e_pension, e_transport, e_medical, e_other})
        total += Money::fromString(amountText(e));
    // The currency sign can stand in this box because its text is not read back.
    e_total->setText(QStringLiteral("￥") + total.toString(2));
}

// Fills the boxes from the current row of q1, or empties them when there is none. It overwrites
// whatever they hold, so callers must have m_state at 0.
void EmployeeScreen::showCurrent()
{
    const bool has = q1->isOpen() && !q1->isEmpty();
    // Without a row this gives a null value, which reads as an empty text or 0; most lines below
    // therefore need no test of their own.
    auto v = [&](const char *f) { return has ? q1->value(QString::fromUtf8(f)) : QVariant(); };
    e_no->setText(has ? v("编号").toString() : QString());
    e_name->setText(v("名字").toString());
    // findText looks for the exact text, so blanks around the stored value would make it miss the
    // item.
    selectText(cb_sex, v("性别").toString().trimmed());
    selectText(cb_marriage, v("婚姻状况").toString().trimmed());
    selectText(cb_education, v("学历").toString().trimmed());
    setDate(d_birth, v("出生日期"));
    setDate(d_work, v("工作时间"));
    setDate(d_entry, v("入职时间"));
    e_idcard->setText(v("身份证号").toString());
    e_birthplace->setText(v("籍贯").toString());
    e_phone->setText(v("联系电话").toString());
    e_address->setText(v("家庭地址").toString());
    e_bank->setText(v("银行账户").toString());
    e_holder->setText(v("开户人").toString());
    fillShops(v("shopid").toInt());
    // The 0 lifts the limit to one branch, so that the employee's department can be selected
    // whichever branch it belongs to.
    fillDepartments(0, v("部门代码").toInt());
    fillPositions(v("部门代码").toInt(), v("岗位代码").toInt());
    c_migrant->setChecked(v("外来").toInt() != 0);
    c_left->setChecked(v("离职").toInt() != 0);
    setDate(d_leave, v("离开时间"));
    e_reason->setText(v("离开原因").toString());
    const struct {
        QLineEdit *box;
        const char *field;
    } amounts[] = {{e_basic, "基本工资"},   {e_post, "特岗补贴"},    {e_pension, "养老补贴"},
                   {e_transport, "交通补贴"}, {e_medical, "医疗补贴"}, {e_other, "其它补贴"},
                   {e_day, "日薪"},          {e_hour, "时薪"},         {e_overtime, "加班费"}};
    // Cleared up front because an empty list adds no entries, and those of the employee shown
    // before would remain.
    m_storedAmounts.clear();
    for (const auto &a : amounts) {
        // For a stored 12.3412 the box gets "12.34", and the map keeps the pair "12.34" and
        // "12.3412".
        const QString shown = has ? moneyText(v(a.field)) : QString();
        a.box->setText(shown);
        // The box shows two decimals; payroll reads all four, so a box the
        // user leaves alone must give back the stored value, not the shown one.
        if (has)
            m_storedAmounts.insert(a.box, {shown, Money::fromVariant(v(a.field)).toString(4)});
    }
    e_rest->setText(has ? QString::number(v("休息天数").toInt()) : QString());
    e_hours->setText(has ? QString::number(v("工时").toInt()) : QString());
    // 标志 has no box here. It is remembered so that a save writes it back unchanged.
    m_listed = !has || v("标志").toInt() != 0;
    // setText above has already set off sums, but at moments when some exact values were not yet
    // in the map; this one counts with them all.
    recomputeTotal();
    picture->showImage(has ? m_picture->load(v("编号").toInt()) : QImage());
}

// Callers set m_state first, because leftToggled reads it to decide on the leaving date and
// reason.
void EmployeeScreen::setEditing(bool editing)
{
    // Line boxes become read-only rather than disabled, so their text can still be selected and
    // copied while browsing. e_reason is missing because leftToggled sees to it.
    for (QLineEdit *e : {e_name, e_idcard, e_birthplace, e_phone, e_address, e_bank, e_holder, e_basic, e_post,
                         e_pension, e_transport, e_medical, e_other, e_day, e_hour, e_overtime, e_rest, e_hours})
        e->setReadOnly(!editing);
    // Combo boxes and check boxes have no read-only mode and are disabled instead. The casts give
    // the list one element type, which the loop needs.
    for (QWidget *w : {(QWidget *)cb_sex, (QWidget *)cb_marriage, (QWidget *)cb_education, (QWidget *)d_birth,
                       (QWidget *)d_work, (QWidget *)d_entry, (QWidget *)cb_dept, (QWidget *)cb_position,
                       (QWidget *)c_migrant, (QWidget *)c_left})
        w->setEnabled(editing);
    // Only an operator who sees every branch moves an employee between them.
    cb_shop->setEnabled(editing && session().gAllBranches != 0);
    // Called directly, since a change of mode alone does not make the check box emit toggled.
    leftToggled(c_left->isChecked());
    findChild<QWidget *>(QStringLiteral("searchPanel"))->setEnabled(!editing);
    // Locking the grid together with the search keeps the current row in place, so that cancel can
    // return to it.
    g1->setEnabled(!editing);
    // 0 while editing and 1 while browsing, set before the buttons are refreshed.
    session().gFormMode = editing ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
}

// ---- add, modify, save, cancel

void EmployeeScreen::b1Click()
{
    // During an edit the same button saves; its other use, starting a new employee, is open in
    // state 0.
    if (m_state != 0) {
        save();
        return;
    }
    // Set before the boxes are changed, so that a scroll of q1 no longer refills them.
    m_state = 1;
    const Session &s = session();
    const int shop = s.gShopId > 0 ? s.gShopId : 1;
    // A proposal for display: nothing is reserved, and the register may assign another number when
    // it saves.
    e_no->setText(QString::number(EmployeeRegister(DM()->main()).proposedNumber()));
    for (QLineEdit *e : {e_name, e_idcard, e_birthplace, e_phone, e_address, e_bank, e_holder, e_reason, e_basic,
                         e_post, e_pension, e_transport, e_medical, e_other, e_day, e_hour, e_overtime, e_rest,
                         e_hours})
        e->clear();
    selectText(cb_sex, QStringLiteral("-"));
    selectText(cb_marriage, QStringLiteral("未婚"));
    // The first item of this box is the empty one.
    cb_education->setCurrentIndex(0);
    d_birth->setDate(kNoDate);
    d_work->setDate(kNoDate);
    // The entry date is required, so it starts with the session's day, or the computer's if the
    // session has none.
    d_entry->setDate(s.gToday.isValid() ? s.gToday : QDate::currentDate());
    d_leave->setDate(kNoDate);
    fillShops(shop);
    // An operator for several branches starts with the whole department tree, others with their
    // own branch.
    fillDepartments(s.gAllBranches != 0 ? 0 : shop, 0);
    fillPositions(0, 0);
    c_migrant->setChecked(false);
    c_left->setChecked(false);
    m_listed = true;
    // Otherwise an amount typed for the new employee that matches the former one's display, say
    // "12.34", would be saved as the former 12.3412.
    m_storedAmounts.clear();
    picture->clear();
    setEditing(true);
    e_name->setFocus();
}

void EmployeeScreen::b2Click()
{
    if (m_state != 0) {
        // 取消: the boxes show the list's row again.
        m_state = 0;
        // m_state is 0 by now, so the leaving boxes are locked along with the rest.
        setEditing(false);
        showCurrent();
        // Possible here because setEditing has just enabled the grid again.
        g1->setFocus();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    // Set ahead of setEditing, so that the leaving boxes open at once for an employee already
    // marked as left.
    m_state = 2;
    setEditing(true);
    fillPositions(cb_dept->currentData().toInt(), cb_position->currentData().toInt());
    e_name->setFocus();
}

// Gives the exact stored amount for a box whose text is still the one shown, and the typed text
// otherwise. The texts are compared, so typing "12.34" again over a stored 12.3412 also keeps
// 12.3412, while "12.50" is taken as typed.
QString EmployeeScreen::amountText(const QLineEdit *box) const
{
    const auto stored = m_storedAmounts.constFind(box);
    if (stored != m_storedAmounts.cend() && box->text() == stored->first)
        return stored->second;
    return box->text();
}

// Collects the boxes without judging them: amounts and counts stay text, and empty dates become
// invalid ones, so that the register can say what is wrong.
EmployeeInput EmployeeScreen::readInput() const
{
    EmployeeInput in;
    in.no = e_no->text().toInt();
    in.name = e_name->text();
    in.sex = cb_sex->currentText();
    in.marriage = cb_marriage->currentText();
    in.education = cb_education->currentText();
    in.birthDate = dateOf(d_birth);
    in.workStart = dateOf(d_work);
    in.entryDate = dateOf(d_entry);
    in.leaveDate = dateOf(d_leave);
    in.leaveReason = e_reason->text();
    in.idCard = e_idcard->text();
    in.birthplace = e_birthplace->text();
    in.phone = e_phone->text();
    in.address = e_address->text();
    in.bankAccount = e_bank->text();
    in.accountHolder = e_holder->text();
    // The items are indented by their depth in the tree, so the blanks are taken off.
    in.departmentName = cb_dept->currentText().trimmed();
    in.departmentId = cb_dept->currentData().toInt();
    in.positionName = cb_position->currentText();
    in.positionId = cb_position->currentData().toInt();
    // Without a selected branch the session's own is used.
    in.shopId = cb_shop->currentData().isValid() ? cb_shop->currentData().toInt() : session().gShopId;
    in.left = c_left->isChecked();
    in.listed = m_listed;
    in.migrant = c_migrant->isChecked();
    in.basicWage = amountText(e_basic);
    in.postAllowance = amountText(e_post);
    in.pensionAllowance = amountText(e_pension);
    in.transportAllowance = amountText(e_transport);
    in.medicalAllowance = amountText(e_medical);
    in.otherAllowance = amountText(e_other);
    in.dayWage = amountText(e_day);
    in.hourWage = amountText(e_hour);
    in.overtimeWage = amountText(e_overtime);
    in.restDays = e_rest->text();
    in.workHours = e_hours->text();
    return in;
}

// The keys are the column names EmployeeRegister::check reports, not captions. A column without an
// entry leads to the name box, so the caller gets a widget in either case.
QWidget *EmployeeScreen::boxOfColumn(const QString &column) const
{
    const QHash<QString, QWidget *> boxes = {
        {QStringLiteral("名字"), e_name},         {QStringLiteral("性别"), cb_sex},
        {QStringLiteral("婚姻状况"), cb_marriage}, {QStringLiteral("学历"), cb_education},
        {QStringLiteral("入职时间"), d_entry},     {QStringLiteral("部门代码"), cb_dept},
        {QStringLiteral("岗位代码"), cb_position}, {QStringLiteral("籍贯"), e_birthplace},
        {QStringLiteral("身份证号"), e_idcard},    {QStringLiteral("联系电话"), e_phone},
        {QStringLiteral("家庭地址"), e_address},   {QStringLiteral("银行账户"), e_bank},
        {QStringLiteral("开户人"), e_holder},      {QStringLiteral("离开原因"), e_reason},
        {QStringLiteral("基本工资"), e_basic},     {QStringLiteral("特岗补贴"), e_post},
        {QStringLiteral("养老补贴"), e_pension},   {QStringLiteral("交通补贴"), e_transport},
        {QStringLiteral("医疗补贴"), e_medical},   {QStringLiteral("其它补贴"), e_other},
        {QStringLiteral("日薪"), e_day},           {QStringLiteral("时薪"), e_hour},
        {QStringLiteral("加班费"), e_overtime},    {QStringLiteral("休息天数"), e_rest},
        {QStringLiteral("工时"), e_hours},
    };
    return boxes.value(column, e_name);
}

// True when the employee was written. On false the edit stays open with the typed text, whether a
// check refused, the operator declined or the database failed.
bool EmployeeScreen::save()
{
    EmployeeRegister reg(DM()->main());
    const EmployeeInput in = readInput();
    // Checked here to find the box to go back to. reg.save checks again on its own, which is why
    // it is given no place for a refusal.
    if (const auto why = reg.check(in)) {
        QWidget *box = boxOfColumn(why->column);
        // A box of the fixed-wage panel can only take the focus when shown.
        if (box->parentWidget() == wagePanel)
            wagePanel->setVisible(true);
        MainWindow::ShowInfo(why->message);
        box->setFocus();
        return false;
    }
    // Asked after the check, so the operator confirms an input that can be saved.
    if (MainWindow::AskDeclined(QStringLiteral("确认输入雇员-") + in.name.trimmed() + QStringLiteral("的资料吗?")))
        return false;
    std::optional<int> no;
    try {
        no = reg.save(in, m_state == 1, nullptr);
    } catch (const DbError &e) {
        // m_state is still unchanged, so the operator can try again or cancel.
        MainWindow::ShowInfo(QStringLiteral("雇员资料没有保存:") + e.message());
        return false;
    }
    if (!no)
        return false;
    // Back to browsing before openList, so that the reload may fill the boxes again.
    m_state = 0;
    setEditing(false);
    // Document screens offer the changed employee at once.
    if (DM()->Q_Employee->isOpen())  // read only where a screen opened it
        reopenShared(DM()->Q_Employee);
    // Uses the number returned by the register, which for a new employee can differ from the one
    // in e_no.
    openList(*no);
    return true;
}

// ---- delete

void EmployeeScreen::b3Click()
{
    if (m_state != 0 || MainWindow::CheckEmpty(q1))
        return;
    const int no = q1->value(QStringLiteral("编号")).toInt();
    EmployeeRegister reg(DM()->main());
    // Asked first to spare the operator a question that could lead nowhere.
    if (reg.usedBy(no)) {
        MainWindow::ShowRecordInUse();
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    bool removed = false;
    try {
        removed = reg.remove(no);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("雇员资料没有删除:") + e.message());
        return;
    }
    // A document naming the employee was saved while the question stood open; nothing has been
    // deleted.
    if (!removed) {
        MainWindow::ShowRecordInUse();
        return;
    }
    if (DM()->Q_Employee->isOpen())  // read only where a screen opened it
        reopenShared(DM()->Q_Employee);
    // Taken before the reload, which loses the position. After deleting row 5 of the full list,
    // the former row 6 stands at 5 and becomes current.
    const int row = q1->recNo();
    openList();
    q1->setRecNo(row);
    MainWindow::ShowDeleted();
}

// ---- photo, fixed wages, prints, close

void EmployeeScreen::pictureDblClick()
{
    // Pictures are kept by employee number, and the number of a new employee can still change on
    // saving, so they are chosen while browsing.
    if (m_state != 0 || !q1->isOpen() || q1->isEmpty())
        return;
    m_picture->chooseAndShow(picture, q1->value(QStringLiteral("编号")).toInt());
}

void EmployeeScreen::b10Click()
{
    // Without this right the click does nothing, neither showing nor hiding the panel.
    if (LoginDialog::HasRight(132))
        wagePanel->setVisible(!wagePanel->isVisible());
}

void EmployeeScreen::exportClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    LoginDialog::ExportGrid(1, QStringLiteral("雇员详细资料"), g1);
}

void EmployeeScreen::printClick()
{
    // Printing goes through the main window, so without one there is nothing to do.
    if (MainWindow::CheckEmpty(q1) || !Mainfrm())
        return;
    // Department and position are passed as texts from the boxes and thus describe the current
    // employee; the trim removes the tree's indent.
    Mainfrm()->printTemplate(QStringLiteral("员工资料报填表"), {{q1, QStringLiteral("员工详细资料")}},
                             {{QStringLiteral("所属部门"), cb_dept->currentText().trimmed()},
                              {QStringLiteral("工作职务"), cb_position->currentText()}},
                             false);
}

// Reached from the toolbar button as well as from the window frame. Ignoring the event keeps the
// window and the typed text until the edit is saved or cancelled.
void EmployeeScreen::closeEvent(QCloseEvent *e)
{
    if (m_state != 0) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-员工管理!"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace tavk

#include "moc_employee_screen.cpp"
