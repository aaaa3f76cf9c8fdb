/*
 * Works out which materials a production quantity needs from a recipe, and what they cost.
 * Choosing a recipe or product fills the descriptive boxes through showRecipe; calculateClick asks
 * budgetMaterials for the needs and replaces the lines. m_calculated and m_calculatedFor tie the
 * lines to the recipe and quantity they were made for, and validate refuses a save when that tie
 * is broken. Stock, price and cost of a line are calculated fields fed from m_lineProducts;
 * recomputeTotal adds the costs up, and computeTotals puts the sum into the header before it is
 * posted.
 */
#include "production/material_budget_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/field_links.h"
#include "platform/number_format.h"
#include "production/recipe_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

// Mind the column names: 编号 is the document number in the header table but the line counter in the
// line table, where the document number is called 单号.
DocumentSpec MaterialBudgetScreen::makeSpec()
{
    return {
        .formClass = formName<MaterialBudgetScreen>(),
        .screenName = QStringLiteral("生产用料预算"),
        .headerTable = QStringLiteral("成品计算"),
        .numberColumn = QStringLiteral("编号"),
        .prefix = QStringLiteral("JS"),
        .lineTable = QStringLiteral("成品计算明细"),
        .lineNumberColumn = QStringLiteral("单号"),
        .lineCounterColumn = QStringLiteral("编号"),
        .lineMode = DocumentSpec::LineMode::ScratchCopy,
        .auditGuard = false,
        .templateName = QStringLiteral("生产用料预算表"),
        .texts = {.confirmAdd = QStringLiteral("是否新增产品生产用料计算单-%1"),
                  .confirmModify = QStringLiteral("是否修改产品生产用料计算单-%1"),
                  .logAdd = QStringLiteral("新增生产用料计算-%1"),
                  .logModify = QStringLiteral("修改生产用料计算-%1"),
                  .logDelete = QStringLiteral("删除生产用料计算-%1"),
                  .savedAdd = QStringLiteral("产品生产用料计算单新增成功!"),
                  .savedModify = QStringLiteral("生产用料计算修改成功!")},
        .names = {.lineGrid = QStringLiteral("G_1")},
    };
}

