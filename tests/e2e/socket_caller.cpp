// The caller's end of a handed-over socket: a socket pair, read without
// blocking, every byte kept.
#include "tests/e2e/socket_caller.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace e2e {
namespace {

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace

SocketCaller::SocketCaller() {
  socketpair(AF_UNIX, SOCK_STREAM, 0, ends_);
  fcntl(ends_[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends_[0], F_SETFL, O_NONBLOCK);
}

SocketCaller::~SocketCaller() {
  Close();
  LetGoOfDoorEnd();
}

void SocketCaller::LetGoOfDoorEnd() {
  if (ends_[1] >= 0) close(ends_[1]);
  ends_[1] = -1;
}

void SocketCaller::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size() && ends_[0] >= 0) {
    ssize_t count = write(ends_[0], bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      Pump(10);
    } else {
      return;
    }
  }
}

void SocketCaller::Close() {
  if (ends_[0] >= 0) close(ends_[0]);
  ends_[0] = -1;
}

bool SocketCaller::WaitForBytes(const std::string& bytes, size_t mark, int deadline_ms) {
  long deadline = NowMs() + deadline_ms;
  for (;;) {
    if (received_.size() >= mark && received_.find(bytes, mark) != std::string::npos) return true;
    long left = deadline - NowMs();
    if (left <= 0 || !Pump(static_cast<int>(left))) {
      return received_.size() >= mark && received_.find(bytes, mark) != std::string::npos;
    }
  }
}

bool SocketCaller::WaitForEnd(int deadline_ms) {
  long deadline = NowMs() + deadline_ms;
  while (NowMs() < deadline) {
    if (!Pump(50)) return true;
  }
  return false;
}

bool SocketCaller::Pump(int timeout_ms) {
  if (ends_[0] < 0) return false;
  pollfd ready{ends_[0], POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(ends_[0], buffer, sizeof buffer);
    if (count > 0) {
      received_.append(buffer, static_cast<size_t>(count));
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
}

}  // namespace e2e
