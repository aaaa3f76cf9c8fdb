/*
 * Keeps the register of brand computers sold: a grid of records beside an entry panel, with
 * search, printing and a product picture. Most controls are bound to the dataset Q1 through
 * m_source; product name, warranty and picture are not, and rowChanged fills them by hand.
 * m_editState steers the whole dialog: 0 is browsing, 1 a new record, 2 a change to an existing
 * one, and setEditing sets the controls to match. Saving moves the control contents into Q1,
 * validates them and posts the row together with its log entry in one transaction. Closing is
 * refused until an edit is saved or cancelled.
 */
#include "service/brand_pc_register_dialog.h"

#include "core/screens/document_parts.h"
#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/screens/master_record_screen.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/field_links.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kBrandPcTable = QStringLiteral("Quenda_新机记录");
// Serves both as the placeholder of the search box and as a text that searchClick refuses to
// search for.
const QString kBrandPcSearchHint = QStringLiteral("请输入查询内容");

// The register's rows with the names the grid and the prints show.
const QString kBrandPcSelect = QStringLiteral(
    "select m.*,c.名称 as 客户名称,p.品名 as 商品名称,e1.名字 as 销售员工,e2.名字 as 调试员工 from Quenda_新机记录 m "
    "left join Quenda_客户资料 c on c.编号=m.客户编号 left join 商品资料 p on p.商品编号=m.销售型号 "
    "left join 雇员资料 e1 on e1.编号=m.销售员 left join 雇员资料 e2 on e2.编号=m.调试员 ");

}  // namespace

