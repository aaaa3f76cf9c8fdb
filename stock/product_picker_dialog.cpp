/*
 * Lets the user find a product and hands it to the document form that opened the dialog. FormShow
 * reads the session's gFormMode and gOpenByNo, so both must be set before the dialog is shown, and
 * takes the matching entry from the pickerModes table. Moving through the categories in Q1, or
 * searching from f1, refills the product list Q2. A double-click then either writes the product
 * into the caller's controls and closes, or, in a line mode, fills the bottom panel, from which b8
 * posts a row to the caller's line dataset. The caller is found by its class name each time it is
 * needed.
 */
#include "stock/product_picker_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/keyed_lookup.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "core/screens/caller_form.h"
#include "core/screens/master_record_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Besides what the grid shows, this select carries the columns the modes copy, such as 平均价 and
// 保修备注. A mode that writes another column needs it added here. The trailing blank lets a where
// clause follow directly.
const QString kColumns = QStringLiteral(
    "Select 商品编号,类别,品名,规格,现有库存,单位,报价,贵宾价, 一级价,进价,平均价,产地,保修备注,条码助记 from 商品资料 ");

PickWrite column(const char *control, const char *col)
{
    // Column names and fixed texts are Chinese and need fromUtf8; the fromLatin1 used for class
    // and control names further down would garble them.
    return {PickWriteKind::Column, QString::fromUtf8(control), QString::fromUtf8(col)};
}
PickWrite fixed(const char *control, const char *text)
{
    return {PickWriteKind::Fixed, QString::fromUtf8(control), QString::fromUtf8(text)};
}

// E_tm, e_proname, e_type, e_cd: what every purchase-side mode writes.
QList<PickWrite> productFields()
{
    // Returned by value, so a mode can append its own writes. Mode 3 spells out its list instead,
    // because it leaves out e_type and e_cd.
    return {column("E_tm", "商品编号"), column("e_proname", "品名"), column("e_type", "类别"), column("e_cd", "产地")};
}

PickerMode entryMode(int mode, const char *caller, QList<PickWrite> writes, const char *focus, bool purchase = false)
{
    PickerMode m;
    m.mode = mode;
    m.callerClass = QString::fromLatin1(caller);
    m.writes = std::move(writes);
    m.focus = QString::fromLatin1(focus);
    m.purchasePriceShown = purchase;
    return m;
}

PickerMode lineMode(int mode, const char *caller, const char *dataSet, const char *nameField, const char *price,
                    const char *number, const char *orderControl, const char *orderField, bool zeroUnit)
{
    PickerMode m;
    m.mode = mode;
    m.callerClass = QString::fromLatin1(caller);
    // This flag sends g4DblClick to the panel and b8Click to writeLine; writes stays empty for
    // such a mode.
    m.lineMode = true;
    m.focus = QStringLiteral("sl");
    m.lineDataSet = QString::fromLatin1(dataSet);
    m.lineNameField = QString::fromUtf8(nameField);
    m.priceColumn = QString::fromUtf8(price);
    m.numberControl = QString::fromLatin1(number);
    m.orderControl = QString::fromLatin1(orderControl);
    m.orderField = QString::fromUtf8(orderField);
    m.zeroUnit = zeroUnit;
    return m;
}

Money parseBox(QLineEdit *box, bool *ok)
{
    // Unreadable text gives zero with ok false. Zero is also a valid entry, so callers have to
    // test ok and not the amount.
    const std::optional<Money> v = Money::parse(box->text());
    *ok = v.has_value();
    return v.value_or(Money());
}

}  // namespace

