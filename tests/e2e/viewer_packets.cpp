// The offline viewer's test packets, built with the real guide tool and zip.
#include "tests/e2e/viewer_packets.hpp"

#include <cstdlib>
#include <cstring>

#include "data/packet_summary.hpp"
#include "toolkit/screen/cp437.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"

namespace e2e {

// Builds a sample door directory once per ViewerPackets, unpacks its first packet into a members
// folder, and zips chosen members from there into packets for the viewer. The free functions turn
// a screen file into text rows to compare with. This order is shared with kScreenTitles and is
// what Screen's index, 0 to 4, selects.
const char* const kScreenNames[5] = {"restad.ans", "menu1.ans", "menu2.ans", "map.ans", "host.ans"};
const char* const kScreenTitles[5] = {"Restaurant Ad (restad.ans)", "Menu File 1 (menu1.ans)",
                                      "Menu File 2 (menu2.ans)", "Map File (map.ans)", "Host Data File (host.ans)"};

int Shell(const std::string& command) { return std::system(command.c_str()); }

// door_ lies inside scratch_, so scratch_ must stay declared before it.
ViewerPackets::ViewerPackets() : door_(scratch_ / "door") {
  Shell(std::string("'") + DINORO_GUIDE + "' build '" + DINORO_SOURCE_DIR + "/sample/guide.json' '" + door_ +
        "' >/dev/null");
  Shell("mkdir -p '" + Path("members") + "' && cd '" + Path("members") + "' && unzip -qo '" + door_ +
        "/packet/ROSA.dnr'");
  // Comes after the unzip command, whose mkdir makes the folder; Packet then finds temp.dat beside
  // the screens.
  test_support::WriteFile(Path("members/temp.dat"), Summary());
}

std::string ViewerPackets::Screen(int index) const {
  return test_support::ReadFile(Path("members/") + kScreenNames[index]);
}

// temp.dat from the first record of master.dat, through the door's own summary builder.
std::string ViewerPackets::Summary() const {
  const std::string master = test_support::ReadFile(door_ + "/master.dat");
  data::RecordBytes bytes{};
  // Copies just one record's length, so master.dat must hold at least that many bytes.
  std::memcpy(bytes.data(), master.data(), bytes.size());
  const data::PacketSummary summary = data::BuildPacketSummary(data::DecodeRecord(bytes));
  return std::string(summary.begin(), summary.end());
}

std::string ViewerPackets::Packet(const std::string& name, const std::vector<std::string>& left_out) const {
  std::string members = " temp.dat";
  for (const char* screen : kScreenNames) members += std::string(" ") + screen;
  // The leading space goes too: leaving out menu1.ans cuts 9 + 1 characters. A name not in the
  // list makes replace throw std::out_of_range.
  for (const std::string& out : left_out) members.replace(members.find(" " + out), out.size() + 1, "");
  const std::string path = Path(name);
  // The cd stays in the child shell, and members are stored without a folder prefix. zip updates
  // an existing archive, so each packet needs a fresh name.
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
    // The converter's return value is the byte count to append, as utf8 is not read as a
    // terminated string.
    text.append(utf8, toolkit::Cp437ToUtf8(screen.At(row, column).character, utf8));
  }
  return text;
}

}  // namespace e2e
