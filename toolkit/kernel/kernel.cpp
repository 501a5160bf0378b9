// The kernel: DoorInit, the pass that serves the line, the console and the
// timers (DoorKernel), DoorSleep, and the one way out, DoorExit.
#include "toolkit/kernel/kernel.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/clock.hpp"
#include "toolkit/console/console.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/session/process_end.hpp"
#include "toolkit/session/session.hpp"
#include "toolkit/startup/startup.hpp"

namespace toolkit {

void EnsureStarted() {
  if (!session.kernel.started) DoorInit();
}

void StartWithoutLine() {
  DoorControl.LocalMode = true;
  DoorControl.AnsiMode = true;
  DoorControl.ScreenLength = 23;
  session.kernel.started = true;
}

void StartKernelForTest() {
  session.kernel.started = true;
  StartTimers();
}

}  // namespace toolkit

using namespace toolkit;

void DoorInit() {
  if (session.kernel.started) return;
  session.kernel.started = true;  // the start itself may draw (the local name window)
  // Before anything is drawn: a signal during the local name window ends
  // the door through DoorExit too.
  InstallEndingSignalHandlers();
  StartTimers();
  StartToolkit();
  StartTimers();
}

void DoorKernel() {
  EnsureStarted();
  if (session.kernel.exiting) return;
  if (PendingEndingSignal() != 0) DoorExit(1, false);
  ServeLine(0);
  if (Console* console = CurrentConsole()) console->ReadKeys();
  DeliverDueKeys();
  DropLostConsole();
  // A chat waits for a paused screen file's output to go on: it needs the line.
  if (session.kernel.chat_requested && !session.kernel.output_held) {
    session.kernel.chat_requested = false;
    RunChat();
  }
  RenderConsole();
  CheckTimers();
}

void DoorSleep(int milliseconds) {
  EnsureStarted();
  const long start = platform::MonotonicMs();
  for (;;) {
    DoorKernel();  // sends what the door wrote before it sleeps
    long elapsed = platform::MonotonicMs() - start;
    if (elapsed >= milliseconds) return;
    WaitForInput(static_cast<int>(milliseconds - elapsed));
  }
}

namespace toolkit {
namespace {

// The words for why the door ends with the errorlevel: an ending signal by
// its name, the others by what the errorlevels stand for.
void NoteEndingReason(int errorlevel) {
  std::array<char, 32>& reason = session.kernel.ending_reason;
  const int signal = PendingEndingSignal();
  if (errorlevel == 1 && signal != 0) {
    const char* name = sigabbrev_np(signal);
    std::snprintf(reason.data(), reason.size(), "signal SIG%s", name != nullptr ? name : "?");
    return;
  }
  static const char* const kReasons[] = {"caller quit", "carrier lost", "sysop hung up",
                                         "time limit",  "inactivity",   "sysop sent the caller back"};
  const bool known = errorlevel >= 0 && errorlevel < static_cast<int>(std::size(kReasons));
  std::snprintf(reason.data(), reason.size(), "%s", known ? kReasons[errorlevel] : "door ended");
}

}  // namespace
}  // namespace toolkit

const char* DoorEndingReason() { return session.kernel.exiting ? session.kernel.ending_reason.data() : nullptr; }

void DoorExit(int errorlevel, bool hang_up) {
  if (session.kernel.exiting) EndProcess(errorlevel);
  FlushCallerOutput();  // what the door wrote last reaches the caller, also before a hang-up
  NoteEndingReason(errorlevel);
  session.kernel.exiting = true;
  // The drop file gets the minutes left now, not those at the start.
  if (session.kernel.started) DoorControl.TimeLeft = MinutesLeftNow();
  FinishToolkit(errorlevel, hang_up);
  EndProcess(errorlevel);
}
