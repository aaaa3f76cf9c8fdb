// The window a dialog or a modal screen belongs to: the one the user is
// working in when it opens. A dialog parented to it stays in front of it,
// and closing the dialog gives the focus back to it (not to the main
// window behind it).
#pragma once

#include <QPointer>
#include <QWidget>

namespace tavk {

// The modal window on top, else the active window, else fallback.
QWidget *dialogParent(QWidget *fallback = nullptr);

// Makes w a dialog of parent (keeps it a separate window with its own
// flags).
void adoptDialog(QWidget *w, QWidget *parent);

// For a dialog that lives for the whole run and opens from different
// windows: it belongs to the opening window while it shows, and goes back
// to its owner afterwards, so closing that window never takes it along.
class DialogParentScope {
public:
    explicit DialogParentScope(QWidget *dialog);
    ~DialogParentScope();
    DialogParentScope(const DialogParentScope &) = delete;
    DialogParentScope &operator=(const DialogParentScope &) = delete;

private:
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
};

}  // namespace tavk
