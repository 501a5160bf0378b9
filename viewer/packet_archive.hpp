// Reads a restaurant packet (a zip archive) held in memory: its layout and
// every member are checked by the packet rules, then temp.dat and the five
// screens are unpacked into memory by the packet rules' own unpacking, as
// the door's unpacker does. Nothing touches the disk.
#pragma once

#include <string>

#include "viewer/packet_contents.hpp"

namespace viewer {

// Fills contents from the archive's bytes. On a problem, member names the
// member it concerns (empty when it concerns the whole archive).
PacketProblem ReadPacketArchive(const std::string& archive, PacketContents& contents, std::string& member);

}  // namespace viewer
