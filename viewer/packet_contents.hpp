// What the offline viewer takes from a packet, and its messages and exit
// codes for the problems the packet rules (data/packet_members) find. Pure
// code, shared by the terminal viewer and the browser page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/packet_members.hpp"

namespace viewer {

constexpr int kScreenCount = 5;

// The packet rules and their problems are the door's own (data/packet_members).
using data::PacketProblem;

struct PacketContents {
  std::optional<std::string> summary;                            // temp.dat, when the packet holds one
  std::array<std::optional<std::string>, kScreenCount> screens;  // restad.ans .. host.ans
};

// The slot a member fills: 0 for temp.dat, 1 to 5 for the screens in menu
// order, -1 for a member the viewer does not show. Names match ignoring case.
int MemberSlot(std::string_view name);

// The message for a problem, naming the packet and (where it matters) the member.
std::string ProblemMessage(PacketProblem problem, std::string_view packet, std::string_view member);

// The program's exit code for a problem (0 for none).
int ExitCodeOf(PacketProblem problem);

}  // namespace viewer
