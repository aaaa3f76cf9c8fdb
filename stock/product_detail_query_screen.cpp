/*
 * Builds a product search whose text box, mode buttons and stock tick feed one SQL statement, and
 * whose result rows fill the grid through q1. The constructor wires every control, then FormShow
 * loads a first set of rows and the category list, and from then on search replaces the rows.
 * Columns are handled apart from rows: both queries select every field, so a price tick only
 * rebuilds the grid's columns and runs no query. Database errors from either query end up in a
 * message on the main window.
 */
#include "stock/product_detail_query_screen.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/keyed_lookup.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kDetailQueryTitle = QStringLiteral("商品详细资料查询");

}  // namespace

ProductDetailQueryScreen::ProductDetailQueryScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setWindowTitle(kDetailQueryTitle);
    // Closing destroys the screen together with its child widgets and q1, so a pointer kept to it
    // is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    E1 = new ProductDetailSearchBox(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setEditable(true);
    E1->setInsertPolicy(QComboBox::NoInsert);
    E1->setMinimumWidth(180);
    R1 = named<QRadioButton>(this, "R1", QStringLiteral("按商品类别"));
    R2 = named<QRadioButton>(this, "R2", QStringLiteral("按品名或助记码"));
    R3 = named<QRadioButton>(this, "R3", QStringLiteral("按条形码"));
    R2->setChecked(true);
    auto *modes = new QButtonGroup(this);
    // The group is exclusive, so one mode is on at a time; search relies on this when it treats
    // "neither R3 nor R1" as R2.
    for (QRadioButton *r : {R1, R2, R3})
        modes->addButton(r);
    C_stock = named<QCheckBox>(this, "C_stock", QStringLiteral("只限于库存商品"));
    B_query = namedButton(this, "B_query", QStringLiteral("查询"));
    C_sale = named<QCheckBox>(this, "C_sale", QStringLiteral("销售价"));
    C_sale->setChecked(true);
    C_vip = named<QCheckBox>(this, "C_vip", QStringLiteral("贵宾价"));
    C_wholesale = named<QCheckBox>(this, "C_wholesale", QStringLiteral("批发价"));
    C_cost = named<QCheckBox>(this, "C_cost", QStringLiteral("进货价"));
    B_manage = namedButton(this, "B_manage", QStringLiteral("进入管理"));
    B_close = namedButton(this, "B_close", QStringLiteral("关闭页面"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询内容"), this));
    top->addWidget(E1);
    for (QWidget *w : std::initializer_list<QWidget *>{R1, R2, R3, C_stock, B_query})
        top->addWidget(w);
    top->addStretch();
    auto *second = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{C_sale, C_vip, C_wholesale, C_cost})
        second->addWidget(w);
    second->addStretch();
    second->addWidget(B_manage);
    second->addWidget(B_close);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setReadOnly(true);
    g1->setGroupPanelVisible(true);
    // Needs g1 and the price boxes to exist already, since it reads their ticks.
    applyColumns();

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(second);
    v->addWidget(g1, 1);

    // Runs before the list opens, so a category picked from it is already searched as a category.
    // setChecked does not emit clicked, so modeChosen is not run and the typed text stays.
    E1->beforePopup = [this] {
        if (!R1->isChecked())
            R1->setChecked(true);
    };
    for (QRadioButton *r : {R1, R2, R3})
        connect(r, &QRadioButton::clicked, this, [this] { modeChosen(); });
    connect(E1->lineEdit(), &QLineEdit::returnPressed, this, [this] { search(); });
    connect(E1, &QComboBox::editTextChanged, this, [this] {
        // Over the internet each search is a round trip: only on Enter.
        if (session().gRunMode != QStringLiteral("互联网"))
            search();
    });
    connect(B_query, &QPushButton::clicked, this, [this] { search(); });
    for (QCheckBox *c : {C_sale, C_vip, C_wholesale})
        connect(c, &QCheckBox::toggled, this, [this] { applyColumns(); });
    connect(C_cost, &QCheckBox::clicked, this, [this](bool on) { costTicked(on); });
    connect(B_manage, &QPushButton::clicked, this, [] {
        ScreenOpening opening;
        opening.rights = {47};
        openScreen(QStringLiteral("Tproglfrm"), opening);
    });
    connect(B_close, &QPushButton::clicked, this, [this] { close(); });
}

void ProductDetailQueryScreen::FormShow()
{
    if (!DM())
        return;
    g1->setGroupPanelHint(session().gGroupPanelHint);
    try {
        // Starts with the 50 highest product numbers, so the grid has rows before anything is
        // typed.
        DM()->OpenSQL(q1, QStringLiteral("select * from 商品资料 order by 商品编号 desc limit 50"));
        // The categories through their index, not the whole catalogue.
        const QStringList categories =
            distinctValues(DM()->main(), QStringLiteral("商品资料"), QStringLiteral("类别"), true, NullValue::AsEmptyText);
        // Filling the box changes its edit text, which would otherwise start searches through
        // editTextChanged.
        const QSignalBlocker block(E1);
        E1->clear();
        E1->addItems(categories);
        // Adding items to an empty combo box selects the first one; this undoes that, so no
        // category stands in the box as search text.
        E1->setCurrentIndex(-1);
        E1->setEditText(QString());
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(errorMessage(e));
    }
}

