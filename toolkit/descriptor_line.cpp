// A line over a pair of descriptors (the standard handles, or one inherited
// descriptor used both ways). A terminal is put into raw mode at start, so
// the caller gets exactly the bytes sent and every key arrives at once, and
// its settings are put back at every way out. A socket is shut down on
// hang-up. With telnet handling, a child program (the protocol driver) talks
// to the caller through a relay process that does the telnet work for it.
#include "toolkit/descriptor_line.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "toolkit/line_output.hpp"
#include "toolkit/telnet.hpp"

namespace toolkit {
namespace {

constexpr int kWriteStallMs = 30000;

// The relay between a child program's socket and a raw telnet socket: the
// caller's bytes with the telnet commands taken out go to the child, the
// child's bytes with 255 doubled go to the caller. Runs in a process of its
// own until the child's side closes or the caller goes.
[[noreturn]] void RunTelnetRelay(int caller, int child, TelnetFilter filter) {
  // The host's signals end the relay at once; the child's side then closes.
  signal(SIGHUP, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  pollfd sides[2] = {{caller, POLLIN, 0}, {child, POLLIN, 0}};
  uint8_t buffer[4096];
  std::string escaped;
  for (;;) {
    if (poll(sides, 2, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (sides[1].revents) {
      ssize_t count = ::read(child, buffer, sizeof buffer);
      if (count <= 0) _exit(0);
      escaped.clear();
      TelnetFilter::EscapeOutput(buffer, static_cast<size_t>(count), escaped);
      if (!WriteFully(caller, reinterpret_cast<const uint8_t*>(escaped.data()), escaped.size(), kWriteStallMs)) {
        _exit(1);
      }
    }
    if (sides[0].revents) {
      ssize_t count = ::read(caller, buffer, sizeof buffer);
      if (count <= 0) _exit(1);
      size_t kept = filter.FilterInput(buffer, static_cast<size_t>(count));
      if (!WriteFully(child, buffer, kept, kWriteStallMs)) _exit(1);
    }
  }
}

class DescriptorLine final : public Line {
 public:
  DescriptorLine(int input, int output, bool telnet) : input_(input), output_(output) {
    if (telnet) telnet_.emplace();
    if (isatty(input_) && tcgetattr(input_, &saved_) == 0) {
      termios raw = saved_;
      cfmakeraw(&raw);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      terminal_saved_ = tcsetattr(input_, TCSANOW, &raw) == 0;
    }
  }
  ~DescriptorLine() override { Restore(); }

  bool Write(const uint8_t* bytes, size_t length) override {
    if (!telnet_) return WriteAll(bytes, length);
    std::string escaped;
    TelnetFilter::EscapeOutput(bytes, length, escaped);
    return WriteAll(reinterpret_cast<const uint8_t*>(escaped.data()), escaped.size());
  }

  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    int count = ReadSome(buffer, capacity, timeout_ms);
    if (count <= 0 || !telnet_) return count;
    return static_cast<int>(telnet_->FilterInput(buffer, static_cast<size_t>(count)));
  }

  void DiscardInput(int quiet_ms, int max_ms) override { DiscardUntilQuiet(quiet_ms, max_ms); }

  int PollDescriptor() const override { return input_; }

  void DiscardOutput() override {
    if (isatty(output_)) tcflush(output_, TCOFLUSH);
  }

  void Drain(int timeout_ms) override { WaitUntilSent(output_, timeout_ms); }

  // A socket is shut down both ways, so the host sees the call end even
  // while it holds the socket too. A terminal is left to the host, which
  // hangs up the pseudo-terminal (or its modem) once the door has ended.
  void HangUp() override { shutdown(output_, SHUT_RDWR); }

  int ChildDescriptor() const override { return relay_child_side_ >= 0 ? relay_child_side_ : input_; }
  int ChildOutputDescriptor() const override { return relay_child_side_ >= 0 ? relay_child_side_ : output_; }

  // On a raw telnet socket the protocol driver gets one end of a socket
  // pair, with the relay on the other; elsewhere it gets the line itself.
  void BeginChildTalk() override {
    if (!telnet_) return;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    pid_t relay = fork();
    if (relay == 0) {
      close(pair[0]);
      RunTelnetRelay(input_, pair[1], *telnet_);
    }
    close(pair[1]);
    if (relay < 0) {
      close(pair[0]);
      return;
    }
    relay_ = relay;
    relay_child_side_ = pair[0];
  }

  // The child has ended: closing its side ends the relay.
  void Reacquire() override {
    if (relay_child_side_ < 0) return;
    close(relay_child_side_);
    relay_child_side_ = -1;
    while (waitpid(relay_, nullptr, 0) < 0 && errno == EINTR) {
    }
    relay_ = -1;
  }

  void Restore() override {
    if (terminal_saved_) tcsetattr(input_, TCSANOW, &saved_);
    terminal_saved_ = false;
  }

 private:
  bool WriteAll(const uint8_t* bytes, size_t length) { return WriteFully(output_, bytes, length, kWriteStallMs); }

  int ReadSome(uint8_t* buffer, size_t capacity, int timeout_ms) {
    pollfd descriptor{input_, POLLIN, 0};
    int ready = poll(&descriptor, 1, timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    if (!(descriptor.revents & POLLIN) && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
    ssize_t count = ::read(input_, buffer, capacity);
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;  // end of file or a broken line: the caller has gone
  }

  int input_;
  int output_;
  termios saved_{};
  bool terminal_saved_ = false;
  std::optional<TelnetFilter> telnet_;
  pid_t relay_ = -1;
  int relay_child_side_ = -1;
};

}  // namespace

std::unique_ptr<Line> OpenDescriptorLine(int input, int output, bool telnet) {
  return std::make_unique<DescriptorLine>(input, output, telnet);
}

}  // namespace toolkit
