// The product catalogue's list side: searches and filters, pictures, batch
// editing and fills, purchase history and stock, related screens, exports
// and prints.
#include "stock/product_catalogue_screen.h"

#include "core/shell/document_opener.h"
#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/product_search.h"
#include "platform/more_rows.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/datasource.h"
#include "platform/field_links.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Stored in 图片库.类别 and tested again when a picture is looked up. The insert in
// SmallPictureDblClick and the select in loadPicture share this constant, so a different value in
// one of them would leave new pictures unfound.
const QString kProductPictureKind = QStringLiteral("商品");
const QString kErrorTitle = QStringLiteral("温馨提示 ");
using Params = QList<QPair<QString, QVariant>>;

bool hasRight(int right) { return screenRegistry().hasRight(right); }

// Tries the two exception types that carry their own message text first and falls back to what(),
// read as UTF-8. The pointer form of dynamic_cast gives null for another type, so the tests simply
// fall through.
QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    if (const auto *ds = dynamic_cast<const DataSetError *>(&e))
        return ds->message();
    return QString::fromStdString(e.what());
}

// `text` is put in front of the error's own message. Callers with nothing to add pass an empty
// QString.
void showError(const QString &text, const std::exception &e)
{
    desktop().messages().error(kErrorTitle, text + errorText(e));
}

}  // namespace

// The label screen also depends on session().gFormMode, which this function does not set;
// LabelPrintClick sets it to 1 just before calling.
void openProductLabelDialog()
{
    openScreen(QStringLiteral("TYprophotofrm"));
}

// ---- building ----------------------------------------------------------------

