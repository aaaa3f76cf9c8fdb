// Links a DataSet to the widgets that show its current row. Widgets bind to
// fields through the bind* helpers; editing a bound widget puts the dataset
// into edit state, or writes the value when it is already editing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>


namespace tavk {

class DataSet;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(DataSet *dataSet, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    // Editing a widget enters edit state by itself (on by default); when off,
    // widgets accept typing only while the screen has the dataset editing.
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

Q_SIGNALS:
    // The current row's values changed, or another row became current.
    void dataChanged();
    void stateChanged();
    void scrolled();
    // Bound widgets write what they still hold (before a post).
    void updateRecord();
    // A widget's edit was refused (bad text, a vetoed edit); the widget shows
    // the stored value again.
    void errorOccurred(const QString &message);

private:
    void connectDataSet();

    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    bool m_autoEdit = true;
};

}  // namespace tavk
