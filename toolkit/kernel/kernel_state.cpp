// The kernel's state, its clock and the line and console it serves.
#include "toolkit/kernel/kernel_state.hpp"

#include <memory>

#include "toolkit/console/console.hpp"
#include "toolkit/kernel/clock.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line.hpp"

namespace toolkit {
namespace {

long fixed_monotonic_seconds = -1;

std::unique_ptr<Line> current_line;
std::unique_ptr<Console> current_console;

}  // namespace

KernelState kernel;

// The kernel's monotonic clock; a clock a test fixed stands still.
long KernelMs() {
  if (fixed_monotonic_seconds >= 0) return fixed_monotonic_seconds * 1000;
  return MonotonicMs();
}

long MonotonicSeconds() { return KernelMs() / 1000; }

Line* CurrentLine() { return current_line.get(); }
void SetCurrentLine(std::unique_ptr<Line> line) { current_line = std::move(line); }
Console* CurrentConsole() { return current_console.get(); }
void SetCurrentConsole(std::unique_ptr<Console> console) { current_console = std::move(console); }

void ResetKernelForTest() {
  kernel = KernelState();
  ClearEndingSignalForTest();
  current_line.reset();
  current_console.reset();
}

void SetMonotonicClockForTest(long seconds) { fixed_monotonic_seconds = seconds; }

}  // namespace toolkit
