/*
 * Edits, prints and settles documents for returned goods; one class serves returns to a supplier
 * and returns from a customer, and ReturnRules supplies the texts, columns and directions that
 * differ. The header is edited through bound controls, while goods pass through an entry line into
 * the line data set, whose changes recompute the total. For a save, validate checks the document,
 * computeTotals puts the amount into the header, and writeSideRecords posts stock, an audit row
 * and an open bill. Serial number counts are read apart from the lines and only colour them.
 */
#include "core/screens/return_screen.h"

#include "core/services/data_module.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/dialogs/payment_dialog.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/sql_name.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_values.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/number_format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

void returnInfo(const QString &text) { MainWindow::ShowInfo(text); }

// The product columns the lines show, in the order LineProductCache reads
// them ("品名,单位,类别,条码库存").
enum ReturnProductColumn { kReturnName = 0, kReturnUnit = 1, kReturnCategory = 2, kReturnSerial = 3 };

}  // namespace

// The order matters: the lookup lists are opened before the header binds to them, and the line
// signals are connected after the entry boxes and the total box exist, because their handlers
// write to those.
ReturnScreen::ReturnScreen(const DocumentSpec &spec, const ReturnRules &rules, QWidget *parent)
    : DocumentScreen(spec, parent), m_rules(rules)
{
    m_searchThisMonthOnShow = true;
    checkSqlName(m_rules.termColumn);
    // This name is later joined into the SQL of loadSerialCounts and PrintButtonClick, so it is
    // checked once before either can run.
    checkSqlName(m_rules.serialColumn);
    SearchButton->setText(QStringLiteral("查询"));
    try {
        if (DataModule *dm = DM()) {
            for (DataSet *l : {dm->Q_Warehouse, dm->Q_Employee})
                dm->EnsureOpen(l);
        }
    } catch (const std::exception &) {
        // Shown empty; the save's checks still stop a return without them.
    }
    buildHeader();
    buildEntry();

    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70), GridColumn::text(QStringLiteral("品名"), 220),
                    GridColumn::text(QStringLiteral("类别"), 100),
                    m_rules.toSupplier
                        ? GridColumn::number(QStringLiteral("进价"), QStringLiteral("最新进价"), QStringLiteral("0.00##"))
                        : GridColumn::number(QStringLiteral("报价"), QStringLiteral("销售报价"), QStringLiteral("0.00"))});
    g3->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));

    // Marks the columns that come from the product or are calculated. Quantity and price stay open
    // to typing in the grid, past the checks of the entry line, which is why validate goes through
    // the lines again.
    auto ro = [](GridColumn c) {
        c.readOnly = true;
        return c;
    };
    lineGrid->setColumns(
        {ro(GridColumn::number(QStringLiteral("商品编号"), QStringLiteral("0"), 70)),
         ro(GridColumn::text(QStringLiteral("商品类别"), 90)),
         ro(GridColumn::text(QStringLiteral("品名"), m_rules.toSupplier ? QStringLiteral("退回商品名称") : QStringLiteral("品名"),
                             220)),
         GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 70, FooterKind::Sum),
         ro(GridColumn::text(QStringLiteral("单位"), 50)),
         GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.00"), 90),
         ro(GridColumn::number(QStringLiteral("小计"), QStringLiteral("0.00"), 100, FooterKind::Sum)),
         [this] {
             GridColumn c = GridColumn::text(QStringLiteral("商品备注"),
                                             m_rules.toSupplier ? QStringLiteral("商品备注") : QStringLiteral("退货单号备注"), 150);
             // The sales bill a customer's goods came from is chosen in the
             // entry line, where its earlier returns are checked.
             c.readOnly = !m_rules.toSupplier;
             return c;
         }()});
    connect(lineGrid, &DataGrid::errorOccurred, this, [](const QString &m) { returnInfo(m); });
    lineGrid->setRowColours([this](int row, int) {
        return RowColours{lineSerialsIncomplete(row) ? QColor(0x80, 0, 0) : QColor(), {}};
    });
    lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu = named<QMenu>(this, "gridMenu");
    gridMenu->addAction(QStringLiteral("删行-删除本商品"), this, [this] { removeLineClick(); });
    // A scroll area reports this position in viewport coordinates. Mapping it from the view
    // instead would shift the menu by the size of the table's headers.
    connect(lineGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { gridMenu->popup(lineGrid->view()->viewport()->mapToGlobal(p)); });
    // The table's mouse events arrive at its viewport, so the filter is installed there and
    // eventFilter compares with the same object.
    lineGrid->view()->viewport()->installEventFilter(this);

    DataSet *l = lineQuery();
    // Fills the calculated fields of one line. The subtotal is quantity times price, so 3 at 12.50
    // gives 37.50; the product texts come from m_products and not from a query per line.
    connect(l, &DataSet::calcFields, this, [this, l] {
        const Money qty = Money::fromVariant(l->value(QStringLiteral("数量")));
        const Money price = Money::fromVariant(l->value(QStringLiteral("商品价格")));
        l->fieldByName(QStringLiteral("小计")).setValue((qty * price).toVariant());
        const QVariantList &p = m_products.product(l->value(QStringLiteral("商品编号")).toInt());
        const int unitId = l->value(QStringLiteral("单位编号")).toInt();
        l->fieldByName(QStringLiteral("品名")).setValue(p.value(kReturnName));
        // Unit id 0 stands for the product's main unit, whose name comes with the product.
        // unitRatio follows the same rule and returns 1 for it.
        l->fieldByName(QStringLiteral("单位")).setValue(unitId != 0 ? m_products.unitName(unitId) : p.value(kReturnUnit));
        l->fieldByName(QStringLiteral("商品类别")).setValue(p.value(kReturnCategory));
        l->fieldByName(QStringLiteral("条码库存")).setValue(p.value(kReturnSerial).toInt());
    });
    // Opening is included because another document brings other lines, and cancelling because it
    // can take back a typed quantity or price.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterOpen, &DataSet::afterCancel})
        connect(l, sig, this, [this] { recomputeTotals(); });

    wireProductEntry(*this, entry(), [this] { onProductName(); }, [this] { BposClick(); });
    connect(e_bz, &QLineEdit::returnPressed, this, [this] { BposClick(); });
    clearEntry();
}

