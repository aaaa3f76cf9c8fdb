// How a screen builds its boxes. Every control carries the object name the
// shared dialogs and the tests find it by (E_tm, b1, g3), so a screen makes
// its controls through named<T>() and lays its labelled boxes out from a
// table of rows instead of placing each caption by hand.
#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>

class QDateEdit;
class QShowEvent;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace tavk {

// A new T under parent, called name.
template <class T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The same with its text (buttons, labels, boxes, check boxes).
template <class T>
T *named(QWidget *parent, const char *name, const QString &text)
{
    T *w = named<T>(parent, name);
    w->setText(text);
    return w;
}

// A T whose constructor takes more than its parent (a drop-down with its
// filter): new T(parent, args...), called name.
template <class T, class... Args>
T *namedWith(QWidget *parent, const char *name, Args &&...args)
{
    auto *w = new T(parent, std::forward<Args>(args)...);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A text box the user reads but does not type into (numbers and totals the
// screen fills in).
QLineEdit *namedReadOnly(QWidget *parent, const char *name);

// A push button that Enter in a box of the dialog does not press (not a
// default button).
QPushButton *namedButton(QWidget *parent, const char *name, const QString &text);

// A date box as every screen shows one: yyyy-MM-dd with a calendar.
QDateEdit *namedDate(QWidget *parent, const char *name);

// One labelled box of a form: its caption, the box, an optional button or
// note right of it (two at most), and how many caption+box column pairs it
// spans.
struct FormCell {
    QString label;
    QWidget *box = nullptr;
    QWidget *extra = nullptr;
    int span = 1;
    QWidget *extra2 = nullptr;  // a second button or tick after extra
};

// Lays the rows into the grid from row firstRow on: in each row the cells
// follow left to right, the caption of a cell in column 2*c and its box in
// 2*c+1 (c counts spans). An empty cell (no box) leaves its place free. The
// captions are made children of labelParent.
void layOutForm(QGridLayout *grid, QWidget *labelParent, const QList<QList<FormCell>> &rows, int firstRow = 0);

// A screen (QWidget or QDialog) that fills itself when first shown, not when
// made: its FormShow runs once, after the base's own showing. A work area
// shows a maximised child again when another one is maximised.
template <class Base>
class FirstShow : public Base {
public:
    using Base::Base;
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent *e) override
    {
        Base::showEvent(e);
        if (!m_shown) {
            m_shown = true;
            FormShow();
        }
    }

private:
    bool m_shown = false;
};

// A field that must be filled before a save: when empty, the message is said
// and the user is sent to focus.
struct RequiredCheck {
    bool empty;
    const char *message;
    QWidget *focus;
    RequiredCheck(bool isEmpty, const char *text, QWidget *focusOn) : empty(isEmpty), message(text), focus(focusOn) {}
    // A text box that holds nothing or only spaces.
    RequiredCheck(QLineEdit *box, const char *text);
};

// Says the first failing check and sends the user to its box; true when all
// pass.
bool passRequired(std::initializer_list<RequiredCheck> checks, const std::function<void(const QString &)> &say);

}  // namespace tavk