void ProductDetailQueryScreen::modeChosen()
{
    // Clearing the text can trigger search, which returns at once on empty text, so the grid keeps
    // its earlier rows until something new is entered.
    E1->setEditText(QString());
    E1->setFocus();
}

void ProductDetailQueryScreen::search()
{
    const QString t = E1->currentText();
    if (t.isEmpty())
        return;
    // The statement ends in "where", so exactly one mode condition must follow; the stock
    // condition before it brings its own "and". With C_stock and R3 ticked it reads: where 商品编号 in
    // (...) and 条形码 = :t order by 类别,品名.
    QString sql = QStringLiteral("select * from 商品资料 where ");
    // Any non-zero quantity counts, negative ones included, but only in a warehouse that has a row
    // in 仓库资料.
    if (C_stock->isChecked())
        sql += QStringLiteral(" 商品编号 in (select m.商品编号 from 仓库库存 m,仓库资料 n where m.数量<>0 and "
                              "m.仓库编号=n.仓库编号 ) and ");
    DbParamList params;
    if (R3->isChecked()) {
        // An exact match, unlike the other two modes: part of a barcode does not find the product.
        sql += QStringLiteral(" 条形码 = :t ");
        params.append({QStringLiteral("t"), t});
    } else if (R1->isChecked()) {
        sql += QStringLiteral(" 类别 like :t escape '!' ");
        params.append({QStringLiteral("t"), containsPattern(t)});
    } else {
        // The parentheses matter: "and" binds tighter than "or", so without them the stock
        // condition would limit only the 品名 test.
        sql += QStringLiteral(" ( 品名 like :t escape '!' or 条码助记 like :t escape '!' or 条码助记 like :m escape '!' ) ");
        params.append({QStringLiteral("t"), containsPattern(t)});
        params.append({QStringLiteral("m"), mnemonicPattern(t)});
    }
    sql += QStringLiteral(" order by 类别,品名");
    try {
        DM()->OpenSQL(q1, sql, params);
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(errorMessage(e));
    }
}

void ProductDetailQueryScreen::costTicked(bool on)
{
    // Only ticking asks for the right; unticking goes straight on to hide the columns.
    if (on && !LoginDialog::HasRight(6)) {
        const QSignalBlocker block(C_cost);
        C_cost->setChecked(false);
        return;
    }
    // applyColumns reads this flag and not the box, so the cost columns appear only after the
    // check above has passed.
    m_costShown = on;
    applyColumns();
}

void ProductDetailQueryScreen::applyColumns()
{
    const QString money = QStringLiteral("0.00");
    QVector<GridColumn> c;
    // The list is rebuilt whole each time to keep the order fixed: 7 leading columns, the chosen
    // prices, 7 trailing ones. At the start only C_sale is ticked, giving 15; with every price
    // shown there are 19, as cost adds two.
    c << GridColumn::checkBox(QStringLiteral("停用"), 40) << GridColumn::text(QStringLiteral("条码助记"), 90)
      << GridColumn::text(QStringLiteral("商品编号"), 60) << GridColumn::text(QStringLiteral("类别"), 80)
      << GridColumn::text(QStringLiteral("品名"), 180) << GridColumn::text(QStringLiteral("单位"), 40)
      << GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("仓库库存"), QStringLiteral("0.##"), 70);
    if (C_sale->isChecked())
        c << GridColumn::number(QStringLiteral("报价"), QStringLiteral("推荐销售价"), money, 80);
    if (C_vip->isChecked())
        c << GridColumn::number(QStringLiteral("贵宾价"), money, 80);
    if (C_wholesale->isChecked())
        c << GridColumn::number(QStringLiteral("一级价"), QStringLiteral("批发售价"), money, 80);
    if (m_costShown)
        c << GridColumn::number(QStringLiteral("平均价"), QStringLiteral("平均价格"), money, 80)
          << GridColumn::number(QStringLiteral("进价"), QStringLiteral("最新进价"), money, 80);
    c << GridColumn::number(QStringLiteral("下限"), QStringLiteral("0.##"), 50)
      << GridColumn::number(QStringLiteral("上限"), QStringLiteral("0.##"), 50) << GridColumn::text(QStringLiteral("产地"), 80)
      << GridColumn::text(QStringLiteral("规格"), 100) << GridColumn::text(QStringLiteral("条形码"), 110)
      << GridColumn::text(QStringLiteral("保修备注"), 100) << GridColumn::text(QStringLiteral("备注"), 150);
    for (GridColumn &col : c)
        col.readOnly = true;
    g1->setColumns(c);
}

QStringList ProductDetailQueryScreen::shownFields() const
{
    // Read back from the grid, in its column order, rather than worked out from the ticks.
    QStringList f;
    for (const GridColumn &c : g1->columns())
        f << c.field;
    return f;
}

}  // namespace tavk

#include "moc_product_detail_query_screen.cpp"