void ProductCatalogueScreen::buildListUi(QHBoxLayout *bar)
{
    // Tool bar additions.
    CostButton = named<QPushButton>(this, "CostButton", QStringLiteral("查询进价"));
    BatchButton = named<QPushButton>(this, "BatchButton", QStringLiteral("批量修改"));
    AveragePriceButton = named<QPushButton>(this, "AveragePriceButton", QStringLiteral("批量修改平均价"));
    HistoryButton = named<QPushButton>(this, "HistoryButton", QStringLiteral("查询进货和库存"));
    PrintButton = named<QPushButton>(this, "PrintButton", QStringLiteral("打印"));
    ItButton = named<QPushButton>(this, "ItButton", QStringLiteral("IT商品库大全"));
    ItButton->setStyleSheet(QStringLiteral("color: red"));
    ItButton->setVisible(false);
    auto *printMenu = named<QMenu>(PrintButton, "printMenu");
    A_export = printMenu->addAction(QStringLiteral("导出EXCEL报表"));
    A_quoteList = printMenu->addAction(QStringLiteral("商品报价表"));
    A_detailList = printMenu->addAction(QStringLiteral("商品明细表"));
    // With a menu attached, a press on the button opens the menu, so the three actions are
    // connected below and the button's own clicked signal is not.
    PrintButton->setMenu(printMenu);
    // The bar must already end in its stretch. With four buttons and the stretch, count() is 5 and
    // `at` is 4: the six new buttons take places 4 to 9 and the stretch moves to 10, still last.
    const int at = bar->count() - 1;  // before the stretch
    int i = 0;
    for (QWidget *w : {static_cast<QWidget *>(CostButton), static_cast<QWidget *>(BatchButton),
                       static_cast<QWidget *>(AveragePriceButton), static_cast<QWidget *>(HistoryButton),
                       static_cast<QWidget *>(PrintButton), static_cast<QWidget *>(ItButton)})
        bar->insertWidget(at + i++, w);
    connect(CostButton, &QPushButton::clicked, this, &ProductCatalogueScreen::CostButtonClick);
    connect(BatchButton, &QPushButton::clicked, this, &ProductCatalogueScreen::BatchButtonClick);
    connect(AveragePriceButton, &QPushButton::clicked, this, &ProductCatalogueScreen::AveragePriceClick);
    connect(HistoryButton, &QPushButton::clicked, this, &ProductCatalogueScreen::HistoryButtonClick);
    connect(ItButton, &QPushButton::clicked, this, &ProductCatalogueScreen::CatalogueImportClick);
    connect(A_export, &QAction::triggered, this, &ProductCatalogueScreen::ExportExcelClick);
    connect(A_quoteList, &QAction::triggered, this, &ProductCatalogueScreen::PrintQuoteListClick);
    connect(A_detailList, &QAction::triggered, this, &ProductCatalogueScreen::PrintDetailListClick);

    // Left panel "万能查询".
    auto *leftPanel = named<QWidget>(this, "leftPanel");
    auto *left = new QVBoxLayout(leftPanel);
    LeftPictureButton = named<QToolButton>(leftPanel, "LeftPictureButton");
    left->addWidget(LeftPictureButton);
    left->addWidget(new QLabel(QStringLiteral("万能查询"), leftPanel));
    e_find = named<QLineEdit>(leftPanel, "e_find");
    // Lets eventFilter see Escape before the line edit handles it.
    e_find->installEventFilter(this);
    FindButton = named<QPushButton>(leftPanel, "FindButton", QStringLiteral("查询"));
    R_name = named<QRadioButton>(leftPanel, "R_name", QStringLiteral("商品名称或助记条码"));
    R_memo = named<QRadioButton>(leftPanel, "R_memo", QStringLiteral("备注查询"));
    R_spec = named<QRadioButton>(leftPanel, "R_spec", QStringLiteral("规格或编号"));
    // Name search is the default, and FindButtonClick also treats it as the remaining case when
    // neither R_memo nor R_spec is checked. These three buttons exclude one another because they
    // share leftPanel as parent; those in queryPanel form a separate group.
    R_name->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(e_find), static_cast<QWidget *>(FindButton), static_cast<QWidget *>(R_name),
                       static_cast<QWidget *>(R_memo), static_cast<QWidget *>(R_spec)})
        left->addWidget(w);
    P_small = named<QLabel>(leftPanel, "P_small");
    P_small->setToolTip(QStringLiteral("双击可保存图片"));
    P_small->setFixedSize(120, 90);
    // The pixmap is stretched to the label's 120 by 90, whatever the picture's own proportions
    // are.
    P_small->setScaledContents(true);
    P_small->setFrameShape(QFrame::Box);
    P_small->installEventFilter(this);
    left->addWidget(P_small);
    left->addStretch();
    connect(FindButton, &QPushButton::clicked, this, &ProductCatalogueScreen::FindButtonClick);
    connect(e_find, &QLineEdit::returnPressed, this, &ProductCatalogueScreen::FindButtonClick);
    // textEdited reports the user's typing but not changes made by code, so clearing the box on
    // Escape starts no search.
    connect(e_find, &QLineEdit::textEdited, this, &ProductCatalogueScreen::searchTextChanged);

    // Top right: category, tick boxes, query panel, pictures.
    searchPanel = named<QWidget>(this, "searchPanel");
    auto *top = new QHBoxLayout(searchPanel);
    top->addWidget(new QLabel(QStringLiteral("商品类别查询"), searchPanel));
    cb_find = named<FirstUseCombo>(searchPanel, "cb_find");
    cb_find->setEditable(true);
    // The box is editable because its text serves as a search term. NoInsert keeps Enter from
    // adding that term to the list of categories.
    cb_find->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(cb_find);
    C_all = named<QCheckBox>(searchPanel, "C_all", QStringLiteral("全部商品(包括停用)"));
    C_quote = named<QCheckBox>(searchPanel, "C_quote", QStringLiteral("只显示报价"));
    top->addWidget(C_all);
    top->addWidget(C_quote);
    auto *queryPanel = named<QGroupBox>(searchPanel, "queryPanel");
    auto *q = new QHBoxLayout(queryPanel);
    R_negative = named<QRadioButton>(queryPanel, "R_negative", QStringLiteral("负数库存"));
    R_disabled = named<QRadioButton>(queryPanel, "R_disabled", QStringLiteral("停用商品查询"));
    R_every = named<QRadioButton>(queryPanel, "R_every", QStringLiteral("所有商品查询"));
    R_related = named<QRadioButton>(queryPanel, "R_related", QStringLiteral("关联散数"));
    R_related->setChecked(true);
    QueryButton = named<QPushButton>(queryPanel, "QueryButton", QStringLiteral("查询"));
    for (QWidget *w : {static_cast<QWidget *>(R_negative), static_cast<QWidget *>(R_disabled),
                       static_cast<QWidget *>(R_every), static_cast<QWidget *>(R_related),
                       static_cast<QWidget *>(QueryButton)})
        q->addWidget(w);
    top->addWidget(queryPanel);
    C_pic = named<QCheckBox>(searchPanel, "C_pic", QStringLiteral("显示图片"));
    top->addWidget(C_pic);
    top->addStretch();
    // An editable combo emits this for typed text as well as for a picked entry, so
    // categoryChanged can run on each keystroke.
    connect(cb_find, &QComboBox::currentTextChanged, this, &ProductCatalogueScreen::categoryChanged);
    connect(C_all, &QCheckBox::toggled, this, &ProductCatalogueScreen::applyListFilter);
    connect(C_quote, &QCheckBox::toggled, this, &ProductCatalogueScreen::applyListFilter);
    connect(QueryButton, &QPushButton::clicked, this, &ProductCatalogueScreen::QueryButtonClick);
    connect(C_pic, &QCheckBox::toggled, this, &ProductCatalogueScreen::ShowPictureToggled);

    // Purchase history and stock of the current product.
    Qhistory = named<DataSet>(this, "Qhistory");
    Qstock = named<DataSet>(this, "Qstock");
    historyPanel = named<QWidget>(this, "historyPanel");
    auto *h = new QHBoxLayout(historyPanel);
    auto *hl = new QVBoxLayout;
    hl->addWidget(new QLabel(QStringLiteral("商品进货历史记录<点击进入查询>"), historyPanel));
    G_history = named<DataGrid>(historyPanel, "G_history");
    G_history->setDataSet(Qhistory);
    G_history->setToolTip(QStringLiteral("双击进入供货商采购单据记录"));
    G_history->setColumns({GridColumn::text(QStringLiteral("进货日期"), 130),
                           GridColumn::text(QStringLiteral("进货供应商"), 160),
                           GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 60),
                           GridColumn::text(QStringLiteral("单位"), 50),
                           GridColumn::number(QStringLiteral("商品价格"), QStringLiteral("0.00"))});
    hl->addWidget(G_history);
    auto *sl = new QVBoxLayout;
    sl->addWidget(new QLabel(QStringLiteral("商品仓库库存资料"), historyPanel));
    G_stock = named<DataGrid>(historyPanel, "G_stock");
    G_stock->setDataSet(Qstock);
    G_stock->setToolTip(QStringLiteral("双击进入商品跟踪/库存变动查询 （最近500条库存变动记录）"));
    G_stock->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70),
                         GridColumn::text(QStringLiteral("仓库名称"), 120),
                         GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.##"), 70)});
    sl->addWidget(G_stock);
    h->addLayout(hl, 3);
    h->addLayout(sl, 2);
    historyPanel->setMaximumHeight(220);
    // Stays hidden until HistoryButtonClick has loaded it. afterListScroll tests its visibility to
    // decide whether a row change has to run the two queries.
    historyPanel->setVisible(false);
    connect(G_history->view(), &QTableView::doubleClicked, this, &ProductCatalogueScreen::HistoryDblClick);
    connect(G_stock->view(), &QTableView::doubleClicked, this, &ProductCatalogueScreen::StockDblClick);

    // Pictures.
    picturePanel = named<QWidget>(this, "picturePanel");
    auto *pp = new QVBoxLayout(picturePanel);
    P_large = named<QLabel>(picturePanel, "P_large");
    P_large->setToolTip(QStringLiteral("双击可以关闭图片框"));
    P_large->setMinimumSize(240, 180);
    P_large->setScaledContents(true);
    P_large->installEventFilter(this);
    DeletePictureButton = named<QPushButton>(picturePanel, "DeletePictureButton", QStringLiteral("删除图片"));
    pp->addWidget(P_large, 1);
    pp->addWidget(DeletePictureButton);
    picturePanel->setVisible(false);
    connect(DeletePictureButton, &QPushButton::clicked, this, &ProductCatalogueScreen::DeletePictureClick);

    // The list and its pop-up.
    groupHint = named<QLabel>(this, "groupHint");
    {
        QFont f = groupHint->font();
        f.setPointSize(10);
        groupHint->setFont(f);
        groupHint->setStyleSheet(QStringLiteral("color: red"));
        groupHint->setIndent(10);
        groupHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // From here on G_pro, Qpro and detailPanel are used without being created, so they must exist
    // before buildListUi is called.
    setListColumns();
    listMenu = named<QMenu>(this, "listMenu");
    A_labels = listMenu->addAction(QStringLiteral("打印商品标签条码"));
    A_track = listMenu->addAction(QStringLiteral("跟踪商品最近500条库存变动"));
    A_oneBarcode = listMenu->addAction(QStringLiteral("自动生成单个条形码"));
    A_batchBarcodes = listMenu->addAction(QStringLiteral("批量补充生成商品条形码"));
    A_batchCategory = listMenu->addAction(QStringLiteral("批量修改产品类别-"));
    A_batchMnemonics = listMenu->addAction(QStringLiteral("批量修改产品助记码"));
    connect(A_labels, &QAction::triggered, this, &ProductCatalogueScreen::LabelPrintClick);
    connect(A_track, &QAction::triggered, this, &ProductCatalogueScreen::TrackMovementsClick);
    connect(A_oneBarcode, &QAction::triggered, this, &ProductCatalogueScreen::BarcodeButtonClick);
    connect(A_batchBarcodes, &QAction::triggered, this, &ProductCatalogueScreen::BatchBarcodesClick);
    connect(A_batchCategory, &QAction::triggered, this, &ProductCatalogueScreen::BatchCategoryClick);
    connect(A_batchMnemonics, &QAction::triggered, this, &ProductCatalogueScreen::BatchMnemonicsClick);
    G_pro->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position in viewport coordinates, so it is mapped through
    // viewport(). Mapping through the view itself would shift the menu by the height of the
    // header.
    connect(G_pro->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { listMenu->popup(G_pro->view()->viewport()->mapToGlobal(pos)); });
    connect(G_pro->view(), &QTableView::doubleClicked, this, &ProductCatalogueScreen::ListDblClick);
    // reloadList reads only the first rows; this connection is what brings in the following ones
    // when the user reaches the end of the list.
    readOnWhenScrolled(G_pro->view(), Qpro);
    // A failed write of a row in the grid has to reach batchEditFailed, because the transaction
    // opened in batchBeforePost is still pending at that moment.
    connect(G_pro, &DataGrid::errorOccurred, this, &ProductCatalogueScreen::batchEditFailed);

    // The inner layouts are created without a parent and get their owner when they are added to an
    // outer one, ending at `layout`, which belongs to the screen. `bar` is taken over in the same
    // way, so it must not have been installed elsewhere.
    auto *right = new QVBoxLayout;
    right->addWidget(searchPanel);
    right->addWidget(detailPanel);
    right->addWidget(historyPanel);
    right->addWidget(groupHint);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(G_pro, 1);
    listRow->addWidget(picturePanel);
    right->addLayout(listRow, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(leftPanel);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    MainWindow::LoadButtonImage(LeftPictureButton, QStringLiteral("c-1.bmp"));
    LoginDialog::LoadTexture(detailPanel);
    // An empty hint hides the label as well, so that it takes no room between the panels and the
    // list.
    groupHint->setText(session().gGroupPanelHint);
    groupHint->setVisible(!session().gGroupPanelHint.isEmpty());
}

// Replaces the grid's whole column set. It runs once while the screen is built and again whenever
// CostButtonClick flips m_costShown: 13 columns without the cost prices, 15 with them.
void ProductCatalogueScreen::setListColumns()
{
    const QString priceMask = QStringLiteral("￥,0.000;-￥,0.000");
    // Where two names are given, the first is the dataset field and the second the heading. Take
    // care with 报价: as a heading it stands over the flag field 报价是否, while the price field 报价
    // appears under the heading 销售报价.
    GridColumn stock = GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("现库存"), QStringLiteral("0.##"), 70);
    stock.readOnly = true;  // moved only by the stock postings
    GridColumn id = GridColumn::text(QStringLiteral("商品编号"), 0);
    QVector<GridColumn> columns{GridColumn::text(QStringLiteral("停用"), 40),
                                GridColumn::text(QStringLiteral("报价是否"), QStringLiteral("报价"), 40),
                                GridColumn::text(QStringLiteral("条码助记"), 90),
                                GridColumn::text(QStringLiteral("品名"), 180),
                                GridColumn::text(QStringLiteral("类别"), 90),
                                GridColumn::text(QStringLiteral("单位"), 50),
                                GridColumn::number(QStringLiteral("件数量"), QStringLiteral("0.##"), 50),
                                stock,
                                GridColumn::number(QStringLiteral("报价"), QStringLiteral("销售报价"), priceMask),
                                GridColumn::number(QStringLiteral("一级价"), QStringLiteral("批发价格"), priceMask),
                                GridColumn::number(QStringLiteral("贵宾价"), priceMask),
                                GridColumn::number(QStringLiteral("下限"), QStringLiteral("0.##"), 50),
                                GridColumn::text(QStringLiteral("条形码"), 110)};
    // The cost columns are left out of the set rather than hidden, so without the toggle they are
    // not part of the grid at all.
    if (m_costShown) {
        columns << GridColumn::number(QStringLiteral("进价"), QStringLiteral("最新进价"), QStringLiteral("0.00"))
                << GridColumn::number(QStringLiteral("平均价"), QStringLiteral("0.00"));
    }
    G_pro->setColumns(columns);
}

