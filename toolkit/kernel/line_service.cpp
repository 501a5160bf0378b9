// The line's and the console's service: reading and writing the caller's
// line, the one wait for input, the console's picture.
#include "toolkit/kernel/kernel.hpp"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.hpp"
#include "toolkit/console/console.hpp"
#include "toolkit/console/status_line.hpp"
#include "toolkit/control/limits.hpp"
#include "toolkit/kernel/kernel_operations.hpp"
#include "toolkit/kernel/kernel_state.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line.hpp"
#include "toolkit/line/line_output.hpp"
#include "toolkit/log/process_end.hpp"
#include "toolkit/output/local_screen.hpp"
#include "toolkit/output/output_buffer.hpp"

namespace toolkit {
namespace {

// A line that keeps bringing bytes that carry no key (an endless stream of
// NULs, noise): after this many such bytes in a row, each wait first rests
// for a while before it reads the line again, so the door never spins.
constexpr size_t kNoiseBytesBeforeRest = 4096;
constexpr int kNoiseRestMs = 100;

// While the line brings only noise, a wait rests before it polls the line
// again; ending signals and the console still end the rest at once.
int NoiseRestMs(int timeout_ms) {
  return kernel_state.noise_bytes >= kNoiseBytesBeforeRest ? std::min(timeout_ms, kNoiseRestMs) : 0;
}

// The bytes the line may still give in the current second; a second that
// has ended starts a new allowance.
size_t InputAllowance() {
  const long now = platform::TimerMs();
  if (kernel_state.input_second_start_ms < 0 || now - kernel_state.input_second_start_ms >= 1000) {
    kernel_state.input_second_start_ms = now;
    kernel_state.input_second_bytes = 0;
  }
  return kMaxInputBytesPerSecond - kernel_state.input_second_bytes;
}

// Milliseconds until a spent input allowance is renewed.
int MsUntilInputAllowed() {
  return static_cast<int>(std::max(0L, kernel_state.input_second_start_ms + 1000 - platform::TimerMs()));
}

// The descriptors a write to the caller watches while the line is full:
// the line's own input (while the second's allowance lasts) and the console.
size_t WatchedDescriptors(int* descriptors) {
  size_t count = 0;
  Line* line = CurrentLine();
  if (line != nullptr && line->PollDescriptor() >= 0 && InputAllowance() > 0) {
    descriptors[count++] = line->PollDescriptor();
  }
  Console* console = CurrentConsole();
  if (console != nullptr && console->PollDescriptor() >= 0) descriptors[count++] = console->PollDescriptor();
  return count;
}

bool ServeKeysWhileWriting();
constexpr WriteWatch kKeysWhileWriting{WatchedDescriptors, ServeKeysWhileWriting};

// While the line takes nothing, the caller's and the sysop's keys are read,
// and a screen file's pause or stop key acts at once: a stop drops the rest
// of the write, a pause holds it until the next key.
bool ServeKeysWhileWriting() {
  SetWriteWatch(nullptr);  // what is read now may itself write (a telnet reply)
  ReadKeysNow();
  bool go_on = true;
  if (kernel_state.stop_keys_live && PendingRequest() == 's') go_on = false;
  if (kernel_state.stop_keys_live && PendingRequest() == 'p') HoldOutputUntilNextKey();
  SetWriteWatch(&kKeysWhileWriting);
  return go_on;
}

// The deadline of a write to the caller: the next timer's end.
long WriteDeadlineMs() { return platform::MonotonicMs() + 1000 * SecondsUntilATimerEnds(); }

// A caller who stopped reading may have run out of time meanwhile: the
// time limit and the inactivity timeout keep their errorlevels.
void EndByTimerOnFailedWrite() {
  if (PendingEndingSignal() == 0) EndWhenTimeIsUp();
}

constexpr CallerWriteHooks kKernelWriteHooks{WriteDeadlineMs, &kKeysWhileWriting, EndByTimerOnFailedWrite};

}  // namespace

void HookWritesToKernel() { SetCallerWriteHooks(&kKernelWriteHooks); }

// Reads what the line has now (waiting up to timeout_ms); carrier loss ends
// the door. What the door wrote before goes out first: a telnet line's
// escaping may change with what the caller answers.
void ServeLine(int timeout_ms) {
  if (CurrentLine() == nullptr) return;
  FlushCallerOutput();
  ReadCallerInput(timeout_ms);
}

void ReadCallerInput(int timeout_ms) {
  Line* line = CurrentLine();
  if (line == nullptr) return;
  // A caller's flood stays in the line's buffers beyond the allowance. The
  // bounds count every byte taken off the line: a flood of telnet commands
  // or of characters without a code page 437 form is a flood too.
  const size_t allowance = std::min(kMaxInputBytesPerPass, InputAllowance());
  if (allowance == 0) return;
  uint8_t buffer[kMaxInputBytesPerPass];
  const CountedRead read = ReadCounted(*line, buffer, allowance, timeout_ms);
  if (read.data < 0) EndDoor(1, false);
  kernel_state.input_second_bytes += std::min(read.taken, allowance);
  if (read.taken == 0) return;
  size_t keys_before = kernel_state.key_count;
  if (read.data > 0) QueueCallerBytes(buffer, read.data);
  kernel_state.noise_bytes = kernel_state.key_count == keys_before ? kernel_state.noise_bytes + read.taken : 0;
}

// A console whose terminal has gone (end of file, hung up) is dropped;
// without a line it was the caller's only way in: the call has ended.
void DropLostConsole() {
  Console* console = CurrentConsole();
  if (console == nullptr || !console->Lost()) return;
  SetCurrentConsole(nullptr);
  if (CurrentLine() == nullptr) EndDoor(1, false);
}

// Shows LocalScreen with the status line on the console, when there is one.
void RenderConsole() {
  if (Console* console = CurrentConsole()) {
    DrawStatusLine(LocalScreen(), kernel_state.status_page, SecondsLeft());
    console->Render(LocalScreen());
  }
}

void SetScreenFileKeysLive(bool live) { kernel_state.stop_keys_live = live; }

void ReadKeysNow() {
  ReadCallerInput(0);
  if (Console* console = CurrentConsole()) console->ReadKeys(HandleConsoleBytes);
  DeliverDueKeys();
  DropLostConsole();
}

void HoldOutputUntilNextKey() {
  DropKeysThroughPause();
  ClearPendingRequest();
  const bool held = OutputHeld();
  SetOutputHeld(true);
  while (!KeyWaiting()) WaitForInput(1000);
  SetOutputHeld(held);
  TakeAnyKey();
  ClearPendingRequest();  // the key that ends the pause is no new request
}

void WaitForInput(int timeout_ms) {
  FlushCallerOutput();
  timeout_ms = WaitUntilKeyDue(timeout_ms);
  Line* line = CurrentLine();
  Console* console = CurrentConsole();
  // With the second's input spent the line is not watched: the wait ends
  // when the allowance is renewed (or at its own end, a signal, the console).
  if (line != nullptr && InputAllowance() == 0) {
    timeout_ms = std::min(timeout_ms, MsUntilInputAllowed());
    line = nullptr;
  }
  if (line != nullptr && line->PollDescriptor() < 0) {
    // A line without a descriptor (a test's fake) waits inside its own Read.
    ServeLine(timeout_ms);
    DoorKernel();
    return;
  }
  // An ending signal wakes the wait through its descriptor, also when it
  // came just before the poll; EINTR is a signal too, served next.
  pollfd descriptors[3];
  nfds_t count = 0;
  if (EndingSignalDescriptor() >= 0) descriptors[count++] = {EndingSignalDescriptor(), POLLIN, 0};
  if (console != nullptr && console->PollDescriptor() >= 0) {
    descriptors[count++] = {console->PollDescriptor(), POLLIN, 0};
  }
  int rest_ms = line != nullptr ? NoiseRestMs(timeout_ms) : 0;
  if (rest_ms > 0 && poll(descriptors, count, rest_ms) != 0) {
    DoorKernel();
    return;
  }
  if (line != nullptr) descriptors[count++] = {line->PollDescriptor(), POLLIN, 0};
  poll(descriptors, count, timeout_ms - rest_ms);
  DoorKernel();
}

}  // namespace toolkit
