// The line side of the sales-out bill: the entry line (search, pick,
// price, the checks before a line joins the bill), the products the lines
// show, order import, the line menu and the serial register.
#include "sales/sales_bill_screen.h"

#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/dialogs/payment_dialog.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/number_format.h"
#include "core/screens/document_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace tavk {

namespace {

void billLinesInfo(const QString &text) { MainWindow::ShowInfo(text); }

// Treats a trimmed "0" like an empty entry, because a warehouse number of 0 means none is chosen.
// The comparison is on text, so "00" or "0.0" would count as filled in.
bool isBlankOrZeroEntry(const QString &s) { return s.trimmed().isEmpty() || s.trimmed() == QStringLiteral("0"); }

}  // namespace

// ---- products and units -----------------------------------------------------

namespace {
// The order here is fixed by productFrom, which reads the columns by position. A column added,
// dropped or moved here must change there too.
const QString kProductColumns = QStringLiteral("品名,单位,条码助记,条形码,规格,类别,散单位,报价,贵宾价,散比例,条码库存");
}  // namespace

// Pass 0 for at when the row holds just kProductColumns, as in product(), and 1 when the product
// number comes first, as in loadProducts(). A position past the end of the row yields an empty
// value instead of an error.
SalesBillScreen::ProductInfo SalesBillScreen::productFrom(const QVariantList &r, int at)
{
    ProductInfo p;
    p.name = r.value(at).toString();
    p.unit = r.value(at + 1).toString();
    p.mnemonic = r.value(at + 2).toString();
    p.barcode = r.value(at + 3).toString();
    p.spec = r.value(at + 4).toString();
    p.category = r.value(at + 5).toString();
    p.looseUnit = r.value(at + 6).toString();
    p.price = Money::fromVariant(r.value(at + 7));
    p.vipPrice = Money::fromVariant(r.value(at + 8));
    p.looseRatio = Money::fromVariant(r.value(at + 9));
    p.serialTracked = r.value(at + 10).toInt() != 0;
    return p;
}

// Answers from m_products and asks the database only for a product not yet held, such as one just
// added to the bill. The reference points into the hash, so use it before the next call that may
// insert or clear entries. Changes to a product elsewhere don't show until loadProducts clears the
// cache.
const SalesBillScreen::ProductInfo &SalesBillScreen::product(int id)
{
    auto it = m_products.find(id);
    if (it != m_products.end())
        return *it;
    ProductInfo p;
    if (id != 0 && DM()) {
        const DbRows rows = DM()->main().select(
            QStringLiteral("select ") + kProductColumns + QStringLiteral(" from 商品资料 where 商品编号=:a"),
            {{QStringLiteral("a"), id}});
        if (!rows.isEmpty())
            p = productFrom(rows.rows.first(), 0);
    }
    // An id of 0 or a product that isn't found is stored as an empty entry as well. The calculated
    // fields then come out blank, and the query isn't repeated for each recalculation of the line.
    return *m_products.insert(id, p);
}

void SalesBillScreen::loadProducts(const QString &billNo)
{
    // The bill's products in one query, so opening a long bill asks once.
    m_products.clear();
    // The cache is already cleared here, so a bill without a number starts empty and product()
    // fills it one product at a time.
    if (billNo.isEmpty() || !DM())
        return;
    const DbRows rows = DM()->main().select(
        QStringLiteral("select 商品编号,") + kProductColumns +
            QStringLiteral(" from 商品资料 where 商品编号 in (select 商品编号 from 销售明细 where 单号=:a)"),
        {{QStringLiteral("a"), billNo}});
    for (const auto &r : rows.rows)
        m_products.insert(r.value(0).toInt(), productFrom(r, 1));
}

// Runs the product query before any calculated value is needed, so lineCalcFields finds the saved
// lines' products in the cache. The names declared here must match the ones lineCalcFields sets,
// since both sides meet only by name.
void SalesBillScreen::declareLineFields(DataSet &lines, bool)
{
    loadProducts(currentNumber());
    lines.addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    lines.addCalculatedField(QStringLiteral("利润"), FieldType::Money);
    for (const char *name : {"单位", "品名", "商品助记码", "条形码", "规格", "商品类别", "散单位"})
        lines.addCalculatedField(QString::fromUtf8(name), FieldType::String);
    for (const char *name : {"销售价", "贵宾价", "散比例"})
        lines.addCalculatedField(QString::fromUtf8(name), FieldType::Money);
    lines.addCalculatedField(QStringLiteral("条码出仓"), FieldType::Boolean);
}

