/*
 * Runs the product form and list around one data set, Qpro, whose current row is both what the
 * list highlights and what the form shows. Typed text travels from the boxes through m_links into
 * that row, validate() checks it there, and saveProduct() posts it in a transaction together with
 * the rows that depend on it. Field and scroll signals of Qpro drive the mnemonic, the
 * similar-name hits and the relation panel, so many methods just set a field and let the signals
 * do the rest. The edit state (0 browsing, 1 adding, 2 modifying, 3 batch) decides what each
 * button does and must be set before the row is touched.
 */
#include "stock/product_catalogue_screen.h"
#include "platform/form_kit.h"
#include "core/screens/master_record_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "core/services/product_search.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/guarded_application.h"
#include "platform/field_links.h"
#include "platform/first_use_combo.h"
#include "platform/keyed_lookup.h"
#include "platform/more_rows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Names the widget and also keys this screen's edit state in the session, so the constructor,
// setEditState() and the destructor have to share it.
const QString kCatalogueFormClass = formName<ProductCatalogueScreen>();
const QString kCatalogueAskTitle = QStringLiteral("询问!");

// Every table whose rows are document lines (or records a document made)
// naming a product by 商品编号: a product any of them names has been used
// and can't be deleted. The scratch-only work tables are not listed, nor
// the stock-taking lines (usedOnOpenSheet).
const char *const kDocumentTables[] = {
    "进货订单明细", "进货明细",     "进货退货明细",                       "产品报损溢明细",  "仓库调拨明细",
    "仓库进仓明细", "产品拆分明细", "产品组装明细",     "仓库领料明细",    "仓库退料明细",    "成品配方",
    "成品配方明细", "成品计算明细", "生产管理明细",     "销售订单明细",    "销售明细",        "企业销售明细",
    "销售退货明细", "销售POS明细",  "POS退货明细",      "POS折扣销售明细", "POS折扣销售利润表", "加工回收明细",
    "借货退还明细", "Quenda_销售明细", "Quenda_业务报价明细", "Quenda_业务明细", "商品条码库",
};

// The text columns a user types into, with their caption and what the
// column holds (VARCHAR(n): n characters, as PostgreSQL counts them).
struct TextLimit {
    // Also the key by which checkTextLengths() finds the box to focus. A new entry needs its box
    // in that method's table too; without it the message still appears but no box gets the focus.
    const char *field;
    const char *caption;
    int chars;
};
const TextLimit kTextLimits[] = {
    {"品名", "商品名", 50},     {"条码助记", "助记码", 50},   {"规格", "商品规格", 30},
    {"类别", "商品类别", 30},   {"产地", "商品产地", 40},     {"单位", "主单位", 8},
    {"条形码", "条形码", 25},   {"散单位", "散单位", 8},      {"保修备注", "质量备注", 100},
    {"备注", "备注", 100},
};

// QString::size() counts UTF-16 units, in which a character outside the basic plane takes two.
// Converting to UCS-4 counts code points: 49 common characters and one rare one have size 51 but
// count as 50, and so still fit a limit of 50.
int charCount(const QString &s) { return int(s.toUcs4().size()); }

// The combo must be editable before buildUi() binds it, because a combo that is not editable has
// no lineEdit(). NoInsert keeps Enter from adding typed text to the list, whose entries come from
// readOffers().
FirstUseCombo *freeCombo(QWidget *parent, const char *name)
{
    auto *c = named<FirstUseCombo>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

}  // namespace

// The data sets and DSpro come before buildUi(), which binds grids and boxes to them. Qt calls
// handlers in the order they were connected, so on a post the loose-unit rule runs before
// batchBeforePost().
ProductCatalogueScreen::ProductCatalogueScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(kCatalogueFormClass);
    setWindowTitle(QStringLiteral("商品管理"));
    // Qt deletes the screen as soon as a close is accepted, which makes closeEvent() the one place
    // that can keep an unfinished edit from disappearing with it.
    setAttribute(Qt::WA_DeleteOnClose);

    Qpro = named<DataSet>(this, "Qpro");
    Qpro->setUpdateTable(QStringLiteral("商品资料"));
    Qpro->setKeyFields(QStringLiteral("商品编号"));
    Qhit = named<DataSet>(this, "Qhit");
    DSpro = new DataSource(Qpro, this);
    // The fields take typing only while a product is added or modified.
    DSpro->setAutoEdit(false);

    buildUi();

    // A product sold by the whole unit has no loose unit.
    connect(Qpro, &DataSet::beforePost, this, [this](bool *) {
        // Setting the value before the post puts it into the row being stored: ratio 1 with a
        // typed loose unit is saved with "-". A missing or empty ratio is left alone.
        const Field ratio = Qpro->findField(QStringLiteral("散比例"));
        if (ratio.isValid() && !ratio.isNull() && ratio.asMoney() == Money(1))
            Qpro->setValue(QStringLiteral("散单位"), QStringLiteral("-"));
    });
    // Catches changes made by code as well as by typing. UndoRelationClick() and the lookup dialog
    // merely set 关联商品 and rely on this to refresh the relation panel. The isEditing() test keeps
    // name changes in a batch from driving the form.
    connect(Qpro, &DataSet::fieldChanged, this, [this](const QString &field) {
        if (field == QStringLiteral("关联商品"))
            relatedChanged();
        else if (field == QStringLiteral("类别"))
            updateCategoryCaption();
        else if (field == QStringLiteral("品名") && isEditing())
            nameChanged(Qpro->value(field).toString());
    });
    // An empty list has no current row to take a name from, so the caption then ends after the
    // dash.
    auto showName = [this] {
        WebSearchButton->setText(QStringLiteral("网上查询商品-") + (Qpro->isEmpty() ? QString() : text(QStringLiteral("品名"))));
    };
    connect(Qpro, &DataSet::afterScroll, this, showName);
    connect(Qpro, &DataSet::afterOpen, this, showName);
    // Cancelling brings the old name back, while the caption may still show what nameChanged() put
    // there during typing.
    connect(Qpro, &DataSet::afterCancel, this, showName);
    connect(Qpro, &DataSet::afterScroll, this, &ProductCatalogueScreen::relatedChanged);
    connect(Qpro, &DataSet::afterOpen, this, &ProductCatalogueScreen::relatedChanged);
    // The list side: batch editing's rules around each post, and what
    // follows the current row.
    connect(Qpro, &DataSet::beforePost, this, &ProductCatalogueScreen::batchBeforePost);
    connect(Qpro, &DataSet::afterPost, this, &ProductCatalogueScreen::batchAfterPost);
    connect(Qpro, &DataSet::afterScroll, this, &ProductCatalogueScreen::afterListScroll);
    connect(Qpro, &DataSet::afterOpen, this, &ProductCatalogueScreen::afterListScroll);
}

ProductCatalogueScreen::~ProductCatalogueScreen()
{
    // The children go after this part of the screen: nothing of theirs may
    // call back into it.
    Qpro->disconnect(this);
    Qhit->disconnect(this);
    Qhistory->disconnect(this);
    Qstock->disconnect(this);
    m_rowTx.reset();
    e_name->disconnect(this);
    // Without this the session would go on holding the last state of a screen that no longer
    // exists.
    session().setEditState(kCatalogueFormClass, 0);
}

