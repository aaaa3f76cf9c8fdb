/*
 * Shows customer records as a list beside a panel of boxes for the current one, and lets the user
 * search, add and change them, attach pictures, print and export. Most boxes are bound to fields
 * through m_source and follow the record by themselves. The payment kind, card number, prepaid
 * amount and points are not: currentChanged fills them, and the first two are written back by
 * hand. validate has to run before writeExtra, since it leaves the checked card number in
 * m_cardNo. buildUi makes the widgets; FormShow opens the look-up lists and then the records.
 */
#include "sales/customer_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/number_format.h"
#include "core/screens/master_record_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kCustomerTable = QStringLiteral("Quenda_客户资料");
const QString kCustomerPictureKind = QStringLiteral("客户");
const QString kWebCaption = QStringLiteral("在线查询-");

}  // namespace

CustomerScreen::CustomerScreen(QWidget *parent)
    : MasterRecordScreen({kCustomerTable, kCustomerPictureKind, QStringLiteral("新增客户资料"), QStringLiteral("修改客户资料"),
                          QStringLiteral("删除客户资料"), QStringLiteral("客户资料没有保存:"),
                          QStringLiteral("客户资料没有删除:"), QStringLiteral("业务正在进行,请先保存或取消-顾客管理!")},
                         parent)
{
    setObjectName(QStringLiteral("Cusfrm"));
    setWindowTitle(QStringLiteral("往来客商资料管理"));
    buildUi();
}

