// Small pieces the purchase and sales document screens build alike (their
// boxes and header grid come from the form kit): the product entry line (clear it, fill it from a hit, its keys, submit it).
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"
#include "platform/money.h"

#include <QColor>
#include <QHash>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QObject;
class QWidget;

namespace tavk {

class DataSet;
class Db;
class DocumentScreen;

// A box the user is sent back to: what is typed next replaces its text.
void focusAll(QLineEdit *e);

bool isEmptyValue(const QVariant &v);

// A drop-down whose list is filtered only while it is open: the list then
// offers only usable rows, while the name of any stored key still shows.
// The filter gets 0 on opening and 1 on closing (the data module's toggles).
class PopupFilterCombo : public QComboBox {
public:
    PopupFilterCombo(QWidget *parent, std::function<void(int)> filter);
    void showPopup() override;
    void hidePopup() override;

private:
    std::function<void(int)> m_filter;
};


// Sum of 数量 × 商品价格 over the lines.
Money linesQuantityTimesPrice(DataSet *lines);

// The boxes of a purchase document's product entry line (besides E_tm).
struct ProductEntry {
    QLineEdit *name;
    QLineEdit *type;
    QLineEdit *origin;
    QLineEdit *quantity;
    QLineEdit *unit;
    QLineEdit *price;
};

// Puts the widgets, in order, right after the product box E_tm in the
// entry panel (the base laid out E_tm and a stretch).
void insertAfterProductBox(DocumentScreen &screen, std::initializer_list<QWidget *> widgets);

// Fills the entry line's price from the product's priceColumn (a column
// of 商品资料, shown with the decimals given) and its unit from the
// product's main unit; returns the main unit's row (0: it has none).
int fillEntryPriceAndUnit(Db &db, const ProductEntry &entry, int product, const char *priceColumn, int decimals);

// What a document's lines show of their products (the columns given, of
// 商品资料) and of their units, read once per document: the products and
// the units of the saved lines in one select each, one added later on its own.
class LineProductCache {
public:
    // unitsOnLines: the line table names each line's unit row (单位编号),
    // so products and units are read with the lines in one select.
    explicit LineProductCache(const char *columns, bool unitsOnLines = false)
        : m_columns(QString::fromUtf8(columns)), m_unitsOnLines(unitsOnLines)
    {
    }
    // Forgets what was read and reads the products the lines of the number
    // carry (lineTable / numberColumn: the document's line table).
    void reload(const QString &lineTable, const QString &numberColumn, const QString &no);
    // The same, reading the lines themselves in that one select (units on
    // lines only): returns the lines' own columns ("select *" of the line
    // table), in counterColumn's order when one is given. Throws what the
    // select throws, the cache then empty.
    // With a counterColumn, limit > 0 reads only that many lines, those
    // after the line whose counter is `after` when it is given; the cache
    // keeps what the earlier pieces brought.
    DbRows readLines(const QString &lineTable, const QString &numberColumn, const QString &counterColumn,
                     const QString &no, int limit = 0, const QVariant &after = QVariant());
    // The product's values in the order of the columns (empty when missing).
    const QVariantList &product(int id);
    QString unitName(int unitId);
    // Forgets everything read, a large cache freed by a pool thread.
    void drop();

private:
    void read(const QString &condition, const QVariant &value);

    QString m_columns;
    bool m_unitsOnLines = false;
    QHash<int, QVariantList> m_products;
    QHash<int, QString> m_units;
};

// The positions of named fields of a dataset, for a handler that reads and
// writes them on every row (calcFields of a sheet of 100,000 lines): found
// by name once, and again only when the fields changed (each use compares
// the names at the positions instead of searching them).
class FieldSlots {
public:
    explicit FieldSlots(const QStringList &names) : m_names(names), m_at(names.size(), -1) {}
    // The positions in ds, in the order of the names; a name ds lacks
    // throws as DataSet::fieldByName does.
    const QVector<int> &in(DataSet &ds);

private:
    QStringList m_names;
    QVector<int> m_at;
};

// Empties the entry line: quantity 1, price 0, the hits hidden.
void clearProductEntry(DocumentScreen &screen, const ProductEntry &entry);
// Fills the entry line from a product hit (the unit too when asked), the
// name last since its change reads the price and main unit; then the
// quantity is next.
void showChosenProduct(DocumentScreen &screen, const ProductEntry &entry, DataSet &hit, bool withUnit);
// Keys of the product box and its hits: down into the hits, Enter takes the
// current hit (not over the internet), left goes back. True when handled.
bool productEntryKey(DocumentScreen &screen, QObject *watched, int key, const std::function<void(DataSet &)> &choose);

// The entry line's own wiring: a typed name fills the rest, Enter in the
// quantity goes on to the price, Enter in the price submits; the product box
// and its hits send their keys to the screen's event filter.
void wireProductEntry(DocumentScreen &screen, const ProductEntry &entry, const std::function<void()> &nameChanged,
                      const std::function<void()> &submit);

// The search of a document list: the documents whose number or partner's
// name (supplier or customer, 名称 in partnerTable) holds the search box's
// text, of this shop unless shopFilter is off, the latest last.
void searchDocuments(DocumentScreen &screen, const QString &headerTable, const QString &numberColumn,
                     const QString &partnerColumn, const QString &partnerTable, bool shopFilter = true);

// Opens a shared dialog of the product side (the picker, the serial
// register) modally with gFormMode, and gOpenByNo when given, set before;
// both are put back afterwards. The caption names it where it is missing.
void openWithModes(const QString &screen, int formMode, std::optional<int> openByNo, const QString &caption = {});

// Checks the entry line and appends it to the lines (setExtra adds the
// document's own columns); false, after saying why, when refused.
bool submitProductEntry(DocumentScreen &screen, const ProductEntry &entry, int unitId, const QString &priceRefusal,
                        const std::function<void(const QString &)> &say,
                        const std::function<void(DataSet &)> &setExtra = {});

}  // namespace tavk