// Toggles the cost columns. It asks for the same right, 6, as HistoryButtonClick, whose panel
// shows purchase prices too; changing one check without the other would leave a second way to
// those prices.
void ProductCatalogueScreen::CostButtonClick()
{
    if (!hasRight(6))
        return;
    m_costShown = !m_costShown;
    setListColumns();
}

// Serves the three widgets on which buildListUi installs it: Escape in the search box, and double
// clicks on the two picture labels, which have no signal of their own for that. Returning true
// ends the event here; anything else goes on to the base class.
bool ProductCatalogueScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == e_find && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Clearing leaves the list as it stands, since FindButtonClick does nothing with an empty
        // text.
        e_find->clear();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == P_small) {
            SmallPictureDblClick();
            return true;
        }
        if (watched == P_large) {
            LargePictureDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- searches ------------------------------------------------------------------

QString ProductCatalogueScreen::categoryTerm(Params &params) const
{
    // Adds :c to the parameters and returns the condition that uses it, so both must end up in the
    // same statement. The escape character in the text has to agree with the one containsPattern
    // writes. A product whose 类别 is null does not satisfy the condition.
    params.append({QStringLiteral("c"), containsPattern(cb_find->currentText())});
    return QStringLiteral("类别 like :c escape '!'");
}

namespace {

// The list is read a page at a time in its order (productSearchLimits()):
// the first rows show at once, the next as the list is scrolled to its end
// (an action on every listed product reads the rest first).

// The rows whose keys a page of `keys` (a select of 商品编号 ordered by
// `order`) holds, in that order: the keys are found and skipped on an
// index where the conditions allow, the wide rows read only for the page.
QString pagedRows(const QString &keys, const QString &order)
{
    // The order is given twice because rows fetched by key have no order of their own, and the two
    // must agree. The orders passed in this file end in 商品编号, so products equal in category and
    // name still have a fixed sequence and a page boundary cannot repeat or skip one.
    return productPagedRows(QStringLiteral("*"), keys + QStringLiteral(" order by ") + order, order);
}

// The list order of a search or a category: on SQLite walked on its
// covering index, testing each row there; on PostgreSQL the hits sorted
// (walking the index there reads every row it passes from the table where
// the page is not known to be visible to all).
QString walkedOrder()
{
    // Appending '' leaves a category's text as it is but makes the sort term an expression, which
    // an index on the plain column cannot supply. That is what makes the database sort the hits.
    return DM()->main().isSqlite() ? QStringLiteral("类别,品名,商品编号") : QStringLiteral("类别||'',品名,商品编号");
}

}  // namespace

// Runs a new search into Qpro, first page only. Errors are shown here and not passed on, so
// callers cannot tell a failed search from a successful one.
void ProductCatalogueScreen::reloadList(const QString &sql, const Params &params)
{
    // A call that arrives while a load is running is dropped, not queued. The flag and the wait
    // cursor are reset after the catch, so a failed query does not block the next search.
    if (m_loading)
        return;
    m_loading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Qpro->setDb(DM()->Connection1);
        // The connection is handed over as a function, so DM()->main() is asked for whenever a
        // page is read instead of being fixed at the first one.
        openInPages(Qpro, []() -> Db & { return DM()->main(); }, sql, params, productSearchLimits().listFirstRows,
                    productSearchLimits().listMoreRows);
    } catch (const std::exception &e) {
        showError(QStringLiteral("查询失败："), e);
    }
    QApplication::restoreOverrideCursor();
    m_loading = false;
}

// Reads the current list again from its first page, after its rows were changed in the database.
// Unlike reloadList it lets exceptions through; the callers in this file catch them and choose
// whether to report them.
void ProductCatalogueScreen::refreshList()
{
    reopenInPages(Qpro, []() -> Db & { return DM()->main(); }, productSearchLimits().listFirstRows,
                  productSearchLimits().listMoreRows);
}

// Brings in the pages not yet scrolled to. Fills, the mnemonic update and the export call it
// first, since they would otherwise cover just the rows loaded so far. It does nothing on a closed
// or fully read list.
void ProductCatalogueScreen::readWholeList()
{
    if (Qpro->isOpen() && hasMoreRows(*Qpro)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        readAllRows(*Qpro);
        QApplication::restoreOverrideCursor();
    }
}

