/*
 * Runs the window in which a computer is put together from parts, priced, saved and printed. Q1
 * holds the list; texts, date and staff are bound to its current row through m_source, while
 * amounts, quantity and status are filled by showRow and read back by gather. m_state (0 browsing,
 * 1 adding, 2 changing) decides what a button does, and m_loading keeps the figures from being
 * recalculated while code fills the boxes. A save goes from gather to ConfigurationBook, then
 * cancels the row in Q1 and reads the list again.
 */
#include "service/quotation_screens.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/number_format.h"
#include "service/quotation_book.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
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

namespace {

// Two decimals and no thousands separator, so 1234.5 shows as 1234.50. The boxes filled with this
// text are parsed again by showFigures and gather, so the format has to stay one that they can
// read.
QString configurationMoneyText(Money m)
{
    return formatNumber(m, QStringLiteral("0.00"));
}

// The tail of a select: callers put "select " in front and append more conditions with " and", so
// it has to end inside the where clause. :c must be bound each time, to a containsPattern text
// escaped with ! or to a bare % when no category is chosen.
const char *const kConfigurationPartColumns =
    "商品编号,品名,类别,现有库存,报价,贵宾价,进价 from 商品资料 where 类别 like :c escape '!'";

}  // namespace

// Creates and places the widgets, binds them to Q1, then connects the signals. setEditing(false)
// has to stay at the end, since it touches the buttons, the part boxes, the status filters and
// partsPanel, which must all exist by then.
PcConfigurationScreen::PcConfigurationScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZComputerfrm"));
    setWindowTitle(QStringLiteral("电脑组装DIY"));
    Q1 = new DataSet(this);
    Q1->setObjectName(QStringLiteral("Q1"));
    qParts = new DataSet(this);
    qParts->setObjectName(QStringLiteral("qParts"));
    m_source = new DataSource(Q1, this);

    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    bExit = named<QToolButton>(bar, "bExit", QStringLiteral("退出"));
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b5 = named<QToolButton>(bar, "b5", QStringLiteral("打印"));
    auto *printMenu = new QMenu(b5);
    printMenu->addAction(QStringLiteral("打印客户报价单"), this, [this] { runGuarded([this] { print(false); }); });
    printMenu->addAction(QStringLiteral("打印供货商询价单"), this, [this] { runGuarded([this] { print(true); }); });
    b5->setMenu(printMenu);
    b5->setPopupMode(QToolButton::InstantPopup);
    bCost = named<QToolButton>(bar, "bCost", QStringLiteral("显示成本"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("复制配置新增"));
    C_design = named<QCheckBox>(bar, "C_design", QStringLiteral("打印设计"));
    E_search = named<QLineEdit>(bar, "E_search");
    bSearch = named<QToolButton>(bar, "bSearch", QStringLiteral("查询"));
    for (QWidget *w : std::initializer_list<QWidget *>{bExit, b1, b2, b3, b5, bCost, b4, C_design})
        barLayout->addWidget(w);
    barLayout->addStretch();
    barLayout->addWidget(new QLabel(QStringLiteral("客户配置查询:"), bar));
    barLayout->addWidget(E_search);
    barLayout->addWidget(bSearch);
    root->addWidget(bar);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *header = named<QWidget>(this, "headerPanel");
    auto *form = new QGridLayout(header);
    e_no = namedReadOnly(header, "e_no");
    e_date = namedDate(header, "e_date");
    e_model = named<QLineEdit>(header, "e_model");
    bCustomer = named<QToolButton>(header, "bCustomer", QStringLiteral("..."));
    e_contact = named<QLineEdit>(header, "e_contact");
    e_status = named<QComboBox>(header, "e_status");
    // The empty first entry is needed: showRow falls back to index 0 for a status that is not in
    // this list.
    e_status->addItems({QString(), QStringLiteral("报价"), QStringLiteral("已装"), QStringLiteral("作废"),
                        QStringLiteral("配置")});
    e_quoter = named<QComboBox>(header, "e_quoter");
    e_assembler = named<QComboBox>(header, "e_assembler");
    e_quantity = named<QLineEdit>(header, "e_quantity");
    t_total = namedReadOnly(header, "t_total");
    e_price = named<QLineEdit>(header, "e_price");
    t_cost = namedReadOnly(header, "t_cost");
    t_profit = namedReadOnly(header, "t_profit");
    stamp = named<QLabel>(header, "stamp");
    stamp->setFixedSize(110, 70);
    stamp->setAlignment(Qt::AlignCenter);
    l_model = new QLabel(QStringLiteral("客户名称:"), header);
    l_contact = new QLabel(QStringLiteral("客户联系:"), header);
    auto *modelRow = new QHBoxLayout;
    modelRow->addWidget(e_model);
    modelRow->addWidget(bCustomer);
    form->addWidget(new QLabel(QStringLiteral("装配单号"), header), 0, 0);
    form->addWidget(e_no, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("报价日期"), header), 0, 2);
    form->addWidget(e_date, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("单据状态"), header), 0, 4);
    form->addWidget(e_status, 0, 5);
    form->addWidget(l_model, 1, 0);
    form->addLayout(modelRow, 1, 1);
    form->addWidget(l_contact, 1, 2);
    form->addWidget(e_contact, 1, 3, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("报价员工"), header), 2, 0);
    form->addWidget(e_quoter, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("装机员工"), header), 2, 2);
    form->addWidget(e_assembler, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("装配数量"), header), 2, 4);
    form->addWidget(e_quantity, 2, 5);
    form->addWidget(new QLabel(QStringLiteral("报价金额："), header), 3, 0);
    form->addWidget(e_price, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("总计金额"), header), 3, 2);
    form->addWidget(t_total, 3, 3);
    // Adding t_cost and t_profit to this panel's layout makes them its children, so costClick
    // hides or shows both together with their labels through the one panel.
    costPanel = named<QWidget>(header, "costPanel");
    auto *costRow = new QHBoxLayout(costPanel);
    costRow->setContentsMargins(0, 0, 0, 0);
    costRow->addWidget(new QLabel(QStringLiteral("装机成本："), costPanel));
    costRow->addWidget(t_cost);
    costRow->addWidget(new QLabel(QStringLiteral("装机利润："), costPanel));
    costRow->addWidget(t_profit);
    form->addWidget(costPanel, 3, 4, 1, 2);
    form->addWidget(stamp, 0, 6, 4, 1);
    left->addWidget(header);

    auto *parts = named<QWidget>(this, "partPanel");
    auto *partGrid = new QGridLayout(parts);
    const auto &components = pcComponents();
    int leftRow = 0, rightRow = 0;
    for (int i = 0; i < kPcComponentCount; ++i) {
        const PcComponent &c = components[i];
        // The object names are built from the column name: part_X for the name, with _pick, _price
        // and _cost behind it for the others. gather finds the box to focus by object name, so a
        // changed name loses that focus.
        const QByteArray tag = QByteArray("part_") + c.textColumn;
        partButton[i] = named<QToolButton>(parts, (tag + "_pick").constData(), QStringLiteral("..."));
        partName[i] = named<QLineEdit>(parts, tag.constData());
        partPrice[i] = named<QLineEdit>(parts, (tag + "_price").constData());
        partCost[i] = named<QLineEdit>(parts, (tag + "_cost").constData());
        partPrice[i]->setMaximumWidth(90);
        partCost[i]->setMaximumWidth(90);
        // The wide row starts at column 0 when it stands on the left: its name takes columns 2 to
        // 7, its price 8 and its cost 9, in line with the right half, where 5+3 and 5+4 give the
        // same columns. No right-hand part may therefore share its row.
        const bool wide = QString::fromUtf8(c.caption) == QStringLiteral("办公设备");
        const int row = c.rightColumn ? rightRow++ : leftRow++;
        const int col = c.rightColumn ? 5 : 0;
        partGrid->addWidget(new QLabel(QString::fromUtf8(c.caption), parts), row, col);
        partGrid->addWidget(partButton[i], row, col + 1);
        partGrid->addWidget(partName[i], row, col + 2, 1, wide ? 6 : 1);
        partGrid->addWidget(partPrice[i], row, wide ? col + 8 : col + 3);
        partGrid->addWidget(partCost[i], row, wide ? col + 9 : col + 4);
        connect(partButton[i], &QToolButton::clicked, this, [this, i] { runGuarded([this, i] { pickPart(i); }); });
        // textChanged rather than textEdited, so that a price set by takePart counts as well as a
        // typed one. Outside editing, and while showRow or putValues fill the boxes, the stored
        // quote must not be replaced by the sum.
        connect(partPrice[i], &QLineEdit::textChanged, this, [this] {
            if (m_state == 0 || m_loading)
                return;
            // The quote follows the parts while they are priced.
            Money sum;
            // A blank or unreadable price counts as zero here. Parts at 500.00 and 300.00 put
            // 800.00 into e_price, and that overwrites a quote typed by hand; to give a rounded
            // quote, the user has to type it after the last part price.
            for (QLineEdit *p : partPrice)
                sum += parseAmount(p->text()).value_or(Money());
            e_price->setText(configurationMoneyText(sum));
        });
        // A cost changes only the cost and profit figures; the quote price is left alone.
        connect(partCost[i], &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                showFigures();
        });
    }
    e_feature = named<QPlainTextEdit>(parts, "e_feature");
    e_feature->setMaximumHeight(60);
    // Row 10 is fixed, so neither half may hold more than ten rows of parts (0 to 9) without
    // running into this box.
    partGrid->addWidget(new QLabel(QStringLiteral("特 点 简 介"), parts), 10, 0);
    partGrid->addWidget(e_feature, 10, 1, 1, 9);
    left->addWidget(parts);

    partsPanel = named<QWidget>(this, "partsPanel");
    auto *partsLayout = new QVBoxLayout(partsPanel);
    auto *partsBar = new QHBoxLayout;
    E_part = named<QLineEdit>(partsPanel, "E_part");
    E_part->setPlaceholderText(QStringLiteral("品名或助记码查询"));
    CB_category = named<QComboBox>(partsPanel, "CB_category");
    CB_category->setEditable(true);
    CB_category->addItems({QStringLiteral("全部商品"), QStringLiteral("CPU"), QStringLiteral("CPU风扇"), QStringLiteral("主板"),
                           QStringLiteral("内存"), QStringLiteral("显卡"), QStringLiteral("硬盘"), QStringLiteral("网卡"),
                           QStringLiteral("显示器"), QStringLiteral("光驱"), QStringLiteral("机箱"), QStringLiteral("电源"),
                           QStringLiteral("键盘"), QStringLiteral("鼠标"), QStringLiteral("音箱"), QStringLiteral("耳机"),
                           QStringLiteral("摄像头"), QStringLiteral("办公设备"), QStringLiteral("打印机")});
    bPartSearch = named<QToolButton>(partsPanel, "bPartSearch", QStringLiteral("查询"));
    partsBar->addWidget(E_part);
    partsBar->addWidget(new QLabel(QStringLiteral("商品类别"), partsPanel));
    partsBar->addWidget(CB_category);
    partsBar->addWidget(bPartSearch);
    partsLayout->addLayout(partsBar);
    gParts = named<DataGrid>(partsPanel, "gParts");
    gParts->setReadOnly(true);
    gParts->setDataSet(qParts);
    partsLayout->addWidget(gParts);
    partsPanel->hide();
    left->addWidget(partsPanel, 1);
    body->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *filters = new QHBoxLayout;
    r1 = named<QRadioButton>(this, "r1", QStringLiteral("模板"));
    r2 = named<QRadioButton>(this, "r2", QStringLiteral("报价"));
    r3 = named<QRadioButton>(this, "r3", QStringLiteral("完成"));
    r4 = named<QRadioButton>(this, "r4", QStringLiteral("作废"));
    r1->setChecked(true);
    for (QRadioButton *r : {r1, r2, r3, r4})
        filters->addWidget(r);
    right->addLayout(filters);
    g1 = named<DataGrid>(this, "g1");
    g1->setReadOnly(true);
    g1->setDataSet(Q1);
    g1->setColumns({GridColumn::number(QStringLiteral("价格"), QStringLiteral(",0.00"), 80),
                    GridColumn::text(QStringLiteral("型号"), QStringLiteral("配置型号/客户名称"), 150),
                    GridColumn::text(QStringLiteral("日期"), 80), GridColumn::text(QStringLiteral("联系电话"), 110)});
    right->addWidget(g1, 1);
    body->addLayout(right, 2);
    root->addLayout(body, 1);

    bindLineEdit(m_source, e_no, QStringLiteral("自动编号"), true);
    bindDateEdit(m_source, e_date, QStringLiteral("日期"));
    bindLineEdit(m_source, e_model, QStringLiteral("型号"));
    bindLineEdit(m_source, e_contact, QStringLiteral("联系电话"));
    bindMemo(m_source, e_feature, QStringLiteral("特点"));
    // Because the names are bound, takePart and putValues only need to set the field in Q1, and
    // gather reads the names from there and not from the boxes.
    for (int i = 0; i < kPcComponentCount; ++i)
        bindLineEdit(m_source, partName[i], QString::fromUtf8(components[i].textColumn));
    // Without a data module the two staff boxes stay unbound, yet the window can still be built.
    if (DM()) {
        bindLookupCombo(m_source, e_quoter, QStringLiteral("报价员工"), DM()->Q_Employee, QStringLiteral("编号"),
                        QStringLiteral("名字"));
        bindLookupCombo(m_source, e_assembler, QStringLiteral("装机员工"), DM()->Q_Employee, QStringLiteral("编号"),
                        QStringLiteral("名字"));
        for (QComboBox *c : {e_quoter, e_assembler}) {
            connect(c, &QComboBox::highlighted, this, [] { DM()->FilterEmployees(0); });
            connect(c, &QComboBox::activated, this, [] { DM()->FilterEmployees(1); });
        }
    }
    connect(m_source, &DataSource::errorOccurred, this, [](const QString &m) { showPromptBox(m); });

    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(b4, &QToolButton::clicked, this, [this] { runGuarded([this] { copyClick(); }); });
    connect(bCost, &QToolButton::clicked, this, [this] { costClick(); });
    connect(bSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    // Searches at each keystroke, except in the run mode 互联网, where only the button starts the
    // query.
    connect(E_search, &QLineEdit::textEdited, this, [this] {
        if (session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    connect(C_design, &QCheckBox::toggled, this, [this] { MainWindow::CheckDesignRight(C_design); });
    connect(bCustomer, &QToolButton::clicked, this, [this] { runGuarded([this] { customerLookup(); }); });
    // clicked fires for the user only, so the setChecked on r1 above starts no query.
    for (QRadioButton *r : {r1, r2, r3, r4})
        connect(r, &QRadioButton::clicked, this, [this] { runGuarded([this] { filterClick(); }); });
    // textEdited is not sent for a clear() or setText() from code, so pickPart can empty this box
    // without replacing the list it has just loaded.
    connect(E_part, &QLineEdit::textEdited, this, [this] { runGuarded([this] { searchParts(); }); });
    connect(E_part, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchParts(); }); });
    connect(bPartSearch, &QToolButton::clicked, this, [this] { runGuarded([this] { searchParts(); }); });
    connect(gParts, &DataGrid::recordDoubleClicked, this, [this] { runGuarded([this] { takePart(); }); });
    // Also reached when the part prices write their sum here, which is how a changed part price
    // gets to the total and the profit.
    connect(e_price, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            showFigures();
    });
    connect(e_quantity, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            showFigures();
    });
    // A model and a customer quote share the fields 型号 and 联系电话; only the labels tell which is
    // meant. This does not look at m_loading, so the labels also follow when showRow sets the
    // status.
    connect(e_status, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        const bool model = t == QStringLiteral("配置");
        l_model->setText(model ? QStringLiteral("配置型号:") : QStringLiteral("客户名称:"));
        l_contact->setText(model ? QStringLiteral("配置备注:") : QStringLiteral("客户联系:"));
    });
    // While a row is added or changed, a move in Q1 must not refill the boxes, or the amounts
    // typed so far would be lost. The methods that edit call showRow themselves where they need
    // it.
    connect(Q1, &DataSet::afterScroll, this, [this] {
        if (m_state == 0)
            showRow();
    });
    costPanel->hide();
    for (QLineEdit *e : partCost)
        e->hide();
    setEditing(false);
}

