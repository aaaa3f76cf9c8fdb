#include "platform/more_rows.h"

#include "platform/dataset.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace tavk {

namespace {

// Lives as a child of its dataset; the dataset's closing ends it.
class MoreRowsHolder : public QObject {
public:
    MoreRowsHolder(DataSet *dataSet, MoreRowsReader reader) : QObject(dataSet), reader(std::move(reader))
    {
        setObjectName(QStringLiteral("tavk_more_rows"));
        connect(dataSet, &DataSet::afterClose, this, [this] { retire(); });
    }
    // Out of its dataset at once (a new reader may follow before the event
    // loop deletes this one), deleted later.
    void retire()
    {
        reader = {};
        disconnect();
        setParent(nullptr);
        deleteLater();
    }
    MoreRowsReader reader;
};

MoreRowsHolder *holderOf(const DataSet &dataSet)
{
    auto *h = dataSet.findChild<MoreRowsHolder *>(QStringLiteral("tavk_more_rows"), Qt::FindDirectChildrenOnly);
    return h && h->reader ? h : nullptr;
}

}  // namespace

void setMoreRows(DataSet &dataSet, MoreRowsReader reader)
{
    if (auto *old = dataSet.findChild<MoreRowsHolder *>(QStringLiteral("tavk_more_rows"), Qt::FindDirectChildrenOnly))
        old->retire();
    if (reader && dataSet.isOpen())
        new MoreRowsHolder(&dataSet, std::move(reader));
}

bool hasMoreRows(const DataSet &dataSet)
{
    return dataSet.isOpen() && holderOf(dataSet) != nullptr;
}

void readMoreRows(DataSet &dataSet)
{
    MoreRowsHolder *h = holderOf(dataSet);
    if (!h || dataSet.state() != DataSet::Browse)
        return;
    // Taken first: a failing read leaves nothing half done that a repaint
    // could ask for again.
    MoreRowsReader reader = std::move(h->reader);
    h->reader = {};
    if (reader(dataSet) && dataSet.isOpen() && holderOf(dataSet) == nullptr)
        h->reader = std::move(reader);
}

void readAllRows(DataSet &dataSet)
{
    while (hasMoreRows(dataSet) && dataSet.state() == DataSet::Browse)
        readMoreRows(dataSet);
}

void readOnWhenScrolled(QAbstractItemView *view, DataSet *dataSet)
{
    if (!view || !dataSet)
        return;
    QScrollBar *bar = view->verticalScrollBar();
    QPointer<DataSet> ds(dataSet);
    QPointer<QAbstractItemView> v(view);
    auto atEnd = [ds, v, bar] {
        if (!ds || !v || !v->isVisible() || !hasMoreRows(*ds) || bar->value() < bar->maximum())
            return;
        // A view whose rows were laid out anew has no range until it lays
        // them out again: its end shows only where the row at its bottom
        // is its last.
        const QAbstractItemModel *m = v->model();
        const QModelIndex bottom = v->indexAt(QPoint(1, v->viewport()->height() - 2));
        if (m && bottom.isValid() && bottom.row() < m->rowCount() - 1)
            return;
        readMoreRows(*ds);
    };
    // Queued: the range changes while the view lays its rows out.
    QObject::connect(bar, &QScrollBar::valueChanged, view, atEnd, Qt::QueuedConnection);
    QObject::connect(bar, &QScrollBar::rangeChanged, view, atEnd, Qt::QueuedConnection);
    // A new result that does not fill the view moves no scroll bar.
    QObject::connect(dataSet, &DataSet::afterOpen, view, atEnd, Qt::QueuedConnection);
    QTimer::singleShot(0, view, atEnd);
}

}  // namespace tavk
