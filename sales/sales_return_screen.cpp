/*
 * Customer returns are entered here on top of ReturnScreen, which takes its tables, rights and
 * texts from makeSpec and makeRules. Choosing a product loads its cost and the customer's past
 * sales of it into q5. A double-click on a sale copies its bill number, price and cost into the
 * entry, and the new bill number makes remarkChanged look up earlier returns in q4. One product
 * may be returned against one sales bill once: acceptEntry checks this for the line being entered,
 * and checkSavedLines checks it again for the whole return during the save.
 */
#include "sales/sales_return_screen.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

void salesReturnSay(const QString &text) { desktop().messages().information(QStringLiteral("操作提示!"), text); }

// Shared by both duplicate checks: acceptEntry shows it alone, checkSavedLines puts the product
// and the sales bill in front of it.
const QString kAlreadyReturned = QStringLiteral("本单已退本商品，请更改退货数量");

}  // namespace

// The table and column names given here are repeated as literals in the SQL further down, so a
// rename has to be made in both places. Designated initializers must follow the order in which
// DocumentSpec declares its members.
DocumentSpec SalesReturnScreen::makeSpec()
{
    return {
        .formClass = formName<SalesReturnScreen>(),
        .screenName = QStringLiteral("销售退货业务管理"),
        .headerTable = QStringLiteral("销售退货主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("T"),
        .lineTable = QStringLiteral("销售退货明细"),
        .lineMode = DocumentSpec::LineMode::DirectBatch,
        .rightAdd = 32,
        .rightModify = 33,
        .rightDelete = 34,
        .isBill = true,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = 0,  // written with the return date by the return screen
        .templateName = QStringLiteral("商品销售退货单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增销售商品退货单!"),
                  .confirmModify = QStringLiteral("是否修改销售商品退货单!"),
                  .logAdd = QStringLiteral("新增销售商品退货单-%1"),
                  .logModify = QStringLiteral("修改销售商品退货单-%1"),
                  .logDelete = QStringLiteral("删除销售退货单-%1"),
                  .savedAdd = QStringLiteral("销售商品退货单新增成功"),
                  .savedModify = QStringLiteral("销售商品退货单据修改成功")},
        .names = {.searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .settledStamp = QStringLiteral("jspic"),
                  .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

// The fields are set by name, so one that isn't mentioned keeps whatever ReturnRules gives it.
ReturnRules SalesReturnScreen::makeRules()
{
    ReturnRules r;
    r.toSupplier = false;
    r.termColumn = QStringLiteral("付款期限");
    r.partnerCaption = QStringLiteral("退货客户:");
    r.choosePartner = QStringLiteral("请选择客户!");
    r.priceColumn = QStringLiteral("报价");
    r.priceCaption = QStringLiteral("退货价格");
    r.remarkCaption = QStringLiteral("退货单号");
    r.serialColumn = QStringLiteral("采购单号");
    r.serialMode = 7;
    r.pickerMode = 7;
    r.quickNewCode = 4;
    r.movementKind = movement::salesReturn();
    r.auditNote = QStringLiteral("销售退货录入");
    r.billNote = QStringLiteral("退货未付款项");
    r.payMode = 6;
    r.payRight = 58;
    r.paidOff = QStringLiteral("本销售退货单已付清款项，操作取消~！");
    r.emptyLines = QStringLiteral("请输入退货明细!");
    r.noPartner = QStringLiteral("退货客户不能为空,请重新输入!");
    r.noWarehouse = QStringLiteral("退回仓库不能为空,请重新输入!");
    r.noHandler = QStringLiteral("经手人不能为空,请重新输入!");
    r.noDate = QStringLiteral("退货日期不能为空,请重新输入!");
    r.noTerm = QStringLiteral("退货付款期限不能为空,请重新输入!");
    r.linesDataset = QStringLiteral("退货明细");
    r.partnerVariable = QStringLiteral("退货客户名称");
    r.warehouseVariable = QStringLiteral("回收仓库");
    r.titleSuffix = QStringLiteral("销售退货单");
    r.serialTitleSuffix = QStringLiteral("入仓商品序列号条码明细表");
    return r;
}

// makeSpec and makeRules run before the base class exists, so they have to stay static and can't
// read anything from the screen.
SalesReturnScreen::SalesReturnScreen(QWidget *parent) : ReturnScreen(makeSpec(), makeRules(), parent)
{
    setWindowTitle(QStringLiteral("销售退货 - 客户退回销售商品录入并进行商品进仓（退货单可执行付款、不结算挂账）"));
    SearchBox->setPlaceholderText(QStringLiteral("输入销售单号或客户名称可查询其所有销售单据"));
    e_bz->setToolTip(QStringLiteral("退回商品原来的销售单号(双击客户购买记录可选)"));

    q4 = named<DataSet>(this, "q4");
    q5 = named<DataSet>(this, "q5");
    // The second line of the entry: the sold price and cost of the goods,
    // and the customer's returns; shown with the entry line.
    P_2 = named<QWidget>(this, "P_2");
    auto *row2 = new QHBoxLayout(P_2);
    row2->setContentsMargins(0, 0, 0, 0);
    k1 = named<QLineEdit>(P_2, "k1");
    k1->setMaximumWidth(90);
    e_pjj = namedReadOnly(P_2, "e_pjj");
    e_pjj->setMaximumWidth(90);
    b8 = named<QPushButton>(P_2, "b8", QStringLiteral("客户退货记录"));
    row2->addWidget(new QLabel(QStringLiteral("原销售价格"), P_2));
    row2->addWidget(k1);
    row2->addWidget(new QLabel(QStringLiteral("参考进价"), P_2));
    row2->addWidget(e_pjj);
    row2->addWidget(b8);
    row2->addStretch();
    // P_2 starts hidden and from here on follows entryPanel through eventFilter, so nothing else
    // in this file has to show or hide it.
    P_2->setVisible(false);
    entryPanel->installEventFilter(this);
    // The second line goes directly below the entry line: with entryPanel at position 3, P_2 is
    // inserted at 4.
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout()))
        lay->insertWidget(lay->indexOf(entryPanel) + 1, P_2);

    g2 = named<DataGrid>(this, "g2");
    g2->setReadOnly(true);
    g2->setDataSet(q5);
    g2->setToolTip(QStringLiteral("双击选择退回商品的销售单"));
    // q5 also carries 进价, which has no column here; pastSaleChosen reads it from the current
    // record, so it must stay in the select.
    g2->setColumns({GridColumn::text(QStringLiteral("销售单号"), 130), GridColumn::text(QStringLiteral("销售日期"), 100),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.00"))});
    g2->setVisible(false);
    g2->setMaximumHeight(160);
    g4 = named<DataGrid>(this, "g4");
    g4->setReadOnly(true);
    g4->setDataSet(q4);
    g4->setToolTip(QStringLiteral("双击表格可以关闭查询~！"));
    // g4 shows the results of two different selects, from remarkChanged and b8Click. Both must
    // deliver these field names, including the alias 退货品名.
    g4->setColumns({GridColumn::text(QStringLiteral("单号"), QStringLiteral("退货单号"), 130),
                    GridColumn::text(QStringLiteral("退货品名"), QStringLiteral("品名"), 180),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.00")),
                    GridColumn::text(QStringLiteral("商品备注"), QStringLiteral("退货单号备注"), 130)});
    g4->setVisible(false);
    g4->setMaximumHeight(160);
    auto *sides = new QHBoxLayout;
    sides->addWidget(g2);
    sides->addWidget(g4);
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout()))
        lay->insertLayout(lay->indexOf(g3) + 1, sides);

    connect(g2->view(), &QTableView::doubleClicked, this, [this] { pastSaleChosen(); });
    connect(g4->view(), &QTableView::doubleClicked, this, [this] { g4->setVisible(false); });
    connect(b8, &QPushButton::clicked, this, [this] { b8Click(); });
    connect(k1, &QLineEdit::returnPressed, this, [this] { BposClick(); });
    // textChanged also fires when the program sets the text, so choosing a past sale starts this
    // lookup just as typing does. While typing, it runs after each change.
    connect(e_bz, &QLineEdit::textChanged, this, [this] { remarkChanged(); });
    // Starts in the state without a product: both boxes at 0 and both side grids hidden. It comes
    // last because it uses widgets made above.
    entryProductChanged(0);
}

// The event is only observed: P_2 copies the panel's visibility, and the base class still receives
// the event.
bool SalesReturnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == entryPanel && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        P_2->setVisible(event->type() == QEvent::Show);
    return ReturnScreen::eventFilter(watched, event);
}

