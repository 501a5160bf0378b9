// Writing to a descriptor and draining a line's. Touches only the
// descriptor given. No write ever blocks: a descriptor that is full is
// waited for in poll, for at most the stall limit, and an ending signal
// from the host cuts that wait short.
#include "toolkit/line/line_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fault_injection.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/session/clock.hpp"
#include "toolkit/session/session.hpp"

namespace toolkit {
namespace {

constexpr long kDrainPollMs = 20;

// The stall limit, shortened to what is left before the write deadline.
int StallLimitMs(int stall_ms) {
  if (session.write_deadline_ms < 0) return stall_ms;
  long left = std::max(session.write_deadline_ms - MonotonicMs(), 0L);
  return static_cast<int>(std::min(left, static_cast<long>(stall_ms)));
}

// Writes what the descriptor takes now, never waiting. A socket is written
// with MSG_DONTWAIT; anything else gets O_NONBLOCK for this one write only:
// the flag belongs to the open file description, which the host and the
// door's children (the protocol driver) share, and they expect it blocking.
ssize_t WriteWithoutWaiting(int descriptor, const uint8_t* bytes, size_t length) {
  if (platform::FaultStrikes(platform::FaultKind::kLineWrite)) return errno = EIO, -1;
  ssize_t sent = ::send(descriptor, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent >= 0 || errno != ENOTSOCK) return sent;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return ::write(descriptor, bytes, length);
  fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  ssize_t written = ::write(descriptor, bytes, length);
  int saved_errno = errno;
  fcntl(descriptor, F_SETFL, flags);
  errno = saved_errno;
  return written;
}

}  // namespace

void SetWriteDeadline(long monotonic_ms) { session.write_deadline_ms = monotonic_ms; }

bool WriteFully(int descriptor, const uint8_t* bytes, size_t length, int stall_ms) {
  while (length > 0) {
    ssize_t written = WriteWithoutWaiting(descriptor, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      short revents = 0;
      if (AwaitDescriptor(descriptor, POLLOUT, StallLimitMs(stall_ms), &revents) == Readiness::kReady &&
          !(revents & (POLLERR | POLLHUP | POLLNVAL))) {
        continue;
      }
    }
    return false;
  }
  return true;
}

// TIOCOUTQ counts the bytes not yet sent, on a terminal and (as SIOCOUTQ,
// the same request on Linux) on a socket. tcdrain is not used: it can wait
// for ever on a line whose flow control has stopped it. An ending signal
// ends the wait: the host wants the door gone.
void WaitUntilSent(int descriptor, int timeout_ms) {
  long deadline = MonotonicMs() + timeout_ms;
  for (;;) {
    int waiting = 0;
    if (ioctl(descriptor, TIOCOUTQ, &waiting) != 0 || waiting <= 0) return;
    if (MonotonicMs() >= deadline || PendingEndingSignal() != 0) return;
    timespec pause{0, kDrainPollMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace toolkit