// The order of the sections matters. The boxes exist before m_links binds them, binding fixes
// which boxes stay read-only before m_detailInputs is gathered, and the list part comes after the
// detail part.
void ProductCatalogueScreen::buildUi()
{
    AddButton = named<QPushButton>(this, "AddButton", QStringLiteral("新增"));
    ModifyButton = named<QPushButton>(this, "ModifyButton", QStringLiteral("修改"));
    DeleteButton = named<QPushButton>(this, "DeleteButton", QStringLiteral("删除"));
    CopyButton = named<QPushButton>(this, "CopyButton", QStringLiteral("复制增加记录"));
    DetailButton = named<QPushButton>(this, "DetailButton", QStringLiteral("打开详细栏"));
    WebSearchButton = named<QPushButton>(this, "WebSearchButton", QStringLiteral("网上查询商品-"));
    connect(AddButton, &QPushButton::clicked, this, &ProductCatalogueScreen::AddButtonClick);
    connect(ModifyButton, &QPushButton::clicked, this, &ProductCatalogueScreen::ModifyButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &ProductCatalogueScreen::DeleteButtonClick);
    connect(CopyButton, &QPushButton::clicked, this, &ProductCatalogueScreen::CopyButtonClick);
    connect(DetailButton, &QPushButton::clicked, this, &ProductCatalogueScreen::DetailButtonClick);
    connect(WebSearchButton, &QPushButton::clicked, this, &ProductCatalogueScreen::WebSearchClick);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(AddButton), static_cast<QWidget *>(ModifyButton),
                       static_cast<QWidget *>(DeleteButton), static_cast<QWidget *>(CopyButton),
                       static_cast<QWidget *>(DetailButton), static_cast<QWidget *>(WebSearchButton)})
        bar->addWidget(w);
    bar->addStretch();

    // ---- detail panel
    detailPanel = named<QWidget>(this, "detailPanel");
    auto *grid = new QGridLayout(detailPanel);
    e_id = named<QLineEdit>(detailPanel, "e_id");
    e_name = named<QLineEdit>(detailPanel, "e_name");
    hideHitButton = named<QToolButton>(detailPanel, "hideHitButton", QStringLiteral("…"));
    e_zjm = named<QLineEdit>(detailPanel, "e_zjm");
    MnemonicButton = named<QPushButton>(detailPanel, "MnemonicButton", QStringLiteral("自动获取助记码"));
    C_auto = named<QCheckBox>(detailPanel, "C_auto", QStringLiteral("自动"));
    e_tm = named<QLineEdit>(detailPanel, "e_tm");
    BarcodeButton = named<QPushButton>(detailPanel, "BarcodeButton", QStringLiteral("自动获取条形码"));
    e_gg = named<QLineEdit>(detailPanel, "e_gg");
    cb_lb = freeCombo(detailPanel, "cb_lb");
    e_cd = named<QLineEdit>(detailPanel, "e_cd");
    cb_dw = freeCombo(detailPanel, "cb_dw");
    e_bj = named<QLineEdit>(detailPanel, "e_bj");
    e_yjj = named<QLineEdit>(detailPanel, "e_yjj");
    e_vip = named<QLineEdit>(detailPanel, "e_vip");
    e_jj = named<QLineEdit>(detailPanel, "e_jj");
    e_ejj = named<QLineEdit>(detailPanel, "e_ejj");
    // Hidden but still bound: 二级价 goes through the number check and the save like the other
    // prices.
    e_ejj->setVisible(false);
    e_sx = named<QLineEdit>(detailPanel, "e_sx");
    e_xx = named<QLineEdit>(detailPanel, "e_xx");
    cb_sdw = freeCombo(detailPanel, "cb_sdw");
    e_sbl = named<QLineEdit>(detailPanel, "e_sbl");
    e_jsl = named<QLineEdit>(detailPanel, "e_jsl");
    cb_bx = freeCombo(detailPanel, "cb_bx");
    layOutForm(grid, detailPanel,
               {{{QStringLiteral("商品编号:"), e_id}, {QStringLiteral("商品名:"), e_name, hideHitButton}},
                {{QStringLiteral("助 记 码："), e_zjm, MnemonicButton, 1, C_auto},
                 {QStringLiteral("条 形 码："), e_tm, BarcodeButton}},
                {{QStringLiteral("商品规格："), e_gg}, {QStringLiteral("商品类别："), cb_lb}},
                {{QStringLiteral("商品产地："), e_cd}, {QStringLiteral("主单位："), cb_dw}},
                {{QStringLiteral("商品售价："), e_bj}, {QStringLiteral("批发价格：:"), e_yjj}},
                {{QStringLiteral("VIP 价格："), e_vip}, {QStringLiteral("最新进价：:"), e_jj}},
                {{QStringLiteral("上限："), e_sx}, {QStringLiteral("下限："), e_xx}},
                {{QStringLiteral("散单位："), cb_sdw}, {QStringLiteral("散数比例："), e_sbl}},
                {{QStringLiteral("件数量："), e_jsl}, {QStringLiteral("质量备注："), cb_bx}}});
    // Continues below the rows just laid out; row is then moved along by hand for the check boxes,
    // the relation and the hit grid.
    int row = grid->rowCount();
    C_dz = named<QCheckBox>(detailPanel, "C_dz", QStringLiteral("是否属于折扣商品"));
    C_bjsf = named<QCheckBox>(detailPanel, "C_bjsf", QStringLiteral("是否报价"));
    C_tmkc = named<QCheckBox>(detailPanel, "C_tmkc", QStringLiteral("是否启用条码序列号管理"));
    C_ty = named<QCheckBox>(detailPanel, "C_ty", QStringLiteral("停用"));
    {
        auto *h = new QHBoxLayout;
        for (QWidget *w : {static_cast<QWidget *>(C_dz), static_cast<QWidget *>(C_bjsf),
                           static_cast<QWidget *>(C_tmkc), static_cast<QWidget *>(C_ty)})
            h->addWidget(w);
        h->addStretch();
        grid->addLayout(h, row++, 0, 1, 4);
    }
    e_gl = named<QLineEdit>(detailPanel, "e_gl");
    ChooseRelatedButton = named<QPushButton>(detailPanel, "ChooseRelatedButton", QStringLiteral("选择关联商品，自动扣减库存"));
    ChooseRelatedButton->setToolTip(QStringLiteral("关联的商品名称是以件为单位的商品-详细请按我进入帮助"));
    relationPanel = named<QWidget>(detailPanel, "relationPanel");
    {
        auto *h = new QHBoxLayout(relationPanel);
        h->setContentsMargins(0, 0, 0, 0);
        relName = named<QLabel>(relationPanel, "relName");
        relRatio = named<QLineEdit>(relationPanel, "relRatio");
        relUnit = named<QLineEdit>(relationPanel, "relUnit");
        // This box is bound to no field of Qpro, so checkTextLengths() never sees it; the cap here
        // is what keeps the unit within the 8 characters its column holds.
        relUnit->setMaxLength(4);
        ConfirmRelationButton = named<QPushButton>(relationPanel, "ConfirmRelationButton", QStringLiteral("确定关联"));
        UndoRelationButton = named<QPushButton>(relationPanel, "UndoRelationButton", QStringLiteral("撤消关联"));
        h->addWidget(relName);
        h->addWidget(new QLabel(QStringLiteral("拆零比例："), relationPanel));
        h->addWidget(relRatio);
        h->addWidget(new QLabel(QStringLiteral("拆零单位："), relationPanel));
        h->addWidget(relUnit);
        h->addWidget(ConfirmRelationButton);
        h->addWidget(UndoRelationButton);
    }
    // relatedChanged() shows the panel once the current product has a related number other than 0.
    relationPanel->setVisible(false);
    m_bz = named<QPlainTextEdit>(detailPanel, "m_bz");
    m_bz->setMaximumHeight(60);
    // The relation panel takes the second place of its row, uncaptioned.
    layOutForm(grid, detailPanel,
               {{{QStringLiteral("关联商品："), e_gl, ChooseRelatedButton}},
                {{QStringLiteral("备注"), m_bz, nullptr, 2}}},
               row);
    grid->addWidget(relationPanel, row, 2, 1, 2);
    // Two rows were added, the relation and the remark, so the hit grid goes below both.
    row += 2;
    G_hit = named<DataGrid>(detailPanel, "G_hit");
    G_hit->setDataSet(Qhit);
    // nameChanged() opens just the first page of hits; scrolling the grid fetches the rest.
    readOnWhenScrolled(G_hit->view(), Qhit);
    G_hit->setColumns({GridColumn::text(QStringLiteral("停用"), 40),
                       GridColumn::text(QStringLiteral("品名"), 180),
                       GridColumn::text(QStringLiteral("类别"), 100),
                       GridColumn::text(QStringLiteral("规格"), 100),
                       GridColumn::number(QStringLiteral("平均价"), QStringLiteral("0.00"))});
    G_hit->setToolTip(QStringLiteral("已有商品查询记录"));
    G_hit->setMaximumHeight(160);
    G_hit->setVisible(false);
    grid->addWidget(G_hit, row, 0, 1, 4);
    detailPanel->setVisible(false);

    connect(MnemonicButton, &QPushButton::clicked, this, &ProductCatalogueScreen::MnemonicButtonClick);
    connect(BarcodeButton, &QPushButton::clicked, this, &ProductCatalogueScreen::BarcodeButtonClick);
    connect(ChooseRelatedButton, &QPushButton::clicked, this, &ProductCatalogueScreen::ChooseRelatedClick);
    connect(ConfirmRelationButton, &QPushButton::clicked, this, &ProductCatalogueScreen::ConfirmRelationClick);
    connect(UndoRelationButton, &QPushButton::clicked, this, &ProductCatalogueScreen::UndoRelationClick);
    // Hides the grid for the moment: the next change of the name shows it again if there are hits.
    connect(hideHitButton, &QToolButton::clicked, G_hit, &QWidget::hide);
    connect(G_hit->view(), &QTableView::doubleClicked, this, &ProductCatalogueScreen::HitGridDblClick);
    // Enter in the sale price saves; in the limits moves on to the unit.
    connect(e_bj, &QLineEdit::returnPressed, this, [this] {
        if (isEditing())
            AddButtonClick();
    });
    connect(e_ejj, &QLineEdit::returnPressed, this, [this] {
        if (isEditing())
            AddButtonClick();
    });
    // setFocus() is overloaded; the empty qOverload picks the form without a focus reason, which
    // fits a signal that carries no argument.
    connect(e_xx, &QLineEdit::returnPressed, cb_dw, qOverload<>(&QWidget::setFocus));
    connect(e_jsl, &QLineEdit::returnPressed, cb_dw, qOverload<>(&QWidget::setFocus));

    // ---- bindings
    const bool limitsReadOnly = session().gAllBranches == 0;
    // The final true makes a box read-only for good. The loop below leaves out boxes that are
    // read-only at that point, so setInputsEditable() never unlocks them. This holds for 商品编号 and
    // 关联商品, and for both limits when gAllBranches is 0.
    m_links = {
        bindLineEdit(DSpro, e_id, QStringLiteral("商品编号"), true),
        bindLineEdit(DSpro, e_name, QStringLiteral("品名")),
        bindLineEdit(DSpro, e_zjm, QStringLiteral("条码助记")),
        bindLineEdit(DSpro, e_gg, QStringLiteral("规格")),
        bindLineEdit(DSpro, cb_lb->lineEdit(), QStringLiteral("类别")),
        bindLineEdit(DSpro, e_cd, QStringLiteral("产地")),
        bindLineEdit(DSpro, cb_dw->lineEdit(), QStringLiteral("单位")),
        bindLineEdit(DSpro, e_bj, QStringLiteral("报价")),
        bindLineEdit(DSpro, e_yjj, QStringLiteral("一级价")),
        bindLineEdit(DSpro, e_vip, QStringLiteral("贵宾价")),
        bindLineEdit(DSpro, e_ejj, QStringLiteral("二级价")),
        bindLineEdit(DSpro, e_jj, QStringLiteral("进价")),
        bindLineEdit(DSpro, e_sx, QStringLiteral("上限"), limitsReadOnly),
        bindLineEdit(DSpro, e_xx, QStringLiteral("下限"), limitsReadOnly),
        bindLineEdit(DSpro, cb_sdw->lineEdit(), QStringLiteral("散单位")),
        bindLineEdit(DSpro, e_sbl, QStringLiteral("散比例")),
        bindLineEdit(DSpro, e_jsl, QStringLiteral("件数量")),
        bindLineEdit(DSpro, cb_bx->lineEdit(), QStringLiteral("保修备注")),
        bindMemo(DSpro, m_bz, QStringLiteral("备注")),
        bindLineEdit(DSpro, e_tm, QStringLiteral("条形码")),
        bindCheckBox(DSpro, C_dz, QStringLiteral("打折")),
        bindCheckBox(DSpro, C_bjsf, QStringLiteral("报价是否")),
        bindCheckBox(DSpro, C_tmkc, QStringLiteral("条码库存")),
        bindCheckBox(DSpro, C_ty, QStringLiteral("停用")),
        bindLineEdit(DSpro, e_gl, QStringLiteral("关联商品"), true),
    };
    // The remark is no QLineEdit, so it is not among m_detailInputs; setDetailEditing() switches
    // it separately.
    m_bz->setReadOnly(true);
    m_bz->setTabChangesFocus(true);
    // The boxes take typing only while adding or modifying: what a browsing
    // user typed would show without ever being stored.
    for (QLineEdit *e : detailPanel->findChildren<QLineEdit *>())
        if (!e->isReadOnly())
            m_detailInputs << e;
    for (QComboBox *c : detailPanel->findChildren<QComboBox *>())
        m_detailInputs << c;
    // C_auto is a setting of the form, not a column of the product, and stays usable while
    // browsing.
    for (QCheckBox *c : detailPanel->findChildren<QCheckBox *>())
        if (c != C_auto)
            m_detailInputs << c;
    setInputsEditable(false);
    // After the binding, so the typed name is the link's before we react.
    connect(e_name, &QLineEdit::textEdited, this, &ProductCatalogueScreen::nameChanged);

    // ---- list
    G_pro = named<DataGrid>(this, "G_pro");
    G_pro->setGroupPanelVisible(true);
    G_pro->setGroupPanelHint(session().gGroupPanelHint);
    G_pro->setDataSet(Qpro);
    const QString priceMask = QStringLiteral("￥,0.000;-￥,0.000");
    G_pro->setColumns({GridColumn::text(QStringLiteral("停用"), 40),
                       GridColumn::text(QStringLiteral("报价是否"), QStringLiteral("报价"), 40),
                       GridColumn::text(QStringLiteral("条码助记"), 90),
                       GridColumn::text(QStringLiteral("品名"), 180),
                       GridColumn::text(QStringLiteral("类别"), 90),
                       GridColumn::text(QStringLiteral("单位"), 50),
                       GridColumn::number(QStringLiteral("件数量"), QStringLiteral("0.##"), 50),
                       GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("现库存"), QStringLiteral("0.##"), 70),
                       GridColumn::number(QStringLiteral("报价"), QStringLiteral("销售报价"), priceMask),
                       GridColumn::number(QStringLiteral("一级价"), QStringLiteral("批发价格"), priceMask),
                       GridColumn::number(QStringLiteral("贵宾价"), priceMask),
                       GridColumn::number(QStringLiteral("下限"), QStringLiteral("0.##"), 50),
                       GridColumn::text(QStringLiteral("条形码"), 110)});

    // cb_find is not among the boxes made above; it has to exist before the loop that follows
    // hands it its reader.
    buildListUi(bar);
    for (FirstUseCombo *box : {cb_find, cb_lb, cb_dw, cb_sdw, cb_bx})
        box->setOnUse([this, box] { readOffers(box); });

    C_auto->setChecked(session().gAutoMnemonic != 0);
}

