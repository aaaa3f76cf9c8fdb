#include "platform/desktop.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace tavk {

namespace {
// Installs in the order made; the newest is in force. Kept as a list so that
// one ending out of order never revives a desktop that is gone.
std::vector<Desktop *> &installs()
{
    static std::vector<Desktop *> list;
    return list;
}
}  // namespace

Desktop &desktop()
{
    if (installs().empty())
        qFatal("tavk::desktop(): no desktop is installed (create a QtDesktop in main(), a FakeDesktop in tests)");
    return *installs().back();
}

bool hasDesktop() { return !installs().empty(); }

DesktopInstall::DesktopInstall(Desktop *desktop) : m_desktop(desktop)
{
    installs().push_back(desktop);
}

DesktopInstall::~DesktopInstall()
{
    auto &list = installs();
    auto it = std::find(list.rbegin(), list.rend(), m_desktop);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

}  // namespace tavk
