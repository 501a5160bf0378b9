// Writing to a descriptor and draining a line's. Touches only the
// descriptor given.
#include "toolkit/line_output.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/clock.hpp"

namespace toolkit {
namespace {

constexpr long kDrainPollMs = 20;

}  // namespace

bool WriteFully(int descriptor, const uint8_t* bytes, size_t length, int stall_ms) {
  while (length > 0) {
    ssize_t written = ::write(descriptor, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waiting{descriptor, POLLOUT, 0};
      if (poll(&waiting, 1, stall_ms) > 0 && !(waiting.revents & (POLLERR | POLLHUP))) continue;
    }
    return false;
  }
  return true;
}

// TIOCOUTQ counts the bytes not yet sent, on a terminal and (as SIOCOUTQ,
// the same request on Linux) on a socket. tcdrain is not used: it can wait
// for ever on a line whose flow control has stopped it.
void WaitUntilSent(int descriptor, int timeout_ms) {
  long deadline = MonotonicMs() + timeout_ms;
  for (;;) {
    int waiting = 0;
    if (ioctl(descriptor, TIOCOUTQ, &waiting) != 0 || waiting <= 0) return;
    if (MonotonicMs() >= deadline) return;
    timespec pause{0, kDrainPollMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace toolkit
