// The sender reads and writes the line itself. On a terminal its flushes
// are refused by a system call filter DSZ sets on itself before it starts
// the sender; where that filter cannot be set, the sender reads a pipe of
// the relay's own instead, which a thread of the relay's fills, blocking in
// a read of the line and a write to the pipe with no poll between. The
// main thread only watches: a self-pipe its signal handlers write to (the
// sender's end arrives as SIGCHLD there), and the idle limit, from the last
// time a byte moved: one the thread passed on, or one the sender read or
// wrote (the counts the system keeps for every process, looked at a few
// times per limit). The line is shared with the host and stays blocking; a
// thread blocked on it is simply left behind when the relay ends, and ends
// with the program.
#include "standins/sender_relay.hpp"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <thread>

#include "platform/clock.hpp"
#include "platform/durable_file.hpp"
#include "platform/owned.hpp"

namespace standins {
namespace {

// The most one read of the caller's bytes takes.
constexpr size_t kPieceBytes = 4096;
// How long a sender told to end for idleness has to send its cancel.
constexpr int kCancelGraceMs = 3000;
// The longest time between two looks at the bytes the sender has written.
constexpr int kLongestIdleTickMs = 1000;

// What the handlers and the input thread share with the main thread. It
// lives as long as the program: the thread still blocked on the line is
// left when the relay ends, and ends with the program.
int wake_write_end = -1;
volatile sig_atomic_t ending_signal = 0;
std::atomic<long> last_moved_ms{0};

void Wake() {
  const int saved_errno = errno;
  const char byte = 0;
  ssize_t ignored = write(wake_write_end, &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

// Notes the signal and wakes the main thread, the only one that takes them.
void NoteSignal(int signal_number) {
  if ((signal_number == SIGHUP || signal_number == SIGTERM || signal_number == SIGINT) && ending_signal == 0) {
    ending_signal = signal_number;
  }
  Wake();
}

constexpr std::initializer_list<int> kNotedSignals = {SIGHUP, SIGTERM, SIGINT, SIGCHLD};

sigset_t NotedSignals() {
  sigset_t noted;
  sigemptyset(&noted);
  for (int signal_number : kNotedSignals) sigaddset(&noted, signal_number);
  return noted;
}

void InstallHandlers() {
  struct sigaction noted = {};
  noted.sa_handler = NoteSignal;
  sigemptyset(&noted.sa_mask);
  for (int signal_number : kNotedSignals) sigaction(signal_number, &noted, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a line or pipe that went away fails the write instead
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

// Starts the sender on its input pipe and the line, with default signals
// and an empty mask; every other descriptor of the relay is close-on-exec.
// -1 when it failed.
pid_t StartSender(const RelayPlan& plan, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, plan.line_output, STDOUT_FILENO);
  if (plan.error_output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, plan.error_output, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults = NotedSignals(), empty;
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

// Waits until the line has bytes, for a line someone else made
// non-blocking (the description is shared with the host).
void AwaitBytes(int descriptor) {
  pollfd ready{descriptor, POLLIN, 0};
  poll(&ready, 1, -1);
}

void NoteMoved() { last_moved_ms.store(platform::MonotonicMs(), std::memory_order_relaxed); }

// Moves the caller's bytes from the line to the sender's input until the
// line gives end of file or either end fails. (A splice(2) into the pipe
// would hold the pipe's lock while it waits on the line, and the sender
// reading it, or ending, would wait for the caller.)
void PassCallerBytes(int source, int destination) {
  uint8_t buffer[kPieceBytes];
  for (;;) {
    const ssize_t count = read(source, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) {
      AwaitBytes(source);
      continue;
    }
    if (count <= 0) return;
    NoteMoved();
    // Blocking; a sender that no longer reads its input ends the passing.
    if (!platform::WriteAll(destination,
                            std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count)))) {
      return;
    }
  }
}

// The bytes the process has read and written so far, from its "rchar" and
// "wchar" counts in /proc; -1 when they cannot be read.
long BytesMovedBy(pid_t process) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(process));
  const platform::UniqueDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) return -1;
  char text[512];
  const ssize_t count = read(file.Get(), text, sizeof text - 1);
  if (count <= 0) return -1;
  text[count] = '\0';
  const char* read_count = std::strstr(text, "rchar:");
  const char* write_count = std::strstr(text, "wchar:");
  if (read_count == nullptr || write_count == nullptr) return -1;
  return std::strtol(read_count + 6, nullptr, 10) + std::strtol(write_count + 6, nullptr, 10);
}

class Relay {
 public:
  Relay(int idle_limit_ms, pid_t sender) : idle_limit_ms_(idle_limit_ms), sender_(sender) { NoteMoved(); }