const QList<PickerMode> &pickerModes()
{
    // Built once by the lambda and const from then on, so the pointers findPickerMode gives out
    // into this list stay valid.
    static const QList<PickerMode> modes = [] {
        QList<PickerMode> list;
        // Mode 1 mixes targets: the 平均价 write has no control because it goes to the session, and
        // e_price has no column because the price column is chosen at the moment of writing.
        list << entryMode(1, "TSell_frm",
                          productFields() + QList<PickWrite>{{PickWriteKind::SellCost, {}, QStringLiteral("平均价")},
                                                             column("e_unit", "单位"), column("e_bz", "保修备注"),
                                                             {PickWriteKind::SalePrice, QStringLiteral("e_price"), {}}},
                          "e_quantity");
        list << entryMode(2, "TIn_profrm", productFields(), "e_quantity", true);
        list << entryMode(3, "TSellQY_frm",
                          {column("E_tm", "商品编号"), column("e_proname", "品名"),
                           {PickWriteKind::QySellCost, {}, QStringLiteral("平均价")}, fixed("e2", "件")},
                          "e4");
        list << entryMode(4, "TPur_DJfrm", productFields(), "e_quantity", true);
        // The purchase return fills neither unit nor price itself.
        list << entryMode(5, "Tinprobackfrm", productFields() + QList<PickWrite>{column("e_unit", "单位"), column("e_price", "进价")},
                          "e_quantity", true);
        list << entryMode(6, "TSell_Djfrm", productFields() + QList<PickWrite>{column("e_bz", "保修备注"), fixed("e8", "件")},
                          "e7");
        list << entryMode(7, "TSellbackfrm", productFields() + QList<PickWrite>{column("e_price", "报价")}, "e_quantity");
        // The texts go by position: the line dataset, its product name field, the product column
        // that fills the price box, the control with the document number, the control with the
        // order number, and the line field that receives that order number.
        list << lineMode(30, "TIn_profrm", "q3", "商品名称", "进价", "e_id", "e2", "订单号", false);
        list << lineMode(31, "TSell_frm", "q2", "品名", "报价", "a8", "a2", "客户订单号", true);
        return list;
    }();
    return modes;
}

const PickerMode *findPickerMode(int mode)
{
    // An unknown mode gives null. The dialog can still be browsed then, but a double-click does
    // nothing.
    for (const PickerMode &m : pickerModes())
        if (m.mode == mode)
            return &m;
    return nullptr;
}

// Builds the widgets first and connects the signals last, so filling in the starting texts sets
// off no search. The first queries run in FormShow.
ProductPickerDialog::ProductPickerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ggfoundprofrm"));
    setWindowTitle(QStringLiteral("商品查找"));
    resize(900, 560);

    Q1 = named<DataSet>(this, "Q1");
    Q2 = named<DataSet>(this, "Q2");

    toolbar = named<QWidget>(this, "ToolBar1");
    auto *tools = new QHBoxLayout(toolbar);
    bClose = named<QPushButton>(toolbar, "bClose", QStringLiteral("关闭"));
    f1 = named<QLineEdit>(toolbar, "f1");
    bFind = named<QPushButton>(toolbar, "bFind", QStringLiteral("查询"));
    c1 = named<QCheckBox>(toolbar, "c1", QStringLiteral("显示进货价格"));
    tools->addWidget(bClose);
    tools->addWidget(new QLabel(QStringLiteral("按商品助记码或商品名称查询"), toolbar));
    tools->addWidget(f1, 1);
    tools->addWidget(bFind);
    tools->addWidget(c1);

    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(Q1);
    g1->setColumns({GridColumn::text(QStringLiteral("类别"), 140)});
    g4 = named<DataGrid>(this, "g4");
    g4->setGroupPanelVisible(true);
    g4->setGroupPanelHint(session().gGroupPanelHint);
    g4->setDataSet(Q2);
    // Where a number column has three texts, they are the field, the title and the format: 进价 is
    // titled 最新进价 and 一级价 is titled 批发价. Code that looks a column up has to use the field name.
    g4->setColumns({GridColumn::text(QStringLiteral("品名"), 180),
                    GridColumn::text(QStringLiteral("类别"), 90),
                    GridColumn::text(QStringLiteral("规格"), 90),
                    GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("0.##"), 70),
                    GridColumn::text(QStringLiteral("单位"), 50),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("最新进价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("报价"), QStringLiteral("销售价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("贵宾价"), QStringLiteral("0.00"), 70),
                    GridColumn::number(QStringLiteral("一级价"), QStringLiteral("批发价"), QStringLiteral("0.00"), 70),
                    GridColumn::text(QStringLiteral("产地"), 80)});
    g4->setToolTip(QStringLiteral("双击可以选择所选商品"));
    for (DataGrid *g : {g1, g4}) {
        g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    }

    panel = named<QWidget>(this, "Panel1");
    auto *entry = new QHBoxLayout(panel);
    pm = named<QLabel>(panel, "pm");
    sl = named<QLineEdit>(panel, "sl", QStringLiteral("1"));
    jg = named<QLineEdit>(panel, "jg", QStringLiteral("0"));
    b8 = named<QPushButton>(panel, "b8", QStringLiteral("新增"));
    // In a QDialog, Enter in a line edit also presses an auto-default button. Switched off here
    // and for bClose and bFind, so Enter in f1, sl or jg runs just the handlers connected below
    // and can't close the picker by accident.
    b8->setAutoDefault(false);
    entry->addWidget(pm, 1);
    entry->addWidget(new QLabel(QStringLiteral("数量："), panel));
    entry->addWidget(sl);
    entry->addWidget(new QLabel(QStringLiteral("价格："), panel));
    entry->addWidget(jg);
    entry->addWidget(b8);
    for (QPushButton *b : {bClose, bFind})
        b->setAutoDefault(false);

    auto *split = new QSplitter(this);
    split->addWidget(g1);
    {
        // The list's band tells how a product is chosen.
        auto *products = new QWidget(split);
        auto *v = new QVBoxLayout(products);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto *band = named<QLabel>(products, "g4Band", QStringLiteral("双击可以选择所选商品"));
        band->setAlignment(Qt::AlignCenter);
        band->setFrameShape(QFrame::StyledPanel);
        v->addWidget(band);
        v->addWidget(g4, 1);
        split->addWidget(products);
    }
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(split, 1);
    layout->addWidget(panel);

    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bFind, &QPushButton::clicked, this, [this] { search(); });
    // Typing goes through f1Change, which may decide not to query; Enter and bFind call search
    // directly.
    connect(f1, &QLineEdit::textChanged, this, [this] { f1Change(); });
    connect(f1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(c1, &QCheckBox::clicked, this, [this] { c1Click(); });
    connect(Q1, &DataSet::afterScroll, this, [this] { loadCategory(); });
    connect(g4->view(), &QTableView::doubleClicked, this, [this] { g4DblClick(); });
    // Enter walks through the panel: from quantity to price, and from price to applying the line.
    connect(sl, &QLineEdit::returnPressed, this, [this] { jg->setFocus(); });
    connect(jg, &QLineEdit::returnPressed, this, [this] { b8Click(); });
    connect(b8, &QPushButton::clicked, this, [this] { b8Click(); });
}

void ProductPickerDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Show events come again, for example after the window was minimised. Running FormShow a
    // second time would clear the chosen product and reload the lists.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ProductPickerDialog::FormShow()
{
    const Session &s = session();
    m_mode = findPickerMode(s.gFormMode);
    LoginDialog::LoadTexture1(panel);
    MainWindow::StyleToolbar(toolbar);
    pm->clear();
    m_chosen = 0;
    // The caption is also the state: writeLine compares it with 新增 to choose between appending and
    // editing. A changed wording has to be changed there too.
    b8->setText(s.gOpenByNo == 1 ? QStringLiteral("新增") : QStringLiteral("修改"));

    // Changing a line: the panel starts from the caller's current line.
    if (m_mode && m_mode->lineMode && s.gOpenByNo != 1) {
        CallerForm caller(CallerForm::find(m_mode->callerClass));
        DataSet *lines = caller.lookupDataSet(m_mode->lineDataSet);
        // Without a current line the boxes keep their starting values of 1 and 0, and m_chosen
        // stays 0, so a product must be picked before applying.
        if (lines && lines->isOpen() && !lines->isEmpty()) {
            pm->setText(lines->fieldByName(m_mode->lineNameField).asString());
            sl->setText(lines->fieldByName(QStringLiteral("数量")).asMoney().toPlainString());
            jg->setText(lines->fieldByName(QStringLiteral("商品价格")).asMoney().toPlainString());
            // Taking over the line's product lets the user correct just the quantity or price and
            // apply without picking again.
            m_chosen = lines->fieldByName(QStringLiteral("商品编号")).asInt();
        }
    }

    showPurchasePrice(m_mode && m_mode->purchasePriceShown);
    try {
        // The categories through their index, not the whole catalogue.
        DM()->OpenSQL(Q1, indexedDistinctSelect(DM()->main(), QStringLiteral("商品资料"), QStringLiteral("类别")));
        Q1->first();
        // Called directly, so the first products appear without depending on first() to emit
        // afterScroll.
        loadCategory();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("读取商品资料失败：") + e.message());
    }
    f1->setFocus();
}

void ProductPickerDialog::openProducts(const QString &where, const DbParamList &params)
{
    try {
        DM()->OpenSQL(Q2, kColumns + where + QStringLiteral(" order by 类别,品名"), params);
        Q2->first();
    } catch (const DbError &e) {
        // Closing Q2 drops the rows of the previous query; g4DblClick and b8Click test isOpen()
        // and so treat the list as having nothing to choose.
        Q2->close();
        MainWindow::ShowInfo(QStringLiteral("读取商品资料失败：") + e.message());
    }
}

