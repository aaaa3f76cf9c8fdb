/*
 * Runs the two documents that move materials between a warehouse and a department, as one shared
 * class and two thin subclasses that supply the tables, texts and rules. The constructor binds the
 * header widgets to fields whose names depend on the kind. Before a change, allowChange remembers
 * the department and products the stored document names; validate, computeTotals and movements
 * serve the save, and writeSideRecords then compares returned with taken quantities on the rows
 * just written. Deleting ends in the same comparison. The remembered sets link these steps, so
 * allowChange has to come before the writing.
 */
#include "production/material_move_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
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

namespace {

// Both specs use these object names, so a name changed here changes on the requisition and the
// return screen together.
DocumentSpec::Names materialMoveNames()
{
    return {.header = QStringLiteral("q1"),
            .lines = QStringLiteral("q2"),
            .searchBox = QStringLiteral("f1"),
            .designBox = QStringLiteral("c2"),
            .auditStamp = QStringLiteral("skpic"),
            .lineGrid = QStringLiteral("G1"),
            .entryPanel = QStringLiteral("P_1")};
}

// The main-unit quantities of one product in the saved lines of the
// department's documents of one kind.
Money materialLinesSum(Db &main, const char *header, const char *lines, const char *departmentColumn, int department,
                       int product)
{
    // Table and column names cannot be bound as parameters, so arg puts them into the text; they
    // come from the literals in materialTaken, while department and product are bound. The left
    // join keeps a line whose unit has no row in 商品价格, which an inner join would drop from the
    // sum.
    const DbRows r = main.select(QStringLiteral("select d.数量 as 数量,u.比例 as 比例 from %1 d join %2 h on h.单号=d.单号 "
                                                "left join 商品价格 u on u.编号=d.单位编号 "
                                                "where h.%3=:a and d.商品编号=:b")
                                     .arg(QString::fromUtf8(lines), QString::fromUtf8(header),
                                          QString::fromUtf8(departmentColumn)),
                                 {{QStringLiteral("a"), department}, {QStringLiteral("b"), product}});
    Money sum;
    for (int i = 0; i < r.size(); ++i) {
        const Money ratio = Money::fromVariant(r.value(i, QStringLiteral("比例")));
        const Money qty = Money::fromVariant(r.value(i, QStringLiteral("数量")));
        // A ratio of zero or less leaves the quantity unconverted, just as 1 does, so a line
        // without a usable ratio still counts. Lines of 3 with ratio 12 and 5 with ratio 0 add up
        // to 3 * 12 + 5 = 41.
        sum += ratio <= Money() || ratio == Money(1) ? qty : qty * ratio;
    }
    return sum;
}

}  // namespace

// The two sums fill taken and returned in that order; swapping them would turn the test in
// refuseExcessReturns around. They cover all dates and warehouses and are read from stored rows
// through the caller's connection, so during a save they include what that connection has already
// written.
MaterialTaken materialTaken(Db &main, int department, int product)
{
    return {materialLinesSum(main, "仓库领料主表", "仓库领料明细", "领料部门", department, product),
            materialLinesSum(main, "仓库退料主表", "仓库退料明细", "退料部门", department, product)};
}

