/*
 * Shows a DataSet in a table with totals, row grouping and a column layout that survives model
 * resets and can be kept in QSettings. Rows pass from the DataSet through m_model and the grouping
 * model m_groups to the view, so row numbers are mapped between dataset and view, while column
 * numbers are shared. The current row travels both ways through syncViewToDataSet() and
 * onViewRowChanged(), with m_syncing stopping the echo. m_restoring marks header changes made by
 * the code, so they are not stored as the user's. Grouping changes come together in
 * applyGroupColumns(), whether from the panel, a menu or a dragged header.
 */
#include "platform/data_grid.h"

#include "platform/dataset.h"
#include "platform/grouped_rows_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

// The totals line under the grid, drawn cell by cell under the columns of
// the table so it follows resizing, moving and horizontal scrolling.
class GridFooter : public QWidget {
public:
    GridFooter(QTableView *view, DataSetModel *model, QWidget *parent) : QWidget(parent), m_view(view), m_model(model)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    // Walks the columns by logical number and asks the header where each one stands, so moved
    // columns need no extra handling. The separator is drawn before the empty-text test, so
    // columns without a total still get their line.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView *header = m_view->horizontalHeader();
        // Section positions count from the header's viewport. Adding the left edge of the table's
        // viewport turns them into footer positions: with an offset of 1, a section at 120 is
        // drawn from 121.
        const int offset = m_view->viewport()->geometry().x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int logical = 0; logical < m_model->columnCount(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const int x = header->sectionViewportPosition(logical) + offset;
            const int w = header->sectionSize(logical);
            const QRect cell(x, 1, w, height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.right(), 1, cell.right(), height());
            const QString text = m_model->footerText(logical);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            // A column without an alignment of its own puts a Text footer on the left and the
            // other kinds on the right, where figures line up.
            Qt::Alignment align = m_model->columns()[logical].alignment;
            if (!align)
                align = m_model->columns()[logical].footer == FooterKind::Text ? Qt::AlignLeft : Qt::AlignRight;
            const QRect inner = cell.adjusted(4, 0, -4, 0);
            QString shown = text;
            // A total cut on the left reads as another number: when it can't
            // fit, it is cut on the right with a mark.
            if (fontMetrics().horizontalAdvance(text) > inner.width()) {
                shown = fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
                align = Qt::AlignLeft;
            }
            p.drawText(inner, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), shown);
        }
    }

private:
    QTableView *m_view;
    DataSetModel *m_model;
};

// The private format of a header drag: the column's field name in UTF-8. DataGrid::eventFilter()
// writes it and the group panel reads it, so both have to agree on name and content.
const char *const kGridColumnMime = "application/x-tavk-grid-column";

