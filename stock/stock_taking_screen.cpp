/*
 * Runs warehouse stock-taking: a sheet of counts is generated or entered by hand, each line is
 * valued against the book stock, and an update then sets the stock to the counts.
 * StockDocumentScreen drives adding, modifying and saving and calls back into the overrides here,
 * while the generation, update and search buttons have click handlers of their own. The header
 * query is the shared state: its warehouse, number and 更新 flag decide what is allowed. A warehouse
 * must be chosen before products are entered, and a sheet must be saved before gxpicClick can pass
 * it to updateStockFromSheet, after which changing or deleting it is refused.
 */
#include "stock/stock_taking_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/keyed_lookup.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace tavk {

namespace {

const QString kStockTakingTitle = QStringLiteral("操作提示!");

// A plain function, so that validate can hand it to passRequired as the way to show a refusal.
void stockTakingSay(const QString &text) { desktop().messages().information(kStockTakingTitle, text); }

}  // namespace

// Static because the result is an argument to the base constructor, which runs before this
// object's own members exist. The tables and the column 盘点单号 named here also appear in the SQL
// written out further down, so a rename has to be made in both places.
DocumentSpec StockTakingScreen::makeSpec()
{
    return {
        .formClass = formName<StockTakingScreen>(),
        .screenName = QStringLiteral("仓库盘点管理"),
        .headerTable = QStringLiteral("仓库盘点主表"),
        .numberColumn = QStringLiteral("盘点单号"),
        .prefix = QStringLiteral("G"),
        .lineTable = QStringLiteral("仓库盘点明细"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .rightAdd = 62,
        .rightModify = 63,
        .rightDelete = 64,
        .auditCode = kStockTakingAuditCode,
        .templateName = QStringLiteral("仓库盘点明细表"),
        .texts = {.confirmAdd = QStringLiteral("是否新增仓库盘点单!"),
                  .confirmModify = QStringLiteral("是否修改盘点单!"),
                  .logAdd = QStringLiteral("新增盘点单-%1"),
                  .logModify = QStringLiteral("修改盘点单-%1"),
                  .logDelete = QStringLiteral("删除仓库盘点单-%1"),
                  .savedAdd = QStringLiteral("本次盘点单据新增成功!"),
                  .savedModify = QStringLiteral("盘点单修改成功")},
        .names = {.header = QStringLiteral("q1"),
                  .lines = QStringLiteral("q2"),
                  .addButton = QStringLiteral("b3"),
                  .modifyButton = QStringLiteral("b4"),
                  .deleteButton = QStringLiteral("b5"),
                  .printButton = QStringLiteral("b6"),
                  .priorButton = QStringLiteral("b1"),
                  .nextButton = QStringLiteral("b2"),
                  .searchBox = QStringLiteral("f1"),
                  .searchButton = QStringLiteral("Button2"),
                  .designBox = QStringLiteral("DesignBox"),
                  .auditStamp = QStringLiteral("skpic"),
                  .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// Zero is an allowed quantity because finding none of a product is a valid count; validate accepts
// 0 for the same reason. The body relies on what the base constructor has built: SearchBox, g3,
// headerArea, headerLayout and both queries are used straight away.
StockTakingScreen::StockTakingScreen(QWidget *parent)
    : StockDocumentScreen(makeSpec(),
                          {.quantityRefusal = QStringLiteral("盘点数量必须是不小于0的数字,请重新输入!"),
                           .priceCaption = QStringLiteral("成本价"),
                           .priceField = QStringLiteral("平均价"),
                           .zeroQuantityAllowed = true,
                           .quickNewProductCode = 8},
                          parent)
{
    setWindowTitle(QStringLiteral("库存管理"));
    SearchBox->setPlaceholderText(QStringLiteral("按单号仓库:"));
    // A counter wants the unit and the book stock beside each hit.
    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("编号"), 70),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("品名"), 200),
                    GridColumn::text(QStringLiteral("类别"), QStringLiteral("类别"), 100),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("现库存"), QStringLiteral("0.##"))});
    DesignBox->hide();  // neither print offers the designer
    E_tm->setPlaceholderText(QStringLiteral("品名、助记码或条形码"));
    // The price is the 平均价 by which the difference between count and book stock is multiplied, so
    // typing another one would change the profit or loss of the line.
    e_price->setReadOnly(true);
    // Only the object name becomes m5. The code still reaches the box as m1, for the total in the
    // form below and for the print in M2Click.
    m1->setObjectName(QStringLiteral("m5"));
    // This may be null: the two combos then get no source query, and the block at the end that
    // fills c1 and c2 is skipped. The filter callbacks look DM() up again when they run instead of
    // holding this pointer.
    DataModule *dm = DM();
    QWidget *h = headerArea;

    d1 = lookupCombo("d1", QStringLiteral("盘点仓库"), dm ? dm->Q_Warehouse : nullptr, QStringLiteral("仓库编号"),
                     QStringLiteral("仓库名字"), [](int all) { DM()->FilterWarehouses(all); });
    d4 = lookupCombo("d4", QStringLiteral("点算员工"), dm ? dm->Q_Employee : nullptr, QStringLiteral("编号"),
                     QStringLiteral("名字"), [](int all) { DM()->FilterEmployees(all); });
    d2 = boundLine("d2", QStringLiteral("盘点单号"), true);
    d3 = boundDate("d3", QStringLiteral("盘点日期"));
    d5 = boundLine("d5", QStringLiteral("开单人员"), true);
    d6 = boundLine("d6", QStringLiteral("流水号"), true);
    d7 = boundLine("d7", QStringLiteral("备注"));

    // What to generate from, and the update.
    auto *gen = new QHBoxLayout;
    c1 = named<QComboBox>(h, "c1");
    c1->setMinimumWidth(130);
    c2 = named<QComboBox>(h, "c2");
    // A category can be typed as well as picked, which is why generation trims the text and passes
    // it on instead of an index.
    c2->setEditable(true);
    c2->setMinimumWidth(130);
    c4 = named<QComboBox>(h, "c4");
    // The order of these entries is part of the logic, because RzToolButton1Click casts the index
    // to StockFilter. 库存=0 has index 2 and becomes StockFilter(2), so an entry can't be moved or
    // inserted without changing the enum to match.
    c4->addItems({QStringLiteral("全部库存"), QStringLiteral("库存>0"), QStringLiteral("库存=0"), QStringLiteral("库存<0")});
    RzToolButton1 = named<QPushButton>(h, "RzToolButton1", QStringLiteral("盘点表生成"));
    gxpic = named<QPushButton>(h, "gxpic", QStringLiteral("更新库存"));
    gxpic->setMinimumWidth(110);
    // Its parent is the screen and not the header area, because addBarButton places it among the
    // document buttons further down.
    XPButton1 = named<QPushButton>(this, "XPButton1", QStringLiteral("未更新"));
    gen->addWidget(new QLabel(QStringLiteral("盘点仓库"), h));
    gen->addWidget(c1);
    gen->addWidget(new QLabel(QStringLiteral("商品类别"), h));
    gen->addWidget(c2);
    gen->addWidget(c4);
    gen->addWidget(RzToolButton1);
    gen->addStretch();
    gen->addWidget(gxpic);

    auto *grid = new QGridLayout;
    layOutForm(grid, h,
               {{{QStringLiteral("盘点仓库:"), d1}, {QStringLiteral("盘点单号:"), d2}, {QStringLiteral("盘点日期:"), d3}},
                {{QStringLiteral("经 手 人:"), d4}, {QStringLiteral("制单人:"), d5}, {QStringLiteral("流水号:"), d6}},
                {{QStringLiteral("备注:"), d7, nullptr, 2}, {QStringLiteral("盈亏总金额:"), m1}}});
    auto *steps1 = new QLabel(QStringLiteral("盘点步骤：1、选择盘点仓库，输入商品的实际盘点数量  "
                                             "2、点击更新库存按键进行实际库存和系统库存同步更新"),
                              h);
    auto *steps2 = new QLabel(QStringLiteral("4、系统会自动计算每次盘盈盘亏          （注意：更新操作执行后不可恢复）"), h);
    steps2->setStyleSheet(QStringLiteral("color: #a00000"));
    headerLayout->addLayout(gen);
    headerLayout->addLayout(grid);
    headerLayout->addWidget(steps1);
    headerLayout->addWidget(steps2);
    addBarButton(XPButton1, false);

    GridColumn productColumn = GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70);
    productColumn.footer = FooterKind::Count;  // the number of lines
    // 数量 alone is listed after the columns, as the one a count is typed into. 现存数量 and 平均价 stay as
    // recorded, since 差价 is worked out from them.
    setLineColumns({productColumn,
                    GridColumn::text(QStringLiteral("商品类别"), QStringLiteral("商品类别"), 100),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("品名"), 220),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("盘点数量"), QStringLiteral("0.##"), 90,
                                       FooterKind::Sum),
                    GridColumn::text(QStringLiteral("单位"), QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("现存数量"), QStringLiteral("现存数量"), QStringLiteral("0.##"), 90),
                    GridColumn::number(QStringLiteral("平均价"), QStringLiteral("成本价"), QStringLiteral("￥0.00"), 90),
                    GridColumn::number(QStringLiteral("差价"), QStringLiteral("差价"), QStringLiteral("0.00"), 100,
                                       FooterKind::Sum)},
                   {QStringLiteral("数量")});

    DataSet *l = lineQuery();
    // The positions in this list are f[0] to f[3] in the handler below, so the two must change
    // together. The handler keeps its own copy, as this local is gone once the constructor
    // returns.
    FieldSlots slots({QStringLiteral("数量"), QStringLiteral("现存数量"), QStringLiteral("平均价"), QStringLiteral("差价")});
    connect(l, &DataSet::calcFields, this, [l, slots]() mutable {
        const QVector<int> &f = slots.in(*l);
        // A count of 8 against a book stock of 10 at 2.50 gives (8 - 10) * 2.50 = -5.00, a loss. A
        // count above the book stock gives a positive figure, a surplus.
        const Money diff = (Money::fromVariant(l->field(f[0]).value()) - Money::fromVariant(l->field(f[1]).value())) *
                           Money::fromVariant(l->field(f[2]).value());
        l->field(f[3]).setValue(diff.toVariant());
    });

    printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("打印仓库清点明细表"), this, [this] { M1Click(); })->setObjectName("M1");
    printMenu->addAction(QStringLiteral("打印仓库盘点单"), this, [this] { M2Click(); })->setObjectName("M2");
    PrintButton->setMenu(printMenu);

    connect(RzToolButton1, &QPushButton::clicked, this, [this] { RzToolButton1Click(); });
    connect(gxpic, &QPushButton::clicked, this, [this] { gxpicClick(); });
    connect(XPButton1, &QPushButton::clicked, this, [this] { XPButton1Click(); });
    // activated fires on a user's choice only, so filling c1 and resetting its index below does
    // not run c1Change and its queries.
    connect(c1, &QComboBox::activated, this, [this] { c1Change(); });
    // Another warehouse while adding: the lines counted so far were counted
    // against the old one, so they go, once the user agrees. The same
    // warehouse chosen again keeps them.
    connect(d1, &QComboBox::activated, this, [this] {
        DataSet *lines = lineQuery();
        if (editState() != 1 || !lines->isOpen())
            return;
        const int chosen = sheetWarehouse();
        // With no lines there is nothing to lose, and with the same warehouse nothing changes, so
        // the choice is just recorded without a question.
        if (lines->isEmpty() || chosen == m_linesWarehouse) {
            m_linesWarehouse = chosen;
            return;
        }
        if (!desktop().messages().question(QStringLiteral("询问!"),
                                           QStringLiteral("更换盘点仓库将清空已录入的盘点明细，是否继续？"))) {
            // The header already holds the new warehouse at this point, so a refusal has to write
            // the old one back. Otherwise the lines would stand under a warehouse whose stock they
            // were not compared with.
            headerQuery()->setValue(QStringLiteral("盘点仓库"), m_linesWarehouse);
            return;
        }
        // Takes away the first line until none is left instead of counting through the rows,
        // because each removal shortens the set. The remembered warehouse moves on only after
        // that.
        while (!lines->isEmpty()) {
            lines->first();
            lines->remove();
        }
        m_linesWarehouse = chosen;
    });
    // Another sheet may have another 更新 flag, so the look of the update button is redone whenever
    // the header moves.
    connect(headerQuery(), &DataSet::afterScroll, this, [this] { showUpdated(); });

    if (dm) {
        try {
            // gShopAndFilter is appended directly after a condition, so it has to be empty or
            // begin with "and". The 1=1 is there to give it a condition to follow.
            const DbRows w = dm->main().select(QStringLiteral("select 仓库名字 from 仓库资料 where 1=1") +
                                               session().gShopAndFilter + QStringLiteral(" order by shopid,仓库编号"));
            for (int i = 0; i < w.size(); ++i)
                c1->addItem(w.rows[i][0].toString());
            // Adding the first item to an empty combo box selects it. The reset leaves the text
            // empty, so a warehouse has to be picked on purpose, and RzToolButton1Click can tell
            // when none was.
            c1->setCurrentIndex(-1);
            // The categories through their index, not the whole catalogue.
            c2->addItems(distinctValues(dm->main(), QStringLiteral("商品资料"), QStringLiteral("类别"), true,
                                        NullValue::AsEmptyText));
            c2->setCurrentIndex(-1);
        } catch (const std::exception &) {
            // Shown empty; generation then asks for a warehouse.
        }
    }
}

