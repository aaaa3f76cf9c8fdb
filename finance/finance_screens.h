// The screens of finance, staff and payroll: their factories go into the
// screen registry at start-up.
#pragma once

namespace tavk {

void registerFinanceScreens();

}  // namespace tavk