// The panel above a grid that holds its grouped columns: a button per group
// (a click takes it away), the hint in red while empty; a column header
// dropped on it groups by that column, its menu offers the columns too.
class GridGroupPanel : public QWidget {
public:
    explicit GridGroupPanel(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("groupPanel"));
        setAcceptDrops(true);
        setFixedHeight(fontMetrics().height() + 16);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(6, 2, 6, 2);
        m_layout->setSpacing(4);
        // This stretch stays last in the layout and pushes the group buttons to the left.
        m_layout->addStretch();
    }
    // Rebuilds the buttons from the grid's group list, which is the one record of the grouping.
    // applyGroupColumns() calls it after each change; the panel doesn't update itself.
    void refresh()
    {
        for (QToolButton *b : std::as_const(m_chips))
            delete b;
        m_chips.clear();
        const QStringList fields = m_grid->groupFields();
        const auto columns = m_grid->columns();
        for (const QString &field : fields) {
            // The field name stands in when no column matches or the column has no caption.
            QString caption = field;
            for (const GridColumn &c : columns)
                if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                    caption = c.caption.isEmpty() ? c.field : c.caption;
            auto *chip = new QToolButton(this);
            chip->setObjectName(QStringLiteral("group_") + field);
            chip->setText(caption + QStringLiteral(" ×"));
            chip->setToolTip(QStringLiteral("点击取消按此列分组"));
            connect(chip, &QToolButton::clicked, m_grid, [grid = m_grid, field] { grid->removeGroup(field); });
            // The number of buttons placed so far is the next free position before the stretch:
            // the third button goes in at 2 and the stretch moves to 3. The buttons thus keep the
            // order of the groups.
            m_layout->insertWidget(m_chips.size(), chip);
            m_chips << chip;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf3, 0xec, 0xd3));
        p.setPen(QColor(0xc8, 0xbf, 0xa0));
        p.drawLine(0, height() - 1, width(), height() - 1);
        if (m_chips.isEmpty() && !m_grid->groupPanelHint().isEmpty()) {
            p.setPen(QColor(255, 0, 0));
            p.drawText(rect().adjusted(10, 0, -4, 0), int(Qt::AlignLeft | Qt::AlignVCenter), m_grid->groupPanelHint());
        }
    }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        // A drag that is not accepted here brings no drop, so dropEvent() gets drags carrying this
        // format; it still ignores an empty field name.
        if (e->mimeData()->hasFormat(QLatin1String(kGridColumnMime)))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent *e) override
    {
        const QString field = QString::fromUtf8(e->mimeData()->data(QLatin1String(kGridColumnMime)));
        if (field.isEmpty())
            return;
        e->acceptProposedAction();
        // After the drag has ended: grouping resets the header being dragged from.
        QMetaObject::invokeMethod(m_grid, [grid = m_grid, field] { grid->addGroup(field); }, Qt::QueuedConnection);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        QMenu menu(this);
        QMenu *by = menu.addMenu(QStringLiteral("按列分组"));
        const QStringList grouped = m_grid->groupFields();
        for (const GridColumn &c : m_grid->columns()) {
            if (grouped.contains(c.field, Qt::CaseInsensitive))
                continue;
            // The action runs from menu.exec(), after the loop's list of columns is gone, so the
            // lambda keeps its own copy of the name.
            const QString field = c.field;
            by->addAction(c.caption.isEmpty() ? c.field : c.caption, m_grid, [grid = m_grid, field] { grid->addGroup(field); });
        }
        menu.addAction(QStringLiteral("取消全部分组"), m_grid, [grid = m_grid] { grid->groupBy({}); })->setEnabled(!grouped.isEmpty());
        menu.addSeparator();
        menu.addAction(QStringLiteral("全部展开"), m_grid, [grid = m_grid] { grid->groupedRows()->expandAll(); });
        menu.addAction(QStringLiteral("全部折叠"), m_grid, [grid = m_grid] { grid->groupedRows()->collapseAll(); });
        menu.exec(e->globalPos());
    }

private:
    DataGrid *m_grid;
    QHBoxLayout *m_layout;
    QList<QToolButton *> m_chips;
};

// Group header rows read across the whole row: every cell paints its slice
// of the one text, which starts at the first shown column, so it survives
// hidden, moved and scrolled columns.
class GridGroupRowDelegate : public QStyledItemDelegate {
public:
    GridGroupRowDelegate(QTableView *view, GroupedRowsModel *groups)
        : QStyledItemDelegate(view), m_view(view), m_groups(groups)
    {
    }
    // Set through DataGrid::setRowColours(). When true, a selected row keeps the text colour its
    // rule gave it instead of the palette's highlight colour.
    bool keepColourOnSelection = false;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_groups->kindOf(index.row()) != GroupedRowsModel::GroupHeader) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QHeaderView *header = m_view->horizontalHeader();
        // Finds the left edge of the first shown column in visual order. It turns negative when
        // the table is scrolled: at -150 the text starts at -146, and a cell standing at 0 shows
        // it from its 146th pixel on.
        int x0 = 0;
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical)) {
                x0 = header->sectionViewportPosition(logical);
                break;
            }
        }
        painter->save();
        // The whole text is drawn again for each cell, and the clip leaves just that cell's slice.
        // Without it the cells would paint over their neighbours.
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        QFont f = option.font;
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        // The text is taken from column 0 whichever cell is being painted, also when that column
        // is hidden or moved.
        const QString text = index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
        painter->drawText(QRect(x0 + 4, option.rect.top(), 8000, option.rect.height()),
                          int(Qt::AlignLeft | Qt::AlignVCenter), text);
        painter->restore();
    }

protected:
    // Ordinary rows come through here from the base paint(). The style draws selected text in
    // HighlightedText, so the row's own colour is put into that palette entry; a row without a
    // colour keeps the usual one.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!keepColourOnSelection || !(option->state & QStyle::State_Selected))
            return;
        const QVariant text = index.data(Qt::ForegroundRole);
        if (text.canConvert<QBrush>())
            option->palette.setColor(QPalette::HighlightedText, text.value<QBrush>().color());
    }

