// The offline viewer's test packets, built with the real guide tool and zip.
#include "tests/e2e/viewer_packets.hpp"

#include <cstdlib>
#include <cstring>

#include "data/packet_summary.hpp"
#include "tests/support/hand_built_zip.hpp"
#include "toolkit/screen/cp437.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"
#include "tools/zip_writer.hpp"

namespace e2e {

// Prepares test packets for the offline viewer and what a test compares them with. The constructor
// runs the guide tool through the shell, unzips one packet into a members folder and adds
// temp.dat. Screen and Packet then read that folder, so a packet's screens are the same bytes that
// DoorRendering can turn into a screen model. PacketsTheRulesRefuse stands apart: it builds its
// archives in memory and pairs each with the expected exit code and message.
const char* const kScreenNames[5] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"};
const char* const kScreenTitles[5] = {"Restaurant Ad (restad.ans)", "Menu File 1 (menu1.ans)",
                                      "Menu File 2 (menu2.ans)", "Map File (map.ans)", "Host Data File (host.ans)"};

int Shell(const std::string& command) { return std::system(command.c_str()); }

// door_ is derived from scratch_, which works because scratch_ is declared first in the class and
// so is constructed first.
ViewerPackets::ViewerPackets() : door_(scratch_ / "door") {
  Shell(std::string("'") + DINORO_GUIDE + "' build '" + DINORO_SOURCE_DIR + "/sample/guide.json' '" + door_ +
        "' >/dev/null");
  // The cd happens before unzip opens the packet, so door_ has to be an absolute path.
  Shell("mkdir -p '" + Path("members") + "' && cd '" + Path("members") + "' && unzip -qo '" + door_ +
        "/packet/ROSA.dnr'");
  // This has to follow the guide build, because Summary reads the master.dat in door_.
  test_support::WriteFile(Path("members/temp.dat"), Summary());
}

std::string ViewerPackets::Screen(int index) const {
  return test_support::ReadFile(Path("members/") + kScreenNames[index]);
}

// temp.dat from the first record of master.dat, through the door's own summary builder.
std::string ViewerPackets::Summary() const {
  const std::string master = test_support::ReadFile(door_ + "/master.dat");
  data::RecordBytes bytes{};
  // Copies one record's length from the start of master.dat, which must hold at least that many
  // bytes.
  std::memcpy(bytes.data(), master.data(), bytes.size());
  const data::PacketSummary summary = data::BuildPacketSummary(data::DecodeRecord(bytes));
  return std::string(summary.begin(), summary.end());
}

std::string ViewerPackets::Packet(const std::string& name, const std::vector<std::string>& left_out) const {
  std::string members = " temp.dat";
  for (const char* screen : kScreenNames) members += std::string(" ") + screen;
  // The leading space goes with the name, so the list stays well formed. A name not in the list
  // makes find return npos, and replace then throws std::out_of_range.
  for (const std::string& out : left_out) members.replace(members.find(" " + out), out.size() + 1, "");
  const std::string path = Path(name);
  // zip updates an archive that already exists, so each packet needs its own name, or members from
  // an earlier call stay in it.
  Shell("cd '" + Path("members") + "' && zip -q -X '" + path + "'" + members);
  return path;
}

toolkit::ScreenModel DoorRendering(const std::string& screen_file) {
  toolkit::ScreenModel screen;
  toolkit::TerminalInterpreter interpreter(screen);
  interpreter.Feed(reinterpret_cast<const uint8_t*>(screen_file.data()), screen_file.size());
  return screen;
}

std::string Utf8Row(const toolkit::ScreenModel& screen, int row) {
  std::string text;
  for (int column = 1; column <= toolkit::kScreenColumns; ++column) {
    char utf8[4];
    // The converter's return value is the byte count to append, so utf8 needs no terminator. A row
    // can hold more bytes than columns.
    text.append(utf8, toolkit::Cp437ToUtf8(screen.At(row, column).character, utf8));
  }
  return text;
}

std::vector<RefusedPacket> PacketsTheRulesRefuse() {
  const auto zip = [](const std::vector<tools::ZipMember>& members) { return *tools::BuildZip(members, 0); };
  std::vector<tools::ZipMember> many, large;
  for (int i = 0; i < 65; ++i) many.push_back({"note" + std::to_string(i) + ".txt", "x", 0});
  // 17 members of 1 MiB each pass the 16 MB limit while staying well under 64 members, so only the
  // size rule applies.
  for (int i = 0; i < 17; ++i) large.push_back({"page" + std::to_string(i) + ".txt", std::string(1u << 20, ' '), 0});
  std::string renamed = zip({{"restad.ans", "\x1b[1;1HThe screen", 0}});
  // A zip local header has 30 fixed bytes before the name, so byte 30 is the name's first letter.
  // The central directory keeps restad.ans, the name the expected message gives.
  renamed[30] = 'R';  // the local header names Restad.ans
  return {
      {"entries sharing data", test_support::WithSharedEntries(zip({{"restad.ans", std::string(4096, 'A'), 0}}), 3), 13,
       "members share their data (an archive built to unpack far more than it holds); not shown"},
      {"65 members", zip(many), 11, "more than 64 members; no restaurant packet has"},
      {"17 MB to unpack", zip(large), 12, "unpacks to more than 16 MB; no restaurant packet does"},
      {"local header disagrees", renamed, 5, "damaged: member \"restad.ans\" cannot be unpacked"},
      {"download archive inside", zip({{"restad.ans", "ad", 0}, {"ROSA.dnr", zip({{"evil", "x", 0}}), 0}}), 9,
       "member name \"ROSA.dnr\" is a hidden file's or a download archive's; no packet holds one; not shown"},
      {"hidden member", zip({{".profile", "x", 0}}), 9,
       "member name \".profile\" is a hidden file's or a download archive's; no packet holds one; not shown"},
  };
}

}  // namespace e2e
