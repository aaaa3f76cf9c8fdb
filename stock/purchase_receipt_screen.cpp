/*
 * Runs the goods-receipt screen: a header and product lines are edited as a working copy and
 * handed to PurchaseReceiptWriter at the save. The entry row, the product picker and the import of
 * a purchase order feed the same line data set. Its signals drive the calculated columns, through
 * a per-bill product cache, and the totals. validate checks the bill first; receiptInput and
 * receiptLines then turn the data sets into the plain structure the writer takes. Serial entry,
 * printing, labels, barcode generation and payment work on a saved bill and stop while one is
 * being edited.
 */
#include "stock/purchase_receipt_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/shell/login_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/dialogs/payment_dialog.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/desktop.h"
#include "platform/number_format.h"
#include "stock/barcode_labels.h"
#include "core/screens/document_parts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace tavk {

namespace {

const QString kReceiptFormClass = formName<PurchaseReceiptScreen>();

// A plain function rather than a lambda, so that passRequired and submitProductEntry can take it
// directly as their message callback.
void info(const QString &text) { MainWindow::ShowInfo(text); }

}  // namespace

// Describes the bill to the shared DocumentScreen. Designated initialisers must stay in the order
// in which the members are declared, so a new entry has to go in at its place. The right numbers
// come back in the code below: b9Click asks for 7, the same right as adding a bill.
DocumentSpec PurchaseReceiptScreen::makeSpec()
{
    return {
        .formClass = kReceiptFormClass,
        .screenName = QStringLiteral("进货管理"),
        .headerTable = QStringLiteral("进货主表"),
        .numberColumn = QStringLiteral("进货单号"),
        .prefix = QStringLiteral("J"),
        .lineTable = QStringLiteral("进货明细"),
        .lineMode = DocumentSpec::LineMode::InMemory,
        .rightAdd = 7,
        .rightModify = 8,
        .rightDelete = 9,
        .isBill = true,
        .hasSerials = true,
        .hasStock = true,
        // The receipt writes no audit row, so modify and delete don't ask for one.
        .auditCode = 0,
        .auditGuard = false,
        .templateName = QStringLiteral("商品进货单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增进货单-%1"),
                  .confirmModify = QStringLiteral("是否修改进货单-%1"),
                  .logAdd = kPurchaseReceiptLogAdd,
                  .logModify = kPurchaseReceiptLogModify,
                  .logDelete = kPurchaseReceiptLogDelete,
                  .savedAdd = QStringLiteral("采购单据新增成功!"),
                  .savedModify = QStringLiteral("进货单据修改成功!")},
        // The names the shared dialogs and the other screens know.
        .names = {.addButton = QStringLiteral("b3"),
                  .modifyButton = QStringLiteral("b4"),
                  .deleteButton = QStringLiteral("b5"),
                  .printButton = QStringLiteral("b6"),
                  .priorButton = QStringLiteral("b1"),
                  .nextButton = QStringLiteral("b2"),
                  .searchBox = QStringLiteral("f1"),
                  .searchButton = QStringLiteral("RzToolButton2"),
                  .designBox = QStringLiteral("c3"),
                  .auditStamp = QStringLiteral("skpic"),
                  .settledStamp = QStringLiteral("jspic"),
                  .lineGrid = QStringLiteral("G_Pur"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// The order of the steps matters. The buttons b7 and b9 are made before buildHeader, which puts
// them into its tool row. The lookup lists are opened before the combos are bound to them. The
// header and entry boxes must exist before the signals at the end are connected, because
// recomputeTotals reads e8 and writes m1 to m3.
PurchaseReceiptScreen::PurchaseReceiptScreen(QWidget *parent) : DocumentScreen(makeSpec(), parent)
{
    setWindowTitle(QStringLiteral("采购进仓 - 采购产品录入数据并生成进仓库存（保存后可进行付款、不结算自动挂账）"));
    m_searchThisMonthOnShow = true;
    SearchBox->setPlaceholderText(QStringLiteral("输入采购单号或供应商名称可查询其所有采购进仓单据"));
    SearchButton->setText(QStringLiteral("查询"));

    printMenu = named<QMenu>(this, "printMenu");
    printMenu->addAction(QStringLiteral("打印采购单"), this, [this] { printBillClick(); });
    printMenu->addAction(QStringLiteral("打印序列号"), this, [this] { printSerialsClick(); });
    printMenu->addAction(QStringLiteral("调用条码打印"), this, [this] { labelsClick(); });
    PrintButton->setMenu(printMenu);

    b7 = named<QPushButton>(this, "b7", QStringLiteral("退出"));
    b9 = named<QPushButton>(this, "b9", QStringLiteral("序列号录入"));
    connect(b7, &QPushButton::clicked, this, [this] { close(); });
    connect(b9, &QPushButton::clicked, this, [this] { b9Click(); });

    // A list that can't be opened must not keep the screen from being built. The loop stops at the
    // first failure, so the lists after it stay unopened as well.
    try {
        if (DataModule *dm = DM()) {
            // The lines read their own products (productInfo), not the
            // whole product list.
            for (DataSet *l : {dm->Q_Billtype, dm->Q_Warehouse, dm->Q_Employee})
                dm->EnsureOpen(l);
        }
    } catch (const std::exception &) {
        // Shown empty; the save's checks still stop a bill without them.
    }
    buildHeader();
    buildEntry();

    // The purchase history of the product in the entry row. It has no connection or statement yet;
    // onProductName sets both each time a product is chosen. The grid stays hidden until BposClick
    // has a higher price to warn about.
    qhist = named<DataSet>(this, "qhist");
    g4 = named<DataGrid>(this, "g4");
    g4->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));
    g4->setReadOnly(true);
    g4->setVisible(false);
    g4->setMaximumHeight(160);
    g4->setDataSet(qhist);
    g4->setColumns({GridColumn::text(QStringLiteral("进货供应商"), 140),
                    GridColumn::text(QStringLiteral("进货日期"), 100),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 60),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"))});
    // A single click closes the list as well as a double one, so the history can't be used to pick
    // a row.
    connect(g4->view(), &QTableView::clicked, this, [this] { g4->setVisible(false); });
    connect(g4->view(), &QTableView::doubleClicked, this, [this] { g4->setVisible(false); });
    layout()->addWidget(g4);

    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("品名"), 200),
                    GridColumn::text(QStringLiteral("类别"), 100),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.0000"))});
    g3->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));

    QVector<GridColumn> cols = {
        GridColumn::text(QStringLiteral("商品编号"), 70),
        GridColumn::text(QStringLiteral("商品类别"), 90),
        GridColumn::text(QStringLiteral("商品名称"), 200),
        GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 70, FooterKind::Sum),
        GridColumn::text(QStringLiteral("单位"), 50),
        GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"), 90),
        GridColumn::number(QStringLiteral("小计"), QStringLiteral("￥0.00"), 90, FooterKind::Sum),
        GridColumn::text(QStringLiteral("条形码"), 110)};
    // Only the product number, the quantity and the price are stored in the line and can be typed.
    // The other columns are recalculated from the product cache or from quantity times price, so
    // text typed there would have nothing to hold it.
    for (GridColumn &c : cols)
        c.readOnly = !(c.field == QStringLiteral("商品编号") || c.field == QStringLiteral("数量") ||
                       c.field == QStringLiteral("商品价格"));
    lineGrid->setColumns(cols);
    // Lines whose serial numbers are not all recorded are drawn maroon.
    lineGrid->setRowColours([this](int row, int) {
        return RowColours{lineSerialsIncomplete(row) ? QColor(0x80, 0, 0) : QColor(), {}};
    });
    lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu = named<QMenu>(this, "gridMenu");
    gridMenu->addAction(QStringLiteral("修改-本项商品"), this, [this] { editLineClick(); });
    gridMenu->addAction(QStringLiteral("删行-删除本商品"), this, [this] { removeLineClick(); });
    gridMenu->addAction(QStringLiteral("批量生成采购商品条形码"), this, [this] { batchBarcodesClick(); });
    connect(lineGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { gridMenu->popup(lineGrid->view()->viewport()->mapToGlobal(p)); });
    // A double-click anywhere in the grid counts, below the lines too: a
    // new bill has none to click on.
    lineGrid->view()->viewport()->installEventFilter(this);

    // Totals follow the lines and the discount.
    DataSet *l = lineQuery();
    // Fills the calculated columns of the current line: 3 pieces at 2.50 give a subtotal of 7.50.
    // The product columns are copied by position, entry i of the cached list going to entry i of
    // productFields. For a product that couldn't be read the list is empty, and value(i) then
    // yields a null value instead of going out of range.
    connect(l, &DataSet::calcFields, this, [this, l] {
        const Money qty = Money::fromVariant(l->value(QStringLiteral("数量")));
        const Money price = Money::fromVariant(l->value(QStringLiteral("商品价格")));
        l->fieldByName(QStringLiteral("小计")).setValue((qty * price).toVariant());
        const QVariantList &info = productInfo(l->value(QStringLiteral("商品编号")).toInt());
        const auto fields = productFields();
        for (int i = 0; i < fields.size(); ++i)
            l->fieldByName(fields[i].first).setValue(info.value(i));
    });
    // Every way the set of lines can change leads to the same full recalculation, so the totals
    // are never adjusted by differences. An import therefore recalculates once for each posted
    // line.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterOpen, &DataSet::reset})
        connect(l, sig, this, [this] { recomputeTotals(); });
    connect(e8, &QLineEdit::textChanged, this, [this] { recomputeTotals(); });

    // Comes after buildEntry, since entry() hands out the box pointers made there. The first
    // callback reacts to the product name, the second submits the entry row.
    wireProductEntry(*this, entry(), [this] { onProductName(); }, [this] { BposClick(); });
    clearEntry();
}

