// The caller's line over descriptors: the standard handles (how most Linux
// BBS hosts run a native door, on a pseudo-terminal), or one descriptor the
// host handed over (a socket or terminal, by number).
#pragma once

#include <memory>

#include "toolkit/line/line.hpp"

namespace toolkit {

// A line reading from input and writing to output. A terminal is put into
// raw mode until Restore. With telnet handling the line does the telnet
// work itself (a raw telnet socket).
std::unique_ptr<Line> OpenDescriptorLine(int input, int output, bool telnet);

}  // namespace toolkit
