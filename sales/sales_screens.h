// The screens of sales and customers: their factories go into the screen
// registry at start-up.
#pragma once

namespace tavk {

void registerSalesScreens();

}  // namespace tavk
