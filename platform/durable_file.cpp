// Durable writes and replaces through POSIX descriptors.
#include "platform/durable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace platform {

// Pushes bytes to files through descriptors, in write loops that resume after short writes and
// EINTR. The replacing path fills and flushes a temporary file, renames it over the target, then
// flushes the directory. The overwriting path works on the caller's descriptor and leaves it open.
bool WriteAll(int descriptor, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool OverwriteDurably(int descriptor, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // The explicit offset makes the descriptor's own position irrelevant and leaves it unmoved.
    const ssize_t written = ::pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  // Without the cut, 10 bytes written over a 25-byte file would keep 15 old ones behind them.
  return ::ftruncate(descriptor, static_cast<off_t>(bytes.size())) == 0 && ::fsync(descriptor) == 0;
}

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the substring would be empty, so the root is named outright.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncDirectoryOf(const std::string& path) {
  const int descriptor = ::open(DirectoryPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

bool RenameDurably(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncDirectoryOf(to);
  return true;
}

namespace {

// Between a file's name and the process number in its replace's temporary.
constexpr char kTemporaryMark[] = ".dinoro-";

// The name of this process's temporary beside the file.
std::string TemporaryPath(const std::string& path) { return path + kTemporaryMark + std::to_string(::getpid()); }

// Where an unnamed file is given its name from (see NameNewFile).
constexpr char kOwnDescriptors[] = "/proc/self/fd/";

// A new file in the directory: unnamed where the file system allows it and
// it can be named later (without /proc, say in a chroot, it could not), so
// that a process killed while writing leaves nothing behind; else created
// under the temporary name.
int CreateNewFile(const std::string& directory, const std::string& temporary, mode_t mode, bool* named) {
  const int unnamed =
      ::access(kOwnDescriptors, X_OK) == 0 ? ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
  if (unnamed >= 0) {
    *named = false;
    return unnamed;
  }
  *named = true;
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Gives the new file the old one's owner, group and mode; false when it
// cannot take them.
bool TakeOverOwnership(int descriptor, const FileOwnership& ownership) {
  struct stat now {};
  if (::fstat(descriptor, &now) != 0) return false;
  if ((now.st_uid != ownership.owner || now.st_gid != ownership.group) &&
      ::fchown(descriptor, ownership.owner, ownership.group) != 0) {
    return false;
  }
  return ::fchmod(descriptor, ownership.mode & 07777) == 0;
}

// The new file's owner and mode taken, then its bytes written and flushed.
bool FillNewFile(int descriptor, std::string_view bytes, const ReplaceSteps& steps) {
  if (steps.ownership && !TakeOverOwnership(descriptor, *steps.ownership)) return false;
  if (steps.fault && FaultStrikes(*steps.fault)) return false;
  return WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
}

// Gives an unnamed file the temporary name, ready for the rename.
bool NameNewFile(int descriptor, const std::string& temporary) {
  const std::string self = kOwnDescriptors + std::to_string(descriptor);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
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

// True when a process of that number runs (another one still writing).
bool ProcessRuns(pid_t process) {
  if (process == ::getpid()) return false;
  return ::kill(process, 0) == 0 || errno == EPERM;
}

}  // namespace

bool ReplaceFileDurably(const std::string& path, std::string_view bytes, const ReplaceSteps& steps) {
  const std::string temporary = TemporaryPath(path);
  // A file of this process's name can only be a dead namesake's leftover.
  ::unlink(temporary.c_str());
  bool named = false;
  // A file that takes over an owner and mode is the process's alone until it has them.
  const mode_t mode = steps.ownership ? 0600 : 0666;
  const int descriptor = CreateNewFile(DirectoryPart(path), temporary, mode, &named);
  if (descriptor < 0) return false;
  bool placed = FillNewFile(descriptor, bytes, steps);
  if (placed && steps.before_placing != nullptr) steps.before_placing();
  if (placed && !named) placed = named = NameNewFile(descriptor, temporary);
  placed = ::close(descriptor) == 0 && placed;
  placed = placed && RenameDurably(temporary, path);
  if (!placed && named) ::unlink(temporary.c_str());
  return placed;
}

void RemoveStaleReplaceTemporaries(const std::string& path) {
  const std::string prefix = std::filesystem::path(path).filename().string() + kTemporaryMark;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(DirectoryPart(path), error)) {
    const pid_t owner = TemporaryOwner(entry.path().filename().string(), prefix);
    if (owner <= 0 || ProcessRuns(owner)) continue;
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace platform