PurchaseReceiptScreen::~PurchaseReceiptScreen() = default;

// Makes the header boxes, binds each to its column through one DataSource and lays them out. The
// totals m1 to m3 are not bound: recomputeTotals writes them. Every use of the data module for a
// binding allows for it being missing, in which case the combos are bound without a list or, for
// the supplier, not at all.
void PurchaseReceiptScreen::buildHeader()
{
    QWidget *h = headerArea;
    m_headerSource = new DataSource(headerQuery(), this);
    // Typing starts nothing by itself: the header is edited between New or
    // Modify and the save.
    m_headerSource->setAutoEdit(false);
    DataModule *dm = DM();

    e_id = namedReadOnly(h, "e_id");
    lsh = namedReadOnly(h, "lsh");
    a13 = named<QComboBox>(h, "a13");
    abh = namedReadOnly(h, "abh");
    // Bound to the same supplier number as the combo a13, but kept out of sight and out of the
    // layout.
    abh->setVisible(false);
    e4 = namedDate(h, "e4");
    e1 = named<QComboBox>(h, "e1");
    // The two filter callbacks ask for the data module again when they run instead of keeping the
    // pointer fetched above.
    e5 = namedWith<PopupFilterCombo>(h, "e5", [](int all) { DM()->FilterWarehouses(all); });
    e6 = namedWith<PopupFilterCombo>(h, "e6", [](int all) { DM()->FilterEmployees(all); });
    e2 = named<QLineEdit>(h, "e2");
    e8 = named<QLineEdit>(h, "e8");
    a15 = named<QLineEdit>(h, "a15");
    e7 = named<QLineEdit>(h, "e7");
    e12 = namedReadOnly(h, "e12");
    m1 = namedReadOnly(h, "m1");
    m2 = namedReadOnly(h, "m2");
    m3 = namedReadOnly(h, "m3");
    SpeedButton1 = named<QPushButton>(h, "SpeedButton1", QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("查找供应商"));
    e2Button = named<QPushButton>(h, "e2Button", QStringLiteral("..."));
    e2Button->setToolTip(QStringLiteral("查找未完成的采购订单"));
    SB2 = named<QPushButton>(h, "SB2", QStringLiteral("导入订单"));
    SB2->setToolTip(QStringLiteral("查询订单后，点击这里导入订单明细数据"));
    for (QPushButton *b : {SpeedButton1, e2Button})
        b->setMaximumWidth(28);

    bindLineEdit(m_headerSource, e_id, QStringLiteral("进货单号"), true);
    bindLineEdit(m_headerSource, lsh, QStringLiteral("流水号"), true);
    if (dm)  // the suppliers a window at a time, their names read by key
        dm->BindKeyedCombo(m_headerSource, a13, QStringLiteral("进货商编号"), dm->supplierList());
    bindLineEdit(m_headerSource, abh, QStringLiteral("进货商编号"), true);
    bindDateEdit(m_headerSource, e4, QStringLiteral("进货日期"));
    bindLookupCombo(m_headerSource, e1, QStringLiteral("进货票据"), dm ? dm->Q_Billtype : nullptr,
                                    QStringLiteral("排列编号"), QStringLiteral("类别名字"));
    bindLookupCombo(m_headerSource, e5, QStringLiteral("仓库编号"), dm ? dm->Q_Warehouse : nullptr,
                                    QStringLiteral("仓库编号"), QStringLiteral("仓库名字"));
    bindLookupCombo(m_headerSource, e6, QStringLiteral("收货人编号"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                                    QStringLiteral("名字"));
    bindLineEdit(m_headerSource, e2, QStringLiteral("订单编号"));
    bindLineEdit(m_headerSource, e8, QStringLiteral("折扣比例"));
    bindLineEdit(m_headerSource, a15, QStringLiteral("付款期限"));
    bindLineEdit(m_headerSource, e7, QStringLiteral("进货备注"));
    bindLineEdit(m_headerSource, e12, QStringLiteral("开单人员"), true);

    auto *grid = new QGridLayout;
    layOutForm(grid, h,
               {{{QStringLiteral("采购单号:"), e_id},
                 {QStringLiteral("流水号:"), lsh},
                 {QStringLiteral("供应商名:"), a13, SpeedButton1}},
                {{QStringLiteral("采购日期:"), e4}, {QStringLiteral("进货票据:"), e1}, {QStringLiteral("进仓仓库:"), e5}},
                {{QStringLiteral("采 购 员:"), e6},
                 {QStringLiteral("订单号码:"), e2, e2Button},
                 {QStringLiteral("折扣比例:"), e8}},
                {{QStringLiteral("付款期限:"), a15, new QLabel(QStringLiteral("天"), h)},
                 {QStringLiteral("备注(M):"), e7},
                 {QStringLiteral("制 单 人:"), e12}},
                {{QStringLiteral("采购总额："), m1}, {QStringLiteral("折扣总额："), m2}, {QStringLiteral("应付总额："), m3}}});
    headerLayout->addLayout(grid);
    auto *tools = new QHBoxLayout;
    tools->addWidget(SB2);
    tools->addWidget(b9);
    tools->addStretch();
    tools->addWidget(b7);
    headerLayout->addLayout(tools);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(e2Button, &QPushButton::clicked, this, [this] { e2ButtonClick(); });
    connect(SB2, &QPushButton::clicked, this, [this] { SB2Click(); });
}

// Builds the row in which one product line is typed before it is submitted. The product box E_tm
// belongs to the shared screen, and the boxes made here are placed after it in the order of the
// list.
void PurchaseReceiptScreen::buildEntry()
{
    QWidget *p = entryPanel;
    E_tm->setPlaceholderText(QStringLiteral("商品编号、助记码或条形码"));
    E_tmButton = named<QPushButton>(p, "E_tmButton", QStringLiteral("新"));
    E_tmButton->setToolTip(QStringLiteral("新增商品资料"));
    E_tmButton->setMaximumWidth(28);
    e_proname = namedReadOnly(p, "e_proname");
    e_proname->setPlaceholderText(QStringLiteral("商品名称[规格]"));
    // The hidden boxes e_type and e_cd are still part of entry(), so the shared product helpers
    // receive them with the visible ones. Removing them would leave null pointers in that
    // structure.
    e_type = namedReadOnly(p, "e_type");
    e_type->setVisible(false);
    e_cd = namedReadOnly(p, "e_cd");
    e_cd->setVisible(false);
    e_quantity = named<QLineEdit>(p, "e_quantity");
    e_unit = namedReadOnly(p, "e_unit");
    e_unit->setMaximumWidth(60);
    e_price = named<QLineEdit>(p, "e_price");
    Bpos = named<QPushButton>(p, "Bpos", QStringLiteral("提交/Enter键"));
    SpeedButton2 = named<QPushButton>(p, "SpeedButton2", QStringLiteral("选择商品"));
    insertAfterProductBox(*this, {E_tmButton, SpeedButton2,
                                  new QLabel(QStringLiteral("商品名称"), p), e_proname,
                                  e_type, e_cd,
                                  new QLabel(QStringLiteral("数量"), p), e_quantity,
                                  new QLabel(QStringLiteral("单位"), p), e_unit,
                                  new QLabel(QStringLiteral("进价"), p), e_price,
                                  Bpos});
    connect(Bpos, &QPushButton::clicked, this, [this] { BposClick(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(E_tmButton, &QPushButton::clicked, this, [this] { E_tmButtonClick(); });
}

// Prepares a line data set for its columns and switches the buttons between editing and viewing.
// The product cache is filled before the calculated fields are declared, so that the first
// calculation finds the bill's products already there.
void PurchaseReceiptScreen::declareLineFields(DataSet &l, bool editing)
{
    // While a bill is edited its lines are the working copy q3 (the product
    // picker writes there); otherwise the saved lines q2 (the serial
    // register reads its current line).
    l.setObjectName(editing ? QStringLiteral("q3") : QStringLiteral("q2"));
    // What the lines show of their products. These are read for the bill's
    // own products rather than looked up in the shared product list, which
    // would index every product of the catalogue at each binding.
    m_products.clear();
    // All products of a stored bill are read with one statement. While editing this is done only
    // in edit state 2; in any other edit state productInfo reads each product when its line first
    // needs it.
    if (DataModule *dm = DM(); dm && dm->Connection1) {
        const QString no = currentNumber();
        if (!no.isEmpty() && (!editing || editState() == 2))
            loadProducts(QStringLiteral("商品编号 in (select 商品编号 from 进货明细 where 单号=:a)"), no);
    }
    for (const auto &[name, type] : productFields())
        l.addCalculatedField(name, type);
    l.addCalculatedField(QStringLiteral("小计"), FieldType::Money);

    // Import, supplier search, product picker and order search change the bill, so they are
    // available only during an edit. Serial entry and printing need the stored bill and are
    // switched the opposite way.
    for (QWidget *w : {static_cast<QWidget *>(SB2), static_cast<QWidget *>(SpeedButton1),
                       static_cast<QWidget *>(SpeedButton2), static_cast<QWidget *>(e2Button)})
        w->setEnabled(editing);
    b9->setEnabled(!editing);
    PrintButton->setEnabled(!editing);
    // Back in viewing mode the entry row is emptied and the serial counts are read for the bill
    // now shown, since the row colours depend on them.
    if (!editing) {
        clearEntry();
        loadSerialCounts();
    }
}

// Names and types of the product columns shown in the lines. The order is a contract with
// loadProducts: after the product number, its select list must give the same nine values in the
// same sequence. A column added here needs its partner there, at the same position.
const QList<QPair<QString, FieldType>> &PurchaseReceiptScreen::productFields()
{
    static const QList<QPair<QString, FieldType>> fields = {
        {QStringLiteral("商品名称"), FieldType::String}, {QStringLiteral("单位"), FieldType::String},
        {QStringLiteral("销售价"), FieldType::Money},    {QStringLiteral("贵宾价"), FieldType::Money},
        {QStringLiteral("一级价"), FieldType::Money},    {QStringLiteral("二级价"), FieldType::Money},
        {QStringLiteral("商品类别"), FieldType::String}, {QStringLiteral("条码进仓"), FieldType::Integer},
        {QStringLiteral("条形码"), FieldType::String}};
    return fields;
}

// Adds the products matching the condition to the cache, keyed by product number. The condition is
// pasted into the statement, so callers pass fixed text and give the variable part as the
// parameter a.
void PurchaseReceiptScreen::loadProducts(const QString &condition, const QVariant &value)
{
    const DbRows r = DM()->main().select(QStringLiteral("select 商品编号,品名,单位,报价,贵宾价,一级价,二级价,类别,条码库存,条形码 "
                                                        "from 商品资料 where ") +
                                             condition,
                                         {{QStringLiteral("a"), value}});
    for (int i = 0; i < r.size(); ++i) {
        // Drops the product number, which becomes the key. The remaining positions are then those
        // of productFields: 0 is the name, 2 to 5 are the four prices and 7 is the serial flag.
        QVariantList info = r.rows[i].mid(1);
        // The values are brought to the types productFields declares: the prices become Money and
        // the serial flag an integer, so a null flag turns into 0.
        for (int k : {2, 3, 4, 5})
            info[k] = Money::fromVariant(info[k]).toVariant();
        info[7] = info[7].toInt();
        m_products.insert(r.rows[i].value(0).toInt(), info);
    }
}

// Returns the cached values of a product, reading them on first use. The reference points into the
// hash, so use it before the next call that may insert or clear; the calcFields handler copies the
// values out at once.
const QVariantList &PurchaseReceiptScreen::productInfo(int product)
{
    auto it = m_products.find(product);
    if (it == m_products.end()) {
        // A product new to this bill: read once, also when it is missing.
        try {
            loadProducts(QStringLiteral("商品编号=:a"), product);
        } catch (const std::exception &) {
        }
        it = m_products.find(product);
        // An empty list is stored for a product that is missing or whose read failed. Without it
        // each recalculation of such a line would query the database again. The entry lasts until
        // the cache is cleared, at the next declareLineFields or after barcodes were generated.
        if (it == m_products.end())
            it = m_products.insert(product, QVariantList());
    }
    return *it;
}

// Caches two facts for the row colours: how many serial numbers the bill has recorded for each
// product, and whether the product is managed by serials. Both maps are emptied before the early
// return, so in the 互联网 run mode, or without a bill, no row is coloured.
void PurchaseReceiptScreen::loadSerialCounts()
{
    m_serialCounts.clear();
    m_serialManaged.clear();
    const QString no = currentNumber();
    if (no.isEmpty() || session().gRunMode == QStringLiteral("互联网") || !DM())
        return;
    Db &db = DM()->main();
    const DbParamList p = {{QStringLiteral("a"), no}};
    // One statement each for the whole bill, not one per painted cell.
    DbRows r = db.select(QStringLiteral("select 商品编号,count(商品编号) as ss from 商品条码库 where 采购单号=:a "
                                        "group by 商品编号"),
                         p);
    for (int i = 0; i < r.size(); ++i)
        m_serialCounts[r.value(i, QStringLiteral("商品编号")).toInt()] = Money(r.value(i, QStringLiteral("ss")).toInt());
    r = db.select(QStringLiteral("select distinct m.商品编号,m.条码库存 from 商品资料 m,进货明细 n where n.单号=:a "
                                 "and m.商品编号=n.商品编号"),
                  p);
    for (int i = 0; i < r.size(); ++i)
        m_serialManaged[r.value(i, QStringLiteral("商品编号")).toInt()] = r.value(i, QStringLiteral("条码库存")).toInt() != 0;
}

// Decides the colour of one row, from the cached maps only, because it runs while the grid is
// painted. A managed product with quantity 5 and 3 recorded serials is incomplete, and with 5 it
// is not. A product without any recorded serial has no entry in the map and counts as zero. During
// an edit nothing is marked, as the counts belong to the stored bill.
bool PurchaseReceiptScreen::lineSerialsIncomplete(int row) const
{
    if (isEditing())
        return false;
    DataSet *l = lineQuery();
    if (!l->isOpen() || row < 0 || row >= l->recordCount())
        return false;
    const int product = l->valueAt(row, l->fieldIndex(QStringLiteral("商品编号"))).toInt();
    if (!m_serialManaged.value(product))
        return false;
    return m_serialCounts.value(product) != Money::fromVariant(l->valueAt(row, l->fieldIndex(QStringLiteral("数量"))));
}

// Bundles the entry boxes for the shared product helpers. The initialisation goes by position, so
// the order has to match the members of ProductEntry.
ProductEntry PurchaseReceiptScreen::entry() const { return {e_proname, e_type, e_cd, e_quantity, e_unit, e_price}; }

// Resets the price and the unit number along with the boxes. If they stayed, the next product
// would be compared with the previous product's last price or submitted with its unit.
void PurchaseReceiptScreen::clearEntry()
{
    clearProductEntry(*this, entry());
    if (g4)
        g4->setVisible(false);
    m_lastPrice = Money();
    m_entryUnitId = 0;
}

// Reacts to a new product name in the entry row: it loads the purchase history, remembers the
// latest price for BposClick and has the price and unit filled in. An empty name means that no
// product is chosen and clears the row.
void PurchaseReceiptScreen::onProductName()
{
    if (e_proname->text().isEmpty()) {
        clearEntry();
        return;
    }
    DataModule *dm = DM();
    // The product is identified by the number in E_tm, not by its name, so that box must hold the
    // product number by the time the name is set.
    const int product = E_tm->text().trimmed().toInt();
    Db &db = dm->main();
    try {
        // The latest purchases of the product: the entry line warns when
        // the price rises above the last one.
        qhist->close();
        qhist->setDb(dm->Connection1);
        // Supplier and unit names joined in: one statement for the list,
        // from the product's lines to their bills by number.
        qhist->setSql(QStringLiteral("select m.单位编号,m.数量,m.商品价格,n.进货日期,n.进货商编号,s.名称 as 进货供应商,"
                                     "u.单位 from 进货明细 m cross join 进货主表 n "
                                     "left join 供货商资料 s on s.编号=n.进货商编号 left join 商品价格 u on u.编号=m.单位编号 "
                                     "where m.商品编号=:a and n.进货单号=m.单号 order by n.进货日期 desc,n.流水号 desc limit 30"));
        qhist->clearParams();
        qhist->setParam(QStringLiteral("a"), product);
        qhist->open();
        qhist->first();
        // The list is sorted by date and then by serial number, newest first, so the first row is
        // the latest purchase. Zero stands for no earlier purchase and switches the price warning
        // off.
        m_lastPrice = qhist->isEmpty() ? Money() : Money::fromVariant(qhist->value(QStringLiteral("商品价格")));

        m_entryUnitId = fillEntryPriceAndUnit(db, entry(), product, "进价", 4);
    } catch (const std::exception &e) {
        info(errorMessage(e));
    }
}

void PurchaseReceiptScreen::productChosen(DataSet &hit) { showChosenProduct(*this, entry(), hit, true); }

// Watches the line grid for double-clicks and the entry boxes for keys.
bool PurchaseReceiptScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == lineGrid->view()->viewport()) {
        gridDoubleClick();
        // Returning false lets the grid handle the double-click as well. A key used by the product
        // entry, in contrast, returns true and goes no further.
        return false;
    }
    if (event->type() == QEvent::KeyPress &&
        productEntryKey(*this, watched, static_cast<QKeyEvent *>(event)->key(), [this](DataSet &hit) { productChosen(hit); }))
        return true;
    return DocumentScreen::eventFilter(watched, event);
}

// Starting values of a new bill. The amounts start at zero, and operator, warehouse, employee and
// payment term come from the session.
void PurchaseReceiptScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("进货日期"), s.gToday);
    h.setValue(QStringLiteral("进货票据"), 1);
    h.setValue(QStringLiteral("仓库编号"), s.gDefaultWarehouseId);
    h.setValue(QStringLiteral("收货人编号"), s.gDefaultEmployeeId);
    // A dash stands for a receipt without a purchase order. It fills the order number that
    // validate requires, and SB2Click treats it as nothing to import.
    h.setValue(QStringLiteral("订单编号"), QStringLiteral("-"));
    h.setValue(QStringLiteral("折扣比例"), 0);
    h.setValue(QStringLiteral("付款期限"), s.gPayableDays);
    h.setValue(QStringLiteral("开单人员"), s.gOperatorName);
    h.setValue(QStringLiteral("输入日期"), s.gTodayText);
    h.setValue(QStringLiteral("进货金额"), 0);
    h.setValue(QStringLiteral("折扣金额"), 0);
    h.setValue(QStringLiteral("应付金额"), 0);
    clearEntry();
}

