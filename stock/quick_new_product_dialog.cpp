/*
 * Collects the data of one new product, checks it and writes it to the database with its price
 * rows. Most values live only in the input boxes until saving; the one-row Qpro holds just the
 * proposed id and the linked product. Typing a name refreshes the mnemonic and a list of similar
 * products, while a changed link in Qpro loads the linked product and derives cost figures from
 * it. saveClick needs the row that FormShow appended: it validates, asks, writes in a transaction,
 * refreshes the open product lookups, and hands the name to the calling screen before closing.
 */
#include "stock/quick_new_product_dialog.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "core/screens/caller_form.h"
#include "core/screens/master_record_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

using P = DbParamList;

const QString kQuickNewAskTitle = QStringLiteral("询问!");

// Caller code → the document screen that receives the new product.
const char *const kCallers[] = {
    nullptr,        "TInWarefrm", "TSell_frm",  "TSell_Djfrm", "TSellbackfrm", "TPur_DJfrm",
    "TIn_profrm",   "Tinprobackfrm", "TWareGLfrm", "TLoanprofrm", "Tcktlfrm",   "TPurTrunfrm",
    "TWarebmlyfrm", "TSellPF_frm", "TYsellpffrm", "TSellQY_frm",
};

// Editable, so a value that is not in the list yet can be typed. The constructor depends on this
// too: it sets length limits through lineEdit(), which a QComboBox provides only while it is
// editable.
QComboBox *choice(QWidget *parent, const char *name)
{
    auto *c = named<QComboBox>(parent, name);
    c->setEditable(true);
    return c;
}

// Shows the message first and moves the focus afterwards, so the cursor ends up in the box to
// correct. A null focus shows the message alone.
void refuse(const QString &text, QWidget *focus)
{
    MainWindow::ShowInfo(text);
    if (focus)
        focus->setFocus();
}

// A number box: empty gives emptyValue (nullopt = required), text that is no
// number is refused.
std::optional<Money> numberOf(QLineEdit *e, const QString &emptyMessage, const QString &caption,
                              std::optional<Money> emptyValue = std::nullopt)
{
    const QString text = e->text().trimmed();
    if (text.isEmpty()) {
        // With Money() as emptyValue an empty box counts as 0 and no message appears; without it,
        // the same empty box shows emptyMessage and gives nullopt.
        if (emptyValue)
            return emptyValue;
        refuse(emptyMessage, e);
        return std::nullopt;
    }
    const auto v = Money::parse(text);
    if (!v)
        refuse(caption + QStringLiteral("不是有效的数值,请重新输入!"), e);
    // A nullopt result means the user has already been told why, so callers just stop and add no
    // message of their own.
    return v;
}

}  // namespace

// The table has 16 slots and slot 0 is a null placeholder, so codes 1 to 15 are valid: 7 gives
// "Tinprobackfrm", while 0, -1 and 16 give an empty string. The position in the table is the code,
// so new entries belong at the end.
QString quickNewProductCaller(int code)
{
    if (code < 1 || code >= int(std::size(kCallers)))
        return {};
    return QString::fromLatin1(kCallers[code]);
}

