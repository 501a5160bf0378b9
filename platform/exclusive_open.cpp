// Exclusive open of a data file: the regular open, flock(2) without waiting,
// fdopen; and the lock on a directory, flock(2) on its descriptor. Touches
// only the file or directory named.
#include "platform/exclusive_open.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/clock.hpp"
#include "platform/fault_injection.hpp"
#include "platform/owned.hpp"
#include "platform/paths.hpp"
#include "platform/regular_file.hpp"

namespace platform {
namespace {

// What a failed attempt gives: no stream, no handle.
ExclusiveOpen Failure(Result result) { return ExclusiveOpen{nullptr, -1, result}; }

}  // namespace

ExclusiveOpen OpenExclusive(std::string_view dos_path, const char* mode, Creation creation, Links links) {
  // Close-on-exec (added by the regular open): a child program must not
  // inherit the lock.
  int flags = O_RDWR | (creation == Creation::kCreateWhenMissing ? O_CREAT : 0);
  RegularDescriptor opened = OpenRegularDescriptor(NativePath(dos_path), flags, 0666, links);
  if (opened.result != Result::kOk) return Failure(opened.result);
  UniqueDescriptor descriptor(opened.descriptor);  // closed when the attempt is given up
  if (FaultStrikes(FaultKind::kLock)) return Failure(Result::kFailed);
  if (flock(descriptor.Get(), LOCK_EX | LOCK_NB) != 0) {
    return Failure(errno == EWOULDBLOCK ? Result::kAccessDenied : Result::kFailed);
  }
  // fdopen never truncates, even for a "w" mode: the file keeps its bytes.
  FILE* stream = fdopen(descriptor.Get(), mode);
  if (stream == nullptr) return Failure(Result::kFailed);
  return ExclusiveOpen{stream, descriptor.Release(), Result::kOk};
}

void CloseExclusive(FILE* stream) {
  if (stream != nullptr) fclose(stream);
}

DirectoryLock LockDirectory(std::string_view dos_path) {
  const int descriptor = open(NativePath(dos_path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    const Result why = errno == ENOENT                      ? Result::kNotFound
                       : errno == ELOOP || errno == ENOTDIR ? Result::kNotPlainFile
                                                            : Result::kFailed;
    return DirectoryLock{-1, why};
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const Result why = errno == EWOULDBLOCK ? Result::kAccessDenied : Result::kFailed;
    close(descriptor);
    return DirectoryLock{-1, why};
  }
  return DirectoryLock{descriptor, Result::kOk};
}

void ReleaseDirectoryLock(int handle) {
  if (handle >= 0) close(handle);
}

ExclusiveOpen OpenExclusiveRetrying(std::string_view dos_path, const char* mode, const RetryPlan& plan, Links links) {
  const long deadline = MonotonicMs() + plan.wait_milliseconds;
  ExclusiveOpen attempt = OpenExclusive(dos_path, mode, Creation::kExistingOnly, links);
  int pause = plan.first_pause_milliseconds;
  while (attempt.result == Result::kAccessDenied && MonotonicMs() < deadline) {
    plan.pause(pause);
    pause = std::min(pause * 2, plan.longest_pause_milliseconds);
    attempt = OpenExclusive(dos_path, mode, Creation::kExistingOnly, links);
  }
  if (attempt.result != Result::kOk) attempt = OpenExclusive(dos_path, mode, Creation::kCreateWhenMissing, links);
  return attempt;
}

}  // namespace platform