// A window gets a show event each time it reappears, and m_shown keeps a later one from reloading
// the list. It is set before the load, so a failed load is reported once and not repeated at each
// show. Qt does not support exceptions leaving an event handler, hence the catch.
void ProductCatalogueScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const std::exception &err) {
            desktop().messages().error(QStringLiteral("温馨提示 "), QString::fromStdString(err.what()));
        }
    }
}

void ProductCatalogueScreen::FormShow()
{
    // Set here too, so that a direct call before the first show is not followed by a second load
    // from showEvent().
    m_shown = true;
    openList();
    loadOffers();
    setEditState(0);
    e_find->setFocus();
}

// The highest numbers stand for the newest products. The filter repeats the query's condition on
// the rows held in memory, where 停用 can change after the read.
void ProductCatalogueScreen::openList()
{
    DM()->OpenSQL(Qpro, QStringLiteral("select * from 商品资料 where 停用=0 order by 商品编号 desc limit 50"));
    Qpro->setFilter(QStringLiteral("停用=0"));
    Qpro->setFiltered(true);
}

// Forgetting which boxes were filled makes each of them read again at its next use. saveProduct()
// calls this so that a newly typed category or unit turns up among the offers.
void ProductCatalogueScreen::loadOffers()
{
    // Each box reads its offers when it is first used (offerColumn), a
    // whole catalogue's distinct values being too slow to read at opening.
    m_offersRead.clear();
}

