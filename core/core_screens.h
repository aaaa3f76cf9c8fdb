// Core's own screens into the screen registry; called once at start-up,
// like the registration function of every other area.
#pragma once

namespace tavk {

void registerCoreScreens();

}  // namespace tavk
