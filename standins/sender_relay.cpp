// The sender runs on two pipes of the relay's own; the relay waits in poll
// on the caller's line, the sender's output, the sender's input while bytes
// for it are waiting, and a self-pipe its signal handlers write to (the
// sender's end arrives as SIGCHLD there). Writes to the line block, as the
// line is shared with the host and stays blocking; while an idle limit is
// set, a timer interrupts them now and then, so that a line that takes
// nothing for the whole limit cannot hold the relay.
#include "standins/sender_relay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include "platform/owned.hpp"

namespace standins {
namespace {

constexpr size_t kRelayBufferBytes = 65536;
// How long a sender told to end for idleness has to send its cancel.
constexpr int kCancelGraceMs = 3000;
// The longest time between two checks of the idle limit during a write.
constexpr int kLongestIdleTickMs = 1000;

int wake_write_end = -1;
volatile sig_atomic_t ending_signal = 0;

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Notes the signal and wakes the poll. No SA_RESTART: a write blocked on
// the line returns, so the loop looks at what came.
void NoteSignal(int signal_number) {
  if ((signal_number == SIGHUP || signal_number == SIGTERM || signal_number == SIGINT) && ending_signal == 0) {
    ending_signal = signal_number;
  }
  const int saved_errno = errno;
  const char byte = 0;
  ssize_t ignored = write(wake_write_end, &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

constexpr std::initializer_list<int> kNotedSignals = {SIGHUP, SIGTERM, SIGINT, SIGCHLD, SIGALRM};

void InstallHandlers() {
  struct sigaction noted = {};
  noted.sa_handler = NoteSignal;
  sigemptyset(&noted.sa_mask);
  for (int signal_number : kNotedSignals) sigaction(signal_number, &noted, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a line that went away fails the write instead
}

// The interval timer that interrupts a blocked write while an idle limit is
// set: a tenth of the limit, at most a second.
void StartIdleTicks(int idle_limit_ms) {
  if (idle_limit_ms <= 0) return;
  const int tick_ms = std::clamp(idle_limit_ms / 10, 1, kLongestIdleTickMs);
  const timeval tick{tick_ms / 1000, (tick_ms % 1000) * 1000};
  const itimerval timer{tick, tick};
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void StopIdleTicks() {
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
}

// A terminal line made raw while the relay runs, put back as it was.
class RawTerminal {
 public:
  explicit RawTerminal(int descriptor) : descriptor_(descriptor) {
    if (!isatty(descriptor_) || tcgetattr(descriptor_, &saved_) != 0) return;
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved_valid_ = tcsetattr(descriptor_, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (saved_valid_) tcsetattr(descriptor_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int descriptor_;
  termios saved_{};
  bool saved_valid_ = false;
};

// Starts the sender on its pipes, with default signals and an empty mask;
// every other descriptor of the relay is close-on-exec. -1 when it failed.
pid_t StartSender(const RelayPlan& plan, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (plan.error_output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, plan.error_output, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int signal_number : kNotedSignals) sigaddset(&defaults, signal_number);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> vector;
  for (const std::string& argument : plan.arguments) vector.push_back(const_cast<char*>(argument.c_str()));
  vector.push_back(nullptr);
  pid_t sender = -1;
  const int failed = posix_spawn(&sender, plan.program.c_str(), &actions, &attributes, vector.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? sender : -1;
}

// The status of a sender as an exit code: its own, or 128 + its signal.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

class Relay {
 public:
  Relay(const RelayPlan& plan, pid_t sender, int to_sender, int from_sender)
      : plan_(plan), sender_(sender), to_sender_(to_sender), from_sender_(from_sender), last_moved_ms_(NowMs()) {}

  // Relays until the sender has ended and its output is on the line, or an
  // ending signal came.
  RelayEnd Run(int wake_read_end) {
    uint8_t buffer[kRelayBufferBytes];
    while (!(sender_ended_ && !from_sender_.Valid())) {
      if (ending_signal != 0) return EndBySignal();
      CheckDeadlines();
      pollfd waits[4] = {{wake_read_end, POLLIN, 0},
                         {from_sender_.Get(), POLLIN, 0},
                         {line_open_ && pending_.empty() ? plan_.line_input : -1, POLLIN, 0},
                         {pending_.empty() ? -1 : to_sender_.Get(), POLLOUT, 0}};
      if (poll(waits, 4, PollTimeoutMs()) < 0 && errno != EINTR) break;
      if (waits[0].revents != 0) TakeWakeUps(wake_read_end);
      if (waits[1].revents != 0) PassSenderOutput(buffer);
      if (waits[2].revents != 0) TakeCallerBytes(buffer);
      if (waits[3].revents != 0) FeedSender();
    }
    if (ending_signal != 0) return EndBySignal();
    return RelayEnd{exit_code_, nothing_moved_, 0};
  }

 private:
  // The time after which a write to the line is given up: the idle limit
  // from the last byte moved, or the end of a cancel's grace. -1: none.
  long WriteDeadlineMs() const {
    if (nothing_moved_) return cancel_deadline_ms_;
    return plan_.idle_limit_ms > 0 ? last_moved_ms_ + plan_.idle_limit_ms : -1;
  }

  int PollTimeoutMs() const {
    const long deadline = WriteDeadlineMs();
    if (deadline < 0 || sender_ended_) return -1;
    return static_cast<int>(std::max(deadline - NowMs(), 0L));
  }

  // The idle limit tells the sender to end; the grace after it kills it.
  void CheckDeadlines() {
    const long deadline = WriteDeadlineMs();
    if (deadline < 0 || sender_ended_ || NowMs() < deadline) return;
    if (!nothing_moved_) {
      nothing_moved_ = true;
      cancel_deadline_ms_ = NowMs() + kCancelGraceMs;
      kill(sender_, SIGTERM);
    } else {
      kill(sender_, SIGKILL);
    }
  }

  RelayEnd EndBySignal() {
    if (!sender_ended_) kill(sender_, SIGTERM);
    return RelayEnd{-1, nothing_moved_, ending_signal};
  }

  // Empties the self-pipe and reaps the sender once it has ended.
  void TakeWakeUps(int wake_read_end) {
    char bytes[64];
    while (read(wake_read_end, bytes, sizeof bytes) > 0) {
    }
    if (sender_ended_) return;
    int status = 0;
    if (waitpid(sender_, &status, WNOHANG) == sender_) {
      sender_ended_ = true;
      exit_code_ = ExitCodeOf(status);
      to_sender_.Reset();
    }
  }

  // What the sender wrote goes to the line; its end of file is its last byte.
  void PassSenderOutput(uint8_t* buffer) {
    const ssize_t count = read(from_sender_.Get(), buffer, kRelayBufferBytes);
    if (count < 0 && errno == EINTR) return;
    if (count <= 0) {
      from_sender_.Reset();
      return;
    }
    if (!WriteToLine(buffer, static_cast<size_t>(count))) LetGoOfTheLine();
  }

  // The line took nothing for the whole limit, or is gone: the sender gets
  // end of file on both pipes (a write of its then fails and ends it).
  void LetGoOfTheLine() {
    line_open_ = false;
    from_sender_.Reset();
    to_sender_.Reset();
    pending_.clear();
  }

  // Writes everything, blocking; false when the line fails, an ending
  // signal came, or the write deadline passed with the line taking nothing.
  bool WriteToLine(const uint8_t* bytes, size_t length) {
    while (length > 0) {
      const ssize_t written = write(plan_.line_output, bytes, length);
      if (written > 0) {
        bytes += written;
        length -= static_cast<size_t>(written);
        last_moved_ms_ = NowMs();
        continue;
      }
      if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
        const long deadline = WriteDeadlineMs();
        if (ending_signal != 0 || (deadline >= 0 && NowMs() >= deadline)) return false;
        if (errno == EAGAIN) {  // someone else made the line non-blocking
          pollfd room{plan_.line_output, POLLOUT, 0};
          poll(&room, 1, kLongestIdleTickMs);
        }
        continue;
      }
      return false;
    }
    return true;
  }

  // The caller's bytes, kept until the sender takes them.
  void TakeCallerBytes(uint8_t* buffer) {
    const ssize_t count = read(plan_.line_input, buffer, kRelayBufferBytes);
    if (count < 0 && errno == EINTR) return;
    if (count <= 0) {  // the caller is gone: the sender reads end of file
      line_open_ = false;
      to_sender_.Reset();
      return;
    }
    last_moved_ms_ = NowMs();
    if (!to_sender_.Valid()) return;
    pending_.assign(buffer, buffer + count);
    FeedSender();
  }

  // Hands the sender what it takes now (its pipe does not block the relay).
  void FeedSender() {
    while (!pending_.empty() && to_sender_.Valid()) {
      const ssize_t written = write(to_sender_.Get(), pending_.data(), pending_.size());
      if (written > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + written);
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EAGAIN) return;
      pending_.clear();  // the sender closed its input
      to_sender_.Reset();
    }
  }

  const RelayPlan& plan_;
  pid_t sender_;
  platform::UniqueDescriptor to_sender_;
  platform::UniqueDescriptor from_sender_;
  std::vector<uint8_t> pending_;
  long last_moved_ms_;
  long cancel_deadline_ms_ = -1;
  bool line_open_ = true;
  bool sender_ended_ = false;
  bool nothing_moved_ = false;
  int exit_code_ = -1;
};

}  // namespace

RelayEnd RunSenderRelay(const RelayPlan& plan) {
  int wake[2], input[2], output[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return RelayEnd{-1, false, 0};
  platform::UniqueDescriptor wake_read(wake[0]), wake_write(wake[1]);
  if (pipe2(input, O_CLOEXEC) != 0) return RelayEnd{-1, false, 0};
  platform::UniqueDescriptor sender_reads(input[0]), relay_writes(input[1]);
  if (pipe2(output, O_CLOEXEC) != 0) return RelayEnd{-1, false, 0};
  platform::UniqueDescriptor relay_reads(output[0]), sender_writes(output[1]);
  // The relay's own end of the sender's input never blocks it.
  fcntl(relay_writes.Get(), F_SETFL, fcntl(relay_writes.Get(), F_GETFL) | O_NONBLOCK);
  wake_write_end = wake_write.Get();
  InstallHandlers();
  RawTerminal raw(plan.line_input);
  const pid_t sender = StartSender(plan, sender_reads.Get(), sender_writes.Get());
  sender_reads.Reset();
  sender_writes.Reset();
  if (sender < 0) return RelayEnd{-1, false, 0};
  StartIdleTicks(plan.idle_limit_ms);
  Relay relay(plan, sender, relay_writes.Release(), relay_reads.Release());
  const RelayEnd end = relay.Run(wake_read.Get());
  StopIdleTicks();
  return end;
}

}  // namespace standins
