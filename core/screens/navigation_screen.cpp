/*
 * Builds the navigation pages from one static table and runs what their buttons stand for.
 * NavigationScreen looks its page up by form name and turns the table's buttons, links, counters
 * and pictures into widgets. Clicks go to buttonClick, which passes a menu entry to the main
 * window or opens a special target itself. Figures are kept out of the constructor: the first show
 * calls FormShow, which loads the web page, the birthday line and the counters, and coming back to
 * the front calls it again. Widgets and click handlers keep pointers into the table, so it must
 * stay unchanged while the program runs.
 */
#include "core/screens/navigation_screen.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/shell/screen_registry.h"
#include "core/shell/web_page.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/dialogs/settings_dialog.h"
#include "platform/db.h"
#include "platform/desktop.h"

#include <QFrame>
#include <QGridLayout>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavk {

// The table is built on the first call and lives until the program ends. That lifetime is what
// allows NavigationScreen to keep a NavPage pointer and its click handlers to keep NavButton
// pointers without copying.
const std::vector<NavPage> &navigationPages()
{
    using S = NavSpecial;
    // The order of counters carries meaning: the first is filled from column l1 of jdlsb, the
    // second from l2 and so on, so moving a caption without its column shows the wrong figure
    // under it. showId is the number sent with the counters' request, not the position in this
    // list: the sixth page has 4. Button fields go by position (name, caption, item, note,
    // special), which is why v8 writes nullptr for its note to reach special. Names such as m1
    // come back on several pages and are only distinct within one.
    static const std::vector<NavPage> pages = {
        {.form = "TMu1frm",
         .caption = "采购业务管理导航界面",
         .helpPage = "mu2.html",
         .showId = 1,
         .buttons = {{"c1", "采 购 订 单", "k3_9"},
                     {"c2", "采 购 进 仓", "k3_10"},
                     {"c3", "采 购 退 货", "k3_11"},
                     {"c4", "退 货 收 款", "MenuItem112"},
                     {"c5", "产 品 报 溢", "MenuItem46"},
                     {"c6", "采 购 付 款", "k4_2"},
                     {"c8", "查询供应商欠款", "k4_6", "多少采购款未结算给供应商", S::OwedToSuppliers},
                     {"c9", "采 购 查 询", "k3_13"},
                     {"c10", "进销商品查询", "k3_15"},
                     {"c11", "货存上下限", "MenuItem47"},
                     {"c12", "业 务 审 核", "k4_9"}},
         .links = {{"m1", "多少订单未完成/已经完成", "MenuItem36"},
                   {"m2", "采购订单商品未完成/已经进仓", "MenuItem40"},
                   {"m3", "时间段内统计采购业务有多少", "MenuItem39"},
                   {"m4", "进间段内采购商品明细记录", "MenuItem31"},
                   {"m5", "查看供应商商品的进销状况", "MenuItem37"},
                   {"m6", "供应商采购数据汇总分析", "MenuItem30"},
                   {"m7", "商品采购数据汇总分析", "MenuItem32"}},
         .counters = {{"1、采购订单未完成", "单"},
                      {"2、采购订单商品未完成", "项"},
                      {"3、采购进仓未付款", "单"},
                      {"4、采购退回未收款", "单"},
                      {"5、仓库库存商品异常", "项"}},
         .pictures = {"di3.bmp", "di4.bmp", "P8.bmp"}},
        {.form = "TMu2frm",
         .caption = "销售业务常用导航",
         .helpPage = "mu3.html",
         .showId = 2,
         .buttons = {{"v1", "销 售 订 单", "k3_3"},
                     {"v2", "销 售 出 仓", "k3_4"},
                     {"v3", "销 售 退 货", "k3_6"},
                     {"v4", "退 货 付 款", "MenuItem113"},
                     {"v5", "现金POS销售", "MenuItem102"},
                     {"v6", "收回销售款", "k4_1"},
                     {"v7", "预收销售款", "MenuItem100"},
                     {"v8", "查询客户欠款", "k4_6", nullptr, S::OwedByCustomers},
                     {"v15", "客 户 对 账", "MenuItem101"},
                     {"v16", "清点结算资金", "MenuItem88"},
                     {"v17", "业 务 审 核", "k4_9"},
                     {"v14", "销 售 查 询", "k3_7"}},
         .links = {{"m1", "客户订单未完成/已完成", "MenuItem18"},
                   {"m2", "销售订单商品未完成/已完成", "MenuItem70"},
                   {"m3", "销售业务流水明细分析", "MenuItem7"},
                   {"m4", "销售业务产生利润有多少", "MenuItem22"},
                   {"m5", "商品销售数据汇总分析", "MenuItem8"},
                   {"m6", "销售、退货综合利润统计报表", "MenuItem19"},
                   {"m7", "POS现金销售流水报表", "MenuItem3"},
                   {"m8", "POS销售商品汇总统计", "MenuItem4"},
                   // The sales summaries' menu is kept off the bar: their
                   // links are here.
                   {"m9", "客户销售数据汇总分析", "MenuItem6"},
                   {"m10", "仓库销售数据汇总分析", "MenuItem12"},
                   {"m11", "业务员销售数据汇总分析", "MenuItem10"},
                   {"m12", "销售商品明细分析", "MenuItem66"},
                   {"m13", "销售退货商品明细分析", "MenuItem9"},
                   {"m14", "会员积分查询明细报表", "MenuItem110"},
                   {"m15", "销售明细收款分析", "MenuItem14"},
                   {"m16", "POS商品销售明细分析", "MenuItem98"}},
         .counters = {{"1、销售订单未完成", "单"},
                      {"2、客户订单商品未完成", "项"},
                      {"3、销售出仓未收款", "单"},
                      {"4、销售退回未付款", "单"},
                      {"5、仓库库存商品异常", "项"}},
         .pictures = {"di3.bmp", "di4.bmp", "P9.bmp"}},
        {.form = "TMu3frm",
         .caption = "仓库常用业务图开导航",
         .helpPage = "mu4.html",
         .showId = 3,
         .buttons = {{"x1", "产 品 进 仓", "MenuItem58"},
                     {"x2", "仓 库 盘 点", "MenuItem63"},
                     {"x3", "仓 库 领 料", "MenuItem56"},
                     {"x4", "产 品 调 仓", "MenuItem59"},
                     {"x5", "产 品 装 配", "MenuItem90"},
                     {"x6", "产 品 拆 分", "kck_8"},
                     {"x7", "仓 库 退 料", "MenuItem57"},
                     {"x8", "产 品 报 损", "MenuItem46"},
                     {"x9", "商 品 调 价", "k2_3"},
                     {"x10", "进销商品查询", "k3_15"},
                     {"x11", "货存上下限", "MenuItem47"},
                     {"x12", "商 品 查 询", "b3"},
                     // The warehouse menu is kept off the bar.
                     {"x13", "盘点机采集", "MenuItem29"}},
         .links = {{"m1", "实际库存汇总报表", "MenuItem43"},
                   {"m2", "实际库存分仓明细报表", "MenuItem44"},
                   {"m3", "分仓库存汇总报表", "MenuItem45"},
                   {"m4", "仓库商品库存变动明细表", "MenuItem48"},
                   {"m5", "库存上下限报警汇总表", "MenuItem47"},
                   // The warehouse menu is kept off the bar.
                   {"m6", "产品异常查询", "MenuItem11"}},
         .counters = {{"1、仓库盘点单未更新库存", "单"},
                      {"2、产品进仓业务未审核", "单"},
                      {"3、仓库调拨业务未审核", "单"},
                      {"4、仓库领料业务未审核", "单"},
                      {"5、仓库退料业务未审核", "单"},
                      {"6、产品组装业务未审核", "单"},
                      {"7、产品拆分业务未审核", "单"},
                      {"8、产品报损溢业务未审核", "单"}},
         .pictures = {"di3.bmp", "di4.bmp", "P10.bmp"}},
        {.form = "TMu4frm",
         .caption = "基本资料常用业务导航",
         .helpPage = "mu1.html",
         .showId = 0,
         .buttons = {{"b1", "供货商资料", "k2_6"},
                     {"b2", "客 户 资 料", "k2_5"},
                     {"b3", "员 工 资 料", "MenuItem51"},
                     {"b4", "商 品 资 料", "k2_3"},
                     {"b5", "仓 库 资 料", "WareLyfrm"},
                     {"b6", "银 行 账 户", "k2_11"},
                     {"b7", "会员资料管理", "k2_2"},
                     {"b8", "常用电话本", "k2_4"},
                     {"b9", "系 统 设 置", "MU12"},
                     {"b10", "默 认 设 置", "k2_13"},
                     {"b11", "部 门 管 理", "MenuItem52", "职 位 管 理"},
                     {"b13", "岗 位 工 种", "MenuItem54"},
                     {"b14", "查 看 公 告", "MenuItem74"},
                     {"b15", "日 常 事 务", "MenuItem73"},
                     {"b16", "投 递 建 议", "MenuItem75"},
                     {"b22", "意见箱管理", "MenuItem76"},
                     {"b17", "文件档案库", "MenuItem103"},
                     {"b18", "修 改 密 码", "k1_3"},
                     {"b19", "操作员授权", "k1_4"},
                     {"b20", "操 作 日 志", "k1_10"},
                     {"b21", "系 统 备 份", "k1_5"},
                     // The setup guide has no menu entry: it opens here.
                     {"b23", "建 账 向 导", nullptr, "企业如何做好自己的电子化管理", S::SetupGuide}},
         .pictures = {"P12.bmp", "P7.bmp"},
         .birthdays = true,
         .webPage = "mfwzdh.html"},
        {.form = "TMu5frm",
         .caption = "考勤工资常用业务导航",
         .helpPage = "mu6.html",
         .showId = 0,
         .buttons = {{"y1", "雇 员 资 料", "MenuItem51"},
                     {"y2", "工资项目分类", "MenuItem99"},
                     {"y3", "考勤/工资输入", "MenuItem94"},
                     {"y4", "生成工资表", "MenuItem95"},
                     {"y5", "计件汇总分析", "MenuItem13"},
                     {"y6", "雇员出勤报表", "MenuItem69"}},
         .pictures = {"P6.bmp"}},
        {.form = "TMu6frm",
         .caption = "财务常用业务导航",
         .helpPage = "mu5.html",
         .showId = 4,
         .buttons = {{"a1", "收 款 业 务", "k4_1"},
                     {"a2", "付 款 业 务", "k4_2"},
                     {"a3", "销售退货付款", "MenuItem113"},
                     {"a4", "进货退货收款", "MenuItem112"},
                     {"a5", "客户预收款", "MenuItem100"},
                     {"a6", "客 户 挂 账", "MenuItem89"},
                     {"a7", "银 行 转 账", "k4_7"},
                     {"a8", "其 它 借 贷", "k4_3"},
                     {"a9", "开 支 记 账", "k4_4"},
                     {"a10", "收 入 记 账", "k4_5"},
                     {"a11", "账 户 / 银 行", "k2_11"},
                     {"a12", "借 贷 查 询", "k4_6"},
                     {"a13", "收支类别设置", nullptr, nullptr, S::IncomeSubjects},
                     {"a14", "会计科目设置", "k2_12"},
                     {"a15", "业 务 审 核", "k4_9"}},
         .links = {{"m1", "供货商未付款统计", "MenuItem23"},
                   {"m2", "供货商已付款明细表", "MenuItem107"},
                   {"m3", "客户未收款统计", "MenuItem20"},
                   {"m4", "客户已收款明细表", "MenuItem67"},
                   {"m5", "其它收支汇总报表", "MenuItem96"},
                   {"m6", "其它收支明细报表", "MenuItem93"},
                   {"m7", "业务/财务汇总报表", "MenuItem65"}},
         .counters = {{"1、销售出仓未收款", "单"},
                      {"2、销售退回未付款", "项"},
                      {"3、采购进仓未付款", "单"},
                      {"4、采购退回未收款", "单"},
                      {"5、客户挂账未收欠款", "单"},
                      {"6、对外借贷未结算款项", "单"}},
         .pictures = {"di3.bmp", "di4.bmp", "P5.bmp"}},
        {.form = "TMu7frm",
         .caption = "电脑公司常用业务图形导航",
         .helpPage = "mu7.html",
         .showId = 5,
         .buttons = {{"q1", "日常客户受理", "MenuItem73"},
                     {"q2", "维 修 管 理", "k6_4"},
                     {"q3", "电脑组装DIY", "k6_1"},
                     {"q4", "坏 件 管 理", "k6_6"},
                     {"q5", "业 务 报 价", "MenuItem71"},
                     {"q6", "采 购 进 仓", "k3_10"},
                     {"q7", "商品序列号管理", "MenuItem72"},
                     {"q8", "品牌/购机资料库", "k6_3"},
                     {"q9", "客 户 跟 进", "k6_5"},
                     {"q10", "采 购 退 货", "k3_11"},
                     {"q11", "销 售 出 仓", "k3_4"},
                     {"q12", "销 售 退 回", "k3_6"}},
         // The parts bills' menu items are kept hidden: their screens are
         // reached from here.
         .links = {{"m1", "维护配件销售查询", "MenuItem5"}, {"m2", "工程部用料统计", "k6_8"}},
         .counters = {{"1、DIY组装业务报价中", "单"},
                      {"2、维护服务报障未完成", "项"},
                      {"3、维护服务已完成未收款", "单"},
                      {"4、客户坏件返修未完成", "单"},
                      {"5、客户报价业务未完成", "单"},
                      {"6、客户跟进未跟进", "单"}},
         .pictures = {"di4.bmp", "P12.bmp", "P11.bmp"},
         .webPage = "webshow",
         .webNoScrollBars = true},
    };
    return pages;
}