// The child objects are destroyed by the base class, after this class's own members are gone. A
// signal sent during that time, such as afterScroll of Q1, would run a lambda on a half-destroyed
// screen, so every connection from a child to this screen is cut first.
PcConfigurationScreen::~PcConfigurationScreen()
{
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

void PcConfigurationScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    // The staff boxes look up their names in this data set, so it is opened before the first row
    // is shown.
    DM()->EnsureOpen(DM()->Q_Employee);
    // The latest of every status, although 模板 shows selected: only a click
    // on a status filters.
    openList(QStringLiteral("select * from Quenda_配置 where 类别=1 ") + session().gShopAndFilter +
                 QStringLiteral(" order by 日期 desc,型号 limit 100"),
             {});
}

// Replaces the content of Q1 and shows its current row. keepId puts the cursor back on a known
// record; 0 or less leaves it where the query put it.
void PcConfigurationScreen::openList(const QString &sql, const DbParamList &params, qint64 keepId)
{
    DM()->OpenSQL(Q1, sql, params);
    if (keepId > 0)
        Q1->locate(QStringLiteral("自动编号"), keepId);
    // Called outright so that an empty result also clears the boxes, without relying on a scroll
    // signal.
    showRow();
}

void PcConfigurationScreen::filterClick()
{
    if (m_state != 0)
        return;
    // 模板 is the fallback, so r1 itself is not tested. Note that 完成 on the button stands for the
    // stored status 已装.
    const QString status = r2->isChecked()   ? QStringLiteral("报价")
                           : r3->isChecked() ? QStringLiteral("已装")
                           : r4->isChecked() ? QStringLiteral("作废")
                                             : QStringLiteral("配置");
    openList(QStringLiteral("select * from Quenda_配置 where 类别=1 and 状态=:s ") + session().gShopAndFilter +
                 QStringLiteral(" order by 日期 desc limit 300"),
             {{QStringLiteral("s"), status}});
}

