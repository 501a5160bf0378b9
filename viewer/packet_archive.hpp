// Reads a restaurant packet (a zip archive) held in memory through the zip
// library: every member is checked against the packet rules, and temp.dat
// and the five screens are unpacked into memory. Nothing touches the disk.
#pragma once

#include <string>

#include "viewer/packet_contents.hpp"

namespace viewer {

// Fills contents from the archive's bytes. On a problem, member names the
// member it concerns (empty when it concerns the whole archive).
PacketProblem ReadPacketArchive(const std::string& archive, PacketContents& contents, std::string& member);

}  // namespace viewer
