// What the warehouse's own documents share (losses and overages,
// transfers, warehousing receipts, splits): the product entry line with
// the document's own refusals, the lines' product columns and amounts, the
// total, the header lookups of warehouses, departments and employees, the
// serial-number colouring, and the stock: each save posts the document's
// movements through the stock-posting service inside the save's one
// transaction, refusing to take out more than a warehouse holds while
// negative stock is not allowed.
#pragma once

#include "core/screens/document_screen.h"
#include "core/screens/document_parts.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"

#include <functional>
#include <optional>

#include <QHash>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace tavk {

class DataSource;

// How many lines a document shows at once while it is browsed, and how
// many more the first time its grid is scrolled to their end (each later
// piece twice the last, up to four times that; tests make them small). A
// stock-taking sheet of a whole warehouse is 100,000 lines.
struct BrowsingLinePieces {
    int first = 1000;
    int more = 5000;
};
BrowsingLinePieces &browsingLinePieces();

// The texts and rules of a document's entry line.
struct StockEntryRules {
    QString quantityRefusal;          // quantity 0 or not a number
    QString noUnitRefusal = QStringLiteral("请重新选择产品或更新商品资料-没有商品主单位!");
    QString duplicateRefusal;         // a second line of one product and unit; empty: allowed
    QString priceCaption = QStringLiteral("商品价格");
    QString priceField = QStringLiteral("商品价格");  // the line column the entry's price goes to
    bool zeroQuantityAllowed = false;                 // a count of nothing is a count
    int quickNewProductCode = 0;      // the quick new-product dialog's caller code
    // Serial numbers: the right, the register's mode for this document (0:
    // no serials) and the serial column that names the document.
    int serialRight = 0;
    QString serialColumn = QStringLiteral("采购单号");
    // The entry's unit may be any of the product's units (a button beside
    // the unit box lists them); otherwise only its default unit.
    bool unitChoice = false;
};

class StockDocumentScreen : public DocumentScreen {
    Q_OBJECT
public:
    StockDocumentScreen(const DocumentSpec &spec, const StockEntryRules &rules, QWidget *parent = nullptr);
    ~StockDocumentScreen() override;

    QLineEdit *e_proname = nullptr, *e_type = nullptr, *e_cd = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr;
    QPushButton *Bpos = nullptr;
    QPushButton *E_tmButton = nullptr;  // quick new product
    QPushButton *b0 = nullptr;          // 退出
    QLineEdit *m1 = nullptr;            // the lines' total
    QPushButton *b_unit = nullptr;      // the product's units (unitChoice)

    // Takes one of the entry product's units (its 商品价格 row): the unit
    // box shows it, the line gets it, and the price box proposes the
    // product's 平均价 × the unit's 比例 (0 for a 比例 of 0). False, changing
    // nothing, for a row that is not one of the product's units.
    bool chooseEntryUnit(int unitRowId);

    int entryUnitId() const { return m_entryUnitId; }
    Money linesTotal() const { return m_total; }

    void BposClick();
    void removeLineClick();
    void E_tmButtonClick();
    // "产品序列号录入": the serial register for the current line.
    void serialClick();
    // A line whose serial-tracked product has another number of serials
    // recorded under this document than its quantity.
    bool lineSerialsIncomplete(int row) const;

protected:
    // The document's stock movements, built from the header and the lines
    // (inside the saving transaction; quantities in main units).
    virtual QVector<StockMovement> movements(Db &main, const QString &no) = 0;
    // A line's quantity in the product's main unit (数量 × its unit's 比例).
    Money lineMainQuantity(Db &main, int row);
    // The serial register's mode for the current document (0: none).
    virtual int serialMode() const { return 0; }
    // The serial register's column that names this document.
    virtual QString serialColumn() const { return m_rules.serialColumn; }
    // The document's own columns of a new line (after the common ones).
    virtual void fillNewLine(DataSet &line) { Q_UNUSED(line); }
    // What the entry line must hold before a submit besides the common
    // checks; show the refusal and return false.
    virtual bool entryAcceptable() { return true; }
    // The entry's quantity (the warehousing receipt computes it).
    virtual QString entryQuantityText() const;
    // The entry line was emptied (the document's own boxes too).
    virtual void entryCleared() {}
    // A submitted product that the document takes into a line it has
    // already (true: handled, nothing appended).
    virtual bool mergeIntoLine(int product, int unit, const Money &quantity)
    {
        Q_UNUSED(product);
        Q_UNUSED(unit);
        Q_UNUSED(quantity);
        return false;
    }
    // The total the header shows (default: 数量 × 商品价格 of the lines).
    virtual Money computeLinesTotal(DataSet *lines);
    // The line columns computeLinesTotal reads.
    virtual QStringList totalsColumns() const { return {QStringLiteral("数量"), QStringLiteral("商品价格")}; }
    // A document of very many lines (a whole warehouse's stock-taking
    // sheet) is browsed a piece of lines at a time (browsingLinePieces);
    // its grid's footer then shows the count of all lines, the sum of
    // their 数量 and computeLinesTotal's sum under the column named here.
    virtual bool linesInPieces() const { return false; }
    virtual QString linesTotalColumn() const { return QStringLiteral("小计"); }
    // The main window's second and third status panes for the lines (their
    // count and the sum of 数量); empty: the document leaves them alone.
    virtual QPair<QString, QString> statusPanes(int lines, const Money &quantity) const
    {
        Q_UNUSED(lines);
        Q_UNUSED(quantity);
        return {};
    }
    // The search box offers the warehouse names.
    bool m_searchListsWarehouses = true;

