// The toolkit's one clock: the wall clock (today's date for listing expiry,
// the start of the session for the drop-file write-back) and the monotonic
// clock that waits, deadlines and the caller's timers are measured on. Every
// part of the toolkit, the shared open and the tools read time here, so a
// test that sets the clock sets it for all of them.
#pragma once

#include <ctime>

namespace toolkit {

// What a test did to the clock; the session holds the one instance.
struct Clock {
  std::time_t fixed_wall = 0;     // the wall time a test set; 0: the real one
  long fixed_timer_seconds = -1;  // where a test holds the timers' clock; -1: running
  long advance_ms = 0;            // what tests moved the monotonic clock on by
};

// The current time, or the time a test set.
std::time_t Now();

// Milliseconds on the monotonic clock: unmoved by changes to the wall clock,
// so waits and deadlines hold whatever the host's time does.
long MonotonicMs();

// The monotonic clock the caller's timers and the key decoders read, in
// milliseconds; a clock a test held stands still.
long TimerMs();
// The timers' clock in whole seconds.
long TimerSeconds();

// Fixes the wall clock at the given time; 0 lets it run again.
void SetClockForTest(std::time_t fixed);

// Fixes the timers' clock (seconds) for the time limit and the inactivity
// timeout; a negative value lets the real clock run again.
void SetMonotonicClockForTest(long seconds);

// Moves the monotonic clock on by ms at once (a test's line that stays quiet
// for a wait, without the test waiting).
void AdvanceMonotonicClockForTest(long ms);

}  // namespace toolkit
