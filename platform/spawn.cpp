// Fork and exec without a shell. Signals are blocked around fork so that no
// handler of the door runs in the child; the child gets default dispositions,
// an empty signal mask, its three handles and no other descriptor. A failed
// exec is reported to the parent through a close-on-exec pipe, so that "not
// started" is told apart from a program that ran and failed.
//
// The forked process is a guard: the leader of a new process group, which
// starts the program in that group (through vfork: no second copy of the
// door's memory), waits for it and passes its exit code on. The guard asks
// to be told when the door dies (PR_SET_PDEATHSIG) and then kills the
// whole group, so neither the program nor anything it started (the
// protocol driver's sz) outlives a door that was killed. The door itself
// ends the group when its watch says so and once the guard has ended.
#include "platform/spawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/clock.hpp"
#include "platform/dos_names.hpp"

namespace platform {
namespace {

// Where programs are looked for when PATH is not set (as execvp does).
constexpr const char* kDefaultSearchPath = "/bin:/usr/bin";
// The exit code of a child whose exec failed (never seen by callers).
constexpr int kExecFailed = 127;
// How long a group told to end (SIGTERM) has before it is killed: time for
// a protocol driver to send its cancel to the caller.
constexpr int kEndGraceMs = 2000;
// With neither a pidfd nor a signalfd to be had, a child is looked at this often.
constexpr int kNoDescriptorStepMs = 20;
// What the guard is sent when the door dies.
constexpr int kDoorGoneSignal = SIGUSR1;
// The most descriptors a child is given beside its standard handles.
constexpr size_t kMostKeptDescriptors = 8;

// True when the path names a regular file this process may execute.
bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The installed helper directory: libexec/dinoro beside the bin/ folder the
// running program lies in (found through /proc/self/exe, so an install to
// any prefix finds its own). Empty when the program's path is unknown.
std::string HelperDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  return (program.parent_path().parent_path() / "libexec" / "dinoro").string();
}

// The executable file of that name in the helper directory, empty for none.
std::string SearchHelperDirectory(std::string_view name) {
  const std::string directory = HelperDirectory();
  if (directory.empty()) return {};
  std::string candidate = directory + '/' + std::string(name);
  return IsExecutableFile(candidate) ? candidate : std::string();
}

// The first executable file of that name in the directories of PATH that
// are absolute. An empty entry, ".", or any relative one would name the
// current directory or one below it, where a packet's own files lie.
std::string SearchPath(std::string_view name) {
  const char* variable = std::getenv("PATH");
  std::string_view search_path = variable != nullptr ? variable : kDefaultSearchPath;
  size_t start = 0;
  while (start <= search_path.size()) {
    size_t end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    std::string_view directory = search_path.substr(start, end - start);
    start = end + 1;
    if (directory.empty() || directory.front() != '/') continue;
    std::string candidate(directory);
    candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

// Reports the exec failure to the parent and ends the child.
[[noreturn]] void FailInChild(int report) {
  int error_number = errno;
  ssize_t ignored = write(report, &error_number, sizeof error_number);
  (void)ignored;
  _exit(kExecFailed);
}

// Closes every descriptor from 3 up but the kept ones. They are closed, not
// only marked close-on-exec: a guard or a function child never execs, and
// must not hold the door's descriptors open.
void CloseDescriptorsBut(std::initializer_list<int> kept) {
  std::array<int, kMostKeptDescriptors> sorted{};
  size_t count = 0;
  for (int descriptor : kept) {
    if (descriptor < 3 || count == sorted.size()) continue;
    size_t at = count++;  // in order as they come, so the gaps between them can be closed
    for (; at > 0 && sorted[at - 1] > descriptor; --at) sorted[at] = sorted[at - 1];
    sorted[at] = descriptor;
  }
#ifdef CLOSE_RANGE_CLOEXEC
  unsigned from = 3;
  bool closed = true;
  for (size_t i = 0; i < count && closed; ++i) {
    const unsigned next = static_cast<unsigned>(sorted[i]);
    if (next > from) closed = close_range(from, next - 1, 0) == 0;
    from = next + 1;
  }
  if (closed && close_range(from, ~0U, 0) == 0) return;
#endif
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int descriptor = 3; descriptor < limit; ++descriptor) {
    if (std::find(sorted.begin(), sorted.begin() + static_cast<long>(count), descriptor) ==
        sorted.begin() + static_cast<long>(count)) {
      close(descriptor);
    }
  }
}

// Blocks every signal, so that no handler of the door runs in a child
// between its fork and its own settings; the mask before, to restore.
sigset_t BlockAllSignals() {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &previous);
  return previous;
}

// The guard's answer to the door's death: every process of its group ends.
void EndOwnGroup(int) { kill(0, SIGKILL); }

// The guard's life once the program runs: the group's signals are for the
// program (the guard waits for it to end), the door's death ends the group,
// and the program's exit code (128 + the signal that ended it) is its own.
[[noreturn]] void GuardProgram(pid_t program, pid_t door) {
  struct sigaction end_group = {};
  end_group.sa_handler = EndOwnGroup;
  sigaction(kDoorGoneSignal, &end_group, nullptr);
  for (int ignored : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) signal(ignored, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, kDoorGoneSignal);
  sigset_t empty;
  sigemptyset(&empty);
  sigprocmask(SIG_SETMASK, &empty, nullptr);
  if (getppid() != door) EndOwnGroup(0);  // the door died before the guard asked
  int status = 0;
  while (waitpid(program, &status, 0) < 0) {
    if (errno != EINTR) _exit(kExecFailed);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// The child's side of the fork: a process group of its own (the terminal's
// foreground when given one), handles in place, signals back to default,
// then the program forked and exec'd under the guard. Never returns.
[[noreturn]] void RunChild(const std::string& path, const char* const* arguments, char* const* environment,
                           const int (&handles)[3], int report, int terminal, pid_t door) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP) {
      sigaction(signal_number, &default_action, nullptr);
    }
  }
  // Signals are still blocked here, SIGTTOU among them, so the new group
  // may take the terminal although it is not in the foreground yet.
  setpgid(0, 0);
  if (terminal >= 0) tcsetpgrp(terminal, getpid());
  // Lifted above 2 first, so that placing one handle cannot overwrite another.
  int lifted[3];
  for (int i = 0; i < 3; ++i) {
    lifted[i] = fcntl(handles[i], F_DUPFD_CLOEXEC, 3);
    if (lifted[i] < 0) FailInChild(report);
  }
  for (int i = 0; i < 3; ++i) {
    if (dup2(lifted[i], i) < 0) FailInChild(report);
  }
  // The report pipe closes by itself at exec. The vfork child only
  // unblocks its signals and execs (posix_spawn would start it as cheaply,
  // but leaves the C library's own two signals ignored in the program).
  CloseDescriptorsBut({report});
  const pid_t program = vfork();
  if (program == 0) {
    sigset_t empty;
    sigemptyset(&empty);
    sigprocmask(SIG_SETMASK, &empty, nullptr);
    execve(path.c_str(), const_cast<char* const*>(arguments), environment != nullptr ? environment : environ);
    FailInChild(report);
  }
  if (program < 0) FailInChild(report);
  close(report);
  GuardProgram(program, door);
}