StockTakingScreen::~StockTakingScreen() = default;

StockTakingActor StockTakingScreen::actor() const
{
    // Built afresh for each call, so clock().now() is the moment of the action. The values are
    // positional and must keep the member order of StockTakingActor.
    const Session &s = session();
    return {s.gOperatorName, s.gOperatorId, s.gMachineNo, s.gToday, desktop().clock().now(), s.gShopId};
}

int StockTakingScreen::sheetWarehouse() const
{
    // 0 stands for "no warehouse chosen": a closed or empty header gives it, and a null 盘点仓库
    // converts to it. entryAcceptable and productBoxEdited test for exactly this value.
    const DataSet *q = headerQuery();
    if (!q->isOpen() || q->isEmpty())
        return 0;
    return q->value(QStringLiteral("盘点仓库")).toInt();
}

QString StockTakingScreen::warehouseName(int id) const
{
    // The name only serves the confirmation text in gxpicClick, so a failed read yields an empty
    // name and not an error. The update goes by sheet number and does not depend on it.
    try {
        return DM()->main()
            .scalar(QStringLiteral("select 仓库名字 from 仓库资料 where 仓库编号=:a"), {{QStringLiteral("a"), id}})
            .toString();
    } catch (const std::exception &) {
        return QString();
    }
}

