#include "core/mainfrm.h"

namespace tavk {

// Filled by the menu and tool bar work.
void TMainfrm::createMenus() {}

}  // namespace tavk
