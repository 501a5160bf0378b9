// The caller's line over descriptors: the standard handles (how most Linux
// BBS hosts run a native door, on a pseudo-terminal), or one descriptor the
// host handed over (a socket or terminal, by number).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "toolkit/line/line.hpp"

namespace toolkit {

// A line reading from input and writing to output. A terminal is put into
// raw mode until Restore. With telnet handling the line does the telnet
// work itself (a raw telnet socket).
std::unique_ptr<Line> OpenDescriptorLine(int input, int output, bool telnet);

// A write of telnet's escaped output that a stop key cut after `taken`
// bytes: the byte that ends the pair it stopped in (the second 255 of a
// doubled one, the NUL or LF after a CR), empty when it stopped between
// characters. Sent after the cut, so that what follows is never read as a
// telnet command.
std::string RestOfCutPair(const std::string& escaped, size_t taken);

}  // namespace toolkit
