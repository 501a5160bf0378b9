// Noticeboard: a door that shows a board's notices. It greets the caller by
// name with the time left from the drop file, offers a menu in a popup
// window, shows each notice as a screen file (paged, with the caller's pause
// and stop keys), and runs one child program on the caller's line. Every
// way out goes through DoorExit, which writes the drop file back.
#include <cstring>

#include "toolkit/door_toolkit.hpp"

namespace {

struct Notice {
  char key;
  const char* label;
  const char* screen;  // a screen file without extension: .ANS, .AVT or .ASC as the caller's mode allows
};

constexpr Notice kNotices[] = {
    {'1', "House rules", "screens/rules"},
    {'2', "This week's news", "screens/news"},
};
constexpr char kMenuKeys[] = "12UQ";

// Window colours as PC attributes: bright white on blue, yellow title.
constexpr uint8_t kBorder = 0x1f;
constexpr uint8_t kTitle = 0x1e;
constexpr uint8_t kInside = 0x17;

// A clear paints the screen in the colour in effect: grey on black first,
// whatever colour the last window or screen file left.
void ClearScreen() {
  DoorSetColour(7, 0);
  DoorClearScreen();
}

void Greet() {
  ClearScreen();
  if (!DoorSendFile("screens/welcome")) DoorPrintf("`bright white`Welcome to the noticeboard.\n\r");
  DoorSetCursor(20, 1);
  DoorPrintf("`bright cyan`Hello, %s. `cyan`You have `bright white`%d`cyan` minutes left today.\n\r",
             DoorControl.UserName, DoorControl.TimeLeft);
}

// The menu in a popup window; the keys are read after it closes, so the
// screen under it comes back as it was.
char AskForChoice() {
  PopupWindow* menu = DoorWindowCreate(25, 8, 56, 15, "Noticeboard", kBorder, kTitle, kInside, 0);
  if (menu == nullptr) {  // a caller in neither ANSI nor AVATAR mode gets a plain menu
    DoorPrintf("1 Rules, 2 News, U Uptime, Q Quit: ");
    return DoorGetAnswer(kMenuKeys);
  }
  int row = 10;
  for (const Notice& notice : kNotices) {
    DoorSetCursor(row++, 28);
    DoorPrintf("`bright white on blue`[%c] `white on blue`%s", notice.key, notice.label);
  }
  DoorSetCursor(row++, 28);
  DoorPrintf("`bright white on blue`[U] `white on blue`How long the board is up");
  DoorSetCursor(row, 28);
  DoorPrintf("`bright white on blue`[Q] `white on blue`Back to the board");
  const char choice = DoorGetAnswer(kMenuKeys);
  DoorWindowRemove(menu);
  return choice;
}

void ShowNotice(const Notice& notice) {
  ClearScreen();
  if (!DoorSendFile(notice.screen)) DoorPrintf("`bright red`That notice is not on the board today.\n\r");
  DoorPrintf("\n\r`bright black`Press any key.");
  DoorGetKey(true);
}

// A child program on the caller's line: its output reaches the caller
// directly, and the toolkit puts the line back afterwards.
void ShowUptime() {
  ClearScreen();
  const char* arguments[] = {"uptime", nullptr};
  if (DoorSpawnArgs(kDoorSpawnWait, "uptime", arguments, nullptr) != 0)
    DoorPrintf("`bright red`uptime could not be run.");
  DoorPrintf("\n\r`bright black`Press any key.");
  DoorGetKey(true);
}

}  // namespace

int main(int argument_count, char** argument_vector) {
  std::strcpy(DoorControl.ProgramName, "Noticeboard");
  DoorControl.HelpText = "The notices are the screen files in screens/ of the door's directory.\n";
  DoorParseCommandLine(argument_count, argument_vector);
  DoorInit();
  for (;;) {
    Greet();
    const char choice = AskForChoice();
    if (choice == 'Q') DoorExit(0, false);
    if (choice == 'U') ShowUptime();
    for (const Notice& notice : kNotices)
      if (notice.key == choice) ShowNotice(notice);
  }
}
