// The wall clock the door reads: today's date for listing expiry, the start
// of the session for the drop-file write-back. Tests set it.
#pragma once

#include <ctime>

namespace toolkit {

// The current time, or the time a test set.
std::time_t Now();

// Fixes the clock at the given time; 0 lets it run again.
void SetClockForTest(std::time_t fixed);

}  // namespace toolkit
