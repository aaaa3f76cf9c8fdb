/*
 * Lets a clerk enter goods received into a warehouse, as a header with lines counted in packages,
 * on top of StockDocumentScreen. The constructor builds the header fields and puts packages, unit
 * and size in the entry row; the base class reaches the rest through the overrides below. Packages
 * times size is the rule throughout: the entry fields feed showPackageTotal() and
 * entryQuantityText(), while two handlers on the line data set keep 数量 equal to 件数量 × 件规格 when a
 * line is edited in the grid. A valid document yields one stock movement for each line.
 */
#include "stock/warehousing_receipt_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/number_format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

namespace {

// The order matters: entryCleared() selects index 0, so the first unit here is the one a fresh
// entry starts with.
const QStringList kWarehousingPackageUnits = {
    QStringLiteral("件"), QStringLiteral("箱"), QStringLiteral("包"), QStringLiteral("支"),
    QStringLiteral("扎"), QStringLiteral("台"), QStringLiteral("瓶"), QStringLiteral("次"),
    QStringLiteral("张"), QStringLiteral("批"), QStringLiteral("个"), QStringLiteral("公斤")};

}  // namespace

// Static because its result is an argument to the base constructor, when no member of this class
// exists yet; it can't read any field of the screen.
DocumentSpec WarehousingReceiptScreen::makeSpec()
{
    // Designated initializers must follow the order in which DocumentSpec declares its fields, so
    // a new entry goes in at its declared place, not at the end.
    return {
        .formClass = formName<WarehousingReceiptScreen>(),
        .screenName = QStringLiteral("产品进仓管理"),
        .headerTable = QStringLiteral("仓库进仓主表"),
        .numberColumn = QStringLiteral("进仓单号"),
        .prefix = QStringLiteral("JC"),
        .lineTable = QStringLiteral("仓库进仓明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 83,
        .rightModify = 84,
        .rightDelete = 85,
        // Serials recorded under a receipt would name a receipt that no
        // longer exists: it can't be deleted until they are removed.
        .hasSerials = true,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("仓库进仓单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增进仓单!"),
                  .confirmModify = QStringLiteral("是否修改进仓单?"),
                  .logAdd = QStringLiteral("新增进仓单-%1"),
                  .logModify = QStringLiteral("修改进仓单-%1"),
                  .logDelete = QStringLiteral("删除进仓单-%1"),
                  .savedAdd = QStringLiteral("%1 进仓单新增成功!"),
                  .savedModify = QStringLiteral("%1 进仓单修改成功!")},
        // The lookup (kinds 73 and 74) writes the employees into q1.
        .names = {.header = QStringLiteral("q1"),
                  .lines = QStringLiteral("q2"),
                  .searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// The base is constructed first, so its header area, entry panel and line data set are there to be
// extended. Handlers are connected once the widgets they use exist, and the entry row gets its
// starting values last.
WarehousingReceiptScreen::WarehousingReceiptScreen(QWidget *parent)
    : StockDocumentScreen(makeSpec(),
                          {.quantityRefusal = QStringLiteral("请输入进仓产品数量!"),
                           .noUnitRefusal = QStringLiteral("请重新选择产品或更新产品资料-没有商品主单位!"),
                           .priceCaption = QStringLiteral("进仓成本价"),
                           .quickNewProductCode = 1,
                           .serialRight = 7},
                          parent)
{
    setWindowTitle(QStringLiteral("产品进仓管理"));
    // Without a data module the lists are built with a null data set; the filter callbacks ask for
    // DM() again each time they run.
    DataModule *dm = DM();
    QWidget *h = headerArea;
    a1 = lookupCombo("a1", QStringLiteral("进仓仓库"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    a2 = lookupCombo("a2", QStringLiteral("进仓部门"), dm ? dm->Q_Department : nullptr, QStringLiteral("编号"),
                     QStringLiteral("部门名称"), [](int all) { DM()->FilterDepartments(all); });
    // Deliverer and keeper draw on the same employee data set and the same filter. Nothing here
    // stops one person being picked in both; validate() refuses that.
    a3 = lookupCombo("a3", QStringLiteral("送料员"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    a4 = lookupCombo("a4", QStringLiteral("仓管员"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    a5 = boundLine("a5", QStringLiteral("备注"));
    a6 = boundLine("a6", QStringLiteral("进仓单号"), true);
    a7 = boundDate("a7", QStringLiteral("进仓日期"));
    a8 = boundLine("a8", QStringLiteral("流水号"), true);
    a9 = boundLine("a9", QStringLiteral("操作员"), true);
    SB1 = named<QPushButton>(h, "SB1", QStringLiteral("..."));
    SB2 = named<QPushButton>(h, "SB2", QStringLiteral("..."));
    for (QPushButton *b : {SB1, SB2})
        b->setMaximumWidth(28);
    b9 = named<QPushButton>(this, "b9", QStringLiteral("产品序列号录入"));
    addBarButton(b9, true);

    auto *grid = new QGridLayout;
    layOutForm(grid, h,
               {{{QStringLiteral("进仓单号:"), a6}, {QStringLiteral("流水号:"), a8}, {QStringLiteral("进仓日期:"), a7}},
                {{QStringLiteral("进仓仓库:"), a1}, {QStringLiteral("送料部门:"), a2}, {QStringLiteral("送料员工:"), a3, SB1}},
                {{QStringLiteral("仓管人员:"), a4, SB2}, {QStringLiteral("制 单 人:"), a9},
                 {QStringLiteral("进仓商品总值:"), m1}},
                {{QStringLiteral("备注:"), a5, nullptr, 3}}});
    headerLayout->addLayout(grid);

    QWidget *p = entryPanel;
    e7 = named<QLineEdit>(p, "e7");
    e8 = named<QComboBox>(p, "e8");
    e8->addItems(kWarehousingPackageUnits);
    e9 = named<QLineEdit>(p, "e9");
    for (QLineEdit *e : {e7, e9})
        e->setMaximumWidth(70);
    // The total is the packages times their size, never typed.
    e_quantity->setReadOnly(true);
    insertEntryWidgets({new QLabel(QStringLiteral("件数"), p), e7, new QLabel(QStringLiteral("件单位"), p), e8,
                        new QLabel(QStringLiteral("每件数量"), p), e9});
    // The caption is found by position, as the item directly before e_quantity in the layout. A
    // widget put between the two would be taken for it, and if that is no label the cast gives
    // null and the old caption stays.
    if (auto *caption = qobject_cast<QLabel *>(entryLayout->itemAt(entryLayout->indexOf(e_quantity) - 1)->widget()))
        caption->setText(QStringLiteral("总数量"));
    // textChanged also fires for setText(), so the total follows values set by code as well as
    // typed ones.
    for (QLineEdit *e : {e7, e9})
        connect(e, &QLineEdit::textChanged, this, [this] { showPackageTotal(); });
    // Enter leads from the packages to their size and on to the price, passing over the unit list
    // and the read-only total.
    connect(e7, &QLineEdit::returnPressed, this, [this] { focusAll(e9); });
    connect(e9, &QLineEdit::returnPressed, this, [this] { focusAll(e_price); });
    g3->setColumns({GridColumn::text(QStringLiteral("类别"), QStringLiteral("类别"), 100),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("品名"), 200),
                    GridColumn::number(QStringLiteral("平均价"), QStringLiteral("平均价"), QStringLiteral("0.00##")),
                    GridColumn::text(QStringLiteral("条形码"), QStringLiteral("条形码"), 120)});
    // Field names and headings cross here: field 件数量 holds the number of packages and is headed
    // 件数, while the heading 件数量 stands over field 件规格, the size of one package.
    setLineColumns({GridColumn::text(QStringLiteral("条形码"), QStringLiteral("条形码"), 110),
                    GridColumn::text(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 200),
                    GridColumn::number(QStringLiteral("件数量"), QStringLiteral("件数"), QStringLiteral("0"), 60,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("件单位"), QStringLiteral("件单位"), 50),
                    GridColumn::number(QStringLiteral("件规格"), QStringLiteral("件数量"), QStringLiteral("0"), 60),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("总数量"), QStringLiteral("0.##"), 80,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("进仓成本价"), QStringLiteral("0.00##"), 90),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("件数量"), QStringLiteral("件单位"), QStringLiteral("件规格")});
    // Packages or their size changed in the grid: the quantity follows.
    DataSet *l = lineQuery();
    // Only the two factors are listened to, so writing 数量 below can't start another round. With 3
    // packages, changing the size from 10 to 12 moves the quantity from 30 to 36.
    connect(l, &DataSet::fieldChanged, this, [l](const QString &f) {
        if (f.compare(QStringLiteral("件数量"), Qt::CaseInsensitive) != 0 &&
            f.compare(QStringLiteral("件规格"), Qt::CaseInsensitive) != 0)
            return;
        const Money total = Money::fromVariant(l->value(QStringLiteral("件数量"))) *
                            Money::fromVariant(l->value(QStringLiteral("件规格")));
        // Written only when it differs, so a row that already agrees isn't touched.
        if (Money::fromVariant(l->value(QStringLiteral("数量"))) != total)
            l->setValue(QStringLiteral("数量"), total.toVariant());
    });

    // After the base rounded the packages to whole numbers (their columns
    // keep none): the quantity is their product as stored, never a product
    // of what was typed.
    connect(l, &DataSet::beforePost, this, [l](bool *) {
        // With 2.6 packages of 10 typed in the grid, the handler above gives 26; once the packages
        // are rounded to 3, this makes it 30. Qt calls directly connected slots in the order of
        // connection, so this one has to stay connected after the base's rounding.
        const Money total = Money::fromVariant(l->value(QStringLiteral("件数量"))) *
                            Money::fromVariant(l->value(QStringLiteral("件规格")));
        if (Money::fromVariant(l->value(QStringLiteral("数量"))) != total)
            l->setValue(QStringLiteral("数量"), total.toVariant());
    });
    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(SB2, &QPushButton::clicked, this, [this] { SB2Click(); });
    connect(b9, &QPushButton::clicked, this, [this] { serialClick(); });
    // A virtual call made in the base constructor doesn't reach this class's override, so the
    // first filling of the entry row is done here: 0 packages of size 1, total 0.
    entryCleared();
}

WarehousingReceiptScreen::~WarehousingReceiptScreen() = default;

// The base runs first so that the focus set here is the one that remains.
void WarehousingReceiptScreen::productChosen(DataSet &hit)
{
    StockDocumentScreen::productChosen(hit);
    focusAll(e7);  // the packages come next
}

void WarehousingReceiptScreen::entryCleared()
{
    // A call that comes before the entry fields are made finds e7 null and has nothing to reset.
    if (!e7)
        return;
    e7->setText(QStringLiteral("0"));
    // Size 1 lets goods without packaging be entered by the count alone: 5 packages give a
    // quantity of 5.
    e9->setText(QStringLiteral("1"));
    e8->setCurrentIndex(0);
    // Called outright because Qt emits no textChanged when a field already held the same text.
    showPackageTotal();
}

// Text that doesn't parse counts as Money(), so a half-typed number never blocks the display; 4
// packages of 25 show 100. Refusing bad input is left to entryAcceptable().
void WarehousingReceiptScreen::showPackageTotal()
{
    const Money packages = parseAmount(e7->text()).value_or(Money());
    const Money size = parseAmount(e9->text()).value_or(Money());
    e_quantity->setText((packages * size).toPlainString());
}

bool WarehousingReceiptScreen::entryAcceptable()
{
    // Packages and their size are whole numbers (the columns keep no
    // decimals): anything else is refused rather than rounded.
    for (QLineEdit *e : {e7, e9}) {
        const std::optional<Money> v = parseAmount(e->text());
        // The parse check must stand first, since the others read the value. 0, -2 and 2.5 are
        // refused, the last because it differs from itself rounded to no decimals; 2.0 passes.
        if (!v || v->isNegative() || v->isZero() || *v != v->rounded(0)) {
            say(m_rules.quantityRefusal);
            // The cursor goes to the field that failed; packages are tested before size, so they
            // are reported first when both are wrong.
            focusAll(e7 == e ? e7 : e9);
            return false;
        }
    }
    return true;
}

// Multiplies the two fields afresh instead of reading e_quantity back. The formula must stay the
// same as in showPackageTotal(), or the line would get another quantity than the one shown.
QString WarehousingReceiptScreen::entryQuantityText() const
{
    const Money packages = parseAmount(e7->text()).value_or(Money());
    const Money size = parseAmount(e9->text()).value_or(Money());
    return (packages * size).toPlainString();
}

void WarehousingReceiptScreen::fillNewLine(DataSet &l)
{
    // The packages go to 件数量 and the size to 件规格; swapping them would leave the product right but
    // the package count and its footer sum wrong.
    l.setValue(QStringLiteral("件数量"), parseAmount(e7->text()).value_or(Money()).toVariant());
    l.setValue(QStringLiteral("件规格"), parseAmount(e9->text()).value_or(Money()).toVariant());
    l.setValue(QStringLiteral("件单位"), e8->currentText());
}

// The operator is stored by name, in line with Who::Name in computeTotals(). A default warehouse
// of 0 counts as none, and validate() then asks for one.
void WarehousingReceiptScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("进仓日期"), s.gToday);
    h.setValue(QStringLiteral("操作员"), s.gOperatorName);
    h.setValue(QStringLiteral("进仓仓库"), s.gDefaultWarehouseId);
    h.setValue(QStringLiteral("进仓金额"), 0);
    clearEntry();
    E_tm->setFocus();
}

bool WarehousingReceiptScreen::validate()
{
    DataSet *h = headerQuery();
    const int deliverer = h->value(QStringLiteral("送料员")).toInt(), keeper = h->value(QStringLiteral("仓管员")).toInt();
    // An unset id reads as 0. The same-person test comes after both checks for 0, because two
    // unset employees are equal too and would get the wrong message.
    if (!passRequired({{h->value(QStringLiteral("进仓仓库")).toInt() == 0, "进仓仓库不能为空,请重新输入!", a1},
                       {h->value(QStringLiteral("进仓部门")).toInt() == 0, "送料部门不能为空,请重新输入!", a2},
                       {keeper == 0, "仓管人员不能为空,请重新输入!", a4},
                       {deliverer == 0, "送料员工不能为空,请重新输入!", a3},
                       {deliverer == keeper, "送料员工和仓管人员不能是同一个人,请重新输入!", a3},
                       {lineQuery()->isEmpty(), "请输入进仓明细数据!", E_tm}},
                      [this](const QString &t) { say(t); }))
        return false;
    // The lines are looked at only once the header has passed and there is at least one line.
    return linesHaveQuantities();
}

void WarehousingReceiptScreen::computeTotals(DataSet &h, DataSet &) { finishTotals(h, QStringLiteral("进仓金额"), QStringLiteral("操作员"), Who::Name); }

// Builds one movement per line in line order, without merging: a product on two lines gives two
// movements. No lines give an empty list.
QVector<StockMovement> WarehousingReceiptScreen::movements(Db &main, const QString &no)
{
    const DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const int warehouse = h->value(QStringLiteral("进仓仓库")).toInt();
    const QVariant date = h->value(QStringLiteral("进仓日期"));
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ci = l->fieldIndex(QStringLiteral("商品价格"));
    QVector<StockMovement> out;
    // The quantity comes from lineMainQuantity(), not straight from 数量, while the price is the
    // line's own 商品价格. The values are matched to StockMovement by position, so their order must
    // follow its fields.
    for (int r = 0; r < l->recordCount(); ++r)
        out.append({no, l->valueAt(r, pi).toInt(), warehouse, date, lineMainQuantity(main, r), Money(), movement::warehousingIn(),
                    Money::fromVariant(l->valueAt(r, ci))});
    return out;
}

QPair<QString, QString> WarehousingReceiptScreen::statusPanes(int lines, const Money &quantity) const
{
    return {QStringLiteral("【产品进仓】【进仓种类 】") + QString::number(lines),
            QStringLiteral("【进仓总件数 】") + quantity.toPlainString()};
}

void WarehousingReceiptScreen::SB1Click()
{
    // The lookup writes its choice into the header, so it opens only while the document is being
    // edited. Kind 74 serves the deliverer beside this button; SB2Click() uses 73 for the keeper.
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(74, t);
}

void WarehousingReceiptScreen::SB2Click()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(73, t);
}

void WarehousingReceiptScreen::PrintButtonClick()
{
    // While editing, the screen may hold values not yet saved, so printing waits. The main window
    // is checked here because it does the printing below.
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(86))
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    // Warehouse, department and employees are taken from the combo boxes because the header holds
    // their ids, and the paper needs the text shown. The total is worked out from the lines, not
    // read from 进仓金额.
    Mainfrm()->printTemplate(QStringLiteral("仓库进仓单"), {{lineQuery(), QStringLiteral("产品进仓明细")}},
                             {{QStringLiteral("进仓仓库"), a1->currentText()},
                              {QStringLiteral("进仓部门"), a2->currentText()},
                              {QStringLiteral("送料人员"), a3->currentText()},
                              {QStringLiteral("仓管人员"), a4->currentText()},
                              {QStringLiteral("进仓日期"), a7->text()},
                              {QStringLiteral("进仓单号"), currentNumber()},
                              {QStringLiteral("进仓备注"), h->value(QStringLiteral("备注")).toString()},
                              {QStringLiteral("总金额"), linesTotal().toPlainString()},
                              {QStringLiteral("制单人员"), h->value(QStringLiteral("操作员")).toString()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("产品进仓单")}},
                             DesignBox->isChecked());
}

}  // namespace tavk

#include "moc_warehousing_receipt_screen.cpp"