// Static, because the constructor passes the result to its base before the object itself is built.
// The three rights here are followed by 70, which PrintButtonClick tests for printing, so the four
// numbers belong together.
DocumentSpec RequisitionScreen::makeSpec()
{
    return {
        .formClass = formName<RequisitionScreen>(),
        .screenName = QStringLiteral("领料业务管理"),
        .headerTable = QStringLiteral("仓库领料主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("E"),
        .lineTable = QStringLiteral("仓库领料明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 67,
        .rightModify = 68,
        .rightDelete = 69,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("仓库领料单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增领料单!"),
                  .confirmModify = QStringLiteral("是否修改领料单?-单号: %1"),
                  .logAdd = QStringLiteral("新增领料单-%1"),
                  .logModify = QStringLiteral("修改领料单-%1"),
                  .logDelete = QStringLiteral("删除领料单-%1"),
                  .savedAdd = QStringLiteral("%1 领料单新增成功!"),
                  .savedModify = QStringLiteral("%1 修改领料单成功!")},
        .names = materialMoveNames(),
    };
}

// The counterpart for returns, with its own tables, number prefix and rights; printing is tested
// with 76, the number after these three. Texts without %1 have no place for the document number,
// so only the log texts show it here.
DocumentSpec MaterialReturnScreen::makeSpec()
{
    return {
        .formClass = formName<MaterialReturnScreen>(),
        .screenName = QStringLiteral("退料业务管理"),
        .headerTable = QStringLiteral("仓库退料主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("Y"),
        .lineTable = QStringLiteral("仓库退料明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 73,
        .rightModify = 74,
        .rightDelete = 75,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("仓库退料单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增退料单!"),
                  .confirmModify = QStringLiteral("是否修改退料单?"),
                  .logAdd = QStringLiteral("新增退料单-%1"),
                  .logModify = QStringLiteral("修改退料单-%1"),
                  .logDelete = QStringLiteral("删除退料单-%1"),
                  .savedAdd = QStringLiteral("退料单新增成功!"),
                  .savedModify = QStringLiteral("退料单修改成功!")},
        .names = materialMoveNames(),
    };
}

// Kind and spec have to agree. The kind makes column choose the 领料 fields and the spec names the
// table that holds them, so a mixed pair would look for the fields of one table in the other.
RequisitionScreen::RequisitionScreen(QWidget *parent)
    : MaterialMoveScreen(Kind::Requisition, makeSpec(),
                         {.quantityRefusal = QStringLiteral("请输入领料商品数量!"),
                          .priceCaption = QStringLiteral("成本价"),
                          .zeroQuantityAllowed = false,
                          .quickNewProductCode = 9,
                          .unitChoice = true},
                         parent)
{
    setWindowTitle(QStringLiteral("领料业务"));
}

MaterialReturnScreen::MaterialReturnScreen(QWidget *parent)
    : MaterialMoveScreen(Kind::Return, makeSpec(),
                         {.quantityRefusal = QStringLiteral("请输入退料商品数量!"),
                          .priceCaption = QStringLiteral("成本价"),
                          .zeroQuantityAllowed = false,
                          .quickNewProductCode = 10,
                          .unitChoice = true},
                         parent)
{
    setWindowTitle(QStringLiteral("退料业务"));
}

// m_kind is set only after the base constructor has finished, so column gives a valid answer from
// this body on and not earlier. The virtual methods that use it are out of reach of the base
// constructor anyway, since C++ does not dispatch to a derived class at that point.
MaterialMoveScreen::MaterialMoveScreen(Kind kind, const DocumentSpec &spec, const StockEntryRules &rules,
                                       QWidget *parent)
    : StockDocumentScreen(spec, rules, parent), m_kind(kind)
{
    const bool req = kind == Kind::Requisition;
    SearchBox->setPlaceholderText(QStringLiteral("单号或仓库名称"));
    E_tm->setPlaceholderText(QStringLiteral("商品名、助记码或条形码(上下键:移动光标行)"));
    // The data module may be absent, and the combos are then built with no list behind them. The
    // filter lambdas ask for DM() again when they run instead of keeping this pointer.
    DataModule *dm = DM();
    QWidget *h = headerArea;
    a1 = lookupCombo("a1", column("领料仓", "退料仓"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    a2 = lookupCombo("a2", column("领料部门", "退料部门"), dm ? dm->Q_Department : nullptr, QStringLiteral("编号"),
                     QStringLiteral("部门名称"), [](int all) { DM()->FilterDepartments(all); });
    // a4 and a8 draw on the same Q_Employee data set, so whatever one of them changes on it is
    // also met by the other.
    a4 = lookupCombo("a4", column("领料人", "退料人"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    a8 = lookupCombo("a8", QStringLiteral("经手人"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    a3 = boundLine("a3", QStringLiteral("备注"));
    a6 = boundLine("a6", QStringLiteral("单号"), true);
    a7 = boundDate("a7", QStringLiteral("业务日期"));
    a9 = boundLine("a9", QStringLiteral("制单人"), true);
    lsh = boundLine("lsh", QStringLiteral("流水号"), true);
    SB1 = named<QPushButton>(h, "SB1", QStringLiteral("..."));
    SB2 = named<QPushButton>(h, "SB2", QStringLiteral("..."));
    for (QPushButton *b : {SB1, SB2})
        b->setMaximumWidth(28);
    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(SB2, &QPushButton::clicked, this, [this] { SB2Click(); });

    auto *grid = new QGridLayout;
    const QString word = req ? QStringLiteral("领料") : QStringLiteral("退料");
    layOutForm(grid, h,
               {{{word + QStringLiteral("单号:"), a6}, {QStringLiteral("流 水 号:"), lsh},
                 {word + QStringLiteral("日期:"), a7}},
                {{word + QStringLiteral("仓库:"), a1}, {word + QStringLiteral("部门:"), a2},
                 {word + QStringLiteral("员工:"), a4, SB1}},
                {{QStringLiteral("仓管人员:"), a8, SB2}, {QStringLiteral("制 单 人:"), a9},
                 {req ? QStringLiteral("领料总金额:") : QStringLiteral("本单商品价值:"), m1}},
                {{QStringLiteral("备 注(M):"), a3, nullptr, 3}}});
    headerLayout->addLayout(grid);

    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70), GridColumn::text(QStringLiteral("品名"), 200),
                    GridColumn::text(QStringLiteral("类别"), 100),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.00##"))});
    // The field 商品价格 appears under the heading 成本价, the caption the rules also give for the price.
    // The heading can change freely, but movements finds the field by its name.
    setLineColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("商品类别"), QStringLiteral("商品类别"), 100),
                    GridColumn::text(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 220),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0.##"), 80,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("成本价"), QStringLiteral("0.00"), 90),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("数量")});
}

// For header fields that are named differently in the two tables. Fields with one name in both,
// such as 业务日期 and 经手人, are addressed directly. The arguments must be UTF-8 literals, given in the
// order requisition, return.
QString MaterialMoveScreen::column(const char *requisition, const char *ret) const
{
    return QString::fromUtf8(m_kind == Kind::Requisition ? requisition : ret);
}

QString MaterialMoveScreen::searchWarehouseColumn() const { return column("领料仓", "退料仓"); }

// Leaves the department and both people unset on purpose of the later check: validate refuses the
// document until they are chosen. The amount starts at 0 and is settled by computeTotals.
void MaterialMoveScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("业务日期"), s.gToday);
    h.setValue(QStringLiteral("制单人"), s.gOperatorName);
    h.setValue(column("领料仓", "退料仓"), s.gDefaultWarehouseId);
    h.setValue(column("领料金额", "退料金额"), 0);
    // Sets left by allowChange from an earlier document would make writeSideRecords check
    // departments and products that this new requisition does not touch.
    m_oldDepartments.clear();
    m_oldProducts.clear();
    clearEntry();
    E_tm->setFocus();
}

// Reads the header fields instead of the combo texts, so what is tested is the stored number. A
// null field converts to 0 and so counts as not chosen.
bool MaterialMoveScreen::validate()
{
    DataSet *h = headerQuery();
    const bool req = m_kind == Kind::Requisition;
    const int employee = h->value(column("领料人", "退料人")).toInt();
    const int keeper = h->value(QStringLiteral("经手人")).toInt();
    // Two people who are both unset are equal as well, 0 and 0, so the tests for a missing keeper
    // and a missing employee are listed ahead of the one for the same person. That one points at
    // a4, the employee.
    if (!passRequired(
            {{h->value(column("领料仓", "退料仓")).toInt() == 0,
              req ? "领料仓库不能为空,请重新输入!" : "退料仓库不能为空,请重新输入!", a1},
             {h->value(column("领料部门", "退料部门")).toInt() == 0,
              req ? "领料部门不能为空,请重新输入!" : "退料部门不能为空,请重新输入!", a2},
             {keeper == 0, "仓管人员不能为空,请重新输入!", a8},
             {employee == 0, req ? "领料员工不能为空,请重新输入!" : "退料员工不能为空,请重新输入!", a4},
             {employee == keeper,
              req ? "领料员工和仓管人员不能是同一个人,请重新输入!" : "退料员工和仓管人员不能是同一个人,请重新输入!", a4},
             {lineQuery()->isEmpty(), req ? "请输入领料明细数据!" : "请输入退料明细数据!", E_tm}},
            [this](const QString &t) { say(t); }))
        return false;
    // The quantities are looked at last, when the list above has established that there is at
    // least one line.
    return linesHaveQuantities();
}

// The line set is not needed here; only the amount field differs by kind. Who::Name goes with 制单人
// because that field holds the operator's name, as fillDefaults writes it, and not a number.
void MaterialMoveScreen::computeTotals(DataSet &h, DataSet &) { finishTotals(h, column("领料金额", "退料金额"), QStringLiteral("制单人"), Who::Name); }

// Builds one stock movement for each line, all with the header's warehouse and date. Lines with
// the same product are not merged, so each keeps its own price.
QVector<StockMovement> MaterialMoveScreen::movements(Db &main, const QString &no)
{
    const DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const bool req = m_kind == Kind::Requisition;
    const int warehouse = h->value(column("领料仓", "退料仓")).toInt();
    const QVariant date = h->value(QStringLiteral("业务日期"));
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ci = l->fieldIndex(QStringLiteral("商品价格"));
    QVector<StockMovement> out;
    for (int r = 0; r < l->recordCount(); ++r) {
        // The quantity goes into one of two neighbouring places, first in, then out, and the other
        // gets zero. A quantity of 24 becomes 0 in and 24 out for a requisition, and 24 in and 0
        // out for a return. Exchanging the two would reverse the stock.
        const Money qty = lineMainQuantity(main, r);
        out.append({no, l->valueAt(r, pi).toInt(), warehouse, date, req ? Money() : qty, req ? qty : Money(),
                    req ? movement::requisition() : movement::materialReturn(),
                    Money::fromVariant(l->valueAt(r, ci))});
    }
    return out;
}

// Runs alike for a change and a deletion, as the flag is ignored. The products are read from the
// stored lines and not from lineQuery, because a line removed during editing would be missing
// there, and it is just such a line that lowers what was taken.
bool MaterialMoveScreen::allowChange(bool)
{
    // What the saved document names, for the check after the change.
    m_oldDepartments.clear();
    m_oldProducts.clear();
    try {
        Db &main = DM()->main();
        m_oldDepartments.insert(headerQuery()->value(column("领料部门", "退料部门")).toInt());
        const DbRows r = main.select(QStringLiteral("select distinct 商品编号 from ") + spec().lineTable +
                                         QStringLiteral(" where 单号=:a"),
                                     {{QStringLiteral("a"), currentNumber()}});
        for (int i = 0; i < r.size(); ++i)
            m_oldProducts.insert(r.value(i, QStringLiteral("商品编号")).toInt());
    } catch (const std::exception &e) {
        // The change is refused when the reading fails, since an incomplete set would let the
        // later check pass over a department or product.
        say(errorMessage(e));
        return false;
    }
    return true;
}

// Tests every department with every product. Moving a requisition from department 3 with product 7
// to department 4 with product 9 checks 3/7, 3/9, 4/7 and 4/9; a pair without any lines compares 0
// with 0 and passes.
void MaterialMoveScreen::refuseExcessReturns(Db &main, const QSet<int> &departments, const QSet<int> &products)
{
    for (int department : departments) {
        for (int product : products) {
            const MaterialTaken t = materialTaken(main, department, product);
            // Equal is allowed, so a department may bring back everything. If it took 10 and
            // returned 8, cutting the requisition to 8 passes, while cutting it to 5 gives 8 > 5
            // and is refused.
            if (t.returned <= t.taken)
                continue;
            // The name is fetched only once an excess is found, so an ordinary save does not pay
            // for it. A product without a name is shown by its number.
            const QString name = main.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"),
                                             {{QStringLiteral("a"), product}})
                                     .toString();
            refuseChange(QStringLiteral("“%1”的退料数量不能超过领料数量：本部门共领料 %2，退料将为 %3，操作取消!")
                             .arg(name.isEmpty() ? QString::number(product) : name, t.taken.toPlainString(),
                                  t.returned.toPlainString()));
        }
    }
}

// Checks the sums after the save has written its rows. The check works on totals from the
// database, so running it earlier would judge the old figures.
void MaterialMoveScreen::writeSideRecords(Db &main, const QString &no)
{
    StockDocumentScreen::writeSideRecords(main, no);
    // The lines and header are written: the saved figures now include
    // this document as it will stand.
    QSet<int> departments = m_kind == Kind::Requisition ? m_oldDepartments : QSet<int>();
    departments.insert(headerQuery()->value(column("领料部门", "退料部门")).toInt());
    QSet<int> products = m_kind == Kind::Requisition ? m_oldProducts : QSet<int>();
    DataSet *l = lineQuery();
    const int pi = l->fieldIndex(QStringLiteral("商品编号"));
    for (int r = 0; r < l->recordCount(); ++r)
        products.insert(l->valueAt(r, pi).toInt());
    refuseExcessReturns(main, departments, products);
}

// Deleting a requisition lowers what was taken, so it is checked against the sets allowChange
// collected. The table is written out because only requisitions get as far as the delete. The sums
// join lines to headers, so removing the lines is enough to take the document out of them, whether
// or not its header still exists.
void MaterialMoveScreen::deleteSideRecords(Db &main, const QString &no)
{
    if (m_kind != Kind::Requisition)
        return;  // a return brings back less, never more
    // The lines go first, so the check sees the requisitions without it.
    main.exec(QStringLiteral("delete from 仓库领料明细 where 单号=:a"), {{QStringLiteral("a"), no}});
    refuseExcessReturns(main, m_oldDepartments, m_oldProducts);
}

QPair<QString, QString> MaterialMoveScreen::statusPanes(int lines, const Money &quantity) const
{
    if (m_kind == Kind::Requisition)
        return {QStringLiteral("【仓库领料 】【领料商品种类 】") + QString::number(lines),
                QStringLiteral("       【领料商品总数量 】") + quantity.toPlainString()};
    return {QStringLiteral("【仓库退料】【退料种类 】") + QString::number(lines),
            QStringLiteral("【退料总件数 】") + quantity.toPlainString()};
}

// Prints only a stored document: while editing, the widgets may show values that have not been
// saved.
void MaterialMoveScreen::PrintButtonClick()
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    const bool req = m_kind == Kind::Requisition;
    if (!LoginDialog::HasRight(req ? 70 : 76))
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    const QString word = req ? QStringLiteral("领料") : QStringLiteral("退料");
    // The value names are put together from the kind's word, for example 领料 and 仓库 to 领料仓库, and
    // the templates have to use exactly these names. The combos supply the displayed names,
    // because the header fields hold only numbers.
    Mainfrm()->printTemplate(req ? QStringLiteral("仓库领料单") : QStringLiteral("仓库退料单"),
                             {{lineQuery(), word + QStringLiteral("明细")}},
                             {{word + QStringLiteral("仓库"), a1->currentText()},
                              {word + QStringLiteral("部门"), a2->currentText()},
                              {QStringLiteral("仓管人员"), a8->currentText()},
                              {word + QStringLiteral("员工"), a4->currentText()},
                              {word + QStringLiteral("单号"), currentNumber()},
                              {word + QStringLiteral("日期"), a7->text()},
                              {word + QStringLiteral("备注"), h->value(QStringLiteral("备注")).toString()},
                              {word + QStringLiteral("金额"), linesTotal().toPlainString()},
                              {QStringLiteral("单据标题"), s.gCompanyName + word + QStringLiteral("单")}},
                             DesignBox->isChecked());
}

// The lookups write 领料人/退料人 and 经手人 of the header being edited.
void MaterialMoveScreen::SB1Click()
{
    // The lookup writes into the header, which must therefore be in editing.
    if (!isEditing())
        return;
    // The target lives on the stack and ends with this method, so it serves only for the duration
    // of the ShowLookup call.
    FormLookupTarget t(this);
    // The lookup numbers do not run in parallel: the employee is 18 and the keeper 19 for
    // requisitions, but 26 and 25 for returns.
    ShowLookup(m_kind == Kind::Requisition ? 18 : 26, t);
}

void MaterialMoveScreen::SB2Click()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(m_kind == Kind::Requisition ? 19 : 25, t);
}

}  // namespace tavk

#include "moc_material_move_screen.cpp"
