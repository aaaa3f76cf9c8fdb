/*
 * Runs a sales bill whose lines are entered as a number of pieces times the quantity per piece,
 * built on top of the sales-out bill screen. The constructor hides what does not apply, adds
 * delivery, prepayment and piece fields, and wires the signals that drive the rest. Typing a piece
 * figure recomputes the entry quantity, BposClick checks the entry and hands it to the base class
 * to add, and later edits in the line grid recompute the stored quantity. Changes of customer or
 * prepayment in the header query refill the contact fields or the totals. Open orders and customer
 * history are lists toggled by their buttons.
 */
#include "sales/piece_sales_bill_screen.h"

#include "core/screens/document_parts.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/background_select.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/field_links.h"
#include "platform/form_kit.h"
#include "platform/number_format.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace tavk {

namespace {

void pieceBillInfo(const QString &text) { MainWindow::ShowInfo(text); }

// A whole figure of the entry line, or nothing when the text is none.
std::optional<Money> pieceFigure(const QLineEdit *e)
{
    // An empty box yields nothing while a typed 0 yields zero. BposClick relies on the difference
    // to tell a missing figure from a total of zero.
    const QString t = e->text().trimmed();
    return t.isEmpty() ? std::nullopt : parseAmount(t);
}

}  // namespace

// Starts from the sales-out bill's spec and replaces just the three names, so other settings
// follow the base screen. It is evaluated before the base class is constructed and must not touch
// widgets or members.
DocumentSpec PieceSalesBillScreen::makeSpec()
{
    DocumentSpec spec = SalesBillScreen::makeSpec();
    spec.formClass = formName<PieceSalesBillScreen>();
    spec.screenName = QStringLiteral("企业销售管理");
    spec.templateName = QStringLiteral("企业销售单");
    return spec;
}