// Submits the entry row as a line, after a question when the price has risen. With a last price of
// 10.00, a typed 12.00 shows the history and asks, while 10.00 or less goes straight on. Declining
// puts the cursor back in the price box and adds nothing. A price that can't be parsed skips the
// question; submitProductEntry gets the message for it.
void PurchaseReceiptScreen::BposClick()
{
    if (!isEditing())
        return;
    const std::optional<Money> price = Money::parse(e_price->text());
    if (!m_lastPrice.isZero() && price && m_lastPrice < *price) {
        g4->setVisible(true);
        if (MainWindow::AskDeclined(QStringLiteral("进货价比上次进价高，请注意!按取消可以取消输入！"))) {
            focusAll(e_price);
            return;
        }
    }
    if (!lineQuery()->isOpen())
        return;
    // The callback gives the line the order number of the header, the same column SB2Click fills
    // for imported lines.
    submitProductEntry(*this, entry(), m_entryUnitId, QStringLiteral("进价必须是数字,请重新输入!"), info, [this](DataSet &l) {
        l.setValue(QStringLiteral("订单号"), headerQuery()->value(QStringLiteral("订单编号")));
    });
}

// Replaces all working lines with the open lines of the order named in e2. Lines typed before the
// import are lost.
void PurchaseReceiptScreen::SB2Click()
{
    if (!isEditing())
        return;
    const QString order = e2->text().trimmed();
    if (order.isEmpty() || order == QStringLiteral("-"))
        return;
    DataSet *l = lineQuery();
    try {
        // Read before any line is removed, so a failed query leaves the working lines as they
        // were.
        const DbRows open = DM()->main().select(QStringLiteral("select * from 进货订单明细 where 单号=:a and 完成=0 "
                                                               "order by 自动编号"),
                                                {{QStringLiteral("a"), order}});
        l->disableControls();
        // The controls are switched on again by the guard, also when a line throws halfway. It
        // ends with the try block, so the message and the final totals come with the controls
        // already enabled.
        auto guard = qScopeGuard([l] { l->enableControls(); });
        while (!l->isEmpty()) {
            l->first();
            l->remove();
        }
        const QString no = currentNumber();
        for (int r = 0; r < open.size(); ++r) {
            l->append();
            l->setValue(QStringLiteral("单号"), no);
            l->setValue(QStringLiteral("商品编号"), open.value(r, QStringLiteral("商品编号")));
            l->setValue(QStringLiteral("单位编号"), open.value(r, QStringLiteral("单位编号")));
            l->setValue(QStringLiteral("商品价格"), Money::fromVariant(open.value(r, QStringLiteral("商品价格"))).toVariant());
            // Only what is still outstanding is taken over: of 100 ordered with 40 completed, the
            // new line gets 60. The user can then lower the quantity to what really arrived.
            const Money left = Money::fromVariant(open.value(r, QStringLiteral("数量"))) -
                               Money::fromVariant(open.value(r, QStringLiteral("完成数量")));
            l->setValue(QStringLiteral("数量"), left.toVariant());
            l->setValue(QStringLiteral("订单号"), order);
            l->post();
        }
    } catch (const std::exception &e) {
        info(errorMessage(e));
    }
    recomputeTotals();
}

