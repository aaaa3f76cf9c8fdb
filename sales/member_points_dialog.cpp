/*
 * Runs the four pages of the points desk: redeeming points for gifts, changing points by hand, the
 * gift catalogue and the members' birthdays. Each page has its own DataSet, Q1 to Q4, reloaded
 * when its tab is chosen. The first two pages look a card up, keep the customer's 编号 in a member
 * field and hand a filled request to MemberPointsBook, which makes the final decision. The other
 * two edit their tables here, with one pair of buttons that serves as new and modify while
 * browsing and as save and cancel while editing. Their mode also goes into the session's
 * gFormMode, which the whole program shares.
 */
#include "sales/member_points_dialog.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/services/data_module.h"
#include "core/services/member_points.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/guarded_application.h"
#include "platform/number_format.h"
#include "sales/member_points_book.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Shows points without decimals.
QString memberPointsText(const QVariant &v) { return formatNumber(Money::fromVariant(v), QStringLiteral("0")); }

// Reads a box as whole points. Empty or unreadable text gives 0, which the callers refuse as "no
// points entered".
int memberPointsBoxInt(const QLineEdit *box)
{
    const std::optional<Money> m = parseAmount(box->text());
    // raw() counts ten-thousandths, so after rounding the division is exact: "12.4" becomes 12,
    // raw 120000, result 12.
    return m ? int(m->rounded(0).raw() / 10000) : 0;
}

}  // namespace

MemberPointsDialog::MemberPointsDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("ZCusPZfrm"));
    setWindowTitle(QStringLiteral("会员/积分管理"));
    // The dialog deletes itself on closing, so it must be created with new and not be used after
    // it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    pages = named<QTabWidget>(this, "pages");
    pages->addTab(redemptionPage(), QStringLiteral("会员积分换领"));
    pages->addTab(changePage(), QStringLiteral("会员积分变动"));
    pages->addTab(giftPage(), QStringLiteral("积分活动商品设置"));
    pages->addTab(birthdayPage(), QStringLiteral("会员生日提醒设置"));
    auto *top = new QVBoxLayout(this);
    top->addWidget(pages);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged. The page numbers follow the order of the addTab calls above; a tab put in
    // between shifts them.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            openRedemptions();
        else if (page == 1)
            openChanges();
        else if (page == 2)
            openGifts();
        else
            openBirthdays();
    });
}

// Builds the redemption page. The card goes into e1, and the read-only boxes show what the card
// and gift lookups found. Q1 has no update table, since new rows come from MemberPointsBook and
// the grid just lists them.
QWidget *MemberPointsDialog::redemptionPage()
{
    auto *page = new QWidget(this);
    e1 = named<QLineEdit>(page, "e1");
    auto *enter = namedButton(page, "r_enter", QStringLiteral("输入"));
    e3 = namedReadOnly(page, "e3");
    e6 = namedReadOnly(page, "e6");
    e2 = namedReadOnly(page, "e2");
    auto *choose = namedButton(page, "r_choose", QStringLiteral("选择"));
    e5 = namedReadOnly(page, "e5");
    e4 = named<QLineEdit>(page, "e4");
    l_warehouse = named<QLabel>(page, "l_warehouse");
    auto *redeem = namedButton(page, "r_redeem", QStringLiteral("换领"));
    auto *print = namedButton(page, "r_print", QStringLiteral("打印客户换领回执"));
    auto *form = new QGridLayout;
    layOutForm(form, page,
               {{{QStringLiteral("VIP 号码:"), e1, enter}, {QStringLiteral("客户名称:"), e3}},
                {{QStringLiteral("尚有积分:"), e6}, {QStringLiteral("换领仓库:"), l_warehouse}},
                {{QStringLiteral("换领商品:"), e2, choose}, {QStringLiteral("需要积分:"), e5}},
                {{QStringLiteral("换领数量:"), e4, redeem, 1, print}}});
    Q1 = new DataSet(this);
    Q1->setObjectName(QStringLiteral("Q1"));
    g1 = named<DataGrid>(page, "g1");
    g1->setDataSet(Q1);
    g1->setColumns({GridColumn::text(QStringLiteral("单号"), 60), GridColumn::text(QStringLiteral("输入日期"), QStringLiteral("换领日期"), 100),
                    GridColumn::text(QStringLiteral("VIP号"), 80), GridColumn::text(QStringLiteral("客户名称"), 150),
                    GridColumn::text(QStringLiteral("礼品名称"), 150),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 60, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("积分"), QStringLiteral("0"), 70, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("经办人"), 80)});
    g1->setReadOnly(true);
    auto *box = new QVBoxLayout(page);
    box->addLayout(form);
    box->addWidget(g1, 1);
    connect(enter, &QPushButton::clicked, this, &MemberPointsDialog::redeemCardEnter);
    connect(e1, &QLineEdit::returnPressed, this, &MemberPointsDialog::redeemCardEnter);
    connect(choose, &QPushButton::clicked, this, &MemberPointsDialog::giftLookup);
    connect(redeem, &QPushButton::clicked, this, &MemberPointsDialog::redeemClick);
    connect(print, &QPushButton::clicked, this, &MemberPointsDialog::printRedemptions);
    // Refuses a quantity while no gift with points is chosen. textEdited fires for the operator's
    // typing but not for setText, so putting "0" back doesn't call this again. Unreadable text
    // counts as zero and passes here; redeemClick refuses it later.
    connect(e4, &QLineEdit::textEdited, this, [this](const QString &text) {
        const Money qty = parseAmount(text).value_or(Money());
        if (!qty.isZero() && gGiftPoints == 0) {
            MainWindow::ShowInfo(QStringLiteral("请先选择换领商品,然后再输入数量~!"));
            e4->setText(QStringLiteral("0"));
            e2->setFocus();
        }
    });
    return page;
}