// Looks for the text anywhere in 型号, whatever status filter is selected. An empty search leaves
// the list as it is.
void PcConfigurationScreen::searchClick()
{
    const QString text = E_search->text().trimmed();
    if (text.isEmpty())
        return;
    if (m_state != 0) {
        MainWindow::ShowSaveFirst();
        // The typed text is dropped, so a search refused during editing has to be entered again
        // after saving or cancelling. clear() sends no textEdited and so does not come back here.
        E_search->clear();
        return;
    }
    openList(QStringLiteral("select * from Quenda_配置 where 类别=1 and 型号 like :t escape '!' ") +
                 session().gShopAndFilter + QStringLiteral(" order by 日期 desc"),
             {{QStringLiteral("t"), containsPattern(text)}});
}

// Copies the unbound values of the current row into their boxes: amounts, quantity, status and
// stamp. With no row the boxes become empty. b1Click calls it too, for a row that has just been
// appended.
void PcConfigurationScreen::showRow()
{
    const bool any = Q1->isOpen() && !Q1->isEmpty();
    // Without this flag each part price set below would rewrite e_price during adding, and the
    // figures would be worked out from a mix of old and new boxes. showFigures runs once at the
    // end instead.
    m_loading = true;
    // An amount never given (a new row) shows empty: the quote price must
    // then be typed or come from the parts.
    auto money = [&](const QString &f) {
        const QVariant v = any ? Q1->value(f) : QVariant();
        return v.isNull() || v.toString().isEmpty() ? QString() : configurationMoneyText(Money::fromVariant(v));
    };
    const auto &components = pcComponents();
    for (int i = 0; i < kPcComponentCount; ++i) {
        // The column number is part of the field name: a component with column 3 is stored in 价格3
        // and 进价3, wherever it stands on the screen.
        partPrice[i]->setText(money(QStringLiteral("价格%1").arg(components[i].column)));
        partCost[i]->setText(money(QStringLiteral("进价%1").arg(components[i].column)));
    }
    e_price->setText(money(QStringLiteral("价格")));
    e_quantity->setText(any ? QString::number(Q1->value(QStringLiteral("数量")).toInt()) : QString());
    const QString status = any ? Q1->value(QStringLiteral("状态")).toString() : QString();
    // findText gives -1 for an unknown status, which qMax turns into the empty entry.
    e_status->setCurrentIndex(qMax(0, e_status->findText(status)));
    m_loading = false;
    // An unknown or empty status gets the same picture as 报价.
    const char *picture = status == QStringLiteral("作废")   ? "diy-4"
                          : status == QStringLiteral("已装") ? "diy-2"
                          : status == QStringLiteral("配置") ? "diy-3"
                                                             : "diy-1";
    const QPixmap pixmap(session().gPrintDir + QString::fromUtf8(picture) + QStringLiteral(".bmp"));
    // If the picture cannot be loaded, the status is written in its place. A QLabel holds either
    // text or a pixmap, so setting one removes the other from the row before.
    if (pixmap.isNull())
        stamp->setText(status);
    else
        stamp->setPixmap(pixmap.scaled(stamp->size(), Qt::KeepAspectRatio));
    showFigures();
}

