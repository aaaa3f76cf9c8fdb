/*
 * Keeps supplier records: a list on the left, the current supplier's details and picture on the
 * right, and a purchase history grid that can be switched on under the list. MasterRecordScreen
 * carries the cycle of new, modify, save and delete on q1, and this class supplies the SQL,
 * defaults, checks and widgets for it. Most boxes are bound to m_source, so they follow the
 * current record by themselves; currentChanged handles the sex combo and the picture, which are
 * not. q2 holds the history and is filled only on request, and m_state, 0 when nothing is being
 * edited, decides which actions are open.
 */
#include "stock/supplier_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/desktop.h"
#include "core/screens/master_record_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kSupplierTable = QStringLiteral("供货商资料");
const QString kSupplierPictureKind = QStringLiteral("供货商");

// Buttons show their text alone by this style, even where an image is loaded for them later.
QToolButton *toolButton(const char *name, const QString &text, QWidget *parent)
{
    QToolButton *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

// The braces fill the base class's settings by position: table, picture kind, then the texts for
// adding, modifying, deleting, the two failures and the unsaved warning. Their order has to stay
// as it is.
SupplierScreen::SupplierScreen(QWidget *parent)
    : MasterRecordScreen({kSupplierTable, kSupplierPictureKind, QStringLiteral("新增供货商资料"), QStringLiteral("修改供货商资料"),
                          QStringLiteral("删除供货商资料"), QStringLiteral("供货商资料没有保存:"),
                          QStringLiteral("供货商资料没有删除:"), QStringLiteral("业务正在进行,请先保存或取消-供货商管理!")},
                         parent)
{
    setObjectName(QStringLiteral("ProVfrm"));
    setWindowTitle(QStringLiteral("供货商档案管理"));

    q2 = named<DataSet>(this, "q2");
    // The history query has no such column; the amount is worked out for each row from the two
    // fields it does select.
    q2->addCalculatedField(QStringLiteral("采购金额"), FieldType::Money);
    connect(q2, &DataSet::calcFields, this, [this] {
        // A quantity of 3 at a price of 2.50 gives 7.50, which the Sum footer of g2 then adds up.
        q2->fieldByName(QStringLiteral("采购金额"))
            .setMoney(q2->fieldByName(QStringLiteral("数量")).asMoney() *
                      q2->fieldByName(QStringLiteral("商品价格")).asMoney());
    });
    // Comes after q2 is made, because buildUi attaches q2 to the history grid.
    buildUi();
}

void SupplierScreen::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    QWidget *bar = startToolbar("b5", &b5, true);
    printMenu->addAction(QStringLiteral("导出EXCEL报表"), this, &SupplierScreen::exportClick);
    printMenu->addAction(QStringLiteral("打印供应商明细表"), this, &SupplierScreen::printAllClick);
    printMenu->addAction(QStringLiteral("供货商返修资料打印"), this, &SupplierScreen::printRepairClick);
    QAction *one = printMenu->addAction(QStringLiteral("单个供应商记录打印"), this, &SupplierScreen::printOneClick);
    // The entry is built and connected but kept out of the menu.
    one->setVisible(false);
    b7 = toolButton("b7", QStringLiteral("删除图片"), bar);
    b6 = toolButton("b6", QStringLiteral("网上查询---"), bar);
    b8 = toolButton("b8", QStringLiteral("查询最近1000条取货历史"), bar);
    b8->setVisible(false);
    finishToolbar(bar, root, b5, {b7, b6, b8});

    auto *search = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(2, 0, 2, 0);
    E1 = named<QLineEdit>(search, "E1");
    searchButton = toolButton("searchButton", QStringLiteral("查询"), search);
    r1 = named<QRadioButton>(search, "r1", QStringLiteral("供应商名称或联系人"));
    r1->setChecked(true);
    r2 = named<QRadioButton>(search, "r2", QStringLiteral("地区或地址"));
    r3 = named<QRadioButton>(search, "r3", QStringLiteral("备注"));
    c1 = named<QCheckBox>(search, "c1", QStringLiteral("包括停用"));
    // The casts give the entries one common type, which a braced list in a range-based for needs.
    for (QWidget *w : {(QWidget *)E1, (QWidget *)searchButton, (QWidget *)r1, (QWidget *)r2, (QWidget *)r3, (QWidget *)c1})
        searchLayout->addWidget(w);
    searchLayout->addStretch();
    root->addWidget(search);

    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    g1 = named<DataGrid>(left, "g1");
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);
    GridColumn nameColumn = GridColumn::text(QStringLiteral("名称"), QStringLiteral("供应商名称"), 160);
    // Puts the number of suppliers listed under the name column.
    nameColumn.footer = FooterKind::Count;
    g1->setColumns({GridColumn::text(QStringLiteral("停用"), 40), nameColumn,
                    GridColumn::text(QStringLiteral("联系人")),
                    GridColumn::text(QStringLiteral("电话"), 100),
                    GridColumn::text(QStringLiteral("传真"), 100),
                    GridColumn::text(QStringLiteral("地区")),
                    GridColumn::text(QStringLiteral("地址"), 180)});
    g1->setDataSet(q1);
    showAsTick(g1, QStringLiteral("停用"));
    leftLayout->addWidget(g1);
    g2 = named<DataGrid>(left, "g2");
    g2->setColumns({GridColumn::text(QStringLiteral("单号"), 120),
                    GridColumn::text(QStringLiteral("类别")),
                    GridColumn::text(QStringLiteral("品名"), 160),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.00")),
                    GridColumn::number(QStringLiteral("采购金额"), QStringLiteral("0.00"), 80,
                                       FooterKind::Sum)});
    g2->setDataSet(q2);
    // Hidden at the start: historyClick shows it once there are rows, and startEditing hides it
    // again for a new supplier.
    g2->setVisible(false);
    leftLayout->addWidget(g2);

    auto *detail = named<QWidget>(split, "detailPanel");
    auto *form = new QGridLayout(detail);
    int row = 0;
    // Lays out caption and box as a pair: col 0 uses grid columns 0 and 1, col 1 uses 2 and 3, and
    // a span of 3 at col 0 stretches the box over columns 1 to 3. row is captured by reference, so
    // the increments between the calls move the next pair down.
    auto add = [&](const QString &caption, QWidget *w, int col = 0, int span = 1) {
        form->addWidget(new QLabel(caption, detail), row, col * 2);
        form->addWidget(w, row, col * 2 + 1, 1, span);
    };
    e_no = named<QLineEdit>(detail, "e_no");
    e_name = named<QLineEdit>(detail, "e_name");
    e_contact = named<QLineEdit>(detail, "e_contact");
    e_sex = named<QComboBox>(detail, "e_sex");
    e_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    e_dept = named<QLineEdit>(detail, "e_dept");
    e_position = named<QLineEdit>(detail, "e_position");
    e_phone = named<QLineEdit>(detail, "e_phone");
    e_fax = named<QLineEdit>(detail, "e_fax");
    e_region = named<QLineEdit>(detail, "e_region");
    regionButton = toolButton("regionButton", QStringLiteral("▼"), detail);
    regionList = named<QListWidget>(detail, "regionList");
    regionList->setVisible(false);
    e_address = named<QLineEdit>(detail, "e_address");
    m_account = named<QPlainTextEdit>(detail, "m_account");
    m_account->setMaximumHeight(50);
    e_email = named<QLineEdit>(detail, "e_email");
    m_intro = named<QPlainTextEdit>(detail, "m_intro");
    c_disabled = named<QCheckBox>(detail, "c_disabled", QStringLiteral("系统停用"));
    picture = named<PictureBox>(detail, "picture");

    add(QStringLiteral("供应商编号:"), e_no);
    // Shares the row of the supplier number, in the column where the second box of a pair would
    // stand, and only then moves on.
    form->addWidget(c_disabled, row++, 3);
    add(QStringLiteral("供货商名称:"), e_name, 0, 3);
    ++row;
    add(QStringLiteral("联 系 人:"), e_contact);
    add(QStringLiteral("性别:"), e_sex, 1);
    ++row;
    add(QStringLiteral("所属部门:"), e_dept);
    add(QStringLiteral("工作职务:"), e_position, 1);
    ++row;
    add(QStringLiteral("联系电话:"), e_phone);
    add(QStringLiteral("传真电话:"), e_fax, 1);
    ++row;
    {
        auto *regionBox = new QWidget(detail);
        auto *h = new QHBoxLayout(regionBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e_region);
        h->addWidget(regionButton);
        add(QStringLiteral("所属地区:"), regionBox);
        add(QStringLiteral("电子联系:"), e_email, 1);
        ++row;
        // The list has a row of its own under the region box; while it is hidden the row takes up
        // no height of its own.
        form->addWidget(regionList, row++, 1);
    }
    add(QStringLiteral("地    址:"), e_address, 0, 3);
    ++row;
    add(QStringLiteral("往来账号:"), m_account, 0, 3);
    ++row;
    add(QStringLiteral("简\n介"), m_intro, 0, 3);
    ++row;
    form->addWidget(picture, row++, 1, 1, 3);
    // The empty row below the picture takes the spare height, which keeps the boxes together at
    // the top.
    form->setRowStretch(row, 1);

    split->addWidget(left);
    split->addWidget(detail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    // Sets the keyboard order apart from the order of creation: after the region button it goes to
    // e_email and then down to the address, as the rows are laid out.
    setTabChain({e_no, c_disabled, e_name, e_contact, e_sex, e_dept, e_position, e_phone, e_fax, e_region, regionButton,
                 e_email, e_address, m_account, m_intro});

    // The bindings carry values between the boxes and the current record in both directions. e_sex
    // has none, so its handler below writes the field and currentChanged reads it back.
    bindLineEdit(m_source, e_no, QStringLiteral("编号"), true);
    bindLineEdit(m_source, e_name, QStringLiteral("名称"));
    bindLineEdit(m_source, e_contact, QStringLiteral("联系人"));
    bindLineEdit(m_source, e_dept, QStringLiteral("部门"));
    bindLineEdit(m_source, e_position, QStringLiteral("职位"));
    bindLineEdit(m_source, e_phone, QStringLiteral("电话"));
    bindLineEdit(m_source, e_fax, QStringLiteral("传真"));
    bindLineEdit(m_source, e_region, QStringLiteral("地区"));
    bindLineEdit(m_source, e_address, QStringLiteral("地址"));
    bindLineEdit(m_source, e_email, QStringLiteral("电子联系"));
    bindMemo(m_source, m_account, QStringLiteral("账号"));
    bindMemo(m_source, m_intro, QStringLiteral("简介"));
    bindCheckBox(m_source, c_disabled, QStringLiteral("停用"));
    connectShared(b6);

    connect(b5, &QToolButton::clicked, this, &QWidget::close);
    // The actions that can fail, such as queries, run inside runGuarded, so that an exception does
    // not escape into Qt's event handling.
    connect(b7, &QToolButton::clicked, this, [this] { runGuarded([this] { deletePictureClick(); }); });
    connect(b8, &QToolButton::clicked, this, [this] { runGuarded([this] { historyClick(); }); });
    connect(searchButton, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E1, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E1, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Over the internet every keystroke would be a round trip.
        if (!t.isEmpty() && session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    connect(picture, &PictureBox::doubleClicked, this, [this] { runGuarded([this] { pictureDblClick(); }); });
    // activated reports a user's choice only, so currentChanged can set the index without writing
    // to the record. Outside editing a choice is dropped.
    connect(e_sex, &QComboBox::activated, this, [this] {
        if (q1->isEditing())
            q1->setValue(QStringLiteral("性别"), e_sex->currentText());
    });
    // Comes last, because switching to the read-only state needs the boxes to exist.
    setEditing(false);
}

void SupplierScreen::FormShow()
{
    // Found by the object names given while building the form, so a rename there has to be
    // repeated here.
    LoginDialog::LoadTexture(findChild<QWidget *>(QStringLiteral("detailPanel")));
    MainWindow::LoadButtonImage(searchButton, QStringLiteral("c-3.bmp"));
    MainWindow::LoadButtonImage(regionButton, QStringLiteral("p2.bmp"));
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    session().gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    // The list is opened after the toolbar has been set up, and it starts with the newest
    // suppliers from listSql.
    openList();
}

QString SupplierScreen::listSql() const
{
    const Session &s = session();
    // Both shop filters follow an existing condition, so each has to be empty or begin with "and".
    // Sorting by falling 编号 before the limit keeps the 100 highest numbers; older suppliers are
    // reached through the search.
    return QStringLiteral("select * from 供货商资料 where 停用=0 ") + s.gSupplierShopFilter + s.gShopAndFilter +
           QStringLiteral(" order by  编号 desc limit 100");
}

void SupplierScreen::setBoxesEditable(bool editing)
{
    for (QLineEdit *e : {e_name, e_contact, e_dept, e_position, e_phone, e_fax, e_region, e_address, e_email})
        e->setReadOnly(!editing);
    // The supplier number stays read-only while editing too, because pictures and purchase history
    // are looked up by it.
    e_no->setReadOnly(true);
    m_account->setReadOnly(!editing);
    m_intro->setReadOnly(!editing);
    e_sex->setEnabled(editing);
    c_disabled->setEnabled(editing);
    regionButton->setEnabled(editing);
}

void SupplierScreen::currentChanged()
{
    const bool has = q1->isOpen() && !q1->isEmpty();
    // 0 stands for "no supplier", so an emptied list also counts as a change and the picture is
    // shown anew for it.
    const int id = has ? q1->value(QStringLiteral("编号")).toInt() : 0;
    if (has) {
        const QString sex = q1->value(QStringLiteral("性别")).toString();
        // Whatever is not 女, a null included, is shown as 男.
        e_sex->setCurrentIndex(sex == QStringLiteral("女") ? 1 : 0);
    }
    // This can run again for the supplier already shown, and the picture is then not fetched a
    // second time. The combo is set before this test because its value may differ even when the
    // number does not.
    if (id == m_shownId)
        return;
    m_shownId = id;
    m_intro->setReadOnly(m_state == 0);
    m_picture->showFor(picture, id, m_state == 1);
}

// ---- new, modify, save, cancel

bool SupplierScreen::mayChange()
{
    // The system's own suppliers (删除 0) stay as they are.
    if (q1->value(QStringLiteral("删除")).toInt() == 0) {
        // A null 删除 converts to 0 and is refused as well. Suppliers entered here get 1 from
        // newRecordDefaults and so remain open to change.
        MainWindow::ShowSystemData();
        return false;
    }
    return true;
}

void SupplierScreen::startEditing(bool adding)
{
    // The history on screen belongs to the supplier selected before, not to the new one. A
    // modification keeps it, since the supplier stays the same.
    if (adding)
        g2->setVisible(false);
}

void SupplierScreen::newRecordDefaults()
{
    q1->setValue(QStringLiteral("性别"), QStringLiteral("男"));
    q1->setValue(QStringLiteral("停用"), 0);
    // Marks the record as an ordinary one; with 0 mayChange would refuse to modify it later.
    q1->setValue(QStringLiteral("删除"), 1);
    // Ties the record to the current shop when it is created.
    q1->setValue(QStringLiteral("shopid"), session().gShopId);
}

// Read again after a save only where a screen opened it: the drop-downs
// read suppliers by key and follow the commits themselves.
DataSet *SupplierScreen::sharedList() { return DM()->Q_Provider->isOpen() ? DM()->Q_Provider : nullptr; }

bool SupplierScreen::validate()
{
    // Required boxes are tested first, so the length check, which is given a database connection,
    // runs only on a form that is filled in.
    if (!passRequired({{e_contact, "联系人不能为空,请重新输入"},
                        {e_name, "供货商名不能为空,请重新输入"},
                        {e_region, "所属地区不能为空,请重新输入"},
                        {e_address, "地址不能为空,请重新输入"}}, showPromptBox))
        return false;
    // Each entry gives the column, the caption for the message, the box to return to and its text.
    // The two memo boxes are not in the list, so their length is not tested here.
    return checkTextLengths(DM()->main(), kSupplierTable,
                            {{"名称", QStringLiteral("供货商名称"), e_name, e_name->text()},
                             {"联系人", QStringLiteral("联系人"), e_contact, e_contact->text()},
                             {"部门", QStringLiteral("所属部门"), e_dept, e_dept->text()},
                             {"职位", QStringLiteral("工作职务"), e_position, e_position->text()},
                             {"电话", QStringLiteral("联系电话"), e_phone, e_phone->text()},
                             {"传真", QStringLiteral("传真电话"), e_fax, e_fax->text()},
                             {"地区", QStringLiteral("所属地区"), e_region, e_region->text()},
                             {"地址", QStringLiteral("地址"), e_address, e_address->text()},
                             {"电子联系", QStringLiteral("电子联系"), e_email, e_email->text()}});
}

// ---- search

QString SupplierScreen::searchSql() const
{
    const Session &s = session();
    // Disabled suppliers are left out unless 包括停用 is ticked. The condition goes after the others
    // and therefore begins with "and".
    const QString inactive = c1->isChecked() ? QString() : QStringLiteral(" and 停用=0 ");
    QString sql = QStringLiteral("select * from 供货商资料 where ");
    // The parentheses matter: "and" binds tighter than "or", so without them the shop filter and
    // 停用=0 would apply to the last alternative only. With '!' as the escape sign, a typed percent
    // sign can be passed as !% and matched literally. Only the last branch uses :m, a second
    // pattern for 拼音助记.
    if (r2->isChecked())
        sql += QStringLiteral("(地区 like :t escape '!' or 地址 like :t escape '!')") + s.gSupplierShopFilter + inactive;
    else if (r3->isChecked())
        sql += QStringLiteral("简介 like :t escape '!'") + inactive;
    else
        sql += QStringLiteral("(拼音助记 like :t escape '!' or 拼音助记 like :m escape '!' or 名称 like :t escape '!' "
                              "or 联系人 like :t escape '!')") +
               s.gSupplierShopFilter + inactive;
    return sql;
}

// ---- picture and web search

void SupplierScreen::pictureDblClick()
{
    // A picture is chosen for an existing supplier and outside editing only, because it is filed
    // under the number of the current record.
    if (m_state != 0 || !q1->isOpen() || q1->isEmpty())
        return;
    m_picture->chooseAndShow(picture, q1->value(QStringLiteral("编号")).toInt());
}

// ---- purchase history

void SupplierScreen::historyClick()
{
    if (!LoginDialog::HasRight(6))
        return;
    if (m_state != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    // The same button closes the history again, without another query.
    if (g2->isVisible()) {
        g2->setVisible(false);
        return;
    }
    if (!q1->isOpen() || q1->isEmpty())
        return;
    // The inner select limits the purchases to those gShopWhereFilter allows; that filter brings
    // its own "where", unlike the "and" filters used elsewhere. Falling 进货日期 before the limit
    // keeps the 1000 latest lines.
    DM()->OpenSQL(q2,
                  QStringLiteral("select 自动编号,单号,进货日期,类别,品名,数量,单位,商品价格 from 进货详细资料视图 "
                                 "where 单号 in (select 进货单号 from 进货主表 ") +
                      session().gShopWhereFilter +
                      QStringLiteral(") and 进货商编号=:a order by 进货日期 desc limit 1000"),
                  {{QStringLiteral("a"), q1->value(QStringLiteral("编号")).toInt()}});
    // The grid is still hidden here, so a supplier without purchases gets a message and no empty
    // grid.
    if (q2->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("本供应商没有采购记录!"));
        return;
    }
    g2->setVisible(true);
}

// ---- prints

void SupplierScreen::printList(const QString &templateName)
{
    // Shared by the three print commands, which differ in the template they name. The report gets
    // q1 as it is loaded, so after a search it covers the suppliers found.
    if (MainWindow::CheckEmpty(q1) || !Mainfrm())
        return;
    Mainfrm()->printTemplate(templateName, {{q1, QStringLiteral("供货商明细记录")}},
                             {{QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("供货商资料明细表")}},
                             false);
}

void SupplierScreen::exportClick()
{
    // The right is tested first, so a user without it does not get as far as the check for an
    // empty list.
    if (!LoginDialog::HasRight(235) || MainWindow::CheckEmpty(q1))
        return;
    // Exports from the grid and not from the query, so the columns set up for g1 are what it has
    // to work with.
    LoginDialog::ExportGrid(1, QStringLiteral("供货商详细资料"), g1);
}

void SupplierScreen::printAllClick()
{
    if (LoginDialog::HasRight(235))
        printList(QStringLiteral("供货商资料明细表-所有"));
}

void SupplierScreen::printRepairClick() { printList(QStringLiteral("供货商返修资料")); }

void SupplierScreen::printOneClick() { printList(QStringLiteral("供货商资料明细表-单条")); }

}  // namespace tavk

#include "moc_supplier_screen.cpp"