bool StockTakingScreen::isUpdated() const
{
    // Looks at the loaded header, which is enough for display but can lag behind the database.
    // allowChange, refusalInsideChange and gxpicClick therefore query 更新 themselves before they
    // act on it.
    const DataSet *q = headerQuery();
    return q->isOpen() && !q->isEmpty() && q->value(QStringLiteral("更新")).toInt() != 0;
}

void StockTakingScreen::showUpdated()
{
    const bool updated = isUpdated();
    gxpic->setText(updated ? QStringLiteral("库存已更新") : QStringLiteral("更新库存"));
    gxpic->setStyleSheet(updated ? QStringLiteral("color: #808080") : QStringLiteral("color: #a00000; font-weight: bold"));
    // In edit state 2 the warehouse is fixed: the lines carry a 现存数量 taken from it, and the
    // handler that clears lines after a change of warehouse acts in state 1 only.
    d1->setEnabled(editState() != 2);
}

void StockTakingScreen::declareLineFields(DataSet &lines, bool editing)
{
    StockDocumentScreen::declareLineFields(lines, editing);
    // Gives the calcFields handler connected in the constructor a field to write to; it is added
    // after the base class has declared its own.
    lines.addCalculatedField(QStringLiteral("差价"), FieldType::Money);
    // Whether d1 is enabled depends on the edit state, so it is brought up to date here as well as
    // on a scroll.
    showUpdated();
}

void StockTakingScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("盘点日期"), s.gToday);
    h.setValue(QStringLiteral("开单人员"), s.gOperatorName);
    h.setValue(QStringLiteral("盈亏金额"), 0);
    // With 0 the new sheet counts as open: allowChange lets it be modified, and the search in
    // XPButton1Click finds it.
    h.setValue(QStringLiteral("更新"), 0);
    clearEntry();
    // Focus starts at the warehouse because product entry is refused until one is chosen.
    d1->setFocus();
}

bool StockTakingScreen::validate()
{
    DataSet *h = headerQuery();
    // Each entry pairs a condition that is true when something is missing with its message and the
    // box to return to. A null warehouse or employee converts to 0 and so counts as missing.
    if (!passRequired({{lineQuery()->isEmpty(), "请输入盘点明细数据！", E_tm},
                       {h->value(QStringLiteral("盘点仓库")).toInt() == 0, "盘点仓不能为空,请重新输入", d1},
                       {isEmptyValue(h->value(QStringLiteral("盘点日期"))), "盘点日期不能为空,请重新输入", d3},
                       {h->value(QStringLiteral("点算员工")).toInt() == 0, "盘点人员不能为空,请重新输入", d4}},
                      stockTakingSay))
        return false;
    // A count typed into the grid: nothing counted is 0, never below.
    DataSet *l = lineQuery();
    const int qi = l->fieldIndex(QStringLiteral("数量"));
    for (int r = 0; r < l->recordCount(); ++r) {
        const QVariant v = l->valueAt(r, qi);
        if (isEmptyValue(v) || Money::fromVariant(v).isNegative()) {
            l->setRecNo(r + 1);
            lineGrid->setFocus();
            stockTakingSay(QStringLiteral("第%1行的盘点数量必须是不小于0的数字,请改正后再保存!").arg(r + 1));
            return false;
        }
    }
    return true;
}

