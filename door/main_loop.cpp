// The main menu loop and its key table. Draws nothing between keys: every
// action leaves the screen as it wants it.
#include "door/main_loop.hpp"

#include "door_core/enter_prompt.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/not_implemented.hpp"
#include "search/picker.hpp"
#include "search/search.hpp"
#include "toolkit/door_toolkit.hpp"
#include "transfer/download.hpp"
#include "transfer/viewer.hpp"

namespace door {
namespace {

constexpr char kHelpScreen[] = "help.ans";

// The help screen goes straight over the main screen, which is drawn afresh
// after it. A help screen that is missing shows nothing: the main screen
// comes back after the Enter prompt.
void ShowHelp() {
  (void)DoorSendFile(kHelpScreen);
  WaitForEnter();
  DrawMainScreenWithPanel();
}

}  // namespace

bool ActOnKey(char key) {
  switch (key) {
    case 'R': DrawMainScreenWithPanel(); return true;
    case 'C': search::SearchRestaurants(); return true;
    case 'L': search::PickRestaurant(); return true;
    case 'D': transfer::DownloadPacket(); return true;
    case 'M': ShowNotImplemented(); return true;
    case 'O': transfer::DownloadViewer(); return true;
    case 'H': ShowHelp(); return true;
    case 'Q': return false;
    default:
      // The digits 1 to 5: the current restaurant's screens from the work directory.
      transfer::ViewRestaurantScreen(key);
      return true;
  }
}

void RunMainLoop() {
  while (ActOnKey(DoorGetAnswer(kHotKeys))) {
  }
  DoorPrintf("Returning to BBS, please wait...\n\r");
  DoorExit(0, false);
}

}  // namespace door