ReturnScreen::~ReturnScreen() = default;

void ReturnScreen::buildHeader()
{
    QWidget *h = headerArea;
    m_headerSource = new DataSource(headerQuery(), this);
    // Typing starts nothing by itself: the header is edited between New or
    // Modify and the save.
    m_headerSource->setAutoEdit(false);
    connect(m_headerSource, &DataSource::errorOccurred, this, [](const QString &m) { returnInfo(m); });
    DataModule *dm = DM();

    a6 = namedReadOnly(h, "a6");
    lsh = namedReadOnly(h, "lsh");
    const bool supplier = m_rules.toSupplier;
    // m_partnerLink is still unset here and is assigned further down. The lambda reads the member
    // when it is called, so it finds the link by the time the list is filtered.
    a1 = namedWith<PopupFilterCombo>(h, "a1", [this](int all) { DataModule::FilterKeyedList(m_partnerLink, all); });
    a7 = namedDate(h, "a7");
    a2 = namedWith<PopupFilterCombo>(h, "a2", [](int all) { DM()->FilterWarehouses(all); });
    a3 = namedWith<PopupFilterCombo>(h, "a3", [](int all) { DM()->FilterEmployees(all); });
    a15 = named<QLineEdit>(h, "a15");
    a15->setMaximumWidth(80);
    a4 = named<QLineEdit>(h, "a4");
    a5 = namedReadOnly(h, "a5");
    m1 = namedReadOnly(h, "m1");
    ExitButton = named<QPushButton>(h, "ExitButton", QStringLiteral("退出"));
    b10 = named<QPushButton>(h, "b10", QStringLiteral("产品序列号录入"));

    bindLineEdit(m_headerSource, a6, QStringLiteral("单号"), true);
    bindLineEdit(m_headerSource, lsh, QStringLiteral("流水号"), true);
    if (dm)  // the partners a window at a time, their names read by key
        m_partnerLink = dm->BindKeyedCombo(m_headerSource, a1, QStringLiteral("编号"),
                                           supplier ? dm->supplierList() : dm->customerList());
    bindDateEdit(m_headerSource, a7, QStringLiteral("退货日期"));
    bindLookupCombo(m_headerSource, a2, QStringLiteral("仓号"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                    QStringLiteral("仓库名字"));
    bindLookupCombo(m_headerSource, a3, QStringLiteral("经手人"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                    QStringLiteral("名字"));
    bindLineEdit(m_headerSource, a15, m_rules.termColumn);
    bindLineEdit(m_headerSource, a4, QStringLiteral("备注"));
    bindLineEdit(m_headerSource, a5, QStringLiteral("操作员"), true);

    auto *grid = new QGridLayout;
    // A supplier owes us the refund, so the term is one for collecting money; towards a customer
    // it is one for paying. fillDefaults and the due date in writeSideRecords choose their number
    // of days by the same rule.
    layOutForm(grid, h,
               {{{supplier ? QStringLiteral("采购退货单号:") : QStringLiteral("销售退货单号:"), a6},
                 {QStringLiteral("流水号:"), lsh},
                 {m_rules.partnerCaption, a1}},
                {{QStringLiteral("退回日期:"), a7},
                 {QStringLiteral("退货仓库:"), a2},
                 {QStringLiteral("经手人员:"), a3}},
                {{supplier ? QStringLiteral("收款期限:") : QStringLiteral("付款期限:"), a15,
                  new QLabel(QStringLiteral("天"), h)},
                 {QStringLiteral("备 注(M):"), a4},
                 {QStringLiteral("制单人员:"), a5}},
                {{QStringLiteral("退回商品总额:"), m1}}});
    headerLayout->addLayout(grid);
    toolsLayout = new QHBoxLayout;
    toolsLayout->addWidget(b10);
    toolsLayout->addStretch();
    toolsLayout->addWidget(ExitButton);
    headerLayout->addLayout(toolsLayout);

    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });
    connect(b10, &QPushButton::clicked, this, [this] { b10Click(); });
}

