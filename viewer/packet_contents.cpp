// Member rules and problem messages of the offline viewer. Pure code.
#include "viewer/packet_contents.hpp"

#include <cstdio>

#include "data/restaurant_screens.hpp"
#include "platform/dos_names.hpp"

namespace viewer {
namespace {

constexpr const char kSummaryName[] = "temp.dat";

// True for a byte that has no place in a file name: control bytes and DEL.
bool IsControl(char byte) {
  const auto value = static_cast<uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

// True when a path component of the name is "..".
bool ClimbsOut(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// True when the name starts at a root or a drive ("/x", "\x", "C:x").
bool StartsAtRoot(std::string_view name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || name.find(':') != std::string_view::npos;
}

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

// Checks the name first: an unsafe name is the worse news.
PacketProblem CheckMember(std::string_view name, uint64_t size) {
  for (char byte : name) {
    if (IsControl(byte)) return PacketProblem::kUnsafeName;
  }
  if (name.empty() || StartsAtRoot(name) || ClimbsOut(name)) return PacketProblem::kUnsafeName;
  if (size > kLargestMember) return PacketProblem::kMemberTooLarge;
  return PacketProblem::kNone;
}

// One sentence per problem, for the terminal and the page alike.
std::string ProblemMessage(PacketProblem problem, std::string_view packet, std::string_view member) {
  const std::string where(packet);
  switch (problem) {
    case PacketProblem::kNone: return "";
    case PacketProblem::kNotAZip: return where + ": not a restaurant packet (no zip archive)";
    case PacketProblem::kDamaged: return where + ": damaged: member \"" + Printable(member) + "\" cannot be unpacked";
    case PacketProblem::kMemberTooLarge:
      return where + ": member \"" + Printable(member) + "\" is larger than " + std::to_string(kLargestMember >> 10) +
             " KB; no packet screen is that large";
    case PacketProblem::kUnsafeName:
      return where + ": member name \"" + Printable(member) + "\" is unsafe (a path out of the packet); not shown";
    case PacketProblem::kPacketTooLarge:
      return where + ": larger than " + std::to_string(kLargestPacket >> 20) + " MB; no restaurant packet is";
  }
  return "";
}

// 0 for a packet shown; 4 and up for the problems, in their order.
int ExitCodeOf(PacketProblem problem) { return problem == PacketProblem::kNone ? 0 : 3 + static_cast<int>(problem); }

}  // namespace viewer