// Runs the search for the button, for Enter and, through searchTextChanged, while typing. It
// builds one statement from the category, the shop filter and the chosen radio button, then leaves
// loading to reloadList. An empty text keeps the present list.
void ProductCatalogueScreen::FindButtonClick()
{
    if (isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("商品资料正在输入中，不能查询!"));
        return;
    }
    const QString t = e_find->text();
    if (t.isEmpty())
        return;
    Params params;
    // The shop filter is appended directly behind a complete condition, here and in the other
    // searches, so it must be empty or begin with its own " and ".
    const QString where = categoryTerm(params) + session().gProductShopFilter;
    // Added once for the three kinds of search, because each of their statements contains :p.
    params.append({QStringLiteral("p"), containsPattern(t)});
    // 类别||'': the few hits of a note or a size are sorted rather than the
    // category index walked over the whole catalogue.
    static const QString sorted = QStringLiteral("类别||'',品名,商品编号");
    const QString listOrder = walkedOrder();
    QString sql;
    if (R_memo->isChecked()) {
        sql = pagedRows(QStringLiteral("select 商品编号 from 商品资料 where ") + where + QStringLiteral(" and 备注 like :p escape '!'"), sorted);
    } else if (R_spec->isChecked()) {
        // The number matches only when the text is a whole number.
        bool isNumber = false;
        // "120" finds sizes containing 120 and also product number 120. "12x" is no number, and
        // 3000000000 is larger than INT_MAX, so both search the size alone. :n is added only in
        // the branch whose statement names it.
        const qlonglong n = t.trimmed().toLongLong(&isNumber);
        if (isNumber && n >= INT_MIN && n <= INT_MAX) {
            sql = pagedRows(QStringLiteral("select 商品编号 from 商品资料 where ") + where +
                                QStringLiteral(" and (规格 like :p escape '!' or 商品编号=:n)"),
                            sorted);
            params.append({QStringLiteral("n"), int(n)});
        } else {
            sql = pagedRows(QStringLiteral("select 商品编号 from 商品资料 where ") + where + QStringLiteral(" and 规格 like :p escape '!'"),
                            sorted);
        }
    } else {
        // The barcode's products by key, so that every term can be tested
        // on the list order's covering index.
        params.append({QStringLiteral("t"), t});
        // The parameters must be complete at this point: productNameKeys receives them together
        // with the test, before reloadList does.
        params.append({QStringLiteral("m"), mnemonicPattern(t)});
        // The brackets around the alternatives matter. "and" binds tighter than "or", so without
        // them a product matching by name would be listed whatever its category or shop.
        const QString test = where + QStringLiteral(" and (") + productBarcodeTerm() +
                             QStringLiteral(" or 品名 like :p escape '!' or 条码助记 like :p escape '!' or 条码助记 like :m escape '!')");
        sql = productPagedRows(QStringLiteral("*"), productNameKeys(DM()->main(), t, test, params, productSearchLimits().listFirstRows, true),
                               listOrder);
    }
    reloadList(sql, params);
}

// Searches while the user types. The new text is not taken from the argument; FindButtonClick
// reads it from e_find.
void ProductCatalogueScreen::searchTextChanged(const QString &)
{
    if (isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("商品资料正在输入中，不能查询!"));
        return;
    }
    // Internet mode searches on Enter only; batch editing keeps its rows.
    if (m_editState == 3 || session().gRunMode == QStringLiteral("互联网"))
        return;
    FindButtonClick();
}

// Lists a category as soon as it is picked or typed. Changes made before m_shown is set are
// ignored, so filling the combo while the screen is being prepared loads nothing. The argument
// serves only for the empty test; categoryTerm reads the combo itself.
void ProductCatalogueScreen::categoryChanged(const QString &category)
{
    if (!m_shown)
        return;
    if (isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("商品资料正在输入中，不能查询!"));
        return;
    }
    if (category.isEmpty())
        return;
    Params params;
    // On SQLite the category is tested on the list order's covering index
    // as it is walked.
    reloadList(pagedRows(QStringLiteral("select 商品编号 from 商品资料 where ") + categoryTerm(params) + session().gProductShopFilter,
                         walkedOrder()),
               params);
}

// Builds the dataset filter from the two tick boxes. Neither ticked gives "停用=0"; only C_quote
// gives "停用=0 and 报价是否<>0"; only C_all gives an empty text; both give "报价是否<>0".
QString ProductCatalogueScreen::listFilterText() const
{
    // Flags count as set when not 0: the screen writes 1, older data -1.
    QString f;
    if (!C_all->isChecked())
        f = QStringLiteral("停用=0");
    if (!C_all->isChecked() && C_quote->isChecked())
        f += QStringLiteral(" and ");
    if (C_quote->isChecked())
        f += QStringLiteral("报价是否<>0");
    return f;
}

// Narrows the rows of the open list without a new search. An empty text switches filtering off.
void ProductCatalogueScreen::applyListFilter()
{
    const QString f = listFilterText();
    try {
        Qpro->setFilter(f);
        Qpro->setFiltered(!f.isEmpty());
    } catch (const std::exception &e) {
        showError(QString(), e);
    }
}

// Runs the special queries of the panel above the list. Negative stock and disabled products are
// further limited by category and search text; the other two choices ignore both.
void ProductCatalogueScreen::QueryButtonClick()
{
    if (isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("商品资料正在输入中，不能查询!"));
        return;
    }
    // Disabled products must be visible here, and the usual filter "停用=0" would hide them. Ticking
    // C_all runs applyListFilter if the box was clear, and the next line then lifts a filter that
    // C_quote may have left active.
    C_all->setChecked(true);
    Qpro->setFiltered(false);
    const QString f = session().gProductShopFilter;
    Params params;
    QString sql;
    if (R_every->isChecked()) {
        // The key breaks ties as the category index has them.
        sql = pagedRows(QStringLiteral("select 商品编号 from 商品资料 where 商品编号<>0") + f, QStringLiteral("类别,商品编号"));
    } else if (R_related->isChecked()) {
        // Takes both ends of a link. If product 12 has 关联商品 5, the first condition finds 12 and
        // the subquery finds 5. The brackets keep the shop filter valid for both.
        sql = pagedRows(QStringLiteral("select 商品编号 from 商品资料 where (关联商品<>0 or 商品编号 in (select 关联商品 from 商品资料))") + f,
                        QStringLiteral("类别,品名,商品编号"));
    } else {
        const QString t = e_find->text();
        sql = pagedRows(QStringLiteral("select 商品编号 from 商品资料 where ")
                            + (R_negative->isChecked() ? QStringLiteral("现有库存<0") : QStringLiteral("停用<>0")) + f
                            + QStringLiteral(" and (") + categoryTerm(params)
                            + QStringLiteral(" and (条形码=:t or 品名 like :p escape '!' or 条码助记 like :p escape '!' or 条码助记 like :m escape '!'))"),
                        QStringLiteral("类别||'',品名,商品编号"));
        // categoryTerm has already added :c while the statement was put together, so these three
        // complete the list. Values are matched to placeholders by name, not by position.
        params.append({QStringLiteral("t"), t});
        params.append({QStringLiteral("p"), containsPattern(t)});
        params.append({QStringLiteral("m"), mnemonicPattern(t)});
    }
    reloadList(sql, params);
}

// A double click opens the details only while neither panel is showing. With one of them open it
// has no effect, so it cannot close the details or push the history aside.
void ProductCatalogueScreen::ListDblClick()
{
    if (!detailPanel->isVisible() && !historyPanel->isVisible())
        DetailButtonClick();
}

