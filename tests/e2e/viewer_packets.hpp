// Packets for the offline viewer's tests: the sample door directory built by
// the sysop's guide tool, and packets made from its first restaurant (Mama
// Rosa's Trattoria) as the door's download packs them, with temp.dat, or
// without some member. The door's own rendering of a screen file comes from
// the toolkit's screen model, as the door's local screen draws it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_directory.hpp"
#include "toolkit/screen/screen_model.hpp"

namespace e2e {

// The five screens' names, in menu order, and their titles on the viewer's row 24.
extern const char* const kScreenNames[5];
extern const char* const kScreenTitles[5];

class ViewerPackets {
 public:
  // Builds the sample door directory.
  ViewerPackets();

  // The sample door directory (master.dat, packet/, dnrview.zip...).
  std::string Door() const { return door_; }
  // A screen file of the sample's first restaurant, as its packet holds it.
  std::string Screen(int index) const;
  // The first restaurant's temp.dat, as the door writes it.
  std::string Summary() const;
  // A zip archive (deflated, as the archiver packs) of temp.dat and the
  // screens, without the members named in left_out; its path.
  std::string Packet(const std::string& name, const std::vector<std::string>& left_out = {}) const;
  // A path in the scratch directory.
  std::string Path(const std::string& name) const { return scratch_ / name; }

 private:
  test_support::TempDirectory scratch_;
  std::string door_;
};

// The screen as the door's local screen shows a screen file sent to a cleared screen.
toolkit::ScreenModel DoorRendering(const std::string& screen_file);

// A row of the model's characters as Unicode text in UTF-8 (code page 437 glyphs).
std::string Utf8Row(const toolkit::ScreenModel& screen, int row);

// A packet both viewers refuse by the packet rules, its exit code from
// dnrview and the message behind "PACKET: ".
struct RefusedPacket {
  const char* label;
  std::string bytes;
  int exit_code;
  std::string message;
};

// The packets past the rules' bounds or laid out to be read differently:
// entries that share one member's data, more members than allowed, more to
// unpack than allowed, a local header naming another member, the download's
// archive inside the packet, a hidden member.
std::vector<RefusedPacket> PacketsTheRulesRefuse();

// Runs a shell command; its exit status.
int Shell(const std::string& command);

}  // namespace e2e