// Creates the controls, binds them to Q1 and connects the signals. No records are loaded here;
// FormShow does that when the dialog is first shown.
BrandPcRegisterDialog::BrandPcRegisterDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZNewComfrm"));
    setWindowTitle(QStringLiteral("品牌商品资料库/品牌电脑客户资料库"));
    setModal(true);

    Q1 = named<DataSet>(this, "Q1");
    // The select joins customers, products and employees, so the dataset is told which single
    // table and key its changes belong to.
    Q1->setUpdateTable(kBrandPcTable);
    Q1->setKeyFields(QStringLiteral("编号"));
    Q1->setCounterField(QStringLiteral("编号"));
    m_source = new DataSource(Q1, this);
    // Editing is meant to begin only through b1Click and b2Click, which set m_editState together
    // with the dataset's state.
    m_source->setAutoEdit(false);

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("打印"));
    auto *menu = new QMenu(b5);
    menu->addAction(QStringLiteral("新装电脑软件保修卡"), this, [this] { runGuarded([this] { print(0); }); });
    menu->addAction(QStringLiteral("客户资料登记卡"), this, [this] { runGuarded([this] { print(1); }); });
    menu->addAction(QStringLiteral("购新机所有资料明细"), this, [this] { runGuarded([this] { print(2); }); });
    b5->setMenu(menu);
    b5->setPopupMode(QToolButton::InstantPopup);
    C_design = named<QCheckBox>(bar, "C_design", QStringLiteral("打印格式设计"));
    CB_field = named<QComboBox>(bar, "CB_field");
    CB_field->addItems({QStringLiteral("客户名称或地址"), QStringLiteral("回执单号或序列号"), QStringLiteral("销售商品名称"),
                        QStringLiteral("最近500条记录")});
    // Searches start on 销售商品名称, the third entry.
    CB_field->setCurrentIndex(2);
    E_search = named<QLineEdit>(bar, "E_search");
    E_search->setPlaceholderText(kBrandPcSearchHint);
    b6 = named<QToolButton>(bar, "b6", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{b4, b1, b2, b3, b5, C_design, CB_field, E_search, b6})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    auto *body = new QHBoxLayout;
    g1 = named<DataGrid>(this, "g1");
    g1->setColumns({GridColumn::text(QStringLiteral("销售单号"), 135), GridColumn::text(QStringLiteral("销售日期"), 80),
                    GridColumn::text(QStringLiteral("商品名称"), 150),
                    GridColumn::number(QStringLiteral("销售金额"), QStringLiteral(",0.00"), 80),
                    GridColumn::text(QStringLiteral("客户名称"), 140), GridColumn::text(QStringLiteral("联系人"), 60),
                    GridColumn::text(QStringLiteral("电话"), 110), GridColumn::text(QStringLiteral("地址"), 160)});
    g1->setReadOnly(true);
    g1->setDataSet(Q1);
    body->addWidget(g1, 5);

    auto *panel = named<QWidget>(this, "panel");
    auto *grid = new QGridLayout(panel);
    E_saleNo = named<QLineEdit>(panel, "E_saleNo");
    B_sale = namedButton(panel, "B_sale", QStringLiteral("..."));
    D_date = namedDate(panel, "D_date");
    E_product = namedReadOnly(panel, "E_product");
    B_product = namedButton(panel, "B_product", QStringLiteral("..."));
    E_price = named<QLineEdit>(panel, "E_price");
    CB_customer = named<QComboBox>(panel, "CB_customer");
    B_customer = namedButton(panel, "B_customer", QStringLiteral("..."));
    C_company = named<QCheckBox>(panel, "C_company", QStringLiteral("是否属企事业单位"));
    E_contact = named<QLineEdit>(panel, "E_contact");
    E_phone = named<QLineEdit>(panel, "E_phone");
    E_address = named<QLineEdit>(panel, "E_address");
    E_receipt = named<QLineEdit>(panel, "E_receipt");
    E_serial1 = named<QLineEdit>(panel, "E_serial1");
    E_serial2 = named<QLineEdit>(panel, "E_serial2");
    CB_warranty = named<QComboBox>(panel, "CB_warranty");
    // The empty first entry is what rowChanged selects for a record without a warranty; validate
    // does not let it be saved.
    CB_warranty->addItems({QString(), QStringLiteral("三个月"), QStringLiteral("六个月"), QStringLiteral("一年"),
                           QStringLiteral("二年"), QStringLiteral("三年"), QStringLiteral("无保修")});
    // Only employees at work are offered while a list is down.
    CB_seller = namedWith<PopupFilterCombo>(panel, "CB_seller", [](int all) { DM()->FilterEmployees(all); });
    CB_tech = namedWith<PopupFilterCombo>(panel, "CB_tech", [](int all) { DM()->FilterEmployees(all); });
    E_note = named<QLineEdit>(panel, "E_note");
    for (QPushButton *b : {B_sale, B_product, B_customer})
        b->setFixedWidth(32);
    L_picture = named<QLabel>(panel, "L_picture");
    L_picture->setFixedSize(160, 120);
    L_picture->setAlignment(Qt::AlignCenter);
    L_picture->setFrameShape(QFrame::StyledPanel);
    layOutForm(grid, panel,
               {{{QStringLiteral("销售单号:"), E_saleNo, B_sale}},
                {{QStringLiteral("销售日期:"), D_date}},
                {{QStringLiteral("商品名称:"), E_product, B_product}},
                {{QStringLiteral("销售价格:"), E_price}},
                {{QStringLiteral("客户名称:"), CB_customer, B_customer}},
                {{QString(), C_company}},
                {{QStringLiteral("联 系 人:"), E_contact}},
                {{QStringLiteral("联系电话:"), E_phone}},
                {{QStringLiteral("联系地址:"), E_address}},
                {{QStringLiteral("回执单号:"), E_receipt}},
                {{QStringLiteral("序列号1:"), E_serial1}},
                {{QStringLiteral("序列号2:"), E_serial2}},
                {{QStringLiteral("保修:"), CB_warranty}},
                {{QStringLiteral("销售员工:"), CB_seller}},
                {{QStringLiteral("调试员工:"), CB_tech}},
                {{QStringLiteral("备注Note:"), E_note}}});
    // The form above has sixteen rows, 0 to 15, so the picture takes row 16 and row 17 absorbs the
    // spare height. Adding a form row means moving both numbers.
    grid->addWidget(L_picture, 16, 1, Qt::AlignLeft);
    grid->setRowStretch(17, 1);
    body->addWidget(panel, 3);
    root->addLayout(body, 1);

    bindLineEdit(m_source, E_saleNo, QStringLiteral("销售单号"));
    bindDateEdit(m_source, D_date, QStringLiteral("销售日期"));
    bindLineEdit(m_source, E_price, QStringLiteral("销售金额"));
    bindCheckBox(m_source, C_company, QStringLiteral("公司企业"), true);
    bindLineEdit(m_source, E_contact, QStringLiteral("联系人"));
    bindLineEdit(m_source, E_phone, QStringLiteral("电话"));
    bindLineEdit(m_source, E_address, QStringLiteral("地址"));
    bindLineEdit(m_source, E_receipt, QStringLiteral("回执单号"));
    bindLineEdit(m_source, E_serial1, QStringLiteral("序号1"));
    bindLineEdit(m_source, E_serial2, QStringLiteral("序号2"));
    bindLineEdit(m_source, E_note, QStringLiteral("备注"));
    // These three combos take their choices from the data module and stay unbound when there is
    // none.
    if (DM()) {
        DM()->BindKeyedCombo(m_source, CB_customer, QStringLiteral("客户编号"), DM()->customerList());
        bindLookupCombo(m_source, CB_seller, QStringLiteral("销售员"), DM()->Q_Employee, QStringLiteral("编号"),
                        QStringLiteral("名字"));
        bindLookupCombo(m_source, CB_tech, QStringLiteral("调试员"), DM()->Q_Employee, QStringLiteral("编号"),
                        QStringLiteral("名字"));
    }
    connect(m_source, &DataSource::errorOccurred, this, [](const QString &m) { showPromptBox(m); });
    // The warranty is written to the row by hand, only during an edit and only when it differs.
    // The comparison also ends the cycle in which setValue raises fieldChanged and rowChanged
    // looks at the combo again.
    connect(CB_warranty, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (m_editState != 0 && Q1->isOpen() && Q1->value(QStringLiteral("保修")).toString() != t)
            Q1->setValue(QStringLiteral("保修"), t);
    });
    connect(Q1, &DataSet::afterScroll, this, [this] { rowChanged(); });
    // A field change within the same row must refresh the panel too, for instance when a lookup
    // sets another product.
    connect(Q1, &DataSet::fieldChanged, this, [this] { rowChanged(); });

    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(b4, &QToolButton::clicked, this, &QDialog::close);
    connect(b6, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(E_search, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(C_design, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(C_design); });
    connect(B_sale, &QPushButton::clicked, this, [this] { runGuarded([this] { lookup(40); }); });
    connect(B_customer, &QPushButton::clicked, this, [this] { runGuarded([this] { lookup(70); }); });
    connect(B_product, &QPushButton::clicked, this, [this] { runGuarded([this] { lookup(69); }); });
    setEditing(0);
    resize(1240, 700);
}

