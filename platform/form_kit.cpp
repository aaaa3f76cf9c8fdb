/*
 * Creates controls with shared settings, places labelled boxes in a grid and checks required
 * fields before a save. layOutForm() turns a table of cells into caption and box columns, and
 * passRequired() goes through its checks in order, stopping at the first empty one.
 */
#include "platform/form_kit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavk {

QLineEdit *namedReadOnly(QWidget *parent, const char *name)
{
    auto *e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

QPushButton *namedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QPushButton>(parent, name, text);
    b->setAutoDefault(false);
    return b;
}

QDateEdit *namedDate(QWidget *parent, const char *name)
{
    auto *d = named<QDateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

void layOutForm(QGridLayout *grid, QWidget *labelParent, const QList<QList<FormCell>> &rows, int firstRow)
{
    int row = firstRow;
    for (const QList<FormCell> &cells : rows) {
        int col = 0;
        for (const FormCell &cell : cells) {
            // A span of 0 or less counts as 1.
            const int span = qMax(1, cell.span);
            if (cell.box) {
                if (!cell.label.isEmpty()) {
                    auto *caption = new QLabel(cell.label, labelParent);
                    caption->setBuddy(cell.box);
                    grid->addWidget(caption, row, col * 2);
                }
                // The box also covers the caption columns of the extra pairs: with c = 1 and span
                // 2 it takes 3 columns, 3 to 5, and the next caption goes in column 6.
                const int boxColumns = span * 2 - 1;
                if (!cell.extra) {
                    grid->addWidget(cell.box, row, col * 2 + 1, 1, boxColumns);
                } else {
                    auto *pair = new QHBoxLayout;
                    pair->setContentsMargins(0, 0, 0, 0);
                    // The box takes the spare width; the extras keep their own size.
                    pair->addWidget(cell.box, 1);
                    pair->addWidget(cell.extra);
                    if (cell.extra2)
                        pair->addWidget(cell.extra2);
                    grid->addLayout(pair, row, col * 2 + 1, 1, boxColumns);
                }
            }
            col += span;
        }
        ++row;
    }
}

// The text is read when the check is built, not when passRequired() runs, so build the list at the
// moment of saving.
RequiredCheck::RequiredCheck(QLineEdit *box, const char *text)
    : empty(box->text().trimmed().isEmpty()), message(text), focus(box)
{
}

bool passRequired(std::initializer_list<RequiredCheck> checks, const std::function<void(const QString &)> &say)
{
    for (const RequiredCheck &c : checks) {
        if (c.empty) {
            say(QString::fromUtf8(c.message));
            // Set after the message, so that the focus ends up in the box once a modal message has
            // closed.
            c.focus->setFocus();
            return false;
        }
    }
    return true;
}

}  // namespace tavk
