/*
 * Enters, changes, prints and deletes sales bills on top of DocumentScreen, with q1 holding the
 * bill's header and q2 its lines. makeSpec tells the base class which tables, rights and texts to
 * use; the constructor builds the boxes and ties them to the datasets. Changes come back as
 * dataset signals, which refresh the customer's name, the member tick and the totals. For a save,
 * validate checks header and lines, and writeSave gathers both and leaves the writing to
 * SalesBillWriter. Code that sets the discount box itself must raise m_settingDiscount around it,
 * or R1Change takes the new text for the user's choice.
 */
#include "sales/sales_bill_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/dialogs/payment_dialog.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/dialogs/type_lists_dialog.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/desktop.h"
#include "platform/number_format.h"
#include "core/screens/document_parts.h"
#include "sales/sales_bill_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace tavk {

namespace {

void billInfo(const QString &text) { MainWindow::ShowInfo(text); }

// The discount box's items and the percentage each leaves to pay; the
// texts after "7.3折" are accepted only when typed.
const QList<QPair<QString, int>> &discountItems()
{
    // The number is what remains to be paid, while the field 折扣比例 holds what is taken off:
    // R1Change turns 8.8折 (88) into a rate of 12, and discountText turns 12 back into 8.8折. Keep
    // the spelling the same as discountText's, so that a stored rate shows as the text listed
    // here.
    static const QList<QPair<QString, int>> items = {
        {QStringLiteral("正常"), 100}, {QStringLiteral("9.8折"), 98}, {QStringLiteral("9.5折"), 95},
        {QStringLiteral("9.3折"), 93}, {QStringLiteral("9折"), 90},   {QStringLiteral("8.8折"), 88},
        {QStringLiteral("8.5折"), 85}, {QStringLiteral("8.3折"), 83}, {QStringLiteral("8折"), 80},
        {QStringLiteral("7.8折"), 78}, {QStringLiteral("7.5折"), 75}, {QStringLiteral("7.3折"), 73},
        {QStringLiteral("5折"), 50},   {QStringLiteral("3折"), 30},   {QStringLiteral("2折"), 20},
        {QStringLiteral("1折"), 10},   {QStringLiteral("7折"), 70},   {QStringLiteral("6.8折"), 68},
        {QStringLiteral("6.5折"), 65}, {QStringLiteral("6.3折"), 63}, {QStringLiteral("6折"), 60},
        {QStringLiteral("4折"), 40}};
    return items;
}
// The first 16 entries, 正常 to 1折, fill the drop-down. R1Change searches the whole list, so 7折 to
// 4折 at its end still work when typed. A new entry among the listed ones needs this count raised.
constexpr int kListedDiscounts = 16;

// Fits ids and card numbers, where 0 stands for none. Just the exact text "0" counts, so "0.00" is
// taken as a value.
bool isBlankOrZero(const QString &s) { return s.trimmed().isEmpty() || s.trimmed() == QStringLiteral("0"); }

}  // namespace

