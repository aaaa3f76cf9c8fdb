// The main window's menus and tool bar as data: every entry with its
// caption, the rights it asks, the screen it opens and how, the values it
// sets before, its short cut and whether it is hidden or disabled. The main
// window builds its menus from this table and the screen registry declares
// its screens from it.
#pragma once

#include "core/shell/screen_opening.h"

#include <QString>
#include <vector>

namespace tavk {

// What an entry does when it opens no plain screen.
enum class MenuDoes {
    OpenScreen,
    SalesOut,          // the sales-out bill of this installation
    ChangeOperator,    // the login dialog again
    Backup,            // information box
    Restore,           // information box
    ReportDesign,      // the report engine's designer
    ChangeBackground,  // picture chooser
    Exit,              // ends the program
    CustomerLabel,     // opens the customer-label file
    ClearDatabase,     // three questions, then clears the master tables
    SetupGuidePage,    // web page
    OnlineQuestion,    // web page
    ContactUs,         // the address of the local settings
    RunEntry,          // tool-bar button that runs a menu entry
};

// The program-wide value an entry sets before it opens its screen.
enum class MenuSets { Nothing, FormMode, SettleMode, ReturnSettleKind, AnomalyShopIsShop };

struct MenuDef {
    const char *name;    // object name of the menu
    const char *title;
    const char *parent;  // name of the menu it hangs under; null on the bar
    bool onBar;          // shown in the menu bar (top-level menus only)
};

struct MenuEntry {
    const char *menu = nullptr;  // MenuDef::name; null for tool-bar buttons
    const char *item = nullptr;  // component name ("k3_4"); the handler is item + "Click"
    const char *caption = nullptr;
    int right = 0;        // 0: no rights check
    int right2 = 0;       // a second right asked after the first
    bool adminOnly = false;
    const char *adminMessage = nullptr;
    const char *screen = nullptr;  // form class
    ScreenHow how = ScreenHow::Child;
    MenuSets sets = MenuSets::Nothing;
    int setValue = 0;
    const char *shortcut = nullptr;
    bool hidden = false;
    bool disabled = false;
    MenuDoes does = MenuDoes::OpenScreen;
    const char *runs = nullptr;  // RunEntry: the menu item it runs
    const char *hint = nullptr;  // tool-bar buttons
};

// Menus in menu-bar order (submenus after their parent).
const std::vector<MenuDef> &menuDefs();
// Menu entries in menu order.
const std::vector<MenuEntry> &menuEntries();
// Tool-bar buttons in tool-bar order (hidden ones last).
const std::vector<MenuEntry> &toolBarEntries();
// Screens opened from code only (opener of the setup guide, piece-entry
// sales-out bill): class, how, caption.
struct ExtraScreen {
    const char *screen;
    ScreenHow how;
    const char *caption = nullptr;
};
const std::vector<ExtraScreen> &extraScreens();

// The entry of a menu item or tool-bar button by its component name.
const MenuEntry *findMenuEntry(const QString &item);

// The opening an entry asks for: rights, administrator test, values set
// before, how.
ScreenOpening openingOf(const MenuEntry &e);

}  // namespace tavk