    void writeSideRecords(Db &main, const QString &no) override;
    Money auditAmount() const override { return m_total; }
    void productChosen(DataSet &hit) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    void openBrowsingLines(DataSet &lines, const QString &no) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    // Lines of quantity 0 or below (a grid edit) refused at the save.
    bool linesHaveQuantities();
    // The header boxes.
    QComboBox *lookupCombo(const char *name, const QString &field, DataSet *lookup, const QString &key,
                           const QString &display, std::function<void(int)> filter);
    QLineEdit *boundLine(const char *name, const QString &field, bool readOnly = false);
    QDateEdit *boundDate(const char *name, const QString &field);
    // "查询": the documents whose number or warehouse's name (of the
    // column searchWarehouseColumn) holds the search box's text.
    void SearchButtonClick() override;
    virtual QString searchWarehouseColumn() const = 0;
    // Puts a button of the document's own on the tool bar (before the
    // search box, or at its end).
    void addBarButton(QWidget *button, bool beforeSearch);
    void say(const QString &text) const;
    void recomputeTotals();
    // Shows the document its writer just wrote (a generated sheet) with
    // the totals of its lines as written, instead of reading every line
    // again for them.
    void showWrittenDocument(const QString &no, const Money &total, const Money &quantity, int lines);
    // Lets go of the lines shown (and their products) before a write that
    // will replace them on the screen: a pool thread frees a large
    // document's rows while the write runs, instead of the next document's
    // showing waiting for it, or competing with it for the memory.
    void dropShownLines();
    // The header's total from the lines, then, for a document being
    // modified, the day of the change and who made it (the operator's id or
    // name, as the table keeps it; no date where the table has no 输入日期).
    enum class Who { Id, Name };
    void finishTotals(DataSet &h, const QString &totalField, const QString &whoField, Who who,
                      bool stampDate = true);
    // The name of the operator whose id the header's 操作员 holds.
    QString headerOperatorName() const;
    void clearEntry();
    ProductEntry entry() const;
    // Adds the entry panel's own boxes after the common ones.
    void insertEntryWidgets(std::initializer_list<QWidget *> widgets);
    // The lines' grid columns; only the fields named editable take typing.
    void setLineColumns(QVector<GridColumn> columns, const QStringList &editable);

    DataSource *m_headerSource = nullptr;
    StockEntryRules m_rules;

private:
    void onProductName();
    void showUnitMenu();
    void loadSerialCounts();

    // Reads the totals of a document whose lines are read in pieces from
    // its line table alone, once as it is shown.
    void readBrowsedTotals(const QString &no, const QStringList &lineColumns);
    // The grid's footer shows m_browsedTotals.
    void showBrowsedTotals();

    int m_entryUnitId = 0;
    bool m_firstShow = true;
    Money m_total;
    // The totals of a browsed document's lines while not all are read.
    struct BrowsedTotals {
        QString no;
        Money total;
        Money quantity;
        int lines = 0;
    };
    std::optional<BrowsedTotals> m_browsedTotals;
    std::optional<BrowsedTotals> m_writtenTotals;
    LineProductCache m_lineProducts{"品名,类别,条形码,条码库存", true};
    QHash<int, Money> m_serialCounts;
    QHash<int, Money> m_ratios;  // unit row → 比例, per save
};

}  // namespace tavk