void CustomerScreen::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    QWidget *bar = startToolbar("b0", &b0, false);
    printMenu->addAction(QStringLiteral("打印客户明细记录"), this, &CustomerScreen::printClick);
    printMenu->addAction(QStringLiteral("导出EXCEL表格"), this, &CustomerScreen::exportClick);
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("删除图片"));
    b6 = named<QToolButton>(bar, "b6", QStringLiteral("关闭详细栏"));
    b7 = named<QToolButton>(bar, "b7", kWebCaption);
    finishToolbar(bar, root, b0, {b5, b6, b7});

    auto *search = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(2, 0, 2, 0);
    E1 = named<QLineEdit>(search, "E1");
    r1 = named<QRadioButton>(search, "r1", QStringLiteral("名称、联系人、会员号"));
    r1->setChecked(true);
    r2 = named<QRadioButton>(search, "r2", QStringLiteral("地区、地址或电话"));
    c1 = named<QCheckBox>(search, "c1", QStringLiteral("包括停用"));
    searchButton = named<QToolButton>(search, "searchButton", QStringLiteral("查询"));
    for (QWidget *w : {(QWidget *)E1, (QWidget *)r1, (QWidget *)r2, (QWidget *)c1, (QWidget *)searchButton})
        searchLayout->addWidget(w);
    searchLayout->addStretch();
    root->addWidget(search);

    auto *split = new QSplitter(Qt::Horizontal, this);
    g1 = named<DataGrid>(split, "g1");
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint);
    GridColumn nameColumn = GridColumn::text(QStringLiteral("名称"), 160);
    nameColumn.footer = FooterKind::Count;
    g1->setColumns({GridColumn::text(QStringLiteral("停用"), 40),
                    GridColumn::text(QStringLiteral("地区")), nameColumn,
                    GridColumn::text(QStringLiteral("联系人")),
                    GridColumn::text(QStringLiteral("电话"), 100),
                    GridColumn::text(QStringLiteral("地址"), 180),
                    GridColumn::text(QStringLiteral("传真"), 100),
                    GridColumn::text(QStringLiteral("QQ号码")),
                    GridColumn::text(QStringLiteral("电邮"), 120),
                    GridColumn::text(QStringLiteral("卡号"), QStringLiteral("VIP卡号")),
                    GridColumn::text(QStringLiteral("备注"), 160)});
    g1->setDataSet(q1);
    showAsTick(g1, QStringLiteral("停用"));

    detailPanel = named<QWidget>(split, "detailPanel");
    auto *form = new QGridLayout(detailPanel);
    int row = 0;
    // Lays a caption and its box on the current row as a pair: pair col uses grid columns col*2
    // and col*2+1, so col 1 means columns 2 and 3, and span 3 from col 0 covers columns 1 to 3.
    // row is captured by reference and not advanced here, which lets two calls share a row; the
    // caller moves on.
    auto add = [&](const QString &caption, QWidget *w, int col = 0, int span = 1) {
        form->addWidget(new QLabel(caption, detailPanel), row, col * 2);
        form->addWidget(w, row, col * 2 + 1, 1, span);
    };
    QWidget *p = detailPanel;
    e_no = named<QLineEdit>(p, "e_no");
    e_name = named<QLineEdit>(p, "e_name");
    e_contact = named<QLineEdit>(p, "e_contact");
    e_phone = named<QLineEdit>(p, "e_phone");
    e_fax = named<QLineEdit>(p, "e_fax");
    e_address = named<QLineEdit>(p, "e_address");
    e_region = named<QLineEdit>(p, "e_region");
    regionButton = named<QToolButton>(p, "regionButton", QStringLiteral("▼"));
    regionList = named<QListWidget>(p, "regionList");
    regionList->setVisible(false);
    regionList->installEventFilter(this);
    e_zip = named<QLineEdit>(p, "e_zip");
    e_email = named<QLineEdit>(p, "e_email");
    e_qq = named<QLineEdit>(p, "e_qq");
    e_idcard = named<QLineEdit>(p, "e_idcard");
    m_note = named<QPlainTextEdit>(p, "m_note");
    c_disabled = named<QCheckBox>(p, "c_disabled", QStringLiteral("停用"));
    c_company = named<QCheckBox>(p, "c_company", QStringLiteral("是否单位"));
    e_card = named<QLineEdit>(p, "e_card");
    cb_cardKind = named<QComboBox>(p, "cb_cardKind");
    cb_type = named<QComboBox>(p, "cb_type");
    b8 = named<QToolButton>(p, "b8", QStringLiteral("更改客户类型"));
    cb_pay = named<QComboBox>(p, "cb_pay");
    // currentChanged looks up the stored 付款 text among these items, and newRecordDefaults writes
    // the first one, so a changed wording here would no longer match records already saved.
    cb_pay->addItems({QStringLiteral("现金"), QStringLiteral("月结"), QStringLiteral("其它")});
    cb_staff = named<QComboBox>(p, "cb_staff");
    e_prepaid = named<QLineEdit>(p, "e_prepaid");
    e_prepaid->setReadOnly(true);
    e_points = named<QLineEdit>(p, "e_points");
    e_points->setReadOnly(true);
    cb_shop = named<QComboBox>(p, "cb_shop");
    picture = named<PictureBox>(p, "picture");

    add(QStringLiteral("客户编号:"), e_no);
    {
        auto *flags = new QWidget(p);
        auto *h = new QHBoxLayout(flags);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(c_disabled);
        h->addWidget(c_company);
        form->addWidget(flags, row++, 3);
    }
    add(QStringLiteral("客户名称:"), e_name, 0, 3);
    ++row;
    add(QStringLiteral("联 系 人:"), e_contact);
    add(QStringLiteral("联系电话:"), e_phone, 1);
    ++row;
    {
        auto *regionBox = new QWidget(p);
        auto *h = new QHBoxLayout(regionBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e_region);
        h->addWidget(regionButton);
        add(QStringLiteral("所属地区:"), regionBox);
        add(QStringLiteral("传真:"), e_fax, 1);
        ++row;
        form->addWidget(regionList, row++, 1);
    }
    add(QStringLiteral("地    址:"), e_address, 0, 3);
    ++row;
    add(QStringLiteral("邮编:"), e_zip);
    add(QStringLiteral("电子邮箱:"), e_email, 1);
    ++row;
    add(QStringLiteral("Q Q:"), e_qq);
    add(QStringLiteral("往来账户:"), e_idcard, 1);
    ++row;
    add(QStringLiteral("贵宾卡号:"), e_card);
    add(QStringLiteral("持卡类别:"), cb_cardKind, 1);
    ++row;
    {
        auto *typeBox = new QWidget(p);
        auto *h = new QHBoxLayout(typeBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cb_type, 1);
        h->addWidget(b8);
        add(QStringLiteral("客户类别:"), typeBox);
        add(QStringLiteral("结算:"), cb_pay, 1);
        ++row;
    }
    add(QStringLiteral("跟进人员:"), cb_staff);
    add(QStringLiteral("机构:"), cb_shop, 1);
    ++row;
    add(QStringLiteral("预付款:"), e_prepaid);
    add(QStringLiteral("积分:"), e_points, 1);
    ++row;
    add(QStringLiteral("简\n介\n备\n注"), m_note, 0, 3);
    ++row;
    form->addWidget(picture, row++, 1, 1, 3);
    // row now points past the last used row; giving that empty row the stretch keeps the boxes
    // packed at the top when the panel is taller than they need.
    form->setRowStretch(row, 1);
    split->addWidget(g1);
    split->addWidget(detailPanel);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    // Spelled out because the boxes were created in another order than they are laid out: e_fax
    // and e_address, for example, were made before e_region but come after it on the form.
    setTabChain({e_no, c_disabled, c_company, e_name, e_contact, e_phone, e_region, regionButton, e_fax, e_address, e_zip,
                 e_email, e_qq, e_idcard, e_card, cb_cardKind, cb_type, b8, cb_pay, cb_staff, cb_shop, e_prepaid, e_points,
                 m_note});

    bindLineEdit(m_source, e_no, QStringLiteral("编号"), true);
    bindLineEdit(m_source, e_name, QStringLiteral("名称"));
    bindLineEdit(m_source, e_contact, QStringLiteral("联系人"));
    bindLineEdit(m_source, e_phone, QStringLiteral("电话"));
    bindLineEdit(m_source, e_fax, QStringLiteral("传真"));
    bindLineEdit(m_source, e_address, QStringLiteral("地址"));
    bindLineEdit(m_source, e_region, QStringLiteral("地区"));
    bindLineEdit(m_source, e_zip, QStringLiteral("邮政编号"));
    bindLineEdit(m_source, e_email, QStringLiteral("电邮"));
    bindLineEdit(m_source, e_qq, QStringLiteral("QQ号码"));
    bindLineEdit(m_source, e_idcard, QStringLiteral("身份证号"));
    bindMemo(m_source, m_note, QStringLiteral("备注"));
    bindCheckBox(m_source, c_disabled, QStringLiteral("停用"));
    bindCheckBox(m_source, c_company, QStringLiteral("公私"));
    // Each combo keeps the key field of its look-up list in the customer record and shows the name
    // field. The lists themselves are opened later, in FormShow.
    if (DataModule *dm = DM()) {
        bindLookupCombo(m_source, cb_cardKind, QStringLiteral("卡类"), dm->Q_Yhk, QStringLiteral("排列编号"),
                                  QStringLiteral("类别名字"));
        bindLookupCombo(m_source, cb_type, QStringLiteral("类别"), dm->Q_Custype, QStringLiteral("编号"),
                                  QStringLiteral("类别名字"));
        bindLookupCombo(m_source, cb_staff, QStringLiteral("所属业务员"), dm->Q_Employee, QStringLiteral("编号"),
                                  QStringLiteral("名字"));
        bindLookupCombo(m_source, cb_shop, QStringLiteral("shopid"), dm->Q_qyjg, QStringLiteral("autoid"),
                                  QStringLiteral("shop"));
    }
    connectShared(b7);

    connect(b0, &QToolButton::clicked, this, &QWidget::close);
    connect(b5, &QToolButton::clicked, this, [this] { runGuarded([this] { deletePictureClick(); }); });
    connect(b6, &QToolButton::clicked, this, [this] { runGuarded([this] { detailToggleClick(); }); });
    connect(b8, &QToolButton::clicked, this, [this] { runGuarded([this] { customerTypesClick(); }); });
    connect(searchButton, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E1, &QLineEdit::returnPressed, this, [this] {
        if (!E1->text().isEmpty())
            runGuarded([this] { searchClick(); });
    });
    connect(E1, &QLineEdit::textChanged, this, [this] {
        // Over the internet every keystroke would be a round trip.
        if (session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    connect(picture, &PictureBox::doubleClicked, this, [this] { runGuarded([this] { pictureDblClick(); }); });
    // activated fires only when the user chooses an item, so the setCurrentIndex in currentChanged
    // does not write back to the record. The check on isEditing keeps a choice from touching a
    // record that is not open for change.
    connect(cb_pay, &QComboBox::activated, this, [this] {
        if (q1->isEditing())
            q1->setValue(QStringLiteral("付款"), cb_pay->currentText());
    });
    setEditing(false);
}

void CustomerScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    LoginDialog::LoadTexture(detailPanel);
    MainWindow::LoadButtonImage(searchButton, QStringLiteral("c-4.bmp"));
    MainWindow::LoadButtonImage(regionButton, QStringLiteral("p2.bmp"));
    DataModule *dm = DM();
    // The look-up lists come before the records, so that the combos can turn the first customer's
    // keys into names at once.
    dm->EnsureOpen(dm->Q_Custype);
    dm->EnsureOpen(dm->Q_Yhk);
    dm->EnsureOpen(dm->Q_Employee);
    dm->EnsureOpen(dm->Q_qyjg);
    session().gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    openList();
}

// Takes the 100 highest numbers among the customers in use. The branch filter is pasted straight
// behind a complete condition, so it has to be empty or bring its own "and"; searchSql relies on
// the same. With numbers 1 to 250 all in use and no filter, the list runs from 250 down to 151.
QString CustomerScreen::listSql() const
{
    return QStringLiteral("select * from Quenda_客户资料 where 停用=0 ") + session().gCustomerShopFilter +
           QStringLiteral(" order by 编号 desc limit 100");
}

// The caption of b1 is the state: anything but 新增 counts as editing. Whoever renames the button
// must change the text here too, or currentChanged would leave the note box open for typing.
bool CustomerScreen::editingNow() const { return b1->text() != QStringLiteral("新增"); }

void CustomerScreen::setBoxesEditable(bool editing)
{
    // Line edits turn read-only rather than disabled, so their text can still be selected and
    // copied; combos and check boxes have no such mode and are disabled. e_no, e_prepaid and
    // e_points are not in the list, so editing does not open them here.
    for (QLineEdit *e : {e_name, e_contact, e_phone, e_fax, e_address, e_region, e_zip, e_email, e_qq, e_idcard, e_card})
        e->setReadOnly(!editing);
    m_note->setReadOnly(!editing);
    for (QWidget *w : {(QWidget *)c_disabled, (QWidget *)c_company, (QWidget *)cb_cardKind, (QWidget *)cb_type,
                       (QWidget *)cb_pay, (QWidget *)cb_staff, (QWidget *)regionButton})
        w->setEnabled(editing);
    cb_shop->setEnabled(editing && session().gAllBranches == 1);
}

void CustomerScreen::currentChanged()
{
    const bool has = q1->isOpen() && !q1->isEmpty();
    if (has) {
        const QString pay = q1->value(QStringLiteral("付款")).toString();
        // A stored text that is not among the items gives -1, which shows the box empty instead of
        // a wrong choice.
        const int i = cb_pay->findText(pay);
        cb_pay->setCurrentIndex(i);
        const int card = q1->value(QStringLiteral("卡号")).toInt();
        // What the user is typing stays until the save reads it.
        if (!q1->isEditing())
            e_card->setText(card == 0 ? QString() : QString::number(card));
        e_prepaid->setText(formatNumber(q1->fieldByName(QStringLiteral("预付款")).asMoney(), QStringLiteral(",0.00;(,0.00)")));
        e_points->setText(formatNumber(q1->fieldByName(QStringLiteral("积分")).asMoney(), QStringLiteral(",0;(,0)")));
    } else {
        cb_pay->setCurrentIndex(-1);
        e_card->clear();
        e_prepaid->clear();
        e_points->clear();
    }
    const int id = has ? q1->value(QStringLiteral("编号")).toInt() : 0;
    // With no record the id is 0. The boxes above are refreshed on every call, but the rest runs
    // only when the id changes, so the picture is not loaded again when saved calls this for the
    // same customer.
    if (id == m_shownId)
        return;
    m_shownId = id;
    m_note->setReadOnly(!editingNow());
    m_picture->showFor(picture, id, m_state == 1);
}

// ---- new, modify, save, cancel

void CustomerScreen::startEditing(bool)
{
    // The boxes sit in this panel, so it is opened in case detailToggleClick had closed it, and b6
    // gets the caption that goes with an open panel.
    detailPanel->setVisible(true);
    b6->setText(QStringLiteral("关闭详细栏"));
}

void CustomerScreen::newRecordDefaults()
{
    q1->setValue(QStringLiteral("停用"), 0);
    q1->setValue(QStringLiteral("付款"), QStringLiteral("现金"));
    q1->setValue(QStringLiteral("shopid"), 1);
    // e_card is not bound, and currentChanged leaves it alone during editing, so the card number
    // of the customer shown before would otherwise remain and be saved with the new one.
    e_card->clear();
}

// m_cardNo is the number parsed by the last validate, 0 for none; without that call it could
// belong to another customer.
void CustomerScreen::writeExtra() { q1->setValue(QStringLiteral("卡号"), m_cardNo); }

void CustomerScreen::saved() { currentChanged(); }

// Read again after a save only where a screen opened it: the drop-downs
// read customers by key and follow the commits themselves.
DataSet *CustomerScreen::sharedList() { return DM()->Q_Customer->isOpen() ? DM()->Q_Customer : nullptr; }

bool CustomerScreen::validate()
{
    if (!passRequired({{e_contact, "联系人不能为空,请重新输入"},
                        {e_name, "客户名称不能为空,请重新输入"},
                        {e_region, "所属地区不能为空,请重新输入"},
                        {e_address, "地址不能为空,请重新输入"}}, showPromptBox))
        return false;
    // 卡号 is a whole number column: empty means no card.
    const QString card = e_card->text().trimmed();
    // Reset before parsing, so that a card number from an earlier save is not carried into this
    // one.
    m_cardNo = 0;
    if (!card.isEmpty()) {
        // Nine digits at most keep the value within int: 999999999 fits, while ten digits can
        // exceed 2147483647 and make toInt fail and return 0, which would mean no card.
        static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
        if (!digits.match(card).hasMatch()) {
            showPromptBox(QStringLiteral("贵宾卡号只能是不超过9位的数字,请重新输入"));
            e_card->setFocus();
            return false;
        }
        m_cardNo = card.toInt();
    }
    return checkTextLengths(DM()->main(), kCustomerTable,
                            {{"名称", QStringLiteral("客户名称"), e_name, e_name->text()},
                             {"联系人", QStringLiteral("联系人"), e_contact, e_contact->text()},
                             {"电话", QStringLiteral("联系电话"), e_phone, e_phone->text()},
                             {"传真", QStringLiteral("传真"), e_fax, e_fax->text()},
                             {"地区", QStringLiteral("所属地区"), e_region, e_region->text()},
                             {"地址", QStringLiteral("地址"), e_address, e_address->text()},
                             {"邮政编号", QStringLiteral("邮编"), e_zip, e_zip->text()},
                             {"电邮", QStringLiteral("电子邮箱"), e_email, e_email->text()},
                             {"QQ号码", QStringLiteral("QQ"), e_qq, e_qq->text()},
                             {"身份证号", QStringLiteral("往来账户"), e_idcard, e_idcard->text()},
                             {"备注", QStringLiteral("简介备注"), m_note, m_note->toPlainText()}});
}

// ---- search

QString CustomerScreen::searchSql() const
{
    // Written with its own "and", as it follows the branch filter. Ticking c1 drops the condition,
    // so disabled customers appear among the active ones.
    const QString inactive = c1->isChecked() ? QStringLiteral(" ") : QStringLiteral(" and 停用=0 ");
    QString sql = QStringLiteral("select * from Quenda_客户资料 where ");
    // The brackets matter: "and" binds tighter than "or", so without them the branch and 停用
    // conditions would apply to the last alternative only. escape '!' makes !% and !_ match a
    // plain percent sign and underline, so such characters need a ! before them in the bound
    // values to be taken literally. :m occurs only in the other branch.
    if (r2->isChecked())
        sql += QStringLiteral("( 地区 like :t escape '!' or 地址 like :t escape '!' or 电话 like :t escape '!')");
    else
        sql += QStringLiteral("(拼音助记 like :t escape '!' or 拼音助记 like :m escape '!' or 名称 like :t escape '!' "
                              "or 联系人 like :t escape '!' "
                              "or cast(卡号 as varchar(20)) like :t escape '!')");
    // There is no limit of 100 rows as in listSql, so a search also reaches customers with lower
    // numbers. The card column is a whole number and is cast above so that like can compare its
    // digits: a pattern of %12% finds card 5123.
    sql += session().gCustomerShopFilter + inactive + QStringLiteral(" order by 类别,公私");
    return sql;
}

// ---- region list

bool CustomerScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Leave is sent when the mouse goes out of the list. The event is only watched: the return
    // value lets it go on to the list itself.
    if (watched == regionList && event->type() == QEvent::Leave)
        regionList->setVisible(false);
    return QWidget::eventFilter(watched, event);
}

