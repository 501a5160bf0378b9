// What every line shares: dropping the caller's input until the line is quiet.
#include "toolkit/line/line.hpp"

#include "toolkit/session/clock.hpp"

namespace toolkit {

void Line::DiscardUntilQuiet(int quiet_ms, int max_ms) {
  const long give_up = MonotonicMs() + max_ms;
  uint8_t discarded[256];
  while (Read(discarded, sizeof discarded, quiet_ms) > 0 && MonotonicMs() < give_up) {
  }
}

}  // namespace toolkit
