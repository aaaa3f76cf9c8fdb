/*
 * Maintains purchase orders on top of DocumentScreen, which is steered by the DocumentSpec from
 * makeSpec and by the overridden hooks. The constructor binds the header boxes to the header query
 * and connects the line query, so that calculated columns, the running total and the supplier's
 * contact boxes follow the data. A product found in the entry boxes gets its price and unit from
 * onProductName and becomes an order line through BposClick. For a save, validate checks the
 * input, computeTotals fills the header and writeSideRecords restores the receipt progress. A
 * completed order is refused on the button click and again from the saved row.
 */
#include "stock/purchase_order_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/shell/login_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/desktop.h"
#include "platform/number_format.h"
#include "core/screens/document_parts.h"
#include "stock/purchase_order_progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace tavk {

namespace {

const QString kTitle = QStringLiteral("操作提示!");

// Also passed as a callback to submitProductEntry and passRequired, so their messages appear under
// the same title as the screen's own.
void say(const QString &text) { desktop().messages().information(kTitle, text); }

}  // namespace

// Some of these values are repeated as literals elsewhere: rights 3 and 4 in ModifyButtonClick and
// DeleteButtonClick, the table and number column in refusalInsideChange, SearchButtonClick and
// refreshPurchaseOrderProgress, and the template name in PrintButtonClick. Change them together.
DocumentSpec PurchaseOrderScreen::makeSpec()
{
    return {
        .formClass = formName<PurchaseOrderScreen>(),
        .screenName = QStringLiteral("进货订单业务管理"),
        .headerTable = QStringLiteral("进货订单主表"),
        .numberColumn = QStringLiteral("订单号"),
        .prefix = QStringLiteral("K"),
        .lineTable = QStringLiteral("进货订单明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 2,
        .rightModify = 3,
        .rightDelete = 4,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("采购订单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增进货订单!"),
                  .confirmModify = QStringLiteral("是否修改进货订单!"),
                  .logAdd = QStringLiteral("新增进货订单-%1"),
                  .logModify = QStringLiteral("修改进货订单-%1"),
                  .logDelete = QStringLiteral("删除进货订单-%1"),
                  .savedAdd = QStringLiteral("进货订单新增成功!"),
                  .savedModify = QStringLiteral("进货订单据修改成功")},
        // The lookup dialog (kind 7) writes the supplier into Q1.
        .names = {.header = QStringLiteral("Q1"),
                  .searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

PurchaseOrderScreen::PurchaseOrderScreen(QWidget *parent) : DocumentScreen(makeSpec(), parent)
{
    setWindowTitle(QStringLiteral("采购订单管理"));
    SearchBox->setPlaceholderText(QStringLiteral("输入采购单号或供应商名称可查询其所有采购进仓单据"));
    SearchButton->setText(QStringLiteral("查询"));

    DataModule *dm = DM();

    QWidget *h = headerArea;
    m_headerSource = new DataSource(headerQuery(), this);
    m_headerSource->setAutoEdit(false);
    e2 = namedReadOnly(h, "e2");
    lsh = namedReadOnly(h, "lsh");
    e4 = named<QComboBox>(h, "e4");
    e3 = namedDate(h, "e3");
    e5 = namedDate(h, "e5");
    e11 = namedReadOnly(h, "e11");
    e7 = named<QComboBox>(h, "e7");
    e7->setEditable(true);
    e7->addItems({QStringLiteral("现金"), QStringLiteral("月结")});
    e10 = named<QLineEdit>(h, "e10");
    m1 = namedReadOnly(h, "m1");
    c_done = named<QCheckBox>(h, "c_done", QStringLiteral("已完成"));
    c_stop = named<QCheckBox>(h, "c_stop", QStringLiteral("终止执行"));
    e9 = namedReadOnly(h, "e9");
    e8 = namedReadOnly(h, "e8");
    e12 = namedReadOnly(h, "e12");
    e6 = namedReadOnly(h, "e6");
    SB1 = named<QPushButton>(h, "SB1", QStringLiteral("..."));
    SB1->setMaximumWidth(28);
    b7 = named<QPushButton>(h, "b7", QStringLiteral("退出"));

    bindLineEdit(m_headerSource, e2, QStringLiteral("订单号"), true);
    bindLineEdit(m_headerSource, lsh, QStringLiteral("流水号"), true);
    // Without a data module the supplier box stays unbound, but the rest of the screen is still
    // built.
    if (dm)  // the suppliers a window at a time, their names read by key
        dm->BindKeyedCombo(m_headerSource, e4, QStringLiteral("客户"), dm->supplierList());
    bindDateEdit(m_headerSource, e3, QStringLiteral("开单日期"));
    bindDateEdit(m_headerSource, e5, QStringLiteral("交货日期"));
    bindLineEdit(m_headerSource, e11, QStringLiteral("开单人"), true);
    bindLineEdit(m_headerSource, e10, QStringLiteral("备注"));
    bindLineEdit(m_headerSource, m1, QStringLiteral("订单金额"), true);
    bindCheckBox(m_headerSource, c_done, QStringLiteral("完成"), true);
    bindCheckBox(m_headerSource, c_stop, QStringLiteral("终止"));
    // 付款方式: a free text with two usual choices.
    connect(e7, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        DataSet *q = headerQuery();
        // The text goes to the header only while the document and the header query are both in
        // edit, and only when it differs, so an unchanged value does not mark the field as
        // changed. validate compares the two once more before a save.
        if (isEditing() && q->isEditing() && q->value(QStringLiteral("付款方式")).toString() != t)
            q->setValue(QStringLiteral("付款方式"), t);
    });

    auto *grid = new QGridLayout;
    layOutForm(grid, h,
               {{{QStringLiteral("订单单号:"), e2}, {QStringLiteral("流水号:"), lsh}, {QStringLiteral("供 应 商:"), e4, SB1}},
                {{QStringLiteral("订单日期:"), e3}, {QStringLiteral("交货日期:"), e5}, {QStringLiteral("开单人员:"), e11}},
                {{QStringLiteral("联 系 人:"), e9}, {QStringLiteral("联系电话:"), e8}, {QStringLiteral("传真:"), e12}},
                {{QStringLiteral("联系地址:"), e6}, {QStringLiteral("付款方式:"), e7}, {QStringLiteral("订单备注:"), e10}},
                {{QStringLiteral("订单金额:"), m1}}});
    grid->addWidget(c_done, 4, 2);
    grid->addWidget(c_stop, 4, 3);
    grid->addWidget(b7, 4, 5);
    headerLayout->addLayout(grid);

    QWidget *p = entryPanel;
    E_tm->setPlaceholderText(QStringLiteral("商品编号、助记码或条形码(按回车键进入查询)"));
    E_tmButton = named<QPushButton>(p, "E_tmButton", QStringLiteral("新"));
    E_tmButton->setMaximumWidth(28);
    SpeedButton2 = named<QPushButton>(p, "SpeedButton2", QStringLiteral("选择商品"));
    e_proname = namedReadOnly(p, "e_proname");
    e_type = namedReadOnly(p, "e_type");
    e_cd = namedReadOnly(p, "e_cd");
    e_quantity = named<QLineEdit>(p, "e_quantity");
    e_unit = namedReadOnly(p, "e_unit");
    e_unit->setMaximumWidth(60);
    e_price = named<QLineEdit>(p, "e_price");
    Bpos = named<QPushButton>(p, "Bpos", QStringLiteral("提交"));
    insertAfterProductBox(*this, {E_tmButton, SpeedButton2,
                                  new QLabel(QStringLiteral("商品名称[规格]"), p), e_proname,
                                  new QLabel(QStringLiteral("所属种类名称"), p), e_type,
                                  new QLabel(QStringLiteral("产地"), p), e_cd,
                                  new QLabel(QStringLiteral("数量"), p), e_quantity,
                                  new QLabel(QStringLiteral("单位"), p), e_unit,
                                  new QLabel(QStringLiteral("进货价"), p), e_price,
                                  Bpos});

    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("品名"), 200),
                    GridColumn::text(QStringLiteral("类别"), 100),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.0000"))});
    QVector<GridColumn> cols = {
        GridColumn::text(QStringLiteral("商品编号"), 70),
        GridColumn::text(QStringLiteral("商品类别"), 90),
        GridColumn::text(QStringLiteral("品名"), 200),
        GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 70, FooterKind::Sum),
        GridColumn::text(QStringLiteral("完成"), 40),
        GridColumn::number(QStringLiteral("完成数量"), QStringLiteral("0.##"), 70),
        GridColumn::text(QStringLiteral("单位"), 50),
        GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"), 90),
        GridColumn::number(QStringLiteral("小计"), QStringLiteral("￥0.00"), 90, FooterKind::Sum)};
    // Only quantity and price are typed in the grid. The names and 小计 are recalculated for each
    // row, and 完成 and 完成数量 come from receipts, so typing into those would have no lasting meaning.
    for (GridColumn &c : cols)
        c.readOnly = !(c.field == QStringLiteral("数量") || c.field == QStringLiteral("商品价格"));
    lineGrid->setColumns(cols);
    lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("删行-删除本商品"), this, [this] { removeLineClick(); });
    // For a scrolling view Qt reports the click position in viewport coordinates, so the viewport
    // does the mapping; mapping from the view itself would shift the menu by the height of the
    // column header.
    connect(lineGrid->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pt) { menu->popup(lineGrid->view()->viewport()->mapToGlobal(pt)); });

    DataSet *l = lineQuery();
    // Fills the calculated fields that declareLineFields adds; a name used here must be declared
    // there. 小计 is not rounded at this point: 3 at 2.3333 gives 6.9999, and rounding happens once,
    // on the order total in recomputeTotals.
    connect(l, &DataSet::calcFields, this, [this, l] {
        const Money qty = Money::fromVariant(l->value(QStringLiteral("数量")));
        const Money price = Money::fromVariant(l->value(QStringLiteral("商品价格")));
        l->fieldByName(QStringLiteral("小计")).setValue((qty * price).toVariant());
        // The list holds name, category and specification at positions 0, 1 and 2. value() yields
        // an empty QVariant for a missing position, so a product with a short list shows blank
        // cells instead of failing on an index.
        const QVariantList &info = m_lineProducts.product(l->value(QStringLiteral("商品编号")).toInt());
        l->fieldByName(QStringLiteral("品名")).setValue(info.value(0));
        l->fieldByName(QStringLiteral("商品类别")).setValue(info.value(1));
        l->fieldByName(QStringLiteral("商品规格")).setValue(info.value(2));
        l->fieldByName(QStringLiteral("单位")).setValue(m_lineProducts.unitName(l->value(QStringLiteral("单位编号")).toInt()));
    });
    // Keeps m_total in step with the lines however they change: a line posted, a line deleted, the
    // query opened or its data reset. The loop works because the four signals have the same
    // pointer type.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterOpen, &DataSet::reset})
        connect(l, sig, this, [this] { recomputeTotals(); });
    connect(headerQuery(), &DataSet::afterScroll, this, [this] { showSupplier(); });
    // Moving to another order raises afterScroll, but choosing another supplier within the same
    // order does not, so a change of 客户 needs its own trigger for the contact boxes.
    connect(headerQuery(), &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f.compare(QStringLiteral("客户"), Qt::CaseInsensitive) == 0)
            showSupplier();
    });

    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(E_tmButton, &QPushButton::clicked, this, [this] { E_tmButtonClick(); });
    connect(Bpos, &QPushButton::clicked, this, [this] { BposClick(); });
    connect(b7, &QPushButton::clicked, this, [this] { close(); });
    // entry() copies the box pointers at the time of the call, so this has to come after the entry
    // boxes are created.
    wireProductEntry(*this, entry(), [this] { onProductName(); }, [this] { BposClick(); });
    clearEntry();
}

