/*
 * Supplies the parts that document screens share: a cache of the products and units behind a
 * sheet's lines, and the row of boxes in which a new line is entered. A chosen product fills the
 * boxes, Enter leads from quantity to price, and submitProductEntry checks the boxes and posts the
 * line. The cache is filled along with the lines, in one go or piece by piece, and reads single
 * entries later when a line needs one that isn't there. The rest are helpers for searching
 * documents and for opening a dialog over one.
 */
#include "core/screens/document_parts.h"

#include "platform/release_elsewhere.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/screens/document_screen.h"
#include "core/services/session.h"
#include "core/services/sql_name.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/db.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace tavk {

void focusAll(QLineEdit *e)
{
    e->setFocus();
    e->selectAll();
}

// Text of blanks only counts as empty; a zero does not.
bool isEmptyValue(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

PopupFilterCombo::PopupFilterCombo(QWidget *parent, std::function<void(int)> filter)
    : QComboBox(parent), m_filter(std::move(filter))
{
}

void PopupFilterCombo::showPopup()
{
    // The filter gets 0 before the list opens and 1 once it has closed. It must run before the
    // base call, so that the list is already narrowed when it appears.
    if (m_filter && DM())
        m_filter(0);
    QComboBox::showPopup();
}

void PopupFilterCombo::hidePopup()
{
    QComboBox::hidePopup();
    // After the choice is stored: the combo reports a click in the list
    // only once it is closed, and lifting the filter refills the list.
    QTimer::singleShot(0, this, [this] {
        // Tested again because this runs from the event loop, when the data module may be gone.
        // With the combo as context, the call is dropped if the combo itself is destroyed first.
        if (m_filter && DM())
            m_filter(1);
    });
}

// Gives the positions of the wanted columns without a name lookup per call. Each remembered
// position is used only while the field there still has the expected name; after a change of
// columns, or with another dataset, one mismatch makes all of them be looked up again.
const QVector<int> &FieldSlots::in(DataSet &ds)
{
    const QVector<FieldInfo> &fields = ds.fields();
    bool same = true;
    for (qsizetype i = 0; i < m_names.size() && same; ++i) {
        const int at = m_at[i];
        same = at >= 0 && at < fields.size() && fields[at].name == m_names[i];
    }
    if (!same)
        for (qsizetype i = 0; i < m_names.size(); ++i)
            m_at[i] = ds.fieldByName(m_names[i]).index();
    return m_at;
}

void LineProductCache::reload(const QString &lineTable, const QString &numberColumn, const QString &no)
{
    // Emptied before the early return, so an empty document number leaves nothing of the previous
    // sheet behind.
    m_products.clear();
    m_units.clear();
    // Connection1 is tested directly because main() would open a connection here.
    if (no.isEmpty() || !DM() || !DM()->Connection1)
        return;
    // Table and column names can't be bound as parameters and are joined into the SQL text, so
    // they are checked first; the document number goes in as :a.
    checkSqlName(lineTable);
    checkSqlName(numberColumn);
    try {
        if (m_unitsOnLines) {
            // A sheet of a whole warehouse has a product and a unit per line:
            // both come with one pass over the lines, each looked up by key.
            QStringList columns;
            for (const QString &c : m_columns.split(QLatin1Char(',')))
                columns << QStringLiteral("p.") + c.trimmed();
            // Fixes the layout of a row: product number at 0, its n values from 1, then unit
            // number and unit name. With n = 3 the unit is at 4 and its name at 5.
            const int n = int(columns.size());
            const DbRows r = DM()->main().select(
                QStringLiteral("select p.商品编号,") + columns.join(QLatin1Char(',')) +
                    QStringLiteral(",u.编号,u.单位 from ") + lineTable +
                    QStringLiteral(" d left join 商品资料 p on p.商品编号=d.商品编号 "
                                   "left join 商品价格 u on u.编号=d.单位编号 where d.") +
                    numberColumn + QStringLiteral("=:a"),
                {{QStringLiteral("a"), no}});
            m_products.reserve(r.size());
            m_units.reserve(r.size());
            for (const QVariantList &row : r.rows) {
                // The left joins keep a line whose product or unit doesn't exist and give nulls
                // for it; such a line adds nothing to the cache.
                if (!row[0].isNull())
                    m_products.insert(row[0].toInt(), row.mid(1, n));
                if (!row[n + 1].isNull())
                    m_units.insert(row[n + 1].toInt(), row[n + 2].toString());
            }
            return;
        }
        // Here the products come by a subselect, so one used on many lines is read once.
        read(QStringLiteral("商品编号 in (select 商品编号 from ") + lineTable + QStringLiteral(" where ") + numberColumn +
                 QStringLiteral("=:a)"),
             no);
        // The units too: a sheet of a whole warehouse has a unit per line,
        // and a select for each would cost more than the lines themselves.
        const DbRows u = DM()->main().select(QStringLiteral("select 编号,单位 from 商品价格 where 编号 in (select 单位编号 from ") +
                                                 lineTable + QStringLiteral(" where ") + numberColumn + QStringLiteral("=:a)"),
                                             {{QStringLiteral("a"), no}});
        m_units.reserve(u.size());
        for (const QVariantList &row : u.rows)
            m_units.insert(row.value(0).toInt(), row.value(1).toString());
    } catch (const std::exception &) {
        // Each product and unit is then read when a line shows it.
    }
}

void LineProductCache::drop()
{
    releaseElsewhere(m_products);
    releaseElsewhere(m_units);
}

// Returns the rows of a sheet's lines and fills the cache from the same select, so showing them
// needs no further reads. With a limit it gives one piece, continued by passing the last counter
// seen as after. Database errors go to the caller, unlike in reload.
DbRows LineProductCache::readLines(const QString &lineTable, const QString &numberColumn, const QString &counterColumn,
                                   const QString &no, int limit, const QVariant &after)
{
    // Pieces need the counter to continue from. Without a counter column the limit is ignored and
    // all lines come at once.
    const bool piece = limit > 0 && !counterColumn.isEmpty();
    // A further piece adds to what the earlier ones cached, since their lines are still shown;
    // only a first piece or a full read starts over.
    if (!piece || after.isNull())
        drop();
    checkSqlName(lineTable);
    checkSqlName(numberColumn);
    if (!counterColumn.isEmpty())
        checkSqlName(counterColumn);
    QStringList columns;
    for (const QString &c : m_columns.split(QLatin1Char(',')))
        columns << QStringLiteral("p.") + c.trimmed();
    const int n = int(columns.size());
    // A line's product and unit are one key lookup each; the lines come in
    // the order they were entered, as the line table alone gives them.
    DbParamList params{{QStringLiteral("a"), no}};
    QString lines = lineTable + QStringLiteral(" d"), where = QStringLiteral(" where d.") + numberColumn + QStringLiteral("=:a"),
            order;
    if (!counterColumn.isEmpty()) {
        // The document's number first: its index of (number, counter) then
        // gives the lines in order, where the counter's own would walk
        // every document's lines before this one's.
        order = QStringLiteral(" order by d.") + numberColumn + QStringLiteral(",d.") + counterColumn;
        if (piece && DM()->main().isPostgres()) {
            // The piece is taken from the line table alone and only its
            // lines are joined: a sheet just written is one the server's
            // statistics don't know yet, and joining every line of it
            // before the limit cost more than the piece itself. (SQLite
            // walks the index with each line's lookups as it goes; the
            // outer sort would only cost there.)
            QString pick = QStringLiteral("select * from ") + lineTable + QStringLiteral(" where ") + numberColumn +
                           QStringLiteral("=:a");
            // Continuing by counter and not by offset: after 120 with a limit of 50, the next
            // piece is the first 50 lines above 120, and lines deleted earlier don't shift it.
            if (!after.isNull()) {
                pick += QStringLiteral(" and ") + counterColumn + QStringLiteral(">:k");
                params.append({QStringLiteral("k"), after});
            }
            pick += QStringLiteral(" order by ") + numberColumn + QLatin1Char(',') + counterColumn + QStringLiteral(" limit :n");
            params.append({QStringLiteral("n"), limit});
            // The piece takes the alias d, so the select list, the joins and the order below fit
            // both forms. The document condition is already inside it; the outer order stays,
            // because a join doesn't promise to keep the inner one.
            lines = QLatin1Char('(') + pick + QStringLiteral(") d");
            where.clear();
        } else if (piece) {
            if (!after.isNull()) {
                where += QStringLiteral(" and d.") + counterColumn + QStringLiteral(">:k");
                params.append({QStringLiteral("k"), after});
            }
            order += QStringLiteral(" limit :n");
            params.append({QStringLiteral("n"), limit});
        }
    }
    DbRows r = DM()->main().select(
        QStringLiteral("select d.*,p.商品编号,") + columns.join(QLatin1Char(',')) + QStringLiteral(",u.编号,u.单位 from ") +
            lines +
            QStringLiteral(" left join 商品资料 p on p.商品编号=d.商品编号 "
                           "left join 商品价格 u on u.编号=d.单位编号") +
            where + order,
        params);
    // Behind the line's own columns come the product number, n product values, the unit number and
    // its name, n + 3 in all. Of 15 columns with n = 4, 8 are the line's: the product is at 8, its
    // values at 9 to 12, the unit at 13 and its name at 14.
    const int lineColumns = int(r.columns.size()) - n - 3;
    m_products.reserve(r.size());
    m_units.reserve(r.size());
    for (QVariantList &row : r.rows) {
        const QVariant &product = row[lineColumns];
        if (!product.isNull()) {
            QVariantList values;
            values.reserve(n);
            // The values can be moved out because this part of the row is cut off below.
            for (int i = 1; i <= n; ++i)
                values.append(std::move(row[lineColumns + i]));
            m_products.insert(product.toInt(), std::move(values));
        }
        const QVariant &unit = row[lineColumns + n + 1];
        if (!unit.isNull())
            m_units.insert(unit.toInt(), row[lineColumns + n + 2].toString());
        row.resize(lineColumns);
    }
    // The headings and types are cut to the same width as the rows, so the caller gets just the
    // line table's columns.
    r.columns.resize(lineColumns);
    r.types.resize(lineColumns);
    return r;
}

// Adds the products matching the condition, which is the code's own SQL and has to use :a for the
// value. The first column is the key; the rest are kept in the order of m_columns, the same layout
// the joined reads store.
void LineProductCache::read(const QString &condition, const QVariant &value)
{
    const DbRows r = DM()->main().select(
        QStringLiteral("select 商品编号,") + m_columns + QStringLiteral(" from 商品资料 where ") + condition,
        {{QStringLiteral("a"), value}});
    for (int i = 0; i < r.size(); ++i)
        m_products.insert(r.rows[i].value(0).toInt(), r.rows[i].mid(1));
}

// Answers from the cache and reads a product by key only when it isn't there. An empty list stands
// for a product that wasn't found or couldn't be read, so callers must check the size. The
// reference points into the cache and holds only until that changes.
const QVariantList &LineProductCache::product(int id)
{
    auto it = m_products.find(id);
    if (it == m_products.end()) {
        try {
            read(QStringLiteral("商品编号=:a"), id);
        } catch (const std::exception &) {
        }
        it = m_products.find(id);
        // Missing products are read once too.
        if (it == m_products.end())
            it = m_products.insert(id, QVariantList());
    }
    return *it;
}

// Works like product(): a unit that can't be found is kept as an empty name, so painting its line
// again costs no new query.
QString LineProductCache::unitName(int unitId)
{
    auto it = m_units.find(unitId);
    if (it == m_units.end()) {
        QString name;
        try {
            name = DM()->main()
                       .scalar(QStringLiteral("select 单位 from 商品价格 where 编号=:a"), {{QStringLiteral("a"), unitId}})
                       .toString();
        } catch (const std::exception &) {
        }
        it = m_units.insert(unitId, name);
    }
    return *it;
}

// Fills the price and unit boxes for a product and returns the number of its default unit. Without
// a default unit it returns 0 and empties the box, which submitProductEntry later refuses. The
// price column becomes part of the SQL text, so it has to be a name from the code.
int fillEntryPriceAndUnit(Db &db, const ProductEntry &entry, int product, const char *priceColumn, int decimals)
{
    const DbParamList byProduct{{QStringLiteral("a"), product}};
    const QVariant price = db.scalar(
        QStringLiteral("select %1 from 商品资料 where 商品编号=:a").arg(QString::fromUtf8(priceColumn)), byProduct);
    entry.price->setText(Money::fromVariant(price).toString(decimals));
    const DbRows unit =
        db.select(QStringLiteral("select 编号,单位 from 商品价格 where 商品编号=:a and 默认单位=1"), byProduct);
    entry.unit->setText(unit.isEmpty() ? QString() : unit.value(0, QStringLiteral("单位")).toString());
    return unit.isEmpty() ? 0 : unit.value(0, QStringLiteral("编号")).toInt();
}

Money linesQuantityTimesPrice(DataSet *l)
{
    Money sum;
    if (l->isOpen()) {
        // The positions are looked up once, not per row. A closed set or one lacking either column
        // gives zero; lines of 2 at 3.50 and 1 at 4 give 11.
        const int qi = l->fieldIndex(QStringLiteral("数量")), pi = l->fieldIndex(QStringLiteral("商品价格"));
        if (qi >= 0 && pi >= 0)
            for (int r = 0; r < l->recordCount(); ++r)
                sum += Money::fromVariant(l->valueAt(r, qi)) * Money::fromVariant(l->valueAt(r, pi));
    }
    return sum;
}

void insertAfterProductBox(DocumentScreen &screen, std::initializer_list<QWidget *> widgets)
{
    // Counting up from the box's position keeps the widgets in the order given. If the box isn't
    // in the layout, indexOf gives -1 and they go to the front.
    int at = screen.entryLayout->indexOf(screen.E_tm) + 1;
    for (QWidget *w : widgets)
        screen.entryLayout->insertWidget(at++, w);
}

void clearProductEntry(DocumentScreen &screen, const ProductEntry &entry)
{
    {
        // Blocked so that emptying the box doesn't run the nameChanged handler, which would treat
        // it as typing.
        const QSignalBlocker block(entry.name);
        entry.name->clear();
    }
    screen.E_tm->clear();
    entry.type->clear();
    entry.origin->clear();
    entry.unit->clear();
    entry.quantity->setText(QStringLiteral("1"));
    entry.price->setText(QStringLiteral("0"));
    screen.g3->setVisible(false);
}

void showChosenProduct(DocumentScreen &screen, const ProductEntry &entry, DataSet &hit, bool withUnit)
{
    screen.E_tm->setText(hit.value(QStringLiteral("商品编号")).toString());
    entry.type->setText(hit.value(QStringLiteral("类别")).toString());
    entry.origin->setText(hit.value(QStringLiteral("产地")).toString());
    if (withUnit)
        entry.unit->setText(hit.value(QStringLiteral("单位")).toString());
    {
        // Emptied silently, then set with signals on: QLineEdit reports only a real change, so
        // without this, choosing the same product again would not run nameChanged. The name comes
        // after the product number, so the handler already finds the new number in its box.
        const QSignalBlocker block(entry.name);
        entry.name->clear();
    }
    entry.name->setText(hit.value(QStringLiteral("品名")).toString());
    screen.g3->setVisible(false);
    focusAll(entry.quantity);  // typing replaces the default 1
}

// Handles the keys between the product box and the list of hits, called with what the event filter
// saw. True means the key is used up; false leaves it to the widget.
bool productEntryKey(DocumentScreen &screen, QObject *watched, int key, const std::function<void(DataSet &)> &choose)
{
    DataModule *dm = DM();
    // The tests run from left to right, so the query is touched only once it is known to exist and
    // be open.
    const bool hits = screen.g3->isVisible() && dm && dm->Q_foundpro && dm->Q_foundpro->isOpen() &&
                      !dm->Q_foundpro->isEmpty();
    if (watched == screen.E_tm) {
        if (key == Qt::Key_Down && hits) {
            screen.g3->view()->setFocus();
            return true;
        }
        // In "互联网" mode Enter is not taken here and goes on to the box's normal handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hits && session().gRunMode != QStringLiteral("互联网")) {
            choose(*dm->Q_foundpro);
            return true;
        }
    } else if (watched == screen.g3->view() && key == Qt::Key_Left) {
        screen.E_tm->setFocus();
        return true;
    }
    return false;
}