private:
    QTableView *m_view;
    GroupedRowsModel *m_groups;
};

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_view(new QTableView(this)), m_model(new DataSetModel(this)),
      m_groups(new GroupedRowsModel(m_model, this)), m_groupPanel(new GridGroupPanel(this)),
      m_footer(new GridFooter(m_view, m_model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    m_groupPanel->hide();
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_footer->hide();
    // Focusing the grid (a caller's match grid, by name) puts the keys on its rows.
    setFocusProxy(m_view);

    // setModel() gives the view its selection model and connects the view to the model's signals.
    // The connections to selectionModel() and to modelReset below therefore have to come after it.
    m_view->setModel(m_groups);
    m_delegate = new GridGroupRowDelegate(m_view, m_groups);
    m_view->setItemDelegate(m_delegate);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_groups->kindOf(index.row()) == GroupedRowsModel::GroupHeader)
            m_groups->toggle(index.row());
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Only when the dataset is on that row (it stays put while edited).
        const int row = m_groups->mapToSource(index.row());
        if (row >= 0 && (!m_dataSet || m_dataSet->currentRow() == row))
            Q_EMIT recordDoubleClicked();
    });
    // A header is a scroll area, so its mouse events arrive at the viewport; eventFilter() has to
    // watch that and not the header itself.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int logical = m_view->horizontalHeader()->logicalIndexAt(pos);
        // Grouping is offered while the panel is shown, since its buttons are where a group is
        // seen and taken away. A click beside the columns gives -1 and opens no menu.
        if (!m_groupPanel->isVisible() || logical < 0 || logical >= m_model->columns().size())
            return;
        const QString field = m_model->columns()[logical].field;
        QMenu menu(this);
        menu.addAction(QStringLiteral("按此列分组"), this, [this, field] { addGroup(field); });
        menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
    });
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionsMovable(true);
    // The view starts without in-place editing; setReadOnly(false) turns the triggers on.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(m_model, &DataSetModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    // Edited and added rows may carry longer numbers: fit once the model settles.
    connect(m_model, &DataSetModel::footerChanged, this, &DataGrid::scheduleNumberFit);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleNumberFit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleNumberFit);
    connect(m_model, &DataSetModel::errorOccurred, this, &DataGrid::errorOccurred);
    // A model reset (reopen, filter) gives the header its default order and
    // sizes: keep the user's.
    // (The view shows the grouped rows, which reset with the rows and on
    // every expand or collapse.)
    connect(m_groups, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_orderBeforeReset = visualFields(); });
    connect(m_groups, &QAbstractItemModel::modelReset, this, [this] {
        // The reset shows the grouped columns again, so they are hidden anew. Hiding a section is
        // reported as a resize to 0, which must not be stored as the user's width. The flag is
        // dropped before the calls below, which set and clear it themselves.
        m_restoring = true;
        for (int c : m_groups->groupColumns())
            if (c < m_view->horizontalHeader()->count())
                m_view->horizontalHeader()->setSectionHidden(c, true);
        m_restoring = false;
        applyColumnWidths();
        applyOrder(m_orderBeforeReset);
        syncViewToDataSet();
    });
    QHeaderView *header = m_view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        int size = newSize;
        if (m_restoring || logical >= m_model->columns().size())
            return;
        // A number column never gets narrower than its widest value.
        const int needed = numberColumnWidth(logical);
        // With 90 pixels needed and a drag to 60, 90 is recorded at once and the header is put
        // back to 90. The call is queued so that the header first finishes the resize it is
        // reporting, and m_restoring keeps the correction from coming through here as the user's.
        if (size < needed) {
            QMetaObject::invokeMethod(this, [this, logical, needed] {
                m_restoring = true;
                m_view->horizontalHeader()->resizeSection(logical, needed);
                m_restoring = false;
                m_footer->update();
            }, Qt::QueuedConnection);
            size = needed;
        }
        // Widths are kept by column id, not by number, so they still fit their columns after a
        // reopen that brings the columns in another order.
        m_widths.insert(columnId(logical), size);
        m_footer->update();
        layoutChanged();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        m_footer->update();
        layoutChanged();
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onViewRowChanged(current.row()); });
}