PurchaseOrderScreen::~PurchaseOrderScreen() = default;

void PurchaseOrderScreen::showEvent(QShowEvent *e)
{
    DocumentScreen::showEvent(e);
    // Qt sends a show event each time a hidden window is shown again. The flag limits the set-up
    // below to the first one, so that a later show does not overwrite what the user has typed in
    // the search box.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const Session &s = session();
    if (s.gRunMode == QStringLiteral("互联网")) {
        // Over the internet the list stays empty until a search.
        if (s.gOpenByNo != 10)
            showDocument(QString());
    } else if (DM()) {
        // Supplier names read as they are typed, not the whole list.
        DM()->CompleteSupplierNames(SearchBox);
    }
    SearchBox->setText(s.gToday.toString(QStringLiteral("yyyyMM")));
    showSupplier();
}

void PurchaseOrderScreen::declareLineFields(DataSet &l, bool editing)
{
    // The calcFields handler takes product and unit names from this cache, so it is reloaded for
    // the current order before the line fields are declared.
    m_lineProducts.reload(spec().lineTable, spec().lineNumberColumn, currentNumber());
    for (const char *f : {"品名", "商品类别", "商品规格", "单位"})
        l.addCalculatedField(QString::fromUtf8(f), FieldType::String);
    l.addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    SB1->setEnabled(editing);
    // c_done is left alone here: completion follows from the receipts through
    // refreshPurchaseOrderProgress, while stopping an order is the user's decision and is open
    // only during an edit.
    c_stop->setEnabled(editing);
    if (!editing)
        clearEntry();
}

