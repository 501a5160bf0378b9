// The one clock: the wall clock (today's date for listing expiry, the start
// of the session for the drop-file write-back) and the monotonic clock that
// waits, deadlines, retries and the caller's timers are measured on. Every
// layer reads time here, the platform's own waits included, so a test that
// sets the clock sets it for all of them.
#pragma once

#include <ctime>

namespace platform {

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

}  // namespace platform