void ReturnScreen::buildEntry()
{
    QWidget *p = entryPanel;
    E_tm->setPlaceholderText(QStringLiteral("品名、助记码或条形码(按Enter键查找)"));
    E_tm->setMinimumWidth(110);
    NewProductButton = named<QPushButton>(p, "NewProductButton", QStringLiteral("新"));
    NewProductButton->setToolTip(QStringLiteral("新增商品资料"));
    NewProductButton->setMaximumWidth(28);
    PickerButton = named<QPushButton>(p, "PickerButton", QStringLiteral("选择商品"));
    e_proname = namedReadOnly(p, "e_proname");
    e_proname->setPlaceholderText(QStringLiteral("商品名称[规格]"));
    e_proname->setMinimumWidth(160);
    // This box and e_cd are hidden but still part of entry(), through which the shared product
    // functions reach them.
    e_type = namedReadOnly(p, "e_type");
    e_type->setVisible(false);
    e_cd = namedReadOnly(p, "e_cd");
    e_cd->setVisible(false);
    e_quantity = named<QLineEdit>(p, "e_quantity");
    e_quantity->setMinimumWidth(50);
    e_quantity->setMaximumWidth(70);
    e_unit = namedReadOnly(p, "e_unit");
    e_unit->setMinimumWidth(40);
    e_unit->setMaximumWidth(50);
    e_price = named<QLineEdit>(p, "e_price");
    e_price->setMinimumWidth(70);
    e_price->setMaximumWidth(90);
    e_bz = named<QLineEdit>(p, "e_bz");
    e_bz->setMaxLength(30);
    e_bz->setMinimumWidth(130);  // a sales bill's number whole
    Bpos = named<QPushButton>(p, "Bpos", QStringLiteral("提交"));
    insertAfterProductBox(*this, {NewProductButton, PickerButton, new QLabel(QStringLiteral("商品名称"), p), e_proname,
                                  e_type, e_cd, new QLabel(QStringLiteral("数量"), p), e_quantity,
                                  new QLabel(QStringLiteral("单位"), p), e_unit, new QLabel(m_rules.priceCaption, p),
                                  e_price, new QLabel(m_rules.remarkCaption, p), e_bz, Bpos});
    connect(Bpos, &QPushButton::clicked, this, [this] { BposClick(); });
    connect(PickerButton, &QPushButton::clicked, this, [this] { PickerButtonClick(); });
    connect(NewProductButton, &QPushButton::clicked, this, [this] { NewProductClick(); });
}

