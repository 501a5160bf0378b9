// The wall clock, settable by tests.
#include "toolkit/clock.hpp"

namespace toolkit {
namespace {

std::time_t fixed_time = 0;

}  // namespace

std::time_t Now() { return fixed_time != 0 ? fixed_time : std::time(nullptr); }

void SetClockForTest(std::time_t fixed) { fixed_time = fixed; }

}  // namespace toolkit