// Follows the list to another row: notes the starting values for batch editing, then updates the
// menu caption and whichever side panels are visible. Hidden panels cost no query.
void ProductCatalogueScreen::afterListScroll()
{
    if (!Qpro->isOpen())
        return;
    const bool hasRow = !Qpro->isEmpty();
    // batchBeforePost compares the edited row with these two values. They are not taken while the
    // row is in edit, since the fields would then hold the typed values and no change would be
    // noticed.
    if (m_editState == 3 && hasRow && !Qpro->isEditing()) {
        m_batchBarcode = text(QStringLiteral("条形码"));
        m_batchDisabled = Qpro->fieldByName(QStringLiteral("停用")).asBool();
    }
    // During a fill the walk over the rows must not query history and pictures for each one. The
    // test comes after the values above are noted, because batchBeforePost still checks the rows a
    // fill posts in batch mode.
    if (m_filling)
        return;
    updateCategoryCaption();
    try {
        if (historyPanel->isVisible())
            loadHistory();
        if (picturePanel->isVisible())
            loadPicture();
    } catch (const std::exception &e) {
        showError(QString(), e);
    }
}

// Shows the category of the current row behind the dash of the menu entry; with no row the text
// ends at the dash.
void ProductCatalogueScreen::updateCategoryCaption()
{
    const QString category = Qpro->isOpen() && !Qpro->isEmpty() ? text(QStringLiteral("类别")) : QString();
    A_batchCategory->setText(QStringLiteral("批量修改产品类别-") + category);
}

// The open test comes first so that CheckEmpty is not reached with a closed dataset.
bool ProductCatalogueScreen::listNotEmpty() { return Qpro->isOpen() && !MainWindow::CheckEmpty(Qpro); }

// ---- pictures ------------------------------------------------------------------

QByteArray ProductCatalogueScreen::pictureBytesForStorage(const QByteArray &fileBytes)
{
    // An empty result means "not a usable picture", and choosePictureFile relies on that. A JPEG
    // comes back byte for byte, which avoids a second lossy compression; other readable formats
    // are converted.
    if (fileBytes.isEmpty())
        return {};
    QByteArray copy = fileBytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is judged by the content, so a PNG renamed to .jpg is recognised and converted.
    reader.setDecideFormatFromContent(true);
    // Has to be asked before read(): once the image has been read, the reader may no longer report
    // a format.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    // A JPEG is decoded too, although its original bytes are stored, so that a damaged file is
    // refused.
    if (image.isNull())
        return {};
    if (format == "jpeg" || format == "jpg")
        return fileBytes;
    // Every reader of 图片库 looks for a JPEG: another kind of picture is
    // kept as one.
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        return {};
    return jpeg;
}

// Stored bytes may have something in front of the JPEG. With a start at 8, decoding begins at byte
// 8. If no start is found, or that part does not decode, the whole value is tried as it is; a null
// image means neither worked.
QImage ProductCatalogueScreen::pictureFromStorage(const QByteArray &stored)
{
    const int start = MainWindow::FindJpegStart(stored);
    QImage image = start >= 0 ? imageFromBytes(stored.mid(start)) : QImage();
    if (image.isNull())
        image = imageFromBytes(stored);
    return image;
}

// An id of 0 stands for "no picture loaded". It is reset together with the labels, because a
// delete or replace uses the id and must not hit the picture of the product shown before.
void ProductCatalogueScreen::clearPictures()
{
    m_pictureId = 0;
    P_small->clear();
    P_large->clear();
}

// Clears first, so a product without a picture, an unreadable one or a failed query leaves nothing
// of the previous row on screen. If a product has several pictures, the one with the lowest 编号 is
// taken.
void ProductCatalogueScreen::loadPicture()
{
    clearPictures();
    if (!Qpro->isOpen() || Qpro->isEmpty())
        return;
    const int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
    const DbRows rows = DM()->main().select(
        QStringLiteral("select 编号,pic from 图片库 where 类别=:a and 图片编号=:b order by 编号 limit 1"),
        {{QStringLiteral("a"), kProductPictureKind}, {QStringLiteral("b"), id}});
    if (rows.isEmpty())
        return;
    // Set before decoding, so a stored picture that cannot be displayed can still be replaced or
    // deleted.
    m_pictureId = rows.value(0, QStringLiteral("编号")).toInt();
    const QImage image = pictureFromStorage(rows.value(0, QStringLiteral("pic")).toByteArray());
    if (image.isNull())
        return;
    const QPixmap pixmap = QPixmap::fromImage(image);
    P_small->setPixmap(pixmap);
    P_large->setPixmap(pixmap);
}

// Runs for the user's click and also when code changes C_pic. SmallPictureDblClick and
// LargePictureDblClick make use of this.
void ProductCatalogueScreen::ShowPictureToggled(bool on)
{
    picturePanel->setVisible(on);
    if (!on) {
        clearPictures();
        return;
    }
    try {
        loadPicture();
    } catch (const std::exception &e) {
        showError(QString(), e);
    }
}

// Returns true only with bytes ready to store. Cancelling the dialog gives false without a
// message; an unreadable file or one that is no picture gives false after telling the user.
bool ProductCatalogueScreen::choosePictureFile(QByteArray &bytes)
{
    FileDialogRequest request;
    request.title = QStringLiteral("选择图片");
    request.filter = QStringLiteral("JPEG image file (*.jpg)|*.jpg");
    request.defaultSuffix = QStringLiteral("jpg");
    const QString path = desktop().fileDialogs().openFileName(request);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MainWindow::ShowInfo(QStringLiteral("图片没有正确保存，请重新操作。"));
        return false;
    }
    bytes = pictureBytesForStorage(file.readAll());
    if (bytes.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("所选文件不是图片，没有保存，请选择JPEG图片文件!"));
        return false;
    }
    return true;
}

// Adds or replaces the current product's picture. It loads the stored one first, so the question
// asked and the choice between update and insert both rest on what the database holds for this
// row.
void ProductCatalogueScreen::SmallPictureDblClick()
{
    if (isEditing() || !Qpro->isOpen() || Qpro->isEmpty())
        return;
    const int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
    try {
        // Ticking the box calls ShowPictureToggled at once, which loads the picture. On either
        // path m_pictureId belongs to the current row before it is tested.
        if (!C_pic->isChecked())
            C_pic->setChecked(true);  // shows the panel with the picture
        else
            loadPicture();  // the row may have moved since the panel opened
        const bool exists = m_pictureId != 0;
        if (MainWindow::AskDeclined(exists ? QStringLiteral("是否修改图片？") : QStringLiteral("是否新增图片？")))
            return;
        QByteArray bytes;
        if (!choosePictureFile(bytes))
            return;
        Db &db = DM()->main();
        if (exists) {
            // Addressed by the picture's own 编号, so further pictures of the same product stay
            // untouched.
            db.exec(QStringLiteral("update 图片库 set pic=:a where 编号=:b"),
                    {{QStringLiteral("a"), bytes}, {QStringLiteral("b"), m_pictureId}});
        } else {
            db.exec(QStringLiteral("insert into 图片库 (类别,图片编号,pic) values (:a,:b,:c)"),
                    {{QStringLiteral("a"), kProductPictureKind}, {QStringLiteral("b"), id}, {QStringLiteral("c"), bytes}});
        }
        loadPicture();
    } catch (const std::exception &) {
        MainWindow::ShowInfo(QStringLiteral("图片没有正确保存，请重新操作。"));
    }
}