// The log texts come from SalesBillWriter's own functions with %1 in the number's place, so their
// wording is kept in one class and a change there reaches this screen too.
DocumentSpec SalesBillScreen::makeSpec()
{
    // Designated initialisers have to follow the order in which the members are declared, so a new
    // entry goes where DocumentSpec declares it and not simply at the end.
    return {
        .formClass = formName<SalesBillScreen>(),
        .screenName = QStringLiteral("销售管理"),
        .headerTable = QStringLiteral("销售主表"),
        .numberColumn = QStringLiteral("销售单号"),
        .prefix = QStringLiteral("X"),
        .lineTable = QStringLiteral("销售明细"),
        .lineMode = DocumentSpec::LineMode::DirectBatch,
        .rightAdd = 19,
        .rightModify = 20,
        .rightDelete = 21,
        .isBill = true,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = 0,  // written with the sales date by SalesBillWriter
        .templateName = QStringLiteral("商品销售单1"),
        .texts = {.confirmAdd = QStringLiteral("是否新增销售单-%1"),
                  .confirmModify = QStringLiteral("是否修改销售单-%1"),
                  .logAdd = SalesBillWriter::logText(true, QStringLiteral("%1")),
                  .logModify = SalesBillWriter::logText(false, QStringLiteral("%1")),
                  .logDelete = SalesBillWriter::deleteLogText(QStringLiteral("%1")),
                  .savedAdd = QStringLiteral("销售单据新增成功!"),
                  .savedModify = QStringLiteral("销售单据修改成功!")},
        // The names the shared dialogs look for.
        .names = {.searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .settledStamp = QStringLiteral("jspic"),
                  .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// Hands makeSpec's description to the constructor below, which does the building and would accept
// another spec for the same screen.
SalesBillScreen::SalesBillScreen(QWidget *parent) : SalesBillScreen(makeSpec(), parent) {}

SalesBillScreen::SalesBillScreen(const DocumentSpec &spec, QWidget *parent) : DocumentScreen(spec, parent)
{
    setWindowTitle(QStringLiteral("销售管理 - 客户销售商品自动出仓扣除库存（保存后可在单内收款或挂账）"));
    m_searchThisMonthOnShow = true;  // this month's bills are one click away
    DesignBox->setText(QStringLiteral("打印设计"));
    SearchBox->setToolTip(QStringLiteral("输入销售单号或客户名称可查询其所有销售单据"));
    SearchButton->setText(QStringLiteral("查询"));
    E_tm->setToolTip(QStringLiteral("商品编号、助记码或条形码(上下键:移动光标行)"));

    DataSet *q1 = headerQuery();
    DataSet *q2 = lineQuery();
    // q4 feeds the profit grid, q5 the grid g2 with dates and prices of sales, and q6 the grid g4
    // with suppliers and prices of purchases.
    q3 = named<DataSet>(this, "q3");
    q4 = named<DataSet>(this, "q4");
    q5 = named<DataSet>(this, "q5");
    q6 = named<DataSet>(this, "q6");

    // ---- the print menu
    PrintMenu = new QMenu(PrintButton);
    const QList<QPair<QString, QString>> prints = {
        {QStringLiteral("销售小票打印"), QStringLiteral("销售小票")},
        {QStringLiteral("销售单-格式1"), QStringLiteral("商品销售单1")},
        {QStringLiteral("销售单-格式2"), QStringLiteral("商品销售单2")},
        {QStringLiteral("销售单-格式3"), QStringLiteral("商品销售单3")},
        {QStringLiteral("销售单-税务格式"), QStringLiteral("商品销售单-税")},
        {QStringLiteral("打印销售商品序列号条码"), QStringLiteral("销售商品序列号条码")},
        {QStringLiteral("打印客户发货格式"), QStringLiteral("客户发货报表")}};
    // Each action keeps its own copy of the template name, because p refers into the prints list,
    // which is gone once the constructor ends.
    for (const auto &p : prints) {
        const QString tpl = p.second;
        PrintMenu->addAction(p.first, this, [this, tpl] { printBill(tpl); });
    }
    // Asked on each opening of the menu and not once here, so the design box follows the rights
    // that hold at that moment.
    connect(PrintMenu, &QMenu::aboutToShow, this, [this] { MainWindow::CheckDesignRight(DesignBox); });
    PrintButton->setMenu(PrintMenu);

    // ---- header
    auto *bar2 = new QHBoxLayout;
    ExitButton = named<QPushButton>(headerArea, "ExitButton", QStringLiteral("退出"));
    ExitButton->setToolTip(QStringLiteral("退出商品销售业务"));
    SerialButton = named<QPushButton>(headerArea, "SerialButton", QStringLiteral("序列号录入"));
    ProfitButton = named<QPushButton>(headerArea, "ProfitButton", QStringLiteral("利润计算"));
    WeightButton = named<QPushButton>(headerArea, "WeightButton", QStringLiteral("重量计算"));
    WeightButton->setVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(ExitButton), static_cast<QWidget *>(SerialButton),
                       static_cast<QWidget *>(ProfitButton), static_cast<QWidget *>(WeightButton)})
        bar2->addWidget(w);
    bar2->addStretch();
    headerLayout->addLayout(bar2);

    auto *grid = new QGridLayout;
    headerLayout->addLayout(grid);
    a8 = namedReadOnly(headerArea, "a8");
    a24 = namedReadOnly(headerArea, "a24");
    abh = namedReadOnly(headerArea, "abh");
    // Bound to 客户编号 below but kept out of sight; the user sees the name in a3, which
    // customerChanged looks up.
    abh->setVisible(false);
    a3 = namedReadOnly(headerArea, "a3");
    a4 = namedDate(headerArea, "a4");
    a1 = named<QComboBox>(headerArea, "a1");
    a5 = namedWith<PopupFilterCombo>(headerArea, "a5", [](int showAll) { DM()->FilterWarehouses(showAll); });
    a6 = namedWith<PopupFilterCombo>(headerArea, "a6", [](int showAll) { DM()->FilterEmployees(showAll); });
    a7 = named<QLineEdit>(headerArea, "a7");
    a2 = namedReadOnly(headerArea, "a2");
    a9 = namedReadOnly(headerArea, "a9");
    a15 = named<QLineEdit>(headerArea, "a15");
    a13 = namedReadOnly(headerArea, "a13");
    a10 = named<QLineEdit>(headerArea, "a10");
    a11 = named<QLineEdit>(headerArea, "a11");
    R1 = named<QComboBox>(headerArea, "R1");
    R1->setEditable(true);
    // Filled before R1Change is connected further down: the first item added becomes the current
    // one, and that would otherwise already count as a choice.
    for (int i = 0; i < kListedDiscounts; ++i)
        R1->addItem(discountItems()[i].first);
    SB1 = named<QToolButton>(headerArea, "SB1", QStringLiteral("..."));
    a2Button = named<QToolButton>(headerArea, "a2Button", QStringLiteral("..."));
    SB2 = named<QToolButton>(headerArea, "SB2", QStringLiteral("导入订单"));
    SB2->setEnabled(false);
    SpeedButton2 = named<QToolButton>(headerArea, "SpeedButton2", QStringLiteral("..."));
    SpeedButton2->setToolTip(QStringLiteral("更改销售类型"));
    m1 = namedReadOnly(headerArea, "m1");
    m2 = namedReadOnly(headerArea, "m2");
    m3 = namedReadOnly(headerArea, "m3");
    m4 = namedReadOnly(headerArea, "m4");

    layOutForm(grid, headerArea,
               {{{QStringLiteral("销售单号:"), a8},
                 {QStringLiteral("客户名称:"), a3, SB1},
                 {QStringLiteral("销售日期:"), a4},
                 {QStringLiteral("销售类型:"), a1, SpeedButton2}},
                {{QStringLiteral("单据流水:"), a24},
                 {QStringLiteral("出货仓库:"), a5},
                 {QStringLiteral("销售人员:"), a6},
                 {QStringLiteral("订单号码:"), a2, a2Button}},
                {{QStringLiteral("制 单 人:"), a9},
                 {QStringLiteral("收款期限:"), a15, new QLabel(QStringLiteral("天"), headerArea)},
                 {QStringLiteral("会员编号:"), a13},
                 {QStringLiteral("备注(M):"), a7}},
                {{QStringLiteral("折扣比例:"), a10, R1}, {QStringLiteral("开票税率:"), a11, SB2}},
                {{QStringLiteral("销售总额："), m1},
                 {QStringLiteral("折扣总额："), m2},
                 {QStringLiteral("扣税总额："), m4},
                 {QStringLiteral("实收金额："), m3}}});

    m_headerSource = new DataSource(q1, this);
    m_headerSource->setAutoEdit(false);
    DataModule *dm = DM();
    connect(m_headerSource, &DataSource::errorOccurred, this, [](const QString &m) { billInfo(m); });
    bindLineEdit(m_headerSource, a8, QStringLiteral("销售单号"), true);
    bindLineEdit(m_headerSource, a24, QStringLiteral("流水号"), true);
    bindLineEdit(m_headerSource, abh, QStringLiteral("客户编号"), true);
    bindDateEdit(m_headerSource, a4, QStringLiteral("销售日期"));
    // Without a data module the boxes are still built, and the three lookup lists just stay
    // unbound.
    if (dm) {
        try {
            // The salesmen's list opens with the first screen that shows it.
            dm->EnsureOpen(dm->Q_Employee);
        } catch (const std::exception &) {
            // Shown empty; the save does not need the list.
        }
        bindLookupCombo(m_headerSource, a1, QStringLiteral("销售票据"), dm->Q_Billtype, QStringLiteral("编号"),
                                        QStringLiteral("类别名字"));
        bindLookupCombo(m_headerSource, a5, QStringLiteral("销售仓库"), dm->Q_Warehouse, QStringLiteral("仓库编号"),
                                        QStringLiteral("仓库名字"));
        bindLookupCombo(m_headerSource, a6, QStringLiteral("销售员"), dm->Q_Employee, QStringLiteral("编号"),
                                        QStringLiteral("名字"));
    }
    bindLineEdit(m_headerSource, a7, QStringLiteral("备注"));
    bindLineEdit(m_headerSource, a2, QStringLiteral("订单编号"), true);
    bindLineEdit(m_headerSource, a9, QStringLiteral("开单人员"), true);
    bindLineEdit(m_headerSource, a15, QStringLiteral("收款期限"));
    bindLineEdit(m_headerSource, a13, QStringLiteral("贵宾号"), true);
    bindLineEdit(m_headerSource, a10, QStringLiteral("折扣比例"));
    bindLineEdit(m_headerSource, a11, QStringLiteral("税项比例"));

    // ---- line entry panel (P_1)
    auto *entryGrid = new QGridLayout;
    entryLayout->addLayout(entryGrid, 1);
    SpeedButton1 = named<QToolButton>(entryPanel, "SpeedButton1", QStringLiteral("..."));
    NewProductButton = named<QToolButton>(entryPanel, "NewProductButton", QStringLiteral("+"));
    entryLayout->insertWidget(2, NewProductButton);
    entryLayout->insertWidget(3, SpeedButton1);
    e_proname = namedReadOnly(entryPanel, "e_proname");
    e_type = namedReadOnly(entryPanel, "e_type");
    e_cd = namedReadOnly(entryPanel, "e_cd");
    e_quantity = named<QLineEdit>(entryPanel, "e_quantity");
    e_unit = namedReadOnly(entryPanel, "e_unit");
    e_price = named<QLineEdit>(entryPanel, "e_price");
    e_bz = named<QLineEdit>(entryPanel, "e_bz");
    e_dz = namedReadOnly(entryPanel, "e_dz");
    e_dz->setVisible(false);
    h2 = named<QLabel>(entryPanel, "h2", QStringLiteral("0"));
    c1 = named<QCheckBox>(entryPanel, "c1", QStringLiteral("批发销售"));
    c3 = named<QCheckBox>(entryPanel, "c3", QStringLiteral("贵宾销售"));
    showWholesale = named<QCheckBox>(entryPanel, "showWholesale", QStringLiteral("显示批发价"));
    showLowest = named<QCheckBox>(entryPanel, "showLowest", QStringLiteral("显示最低价"));
    Bpos = named<QPushButton>(entryPanel, "Bpos", QStringLiteral("提交"));
    b9 = named<QPushButton>(entryPanel, "b9", QStringLiteral("查询进价"));
    // The seven pairs of label and box take columns 0 to 6, so col ends at 7 and the two buttons
    // placed with it stand to the right of the remark.
    int col = 0;
    for (const auto &p : QList<QPair<QString, QWidget *>>{{QStringLiteral("商品名称[规格]"), e_proname},
                                                          {QStringLiteral("所属种类名称"), e_type},
                                                          {QStringLiteral("产地"), e_cd},
                                                          {QStringLiteral("数量"), e_quantity},
                                                          {QStringLiteral("单位"), e_unit},
                                                          {QStringLiteral("售价"), e_price},
                                                          {QStringLiteral("商品备注"), e_bz}}) {
        entryGrid->addWidget(new QLabel(p.first, entryPanel), 0, col);
        entryGrid->addWidget(p.second, 1, col++);
    }
    entryGrid->addWidget(new QLabel(QStringLiteral("本仓库存:"), entryPanel), 2, 0);
    entryGrid->addWidget(h2, 2, 1);
    entryGrid->addWidget(c1, 2, 2);
    entryGrid->addWidget(c3, 2, 3);
    entryGrid->addWidget(showWholesale, 2, 4);
    entryGrid->addWidget(showLowest, 2, 5);
    entryGrid->addWidget(Bpos, 1, col);
    entryGrid->addWidget(b9, 2, col);
    e_quantity->setText(QStringLiteral("1"));
    e_price->setText(QStringLiteral("0"));

    g2 = named<DataGrid>(this, "g2");
    g2->setReadOnly(true);
    g2->setDataSet(q5);
    g2->setColumns({GridColumn::text(QStringLiteral("销售日期"), 140),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"))});
    g2->setVisible(false);
    g4 = named<DataGrid>(this, "g4");
    g4->setReadOnly(true);
    g4->setDataSet(q6);
    g4->setColumns({GridColumn::text(QStringLiteral("进货供应商"), 120),
                    GridColumn::text(QStringLiteral("进货日期"), 140),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"))});
    g4->setVisible(false);
    auto *sides = new QHBoxLayout;
    sides->addWidget(g2);
    sides->addWidget(g4);
    // Puts the two price grids directly under the product list g3, wherever the base class placed
    // that in the outer layout.
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout()))
        lay->insertLayout(lay->indexOf(g3) + 1, sides);
    g3->setColumns({GridColumn::number(QStringLiteral("商品编号"), QStringLiteral("编号"), QStringLiteral("0"), 60),
                    GridColumn::text(QStringLiteral("品名"), 180),
                    GridColumn::text(QStringLiteral("类别"), 80),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("一级价"), QStringLiteral("批发价"), QStringLiteral("0.00")),
                    GridColumn::number(QStringLiteral("报价"), QStringLiteral("销售价"), QStringLiteral("0.00")),
                    GridColumn::number(QStringLiteral("贵宾价"), QStringLiteral("最低销售价"), QStringLiteral("0.00")),
                    GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("现库存"), QStringLiteral("0.##"))});
    // Columns 4 and 6 are 一级价 and 贵宾价, counted from 0 in the list above. The two tick boxes below
    // use the same numbers, so a column inserted before them means changing all four places.
    g3->view()->setColumnHidden(4, true);
    g3->view()->setColumnHidden(6, true);
    connect(showWholesale, &QCheckBox::toggled, this, [this](bool on) { g3->view()->setColumnHidden(4, !on); });
    connect(showLowest, &QCheckBox::toggled, this, [this](bool on) { g3->view()->setColumnHidden(6, !on); });

    // ---- line grid
    auto ro = [](GridColumn c) {
        c.readOnly = true;
        return c;
    };
    // Quantity, price and remark are the columns left open to typing. A change to the first two
    // reaches recomputeTotals through the fieldChanged handler of q2 below.
    lineGrid->setColumns(
        {ro(GridColumn::number(QStringLiteral("商品编号"), QStringLiteral("0"), 60)),
         ro(GridColumn::text(QStringLiteral("商品类别"), 80)),
         ro(GridColumn::text(QStringLiteral("品名"), 180)),
         GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 70, FooterKind::Sum),
         ro(GridColumn::text(QStringLiteral("单位"), 50)),
         GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000")),
         ro(GridColumn::number(QStringLiteral("小计"), QStringLiteral("0.00"), 90, FooterKind::Sum)),
         GridColumn::text(QStringLiteral("商品备注"), 150)});
    // Typed text that can't be stored (a quantity that is no number) is
    // refused with its reason; the cell shows the stored value again.
    connect(lineGrid, &DataGrid::errorOccurred, this, [](const QString &m) { billInfo(m); });
    lineGrid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *modifyLine = new QAction(QStringLiteral("修改-本项商品"), lineGrid->view());
    auto *deleteLine = new QAction(QStringLiteral("删行-删除本商品"), lineGrid->view());
    lineGrid->view()->addAction(modifyLine);
    lineGrid->view()->addAction(deleteLine);
    connect(modifyLine, &QAction::triggered, this, [this] { ModifyLineClick(); });
    connect(deleteLine, &QAction::triggered, this, [this] { DeleteLineClick(); });
    // A double-click anywhere in the grid counts, below the lines too: a
    // new bill has none to click on.
    lineGrid->view()->viewport()->installEventFilter(this);
    lineGrid->setRowColours([this](int row, int) { return RowColours{lineColour(row), {}}; }, true);

    // ---- profit panel
    profitPanel = named<QWidget>(this, "profitPanel");
    auto *pl = new QVBoxLayout(profitPanel);
    profitGrid = named<DataGrid>(profitPanel, "profitGrid");
    profitGrid->setReadOnly(true);
    profitGrid->setDataSet(q4);
    // A line sold below its cost shows red.
    profitGrid->setRowColours(
        [this](int row, int) {
            // Looked up on each call because q4 gets its columns from ProfitClick's select; until
            // then there is no 利润 and the row keeps its default colours.
            const int li = q4->fieldIndex(QStringLiteral("利润"));
            if (li < 0 || row < 0 || row >= q4->recordCount())
                return RowColours{};
            return RowColours{Money::fromVariant(q4->valueAt(row, li)).isNegative() ? QColor(Qt::red) : QColor(), {}};
        },
        true);
    profitTotal = named<QLabel>(profitPanel, "profitTotal");
    pl->addWidget(profitGrid);
    pl->addWidget(profitTotal);
    profitPanel->setVisible(false);
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout()))
        lay->addWidget(profitPanel);
    connect(profitGrid->view(), &QTableView::doubleClicked, this, [this] { profitPanel->setVisible(false); });

    // ---- events
    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });
    connect(SerialButton, &QPushButton::clicked, this, [this] { SerialEntryClick(); });
    connect(ProfitButton, &QPushButton::clicked, this, [this] { ProfitClick(); });
    connect(WeightButton, &QPushButton::clicked, this, [] { openScreen(QStringLiteral("Tzljsfrm")); });
    connect(SB1, &QToolButton::clicked, this, [this] { SB1Click(); });
    connect(a2Button, &QToolButton::clicked, this, [this] { a2ButtonClick(); });
    connect(SB2, &QToolButton::clicked, this, [this] { SB2Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(NewProductButton, &QToolButton::clicked, this, [this] { NewProductClick(); });
    connect(Bpos, &QPushButton::clicked, this, [this] { BposClick(); });
    connect(b9, &QPushButton::clicked, this, [this] { b9Click(); });
    // Enter walks the entry line (quantity, price, remark) and adds the
    // line from the remark.
    for (const auto &[from, to] : {std::pair<QLineEdit *, QLineEdit *>{e_quantity, e_price}, {e_price, e_bz}})
        connect(from, &QLineEdit::returnPressed, this, [to] {
            to->setFocus();
            to->selectAll();
        });
    connect(e_bz, &QLineEdit::returnPressed, this, [this] { BposClick(); });
    connect(R1, &QComboBox::currentTextChanged, this, [this] { R1Change(); });
    connect(a13, &QLineEdit::returnPressed, this, [this] { VipNumberEnter(); });
    connect(a15, &QLineEdit::returnPressed, this, [this] { VipNumberEnter(); });
    // Shows a typed rate in the discount box as its 折 text. The flag keeps R1Change quiet: a typed
    // 12.04 rounds to 8.8折, which R1Change would take for a choice and answer by writing 12 over
    // the typed rate.
    connect(a10, &QLineEdit::editingFinished, this, [this] {
        if (!isEditing() || !headerQuery()->isOpen())
            return;
        m_settingDiscount = true;
        R1->setCurrentText(discountText(Money::fromVariant(headerQuery()->value(QStringLiteral("折扣比例")))));
        m_settingDiscount = false;
    });
    // Wholesale and member sale exclude each other, yet both may be off: unticking one box ticks
    // nothing, which also ends the exchange of signals between the two handlers.
    connect(c1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            c3->setChecked(false);
    });
    connect(c3, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            c1->setChecked(false);
    });
    connect(e_proname, &QLineEdit::textChanged, this, [this] { productNameChanged(); });
    // The search follows the typing, once the keys pause: a scanner's
    // thirteen digits make one search of the catalogue, not thirteen. Enter
    // runs a waiting search at once.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(30);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { searchProducts(); });
    // Clearing the box sends textChanged as well; the test for empty text keeps that from asking
    // for a customer and a warehouse.
    connect(E_tm, &QLineEdit::textChanged, this, [this] {
        if (isEditing() && !E_tm->text().isEmpty())
            needCustomerAndWarehouse();
    });
    connect(g2->view(), &QTableView::clicked, this, [this] { g2->setVisible(false); });
    connect(g4->view(), &QTableView::clicked, this, [this] { g2->setVisible(false); });
    E_tm->installEventFilter(this);
    g3->view()->installEventFilter(this);
    e_quantity->installEventFilter(this);
    a5->installEventFilter(this);
    a6->installEventFilter(this);
    a7->installEventFilter(this);

    // One change can set off the next: a new 客户编号 runs customerChanged, which may write 贵宾号, and
    // that runs vipChanged. The chain ends there, since vipChanged writes no field.
    connect(q1, &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f.compare(QStringLiteral("客户编号"), Qt::CaseInsensitive) == 0)
            customerChanged();
        else if (f.compare(QStringLiteral("贵宾号"), Qt::CaseInsensitive) == 0)
            vipChanged();
        else if (f.compare(QStringLiteral("折扣比例"), Qt::CaseInsensitive) == 0 ||
                 f.compare(QStringLiteral("税项比例"), Qt::CaseInsensitive) == 0)
            recomputeTotals();
    });
    // A bill loaded into q1 from outside (the sales collection analysis
    // opens q1 with its own select) shows its lines too.
    connect(q1, &DataSet::afterOpen, this, [this] {
        // While a bill is edited, q2 may hold lines that are not saved yet, and loading the lines
        // again would lose them.
        if (!isEditing())
            numberChanged();
    });
    // Moving to another header row, opening a new select and cancelling an edit all leave the
    // parts that are bound to no field out of date: the customer's name, the ticks, the totals and
    // the discount text. They are rebuilt together here.
    for (auto sig : {&DataSet::afterScroll, &DataSet::afterOpen, &DataSet::afterCancel})
        connect(q1, sig, this, [this] {
            customerChanged();
            vipChanged();
            recomputeTotals();
            editingChanged();
        });
    connect(q2, &DataSet::calcFields, this, [this] { lineCalcFields(); });
    connect(q2, &DataSet::afterOpen, this, [this] {
        // Cleared first, so a bill without a number doesn't keep the counts of the one before. The
        // counts are read in one query when the lines open, because lineColour needs them for the
        // rows it paints and should not query there.
        m_serialCounts.clear();
        const QString no = currentNumber();
        if (no.isEmpty() || !DM())
            return;
        const DbRows rows = DM()->main().select(QStringLiteral("select 商品编号,count(商品编号) as ss from 商品条码库 "
                                                               "where 销售单号=:a group by 商品编号"),
                                                {{QStringLiteral("a"), no}});
        for (const auto &r : rows.rows)
            m_serialCounts.insert(r.value(0).toInt(), r.value(1).toInt());
    });
    // These signals cover changes to whole rows; a value still being edited arrives through
    // fieldChanged below.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterOpen, &DataSet::afterCancel})
        connect(q2, sig, this, [this] { recomputeTotals(); });
    connect(q2, &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f == QStringLiteral("数量") || f == QStringLiteral("商品价格"))
            recomputeTotals();
    });
}

