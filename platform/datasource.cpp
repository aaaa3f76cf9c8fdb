#include "platform/datasource.h"

#include "platform/dataset.h"
#include "platform/field_links.h"

namespace tavk {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent) { setDataSet(dataSet); }

void DataSource::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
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
        const int cur = m_dataSet ? m_dataSet->currentRow() : -1;
        if (cur >= first && cur <= last)
            Q_EMIT dataChanged();
    });
    m_connections << connect(ds, &DataSet::reset, this, &DataSource::dataChanged);
    m_connections << connect(ds, &DataSet::stateChanged, this, &DataSource::stateChanged);
    m_connections << connect(ds, &DataSet::updateRecord, this, &DataSource::updateRecord);
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        Q_EMIT stateChanged();
        Q_EMIT dataChanged();
    });
}

namespace {

template <class Link>
Link *prepared(Link *link, bool)
{
    link->initialize();
    return link;
}

}  // namespace

FieldLink *DataSource::bindLineEdit(QLineEdit *edit, const QString &field, bool readOnly)
{
    return prepared(new LineEditLink(this, field, edit, readOnly), readOnly);
}

FieldLink *DataSource::bindLookupCombo(QComboBox *combo, const QString &field, DataSet *lookup, const QString &keyField,
                                       const QString &displayField, bool readOnly)
{
    auto *link = new LookupComboLink(this, field, combo, lookup, keyField, displayField, readOnly);
    link->initialize();
    link->reloadList();
    return link;
}

FieldLink *DataSource::bindCheckBox(QCheckBox *box, const QString &field, bool readOnly)
{
    return prepared(new CheckBoxLink(this, field, box, readOnly), readOnly);
}

FieldLink *DataSource::bindDateEdit(QDateTimeEdit *edit, const QString &field, bool readOnly)
{
    return prepared(new DateEditLink(this, field, edit, readOnly), readOnly);
}

FieldLink *DataSource::bindMemo(QPlainTextEdit *edit, const QString &field, bool readOnly)
{
    return prepared(new MemoLink(this, field, edit, readOnly), readOnly);
}

FieldLink *DataSource::bindPicture(QLabel *label, const QString &field)
{
    return prepared(new PictureLink(this, field, label), true);
}

}  // namespace tavk