// Removes the current line from the working copy. CheckProductSerials is asked first with the bill
// and the product, and the line stays when it returns true.
void PurchaseReceiptScreen::removeLineClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen() || l->isEmpty())
        return;
    const int product = l->value(QStringLiteral("商品编号")).toInt();
    if (DM()->CheckProductSerials(currentNumber(), product))
        return;
    l->remove();
}

namespace {
// The product picker in mode 30 on the working lines: add (1) or change (0).
void openPicker(int mode, int byNumber)
{
    openWithModes(QStringLiteral("Tggfoundprofrm"), mode, byNumber, QStringLiteral("商品查找"));
}
}  // namespace

// Picker call for changing the current line, so it needs an existing one. gridDoubleClick passes 1
// instead and also works on an empty bill.
void PurchaseReceiptScreen::editLineClick()
{
    if (!isEditing() || lineQuery()->isEmpty())
        return;
    openPicker(30, 0);
}

// During an edit a double-click adds a product; on a stored bill it opens the serial register,
// where b9Click makes its own checks.
void PurchaseReceiptScreen::gridDoubleClick()
{
    if (isEditing())
        openPicker(30, 1);
    else
        b9Click();
}

void PurchaseReceiptScreen::SpeedButton1Click()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(0, t);
}

void PurchaseReceiptScreen::e2ButtonClick()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(1, t);
}