// The arguments name 盈亏金额 as the total and 开单人员 as the person column, held as a name and not an
// id, which matches what fillDefaults writes there.
void StockTakingScreen::computeTotals(DataSet &h, DataSet &) { finishTotals(h, QStringLiteral("盈亏金额"), QStringLiteral("开单人员"), Who::Name, false); }

// Saving a sheet moves no stock: the update does.
QVector<StockMovement> StockTakingScreen::movements(Db &, const QString &) { return {}; }
void StockTakingScreen::writeSideRecords(Db &, const QString &) {}

// Repeats the test of allowChange inside the change itself, because the flag can be set between
// the start of editing and the save. An empty string means there is no objection.
QString StockTakingScreen::refusalInsideChange(Db &main, const QString &no, bool)
{
    // The sheet's row is locked by now: an update of the stock committed
    // meanwhile shows here, one still running waited for this change.
    if (main.scalar(QStringLiteral("select 更新 from 仓库盘点主表 where 盘点单号=:a"), {{QStringLiteral("a"), no}}).toInt() != 0)
        return QStringLiteral("本单已更新库存,不能更改或删除,!");
    return QString();
}

bool StockTakingScreen::allowChange(bool)
{
    // An early test, so the user is told before spending time on the sheet. A failed read refuses
    // as well, since an updated sheet could not be told from an open one.
    try {
        const QVariant flag = DM()->main().scalar(QStringLiteral("select 更新 from 仓库盘点主表 where 盘点单号=:a"),
                                                  {{QStringLiteral("a"), currentNumber()}});
        if (flag.toInt() != 0) {
            stockTakingSay(QStringLiteral("本单已更新库存,不能更改或删除,!"));
            return false;
        }
    } catch (const std::exception &e) {
        stockTakingSay(errorMessage(e));
        return false;
    }
    return true;
}

// Typing before the warehouse is chosen is stopped before any search.
void StockTakingScreen::productBoxEdited()
{
    // Empty text passes on to the base class, so clearing the box, as entryAcceptable does, does
    // not bring up this prompt.
    if (isEditing() && sheetWarehouse() == 0 && !E_tm->text().isEmpty()) {
        stockTakingSay(QStringLiteral("请先选择盘点仓库~！"));
        d1->setFocus();
        return;
    }
    StockDocumentScreen::productBoxEdited();
}

bool StockTakingScreen::entryAcceptable()
{
    // Second gate, at the point where an entry is taken: fillNewLine needs a warehouse to look up
    // the book stock.
    if (sheetWarehouse() == 0) {
        stockTakingSay(QStringLiteral("请选择点算仓库!"));
        E_tm->clear();
        d1->setFocus();
        return false;
    }
    return true;
}

