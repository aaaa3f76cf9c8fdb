/*
 * Runs the shared part of a stock document's window: the header boxes, the product entry row, the
 * line grid and their totals. A product picked in the entry row fills its boxes, BposClick checks
 * them and adds a line, and the line dataset's signals then bring the totals up to date. On a
 * save, finishTotals puts the total into the header and writeSideRecords turns the lines into
 * stock movements. Browsing takes another path: openBrowsingLines reads long documents in pieces,
 * with totals of the whole document standing in until all lines are there. The entry's unit, the
 * product cache and those whole totals are shared by these paths and must be reset when the
 * document changes.
 */
#include "core/screens/stock_document_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace tavk {

// Builds the window in dependency order: the header source before any box is bound to it, the
// entry boxes before clearEntry empties them at the end. The rules decide which optional parts
// exist, such as the unit button and the serial colouring.
StockDocumentScreen::StockDocumentScreen(const DocumentSpec &spec, const StockEntryRules &rules, QWidget *parent)
    : DocumentScreen(spec, parent), m_rules(rules)
{
    SearchButton->setText(QStringLiteral("查询"));

    // One try covers all three lookups, so a failure in the first also skips the others, and the
    // window still opens.
    DataModule *dm = DM();
    try {
        if (dm) {
            for (DataSet *l : {dm->Q_Warehouse, dm->Q_Employee, dm->Q_Department})
                dm->EnsureOpen(l);
        }
    } catch (const std::exception &) {
        // Shown empty; the save's checks still stop a document without them.
    }
    // lookupCombo, boundLine and boundDate bind to this source, so it has to exist before a
    // document adds its own header boxes.
    m_headerSource = new DataSource(headerQuery(), this);
    // Typing starts nothing by itself: the header is edited between New or
    // Modify and the save.
    m_headerSource->setAutoEdit(false);

    // Holds the formatted total; recomputeTotals overwrites it after each line change, so it takes
    // no typing.
    m1 = named<QLineEdit>(headerArea, "m1");
    m1->setReadOnly(true);
    b0 = named<QPushButton>(this, "b0", QStringLiteral("退出"));
    connect(b0, &QPushButton::clicked, this, [this] { close(); });
    addBarButton(b0, false);

    QWidget *p = entryPanel;
    E_tm->setPlaceholderText(QStringLiteral("商品编号、助记码或条形码"));
    E_tmButton = named<QPushButton>(p, "E_tmButton", QStringLiteral("新"));
    E_tmButton->setMaximumWidth(28);
    E_tmButton->setToolTip(QStringLiteral("新增商品资料"));
    e_proname = named<QLineEdit>(p, "e_proname");
    e_type = named<QLineEdit>(p, "e_type");
    e_cd = named<QLineEdit>(p, "e_cd");
    e_quantity = named<QLineEdit>(p, "e_quantity");
    e_unit = named<QLineEdit>(p, "e_unit");
    e_price = named<QLineEdit>(p, "e_price");
    // These four are filled from the chosen product. Quantity and price stay open to typing and
    // are checked in BposClick.
    for (QLineEdit *e : {e_proname, e_type, e_cd, e_unit})
        e->setReadOnly(true);
    e_proname->setMinimumWidth(140);
    e_unit->setMaximumWidth(60);
    e_quantity->setMaximumWidth(90);
    e_price->setMaximumWidth(100);
    Bpos = named<QPushButton>(p, "Bpos", QStringLiteral("提交"));
    insertAfterProductBox(*this, {E_tmButton, new QLabel(QStringLiteral("商品名称[规格]"), p), e_proname,
                                  new QLabel(QStringLiteral("所属种类名称"), p), e_type,
                                  new QLabel(QStringLiteral("产地"), p), e_cd});
    entryLayout->addWidget(new QLabel(QStringLiteral("数量"), p));
    entryLayout->addWidget(e_quantity);
    entryLayout->addWidget(new QLabel(QStringLiteral("单位"), p));
    entryLayout->addWidget(e_unit);
    // showUnitMenu places its menu under b_unit, so it may only be reached where this button was
    // made.
    if (rules.unitChoice) {
        b_unit = named<QPushButton>(p, "b_unit", QStringLiteral("▾"));
        b_unit->setMaximumWidth(24);
        b_unit->setToolTip(QStringLiteral("选择商品单位"));
        entryLayout->addWidget(b_unit);
        connect(b_unit, &QPushButton::clicked, this, [this] { showUnitMenu(); });
    }
    entryLayout->addWidget(new QLabel(rules.priceCaption, p));
    entryLayout->addWidget(e_price);
    entryLayout->addWidget(Bpos);
    entryLayout->addStretch();

    g3->setColumns({GridColumn::text(QStringLiteral("商品编号"), QStringLiteral("商品编号"), 70),
                    GridColumn::text(QStringLiteral("品名"), QStringLiteral("品名"), 200),
                    GridColumn::text(QStringLiteral("类别"), QStringLiteral("类别"), 100),
                    GridColumn::number(QStringLiteral("平均价"), QStringLiteral("成本价"), QStringLiteral("0.00##")),
                    GridColumn::text(QStringLiteral("条形码"), QStringLiteral("条形码"), 120)});

    // The signal gives its point in viewport coordinates, hence the mapping through the viewport;
    // mapping through the view itself would shift the menu by the headers.
    lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("删行-删除本商品"), this, [this] { removeLineClick(); });
    connect(lineGrid->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pt) { menu->popup(lineGrid->view()->viewport()->mapToGlobal(pt)); });
    // A serialRight of zero switches serials off for the document: no coloured lines and no double
    // click into the serial entry.
    if (rules.serialRight != 0) {
        lineGrid->setRowColours([this](int row, int) {
            // Dark red marks a line whose recorded serials do not match its quantity; an invalid
            // QColor sets no colour of its own.
            return RowColours{lineSerialsIncomplete(row) ? QColor(0x80, 0, 0) : QColor(), {}};
        });
        connect(lineGrid->view(), &QAbstractItemView::doubleClicked, this, [this] { serialClick(); });
    }

    DataSet *l = lineQuery();
    // The handler below addresses these fields by position, f[0] for the quantity up to f[10] for
    // the unit number. A new name belongs at the end, or each index after it has to be renumbered.
    FieldSlots slots({QStringLiteral("数量"), m_rules.priceField, QStringLiteral("小计"), QStringLiteral("商品编号"),
                      QStringLiteral("商品名称"), QStringLiteral("品名"), QStringLiteral("商品类别"), QStringLiteral("条形码"),
                      QStringLiteral("条码库存"), QStringLiteral("单位"), QStringLiteral("单位编号")});
    // Fills the calculated fields of one row: quantity 3 at price 2.50 gives a subtotal of 7.50.
    // The product list holds name, category, barcode and serial flag in that order; value()
    // returns an empty variant for a missing entry, so an unknown product shows blank texts and a
    // flag of 0.
    connect(l, &DataSet::calcFields, this, [this, l, slots]() mutable {
        const QVector<int> &f = slots.in(*l);
        const Money qty = Money::fromVariant(l->field(f[0]).value());
        const Money price = Money::fromVariant(l->field(f[1]).value());
        l->field(f[2]).setValue((qty * price).toVariant());
        const QVariantList &info = m_lineProducts.product(l->field(f[3]).value().toInt());
        l->field(f[4]).setValue(info.value(0));
        l->field(f[5]).setValue(info.value(0));
        l->field(f[6]).setValue(info.value(1));
        l->field(f[7]).setValue(info.value(2));
        l->field(f[8]).setValue(info.value(3).toInt());
        l->field(f[9]).setValue(m_lineProducts.unitName(l->field(f[10]).value().toInt()));
    });
    // Posting, deleting and a reset each change what the lines add up to, so all three lead to the
    // same recalculation.
    for (auto sig : {&DataSet::afterPost, &DataSet::afterDelete, &DataSet::reset})
        connect(l, sig, this, [this] { recomputeTotals(); });
    readOnWhenScrolled(lineGrid->view(), l);
    // An open announces the new rows by reset, just before afterOpen; only
    // with the controls held is that reset still to come.
    connect(l, &DataSet::afterOpen, this, [this, l] {
        if (l->controlsDisabled())
            recomputeTotals();
    });

    connect(E_tmButton, &QPushButton::clicked, this, [this] { E_tmButtonClick(); });
    connect(Bpos, &QPushButton::clicked, this, [this] { BposClick(); });
    // The first callback reacts to the product name, by filling or clearing price and unit; the
    // second submits the entry just as the Bpos button does.
    wireProductEntry(*this, entry(), [this] { onProductName(); }, [this] { BposClick(); });
    clearEntry();
}