// Unlike the calls from the grid, this one lets the session setting gOpenByNo decide the second
// mode.
void PurchaseReceiptScreen::SpeedButton2Click()
{
    if (!isEditing())
        return;
    openPicker(2, session().gOpenByNo);
}

void PurchaseReceiptScreen::E_tmButtonClick() { MainWindow::ShowQuickNewProduct(AddButton, 6); }

// Recalculates the three amounts from all lines and keeps them both as Money, for printing, and as
// text in the boxes. The arithmetic is left to PurchaseReceiptWriter, so that the screen has no
// formula of its own.
void PurchaseReceiptScreen::recomputeTotals()
{
    Money pct;
    // Takes the percentage from the text box, so the totals follow the typing. A percent sign is
    // dropped, so "5%" counts as 5. Text that isn't a number, such as an empty box, counts as no
    // discount here; validate deals with the field itself.
    if (auto p = Money::parse(QString(e8->text()).remove(QLatin1Char('%'))))
        pct = *p;
    const PurchaseReceiptTotals t = PurchaseReceiptWriter::totals(receiptLines(), pct);
    m_total = t.goods;
    m_discount = t.discount;
    m_net = t.payable;
    m1->setText(formatNumber(m_total, QStringLiteral("￥0.00")));
    m2->setText(formatNumber(m_discount, QStringLiteral("￥0.00")));
    m3->setText(formatNumber(m_net, QStringLiteral("￥0.00")));
}

