// Output helpers for descriptors: writing everything (the lines, the
// console, the drop-file write-back), and waiting until what a line wrote
// has left.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

// Writes all bytes without ever blocking in write, waiting in poll (up to
// stall_ms each time) while the descriptor is full; false when it fails,
// stays full, or an ending signal comes while it is full.
bool WriteFully(int descriptor, const uint8_t* bytes, size_t length, int stall_ms);

// The moment (MonotonicMs) after which no write waits any longer for a full
// descriptor: the kernel's next timer (the caller's time limit, the
// inactivity timeout), so that a caller who stopped reading is ended by it
// on time. -1: none. The kernel sets it around each write to the caller.
void SetWriteDeadline(long monotonic_ms);

// Waits up to timeout_ms until the descriptor's output queue (a terminal's,
// a serial device's or a socket's) is empty; returns at once for a
// descriptor that cannot tell.
void WaitUntilSent(int descriptor, int timeout_ms);

}  // namespace toolkit
