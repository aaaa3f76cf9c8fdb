/*
 * Edits sales orders on top of DocumentScreen, which drives add, change, delete and save through
 * the hooks overridden here. A chosen product hit fills the entry boxes, a change of the name box
 * loads that product's units and price, and submitting appends a line to the line dataset. For a
 * save, validate checks the header and lines, computeTotals posts the header, and writeSideRecords
 * repeats the duplicate check inside the transaction. m_lineProducts and m_unitNames cache what
 * the calculated columns show, while m_unitId and m_unitRatio hold the unit chosen in the entry
 * panel and have to change together with it.
 */
#include "sales/sales_order_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/desktop.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"
#include "core/screens/document_parts.h"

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
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>
#include "core/services/ledger_codes.h"

namespace tavk {

namespace {

const QString kHeader = QStringLiteral("销售订单主表");
const QString kLines = QStringLiteral("销售订单明细");

void orderInfo(const QString &text) { MainWindow::ShowInfo(text); }

// In this mode the screen opens with an empty list, gives the search box no name completion, and
// searches products on Enter.
bool isInternet() { return session().gRunMode == QStringLiteral("互联网"); }

// A number typed into a box; nullopt for empty or malformed text.
std::optional<Money> numberIn(const QLineEdit *edit) { return Money::parse(edit->text().trimmed()); }

// The header's text columns and their widths: a customer's contact copied
// in may be longer than the order keeps (PostgreSQL refuses such a value).
struct TextLimit {
    // The column is read from the header dataset, the label goes into the refusal text, and the
    // control is the box's object name. A control name that matches no box fails silently: the box
    // gets no length limit and the refusal has nothing to focus.
    const char *column;
    int width;
    const char *label;
    const char *control;
};
// Used twice: buildHeader limits what can be typed, and validate checks the dataset's values,
// which can also be set by code without passing through a box. A changed column width has to be
// changed here for both.
const TextLimit kTextLimits[] = {
    {"客户订单号", 30, "客户订单号", "a8"}, {"联系人", 10, "联系人", "l2"},  {"电话", 30, "联系电话", "l3"},
    {"传真", 25, "传真电话", "l4"},         {"地址", 60, "收货地址", "l1"}, {"备注", 200, "订单备注", "e6"},
};

}  // namespace

DocumentSpec SalesOrderScreen::makeSpec()
{
    // These are designated initializers, which C++ accepts only in the order the members are
    // declared in DocumentSpec. Printing has no right here; PrintOrder checks its own.
    return {
        .formClass = formName<SalesOrderScreen>(),
        .screenName = QStringLiteral("销售管理"),  // as the close refusal says
        .headerTable = kHeader,
        .numberColumn = QStringLiteral("订单号"),
        .prefix = QStringLiteral("D"),
        .lineTable = kLines,
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 14,
        .rightModify = 15,
        .rightDelete = 16,
        // The audit guard refuses a document without an unaudited audit row,
        // so every saved order gets one.
        .auditCode = ledger::audit::SalesOrder,
        .templateName = QStringLiteral("销售订单-普通"),
        // The question for a new order is confirmSaveText's.
        .texts = {.confirmModify = QStringLiteral("是否修改销售订单?"),
                  .logAdd = QStringLiteral("新增销售订单-%1"),
                  .logModify = QStringLiteral("修改销售订单-%1"),
                  .logDelete = QStringLiteral("删除销售订单-%1"),
                  .savedAdd = QStringLiteral("销售订单据新增成功!"),
                  .savedModify = QStringLiteral("销售订单据修改成功!")},
        .names = {.header = QStringLiteral("Q1"),
                  .searchBox = QStringLiteral("f1"),
                  .lineGrid = QStringLiteral("G_1")},
    };
}

SalesOrderScreen::SalesOrderScreen(QWidget *parent) : DocumentScreen(makeSpec(), parent)
{
    setWindowTitle(QStringLiteral("销售订单"));
    SearchBox->setPlaceholderText(QStringLiteral("订单号或客户名称"));
    SearchButton->setText(QStringLiteral("查询"));

    m_source = new DataSource(headerQuery(), this);
    m_source->setAutoEdit(false);
    // Text a header field can't hold (a prepaid amount that is no number)
    // is reported as soon as the box is left; the save refuses it again.
    connect(m_source, &DataSource::errorOccurred, this, [](const QString &m) { orderInfo(m); });
    // The header boxes bind to m_source, so it has to exist by now. The connections further down
    // in turn need the boxes that these two calls create, such as a7 and e_proname.
    buildHeader();
    buildEntryPanel();

    // The lines grid: only the piece figures and the price can be changed.
    auto ro = [](GridColumn c) {
        c.readOnly = true;
        return c;
    };
    GridColumn total = GridColumn::number(QStringLiteral("小计"), QStringLiteral(",0.00"), 90,
                                          FooterKind::Sum);
    total.readOnly = true;
    // Where a column is given two texts, the first is the dataset field and the second its
    // caption, so 件数量 appears as 件数. The calculated columns among them get their values in the
    // calcFields handler below and are read-only.
    lineGrid->setColumns({
        ro(GridColumn::text(QStringLiteral("条形码"), 110)),
        ro(GridColumn::text(QStringLiteral("品名"), 160)),
        GridColumn::number(QStringLiteral("件数量"), QStringLiteral("件数"), QStringLiteral("0.##"), 60),
        GridColumn::text(QStringLiteral("件单位"), 50),
        GridColumn::number(QStringLiteral("件规格"), QStringLiteral("0.##"), 60),
        ro(GridColumn::number(QStringLiteral("数量"), QStringLiteral("总数量"), QStringLiteral("0.##"), 70,
                              FooterKind::Sum)),
        ro(GridColumn::number(QStringLiteral("完成数量"), QStringLiteral("已完成"), QStringLiteral("0.##"), 60)),
        ro(GridColumn::text(QStringLiteral("单位"), 50)),
        GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"), 90),
        total,
        ro(GridColumn::text(QStringLiteral("商品备注"), 120)),
        ro(GridColumn::number(QStringLiteral("现库存"), QStringLiteral("现有库存"), QStringLiteral("0.##"), 70)),
    });
    // Fully delivered lines are drawn in red.
    lineGrid->setRowColours([this](int row, int) { return RowColours{isLineDelivered(row) ? QColor(Qt::red) : QColor(), {}}; });
    connect(lineGrid, &DataGrid::errorOccurred, this, [](const QString &m) { orderInfo(m); });

    gridMenu = new QMenu(this);
    QAction *del = gridMenu->addAction(QStringLiteral("删行-删除本商品"));
    del->setObjectName(QStringLiteral("N1"));
    connect(del, &QAction::triggered, this, [this] { DeleteLineClick(); });
    lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is a scroll area, whose menu position comes in viewport coordinates; mapping it
    // through the view itself would shift the menu by the headers.
    connect(lineGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { gridMenu->popup(lineGrid->view()->viewport()->mapToGlobal(p)); });

    // Printing goes through the print menu, not the base's single template.
    printMenu = new QMenu(this);
    // The index runs through names, captions and the kind passed to PrintOrder, and
    // printTemplateName chooses the template by the same number. Reordering one of them without
    // the others would print the wrong form.
    const char *names[] = {"N_print1", "N_print2", "N_print3"};
    for (int kind = 0; kind < 3; ++kind) {
        if (kind == 2)
            printMenu->addSeparator();
        static const char *captions[] = {"打印普通订单", "打印A4-销售订单", "生成采购或生产单"};
        QAction *a = printMenu->addAction(QString::fromUtf8(captions[kind]));
        a->setObjectName(QLatin1String(names[kind]));
        connect(a, &QAction::triggered, this, [this, kind] { PrintOrder(kind); });
    }
    PrintButton->setMenu(printMenu);

    // Both filters feed eventFilter, which moves the focus between the product box and the list of
    // hits.
    E_tm->installEventFilter(this);
    g3->view()->installEventFilter(this);
    g3->view()->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));

    // Lines changed in the grid keep 数量 = 件数量 × 件规格.
    connect(lineQuery(), &DataSet::fieldChanged, this, [this](const QString &f) { lineFieldChanged(f); });
    // A refusal in linesBeforePost sets the abort flag, so a grid row with bad figures is not
    // posted.
    connect(lineQuery(), &DataSet::beforePost, this, [this](bool *abort) { linesBeforePost(abort); });
    // Fills the calculated columns of the current line. The subtotal is quantity times price, so
    // 12 at 2.5 gives 30. A product that no longer exists gets no name, barcode or specification,
    // and its stock comes from an empty LineProduct.
    connect(lineQuery(), &DataSet::calcFields, this, [this] {
        DataSet *l = lineQuery();
        const Money q = Money::fromVariant(l->value(QStringLiteral("数量")));
        const Money p = Money::fromVariant(l->value(QStringLiteral("商品价格")));
        l->findField(QStringLiteral("小计")).setValue((q * p).toVariant());
        // This is a reference into m_lineProducts, which a later insert into that hash could
        // invalidate. The unitName call below fills only m_unitNames, so the stock can still be
        // read after it.
        const LineProduct &product = lineProduct(l->value(QStringLiteral("商品编号")).toInt());
        if (product.found) {
            l->findField(QStringLiteral("品名")).setValue(product.name);
            l->findField(QStringLiteral("条形码")).setValue(product.barcode);
            l->findField(QStringLiteral("商品规格")).setValue(product.spec);
        }
        l->findField(QStringLiteral("单位")).setValue(unitName(l->value(QStringLiteral("单位编号")).toInt()));
        l->findField(QStringLiteral("现库存")).setValue(product.stock.toVariant());
    });
    // The amount label is bound to no field, so it has to be rewritten after each event that can
    // change the set of lines or their figures.
    for (auto sig : {&DataSet::afterOpen, &DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterCancel})
        connect(lineQuery(), sig, this, [this] { updateOrderTotal(); });

    // 退出 heads the tool bar.
    ExitButton = named<QPushButton>(this, "ExitButton", QStringLiteral("退出"));
    // The tool bar belongs to the base class, so it is found as the direct child layout that holds
    // AddButton. If the base nested its bar deeper, the loop would find nothing and the button
    // would stay outside the layout.
    for (int i = 0; layout() && i < layout()->count(); ++i) {
        auto *bar = qobject_cast<QBoxLayout *>(layout()->itemAt(i)->layout());
        if (bar && bar->indexOf(AddButton) >= 0) {
            bar->insertWidget(0, ExitButton);
            break;
        }
    }
    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });

    // The prepaid amount shows as money except while it is typed into.
    auto showPrepaid = [this] {
        // Return in the box also ends editing while the box keeps the focus; the text then stays
        // as typed until the focus leaves.
        if (a7->hasFocus() || !headerQuery()->isOpen() || headerQuery()->isEmpty())
            return;
        const Money stored = Money::fromVariant(headerQuery()->value(QStringLiteral("预付款")));
        // A text that is not the stored amount (refused input) stays for
        // the user to correct.
        const auto shown = Money::parse(a7->text());
        // With 100 stored, a box reading 100 is reformatted to ￥100.00, while one reading 90 or
        // abc is left alone.
        if (!a7->text().trimmed().isEmpty() && (!shown || *shown != stored))
            return;
        // Without the blocker the formatted text would be announced as a change of the box, as if
        // someone had entered it.
        const QSignalBlocker block(a7);
        a7->setText(formatNumber(stored, QStringLiteral("￥0.00")));
    };
    connect(m_source, &DataSource::dataChanged, this, showPrepaid);
    connect(m_source, &DataSource::stateChanged, this, showPrepaid);
    connect(a7, &QLineEdit::editingFinished, this, showPrepaid);

    // After the base has acted on a button, the screen's own controls follow
    // the state (and a save that stopped leaves the header editable again).
    for (QPushButton *b : {AddButton, ModifyButton, DeleteButton})
        connect(b, &QPushButton::clicked, this, [this] { syncEditingUi(); });
    connect(headerQuery(), &DataSet::afterScroll, this, [this] { updateOrderTotal(); });
    // No button has been pressed yet, so the controls are brought into the browsing state by hand.
    syncEditingUi();
}

