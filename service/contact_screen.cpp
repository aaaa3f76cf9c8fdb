/*
 * Lets the user browse, search, add, change and delete rows of the table 联系记录, with a picture
 * beside the form. m_state steers it: 0 is browsing, 1 adding, 2 changing; b1 starts an add or
 * saves, and b2 starts a change or cancels. Rows go from q1 through showCurrent into the fields; a
 * save gathers the fields into a Contact, which ContactBook checks and writes inside
 * runOfficeWrite. showCurrent does nothing unless m_state is 0, so the state must return to 0
 * before the form is reloaded.
 */
#include "service/office_screens.h"

#include "core/screens/master_record_screen.h"
#include "core/screens/owner_picture.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/admin_widgets.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "service/file_library.h"
#include "service/office_book.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

// Turns the exceptions of one write into a message box, so a caller just tests the result: true
// means write returned normally, false means the user has already been told. A refusal shows its
// own text unchanged, while other std::exception errors get lead and a colon in front. Exceptions
// of other types pass on to the caller. The daily notes screen uses it as well.
bool runOfficeWrite(const QString &lead, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const OfficeRefused &e) {
        showPromptBox(e.message());
    } catch (const FileLibraryRefused &e) {
        showPromptBox(e.message());
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("错误"), lead + QStringLiteral("：") + errorMessage(e));
    }
    return false;
}

namespace {

// Opening list: the 100 highest 编号 among rows not marked 停用. It is also reopened after an add, so
// that the conditions of an earlier search do not decide what is listed then.
const char *const kContactListSql = "select * from 联系记录 where 停用=0 order by 编号 desc limit 100";

// An editable combo takes text outside its list, which category and region need for new values;
// sex and marital status choose from a fixed list.
QComboBox *contactCombo(QWidget *parent, const char *name, bool editable)
{
    auto *c = named<QComboBox>(parent, name);
    c->setEditable(editable);
    return c;
}

}  // namespace

