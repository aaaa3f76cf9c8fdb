// The login dialog. Shown modally at start-up and by "更换操作员"; closing
// it without a login at start-up ends the program.
#pragma once

#include <QDialog>

namespace tavk {

class TLoginFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget *parent = nullptr);

    // True once an operator has logged in during this showing.
    bool loginSucceeded() const { return m_loggedIn; }

    // The rights check: menu handlers and guarded actions pass the number
    // of the right they need. Every right is granted; the call sites stay
    // so that a rights table can be put behind it.
    static bool HasRight(int right);

    // ---- Helpers the screens call (loginfrm_helpers.cpp) ----
    // ---- end of helpers ----

protected:
    bool m_loggedIn = false;
};

}  // namespace tavk
