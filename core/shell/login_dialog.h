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

class LoginDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TLoginFrm")
public:
    explicit LoginDialog(QWidget *parent = nullptr);

    // True once an operator has logged in (in this run).
    bool loginSucceeded() const { return m_loggedIn; }
    // True when the login asked the program to end (a new or refused
    // workstation, too many workstations, or closed before any login).
    bool terminateRequested() const { return m_terminate; }

    // Run after a passed check, once the dialog has closed: the lookups of
    // the data module (set by the start-up).
    std::function<void()> afterLogin;
    // Set by the start-up once the main loop runs: from then on a request
    // to end the program ends the loop; before, the start-up reads
    // terminateRequested() itself.
    bool mainLoopRunning = false;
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
    // Shown while the main database is not connected: tries again.
    QPushButton *reconnectButton = nullptr;
    bool isConnected() const { return m_connected; }
    void reconnectClick();

    // The rights check: menu handlers and guarded actions pass the number
    // of the right they need. Every right is granted; the call sites stay
    // so that a rights table can be put behind it.
    static bool HasRight(int right);

    // ---- Helpers the screens call (login_dialog_helpers.cpp) ----
    // Static: the screens call them without the dialog. Pictures come from
    // the Images folder; a missing picture is skipped.
    // Images/dxbt.bmp (dxbt-1.bmp, dxbt-2.bmp) tiled as the background.
    static void LoadTexture(QWidget *background);
    static void LoadTexture1(QWidget *background);
    static void LoadTexture2(QWidget *background);
    static void LoadImage(QLabel *image, const QString &fileName);
    // Audits or un-audits document no after the question; only while the
    // screen is browsing (addButton, a QAbstractButton, reads "新增").
    // stampButton (a QAbstractButton) then shows the new state.
    static void ToggleAudit(const QString &no, QWidget *stampButton, QWidget *addButton);
    // Kind 1: an Excel workbook (.xlsx); kind 2: an HTML page (.htm); the
    // grid's visible columns in screen order, its rows and footer. The user
    // picks the file, title + gTodayText being proposed. Other kinds do
    // nothing. True when a file was written.
    static bool ExportGrid(int kind, const QString &title, class DataGrid *grid);
    // The preview of a grid as shown (footers on every page) or of a whole
    // window, on the main window's print device.
    static void PrintGrid(DataGrid *grid);
    static void PrintForm(QWidget *form);
    // caption + " " + n + " " + unit on the label, red when n is not 0; n
    // is the whole number in fieldName of the counter query's current row.
    static void ShowAlertCount(class DataSet *query, const QString &fieldName, const QString &caption, QLabel *label,
                               const QString &unit);
    // ---- end of helpers ----

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void reject() override;

private:
    void registerThisWorkstation();
    // Lists the operators; on a connection failure says why and leaves the
    // dialog waiting for "重新连接".
    bool loadOperators();
    void setConnected(bool connected);
    void requestTerminate();

    bool m_loggedIn = false;
    bool m_terminate = false;
    bool m_connected = true;
};

}  // namespace tavk