// Builds the page for manual changes. As on the redemption page, the card is looked up first and
// the grid is a plain list that changeClick reloads.
QWidget *MemberPointsDialog::changePage()
{
    auto *page = new QWidget(this);
    v1 = named<QLineEdit>(page, "v1");
    auto *enter = namedButton(page, "c_enter", QStringLiteral("输入"));
    v2 = namedReadOnly(page, "v2");
    v3 = namedReadOnly(page, "v3");
    v4 = named<QComboBox>(page, "v4");
    // The empty first entry makes the operator choose a direction: changeClick refuses it. The two
    // other texts must stay as they are, since MemberPointsBook::change compares them literally.
    v4->addItems({QString(), QStringLiteral("增加"), QStringLiteral("减少")});
    v5 = named<QLineEdit>(page, "v5");
    v5->setMaxLength(30);
    v6 = named<QLineEdit>(page, "v6");
    auto *record = namedButton(page, "c_record", QStringLiteral("录入"));
    auto *form = new QGridLayout;
    layOutForm(form, page,
               {{{QStringLiteral("VIP 号码:"), v1, enter}, {QStringLiteral("客户名称:"), v2}},
                {{QStringLiteral("尚有积分:"), v3}, {QStringLiteral("变动类型:"), v4}},
                {{QStringLiteral("变动说明:"), v5}, {QStringLiteral("变动积分:"), v6, record}}});
    Q2 = new DataSet(this);
    Q2->setObjectName(QStringLiteral("Q2"));
    g2 = named<DataGrid>(page, "g2");
    g2->setDataSet(Q2);
    g2->setColumns({GridColumn::text(QStringLiteral("编号"), QStringLiteral("单号"), 60),
                    GridColumn::text(QStringLiteral("VIP"), QStringLiteral("VIP号"), 80),
                    GridColumn::text(QStringLiteral("日期"), 100), GridColumn::text(QStringLiteral("变动客户"), 150),
                    GridColumn::text(QStringLiteral("类型"), QStringLiteral("变动类型"), 70),
                    GridColumn::number(QStringLiteral("积分"), QStringLiteral("0"), 70, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("说明"), 180), GridColumn::text(QStringLiteral("经办人员"), 80)});
    g2->setReadOnly(true);
    auto *box = new QVBoxLayout(page);
    box->addLayout(form);
    box->addWidget(g2, 1);
    connect(enter, &QPushButton::clicked, this, &MemberPointsDialog::changeCardEnter);
    connect(v1, &QLineEdit::returnPressed, this, &MemberPointsDialog::changeCardEnter);
    connect(record, &QPushButton::clicked, this, &MemberPointsDialog::changeClick);
    return page;
}

