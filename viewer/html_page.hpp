// One packet's pages as a self-contained HTML document: the summary and the
// five screens, each 80 x 25 cells in the VGA palette, with no script and
// nothing outside the file. Pure code.
#pragma once

#include <string>
#include <string_view>

#include "viewer/packet_contents.hpp"

namespace viewer {

// The page for the packet, titled with the packet's file name.
std::string BuildHtmlPage(const PacketContents& contents, std::string_view packet_name);

}  // namespace viewer