// Unticking C_pic normally hides and clears everything through ShowPictureToggled. If the box is
// already clear no signal is sent, and the two following calls do the work.
void ProductCatalogueScreen::LargePictureDblClick()
{
    C_pic->setChecked(false);
    picturePanel->setVisible(false);
    clearPictures();
}

void ProductCatalogueScreen::DeletePictureClick()
{
    if (isEditing())
        return;
    if (!ask(QStringLiteral("是否删除图片!")))
        return;
    try {
        // With no picture loaded there is nothing to delete, and the labels are just cleared.
        if (m_pictureId != 0)
            DM()->main().exec(QStringLiteral("delete from 图片库 where 编号=:a"), {{QStringLiteral("a"), m_pictureId}});
        clearPictures();
    } catch (const std::exception &e) {
        showError(QStringLiteral("图片没有删除："), e);
    }
}

// ---- batch editing in the list ------------------------------------------------------

void ProductCatalogueScreen::BatchButtonClick()
{
    // The button switches batch editing on and off. m_editState 3 marks the mode, and the handlers
    // for moving, posting and typing test it.
    if (isEditing())
        return;
    if (m_editState != 3) {
        // The state must be 3 before afterListScroll is called. The call records the barcode and
        // disabled flag of the row the list already stands on; without it the first edit would be
        // compared with old values. Editing is allowed only after that.
        setEditState(3);
        BatchButton->setText(QStringLiteral("取消批量"));
        BatchButton->setStyleSheet(QStringLiteral("color: red"));
        afterListScroll();
        G_pro->setReadOnly(false);
        return;
    }
    // A row still in edit is posted as the list leaves it.
    try {
        if (Qpro->isEditing())
            Qpro->post();
    } catch (const DataSetAbort &) {
    } catch (const std::exception &e) {
        // Drops the row's open transaction and reports the error before the edit is cancelled. The
        // mode is then left in any case, with the grid locked again.
        batchEditFailed(errorText(e));
        if (Qpro->isEditing())
            Qpro->cancel();
    }
    G_pro->setReadOnly(true);
    BatchButton->setText(QStringLiteral("批量修改"));
    BatchButton->setStyleSheet(QString());
    setEditState(0);
}

// Destroying the Transaction undoes what was not committed; after a commit it merely frees the
// object. Calling it with no transaction open does nothing.
void ProductCatalogueScreen::dropRowTransaction() { m_rowTx.reset(); }

// Checks a row edited in the list before the dataset writes it. Setting *abort stops the post, and
// the row is cancelled as well so the list shows its former values. Outside batch mode, or if the
// post is already refused, it does nothing.
void ProductCatalogueScreen::batchBeforePost(bool *abort)
{
    if (m_editState != 3 || *abort)
        return;
    // An earlier post may have failed after opening its transaction. That one has to be gone
    // before a new one is opened below.
    dropRowTransaction();
    const QString barcode = text(QStringLiteral("条形码"));
    // Only a new, real barcode is looked up. With "6901" noted for the row, entering "6902" is
    // checked, while keeping "6901", emptying the field or entering "0" is not.
    if (barcode != QStringLiteral("0") && !barcode.isEmpty() && barcode != m_batchBarcode && barcodeTaken(barcode)) {
        MainWindow::ShowInfo(QStringLiteral("条形码已经存在,请重新输入!"));
        Qpro->cancel();
        *abort = true;
        return;
    }
    // A product still holding stock stays in use.
    if (Qpro->fieldByName(QStringLiteral("停用")).asBool() && !m_batchDisabled
        && !Qpro->fieldByName(QStringLiteral("现有库存")).asMoney().isZero()) {
        MainWindow::ShowInfo(QStringLiteral("商品尚有库存，不能停用,请重新输入!"));
        Qpro->cancel();
        *abort = true;
        return;
    }
    if (m_filling)
        return;  // the fill writes the main-unit rows in its own transaction
    // The row and its main-unit row go together: the transaction opens
    // here, the main-unit row is written with the row's new values, the
    // dataset writes the row, and afterPost commits.
    try {
        m_rowTx = std::make_unique<Transaction>(DM()->main());
        syncMainUnitRow(DM()->main(), Qpro->fieldByName(QStringLiteral("商品编号")).asInt(), text(QStringLiteral("单位")),
                        Qpro->fieldByName(QStringLiteral("报价")).asMoney());
    } catch (const std::exception &e) {
        // The transaction goes first, then the edit. The abort flag keeps the dataset from writing
        // the row without its main-unit row.
        dropRowTransaction();
        Qpro->cancel();
        *abort = true;
        showError(QStringLiteral("批量修改没有保存，该行已恢复："), e);
    }
}

// Completes what batchBeforePost began, once the dataset has written the row. During a fill it
// does nothing, since fillEachRow commits for the whole run.
void ProductCatalogueScreen::batchAfterPost()
{
    if (m_editState != 3 || m_filling)
        return;
    // The saved values become the new starting point, so a second edit of the same row is compared
    // with what is now stored.
    m_batchBarcode = text(QStringLiteral("条形码"));
    m_batchDisabled = Qpro->fieldByName(QStringLiteral("停用")).asBool();
    updateCategoryCaption();
    if (!m_rowTx)
        return;
    try {
        m_rowTx->commit();
        dropRowTransaction();
    } catch (const std::exception &e) {
        // The dataset already regards the row as posted although the commit failed, so the list is
        // read again to show what is really stored. A failure of that reading is not reported, as
        // the user has just seen an error.
        dropRowTransaction();
        showError(QStringLiteral("批量修改没有保存："), e);
        try {
            refreshList();
        } catch (const std::exception &) {
        }
    }
}

void ProductCatalogueScreen::batchEditFailed(const QString &message)
{
    // The row's write failed: what the transaction wrote goes with it.
    dropRowTransaction();
    desktop().messages().error(kErrorTitle, QStringLiteral("批量修改没有保存，该行已恢复：") + message);
}

// ---- batch fills ------------------------------------------------------------------

bool ProductCatalogueScreen::fillEachRow(const QString &failText, const std::function<void(Db &)> &step)
{
    // Runs `step` on each listed row inside one transaction, so either the whole fill is kept or
    // none of it. The step must leave the current row where it is and post its own edits; true is
    // returned only after the commit.
    Db &db = DM()->main();
    // Set before the first post: it keeps batchBeforePost from opening a transaction per row and
    // batchAfterPost and afterListScroll from doing their usual work.
    m_filling = true;
    Qpro->disableControls();
    try {
        if (Qpro->isEditing())
            Qpro->post();
        // Done before the walk, as eof() would otherwise come at the end of the pages already
        // loaded.
        readWholeList();
        // Lives inside the try block, so an exception destroys it, and with it the uncommitted
        // writes, before the handler below starts reading the list again.
        Transaction t(db);
        Qpro->first();
        while (!Qpro->eof()) {
            step(db);
            Qpro->next();
        }
        t.commit();
    } catch (const std::exception &e) {
        m_filling = false;
        if (Qpro->isEditing())
            Qpro->cancel();
        Qpro->enableControls();
        // Rows posted in memory before the failure: read them again.
        try {
            refreshList();
        } catch (const std::exception &) {
        }
        // An abort means the row check has already shown its own message; a second one would add
        // nothing.
        if (!dynamic_cast<const DataSetAbort *>(&e))
            showError(failText, e);
        return false;
    }
    m_filling = false;
    Qpro->enableControls();
    return true;
}

