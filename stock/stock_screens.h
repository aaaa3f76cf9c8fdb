// The screens of products, purchasing and stock: their factories go into the
// screen registry at start-up.
#pragma once

namespace tavk {

void registerStockScreens();

}  // namespace tavk
