/*
 * Places the inherited report list on the left of a splitter and a read-only view of its selected
 * document on the right. A layout chosen by document kind supplies the header captions, the lines
 * query and the grid columns, and the constructor turns it into widgets once. From then on the
 * list query q1 drives everything: when it scrolls, opens or closes, showCurrent fills the header
 * from the list row, loads the lines into q2 and adds them up for the amount boxes. Each line's
 * subtotal and profit are calculated fields filled by lineCalc, so its handler must be connected
 * before q2 first opens.
 */
#include "reports/document_query_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/form_kit.h"
#include "platform/number_format.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// What each kind of document shows of itself. The header comes from the
// list's own row (its view already names the partner, warehouse and staff);
// the lines are read by the document's number, with the product's name and
// the line's unit (单位编号 0 is the product's main unit).
struct DocumentQueryLayout {
    // The order is the reading order on screen, two to a row. The caption is also the key of the
    // box in m_headerBoxes, so no caption may occur twice within one kind.
    QList<QPair<QString, QString>> header;  // caption, list column
    QString linesSql;
    // Must also name a column in lineColumns, or the line grid would not show the amount that
    // lineCalc works out.
    QString subtotalField;
    QVector<GridColumn> lineColumns;
    // Switches on the 利润 calculated field, the profit panel and its button; the lines table must
    // then have a 进价 column.
    bool profit = false;
};

// The table name is pasted into the SQL, so pass only a literal from this code; the document
// number is bound as :a. The left joins keep a line whose product or unit row is missing, and
// coalesce falls back to the product's main unit when the line's own unit is not found.
QString documentLinesSql(const char *table)
{
    return QStringLiteral("select m.*,p.品名,coalesce(u.单位,p.单位) as 单位 from ") + QString::fromUtf8(table) +
           QStringLiteral(" m left join 商品资料 p on p.商品编号=m.商品编号 left join 商品价格 u on u.编号=m.单位编号 "
                          "where m.单号=:a order by m.自动编号");
}

DocumentQueryLayout documentQueryLayout(DocumentQueryScreen::Kind kind)
{
    using K = DocumentQueryScreen::Kind;
    const QString price = QStringLiteral("0.0000"), money = QStringLiteral("0.00"), qty = QStringLiteral("0.##");
    DocumentQueryLayout l;
    // There is no default case: a new kind without a case here would come back with no header, no
    // query and no columns.
    switch (kind) {
    case K::PurchaseReceipts:
        l.header = {{"采购单号:", "进货单号"}, {"采购日期:", "进货日期"}, {"供应商名:", "名称"},
                    {"收货仓库:", "收货仓库"}, {"收货人员:", "收货员"},   {"订单号码:", "订单编号"},
                    {"制 单 人:", "开单人员"}, {"备注(M):", "进货备注"}};
        l.linesSql = documentLinesSql("进货明细");
        l.subtotalField = QStringLiteral("小计");
        l.lineColumns = {GridColumn::number("商品编号", "0", 70), GridColumn::text("品名", 180),
                         GridColumn::number("数量", qty, 70, FooterKind::Sum), GridColumn::text("单位", 50),
                         GridColumn::number("商品价格", price, 90),
                         GridColumn::number("小计", money, 100, FooterKind::Sum)};
        break;
    case K::SalesBills:
        l.header = {{"销售单号:", "销售单号"}, {"销售日期:", "销售日期"}, {"客户名称:", "名称"},
                    {"销售仓库:", "销售仓"},   {"销售人员:", "销售人员"}, {"订单编号:", "订单编号"},
                    {"开单人员:", "开单人员"}, {"备注:", "备注"}};
        l.linesSql = documentLinesSql("销售明细");
        l.subtotalField = QStringLiteral("小计");
        l.lineColumns = {GridColumn::number("商品编号", "0", 70), GridColumn::text("品名", 180),
                         GridColumn::number("数量", qty, 70, FooterKind::Sum), GridColumn::text("单位", 50),
                         GridColumn::number("商品价格", price, 90),
                         GridColumn::number("小计", money, 100, FooterKind::Sum), GridColumn::text("商品备注", 150)};
        l.profit = true;
        break;
    case K::PartsBills:
        l.header = {{"销售单号:", "单号"},     {"客户名称:", "名称"},         {"销售日期:", "销售日期"},
                    {"销售类型:", "销售类型"}, {"出货仓库:", "出货仓库"},     {"销售人员:", "销售人员"},
                    {"制单人员:", "制单人"}};
        l.linesSql = documentLinesSql("Quenda_销售明细");
        // The parts bill's subtotal goes by another field name, which is why lineCalc and the
        // totals reach it through m_subtotalField.
        l.subtotalField = QStringLiteral("商品小计");
        // Here the caption differs from the field. The field names stay the same as on the other
        // documents, because lineCalc reads 数量 and 商品价格 by name for every kind.
        l.lineColumns = {GridColumn::number("商品编号", "编号", "0", 70), GridColumn::text("品名", 180),
                         GridColumn::number("数量", qty, 70, FooterKind::Sum), GridColumn::text("单位", 50),
                         GridColumn::number("商品价格", "销售价格", price, 90),
                         GridColumn::number("商品小计", money, 100, FooterKind::Sum), GridColumn::text("商品备注", 150)};
        l.profit = true;
        break;
    }
    return l;
}