SalesOrderScreen::~SalesOrderScreen()
{
    // The header dataset is freed before the boxes, and its data link then
    // reports a change: the prepaid box must not answer it (nor a focus
    // leaving the box while the screen goes) with a dataset half gone.
    disconnect(m_source, nullptr, this, nullptr);
    disconnect(a7, nullptr, this, nullptr);
}

// Creates the header boxes, binds those that need only m_source, and lays them out. The object
// names matter: kTextLimits refers to boxes by them.
void SalesOrderScreen::buildHeader()
{
    auto *grid = new QGridLayout;
    headerLayout->addLayout(grid);
    auto lineEdit = [this](const char *name, const QString &field, bool readOnly = false) {
        QLineEdit *e = named<QLineEdit>(headerArea, name);
        bindLineEdit(m_source, e, field, readOnly);
        return e;
    };
    auto dateEdit = [this](const char *name, const QString &field) {
        QDateEdit *d = namedDate(headerArea, name);
        bindDateEdit(m_source, d, field);
        return d;
    };

    headerPicture = named<QLabel>(headerArea, "headerPicture");
    headerLayout->insertWidget(0, headerPicture);

    e2 = lineEdit("e2", QStringLiteral("订单号"), true);
    e1 = lineEdit("e1", QStringLiteral("流水号"), true);
    e3 = dateEdit("e3", QStringLiteral("开单日期"));
    e5 = dateEdit("e5", QStringLiteral("交货日期"));
    // This box and a9 are only created here. showEvent binds them, because their lists come from
    // the data module, which is connected at the first show.
    e4 = named<QComboBox>(headerArea, "e4");
    SB1 = named<QToolButton>(headerArea, "SB1", QStringLiteral("..."));
    l2 = lineEdit("l2", QStringLiteral("联系人"));
    l3 = lineEdit("l3", QStringLiteral("电话"));
    l4 = lineEdit("l4", QStringLiteral("传真"));
    l1 = lineEdit("l1", QStringLiteral("地址"));
    a7 = lineEdit("a7", QStringLiteral("预付款"));
    a8 = lineEdit("a8", QStringLiteral("客户订单号"));
    a9 = named<QComboBox>(headerArea, "a9");
    l5 = lineEdit("l5", QStringLiteral("开单人"), true);
    e6 = lineEdit("e6", QStringLiteral("备注"));
    // Not bound to 订单金额: updateOrderTotal writes the running sum of the lines into it, while the
    // field is set by computeTotals at the save.
    m1 = named<QLabel>(headerArea, "m1");
    c1 = named<QCheckBox>(headerArea, "c1", QStringLiteral("已完成"));
    c2 = named<QCheckBox>(headerArea, "c2", QStringLiteral("终止执行"));
    bindCheckBox(m_source, c1, QStringLiteral("完成"));
    bindCheckBox(m_source, c2, QStringLiteral("终止"));
    // Finds the boxes by object name, so it has to run after all of them have been created.
    for (const TextLimit &t : kTextLimits)
        if (auto *e = headerArea->findChild<QLineEdit *>(QLatin1String(t.control)))
            e->setMaxLength(t.width);

    layOutForm(grid, headerArea,
               {{{QStringLiteral("订单单号:"), e2},
                 {QStringLiteral("流 水 号:"), e1},
                 {QStringLiteral("订单日期:"), e3},
                 {QStringLiteral("交货日期:"), e5}},
                {{QStringLiteral("收货单位:"), e4, SB1, 2},
                 {QStringLiteral("联 系 人:"), l2},
                 {QStringLiteral("联系电话:"), l3}},
                {{QStringLiteral("收货地址:"), l1, nullptr, 2},
                 {QStringLiteral("传真电话:"), l4},
                 {QStringLiteral("预付金额:"), a7}},
                {{QStringLiteral("客户订单:"), a8},
                 {QStringLiteral("业务人员:"), a9},
                 {QStringLiteral("制单人员:"), l5},
                 {QStringLiteral("订单金额:"), m1}},
                {{QStringLiteral("订单备注:"), e6, nullptr, 2}}});
    // The two ticks share the caption column of the row's third place.
    grid->addWidget(c1, 4, 4);
    // This is the last row, counted from 0. The remark covers its first two places, columns 0 to
    // 3, which leaves 4 and 5 for the ticks; a wider remark would overlap them.
    grid->addWidget(c2, 4, 5);

    connect(SB1, &QToolButton::clicked, this, [this] { SB1Click(); });
}

