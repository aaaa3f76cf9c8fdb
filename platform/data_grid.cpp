#include "platform/data_grid.h"

#include "platform/dataset.h"

#include <QHeaderView>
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
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView *header = m_view->horizontalHeader();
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

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_view(new QTableView(this)), m_model(new DataSetModel(this)),
      m_footer(new GridFooter(m_view, m_model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_footer->hide();
    // Focusing the grid (a caller's match grid, by name) puts the keys on its rows.
    setFocusProxy(m_view);

    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(m_model, &DataSetModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    // Edited and added rows may carry longer numbers: fit once the model settles.
    connect(m_model, &DataSetModel::footerChanged, this, &DataGrid::scheduleNumberFit);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleNumberFit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleNumberFit);
    connect(m_model, &DataSetModel::errorOccurred, this, &DataGrid::errorOccurred);
    // A model reset (reopen, filter) gives the header its default order and
    // sizes: keep the user's.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_orderBeforeReset = visualFields(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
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
        if (size < needed) {
            QMetaObject::invokeMethod(this, [this, logical, needed] {
                m_restoring = true;
                m_view->horizontalHeader()->resizeSection(logical, needed);
                m_restoring = false;
                m_footer->update();
            }, Qt::QueuedConnection);
            size = needed;
        }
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

DataGrid::~DataGrid() = default;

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
    if (!m_layoutKey.isEmpty()) {
        QSettings s;
        restoreLayout(s, m_layoutKey);
    }
}

QVector<GridColumn> DataGrid::columns() const
{
    QVector<GridColumn> out = m_model->columns();
    for (int i = 0; i < out.size(); ++i)
        out[i].width = m_widths.value(columnId(i), out[i].width);
    return out;
}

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
        int width = m_widths.value(columnId(i), cols[i].width);
        // Columns nobody declared fit what they show (a name, a document
        // number), within reason.
        if (m_model->autoColumns() && !m_widths.contains(columnId(i)))
            width = qBound(width, qMax(static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(i), header->sectionSizeHint(i)) + 8, 320);
        header->resizeSection(i, width);
    }
    m_restoring = false;
    m_footer->setVisible(m_model->hasFooter());
    fitNumberColumns();
}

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

int DataGrid::numberColumnWidth(int logical) const
{
    if (logical < 0 || logical >= m_model->columns().size() || !isNumberColumn(logical))
        return 0;
    // The longest texts decide (figures are of one width in the fonts we
    // use); only those are measured. Very long lists are sampled from the top.
    const int rows = qMin(m_model->rowCount(), MaxFitRows);
    QString longest = m_model->footerText(logical);
    for (int r = 0; r < rows; ++r) {
        const QString t = m_model->displayText(r, logical);
        if (t.size() > longest.size())
            longest = t;
    }
    if (longest.isEmpty())
        return 0;
    const int text = qMax(m_view->fontMetrics().horizontalAdvance(longest), m_footer->fontMetrics().horizontalAdvance(longest));
    // The cell's and the footer's padding on both sides, and the grid line.
    return text + 14;
}

void DataGrid::fitNumberColumns()
{
    m_fitPending = false;
    QHeaderView *header = m_view->horizontalHeader();
    m_restoring = true;
    for (int i = 0; i < m_model->columns().size() && i < header->count(); ++i) {
        const int needed = numberColumnWidth(i);
        if (needed > header->sectionSize(i))
            header->resizeSection(i, needed);
    }
    m_restoring = false;
    m_footer->update();
}

void DataGrid::scheduleNumberFit()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, &DataGrid::fitNumberColumns, Qt::QueuedConnection);
}

QString DataGrid::columnId(int logical) const
{
    // The field, and for a field shown twice "field#2" for the second one.
    const auto &cols = m_model->columns();
    const QString field = cols[logical].field.toLower();
    int seen = 0;
    for (int i = 0; i < logical; ++i)
        if (cols[i].field.toLower() == field)
            ++seen;
    return seen == 0 ? field : field + QLatin1Char('#') + QString::number(seen + 1);
}

int DataGrid::columnOfId(const QString &id) const
{
    for (int i = 0; i < m_model->columns().size(); ++i)
        if (columnId(i) == id.toLower())
            return i;
    return -1;
}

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

void DataGrid::syncViewToDataSet()
{
    DataSet *ds = m_dataSet.data();
    if (!ds || m_syncing)
        return;
    m_syncing = true;
    const int row = ds->isOpen() ? ds->currentRow() : -1;
    QItemSelectionModel *sel = m_view->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        sel->clearCurrentIndex();
    } else if (sel->currentIndex().row() != row) {
        const int column = qMax(0, sel->currentIndex().column());
        const QModelIndex idx = m_model->index(row, column);
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    }
    m_syncing = false;
}

void DataGrid::onViewRowChanged(int row)
{
    DataSet *ds = m_dataSet.data();
    if (m_syncing || !ds || !ds->isOpen() || row < 0 || ds->currentRow() == row)
        return;
    m_syncing = true;
    QString error;
    try {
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
    if (!error.isEmpty())
        Q_EMIT errorOccurred(error);
}

void DataGrid::layoutChanged()
{
    if (m_restoring || m_layoutKey.isEmpty())
        return;
    QSettings s;
    saveLayout(s, m_layoutKey);
}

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
    if (fields.isEmpty())
        return;
    for (int i = 0; i < fields.size(); ++i) {
        const int logical = columnOfId(fields[i]);
        bool ok = false;
        const int w = widths.value(i).toInt(&ok);
        if (logical >= 0 && ok && w > 0)
            m_widths.insert(columnId(logical), w);
    }
    applyColumnWidths();
    applyOrder(fields);
}

}  // namespace tavk