// Cuts the children's connections to this dialog while it is still whole. The children are deleted
// later, by the base class destructor, and a signal sent then would run a lambda on members that
// no longer exist.
BrandPcRegisterDialog::~BrandPcRegisterDialog()
{
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

// Runs FormShow on the first show only; hiding the dialog and showing it again keeps the list and
// the current row.
void BrandPcRegisterDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

// Opens the employee list, from which the seller and technician combos take their names, before
// the records that refer to it. The first list holds the latest 100 records.
void BrandPcRegisterDialog::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    LoginDialog::LoadTexture(findChild<QWidget *>(QStringLiteral("panel")));
    DM()->EnsureOpen(DM()->Q_Employee);
    openList(QString(), {}, 100);
    setEditing(0);
}

// Builds and runs the register query. Values in params are bound by position as t0, t1 and so on,
// so the condition must use those names. A limit of 0 means no limit. The shop condition is
// appended with "and", so a condition with a top-level "or" needs its own brackets, or rows of
// other shops would slip in.
void BrandPcRegisterDialog::openList(const QString &where, const QVariantList &params, int limit)
{
    // The dummy condition 1=1 lets the shop condition follow even when there is no filter. For
    // shop 3 with limit 100, the text ends in: where 1=1 and m.shopid=:shop order by m.编号 desc
    // limit 100. A gShopId of 0 or less lists all shops.
    QString sql = kBrandPcSelect + (where.isEmpty() ? QStringLiteral("where 1=1 ") : QStringLiteral("where ") + where) +
                  (session().gShopId > 0 ? QStringLiteral(" and m.shopid=:shop") : QString()) +
                  QStringLiteral(" order by m.编号 desc");
    if (limit > 0)
        sql += QStringLiteral(" limit ") + QString::number(limit);
    DbParamList p;
    for (int i = 0; i < params.size(); ++i)
        p.append({QStringLiteral("t%1").arg(i), params[i]});
    if (session().gShopId > 0)
        p.append({QStringLiteral("shop"), session().gShopId});
    DM()->OpenSQL(Q1, sql, p);
    rowChanged();
}