// The base constructor has already built its widgets and queries when this body starts, whereas
// the members created below are still unset. Methods that can be reached in between, such as
// recomputeTotals, have to allow for that.
PieceSalesBillScreen::PieceSalesBillScreen(QWidget *parent) : SalesBillScreen(makeSpec(), parent)
{
    setWindowTitle(QStringLiteral("企业产品销售出仓"));
    // Sold by the piece: no VIP card, discount box, wholesale or VIP prices,
    // serial entry or purchase-price view; the stock is checked by the save.
    m_stockCheckAtEntry = false;
    // The base class's a13 gives up its object name because a new edit is created below under
    // "a13". They are two different members, so the base one has to be written with its class
    // qualifier.
    SalesBillScreen::a13->setObjectName(QStringLiteral("vipNo"));
    for (QWidget *w : std::initializer_list<QWidget *>{SalesBillScreen::a13, R1, c1, c3, showWholesale, showLowest,
                                                       SerialButton, b9})
        w->setVisible(false);
    a10->setReadOnly(true);

    // ---- header: delivery contact, prepayment, amount to collect
    DataSet *q1 = headerQuery();
    a23 = named<QLineEdit>(headerArea, "a23");
    a12 = named<QLineEdit>(headerArea, "a12");
    a13 = named<QLineEdit>(headerArea, "a13");
    m5 = namedReadOnly(headerArea, "m5");
    m6 = namedReadOnly(headerArea, "m6");
    l14 = named<QLabel>(headerArea, "l14", QStringLiteral("-"));
    auto *grid = new QGridLayout;
    headerLayout->addLayout(grid);
    layOutForm(grid, headerArea,
               {{{QStringLiteral("联 系 人:"), a23},
                 {QStringLiteral("送货电话:"), a12},
                 {QStringLiteral("送货地址:"), a13}},
                {{QStringLiteral("本单预付金额:"), m5},
                 {QStringLiteral("实收金额："), m6},
                 {QStringLiteral("订单备注:"), l14}}});
    // These three edits are bound to header fields, so the contact data that customerChosen writes
    // to the query shows up here and remains editable per bill.
    bindLineEdit(headerSource(), a23, QStringLiteral("联系人"));
    bindLineEdit(headerSource(), a12, QStringLiteral("送货电话"));
    bindLineEdit(headerSource(), a13, QStringLiteral("送货地址"));

    // ---- entry line: pieces × quantity per piece
    e1 = named<QLineEdit>(entryPanel, "e1");
    e2 = named<QComboBox>(entryPanel, "e2");
    // The list holds suggestions; an editable box also takes a unit that is not in it.
    e2->setEditable(true);
    e2->addItems({QStringLiteral("件"), QStringLiteral("箱"), QStringLiteral("包"), QStringLiteral("支"),
                  QStringLiteral("扎"), QStringLiteral("台"), QStringLiteral("瓶"), QStringLiteral("次"),
                  QStringLiteral("张"), QStringLiteral("批"), QStringLiteral("个"), QStringLiteral("公斤")});
    // Filling an empty combo box selects its first item. Clearing the text afterwards leaves the
    // unit open, which BposClick then refuses until one is given.
    e2->setCurrentText(QString());
    e4 = named<QLineEdit>(entryPanel, "e4");
    // The starting figures give 1 × 0 = 0, so an untouched entry line cannot be added: BposClick
    // refuses a zero total.
    e1->setText(QStringLiteral("1"));
    e4->setText(QStringLiteral("0"));
    e_dj = named<QLineEdit>(entryPanel, "e_dj");
    // A dash means that no order was picked for this line; lineOrderReference treats it like an
    // empty text.
    e_dj->setText(QStringLiteral("-"));
    OrdersButton = named<QPushButton>(entryPanel, "OrdersButton", QStringLiteral("显示订单"));
    // The quantity is derived from e1 and e4 by pieceFiguresChanged. Typing into it would break
    // the rule quantity = pieces × quantity per piece.
    e_quantity->setReadOnly(true);
    auto *pieces = new QGridLayout;
    int col = 0;
    for (const auto &p : QList<QPair<QString, QWidget *>>{{QStringLiteral("每件数量"), e1},
                                                          {QStringLiteral("件单位"), e2},
                                                          {QStringLiteral("件数"), e4},
                                                          {QStringLiteral("客户订单号"), e_dj}}) {
        pieces->addWidget(new QLabel(p.first, entryPanel), 0, col);
        pieces->addWidget(p.second, 1, col++);
    }
    pieces->addWidget(OrdersButton, 1, col);
    entryLayout->insertLayout(entryLayout->count() - 1, pieces);
    connect(OrdersButton, &QPushButton::clicked, this, [this] { OrdersButtonClick(); });

    // ---- 历史记录 sits beside 利润计算; its panel covers the screen below
    // the header until the list is double-clicked
    HistoryButton = named<QPushButton>(headerArea, "HistoryButton", QStringLiteral("历史记录"));
    // Searches the header's layouts, nested ones included, for the one that directly holds
    // ProfitButton. indexOf gives -1 for the others, and inserting at the found index puts the new
    // button just before it.
    for (QBoxLayout *bar : headerArea->findChildren<QBoxLayout *>()) {
        const int at = bar->indexOf(ProfitButton);
        if (at >= 0) {
            bar->insertWidget(at, HistoryButton);
            break;
        }
    }
    q4h = named<DataSet>(this, "q4h");
    HistoryPanel = named<QFrame>(this, "HistoryPanel");
    // The panel belongs to no layout: HistoryButtonClick sets its geometry each time it opens. It
    // fills its own background so that the controls it covers do not show through.
    HistoryPanel->setFrameShape(QFrame::Panel);
    HistoryPanel->setAutoFillBackground(true);
    auto *historyLayout = new QVBoxLayout(HistoryPanel);
    g5 = named<DataGrid>(HistoryPanel, "g5");
    g5->setDataSet(q4h);
    g5->setColumns({GridColumn::text(QStringLiteral("销售日期"), 140),
                    GridColumn::text(QStringLiteral("销售单号"), 110),
                    GridColumn::text(QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("品名"), 180),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000")),
                    GridColumn::number(QStringLiteral("小计"), QStringLiteral("0.00")),
                    GridColumn::text(QStringLiteral("商品备注"), 150)});
    HistoryTotal = named<QLabel>(HistoryPanel, "HistoryTotal");
    historyLayout->addWidget(g5, 1);
    historyLayout->addWidget(HistoryTotal);
    HistoryPanel->setVisible(false);
    connect(HistoryButton, &QPushButton::clicked, this, [this] { HistoryButtonClick(); });
    connect(g5, &DataGrid::recordDoubleClicked, this, [this] { HistoryPanel->setVisible(false); });

    // ---- g4 lists the customer's open orders of the product here (the
    // sales-out bill's purchase prices are not offered)
    g4->setColumns({GridColumn::text(QStringLiteral("订货客商"), 120),
                    GridColumn::text(QStringLiteral("客户订单号"), 110),
                    GridColumn::text(QStringLiteral("交货日期"), 100),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##")),
                    GridColumn::number(QStringLiteral("完成数量"), QStringLiteral("0.##")),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000"))});
    connect(g4, &DataGrid::recordDoubleClicked, this, [this] { g4DblClick(); });
    // Connected after the starting texts were set, so the handler first runs on a real change of
    // either figure.
    connect(e1, &QLineEdit::textChanged, this, [this] { pieceFiguresChanged(); });
    connect(e4, &QLineEdit::textChanged, this, [this] { pieceFiguresChanged(); });
    connect(e4, &QLineEdit::returnPressed, this, [this] { focusAll(e_price); });
    connect(e1, &QLineEdit::returnPressed, this, [this] { e2->setFocus(); });
    // Runs after the sales-out bill's own handling (stock, the customer's
    // earlier prices; an empty name resets the entry and hides the grids).
    connect(e_proname, &QLineEdit::textChanged, this, [this](const QString &name) {
        // Setting e1 and e4 back also fires their textChanged handlers, which brings the computed
        // quantity back to 0.
        if (name.isEmpty()) {
            e1->setText(QStringLiteral("1"));
            e4->setText(QStringLiteral("0"));
            e2->setCurrentText(QString());
            e_dj->setText(QStringLiteral("-"));
        } else if (!g4->isVisible()) {
            // OrdersButtonClick is a toggle. Calling it just while g4 is hidden means a change of
            // name can open the order list but not close one already showing.
            OrdersButtonClick();
        }
    });

    // ---- line grid: the piece figures are edited, the quantity follows
    auto ro = [](GridColumn c) {
        // Marks a column as display only. It is used for product data and for derived figures such
        // as 数量, which lineFieldChanged computes from the two editable piece columns.
        c.readOnly = true;
        return c;
    };
    lineGrid->setColumns({GridColumn::text(QStringLiteral("客户订单号"), 90),
                          ro(GridColumn::text(QStringLiteral("品名"), 180)),
                          GridColumn::number(QStringLiteral("件数量"), QStringLiteral("件数"), QStringLiteral("0.##"), 60),
                          GridColumn::text(QStringLiteral("件单位"), 50),
                          GridColumn::number(QStringLiteral("件规格"), QStringLiteral("0.##"), 60),
                          ro(GridColumn::number(QStringLiteral("数量"), QStringLiteral("销售数量"), QStringLiteral("0.##"),
                                                70, FooterKind::Sum)),
                          ro(GridColumn::text(QStringLiteral("单位"), 50)),
                          GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.0000")),
                          ro(GridColumn::number(QStringLiteral("小计"), QStringLiteral("0.00"), 90, FooterKind::Sum)),
                          GridColumn::text(QStringLiteral("商品备注"), 150)});
    connect(lineQuery(), &DataSet::fieldChanged, this, [this](const QString &f) { lineFieldChanged(f); });

    // ---- prints: monthly account or cash
    PrintMenu->clear();
    // Both entries print the same bill and differ in the template name passed on; the
    // monthly-account one is the template named in makeSpec.
    PrintMenu->addAction(QStringLiteral("打印开票（月结）"), this, [this] { printBill(QStringLiteral("企业销售单")); });
    PrintMenu->addAction(QStringLiteral("打印开票（现金）"), this, [this] { printBill(QStringLiteral("企业销售单1")); });

    // The fields customerChosen writes match neither name tested here, so its own changes do not
    // call it again.
    connect(q1, &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f.compare(QStringLiteral("客户编号"), Qt::CaseInsensitive) == 0)
            customerChosen();
        else if (f.compare(QStringLiteral("预付款"), Qt::CaseInsensitive) == 0)
            recomputeTotals();
    });
    // The remark label is not bound to the query, so it is refreshed by hand whenever the current
    // bill may have changed: on moving, opening and cancelling.
    for (auto sig : {&DataSet::afterScroll, &DataSet::afterOpen, &DataSet::afterCancel})
        connect(q1, sig, this, [this] { showOrderRemark(); });
}

