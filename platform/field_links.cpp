/*
 * Moves values between a dataset's current row and the widgets showing it. A link's load() reads
 * the field and hands it to the subclass's showValue(), with m_loading set so that signals caused
 * by showing aren't taken for typing. A user's change goes through userChanged(), which puts the
 * dataset in edit state and sets m_pending; store() later writes widgetValue() into the field.
 * Text widgets store when they lose the focus or when the data source asks for the record, while
 * lists, check boxes and dates store at once. The bind functions construct a link first and then
 * call initialize().
 */
#include "platform/field_links.h"

#include "platform/dataset.h"
#include "platform/datasource.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace tavk {

QImage imageFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    // QBuffer takes a pointer to a non-const array; the copy shares its data, so no picture bytes
    // are duplicated.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Picks the decoder by looking at the bytes, since a buffer has no file name to go by. Bytes
    // that no decoder accepts give a null image.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(DataSource *source, const QString &field, QWidget *widget, bool readOnly)
    : QObject(widget), m_source(source), m_field(field), m_readOnly(readOnly)
{
    // The link is a child of its widget, so these connections end when the widget is destroyed.
    connect(source, &DataSource::dataChanged, this, &FieldLink::load);
    connect(source, &DataSource::stateChanged, this, &FieldLink::onStateChanged);
    connect(source, &DataSource::updateRecord, this, &FieldLink::onUpdateRecord);
}

void FieldLink::initialize()
{
    setWidgetReadOnly(m_readOnly);
    load();
}

DataSet *FieldLink::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

// Shows the field's value, or blank when there is no dataset, no open row or no such field. A
// pending change survives only while the dataset is editing; outside edit state it is dropped and
// the stored value replaces it.
void FieldLink::load()
{
    DataSet *ds = dataSet();
    // Keep what the user is typing until it is stored.
    if (m_pending && ds && ds->isEditing())
        return;
    m_pending = false;
    m_loading = true;
    // Clears the flag on every way out, also when reading or showing the value throws; left set,
    // it would make userChanged() ignore the user from then on.
    auto guard = qScopeGuard([this] { m_loading = false; });
    if (!ds || !ds->isOpen() || ds->isEmpty() || ds->fieldIndex(m_field) < 0)
        showValue(QVariant(), false);
    else
        showValue(ds->value(m_field), true);
}

// Leaving edit state, by post or cancel, ends any pending change, so the widget goes back to what
// the dataset holds. Entering it does nothing here, which keeps the keystroke that started the
// edit.
void FieldLink::onStateChanged()
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isEditing()) {
        m_pending = false;
        load();
    }
}

void FieldLink::onUpdateRecord() { store(true); }

void FieldLink::flush() { store(false); }

// Returns true when the change may stand and is now pending. On false the widget was either being
// loaded, has no open dataset, or was reloaded with the field's value.
bool FieldLink::userChanged()
{
    if (m_loading)
        return false;
    DataSet *ds = dataSet();
    if (!ds || !ds->isOpen())
        return false;
    // A non-null dataset means m_source is alive, so it can be used from here on. A change that
    // isn't allowed is undone on screen by the reload.
    if (m_readOnly || (!ds->isEditing() && !m_source->autoEdit())) {
        load();
        return false;
    }
    if (!ds->isEditing()) {
        // Set before edit(), because a reload signalled while the dataset enters edit state would
        // otherwise overwrite the character just typed.
        m_pending = true;
        try {
            ds->edit();
        } catch (const DataSetAbort &) {
            // Cleared before load(), which would keep the typed text if the dataset were editing.
            // An abort is silent; the other two errors are also sent to the source.
            m_pending = false;
            load();
            return false;
        } catch (const DataSetError &e) {
            m_pending = false;
            load();
            Q_EMIT m_source->errorOccurred(e.message());
            return false;
        } catch (const DbError &e) {
            m_pending = false;
            load();
            Q_EMIT m_source->errorOccurred(e.message());
            return false;
        }
    }
    m_pending = true;
    return true;
}

void FieldLink::userChose()
{
    if (userChanged())
        store(false);
}

// Writes the widget's value into the field. True means stored or nothing to store. A failure goes
// to the dataset when fromPost is set, otherwise to the source's errorOccurred signal.
bool FieldLink::store(bool fromPost)
{
    if (!m_pending)
        return true;
    DataSet *ds = dataSet();
    if (!ds || !ds->isOpen() || ds->fieldIndex(m_field) < 0) {
        m_pending = false;
        return true;
    }
    const QVariant v = widgetValue();
    // Not pending while the value goes in, so the reload it causes shows the
    // stored form ("1.50" typed shows as stored).
    m_pending = false;
    QString error;
    try {
        ds->fieldByName(m_field).setValue(v);
        return true;
    } catch (const DataSetAbort &) {
        // An abort drops the change without a message: m_pending is already false, so load() puts
        // the field's value back.
        load();
        return false;
    } catch (const DataSetError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = e.message();
    }
    m_pending = true;  // the post will ask again and fail with the same message
    if (fromPost)
        ds->reportUpdateError(error);
    else
        Q_EMIT m_source->errorOccurred(error);
    return false;
}

