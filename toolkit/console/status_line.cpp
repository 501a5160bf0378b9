// The status line: plain text into rows 24 and 25 of LocalScreen.
#include "toolkit/console/status_line.hpp"

#include <cstdio>
#include <cstring>

#include "toolkit/control/door_control.hpp"

namespace toolkit {
namespace {

constexpr uint8_t kUpperRowAttribute = 0x70;  // black on grey
constexpr uint8_t kLowerRowAttribute = 0x1F;  // bright white on blue

// Fills all 80 columns, with blanks after the text, so nothing of a longer text drawn before stays
// behind. Text beyond column 80 is dropped.
void WriteRow(ScreenModel& screen, int row, const char* text, uint8_t attribute) {
  size_t length = std::strlen(text);
  for (int column = 1; column <= kScreenColumns; ++column) {
    size_t index = static_cast<size_t>(column - 1);
    uint8_t character = index < length ? static_cast<uint8_t>(text[index]) : ' ';
    screen.SetCell(row, column, Cell{character, attribute});
  }
}

}  // namespace

// Time is rounded up to whole minutes: 61 seconds show as 2, 60 as 1, and zero or less as 0. Each
// buffer holds one row and its terminator, so snprintf cuts longer text at 80 characters.
void DrawStatusLine(ScreenModel& screen, StatusPage page, long seconds_left) {
  char upper[kScreenColumns + 1];
  char lower[kScreenColumns + 1];
  // A minute begun counts: a fresh hour shows 60, not 59.
  long minutes_left = seconds_left > 0 ? (seconds_left + 59) / 60 : 0;
  if (page == StatusPage::kSysopKeys) {
    std::snprintf(upper, sizeof upper, " F1 Chat  F2 Hang up  F3 Back to BBS  F5 +1 min  F6 -1 min  F9 Caller status");
    // The notice goes through "%s", so a percent sign in it is plain text.
    std::snprintf(lower, sizeof lower, "%s", DoorControl.StatusLineNotice);
  } else {
    // Both fields are padded and cut to a fixed width, 35 and 25, so "Node" starts at column 66
    // whatever their length.
    std::snprintf(upper, sizeof upper, " %-35.35s  %-25.25s  Node %u", DoorControl.UserName, DoorControl.UserLocation,
                  static_cast<unsigned>(DoorControl.NodeNumber));
    // The speed alone chooses the wording; LocalMode is not consulted.
    if (DoorControl.SerialBps == 0) {
      std::snprintf(lower, sizeof lower, " Local session     Time left: %3ld min     F9 Sysop keys", minutes_left);
    } else {
      std::snprintf(lower, sizeof lower, " %lu bps     Time left: %3ld min     F9 Sysop keys",
                    static_cast<unsigned long>(DoorControl.SerialBps), minutes_left);
    }
  }
  WriteRow(screen, 24, upper, kUpperRowAttribute);
  WriteRow(screen, 25, lower, kLowerRowAttribute);
}

}  // namespace toolkit
