/*
 * Carries a lookup's writes into a form by name. Datasets and controls registered by hand are
 * tried first and the form's children second, while values and steps go to the functions the
 * screen handed in. A missing control, value handler or step throws DataSetError, which ends the
 * dialog's choice; a missing dataset comes back as null and the dialog reports it.
 */
#include "core/dialogs/lookup_target.h"

#include "platform/dataset.h"
#include "platform/dataset_values.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

namespace tavk {

FormLookupTarget::FormLookupTarget(QWidget *form) : m_form(form) {}

FormLookupTarget &FormLookupTarget::addDataSet(const QString &name, DataSet *dataSet)
{
    m_dataSets.insert(name, dataSet);
    return *this;
}

FormLookupTarget &FormLookupTarget::addControl(const QString &name, QWidget *control)
{
    m_controls.insert(name, control);
    return *this;
}

FormLookupTarget &FormLookupTarget::onValue(std::function<void(const QString &, const QVariant &)> handler)
{
    m_valueHandler = std::move(handler);
    return *this;
}

FormLookupTarget &FormLookupTarget::onStep(const QString &step, std::function<void()> handler)
{
    m_steps.insert(step, std::move(handler));
    return *this;
}

DataSet *FormLookupTarget::lookupDataSet(const QString &name)
{
    // The table holds QPointers, so a registered dataset that has been destroyed reads as null and
    // the search goes on among the form's children.
    if (DataSet *ds = m_dataSets.value(name))
        return ds;
    return m_form ? m_form->findChild<DataSet *>(name) : nullptr;
}

QWidget *FormLookupTarget::control(const QString &name)
{
    QWidget *w = m_controls.value(name);
    if (!w && m_form)
        w = m_form->findChild<QWidget *>(name);
    if (!w)
        throw DataSetError(QStringLiteral("调用窗口中没有控件：") + name);
    return w;
}

void FormLookupTarget::setControlValue(const QString &name, const QVariant &value)
{
    QWidget *w = control(name);
    const QString text = values::toText(value);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // An editable combo takes text that isn't in its list. A plain one can only show an item,
        // and text it doesn't have gives index -1, no selection.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(text);
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        // Rounded to a whole number before the scale is divided out, so 2.6 shows as 3 and isn't
        // cut to 2. A value that is no number shows as 0.
        spin->setValue(values::toNumber(value).value_or(Money()).rounded(0).raw() / Money::Scale);
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w)) {
        dspin->setValue(values::toNumber(value).value_or(Money()).toDouble());
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->setPlainText(text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
        rich->setPlainText(text);
    } else if (!w->setProperty("text", text)) {
        // setProperty returns false when the widget's class declares no text property.
        throw DataSetError(QStringLiteral("控件不能显示文字：") + name);
    }
}

void FormLookupTarget::focusControl(const QString &name)
{
    QWidget *w = control(name);
    w->setFocus();
    // What the box holds (a default quantity, a price) is replaced by what
    // the user types next, not added to.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
}

void FormLookupTarget::disableControl(const QString &name) { control(name)->setEnabled(false); }

void FormLookupTarget::setCallerValue(const QString &name, const QVariant &value)
{
    if (!m_valueHandler)
        throw DataSetError(QStringLiteral("调用窗口不接收数值：") + name);
    m_valueHandler(name, value);
}

void FormLookupTarget::runCallerStep(const QString &step)
{
    const auto it = m_steps.constFind(step);
    // An empty function counts as a missing step; calling it would throw std::bad_function_call,
    // which the dialog doesn't catch.
    if (it == m_steps.constEnd() || !*it)
        throw DataSetError(QStringLiteral("调用窗口没有这一步：") + step);
    (*it)();
}

}  // namespace tavk