// Builds the row in which one order line is composed, then wires it so that SubmitLineClick can be
// reached from the button or with the keyboard alone.
void SalesOrderScreen::buildEntryPanel()
{
    auto *panel = new QWidget(entryPanel);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    E_tmButton = named<QToolButton>(entryPanel, "E_tmButton", QStringLiteral("+"));
    E_tmButton->setToolTip(QStringLiteral("新增商品资料"));
    SpeedButton2 = named<QToolButton>(entryPanel, "SpeedButton2", QStringLiteral("..."));
    SpeedButton2->setToolTip(QStringLiteral("商品查找"));
    // Beside the base's product box.
    entryLayout->insertWidget(2, E_tmButton);
    entryLayout->insertWidget(3, SpeedButton2);

    e_proname = namedReadOnly(panel, "e_proname");
    e_type = namedReadOnly(panel, "e_type");
    e_cd = namedReadOnly(panel, "e_cd");
    e7 = named<QLineEdit>(panel, "e7");
    e8 = named<QLineEdit>(panel, "e8");
    // The grid has no such limit of its own, so linesBeforePost repeats the four characters for a
    // unit edited there.
    e8->setMaxLength(4);
    // Starting at 1 makes the total equal the pieces until a pack size is typed: 12 pieces give
    // 12.
    e9 = named<QLineEdit>(panel, "e9", QStringLiteral("1"));
    e_quantity = namedReadOnly(panel, "e_quantity");
    e_quantity->setText(QStringLiteral("0"));
    e_unit = named<QComboBox>(panel, "e_unit");
    e_price = named<QLineEdit>(panel, "e_price");
    e_bz = named<QLineEdit>(panel, "e_bz");
    e_bz->setMaxLength(50);
    SubmitButton = named<QPushButton>(panel, "SubmitButton", QStringLiteral("提交"));

    int col = 0;
    // Puts the caption above its box and moves one column on. Since col is captured by reference,
    // it ends just past the last box, which is where the submit button goes.
    auto add = [&](const QString &caption, QWidget *w, int row) {
        grid->addWidget(new QLabel(caption, panel), row, col);
        grid->addWidget(w, row + 1, col);
        ++col;
    };
    add(QStringLiteral("商品名称[规格]"), e_proname, 0);
    add(QStringLiteral("所属种类名称"), e_type, 0);
    add(QStringLiteral("产地"), e_cd, 0);
    add(QStringLiteral("件数"), e7, 0);
    add(QStringLiteral("件单位"), e8, 0);
    add(QStringLiteral("每件数量"), e9, 0);
    add(QStringLiteral("总数量"), e_quantity, 0);
    add(QStringLiteral("单位"), e_unit, 0);
    add(QStringLiteral("售价"), e_price, 0);
    add(QStringLiteral("商品备注"), e_bz, 0);
    grid->addWidget(SubmitButton, 1, col);
    grid->addWidget(new QLabel(QStringLiteral("或按Enter键"), panel), 0, col);
    entryLayout->insertWidget(entryLayout->count() - 1, panel, 1);

    // The read-only name box is the trigger of the entry line: productChosen writes it to load the
    // units, and SubmitLineClick clears it to empty the whole row.
    connect(e_proname, &QLineEdit::textChanged, this, [this] { productNameChanged(); });
    // activated comes only from a choice by the user, so filling the list and selecting the main
    // unit in productNameChanged does not run unitChosen as well.
    connect(e_unit, &QComboBox::activated, this, [this] { unitChosen(); });
    connect(e7, &QLineEdit::textChanged, this, [this] { updateTotalQuantity(); });
    connect(e9, &QLineEdit::textChanged, this, [this] { updateTotalQuantity(); });
    // Enter walks the entry line (pieces, piece unit, per piece, price,
    // remark) and adds the line from the remark.
    const std::pair<QLineEdit *, QLineEdit *> enterOrder[] = {{e7, e8}, {e8, e9}, {e9, e_price}, {e_price, e_bz}};
    // The capture copies the pointer, which matters because enterOrder is gone by the time the
    // signal arrives.
    for (const auto &[from, to] : enterOrder)
        connect(from, &QLineEdit::returnPressed, this, [to] {
            to->setFocus();
            to->selectAll();
        });
    connect(e_bz, &QLineEdit::returnPressed, this, [this] { SubmitLineClick(); });
    connect(SubmitButton, &QPushButton::clicked, this, [this] { SubmitLineClick(); });
    connect(E_tmButton, &QToolButton::clicked, this, [this] { ProductBoxButtonClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

// The first show connects the data module and binds what depends on it, then lets the base load
// the orders, and last adjusts the list for the run mode. Later shows run only the base's part.
void SalesOrderScreen::showEvent(QShowEvent *e)
{
    const bool first = !m_firstShown;
    m_firstShown = true;
    if (first) {
        DataModule *dm = DM();
        dm->connectMain();
        // The salesmen's list (the lines read their own products).
        dm->EnsureOpen(dm->Q_Employee);
        // The customers are offered a window at a time, their names read by key.
        dm->BindKeyedCombo(m_source, e4, QStringLiteral("客户"), dm->customerList());
        bindLookupCombo(m_source, a9, QStringLiteral("业务员"), dm->Q_Employee, QStringLiteral("编号"),
                                  QStringLiteral("名字"));
        // Both lookups' close-up refills the customer's data, as the screen
        // always did (connected after the links, which store the choice).
        connect(e4, &QComboBox::activated, this, [this] { FillCustomerInfo(); });
        connect(a9, &QComboBox::activated, this, [this] { FillCustomerInfo(); });
        MainWindow::LoadButtonImage(headerPicture, QStringLiteral("B-2.bmp"));
        // The quick new-product dialog refills the search and shows g3.
        g3->setDataSet(dm->Q_foundpro);
        readOnWhenScrolled(g3->view(), dm->Q_foundpro);  // the search reads its first hits only
    }
    // Has to stay between the two halves: the lists are bound before orders are loaded, and the
    // code below replaces or totals what this call has loaded.
    DocumentScreen::showEvent(e);  // the shared show: the latest orders
    if (!first)
        return;
    Session &s = session();
    if (isInternet() && s.gOpenByNo != 10) {
        // Over the internet the list starts empty; orders are found by search.
        DataSet *h = headerQuery();
        h->close();
        // A query that finds no row still opens the dataset with its columns, so the bound boxes
        // keep their fields. The parameters of the former query are dropped because this one has
        // none.
        h->setSql(QStringLiteral("select * from ") + kHeader + QStringLiteral(" where 流水号=0"));
        h->clearParams();
        h->open();
        // The list was replaced behind the base's back, so it has to be told that the current
        // order is another one.
        numberChanged();
    }
    if (!isInternet())
        DM()->CompleteCustomerNames(SearchBox);
    // The box is preset with year and month as six digits; this code starts no search with them.
    SearchBox->setText(s.gToday.toString(QStringLiteral("yyyyMM")));
    updateOrderTotal();
}

// ---------------------------------------------------------------- state

void SalesOrderScreen::syncEditingUi()
{
    // The state is 0 while browsing, 1 for a new order and 2 while a saved one is being changed.
    // The method can be called at any time, since it derives everything from the state and keeps
    // nothing of its own.
    const int state = editState();
    DataSet *h = headerQuery();
    // A save that stopped at a check or a question left the header posted
    // in its batch: the user goes on editing it.
    if (state != 0 && h->isOpen() && !h->isEditing() && !h->isEmpty())
        h->edit();
    // The lines of sales bills may name the order by its customer number. Changing it on a saved
    // order would cut those deliveries off from the order, so it can be entered only while adding.
    a8->setEnabled(state != 2);
    SB1->setEnabled(state != 0);
    // Leaving the editing state drops a half-composed line, so it can't turn up in the next order.
    if (state == 0) {
        g3->setVisible(false);
        clearEntry();
    }
    updateOrderTotal();
}

void SalesOrderScreen::updateOrderTotal()
{
    m1->setText(QStringLiteral("￥") + linesTotal().toString(2));
}

// The label, the stored 订单金额, the audit amount and the printed total all come from here, which
// keeps them equal.
Money SalesOrderScreen::linesTotal() const { return linesQuantityTimesPrice(lineQuery()); }

// Reads the given row by column index without moving the dataset's cursor, because the grid asks
// for the colours of rows other than the current one. Of 10 ordered, 10 or 12 delivered counts as
// done, 9 does not.
bool SalesOrderScreen::isLineDelivered(int row) const
{
    DataSet *l = lineQuery();
    if (!l->isOpen())
        return false;
    const int q = l->fieldIndex(QStringLiteral("数量")), d = l->fieldIndex(QStringLiteral("完成数量"));
    // A missing column or a row outside the dataset counts as not delivered, so the row keeps its
    // normal colour.
    if (q < 0 || d < 0 || row < 0 || row >= l->recordCount())
        return false;
    return Money::fromVariant(l->valueAt(row, d)) >= Money::fromVariant(l->valueAt(row, q));
}

void SalesOrderScreen::declareLineFields(DataSet &lines, bool)
{
    // What the lines show of their products and units is read for the
    // order's own products (readLineProducts), not looked up in the whole
    // product list.
    lines.addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    // These columns are not in the table; the calcFields handler sets them by these names, so a
    // name changed here has to be changed there too.
    lines.addCalculatedField(QStringLiteral("单位"), FieldType::String);
    lines.addCalculatedField(QStringLiteral("品名"), FieldType::String);
    lines.addCalculatedField(QStringLiteral("条形码"), FieldType::String);
    lines.addCalculatedField(QStringLiteral("商品规格"), FieldType::String);
    lines.addCalculatedField(QStringLiteral("现库存"), FieldType::Money);
    // Before the lines open: the saved order's products and units in one
    // statement each (the stock as it is now, not as at the login).
    m_lineProducts.clear();
    // Emptying both caches on each opening is what makes the stock current again; values kept from
    // an earlier order would otherwise be shown.
    m_unitNames.clear();
    DataModule *dm = DM();
    const QString no = currentNumber();
    // With no connection or no order number there is nothing to read ahead. The caches stay empty
    // and lineProduct and unitName load entries one at a time.
    if (!dm || !dm->Connection1 || no.isEmpty())
        return;
    const DbParamList byOrder = {{QStringLiteral("a"), no}};
    readProducts(QStringLiteral("商品编号 in (select 商品编号 from ") + kLines + QStringLiteral(" where 单号=:a)"), byOrder);
    for (const auto &row : dm->main()
                               .select(QStringLiteral("select 编号,单位 from 商品价格 where 编号 in (select 单位编号 from ") +
                                           kLines + QStringLiteral(" where 单号=:a)"),
                                       byOrder)
                               .rows)
        m_unitNames.insert(row[0].toInt(), row[1]);
}

namespace {
// "(:k0,:k1,...)" with the ids bound.
QString idList(const QSet<int> &ids, DbParamList *params)
{
    // Placeholder and parameter are added in the same step, so they match whatever order the set
    // yields: three ids give (:k0,:k1,:k2). An empty set would give empty brackets, which is no
    // valid SQL, so both callers return before that.
    QStringList marks;
    for (int id : ids) {
        const QString name = QStringLiteral("k%1").arg(marks.size());
        marks << QLatin1Char(':') + name;
        params->append({name, id});
    }
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}
}  // namespace

// Afterwards each requested id has an entry, found or not. lineProduct relies on this when it
// dereferences its second lookup, and a missing product is not queried again at each
// recalculation.
void SalesOrderScreen::loadLineProducts(const QSet<int> &ids)
{
    if (ids.isEmpty())
        return;
    DbParamList params;
    const QString in = idList(ids, &params);
    readProducts(QStringLiteral("商品编号 in ") + in, params);
    for (int id : ids)
        if (!m_lineProducts.contains(id))
            m_lineProducts.insert(id, LineProduct());  // a product deleted meanwhile
}

// The condition is pasted into the statement, so callers build it from fixed text and placeholders
// and pass the values as params. The row indexes follow the select list (1 is the stock, 2 to 4
// are name, barcode and specification), so the two have to be changed together.
void SalesOrderScreen::readProducts(const QString &condition, const DbParamList &params)
{
    for (const auto &row : DM()->main()
                               .select(QStringLiteral("select 商品编号,现有库存,品名,条形码,规格 from 商品资料 where ") + condition,
                                       params)
                               .rows)
        m_lineProducts.insert(row[0].toInt(), {true, row[2], row[3], row[4], Money::fromVariant(row[1])});
}

void SalesOrderScreen::loadUnitNames(const QSet<int> &units)
{
    if (units.isEmpty())
        return;
    DbParamList params;
    const QString in = idList(units, &params);
    for (const auto &row :
         DM()->main().select(QStringLiteral("select 编号,单位 from 商品价格 where 编号 in ") + in, params).rows)
        m_unitNames.insert(row[0].toInt(), row[1]);
    // An empty entry marks a unit that was not found, so that unitName always finds its id and
    // does not ask the database again.
    for (int id : units)
        if (!m_unitNames.contains(id))
            m_unitNames.insert(id, QVariant());
}

// Returns the cached product, reading it on first use. The reference holds only until another
// product is inserted, so use it at once or copy it. Product 0, a line without a product, gets one
// shared empty entry and causes no query.
const SalesOrderScreen::LineProduct &SalesOrderScreen::lineProduct(int productId)
{
    static const LineProduct none;
    if (productId == 0)
        return none;
    auto it = m_lineProducts.constFind(productId);
    if (it == m_lineProducts.constEnd()) {
        loadLineProducts({productId});
        // The load has inserted into the hash, which invalidates the earlier iterator, hence the
        // second lookup.
        it = m_lineProducts.constFind(productId);
    }
    return *it;
}

// Works like lineProduct for unit names, but returns a copy. Unit 0 and a unit that no longer
// exists both give an empty value.
QVariant SalesOrderScreen::unitName(int unitId)
{
    if (unitId == 0)
        return {};
    auto it = m_unitNames.constFind(unitId);
    if (it == m_unitNames.constEnd()) {
        loadUnitNames({unitId});
        it = m_unitNames.constFind(unitId);
    }
    return *it;
}

// ---------------------------------------------------------------- header

void SalesOrderScreen::fillDefaults(DataSet &h)
{
    Session &s = session();
    const QString no = h.value(spec().numberColumn).toString();
    // The order's own number serves as the customer's until another is typed. It passes the check
    // for an empty number in validate and keeps the order findable by either reference.
    h.setValue(QStringLiteral("客户订单号"), no);
    h.setValue(QStringLiteral("开单日期"), s.gToday);
    h.setValue(QStringLiteral("交货日期"), s.gToday);
    h.setValue(QStringLiteral("开单人"), s.gOperatorName);
    h.setValue(QStringLiteral("备注"), QString());
    h.setValue(QStringLiteral("订单金额"), Money().toVariant());
    h.setValue(QStringLiteral("预付款"), Money().toVariant());
    h.setValue(QStringLiteral("完成"), 0);
    h.setValue(QStringLiteral("终止"), 0);
    // The zero timer sets the focus after the current click has been handled, so the rest of that
    // handling can't take it away again. With e3 as context the call is dropped if the box is
    // destroyed first.
    QTimer::singleShot(0, e3, [this] { e3->setFocus(); });
}

// Replaces contact, phone, fax, address and prepaid amount with those on the customer's record,
// including anything typed there before. When no customer is found the texts are emptied and the
// amount becomes 0, so nothing of a previous customer remains.
void SalesOrderScreen::FillCustomerInfo()
{
    DataSet *h = headerQuery();
    // The two boxes can also be activated while browsing, when the header must not be written.
    if (!h->isEditing())
        return;
    const DbRows r = DM()->main().select(QStringLiteral("select * from Quenda_客户资料 where 编号=:a"),
                                         {{QStringLiteral("a"), h->value(QStringLiteral("客户"))}});
    const QStringList copied{QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("传真"),
                             QStringLiteral("地址")};
    for (const QString &c : copied)
        h->setValue(c, r.isEmpty() ? QString() : r.value(0, c).toString());
    h->setValue(QStringLiteral("预付款"),
                (r.isEmpty() ? Money() : Money::fromVariant(r.value(0, QStringLiteral("预付款")))).toVariant());
}

void SalesOrderScreen::SB1Click()
{
    if (!isEditing())
        return;
    FormLookupTarget target(this);
    target.addDataSet(QStringLiteral("Q1"), headerQuery());
    // A customer set by the lookup does not make e4 emit activated, so the refill is offered to
    // the lookup as a step of its own.
    target.onStep(QStringLiteral("FillCustomerInfo"), [this] { FillCustomerInfo(); });
    ShowLookup(23, target);
}

// Always returns false, so a check can report, move the focus and fail in one return statement.
// The focus box may be null.
bool SalesOrderScreen::refuse(const QString &text, QWidget *focus)
{
    orderInfo(text);
    if (focus)
        focus->setFocus();
    return false;
}

// Runs the checks in a fixed order and stops at the first that fails, with the focus on the box to
// correct. The header is read from the dataset, not from the boxes.
bool SalesOrderScreen::validate()
{
    DataSet *h = headerQuery();
    const bool adding = editState() == 1;
    const QString customerNo = h->value(QStringLiteral("客户订单号")).toString().trimmed();
    Db &main = DM()->main();
    // Asked only for a new order, because the customer number can't be edited on a saved one.
    // writeSideRecords asks again when the order is written.
    if (adding && !main.select(QStringLiteral("select 客户订单号 from ") + kHeader + QStringLiteral(" where 客户订单号=:a"),
                               {{QStringLiteral("a"), customerNo}})
                       .isEmpty())
        return refuse(QStringLiteral("客户订单号已存在，请检查~！"), a8);
    auto empty = [h](const char *f) {
        const QVariant v = h->value(QString::fromUtf8(f));
        return v.isNull() || v.toString().trimmed().isEmpty();
    };
    if (empty("开单日期"))
        return refuse(QStringLiteral("订单日期不能为空,请重新输入!"), e3);
    if (empty("交货日期"))
        return refuse(QStringLiteral("交货日期不能为空,请重新输入!"), e5);
    const int customer = h->value(QStringLiteral("客户")).toInt();
    if (customer == 0)
        return refuse(QStringLiteral("收货单位不能为空,请重新输入!"), e4);
    // A customer that was disabled takes no new orders; an order kept for a
    // customer disabled later can still be finished or stopped.
    const DbRows c = main.select(QStringLiteral("select 停用 from Quenda_客户资料 where 编号=:a"),
                                 {{QStringLiteral("a"), customer}});
    if (c.isEmpty())
        return refuse(QStringLiteral("收货单位不存在,请重新选择!"), e4);
    // Looks for the saved order with the customer now chosen; no row means it was changed. If
    // customer 12 is saved and still chosen, a disabled 12 is accepted. If 15 is chosen instead,
    // the query is empty and a disabled 15 is refused.
    const bool customerChanged =
        adding || main.select(QStringLiteral("select 客户 from ") + kHeader + QStringLiteral(" where 订单号=:a and 客户=:b"),
                              {{QStringLiteral("a"), currentNumber()}, {QStringLiteral("b"), customer}})
                      .isEmpty();
    if (customerChanged && c.value(0, QStringLiteral("停用")).toInt() != 0)
        return refuse(QStringLiteral("该收货单位已停用,请重新选择!"), e4);
    if (h->value(QStringLiteral("业务员")).toInt() == 0)
        return refuse(QStringLiteral("业务人员不能为空,请重新选择!"), a9);
    // A lone dash stands for "no order" in a reference, and salesOrderOfReference never resolves
    // it, so an order could not be found by such a number.
    if (customerNo.isEmpty() || customerNo == QStringLiteral("-"))
        return refuse(QStringLiteral("请输入正确的客户订单号，如果没有可以复制本订单号作为客户订单号!"), a8);
    // The length is counted in characters, not bytes, so a Chinese character counts as one.
    for (const TextLimit &t : kTextLimits) {
        if (h->value(QString::fromUtf8(t.column)).toString().size() > t.width)
            return refuse(QString::fromUtf8(t.label) + QStringLiteral("太长,最多%1个字,请修改!").arg(t.width),
                          headerArea->findChild<QLineEdit *>(QLatin1String(t.control)));
    }
    if (lineQuery()->isEmpty())
        return refuse(QStringLiteral("请输入订单明细数据!"), E_tm);
    // Comes last so that the user is asked only about an order that has passed all other checks.
    if (adding && MainWindow::AskDeclined(QStringLiteral("本订单的客户订单号是：") + customerNo +
                                        QStringLiteral(" ,请核对正确，增加后客户订单号不可以修改~！")))
        return false;
    return true;
}

// A new order is asked about a second time here, after the question in validate, because its
// customer number is fixed once saved. A change uses the base's question.
QString SalesOrderScreen::confirmSaveText(bool adding, const QString &no) const
{
    if (!adding)
        return DocumentScreen::confirmSaveText(adding, no);
    return QStringLiteral("请再次确认客户订单号-") +
           headerQuery()->value(QStringLiteral("客户订单号")).toString().trimmed() +
           QStringLiteral(" ,正确按是保存订单,按否联消保存~！");
}

// Stamps the header with total, day and operator and then posts it, so these values have to be set
// before the post. If the save stops afterwards, syncEditingUi puts the header back into editing.
void SalesOrderScreen::computeTotals(DataSet &h, DataSet &lines)
{
    Q_UNUSED(lines);
    Session &s = session();
    h.setValue(QStringLiteral("订单金额"), linesTotal().toVariant());
    h.setValue(QStringLiteral("输入日期"), s.gToday);
    h.setValue(QStringLiteral("开单人"), s.gOperatorName);
    if (h.isEditing())
        h.post();
}

void SalesOrderScreen::writeSideRecords(Db &main, const QString &no)
{
    // Inside the saving transaction: another workstation may have saved the
    // same customer order number since the check.
    const QString customerNo = headerQuery()->value(QStringLiteral("客户订单号")).toString().trimmed();
    // The order's own number is excluded, otherwise its own row would count as a duplicate of
    // itself.
    const int n = main.scalar(QStringLiteral("select count(*) from ") + kHeader +
                                  QStringLiteral(" where 客户订单号=:a and 订单号<>:b"),
                              {{QStringLiteral("a"), customerNo}, {QStringLiteral("b"), no}})
                      .toInt();
    // The method has no result to return, so an exception is how it stops the save; the text is
    // passed on as UTF-8.
    if (n > 0)
        throw std::runtime_error(QStringLiteral("客户订单号已存在，请检查~！").toStdString());
}

QString SalesOrderScreen::auditNote() const { return QStringLiteral("销售订单"); }

Money SalesOrderScreen::auditAmount() const { return linesTotal(); }

// Returns the text of the refusal, or an empty string when the change may go on. It applies the
// same rules as allowChange, but to the rows as they are in the database at that moment.
QString SalesOrderScreen::refusalInsideChange(Db &main, const QString &no, bool forDelete)
{
    // Read from the saved order, not the list: a bill delivered against it
    // meanwhile counts.
    const DbParamList byNo = {{QStringLiteral("a"), no}};
    if (main.scalar(QStringLiteral("select 完成 from ") + kHeader + QStringLiteral(" where 订单号=:a"), byNo).toInt() != 0)
        return forDelete ? QStringLiteral("订单已完成,不能删除!") : QStringLiteral("订单已完成,不能修改!");
    // Partial delivery blocks only the deletion. An order with 4 of 10 delivered can still be
    // changed, and DeleteLineClick protects its delivered lines one by one.
    if (forDelete && !main.select(QStringLiteral("select 完成 from ") + kLines +
                                      QStringLiteral(" where 完成数量>0 and 单号=:a"),
                                  byNo)
                          .isEmpty())
        return QStringLiteral("本订单已产生销售数据,不能删除~！");
    return QString();
}

// Refuses early, before any editing starts. 完成 comes from the loaded header, which may be out of
// date, so refusalInsideChange repeats the test during the change itself.
bool SalesOrderScreen::allowChange(bool forDelete)
{
    DataSet *h = headerQuery();
    if (h->value(QStringLiteral("完成")).toInt() != 0) {
        orderInfo(forDelete ? QStringLiteral("订单已完成,不能删除!") : QStringLiteral("订单已完成,不能修改!"));
        return false;
    }
    if (forDelete &&
        !DM()->main()
             .select(QStringLiteral("select 完成 from ") + kLines + QStringLiteral(" where 完成数量>0 and 单号=:a"),
                     {{QStringLiteral("a"), currentNumber()}})
             .isEmpty()) {
        orderInfo(QStringLiteral("本订单已产生销售数据,不能删除~！"));
        return false;
    }
    return true;
}

// A grid change not yet posted stops the save with this screen's text.
void SalesOrderScreen::AddButtonClick()
{
    // While an order is being edited this button saves it. A grid row still in editing, for
    // instance after linesBeforePost refused it, would not yet be among the posted lines, so the
    // save waits.
    if (isEditing() && lineQuery()->isEditing()) {
        orderInfo(QStringLiteral("更改数据没有提交,请刷新修改数据!"));
        return;
    }
    DocumentScreen::AddButtonClick();
}

// Orders are searched by number or customer name.
void SalesOrderScreen::SearchButtonClick()
{
    searchDocuments(*this, kHeader, QStringLiteral("订单号"), QStringLiteral("客户"), QStringLiteral("Quenda_客户资料"));
    // The search may have put another order on the screen, so the amount is worked out again.
    updateOrderTotal();
}

// ---------------------------------------------------------------- printing

QString SalesOrderScreen::printTemplateName(int kind)
{
    // The numbers are the positions in the print menu; position 0 has no case of its own and takes
    // the default.
    switch (kind) {
    case 1:
        return QStringLiteral("销售订单-A4");
    case 2:
        return QStringLiteral("销售进货需求订单");
    default:
        return QStringLiteral("销售订单-普通");
    }
}

void SalesOrderScreen::PrintOrder(int kind)
{
    if (!LoginDialog::HasRight(17))
        return;
    DataSet *h = headerQuery();
    // Printing is for an order at rest: while one is being edited, or with none loaded, the menu
    // entry does nothing and shows no message.
    if (isEditing() || !h->isOpen() || h->isEmpty() || !Mainfrm())
        return;
    auto text = [h](const char *f) { return h->value(QString::fromUtf8(f)).toString(); };
    // Accepts a real date as well as text that starts with an ISO date, of which the first ten
    // characters are read. Anything else is printed as it stands.
    auto date = [h](const char *f) {
        const QVariant v = h->value(QString::fromUtf8(f));
        const QDate d = v.toDate().isValid() ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
    };
    // The first text of each pair is the name by which a print template can refer to the value, so
    // renaming one affects the templates that use it.
    const QList<QPair<QString, QString>> vars{
        {QStringLiteral("客户订单号"), text("客户订单号")},
        {QStringLiteral("客户名称"), shownText(e4)},
        {QStringLiteral("联系人"), text("联系人")},
        {QStringLiteral("联系电话"), text("电话")},
        {QStringLiteral("传真"), text("传真")},
        {QStringLiteral("送货地址"), text("地址")},
        {QStringLiteral("订单单号"), text("订单号")},
        {QStringLiteral("订单日期"), date("开单日期")},
        {QStringLiteral("交货日期"), date("交货日期")},
        {QStringLiteral("总金额"), linesTotal().toString(2)},
        {QStringLiteral("制单人员"), text("开单人")},
        {QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("销售订单")},
    };
    Mainfrm()->printTemplate(printTemplateName(kind), {{lineQuery(), QStringLiteral("POS销售")}}, vars,
                             DesignBox->isChecked());
}

// ---------------------------------------------------------------- line entry

bool SalesOrderScreen::refuseWithoutCustomer()
{
    // Returns true when it has refused, the opposite of refuse. The product box is emptied and the
    // hits are hidden, so that no product can be picked before a customer is chosen.
    if (headerQuery()->value(QStringLiteral("客户")).toInt() != 0)
        return false;
    orderInfo(QStringLiteral("请选择销售客户!"));
    E_tm->clear();
    g3->setVisible(false);
    e4->setFocus();
    return true;
}

// The base acts first, so that hits it may show for the typed text are hidden again when no
// customer has been chosen.
void SalesOrderScreen::productBoxEdited()
{
    DocumentScreen::productBoxEdited();
    if (refuseWithoutCustomer())
        return;
    if (isInternet())
        g3->setVisible(false);  // the hits of the last Enter are stale
}

void SalesOrderScreen::productBoxEnter()
{
    DataModule *dm = DM();
    // With hits on show, Enter takes the current one instead of searching again.
    if (g3->isVisible() && dm->Q_foundpro->isOpen() && !dm->Q_foundpro->isEmpty()) {
        productChosen(*dm->Q_foundpro);
        return;
    }
    const QString text = E_tm->text().trimmed();
    if (text.isEmpty())
        return;
    if (refuseWithoutCustomer())
        return;
    // Outside this mode no search runs here: reaching this line means no hits are showing, and the
    // offer of a new product follows directly.
    if (isInternet()) {
        if (!findProducts())
            return;
        if (!dm->Q_foundpro->isEmpty())
            return;  // the hits show
    }
    // Nothing found: offer to create the product.
    MainWindow::ShowQuickNewProduct(AddButton, 3);
}

void SalesOrderScreen::ProductBoxButtonClick() { MainWindow::ShowQuickNewProduct(AddButton, 3); }

void SalesOrderScreen::SpeedButton2Click()
{
    if (!isEditing())
        return;
    if (headerQuery()->value(QStringLiteral("客户")).toInt() == 0) {
        orderInfo(QStringLiteral("请选择销售客户!"));
        E_tm->clear();
        e4->setFocus();
        return;
    }
    // gFormMode is shared session state, so it is set just before the search screen opens and put
    // back to 0 after the call. Leaving it set would affect whatever reads it next.
    ScreenOpening opening;
    opening.setBefore = [] { session().gFormMode = 6; };
    opening.how = ScreenHow::Modal;
    opening.caption = QStringLiteral("商品查找");
    openScreen(QStringLiteral("Tggfoundprofrm"), opening);
    session().gFormMode = 0;  // the bar's state while editing
}

// Down in the product box moves into the visible hits, and Left in the hits goes back to the box.
// Returning true swallows the key, so neither widget also acts on it; all other events go to the
// base.
bool SalesOrderScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == E_tm && k->key() == Qt::Key_Down && g3->isVisible() && g3->dataSet() &&
            !g3->dataSet()->isEmpty()) {
            g3->view()->setFocus();
            return true;
        }
        if (watched == g3->view() && k->key() == Qt::Key_Left) {
            E_tm->setFocus();
            return true;
        }
    }
    return DocumentScreen::eventFilter(watched, event);
}

