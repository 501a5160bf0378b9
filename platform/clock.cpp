// The clock and what tests did to it.
#include "platform/clock.hpp"

#include <time.h>

namespace platform {
namespace {

std::time_t fixed_wall = 0;     // the wall time a test set; 0: the real one
long fixed_timer_seconds = -1;  // where a test holds the timers' clock; -1: running
long advance_ms = 0;            // what tests moved the monotonic clock on by

}  // namespace

std::time_t Now() { return fixed_wall != 0 ? fixed_wall : std::time(nullptr); }

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L + advance_ms;
}

long TimerMs() {
  if (fixed_timer_seconds >= 0) return fixed_timer_seconds * 1000;
  return MonotonicMs();
}

long TimerSeconds() { return TimerMs() / 1000; }

void SetClockForTest(std::time_t fixed) { fixed_wall = fixed; }

void SetMonotonicClockForTest(long seconds) { fixed_timer_seconds = seconds; }

void AdvanceMonotonicClockForTest(long ms) { advance_ms += ms; }

}  // namespace platform