void ReturnScreen::declareLineFields(DataSet &l, bool editing)
{
    // What the lines show of their products, read for the return's own
    // products once per binding.
    const QString no = currentNumber();
    // A shown or modified return already has lines in the table, so their products are read by its
    // number. A new one has none yet, and the empty number is passed instead.
    if (!editing || editState() == 2)
        m_products.reload(spec().lineTable, spec().lineNumberColumn, no);
    else
        m_products.reload(spec().lineTable, spec().lineNumberColumn, QString());
    // The calcFields handler set up in the constructor writes these fields by name, so each name
    // used there has to be declared here.
    for (const QString &f : {QStringLiteral("品名"), QStringLiteral("单位"), QStringLiteral("商品类别")})
        l.addCalculatedField(f, FieldType::String);
    l.addCalculatedField(QStringLiteral("条码库存"), FieldType::Integer);
    l.addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    // Serial numbers and printing belong to a saved return. The two click handlers test the state
    // again themselves.
    b10->setEnabled(!editing);
    PrintButton->setEnabled(!editing);
    if (!editing) {
        clearEntry();
        loadSerialCounts();
    }
}

QString ReturnScreen::headerText(const QString &field) const
{
    DataSet *h = headerQuery();
    if (!h->isOpen() || h->isEmpty())
        return QString();
    return h->value(field).toString().trimmed();
}

// In the header 编号 is the partner's id, while the document's own number is 单号. A null id converts
// to 0 and so counts as no partner.
bool ReturnScreen::hasPartner() const { return headerQuery()->isOpen() && headerQuery()->value(QStringLiteral("编号")).toInt() != 0; }

void ReturnScreen::askForPartner(const QString &text)
{
    desktop().messages().information(QStringLiteral("操作提示!"), text);
    // Drops the typed text and hides the hits, so that no product can be taken before the partner
    // is known. productBoxEdited ignores an empty box, so clearing it does not bring the question
    // up again.
    E_tm->clear();
    g3->setVisible(false);
    a1->setFocus();
}

ProductEntry ReturnScreen::entry() const { return {e_proname, e_type, e_cd, e_quantity, e_unit, e_price}; }

void ReturnScreen::clearEntry()
{
    clearProductEntry(*this, entry());
    e_bz->clear();
    entryProductChanged(0);
}

void ReturnScreen::onProductName()
{
    // An emptied name means that no product is chosen any more, so the quantity, unit, price and
    // remark left from it go as well.
    if (e_proname->text().isEmpty()) {
        clearEntry();
        return;
    }
    // By now the search box is expected to hold the product's number; text that is not a number
    // gives 0.
    const int product = E_tm->text().trimmed().toInt();
    try {
        fillEntryPriceAndUnit(DM()->main(), entry(), product, m_rules.priceColumn.toUtf8().constData(), 2);
    } catch (const std::exception &e) {
        returnInfo(errorMessage(e));
    }
    // Also reached after a failed price read: the product is chosen all the same, and the user can
    // type the price.
    entryProductChanged(product);
}

void ReturnScreen::productChosen(DataSet &hit) { showChosenProduct(*this, entry(), hit, true); }

bool ReturnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == lineGrid->view()->viewport()) {
        if (!isEditing())
            b10Click();
        // Not consumed, so the grid still gets its own double-click.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The shared product keys come first. Only a key they leave alone is tested for an Enter
        // without hits, so choosing a hit never opens the new product window.
        if (productEntryKey(*this, watched, key, [this](DataSet &hit) { productChosen(hit); }))
            return true;
        // Nothing found for the partner's return: the product may be new.
        if (isEditing() && hasPartner() && enterFoundNothing(watched, key)) {
            NewProductClick();
            return true;
        }
    }
    return DocumentScreen::eventFilter(watched, event);
}

void ReturnScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("退货日期"), s.gTodayText);
    h.setValue(QStringLiteral("输入日期"), s.gTodayText);
    h.setValue(QStringLiteral("仓号"), s.gDefaultWarehouseId);
    h.setValue(QStringLiteral("经手人"), s.gDefaultEmployeeId);
    h.setValue(QStringLiteral("操作员"), s.gOperatorName);
    // The refund's direction picks the days: receivable from a supplier, payable to a customer.
    h.setValue(m_rules.termColumn, m_rules.toSupplier ? s.gReceivableDays : s.gPayableDays);
    h.setValue(QStringLiteral("金额"), 0);
    clearEntry();
}

