// DoorInit and DoorExit, the start on demand and the way out that the parts
// below take through their hooks, and the reset of the whole toolkit.
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "toolkit/console/console.hpp"
#include "toolkit/control/door_control.hpp"
#include "toolkit/control/door_directory.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/drop_files/drop_file.hpp"
#include "toolkit/kernel/kernel.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/log/sysop_log.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"
#include "toolkit/startup/command_line.hpp"
#include "toolkit/startup/startup.hpp"
#include "toolkit/windows/windows.hpp"

namespace toolkit {
namespace {

// The words for why the door ends with the errorlevel: an ending signal by
// its name, the others by what the errorlevels stand for.
void NoteEndingReason(int errorlevel) {
  std::array<char, 32> reason{};
  const int signal = PendingEndingSignal();
  if (errorlevel == 1 && signal != 0) {
    const char* name = sigabbrev_np(signal);
    std::snprintf(reason.data(), reason.size(), "signal SIG%s", name != nullptr ? name : "?");
  } else {
    static const char* const kReasons[] = {"caller quit", "carrier lost", "sysop hung up",
                                           "time limit",  "inactivity",   "sysop sent the caller back"};
    const bool known = errorlevel >= 0 && errorlevel < static_cast<int>(std::size(kReasons));
    std::snprintf(reason.data(), reason.size(), "%s", known ? kReasons[errorlevel] : "door ended");
  }
  MarkDoorEnding(reason.data());
}

}  // namespace

void StartWithoutLine() {
  DoorControl.LocalMode = true;
  DoorControl.AnsiMode = true;
  DoorControl.ScreenLength = 23;
  MarkDoorStarted();
}

void ResetSession() {
  ResetDoorRun();
  ResetDoorDirectory();
  ResetLine();
  ForgetSysopLogPlace();
  SetProcessEndForTest(nullptr);
  ResetDropFile();
  ResetLocalScreen();
  ResetOutputBuffer();
  ResetConsole();
  ResetKernel();
  ResetWindows();
  ResetCommandLine();
  ResetStartup();
}

bool InstallDoorStartAndEnd() {
  SetDoorStart(DoorInit);
  SetDoorEnd(DoorExit);
  return true;
}

}  // namespace toolkit

using namespace toolkit;

void DoorInit() {
  if (DoorStarted()) return;
  MarkDoorStarted();  // the start itself may draw (the local name window)
  InstallDoorStartAndEnd();
  // Before anything is drawn: a signal during the local name window ends
  // the door through DoorExit too.
  InstallEndingSignalHandlers();
  HookWritesToKernel();
  // The clocks run while the start itself waits for keys (the local name
  // window), and start again once the drop file has given the time left.
  StartTimers();
  StartToolkit();
  StartTimers();
}

void DoorExit(int errorlevel, bool hang_up) {
  if (DoorEnding()) EndProcess(errorlevel);
  FlushCallerOutput();  // what the door wrote last reaches the caller, also before a hang-up
  NoteEndingReason(errorlevel);
  // The drop file gets the minutes left now, not those at the start.
  if (DoorStarted()) DoorControl.TimeLeft = MinutesLeftNow();
  FinishToolkit(errorlevel, hang_up);
  EndProcess(errorlevel);
}
