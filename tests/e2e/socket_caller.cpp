// The caller's end of a handed-over socket or a stand-in device: read
// without blocking, every byte kept.
#include "tests/e2e/socket_caller.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace e2e {

// Wraps one descriptor as the caller's end of a line: what arrives piles up in one buffer, and
// waits succeed or fail by what that buffer holds. Pump does the reading for the class, so Send
// and the three waiting methods fill the same buffer while they run. A test takes a mark, sends,
// then waits for bytes after the mark, so older output can't satisfy the wait. The listener at the
// end supplies connected TCP sockets instead.
CallerDescriptor::CallerDescriptor(int descriptor) : descriptor_(descriptor) {
  if (descriptor_ < 0) return;
  fcntl(descriptor_, F_SETFD, FD_CLOEXEC);
  fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
}

CallerDescriptor::~CallerDescriptor() { Close(); }

void CallerDescriptor::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size() && descriptor_ >= 0) {
    ssize_t count = write(descriptor_, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<size_t>(count);
    } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
      // A full line may mean the other side is itself stuck writing, so its output is drained for
      // up to 10 ms before the next try.
      Pump(10);
    } else {
      return;
    }
  }
}

void CallerDescriptor::Close() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
}

bool CallerDescriptor::WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) {
  long deadline = NowMs() + deadline_ms;
  for (;;) {
    if (received_.size() >= mark && received_.find(bytes, mark) != std::string::npos) return true;
    long left = deadline - NowMs();
    if (left <= 0 || !Pump(static_cast<int>(left))) {
      // Searches once more, because Pump may have appended the last bytes in the same call that
      // reported the end.
      return received_.size() >= mark && received_.find(bytes, mark) != std::string::npos;
    }
  }
}

bool CallerDescriptor::WaitForEnd(int deadline_ms) {
  long deadline = NowMs() + deadline_ms;
  while (NowMs() < deadline) {
    if (!Pump(50)) return true;
  }
  return false;
}

bool CallerDescriptor::QuietFor(int milliseconds) {
  const size_t mark = received_.size();
  const long deadline = NowMs() + milliseconds;
  // Pump can return early without bytes, after a signal for instance, so the time left is worked
  // out anew. A line that closes without sending counts as quiet.
  for (long left = milliseconds; left > 0 && received_.size() == mark; left = deadline - NowMs()) {
    if (!Pump(static_cast<int>(left))) break;
  }
  return received_.size() == mark;
}

bool CallerDescriptor::Pump(int timeout_ms) {
  if (descriptor_ < 0) return false;
  pollfd ready{descriptor_, POLLIN, 0};
  // A timeout and an interrupted poll both return true: false is kept for a line that has ended.
  if (poll(&ready, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(descriptor_, buffer, sizeof buffer);
    if (count > 0) {
      received_.append(buffer, static_cast<size_t>(count));
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    // Zero is end of file; on Linux a pseudo-terminal's master fails with EIO instead once the
    // slave side is closed.
    return false;
  }
}

SocketCaller::Pair SocketCaller::NewPair() {
  int ends[2] = {-1, -1};
  socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
  return Pair{ends[0], ends[1]};
}

void SocketCaller::LetGoOfDoorEnd() {
  if (door_end_ >= 0) close(door_end_);
  door_end_ = -1;
}

LoopbackListener::LoopbackListener() : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The zeroed address asks for port 0, so the system's choice is read back. The port text stays
  // empty if a step fails.
  if (bind(descriptor_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(descriptor_, 1) == 0 &&
      getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port_ = std::to_string(ntohs(address.sin_port));
  }
}

LoopbackListener::~LoopbackListener() { close(descriptor_); }

int LoopbackListener::Accept(int deadline_ms) const {
  pollfd waiting{descriptor_, POLLIN, 0};
  if (poll(&waiting, 1, deadline_ms) <= 0) return -1;
  // Unlike the listener, the accepted socket gets no close-on-exec flag, so a program started
  // later inherits it.
  return accept4(descriptor_, nullptr, nullptr, 0);
}

}  // namespace e2e
