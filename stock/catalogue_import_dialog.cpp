/*
 * Lets the user browse a SQLite product library and copy one product into the main database.
 * openCatalogue makes the connection: it closes the old lists, checks the file, fills the
 * categories in qType and a first set of products in q1, and stores the connection in m_catalogue
 * last. A click on a category, the search button and an edit of the category box each build a
 * condition for listProducts, which refills q1. The menu on g1 works on q1's current row: it
 * searches the web for the name, or importClick writes the product through DM()->main().
 */
#include "stock/catalogue_import_dialog.h"

#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/db_read_only.h"
#include "platform/desktop.h"
#include "stock/product_master_tools.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kCatalogueOffline = QStringLiteral("联网失败，请检查网络~!");

// Counts the opens of this program run, across all dialogs. Each open takes the next number, so
// the connections are called catalogue_1, catalogue_2 and so on, and a new one can't collide with
// one that is still held.
int g_catalogueConnections = 0;

}  // namespace

CatalogueImportDialog::CatalogueImportDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("网上产品资料库"));
    setModal(true);
    resize(860, 560);

    searchPanel = new QWidget(this);
    searchPanel->setObjectName(QStringLiteral("searchPanel"));
    auto *bar = new QHBoxLayout(searchPanel);
    bar->setContentsMargins(0, 0, 0, 0);
    E1 = named<QLineEdit>(searchPanel, "E1");
    E2 = named<QComboBox>(searchPanel, "E2");
    E2->setEditable(true);
    // Typed text is a filter, not a new category: without NoInsert, Enter in the box would add it
    // to the list.
    E2->setInsertPolicy(QComboBox::NoInsert);
    B_query = namedButton(searchPanel, "B_query", QStringLiteral("查询"));
    bar->addWidget(new QLabel(QStringLiteral("品名或助记码（拼音）查询"), searchPanel));
    bar->addWidget(E1);
    bar->addWidget(new QLabel(QStringLiteral("商品类别"), searchPanel));
    bar->addWidget(E2);
    bar->addWidget(B_query);
    B_file = namedButton(this, "B_file", QStringLiteral("选择资料库文件"));
    auto *top = new QHBoxLayout;
    top->addWidget(searchPanel, 1);
    top->addWidget(B_file);

    qType = new DataSet(this);
    qType->setObjectName(QStringLiteral("qType"));
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    gType = named<DataGrid>(this, "gType");
    gType->setDataSet(qType);
    gType->setColumns({GridColumn::text(QStringLiteral("类别"), QStringLiteral("<点击进入查询>"), 160)});
    gType->setToolTip(QStringLiteral("双击查询类别产品"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text(QStringLiteral("品名"), 220), GridColumn::text(QStringLiteral("类别"), 100),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("报价"), QStringLiteral("0.00"), 70),
                    GridColumn::text(QStringLiteral("保修备注"), 120)});
    g1->setToolTip(QStringLiteral("<右击菜单可以导入商品数据>"));
    for (DataGrid *g : {gType, g1})
        g->setReadOnly(true);

    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popup"));
    QAction *web = popup->addAction(QStringLiteral("网上查询"));
    web->setObjectName(QStringLiteral("N_web"));
    QAction *take = popup->addAction(QStringLiteral("将此商品导入系统商品资料库"));
    take->setObjectName(QStringLiteral("N_import"));
    g1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!q1->isOpen() || q1->isEmpty())
            return;
        // The web search has to stay the first action of the menu, because its caption is
        // rewritten here by position. The name comes from q1's current row, the same row
        // webSearchClick and importClick read later.
        popup->actions().at(0)->setText(QStringLiteral("网上查询商品-") + q1->value(QStringLiteral("品名")).toString());
        // A scroll area reports the menu position in coordinates of its viewport, so the viewport
        // does the mapping. Mapping from the view itself would shift the menu by the header's
        // size.
        popup->popup(g1->view()->viewport()->mapToGlobal(at));
    });

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(gType);
    split->addWidget(g1);
    split->setSizes({200, 660});
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(split, 1);

    connect(gType->view(), &QTableView::clicked, this, [this] { typeClicked(); });
    connect(E1, &QLineEdit::returnPressed, this, [this] { searchClick(); });
    connect(B_query, &QPushButton::clicked, this, [this] { searchClick(); });
    connect(E2, &QComboBox::editTextChanged, this, [this] { categoryChanged(); });
    connect(B_file, &QPushButton::clicked, this, [this] { chooseFileClick(); });
    connect(web, &QAction::triggered, this, [this] { webSearchClick(); });
    connect(take, &QAction::triggered, this, [this] { importClick(); });
}

CatalogueImportDialog::~CatalogueImportDialog()
{
    // The datasets hold the connection too: let go of it before it closes.
    qType->close();
    q1->close();
}

void CatalogueImportDialog::FormShow() { openCatalogue(session().gCatalogConnStr); }

// B_file is left out on purpose of the switch: after a failed open the lists and the search are
// disabled, but another file can still be chosen.
void CatalogueImportDialog::setBrowsing(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{searchPanel, gType, g1})
        w->setEnabled(on);
}

