/*
 * Lists stock by warehouse and product, starting with negative quantities, and traces the
 * movements of a chosen row. Searches meet in openStock, which adds the shop limit and fills q1
 * for the left grid. A trace takes product and shop from the current row of q1, sends them with
 * the dates as a request, and then reads the movements into q2 for the right grid. Double-clicking
 * a movement opens its document.
 */
#include "stock/stock_anomaly_screen.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/document_opener.h"
#include "core/shell/main_window.h"
#include "platform/keyed_lookup.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Compared with 说明 in the movement rows to colour stock-takings red, so it must equal the stored
// text exactly.
const QString kAnomalyStockTaking = QStringLiteral("仓库产品盘点");

// The stock rows with the product's and the warehouse's names.
const QString kAnomalyStockSelect = QStringLiteral(
    "select s.数量,s.仓库编号,s.商品编号,p.类别,p.品名,w.仓库名字 as 所属仓库,w.shopid as 机构 "
    "from 仓库库存 s left join 商品资料 p on p.商品编号=s.商品编号 left join 仓库资料 w on w.仓库编号=s.仓库编号 where ");

}  // namespace

// Builds and connects the widgets without reading data; FormShow fills in the shop, the end date
// and the first list.
StockAnomalyScreen::StockAnomalyScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setWindowTitle(QStringLiteral("仓库商品查询/仓库异常追踪"));
    // Closing the screen deletes it, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *tb1 = new QHBoxLayout;
    b_close = namedButton(this, "b_close", QStringLiteral("关闭"));
    c1 = named<QCheckBox>(this, "c1", QStringLiteral("只限于负数库存"));
    // Checked from the start to agree with the first list, which FormShow limits to negative
    // stock.
    c1->setChecked(true);
    com1 = named<QComboBox>(this, "com1");
    com1->addItems({QStringLiteral("商品名称"), QStringLiteral("商品类别")});
    f1 = named<QComboBox>(this, "f1");
    f1->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the choices.
    f1->setInsertPolicy(QComboBox::NoInsert);
    f1->setMinimumWidth(150);
    b_query = namedButton(this, "b_query", QStringLiteral("查询"));
    c2 = named<QCheckBox>(this, "c2");
    t1 = namedDate(this, "t1");
    t1->setDate(QDate(2011, 1, 1));
    t2 = namedDate(this, "t2");
    b_trace = namedButton(this, "b_trace", QStringLiteral("追踪库存流动"));
    tb1->addWidget(b_close);
    tb1->addWidget(c1);
    tb1->addWidget(com1);
    tb1->addWidget(f1);
    tb1->addWidget(b_query);
    tb1->addWidget(c2);
    tb1->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    tb1->addWidget(t1);
    tb1->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    tb1->addWidget(t2);
    tb1->addWidget(b_trace);
    tb1->addStretch();

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text(QStringLiteral("类别"), 80), GridColumn::text(QStringLiteral("品名"), 160),
                    GridColumn::text(QStringLiteral("商品编号"), 60), GridColumn::text(QStringLiteral("所属仓库"), 90),
                    GridColumn::text(QStringLiteral("仓库编号"), 60),
                    GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 60)});
    g2 = named<DataGrid>(this, "g2");
    g2->setDataSet(q2);
    g2->setColumns({GridColumn::text(QStringLiteral("说明"), 90), GridColumn::text(QStringLiteral("单号"), 120),
                    GridColumn::text(QStringLiteral("日期"), 130),
                    GridColumn::number(QStringLiteral("进仓"), QStringLiteral("0.##"), 60, FooterKind::Sum),
                    GridColumn::number(QStringLiteral("出仓"), QStringLiteral("0.##"), 60, FooterKind::Sum),
                    GridColumn::text(QStringLiteral("仓库"), 50), GridColumn::text(QStringLiteral("所属仓库"), 90)});
    g2->setGroupPanelVisible(true);
    // Called for the grid's rows at display time, when q2 may be closed or have fewer rows than
    // asked for. The field index and the row are therefore checked before the value is read;
    // otherwise the default colours are returned.
    g2->setRowColours([this](int row, int) {
        RowColours c;
        const int field = q2->isOpen() ? q2->fieldIndex(QStringLiteral("说明")) : -1;
        if (field >= 0 && row >= 0 && row < q2->recordCount() && q2->valueAt(row, field).toString() == kAnomalyStockTaking)
            c.text = Qt::red;
        return c;
    });
    for (DataGrid *g : {g1, g2})
        g->setReadOnly(true);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(g1);
    split->addWidget(g2);
    split->setSizes({480, 560});
    auto *v = new QVBoxLayout(this);
    v->addLayout(tb1);
    v->addWidget(split, 1);

    connect(b_close, &QPushButton::clicked, this, [this] { close(); });
    connect(b_query, &QPushButton::clicked, this, [this] { queryClick(); });
    // activated comes only from a choice by the user, not from setting the index in code.
    connect(com1, &QComboBox::activated, this, [this] { kindChosen(); });
    connect(f1, &QComboBox::editTextChanged, this, [this] { textChanged(); });
    // Enter queries only in internet mode; otherwise textChanged has already queried while the
    // user typed.
    connect(f1->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (session().gRunMode == QStringLiteral("互联网"))
            queryClick();
    });
    connect(b_trace, &QPushButton::clicked, this, [this] { traceClick(); });
    connect(g1, &DataGrid::recordDoubleClicked, this, [this] { traceClick(); });
    connect(g2, &DataGrid::recordDoubleClicked, this, [this] { movementDblClick(); });
}