// Builds the widgets, connects the signals and ends in the browsing state. No list is queried
// here; FormShow does the first load.
ContactScreen::ContactScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TPhofrm"));
    setWindowTitle(QStringLiteral("联系记录"));
    m_picture = std::make_unique<OwnerPicture>(QStringLiteral("联系"));

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    bExit = named<QToolButton>(bar, "b6", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("打印"));
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("删除图片"));
    // b4 has no click handler of its own: InstantPopup opens this menu on a press, and its single
    // entry exports g1.
    auto *printMenu = new QMenu(b4);
    printMenu->addAction(QStringLiteral("导出EXCEL表格"), this, [this] {
        runGuarded([this] { LoginDialog::ExportGrid(1, QStringLiteral("常用电话联系人记录"), g1); });
    });
    b4->setMenu(printMenu);
    b4->setPopupMode(QToolButton::InstantPopup);
    // newToolbar must give the bar a QHBoxLayout: static_cast does not check the type, and
    // addStretch needs a box layout.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    for (QToolButton *b : {bExit, b1, b2, b3, b4, b5})
        barLayout->addWidget(b);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *search = new QHBoxLayout;
    E1 = named<QLineEdit>(this, "E1");
    auto *bSearch = named<QToolButton>(this, "bSearch", QStringLiteral("查询"));
    r1 = named<QRadioButton>(this, "r1", QStringLiteral("联系类别查询"));
    r2 = named<QRadioButton>(this, "r2", QStringLiteral("地区地址查询"));
    r3 = named<QRadioButton>(this, "r3", QStringLiteral("公司或姓名查询"));
    r4 = named<QRadioButton>(this, "r4", QStringLiteral("电话或简介"));
    r1->setChecked(true);
    c_disabled = named<QCheckBox>(this, "c_disabled", QStringLiteral("停用"));
    search->addWidget(E1);
    search->addWidget(bSearch);
    for (QWidget *w : {static_cast<QWidget *>(r1), static_cast<QWidget *>(r2), static_cast<QWidget *>(r3),
                       static_cast<QWidget *>(r4), static_cast<QWidget *>(c_disabled)})
        search->addWidget(w);
    search->addWidget(new QLabel(QStringLiteral("(包括停用)"), this));
    search->addStretch();
    root->addLayout(search);

    auto *form = new QGridLayout;
    e_no = namedReadOnly(this, "e_no");
    e_category = contactCombo(this, "e_category", true);
    e_company = named<QLineEdit>(this, "e_company");
    e_name = named<QLineEdit>(this, "e_name");
    e_region = contactCombo(this, "e_region", true);
    e_address = named<QLineEdit>(this, "e_address");
    e_department = named<QLineEdit>(this, "e_department");
    e_position = named<QLineEdit>(this, "e_position");
    e_sex = contactCombo(this, "e_sex", false);
    e_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    e_married = contactCombo(this, "e_married", false);
    e_married->addItems({QStringLiteral("已婚"), QStringLiteral("未婚")});
    e_phone = named<QLineEdit>(this, "e_phone");
    e_homePhone = named<QLineEdit>(this, "e_homePhone");
    e_fax = named<QLineEdit>(this, "e_fax");
    e_email = named<QLineEdit>(this, "e_email");
    e_postcode = named<QLineEdit>(this, "e_postcode");
    e_idCard = named<QLineEdit>(this, "e_idCard");
    e_education = named<QLineEdit>(this, "e_education");
    e_school = named<QLineEdit>(this, "e_school");
    e_organisation = named<QCheckBox>(this, "e_organisation", QStringLiteral("性质/单位"));
    e_stopped = named<QCheckBox>(this, "e_stopped", QStringLiteral("停用"));
    e_description = named<QPlainTextEdit>(this, "e_description");
    e_description->setMaximumHeight(70);
    picture = named<PictureBox>(this, "picture");
    picture->setFixedSize(150, 180);
    const QList<QPair<QString, QWidget *>> cells = {
        {"编号:", e_no},            {"类    别:", e_category}, {"联系名称:", e_company},  {"联 系 人:", e_name},
        {"所属地区:", e_region},    {"地    址:", e_address},  {"所属部门:", e_department}, {"工作职务:", e_position},
        {"性别:", e_sex},           {"婚否:", e_married},      {"联系电话:", e_phone},    {"家庭电话:", e_homePhone},
        {"传真电话:", e_fax},       {"电子联系:", e_email},    {"邮政编码:", e_postcode}, {"身份证号:", e_idCard},
        {"学    历:", e_education}, {"毕业学院:", e_school},
    };
    // Three label and field pairs per row, each pair taking two columns. Entry 7, e_position,
    // lands in row 7 / 3 = 2, with its label in column (7 % 3) * 2 = 2 and its field in column 3.
    // The 18 entries fill rows 0 to 5, so the widgets placed by hand start at row 6; adding a
    // nineteenth entry means moving them down.
    for (int i = 0; i < cells.size(); ++i) {
        form->addWidget(new QLabel(cells[i].first, this), i / 3, (i % 3) * 2);
        form->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
    }
    form->addWidget(e_organisation, 6, 0, 1, 2);
    form->addWidget(e_stopped, 6, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("简介"), this), 7, 0);
    form->addWidget(e_description, 7, 1, 1, 5);
    auto *panel = new QHBoxLayout;
    panel->addLayout(form, 1);
    panel->addWidget(picture);
    root->addLayout(panel);

    q1 = new DataSet(this);
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text("类别", "类别", 90), GridColumn::text("公司", "公司", 180), GridColumn::text("名字", "名字", 90), GridColumn::text("电话", "电话", 110),
                    GridColumn::text("家庭电话", "家庭电话", 110), GridColumn::text("地址", "地址", 220)});
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);
    root->addWidget(g1, 1);
    setTabChain({e_category, e_company, e_name, e_region, e_address, e_department, e_position, e_sex, e_married,
                 e_phone, e_homePhone, e_fax, e_email, e_postcode, e_idCard, e_education, e_school, e_description});

    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(b5, &QToolButton::clicked, this, [this] {
        runGuarded([this] {
            // currentId follows the row in q1, not the form. During an add the form shows a new
            // contact while q1 still stands on an old one, so without the state test the old
            // contact's picture would be removed.
            if (m_state == 0 && currentId() > 0)
                m_picture->removeAndClear(picture);
        });
    });
    connect(picture, &PictureBox::doubleClicked, this, [this] {
        runGuarded([this] {
            // Pictures are added or replaced only while browsing.
            if (m_state == 0 && currentId() > 0)
                m_picture->chooseAndShow(picture, currentId());
        });
    });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    for (QRadioButton *r : {r1, r2, r3, r4})
        connect(r, &QRadioButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    // textEdited reacts to typing but not to setText. In the run mode named here the search waits
    // for the button or a radio click instead of running a query per keystroke.
    connect(E1, &QLineEdit::textEdited, this, [this] {
        if (session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    // Moving through the grid refills the form; during an add or a change showCurrent returns at
    // once, so a scroll cannot overwrite typed text.
    connect(q1, &DataSet::afterScroll, this, [this] { showCurrent(); });
    // A region chosen while the address is empty becomes the address too.
    connect(e_region, &QComboBox::currentTextChanged, this, [this](const QString &region) {
        // currentTextChanged also fires when code sets the region, as showCurrent and
        // fillDropDowns do. Both can do so while browsing, and the state test keeps those changes
        // away from the address.
        if (m_state != 0)
            followRegion(e_address, m_copiedRegion, region);
    });
    setEditing(false);
}

// Defaulted here, where OwnerPicture is a complete type, as the smart pointer needs in order to
// delete it.
ContactScreen::~ContactScreen() = default;

void ContactScreen::FormShow()
{
    openList(QString::fromUtf8(kContactListSql));
    fillDropDowns();
}

// Common path for the opening list and the searches. showCurrent is called outright so that the
// form is also emptied when the query returns no rows.
void ContactScreen::openList(const QString &sql, const DbParamList &params)
{
    DM()->OpenSQL(q1, sql, params);
    showCurrent();
}

// Refills the category and region lists with the distinct values stored in the table, so a value
// typed into a saved contact can be picked later.
void ContactScreen::fillDropDowns()
{
    // Pasted directly after the table name, so it has to bring its own where keyword or be empty.
    const QString filter = session().gShopWhereFilter;
    for (auto [box, column] : {std::pair{e_category, "类别"}, std::pair{e_region, "地区"}}) {
        // Refilling can disturb the text in the box, so the shown value is put back afterwards.
        const QString keep = box->currentText();
        MainWindow::FillComboBox(box,
                                 QStringLiteral("select distinct ") + QString::fromUtf8(column) +
                                     QStringLiteral(" from 联系记录 ") + filter + QStringLiteral(" order by ") +
                                     QString::fromUtf8(column),
                                 QString::fromUtf8(column));
        box->setCurrentText(keep);
    }
}

// Number of the row q1 stands on, or 0 when q1 is closed or empty. Callers test for > 0 before
// they act on a row.
int ContactScreen::currentId() const
{
    return q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("编号")).toInt() : 0;
}

// Copies the current row into the form. The early return protects unsaved input, which is why
// cancel and save reset m_state before calling it.
void ContactScreen::showCurrent()
{
    if (m_state != 0)
        return;
    const bool any = currentId() > 0;
    // With no usable row this yields an empty string, so line edits go blank and the check boxes,
    // through toInt giving 0, become unticked.
    auto text = [&](const char *col) { return any ? q1->value(QString::fromUtf8(col)).toString() : QString(); };
    e_no->setText(text("编号"));
    e_category->setCurrentText(text("类别"));
    e_company->setText(text("公司"));
    e_name->setText(text("名字"));
    e_region->setCurrentText(text("地区"));
    e_address->setText(text("地址"));
    e_department->setText(text("部门"));
    e_position->setText(text("职位"));
    e_sex->setCurrentText(text("性别"));
    e_married->setCurrentText(text("婚否"));
    e_phone->setText(text("电话"));
    e_homePhone->setText(text("家庭电话"));
    e_fax->setText(text("传真"));
    e_email->setText(text("电子联系"));
    e_postcode->setText(text("邮政编码"));
    e_idCard->setText(text("身份证号码"));
    e_education->setText(text("学历"));
    e_school->setText(text("毕业学院"));
    e_description->setPlainText(text("简介"));
    e_organisation->setChecked(text("公私").toInt() != 0);
    e_stopped->setChecked(text("停用").toInt() != 0);
    m_picture->showFor(picture, currentId(), false);
}

// Switches the widgets between browsing and editing, but leaves m_state to the caller; the two
// must be changed together. The search box and grid are locked while editing so that q1 stays on
// the row being changed.
void ContactScreen::setEditing(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             e_category, e_company, e_name, e_region, e_address, e_department, e_position, e_sex, e_married, e_phone,
             e_homePhone, e_fax, e_email, e_postcode, e_idCard, e_education, e_school, e_organisation, e_stopped})
        w->setEnabled(on);
    // Read-only instead of disabled, so a long text can still be scrolled and copied while
    // browsing.
    e_description->setReadOnly(!on);
    E1->setEnabled(!on);
    g1->setEnabled(!on);
    // The value runs opposite to on: 0 while editing, 1 while browsing. It lives in the session,
    // not in this screen, so it reflects the last screen that set it.
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b4, b3);
}