// Keeps the entry quantity equal to the product of the two figures: 12 per piece and 3 pieces show
// 36, and 2.5 with 3 shows 7.5. If either figure is missing or unreadable the quantity falls to 0
// instead of keeping an outdated value.
void PieceSalesBillScreen::pieceFiguresChanged()
{
    const auto perPiece = pieceFigure(e1), count = pieceFigure(e4);
    e_quantity->setText(perPiece && count ? formatNumber(*perPiece * *count, QStringLiteral("0.##"))
                                          : QStringLiteral("0"));
}

// Gives the piece figures of the entry line as quantity per piece, piece unit and piece count; the
// quantity passed in is not used. Missing figures count as 1 per piece and 0 pieces, though
// BposClick has already refused such an entry before handing over to the base class.
SalesBillScreen::LinePieces PieceSalesBillScreen::linePieces(const Money &) const
{
    return {pieceFigure(e1).value_or(Money(1)), e2->currentText().trimmed(), pieceFigure(e4).value_or(Money())};
}

// The text in e_dj was typed in or copied from an open order by g4DblClick. Any text other than
// blank or a dash wins over the bill's own order.
QString PieceSalesBillScreen::lineOrderReference() const
{
    // Without an order of its own the line delivers against the bill's.
    const QString ref = e_dj->text().trimmed();
    return ref.isEmpty() || ref == QStringLiteral("-") ? SalesBillScreen::lineOrderReference() : ref;
}

