// Writing to a descriptor and draining a line's. No write ever blocks: a
// descriptor that is full is waited for in poll, for as long as it goes on
// taking bytes, and an ending signal from the host cuts that wait short.
#include "toolkit/line/line_output.hpp"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/clock.hpp"
#include "platform/fault_injection.hpp"
#include "toolkit/line/host_signals.hpp"

namespace toolkit {
namespace {

long write_deadline_ms = -1;              // when a write to the caller gives up (monotonic); -1 none
const WriteWatch* write_watch = nullptr;  // what a write to the caller watches while the line is full

constexpr long kDrainPollMs = 20;
// How long a drain waits for a queue that does not shrink.
constexpr long kDrainStallMs = 1000;
// How often a wait for room looks whether the queue has shrunk meanwhile:
// a socket tells of room only once much of its buffer is free, long after
// a slow caller has begun taking bytes.
constexpr int kProgressLookMs = 1000;

// The bytes the descriptor's output queue holds (TIOCOUTQ on a terminal,
// the same request as SIOCOUTQ on a socket); -1 when it cannot tell.
int QueuedBytes(int descriptor) {
  int waiting = 0;
  return ioctl(descriptor, TIOCOUTQ, &waiting) == 0 ? waiting : -1;
}

// The bytes a TCP socket has not sent yet. A socket without that count (a
// local one) has sent every byte it took: they wait in the peer's queue,
// ahead of whatever is written after them. Any other descriptor: what its
// queue holds.
int UnsentBytes(int descriptor) {
  int unsent = 0;
  if (ioctl(descriptor, SIOCOUTQNSD, &unsent) == 0) return unsent;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode)) return 0;
  return QueuedBytes(descriptor);
}

// The stall limit's end: stall_ms after the last progress, never past the
// write deadline.
long StallEnd(long last_progress_ms, int stall_ms) {
  const long end = last_progress_ms + stall_ms;
  return write_deadline_ms < 0 ? end : std::min(end, write_deadline_ms);
}

enum class RoomWait { kRoom, kDropRest, kFailed };

// Waits until the descriptor has room, for as long as its queue goes on
// shrinking; with a watch, serves the caller's keys meanwhile.
RoomWait AwaitRoom(int descriptor, int stall_ms, const WriteWatch* watch) {
  long last_progress = platform::MonotonicMs();
  int queued = QueuedBytes(descriptor);
  for (;;) {
    const long now = platform::MonotonicMs();
    const long end = StallEnd(last_progress, stall_ms);
    if (now >= end || PendingEndingSignal() != 0) return RoomWait::kFailed;
    pollfd waits[2 + WriteWatch::kMaxDescriptors];
    nfds_t count = 0;
    waits[count++] = {descriptor, POLLOUT, 0};
    if (EndingSignalDescriptor() >= 0) waits[count++] = {EndingSignalDescriptor(), POLLIN, 0};
    const nfds_t watched_from = count;
    if (watch != nullptr) {
      int watched[WriteWatch::kMaxDescriptors];
      const size_t watched_count = watch->descriptors(watched);
      for (size_t i = 0; i < watched_count; ++i) waits[count++] = {watched[i], POLLIN, 0};
    }
    const int ready = poll(waits, count, static_cast<int>(std::min<long>(end - now, kProgressLookMs)));
    if (ready < 0 && errno != EINTR) return RoomWait::kFailed;
    if (ready < 0) continue;  // a signal that ends nothing, or one the next turn sees
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return RoomWait::kFailed;
    // Keys first: a pause or stop typed as the line frees room acts before
    // any more is written.
    bool input = false;
    for (nfds_t i = watched_from; i < count; ++i) input = input || waits[i].revents != 0;
    if (input) {
      if (!watch->serve()) return RoomWait::kDropRest;
      last_progress = platform::MonotonicMs();  // a pause the caller asked for is no stall
      queued = QueuedBytes(descriptor);
      continue;
    }
    if (waits[0].revents & POLLOUT) return RoomWait::kRoom;
    const int now_queued = QueuedBytes(descriptor);
    if (now_queued >= 0 && now_queued < queued) last_progress = platform::MonotonicMs();
    queued = now_queued;
  }
}

}  // namespace

int OpenOwnNonBlocking(int descriptor, int access) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return -1;
  if (!S_ISFIFO(status.st_mode) && !isatty(descriptor)) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  return open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

OutputDescriptor::OutputDescriptor(int descriptor) : descriptor_(descriptor), kind_(Kind::kAsItIs) {
  int type = 0;
  socklen_t size = sizeof type;
  if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0) {
    kind_ = Kind::kSocket;
    return;
  }
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) {
    kind_ = Kind::kNonBlocking;
    return;
  }
  own_.Reset(OpenOwnNonBlocking(descriptor, O_WRONLY));
  if (own_.Valid()) kind_ = Kind::kNonBlocking;
}

OutputDescriptor OutputDescriptor::NonBlocking(int descriptor) { return {descriptor, Kind::kNonBlocking}; }

long OutputDescriptor::WriteNow(const uint8_t* bytes, size_t length) const {
  if (platform::FaultStrikes(platform::FaultKind::kLineWrite)) return errno = EIO, -1;
  if (kind_ == Kind::kSocket) return ::send(descriptor_, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  return ::write(own_.Valid() ? own_.Get() : descriptor_, bytes, length);
}

void SetWriteWatch(const WriteWatch* watch) { write_watch = watch; }
const WriteWatch* CurrentWriteWatch() { return write_watch; }

void SetWriteDeadline(long monotonic_ms) { write_deadline_ms = monotonic_ms; }

bool WriteFully(const OutputDescriptor& output, const uint8_t* bytes, size_t length, int stall_ms,
                const WriteWatch* watch, size_t* taken) {
  size_t done = 0;
  bool written = true;
  while (done < length) {
    const long count = output.WriteNow(bytes + done, length - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    const RoomWait wait = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                              ? AwaitRoom(output.Get(), stall_ms, watch)
                              : RoomWait::kFailed;
    if (wait == RoomWait::kRoom) continue;
    written = wait == RoomWait::kDropRest;
    break;
  }
  if (taken != nullptr) *taken = done;
  return written;
}

// tcdrain is not used: it can wait for ever on a line whose flow control
// has stopped it. An ending signal ends the wait: the host wants the door gone.
void WaitUntilSent(int descriptor, int timeout_ms, QueueCount count) {
  auto left = [&] { return count == QueueCount::kUnsent ? UnsentBytes(descriptor) : QueuedBytes(descriptor); };
  const long deadline = platform::MonotonicMs() + timeout_ms;
  long last_progress = platform::MonotonicMs();
  int queued = left();
  // The first looks come soon (a loopback or a fast caller takes the last
  // bytes within a millisecond), later ones at most every kDrainPollMs.
  long pause_ms = 1;
  for (;;) {
    if (queued <= 0) return;
    const long now = platform::MonotonicMs();
    if (now >= deadline || now - last_progress >= kDrainStallMs || PendingEndingSignal() != 0) return;
    timespec pause{0, pause_ms * 1000000L};
    nanosleep(&pause, nullptr);
    pause_ms = std::min(pause_ms * 2, kDrainPollMs);
    const int now_queued = left();
    if (now_queued < queued) last_progress = platform::MonotonicMs();
    queued = now_queued;
  }
}

}  // namespace toolkit