// ---- picture, web search, panels

void CustomerScreen::pictureDblClick()
{
    if (!q1->isOpen() || q1->isEmpty())
        return;
    if (m_state == 1) {
        // The number is only proposed until the save; a picture stored
        // under it now would belong to whoever is saved with it later.
        MainWindow::ShowInfo(QStringLiteral("请先保存客户资料,再添加图片!"));
        return;
    }
    m_picture->chooseAndShow(picture, q1->value(QStringLiteral("编号")).toInt());
}

void CustomerScreen::detailToggleClick()
{
    // Goes by what is visible, not by the caption, so it stays right after startEditing has opened
    // the panel.
    const bool show = !detailPanel->isVisible();
    detailPanel->setVisible(show);
    b6->setText(show ? QStringLiteral("关闭详细栏") : QStringLiteral("打开详细栏"));
}

void CustomerScreen::customerTypesClick()
{
    Session &s = session();
    if (s.gOperatorId != 1) {
        MainWindow::ShowInfo(QStringLiteral("设置客户类别须是系统管理员,操作取消!"));
        return;
    }
    ScreenOpening opening;
    opening.how = ScreenHow::Modal;
    // gParamText is shared by the whole session, so it is set through setBefore as part of the
    // opening and not here, ahead of it.
    opening.setBefore = [] { session().gParamText = QStringLiteral("客户"); };
    openScreen(QStringLiteral("TGfbhsfrm"), opening);
}

// ---- prints

void CustomerScreen::printClick()
{
    // The checks run left to right and stop at the first that fails: the right, then whether there
    // are rows, then the main window, which is used below without a further check.
    if (!LoginDialog::HasRight(235) || MainWindow::CheckEmpty(q1) || !Mainfrm())
        return;
    const Session &s = session();
    // The template gets q1 itself, so the print draws on the rows of the last list or search, at
    // most 100 after listSql.
    Mainfrm()->printTemplate(QStringLiteral("客户明细报表"), {{q1, QStringLiteral("客户明细记录")}},
                             {{QStringLiteral("标题"), s.gCompanyName + QStringLiteral("客户资料明细报表")},
                              {QStringLiteral("制单人员"), s.gOperatorName}},
                             false);
}

void CustomerScreen::exportClick()
{
    if (!LoginDialog::HasRight(235))
        return;
    LoginDialog::ExportGrid(1, QStringLiteral("往来客商资料"), g1);
}

}  // namespace tavk

#include "moc_customer_screen.cpp"
