/*
 * Passes a DataSet's signals on to whoever listens to the DataSource, so listeners stay connected
 * when the dataset is exchanged. setDataSet drops the old connections, makes new ones and then
 * announces both state and data. The dataset is held by a QPointer and not owned.
 */
#include "platform/datasource.h"

#include "platform/dataset.h"

namespace tavk {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent) { setDataSet(dataSet); }

void DataSource::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Without this the former dataset would go on triggering signals here.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

void DataSource::connectDataSet()
{
    DataSet *ds = m_dataSet.data();
    if (!ds)
        return;
    m_connections << connect(ds, &DataSet::currentRowChanged, this, [this] {
        Q_EMIT dataChanged();
        Q_EMIT scrolled();
    });
    m_connections << connect(ds, &DataSet::rowsChanged, this, [this](int first, int last) {
        // Changes to other rows are not passed on: rows 3 to 5 matter only while the current row
        // is among them.
        const int cur = m_dataSet ? m_dataSet->currentRow() : -1;
        if (cur >= first && cur <= last)
            Q_EMIT dataChanged();
    });
    m_connections << connect(ds, &DataSet::reset, this, &DataSource::dataChanged);
    m_connections << connect(ds, &DataSet::stateChanged, this, &DataSource::stateChanged);
    m_connections << connect(ds, &DataSet::updateRecord, this, &DataSource::updateRecord);
    // Qt clears QPointers before it emits destroyed, so listeners already get null from dataSet().
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        Q_EMIT stateChanged();
        Q_EMIT dataChanged();
    });
}

}  // namespace tavk

#include "moc_datasource.cpp"