QString PieceSalesBillScreen::openOrdersSql()
{
    // From the product's order lines (by its index) to their orders; a line
    // in the main unit (单位编号 0) shows the product's own unit.
    return QStringLiteral(
        "select m.单位编号,m.数量,m.商品价格,m.完成数量,n.客户,n.客户订单号,n.交货日期,t.名称 as 订货客商,"
        "coalesce(e.单位,p.单位) as 单位 from 销售订单明细 m "
        "join 销售订单主表 n on n.订单号=m.单号 join Quenda_客户资料 t on t.编号=n.客户 "
        "left join 商品价格 e on e.编号=m.单位编号 left join 商品资料 p on p.商品编号=m.商品编号 "
        "where m.商品编号=:a and m.完成=0 and n.客户=:b order by n.客户订单号 desc,m.自动编号");
}

// Shows or hides the customer's open orders for the product in the entry line. It is also called
// whenever the product name changes, which is why a missing customer or product ends it silently
// instead of with a message.
void PieceSalesBillScreen::OrdersButtonClick()
{
    if (g4->isVisible()) {
        g4->setVisible(false);
        return;
    }
    DataSet *q1 = headerQuery();
    // A closed or empty header query yields 0, which is handled below as no customer chosen.
    const int customer = q1->isOpen() && !q1->isEmpty() ? q1->fieldByName(QStringLiteral("客户编号")).asInt() : 0;
    const QString product = E_tm->text().trimmed();
    if (customer == 0 || product.isEmpty() || e_proname->text().trimmed().isEmpty())
        return;
    DM()->OpenSQL(q6, openOrdersSql(), {{QStringLiteral("a"), product.toInt()}, {QStringLiteral("b"), customer}});
    // The grid appears only if something was found, so a product without open orders does not put
    // an empty list in the user's way.
    g4->setVisible(!q6->isEmpty());
}