// Copies a hit into the entry row. The product number has to be in E_tm before the name is set,
// because productNameChanged runs from within setText and reads the number from there.
void SalesOrderScreen::productChosen(DataSet &hit)
{
    if (!isEditing())
        return;
    E_tm->setText(hit.value(QStringLiteral("商品编号")).toString());
    e_type->setText(hit.value(QStringLiteral("类别")).toString());
    e_cd->setText(hit.value(QStringLiteral("产地")).toString());
    e_bz->setText(hit.value(QStringLiteral("保修备注")).toString());
    e8->setText(QStringLiteral("件"));
    const QString name = hit.value(QStringLiteral("品名")).toString();
    // setText with an unchanged text emits no textChanged, so for the same name the units are
    // loaded by a direct call.
    if (e_proname->text() == name)
        productNameChanged();  // the same product again: its unit afresh
    else
        e_proname->setText(name);
    g3->setVisible(false);
    e7->setFocus();
}

// Loads the units of the product whose number is in E_tm and selects its main unit with price and
// ratio. An empty name means the entry row is to be cleared.
void SalesOrderScreen::productNameChanged()
{
    if (e_proname->text().isEmpty()) {
        clearEntry();
        return;
    }
    const int product = E_tm->text().trimmed().toInt();
    e_unit->clear();
    // Cleared before the query, so that a product without a main unit can't keep the unit of the
    // one before it; SubmitLineClick refuses a line while this is 0.
    m_unitId = 0;
    m_unitRatio = Money();
    const DbRows units = DM()->main().select(
        QStringLiteral("select 编号,单位,销售价,比例,默认单位 from 商品价格 where 商品编号=:a order by 编号"),
        {{QStringLiteral("a"), product}});
    int mainRow = -1;
    for (int r = 0; r < units.size(); ++r) {
        e_unit->addItem(units.value(r, QStringLiteral("单位")).toString());
        // The first row marked as default wins if several are. The row number doubles as the index
        // in e_unit, because each row adds exactly one item.
        if (mainRow < 0 && units.value(r, QStringLiteral("默认单位")).toInt() == 1)
            mainRow = r;
    }
    if (mainRow >= 0) {
        e_unit->setEnabled(true);
        e_unit->setCurrentIndex(mainRow);
        e_price->setText(Money::fromVariant(units.value(mainRow, QStringLiteral("销售价"))).toPlainString());
        m_unitId = units.value(mainRow, QStringLiteral("编号")).toInt();
        m_unitRatio = Money::fromVariant(units.value(mainRow, QStringLiteral("比例"))).rounded(4);
    } else {
        // Without a main unit the product can't be ordered.
        e_unit->clear();
        e_unit->setEnabled(false);
    }
}