// The contact details are not bound to the header; they are read from the supplier's row by the
// key in 客户. If no order is loaded, there is no data module, the supplier is not found or the read
// fails, r stays empty and the four boxes are blanked, so details of the previous supplier never
// remain on screen.
void PurchaseOrderScreen::showSupplier()
{
    DataSet *h = headerQuery();
    DbRows r;
    if (h->isOpen() && !h->isEmpty() && DM()) {
        try {
            r = DM()->main().select(QStringLiteral("select * from 供货商资料 where 编号=:a"),
                                    {{QStringLiteral("a"), h->value(QStringLiteral("客户")).toInt()}});
        } catch (const std::exception &) {
        }
    }
    auto put = [&](QLineEdit *e, const char *col) {
        e->setText(r.isEmpty() ? QString() : r.value(0, QString::fromUtf8(col)).toString());
    };
    put(e9, "联系人");
    put(e8, "电话");
    put(e12, "传真");
    put(e6, "地址");
    if (h->isOpen() && !h->isEmpty()) {
        // This text comes from the header itself, so the currentTextChanged handler need not run
        // for it.
        const QSignalBlocker block(e7);
        e7->setCurrentText(h->value(QStringLiteral("付款方式")).toString());
    }
}

// The members are filled by position and all six are line edits, so two swapped entries would
// still compile and put values in the wrong boxes.
ProductEntry PurchaseOrderScreen::entry() const { return {e_proname, e_type, e_cd, e_quantity, e_unit, e_price}; }

