// The UTF-8 caller's line, and the probe that tells a UTF-8 terminal from a
// code page 437 one.
#include "toolkit/line/utf8_line.hpp"

#include <algorithm>
#include <chrono>

namespace toolkit {

bool Utf8Line::Write(const uint8_t* bytes, size_t length) {
  std::string utf8;
  output_.Translate(bytes, length, utf8);
  return line_->Write(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

// Each byte read gives at most one code page 437 byte, so what one read of
// at most capacity bytes gives always fits the buffer.
int Utf8Line::Read(uint8_t* buffer, size_t capacity, int timeout_ms) {
  uint8_t raw[256];
  const CountedRead read = ReadCounted(*line_, raw, std::min(capacity, sizeof raw), timeout_ms);
  bytes_taken_ += read.taken;
  if (read.data <= 0) return read.data;
  std::string translated;
  input_.Translate(raw, static_cast<size_t>(read.data), translated);
  std::copy(translated.begin(), translated.end(), buffer);
  return static_cast<int>(translated.size());
}

void Utf8Line::DiscardInput(int quiet_ms, int max_ms) {
  input_ = Utf8ToCp437Input();
  line_->DiscardInput(quiet_ms, max_ms);
}

bool ProbeTerminalTakesUtf8(Line& line, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  if (!line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbe), sizeof kTerminalProbe - 1)) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Only the answer from its last Esc on is kept: a report can start at
  // no earlier Esc (one before it was either no report or is cut off by
  // it), so each read scans a few bytes, not all that came.
  std::string answer;
  size_t taken = 0;
  int column = -1;
  while (column < 0 && taken < kTerminalProbeAnswerLimit) {
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    uint8_t buffer[64];
    const size_t capacity = std::min(sizeof buffer, kTerminalProbeAnswerLimit - taken);
    const CountedRead read = ReadCounted(line, buffer, capacity, static_cast<int>(left));
    if (read.data < 0) break;
    taken += read.taken;
    answer.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(read.data));
    column = CursorReportColumn(answer);
    const size_t last_escape = answer.rfind('\x1b');
    answer.erase(0, last_escape == std::string::npos ? answer.size() : last_escape);
  }
  line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbeErase), sizeof kTerminalProbeErase - 1);
  return column == kUtf8ProbeColumn;
}

}  // namespace toolkit