// Finds the chosen unit by its name within the product; if two units share a name, the lower 编号 is
// taken. Price, unit number and ratio are replaced together, as the line's price and cost have to
// refer to the same unit.
void SalesOrderScreen::unitChosen()
{
    const DbRows r = DM()->main().select(
        QStringLiteral("select 编号,销售价,比例 from 商品价格 where 商品编号=:a and 单位=:b order by 编号"),
        {{QStringLiteral("a"), E_tm->text().trimmed().toInt()}, {QStringLiteral("b"), e_unit->currentText()}});
    if (r.isEmpty())
        return;
    m_unitId = r.value(0, QStringLiteral("编号")).toInt();
    e_price->setText(Money::fromVariant(r.value(0, QStringLiteral("销售价"))).toPlainString());
    m_unitRatio = Money::fromVariant(r.value(0, QStringLiteral("比例"))).rounded(4);
}

void SalesOrderScreen::updateTotalQuantity()
{
    // 7 pieces of 0.333 make 2.331 and show as 2.33. While either box is empty or malformed the
    // total reads 0.
    const auto pieces = numberIn(e7), perPiece = numberIn(e9);
    // 数量 is kept with two decimals.
    e_quantity->setText(pieces && perPiece ? ((*pieces) * (*perPiece)).rounded(2).toPlainString()
                                           : QStringLiteral("0"));
}