// Checks the bill before the save, stopping at the first problem with a message and the focus on
// its box where there is one. Lines come first, then the required header fields, the discount
// range and the quantities.
bool PurchaseReceiptScreen::validate()
{
    DataSet *l = lineQuery();
    DataSet *h = headerQuery();
    if (l->isEmpty()) {
        info(QStringLiteral("请输入采购明细数据!"));
        E_tm->setFocus();
        return false;
    }
    // A null number converts to 0, so the comparisons with 0 below catch both a missing and a zero
    // supplier, warehouse or receiver.
    auto id = [h](const char *f) { return h->value(QString::fromUtf8(f)).toInt(); };
    if (!passRequired({{isEmptyValue(h->value(QStringLiteral("进货票据"))), "进货类型不能为空,请重新输入!", e1},
                       {isEmptyValue(h->value(QStringLiteral("订单编号"))), "订单号码不能为空,请重新输入!", e2},
                       {id("进货商编号") == 0, "供货商名字不能为空,请重新输入!", a13},
                       {isEmptyValue(h->value(QStringLiteral("进货日期"))), "进货日期不能为空,请重新输入!", e4},
                       {id("仓库编号") == 0, "收货仓库不能为空,请重新输入!", e5},
                       {id("收货人编号") == 0, "收货人员不能为空,请重新输入!", e6},
                       {isEmptyValue(h->value(QStringLiteral("付款期限"))), "付款期限不能为空,请重新输入!", a15},
                       {isEmptyValue(h->value(QStringLiteral("折扣比例"))), "折扣比例不能为空,请重新输入!", e8}},
                      info))
        return false;
    // A discount outside 0..100 % would make the payable negative or larger
    // than the goods.
    const Money discount = Money::fromVariant(h->value(QStringLiteral("折扣比例")));
    // Both ends are allowed: 0 is the default without a discount, and 100 makes the goods free.
    if (discount.isNegative() || discount > Money(100)) {
        info(QStringLiteral("折扣比例须在0到100之间,请重新输入!"));
        e8->setFocus();
        e8->selectAll();
        return false;
    }
    // Lines the picker or an in-place edit left without a quantity would
    // post nonsense. Products deleted since they were entered are refused
    // inside the save's transaction (PurchaseReceiptWriter), where no one can
    // delete them in between.
    const int qi = l->fieldIndex(QStringLiteral("数量"));
    for (int r = 0; r < l->recordCount(); ++r) {
        if (Money::fromVariant(l->valueAt(r, qi)).isZero()) {
            // Rows are counted from 0 in valueAt but from 1 in setRecNo and in the message. The
            // third line has r = 2 and is selected and reported as 3.
            l->setRecNo(r + 1);
            info(QStringLiteral("第%1行商品数量为0,请输入进货商品数量!").arg(r + 1));
            return false;
        }
    }
    return true;
}

