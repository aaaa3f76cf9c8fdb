/*
 * Edits a document that uses up component lines from a warehouse and brings one finished product
 * into the same warehouse. makeSpec and the column names given to the base class describe the
 * tables; the constructor builds the boxes and ties the header and line datasets to the cost
 * calculation. While m_fillCost is set, followCost keeps the unit cost equal to the lines' total
 * divided by the quantity. validate checks the document and ends that following, and movements
 * turns lines and header into stock movements.
 */
#include "production/assembly_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

// Static because the constructor passes its result to the base class before this object exists.
// Designated initializers must keep the order in which DocumentSpec declares its members, so a new
// entry goes in its declared place, not at the end.
DocumentSpec AssemblyScreen::makeSpec()
{
    return {
        .formClass = formName<AssemblyScreen>(),
        .screenName = QStringLiteral("产品组合装配管理"),
        .headerTable = QStringLiteral("产品组装主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("V"),
        .lineTable = QStringLiteral("产品组装明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 219,
        .rightModify = 220,
        .rightDelete = 221,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("产品组装单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增产品装配单?-%1"),
                  .confirmModify = QStringLiteral("是否修改产品组装单?-单号: %1"),
                  .logAdd = QStringLiteral("新增产品组装单-%1"),
                  .logModify = QStringLiteral("修改产品组装单-%1"),
                  .logDelete = QStringLiteral("删除产品组装单-%1"),
                  .savedAdd = QStringLiteral("%1 产品组装单新增成功!"),
                  .savedModify = QStringLiteral("%1 产品组装单修改成功!")},
        // The lookup (kind 46) writes the assembled product into Q1.
        .names = {.header = QStringLiteral("Q1"),
                  .lines = QStringLiteral("q2"),
                  .searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// The second and third arguments tell the base class which header columns hold the product,
// quantity, warehouse, date and amount. In the body the boxes come first, because
// setWholeProductBoxes and layOutForm take their pointers; the signals are connected last, when
// the boxes their handlers fill exist.
AssemblyScreen::AssemblyScreen(QWidget *parent)
    : WholeProductScreen(makeSpec(),
                         {.quantityRefusal = QStringLiteral("请输入产品数量!"),
                          .duplicateRefusal = QStringLiteral("产品组装明细表中已有本商品，请更改数量!"),
                          .quickNewProductCode = 14,
                          .serialRight = 19,
                          .serialColumn = QStringLiteral("销售单号")},
                         {.productColumn = QStringLiteral("组装商品"),
                          .quantityColumn = QStringLiteral("组装数量"),
                          .warehouseColumn = QStringLiteral("组装仓库"),
                          .dateColumn = QStringLiteral("组装日期"),
                          .amountColumn = QStringLiteral("组装金额"),
                          .lookupKind = 46,
                          .chooseFirst = QStringLiteral("请先选择准备装配的商品和输入装配数量~!"),
                          .stockMask = QStringLiteral("0")},
                         parent)
{
    setWindowTitle(QStringLiteral("产品组合装配"));
    SearchBox->setPlaceholderText(QStringLiteral("单号或仓库名称"));
    // Without a data module the three combos are still created, with a null query as their list.
    DataModule *dm = DM();
    QWidget *h = headerArea;
    a1 = lookupCombo("a1", QStringLiteral("组装仓库"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    a3 = lookupCombo("a3", QStringLiteral("所属部门"), dm ? dm->Q_Department : nullptr, QStringLiteral("编号"),
                     QStringLiteral("部门名称"), [](int all) { DM()->FilterDepartments(all); });
    a5 = lookupCombo("a5", QStringLiteral("经办员工"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    // Boxes made with namedReadOnly get no field name, unlike those from boundLine, so code has to
    // fill them. The header stores the product's number in 组装商品, while this box shows its name.
    a4 = namedReadOnly(h, "a4");
    a4->setPlaceholderText(QStringLiteral("点击右边按钮选择装配商品"));
    SB1 = named<QPushButton>(h, "SB1", QStringLiteral("..."));
    SB1->setMaximumWidth(28);
    a6 = boundLine("a6", QStringLiteral("单号"), true);
    a7 = boundDate("a7", QStringLiteral("组装日期"));
    a8 = boundLine("a8", QStringLiteral("流水号"), true);
    a9 = namedReadOnly(h, "a9");
    a2 = boundLine("a2", QStringLiteral("备注"));
    a10 = boundLine("a10", QStringLiteral("组装数量"));
    s3 = boundLine("s3", QStringLiteral("成本价格"));
    s1 = namedReadOnly(h, "s1");
    s2 = namedReadOnly(h, "s2");
    s4 = namedReadOnly(h, "s4");
    s5 = namedReadOnly(h, "s5");
    s6 = namedReadOnly(h, "s6");
    b10 = named<QPushButton>(this, "b10", QStringLiteral("序列号录入"));
    // Gives the base class each box by its role. The cost box s3 and the quantity box a10 are
    // absent, since they are bound directly to their header fields.
    setWholeProductBoxes({.name = a4,
                          .category = s1,
                          .spec = s2,
                          .stock = s4,
                          .origin = s5,
                          .unit = s6,
                          .operatorBox = a9,
                          .remark = a2,
                          .department = a3,
                          .lookup = SB1});

    auto *banner = new QLabel(QStringLiteral("产品组合装配是将库存中已有的几种产品组合装配成为其它某种产品"), h);
    banner->setStyleSheet(QStringLiteral("color: #1f4e9c; font-weight: bold;"));
    headerLayout->addWidget(banner);
    auto *grid = new QGridLayout;
    // Each inner list is one row of the form, and each entry a caption with its box and, where
    // given, a button beside it. m1 is a box of the base class.
    layOutForm(grid, h,
               {{{QStringLiteral("装配单号:"), a6}, {QStringLiteral("流 水 号:"), a8}, {QStringLiteral("装配日期:"), a7},
                 {QStringLiteral("装配仓库:"), a1}},
                {{QStringLiteral("装配商品:"), a4, SB1}, {QStringLiteral("商品类别:"), s1}, {QStringLiteral("规格:"), s2},
                 {QStringLiteral("单位:"), s6}},
                {{QStringLiteral("产地:"), s5}, {QStringLiteral("现有库存:"), s4}, {QStringLiteral("装配数量:"), a10},
                 {QStringLiteral("成本价格:"), s3}},
                {{QStringLiteral("装配后总金额:"), m1}, {QStringLiteral("所属部门:"), a3},
                 {QStringLiteral("经办人员:"), a5}, {QStringLiteral("制单人员:"), a9}},
                {{QStringLiteral("备 注(M):"), a2, nullptr, 4}}});
    headerLayout->addLayout(grid);
    addBarButton(b10, true);

    // The first name of a column is the field and the second its caption, so 品名 appears as
    // 需要使用的商品名称. 数量 and 小计 carry a sum in the footer; a sum of prices would mean nothing.
    setLineColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("商品类别"), QStringLiteral("商品类别"), 100),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("需要使用的商品名称"), 220),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0.##"), 80,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("商品价格"), QStringLiteral("0.00##"), 90),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("数量"), QStringLiteral("商品价格")});

    DataSet *q = headerQuery();
    // The product and operator boxes are not bound to a field, so they are refreshed each time the
    // header moves to another document.
    connect(q, &DataSet::afterScroll, this, [this] {
        showWholeProduct();
        showOperator();
    });
    // Only the product and the quantity matter here, compared without regard to case. Writing 成本价格
    // from this handler matches neither branch, so it does not start the handler's work again.
    connect(q, &DataSet::fieldChanged, this, [this, q](const QString &f) {
        if (f.compare(QStringLiteral("组装商品"), Qt::CaseInsensitive) == 0) {
            // While the cost follows, the chosen product brings its average cost.
            if (m_fillCost && isEditing() && q->isEditing()) {
                try {
                    // The average cost is only a first value: the next change of a line or of the
                    // quantity lets followCost replace it once the lines have a total.
                    const DbRows r = DM()->main().select(QStringLiteral("select 平均价 from 商品资料 where 商品编号=:a"),
                                                         {{QStringLiteral("a"), q->value(QStringLiteral("组装商品")).toInt()}});
                    // A product without a row leaves the cost as it was.
                    if (!r.isEmpty())
                        q->setValue(QStringLiteral("成本价格"), r.value(0, QStringLiteral("平均价")));
                } catch (const std::exception &) {
                }
            }
            showWholeProduct();
        } else if (f.compare(QStringLiteral("组装数量"), Qt::CaseInsensitive) == 0) {
            // The quantity is the divisor of the unit cost.
            followCost();
        }
    });
    // A posted or deleted line changes the total that the unit cost is made from.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete})
        connect(lineQuery(), sig, this, [this] { followCost(); });
    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(b10, &QPushButton::clicked, this, [this] { serialClick(); });
    connect(lineGrid->view(), &QAbstractItemView::doubleClicked, this, [this] { serialClick(); });
}

AssemblyScreen::~AssemblyScreen() = default;

// Recomputes the unit cost from the lines and writes it to the header. A cost typed by hand lasts
// until the next change of a line or of the quantity, because this method compares only with its
// own result. It does nothing outside an edit, or once validate has cleared m_fillCost.
void AssemblyScreen::followCost()
{
    DataSet *q = headerQuery();
    if (!m_fillCost || !isEditing() || !q->isOpen() || q->isEmpty())
        return;
    // Has to come before linesTotal is read, so that the division uses the lines as they now
    // stand.
    recomputeTotals();
    const Money qty = Money::fromVariant(q->value(QStringLiteral("组装数量")));
    // A zero total keeps the cost already there, such as the product's average, and a quantity of
    // zero cannot be a divisor.
    if (linesTotal().isZero() || qty <= Money())
        return;
    // Four decimals: a total of 100 over a quantity of 3 gives 33.3333, so unit cost times
    // quantity can differ slightly from the lines' total.
    const Money unit = (linesTotal() / qty).rounded(4);
    // An unchanged cost is not written, which spares the header a needless edit and change signal.
    if (Money::fromVariant(q->value(QStringLiteral("成本价格"))) != unit) {
        // A line's post can lead here while the header dataset itself is not in its edit state.
        if (!q->isEditing())
            q->edit();
        q->setValue(QStringLiteral("成本价格"), unit.toVariant());
    }
}

// Checks the header fields, then the line quantities, then that the product is not one of its own
// parts. Any refusal returns before m_fillCost is cleared, so the cost goes on following the lines
// while the user corrects the document.
bool AssemblyScreen::validate()
{
    DataSet *h = headerQuery();
    const Money qty = Money::fromVariant(h->value(QStringLiteral("组装数量")));
    const Money cost = Money::fromVariant(h->value(QStringLiteral("成本价格")));
    // Each entry holds the condition that refuses, its message and the box it concerns. toInt()
    // gives 0 for a null as well as for a stored 0, so both count as not chosen.
    if (!passRequired({{h->value(QStringLiteral("组装仓库")).toInt() == 0, "请选择组装商品所属仓库~！!", a1},
                       {isEmptyValue(h->value(QStringLiteral("组装日期"))), "组装日期不能为空,请重新输入!", a7},
                       {h->value(QStringLiteral("所属部门")).toInt() == 0, "所属部门不能为空,请重新输入!", a3},
                       {h->value(QStringLiteral("经办员工")).toInt() == 0, "经办人员不能为空,请重新输入!", a5},
                       {h->value(QStringLiteral("组装商品")).toInt() == 0, "组装商品不能为空,请重新选择或查询选取~!", SB1},
                       // Below zero the assembly would run backwards (product out, parts in).
                       {qty <= Money(), "请输入被组合装配的商品数量~!", a10},
                       {cost <= Money(), "请输入组装商品成本价格~!", s3},
                       {lineQuery()->isEmpty(), "请录入组装商品所需要的明细商品数据，再提交保存!", E_tm}},
                      [this](const QString &t) { say(t); }))
        return false;
    if (!linesHaveQuantities())
        return false;
    // A product made of itself would take and give the same stock.
    const int product = h->value(QStringLiteral("组装商品")).toInt();
    DataSet *l = lineQuery();
    const int pi = l->fieldIndex(QStringLiteral("商品编号"));
    // Rows are read by index, which leaves the current line where the user had it.
    for (int r = 0; r < l->recordCount(); ++r)
        if (l->valueAt(r, pi).toInt() == product) {
            say(QStringLiteral("装配商品不能作为自己的组件,请重新选择!"));
            return false;
        }
    // From here on the cost is fixed: line changes made during the save no longer reach the header
    // through followCost.
    m_fillCost = false;
    return true;
}

// Returns one outgoing movement per line and then one incoming movement for the product, all with
// the header's warehouse and date. Two component lines thus give three movements. Nothing is
// written here; main only serves lineMainQuantity.
QVector<StockMovement> AssemblyScreen::movements(Db &main, const QString &no)
{
    const DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const int warehouse = h->value(QStringLiteral("组装仓库")).toInt();
    const QVariant date = h->value(QStringLiteral("组装日期"));
    QVector<StockMovement> out;
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ci = l->fieldIndex(QStringLiteral("商品价格"));
    // The fifth value is the quantity in and the sixth the quantity out, so a part leaves the
    // fifth at zero. Its quantity comes from lineMainQuantity, not from the line's 数量 directly,
    // and its price is the line's own.
    for (int r = 0; r < l->recordCount(); ++r)
        out.append({no, l->valueAt(r, pi).toInt(), warehouse, date, Money(), lineMainQuantity(main, r),
                    movement::assemblyOut(), Money::fromVariant(l->valueAt(r, ci))});
    // The product is the reverse: quantity in, nothing out, valued at the unit cost in the header.
    // That quantity is used as entered.
    out.append({no, h->value(QStringLiteral("组装商品")).toInt(), warehouse, date,
                Money::fromVariant(h->value(QStringLiteral("组装数量"))), Money(), movement::assemblyIn(),
                Money::fromVariant(h->value(QStringLiteral("成本价格")))});
    return out;
}

// Only labels the figures it is given; the counting and adding are done by the caller.
QPair<QString, QString> AssemblyScreen::statusPanes(int lines, const Money &quantity) const
{
    return {QStringLiteral("【仓库商品组装】【商品种类 】") + QString::number(lines),
            QStringLiteral("       【组合商品明细总数量 】") + quantity.toPlainString()};
}

// Leaves without a message during an edit, without a document number or without a main window. The
// user's right is asked for only after that, when there is something to print.
void AssemblyScreen::PrintButtonClick()
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(222))
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    // Combos give their shown text because the header holds only numbers for warehouse, department
    // and employee. Mind the two cost entries: 成本金额 is the unit cost from 成本价格, and 成本总金额 is the
    // total of the lines.
    Mainfrm()->printTemplate(
        QStringLiteral("产品组装单"), {{lineQuery(), QStringLiteral("产品组装明细")}},
        {{QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("商品装配单")},
         {QStringLiteral("装配仓库"), a1->currentText()},
         {QStringLiteral("装配日期"), a7->text()},
         {QStringLiteral("所属部门"), a3->currentText()},
         {QStringLiteral("经办人员"), a5->currentText()},
         {QStringLiteral("装配单号"), currentNumber()},
         {QStringLiteral("单据流水号"), h->value(QStringLiteral("流水号")).toString()},
         {QStringLiteral("业务备注"), h->value(QStringLiteral("备注")).toString()},
         {QStringLiteral("制单人员"), a9->text()},
         {QStringLiteral("商品类别"), s1->text()},
         {QStringLiteral("装配商品"), a4->text()},
         {QStringLiteral("商品单位"), s6->text()},
         {QStringLiteral("装配数量"), Money::fromVariant(h->value(QStringLiteral("组装数量"))).toPlainString()},
         {QStringLiteral("成本金额"), Money::fromVariant(h->value(QStringLiteral("成本价格"))).toPlainString()},
         {QStringLiteral("成本总金额"), linesTotal().toPlainString()}},
        DesignBox->isChecked());
}

}  // namespace tavk

#include "moc_assembly_screen.cpp"