void ProductPickerDialog::loadCategory()
{
    if (!Q1->isOpen() || Q1->isEmpty()) {
        // A condition that is never true opens Q2 with its columns but no rows, so the grid
        // doesn't go on showing the products of an earlier category.
        openProducts(QStringLiteral("where 1=0"), {});
        return;
    }
    const QVariant category = Q1->value(QStringLiteral("类别"));
    // In SQL, equality with null matches nothing, so products without a category need their own
    // condition.
    if (category.isNull())
        openProducts(QStringLiteral("where 类别 is null and 停用=0"), {});
    else
        openProducts(QStringLiteral("where 类别=:a and 停用=0"), {{QStringLiteral("a"), category.toString()}});
}

void ProductPickerDialog::search()
{
    const QString text = f1->text();
    if (text.isEmpty()) {
        // An emptied box shows the current category again.
        loadCategory();
        return;
    }
    // The brackets matter: and binds tighter than or, so without them 停用=0 would apply to the name
    // test alone and disabled products would turn up through their mnemonic. The :a pattern serves
    // both mnemonic and name, while :m is tried on the mnemonic only. After escape '!', a "!" in a
    // pattern makes the following % or _ an ordinary character.
    openProducts(QStringLiteral(" where (条码助记 like :a escape '!' or 条码助记 like :m escape '!' or 品名 like :a escape '!' ) "
                                "and 停用=0 "),
                 {{QStringLiteral("a"), containsPattern(text)}, {QStringLiteral("m"), mnemonicPattern(text)}});
}

void ProductPickerDialog::f1Change()
{
    // In the 互联网 run mode typing sends no query per keystroke; the user searches with Enter or
    // bFind.
    if (session().gRunMode != QStringLiteral("互联网"))
        search();
}

void ProductPickerDialog::showPurchasePrice(bool on)
{
    // Found by field name, so reordering the columns does no harm. Hiding affects the view alone:
    // 进价 stays in Q2, where modes 5 and 30 read it.
    const int col = g4->model()->columnOfField(QStringLiteral("进价"));
    if (col >= 0)
        g4->view()->setColumnHidden(col, !on);
}

void ProductPickerDialog::c1Click()
{
    // The right is asked for when the box is ticked, not when it is cleared. Undoing the tick with
    // setChecked emits no clicked signal, so this handler isn't entered again.
    if (c1->isChecked() && !screenRegistry().hasRight(6)) {
        c1->setChecked(false);
        return;
    }
    showPurchasePrice(c1->isChecked());
}

void ProductPickerDialog::g4DblClick()
{
    if (!m_mode || !Q2->isOpen() || Q2->isEmpty())
        return;
    if (m_mode->lineMode) {
        // Picking a product starts the entry afresh, also when a line is being changed: a line of
        // quantity 5 goes back to 1, and the price comes from the mode's column, 进价 in mode 30 and
        // 报价 in mode 31.
        sl->setText(QStringLiteral("1"));
        pm->setText(Q2->fieldByName(QStringLiteral("品名")).asString());
        m_chosen = Q2->fieldByName(QStringLiteral("商品编号")).asInt();
        jg->setText(Q2->fieldByName(m_mode->priceColumn).asMoney().toPlainString());
        sl->setFocus();
        // With the 1 selected, the first digit typed replaces it.
        sl->selectAll();
        return;
    }
    // Closes only after a successful write; otherwise the picker stays open behind the message.
    if (writeEntryFields())
        accept();
}

bool ProductPickerDialog::writeEntryFields()
{
    // Uses m_mode without a test, as g4DblClick has already returned when it is null. writeLine
    // relies on b8Click in the same way.
    CallerForm caller(CallerForm::find(m_mode->callerClass));
    if (!caller.isOpen()) {
        MainWindow::ShowInfo(callerMissingText());
        return false;
    }
    // Every control must be there before anything is written.
    for (const PickWrite &w : m_mode->writes) {
        // An empty control name marks a write that goes to the session, so there is nothing to
        // look for.
        if (w.control.isEmpty() || caller.hasControl(w.control))
            continue;
        MainWindow::ShowInfo(QStringLiteral("调用窗口中没有控件：") + w.control);
        return false;
    }
    DataSet &row = *Q2;
    auto col = [&row](const QString &name) { return row.value(name); };
    try {
        for (const PickWrite &w : m_mode->writes) {
            switch (w.kind) {
            case PickWriteKind::Column: caller.setControlValue(w.control, col(w.value)); break;
            case PickWriteKind::Fixed: caller.setControlValue(w.control, w.value); break;
            case PickWriteKind::SalePrice: {
                // Here c1 and c3 are check boxes of the calling form, not this dialog's own c1.
                // With both ticked, c1 wins and 一级价 is written.
                const QString priceColumn = caller.isChecked(QStringLiteral("c1"))   ? QStringLiteral("一级价")
                                            : caller.isChecked(QStringLiteral("c3")) ? QStringLiteral("贵宾价")
                                                                                     : QStringLiteral("报价");
                caller.setControlValue(w.control, col(priceColumn));
                break;
            }
            // The cost goes to the session and not to a control of the caller; Q2's current row
            // supplies it like the other columns.
            case PickWriteKind::SellCost: session().gSellLineCost = Money::fromVariant(col(w.value)); break;
            case PickWriteKind::QySellCost: session().gQySellLineCost = Money::fromVariant(col(w.value)); break;
            }
        }
        caller.setControlVisible(QStringLiteral("g3"), false);
        // A missing focus control is passed over, unlike a missing control that has to be written,
        // since the product has been handed over by now.
        if (caller.hasControl(m_mode->focus))
            caller.focusControl(m_mode->focus);
    } catch (const DataSetError &e) {
        MainWindow::ShowInfo(e.message());
        return false;
    }
    return true;
}