// A list value as the header box shows it: dates without their time.
QString documentHeaderValue(const QVariant &v)
{
    // The variant's real type decides, so 2024-03-05 14:20 shows as 2024-03-05 while numbers and
    // text fall through to toString. A null value gives an empty box.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

}  // namespace

// The match is exact and case-sensitive, so these names have to equal the formName of the report's
// spec.
std::optional<DocumentQueryScreen::Kind> DocumentQueryScreen::kindOf(const QString &formName)
{
    if (formName == QLatin1String("TYPurfrm"))
        return Kind::PurchaseReceipts;
    if (formName == QLatin1String("TYSellfrm"))
        return Kind::SalesBills;
    if (formName == QLatin1String("TZsellfoundfrm"))
        return Kind::PartsBills;
    return std::nullopt;
}

DocumentQueryScreen::DocumentQueryScreen(const ReportSpec &spec, Kind kind, QWidget *parent)
    : ReportScreen(spec, parent), m_kind(kind)
{
    // The layout itself is local; what showCurrent and lineCalc need later is copied into members.
    const DocumentQueryLayout l = documentQueryLayout(kind);
    m_headerFields = l.header;
    m_subtotalField = l.subtotalField;
    m_linesSql = l.linesSql;

    auto *pane = named<QWidget>(this, "documentPane");
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(4, 0, 0, 0);

    // ---- header, two captions and boxes a row
    auto *form = new QGridLayout;
    QList<QList<FormCell>> rows;
    for (int i = 0; i < l.header.size(); ++i) {
        QLineEdit *box = namedReadOnly(pane, "headerBox");
        // Named after the list column, for example h_进货单号, so that each box can be found on its
        // own.
        box->setObjectName(QStringLiteral("h_") + l.header[i].second);
        m_headerBoxes.insert(l.header[i].first, box);
        // An even index opens a new row: eight fields fill four rows, and the parts bill's seven
        // leave one box alone in the fourth.
        if (i % 2 == 0)
            rows.append(QList<FormCell>());
        rows.last().append({l.header[i].first, box});
    }
    layOutForm(form, pane, rows);
    v->addLayout(form);

    // ---- amounts
    QStringList amounts;
    // These captions are the keys showCurrent looks the boxes up by. They must match its texts
    // exactly, since a caption without a box is skipped silently.
    switch (kind) {
    case Kind::PurchaseReceipts: amounts = {"采购金额:", "折扣金额:", "应付金额:"}; break;
    case Kind::SalesBills: amounts = {"销售金额:", "折扣金额:", "税项金额:", "应收金额:"}; break;
    case Kind::PartsBills: amounts = {"销售金额:"}; break;
    }
    auto *amountRow = new QHBoxLayout;
    int n = 0;
    for (const QString &caption : amounts) {
        QLineEdit *box = namedReadOnly(pane, "amountBox");
        // Numbered by position, so the amount due is d3 on a purchase receipt and d4 on a sales
        // bill.
        box->setObjectName(QStringLiteral("d%1").arg(++n));
        m_amountBoxes.insert(caption, box);
        amountRow->addWidget(new QLabel(caption, pane));
        amountRow->addWidget(box);
    }
    amountRow->addStretch(1);
    v->addLayout(amountRow);

    // ---- lines
    q2 = named<DataSet>(this, "q2");
    // Declared before the first load so that every load carries them. 利润 exists only for the sales
    // documents, and the later code tests for it by its index.
    q2->addCalculatedField(m_subtotalField, FieldType::Money);
    if (l.profit)
        q2->addCalculatedField(QStringLiteral("利润"), FieldType::Money);
    connect(q2, &DataSet::calcFields, this, [this] { lineCalc(); });
    lineGrid = named<DataGrid>(pane, "lineGrid");
    lineGrid->setReadOnly(true);
    lineGrid->setDataSet(q2);
    lineGrid->setColumns(l.lineColumns);
    v->addWidget(lineGrid, 1);

    // ---- profit panel (sales documents)
    if (l.profit) {
        profitPanel = named<QWidget>(pane, "profitPanel");
        auto *pv = new QVBoxLayout(profitPanel);
        pv->setContentsMargins(0, 0, 0, 0);
        profitGrid = named<DataGrid>(profitPanel, "profitGrid");
        profitGrid->setReadOnly(true);
        // Both grids show the same dataset, so the profit view needs no query of its own.
        profitGrid->setDataSet(q2);
        profitGrid->setColumns({GridColumn::text("品名", 180),
                                GridColumn::number("数量", "0.##", 70),
                                GridColumn::text("单位", 50),
                                GridColumn::number("商品价格", "0.0000", 90),
                                GridColumn::number(m_subtotalField, "0.00", 100, FooterKind::Sum),
                                GridColumn::number("进价", "0.0000", 90),
                                GridColumn::number("利润", "0.00", 100, FooterKind::Sum)});
        profitTotal = named<QLabel>(profitPanel, "profitTotal");
        pv->addWidget(profitGrid, 1);
        pv->addWidget(profitTotal);
        // Stays hidden until ProfitClick has checked the right, although the line profits are
        // worked out on every load.
        profitPanel->setVisible(false);
        v->addWidget(profitPanel, 1);

        ProfitButton = named<QToolButton>(this, "ProfitButton", QStringLiteral("利润查询"));
        ProfitButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ProfitButton->setAutoRaise(true);
        if (auto *bar = qobject_cast<QBoxLayout *>(b0->parentWidget()->layout()))
            bar->insertWidget(bar->indexOf(b0) + 1, ProfitButton);
        connect(ProfitButton, &QToolButton::clicked, this, [this] { ProfitClick(); });
    }

    // The list on the left, the document on the right.
    auto *split = new QSplitter(Qt::Horizontal, this);
    // The splitter must take the grid's place before the grid moves into it; moved first, g1 would
    // leave the layout and there would be nothing to replace. replaceWidget hands back the old
    // layout item, not the grid, and the caller has to delete it.
    if (QLayoutItem *was = layout()->replaceWidget(g1, split))
        delete was;
    split->addWidget(g1);
    split->addWidget(pane);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // Connected last, because showCurrent uses q2 and the boxes built above. Closing counts too,
    // so a closed list does not leave an old document standing.
    for (auto sig : {&DataSet::afterScroll, &DataSet::afterOpen, &DataSet::afterClose})
        connect(q1, sig, this, [this] { showCurrent(); });
    clearPanes();
}

