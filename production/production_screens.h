// The production screens: their factories go into the screen registry at
// start-up.
#pragma once

namespace tavk {

void registerProductionScreens();

}  // namespace tavk
