// The caller's line over the door's standard input and output: how most
// Linux BBS hosts run a native door, on a pseudo-terminal.
#pragma once

#include <memory>

#include "toolkit/line.hpp"

namespace toolkit {

// Descriptors for_input and for_output; a terminal is put into raw mode
// until Restore.
std::unique_ptr<Line> OpenDescriptorLine(int input, int output);

}  // namespace toolkit
