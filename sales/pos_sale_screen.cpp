/*
 * Runs a point-of-sale desk: a product goes from a barcode or a search hit to the entry line, from
 * there into an in-memory cart, and the cart is saved as one sale. barcodeEnter and pickHit fill
 * the entry line and addLine merges it into the cart. paymentClick then either opens the payment
 * panel, which confirmPayment completes, or draws on the customer's prepayment; both ways end in
 * save. Entry and payment are two states, told apart by m_paying, and most commands that would
 * alter the sale return at once while a payment is open.
 */
#include "sales/pos_sale_screen.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/services/data_module.h"
#include "core/services/numbering.h"
#include "core/services/paths.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/guarded_application.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"
#include "platform/print_device.h"
#include "platform/report_dataset_adapter.h"
#include "platform/report_engine.h"
#include "sales/pos_sale_writer.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavk {

namespace {

QString posMoneyText(const Money &m) { return formatNumber(m, QStringLiteral("￥0.00")); }

QLabel *posBigLabel(QWidget *parent, const char *name, int size)
{
    auto *l = named<QLabel>(parent, name);
    QFont f = l->font();
    f.setPointSize(size);
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

PosSaleScreen::PosSaleScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("Possellfrm"));
    setWindowTitle(QStringLiteral("POS销售"));
    setAttribute(Qt::WA_DeleteOnClose);

    // The cart lives in memory only: the data set is unconnected, so its columns are declared here
    // by hand. addLine, save and the grid g1 find them by name, and the receipt gets the same set
    // under the name POS销售, so a renamed field has to be changed in all of these places.
    cart = new DataSet(this);
    cart->setObjectName(QStringLiteral("POS销售"));
    cart->setMode(DataSet::Unconnected);
    cart->addField(QStringLiteral("单号"), FieldType::String);
    for (const char *f : {"商品编号", "单位编号"})
        cart->addField(QString::fromUtf8(f), FieldType::Integer);
    for (const char *f : {"数量", "商品价格", "进价", "小计"})
        cart->addField(QString::fromUtf8(f), FieldType::Money);
    for (const char *f : {"品名", "单位", "条码助记"})
        cart->addField(QString::fromUtf8(f), FieldType::String);
    cart->open();

    // Header: number, time, member, customer, salesperson.
    e_no = namedReadOnly(this, "e_no");
    e_time = named<QLabel>(this, "e_time");
    k1 = named<QLineEdit>(this, "k1");
    k1->setText(QStringLiteral("0"));
    auto *cardButton = namedButton(this, "b_card", QStringLiteral("会员"));
    k5 = namedReadOnly(this, "k5");
    // k9 is the number of the customer the sale is booked to and stays hidden; k5 shows the name
    // that belongs to it. memberEnter, setUp and save set the two together. The prepayment look-up
    // and the saved sale go by k9, so changing k5 alone would show one customer and charge
    // another.
    k9 = named<QLineEdit>(this, "k9");
    k9->setVisible(false);
    cb_employee = named<QComboBox>(this, "cb_employee");
    cb_employee->setMinimumWidth(100);
    auto *header = new QGridLayout;
    layOutForm(header, this,
               {{{QStringLiteral("销售单号:"), e_no}, {QStringLiteral("销售时间:"), e_time}},
                {{QStringLiteral("请输入会员号:"), k1, cardButton}, {QStringLiteral("VIP-客户"), k5}},
                {{QStringLiteral("业务所属员工:"), cb_employee}}});
    l_cashier = named<QLabel>(this, "l_cashier");
    l_account = named<QLabel>(this, "l_account");

