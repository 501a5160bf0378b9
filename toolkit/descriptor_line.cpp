// A line over a pair of descriptors (the standard handles, or one inherited
// descriptor used both ways). A terminal is put into raw mode at start, so
// the caller gets exactly the bytes sent and every key arrives at once, and
// its settings are put back at every way out. A socket is shut down on
// hang-up.
#include "toolkit/descriptor_line.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "toolkit/telnet.hpp"

namespace toolkit {
namespace {

constexpr int kWriteStallMs = 30000;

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

  int PollDescriptor() const override { return input_; }

  void DiscardOutput() override {
    if (isatty(output_)) tcflush(output_, TCOFLUSH);
  }

  void Drain(int /*timeout_ms*/) override {
    if (isatty(output_)) tcdrain(output_);
  }

  void HangUp() override { shutdown(output_, SHUT_RDWR); }

  int ChildDescriptor() const override { return input_; }
  int ChildOutputDescriptor() const override { return output_; }

  void Restore() override {
    if (terminal_saved_) tcsetattr(input_, TCSANOW, &saved_);
    terminal_saved_ = false;
  }

 private:
  bool WriteAll(const uint8_t* bytes, size_t length) {
    while (length > 0) {
      ssize_t written = ::write(output_, bytes, length);
      if (written > 0) {
        bytes += written;
        length -= static_cast<size_t>(written);
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd descriptor{output_, POLLOUT, 0};
        if (poll(&descriptor, 1, kWriteStallMs) > 0 && !(descriptor.revents & (POLLERR | POLLHUP))) continue;
      }
      return false;
    }
    return true;
  }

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
};

}  // namespace

std::unique_ptr<Line> OpenDescriptorLine(int input, int output, bool telnet) {
  return std::make_unique<DescriptorLine>(input, output, telnet);
}

}  // namespace toolkit