// Clears what belonged to the previous product before loading the new one, so that an old list of
// returns or an old sold price doesn't stay beside it. The cost from 商品资料 is a first value, which
// pastSaleChosen replaces with the cost of the actual sale.
void SalesReturnScreen::entryProductChanged(int product)
{
    if (!k1)
        return;  // still being made
    g4->setVisible(false);
    k1->setText(QStringLiteral("0"));
    if (product == 0) {
        e_pjj->setText(QStringLiteral("0"));
        g2->setVisible(false);
        return;
    }
    try {
        Db &main = DM()->main();
        e_pjj->setText(Money::fromVariant(main.scalar(QStringLiteral("select 进价 from 商品资料 where 商品编号=:a"),
                                                      {{QStringLiteral("a"), product}}))
                           .toString(2));
        const int customer = headerQuery()->value(QStringLiteral("编号")).toInt();
        // Without a customer on the header there are no purchases to offer, but the cost set above
        // stays.
        if (customer == 0) {
            g2->setVisible(false);
            return;
        }
        // The customer's latest purchases of the product, from the
        // product's lines to their bills by number.
        DM()->OpenSQL(q5,
                      QStringLiteral("select m.单位编号,m.数量,m.商品价格,n.销售日期,n.销售单号,m.进价,u.单位 "
                                     "from 销售明细 m cross join 销售主表 n left join 商品价格 u on u.编号=m.单位编号 "
                                     "where m.商品编号=:a and n.销售单号=m.单号 and n.客户编号=:b "
                                     "order by n.销售日期 desc limit 50"),
                      {{QStringLiteral("a"), product}, {QStringLiteral("b"), customer}});
        g2->setVisible(!q5->isEmpty());
    } catch (const std::exception &e) {
        salesReturnSay(errorMessage(e));
    }
}