    // Entry line.
    entryPanel = named<QWidget>(this, "entryPanel");
    a1 = named<QLineEdit>(entryPanel, "a1");
    a1->setMinimumWidth(140);
    a2 = namedReadOnly(entryPanel, "a2");
    a2->setMinimumWidth(120);
    a3 = named<QLineEdit>(entryPanel, "a3");
    a3->setMaximumWidth(80);
    a4 = named<QLabel>(entryPanel, "a4");
    a4->setMinimumWidth(30);
    a5 = named<QLineEdit>(entryPanel, "a5");
    a5->setMaximumWidth(100);
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("条码/助记:"), entryPanel));
    entry->addWidget(a1);
    entry->addWidget(new QLabel(QStringLiteral("品名:"), entryPanel));
    entry->addWidget(a2, 1);
    entry->addWidget(new QLabel(QStringLiteral("数量:"), entryPanel));
    entry->addWidget(a3);
    entry->addWidget(a4);
    entry->addWidget(new QLabel(QStringLiteral("售价:"), entryPanel));
    entry->addWidget(a5);

    rb_barcode = named<QRadioButton>(entryPanel, "rb_barcode", QStringLiteral("选择条形码输入"));
    rb_mnemonic = named<QRadioButton>(entryPanel, "rb_mnemonic", QStringLiteral("助记码输入选取"));
    c_free = named<QCheckBox>(entryPanel, "c_free", QStringLiteral("自由修改价格数量"));
    c_free->setChecked(true);
    rb_cash = named<QRadioButton>(entryPanel, "rb_cash", QStringLiteral("正常销售收款"));
    rb_prepaid = named<QRadioButton>(entryPanel, "rb_prepaid", QStringLiteral("客户账户预付款扣款"));
    rb_print1 = named<QRadioButton>(entryPanel, "rb_print1", QStringLiteral("打印小标格式-1"));
    rb_print2 = named<QRadioButton>(entryPanel, "rb_print2", QStringLiteral("打印小票格式-2"));
    rb_noprint = named<QRadioButton>(entryPanel, "rb_noprint", QStringLiteral("不打印票据"));
    // The text chosen here is printed on the receipt as 销售类型; the prices in the cart come from the
    // entry line.
    cb_discount = named<QComboBox>(entryPanel, "cb_discount");
    cb_discount->setEditable(true);
    cb_discount->addItems({QStringLiteral("VIP销售模式"), QStringLiteral("98 折-98%"), QStringLiteral("95 折-95%"),
                           QStringLiteral("9 折-90%")});
    // Each call makes a group of its own, so input mode, payment and receipt format are three
    // independent choices although all the buttons sit in entryPanel.
    auto groupOf = [](QWidget *parent, std::initializer_list<QRadioButton *> buttons) {
        auto *g = new QButtonGroup(parent);
        for (QRadioButton *b : buttons)
            g->addButton(b);
        return g;
    };
    groupOf(entryPanel, {rb_barcode, rb_mnemonic});
    groupOf(entryPanel, {rb_cash, rb_prepaid});
    groupOf(entryPanel, {rb_print1, rb_print2, rb_noprint});
    // Checked once grouped: radio buttons of one parent are otherwise one set.
    rb_mnemonic->setChecked(true);
    rb_cash->setChecked(true);
    rb_noprint->setChecked(true);
    auto *options = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{rb_barcode, rb_mnemonic, c_free, cb_discount})
        options->addWidget(w);
    options->addStretch();
    auto *payOptions = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{rb_cash, rb_prepaid, rb_print1, rb_print2, rb_noprint})
        payOptions->addWidget(w);
    payOptions->addStretch();
    auto *entryBox = new QVBoxLayout(entryPanel);
    entryBox->setContentsMargins(0, 0, 0, 0);
    entryBox->addLayout(entry);
    entryBox->addLayout(options);
    entryBox->addLayout(payOptions);

    // Payment panel.
    payPanel = named<QWidget>(this, "payPanel");
    p_due = posBigLabel(payPanel, "p_due", 16);
    p_original = posBigLabel(payPanel, "p_original", 12);
    r1 = named<QLineEdit>(payPanel, "r1");
    QFont big = r1->font();
    big.setPointSize(16);
    r1->setFont(big);
    p_change = posBigLabel(payPanel, "p_change", 16);
    p_discount = posBigLabel(payPanel, "p_discount", 12);
    auto *confirm = namedButton(payPanel, "b_confirm", QStringLiteral("确认收款"));
    auto *leave = namedButton(payPanel, "b_leave", QStringLiteral("退出收款"));
    auto *pay = new QGridLayout(payPanel);
    layOutForm(pay, payPanel,
               {{{QStringLiteral("应付款RMB："), p_due}, {QStringLiteral("原价RMB："), p_original}},
                {{QStringLiteral("收  款RMB："), r1}, {QStringLiteral("找  零RMB："), p_change}},
                {{QStringLiteral("优惠RMB："), p_discount, confirm, 1, leave}}});
    payPanel->setVisible(false);

    // Cart and hits.
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(cart);
    GridColumn name = GridColumn::text(QStringLiteral("品名"), 220);
    name.footer = FooterKind::Text;
    name.footerText = QStringLiteral("合计");
    g1->setColumns({GridColumn::text(QStringLiteral("条码助记"), 120), name, GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 70, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("售价"), QStringLiteral("0.00"), 80),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("0.00"), 90, FooterKind::Sum)});
    g1->setReadOnly(true);
    g3 = named<DataGrid>(this, "g3");
    // Q_foundpro belongs to the data module, not to this screen. Typing in a1 starts the search
    // through FindProducts, g3 shows the result, and pickHit reads its current row.
    g3->setDataSet(DM()->Q_foundpro);
    readOnWhenScrolled(g3->view(), DM()->Q_foundpro);  // the search reads its first hits only
    g3->setColumns({GridColumn::text(QStringLiteral("条码助记"), QStringLiteral("助记编号"), 110),
                    GridColumn::text(QStringLiteral("品名"), 200), GridColumn::text(QStringLiteral("类别"), 90),
                    GridColumn::number(QStringLiteral("报价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("现库存"), QStringLiteral("0.##"), 70),
                    GridColumn::text(QStringLiteral("单位"), 40)});
    g3->setReadOnly(true);
    g3->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));
    g3->setVisible(false);

    m_due = posBigLabel(this, "m_due", 22);
    m_due->setStyleSheet(QStringLiteral("color: #c00000"));

    auto *bar = new QHBoxLayout;
    auto *find = namedButton(this, "b_find", QStringLiteral("查找客户"));
    auto *del = namedButton(this, "b_del", QStringLiteral("删除单行"));
    auto *clear = namedButton(this, "b_clear", QStringLiteral("清空"));
    auto *payButton = namedButton(this, "b_pay", QStringLiteral("收款-F12"));
    auto *design = namedButton(this, "b_design", QStringLiteral("票据设计"));
    auto *quit = namedButton(this, "b_quit", QStringLiteral("退出系统"));
    for (QPushButton *b : {find, del, clear, payButton, design, quit})
        bar->addWidget(b);
    bar->addStretch();
    auto *dueLine = new QHBoxLayout;
    dueLine->addStretch();
    dueLine->addWidget(posBigLabel(this, "l_due", 16));
    findChild<QLabel *>(QStringLiteral("l_due"))->setText(QStringLiteral("客户应付款："));
    dueLine->addWidget(m_due);

    auto *help = new QLabel(QStringLiteral("F9-自由转换商品输入状态，F10-修改价格数量，F12-执行收款，Delete-删除单行\n"
                                           "Insert-选择客户，Ctrl+Delete-清空本单，Alt+Esc-退出系统"),
                            this);

    auto *top = new QVBoxLayout(this);
    top->addLayout(header);
    auto *who = new QHBoxLayout;
    who->addWidget(l_cashier);
    who->addSpacing(30);
    who->addWidget(l_account);
    who->addStretch();
    top->addLayout(who);
    top->addWidget(entryPanel);
    top->addWidget(payPanel);
    top->addWidget(g3, 1);
    top->addWidget(g1, 3);
    top->addLayout(dueLine);
    top->addLayout(bar);
    top->addWidget(help);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &PosSaleScreen::Timer1Timer);

    // The pop-up menu carries the desk's keys.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *back = new QAction(QStringLiteral("退回条码选择"), this);
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    // While a payment is open the entry panel is hidden, so there is no barcode box to go back to
    // and Escape does nothing.
    connect(back, &QAction::triggered, this, [this] {
        if (!paying())
            a1->setFocus();
    });
    QWidget::addAction(back);
    addKey(QStringLiteral("客户选择（会员查找）"), QKeySequence(Qt::Key_Insert), &PosSaleScreen::customerLookup);
    auto *toggleFree = new QAction(QStringLiteral("修改数量价格"), this);
    toggleFree->setShortcut(QKeySequence(Qt::Key_F10));
    connect(toggleFree, &QAction::triggered, this, [this] { c_free->toggle(); });
    QWidget::addAction(toggleFree);
    auto *toggleMode = new QAction(QStringLiteral("条码自定义转换"), this);
    toggleMode->setShortcut(QKeySequence(Qt::Key_F9));
    connect(toggleMode, &QAction::triggered, this,
            [this] { (rb_barcode->isChecked() ? rb_mnemonic : rb_barcode)->setChecked(true); });
    QWidget::addAction(toggleMode);
    addKey(QStringLiteral("打印机转换"), QKeySequence(Qt::Key_F11), &PosSaleScreen::cycleReceipt);
    auto *vip = new QAction(QStringLiteral("输入贵宾号"), this);
    vip->setShortcut(QKeySequence(Qt::Key_F8));
    connect(vip, &QAction::triggered, this, [this] {
        k1->selectAll();
        k1->setFocus();
    });
    QWidget::addAction(vip);
    addKey(QStringLiteral("清除单项商品"), QKeySequence(Qt::Key_Delete), &PosSaleScreen::deleteLine);
    addKey(QStringLiteral("清空销售单"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &PosSaleScreen::clearSale);
    addKey(QStringLiteral("执行收款"), QKeySequence(Qt::Key_F12), &PosSaleScreen::paymentClick);
    auto *exit = new QAction(QStringLiteral("退出系统"), this);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Escape));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QWidget::addAction(exit);
    // Limits the keys to moments when the focus is in this screen or a child of it; the default
    // context would let them fire from anywhere in the window. The loop has to come after the last
    // addAction, since it reaches only actions that are already added.
    for (QAction *a : actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(cardButton, &QPushButton::clicked, this, &PosSaleScreen::memberEnter);
    connect(k1, &QLineEdit::returnPressed, this, &PosSaleScreen::memberEnter);
    connect(a1, &QLineEdit::returnPressed, this, &PosSaleScreen::barcodeEnter);
    // textEdited fires for typing only. With textChanged, the product number that pickHit writes
    // into a1, or the clear in resetEntry, would start a new search.
    connect(a1, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!rb_mnemonic->isChecked() || text.trimmed().isEmpty()) {
            g3->setVisible(false);
            return;
        }
        DM()->FindProducts(text.trimmed());
        g3->setVisible(true);
    });
    // Emptying the name gives up the chosen product, so that addLine cannot book a product whose
    // name is gone. The test on m_productId also stops a loop, because resetEntry clears a2
    // itself.
    connect(a2, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && m_productId != 0)
            resetEntry();
    });
    connect(a3, &QLineEdit::returnPressed, this, [this] { a5->setFocus(); });
    connect(a5, &QLineEdit::returnPressed, this, &PosSaleScreen::addLine);
    connect(g3, &DataGrid::recordDoubleClicked, this, &PosSaleScreen::pickHit);
    connect(r1, &QLineEdit::textChanged, this, &PosSaleScreen::updateChange);
    connect(r1, &QLineEdit::returnPressed, this, &PosSaleScreen::confirmPayment);
    connect(confirm, &QPushButton::clicked, this, &PosSaleScreen::confirmPayment);
    connect(leave, &QPushButton::clicked, this, &PosSaleScreen::cancelPayment);
    connect(find, &QPushButton::clicked, this, &PosSaleScreen::customerLookup);
    connect(del, &QPushButton::clicked, this, &PosSaleScreen::deleteLine);
    connect(clear, &QPushButton::clicked, this, &PosSaleScreen::clearSale);
    connect(payButton, &QPushButton::clicked, this, &PosSaleScreen::paymentClick);
    connect(design, &QPushButton::clicked, this, &PosSaleScreen::receiptDesignClick);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Changing an option sends the cashier back to the barcode box.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rb_barcode, rb_mnemonic, c_free, rb_cash,
                                                                        rb_prepaid})
        connect(b, &QAbstractButton::toggled, this, [this](bool) {
            // These handlers are connected after the defaults are checked, so building the screen
            // does not run them. Switching between two radio buttons runs this twice, once for
            // each button, with the same result.
            g3->setVisible(false);
            a1->setFocus();
        });
    // eventFilter tells a1 from the hit list only by "is it a1", so anything else that gets this
    // filter is treated as part of the list. The table views inside g3 need it too, because key
    // presses go to the focused view and not to the grid around it.
    a1->installEventFilter(this);
    g3->installEventFilter(this);
    for (QTableView *v : g3->findChildren<QTableView *>())
        v->installEventFilter(this);
}