// Hides what this screen does not use of the document form, builds and binds its own boxes, then
// connects the signals. The boxes without a binding (a2, a12, a16, m1) depend on handlers
// connected here and on the methods these call.
MaterialBudgetScreen::MaterialBudgetScreen(QWidget *parent) : DocumentScreen(makeSpec(), parent)
{
    setWindowTitle(QStringLiteral("成品生产用料预算"));
    // These widgets belong to the base class and are hidden, not deleted, so its pointers to them
    // stay valid. Moving between budgets is done in the list g1 instead.
    for (QWidget *w : {static_cast<QWidget *>(PriorButton), static_cast<QWidget *>(NextButton),
                       static_cast<QWidget *>(AuditStamp), static_cast<QWidget *>(SettledStamp),
                       static_cast<QWidget *>(DesignBox), static_cast<QWidget *>(SearchBox),
                       static_cast<QWidget *>(SearchButton), static_cast<QWidget *>(E_tm)})
        w->hide();
    // The lines are never typed: the entry panel shows nothing.
    for (QLabel *label : entryPanel->findChildren<QLabel *>())
        label->hide();

    QWidget *h = headerArea;
    m_headerSource = new DataSource(headerQuery(), this);
    // Typing in a bound box must not start an edit by itself.
    m_headerSource->setAutoEdit(false);
    // Makes a box and binds it to a header field. A read-only box is bound too, so it follows the
    // current budget without code of its own.
    auto line = [&](const char *name, const char *field, bool readOnly) {
        QLineEdit *e = readOnly ? namedReadOnly(h, name) : named<QLineEdit>(h, name);
        bindLineEdit(m_headerSource, e, QString::fromUtf8(field), readOnly);
        return e;
    };
    a1 = line("a1", "编号", true);
    a10 = line("a10", "配方编号", true);
    // Not bound: the header stores only the recipe's number, and showRecipe looks up the name.
    a2 = namedReadOnly(h, "a2");
    a3 = line("a3", "产品编号", true);
    a4 = line("a4", "品名", true);
    a6 = line("a6", "单位", true);
    a7 = line("a7", "类别", true);
    a14 = line("a14", "图号", false);
    a5 = line("a5", "生产数量", false);
    a11 = line("a11", "客户订单号", false);
    a9 = line("a9", "备注", false);
    // Filled by showCustomer from the customer order number.
    a12 = named<QLabel>(h, "a12");
    a8 = namedDate(h, "a8");
    bindDateEdit(m_headerSource, a8, QStringLiteral("交付日期"));
    a15 = namedDate(h, "a15");
    bindDateEdit(m_headerSource, a15, QStringLiteral("输入日期"));
    // The entry date is not typed; computeTotals can set it during a save.
    a15->setReadOnly(true);
    // Not bound to 类型: the currentTextChanged handler below writes the choice to the header, and
    // showRecipe sets the box from it.
    a16 = named<QComboBox>(h, "a16");
    a16->addItems({QStringLiteral("自产"), QStringLiteral("外包")});
    c1 = named<QCheckBox>(h, "c1", QStringLiteral("完成"));
    bindCheckBox(m_headerSource, c1, QStringLiteral("完成"));
    m1 = namedReadOnly(h, "m1");
    SB1 = namedButton(h, "SB1", QStringLiteral("..."));
    SB1->setMaximumWidth(28);
    bCalc = namedButton(h, "bCalc", QStringLiteral("计算产品所需成本和用料"));
    b0 = namedButton(h, "b0", QStringLiteral("退出"));

    // The list shares the header's dataset, so selecting a row makes that budget the current one
    // and sets off the afterScroll handler below.
    g1 = named<DataGrid>(h, "g1");
    g1->setDataSet(headerQuery());
    g1->setReadOnly(true);
    g1->setColumns({GridColumn::text(QStringLiteral("客户订单号"), 100), GridColumn::text(QStringLiteral("品名"), QStringLiteral("产品品名"), 120),
                    GridColumn::number(QStringLiteral("生产数量"), QStringLiteral(",0"), 70),
                    GridColumn::number(QStringLiteral("成本总计"), QStringLiteral("0.00"), 90)});
    g1->setMinimumWidth(400);

    auto *form = new QGridLayout;
    layOutForm(form, h,
               {{{QStringLiteral("预算单号："), a1}, {QStringLiteral("输入日期："), a15}},
                {{QStringLiteral("配方名称:"), a2, SB1}, {QStringLiteral("配方号："), a10}},
                {{QStringLiteral("产品编号："), a3}, {QStringLiteral("产品名称："), a4}},
                {{QStringLiteral("单位："), a6}, {QStringLiteral("商品类别:"), a7}},
                {{QStringLiteral("图号："), a14}, {QStringLiteral("生产数量:"), a5}},
                {{QStringLiteral("客户订单号："), a11}, {QStringLiteral("客户名称："), a12}},
                {{QStringLiteral("交付日期："), a8}, {QStringLiteral("生产类型："), a16}},
                {{QStringLiteral("备    注："), a9}, {QStringLiteral("成本总计:"), m1}}});
    form->addWidget(c1, 8, 1);
    form->addWidget(bCalc, 8, 3);
    form->addWidget(b0, 8, 4);
    auto *row = new QHBoxLayout;
    row->addWidget(g1, 0);
    row->addLayout(form, 1);
    headerLayout->addLayout(row);

    lineGrid->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70),
                          GridColumn::text(QStringLiteral("所需产品"), 200),
                          GridColumn::number(QStringLiteral("配方用量"), QStringLiteral("0.000"), 80),
                          GridColumn::text(QStringLiteral("单位"), 50),
                          GridColumn::number(QStringLiteral("生产数量"), QStringLiteral("0.##"), 80),
                          GridColumn::number(QStringLiteral("数量"), QStringLiteral("所需数量"), QStringLiteral("0.##"), 80,
                                             FooterKind::Sum),
                          GridColumn::number(QStringLiteral("现有库存"), QStringLiteral("0.##"), 80),
                          GridColumn::number(QStringLiteral("最新进价"), QStringLiteral("0.00##"), 90),
                          GridColumn::number(QStringLiteral("所需成本"), QStringLiteral("0.00"), 100, FooterKind::Sum)});
    {
        // cols is a copy, so the changed columns have to be set on the grid again.
        QVector<GridColumn> cols = lineGrid->columns();
        for (GridColumn &c : cols)
            c.readOnly = true;  // the calculation makes the lines
        lineGrid->setColumns(cols);
    }

    DataSet *l = lineQuery();
    // Fills the derived fields of a line from its product's data: position 0 is the name, 1 the
    // unit, 2 the stock and 3 the latest purchase price. The cost is quantity times price, so 12
    // at 2.50 gives 30. Positions absent from the list yield an empty value, since value(i) checks
    // the range.
    connect(l, &DataSet::calcFields, this, [this, l] {
        const QVariantList &info = m_lineProducts.product(l->value(QStringLiteral("商品编号")).toInt());
        l->fieldByName(QStringLiteral("所需产品")).setValue(info.value(0));
        l->fieldByName(QStringLiteral("单位")).setValue(info.value(1));
        l->fieldByName(QStringLiteral("现有库存")).setValue(Money::fromVariant(info.value(2)).toVariant());
        const Money price = Money::fromVariant(info.value(3));
        l->fieldByName(QStringLiteral("最新进价")).setValue(price.toVariant());
        l->fieldByName(QStringLiteral("所需成本"))
            .setValue((Money::fromVariant(l->value(QStringLiteral("数量"))) * price).toVariant());
    });
    // The total is kept beside the lines, not in them, so each of these events has to renew it.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterOpen, &DataSet::reset})
        connect(l, sig, this, [this] { recomputeTotal(); });
    // Decides which header changes make the lines out of date. showRecipe itself sets 品名, 单位 and
    // 类别, which match no branch here, so it does not call itself again.
    connect(headerQuery(), &DataSet::fieldChanged, this, [this](const QString &f) {
        if (f.compare(QStringLiteral("生产数量"), Qt::CaseInsensitive) == 0) {
            // Lines made for another quantity must be made again.
            if (Money::fromVariant(headerQuery()->value(QStringLiteral("生产数量"))) != m_calculatedFor)
                m_calculated = false;
        }
        else if (f.compare(QStringLiteral("配方编号"), Qt::CaseInsensitive) == 0) {
            // Another recipe makes the lines out of date whatever the quantity is.
            m_calculated = false;
            showRecipe();
        } else if (f.compare(QStringLiteral("产品编号"), Qt::CaseInsensitive) == 0)
            showRecipe();
        else if (f.compare(QStringLiteral("客户订单号"), Qt::CaseInsensitive) == 0)
            showCustomer();
    });
    // The recipe name, the customer and the production type are not bound, so they are refreshed
    // for each budget moved to.
    connect(headerQuery(), &DataSet::afterScroll, this, [this] {
        showRecipe();
        showCustomer();
    });
    // During an edit the list is locked, so the user cannot move off the budget being changed; the
    // controls that change it work only then.
    connect(headerQuery(), &DataSet::stateChanged, this, [this] {
        g1->setEnabled(!isEditing());
        SB1->setEnabled(isEditing());
        bCalc->setEnabled(isEditing());
        a16->setEnabled(isEditing());
    });
    connect(a16, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        DataSet *q = headerQuery();
        // Moving to another budget also changes this box, so the value is written only during an
        // edit and only if it differs.
        if (isEditing() && q->isEditing() && q->value(QStringLiteral("类型")).toString() != t)
            q->setValue(QStringLiteral("类型"), t);
    });
    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(bCalc, &QPushButton::clicked, this, [this] { calculateClick(); });
    connect(b0, &QPushButton::clicked, this, [this] { close(); });
}