StockDocumentScreen::~StockDocumentScreen()
{
    // The header dataset goes before the boxes: nothing may call back into
    // a half-destroyed screen.
    if (m_headerSource)
        m_headerSource->disconnect();
    // Only connections from the datasets to this screen are cut; others listening to the same
    // datasets keep theirs.
    disconnect(lineQuery(), nullptr, this, nullptr);
    disconnect(headerQuery(), nullptr, this, nullptr);
}

// The loading is done once, on the first show. Hiding and showing the window again keeps the
// document and the search text the user left there.
void StockDocumentScreen::showEvent(QShowEvent *e)
{
    DocumentScreen::showEvent(e);
    if (!m_firstShow)
        return;
    // Cleared before the loading starts, so a show event arriving in the middle of it does not
    // load a second time.
    m_firstShow = false;
    const Session &s = session();
    // Over the internet the list stays empty until a search.
    if (s.gRunMode == QStringLiteral("互联网") && s.gOpenByNo != 10)
        showDocument(QString());
    // This month's numbers are one click away; undated numbers (two-letter
    // prefixes) never hold a month, so their box starts empty.
    if (spec().prefix.size() < 2)
        SearchBox->setText(s.gToday.toString(QStringLiteral("yyyyMM")));
    // SearchButtonClick matches warehouse names as well as document numbers, so the names are
    // offered while typing. A failed read costs only the completion.
    if (m_searchListsWarehouses && s.gRunMode != QStringLiteral("互联网") && DM()) {
        try {
            QStringList names;
            const DbRows r = DM()->main().select(QStringLiteral("select 仓库名字 from 仓库资料 order by shopid,仓库编号"));
            for (int i = 0; i < r.size(); ++i)
                names << r.value(i, QStringLiteral("仓库名字")).toString();
            SearchBox->setCompleter(new QCompleter(names, SearchBox));
        } catch (const std::exception &) {
        }
    }
}