// Works on the current row of the line dataset and derives everything from its quantity, price,
// cost and product number. Three items at 12.00 with a cost of 10.00 give a 小计 of 36.00 and a 利润
// of 6.00; a returned item, quantity -1, gives -12.00 and -2.00. Quantity, price and cost are
// taken in the line's own unit, with no conversion to main units.
void SalesBillScreen::lineCalcFields()
{
    DataSet *q2 = lineQuery();
    const Money qty = q2->fieldByName(QStringLiteral("数量")).asMoney();
    const Money price = q2->fieldByName(QStringLiteral("商品价格")).asMoney();
    const Money cost = q2->fieldByName(QStringLiteral("进价")).asMoney();
    q2->fieldByName(QStringLiteral("小计")).setMoney(qty * price);
    q2->fieldByName(QStringLiteral("利润")).setMoney((price - cost) * qty);
    const ProductInfo &p = product(q2->fieldByName(QStringLiteral("商品编号")).asInt());
    q2->fieldByName(QStringLiteral("单位")).setValue(p.unit);
    q2->fieldByName(QStringLiteral("品名")).setValue(p.name);
    q2->fieldByName(QStringLiteral("商品助记码")).setValue(p.mnemonic);
    q2->fieldByName(QStringLiteral("条形码")).setValue(p.barcode);
    q2->fieldByName(QStringLiteral("规格")).setValue(p.spec);
    q2->fieldByName(QStringLiteral("商品类别")).setValue(p.category);
    q2->fieldByName(QStringLiteral("散单位")).setValue(p.looseUnit);
    q2->fieldByName(QStringLiteral("销售价")).setMoney(p.price);
    q2->fieldByName(QStringLiteral("贵宾价")).setMoney(p.vipPrice);
    q2->fieldByName(QStringLiteral("散比例")).setMoney(p.looseRatio);
    q2->fieldByName(QStringLiteral("条码出仓")).setValue(p.serialTracked);
}

Money SalesBillScreen::unitRatio(int unitId)
{
    // Lines count in the unit of 单位编号; 0 is the main unit.
    if (unitId == 0)
        return Money(1);
    // Each unit is read through SalesBillWriter::unitRatio once and then kept, so the stock check
    // in BposClick can call this for line after line. Sharing the writer's function keeps the
    // check at entry and the posting at save on the same factors.
    auto it = m_ratios.find(unitId);
    if (it == m_ratios.end())
        it = m_ratios.insert(unitId, SalesBillWriter::unitRatio(DM()->main(), unitId));
    return *it;
}

// An unopened or empty header gives an empty string, so callers can treat "no bill" and "field not
// filled" alike.
QString SalesBillScreen::headerText(const QString &field) const
{
    DataSet *q1 = headerQuery();
    if (!q1->isOpen() || q1->isEmpty())
        return QString();
    return q1->value(field).toString().trimmed();
}

// ---- line entry ---------------------------------------------------------------

bool SalesBillScreen::needCustomerAndWarehouse()
{
    // Returns true when something is missing, so a caller stops on true. The search box is cleared
    // and the focus moves to the field the user has to fill first.
    if (a3->text().trimmed().isEmpty()) {
        billLinesInfo(QStringLiteral("请选择销售客户!"));
        E_tm->clear();
        a3->setFocus();
        return true;
    }
    // The warehouse is judged by the value in the header dataset, not by the text the combo box
    // shows, since that value is what the stock queries use.
    if (isBlankOrZeroEntry(headerText(QStringLiteral("销售仓库")))) {
        billLinesInfo(QStringLiteral("请选择销售出货仓库!"));
        E_tm->clear();
        a5->setFocus();
        return true;
    }
    return false;
}