void wireProductEntry(DocumentScreen &screen, const ProductEntry &entry, const std::function<void()> &nameChanged,
                      const std::function<void()> &submit)
{
    QObject::connect(entry.name, &QLineEdit::textChanged, &screen, nameChanged);
    // The lambda gets its own copy of the pointer, because the entry is only a reference and may
    // be gone when the key is pressed.
    QLineEdit *price = entry.price;
    QObject::connect(entry.quantity, &QLineEdit::returnPressed, &screen, [price] { focusAll(price); });
    QObject::connect(entry.price, &QLineEdit::returnPressed, &screen, submit);
    // The screen itself is the filter for both widgets, the two that productEntryKey tells apart.
    screen.E_tm->installEventFilter(&screen);
    screen.g3->view()->installEventFilter(&screen);
}

// Finds documents by part of their number or of the partner's name. The two conditions share one
// pair of parentheses, so the shop filter added behind them limits both; without them it would
// apply to the second only.
void searchDocuments(DocumentScreen &screen, const QString &headerTable, const QString &numberColumn,
                     const QString &partnerColumn, const QString &partnerTable, bool shopFilter)
{
    // The names are the screens' own, never typed text.
    MainWindow::SearchDocuments(screen.AddButton, screen.SearchBox, screen.headerQuery(),
                              QStringLiteral("select * from ") + headerTable + QStringLiteral(" where (") + numberColumn +
                                  QStringLiteral(" like :a escape '!' or ") + partnerColumn +
                                  QStringLiteral(" in (select 编号 from ") + partnerTable +
                                  QStringLiteral(" where 名称 like :a escape '!'))") +
                                  (shopFilter ? session().gShopAndFilter : QString()) + QStringLiteral(" order by 流水号"),
                              {{QStringLiteral("a"), containsPattern(screen.SearchBox->text().trimmed())}});
    screen.numberChanged();
}

