#include "platform/dialog_parent.h"

#include <QApplication>
#include <QWidget>

namespace tavk {

QWidget *dialogParent(QWidget *fallback)
{
    // Only a window the user can see: a hidden one may be on its way out
    // and would take the dialog with it.
    if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible())
        return w;
    if (QWidget *w = QApplication::activeWindow(); w && w->isVisible())
        return w;
    return fallback ? fallback->window() : nullptr;
}

void adoptDialog(QWidget *w, QWidget *parent)
{
    if (!w || !parent || w == parent || w->parentWidget() == parent)
        return;
    // A window can't become the dialog of its own child window.
    for (QWidget *p = parent; p; p = p->parentWidget())
        if (p == w)
            return;
    const Qt::WindowFlags flags = w->windowFlags();
    const bool visible = w->isVisible();
    w->setParent(parent, flags | Qt::Window);
    if (visible)
        w->show();
}

DialogParentScope::DialogParentScope(QWidget *dialog) : m_dialog(dialog), m_owner(dialog ? dialog->parentWidget() : nullptr)
{
    if (dialog)
        adoptDialog(dialog, dialogParent(m_owner));
}

DialogParentScope::~DialogParentScope()
{
    if (m_dialog && m_owner && m_dialog->parentWidget() != m_owner)
        adoptDialog(m_dialog, m_owner);
}

}  // namespace tavk
