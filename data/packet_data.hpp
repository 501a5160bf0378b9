// One member's data unpacked from a packet held in memory, once the packet
// rules have read the archive's layout (data/packet_members): the unpacker
// writes it to a file, the terminal viewer shows it. Inflates with zlib;
// like the zip records' writer, it leaves linking zlib to the programs that
// call it, so that the door, which never does, links no zlib.
#pragma once

#include <string>
#include <string_view>

#include "data/packet_members.hpp"

namespace data {

// Unpacks the entry's data from the archive's bytes into bytes: stored data
// as it is, deflated data inflated. kMemberTooLarge when the data unpacks
// to more than kLargestMember (counted from the data, whatever the archive
// claims); kDamaged for bad data, data that does not end where the archive
// says, or a size or checksum other than the recorded ones.
PacketProblem UnpackMemberData(std::string_view archive, const PacketEntry& entry, std::string& bytes);

}  // namespace data