// The unit's number has no box of its own, so it is reset along with the boxes; otherwise
// BposClick could submit the unit of the product entered before.
void PurchaseOrderScreen::clearEntry()
{
    clearProductEntry(*this, entry());
    m_entryUnitId = 0;
}

// Runs as the first callback given to wireProductEntry. An empty name means no product is
// selected, which clears price and unit too; otherwise both are looked up for the product and the
// unit's number is kept for BposClick.
void PurchaseOrderScreen::onProductName()
{
    if (e_proname->text().isEmpty()) {
        clearEntry();
        return;
    }
    // The number is taken from the search box, so by now that box must hold the product number and
    // not the mnemonic or barcode that was typed: text that is not a number converts to 0.
    const int product = E_tm->text().trimmed().toInt();
    try {
        m_entryUnitId = fillEntryPriceAndUnit(DM()->main(), entry(), product, "进价", 4);
    } catch (const std::exception &e) {
        say(errorMessage(e));
    }
}

void PurchaseOrderScreen::productChosen(DataSet &hit) { showChosenProduct(*this, entry(), hit, false); }

// The shared key handling comes first, and a key it has used goes no further. What remains is
// Enter on a search text without a match, which opens the new product dialog. The tests depend on
// their order: dm is checked before FindProducts is called, and Q_foundpro is read only after that
// search has succeeded.
bool PurchaseOrderScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (productEntryKey(*this, watched, key, [this](DataSet &hit) { productChosen(hit); }))
            return true;
        DataModule *dm = DM();
        // Nothing found: the product may be new.
        if (watched == E_tm && (key == Qt::Key_Return || key == Qt::Key_Enter) && !E_tm->text().trimmed().isEmpty() &&
            dm && dm->FindProducts(E_tm->text().trimmed()) && dm->Q_foundpro->isEmpty()) {
            E_tmButtonClick();
            return true;
        }
    }
    return DocumentScreen::eventFilter(watched, event);
}

