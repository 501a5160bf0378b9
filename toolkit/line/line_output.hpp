// Output helpers for descriptors: writing everything (the lines, the
// console, the drop-file write-back), and waiting until what a line wrote
// has left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/owned.hpp"

namespace toolkit {

// A descriptor of the door's own on the file a terminal's or a pipe's
// descriptor is open on (access O_RDONLY or O_WRONLY), non-blocking and
// closed across exec; -1 for another kind, or when it cannot be opened.
int OpenOwnNonBlocking(int descriptor, int access);

// A descriptor to write to without ever blocking in write, its kind told
// once: a socket is written with MSG_DONTWAIT; a terminal or a pipe through
// a descriptor of the door's own on the same file, opened non-blocking (the
// flag belongs to the open file description, so the one the host and the
// door's children share is never touched and never left non-blocking); a
// descriptor that is non-blocking already as it is. Anything else (a
// regular file, a terminal that cannot be opened again) is written as it
// is. Each write is one system call.
class OutputDescriptor {
 public:
  explicit OutputDescriptor(int descriptor);
  // A descriptor of the door's own that is non-blocking already (a serial device).
  static OutputDescriptor NonBlocking(int descriptor);

  // The descriptor polled for room and drained: the one given.
  int Get() const { return descriptor_; }
  // One write of what the descriptor takes now; as write(2).
  long WriteNow(const uint8_t* bytes, size_t length) const;

 private:
  enum class Kind { kSocket, kNonBlocking, kAsItIs };
  OutputDescriptor(int descriptor, Kind kind) : descriptor_(descriptor), kind_(kind) {}

  int descriptor_;
  Kind kind_;
  platform::UniqueDescriptor own_;  // the door's own descriptor on the file, when one was opened
};

// What a write to the caller does while the line takes nothing: it also
// watches the caller's keys and the console, and when either brings
// something hands over to the kernel, which reads it and may end the write
// (a stopped screen file) or hold it (a paused one).
struct WriteWatch {
  static constexpr size_t kMaxDescriptors = 2;
  // Fills descriptors with those to watch for input; returns their count.
  size_t (*descriptors)(int* descriptors);
  // Takes what came on them; false when the rest of the write is dropped.
  bool (*serve)();
};

// The watch the lines' writes use; null when none (the kernel sets it
// around each write to the caller).
void SetWriteWatch(const WriteWatch* watch);
const WriteWatch* CurrentWriteWatch();

// Writes all bytes, waiting in poll while the descriptor is full. The line
// is alive while it takes any byte: only a descriptor that takes nothing
// (its queue does not shrink) for stall_ms, or until the write deadline,
// fails the write, as does an ending signal while it is full. With a watch,
// a write that the kernel ends returns true with the rest dropped; *taken
// (when given) is then the count the descriptor took.
// How long a write to the caller may go without the line taking a byte
// before the caller counts as gone: the stall limit of every line's writes.
inline constexpr int kWriteStallMs = 30000;
[[nodiscard]] bool WriteFully(const OutputDescriptor& output, const uint8_t* bytes, size_t length, int stall_ms,
                              const WriteWatch* watch = nullptr, size_t* taken = nullptr);

// The moment (MonotonicMs) after which no write waits any longer for a full
// descriptor: the kernel's next timer (the caller's time limit, the
// inactivity timeout), so that a caller who stopped reading is ended by it
// on time. -1: none. The kernel sets it around each write to the caller.
void SetWriteDeadline(long monotonic_ms);

// Waits up to timeout_ms until the descriptor's output queue (a terminal's,
// a serial device's or a socket's) is empty; returns at once for a
// descriptor that cannot tell, and once the queue has not shrunk for a
// second: a caller who stopped reading does not hold the way out.
// Counted by what the queue holds (TIOCOUTQ: on a TCP socket the bytes the
// peer has not acknowledged), or by the bytes not yet sent (on a TCP
// socket; elsewhere the same).
enum class QueueCount { kHeld, kUnsent };
void WaitUntilSent(int descriptor, int timeout_ms, QueueCount count = QueueCount::kHeld);

}  // namespace toolkit
