// A line over a pair of descriptors (the standard handles, or one inherited
// descriptor used both ways). A terminal is put into raw mode at start, so
// the caller gets exactly the bytes sent and every key arrives at once, and
// its settings are put back at every way out. A socket is shut down on
// hang-up. With telnet handling, a child program (the protocol driver) talks
// to the caller through a relay process that does the telnet work for it.
#include "toolkit/line/descriptor_line.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/clock.hpp"
#include "platform/owned.hpp"
#include "platform/spawn.hpp"
#include "toolkit/line/host_signals.hpp"
#include "toolkit/line/line_output.hpp"
#include "toolkit/line/telnet.hpp"

namespace toolkit {
namespace {

// How long the door waits for its relay to pass on the child's last bytes
// once the child has ended, before it ends the relay itself.
constexpr int kRelayEndMs = 5000;
// The most the relay passes on after the child has ended: what is waiting
// then, not what a background process of the child may go on sending.
constexpr int kRelayLastReads = 16;
// How long the first screen waits for the telnet client's answers to the
// door's offers at most; a client answers at once, a raw TCP caller never.
constexpr int kTelnetAnswerWaitMs = 1000;
// The most bytes that wait reads: the client's answers and a few early keys;
// a caller sending more meanwhile ends the wait, the rest left on the line.
constexpr size_t kEarlyInputLimit = 256;

// Writes telnet's escaped bytes or replies; nothing to write is success.
bool WriteText(const OutputDescriptor& output, const std::string& bytes, const WriteWatch* watch = nullptr,
               size_t* taken = nullptr) {
  return WriteFully(output, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kWriteStallMs, watch, taken);
}

// Passes the child's bytes to the caller escaped as the telnet state asks;
// false when the caller cannot take them.
bool PassToCaller(const OutputDescriptor& caller, const TelnetFilter& filter, const uint8_t* bytes, size_t count) {
  std::string escaped;
  filter.EscapeOutput(bytes, count, escaped);
  return WriteText(caller, escaped);
}

// The relay's last act once the child has ended: what the child wrote and
// the relay has not passed on yet goes to the caller, without waiting.
[[noreturn]] void PassOnWhatIsLeft(const OutputDescriptor& caller, int child, const TelnetFilter& filter) {
  uint8_t buffer[4096];
  for (int reads = 0; reads < kRelayLastReads; ++reads) {
    ssize_t count = ::recv(child, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0 || !PassToCaller(caller, filter, buffer, static_cast<size_t>(count))) break;
  }
  _exit(0);
}

// The relay between a child program's socket and a raw telnet socket: the
// caller's bytes with the telnet commands taken out go to the child, the
// child's bytes escaped for the caller go to the caller. It works on the
// door's telnet state and goes on answering the client's requests, so that
// the state it leaves is the one the door goes on with. Runs in a process
// of its own until the child's side closes, the door closes its end of the
// door pipe (the child has ended, even when a process the child left behind
// still holds the child's side; or the door itself has gone), or the caller
// goes.
[[noreturn]] void RunTelnetRelay(int caller, int child, int door, TelnetFilter& filter) {
  // The host's signals end the relay at once; the child's side then closes.
  DefaultEndingSignals();
  const OutputDescriptor to_caller(caller);
  const OutputDescriptor to_child(child);
  pollfd sides[3] = {{caller, POLLIN, 0}, {child, POLLIN, 0}, {door, POLLIN, 0}};
  uint8_t buffer[4096];
  for (;;) {
    if (poll(sides, 3, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (sides[2].revents) PassOnWhatIsLeft(to_caller, child, filter);
    if (sides[1].revents) {
      ssize_t count = ::read(child, buffer, sizeof buffer);
      if (count <= 0) _exit(0);
      if (!PassToCaller(to_caller, filter, buffer, static_cast<size_t>(count))) _exit(1);
    }
    if (sides[0].revents) {
      ssize_t count = ::read(caller, buffer, sizeof buffer);
      if (count <= 0) _exit(1);
      std::string replies;
      size_t kept = filter.FilterInput(buffer, static_cast<size_t>(count), replies);
      if (!WriteText(to_caller, replies) || !WriteFully(to_child, buffer, kept, kWriteStallMs)) _exit(1);
    }
  }
}

// The relay's copy of the state lives in shared memory, copied byte for byte.
static_assert(std::is_trivially_copyable_v<TelnetFilter>);

class DescriptorLine final : public Line {
 public:
  DescriptorLine(int input, int output, bool telnet)
      : input_(input), own_input_(OpenOwnNonBlocking(input, O_RDONLY)), output_(output) {
    // The door writes whole screens: a socket sends each at once, never
    // holding a small write back for the one before it to be acknowledged.
    const int on = 1;
    setsockopt(output, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails on a socket that is not TCP, as it may
    if (telnet) OfferTelnetOptions();
    if (isatty(input_) && tcgetattr(input_, &saved_) == 0) {
      termios raw = saved_;
      cfmakeraw(&raw);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      terminal_saved_ = tcsetattr(input_, TCSANOW, &raw) == 0;
    }
  }
  ~DescriptorLine() override { Restore(); }

  // The keys read while the write waits for room may bring telnet
  // requests: their replies follow the write, never cut into it.
  bool Write(const uint8_t* bytes, size_t length) override {
    if (!telnet_) return WriteFully(output_, bytes, length, kWriteStallMs, CurrentWriteWatch());
    std::string escaped;
    telnet_->EscapeOutput(bytes, length, escaped);
    writing_ = true;
    size_t taken = 0;
    bool written = WriteText(output_, escaped, CurrentWriteWatch(), &taken);
    writing_ = false;
    written = written && WriteText(output_, RestOfCutPair(escaped, taken) + replies_after_write_);
    replies_after_write_.clear();
    return written;
  }

  int Read(uint8_t* buffer, size_t capacity, int timeout_ms) override {
    if (!early_input_.empty()) {
      const size_t taken = early_input_.copy(reinterpret_cast<char*>(buffer), capacity);
      early_input_.erase(0, taken);
      return static_cast<int>(taken);
    }
    if (gone_early_) return -1;
    return ReadFiltered(buffer, capacity, timeout_ms);
  }

  void DiscardInput(int quiet_ms, int max_ms) override { DiscardUntilQuiet(quiet_ms, max_ms); }

  int PollDescriptor() const override { return input_; }
  uint64_t BytesTaken() const override { return bytes_taken_; }

  void DiscardOutput() override {
    if (isatty(output_.Get())) tcflush(output_.Get(), TCOFLUSH);
  }

  void Drain(int timeout_ms) override { WaitUntilSent(output_.Get(), timeout_ms); }
  void DrainBeforeChild(int timeout_ms) override { WaitUntilSent(output_.Get(), timeout_ms, QueueCount::kUnsent); }

  // A socket is shut down both ways, so the host sees the call end even
  // while it holds the socket too. A terminal is left to the host, which
  // hangs up the pseudo-terminal (or its modem) once the door has ended.
  void HangUp() override { shutdown(output_.Get(), SHUT_RDWR); }

  int ChildDescriptor() const override { return relay_child_side_.Valid() ? relay_child_side_.Get() : input_; }
  int ChildOutputDescriptor() const override {
    return relay_child_side_.Valid() ? relay_child_side_.Get() : output_.Get();
  }

  // On a raw telnet socket the protocol driver gets one end of a socket
  // pair, with the relay on the other; elsewhere it gets the line itself.
  // The relay works on a copy of the telnet state in memory shared with the
  // door, which takes the copy back once the relay has gone. The relay also
  // holds the reading end of the door pipe, whose writing end only the door
  // holds. The relay starts under the platform's discipline for children:
  // it holds the caller's line, its side of the pair and the door pipe, and
  // no other descriptor of the door.
  void BeginChildTalk() override {
    if (!telnet_) return;
    platform::SharedMemory shared(sizeof(TelnetFilter));
    if (!shared.Valid()) return;
    TelnetFilter* relay_telnet = new (shared.Get()) TelnetFilter(*telnet_);
    int pair[2];
    int door_pipe[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    platform::UniqueDescriptor door_side(pair[0]), relay_side(pair[1]);
    if (pipe2(door_pipe, O_CLOEXEC) != 0) return;
    platform::UniqueDescriptor relay_reads(door_pipe[0]), door_writes(door_pipe[1]);
    relay_ = platform::ForkFunction({input_, relay_side.Get(), relay_reads.Get()}, kRelayEndMs, [&] {
      RunTelnetRelay(input_, relay_side.Get(), relay_reads.Get(), *relay_telnet);
    });
    if (!relay_.Running()) return;
    relay_telnet_ = relay_telnet;
    relay_state_ = std::move(shared);
    relay_child_side_ = std::move(door_side);
    relay_door_end_ = std::move(door_writes);
  }

  // The child has ended: closing the door pipe has the relay pass on the
  // child's last bytes and end, even when a process the child left behind
  // still holds the child's side. A relay that does not end in time (the
  // caller does not take those bytes) is ended. The telnet state goes on
  // from where the relay left it.
  void Reacquire() override {
    if (!relay_child_side_.Valid()) return;
    relay_child_side_.Reset();
    relay_door_end_.Reset();
    relay_.End();
    *telnet_ = *relay_telnet_;
    relay_telnet_ = nullptr;
    relay_state_.Reset();
  }

  void Restore() override {
    if (terminal_saved_) tcsetattr(input_, TCSANOW, &saved_);
    terminal_saved_ = false;
  }

 private:
  // With telnet handling the line starts with the door's offers, and the
  // first screen waits for the client's answers (until it answers the
  // timing mark, which comes after them, a second at most): before them the
  // door would send CR NUL to a client about to agree to binary, which then
  // shows the NULs. Keys that come meanwhile are kept for the first read,
  // a line gone meanwhile shows there; an ending signal ends the wait.
  void OfferTelnetOptions() {
    telnet_.emplace();
    std::string offers;
    telnet_->OfferOptions(offers);
    WriteText(output_, offers);  // a line already gone shows at the first read
    const long deadline = platform::MonotonicMs() + kTelnetAnswerWaitMs;
    while (telnet_->AwaitingTimingMark() && PendingEndingSignal() == 0 && bytes_taken_ < kEarlyInputLimit) {
      const long left = deadline - platform::MonotonicMs();
      if (left <= 0) return;
      uint8_t buffer[kEarlyInputLimit];
      const int count =
          ReadFiltered(buffer, kEarlyInputLimit - static_cast<size_t>(bytes_taken_), static_cast<int>(left));
      if (count < 0) {
        gone_early_ = true;
        return;
      }
      early_input_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    }
  }

  // Reads the line, the telnet commands taken out and answered; every byte
  // taken off the line counts, the commands too.
  int ReadFiltered(uint8_t* buffer, size_t capacity, int timeout_ms) {
    int count = ReadSome(buffer, capacity, timeout_ms);
    if (count > 0) bytes_taken_ += static_cast<uint64_t>(count);
    if (count <= 0 || !telnet_) return count;
    std::string replies;
    size_t kept = telnet_->FilterInput(buffer, static_cast<size_t>(count), replies);
    if (writing_) {
      replies_after_write_ += replies;
      return static_cast<int>(kept);
    }
    return WriteText(output_, replies) ? static_cast<int>(kept) : -1;
  }

  // An ending signal ends the wait with nothing read; the kernel acts on it.
  // A look that may not wait is one read of the door's own non-blocking
  // descriptor, where it has one.
  int ReadSome(uint8_t* buffer, size_t capacity, int timeout_ms) {
    if (timeout_ms == 0 && own_input_.Valid()) return ReadNow(own_input_.Get(), buffer, capacity);
    short revents = 0;
    Readiness readiness = AwaitDescriptor(input_, POLLIN, timeout_ms, &revents);
    if (readiness == Readiness::kFailed) return -1;
    if (readiness != Readiness::kReady) return 0;
    if (!(revents & POLLIN) && (revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
    return ReadNow(input_, buffer, capacity);
  }

  static int ReadNow(int descriptor, uint8_t* buffer, size_t capacity) {
    ssize_t count = ::read(descriptor, buffer, capacity);
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;  // end of file or a broken line: the caller has gone
  }

  int input_;
  uint64_t bytes_taken_ = 0;              // before the telnet filter
  platform::UniqueDescriptor own_input_;  // the door's own non-blocking descriptor on a terminal or pipe input
  OutputDescriptor output_;
  bool writing_ = false;             // a write is waiting for room
  std::string replies_after_write_;  // telnet replies to keys read meanwhile
  termios saved_{};
  bool terminal_saved_ = false;
  std::optional<TelnetFilter> telnet_;
  std::string early_input_;               // keys that came while the first screen waited for the client's answers
  bool gone_early_ = false;               // the line went then
  platform::SharedMemory relay_state_;    // the memory the relay's state is in
  TelnetFilter* relay_telnet_ = nullptr;  // the relay's state, in relay_state_
  // Declared before the descriptors, so that when the line goes the door
  // pipe closes first and the relay is given its time to end by itself.
  platform::OwnedChild relay_;
  platform::UniqueDescriptor relay_child_side_;
  platform::UniqueDescriptor relay_door_end_;
};

}  // namespace

// Every 255 of the escaped output is doubled, so an odd run of them before
// the cut ends in a pair's first half.
std::string RestOfCutPair(const std::string& escaped, size_t taken) {
  if (taken == 0 || taken >= escaped.size()) return "";
  size_t iacs = 0;
  while (iacs < taken && static_cast<uint8_t>(escaped[taken - 1 - iacs]) == 0xFF) ++iacs;
  const bool in_doubled_iac = iacs % 2 == 1;
  const bool after_cr = escaped[taken - 1] == '\r' && (escaped[taken] == '\0' || escaped[taken] == '\n');
  return in_doubled_iac || after_cr ? escaped.substr(taken, 1) : "";
}

std::unique_ptr<Line> OpenDescriptorLine(int input, int output, bool telnet) {
  return std::make_unique<DescriptorLine>(input, output, telnet);
}

}  // namespace toolkit