// Copies the working lines into plain values, in row order, for both the totals and the save. The
// row order matters: writeSave uses the writer's line index to find the row again.
QVector<PurchaseReceiptLine> PurchaseReceiptScreen::receiptLines() const
{
    QVector<PurchaseReceiptLine> out;
    DataSet *l = lineQuery();
    if (!l->isOpen())
        return out;
    const int qi = l->fieldIndex(QStringLiteral("数量")), ki = l->fieldIndex(QStringLiteral("商品编号")),
              pi = l->fieldIndex(QStringLiteral("商品价格")), ui = l->fieldIndex(QStringLiteral("单位编号")),
              oi = l->fieldIndex(QStringLiteral("订单号"));
    // Without a quantity or price column there is nothing to calculate, so the result is empty.
    // The other columns may be missing: at() then gives a null value, which becomes 0 or an empty
    // text.
    if (qi < 0 || pi < 0)
        return out;
    auto at = [l](int r, int i) { return i >= 0 ? l->valueAt(r, i) : QVariant(); };
    out.reserve(l->recordCount());
    for (int r = 0; r < l->recordCount(); ++r) {
        const QVariant order = at(r, oi);
        out.append({at(r, ki).toInt(), at(r, ui).toInt(), Money::fromVariant(at(r, qi)), Money::fromVariant(at(r, pi)),
                    order.isNull() ? QString() : order.toString()});
    }
    return out;
}

// Collects header and lines for the writer, which therefore needs neither the data sets nor the
// boxes. Null texts become empty strings and null numbers 0.
PurchaseReceipt PurchaseReceiptScreen::receiptInput(const QString &no) const
{
    DataSet *h = headerQuery();
    auto text = [h](const char *f) {
        const QVariant v = h->value(QString::fromUtf8(f));
        return v.isNull() ? QString() : v.toString();
    };
    auto id = [h](const char *f) { return h->value(QString::fromUtf8(f)).toInt(); };
    PurchaseReceipt r;
    r.no = no;
    r.date = h->value(QStringLiteral("进货日期"));
    r.enteredOn = h->value(QStringLiteral("输入日期"));
    r.supplierId = id("进货商编号");
    r.warehouseId = id("仓库编号");
    r.receiverId = id("收货人编号");
    r.billType = id("进货票据");
    r.orderNo = text("订单编号");
    r.discountPercent = Money::fromVariant(h->value(QStringLiteral("折扣比例")));
    r.paymentDays = id("付款期限");
    r.remark = text("进货备注");
    r.clerk = text("开单人员");
    // A null shop leaves shopId at the value PurchaseReceipt starts with, instead of forcing it to
    // 0.
    if (const QVariant shop = h->value(QStringLiteral("shopid")); !shop.isNull())
        r.shopId = shop.toInt();
    r.lines = receiptLines();
    return r;
}

// Hands the bill to the writer on the connection given by the save. The number the writer returns
// is passed back through no, so the caller must go on with that one. A refusal is turned into an
// error the shared save understands.
void PurchaseReceiptScreen::writeSave(Db &main, bool adding, QString &no)
{
    try {
        no = PurchaseReceiptWriter(main).save(receiptInput(no), adding);
    } catch (const PurchaseReceiptRefused &e) {
        // A negative line index means the refusal concerns the whole bill. The steps after this
        // are meant for a single line, so refuseChange has to leave by an exception here.
        if (e.line < 0)
            refuseChange(e.message());
        // A product deleted since its line was entered: the save fails and
        // the line is shown.
        lineQuery()->setRecNo(e.line + 1);
        throw DataSetError(e.message());
    }
}

// Deletes through the writer as well, so that saving and deleting a bill go through the same
// class. Its refusal is passed on as a refused change.
void PurchaseReceiptScreen::writeDelete(Db &main, const QString &no)
{
    try {
        PurchaseReceiptWriter(main).remove(no);
    } catch (const PurchaseReceiptRefused &e) {
        refuseChange(e.message());
    }
}

void PurchaseReceiptScreen::SearchButtonClick()
{
    searchDocuments(*this, QStringLiteral("进货主表"), QStringLiteral("进货单号"), QStringLiteral("进货商编号"),
                    QStringLiteral("供货商资料"));
}

// Opens the payment for the bill shown. It needs a stored bill, right 58 and an entry in 财_借贷表
// that is not yet settled; when none is left, the user is told that the bill is already paid.
void PurchaseReceiptScreen::SettledStampClick()
{
    if (isEditing()) {
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("业务正在进行,请先保存!"));
        return;
    }
    const QString no = currentNumber();
    if (no.isEmpty())
        return;
    if (!LoginDialog::HasRight(58))
        return;
    const DbRows r = DM()->main().select(QStringLiteral("select 贷款,结算金额 from 财_借贷表 where 单号=:a and 结算=0"),
                                         {{QStringLiteral("a"), no}});
    if (r.isEmpty()) {
        info(QStringLiteral("本采购进仓单已结清款项，操作取消~！"));
        return;
    }
    Session &s = session();
    // The payable and the amount already paid are passed to the payment through the session, so
    // they must be set before ShowPayment.
    s.gPayAmount = Money::fromVariant(r.value(0, QStringLiteral("贷款")));
    s.gPaidAmount = Money::fromVariant(r.value(0, QStringLiteral("结算金额")));
    BasicPayCaller caller;
    caller.stamp = SettledStamp;
    // The document data is read when the payment asks for it, not now. The lambda captures the
    // screen, so it must not be called after the screen is gone.
    caller.document = [this] {
        PayDocument d;
        d.no = e_id->text().trimmed();
        d.partnerName = shownText(a13);
        d.partnerId = headerQuery()->value(QStringLiteral("进货商编号")).toInt();
        d.businessDate = headerQuery()->value(QStringLiteral("进货日期"));
        return d;
    };
    ShowPayment(4, caller);
    // The stamp is brought up to date after the payment, since the bill may have been settled by
    // it.
    MainWindow::ShowSettledStamp(SettledStamp, no);
}