// An empty result tells readOffers() that the box has no offers. The search box and the category
// box share a column, yet each has its own entry in m_offersRead, because boxes are recorded there
// and not columns.
QString ProductCatalogueScreen::offerColumn(const QComboBox *box) const
{
    if (box == cb_find || box == cb_lb)
        return QStringLiteral("类别");
    if (box == cb_dw)
        return QStringLiteral("单位");
    if (box == cb_sdw)
        return QStringLiteral("散单位");
    if (box == cb_bx)
        return QStringLiteral("保修备注");
    return {};
}

void ProductCatalogueScreen::readOffers(QComboBox *box)
{
    const QString column = offerColumn(box);
    if (column.isEmpty() || m_offersRead.contains(box))
        return;
    QStringList values;
    try {
        // 类别 leads an index: walked value by value; so are the others
        // where the file has their index (tavk-initdb --add-indexes).
        Db &db = DM()->main();
        const QString table = QStringLiteral("商品资料");
        values = distinctValues(db, table, column,
                                column == QStringLiteral("类别") || columnLeadsIndex(db, table, column));
    } catch (const std::exception &e) {
        // The box still takes typing; its offers are read again after the
        // next save (not at once: the message takes the focus and gives
        // it back).
        m_offersRead.insert(box);
        showFailure(QStringLiteral("读取下拉选项失败："), e);
        return;
    }
    m_offersRead.insert(box);
    // Filling the list is not a user's choice, and what the box shows
    // (the current product's value, or what was typed) stays.
    const QSignalBlocker block(box);
    const QString shown = box->currentText();
    // Putting the text back moves the cursor to its end. A user who was typing in the middle of a
    // word must find the cursor where it was.
    const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
    box->clear();
    box->addItems(values);
    // Adding items to an empty combo makes the first one current and shows it. Going back to -1
    // drops that choice before the old text is restored.
    box->setCurrentIndex(-1);
    box->setEditText(shown);
    if (box->lineEdit())
        box->lineEdit()->setCursorPosition(cursor);
}

// ---- states ----------------------------------------------------------------

void ProductCatalogueScreen::setEditState(int state)
{
    // The member must change first, since isEditing() is asked below for the session's form mode
    // and the copy button. Batch editing (3) does not count as editing here, so it gives the same
    // form mode as browsing.
    m_editState = state;
    session().setEditState(kCatalogueFormClass, state);
    session().gFormMode = isEditing() ? 0 : 1;
    // Printing and deleting wait while a product is being edited; so does
    // copying one.
    MainWindow::SetEditButtons2(AddButton, ModifyButton, PrintButton, DeleteButton);
    CopyButton->setEnabled(!isEditing());
}

void ProductCatalogueScreen::setDetailEditing(bool editing)
{
    if (editing) {
        // The detail and history panels take turns: opening one closes the other, and both button
        // captions have to follow.
        detailPanel->setVisible(true);
        historyPanel->setVisible(false);
        HistoryButton->setText(QStringLiteral("查询进货库存记录"));
        DetailButton->setText(QStringLiteral("关闭详细栏"));
    } else {
        G_hit->setVisible(false);
    }
    // The current row of this grid is the row being edited. Disabling the grid, the batch button
    // and the search keeps the user from moving to another row or reloading the list before the
    // edit is saved or cancelled.
    G_pro->setEnabled(!editing);
    m_bz->setReadOnly(!editing);
    setInputsEditable(editing);
    DetailButton->setEnabled(!editing);
    BatchButton->setEnabled(!editing);
    searchPanel->setVisible(!editing);
}

void ProductCatalogueScreen::setInputsEditable(bool editable)
{
    // A read-only line edit still lets the user select and copy its text. Combos and check boxes
    // have no such mode and are disabled instead. The inner line edit of an editable combo is in
    // the list as well, since the search for children goes through all levels.
    for (QWidget *w : std::as_const(m_detailInputs)) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!editable);
        else
            w->setEnabled(editable);
    }
}

void ProductCatalogueScreen::DetailButtonClick()
{
    // During an edit the panel has to stay open, and in a batch it stays as it is; without right 6
    // the button does nothing.
    if (m_editState != 0 || !screenRegistry().hasRight(6))
        return;
    const bool show = !detailPanel->isVisible();
    detailPanel->setVisible(show);
    if (show) {
        historyPanel->setVisible(false);
        HistoryButton->setText(QStringLiteral("查询进货库存记录"));
    }
    DetailButton->setText(show ? QStringLiteral("关闭详细栏") : QStringLiteral("打开详细栏"));
}

void ProductCatalogueScreen::flushLinks()
{
    // Brings text that is still waiting in a box into the row. Enter in the sale price saves while
    // the cursor is still in that box, so validate() calls this before it reads any field.
    for (FieldLink *l : std::as_const(m_links))
        l->flush();
}

void ProductCatalogueScreen::reloadLinks()
{
    // The opposite direction: the boxes are filled from the row again, which drops typed text
    // after a cancel.
    for (FieldLink *l : std::as_const(m_links))
        l->load();
}

QString ProductCatalogueScreen::text(const QString &field) const
{
    // Trimming makes a value of nothing but spaces count as empty, which the required-field checks
    // in validate() depend on.
    return Qpro->value(field).toString().trimmed();
}

void ProductCatalogueScreen::refuse(const QString &message, QWidget *focus)
{
    MainWindow::ShowInfo(message);
    // The focus moves after the message, when the dialog no longer holds it. Some callers pass no
    // box or one that is hidden, such as e_ejj, and then just the message is shown.
    if (focus && focus->isVisible())
        focus->setFocus();
}

bool ProductCatalogueScreen::ask(const QString &text) { return desktop().messages().question(kCatalogueAskTitle, text); }

// ---- new, copy, modify, cancel ----------------------------------------------

void ProductCatalogueScreen::AddButtonClick()
{
    // While editing this is the confirm button, and Enter in the sale price arrives here as well.
    // saveProduct() decides whether the edit ends.
    if (isEditing()) {
        saveProduct();
        return;
    }
    if (m_editState == 3) {
        MainWindow::ShowInfo(QStringLiteral("正在批量修改，请取消批量才能新增加商品!"));
        return;
    }
    newProduct();
}