SalesBillScreen::~SalesBillScreen() = default;

// ---- header ----------------------------------------------------------------

QString SalesBillScreen::discountText(const Money &rate)
{
    // Without this case a rate of 0 would read 10折, which is not an entry of the discount list.
    if (rate.isZero())
        return QStringLiteral("正常");
    // 10 − rate / 10, as few decimals as it needs.
    const Money tenths = Money(10) - rate / 10;
    // A rate of 15 gives 10 − 1.5 = 8.5 and shows as 8.5折; a rate of 20 gives 8折, without
    // decimals.
    return formatNumber(tenths, QStringLiteral("0.##")) + QStringLiteral("折");
}

// Answers a choice or typed text in the discount box. While a bill is edited, a text found in
// discountItems sets 折扣比例 to 100 minus its number, so 8.5折 gives 15. A text that isn't in the
// list, such as one half typed, is passed over and the rate stays as it was.
void SalesBillScreen::R1Change()
{
    if (m_settingDiscount)
        return;
    if (!isEditing()) {
        // While browsing the box shows the bill's rate; a choice changes nothing.
        const Money rate = headerQuery()->isOpen() && !headerQuery()->isEmpty()
                               ? headerQuery()->fieldByName(QStringLiteral("折扣比例")).asMoney()
                               : Money();
        // setCurrentText sends currentTextChanged again, and the flag makes that second call of
        // R1Change return at once.
        m_settingDiscount = true;
        R1->setCurrentText(discountText(rate));
        m_settingDiscount = false;
        return;
    }
    const QString text = R1->currentText().trimmed();
    for (const auto &item : discountItems()) {
        if (item.first == text) {
            headerQuery()->setValue(QStringLiteral("折扣比例"), Money(100 - item.second).toVariant());
            recomputeTotals();
            return;
        }
    }
}