// Compares the form name exactly, case included, and returns a pointer into the static table,
// which the caller must not delete. An unknown form gives nullptr.
const NavPage *navigationPage(const QString &form)
{
    for (const NavPage &p : navigationPages())
        if (form == QLatin1String(p.form))
            return &p;
    return nullptr;
}

// The kind is the bare file name: "pay" is looked up as :/nav/pay.svg in the program's resources.
// The existence check makes an unknown kind come back as a null icon, which callers can hand to a
// button as it is.
QIcon navIcon(const QString &kind)
{
    const QString file = QStringLiteral(":/nav/") + kind + QStringLiteral(".svg");
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

// The two specials without a menu entry are decided first; the rest goes by the item through a
// lookup table. The owed-bills specials need no case of their own, since they carry k4_6 and so
// get the ledger picture.
QString navIconKind(const NavButton &b)
{
    // IncomeSubjects and SetupGuide have a null item in the table, so the lookup below could not
    // tell them apart and would give both the fallback picture.
    if (b.special == NavSpecial::IncomeSubjects)
        return QStringLiteral("settings");
    if (b.special == NavSpecial::SetupGuide)
        return QStringLiteral("guide");
    // By the menu entry a button runs: the same screen, the same picture.
    static const QHash<QString, QString> kinds = [] {
        // Filled once, on the first call, and shared by later ones. The key is the menu entry and
        // the value the picture's kind.
        QHash<QString, QString> h;
        // Lets one line give a kind to several entries. An entry belongs under one kind only:
        // insert replaces an earlier value, so a repeated entry would silently take the later
        // kind.
        const auto put = [&h](const char *kind, std::initializer_list<const char *> items) {
            for (const char *item : items)
                h.insert(QString::fromLatin1(item), QString::fromLatin1(kind));
        };
        put("order", {"k3_9", "k3_3"});
        put("stock_in", {"k3_10", "MenuItem58"});
        put("stock_out", {"k3_4"});
        put("return", {"k3_11", "k3_6"});
        put("pay", {"k4_2", "MenuItem113"});
        put("receive", {"k4_1", "MenuItem112", "MenuItem100"});
        put("loss", {"MenuItem46"});
        // Buttons that share an entry share the picture: c8, v8 and a12 all run k4_6 and so all
        // show the ledger.
        put("ledger", {"k4_6", "MenuItem89"});
        put("search", {"k3_13", "k3_15", "k3_7", "b3"});
        put("limits", {"MenuItem47"});
        put("audit", {"k4_9"});
        put("pos", {"MenuItem102"});
        put("reconcile", {"MenuItem101"});
        put("cash", {"MenuItem88"});
        put("count", {"MenuItem63", "MenuItem29"});
        put("pick", {"MenuItem56", "MenuItem57"});
        put("transfer", {"MenuItem59"});
        put("assemble", {"MenuItem90", "k6_1"});
        put("split", {"kck_8"});
        put("product", {"k2_3", "k6_3"});
        put("supplier", {"k2_6"});
        put("customer", {"k2_5"});
        put("employee", {"MenuItem51"});
        put("warehouse", {"WareLyfrm"});
        put("bank", {"k2_11", "k4_7"});
        put("member", {"k2_2"});
        put("phone", {"k2_4"});
        put("settings", {"MU12", "k2_13", "k2_12"});
        put("department", {"MenuItem52", "MenuItem54"});
        put("notice", {"MenuItem74"});
        put("daily", {"MenuItem73"});
        put("suggestion", {"MenuItem75", "MenuItem76"});
        put("archive", {"MenuItem103"});
        put("password", {"k1_3"});
        put("operator", {"k1_4"});
        put("log", {"k1_10"});
        put("backup", {"k1_5"});
        put("repair", {"k6_4", "k6_6"});
        put("quote", {"MenuItem71"});
        put("serial", {"MenuItem72"});
        put("follow", {"k6_5"});
        put("wages", {"MenuItem99", "MenuItem94", "MenuItem95"});
        // The fallback below would give these two the same kind; listing them keeps their picture
        // if the fallback is ever changed.
        put("report", {"MenuItem13", "MenuItem69"});
        put("loan", {"k4_3"});
        put("expense", {"k4_4"});
        put("income", {"k4_5"});
        return h;
    }();
    // An entry that is not in the table, or a button without one, gets the report picture, so a
    // new button works before it has a kind of its own.
    return kinds.value(QString::fromLatin1(b.item ? b.item : ""), QStringLiteral("report"));
}

namespace {

// Grid widths used to turn a running index into a cell: row is index / columns, column is index %
// columns. Eleven buttons in four columns take three rows, the last one with three buttons.
constexpr int kNavButtonColumns = 4;
constexpr int kNavLinkColumns = 2;

// A picture of the images folder, null when the installation lacks it.
QPixmap navPicture(const char *file)
{
    // The two parts are joined without a separator, so imageDir() has to end with one. A file that
    // is missing or cannot be read gives a null pixmap, which both callers test for.
    return QPixmap(imageDir() + QString::fromLatin1(file));
}

// The installation's own picture when it has one, else the shipped one.
QPushButton *navPictureButton(QWidget *parent, const char *name, const QString &text, const char *picture,
                              const char *kind)
{
    // The icon is chosen here, once, when the page is built: a picture added to the images folder
    // later shows only on a page created after that.
    auto *b = named<QPushButton>(parent, name, text);
    const QPixmap pix = navPicture(picture);
    if (!pix.isNull()) {
        b->setIcon(QIcon(pix));
        // Caps each side at 32 separately and never enlarges: a 48x24 picture gets a 32x24 icon
        // area, a 16x16 one keeps its size.
        b->setIconSize(pix.size().boundedTo(QSize(32, 32)));
    } else {
        b->setIcon(navIcon(QString::fromLatin1(kind)));
        b->setIconSize(QSize(22, 22));
    }
    return b;
}

}  // namespace

// Builds the widgets only; no database or web access happens here, so counters show their bare
// captions until the first show. The form must be one from navigationPages().
NavigationScreen::NavigationScreen(const QString &form, QWidget *parent) : QWidget(parent)
{
    m_page = navigationPage(form);
    // The page is dereferenced on the next line and throughout the class. The assert reports an
    // unknown form in debug builds only, so a new subclass needs its table entry first.
    Q_ASSERT(m_page);
    const NavPage &p = *m_page;
    setWindowTitle(QString::fromUtf8(p.caption));

    // The central panel keeps its natural size in the middle of the work
    // area; the scroll area only shows when the work area is smaller.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder grow with the viewport. Without it the holder would stay at its own size and
    // the stretches beside the panel would have no room to share.
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(scroll);
    auto *holder = new QWidget;
    scroll->setWidget(holder);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(12, 20, 12, 12);
    auto *p3 = named<QFrame>(holder, "p3");
    p3->setFrameShape(QFrame::StyledPanel);
    // Equal stretches on both sides keep the panel centred across the width, while its top
    // alignment stops it from being pulled down to the full height.
    holderLayout->addStretch(1);
    holderLayout->addWidget(p3, 0, Qt::AlignTop);
    holderLayout->addStretch(1);

    auto *panel = new QVBoxLayout(p3);
    panel->setContentsMargins(16, 12, 16, 12);
    panel->setSpacing(12);

    // Caption row: the page's name, help and close on the right.
    auto *head = new QHBoxLayout;
    title = named<QLabel>(p3, "title", QString::fromUtf8(p.caption));
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    title->setFont(tf);
    // The stretch gives the title the spare width, which pushes the two buttons to the right edge.
    head->addWidget(title, 1);
    di2 = navPictureButton(p3, "di2", QStringLiteral("帮助"), "di2.bmp", "help");
    di1 = navPictureButton(p3, "di1", QStringLiteral("关闭"), "di1.bmp", "close");
    connect(di2, &QPushButton::clicked, this, &NavigationScreen::di2Click);
    connect(di1, &QPushButton::clicked, this, &NavigationScreen::di1Click);
    head->addWidget(di2);
    head->addWidget(di1);
    panel->addLayout(head);

    auto *body = new QHBoxLayout;
    body->setSpacing(20);
    panel->addLayout(body);

    // Left: the buttons, then the report links.
    auto *left = new QVBoxLayout;
    body->addLayout(left);
    // A page without buttons gets no grid, just as one without links gets no report frame further
    // down.
    if (!p.buttons.empty()) {
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        int i = 0;
        for (const NavButton &nb : p.buttons) {
            auto *b = named<QPushButton>(p3, nb.name, QString::fromUtf8(nb.caption));
            b->setMinimumSize(150, 56);
            b->setIcon(navIcon(navIconKind(nb)));
            b->setIconSize(QSize(32, 32));
            b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 10px; }"));
            QFont bf = b->font();
            bf.setPointSize(bf.pointSize() + 2);
            b->setFont(bf);
            if (nb.note)
                b->setToolTip(QString::fromUtf8(nb.note));
            // Points into the static table, not at a local: nb is a reference to the table's
            // element, so the address is still valid when the click comes long after this loop.
            const NavButton *what = &nb;
            connect(b, &QPushButton::clicked, this, [this, what] { buttonClick(*what); });
            // Fills row by row: the sixth button has i = 5 and lands in row 1, column 1.
            grid->addWidget(b, i / kNavButtonColumns, i % kNavButtonColumns);
            ++i;
        }
        left->addLayout(grid);
    }
    if (!p.links.empty()) {
        auto *box = named<QFrame>(p3, "reports");
        box->setFrameShape(QFrame::StyledPanel);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(4);
        int i = 0;
        // Links are NavButton entries too and run through the same buttonClick; only the look
        // differs. The arrow belongs to the button's text, not to the caption in the table.
        for (const NavButton &nb : p.links) {
            auto *b = named<QPushButton>(box, nb.name, QStringLiteral("▶ ") + QString::fromUtf8(nb.caption));
            b->setFlat(true);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { color: #1a4f9c; text-align: left; padding: 2px 4px; }"
                                            "QPushButton:hover { text-decoration: underline; }"));
            const NavButton *what = &nb;
            connect(b, &QPushButton::clicked, this, [this, what] { buttonClick(*what); });
            // Two links to a row: the third, with i = 2, starts row 1 in column 0.
            grid->addWidget(b, i / kNavLinkColumns, i % kNavLinkColumns);
            ++i;
        }
        left->addWidget(box);
    }
    left->addStretch(1);

    // Right: counters, the birthday line, the pictures the installation has.
    auto *right = new QVBoxLayout;
    bool rightUsed = false;
    if (!p.counters.empty()) {
        auto *box = named<QFrame>(p3, "alerts");
        box->setFrameShape(QFrame::StyledPanel);
        auto *v = new QVBoxLayout(box);
        v->addWidget(new QLabel(QStringLiteral("业务提醒"), box));
        int n = 0;
        for (const NavCounter &c : p.counters) {
            ++n;
            // Names count from 1 to match the columns l1, l2 and so on that fillCounters reads.
            // The labels are appended in the same order, so label i belongs to counters[i].
            const QByteArray name = "l" + QByteArray::number(n);
            auto *l = named<QLabel>(box, name.constData(), QString::fromUtf8(c.caption));
            v->addWidget(l);
            counterLabels << l;
        }
        right->addWidget(box);
        rightUsed = true;
    }
    if (p.birthdays) {
        // Has the same object name as the first counter label. The two do not meet, since the one
        // page with birthdays has no counters. The text is set by fillBirthdays.
        birthdayLine = named<QLabel>(p3, "l1");
        birthdayLine->setWordWrap(true);
        birthdayLine->setMinimumWidth(220);
        birthdayLine->setMaximumWidth(260);
        right->addWidget(birthdayLine);
        rightUsed = true;
    }
    for (const char *file : p.pictures) {
        const QPixmap pix = navPicture(file);
        // Pictures are decoration: one that the installation lacks is left out and leaves no gap.
        if (pix.isNull())
            continue;
        auto *l = new QLabel(p3);
        // Named after the file up to its first dot, so di3.bmp becomes di3.
        l->setObjectName(QString::fromLatin1(file).section(QLatin1Char('.'), 0, 0));
        // Only wider pictures are scaled, with their proportions kept: 520x300 becomes 260x150,
        // while one of 200 pixels stays as it is.
        l->setPixmap(pix.width() > 260 ? pix.scaledToWidth(260, Qt::SmoothTransformation) : pix);
        right->addWidget(l);
        rightUsed = true;
    }
    if (p.webPage) {
        // Only created here. FormShow sets the address, so building a page causes no loading.
        web = new WebView(p3);
        web->setObjectName(QStringLiteral("WB1"));
        web->setMinimumSize(260, 200);
        web->setScrollBarsHidden(p.webNoScrollBars);
        right->addWidget(web, 1);
        rightUsed = true;
    }
    right->addStretch(1);
    // The payroll page shows why this is needed: its right side holds one picture only, and
    // without that file the column would be nothing but spacing beside the buttons. Deleting the
    // layout is enough then, because no widget was added to it.
    if (rightUsed)
        body->addLayout(right);
    else
        delete right;
}

