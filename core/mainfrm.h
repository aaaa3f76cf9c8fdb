// The main window: a multiple-document frame with the status bar and the
// business clock. Menus, tool bar and the shared helpers hang on it too.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <functional>

class QLabel;
class QMdiArea;
class QTimer;

namespace tavk {

class TMainfrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainfrm(QWidget *parent = nullptr);
    ~TMainfrm() override;

    // The start-up's show step: local settings, environment, clock. Runs
    // once, before the data module exists.
    void FormShow();
    // The clock tick.
    void Timer1Timer();
    // "退出系统": ends the program without asking the child windows.
    void exitProgram();

    QMdiArea *mdiArea() const { return m_mdi; }
    QLabel *s1() const { return m_s1; }
    QLabel *s2() const { return m_s2; }
    QLabel *s3() const { return m_s3; }
    QLabel *s4() const { return m_s4; }
    QTimer *Timer1() const { return m_timer; }

    // The initial caption: "Velmora管理软件 - " and the vendor's address.
    static QString initialCaption();

    // ---- Menus, tool bar and screen openers (main_menu.cpp) ----
    // Builds the menu bar, the tool bar and the window menu.
    void createMenus();
    // ---- end of menus ----

    // ---- Shared screen helpers (mainfrm_helpers.cpp) ----
    // ---- end of shared screen helpers ----

protected:
    // ---- Menu members (main_menu.cpp) ----
    // ---- end of menu members ----
    // ---- Helper members (mainfrm_helpers.cpp) ----
    // ---- end of helper members ----
    void closeEvent(QCloseEvent *e) override;

private:
    QMdiArea *m_mdi;
    QLabel *m_s1, *m_s2, *m_s3, *m_s4;
    QTimer *m_timer;
    bool m_shown = false;
};

TMainfrm *Mainfrm();
void setMainfrm(TMainfrm *w);

}  // namespace tavk
