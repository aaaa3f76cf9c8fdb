// One widget bound to one field of a data source's dataset. Made by the
// bind* helpers below.
#pragma once

#include "platform/datasource.h"

#include <QImage>
#include <QObject>
#include "platform/key_index.h"

#include <QPointer>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tavk {

class DataSet;
class DataSource;

class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(DataSource *source, const QString &field, QWidget *widget, bool readOnly);
    QString fieldName() const { return m_field; }
    DataSource *source() const { return m_source; }
    bool isReadOnly() const { return m_readOnly; }
    // Applies the read-only setting and shows the value (called once by the
    // bind helpers).
    void initialize();
    // Shows the current row's value (empty when there is no row).
    void load();
    // Writes a change the user made and that is not stored yet.
    void flush();

protected:
    virtual void showValue(const QVariant &value, bool hasRow) = 0;
    virtual QVariant widgetValue() const = 0;
    virtual void setWidgetReadOnly(bool readOnly) = 0;
    // The user changed the widget: enter edit state, remember the change.
    bool userChanged();
    // userChanged() and store at once (lists, check boxes, dates).
    void userChose();
    DataSet *dataSet() const;
    bool isLoading() const { return m_loading; }

private:
    void onStateChanged();
    void onUpdateRecord();
    bool store(bool fromPost);

    QPointer<DataSource> m_source;
    QString m_field;
    bool m_readOnly;
    bool m_loading = false;
    bool m_pending = false;
};

class LineEditLink : public FieldLink {
    Q_OBJECT
public:
    LineEditLink(DataSource *source, const QString &field, QLineEdit *edit, bool readOnly);

protected:
    void showValue(const QVariant &value, bool hasRow) override;
    QVariant widgetValue() const override;
    void setWidgetReadOnly(bool readOnly) override;

private:
    QLineEdit *m_edit;
};

// A drop-down whose items carry their keys (item data): the current item
// follows the field's key, found through an index of the items (made at the
// first value shown after the items changed in number: showing a row does
// not walk a list of thousands of customers); a key without an item shows
// the name missingName() gives.
class ComboKeyLink : public FieldLink {
public:
    ComboKeyLink(DataSource *source, const QString &field, QComboBox *combo, bool readOnly);

protected:
    void showValue(const QVariant &value, bool hasRow) override;
    QVariant widgetValue() const override;
    void setWidgetReadOnly(bool readOnly) override;
    virtual QString missingName(const QVariant &key) = 0;
    // Called after the items were filled again.
    void itemsRefilled()
    {
        m_items.clear();
        m_indexedCount = -1;
    }

    QComboBox *m_combo;

private:
    KeyIndex m_items;
    int m_indexedCount = -1;
};

class LookupComboLink : public ComboKeyLink {
    Q_OBJECT
public:
    LookupComboLink(DataSource *source, const QString &field, QComboBox *combo, DataSet *lookup, const QString &keyField,
                    const QString &displayField, bool readOnly);
    // Fills the list again from the lookup's rows.
    void reloadList();

protected:
    // A key the list doesn't offer (a filtered-out row) still shows its name.
    QString missingName(const QVariant &key) override;

private:
    QPointer<DataSet> m_lookup;
    QString m_keyField;
    QString m_displayField;
};

class CheckBoxLink : public FieldLink {
    Q_OBJECT
public:
    CheckBoxLink(DataSource *source, const QString &field, QCheckBox *box, bool readOnly);

protected:
    void showValue(const QVariant &value, bool hasRow) override;
    QVariant widgetValue() const override;
    void setWidgetReadOnly(bool readOnly) override;

private:
    QCheckBox *m_box;
};

class DateEditLink : public FieldLink {
    Q_OBJECT
public:
    DateEditLink(DataSource *source, const QString &field, QDateTimeEdit *edit, bool readOnly);

protected:
    void showValue(const QVariant &value, bool hasRow) override;
    QVariant widgetValue() const override;
    void setWidgetReadOnly(bool readOnly) override;

private:
    bool dateOnly() const;
    QDateTimeEdit *m_edit;
};

class MemoLink : public FieldLink {
    Q_OBJECT
public:
    MemoLink(DataSource *source, const QString &field, QPlainTextEdit *edit, bool readOnly);

protected:
    void showValue(const QVariant &value, bool hasRow) override;
    QVariant widgetValue() const override;
    void setWidgetReadOnly(bool readOnly) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_edit;
};

class PictureLink : public FieldLink {
    Q_OBJECT
public:
    PictureLink(DataSource *source, const QString &field, QLabel *label);
    QImage image() const { return m_image; }

protected:
    void showValue(const QVariant &value, bool hasRow) override;
    QVariant widgetValue() const override { return QVariant(); }
    void setWidgetReadOnly(bool) override {}

private:
    QLabel *m_label;
    QImage m_image;
};

// Picture bytes as stored in a blob column (BMP, JPEG, GIF, ICO, PNG); a
// null image when they are empty or not a picture.
QImage imageFromBytes(const QByteArray &bytes);

// The links are children of their widgets and end with them.
FieldLink *bindLineEdit(DataSource *source, QLineEdit *edit, const QString &field, bool readOnly = false);
// The list shows displayField of the lookup's rows (as filtered); the
// field stores keyField of the chosen row.
FieldLink *bindLookupCombo(DataSource *source, QComboBox *combo, const QString &field, DataSet *lookup,
                           const QString &keyField, const QString &displayField, bool readOnly = false);
// Checked when the value is not zero; writes 1 or 0.
FieldLink *bindCheckBox(DataSource *source, QCheckBox *box, const QString &field, bool readOnly = false);
// QDateEdit stores a date, QDateTimeEdit a date-time.
FieldLink *bindDateEdit(DataSource *source, QDateTimeEdit *edit, const QString &field, bool readOnly = false);
FieldLink *bindMemo(DataSource *source, QPlainTextEdit *edit, const QString &field, bool readOnly = false);
// Picture bytes (BMP, JPEG, GIF, ICO) shown in a label; read-only.
FieldLink *bindPicture(DataSource *source, QLabel *label, const QString &field);

}  // namespace tavk