// Headers go blank while the amounts show a formatted zero. Closing q2 empties both grids at once.
void DocumentQueryScreen::clearPanes()
{
    for (QLineEdit *e : std::as_const(m_headerBoxes))
        e->clear();
    q2->close();
    m_linesTotal = m_profit = Money();
    for (QLineEdit *e : std::as_const(m_amountBoxes))
        e->setText(formatNumber(Money(), QStringLiteral("￥0.00")));
    if (profitTotal)
        profitTotal->setText(QStringLiteral("本单利润：") + formatNumber(Money(), QStringLiteral("￥0.00")));
}

void DocumentQueryScreen::showCurrent()
{
    // The order of the tests keeps the key field from being read on a closed or empty list. A row
    // with a blank number is treated like no row.
    const QString no = q1->isOpen() && !q1->isEmpty() ? q1->fieldByName(spec().keyField).asString() : QString();
    if (no.isEmpty()) {
        clearPanes();
        return;
    }
    for (const auto &f : std::as_const(m_headerFields))
        m_headerBoxes.value(f.first)->setText(documentHeaderValue(q1->value(f.second)));
    DM()->OpenSQL(q2, m_linesSql, {{QStringLiteral("a"), no}});
    m_linesTotal = m_profit = Money();
    // A purchase receipt has no 利润 field, so pi is negative and m_profit stays zero.
    const int si = q2->fieldIndex(m_subtotalField), pi = q2->fieldIndex(QStringLiteral("利润"));
    for (int r = 0; r < q2->recordCount(); ++r) {
        m_linesTotal += Money::fromVariant(q2->valueAt(r, si));
        if (pi >= 0)
            m_profit += Money::fromVariant(q2->valueAt(r, pi));
    }
    auto show = [this](const char *caption, const Money &m) {
        if (QLineEdit *e = m_amountBoxes.value(QString::fromUtf8(caption)))
            e->setText(formatNumber(m, QStringLiteral("￥0.00")));
    };
    switch (m_kind) {
    case Kind::PurchaseReceipts: {
        // The receipt's row holds a discount rate, not an amount, so the discount is worked out
        // from the sum of the lines. Lines of 200.00 with a discount of 10.00 leave 190.00
        // payable.
        const Money discount = m_linesTotal.percent(q1->fieldByName(QStringLiteral("折扣比例")).asMoney());
        show("采购金额:", m_linesTotal);
        show("折扣金额:", discount);
        show("应付金额:", m_linesTotal - discount);
        break;
    }
    case Kind::SalesBills: {
        // The amount due as the bill itself forms it and its receivable
        // holds: after the discount, with the tax.
        const Money discount = q1->fieldByName(QStringLiteral("折扣金额")).asMoney();
        const Money tax = q1->fieldByName(QStringLiteral("应交税金")).asMoney();
        show("销售金额:", m_linesTotal);
        show("折扣金额:", discount);
        show("税项金额:", tax);
        // Discount and tax are taken as amounts from the bill's row: lines of 1000.00, a discount
        // of 50.00 and tax of 30.00 make 980.00 due.
        show("应收金额:", m_linesTotal - discount + tax);
        break;
    }
    case Kind::PartsBills: show("销售金额:", m_linesTotal); break;
    }
    // This is the plain sum of the line profits; the bill's discount and tax do not enter it.
    if (profitTotal)
        profitTotal->setText(QStringLiteral("本单利润：") + formatNumber(m_profit, QStringLiteral("￥0.00")));
}

