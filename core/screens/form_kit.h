// How a screen builds its boxes. Every control carries the object name the
// shared dialogs and the tests find it by (E_tm, b1, g3), so a screen makes
// its controls through named<T>() and lays its labelled boxes out from a
// table of rows instead of placing each caption by hand.
#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QWidget>

class QDateEdit;
class QGridLayout;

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

// A date box as every screen shows one: yyyy-MM-dd with a calendar.
QDateEdit *namedDate(QWidget *parent, const char *name);

// One labelled box of a form: its caption, the box, an optional button or
// note right of it, and how many caption+box column pairs it spans.
struct FormCell {
    QString label;
    QWidget *box = nullptr;
    QWidget *extra = nullptr;
    int span = 1;
};

// Lays the rows into the grid from row firstRow on: in each row the cells
// follow left to right, the caption of a cell in column 2*c and its box in
// 2*c+1 (c counts spans). An empty cell (no box) leaves its place free. The
// captions are made children of labelParent.
void layOutForm(QGridLayout *grid, QWidget *labelParent, const QList<QList<FormCell>> &rows, int firstRow = 0);

}  // namespace tavk