// Covers a screen that is destroyed without a close event; after a normal close m_mainHidden is
// already false and the call does nothing.
PosSaleScreen::~PosSaleScreen() { restoreMainWindow(); }

void PosSaleScreen::addKey(const QString &text, const QKeySequence &key, void (PosSaleScreen::*slot)())
{
    auto *a = new QAction(text, this);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    QWidget::addAction(a);
}

// Takes over the main window, applies the stored options, starts the clock and only then loads the
// desk. The main window is changed before setUp can fail, which is why closing has to restore it.
void PosSaleScreen::FormShow()
{
    const Session &s = session();
    if (MainWindow *main = Mainfrm()) {
        // The desk takes the whole window while it is open.
        if (main->toolBar1())
            main->toolBar1()->setVisible(false);
        main->statusBar()->setVisible(false);
        if (QMenu *trade = main->mainMenu(QStringLiteral("mTrade")))
            trade->menuAction()->setEnabled(false);
        m_mainHidden = true;
    }
    // In these settings -1 means on. Any other value leaves the constructor's defaults: search by
    // mnemonic and no receipt.
    if (s.gPosBarcodeInput == -1)
        rb_barcode->setChecked(true);
    if (s.gPosAutoPrint == -1)
        rb_print1->setChecked(true);
    Timer1Timer();
    Timer1->start();
    // The close is posted to the event loop, so it happens after this show has finished and not in
    // the middle of it.
    if (!setUp())
        QTimer::singleShot(0, this, &QWidget::close);
}

