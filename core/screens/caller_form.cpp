// The screen kit: the frames the areas' screens are built on. The document
// screen base with its parts (line grid, stamps, guards, the caller form the
// picker writes into), the master-record screen, the return base, the stock
// document frame and the whole-product frame of assembly and splitting, and
// the navigation pages. Built on the dialogs, the shell and the services.

#include "core/screens/caller_form.h"

#include "core/shell/screen_registry.h"
#include "platform/dataset_values.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace tavk {

QWidget *CallerForm::find(const QString &formClass) { return findCallerScreen(formClass); }

bool CallerForm::hasControl(const QString &name) const
{
    return form() && form()->findChild<QWidget *>(name) != nullptr;
}

QString CallerForm::controlText(const QString &name) const
{
    QWidget *w = form() ? form()->findChild<QWidget *>(name) : nullptr;
    if (!w)
        return {};
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    return w->property("text").toString();
}

bool CallerForm::isChecked(const QString &name) const
{
    QWidget *w = form() ? form()->findChild<QWidget *>(name) : nullptr;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->isChecked();
    return w && w->property("checked").toBool();
}

void CallerForm::setControlVisible(const QString &name, bool visible)
{
    if (QWidget *w = form() ? form()->findChild<QWidget *>(name) : nullptr)
        w->setVisible(visible);
}

QString callerMissingText() { return QStringLiteral("没有打开调用的单据窗口，无法写入！"); }

}  // namespace tavk
