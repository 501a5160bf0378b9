// The sysop's console on the terminal the door was started from.
#pragma once

#include <memory>

#include "toolkit/console/console.hpp"

namespace toolkit {

// A console over the terminal on these descriptors, or null when they are
// not a terminal.
std::unique_ptr<Console> OpenTerminalConsole(int input, int output);

}  // namespace toolkit