// Records the state and adapts the controls to it. It does not touch the dataset: callers append,
// edit, post or cancel on their own. During an edit b1 and b2 turn into save and cancel, while
// search, delete and print are disabled.
void BrandPcRegisterDialog::setEditing(int state)
{
    m_editState = state;
    const bool editing = state != 0;
    for (QLineEdit *e : {E_saleNo, E_price, E_contact, E_phone, E_address, E_receipt, E_serial1, E_serial2, E_note})
        e->setReadOnly(!editing);
    for (QWidget *w : std::initializer_list<QWidget *>{D_date, CB_customer, CB_warranty, CB_seller, CB_tech, B_sale,
                                                       B_customer, B_product})
        w->setEnabled(editing);
    E_search->setEnabled(!editing);
    b6->setEnabled(!editing);
    g1->setEnabled(state != 2);
    b1->setText(editing ? QStringLiteral("确定") : QStringLiteral("新增"));
    b2->setText(editing ? QStringLiteral("取消") : QStringLiteral("修改"));
    b3->setEnabled(!editing);
    b5->setEnabled(!editing);
}

// Fills the controls that have no binding from the current row, or clears them when there is none.
// It runs on scrolls and on field changes, so it may be called many times during one edit.
void BrandPcRegisterDialog::rowChanged()
{
    const bool has = Q1->isOpen() && !Q1->isEmpty();
    const int product = has ? Q1->value(QStringLiteral("销售型号")).toInt() : 0;
    // The name is read by product number instead of from the joined 商品名称, which still holds the
    // value of the last select after a lookup has changed 销售型号.
    E_product->setText(product == 0 ? QString()
                                    : DM()->main()
                                          .scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"),
                                                  {{QStringLiteral("a"), product}})
                                          .toString());
    const QString warranty = has ? Q1->value(QStringLiteral("保修")).toString() : QString();
    if (CB_warranty->currentText() != warranty) {
        // Without the blocker, showing the row's warranty would trigger the handler that writes
        // the combo's text into the row.
        const QSignalBlocker block(CB_warranty);
        // findText returns -1 for a text that is not in the list; qMax turns that into 0, the
        // empty entry.
        CB_warranty->setCurrentIndex(qMax(0, CB_warranty->findText(warranty)));
    }
    // The picture is fetched again only when the product differs from the one shown, which spares
    // a database read on each keystroke or scroll within the same product.
    if (product != m_pictureOf) {
        m_pictureOf = product;
        showPicture();
    }
}

// Shows the picture of product m_pictureOf. The label is cleared first, so a missing product, a
// missing picture or unreadable image data leaves it empty.
void BrandPcRegisterDialog::showPicture()
{
    L_picture->clear();
    if (m_pictureOf <= 0)
        return;
    // Pictures are keyed by a category and a number kept as text, hence the conversion of the
    // product number.
    const QVariant pic = DM()->main().scalar(
        QStringLiteral("select pic from 图片库 where 类别=:a and 图片编号=:b"),
        {{QStringLiteral("a"), QStringLiteral("商品")}, {QStringLiteral("b"), QString::number(m_pictureOf)}});
    QByteArray bytes = pic.toByteArray();
    // Stored data may carry bytes ahead of the JPEG: a start of 8 drops the first 8 bytes. A start
    // of 0 or a negative result leaves the data as it is, so other image formats can still be
    // tried.
    const int start = MainWindow::FindJpegStart(bytes);
    if (start > 0)
        bytes = bytes.mid(start);
    const QImage image = imageFromBytes(bytes);
    if (!image.isNull())
        L_picture->setPixmap(QPixmap::fromImage(image).scaled(L_picture->size(), Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation));
}

// Opens the lookup of the given kind with this dialog as its target, then refreshes the unbound
// controls from what was chosen. It does nothing while browsing, when there is no row open for
// change.
void BrandPcRegisterDialog::lookup(int kind)
{
    if (m_editState == 0)
        return;
    FormLookupTarget target(this);
    ShowLookup(kind, target);
    rowChanged();
}