// Reached from both closeEvent and the destructor. The flag is cleared first, so the main window
// is restored once, and a screen that never hid anything leaves it alone.
void PosSaleScreen::restoreMainWindow()
{
    if (!m_mainHidden)
        return;
    m_mainHidden = false;
    if (MainWindow *main = Mainfrm()) {
        if (main->toolBar1())
            main->toolBar1()->setVisible(true);
        main->statusBar()->setVisible(true);
        if (QMenu *trade = main->mainMenu(QStringLiteral("mTrade")))
            trade->menuAction()->setEnabled(true);
    }
}

// The clock shows the session's date and time, and save stamps the sale from the session as well,
// so the two follow one source.
void PosSaleScreen::Timer1Timer()
{
    const Session &s = session();
    e_time->setText(s.gTodayText + QLatin1Char(' ') + s.gNowTimeText);
}

// Prepares an empty sale and returns false if the desk cannot sell. The default warehouse and the
// default account must both exist and both belong to the operator's shop; a missing one gives a
// message, while one of another shop also schedules the end of the whole program. FormShow closes
// the screen on false. clearSale uses the same routine to start again.
bool PosSaleScreen::setUp()
{
    const Session &s = session();
    Db &db = DM()->main();
    cb_discount->setEditText(QStringLiteral("VIP销售模式"));
    // This number is a proposal for display. save replaces it with the number the writer returns.
    e_no->setText(NewDocumentNo(QStringLiteral("P"), QStringLiteral("销售POS主表"), QStringLiteral("销售单号")));

    const DbRows wh = db.select(QStringLiteral("select 仓库名字,shopid from 仓库资料 where 仓库编号=:a"),
                                {{QStringLiteral("a"), s.gPosWarehouseId}});
    if (wh.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("POS默认销售仓库没有设置或已被删除，请在系统基本设置中设置POS默认资料"));
        return false;
    }
    if (wh.value(0, QStringLiteral("shopid")).toInt() != s.gShopId) {
        MainWindow::ShowInfo(QStringLiteral("POS默认销售仓库非属本机构，软件将会自动关闭，请重新更换操作员进入或重新设置本系统POS默认资料"));
        // Posted, so that this function can return false to its caller before the program starts
        // to exit.
        if (Mainfrm())
            QTimer::singleShot(0, Mainfrm(), &MainWindow::exitProgram);
        return false;
    }
    const DbRows acc = db.select(QStringLiteral("select 账户名称,shopid from 财_账户 where 账户编号=:a"),
                                 {{QStringLiteral("a"), s.gPosAccountId}});
    if (acc.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("POS默认销售账户没有设置或已被删除，请在系统基本设置中设置POS默认资料"));
        return false;
    }
    if (acc.value(0, QStringLiteral("shopid")).toInt() != s.gShopId) {
        MainWindow::ShowInfo(QStringLiteral("POS默认销售账户非属本机构，软件将会自动关闭，请重新更换操作员进入或重新设置本系统POS默认资料"));
        if (Mainfrm())
            QTimer::singleShot(0, Mainfrm(), &MainWindow::exitProgram);
        return false;
    }
    l_cashier->setText(QStringLiteral("当前收款员：") + s.gOperatorName + QStringLiteral(" 销售仓-") +
                       wh.value(0, QStringLiteral("仓库名字")).toString());
    l_account->setText(QStringLiteral("当前收款账户-") + acc.value(0, QStringLiteral("账户名称")).toString());

    // Kept in a member because memberEnter and save go back to the default customer without
    // another query.
    m_defaultCustomerName = db.scalar(QStringLiteral("select 名称 from Quenda_客户资料 where 编号=:a"),
                                      {{QStringLiteral("a"), s.gPosCustomerId}})
                                .toString();
    k5->setText(m_defaultCustomerName);
    k9->setText(QString::number(s.gPosCustomerId));
    k1->setText(QStringLiteral("0"));
    cb_employee->clear();
    const DbRows staff = db.select(
        QStringLiteral("select 名字 from 雇员资料 where 离职=0 and 标志=-1 and shopid=1 order by 名字"));
    for (const QVariantList &r : staff.rows)
        cb_employee->addItem(r.value(0).toString());

    // Closing and reopening is how this screen empties the in-memory cart. cartChanged has to
    // follow, since the amount on display is only refreshed when it is called.
    cart->close();
    cart->open();
    cartChanged();
    resetEntry();
    return true;
}

