// The drop file put in place at exit, and the stale temporaries removed at
// start. Touches only the drop file, its directory and the temporaries of
// its own naming.
#include "toolkit/drop_files/drop_file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/durable_file.hpp"
#include "platform/fault_injection.hpp"

namespace toolkit {
namespace {

// Between the drop file's name and the process number of a temporary.
constexpr char kTemporaryMark[] = ".dinoro-";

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

// The name of this process's temporary beside the file.
std::string TemporaryPath(const std::string& target) { return target + kTemporaryMark + std::to_string(::getpid()); }

// A new file in the directory: unnamed where the file system allows it, so
// that a door killed while writing leaves nothing behind; else created under
// the temporary name.
int CreateNewFile(const std::string& directory, const std::string& temporary, bool* named) {
  const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    *named = false;
    return unnamed;
  }
  *named = true;
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Gives the new file the old one's owner, group and mode; false when it
// cannot take them (the file would change hands with the rename).
bool TakeOverOwnerAndMode(int descriptor, const struct stat& old) {
  struct stat now {};
  if (::fstat(descriptor, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(descriptor, old.st_mode & 07777) == 0;
}

// Gives an unnamed file the temporary name, ready for the rename.
bool NameNewFile(int descriptor, const std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Replaces the file by a new one with the contents, renamed over it; false,
// with the file untouched and no temporary left, when any step fails.
bool ReplaceByRename(const std::string& target, const struct stat& old, const std::string& contents) {
  const std::string temporary = TemporaryPath(target);
  // A file of this process's name can only be a dead namesake's leftover.
  ::unlink(temporary.c_str());
  bool named = false;
  const int descriptor = CreateNewFile(platform::DirectoryPart(target), temporary, &named);
  if (descriptor < 0) return false;
  bool placed = TakeOverOwnerAndMode(descriptor, old) && !platform::FaultStrikes(platform::FaultKind::kDropWrite) &&
                platform::WriteAll(descriptor, contents) && ::fsync(descriptor) == 0;
  if (placed && before_placing_hook != nullptr) before_placing_hook();
  if (placed && !named) placed = named = NameNewFile(descriptor, temporary);
  placed = ::close(descriptor) == 0 && placed;
  placed = placed && platform::RenameDurably(temporary, target);
  if (!placed && named) ::unlink(temporary.c_str());
  return placed;
}

// The process number of a temporary's name for the file, or 0 when the name
// is not one of ours.
pid_t TemporaryOwner(const std::string& entry, const std::string& prefix) {
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  long number = 0;
  for (size_t index = prefix.size(); index < entry.size(); ++index) {
    if (entry[index] < '0' || entry[index] > '9' || number > 100000000L) return 0;
    number = number * 10 + (entry[index] - '0');
  }
  return static_cast<pid_t>(number);
}

// True when a process of that number runs (another door still writing).
bool ProcessRuns(pid_t process) {
  if (process == ::getpid()) return false;
  return ::kill(process, 0) == 0 || errno == EPERM;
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
  if (target.empty()) return;
  const std::string directory = platform::DirectoryPart(target);
  const std::string prefix = std::filesystem::path(target).filename().string() + kTemporaryMark;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const pid_t owner = TemporaryOwner(entry.path().filename().string(), prefix);
    if (owner <= 0 || ProcessRuns(owner)) continue;
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) std::filesystem::remove(entry.path(), ignored);
  }
}

void SetBeforePlacingHookForTest(void (*hook)()) { before_placing_hook = hook; }

}  // namespace toolkit