// The base class may refuse the close, so the status panes are cleared only once the event is
// accepted. statusPanes is called with zeros merely to learn whether this document writes to the
// panes; an empty first text means they belong to someone else and stay.
void StockDocumentScreen::closeEvent(QCloseEvent *e)
{
    DocumentScreen::closeEvent(e);
    if (e->isAccepted() && Mainfrm() && !statusPanes(0, Money()).first.isEmpty()) {
        Mainfrm()->s2()->clear();
        Mainfrm()->s3()->clear();
    }
}

void StockDocumentScreen::say(const QString &text) const { MainWindow::ShowInfo(text); }

// Makes a combo bound to a header field, as a child of headerArea. It is not put into a layout
// here; the caller places the returned box. The filter is moved into the combo, so the argument is
// used up.
QComboBox *StockDocumentScreen::lookupCombo(const char *name, const QString &field, DataSet *lookup, const QString &key,
                                            const QString &display, std::function<void(int)> filter)
{
    auto *c = new PopupFilterCombo(headerArea, std::move(filter));
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(130);
    bindLookupCombo(m_headerSource, c, field, lookup, key, display);
    return c;
}

// The read-only flag goes both to the box and to its binding, so that the two agree on whether
// text can flow back into the header.
QLineEdit *StockDocumentScreen::boundLine(const char *name, const QString &field, bool readOnly)
{
    auto *e = named<QLineEdit>(headerArea, name);
    e->setReadOnly(readOnly);
    bindLineEdit(m_headerSource, e, field, readOnly);
    return e;
}

QDateEdit *StockDocumentScreen::boundDate(const char *name, const QString &field)
{
    QDateEdit *d = namedDate(headerArea, name);
    bindDateEdit(m_headerSource, d, field);
    return d;
}

// Relies on the quantity's caption standing directly before e_quantity. With e_quantity at
// position 9, two widgets go to 8 and 9 in the order given, and caption and box move to 10 and 11.
// A widget put between caption and box would make later insertions split them.
void StockDocumentScreen::insertEntryWidgets(std::initializer_list<QWidget *> widgets)
{
    // Before the quantity's caption: the document's own boxes come first.
    int at = entryLayout->indexOf(e_quantity) - 1;
    for (QWidget *w : widgets)
        entryLayout->insertWidget(at++, w);
}

// Columns are locked unless their field name is in the editable list, overriding any read-only
// flag the caller set; an empty list locks the whole grid.
void StockDocumentScreen::setLineColumns(QVector<GridColumn> columns, const QStringList &editable)
{
    for (GridColumn &c : columns)
        c.readOnly = !editable.contains(c.field);
    lineGrid->setColumns(columns);
}

// Expects the bar to be the first item of the window's layout. If that item is not a horizontal
// layout the button is left unplaced, without a message.
void StockDocumentScreen::addBarButton(QWidget *button, bool beforeSearch)
{
    auto *bar = qobject_cast<QHBoxLayout *>(layout()->itemAt(0)->layout());
    if (!bar)
        return;
    if (beforeSearch)
        bar->insertWidget(bar->indexOf(SearchBox), button);
    else
        bar->addWidget(button);
}

// Prepares the lines for editing or browsing. The seven fields declared here are exactly those the
// constructor's calcFields handler writes, so the two lists have to change together.
void StockDocumentScreen::declareLineFields(DataSet &l, bool editing)
{
    // The footer adds up the rows again until a piece-read document says
    // otherwise.
    m_browsedTotals.reset();
    lineGrid->model()->setWholeTotals(std::nullopt);
    // Browsing reads the products and units with the lines themselves.
    if (editing)
        m_lineProducts.reload(spec().lineTable, spec().lineNumberColumn, currentNumber());
    for (const char *f : {"商品名称", "品名", "商品类别", "条形码", "单位"})
        l.addCalculatedField(QString::fromUtf8(f), FieldType::String);
    l.addCalculatedField(QStringLiteral("条码库存"), FieldType::Integer);
    l.addCalculatedField(QStringLiteral("小计"), FieldType::Money);
    // Serial counts are needed only while browsing, since lineSerialsIncomplete marks nothing
    // during editing; the entry row is emptied because nothing can be submitted then.
    if (!editing) {
        clearEntry();
        loadSerialCounts();
    }
}