// Builds the gift catalogue page. The boxes mirror the current row of Q3 while browsing and hold
// the operator's input while editing; giftEditState tells which.
QWidget *MemberPointsDialog::giftPage()
{
    auto *page = new QWidget(this);
    gAdd = namedButton(page, "g_add", QStringLiteral("新增"));
    gModify = namedButton(page, "g_modify", QStringLiteral("修改"));
    gDelete = namedButton(page, "g_delete", QStringLiteral("删除"));
    auto *quit = namedButton(page, "g_quit", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {gAdd, gModify, gDelete, quit})
        bar->addWidget(b);
    bar->addStretch();
    a1 = namedReadOnly(page, "a1");
    auto *find = namedButton(page, "g_find", QStringLiteral("查找"));
    a2 = namedReadOnly(page, "a2");
    a3 = named<QLineEdit>(page, "a3");
    a4 = named<QLineEdit>(page, "a4");
    a5 = named<QCheckBox>(page, "a5", QStringLiteral("停用"));
    // Shows the row's 停用 mark only; giftSave doesn't write it.
    a5->setEnabled(false);
    auto *form = new QGridLayout;
    layOutForm(form, page,
               {{{QStringLiteral("换领商品:"), a1, find}, {QStringLiteral("单位:"), a2}},
                {{QStringLiteral("换领数量:"), a3}, {QStringLiteral("需要积分:"), a4, a5}}});
    Q3 = new DataSet(this);
    Q3->setObjectName(QStringLiteral("Q3"));
    // Tells Q3 where post() and remove() write, with 行号 as the key. New gifts don't pass through
    // Q3; giftSave inserts them with its own statement.
    Q3->setUpdateTable(QStringLiteral("POS积分活动表"));
    Q3->setKeyFields(QStringLiteral("行号"));
    Q3->setCounterField(QStringLiteral("行号"));
    g3 = named<DataGrid>(page, "g3");
    g3->setDataSet(Q3);
    g3->setColumns({GridColumn::checkBox(QStringLiteral("停用"), 40, -1), GridColumn::text(QStringLiteral("编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("品名"), 180), GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 60),
                    GridColumn::text(QStringLiteral("单位"), 50), GridColumn::number(QStringLiteral("积分"), QStringLiteral("0"), 70)});
    g3->setReadOnly(true);
    auto *box = new QVBoxLayout(page);
    box->addLayout(bar);
    box->addLayout(form);
    box->addWidget(g3, 1);
    // One button, two jobs: in state 0 it starts a new gift, in state 1 or 2 it saves. The modify
    // button below turns into cancel in the same way.
    connect(gAdd, &QPushButton::clicked, this, [this] { giftEditState == 0 ? giftNew() : giftSave(); });
    connect(gModify, &QPushButton::clicked, this, [this] { giftEditState == 0 ? giftModify() : giftCancel(); });
    connect(gDelete, &QPushButton::clicked, this, &MemberPointsDialog::giftDelete);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    connect(find, &QPushButton::clicked, this, &MemberPointsDialog::giftProductLookup);
    // Both signals are needed: scrolling moves to another row, while opening replaces the whole
    // list.
    connect(Q3, &DataSet::afterScroll, this, &MemberPointsDialog::giftRowShown);
    connect(Q3, &DataSet::afterOpen, this, &MemberPointsDialog::giftRowShown);
    return page;
}

// Builds the birthday page. Unlike the gifts, new rows here are appended to Q4 itself, so Q4's
// state shows whether an edit is under way. Month, day and reminder stay in their combo boxes
// until birthdaySave copies them into the row.
QWidget *MemberPointsDialog::birthdayPage()
{
    auto *page = new QWidget(this);
    bAdd = namedButton(page, "b_add", QStringLiteral("新增"));
    bModify = namedButton(page, "b_modify", QStringLiteral("修改"));
    bDelete = namedButton(page, "b_delete", QStringLiteral("删除"));
    auto *quit = namedButton(page, "b_quit", QStringLiteral("退出"));
    auto *search = namedButton(page, "b_search", QStringLiteral("查询"));
    bSearch = named<QLineEdit>(page, "bSearch");
    bSearchKind = named<QComboBox>(page, "bSearchKind");
    // The order matters: the code tests the index, 0 for name, 1 for card and 2 for birth month.
    bSearchKind->addItems({QStringLiteral("按会员名称查询"), QStringLiteral("按会员VIP卡号"), QStringLiteral("按会员生日月份")});
    bSearchMonth = named<QComboBox>(page, "bSearchMonth");
    bMonth = named<QComboBox>(page, "bMonth");
    bDay = named<QComboBox>(page, "bDay");
    // The blank entries stand for "not chosen yet", which birthdaySave refuses. The search month
    // has none, as a month is needed there.
    bMonth->addItem(QString());
    bDay->addItem(QString());
    // Months and days are two-digit text such as "03". The same form is stored and searched for,
    // so a plain comparison in the query finds them.
    for (int m = 1; m <= 12; ++m) {
        bMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
        bSearchMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    }
    for (int d = 1; d <= 31; ++d)
        bDay->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    bSearchMonth->setVisible(false);
    bRemind = named<QComboBox>(page, "bRemind");
    bRemind->addItems({QStringLiteral("是"), QStringLiteral("否")});
    bName = namedReadOnly(page, "bName");
    bChoose = namedButton(page, "b_choose", QStringLiteral("选择"));
    bCard = namedReadOnly(page, "bCard");
    bPoints = namedReadOnly(page, "bPoints");
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{bAdd, bModify, bDelete, quit, search, bSearch, bSearchMonth, bSearchKind})
        bar->addWidget(w);
    bar->addStretch();
    auto *form = new QGridLayout;
    layOutForm(form, page,
               {{{QStringLiteral("会员名称:"), bName, bChoose}, {QStringLiteral("VIP 号码:"), bCard}},
                {{QStringLiteral("生日月份:"), bMonth}, {QStringLiteral("生日日子:"), bDay}},
                {{QStringLiteral("生日提示:"), bRemind}, {QStringLiteral("尚有积分:"), bPoints}}});
    Q4 = new DataSet(this);
    Q4->setObjectName(QStringLiteral("Q4"));
    // The list joins the customer table, but only 会员资料 is written. Its key 编号 is the customer's
    // own number, which allows one birthday row per customer.
    Q4->setUpdateTable(QStringLiteral("会员资料"));
    Q4->setKeyFields(QStringLiteral("编号"));
    g4 = named<DataGrid>(page, "g4");
    g4->setDataSet(Q4);
    g4->setColumns({GridColumn::text(QStringLiteral("名称"), QStringLiteral("会员名称"), 150),
                    GridColumn::text(QStringLiteral("生日日期"), 70), GridColumn::text(QStringLiteral("提示"), 40),
                    GridColumn::text(QStringLiteral("联系人"), 80), GridColumn::text(QStringLiteral("电话"), 110),
                    GridColumn::text(QStringLiteral("地址"), 200)});
    g4->setReadOnly(true);
    auto *box = new QVBoxLayout(page);
    box->addLayout(bar);
    box->addLayout(form);
    box->addWidget(g4, 1);
    // The caption decides what a click does, so it must read 新增 while browsing and something else
    // while editing. The same holds for 修改 on the button below.
    connect(bAdd, &QPushButton::clicked, this, [this] { bAdd->text() == QStringLiteral("新增") ? birthdayNew() : birthdaySave(); });
    connect(bModify, &QPushButton::clicked, this,
            [this] { bModify->text() == QStringLiteral("修改") ? birthdayModify() : birthdayCancel(); });
    connect(bDelete, &QPushButton::clicked, this, &MemberPointsDialog::birthdayDelete);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    connect(search, &QPushButton::clicked, this, &MemberPointsDialog::birthdaySearch);
    connect(bSearch, &QLineEdit::returnPressed, this, &MemberPointsDialog::birthdaySearch);
    // Searches with each typed change, but only by name and not in the 互联网 run mode, where every
    // keystroke would cost a query. Otherwise the operator presses Enter or the search button.
    connect(bSearch, &QLineEdit::textEdited, this, [this] {
        if (bSearchKind->currentIndex() == 0 && session().gRunMode != QStringLiteral("互联网"))
            birthdaySearch();
    });
    // A month is picked from a list instead of typed, so the two search inputs take turns in the
    // bar.
    connect(bSearchKind, &QComboBox::currentIndexChanged, this, [this](int kind) {
        bSearch->setVisible(kind != 2);
        bSearchMonth->setVisible(kind == 2);
    });
    // activated fires when the operator picks an entry, even the one already shown, so the same
    // month can be searched again. The search button does nothing for this kind.
    connect(bSearchMonth, &QComboBox::activated, this, [this] {
        openBirthdays(QStringLiteral(" where m.月=:m"), {{QStringLiteral("m"), bSearchMonth->currentText()}});
    });
    connect(bChoose, &QPushButton::clicked, this, &MemberPointsDialog::birthdayCustomerLookup);
    connect(Q4, &DataSet::afterScroll, this, &MemberPointsDialog::birthdayRowShown);
    connect(Q4, &DataSet::afterOpen, this, &MemberPointsDialog::birthdayRowShown);
    // Joins month and day for the grid, for example "03" and "15" to "03-15". The field exists
    // only in Q4, not in the table.
    connect(Q4, &DataSet::calcFields, this, [this] {
        Q4->setValue(QStringLiteral("生日日期"),
                     Q4->fieldByName(QStringLiteral("月")).asString() + QLatin1Char('-') + Q4->fieldByName(QStringLiteral("日")).asString());
    });
    connect(Q4, &DataSet::fieldChanged, this, [this](const QString &field) {
        // The customer chosen for a new row shows its name and card at once.
        if (field.compare(QStringLiteral("编号"), Qt::CaseInsensitive) == 0)
            birthdayRowShown();
    });
    return page;
}

// Prepares the first page. It is already the current tab, so no currentChanged comes to load its
// list, and that is done here. The changes and birthdays wait until their tabs are chosen.
void MemberPointsDialog::FormShow()
{
    redeemMember = 0;
    gGiftPoints = 0;
    gGiftId = 0;
    openRedemptions();
    openGifts();
    // Stays empty when the default warehouse isn't found; redeemClick takes the empty label as "no
    // warehouse set" and refuses.
    l_warehouse->setText(DM()->main()
                             .scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=:a"),
                                     {{QStringLiteral("a"), session().gDefaultWarehouseId}})
                             .toString());
}

