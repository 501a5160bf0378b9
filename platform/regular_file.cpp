// Regular files only: open(2) without blocking, fstat on what was opened
// (never on the name, which may have changed in between), then the
// descriptor made blocking again. Touches only the file named.
#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.hpp"
#include "platform/owned.hpp"
#include "platform/paths.hpp"

namespace platform {

RegularDescriptor OpenRegularDescriptor(const std::string& native_path, int flags, int mode, Links links) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  flags |= O_CLOEXEC | O_NONBLOCK | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  if (FaultStrikes(FaultKind::kFileOpen)) return RegularDescriptor{-1, Result::kFailed};
  // Closed when the open is given up.
  UniqueDescriptor descriptor(open(native_path.c_str(), flags, mode));
  if (!descriptor.Valid()) return RegularDescriptor{-1, ResultFromErrno(errno)};
  struct stat status;
  if (fstat(descriptor.Get(), &status) != 0) return RegularDescriptor{-1, Result::kFailed};
  if (!S_ISREG(status.st_mode)) return RegularDescriptor{-1, Result::kNotPlainFile};
  int status_flags = fcntl(descriptor.Get(), F_GETFL);
  if (status_flags < 0 || fcntl(descriptor.Get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return RegularDescriptor{-1, Result::kFailed};
  }
  return RegularDescriptor{descriptor.Release(), Result::kOk};
}

std::FILE* OpenRegularFileToRead(std::string_view dos_path, Links links) {
  RegularDescriptor opened = OpenRegularDescriptor(NativePath(dos_path), O_RDONLY, 0, links);
  if (opened.result != Result::kOk) return nullptr;
  UniqueDescriptor descriptor(opened.descriptor);
  std::FILE* stream = fdopen(descriptor.Get(), "rb");
  if (stream != nullptr) descriptor.Release();  // the stream's now
  return stream;
}

}  // namespace platform