// Builds the widgets and their layout first and connects the signals last, so nothing set during
// construction reaches a handler. The starting values are filled in later by FormShow.
QuickNewProductDialog::QuickNewProductDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("proPFfrm"));
    setWindowTitle(QStringLiteral("商品管理系统"));
    resize(980, 560);

    Qpro = named<DataSet>(this, "Qpro");
    // Qpro is never bound to a query here. It carries two fields, which is enough for the lookup
    // to write the link and for fieldChanged to report it; saveClick reads everything else from
    // the boxes.
    Qpro->setMode(DataSet::Unconnected);
    Qpro->addField(QStringLiteral("商品编号"), FieldType::Integer);
    Qpro->addField(QStringLiteral("关联商品"), FieldType::Integer);
    qSimilar = named<DataSet>(this, "qSimilar");

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("新增商品/产品资料"));
    auto *grid = new QGridLayout(page);

    e_name = named<QLineEdit>(page, "e_name");
    bNameButton = namedButton(page, "bNameButton", QStringLiteral("…"));
    e_mnemonic = named<QLineEdit>(page, "e_mnemonic");
    RzBitBtn1 = namedButton(page, "RzBitBtn1", QStringLiteral("助记"));
    c15 = named<QCheckBox>(page, "c15", QStringLiteral("自动"));
    e_spec = named<QLineEdit>(page, "e_spec");
    e_place = named<QLineEdit>(page, "e_place");
    e_category = choice(page, "e_category");
    e_barcode = named<QLineEdit>(page, "e_barcode");
    e_upper = named<QLineEdit>(page, "e_upper");
    e_lower = named<QLineEdit>(page, "e_lower");
    e_note = named<QLineEdit>(page, "e_note");
    e_warranty = choice(page, "e_warranty");
    e_unit = choice(page, "e_unit");
    e_price = named<QLineEdit>(page, "e_price");
    e_looseUnit = choice(page, "e_looseUnit");
    e_looseRatio = named<QLineEdit>(page, "e_looseRatio");
    e_cost = named<QLineEdit>(page, "e_cost");
    e_wholesale = named<QLineEdit>(page, "e_wholesale");
    e_vip = named<QLineEdit>(page, "e_vip");
    c_quote = named<QCheckBox>(page, "c_quote", QStringLiteral("是否报价"));
    c_discount = named<QCheckBox>(page, "c_discount", QStringLiteral("是否属于折扣商品"));
    c_serial = named<QCheckBox>(page, "c_serial", QStringLiteral("是否启用条码序列号管理"));
    e_linked = named<QLineEdit>(page, "e_linked");
    bLinked = namedButton(page, "bLinked", QStringLiteral("选择关联商品，自动扣减关联商品库存"));

    // The column widths of 商品资料, so both engines take what the box holds.
    const struct {
        QLineEdit *box;
        int length;
    } lengths[] = {
        {e_name, 50},  {e_mnemonic, 50}, {e_spec, 30}, {e_place, 40}, {e_barcode, 25}, {e_note, 100},
        {e_category->lineEdit(), 30}, {e_unit->lineEdit(), 8}, {e_looseUnit->lineEdit(), 8},
        {e_warranty->lineEdit(), 100},
    };
    // The combo boxes are limited through their inner line edits, so typed text obeys the same
    // maximum as in the plain boxes.
    for (const auto &l : lengths)
        l.box->setMaxLength(l.length);

    int row = 0;
    // Each half of a row takes three grid columns: label, box and an optional extra. For col 0
    // these are 0, 1, 2 and for col 1 they are 3, 4, 5. The row advances only after a col 1 call,
    // so calls must come in pairs, left then right; a lone left call would be overlaid by the next
    // one.
    auto add = [&](const char *label, QWidget *w, int col, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), page), row, col * 3);
        grid->addWidget(w, row, col * 3 + 1);
        if (extra)
            grid->addWidget(extra, row, col * 3 + 2);
        if (col == 1)
            ++row;
    };
    add("商品名:", e_name, 0, bNameButton);
    add("助记条码：", e_mnemonic, 1, RzBitBtn1);
    // The add() call for the right half has already moved row on, so row - 1 is the mnemonic's
    // row. Column 6 lies just past the button in column 5.
    grid->addWidget(c15, row - 1, 6);
    add("商品规格：", e_spec, 0);
    add("商品产地：", e_place, 1);
    add("商品类别：", e_category, 0);
    add("条    码：", e_barcode, 1);
    add("上限：", e_upper, 0);
    add("下限：", e_lower, 1);
    add("备注", e_note, 0);
    add("质量备注：", e_warranty, 1);
    add("主单位：", e_unit, 0);
    add("商品售价：", e_price, 1);
    add("散单位：", e_looseUnit, 0);
    add("散数比例：", e_looseRatio, 1);
    add("最新进价：:", e_cost, 0);
    add("批发价格：:", e_wholesale, 1);
    add("VIP 价格：", e_vip, 0);
    add("关联商品：", e_linked, 1, bLinked);
    // The boxes take the width the labels and buttons leave, so that a
    // product name of a dozen characters and more is seen whole.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->addWidget(c_quote, row, 0, 1, 2);
    grid->addWidget(c_discount, row, 2, 1, 2);
    grid->addWidget(c_serial, row, 4, 1, 3);
    ++row;

    // The linked product's own loose unit and ratio.
    linkedPanel = named<QWidget>(page, "linkedPanel");
    auto *linked = new QHBoxLayout(linkedPanel);
    e27 = named<QLabel>(linkedPanel, "e27");
    e29 = named<QLineEdit>(linkedPanel, "e29");
    e29->setMaxLength(8);
    e30 = named<QLineEdit>(linkedPanel, "e30");
    b15 = namedButton(linkedPanel, "b15", QStringLiteral("修改关联商品资料"));
    linked->addWidget(e27, 1);
    linked->addWidget(new QLabel(QStringLiteral("拆零单位："), linkedPanel));
    linked->addWidget(e29);
    linked->addWidget(new QLabel(QStringLiteral("拆零比例："), linkedPanel));
    linked->addWidget(e30);
    linked->addWidget(b15);
    // Stays hidden until linkedChanged sees a link other than 0.
    linkedPanel->setVisible(false);
    grid->addWidget(linkedPanel, row++, 0, 1, 7);

    g5 = named<DataGrid>(page, "g5");
    g5->setDataSet(qSimilar);
    g5->setColumns({GridColumn::number(QStringLiteral("停用"), QStringLiteral("0"), 40),
                    GridColumn::text(QStringLiteral("品名"), 180),
                    GridColumn::text(QStringLiteral("类别"), 90),
                    GridColumn::text(QStringLiteral("规格"), 90),
                    GridColumn::number(QStringLiteral("平均价"), QStringLiteral("0.00"), 70)});
    showAsTick(g5, QStringLiteral("停用"));
    g5->setToolTip(QStringLiteral("已有商品查询记录"));
    // The list and its band show only while the name matches products.
    similarPanel = named<QWidget>(page, "similarPanel");
    {
        auto *v = new QVBoxLayout(similarPanel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto *band = new QLabel(QStringLiteral("已有商品查询记录"), similarPanel);
        band->setAlignment(Qt::AlignCenter);
        band->setFrameShape(QFrame::StyledPanel);
        v->addWidget(band);
        // QWidget::setParent hides the widget it moves, so g5 has to be made visible again
        // explicitly. It then appears and disappears together with similarPanel.
        g5->setParent(similarPanel);
        g5->setVisible(true);
        v->addWidget(g5, 1);
    }
    similarPanel->setVisible(false);
    grid->addWidget(similarPanel, row++, 0, 1, 7);

    bSave = namedButton(this, "bSave", QStringLiteral("保存新增商品"));
    bCancel = namedButton(this, "bCancel", QStringLiteral("取消录入返回"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSave);
    buttons->addWidget(bCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // textChanged also fires for text set by code, so picking a name in g5DblClick runs the same
    // search as typing one.
    connect(e_name, &QLineEdit::textChanged, this, [this] { nameChanged(); });
    // This button only puts the list away; the next change of the name can bring it back.
    connect(bNameButton, &QPushButton::clicked, this, [this] { similarPanel->setVisible(false); });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(g5->view(), &QTableView::doubleClicked, this, [this] { g5DblClick(); });
    // A typed link goes into Qpro rather than straight to the panel, so typing and the lookup
    // share one path through fieldChanged. Text that is no whole number, such as "12a", becomes 0,
    // which means no link.
    connect(e_linked, &QLineEdit::editingFinished, this, [this] {
        if (m_linking || !Qpro->isEditing())
            return;
        Qpro->fieldByName(QStringLiteral("关联商品")).setValue(e_linked->text().trimmed().toInt());
    });
    connect(Qpro, &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f == QStringLiteral("关联商品"))
            linkedChanged();
    });
    connect(bLinked, &QPushButton::clicked, this, [this] { chooseLinkedClick(); });
    connect(b15, &QPushButton::clicked, this, [this] { b15Click(); });
    connect(e_price, &QLineEdit::returnPressed, this, [this] { saveClick(); });
    connect(bSave, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A dialog can be shown more than once, but the defaults may be filled in only once or they would
// overwrite what was typed. The flag is set before FormShow runs, so a show event arriving during
// it does not start it again.
void QuickNewProductDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void QuickNewProductDialog::FormShow()
{
    try {
        // Only a proposal: ClaimId settles the final number when saving. It is fetched before the
        // choice lists, so a failure while loading those still leaves the id in place. A failure
        // is reported and the form opens all the same.
        m_proposedId = MainWindow::NextId(QStringLiteral("商品资料"), QStringLiteral("商品编号"));
        fillChoices();
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("读取商品资料失败：") + e.message());
    }
    Qpro->close();
    Qpro->open();
    // Appending puts Qpro into editing state, which both the link box handler and saveClick check
    // before they do anything.
    Qpro->append();
    Qpro->setValue(QStringLiteral("商品编号"), m_proposedId);
    {
        // Without the blocker, setting the starting 0 would emit fieldChanged and run
        // linkedChanged before the defaults below are in place.
        const QSignalBlocker block(Qpro);
        Qpro->setValue(QStringLiteral("关联商品"), 0);
    }
    // The defaults of a new product.
    e_place->setText(QStringLiteral("-"));
    e_barcode->setText(QStringLiteral("0"));
    e_upper->setText(QStringLiteral("0"));
    e_lower->setText(QStringLiteral("0"));
    e_looseRatio->setText(QStringLiteral("1"));
    e_looseUnit->setEditText(QStringLiteral("-"));
    for (QLineEdit *e : {e_price, e_cost, e_wholesale, e_vip, e_linked})
        e->setText(QStringLiteral("0"));
    e_note->clear();
    // The average cost has no box of its own. It stays 0 unless linkedChanged derives it from a
    // linked product, and saveClick stores it as 平均价.
    m_avgCost = Money();
    c15->setChecked(session().gAutoMnemonic != 0);
    e_name->setFocus();
}

// Offers the distinct values already used in 商品资料 as suggestions for the four editable boxes.
void QuickNewProductDialog::fillChoices()
{
    const struct {
        QComboBox *box;
        const char *column;
    } lists[] = {{e_category, "类别"}, {e_unit, "单位"}, {e_looseUnit, "散单位"}, {e_warranty, "保修备注"}};
    for (const auto &l : lists) {
        const QString column = QString::fromUtf8(l.column);
        // A column name cannot be a bound parameter, so it is joined into the SQL text. It comes
        // only from the fixed list above, never from input.
        const DbRows rows = DM()->main().select(QStringLiteral("select distinct ") + column +
                                                QStringLiteral(" from 商品资料  order by ") + column);
        // clear() and adding the first item both change the text of an editable combo box, so the
        // current text is kept aside and put back after the list is filled.
        const QString text = l.box->currentText();
        l.box->clear();
        for (const QVariantList &r : rows.rows)
            if (!r.value(0).isNull())
                l.box->addItem(r.value(0).toString());
        l.box->setEditText(text);
    }
}

// Runs on every change of the name box. The name is used untrimmed here, while saveClick trims it
// before storing.
void QuickNewProductDialog::nameChanged()
{
    const QString name = e_name->text();
    // While the box is ticked, each change of the name replaces a mnemonic typed by hand; untick
    // it to keep one's own.
    if (c15->isChecked()) {
        QString initials;
        MainWindow::GetPinyinInitials(name, initials);
        e_mnemonic->setText(initials);
    }
    // An empty name is not searched for. The panel is just hidden, and qSimilar keeps its earlier
    // rows until the next search.
    if (name.isEmpty()) {
        similarPanel->setVisible(false);
        return;
    }
    try {
        // The barcode must match exactly, while mnemonic and name match anywhere in the text, so a
        // code scanned into the name box also finds its product. The escape '!' in the SQL has to
        // agree with the character containsPattern uses to escape wildcards.
        DM()->OpenSQL(qSimilar,
                      QStringLiteral("select 商品编号,品名,类别,规格,产地,停用,进价,平均价,报价,贵宾价,一级价, 单位,散单位,散比例,"
                                     "现有库存 from 商品资料 where  条形码=:a or 条码助记 like :b escape '!' "
                                     "or 品名 like :b escape '!' order by 类别,品名"),
                      {{QStringLiteral("a"), name}, {QStringLiteral("b"), containsPattern(name)}});
        similarPanel->setVisible(!qSimilar->isEmpty());
    } catch (const DbError &e) {
        similarPanel->setVisible(false);
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
    }
}

// Does on demand what nameChanged does while the automatic box is ticked.
void QuickNewProductDialog::RzBitBtn1Click()
{
    QString initials;
    MainWindow::GetPinyinInitials(e_name->text(), initials);
    e_mnemonic->setText(initials);
}

// Takes over only the name of the similar product. Setting it fires nameChanged, which searches
// again with the full name and so narrows the list.
void QuickNewProductDialog::g5DblClick()
{
    if (!qSimilar->isOpen() || qSimilar->isEmpty())
        return;
    e_name->setText(qSimilar->fieldByName(QStringLiteral("品名")).asString());
    e_name->setFocus();
}

// Reached through Qpro's fieldChanged, whether the link was typed or picked. It mirrors the id
// into the box, shows or hides the panel, and loads the linked product's loose unit, ratio and
// costs.
void QuickNewProductDialog::linkedChanged()
{
    const int linkedId = Qpro->fieldByName(QStringLiteral("关联商品")).asInt();
    // While m_linking is set, the editingFinished handler ignores the box, so this update cannot
    // write back into Qpro.
    m_linking = true;
    e_linked->setText(QString::number(linkedId));
    m_linking = false;
    linkedPanel->setVisible(linkedId != 0);
    if (linkedId == 0)
        return;
    try {
        const DbRows r = DM()->main().select(
            QStringLiteral("select 品名,规格,散比例,散单位,平均价,进价,单位 from 商品资料 where 商品编号=:a"),
            {{QStringLiteral("a"), linkedId}});
        // No product has this id. The emptied e27 is the mark that saveClick later tests to refuse
        // the link, so it must stay empty in this case.
        if (r.isEmpty()) {
            e27->clear();
            e29->clear();
            return;
        }
        const Money ratio = Money::fromVariant(Db::fromDb(r.value(0, QStringLiteral("散比例"))));
        e27->setText(r.value(0, QStringLiteral("品名")).toString());
        e30->setText(ratio.toPlainString());
        e29->setText(r.value(0, QStringLiteral("散单位")).toString());
        // A linked product without a ratio says nothing about the cost.
        if (!ratio.isZero()) {
            // The linked product's prices are per main unit, and the new product stands for one
            // loose unit of it. With 进价 120 and a ratio of 12 the suggested cost is 10; the
            // average cost is divided the same way. The zero test above also keeps this from
            // dividing by zero.
            e_cost->setText((Money::fromVariant(Db::fromDb(r.value(0, QStringLiteral("进价")))) / ratio).toPlainString());
            m_avgCost = Money::fromVariant(Db::fromDb(r.value(0, QStringLiteral("平均价")))) / ratio;
        }
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
    }
}

// The choice arrives as a change of 关联商品 in Qpro, so linkedChanged does the rest just as for a
// typed id.
void QuickNewProductDialog::chooseLinkedClick()
{
    FormLookupTarget self(this);
    ShowLookup(49, self);
}

// Writes the ratio and loose unit to the linked product, not to the new one. The update takes
// effect at once and is separate from the transaction in saveClick, so cancelling the dialog
// afterwards does not undo it.
void QuickNewProductDialog::b15Click()
{
    const auto ratio = Money::parse(e30->text());
    // A ratio of 1 would make the loose unit the same as the main unit. Fractions such as 0.5
    // pass, as only 0, 1, negative numbers and text that does not parse are refused.
    if (!ratio || *ratio <= Money() || *ratio == Money(1)) {
        refuse(QStringLiteral("关联比例不能为 0、1 或负数，请重新输入~！"), e30);
        return;
    }
    const QString looseUnit = e29->text().trimmed();
    if (looseUnit.isEmpty() || looseUnit == QStringLiteral("-")) {
        refuse(QStringLiteral("请输入关联商品散单位~！"), e30);
        return;
    }
    try {
        DM()->main().exec(QStringLiteral("update 商品资料 set 散比例=:a,散单位=:b where 商品编号=:c"),
                          {{QStringLiteral("a"), (*ratio).toVariant()},
                           {QStringLiteral("b"), looseUnit},
                           {QStringLiteral("c"), Qpro->fieldByName(QStringLiteral("关联商品")).asInt()}});
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("关联商品资料没有更新：") + e.message());
        return;
    }
    MainWindow::ShowInfo(QStringLiteral("更新关联商品比例资料成功~！"));
}

