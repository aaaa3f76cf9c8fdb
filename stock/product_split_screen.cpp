/*
 * Takes one product out of stock and brings the products it was split into back in, as one
 * document. The shared document work lies in WholeProductScreen; this class supplies the table and
 * column names, the header controls, the cost rules and the stock movements. The header dataset is
 * the common state: controls write to it, and its fieldChanged signal fills in the cost and
 * refreshes the amount. validate() checks header and lines and compares the values of both sides,
 * and movements() turns the same data into stock rows.
 */
#include "stock/product_split_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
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

DocumentSpec ProductSplitScreen::makeSpec()
{
    // Evaluated in the constructor's initialiser list, before the base class exists, so nothing
    // here may use the state of the object. The named initialisers have to keep the order in which
    // DocumentSpec declares its fields, or the code doesn't compile. In the texts, %1 marks the
    // place of the document number.
    return {
        .formClass = formName<ProductSplitScreen>(),
        .screenName = QStringLiteral("产品拆分管理"),
        .headerTable = QStringLiteral("产品拆分主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("Q"),
        .lineTable = QStringLiteral("产品拆分明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 215,
        .rightModify = 216,
        .rightDelete = 217,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("产品拆分单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增产品拆分单?-%1"),
                  .confirmModify = QStringLiteral("是否修改产品拆分单?-单号: %1"),
                  .logAdd = QStringLiteral("新增产品拆分单-%1"),
                  .logModify = QStringLiteral("修改产品拆分单-%1"),
                  .logDelete = QStringLiteral("删除产品拆分单-%1"),
                  .savedAdd = QStringLiteral("%1 产品拆分单新增成功!"),
                  .savedModify = QStringLiteral("%1 产品拆分单修改成功!")},
        // The lookup (kind 45) writes the split product into Q1.
        .names = {.header = QStringLiteral("Q1"),
                  .lines = QStringLiteral("q2"),
                  .searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

ProductSplitScreen::ProductSplitScreen(QWidget *parent)
    : WholeProductScreen(makeSpec(),
                         {.quantityRefusal = QStringLiteral("请输入产品数量!"),
                          .duplicateRefusal = QStringLiteral("产品拆分明细表中已有本商品，请更改数量!"),
                          .quickNewProductCode = 13},
                         {.productColumn = QStringLiteral("拆分商品"),
                          .quantityColumn = QStringLiteral("拆分数量"),
                          .warehouseColumn = QStringLiteral("拆分仓库"),
                          .dateColumn = QStringLiteral("拆分日期"),
                          .amountColumn = QStringLiteral("拆分金额"),
                          .lookupKind = 45,
                          .chooseFirst = QStringLiteral("请先选择拆分的商品和输入拆分数量~!"),
                          .stockMask = QStringLiteral("0.##")},
                         parent)
{
    setWindowTitle(QStringLiteral("产品拆零管理"));
    // DM() may be null here; the combos then get no dataset instead of a null pointer being
    // followed. The filter lambdas ask for DM() again when they run.
    DataModule *dm = DM();
    QWidget *h = headerArea;
    a1 = lookupCombo("a1", QStringLiteral("拆分仓库"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    a3 = lookupCombo("a3", QStringLiteral("所属部门"), dm ? dm->Q_Department : nullptr, QStringLiteral("编号"),
                     QStringLiteral("部门名称"), [](int all) { DM()->FilterDepartments(all); });
    a6 = lookupCombo("a6", QStringLiteral("经办员工"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    a2 = named<QLineEdit>(h, "a2");
    // Read-only because the document stores the product's number, not this text. A typed name
    // would change nothing in 拆分商品; the choice goes through SB1.
    a2->setReadOnly(true);
    a2->setPlaceholderText(QStringLiteral("点击右边按钮选择拆分商品"));
    SB1 = named<QPushButton>(h, "SB1", QStringLiteral("..."));
    SB1->setMaximumWidth(28);
    a4 = boundLine("a4", QStringLiteral("单号"), true);
    a5 = boundDate("a5", QStringLiteral("拆分日期"));
    a7 = named<QLineEdit>(h, "a7");
    a7->setReadOnly(true);
    a8 = boundLine("a8", QStringLiteral("流水号"), true);
    a9 = boundLine("a9", QStringLiteral("备注"));
    a10 = boundLine("a10", QStringLiteral("拆分数量"));
    a11 = boundLine("a11", QStringLiteral("成本价格"));
    s1 = named<QLineEdit>(h, "s1");
    s2 = named<QLineEdit>(h, "s2");
    s4 = named<QLineEdit>(h, "s4");
    s5 = named<QLineEdit>(h, "s5");
    s6 = named<QLineEdit>(h, "s6");
    // These boxes describe the chosen product and are filled from its record, so the user can't
    // edit them.
    for (QLineEdit *e : {s1, s2, s4, s5, s6})
        e->setReadOnly(true);
    m2 = named<QLineEdit>(h, "m2");
    m2->setReadOnly(true);
    // Has to come after the boxes above are created, since it passes on their pointers. The base
    // class uses them to show the product.
    setWholeProductBoxes({.name = a2,
                          .category = s1,
                          .spec = s2,
                          .stock = s4,
                          .origin = s5,
                          .unit = s6,
                          .operatorBox = a7,
                          .remark = a9,
                          .department = a3,
                          .lookup = SB1});

    auto *banner = new QLabel(QStringLiteral("产品拆分是将库存中某种产品拆分成其它几种产品"), h);
    banner->setStyleSheet(QStringLiteral("color: #1f4e9c; font-weight: bold;"));
    headerLayout->addWidget(banner);
    auto *grid = new QGridLayout;
    layOutForm(grid, h,
               {{{QStringLiteral("拆分单号:"), a4}, {QStringLiteral("流水号:"), a8}, {QStringLiteral("拆分日期:"), a5},
                 {QStringLiteral("拆分仓库:"), a1}},
                {{QStringLiteral("拆分商品:"), a2, SB1}, {QStringLiteral("商品类别:"), s1}, {QStringLiteral("规格:"), s2},
                 {QStringLiteral("单位:"), s6}},
                {{QStringLiteral("产地:"), s5}, {QStringLiteral("现有库存:"), s4}, {QStringLiteral("拆分数量:"), a10},
                 {QStringLiteral("成本价格:"), a11}},
                {{QStringLiteral("合共金额:"), m2}, {QStringLiteral("拆分后总金额:"), m1},
                 {QStringLiteral("所属部门:"), a3}, {QStringLiteral("经办员工:"), a6}},
                {{QStringLiteral("制单人员:"), a7}, {QStringLiteral("备注:"), a9, nullptr, 3}}});
    headerLayout->addLayout(grid);

    // 数量 and 小计 get a footer sum; 商品价格 gets none, as adding up unit prices would mean nothing.
    setLineColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("商品类别"), QStringLiteral("商品类别"), 100),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("拆分后商品名称"), 220),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0.##"), 80,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("商品价格"), QStringLiteral("0.00##"), 90),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("数量"), QStringLiteral("商品价格")});

    DataSet *q = headerQuery();
    // Moving to another document changes no field, so fieldChanged can't be relied on; the product
    // and operator boxes are refreshed here.
    connect(q, &DataSet::afterScroll, this, [this] {
        showWholeProduct();
        showOperator();
    });
    // Reacts to the dataset and not to the widgets, so a product written by the lookup is handled
    // in the same way as a value typed into a bound box.
    connect(q, &DataSet::fieldChanged, this, [this, q](const QString &f) {
        if (f.compare(QStringLiteral("拆分商品"), Qt::CaseInsensitive) == 0) {
            // While adding or modifying, the chosen product brings its cost.
            if (m_fillCost && isEditing() && q->isEditing()) {
                // Three conditions guard the cost: the screen is adding or modifying, the dataset
                // is in edit state, and m_fillCost is still set. Without them, a mere change of
                // the field outside editing could overwrite a cost the user had entered.
                const int product = q->value(QStringLiteral("拆分商品")).toInt();
                // An exception must not leave a Qt signal handler. If the query fails, the cost
                // keeps its value and can be typed into a11; validate() refuses a cost of zero or
                // less.
                try {
                    // The product's current 平均价 is a starting value that stays editable. If this
                    // write raises fieldChanged again, that call lands in the second branch, which
                    // just redraws m2, so there is no loop.
                    q->setValue(QStringLiteral("成本价格"),
                                DM()->main().scalar(QStringLiteral("select 平均价 from 商品资料 where 商品编号=:a"),
                                                    {{QStringLiteral("a"), product}}));
                } catch (const std::exception &) {
                }
            }
            showWholeProduct();
        } else if (f.compare(QStringLiteral("拆分数量"), Qt::CaseInsensitive) == 0 ||
                   f.compare(QStringLiteral("成本价格"), Qt::CaseInsensitive) == 0) {
            // Keeps the amount in step while the user edits: with quantity 3, changing the cost
            // from 10 to 12.50 takes m2 from 30.00 to 37.50.
            m2->setText(formatNumber(splitValue(), QStringLiteral("￥,0.00")));
        }
    });
    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
}

ProductSplitScreen::~ProductSplitScreen() = default;

Money ProductSplitScreen::splitValue() const
{
    // An unopened or empty header counts as zero, so m2 can be refreshed at a time when no
    // document is loaded.
    const DataSet *q = headerQuery();
    if (!q->isOpen() || q->isEmpty())
        return Money();
    // The product is rounded, not its two factors. The box m2, the check in validate() and the
    // printout all use this one figure and therefore agree.
    return MainWindow::RoundMoney(Money::fromVariant(q->value(QStringLiteral("拆分数量"))) *
                                  Money::fromVariant(q->value(QStringLiteral("成本价格"))));
}

void ProductSplitScreen::showWholeProduct()
{
    // The base class fills the product boxes first; the amount is added here because it depends on
    // this document's own quantity and cost columns.
    WholeProductScreen::showWholeProduct();
    m2->setText(formatNumber(splitValue(), QStringLiteral("￥,0.00")));
}

bool ProductSplitScreen::validate()
{
    DataSet *h = headerQuery();
    const Money qty = Money::fromVariant(h->value(QStringLiteral("拆分数量")));
    const Money cost = Money::fromVariant(h->value(QStringLiteral("成本价格")));
    // Each entry holds a condition that means failure, its message and the control concerned.
    // toInt() gives 0 for null as well, so one test covers both a field that was never set and a
    // stored 0. Quantity and cost must both be above zero.
    if (!passRequired({{h->value(QStringLiteral("拆分仓库")).toInt() == 0, "请选择拆分商品所属仓库~！!", a1},
                       {isEmptyValue(h->value(QStringLiteral("拆分日期"))), "拆分日期不能为空,请重新输入!", a5},
                       {h->value(QStringLiteral("所属部门")).toInt() == 0, "所属部门不能为空,请重新输入!", a3},
                       {h->value(QStringLiteral("经办员工")).toInt() == 0, "经办人员不能为空,请重新输入!", a6},
                       {h->value(QStringLiteral("拆分商品")).toInt() == 0, "拆分商品不能为空,请重新选择或查询选取~!", SB1},
                       // Below zero the split would run backwards (parts out, whole in).
                       {qty.isZero() || qty.isNegative(), "请输入被拆分商品数量~!", a10},
                       {cost.isZero() || cost.isNegative(), "请输入被拆分商品成本价格~!", a11},
                       {lineQuery()->isEmpty(), "请录入主商品拆分后的明细商品数据，再提交保存!", E_tm}},
                      [this](const QString &t) { say(t); }))
        return false;
    if (!linesHaveQuantities())
        return false;
    // Brings the line totals up to date before linesTotal() is compared below.
    recomputeTotals();
    // A loss of value is a question and not a refusal. A whole worth 37.50 split into parts worth
    // 35.00 asks the user; parts worth 37.50 or more pass without a word.
    if (splitValue() > linesTotal() &&
        MainWindow::AskDeclined(QStringLiteral("拆分后的商品合共价值小于被拆分商品价值，请是否继续保存?")))
        return false;
    // Set as the last step, when everything has passed. From here on a change of 拆分商品 leaves the
    // checked cost alone, while a failed check returns earlier and leaves the flag as it was for
    // further editing.
    m_fillCost = false;
    return true;
}

QVector<StockMovement> ProductSplitScreen::movements(Db &main, const QString &no)
{
    const DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const int warehouse = h->value(QStringLiteral("拆分仓库")).toInt();
    const QVariant date = h->value(QStringLiteral("拆分日期"));
    QVector<StockMovement> out;
    // The whole product leaves stock: the quantity in is an empty Money and 拆分数量 is the quantity
    // out, valued at 成本价格. Splitting 2 pieces into two kinds of parts gives three movements, this
    // one with 2 out and then one for each line with its quantity in. All of them share the
    // document's number, warehouse and date.
    out.append({no, h->value(QStringLiteral("拆分商品")).toInt(), warehouse, date, Money(),
                Money::fromVariant(h->value(QStringLiteral("拆分数量"))), movement::splitOut(),
                Money::fromVariant(h->value(QStringLiteral("成本价格")))});
    // The column positions are looked up once, and the loop reads rows by index instead of
    // stepping through the dataset, which the line grid is showing.
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ci = l->fieldIndex(QStringLiteral("商品价格"));
    // The parts mirror the first movement, with the quantity in and nothing out. It comes from
    // lineMainQuantity and not straight from the line's 数量, and each part is valued at its own
    // 商品价格.
    for (int r = 0; r < l->recordCount(); ++r)
        out.append({no, l->valueAt(r, pi).toInt(), warehouse, date, lineMainQuantity(main, r), Money(), movement::splitIn(),
                    Money::fromVariant(l->valueAt(r, ci))});
    return out;
}

QPair<QString, QString> ProductSplitScreen::statusPanes(int lines, const Money &quantity) const
{
    return {QStringLiteral("【仓库商品拆分】【商品种类 】") + QString::number(lines),
            QStringLiteral("       【拆分商品明细总数量 】") + quantity.toPlainString()};
}

void ProductSplitScreen::PrintButtonClick()
{
    // Nothing is printed while the document is being edited, as the sheet would show values that
    // are not saved yet. An empty number means there is no document to print.
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    // Printing has a right of its own, apart from the three in makeSpec for adding, modifying and
    // deleting.
    if (!LoginDialog::HasRight(223))
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    // The header stores numbers for warehouse, department and employee, so their names are taken
    // from the combos, and the product's details from its boxes; those must be showing the current
    // document. 成本总金额 is the value of the whole and 拆分总金额 that of the parts, the same two figures
    // validate() compares. The names on the left are the keys under which the template receives
    // the values, so renaming one here calls for the same change in the template.
    Mainfrm()->printTemplate(
        QStringLiteral("产品拆分单"), {{lineQuery(), QStringLiteral("产品拆分明细")}},
        {{QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("商品拆分单")},
         {QStringLiteral("拆分仓库"), a1->currentText()},
         {QStringLiteral("拆分日期"), a5->text()},
         {QStringLiteral("所属部门"), a3->currentText()},
         {QStringLiteral("经办人员"), a6->currentText()},
         {QStringLiteral("拆分单号"), currentNumber()},
         {QStringLiteral("单据流水号"), h->value(QStringLiteral("流水号")).toString()},
         {QStringLiteral("业务备注"), h->value(QStringLiteral("备注")).toString()},
         {QStringLiteral("制单人员"), a7->text()},
         {QStringLiteral("商品类别"), s1->text()},
         {QStringLiteral("拆分商品"), a2->text()},
         {QStringLiteral("商品单位"), s6->text()},
         {QStringLiteral("拆分数量"), Money::fromVariant(h->value(QStringLiteral("拆分数量"))).toPlainString()},
         {QStringLiteral("成本价格"), Money::fromVariant(h->value(QStringLiteral("成本价格"))).toPlainString()},
         {QStringLiteral("成本总金额"), splitValue().toPlainString()},
         {QStringLiteral("拆分总金额"), linesTotal().toPlainString()}},
        DesignBox->isChecked());
}

}  // namespace tavk

#include "moc_product_split_screen.cpp"