void ProductPickerDialog::b8Click()
{
    if (!Q2->isOpen() || Q2->isEmpty()) {
        f1->setFocus();
        return;
    }
    if (!m_mode || !m_mode->lineMode) {
        accept();
        return;
    }
    // Nothing picked in this opening: pick first.
    if (m_chosen == 0) {
        g4->view()->setFocus();
        return;
    }
    if (writeLine())
        accept();
}

bool ProductPickerDialog::writeLine()
{
    bool ok = false;
    // Both boxes are parsed before the caller's dataset is touched, so a typing mistake leaves its
    // lines as they were. The price is checked first, and focus goes to the box that failed.
    const Money price = parseBox(jg, &ok);
    if (!ok) {
        MainWindow::ShowInfo(QStringLiteral("'") + jg->text() + QStringLiteral("' 不是有效的数值，请重新输入价格！"));
        jg->setFocus();
        return false;
    }
    const Money quantity = parseBox(sl, &ok);
    if (!ok) {
        MainWindow::ShowInfo(QStringLiteral("'") + sl->text() + QStringLiteral("' 不是有效的数值，请重新输入数量！"));
        sl->setFocus();
        return false;
    }
    CallerForm caller(CallerForm::find(m_mode->callerClass));
    // Looked up at the time of applying and not kept from FormShow, so a form or dataset that is
    // gone or closed by now is noticed here.
    DataSet *lines = caller.isOpen() ? caller.lookupDataSet(m_mode->lineDataSet) : nullptr;
    if (!lines || !lines->isOpen()) {
        MainWindow::ShowInfo(callerMissingText());
        return false;
    }
    const bool adding = b8->text() == QStringLiteral("新增");
    // Changing needs a current row; appending works on an empty dataset too.
    if (!adding && lines->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有可以修改的商品明细！"));
        return false;
    }
    try {
        if (adding)
            lines->append();
        else
            lines->edit();
        lines->fieldByName(QStringLiteral("商品编号")).setValue(m_chosen);
        if (m_mode->zeroUnit)
            lines->fieldByName(QStringLiteral("单位编号")).setValue(0);
        lines->fieldByName(QStringLiteral("数量")).setMoney(quantity);
        lines->fieldByName(QStringLiteral("商品价格")).setMoney(price);
        // The document and order numbers are copied from the caller's controls as they read now,
        // which ties the line to its document.
        lines->fieldByName(QStringLiteral("单号")).setValue(caller.controlText(m_mode->numberControl));
        lines->fieldByName(m_mode->orderField).setValue(caller.controlText(m_mode->orderControl));
        lines->post();
    } catch (const DataSetAbort &) {
        // Cancelling drops the half-filled row or the changed values, so the caller's dataset
        // isn't left in edit state; isEditing() is asked first because the failure may have come
        // when no edit was open. An abort ends without a message, unlike the two handlers below.
        if (lines->isEditing())
            lines->cancel();
        return false;
    } catch (const DataSetError &e) {
        if (lines->isEditing())
            lines->cancel();
        MainWindow::ShowInfo(e.message());
        return false;
    } catch (const DbError &e) {
        if (lines->isEditing())
            lines->cancel();
        MainWindow::ShowInfo(QStringLiteral("商品明细没有写入：") + e.message());
        return false;
    }
    return true;
}

}  // namespace tavk

#include "moc_product_picker_dialog.cpp"