QString PieceSalesBillScreen::customerHistorySql()
{
    // Parameter :a is the customer number. Bills come newest first and the lines within a bill in
    // ascending 自动编号. The line total is computed in the query, and the unit falls back to the
    // product's own when the line has no matching unit row.
    return QStringLiteral(
        "select m.*,n.销售单号,n.客户编号,n.销售日期,p.品名,coalesce(e.单位,p.单位) as 单位,"
        "m.数量*m.商品价格 as 小计 from 销售明细 m join 销售主表 n on m.单号=n.销售单号 "
        "left join 商品资料 p on p.商品编号=m.商品编号 left join 商品价格 e on e.编号=m.单位编号 "
        "where n.客户编号=:a order by n.销售日期 desc,n.销售单号 desc,m.自动编号");
}

// Opens the history of the bill's customer over the lower part of the screen, or closes it if it
// is showing. Unlike the order list, it is started by its own button, so a missing customer is
// reported.
void PieceSalesBillScreen::HistoryButtonClick()
{
    if (HistoryPanel->isVisible()) {
        HistoryPanel->setVisible(false);
        return;
    }
    DataSet *q1 = headerQuery();
    const int customer = q1->isOpen() && !q1->isEmpty() ? q1->fieldByName(QStringLiteral("客户编号")).asInt() : 0;
    if (customer == 0) {
        pieceBillInfo(QStringLiteral("请先选择客户~！"));
        return;
    }
    // A walk-in customer's history can be long: the first rows show while
    // the rest is read.
    q4h->close();
    // The connection, text and parameter are set on the data set first, because the background
    // read below takes its parameters from it.
    q4h->setDb(DM()->Connection1);
    q4h->setSql(customerHistorySql());
    q4h->setParam(QStringLiteral("a"), customer);
    openInBackground(q4h, DM()->Connection1, customerHistorySql(), q4h->params());
    HistoryTotal->setText(QStringLiteral("销售总额：") + linesQuantityTimesPrice(q4h).toString(2));
    // Leaves a margin of 8 and starts 4 below the header. In a 1000 × 700 screen with the header
    // ending at 200 the height is 700 - 204 - 8 = 488. With the header ending at 600 only 88 would
    // remain, not over 120, so the panel covers the whole screen instead, header included.
    const QRect area = rect().adjusted(8, headerArea->geometry().bottom() + 4, -8, -8);
    HistoryPanel->setGeometry(area.height() > 120 ? area : rect().adjusted(8, 8, -8, -8));
    HistoryPanel->setVisible(true);
    // Being outside the layouts, the panel has to be lifted above its sibling widgets to cover
    // them.
    HistoryPanel->raise();
    q4h->first();
}

// Takes only the customer's order number from the chosen row; price and quantity in the entry line
// stay as they are. From e_dj the number reaches the new line through lineOrderReference.
void PieceSalesBillScreen::g4DblClick()
{
    if (!q6->isOpen() || q6->isEmpty())
        return;
    e_dj->setText(q6->fieldByName(QStringLiteral("客户订单号")).asString());
    g4->setVisible(false);
    focusAll(e_bz);
}

void PieceSalesBillScreen::productChosen(DataSet &hit)
{
    // The base handling runs first, so that the preset unit and the focus on the piece count set
    // here have the last word.
    SalesBillScreen::productChosen(hit);
    e2->setCurrentText(QStringLiteral("件"));
    focusAll(e4);
}