MaterialBudgetScreen::~MaterialBudgetScreen() = default;

void MaterialBudgetScreen::say(const QString &text) const { MainWindow::ShowInfo(text); }

// Loads the list at the first show only. A later show, after the window was hidden, must leave the
// current budget and any edit alone.
void MaterialBudgetScreen::showEvent(QShowEvent *e)
{
    DocumentScreen::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    if (DM() && session().gOpenByNo != 10)
        loadBudgets();
    // The stateChanged handler acts only on a change, so the controls get their starting state
    // here.
    g1->setEnabled(true);
    SB1->setEnabled(false);
    bCalc->setEnabled(false);
    a16->setEnabled(false);
}

// Puts all budgets into the header dataset, not just one, because g1 lists them. The boxes are
// refreshed after a failed load too, so that they match whatever the dataset then holds.
void MaterialBudgetScreen::loadBudgets()
{
    DataSet *h = headerQuery();
    try {
        h->close();
        // The left join keeps a budget whose product no longer exists. 品名, 单位 and 类别 come from the
        // product table, which is why showRecipe has to renew them when the product changes during
        // an edit.
        h->setSql(QStringLiteral("select m.*,p.品名 as 品名,p.单位 as 单位,p.类别 as 类别 from 成品计算 m "
                                 "left join 商品资料 p on p.商品编号=m.产品编号 order by m.流水号"));
        h->clearParams();
        h->open();
        // Ordered by 流水号, so the budget with the highest one becomes current.
        h->last();
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
    }
    numberChanged();
    showRecipe();
    showCustomer();
}