// Takes price and cost from the sale line itself, not from today's product record, so the return
// is valued as the goods were sold. The user can still change e_price, which gets the focus.
void SalesReturnScreen::pastSaleChosen()
{
    if (!isEditing() || !q5->isOpen() || q5->isEmpty())
        return;
    const QString price = Money::fromVariant(q5->value(QStringLiteral("商品价格"))).toString(2);
    // If this changes the text, remarkChanged runs at once, before the lines below, and may
    // already show g4.
    e_bz->setText(q5->value(QStringLiteral("销售单号")).toString().trimmed());
    k1->setText(price);
    e_price->setText(price);
    e_pjj->setText(Money::fromVariant(q5->value(QStringLiteral("进价"))).toString(2));
    focusAll(e_price);
}

// Only informs: it lists matching returns in g4 and leaves the refusal to acceptEntry. The select
// doesn't leave out the return being edited, so that return's own saved lines can be listed too.
void SalesReturnScreen::remarkChanged()
{
    const QString bill = e_bz->text().trimmed();
    const int product = E_tm->text().trimmed().toInt();
    if (!isEditing() || bill.isEmpty() || product == 0 || e_proname->text().isEmpty())
        return;
    try {
        // Earlier returns of this product against that bill.
        DM()->OpenSQL(q4,
                      QStringLiteral("select m.单号,p.品名 as 退货品名,m.数量,p.单位,m.商品价格,m.商品备注 from 销售退货明细 m "
                                     "left join 商品资料 p on p.商品编号=m.商品编号 where m.商品编号=:a and m.商品备注=:b"),
                      {{QStringLiteral("a"), product}, {QStringLiteral("b"), bill}});
        g4->setVisible(!q4->isEmpty());
    } catch (const std::exception &e) {
        salesReturnSay(errorMessage(e));
    }
}

// Works as a switch: a visible g4 is closed, whichever lookup filled it. Otherwise q4 is loaded
// with the customer's returns of all products, oldest first, and g4 stays hidden when there are
// none.
void SalesReturnScreen::b8Click()
{
    if (g4->isVisible()) {
        g4->setVisible(false);
        return;
    }
    const int customer = headerQuery()->isOpen() ? headerQuery()->value(QStringLiteral("编号")).toInt() : 0;
    if (customer == 0)
        return;
    try {
        DM()->OpenSQL(q4,
                      QStringLiteral("select m.单号,p.品名 as 退货品名,m.数量,p.单位,m.商品价格,m.商品备注 from 销售退货明细 m "
                                     "join 销售退货主表 n on n.单号=m.单号 left join 商品资料 p on p.商品编号=m.商品编号 "
                                     "where n.编号=:a order by n.退货日期"),
                      {{QStringLiteral("a"), customer}});
        g4->setVisible(!q4->isEmpty());
    } catch (const std::exception &e) {
        salesReturnSay(errorMessage(e));
    }
}

