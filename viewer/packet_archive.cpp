// The packet read from memory: its layout by the packet rules, then the
// members the viewer shows unpacked by the same code the door's unpacker
// uses (data/packet_data).
#include "viewer/packet_archive.hpp"

#include "data/packet_data.hpp"

namespace viewer {

// Checks the packet's layout and members by the packet rules, then unpacks
// the members the viewer shows.
PacketProblem ReadPacketArchive(const std::string& archive, PacketContents& contents, std::string& member) {
  const data::PacketLayout layout = data::ReadPacketLayout(archive);
  member = layout.member;
  if (layout.problem != PacketProblem::kNone) return layout.problem;
  contents = PacketContents{};
  for (const data::PacketEntry& entry : layout.entries) {
    const int slot = MemberSlot(entry.name);
    if (slot < 0) continue;
    std::string bytes;
    const PacketProblem problem = data::UnpackMemberData(archive, entry, bytes);
    if (problem != PacketProblem::kNone) {
      member = entry.name;
      return problem;
    }
    (slot == 0 ? contents.summary : contents.screens[static_cast<size_t>(slot - 1)]) = std::move(bytes);
  }
  member.clear();
  return PacketProblem::kNone;
}

}  // namespace viewer
