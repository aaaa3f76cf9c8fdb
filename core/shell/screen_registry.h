// The screen registry: form class name → how the screen is shown and the
// factory that builds it. Core knows every screen the menus, the tool bar
// and the document opener can open (their class names and how they are
// shown come from the menu table); each area adds the factories of its own
// screens at start-up (registerStockScreens() and the like), so that core
// never includes a header of a later area. A class without a factory is
// still opened through here: the user is told plainly that the screen is not
// available yet.
#pragma once

#include "core/shell/screen_opening.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMdiSubWindow;
class QWidget;

namespace tavk {

enum class OpenResult {
    Created,       // a new child window or window
    Activated,     // the open one was brought to the front
    ShownModal,    // a modal screen was shown and has closed again
    Refused,       // rights check or administrator test said no
    NotAvailable,  // no factory yet; the user was told
};

struct OpenOutcome {
    OpenResult result = OpenResult::Refused;
    // The child window's or window's screen; null for the other results.
    QWidget *screen = nullptr;
};

class ScreenRegistry {
public:
    ScreenRegistry();

    // Makes a class known with how it is shown and the caption the user
    // knows it by (for the not-available message). Declaring again changes
    // both.
    void declare(const QString &className, ScreenHow how, const QString &caption);
    // Gives a declared class its factory; an undeclared class is declared as
    // a child window named after itself.
    void registerFactory(const QString &className, ScreenFactory factory);
    void unregisterFactory(const QString &className);
    // Every factory gone (tests).
    void clearFactories();

    bool isDeclared(const QString &className) const { return m_screens.contains(className); }
    bool hasFactory(const QString &className) const;
    ScreenHow how(const QString &className) const;
    QString caption(const QString &className) const;
    QStringList declaredClasses() const { return m_screens.keys(); }
    QStringList classesWithoutFactory() const;

    // Opens a screen as the main window's common handler does: the
    // administrator test or the rights, the values set before, then the open
    // one brought to the front or a new one created and shown.
    OpenOutcome open(const QString &className, const ScreenOpening &opening = {});

    // The open screen of the class: a child window among the main window's
    // sub-windows, or the live instance of a modal screen or a window.
    QWidget *findOpen(const QString &className) const;
    // Brings the open screen of the class to the front (restored when
    // minimised); false when none is open.
    bool activate(const QString &className);

    // The rights check every opening asks; LoginDialog::HasRight unless a test
    // puts another one in.
    bool hasRight(int right) const;
    void setRightCheck(std::function<bool(int)> check) { m_rightCheck = std::move(check); }

    // The class name a screen widget was opened as ("" for a widget the
    // registry did not open and whose class has no name of ours).
    static QString screenClassOf(const QWidget *w);

private:
    struct Screen {
        ScreenHow how = ScreenHow::Child;
        QString caption;
        ScreenFactory factory;
        QPointer<QWidget> instance;  // modal screens and windows
    };

    QMdiSubWindow *findChildWindow(const QString &className) const;
    OpenOutcome create(const QString &className, Screen &screen, ScreenHow how);

    QHash<QString, Screen> m_screens;
    std::function<bool(int)> m_rightCheck;
};

// Gives a screen class its factory under its form name; without a factory,
// the screen is made with its parent.
template <class Screen> void registerScreen(ScreenRegistry &r, ScreenFactory factory = {})
{
    if (!factory)
        factory = [](QWidget *parent) -> QWidget * { return new Screen(parent); };
    r.registerFactory(formName<Screen>(), std::move(factory));
}

// The registry of the run.
ScreenRegistry &screenRegistry();

// Shorthand for screenRegistry().open().
OpenOutcome openScreen(const QString &className, const ScreenOpening &opening = {});

// The screen a shared dialog writes into (the product picker, the quick
// new-product dialog, the serial-number register find their caller by the
// class that their mode names): the open screen of the class in the registry,
// else any visible widget of the application that is a screen of that class
// (a screen a test shows by itself). Null when none is open.
QWidget *findCallerScreen(const QString &className);

// The text shown for a screen that is not available yet.
QString notAvailableText(const QString &caption);

// The sales-out screen of this installation: the piece-entry bill
// "TSellQY_frm" when the installation sells by the piece, else "TSell_frm".
// The main menu and the document opener both ask this.
QString salesOutScreenClass();
bool pieceEntrySales();
void setPieceEntrySales(bool on);


}  // namespace tavk
