// The toolkit's clock, read through the session's settings.
#include "toolkit/session/clock.hpp"

#include <time.h>

#include "toolkit/session/session.hpp"

namespace toolkit {

// Answers each time query from the system clocks, laying the session's test settings over them at
// every read.
std::time_t Now() { return session.clock.fixed_wall != 0 ? session.clock.fixed_wall : std::time(nullptr); }

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L + session.clock.advance_ms;
}

long TimerMs() {
  // A held clock returns before MonotonicMs runs, so advance_ms does not move it; 0 counts as
  // held, and 5 gives 5000.
  if (session.clock.fixed_timer_seconds >= 0) return session.clock.fixed_timer_seconds * 1000;
  return MonotonicMs();
}

long TimerSeconds() { return TimerMs() / 1000; }

void SetClockForTest(std::time_t fixed) { session.clock.fixed_wall = fixed; }

void SetMonotonicClockForTest(long seconds) { session.clock.fixed_timer_seconds = seconds; }

void AdvanceMonotonicClockForTest(long ms) { session.clock.advance_ms += ms; }

}  // namespace toolkit
