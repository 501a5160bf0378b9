// Exclusive open of a data file: open(2), flock(2) without waiting, fdopen.
// Touches only the file named.
#include "platform/exclusive_open.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.hpp"

namespace platform {
namespace {

// What a failed attempt gives: no stream, no handle.
ExclusiveOpen Failure(Result result) { return ExclusiveOpen{nullptr, -1, result}; }

// Closes a descriptor of an attempt that is being given up.
ExclusiveOpen GiveUp(int descriptor, Result result) {
  close(descriptor);
  return Failure(result);
}

}  // namespace

ExclusiveOpen OpenExclusive(std::string_view dos_path, const char* mode, Creation creation) {
  std::string native = NativePath(dos_path);
  // Close-on-exec: a child program must not inherit the lock.
  int flags = O_RDWR | O_CLOEXEC | (creation == Creation::kCreateWhenMissing ? O_CREAT : 0);
  int descriptor = open(native.c_str(), flags, 0666);
  if (descriptor < 0) return Failure(ResultFromErrno(errno));
  struct stat status;
  if (fstat(descriptor, &status) != 0) return GiveUp(descriptor, Result::kFailed);
  if (!S_ISREG(status.st_mode)) return GiveUp(descriptor, Result::kNotPlainFile);
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    return GiveUp(descriptor, errno == EWOULDBLOCK ? Result::kAccessDenied : Result::kFailed);
  }
  // fdopen never truncates, even for a "w" mode: the file keeps its bytes.
  FILE* stream = fdopen(descriptor, mode);
  if (stream == nullptr) return GiveUp(descriptor, Result::kFailed);
  return ExclusiveOpen{stream, descriptor, Result::kOk};
}

void CloseExclusive(FILE* stream) {
  if (stream != nullptr) fclose(stream);
}

}  // namespace platform
