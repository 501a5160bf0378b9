// The file viewer and its "FILE NOT FOUND!" window. Reads only the screen
// files of the work directory; draws through the toolkit.
#include "transfer/viewer.hpp"

#include <cstdio>

#include "data/restaurant_screens.hpp"
#include "door_core/enter_prompt.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/screen_style.hpp"
#include "door_core/work_directory.hpp"
#include "toolkit/door_toolkit.hpp"

namespace transfer {
namespace {

// What to check when a screen file is missing, one line per window row.
const char* const kNotFoundLines[] = {
    "Please check and make sure you have an",      "active restaurant in memory.  You can tell",
    "by looking at the Current Restaurant at the", "top of your screen.  If a name is present,",
    "please notify your sysop of the problem.",
};

// Opens the window (when it can) and writes the explanation; the lines are
// sent even without a window. Returns the window, or null.
PopupWindow* ShowFileNotFound() {
  PopupWindow* window = door::OpenWindow(door::kNoticeFrame, "FILE NOT FOUND!", door::kNoticeColours);
  DoorSetAttribute(door::kNoticeColours.inside);
  int row = 10;
  for (const char* line : kNotFoundLines) {
    DoorSetCursor(row++, 18);
    DoorPrintf("%s", line);
  }
  return window;
}

// The Enter prompt, the window (if any) removed, the redraw with the panel.
void EndView(PopupWindow* window) {
  door::WaitForEnter();
  if (window != nullptr) DoorWindowRemove(window);
  door::DrawMainScreenWithPanel();
}

}  // namespace

// The file or the window, the Enter prompt, the redraw with the panel.
void ViewRestaurantFile(const char* path) {
  PopupWindow* window = nullptr;
  // The packet put these files there: a link among them is not followed.
  if (DoorSendFile(path, platform::Links::kRefuse) == 0) window = ShowFileNotFound();
  EndView(window);
}

// WORKDIR + "\" + the key's file name. A door without a work directory of
// its own (every one of the node held by other doors) has unpacked nothing:
// the directory it would name is another caller's, whose screens are never
// shown; the caller is told, as when nothing is unpacked, to ask the sysop,
// whose log says why.
void ViewRestaurantScreen(char key) {
  if (key < '1' || key > '5') return;
  if (!door::WorkDirectoryUsable()) {
    EndView(ShowFileNotFound());
    return;
  }
  char path[32];
  std::snprintf(path, sizeof path, "%s\\%s", door::WorkDirectory, data::RestaurantFileNames[key - '1']);
  ViewRestaurantFile(path);
}

}  // namespace transfer