void DataGrid::setRowColours(RowColourRule rule, bool keepOnSelection)
{
    m_delegate->keepColourOnSelection = keepOnSelection;
    m_model->setRowColours(std::move(rule));
    // Changing the delegate's flag sends no signal, so the view has to be told to repaint.
    m_view->viewport()->update();
}

DataGrid::~DataGrid() = default;

// Takes null to detach the grid. The old dataset's connections are cut first, so it can no longer
// move this view. The model is switched before the sync, which checks the current row against the
// model's row count.
void DataGrid::setDataSet(DataSet *dataSet)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    m_model->setDataSet(dataSet);
    if (dataSet)
        m_connections << connect(dataSet, &DataSet::currentRowChanged, this, &DataGrid::syncViewToDataSet);
    applyColumnWidths();
    syncViewToDataSet();
}

DataSet *DataGrid::dataSet() const { return m_dataSet; }

void DataGrid::setColumns(const QVector<GridColumn> &columns)
{
    // Cleared before the new columns arrive: applyColumnWidths() prefers a stored width to a
    // declared one, and a field present in both sets would keep its old width.
    m_widths.clear();
    m_model->setColumns(columns);
    // Declared columns take their declared order, not the order the
    // columns shown before them had (a reopen keeps the user's order).
    QStringList declared;
    for (int i = 0; i < m_model->columns().size(); ++i)
        declared << columnId(i);
    applyOrder(declared);
    m_footer->setVisible(m_model->hasFooter());
    applyColumnWidths();
    // A saved layout comes last, so it overrides the declared order and widths.
    if (!m_layoutKey.isEmpty()) {
        QSettings s;
        restoreLayout(s, m_layoutKey);
    }
}

// Gives the columns in declared order, whatever the user moved, but with the user's width where
// one is stored.
QVector<GridColumn> DataGrid::columns() const
{
    QVector<GridColumn> out = m_model->columns();
    for (int i = 0; i < out.size(); ++i)
        out[i].width = m_widths.value(columnId(i), out[i].width);
    return out;
}

// The flag does more than stop typing: onViewRowChanged() takes an edit in a read-only grid as one
// made in the screen's boxes and then refuses to leave the row.
void DataGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    m_view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
}

bool DataGrid::isReadOnly() const { return m_model->isReadOnly(); }

QString DataGrid::footerText(int column) const { return m_model->footerText(column); }

void DataGrid::applyColumnWidths()
{
    // A model reset gives the header default sizes; put back the declared
    // widths, or the ones the user set since.
    m_restoring = true;
    const auto &cols = m_model->columns();
    QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < cols.size() && i < header->count(); ++i) {
        // A stored width wins over the declared one, and undeclared columns without a stored width
        // are measured. With a width of 80, contents of 150 give 158, contents of 30 stay at 80
        // and contents of 500 stop at 320. The cast below is needed because QTableView makes
        // sizeHintForColumn() protected, while the base class has it public.
        int width = m_widths.value(columnId(i), cols[i].width);
        // Columns nobody declared fit what they show (a name, a document
        // number), within reason.
        if (m_model->autoColumns() && !m_widths.contains(columnId(i)))
            width = qBound(width, qMax(static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(i), header->sectionSizeHint(i)) + 8, 320);
        header->resizeSection(i, width);
    }
    m_restoring = false;
    m_footer->setVisible(m_model->hasFooter());
    // Runs last, as it may widen what was just set. It works under m_restoring, so m_widths keeps
    // the user's figure.
    fitNumberColumns();
}

