// The picture navigation screens: one page per business area with large
// buttons that run the main window's menu entries (so the rights check and
// the "not available yet" message are the menu's own), text links to the
// area's reports, a help button and the alert counters of jdlsb. Each page
// is a table (navigationPages()); NavigationScreen builds any of them, and
// the small subclasses only give each page its form name.
#pragma once

#include <QWidget>
#include <vector>

class QIcon;
class QLabel;
class QPushButton;

namespace tavk {

// What a navigation button runs besides a menu entry.
enum class NavSpecial {
    None,
    IncomeSubjects,  // the settings dialog on its income subjects (mode 2)
    OwedByCustomers,  // the open-bill ledger on the customers' side (gFormMode 1)
    OwedToSuppliers,  // the open-bill ledger on the suppliers' side (gFormMode 2)
    SetupGuide,       // the setup guide (no menu entry opens it)
};

struct NavButton {
    const char *name;     // object name (x1, c2, m3...)
    const char *caption;
    const char *item;     // menu item or tool-bar button it runs
    const char *note = nullptr;  // the text beside the picture, as a tool tip
    NavSpecial special = NavSpecial::None;
};

struct NavCounter {
    const char *caption;
    const char *unit;
};

struct NavPage {
    const char *form;
    const char *caption;
    const char *helpPage;
    int showId;  // the counters' request number; 0: the page has none
    std::vector<NavButton> buttons;
    std::vector<NavButton> links;
    std::vector<NavCounter> counters;  // l1, l2... in order
    std::vector<const char *> pictures;  // decorative, from the images folder
    bool birthdays = false;
    // The embedded web page: gHomeUrl + this page name.
    const char *webPage = nullptr;
    bool webNoScrollBars = false;  // the page fits its panel
};

const std::vector<NavPage> &navigationPages();
const NavPage *navigationPage(const QString &form);

// The picture of a kind of button ("order", "pay", "help", ...) shipped with
// the program; null when there is none of that name.
QIcon navIcon(const QString &kind);
// The kind of picture a navigation button shows, from what it runs.
QString navIconKind(const NavButton &b);

class NavigationScreen : public QWidget {
    Q_OBJECT
public:
    NavigationScreen(const QString &form, QWidget *parent);

    const NavPage &page() const { return *m_page; }
    // Counters and the birthday line; runs on the first showing and each
    // time the page comes back to the front.
    void FormShow();
    void di1Click();  // close
    void di2Click();  // help page
    // Runs what the button of this object name runs.
    void buttonClick(const NavButton &b);

    QPushButton *di1 = nullptr, *di2 = nullptr;
    QLabel *title = nullptr;
    QLabel *birthdayLine = nullptr;  // l1 of the master-data page
    QList<QLabel *> counterLabels;   // l1... of the counter pages
    class WebView *web = nullptr;    // WB1 of the pages with a web page

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillCounters();
    void fillBirthdays();

    const NavPage *m_page;
    bool m_shown = false;
    bool m_behind = false;  // another window was in front since the last reading
};

// One class per page, so that each carries its form name.
class NavPurchaseScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu1frm")
public:
    explicit NavPurchaseScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu1frm"), parent) {}
};
class NavSalesScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu2frm")
public:
    explicit NavSalesScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu2frm"), parent) {}
};
class NavWarehouseScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu3frm")
public:
    explicit NavWarehouseScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu3frm"), parent) {}
};
class NavBasicScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu4frm")
public:
    explicit NavBasicScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu4frm"), parent) {}
};
class NavPayrollScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu5frm")
public:
    explicit NavPayrollScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu5frm"), parent) {}
};
class NavFinanceScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu6frm")
public:
    explicit NavFinanceScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu6frm"), parent) {}
};
class NavBusinessScreen : public NavigationScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMu7frm")
public:
    explicit NavBusinessScreen(QWidget *parent = nullptr) : NavigationScreen(QStringLiteral("TMu7frm"), parent) {}
};

// The seven pages into the screen registry (start-up).
void registerNavigationScreens();

}  // namespace tavk
