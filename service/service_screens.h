// The computer-shop service screens: their factories go into the screen
// registry at start-up.
#pragma once

namespace tavk {

void registerServiceScreens();

}  // namespace tavk
