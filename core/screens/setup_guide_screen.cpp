/*
 * Shows a scrollable checklist of the steps for setting up and running the business system, and
 * lets the user start a step by clicking it. A static table of groups and steps drives everything:
 * the constructor turns each step into a row with a button and a hidden tick, and keeps the rows
 * in m_rows. A click goes through stepClick, which opens a menu function, a help page, the
 * settings or a sales bill according to the kind of step. Ticks come from the database: they are
 * first set when the screen is shown, and again when its MDI window becomes active.
 */
#include "core/screens/setup_guide_screen.h"

#include "core/dialogs/settings_dialog.h"
#include "core/screens/navigation_screen.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_table.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tavk {

// The table is built once, on the first call, and later calls return the same vector. Screens keep
// pointers to its steps in their rows and click handlers, so it has to stay static and unmodified
// for as long as the program runs.
const std::vector<GuideGroup> &setupGuideGroups()
{
    using D = GuideDoes;
    using S = SetupData;
    // A Menu target has to equal a caption in the menu or tool bar table, apart from blanks at
    // either end, or the step finds nothing to open. A Help target is a page path that is handed
    // on unchanged. The button shows the step's text in full, and stepButton and stepTicked search
    // by that text, so rewording a step changes what they find.
    static const std::vector<GuideGroup> groups = {
        {nullptr,
         {{"建账前工作：初始化账套数据（将无用的数据删除）", D::Menu, "期初建账/删除数据"},
          {"建账必须经常要做的工作：系统数据备份（防上硬件损坏导致数据掉失）", D::Menu, "系统备份"},
          {"建账初期工作（转换系统常用）：录入期初商品库存", D::Help, "1/qckc.html", S::OpeningStock},
          {"录入期初客户应收款", D::Help, "1/qckf.html"},
          {"录入期初供应商应付款", D::Help, "1/qcgys.html"},
          {"录入各机构账户期初金额", D::Help, "1/qczh.html", S::OpeningBalances}}},
        {" 建账流程-首先建立系统基本资料 ",
         {{"1、设置企业机构资料（每一独立企业为一机构）", D::Menu, "企业基本资料设置", S::Company},
          {"2、建立不同机构操作员（不同机构只可操作本机构数据）", D::Menu, "部门资料", S::Operators},
          {"3、分配各机构操作员的各种不同操作权限", D::Menu, "操作员管理", S::OperatorRights},
          {"4、建立机构部门和部门的员工职位", D::Menu, "部门资料", S::Departments},
          {"5、建立各机构雇员档案（员工资料会在业务单据上调用）", D::Menu, "雇员资料", S::Employees},
          {"6、建立客户档案（客户是企业的命脉）", D::Menu, "客户资料", S::Customers},
          {"7、建立供应商档案（供货给企业的供应商）", D::Menu, "供应商资料", S::Suppliers},
          {"8、建立企业联系人档案（拥有良好的人际关系）", D::Menu, "常用联系人", S::Contacts},
          {"9、建立企业所属机构仓库资料（仓库资料）", D::Menu, "仓库资料", S::Warehouses},
          {"10、建立企业各机构所属财务账户（账户管理）", D::Menu, "账户资料", S::Accounts}}},
        {" 建账重点-商品资料（账务是否清楚？全凭商品是否规范） ",
         {{"1、新增、修改、删除商品资料（商品管理）", D::Menu, "商品资料", S::Products},
          {"2、员工查询商品的查询模块（商品查询）", D::Menu, "商品查询"},
          {"3、产品库存发生异常如何跟踪和处理", D::Menu, "产品异常查询"},
          {"4、商品类别如何设置报表才能清楚明白", D::Help, "1/splb.html"},
          {"5、商品品名如何才能做到规范化（建账重点）", D::Help, "1/sppm.html"},
          {"6、件、散商品怎样处理，散比例如何设置关联", D::Help, "1/jssp.html"},
          {"7、件数商品和散数商品关联后如何进行自动拆分", D::Help, "1/jsspcf.html"},
          {"8、企业上商品如何自动计算仓库件数库存（件比例）"},
          {"9、产品条形码和序列号的区别和录入和查询"},
          {"10、如何快速录入商品和批量修改（操作技巧）"}}},
        {" 进销业务-采购流程（如何处理采购上的各种业务） ",
         {{"1、什么情况用到采购订单（企业工厂常用）", D::Menu, "采购订单"},
          {"2、采购订单如何将数据导入采购进仓单（导入订单）"},
          {"3、采购商品后进入仓库（采购进仓）", D::Menu, "采购进仓"},
          {"4、采购后如何付款给供应商（付款业务）", D::Menu, "采购付款业务"},
          {"5、采购商品如要退回给供应商（采购退货）", D::Menu, "采购退货"},
          {"6、如何收回供应商退货款项（采购退货收款）", D::Menu, "采购退货收款"},
          {"7、如何查看供应商应收应付款项（供应商应付款分析）", D::Menu, "供应商未付款统计"},
          {"8、还有多少采购订单未完成（采购订单明细分析）", D::Menu, "采购订单明细分析"}}},
        {" 进销业务-操作技巧（灵活掌握，管理更方便） ",
         {{"1、进出产品的序列号在什么地方录入和查询"},
          {"2、如何快速查询采购业务和采购商品查询"},
          {"3、零散商品如何进行采购和销售（件进散出）"},
          {"4、企业销售和普通销售形式上的区别（以件数量出仓）"},
          {"5、业务单据上的数据变色提示是何意义"},
          {"6、如何调出不同客商购买商品的不同价格和历史记录"},
          {"7、如何处理商品负数库存销售（仓库无此产品不能出仓）"},
          {"8、什么情况下设置虚拟商品，进销上如何处理"}}},
        {" 进销业务-销售流程（如何处理销售上的各种业务） ",
         {{"1、POS销售、普通销售、企业销售的区别和应用"},
          {"2、POS现金销售如何操作（多应用在超市方式销售上）", D::Menu, "现金POS销售"},
          {"3、什么情况用到销售订单（订单与销售出仓的区别）", D::Menu, "销售订单"},
          {"4、销售订单如何将数据导入销售出仓单（导入订单）"},
          {"5、企业通用方式销售产品出仓（企业版销售出仓）", D::PieceSalesOut},
          {"6、通用销售方式产品出仓（销售出仓）", D::SalesOut},
          {"7、销售后如何结算客户欠款（收款业务）", D::Menu, "销售收款业务"},
          {"8、客户退回商品如何处理（销售退回）", D::Menu, "销售退货"},
          {"9、如何将退货款结算给客户（销售退回付款）", D::Menu, "销售退货付款"},
          {"10、客户的预付款预收和退回（客户预付款）", D::Menu, "客户预付款"},
          {"11、如何用客户的预付款结算业务（收款业务）"},
          {"12、如何查看客户应收款项（客户应收款分析）", D::Menu, "客户未收款统计"},
          {"13、如何知道客户有多少销售订单尚未完成", D::Menu, "销售订单一览表"},
          {"14、客户多少订单产品未完成交货（订单明细分析）", D::Menu, "销售订单明细分析"},
          {"15、快速查询销售业务（销售单查询）", D::Menu, "销售单查询"},
          {"16、和客户进行往来结算业务对账明细（客户往来对账）", D::Menu, "客户来往对账"},
          {"17、查询业务的各种单据下的明细/汇总统计和利润分析", D::Menu, "销售、退货综合统计报表"},
          {"18、销售的会员积分如何计算和产生（会员积分)", D::Menu, "会员积分查询明细报表"}}},
        {" 仓库管理- (仓库的各种业务和库存上的处理） ",
         {{"1、期初库存可用产品进仓处理（旧商家建账可采用）"},
          {"2、产品进出仓如何应用在仓库的各种业务上"},
          {"3、产品进仓的定义和操作（什么时候才会用产品进仓）", D::Menu, "产品进仓"},
          {"4、如何进行仓库盘点，盘点后是否自动计算盈亏", D::Menu, "仓库盘点"},
          {"5、仓库领料（企业内自用或员工领取原料使用时应用）", D::Menu, "仓库领料"},
          {"6、仓库退料（当使用材料或产品退回仓库时应用）", D::Menu, "仓库退料"},
          {"7、仓库调拨（不同机构或不同仓库之间的产品调动）", D::Menu, "仓库调拨"},
          {"8、产品报损（产品损坏、不明原因造成损失等）", D::Menu, "报溢报损"},
          {"9、产品报溢（供应商赠品、盘点盈余应用）", D::Menu, "报溢报损"},
          {"10、产品装配（将多种产品或原料配合成另一种产品）", D::Menu, "产品装配"},
          {"11、产品拆分（将某些产品拆分为多种的其它商品）", D::Menu, "产品拆分"},
          {"12、如何查看各机构或各仓库的库存状态", D::Menu, "库存商品分仓明细报表"},
          {"13、如何查看或仓库产品的变动异常（产品异常追踪）", D::Menu, "产品异常查询"},
          {"14、如何精确查询产品的每项业务变化", D::Menu, "库存变动/商品流通明细分析"},
          {"15、设置商品上下限，及时给采购和销售传递需求数据", D::Menu, "总机构库存报警/上限下限"}}},
        {" 财务管理-如何管理财务上的各种业务  ",
         {{"1、如何在采购单上真接付款结算单据"},
          {"2、给供应商进行付款结算（付款业务）", D::Menu, "采购付款业务"},
          {"3、向供应商进行商品退回款项收回（采购退回收款）", D::Menu, "采购退货收款"},
          {"4、如何在销售出仓单上直接结算客户欠款"},
          {"5、给客户进行批量欠款结算（收款业务）", D::Menu, "销售收款业务"},
          {"6、给客户结算商品退回款项（销售退货付款）", D::Menu, "销售退货付款"},
          {"7、如何给客户进行所有业务往来对账（客户往来对账）", D::Menu, "客户来往对账"},
          {"8、如何设置企业的各种收入、开支的项目类别", D::IncomeSubjects},
          {"9、企业费用、其它开支录入（其它开支）", D::Menu, "其它开支"},
          {"10、企业主营外营收、其它收入录入（其它收入）", D::Menu, "其它收入"},
          {"11、机构各账户的支出和收入明细对账（账户管理）", D::Menu, "其它收支明细报表"},
          {"12、各账户资金流水变动明细查询（资金变动/流水明细）", D::Menu, "资金变动/流水明细"},
          {"13、如何和财务人员核对每天收支账款并进行核对结算"},
          {"14、如何处理客户预付款或会员充值款项（客户预付款）", D::Menu, "客户预付款"},
          {"15、如何查询企业和供应商的应收应付或已结算明细", D::Menu, "借贷欠款查询"},
          {"16、客户主营销售以外的欠款录入（客户挂账）", D::Menu, "客户挂账"},
          {"17、客户、供应商以外的借入借出录入和结算（外部借贷）", D::Menu, "外部借贷"}}},
        {"工资管理-如何管理企业员工考勤和工资计算 ",
         {{"1、录入员工各项固定工资和福利（雇员资料管理）", D::Menu, "雇员资料"},
          {"2、建立各项工资计算项目（工资项目分类）", D::Menu, "工资项目分类"},
          {"3、自动生成工资统计表（工资生成）", D::Menu, "生成工资表报表"},
          {"4、如何录入员工计件工资数据"},
          {"5、如何录入员工计天、计时、加班数据"},
          {"6、如何录入员工奖励、扣罚数据"},
          {"7、如何查询雇员工资明细记录"}}},
        {" 企业会员管理系统操作流程 ",
         {{"1、如何设置会员资料和批发VIP贵宾卡号"},
          {"2、积分活动礼品换领项目设置"},
          {"3、会员如何用积分换领礼品"},
          {"4、会员积分变动调整（增加或减少）"},
          {"5、会员生日录入和提醒设置"},
          {"6、系统关于积分自动产生的说明"},
          {"7、会员在销售过程自动调用会员价格过程"}}},
    };
    return groups;
}