void StockTakingScreen::fillNewLine(DataSet &line)
{
    const int product = line.value(QStringLiteral("商品编号")).toInt();
    const int warehouse = sheetWarehouse();
    // Remembers which warehouse this line is compared with. The d1 handler tests later choices
    // against it and goes back to it when the user declines.
    m_linesWarehouse = warehouse;
    Db &main = DM()->main();
    // This read and the insert below are separate statements, so another workstation may add the
    // same row in between. "do nothing" on a conflict then keeps that row and avoids a duplicate
    // key error.
    const DbRows st = main.select(QStringLiteral("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=:b"),
                                  {{QStringLiteral("a"), product}, {QStringLiteral("b"), warehouse}});
    // A product counted where it has no stock row gets one at once, so the
    // update has a row to set.
    if (st.isEmpty())
        main.exec(QStringLiteral("insert into 仓库库存(商品编号,数量,仓库编号) values(:a,0,:c) "
                                 "on conflict (商品编号,仓库编号) do nothing"),
                  {{QStringLiteral("a"), product}, {QStringLiteral("c"), warehouse}});
    // The book stock is copied into the line as it stands now, and 差价 is measured from this copy.
    // A missing stock row counts as 0, so a count of 5 shows all 5 as surplus.
    line.setValue(QStringLiteral("现存数量"), st.isEmpty() ? Money().toVariant() : Money::fromVariant(st.rows[0][0]).toVariant());
}

bool StockTakingScreen::mergeIntoLine(int product, int unit, const Money &quantity)
{
    // Entering a product again replaces its count.
    DataSet *l = lineQuery();
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), ui = l->fieldIndex(QStringLiteral("单位编号"));
    for (int r = 0; r < l->recordCount(); ++r) {
        // Product and unit must both match, so the same product counted in two units stays on two
        // lines.
        if (l->valueAt(r, pi).toInt() != product || l->valueAt(r, ui).toInt() != unit)
            continue;
        l->setRecNo(r + 1);
        l->edit();
        // A count of 5 followed by one of 7 leaves 7, not 12. 现存数量 is left alone and keeps the
        // figure from when the line was made. Returning true reports that an existing line took
        // the entry.
        l->setValue(QStringLiteral("数量"), quantity.toVariant());
        l->post();
        return true;
    }
    return false;
}

Money StockTakingScreen::computeLinesTotal(DataSet *l)
{
    Money sum;
    if (!l->isOpen())
        return sum;
    const int qi = l->fieldIndex(QStringLiteral("数量")), si = l->fieldIndex(QStringLiteral("现存数量")),
              pi = l->fieldIndex(QStringLiteral("平均价"));
    // The total is built from these three columns and not from the calculated 差价, so a set that
    // lacks any of them gives 0.
    if (qi < 0 || si < 0 || pi < 0)
        return sum;
    // Lines of (8 - 10) * 2.50 = -5.00 and (4 - 3) * 6.00 = 6.00 add up to 1.00: losses and
    // surpluses offset each other in the sheet's total.
    for (int r = 0; r < l->recordCount(); ++r)
        sum += (Money::fromVariant(l->valueAt(r, qi)) - Money::fromVariant(l->valueAt(r, si))) *
               Money::fromVariant(l->valueAt(r, pi));
    return sum;
}

QPair<QString, QString> StockTakingScreen::statusPanes(int lines, const Money &quantity) const
{
    // The number of lines can stand for the number of kinds because mergeIntoLine puts a repeated
    // product on its existing line; a product counted in two units counts as two.
    return {QStringLiteral("            【盘点种类 】") + QString::number(lines),
            QStringLiteral("【盘点总数量 】") + quantity.toPlainString()};
}

void StockTakingScreen::c1Change()
{
    const QString name = c1->currentText();
    if (name.isEmpty() || !DM())
        return;
    try {
        Db &main = DM()->main();
        const int id = main.scalar(QStringLiteral("select 仓库编号 from 仓库资料 where 仓库名字=:a"),
                                   {{QStringLiteral("a"), name}})
                           .toInt();
        // Narrows c2 from the whole catalogue to categories with a stock row in this warehouse.
        // Rows with a quantity of 0 count too, so sold-out products can still be selected for a
        // sheet.
        const DbRows c = main.select(QStringLiteral("select distinct 类别 from 商品资料 where 商品编号 in "
                                                    "(select 商品编号 from 仓库库存 where 仓库编号=:a) order by 类别"),
                                     {{QStringLiteral("a"), id}});
        // Keeps c2 quiet while it is emptied and refilled. The final index of -1 drops the
        // previous category, which the new warehouse may not have.
        const QSignalBlocker block(c2);
        c2->clear();
        for (int i = 0; i < c.size(); ++i)
            c2->addItem(c.rows[i][0].toString());
        c2->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        stockTakingSay(errorMessage(e));
    }
}