bool CatalogueImportDialog::openCatalogue(const QString &file)
{
    // The former catalogue is let go before the new file is looked at. A failed open therefore
    // leaves no catalogue at all, not the previous one.
    qType->close();
    q1->close();
    m_catalogue.reset();
    try {
        // An empty path, a folder and a missing file all fail here with a clear message. The throw
        // leads to the catch below, so these cases end like a database error: lists closed,
        // browsing disabled, false returned.
        if (!QFileInfo(file).isFile())
            throw DbError(QStringLiteral("找不到资料库文件：") + file);
        DbPtr db = openReadOnlySqlite(QStringLiteral("catalogue_%1").arg(++g_catalogueConnections), file);
        const QString problem = catalogueProblem(*db);
        if (!problem.isEmpty())
            throw DbError(problem);
        for (DataSet *q : {qType, q1})
            q->setDb(db);
        DM()->OpenSQL(qType, QStringLiteral("select distinct 类别 from 商品资料 order by 类别"));
        {
            // Filling the box changes its edit text, which would start categoryChanged in the
            // middle of the opening. The blocker ends with this block, before the products are
            // loaded.
            const QSignalBlocker block(E2);
            E2->clear();
            for (qType->first(); !qType->eof(); qType->next())
                E2->addItem(qType->value(QStringLiteral("类别")).toString());
            qType->first();
            // Adding the first item to an empty combo box selects it. Both the selection and the
            // text are reset, so that a search right after opening isn't narrowed to the first
            // category.
            E2->setCurrentIndex(-1);
            E2->setEditText(QString());
        }
        // The list starts with at most 50 enabled products, those with the highest 商品编号 first. The
        // limit belongs to this first view; listProducts sets none.
        DM()->OpenSQL(q1, QStringLiteral("select ") + catalogueColumnList() +
                              QStringLiteral(" from 商品资料 where 停用=0 order by 商品编号 desc limit 50"));
        // Stored after both queries have succeeded, so catalogueOpen() is true just for a
        // catalogue whose lists were loaded. On an exception it stays null from the reset above.
        m_catalogue = db;
    } catch (const std::exception &e) {
        qType->close();
        q1->close();
        setBrowsing(false);
        MainWindow::ShowInfo(kCatalogueOffline + QLatin1Char('\n') + errorMessage(e));
        return false;
    }
    setBrowsing(true);
    return true;
}

void CatalogueImportDialog::chooseFileClick()
{
    const QString file = desktop().fileDialogs().openFileName(
        {QStringLiteral("选择商品资料库"), QStringLiteral("商品资料库(*.db)|*.db|所有文件(*.*)|*.*"), QString(), QString()});
    if (!file.isEmpty())
        openCatalogue(file);
}

// Runs a product query on the open catalogue and does nothing without one. The where text goes
// into the SQL as it stands and may carry an order by, so it must be built from fixed text; what
// the user typed belongs in params. A failing query is reported, and the dialog stays usable.
void CatalogueImportDialog::listProducts(const QString &where, const DbParamList &params)
{
    if (!m_catalogue)
        return;
    try {
        DM()->OpenSQL(q1, QStringLiteral("select  ") + catalogueColumnList() + QStringLiteral("  from 商品资料 where ") + where,
                      params);
    } catch (const std::exception &e) {
        MainWindow::ShowInfo(errorMessage(e));
    }
}

void CatalogueImportDialog::typeClicked()
{
    if (!qType->isOpen() || qType->isEmpty())
        return;
    listProducts(QStringLiteral("类别=:a and 停用=0 order by 品名"),
                 {{QStringLiteral("a"), qType->value(QStringLiteral("类别")).toString()}});
}

void CatalogueImportDialog::searchClick()
{
    const QString t = E1->text();
    if (t.isEmpty())
        return;
    // The brackets around the three name and mnemonic tests are needed: "and" binds tighter than
    // "or", so without them the category would restrict the last test alone. The escape clause
    // makes "!" the sign that turns a following % or _ into an ordinary character.
    listProducts(QStringLiteral("(品名 like :t escape '!' or 条码助记 like :t escape '!' or 条码助记 like :m escape '!')"
                                "and 类别 like :k escape '!' order by 类别,品名"),
                 {{QStringLiteral("t"), containsPattern(t)},
                  {QStringLiteral("m"), mnemonicPattern(t)},
                  {QStringLiteral("k"), containsPattern(E2->currentText())}});
}

// Runs on each change of the text, typed or picked, and looks at the category alone, whatever
// stands in E1. An emptied box leaves the list as it is.
void CatalogueImportDialog::categoryChanged()
{
    const QString k = E2->currentText();
    if (k.isEmpty())
        return;
    listProducts(QStringLiteral("类别 like :k escape '!' order by 类别,品名 "), {{QStringLiteral("k"), containsPattern(k)}});
}

void CatalogueImportDialog::webSearchClick()
{
    if (!qType->isOpen() || qType->isEmpty() || !q1->isOpen() || q1->isEmpty())
        return;
    openWebSearch(q1->value(QStringLiteral("品名")).toString());
}

void CatalogueImportDialog::importClick()
{
    if (!q1->isOpen() || q1->isEmpty())
        return;
    // The values are copied out of the current row before any box is shown. The check, the
    // question and the import thus all speak of the same product.
    const CatalogueProduct product = catalogueProductOf([this](const QString &c) { return q1->value(c); });
    Db &main = DM()->main();
    try {
        // Checked before the question, so the user isn't asked to confirm a product whose name is
        // already taken.
        if (masterHasProductName(main, product.name)) {
            MainWindow::ShowInfo(catalogueNameTakenText());
            return;
        }
        if (MainWindow::AskDeclined(QStringLiteral("是否导入商品-") + product.name + QStringLiteral("到您的商品库？")))
            return;
        importCatalogueProduct(main, product);
    } catch (const CatalogueImportRefused &e) {
        // A refusal by the import rules is shown as plain information with its own text. Other
        // failures get an error box saying that nothing was imported. Both return before the
        // success message.
        MainWindow::ShowInfo(e.message());
        return;
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("商品资料没有导入：") + errorMessage(e));
        return;
    }
    MainWindow::ShowInfo(QStringLiteral("成功导入商品-") + product.name + QStringLiteral(" 到系统资料库~!"));
}

}  // namespace tavk

#include "moc_catalogue_import_dialog.cpp"
