// The clocks the toolkit reads: the wall clock (today's date for listing
// expiry, the start of the session for the drop-file write-back), which
// tests set, and the monotonic clock that waits and deadlines are measured on.
#pragma once

#include <ctime>

namespace toolkit {

// The current time, or the time a test set.
std::time_t Now();

// Fixes the clock at the given time; 0 lets it run again.
void SetClockForTest(std::time_t fixed);

// Milliseconds on the monotonic clock: unmoved by changes to the wall clock,
// so waits and deadlines hold whatever the host's time does.
long MonotonicMs();

// Moves the monotonic clock on by ms at once (a test's line that stays quiet
// for a wait, without the test waiting).
void AdvanceMonotonicClockForTest(long ms);

}  // namespace toolkit