void ProductCatalogueScreen::newProduct()
{
    // A barcode is made from the product number, and until the save that number is a proposal
    // ClaimId() may replace. endEdit() enables the button again.
    BarcodeButton->setEnabled(false);
    // Set before append(), so that handlers triggered by the new row and its defaults already see
    // the adding state.
    setEditState(1);
    m_oldBarcode.clear();
    m_oldStock = Money();
    Qpro->append();
    // The defaults agree with the checks made later. Barcode "0" means none and may occur many
    // times; ratio 1 goes with loose unit "-", as the rule before a post demands. 品名, 条码助记, 类别 and
    // 单位 have no default, so validate() insists that the user supplies them.
    const QList<QPair<const char *, QVariant>> defaults = {
        {"停用", 0},        {"商品编号", MainWindow::NextId(QStringLiteral("商品资料"), QStringLiteral("商品编号"))},
        {"件数量", 1},      {"条形码", QStringLiteral("0")},
        {"报价类别", 0},    {"产地", QStringLiteral("-")},
        {"上限", 0},        {"下限", 0},
        {"打折", 0},        {"散比例", 1},
        {"散单位", QStringLiteral("-")}, {"报价", 0},
        {"关联商品", 0},    {"进价", 0},
        {"一级价", 0},      {"二级价", 0},
        {"贵宾价", 0},      {"备注", QString()},
        {"保修备注", QStringLiteral("-")}, {"shopid", session().gShopId},
    };
    for (const auto &d : defaults)
        Qpro->setValue(QString::fromUtf8(d.first), d.second);
    setDetailEditing(true);
    e_name->setFocus();
}

void ProductCatalogueScreen::CopyButtonClick()
{
    if (m_editState != 0 || !Qpro->isOpen() || Qpro->isEmpty())
        return;
    if (!ask(QStringLiteral("是否复制并新增商品资料!")))
        return;
    // The values are read out first, because append() in newProduct() makes the blank row current.
    // Barcode, prices and relation are not copied and keep the defaults.
    QList<QPair<QString, QVariant>> copied;
    for (const char *f : {"品名", "规格", "类别", "产地", "备注", "单位", "散单位", "报价类别", "散比例", "保修备注"})
        copied.append({QString::fromUtf8(f), Qpro->value(QString::fromUtf8(f))});
    for (const char *f : {"上限", "下限"})
        copied.append({QString::fromUtf8(f), Qpro->fieldByName(QString::fromUtf8(f)).asInt()});
    newProduct();
    // Runs after newProduct() so the copied values replace its defaults. Setting 品名 also reaches
    // nameChanged(), which fills the mnemonic when C_auto is checked.
    for (const auto &c : copied)
        Qpro->setValue(c.first, c.second);
}

void ProductCatalogueScreen::ModifyButtonClick()
{
    if (isEditing()) {
        cancelEdit();
        return;
    }
    if (m_editState == 3) {
        MainWindow::ShowInfo(QStringLiteral("正在批量修改，请取消批量才能修改商品!"));
        return;
    }
    if (!Qpro->isOpen() || Qpro->isEmpty())
        return;
    detailPanel->setVisible(true);
    setEditState(2);
    // Trimmed in the same way as the value validate() compares it with. An unchanged barcode must
    // be recognised, or the product's own row would make it look taken.
    m_oldBarcode = text(QStringLiteral("条形码"));
    // validate() refuses to disable a product on the strength of this figure, the stock when the
    // edit began.
    m_oldStock = Qpro->fieldByName(QStringLiteral("现有库存")).asMoney();
    Qpro->edit();
    setDetailEditing(true);
    e_name->setFocus();
}

void ProductCatalogueScreen::cancelEdit()
{
    // The row is dropped first, then the state returns to 0, and the boxes are reloaded from the
    // restored row. relatedChanged() comes last because in an editing state it would write derived
    // prices into the row.
    Qpro->cancel();
    endEdit();
    reloadLinks();
    relatedChanged();
}

// Shared by cancelling and by a successful save. A save that fails does not come here, which is
// what leaves the user in the form with the input.
void ProductCatalogueScreen::endEdit()
{
    setEditState(0);
    BarcodeButton->setEnabled(true);
    setDetailEditing(false);
    // Leaving the edit does not close the panel, so the caption is taken from what is actually
    // visible.
    DetailButton->setText(detailPanel->isVisible() ? QStringLiteral("关闭详细栏") : QStringLiteral("打开详细栏"));
}

// ---- typing the name --------------------------------------------------------

void ProductCatalogueScreen::nameChanged(const QString &name)
{
    // Reached from typing in e_name and, during an edit, from any change of the field. The caption
    // follows in every state; the mnemonic and the hits just while editing.
    WebSearchButton->setText(QStringLiteral("网上查询商品-") + name);
    if (!isEditing())
        return;
    if (C_auto->isChecked()) {
        QString initials;
        MainWindow::GetPinyinInitials(name, initials);
        Qpro->setValue(QStringLiteral("条码助记"), initials);
    }
    // An empty text is contained in every name, so a search would list the whole catalogue.
    if (name.isEmpty()) {
        G_hit->setVisible(false);
        return;
    }
    // Read a page at a time in list order, as the list search does.
    constexpr int firstHits = 100, moreHits = 1000;
    Db &db = DM()->main();
    // One parameter is the text as typed, the other the pattern for the like terms. Those terms
    // declare ! as escape character, so containsPattern() must use the same one for a typed % or _
    // to be matched literally.
    DbParamList params = {{QStringLiteral("t"), name}, {QStringLiteral("b"), containsPattern(name)}};
    const QString keys = productNameKeys(
        db, name,
        QLatin1Char('(') + productBarcodeTerm() + QStringLiteral(" or 条码助记 like :b escape '!' or 品名 like :b escape '!')"),
        params, firstHits, false);
    Qhit->setDb(DM()->Connection1);
    // Further pages are read after this method has returned, so the connection is asked for at
    // each read. Outside SQLite the order uses 类别||'', which sorts the same but is an expression
    // that a plain index on 类别 cannot serve.
    openInPages(Qhit, []() -> Db & { return DM()->main(); },
                productPagedRows(QStringLiteral("商品编号,品名,类别,规格,产地,停用,进价,平均价,报价,贵宾价,一级价,单位,散单位,散比例,现有库存"),
                                 keys, db.isSqlite() ? QStringLiteral("类别,品名,商品编号") : QStringLiteral("类别||'',品名,商品编号")),
                params, firstHits, moreHits);
    G_hit->setVisible(!Qhit->isEmpty());
}

void ProductCatalogueScreen::HitGridDblClick()
{
    if (!isEditing() || !Qhit->isOpen() || Qhit->isEmpty())
        return;
    // Setting the field, not the box, lets fieldChanged run nameChanged(), so the mnemonic and the
    // hits follow the copied name as if it had been typed.
    Qpro->setValue(QStringLiteral("品名"), Qhit->value(QStringLiteral("品名")));
}

void ProductCatalogueScreen::MnemonicButtonClick()
{
    if (!isEditing())
        return;
    QString initials;
    // Takes the text from the box, so a name not yet passed to the row counts too. Works whether
    // or not C_auto is checked.
    MainWindow::GetPinyinInitials(e_name->text(), initials);
    Qpro->setValue(QStringLiteral("条码助记"), initials);
}

// ---- barcode ---------------------------------------------------------------

bool ProductCatalogueScreen::barcodeTaken(const QString &barcode)
{
    // Does not leave out any product, not even the current one. Callers have to make sure first
    // that the barcode differs from the product's stored one.
    return DM()->main().select(QStringLiteral("select 条形码 from 商品资料 where 条形码=:a limit 1"),
                               {{QStringLiteral("a"), barcode}}).size() > 0;
}

