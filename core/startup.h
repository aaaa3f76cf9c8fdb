// The program's entry: one copy only, the main window, the data module, the
// dialogs that live for the whole run, the login, then the main loop.
#pragma once

#include <functional>

namespace tavk {

// Runs the program; returns the exit code. A second copy returns 0 at once
// without showing anything. registerAreaScreens puts the factories of the
// business areas (which core cannot include) into the screen registry before
// the menus are built.
int runProgram(int argc, char **argv, const std::function<void()> &registerAreaScreens = {});

// The name of the lock that keeps a second copy from starting.
const char *singleInstanceName();

}  // namespace tavk