void SalesOrderScreen::clearEntry()
{
    // Clearing the name would otherwise run productNameChanged, which calls this method again from
    // inside itself.
    const QSignalBlocker block(e_proname);
    e_proname->clear();
    E_tm->clear();
    e_type->clear();
    e_cd->clear();
    e_unit->clear();
    e_unit->setEnabled(true);
    e_bz->clear();
    e7->clear();
    e8->clear();
    e_price->clear();
    e9->setText(QStringLiteral("1"));
    e_quantity->setText(QStringLiteral("0"));
    m_unitId = 0;
    m_unitRatio = Money();
}

// Checks the entry row from left to right, appends it as a line and empties the row for the next
// product. At the first problem the line is not added.
void SalesOrderScreen::SubmitLineClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen())
        return;
    const int product = E_tm->text().trimmed().toInt();
    if (e_proname->text().isEmpty() || product <= 0) {
        E_tm->setFocus();
        return;
    }
    const auto pieces = numberIn(e7);
    // At least one whole piece is required: 0.5 is refused and 1.5 accepted. Partial packs are
    // expressed through the quantity per piece.
    if (!pieces || *pieces < Money(1)) {
        refuse(QStringLiteral("请输入正确件数数量!"), e7);
        return;
    }
    if (e8->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("请输入件数单位!"), e8);
        return;
    }
    const auto perPiece = numberIn(e9);
    if (!perPiece || perPiece->isZero() || perPiece->isNegative()) {
        refuse(QStringLiteral("请输入件数规格数量!"), e9);
        return;
    }
    // Worked out again from the two boxes, not read back from the total's text, with the same
    // rounding. One piece of 0.004 rounds to 0 and is refused below.
    const Money quantity = ((*pieces) * (*perPiece)).rounded(2);
    if (quantity.isZero()) {
        refuse(QStringLiteral("请输入销售商品数量!"), e9);
        return;
    }
    if (e_unit->currentText().trimmed().isEmpty() || m_unitId == 0) {
        refuse(QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!"), E_tm);
        return;
    }
    const auto price = numberIn(e_price);
    // A price of 0 passes; only a missing, malformed or negative one is refused.
    if (!price || price->isNegative()) {
        refuse(QStringLiteral("请输入正确的商品售价!"), e_price);
        return;
    }
    // A line is a duplicate when product and unit both match, so the same product may be ordered
    // again in another unit.
    const int p = l->fieldIndex(QStringLiteral("商品编号")), u = l->fieldIndex(QStringLiteral("单位编号"));
    for (int r = 0; r < l->recordCount(); ++r) {
        if (l->valueAt(r, p).toInt() == product && l->valueAt(r, u).toInt() == m_unitId) {
            orderInfo(QStringLiteral("销售订单表中已有本商品，请更改数量!"));
            E_tm->clear();
            E_tm->setFocus();
            return;
        }
    }
    // The order carries the product's average cost in the chosen unit; the
    // sales-out bill copies it when it imports the order.
    const DbRows cost = DM()->main().select(QStringLiteral("select 平均价 from 商品资料 where 商品编号=:a"),
                                            {{QStringLiteral("a"), product}});
    // The average price is held per main unit and scaled by the ratio: 2.50 with 12 to the unit
    // gives 30. A ratio of 0 counts as 1, so that it does not wipe out the cost, and an unknown
    // product costs 0.
    const Money unitCost =
        (cost.isEmpty() ? Money() : Money::fromVariant(cost.value(0, QStringLiteral("平均价")))) *
        (m_unitRatio.isZero() ? Money(1) : m_unitRatio);
    // The row is filled after append, so a failure at any step leaves a half-filled row, which the
    // handlers cancel. DataSetAbort is caught first and ends without a message here; other errors
    // are shown.
    try {
        l->append();
        l->setValue(QStringLiteral("单号"), currentNumber());
        l->setValue(QStringLiteral("商品编号"), product);
        l->setValue(QStringLiteral("数量"), quantity.toVariant());
        l->setValue(QStringLiteral("单位编号"), m_unitId);
        l->setValue(QStringLiteral("商品价格"), price->toVariant());
        l->setValue(QStringLiteral("进价"), unitCost.toVariant());
        l->setValue(QStringLiteral("商品备注"), e_bz->text());
        l->setValue(QStringLiteral("件数量"), pieces->toVariant());
        l->setValue(QStringLiteral("件单位"), e8->text().trimmed());
        l->setValue(QStringLiteral("件规格"), perPiece->toVariant());
        l->setValue(QStringLiteral("完成数量"), Money().toVariant());
        l->setValue(QStringLiteral("完成"), 0);
        l->post();
    } catch (const DataSetAbort &) {
        if (l->isEditing())
            l->cancel();
        return;
    } catch (const std::exception &e) {
        if (l->isEditing())
            l->cancel();
        orderInfo(errorMessage(e));
        return;
    }
    e_proname->clear();  // clears the entry line
    g3->setVisible(false);
    E_tm->setFocus();
}