// While browsing, clears the form for a new contact and returns. In either editing state the same
// button saves, and a rejected or failed save leaves the user in the form with the input intact.
void ContactScreen::b1Click()
{
    if (m_state == 0) {
        // Set before the fields are cleared, so that a scroll of q1 can no longer refill them.
        m_state = 1;
        m_copiedRegion.clear();
        e_no->setText(QString::number(MainWindow::NextId(QStringLiteral("联系记录"), QStringLiteral("编号"))));
        for (QLineEdit *e : {e_company, e_name, e_address, e_department, e_position, e_phone, e_homePhone, e_fax,
                             e_email, e_postcode, e_idCard, e_education, e_school})
            e->clear();
        e_category->setCurrentText(QString());
        e_region->setCurrentText(QString());
        e_sex->setCurrentText(QStringLiteral("男"));
        e_married->setCurrentText(QStringLiteral("未婚"));
        e_description->clear();
        e_organisation->setChecked(false);
        e_stopped->setChecked(false);
        picture->clear();
        setEditing(true);
        e_category->setFocus();
        return;
    }
    Contact c;
    // The number travels through the read-only field: an add put the NextId result there, a change
    // has the number showCurrent loaded.
    c.id = e_no->text().toInt();
    c.category = e_category->currentText();
    c.company = e_company->text();
    c.name = e_name->text();
    c.region = e_region->currentText();
    c.address = e_address->text();
    c.department = e_department->text();
    c.position = e_position->text();
    c.sex = e_sex->currentText();
    c.married = e_married->currentText();
    c.phone = e_phone->text();
    c.homePhone = e_homePhone->text();
    c.fax = e_fax->text();
    c.email = e_email->text();
    c.postcode = e_postcode->text();
    c.idCard = e_idCard->text();
    c.education = e_education->text();
    c.school = e_school->text();
    c.description = e_description->toPlainText();
    c.organisation = e_organisation->isChecked();
    c.disabled = e_stopped->isChecked();
    c.shopId = session().gShopId;
    // A failed check names the field by its widget object name, which findChild looks up to place
    // the cursor. Renaming a widget without the matching name in ContactBook loses the focus move,
    // though the message still appears.
    if (const auto p = ContactBook::check(c)) {
        showPromptBox(p->message);
        if (QWidget *w = findChild<QWidget *>(p->field))
            w->setFocus();
        return;
    }
    // Remembered now because m_state is reset before the choice between reopening and refreshing
    // the list.
    const bool adding = m_state == 1;
    if (!runOfficeWrite(QStringLiteral("联系记录没有保存"), [&] { ContactBook(DM()->main()).save(c, adding); }))
        return;
    m_state = 0;
    setEditing(false);
    // After a search, the new contact may not match the conditions in q1, so an add goes back to
    // the opening list. A change keeps the search results and just refreshes them.
    if (adding)
        openList(QString::fromUtf8(kContactListSql));
    else
        q1->refresh();
    q1->locate(QStringLiteral("编号"), c.id);
    showCurrent();
    // The saved contact may have brought in a category or region not listed before.
    fillDropDowns();
    // The shared contact list is re-read only where something opened it.
    if (DM()->Q_Phone->isOpen())
        reopenShared(DM()->Q_Phone);
    g1->setFocus();
}

