// Registers the administration screens (operators, company and branches,
// departments, workstations, data initialisation, batch audit) with the
// screen registry.
#pragma once

namespace tavk {

void registerAdminScreens();

}  // namespace tavk