// Supplier and payment terms get no default, and validate refuses the order until both are given.
// The amount and the two flags start at 0, so refuseCompleted and refusalInsideChange see a new
// order as open.
void PurchaseOrderScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("开单日期"), s.gToday);
    h.setValue(QStringLiteral("交货日期"), s.gToday);
    h.setValue(QStringLiteral("输入日期"), s.gTodayText);
    h.setValue(QStringLiteral("开单人"), s.gOperatorName);
    h.setValue(QStringLiteral("订单金额"), 0);
    h.setValue(QStringLiteral("完成"), 0);
    h.setValue(QStringLiteral("终止"), 0);
    {
        // e7 has no binding that would empty it for a new order, so it is cleared by hand, with
        // signals blocked to keep this from being treated as user input.
        const QSignalBlocker block(e7);
        e7->setCurrentText(QString());
    }
    clearEntry();
}

void PurchaseOrderScreen::BposClick()
{
    DataSet *l = lineQuery();
    // The button and the second callback of wireProductEntry both lead here, so the edit state is
    // checked here and not left to the callers.
    if (!isEditing() || !l->isOpen())
        return;
    submitProductEntry(*this, entry(), m_entryUnitId, QStringLiteral("进货价必须是数字,请重新输入!"), say);
}

void PurchaseOrderScreen::removeLineClick()
{
    DataSet *l = lineQuery();
    // The total needs no call here, because the constructor connects afterDelete to
    // recomputeTotals.
    if (isEditing() && l->isOpen() && !l->isEmpty())
        l->remove();
}

void PurchaseOrderScreen::SB1Click()
{
    if (!isEditing())
        return;
    // The target exists only for the duration of this call. When the chosen supplier changes 客户 in
    // the header, the fieldChanged connection refreshes the contact boxes.
    FormLookupTarget t(this);
    ShowLookup(7, t);
}

void PurchaseOrderScreen::SpeedButton2Click()
{
    if (!isEditing())
        return;
    openWithModes(QStringLiteral("Tggfoundprofrm"), 4, std::nullopt, QStringLiteral("商品查找"));
}

void PurchaseOrderScreen::E_tmButtonClick() { MainWindow::ShowQuickNewProduct(AddButton, 5); }

// Rounds once, after adding up the lines: 3 at 2.50 and 2 at 1.20 give 9.90. The result stays in
// m_total for computeTotals, auditAmount and printing. m1 is set directly because 订单金额 in the
// header receives the new amount only in computeTotals, so the box would otherwise lag behind the
// lines during an edit.
void PurchaseOrderScreen::recomputeTotals()
{
    m_total = MainWindow::RoundMoney(linesQuantityTimesPrice(lineQuery()));
    m1->setText(formatNumber(m_total, QStringLiteral("￥0.00")));
}

// Returns true when the click has been dealt with and the caller must stop. An edit in progress,
// no loaded order or 完成 equal to 0 returns false, which leaves the click to the base class. For a
// completed order, another branch's document, a missing right or an audited document also ends the
// click, but without showing text.
bool PurchaseOrderScreen::refuseCompleted(int right, const QString &text)
{
    DataSet *h = headerQuery();
    if (isEditing() || !h->isOpen() || h->isEmpty() || h->value(QStringLiteral("完成")).toInt() == 0)
        return false;
    // The usual guards first, then the completed order's own refusal.
    if (DM()->CheckOtherBranch(h) || !LoginDialog::HasRight(right) || DM()->CheckAudited(currentNumber()))
        return true;
    say(text);
    return true;
}

// An empty string permits the change. The button check looks at the header as it was loaded, which
// may be out of date by the time of the save or delete, so 完成 is read again through main. A null
// value converts to 0 and counts as not completed.
QString PurchaseOrderScreen::refusalInsideChange(Db &main, const QString &no, bool forDelete)
{
    // From the saved order: a receipt delivered against it meanwhile counts.
    if (main.scalar(QStringLiteral("select 完成 from 进货订单主表 where 订单号=:a"), {{QStringLiteral("a"), no}}).toInt() == 0)
        return QString();
    return forDelete ? QStringLiteral("订单已完成,不能删除!") : QStringLiteral("订单已完成,不能修改!");
}