// Does nothing without a data module. m_shop must be set before openStock, which reads it for the
// shop limit.
void StockAnomalyScreen::FormShow()
{
    if (!DM())
        return;
    m_shop = session().gAnomalyShopId;
    g2->setGroupPanelHint(session().gGroupPanelHint);
    t2->setDate(desktop().clock().today());
    openStock(QStringLiteral("s.数量<0 "), {});
}

// The select text ends in "where", so the condition passed in must not be empty. More is joined on
// with "and", so a top-level "or" in it would need brackets. On an error the message is shown.
void StockAnomalyScreen::openStock(const QString &where, const DbParamList &params)
{
    QString sql = kAnomalyStockSelect + where;
    DbParamList all = params;
    // Shop 0 means no limit. With shop 3, only stock in warehouses whose shopid is 3 is listed,
    // and :shop is bound to 3.
    if (m_shop != 0) {
        sql += QStringLiteral(" and s.仓库编号 in (select 仓库编号 from 仓库资料 where shopid=:shop )");
        all.append({QStringLiteral("shop"), m_shop});
    }
    sql += QStringLiteral(" order by p.类别,p.品名,s.仓库编号");
    try {
        DM()->OpenSQL(q1, sql, all);
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(errorMessage(e));
    }
}

// Searches by name or category through 商品资料, so a stock row whose product is not in that table is
// not found here, though the opening list can show it. The column comes from two fixed texts and
// the typed text is bound.
void StockAnomalyScreen::queryClick()
{
    const QString column = com1->currentIndex() == 1 ? QStringLiteral("类别") : QStringLiteral("品名");
    QString where = QStringLiteral(" s.商品编号 in (select 商品编号 from 商品资料 where ") + column +
                    QStringLiteral(" like :t escape '!') ");
    if (c1->isChecked())
        where += QStringLiteral(" and s.数量<0 ");
    openStock(where, {{QStringLiteral("t"), containsPattern(f1->currentText())}});
}

// An emptied box starts no query, so the last result stays until the button is pressed.
void StockAnomalyScreen::textChanged()
{
    // Over the internet each query is a round trip: only on Enter.
    if (session().gRunMode == QStringLiteral("互联网") || f1->currentText().isEmpty())
        return;
    queryClick();
}

// Only the category kind, index 1, offers a list to choose from; for names the user types freely.
void StockAnomalyScreen::kindChosen()
{
    if (com1->currentIndex() != 1)
        return;
    try {
        // The categories through their index, not the whole catalogue.
        const QStringList categories =
            distinctValues(DM()->main(), QStringLiteral("商品资料"), QStringLiteral("类别"), true, NullValue::AsEmptyText);
        // Kept because clear also wipes the edit text; it is put back once the list is filled.
        const QString typed = f1->currentText();
        // Clearing and refilling change the edit text, and each change would otherwise reach
        // textChanged and start a query.
        const QSignalBlocker block(f1);
        f1->clear();
        f1->addItems(categories);
        f1->setCurrentIndex(-1);
        f1->setEditText(typed);
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(errorMessage(e));
    }
}

// Traces the current stock row. The request has to go first: the select after it names no product,
// shop or dates, so those limits reach the result only through the request.
void StockAnomalyScreen::traceClick()
{
    if (!q1->isOpen() || MainWindow::CheckEmpty(q1))
        return;
    try {
        // The row's shop is sent, not its warehouse, so the trace is not narrowed to the warehouse
        // of the chosen row; the movement grid names the warehouse of each movement. A row without
        // a known warehouse has no 机构 and sends 0.
        DM()->insertRequest(QStringLiteral("prorunning"),
                            {{QStringLiteral("proid"), q1->value(QStringLiteral("商品编号")).toInt()},
                             {QStringLiteral("shopid"), q1->value(QStringLiteral("机构")).toInt()},
                             {QStringLiteral("bedate"), t1->date().toString(QStringLiteral("yyyy-MM-dd"))},
                             {QStringLiteral("enddate"), t2->date().toString(QStringLiteral("yyyy-MM-dd"))},
                             {QStringLiteral("dateid"), c2->isChecked() ? 1 : 0}});
        // Movements with the same 日期 are put in order by 编号. The left join keeps a movement whose
        // warehouse is not in 仓库资料, with an empty name.
        DM()->OpenSQL(q2, QStringLiteral("select t.单号,t.日期,t.说明,t.进仓,t.出仓,t.仓库,w.仓库名字 as 所属仓库 "
                                         "from 商品流动临时表 t left join 仓库资料 w on w.仓库编号=t.仓库 "
                                         "order by t.日期,t.编号"));
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
}

// Opens the document behind the current movement by its number; nothing happens before the first
// trace or when it found no movements.
void StockAnomalyScreen::movementDblClick()
{
    if (!q2->isOpen() || q2->isEmpty())
        return;
    DocumentOpener::OpenDocument(q2->value(QStringLiteral("单号")).toString());
}

}  // namespace tavk

#include "moc_stock_anomaly_screen.cpp"