// Every refusal returns false and leaves the dialog open with its contents, so the user can
// correct and save again. The checks and both questions come before the first write.
bool QuickNewProductDialog::saveClick()
{
    // After a successful save Qpro is no longer editing, so a second trigger does nothing.
    if (!Qpro->isEditing())
        return false;
    Db &db = DM()->main();
    const QString name = e_name->text().trimmed();
    // No barcode is stored as "0", which never collides.
    QString barcode = e_barcode->text().trimmed();
    if (barcode.isEmpty())
        barcode = QStringLiteral("0");
    const int linkedId = Qpro->fieldByName(QStringLiteral("关联商品")).asInt();
    try {
        // scalar() gives an invalid value when no row matches, so isValid() means the barcode is
        // already taken.
        if (barcode != QStringLiteral("0") &&
            db.scalar(QStringLiteral("select 条形码 from 商品资料 where 条形码=:a"), {{QStringLiteral("a"), barcode}})
                .isValid()) {
            refuse(QStringLiteral("条形码已经存在,请重新输入!"), e_barcode);
            return false;
        }
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
        return false;
    }
    if (name.isEmpty()) {
        refuse(QStringLiteral("品名不能为空,请重新输入!"), e_name);
        return false;
    }
    if (e_mnemonic->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("助记码或条形码不能为空,请重新输入!"), e_mnemonic);
        return false;
    }
    if (e_category->currentText().trimmed().isEmpty()) {
        refuse(QStringLiteral("商品类别不能为空,请重新输入!!"), e_category);
        return false;
    }
    // No emptyValue is passed, so an empty cost is refused, but an entered 0 is accepted. Price
    // and loose ratio follow the same rule.
    const auto cost = numberOf(e_cost, QStringLiteral("进货价不能为空,请重新输入!"), QStringLiteral("最新进价"));
    if (!cost)
        return false;
    if (e_unit->currentText().trimmed().isEmpty()) {
        refuse(QStringLiteral("销售商品主单位不能为空,请重新输入!"), e_unit);
        return false;
    }
    const auto price = numberOf(e_price, QStringLiteral("销售销售价不能为空,请重新输入!"), QStringLiteral("商品售价"));
    if (!price)
        return false;
    const auto looseRatio = numberOf(e_looseRatio, QStringLiteral("散比例不能为空,请重新输入!"), QStringLiteral("散数比例"));
    if (!looseRatio)
        return false;
    // A product must not be linked to itself; the comparison uses the proposed id, as the final
    // one is not claimed yet.
    if (linkedId != 0 && linkedId == Qpro->fieldByName(QStringLiteral("商品编号")).asInt()) {
        refuse(QStringLiteral("关联产品不能相同，输入有误，请重新输入!"), e_linked);
        return false;
    }
    // An empty name in the panel means linkedChanged found no such product. Resetting the field to
    // 0 sends the change through linkedChanged again, which puts 0 into the box and hides the
    // panel.
    if (linkedId != 0 && e27->text().isEmpty()) {
        Qpro->setValue(QStringLiteral("关联商品"), 0);
        refuse(QStringLiteral("商品库没有此关联商品，请重新输入!"), e_linked);
        return false;
    }
    // Each box is read only if the one before it was good, so the user sees one message at a time.
    // A failure anywhere makes vip empty, so the single test below covers all four. Empty boxes
    // count as 0.
    const auto upper = numberOf(e_upper, {}, QStringLiteral("上限"), Money());
    const auto lower = upper ? numberOf(e_lower, {}, QStringLiteral("下限"), Money()) : std::nullopt;
    const auto wholesale = lower ? numberOf(e_wholesale, {}, QStringLiteral("批发价格"), Money()) : std::nullopt;
    const auto vip = wholesale ? numberOf(e_vip, {}, QStringLiteral("VIP 价格"), Money()) : std::nullopt;
    if (!vip)
        return false;
    const QString unit = e_unit->currentText().trimmed();

    try {
        // Unlike a repeated barcode, a repeated name is allowed once the user confirms it.
        if (db.scalar(QStringLiteral("select 品名 from 商品资料 where 品名=:a"), {{QStringLiteral("a"), name}}).isValid() &&
            !desktop().messages().question(kQuickNewAskTitle, QStringLiteral("商品资料库已有同名商品，是否继续输入!")))
            return false;
        // Asked before the transaction starts, so no transaction is held open while the dialog
        // waits for an answer.
        if (!desktop().messages().question(kQuickNewAskTitle, QStringLiteral("是否新增商品资料!")))
            return false;

        // The product and its price rows together, or nothing.
        Transaction tx(db);
        // Looked at under the id lock: a number another client took meanwhile is seen.
        const int id = ClaimId(db, QStringLiteral("商品资料"), QStringLiteral("商品编号"),
                               Qpro->fieldByName(QStringLiteral("商品编号")).asInt());
        // The fixed values at the end set 停用 to 0, 件数量 to 1 and 报价类别 to 0. The row uses the
        // claimed id, which the price rows below must share, not the proposed one.
        db.exec(QStringLiteral("insert into 商品资料 (商品编号,品名,条码助记,规格,类别,产地,条形码,单位,报价,进价,平均价,一级价,"
                               "二级价,贵宾价,散单位,散比例,关联商品,上限,下限,备注,保修备注,报价是否,打折,条码库存,停用,件数量,"
                               "报价类别) values (:id,:name,:mn,:spec,:cat,:place,:bar,:unit,:price,:cost,:avg,:ws,:l2,:vip,"
                               ":lu,:lr,:link,:up,:low,:note,:warr,:quote,:disc,:serial,0,1,0)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("mn"), e_mnemonic->text().trimmed()},
                 {QStringLiteral("spec"), e_spec->text()},
                 {QStringLiteral("cat"), e_category->currentText().trimmed()},
                 {QStringLiteral("place"), e_place->text()},
                 {QStringLiteral("bar"), barcode},
                 {QStringLiteral("unit"), unit},
                 {QStringLiteral("price"), (*price).toVariant()},
                 {QStringLiteral("cost"), (*cost).toVariant()},
                 {QStringLiteral("avg"), m_avgCost.toVariant()},
                 {QStringLiteral("ws"), (*wholesale).toVariant()},
                 {QStringLiteral("l2"), Money().toVariant()},
                 {QStringLiteral("vip"), (*vip).toVariant()},
                 {QStringLiteral("lu"), e_looseUnit->currentText().trimmed()},
                 {QStringLiteral("lr"), (*looseRatio).toVariant()},
                 {QStringLiteral("link"), linkedId},
                 {QStringLiteral("up"), (*upper).toVariant()},
                 {QStringLiteral("low"), (*lower).toVariant()},
                 {QStringLiteral("note"), e_note->text()},
                 {QStringLiteral("warr"), e_warranty->currentText()},
                 {QStringLiteral("quote"), c_quote->isChecked() ? 1 : 0},
                 {QStringLiteral("disc"), c_discount->isChecked() ? 1 : 0},
                 {QStringLiteral("serial"), c_serial->isChecked() ? 1 : 0}});
        // The main-unit row every document prices a line from.
        const P unitRow = {{QStringLiteral("a"), id}, {QStringLiteral("b"), unit}, {QStringLiteral("c"), (*price).toVariant()}};
        // A row with 默认单位=1 that already exists for this id is updated instead of being doubled.
        // The three statements share one set of named parameters, so their differing order of :a,
        // :b and :c does not matter.
        if (db.scalar(QStringLiteral("select 编号 from 商品价格 where 默认单位=1 and 商品编号=:a"), {{QStringLiteral("a"), id}})
                .isValid())
            db.exec(QStringLiteral("update 商品价格 set 单位=:b,销售价=:c where 商品编号=:a and 默认单位=1"), unitRow);
        else
            db.exec(QStringLiteral("insert into 商品价格 (默认单位,商品编号,单位,销售价)values(1,:a,:b,:c)"), unitRow);
        // A second price row with the same unit and price, without setting 默认单位. An id that had no
        // price rows before therefore ends up with two.
        db.exec(QStringLiteral("insert into 商品价格(商品编号,单位,销售价)values(:a,:b,:c)"), unitRow);
        MainWindow::LogOperation(QStringLiteral("新增商品资料"));
        tx.commit();
        // Set only after the commit, so savedId() stays 0 until a product has really been stored.
        m_savedId = id;
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("商品资料没有保存，请重试：") + e.message());
        return false;
    }

    // Drops the working row; the product was written by the SQL above, not through Qpro.
    Qpro->cancel();
    DataModule *dm = DM();
    try {
        // Only lookups already in use are reopened, so that they include the new product; closed
        // ones stay closed. A failure here is just reported, because the product is already
        // committed and the save still counts as done.
        for (DataSet *lookup : {dm->Q_unit, dm->Q_Product}) {
            if (!lookup->isOpen())
                continue;
            lookup->close();
            dm->EnsureOpen(lookup);
        }
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("商品列表没有刷新：") + e.message());
    }
    MainWindow::ShowInfo(name + QStringLiteral("-资料增加成功，本窗口按确定后自动关闭~!"));
    writeCaller(name);
    accept();
    return true;
}

