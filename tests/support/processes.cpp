// Test support: processes read from /proc/<pid>/stat, and programs run.
#include "tests/support/processes.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_directory.hpp"

namespace test_support {
namespace {

constexpr int kLookEveryMs = 20;

void Pause(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// The fields of /proc/<pid>/stat after the command name, from the state on;
// empty for a process that has gone.
std::vector<std::string> StatFields(pid_t process) {
  std::string stat = ReadFile("/proc/" + std::to_string(process) + "/stat");
  // The command name may itself hold spaces and brackets, so the fields are counted from the last
  // closing bracket.
  size_t end_of_name = stat.rfind(')');
  std::vector<std::string> fields;
  if (end_of_name == std::string::npos) return fields;
  std::istringstream words(stat.substr(end_of_name + 1));
  for (std::string word; words >> word;) fields.push_back(word);
  return fields;
}

}  // namespace

bool ProcessGoneWithin(pid_t process, int timeout_ms) {
  // Looks before it checks the time, so a timeout of 0 still looks once; 50 looks at 0, 20, 40 and
  // 60 ms.
  for (int waited = 0;; waited += kLookEveryMs) {
    std::vector<std::string> fields = StatFields(process);
    if (fields.empty() || fields[0] == "Z") return true;
    if (waited >= timeout_ms) return false;
    Pause(kLookEveryMs);
  }
}

long CpuTicks(pid_t process) {
  // utime and stime are the 14th and 15th fields; the state is the 3rd.
  std::vector<std::string> fields = StatFields(process);
  // The list starts at the 3rd field, so field n is at index n - 3: 14 at 11 and 15 at 12, which
  // needs 13 entries.
  if (fields.size() < 13) return -1;
  return std::stol(fields[11]) + std::stol(fields[12]);
}

long CpuTicksOverASecond(pid_t process) {
  long before = CpuTicks(process);
  Pause(1000);
  return CpuTicks(process) - before;
}

ProgramRun RunProgramIn(const std::string& directory, const std::string& program,
                        const std::vector<std::string>& words) {
  TempDirectory scratch;
  const std::string output_path = scratch / "out";
  const pid_t child = fork();
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes its copied stdio buffers. 126 marks a failed set-up, 127 below a failed exec.
    if (input < 0 || output < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(input, 0);
    dup2(output, 1);
    // Both descriptors share one open file and its offset, so output and errors follow each other
    // instead of overwriting.
    dup2(output, 2);
    std::vector<char*> arguments;
    for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    // Runs after chdir, so a relative program path containing a slash is resolved from the given
    // directory.
    execvp(program.c_str(), arguments.data());
    _exit(127);
  }
  int status = 0;
  // The output is read only after the child has ended; the scratch directory lives until this
  // function returns.
  if (child < 0 || waitpid(child, &status, 0) != child) return ProgramRun{-1, ""};
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(output_path)};
}

// Returns without waiting: the caller has to reap the child and still holds its own copy of the
// line open. The words must not be empty, as the first names the program. The result is -1 when
// fork fails.
pid_t StartOnLine(const std::string& directory, int line, const std::vector<std::string>& words) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(line, 0);
    dup2(line, 1);
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, 2);
    std::vector<char*> arguments;
    for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  return child;
}

}  // namespace test_support
