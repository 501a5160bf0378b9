// Durable writes and replaces through POSIX descriptors.
#include "platform/durable_file.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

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

bool ReplaceFileDurably(const std::string& path, std::string_view bytes) {
  // A sibling name keeps both files in one directory, since rename cannot cross file systems.
  const std::string temporary = path + ".new";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
  // close stands first so that it runs even after a failed write.
  written = ::close(descriptor) == 0 && written;
  if (written && RenameDurably(temporary, path)) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace platform