// Does its work on the first show only: reads the figures, then hooks up to the surrounding MDI
// window so that later readings follow activation instead of show events.
void NavigationScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow and the connect, so that a further show event neither reads the figures
    // again nor adds a second connection, which would double each later reading.
    m_shown = true;
    FormShow();
    // The work area hides and shows a maximised child again when another
    // one is maximised, so a show says nothing; the figures are read again
    // when the page comes back to the front after another window was there.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // The parent is looked up at the first show, so the page must already be inside its MDI
        // window by then. In any other parent the figures are read just this once. Passing this as
        // context ends the connection when the page is destroyed.
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Remembers that the page lost the front; the next change from inactive to
                    // active then reads the figures and clears the mark. The first activation
                    // finds no mark, so it does not repeat the reading just made by the first
                    // show. Changes that leave the active state alone, such as maximising, do
                    // nothing.
                    if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                        m_behind = true;
                    else if (m_behind && !(before & Qt::WindowActive) && (now & Qt::WindowActive)) {
                        m_behind = false;
                        FormShow();
                    }
                });
    }
}

// Its three parts depend on the page's table entry alone, and a page can have several or none of
// them. It may run many times, so each part has to cope with what an earlier run left behind.
void NavigationScreen::FormShow()
{
    if (web) {
        // The home address is the pages' base: a page name goes after a
        // slash, whether the address ends with one or not.
        QString home = session().gHomeUrl;
        // An empty address stays empty, so that the page name does not turn into a path starting
        // with a slash.
        if (!home.isEmpty() && !home.endsWith(QLatin1Char('/')))
            home += QLatin1Char('/');
        const QUrl url(home + QString::fromLatin1(m_page->webPage));
        // Shown again, a page already loaded is kept.
        if (web->address() != url)
            web->navigate(url);
    }
    if (m_page->birthdays)
        fillBirthdays();
    // Pages with showId 0 have no counters, so they send no request to the database.
    if (m_page->showId > 0)
        fillCounters();
}

