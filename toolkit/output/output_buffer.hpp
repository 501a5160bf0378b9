// The caller's output buffer: bytes for the caller collect here and go out
// in one write at the next wait. A write waits while the line is full; the
// kernel above lends it a deadline (its next timer), what to watch meanwhile
// (the keys) and what to do when the line is gone (a timer's own ending)
// through hooks it installs, so this part never calls upward.
#pragma once

#include <cstddef>

#include "toolkit/line/line_output.hpp"

namespace toolkit {

// Large enough for any one screen the door draws (the main screen is about
// 2.7 KB, its largest window with its restore under 2 KB) several times
// over, and for a full 80 x 25 redraw with a colour change at every few
// cells; small beside a pseudo-terminal's or a socket's buffer.
constexpr size_t kOutputBufferSize = 16384;

// Sends bytes to the caller's line (nothing in local mode or once the door
// is ending): they collect in the output buffer and go out in one write
// when the buffer fills or at FlushCallerOutput. A write that fails is a
// carrier loss and ends the door with errorlevel 1.
void SendToCaller(const void* bytes, size_t length);
// Writes what the output buffer holds to the line in one write: at every
// pass of the kernel (so at every wait for the caller and before a sleep),
// before a child program or the way out, and after a timer's warning.
void FlushCallerOutput();
// Drops what the output buffer holds and what the line has waiting to be
// sent (a stopped screen file).
void DiscardCallerOutput();

// True while the buffer's bytes are being written, or a pause holds them:
// what is queued meanwhile waits behind them.
bool OutputHeld();
void SetOutputHeld(bool held);

// What a write to the caller borrows from the kernel.
struct CallerWriteHooks {
  // The moment (MonotonicMs) a write stops waiting for room; -1 for none.
  long (*deadline_ms)();
  // What the write watches while the line takes nothing.
  const WriteWatch* watch;
  // Called when a write failed, before the door ends with errorlevel 1:
  // a timer that ran out meanwhile ends it with its own errorlevel instead.
  void (*write_failed)();
};
// Installs the kernel's hooks; null for none (no deadline, no watch).
void SetCallerWriteHooks(const CallerWriteHooks* hooks);

// Empties the buffer and forgets the hooks (a new session, in tests).
void ResetOutputBuffer();

}  // namespace toolkit