// Copies 进价 into 平均价 for the whole listed selection, including pages not yet scrolled to, so the
// search and filter in force decide which products change.
void ProductCatalogueScreen::AveragePriceClick()
{
    if (!hasRight(205))
        return;
    if (!listNotEmpty())
        return;
    if (MainWindow::AskDeclined(QStringLiteral("是否将所查询商品的平均价全部改为最新进价的价格?")))
        return;
    if (isEditing())
        return;
    const bool done = fillEachRow(QStringLiteral("批量修改平均价没有完成，数据没有改变："), [this](Db &db) {
        Qpro->edit();
        Qpro->setValue(QStringLiteral("平均价"), Qpro->value(QStringLiteral("进价")));
        Qpro->post();
        // The step writes the main-unit row itself, because batchBeforePost leaves it out while
        // m_filling is set. It shares the fill's transaction.
        syncMainUnitRow(db, Qpro->fieldByName(QStringLiteral("商品编号")).asInt(), text(QStringLiteral("单位")),
                        Qpro->fieldByName(QStringLiteral("报价")).asMoney());
    });
    if (!done)
        return;
    MainWindow::ShowInfo(QStringLiteral("商品的平均价格已修改成为最新进价!"));
}

// Gives a barcode to listed products whose barcode is "0"; an empty field is left as it is.
// Available only outside editing and batch mode.
void ProductCatalogueScreen::BatchBarcodesClick()
{
    if (m_editState != 0 || !hasRight(11) || !Qpro->isOpen() || Qpro->isEmpty())
        return;
    if (!ask(QStringLiteral("是否批量补充生成商品条形码？")))
        return;
    const bool done = fillEachRow(QStringLiteral("批量生成条形码没有完成，数据没有改变："), [this](Db &db) {
        if (text(QStringLiteral("条形码")) != QStringLiteral("0"))
            return;
        const int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
        // The barcode is derived from the product number, so product 57 passes "57" to
        // MakeBarcode.
        const QString barcode = MainWindow::MakeBarcode(QString::number(id));
        // Barcodes other than "0" are unique among products.
        if (barcodeTaken(barcode))
            throw DbError(QStringLiteral("条形码已经存在：%1（商品编号 %2）").arg(barcode).arg(id));
        Qpro->edit();
        Qpro->setValue(QStringLiteral("条形码"), barcode);
        Qpro->post();
        syncMainUnitRow(db, id, text(QStringLiteral("单位")), Qpro->fieldByName(QStringLiteral("报价")).asMoney());
    });
    if (!done)
        return;
    try {
        refreshList();
    } catch (const std::exception &e) {
        showError(QString(), e);
    }
    MainWindow::ShowInfo(QStringLiteral("商品条码成功自动生成，按打印条码调用可自动打印采购商品的条码标签！"));
}

// Works by name directly in the database, not through the list. Products with the same name are
// updated even if they are above the current row or not listed, and the row checks of batch
// editing do not run.
void ProductCatalogueScreen::BatchMnemonicsClick()
{
    if (m_editState != 0 || !hasRight(11) || !Qpro->isOpen() || Qpro->isEmpty())
        return;
    if (!ask(QStringLiteral("批量更改助记码需最高权限支持，请问是否开始批量更改助记码？")))
        return;
    // From the current row down; every product of a name gets its mnemonic.
    readWholeList();
    QStringList names;
    const int name = Qpro->fieldIndex(QStringLiteral("品名"));
    // Without a current row the index is negative and no names are collected. For a list X, A, B,
    // A with the second row current, the names are A and B, giving two updates.
    for (int row = Qpro->currentRow(); row >= 0 && row < Qpro->recordCount(); ++row) {
        const QString n = Qpro->valueAt(row, name).toString();
        if (!names.contains(n))
            names << n;
    }
    try {
        Db &db = DM()->main();
        Transaction t(db);
        for (const QString &n : std::as_const(names)) {
            QString initials;
            MainWindow::GetPinyinInitials(n, initials);
            db.exec(QStringLiteral("update 商品资料 set 条码助记=:a where 品名=:b"),
                    {{QStringLiteral("a"), initials}, {QStringLiteral("b"), n}});
        }
        // One commit for all names; a failure on any of them leaves the mnemonics as they were.
        t.commit();
    } catch (const std::exception &e) {
        showError(QStringLiteral("批量修改助记码没有完成，数据没有改变："), e);
        return;
    }
    try {
        refreshList();
    } catch (const std::exception &e) {
        showError(QString(), e);
    }
}

void ProductCatalogueScreen::BatchCategoryClick()
{
    if (!hasRight(47) || !listNotEmpty())
        return;
    ScreenOpening opening;
    opening.how = ScreenHow::Modal;
    opening.caption = QStringLiteral("批量更改商品类别");
    // gFormMode is set at the moment of opening, which puts the category screen into the mode
    // wanted here. LabelPrintClick uses the same session value with 1, so it has to be set anew
    // for each opening.
    opening.setBefore = [] { session().gFormMode = 2; };
    // With any other result the dialog was not run, so there is nothing to read again.
    if (openScreen(QStringLiteral("TRegionfrm"), opening).result != OpenResult::ShownModal)
        return;
    // The dialog renamed a category on many rows.
    try {
        refreshList();
        loadOffers();
    } catch (const std::exception &e) {
        showError(QString(), e);
    }
}

// ---- purchase history and stock ------------------------------------------------------

void ProductCatalogueScreen::HistoryButtonClick()
{
    // Toggles the history panel. It and the details are not shown together: the details are closed
    // first, which is refused while they hold an unfinished edit.
    if (!hasRight(6))
        return;
    if (detailPanel->isVisible() && isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("请先关闭详细栏!"));
        return;
    }
    detailPanel->setVisible(false);
    DetailButton->setText(QStringLiteral("打开详细栏"));
    if (historyPanel->isVisible()) {
        historyPanel->setVisible(false);
        HistoryButton->setText(QStringLiteral("查询进货库存记录"));
        return;
    }
    try {
        // Loaded before the panel is shown, so a failed query leaves it hidden and the button text
        // unchanged.
        loadHistory();
    } catch (const std::exception &e) {
        showError(QStringLiteral("查询失败："), e);
        return;
    }
    historyPanel->setVisible(true);
    HistoryButton->setText(QStringLiteral("取消查询进货库存"));
}

// Fills both grids for the current product: its 30 latest purchase lines and its stock per
// warehouse. The left joins keep a line whose supplier, unit or warehouse is missing. On SQLite
// the cross join also fixes the join order, going from the product's lines to their purchase
// documents.
void ProductCatalogueScreen::loadHistory()
{
    // With no current row, -1 is used as a number no product should have. Both queries then return
    // nothing and the grids are emptied instead of keeping the previous product's rows.
    const int id = Qpro->isOpen() && !Qpro->isEmpty() ? Qpro->fieldByName(QStringLiteral("商品编号")).asInt() : -1;
    // Supplier, unit and warehouse names joined in, as the shared lookups
    // would give them, without reading those tables whole.
    DM()->OpenSQL(Qhistory,
                  QStringLiteral("select m.单位编号,m.数量,m.商品价格,n.进货日期,n.进货商编号,n.进货单号,g.名称 as 进货供应商,"
                                 "u.单位 as 单位 from 进货明细 m cross join 进货主表 n "
                                 "left join 供货商资料 g on g.编号=n.进货商编号 left join 商品价格 u on u.编号=m.单位编号 "
                                 "where m.商品编号=:a and n.进货单号=m.单号 order by n.进货日期 desc limit 30"),
                  {{QStringLiteral("a"), id}});
    // 仓库编号 has no column in the grid but StockDblClick needs it, just as HistoryDblClick needs
    // 进货单号 from the query above.
    DM()->OpenSQL(Qstock,
                  QStringLiteral("select s.商品编号,s.仓库编号,s.数量,w.仓库名字 as 仓库名称 from 仓库库存 s "
                                 "left join 仓库资料 w on w.仓库编号=s.仓库编号 where s.商品编号=:a order by s.仓库编号 desc"),
                  {{QStringLiteral("a"), id}});
}