bool SalesBillScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is passed on with false, so the grid still does its own handling after the
    // line action has run.
    if (event->type() == QEvent::MouseButtonDblClick && watched == lineGrid->view()->viewport()) {
        G_1DblClick();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return DocumentScreen::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    DataSet *hits = DM() ? DM()->Q_foundpro : nullptr;
    // Hits count only while their list is showing. The query is shared through the data module and
    // may still hold rows from an earlier search after the list was hidden.
    const bool haveHits = g3->isVisible() && hits && hits->isOpen() && !hits->isEmpty();
    if (watched == E_tm) {
        // Enter pressed while the search still waits for the typing to pause: the hits on screen,
        // if there are any, belong to the earlier text. The search therefore runs at once and its
        // own hit is taken. This case must stay ahead of the haveHits one, which would otherwise
        // pick the outdated row. The key is used up even when nothing is listed.
        if (enter && m_searchTimer->isActive()) {
            searchProducts();
            if (g3->isVisible())
                pickHit();
            return true;
        }
        if (enter && haveHits) {
            pickHit();
            return true;
        }
        if (key == Qt::Key_Down && haveHits) {
            g3->view()->setFocus();
            return true;
        }
    } else if (watched == g3->view()) {
        if (enter) {
            pickHit();
            return true;
        }
        if (key == Qt::Key_Left) {
            E_tm->setFocus();
            // Left goes back to the search box, the counterpart of Down, which leads from the box
            // into the hit list.
            return true;
        }
    } else if (watched == e_quantity && key == Qt::Key_Left && e_quantity->cursorPosition() == 0) {
        // Only at the very start of the text does Left leave the quantity; elsewhere it moves the
        // cursor as usual.
        E_tm->setFocus();
        return true;
    } else if (enter && watched == a5) {
        a6->setFocus();
        return true;
    } else if (enter && watched == a6) {
        a7->setFocus();
        return true;
    } else if (enter && watched == a7 && isEditing()) {
        E_tm->setFocus();
        return true;
    }
    return DocumentScreen::eventFilter(watched, event);
}

void SalesBillScreen::searchProducts()
{
    // Stopping the timer first keeps a waiting search from running a second time after this one.
    m_searchTimer->stop();
    findProducts();
}

void SalesBillScreen::pickHit()
{
    if (DM() && DM()->Q_foundpro && DM()->Q_foundpro->isOpen() && !DM()->Q_foundpro->isEmpty())
        productChosen(*DM()->Q_foundpro);
}

// Fills the entry line from the row of the hit. The product name is set after the number and unit
// because its change calls productNameChanged, which looks up the stock by the number in E_tm and
// shows it with the text of e_unit. A field filled after the name would be missing or stale there.
void SalesBillScreen::productChosen(DataSet &hit)
{
    auto text = [&hit](const char *f) { return hit.fieldByName(QString::fromUtf8(f)).asString(); };
    Session &s = session();
    // With signals blocked, the chosen number isn't taken for typed search text, which would start
    // another search.
    E_tm->blockSignals(true);
    E_tm->setText(text("商品编号"));
    E_tm->blockSignals(false);
    e_type->setText(text("类别"));
    e_cd->setText(text("产地"));
    // The cost has no box on the entry line. It waits in the session until BposClick writes it as
    // the line's 进价, so it belongs to the product chosen last.
    s.gSellLineCost = hit.fieldByName(QStringLiteral("平均价")).asMoney();
    e_bz->setText(text("保修备注"));
    // BposClick compares this text with "False", so the spelling matters on both sides.
    e_dz->setText(hit.fieldByName(QStringLiteral("打折")).asBool() ? QStringLiteral("True") : QStringLiteral("False"));
    e_unit->setText(text("单位"));
    // The wholesale box wins when both boxes are ticked; with neither, the ordinary 报价 applies.
    const char *priceField = c1->isChecked() ? "一级价" : (c3->isChecked() ? "贵宾价" : "报价");
    e_price->setText(formatNumber(hit.fieldByName(QString::fromUtf8(priceField)).asMoney(), QStringLiteral("￥0.0000")));
    e_proname->setText(text("品名"));  // last: its change reads the stock
    g3->setVisible(false);
    focusAll(e_quantity);
}