// Lists the latest 500 redemptions, newest first, so one just made is on top. In this table 单位
// holds the customer's number and 编号 the gift's product number. The left joins keep a row in the
// list even when its customer, product or operator is gone.
void MemberPointsDialog::openRedemptions()
{
    Q1->close();
    Q1->setDb(DM()->Connection1);
    Q1->setSql(QStringLiteral(
        "select m.单号,m.输入日期,m.VIP号,c.名称 as 客户名称,p.品名 as 礼品名称,m.数量,m.积分,o.操作员 as 经办人 "
        "from POS积分换领表 m left join Quenda_客户资料 c on c.编号=m.单位 left join 商品资料 p on p.商品编号=m.编号 "
        "left join 操作员 o on o.编号=m.操作员 order by m.单号 desc limit 500"));
    Q1->open();
}

// Lists the manual changes, newest first. Reductions are stored as negative points, so the grid's
// sum gives the net change.
void MemberPointsDialog::openChanges()
{
    Q2->close();
    Q2->setDb(DM()->Connection1);
    Q2->setSql(QStringLiteral(
        "select m.编号,m.VIP,m.日期,c.名称 as 变动客户,m.类型,m.积分,m.说明,o.操作员 as 经办人员 "
        "from POS积分变动表 m left join Quenda_客户资料 c on c.编号=m.客户 left join 操作员 o on o.编号=m.操作员 "
        "order by m.编号 desc"));
    Q2->open();
}

// Lists the gifts by points, lowest first. Opening raises afterOpen, which fills the boxes through
// giftRowShown unless a gift is being edited.
void MemberPointsDialog::openGifts()
{
    Q3->close();
    Q3->setDb(DM()->Connection1);
    Q3->setSql(QStringLiteral("select * from POS积分活动表 order by 积分"));
    Q3->open();
}

// Loads the birthday rows that match where, at most 500 and newest first. The text is appended
// directly to the join, so it must begin with a space and may name m and c; its values travel in
// params.
void MemberPointsDialog::openBirthdays(const QString &where, const DbParamList &params)
{
    Q4->close();
    Q4->setDb(DM()->Connection1);
    // The calculated field is added once, before the first open, and later calls find it there.
    if (Q4->findField(QStringLiteral("生日日期")).isValid() == false)
        Q4->addCalculatedField(QStringLiteral("生日日期"), FieldType::String);
    Q4->setSql(QStringLiteral("select m.*,c.名称,c.联系人,c.电话,c.地址 from 会员资料 m left join Quenda_客户资料 c on "
                              "c.编号=m.编号") +
               where + QStringLiteral(" order by m.编号 desc limit 500"));
    // Values of an earlier search must go first, as the next where may have other parameters or
    // none.
    Q4->clearParams();
    for (const auto &p : params)
        Q4->setParam(p.first, p.second);
    Q4->open();
}

