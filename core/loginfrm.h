// The login dialog. Shown modally at start-up and by "更换操作员"; closing
// it without a login at start-up ends the program.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavk {

class TLoginFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget *parent = nullptr);

    // True once an operator has logged in (in this run).
    bool loginSucceeded() const { return m_loggedIn; }
    // True when the login asked the program to end (a new or refused
    // workstation, too many workstations, or closed before any login).
    bool terminateRequested() const { return m_terminate; }

    // Run after a passed check, once the dialog has closed: the lookups of
    // the data module (set by the start-up).
    std::function<void()> afterLogin;
    // This computer's key in the workstation registry (tests replace it).
    std::function<QString()> workstationKeyProvider;

    // Events.
    void FormShow();
    void e_usernameChange();
    void SB1Click();
    void Button2Click();
    void XPButton2Click();

    QComboBox *e_username = nullptr;
    QLineEdit *e_password = nullptr;
    QLineEdit *e_dm = nullptr;
    QPushButton *SB1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *XPButton2 = nullptr;
    QLabel *statusLabel = nullptr;

    // The rights check: menu handlers and guarded actions pass the number
    // of the right they need. Every right is granted; the call sites stay
    // so that a rights table can be put behind it.
    static bool HasRight(int right);

    // ---- Helpers the screens call (loginfrm_helpers.cpp) ----
    // ---- end of helpers ----

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void reject() override;

private:
    void registerThisWorkstation();
    void requestTerminate();

    bool m_loggedIn = false;
    bool m_terminate = false;
};

}  // namespace tavk