// Sends a request for this page and shop, then reads the figures from jdlsb into the labels.
// Leaving early keeps the labels as they were: bare captions at first, the previous figures on a
// later run.
void NavigationScreen::fillCounters()
{
    DataModule *dm = DM();
    if (!dm || !dm->Connection1)
        return;
    const Session &s = session();
    // Shop 0 stands for all branches in the request; otherwise the session's own shop is sent.
    const int shop = s.gAllBranches == 1 ? 0 : s.gShopId;
    DbRows rows;
    // A database without the counters (or any failure here) shows the page
    // without them, silently.
    try {
        Db &db = dm->main();
        // The result is dropped on purpose: on a database without jdlsb this throws, and so ends
        // the attempt before any request is written. The select after the request is the one whose
        // rows are used, and it must stay after it to see the figures of this request.
        db.select(QStringLiteral("select * from jdlsb"));
        dm->insertRequest(QStringLiteral("showrunning"),
                          {{QStringLiteral("showid"), m_page->showId}, {QStringLiteral("shopid"), shop}});
        rows = db.select(QStringLiteral("select * from jdlsb"));
    } catch (const DbError &) {
        return;
    }
    if (rows.isEmpty())
        return;
    // The row of this page's request when the table keeps one per page,
    // else the one row it holds.
    int row = 0;
    // For showId 3 and rows with showid 1 and 3, this stops at row 1. Without a match row stays 0,
    // so a table with a single row works whatever its showid says.
    for (int r = 0; r < rows.size(); ++r)
        if (rows.value(r, QStringLiteral("showid")).toInt() == m_page->showId) {
            row = r;
            break;
        }
    for (int i = 0; i < counterLabels.size(); ++i) {
        const NavCounter &c = m_page->counters.at(size_t(i));
        const QVariant v = rows.value(row, QStringLiteral("l") + QString::number(i + 1));
        // A null figure counts as zero, as does a value that cannot be read as a number.
        const int n = v.isNull() ? 0 : v.toInt();
        QLabel *l = counterLabels.at(i);
        // Built anew from the table's caption each time, so repeated readings do not pile up:
        // caption "1、采购订单未完成", figure 3 and unit "单" give "1、采购订单未完成 3 单".
        l->setText(QString::fromUtf8(c.caption) + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') +
                   QString::fromUtf8(c.unit));
        // The empty style matters as much as the red one: it takes the colour off again when a
        // counter has gone back to zero since the last reading.
        l->setStyleSheet(n != 0 ? QStringLiteral("color: red;") : QString());
    }
}