// One instance is shared by all the screens. openBrowsingLines copies it at the start, so a change
// takes effect with the next document opened and not in the middle of one being scrolled.
BrowsingLinePieces &browsingLinePieces()
{
    static BrowsingLinePieces pieces;
    return pieces;
}

void StockDocumentScreen::openBrowsingLines(DataSet &lines, const QString &no)
{
    // A sheet of a whole warehouse is 100,000 lines: one pass brings each
    // line with its product and unit, rather than the lines and then their
    // products in a second pass over the same rows. The lines come a piece
    // at a time, in the order they were entered: the first at once, the
    // others as the grid is scrolled to their end (and all of them for a
    // print); the totals meanwhile are those of every line.
    m_browsedTotals.reset();
    // Taking the totals out leaves the member empty, so they serve this one opening and cannot
    // reach a later document.
    const std::optional<BrowsedTotals> written = std::exchange(m_writtenTotals, std::nullopt);
    const QString counter = spec().lineCounterColumn;
    const BrowsingLinePieces pieces = browsingLinePieces();
    // Zero stands for reading everything at once, used when there is no counter column to continue
    // from or the document does not want pieces. The lower bound of 1 keeps a configured size of 0
    // from turning into that.
    const int first = counter.isEmpty() || !linesInPieces() ? 0 : std::max(1, pieces.first);
    DbRows rows;
    try {
        if (!no.isEmpty() && DM() && DM()->Connection1)
            rows = m_lineProducts.readLines(spec().lineTable, spec().lineNumberColumn, counter, no, first);
    } catch (const std::exception &) {
        // The lines alone; each product and unit is read as a line shows it.
        m_lineProducts.reload(QString(), QString(), QString());
    }
    // No columns means nothing was read: no number, no connection or a failed query. The dataset
    // then opens with its own statement, and for an empty number the product cache is emptied too.
    if (rows.columns.isEmpty()) {
        if (no.isEmpty())
            m_lineProducts.reload(QString(), QString(), QString());
        lines.open();
        return;
    }
    const int counterAt = int(rows.columns.indexOf(counter));
    // A full first piece is taken as a sign of more. With a size of 200, a document of 150 lines
    // is complete; one of exactly 200 costs one further read, which returns nothing and ends it.
    const bool more = first > 0 && rows.size() == first && counterAt >= 0;
    // The last counter value marks where the next read continues. It is shared because the
    // callback below must remember it between calls, and it is taken here because the rows are
    // moved away two lines on.
    auto last = std::make_shared<QVariant>(more ? rows.rows.constLast().value(counterAt) : QVariant());
    const QStringList lineColumns = rows.columns;
    lines.openWithRows(std::move(rows));
    if (!more)
        return;
    // Totals handed over by showWrittenDocument spare a second pass over all the lines, but only
    // if they carry this document's number.
    if (written && written->no == no) {
        m_browsedTotals = written;
        showBrowsedTotals();
    } else {
        readBrowsedTotals(no, lineColumns);
    }
    // Any totals worked out while the rows were being opened knew only the first piece, as
    // m_browsedTotals was not yet set.
    recomputeTotals();
    // Each piece twice the last, up to four times the first of them.
    auto piece = std::make_shared<int>(std::max(1, pieces.more));
    // With a size of 500 the reads ask for 500, 1000, 2000 and then 2000 each time.
    const int largest = *piece * 4;
    // Reads the piece after the last counter seen and appends it. The size asked for is kept in a
    // local because the shared one is doubled before the comparison that tells whether more may
    // follow. A failed read is reported and returns false, the same answer as at the end of the
    // lines.
    setMoreRows(lines, [this, no, counter, counterAt, piece, largest, last](DataSet &shown) {
        DbRows next;
        const int asked = *piece;
        try {
            next = m_lineProducts.readLines(spec().lineTable, spec().lineNumberColumn, counter, no, asked, *last);
        } catch (const std::exception &e) {
            say(QStringLiteral("读取单据明细失败：") + errorMessage(e));
            return false;
        }
        *piece = std::min(largest, asked * 2);
        const bool again = next.size() == asked;
        if (!next.rows.isEmpty())
            *last = next.rows.constLast().value(counterAt);
        shown.appendRows(std::move(next));
        return again;
    });
}