// Brings the entry line back to one piece at price 0 with no product, hides the hits and puts the
// cursor in the barcode box, ready for the next scan.
void PosSaleScreen::resetEntry()
{
    // Must be zero before a2 is cleared further down: the textChanged handler of a2 calls this
    // function again while a product is still set.
    m_productId = 0;
    m_unitId = 0;
    m_cost = Money();
    m_vipPrice = Money();
    a1->clear();
    a3->setText(QStringLiteral("1.00"));
    a4->clear();
    a5->setText(QStringLiteral("0"));
    a2->clear();
    g3->setVisible(false);
    a1->setFocus();
}

// The text 0 in k1 stands for a sale without a member card, and setUp, save and a failed
// memberEnter put it back. The price is picked when a product is chosen, so lines already in the
// cart keep theirs when k1 changes.
bool PosSaleScreen::memberPrices() const { return k1->text().trimmed() != QStringLiteral("0"); }

// Text that is not a number gives card 0, the same value as no member.
int PosSaleScreen::memberCard() const
{
    bool ok = false;
    const int card = k1->text().trimmed().toInt(&ok);
    return ok ? card : 0;
}

// Looks up the customer who holds the card and books the sale to that customer. Card 0 and text
// that is no number skip the query and end up with the unknown cards: the default customer comes
// back, k1 returns to 0 and stays focused for another try. Cart lines are not repriced.
void PosSaleScreen::memberEnter()
{
    const QString text = k1->text().trimmed();
    bool ok = false;
    const int card = text.toInt(&ok);
    DbRows r;
    if (ok && card != 0)
        r = DM()->main().select(QStringLiteral("select 编号,名称 from Quenda_客户资料 where 卡号=:a"),
                                {{QStringLiteral("a"), card}});
    if (r.isEmpty()) {
        k9->setText(QString::number(session().gPosCustomerId));
        k5->setText(m_defaultCustomerName);
        MainWindow::ShowInfo(QStringLiteral("没有此贵宾卡号码,请重新输入!"));
        k1->setText(QStringLiteral("0"));
        k1->selectAll();
        k1->setFocus();
        return;
    }
    k5->setText(r.value(0, QStringLiteral("名称")).toString());
    k9->setText(r.value(0, QStringLiteral("编号")).toString());
    a1->setFocus();
}

// Keeps what the entry line does not show, the product number, cost and member price, until
// addLine or resetEntry. The number is set before the name, because the handler of a2 looks at it
// when the text changes.
void PosSaleScreen::chosenProduct(int productId, const QString &name, const Money &cost, const Money &vipPrice)
{
    m_productId = productId;
    m_cost = cost;
    m_vipPrice = vipPrice;
    a2->setText(name);
}

// In mnemonic mode Enter takes the current hit, if the list is showing one. In barcode mode it
// looks for an exact barcode, then for the price row of the product's default unit. If either is
// missing the entry is reset, so no half-filled product stays behind.
void PosSaleScreen::barcodeEnter()
{
    const QString text = a1->text().trimmed();
    if (text.isEmpty())
        return;
    if (rb_mnemonic->isChecked()) {
        if (g3->isVisible() && DM()->Q_foundpro->recordCount() > 0)
            pickHit();
        return;
    }
    Db &db = DM()->main();
    // One indexed look-up by barcode; the unit row by its product.
    const DbRows p = db.select(QStringLiteral("select 商品编号,品名,平均价,贵宾价 from 商品资料 where 条形码=:a limit 1"),
                               {{QStringLiteral("a"), text}});
    if (p.isEmpty()) {
        desktop().messages().show(MessageKind::Information, QStringLiteral("提示"),
                                  QStringLiteral("本商品还没有入仓，或可用代码输入!"));
        resetEntry();
        return;
    }
    const int productId = p.value(0, QStringLiteral("商品编号")).toInt();
    chosenProduct(productId, p.value(0, QStringLiteral("品名")).toString(),
                  Money::fromVariant(p.value(0, QStringLiteral("平均价"))),
                  Money::fromVariant(p.value(0, QStringLiteral("贵宾价"))));
    const DbRows u = db.select(QStringLiteral("select 编号,单位,销售价 from 商品价格 where 商品编号=:a and 默认单位=:b"),
                               {{QStringLiteral("a"), productId}, {QStringLiteral("b"), 1}});
    if (u.isEmpty()) {
        desktop().messages().show(MessageKind::Information, QStringLiteral("提示"),
                                  QStringLiteral("本商品没输入单位和单价,请修改商品资料!"));
        resetEntry();
        return;
    }
    a4->setText(u.value(0, QStringLiteral("单位")).toString());
    m_unitId = u.value(0, QStringLiteral("编号")).toInt();
    // With 0 in k1 the price is the 销售价 of the default unit; with a card number there it is the
    // product's 贵宾价.
    const Money price = memberPrices() ? m_vipPrice : Money::fromVariant(u.value(0, QStringLiteral("销售价")));
    a5->setText(price.toPlainString());
    // With free editing off, the scan goes straight into the cart with the quantity standing in
    // a3, which resetEntry sets to 1.00. With it on, the cursor stops at the quantity, and Enter
    // leads on to the price and then to addLine.
    if (!c_free->isChecked())
        addLine();
    else if (!a2->text().isEmpty()) {
        a3->selectAll();
        a3->setFocus();
    }
}

// Fills the entry line from the current search hit, as barcodeEnter does from a barcode. It is
// reached by Enter in a1, by Enter in the list and by a double-click.
void PosSaleScreen::pickHit()
{
    DataSet *hits = DM()->Q_foundpro;
    if (!hits->isOpen() || hits->recordCount() == 0)
        return;
    const int productId = hits->fieldByName(QStringLiteral("商品编号")).asInt();
    a1->setText(QString::number(productId));
    chosenProduct(productId, hits->fieldByName(QStringLiteral("品名")).asString(),
                  hits->fieldByName(QStringLiteral("平均价")).asMoney(),
                  hits->fieldByName(QStringLiteral("贵宾价")).asMoney());
    a4->setText(hits->fieldByName(QStringLiteral("单位")).asString());
    // A hit is entered with unit number 0, whereas a scan stores the number of its price row.
    // addLine compares unit numbers, so the same product scanned and picked at one price makes two
    // cart lines.
    m_unitId = 0;
    const Money price = memberPrices() ? m_vipPrice : hits->fieldByName(QStringLiteral("报价")).asMoney();
    a5->setText(price.toPlainString());
    g3->setVisible(false);
    if (!c_free->isChecked()) {
        addLine();
        return;
    }
    a3->selectAll();
    a3->setFocus();
}