// ---------------------------------------------------------------- line edit

LineEditLink::LineEditLink(DataSource *source, const QString &field, QLineEdit *edit, bool readOnly)
    : FieldLink(source, field, edit, readOnly), m_edit(edit)
{
    // textEdited fires for typing but not for setText(), so showing a value never looks like a
    // user's change.
    connect(edit, &QLineEdit::textEdited, this, [this] { userChanged(); });
    connect(edit, &QLineEdit::editingFinished, this, &FieldLink::flush);
}

void LineEditLink::showValue(const QVariant &value, bool)
{
    const QString text = values::toText(value);
    // Setting the same text again would move the cursor to the end and lose the undo history.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

QVariant LineEditLink::widgetValue() const { return m_edit->text(); }

void LineEditLink::setWidgetReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

// ---------------------------------------------------------------- lookup combo

LookupComboLink::LookupComboLink(DataSource *source, const QString &field, QComboBox *combo, DataSet *lookup,
                                 const QString &keyField, const QString &displayField, bool readOnly)
    : ComboKeyLink(source, field, combo, readOnly), m_lookup(lookup), m_keyField(keyField), m_displayField(displayField)
{
    // activated fires only when the user picks an item, not when the current index is set by code.
    connect(combo, &QComboBox::activated, this, [this] { userChose(); });
    if (lookup) {
        connect(lookup, &DataSet::reset, this, &LookupComboLink::reloadList);
        connect(lookup, &DataSet::rowInserted, this, &LookupComboLink::reloadList);
        connect(lookup, &DataSet::rowRemoved, this, &LookupComboLink::reloadList);
        connect(lookup, &DataSet::rowsChanged, this, &LookupComboLink::reloadList);
    }
}

ComboKeyLink::ComboKeyLink(DataSource *source, const QString &field, QComboBox *combo, bool readOnly)
    : FieldLink(source, field, combo, readOnly), m_combo(combo)
{
}

// Selects the item whose key equals value. A null value leaves nothing selected and no text; a key
// without an item leaves nothing selected but shows missingName(), as edit text or, in a box that
// isn't editable, as the placeholder.
void ComboKeyLink::showValue(const QVariant &value, bool)
{
    const QSignalBlocker block(m_combo);
    int found = -1;
    if (!values::isNull(value)) {
        if (m_indexedCount != m_combo->count()) {
            m_items.clear();
            m_indexedCount = m_combo->count();
            for (int i = 0; i < m_indexedCount; ++i)
                m_items.add(i, m_combo->itemData(i));
        }
        found = m_items.find(value);
    }
    m_combo->setCurrentIndex(found);
    if (found >= 0 || values::isNull(value)) {
        m_combo->setPlaceholderText(QString());
        return;
    }
    const QString name = missingName(value);
    if (m_combo->isEditable())
        m_combo->setEditText(name);
    else
        m_combo->setPlaceholderText(name);
}

// No current item gives a null value, so storing it empties the field.
QVariant ComboKeyLink::widgetValue() const
{
    const int i = m_combo->currentIndex();
    return i >= 0 ? m_combo->itemData(i) : QVariant();
}

// A combo box has no read-only mode, so it is disabled instead.
void ComboKeyLink::setWidgetReadOnly(bool readOnly) { m_combo->setEnabled(!readOnly); }

void LookupComboLink::reloadList()
{
    {
        // Filling the list is not a user's choice.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        // The index is rebuilt only when the item count differs. Replacing 5 items by 5 others
        // would go unnoticed, so the remembered count becomes -1, which no list can have.
        itemsRefilled();
        DataSet *l = m_lookup.data();
        if (l && l->isOpen()) {
            const int k = l->fieldIndex(m_keyField), d = l->fieldIndex(m_displayField);
            if (k >= 0 && d >= 0) {
                const int n = l->recordCount();
                for (int r = 0; r < n; ++r)
                    m_combo->addItem(values::toText(l->valueAt(r, d)), l->valueAt(r, k));
            }
        }
    }
    // Clearing the list lost the current item; this selects the field's key again among the new
    // ones.
    load();
}

QString LookupComboLink::missingName(const QVariant &key)
{
    DataSet *l = m_lookup.data();
    if (l && l->isOpen() && l->fieldIndex(m_keyField) >= 0 && l->fieldIndex(m_displayField) >= 0)
        return values::toText(l->lookupValue(m_keyField, key, m_displayField));
    return QString();
}

// ---------------------------------------------------------------- check box

CheckBoxLink::CheckBoxLink(DataSource *source, const QString &field, QCheckBox *box, bool readOnly)
    : FieldLink(source, field, box, readOnly), m_box(box)
{
    connect(box, &QCheckBox::clicked, this, [this] { userChose(); });
}

void CheckBoxLink::showValue(const QVariant &value, bool)
{
    // Null and anything that isn't a number show as unchecked; -1 shows as checked.
    bool on = false;
    if (auto n = values::toNumber(value))
        on = !n->isZero();
    const QSignalBlocker block(m_box);
    m_box->setChecked(on);
}

QVariant CheckBoxLink::widgetValue() const { return m_box->isChecked() ? 1 : 0; }

void CheckBoxLink::setWidgetReadOnly(bool readOnly) { m_box->setEnabled(!readOnly); }

// ---------------------------------------------------------------- date edit

DateEditLink::DateEditLink(DataSource *source, const QString &field, QDateTimeEdit *edit, bool readOnly)
    : FieldLink(source, field, edit, readOnly), m_edit(edit)
{
    // An empty value shows as blank at the editor's minimum.
    if (edit->specialValueText().isEmpty())
        edit->setSpecialValueText(QStringLiteral(" "));
    // dateTimeChanged also fires when showValue() sets the date, so changes made while loading are
    // skipped.
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!isLoading())
            userChose();
    });
}