// Reads every line of the document once, reduced to the columns the total needs, into a temporary
// dataset. computeLinesTotal does the adding there as it does for the shown lines, so both ways
// follow one formula.
void StockDocumentScreen::readBrowsedTotals(const QString &no, const QStringList &lineColumns)
{
    // Only the columns the totals are made of.
    QStringList columns;
    // A totals column the opened lines did not come with is skipped. The quantity is added if
    // missing, since its sum is needed for the footer and the status pane.
    for (const QString &c : totalsColumns())
        if (lineColumns.contains(c))
            columns << c;
    if (!columns.contains(QStringLiteral("数量")))
        columns << QStringLiteral("数量");
    try {
        DataSet all(DM()->Connection1);
        all.setSql(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                   spec().lineTable + QStringLiteral(" where ") + spec().lineNumberColumn + QStringLiteral("=:a"));
        all.setParam(QStringLiteral("a"), no);
        all.open();
        m_browsedTotals = BrowsedTotals{no, computeLinesTotal(&all), all.sumOf(QStringLiteral("数量")), all.recordCount()};
    } catch (const std::exception &) {
        // Without them the totals are those of the lines read so far.
        m_browsedTotals.reset();
        return;
    }
    showBrowsedTotals();
}

// Gives the footer the row count and sums of the whole document. m_browsedTotals must be set
// before the call. The total's column is keyed in lower case.
void StockDocumentScreen::showBrowsedTotals()
{
    ResultTotals whole;
    whole.rows = m_browsedTotals->lines;
    whole.columns[QStringLiteral("数量")].add(m_browsedTotals->quantity);
    whole.columns[linesTotalColumn().toLower()].add(m_browsedTotals->total);
    lineGrid->model()->setWholeTotals(whole);
}

// The lines close before their product cache is dropped, because calcFields reads that cache for
// every row still open.
void StockDocumentScreen::dropShownLines()
{
    lineQuery()->close();
    m_lineProducts.drop();
}

// Shows a document whose totals the caller already knows. openBrowsingLines takes them during
// showDocument; the reset afterwards discards them if it did not get that far.
void StockDocumentScreen::showWrittenDocument(const QString &no, const Money &total, const Money &quantity, int lines)
{
    m_writtenTotals = BrowsedTotals{no, total, quantity, lines};
    showDocument(no);
    m_writtenTotals.reset();
}

ProductEntry StockDocumentScreen::entry() const { return {e_proname, e_type, e_cd, e_quantity, e_unit, e_price}; }

// The unit id returns to 0 together with the boxes, and BposClick refuses a 0. Otherwise the unit
// of the previous product could go into the next line.
void StockDocumentScreen::clearEntry()
{
    clearProductEntry(*this, entry());
    m_entryUnitId = 0;
    entryCleared();
}

// An empty name means no product is chosen, so price and unit are cleared as well. Otherwise both
// are read for the number in E_tm, and the unit's row id is kept for the line.
void StockDocumentScreen::onProductName()
{
    if (e_proname->text().isEmpty()) {
        clearEntry();
        return;
    }
    const int product = E_tm->text().trimmed().toInt();
    try {
        m_entryUnitId = fillEntryPriceAndUnit(DM()->main(), entry(), product, "平均价", 2);
    } catch (const std::exception &e) {
        say(errorMessage(e));
    }
}

// Lists the units of the chosen product, the default first. Each action shows the unit's name and
// carries its row id as data; closing the menu without a choice changes nothing.
void StockDocumentScreen::showUnitMenu()
{
    const int product = E_tm->text().trimmed().toInt();
    if (e_proname->text().isEmpty() || product == 0 || !DM())
        return;
    QMenu menu(this);
    try {
        const DbRows units = DM()->main().select(
            QStringLiteral("select 编号,单位 from 商品价格 where 商品编号=:a order by 默认单位 desc, 编号"),
            {{QStringLiteral("a"), product}});
        for (const QVariantList &row : units.rows)
            menu.addAction(row.value(1).toString())->setData(row.value(0));
    } catch (const std::exception &e) {
        say(errorMessage(e));
        return;
    }
    if (menu.isEmpty())
        return;
    if (QAction *chosen = menu.exec(b_unit->mapToGlobal(QPoint(0, b_unit->height()))))
        chooseEntryUnit(chosen->data().toInt());
}

bool StockDocumentScreen::chooseEntryUnit(int unitRowId)
{
    const int product = E_tm->text().trimmed().toInt();
    if (e_proname->text().isEmpty() || product == 0 || !DM())
        return false;
    DbRows unit;
    try {
        unit = DM()->main().select(QStringLiteral("select u.单位,u.比例,p.平均价 from 商品价格 u "
                                                  "join 商品资料 p on p.商品编号=u.商品编号 "
                                                  "where u.编号=:a and u.商品编号=:b"),
                                   {{QStringLiteral("a"), unitRowId}, {QStringLiteral("b"), product}});
    } catch (const std::exception &e) {
        say(errorMessage(e));
        return false;
    }
    if (unit.isEmpty())
        return false;
    m_entryUnitId = unitRowId;
    e_unit->setText(unit.value(0, QStringLiteral("单位")).toString());
    const Money price = Money::fromVariant(unit.value(0, QStringLiteral("平均价"))) *
                        Money::fromVariant(unit.value(0, QStringLiteral("比例")));
    e_price->setText(price.toString(2));
    return true;
}