void openWithModes(const QString &screen, int formMode, std::optional<int> openByNo, const QString &caption)
{
    Session &s = session();
    // Saved because the dialog uses the same session values as the document beneath it, which
    // would otherwise go on in the dialog's mode.
    const int oldMode = s.gFormMode, oldOpenByNo = s.gOpenByNo;
    ScreenOpening opening;
    opening.setBefore = [formMode, openByNo] {
        // Without an openByNo the session's value is left as it is, not set to zero.
        session().gFormMode = formMode;
        if (openByNo)
            session().gOpenByNo = *openByNo;
    };
    opening.how = ScreenHow::Modal;  // a dialog over the document
    opening.caption = caption;
    openScreen(screen, opening);
    // Modal: back here it is done with the shared values.
    s.gFormMode = oldMode;
    s.gOpenByNo = oldOpenByNo;
}

// Checks the boxes from quantity to price and posts them as a new line. True means the line was
// posted; after a refused box, the focus goes where the user has to correct it.
bool submitProductEntry(DocumentScreen &screen, const ProductEntry &entry, int unitId, const QString &priceRefusal,
                        const std::function<void(const QString &)> &say, const std::function<void(DataSet &)> &setExtra)
{
    DataSet *l = screen.lineQuery();
    if (entry.name->text().isEmpty())
        screen.E_tm->setFocus();
    const std::optional<Money> qty = Money::parse(entry.quantity->text());
    // Text that isn't a number and zero are refused; a negative quantity passes.
    if (!qty || qty->isZero()) {
        say(QStringLiteral("请输入进货商品数量!"));
        focusAll(entry.quantity);
        return false;
    }
    if (entry.unit->text().isEmpty()) {
        say(QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!"));
        screen.E_tm->setFocus();
        return false;
    }
    const std::optional<Money> price = Money::parse(entry.price->text());
    // The price only has to be a number, so the 0 that clearProductEntry puts there is accepted.
    if (!price) {
        say(priceRefusal);
        focusAll(entry.price);
        return false;
    }
    try {
        l->append();
        l->setValue(QStringLiteral("单号"), screen.currentNumber());
        l->setValue(QStringLiteral("商品编号"), screen.E_tm->text().trimmed().toInt());
        l->setValue(QStringLiteral("数量"), qty->toVariant());
        l->setValue(QStringLiteral("单位编号"), unitId);
        l->setValue(QStringLiteral("商品价格"), price->toVariant());
        // The screen's own fields are set before the post, so they are written together with the
        // line.
        if (setExtra)
            setExtra(*l);
        l->post();
    } catch (const DataSetAbort &) {
        return false;
    } catch (const std::exception &e) {
        // Drops the half-filled row, so the next attempt doesn't start with it still open.
        if (l->isEditing())
            l->cancel();
        say(errorMessage(e));
        return false;
    }
    // Signals are on here, so nameChanged runs and the screen can react to the emptied name before
    // the next product is entered.
    entry.name->clear();
    screen.E_tm->setFocus();
    return true;
}

}  // namespace tavk