// Judged by the display format: yyyy-MM-dd has no time sections and stores a date, while
// yyyy-MM-dd HH:mm stores a date-time.
bool DateEditLink::dateOnly() const { return !(m_edit->displayedSections() & QDateTimeEdit::TimeSections_Mask); }

void DateEditLink::showValue(const QVariant &value, bool)
{
    auto dt = values::toDateTime(value);
    m_edit->setDateTime(dt ? *dt : m_edit->minimumDateTime());
}

// The reverse of showValue(): null is shown as the editor's minimum, and the minimum is read back
// as null.
QVariant DateEditLink::widgetValue() const
{
    const QDateTime dt = m_edit->dateTime();
    if (!m_edit->specialValueText().isEmpty() && dt == m_edit->minimumDateTime())
        return QVariant();
    if (dateOnly())
        return dt.date();
    // Rebuilt from its parts, so the result is plain local time whatever time zone the editor
    // uses.
    return QDateTime(dt.date(), dt.time());
}

void DateEditLink::setWidgetReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

// ---------------------------------------------------------------- memo

MemoLink::MemoLink(DataSource *source, const QString &field, QPlainTextEdit *edit, bool readOnly)
    : FieldLink(source, field, edit, readOnly), m_edit(edit)
{
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!isLoading())
            userChanged();
    });
    // QPlainTextEdit has no editingFinished signal; watching for the loss of focus takes its
    // place.
    edit->installEventFilter(this);
}

bool MemoLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        flush();
    // The event is passed on, so the editor still handles its own loss of focus.
    return FieldLink::eventFilter(watched, event);
}

void MemoLink::showValue(const QVariant &value, bool)
{
    const QString text = values::toText(value);
    if (m_edit->toPlainText() != text)
        m_edit->setPlainText(text);
}

QVariant MemoLink::widgetValue() const { return m_edit->toPlainText(); }

void MemoLink::setWidgetReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

// ---------------------------------------------------------------- picture

PictureLink::PictureLink(DataSource *source, const QString &field, QLabel *label)
    : FieldLink(source, field, label, true), m_label(label)
{
}

// Keeps the decoded image for image() beside the pixmap in the label. Nothing here calls
// userChanged(), so a picture is never written back.
void PictureLink::showValue(const QVariant &value, bool)
{
    m_image = values::isNull(value) ? QImage() : imageFromBytes(value.toByteArray());
    if (m_image.isNull())
        m_label->clear();
    else
        m_label->setPixmap(QPixmap::fromImage(m_image));
}

namespace {

// initialize() calls virtual methods that the base constructor couldn't reach in the subclass, so
// it runs once the link is complete.
template <class Link>
Link *prepared(Link *link, bool)
{
    link->initialize();
    return link;
}

}  // namespace

FieldLink *bindLineEdit(DataSource *source, QLineEdit *edit, const QString &field, bool readOnly)
{
    return prepared(new LineEditLink(source, field, edit, readOnly), readOnly);
}

FieldLink *bindLookupCombo(DataSource *source, QComboBox *combo, const QString &field, DataSet *lookup, const QString &keyField,
                                       const QString &displayField, bool readOnly)
{
    auto *link = new LookupComboLink(source, field, combo, lookup, keyField, displayField, readOnly);
    link->initialize();
    // The constructor only listens for later changes of the lookup; rows it already holds are read
    // here.
    link->reloadList();
    return link;
}

FieldLink *bindCheckBox(DataSource *source, QCheckBox *box, const QString &field, bool readOnly)
{
    return prepared(new CheckBoxLink(source, field, box, readOnly), readOnly);
}

FieldLink *bindDateEdit(DataSource *source, QDateTimeEdit *edit, const QString &field, bool readOnly)
{
    return prepared(new DateEditLink(source, field, edit, readOnly), readOnly);
}

FieldLink *bindMemo(DataSource *source, QPlainTextEdit *edit, const QString &field, bool readOnly)
{
    return prepared(new MemoLink(source, field, edit, readOnly), readOnly);
}

FieldLink *bindPicture(DataSource *source, QLabel *label, const QString &field)
{
    return prepared(new PictureLink(source, field, label), true);
}

}  // namespace tavk

#include "moc_field_links.cpp"
