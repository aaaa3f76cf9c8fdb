/*
 * Records stock moved between two warehouses as a document with a header and lines, supplying the
 * parts in which a transfer differs from the shared StockDocumentScreen. makeSpec() hands the base
 * class the tables, rights, texts and control names, and the constructor then builds the header
 * boxes and grid columns. The overrides read the header and line datasets kept by the base:
 * validate() checks them, computeTotals() fills in the amount, and movements() turns the lines
 * into paired stock bookings. Searching and printing work on the same datasets.
 */
#include "stock/transfer_screen.h"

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
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

// Static because the constructor calls it in its initializer list, to build the argument for the
// base class, before any member of the screen exists. It must therefore not depend on instance
// state.
DocumentSpec TransferScreen::makeSpec()
{
    // Adding, modifying and deleting use rights 78, 79 and 80; printing checks 81 separately in
    // PrintButtonClick(). The template name is also spelled out there, so a renamed template has
    // to be changed in both places.
    return {
        .formClass = formName<TransferScreen>(),
        .screenName = QStringLiteral("仓库调拨业务管理"),
        .headerTable = QStringLiteral("仓库调拨主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("H"),
        .lineTable = QStringLiteral("仓库调拨明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 78,
        .rightModify = 79,
        .rightDelete = 80,
        .hasStock = true,
        .auditCode = kAuditCode,
        .templateName = QStringLiteral("仓库调拨单1"),
        .texts = {.confirmAdd = QStringLiteral("是否新增仓库调拨单-%1"),
                  .confirmModify = QStringLiteral("是否修改仓库调拨单-%1"),
                  .logAdd = QStringLiteral("新增仓库调拨单-%1"),
                  .logModify = QStringLiteral("修改仓库调拨单-%1"),
                  .logDelete = QStringLiteral("删除仓库调拨单-%1"),
                  .savedAdd = QStringLiteral("新增仓库调拨单成功!"),
                  .savedModify = QStringLiteral("%1 仓库调拨单修改成功!")},
        .names = {.header = QStringLiteral("q1"),
                  .lines = QStringLiteral("q2"),
                  .searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// Builds the header boxes first and lays them out afterwards, because the a1 to a8 pointers are
// null until the lookupCombo, boundLine and boundDate calls have run. SearchBox, E_tm, headerArea,
// m1 and the grids are inherited and already usable here.
TransferScreen::TransferScreen(QWidget *parent)
    : StockDocumentScreen(makeSpec(),
                          {.quantityRefusal = QStringLiteral("请输入调拨商品数量!"),
                           .priceCaption = QStringLiteral("成本价"),
                           .quickNewProductCode = 11},
                          parent)
{
    setWindowTitle(QStringLiteral("机构仓库调拨"));
    SearchBox->setPlaceholderText(QStringLiteral("单号查询"));
    m_searchListsWarehouses = false;  // searched by number only
    E_tm->setPlaceholderText(QStringLiteral("商品编号、助记码或条形码(上下键:移动光标行)"));
    DataModule *dm = DM();
    QWidget *h = headerArea;
    // Both warehouse boxes draw on the one shared Q_Warehouse dataset and store a 仓库编号 in the
    // header while showing the 仓库名字. The filter callback is given here for 调出仓; 调入仓 below passes
    // an empty one.
    a1 = lookupCombo("a1", QStringLiteral("调出仓"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    a2 = lookupCombo("a2", QStringLiteral("调入仓"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), {});
    a6 = lookupCombo("a6", QStringLiteral("经手人"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    a3 = boundLine("a3", QStringLiteral("备注"));
    a4 = boundLine("a4", QStringLiteral("单号"), true);
    a5 = boundDate("a5", QStringLiteral("日期"));
    a7 = boundLine("a7", QStringLiteral("开单人"), true);
    a8 = boundLine("a8", QStringLiteral("流水号"), true);

    auto *grid = new QGridLayout;
    // Labels and boxes are paired row by row. m1, the goods amount, comes from the base class and
    // is merely placed here among the transfer's own boxes.
    layOutForm(grid, h,
               {{{QStringLiteral("调拨单号:"), a4}, {QStringLiteral("流水号:"), a8}, {QStringLiteral("调拨日期:"), a5}},
                {{QStringLiteral("调出仓库:"), a1}, {QStringLiteral("调入仓库:"), a2}, {QStringLiteral("经手人员:"), a6}},
                {{QStringLiteral("制单人员:"), a7}, {QStringLiteral("商品金额:"), m1}},
                {{QStringLiteral("备注:"), a3, nullptr, 3}}});
    headerLayout->addLayout(grid);

    // The format 0.00## shows two to four decimals, so an average price of 3.5 reads 3.50 and
    // 3.1234 keeps its four digits.
    g3->setColumns({GridColumn::text(QStringLiteral("类别"), QStringLiteral("类别"), 100),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("品名"), 200),
                    GridColumn::number(QStringLiteral("平均价"), QStringLiteral("平均价"), QStringLiteral("0.00##")),
                    GridColumn::text(QStringLiteral("条形码"), QStringLiteral("条形码"), 120)});
    // The field 商品价格 appears under the caption 成本价, since a transfer is valued at cost. Code that
    // reads the lines, such as movements(), must use the field name and not the caption. 数量 and 小计
    // carry a sum in the footer.
    setLineColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("商品类别"), QStringLiteral("商品类别"), 100),
                    GridColumn::text(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 220),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0.##"), 80,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("成本价"), QStringLiteral("0.00"), 90),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("数量"), QStringLiteral("商品价格")});
}

TransferScreen::~TransferScreen() = default;

// Gives a new header its starting values. 开单人 receives the operator's name, not a number, which is
// why computeTotals() passes Who::Name for the same column.
void TransferScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("日期"), s.gToday);
    h.setValue(QStringLiteral("开单人"), s.gOperatorName);
    h.setValue(QStringLiteral("金额"), 0);
    // The entry area is cleared before the focus moves to 调出仓, the first box the user has to fill.
    clearEntry();
    a1->setFocus();
}

// Checks the values held in the header dataset rather than the text in the boxes, and hands each
// rule the control it concerns. The line quantities are looked at only after the header rules have
// passed.
bool TransferScreen::validate()
{
    DataSet *h = headerQuery();
    // An unset warehouse reads as 0 through toInt(), so 0 stands for "not chosen" in the rules
    // below.
    const int from = h->value(QStringLiteral("调出仓")).toInt(), to = h->value(QStringLiteral("调入仓")).toInt();
    // The two empty checks stand before the equality check: with both boxes blank, 0 == 0 would
    // also match "same warehouse" and give a misleading message. With 3 in both boxes, the third
    // rule is the first to apply. The conditions are all evaluated while the list is built, before
    // passRequired() runs.
    if (!passRequired({{from == 0, "调出仓库不能为空,请重新输入!", a1},
                       {to == 0, "调入仓库不能为空,请重新输入!", a2},
                       {from == to, "调出调入仓库不能相同,请重新选择!", a2},
                       {h->value(QStringLiteral("经手人")).toInt() == 0, "经手人不能为空,请重新输入!", a6},
                       {isEmptyValue(h->value(QStringLiteral("日期"))), "请输入调拨日期！", a5},
                       {lineQuery()->isEmpty(), "请输入调拨明细数据！", E_tm}},
                      [this](const QString &t) { say(t); }))
        return false;
    return linesHaveQuantities();
}

// The lines argument is unused here; finishTotals() is told which header columns take the amount
// and the operator.
void TransferScreen::computeTotals(DataSet &h, DataSet &) { finishTotals(h, QStringLiteral("金额"), QStringLiteral("开单人"), Who::Name); }

// Produces two bookings for each document line, one out of the source and one into the
// destination. A line of 5 pieces from warehouse 1 to warehouse 2 gives an out quantity of 5 for 1
// and an in quantity of 5 for 2, a net change of zero. Lines that repeat a product are not merged.
QVector<StockMovement> TransferScreen::movements(Db &main, const QString &no)
{
    const DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    const int from = h->value(QStringLiteral("调出仓")).toInt(), to = h->value(QStringLiteral("调入仓")).toInt();
    const QVariant date = h->value(QStringLiteral("日期"));
    // The column positions are looked up once, before the loop, instead of by name for each row.
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ci = l->fieldIndex(QStringLiteral("商品价格"));
    QVector<StockMovement> out;
    // Two bookings per line: 3 lines need room for 6.
    out.reserve(l->recordCount() * 2);
    for (int r = 0; r < l->recordCount(); ++r) {
        // The quantity is worked out once per row and used for both bookings, so the amount
        // leaving and the amount arriving cannot differ.
        const Money qty = lineMainQuantity(main, r);
        const int product = l->valueAt(r, pi).toInt();
        const Money price = Money::fromVariant(l->valueAt(r, ci));
        // The two amounts after the date are the in and out quantities, in that order. An empty
        // Money() marks the side that does not apply; swapping them would reverse the transfer.
        // Both bookings carry the same price, so the goods keep their value.
        out.append({no, product, from, date, Money(), qty, movement::transferOut(), price});
        out.append({no, product, to, date, qty, Money(), movement::transferIn(), price});
    }
    return out;
}

// Finds transfers whose number contains the typed text. The text is bound as :a, and '!' is the
// escape character of the like pattern. Rows come in ascending 流水号, so with more than 500 hits the
// highest ones are left out.
void TransferScreen::SearchButtonClick()
{
    // By number only, among the transfers into this branch's warehouses.
    MainWindow::SearchDocuments(AddButton, SearchBox, headerQuery(),
                                QStringLiteral("select * from 仓库调拨主表 where 单号 like :a escape '!' and 调入仓 in "
                                               "(select 仓库编号 from 仓库资料) order by 流水号 limit 500"),
                                {{QStringLiteral("a"), containsPattern(SearchBox->text().trimmed())}});
    // Called whatever the search brought back, so the screen follows the header dataset's new
    // contents.
    numberChanged();
}

// Prints the transfer on display, using the stored lines and header.
void TransferScreen::PrintButtonClick()
{
    // Refused while editing, since the boxes may then hold values that are not saved, and when
    // there is no document number to print.
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(81))
        return;
    // Warehouses and 经手人 are taken from the boxes because the header stores their numbers, while
    // the paper needs names. 操作员 is whoever is logged in now; 制单人员 is the name stored when the
    // transfer was made, and the two may differ.
    const DataSet *h = headerQuery();
    const Session &s = session();
    Mainfrm()->printTemplate(QStringLiteral("仓库调拨单1"), {{lineQuery(), QStringLiteral("商品调货明细")}},
                             {{QStringLiteral("调出仓库"), a1->currentText()},
                              {QStringLiteral("调入仓库"), a2->currentText()},
                              {QStringLiteral("调拨单号"), currentNumber()},
                              {QStringLiteral("调拨日期"), a5->text()},
                              {QStringLiteral("经手人"), a6->currentText()},
                              {QStringLiteral("备注"), h->value(QStringLiteral("备注")).toString()},
                              {QStringLiteral("总金额"), linesTotal().toPlainString()},
                              {QStringLiteral("操作员"), s.gOperatorName},
                              {QStringLiteral("制单人员"), h->value(QStringLiteral("开单人")).toString()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("调仓单")}},
                             DesignBox->isChecked());
}

}  // namespace tavk

#include "moc_transfer_screen.cpp"