// Runs after the commit, so its failures are shown but never turn the save into a failure. The
// product search comes first, even when there is no caller, so its result is ready before g3 is
// shown.
void QuickNewProductDialog::writeCaller(const QString &name)
{
    try {
        DM()->FindProducts(name);
    } catch (const DbError &e) {
        MainWindow::ShowInfo(QStringLiteral("查询失败：") + e.message());
        return;
    }
    // Opened without a document (the lookup dialog's "新增"): nobody to tell.
    const QString callerClass = quickNewProductCaller(session().gNewProductCaller);
    if (callerClass.isEmpty())
        return;
    CallerForm caller(CallerForm::find(callerClass));
    if (!caller.isOpen()) {
        MainWindow::ShowInfo(callerMissingText());
        return;
    }
    // The name goes in before the grid is shown and focused, so the user lands in the result list
    // and can pick the product straight away.
    try {
        caller.setControlValue(QStringLiteral("E_tm"), name);
        caller.setControlVisible(QStringLiteral("g3"), true);
        if (caller.hasControl(QStringLiteral("g3")))
            caller.focusControl(QStringLiteral("g3"));
    } catch (const DataSetError &e) {
        MainWindow::ShowInfo(e.message());
    }
}

}  // namespace tavk

#include "moc_quick_new_product_dialog.cpp"