// A mask or a computed total marks a number column outright. Otherwise the first row's alignment
// decides, so without rows the answer is no. The caller must have checked that logical is in
// range.
bool DataGrid::isNumberColumn(int logical) const
{
    const GridColumn &c = m_model->columns()[logical];
    if (!c.mask.isEmpty() || (c.footer != FooterKind::None && c.footer != FooterKind::Text))
        return true;
    if (m_model->rowCount() == 0)
        return false;
    const auto align = m_model->data(m_model->index(0, logical), Qt::TextAlignmentRole).value<Qt::Alignment>();
    return (align & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
}

// Returns the least width in pixels that shows the column's longest figure, or 0 for no minimum: a
// text column, a number out of range or nothing to show.
int DataGrid::numberColumnWidth(int logical) const
{
    if (logical < 0 || logical >= m_model->columns().size() || !isNumberColumn(logical))
        return 0;
    // The longest texts decide (figures are of one width in the fonts we
    // use); only those are measured. Very long lists are sampled from the top.
    const int rows = qMin(m_model->rowCount(), MaxFitRows);
    // Texts are compared by character count, the footer's among them. A total "1,234,567.00" (12
    // characters) beats a cell "98,765.00" (9); if it measures 84 pixels, the column needs 98.
    QString longest = m_model->footerText(logical);
    if (const QString t = m_model->longestText(logical, rows); t.size() > longest.size())
        longest = t;
    if (longest.isEmpty())
        return 0;
    // The footer may have another font than the table, so the wider of the two measurements
    // counts.
    const int text = qMax(m_view->fontMetrics().horizontalAdvance(longest), m_footer->fontMetrics().horizontalAdvance(longest));
    // The cell's and the footer's padding on both sides, and the grid line.
    return text + 14;
}

void DataGrid::fitNumberColumns()
{
    // Cleared first, so that a change arriving from now on can queue another fit.
    m_fitPending = false;
    QHeaderView *header = m_view->horizontalHeader();
    m_restoring = true;
    for (int i = 0; i < m_model->columns().size() && i < header->count(); ++i) {
        const int needed = numberColumnWidth(i);
        // Columns are widened here but not narrowed: a user's wider setting stays, also when the
        // long figures have gone.
        if (needed > header->sectionSize(i))
            header->resizeSection(i, needed);
    }
    m_restoring = false;
    m_footer->update();
}

void DataGrid::scheduleNumberFit()
{
    // Many changes in one go, such as a few hundred edited cells, lead to a single fit: the first
    // queues it and the others find it pending.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, &DataGrid::fitNumberColumns, Qt::QueuedConnection);
}

QString DataGrid::columnId(int logical) const
{
    // The field, and for a field shown twice "field#2" for the second one.
    const auto &cols = m_model->columns();
    // Ids are in lower case and count repeats in declared order, so moving columns does not change
    // them. Fields "Amount", "name", "amount" give "amount", "name", "amount#2".
    const QString field = cols[logical].field.toLower();
    int seen = 0;
    for (int i = 0; i < logical; ++i)
        if (cols[i].field.toLower() == field)
            ++seen;
    return seen == 0 ? field : field + QLatin1Char('#') + QString::number(seen + 1);
}

// The reverse of columnId(). It gives -1 for an id the present columns don't have, as can happen
// with a saved layout, and callers check for that.
int DataGrid::columnOfId(const QString &id) const
{
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (columnId(i) == id.toLower())
            return i;
    return -1;
}

// Lists the column ids from left to right as the user sees them. Hidden columns are included, so a
// grouped column finds its place again when it is shown.
QStringList DataGrid::visualFields() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    const auto &cols = m_model->columns();
    QStringList fields;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < cols.size())
            fields << columnId(logical);
    }
    return fields;
}

void DataGrid::applyOrder(const QStringList &fields)
{
    // Columns the screen no longer has are skipped; new ones keep their
    // declared place after the listed ones.
    m_restoring = true;
    QHeaderView *header = m_view->horizontalHeader();
    // The next place to fill, counted over the fields that were found. With A B C D on screen and
    // the list C, A, column C moves to 0, giving C A B D; A already stands at 1, and B and D stay
    // behind.
    int target = 0;
    for (const QString &field : fields) {
        const int logical = columnOfId(field);
        if (logical < 0 || logical >= header->count())
            continue;
        const int from = header->visualIndex(logical);
        if (from != target)
            header->moveSection(from, target);
        ++target;
    }
    m_restoring = false;
    m_footer->update();
}