// Works out total, cost and profit from what stands in the boxes, saved or not. The configuration
// built here is a scratch one holding only costs, price and quantity. Blank or unreadable input
// counts as zero so that half-typed numbers cause no message; gather is the one that refuses them.
void PcConfigurationScreen::showFigures()
{
    PcConfiguration c;
    for (int i = 0; i < kPcComponentCount; ++i)
        c.costs[i] = parseAmount(partCost[i]->text()).value_or(Money());
    c.price = parseAmount(e_price->text()).value_or(Money());
    c.quantity = e_quantity->text().trimmed().toInt();
    t_total->setText(configurationMoneyText(configurationTotal(c)));
    t_cost->setText(configurationMoneyText(configurationCost(c)));
    t_profit->setText(configurationMoneyText(configurationProfit(c)));
}

// Switches the whole window between browsing and editing. It does not touch m_state, so callers
// have to keep the two in step.
void PcConfigurationScreen::setEditing(bool on)
{
    // This mode belongs to the session and not to this window: 0 while editing, 1 while browsing.
    // It is set before SetEditButtons2 is called.
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b5);
    b4->setEnabled(!on);
    for (QWidget *w : std::initializer_list<QWidget *>{e_date, e_status, e_quoter, e_assembler, bCustomer})
        w->setEnabled(on);
    for (QLineEdit *e : {e_model, e_contact, e_quantity, e_price})
        e->setReadOnly(!on);
    for (int i = 0; i < kPcComponentCount; ++i) {
        partName[i]->setReadOnly(!on);
        partPrice[i]->setReadOnly(!on);
        partCost[i]->setReadOnly(!on);
    }
    e_feature->setReadOnly(!on);
    // List and filters are locked while editing, so the user cannot move Q1 away from the row
    // being worked on.
    g1->setEnabled(!on);
    for (QRadioButton *r : {r1, r2, r3, r4})
        r->setEnabled(!on);
    if (!on)
        partsPanel->hide();
}