void StockDocumentScreen::productChosen(DataSet &hit) { showChosenProduct(*this, entry(), hit, false); }

// The product entry's own keys come first. Only a key it did not use can count as an Enter that
// found nothing, which opens the new product window; the rest goes to the base class.
bool StockDocumentScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (productEntryKey(*this, watched, key, [this](DataSet &hit) { productChosen(hit); }))
            return true;
        if (enterFoundNothing(watched, key)) {
            E_tmButtonClick();
            return true;
        }
    }
    return DocumentScreen::eventFilter(watched, event);
}

void StockDocumentScreen::E_tmButtonClick()
{
    if (isEditing())
        MainWindow::ShowQuickNewProduct(AddButton, m_rules.quickNewProductCode);
}

QString StockDocumentScreen::entryQuantityText() const { return e_quantity->text(); }

// Turns the entry row into a document line. The checks run in order of product, the document's own
// test, quantity, unit and price, and the first refusal stops with the boxes as typed, so the user
// corrects one value and submits again. A price of zero passes; a quantity of zero passes only
// where the rules allow it.
void StockDocumentScreen::BposClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen())
        return;
    const int product = E_tm->text().trimmed().toInt();
    if (e_proname->text().isEmpty() || product == 0) {
        focusAll(E_tm);
        return;
    }
    if (!entryAcceptable())
        return;
    // A quantity below zero would turn the document's direction round
    // (a loss into an overage): refused like an empty one.
    const std::optional<Money> qty = parseAmount(entryQuantityText());
    if (!qty || (qty->isZero() && !m_rules.zeroQuantityAllowed) || qty->isNegative()) {
        say(m_rules.quantityRefusal);
        focusAll(e_quantity);
        return;
    }
    if (m_entryUnitId == 0) {
        say(m_rules.noUnitRefusal);
        focusAll(E_tm);
        return;
    }
    const std::optional<Money> price = parseAmount(e_price->text());
    if (!price || price->isNegative()) {
        say(m_rules.priceCaption + QStringLiteral("必须是不小于0的数字,请重新输入!"));
        focusAll(e_price);
        return;
    }
    // Merging is tried before the duplicate check. When it takes the entry, no new line is made
    // and the refusal below is not reached.
    if (mergeIntoLine(product, m_entryUnitId, *qty)) {
        clearEntry();
        E_tm->setFocus();
        return;
    }
    // A duplicate is the same product in the same unit: product 7 in unit 31 and product 7 in unit
    // 32 may stand side by side. An empty refusal text switches the check off.
    if (!m_rules.duplicateRefusal.isEmpty()) {
        const int pi = l->fieldIndex(QStringLiteral("商品编号")), ui = l->fieldIndex(QStringLiteral("单位编号"));
        for (int r = 0; r < l->recordCount(); ++r) {
            if (l->valueAt(r, pi).toInt() == product && l->valueAt(r, ui).toInt() == m_entryUnitId) {
                say(m_rules.duplicateRefusal);
                E_tm->clear();
                E_tm->setFocus();
                return;
            }
        }
    }
    try {
        l->append();
        l->setValue(QStringLiteral("单号"), currentNumber());
        l->setValue(QStringLiteral("商品编号"), product);
        l->setValue(QStringLiteral("数量"), qty->toVariant());
        l->setValue(QStringLiteral("单位编号"), m_entryUnitId);
        l->setValue(m_rules.priceField, price->toVariant());
        // The document's own columns have to be set before the post, while the new row is still
        // open for writing.
        fillNewLine(*l);
        l->post();
    } catch (const DataSetAbort &) {
        return;
    } catch (const std::exception &e) {
        // A failed post can leave the new row in editing; cancelling takes it back. The entry
        // boxes keep their values for another try.
        if (l->isEditing())
            l->cancel();
        say(errorMessage(e));
        return;
    }
    clearEntry();
    E_tm->setFocus();
}

// Deletes the current line, only while the document is being edited. The totals follow through
// afterDelete, so nothing is recalculated here.
void StockDocumentScreen::removeLineClick()
{
    DataSet *l = lineQuery();
    if (!isEditing() || !l->isOpen())
        return;
    if (MainWindow::CheckEmpty(l) || l->isEmpty())
        return;
    // Serials recorded under the line's product name this document: the
    // line stays until they are removed.
    if ((m_rules.serialRight != 0 || spec().hasSerials) &&
        DM()->CheckProductSerials(currentNumber(), l->value(QStringLiteral("商品编号")).toInt()))
        return;
    l->remove();
}