void SalesOrderScreen::DeleteLineClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen() || l->isEmpty())
        return;
    // A line with deliveries has to stay, since sales bills refer to its product on this order.
    if (Money::fromVariant(l->value(QStringLiteral("完成数量"))) > Money()) {
        orderInfo(QStringLiteral("本商品已有交易数据，不能删除~!"));
        return;
    }
    try {
        l->remove();
    } catch (const std::exception &e) {
        orderInfo(errorMessage(e));
    }
}

void SalesOrderScreen::lineFieldChanged(const QString &field)
{
    DataSet *l = lineQuery();
    // Acts only on rows being changed in the grid; an appended row gets its quantity from
    // SubmitLineClick. The flag keeps out the nested signal that the setValue below causes.
    if (m_settingQuantity || l->state() != DataSet::Edit)
        return;
    if (field.compare(QStringLiteral("件数量"), Qt::CaseInsensitive) != 0 &&
        field.compare(QStringLiteral("件规格"), Qt::CaseInsensitive) != 0)
        return;
    // Raising the pieces from 3 to 4 at 12 per piece turns a quantity of 36 into 48.
    const Money q = Money::fromVariant(l->value(QStringLiteral("件数量"))) *
                    Money::fromVariant(l->value(QStringLiteral("件规格")));
    m_settingQuantity = true;
    l->setValue(QStringLiteral("数量"), q.rounded(2).toVariant());
    m_settingQuantity = false;
}