// Runs for q2's rows through calcFields. With quantity 3, price 12.00 and 进价 9.00 the subtotal is
// 36.00 and the profit (12.00 - 9.00) * 3 = 9.00. 进价 is read only when 利润 exists, so the purchase
// lines need no such column.
void DocumentQueryScreen::lineCalc()
{
    const Money qty = q2->fieldByName(QStringLiteral("数量")).asMoney();
    const Money price = q2->fieldByName(QStringLiteral("商品价格")).asMoney();
    q2->fieldByName(m_subtotalField).setMoney(qty * price);
    if (q2->fieldIndex(QStringLiteral("利润")) >= 0)
        q2->fieldByName(QStringLiteral("利润"))
            .setMoney((price - q2->fieldByName(QStringLiteral("进价")).asMoney()) * qty);
}

void DocumentQueryScreen::ProfitClick()
{
    // Purchase receipts never build the panel.
    if (!profitPanel)
        return;
    // Going back to the plain lines needs no right; only showing the profit does, and it is
    // checked again each time.
    if (profitPanel->isVisible()) {
        profitPanel->setVisible(false);
        lineGrid->setVisible(true);
        return;
    }
    if (!LoginDialog::HasRight(60))
        return;
    lineGrid->setVisible(false);
    profitPanel->setVisible(true);
}

QString DocumentQueryScreen::headerText(const QString &caption) const
{
    // QHash::value gives a null pointer for an unknown caption, hence the test.
    const QLineEdit *e = m_headerBoxes.value(caption);
    return e ? e->text() : QString();
}

// Returns the formatted text with its ￥ sign; for calculation use linesTotal or profit.
QString DocumentQueryScreen::amountText(const QString &caption) const
{
    const QLineEdit *e = m_amountBoxes.value(caption);
    return e ? e->text() : QString();
}

}  // namespace tavk
