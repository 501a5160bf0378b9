// Regular files only: open(2) without blocking, fstat on what was opened
// (never on the name, which may have changed in between), then the
// descriptor made blocking again. Touches only the file named.
#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.hpp"
#include "platform/paths.hpp"

namespace platform {
namespace {

// Closes a descriptor that is being given up.
RegularDescriptor GiveUp(int descriptor, Result result) {
  close(descriptor);
  return RegularDescriptor{-1, result};
}

}  // namespace

RegularDescriptor OpenRegularDescriptor(const std::string& native_path, int flags, int mode, Links links) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  flags |= O_CLOEXEC | O_NONBLOCK | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  if (FaultStrikes(FaultKind::kFileOpen)) return RegularDescriptor{-1, Result::kFailed};
  int descriptor = open(native_path.c_str(), flags, mode);
  if (descriptor < 0) return RegularDescriptor{-1, ResultFromErrno(errno)};
  struct stat status;
  if (fstat(descriptor, &status) != 0) return GiveUp(descriptor, Result::kFailed);
  if (!S_ISREG(status.st_mode)) return GiveUp(descriptor, Result::kNotPlainFile);
  int status_flags = fcntl(descriptor, F_GETFL);
  if (status_flags < 0 || fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return GiveUp(descriptor, Result::kFailed);
  }
  return RegularDescriptor{descriptor, Result::kOk};
}

std::FILE* OpenRegularFileToRead(std::string_view dos_path, Links links) {
  RegularDescriptor opened = OpenRegularDescriptor(NativePath(dos_path), O_RDONLY, 0, links);
  if (opened.result != Result::kOk) return nullptr;
  std::FILE* stream = fdopen(opened.descriptor, "rb");
  if (stream == nullptr) close(opened.descriptor);
  return stream;
}

}  // namespace platform