void ProductCatalogueScreen::BarcodeButtonClick()
{
    if (!Qpro->isOpen() || Qpro->isEmpty())
        return;
    if (MainWindow::AskDeclined(QStringLiteral("是否自动添加条形码？")))
        return;
    const int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
    const QString barcode = MainWindow::MakeBarcode(QString::number(id));
    // During an edit the barcode is just a field value; validate() looks for duplicates when the
    // product is saved.
    if (isEditing()) {
        Qpro->setValue(QStringLiteral("条形码"), barcode);
        return;
    }
    // While browsing the barcode is stored at once, with its main-unit row
    // in step, rather than left in an unsaved row.
    if (barcode != text(QStringLiteral("条形码")) && barcodeTaken(barcode)) {
        MainWindow::ShowInfo(QStringLiteral("条形码已经存在,请重新输入!"));
        return;
    }
    Db &db = DM()->main();
    try {
        Transaction t(db);
        Qpro->edit();
        Qpro->setValue(QStringLiteral("条形码"), barcode);
        Qpro->post();
        syncMainUnitRow(db, id, text(QStringLiteral("单位")), Qpro->fieldByName(QStringLiteral("报价")).asMoney());
        t.commit();
    } catch (const std::exception &e) {
        // The transaction has already been rolled back when this runs. If the post itself failed,
        // the row is still open and is cancelled. If the main-unit row failed after it, the row in
        // memory already shows the new barcode, so the list is read again from the database.
        if (Qpro->isEditing())
            Qpro->cancel();
        refreshList();
        desktop().messages().error(QStringLiteral("温馨提示 "),
                                   QStringLiteral("条形码没有保存：") + errorMessage(e));
    }
}

// ---- related product --------------------------------------------------------

void ProductCatalogueScreen::relatedChanged()
{
    if (!Qpro->isOpen())
        return;
    // Runs on scrolling, on opening, on a change of the field, and after a save or cancel. A list
    // without rows counts as having no relation.
    const int related = Qpro->isEmpty() ? 0 : Qpro->fieldByName(QStringLiteral("关联商品")).asInt();
    relationPanel->setVisible(related != 0);
    if (related == 0)
        return;
    const DbRows rows = DM()->main().select(
        QStringLiteral("select 品名,规格,散比例,散单位,平均价,进价,单位 from 商品资料 where 商品编号=:a"),
        {{QStringLiteral("a"), related}});
    // The number names no product. The panel stays visible so that the relation can be undone, and
    // validate() refuses to save it.
    if (rows.isEmpty()) {
        relName->clear();
        relUnit->clear();
        return;
    }
    relName->setText(rows.value(0, QStringLiteral("品名")).toString());
    const Money ratio = Money::fromVariant(Db::fromDb(rows.value(0, QStringLiteral("散比例"))));
    relRatio->setText(ratio.toString(2));
    relUnit->setText(rows.value(0, QStringLiteral("散单位")).toString());
    // A loose piece costs its share of the package; a package without a
    // ratio gives no share, and the prices stay as they are.
    if (isEditing() && !ratio.isZero()) {
        flushLinks();  // typed prices first, so the derived ones win
        const Money cost = Money::fromVariant(Db::fromDb(rows.value(0, QStringLiteral("进价"))));
        const Money average = Money::fromVariant(Db::fromDb(rows.value(0, QStringLiteral("平均价"))));
        // A package with 进价 24, 平均价 18 and ratio 12 gives the loose product 进价 2 and 平均价 1.5. The
        // test for zero above also guards these divisions.
        Qpro->setValue(QStringLiteral("进价"), (cost / ratio).toVariant());
        Qpro->setValue(QStringLiteral("平均价"), (average / ratio).toVariant());
    }
}

void ProductCatalogueScreen::ChooseRelatedClick()
{
    if (!isEditing())
        return;
    FormLookupTarget target(this);
    // The dialog finds the data set by this name and writes the chosen product into it. The change
    // of 关联商品 then fills the relation panel.
    target.addDataSet(QStringLiteral("Qpro"), Qpro);
    ShowLookup(17, target);
}

void ProductCatalogueScreen::ConfirmRelationClick()
{
    if (!isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("请先进入商品修改状态，确定关联关系后请按确定保存商品最新状态。"));
        return;
    }
    const std::optional<Money> ratio = Money::parse(relRatio->text().trimmed());
    // The first test must stay first, as the others read a value that is absent when the text is
    // no number. A ratio of 1 would mean the package is no larger than the piece, and the rule
    // before a post would turn its loose unit into "-".
    if (!ratio || ratio->isZero() || ratio->isNegative() || *ratio == Money(1)) {
        refuse(QStringLiteral("关联比例不能为 0、1 或负数，请重新输入~！"), relRatio);
        return;
    }
    const QString unit = relUnit->text().trimmed();
    if (unit.isEmpty() || unit == QStringLiteral("-")) {
        refuse(QStringLiteral("请输入关联商品散单位~！"), relUnit);
        return;
    }
    // Written at once to the package's row, not to the product being edited. saveProduct() writes
    // the same two columns again inside its transaction.
    DM()->main().exec(QStringLiteral("update 商品资料 set 散比例=:a,散单位=:b where 商品编号=:c"),
                      {{QStringLiteral("a"), ratio->toVariant()},
                       {QStringLiteral("b"), unit},
                       {QStringLiteral("c"), Qpro->fieldByName(QStringLiteral("关联商品")).asInt()}});
    MainWindow::ShowInfo(QStringLiteral("更新关联商品比例资料成功~！"));
}

void ProductCatalogueScreen::UndoRelationClick()
{
    if (!isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("请先进入商品修改状态，删除关联关系后请按确定保存商品最新状态。"));
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否删除商品-") + e_name->text() + QStringLiteral(" 的关联关系？")))
        return;
    // Setting the field is enough: fieldChanged hides the panel, and the save stores the 0. Prices
    // derived from the package stay as they are for the user to change.
    Qpro->setValue(QStringLiteral("关联商品"), 0);
}

// ---- web search -------------------------------------------------------------

void ProductCatalogueScreen::WebSearchClick() { openWebSearch(e_name->text().trimmed()); }

// ---- save ------------------------------------------------------------------

bool ProductCatalogueScreen::checkNumberBoxes()
{
    const struct {
        QLineEdit *edit;
        const char *caption;
        bool price;
    } boxes[] = {
        {e_bj, "商品售价", true},  {e_yjj, "批发价格", true}, {e_vip, "VIP 价格", true}, {e_ejj, "二级价", true},
        {e_jj, "最新进价", true},  {e_sx, "上限", false},     {e_xx, "下限", false},     {e_sbl, "散数比例", false},
        {e_jsl, "件数量", false},
    };
    // Looks at the text of the boxes, before validate() passes it to the row, so that a text that
    // is no number is refused while its box still shows it. An empty box passes here; validate()
    // decides per column whether empty is allowed.
    for (const auto &b : boxes) {
        const QString t = b.edit->text().trimmed();
        if (t.isEmpty())
            continue;
        const std::optional<Money> v = Money::parse(t);
        const QString caption = QString::fromUtf8(b.caption);
        if (!v) {
            refuse(caption + QStringLiteral("必须是数字,请重新输入!"), b.edit);
            return false;
        }
        // Just the prices have to be 0 or more: -5 is refused as a sale price but passes as a
        // lower limit.
        if (b.price && v->isNegative()) {
            refuse(caption + QStringLiteral("不能为负数,请重新输入!"), b.edit);
            return false;
        }
    }
    return true;
}