void ReturnScreen::BposClick()
{
    if (!isEditing() || !lineQuery()->isOpen())
        return;
    if (e_proname->text().isEmpty())
        E_tm->setFocus();
    const std::optional<Money> qty = Money::parse(e_quantity->text());
    // Text that does not parse, 0 and -2 all end here. The quantity is always entered as a
    // positive number, and writeSideRecords decides whether it leaves or enters the warehouse.
    if (!qty || qty->isZero() || qty->isNegative()) {
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("请输入退货商品数量!"));
        focusAll(e_quantity);
        return;
    }
    if (!acceptEntry())
        return;
    // The callback adds what the shared entry does not know: the remark and the extra fields from
    // setEntryExtras.
    submitProductEntry(*this, entry(), 0, QStringLiteral("退货价格必须是数字,请重新输入!"), returnInfo, [this](DataSet &l) {
        l.setValue(QStringLiteral("商品备注"), e_bz->text().trimmed());
        setEntryExtras(l);
    });
}

void ReturnScreen::removeLineClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen() || MainWindow::CheckEmpty(l) || l->isEmpty())
        return;
    // Lines are checked by product: a true answer for this return and product keeps the line.
    if (DM()->CheckProductSerials(currentNumber(), l->value(QStringLiteral("商品编号")).toInt()))
        return;
    l->remove();
}

void ReturnScreen::PickerButtonClick()
{
    if (!isEditing())
        return;
    // The same rule as for typing in productBoxEdited: without a partner no product can be picked.
    if (!hasPartner()) {
        askForPartner(m_rules.choosePartner);
        return;
    }
    openWithModes(QStringLiteral("Tggfoundprofrm"), m_rules.pickerMode, std::nullopt, QStringLiteral("商品查找"));
}

void ReturnScreen::NewProductClick() { MainWindow::ShowQuickNewProduct(AddButton, m_rules.quickNewCode); }

void ReturnScreen::recomputeTotals()
{
    // The one place where the total is rounded. The total box, the header amount, the audit row
    // and the open bill all take m_total, so they cannot differ by a rounding step.
    m_total = MainWindow::RoundMoney(linesQuantityTimesPrice(lineQuery()));
    m1->setText(formatNumber(m_total, QStringLiteral("￥0.00")));
}

bool ReturnScreen::validate()
{
    DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    if (l->isEmpty()) {
        desktop().messages().information(QStringLiteral("操作提示!"), m_rules.emptyLines);
        (m_rules.toSupplier ? static_cast<QWidget *>(E_tm) : a1)->setFocus();
        return false;
    }
    auto id = [h](const char *f) { return h->value(QString::fromUtf8(f)).toInt(); };
    const auto say = [](const QString &t) { desktop().messages().information(QStringLiteral("操作提示!"), t); };
    // The checks below take plain char pointers. These arrays keep the UTF-8 text alive until
    // passRequired returns; pointers into temporaries made earlier would dangle.
    const QByteArray partner = m_rules.noPartner.toUtf8(), warehouse = m_rules.noWarehouse.toUtf8(),
                     handler = m_rules.noHandler.toUtf8(), date = m_rules.noDate.toUtf8(), term = m_rules.noTerm.toUtf8();
    // An id of 0 counts as not chosen. The date and the term are tested for emptiness instead, so
    // a term of 0 days is not confused with a missing one by an id test.
    if (!passRequired({{id("编号") == 0, partner.constData(), a1},
                       {id("仓号") == 0, warehouse.constData(), a2},
                       {id("经手人") == 0, handler.constData(), a3},
                       {isEmptyValue(h->value(QStringLiteral("退货日期"))), date.constData(), a7},
                       {isEmptyValue(h->value(m_rules.termColumn)), term.constData(), a15}},
                      say))
        return false;
    // A quantity changed in the grid to nothing or below would turn the
    // line's stock and money the other way.
    const int qi = l->fieldIndex(QStringLiteral("数量"));
    for (int r = 0; r < l->recordCount(); ++r) {
        const Money q = Money::fromVariant(l->valueAt(r, qi));
        if (q.isZero() || q.isNegative()) {
            l->setRecNo(r + 1);
            say(QStringLiteral("第%1行商品数量必须大于0,请输入退货商品数量!").arg(r + 1));
            return false;
        }
    }
    recomputeTotals();
    // All quantities are above zero at this point, so only a negative price can cause this: 2 at
    // -5.00 gives -10.00. A total of exactly zero passes.
    if (m_total.isNegative()) {
        say(QStringLiteral("退回商品总额不能为负数,请检查退货价格!"));
        return false;
    }
    return true;
}