// Looks up a card for both points pages, which pass in their own boxes. Returns the customer's 编号,
// or 0 after telling the operator why not. On success it shows name and points and moves the focus
// to next.
int MemberPointsDialog::cardEnter(QLineEdit *card, QLineEdit *name, QLineEdit *points, QWidget *next)
{
    const QString text = card->text().trimmed();
    if (text.isEmpty() || text == QStringLiteral("0")) {
        MainWindow::ShowInfo(QStringLiteral("请输入会员卡号~!"));
        card->setFocus();
        return 0;
    }
    bool ok = false;
    const int no = text.toInt(&ok);
    DbRows r;
    if (ok)
        r = DM()->main().select(QStringLiteral("select 名称,卡号,积分,编号 from Quenda_客户资料 where 卡号=:a"),
                                {{QStringLiteral("a"), no}});
    // Text that isn't a whole number never reaches the database: r stays empty and gets the same
    // answer as an unknown card.
    if (r.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有此会员VIP卡号,请重新输入~!"));
        card->selectAll();
        card->setFocus();
        return 0;
    }
    name->setText(r.value(0, QStringLiteral("名称")).toString());
    points->setText(memberPointsText(r.value(0, QStringLiteral("积分"))));
    next->setFocus();
    return r.value(0, QStringLiteral("编号")).toInt();
}

// redeemMember takes the customer's 编号, not the card number; redeemClick refuses as long as it is
// 0.
void MemberPointsDialog::redeemCardEnter()
{
    const int member = cardEnter(e1, e3, e6, e2);
    if (member != 0)
        redeemMember = member;
}

// The same lookup for the page of manual changes; the focus goes on to the remark.
void MemberPointsDialog::changeCardEnter()
{
    const int member = cardEnter(v1, v2, v3, v5);
    if (member != 0)
        changeMember = member;
}

// The lookup hands its choice back by name. The points per piece and the gift's number are kept in
// fields, because redeemClick sends them on without reading the boxes.
void MemberPointsDialog::giftLookup()
{
    FormLookupTarget target(this);
    target.onValue([this](const QString &name, const QVariant &value) {
        if (name == QStringLiteral("gGiftPoints"))
            gGiftPoints = value.toInt();
        else if (name == QStringLiteral("gGiftId"))
            gGiftId = value.toInt();
    });
    ShowLookup(47, target);
}

// Checks the input, has MemberPointsBook::redeem make the redemption and resets the page. Whether
// the points suffice is decided there and not from e6, which shows the balance at the time the
// card was entered and may be out of date.
void MemberPointsDialog::redeemClick()
{
    if (!LoginDialog::HasRight(225))
        return;
    if (redeemMember == 0) {
        MainWindow::ShowInfo(QStringLiteral("VIP卡号不能为零,请重新输入~!"));
        return;
    }
    if (l_warehouse->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("换领仓库不能为空,请在系统基本设置设立基本仓库~!"));
        return;
    }
    if (e1->text().trimmed().isEmpty() || e3->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("换领活动客户不能为空,请输入VIP卡号~!"));
        return;
    }
    // Empty or unreadable text becomes zero and is refused together with zero and negative
    // quantities.
    const Money qty = parseAmount(e4->text()).value_or(Money());
    if (qty.isZero() || qty.isNegative()) {
        MainWindow::ShowInfo(QStringLiteral("请输入换领量品数量~!"));
        e4->setFocus();
        return;
    }
    MemberRedemption r;
    r.card = e1->text().trimmed().toInt();
    r.customerId = redeemMember;
    r.giftId = gGiftId;
    r.quantity = qty;
    r.pointsPerPiece = gGiftPoints;
    r.warehouseId = session().gDefaultWarehouseId;
    // MemberPointsRefused is itself a DbError, so its handler must come first; otherwise a plain
    // refusal would be shown as a database failure. After either one the input stays, so the
    // operator can lower the quantity and try again.
    try {
        MemberPointsBook(DM()->main()).redeem(r);
    } catch (const MemberPointsRefused &e) {
        MainWindow::ShowInfo(e.message());
        e4->setFocus();
        return;
    } catch (const DbError &e) {
        showFailure(QStringLiteral("积分换领没有完成："), e);
        return;
    }
    openRedemptions();
    for (QLineEdit *box : {e1, e3, e2, e4, e5, e6})
        box->clear();
    // The fields behind the boxes must be cleared with them. A leftover gGiftPoints would let the
    // next quantity through with no gift shown in e2.
    redeemMember = 0;
    gGiftId = 0;
    gGiftPoints = 0;
    e1->setFocus();
}

// Hands the list as it is loaded in Q1 to the print template. It needs the main window, so without
// one nothing is printed.
void MemberPointsDialog::printRedemptions()
{
    if (MainWindow::CheckEmpty(Q1) || !Mainfrm())
        return;
    Mainfrm()->printTemplate(QStringLiteral("VIP积分换领回执"), {{Q1, QStringLiteral("积分换领明细")}},
                             {{QStringLiteral("单据标题"), QStringLiteral("会员积分换领")}}, false);
}