// Reacts to each change of the product name: an empty name resets the entry line, any other reads
// the stock of the chosen product in the bill's warehouse and the customer's earlier prices.
// Clearing e_proname is thus the way to reset the whole line.
void SalesBillScreen::productNameChanged()
{
    if (e_proname->text().isEmpty()) {
        resetEntry();
        return;
    }
    const int productId = E_tm->text().trimmed().toInt();
    const int warehouse = headerQuery()->isOpen() ? headerQuery()->fieldByName(QStringLiteral("销售仓库")).asInt() : 0;
    Db &main = DM()->main();
    const QVariant qty = main.scalar(QStringLiteral("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=:b"),
                                     {{QStringLiteral("a"), productId}, {QStringLiteral("b"), warehouse}});
    // A product without a stock row in this warehouse counts as zero stock. m_stock is the figure
    // BposClick starts from in its stock check, so it must be set in both branches.
    if (qty.isValid() && !qty.isNull()) {
        m_stock = Money::fromVariant(qty);
        h2->setText(formatNumber(m_stock, QStringLiteral("0.##")) + QStringLiteral(" ") + e_unit->text());
    } else {
        m_stock = Money();
        h2->setText(QStringLiteral("0"));
    }
    const int customer = headerQuery()->isOpen() ? headerQuery()->fieldByName(QStringLiteral("客户编号")).asInt() : 0;
    // The price history needs a customer, and it isn't read at all in the 互联网 run mode.
    if (session().gRunMode != QStringLiteral("互联网") && customer != 0) {
        DM()->OpenSQL(q5, priceHistorySql(), {{QStringLiteral("a"), productId}, {QStringLiteral("b"), customer}});
        g2->setVisible(!q5->isEmpty());
    }
}

// The sort stands twice on purpose: the inner one decides which twenty lines are kept, the outer
// one orders the result, which a join alone doesn't guarantee. The left join keeps lines whose
// unit has no row in 商品价格.
QString SalesBillScreen::priceHistorySql()
{
    // From the product's lines to their bills by number (cross join keeps
    // SQLite's join order), never through a walk-in customer's thousands of
    // bills. The choice reads two covering indexes only, (商品编号, 单号,
    // 自动编号) of the lines and (销售单号, 客户编号, 销售日期) of the bills, so a
    // long history costs index entries, not rows; only the twenty lines
    // shown are read whole.
    return QStringLiteral(
        "select m.单位编号,m.数量,m.商品价格,h.销售日期,p.单位 as 单位 from "
        "(select l.自动编号 as 行,n.销售日期 from 销售明细 l cross join 销售主表 n "
        "where l.商品编号=:a and n.销售单号=l.单号 and n.客户编号=:b order by n.销售日期 desc,l.自动编号 desc limit 20) h "
        "cross join 销售明细 m left join 商品价格 p on p.编号=m.单位编号 "
        "where m.自动编号=h.行 order by h.销售日期 desc,m.自动编号 desc");
}

// Puts the entry line back to its empty state, with a quantity of 1 and no stock. The cost held in
// the session stays, which does no harm because BposClick refuses a line without a product name
// and the next choice overwrites it.
void SalesBillScreen::resetEntry()
{
    E_tm->blockSignals(true);
    E_tm->clear();
    E_tm->blockSignals(false);
    // Clearing the name with signals on would call productNameChanged, which would call this
    // method again.
    e_proname->blockSignals(true);
    e_proname->clear();
    e_proname->blockSignals(false);
    e_type->clear();
    e_cd->clear();
    e_unit->clear();
    e_bz->clear();
    e_dz->clear();
    e_quantity->setText(QStringLiteral("1"));
    e_price->setText(QStringLiteral("￥0.0000"));
    h2->setText(QStringLiteral("0"));
    m_stock = Money();
    g2->setVisible(false);
    g3->setVisible(false);
    g4->setVisible(false);
}