// Checks the entry line and books it. Quantity and price are read back from the boxes, so what the
// cashier typed over the proposed values counts. The checks run from left to right, and each
// failure leaves the cursor in the box to correct. A price of zero is allowed after a question,
// for gifts.
void PosSaleScreen::addLine()
{
    if (a2->text().isEmpty() || m_productId == 0) {
        a1->setFocus();
        return;
    }
    const std::optional<Money> qty = parseAmount(a3->text());
    if (!qty) {
        MainWindow::ShowInfo(QStringLiteral("销售数量必须是数字，请重新输入!"));
        a3->selectAll();
        a3->setFocus();
        return;
    }
    if (qty->isZero()) {
        MainWindow::ShowInfo(QStringLiteral("销售数量不能为零!"));
        a3->setFocus();
        return;
    }
    const std::optional<Money> price = parseAmount(a5->text());
    if (!price) {
        MainWindow::ShowInfo(QStringLiteral("商品价格必须是数字，请重新输入!"));
        a5->selectAll();
        a5->setFocus();
        return;
    }
    if (price->isZero() &&
        MainWindow::AskDeclined(QStringLiteral("本商品价格为零,请核对是否是不是赠品或礼品!"))) {
        a5->setFocus();
        return;
    }
    // The same product, unit and price is one line.
    const Money q = qty->rounded(2);
    // The rounded price is the one stored and the one searched for, so 3.50001 and 3.5 meet on the
    // same line.
    const Money p = price->rounded(4);
    // locate also makes the row it finds the current one, so the edit lands on it. Two pieces at
    // 3.5 followed by three more of the same unit and price leave one line with quantity 5. Such a
    // line keeps the cost and name it got when it was first added.
    if (cart->locate(QStringList{QStringLiteral("商品编号"), QStringLiteral("单位编号"), QStringLiteral("商品价格")},
                     QVariantList{m_productId, m_unitId, p.toVariant()})) {
        cart->edit();
        cart->fieldByName(QStringLiteral("数量")).setMoney(cart->fieldByName(QStringLiteral("数量")).asMoney() + q);
    } else {
        cart->append();
        cart->setValue(QStringLiteral("单号"), e_no->text());
        cart->setValue(QStringLiteral("商品编号"), m_productId);
        cart->setValue(QStringLiteral("单位编号"), m_unitId);
        cart->fieldByName(QStringLiteral("数量")).setMoney(q);
        cart->fieldByName(QStringLiteral("商品价格")).setMoney(p);
        cart->fieldByName(QStringLiteral("进价")).setMoney(m_cost);
        cart->setValue(QStringLiteral("品名"), a2->text());
        cart->setValue(QStringLiteral("单位"), a4->text());
        cart->setValue(QStringLiteral("条码助记"), a1->text().trimmed());
    }
    // Worked out from the line's whole quantity, not added to the old subtotal, so any rounding is
    // applied once per line. Both branches reach this with the row still being edited, and it has
    // to stay before post.
    cart->fieldByName(QStringLiteral("小计"))
        .setMoney(posLineSubtotal(cart->fieldByName(QStringLiteral("数量")).asMoney(), p, session().gPosNoRounding != 0));
    cart->post();
    cartChanged();
    resetEntry();
}

void PosSaleScreen::cartChanged() { m_due->setText(posMoneyText(amountDue())); }

// Summed from the cart at each call and not stored, so it cannot lag behind the lines. The index
// called qty here is that of 小计, not of the quantity.
Money PosSaleScreen::amountDue() const
{
    Money due;
    const int qty = cart->fieldIndex(QStringLiteral("小计"));
    for (int i = 0; i < cart->recordCount(); ++i)
        due += Money::fromVariant(cart->valueAt(i, qty));
    return due;
}

bool PosSaleScreen::paying() const { return m_paying; }

void PosSaleScreen::deleteLine()
{
    // The payment panel shows an amount taken from the cart when it opened, so lines may not be
    // removed until the payment is finished or left.
    if (paying())
        return;
    if (cart->recordCount() > 0 &&
        !MainWindow::AskDeclined(QStringLiteral("是否删除清单中 ") + cart->fieldByName(QStringLiteral("品名")).asString() +
                                 QStringLiteral("的销售项目？"))) {
        cart->remove();
        cartChanged();
    }
    a1->setFocus();
}

void PosSaleScreen::clearSale()
{
    if (paying())
        return;
    // AskDeclined is true when the user says no, so the sale is cleared only after a yes.
    if (!MainWindow::AskDeclined(QStringLiteral("是否清空销售数据并重开销售单？")))
        setUp();
}

void PosSaleScreen::customerLookup()
{
    if (paying())
        return;
    FormLookupTarget target(this);
    ShowLookup(38, target);
}

// Steps through the receipt choices in a ring: no receipt, format 1, format 2, and back to none.
void PosSaleScreen::cycleReceipt()
{
    if (rb_noprint->isChecked())
        rb_print1->setChecked(true);
    else if (rb_print1->isChecked())
        rb_print2->setChecked(true);
    else
        rb_noprint->setChecked(true);
}