// Adds up quantity × price over the rows of q2 and lets SalesBillWriter::totalsOf apply discount
// and tax, so the screen has no rule of its own for them. The results stay in m_m1 to m_m4; the
// boxes show a formatted copy, while validate and the printout read the members.
void SalesBillScreen::recomputeTotals()
{
    DataSet *q2 = lineQuery();
    DataSet *q1 = headerQuery();
    Money sum;
    if (q2->isOpen()) {
        const int qi = q2->fieldIndex(QStringLiteral("数量")), pi = q2->fieldIndex(QStringLiteral("商品价格"));
        if (qi >= 0 && pi >= 0)
            for (int r = 0; r < q2->recordCount(); ++r)
                sum += Money::fromVariant(q2->valueAt(r, qi)) * Money::fromVariant(q2->valueAt(r, pi));
        // A line being typed into counts as it stands.
        if (q2->isEditing() && q2->recNo() > 0) {
            // The loop counted this row with its stored values; they are taken out and the values
            // being edited put in. With 2 × 10 stored and the quantity now typed as 3, that is 20
            // − 20 + 30 = 30. recNo counts from 1 and valueAt from 0, hence the minus one.
            const int r = q2->recNo() - 1;
            sum -= Money::fromVariant(q2->valueAt(r, qi)) * Money::fromVariant(q2->valueAt(r, pi));
            sum += q2->fieldByName(QStringLiteral("数量")).asMoney() * q2->fieldByName(QStringLiteral("商品价格")).asMoney();
        }
    }
    // Without a header row both rates stay 0, so the totals are worked out from the lines alone.
    Money discount, tax;
    if (q1->isOpen() && !q1->isEmpty()) {
        discount = q1->fieldByName(QStringLiteral("折扣比例")).asMoney();
        tax = q1->fieldByName(QStringLiteral("税项比例")).asMoney();
    }
    const SalesBillTotals t = SalesBillWriter::totalsOf(sum, discount, tax);
    m_m1 = t.gross;
    m_m2 = t.discount;
    // m_m3 is the net amount and m_m4 the tax, shown under 实收金额 and 扣税总额. The numbers don't follow
    // the order on the form, so take care when copying these lines.
    m_m4 = t.tax;
    m_m3 = t.net;
    const QString mask = QStringLiteral("￥0.00");
    m1->setText(formatNumber(m_m1, mask));
    m2->setText(formatNumber(m_m2, mask));
    m4->setText(formatNumber(m_m4, mask));
    m3->setText(formatNumber(m_m3, mask));
    // During editing the discount box is left alone, because the user may be typing in it and a
    // refresh would replace the unfinished text. While browsing it follows the rate of the bill
    // shown.
    if (!isEditing()) {
        m_settingDiscount = true;
        R1->setCurrentText(discountText(discount));
        m_settingDiscount = false;
    }
}