void StockTakingScreen::RzToolButton1Click()
{
    // Generation replaces the sheet on screen, so unsaved entries have to be dealt with first.
    if (isEditing()) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const QString name = c1->currentText().trimmed();
    if (name.isEmpty()) {
        stockTakingSay(QStringLiteral("请选择盘点仓库!"));
        c1->setFocus();
        return;
    }
    const QString category = c2->currentText().trimmed();
    // In the 互联网 mode a category is compulsory; in other modes an empty one is passed on as it is.
    if (session().gRunMode == QStringLiteral("互联网") && category.isEmpty()) {
        stockTakingSay(QStringLiteral("互联网版本为保证操作速度，不支持全仓库盘点，请选择仓库并输入产品类别，然后再生成盘点单!"));
        c2->setFocus();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否生成盘点单？【仓库-") + name + QStringLiteral("】【商品类别=") + category +
                                QStringLiteral("】【") + c4->currentText() + QStringLiteral("】")))
        return;
    QString no;
    SheetTotals written;
    try {
        Db &main = DM()->main();
        const QVariant id = main.scalar(QStringLiteral("select 仓库编号 from 仓库资料 where 仓库名字=:a"),
                                        {{QStringLiteral("a"), name}});
        // The name is resolved before anything on screen is dropped, so a name that matches no
        // warehouse leaves the shown sheet as it was.
        if (!id.isValid() || id.toInt() == 0) {
            stockTakingSay(QStringLiteral("请选择盘点仓库!"));
            c1->setFocus();
            return;
        }
        // The sheet shown goes: the new one takes its place.
        dropShownLines();
        // qMax turns an index of -1, no selection, into 0, the 全部库存 entry. The totals come back
        // through written and go straight to showWrittenDocument.
        no = generateStockTakingSheet(main, {id.toInt(), category, StockFilter(qMax(0, c4->currentIndex()))}, actor(),
                                      &written);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("操作失败\n") + errorMessage(e));
        // The sheet shown before, read again.
        if (!currentNumber().isEmpty())
            showDocument(currentNumber());
        return;
    }
    showWrittenDocument(no, written.difference, written.quantity, written.lines);
}

void StockTakingScreen::gxpicClick()
{
    if (isEditing()) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const QString no = currentNumber();
    if (no.isEmpty())
        return;
    if (!LoginDialog::HasRight(71))
        return;
    if (headerQuery()->value(QStringLiteral("点算员工")).toInt() == 0) {
        stockTakingSay(QStringLiteral("请先修改单据并录入经手人员~！"));
        d4->setFocus();
        return;
    }
    Db &main = DM()->main();
    QVariant countDate;
    int warehouse = 0;
    try {
        // Read from the database and not from the loaded header, because another workstation may
        // have updated this sheet since it was shown.
        const DbRows h = main.select(QStringLiteral("select 流水号,盘点日期,更新,盘点仓库 from 仓库盘点主表 where 盘点单号=:a"),
                                     {{QStringLiteral("a"), no}});
        if (h.isEmpty() || h.value(0, QStringLiteral("更新")).toInt() != 0) {
            stockTakingSay(QStringLiteral("本单库存已更新，请新增盘点单~！"));
            return;
        }
        if (main.scalar(QStringLiteral("select count(*) as c from 仓库盘点明细 where 单号=:a"), {{QStringLiteral("a"), no}})
                .toInt() == 0) {
            stockTakingSay(QStringLiteral("没有数据可以更新，操作取消。"));
            return;
        }
        countDate = h.value(0, QStringLiteral("盘点日期"));
        warehouse = h.value(0, QStringLiteral("盘点仓库")).toInt();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
        return;
    }
    // Keeps the first ten characters, the yyyy-MM-dd part, so a time behind the date does no harm.
    // A value that can't be parsed gives an invalid date, which differs from today: the question
    // appears, and gToday is passed to the update instead.
    const QDate counted = QDate::fromString(countDate.toString().left(10), Qt::ISODate);
    if (counted != session().gToday &&
        MainWindow::AskDeclined(QStringLiteral("盘点日期和现在日期不相同，是否仍然执行更新操作？")))
        return;
    if (MainWindow::AskDeclined(QStringLiteral("是否更新-") + warehouseName(warehouse) +
                                QStringLiteral("-库存系统数量？操作执行后原有仓库库存将会全部改成现在盘点数量，") +
                                QStringLiteral("本次操作不可撤消或还原，请检查盘点单数据有无漏点或现有盘点数量是否正确~！")))
        return;
    SheetUpdate result;
    try {
        result = updateStockFromSheet(main, no, counted.isValid() ? QVariant(counted) : QVariant(session().gToday), actor());
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("更新库存失败,库存没有改变：\n") + errorMessage(e));
        return;
    }
    // AlreadyUpdated, NotFound and NoLines can still come back after the checks above, because the
    // sheet may change elsewhere while the two questions are open.
    switch (result) {
    case SheetUpdate::AlreadyUpdated:
    case SheetUpdate::NotFound: stockTakingSay(QStringLiteral("本单库存已更新，请新增盘点单~！")); break;
    case SheetUpdate::NoLines: stockTakingSay(QStringLiteral("没有数据可以更新，操作取消。")); break;
    case SheetUpdate::Updated:
        // Brings in the new 更新 value. locate then returns to this sheet by number in case the
        // refresh moved the cursor, so that showUpdated reads the right row.
        headerQuery()->refresh();
        headerQuery()->locate(QStringLiteral("盘点单号"), no);
        showUpdated();
        stockTakingSay(QStringLiteral("已成功更新库存"));
        break;
    }
}

