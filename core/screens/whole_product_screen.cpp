/*
 * Ties a stock document's header to one product and its lines to that product's parts. Column
 * names, lookup kind and texts come from m_wholeRules, so the same code serves documents with
 * different header columns. The overrides lean on the base class for lines and totals and write to
 * the widgets in m_boxes, which the derived document must hand over before they run.
 */
#include "core/screens/whole_product_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/number_format.h"

#include <QLineEdit>
#include <QPushButton>

namespace tavk {

WholeProductScreen::WholeProductScreen(const DocumentSpec &spec, const StockEntryRules &entryRules,
                                       const WholeProductRules &rules, QWidget *parent)
    : StockDocumentScreen(spec, entryRules, parent), m_wholeRules(rules)
{
}

WholeProductScreen::~WholeProductScreen() = default;

// Lines need the whole first.
void WholeProductScreen::productBoxEdited()
{
    // The base handles the edit first. Then, with no whole in the header (a null column also reads
    // as 0), the typed part is dropped and focus moves to the lookup button.
    DocumentScreen::productBoxEdited();
    if (isEditing() && headerQuery()->value(m_wholeRules.productColumn).toInt() == 0) {
        say(m_wholeRules.chooseFirst);
        E_tm->clear();
        m_boxes.lookup->setFocus();
    }
}

void WholeProductScreen::showWholeProduct()
{
    const DataSet *q = headerQuery();
    // Stays empty when no header row is open, no product matches or the read throws; the boxes are
    // then blanked instead of keeping the previous product's data.
    DbRows r;
    if (q->isOpen() && !q->isEmpty() && DM()) {
        try {
            r = DM()->main().select(QStringLiteral("select 品名,类别,规格,单位,产地,现有库存 from 商品资料 where 商品编号=:a"),
                                    {{QStringLiteral("a"), q->value(m_wholeRules.productColumn).toInt()}});
        } catch (const std::exception &) {
        }
    }
    auto put = [&](QLineEdit *e, const char *col) {
        e->setText(r.isEmpty() ? QString() : r.value(0, QString::fromUtf8(col)).toString());
    };
    put(m_boxes.name, "品名");
    put(m_boxes.category, "类别");
    put(m_boxes.spec, "规格");
    put(m_boxes.unit, "单位");
    put(m_boxes.origin, "产地");
    m_boxes.stock->setText(
        r.isEmpty() ? QString()
                    : formatNumber(Money::fromVariant(r.value(0, QStringLiteral("现有库存"))), m_wholeRules.stockMask));
}

void WholeProductScreen::showOperator() { m_boxes.operatorBox->setText(headerOperatorName()); }

void WholeProductScreen::declareLineFields(DataSet &lines, bool editing)
{
    StockDocumentScreen::declareLineFields(lines, editing);
    m_fillCost = editing;
    m_boxes.lookup->setEnabled(editing);
    m_boxes.remark->setReadOnly(editState() == 2);
}

void WholeProductScreen::fillDefaults(DataSet &h)
{
    const Session &s = session();
    h.setValue(m_wholeRules.dateColumn, s.gToday);
    h.setValue(QStringLiteral("操作员"), s.gOperatorId);
    h.setValue(m_wholeRules.warehouseColumn, s.gDefaultWarehouseId);
    h.setValue(m_wholeRules.quantityColumn, 1);
    h.setValue(QStringLiteral("成本价格"), 0);
    h.setValue(m_wholeRules.amountColumn, 0);
    showWholeProduct();
    // Must follow the 操作员 assignment above, since the name is looked up from the id in the header.
    showOperator();
    clearEntry();
    m_boxes.department->setFocus();
}

void WholeProductScreen::SB1Click()
{
    if (!isEditing())
        return;
    FormLookupTarget t(this);
    ShowLookup(m_wholeRules.lookupKind, t);
}

void WholeProductScreen::computeTotals(DataSet &h, DataSet &)
{
    // The lines parameter is unused because finishTotals supplies the lines' total itself; Who::Id
    // makes 操作员 take the operator's id, not the name.
    finishTotals(h, m_wholeRules.amountColumn, QStringLiteral("操作员"), Who::Id);
}

}  // namespace tavk

#include "moc_whole_product_screen.cpp"