QString SalesBillScreen::roundedTotalText() const
{
    // The smallest whole number not below the amount.
    const int64_t raw = m_m3.raw();
    // Integer division cuts toward zero and a remainder above 0 adds one: 12.01 gives 13, 12.00
    // stays 12, and −12.50 gives −12, since its remainder is negative. Working on the raw integer
    // keeps floating-point error out.
    int64_t whole = raw / Money::Scale;
    if (raw % Money::Scale > 0)
        ++whole;
    return QString::number(whole);
}

// Keeps the name box in step with 客户编号. An id that is blank, 0 or unknown empties the box, and
// validate relies on that: it tests the name, so an id with no customer behind it is refused as
// well.
void SalesBillScreen::customerChanged()
{
    DataSet *q1 = headerQuery();
    const QString id = headerText(QStringLiteral("客户编号"));
    if (isBlankOrZero(id)) {
        a3->clear();
        return;
    }
    const DbRows rows = DM()->main().select(QStringLiteral("select 名称,卡号 from Quenda_客户资料 where 编号=:a"),
                                            {{QStringLiteral("a"), id.toInt()}});
    if (rows.isEmpty()) {
        a3->clear();
        c1->setChecked(false);
        return;
    }
    a3->setText(rows.rows.first().value(0).toString());
    // The customer's card goes into the bill during editing; while browsing, the bill keeps the
    // 贵宾号 it was saved with. The comparison leaves the field untouched when the card is already
    // there, so no further change signal starts.
    if (isEditing() && q1->isEditing()) {
        const QVariant card = rows.rows.first().value(1);
        if (q1->value(QStringLiteral("贵宾号")).toString() != card.toString())
            q1->setValue(QStringLiteral("贵宾号"), card);
    }
}

// Ticking c3 for a bill with a card also clears the wholesale tick, through the toggled handler in
// the constructor.
void SalesBillScreen::vipChanged()
{
    c3->setChecked(!isBlankOrZero(headerText(QStringLiteral("贵宾号"))));
}

