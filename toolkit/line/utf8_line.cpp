// The line to a caller whose terminal needs the door's output changed, and
// the probe that tells the terminals apart.
#include "toolkit/line/utf8_line.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace toolkit {

// Carries the door's bytes to another line and the caller's keys back, translating on the way.
// Output is translated and written in one step, while translated input that does not fit the
// reader's buffer stays in translated_ for the next Read. ProbeTerminal uses none of that state:
// it sends its query on the line it is given and collects cursor reports until enough have come or
// the time is up.
bool CallerTerminalLine::Write(const uint8_t* bytes, size_t length) {
  std::string changed;
  output_.Translate(bytes, length, changed);
  return line_->Write(reinterpret_cast<const uint8_t*>(changed.data()), changed.size());
}

int CallerTerminalLine::Read(uint8_t* buffer, size_t capacity, int timeout_ms) {
  if (!utf8_input_) return line_->Read(buffer, capacity, timeout_ms);
  // The line is read only when nothing is left over, so kept bytes come back at once. With 25
  // translated bytes and a capacity of 10, three calls return 10, 10 and 5.
  if (translated_.empty()) {
    uint8_t raw[256];
    const int count = line_->Read(raw, sizeof raw, timeout_ms);
    if (count <= 0) return count;
    input_.Translate(raw, static_cast<size_t>(count), translated_);
  }
  const size_t taken = std::min(capacity, translated_.size());
  std::memcpy(buffer, translated_.data(), taken);
  translated_.erase(0, taken);
  return static_cast<int>(taken);
}

void CallerTerminalLine::DiscardInput(int quiet_ms, int max_ms) {
  translated_.clear();
  // A fresh translator, so that part of a character read before the discard cannot join bytes that
  // arrive after it.
  input_ = Utf8ToCp437Input();
  line_->DiscardInput(quiet_ms, max_ms);
}

ProbeAnswer ProbeTerminal(Line& line, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  if (!line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbe), sizeof kTerminalProbe - 1)) return {};
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string answer;
  int columns[kTerminalProbeReports];
  while (CursorReportColumns(answer, columns, kTerminalProbeReports) < kTerminalProbeReports) {
    // Measured against one deadline, so many short reads cannot stretch the wait; under 1 ms left
    // truncates to 0 and ends it.
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    uint8_t buffer[64];
    const int count = line.Read(buffer, sizeof buffer, static_cast<int>(left));
    if (count < 0) break;
    answer.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  }
  // Sent however the loop ended, even when no report came.
  line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbeErase), sizeof kTerminalProbeErase - 1);
  return ReadProbeAnswer(answer);
}

}  // namespace toolkit
