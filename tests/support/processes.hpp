// Test support: looking at other processes through /proc.
#pragma once

#include <sys/types.h>

namespace test_support {

// True once the process has gone (a zombie counts as gone), within timeout_ms.
bool ProcessGoneWithin(pid_t process, int timeout_ms);

// The CPU time (user and system, in clock ticks) the process has used so
// far; -1 when it cannot be read.
long CpuTicks(pid_t process);

// The CPU ticks the process uses over the next second.
long CpuTicksOverASecond(pid_t process);

}  // namespace test_support
