// The kernel: its state, the pass that serves the line, the console and the
// timers (DoorKernel), and DoorSleep.
#include "toolkit/kernel/kernel.hpp"

#include "platform/clock.hpp"
#include "toolkit/control/door_run.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace toolkit {

KernelState kernel_state;

void StartKernelForTest() {
  MarkDoorStarted();
  HookWritesToKernel();
  StartTimers();
}

void ResetKernel() { kernel_state = KernelState(); }

}  // namespace toolkit

using namespace toolkit;

void DoorKernel() {
  EnsureStarted();
  if (DoorEnding()) return;
  if (PendingEndingSignal() != 0) EndDoor(1, false);
  FlushCallerOutput();
  ReadKeysNow();
  // A chat waits for a paused screen file's output to go on: it needs the line.
  if (kernel_state.chat_requested && !OutputHeld()) {
    kernel_state.chat_requested = false;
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