// Finds the customer by card number and writes 客户编号; the field change then runs customerChanged,
// which fills in the name. An unknown card is reported and 贵宾号 set to 0, while the customer on the
// bill stays.
void SalesBillScreen::VipNumberEnter()
{
    if (!isEditing())
        return;
    const QString card = a13->text().trimmed();
    // No card (a customer without one shows "0"): nothing to look up, and
    // the bill's customer must not change behind the user's back.
    if (isBlankOrZero(card))
        return;
    // The card column is compared as text, so letters in the box find no customer instead of
    // failing to convert to a number.
    const DbRows rows = DM()->main().select(QStringLiteral("select 编号 from Quenda_客户资料 where cast(卡号 as varchar(20))=:a"),
                                            {{QStringLiteral("a"), card}});
    if (!rows.isEmpty()) {
        headerQuery()->setValue(QStringLiteral("客户编号"), rows.rows.first().value(0));
        E_tm->setFocus();
        return;
    }
    billInfo(QStringLiteral("没有关于些卡的有关资料，请到客户资料检查是否输入。"));
    headerQuery()->setValue(QStringLiteral("贵宾号"), 0);
}

// Has to run after a switch between browsing and editing: the add and modify handlers call it once
// the base class is done, and the signals of q1 call it on a move to another bill. The grids and
// the profit panel hidden at the end show figures of one product or bill, and would otherwise stay
// beside a different one.
void SalesBillScreen::editingChanged()
{
    const bool editing = isEditing();
    SB2->setEnabled(editing);
    // While the bill is edited, typing into a header box edits it again
    // (a refused save leaves the header posted); while browsing it can't.
    m_headerSource->setAutoEdit(editing);
    if (!editing) {
        c1->setChecked(false);
        g2->setVisible(false);
        g4->setVisible(false);
        profitPanel->setVisible(false);
    }
}

// Start values of a new bill. The salesperson starts at 0, which validate refuses, so one has to
// be picked before saving. Discount and tax start at 0 and not empty, because validate refuses an
// empty rate but accepts 0.
void SalesBillScreen::fillDefaults(DataSet &h)
{
    Session &s = session();
    h.setValue(QStringLiteral("销售票据"), 18);
    h.setValue(QStringLiteral("订单编号"), QStringLiteral("-"));
    h.setValue(QStringLiteral("客户编号"), s.gDefaultCustomerId);
    h.setValue(QStringLiteral("销售员"), 0);
    h.setValue(QStringLiteral("输入日期"), s.gTodayText);
    h.setValue(QStringLiteral("销售日期"), s.gTodayText);
    h.setValue(QStringLiteral("销售仓库"), s.gDefaultWarehouseId);
    h.setValue(QStringLiteral("开单人员"), s.gOperatorName);
    h.setValue(QStringLiteral("折扣比例"), 0);
    h.setValue(QStringLiteral("税项比例"), 0);
    h.setValue(QStringLiteral("收款期限"), s.gReceivableDays);
    h.setValue(QStringLiteral("shopid"), s.gShopId);
    // The discount box is bound to no field, so it is set by hand to match the rate of 0 above.
    m_settingDiscount = true;
    R1->setCurrentText(QStringLiteral("正常"));
    m_settingDiscount = false;
}

void SalesBillScreen::AddButtonClick()
{
    // A line still being edited holds values that gatheredLines would miss, as it reads the stored
    // rows with valueAt. The click is refused until the line is posted or dropped.
    if (isEditing() && lineQuery()->isEditing()) {
        billInfo(QStringLiteral("更改数据没有提交,请刷新修改数据!"));
        return;
    }
    // Taken before the base call, which can change the state. The entry line is cleared when this
    // click started a bill, and not when the button was pressed during editing.
    const bool starting = !isEditing();
    DocumentScreen::AddButtonClick();
    editingChanged();
    if (starting && isEditing()) {
        resetEntry();
        // customerChanged copies the member card just while a bill is edited, so it runs again now
        // that editing has begun.
        customerChanged();
        vipChanged();
        recomputeTotals();
    }
}

void SalesBillScreen::ModifyButtonClick()
{
    const bool starting = !isEditing();
    DocumentScreen::ModifyButtonClick();
    editingChanged();
    if (starting && isEditing())
        resetEntry();
    recomputeTotals();
}

// Stops at the first problem and returns false, with the message shown and the focus on the box
// concerned. An empty required field is refused; 0 is refused for the warehouse and the
// salesperson but is a proper value for discount, tax and payment days.
bool SalesBillScreen::validate()
{
    auto refuse = [this](const QString &text, QWidget *focus) {
        billInfo(text);
        // Puts the header back into editing before the focus moves, so that the box can be
        // corrected at once.
        ensureHeaderEditing();
        if (focus)
            focus->setFocus();
        return false;
    };
    DataSet *q1 = headerQuery();
    if (headerText(QStringLiteral("销售票据")).isEmpty())
        return refuse(QStringLiteral("销售类型不能为空,请重新输入!"), a1);
    if (headerText(QStringLiteral("订单编号")).isEmpty())
        return refuse(QStringLiteral("订单号码不能为空,请重新输入!"), a2);
    if (a3->text().trimmed().isEmpty())
        return refuse(QStringLiteral("客户名字不能为空,请重新输入!"), a3);
    if (headerText(QStringLiteral("销售日期")).isEmpty())
        return refuse(QStringLiteral("销售日期不能为空,请重新输入!"), a4);
    if (isBlankOrZero(headerText(QStringLiteral("销售仓库"))))
        return refuse(QStringLiteral("出货仓库不能为空,请重新输入!"), a5);
    // 0 is the new bill's "none chosen", as for the warehouse.
    if (isBlankOrZero(headerText(QStringLiteral("销售员"))))
        return refuse(QStringLiteral("销售人员不能为空,请重新输入!"), a6);
    if (headerText(QStringLiteral("收款期限")).isEmpty())
        return refuse(QStringLiteral("销售收款期限不能为空,请重新输入!"), a15);
    if (headerText(QStringLiteral("折扣比例")).isEmpty())
        return refuse(QStringLiteral("折扣比例不能为空,请重新输入!"), a10);
    if (headerText(QStringLiteral("税项比例")).isEmpty())
        return refuse(QStringLiteral("税率比例不能为空,请重新输入!"), a11);
    const Money discount = q1->fieldByName(QStringLiteral("折扣比例")).asMoney();
    // 0 and 100 themselves pass; above 100 the reduction would be larger than the amount it is
    // taken from.
    if (discount.isNegative() || discount > Money(100))
        return refuse(QStringLiteral("折扣比例须在0到100之间,请重新输入!"), a10);
    if (q1->fieldByName(QStringLiteral("税项比例")).asMoney().isNegative())
        return refuse(QStringLiteral("税率比例不能为负数,请重新输入!"), a11);
    // A customer stopped since the bill was started sells nothing more.
    const QVariant stopped =
        DM()->main().scalar(QStringLiteral("select 停用 from Quenda_客户资料 where 编号=:a"),
                            {{QStringLiteral("a"), q1->fieldByName(QStringLiteral("客户编号")).asInt()}});
    // An empty 停用, or no customer row at all, converts to 0 and passes this test.
    if (stopped.toInt() != 0)
        return refuse(QStringLiteral("该客户已停用,不能开销售单,请重新选择客户!"), a3);
    if (lineQuery()->isEmpty())
        return refuse(QStringLiteral("销售明细数据不能为空,请重新输入!"), lineGrid);
    // Worked out afresh, so the test below sees m_m3 for the lines and rates as they stand now.
    recomputeTotals();
    if (m_m3.isZero() || m_m3.isNegative())
        return refuse(QStringLiteral("销售业务不能为零或负数,请检查明细数据~！!"), lineGrid);
    return true;
}

