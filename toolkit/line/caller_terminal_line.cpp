// The line to a caller whose terminal needs the door's output changed, and
// the probe that tells the terminals apart.
#include "toolkit/line/caller_terminal_line.hpp"

#include <algorithm>

#include "platform/clock.hpp"

namespace toolkit {

bool CallerTerminalLine::Write(const uint8_t* bytes, size_t length) {
  std::string changed;
  output_.Translate(bytes, length, changed);
  return line_->Write(reinterpret_cast<const uint8_t*>(changed.data()), changed.size());
}

// Each byte read gives at most one code page 437 byte, so what one read of
// at most capacity bytes gives always fits the buffer.
int CallerTerminalLine::Read(uint8_t* buffer, size_t capacity, int timeout_ms) {
  if (!utf8_input_) return line_->Read(buffer, capacity, timeout_ms);
  uint8_t raw[256];
  const int count = line_->Read(raw, std::min(capacity, sizeof raw), timeout_ms);
  if (count <= 0) return count;
  std::string translated;
  input_.Translate(raw, static_cast<size_t>(count), translated);
  std::copy(translated.begin(), translated.end(), buffer);
  return static_cast<int>(translated.size());
}

void CallerTerminalLine::DiscardInput(int quiet_ms, int max_ms) {
  input_ = Utf8ToCp437Input();
  line_->DiscardInput(quiet_ms, max_ms);
}

ProbeAnswer ProbeTerminal(Line& line, int timeout_ms) {
  if (!line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbe), sizeof kTerminalProbe - 1)) return {};
  const long deadline = platform::MonotonicMs() + timeout_ms;
  std::string answer;
  size_t taken = 0;
  int columns[kTerminalProbeReports];
  while (CursorReportColumns(answer, columns, kTerminalProbeReports) < kTerminalProbeReports &&
         taken < kTerminalProbeAnswerLimit) {
    const long left = deadline - platform::MonotonicMs();
    if (left <= 0) break;
    uint8_t buffer[64];
    const size_t capacity = std::min(sizeof buffer, kTerminalProbeAnswerLimit - taken);
    const CountedRead read = ReadCounted(line, buffer, capacity, static_cast<int>(left));
    if (read.data < 0) break;
    taken += read.taken;
    answer.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(read.data));
  }
  line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbeErase), sizeof kTerminalProbeErase - 1);
  return ReadProbeAnswer(answer);
}

}  // namespace toolkit