// Shows the recipe's name and the production type of the current budget and, during an edit,
// copies the product's name, unit and category into the header. With no budget it only clears the
// name.
void MaterialBudgetScreen::showRecipe()
{
    DataSet *h = headerQuery();
    if (!DM() || !h->isOpen() || h->isEmpty()) {
        a2->clear();
        return;
    }
    try {
        Db &main = DM()->main();
        a2->setText(main.scalar(QStringLiteral("select 配方名称 from 成品配方 where 配方编号=:a"),
                                {{QStringLiteral("a"), h->value(QStringLiteral("配方编号")).toString()}})
                        .toString());
        // Outside an edit the joined columns already hold these values, and writing them would
        // alter a budget that is only being looked at.
        if (h->isEditing()) {
            const DbRows r = main.select(QStringLiteral("select 品名,单位,类别 from 商品资料 where 商品编号=:a"),
                                         {{QStringLiteral("a"), h->value(QStringLiteral("产品编号")).toInt()}});
            // Only differing values are written. An unknown product empties the three fields, so
            // the previous product's name does not stay behind.
            for (const char *c : {"品名", "单位", "类别"})
                if (h->value(QString::fromUtf8(c)) != (r.isEmpty() ? QVariant() : r.value(0, QString::fromUtf8(c))))
                    h->setValue(QString::fromUtf8(c), r.isEmpty() ? QVariant() : r.value(0, QString::fromUtf8(c)));
        }
        // Without the blocker, setting the box would run its handler, which writes 类型 to the
        // header.
        const QSignalBlocker block(a16);
        a16->setCurrentText(h->value(QStringLiteral("类型")).toString());
    } catch (const std::exception &) {
    }
}

// Finds the customer by way of the sales order with this order number. A blank number, an order
// not found and a failed query all end with an empty name, for which the label says that no
// customer has ordered yet.
void MaterialBudgetScreen::showCustomer()
{
    DataSet *h = headerQuery();
    QString name;
    const QString order = h->isOpen() && !h->isEmpty() ? h->value(QStringLiteral("客户订单号")).toString().trimmed() : QString();
    if (!order.isEmpty() && DM()) {
        try {
            name = DM()->main()
                       .scalar(QStringLiteral("select m.名称 from Quenda_客户资料 m,销售订单主表 n "
                                              "where m.编号=n.客户 and n.客户订单号=:a"),
                               {{QStringLiteral("a"), order}})
                       .toString();
        } catch (const std::exception &) {
        }
    }
    a12->setText(name.isEmpty() ? QStringLiteral("暂没有客户下订单") : name);
}

// Loads the product data of the current budget's lines and declares the fields that the calcFields
// handler fills. That handler finds them by name, so a field renamed or added here needs the same
// change there.
void MaterialBudgetScreen::declareLineFields(DataSet &l, bool)
{
    m_lineProducts.reload(spec().lineTable, spec().lineNumberColumn, currentNumber());
    for (const char *f : {"所需产品", "单位"})
        l.addCalculatedField(QString::fromUtf8(f), FieldType::String);
    for (const char *f : {"现有库存", "最新进价", "所需成本"})
        l.addCalculatedField(QString::fromUtf8(f), FieldType::Money);
}

// Adds the calculated 所需成本 of the lines into m_total and shows it with two decimals; computeTotals
// later stores the unrounded m_total. A closed dataset, or one without that field yet, gives zero.
void MaterialBudgetScreen::recomputeTotal()
{
    DataSet *l = lineQuery();
    Money sum;
    if (l->isOpen()) {
        const int ci = l->fieldIndex(QStringLiteral("所需成本"));
        if (ci >= 0)
            for (int r = 0; r < l->recordCount(); ++r)
                sum += Money::fromVariant(l->valueAt(r, ci));
    }
    m_total = sum;
    m1->setText(formatNumber(sum, QStringLiteral("0.00")));
}

void MaterialBudgetScreen::SB1Click()
{
    // The lookup changes the form, so it opens only during an edit.
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(29, t);
}

// Starting values of a new budget. Any earlier calculation belongs to another budget, so
// m_calculated is cleared, and the focus goes to the recipe button because the recipe is the first
// thing needed.
void MaterialBudgetScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(QStringLiteral("交付日期"), s.gToday);
    h.setValue(QStringLiteral("完成"), 0);
    h.setValue(QStringLiteral("类型"), QStringLiteral("自产"));
    {
        // The header already has its type from the line above; the handler need not write it
        // again.
        const QSignalBlocker block(a16);
        a16->setCurrentText(QStringLiteral("自产"));
    }
    m_calculated = false;
    a2->clear();
    SB1->setFocus();
}

// Checks the recipe and the quantity, lets budgetMaterials work out the needs, and only then
// replaces the lines. A failure or an error text from that step returns before any line is
// touched, so the former lines remain.
void MaterialBudgetScreen::calculateClick()
{
    DataSet *h = headerQuery();
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen())
        return;
    const QString recipe = h->value(QStringLiteral("配方编号")).toString().trimmed();
    if (recipe.isEmpty()) {
        say(QStringLiteral("请输入你的产品配方!"));
        SB1->setFocus();
        return;
    }
    // Read from the box, since what was just typed may not have reached the header yet.
    const std::optional<Money> quantity = Money::parse(a5->text());
    // A whole number above zero is required: 10 passes, while 0 and 2.5 are refused, the latter
    // because rounding changes it.
    if (!quantity || *quantity <= Money() || quantity->rounded(0) != *quantity) {
        say(QStringLiteral("生产数量必须是大于零的整数,请重新输入!"));
        focusAll(a5);
        return;
    }
    // Brings the header up to the typed quantity. The change handler may clear m_calculated here,
    // which is why the flag is set at the end of this method.
    if (h->isEditing() && Money::fromVariant(h->value(QStringLiteral("生产数量"))) != *quantity)
        h->setValue(QStringLiteral("生产数量"), quantity->toVariant());
    BudgetResult result;
    try {
        result = budgetMaterials(DM()->main(), recipe, *quantity);
    } catch (const std::exception &ex) {
        say(errorMessage(ex));
        return;
    }
    if (!result.error.isEmpty()) {
        say(result.error);
        return;
    }
    try {
        // The lines of an earlier calculation go; the new ones follow the
        // recipe's order.
        l->disableControls();
        // Removing the first line moves the next one up, so taking the first until none is left
        // clears them all.
        while (!l->isEmpty()) {
            l->first();
            l->remove();
        }
        // Each line stores the recipe's amount per unit, the quantity produced and the amount
        // needed, the last after wholeUnitsUp. Name, stock, price and cost are not set here; the
        // calcFields handler supplies them from the material number.
        for (const BudgetMaterial &m : result.materials) {
            l->append();
            l->setValue(QStringLiteral("单号"), currentNumber());
            l->setValue(QStringLiteral("商品编号"), m.material);
            l->setValue(QStringLiteral("配方用量"), m.perUnit.toVariant());
            l->setValue(QStringLiteral("生产数量"), quantity->toVariant());
            l->setValue(QStringLiteral("数量"), wholeUnitsUp(m.needed).toVariant());
            l->post();
        }
        l->first();
        l->enableControls();
    } catch (const std::exception &ex) {
        // Has to match disableControls on this path too, or the grid would stop following the
        // dataset.
        l->enableControls();
        say(errorMessage(ex));
        return;
    }
    // Set only after the last line is posted. The quantity is kept with it, so that the change
    // handler can tell a real change from the same number written again.
    m_calculated = true;
    m_calculatedFor = *quantity;
    recomputeTotal();
}

// Allows a save only with a recipe, a quantity above zero and lines calculated for both. The
// recipe is then looked up once more in the database.
bool MaterialBudgetScreen::validate()
{
    DataSet *h = headerQuery();
    if (!passRequired({{h->value(QStringLiteral("配方编号")).toString().trimmed().isEmpty(), "请输入你的产品配方!", a2},
                       {Money::fromVariant(h->value(QStringLiteral("生产数量"))) <= Money(),
                        "请输入你需要生产的产品数量!", a5},
                       {!m_calculated, "请重新计算产品所需成本和用料!", bCalc}},
                      [this](const QString &t) { say(t); }))
        return false;
    // A calculation can succeed and still give no materials.
    if (lineQuery()->isEmpty()) {
        MainWindow::CheckEmpty(lineQuery());
        return false;
    }
    // The recipe may have been deleted since the calculation.
    if (DM()->main().scalar(QStringLiteral("select count(*) from 成品配方 where 配方编号=:a"),
                            {{QStringLiteral("a"), h->value(QStringLiteral("配方编号")).toString().trimmed()}})
            .toInt() == 0) {
        say(QStringLiteral("没有此配方,请重新选择产品配方!"));
        return false;
    }
    return true;
}

// Writes the total and the production type into the header and then posts it; the values must be
// set before the post to be part of the record.
void MaterialBudgetScreen::computeTotals(DataSet &h, DataSet &)
{
    recomputeTotal();
    h.setValue(QStringLiteral("成本总计"), m_total.toVariant());
    if (editState() == 2)
        h.setValue(QStringLiteral("输入日期"), session().gToday);
    // The combo's handler writes only while the header is in its edit state, so a choice it passed
    // over is taken up here.
    if (h.value(QStringLiteral("类型")).toString() != a16->currentText())
        h.setValue(QStringLiteral("类型"), a16->currentText());
    if (h.isEditing())
        h.post();
    // The calculation is used up by this save; the flag does not carry over to the next one.
    m_calculated = false;
}

// Prints only a budget that is not being edited, so that the boxes it reads show the record and
// not half-made changes.
void MaterialBudgetScreen::PrintButtonClick()
{
    if (isEditing() || currentNumber().isEmpty() || !Mainfrm())
        return;
    const DataSet *h = headerQuery();
    const Session &s = session();
    // Most values are the text of the boxes, as shown on the screen. The quantity comes from the
    // header as a plain number instead, and the production type from 类型. The last argument is a
    // fixed false, as DesignBox is hidden on this screen.
    Mainfrm()->printTemplate(QStringLiteral("生产用料预算表"), {{lineQuery(), QStringLiteral("预算明细数据")}},
                             {{QStringLiteral("单据状态"), c1->isChecked() ? QStringLiteral("完成") : QStringLiteral("未完成")},
                              {QStringLiteral("生产类型"), h->value(QStringLiteral("类型")).toString()},
                              {QStringLiteral("预算单号"), a1->text()},
                              {QStringLiteral("生产配方号"), a10->text()},
                              {QStringLiteral("生产配方名称"), a2->text()},
                              {QStringLiteral("产品图号"), a14->text()},
                              {QStringLiteral("产品编号"), a3->text()},
                              {QStringLiteral("产品名称"), a4->text()},
                              {QStringLiteral("数量"), Money::fromVariant(h->value(QStringLiteral("生产数量"))).toPlainString()},
                              {QStringLiteral("单位"), a6->text()},
                              {QStringLiteral("输入日期"), a15->text()},
                              {QStringLiteral("交付日期"), a8->text()},
                              {QStringLiteral("客户订单号"), a11->text()},
                              {QStringLiteral("客户名称"), a12->text()},
                              {QStringLiteral("备注"), a9->text()},
                              {QStringLiteral("成本总计"), m1->text()},
                              {QStringLiteral("单据标题"), s.gCompanyName + QStringLiteral("生产预算单")}},
                             false);
}

}  // namespace tavk

#include "moc_material_budget_screen.cpp"