// Switches between entry and payment. Hiding entryPanel also puts the payment and receipt buttons
// out of reach, so the method chosen at paymentClick is still the one save reads.
void PosSaleScreen::showPayPanel(bool on)
{
    m_paying = on;
    entryPanel->setVisible(!on);
    payPanel->setVisible(on);
    if (on) {
        const Money due = amountDue();
        p_due->setText(posMoneyText(due));
        p_original->setText(posMoneyText(due));
        p_discount->clear();
        r1->setText(QStringLiteral("0"));
        r1->selectAll();
        r1->setFocus();
    } else {
        r1->setText(QStringLiteral("0"));
        a1->setFocus();
    }
}

// Runs on every change of the received amount. Text that is not a number counts as nothing
// received, so the cashier can type freely without messages; confirmPayment does the strict check.
void PosSaleScreen::updateChange()
{
    const Money received = parseAmount(r1->text()).value_or(Money());
    p_change->setText(posMoneyText(posChange(received, amountDue())));
}

// Starts the payment by the chosen method. Cash only opens the panel and waits for confirmPayment.
// Prepayment needs no amount from the cashier, so it checks the customer's balance, asks once and
// saves directly.
void PosSaleScreen::paymentClick()
{
    if (paying())
        return;
    const Money due = amountDue();
    // A first check before any method is tried, at a point where no money has been counted. An
    // empty text means no objection; any other text is shown and stops the payment.
    const QString zero = posPaymentRefusal(PosPayment::Cash, due, cart->recordCount(), due, Money(), QString());
    if (!zero.isEmpty()) {
        MainWindow::ShowInfo(zero);
        a1->setFocus();
        return;
    }
    if (rb_cash->isChecked()) {
        showPayPanel(true);
        return;
    }
    const DbRows r = DM()->main().select(QStringLiteral("select 预付款 from Quenda_客户资料 where 编号=:a"),
                                         {{QStringLiteral("a"), k9->text().toInt()}});
    // A customer who is not found has no balance at all, which differs from a balance of zero: in
    // that case the cursor goes to the member box. The question further down dereferences balance,
    // so posPaymentRefusal has to return a text whenever it is empty.
    const std::optional<Money> balance =
        r.isEmpty() ? std::nullopt : std::optional<Money>(Money::fromVariant(r.value(0, QStringLiteral("预付款"))));
    const QString refusal = posPaymentRefusal(PosPayment::Prepaid, due, cart->recordCount(), Money(), balance, k5->text());
    if (!refusal.isEmpty()) {
        MainWindow::ShowInfo(refusal);
        if (!balance)
            k1->setFocus();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("客户：") + k5->text() + QStringLiteral(" 预付款账户剩余金额-￥") +
                                balance->toPlainString() + QStringLiteral("元,扣除应收款-") + m_due->text() +
                                QStringLiteral("元,是否确定？")))
        return;
    save();
}

// Accepts cash only if it covers the amount due. With 37.50 due, 30 is turned down and the box
// goes back to 0, while 50 leads on to the last question and then to save.
void PosSaleScreen::confirmPayment()
{
    if (!paying())
        return;
    const std::optional<Money> received = parseAmount(r1->text());
    if (!received || *received < amountDue()) {
        MainWindow::ShowInfo(posCashShortText());
        r1->setText(QStringLiteral("0"));
        r1->selectAll();
        r1->setFocus();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("确定收款，请注意钱币的真伪！")))
        return;
    save();
}

void PosSaleScreen::cancelPayment() { showPayPanel(false); }

// Collects the sale from the screen, has PosSaleWriter store it, prints if wanted and clears the
// desk. It relies on confirmPayment or paymentClick having checked the payment. If the writer
// refuses or the database fails, it returns before anything is reset, so cart and customer are
// still there for another try.
void PosSaleScreen::save()
{
    const Session &s = session();
    PosSale sale;
    sale.no = e_no->text();
    sale.customerId = k9->text().toInt();
    sale.customerName = k5->text();
    sale.memberCard = memberCard();
    sale.warehouseId = s.gPosWarehouseId;
    sale.accountId = s.gPosAccountId;
    sale.noRounding = s.gPosNoRounding != 0;
    sale.payment = rb_prepaid->isChecked() ? PosPayment::Prepaid : PosPayment::Cash;
    // A prepaid sale counts as paid with exactly the amount due. For cash the box is read again,
    // which confirmPayment has just found to be a number that covers the amount.
    sale.received = sale.payment == PosPayment::Cash ? parseAmount(r1->text()).value_or(Money()) : amountDue();
    sale.saleTime = QDateTime(s.gToday, s.gNowTime);
    // The lines go over with quantity, price and cost but without the subtotals shown in the cart;
    // the rounding setting travels with the sale instead.
    const int product = cart->fieldIndex(QStringLiteral("商品编号"));
    const int unit = cart->fieldIndex(QStringLiteral("单位编号"));
    const int qty = cart->fieldIndex(QStringLiteral("数量"));
    const int price = cart->fieldIndex(QStringLiteral("商品价格"));
    const int cost = cart->fieldIndex(QStringLiteral("进价"));
    for (int i = 0; i < cart->recordCount(); ++i)
        sale.lines.append({cart->valueAt(i, product).toInt(), cart->valueAt(i, unit).toInt(),
                           Money::fromVariant(cart->valueAt(i, qty)), Money::fromVariant(cart->valueAt(i, price)),
                           Money::fromVariant(cart->valueAt(i, cost))});
    QString no;
    try {
        no = PosSaleWriter(DM()->main()).save(sale);
    } catch (const PosSaleRefused &e) {
        MainWindow::ShowInfo(e.message());
        return;
    } catch (const DbError &e) {
        showFailure(QStringLiteral("POS销售没有保存："), e);
        return;
    }
    e_no->setText(no);
    MainWindow::ShowInfo(QStringLiteral("收款成功，谢谢你的光临，欢迎下次再来!"));
    // Has to come before the cart is emptied, because the receipt prints the cart's rows and takes
    // the total and the change from amountDue.
    if (!rb_noprint->isChecked())
        printReceipt(no, sale.received, posChange(sale.received, amountDue()));

    // Ready for the next customer.
    showPayPanel(false);
    cb_discount->setEditText(QStringLiteral("系统默认折扣"));
    e_no->setText(NewDocumentNo(QStringLiteral("P"), QStringLiteral("销售POS主表"), QStringLiteral("销售单号")));
    // The next sale starts with the default customer and without a card, so the last customer's
    // prices and prepayment do not carry over. The payment method and receipt format stay as the
    // cashier left them.
    k9->setText(QString::number(s.gPosCustomerId));
    k5->setText(m_defaultCustomerName);
    k1->setText(QStringLiteral("0"));
    cart->close();
    cart->open();
    cartChanged();
    resetEntry();
}