// Fills the row appended by b1Click from another configuration. Only model, feature, parts, prices
// and costs are taken over; contact and staff are not, and date, status and quantity keep the
// defaults of a new row.
void PcConfigurationScreen::putValues(const PcConfiguration &c)
{
    Q1->setValue(QStringLiteral("型号"), c.model);
    Q1->setValue(QStringLiteral("特点"), c.feature);
    m_loading = true;
    for (int i = 0; i < kPcComponentCount; ++i) {
        const PcComponent &p = pcComponents()[i];
        // column counts from 1 and the arrays from 0, so column 3 reads parts[2], prices[2] and
        // costs[2].
        Q1->setValue(QString::fromUtf8(p.textColumn), c.parts[p.column - 1]);
        partPrice[i]->setText(configurationMoneyText(c.prices[p.column - 1]));
        partCost[i]->setText(configurationMoneyText(c.costs[p.column - 1]));
    }
    m_loading = false;
    // Set after m_loading is off, so that the change of e_price brings the figures up to date.
    e_price->setText(configurationMoneyText(configurationPrice(c)));
}

// One button, two jobs: while browsing it starts a new row, while adding or changing it saves.
// When gather or the write fails, it returns with m_state untouched, so the input stays in place
// and can be corrected.
void PcConfigurationScreen::b1Click()
{
    Session &s = session();
    if (m_state == 0) {
        // Set before append(), so that the scroll caused by the new row does not run the browsing
        // handler.
        m_state = 1;
        Q1->append();
        Q1->setValue(QStringLiteral("日期"), s.gToday);
        Q1->setValue(QStringLiteral("类别"), 1);
        Q1->setValue(QStringLiteral("状态"), QStringLiteral("报价"));
        Q1->setValue(QStringLiteral("数量"), 1);
        // A session without a shop files the configuration under shop 1.
        Q1->setValue(QStringLiteral("shopid"), s.gShopId > 0 ? s.gShopId : 1);
        // The scroll handler is off by now, so the defaults just set, such as quantity 1 and
        // status 报价, reach their boxes only through this call.
        showRow();
        setEditing(true);
        partName[0]->setFocus();
        return;
    }
    PcConfiguration c;
    bool priceEmpty = false;
    if (!gather(c, &priceEmpty))
        return;
    if (!runQuotationWrite(QStringLiteral("配置单没有保存"), [&] { ConfigurationBook(DM()->main()).save(c); }))
        return;
    // Remembered here because m_state is reset before the list is read again.
    const bool adding = m_state == 1;
    // The record was written by ConfigurationBook, so the pending row in Q1 is thrown away;
    // posting it as well would write the same input a second time.
    Q1->cancel();
    m_state = 0;
    setEditing(false);
    // A new record may not fit the filter in use, for example a 报价 while 作废 is shown, so the
    // unfiltered list is opened. gather gave the record id 0, which openList ignores, so finding
    // it depends on the id that save leaves in c.
    if (adding)
        openList(QStringLiteral("select * from Quenda_配置 where 类别=1 ") + s.gShopAndFilter +
                     QStringLiteral(" order by 日期 desc,型号 limit 100"),
                 {}, c.id);
    else {
        Q1->refresh();
        Q1->locate(QStringLiteral("自动编号"), c.id);
        showRow();
    }
    g1->setFocus();
}