void PurchaseOrderScreen::ModifyButtonClick()
{
    if (refuseCompleted(3, QStringLiteral("订单已完成,不能修改!")))
        return;
    DocumentScreen::ModifyButtonClick();
}

void PurchaseOrderScreen::DeleteButtonClick()
{
    if (refuseCompleted(4, QStringLiteral("订单已完成,不能删除!")))
        return;
    DocumentScreen::DeleteButtonClick();
}

// Lines are checked before the header, so an order without any is refused first. The payment text
// has to be copied before passRequired, which tests the header's value and not the box.
bool PurchaseOrderScreen::validate()
{
    DataSet *h = headerQuery();
    if (lineQuery()->isEmpty()) {
        say(QStringLiteral("请输入订单明细数据！"));
        E_tm->setFocus();
        return false;
    }
    // What the payment box shows is what is saved.
    if (h->value(QStringLiteral("付款方式")).toString() != e7->currentText()) {
        h->setValue(QStringLiteral("付款方式"), e7->currentText());
        h->post();
    }
    return passRequired({{isEmptyValue(h->value(QStringLiteral("开单日期"))), "订货日期不能为空,请重新输入", e3},
                         {h->value(QStringLiteral("客户")).toInt() == 0, "供货商名字不能为空,请重新输入", e4},
                         {isEmptyValue(h->value(QStringLiteral("交货日期"))), "取货日期不能为空,请重新输入", e5},
                         {isEmptyValue(h->value(QStringLiteral("付款方式"))), "付款方式不能为空,请重新输入", e7}},
                        say);
}

void PurchaseOrderScreen::computeTotals(DataSet &h, DataSet &)
{
    // Recalculated first, so the stored amount matches the lines as they are now and not as they
    // were at the last signal.
    recomputeTotals();
    h.setValue(QStringLiteral("订单金额"), m_total.toVariant());
    // fillDefaults sets these two fields on a new order. In this state they are overwritten, so
    // the order then carries the current operator and input date in place of the earlier ones.
    if (editState() == 2) {
        h.setValue(QStringLiteral("输入日期"), session().gTodayText);
        h.setValue(QStringLiteral("开单人"), session().gOperatorName);
    }
    if (h.isEditing())
        h.post();
}

// Relies on m_total being current, which the line signals and computeTotals see to.
Money PurchaseOrderScreen::auditAmount() const { return m_total; }

void PurchaseOrderScreen::writeSideRecords(Db &main, const QString &no)
{
    // The lines were written afresh: their progress comes from the
    // receipts already made against the order.
    refreshPurchaseOrderProgress(main, no);
}

void PurchaseOrderScreen::PrintButtonClick()
{
    // Printing is refused during an edit, so unsaved input does not reach paper.
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(5))
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    // The first string of each pair is the name under which the template receives the value, so
    // renaming one here means changing the template as well. The total is passed as a plain
    // number, without the currency sign that m1 shows.
    Mainfrm()->printTemplate(QStringLiteral("采购订单"), {{lineQuery(), QStringLiteral("采购订单")}},
                             {{QStringLiteral("采购订单号"), e2->text()},
                              {QStringLiteral("供货商名称"), shownText(e4)},
                              {QStringLiteral("联系人"), e9->text()},
                              {QStringLiteral("联系电话"), e8->text()},
                              {QStringLiteral("传真号码"), e12->text()},
                              {QStringLiteral("联系地址"), e6->text()},
                              {QStringLiteral("付款方式"), h->value(QStringLiteral("付款方式")).toString()},
                              {QStringLiteral("订单备注"), e10->text()},
                              {QStringLiteral("订单日期"), e3->text()},
                              {QStringLiteral("交货日期"), e5->text()},
                              {QStringLiteral("总金额"), m_total.toPlainString()},
                              {QStringLiteral("制单人员"), h->value(QStringLiteral("开单人")).toString()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("采购订单")}},
                             DesignBox->isChecked());
}

void PurchaseOrderScreen::SearchButtonClick()
{
    // Passes the supplier key and the supplier table along with the order number, since the box
    // accepts either an order number or a supplier name.
    searchDocuments(*this, QStringLiteral("进货订单主表"), QStringLiteral("订单号"), QStringLiteral("客户"),
                    QStringLiteral("供货商资料"));
}

}  // namespace tavk

#include "moc_purchase_order_screen.cpp"
