// Every screen the program has must be reachable by a user: from a menu on
// the menu bar, from the tool bar, or, for the menus kept off the bar, from a
// button or link of a navigation page.
#include "core/core_screens.h"
#include "core/screens/navigation_screen.h"
#include "core/shell/menu_table.h"
#include "core/shell/screen_registry.h"
#include "finance/finance_screens.h"
#include "production/production_screens.h"
#include "reports/report_screens.h"
#include "sales/sales_screens.h"
#include "service/service_screens.h"
#include "stock/stock_screens.h"
#include "tests/common/testmain.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace tavk;

class ScreenReachabilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtScreensOfHiddenMenusHaveANavigationLink()
    {
        registerCoreScreens();
        registerStockScreens();
        registerSalesScreens();
        registerFinanceScreens();
        registerServiceScreens();
        registerProductionScreens();
        registerReportScreens();

        QHash<QString, const MenuDef *> menus;
        for (const MenuDef &m : menuDefs())
            menus.insert(QString::fromUtf8(m.name), &m);
        // A menu is off the bar when it or the menu it hangs under is.
        auto onBar = [&](const char *name) {
            const MenuDef *m = menus.value(QString::fromUtf8(name));
            while (m && m->parent)
                m = menus.value(QString::fromUtf8(m->parent));
            return m && m->onBar;
        };

        QSet<QString> linked;
        for (const NavPage &p : navigationPages()) {
            for (const NavButton &b : p.buttons)
                if (b.item)
                    linked.insert(QString::fromUtf8(b.item));
            for (const NavButton &b : p.links)
                if (b.item)
                    linked.insert(QString::fromUtf8(b.item));
        }

        QStringList unreachable;
        for (const MenuEntry &e : menuEntries()) {
            if (!e.menu || !e.screen || e.hidden || e.disabled || onBar(e.menu))
                continue;
            if (!screenRegistry().hasFactory(QString::fromUtf8(e.screen)))
                continue;  // not built: the entry says so when chosen
            if (!linked.contains(QString::fromUtf8(e.item)))
                unreachable << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(e.caption), QString::fromUtf8(e.item));
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral(", "))));
    }
};

TAVK_TEST_CLASS(ScreenReachabilityTest)

#include "screen_reachability_test.moc"