// Finds the entry by its visible caption, not by an item name, so renaming a caption in the menu
// tables cuts the link to the steps that use it. The result points into the table itself and is
// null for steps of another kind, without a target or without a match.
const MenuEntry *setupGuideEntry(const GuideStep &step)
{
    if (step.does != GuideDoes::Menu || !step.target)
        return nullptr;
    // Both sides are trimmed before comparing, so padding in a caption does not matter, but the
    // rest must match exactly: "系统备份" does not find a caption that merely contains it.
    const QString want = QString::fromUtf8(step.target).trimmed();
    for (const MenuEntry &e : menuEntries())
        if (QString::fromUtf8(e.caption).trimmed() == want)
            return &e;
    // The tool bar is searched only when the menu has no match, so the menu entry wins if both
    // carry the caption.
    for (const MenuEntry &e : toolBarEntries())
        if (QString::fromUtf8(e.caption).trimmed() == want)
            return &e;
    return nullptr;
}

namespace {

// Opens a sales bill by its class name, with the menu entry k3_4 as the basis for both kinds. If
// that entry is not found, a default opening is used and the bill is still opened.
void openSalesOutBill(const char *cls)
{
    const MenuEntry *e = findMenuEntry(QStringLiteral("k3_4"));
    ScreenOpening o = e ? openingOf(*e) : ScreenOpening{};
    // Rights, how and caption are replaced whether or not the entry was found; just the remaining
    // fields of the opening come from the menu. The caption is looked up by class, so each of the
    // two bills gets its own.
    o.rights = {18};
    o.how.reset();
    const QString name = QString::fromLatin1(cls);
    o.caption = screenRegistry().caption(name);
    openScreen(name, o);
}

}  // namespace

