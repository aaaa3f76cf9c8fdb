// The vendor's address shown in the main window's first caption and used as
// the base of the navigation screens' pages.
#pragma once

#include <QString>

namespace tavk {

QString vendorAddress();

}  // namespace tavk
