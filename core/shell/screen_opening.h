// How a screen is shown and what one way of opening it does besides; the
// menu table and the screen registry both speak these.
#pragma once

#include <QList>
#include <QMetaClassInfo>
#include <QString>
#include <functional>
#include <optional>

namespace tavk {

// child: a child window of the main window, one instance, maximised, freed
// when closed; modal: a dialog shown modally, created on first use (the
// screen decides whether it frees itself on close); window: a separate
// window shown without blocking, one instance.
enum class ScreenHow { Child, Modal, Window };

// Builds the screen. The parent is the main window for modal screens and
// windows, null for child windows (the registry puts them into the main
// window's work area).
using ScreenFactory = std::function<QWidget *(QWidget *parent)>;

// What one way of opening does besides showing the screen.
struct ScreenOpening {
    // Rights asked in this order; the first refusal stops the opening.
    QList<int> rights = {};
    // Not empty: only operator 1 may open; anybody else gets this text.
    QString adminOnlyMessage = {};
    // Program-wide values the screen reads when it shows.
    std::function<void()> setBefore = {};
    // Overrides how the class is normally shown.
    std::optional<ScreenHow> how = {};
    // Named in the not-available message; the class's caption when empty.
    QString caption = {};
};

// A screen's form name: the key the registry, the menus and the document
// opener know it by, declared once in its class as
// Q_CLASSINFO("formName", "..."). A class without one (a base, a test's own
// widget) answers its class name without the namespace.
inline QString formNameOf(const QMetaObject *mo)
{
    const int i = mo->indexOfClassInfo("formName");
    if (i >= 0)
        return QString::fromLatin1(mo->classInfo(i).value());
    return QString::fromLatin1(mo->className()).section(QStringLiteral("::"), -1);
}

// The form name of a screen class (its Q_CLASSINFO "formName").
template <class Screen> QString formName() { return formNameOf(&Screen::staticMetaObject); }

}  // namespace tavk
