// Entry point of the Dinoro door: prepares the toolkit, the data and the
// node's work directory, shows the title screen and the main screen, then
// hands over to the main loop. Every way out goes through DoorExit.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/restaurant_table.hpp"
#include "door/main_loop.hpp"
#include "door_core/door_files.hpp"
#include "door_core/door_notice.hpp"
#include "door_core/enter_prompt.hpp"
#include "door_core/main_screen.hpp"
#include "door_core/work_directory.hpp"
#include "toolkit/door_toolkit.hpp"
#include "transfer/protocol.hpp"

namespace {

constexpr char kTitleScreen[] = "dnr.ans";

// What --help says of the door's own files after the toolkit's options.
constexpr char kHelpText[] =
    "The door's user must be able to write the door directory's master.dat, temp/ and\n"
    "dinoro.log, and to read dnr.ans, help.ans, dnrview.zip and packet/.\n"
    "Files: the door directory holds master.dat, dnr.ans, help.ans, dnrview.zip, packet/ and temp/;\n"
    "dinoro-guide builds it from a guide (dinoro-guide init DIR lays a new guide out).\n"
    "See dinoro(1) and /usr/share/doc/dinoro/README.md.\n";

// Names the door for the toolkit: its name heads the fatal start-up
// messages; its help follows the toolkit's in --help.
void PrepareDoorControl() {
  std::strcpy(DoorControl.ProgramName, "Dinoro");
  std::strcpy(DoorControl.ProgramVersion, "Release 0896");
  DoorControl.HelpText = kHelpText;
}

// At the door's end: a download it cut off gets its log line, then the
// work directory is emptied.
void EndDoor() {
  transfer::LogDownloadCutOff();
  door::CleanUpOnExit();
}

// The hooks the toolkit calls at exit and around a chat the sysop starts.
void SetHooks() {
  DoorControl.BeforeExitHook = EndDoor;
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
  (void)DoorSendFile(kTitleScreen);
  door::WaitForEnter();
}

// Tells the sysop on standard error, as well as in the log, when the door
// starts with no restaurants, and where the door directory comes from; the
// door runs on, and the caller sees a count of 0.
void ReportNoRestaurants(const std::string& problem) {
  if (data::RestaurantCount != 0 || problem.empty()) return;
  toolkit::TellSysop("Dinoro: " + problem +
                     ". Start the door in its directory, or name it with -DOORDIR or DINORO_DIRECTORY.");
}

// Tells the sysop, in the log and on standard error, which files of the
// door directory the door's user cannot use; the door runs on without them.
void ReportDoorFilesProblems() {
  const std::string problems = door::CurrentDoorFilesProblems();
  if (problems.empty()) return;
  DoorLog("problem: %s", problems.c_str());
  toolkit::TellSysop("Dinoro: " + problems);
}

}  // namespace

int main(int argument_count, char** argument_vector) {
  PrepareDoorControl();
  DoorParseCommandLine(argument_count, argument_vector);
  SetHooks();
  DoorInit();
  PutStatusLineNotice();
  ReportDoorFilesProblems();
  ReportNoRestaurants(data::LoadRestaurants());
  door::CreateWorkDirectory();
  ShowTitleScreen();
  // DrawMainScreen clears the screen before it draws; no panel yet, nothing is current.
  door::DrawMainScreen();
  door::RunMainLoop();
}