void ReturnScreen::computeTotals(DataSet &h, DataSet &)
{
    recomputeTotals();
    const Session &s = session();
    // The post at the end closes the edit, so the header is put into edit mode first when it is
    // not there already.
    if (!h.isEditing())
        h.edit();
    h.setValue(QStringLiteral("金额"), m_total.toVariant());
    // A modified return takes today's date and the present operator. A new one already got both
    // from fillDefaults.
    if (editState() == 2) {
        h.setValue(QStringLiteral("输入日期"), s.gTodayText);
        h.setValue(QStringLiteral("操作员"), s.gOperatorName);
    }
    h.post();
}

// Tells how many main units one of the given unit holds. Each unit is queried once and then kept
// in m_ratios until writeSideRecords clears it.
Money ReturnScreen::unitRatio(Db &main, int unitId)
{
    if (unitId == 0)
        return Money(1);
    auto it = m_ratios.find(unitId);
    if (it == m_ratios.end()) {
        const Money r = Money::fromVariant(
            main.scalar(QStringLiteral("select 比例 from 商品价格 where 编号=:a"), {{QStringLiteral("a"), unitId}}));
        // A missing row, a null, zero or a negative ratio counts as 1, so the quantity is posted
        // as entered and neither vanishes nor changes its direction.
        it = m_ratios.insert(unitId, r.isZero() || r.isNegative() ? Money(1) : r);
    }
    return *it;
}

void ReturnScreen::writeSideRecords(Db &main, const QString &no)
{
    DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const Session &s = session();
    const bool out = m_rules.toSupplier;
    const int warehouse = h->value(QStringLiteral("仓号")).toInt();
    const int partner = h->value(QStringLiteral("编号")).toInt();
    const QVariant date = h->value(QStringLiteral("退货日期"));

    // The goods in main units: out of the warehouse back to the supplier,
    // or into it from the customer.
    m_ratios.clear();
    QVector<StockMovement> moves;
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), qi = l->fieldIndex(QStringLiteral("数量")),
              ui = l->fieldIndex(QStringLiteral("单位编号")), ri = l->fieldIndex(QStringLiteral("商品价格"));
    moves.reserve(l->recordCount());
    for (int r = 0; r < l->recordCount(); ++r) {
        // With a ratio of 12, a line of 3 is posted as 36 main units.
        const Money qty = Money::fromVariant(l->valueAt(r, qi)) * unitRatio(main, l->valueAt(r, ui).toInt());
        // The incoming quantity stands before the outgoing one, and one of the two is zero. For
        // those 36 units a supplier return gives 0 and 36, a customer return 36 and 0.
        moves.append({no, l->valueAt(r, pi).toInt(), warehouse, date, out ? Money() : qty, out ? qty : Money(),
                      m_rules.movementKind, Money::fromVariant(l->valueAt(r, ri))});
    }
    // Only goods that leave can run short, so a customer's return is posted without the stock
    // check whatever the setting says. The setting 0 forbids negative stock.
    if (out && s.gAllowNegativeStock == 0) {
        const QString shortage = postStockMovementsWithinStock(
            main, moves, [&](int product, int wh) { return stockBeforeChange(main, product, wh); });
        if (!shortage.isEmpty())
            refuseChange(shortage);
    } else {
        postStockMovements(main, moves);
    }
    checkSavedLines(main, no);

    // The audit row counts a sales return against the takings.
    LedgerService ledger(main);
    // With a total of 100.00 a purchase return is written as 100.00 and a sales return as -100.00.
    ledger.saveAudit(no, m_rules.auditNote, date, out ? ledger::audit::PurchaseReturn : ledger::audit::SalesReturn,
                     s.gOperatorId, out ? m_total : -m_total);
    OpenBill bill;
    bill.no = no;
    // The bill's amount stays positive in both directions. Who owes whom is told by this side and
    // by which of the two partner ids is filled in below.
    bill.side = QString::fromUtf8(out ? ledger::kOwedToUs : ledger::kOwedByUs);
    bill.item = out ? ledger::item::PurchaseReturn : ledger::item::SalesReturn;
    bill.bizDate = date;
    // Due the company's term after the return's date (the header's own term
    // is kept for the reports only).
    const auto day = values::toDateTime(date);
    // A return date that cannot be read as a date falls back to today, so the bill still gets a
    // due date.
    const QDate base = day ? day->date() : s.gToday;
    // A return of 1 March with a term of 30 days falls due on 31 March.
    bill.dueDate = base.addDays(out ? s.gReceivableDays : s.gPayableDays);
    bill.note = m_rules.billNote;
    bill.amount = m_total;
    (out ? bill.supplierId : bill.customerId) = partner;
    ledger.openBill(bill);
}

