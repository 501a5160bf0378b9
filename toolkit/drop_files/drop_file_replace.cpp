// The drop file put in place at exit, and the stale temporaries removed at
// start. Touches only the drop file, its directory and the temporaries of
// its own naming.
#include "toolkit/drop_files/drop_file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/durable_file.hpp"
#include "platform/fault_injection.hpp"

namespace toolkit {
namespace {

// A test's step between the new file's writing and its placing; null for none.
void (*before_placing_hook)() = nullptr;

// The file a path leads to through its links; empty when it leads nowhere.
std::string LinkTarget(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// Replaces the file by a new one with the contents, renamed over it; false,
// with the file untouched and no temporary left, when any step fails.
bool ReplaceByRename(const std::string& target, const struct stat& old, const std::string& contents) {
  platform::ReplaceSteps steps;
  steps.ownership = platform::FileOwnership{old.st_uid, old.st_gid, old.st_mode};
  steps.fault = platform::FaultKind::kDropWrite;
  steps.before_placing = before_placing_hook;
  return platform::ReplaceFileDurably(target, contents, steps);
}

}  // namespace

bool ReplaceDropFileContents(const std::string& path, const std::string& contents) {
  const std::string target = LinkTarget(path);
  if (target.empty()) return false;
  // Opening for writing is the test of whether the door may write the file;
  // O_NONBLOCK keeps a FIFO put in its place from holding the exit.
  const int descriptor = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat old {};
  // A file that grants nobody write permission stays as it is, even for a
  // door that runs with the rights to override that.
  bool written = ::fstat(descriptor, &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & 0222) != 0;
  if (written) {
    written =
        (old.st_nlink == 1 && ReplaceByRename(target, old, contents)) ||
        (!platform::FaultStrikes(platform::FaultKind::kDropWrite) && platform::OverwriteDurably(descriptor, contents));
  }
  written = ::close(descriptor) == 0 && written;
  return written;
}

void RemoveStaleWriteBackFiles(const std::string& path) {
  const std::string target = LinkTarget(path);
  if (!target.empty()) platform::RemoveStaleReplaceTemporaries(target);
}

void SetBeforePlacingHookForTest(void (*hook)()) { before_placing_hook = hook; }

}  // namespace toolkit
