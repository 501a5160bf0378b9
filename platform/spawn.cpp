// Fork and exec without a shell. Signals are blocked around fork so that no
// handler of the door runs in the child; the child gets default dispositions,
// an empty signal mask, its three handles and no other descriptor. A failed
// exec is reported to the parent through a close-on-exec pipe, so that "not
// started" is told apart from a program that ran and failed.
#include "platform/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>

#include "platform/dos_names.hpp"

namespace platform {
namespace {

// Where programs are looked for when PATH is not set (as execvp does).
constexpr const char* kDefaultSearchPath = "/bin:/usr/bin";
// The exit code of a child whose exec failed (never seen by callers).
constexpr int kExecFailed = 127;

// True when the path names a regular file this process may execute.
bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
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

// The name with A to Z in lower case.
std::string LowerCase(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = FoldCase(c);
  return lowered;
}

// Reports the exec failure to the parent and ends the child.
[[noreturn]] void FailInChild(int report) {
  int error_number = errno;
  ssize_t ignored = write(report, &error_number, sizeof error_number);
  (void)ignored;
  _exit(kExecFailed);
}

// Closes every descriptor from 3 up, but the report pipe, which closes by
// itself at exec.
void CloseOtherDescriptors(int report) {
#ifdef CLOSE_RANGE_CLOEXEC
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int descriptor = 3; descriptor < limit; ++descriptor) {
    if (descriptor != report) close(descriptor);
  }
}

// The child's side of the fork: handles in place, signals back to default,
// then exec. Never returns.
[[noreturn]] void RunChild(const std::string& path, const char* const* arguments,
                           char* const* environment, const int (&handles)[3], int report) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP) {
      sigaction(signal_number, &default_action, nullptr);
    }
  }
  // Lifted above 2 first, so that placing one handle cannot overwrite another.
  int lifted[3];
  for (int i = 0; i < 3; ++i) {
    lifted[i] = fcntl(handles[i], F_DUPFD_CLOEXEC, 3);
    if (lifted[i] < 0) FailInChild(report);
  }
  for (int i = 0; i < 3; ++i) {
    if (dup2(lifted[i], i) < 0) FailInChild(report);
  }
  CloseOtherDescriptors(report);
  sigset_t empty;
  sigemptyset(&empty);
  sigprocmask(SIG_SETMASK, &empty, nullptr);
  execve(path.c_str(), const_cast<char* const*>(arguments), environment != nullptr ? environment : environ);
  FailInChild(report);
}

// Waits for the child, through interruptions by signals; its raw status, or
// -1 when it cannot be waited for.
int WaitForChild(pid_t child) {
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
  std::string found = SearchPath(program);
  return found.empty() ? SearchPath(LowerCase(program)) : found;
}

int Spawn(const char* program, const char* const* arguments, char* const* environment,
          ChildHandles handles) {
  assert(program != nullptr && arguments != nullptr);
  std::string path = FindProgram(program);
  if (path.empty()) return -1;
  int null_device = -1;
  if (handles.input < 0 || handles.output < 0 || handles.error < 0) {
    null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_device < 0) return -1;
  }
  const int placed[3] = {handles.input >= 0 ? handles.input : null_device,
                         handles.output >= 0 ? handles.output : null_device,
                         handles.error >= 0 ? handles.error : null_device};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    if (null_device >= 0) close(null_device);
    return -1;
  }
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &previous);
  pid_t child = fork();
  if (child == 0) RunChild(path, arguments, environment, placed, report[1]);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (null_device >= 0) close(null_device);
  if (child < 0) {
    close(report[0]);
    return -1;
  }
  bool not_started = ExecFailed(report[0]);
  close(report[0]);
  int status = WaitForChild(child);
  if (not_started || status < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform
