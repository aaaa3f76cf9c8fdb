/*
 * Keeps an editable list of material lines and the costs that follow from it. A chosen product
 * fills the entry boxes, Enter walks from quantity through price to loss, and addLineClick checks
 * the boxes and posts a row. Dataset signals then fill the derived columns and call
 * recomputeCosts, the meeting point for line changes, header changes and moves between documents,
 * which refreshes the cost fields and their boxes. The calculated columns come from
 * declareLineFields and are written by the calcFields handler, so the two must name the same
 * columns. The rules given to the constructor choose the columns and the unit cost variant;
 * layOutEntry, linesAcceptable and writeCosts are left for a derived class to call.
 */
#include "production/material_lines_screen.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "production/recipe_rules.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace tavk {

MaterialLinesScreen::MaterialLinesScreen(const DocumentSpec &spec, const MaterialLinesRules &rules, QWidget *parent)
    : DocumentScreen(spec, parent), m_rules(rules)
{
    m_headerSource = new DataSource(headerQuery(), this);
    m_headerSource->setAutoEdit(false);
    materialCostBox = namedReadOnly(headerArea, rules.materialBox);
    totalCostBox = namedReadOnly(headerArea, rules.totalBox);
    unitCostBox = namedReadOnly(headerArea, rules.unitBox);

    QWidget *p = entryPanel;
    e_proname = namedReadOnly(p, "e_proname");
    e_type = namedReadOnly(p, "e_type");
    m_origin = named<QLineEdit>(p, "e_cd");
    m_origin->hide();
    e_quantity = named<QLineEdit>(p, "e_quantity");
    e_unit = namedReadOnly(p, "e_unit");
    e_unit->setMaximumWidth(60);
    e_price = named<QLineEdit>(p, "e_price");
    e_loss = named<QLineEdit>(p, "e_loss");
    e_loss->setMaximumWidth(60);
    E_tm->setPlaceholderText(QStringLiteral("商品编号、助记码或条形码(上下键:移动光标行)"));

    lineGrid->setColumns({GridColumn::text(QStringLiteral("商品编号"), 70),
                          GridColumn::text(QStringLiteral("所需品名"), 200),
                          GridColumn::number(QStringLiteral("数量"), QStringLiteral("0.####"), 80, FooterKind::Sum),
                          GridColumn::text(QStringLiteral("商品单位"), 50),
                          GridColumn::number(QStringLiteral("最新进价"), QStringLiteral("0.00##"), 90),
                          GridColumn::number(QStringLiteral("总数量"), QStringLiteral("0.####"), 80, FooterKind::Sum),
                          GridColumn::number(QStringLiteral("损耗"), QStringLiteral("0.0000%"), 80),
                          GridColumn::number(QStringLiteral("所需成本"), QStringLiteral("0.00"), 100, FooterKind::Sum)});
    {
        // Only the three inputs can be typed in the grid. The other columns are looked up from the
        // product or derived from these inputs, so a typed value there would not agree with its
        // source.
        QVector<GridColumn> cols = lineGrid->columns();
        for (GridColumn &c : cols)
            c.readOnly = !(c.field == QStringLiteral("数量") || c.field == QStringLiteral("最新进价") ||
                           c.field == QStringLiteral("损耗"));
        lineGrid->setColumns(cols);
    }
    lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("删行-删除本商品"), this, [this] { removeLineClick(); });
    connect(lineGrid->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pt) { menu->popup(lineGrid->view()->viewport()->mapToGlobal(pt)); });

    DataSet *l = lineQuery();
    // Fills the derived columns of the current row from its own inputs and the product cache.
    connect(l, &DataSet::calcFields, this, [this, l] {
        const Money qty = Money::fromVariant(l->value(QStringLiteral("数量")));
        const Money price = Money::fromVariant(l->value(QStringLiteral("最新进价")));
        const Money loss = Money::fromVariant(l->value(QStringLiteral("损耗")));
        // When the rules store the quantity with loss in 总数量 itself, it is a real column filled
        // before posting, so it must not be written here as a calculated one.
        if (m_rules.storedWithLoss != QStringLiteral("总数量"))
            l->fieldByName(QStringLiteral("总数量")).setValue(quantityWithLoss(qty, loss).toVariant());
        l->fieldByName(QStringLiteral("所需成本")).setValue(lineCostWithLoss(price, qty, loss).toVariant());
        // The positions follow the column list given to m_lineProducts (品名,类别,单位): 0 is the name
        // and 2 the unit. QVariantList::value returns an empty variant for a position that is not
        // there, so a short list leaves the cells blank.
        const QVariantList &info = m_lineProducts.product(l->value(QStringLiteral("商品编号")).toInt());
        l->fieldByName(QStringLiteral("所需品名")).setValue(info.value(0));
        l->fieldByName(QStringLiteral("商品单位")).setValue(info.value(2));
    });
    // The quantity with its loss is stored with every line, so the budget
    // and the reports read it as the screen shows it.
    connect(l, &DataSet::beforePost, this, [this, l](bool *) {
        // The column is looked up first, so a line table without it posts unchanged.
        const Field f = l->findField(m_rules.storedWithLoss);
        if (f.isValid())
            l->setValue(m_rules.storedWithLoss,
                        quantityWithLoss(Money::fromVariant(l->value(QStringLiteral("数量"))),
                                         Money::fromVariant(l->value(QStringLiteral("损耗"))))
                            .toVariant());
    });
    // These signals cover rows posted, deleted, loaded or reset. A value typed in the grid
    // therefore counts in the costs once its row is posted, not while it is being typed.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterOpen, &DataSet::reset})
        connect(l, sig, this, [this] { recomputeCosts(); });
    connect(headerQuery(), &DataSet::fieldChanged, this, [this](const QString &f) {
        // The labour cost goes by either of two column names, so both are watched, along with the
        // other costs and the batch quantity that divides the total.
        for (const QString &c : {QStringLiteral("人工成本"), QStringLiteral("工人成本"), QStringLiteral("其它成本"),
                                 m_rules.batchColumn})
            if (f.compare(c, Qt::CaseInsensitive) == 0)
                recomputeCosts();
    });
    connect(headerQuery(), &DataSet::afterScroll, this, [this] { recomputeCosts(); });

    // Emptying the product name empties the whole entry line, so no quantity or price stays behind
    // without its material.
    connect(e_proname, &QLineEdit::textChanged, this, [this] {
        if (e_proname->text().isEmpty())
            clearEntry();
    });
    connect(e_quantity, &QLineEdit::returnPressed, this, [this] { focusAll(e_price); });
    connect(e_price, &QLineEdit::returnPressed, this, [this] { focusAll(e_loss); });
    connect(e_loss, &QLineEdit::returnPressed, this, [this] { addLineClick(); });
    E_tm->installEventFilter(this);
    g3->view()->installEventFilter(this);
    g3->setColumns({GridColumn::text(QStringLiteral("品名"), 200), GridColumn::text(QStringLiteral("类别"), 100),
                    GridColumn::number(QStringLiteral("进价"), QStringLiteral("0.00##"))});
}

void MaterialLinesScreen::layOutEntry(const QString &priceCaption)
{
    QWidget *p = entryPanel;
    insertAfterProductBox(*this, {new QLabel(QStringLiteral("商品名称[规格]"), p), e_proname,
                                  new QLabel(QStringLiteral("商品类别"), p), e_type,
                                  new QLabel(QStringLiteral("数量"), p), e_quantity,
                                  new QLabel(QStringLiteral("单位"), p), e_unit,
                                  new QLabel(priceCaption, p), e_price,
                                  new QLabel(QStringLiteral("生产损耗"), p), e_loss,
                                  new QLabel(QStringLiteral("%"), p)});
    clearEntry();
}

// The loss box is not part of the shared entry, which is why this class resets and checks it
// separately.
ProductEntry MaterialLinesScreen::entry() const { return {e_proname, e_type, m_origin, e_quantity, e_unit, e_price}; }

void MaterialLinesScreen::say(const QString &text) const { MainWindow::ShowInfo(text); }

void MaterialLinesScreen::clearEntry()
{
    clearProductEntry(*this, entry());
    e_loss->setText(QStringLiteral("0"));
    if (isEditing())
        E_tm->setFocus();
}

void MaterialLinesScreen::productChosen(DataSet &hit)
{
    showChosenProduct(*this, entry(), hit, true);
    // Set after the shared helper has run, because that helper is also handed the price box; the
    // price from the configured column must be the one that remains, shown with 4 decimals.
    e_price->setText(Money::fromVariant(hit.value(m_rules.entryPriceColumn)).toString(4));
}

bool MaterialLinesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        productEntryKey(*this, watched, static_cast<QKeyEvent *>(event)->key(),
                        [this](DataSet &hit) { productChosen(hit); }))
        return true;
    // Searches on key release, when the box already holds the new character. Arrow keys and Enter
    // are left out so that moving through the hits or accepting one does not start another search,
    // and the run mode 互联网 does not search on each key.
    if (event->type() == QEvent::KeyRelease && watched == E_tm && isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Return && key != Qt::Key_Enter &&
            session().gRunMode != QStringLiteral("互联网"))
            findProducts();
    }
    return DocumentScreen::eventFilter(watched, event);
}

// Checks run in the order of the boxes, and the first failure puts the focus where it must be
// corrected. Quantity must be above zero, while price and loss may be zero. On any failure the
// typed entry is kept.
void MaterialLinesScreen::addLineClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen())
        return;
    if (e_proname->text().isEmpty()) {
        say(m_rules.noMaterial);
        E_tm->setFocus();
        return;
    }
    const std::optional<Money> qty = Money::parse(e_quantity->text());
    if (!qty || *qty <= Money()) {
        say(QStringLiteral("请选择物料数量!"));
        focusAll(e_quantity);
        return;
    }
    const std::optional<Money> price = Money::parse(e_price->text());
    if (!price || price->isNegative()) {
        say(QStringLiteral("物料单价必须是不小于零的数字,请重新输入!"));
        focusAll(e_price);
        return;
    }
    // A typed percent sign is dropped from a copy of the text, so 3 and 3% both give a loss of 3.
    const std::optional<Money> loss = Money::parse(e_loss->text().remove(QLatin1Char('%')));
    if (!loss || loss->isNegative()) {
        say(QStringLiteral("生产损耗必须是不小于零的数字,请重新输入!"));
        focusAll(e_loss);
        return;
    }
    const int product = E_tm->text().trimmed().toInt();
    try {
        l->append();
        l->setValue(spec().lineNumberColumn, currentNumber());
        l->setValue(QStringLiteral("商品编号"), product);
        l->setValue(QStringLiteral("数量"), qty->toVariant());
        l->setValue(QStringLiteral("最新进价"), price->toVariant());
        l->setValue(QStringLiteral("损耗"), loss->toVariant());
        l->post();
    } catch (const DataSetAbort &) {
        return;
    } catch (const std::exception &e) {
        // A row that failed to post is still being edited; it is cancelled so that no half-made
        // line stays in the grid.
        if (l->isEditing())
            l->cancel();
        say(errorMessage(e));
        return;
    }
    {
        // With signals blocked, the textChanged handler does not run clearEntry as well as the
        // explicit call below.
        const QSignalBlocker block(e_proname);
        e_proname->clear();
    }
    clearEntry();
}

void MaterialLinesScreen::removeLineClick()
{
    DataSet *l = lineQuery();
    if (isEditing() && l->isOpen() && !l->isEmpty())
        l->remove();
}

void MaterialLinesScreen::declareLineFields(DataSet &l, bool editing)
{
    // Reloaded for the current document before the calculated fields are declared, since their
    // handler takes names and units from this cache.
    m_lineProducts.reload(spec().lineTable, spec().lineNumberColumn, currentNumber());
    for (const char *f : {"所需品名", "商品单位"})
        l.addCalculatedField(QString::fromUtf8(f), FieldType::String);
    if (m_rules.storedWithLoss != QStringLiteral("总数量"))
        l.addCalculatedField(QStringLiteral("总数量"), FieldType::Money);
    l.addCalculatedField(QStringLiteral("所需成本"), FieldType::Money);
    if (!editing) {
        // Outside editing the entry is emptied quietly, without going through clearEntry.
        const QSignalBlocker block(e_proname);
        e_proname->clear();
        clearProductEntry(*this, entry());
    }
}

// Reads the lines by row index, so the grid's cursor stays where it is even though signals call
// this often. Closed lines or a missing input column count as no material cost, and a closed or
// empty header as zero labour, other costs and batch.
void MaterialLinesScreen::recomputeCosts()
{
    DataSet *l = lineQuery();
    Money material;
    if (l->isOpen()) {
        const int qi = l->fieldIndex(QStringLiteral("数量")), pi = l->fieldIndex(QStringLiteral("最新进价")),
                  li = l->fieldIndex(QStringLiteral("损耗"));
        if (qi >= 0 && pi >= 0 && li >= 0)
            for (int r = 0; r < l->recordCount(); ++r)
                material += lineCostWithLoss(Money::fromVariant(l->valueAt(r, pi)), Money::fromVariant(l->valueAt(r, qi)),
                                             Money::fromVariant(l->valueAt(r, li)));
    }
    DataSet *h = headerQuery();
    Money labour, other, batch;
    if (h->isOpen() && !h->isEmpty()) {
        // 工人成本 is used when the header has it, otherwise 人工成本.
        const Field lf = h->findField(QStringLiteral("工人成本"));
        labour = Money::fromVariant(lf.isValid() ? lf.value() : h->value(QStringLiteral("人工成本")));
        other = Money::fromVariant(h->value(QStringLiteral("其它成本")));
        batch = Money::fromVariant(h->value(m_rules.batchColumn));
    }
    m_material = material;
    m_total = material + labour + other;
    // With material 0, labour 30, other 10 and batch 50, the unit cost is 0 if the rules require
    // materials, otherwise 40 / 50 = 0.8.
    const bool noCost = m_rules.unitCostNeedsMaterials ? material.isZero() : m_total.isZero();
    // A batch of zero or less gives 0 instead of a division. Material 120, labour 30 and other 10
    // make 160; for a batch of 3 the unit cost is 53.3333.
    m_unit = noCost || batch <= Money() ? Money() : (m_total / batch).rounded(4);
    materialCostBox->setText(formatNumber(m_material, QStringLiteral("0.0000")));
    totalCostBox->setText(formatNumber(m_total, QStringLiteral("0.0000")));
    unitCostBox->setText(formatNumber(m_unit, QStringLiteral("0.0000")));
}

bool MaterialLinesScreen::linesAcceptable()
{
    DataSet *l = lineQuery();
    if (l->isEmpty()) {
        MainWindow::CheckEmpty(l);
        E_tm->setFocus();
        return false;
    }
    const int qi = l->fieldIndex(QStringLiteral("数量")), li = l->fieldIndex(QStringLiteral("损耗"));
    for (int r = 0; r < l->recordCount(); ++r) {
        if (Money::fromVariant(l->valueAt(r, qi)) <= Money() || Money::fromVariant(l->valueAt(r, li)).isNegative()) {
            l->setRecNo(r + 1);
            lineGrid->setFocus();
            say(QStringLiteral("第%1行物料的数量必须大于零、损耗不能小于零,请改正后再保存!").arg(r + 1));
            return false;
        }
    }
    return true;
}

void MaterialLinesScreen::writeCosts(DataSet &h)
{
    // Recomputed first, so the stored figures come from the lines and header as they stand now.
    recomputeCosts();
    h.setValue(QStringLiteral("成本总计"), m_total.toVariant());
    h.setValue(QStringLiteral("单件成本"), m_unit.toVariant());
}

}  // namespace tavk

#include "moc_material_lines_screen.cpp"