// Records a manual change through MemberPointsBook::change, which repeats the checks on its own.
// The checks here come first so that the focus can go to the box in question.
void MemberPointsDialog::changeClick()
{
    if (!LoginDialog::HasRight(224))
        return;
    if (changeMember == 0 || v2->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请先选择需要变动积分的客户，请输入VIP号码~！~!"));
        return;
    }
    if (v4->currentText().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("积分变动类型不能为空，请重新选择~!"));
        return;
    }
    // Tests the rounded value, because that is what gets stored: "0.3" would become 0 points and
    // is refused.
    const std::optional<Money> typed = parseAmount(v6->text());
    if (!typed || memberPointsBoxInt(v6) == 0) {
        MainWindow::ShowInfo(QStringLiteral("变动积分不能为零，请输入~!"));
        v6->setFocus();
        return;
    }
    MemberPointsChange c;
    c.card = v1->text().trimmed().toInt();
    c.customerId = changeMember;
    c.kind = v4->currentText();
    c.remark = v5->text();
    // A typed minus doesn't matter, since change() takes the direction from the kind.
    c.points = memberPointsBoxInt(v6);
    try {
        MemberPointsBook(DM()->main()).change(c);
    } catch (const MemberPointsRefused &e) {
        MainWindow::ShowInfo(e.message());
        return;
    } catch (const DbError &e) {
        showFailure(QStringLiteral("积分变动没有完成："), e);
        return;
    }
    // Reload first, then empty the page, so the new row is at the top when the next card is
    // entered.
    openChanges();
    for (QLineEdit *box : {v1, v2, v3, v5, v6})
        box->clear();
    changeMember = 0;
    v1->setFocus();
}

// Switches the gift page between browsing and editing. Turning it off also resets giftEditState;
// turning it on leaves it to the caller to set 1 for a new gift or 2 for a change.
void MemberPointsDialog::setGiftEditing(bool on)
{
    // Set before the call below, which receives the buttons and the grid but no mode.
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(gAdd, gModify, gDelete, g3);
    if (!on)
        giftEditState = 0;
}

// Copies the current gift into the boxes. It does nothing during an edit, so a scroll or reload
// can't overwrite what the operator has typed.
void MemberPointsDialog::giftRowShown()
{
    if (giftEditState != 0 || !Q3->isOpen() || Q3->recordCount() == 0)
        return;
    a1->setText(Q3->fieldByName(QStringLiteral("品名")).asString());
    a2->setText(Q3->fieldByName(QStringLiteral("单位")).asString());
    a3->setText(Q3->fieldByName(QStringLiteral("数量")).asMoney().toPlainString());
    a4->setText(Q3->fieldByName(QStringLiteral("积分")).asString());
    a5->setChecked(Q3->fieldByName(QStringLiteral("停用")).asInt() != 0);
    // Kept along with the boxes, so changing a gift without a new product lookup saves the product
    // it had.
    gGiftProductId = Q3->fieldByName(QStringLiteral("编号")).asInt();
}

// Starts a new gift with empty boxes. Nothing is appended to Q3, so a cancel has no row to take
// back.
void MemberPointsDialog::giftNew()
{
    if (!LoginDialog::HasRight(154))
        return;
    // Set before the buttons and the grid change, so that a scroll signal in between can't refill
    // the boxes or gGiftProductId from the old row.
    giftEditState = 1;
    gGiftProductId = 0;
    setGiftEditing(true);
    giftEditState = 1;
    for (QLineEdit *box : {a1, a2, a3, a4})
        box->clear();
    a5->setChecked(false);
}

// Starts changing the current gift. The boxes already show it, and Q3 itself goes into editing
// only in giftSave.
void MemberPointsDialog::giftModify()
{
    if (!LoginDialog::HasRight(154) || MainWindow::CheckEmpty(Q3))
        return;
    setGiftEditing(true);
    giftEditState = 2;
    a1->setFocus();
}

void MemberPointsDialog::giftCancel()
{
    // Must come before giftRowShown, which does nothing until giftEditState is back at 0. The
    // boxes then show the current row again.
    setGiftEditing(false);
    giftRowShown();
}

// Works only during an edit, as a product chosen while browsing would replace the number of the
// row shown.
void MemberPointsDialog::giftProductLookup()
{
    if (giftEditState == 0)
        return;
    FormLookupTarget target(this);
    target.onValue([this](const QString &name, const QVariant &value) {
        if (name == QStringLiteral("gGiftProductId"))
            gGiftProductId = value.toInt();
    });
    ShowLookup(15, target);
}

// Saves the gift in the boxes, as an insert in state 1 or through Q3 in state 2. Each refusal
// leaves the page in editing with the input as it was.
void MemberPointsDialog::giftSave()
{
    // a2 is read-only and empty for a new gift, so text in it means that a product has been
    // chosen.
    if (a2->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请选择换领商品!"));
        a1->setFocus();
        return;
    }
    const Money qty = parseAmount(a3->text()).value_or(Money());
    if (qty.isZero()) {
        MainWindow::ShowInfo(QStringLiteral("请输入换领商品数量!"));
        return;
    }
    const int points = memberPointsBoxInt(a4);
    if (points == 0) {
        MainWindow::ShowInfo(QStringLiteral("请输入换领商品需要积分额!"));
        return;
    }
    const QString name = a1->text();
    try {
        if (giftEditState == 1) {
            // Asked before the transaction opens, so that none stands open while the operator
            // thinks it over. The change below and the deletions do the same.
            if (MainWindow::AskDeclined(QStringLiteral("确定输入新的积分换领商品？")))
                return;
            Db &db = DM()->main();
            Transaction tr(db);
            MainWindow::LogOperation(QStringLiteral("新增积分商品-") + name);
            db.exec(QStringLiteral("insert into POS积分活动表 (编号,品名,数量,单位,积分) values (:a,:b,:c,:d,:e)"),
                    {{QStringLiteral("a"), gGiftProductId},
                     {QStringLiteral("b"), name},
                     {QStringLiteral("c"), qty.toVariant()},
                     {QStringLiteral("d"), a2->text()},
                     {QStringLiteral("e"), points}});
            tr.commit();
            // Browsing mode comes first: the reload raises afterOpen, and giftRowShown would
            // ignore it during an edit. The reload is needed because the insert went past Q3.
            setGiftEditing(false);
            openGifts();
            return;
        }
        if (MainWindow::AskDeclined(QStringLiteral("确定修改积分换领商品-") + name + QStringLiteral("？")))
            return;
        Db &db = DM()->main();
        Transaction tr(db);
        MainWindow::LogOperation(QStringLiteral("修改积分商品-") + name);
        // Q3 enters editing only here, with all values at hand, and writes the row to POS积分活动表 by
        // its 行号.
        Q3->edit();
        Q3->setValue(QStringLiteral("编号"), gGiftProductId);
        Q3->setValue(QStringLiteral("品名"), name);
        Q3->setValue(QStringLiteral("单位"), a2->text());
        Q3->fieldByName(QStringLiteral("数量")).setMoney(qty);
        Q3->setValue(QStringLiteral("积分"), points);
        Q3->post();
        tr.commit();
        setGiftEditing(false);
    } catch (const DbError &e) {
        // Takes back a half-done change in Q3. giftEditState stays as it is, so the boxes keep the
        // input and the same button can save again.
        if (Q3->state() != DataSet::Browse)
            Q3->cancel();
        showFailure(QStringLiteral("积分换领商品没有保存："), e);
    }
}