// Collects the input into c and checks it, stopping at the first problem with a message and the
// focus on the box concerned. On false c may be partly filled and must not be saved. priceEmpty
// tells a blank quote price from a typed 0.
bool PcConfigurationScreen::gather(PcConfiguration &c, bool *priceEmpty)
{
    // Pushes the text of the bound boxes into Q1 first; otherwise the box being typed in could
    // still have its old value in the fields read below.
    m_source->updateRecord();
    auto refuse = [this](const QString &message, QWidget *focus) {
        desktop().messages().information(QStringLiteral("操作提示!"), message);
        if (focus)
            focus->setFocus();
        return false;
    };
    const auto &components = pcComponents();
    for (int i = 0; i < kPcComponentCount; ++i) {
        const int n = components[i].column - 1;
        QString message;
        const auto price = configurationAmount(partPrice[i]->text(), QString::fromUtf8(components[i].caption), &message);
        if (!price)
            return refuse(message, partPrice[i]);
        const auto cost = configurationAmount(partCost[i]->text(),
                                              QString::fromUtf8(components[i].caption) + QStringLiteral("成本"), &message);
        if (!cost)
            return refuse(message, partCost[i]);
        c.prices[n] = *price;
        c.costs[n] = *cost;
        c.parts[n] = Q1->value(QString::fromUtf8(components[i].textColumn)).toString();
    }
    // Id 0 marks a configuration that has not been stored yet.
    c.id = m_state == 1 ? 0 : Q1->value(QStringLiteral("自动编号")).toLongLong();
    c.model = Q1->value(QStringLiteral("型号")).toString();
    c.contact = Q1->value(QStringLiteral("联系电话")).toString();
    c.date = Q1->value(QStringLiteral("日期")).toDate();
    // A value that does not convert directly is tried again by its first ten characters,
    // yyyy-MM-dd, which drops a time behind the date.
    if (!c.date.isValid())
        c.date = QDate::fromString(Q1->value(QStringLiteral("日期")).toString().left(10), Qt::ISODate);
    c.status = e_status->currentText();
    c.quoter = Q1->value(QStringLiteral("报价员工")).toInt();
    c.assembler = Q1->value(QStringLiteral("装机员工")).toInt();
    c.feature = Q1->value(QStringLiteral("特点")).toString();
    // An empty or zero shopid becomes 1.
    c.shopId = qMax(1, Q1->value(QStringLiteral("shopid")).toInt());
    bool quantityIsNumber = false;
    // A text such as 1.5 or abc is no integer and is refused just below. A blank box goes on as 0
    // and is left to checkConfiguration.
    c.quantity = e_quantity->text().trimmed().toInt(&quantityIsNumber);
    if (!quantityIsNumber && !e_quantity->text().trimmed().isEmpty())
        return refuse(QStringLiteral("装配数量不是有效的整数,请重新输入"), e_quantity);
    *priceEmpty = e_price->text().trimmed().isEmpty();
    if (!*priceEmpty) {
        QString message;
        const auto price = configurationAmount(e_price->text(), QStringLiteral("报价金额"), &message);
        if (!price)
            return refuse(message, e_price);
        c.price = *price;
    }
    // The rule names the box by its object name. If no such widget is found, the message still
    // appears and the focus stays where it was.
    if (const auto p = checkConfiguration(c, *priceEmpty)) {
        QWidget *focus = findChild<QWidget *>(p->box);
        return refuse(p->message, focus);
    }
    return true;
}

