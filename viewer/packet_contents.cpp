// Member slots and problem messages of the offline viewer. Pure code.
#include "viewer/packet_contents.hpp"

#include <cstdio>

#include "data/restaurant_screens.hpp"
#include "platform/dos_names.hpp"

namespace viewer {
namespace {

constexpr const char kSummaryName[] = "temp.dat";

// The name with bytes outside printable ASCII as \xNN, for a message.
std::string Printable(std::string_view name) {
  std::string text;
  for (char byte : name) {
    const auto value = static_cast<uint8_t>(byte);
    if (value >= 0x20 && value < 0x7F) {
      text += byte;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
      text += escaped;
    }
  }
  return text;
}

}  // namespace

// Finds the member's slot by its plain name.
int MemberSlot(std::string_view name) {
  if (platform::EqualIgnoringCase(name, kSummaryName)) return 0;
  for (int screen = 0; screen < kScreenCount; ++screen) {
    if (platform::EqualIgnoringCase(name, data::RestaurantFileNames[screen])) return screen + 1;
  }
  return -1;
}

// One sentence per problem, for the terminal and the page alike.
std::string ProblemMessage(PacketProblem problem, std::string_view packet, std::string_view member) {
  const std::string where(packet);
  switch (problem) {
    case PacketProblem::kNone: return "";
    case PacketProblem::kNotAZip: return where + ": not a restaurant packet (no zip archive)";
    case PacketProblem::kDamaged:
      if (member.empty()) return where + ": damaged: its zip layout is broken";
      return where + ": damaged: member \"" + Printable(member) + "\" cannot be unpacked";
    case PacketProblem::kMemberTooLarge:
      return where + ": member \"" + Printable(member) + "\" is larger than " +
             std::to_string(data::kLargestMember >> 10) + " KB; no packet screen is that large";
    case PacketProblem::kUnsafeName:
      return where + ": member name \"" + Printable(member) + "\" is unsafe (a path out of the packet); not shown";
    case PacketProblem::kPacketTooLarge:
      return where + ": larger than " + std::to_string(data::kLargestPacket >> 20) + " MB; no restaurant packet is";
    case PacketProblem::kReservedName:
      return where + ": member name \"" + Printable(member) +
             "\" is a hidden file's or a download archive's; no packet holds one; not shown";
    case PacketProblem::kNotPlainFile:
      return where + ": member \"" + Printable(member) + "\" is a link or a device, not a file; not shown";
    case PacketProblem::kTooManyMembers:
      return where + ": more than " + std::to_string(data::kMostMembers) + " members; no restaurant packet has";
    case PacketProblem::kTooMuchToUnpack:
      return where + ": unpacks to more than " + std::to_string(data::kLargestUnpacked >> 20) +
             " MB; no restaurant packet does";
    case PacketProblem::kSharedData:
      return where + ": members share their data (an archive built to unpack far more than it holds); not shown";
  }
  return "";
}

// 0 for a packet shown; 4 and up for the problems, in their order.
int ExitCodeOf(PacketProblem problem) { return problem == PacketProblem::kNone ? 0 : 3 + static_cast<int>(problem); }

}  // namespace viewer
