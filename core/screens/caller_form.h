// The calling document screen as the shared stock dialogs see it (product
// picker, quick new product, serial register): found by its form class,
// read and written by the object names of its controls and datasets, never
// through its header.
#pragma once

#include "core/dialogs/lookup_target.h"

#include <QString>

namespace tavk {

class CallerForm : public FormLookupTarget {
public:
    // form may be null: then every question below answers "nothing there".
    explicit CallerForm(QWidget *form) : FormLookupTarget(form) {}

    // The open screen of the class (core's findCallerScreen); null when none.
    static QWidget *find(const QString &formClass);

    bool isOpen() const { return form() != nullptr; }
    bool hasControl(const QString &name) const;
    // What the control shows (edits, labels, combos, spin boxes); "" when
    // the caller has no such control.
    QString controlText(const QString &name) const;
    // A check box (any button that can be checked) is ticked.
    bool isChecked(const QString &name) const;
    // Shows or hides a control; a missing control is left alone.
    void setControlVisible(const QString &name, bool visible);
};

// Said when the document screen a dialog writes into is not open.
QString callerMissingText();

}  // namespace tavk