// Stops at the first line whose quantity is zero or less, selects it and names it. Rows count from
// 0 and record numbers from 1, so row 2 is selected and reported as 3. A document without lines
// returns true; emptiness is not tested here.
bool StockDocumentScreen::linesHaveQuantities()
{
    DataSet *l = lineQuery();
    const int qi = l->fieldIndex(QStringLiteral("数量"));
    for (int r = 0; r < l->recordCount(); ++r) {
        const Money q = Money::fromVariant(l->valueAt(r, qi));
        if (q.isZero() || q.isNegative()) {
            l->setRecNo(r + 1);
            lineGrid->setFocus();
            say(QStringLiteral("第%1行商品数量必须大于0,请改正后再保存!").arg(r + 1));
            return false;
        }
    }
    return true;
}

Money StockDocumentScreen::computeLinesTotal(DataSet *lines) { return linesQuantityTimesPrice(lines); }

// Completes the header before it is posted. The totals are recalculated first because linesTotal
// is read right after. Operator and date are written only in edit state 2; in any other state the
// header keeps what it has. Who decides whether the operator's id or name goes into the field.
void StockDocumentScreen::finishTotals(DataSet &h, const QString &totalField, const QString &whoField, Who who,
                                       bool stampDate)
{
    recomputeTotals();
    h.setValue(totalField, linesTotal().toVariant());
    if (editState() == 2) {
        const Session &s = session();
        if (stampDate)
            h.setValue(QStringLiteral("输入日期"), s.gToday);
        h.setValue(whoField, who == Who::Id ? QVariant(s.gOperatorId) : QVariant(s.gOperatorName));
    }
    if (h.isEditing())
        h.post();
}

// For headers that store the operator's number: looks up the name to show. A header that is closed
// or empty gives an empty text.
QString StockDocumentScreen::headerOperatorName() const
{
    const DataSet *q = headerQuery();
    if (!q->isOpen() || q->isEmpty() || !DM())
        return QString();
    try {
        return DM()->main()
            .scalar(QStringLiteral("select 操作员 from 操作员 where 编号=:a"),
                    {{QStringLiteral("a"), q->value(QStringLiteral("操作员")).toInt()}})
            .toString();
    } catch (const std::exception &) {
        // A name only shown: a failed read leaves the label empty.
        return QString();
    }
}

// Writes the total box and the status panes. While 200 of 1000 browsed lines are read, the stored
// totals of all 1000 are shown; once the last piece is in, the rows themselves are added up.
// Comparing the document number keeps one document's totals from appearing under another, and
// editing always counts the rows.
void StockDocumentScreen::recomputeTotals()
{
    DataSet *l = lineQuery();
    // A browsed document whose lines are still being read: the totals of
    // all its lines, read when it was shown.
    const bool partial = m_browsedTotals && !isEditing() && l->isOpen() && m_browsedTotals->no == currentNumber() &&
                         l->recordCount() < m_browsedTotals->lines;
    m_total = MainWindow::RoundMoney(partial ? m_browsedTotals->total : computeLinesTotal(l));
    m1->setText(formatNumber(m_total, QStringLiteral("￥,0.00")));
    if (!Mainfrm() || !l->isOpen())
        return;
    const Money quantity = partial ? m_browsedTotals->quantity : l->sumOf(QStringLiteral("数量"));
    const QPair<QString, QString> panes = statusPanes(partial ? m_browsedTotals->lines : l->recordCount(), quantity);
    // An empty first text means this document does not use the status bar, so whatever stands
    // there is kept.
    if (panes.first.isEmpty())
        return;
    Mainfrm()->s2()->setText(panes.first);
    Mainfrm()->s3()->setText(panes.second);
}

// Converts a line's quantity into the product's main unit: 3 in a unit of ratio 12 gives 36. Unit
// number 0 means the quantity is used as it is. Ratios are cached by unit, so many lines in one
// unit cost a single query.
Money StockDocumentScreen::lineMainQuantity(Db &main, int row)
{
    DataSet *l = lineQuery();
    const Money qty = Money::fromVariant(l->valueAt(row, l->fieldIndex(QStringLiteral("数量"))));
    const int unit = l->valueAt(row, l->fieldIndex(QStringLiteral("单位编号"))).toInt();
    if (unit == 0)
        return qty;
    auto it = m_ratios.find(unit);
    if (it == m_ratios.end()) {
        const Money ratio = Money::fromVariant(
            main.scalar(QStringLiteral("select 比例 from 商品价格 where 编号=:a"), {{QStringLiteral("a"), unit}}));
        // A ratio that is missing, zero or negative counts as 1; otherwise the line would move no
        // stock or move it the wrong way.
        it = m_ratios.insert(unit, ratio.isZero() || ratio.isNegative() ? Money(1) : ratio);
    }
    return *it == Money(1) ? qty : qty * *it;
}

