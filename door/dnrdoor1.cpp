// Entry point of the Dinoro door: prepares the toolkit, the data and the
// node's work directory, shows the title screen and the main screen, then
// hands over to the main loop. Every way out goes through DoorExit.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/restaurant_table.hpp"
#include "door/main_loop.hpp"
#include "door_core/door_notice.hpp"
#include "door_core/enter_prompt.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/work_directory.hpp"
#include "platform/paths.hpp"
#include "toolkit/door_toolkit.hpp"

namespace {

constexpr char kTitleScreen[] = "dnr.ans";

// Names the door for the toolkit: its name heads the fatal start-up messages.
void PrepareDoorControl() {
  std::strcpy(DoorControl.ProgramName, "Dinoro");
  std::strcpy(DoorControl.ProgramVersion, "Release 0896");
}

// The hooks the toolkit calls at exit and around a chat the sysop starts.
void SetHooks() {
  DoorControl.BeforeExitHook = door::CleanUpOnExit;
  DoorControl.BeforeChatHook = DoorClearScreen;
  DoorControl.AfterChatHook = door::DrawMainScreen;
}

// The door's notice replaces the toolkit's default text on the sysop's key page.
void PutStatusLineNotice() {
  char notice[door::kStatusNoticeWidth + 1];
  door::BuildStatusLineNotice(notice);
  std::strcpy(DoorControl.StatusLineNotice, notice);
}

// The title screen, unchanged, then the Enter prompt; a missing file shows nothing.
void ShowTitleScreen() {
  DoorClearScreen();
  DoorSendFile(kTitleScreen);
  door::WaitForEnter();
}

// Why the door has no restaurants, for the sysop; empty when it has some.
std::string NoRestaurantsReason(data::MasterFileState state, const std::string& directory) {
  switch (state) {
    case data::MasterFileState::kMissing:
      return "no master.dat in " + directory +
             " (an empty one was made): start the door in its directory, or name it with -DOORDIR or "
             "DINORO_DIRECTORY";
    case data::MasterFileState::kNotOpened:
      return "master.dat in " + directory + " could not be opened (held by another node past the wait, or not "
             "readable)";
    case data::MasterFileState::kRead:
      break;
  }
  return data::RestaurantCount == 0 ? "master.dat in " + directory + " holds no restaurants" : "";
}

// Tells the sysop on standard error when the door starts with no
// restaurants; the door runs on, and the caller sees a count of 0.
void ReportMasterFile(data::MasterFileState state) {
  const std::string reason = NoRestaurantsReason(state, platform::CurrentDirectory());
  if (reason.empty()) return;
  std::fprintf(stderr, "Dinoro: %s.\n", reason.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argument_count, char** argument_vector) {
  PrepareDoorControl();
  DoorParseCommandLine(argument_count, argument_vector);
  SetHooks();
  DoorInit();
  PutStatusLineNotice();
  ReportMasterFile(data::LoadRestaurants());
  door::CreateWorkDirectory();
  ShowTitleScreen();
  // DrawMainScreen clears the screen before it draws; no panel yet, nothing is current.
  door::DrawMainScreen();
  door::RunMainLoop();
}