// Checks the entry line from left to right and stops at the first problem with a message and the
// focus on the field concerned. Nothing is written here: adding the line is left to the base class
// once every check has passed.
void PieceSalesBillScreen::BposClick()
{
    DataSet *q2 = lineQuery();
    if (!isEditing() || !q2->isOpen())
        return;
    if (e_proname->text().trimmed().isEmpty()) {
        E_tm->setFocus();
        return;
    }
    // The focused widget may be the unit combo box, which focusAll does not accept, so that one
    // gets the plain focus.
    auto refuse = [](const QString &text, QWidget *focus) {
        pieceBillInfo(text);
        if (auto *e = qobject_cast<QLineEdit *>(focus))
            focusAll(e);
        else
            focus->setFocus();
    };
    // A figure that is no number is as good as none.
    const auto perPiece = pieceFigure(e1), count = pieceFigure(e4);
    // This catches a missing figure, not a zero. A typed 0 passes here and is stopped by the check
    // of the total below, as 0 × 3 = 0.
    if (!perPiece)
        return refuse(QStringLiteral("请输入件数规格!"), e1);
    if (e2->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入件数单位!"), e2);
    if (!count)
        return refuse(QStringLiteral("请输入件数数量!"), e4);
    // Refreshes e_quantity so that it matches the figures just checked before the base class takes
    // over.
    pieceFiguresChanged();
    if ((*perPiece * *count).isZero())
        return refuse(QStringLiteral("请输入销售商品总数量!"), e4);
    if (e_unit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!"), E_tm);
    // A product already on the bill may be loose items of the same goods.
    const int productId = E_tm->text().trimmed().toInt();
    // Only a line with the same product in its main unit (单位编号 0) raises the question; the same
    // product in another unit does not. The first match is enough, so the user is asked at most
    // once, and declining leaves the entry line as typed.
    const int pi = q2->fieldIndex(QStringLiteral("商品编号")), ui = q2->fieldIndex(QStringLiteral("单位编号"));
    for (int r = 0; r < q2->recordCount(); ++r)
        if (q2->valueAt(r, pi).toInt() == productId && q2->valueAt(r, ui).toInt() == 0) {
            if (MainWindow::AskDeclined(
                    QStringLiteral("表单中已有商品数据，请确认是否为散数商品，是否继续?是-确定输入，否-取消")))
                return;
            break;
        }
    SalesBillScreen::BposClick();
}

// Recomputes the quantity when a piece figure of an existing line is edited in the grid. With 3
// pieces of 12 the quantity is 36; changing 件规格 to 10 makes it 30.
void PieceSalesBillScreen::lineFieldChanged(const QString &field)
{
    DataSet *q2 = lineQuery();
    // Writing 数量 below changes a field of the same query, so the flag keeps this handler from
    // being entered again by its own write.
    if (m_settingQuantity || q2->state() != DataSet::Edit)
        return;
    if (field != QStringLiteral("件规格") && field != QStringLiteral("件数量"))
        return;
    // A changed line keeps 数量 = 件数量 × 件规格; a line being inserted
    // takes the entry line's figures as they are.
    m_settingQuantity = true;
    q2->setValue(QStringLiteral("数量"),
                 (q2->fieldByName(QStringLiteral("件数量")).asMoney() * q2->fieldByName(QStringLiteral("件规格")).asMoney())
                     .toVariant());
    m_settingQuantity = false;
}

void PieceSalesBillScreen::recomputeTotals()
{
    // The base totals come first, since the amount to collect below is based on the bill's net
    // amount.
    SalesBillScreen::recomputeTotals();
    if (!m5)
        return;  // still being built
    DataSet *q1 = headerQuery();
    const Money prepaid = q1->isOpen() && !q1->isEmpty() ? q1->fieldByName(QStringLiteral("预付款")).asMoney() : Money();
    // A net amount of 500.00 with 120.00 prepaid leaves 380.00 to collect; a prepayment above the
    // net amount makes it negative. The exact value is kept in m_m6 for printVariables, so
    // printing need not read back the formatted text.
    m_m6 = netAmount() - prepaid;
    m5->setText(formatNumber(prepaid, QStringLiteral("￥0.00")));
    m6->setText(formatNumber(m_m6, QStringLiteral("￥0.00")));
    // The main window's status panes count the lines and their quantity.
    DataSet *l = lineQuery();
    if (!Mainfrm() || !l->isOpen())
        return;
    const Money quantity = l->sumOf(QStringLiteral("数量"));
    Mainfrm()->s2()->setText(QStringLiteral("【企业销售开单 】【销售商品种类 】") + QString::number(l->recordCount()));
    Mainfrm()->s3()->setText(QStringLiteral("       【销售商品总数量 】") + quantity.toPlainString());
}

// The status panes are cleared only after the close was accepted. If it is refused the bill stays
// open, and its counts stay with it.
void PieceSalesBillScreen::closeEvent(QCloseEvent *e)
{
    DocumentScreen::closeEvent(e);
    if (e->isAccepted() && Mainfrm())
        Mainfrm()->ClearStatusPanes();
}

// Copies the customer's contact data into the bill, replacing what was there.
void PieceSalesBillScreen::customerChosen()
{
    DataSet *q1 = headerQuery();
    // Without this check, a customer field changing outside editing would overwrite the delivery
    // data stored with the bill.
    if (!isEditing() || !q1->isEditing())
        return;
    const DbRows rows = DM()->main().select(QStringLiteral("select 联系人,电话,地址 from Quenda_客户资料 where 编号=:a"),
                                            {{QStringLiteral("a"), q1->fieldByName(QStringLiteral("客户编号")).asInt()}});
    // An unknown customer blanks the three fields, so the previous customer's address cannot stay
    // on the bill.
    const QVariantList none = {QString(), QString(), QString()};
    const QVariantList &r = rows.isEmpty() ? none : rows.rows.first();
    q1->setValue(QStringLiteral("联系人"), r.value(0).toString());
    q1->setValue(QStringLiteral("送货电话"), r.value(1).toString());
    q1->setValue(QStringLiteral("送货地址"), r.value(2).toString());
}

// Shows the remark of the order named in the bill header. A dash stands for no order or an order
// that is not found; an order found without a remark shows an empty text.
void PieceSalesBillScreen::showOrderRemark()
{
    DataSet *q1 = headerQuery();
    const QString order = q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("订单编号")).toString().trimmed()
                                                         : QString();
    QString remark = QStringLiteral("-");
    if (!order.isEmpty() && order != QStringLiteral("-")) {
        const DbRows rows = DM()->main().select(QStringLiteral("select 备注 from 销售订单主表 where 订单号=:a"),
                                                {{QStringLiteral("a"), order}});
        if (!rows.isEmpty())
            remark = rows.rows.first().value(0).toString();
    }
    l14->setText(remark);
}

// Extends the base screen's print variables with those of this bill. The contact data and remark
// come from the widgets and the amount due from m_m6, so they match what the screen showed after
// the last recomputeTotals.
QList<QPair<QString, QString>> PieceSalesBillScreen::printVariables() const
{
    Session &s = session();
    DataSet *q1 = headerQuery();
    QList<QPair<QString, QString>> v = SalesBillScreen::printVariables();
    // Overwrites the variable if the base list already has that name and appends it otherwise, so
    // setting a value here does not leave the base's value beside it under the same name.
    auto set = [&v](const QString &name, const QString &value) {
        for (auto &p : v)
            if (p.first == name) {
                p.second = value;
                return;
            }
        v << qMakePair(name, value);
    };
    set(QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("出仓单"));
    set(QStringLiteral("流水单号"), a24->text());
    set(QStringLiteral("机器号"), QString::number(s.gMachineNo));
    set(QStringLiteral("预付金额"), q1->fieldByName(QStringLiteral("预付款")).asMoney().toString(2));
    set(QStringLiteral("应付金额"), m_m6.toString(2));
    set(QStringLiteral("送货电话"), a12->text());
    set(QStringLiteral("送货地址"), a13->text());
    set(QStringLiteral("联系人"), a23->text());
    set(QStringLiteral("销售类型"), a1->currentText());
    set(QStringLiteral("销售备注"), l14->text());
    return v;
}

}  // namespace tavk

#include "moc_piece_sales_bill_screen.cpp"