// Shows today's date, then adds how many members and employees have their birthday. The date is
// set first, so it remains on its own when there is no connection or a query fails.
void NavigationScreen::fillBirthdays()
{
    const Session &s = session();
    // The session's date comes first, and the computer's clock only steps in when that date is not
    // valid.
    const QDate today = s.gToday.isValid() ? s.gToday : desktop().clock().today();
    const QString dateText = QStringLiteral("今天是") + today.toString(QStringLiteral("yyyy年MM月dd日"));
    birthdayLine->setText(dateText);
    // Removes the red of an earlier reading, which would otherwise stay when the queries fail or
    // find nobody.
    birthdayLine->setStyleSheet(QString());
    DataModule *dm = DM();
    if (!dm || !dm->Connection1)
        return;
    int members = 0, employees = 0;
    try {
        // On 5 March the members are matched with the texts "03" and "05", the employees with the
        // numbers 3 and 5. The session's shop filters are pasted in as SQL text, so the first must
        // fit after a table name and the second after an existing condition, or be empty.
        Db &db = dm->main();
        // The member records keep month and day as two-digit texts; the
        // employees' birth dates go through month()/day(), which both
        // engines have.
        members = db.scalar(QStringLiteral("select count(*) from 会员资料 where 月=:a and 日=:b and 编号 in "
                                           "(select 编号 from Quenda_客户资料 ") +
                                s.gShopWhereFilter + QStringLiteral(")"),
                            {{QStringLiteral("a"), today.toString(QStringLiteral("MM"))},
                             {QStringLiteral("b"), today.toString(QStringLiteral("dd"))}})
                      .toInt();
        // Both counts must succeed before the line is extended: if this one throws, the members
        // already counted are not shown either. Month and day must match exactly, so a birth date
        // of 29 February is found in leap years only.
        employees = db.scalar(QStringLiteral("select count(*) from 雇员资料 where month(出生日期)=:a and "
                                             "day(出生日期)=:b ") +
                                  s.gShopAndFilter,
                              {{QStringLiteral("a"), today.month()}, {QStringLiteral("b"), today.day()}})
                        .toInt();
    } catch (const DbError &) {
        return;
    }
    birthdayLine->setText(dateText + QStringLiteral(" [共有 ") + QString::number(members) +
                          QStringLiteral(" 位会员客户、") + QString::number(employees) + QStringLiteral(" 位雇员过生日]"));
    if (members > 0 || employees > 0)
        birthdayLine->setStyleSheet(QStringLiteral("color: red;"));
}

