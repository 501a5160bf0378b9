// What every line shares: the counted read, dropping the caller's input
// until the line is quiet; and the line in use.
#include "toolkit/line/line.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line_output.hpp"

namespace toolkit {
namespace {

std::unique_ptr<Line> current_line;  // none in local mode

}  // namespace

Line* CurrentLine() { return current_line.get(); }
void SetCurrentLine(std::unique_ptr<Line> line) { current_line = std::move(line); }
void ResetLine() {
  current_line.reset();
  SetWriteWatch(nullptr);
  SetWriteDeadline(-1);
  ForgetEndingSignal();
}

CountedRead ReadCounted(Line& line, uint8_t* buffer, size_t capacity, int timeout_ms) {
  const uint64_t before = line.BytesTaken();
  CountedRead read;
  read.data = line.Read(buffer, capacity, timeout_ms);
  const uint64_t taken = line.BytesTaken() - before;
  read.taken = std::max(static_cast<size_t>(taken), read.data > 0 ? static_cast<size_t>(read.data) : size_t{0});
  return read;
}

void Line::DiscardUntilQuiet(int quiet_ms, int max_ms) {
  const long give_up = platform::MonotonicMs() + max_ms;
  uint8_t discarded[256];
  // Telnet commands and bytes a translation drops are input too.
  for (;;) {
    const CountedRead read = ReadCounted(*this, discarded, sizeof discarded, quiet_ms);
    if (read.data < 0 || read.taken == 0 || platform::MonotonicMs() >= give_up) break;
  }
}

}  // namespace toolkit