SalesBillHeader SalesBillScreen::gatheredHeader() const
{
    DataSet *q1 = headerQuery();
    auto v = [q1](const char *f) { return q1->value(QString::fromUtf8(f)); };
    SalesBillHeader h;
    h.no = v("销售单号").toString();
    h.entryDate = v("输入日期");
    h.saleDate = v("销售日期");
    h.customerId = v("客户编号").toInt();
    h.warehouseId = v("销售仓库").toInt();
    h.billType = v("销售票据").toInt();
    h.orderNo = v("订单编号").toString();
    h.salespersonId = v("销售员").toInt();
    h.issuedBy = v("开单人员").toString();
    h.discountRate = Money::fromVariant(v("折扣比例"));
    h.taxRate = Money::fromVariant(v("税项比例"));
    h.paymentKind = v("收款方式").toInt();
    h.paymentDays = v("收款期限").toInt();
    // An empty 预付款 is not converted, so h.prepaid stays as SalesBillHeader sets it up.
    if (!v("预付款").isNull())
        h.prepaid = Money::fromVariant(v("预付款"));
    h.vipNo = v("贵宾号").toInt();
    h.contact = v("联系人").toString();
    h.deliveryPhone = v("送货电话").toString();
    h.deliveryAddress = v("送货地址").toString();
    h.remark = v("备注").toString();
    // A header without a branch number is saved under the session's branch, while a bill that
    // already has one keeps it when modified.
    h.shopId = v("shopid").isNull() ? session().gShopId : v("shopid").toInt();
    return h;
}

// Reads the stored rows in grid order, not the values being edited. A column that q2 doesn't have
// gives a null value instead of an error, so the lines can come from selects with fewer columns.
QVector<SalesBillLine> SalesBillScreen::gatheredLines() const
{
    DataSet *q2 = lineQuery();
    QVector<SalesBillLine> out;
    out.reserve(q2->recordCount());
    for (int r = 0; r < q2->recordCount(); ++r) {
        auto v = [q2, r](const char *f) {
            const int at = q2->fieldIndex(QString::fromUtf8(f));
            return at >= 0 ? q2->valueAt(r, at) : QVariant();
        };
        // Keeps "no value" apart from 0 for the piece size and quantity: null becomes nullopt, a
        // stored 0 stays 0.
        auto amount = [&v](const char *f) -> std::optional<Money> {
            const QVariant x = v(f);
            return x.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(x));
        };
        SalesBillLine l;
        l.productId = v("商品编号").toInt();
        l.unitId = v("单位编号").toInt();
        l.quantity = Money::fromVariant(v("数量"));
        l.price = Money::fromVariant(v("商品价格"));
        l.cost = Money::fromVariant(v("进价"));
        l.remark = v("商品备注").toString();
        l.pieceSize = amount("件规格");
        l.pieceQuantity = amount("件数量");
        l.pieceUnit = v("件单位").toString();
        l.orderReference = v("客户订单号").toString();
        out << l;
    }
    return out;
}

// no comes in as the number to save under and goes out as the one the writer returned, which the
// caller must use from then on. The writer's third argument names the bill being changed and is
// empty for a new one. A SalesBillRefused goes to refuseChange with its text; other exceptions
// pass through untouched.
void SalesBillScreen::writeSave(Db &main, bool adding, QString &no)
{
    SalesBillHeader h = gatheredHeader();
    h.no = no;
    try {
        no = SalesBillWriter(main).save(h, gatheredLines(), adding ? QString() : no);
    } catch (const SalesBillRefused &e) {
        refuseChange(e.message());
    }
}

void SalesBillScreen::writeDelete(Db &main, const QString &no)
{
    try {
        SalesBillWriter(main).remove(no);
    } catch (const SalesBillRefused &e) {
        refuseChange(e.message());
    }
}

// Red marks a line with negative profit. Dark red marks a product with 条码出仓 set whose count of
// serial numbers on the bill differs from the line's quantity, such as 3 pieces with 2 serials
// recorded. The loss is tested first and wins when both apply. This runs while the grid paints, so
// it uses values already loaded.
QColor SalesBillScreen::lineColour(int row) const
{
    DataSet *q2 = lineQuery();
    if (session().gRunMode == QStringLiteral("互联网") || !q2->isOpen() || row < 0 || row >= q2->recordCount())
        return QColor();
    const int li = q2->fieldIndex(QStringLiteral("利润")), si = q2->fieldIndex(QStringLiteral("条码出仓")),
              pi = q2->fieldIndex(QStringLiteral("商品编号")), qi = q2->fieldIndex(QStringLiteral("数量"));
    if (li < 0 || si < 0)
        return QColor();
    if (Money::fromVariant(q2->valueAt(row, li)).isNegative())
        return QColor(Qt::red);
    if (q2->valueAt(row, si).toBool()) {
        const int serials = m_serialCounts.value(q2->valueAt(row, pi).toInt());
        if (Money(serials) != Money::fromVariant(q2->valueAt(row, qi)))
            return QColor(128, 0, 0);
    }
    return QColor();
}

void SalesBillScreen::SearchButtonClick()
{
    searchDocuments(*this, QStringLiteral("销售主表"), QStringLiteral("销售单号"), QStringLiteral("客户编号"),
                    QStringLiteral("Quenda_客户资料"), false);
}

// Held back during editing because openPayment reads the debt from 财_借贷表, which knows nothing of
// changes still being entered on the screen.
void SalesBillScreen::SettledStampClick()
{
    if (isEditing()) {
        billInfo(QStringLiteral("业务正在进行,请先保存!"));
        return;
    }
    DocumentScreen::SettledStampClick();
}

// start() on a running timer begins the 30 ms anew, so keys 10 ms apart lead to one search, 30 ms
// after the last of them. In 互联网 mode typing starts no search.
void SalesBillScreen::productBoxEdited()
{
    if (session().gRunMode != QStringLiteral("互联网"))
        m_searchTimer->start();
}

// ---- payment, printing, profit, search, types ---------------------------------