// Either handles the click itself and returns, or sets the ledger's side and goes on to the menu
// entry. The button passed in must outlive the call; the click handlers pass entries of the static
// table.
void NavigationScreen::buttonClick(const NavButton &b)
{
    switch (b.special) {
    // This case and the next must return rather than break, because their buttons have no item to
    // hand to the menu.
    case NavSpecial::IncomeSubjects:
        openSettingsScreen(2);
        return;
    case NavSpecial::SetupGuide:
        if (MainWindow *main = Mainfrm())
            main->openSetupGuide();
        return;
    case NavSpecial::OwedByCustomers:
        // Set before the menu entry runs, so that the screen opened by it can find the side in the
        // session. It is not reset here afterwards, and a plain button leaves whatever value is
        // there.
        session().gFormMode = 1;
        break;
    case NavSpecial::OwedToSuppliers:
        session().gFormMode = 2;
        break;
    case NavSpecial::None:
        break;
    }
    // Without a main window the click has no further effect. The name goes to the same menuClick
    // whether a large button or a report link was pressed.
    if (MainWindow *main = Mainfrm())
        main->menuClick(QString::fromLatin1(b.item));
}

void NavigationScreen::di1Click() { close(); }

// Takes the bare page name from the table; a new page therefore needs its helpPage filled in, as
// the present ones have.
void NavigationScreen::di2Click() { MainWindow::ShowWebPage(QString::fromLatin1(m_page->helpPage)); }

// A further page takes three steps: an entry in navigationPages(), a subclass that gives the same
// form name in both its class info and its constructor call, and a line here.
void registerNavigationScreens()
{
    ScreenRegistry &r = screenRegistry();
    registerScreen<NavPurchaseScreen>(r);
    registerScreen<NavSalesScreen>(r);
    registerScreen<NavWarehouseScreen>(r);
    registerScreen<NavBasicScreen>(r);
    registerScreen<NavPayrollScreen>(r);
    registerScreen<NavFinanceScreen>(r);
    registerScreen<NavBusinessScreen>(r);
}

}  // namespace tavk

#include "moc_navigation_screen.cpp"
