// The UTF-8 caller's line, and the probe that tells a UTF-8 terminal from a
// code page 437 one.
#include "toolkit/line/utf8_line.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace toolkit {

// Stands between the caller and a wrapped line: output is translated and passed on at once, while
// input is read raw, translated into translated_ and handed out from there in portions.
// DiscardInput empties that store together with the line's own. ProbeTerminalTakesUtf8 works on a
// plain Line and judges the terminal by the cursor column it reports.
bool Utf8Line::Write(const uint8_t* bytes, size_t length) {
  std::string utf8;
  output_.Translate(bytes, length, utf8);
  return line_->Write(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

int Utf8Line::Read(uint8_t* buffer, size_t capacity, int timeout_ms) {
  // The line is read only when nothing is left over, so leftovers are returned without waiting.
  // With a capacity of 10, 25 translated bytes go out as 10, 10 and 5.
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

void Utf8Line::DiscardInput(int quiet_ms, int max_ms) {
  translated_.clear();
  // A fresh translator, so nothing it kept from discarded bytes affects the next key.
  input_ = Utf8ToCp437Input();
  line_->DiscardInput(quiet_ms, max_ms);
}

bool ProbeTerminalTakesUtf8(Line& line, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  if (!line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbe), sizeof kTerminalProbe - 1)) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string answer;
  int column = -1;
  while (column < 0) {
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    uint8_t buffer[64];
    const int count = line.Read(buffer, sizeof buffer, static_cast<int>(left));
    if (count < 0) break;
    // The report may arrive in pieces, so the whole answer so far is searched again after each
    // read; a count of 0 just loops until the deadline.
    answer.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    column = CursorReportColumn(answer);
  }
  // Sent after a timeout or failed read too, since the probe has been written by then.
  line.Write(reinterpret_cast<const uint8_t*>(kTerminalProbeErase), sizeof kTerminalProbeErase - 1);
  return column == kUtf8ProbeColumn;
}

}  // namespace toolkit