// Starts a new record when browsing; otherwise checks, confirms and saves the one being edited. If
// the checks fail or the user declines, the edit simply goes on.
void BrandPcRegisterDialog::b1Click()
{
    Session &s = session();
    if (m_editState == 0) {
        s.gFormMode = 0;
        Q1->append();
        // A session without a shop of its own files the record under shop 1.
        Q1->setValue(QStringLiteral("shopid"), s.gShopId > 0 ? s.gShopId : 1);
        setEditing(1);
        E_saleNo->setFocus();
        return;
    }
    // Moves the contents of the bound controls into Q1. validate reads most values from there, so
    // this has to come first.
    m_source->updateRecord();
    if (!validate())
        return;
    if (MainWindow::AskDeclined(QStringLiteral("是否保存 ") + E_product->text() + QStringLiteral(" 的商品录入记录？")))
        return;
    const bool adding = m_editState == 1;
    // What the user typed, to put back when the save fails.
    QVariantMap typed;
    for (const QString &f : Q1->fieldNames())
        typed.insert(f, Q1->value(f));
    try {
        // The row and its log entry are committed together. An exception in either one skips the
        // commit, so neither is kept alone.
        Transaction t(DM()->main());
        Q1->post();
        MainWindow::LogOperation((adding ? QStringLiteral("品牌资料库新增-NO:") : QStringLiteral("品牌资料库修改-NO:")) +
                                 QString::number(Q1->value(QStringLiteral("编号")).toInt()));
        t.commit();
    } catch (const std::exception &e) {
        showPromptBox(QStringLiteral("品牌商品资料没有保存:") + errorMessage(e));
        // If post itself failed, the dataset is still in edit or insert state with the user's
        // values, and nothing needs restoring. Browse means that post succeeded and a later step
        // failed.
        if (Q1->state() == DataSet::Browse) {
            // The row reached the dataset but the transaction went back:
            // show what the database holds and the user's input again.
            Q1->refresh();
            if (adding) {
                Q1->append();
            } else {
                Q1->locate(QStringLiteral("编号"), typed.value(QStringLiteral("编号")));
                Q1->edit();
            }
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                if (it.key() != QStringLiteral("编号"))
                    Q1->setValue(it.key(), it.value());
        }
        return;
    }
    // The id is read before the refresh, which reloads the rows, and is then used to return to the
    // saved record.
    const int id = Q1->value(QStringLiteral("编号")).toInt();
    s.gFormMode = 1;
    setEditing(0);
    Q1->refresh();
    Q1->locate(QStringLiteral("编号"), id);
    g1->setFocus();
}

// Checks the required fields and returns whether saving may go on. Each entry gives either a line
// edit or a condition that is true when the value is missing, with its message; the conditions
// also name the control concerned. An amount of 0.00 is refused just like an empty one.
bool BrandPcRegisterDialog::validate()
{
    auto say = [](const QString &m) { MainWindow::ShowInfo(m); };
    const QString price = Q1->value(QStringLiteral("销售金额")).toString();
    const Money amount = Money::fromVariant(Q1->value(QStringLiteral("销售金额")));
    return passRequired({{E_saleNo, "请输入录入商品的销售单号!"},
                         {Q1->value(QStringLiteral("客户编号")).toInt() == 0, "客户名称不能为零,请重新输入!", CB_customer},
                         {E_contact, "联系人不能为空,请重新输入!"},
                         {Q1->value(QStringLiteral("销售员")).toInt() == 0, "销售人员不能为空,请重新输入!", CB_seller},
                         {Q1->value(QStringLiteral("调试员")).toInt() == 0, "调试人员不能为空,请重新输入!", CB_tech},
                         {Q1->value(QStringLiteral("销售型号")).toInt() == 0, "录入商品不能为空,请重新输入!", B_product},
                         {CB_warranty->currentText().isEmpty(), "保修期限不能为空,请重新输入!", CB_warranty},
                         {Q1->value(QStringLiteral("销售日期")).isNull() ||
                              Q1->value(QStringLiteral("销售日期")).toString().isEmpty(),
                          "销售日期不能为空,请重新输入!", D_date},
                         {amount.isZero() || price.isEmpty(), "销售金额不能为空,请重新输入!", E_price}},
                        say);
}

// Starts changing the current row when browsing; during an edit it cancels instead. A row that
// CheckOtherBranch objects to is not opened for editing.
void BrandPcRegisterDialog::b2Click()
{
    Session &s = session();
    if (m_editState == 0) {
        if (MainWindow::CheckEmpty(Q1) || Q1->isEmpty())
            return;
        if (DM()->CheckOtherBranch(Q1))
            return;
        s.gFormMode = 0;
        Q1->edit();
        setEditing(2);
        E_saleNo->setFocus();
        return;
    }
    s.gFormMode = 1;
    Q1->cancel();
    setEditing(0);
    // Cancelling restores the dataset's values, but product name, warranty and picture have no
    // binding and must be filled again.
    rowChanged();
}