// Cancels while a row is being added or changed, otherwise starts changing the current row.
// Cancelling needs no undo in the database, since the edits were only in Q1 and the boxes.
void PcConfigurationScreen::b2Click()
{
    if (m_state != 0) {
        m_state = 0;
        Q1->cancel();
        setEditing(false);
        Q1->refresh();
        showRow();
        g1->setFocus();
        return;
    }
    // Both checks return true to stop: nothing is selected, or the row belongs to another branch.
    if (MainWindow::CheckEmpty(Q1) || DM()->CheckOtherBranch(Q1))
        return;
    // The state comes before edit() and the new date, so that nothing these trigger is taken for
    // browsing.
    m_state = 2;
    Q1->edit();
    // Changing a configuration moves its date to today; the user can still pick another one before
    // saving.
    Q1->setValue(QStringLiteral("日期"), session().gToday);
    setEditing(true);
    partName[0]->setFocus();
}

void PcConfigurationScreen::b3Click()
{
    if (m_state != 0 || MainWindow::CheckEmpty(Q1) || DM()->CheckOtherBranch(Q1))
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    // The id is read before the delete and the refresh, after which Q1 stands on another row or on
    // none.
    const qint64 id = Q1->value(QStringLiteral("自动编号")).toLongLong();
    if (!runQuotationWrite(QStringLiteral("配置单没有删除"), [&] { ConfigurationBook(DM()->main()).remove(id); }))
        return;
    Q1->refresh();
    showRow();
}

// Starts a new row filled from the current one. The source is only read, so the branch check of
// b2Click and b3Click is not made here.
void PcConfigurationScreen::copyClick()
{
    if (m_state != 0 || MainWindow::CheckEmpty(Q1))
        return;
    // Has to be read before b1Click, whose append moves Q1 off the source row. If the record no
    // longer exists, no new row is started.
    const auto source = ConfigurationBook(DM()->main()).find(Q1->value(QStringLiteral("自动编号")).toLongLong());
    if (!source)
        return;
    // m_state is 0 here, so this call takes the adding branch; putValues then writes into the row
    // it appended.
    b1Click();
    putValues(*source);
    e_model->setFocus();
}

// Flips the cost display in three places at once: the panel with cost and profit, the cost box of
// each part, and the purchase price column of the part list.
void PcConfigurationScreen::costClick()
{
    m_showCost = !m_showCost;
    costPanel->setVisible(m_showCost);
    for (QLineEdit *e : partCost)
        e->setVisible(m_showCost);
    bCost->setText(m_showCost ? QStringLiteral("取消成本") : QStringLiteral("显示成本"));
    QVector<GridColumn> columns = {GridColumn::text(QStringLiteral("品名"), 200),
                                   GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("库存"), QStringLiteral("0.##"), 60),
                                   GridColumn::number(QStringLiteral("报价"), QStringLiteral("0.00"), 70),
                                   GridColumn::number(QStringLiteral("贵宾价"), QStringLiteral("0.00"), 70)};
    if (m_showCost)
        columns.append(GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.00"), 70));
    gParts->setColumns(columns);
}

void PcConfigurationScreen::customerLookup()
{
    if (m_state == 0)
        return;
    // The target lives on the stack and is gone when this method returns, so the lookup must not
    // hold on to it.
    FormLookupTarget target(this);
    ShowLookup(71, target);
}