bool ProductCatalogueScreen::checkTextLengths()
{
    const QHash<QString, QWidget *> boxes = {
        {QStringLiteral("品名"), e_name},   {QStringLiteral("条码助记"), e_zjm}, {QStringLiteral("规格"), e_gg},
        {QStringLiteral("类别"), cb_lb},    {QStringLiteral("产地"), e_cd},      {QStringLiteral("单位"), cb_dw},
        {QStringLiteral("条形码"), e_tm},   {QStringLiteral("散单位"), cb_sdw},  {QStringLiteral("保修备注"), cb_bx},
        {QStringLiteral("备注"), m_bz},
    };
    for (const TextLimit &l : kTextLimits) {
        const QString field = QString::fromUtf8(l.field);
        // The value is not trimmed, so spaces at either end count towards the limit, just as they
        // would take room in the column.
        if (charCount(Qpro->value(field).toString()) > l.chars) {
            refuse(QStringLiteral("%1最多只能输入%2个字,请重新输入!").arg(QString::fromUtf8(l.caption)).arg(l.chars),
                   boxes.value(field));
            return false;
        }
    }
    return true;
}

bool ProductCatalogueScreen::validate()
{
    // The checks stop at the first failure, so the user sees one message at a time. The order is
    // fixed at the start: number texts first, then the flush, then the checks that read the row.
    if (!checkNumberBoxes())
        return false;
    flushLinks();
    // Optional numbers left empty count as 0 rather than being stored empty.
    for (const char *f : {"一级价", "贵宾价", "二级价", "上限", "下限"})
        if (Qpro->value(QString::fromUtf8(f)).isNull())
            Qpro->setValue(QString::fromUtf8(f), 0);
    if (!checkTextLengths())
        return false;

    // Empty and "0" both mean no barcode and may repeat. For a new product any other barcode is
    // looked up. For a modified one this happens just when it changed: saving with the same
    // barcode passes, while changing it to one another product has is refused.
    const QString barcode = text(QStringLiteral("条形码"));
    if (barcode != QStringLiteral("0") && !barcode.isEmpty() && (m_editState == 1 || barcode != m_oldBarcode)
        && barcodeTaken(barcode)) {
        refuse(QStringLiteral("条形码已经存在,请重新输入!"), e_tm);
        return false;
    }
    if (text(QStringLiteral("品名")).isEmpty()) {
        refuse(QStringLiteral("品名不能为空,请重新输入!"), e_name);
        return false;
    }
    if (text(QStringLiteral("条码助记")).isEmpty()) {
        refuse(QStringLiteral("助记码或条形码不能为空,请重新输入!"), e_zjm);
        return false;
    }
    if (text(QStringLiteral("类别")).isEmpty()) {
        refuse(QStringLiteral("商品类别不能为空,请重新输入!!"), cb_lb);
        return false;
    }
    // Other amounts may be 0, but this one is a ratio, and so is 散比例 below; both must be filled in
    // and not zero.
    if (Qpro->value(QStringLiteral("件数量")).isNull() || Qpro->fieldByName(QStringLiteral("件数量")).asMoney().isZero()) {
        refuse(QStringLiteral("商品件数比例不能为空或为零,请重新输入!"), e_jsl);
        return false;
    }
    if (Qpro->value(QStringLiteral("进价")).isNull()) {
        refuse(QStringLiteral("进货价不能为空,请重新输入!"), e_jj);
        return false;
    }
    if (text(QStringLiteral("单位")).isEmpty()) {
        refuse(QStringLiteral("销售商品主单位不能为空,请重新输入!"), cb_dw);
        return false;
    }
    // Just an empty price is refused. A price of 0, the default of a new product, is accepted.
    if (Qpro->value(QStringLiteral("报价")).isNull()) {
        refuse(QStringLiteral("销售销售价不能为空,请重新输入!"), e_bj);
        return false;
    }
    if (Qpro->value(QStringLiteral("散比例")).isNull() || Qpro->fieldByName(QStringLiteral("散比例")).asMoney().isZero()) {
        refuse(QStringLiteral("散比例不能为空或为零,请重新输入!"), e_sbl);
        return false;
    }
    const int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
    const int related = Qpro->fieldByName(QStringLiteral("关联商品")).asInt();
    // A product that is its own package would derive its cost from itself.
    if (related != 0 && related == id) {
        refuse(QStringLiteral("关联产品不能相同，输入有误，请重新输入!"), ChooseRelatedButton);
        return false;
    }
    if (related != 0
        && DM()->main().select(QStringLiteral("select 商品编号 from 商品资料 where 商品编号=:a"), {{QStringLiteral("a"), related}})
               .isEmpty()) {
        refuse(QStringLiteral("商品库没有此关联商品，请重新输入!"), ChooseRelatedButton);
        // Clears the number so that the next attempt is not refused for the same reason; the
        // relation panel disappears through fieldChanged.
        Qpro->setValue(QStringLiteral("关联商品"), 0);
        return false;
    }
    // Concerns modified products alone: one that began the edit with a stock of 3 cannot be
    // disabled, one with 0 can.
    if (Qpro->fieldByName(QStringLiteral("停用")).asBool() && m_editState == 2 && !m_oldStock.isZero()) {
        refuse(QStringLiteral("商品尚有库存，不能停用,请重新输入!"), C_ty);
        return false;
    }
    // The two relation boxes belong to no field of the row, so neither the number check nor the
    // flush has covered them.
    if (related != 0) {
        // The ratio goes onto the package product: it must be a number
        // above 0 other than 1.
        const std::optional<Money> ratio = Money::parse(relRatio->text().trimmed());
        if (!ratio || ratio->isZero() || ratio->isNegative() || *ratio == Money(1)) {
            refuse(QStringLiteral("关联主商品比例不正确，请重新输入~！!"), relRatio);
            return false;
        }
        const QString unit = relUnit->text().trimmed();
        if (unit.isEmpty() || unit == QStringLiteral("-")) {
            refuse(QStringLiteral("请输入商品拆零单位~！"), relUnit);
            return false;
        }
    }
    return true;
}