// Deletes the current record after a confirmation, by a direct statement instead of through the
// dataset; Q1 therefore has to be refreshed afterwards to drop the row.
void BrandPcRegisterDialog::b3Click()
{
    if (m_editState != 0 || !Q1->isOpen() || Q1->isEmpty()) {
        MainWindow::CheckEmpty(Q1);
        return;
    }
    if (DM()->CheckOtherBranch(Q1))
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    const int id = Q1->value(QStringLiteral("编号")).toInt();
    try {
        // The log entry and the deletion stand or fall together. Only DbError is handled here;
        // other exceptions pass on to the runGuarded call around the click.
        Transaction t(DM()->main());
        MainWindow::LogOperation(QStringLiteral("品牌资料库删除-NO:") + QString::number(id));
        DM()->main().exec(QStringLiteral("delete from Quenda_新机记录 where 编号=:a"), {{QStringLiteral("a"), id}});
        t.commit();
    } catch (const DbError &e) {
        showPromptBox(QStringLiteral("品牌商品资料没有删除:") + errorMessage(e));
        return;
    }
    Q1->refresh();
    rowChanged();
    MainWindow::ShowDeleted();
}

// Searches by the field chosen in CB_field. During an edit it is refused, because opening another
// list would replace the dataset that holds the unsaved row.
void BrandPcRegisterDialog::searchClick()
{
    if (m_editState != 0) {
        MainWindow::ShowSaveFirst();
        E_search->clear();
        return;
    }
    const QString text = E_search->text().trimmed();
    if (text.isEmpty())
        return;
    if (text == kBrandPcSearchHint) {
        E_search->setFocus();
        return;
    }
    const QString field = CB_field->currentText();
    // The pattern goes with the escape '!' clause in the conditions below; the two must be changed
    // together.
    const QString like = containsPattern(text);
    // This choice ignores the search text and lists the latest 500 records.
    if (field == QStringLiteral("最近500条记录")) {
        openList(QString(), {}, 500);
        return;
    }
    // The searches pass limit 0, so every match is listed. Where :t0 occurs several times, the one
    // bound value serves them all; the receipt condition is bracketed because openList may append
    // the shop condition.
    if (field == QStringLiteral("销售商品名称"))
        openList(QStringLiteral("m.销售型号 in (select 商品编号 from 商品资料 where 品名 like :t0 escape '!')"), {like}, 0);
    else if (field == QStringLiteral("回执单号或序列号"))
        openList(QStringLiteral("(m.回执单号 like :t0 escape '!' or m.序号1 like :t0 escape '!' or m.序号2 like :t0 escape '!')"),
                 {like}, 0);
    else
        openList(QStringLiteral("m.客户编号 in (select 编号 from Quenda_客户资料 where 名称 like :t0 escape '!' or 地址 like "
                                ":t0 escape '!')"),
                 {like}, 0);
}

// Prints the rows of Q1 with one of three templates, or opens its design when C_design is ticked.
// It needs a record and the main window.
void BrandPcRegisterDialog::print(int kind)
{
    if (MainWindow::CheckEmpty(Q1) || !Mainfrm())
        return;
    static const char *const kNames[] = {"新装电脑保修卡", "新装电脑登记资料", "新装电脑明细资料"};
    // The kind is clamped to the three names: 0 to 2 pick their own, and a 5 would pick the last.
    // The template sees the dataset under the name 新购机资料.
    Mainfrm()->printTemplate(QString::fromUtf8(kNames[qBound(0, kind, 2)]), {{Q1, QStringLiteral("新购机资料")}},
                             {{QStringLiteral("单据标题"), session().gCompanyName}}, C_design->isChecked());
}

// Returns true, after telling the user, when an unsaved edit must keep the dialog open. Both ways
// out ask it: closeEvent and reject.
bool BrandPcRegisterDialog::refuseClose()
{
    if (m_editState == 0)
        return false;
    MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-新购机管理!"));
    return true;
}

void BrandPcRegisterDialog::closeEvent(QCloseEvent *e)
{
    if (refuseClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches a QDialog through reject and not through closeEvent, so the same check is needed
// here.
void BrandPcRegisterDialog::reject()
{
    if (refuseClose())
        return;
    QDialog::reject();
}

}  // namespace tavk

#include "moc_brand_pc_register_dialog.cpp"