void StockTakingScreen::XPButton1Click()
{
    // Offers only sheets whose stock update is still to come; the shop filter joins on to the 更新=0
    // condition.
    MainWindow::SearchDocuments(AddButton, SearchBox, headerQuery(),
                                QStringLiteral("select * from 仓库盘点主表 where 更新=0") + session().gShopAndFilter +
                                    QStringLiteral(" order by 流水号"),
                                {});
    numberChanged();
}

void StockTakingScreen::M1Click()
{
    // Unsaved changes are kept off the paper, so the printed list agrees with the saved sheet.
    if (isEditing()) {
        MainWindow::ShowSaveFirst();
        return;
    }
    if (currentNumber().isEmpty() || !Mainfrm())
        return;
    const Session &s = session();
    Mainfrm()->printTemplate(QStringLiteral("仓库盘点表"), {{lineQuery(), QStringLiteral("仓库盘点明细")}},
                             {{QStringLiteral("仓库名字"), d1->currentText()},
                              {QStringLiteral("机器号"), QString::number(s.gMachineNo)},
                              {QStringLiteral("盘点时间"), d3->text()},
                              {QStringLiteral("操作员"), s.gOperatorName},
                              {QStringLiteral("标题"), s.gCompanyName + QStringLiteral("-仓库盘点清单")}},
                             false, true);
}

void StockTakingScreen::M2Click()
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(65))
        return;
    const Session &s = session();
    const DataSet *h = headerQuery();
    // The header gives the stored values and the combos the names shown for them: 仓库编号 is the
    // number in 盘点仓库, 仓库名字 the text of d1. The total is taken from m1 as displayed.
    Mainfrm()->printTemplate(QStringLiteral("仓库盘点明细表"), {{lineQuery(), QStringLiteral("仓库盘点明细")}},
                             {{QStringLiteral("仓库编号"), h->value(QStringLiteral("盘点仓库")).toString()},
                              {QStringLiteral("仓库名字"), d1->currentText()},
                              {QStringLiteral("盘点日期"), d3->text()},
                              {QStringLiteral("点算员工"), d4->currentText()},
                              {QStringLiteral("盘点单号"), currentNumber()},
                              {QStringLiteral("盈亏总额"), m1->text()},
                              {QStringLiteral("备注"), h->value(QStringLiteral("备注")).toString()},
                              {QStringLiteral("机器号"), QString::number(s.gMachineNo)},
                              {QStringLiteral("制单员"), h->value(QStringLiteral("开单人员")).toString()},
                              {QStringLiteral("标题"), s.gCompanyName + QStringLiteral("仓库盘点明细表")}},
                             false);
}

}  // namespace tavk

#include "moc_stock_taking_screen.cpp"