void ProductCatalogueScreen::saveProduct()
{
    if (!validate())
        return;
    // Kept in a variable because endEdit() sets the state back to 0 before the reload at the end
    // needs to know which kind of save it was.
    const bool adding = m_editState == 1;
    if (adding) {
        // A repeated name is allowed after a question, unlike a repeated barcode. This and the
        // other questions are asked before the transaction begins, so none is held open while a
        // dialog waits for an answer.
        const bool sameName = !DM()->main()
                                   .select(QStringLiteral("select 品名 from 商品资料 where 品名=:a limit 1"),
                                           {{QStringLiteral("a"), Qpro->value(QStringLiteral("品名"))}})
                                   .isEmpty();
        if (sameName && !ask(QStringLiteral("商品资料库已有同名商品，是否继续输入!")))
            return;
        if (!ask(QStringLiteral("是否新增商品资料!")))
            return;
    } else if (!ask(QStringLiteral("是否修改商品资料!"))) {
        return;
    }

    // What the user entered, to put back if the save fails after the row
    // left the editing state.
    QVariantList entered;
    // Kept by position, and put back by position after a failure.
    for (int i = 0; i < Qpro->fieldCount(); ++i)
        entered << Qpro->field(i).value();
    // Taken from the form before the post, because relatedChanged() can refill the relation boxes
    // from the database. The fallback of 0 for the ratio is not stored: with a relation validate()
    // has required a proper number, and without one the update is skipped.
    const int related = Qpro->fieldByName(QStringLiteral("关联商品")).asInt();
    const Money ratio = Money::parse(relRatio->text().trimmed()).value_or(Money());
    const QString looseUnit = relUnit->text().trimmed();

    Db &db = DM()->main();
    int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
    try {
        Transaction t(db);
        // Another window or client may have taken the proposed number
        // meanwhile (looked at under the id lock).
        if (adding) {
            const int free = ClaimId(db, QStringLiteral("商品资料"), QStringLiteral("商品编号"), id);
            if (free != id) {
                // Everything after this has to use the claimed number. If 120 was proposed and 121
                // comes back, the product row, its main-unit row and the search in the reopened
                // list all go by 121.
                id = free;
                Qpro->setValue(QStringLiteral("商品编号"), id);
            }
        }
        Qpro->post();
        // Follows the post, so unit and price are read as they were stored.
        syncMainUnitRow(db, id, text(QStringLiteral("单位")), Qpro->fieldByName(QStringLiteral("报价")).asMoney());
        if (related != 0)
            db.exec(QStringLiteral("update 商品资料 set 散比例=:a,散单位=:b where 商品编号=:c"),
                    {{QStringLiteral("a"), ratio.toVariant()}, {QStringLiteral("b"), looseUnit}, {QStringLiteral("c"), related}});
        MainWindow::LogOperation(adding ? QStringLiteral("新增商品资料") : QStringLiteral("修改商品资料"));
        t.commit();
    } catch (const DataSetAbort &) {
        // The post was stopped on purpose, so no failure is reported here. The transaction ends
        // without a commit, and as endEdit() is not reached the form stays open for editing.
        return;
    } catch (const std::exception &e) {
        // If the post itself failed, the row is still in its editing state and holds the input, so
        // nothing has to be rebuilt. The other case is a failure in a later step, when the row has
        // already left that state.
        if (!Qpro->isEditing()) {
            // The row was posted in memory but nothing reached the database:
            // read the list again and put the user's input back.
            try {
                refreshList();
                // A new product is not in the list just read, so it needs a fresh row. A modified
                // one is there with its old values and is opened again.
                if (adding) {
                    Qpro->append();
                } else {
                    Qpro->locate(QStringLiteral("商品编号"), id);
                    Qpro->edit();
                }
                // Goes through the fields in the order they were taken and writes back just those
                // of kind Data. The second bound guards against a list that came back with fewer
                // fields.
                for (int i = 0; i < entered.size() && i < Qpro->fieldCount(); ++i)
                    if (Qpro->field(i).kind() == FieldKind::Data)
                        Qpro->field(i).setValue(entered[i]);
            } catch (const std::exception &) {
                // The message below still tells the user nothing was saved.
            }
        }
        // A lost server's message says itself that nothing was kept.
        showFailure(isConnectionFault(e) ? QStringLiteral("商品资料保存失败：")
                                         : QStringLiteral("商品资料保存失败，所有修改已撤销："),
                    e);
        return;
    }

    // The product is stored from here on. Editing ends before anything is read again, so that a
    // failed reload gets its own message and cannot look like a failed save.
    endEdit();
    try {
        loadOffers();
        if (adding) {
            openList();
            Qpro->locate(QStringLiteral("商品编号"), id);
        }
        // Document screens price and name lines from these.
        DataModule *dm = DM();
        // Data sets that are open still hold the old names and prices and are read again. One that
        // is closed is left so, as it holds nothing outdated.
        for (DataSet *lookup : {dm->Q_Product, dm->Q_unit}) {
            if (lookup && lookup->isOpen()) {
                lookup->close();
                dm->EnsureOpen(lookup);
            }
        }
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
    // The state is 0 by now, so this refreshes the relation panel without touching the prices.
    relatedChanged();
}

void ProductCatalogueScreen::syncMainUnitRow(Db &main, int productId, const QString &unit, const Money &price)
{
    // The count of changed rows tells whether the main-unit row exists: a new product gives 0 and
    // gets its row inserted. SQLite and PostgreSQL count matched rows even if the values stay the
    // same, so saving without a change does not add a second row. Update and insert must run in
    // the caller's transaction, together with the product row.
    const int changed = main.exec(QStringLiteral("update 商品价格 set 单位=:a,销售价=:b where 商品编号=:c and 默认单位=1"),
                                  {{QStringLiteral("a"), unit}, {QStringLiteral("b"), price.toVariant()}, {QStringLiteral("c"), productId}});
    if (changed == 0)
        main.exec(QStringLiteral("insert into 商品价格 (默认单位,商品编号,单位,销售价)values(1,:a,:b,:c)"),
                  {{QStringLiteral("a"), productId}, {QStringLiteral("b"), unit}, {QStringLiteral("c"), price.toVariant()}});
}

// ---- delete ----------------------------------------------------------------

namespace {

// Whether a stock-taking sheet not yet updated names the product. An
// updated sheet wrote a movement row for each of its lines, which the
// delete's check of 商品流通表 finds; the lines are not indexed by product
// (a generated sheet writes a warehouse's worth of them in category order),
// so only the open sheets' lines are read, through their number (asked
// per open sheet: as a join SQLite scans every line instead).
bool usedOnOpenSheet(Db &db, int productId)
{
    return !db.select(QStringLiteral("select h.盘点单号 from 仓库盘点主表 h where h.更新=0 and exists "
                                     "(select 1 from 仓库盘点明细 d where d.单号=h.盘点单号 and d.商品编号=:a) limit 1"),
                      {{QStringLiteral("a"), productId}})
                .isEmpty();
}

}  // namespace

bool ProductCatalogueScreen::documentsUse(int productId)
{
    Db &db = DM()->main();
    // Stops at the first table that names the product; an unused product is looked up in all of
    // them. Table names cannot be bound as parameters, so they are put into the text from the
    // fixed list. A new kind of document needs its line table added there, or its products could
    // be deleted.
    for (const char *table : kDocumentTables) {
        const QString sql = QStringLiteral("select 商品编号 from %1 where 商品编号=:a limit 1").arg(QString::fromUtf8(table));
        if (!db.select(sql, {{QStringLiteral("a"), productId}}).isEmpty())
            return true;
    }
    return usedOnOpenSheet(db, productId);
}

void ProductCatalogueScreen::DeleteButtonClick()
{
    if (m_editState != 0)
        return;
    if (!Qpro->isOpen() || MainWindow::CheckEmpty(Qpro))
        return;
    const int id = Qpro->fieldByName(QStringLiteral("商品编号")).asInt();
    DataModule *dm = DM();
    // A check that fails to run must not pass for "not used", so an error here ends the deletion.
    try {
        // Other products may name this one as their package, and their relation would then point
        // to a product that does not exist, which validate() refuses.
        if (dm->RowExists(QStringLiteral("商品资料"), QStringLiteral("关联商品"), id)) {
            MainWindow::ShowInfo(QStringLiteral("本商品下有关联商品，不能删除"));
            return;
        }
        // The movement table is asked first; a hit there spares the search through the document
        // tables.
        if (dm->RowExists(QStringLiteral("商品流通表"), QStringLiteral("商品编号"), id) || documentsUse(id)) {
            MainWindow::ShowRecordInUse();
            return;
        }
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
        return;
    }
    // Asked after the checks, so the user is not asked to confirm a deletion that is then refused.
    if (!MainWindow::ConfirmDelete())
        return;
    try {
        Transaction t(dm->main());
        // Takes away all price rows of the product, not just the main unit's, and does so before
        // the product they belong to.
        dm->DeleteWhere(QStringLiteral("商品价格"), QStringLiteral("商品编号"), id);
        dm->DeleteWhere(QStringLiteral("商品资料"), QStringLiteral("商品编号"), id);
        MainWindow::LogOperation(QStringLiteral("删除商品资料"));
        t.commit();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "),
                                   QStringLiteral("商品资料删除失败，数据没有改变：") + errorMessage(e));
        return;
    }
    // Qpro still holds the deleted row, so the list is read anew. This returns to the opening list
    // whatever was shown before.
    openList();
    MainWindow::ShowDeleted();
}

void ProductCatalogueScreen::closeEvent(QCloseEvent *e)
{
    // Accepting the close would delete the screen while a load is still working with it.
    if (m_loading) {
        e->ignore();
        return;
    }
    if (isEditing()) {
        MainWindow::ShowInfo(QStringLiteral("业务正在进行,请先保存或取消-商品管理!"));
        e->ignore();
        return;
    }
    e->accept();
}

}  // namespace tavk

#include "moc_product_catalogue_screen.cpp"