// Builds all rows once from the table, without touching the database; the ticks stay hidden until
// showEvent calls refreshTicks.
SetupGuideScreen::SetupGuideScreen(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("企业如何做好自己的电子化管理"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("guideScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder grow with the viewport; without it the stretches on both sides of the panel
    // would have no spare width to centre it with.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // Created without a parent because setWidget hands it over to the scroll area, which then
    // deletes it.
    auto *holder = new QWidget;
    scroll->setWidget(holder);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(12, 20, 12, 12);
    auto *panel = named<QFrame>(holder, "p3");
    panel->setFrameShape(QFrame::StyledPanel);
    holderLayout->addStretch(1);
    holderLayout->addWidget(panel, 0, Qt::AlignTop);
    holderLayout->addStretch(1);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(20, 12, 20, 16);
    v->setSpacing(4);

    auto *head = new QHBoxLayout;
    auto *notice = named<QLabel>(panel, "notice",
                                 QStringLiteral("点击黑色文字可直接进入功能模块操作数据，蓝色文字进入帮助视频"));
    QFont nf = notice->font();
    nf.setPointSize(nf.pointSize() + 3);
    nf.setBold(true);
    notice->setFont(nf);
    auto *p4 = named<QLabel>(panel, "p4");
    p4->setPixmap(navIcon("guide").pixmap(40, 40));
    head->addWidget(p4);
    head->addWidget(notice, 1);
    di1 = named<QPushButton>(panel, "di1", QStringLiteral("关闭"));
    di1->setIcon(navIcon("close"));
    connect(di1, &QPushButton::clicked, this, &QWidget::close);
    head->addWidget(di1);
    v->addLayout(head);

    const QIcon tickIcon = navIcon("done");
    for (const GuideGroup &g : setupGuideGroups()) {
        // The first group has a null title: it gets no heading, and its rows are not indented
        // below.
        if (g.title) {
            auto *t = new QLabel(QString::fromUtf8(g.title).trimmed(), panel);
            QFont tf = t->font();
            tf.setBold(true);
            tf.setPointSize(tf.pointSize() + 1);
            t->setFont(tf);
            t->setStyleSheet(QStringLiteral("color: #8a4b08; padding-top: 10px;"));
            v->addWidget(t);
        }
        for (const GuideStep &s : g.steps) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            auto *tick = new QLabel(panel);
            tick->setFixedSize(18, 18);
            tick->setPixmap(tickIcon.pixmap(16, 16));
            tick->setToolTip(QStringLiteral("已建立资料"));
            // Hidden explicitly, which is also what stepTicked reads, so a step counts as unticked
            // until refreshTicks has run.
            tick->setVisible(false);
            // Keeps the place of a hidden tick, so the steps stay aligned.
            QSizePolicy sp = tick->sizePolicy();
            sp.setRetainSizeWhenHidden(true);
            tick->setSizePolicy(sp);
            auto *b = new QPushButton(QString::fromUtf8(s.text), panel);
            b->setFlat(true);
            // The colours follow the notice at the top: black opens a function, blue opens help.
            // Grey is left for steps that are text only.
            QString color = QStringLiteral("#707070");
            if (s.does == GuideDoes::Help)
                color = QStringLiteral("#1a4f9c");
            else if (s.does != GuideDoes::Text)
                color = QStringLiteral("black");
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; padding: 2px 4px; border: none; }"
                                            "QPushButton:hover { text-decoration: underline; }")
                                 .arg(color));
            // A text step gets no click handler and is disabled; its second style sheet replaces
            // the first one to drop the underline on hover, which would suggest a link.
            if (s.does == GuideDoes::Text) {
                b->setEnabled(false);
                b->setStyleSheet(QStringLiteral("QPushButton { color: #707070; text-align: left; padding: 2px 4px; "
                                                "border: none; }"));
            } else {
                b->setCursor(Qt::PointingHandCursor);
                // The handler runs long after this loop has ended. The pointer stays valid because
                // it refers to the static table and not to a copy made here.
                const GuideStep *what = &s;
                connect(b, &QPushButton::clicked, this, [this, what] { stepClick(*what); });
            }
            // Steps under a heading are indented by 18 pixels, those of the untitled group by 0.
            row->addSpacing(g.title ? 18 : 0);
            row->addWidget(tick);
            row->addWidget(b, 1);
            v->addLayout(row);
            // Rows are added in table order, which is the order in which the lookups by text
            // search them. The widgets belong to the panel; the row just refers to them.
            m_rows.push_back({&s, b, tick});
        }
    }
    scroll->verticalScrollBar()->setValue(0);
}

void SetupGuideScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // A widget can be shown many times. The flag limits the connection below to the first time,
    // otherwise each further show would add another handler and repeat the refresh.
    m_shown = true;
    refreshTicks();
    // Back in front after the user entered data in another screen, the
    // ticks follow.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Reacts to the change from inactive to active only. Maximizing a window that is
            // already active has the active flag both before and after, so it causes no new
            // queries.
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                refreshTicks();
        });
}

// Recomputes every tick from the current data, so a tick also disappears again when its data has
// been deleted. Without a usable connection all ticks are hidden.
void SetupGuideScreen::refreshTicks()
{
    DataModule *dm = DM();
    Db *db = nullptr;
    try {
        // The module or its connection may be missing, and fetching the database may throw; in
        // each case db stays null and the guide still works as a plain list.
        if (dm && dm->Connection1)
            db = &dm->main();
    } catch (const DbError &) {
        db = nullptr;
    }
    // The conditions are ordered so that the query comes last: it is skipped without a database
    // and for steps that have no data to check.
    for (Row &r : m_rows)
        r.tick->setVisible(db && r.step->data != SetupData::None && setupDataExists(*db, r.step->data));
}

// Text steps return at once, though their buttons are not connected here anyway. Each kind is
// listed without a default branch, so a compiler can warn when a new kind is added and not
// handled.
void SetupGuideScreen::stepClick(const GuideStep &step)
{
    switch (step.does) {
    case GuideDoes::Text:
        return;
    case GuideDoes::Help:
        MainWindow::ShowWebPage(QString::fromUtf8(step.target));
        return;
    case GuideDoes::IncomeSubjects:
        openSettingsScreen(2);
        return;
    case GuideDoes::PieceSalesOut:
        openSalesOutBill("TSellQY_frm");
        return;
    case GuideDoes::SalesOut:
        openSalesOutBill("TSell_frm");
        return;
    case GuideDoes::Menu:
        // The click is passed to the main window under the entry's item name, as if chosen in the
        // menu. Without a matching entry or a main window nothing happens and no message appears.
        if (const MenuEntry *e = setupGuideEntry(step); e && Mainfrm())
            Mainfrm()->menuClick(QString::fromLatin1(e->item));
        return;
    }
}

// Compares the full text of the button, including its leading number such as "1、". Returns the
// first match, or null when no step has the text.
QPushButton *SetupGuideScreen::stepButton(const QString &text) const
{
    for (const Row &r : m_rows)
        if (r.button->text() == text)
            return r.button;
    return nullptr;
}

// Uses isHidden because it reports the tick's own state; isVisible would also be false whenever
// the screen around it is not shown. An unknown text gives false, the same as a step without a
// tick.
bool SetupGuideScreen::stepTicked(const QString &text) const
{
    for (const Row &r : m_rows)
        if (r.button->text() == text)
            return !r.tick->isHidden();
    return false;
}

// Registration is an explicit call and not a static initializer, so it takes effect only once this
// function has run.
void registerSetupGuide() { registerScreen<SetupGuideScreen>(screenRegistry()); }

}  // namespace tavk

#include "moc_setup_guide_screen.cpp"