// Puts the view on the dataset's current row. It does nothing while m_syncing is set, that is,
// while this grid is itself moving the dataset or the view.
void DataGrid::syncViewToDataSet()
{
    DataSet *ds = m_dataSet.data();
    if (!ds || m_syncing)
        return;
    m_syncing = true;
    // A closed dataset, or a row the model doesn't have, becomes -1 and clears the view's current
    // index instead of pointing at a wrong row.
    const int source = ds->isOpen() ? ds->currentRow() : -1;
    const int row = source >= 0 && source < m_model->rowCount() ? m_groups->mapFromSource(source) : -1;
    QItemSelectionModel *sel = m_view->selectionModel();
    if (row < 0 || row >= m_groups->rowCount()) {
        sel->clearCurrentIndex();
    } else if (sel->currentIndex().row() != row) {
        // Keeps the column the user was in; without a current index column() is -1 and the first
        // column is used.
        const int column = qMax(0, sel->currentIndex().column());
        const QModelIndex idx = m_groups->index(row, column);
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    }
    m_syncing = false;
}

// Follows a move in the view with the dataset, which may post the row being left and can refuse.
// Moving onto a group row leaves the dataset where it is.
void DataGrid::onViewRowChanged(int viewRow)
{
    // Group rows stand for no record.
    const int row = m_groups->mapToSource(viewRow);
    DataSet *ds = m_dataSet.data();
    if (m_syncing || !ds || !ds->isOpen() || row < 0 || ds->currentRow() == row)
        return;
    if (ds->isEditing() && isReadOnly()) {
        // The row is being added or edited through the screen's boxes: only
        // the screen's save (with its checks) or cancel may end that, so the
        // grid stays on it instead of posting it by moving on.
        syncViewToDataSet();
        return;
    }
    // The move makes the dataset signal its new row, which would call syncViewToDataSet() in the
    // middle of it.
    m_syncing = true;
    QString error;
    try {
        // Record numbers start at 1, rows at 0: row 4 is record 5. A DataSetAbort ends the move
        // without a message, while the other two errors are reported below.
        ds->setRecNo(row + 1);
    } catch (const DataSetAbort &) {
    } catch (const DataSetError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = QStringLiteral("保存失败：") + e.message();
    }
    m_syncing = false;
    if (ds->currentRow() != row) {
        // The dataset could not leave its row (a failed post): stay there.
        syncViewToDataSet();
    }
    // Emitted last, when the grid is back on the dataset's row, so a slot that opens a message box
    // finds both in agreement.
    if (!error.isEmpty())
        Q_EMIT errorOccurred(error);
}

// Saves after each move or resize by the user. Changes made under m_restoring are left out, or a
// reset would write passing default sizes over the saved layout.
void DataGrid::layoutChanged()
{
    if (m_restoring || m_layoutKey.isEmpty())
        return;
    QSettings s;
    saveLayout(s, m_layoutKey);
}

// The key may be set before or after the columns: setColumns() restores the layout too, and a
// restore without columns finds nothing to apply. An empty key stops the saving.
void DataGrid::setLayoutKey(const QString &key)
{
    m_layoutKey = key;
    if (!key.isEmpty()) {
        QSettings s;
        restoreLayout(s, key);
    }
}

void DataGrid::saveLayout(QSettings &settings, const QString &key) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    const QStringList fields = visualFields();
    QStringList widths;
    // The two lists run in parallel, so the width at position i belongs to the field at position
    // i. A hidden column is written as 0.
    for (const QString &f : fields)
        widths << QString::number(header->sectionSize(columnOfId(f)));
    settings.beginGroup(key);
    settings.setValue(QStringLiteral("fields"), fields);
    settings.setValue(QStringLiteral("widths"), widths);
    settings.endGroup();
}

void DataGrid::restoreLayout(QSettings &settings, const QString &key)
{
    settings.beginGroup(key);
    const QStringList fields = settings.value(QStringLiteral("fields")).toStringList();
    const QStringList widths = settings.value(QStringLiteral("widths")).toStringList();
    settings.endGroup();
    // With nothing saved under this key the columns stay as they are declared.
    if (fields.isEmpty())
        return;
    for (int i = 0; i < fields.size(); ++i) {
        const int logical = columnOfId(fields[i]);
        bool ok = false;
        const int w = widths.value(i).toInt(&ok);
        // A missing or unreadable width fails the conversion, and a 0 comes from a column that was
        // hidden. Neither is stored, so such a column gets its usual width while its place in the
        // order is still used.
        if (logical >= 0 && ok && w > 0)
            m_widths.insert(columnId(logical), w);
    }
    applyColumnWidths();
    applyOrder(fields);
}

void DataGrid::setGroupPanelVisible(bool on) { m_groupPanel->setVisible(on); }

// Asks isHidden() and not isVisible(), so the answer is right even before the window itself is
// shown.
bool DataGrid::groupPanelVisible() const { return !m_groupPanel->isHidden(); }

QWidget *DataGrid::groupPanel() const { return m_groupPanel; }

void DataGrid::setGroupPanelHint(const QString &hint)
{
    m_groupHint = hint;
    m_groupPanel->update();
}

QStringList DataGrid::groupFields() const
{
    QStringList out;
    // value() gives an empty column, and so an empty field name, for a number the present columns
    // don't have.
    for (int c : m_groups->groupColumns())
        out << m_model->columns().value(c).field;
    return out;
}

// Replaces the whole grouping, in the order of the fields; names without a column are dropped, and
// an empty list ends the grouping.
void DataGrid::groupBy(const QStringList &fields)
{
    QList<int> columns;
    for (const QString &f : fields) {
        const int c = m_model->columnOfField(f);
        if (c >= 0)
            columns << c;
    }
    applyGroupColumns(columns);
}

// A new group goes after the existing ones. A field already grouped, in whatever case it is
// written, changes nothing and sends no groupingChanged.
void DataGrid::addGroup(const QString &field)
{
    QStringList fields = groupFields();
    if (!fields.contains(field, Qt::CaseInsensitive))
        fields << field;
    groupBy(fields);
}

void DataGrid::removeGroup(const QString &field)
{
    QStringList fields = groupFields();
    fields.removeIf([&field](const QString &f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    groupBy(fields);
}

void DataGrid::applyGroupColumns(const QList<int> &columns)
{
    QHeaderView *header = m_view->horizontalHeader();
    // A copy, because setGroupColumns() replaces the list. It is needed to show the columns that
    // leave the grouping and, at the end, to tell whether anything changed.
    const QList<int> before = m_groups->groupColumns();
    m_restoring = true;
    for (int c : before)
        if (!columns.contains(c) && c < header->count())
            header->setSectionHidden(c, false);
    m_restoring = false;
    m_groups->setGroupColumns(columns);
    // Set again because the modelReset handler, which may have run inside setGroupColumns(),
    // leaves the flag false.
    m_restoring = true;
    // A grouped column is read in its group rows, not repeated on every row.
    for (int c : columns)
        if (c < header->count())
            header->setSectionHidden(c, true);
    m_restoring = false;
    applyColumnWidths();
    m_groupPanel->refresh();
    syncViewToDataSet();
    if (before != columns)
        Q_EMIT groupingChanged();
}

// Watches for a left press on a column header followed by a move upwards out of it. While the
// panel is hidden the header's events pass untouched.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A column header dragged up into the group panel groups by it.
    QHeaderView *header = m_view->horizontalHeader();
    if (watched == header->viewport() && m_groupPanel->isVisible()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            m_headerPress = me->position().toPoint();
            // Another button or a press beside the columns gives -1, and the moves that follow
            // then start no drag.
            m_headerPressSection = me->button() == Qt::LeftButton ? header->logicalIndexAt(m_headerPress) : -1;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerPressSection = -1;
        } else if (event->type() == QEvent::MouseMove && m_headerPressSection >= 0) {
            auto *me = static_cast<QMouseEvent *>(event);
            // Negative y lies above the header, where the panel is. The margin of 4 pixels keeps a
            // slightly unsteady sideways move from turning into a drag: y = -3 does nothing, y =
            // -5 starts it.
            if (me->position().y() < -4 && m_headerPressSection < m_model->columns().size()) {
                const QString field = m_model->columns()[m_headerPressSection].field;
                // Forgotten before drag->exec(), which handles events of its own, so that a
                // further move cannot start a second drag.
                m_headerPressSection = -1;
                // End the header's own move first.
                QMouseEvent release(QEvent::MouseButtonRelease, m_headerPress, header->viewport()->mapToGlobal(m_headerPress),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                // This release passes through this filter too, which lets it go on to the header.
                QApplication::sendEvent(header->viewport(), &release);
                auto *drag = new QDrag(this);
                auto *mime = new QMimeData;
                mime->setData(QLatin1String(kGridColumnMime), field.toUtf8());
                drag->setMimeData(mime);
                drag->exec(Qt::MoveAction);
                // The header must not see this move, as its own drag has just been ended.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavk

#include "moc_data_grid.cpp"