void SalesBillScreen::openPayment()
{
    if (!LoginDialog::HasRight(57))
        return;
    const QString no = currentNumber();
    Db &main = DM()->main();
    // A customer with a prepaid balance is settled in the receipts business, so a balance other
    // than 0 ends the payment here, whatever this bill still owes.
    const QVariant prepaid = main.scalar(QStringLiteral("select 预付款 from Quenda_客户资料 where 名称=:a"),
                                         {{QStringLiteral("a"), a3->text()}});
    if (!Money::fromVariant(prepaid).isZero()) {
        billInfo(QStringLiteral("客户已经预先付款,请在收款业务收款!"));
        return;
    }
    // The open debt row decides whether there is anything to pay: with 结算=0 in the condition, a
    // settled bill finds no row.
    const DbRows rows = main.select(QStringLiteral("select 借款,结算金额 from 财_借贷表 where 单号=:a and 结算=0"),
                                    {{QStringLiteral("a"), no}});
    if (rows.isEmpty()) {
        billInfo(QStringLiteral("本销售出仓单已付清款项，操作取消~！"));
        return;
    }
    Session &s = session();
    // The amounts travel through the session, so they must be set before ShowPayment is called;
    // caller carries the document and the stamp.
    s.gPayAmount = Money::fromVariant(rows.rows.first().value(0));
    s.gPaidAmount = Money::fromVariant(rows.rows.first().value(1));
    BasicPayCaller caller;
    DataSet *q1 = headerQuery();
    // The number is copied at the click, whereas partner and date are read from the screen when
    // the function gets called.
    caller.document = [no, q1, this] {
        PayDocument d;
        d.no = no;
        d.partnerName = a3->text();
        d.partnerId = q1->fieldByName(QStringLiteral("客户编号")).asInt();
        d.businessDate = q1->value(QStringLiteral("销售日期"));
        return d;
    };
    caller.stamp = SettledStamp;
    ShowPayment(3, caller);
}

// Pairs of name and value for the print templates, which know the values by these names. Phone,
// address and contact come from the customer's present record and are left out when there is none.
// The amounts come from the totals, with two decimals and without the currency sign of the boxes.
QList<QPair<QString, QString>> SalesBillScreen::printVariables() const
{
    Session &s = session();
    const QString customerId = headerText(QStringLiteral("客户编号"));
    QList<QPair<QString, QString>> v = {{QStringLiteral("客户名称"), a3->text()},
                                        {QStringLiteral("客户编号"), customerId}};
    const DbRows rows = DM()->main().select(QStringLiteral("select 电话,地址,联系人 from Quenda_客户资料 where 编号=:a"),
                                            {{QStringLiteral("a"), customerId.toInt()}});
    if (!rows.isEmpty()) {
        v << qMakePair(QStringLiteral("客户电话"), rows.rows.first().value(0).toString())
          << qMakePair(QStringLiteral("客户地址"), rows.rows.first().value(1).toString())
          << qMakePair(QStringLiteral("联系人"), rows.rows.first().value(2).toString());
    }
    auto amount = [](const Money &m) { return m.toString(2); };
    v << qMakePair(QStringLiteral("Pos单号"), currentNumber())
      << qMakePair(QStringLiteral("销售时间"), a4->text()) << qMakePair(QStringLiteral("业务员"), a6->currentText())
      << qMakePair(QStringLiteral("仓库"), a5->currentText())
      << qMakePair(QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("商品销售单"))
      << qMakePair(QStringLiteral("序号单据标题"), s.gCompanyName + QStringLiteral("销售商品序列号条码明细表"))
      << qMakePair(QStringLiteral("折扣比例"), a10->text() + QStringLiteral("%"))
      << qMakePair(QStringLiteral("税收比率"), a11->text() + QStringLiteral("%"))
      << qMakePair(QStringLiteral("折扣金额"), amount(m_m2)) << qMakePair(QStringLiteral("扣税金额"), amount(m_m4))
      << qMakePair(QStringLiteral("销售金额"), amount(m_m1)) << qMakePair(QStringLiteral("总金额"), amount(m_m3))
      << qMakePair(QStringLiteral("取整总金额"), roundedTotalText());
    return v;
}

// Returns without a message while a bill is edited, when no bill is shown or when there is no main
// window.
void SalesBillScreen::printBill(const QString &templateName)
{
    if (isEditing() || headerQuery()->isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(22))
        return;
    // A local dataset handed over by address, so it is there just until this method returns. It is
    // opened for each template alike, including those that print no serial numbers.
    DataSet serials(DM()->Connection1);
    serials.setSql(QStringLiteral("select * from 商品条码库详细视图 where 销售单号=:a order by 商品类别,商品名称"));
    serials.setParam(QStringLiteral("a"), currentNumber());
    try {
        serials.open();
    } catch (const std::exception &e) {
        billInfo(errorMessage(e));
        return;
    }
    Mainfrm()->printTemplate(templateName, {{lineQuery(), QStringLiteral("POS销售")}, {&serials, QStringLiteral("序列号明细")}},
                             printVariables(), DesignBox->isChecked());
}

// Calculates from the tables and not from q2, so changes not yet saved don't count. A line's
// profit is quantity × (price − cost), for example 3 × (12.50 − 10.00) = 7.50; the bill's discount
// and tax don't enter. The left joins keep a line whose unit or product record is missing, so the
// total still includes it.
void SalesBillScreen::ProfitClick()
{
    if (!LoginDialog::HasRight(60))
        return;
    DM()->OpenSQL(q4,
                  QStringLiteral("select m.*,n.销售单号,n.客户编号,n.销售日期,p.单位 as 单位,g.品名 as 品名,"
                                 "round(m.数量*(m.商品价格-m.进价),4) as 利润 from 销售明细 m "
                                 "join 销售主表 n on m.单号=n.销售单号 left join 商品价格 p on p.编号=m.单位编号 "
                                 "left join 商品资料 g on g.商品编号=m.商品编号 where n.销售单号=:a"),
                  {{QStringLiteral("a"), currentNumber()}});
    profitGrid->setColumns({GridColumn::text(QStringLiteral("销售日期"), 140),
                            GridColumn::number(QStringLiteral("商品编号"), QStringLiteral("0"), 60),
                            GridColumn::text(QStringLiteral("品名"), 160),
                            GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                            GridColumn::text(QStringLiteral("单位"), 50),
                            GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000")),
                            GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.0000")),
                            GridColumn::number(QStringLiteral("利润"), QStringLiteral("0.00"))});
    profitTotal->setText(QStringLiteral("本单利润：") + formatNumber(q4->sumOf(QStringLiteral("利润")), QStringLiteral("0.00")));
    profitPanel->setVisible(true);
}

void SalesBillScreen::SpeedButton2Click()
{
    if (session().gOperatorId != 7593) {
        billInfo(QStringLiteral("设置销售类别须是系统管理员,操作取消!"));
        return;
    }
    TypeListsDialog::ShowTypes(QStringLiteral("销售"));
}

}  // namespace tavk

#include "moc_sales_bill_screen.cpp"