// The checks on the entry's own fields come first and the database is asked last. Each refusal
// tells the user why, except when the user answers no to the question about a zero cost.
bool SalesReturnScreen::acceptEntry()
{
    const QString bill = e_bz->text().trimmed();
    if (bill.isEmpty()) {
        salesReturnSay(QStringLiteral("请选择退货单号!"));
        focusAll(e_bz);
        return false;
    }
    if (e_unit->text().isEmpty()) {
        salesReturnSay(QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!"));
        E_tm->setFocus();
        return false;
    }
    const std::optional<Money> cost = Money::parse(e_pjj->text());
    // A cost that can't be parsed is treated like zero. With an empty e_pjj, parse gives no value,
    // the question appears, and after a yes setEntryExtras stores 0.
    if ((!cost || cost->isZero()) &&
        !desktop().messages().question(QStringLiteral("操作提示"), QStringLiteral("原来购买价格是：0 ，请问是否确认输入？")))
        return false;
    const int product = E_tm->text().trimmed().toInt();
    // Once per product and sales bill: saved returns (other than this one)
    // and the lines already on this return.
    bool returned = false;
    try {
        // Only the existence of a row counts, hence isValid and limit 1. The current number is
        // excluded because this return's lines are compared below as they stand on the screen,
        // where they may differ from the saved ones.
        returned = DM()->main()
                       .scalar(QStringLiteral("select 单号 from 销售退货明细 where 商品编号=:a and 商品备注=:b and 单号<>:c "
                                              "limit 1"),
                               {{QStringLiteral("a"), product}, {QStringLiteral("b"), bill}, {QStringLiteral("c"), currentNumber()}})
                       .isValid();
    } catch (const std::exception &e) {
        // If the check can't be made, the line is refused instead of being let through unchecked.
        salesReturnSay(errorMessage(e));
        return false;
    }
    DataSet *l = lineQuery();
    const int pi = l->fieldIndex(QStringLiteral("商品编号")), bi = l->fieldIndex(QStringLiteral("商品备注"));
    // Stops at the first match, and is skipped when the database has already given one.
    for (int r = 0; !returned && r < l->recordCount(); ++r)
        returned = l->valueAt(r, pi).toInt() == product && l->valueAt(r, bi).toString().trimmed() == bill;
    if (returned) {
        salesReturnSay(kAlreadyReturned);
        focusAll(e_quantity);
        return false;
    }
    return true;
}

// Writes the cost shown in e_pjj to the line, so the line keeps the cost of the chosen sale.
void SalesReturnScreen::setEntryExtras(DataSet &line)
{
    line.setValue(QStringLiteral("进价"), Money::parse(e_pjj->text()).value_or(Money()).toVariant());
}

// Reads the lines back from the table, so they must already be written when this runs. Product and
// bill form the key: mine holds this return's keys, others those of different returns. A key that
// occurs twice in this return goes into others as well. With product 7 and bill A on two lines,
// the first enters mine, the second enters others, and the loop below refuses the pair.
void SalesReturnScreen::checkSavedLines(Db &main, const QString &no)
{
    // Again inside the save: another workstation may have returned the
    // same goods meanwhile, and a line's bill may have been changed in the
    // grid. One select for the whole return.
    const DbRows rows = main.select(
        QStringLiteral("select m.商品编号,m.商品备注,m.单号 from 销售退货明细 m where m.商品编号 in "
                       "(select 商品编号 from 销售退货明细 where 单号=:a)"),
        {{QStringLiteral("a"), no}});
    QSet<QPair<int, QString>> others, mine;
    for (const auto &r : rows.rows) {
        const QPair<int, QString> key{r.value(0).toInt(), r.value(1).toString().trimmed()};
        // no is compared as passed while the column is trimmed; with blanks around it, this
        // return's own lines would count as another's.
        if (r.value(2).toString().trimmed() != no) {
            others.insert(key);
        } else if (mine.contains(key)) {
            others.insert(key);
        } else {
            mine.insert(key);
        }
    }
    for (const auto &key : std::as_const(mine)) {
        if (!others.contains(key))
            continue;
        const QString name =
            main.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"), {{QStringLiteral("a"), key.first}})
                .toString();
        // A product without a name is reported by its number.
        refuseChange(QStringLiteral("“") + (name.isEmpty() ? QString::number(key.first) : name) + QStringLiteral("”(销售单") +
                     key.second + QStringLiteral(")：") + kAlreadyReturned);
    }
}

}  // namespace tavk

#include "moc_sales_return_screen.cpp"