// Opens the part list for one row of the form, narrowed to the category of that component. A
// component without a category lists the parts of all categories.
void PcConfigurationScreen::pickPart(int component)
{
    if (m_state == 0) {
        MainWindow::ShowInfo(QStringLiteral("请先按新增按键才能查找你所需要的商品~！"));
        return;
    }
    // takePart has only the chosen product, so the row to fill is remembered here. It stays the
    // same even if the user then searches another category.
    m_pickRow = component;
    const QString category = QString::fromUtf8(pcComponents()[component].category);
    try {
        DM()->OpenSQL(qParts,
                      QStringLiteral("select ") + QString::fromUtf8(kConfigurationPartColumns) +
                          QStringLiteral(" and 停用=0 order by 类别 desc,品名 limit 5000"),
                      {{QStringLiteral("c"), category.isEmpty() ? QStringLiteral("%") : containsPattern(category)}});
    } catch (const std::exception &) {
        MainWindow::ShowInfo(QStringLiteral("联网失败，请检查网络~!"));
        return;
    }
    // Two flips leave m_showCost as it was, while the second sets the columns to match: with costs
    // hidden, the first call sets five columns and the second goes back to four. A single call
    // would switch the cost display.
    costClick();
    costClick();  // the list's columns as the cost switch has them
    {
        const QSignalBlocker block(CB_category);
        CB_category->setCurrentText(category.isEmpty() ? QStringLiteral("全部商品") : category);
    }
    partsPanel->show();
    E_part->clear();
    E_part->setFocus();
}

// Narrows the part list by name or mnemonic within the chosen category. An empty text keeps the
// list as it is; the category box alone starts no query, it is read here at the next search.
void PcConfigurationScreen::searchParts()
{
    const QString text = E_part->text().trimmed();
    if (text.isEmpty())
        return;
    const QString category = CB_category->currentText().trimmed();
    const bool all = category.isEmpty() || category == QStringLiteral("全部商品");
    try {
        // The brackets around the two likes matter: "and" binds tighter than "or", so without them
        // a match on 品名 would skip the test 停用=0 and a match on 条码助记 would skip the category.
        DM()->OpenSQL(qParts,
                      QStringLiteral("select ") + QString::fromUtf8(kConfigurationPartColumns) +
                          QStringLiteral(" and (品名 like :t escape '!' or 条码助记 like :t escape '!') and 停用=0 "
                                         "order by 类别 desc,品名 limit 5000"),
                      {{QStringLiteral("c"), all ? QStringLiteral("%") : containsPattern(category)},
                       {QStringLiteral("t"), containsPattern(text)}});
    } catch (const std::exception &) {
        MainWindow::ShowInfo(QStringLiteral("联网失败，请检查网络~!"));
    }
}

// Takes the double-clicked product into the row remembered by pickPart. The panel closes in any
// case, even when there is nothing to take.
void PcConfigurationScreen::takePart()
{
    partsPanel->hide();
    if (m_state == 0 || m_pickRow < 0 || !qParts->isOpen() || qParts->isEmpty())
        return;
    const PcComponent &c = pcComponents()[m_pickRow];
    Q1->setValue(QString::fromUtf8(c.textColumn), qParts->value(QStringLiteral("品名")));
    // These are set with m_loading off on purpose: the cost renews the figures, and the price
    // renews the sum in e_price, which renews them again.
    partCost[m_pickRow]->setText(configurationMoneyText(Money::fromVariant(qParts->value(QStringLiteral("进价")))));
    partPrice[m_pickRow]->setText(configurationMoneyText(Money::fromVariant(qParts->value(QStringLiteral("报价")))));
    // The price is left selected so that the user can type another one straight over it.
    partPrice[m_pickRow]->setFocus();
    partPrice[m_pickRow]->selectAll();
}

// Both printouts use the same data and total and differ only in the template.
void PcConfigurationScreen::print(bool supplierInquiry)
{
    if (MainWindow::CheckEmpty(Q1) || !Mainfrm())
        return;
    // The current configuration with its staff's names.
    DataSet row;
    row.setDb(DM()->Connection1);
    // Q1 holds only the numbers of the staff, so the names are joined in here. The left joins keep
    // a configuration printable when no quoter or assembler is set.
    row.setSql(QStringLiteral("select c.*,e.名字 as 报价员工名,f.名字 as 装机员工名 from Quenda_配置 c left join 雇员资料 e on "
                              "e.编号=c.报价员工 left join 雇员资料 f on f.编号=c.装机员工 where c.自动编号=:a"));
    row.setParam(QStringLiteral("a"), Q1->value(QStringLiteral("自动编号")).toLongLong());
    row.open();
    Mainfrm()->printTemplate(supplierInquiry ? QStringLiteral("组装电脑询价单") : QStringLiteral("组装电脑报价单"),
                             {{&row, QStringLiteral("电脑报价资料")}}, {{QStringLiteral("合计总金额"), t_total->text()}},
                             C_design->isChecked(), true);
}

// Every way of closing the window, the exit button included, comes through here. ignore() keeps it
// open, so a row being edited is not lost without a word.
void PcConfigurationScreen::closeEvent(QCloseEvent *e)
{
    if (m_state != 0) {
        desktop().messages().information(QStringLiteral("操作提示!"),
                                         QStringLiteral("业务正在进行,请先保存或取消-电脑型号管理!"));
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

}  // namespace tavk