void ReturnScreen::loadSerialCounts()
{
    // Emptied before the early return and the query, so that a skipped or failed read cannot leave
    // the previous document's counts behind.
    m_serialCounts.clear();
    const QString no = currentNumber();
    // lineSerialsIncomplete tests the same run mode. Without that pair of tests the empty counts
    // would mark lines as incomplete although nothing was counted.
    if (no.isEmpty() || session().gRunMode == QStringLiteral("互联网") || !DM())
        return;
    try {
        // One statement for the whole return, not one per painted cell.
        const DbRows r = DM()->main().select(QStringLiteral("select 商品编号,count(商品编号) as ss from 商品条码库 where ") +
                                                 m_rules.serialColumn + QStringLiteral("=:a group by 商品编号"),
                                             {{QStringLiteral("a"), no}});
        for (int i = 0; i < r.size(); ++i)
            m_serialCounts[r.value(i, QStringLiteral("商品编号")).toInt()] = Money(r.value(i, QStringLiteral("ss")).toInt());
    } catch (const std::exception &) {
        // Drawn without the colour.
    }
}

bool ReturnScreen::lineSerialsIncomplete(int row) const
{
    DataSet *l = lineQuery();
    // Called while the grid paints, so it has to stand a closed data set and a row that no longer
    // exists.
    if (isEditing() || session().gRunMode == QStringLiteral("互联网") || !l->isOpen() || row < 0 ||
        row >= l->recordCount())
        return false;
    const int product = l->valueAt(row, l->fieldIndex(QStringLiteral("商品编号"))).toInt();
    // Products not managed by serial number are not marked. The cast is needed because product()
    // is not a const method, while this one is.
    if (const_cast<LineProductCache &>(m_products).product(product).value(kReturnSerial).toInt() == 0)
        return false;
    // A product without recorded numbers counts as zero. A line of 5 is marked with 3 numbers and
    // also with 6, as only an equal count is complete.
    return m_serialCounts.value(product) != Money::fromVariant(l->valueAt(row, l->fieldIndex(QStringLiteral("数量"))));
}

void ReturnScreen::b10Click()
{
    if (isEditing()) {
        desktop().messages().information(QStringLiteral("操作提示!"),
                                         QStringLiteral("单据在新增或修改状态下不能进行商品序列号条码录入,请先保存单据~!"));
        return;
    }
    DataSet *l = lineQuery();
    // What follows works on the current line of a saved return, so a number, an open data set and
    // at least one line are needed.
    if (currentNumber().isEmpty() || !l->isOpen() || l->isEmpty())
        return;
    if (!LoginDialog::HasRight(7))
        return;
    // A product not set up for serial numbers is let through only after the user confirms it.
    if (l->value(QStringLiteral("条码库存")).toInt() == 0 &&
        !desktop().messages().question(QStringLiteral("询问!"), l->value(QStringLiteral("品名")).toString() +
                                                                  QStringLiteral("未设置为条码序列号管理,是否继续录入?")))
        return;
    openWithModes(QStringLiteral("Txlhjlfrm"), m_rules.serialMode, std::nullopt);
    // Numbers may have been added or removed in that window. The lines themselves did not change,
    // so the repaint with the new counts has to be asked for.
    loadSerialCounts();
    lineGrid->view()->viewport()->update();
}

void ReturnScreen::AddButtonClick()
{
    // Taken before the base handler changes the state. The focus moves to the partner only if this
    // click really began a new return, not when the screen was being edited already.
    const bool starting = !isEditing();
    DocumentScreen::AddButtonClick();
    if (starting && editState() == 1)
        a1->setFocus();
}