void StockDocumentScreen::writeSideRecords(Db &main, const QString &no)
{
    // The cache lasts for one save, so a ratio changed since the last one is read afresh.
    m_ratios.clear();
    const QVector<StockMovement> moves = movements(main, no);
    if (session().gAllowNegativeStock != 0) {
        postStockMovements(main, moves);
        return;
    }
    // Where negative stock is not allowed, posting also checks the stock, with stockBeforeChange
    // supplying the level to compare with. A non-empty answer describes the shortage and goes to
    // refuseChange.
    const QString shortage = postStockMovementsWithinStock(
        main, moves, [&](int product, int warehouse) { return stockBeforeChange(main, product, warehouse); });
    if (!shortage.isEmpty())
        refuseChange(shortage);
}

// Finds documents whose number or warehouse name contains the typed text, at most 500. The
// brackets around the two conditions matter: without them the shop filter behind would bind to the
// second one only. The escape character in the statement has to be the one containsPattern uses.
void StockDocumentScreen::SearchButtonClick()
{
    const QString warehouseColumn = searchWarehouseColumn();
    // The column names are the screen's own, never typed text.
    MainWindow::SearchDocuments(AddButton, SearchBox, headerQuery(),
                                QStringLiteral("select * from ") + spec().headerTable + QStringLiteral(" where (") +
                                    spec().numberColumn + QStringLiteral(" like :a escape '!' or ") + warehouseColumn +
                                    QStringLiteral(" in (select 仓库编号 from 仓库资料 where 仓库名字 like :a escape '!'))") +
                                    session().gShopAndFilter + QStringLiteral(" order by 流水号 limit 500"),
                                {{QStringLiteral("a"), containsPattern(SearchBox->text().trimmed())}});
    numberChanged();
}

// Counts the recorded serials per product for the current document. A product without any is
// absent from the map and reads as zero in lineSerialsIncomplete. The map is emptied first, so an
// early return leaves no counts of the previous document.
void StockDocumentScreen::loadSerialCounts()
{
    m_serialCounts.clear();
    const QString no = currentNumber();
    if (m_rules.serialRight == 0 || no.isEmpty() || session().gRunMode == QStringLiteral("互联网") || !DM())
        return;
    try {
        // One statement for the whole document, not one per painted cell.
        const DbRows r = DM()->main().select(QStringLiteral("select 商品编号,count(商品编号) as ss from 商品条码库 where ") +
                                                 serialColumn() + QStringLiteral("=:a group by 商品编号"),
                                             {{QStringLiteral("a"), no}});
        for (int i = 0; i < r.size(); ++i)
            m_serialCounts[r.value(i, QStringLiteral("商品编号")).toInt()] = Money(r.value(i, QStringLiteral("ss")).toInt());
    } catch (const std::exception &) {
    }
}

// Runs while the grid paints, so it works from the loaded counts and asks the database nothing. A
// line of 5 with 3 serials is incomplete, with 5 it is not. Products whose 条码库存 is 0 are not
// managed by serial and are never marked.
bool StockDocumentScreen::lineSerialsIncomplete(int row) const
{
    if (isEditing() || m_rules.serialRight == 0 || session().gRunMode == QStringLiteral("互联网"))
        return false;
    DataSet *l = lineQuery();
    if (!l->isOpen() || row < 0 || row >= l->recordCount())
        return false;
    if (l->valueAt(row, l->fieldIndex(QStringLiteral("条码库存"))).toInt() == 0)
        return false;
    const int product = l->valueAt(row, l->fieldIndex(QStringLiteral("商品编号"))).toInt();
    return m_serialCounts.value(product) != Money::fromVariant(l->valueAt(row, l->fieldIndex(QStringLiteral("数量"))));
}

// Opens the serial entry for the current document. It needs a saved document with lines, a mode
// other than 0 and the user's right; for a product not managed by serial the user has to confirm
// first.
void StockDocumentScreen::serialClick()
{
    DataSet *l = lineQuery();
    if (m_rules.serialRight == 0)
        return;
    if (isEditing()) {
        say(QStringLiteral("单据在新增或修改状态下不能进行商品序列号条码录入,请先保存单据~!"));
        return;
    }
    const int mode = serialMode();
    if (mode == 0 || currentNumber().isEmpty() || !l->isOpen() || l->isEmpty())
        return;
    if (!LoginDialog::HasRight(m_rules.serialRight))
        return;
    if (l->value(QStringLiteral("条码库存")).toInt() == 0 &&
        !desktop().messages().question(QStringLiteral("询问!"), l->value(QStringLiteral("商品名称")).toString() +
                                                                  QStringLiteral("未设置为条码序列号管理,是否继续录入?")))
        return;
    openWithModes(QStringLiteral("Txlhjlfrm"), mode, std::nullopt, QStringLiteral("商品序列号录入管理"));
    // Serials entered there change no line, so no dataset signal would update the colours. The
    // counts are read again and the repaint asks for each row's colour anew.
    loadSerialCounts();
    lineGrid->view()->viewport()->update();
}

}  // namespace tavk

#include "moc_stock_document_screen.cpp"