// Deletes the current gift after a question. The name is read beforehand, because afterwards Q3 no
// longer stands on that row.
void MemberPointsDialog::giftDelete()
{
    if (!LoginDialog::HasRight(154) || MainWindow::CheckEmpty(Q3))
        return;
    const QString name = Q3->fieldByName(QStringLiteral("品名")).asString();
    if (MainWindow::AskDeclined(QStringLiteral("是否删除积分换领商品-") + name + QStringLiteral("？")))
        return;
    try {
        Db &db = DM()->main();
        Transaction tr(db);
        MainWindow::LogOperation(QStringLiteral("删除积分商品-") + name);
        Q3->remove();
        tr.commit();
    } catch (const DbError &e) {
        showFailure(QStringLiteral("积分换领商品没有删除："), e);
        // Reloads the list from the table, so it shows what is really stored after the failed
        // deletion.
        openGifts();
    }
}

// Switches the birthday page between browsing and editing. Set birthdayModifying before calling
// it, because the customer button depends on it.
void MemberPointsDialog::setBirthdayEditing(bool on)
{
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(bAdd, bModify, bDelete, nullptr);
    // Locks the list during an edit, so that a click on another row can't move Q4 away from the
    // row being edited.
    g4->setEnabled(!on);
    // The customer can be chosen for a new row only. In an existing row 编号 is the key, and
    // changing it would turn the row into another customer's.
    bChoose->setEnabled(on && !birthdayModifying);
    bMonth->setEnabled(on);
    bDay->setEnabled(on);
    bRemind->setEnabled(on);
}

// Shows the customer and birthday of the current row. Name, card and points are read afresh from
// the customer table, so a customer just chosen for a new row appears before anything is saved.
void MemberPointsDialog::birthdayRowShown()
{
    if (!Q4->isOpen() || Q4->recordCount() == 0) {
        for (QLineEdit *box : {bName, bCard, bPoints})
            box->clear();
        return;
    }
    const int customer = Q4->fieldByName(QStringLiteral("编号")).asInt();
    // A new row has no customer yet; 0 skips the query and leaves the three boxes empty. A
    // customer that is gone gives the same result.
    const DbRows r = customer == 0 ? DbRows()
                                   : DM()->main().select(QStringLiteral("select 名称,卡号,积分 from Quenda_客户资料 where 编号=:a"),
                                                         {{QStringLiteral("a"), customer}});
    bName->setText(r.isEmpty() ? QString() : r.value(0, QStringLiteral("名称")).toString());
    bCard->setText(r.isEmpty() ? QString() : r.value(0, QStringLiteral("卡号")).toString());
    bPoints->setText(r.isEmpty() ? QString() : memberPointsText(r.value(0, QStringLiteral("积分"))));
    // During an edit the combo boxes hold the operator's choice, which Q4 doesn't have yet, so
    // they are filled only while browsing.
    if (Q4->state() == DataSet::Browse) {
        bMonth->setCurrentText(Q4->fieldByName(QStringLiteral("月")).asString());
        bDay->setCurrentText(Q4->fieldByName(QStringLiteral("日")).asString());
        bRemind->setCurrentText(Q4->fieldByName(QStringLiteral("提示")).asString());
    }
}

// Appends an empty row to Q4 and starts editing it, with the reminder preset to 是. The row reaches
// the table in birthdaySave or is dropped by birthdayCancel.
void MemberPointsDialog::birthdayNew()
{
    if (!LoginDialog::HasRight(226))
        return;
    if (!Q4->isOpen())
        openBirthdays();
    birthdayModifying = false;
    Q4->append();
    Q4->setValue(QStringLiteral("提示"), QStringLiteral("是"));
    // Reset by hand, because birthdayRowShown leaves the combo boxes alone once Q4 is out of
    // browsing.
    bMonth->setCurrentIndex(0);
    bDay->setCurrentIndex(0);
    bRemind->setCurrentText(QStringLiteral("是"));
    birthdayRowShown();
    setBirthdayEditing(true);
}