// A product is chosen only after the partner: the search waits for it.
void ReturnScreen::productBoxEdited()
{
    if (!isEditing() || E_tm->text().isEmpty())
        return;
    if (!hasPartner()) {
        askForPartner(m_rules.choosePartner);
        return;
    }
    DocumentScreen::productBoxEdited();
}

void ReturnScreen::SettledStampClick()
{
    if (isEditing()) {
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("业务正在进行,请先保存!"));
        return;
    }
    const QString no = currentNumber();
    if (no.isEmpty() || !LoginDialog::HasRight(m_rules.payRight))
        return;
    DbRows r;
    try {
        // Only an unsettled bill is read. No row is therefore reported as paid off and the payment
        // window stays closed.
        r = DM()->main().select(QStringLiteral("select 借款,贷款,结算金额 from 财_借贷表 where 单号=:a and 结算=0"),
                                {{QStringLiteral("a"), no}});
    } catch (const std::exception &e) {
        returnInfo(errorMessage(e));
        return;
    }
    if (r.isEmpty()) {
        returnInfo(m_rules.paidOff);
        return;
    }
    Session &s = session();
    // The amount lies in 借款 for a supplier's return and in 贷款 for a customer's. It reaches the
    // payment window through the session, so both values must be set before ShowPayment.
    s.gPayAmount = Money::fromVariant(r.value(0, m_rules.toSupplier ? QStringLiteral("借款") : QStringLiteral("贷款")));
    s.gPaidAmount = Money::fromVariant(r.value(0, QStringLiteral("结算金额")));
    BasicPayCaller caller;
    caller.stamp = SettledStamp;
    // Collected when the payment window calls for it, from what the screen shows at that moment.
    // The lambda uses this screen, which must still exist then.
    caller.document = [this] {
        PayDocument d;
        d.no = a6->text().trimmed();
        d.partnerName = shownText(a1);
        d.partnerId = headerQuery()->value(QStringLiteral("编号")).toInt();
        d.businessDate = headerQuery()->value(QStringLiteral("退货日期"));
        return d;
    };
    ShowPayment(m_rules.payMode, caller);
    // The payment may have settled the bill, so the stamp is brought up to date afterwards.
    MainWindow::ShowSettledStamp(SettledStamp, no);
}

QList<QPair<QString, QString>> ReturnScreen::printVariables() const
{
    const Session &s = session();
    // The first string of each pair is the name a print template uses, so renaming one breaks the
    // templates that refer to it. The total goes out as plain digits, without the currency sign
    // shown in m1.
    return {{m_rules.partnerVariable, shownText(a1)},
            {QStringLiteral("退回单号"), a6->text()},
            {QStringLiteral("退回日期"), a7->text()},
            {QStringLiteral("总金额"), m_total.toPlainString()},
            {QStringLiteral("经办人员"), a3->currentText()},
            {m_rules.warehouseVariable, a2->currentText()},
            {QStringLiteral("单据标题"), s.gCompanyName + m_rules.titleSuffix},
            {QStringLiteral("序号单据标题"), s.gCompanyName + m_rules.serialTitleSuffix}};
}

void ReturnScreen::PrintButtonClick()
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(30))
        return;
    try {
        // Passed to the print by address, so this local data set has to stay open until
        // printTemplate returns.
        DataSet serials(DM()->Connection1);
        serials.setSql(QStringLiteral("select * from 商品条码库详细视图 where ") + m_rules.serialColumn +
                       QStringLiteral("=:a order by 商品类别,商品名称"));
        serials.setParam(QStringLiteral("a"), currentNumber());
        serials.open();
        Mainfrm()->printTemplate(spec().templateName,
                                 {{lineQuery(), m_rules.linesDataset}, {&serials, QStringLiteral("序列号明细")}},
                                 printVariables(), DesignBox->isChecked());
    } catch (const std::exception &e) {
        returnInfo(errorMessage(e));
    }
}

void ReturnScreen::SearchButtonClick()
{
    // The last argument names the master table that fits the partner ids in the header's 编号.
    searchDocuments(*this, spec().headerTable, spec().numberColumn, QStringLiteral("编号"),
                    m_rules.toSupplier ? QStringLiteral("供货商资料") : QStringLiteral("Quenda_客户资料"));
}

}  // namespace tavk

#include "moc_return_screen.cpp"