// The child's handle that is the door's controlling terminal with the door
// in its foreground, -1 for none: the child's group then takes the
// foreground, or it would be stopped the moment it reads or sets the
// terminal (SIGTTIN, SIGTTOU).
int ForegroundTerminal(const int (&handles)[3]) {
  for (int handle : handles) {
    if (isatty(handle) && tcgetpgrp(handle) == getpgrp()) return handle;
  }
  return -1;
}

// Gives the terminal's foreground back to the door's group. SIGTTOU, which
// tcsetpgrp raises in a background group, is held off meanwhile.
void TakeTerminalBack(int terminal) {
  if (terminal < 0) return;
  sigset_t stop_signal, previous;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stop_signal, &previous);
  tcsetpgrp(terminal, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// True when the child has ended (or cannot be waited for); it stays
// unreaped, so its number, which is its group's, is not given to another.
bool ChildEnded(pid_t child) {
  siginfo_t info{};
  if (waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == child;
}

// How a wait for a child ended.
enum class ChildEnd { kEnded, kStopped, kTimedOut };

// A descriptor that becomes readable when the child ends: its pidfd, or on
// kernels without them (before 5.3) a signalfd for SIGCHLD, which is
// blocked meanwhile so that it stays pending for the descriptor.
class ChildEndDescriptor {
 public:
  explicit ChildEndDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
    descriptor_.Reset(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
#endif
    if (descriptor_.Valid()) return;
    sigset_t child_signal;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    masked_ = sigprocmask(SIG_BLOCK, &child_signal, &previous_) == 0;
    descriptor_.Reset(signalfd(-1, &child_signal, SFD_CLOEXEC | SFD_NONBLOCK));
  }
  ~ChildEndDescriptor() {
    if (masked_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  ChildEndDescriptor(const ChildEndDescriptor&) = delete;
  ChildEndDescriptor& operator=(const ChildEndDescriptor&) = delete;

  int Get() const { return descriptor_.Get(); }

  // Takes the SIGCHLDs noted so far (a pidfd has nothing to take), so the
  // next wait sleeps until another child ends.
  void Consume() const {
    if (!masked_) return;
    signalfd_siginfo info;
    while (read(descriptor_.Get(), &info, sizeof info) > 0) {
    }
  }

 private:
  UniqueDescriptor descriptor_;
  sigset_t previous_{};
  bool masked_ = false;
};

// Waits in poll, never spinning, until the child ends, the stop descriptor
// becomes readable or timeout_ms (-1: no limit) have passed.
ChildEnd AwaitChild(pid_t child, int stop_descriptor, int timeout_ms) {
  const ChildEndDescriptor child_end(child);
  const long deadline = MonotonicMs() + timeout_ms;
  ChildEnd end = ChildEnd::kEnded;
  for (;;) {
    child_end.Consume();
    if (ChildEnded(child)) break;
    long left = timeout_ms < 0 ? -1 : deadline - MonotonicMs();
    if (timeout_ms >= 0 && left <= 0) {
      end = ChildEnd::kTimedOut;
      break;
    }
    // Only when no descriptor could be had at all (the door's descriptors
    // used up) is the child looked at in steps.
    if (child_end.Get() < 0 && (left < 0 || left > kNoDescriptorStepMs)) left = kNoDescriptorStepMs;
    pollfd waits[2] = {{child_end.Get(), POLLIN, 0}, {stop_descriptor, POLLIN, 0}};
    if (poll(waits, 2, static_cast<int>(left)) > 0 && waits[1].revents != 0 && !ChildEnded(child)) {
      end = ChildEnd::kStopped;
      break;
    }
  }
  return end;
}

// Waits for the child under the watch. A child the watch stops, or that
// runs out of time, has its group told to end (SIGTERM) and killed after
// the grace time; whatever is left of the group once the guard has ended
// is killed. Returns the guard's raw status, -1 when it cannot be waited for.
int WaitUnderWatch(pid_t child, const ChildWatch& watch) {
  if (AwaitChild(child, watch.stop_descriptor, watch.time_limit_ms) != ChildEnd::kEnded) {
    kill(-child, SIGTERM);
    AwaitChild(child, -1, kEndGraceMs);
  }
  kill(-child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// True when the child reported a failed exec through the pipe (end of file
// means exec succeeded and closed the pipe).
bool ExecFailed(int report) {
  int error_number = 0;
  ssize_t got;
  do {
    got = read(report, &error_number, sizeof error_number);
  } while (got < 0 && errno == EINTR);
  return got > 0;
}

}  // namespace

std::string FindProgram(std::string_view program) {
  if (program.empty()) return {};
  size_t slash = program.rfind('/');
  if (slash != std::string_view::npos) {
    std::string as_given(program);
    if (IsExecutableFile(as_given)) return as_given;
    std::string lowered = std::string(program.substr(0, slash + 1)) + LowerCase(program.substr(slash + 1));
    return IsExecutableFile(lowered) ? lowered : std::string();
  }
  // PATH first, in both spellings, so a sysop's own program of the name wins;
  // the installed stand-ins last.
  for (std::string (*search)(std::string_view) : {SearchPath, SearchHelperDirectory}) {
    for (const std::string& name : {std::string(program), LowerCase(program)}) {
      std::string found = search(name);
      if (!found.empty()) return found;
    }
  }
  return {};
}

bool AwaitChildExit(pid_t child, int timeout_ms) { return AwaitChild(child, -1, timeout_ms) == ChildEnd::kEnded; }

OwnedChild ForkFunction(std::initializer_list<int> kept, int grace_ms, const std::function<void()>& body) {
  const sigset_t previous = BlockAllSignals();
  pid_t child = fork();
  if (child == 0) {
    CloseDescriptorsBut(kept);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    body();
    _exit(1);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return child > 0 ? OwnedChild(child, grace_ms) : OwnedChild();
}

int Spawn(const char* program, const char* const* arguments, char* const* environment, ChildHandles handles,
          ChildWatch watch) {
  assert(program != nullptr && arguments != nullptr);
  std::string path = FindProgram(program);
  if (path.empty()) return -1;
  UniqueDescriptor null_device;
  if (handles.input < 0 || handles.output < 0 || handles.error < 0) {
    null_device.Reset(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null_device.Valid()) return -1;
  }
  const int placed[3] = {handles.input >= 0 ? handles.input : null_device.Get(),
                         handles.output >= 0 ? handles.output : null_device.Get(),
                         handles.error >= 0 ? handles.error : null_device.Get()};
  int report_pipe[2];
  if (pipe2(report_pipe, O_CLOEXEC) != 0) return -1;
  UniqueDescriptor report_read(report_pipe[0]), report_write(report_pipe[1]);
  const int terminal = ForegroundTerminal(placed);
  const pid_t door = getpid();
  const sigset_t previous = BlockAllSignals();
  pid_t child = fork();
  if (child == 0) RunChild(path, arguments, environment, placed, report_write.Get(), terminal, door);
  if (child > 0) {
    // As the child does itself, so that neither order of the two leaves a gap.
    setpgid(child, child);
    if (terminal >= 0) tcsetpgrp(terminal, child);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  report_write.Reset();  // the child's alone now: its exec closes it
  null_device.Reset();
  if (child < 0) return -1;
  bool not_started = ExecFailed(report_read.Get());
  report_read.Reset();
  int status = WaitUnderWatch(child, watch);
  TakeTerminalBack(terminal);
  if (not_started || status < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform
