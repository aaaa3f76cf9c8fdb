// Links a DataSet to the widgets that show its current row. Widgets bind to
// fields through the bind* helpers; editing a bound widget puts the dataset
// into edit state, or writes the value when it is already editing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tavk {

class DataSet;
class FieldLink;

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

    // The links are children of their widgets and end with them.
    FieldLink *bindLineEdit(QLineEdit *edit, const QString &field, bool readOnly = false);
    // The list shows displayField of the lookup's rows (as filtered); the
    // field stores keyField of the chosen row.
    FieldLink *bindLookupCombo(QComboBox *combo, const QString &field, DataSet *lookup, const QString &keyField,
                               const QString &displayField, bool readOnly = false);
    // Checked when the value is not zero; writes 1 or 0.
    FieldLink *bindCheckBox(QCheckBox *box, const QString &field, bool readOnly = false);
    // QDateEdit stores a date, QDateTimeEdit a date-time.
    FieldLink *bindDateEdit(QDateTimeEdit *edit, const QString &field, bool readOnly = false);
    FieldLink *bindMemo(QPlainTextEdit *edit, const QString &field, bool readOnly = false);
    // Picture bytes (BMP, JPEG, GIF, ICO) shown in a label; read-only.
    FieldLink *bindPicture(QLabel *label, const QString &field);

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