  // Starts the input thread with the noted signals blocked, so that only
  // the main thread takes them and no move is cut short by one. The thread
  // owns the pipe's end: the caller's end of file closes the sender's input.
  static void StartInputThread(const RelayPlan& plan, platform::UniqueDescriptor to_sender) {
    const sigset_t noted = NotedSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &noted, &previous);
    std::thread([line = plan.line_input, to = std::move(to_sender)] { PassCallerBytes(line, to.Get()); }).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  // Watches until the sender has ended, an ending signal came, or the idle
  // limit and the cancel's grace passed.
  RelayEnd Watch(int wake_read_end) {
    while (!sender_ended_) {
      if (ending_signal != 0) return EndBySignal();
      if (GraceOver()) kill(sender_, SIGKILL);
      NoteSenderMoves();
      CheckIdleLimit();
      pollfd wake{wake_read_end, POLLIN, 0};
      if (poll(&wake, 1, PollTimeoutMs()) < 0 && errno != EINTR) break;
      TakeWakeUps(wake_read_end);
    }
    if (ending_signal != 0) return EndBySignal();
    return RelayEnd{exit_code_, nothing_moved_, 0};
  }

 private:
  // The next time the watch must look: the idle limit from the last byte
  // moved, or the end of a cancel's grace. -1: none.
  long DeadlineMs() const {
    if (nothing_moved_) return cancel_deadline_ms_;
    return idle_limit_ms_ > 0 ? last_moved_ms.load(std::memory_order_relaxed) + idle_limit_ms_ : -1;
  }

  // Until the deadline, but a few looks at the sender's writes per limit.
  int PollTimeoutMs() const {
    const long deadline = DeadlineMs();
    if (deadline < 0) return -1;
    const long tick = std::clamp(idle_limit_ms_ / 10, 1, kLongestIdleTickMs);
    return static_cast<int>(std::min(std::max(deadline - platform::MonotonicMs(), 0L) + 1, tick));
  }

  // A change in the count of bytes the sender has read or written moved
  // bytes on the line (or from its file, which it reads only as the line
  // takes what it sends). A count that cannot be read counts as moved:
  // only the door's own limits then end a transfer in which nothing moves.
  void NoteSenderMoves() {
    if (idle_limit_ms_ <= 0) return;
    const long moved = BytesMovedBy(sender_);
    if (moved < 0 || moved != sender_moved_) NoteMoved();
    sender_moved_ = moved;
  }

  bool GraceOver() const { return nothing_moved_ && platform::MonotonicMs() >= cancel_deadline_ms_; }

  // The idle limit tells the sender to end; lrzsz then sends its cancel.
  void CheckIdleLimit() {
    const long deadline = DeadlineMs();
    if (nothing_moved_ || deadline < 0 || platform::MonotonicMs() < deadline) return;
    nothing_moved_ = true;
    cancel_deadline_ms_ = platform::MonotonicMs() + kCancelGraceMs;
    if (!sender_ended_) kill(sender_, SIGTERM);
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
    }
  }

  int idle_limit_ms_;
  pid_t sender_;
  long sender_moved_ = 0;
  long cancel_deadline_ms_ = -1;
  bool sender_ended_ = false;
  bool nothing_moved_ = false;
  int exit_code_ = -1;
};

}  // namespace

bool RefuseTerminalFlushes() {
#if defined(__x86_64__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
  sock_filter steps[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, 3),
      // The request's low 32 bits (the ioctl takes an unsigned int).
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCFLSH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOTTY),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof steps / sizeof steps[0]), steps};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#endif
}

RelayEnd RunSenderRelay(const RelayPlan& plan) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return RelayEnd{-1, false, 0};
  platform::UniqueDescriptor wake_read(wake[0]);
  wake_write_end = wake[1];  // kept open for the program's life: a thread may still wake
  InstallHandlers();
  // Only a terminal can be flushed: on any other line (a socket), or where
  // its flushes are refused, the sender reads the caller's bytes itself.
  const bool input_through_pipe = isatty(plan.line_input) != 0 && !RefuseTerminalFlushes();
  platform::UniqueDescriptor sender_reads, relay_writes;
  if (input_through_pipe) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return RelayEnd{-1, false, 0};
    sender_reads.Reset(input[0]);
    relay_writes.Reset(input[1]);
  }
  RawTerminal raw(plan.line_input);
  const pid_t sender = StartSender(plan, input_through_pipe ? sender_reads.Get() : plan.line_input);
  sender_reads.Reset();
  if (sender < 0) return RelayEnd{-1, false, 0};
  Relay relay(plan.idle_limit_ms, sender);
  if (input_through_pipe) Relay::StartInputThread(plan, std::move(relay_writes));
  return relay.Watch(wake_read.Get());
}

}  // namespace standins