// Cancels when an add or change is running, otherwise starts a change of the current row.
// Cancelling asks nothing: typed values are replaced by those of the row in q1.
void ContactScreen::b2Click()
{
    if (m_state != 0) {
        m_state = 0;
        setEditing(false);
        showCurrent();
        g1->setFocus();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    // A stored 0 marks a row that may not be changed. NULL and non-zero values let the change go
    // on, so NULL must be told apart from 0 before toInt, which would turn both into 0.
    const QVariant flag = q1->value(QStringLiteral("删除"));
    if (!flag.isNull() && flag.toInt() == 0) {
        MainWindow::ShowSystemData();
        return;
    }
    m_state = 2;
    // The fields already hold the row from showCurrent, so there is nothing to load. Clearing this
    // makes followRegion start afresh instead of comparing with a region copied in an earlier
    // edit.
    m_copiedRegion.clear();
    setEditing(true);
    e_category->setFocus();
}

void ContactScreen::b3Click()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    // Taken once, so the loan check and the removal concern the same contact.
    const int id = currentId();
    // Asked before the question too, so the user is not asked in vain; the
    // delete checks again inside its transaction.
    if (!DM()->main()
             .select(QStringLiteral("select 单位编号 from 财_借贷业务 where 单位编号=:a limit 1"), {{QStringLiteral("a"), id}})
             .isEmpty()) {
        showPromptBox(ContactBook::inLoanText());
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    if (!runOfficeWrite(QStringLiteral("联系记录没有删除"), [&] { ContactBook(DM()->main()).remove(id); }))
        return;
    q1->refresh();
    showCurrent();
    // The shared contact list is re-read only where something opened it.
    if (DM()->Q_Phone->isOpen())
        reopenShared(DM()->Q_Phone);
    MainWindow::ShowDeleted();
}

// Rebuilds the list from the chosen radio button and the text in E1. Unlike the opening list it
// has no row limit and is sorted by category and company.
void ContactScreen::searchClick()
{
    if (m_state != 0)
        return;
    // Starts with " and " because it follows a condition. Ticking the box drops the clause, which
    // adds disabled contacts to the others instead of showing them alone.
    const QString stopped = c_disabled->isChecked() ? QString() : QStringLiteral(" and 停用=0 ");
    QString condition;
    // The brackets matter: and binds tighter than or, so without them 停用=0 would restrict just the
    // second column and disabled contacts matching the first would slip in.
    if (r2->isChecked())
        condition = QStringLiteral(" (地址 like :t escape '!' or 地区 like :t escape '!') ");
    else if (r3->isChecked())
        condition = QStringLiteral(" (公司 like :t escape '!' or 名字 like :t escape '!') ");
    else if (r4->isChecked())
        condition = QStringLiteral(" (电话 like :t escape '!' or 简介 like :t escape '!') ");
    else
        condition = QStringLiteral(" 类别 like :t escape '!' ");
    // The typed text is bound as :t, so quotes in it stay data. The escape character '!' in the
    // SQL has to agree with the one containsPattern uses.
    openList(QStringLiteral("select * from 联系记录 where ") + condition + stopped + QStringLiteral(" order by 类别,公司"),
             {{QStringLiteral("t"), containsPattern(E1->text())}});
}

// Refuses to close during an add or change; the exit button arrives here too, since it calls
// close.
void ContactScreen::closeEvent(QCloseEvent *e)
{
    if (m_state != 0) {
        showPromptBox(QStringLiteral("业务正在进行,请先保存或取消-联系管理!"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace tavk
