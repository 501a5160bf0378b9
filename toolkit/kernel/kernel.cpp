// The kernel: DoorInit, the pass that serves the line, the console and the
// timers (DoorKernel), DoorSleep, and the one way out, DoorExit.
#include "toolkit/kernel/kernel.hpp"

#include "toolkit/console/console.hpp"
#include "toolkit/door_toolkit.hpp"
#include "toolkit/kernel/clock.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/kernel/process_end.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/startup/startup.hpp"

namespace toolkit {

void EnsureStarted() {
  if (!kernel.started) DoorInit();
}

void StartWithoutLine() {
  DoorControl.LocalMode = true;
  DoorControl.AnsiMode = true;
  DoorControl.ScreenLength = 23;
  kernel.started = true;
}

void StartKernelForTest() {
  kernel.started = true;
  StartTimers();
}

}  // namespace toolkit

using namespace toolkit;

void DoorInit() {
  if (kernel.started) return;
  kernel.started = true;  // the start itself may draw (the local name window)
  // Before anything is drawn: a signal during the local name window ends
  // the door through DoorExit too.
  InstallEndingSignalHandlers();
  StartTimers();
  StartToolkit();
  StartTimers();
}

void DoorKernel() {
  EnsureStarted();
  if (kernel.exiting) return;
  if (PendingEndingSignal() != 0) DoorExit(1, false);
  ServeLine(0);
  if (Console* console = CurrentConsole()) console->ReadKeys();
  DeliverDueKeys();
  DropLostConsole();
  if (kernel.chat_requested) {
    kernel.chat_requested = false;
    RunChat();
  }
  RenderConsole();
  CheckTimers();
}

void DoorSleep(int milliseconds) {
  EnsureStarted();
  const long start = MonotonicMs();
  for (;;) {
    DoorKernel();  // sends what the door wrote before it sleeps
    long elapsed = MonotonicMs() - start;
    if (elapsed >= milliseconds) return;
    WaitForInput(static_cast<int>(milliseconds - elapsed));
  }
}

void DoorExit(int errorlevel, bool hang_up) {
  if (kernel.exiting) EndProcess(errorlevel);
  FlushCallerOutput();  // what the door wrote last reaches the caller, also before a hang-up
  kernel.exiting = true;
  // The drop file gets the minutes left now, not those at the start.
  if (kernel.started) DoorControl.TimeLeft = MinutesLeftNow();
  FinishToolkit(errorlevel, hang_up);
  EndProcess(errorlevel);
}
