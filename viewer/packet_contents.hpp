// What the offline viewer takes from a packet, and the rules a packet's
// members must keep before any of them is read. Pure code, shared by the
// terminal viewer and the browser page (which reads the zip itself and asks
// these rules about every member).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

// No packet the door builds comes near these: five screens and temp.dat.
constexpr uint64_t kLargestPacket = 16u << 20;
constexpr uint64_t kLargestMember = 1u << 20;

constexpr int kScreenCount = 5;

struct PacketContents {
  std::optional<std::string> summary;                            // temp.dat, when the packet holds one
  std::array<std::optional<std::string>, kScreenCount> screens;  // restad.ans .. host.ans
};

// Why a packet cannot be shown. Each has its own exit code (ExitCodeOf);
// a file that cannot be read at all is the program's own exit code 3.
enum class PacketProblem : uint8_t {
  kNone,
  kNotAZip,         // no zip archive
  kDamaged,         // a zip whose member cannot be unpacked (bad data, encrypted, checksum)
  kMemberTooLarge,  // a member larger than kLargestMember
  kUnsafeName,      // a member named with a path that climbs out or starts at a root, or with control bytes
  kPacketTooLarge,  // a file larger than kLargestPacket
};

// The slot a member fills: 0 for temp.dat, 1 to 5 for the screens in menu
// order, -1 for a member the viewer does not show. Names match ignoring case.
int MemberSlot(std::string_view name);

// The rules every member must keep, whatever it is: a safe name and a size
// the viewer is willing to hold.
PacketProblem CheckMember(std::string_view name, uint64_t size);

// The message for a problem, naming the packet and (where it matters) the member.
std::string ProblemMessage(PacketProblem problem, std::string_view packet, std::string_view member);

// The program's exit code for a problem (0 for none).
int ExitCodeOf(PacketProblem problem);

}  // namespace viewer