// Checks the entry line, then appends it to the line batch. Each failed check shows its message
// and puts the focus where the user can correct it, with the entry left as typed. The dataset
// isn't touched until all checks and questions are passed. The database gets the line with the
// save of the bill.
void SalesBillScreen::BposClick()
{
    DataSet *q2 = lineQuery();
    if (!isEditing() || !q2->isOpen())
        return;
    if (e_proname->text().trimmed().isEmpty()) {
        E_tm->setFocus();
        return;
    }
    auto refuse = [](const QString &text, QWidget *focus) {
        billLinesInfo(text);
        if (auto *e = qobject_cast<QLineEdit *>(focus))
            focusAll(e);
        else
            focus->setFocus();
    };
    bool idOk = false;
    const int productId = E_tm->text().trimmed().toInt(&idOk);
    // The box may hold search text typed after the choice, so the number is checked again although
    // a product name is present.
    if (E_tm->text().trimmed().isEmpty() || !idOk)
        return refuse(QStringLiteral("商品编号格式不对，请重新查找产品!"), E_tm);
    if (e_quantity->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入销售商品数量!"), e_quantity);
    const std::optional<Money> qty = parseAmount(e_quantity->text());
    if (!qty)
        return refuse(QStringLiteral("销售商品数量必须是数字,请重新输入!"), e_quantity);
    if (e_unit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!"), E_tm);
    const QString priceText = e_price->text().trimmed();
    // An empty price counts as zero and so runs into the question about gifts below, while text
    // that isn't a number is refused.
    const std::optional<Money> price = priceText.isEmpty() ? std::optional<Money>(Money()) : parseAmount(priceText);
    if (!price)
        return refuse(QStringLiteral("商品售价必须是数字,请重新输入!"), e_price);
    if (price->isZero() && MainWindow::AskDeclined(QStringLiteral("价格为零,请核对是否是不是赠品或礼品!"))) {
        focusAll(e_price);
        return;
    }
    // A negative quantity is a return and is allowed once the user confirms it.
    if (qty->isNegative() && MainWindow::AskDeclined(QStringLiteral("输入数量为负数，请确认是否属于退回商品~！!"))) {
        focusAll(e_quantity);
        return;
    }
    Session &s = session();
    // The check is made only while the system forbids negative stock and no related product is set
    // in the session.
    if (m_stockCheckAtEntry && s.gAllowNegativeStock == 0 && s.gRelatedProductId == 0) {
        // What the bill itself already takes of the product counts too: a
        // change gets its saved quantity back, the lines on the screen take
        // theirs.
        Money available = m_stock;
        const QString no = currentNumber();
        // State 2 is a change to a saved bill, whose goods are already out of m_stock. With 5 in
        // stock, 3 taken by the saved bill and that line still on the screen, 5 + 3 - 3 leaves 5:
        // one more line of 5 passes, one of 6 is refused. The saved quantity is counted for the
        // selected warehouse only, so after a switch of warehouse nothing from the old one is
        // added.
        if (editState() == 2) {
            const int warehouse = headerQuery()->fieldByName(QStringLiteral("销售仓库")).asInt();
            available += Money::fromVariant(DM()->main().scalar(
                QStringLiteral("select sum(出数量) as q from 商品流通表 where 单号=:a and 商品编号=:b and 进出仓=:c"),
                {{QStringLiteral("a"), no}, {QStringLiteral("b"), productId}, {QStringLiteral("c"), warehouse}}));
        }
        // Rows are read by index, which leaves the current row of the grid where it is. Each
        // quantity is turned into main units first: 2 of a unit with ratio 12 take 24.
        const int pi = q2->fieldIndex(QStringLiteral("商品编号")), qi = q2->fieldIndex(QStringLiteral("数量")),
                  ui = q2->fieldIndex(QStringLiteral("单位编号"));
        for (int r = 0; r < q2->recordCount(); ++r)
            if (q2->valueAt(r, pi).toInt() == productId)
                available -= Money::fromVariant(q2->valueAt(r, qi)) * unitRatio(q2->valueAt(r, ui).toInt());
        if (available < *qty) {
            billLinesInfo(QStringLiteral("本仓库存不足，禁止出库，请先检查是否进仓~!如要负数库存出仓请设置系统基本参数"));
            focusAll(e_quantity);
            return;
        }
    }
    // The question comes up only when the bill has a discount and the product's 打折 flag is set.
    if (e_dz->text() != QStringLiteral("False") && R1->currentText() != QStringLiteral("正常") &&
        MainWindow::AskDeclined(QStringLiteral("本单属于打折销售，所选商品属于折价产品,是否允许录入？!"))) {
        focusAll(e_price);
        return;
    }
    try {
        q2->append();
        q2->setValue(QStringLiteral("单号"), currentNumber());
        q2->setValue(QStringLiteral("商品编号"), productId);
        q2->setValue(QStringLiteral("数量"), qty->toVariant());
        // The entry line sells in the main unit, which is why the stock check above could compare
        // the quantity without converting it.
        q2->setValue(QStringLiteral("单位编号"), 0);
        q2->setValue(QStringLiteral("商品价格"), price->toVariant());
        q2->setValue(QStringLiteral("进价"), s.gSellLineCost.toVariant());
        q2->setValue(QStringLiteral("商品备注"), e_bz->text());
        // The piece figures come from a virtual method, so a bill screen with another layout can
        // supply its own. Here a quantity of 4 is stored as 4 pieces of size 1.
        const LinePieces pieces = linePieces(*qty);
        q2->setValue(QStringLiteral("件数量"), pieces.count.toVariant());
        q2->setValue(QStringLiteral("件单位"), pieces.unit);
        q2->setValue(QStringLiteral("件规格"), pieces.size.toVariant());
        q2->setValue(QStringLiteral("客户订单号"), lineOrderReference());
        q2->post();
    } catch (const DataSetAbort &) {
        return;
    } catch (const std::exception &e) {
        // A row that failed to post is taken out again, so no half-filled line stays in the batch;
        // the entry line keeps its values for another try.
        if (q2->isEditing())
            q2->cancel();
        billLinesInfo(errorMessage(e));
        return;
    }
    e_proname->clear();  // resets the entry line
    E_tm->setFocus();
}

QString SalesBillScreen::lineOrderReference() const { return headerText(QStringLiteral("订单编号")); }

void SalesBillScreen::b9Click()
{
    // The button works as a switch: a second click only hides the grid, without a query or a check
    // of rights.
    if (g4->isVisible()) {
        g4->setVisible(false);
        return;
    }
    if (!LoginDialog::HasRight(206) || e_proname->text().trimmed().isEmpty())
        return;
    DM()->OpenSQL(q6,
                  QStringLiteral("select m.单位编号,m.数量,m.商品价格,n.进货日期,n.进货商编号,p.单位 as 单位,s.名称 as 进货供应商 "
                                 "from 进货明细 m cross join 进货主表 n left join 商品价格 p on p.编号=m.单位编号 "
                                 "left join 供货商资料 s on s.编号=n.进货商编号 where m.商品编号=:a and n.进货单号=m.单号 "
                                 "order by n.进货日期 desc limit 30"),
                  {{QStringLiteral("a"), E_tm->text().trimmed().toInt()}});
    // Shows up to thirty purchases of the product from any supplier, latest first; without any,
    // the grid stays hidden.
    g4->setVisible(!q6->isEmpty());
}

void SalesBillScreen::SB1Click()
{
    if (!isEditing())
        return;
    ensureHeaderEditing();
    FormLookupTarget target(this);
    ShowLookup(10, target);
}

void SalesBillScreen::a2ButtonClick()
{
    if (!isEditing())
        return;
    ensureHeaderEditing();
    FormLookupTarget target(this);
    ShowLookup(3, target);
}

void SalesBillScreen::ensureHeaderEditing()
{
    // A refused save leaves the header posted (held in its batch); the
    // lookups write only into a row being edited.
    DataSet *q1 = headerQuery();
    // Does nothing when the header row is already being edited, so it can be called before each
    // lookup.
    if (isEditing() && q1->isOpen() && !q1->isEmpty() && !q1->isEditing())
        q1->edit();
}

void SalesBillScreen::SpeedButton1Click()
{
    if (!isEditing())
        return;
    if (a3->text().trimmed().isEmpty()) {
        billLinesInfo(QStringLiteral("请选择销售客户!"));
        E_tm->clear();
        a3->setFocus();
        return;
    }
    openWithModes(QStringLiteral("Tggfoundprofrm"), 1, std::nullopt);
}

void SalesBillScreen::NewProductClick() { MainWindow::ShowQuickNewProduct(AddButton, 2); }

// A double click has two meanings: on a bill at rest it opens the serial register, during editing
// it opens the product dialog for the line.
void SalesBillScreen::G_1DblClick()
{
    if (!isEditing()) {
        SerialEntryClick();
        return;
    }
    openWithModes(QStringLiteral("Tggfoundprofrm"), 31, 1);
}

void SalesBillScreen::ModifyLineClick()
{
    if (!isEditing())
        return;
    if (MainWindow::CheckEmpty(lineQuery()))
        return;
    openWithModes(QStringLiteral("Tggfoundprofrm"), 31, 0);
}

void SalesBillScreen::DeleteLineClick()
{
    DataSet *q2 = lineQuery();
    if (!isEditing())
        return;
    if (MainWindow::CheckEmpty(q2))
        return;
    // The check goes by bill number and product, not by line, so two lines with the same product
    // get the same answer. True keeps the line.
    if (DM()->CheckProductSerials(currentNumber(), q2->fieldByName(QStringLiteral("商品编号")).asInt()))
        return;
    // The row leaves the batch only; the stored line is dealt with when the bill is saved.
    q2->remove();
}

// Brings the open lines of the bill's sales order into the line batch. An order number of "-"
// counts as none. Stock isn't checked here; that is left to the save.
void SalesBillScreen::SB2Click()
{
    if (!isEditing())
        return;
    const QString order = headerText(QStringLiteral("订单编号"));
    if (order.isEmpty() || order == QStringLiteral("-"))
        return;
    DataSet *q2 = lineQuery();
    try {
        // The lines entered since the last save go; the order's open lines
        // come in as they stand.
        if (q2->isEditing())
            q2->cancel();
        q2->cancelUpdates();
        DM()->OpenSQL(q3, QStringLiteral("select * from 销售订单明细 where 完成=0 and 单号=:a order by 自动编号"),
                      {{QStringLiteral("a"), order}});
        const QString no = currentNumber();
        q2->disableControls();
        for (q3->first(); !q3->eof(); q3->next()) {
            auto f = [this](const char *name) { return q3->value(QString::fromUtf8(name)); };
            // Only what is still to be delivered comes in: 10 ordered with 4 completed gives a
            // line of 6.
            const Money rest = q3->fieldByName(QStringLiteral("数量")).asMoney() -
                               q3->fieldByName(QStringLiteral("完成数量")).asMoney();
            q2->append();
            q2->setValue(QStringLiteral("单号"), no);
            q2->setValue(QStringLiteral("数量"), rest.toVariant());
            for (const char *name : {"商品编号", "单位编号", "商品价格", "进价", "商品备注", "件数量", "件规格", "件单位"})
                q2->setValue(QString::fromUtf8(name), f(name));
            // The order screen leaves the lines' 客户订单号 empty: the
            // order's number then ties the line to its order.
            const QString ref = f("客户订单号").toString().trimmed();
            q2->setValue(QStringLiteral("客户订单号"), ref.isEmpty() ? order : ref);
            q2->post();
        }
        q2->enableControls();
    } catch (const std::exception &e) {
        q2->enableControls();
        billLinesInfo(errorMessage(e));
    }
    // Runs after a failure too, since lines posted before the error stay in the batch and count in
    // the totals.
    recomputeTotals();
}

// Serial numbers are recorded against a saved bill, so editing has to be finished first. A product
// not set up for serial tracking can still have them after the user confirms.
void SalesBillScreen::SerialEntryClick()
{
    if (isEditing()) {
        billLinesInfo(QStringLiteral("单据在新增或修改状态下不能进行商品序列号条码录入,请先保存单据~!"));
        return;
    }
    if (!LoginDialog::HasRight(19))
        return;
    DataSet *q2 = lineQuery();
    if (!q2->isOpen() || q2->isEmpty())
        return;
    if (!q2->fieldByName(QStringLiteral("条码出仓")).asBool() &&
        MainWindow::AskDeclined(q2->fieldByName(QStringLiteral("品名")).asString() +
                              QStringLiteral("未设置为条码序列号管理,是否继续录入?")))
        return;
    // The number is remembered before the register opens, so the refresh afterwards happens only
    // if the screen still shows the same bill and isn't being edited.
    const QString no = currentNumber();
    openWithModes(QStringLiteral("Txlhjlfrm"), 2, std::nullopt);
    // The serials recorded meanwhile change the line colours.
    if (!isEditing() && currentNumber() == no)
        numberChanged();
}

}  // namespace tavk