void ProductCatalogueScreen::HistoryDblClick()
{
    if (!Qhistory->isOpen() || Qhistory->isEmpty())
        return;
    // The purchase screen may hold an unsaved document, which opening another number would
    // disturb, so the user has to save first.
    if (session().editState(QStringLiteral("TIn_profrm")) != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    // Copied out before the other screen opens, and captured by value below, so it no longer
    // depends on the row Qhistory stands on.
    const QString no = Qhistory->value(QStringLiteral("进货单号")).toString();
    ScreenOpening opening;
    opening.setBefore = [no] {
        session().gOpenByNo = 1;
        session().gOpenNo = no;
    };
    const OpenOutcome outcome = openScreen(QStringLiteral("TIn_profrm"), opening);
    // The number is passed in two ways: through the session values set before opening, and
    // directly to a screen that offers OpenableByNumber. The cast gives null if no screen came
    // back or it lacks that interface.
    if (auto *screen = dynamic_cast<OpenableByNumber *>(outcome.screen))
        screen->openByNumber(no);
    // The session values are cleared again so that a later opening of the purchase screen does not
    // pick up this number.
    if (outcome.result != OpenResult::ShownModal) {
        session().gOpenByNo = 0;
        session().gOpenNo.clear();
    }
}

// Opens the movement report and fills it from outside, finding its parts by the object names f1,
// f2 and q1. A part that is renamed or of another type is skipped without a message, so these
// names must stay in step with the report screen.
void ProductCatalogueScreen::openMovementReport(const QString &warehouseName, const QString &sql, const Params &params)
{
    // Read before the report is opened, while the list is still on the chosen product.
    const QString name = text(QStringLiteral("品名"));
    const OpenOutcome outcome = openScreen(QStringLiteral("TYkcldhw"));
    QWidget *report = outcome.screen;
    if (!report)
        return;
    try {
        if (auto *f1 = report->findChild<QComboBox *>(QStringLiteral("f1")))
            f1->setEditText(name);
        else if (auto *f1Line = report->findChild<QLineEdit *>(QStringLiteral("f1")))
            f1Line->setText(name);
        // An empty warehouse name leaves the report's own choice alone; TrackMovementsClick passes
        // one because it covers several warehouses.
        if (auto *f2 = report->findChild<QComboBox *>(QStringLiteral("f2")); f2 && !warehouseName.isEmpty())
            f2->setCurrentText(warehouseName);
        if (auto *q1 = report->findChild<DataSet *>(QStringLiteral("q1")))
            DM()->OpenSQL(q1, sql, params);
    } catch (const std::exception &e) {
        showError(QStringLiteral("查询失败："), e);
    }
}

// Shows the movements of one product in one warehouse, both taken from the stock row. Newest first
// with a limit of 500 keeps the latest ones, and 编号 settles the order within a date.
void ProductCatalogueScreen::StockDblClick()
{
    if (!Qstock->isOpen() || Qstock->isEmpty())
        return;
    openMovementReport(Qstock->value(QStringLiteral("仓库名称")).toString(),
                       QStringLiteral("select m.*,t.仓库名字 as 变动仓库,n.品名 as 商品名称 from 商品流通表 m "
                                      "left join 商品资料 n on n.商品编号=m.商品编号 left join 仓库资料 t on t.仓库编号=m.进出仓 "
                                      "where m.商品编号=:a and m.进出仓=:b order by m.日期 desc,m.编号 desc limit 500"),
                       {{QStringLiteral("a"), Qstock->fieldByName(QStringLiteral("商品编号")).asInt()},
                        {QStringLiteral("b"), Qstock->fieldByName(QStringLiteral("仓库编号")).asInt()}});
}

void ProductCatalogueScreen::TrackMovementsClick()
{
    // An open but empty stock list ends the call here. If the history panel has not been loaded
    // yet, Qstock is closed and the test is passed over.
    if (Qstock->isOpen() && MainWindow::CheckEmpty(Qstock))
        return;
    if (!listNotEmpty())
        return;
    openMovementReport(QString(),
                       QStringLiteral("select m.*,t.仓库名字 as 变动仓库,n.品名 as 商品名称 from 商品流通表 m "
                                      "left join 商品资料 n on n.商品编号=m.商品编号 left join 仓库资料 t on t.仓库编号=m.进出仓 "
                                      "where m.商品编号=:a and m.进出仓 in (select 仓库编号 from 仓库资料 ")
                           + session().gShopWhereFilter + QStringLiteral(") order by m.日期 desc,m.编号 desc limit 500"),
                       {{QStringLiteral("a"), Qpro->fieldByName(QStringLiteral("商品编号")).asInt()}});
}

// ---- related screens -------------------------------------------------------------------

void ProductCatalogueScreen::LabelPrintClick()
{
    // Must be set before the dialog opens, as the mode is not handed over with the call.
    session().gFormMode = 1;
    openProductLabelDialog();
}

void ProductCatalogueScreen::CatalogueImportClick()
{
    ScreenOpening opening;
    // The required right travels with the request, so it is left to openScreen and not tested here
    // with hasRight.
    opening.rights = {24};
    opening.how = ScreenHow::Modal;
    opening.caption = QStringLiteral("网上产品资料库");
    openScreen(QStringLiteral("TPosortherfrm"), opening);
}

// ---- exports and prints -------------------------------------------------------------------

void ProductCatalogueScreen::ExportExcelClick()
{
    if (!hasRight(235))
        return;
    // The export works on the grid, so rows not yet read would be missing from the file.
    readWholeList();
    LoginDialog::ExportGrid(1, QStringLiteral("商品资料"), G_pro);
}

namespace {

// Prints the list with the template of the given name. The remaining pages are read first; a
// closed or empty list, or a missing main window, prints nothing. The caller checks the right.
void printList(DataSet *list, const QString &name)
{
    if (!list->isOpen() || MainWindow::CheckEmpty(list))
        return;
    readAllRows(*list);
    // The same dataset is passed under two names, so a template can refer to its rows by either.
    if (MainWindow *main = Mainfrm())
        main->printTemplate(name, {{list, QStringLiteral("商品基本资料")}, {list, QStringLiteral("报价商品资料")}}, {}, false, true);
}

}  // namespace

void ProductCatalogueScreen::PrintQuoteListClick()
{
    if (hasRight(235))
        printList(Qpro, QStringLiteral("商品报价表"));
}

void ProductCatalogueScreen::PrintDetailListClick()
{
    if (hasRight(235))
        printList(Qpro, QStringLiteral("商品明细表"));
}

}  // namespace tavk