// Opens the serial number register for the current line of a stored bill. The register finds its
// line through the data set that declareLineFields named q2, which is why an edit in progress
// rules it out.
void PurchaseReceiptScreen::b9Click()
{
    DataSet *l = lineQuery();
    if (isEditing() || currentNumber().isEmpty() || !l->isOpen() || l->isEmpty())
        return;
    if (!LoginDialog::HasRight(7))
        return;
    // A product not managed by serials can still be given some, but only after the user confirms.
    if (l->value(QStringLiteral("条码进仓")).toInt() == 0 &&
        !desktop().messages().question(QStringLiteral("询问!"), l->value(QStringLiteral("商品名称")).toString() +
                                                                  QStringLiteral("未设置为条码序列号管理,是否继续录入?")))
        return;
    ScreenOpening o;
    o.setBefore = [] { session().gFormMode = 1; };
    o.how = ScreenHow::Modal;
    openScreen(QStringLiteral("Txlhjlfrm"), o);
    // The form is modal, so this runs once it is closed. The row colours come from the cached
    // counts and not from the data set, so the counts are read again and the grid is told to
    // repaint.
    loadSerialCounts();
    lineGrid->view()->viewport()->update();
}

// Values for the print templates, keyed by the names the templates use; renaming a key breaks the
// templates that refer to it. The total passed is m_net, the payable after the discount, and not
// the goods total.
QList<QPair<QString, QString>> PurchaseReceiptScreen::receiptVariables() const
{
    const Session &s = session();
    return {{QStringLiteral("供货商名称"), shownText(a13)},
            {QStringLiteral("进货单号"), e_id->text()},
            {QStringLiteral("进货时间"), e4->text()},
            {QStringLiteral("总金额"), m_net.toPlainString()},
            {QStringLiteral("业务员"), e6->currentText()},
            {QStringLiteral("入库仓库"), e5->currentText()},
            {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("采购单")},
            {QStringLiteral("序号单据标题"), s.gCompanyName + QStringLiteral("采购商品序列号条码明细表")}};
}

// Shared by the bill and the serial list: both templates get the same two data sets and the same
// variables, and only the template name differs. It needs a stored bill and right 10.
void PurchaseReceiptScreen::printWith(const QString &templateName)
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(10))
        return;
    try {
        // Lives on the stack and is passed by address, so it must stay open until printTemplate
        // has returned.
        DataSet serials(DM()->Connection1);
        serials.setSql(QStringLiteral("select * from 商品条码库详细视图 where 采购单号=:a order by 商品类别,商品名称"));
        serials.setParam(QStringLiteral("a"), currentNumber());
        serials.open();
        Mainfrm()->printTemplate(templateName, {{lineQuery(), QStringLiteral("进货明细")}, {&serials, QStringLiteral("序列号明细")}},
                                 receiptVariables(), DesignBox->isChecked());
    } catch (const std::exception &e) {
        info(errorMessage(e));
    }
}

void PurchaseReceiptScreen::printBillClick() { printWith(QStringLiteral("商品进货单")); }
void PurchaseReceiptScreen::printSerialsClick() { printWith(QStringLiteral("采购商品序列号条码")); }

void PurchaseReceiptScreen::labelsClick()
{
    const QString no = currentNumber();
    if (isEditing() || no.isEmpty())
        return;
    try {
        writeBarcodeLabels(purchaseReceiptLabels(DM()->main(), no));
    } catch (const std::exception &e) {
        info(errorMessage(e));
    }
}

// Gives a generated barcode to each product of the bill that has none, and stores it in the
// product record. It works on the stored lines, so an open edit has to be saved first.
void PurchaseReceiptScreen::batchBarcodesClick()
{
    if (isEditing()) {
        MainWindow::ShowSaveFirst();
        return;
    }
    DataSet *l = lineQuery();
    if (MainWindow::CheckEmpty(l) || !l->isOpen())
        return;
    DataModule *dm = DM();
    Db &db = dm->main();
    try {
        // All codes or none.
        Transaction tr(db);
        const int ki = l->fieldIndex(QStringLiteral("商品编号"));
        for (int r = 0; r < l->recordCount(); ++r) {
            const int product = l->valueAt(r, ki).toInt();
            const QString code =
                db.scalar(QStringLiteral("select 条形码 from 商品资料 where 商品编号=:a"), {{QStringLiteral("a"), product}})
                    .toString()
                    .trimmed();
            // Only the code "0" marks a product to be filled; any other text, even an empty one,
            // is left alone. The code is read from the database for each line instead of from the
            // cache, so a product that stands on two lines is seen with its new code the second
            // time.
            if (code != QStringLiteral("0"))
                continue;
            db.exec(QStringLiteral("update 商品资料 set 条形码=:b where 商品编号=:a"),
                    {{QStringLiteral("a"), product}, {QStringLiteral("b"), MainWindow::MakeBarcode(QString::number(product))}});
        }
        tr.commit();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "),
                                   QStringLiteral("条形码没有生成，数据没有改变：") + errorMessage(e));
        return;
    }
    info(QStringLiteral("商品条码成功自动生成，按打印条码调用可自动打印采购商品的条码标签！"));
    // The shared product list still holds the old codes and is reopened. If it wasn't open, it is
    // left closed, since opening it here would load it for nothing.
    if (dm->Q_Product->isOpen()) {
        dm->Q_Product->close();
        dm->EnsureOpen(dm->Q_Product);
    }
    m_products.clear();  // the lines show the new codes
    // Must follow the clearing of the cache: the barcode column is filled from productInfo, which
    // would otherwise return the old codes.
    l->refresh();
}

}  // namespace tavk

#include "moc_purchase_receipt_screen.cpp"
