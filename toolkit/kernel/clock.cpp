// The wall clock, settable by tests, and the monotonic clock.
#include "toolkit/kernel/clock.hpp"

#include <time.h>

namespace toolkit {
namespace {

std::time_t fixed_time = 0;
long monotonic_advance_ms = 0;  // what tests moved the monotonic clock on by

}  // namespace

std::time_t Now() { return fixed_time != 0 ? fixed_time : std::time(nullptr); }

void SetClockForTest(std::time_t fixed) { fixed_time = fixed; }

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L + monotonic_advance_ms;
}

void AdvanceMonotonicClockForTest(long ms) { monotonic_advance_ms += ms; }

}  // namespace toolkit