QString PosSaleScreen::receiptTemplate() const
{
    return rb_print2->isChecked() ? QStringLiteral("Pos销售单2") : QStringLiteral("Pos销售单1");
}

// Loads the chosen template and fills it from the current cart. Mainfrm() must not be null here;
// both callers test it first. The template comes from gPrintDir, or from printDir() when that is
// empty, and its name is used as a direct continuation of the folder, so the folder must end with
// a separator.
void PosSaleScreen::prepareReceipt(const QString &no, const Money &received, const Money &change)
{
    const Session &s = session();
    MainWindow *main = Mainfrm();
    ReportEngine &r = main->Report1();
    r.clear();
    const QString folder = s.gPrintDir.isEmpty() ? printDir() : s.gPrintDir;
    r.loadOrDefault(folder + receiptTemplate() + QStringLiteral(".apt"));
    r.clearDatasets();
    tavk::addDataset(r, *cart, QStringLiteral("POS销售"));
    main->SetReportVariables();
    const QList<QPair<QString, QString>> vars = {
        {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("销售单")},
        {QStringLiteral("销售类型"), cb_discount->currentText()},
        {QStringLiteral("Pos单号"), no},
        {QStringLiteral("销售时间"), s.gTodayText + QLatin1Char(' ') + s.gNowTimeText},
        {QStringLiteral("机器号"), QString::number(s.gMachineNo)},
        {QStringLiteral("总金额"), amountDue().toPlainString()},
        {QStringLiteral("操作员号"), QString::number(s.gOperatorId)},
        {QStringLiteral("操作员"), s.gOperatorName},
        {QStringLiteral("顾客付款"), received.toPlainString()},
        {QStringLiteral("找零"), change.toPlainString()}};
    for (const auto &v : vars)
        r.setVariable(v.first, v.second);
}

void PosSaleScreen::printReceipt(const QString &no, const Money &received, const Money &change)
{
    MainWindow *main = Mainfrm();
    if (!main)
        return;
    // The sale is saved whatever happens here: a desk without a printer is
    // told so, and no preview holds up the next customer.
    if (!main->Report1().printDevice().hasPrinter()) {
        desktop().messages().show(MessageKind::Warning, QStringLiteral("警告"),
                                  QStringLiteral("未安装打印机，本单已保存，票据没有打印。"));
        return;
    }
    // Failures end in a warning here, so that save goes on to clear the desk for a sale that is
    // already stored. The second copy reuses the report prepared for the first.
    try {
        prepareReceipt(no, received, change);
        main->Report1().printWithoutDialog();
        if (session().gPosPrintTwice == -1)
            main->Report1().printWithoutDialog();
    } catch (const std::exception &e) {
        desktop().messages().show(MessageKind::Warning, QStringLiteral("警告"),
                                  QStringLiteral("票据没有打印：") + errorMessage(e));
    }
}

void PosSaleScreen::receiptDesignClick()
{
    if (!LoginDialog::HasRight(42))
        return;
    // Without a receipt format there is no template to open: receiptTemplate would fall back to
    // format 1, which the user has not chosen.
    if (rb_noprint->isChecked()) {
        MainWindow::ShowInfo(QStringLiteral("请选择打印票据格式！"));
        return;
    }
    MainWindow *main = Mainfrm();
    if (!main)
        return;
    try {
        // Opens the designer with the present cart as sample data and with zero for payment and
        // change, as nothing has been paid.
        prepareReceipt(e_no->text(), Money(), Money());
        main->Report1().design();
    } catch (const std::exception &e) {
        desktop().messages().show(MessageKind::Warning, QStringLiteral("警告"), errorMessage(e));
    }
}

// Lets the cashier work the hit list without a mouse. Down in the barcode box moves into the list
// while it is visible, Enter there takes the hit, and Left goes back to the box. These keys are
// consumed; the others go on to the base class, so Up and Down still move through the list.
bool PosSaleScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == a1 && key == Qt::Key_Down && g3->isVisible()) {
            g3->setFocus();
            return true;
        }
        if (watched != a1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            pickHit();
            return true;
        }
        if (watched != a1 && key == Qt::Key_Left) {
            a1->setFocus();
            return true;
        }
    }
    return FirstShow<QWidget>::eventFilter(watched, event);
}

// Asks only when the cart has lines, since closing drops them unsaved. A refusal ignores the event
// and leaves everything running; otherwise the clock stops and the main window gets its tool bar,
// status bar and menu back before the screen goes.
void PosSaleScreen::closeEvent(QCloseEvent *e)
{
    if (cart->recordCount() > 0 &&
        MainWindow::AskDeclined(
            QStringLiteral("销售表中还有数据未入库,是否真正退出?退出将会自动删除未入库单据!"))) {
        e->ignore();
        return;
    }
    Timer1->stop();
    restoreMainWindow();
    e->accept();
}

}  // namespace tavk

#include "moc_pos_sale_screen.cpp"