// Gives the lookup Q4 itself as its target. When the lookup sets 编号 there, fieldChanged calls
// birthdayRowShown, which shows the customer. While browsing it does nothing, so no stored row is
// touched.
void MemberPointsDialog::birthdayCustomerLookup()
{
    if (Q4->state() == DataSet::Browse)
        return;
    FormLookupTarget target(this);
    target.addDataSet(QStringLiteral("Q4"), Q4);
    ShowLookup(72, target);
}

// Puts the current row into editing. The combo boxes already show its birthday from the last
// scroll.
void MemberPointsDialog::birthdayModify()
{
    if (!LoginDialog::HasRight(226) || MainWindow::CheckEmpty(Q4))
        return;
    birthdayModifying = true;
    Q4->edit();
    setBirthdayEditing(true);
}

void MemberPointsDialog::birthdayCancel()
{
    // First of all steps: it returns Q4 to browsing, and only then does birthdayRowShown put the
    // stored month, day and reminder back into the combo boxes.
    Q4->cancel();
    birthdayModifying = false;
    setBirthdayEditing(false);
    birthdayRowShown();
}

// Checks the row being edited and posts it. The customer is taken from Q4, not from the name
// shown. A refusal, a declined question or a failure leaves the row in editing, so the operator
// can correct it or cancel.
void MemberPointsDialog::birthdaySave()
{
    const int customer = Q4->fieldByName(QStringLiteral("编号")).asInt();
    if (customer == 0) {
        MainWindow::ShowInfo(QStringLiteral("请输入会员名称!"));
        return;
    }
    Db &db = DM()->main();
    // For new rows only: when an existing row is changed, the query would find that row itself.
    // The check gives a clear message in the usual case, while the table's key covers two desks
    // saving at once.
    if (!birthdayModifying &&
        !db.select(QStringLiteral("select 编号 from 会员资料 where 编号=:a"), {{QStringLiteral("a"), customer}}).isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("会员生日资料已经录入，可以查询后再进修改!"));
        return;
    }
    if (bMonth->currentText().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请选择会员生日月份!"));
        return;
    }
    if (bDay->currentText().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请选择会员生日日子!"));
        return;
    }
    const QString name = bName->text();
    if (MainWindow::AskDeclined(QStringLiteral("确定保存会员-") + name + QStringLiteral("-的生日资料吗？")))
        return;
    try {
        Transaction tr(db);
        MainWindow::LogOperation((birthdayModifying ? QStringLiteral("修改") : QStringLiteral("新增")) +
                                 QStringLiteral("会员生日-") + name);
        // The combo boxes reach the row only at this point, so until now Q4 still held the old
        // birthday.
        Q4->setValue(QStringLiteral("月"), bMonth->currentText());
        Q4->setValue(QStringLiteral("日"), bDay->currentText());
        Q4->setValue(QStringLiteral("提示"), bRemind->currentText());
        Q4->post();
        tr.commit();
    } catch (const DbError &e) {
        // A second row for the customer, saved elsewhere meanwhile, is
        // refused by the key; the row stays in editing.
        showFailure(QStringLiteral("会员生日资料没有保存："), e);
        return;
    }
    // Reached only after the commit; the list is unlocked again with the saved row as the current
    // one.
    birthdayModifying = false;
    setBirthdayEditing(false);
}

// Deletes the current birthday row, not the customer. The name for the question and the log comes
// from the box, which follows the current row.
void MemberPointsDialog::birthdayDelete()
{
    if (!LoginDialog::HasRight(226) || MainWindow::CheckEmpty(Q4))
        return;
    const QString name = bName->text();
    if (MainWindow::AskDeclined(QStringLiteral("是否会员-") + name + QStringLiteral("-生日资料？")))
        return;
    try {
        Db &db = DM()->main();
        Transaction tr(db);
        MainWindow::LogOperation(QStringLiteral("删除会员生日-") + name);
        Q4->remove();
        tr.commit();
    } catch (const DbError &e) {
        showFailure(QStringLiteral("会员生日资料没有删除："), e);
        return;
    }
    // Said only after the commit; a failure returns above with its own message.
    MainWindow::ShowDeleted();
}

// Searches by part of a name or card number. It refuses during an edit, because openBirthdays
// closes Q4 and the unsaved row would be lost. Empty text leaves the list as it is.
void MemberPointsDialog::birthdaySearch()
{
    if (Q4->state() != DataSet::Browse) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const QString text = bSearch->text().trimmed();
    const int kind = bSearchKind->currentIndex();
    if (text.isEmpty() || kind == 2)
        return;
    // The card number is cast to text so that like can match a part of it: "12" also finds 8123.
    // The column is one of two fixed texts, since a parameter can't stand for a column name.
    const QString column = kind == 0 ? QStringLiteral("名称") : QStringLiteral("cast(卡号 as varchar(20))");
    // The typed text is matched literally. "!" is doubled first; done later, it would also double
    // the marks put before % and _. So "10%" is bound as "%10!%%", and "a!_" as "%a!!!_%".
    openBirthdays(QStringLiteral(" where m.编号 in (select 编号 from Quenda_客户资料 where ") + column +
                      QStringLiteral(" like :t escape '!')"),
                  {{QStringLiteral("t"), QLatin1Char('%') +
                                             QString(text).replace(QLatin1Char('!'), QStringLiteral("!!"))
                                                 .replace(QLatin1Char('%'), QStringLiteral("!%"))
                                                 .replace(QLatin1Char('_'), QStringLiteral("!_")) +
                                             QLatin1Char('%')}});
}

}  // namespace tavk

#include "moc_member_points_dialog.cpp"