void SalesOrderScreen::linesBeforePost(bool *abort)
{
    // Changes in the grid pass the same checks as the entry line.
    DataSet *l = lineQuery();
    // Appended rows have already been checked by SubmitLineClick, so only changed ones are
    // examined here.
    if (l->state() != DataSet::Edit)
        return;
    QString message;
    const QVariant pieces = l->value(QStringLiteral("件数量")), perPiece = l->value(QStringLiteral("件规格"));
    // The first failing check supplies the message. The quantity is tested separately from the
    // piece size, because a tiny size can be above 0 and still give a quantity that rounds to 0.
    if (pieces.isNull() || Money::fromVariant(pieces) < Money(1))
        message = QStringLiteral("请输入正确件数数量!");
    else if (l->value(QStringLiteral("件单位")).toString().trimmed().isEmpty())
        message = QStringLiteral("请输入件数单位!");
    else if (l->value(QStringLiteral("件单位")).toString().size() > 4)
        message = QStringLiteral("件单位最多4个字,请修改!");
    else if (perPiece.isNull() || Money::fromVariant(perPiece) <= Money())
        message = QStringLiteral("请输入件数规格数量!");
    else if (Money::fromVariant(l->value(QStringLiteral("数量"))).isZero())
        message = QStringLiteral("请输入销售商品数量!");
    else if (l->value(QStringLiteral("商品价格")).isNull() || Money::fromVariant(l->value(QStringLiteral("商品价格"))).isNegative())
        message = QStringLiteral("请输入正确的商品售价!");
    // Aborting leaves the row unposted, so the user can correct or cancel it.
    if (!message.isEmpty()) {
        orderInfo(message);
        *abort = true;
    }
}

}  // namespace tavk

#include "moc_sales_order_screen.cpp"
